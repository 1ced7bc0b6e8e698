/*
 * Builds an expenditure board on a generic list page: summary cards, filters, columns, a detail
 * dialog, an export and the invoice actions of a row. boardUnit() hands the base class the page
 * definition and its hooks, and the definition's closures read the binding when called, so they
 * follow changed inputs. Opening adopts the user's policy ahead of the first load; later policy
 * changes come in through the adopt hook. Invoice saves and histories run as coroutines that hold
 * the page through a QPointer and test it again after waiting.
 */
#include "features/expenses/pages/desktop_expenditure_page.h"

#include "core/async/ignoring_failure.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/export/desktop_list_export_runner.h"
#include "features/expenses/desktop_expenditure_export.h"
#include "features/expenses/desktop_expenditure_list_columns.h"
#include "features/finance_actions/desktop_payable_invoice.h"
#include "features/payables_receivables/pages/desktop_payable_records_dialogs.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/dialogs/desktop_records_dialog.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/list/desktop_list_one_dialog.h"
#include "kit/list/desktop_list_select_cell.h"
#include "kit/list/desktop_list_summary_cards.h"
#include "kit/table/desktop_invoice_status_tone.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

using Board = DesktopExpenditureController;
using BoardRow = DesktopExpenditureRow;
using BoardPage = DesktopExpenditurePageBase;
using BoardBound = BoardPage::Bound;

constexpr int historyDialogRight = 1;

