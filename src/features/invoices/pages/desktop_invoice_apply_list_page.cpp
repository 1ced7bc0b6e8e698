#include "features/invoices/pages/desktop_invoice_apply_list_page.h"

#include "core/async/ignoring_failure.h"
#include "core/dict/desktop_dictionary_labels.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approve_status_tone.h"
#include "features/invoices/desktop_invoice_apply_list_controller.h"
#include "features/invoices/pages/desktop_invoice_apply_detail_content.h"
#include "features/invoices/pages/desktop_invoice_apply_totals.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "kit/table/desktop_tag_cell.h"

#include <QtCore/QTimer>

namespace {

using Controller = DesktopInvoiceApplyListController;
using FilterOption = DesktopListFilterSpec::Option;

const QString approveStatusKey = QStringLiteral("approveStatus");
const QString issuerKey = QStringLiteral("invoiceIssuerId");

struct ColumnSpec
{
    const char *key;
    const char *title;
    qreal width;
    bool shownByDefault;
    // Empty: the column does not sort.
    const char *sortName;
    int maxLines;
};

// The approval column comes last.
const QList<ColumnSpec> &columnSpecs()
{
    static const QList<ColumnSpec> specs{
        {"issuer", "开票主体", 180, true, "", 1},
        {"type", "类型", 120, true, "applyType", 1},
        {"applicant", "申请人", 120, true, "", 1},
        {"time", "提交时间", 160, true, "createTime", 2},
        {"title", "开票抬头", 180, true, "invoiceTitle", 1},
        {"tax", "税号", 180, true, "taxNo", 1},
        {"summary", "开票类目", 420, false, "", 8},
        {"projects", "关联项目", 240, false, "", 8},
        {"amount", "开票金额", 120, true, "invoiceAmount", 1},
        {"approval", "审批状态", 110, true, "approveStatus", 1},
    };
    return specs;
}

QList<ColumnSpec> shownSpecs(bool approvalsVisible)
{
    QList<ColumnSpec> specs = columnSpecs();
    if (!approvalsVisible) {
        specs.removeLast();
    }
    return specs;
}

QString summaryCell(const DesktopInvoiceApplyListRow &row)
{
    QStringList lines;
    for (const DesktopInvoiceApplySummaryItem &item : row.summaryItems()) {
        lines.append(QStringList{item.invoiceItem, desktopInvoiceTypeLabel(item.invoiceType),
                                 desktopPaymentStageLabel(item.invoiceStage),
                                 desktopTaxRateLabel(item.taxRate), item.invoiceAmount}
                         .join(QStringLiteral(" / ")));
    }
    return lines.join(QLatin1Char('\n'));
}

QString cellOf(const DesktopInvoiceApplyListRow &row, const QString &key)
{
    if (key == QLatin1String("issuer")) {
        return row.invoiceIssuerName;
    }
    if (key == QLatin1String("type")) {
        return desktopInvoiceApplyTypeLabel(row.applyType);
    }
    if (key == QLatin1String("applicant")) {
        return row.createByName;
    }
    if (key == QLatin1String("time")) {
        return DesktopInvoiceApplyListPage::timeCell(row.createTime);
    }
    if (key == QLatin1String("title")) {
        return row.invoiceTitle;
    }
    if (key == QLatin1String("tax")) {
        return row.taxNo;
    }
    if (key == QLatin1String("summary")) {
        return summaryCell(row);
    }
    if (key == QLatin1String("projects")) {
        return splitDesktopInvoiceSummary(row.projectNames).join(QLatin1Char('\n'));
    }
    if (key == QLatin1String("amount")) {
        return row.invoiceAmount;
    }
    return desktopApproveStatusLabel(row.approveStatus);
}

QList<DesktopListColumnSpec> columnsOf(bool approvalsVisible)
{
    QList<DesktopListColumnSpec> columns;
    for (const ColumnSpec &spec : shownSpecs(approvalsVisible)) {
        DesktopListColumnSpec column;
        column.key = QLatin1String(spec.key);
        column.title = QString::fromUtf8(spec.title);
        column.width = spec.width;
        column.shownByDefault = spec.shownByDefault;
        column.sortName = QLatin1String(spec.sortName);
        column.sortable = !column.sortName.isEmpty();
        column.maxLines = spec.maxLines;
        if (column.key == QLatin1String("issuer")) {
            column.textAlign = Qt::AlignLeft | Qt::AlignVCenter;
        }
        if (column.key == QLatin1String("type")) {
            column.cellBuilder = desktopTagCell([](const QString &) { return DesktopTagTone::Primary; });
        }
        if (column.key == QLatin1String("approval")) {
            column.cellBuilder = desktopTagCell(&desktopApproveStatusLabelTone);
        }
        columns.append(column);
    }
    return columns;
}

DesktopListFilterSpec::Select select(const QString &key, const QString &label, const QString &focusKey,
                                     QList<FilterOption> options)
{
    DesktopListFilterSpec::Select select;
    select.key = key;
    select.label = label;
    select.objectName = focusKey + QStringLiteral("-filter");
    select.focusKey = focusKey;
    select.options = std::move(options);
    select.inputWidth = 160;
    return select;
}

DesktopListFilterSpec::Text text(const QString &key, const QString &label, const QString &focusKey)
{
    DesktopListFilterSpec::Text text;
    text.key = key;
    text.label = label;
    text.objectName = focusKey + QStringLiteral("-filter");
    text.focusKey = focusKey;
    text.inputWidth = 200;
    return text;
}

} // namespace

