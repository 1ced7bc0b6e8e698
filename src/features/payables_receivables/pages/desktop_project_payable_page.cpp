/*
 * Sets up a list page of payables: a definition describes its filters, summary cards, columns,
 * ticks and tool bar, and a shared unit hands this to the base page with the work due when the
 * page is built or takes new inputs. The definition's closures hold the shared binding or guarded
 * pointers and read rights, rows and state when called. Paying, showing histories and saving an
 * invoice status run as coroutines that test their guarded pointers again after a wait. Ticks,
 * statuses saved but not yet reloaded, and the keys being saved live in the page's state, next to
 * the one dialog holder they share.
 */
#include "features/payables_receivables/pages/desktop_project_payable_page.h"

#include "core/async/ignoring_failure.h"
#include "core/change_notifier.h"
#include "core/dict/invoice_status_vocabulary.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/finance_actions/desktop_payable_invoice.h"
#include "features/payables_receivables/desktop_payable_payment.h"
#include "features/payables_receivables/desktop_project_payable_export.h"
#include "features/payables_receivables/desktop_project_payable_list_columns.h"
#include "features/payables_receivables/pages/desktop_payable_payment_dialog.h"
#include "features/payables_receivables/pages/desktop_payable_records_dialogs.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/list/desktop_list_one_dialog.h"
#include "kit/list/desktop_list_select_cell.h"
#include "kit/list/desktop_list_summary_cards.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace {

using Controller = DesktopProjectPayableController;
using PayableRow = DesktopProjectPayableRow;
using PayablePage = DesktopProjectPayablePageBase;
using PayableBound = PayablePage::Bound;
namespace Labels = DesktopProjectPayableLabels;

// The hidden select filter and the summary cards meet under this key: the cards write the draft,
// and the filter of the same key carries it into the search.
const QString amountScopeKey = QStringLiteral("amountScope");
const QString invoiceColumnKey = QStringLiteral("invoiceStatus");
// The one dialog of the page, whichever it is: the rights it was opened under.
constexpr int paymentDialogRight = 1;
// Both histories, of payments and of invoice statuses, open under this number.
constexpr int recordsDialogRight = 2;

// The cast is unchecked, so the binding must belong to a DesktopProjectPayablePage. The result is
// null for a binding without a page, such as the one columnKeys() makes, and callers have to test
// it.
DesktopProjectPayablePage *payablePageOf(const PayableBound &bound)
{
    return static_cast<DesktopProjectPayablePage *>(bound->page.data());
}