// The cast holds because boardUnit(), local to this file, is used by DesktopExpenditurePage's
// constructor alone. A deleted page stays null through the cast, so callers test the result.
DesktopExpenditurePage *boardPageOf(const BoardBound &bound)
{
    return static_cast<DesktopExpenditurePage *>(bound->page.data());
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Without a controller the cell text is made with empty label sets, and an empty text becomes a
// dash.
QString cellOf(const BoardBound &bound, const BoardRow &row, const QString &key)
{
    const Board *board = bound->controller;
    return orDash(expenditureCell(row, key, board ? board->methodLabels() : DesktopExpenditureOptions(),
                                  board ? board->costTypeLabels() : DesktopExpenditureOptions()));
}

bool exportRunning(const BoardBound &bound)
{
    const DesktopExpenditurePage *page = boardPageOf(bound);
    return page && page->isExporting();
}

// One rule shared by the payment method and invoice filters, the invoice save and the history, so
// that what is offered and what is accepted agree.
bool policyOffersInvoices(const BoardBound &bound)
{
    return bound->inputs.policy.project() || bound->inputs.policy.admin();
}

// A row's invoice cell: the select of the three statuses with "记录" for a row the user may change,
// else the status as its tag.
std::optional<DesktopTableCell> invoiceCell(const BoardBound &bound, const DesktopTableRowData &data)
{
    const std::optional<BoardRow> row = bound->rowWithId(data.id);
    // Rows without a record key get no invoice cell from here, and history() refuses them as well.
    if (!row || row->recordKey.isEmpty()) {
        return std::nullopt;
    }
    DesktopExpenditurePage *page = boardPageOf(bound);
    // A missing page counts as blocked, so the cell then neither reacts nor links.
    const bool blocked = !page || page->isBlocked();
    DesktopListSelectCell::Spec spec;
    // A row the user may not change shows its status as a tag, its history still at hand.
    if (!bound->inputs.mayEdit || !row->canEditInvoice()) {
        spec.fixedTone = desktopInvoiceStatusTagTone(row->invoiceStatus);
    }
    for (const QString &code : payableInvoiceCodes()) {
        spec.options.append({code, payableInvoiceLabel(code)});
    }
    // A stored status outside the known codes is not preselected, since no option would match it;
    // it shows through the hint alone.
    if (payableInvoiceCodes().contains(row->invoiceStatus)) {
        spec.chosen = row->invoiceStatus;
    }
    spec.hint = payableInvoiceLabel(row->invoiceStatus);
    // Changing the status also needs a controller that is not loading, while the history link
    // below needs just an unblocked page with no export running.
    spec.reacts = !blocked && !exportRunning(bound) && bound->controller && !bound->controller->isLoading();
    // Marks the one row being saved. The other rows stop reacting through isBlocked() while the
    // save holds the board.
    spec.busy = bound->state.savingRow == row->rowKey;
    spec.linkLabel = QStringLiteral("记录");
    spec.linkToolTip = QStringLiteral("查看发票记录");
    // The closures keep the row's key and a guarded page, not the row itself: a reload may replace
    // the rows before the user clicks, and the page then looks the row up again by its key.
    QPointer<DesktopExpenditurePage> guarded(page);
    const QString key = row->rowKey;
    if (!blocked && !exportRunning(bound)) {
        spec.link = [guarded, key] {
            if (guarded) {
                guarded->openInvoiceHistory(key);
            }
        };
    }
    spec.choose = [guarded, key](const QString &status) {
        if (guarded) {
            guarded->chooseInvoiceStatus(key, status);
        }
    };
    spec.menuName = QStringLiteral("expenditure-invoice-") + row->rowKey;
    return DesktopListSelectCell::cell(spec);
}

// Puts the table together from the current policy and labels at each call, so callers must not
// expect an earlier result to follow a change. The invoice column alone gets its own cell builder
// here.
DesktopListColumnTable<BoardRow> boardColumns(const BoardBound &bound)
{
    const Board *board = bound->controller;
    DesktopExpenditureListColumns::Labels labels;
    if (board) {
        labels = {board->methodLabels(), board->costTypeLabels()};
    }
    return DesktopExpenditureListColumns::columnTable(
               bound->inputs.policy, labels, [bound](const QString &id) { return bound->rowWithId(id); })
        .withCellBuilder(QStringLiteral("invoiceStatus"),
                         [bound](const DesktopTableRowData &data, int) { return invoiceCell(bound, data); });
}

// Sorting gives equal sets of codes the same text whatever order values() returns them in. For the
// codes b and a the text is "a,b", so a key made of it changes just when the codes do.
QString codesText(const DesktopExpenditurePolicy &policy)
{
    QStringList codes = policy.codes().values();
    codes.sort();
    return codes.join(QLatin1Char(','));
}

// The summary cards of the policy in rows of at most six, each toggling its own filters, with the
// summary's progress and failure.
QWidget *boardCards(const BoardBound &bound)
{
    QPointer<Board> board = bound->controller;
    DesktopListSummaryCards::Source source =
        DesktopListSummaryCards::Source::summaryOf(board, &Board::loadSummary);
    source.cards = [bound] {
        QList<DesktopListSummaryCards::Card> cards;
        for (const DesktopExpenditureMetric &metric : bound->inputs.policy.metrics()) {
            QPointer<Board> board = bound->controller;
            const QString summaryKey = metric.summaryKey;
            // The amount is looked up when the card asks for it and not when the card is made, so
            // a summary that arrives later is picked up. Until then, or when the summary lacks the
            // key, a dash stands in.
            cards.append({metric.title, metric.key, metric.key, false, [board, summaryKey] {
                              const std::optional<QString> amount = board && board->summary()
                                                                        ? board->summary()->value(summaryKey)
                                                                        : std::nullopt;
                              return amount ? Decimal::fromText(*amount).toFixed2() : QStringLiteral("-");
                          }});
        }
        return cards;
    };
    // Whether a card is lit follows from the board's query; the cards hold no selection of their
    // own.
    source.applies = [board](const QString &key) { return board && board->query().cardActive(key); };
    // A page that is gone counts as not idle, so the cards stop taking clicks.
    source.idle = [bound] {
        const DesktopExpenditurePage *page = boardPageOf(bound);
        return page && !page->isBlocked();
    };
    source.apply = [bound](const QString &key) {
        if (DesktopExpenditurePage *page = boardPageOf(bound)) {
            page->toggleCard(key);
        }
    };
    DesktopListSummaryCards::Look look;
    look.fullValueSize = 20;
    look.cardStem = QStringLiteral("expenditure-card-");
    return new DesktopListSummaryCards(QStringLiteral("expenditure-summary"), {}, std::move(source),
                                       std::move(look));
}

QWidget *detailContent(const BoardBound &bound)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("expenditure-detail-body"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::optional<BoardRow> row = bound->shownRow();
    DesktopExpenditurePage *page = boardPageOf(bound);
    // The read right is tested here too because the dialog can stay open while it is withdrawn.
    // Content built after that shows the notice in place of the fields.
    if (!row || !page || !bound->inputs.mayRead) {
        auto *text = new QLabel(QStringLiteral("当前不可读取支出明细"));
        text->setObjectName(QStringLiteral("expenditure-detail-unreadable"));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
        return body;
    }
    QList<DesktopDetailField *> fields;
    // The fields follow the policy's columns and not the user's column settings, so a column
    // hidden in the table still appears in the detail.
    for (const DesktopExpenditureColumn &column : expenditureColumns(bound->inputs.policy)) {
        fields.append(new DesktopDetailField(column.title, cellOf(bound, *row, column.key)));
    }
    auto *grid = new DesktopDetailFields(fields);
    grid->setObjectName(QStringLiteral("expenditure-detail-fields"));
    layout->addWidget(grid);
    layout->addStretch(1);
    return body;
}

// The key serves as draft key, as focus key and as the end of the object name: "costType" gives
// "expenditure-costType". Changing a key therefore changes all three.
DesktopListFilterSpec::Select boardSelect(const QString &key, const QString &label,
                                          QList<DesktopListFilterSpec::Option> options = {})
{
    DesktopListFilterSpec::Select select = DesktopListFilterSpec::Select::of(
        key, label, QStringLiteral("expenditure-") + key, std::move(options), 160);
    select.placeholder = QStringLiteral("请选择") + label;
    select.focusKey = key;
    return select;
}

QList<DesktopListFilterSpec::Option> boardOptionsOf(const DesktopExpenditureOptions &options)
{
    QList<DesktopListFilterSpec::Option> entries;
    for (const auto &[value, label] : options.entries) {
        entries.append({value, label});
    }
    return entries;
}

// Describes the filters mostly as closures, so options and visibility are read when the page asks
// for them. The select keys must match the query's field names, since toggleCard() reads the query
// and writes the drafts under the same names.
DesktopListFilterSpec boardFilters(const BoardBound &bound)
{
    QPointer<Board> board = bound->controller;
    DesktopListFilterSpec filters;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = QStringLiteral("支出发生时间");
    scope.objectName = QStringLiteral("expenditure-date");
    scope.focusKey = QStringLiteral("date");
    scope.labelWidth = 96;
    filters.timeScope = scope;
    filters.rangeApplies = DesktopListFilterSpec::RangeApplies::withDrafts;
    filters.resetTo = DesktopListFilterSpec::ResetTo::initialQueryKeepingPageSize;
    filters.texts = {
        DesktopListFilterSpec::Text::of(QStringLiteral("supplierName"), QStringLiteral("供应商/收款人"),
                                        QStringLiteral("supplierName"), 200),
        DesktopListFilterSpec::Text::of(QStringLiteral("projectNameSnapshot"), QStringLiteral("项目名称"),
                                        QStringLiteral("projectNameSnapshot"), 200)};
    for (DesktopListFilterSpec::Text &text : filters.texts) {
        text.objectName = QStringLiteral("expenditure-") + text.key;
        text.labelWidth = 96;
    }
    DesktopListFilterSpec::Select type =
        boardSelect(QStringLiteral("expenseType"), QStringLiteral("支出类型"));
    // The policy's words serve as both value and label, and are read at each call so that a new
    // policy brings its own types.
    type.dynamicOptions = [bound] {
        QList<DesktopListFilterSpec::Option> options;
        for (const QString &word : bound->inputs.policy.expenseTypes()) {
            options.append({word, word});
        }
        return options;
    };
    // A chosen expense type stands alone: the payable cards' type goes with it.
    type.changed = [](DesktopListPage &page, const QString &) {
        // This draft has no visible select, so a value left in it would go on narrowing the search
        // without the user seeing why.
        page.setSelectDraft(QStringLiteral("payableType"), QString());
    };
    DesktopListFilterSpec::Select cost = boardSelect(QStringLiteral("costType"), QStringLiteral("成本类型"));
    // The board is tested inside these closures because the filters may still be asked after the
    // controller is gone; they then offer no options.
    cost.dynamicOptions = [board] {
        return board ? boardOptionsOf(board->costTypeLabels()) : QList<DesktopListFilterSpec::Option>();
    };
    cost.shown = [bound] { return bound->inputs.policy.cost(); };
    DesktopListFilterSpec::Select method =
        boardSelect(QStringLiteral("paymentMethod"), QStringLiteral("付款方式"));
    method.dynamicOptions = [board] {
        return board ? boardOptionsOf(board->methodLabels()) : QList<DesktopListFilterSpec::Option>();
    };
    method.shown = [bound] { return policyOffersInvoices(bound); };
    QList<DesktopListFilterSpec::Option> invoiceOptions;
    for (const QString &code : payableInvoiceCodes()) {
        invoiceOptions.append({code, payableInvoiceLabel(code)});
    }
    DesktopListFilterSpec::Select invoice =
        boardSelect(QStringLiteral("invoiceStatus"), QStringLiteral("发票情况"), invoiceOptions);
    invoice.shown = [bound] { return policyOffersInvoices(bound); };
    DesktopListFilterSpec::Select payment =
        boardSelect(QStringLiteral("paymentStatus"), QStringLiteral("付款状态"),
                    {{QStringLiteral("paid"), QStringLiteral("已付")},
                     {QStringLiteral("unpaid"), QStringLiteral("未付/审批中")}});
    // Chosen through the payable cards alone.
    DesktopListFilterSpec::Select payableType = boardSelect(QStringLiteral("payableType"), QString());
    // Being hidden, this select is also missing from the order below. Its draft is written by
    // toggleCard() and by the expense type's change handler.
    payableType.shown = [] { return false; };
    filters.selects = {type, cost, method, invoice, payment, payableType};
    DesktopListFilterSpec::NumberRange amount;
    amount.label = QStringLiteral("支出金额");
    amount.objectName = QStringLiteral("expenditure-expenseAmount");
    amount.minimumKey = QStringLiteral("beginExpenseAmount");
    amount.maximumKey = QStringLiteral("endExpenseAmount");
    amount.minimumFocusKey = QStringLiteral("beginExpenseAmount");
    amount.maximumFocusKey = QStringLiteral("endExpenseAmount");
    // The check runs the query's own conversion on the two drafts, so the filter bar and the
    // request share one rule for amounts.
    amount.check = &DesktopExpenditurePage::amountRefusal;
    amount.refusal = DesktopListFilterSpec::NumberRange::Refusal::toast;
    filters.numberRange = amount;
    // The amount range takes its place through its minimum key, between the invoice status and the
    // payment status.
    filters.order = {QStringLiteral("supplierName"),
                     QStringLiteral("projectNameSnapshot"),
                     QStringLiteral("expenseType"),
                     QStringLiteral("costType"),
                     QStringLiteral("paymentMethod"),
                     QStringLiteral("invoiceStatus"),
                     amount.minimumKey,
                     QStringLiteral("paymentStatus")};
    DesktopListFilterSpec::Note loading;
    loading.text = QStringLiteral("正在加载筛选选项");
    loading.objectName = QStringLiteral("expenditure-options-loading");
    // One note covers both option loads and goes away when neither is running.
    loading.shown = [board] { return board && (board->isLoadingMethods() || board->isLoadingCostTypes()); };
    DesktopListFilterSpec::Note methodsFailed;
    methodsFailed.objectName = QStringLiteral("expenditure-methods-error");
    methodsFailed.shown = [board] { return board && board->methodsError().has_value(); };
    methodsFailed.errorText = [board] {
        return board ? board->methodsError().value_or(QString()) : QString();
    };
    // Retries the methods alone. The cost types have their own note and action, so one failed list
    // does not reload the other.
    methodsFailed.action = [board] {
        if (board) {
            ignoringFailure(board->loadMethods());
        }
    };
    DesktopListFilterSpec::Note costsFailed;
    costsFailed.objectName = QStringLiteral("expenditure-cost-types-error");
    // A cost type error counts just while the policy has the cost filter; otherwise it would speak
    // of a select that is not shown.
    costsFailed.shown = [board, bound] {
        return board && bound->inputs.policy.cost() && board->costTypesError().has_value();
    };
    costsFailed.errorText = [board] {
        return board ? board->costTypesError().value_or(QString()) : QString();
    };
    costsFailed.action = [board] {
        if (board) {
            ignoringFailure(board->loadCostTypes());
        }
    };
    filters.notes = {loading, methodsFailed, costsFailed};
    return filters;
}

// The export of the board's normalised query under the policy of its start: cancelled once the
// policy changes or an invoice save holds the board.
QCoro::Task<DesktopListExportOutcome> runBoardExport(QPointer<Board> board,
                                                     QPointer<DesktopListExportRun> run,
                                                     std::function<bool()> mayExport,
                                                     DesktopSaveLocationChooser chooser)
{
    // An invoice save already under way stops the export before anything is read.
    if (!board || board->isInvoiceBusy()) {
        co_return DesktopListExportOutcome::stopped;
    }
    // Copied at the start for two uses: the check below compares the board's live codes with this
    // copy, and the definition is made from it, so query and columns belong to one policy.
    const DesktopExpenditurePolicy policy = board->policy();
    // Asked again while the export runs. A deleted or disposed board, other codes or an empty
    // mayExport all count as a stop.
    const std::function<bool()> stillWanted = [board, policy, mayExport] {
        return board && !board->isDisposed() && board->policy().codes() == policy.codes() && mayExport &&
               mayExport();
    };
    const DesktopExpenditureExport exporter(board->exportRepository());
    DesktopListExportDefinition definition = exporter.definition(
        policy.normalize(board->query()), board->costTypeLabels(), board->methodLabels(), policy);
    co_return co_await runDesktopListExport(std::move(run), stillWanted, std::move(definition),
                                            std::move(chooser));
}

DesktopListPageDefinition boardDefinition(const BoardBound &bound)
{
    QPointer<Board> board = bound->controller;
    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("expenditure");
    definition.listTitle = QStringLiteral("支出看板");
    definition.refreshLabel = QStringLiteral("刷新支出看板");
    definition.exportLabel = QStringLiteral("导出支出看板");
    definition.exportName = DesktopExpenditureExport::listName();
    definition.emptyLabel = QStringLiteral("暂无支出明细");
    definition.noColumnsText = QStringLiteral("请通过列设置选择显示列");
    definition.loadingMaskLabel = QStringLiteral("加载中");
    definition.rowNumberWidth = 70;
    definition.actionsColumn = DesktopListPageDefinition::ActionsColumn::none;
    definition.kept.filtersShown = true;
    // The cards and the filters take at most 55 % of the height and scroll on their own; at the least
    // window three rows leave them a whole row of cards.
    definition.summaryBeforeFilters = true;
    definition.useBoardLayout(0.55, 3);
    definition.columnStorage = DesktopColumnStorage::HiddenColumns;
    definition.summary = [bound](DesktopListPage &) -> QWidget * { return boardCards(bound); };
    definition.noAccess = DesktopListPageDefinition::NoAccess{QStringLiteral("expenditure-no-access"),
                                                              QStringLiteral("当前不可读取支出看板"),
                                                              [bound] { return !bound->inputs.mayRead; }};
    definition.locked = [board] { return board && board->isInvoiceBusy(); };
    definition.filters = boardFilters(bound);
    definition.columns = [bound] { return boardColumns(bound).specs(); };
    // The text changes when the policy's codes do, which is when the columns have to be made
    // again.
    definition.columnsFollow = [bound] { return codesText(bound->inputs.policy); };
    // Worked out once, from the policy at the time of the definition; the lambda is called on the
    // spot, so its reference to bound ends with the call. It starts from the row number width set
    // above and adds the columns: widths of 100 and 160 give 70 + 100 + 160 = 330.
    definition.minimumTableWidth = [&bound] {
        qreal width = 70;
        for (const DesktopListColumnSpec &spec :
             DesktopExpenditureListColumns::columnTable(bound->inputs.policy).specs()) {
            width += spec.width;
        }
        return width;
    }();
    // The row key named here becomes the table row's id, which rowWithId() later takes to find the
    // row again.
    definition.rows = [bound] {
        return boardColumns(bound).rowsOf(bound->rows(), &BoardRow::rowKey, [](const BoardRow &row) {
            return row.supplierName + QStringLiteral(" 支出明细");
        });
    };
    definition.detail.title = QStringLiteral("支出明细查看");
    definition.detail.objectName = QStringLiteral("expenditure-detail");
    definition.detail.width = 1000;
    definition.detail.height = 720;
    definition.detail.deletes = false;
    definition.detail.content = [bound](DesktopListPage &) { return detailContent(bound); };
    // Holds both things the detail depends on besides its row: the codes and the read right.
    // Losing the right turns "a,b|1" into "a,b|0", so content built for the old state is not kept.
    definition.detail.contentKey = [bound] {
        return codesText(bound->inputs.policy) +
               (bound->inputs.mayRead ? QStringLiteral("|1") : QStringLiteral("|0"));
    };
    definition.runExport = [board](QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                                   DesktopSaveLocationChooser chooser) {
        return runBoardExport(board, std::move(run), std::move(mayExport), std::move(chooser));
    };
    // The policy first, so the restored query is normalised by it and the board loads once.
    definition.beforeOpeningLoad = [bound]() -> QCoro::Task<bool> {
        return DesktopExpenditurePage::adoptPolicy(bound);
    };
    return definition;
}

// Holds the actions that wait for a reply or for a dialog to close. Their arguments are taken by
// value, so the key and status from a click live in the coroutine frame and survive the cell that
// sent them.
struct BoardWork
{
    static QCoro::Task<void> saveInvoice(QPointer<DesktopExpenditurePage> page, QString rowKey,
                                         QString status);
    static QCoro::Task<void> history(QPointer<DesktopExpenditurePage> page, QString rowKey);
    static QCoro::Task<void> showHistory(QPointer<DesktopExpenditurePage> page,
                                         QPointer<DesktopExpenditureInvoiceController> invoice,
                                         QPointer<DesktopExpenditureInvoiceAccessHolder> access,
                                         std::function<void(DesktopModalRoute *)> opened);
};

// Visibility is part of the rule, so a save that ends behind a hidden page shows no toast. The
// invoice controllers get this test as a function and can ask it again later.
bool readsInvoices(const QPointer<DesktopExpenditurePage> &page)
{
    return page && page->isVisible() && page->inputs().mayRead &&
           (page->inputs().policy.project() || page->inputs().policy.admin());
}

// Takes one status change from click to toast: it refuses silently when the page cannot accept it,
// saves through a short-lived invoice controller inside withInvoice(), reports the outcome and
// gives back what it took. The page must exist on entry, because it is used before the first test.
QCoro::Task<void> BoardWork::saveInvoice(QPointer<DesktopExpenditurePage> page, QString rowKey,
                                         QString status)
{
    const BoardBound bound = page->binding();
    QPointer<Board> board = bound->controller;
    const std::optional<BoardRow> row = bound->rowWithId(rowKey);
    // Repeats the cell's conditions because rights or rows may have changed since the cell was
    // drawn. Choosing the status the row already has also ends here, without a request.
    if (!board || page->isBlocked() || page->isExporting() || board->isLoading() || !bound->inputs.mayEdit ||
        !policyOffersInvoices(bound) || !row || !row->canEditInvoice() || row->invoiceStatus == status) {
        co_return;
    }
    // The rights go in as functions and not as values, so a change during the save is noticed.
    // Editing includes reading: losing the read right ends both.
    const std::function<bool()> mayRead = [page] { return readsInvoices(page); };
    const std::function<bool()> mayEdit = [page] { return readsInvoices(page) && page->inputs().mayEdit; };
    // The page is the parent, so closing it takes the controller along, and the QPointer then
    // reads null.
    QPointer<DesktopExpenditureInvoiceController> invoice =
        new DesktopExpenditureInvoiceController(mayEdit, mayRead, bound->inputs.invoices, *row, page);
    // The busy mark and savingRow are set before the wait and taken back after it, on success and
    // on failure alike, as long as the page still exists.
    DesktopWorkspaceEditScope::markBusy(page, true);
    bound->state.savingRow = rowKey;
    bool saved = false;
    std::exception_ptr failure;
    try {
        // The step is made before the co_await: GCC 12 destroys a temporary of a co_await operand
        // twice, which here released the controller's guard twice (a heap fault on its deletion).
        Board::InvoiceAction step = [invoice, status]() -> QCoro::Task<bool> {
            if (invoice) {
                return invoice->save(status);
            }
            // If the controller has gone before the step runs, the answer is an unsaved attempt.
            // This inner lambda is itself a coroutine and captures nothing, so the end of its
            // temporary closure takes nothing from it.
            return []() -> QCoro::Task<bool> { co_return false; }();
        };
        QCoro::Task<bool> saving = board->withInvoice(std::move(step));
        saved = co_await std::move(saving);
    } catch (...) {
        // Kept instead of rethrown, so the clean-up below runs whatever the outcome.
        failure = std::current_exception();
    }
    if (page) {
        page->state().savingRow.clear();
        // Only the toasts depend on the read right; the row's mark and the busy state are taken
        // back without it.
        if (readsInvoices(page)) {
            if (saved && board) {
                // The status is stored by now, so an error on the board or its summary means that
                // just the reading failed, and the message says so instead of suggesting another
                // save.
                if (board->error() || board->summaryError()) {
                    DesktopToast::showError(page, QStringLiteral("发票状态已保存，刷新失败，请重试读取"));
                } else {
                    DesktopToast::showSuccess(page, QStringLiteral("发票状态已保存"));
                }
            } else {
                // The controller's own message comes first, then the text of the caught exception,
                // then a fixed sentence for a save that answered false without a reason.
                const std::optional<QString> error = invoice ? invoice->saveError() : std::nullopt;
                DesktopToast::showError(page, error.value_or(failure ? failureListText(failure)
                                                                     : QStringLiteral("保存发票状态失败")));
            }
        }
        DesktopWorkspaceEditScope::markBusy(page, false);
        page->rebuild();
    }
    if (invoice) {
        // deleteLater() waits for the event loop, so dispose() comes first and retires the
        // controller at once.
        invoice->dispose();
        invoice->deleteLater();
    }
}

// Describes the records dialog as closures over guarded pointers. Once the controller or the
// holder is gone they fall back to the withheld notice, no progress, no failure and an empty list.
QCoro::Task<void> BoardWork::showHistory(QPointer<DesktopExpenditurePage> page,
                                         QPointer<DesktopExpenditureInvoiceController> invoice,
                                         QPointer<DesktopExpenditureInvoiceAccessHolder> access,
                                         std::function<void(DesktopModalRoute *)> opened)
{
    if (!page || !invoice || !access) {
        co_return;
    }
    const DesktopExpenditureRow row = invoice->row();
    DesktopRecordsDialogSpec spec;
    spec.objectName = QStringLiteral("expenditure-invoice-history");
    spec.title = QStringLiteral("发票状态变更记录");
    spec.width = 760;
    // A text withholds the records and nullopt lets them show; a holder that is gone counts as no
    // access.
    spec.withheld = [access]() -> std::optional<QString> {
        if (access && access->value().readable) {
            return std::nullopt;
        }
        return QStringLiteral("当前不可读取发票记录");
    };
    spec.loading = [invoice] { return invoice && invoice->isLoading(); };
    spec.failure = [invoice] { return invoice ? invoice->error() : std::optional<QString>(); };
    spec.retry = [invoice] {
        if (invoice) {
            ignoringFailure(invoice->load());
        }
    };
    spec.retryLabel = QStringLiteral("重试变更记录");
    // Composed once from the copied row, so the heading stays the same if the board reloads behind
    // the dialog. A row without project names is headed by its supplier.
    const QString title = (row.projectNames.isEmpty() ? row.supplierName : row.projectNames) +
                          QStringLiteral(" / ") + row.expenseType;
    spec.body = [invoice, title] {
        return desktopPayableInvoiceRecordsBody(
            invoice ? invoice->records() : QList<DesktopPayableInvoiceRecord>(), title);
    };
    // The dialog follows two sources: the controller for records, progress and failure, the holder
    // for a read right that changes while the dialog is open.
    spec.sources = {invoice, access};
    spec.opened = [invoice, opened = std::move(opened)](DesktopModalRoute *route) {
        // The route is passed on before the load starts, so whoever tracks the open dialog knows
        // it by then.
        if (opened) {
            opened(route);
        }
        // The first load runs once the dialog shows.
        if (invoice) {
            ignoringFailure(invoice->load());
        }
    };
    co_await showDesktopRecordsDialog(page, std::move(spec));
}

// Shows one row's invoice records, one dialog at a time: an open dialog turns a further request
// away. It owns the controller and the access holder for as long as the dialog is up and retires
// both afterwards. As in saveInvoice(), the page must exist on entry.
QCoro::Task<void> BoardWork::history(QPointer<DesktopExpenditurePage> page, QString rowKey)
{
    const BoardBound bound = page->binding();
    const std::optional<BoardRow> row = bound->rowWithId(rowKey);
    QPointer<DesktopListOneDialog> dialogs = bound->state.dialogs;
    if (!dialogs || dialogs->isOpen() || page->isBlocked() || page->isExporting() ||
        !policyOffersInvoices(bound) || !row || row->recordKey.isEmpty()) {
        co_return;
    }
    // Carries the read right into the open dialog. The page state points at it as well, which lets
    // the adopt hook change the value while the dialog is shown.
    QPointer<DesktopExpenditureInvoiceAccessHolder> access = new DesktopExpenditureInvoiceAccessHolder(page);
    access->setValue({bound->inputs.mayRead && policyOffersInvoices(bound)});
    bound->state.historyAccess = access;
    const std::function<bool()> mayRead = [page, access] {
        return readsInvoices(page) && access && access->value().readable;
    };
    // The edit right is a constant false, since this controller is here to read the records and
    // not to save.
    QPointer<DesktopExpenditureInvoiceController> invoice = new DesktopExpenditureInvoiceController(
        [] { return false; }, mayRead, bound->inputs.invoices, *row, page);
    // The lambda is not a coroutine; it passes its captures to showHistory() as arguments by
    // value, so the dialog does not depend on the lambda staying alive.
    DesktopListOneDialog::Show show = [page, invoice,
                                       access](std::function<void(DesktopModalRoute *)> opened) {
        return showHistory(page, invoice, access, std::move(opened));
    };
    co_await dialogs->show(historyDialogRight, std::move(show));
    // The page state lets go of the holder before it is retired, so a later change of rights is
    // not sent to it.
    if (page) {
        page->state().historyAccess.clear();
    }
    if (invoice) {
        invoice->dispose();
        invoice->deleteLater();
    }
    if (access) {
        access->dispose();
        access->deleteLater();
    }
}

// One static unit serves all pages of this type. Its hooks receive the page as an argument and
// capture nothing, so no page's state ends up in it.
const BoardPage::Unit &boardUnit()
{
    static const BoardPage::Unit unit{
        .define = &boardDefinition,
        .built =
            [](BoardPage &page) {
                const BoardBound bound = page.binding();
                // Parented to the page, so the tracker of the one open dialog goes when the page
                // goes.
                bound->state.dialogs = new DesktopListOneDialog(&page);
                bound->state.codes = bound->inputs.policy.codes();
            },
        .adopt =
            [](BoardPage &page, const DesktopExpenditurePageInputs &before) {
                const BoardBound bound = page.binding();
                // An export under way stops itself once the export right or the policy it began
                // under is gone (its check asks both).
                const bool policyChanged = before.policy.codes() != bound->inputs.policy.codes();
                QPointer<DesktopExpenditurePage> guarded(static_cast<DesktopExpenditurePage *>(&page));
                // Runs on a later turn of the event loop, so listeners are not notified in the
                // middle of the input change; with the page as context, the call is dropped if the
                // page goes first. Whether the policy changed is settled beforehand, since the
                // reference to the old inputs must not be used later, while the current inputs are
                // read again inside.
                QTimer::singleShot(0, &page, [guarded, policyChanged] {
                    if (!guarded) {
                        return;
                    }
                    const BoardBound bound = guarded->binding();
                    if (DesktopExpenditureInvoiceAccessHolder *access = bound->state.historyAccess) {
                        // An open history loses or regains its records with the rights.
                        access->setValue({bound->inputs.mayRead && policyOffersInvoices(bound)});
                    }
                    if (policyChanged && bound->inputs.mayRead && bound->controller) {
                        bound->state.codes = bound->inputs.policy.codes();
                        ignoringFailure(bound->controller->updatePolicy(bound->inputs.policy));
                    }
                });
                // Not deferred: the page is rebuilt with the new inputs at once, and the board's
                // change of policy follows.
                page.rebuild();
            },
    };
    return unit;
}

} // namespace

