/*
 * Describes the invoice application list to the shared list page: columns, filters, overview
 * cards, detail, delete and export go into one definition, and two hooks adjust a page once it is
 * built and when new inputs arrive. The definition's callbacks run later than the function that
 * sets them, so they hold the controller through guarded pointers and read the current approval
 * visibility through the binding. The set of columns is the exception, being fixed when the
 * definition is made. Headers and row cells come from the same column table, which keeps them
 * aligned.
 */
#include "features/invoices/pages/desktop_invoice_apply_list_page.h"

#include "core/async/ignoring_failure.h"
#include "core/dict/desktop_dictionary_labels.h"
#include "core/money_amount.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approve_status_tone.h"
#include "features/approvals/pages/desktop_list_approval_visibility.h"
#include "features/approvals/shared/approval_status_vocabulary.h"
#include "features/invoices/desktop_invoice_apply_list_controller.h"
#include "features/invoices/pages/desktop_invoice_apply_detail_content.h"
#include "features/invoices/pages/desktop_invoice_apply_totals.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/table/desktop_tag_cell.h"

#include <QtCore/QTimer>

namespace {

using Controller = DesktopInvoiceApplyListController;
using InvoiceApplyRow = DesktopInvoiceApplyListRow;
using FilterOption = DesktopListFilterSpec::Option;

// Both keys are used in more than one place: as the key of their select, and as the name under
// which the issuer cards and the approval hooks write that select's draft. The two uses must stay
// the same string.
const QString approveStatusKey = QStringLiteral("approveStatus");
const QString issuerKey = QStringLiteral("invoiceIssuerId");

// Gives one line per summary item with its five parts joined by a slash, so three items make three
// lines. An empty part keeps its separators, which leaves the other parts in their places.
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

// Makes a text column whose cell function turns a row into the shown string. The key and the sort
// name are read as Latin-1 and must stay plain ASCII, while the title is read as UTF-8 because it
// holds Chinese text.
DesktopListColumnOf<InvoiceApplyRow> invoiceColumn(const char *key, const char *title, qreal width,
                                                   const char *sortName, int maxLines,
                                                   std::function<QString(const InvoiceApplyRow &)> cell)
{
    DesktopListColumnOf<InvoiceApplyRow> column =
        DesktopListColumnOf<InvoiceApplyRow>::text(QLatin1String(key), QString::fromUtf8(title), width,
                                                   std::move(cell))
            .lines(maxLines);
    // Empty: the column does not sort.
    const QString sortedBy = QLatin1String(sortName);
    return sortedBy.isEmpty() ? std::move(column).unsorted() : std::move(column).sortedBy(sortedBy);
}

// The approval column comes last.
const DesktopListColumnTable<InvoiceApplyRow> &invoiceColumns()
{
    // Built on the first call and then shared by the pages; callers get a const reference. The
    // columns with special looks are named variables because their spec is changed before they are
    // copied into the table at the end.
    static const DesktopListColumnTable<InvoiceApplyRow> columns = [] {
        DesktopListColumnOf<InvoiceApplyRow> issuer =
            invoiceColumn("issuer", "开票主体", 180, "", 1,
                          [](const InvoiceApplyRow &row) { return row.invoiceIssuerName; });
        issuer.spec.textAlign = Qt::AlignLeft | Qt::AlignVCenter;
        DesktopListColumnOf<InvoiceApplyRow> type =
            invoiceColumn("type", "类型", 120, "applyType", 1, [](const InvoiceApplyRow &row) {
                return desktopInvoiceApplyTypeLabel(row.applyType);
            });
        // The tone callback ignores its argument, so each type gets the same tone. The approval
        // column below passes a function that picks the tone instead.
        type.spec.cellBuilder = desktopTagCell([](const QString &) { return DesktopTagTone::Primary; });
        DesktopListColumnOf<InvoiceApplyRow> approval =
            invoiceColumn("approval", "审批状态", 110, "approveStatus", 1, [](const InvoiceApplyRow &row) {
                return desktopApproveStatusLabel(row.approveStatus);
            });
        approval.spec.cellBuilder = desktopTagCell(&desktopApproveStatusLabelTone);
        // The summary and the projects start hidden until the user shows them.
        DesktopListColumnOf<InvoiceApplyRow> summary =
            invoiceColumn("summary", "开票类目", 420, "", 8, &summaryCell);
        summary.spec.shownByDefault = false;
        DesktopListColumnOf<InvoiceApplyRow> projects =
            invoiceColumn("projects", "关联项目", 240, "", 8, [](const InvoiceApplyRow &row) {
                // The project names arrive as one string; they are split and put one below the
                // other, within the eight lines this column allows.
                return splitDesktopInvoiceSummary(row.projectNames).join(QLatin1Char('\n'));
            });
        projects.spec.shownByDefault = false;
        return DesktopListColumnTable<InvoiceApplyRow>({
            issuer,
            type,
            invoiceColumn("applicant", "申请人", 120, "", 1,
                          [](const InvoiceApplyRow &row) { return row.createByName; }),
            invoiceColumn("time", "提交时间", 160, "createTime", 2,
                          [](const InvoiceApplyRow &row) {
                              // The column is given two lines because this cell breaks the time at
                              // its first blank.
                              return DesktopInvoiceApplyListPage::timeCell(row.createTime);
                          }),
            invoiceColumn("title", "开票抬头", 180, "invoiceTitle", 1,
                          [](const InvoiceApplyRow &row) { return row.invoiceTitle; }),
            invoiceColumn("tax", "税号", 180, "taxNo", 1,
                          [](const InvoiceApplyRow &row) { return row.taxNo; }),
            summary,
            projects,
            invoiceColumn(
                "amount", "开票金额", 120, "invoiceAmount", 1,
                [](const InvoiceApplyRow &row) { return MoneyAmount::displayText(row.invoiceAmount); })
                .figure(),
            approval,
        });
    }();
    return columns;
}

// The columns shown: the approval status only while approvals are visible.
DesktopListColumnTable<InvoiceApplyRow> shownColumns(bool approvalsVisible)
{
    // The column specs and the row cells both go through here and must pass the same flag: with
    // approvals there are ten columns, without them nine, and a mismatch would give rows one cell
    // too many or too few.
    return approvalsVisible ? invoiceColumns() : invoiceColumns().without({QStringLiteral("approval")});
}

// Fills what the three selects have in common. The object name comes from the focus key, so
// "invoice-apply-type" gives "invoice-apply-type-filter"; the placeholder, live options and
// availability are set by the caller on the returned value.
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

// Names its input from the focus key in the same way as select(), with a wider field for free
// text.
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

// Taken from the full table, so "approval" is among the keys even while a page hides that column.
const QStringList &DesktopInvoiceApplyListPage::columnKeys()
{
    static const QStringList keys = invoiceColumns().keys();
    return keys;
}

// Only the first blank is replaced: "day time zone" becomes "day" above "time zone". A text
// without a blank, the empty one included, comes back unchanged.
QString DesktopInvoiceApplyListPage::timeCell(const QString &createTime)
{
    QString cell = createTime;
    const qsizetype blank = cell.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        cell[blank] = QLatin1Char('\n');
    }
    return cell;
}

