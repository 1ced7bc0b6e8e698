/*
 * Shows the in and out stock dashboard around one search state, m_search, and one controller. The
 * filters and the pagination write to m_search, which gives the query; load() saves the state in
 * the workspace context and starts the request. The controller's change signal then redraws the
 * page through refresh() and the open ledger dialog through syncDialog(). Pressing a project runs
 * a coroutine that loads its ledgers and waits for that dialog to close. The dialog lives outside
 * the page, so callbacks that stay in it hold guarded pointers.
 */
#include "features/inventory/pages/desktop_project_inventory_dashboard_page.h"

#include "core/async/ignoring_failure.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/inventory/desktop_project_inventory_dashboard_controller.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_state_stack.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_panel.h"
#include "kit/layout/desktop_summary_card.h"
#include "kit/list/desktop_list_page_scroll.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_pagination.h"
#include "kit/time/desktop_time_scope_filter.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

namespace DashboardTexts = DesktopProjectInventoryDashboardTexts;

// Matched by position with DesktopProjectInventoryDashboardSearch::inputKeys(), so both must keep
// the same order. A key without a label here gets an empty one, since value() does not fail past
// the end.
const QStringList dashboardTextLabels{QStringLiteral("项目名称"), QStringLiteral("客户名称"),
                                      QStringLiteral("项目负责人"), QStringLiteral("物料名称")};

// The specified width serves twice, as flex weight and as minimum: a width of 160 gives flex 160
// and minWidth 160.
QList<DesktopTableColumn> dashboardTableColumns(const QList<DesktopProjectInventoryDashboardColumn> &specs)
{
    QList<DesktopTableColumn> columns;
    for (const DesktopProjectInventoryDashboardColumn &spec : specs) {
        DesktopTableColumn column;
        column.key = spec.key;
        column.title = spec.header;
        column.flex = spec.width;
        column.minWidth = spec.width;
        column.textAlign = Qt::AlignCenter;
        columns.append(column);
    }
    return columns;
}

// The cells follow the order of columns, so the table must have been given the same list. idKey
// names the field that becomes the row's id: projectId for the page's table, ledgerId for the
// dialog's. The first cell is passed a second time as the row's last member, empty if there are no
// columns.
QList<DesktopTableRowData> dashboardTableRows(const QList<DesktopProjectInventoryDashboardRow> &rows,
                                              const QList<DesktopProjectInventoryDashboardColumn> &columns,
                                              const QString &idKey)
{
    QList<DesktopTableRowData> made;
    for (const DesktopProjectInventoryDashboardRow &row : rows) {
        QStringList cells;
        for (const DesktopProjectInventoryDashboardColumn &column : columns) {
            cells.append(DashboardTexts::cell(row, column.key));
        }
        made.append({row.value(idKey), cells, cells.value(0)});
    }
    return made;
}

} // namespace