// The paid amount, and after it a small "记录" opening its payment records when it is above 0.
DesktopTableCell paidAmountCell(const QString &text, std::function<void()> open)
{
    const QString link = QStringLiteral("记录");
    // Painting and click testing both take their rectangles from here, so the link answers where
    // it is drawn. With a 60 wide text and a 24 wide link label, the link is 32 wide and the whole
    // 60 + 6 + 32 = 98; in a 150 wide cell it starts 26 in and the link at 92. In a cell narrower
    // than the whole, the offset stops at 0 and the text keeps its left edge.
    const auto placed = [text, link](const QRect &content) {
        const QFontMetrics metrics(DesktopThemeFonts::font(14));
        const QFontMetrics small(DesktopThemeFonts::font(12));
        const int textWidth = metrics.horizontalAdvance(text);
        const int linkWidth = small.horizontalAdvance(link) + 8;
        const int total = textWidth + 6 + linkWidth;
        const int left = content.left() + std::max(0, (content.width() - total) / 2);
        return std::pair{QRect(left, content.top(), textWidth, content.height()),
                         QRect(left + textWidth + 6, content.center().y() - 11, linkWidth, 22)};
    };
    DesktopTableCell cell = DesktopTableCell::custom(
        [placed, text, link](QPainter &painter, const QRect &content) {
            const auto [textRect, linkRect] = placed(content);
            painter.save();
            painter.setFont(DesktopThemeFonts::font(14));
            painter.setPen(DesktopPalette::regularText);
            painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(DesktopPalette::accent, 1));
            painter.setBrush(DesktopPalette::accentContainer);
            // The half pixel inset lays the one pixel outline on whole pixels; on the bare edges,
            // antialiasing would spread it over two.
            painter.drawRoundedRect(QRectF(linkRect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            painter.setFont(DesktopThemeFonts::font(12));
            painter.drawText(linkRect, Qt::AlignCenter, link);
            painter.restore();
        },
        {}, QStringLiteral("付款记录"));
    cell.onClickAt = [placed, open = std::move(open)](QWidget *, const QRect &content, const QPoint &point) {
        // The link takes clicks 2 pixels beyond its outline on each side, so a 32 by 22 link
        // answers over 36 by 26. Anything else in the cell reports false and opens nothing.
        if (!placed(content).second.adjusted(-2, -2, 2, 2).contains(point)) {
            return false;
        }
        open();
        return true;
    };
    return cell;
}

// The spec of a row's invoice status cell as it stands now.
DesktopListSelectCell::Spec invoiceCellSpec(const PayableBound &bound, const PayableRow &row)
{
    DesktopProjectPayablePage *page = payablePageOf(bound);
    // A status saved but not yet reloaded wins over the one in the row; without a page only the
    // row's own can be shown.
    const QString current = page ? page->shownInvoiceStatus(row) : row.invoiceStatus;
    DesktopListSelectCell::Spec spec;
    for (const QString &code : payableInvoiceCodes()) {
        spec.options.append({code, payableInvoiceLabel(code)});
    }
    // A status outside the offered codes leaves nothing chosen in the menu, but the hint below
    // still carries its label.
    if (payableInvoiceCodes().contains(current)) {
        spec.chosen = current;
    }
    spec.hint = payableInvoiceLabel(current);
    const bool saving = bound->state.savingInvoices.contains(row.recordKey);
    // The cell takes no choice for a row without a key, during that row's own save, or while the
    // list loads, the same cases in which saveInvoice() would drop the choice.
    spec.reacts =
        !row.recordKey.trimmed().isEmpty() && !saving && bound->controller && !bound->controller->isLoading();
    spec.busy = saving;
    spec.linkLabel = QStringLiteral("记录");
    spec.linkToolTip = QStringLiteral("发票状态变更记录");
    QPointer<DesktopListPage> guarded = bound->page;
    // The closures keep the key and not the row, so a click looks the row up as it is then, and a
    // row that has left the list is simply not found.
    const QString key = row.recordKey;
    spec.link = [guarded, key] {
        if (auto *page = static_cast<DesktopProjectPayablePage *>(guarded.data())) {
            page->openInvoiceRecords(key);
        }
    };
    spec.choose = [guarded, key](const QString &code) {
        if (auto *page = static_cast<DesktopProjectPayablePage *>(guarded.data())) {
            page->chooseInvoiceStatus(key, code);
        }
    };
    spec.menuName = QStringLiteral("payable-invoice-") + row.recordKey;
    return spec;
}

// columnKeys() calls this with an empty binding just to read the keys, so only the closures may
// reach for a page, rows or rights, never the building itself.
DesktopListColumnTable<PayableRow> payableColumns(const PayableBound &bound)
{
    DesktopProjectPayableListColumns::Shown shown;
    shown.rowWithId = [bound](const QString &id) { return bound->rowWithId(id); };
    shown.invoiceStatusOf = [bound](const PayableRow &row) {
        DesktopProjectPayablePage *page = payablePageOf(bound);
        return page ? page->shownInvoiceStatus(row) : row.invoiceStatus;
    };
    const auto paid = [bound](const DesktopTableRowData &data,
                              int cellIndex) -> std::optional<DesktopTableCell> {
        const std::optional<PayableRow> row = bound->rowWithId(data.id);
        // The amount is tested on the row and not on the cell's text, which may be formatted for
        // display.
        if (!row || !Labels::isPositive(row->paidAmount)) {
            return std::nullopt;
        }
        QPointer<DesktopListPage> guarded = bound->page;
        const QString key = row->recordKey;
        return paidAmountCell(data.cells.value(cellIndex), [guarded, key] {
            if (auto *page = static_cast<DesktopProjectPayablePage *>(guarded.data())) {
                page->openPaymentRecords(key);
            }
        });
    };
    const auto invoice = [bound](const DesktopTableRowData &data, int) -> std::optional<DesktopTableCell> {
        const std::optional<PayableRow> row = bound->rowWithId(data.id);
        // Without the edit right no select cell is built, so neither the menu nor the link to the
        // status history is offered.
        if (!row || !bound->inputs.mayEdit) {
            return std::nullopt;
        }
        return DesktopListSelectCell::cell(invoiceCellSpec(bound, *row));
    };
    return DesktopProjectPayableListColumns::columnTable(std::move(shown))
        .withCellBuilder(QStringLiteral("paidAmount"), paid)
        .withCellBuilder(invoiceColumnKey, invoice);
}

// The three totals as cards that choose the amount scope (a marked one lets go of it), in one row,
// with the summary's progress and failure.
QWidget *payableSummary(QPointer<Controller> controller, DesktopListPage &page)
{
    QPointer<DesktopListPage> shown(&page);
    // Takes a pointer to a member of the summary, so one closure serves the three totals. The
    // figure is read at each call and follows a reloaded summary; a controller that is gone gives
    // "-".
    const auto amount = [controller](QString DesktopProjectPayableSummary::*member) {
        return [controller, member] {
            return controller ? Labels::money(controller->summary().*member) : QStringLiteral("-");
        };
    };
    DesktopListSummaryCards::Source source =
        DesktopListSummaryCards::Source::summaryOf(controller, &Controller::reloadSummary);
    source.applied = [shown] { return shown ? shown->selectDraft(amountScopeKey) : QString(); };
    // While a page load runs the cards do nothing.
    source.idle = [controller] { return controller && !controller->isLoading(); };
    source.apply = [shown](const QString &scope) {
        if (shown) {
            // The draft has to be set before the search starts, or the search would run with the
            // scope chosen before.
            shown->setSelectDraft(amountScopeKey, scope);
            shown->search();
        }
    };
    DesktopListSummaryCards::Look look;
    look.columns = 3;
    look.tapCancels = true;
    look.fullValueSize = 22;
    look.retryLabel = QStringLiteral("汇总重试");
    return new DesktopListSummaryCards(
        QStringLiteral("payable-summary"),
        {{QStringLiteral("总挂账金额"), QStringLiteral("total"), QString(), false,
          amount(&DesktopProjectPayableSummary::totalPayableAmount)},
         {QStringLiteral("已付金额"), QStringLiteral("paid"), QStringLiteral("paid"), false,
          amount(&DesktopProjectPayableSummary::paidAmount)},
         {QStringLiteral("未付金额"), QStringLiteral("unpaid"), QStringLiteral("unpaid"), false,
          amount(&DesktopProjectPayableSummary::unpaidAmount)}},
        std::move(source), std::move(look));
}

// The count of the ticked payables and, while any is ticked, how many of them the page shows.
QWidget *payableTicksNote(const PayableBound &bound)
{
    auto *note = new QWidget;
    note->setObjectName(QStringLiteral("payable-ticks"));
    auto *layout = new QHBoxLayout(note);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->setSpacing(12);
    auto *count = new QLabel;
    count->setObjectName(QStringLiteral("payable-ticks-count"));
    count->setTextFormat(Qt::PlainText);
    count->setFont(DesktopThemeFonts::font(13));
    layout->addWidget(count);
    auto *pages = new QLabel;
    pages->setObjectName(QStringLiteral("payable-ticks-pages"));
    pages->setTextFormat(Qt::PlainText);
    pages->setFont(DesktopThemeFonts::font(12));
    pages->setStyleSheet(QStringLiteral("color: %1;").arg(DesktopPalette::secondaryText.name()));
    layout->addWidget(pages);
    // Reads everything afresh at each run. With 3 payables ticked and 1 of them among the rows
    // shown, the first label says 3 and the second 1 on this page and 3 across pages. The labels
    // are held as bare pointers, which is sound because they are children of the note.
    const std::function<void()> sync = [bound, note, count, pages] {
        const DesktopPayableSelection &selection = bound->state.selection;
        note->setVisible(bound->inputs.mayPay);
        count->setText(QStringLiteral("已选 %1 条").arg(selection.length()));
        int onPage = 0;
        for (const PayableRow &row : bound->rows()) {
            onPage += selection.contains(row.recordKey) ? 1 : 0;
        }
        pages->setVisible(!selection.isEmpty());
        pages->setText(
            QStringLiteral("当前页已选 %1 条 · 跨页共已选 %2 条").arg(onPage).arg(selection.length()));
    };
    if (bound->controller) {
        // The note is the connection's context, so the connection ends with the note and sync is
        // not called on deleted labels.
        QObject::connect(bound->controller, &ChangeNotifier::changed, note, sync);
    }
    sync();
    return note;
}

// The key also makes the object name: payableType gives "payable-payableType-filter". Renaming a
// key therefore renames the widget too.
DesktopListFilterSpec::Select payableSelect(const QString &key, const QString &label,
                                            const QString &placeholder,
                                            QList<DesktopListFilterSpec::Option> options)
{
    DesktopListFilterSpec::Select select = DesktopListFilterSpec::Select::of(
        key, label, QStringLiteral("payable-") + key + QStringLiteral("-filter"), std::move(options), 160);
    select.placeholder = placeholder;
    return select;
}

DesktopListFilterSpec::Text payableText(const QString &key, const QString &label, const QString &focusKey)
{
    return DesktopListFilterSpec::Text::of(key, label, focusKey, 200, QStringLiteral("请输入"));
}

// The base of the three payment actions: offered under the pay right and usable while no load
// runs. Both are closures over the binding, so they follow later inputs; callers replace the one
// that differs.
DesktopListPageDefinition::ToolbarAction payableAction(const PayableBound &bound, const QString &label,
                                                       const QString &name)
{
    DesktopListPageDefinition::ToolbarAction action;
    action.label = label;
    action.objectName = name;
    action.allowed = [bound] { return bound->inputs.mayPay; };
    action.enabled = [bound] { return bound->controller && !bound->controller->isLoading(); };
    return action;
}

DesktopListPageDefinition payableDefinition(const PayableBound &bound)
{
    // This reference serves the building alone. The closures below capture the binding or the
    // guarded controller instead, as they are called long after this function has returned.
    const DesktopProjectPayablePageInputs &inputs = bound->inputs;
    QPointer<Controller> controller = inputs.controller;

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("payable");
    definition.listTitle = QStringLiteral("挂账明细");
    definition.refreshLabel = QStringLiteral("刷新");
    definition.rowNumberWidth = 70;
    definition.exportLabel = QStringLiteral("下载");
    definition.exportName = DesktopProjectPayableExport::listName();
    definition.rowTap = DesktopListPageDefinition::RowTap::highlight;
    definition.opensDetail = false;
    definition.actionsColumn = DesktopListPageDefinition::ActionsColumn::none;
    definition.columnChoiceKey = QStringLiteral("columns");
    definition.noColumnsText = QStringLiteral("请选择显示列");
    definition.kept.filtersShown = true;
    definition.findTextKey = QStringLiteral("payeeName");
    definition.summaryBeforeFilters = true;
    definition.summary = [controller](DesktopListPage &page) -> QWidget * {
        return payableSummary(controller, page);
    };
    definition.toolbarNote = [bound](DesktopListPage &) { return payableTicksNote(bound); };
    // The cards, the filters and the tool bar stand above the table: on a window that would leave the
    // table fewer than five rows the page scrolls instead.
    definition.minimumBodyHeight = 220 + 5 * 52;

    DesktopListFilterSpec &filters = definition.filters;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = QStringLiteral("挂账业务日期");
    scope.customLabel = QStringLiteral("自定义范围");
    scope.objectName = QStringLiteral("payable-date-filter");
    scope.focusKey = DesktopProjectPayablePage::dateFocusKey;
    scope.labelWidth = 96;
    filters.timeScope = scope;
    filters.rangeApplies = DesktopListFilterSpec::RangeApplies::alone;
    filters.resetTo = DesktopListFilterSpec::ResetTo::openingRange;
    filters.resetKeepsPageSize = true;
    filters.texts = {payableText(QStringLiteral("payeeName"), QStringLiteral("收款人"),
                                 DesktopProjectPayablePage::payeeFocusKey),
                     payableText(QStringLiteral("projectName"), QStringLiteral("项目名称"),
                                 DesktopProjectPayablePage::projectFocusKey)};
    // It has no label and no options, but it must be among the selects so that the draft set by
    // the cards has a filter to belong to.
    DesktopListFilterSpec::Select amountScope = payableSelect(amountScopeKey, QString(), QString(), {});
    // Chosen through the summary cards alone.
    amountScope.shown = [] { return false; };
    // The invoice filter takes its options from the shared vocabulary, whereas a row's cell offers
    // payableInvoiceCodes(). The two lists are separate sources, so a change to one does not reach
    // the other.
    filters.selects = {
        payableSelect(QStringLiteral("payableType"), QStringLiteral("挂账类型"),
                      QStringLiteral("请选择挂账类型"),
                      {{QStringLiteral("project"), QStringLiteral("项目挂账")},
                       {QStringLiteral("admin"), QStringLiteral("综合挂账")}}),
        payableSelect(QStringLiteral("invoiceStatus"), QStringLiteral("发票状态"),
                      QStringLiteral("请选择发票状态"), InvoiceStatusVocabulary::filterOptions()),
        payableSelect(QStringLiteral("paymentStatus"), QStringLiteral("付款状态"),
                      QStringLiteral("请选择付款状态"),
                      {{QStringLiteral("unpaid"), QStringLiteral("未付清")},
                       {QStringLiteral("paid"), QStringLiteral("已付清")}}),
        amountScope,
    };

    // One table gives both the column specs and the rows, so the cells line up with their
    // headings.
    const DesktopListColumnTable<PayableRow> columns = payableColumns(bound);
    definition.columns = [columns] { return columns.specs(); };
    definition.rows = [columns, bound] {
        QList<DesktopTableRowData> rows = columns.rowsOf(bound->rows(), &PayableRow::recordKey,
                                                         [](const PayableRow &row) { return row.title(); });
        // Keeps a row painted again when what its invoice cell shows changes.
        for (DesktopTableRowData &data : rows) {
            const std::optional<PayableRow> row = bound->rowWithId(data.id);
            if (row && bound->inputs.mayEdit) {
                // The signature is made from the same spec as the painted cell. It is written to
                // the last cell, which ties this line to the invoice status being the table's last
                // column and to a row having at least one cell.
                data.cells.last() = DesktopListSelectCell::signature(invoiceCellSpec(bound, *row));
            }
        }
        return rows;
    };

    // Ticks of one payee across the pages, kept by the page's payment selection.
    definition.ticksAcrossPages = true;
    // There is no box for ticking the whole page, because the ticks have to stay with one payee;
    // the select action in the tool bar works within that rule.
    definition.pageCheckbox = false;
    definition.ticksRows = [bound] { return bound->inputs.mayPay; };
    definition.selectable = [bound](const QString &id) {
        const std::optional<PayableRow> row = bound->rowWithId(id);
        const DesktopPayableSelection &selection = bound->state.selection;
        // A ticked row stays selectable even when canSelect() would refuse it now. Otherwise a
        // payable that stopped being eligible could not be unticked.
        return row && (selection.contains(id) || selection.canSelect(*row));
    };
    using CrossPage = DesktopListPageDefinition::CrossPageTicks;
    definition.crossPageTicks.emptiedBy = CrossPage::EmptiedBy::everyLoadButPaging;
    definition.crossPageTicks.keptInContext = false;
    // The page's selection stands in for a plain set of ids, because paying needs the whole rows,
    // including those ticked on pages no longer shown.
    CrossPage::Own own;
    own.ids = [bound] { return bound->state.selection.keys(); };
    own.ordered = [bound] { return bound->state.selection.orderedKeys(); };
    own.toggle = [bound](const QString &id) {
        // An id comes without its row, and the selection needs the row to judge it; an id that is
        // not found changes nothing.
        if (const std::optional<PayableRow> row = bound->rowWithId(id)) {
            bound->state.selection.toggle(*row);
        }
    };
    own.clear = [bound] { bound->state.selection.clear(); };
    // After a load the selection is handed the fresh rows, so that what it holds can be brought in
    // line with them.
    own.loaded = [bound] { bound->state.selection.reconcile(bound->rows()); };
    definition.crossPageTicks.own = own;

    DesktopListPageDefinition::ToolbarAction pay =
        payableAction(bound, QStringLiteral("发起付款"), QStringLiteral("payable-pay"));
    pay.filled = true;
    // Replaces the shared test with a stricter one: paying also needs at least one tick.
    pay.enabled = [bound] {
        return bound->controller && !bound->controller->isLoading() && !bound->state.selection.isEmpty();
    };
    // The ids passed in go unused, since pay() takes the ticked rows from the selection.
    pay.runOnTicked = [bound](QStringList) -> QCoro::Task<void> {
        if (DesktopProjectPayablePage *page = payablePageOf(bound)) {
            page->pay();
        }
        // The action hands back a task that is already finished, so the tool bar does not wait for
        // the dialog. The lambda captures nothing, which matters because it is a temporary that is
        // gone once the call is over.
        return []() -> QCoro::Task<void> { co_return; }();
    };
    DesktopListPageDefinition::ToolbarAction selectPage =
        payableAction(bound, QStringLiteral("全选本页同收款方"), QStringLiteral("payable-select-page"));
    selectPage.run = [bound]() -> QCoro::Task<void> {
        if (DesktopProjectPayablePage *page = payablePageOf(bound)) {
            page->selectPagePayee();
        }
        return []() -> QCoro::Task<void> { co_return; }();
    };
    DesktopListPageDefinition::ToolbarAction clear =
        payableAction(bound, QStringLiteral("清空付款勾选"), QStringLiteral("payable-clear-ticks"));
    // Offered only while something is ticked, which leaves nothing for a test of emptiness in
    // enabled.
    clear.allowed = [bound] { return bound->inputs.mayPay && !bound->state.selection.isEmpty(); };
    // Drops the loading test that came with the shared action.
    clear.enabled = {};
    clear.run = [bound]() -> QCoro::Task<void> {
        bound->state.selection.clear();
        if (DesktopProjectPayablePage *page = payablePageOf(bound)) {
            // The rebuild comes after the clearing, so that ticks and tool bar are drawn from the
            // emptied selection.
            page->rebuild();
        }
        return []() -> QCoro::Task<void> { co_return; }();
    };
    definition.toolbarActions = {pay, selectPage, clear};

    // The exporter is copied when the definition is made, and without one the export gets none.
    // The controller is passed on as a guarded pointer.
    definition.runExport = DesktopListPageDefinition::exportOver(
        controller,
        inputs.exporter ? std::optional<DesktopProjectPayableExport>(*inputs.exporter) : std::nullopt);
    return definition;
}

// Payable pages' own work beside their list, as coroutines over a guarded page.
struct PayablePageWork
{
    // These coroutines take their arguments by value: a coroutine keeps copies of its parameters
    // across a wait, while a reference could point at something the caller has already let go of.
    static QCoro::Task<void> pay(QPointer<DesktopProjectPayablePage> page,
                                 DesktopSaveLocationChooser chooser);
    // The outcome leaves through the shared flag, because the dialog holder's show function yields
    // no value.
    static QCoro::Task<void> showPayment(QPointer<DesktopProjectPayablePage> page,
                                         QPointer<DesktopPayablePaymentController> payment,
                                         QList<PayableRow> rows, DesktopSaveLocationChooser chooser,
                                         std::function<void(DesktopModalRoute *)> opened,
                                         std::shared_ptr<bool> paid);
    static QCoro::Task<void> paymentRecords(QPointer<DesktopProjectPayablePage> page, PayableRow row);
    static QCoro::Task<void> invoiceRecords(QPointer<DesktopProjectPayablePage> page, PayableRow row);
    static QCoro::Task<void> saveInvoice(QPointer<DesktopProjectPayablePage> page, QString key, QString code);
};

QCoro::Task<void> PayablePageWork::showPayment(QPointer<DesktopProjectPayablePage> page,
                                               QPointer<DesktopPayablePaymentController> payment,
                                               QList<PayableRow> rows, DesktopSaveLocationChooser chooser,
                                               std::function<void(DesktopModalRoute *)> opened,
                                               std::shared_ptr<bool> paid)
{
    // The page or the controller may be gone by the time the dialog holder calls this. Then
    // nothing is shown and the flag stays false, which pay() treats as not paid.
    if (!page || !payment) {
        co_return;
    }
    QCoro::Task<bool> shown = showDesktopPayablePaymentDialog(page, payment, std::move(rows),
                                                              std::move(opened), std::move(chooser));
    *paid = co_await std::move(shown);
}

QCoro::Task<void> PayablePageWork::pay(QPointer<DesktopProjectPayablePage> page,
                                       DesktopSaveLocationChooser chooser)
{
    // The page needs no test here: the caller passes itself, and a QCoro task runs at once up to
    // its first wait.
    PayableBound bound = page->binding();
    QPointer<Controller> ledger = bound->controller;
    // This reference points into the page, so it is used only before the wait; afterwards the
    // state is fetched again through the guarded page.
    DesktopProjectPayablePageState &state = page->state();
    // All conditions stand here because the page's pay() tests nothing itself. An open dialog of
    // either kind stops a second one.
    if (!bound->inputs.mayPay || !ledger || ledger->isLoading() || state.selection.isEmpty() ||
        !state.dialogs || state.dialogs->isOpen()) {
        co_return;
    }
    // A copy taken before the dialog opens, so a list that reloads underneath does not change what
    // is being paid.
    const QList<PayableRow> rows = state.selection.rows();
    // Read from the page's inputs at each call, so a right withdrawn while the dialog is open is
    // noticed. The eligibility check below is instead the one in force at this moment.
    const std::function<bool()> mayPay = [page] { return page && page->inputs().mayPay; };
    const DesktopPayablePaymentController::Eligibility eligible = bound->inputs.paymentEligible;
    // The page owns the controller and takes it along when destroyed, hence the guarded pointer
    // and the test before disposing of it after the wait.
    QPointer<DesktopPayablePaymentController> payment =
        new DesktopPayablePaymentController(mayPay, eligible, bound->inputs.payments, page);
    auto paid = std::make_shared<bool>(false);
    DesktopListOneDialog::Show show = [page, payment, rows, chooser,
                                       paid](std::function<void(DesktopModalRoute *)> opened) {
        return showPayment(page, payment, rows, chooser, std::move(opened), paid);
    };
    QCoro::Task<void> showing = state.dialogs->show(paymentDialogRight, std::move(show));
    co_await std::move(showing);
    if (payment) {
        payment->dispose();
        payment->deleteLater();
    }
    // A cancelled dialog leaves the ticks as they were, so the user can try again with the same
    // payables.
    if (!page || !*paid) {
        co_return;
    }
    // The paid payables are held by the new payment application now: nothing stays ticked.
    page->state().selection.clear();
    page->clearCurrentRow();
    // The ledger comes from the inputs and has a life of its own, so it is tested apart from the
    // page. The reload brings the amounts and statuses as they stand after the payment.
    if (ledger) {
        ledger->clearSelectedRow();
        co_await ledger->load();
    }
}

QCoro::Task<void> PayablePageWork::paymentRecords(QPointer<DesktopProjectPayablePage> page, PayableRow row)
{
    QPointer<Controller> ledger = page->binding()->controller;
    QPointer<DesktopListOneDialog> dialogs = page->state().dialogs;
    // Only the dialog and the ledger are needed here; unlike the invoice history, this one asks
    // for no edit right.
    if (!ledger || !dialogs || dialogs->isOpen()) {
        co_return;
    }
    page->tapRow(row.recordKey);
    // The row must be selected before the records are loaded, because loadPaymentRecords() takes
    // no row and works on the selected one.
    ledger->selectRow(row);
    // Started without waiting, so the dialog opens at once and shows the loading and any failure
    // itself.
    ignoringFailure(ledger->loadPaymentRecords());
    DesktopListOneDialog::Show show = [page, ledger, row](std::function<void(DesktopModalRoute *)> opened) {
        return showDesktopPayablePaymentRecordsDialog(page, ledger, row, std::move(opened));
    };
    co_await dialogs->show(recordsDialogRight, std::move(show));
    // The ledger's selected row serves the dialog alone and is let go when it closes, even if the
    // page has gone meanwhile.
    if (ledger) {
        ledger->clearSelectedRow(false);
    }
}

QCoro::Task<void> PayablePageWork::invoiceRecords(QPointer<DesktopProjectPayablePage> page, PayableRow row)
{
    QPointer<DesktopListOneDialog> dialogs = page->state().dialogs;
    if (!dialogs || dialogs->isOpen() || !page->inputs().mayEdit) {
        co_return;
    }
    const std::function<bool()> mayEdit = [page] { return page && page->inputs().mayEdit; };
    // Each opening gets a controller of its own for this one payable, owned by the page. The
    // dialog neither loads nor disposes it, so both happen here, around the showing.
    QPointer<DesktopPayableInvoiceController> invoice =
        new DesktopPayableInvoiceController(mayEdit, row.recordKey, page->inputs().invoices, page);
    ignoringFailure(invoice->load());
    // The dialog listens to this signal to ask mayEdit again, and so can hide the changes or show
    // them once the right changes while it is open.
    QPointer<ChangeNotifier> rightChanged(page->state().editRightChanged.data());
    const QString title = row.title();
    DesktopListOneDialog::Show show = [page, invoice, title, mayEdit,
                                       rightChanged](std::function<void(DesktopModalRoute *)> opened) {
        return showDesktopPayableInvoiceRecordsDialog(page, invoice, title, mayEdit, rightChanged,
                                                      std::move(opened));
    };
    co_await dialogs->show(recordsDialogRight, std::move(show));
    if (invoice) {
        invoice->dispose();
        invoice->deleteLater();
    }
}

QCoro::Task<void> PayablePageWork::saveInvoice(QPointer<DesktopProjectPayablePage> page, QString key,
                                               QString code)
{
    PayableBound bound = page->binding();
    QPointer<Controller> ledger = bound->controller;
    const std::optional<PayableRow> row = bound->rowWithId(key);
    DesktopProjectPayablePageState &state = page->state();
    // A second choice during the row's own save is dropped, as is choosing the status already
    // shown. The comparison uses the shown status, so one that is saved but not yet reloaded
    // counts as current.
    if (!bound->inputs.mayEdit || !ledger || ledger->isLoading() || key.trimmed().isEmpty() || !row ||
        state.savingInvoices.contains(key) || page->shownInvoiceStatus(*row) == code) {
        co_return;
    }
    const std::function<bool()> mayEdit = [page] { return page && page->inputs().mayEdit; };
    QPointer<DesktopPayableInvoiceController> invoice =
        new DesktopPayableInvoiceController(mayEdit, key, bound->inputs.invoices, page);
    // Marked before the wait, so that another choice for the same row ends at the test above.
    // Other rows can still be saved at the same time.
    state.savingInvoices.insert(key);
    DesktopWorkspaceEditScope::markBusy(page, true);
    page->rebuild();
    const bool saved = co_await invoice->save(code);
    // Nothing of the page may be touched from here on if it went away during the save, not even to
    // show a message.
    if (!page) {
        if (invoice) {
            invoice->dispose();
        }
        co_return;
    }
    if (!saved) {
        DesktopToast::showError(page, invoice && invoice->saveError() ? *invoice->saveError()
                                                                      : QStringLiteral("保存发票状态失败"));
    } else {
        // Entered before the reload: a row loaded as A and saved as B keeps showing B, although
        // the ledger still holds A until fresh rows arrive.
        page->state().pendingInvoices.insert(key, code);
        page->rebuild();
        DesktopToast::showSuccess(page, QStringLiteral("发票状态已更新"));
        if (ledger) {
            co_await ledger->load();
        }
        if (page) {
            if (ledger && !ledger->error()) {
                // Removed here because followPayableLoads() passes over keys still being saved, as
                // this one is until the end. If the reload failed, the entry stays, the cell goes
                // on showing the saved status, and a later good load drops it.
                page->state().pendingInvoices.remove(key);
            } else {
                DesktopToast::showError(page, QStringLiteral("发票状态已保存，列表刷新失败，请刷新重试"));
            }
        }
    }
    if (invoice) {
        invoice->dispose();
        invoice->deleteLater();
    }
    if (!page) {
        co_return;
    }
    // Last of all, so that the cell stays busy through the reload and not just through the save.
    page->state().savingInvoices.remove(key);
    // With two rows being saved, the first to finish leaves one key in the set and the page stays
    // busy; only the last one lifts the mark.
    DesktopWorkspaceEditScope::markBusy(page, !page->state().savingInvoices.isEmpty());
    page->rebuild();
}

// Each page load that ended without error lets go of the saved statuses its rows now carry.
void followPayableLoads(const PayableBound &bound)
{
    // Runs at every change the controller reports, of which the end of a load is just one kind.
    QPointer<Controller> controller = bound->controller;
    if (!controller) {
        return;
    }
    DesktopProjectPayablePageState &state = bound->state;
    const bool loading = controller->isLoading();
    bool dropped = false;
    // The end of a load is seen as the step from loading to not loading. A failed load drops
    // nothing, since its rows may still be the old ones.
    if (state.wasLoading && !loading && !controller->error()) {
        // Only rows that arrived are looked at, so the saved status of a payable on another page
        // is kept until a load brings that row.
        for (const PayableRow &row : controller->rows()) {
            if (!state.savingInvoices.contains(row.recordKey)) {
                // The removal has to stand left of the "or": with dropped first, the first hit
                // would short-circuit the rest and leave the later entries in place.
                dropped = state.pendingInvoices.remove(row.recordKey) > 0 || dropped;
            }
        }
    }
    // Stored before the rebuild, so that a further change reported during it would not be taken
    // for the end of the same load.
    state.wasLoading = loading;
    if (dropped && bound->page) {
        static_cast<DesktopProjectPayablePage *>(bound->page.data())->rebuild();
    }
}

// One unit serves every page of this kind, so its functions capture nothing and reach each page's
// own state through the binding.
const PayablePage::Unit &payableUnit()
{
    static const PayablePage::Unit unit{
        .define = &payableDefinition,
        .built =
            [](PayablePage &page) {
                const PayableBound bound = page.binding();
                // The holder and the signal are children of the page. The coroutines find them in
                // the state, so they have to be made before any dialog can open.
                bound->state.dialogs = new DesktopListOneDialog(&page);
                bound->state.editRightChanged = new DesktopPayableEditRightSignal(&page);
                // The outside check is looked up on the page's inputs at each call.
                bound->state.selection = DesktopPayableSelection([bound](const PayableRow &row) {
                    // Without an outside check nothing is refused on its account.
                    return !bound->inputs.paymentEligible || bound->inputs.paymentEligible(row);
                });
                if (bound->controller) {
                    // The page is the connection's context, which ends the connection along with
                    // the page.
                    QObject::connect(bound->controller, &ChangeNotifier::changed, &page,
                                     [bound] { followPayableLoads(bound); });
                }
            },
        .adopt =
            [](PayablePage &page, const DesktopProjectPayablePageInputs &before) {
                const PayableBound bound = page.binding();
                if (!bound->inputs.mayPay) {
                    // Ticks serve paying only, so they do not outlive the right to pay and cannot
                    // come back with it.
                    bound->state.selection.clear();
                }
                if (bound->inputs.mayEdit != before.mayEdit) {
                    QPointer<DesktopPayableEditRightSignal> signal = bound->state.editRightChanged;
                    // Told in a later turn of the event loop, so that listeners ask for the right
                    // after the page has finished taking its inputs. The timer is dropped if the
                    // page dies first, and the guard covers the signal alone.
                    QTimer::singleShot(0, &page, [signal] {
                        if (signal) {
                            signal->notifyListeners();
                        }
                    });
                }
                page.rebuild();
            },
    };
    return unit;
}

} // namespace

