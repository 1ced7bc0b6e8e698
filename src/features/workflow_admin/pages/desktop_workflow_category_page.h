#pragma once

#include "core/list/desktop_query_list.h"
#include "features/workflow_admin/desktop_workflow_category_records.h"
#include "kit/base_data/desktop_base_data_page_definition.h"
#include "kit/list_page/desktop_query_list_page_of.h"

#include <QtCore/QPointer>

#include <functional>
#include <optional>

class DesktopModalRoute;
class DesktopWorkflowCategoryController;
class DesktopWorkspaceContextController;
class OwnedNotifier;

// The category tree as the shared list page reads and drives it: a query list over the controller,
// searched by the category name ("Name", its draft kept as "draftName"), its rows every category of the
// tree, its save or delete the list's change in progress. Nothing is deleted or opened through it.
class DesktopWorkflowCategoryList final : public DesktopQueryList
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkflowCategoryList)

public:
    static inline const QString nameKey = QStringLiteral("Name");

    // The controller outlives the list; nothing is read while `mayRead` says no.
    DesktopWorkflowCategoryList(DesktopWorkflowCategoryController *controller, std::function<bool()> mayRead,
                                QObject *parent = nullptr);
    ~DesktopWorkflowCategoryList() override;

    // The category of the tree with the id, at any depth.
    std::optional<DesktopWorkflowCategory> categoryOf(const QString &id) const;

private:
    QPointer<DesktopWorkflowCategoryController> m_controller;
};

// What the shell hands the category page on every build.
struct DesktopWorkflowCategoryPageInputs
{
    // Shell-owned, outlive the page.
    QPointer<DesktopWorkflowCategoryController> controller;
    DesktopWorkspaceContextController *context = nullptr;
    // The read, create, edit and delete rights of "workflow_category" as flags and live checks.
    DesktopBaseDataAccess access;
    // Told whenever the controller turns busy or idle (the shell marks the tab "workflow_category").
    std::function<void(bool busy)> busy;
};

// The page's own: its one open dialog, what it last told the shell of being busy, and the notifier its
// dialogs hear when the rights may have changed.
struct DesktopWorkflowCategoryPageState
{
    QPointer<DesktopModalRoute> dialog;
    bool reportedBusy = false;
    QPointer<OwnedNotifier> accessRevision;
};

// The workflow category tree on the shared list page: the name filter, "新增", "展开/折叠" and the
// tools, the tree (every row open until collapsed, the collapsed ids kept as "exceptions") with its
// name, order and creation time and the row actions "修改", "新增子分类" and "删除" by right, the form
// dialog and the delete question, one dialog at a time. Without the read right it is
// "当前没有流程分类访问权限".
class DesktopWorkflowCategoryPage final
    : public DesktopQueryListPageOf<DesktopWorkflowCategoryPageInputs, DesktopWorkflowCategory,
                                    DesktopWorkflowCategoryPageState, DesktopWorkflowCategoryList>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkflowCategoryPage)

public:
    explicit DesktopWorkflowCategoryPage(DesktopWorkflowCategoryPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopWorkflowCategoryPage() override;

    // A rebuild of the shell: changed flags are looked at after the frame.
    void setAccess(DesktopBaseDataAccess access);
    const DesktopBaseDataAccess &access() const { return inputs().access; }
    // The form of a new category (under the parent, none for a root) or of the category of the id.
    void openForm(const QString &categoryId, const QString &parentId = {});
    bool isDialogOpen() const;

    static const Unit &unit();
};
