#include "features/messages/pages/desktop_warning_page.h"

#include "core/async/ignoring_failure.h"
#include "core/time/app_time_formatter.h"
#include "features/messages/desktop_warning_routes.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/filters/desktop_filter_field.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/list/desktop_list_date_range_filter.h"
#include "kit/list/desktop_list_table_body.h"
#include "kit/list/desktop_list_workspace.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_delegate.h"
#include "kit/table/desktop_table_pagination.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString unreadValue = QStringLiteral("unread");
const QString readValue = QStringLiteral("read");

enum Column
{
    TitleColumn,
    TypeColumn,
    ContentColumn,
    ReadStateColumn,
    SentColumn,
    ReadTimeColumn,
    ActionsColumn,
    ColumnCount
};

QString readStateValue(WorkNoticeFilter filter)
{
    switch (filter) {
    case WorkNoticeFilter::unread:
        return unreadValue;
    case WorkNoticeFilter::read:
        return readValue;
    case WorkNoticeFilter::all:
    case WorkNoticeFilter::pending:
        break;
    }
    return QString();
}

WorkNoticeFilter readStateFilter(const QString &value)
{
    if (value == unreadValue) {
        return WorkNoticeFilter::unread;
    }
    if (value == readValue) {
        return WorkNoticeFilter::read;
    }
    return WorkNoticeFilter::all;
}

QString readStateLabel(const WorkNoticeItem &item)
{
    return item.isUnread() ? QStringLiteral("未读") : QStringLiteral("已读");
}

QString titleOf(const WorkNoticeItem &item)
{
    return item.title.isEmpty() ? DesktopWarningPage::untitled : item.title;
}

QString sentTimeOf(const WorkNoticeItem &item)
{
    return AppTimeFormatter::messageTime(item.createTime.isEmpty() ? item.startTime : item.createTime);
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

DesktopWarningPage::DesktopWarningPage(DesktopWarningPageInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_controller(inputs.warningController)
    , m_onWarningsRead(std::move(inputs.onWarningsRead))
    , m_onOpenFeature(std::move(inputs.onOpenFeature))
    , m_canEnterFeature(std::move(inputs.canEnterFeature))
{
    setObjectName(QStringLiteral("desktop-warning-page"));
    if (!m_controller) {
        DesktopWarningController::Options options;
        options.repository = std::move(inputs.repository);
        m_controller = new DesktopWarningController(std::move(options), this);
        m_ownsController = true;
    }
    m_readVersion = m_controller->readVersion();
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopWarningPage::controllerChanged);

    buildFilters();
    buildTable();
    auto *toolbar = new DesktopFilterToolbar(
        QString(),
        m_sourceType ? QList<QWidget *>{m_title, m_sourceType, m_readState, m_rangeField}
                     : QList<QWidget *>{m_title, m_readState, m_rangeField},
        {m_filterActions, m_markAllRead});
    toolbar->setObjectName(QStringLiteral("desktop-warning-filters"));
    auto *workspace = new DesktopListWorkspace(m_body, QMargins(15, 15, 15, 15), 15);
    workspace->setFilters(toolbar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(workspace);

    rebuild();
    QPointer<DesktopWarningPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_controller) {
            ignoringFailure(self->m_controller->load());
        }
    });
}

DesktopWarningPage::~DesktopWarningPage()
{
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        if (m_ownsController) {
            m_controller->dispose();
        }
    }
    // The dialogs live in the window's overlay, not in the page.
    if (m_deleteRoute) {
        m_deleteRoute->close();
    }
    if (m_detailRoute) {
        m_detailRoute->close();
    }
}

DesktopDetailDialog *DesktopWarningPage::detailDialog() const
{
    return m_detailDialog.data();
}

// ---- construction ----

