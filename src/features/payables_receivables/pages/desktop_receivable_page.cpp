/*
 * Sets up the receivable board on the shared list page: it describes filters, columns, totals,
 * detail and export in one definition, and adds the receipt flow. Clicks on the total cards and
 * issuer totals do not query by themselves; they change filter drafts on the page and then call
 * search, so totals and filter controls share one state. Callbacks reach the controller and the
 * page through guarded pointers or the binding, and so see current rights and data. Marking a
 * receipt runs as a coroutine that opens the page's one dialog, has the board refreshed through a
 * callback, and closes the detail if its row has left the board.
 */
#include "features/payables_receivables/pages/desktop_receivable_page.h"

#include "core/async/ignoring_failure.h"
#include "core/decimal.h"
#include "core/dict/desktop_dictionary_labels.h"
#include "features/invoices/pages/desktop_issuer_totals_overview.h"
#include "features/payables_receivables/desktop_receivable_export.h"
#include "features/payables_receivables/desktop_receivable_list_columns.h"
#include "features/payables_receivables/desktop_receivable_receipt_controller.h"
#include "features/payables_receivables/pages/desktop_receivable_detail_content.h"
#include "features/payables_receivables/pages/desktop_receivable_receipt_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/list/desktop_list_one_dialog.h"
#include "kit/list/desktop_list_summary_cards.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_tag_cell.h"

#include <QtCore/QTimer>

