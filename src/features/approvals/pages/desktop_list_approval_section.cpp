/*
 * Ties the rows of a business list to the shared approval detail. A read builds an entry from the
 * row's ids, hands it to the detail controller and does not wait for the result, which the
 * approval section then shows. DesktopListApproval carries one list's settings: attach starts that
 * read once a detail has loaded, and section and sectionWithActions build the widgets over the
 * same controller. Because the rows share one controller, the section is also told which record it
 * stands for.
 */
#include "features/approvals/pages/desktop_list_approval_section.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_action_bar.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "kit/list_page/desktop_list_page.h"

#include <QtWidgets/QVBoxLayout>

void loadDesktopListRowApproval(QPointer<DesktopApprovalDetailController> approval,
                                const QString &businessKey, const QString &id)
{
    // The QPointer turns null once the controller is destroyed, and a read asked for after that is
    // dropped.
    if (!approval) {
        return;
    }
    try {
        ignoringFailure(approval->loadBusinessEntry(ApprovalDetailEntry::business(id, businessKey, true)));
    } catch (const ArgumentError &) {
        // A row without an id has no approval to show.
    }
}

void loadDesktopListRowApproval(QPointer<DesktopApprovalDetailController> approval,
                                const QString &businessKey, const QString &id, const QString &taskId)
{
    // A blank task id such as "  " counts as none, so the approval is read by the business record
    // alone.
    if (!approval || taskId.trimmed().isEmpty()) {
        loadDesktopListRowApproval(approval, businessKey, id);
        return;
    }
    try {
        ApprovalDetailEntryValues values;
        values.businessId = id;
        values.businessKey = businessKey;
        values.taskId = taskId.trimmed();
        ignoringFailure(approval->loadBusinessEntry(ApprovalDetailEntry::task(values)));
    } catch (const ArgumentError &) {
        // A row without an id has no approval to show.
    }
}

DesktopApprovalSection *
buildDesktopListApprovalSection(DesktopListPage &page, QPointer<DesktopApprovalDetailController> approval,
                                const QString &businessKey, const QString &heading,
                                std::function<QString(const QString &id)> taskIdOf,
                                std::function<QString(const QString &id)> businessIdOf)
{
    QPointer<DesktopListPage> guardedPage(&page);
    // Without businessIdOf the row's own id is the record's id.
    const auto recordOf = [businessIdOf](const QString &id) { return businessIdOf ? businessIdOf(id) : id; };
    auto *section = new DesktopApprovalSection(
        approval,
        [guardedPage, approval, businessKey, taskIdOf, recordOf] {
            // The retry looks up the highlighted row when it runs, not when the section was built,
            // and does nothing if the page is gone or no row is highlighted.
            if (guardedPage && guardedPage->highlightedRow()) {
                const QString id = *guardedPage->highlightedRow();
                loadDesktopListRowApproval(approval, businessKey, recordOf(id),
                                           taskIdOf ? taskIdOf(id) : QString());
            }
        },
        heading);
    // Set once, for the row highlighted at this moment; a section built with no highlighted row
    // stands for no record yet.
    if (const std::optional<QString> &row = page.highlightedRow()) {
        section->setStandsFor(recordOf(*row).trimmed(), businessKey);
    }
    return section;
}

void DesktopListApproval::attach(DesktopListPageDefinition::Detail &detail) const
{
    // The controller, key and function are captured as copies, so the callback does not depend on
    // this object staying alive.
    detail.loaded = [approval = controller, key = businessKey, taskIdOf = taskIdOf](const QString &id) {
        loadDesktopListRowApproval(approval, key, id, taskIdOf ? taskIdOf(id) : QString());
    };
}

DesktopApprovalSection *DesktopListApproval::section(DesktopListPage &page) const
{
    // No businessIdOf is passed, which matches attach: both take the row's id as the record's id.
    DesktopApprovalSection *shown =
        buildDesktopListApprovalSection(page, controller, businessKey, heading, taskIdOf);
    if (!noApprovalText.isEmpty()) {
        shown->setNoApprovalText(noApprovalText);
    }
    return shown;
}

QWidget *DesktopListApproval::sectionWithActions(DesktopListPage &page, const QString &subject,
                                                 std::function<QCoro::Task<void>()> completed) const
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("desktop-list-approval-with-actions"));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    DesktopApprovalActionBarInputs inputs;
    inputs.facade = controller;
    inputs.bordered = false;
    inputs.onComplete = std::move(completed);
    // A subject of "付款" gives the titles "同意付款" and "驳回付款".
    inputs.approveTitle = QStringLiteral("同意") + subject;
    inputs.rejectTitle = QStringLiteral("驳回") + subject;
    inputs.approvedToast = QStringLiteral("审批已同意");
    inputs.rejectedToast = QStringLiteral("审批已驳回");
    inputs.opinionOnly = opinionOnly;
    auto *actions = new DesktopApprovalActionBar(std::move(inputs));
    layout->addWidget(actions);
    layout->addWidget(section(page));
    return holder;
}