void DesktopWarningPage::buildFilters()
{
    DesktopTextFilter::Options titleOptions;
    titleOptions.hint = QStringLiteral("请输入消息标题");
    titleOptions.inputWidth = 200;
    m_title = new DesktopTextFilter(QStringLiteral("消息标题"), titleOptions);
    m_title->setObjectName(QStringLiteral("desktop-warning-title"));
    m_title->setInputKey(QStringLiteral("desktop-warning-title-input"));
    connect(m_title, &DesktopTextFilter::submitted, this, [this] { search(); });

    if (!m_controller->fixedSourceType()) {
        m_sourceType = new DesktopSelectFilter(
            QStringLiteral("消息类型"), {{QStringLiteral("notice"), QStringLiteral("公告")},
                                         {QStringLiteral("workflow"), QStringLiteral("审批")},
                                         {QStringLiteral("workflow_comment"), QStringLiteral("流程评论")},
                                         {QStringLiteral("erp_warning"), QStringLiteral("预警")}});
        m_sourceType->setObjectName(QStringLiteral("desktop-warning-source-type"));
        m_sourceType->setInputKey(QStringLiteral("desktop-warning-source-type-input"));
        m_sourceType->setPlaceholder(QStringLiteral("请选择消息类型"));
        m_sourceType->setOnChanged([this](const QString &value) {
            if (m_controller) {
                m_controller->setSourceType(value);
            }
        });
    }

    m_readState = new DesktopSelectFilter(QStringLiteral("阅读状态"), {{unreadValue, QStringLiteral("未读")},
                                                                       {readValue, QStringLiteral("已读")}});
    m_readState->setObjectName(QStringLiteral("desktop-warning-read-state"));
    m_readState->setInputKey(QStringLiteral("desktop-warning-read-state-input"));
    m_readState->setPlaceholder(QStringLiteral("请选择阅读状态"));
    m_readState->setOnChanged([this](const QString &value) {
        if (m_controller) {
            m_controller->setFilter(readStateFilter(value));
        }
    });

    m_range = std::make_unique<DesktopListDateRangeFilter>(
        DesktopListDateRangeFilter::Spec{QStringLiteral("desktop-warning-sent-time"), QString(),
                                         QStringLiteral("发送时间：全部"), QStringLiteral("清除日期范围"),
                                         QStringLiteral("选择日期范围"), QDate(2000, 1, 1),
                                         QDate(2100, 1, 1)},
        nullptr);
    m_rangeField = new DesktopFilterField(QStringLiteral("发送时间"), m_range->widget(), 68 + 230, 68);
    m_rangeField->setObjectName(QStringLiteral("desktop-warning-sent-time-field"));
    m_range->setRange(std::nullopt);

    m_filterActions = new DesktopFilterActions;
    m_filterActions->searchButton()->setObjectName(QStringLiteral("desktop-warning-search"));
    m_filterActions->resetButton()->setObjectName(QStringLiteral("desktop-warning-reset"));
    m_filterActions->setOnSearch([this] { search(); });
    m_filterActions->setOnReset([this] { resetFilters(); });

    m_markAllRead = new DesktopButton(QStringLiteral("全部已读"), DesktopButton::Variant::Filled);
    m_markAllRead->setObjectName(QStringLiteral("desktop-warning-mark-all-read"));
    m_markAllRead->setIconName(QStringLiteral("check_circle_outline"));
    m_markAllRead->setToneColor(DesktopPalette::success);
    QPointer<DesktopWarningPage> self(this);
    m_markAllRead->setOnPressed([self] {
        if (self) {
            runMarkAllRead(self);
        }
    });
}

void DesktopWarningPage::buildTable()
{
    m_table = new DesktopDataTable;
    m_table->setObjectName(QStringLiteral("desktop-warning-table"));
    m_table->setFixedTrailingColumn(true);
    m_table->setEmptyLabel(QStringLiteral("暂无预警通知"));
    m_table->setMinimumTableWidth(900);
    m_table->setColumns(columns());
    m_table->setOnSelect([this](const DesktopTableRowData &row) { openDetail(row.id); });

    m_pagination = new DesktopTablePagination;
    m_pagination->setObjectName(QStringLiteral("desktop-warning-pagination"));
    m_pagination->setPageSizes({10, 20, 50, 100});
    QPointer<DesktopWarningPage> self(this);
    m_pagination->setOnChanged([self](int page, int pageSize) {
        if (self && self->m_controller) {
            ignoringFailure(self->m_controller->changePage(page, pageSize));
        }
    });

    m_body = new DesktopListTableBody(QString(), nullptr, m_table, m_pagination);
    m_body->setObjectName(QStringLiteral("desktop-warning-body"));
    m_body->loadingMask()->setLabel(QStringLiteral("加载中"));
}