namespace {

using BoardController = DesktopReceivableController;
using ReceivableRow = DesktopReceivableRow;
using ReceivablePage = DesktopReceivablePageBase;
using ReceivableBound = ReceivablePage::Bound;
namespace ReceivableLabels = DesktopReceivableLabels;

// These keys name the select filters and are also what the totals and the page methods use to read
// and write drafts. Both sides have to use the same constant, or a click on a total would change a
// draft that no filter holds.
const QString issuerKey = QStringLiteral("invoiceIssuerId");
const QString receiptStatusKey = QStringLiteral("receiptStatus");
const QString receivableScopeKey = QStringLiteral("amountScope");
constexpr int receiptDialogRight = 1;

// The downcast holds because receivableUnit is handed over only by DesktopReceivablePage's
// constructor, so each binding that arrives here belongs to such a page. A page already destroyed
// yields null, which callers must check.
DesktopReceivablePage *receivablePageOf(const ReceivableBound &bound)
{
    return static_cast<DesktopReceivablePage *>(bound->page.data());
}

// The issuer totals: one entry per issuer option in the options' order (zeros
// for one without totals), then the totals' issuers no option lists; a later
// total of one id replaces the earlier.
QList<DesktopReceivableIssuerSummary> receivableIssuerTotals(const BoardController &controller)
{
    QList<DesktopReceivableIssuerSummary> indexed;
    for (const DesktopReceivableIssuerSummary &summary : controller.issuerSummaries()) {
        auto same = std::find_if(indexed.begin(), indexed.end(),
                                 [&summary](const DesktopReceivableIssuerSummary &entry) {
                                     return entry.invoiceIssuerId == summary.invoiceIssuerId;
                                 });
        if (same != indexed.end()) {
            // Erasing and appending, instead of overwriting in place, moves a repeated issuer to
            // the position of its last total. This order shows only for issuers that no option
            // lists.
            indexed.erase(same);
        }
        indexed.append(summary);
    }
    QList<DesktopReceivableIssuerSummary> totals;
    for (const invoicelist::DesktopInvoiceIssuer &issuer : controller.issuers()) {
        auto found = std::find_if(indexed.begin(), indexed.end(),
                                  [&issuer](const DesktopReceivableIssuerSummary &entry) {
                                      return entry.invoiceIssuerId == issuer.issuerId;
                                  });
        if (found != indexed.end()) {
            totals.append(*found);
            indexed.erase(found);
        } else {
            DesktopReceivableIssuerSummary zero;
            zero.invoiceIssuerId = issuer.issuerId;
            zero.invoiceIssuerName = issuer.issuerName;
            totals.append(zero);
        }
    }
    return totals + indexed;
}

const QColor receivableBlue = DesktopPalette::accentContainer;
const QColor receivableGreen = QColor(0xEA, 0xF7, 0xEF);
const QColor receivableOrange = QColor(0xFD, 0xF3, 0xE6);

// The four totals of the board, the issuer overview under them, the summary's progress and
// failures.
QWidget *receivableTotals(QPointer<BoardController> controller, DesktopReceivablePage &page)
{
    QPointer<DesktopReceivablePage> guarded(&page);
    // Turns a pointer to a summary member into a callback that formats the member's present value.
    // Reading it late keeps a card from holding on to an old amount, and "-" stands in once the
    // controller is gone.
    const auto amount = [controller](QString DesktopReceivableSummary::*member) {
        return [controller, member] {
            return controller ? ReceivableLabels::money(controller->summary().*member) : QStringLiteral("-");
        };
    };
    DesktopListSummaryCards::Source source =
        DesktopListSummaryCards::Source::summaryOf(controller, &BoardController::reloadSummary);
    // Copied out before source is moved into the cards, because the issuer notice further down
    // needs the same retry action.
    const std::function<void()> retry = source.retry;
    // The applied scope is read from the draft, where toggleAmountScope also writes it, so the
    // highlighted card and the query come from one value.
    source.applied = [guarded] { return guarded ? guarded->selectDraft(receivableScopeKey) : QString(); };
    // The project and invoice totals only clear a scope that is set.
    source.mayTap = [controller, guarded](const QString &scope) {
        const bool anyScope = guarded && (!guarded->selectDraft(receivableScopeKey).isEmpty() ||
                                          !guarded->selectDraft(receiptStatusKey).isEmpty());
        return controller && !controller->isLoading() && (!scope.isEmpty() || anyScope);
    };
    source.apply = [guarded](const QString &scope) {
        if (guarded) {
            guarded->toggleAmountScope(scope);
        }
    };
    DesktopListSummaryCards::Look look;
    look.columns = 4;
    look.fullValueSize = 22;
    // The third text of each card is its scope. Project and invoice totals have an empty one,
    // which toggleAmountScope takes as clearing; "received" and "unreceived" are set as the amount
    // scope.
    auto *cards = new DesktopListSummaryCards(
        QStringLiteral("receivable-summary"),
        {{QStringLiteral("项目应收合计"), QStringLiteral("project"), QString(), false,
          amount(&DesktopReceivableSummary::totalProjectAmount)},
         {QStringLiteral("开票金额合计"), QStringLiteral("invoice"), QString(), false,
          amount(&DesktopReceivableSummary::invoiceAmount), receivableBlue},
         {QStringLiteral("已回款金额"), QStringLiteral("received"), QStringLiteral("received"), false,
          amount(&DesktopReceivableSummary::receivedAmount), receivableGreen},
         {QStringLiteral("未回款金额"), QStringLiteral("unreceived"), QStringLiteral("unreceived"), false,
          amount(&DesktopReceivableSummary::unreceivedAmount), receivableOrange}},
        std::move(source), std::move(look));

    DesktopIssuerTotalsSettings settings;
    settings.objectName = QStringLiteral("receivable-issuers");
    settings.maskLabel = QStringLiteral("正在加载开票主体统计");
    settings.stacked = true;
    settings.source = controller;
    settings.entries = [controller] {
        QList<DesktopIssuerTotalsEntry> entries;
        if (!controller) {
            return entries;
        }
        for (const DesktopReceivableIssuerSummary &total : receivableIssuerTotals(*controller)) {
            // The issuer id goes into the object names so that the three amounts of each issuer
            // can be told apart. The invoice amount uses the bare stem, the other two append their
            // scope to it.
            const QString stem =
                QStringLiteral("receivable-issuer-") + total.invoiceIssuerId + QLatin1Char('-');
            entries.append(
                {total.invoiceIssuerId,
                 total.invoiceIssuerName,
                 {{QStringLiteral("开票金额"), ReceivableLabels::money(total.invoiceAmount), QString(), stem,
                   receivableBlue},
                  {QStringLiteral("已回款"), ReceivableLabels::money(total.receivedAmount),
                   QStringLiteral("received"), stem + QStringLiteral("received"), receivableGreen},
                  {QStringLiteral("未回款"), ReceivableLabels::money(total.unreceivedAmount),
                   QStringLiteral("unreceived"), stem + QStringLiteral("unreceived"), receivableOrange}}});
        }
        return entries;
    };
    settings.loading = [] { return false; };
    // Stricter than the cards above: issuer totals also wait for the summary to finish loading,
    // since the entries themselves come from that data.
    settings.clickable = [controller] {
        return controller && !controller->isLoading() && !controller->isSummaryLoading();
    };
    // The overview is given no failure to show; issuerError below it reports issuerSummaryError
    // and offers the retry.
    settings.error = [] { return std::optional<QString>(); };
    // An amount counts as chosen only when issuer and scope both match the drafts. The invoice
    // amount has an empty scope, so it is the chosen one when an issuer is filtered without an
    // amount scope.
    settings.chosen = [guarded](const QString &issuerId, const QString &scope) {
        return guarded && guarded->selectDraft(issuerKey) == issuerId &&
               guarded->selectDraft(receivableScopeKey) == scope;
    };
    settings.choose = [guarded](const QString &issuerId, const QString &scope) {
        if (guarded) {
            guarded->chooseIssuerTotal(issuerId, scope);
        }
    };
    // With a single issuer the breakdown would add nothing to the cards, so it is wanted from two
    // entries on.
    settings.wanted = [](qsizetype entries) { return entries > 1; };
    auto *issuers = new DesktopIssuerTotalsOverview(std::move(settings));
    cards->addUnderCards(issuers);
    auto *issuerError = new DesktopErrorNotice;
    issuerError->setObjectName(QStringLiteral("receivable-issuer-summary-error"));
    issuerError->setOnRetry(retry);
    cards->addUnderCards(issuerError);
    // Hides the notice when there is no error and clears its old text. It does nothing once the
    // controller has gone, leaving the last shown state.
    const auto follow = [controller, issuers, issuerError] {
        if (!controller) {
            return;
        }
        issuers->refresh();
        const std::optional<QString> &error = controller->issuerSummaryError();
        issuerError->setMessage(error.value_or(QString()));
        issuerError->setVisible(error.has_value());
    };
    if (controller) {
        // Using cards as context ends the connection when the cards are destroyed, so follow is
        // not called with the bare pointers to the overview and the notice after that.
        QObject::connect(controller, &ChangeNotifier::changed, cards, follow);
    }
    // Run once by hand because the controller may already hold data or an error and need not emit
    // changed again soon.
    follow();
    return cards;
}

DesktopListFilterSpec::Text receivableText(const QString &key, const QString &label, const QString &focusKey,
                                           const QString &hint)
{
    return DesktopListFilterSpec::Text::of(key, label, focusKey, 200, hint);
}

// Captures the controller as a guarded pointer and the rights through bound, which is asked at
// each call. Copying a right into a local here would freeze it at the value it had when the page
// was built.
DesktopListPageDefinition receivableDefinition(const ReceivableBound &bound)
{
    QPointer<BoardController> controller = bound->inputs.controller;
    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("receivable");
    definition.listTitle = QStringLiteral("应收看板");
    definition.refreshLabel = QStringLiteral("刷新应收看板");
    definition.exportLabel = QStringLiteral("导出应收看板");
    definition.exportName = DesktopReceivableExport::listName();
    definition.emptyLabel = QStringLiteral("暂无应收记录");
    definition.loadingMaskLabel = QStringLiteral("加载中");
    definition.rowNumberWidth = 70;
    definition.rowHeight = 65;
    definition.kept.filtersShown = true;
    // The totals and filters take at most half of the height and scroll on their own.
    definition.summaryBeforeFilters = true;
    definition.useBoardLayout(0.5);
    definition.summary = [controller](DesktopListPage &page) -> QWidget * {
        return receivableTotals(controller, static_cast<DesktopReceivablePage &>(page));
    };
    // An empty board, or one whose controller has gone, has no pages to turn.
    definition.paginated = [controller] { return controller && controller->total() > 0; };
    definition.actionsTitle = QStringLiteral("详情");
    definition.actionsWidth = 100;
    definition.actionsTooltip = QStringLiteral("查看应收明细");

    DesktopListFilterSpec &filters = definition.filters;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = QStringLiteral("发票提交时间");
    scope.objectName = QStringLiteral("receivable-date-filter");
    scope.focusKey = QStringLiteral("receivable-date");
    scope.labelWidth = 96;
    filters.timeScope = scope;
    filters.rangeApplies = DesktopListFilterSpec::RangeApplies::withDrafts;
    filters.resetTo = DesktopListFilterSpec::ResetTo::openingRange;
    filters.resetKeepsPageSize = true;
    filters.texts = {receivableText(QStringLiteral("projectName"), QStringLiteral("项目名称"),
                                    QStringLiteral("receivable-project"), QStringLiteral("请输入项目名称")),
                     receivableText(QStringLiteral("invoiceTitle"), QStringLiteral("开票抬头"),
                                    QStringLiteral("receivable-invoice-title"),
                                    QStringLiteral("请输入开票抬头"))};
    DesktopListFilterSpec::Select issuer = DesktopListFilterSpec::Select::of(
        issuerKey, QStringLiteral("开票主体"), QStringLiteral("receivable-issuer-filter"), {}, 180);
    issuer.focusKey = QStringLiteral("receivable-issuer");
    // Options are built on each call because the issuers load separately from the rows and may
    // arrive after the filter is first shown. Until then the list is empty, and available keeps
    // the select closed while they load.
    issuer.dynamicOptions = [controller] {
        QList<DesktopListFilterSpec::Option> options;
        if (controller) {
            for (const invoicelist::DesktopInvoiceIssuer &option : controller->issuers()) {
                options.append({option.issuerId, option.issuerName});
            }
        }
        return options;
    };
    issuer.available = [controller] { return controller && !controller->isLoadingIssuers(); };
    issuer.placeholder = QStringLiteral("全部主体");
    DesktopListFilterSpec::Select receipt = DesktopListFilterSpec::Select::of(
        receiptStatusKey, QStringLiteral("回款状态"), QStringLiteral("receivable-receipt-status-filter"),
        {{QStringLiteral("unreceived"), QStringLiteral("未标记")},
         {QStringLiteral("all_received"), QStringLiteral("已标记回款")}},
        180);
    receipt.placeholder = QStringLiteral("请选择标记回款状态");
    // This select has no options and is never shown. It exists so that the amount scope has a
    // draft under receivableScopeKey, which selectDraft and setSelectDraft can reach like that of
    // a visible filter.
    DesktopListFilterSpec::Select amountScope = DesktopListFilterSpec::Select::of(
        receivableScopeKey, QString(), QStringLiteral("receivable-amount-scope"), {});
    // Chosen through the totals alone.
    amountScope.shown = [] { return false; };
    filters.selects = {issuer, receipt, amountScope};
    DesktopListFilterSpec::NumberRange amount;
    amount.label = QStringLiteral("开票金额");
    amount.objectName = QStringLiteral("receivable-amount-filter");
    amount.minimumKey = QStringLiteral("minimumAmount");
    amount.maximumKey = QStringLiteral("maximumAmount");
    amount.minimumFocusKey = QStringLiteral("receivable-minimum-amount");
    amount.maximumFocusKey = QStringLiteral("receivable-maximum-amount");
    amount.check = &DesktopReceivablePage::amountRefusal;
    filters.numberRange = amount;
    // The amount range is placed by its minimum key alone, which stands for both fields. The
    // hidden amount scope takes no place.
    filters.order = {QStringLiteral("projectName"), issuerKey, QStringLiteral("invoiceTitle"),
                     amount.minimumKey, receiptStatusKey};
    DesktopListFilterSpec::Note issuersFailed;
    issuersFailed.objectName = QStringLiteral("receivable-issuers-error");
    issuersFailed.shown = [controller] { return controller && controller->issuersError().has_value(); };
    issuersFailed.errorText = [controller] {
        return controller ? controller->issuersError().value_or(QString()) : QString();
    };
    // The task's failure is ignored at this call because the note itself reads issuersError, so a
    // further failed load is shown there.
    issuersFailed.action = [controller] {
        if (controller) {
            ignoringFailure(controller->loadIssuers());
        }
    };
    filters.notes = {issuersFailed};

    definition.columns = [] { return DesktopReceivableListColumns::columnTable().specs(); };
    // Columns and rows come from the same column table, so cells and headings cannot drift apart.
    // The apply id identifies a row, and a row without an invoice title is named "应收记录" instead of
    // being left nameless.
    definition.rows = [bound] {
        return DesktopReceivableListColumns::columnTable().rowsOf(
            bound->rows(), &ReceivableRow::invoiceApplyId, [](const ReceivableRow &row) {
                return row.invoiceTitle.isEmpty() ? QStringLiteral("应收记录") : row.invoiceTitle;
            });
    };

    definition.detail = desktopReceivableDetailDefinition(
        bound->controller, [bound] { return bound->inputs.canViewDetail; },
        [bound] {
            if (DesktopReceivablePage *page = receivablePageOf(bound)) {
                page->markReceipt();
            }
        },
        [bound] { return bound->inputs.canMarkReceipt; });

    // The query is taken from the controller when the export starts, so it covers what the list is
    // asking for then and not unsearched drafts.
    definition.runExport = DesktopListPageDefinition::exportWith(
        controller, [](BoardController &list, QPointer<DesktopListExportRun> run,
                       std::function<bool()> mayExport, DesktopSaveLocationChooser chooser) {
            return DesktopReceivableExport(list.exportRepository())
                .run(list.query(), std::move(run), std::move(mayExport), std::move(chooser));
        });
    return definition;
}

// The receipt dialog as the one dialog of the page shows it: its result is the controller's to tell.
QCoro::Task<void> showReceipt(QPointer<DesktopReceivablePage> page,
                              QPointer<DesktopReceivableReceiptController> receipt,
                              std::function<bool()> mayMark, std::function<void(DesktopModalRoute *)> opened)
{
    if (!page || !receipt) {
        co_return;
    }
    co_await showDesktopReceivableReceiptDialog(page, receipt, std::move(mayMark), std::move(opened));
}

// Opens the receipt dialog for one batch and tidies up after it. The detail is taken by value,
// since the controller may replace its own while the dialog is open, and everything used after the
// wait is held through guarded pointers. The first lines use page unchecked, which relies on
// markReceipt passing the live page.
QCoro::Task<void> runReceiptFlow(QPointer<DesktopReceivablePage> page, DesktopReceivableDetail detail)
{
    const ReceivableBound bound = page->binding();
    QPointer<BoardController> board = bound->controller;
    QPointer<DesktopListOneDialog> dialogs = page->state().dialogs;
    // Returns without a word if a dialog is already open, a right is missing or the batch is no
    // longer among the board's rows. A second click while the dialog is up thus starts nothing.
    if (!board || !dialogs || dialogs->isOpen() || !bound->inputs.canViewDetail ||
        !bound->inputs.canMarkReceipt || !board->rowWithId(detail.invoiceApplyId)) {
        co_return;
    }
    const QString id = detail.invoiceApplyId;
    DesktopReceivableReceiptController::Refresh refresh = [page, board, id]() {
        return desktopReceivableRefreshAfterReceipt(page, board, id);
    };
    // The page is the parent, so a receipt controller left over when the page closes is destroyed
    // with it, and the guarded pointer turns null.
    QPointer<DesktopReceivableReceiptController> receipt =
        new DesktopReceivableReceiptController(detail, refresh, board->repository(), page);
    // Asks the page's inputs anew at each call, so a right withdrawn while the dialog is open
    // counts at once.
    const std::function<bool()> mayMark = [page] {
        return page && page->inputs().canViewDetail && page->inputs().canMarkReceipt;
    };
    DesktopListOneDialog::Show show = [page, receipt,
                                       mayMark](std::function<void(DesktopModalRoute *)> opened) {
        return showReceipt(page, receipt, mayMark, std::move(opened));
    };
    co_await dialogs->show(receiptDialogRight, std::move(show));
    // Still set only if the page outlived the dialog. dispose ends its work first; deleteLater
    // leaves the deletion to the event loop, so calls still on the stack can return.
    if (receipt) {
        receipt->dispose();
        receipt->deleteLater();
    }
    // The receivable left the board with the receipt: its detail goes too.
    if (page && board && !board->rowWithId(id) && page->isDetailOpen()) {
        page->closeDetailDialog();
    }
}

// One unit serves all pages of this type and is built on first use. It must hold nothing that
// belongs to one page; such things go into the binding's state, as the dialog holder does in
// built.
const ReceivablePage::Unit &receivableUnit()
{
    static const ReceivablePage::Unit unit{
        .define = &receivableDefinition,
        .built =
            [](ReceivablePage &page) {
                const ReceivableBound bound = page.binding();
                // Owned by the page and published through the state, where runReceiptFlow looks it
                // up. Without it the flow returns before showing anything.
                bound->state.dialogs = new DesktopListOneDialog(&page);
                QPointer<BoardController> controller = bound->controller;
                // The issuer options load beside the first load, which the shared
                // page starts after the frame.
                QTimer::singleShot(0, &page, [controller] {
                    if (controller) {
                        ignoringFailure(controller->loadIssuers());
                    }
                });
            },
    };
    return unit;
}

} // namespace

