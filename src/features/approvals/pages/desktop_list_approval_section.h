#pragma once

#include "kit/list_page/desktop_list_page_definition.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class DesktopApprovalDetailController;
class DesktopApprovalSection;
class DesktopListPage;

// Reads the approval of the business record a list row stands for into the shared approval detail, for
// the row's detail dialog; a row without an id has none.
void loadDesktopListRowApproval(QPointer<DesktopApprovalDetailController> approval,
                                const QString &businessKey, const QString &id);

// The approval section of a list's detail dialog: its retry reads the approval of the row the page
// highlights again.
DesktopApprovalSection *buildDesktopListApprovalSection(DesktopListPage &page,
                                                        QPointer<DesktopApprovalDetailController> approval,
                                                        const QString &businessKey,
                                                        const QString &heading = QStringLiteral("流程"));

// The approval flow in a list's detail dialog, one slot of the list's definition: the approval of the
// business record the row stands for (its id under the list's business key) is read once the detail
// loaded, and `section` is the part the detail's content shows.
struct DesktopListApproval
{
    QPointer<DesktopApprovalDetailController> controller;
    QString businessKey;
    QString heading = QStringLiteral("流程");

    // Sets what runs after a detail loaded.
    void attach(DesktopListPageDefinition::Detail &detail) const;
    DesktopApprovalSection *section(DesktopListPage &page) const;
};