QList<DesktopTableColumn> DesktopWarningPage::columns() const
{
    QPointer<DesktopWarningPage> self(const_cast<DesktopWarningPage *>(this));
    const auto tagOf = [self](const DesktopTableRowData &row, int) -> std::optional<DesktopTableCell> {
        const std::optional<WorkNoticeItem> item = self ? self->shownItem(row.id) : std::nullopt;
        if (!item) {
            return std::nullopt;
        }
        DesktopTableCell cell = DesktopTableCell::tagList({DesktopTableCellTag::tone(
            messageTypeLabel(item->noticeType), messageTypeTone(item->sourceType))});
        cell.toolTip = messageTypeLabel(item->noticeType);
        return cell;
    };
    const auto readStateOf = [self](const DesktopTableRowData &row, int) -> std::optional<DesktopTableCell> {
        const std::optional<WorkNoticeItem> item = self ? self->shownItem(row.id) : std::nullopt;
        if (!item) {
            return std::nullopt;
        }
        DesktopTableCell cell = DesktopTableCell::tagList({DesktopTableCellTag::tone(
            readStateLabel(*item), item->isUnread() ? DesktopTagTone::Danger : DesktopTagTone::Success)});
        cell.toolTip = readStateLabel(*item);
        return cell;
    };
    const auto actionsOf = [self](const DesktopTableRowData &row, int) -> std::optional<DesktopTableCell> {
        if (!self) {
            return std::nullopt;
        }
        const QString rowId = row.id;
        return DesktopListRowLinks::cell(self->rowActions(rowId), [self, rowId](const QString &key) {
            if (self) {
                self->runRowAction(rowId, key);
            }
        });
    };
    return {
        DesktopTableColumn{.key = QStringLiteral("title"),
                           .title = QStringLiteral("消息标题"),
                           .flex = 2,
                           .minWidth = 160,
                           .textAlign = Qt::AlignLeft | Qt::AlignVCenter},
        DesktopTableColumn{.key = QStringLiteral("type"),
                           .title = QStringLiteral("消息类型"),
                           .width = 100,
                           .minWidth = 80,
                           .cellBuilder = tagOf},
        DesktopTableColumn{.key = QStringLiteral("content"),
                           .title = QStringLiteral("消息内容"),
                           .flex = 3,
                           .minWidth = 220,
                           .maxLines = 2,
                           .textAlign = Qt::AlignLeft | Qt::AlignVCenter},
        DesktopTableColumn{.key = QStringLiteral("readState"),
                           .title = QStringLiteral("阅读状态"),
                           .width = 100,
                           .minWidth = 80,
                           .cellBuilder = readStateOf},
        DesktopTableColumn{.key = QStringLiteral("sentTime"),
                           .title = QStringLiteral("发送时间"),
                           .width = 150,
                           .minWidth = 100},
        DesktopTableColumn{.key = QStringLiteral("readTime"),
                           .title = QStringLiteral("已读时间"),
                           .width = 170,
                           .minWidth = 100},
        DesktopTableColumn{.key = QStringLiteral("actions"),
                           .title = QStringLiteral("操作"),
                           .width = 150,
                           .minWidth = 120,
                           .cellBuilder = actionsOf},
    };
}

// ---- the view ----

void DesktopWarningPage::controllerChanged()
{
    if (!m_controller) {
        return;
    }
    const int version = m_controller->readVersion();
    if (version != m_readVersion) {
        m_readVersion = version;
        if (m_onWarningsRead) {
            // The callback may rebuild the shell; it runs on its own copy.
            const auto onRead = m_onWarningsRead;
            onRead();
        }
    }
    rebuild();
}

