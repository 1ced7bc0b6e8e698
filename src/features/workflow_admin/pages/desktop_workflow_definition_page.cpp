/*
 * Describes the definition list to the shared list page through callbacks, and adds the tabs and a
 * delete flow for the opened definition. The controller's query decides which tab is selected: a
 * click goes through showTab to the query, and each change of the controller sets the tabs from it
 * again. Callbacks hold the controller weakly and check it before use, because they can run after
 * it is gone. A delete from the tool bar runs from deleteOpened through askDeleteOpened to
 * removeDefinition, which also reloads the list.
 */
#include "features/workflow_admin/pages/desktop_workflow_definition_page.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/tree/desktop_forest.h"
#include "features/workflow_admin/desktop_workflow_definition_controller.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/layout/desktop_content_tabs.h"
#include "kit/list/desktop_list_core.h"
#include "kit/list/desktop_list_question.h"
#include "kit/table/desktop_tag_cell.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

using DefinitionController = DesktopWorkflowDefinitionController;
using DefinitionPage = DesktopWorkflowDefinitionPageBase;
using DefinitionBound = DefinitionPage::Bound;

// The two keys stand for the query's unpublished flag. The click handler compares with
// unpublishedTab alone, so any other key would count as published.
const QString publishedTab = QStringLiteral("published");
const QString unpublishedTab = QStringLiteral("unpublished");
const QString unsetLabel = QStringLiteral("未设置");
const QString deniedText = QStringLiteral("当前无删除权限，请取消后重新操作");

// Only a truly empty text is replaced; a text of spaces is shown as it is.
QString orUnsetLabel(const QString &text)
{
    return text.isEmpty() ? unsetLabel : text;
}

// A missing controller counts as not idle, so a caller that passes this check may use the
// controller at once. Loading the categories does not matter here: only the list's own load and a
// delete block.
bool definitionIdle(const DefinitionController *controller)
{
    return controller && !controller->isLoading() && !controller->isDeleting();
}

// The box is returned without a parent, so the receiver has to adopt it. The labels hold copies of
// the texts and do not follow later changes of the definition.
QWidget *definitionDetailContent(const DesktopWorkflowDefinition &definition)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("workflow-definition-detail-content"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const auto line = [layout](const QString &text, const QString &name) {
        auto *label = new QLabel(text);
        label->setObjectName(name);
        // QLabel guesses the format by default; with plain text a flow name such as "<b>A</b>"
        // appears literally instead of as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        QFont lineFont = label->font();
        lineFont.setPixelSize(14);
        label->setFont(lineFont);
        layout->addWidget(label);
        return label;
    };
    QLabel *heading = line(definition.flowName, QStringLiteral("workflow-definition-detail-name"));
    // The heading starts with the 14 pixel font of every line, so the larger size has to be set
    // after line() has returned.
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    layout->addSpacing(6);
    line(QStringLiteral("分类：") + orUnsetLabel(definition.categoryName),
         QStringLiteral("workflow-definition-detail-category"));
    line(QStringLiteral("版本：") + orUnsetLabel(definition.version),
         QStringLiteral("workflow-definition-detail-version"));
    line(QStringLiteral("发布状态：") + DesktopWorkflowDefinitionPage::publishLabel(definition.isPublish),
         QStringLiteral("workflow-definition-detail-publish"));
    line(QStringLiteral("激活状态：") +
             DesktopWorkflowDefinitionPage::activityLabel(definition.activityStatus),
         QStringLiteral("workflow-definition-detail-activity"));
    layout->addStretch();
    return box;
}

// For the name "请假" and version "3" this gives 确定删除“请假”（版本 3）吗？ Without a definition the version
// stays blank while the name is still shown. Both delete flows take their wording from here.
QString singleQuestion(const std::optional<DesktopWorkflowDefinition> &definition, const QString &name)
{
    return QStringLiteral("确定删除“") + name + QStringLiteral("”（版本 ") +
           (definition ? definition->version : QString()) + QStringLiteral("）吗？");
}

