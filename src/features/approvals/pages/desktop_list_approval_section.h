#pragma once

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