void DesktopWarningPage::rebuild()
{
    if (!m_controller) {
        return;
    }
    QList<DesktopTableRowData> rows;
    for (const WorkNoticeItem &item : m_controller->items()) {
        QStringList cells(ColumnCount);
        cells[TitleColumn] = titleOf(item);
        cells[TypeColumn] = messageTypeLabel(item.noticeType);
        cells[ContentColumn] = item.summaryText();
        cells[ReadStateColumn] = readStateLabel(item);
        cells[SentColumn] = sentTimeOf(item);
        cells[ReadTimeColumn] = orDash(item.readTime);
        // Keeps the row repainted when what its links offer changes.
        cells[ActionsColumn] = DesktopListRowLinks::signature(rowActions(item.noticeId));
        rows.append(DesktopTableRowData{item.noticeId, cells, titleOf(item)});
    }
    m_table->setRows(rows);
    const std::optional<WorkNoticeItem> &selected = m_controller->selected();
    m_table->setSelectedId(selected ? std::optional<QString>(selected->noticeId) : std::nullopt);

    const bool loading = m_controller->isLoading();
    const bool locked = loading || m_controller->isBusy();
    m_pagination->setState(m_controller->page(), m_controller->pageSize(), m_controller->total());
    m_pagination->setLoading(locked);
    m_body->setLoading(loading);
    QPointer<DesktopWarningController> controller = m_controller;
    m_body->setError(m_controller->error().value_or(QString()), [controller] {
        if (controller && !controller->isLoading()) {
            ignoringFailure(controller->retry());
        }
    });
    if (auto *retry =
            m_body->errorNotice()->findChild<DesktopButton *>(QStringLiteral("desktop-error-notice-retry"))) {
        retry->setActive(!loading);
    }
    rebuildFilters();
    syncDetailDialog();
}

void DesktopWarningPage::rebuildFilters()
{
    const bool locked = m_controller->isLoading() || m_controller->isBusy();
    if (m_sourceType && m_sourceType->value() != m_controller->sourceType()) {
        m_sourceType->setValue(m_controller->sourceType());
    }
    const QString readState = readStateValue(m_controller->filter());
    if (m_readState->value() != readState) {
        m_readState->setValue(readState);
    }
    // Each call rebuilds the menu, so only a change is passed on.
    const bool enabled = !locked;
    const QVariant before = m_readState->property("warningFilterEnabled");
    if (!before.isValid() || before.toBool() != enabled) {
        m_readState->setProperty("warningFilterEnabled", enabled);
        m_readState->setFilterEnabled(enabled);
    }
    m_filterActions->searchButton()->setActive(!locked);
    m_filterActions->resetButton()->setActive(!locked);
    m_markAllRead->setActive(!locked);
}

std::optional<WorkNoticeItem> DesktopWarningPage::shownItem(const QString &rowId) const
{
    return m_controller ? m_controller->itemWithId(rowId) : std::nullopt;
}

std::optional<QString> DesktopWarningPage::featureFor(const WorkNoticeItem &item)
{
    QString route;
    if (item.targetParams && item.targetParams->route) {
        route = item.targetParams->route->trimmed();
    }
    if (route.isEmpty()) {
        route = item.formPath;
    }
    return desktopWarningFeatureForRoute(route);
}

bool DesktopWarningPage::offersGoTo(const WorkNoticeItem &item) const
{
    if (!m_onOpenFeature || !m_canEnterFeature) {
        return false;
    }
    const std::optional<QString> feature = featureFor(item);
    return feature && m_canEnterFeature(*feature);
}

QList<DesktopWarningPage::RowAction> DesktopWarningPage::rowActions(const QString &rowId) const
{
    const std::optional<WorkNoticeItem> item = shownItem(rowId);
    if (!item) {
        return {};
    }
    const bool busy = m_controller->isBusy();
    QList<RowAction> actions{{detailAction, QStringLiteral("详情"), !busy, DesktopPalette::accent}};
    if (m_controller->deletionAvailable()) {
        actions.append({deleteAction, QStringLiteral("删除"), !busy && !m_controller->isLoading(),
                        DesktopPalette::error});
    }
    if (offersGoTo(*item)) {
        actions.append({gotoAction, QStringLiteral("前往"), !busy, DesktopPalette::warning});
    }
    return actions;
}