QList<DesktopListColumnSpec> definitionColumns()
{
    DesktopListColumnSpec name{QStringLiteral("flowName"), QStringLiteral("流程定义名称"), 160};
    name.flex = 3;
    DesktopListColumnSpec category{QStringLiteral("categoryName"), QStringLiteral("流程分类"), 120};
    category.flex = 2;
    DesktopListColumnSpec version{QStringLiteral("version"), QStringLiteral("版本号"), 80};
    DesktopListColumnSpec activity{QStringLiteral("activityStatus"), QStringLiteral("激活状态"), 130};
    DesktopListColumnSpec publish{QStringLiteral("isPublish"), QStringLiteral("发布状态"), 100};
    // The cell builder sees the label and not the status number, so the tone comes from comparing
    // with publishLabel(1). "已发布" becomes Success; "未发布", "失效" and "未设置" all become Danger. Going
    // through publishLabel keeps the comparison right if the wording changes.
    publish.cellBuilder = desktopTagCell([](const QString &label) {
        return label == DesktopWorkflowDefinitionPage::publishLabel(1) ? DesktopTagTone::Success
                                                                       : DesktopTagTone::Danger;
    });
    QList<DesktopListColumnSpec> columns{name, category, version, activity, publish};
    // The loop must take references into the list: the specs were copied into it, so changing the
    // locals above would no longer have an effect.
    for (DesktopListColumnSpec &column : columns) {
        column.sortable = false;
    }
    return columns;
}

// Builds the rows anew from the controller on each call; without a controller the table is simply
// empty.
QList<DesktopTableRowData> definitionRows(const DefinitionController *controller)
{
    QList<DesktopTableRowData> rows;
    if (!controller) {
        return rows;
    }
    for (const DesktopWorkflowDefinition &definition : controller->rows()) {
        DesktopTableRowData row;
        row.id = definition.id;
        // The cells follow the order of definitionColumns, so a column moved or inserted there has
        // to be moved or inserted here too.
        row.cells = {definition.flowName,
                     orUnsetLabel(definition.categoryName),
                     definition.version,
                     DesktopWorkflowDefinitionPage::activityLabel(definition.activityStatus),
                     DesktopWorkflowDefinitionPage::publishLabel(definition.isPublish),
                     QString()};
        row.semanticLabel = definition.flowName;
        rows.append(row);
    }
    return rows;
}

// The panel gets its state by asking the controller through a callback, so nothing of the tree is
// stored here.
DesktopListPageDefinition::SidePanel categoryPanel(QPointer<DefinitionController> controller)
{
    DesktopListTreePanel::Spec spec{QStringLiteral("workflow-definition-categories"),
                                    QStringLiteral("workflow-definition-category-search"),
                                    QStringLiteral("请输入流程分类名"),
                                    QStringLiteral("workflow-definition-all-categories"),
                                    QString(),
                                    QStringLiteral("workflow-definition-retry-categories"),
                                    QStringLiteral("分类加载失败，重试"),
                                    QStringLiteral("workflow-definition-category-tree"),
                                    220,
                                    {},
                                    {},
                                    {},
                                    [controller] {
                                        // The load is started and not awaited. A failure is
                                        // dropped at this point because the panel reads it from
                                        // categoryError() as part of its state.
                                        if (controller) {
                                            ignoringFailure(controller->loadCategories());
                                        }
                                    }};
    spec.loadingLabel = QStringLiteral("分类加载中…");
    spec.chosenBold = true;
    DesktopListPageDefinition::SidePanel panel = DesktopListPageDefinition::SidePanel::tree(
        DesktopWorkflowDefinitionPage::categoryKey, std::move(spec), [controller] {
            DesktopListPageDefinition::SidePanel::TreeState state;
            // A default state stands in once the controller is gone, which keeps the panel from
            // reading through a null pointer.
            if (!controller) {
                return state;
            }
            state.items = DesktopWorkflowDefinitionPage::categoryTree(controller->categories());
            state.failure = controller->categoryError();
            state.loading = controller->isCategoriesLoading();
            // The tree is locked while the list loads or a delete runs, so a category cannot be
            // chosen in the middle of either.
            state.enabled = definitionIdle(controller);
            return state;
        });
    panel.besideFrom = 1000;
    panel.heightAbove = 176;
    panel.gap = 20;
    return panel;
}