const QStringList &DesktopInvoiceApplyListPage::columnKeys()
{
    static const QStringList keys = [] {
        QStringList result;
        for (const ColumnSpec &spec : columnSpecs()) {
            result.append(QLatin1String(spec.key));
        }
        return result;
    }();
    return keys;
}

QString DesktopInvoiceApplyListPage::timeCell(const QString &createTime)
{
    QString cell = createTime;
    const qsizetype blank = cell.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        cell[blank] = QLatin1Char('\n');
    }
    return cell;
}

DesktopListPageDefinition
DesktopInvoiceApplyListPage::definitionOf(const DesktopInvoiceApplyListPageInputs &inputs,
                                          const std::shared_ptr<Shared> &shared)
{
    QPointer<Controller> controller = inputs.controller;
    QPointer<DesktopApprovalDetailController> approval = inputs.approvalDetail;
    // The controller sums up the totals and knows what the user may see before the first load.
    if (controller) {
        controller->enableSummary();
        controller->setApprovalVisibility(inputs.approvalsVisible);
    }
    // The table's columns stay those of the visibility the page was built with: every row holds one
    // cell per column.
    const bool approvalColumn = inputs.approvalsVisible;
    const DesktopProjectManagementReadPolicy &policy =
        inputs.readPolicy ? *inputs.readPolicy : DesktopProjectManagementReadPolicy::factory();

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("invoice-apply-list");
    definition.listTitle = QStringLiteral("发票申请列表");
    definition.refreshLabel = QStringLiteral("刷新发票申请列表");
    definition.emptyLabel = QStringLiteral("暂无发票申请");
    definition.rowNumberWidth = 70;
    definition.rowHeight = 65;
    definition.rowChangeActions = true;
    definition.deletesInCheckOrder = true;
    definition.savesAfterFirstLoad = [shared] { return !shared->approvalsVisible; };
    definition.restoring = [shared](QMap<QString, QString> &filters, QString &sortColumn,
                                    QString &sortDirection) {
        if (shared->approvalsVisible) {
            return;
        }
        filters.insert(approveStatusKey, QString());
        filters.insert(QStringLiteral("draft.") + approveStatusKey, QString());
        if (sortColumn == approveStatusKey) {
            sortColumn.clear();
            sortDirection.clear();
        }
    };

    definition.overview = [controller](DesktopListPage &) -> QWidget * {
        return new DesktopInvoiceApplyTotalsOverview(controller);
    };
    definition.summary = [controller, approval](DesktopListPage &page) -> QWidget * {
        // Called while the page is being built; the selection runs only later.
        QPointer<DesktopInvoiceApplyListPage> self(static_cast<DesktopInvoiceApplyListPage *>(&page));
        DesktopInvoiceApplyIssuerOverview::Selection selection;
        selection.choosing = [self](const QString &issuerId) {
            if (self) {
                self->setSelectDraft(issuerKey, issuerId);
                self->clearCurrentRow();
            }
        };
        selection.applied = [self] {
            if (self) {
                self->savePageState();
            }
        };
        auto *issuers = new DesktopInvoiceApplyIssuerOverview(controller, selection);
        if (approval) {
            QPointer<DesktopInvoiceApplyIssuerOverview> guarded(issuers);
            QObject::connect(approval, &ChangeNotifier::changed, issuers, [guarded] {
                if (guarded) {
                    guarded->refresh();
                }
            });
        }
        return issuers;
    };

    // The totals, the filters and the issuer cards stand above the table: on a short window the page
    // scrolls rather than leave the table a row or two.
    definition.minimumBodyHeight = 320;

    DesktopListFilterSpec &filters = definition.filters;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = QStringLiteral("发票提交时间");
    scope.customLabel = QStringLiteral("自定义范围");
    scope.objectName = QStringLiteral("invoice-apply-date-filter");
    scope.focusKey = dateFocusKey;
    scope.labelWidth = 96;
    scope.startsAtCurrentYear = true;
    filters.timeScope = scope;
    filters.resetKeepsPageSize = true;

    filters.texts = {text(QStringLiteral("projectName"), QStringLiteral("项目名称"), projectFocusKey),
                     text(QStringLiteral("invoiceTitle"), QStringLiteral("开票抬头"), titleFocusKey)};

    DesktopListFilterSpec::Select type =
        select(QStringLiteral("applyType"), QStringLiteral("类型"), typeFocusKey,
               {{QStringLiteral("project"), QStringLiteral("项目开票")},
                {QStringLiteral("no_project"), QStringLiteral("无项目开票")}});
    type.placeholder = QStringLiteral("请选择类型");
    DesktopListFilterSpec::Select issuer = select(issuerKey, QStringLiteral("开票主体"), issuerFocusKey, {});
    issuer.placeholder = QStringLiteral("全部主体");
    issuer.dynamicOptions = [controller] {
        QList<FilterOption> options;
        if (controller) {
            for (const invoicelist::DesktopInvoiceIssuer &option : controller->issuers()) {
                options.append({option.issuerId, option.issuerName});
            }
        }
        return options;
    };
    issuer.available = [controller] { return controller && !controller->isLoadingIssuers(); };
    DesktopListFilterSpec::Select status =
        select(approveStatusKey, QStringLiteral("审批状态"), statusFocusKey,
               {{QStringLiteral("not_submitted"), QStringLiteral("未提交")},
                {policy.approvingStatusCode, QStringLiteral("审批中")},
                {QStringLiteral("approved"), QStringLiteral("已通过")},
                {QStringLiteral("rejected"), QStringLiteral("已驳回")}});
    status.shown = [shared] { return shared->approvalsVisible; };
    filters.selects = {type, issuer, status};

    DesktopListFilterSpec::NumberRange amount;
    amount.label = QStringLiteral("开票金额");
    amount.objectName = QStringLiteral("invoice-apply-amount-filter");
    amount.minimumKey = QStringLiteral("minimumAmount");
    amount.maximumKey = QStringLiteral("maximumAmount");
    amount.minimumFocusKey = minimumFocusKey;
    amount.maximumFocusKey = maximumFocusKey;
    filters.numberRange = amount;
    filters.order = {type.key,
                     QStringLiteral("projectName"),
                     QStringLiteral("invoiceTitle"),
                     issuer.key,
                     amount.minimumKey,
                     status.key};

    DesktopListFilterSpec::Note issuerFailure;
    issuerFailure.objectName = QStringLiteral("invoice-apply-issuer-error");
    issuerFailure.shown = [controller] { return controller && controller->issuersError().has_value(); };
    issuerFailure.errorText = [controller] {
        return controller ? controller->issuersError().value_or(QString()) : QString();
    };
    issuerFailure.action = [controller] {
        if (controller) {
            ignoringFailure(controller->loadIssuers());
        }
    };
    filters.notes = {issuerFailure};

    definition.columns = [approvalColumn] { return columnsOf(approvalColumn); };
    definition.rows = [controller, approvalColumn] {
        QList<DesktopTableRowData> rows;
        if (!controller) {
            return rows;
        }
        const QList<ColumnSpec> shown = shownSpecs(approvalColumn);
        for (const DesktopInvoiceApplyListRow &row : controller->rows()) {
            QStringList cells;
            for (const ColumnSpec &column : shown) {
                cells.append(cellOf(row, QLatin1String(column.key)));
            }
            cells.append(QString());
            rows.append({row.invoiceApplyId, cells, row.invoiceTitle});
        }
        return rows;
    };
    definition.actionsWidth = 160;
    definition.actionsTooltip = QStringLiteral("查看");

    definition.detail = desktopInvoiceApplyDetailDefinition(controller, approval);

    DesktopListPageDefinition::Delete &remove = definition.remove;
    remove.dialogName = QStringLiteral("invoice-apply-delete-dialog");
    remove.singleTitle = QStringLiteral("删除发票申请");
    remove.batchTitle = QStringLiteral("批量删除发票申请");
    remove.singleText = [](const QString &title) {
        return QStringLiteral("确定删除“") + title + QStringLiteral("”的发票申请吗？");
    };
    remove.batchText = [](int count) {
        return QStringLiteral("确定删除当前页选中的 %1 条发票申请吗？").arg(count);
    };

    const std::optional<DesktopInvoiceApplyExport> given = inputs.exporter;
    definition.runExport = [controller, given, shared](QPointer<DesktopListExportRun> run,
                                                       std::function<bool()> mayExport,
                                                       DesktopSaveLocationChooser chooser) {
        if (!controller) {
            return []() -> QCoro::Task<DesktopListExportOutcome> {
                co_return DesktopListExportOutcome::stopped;
            }();
        }
        DesktopInvoiceApplyExport exporter =
            given ? *given : DesktopInvoiceApplyExport(controller->repository());
        const std::function<bool()> approvalsVisible = [shared] { return shared->approvalsVisible; };
        return runDesktopInvoiceApplyExport(std::move(exporter), controller->query(), approvalsVisible,
                                            std::move(run), std::move(mayExport), std::move(chooser));
    };
    definition.exportName = DesktopInvoiceApplyExport::listName();
    return definition;
}