QRect DesktopWarningPage::rowActionRect(const QString &rowId, const QString &key) const
{
    const QRect row = m_table->pinnedRowRect(rowId);
    if (row.isEmpty()) {
        return {};
    }
    return DesktopListRowLinks::rectOf(DesktopTableDelegate::contentRect(row), rowActions(rowId), key);
}

void DesktopWarningPage::runRowAction(const QString &rowId, const QString &key)
{
    const std::optional<WorkNoticeItem> item = shownItem(rowId);
    if (!item || !m_controller) {
        return;
    }
    if (key == detailAction) {
        openDetail(rowId);
    } else if (key == deleteAction) {
        if (!m_deleteOpen && !m_controller->isBusy() && m_controller->deletionAvailable()) {
            runDelete(this, *item);
        }
    } else if (key == gotoAction) {
        const std::optional<QString> feature = featureFor(*item);
        if (feature && offersGoTo(*item) && !m_controller->isBusy()) {
            runGoTo(this, *item, *feature);
        }
    }
}

QString DesktopWarningPage::messageTypeLabel(const QString &noticeType)
{
    if (noticeType == QLatin1String("approval") || noticeType == QLatin1String("workflow")) {
        return QStringLiteral("审批");
    }
    if (noticeType == QLatin1String("erp_warning") || noticeType == QLatin1String("av_warning")) {
        return QStringLiteral("预警");
    }
    if (noticeType == QLatin1String("workflow_comment")) {
        return QStringLiteral("流程评论");
    }
    if (noticeType == QLatin1String("notice")) {
        return QStringLiteral("公告");
    }
    if (noticeType == QLatin1String("worker_management")) {
        return QStringLiteral("工人管理");
    }
    return QStringLiteral("系统");
}

DesktopTagTone DesktopWarningPage::messageTypeTone(const QString &sourceType)
{
    if (sourceType == QLatin1String("notice")) {
        return DesktopTagTone::Warning;
    }
    if (sourceType == QLatin1String("workflow")) {
        return DesktopTagTone::Primary;
    }
    if (sourceType == QLatin1String("workflow_comment")) {
        return DesktopTagTone::Success;
    }
    if (sourceType == QLatin1String("erp_warning") || sourceType == QLatin1String("av_warning")) {
        return DesktopTagTone::Danger;
    }
    return DesktopTagTone::Info;
}

// ---- filters ----

const std::optional<DesktopDateRange> &DesktopWarningPage::dateRange() const
{
    return m_range->range();
}

void DesktopWarningPage::search()
{
    if (!m_controller) {
        return;
    }
    const QString sourceType = m_controller->fixedSourceType().value_or(m_controller->sourceType());
    ignoringFailure(
        m_controller->applySearch(m_range->range(), m_controller->filter(), sourceType, m_title->text()));
}

void DesktopWarningPage::resetFilters()
{
    if (!m_controller) {
        return;
    }
    m_title->setText(QString());
    m_range->setRange(std::nullopt);
    m_controller->setFilter(WorkNoticeFilter::all);
    const QString sourceType =
        m_controller->fixedSourceType().value_or(DesktopWarningController::defaultSourceType);
    ignoringFailure(m_controller->applySearch(std::nullopt, WorkNoticeFilter::all, sourceType, QString()));
}

QCoro::Task<void> DesktopWarningPage::runMarkAllRead(QPointer<DesktopWarningPage> self)
{
    QPointer<DesktopWarningController> controller = self->m_controller;
    if (!controller) {
        co_return;
    }
    const bool done = co_await controller->markAllRead();
    if (done || !self) {
        co_return;
    }
    const QString message = controller ? controller->actionError().value_or(QString()) : QString();
    DesktopToast::showError(self,
                            message.isEmpty() ? DesktopWarningController::markAllReadFailedText : message);
}

// ---- row operations ----