// Creates the tab strip and records it in the page state, where showTab and the change handler
// find it. Without a controller the published tab is selected.
QWidget *definitionTabs(const DefinitionBound &bound)
{
    auto *tabs = new DesktopContentTabs;
    tabs->setObjectName(QStringLiteral("workflow-definition-tabs"));
    tabs->setTabs({{publishedTab, QStringLiteral("已发布")}, {unpublishedTab, QStringLiteral("未发布")}});
    const DefinitionController *controller = bound->controller;
    tabs->setSelected(controller && controller->query().unpublished ? unpublishedTab : publishedTab);
    // The page is looked up at the click and not captured as a raw pointer, so a click after the
    // page has gone does nothing.
    tabs->setOnSelected([bound](const QString &key) {
        if (auto *page = static_cast<DesktopWorkflowDefinitionPage *>(bound->page.data())) {
            page->showTab(key == unpublishedTab);
        }
    });
    bound->state.tabs = tabs;
    return tabs;
}

// Fills the shared page's definition once for a page. What can change later, such as rights, rows,
// the opened definition and the busy state, is therefore given as a callback and not as a value.
DesktopListPageDefinition definitionOf(const DefinitionBound &bound)
{
    QPointer<DefinitionController> controller = bound->controller;
    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("workflow-definition");
    definition.listTitle = QStringLiteral("流程定义");
    definition.refreshLabel = QStringLiteral("刷新流程定义");
    definition.loadingMaskLabel = QStringLiteral("正在加载流程定义");
    definition.refreshFailedPrefix = QStringLiteral("列表刷新失败：");
    definition.retryLabel = QStringLiteral("重试");
    definition.minimumTableWidth = 960;
    definition.columnSettings = false;
    definition.actionsColumn = DesktopListPageDefinition::ActionsColumn::none;
    definition.sidePanel = categoryPanel(controller);
    definition.overview = [bound](DesktopListPage &) { return definitionTabs(bound); };

    DesktopListFilterSpec::Text name{DesktopWorkflowDefinitionPage::nameKey,
                                     QStringLiteral("流程定义名称"),
                                     QStringLiteral("definition-name-filter"),
                                     QStringLiteral("name"),
                                     240,
                                     96};
    name.hint = QStringLiteral("请输入流程定义名称");
    definition.filters.texts = {name};
    definition.findTextKey = DesktopWorkflowDefinitionPage::nameKey;

    definition.columns = &definitionColumns;
    definition.rows = [controller] { return definitionRows(controller); };

    DesktopListPageDefinition::ToolbarAction removeOpened;
    removeOpened.label = QStringLiteral("删除流程");
    removeOpened.objectName = QStringLiteral("workflow-definition-delete");
    removeOpened.icon = QStringLiteral("delete_outline");
    removeOpened.tone = DesktopPalette::error;
    // Reads the inputs on each call, so a right that the shell withdraws later takes effect
    // without a new definition.
    removeOpened.allowed = [bound] { return bound->inputs.mayDelete; };
    // The action needs an opened definition, not a ticked row: ticked rows belong to the shared
    // delete configured further down.
    removeOpened.enabled = [controller] {
        return definitionIdle(controller) && controller->selected().has_value();
    };
    removeOpened.run = [bound] {
        if (auto *page = static_cast<DesktopWorkflowDefinitionPage *>(bound->page.data())) {
            page->deleteOpened();
        }
        // The click is finished at once; the question that deleteOpened starts goes on by itself.
        return completedTask();
    };
    definition.toolbarActions = {removeOpened};

    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("流程定义基础信息");
    detail.objectName = QStringLiteral("workflow-definition-detail-dialog");
    detail.width = 1000;
    detail.height = 720;
    // The detail can be asked for while nothing is selected, and then shows a note instead of an
    // empty dialog.
    detail.content = [controller](DesktopListPage &) -> QWidget * {
        const std::optional<DesktopWorkflowDefinition> shown =
            controller ? controller->selected() : std::nullopt;
        if (!shown) {
            auto *none = new QLabel(QStringLiteral("暂无基础信息"));
            none->setObjectName(QStringLiteral("workflow-definition-detail-empty"));
            return none;
        }
        return definitionDetailContent(*shown);
    };
    detail.shownName = [controller] {
        const std::optional<DesktopWorkflowDefinition> shown =
            controller ? controller->selected() : std::nullopt;
        return shown ? shown->flowName : QString();
    };
    detail.deleteLabel = QStringLiteral("删除流程");
    detail.deleteName = QStringLiteral("workflow-definition-detail-delete");

    definition.remove = DesktopListPageDefinition::Delete::of(
        QStringLiteral("workflow-definition-delete-dialog"), QStringLiteral("流程定义"), QStringLiteral("条"),
        DesktopListPageDefinition::Delete::Name::afterNoun);
    definition.remove.singleText = [controller](const QString &shown) {
        return singleQuestion(controller ? controller->selected() : std::nullopt, shown);
    };
    definition.remove.order = DesktopListPageDefinition::Delete::Order::ticked;
    // A count of 3 gives "删除 3 条".
    definition.remove.batchButtonText = [](int count) {
        return QStringLiteral("删除 ") + QString::number(count) + QStringLiteral(" 条");
    };
    definition.remove.noRight = deniedText;
    // Matches the tool bar's question, which compares revocation counts: a right that is lost and
    // granted again does not revive an open question.
    definition.remove.staysDeniedOnceRevoked = true;
    return definition;
}

