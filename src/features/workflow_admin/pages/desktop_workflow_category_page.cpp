/*
 * Shows the categories as a tree table and connects its filter, row actions and form dialog to one
 * controller. A shared binding holds the page's inputs and state, and the callbacks read it when
 * they run, so they see the current rights. The controller's nodes are flattened for ids, counts
 * and lookups, and rebuilt as nested rows for the table. One form dialog may be open at a time;
 * its route is kept in the state, where opening, loss of the read right and the page's destruction
 * look for it. Replacing the rights updates the toolbar at once and does the rest on the next turn
 * of the event loop.
 */
#include "features/workflow_admin/pages/desktop_workflow_category_page.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "core/change_notifier.h"
#include "features/workflow_admin/desktop_workflow_category_controller.h"
#include "features/workflow_admin/pages/desktop_workflow_category_form.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_toast.h"

#include <QtCore/QTimer>

#include <vector>

namespace {

using CategoryPage = DesktopWorkflowCategoryPage;
using Bound = CategoryPage::Bound;

const QString categoryDash = QStringLiteral("—");

// Text of spaces alone becomes the dash; other text is returned as it came, untrimmed.
QString categoryCell(const QString &text)
{
    return text.trimmed().isEmpty() ? categoryDash : text;
}

DesktopQueryList::Source categorySource(DesktopWorkflowCategoryController *controller,
                                        std::function<bool()> mayRead)
{
    QPointer<DesktopWorkflowCategoryController> guarded(controller);
    DesktopQueryList::Source source;
    source.controller = controller;
    source.filterKeys = {DesktopWorkflowCategoryList::nameKey};
    source.rowIds = [guarded] {
        QStringList ids;
        // Nested categories count as rows too, so the ids come from the flattened tree and not
        // from its top level.
        for (const DesktopWorkflowCategoryRow &row : DesktopWorkflowCategoryRow::flatten(guarded->nodes())) {
            ids.append(row.category.categoryId);
        }
        return ids;
    };
    source.filterValue = [guarded](const QString &key) {
        return key == DesktopWorkflowCategoryList::nameKey ? guarded->appliedName() : QString();
    };
    // The tree is shown whole, without pages, so these are constants, and loadQuery below ignores
    // the page numbers it is given.
    source.pageNum = [] { return 1; };
    source.pageSize = [] { return 10; };
    source.state = [guarded] {
        // The total is the number of categories at all depths: one root with two children counts
        // as 3.
        return DesktopQueryList::State{qint64(DesktopWorkflowCategoryRow::flatten(guarded->nodes()).size()),
                                       guarded->isLoading(), guarded->error(), guarded->isBusy()};
    };
    // The right is asked at the moment of loading. Without it a finished task is returned and the
    // controller is not called.
    source.load = [guarded, mayRead] { return mayRead() ? guarded->load() : completedTask(); };
    source.loadQuery = [guarded, mayRead](DesktopQueryList::StoredFilters filters, int, int) {
        if (!mayRead()) {
            return completedTask();
        }
        // A filter set without the name key keeps the name already applied; a key with empty text
        // replaces it and so clears the filter.
        return guarded->apply(filters.value(DesktopWorkflowCategoryList::nameKey, guarded->appliedName()));
    };
    source.refusal = QStringLiteral("当前无法删除，请刷新列表");
    return source;
}

// The table's rows of the tree: name, order ("—" without one) and creation time.
QList<DesktopTableTreeNode> categoryTreeRows(const QList<DesktopWorkflowCategoryNode> &nodes)
{
    const auto rowOf = [](const DesktopWorkflowCategory &category) {
        DesktopTableRowData row;
        row.id = category.categoryId;
        // The texts follow the order of the definition's columns: name, order, creation time. A
        // change to one list needs the same change in the other.
        row.cells = {DesktopWorkflowCategoryRow::nameOf(category), categoryCell(category.orderText()),
                     categoryCell(category.createTime), QString()};
        row.semanticLabel = DesktopWorkflowCategoryRow::nameOf(category);
        return row;
    };
    // Built without recursion: each open level is the node list and the rows made of it so far.
    struct Level
    {
        const QList<DesktopWorkflowCategoryNode> *nodes;
        qsizetype next;
        QList<DesktopTableTreeNode> made;
    };
    std::vector<Level> levels;
    levels.push_back({&nodes, 0, {}});
    // Children are finished before their parent. For A with children B and C, the loop descends to
    // B, finds no children, adds B to A's list, does the same for C, and then adds A with both to
    // the top list. An empty tree returns an empty list on the first pass.
    while (true) {
        Level &level = levels.back();
        if (level.next < level.nodes->size()) {
            const DesktopWorkflowCategoryNode &node = level.nodes->at(level.next);
            // The push may move the vector's storage and leave `level` dangling, hence the
            // immediate continue. `next` is not advanced yet, because the finished child is looked
            // up by it below.
            levels.push_back({&node.children, 0, {}});
            continue;
        }
        // The rows are moved out before the pop destroys the level that holds them.
        QList<DesktopTableTreeNode> made = std::move(level.made);
        levels.pop_back();
        if (levels.empty()) {
            return made;
        }
        Level &parent = levels.back();
        // Advances past the node whose children have just been finished, so that the next pass
        // goes on to its sibling.
        const DesktopWorkflowCategoryNode &node = parent.nodes->at(parent.next++);
        parent.made.append({rowOf(node.category), std::move(made)});
    }
}

// Refuses while the controller is busy or a dialog is still open, so two forms can't share the one
// form the controller prepares.
bool mayOpen(const Bound &bound)
{
    const DesktopWorkflowCategoryController *controller = bound->inputs.controller;
    return bound->page && controller && !controller->isBusy() &&
           !(bound->state.dialog && bound->state.dialog->isOpen());
}

// The binding is held by value for the coroutine's whole life, and the controller by a guarded
// pointer, since the page may close while the dialog is up.
QCoro::Task<void> runCategoryForm(Bound bound, QString categoryId, QString parentId)
{
    QPointer<DesktopListPage> page = bound->page;
    QPointer<DesktopWorkflowCategoryController> controller = bound->inputs.controller;
    const bool editing = !categoryId.isEmpty();
    DesktopWorkflowCategoryFormRequest request;
    request.controller = controller;
    request.categoryId = categoryId;
    request.parentId = parentId;
    request.title = editing ? QStringLiteral("修改流程分类") : QStringLiteral("添加流程分类");
    // Read again on each call, so a right withdrawn while the dialog is open stops the save.
    // Editing and creating ask for different rights.
    request.saveAllowed = [bound, editing] {
        return bound->page && (editing ? bound->inputs.access.canEdit() : bound->inputs.access.canCreate());
    };
    request.accessRevision = bound->state.accessRevision.data();
    // The page shows no other dialog until this one has closed.
    request.opened = [bound](DesktopModalRoute *route) { bound->state.dialog = route; };
    QCoro::Task<void> shown = showDesktopWorkflowCategoryForm(page, std::move(request));
    co_await std::move(shown);
    // The form is released on the same controller that prepared it, provided that it still exists.
    if (controller) {
        controller->closeForm();
    }
}

// The ids choose the mode: a category id means editing, a parent id alone means a new child, and
// two empty ids mean a new category with no parent chosen. A refused request does nothing and
// shows no message.
void openCategoryForm(const Bound &bound, const QString &categoryId, const QString &parentId)
{
    const bool editing = !categoryId.isEmpty();
    const bool allowed = editing ? bound->inputs.access.canEdit() : bound->inputs.access.canCreate();
    if (!allowed || !mayOpen(bound)) {
        return;
    }
    runCategoryForm(bound, categoryId, parentId);
}

QCoro::Task<void> removeCategory(Bound bound, QString categoryId)
{
    QPointer<DesktopWorkflowCategoryController> controller = bound->inputs.controller;
    if (!controller) {
        co_return;
    }
    // An exception from the removal leaves the coroutine here, so the success message below is
    // skipped.
    co_await controller->remove(categoryId);
    // The page may have been closed during the wait, and the message needs it as its parent.
    if (bound->page) {
        DesktopToast::showSuccess(bound->page, QStringLiteral("删除成功"));
    }
}

// Runs on each change of the controller but passes on just the switches between busy and idle. The
// new value is stored before the callback runs, so a nested call finds nothing to report.
void reportBusy(const Bound &bound)
{
    const bool busy = bound->inputs.controller && bound->inputs.controller->isBusy();
    if (busy != bound->state.reportedBusy) {
        bound->state.reportedBusy = busy;
        if (bound->inputs.busy) {
            bound->inputs.busy(busy);
        }
    }
}

DesktopListPageDefinition categoryDefinition(const Bound &bound)
{
    QPointer<DesktopWorkflowCategoryController> controller = bound->inputs.controller;
    const DesktopBaseDataAccess &flags = bound->inputs.access;
    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("workflow-category");
    definition.filterToggleTip = QStringLiteral("显示/隐藏搜索");
    definition.listTitle = QStringLiteral("流程分类");
    definition.refreshLabel = QStringLiteral("刷新");
    definition.rowNumberWidth = 0;
    definition.minimumTableWidth = 980;
    definition.columnSettings = false;
    definition.opensDetail = false;
    definition.rowTap = DesktopListPageDefinition::RowTap::highlight;
    definition.kept.filters = DesktopListPageDefinition::ContextKept::Filters::drafts;
    definition.paginated = [] { return false; };
    // The predicate asks the binding, so it follows rights that are replaced later.
    definition.noAccess = DesktopListPageDefinition::NoAccess{
        QStringLiteral("workflow-category-no-access"), QStringLiteral("当前没有流程分类访问权限"),
        [bound] { return !bound->inputs.access.canRead(); }};

    DesktopListFilterSpec &filters = definition.filters;
    filters.draftPrefix = QStringLiteral("draft");
    // The key is the one that the list's source reads in filterValue and loadQuery; with a
    // different key here the typed name would not reach the controller.
    filters.texts = {{DesktopWorkflowCategoryList::nameKey, QStringLiteral("分类名称"),
                      QStringLiteral("workflow-category-name"), QStringLiteral("name"), 240, 68,
                      QStringLiteral("请输入分类名称")}};

    definition.columns = [] {
        DesktopListColumnSpec name{QStringLiteral("name"), QStringLiteral("分类名称"), 260};
        name.sortable = false;
        name.textAlign = Qt::AlignLeft | Qt::AlignVCenter;
        DesktopListColumnSpec order{QStringLiteral("order"), QStringLiteral("显示顺序"), 200};
        order.sortable = false;
        DesktopListColumnSpec created{QStringLiteral("created"), QStringLiteral("创建时间"), 180};
        created.sortable = false;
        return QList<DesktopListColumnSpec>{name, order, created};
    };
    // The flat rows stay empty because the table's content comes from treeRows.
    definition.rows = [] { return QList<DesktopTableRowData>(); };
    definition.treeRows = [controller] {
        return controller ? categoryTreeRows(controller->nodes()) : QList<DesktopTableTreeNode>();
    };
    definition.tree.kept.startsExpanded = true;
    definition.tree.kept.key = QStringLiteral("exceptions");
    // Whether rows start open is the user's ("展开/折叠"), kept beside the rows that differ from it.
    definition.tree.kept.startKey = QStringLiteral("expandAll");
    definition.tree.look.indent = 16;
    definition.tree.look.maxIndent = 64;
    definition.tree.look.expanderWidth = 32;
    definition.tree.look.expandTip = QStringLiteral("展开分类");
    definition.tree.look.collapseTip = QStringLiteral("折叠分类");
    definition.actionsWidth = 160;

    DesktopListPageDefinition::RowAction edit;
    edit.icon = QStringLiteral("edit");
    edit.label = QStringLiteral("修改");
    // Capturing the reference by value copies the rights, so the button's visibility is fixed when
    // the definition is made. What the button does is checked against the current rights in
    // openCategoryForm.
    edit.shownFor = [flags](const QString &) { return flags.edit; };
    edit.run = [bound](const QString &id) {
        openCategoryForm(bound, id, QString());
        return completedTask();
    };
    DesktopListPageDefinition::RowAction child;
    child.icon = QStringLiteral("add");
    child.label = QStringLiteral("新增子分类");
    child.shownFor = [flags](const QString &) { return flags.create; };
    child.run = [bound](const QString &id) {
        // The row's id goes in as the parent and the category id stays empty, which makes this a
        // new category under that row.
        openCategoryForm(bound, QString(), id);
        return completedTask();
    };
    DesktopListPageDefinition::RowAction remove;
    remove.icon = QStringLiteral("delete_outline");
    remove.label = QStringLiteral("删除");
    remove.color = DesktopPalette::error;
    remove.shownFor = [flags](const QString &) { return flags.remove; };
    remove.questionTitle = QStringLiteral("删除流程分类");
    // The name is looked up when the question is asked. If the row has left the tree by then, the
    // dash stands in its place.
    remove.question = [bound](const QString &id) {
        const std::optional<DesktopWorkflowCategory> category =
            bound->list ? bound->list->categoryOf(id) : std::nullopt;
        return QStringLiteral("确定删除“") +
               (category ? DesktopWorkflowCategoryRow::nameOf(*category) : categoryDash) +
               QStringLiteral("”吗？");
    };
    remove.confirmLabel = QStringLiteral("删除");
    remove.tone = DesktopModalActionTone::Danger;
    // Reads the current rights, unlike shownFor, so a right lost after the button was drawn still
    // blocks the removal.
    remove.mayConfirm = [bound] { return bound->page && bound->inputs.access.canDelete(); };
    remove.noRight = QStringLiteral("当前没有删除权限");
    remove.run = [bound](const QString &id) { return removeCategory(bound, id); };
    definition.rowActions = {edit, child, remove};

    DesktopListPageDefinition::ToolbarAction expand;
    expand.label = QStringLiteral("展开/折叠");
    expand.objectName = QStringLiteral("workflow-category-expand");
    expand.icon = QStringLiteral("unfold_less");
    // The symbol of what a press does: collapse while rows start open, expand while they start closed.
    expand.iconNow = [bound] {
        const auto *page = CategoryPage::pageOf(bound);
        return page && !page->treeStartsExpanded() ? QStringLiteral("unfold_more")
                                                   : QStringLiteral("unfold_less");
    };
    expand.run = [bound] {
        // Without a page the press does nothing, and the icon above stays at its collapse form.
        if (auto *page = CategoryPage::pageOf(bound)) {
            page->flipTreeStart();
        }
        return completedTask();
    };
    definition.toolbarActions = {expand};
    return definition;
}

// The page's actions of the flags it was given: "新增" with the create right.
DesktopListPageActions categoryActions(const Bound &bound)
{
    DesktopListPageActions actions;
    // Without the right the action stays unset. It is decided from the flags at this moment, which
    // is why setAccess builds the actions again.
    if (bound->inputs.access.create) {
        actions.create = [bound] { openCategoryForm(bound, QString(), QString()); };
    }
    return actions;
}

} // namespace

