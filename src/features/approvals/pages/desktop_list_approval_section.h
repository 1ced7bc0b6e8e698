#pragma once

#include "kit/list_page/desktop_list_page_definition.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class DesktopApprovalDetailController;
class DesktopApprovalSection;
class DesktopListPage;

// Reads the approval of the business record a list row stands for into the shared approval detail, for
// the row's detail dialog; a row without an id has none.
void loadDesktopListRowApproval(QPointer<DesktopApprovalDetailController> approval,
                                const QString &businessKey, const QString &id);
// The same as the task's when the row names its workflow task: approve and reject then act on it.
void loadDesktopListRowApproval(QPointer<DesktopApprovalDetailController> approval,
                                const QString &businessKey, const QString &id, const QString &taskId);

// The approval section of a list's detail dialog, standing for the row the page highlights: it shows
// only an approval read for that row's record (the shared detail may still hold the previous row's
// while the new one loads), and its retry reads that record's approval again. `businessIdOf` names the
// record of a row whose approval is another record's (a bonus paid by a payment application); the
// row's own id without it.
DesktopApprovalSection *
buildDesktopListApprovalSection(DesktopListPage &page, QPointer<DesktopApprovalDetailController> approval,
                                const QString &businessKey, const QString &heading = QStringLiteral("流程"),
                                std::function<QString(const QString &id)> taskIdOf = {},
                                std::function<QString(const QString &id)> businessIdOf = {});

// The approval flow in a list's detail dialog, one slot of the list's definition: the approval of the
// business record the row stands for (its id under the list's business key) is read once the detail
// loaded, and `section` is the part the detail's content shows.
struct DesktopListApproval
{
    QPointer<DesktopApprovalDetailController> controller;
    QString businessKey;
    QString heading = QStringLiteral("流程");
    // The workflow task of the shown record, where the list knows it: the approval is then read as that
    // task's; none or empty, as the business record's.
    std::function<QString(const QString &id)> taskIdOf = {};
    // What the section says once the record's approval is read and there is none; nothing when empty.
    QString noApprovalText = {};
    // The approve and reject dialogs ask the opinion alone.
    bool opinionOnly = false;

    // Sets what runs after a detail loaded.
    void attach(DesktopListPageDefinition::Detail &detail) const;
    DesktopApprovalSection *section(DesktopListPage &page) const;
    // The section under the approve and reject buttons the loaded approval allows (the approvals' action
    // bar), their dialogs titled "同意<subject>" and "驳回<subject>"; an accepted action runs `completed`
    // (the list reloads) and says "审批已同意" or "审批已驳回".
    QWidget *sectionWithActions(DesktopListPage &page, const QString &subject,
                                std::function<QCoro::Task<void>()> completed) const;
};
