#include "features/projects/desktop_project_list_page.h"

#include "core/async/ignoring_failure.h"
#include "core/export/desktop_list_export_run.h"
#include "features/approvals/desktop_approval_detail_controller.h"
#include "features/projects/desktop_project_approval_section.h"
#include "features/projects/desktop_project_detail_content.h"
#include "features/projects/desktop_project_list_columns.h"
#include "features/projects/desktop_project_list_controller.h"
#include "features/projects/desktop_project_list_export.h"
#include "features/projects/desktop_project_management_read_policy.h"
#include "kit/desktop_button.h"
#include "kit/desktop_filter_toolbar.h"
#include "kit/desktop_modal_dialog.h"
#include "kit/desktop_select_filter.h"
#include "kit/desktop_text_filter.h"
#include "kit/desktop_text_input.h"
#include "kit/desktop_toast.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/export/desktop_export_progress.h"
#include "kit/list/desktop_list_table_body.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/list/desktop_list_toolbar.h"
#include "kit/list/desktop_list_workspace.h"
#include "kit/table/desktop_column_settings.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_column_state.h"
#include "kit/table/desktop_table_pagination.h"
#include "kit/time/desktop_time_scope_filter.h"
#include "shell/workspace/desktop_workspace_context_controller.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

using Filters = DesktopWorkspaceContextSnapshot::Filters;

const QString projectBusinessKey = QStringLiteral("project");

// The applied filters of the query, stored under the query field's name.
const QStringList appliedKeys{
    QStringLiteral("projectNo"),     QStringLiteral("projectName"),        QStringLiteral("clientName"),
    QStringLiteral("projectStatus"), QStringLiteral("projectStatusScope"), QStringLiteral("approveStatus"),
    QStringLiteral("invoiceStatus"), QStringLiteral("receiptStatus"),
};

QString appliedValue(const DesktopProjectListQuery &query, const QString &key);

QString *appliedField(DesktopProjectListQuery &query, const QString &key)
{
    if (key == QLatin1String("projectNo")) {
        return &query.projectNo;
    }
    if (key == QLatin1String("projectName")) {
        return &query.projectName;
    }
    if (key == QLatin1String("clientName")) {
        return &query.clientName;
    }
    if (key == QLatin1String("projectStatus")) {
        return &query.projectStatus;
    }
    if (key == QLatin1String("projectStatusScope")) {
        return &query.projectStatusScope;
    }
    if (key == QLatin1String("approveStatus")) {
        return &query.approveStatus;
    }
    if (key == QLatin1String("invoiceStatus")) {
        return &query.invoiceStatus;
    }
    return &query.receiptStatus;
}

QString appliedValue(const DesktopProjectListQuery &query, const QString &key)
{
    DesktopProjectListQuery copy = query;
    return *appliedField(copy, key);
}

// The first present of the draft key, the applied key and the controller's value.
QString restoredDraft(const Filters &filters, const QString &key, const QString &fallback)
{
    const QString draftKey = QStringLiteral("draft.") + key;
    if (filters.contains(draftKey)) {
        return filters.value(draftKey);
    }
    if (filters.contains(key)) {
        return filters.value(key);
    }
    return fallback;
}

std::optional<QDate> dateOf(const QString &text)
{
    const QDate date = QDate::fromString(text.section(QLatin1Char(' '), 0, 0), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<DesktopDateRange> rangeOf(const QString &begin, const QString &end)
{
    const std::optional<QDate> start = dateOf(begin);
    const std::optional<QDate> last = dateOf(end);
    if (!start || !last) {
        return std::nullopt;
    }
    return DesktopDateRange{*start, *last};
}

DesktopTimeScope scopeOfRange(const std::optional<DesktopDateRange> &range)
{
    if (!range) {
        return DesktopTimeScope(DesktopTimeScope::modeAll);
    }
    const QDate &start = range->start;
    if (start.month() == 1 && start.day() == 1 && range->end == QDate(start.year(), 12, 31)) {
        return DesktopTimeScope(DesktopTimeScope::modeYear, QDateTime(start, QTime(0, 0)));
    }
    return DesktopTimeScope(DesktopTimeScope::modeCustom, std::nullopt, range);
}

QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QString> beginOf(const DesktopTimeScope &scope)
{
    const std::optional<DesktopDateRange> range = scope.range();
    return range ? std::optional<QString>(dayText(range->start) + QStringLiteral(" 00:00:00")) : std::nullopt;
}

std::optional<QString> endOf(const DesktopTimeScope &scope)
{
    const std::optional<DesktopDateRange> range = scope.range();
    return range ? std::optional<QString>(dayText(range->end) + QStringLiteral(" 23:59:59")) : std::nullopt;
}

bool holdsAnything(const DesktopWorkspaceContextSnapshot &snapshot)
{
    return !snapshot.filters().isEmpty() || snapshot.page() != 1 || !snapshot.sortColumn().isEmpty() ||
           snapshot.tableScrollOffset() > 0 || snapshot.detailScrollOffset() > 0 ||
           snapshot.selectedRowId() || snapshot.focusedElementKey();
}

// The query a reopened tab applies: the context's page, sort and filters over the controller's query.
DesktopProjectListQuery rebuiltQuery(const DesktopWorkspaceContextSnapshot &snapshot,
                                     DesktopProjectListQuery query)
{
    const Filters &filters = snapshot.filters();
    query.pageNum = snapshot.page();
    bool ok = false;
    const int pageSize = filters.value(QStringLiteral("pageSize")).toInt(&ok);
    if (ok && pageSize > 0) {
        query.pageSize = pageSize;
    }
    for (const QString &key : appliedKeys) {
        if (filters.contains(key)) {
            *appliedField(query, key) = filters.value(key);
        }
    }
    const auto bound = [&filters](const QString &key, std::optional<QString> &value) {
        if (filters.contains(key)) {
            const QString stored = filters.value(key);
            value = stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
        }
    };
    bound(QStringLiteral("beginTime"), query.beginTime);
    bound(QStringLiteral("endTime"), query.endTime);
    // A context written by this page always holds the sort; one that holds none keeps the list's.
    if (!snapshot.sortColumn().isEmpty()) {
        query.orderByColumn = snapshot.sortColumn();
        query.isAsc = snapshot.sortDirection();
    }
    return query;
}

QList<DesktopSelectFilter::Option> optionsOf(const DesktopStatusLabels &labels)
{
    QList<DesktopSelectFilter::Option> options;
    for (const auto &[code, label] : labels) {
        options.append({code, label});
    }
    return options;
}

QLabel *statusText(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

DesktopButton *linkButton(const QString &text, const QString &name)
{
    auto *button = new DesktopButton(text, DesktopButton::Variant::Text);
    button->setObjectName(name);
    return button;
}

} // namespace

DesktopProjectListPage::DesktopProjectListPage(DesktopProjectListPageInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_controller(m_inputs.controller)
    , m_context(m_inputs.context)
    , m_approval(m_inputs.approvalDetail)
    , m_chooser(systemSaveLocationChooser())
    , m_timeScope(DesktopTimeScope::modeAll)
{
    setObjectName(QStringLiteral("desktop-project-list-page"));
    if (m_approval) {
        connect(m_approval, &ChangeNotifier::changed, this, &DesktopProjectListPage::onControllerChanged);
    }
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopProjectListPage::onControllerChanged);
    m_exportRun = new DesktopListExportRun(this);
    connect(m_exportRun, &ChangeNotifier::changed, this, &DesktopProjectListPage::rebuildToolbar);

    buildFilters();
    buildToolbar();
    buildTable();
    restoreView();

    m_workspace = new DesktopListWorkspace(m_body, QMargins(15, 15, 15, 15), 15, this);
    m_workspace->setFilters(m_filterPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_workspace);

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { trackFocus(now); });
    connect(m_table, &DesktopDataTable::scrollOffsetChanged, this, [this](int offset) {
        if (m_recordTableScroll && m_context) {
            m_context->setTableScrollOffset(offset);
        }
    });

    pruneSelection();
    rebuild();

    const bool held = holdsAnything(m_context->snapshot());
    const DesktopProjectListQuery query =
        held ? rebuiltQuery(m_context->snapshot(), m_controller->query()) : m_controller->query();
    QPointer<DesktopProjectListPage> self(this);
    QTimer::singleShot(0, this, [self, held, query] {
        if (self) {
            restoreList(self, held, query);
        }
    });
}

DesktopProjectListPage::~DesktopProjectListPage()
{
    save();
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
    }
    if (m_approval) {
        disconnect(m_approval, nullptr, this, nullptr);
    }
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The dialogs live in the window's overlay, not in the page.
    if (m_deleteRoute) {
        m_deleteRoute->close();
    }
    if (m_detailRoute) {
        m_detailRoute->close();
    }
}