// Stays silent when the value is the same, so the adopt hook may call it at any input change
// without stirring the dialog.
void DesktopExpenditureInvoiceAccessHolder::setValue(DesktopExpenditureInvoiceAccess value)
{
    if (value == m_value) {
        return;
    }
    m_value = value;
    notifyListeners();
}

DesktopExpenditurePage::DesktopExpenditurePage(DesktopExpenditurePageInputs inputs, QWidget *parent)
    : DesktopExpenditurePageBase(boardUnit(), std::move(inputs), parent)
{}

DesktopExpenditurePage::~DesktopExpenditurePage() = default;

// Blocked means that the read right is missing or an invoice save holds the board. Without a
// controller just the right counts, so callers that need the board must test for it as well.
bool DesktopExpenditurePage::isBlocked() const
{
    return !inputs().mayRead || (inputs().controller && inputs().controller->isInvoiceBusy());
}

// Brings the board to the page's policy ahead of the opening load. False is returned when the
// codes were already equal; true stands for a policy that differed, and also for a missing board
// or read right. The binding is taken by value, so it lives in the coroutine frame across the
// wait.
QCoro::Task<bool> DesktopExpenditurePage::adoptPolicy(BoardBound bound)
{
    QPointer<Board> board = bound->controller;
    if (!board || !bound->inputs.mayRead) {
        co_return true;
    }
    // Has to be compared before the update: afterwards the board holds the new policy, and the
    // difference could no longer be seen.
    const bool differed = board->policy().codes() != bound->inputs.policy.codes();
    co_await board->updatePolicy(bound->inputs.policy);
    if (!board) {
        co_return true;
    }
    // Not awaited, so the option lists load beside the rows and do not hold up the opening. A
    // failure shows in the filter notes, with its retry.
    ignoringFailure(board->loadMethods());
    // A new policy loaded its cost types itself.
    if (!differed) {
        ignoringFailure(board->loadCostTypes());
    }
    co_return differed;
}