// The order matters: refresh() uses the widgets without testing them and restoreContext() writes
// into the filters, so both come after everything is built. The restored state must also be in
// place before the delayed first search reads it.
DesktopProjectInventoryDashboardPage::DesktopProjectInventoryDashboardPage(
    DesktopProjectInventoryDashboardController *controller, std::function<void()> onClose,
    DesktopWorkspaceContextController *context, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_onClose(std::move(onClose))
    , m_context(context)
{
    setObjectName(QStringLiteral("inventory-dashboard-page"));
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(15, 15, 15, 15);
    outer->setSpacing(15);

    // The tool bar: the title, refresh and close.
    auto *toolbar = new QWidget;
    auto *toolbarRow = new QHBoxLayout(toolbar);
    toolbarRow->setContentsMargins(16, 10, 16, 10);
    auto *title = new QLabel(QStringLiteral("出入库看板"));
    title->setObjectName(QStringLiteral("inventory-dashboard-title"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #303133;"));
    toolbarRow->addWidget(title);
    toolbarRow->addStretch();
    m_refresh = new DesktopIconButton(QStringLiteral("refresh"), QStringLiteral("刷新"));
    m_refresh->setObjectName(QStringLiteral("inventory-dashboard-refresh"));
    m_refresh->setOnPressed([this] { runSearch(false); });
    auto *close = new DesktopIconButton(QStringLiteral("close"), QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("inventory-dashboard-close"));
    close->setOnPressed([this] {
        if (m_onClose) {
            // Called through a copy, because the callback may destroy the page and with it
            // m_onClose while it is still running.
            const auto onClose = m_onClose;
            onClose();
        }
    });
    toolbarRow->addWidget(m_refresh);
    toolbarRow->addWidget(close);
    outer->addWidget(new DesktopPanel(toolbar));

    // The filters.
    DesktopTimeScopeFilterOptions scopeOptions;
    scopeOptions.label = QStringLiteral("库存流水时间");
    scopeOptions.labelWidth = 96;
    m_timeScope = new DesktopTimeScopeFilter(
        m_search.timeScope(),
        [this](const DesktopTimeScope &scope) {
            // Stored before runSearch(), which builds the query from m_search. A new scope
            // searches at once, while edited text waits for submission or the search button.
            m_search.setTimeScope(scope);
            m_timeScope->setScope(scope);
            runSearch(true);
        },
        scopeOptions);
    m_timeScope->setObjectName(QStringLiteral("inventory-dashboard-time-filter"));
    QList<QWidget *> fields{m_timeScope};
    // The index ties inputKeys(), the labels and m_texts together; restoreContext() and
    // runSearch() rely on the same order.
    for (qsizetype i = 0; i < DesktopProjectInventoryDashboardSearch::inputKeys().size(); ++i) {
        const QString key = DesktopProjectInventoryDashboardSearch::inputKeys().at(i);
        DesktopTextFilterOptions options;
        options.hint = QStringLiteral("请输入") + dashboardTextLabels.value(i);
        options.inputWidth = 180;
        options.labelWidth = 82;
        auto *filter = new DesktopTextFilter(dashboardTextLabels.value(i), options);
        filter->setObjectName(QStringLiteral("inventory-dashboard-") + key + QStringLiteral("-filter"));
        filter->setInputKey(QStringLiteral("inventory-dashboard-") + key + QStringLiteral("-input"));
        connect(filter, &DesktopTextFilter::textEdited, this,
                [this, key](const QString &text) { m_search.setInput(key, text); });
        connect(filter, &DesktopTextFilter::submitted, this, [this, key](const QString &text) {
            m_search.setInput(key, text);
            runSearch(true);
        });
        m_texts.append(filter);
        fields.append(filter);
    }
    m_operation = new DesktopSelectFilter(QStringLiteral("操作类型"),
                                          {{QStringLiteral("inbound"), QStringLiteral("入库")},
                                           {QStringLiteral("outbound"), QStringLiteral("出库")}});
    m_operation->setObjectName(QStringLiteral("inventory-dashboard-operation-filter"));
    // Kept only: the next search applies it.
    m_operation->setOnChanged([this](const QString &value) {
        m_search.setOperationType(value);
        m_operation->setValue(value);
    });
    fields.append(m_operation);
    m_actions = new DesktopFilterActions;
    m_actions->setObjectName(QStringLiteral("inventory-dashboard-filter-actions"));
    m_actions->setOnSearch([this] { runSearch(true); });
    m_actions->setOnReset([this] { resetFilters(); });
    // The filter tool bar is framed already.
    outer->addWidget(new DesktopFilterToolbar(QString(), fields, {m_actions}));

    // The cards.
    auto *cards = new QWidget;
    auto *cardRow = new QHBoxLayout(cards);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(15);
    // m_cards takes the order of cards(), and refresh() finds a card's key by that position. Until
    // there is a result, the amounts are made from nullopt.
    for (const auto &[label, key] : DashboardTexts::cards()) {
        auto *card = new DesktopSummaryCard(label, DashboardTexts::card(std::nullopt, key));
        card->setObjectName(QStringLiteral("inventory-dashboard-card-") + key);
        m_cards.append(card);
        cardRow->addWidget(card, 1);
    }
    outer->addWidget(cards);

    // The body: the state view or the table, with the pagination under it.
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 16);
    bodyColumn->setSpacing(12);
    m_table = new DesktopDataTable;
    m_table->setObjectName(QStringLiteral("inventory-dashboard-table"));
    QList<DesktopTableColumn> columns = dashboardTableColumns(DashboardTexts::projectColumns());
    DesktopTableColumn detail;
    detail.key = QStringLiteral("detail");
    detail.title = QStringLiteral("详情");
    detail.width = 90;
    detail.textAlign = Qt::AlignCenter;
    QPointer<DesktopProjectInventoryDashboardPage> self(this);
    detail.cellBuilder = [self](const DesktopTableRowData &row, int) -> std::optional<DesktopTableCell> {
        // Copied out because the action runs later, when the row reference may no longer be valid.
        const QString id = row.id;
        return DesktopTableCell::actionList(
            {{QStringLiteral("visibility"), QStringLiteral("明细"), [self, id] {
                  if (self) {
                      self->openProject(id);
                  }
              }}});
    };
    // Must stay the last column, as setFixedTrailingColumn() below fixes the trailing one. The
    // rows carry no cell text for it; its content comes from cellBuilder.
    columns.append(detail);
    m_table->setColumns(columns);
    m_table->setFixedTrailingColumn(true);
    m_table->setOnSelect([this](const DesktopTableRowData &row) { openProject(row.id); });
    m_body = new DesktopStateStack(m_table);
    m_body->stateView()->setObjectName(QStringLiteral("inventory-dashboard-state"));
    bodyColumn->addWidget(m_body, 1);
    m_pagination = new DesktopTablePagination;
    m_pagination->setObjectName(QStringLiteral("inventory-dashboard-pagination"));
    m_pagination->setPageSizes({10, 20, 50, 100});
    m_pagination->setOnChanged([this](int page, int pageSize) { changePage(page, pageSize); });
    bodyColumn->addWidget(m_pagination);
    auto *bodyPanel = new DesktopPanel(body);
    outer->addWidget(bodyPanel, 1);
    // The tool bar, the filters and the cards stand above the table: on a window that would leave the
    // table fewer than six rows (three at 1600 × 1000) the page scrolls instead.
    auto *scroll =
        new DesktopListPageScroll(content, bodyPanel, desktopListBodyHeightShowing(6, m_table->rowHeight()));
    scroll->setObjectName(QStringLiteral("inventory-dashboard-page-scroll"));
    pageLayout->addWidget(scroll);

    if (m_controller) {
        // One signal covers both the project list and the ledgers, so both redraws run whichever
        // of them changed.
        connect(m_controller, &ChangeNotifier::changed, this, [this] {
            refresh();
            syncDialog();
        });
    }
    restoreContext();
    refresh();
    // The first search after the first frame: the restored one keeps its page.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->runSearch(!self->m_restored);
        }
    });
}