void DesktopProjectListPage::setInputs(DesktopProjectListPageInputs inputs)
{
    const bool partyKindsBefore = partyKinds();
    m_inputs = std::move(inputs);
    if (partyKindsBefore != partyKinds()) {
        // The shell hands one policy per domain and one domain per page; keep the first one's columns.
        m_inputs.readPolicy = partyKindsBefore ? &DesktopProjectManagementReadPolicy::av()
                                               : &DesktopProjectManagementReadPolicy::factory();
    }
    pruneSelection();
    rebuild();
}

void DesktopProjectListPage::setSaveLocationChooser(DesktopSaveLocationChooser chooser)
{
    m_chooser = std::move(chooser);
}

const QStringList &DesktopProjectListPage::visibleColumns() const
{
    return m_columns->visibleKeys();
}

DesktopDetailDialog *DesktopProjectListPage::detailDialog() const
{
    return m_detailDialog.data();
}

bool DesktopProjectListPage::isExporting() const
{
    return m_exportRun->isRunning();
}

bool DesktopProjectListPage::partyKinds() const
{
    return m_inputs.readPolicy && m_inputs.readPolicy->partyKinds;
}

bool DesktopProjectListPage::busy() const
{
    return m_controller && (m_controller->isLoading() || m_controller->isDeleting());
}

bool DesktopProjectListPage::selectionEnabled() const
{
    return bool(m_inputs.edit) || m_inputs.mayDelete;
}

// ---- construction ----

