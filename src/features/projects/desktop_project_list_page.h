#pragma once

#include "features/projects/desktop_project_record.h"
#include "kit/list_page/desktop_list_page_of.h"

class DesktopApprovalDetailController;
class DesktopProjectListController;
class DesktopWorkspaceContextController;
struct DesktopProjectManagementReadPolicy;

// What the shell hands the project list page; it pushes a new set on each of its updates.
struct DesktopProjectListPageInputs
    : DesktopListPageInputs<DesktopProjectListController, DesktopProjectListRow>
{
    // Shell-owned, outlives the page.
    DesktopApprovalDetailController *approvalDetail = nullptr;
    // One constant per domain, compared by identity.
    const DesktopProjectManagementReadPolicy *readPolicy = nullptr;
};

using DesktopProjectListPageBase =
    DesktopListPageOf<DesktopProjectListPageInputs, DesktopProjectListController>;

// The established projects of the workspace's domain on the shared list page: the establish-date
// range, name, client and three status filters, the project columns with status tags, the detail
// dialog "项目详情" with its approval section, and the export "项目立项".
class DesktopProjectListPage final : public DesktopProjectListPageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectListPage)

public:
    // The keys of the three filter inputs in the page context's focused element.
    static inline const QString establishDateFocusKey = QStringLiteral("project-establish-date");
    static inline const QString projectNameFocusKey = QStringLiteral("project-name");
    static inline const QString clientNameFocusKey = QStringLiteral("client-name");

    explicit DesktopProjectListPage(DesktopProjectListPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopProjectListPage() override;
};