DesktopReceivablePage::DesktopReceivablePage(DesktopReceivablePageInputs inputs, QWidget *parent)
    : DesktopReceivablePageBase(receivableUnit(), std::move(inputs), parent)
{}

DesktopReceivablePage::~DesktopReceivablePage() = default;

const QStringList &DesktopReceivablePage::columnKeys()
{
    static const QStringList keys = DesktopReceivableListColumns::columnTable().keys();
    return keys;
}

// Returns the refusal to show, or nothing when the range may be used. An empty side is no limit,
// so "100" with an empty maximum passes, as does "100" to "100"; "100" to "50" is refused for its
// order, and "abc" or "-5" as not being a non-negative amount.
std::optional<QString> DesktopReceivablePage::amountRefusal(const QString &minimum, const QString &maximum)
{
    const QString low = minimum.trimmed();
    const QString high = maximum.trimmed();
    const std::optional<Decimal> lowValue = low.isEmpty() ? std::nullopt : Decimal::parse(low);
    const std::optional<Decimal> highValue = high.isEmpty() ? std::nullopt : Decimal::parse(high);
    const QString negative = QStringLiteral("请输入非负金额");
    // An unparsed value looks just like an empty side once it is an empty optional, so the trimmed
    // text is consulted to tell bad input from no input.
    if ((!low.isEmpty() && !lowValue) || (!high.isEmpty() && !highValue)) {
        return negative;
    }
    if ((lowValue && lowValue->isNegative()) || (highValue && highValue->isNegative())) {
        return negative;
    }
    if (lowValue && highValue && *lowValue > *highValue) {
        return QStringLiteral("最小金额不能大于最大金额");
    }
    return std::nullopt;
}