void DesktopProjectListPage::buildFilters()
{
    DesktopTimeScopeFilter::Options scopeOptions;
    scopeOptions.label = QStringLiteral("立项时间");
    scopeOptions.customLabel = QStringLiteral("自定义范围");
    m_timeScopeFilter = new DesktopTimeScopeFilter(
        m_timeScope, [this](const DesktopTimeScope &scope) { applyTimeScope(scope); }, scopeOptions);
    m_timeScopeFilter->setObjectName(QStringLiteral("desktop-project-list-establish-date"));

    DesktopTextFilter::Options textOptions;
    textOptions.inputWidth = 240;
    textOptions.labelWidth = 68;
    m_projectName = new DesktopTextFilter(QStringLiteral("项目名称"), textOptions);
    m_projectName->setObjectName(QStringLiteral("desktop-project-list-project-name"));
    m_projectName->setInputKey(QStringLiteral("desktop-project-list-project-name-input"));
    m_clientName = new DesktopTextFilter(QStringLiteral("客户名称"), textOptions);
    m_clientName->setObjectName(QStringLiteral("desktop-project-list-client-name"));
    m_clientName->setInputKey(QStringLiteral("desktop-project-list-client-name-input"));
    connect(m_projectName, &DesktopTextFilter::submitted, this, [this] { search(); });
    connect(m_clientName, &DesktopTextFilter::submitted, this, [this] { search(); });

    const QString approving = m_inputs.readPolicy
                                  ? m_inputs.readPolicy->approvingStatusCode
                                  : DesktopProjectManagementReadPolicy::factory().approvingStatusCode;
    m_approveSelect = new DesktopSelectFilter(QStringLiteral("审批状态"),
                                              {{QStringLiteral("not_submitted"), QStringLiteral("未提交")},
                                               {approving, QStringLiteral("审批中")},
                                               {QStringLiteral("approved"), QStringLiteral("已通过")},
                                               {QStringLiteral("rejected"), QStringLiteral("已驳回")}});
    m_invoiceSelect = new DesktopSelectFilter(QStringLiteral("发票状态"), {});
    m_receiptSelect = new DesktopSelectFilter(QStringLiteral("回款状态"), {});
    const auto wireSelect = [this](DesktopSelectFilter *select, const QString &name,
                                   QString DesktopProjectListPage::*draft) {
        select->setObjectName(name);
        select->setInputKey(name + QStringLiteral("-input"));
        select->setWidths(160, 68);
        select->setOnChanged([this, select, draft](const QString &value) {
            this->*draft = value;
            select->setValue(value);
            save();
        });
    };
    wireSelect(m_approveSelect, QStringLiteral("desktop-project-list-approve-status"),
               &DesktopProjectListPage::m_approveDraft);
    wireSelect(m_invoiceSelect, QStringLiteral("desktop-project-list-invoice-status"),
               &DesktopProjectListPage::m_invoiceDraft);
    wireSelect(m_receiptSelect, QStringLiteral("desktop-project-list-receipt-status"),
               &DesktopProjectListPage::m_receiptDraft);

    m_filterActions = new DesktopFilterActions;
    m_filterActions->setObjectName(QStringLiteral("desktop-project-list-filter-actions"));
    m_filterActions->searchButton()->setObjectName(QStringLiteral("desktop-project-list-search"));
    m_filterActions->resetButton()->setObjectName(QStringLiteral("desktop-project-list-reset"));
    m_filterActions->setOnSearch([this] { search(); });
    m_filterActions->setOnReset([this] { reset(); });

    auto *toolbar = new DesktopFilterToolbar(
        QString(),
        {m_timeScopeFilter, m_projectName, m_clientName, m_approveSelect, m_invoiceSelect, m_receiptSelect},
        {m_filterActions});

    m_invoiceLoading = statusText(QStringLiteral("正在加载发票状态"),
                                  QStringLiteral("desktop-project-list-invoice-status-loading"));
    m_receiptLoading = statusText(QStringLiteral("正在加载回款状态"),
                                  QStringLiteral("desktop-project-list-receipt-status-loading"));
    m_receiptRetry = linkButton(QStringLiteral("回款状态加载失败，重试"),
                                QStringLiteral("desktop-project-list-receipt-status-retry"));
    m_invoiceRetry = linkButton(QStringLiteral("发票状态加载失败，重试"),
                                QStringLiteral("desktop-project-list-invoice-status-retry"));
    QPointer<DesktopProjectListController> controller = m_controller;
    m_receiptRetry->setOnPressed([controller] {
        if (controller) {
            ignoringFailure(controller->loadReceiptStatusLabels(true));
        }
    });
    m_invoiceRetry->setOnPressed([controller] {
        if (controller) {
            ignoringFailure(controller->loadInvoiceStatusLabels(true));
        }
    });

    m_filterPanel = new QWidget;
    m_filterPanel->setObjectName(QStringLiteral("desktop-project-list-filters"));
    auto *panel = new QVBoxLayout(m_filterPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(4);
    panel->addWidget(toolbar);
    for (QWidget *status :
         {static_cast<QWidget *>(m_invoiceLoading), static_cast<QWidget *>(m_receiptLoading),
          static_cast<QWidget *>(m_receiptRetry), static_cast<QWidget *>(m_invoiceRetry)}) {
        panel->addWidget(status, 0, Qt::AlignLeft);
        status->hide();
    }
}

void DesktopProjectListPage::buildToolbar()
{
    m_createButton = new DesktopButton(QStringLiteral("新增"), DesktopButton::Variant::Filled);
    m_createButton->setObjectName(QStringLiteral("desktop-project-list-create"));
    m_createButton->setIconName(QStringLiteral("add"));
    m_createButton->setOnPressed([this] {
        if (m_inputs.create) {
            m_inputs.create();
        }
    });
    m_editButton = new DesktopButton(QStringLiteral("修改"), DesktopButton::Variant::Filled);
    m_editButton->setObjectName(QStringLiteral("desktop-project-list-edit"));
    m_editButton->setIconName(QStringLiteral("edit"));
    m_editButton->setToneColor(DesktopPalette::success);
    m_editButton->setOnPressed([this] {
        if (!m_inputs.edit || m_selectedIds.size() != 1 || !m_controller) {
            return;
        }
        const QString id = *m_selectedIds.cbegin();
        for (const DesktopProjectListRow &row : m_controller->rows()) {
            if (row.projectId == id) {
                // The callback may rebuild the page; it gets its own copies.
                const auto edit = m_inputs.edit;
                edit(row);
                return;
            }
        }
    });
    m_batchDeleteButton = new DesktopButton(QString(), DesktopButton::Variant::Outlined);
    m_batchDeleteButton->setObjectName(QStringLiteral("desktop-project-list-batch-delete"));
    m_batchDeleteButton->setIconName(QStringLiteral("delete_outline"));
    m_batchDeleteButton->setOnPressed([this] { deleteSelected(); });

    auto *progress = new DesktopExportProgress(m_exportRun);
    progress->setObjectName(QStringLiteral("desktop-project-list-export-progress"));
    m_filterToggle = new DesktopListToolButton(QStringLiteral("隐藏搜索"), QStringLiteral("search"),
                                               [this] { toggleFilters(); });
    m_filterToggle->setObjectName(QStringLiteral("desktop-project-list-toggle-filters"));
    m_refreshButton = new DesktopListToolButton(QStringLiteral("刷新项目列表"), QStringLiteral("refresh"));
    m_refreshButton->setObjectName(QStringLiteral("desktop-project-list-refresh"));
    m_exportButton = new DesktopListToolButton(QStringLiteral("导出"), QStringLiteral("file_download"));
    m_exportButton->setObjectName(QStringLiteral("desktop-project-list-export"));
    m_columnSettings = new DesktopColumnSettings;
    m_columnSettings->setObjectName(QStringLiteral("desktop-project-list-column-settings"));

    m_toolbar =
        new DesktopListToolbar({m_createButton, m_editButton, m_batchDeleteButton},
                               {progress, m_filterToggle, m_refreshButton, m_exportButton, m_columnSettings});
    m_toolbar->setObjectName(QStringLiteral("desktop-project-list-toolbar"));
}

void DesktopProjectListPage::buildTable()
{
    m_table = new DesktopDataTable;
    m_table->setObjectName(QStringLiteral("desktop-project-list-table"));
    m_table->setRowNumberWidth(70);
    m_table->setFixedTrailingColumn(true);
    m_table->setOnSelect([this](const DesktopTableRowData &row) { openDetail(row.id); });

    m_pagination = new DesktopTablePagination;
    m_pagination->setObjectName(QStringLiteral("desktop-project-list-pagination"));
    m_pagination->setPageSizes({10, 20, 50, 100});
    m_pagination->setOnChanged([this](int page, int pageSize) { changePage(page, pageSize); });

    m_body = new DesktopListTableBody(QStringLiteral("项目列表"), m_toolbar, m_table, m_pagination);
}

void DesktopProjectListPage::restoreView()
{
    const DesktopWorkspaceContextSnapshot &snapshot = m_context->snapshot();
    const Filters &filters = snapshot.filters();
    const DesktopProjectListQuery &query = m_controller->query();

    m_projectName->setText(restoredDraft(filters, QStringLiteral("projectName"), query.projectName));
    m_clientName->setText(restoredDraft(filters, QStringLiteral("clientName"), query.clientName));
    m_approveDraft = restoredDraft(filters, QStringLiteral("approveStatus"), query.approveStatus);
    m_invoiceDraft = restoredDraft(filters, QStringLiteral("invoiceStatus"), query.invoiceStatus);
    m_receiptDraft = restoredDraft(filters, QStringLiteral("receiptStatus"), query.receiptStatus);
    m_approveSelect->setValue(m_approveDraft);
    m_invoiceSelect->setValue(m_invoiceDraft);
    m_receiptSelect->setValue(m_receiptDraft);

    const QString begin =
        restoredDraft(filters, QStringLiteral("beginTime"), query.beginTime.value_or(QString()));
    const QString end = restoredDraft(filters, QStringLiteral("endTime"), query.endTime.value_or(QString()));
    const std::optional<DesktopDateRange> range = rangeOf(begin, end);
    m_timeScope = filters.contains(DesktopTimeScope::modeKey) ? DesktopTimeScope::restore(filters, range)
                                                              : scopeOfRange(range);
    m_timeScopeFilter->setScope(m_timeScope);

    QList<DesktopTableColumnState::Column> optional;
    QStringList keys;
    for (const DesktopProjectListColumns::Column &column :
         DesktopProjectListColumns::dataColumns(partyKinds())) {
        optional.append({column.key, column.title});
        keys.append(column.key);
    }
    // The stored choice and the widths of at least 48 come back through the column state.
    m_columns = new DesktopTableColumnState(columnDefinitions(), optional, keys, m_context, this);
    m_columns->bind(m_table, m_columnSettings);
    m_columnsSignature = query.orderByColumn + QLatin1Char(' ') + query.isAsc;
    connect(m_columns, &DesktopTableColumnState::visibleColumnsChanged, this, &DesktopProjectListPage::save);
    connect(m_columns, &DesktopTableColumnState::columnWidthsChanged, this, &DesktopProjectListPage::save);
}

QCoro::Task<void> DesktopProjectListPage::restoreList(QPointer<DesktopProjectListPage> self,
                                                      bool heldAnything, DesktopProjectListQuery query)
{
    QPointer<DesktopProjectListController> controller = self->m_controller;
    if (!controller) {
        co_return;
    }
    if (heldAnything) {
        co_await ignoringFailure(controller->applyQuery(std::move(query)));
    } else {
        co_await ignoringFailure(controller->load());
    }
    if (!self) {
        co_return;
    }
    if (!heldAnything) {
        self->m_recordTableScroll = true;
        self->m_restored = true;
        co_return;
    }
    QTimer::singleShot(0, self, [self] {
        if (!self || !self->m_context || !self->m_controller) {
            return;
        }
        const DesktopWorkspaceContextSnapshot snapshot = self->m_context->snapshot();
        QScrollBar *bar =
            self->m_table->bodyView() ? self->m_table->bodyView()->verticalScrollBar() : nullptr;
        const int maximum = bar ? bar->maximum() : 0;
        self->m_table->setScrollOffset(
            std::clamp(int(snapshot.tableScrollOffset()), 0, std::max(0, maximum)));
        if (!self->m_controller->error()) {
            std::optional<QString> highlighted;
            if (const std::optional<QString> &stored = snapshot.selectedRowId()) {
                const QList<DesktopProjectListRow> rows = self->m_controller->rows();
                const bool present =
                    std::any_of(rows.cbegin(), rows.cend(), [&stored](const DesktopProjectListRow &row) {
                        return row.projectId == *stored;
                    });
                if (present) {
                    highlighted = stored;
                }
            }
            self->m_highlighted = highlighted;
            self->m_table->setSelectedId(highlighted);
            self->m_context->setSelectedRow(highlighted);
        }
        if (const std::optional<QString> &focus = snapshot.focusedElementKey()) {
            QWidget *target = nullptr;
            if (*focus == projectNameFocusKey) {
                target = self->m_projectName->input();
            } else if (*focus == clientNameFocusKey) {
                target = self->m_clientName->input();
            } else if (*focus == establishDateFocusKey && !self->m_timeScopeFilter->segments().isEmpty()) {
                target = self->m_timeScopeFilter->segments().first();
            }
            if (target) {
                target->setFocus(Qt::OtherFocusReason);
            }
        }
        self->m_recordTableScroll = true;
        self->m_restored = true;
    });
}

// ---- the view ----

void DesktopProjectListPage::onControllerChanged()
{
    pruneSelection();
    rebuild();
}

void DesktopProjectListPage::pruneSelection()
{
    if (!m_controller || m_controller->isLoading() || !selectionEnabled()) {
        m_selectedIds.clear();
        return;
    }
    QSet<QString> kept;
    for (const DesktopProjectListRow &row : m_controller->rows()) {
        if (m_selectedIds.contains(row.projectId)) {
            kept.insert(row.projectId);
        }
    }
    m_selectedIds = kept;
}

void DesktopProjectListPage::rebuild()
{
    if (!m_controller) {
        return;
    }
    const DesktopProjectListQuery &query = m_controller->query();
    const bool partyKind = partyKinds();
    const DesktopLabelMap invoiceLabels = desktopLabelMapOf(m_controller->invoiceStatusLabels());
    QList<DesktopTableRowData> rows;
    for (const DesktopProjectListRow &row : m_controller->rows()) {
        QStringList cells = DesktopProjectListColumns::cells(row, partyKind, invoiceLabels);
        cells.append(QString());
        rows.append({row.projectId, cells, row.projectName});
    }
    rebuildColumns();
    m_table->setRows(rows);
    m_table->setSelectedId(m_highlighted);
    m_table->setRowNumberStart(qint64(query.pageNum - 1) * query.pageSize + 1);

    DesktopTableSelection selection;
    selection.mode = DesktopTableSelectionMode::PageMulti;
    selection.enabled = selectionEnabled();
    selection.selectedIds = m_selectedIds;
    const bool locked = busy();
    selection.isSelectable = [locked](const DesktopTableRowData &) { return !locked; };
    selection.onToggle = [this](const DesktopTableRowData &row) {
        if (busy() || !selectionEnabled()) {
            return;
        }
        m_selectedIds =
            DesktopTableSelection::toggled(m_selectedIds, DesktopTableSelectionMode::PageMulti, row.id);
        rebuild();
    };
    selection.onTogglePage = [this](bool checked) {
        if (busy() || !selectionEnabled()) {
            return;
        }
        m_selectedIds = DesktopTableSelection::pageToggled(m_selectedIds, m_table->rows(), checked);
        rebuild();
    };
    m_table->setSelection(selection);

    m_pagination->setState(query.pageNum, query.pageSize, m_controller->total());
    m_pagination->setLoading(m_controller->isLoading());

    m_body->setLoading(m_controller->isLoading());
    QPointer<DesktopProjectListController> controller = m_controller;
    m_body->setError(m_controller->error().value_or(QString()), [controller] {
        if (controller) {
            ignoringFailure(controller->load());
        }
    });

    rebuildFilters();
    rebuildToolbar();
    syncDetailDialog();
}

void DesktopProjectListPage::rebuildColumns()
{
    if (!m_columns || !m_controller) {
        return;
    }
    // Only the sort state changes the columns; setting them again resets the table's layout.
    const QString signature =
        m_controller->query().orderByColumn + QLatin1Char(' ') + m_controller->query().isAsc;
    if (signature != m_columnsSignature) {
        m_columnsSignature = signature;
        m_columns->setColumns(columnDefinitions());
    }
}

QList<DesktopTableColumn> DesktopProjectListPage::columnDefinitions() const
{
    const DesktopProjectListQuery &query = m_controller->query();
    const std::optional<DesktopTableSortDirection> direction = desktopTableSortDirectionFromText(query.isAsc);
    QList<DesktopTableColumn> columns;
    for (const DesktopProjectListColumns::Column &spec :
         DesktopProjectListColumns::dataColumns(partyKinds())) {
        DesktopTableColumn column;
        column.key = spec.key;
        column.title = spec.title;
        column.width = spec.width;
        column.minWidth = 48;
        column.maxLines = spec.maxLines;
        column.headerMaxLines = spec.sortable ? 3 : 1;
        column.emphasized = spec.key == QLatin1String("projectName");
        column.textAlign = Qt::AlignCenter;
        if (spec.sortable) {
            if (query.orderByColumn == spec.key) {
                column.sortDirection = direction;
            }
            const QString key = spec.key;
            QPointer<DesktopProjectListPage> self(const_cast<DesktopProjectListPage *>(this));
            column.onSort = [self, key] {
                if (self) {
                    self->sortBy(key);
                }
            };
        }
        if (spec.tag) {
            column.cellBuilder = [](const DesktopTableRowData &row,
                                    int cellIndex) -> std::optional<DesktopTableCell> {
                const QString label = row.cells.value(cellIndex);
                if (label == QLatin1String("-")) {
                    return std::nullopt;
                }
                DesktopTableCell cell = DesktopTableCell::tagList(
                    {DesktopTableCellTag::tone(label, DesktopProjectListColumns::statusTone(label))});
                cell.toolTip = label;
                return cell;
            };
        }
        columns.append(column);
    }
    const DesktopProjectListColumns::Column actions = DesktopProjectListColumns::actionsColumn();
    DesktopTableColumn column;
    column.key = actions.key;
    column.title = actions.title;
    column.width = actions.width;
    column.minWidth = 48;
    column.textAlign = Qt::AlignCenter;
    QPointer<DesktopProjectListPage> self(const_cast<DesktopProjectListPage *>(this));
    column.cellBuilder = [self](const DesktopTableRowData &row, int) -> std::optional<DesktopTableCell> {
        const QString id = row.id;
        return DesktopTableCell::actionList(
            {{QStringLiteral("visibility"), QStringLiteral("查看详情"), [self, id] {
                  if (self) {
                      self->openDetail(id);
                  }
              }}});
    };
    columns.append(column);
    return columns;
}

void DesktopProjectListPage::rebuildFilters()
{
    const bool loading = m_controller->isLoading();
    m_timeScopeFilter->setFilterEnabled(!busy());
    const auto enable = [](DesktopSelectFilter *select, bool enabled) {
        // Each call rebuilds the menu, so only a change is passed on.
        const QVariant before = select->property("desktopFilterEnabled");
        if (!before.isValid() || before.toBool() != enabled) {
            select->setProperty("desktopFilterEnabled", enabled);
            select->setFilterEnabled(enabled);
        }
    };
    m_invoiceSelect->setOptions(optionsOf(m_controller->invoiceStatusLabels()));
    m_receiptSelect->setOptions(optionsOf(m_controller->receiptStatusLabels()));
    enable(m_approveSelect, !loading);
    enable(m_invoiceSelect,
           !loading && !m_controller->isInvoiceStatusLoading() && !m_controller->invoiceStatusError());
    enable(m_receiptSelect,
           !loading && !m_controller->isReceiptStatusLoading() && !m_controller->receiptStatusError());
    m_filterActions->searchButton()->setActive(!loading);
    m_filterActions->resetButton()->setActive(!loading);
    m_invoiceLoading->setVisible(m_controller->isInvoiceStatusLoading());
    m_receiptLoading->setVisible(m_controller->isReceiptStatusLoading());
    m_receiptRetry->setVisible(bool(m_controller->receiptStatusError()));
    m_invoiceRetry->setVisible(bool(m_controller->invoiceStatusError()));
}

void DesktopProjectListPage::rebuildToolbar()
{
    if (!m_controller || !m_toolbar) {
        return;
    }
    const bool locked = busy();
    m_createButton->setVisible(bool(m_inputs.create));

    bool editable = false;
    if (m_selectedIds.size() == 1 && !locked) {
        const QString id = *m_selectedIds.cbegin();
        const QList<DesktopProjectListRow> rows = m_controller->rows();
        editable = std::any_of(rows.cbegin(), rows.cend(),
                               [&id](const DesktopProjectListRow &row) { return row.projectId == id; });
    }
    m_editButton->setVisible(bool(m_inputs.edit));
    m_editButton->setActive(editable);

    const bool batch = m_inputs.mayDelete && !m_selectedIds.isEmpty();
    m_batchDeleteButton->setVisible(batch);
    m_batchDeleteButton->setText(QStringLiteral("批量删除（%1）").arg(m_selectedIds.size()));
    m_batchDeleteButton->setActive(!locked);
    m_toolbar->leadingGroup()->setVisible(bool(m_inputs.create) || bool(m_inputs.edit) || batch);

    m_filterToggle->setTooltipText(m_filtersShown ? QStringLiteral("隐藏搜索") : QStringLiteral("显示搜索"));
    QPointer<DesktopProjectListController> controller = m_controller;
    if (m_controller->isLoading()) {
        m_refreshButton->setOnPressed({});
    } else {
        m_refreshButton->setOnPressed([controller] {
            if (controller) {
                ignoringFailure(controller->refresh());
            }
        });
    }
    m_exportButton->setVisible(m_inputs.mayExport);
    if (m_exportRun->isRunning()) {
        m_exportButton->setOnPressed({});
    } else {
        m_exportButton->setOnPressed([this] { startExport(); });
    }
}

// ---- saving ----

void DesktopProjectListPage::save()
{
    if (!m_context || !m_controller || !m_columns) {
        return;
    }
    const DesktopProjectListQuery &query = m_controller->query();
    Filters filters;
    for (const QString &key : appliedKeys) {
        filters.insert(key, appliedValue(query, key));
    }
    filters.insert(QStringLiteral("beginTime"), query.beginTime.value_or(QString()));
    filters.insert(QStringLiteral("endTime"), query.endTime.value_or(QString()));
    filters.insert(QStringLiteral("draft.projectName"), m_projectName->text());
    filters.insert(QStringLiteral("draft.clientName"), m_clientName->text());
    filters.insert(QStringLiteral("draft.invoiceStatus"), m_invoiceDraft);
    filters.insert(QStringLiteral("draft.approveStatus"), m_approveDraft);
    filters.insert(QStringLiteral("draft.receiptStatus"), m_receiptDraft);
    filters.insert(QStringLiteral("draft.beginTime"), beginOf(m_timeScope).value_or(QString()));
    filters.insert(QStringLiteral("draft.endTime"), endOf(m_timeScope).value_or(QString()));
    filters.insert(QStringLiteral("pageSize"), QString::number(query.pageSize));
    const DesktopTimeScope::Filters scopeFilters = m_timeScope.toFilters();
    for (auto it = scopeFilters.cbegin(); it != scopeFilters.cend(); ++it) {
        filters.insert(it.key(), it.value());
    }
    filters.insert(QStringLiteral("visibleColumns"), m_columns->visibleKeys().join(QLatin1Char(',')));
    const QMap<QString, qreal> &widths = m_columns->columnWidths();
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        filters.insert(DesktopTableColumnState::widthPrefix + it.key(), QString::number(it.value()));
    }
    DesktopWorkspaceContextSnapshot::Changes changes;
    changes.filters = filters;
    changes.page = query.pageNum;
    changes.sortColumn = query.orderByColumn;
    changes.sortDirection = query.isAsc;
    m_context->update(m_context->snapshot().copyWith(changes));
}