QCoro::Task<void> DesktopWarningPage::runGoTo(QPointer<DesktopWarningPage> self, WorkNoticeItem item,
                                              QString feature)
{
    QPointer<DesktopWarningController> controller = self->m_controller;
    if (item.isUnread()) {
        if (!controller) {
            co_return;
        }
        const bool read = co_await controller->markRead(item);
        if (!read || !self) {
            co_return;
        }
    }
    if (self->m_onOpenFeature) {
        const auto open = self->m_onOpenFeature;
        open(feature);
    }
}

QCoro::Task<void> DesktopWarningPage::runDelete(QPointer<DesktopWarningPage> self, WorkNoticeItem item)
{
    self->m_deleteOpen = true;
    DesktopWarningPage *page = self.data();
    // Named before the co_await: GCC 12 destroys a capturing lambda written
    // inside the expression twice.
    const auto build = [page](DesktopModalRoute *route) -> QWidget * {
        auto *dialog =
            new DesktopModalDialog(QStringLiteral("删除预警通知"), DesktopModalPresentation::Confirmation);
        dialog->setObjectName(QStringLiteral("desktop-warning-delete-dialog"));
        dialog->setMessage(QStringLiteral("确定删除这条预警通知？"));
        dialog->setConfirmLabel(QStringLiteral("删除"));
        dialog->setTone(DesktopModalActionTone::Danger);
        dialog->setDialogWidth(480);
        dialog->answerRouteWithBool(route);
        page->m_deleteRoute = route;
        return dialog;
    };
    auto shown = showDesktopModalDialog<bool>(page, build);
    const std::optional<bool> answer = co_await shown;
    if (!self) {
        co_return;
    }
    self->m_deleteOpen = false;
    self->m_deleteRoute = nullptr;
    QPointer<DesktopWarningController> controller = self->m_controller;
    if (!answer || !*answer || !controller) {
        co_return;
    }
    const bool deleted = co_await controller->deleteItem(item);
    if (deleted || !self) {
        co_return;
    }
    const QString message = controller ? controller->actionError().value_or(QString()) : QString();
    DesktopToast::showError(self, message.isEmpty() ? QStringLiteral("无法删除此预警通知") : message);
}

// ---- the detail dialog ----

void DesktopWarningPage::openDetail(const QString &rowId)
{
    if (m_detailOpen || !m_controller || m_controller->isBusy()) {
        return;
    }
    const std::optional<WorkNoticeItem> item = shownItem(rowId);
    if (item) {
        runDetail(this, *item);
    }
}

QCoro::Task<void> DesktopWarningPage::runDetail(QPointer<DesktopWarningPage> self, WorkNoticeItem item)
{
    self->m_detailOpen = true;
    QPointer<DesktopWarningController> controller = self->m_controller;
    controller->select(item);
    const std::optional<WorkNoticeItem> &selected = controller->selected();
    if (selected && selected->noticeId == item.noticeId && selected->isUnread() && self->m_detailOpen) {
        ignoringFailure(controller->markSelectedRead());
    }

    DesktopWarningPage *page = self.data();
    // Named before the co_await: GCC 12 destroys a capturing lambda written
    // inside the expression twice.
    const auto build = [page, item](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopDetailDialog(QStringLiteral("消息详情"));
        dialog->setObjectName(QStringLiteral("desktop-warning-detail-dialog"));
        dialog->setDialogWidth(1000);
        dialog->setDialogHeight(720);
        dialog->setCloseLabel(QStringLiteral("关闭"));
        QPointer<DesktopModalRoute> guardedRoute(route);
        QPointer<DesktopWarningPage> guardedPage(page);
        dialog->setOnClose([guardedRoute, guardedPage] {
            if (guardedPage && guardedPage->m_controller && guardedPage->m_controller->isBusy()) {
                return;
            }
            if (guardedRoute) {
                guardedRoute->close();
            }
        });
        dialog->setOnRetry([guardedPage, item] {
            if (guardedPage && guardedPage->m_controller) {
                guardedPage->m_controller->select(item);
            }
        });
        page->m_detailDialog = dialog;
        page->m_detailRoute = route;
        page->m_detailShown.reset();
        page->m_detailShownError.reset();
        page->syncDetailDialog();
        return dialog;
    };
    auto shown = showDesktopModalDialog<bool>(page, build);
    co_await shown;
    if (!self) {
        co_return;
    }
    self->m_detailOpen = false;
    self->m_detailDialog = nullptr;
    self->m_detailRoute = nullptr;
    self->m_detailShown.reset();
    self->m_detailShownError.reset();
}