// Restores m_search first and then fills the controls from it. The text inputs must be filled too:
// runSearch() copies them back into m_search, so inputs left empty would wipe the restored texts.
// Without a context, or with one at its default, m_restored is not set and the first search starts
// with a page reset.
void DesktopProjectInventoryDashboardPage::restoreContext()
{
    if (!m_context || m_context->isAtDefault()) {
        return;
    }
    const DesktopWorkspaceContextSnapshot &snapshot = m_context->snapshot();
    m_search.restore(snapshot.filters(), snapshot.page());
    m_restored = true;
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        m_texts[i]->setText(m_search.input(DesktopProjectInventoryDashboardSearch::inputKeys().at(i)));
    }
    m_operation->setValue(m_search.operationType());
    m_timeScope->setScope(m_search.timeScope());
}

// The one way to a request. Callers make the query from m_search first, so the filters and page
// saved here are those of this query. Saving comes before the request, so they are kept even if it
// fails. The task's failure is ignored here because refresh() shows the controller's error.
void DesktopProjectInventoryDashboardPage::load(const QueryParameters &query)
{
    if (!m_controller) {
        return;
    }
    if (m_context) {
        DesktopWorkspaceContextSnapshot::Changes changes;
        changes.filters = m_search.savedFilters();
        changes.page = m_search.page();
        m_context->update(m_context->snapshot().copyWith(changes));
    }
    ignoringFailure(m_controller->load(query));
}