DesktopWorkflowCategoryList::DesktopWorkflowCategoryList(DesktopWorkflowCategoryController *controller,
                                                         std::function<bool()> mayRead, QObject *parent)
    : DesktopQueryList(categorySource(controller, std::move(mayRead)), parent)
    , m_controller(controller)
{}

DesktopWorkflowCategoryList::~DesktopWorkflowCategoryList() = default;

// Searches the tree at all depths and returns a copy, so the result stays valid when the
// controller replaces its nodes. An unknown id or a missing controller gives no value.
std::optional<DesktopWorkflowCategory> DesktopWorkflowCategoryList::categoryOf(const QString &id) const
{
    if (m_controller) {
        for (const DesktopWorkflowCategoryRow &row :
             DesktopWorkflowCategoryRow::flatten(m_controller->nodes())) {
            if (row.category.categoryId == id) {
                return row.category;
            }
        }
    }
    return std::nullopt;
}

const DesktopWorkflowCategoryPage::Unit &DesktopWorkflowCategoryPage::unit()
{
    // One static unit serves all pages of this type, so its callbacks capture nothing and take the
    // page or binding as an argument.
    static const Unit unit{
        .list =
            [](const Bound &bound) {
                return new DesktopWorkflowCategoryList(bound->inputs.controller,
                                                       [bound] { return bound->inputs.access.canRead(); });
            },
        .define = &categoryDefinition,
        .context = [](const Bound &bound) { return bound->inputs.context; },
        .built =
            [](DesktopQueryListPageOf &page) {
                page.setObjectName(QStringLiteral("desktop-workflow-category-page"));
                const Bound bound = page.binding();
                // Has to exist before a form opens, since the request passes it to the dialog as
                // the signal for changed rights.
                bound->state.accessRevision = new OwnedNotifier(&page);
                page.setActions(categoryActions(bound));
                if (bound->inputs.controller) {
                    // The page is the context object, so Qt removes this connection when the page
                    // is destroyed.
                    connect(bound->inputs.controller, &ChangeNotifier::changed, &page,
                            [bound] { reportBusy(bound); });
                }
            },
    };
    return unit;
}