DesktopInvoiceApplyListPage::DesktopInvoiceApplyListPage(DesktopInvoiceApplyListPageInputs inputs,
                                                         QWidget *parent)
    : DesktopInvoiceApplyListPage(
          inputs, std::make_shared<Shared>(Shared{inputs.controller, inputs.approvalsVisible}), parent)
{}

DesktopInvoiceApplyListPage::DesktopInvoiceApplyListPage(DesktopInvoiceApplyListPageInputs inputs,
                                                         std::shared_ptr<Shared> shared, QWidget *parent)
    : DesktopListPage(definitionOf(inputs, shared), inputs.controller, inputs.context, {}, parent)
    , m_inputs(std::move(inputs))
    , m_shared(std::move(shared))
{
    watch(m_inputs.approvalDetail);
    if (!m_shared->approvalsVisible) {
        // A status kept while approvals were visible is not offered now.
        setSelectDraft(approveStatusKey, QString());
    }
    setActions(actionsOf());
    // The issuer options load beside the first load, which the shared page starts after the frame.
    QPointer<Controller> controller = m_inputs.controller;
    QTimer::singleShot(0, this, [controller] {
        if (controller) {
            ignoringFailure(controller->loadIssuers());
        }
    });
}

DesktopInvoiceApplyListPage::~DesktopInvoiceApplyListPage() = default;