// Choosing the scope already set clears it: "received" clicked twice gives "received", then none.
// An empty scope, from the project and invoice cards, clears the amount scope in any case and the
// receipt status as well, so these cards lead back to the unscoped totals.
void DesktopReceivablePage::toggleAmountScope(const QString &scope)
{
    const QString draft = selectDraft(receivableScopeKey);
    setSelectDraft(receivableScopeKey, draft == scope ? QString() : scope);
    if (scope.isEmpty()) {
        setSelectDraft(receiptStatusKey, QString());
    }
    // The drafts only take effect through the search, so it comes after both have been written.
    search();
}

// Treats issuer and scope as one choice. With issuer 7 and "received" set, the same pair clears
// both drafts, while issuer 7 with "unreceived" replaces the pair. Other filters, the receipt
// status among them, keep their drafts.
void DesktopReceivablePage::chooseIssuerTotal(const QString &issuerId, const QString &scope)
{
    if (selectDraft(issuerKey) == issuerId && selectDraft(receivableScopeKey) == scope) {
        setSelectDraft(issuerKey, QString());
        setSelectDraft(receivableScopeKey, QString());
    } else {
        setSelectDraft(issuerKey, issuerId);
        setSelectDraft(receivableScopeKey, scope);
    }
    search();
}

// Reached from the detail dialog's button. Without a loaded detail there is no batch to mark and
// nothing happens; otherwise the flow gets its own copy of the detail and runs on after this
// method returns, with nobody waiting for its outcome.
void DesktopReceivablePage::markReceipt()
{
    const ReceivableBound &bound = binding();
    if (bound->controller && bound->controller->detail()) {
        ignoringFailure(runReceiptFlow(this, *bound->controller->detail()));
    }
}