void DesktopProjectListPage::clearHighlight()
{
    m_highlighted.reset();
    m_table->setSelectedId(std::nullopt);
    if (m_context) {
        m_context->setSelectedRow(std::nullopt);
    }
}

void DesktopProjectListPage::trackFocus(QWidget *now)
{
    if (!now || !m_context) {
        return;
    }
    const auto within = [now](QWidget *area) { return area && (area == now || area->isAncestorOf(now)); };
    if (within(m_timeScopeFilter)) {
        m_context->setFocusedElement(establishDateFocusKey);
    } else if (within(m_projectName)) {
        m_context->setFocusedElement(projectNameFocusKey);
    } else if (within(m_clientName)) {
        m_context->setFocusedElement(clientNameFocusKey);
    }
}

// ---- actions ----

void DesktopProjectListPage::applyTimeScope(const DesktopTimeScope &scope)
{
    m_timeScope = scope;
    m_timeScopeFilter->setScope(scope);
    clearHighlight();
    ignoringFailure(
        m_controller->applyQuery(m_controller->query().withDateRange(beginOf(scope), endOf(scope))));
    save();
}

void DesktopProjectListPage::search()
{
    QWidget *focused = QApplication::focusWidget();
    if (focused && m_filterPanel->isAncestorOf(focused)) {
        focused->clearFocus();
    }
    clearHighlight();
    DesktopProjectListQuery::Changes changes;
    changes.pageNum = 1;
    changes.projectName = m_projectName->text();
    changes.clientName = m_clientName->text();
    changes.approveStatus = m_approveDraft;
    changes.invoiceStatus = m_invoiceDraft;
    changes.receiptStatus = m_receiptDraft;
    ignoringFailure(m_controller->applyQuery(m_controller->query().copyWith(changes)));
    save();
}

