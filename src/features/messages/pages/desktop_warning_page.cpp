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
    const bool read = co_await warnings->markSelectedRead();
    co_return (read && warnings && warnings->filter() == WorkNoticeFilter::unread);
}

QCoro::Task<void> markAllRead(QPointer<QWidget> page, QPointer<DesktopWarningController> warnings)
{
    if (!warnings) {
        co_return;
    }
    const bool done = co_await warnings->markAllRead();
    if (done || !page) {
        co_return;
    }
    const QString message = warnings ? warnings->actionError().value_or(QString()) : QString();
    DesktopToast::showError(page,
                            message.isEmpty() ? DesktopWarningController::markAllReadFailedText : message);
}

} // namespace

struct DesktopWarningPage::Parts
{
    DesktopWarningController *warnings = nullptr;
    bool owns = false;
    DesktopWarningList *list = nullptr;
    DesktopWorkspaceContextController *context = nullptr;
    std::shared_ptr<QPointer<DesktopWarningPage>> holder;
    DesktopWarningPageInputs inputs;
};

DesktopWarningPage::Parts DesktopWarningPage::partsOf(DesktopWarningPageInputs inputs)
{
    Parts parts;
    parts.warnings = inputs.warningController;
    if (!parts.warnings) {
        DesktopWarningController::Options options;
        options.repository = inputs.repository;
        parts.warnings = new DesktopWarningController(std::move(options));
        parts.owns = true;
    }
    parts.list = new DesktopWarningList(parts.warnings);
    parts.context = new DesktopWorkspaceContextController;
    parts.holder = std::make_shared<QPointer<DesktopWarningPage>>();
    parts.inputs = std::move(inputs);
    return parts;
}

DesktopListPageDefinition DesktopWarningPage::definitionOf(const Parts &parts)
{
    QPointer<DesktopWarningList> list = parts.list;
    QPointer<DesktopWarningController> warnings = parts.warnings;
    const std::shared_ptr<QPointer<DesktopWarningPage>> holder = parts.holder;
    const auto open = parts.inputs.onOpenFeature;
    const auto enterable = parts.inputs.canEnterFeature;
    // The feature a row leads to, when the shell opens features and the user may enter it.
    const auto featureOf = [list, open, enterable](const QString &id) -> std::optional<QString> {
        const std::optional<WorkNoticeItem> item = list ? list->rowWithId(id) : std::nullopt;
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
    if (!parts.warnings->fixedSourceType()) {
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
    markAll.run = [holder, warnings] { return markAllRead(holder->data(), warnings); };
    definition.toolbarActions = {markAll};

    const DesktopListColumnTable<WorkNoticeItem> columns =
        Columns::table([list](const QString &id) { return list ? list->rowWithId(id) : std::nullopt; });
    definition.columns = [columns] { return columns.specs(); };
    definition.rows = [columns, warnings, holder] {
        QList<DesktopTableRowData> rows;
        if (warnings) {
            rows = columns.rowsOf(
                warnings->items(), [](const WorkNoticeItem &item) { return item.noticeId; },
                &Columns::titleOf);
        }
        // Keeps a row repainted when what its links offer changes.
        for (DesktopTableRowData &row : rows) {
            row.cells.last() =
                *holder ? DesktopListRowLinks::signature((*holder)->rowLinks(row.id)) : QString();
        }
        return rows;
    };
    definition.actionsWidth = 150;
    definition.actionsText = QStringLiteral("详情");

    DesktopListPageDefinition::RowAction remove;
    remove.key = deleteAction;
    remove.label = QStringLiteral("删除");
    remove.color = DesktopPalette::error;
    remove.shownFor = [warnings](const QString &) { return warnings && warnings->deletionAvailable(); };
    remove.run = [holder](const QString &id) { return runDelete(holder->data(), id); };
    DesktopListPageDefinition::RowAction goTo;
    goTo.key = gotoAction;
    goTo.label = QStringLiteral("前往");
    goTo.color = DesktopPalette::warning;
    goTo.shownFor = [featureOf](const QString &id) { return featureOf(id).has_value(); };
    goTo.run = [holder, featureOf](const QString &id) {
        return runGoTo(holder->data(), id, featureOf(id).value_or(QString()));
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
                return warnings && warnings->selected() && warnings->selected()->isUnread();
            },
        .run = [warnings](const QString &) { return markShownRead(warnings); },
    }};
    return definition;
}