// Deletes one definition for the open question and passes on the result of runRemoval. The id and
// the weak controller are taken by value because the coroutine may still run after the caller's
// objects have gone.
QCoro::Task<std::optional<QString>> removeDefinition(QPointer<DefinitionController> controller, QString id,
                                                     QPointer<DesktopModalRoute> *route)
{
    const std::function<QCoro::Task<void>()> remove = [controller, id] {
        return controller ? controller->remove(id) : completedTask();
    };
    // The route is read when the removal starts, not when the question is built, since ask()
    // stores it only after that. The weak copy then stays tied to this one question.
    const QPointer<DesktopModalRoute> question = route ? *route : nullptr;
    QCoro::Task<std::optional<QString>> removal = DesktopListCore::runRemoval(
        question, remove, [] {}, true,
        [controller] {
            // The reload is not awaited and its failure does not change the outcome of the delete.
            if (controller) {
                ignoringFailure(controller->load());
            }
        });
    co_return co_await std::move(removal);
}

// Asks about the opened definition and deletes it on a yes. The controller is used unchecked at
// the start, so the caller must have made sure that it exists; deleteOpened does so through
// definitionIdle.
QCoro::Task<void> askDeleteOpened(QPointer<DesktopWorkflowDefinitionPage> page, DefinitionBound bound)
{
    QPointer<DefinitionController> controller = bound->controller;
    const std::optional<DesktopWorkflowDefinition> opened = controller->selected();
    if (!opened) {
        co_return;
    }
    // The id is fixed before the first wait. If another definition is opened meanwhile, the delete
    // still goes to the one named in the question.
    const QString id = opened->id;
    // Asked under the rights as they are now: once the delete right went, this question stays refused.
    const int revocations = page->deleteRevocations();
    DesktopListQuestion question = DesktopListQuestion::ofDelete(
        QStringLiteral("workflow-definition-delete-dialog"), QStringLiteral("删除流程定义"),
        singleQuestion(opened, opened->flowName), deniedText,
        [page, bound, controller, revocations] {
            // All conditions must hold together. If the count was 2 when the question opened and
            // is 3 now, the answer stays no even though mayDelete is true again. The page and
            // controller are tested before they are used because either may go while the question
            // is open.
            return page && page->deleteRevocations() == revocations && bound->inputs.mayDelete &&
                   controller && controller->canDelete();
        },
        [controller, id, bound] { return removeDefinition(controller, id, &bound->state.question); }, true);
    QCoro::Task<void> asked = DesktopListCore::ask(
        page, std::move(question), [bound](DesktopModalRoute *route) { bound->state.question = route; });
    co_await std::move(asked);
    // Clearing the route lets deleteOpened ask again. The page may have been destroyed during the
    // wait, so it is checked before its state is saved.
    bound->state.question = nullptr;
    if (page) {
        page->savePageState();
    }
}

// One unit serves every page of this type, so it must hold nothing that belongs to a single page;
// that arrives through the page or the binding passed to each callback.
const DefinitionPage::Unit &definitionUnit()
{
    static const DefinitionPage::Unit unit{
        .define = &definitionOf,
        .built =
            [](DefinitionPage &page) {
                page.setObjectName(QStringLiteral("desktop-workflow-definition-page"));
                const DefinitionBound bound = page.binding();
                if (DefinitionController *controller = bound->controller) {
                    // The query can change without a click on a tab, so the strip is set from it
                    // after each change. With the page as context object, Qt drops the connection
                    // when the page is destroyed.
                    QObject::connect(controller, &ChangeNotifier::changed, &page, [bound] {
                        if (bound->state.tabs && bound->controller) {
                            bound->state.tabs->setSelected(
                                bound->controller->query().unpublished ? unpublishedTab : publishedTab);
                        }
                    });
                }
            },
        .loadsBeside = [](DefinitionBound bound) -> QCoro::Task<void> {
            QPointer<DefinitionController> controller = bound->controller;
            return controller ? controller->loadCategories() : completedTask();
        },
    };
    return unit;
}

} // namespace

