#include "features/approvals/pages/desktop_list_approval_section.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "kit/list_page/desktop_list_page.h"

void loadDesktopListRowApproval(QPointer<DesktopApprovalDetailController> approval,
                                const QString &businessKey, const QString &id)
{
    if (!approval) {
        return;
    }
    try {
        ignoringFailure(approval->loadBusinessEntry(ApprovalDetailEntry::business(id, businessKey, true)));
    } catch (const ArgumentError &) {
        // A row without an id has no approval to show.
    }
}

DesktopApprovalSection *buildDesktopListApprovalSection(DesktopListPage &page,
                                                        QPointer<DesktopApprovalDetailController> approval,
                                                        const QString &businessKey, const QString &heading)
{
    QPointer<DesktopListPage> guardedPage(&page);
    return new DesktopApprovalSection(
        approval,
        [guardedPage, approval, businessKey] {
            if (guardedPage && guardedPage->highlightedRow()) {
                loadDesktopListRowApproval(approval, businessKey, *guardedPage->highlightedRow());
            }
        },
        heading);
}

void DesktopListApproval::attach(DesktopListPageDefinition::Detail &detail) const
{
    detail.loaded = [approval = controller, key = businessKey](const QString &id) {
        loadDesktopListRowApproval(approval, key, id);
    };
}

DesktopApprovalSection *DesktopListApproval::section(DesktopListPage &page) const
{
    return buildDesktopListApprovalSection(page, controller, businessKey, heading);
}
