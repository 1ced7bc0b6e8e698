#pragma once

#include "features/workflow_admin/desktop_workflow_definition_records.h"
#include "kit/list_page/desktop_list_page_of.h"
#include "kit/tree/desktop_tree_item.h"

#include <QtCore/QPointer>

class DesktopContentTabs;
class DesktopModalRoute;
class DesktopWorkflowDefinitionController;

// What the shell hands the workflow definition page on each of its updates: the shell's controller and
// page context, and whether "workflow_definition" granted its delete (the controller asks again when a
// delete goes).
struct DesktopWorkflowDefinitionPageInputs
    : DesktopListPageInputs<DesktopWorkflowDefinitionController, DesktopWorkflowDefinition>
{
};

// The page's own: the two tabs, and the delete question of the tool bar while it is open.
struct DesktopWorkflowDefinitionPageState
{
    QPointer<DesktopContentTabs> tabs;
    QPointer<DesktopModalRoute> question;
};

using DesktopWorkflowDefinitionPageBase =
    DesktopListPageOf<DesktopWorkflowDefinitionPageInputs, DesktopWorkflowDefinitionController,
                      DesktopWorkflowDefinitionPageState>;

// The workflow definitions on the shared list page: the category tree with its own search beside the
// list (above it when the page is narrower than 1000), the tabs "已发布" and "未发布", the name filter,
// the definitions' columns, the detail "流程定义基础信息", and with the delete right the ticked rows'
// delete, "删除流程" for the opened definition and the detail's "删除流程", each behind its question.
class DesktopWorkflowDefinitionPage final : public DesktopWorkflowDefinitionPageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkflowDefinitionPage)

public:
    static inline const QString nameKey = QStringLiteral("flowName");
    static inline const QString categoryKey = QStringLiteral("category");
    static inline const QString unpublishedKey = QStringLiteral("unpublished");

    explicit DesktopWorkflowDefinitionPage(DesktopWorkflowDefinitionPageInputs inputs,
                                           QWidget *parent = nullptr);
    ~DesktopWorkflowDefinitionPage() override;

    // The labels of a definition's states.
    static QString publishLabel(const std::optional<int> &isPublish);
    static QString activityLabel(const std::optional<int> &activityStatus);
    // The category options as trees: an option whose parent is no option stands at the top.
    static QList<DesktopTreeItem> categoryTree(const QList<DesktopWorkflowCategoryOption> &options);

    // What the tab "已发布" or "未发布" does: the list of that tab, page 1, name and category kept.
    void showTab(bool unpublished);
    // What the tool bar's "删除流程" does: asks before deleting the opened definition.
    void deleteOpened();
};