namespace {

using InvoiceApplyPage = DesktopInvoiceApplyListPageBase;
using InvoiceApplyBound = InvoiceApplyPage::Bound;

// Runs once for a page, as the define step of the unit below. The column flag and the policy's
// status code are read here and then stay; the status filter and the export ask the binding again
// at each call, so they follow inputs pushed later.
DesktopListPageDefinition invoiceApplyListDefinition(const InvoiceApplyBound &binding)
{
    // This reference serves the present call only. The callbacks below capture the guarded
    // pointers, the column flag or the binding itself instead of it.
    const DesktopInvoiceApplyListPageInputs &inputs = binding->inputs;
    // Once the controller is gone, the rows and the issuer options come back empty, the issuer
    // select is unavailable and the failure note is hidden.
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
    // Only the approving status code is taken from the policy, for the options of the status
    // filter; without a policy from the shell the factory one supplies it.
    const DesktopProjectManagementReadPolicy &policy =
        inputs.readPolicy ? *inputs.readPolicy : DesktopProjectManagementReadPolicy::factory();

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("invoice-apply-list");
    definition.listTitle = QStringLiteral("发票申请列表");
    definition.refreshLabel = QStringLiteral("刷新发票申请列表");
    definition.emptyLabel = QStringLiteral("暂无发票申请");
    definition.rowNumberWidth = 70;
    definition.rowHeight = 65;
    definition.actionsColumn = DesktopListPageDefinition::ActionsColumn::detailEditDelete;

    definition.overview = [controller](DesktopListPage &) -> QWidget * {
        return new DesktopInvoiceApplyTotalsOverview(controller);
    };
    // Makes the issuer cards and hands them two callbacks into the page. The cast to the page type
    // holds because this definition is used by the unit of that page type alone.
    definition.summary = [controller, approval](DesktopListPage &page) -> QWidget * {
        // Called while the page is being built; the selection runs only later.
        QPointer<InvoiceApplyPage> self(static_cast<InvoiceApplyPage *>(&page));
        // The selection has two steps: choosing puts the issuer into the select's draft and clears
        // the current row, applied keeps the page state. Both test the guard, since the page may
        // be gone when they run.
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
        // The cards refresh whenever the approval detail controller reports a change. They are the
        // context object of the connection, so Qt ends it when they are destroyed.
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

    // The filters and the issuer cards scroll in an area of their own under the totals, so the table
    // below keeps its rows in view instead of the page scrolling to them; three of its double-height
    // rows leave the first row of issuer cards in view at 1600 × 1000.
    definition.useBoardLayout(0.5, 3);

    DesktopListFilterSpec &filters = definition.filters;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = QStringLiteral("发票提交时间");
    scope.customLabel = QStringLiteral("自定义范围");
    scope.objectName = QStringLiteral("invoice-apply-date-filter");
    scope.focusKey = DesktopInvoiceApplyListPage::dateFocusKey;
    scope.labelWidth = 96;
    scope.startsAtCurrentYear = true;
    filters.timeScope = scope;
    filters.resetTo = DesktopListFilterSpec::ResetTo::initialQueryKeepingPageSize;

    filters.texts = {text(QStringLiteral("projectName"), QStringLiteral("项目名称"),
                          DesktopInvoiceApplyListPage::projectFocusKey),
                     text(QStringLiteral("invoiceTitle"), QStringLiteral("开票抬头"),
                          DesktopInvoiceApplyListPage::titleFocusKey)};

    // The option values are the codes that go into the filter, the second strings are what the
    // user reads. Unlike the issuers, these two are fixed and need no loading.
    DesktopListFilterSpec::Select type =
        select(QStringLiteral("applyType"), QStringLiteral("类型"), DesktopInvoiceApplyListPage::typeFocusKey,
               {{QStringLiteral("project"), QStringLiteral("项目开票")},
                {QStringLiteral("no_project"), QStringLiteral("无项目开票")}});
    type.placeholder = QStringLiteral("请选择类型");
    DesktopListFilterSpec::Select issuer =
        select(issuerKey, QStringLiteral("开票主体"), DesktopInvoiceApplyListPage::issuerFocusKey, {});
    issuer.placeholder = QStringLiteral("全部主体");
    // Asked for at each use instead of being copied here: the issuers are requested only after the
    // page is built, so the list may still be empty at this point.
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
        select(approveStatusKey, QStringLiteral("审批状态"), DesktopInvoiceApplyListPage::statusFocusKey,
               ApprovalStatusVocabulary::filterOptions(policy.approvingStatusCode));
    // Comes before the select is copied into the list of selects, so whatever is set on it here is
    // kept. The visibility is a function because it can change while the page is open.
    DesktopListApprovalVisibility::define(definition, status, approveStatusKey,
                                          [binding] { return binding->inputs.approvalsVisible; });
    filters.selects = {type, issuer, status};

    DesktopListFilterSpec::NumberRange amount;
    amount.label = QStringLiteral("开票金额");
    amount.objectName = QStringLiteral("invoice-apply-amount-filter");
    amount.minimumKey = QStringLiteral("minimumAmount");
    amount.maximumKey = QStringLiteral("maximumAmount");
    amount.minimumFocusKey = DesktopInvoiceApplyListPage::minimumFocusKey;
    amount.maximumFocusKey = DesktopInvoiceApplyListPage::maximumFocusKey;
    filters.numberRange = amount;
    // Lists the filters by key in the order they are shown. The amount range stands under its
    // minimum key alone, and the time scope is not part of the list.
    filters.order = {type.key,
                     QStringLiteral("projectName"),
                     QStringLiteral("invoiceTitle"),
                     issuer.key,
                     amount.minimumKey,
                     status.key};

    // The note appears while the controller holds an issuer error, and its action asks for the
    // issuers again. The task's own failure can be ignored there because the note reads the error
    // from the controller.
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

    definition.columns = [approvalColumn] { return shownColumns(approvalColumn).specs(); };
    definition.rows = [controller, approvalColumn] {
        if (!controller) {
            return QList<DesktopTableRowData>();
        }
        // The rows are converted anew on each call. The first function gives the id that
        // identifies a row, the second its title text.
        return shownColumns(approvalColumn)
            .rowsOf(
                controller->rows(), [](const InvoiceApplyRow &row) { return row.invoiceApplyId; },
                [](const InvoiceApplyRow &row) { return row.invoiceTitle; });
    };
    definition.actionsWidth = 160;
    definition.actionsTooltip = QStringLiteral("查看");

    definition.detail = desktopInvoiceApplyDetailDefinition(controller, approval);

    definition.remove = DesktopListPageDefinition::Delete::of(
        QStringLiteral("invoice-apply-delete-dialog"), QStringLiteral("发票申请"), QStringLiteral("条"),
        DesktopListPageDefinition::Delete::Name::beforeNoun);
    definition.remove.order = DesktopListPageDefinition::Delete::Order::ticked;

    // The query is read when an export starts and not when the page is built, so it is the one the
    // list holds at that moment.
    definition.runExport = DesktopListPageDefinition::exportOver(
        controller, inputs.exporter,
        [binding](DesktopInvoiceApplyExport exporter, Controller &list, QPointer<DesktopListExportRun> run,
                  std::function<bool()> mayExport, DesktopSaveLocationChooser chooser) {
            // Handed on as a function and not as a value, so the running export can see that
            // approvals were hidden after it started.
            const std::function<bool()> approvalsVisible = [binding] {
                return binding->inputs.approvalsVisible;
            };
            return runDesktopInvoiceApplyExport(std::move(exporter), list.query(), approvalsVisible,
                                                std::move(run), std::move(mayExport), std::move(chooser));
        });
    definition.exportName = DesktopInvoiceApplyExport::listName();
    return definition;
}

// One unit serves each page: it holds functions only, and the page they work on comes in as an
// argument. Being static, it outlives the pages that were given a reference to it.
const InvoiceApplyPage::Unit &invoiceApplyListUnit()
{
    static const InvoiceApplyPage::Unit unit{
        .define = &invoiceApplyListDefinition,
        .built =
            [](InvoiceApplyPage &page) {
                page.watch(page.inputs().approvalDetail);
                if (!page.inputs().approvalsVisible) {
                    // A status kept while approvals were visible is not offered now.
                    page.setSelectDraft(approveStatusKey, QString());
                }
                // The issuer options load beside the first load, which the shared page starts after the
                // frame.
                QPointer<Controller> controller = page.inputs().controller;
                // The page is the context of the timer, so Qt drops the call when the page is
                // destroyed before the event loop gets to it. The controller has its own guard, as
                // it may go first.
                QTimer::singleShot(0, &page, [controller] {
                    if (controller) {
                        ignoringFailure(controller->loadIssuers());
                    }
                });
            },
        // A change of the approval visibility empties the status draft and, after the frame, keeps the
        // page state and reloads when the query lost its approval filter or sort; a running export
        // whose right or approval visibility changed is cancelled by the export itself.
        .adopt =
            [](InvoiceApplyPage &page, const DesktopInvoiceApplyListPageInputs &before) {
                // At this point the page already holds the new inputs and before holds the old
                // ones. A push that leaves the approval visibility as it was changes nothing here,
                // so a status the user has drafted survives it.
                const bool visible = page.inputs().approvalsVisible;
                if (visible == before.approvalsVisible || !page.binding()->controller) {
                    return;
                }
                page.followFilterOffer(
                    approveStatusKey, visible,
                    DesktopListApprovalVisibility::reloadAfter(page.binding()->controller, visible));
            },
    };
    return unit;
}

} // namespace

// The behaviour comes from the unit; this class adds only the focus keys and the two static
// helpers.
DesktopInvoiceApplyListPage::DesktopInvoiceApplyListPage(DesktopInvoiceApplyListPageInputs inputs,
                                                         QWidget *parent)
    : DesktopInvoiceApplyListPageBase(invoiceApplyListUnit(), std::move(inputs), parent)
{}

DesktopInvoiceApplyListPage::~DesktopInvoiceApplyListPage() = default;