void DesktopInvoiceApplyListPage::setInputs(DesktopInvoiceApplyListPageInputs inputs)
{
    const bool visibilityChanged = inputs.approvalsVisible != m_shared->approvalsVisible;
    m_inputs = std::move(inputs);
    m_shared->approvalsVisible = m_inputs.approvalsVisible;
    setActions(actionsOf());
    if (!visibilityChanged || !m_shared->controller) {
        return;
    }
    const bool reload = m_shared->controller->setApprovalVisibility(m_shared->approvalsVisible);
    if (!m_shared->approvalsVisible) {
        setSelectDraft(approveStatusKey, QString());
        clearSelectFocus(approveStatusKey);
    }
    rebuild();
    QPointer<DesktopInvoiceApplyListPage> self(this);
    QTimer::singleShot(0, this, [self, reload] {
        if (!self) {
            return;
        }
        self->savePageState();
        if (reload && self->m_shared->controller) {
            ignoringFailure(self->m_shared->controller->load());
        }
    });
}

DesktopListPageActions DesktopInvoiceApplyListPage::actionsOf() const
{
    DesktopListPageActions actions;
    actions.mayDelete = m_inputs.mayDelete;
    actions.mayExport = m_inputs.mayExport;
    actions.create = m_inputs.create;
    if (m_inputs.edit) {
        QPointer<Controller> controller = m_inputs.controller;
        const auto edit = m_inputs.edit;
        actions.edit = [controller, edit](const QString &id, DesktopListEditSource) {
            std::optional<DesktopInvoiceApplyListRow> row =
                controller ? controller->rowWithId(id) : std::nullopt;
            if (!row) {
                // The detail's record may have left the page meanwhile; the shell needs only its id.
                DesktopInvoiceApplyListRow shown;
                shown.invoiceApplyId = id;
                row = shown;
            }
            edit(*row);
        };
    }
    return actions;
}