void DesktopWarningPage::syncDetailDialog()
{
    DesktopDetailDialog *dialog = m_detailDialog;
    if (!dialog || !m_controller) {
        return;
    }
    const std::optional<WorkNoticeItem> &selected = m_controller->selected();
    if (!selected) {
        dialog->setActions({});
        dialog->setState(DesktopDetailDialogState::Empty);
        m_detailShown.reset();
        return;
    }
    const std::optional<QString> &actionError = m_controller->actionError();
    if (!dialog->content() || m_detailShown != selected || m_detailShownError != actionError) {
        dialog->setContent(detailContent(*selected, actionError));
        m_detailShown = selected;
        m_detailShownError = actionError;
    }
    if (selected->isUnread()) {
        if (!m_detailMarkRead) {
            m_detailMarkRead = new DesktopButton(QStringLiteral("标记已读"), DesktopButton::Variant::Filled);
            m_detailMarkRead->setObjectName(QStringLiteral("desktop-warning-detail-mark-read"));
            m_detailMarkRead->setIconName(QStringLiteral("check"));
            QPointer<DesktopWarningPage> self(this);
            m_detailMarkRead->setOnPressed([self] {
                if (self) {
                    runDetailMarkRead(self);
                }
            });
            dialog->setActions({m_detailMarkRead});
        }
        const bool busy = m_controller->isBusy();
        m_detailMarkRead->setText(busy ? QStringLiteral("提交中…") : QStringLiteral("标记已读"));
        m_detailMarkRead->setActive(!busy);
    } else if (m_detailMarkRead) {
        // The dialog deletes the actions it no longer holds.
        dialog->setActions({});
    }
    dialog->setState(DesktopDetailDialogState::Content);
}

QCoro::Task<void> DesktopWarningPage::runDetailMarkRead(QPointer<DesktopWarningPage> self)
{
    QPointer<DesktopWarningController> controller = self->m_controller;
    if (!controller) {
        co_return;
    }
    const bool read = co_await controller->markSelectedRead();
    if (!self || !controller || !read) {
        co_return;
    }
    if (controller->filter() == WorkNoticeFilter::unread && self->m_detailRoute) {
        self->m_detailRoute->close();
    }
}

QWidget *DesktopWarningPage::detailContent(const WorkNoticeItem &item,
                                           const std::optional<QString> &actionError) const
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-warning-detail-content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    QString body = item.content.trimmed();
    if (body.isEmpty()) {
        body = item.summaryText();
    }
    if (body.isEmpty()) {
        body = QStringLiteral("暂无通知正文");
    }
    auto *fields = new DesktopDetailFields({
        new DesktopDetailField(QStringLiteral("消息标题"), titleOf(item), true),
        new DesktopDetailField(QStringLiteral("消息类型"), messageTypeLabel(item.noticeType)),
        new DesktopDetailField(QStringLiteral("阅读状态"), readStateLabel(item)),
        new DesktopDetailField(QStringLiteral("发送时间"), item.displayTime()),
        new DesktopDetailField(QStringLiteral("已读时间"), orDash(item.readTime)),
        new DesktopDetailField(QStringLiteral("消息内容"), body, true),
    });
    fields->setObjectName(QStringLiteral("desktop-warning-detail-fields"));
    layout->addWidget(fields);
    if (actionError) {
        auto *error = new QLabel(*actionError);
        error->setObjectName(QStringLiteral("desktop-warning-detail-action-error"));
        error->setTextFormat(Qt::PlainText);
        error->setWordWrap(true);
        error->setFont(DesktopThemeFonts::font(14));
        QPalette palette = error->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::error);
        error->setPalette(palette);
        layout->addWidget(error);
    }
    layout->addStretch(1);
    return content;
}
