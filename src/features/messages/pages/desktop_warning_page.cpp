/*
 * Describes the warning list to the shared list page and runs its row, toolbar and dialog actions.
 * The unit's list callback picks or makes the controller and stores it in the bound state,
 * warningDefinition builds filters, columns and actions on that state, and the built callback
 * settles ownership and starts listening. The actions are coroutines that hold guarded pointers
 * and test them again after waiting, because the page or the controller can go away meanwhile.
 * Changes of the controller's read version are passed on to the shell.
 */
#include "features/messages/pages/desktop_warning_page.h"

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/messages/desktop_warning_columns.h"
#include "features/messages/desktop_warning_list.h"
#include "features/messages/pages/desktop_warning_detail_content.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/list/desktop_list_question.h"

namespace {

namespace Columns = DesktopWarningColumns;

// The pointer is taken by value so that the coroutine keeps its own copy while suspended; a
// reference could outlive what it refers to.
QCoro::Task<void> loadFirst(QPointer<DesktopWarningController> warnings)
{
    if (warnings) {
        co_await warnings->load();
    }
}

// Marks the shown notice read: the dialog closes when the read row leaves the unread list.
QCoro::Task<bool> markShownRead(QPointer<DesktopWarningController> warnings)
{
    if (!warnings) {
        co_return false;
    }
    // The result is more than success: with the unread filter a successful mark gives true, with
    // another filter the same mark gives false because the row stays in the list. The controller
    // is tested again since it may be gone after the wait.
    const bool read = co_await warnings->markSelectedRead();
    co_return (read && warnings && warnings->filter() == WorkNoticeFilter::unread);
}

QCoro::Task<void> markAllRead(QPointer<QWidget> page, QPointer<DesktopWarningController> warnings)
{
    if (!warnings) {
        co_return;
    }
    const bool done = co_await warnings->markAllRead();
    // Success needs no message, and without a page there is nowhere to show one.
    if (done || !page) {
        co_return;
    }
    // The controller can be gone while the page still stands; the message is then empty and the
    // fixed text is used.
    const QString message = warnings ? warnings->actionError().value_or(QString()) : QString();
    DesktopToast::showError(page,
                            message.isEmpty() ? DesktopWarningController::markAllReadFailedText : message);
}

using WarningPage = DesktopWarningPage;

// A row leading to a feature: an unread one is marked read first, and a failed mark goes nowhere.
QCoro::Task<void> runWarningGoTo(WarningPage::Bound bound, QString id, QString feature)
{
    QPointer<DesktopWarningController> controller = bound->state.warnings;
    // A copy of the item, so it stays valid through the co_await even if the list reloads and
    // drops the row.
    const std::optional<WorkNoticeItem> item = controller ? controller->itemWithId(id) : std::nullopt;
    // An empty feature means the row leads nowhere at the moment of the click. Stopping here also
    // leaves the notice unread.
    if (!bound->page || !item || feature.isEmpty() || !bound->inputs.onOpenFeature) {
        co_return;
    }
    if (item->isUnread()) {
        const bool read = co_await controller->markRead(*item);
        if (!read || !bound->page) {
            co_return;
        }
    }
    // The callback may rebuild the shell; it runs on its own copy.
    const auto openFeature = bound->inputs.onOpenFeature;
    openFeature(feature);
}

QCoro::Task<void> runWarningDelete(WarningPage::Bound bound, QString id)
{
    QPointer<DesktopListPage> page = bound->page;
    const std::optional<WorkNoticeItem> item =
        page && bound->state.warnings ? bound->state.warnings->itemWithId(id) : std::nullopt;
    // A stored route means a delete question is already open, so a second click does not stack
    // another one.
    if (!item || bound->state.deleteRoute) {
        co_return;
    }
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const auto build = [bound](DesktopModalRoute *route) -> QWidget * {
        DesktopModalDialog *dialog = DesktopListQuestion::dialog(
            QStringLiteral("删除预警通知"), DesktopModalPresentation::Confirmation,
            QStringLiteral("desktop-warning-delete-dialog"), route);
        dialog->setMessage(QStringLiteral("确定删除这条预警通知？"));
        dialog->answerRouteWithBool(route);
        // Kept in the state so that the page's destructor can close the question.
        bound->state.deleteRoute = route;
        return dialog;
    };
    auto shown = showDesktopModalDialog<bool>(page, build);
    const std::optional<bool> answer = co_await shown;
    if (!page) {
        co_return;
    }
    // Cleared once the question is over; otherwise the test at the start would refuse further
    // deletions.
    bound->state.deleteRoute = nullptr;
    QPointer<DesktopWarningController> controller = bound->state.warnings;
    // A question closed without an answer leaves the optional empty, which counts as no.
    if (!answer.value_or(false) || !controller) {
        co_return;
    }
    // The item was copied before the question was asked, so the notice deleted is the one the user
    // was asked about, even if the rows changed since.
    const bool deleted = co_await controller->deleteItem(*item);
    if (deleted || !page) {
        co_return;
    }
    const QString message = controller ? controller->actionError().value_or(QString()) : QString();
    DesktopToast::showError(page, message.isEmpty() ? QStringLiteral("无法删除此预警通知") : message);
}

// Warnings were read or deleted: the shell hears of it.
void followWarningReads(const WarningPage::Bound &bound)
{
    // When the controller is gone the last told version stands in for it, so the comparison below
    // finds no change.
    const int version =
        bound->state.warnings ? bound->state.warnings->readVersion() : bound->state.readVersion;
    if (version != bound->state.readVersion) {
        // Stored before the callback runs, so a change signalled from within it is not told twice.
        // With 3 stored and the controller at 4, 4 is stored and the shell is called once; the
        // next signal at 4 does nothing.
        bound->state.readVersion = version;
        if (bound->inputs.onWarningsRead) {
            // The callback may rebuild the shell; it runs on its own copy.
            const auto onRead = bound->inputs.onWarningsRead;
            onRead();
        }
    }
}

DesktopListPageDefinition warningDefinition(const WarningPage::Bound &bound)
{
    // The cast holds because the unit's list callback creates exactly this type.
    QPointer<DesktopWarningList> list = static_cast<DesktopWarningList *>(bound->list.data());
    QPointer<DesktopWarningController> warnings = bound->state.warnings;
    const auto open = bound->inputs.onOpenFeature;
    const auto enterable = bound->inputs.canEnterFeature;
    // The feature a row leads to, when the shell opens features and the user may enter it.
    const auto featureOf = [bound, open, enterable](const QString &id) -> std::optional<QString> {
        // Looked up by id at each call, so the answer follows the row as it is now. A feature is
        // found only when both callbacks are set, which is why enterable can be called below
        // without another test.
        const std::optional<WorkNoticeItem> item = bound->rowWithId(id);
        const std::optional<QString> feature =
            item && open && enterable ? Columns::featureFor(*item) : std::nullopt;
        return feature && enterable(*feature) ? feature : std::nullopt;
    };

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("desktop-warning");
    definition.rowNumberWidth = 0;
    definition.minimumTableWidth = 900;
    definition.emptyLabel = QStringLiteral("暂无预警通知");
    definition.loadingMaskLabel = QStringLiteral("加载中");
    definition.toolbar = DesktopListPageDefinition::Toolbar::besideSearch;
    definition.columnSettings = false;
    definition.locked = [warnings] { return warnings && warnings->isBusy(); };
    definition.openingLoad = [warnings] { return loadFirst(warnings); };

    DesktopListFilterSpec &filters = definition.filters;
    DesktopListFilterSpec::Text title{DesktopWarningList::titleKey, QStringLiteral("消息标题"),
                                      QStringLiteral("desktop-warning-title"), QString(), 200};
    title.hint = QStringLiteral("请输入消息标题");
    filters.texts = {title};
    // Builds a filter that hands its value to the list as soon as it changes, unlike the date
    // range further down, which waits for the search. Label and hint hold Chinese text and are
    // decoded as UTF-8; the object name is plain ASCII.
    const auto choice = [list](const QString &key, const char *label, const char *name, const char *hint,
                               QList<DesktopListFilterSpec::Option> options) {
        DesktopListFilterSpec::Select select = DesktopListFilterSpec::Select::of(
            key, QString::fromUtf8(label), QLatin1String(name), std::move(options));
        select.placeholder = QString::fromUtf8(hint);
        select.appliesAtOnce = true;
        select.changed = [list, key](DesktopListPage &, const QString &value) {
            if (list) {
                list->choose(key, value);
            }
        };
        return select;
    };
    // A controller bound to one source type leaves nothing to choose, so the filter is left out.
    if (!warnings->fixedSourceType()) {
        filters.selects.append(choice(DesktopWarningList::sourceTypeKey, "消息类型",
                                      "desktop-warning-source-type", "请选择消息类型",
                                      {{QStringLiteral("notice"), QStringLiteral("公告")},
                                       {QStringLiteral("workflow"), QStringLiteral("审批")},
                                       {QStringLiteral("workflow_comment"), QStringLiteral("流程评论")},
                                       {QStringLiteral("erp_warning"), QStringLiteral("预警")}}));
    }
    filters.selects.append(choice(DesktopWarningList::readStateKey, "阅读状态", "desktop-warning-read-state",
                                  "请选择阅读状态",
                                  {{DesktopWarningList::unreadValue, QStringLiteral("未读")},
                                   {DesktopWarningList::readValue, QStringLiteral("已读")}}));
    DesktopListFilterSpec::DateRange range{QStringLiteral("desktop-warning-sent-time"),
                                           QString(),
                                           QStringLiteral("发送时间：全部"),
                                           QStringLiteral("清除日期范围"),
                                           QStringLiteral("选择日期范围"),
                                           QDate(2000, 1, 1),
                                           QDate(2100, 1, 1)};
    range.label = QStringLiteral("发送时间");
    range.inputWidth = 230;
    filters.dateRange = range;
    filters.rangeApplies = DesktopListFilterSpec::RangeApplies::onSearch;

    DesktopListPageDefinition::ToolbarAction markAll;
    markAll.label = QStringLiteral("全部已读");
    markAll.objectName = QStringLiteral("desktop-warning-mark-all-read");
    markAll.icon = QStringLiteral("check_circle_outline");
    markAll.filled = true;
    markAll.tone = DesktopPalette::success;
    // The page is read from the binding when the action runs, not when the definition is built.
    markAll.run = [bound, warnings] { return markAllRead(bound->page.data(), warnings); };
    definition.toolbarActions = {markAll};

    const DesktopListColumnTable<WorkNoticeItem> columns =
        Columns::table([bound](const QString &id) { return bound->rowWithId(id); });
    definition.columns = [columns] { return columns.specs(); };
    definition.rows = [columns, warnings, bound] {
        QList<DesktopTableRowData> rows;
        if (warnings) {
            rows = columns.rowsOf(
                warnings->items(), [](const WorkNoticeItem &item) { return item.noticeId; },
                &Columns::titleOf);
        }
        // Keeps a row repainted when what its links offer changes.
        for (DesktopTableRowData &row : rows) {
            // Overwrites the row's last cell with the signature of its links, so rowsOf must give
            // at least one cell to a row. The destructor empties the page pointer, and the text is
            // then empty.
            row.cells.last() =
                bound->page ? DesktopListRowLinks::signature(bound->page->rowLinks(row.id)) : QString();
        }
        return rows;
    };
    definition.actionsWidth = 150;
    definition.actionsText = QStringLiteral("详情");

    DesktopListPageDefinition::RowAction remove;
    remove.key = WarningPage::deleteAction;
    remove.label = QStringLiteral("删除");
    remove.color = DesktopPalette::error;
    // The row id is ignored: the controller allows deletion for the list as a whole.
    remove.shownFor = [warnings](const QString &) { return warnings && warnings->deletionAvailable(); };
    remove.run = [bound](const QString &id) { return runWarningDelete(bound, id); };
    DesktopListPageDefinition::RowAction goTo;
    goTo.key = WarningPage::gotoAction;
    goTo.label = QStringLiteral("前往");
    goTo.color = DesktopPalette::warning;
    goTo.shownFor = [featureOf](const QString &id) { return featureOf(id).has_value(); };
    // The feature is worked out again at the click. If the right was lost since the link was
    // drawn, an empty string goes on and runWarningGoTo stops.
    goTo.run = [bound, featureOf](const QString &id) {
        return runWarningGoTo(bound, id, featureOf(id).value_or(QString()));
    };
    definition.rowActions = {remove, goTo};

    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("消息详情");
    detail.objectName = QStringLiteral("desktop-warning-detail-dialog");
    detail.width = 1000;
    detail.height = 720;
    detail.deletes = false;
    detail.holdsWhileChanging = true;
    detail.content = [warnings](DesktopListPage &) -> QWidget * {
        return buildDesktopWarningDetailContent(*warnings->selected(), warnings->actionError());
    };
    // Built from the same selected notice and error as the content, so a failed action changes the
    // key and brings its error into the dialog. Without a selection the key is empty.
    detail.contentKey = [warnings] {
        return warnings && warnings->selected()
                   ? desktopWarningDetailContentKey(*warnings->selected(), warnings->actionError())
                   : QString();
    };
    detail.actions = {{
        .label = QStringLiteral("标记已读"),
        .runningLabel = QStringLiteral("提交中…"),
        .objectName = QStringLiteral("desktop-warning-detail-mark-read"),
        .icon = QStringLiteral("check"),
        .filled = true,
        .shownFor =
            [warnings](const QString &) {
                // The button goes away once the notice is read. This test and the action below
                // work on the controller's selection and ignore the id passed in.
                return warnings && warnings->selected() && warnings->selected()->isUnread();
            },
        .run = [warnings](const QString &) { return markShownRead(warnings); },
    }};
    return definition;
}

} // namespace