DesktopWorkflowCategoryPage::DesktopWorkflowCategoryPage(DesktopWorkflowCategoryPageInputs inputs,
                                                         QWidget *parent)
    : DesktopQueryListPageOf(unit(), std::move(inputs), parent)
{}

DesktopWorkflowCategoryPage::~DesktopWorkflowCategoryPage()
{
    if (inputs().controller) {
        // Disconnected first, so that a change raised by closeForm() below can't run reportBusy
        // for a page that is being destroyed.
        disconnect(inputs().controller, nullptr, this, nullptr);
        inputs().controller->closeForm();
    }
    if (state().dialog && state().dialog->isOpen()) {
        state().dialog->close();
    }
}

// The old flags are compared and the old read right is saved before the new rights replace them.
// The new object is stored even when the flags are equal; in that case nothing else happens.
void DesktopWorkflowCategoryPage::setAccess(DesktopBaseDataAccess access)
{
    DesktopBaseDataAccess &kept = binding()->inputs.access;
    const bool moved = !access.sameFlags(kept);
    const bool couldRead = kept.read;
    kept = std::move(access);
    if (!moved) {
        return;
    }
    setActions(categoryActions(binding()));
    QPointer<DesktopWorkflowCategoryPage> self(this);
    // Runs once the caller has returned to the event loop. The read right from before the change
    // is captured, while the new one is read when the timer fires. If read goes off and on again
    // before that, the first timer sees no change and the second one loads.
    QTimer::singleShot(0, this, [self, couldRead] {
        if (!self) {
            return;
        }
        if (self->state().accessRevision) {
            // An open form hears of the change first and updates its notice about the missing save
            // right.
            self->state().accessRevision->notify();
        }
        DesktopWorkflowCategoryController *controller = self->inputs().controller;
        // Losing the read right suspends the controller and closes an open dialog; gaining it
        // loads the list. If just the other rights changed, neither happens and the page is only
        // rebuilt.
        if (!self->inputs().access.read) {
            if (controller) {
                controller->suspend();
            }
            if (self->state().dialog && self->state().dialog->isOpen()) {
                self->state().dialog->close();
            }
        } else if (!couldRead && controller) {
            // A failure is dropped here because nobody awaits this load; the list's state takes
            // its error from the controller.
            ignoringFailure(controller->load());
        }
        self->rebuild();
    });
}

void DesktopWorkflowCategoryPage::openForm(const QString &categoryId, const QString &parentId)
{
    // Goes through the same checks of right, busy state and open dialog as the page's own buttons.
    openCategoryForm(binding(), categoryId, parentId);
}

bool DesktopWorkflowCategoryPage::isDialogOpen() const
{
    return state().dialog && state().dialog->isOpen();
}