void DesktopProjectListPage::reset()
{
    QWidget *focused = QApplication::focusWidget();
    if (focused && m_filterPanel->isAncestorOf(focused)) {
        focused->clearFocus();
    }
    m_projectName->setText(QString());
    m_clientName->setText(QString());
    m_highlighted.reset();
    m_table->setSelectedId(std::nullopt);
    m_approveDraft.clear();
    m_invoiceDraft.clear();
    m_receiptDraft.clear();
    m_approveSelect->setValue(QString());
    m_invoiceSelect->setValue(QString());
    m_receiptSelect->setValue(QString());
    m_context->setSelectedRow(std::nullopt);
    // The reset query is in place before its load is awaited.
    ignoringFailure(m_controller->resetQuery());
    const DesktopProjectListQuery &query = m_controller->query();
    m_timeScope =
        scopeOfRange(rangeOf(query.beginTime.value_or(QString()), query.endTime.value_or(QString())));
    m_timeScopeFilter->setScope(m_timeScope);
    save();
}

void DesktopProjectListPage::changePage(int page, int pageSize)
{
    clearHighlight();
    DesktopProjectListQuery::Changes changes;
    changes.pageNum = page;
    changes.pageSize = pageSize;
    ignoringFailure(m_controller->applyQuery(m_controller->query().copyWith(changes)));
    save();
}