// The system's save dialog is the default until setPaymentSaveLocationChooser() puts another in
// its place.
DesktopProjectPayablePage::DesktopProjectPayablePage(DesktopProjectPayablePageInputs inputs, QWidget *parent)
    : DesktopProjectPayablePageBase(payableUnit(), std::move(inputs), parent)
    , m_paymentChooser(systemSaveLocationChooser())
{}

DesktopProjectPayablePage::~DesktopProjectPayablePage() = default;

// The keys are read from the real column table and not listed a second time, so they follow any
// column change. They are worked out once, at the first call.
const QStringList &DesktopProjectPayablePage::columnKeys()
{
    static const QStringList keys = [] {
        QStringList all;
        for (const DesktopListColumnSpec &spec :
             payableColumns(std::make_shared<DesktopProjectPayablePageBase::Binding>()).specs()) {
            all.append(spec.key);
        }
        return all;
    }();
    return keys;
}

QString DesktopProjectPayablePage::shownInvoiceStatus(const DesktopProjectPayableRow &row) const
{
    // A status saved on this page wins until a good load has brought the row again; without such
    // an entry the loaded one is shown.
    return state().pendingInvoices.value(row.recordKey, row.invoiceStatus);
}

void DesktopProjectPayablePage::setPaymentSaveLocationChooser(DesktopSaveLocationChooser chooser)
{
    // Takes effect with the next payment; a dialog already open keeps the copy it was given.
    m_paymentChooser = std::move(chooser);
}