DesktopWorkflowDefinitionPage::DesktopWorkflowDefinitionPage(DesktopWorkflowDefinitionPageInputs inputs,
                                                             QWidget *parent)
    : DesktopWorkflowDefinitionPageBase(definitionUnit(), std::move(inputs), parent)
{}

// The controller can outlive the page, so its signals are cut first. An open question is then
// closed, as it asks on behalf of a page that is going away.
DesktopWorkflowDefinitionPage::~DesktopWorkflowDefinitionPage()
{
    if (binding()->controller.data()) {
        disconnect(binding()->controller.data(), nullptr, this, nullptr);
    }
    if (state().question) {
        state().question->close();
    }
}

// A missing value differs from an unknown one: none gives "未设置", 0 gives "未发布", and a number such
// as 2 gives "失效".
QString DesktopWorkflowDefinitionPage::publishLabel(const std::optional<int> &isPublish)
{
    if (!isPublish) {
        return unsetLabel;
    }
    switch (*isPublish) {
    case 1:
        return QStringLiteral("已发布");
    case 0:
        return QStringLiteral("未发布");
    default:
        return QStringLiteral("失效");
    }
}

// Here 0 means suspended, "挂起", and a number other than 0 and 1 is shown as "未知状态" rather than
// hidden.
QString DesktopWorkflowDefinitionPage::activityLabel(const std::optional<int> &activityStatus)
{
    if (!activityStatus) {
        return unsetLabel;
    }
    switch (*activityStatus) {
    case 1:
        return QStringLiteral("激活");
    case 0:
        return QStringLiteral("挂起");
    default:
        return QStringLiteral("未知状态");
    }
}

// Collects ids and parent ids into two lists of equal order, so that an index from the forest also
// finds its option.
QList<DesktopTreeItem>
DesktopWorkflowDefinitionPage::categoryTree(const QList<DesktopWorkflowCategoryOption> &options)
{
    QStringList ids;
    QStringList parents;
    for (const DesktopWorkflowCategoryOption &option : options) {
        ids.append(option.id);
        parents.append(option.parentId);
    }
    // The options come checked (unique ids, parents first): the forest cannot refuse them, and a
    // refusal leaves the tree empty rather than failing the page.
    try {
        const DesktopForest forest = DesktopForest::of(ids, parents, {QString(), QString(), QString()});
        return forest.build<DesktopTreeItem>([&options](qsizetype index, QList<DesktopTreeItem> children) {
            const DesktopWorkflowCategoryOption &option = options.at(index);
            // An option without a label is shown by its path, so that its tree entry still has a
            // text to read.
            return DesktopTreeItem{option.id, option.label.isEmpty() ? option.path : option.label, false,
                                   std::move(children)};
        });
    } catch (const FormatError &) {
        return {};
    }
}

void DesktopWorkflowDefinitionPage::showTab(bool unpublished)
{
    DefinitionController *controller = this->binding()->controller.data();
    if (!controller || controller->isDeleting()) {
        // The click has already moved the strip, so a refused change puts it back to the tab that
        // the query still shows.
        if (state().tabs && controller) {
            state().tabs->setSelected(controller->query().unpublished ? unpublishedTab : publishedTab);
        }
        return;
    }
    // A page number from the old tab may not exist in the new one, hence page 1; the empty
    // optionals leave the other parts of the query unchanged. A running load does not block the
    // switch, only a delete does.
    ignoringFailure(
        controller->applyQuery(controller->query().copyWith(1, std::nullopt, std::nullopt, unpublished)));
    savePageState();
}

// The checks ignore a second click while a question is open, a missing right and a busy or missing
// controller. The coroutine is started without waiting, since QCoro tasks run at once and go on
// after the task object is dropped.
void DesktopWorkflowDefinitionPage::deleteOpened()
{
    if (state().question || !inputs().mayDelete || !definitionIdle(binding()->controller.data())) {
        return;
    }
    askDeleteOpened(this, binding());
}