void DesktopProjectListPage::sortBy(const QString &key)
{
    clearHighlight();
    ignoringFailure(m_controller->setOrderBy(key));
    save();
}

void DesktopProjectListPage::toggleFilters()
{
    m_filtersShown = !m_filtersShown;
    m_workspace->setFiltersShown(m_filtersShown);
    rebuildToolbar();
}

void DesktopProjectListPage::startExport()
{
    if (m_exportRun->isRunning() || !m_inputs.mayExport) {
        return;
    }
    runExport(this);
}

QCoro::Task<void> DesktopProjectListPage::runExport(QPointer<DesktopProjectListPage> self)
{
    QPointer<DesktopProjectListController> controller = self->m_controller;
    QPointer<DesktopListExportRun> run = self->m_exportRun;
    const DesktopSaveLocationChooser chooser = self->m_chooser;
    const std::function<bool()> mayExport = [self] { return self && self->m_inputs.mayExport; };
    try {
        const DesktopProjectListExportOutcome outcome =
            co_await runDesktopProjectListExport(controller, run, mayExport, chooser);
        if (self && outcome == DesktopProjectListExportOutcome::saved) {
            DesktopToast::showSuccess(self, DesktopProjectListExport::listName() + QStringLiteral("已导出"));
        }
    } catch (...) {
        if (self) {
            DesktopToast::showError(self, desktopFailureText(std::current_exception()));
        }
    }
}