DesktopProjectInventoryDashboardPage::~DesktopProjectInventoryDashboardPage()
{
    // The dialog lives in the window's overlay, not in the page.
    if (m_route) {
        m_route->close();
    }
}

// Reads the texts from the inputs again, so the search uses what is on screen. New criteria pass
// true to go back to the first page; the refresh button and the retry pass false to stay on the
// current one.
void DesktopProjectInventoryDashboardPage::runSearch(bool resetPage)
{
    if (!m_controller) {
        return;
    }
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        m_search.setInput(DesktopProjectInventoryDashboardSearch::inputKeys().at(i), m_texts[i]->text());
    }
    load(m_search.search(resetPage));
}

void DesktopProjectInventoryDashboardPage::resetFilters()
{
    if (!m_controller) {
        return;
    }
    for (DesktopTextFilter *filter : std::as_const(m_texts)) {
        filter->setText(QString());
    }
    m_operation->setValue(QString());
    // Must come before the time filter is set, which takes its scope from the reset state. The
    // query is ready with it, so this goes straight to load() instead of through runSearch().
    const QueryParameters query = m_search.reset();
    m_timeScope->setScope(m_search.timeScope());
    load(query);
}

void DesktopProjectInventoryDashboardPage::changePage(int page, int pageSize)
{
    if (m_controller) {
        load(m_search.changePage(page, pageSize));
    }
}

// Redraws the page from the controller and m_search and starts no request itself. Without a
// controller it shows the same as for an empty result: no rows, a total of 0 and the controls
// enabled.
void DesktopProjectInventoryDashboardPage::refresh()
{
    const bool loading = m_controller && m_controller->isLoading();
    m_refresh->setActive(!loading);
    m_timeScope->setFilterEnabled(!loading);
    for (DesktopTextFilter *filter : std::as_const(m_texts)) {
        filter->setFilterEnabled(!loading);
    }
    m_operation->setFilterEnabled(!loading);
    m_actions->searchButton()->setActive(!loading);
    m_actions->resetButton()->setActive(!loading);
    const std::optional<DesktopProjectInventoryDashboardResult> result =
        m_controller ? m_controller->result() : std::nullopt;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        m_cards[i]->setAmount(DashboardTexts::card(result, DashboardTexts::cards().at(i).second));
    }
    // Loading is tested before the error, so an error left from an earlier request does not show
    // during a retry.
    if (loading) {
        m_body->showLoading(QStringLiteral("正在加载出入库看板"));
    } else if (m_controller && m_controller->error()) {
        m_body->showFailure(*m_controller->error(), [this] { runSearch(false); });
    } else {
        m_table->setRows(
            dashboardTableRows(result ? result->rows : QList<DesktopProjectInventoryDashboardRow>{},
                               DashboardTexts::projectColumns(), QStringLiteral("projectId")));
        // Numbers run on across pages: page 3 with 20 rows starts at (3 - 1) * 20 + 1 = 41. The
        // cast comes before the product, so a large page number cannot overflow int.
        m_table->setRowNumberStart(qint64(m_search.page() - 1) * m_search.pageSize() + 1);
        m_body->showBody();
    }
    m_pagination->setState(m_search.page(), m_search.pageSize(), result ? result->total : 0);
    m_pagination->setLoading(loading);
}

void DesktopProjectInventoryDashboardPage::openProject(const QString &projectId)
{
    // m_dialogOpen lets one ledger dialog open at a time. A QCoro task runs at once up to its
    // first wait, so runProject() has set the flag before this method returns; the coroutine then
    // goes on although the task is not kept.
    if (!m_controller || projectId.isEmpty() || m_dialogOpen) {
        return;
    }
    runProject(this, projectId);
}

