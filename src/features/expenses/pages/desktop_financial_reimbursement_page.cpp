/*
 * Defines the page that lists reimbursement details, mostly as data: reviewDefinition fills a list
 * page definition with filters, summary cards, columns, a detail view, a delete action, batch
 * payment and export, and the constructor hands it to the base page through a static unit. The
 * callbacks in that definition run long after it is built, so they hold the bound page state or
 * guarded pointers and read rights, rows and busy state when they are called. Queries, selection,
 * deletion and export go through the controller. A card click and a finished delete both clear the
 * current row and save the page state.
 */
#include "features/expenses/pages/desktop_financial_reimbursement_page.h"

#include "core/async/ignoring_failure.h"
#include "core/dict/invoice_status_vocabulary.h"
#include "core/errors.h"
#include "features/expenses/desktop_financial_reimbursement_columns.h"
#include "features/expenses/desktop_financial_reimbursement_controller.h"
#include "features/finance_actions/desktop_financial_batch_payment.h"
#include "features/finance_actions/pages/desktop_financial_batch_payment_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/list/desktop_list_summary_cards.h"
#include "kit/list_page/desktop_list_payable_selection.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QLabel>

namespace {

using ReviewController = DesktopFinancialReimbursementController;
using ReviewRow = DesktopFinancialReimbursementRow;
using ReviewPage = DesktopFinancialReimbursementPageBase;
using ReviewBound = ReviewPage::Bound;

namespace Labels = DesktopFinancialReimbursementLabels;

// One key names the payment select, its place in the filter order and the draft that a card click
// updates; the three must agree for the select to follow the cards.
const QString paymentKey = QStringLiteral("payment");

// The review page behind the list page its definition was handed.
ReviewPage *reviewPageOf(const QPointer<DesktopListPage> &page)
{
    // The cast is unchecked, so the page must be one built from this file's definition. A guard
    // whose page is gone yields null, so test the page before using the result.
    return static_cast<ReviewPage *>(page.data());
}

const DesktopListColumnTable<ReviewRow> &reviewTextColumns()
{
    // The list columns, the detail fields, columnKeys and cellsOf all draw on this one table,
    // which keeps titles, keys and cells in the same order.
    return DesktopFinancialReimbursementColumns::textColumns();
}

// Whether a card, a tick or a write may start: the list neither loads, changes nor selects all.
bool reviewIdle(const QPointer<ReviewController> &controller)
{
    // A controller that is gone counts as not idle, so whatever asks here is turned off instead of
    // reaching through a null pointer.
    return controller && !controller->isBusy() && !controller->isSelectingAll();
}

// The four totals of the filter as cards, at most four a row, each as wide as the row allows; the
// paid and unpaid ones switch the payment filter, the first two clear it.
QWidget *reviewCards(QPointer<ReviewController> controller, DesktopListPage &page)
{
    // The card callbacks outlive this call, so they capture a guard on the page and not the
    // reference.
    QPointer<DesktopListPage> shown(&page);
    using Summary = DesktopFinancialReimbursementSummary;
    // Turns a pointer to a summary member into a getter for one card: amount(&Summary::paidAmount)
    // reads paidAmount from the controller's current summary at every call. A missing controller,
    // a missing summary and a missing amount all reach Labels::money as nullopt, so the three
    // cases look the same on the card.
    const auto amount = [controller](std::optional<QString> Summary::*member) {
        return [controller, member] {
            const std::optional<Summary> summary = controller ? controller->summary() : std::nullopt;
            return Labels::money(summary ? (*summary).*member : std::nullopt);
        };
    };
    // A dash stands for "no summary yet", while a summary that counts no reimbursements shows 0;
    // the two must stay distinct.
    const auto count = [controller] {
        const std::optional<Summary> summary = controller ? controller->summary() : std::nullopt;
        return summary ? QString::number(summary->reimbursementCount) : QStringLiteral("-");
    };
    DesktopListSummaryCards::Source source =
        DesktopListSummaryCards::Source::summaryOf(controller, &ReviewController::loadSummary);
    // Reads the payment status from the query and not from the last click, so a filter set through
    // the payment select counts for the cards too.
    source.applied = [controller] { return controller ? controller->query().paymentStatus : QString(); };
    source.idle = [controller] { return reviewIdle(controller); };
    source.apply = [controller, shown](const QString &filter) {
        if (!controller || !shown) {
            return;
        }
        // The current row is dropped before the filter changes, since it may not be among the rows
        // of the new result.
        reviewPageOf(shown)->clearCurrentRow();
        ignoringFailure(controller->filterPayment(filter));
        // The payment select follows the card.
        if (shown && controller) {
            // Both guards are tested again because the filter call may run code that destroys the
            // page or the controller. The draft takes its value from the query, not from the
            // clicked filter, so the select shows what the controller really holds.
            shown->setSelectDraft(paymentKey, controller->query().paymentStatus);
            reviewPageOf(shown)->savePageState();
        }
    };
    DesktopListSummaryCards::Look look;
    look.maxColumns = 4;
    look.fullValueSize = 24;
    look.cardStem = QStringLiteral("financial-reimbursement-card-");
    // The third string of each card is the payment filter it applies, empty for none. "paid" and
    // "unpaid" must match the option values of the payment select in reviewFilters, because a
    // click writes the resulting status into that select.
    return new DesktopListSummaryCards(
        QStringLiteral("financial-reimbursement-summary"),
        {{QStringLiteral("报销总金额"), QStringLiteral("total"), QString(), false,
          amount(&Summary::totalAmount)},
         {QStringLiteral("报销笔数"), QStringLiteral("count"), QString(), false, count},
         {QStringLiteral("已付报销"), QStringLiteral("paid"), QStringLiteral("paid"), false,
          amount(&Summary::paidAmount)},
         {QStringLiteral("未付报销"), QStringLiteral("unpaid"), QStringLiteral("unpaid"), false,
          amount(&Summary::unpaidAmount)}},
        std::move(source), std::move(look));
}

// "已选 N 条": the payable reimbursements selected across the pages.
QWidget *reviewSelectionNote(const ReviewBound &bound)
{
    auto *note = new QLabel;
    note->setObjectName(QStringLiteral("financial-reimbursement-selection"));
    note->setTextFormat(Qt::PlainText);
    note->setFont(DesktopThemeFonts::font(13));
    note->setContentsMargins(8, 0, 0, 0);
    // Runs once below for the first state and then on every change the controller reports. The
    // label is the context object of the connection, so Qt drops the connection with the label and
    // the captured raw pointer is not used after that.
    const std::function<void()> sync = [bound, note] {
        note->setVisible(bound->inputs.mayPay);
        const qsizetype count = bound->controller ? bound->controller->selection().size() : 0;
        note->setText(QStringLiteral("已选 %1 条").arg(count));
    };
    if (bound->controller) {
        QObject::connect(bound->controller, &ChangeNotifier::changed, note, sync);
    }
    sync();
    return note;
}

// The review page's work beside its list, as coroutines over a guarded page.
struct FinancialReimbursementWork
{
    // Static, with every argument by value: the coroutine frame keeps its own copies, so nothing
    // it needs after the wait depends on the caller still being there.
    static QCoro::Task<void> remove(QPointer<DesktopListPage> page, ReviewBound bound, QString id);
};

QCoro::Task<void> FinancialReimbursementWork::remove(QPointer<DesktopListPage> page, ReviewBound bound,
                                                     QString id)
{
    QPointer<ReviewController> controller = bound->controller;
    // The right is checked again at the moment of the write, since it may have been withdrawn
    // after the question was shown. The exception reaches whoever awaits the task.
    if (!page || !bound->inputs.mayDeleteDetail || !controller) {
        throw StateError(QStringLiteral("当前无删除权限"));
    }
    // If the deletion fails, the exception leaves the coroutine here: the current row stays and no
    // success message appears. The page may be closed during the wait, hence the second test; by
    // then the row is already deleted and only the page's own follow-up is skipped.
    co_await controller->removeDetail(id);
    if (page) {
        reviewPageOf(page)->clearCurrentRow();
        reviewPageOf(page)->savePageState();
        DesktopToast::showSuccess(page, QStringLiteral("综合报销明细已删除"));
    }
}

// Pairs titles and cells by position, which holds because both come from reviewTextColumns. The
// remark is added separately after the column fields.
QWidget *reviewDetailContent(const ReviewRow &row)
{
    QList<DesktopDetailField *> fields;
    const QList<DesktopListColumnSpec> specs = reviewTextColumns().specs();
    const QStringList cells = DesktopFinancialReimbursementPage::cellsOf(row);
    // Every column, hidden ones too, as plain text.
    for (qsizetype i = 0; i < specs.size(); ++i) {
        // QStringList::value returns an empty string when the index is past the end, so a short
        // cell list would leave a field blank instead of failing.
        fields.append(new DesktopDetailField(specs[i].title, cells.value(i), true));
    }
    fields.append(new DesktopDetailField(QStringLiteral("备注"), Labels::display(row.remark), true));
    auto *content = new DesktopDetailFields(fields);
    content->setObjectName(QStringLiteral("financial-reimbursement-detail-fields"));
    return content;
}

// Derives the names of a select from its key and label: key "invoice" with label "发票情况" gives
// "financial-invoice", the placeholder "请选择发票情况" and the focus key "invoice".
DesktopListFilterSpec::Select reviewSelect(const QString &key, const QString &label,
                                           QList<DesktopListFilterSpec::Option> options)
{
    DesktopListFilterSpec::Select select = DesktopListFilterSpec::Select::of(
        key, label, QStringLiteral("financial-") + key, std::move(options), 160);
    select.placeholder = QStringLiteral("请选择") + label;
    select.focusKey = key;
    return select;
}

DesktopListFilterSpec reviewFilters()
{
    DesktopListFilterSpec filters;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = QStringLiteral("报销日期");
    scope.objectName = QStringLiteral("financial-reimbursement-date");
    scope.focusKey = QStringLiteral("date");
    scope.labelWidth = 68;
    scope.modes = {QStringLiteral("all"), QStringLiteral("month"), QStringLiteral("quarter"),
                   QStringLiteral("year"), QStringLiteral("custom")};
    filters.timeScope = scope;
    // A change of the time filter searches with every draft.
    filters.rangeApplies = DesktopListFilterSpec::RangeApplies::withDrafts;
    filters.resetTo = DesktopListFilterSpec::ResetTo::initialQueryKeepingPageSize;
    filters.texts = {{QStringLiteral("user"), QStringLiteral("报销人"),
                      QStringLiteral("financial-reimbursement-user"), QStringLiteral("user"), 240, 68,
                      QStringLiteral("请输入报销人")},
                     {QStringLiteral("project"), QStringLiteral("项目名称"),
                      QStringLiteral("financial-reimbursement-project"), QStringLiteral("project"), 240, 68,
                      QStringLiteral("请输入项目名称")}};
    filters.selects = {
        reviewSelect(QStringLiteral("type"), QStringLiteral("报销类型"),
                     {{QStringLiteral("project"), QStringLiteral("项目报销")},
                      {QStringLiteral("admin"), QStringLiteral("综合报销")}}),
        reviewSelect(QStringLiteral("invoice"), QStringLiteral("发票情况"),
                     InvoiceStatusVocabulary::filterOptions(true)),
        reviewSelect(paymentKey, QStringLiteral("发放状态"),
                     {{QStringLiteral("unpaid"), QStringLiteral("未付")},
                      {QStringLiteral("paid"), QStringLiteral("已付")}}),
    };
    // These keys repeat those of the two text filters and three selects above, so a renamed key
    // has to change in both places.
    filters.order = {QStringLiteral("user"), QStringLiteral("project"), QStringLiteral("type"),
                     QStringLiteral("invoice"), paymentKey};
    return filters;
}

DesktopListPageDefinition reviewDefinition(const ReviewBound &bound)
{
    // This reference serves only while the definition is being built. The callbacks capture bound
    // or the guarded controller instead, because they are called after this function has returned.
    const DesktopFinancialReimbursementPageInputs &inputs = bound->inputs;
    QPointer<ReviewController> controller = inputs.controller;

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("financial-reimbursement");
    definition.listTitle = QStringLiteral("报销明细");
    definition.refreshLabel = QStringLiteral("刷新报销明细");
    definition.exportLabel = QStringLiteral("下载");
    definition.exportName = QStringLiteral("报销明细");
    definition.emptyLabel = QStringLiteral("暂无报销明细");
    definition.loadingMaskLabel = QStringLiteral("加载中");
    definition.noColumnsText = QStringLiteral("请通过列设置选择显示列");
    definition.columnStorage = DesktopColumnStorage::HiddenColumns;
    definition.kept.filtersShown = true;
    definition.findTextKey = QStringLiteral("user");
    definition.summaryBeforeFilters = true;
    definition.upperAreaCap = 0.55;
    definition.summary = [controller](DesktopListPage &page) -> QWidget * {
        return reviewCards(controller, page);
    };
    definition.toolbarNote = [bound](DesktopListPage &) { return reviewSelectionNote(bound); };
    definition.filters = reviewFilters();

    const DesktopListColumnTable<ReviewRow> columns = DesktopFinancialReimbursementColumns::columnTable(
        [bound](const QString &id) { return bound->rowWithId(id); });
    columns.define(
        definition, [bound] { return bound->rows(); }, &ReviewRow::id,
        [](const ReviewRow &row) {
            return Labels::display(row.reimbursementUserName) + QStringLiteral(" 报销明细");
        });

    // The detail opens from a click on the row; the actions column holds only the delete.
    definition.detailEye = false;
    // The delete right is read once here, so whether the column exists is fixed when the
    // definition is built. The row action below reads the right again before it confirms and
    // before it runs.
    definition.actionsColumn = inputs.mayDeleteDetail ? DesktopListPageDefinition::ActionsColumn::detail
                                                      : DesktopListPageDefinition::ActionsColumn::none;
    definition.actionsWidth = 90;
    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("报销明细查看");
    detail.objectName = QStringLiteral("financial-reimbursement-detail");
    detail.width = 1000;
    detail.height = 720;
    detail.deletes = false;
    detail.holdsWhileChanging = true;
    // Without a controller or a shown row, a default row is used, so the view still gets its full
    // set of fields and not a null widget.
    detail.content = [controller](DesktopListPage &) -> QWidget * {
        return reviewDetailContent(controller ? controller->shownRow().value_or(ReviewRow{}) : ReviewRow{});
    };
    // No row can be changed from the detail view, whatever its id; deleting goes through the row
    // action below.
    detail.changeable = [](const QString &) { return false; };

    DesktopListPageDefinition::RowAction remove;
    remove.icon = QStringLiteral("delete_outline");
    remove.label = QStringLiteral("删除");
    remove.key = QStringLiteral("delete");
    // The row is looked up by id at every call, so an id that is no longer found offers no delete.
    // Otherwise the row itself decides.
    remove.shownFor = [bound](const QString &id) {
        const std::optional<ReviewRow> row = bound->rowWithId(id);
        return row && row->canDeleteDetail();
    };
    // The id is ignored on purpose: an export or a busy list disables the delete of all rows at
    // once, while shownFor decides row by row.
    remove.enabledFor = [bound](const QString &) {
        return bound->page && !bound->page->isExporting() && reviewIdle(bound->controller);
    };
    remove.questionTitle = QStringLiteral("删除综合报销明细");
    remove.question = [](const QString &) { return QStringLiteral("是否确认删除该综合报销明细？"); };
    remove.mayConfirm = [bound] { return bound->page && bound->inputs.mayDeleteDetail; };
    remove.noRight = QStringLiteral("当前无删除权限");
    remove.confirmLabel = QStringLiteral("删除");
    remove.tone = DesktopModalActionTone::Danger;
    remove.run = [bound](const QString &id) {
        return FinancialReimbursementWork::remove(bound->page, bound, id);
    };
    definition.rowActions = {remove};

    // The payable rows are ticked across the pages; the controller keeps them.
    definition.ticksAcrossPages = true;
    definition.pageCheckbox = false;
    definition.ticksRows = [bound] { return bound->inputs.mayPay; };
    // A tick needs a row that can be found and paid, an idle list and a page that is not
    // exporting. The right to pay is not tested here, since ticksRows covers it for the whole
    // list.
    definition.selectable = [bound](const QString &id) {
        const std::optional<ReviewRow> row = bound->rowWithId(id);
        return row && row->canPay() && reviewIdle(bound->controller) && bound->page &&
               !bound->page->isExporting();
    };

    // Pay, select all and clear are the finance detail lists' own (the wage and performance pages'
    // too).
    DesktopListPayableSelection<ReviewController> selection;
    selection.controller = controller;
    selection.page = [bound] { return QPointer<DesktopListPage>(bound->page.data()); };
    selection.mayPay = [bound] { return bound->inputs.mayPay; };
    // Taken out as a shared pointer and captured by value below, so the repository lives at least
    // as long as the callback that opens the payment.
    const std::shared_ptr<const DesktopFinancialBatchPaymentRepository> repository =
        bound->inputs.paymentRepository;
    selection.open = [bound, repository](QPointer<DesktopListPage> page, QStringList ids) {
        // The payment may go on while the page is open and keeps its pay right.
        const std::function<bool()> mayPay = [page, bound] { return page && bound->inputs.mayPay; };
        // The ids are moved because this is their last use; the page guard is copied into mayPay
        // as well, so the payment can ask again later whether it may go on.
        return payDesktopFinancialDetails(QPointer<QWidget>(page.data()), repository, std::move(ids), mayPay,
                                          DesktopFinancialBatchPaymentType::reimbursement);
    };
    selection.saveState = [](DesktopListPage *page) { reviewPageOf(page)->savePageState(); };
    selection.name = QStringLiteral("financial-reimbursement");
    selection.noun = QStringLiteral("报销明细");
    definition.toolbarActions = selection.actions();

    // The controller does the export; this adapter only passes on the run, the check of the export
    // right and the chooser for the save location.
    definition.runExport = DesktopListPageDefinition::exportWith(
        controller, [](ReviewController &list, QPointer<DesktopListExportRun> run,
                       std::function<bool()> mayExport, DesktopSaveLocationChooser chooser) {
            return list.runExport(std::move(run), std::move(mayExport), std::move(chooser));
        });
    return definition;
}

// The unit holds just a function pointer and no state of any page, so all pages can share it.
// Being a local static, it is built on first use and lives until the program ends, which keeps the
// returned reference valid for every page.
const ReviewPage::Unit &reviewUnit()
{
    static const ReviewPage::Unit unit{.define = &reviewDefinition};
    return unit;
}

} // namespace

DesktopFinancialReimbursementPage::DesktopFinancialReimbursementPage(
    DesktopFinancialReimbursementPageInputs inputs, QWidget *parent)
    : DesktopFinancialReimbursementPageBase(reviewUnit(), std::move(inputs), parent)
{}

DesktopFinancialReimbursementPage::~DesktopFinancialReimbursementPage() = default;

// The keys stand in the same order as the cells from cellsOf, so key i names the column of cell i.
QStringList DesktopFinancialReimbursementPage::columnKeys()
{
    return reviewTextColumns().keys();
}

QStringList DesktopFinancialReimbursementPage::cellsOf(const DesktopFinancialReimbursementRow &row)
{
    return reviewTextColumns().cellsOf(row);
}