void DesktopExpenditurePage::toggleCard(const QString &key)
{
    Board *board = inputs().controller;
    if (!board || isBlocked()) {
        return;
    }
    // Not awaited either: the drafts below are copied from the query right after this call, so the
    // board must change its query before it first suspends.
    ignoringFailure(board->toggleCard(key));
    clearCurrentRow();
    // The card's filters become the drafts, so a search keeps them.
    for (const QString &field : {QStringLiteral("expenseType"), QStringLiteral("payableType"),
                                 QStringLiteral("paymentStatus"), QStringLiteral("paymentMethod")}) {
        // All four fields are copied, those without a value too, so a draft from an earlier card
        // does not linger after the query has dropped it.
        setSelectDraft(field, board->query().filterValue(field));
    }
    // Follows the drafts, so the stored state contains what the card has just set.
    savePageState();
    rebuild();
}

void DesktopExpenditurePage::chooseInvoiceStatus(const QString &rowKey, const QString &status)
{
    // Returns while the save may still be running; the coroutine reports the outcome by toast.
    ignoringFailure(BoardWork::saveInvoice(this, rowKey, status));
}

void DesktopExpenditurePage::openInvoiceHistory(const QString &rowKey)
{
    ignoringFailure(BoardWork::history(this, rowKey));
}

// Checks a range by trying it: the two texts go into an otherwise default query, and
// toQueryParameters() is run for its exception alone, its result being dropped. The message of an
// ArgumentError is the refusal and nullopt means accepted; other exceptions pass through. Texts
// are trimmed first, so a field of blanks counts as empty.
std::optional<QString> DesktopExpenditurePage::amountRefusal(const QString &minimum, const QString &maximum)
{
    DesktopExpenditureQuery query;
    query.beginExpenseAmount = minimum.trimmed();
    query.endExpenseAmount = maximum.trimmed();
    try {
        query.toQueryParameters();
    } catch (const ArgumentError &error) {
        return error.message();
    }
    return std::nullopt;
}