DesktopWarningPage::Unit DesktopWarningPage::unit()
{
    Unit unit;
    unit.list = [](const Bound &bound) {
        bound->state.warnings = bound->inputs.warningController;
        // No controller was lent, so the page makes one and notes that it must dispose it. The
        // repository input matters in this case alone.
        if (!bound->state.warnings) {
            DesktopWarningController::Options options;
            options.repository = bound->inputs.repository;
            bound->state.warnings = new DesktopWarningController(std::move(options));
            bound->state.ownsController = true;
        }
        // The starting point for followWarningReads: reads made before this page existed are not
        // told to the shell as new.
        bound->state.readVersion = bound->state.warnings->readVersion();
        return new DesktopWarningList(bound->state.warnings);
    };
    unit.define = &warningDefinition;
    unit.built = [](DesktopQueryListPageOf &page) {
        const Bound bound = page.binding();
        // The page's own controller has had no parent since the list callback made it; from here
        // on Qt deletes it with the page.
        if (bound->state.ownsController) {
            bound->state.warnings->setParent(&page);
        }
        // The page is the connection's context, so the lambda is dropped together with it.
        connect(bound->state.warnings, &ChangeNotifier::changed, &page,
                [bound] { followWarningReads(bound); });
        // Comes last, when the controller's owner and the connection are in place.
        page.rebuild();
    };
    return unit;
}

DesktopWarningPage::DesktopWarningPage(DesktopWarningPageInputs inputs, QWidget *parent)
    : DesktopQueryListPageOf(unit(), std::move(inputs), parent)
{}

DesktopWarningPage::~DesktopWarningPage()
{
    // The links a row offers are asked of the page only while it stands.
    binding()->page = nullptr;
    // Disconnected before it is disposed, so that a change signalled during disposal cannot reach
    // a page that is being destroyed. A lent controller is only disconnected, because others go on
    // using it.
    if (DesktopWarningController *warnings = controller()) {
        disconnect(warnings, nullptr, this, nullptr);
        if (state().ownsController) {
            warnings->dispose();
        }
    }
    // The dialog lives in the window's overlay, not in the page.
    if (state().deleteRoute) {
        // Closing the question also lets the waiting runWarningDelete finish.
        state().deleteRoute->close();
    }
}