DesktopWarningPage::DesktopWarningPage(DesktopWarningPageInputs inputs, QWidget *parent)
    : DesktopWarningPage(partsOf(std::move(inputs)), parent)
{}

DesktopWarningPage::DesktopWarningPage(const Parts &parts, QWidget *parent)
    : DesktopListPage(definitionOf(parts), parts.list, parts.context, {}, parent)
    , m_controller(parts.warnings)
    , m_ownsController(parts.owns)
    , m_onOpenFeature(parts.inputs.onOpenFeature)
    , m_onWarningsRead(parts.inputs.onWarningsRead)
    , m_readVersion(parts.warnings->readVersion())
    , m_holder(parts.holder)
{
    parts.list->setParent(this);
    parts.context->setParent(this);
    if (m_ownsController) {
        m_controller->setParent(this);
    }
    *m_holder = this;
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopWarningPage::followReads);
    rebuild();
}

DesktopWarningPage::~DesktopWarningPage()
{
    *m_holder = nullptr;
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        if (m_ownsController) {
            m_controller->dispose();
        }
    }
    // The dialog lives in the window's overlay, not in the page.
    if (m_deleteRoute) {
        m_deleteRoute->close();
    }
}

void DesktopWarningPage::followReads()
{
    const int version = m_controller ? m_controller->readVersion() : m_readVersion;
    if (version != m_readVersion) {
        m_readVersion = version;
        if (m_onWarningsRead) {
            // The callback may rebuild the shell; it runs on its own copy.
            const auto onRead = m_onWarningsRead;
            onRead();
        }
    }
}

// A row leading to a feature: an unread one is marked read first, and a failed mark goes nowhere.
QCoro::Task<void> DesktopWarningPage::runGoTo(QPointer<DesktopWarningPage> self, QString id, QString feature)
{
    QPointer<DesktopWarningController> controller = self ? self->m_controller : nullptr;
    const std::optional<WorkNoticeItem> item = controller ? controller->itemWithId(id) : std::nullopt;
    if (!item || feature.isEmpty() || !self->m_onOpenFeature) {
        co_return;
    }
    if (item->isUnread()) {
        const bool read = co_await controller->markRead(*item);
        if (!read || !self) {
            co_return;
        }
    }
    // The callback may rebuild the shell; it runs on its own copy.
    const auto openFeature = self->m_onOpenFeature;
    openFeature(feature);
}

QCoro::Task<void> DesktopWarningPage::runDelete(QPointer<DesktopWarningPage> self, QString id)
{
    const std::optional<WorkNoticeItem> item =
        self && self->m_controller ? self->m_controller->itemWithId(id) : std::nullopt;
    if (!item || self->m_deleteRoute) {
        co_return;
    }
    DesktopWarningPage *page = self.data();
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const auto build = [page](DesktopModalRoute *route) -> QWidget * {
        DesktopModalDialog *dialog = DesktopListQuestion::dialog(
            QStringLiteral("删除预警通知"), DesktopModalPresentation::Confirmation,
            QStringLiteral("desktop-warning-delete-dialog"), route);
        dialog->setMessage(QStringLiteral("确定删除这条预警通知？"));
        dialog->answerRouteWithBool(route);
        page->m_deleteRoute = route;
        return dialog;
    };
    auto shown = showDesktopModalDialog<bool>(page, build);
    const std::optional<bool> answer = co_await shown;
    if (!self) {
        co_return;
    }
    self->m_deleteRoute = nullptr;
    QPointer<DesktopWarningController> controller = self->m_controller;
    if (!answer.value_or(false) || !controller) {
        co_return;
    }
    const bool deleted = co_await controller->deleteItem(*item);
    if (deleted || !self) {
        co_return;
    }
    const QString message = controller ? controller->actionError().value_or(QString()) : QString();
    DesktopToast::showError(self, message.isEmpty() ? QStringLiteral("无法删除此预警通知") : message);
}