void DesktopProjectPayablePage::selectPagePayee()
{
    const PayableBound &bound = binding();
    if (!bound->inputs.mayPay || !bound->controller || bound->controller->isLoading()) {
        return;
    }
    // A refusal is shown but does not end the method, as the ticks that stand still have to be
    // passed on below.
    if (const std::optional<QString> refusal = state().selection.selectCurrentPage(bound->rows())) {
        DesktopToast::showError(this, *refusal);
    }
    // The page's share of the ticks follows, which shows them.
    QSet<QString> onPage;
    // Counted again from the selection and not taken from the rows just offered, because some of
    // them may have been refused. With 5 payables ticked and 2 of them on this page, the
    // controller gets those 2 ids.
    for (const PayableRow &row : bound->rows()) {
        if (state().selection.contains(row.recordKey)) {
            onPage.insert(row.recordKey);
        }
    }
    bound->controller->setSelectedIds(onPage);
}

void DesktopProjectPayablePage::pay()
{
    // The task is not waited for and runs on by itself, so the click handler returns while the
    // dialog is still open.
    ignoringFailure(PayablePageWork::pay(this, m_paymentChooser));
}

void DesktopProjectPayablePage::openPaymentRecords(const QString &recordKey)
{
    // A key whose row is no longer listed does nothing. The row is passed as a copy, so the
    // history keeps its title and amounts when the list reloads.
    if (const std::optional<PayableRow> row = binding()->rowWithId(recordKey)) {
        ignoringFailure(PayablePageWork::paymentRecords(this, *row));
    }
}

void DesktopProjectPayablePage::openInvoiceRecords(const QString &recordKey)
{
    if (const std::optional<PayableRow> row = binding()->rowWithId(recordKey)) {
        ignoringFailure(PayablePageWork::invoiceRecords(this, *row));
    }
}

void DesktopProjectPayablePage::chooseInvoiceStatus(const QString &recordKey, const QString &code)
{
    // Passes the key and not a row, since saveInvoice() looks the row up itself and makes all the
    // checks. Key and code are copied into the task, whose work goes on after these references
    // have ended.
    ignoringFailure(PayablePageWork::saveInvoice(this, recordKey, code));
}