// ---- the detail dialog ----

void DesktopProjectListPage::openDetail(const QString &projectId)
{
    if (m_detailOpen || projectId.isEmpty()) {
        return;
    }
    runDetail(this, projectId);
}

QCoro::Task<void> DesktopProjectListPage::runDetail(QPointer<DesktopProjectListPage> self, QString projectId)
{
    self->m_detailOpen = true;
    const DesktopWorkspaceContextSnapshot &snapshot = self->m_context->snapshot();
    const double offset = snapshot.selectedRowId() == projectId ? snapshot.detailScrollOffset() : 0;
    self->m_detailScrollTarget = offset;
    self->m_recordDetailScroll = false;
    self->m_context->setDetailScrollOffset(offset);
    self->startDetailLoad(projectId);
    self->save();

    DesktopProjectListPage *page = self.data();
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const auto build = [page](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopDetailDialog(QStringLiteral("项目详情"));
        dialog->setObjectName(QStringLiteral("desktop-project-detail-dialog"));
        dialog->setDialogWidth(720);
        dialog->setDialogHeight(720);
        dialog->setCloseLabel(QStringLiteral("关闭"));
        QPointer<DesktopModalRoute> guardedRoute(route);
        dialog->setOnClose([guardedRoute] {
            if (guardedRoute) {
                guardedRoute->close();
            }
        });
        QPointer<DesktopProjectListPage> guardedPage(page);
        dialog->setOnRetry([guardedPage] {
            if (guardedPage && guardedPage->m_highlighted) {
                guardedPage->startDetailLoad(*guardedPage->m_highlighted);
            }
        });
        connect(dialog->contentScrollArea()->verticalScrollBar(), &QScrollBar::valueChanged, dialog,
                [guardedPage](int value) {
                    if (guardedPage && guardedPage->m_recordDetailScroll && guardedPage->m_context) {
                        guardedPage->m_context->setDetailScrollOffset(value);
                    }
                });
        page->m_detailDialog = dialog;
        page->m_detailRoute = route;
        page->m_detailContentId.reset();
        page->syncDetailDialog();
        return dialog;
    };
    auto shown = showDesktopModalDialog<bool>(page, build);
    co_await shown;
    if (!self) {
        co_return;
    }
    self->m_detailOpen = false;
    ++self->m_detailGeneration;
    self->m_recordDetailScroll = false;
    self->m_detailDialog = nullptr;
    self->m_detailRoute = nullptr;
    self->m_detailContentId.reset();
}

void DesktopProjectListPage::startDetailLoad(const QString &projectId)
{
    const quint64 generation = ++m_detailGeneration;
    m_highlighted = projectId;
    m_table->setSelectedId(m_highlighted);
    m_context->setSelectedRow(projectId);
    runDetailLoad(this, projectId, generation);
}

QCoro::Task<void> DesktopProjectListPage::runDetailLoad(QPointer<DesktopProjectListPage> self,
                                                        QString projectId, quint64 generation)
{
    QPointer<DesktopProjectListController> controller = self->m_controller;
    co_await ignoringFailure(controller->loadDetail(projectId));
    if (!self || !controller) {
        co_return;
    }
    const auto current = [self, generation] {
        return self && self->m_detailOpen && self->m_detailGeneration == generation;
    };
    if (!current()) {
        co_return;
    }
    if (!controller->detailError()) {
        self->loadApprovalSection(projectId);
    }
    QTimer::singleShot(0, self, [self, current] {
        if (!current()) {
            return;
        }
        if (self->m_detailDialog) {
            QScrollBar *bar = self->m_detailDialog->contentScrollArea()->verticalScrollBar();
            bar->setValue(std::clamp(int(self->m_detailScrollTarget), 0, std::max(0, bar->maximum())));
        }
        self->m_recordDetailScroll = true;
    });
}

void DesktopProjectListPage::loadApprovalSection(const QString &projectId)
{
    if (m_approval) {
        ignoringFailure(m_approval->loadBusinessEntry(
            ApprovalDetailEntry::business(projectId, projectBusinessKey, true)));
    }
}