QCoro::Task<void>
DesktopProjectInventoryDashboardPage::runProject(QPointer<DesktopProjectInventoryDashboardPage> self,
                                                 QString projectId)
{
    // Stays empty if the result no longer holds the project, and the title is then made from an
    // empty row. With two rows of the same id, the later one is used. Self and its controller must
    // not be null here, which openProject() has checked.
    DesktopProjectInventoryDashboardRow project;
    if (const auto &result = self->m_controller->result()) {
        for (const DesktopProjectInventoryDashboardRow &row : result->rows) {
            if (row.value(QStringLiteral("projectId")) == projectId) {
                project = row;
            }
        }
    }
    // Set before the ledgers are requested, as the dialog's retry loads by m_projectId. Change
    // signals that arrive before the dialog is built find no m_dialog and leave syncDialog() at
    // once.
    self->m_dialogOpen = true;
    self->m_projectId = projectId;
    ignoringFailure(self->m_controller->loadLedgers(projectId));
    DesktopProjectInventoryDashboardPage *page = self.data();
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const auto build = [page, project](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopDetailDialog(DashboardTexts::ledgerTitle(project));
        dialog->setObjectName(QStringLiteral("inventory-dashboard-ledger-dialog"));
        dialog->setDialogWidth(1100);
        dialog->setDialogHeight(720);
        dialog->setCloseLabel(QStringLiteral("关闭"));
        page->m_route = route;
        QPointer<DesktopModalRoute> guarded(route);
        dialog->setOnClose([guarded] {
            if (guarded) {
                guarded->close();
            }
        });
        // The builder may use the plain page pointer, but this callback stays in the dialog, which
        // can outlast the page.
        QPointer<DesktopProjectInventoryDashboardPage> owner(page);
        dialog->setOnRetry([owner] {
            if (owner && owner->m_controller) {
                ignoringFailure(owner->m_controller->loadLedgers(owner->m_projectId));
            }
        });
        auto *table = new DesktopDataTable;
        table->setObjectName(QStringLiteral("inventory-dashboard-ledger-table"));
        table->setColumns(dashboardTableColumns(DashboardTexts::ledgerColumns()));
        table->setMinimumHeight(380);
        dialog->setContent(table);
        page->m_dialog = dialog;
        page->m_ledgerTable = table;
        // Brings the new dialog up to date with whatever the request has done so far, so it must
        // follow the two assignments above.
        page->syncDialog();
        return dialog;
    };
    auto shown = showDesktopModalDialog<bool>(page, build);
    co_await shown;
    if (!self) {
        co_return;
    }
    // Without this reset, openProject() would refuse all later projects. The test above comes
    // first, because the page may have been destroyed while the dialog was open.
    self->m_dialogOpen = false;
    self->m_route = nullptr;
    self->m_dialog = nullptr;
    self->m_ledgerTable = nullptr;
}

void DesktopProjectInventoryDashboardPage::syncDialog()
{
    if (!m_dialog || !m_controller) {
        return;
    }
    // The same precedence as in refresh(): loading, then error, then content.
    if (m_controller->isLoadingLedgers()) {
        m_dialog->setState(DesktopDetailDialogState::Loading);
    } else if (const std::optional<QString> &error = m_controller->ledgersError()) {
        m_dialog->setMessage(*error);
        m_dialog->setState(DesktopDetailDialogState::Error);
    } else {
        if (m_ledgerTable) {
            m_ledgerTable->setRows(dashboardTableRows(
                m_controller->ledgers(), DashboardTexts::ledgerColumns(), QStringLiteral("ledgerId")));
            // The ledgers are shown without pagination, so their numbering starts at 1.
            m_ledgerTable->setRowNumberStart(1);
        }
        m_dialog->setState(DesktopDetailDialogState::Content);
    }
}