void DesktopProjectListPage::syncDetailDialog()
{
    DesktopDetailDialog *dialog = m_detailDialog;
    if (!dialog || !m_controller) {
        return;
    }
    const std::optional<DesktopProjectDetail> &detail = m_controller->detail();
    if (m_controller->isDetailLoading()) {
        dialog->setMessage(std::nullopt);
        dialog->setState(DesktopDetailDialogState::Loading);
        return;
    }
    if (const std::optional<QString> &error = m_controller->detailError()) {
        dialog->setMessage(*error);
        dialog->setState(DesktopDetailDialogState::Error);
        return;
    }
    if (!detail) {
        dialog->setMessage(std::nullopt);
        dialog->setState(DesktopDetailDialogState::Empty);
        return;
    }
    const DesktopProjectListRow row = detail->row;
    if (m_detailContentId != row.projectId) {
        QPointer<DesktopProjectListPage> self(this);
        auto *section = new DesktopProjectApprovalSection(m_approval, [self] {
            if (self && self->m_highlighted) {
                self->loadApprovalSection(*self->m_highlighted);
            }
        });
        dialog->setContent(buildDesktopProjectDetailContent(
            row, partyKinds(), desktopLabelMapOf(m_controller->invoiceStatusLabels()), section));
        m_detailContentId = row.projectId;
    }

    const bool wantsEdit = bool(m_inputs.edit);
    const bool wantsDelete = m_inputs.mayDelete;
    if (wantsEdit != bool(m_detailEditButton) || wantsDelete != bool(m_detailDeleteButton)) {
        QPointer<DesktopProjectListPage> self(this);
        QList<QWidget *> actions;
        if (wantsEdit) {
            if (!m_detailEditButton) {
                m_detailEditButton =
                    new DesktopButton(QStringLiteral("编辑项目"), DesktopButton::Variant::Outlined);
                m_detailEditButton->setObjectName(QStringLiteral("desktop-project-detail-edit"));
                m_detailEditButton->setIconName(QStringLiteral("edit"));
                m_detailEditButton->setOnPressed([self] {
                    if (!self || !self->m_controller || !self->m_controller->detail() ||
                        !self->m_inputs.edit) {
                        return;
                    }
                    const DesktopProjectListRow project = self->m_controller->detail()->row;
                    const auto callback = self->m_inputs.edit;
                    if (self->m_detailRoute) {
                        self->m_detailRoute->close();
                    }
                    callback(project);
                });
            }
            actions.append(m_detailEditButton);
        }
        if (wantsDelete) {
            if (!m_detailDeleteButton) {
                m_detailDeleteButton =
                    new DesktopButton(QStringLiteral("删除项目"), DesktopButton::Variant::Filled);
                m_detailDeleteButton->setObjectName(QStringLiteral("desktop-project-detail-delete"));
                m_detailDeleteButton->setIconName(QStringLiteral("delete_outline"));
                m_detailDeleteButton->setToneColor(DesktopPalette::error);
                m_detailDeleteButton->setOnPressed([self] {
                    if (!self || !self->m_controller || !self->m_controller->detail()) {
                        return;
                    }
                    const DesktopProjectListRow project = self->m_controller->detail()->row;
                    self->confirmDelete({project.projectId}, true, project.projectName);
                });
            }
            actions.append(m_detailDeleteButton);
        }
        // Buttons left out are deleted by the dialog.
        dialog->setActions(actions);
    }
    if (m_detailDeleteButton) {
        m_detailDeleteButton->setActive(!busy());
    }
    dialog->setMessage(std::nullopt);
    dialog->setState(DesktopDetailDialogState::Content);
}

// ---- delete ----

void DesktopProjectListPage::deleteSelected()
{
    QStringList ids(m_selectedIds.cbegin(), m_selectedIds.cend());
    ids.sort();
    confirmDelete(ids, false, QString());
}

void DesktopProjectListPage::confirmDelete(QStringList ids, bool single, QString projectName)
{
    if (ids.isEmpty() || !m_inputs.mayDelete || busy() || m_deleteDialogOpen) {
        return;
    }
    runDeleteConfirmation(this, std::move(ids), single, std::move(projectName));
}

QCoro::Task<void> DesktopProjectListPage::runDeleteConfirmation(QPointer<DesktopProjectListPage> self,
                                                                QStringList ids, bool single,
                                                                QString projectName)
{
    self->m_deleteDialogOpen = true;
    const QString title = single ? QStringLiteral("删除项目") : QStringLiteral("批量删除项目");
    const QString text = single ? QStringLiteral("确定删除项目“") + projectName + QStringLiteral("”吗？")
                                : QStringLiteral("确定删除当前页选中的 %1 个项目吗？").arg(ids.size());
    struct Request
    {
        QString title;
        QString text;
        QStringList ids;
        bool single;
    };
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression
    // twice. This frame keeps the request alive until the dialog has closed.
    const auto kept = std::make_unique<const Request>(Request{title, text, ids, single});
    const Request *request = kept.get();
    DesktopProjectListPage *page = self.data();
    const auto build = [page, request](DesktopModalRoute *route) -> QWidget * {
        const QString title = request->title;
        const QString text = request->text;
        const QStringList ids = request->ids;
        const bool single = request->single;
        auto *dialog = new DesktopModalDialog(title, DesktopModalPresentation::Confirmation);
        dialog->setObjectName(QStringLiteral("desktop-project-delete-dialog"));
        dialog->setMessage(text);
        dialog->setConfirmLabel(QStringLiteral("删除"));
        dialog->setTone(DesktopModalActionTone::Danger);
        dialog->setDialogWidth(480);
        QPointer<DesktopModalRoute> guardedRoute(route);
        QPointer<DesktopModalDialog> guardedDialog(dialog);
        QPointer<DesktopProjectListPage> guardedPage(page);
        dialog->setOnCancel([guardedRoute, guardedDialog] {
            if (guardedRoute && guardedDialog && !guardedDialog->isBusy()) {
                guardedRoute->close();
            }
        });
        dialog->setOnConfirm([guardedPage, guardedDialog, guardedRoute, text, ids, single] {
            if (!guardedPage || !guardedDialog || guardedDialog->isBusy()) {
                return;
            }
            if (!guardedPage->m_inputs.mayDelete) {
                guardedDialog->setMessage(QStringLiteral("当前无删除权限"));
                return;
            }
            guardedDialog->setBusy(true);
            guardedDialog->setMessage(text);
            runDelete(guardedPage, guardedDialog, guardedRoute, ids, single);
        });
        page->m_deleteRoute = route;
        return dialog;
    };
    auto shown = showDesktopModalDialog<bool>(page, build);
    co_await shown;
    if (!self) {
        co_return;
    }
    self->m_deleteDialogOpen = false;
    self->m_deleteRoute = nullptr;
    // A successful delete of the shown project clears the controller's detail.
    if (single && self->m_detailRoute && self->m_controller && !self->m_controller->detail()) {
        self->m_detailRoute->close();
    }
}

QCoro::Task<void> DesktopProjectListPage::runDelete(QPointer<DesktopProjectListPage> self,
                                                    QPointer<DesktopModalDialog> dialog,
                                                    QPointer<DesktopModalRoute> route, QStringList ids,
                                                    bool single)
{
    QPointer<DesktopProjectListController> controller = self->m_controller;
    self->m_deleteRunning = true;
    std::exception_ptr failure;
    try {
        if (single) {
            co_await controller->remove(ids.front());
        } else {
            co_await controller->removeMany(ids);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        self->m_deleteRunning = false;
    }
    if (failure) {
        if (dialog) {
            dialog->setBusy(false);
            dialog->setMessage(desktopFailureText(failure));
        }
        co_return;
    }
    if (self) {
        self->m_highlighted.reset();
        self->m_selectedIds.clear();
        self->save();
        self->m_context->setSelectedRow(std::nullopt);
        self->rebuild();
    }
    if (route) {
        route->close();
    }
}
