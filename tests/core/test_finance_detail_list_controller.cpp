/*
 * Drives a paged bill list controller through its public calls and checks loading, selection,
 * paying, removal and export. `BillList` stands in for the service: each overridden fetch or
 * removal queues its query or id with a `SharedResult` and suspends until the test answers it. Bad
 * answers and races are therefore set up by hand, by changing `bills` or a shape field and then
 * choosing which queued reply to settle first. Settling a reply resumes the waiting controller
 * code at once, so most checks follow directly without an event loop. The controller holds copies
 * of the rows, so a change to `bills` reaches it only with the next answered page.
 */
#include "core/async/shared_result.h"
#include "core/errors.h"
#include "core/list/desktop_finance_detail_list_controller_bodies.h"

#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <deque>

namespace {

// A small finance list: bills paged two at a time, a keyword and a payment filter, sortable by
// "date" and "amount". Every request waits until the test serves it, so answers can come in any
// order; `serve` answers them all from `bills`, the way the service would.
struct Bill
{
    // Comes first because the tests build a bill from its id alone, as in `{QString::number(i)}`,
    // and leave the other fields at their defaults. A new field placed before it would break that.
    QString id;
    bool payable = true;
    // Starts out false, unlike `payable`, so a removal test has to switch it on before the page is
    // loaded.
    bool removable = false;
    QString paymentStatus = QStringLiteral("unpaid");
};

// Has the shape the controller template works with: paging fields, order fields, and filters that
// are read and written by key. The fake service honours the paging and `paymentStatus` only;
// `keyword` and the order change the query without changing which bills come back.
struct BillQuery
{
    int pageNum = 1;
    int pageSize = 2;
    QString keyword;
    QString paymentStatus;
    QString orderByColumn = QStringLiteral("date");
    QString isAsc = QStringLiteral("descending");

    // These keys are the names used by `filterValue` and `setFilterValue`. The key "payment"
    // stands for the field `paymentStatus`, so key and field name differ.
    static QStringList filterKeys() { return {QStringLiteral("keyword"), QStringLiteral("payment")}; }
    QString filterValue(const QString &key) const
    {
        // An unknown key reads as an empty string, the same as a filter that is not set.
        return key == QLatin1String("keyword")   ? keyword
               : key == QLatin1String("payment") ? paymentStatus
                                                 : QString();
    }
    void setFilterValue(const QString &key, const QString &value)
    {
        // An unknown key is ignored, which matches the empty answer `filterValue` gives for it.
        if (key == QLatin1String("keyword")) {
            keyword = value;
        } else if (key == QLatin1String("payment")) {
            paymentStatus = value;
        }
    }
    BillQuery withPage(int page) const
    {
        // Works on a copy, so the query a pending request already carries is not moved to another
        // page.
        BillQuery copy = *this;
        copy.pageNum = page;
        return copy;
    }
    BillQuery withOrderBy(const QString &column, const QString &direction) const
    {
        // Changes the order only; the page number is carried over as it was.
        BillQuery copy = *this;
        copy.orderByColumn = column;
        copy.isAsc = direction;
        return copy;
    }
};

struct BillSummary
{
    QString amount;
};

using BillListBase = DesktopFinanceDetailListController<Bill, BillQuery, BillSummary>;

// Plays both the concrete controller and its service. The protected overrides put requests into
// the deques, while the public helpers take them out and settle them. The shape fields are read
// when a request is answered, not when it is sent, so a test can still set one while a request is
// open.
class BillList final : public BillListBase
{
public:
    struct PageCall
    {
        BillQuery query;
        // Tells the two page fetches apart, since both wait in the same deque.
        bool forExport = false;
        // Shares its state with the copy the suspended fetch is awaiting, so settling this one
        // resumes that fetch.
        SharedResult<Result> reply;
    };
    std::deque<PageCall> pageCalls;
    std::deque<std::pair<BillQuery, SharedResult<BillSummary>>> summaryCalls;
    std::deque<std::pair<QString, SharedResult<void>>> removalCalls;
    QList<Bill> bills;
    // Shapes of a bad answer: the total a page after the first reports, ids one page repeats or
    // leaves empty, and a page that comes back empty.
    std::optional<qint64> laterTotal;
    // Replaces the real count on every page; `laterTotal` still wins on pages after the first.
    std::optional<qint64> reportedTotal;
    bool repeatsAnId = false;
    bool dropsAnId = false;
    std::optional<int> emptyPage;
    // Returned by `applyAdvancesGeneration`. When true, a mere page change is also expected to
    // move the selection generation, while the selection itself stays.
    bool advances = false;
    // Counts every summary ever requested, so unlike the size of `summaryCalls` it does not fall
    // when one is answered.
    int summaries = 0;

    // The default of five bills at two per page gives pages of 2, 2 and 1 rows, so there is a
    // first, a full middle and a short last page. The base is constructed before any member here
    // exists, which is why the rule and the texts come from static functions.
    explicit BillList(int count = 5)
        : BillListBase(BillQuery{}, sortRule(), texts())
    {
        for (int i = 1; i <= count; ++i) {
            bills.append({QString::number(i)});
        }
    }

    static DesktopListSortRule sortRule()
    {
        DesktopListSortRule rule;
        rule.columns = {QStringLiteral("date"), QStringLiteral("amount")};
        rule.defaultColumn = QStringLiteral("date");
        rule.unknownColumnText = QStringLiteral("不能按此列排序");
        return rule;
    }
    static DesktopFinanceDetailTexts texts()
    {
        DesktopFinanceDetailTexts texts;
        texts.noneEligible = QStringLiteral("当前筛选条件下没有可付款的账单");
        texts.removalNotAllowed = QStringLiteral("只能删除未付的账单");
        return texts;
    }

    QList<Bill> matching(const BillQuery &query) const
    {
        QList<Bill> found;
        for (const Bill &bill : bills) {
            // An empty status means no filter. The keyword is left out on purpose of the checks:
            // after a search the same bills come back, so a selection that is gone was cleared by
            // the query change and not by missing rows.
            if (query.paymentStatus.isEmpty() || bill.paymentStatus == query.paymentStatus) {
                found.append(bill);
            }
        }
        return found;
    }

    Result pageOf(const BillQuery &query) const
    {
        const QList<Bill> found = matching(query);
        Result result;
        // Page 3 of five bills is `mid(4, 2)`, which yields the one row left. A page past the end
        // yields an empty list rather than an error.
        result.rows = found.mid((query.pageNum - 1) * query.pageSize, query.pageSize);
        result.total = reportedTotal ? *reportedTotal : found.size();
        if (query.pageNum > 1 && laterTotal) {
            // Applied after `reportedTotal`, so page 1 keeps its total and the change shows up
            // only when page 2 is compared with it.
            result.total = *laterTotal;
        }
        if (query.pageNum == 2 && repeatsAnId && !result.rows.isEmpty()) {
            // With the default bills, page 2 holds "3" and "4" and becomes "1" and "4". The repeat
            // is thus across pages, and only a check that remembers the ids of earlier pages can
            // find it.
            result.rows.front().id = QStringLiteral("1");
        }
        if (query.pageNum == 2 && dropsAnId && !result.rows.isEmpty()) {
            result.rows.front().id.clear();
        }
        if (emptyPage && query.pageNum == *emptyPage) {
            // Clears the rows but leaves the total, so the answer claims more rows than it ever
            // delivers.
            result.rows.clear();
        }
        return result;
    }

    // Answers every open request, also those the answers start, as the service would.
    void serve()
    {
        // All three queues are tested again on each turn because an answer can queue more work: a
        // walk asks for its next page, and a finished removal asks for a fresh page and summary.
        // Pages go first, then summaries, then removals.
        while (!pageCalls.empty() || !summaryCalls.empty() || !removalCalls.empty()) {
            if (!pageCalls.empty()) {
                PageCall call = pageCalls.front();
                // The entry is copied and popped before it is settled, because settling resumes
                // code that may queue another request in the same deque.
                pageCalls.pop_front();
                call.reply.setValue(pageOf(call.query));
            } else if (!summaryCalls.empty()) {
                auto call = summaryCalls.front();
                summaryCalls.pop_front();
                // The amount follows the number of matching bills, so five bills give "500".
                call.second.setValue(BillSummary{QString::number(matching(call.first).size() * 100)});
            } else {
                auto call = removalCalls.front();
                removalCalls.pop_front();
                // The bill goes before the reply is settled. The reload that the reply sets off
                // must already see the shorter list.
                bills.removeIf([&call](const Bill &bill) { return bill.id == call.first; });
                call.second.setDone();
            }
        }
    }

    void answerOldestPage()
    {
        // Needs a queued page, as `front` on an empty deque is undefined. When several pages are
        // open, this answers the one that was requested first.
        PageCall call = pageCalls.front();
        pageCalls.pop_front();
        call.reply.setValue(pageOf(call.query));
    }

    void failOldestPage(const QString &message)
    {
        PageCall call = pageCalls.front();
        pageCalls.pop_front();
        // `failureMessage` gives back this message as it is, while the controller's own `error`
        // and `summaryError` show it with "Bad state: " in front.
        call.reply.setException(std::make_exception_ptr(StateError(message)));
    }

    void failOldestRemoval(const QString &message)
    {
        auto call = removalCalls.front();
        removalCalls.pop_front();
        call.second.setException(std::make_exception_ptr(StateError(message)));
    }

    // Loads the first page and summary.
    void open()
    {
        // The requests are queued as soon as `load` is called, since a QCoro task starts running
        // at once. That is why `serve` finds them without waiting.
        auto loading = load();
        serve();
    }

protected:
    QCoro::Task<Result> fetchPage(BillQuery query) override
    {
        SharedResult<Result> reply;
        // Queues one copy of the reply and awaits the other. The query is stored as sent, so the
        // tests can check the page and size that were asked for.
        pageCalls.push_back({query, false, reply});
        co_return co_await reply;
    }
    QCoro::Task<Result> fetchExportPage(BillQuery query) override
    {
        SharedResult<Result> reply;
        pageCalls.push_back({query, true, reply});
        co_return co_await reply;
    }
    QCoro::Task<BillSummary> fetchSummary(BillQuery query) override
    {
        // Counted before the coroutine suspends, so the caller can see right after the call
        // whether a summary was requested.
        ++summaries;
        SharedResult<BillSummary> reply;
        summaryCalls.emplace_back(query, reply);
        co_return co_await reply;
    }
    QCoro::Task<void> sendRemoval(QString id) override
    {
        SharedResult<void> reply;
        removalCalls.emplace_back(id, reply);
        co_await reply;
    }
    QString idOf(const Bill &bill) const override { return bill.id; }
    bool canPay(const Bill &bill) const override { return bill.payable; }
    bool isRemovable(const Bill &bill) const override { return bill.removable; }
    BillQuery initialQuery() const override { return BillQuery{}; }
    bool applyAdvancesGeneration() const override { return advances; }
    DesktopFinanceDetailSheet<Bill> exportSheet() const override
    {
        // Sheet name, header cells, then the function that turns a bill into cells. The cells must
        // keep the header's order: a payable bill "5" becomes "5" and "可付" under "编号" and "状态".
        return {
            QStringLiteral("账单"), {QStringLiteral("编号"), QStringLiteral("状态")}, [](const Bill &bill) {
                return QStringList{bill.id, bill.payable ? QStringLiteral("可付") : QStringLiteral("不可付")};
            }};
    }
};

// Starts a task and keeps how it ends.
template <typename T>
std::shared_ptr<Outcome<T>> started(QCoro::Task<T> task)
{
    // Shared with `recordOutcome`, which still writes to it after this function has returned. The
    // caller can look at `done` at any moment, also while the task is suspended.
    auto outcome = std::make_shared<Outcome<T>>();
    recordOutcome(std::move(task), outcome);
    return outcome;
}

QStringList ids(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *id : list) {
        // Reads the text as Latin-1, which suits the plain digit ids used here; other scripts
        // would come out wrong.
        result.append(QString::fromLatin1(id));
    }
    return result;
}

} // namespace

// Each slot with a `_data` partner runs once per row of that table, and the column names there
// must match the `QFETCH` names in the slot. Each run builds its own `BillList`, so no state
// passes from one row to the next.
class TestFinanceDetailListController final : public QObject
{
    Q_OBJECT

private slots:
    void guards_data();
    void guards();
    void pageAndSummaryCountUnderTheirOwnStamps();
    void selectionSpansPagesInTickOrderAndPrunesOnlyTheLoadedPage();
    void queryChangesKeepOrClearTheSelection_data();
    void queryChangesKeepOrClearTheSelection();
    void selectAllWalksEveryPage_data();
    void selectAllWalksEveryPage();
    void selectAllStopsQuietlyWhenTheSelectionMovesOn_data();
    void selectAllStopsQuietlyWhenTheSelectionMovesOn();
    void payingHandsTheSelectionOverAndReloadsAfterAPayment_data();
    void payingHandsTheSelectionOverAndReloadsAfterAPayment();
    void removingARowStepsBackFromAnEmptiedPage_data();
    void removingARowStepsBackFromAnEmptiedPage();
    void refusedOrFailedRemovalsKeepEverything();
    void exportWalksThePagesIntoTheSheet_data();
    void exportWalksThePagesIntoTheSheet();
};

void TestFinanceDetailListController::guards_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("refused");

    // Twelve operations in six states make 72 rows, and the cancelled export adds one more. A
    // state added here also needs its branch in `guards`, or its rows would run as "idle".
    const QStringList states = {QStringLiteral("idle"),    QStringLiteral("disposed"),
                                QStringLiteral("paying"),  QStringLiteral("loading"),
                                QStringLiteral("walking"), QStringLiteral("nothingSelected")};
    // The states each operation refuses in; every other state lets it act.
    const QList<QPair<QString, QStringList>> refusals = {
        {QStringLiteral("load"), {QStringLiteral("disposed"), QStringLiteral("paying")}},
        {QStringLiteral("loadPage"), {QStringLiteral("disposed"), QStringLiteral("paying")}},
        {QStringLiteral("loadSummary"), {QStringLiteral("disposed"), QStringLiteral("paying")}},
        {QStringLiteral("applyQuery"), {QStringLiteral("disposed"), QStringLiteral("paying")}},
        {QStringLiteral("setOrderBy"), {QStringLiteral("disposed"), QStringLiteral("paying")}},
        {QStringLiteral("filterPayment"), {QStringLiteral("disposed"), QStringLiteral("paying")}},
        {QStringLiteral("clearSelection"), {QStringLiteral("paying")}},
        {QStringLiteral("toggleSelection"),
         {QStringLiteral("disposed"), QStringLiteral("paying"), QStringLiteral("loading"),
          QStringLiteral("walking")}},
        {QStringLiteral("selectAllEligible"),
         {QStringLiteral("disposed"), QStringLiteral("paying"), QStringLiteral("loading"),
          QStringLiteral("walking")}},
        {QStringLiteral("paySelected"),
         {QStringLiteral("disposed"), QStringLiteral("paying"), QStringLiteral("loading"),
          QStringLiteral("walking"), QStringLiteral("nothingSelected")}},
        {QStringLiteral("removeRow"),
         {QStringLiteral("disposed"), QStringLiteral("paying"), QStringLiteral("loading"),
          QStringLiteral("walking")}},
        {QStringLiteral("exportWorkbook"), {QStringLiteral("disposed"), QStringLiteral("paying")}},
    };
    for (const auto &[operation, refusedIn] : refusals) {
        for (const QString &state : states) {
            // The expected result is looked up in the refusal list, so a state that is missing
            // there counts as allowed. For example, "removeRow-nothingSelected" expects the
            // removal to go ahead.
            QTest::addRow("%s-%s", qPrintable(operation), qPrintable(state))
                << operation << state << refusedIn.contains(state);
        }
    }
    // No branch in `guards` sets up this state, so the list stays idle. Only the cancel callback
    // differs: it says yes from the start, and no export page may be requested.
    QTest::newRow("exportWorkbook-cancelled")
        << QStringLiteral("exportWorkbook") << QStringLiteral("cancelled") << true;
}

// Brings the list into one state, runs one operation and works out from its traces whether it
// acted: a new request, a moved generation, a changed selection or a called payment callback. That
// is then compared with the table.
void TestFinanceDetailListController::guards()
{
    QFETCH(QString, operation);
    QFETCH(QString, state);
    QFETCH(bool, refused);

    BillList list;
    // Has to come before `open`, since the loaded row is a copy. Otherwise `removeRow` would
    // refuse in every state because of the row, and not because of the state under test.
    list.bills[0].removable = true;
    list.open();
    list.toggleSelection(QStringLiteral("1"));
    QCOMPARE(list.selection(), ids({"1"}));

    SharedResult<bool> heldPayment;
    std::shared_ptr<Outcome<bool>> payment;
    std::shared_ptr<Outcome<bool>> walk;
    if (state == QLatin1String("disposed")) {
        list.dispose();
    } else if (state == QLatin1String("paying")) {
        // The outer lambda only builds the task. The inner one takes the result as a parameter
        // because parameters are copied into the coroutine frame, while captures live in the
        // lambda object, which may be gone by the time the coroutine resumes.
        payment = started(list.paySelected([heldPayment](QStringList) -> QCoro::Task<bool> {
            return [](SharedResult<bool> held) -> QCoro::Task<bool> { co_return co_await held; }(heldPayment);
        }));
        QVERIFY(list.isChanging());
    } else if (state == QLatin1String("loading")) {
        // The request stays unanswered, so the list is still loading after this block. Dropping
        // the task at the end of the scope does not stop the coroutine.
        auto page = list.loadPage();
        QVERIFY(list.isLoading());
    } else if (state == QLatin1String("walking")) {
        walk = started(list.selectAllEligible());
        QVERIFY(list.isSelectingAll());
    } else if (state == QLatin1String("nothingSelected")) {
        list.clearSelection();
    }

    // Taken after the state is in place, because "loading" and "walking" already have one page
    // request open. The operation has acted only if the count rises above that.
    const std::size_t pagesBefore = list.pageCalls.size();
    const int summariesBefore = list.summaries;
    const quint64 generationBefore = list.selectionGeneration();
    const QStringList selectionBefore = list.selection();
    int payCalls = 0;
    bool acted = false;
    if (operation == QLatin1String("load")) {
        auto task = list.load();
        acted = list.pageCalls.size() > pagesBefore;
    } else if (operation == QLatin1String("loadPage")) {
        auto task = list.loadPage();
        acted = list.pageCalls.size() > pagesBefore;
    } else if (operation == QLatin1String("loadSummary")) {
        auto task = list.loadSummary();
        acted = list.summaries > summariesBefore;
    } else if (operation == QLatin1String("applyQuery")) {
        BillQuery query = list.query();
        query.keyword = QStringLiteral("新");
        auto task = list.applyQuery(query);
        acted = list.pageCalls.size() > pagesBefore;
    } else if (operation == QLatin1String("setOrderBy")) {
        auto task = list.setOrderBy(QStringLiteral("amount"));
        acted = list.pageCalls.size() > pagesBefore;
    } else if (operation == QLatin1String("filterPayment")) {
        auto task = list.filterPayment(QStringLiteral("paid"));
        acted = list.pageCalls.size() > pagesBefore;
    } else if (operation == QLatin1String("clearSelection")) {
        list.clearSelection();
        // Judged by the generation and not by the selection: in "nothingSelected" there is nothing
        // left to clear, yet the call still has to move the generation.
        acted = list.selectionGeneration() != generationBefore;
    } else if (operation == QLatin1String("toggleSelection")) {
        list.toggleSelection(QStringLiteral("2"));
        acted = list.selection() != selectionBefore;
    } else if (operation == QLatin1String("selectAllEligible")) {
        auto task = started(list.selectAllEligible());
        acted = list.pageCalls.size() > pagesBefore;
        // A refused walk is not an error: it has to be finished already, with false as its value.
        QVERIFY(acted || (task->done && task->value == false));
    } else if (operation == QLatin1String("paySelected")) {
        auto task = started(list.paySelected([&payCalls](QStringList) -> QCoro::Task<bool> {
            // Shows that the controller got as far as handing over the selection. The callback
            // answers false, so no reload follows that could blur the result.
            ++payCalls;
            return []() -> QCoro::Task<bool> { co_return false; }();
        }));
        acted = payCalls > 0;
        QVERIFY(acted || (task->done && task->value == false));
    } else if (operation == QLatin1String("removeRow")) {
        // A removal that is let through stays open, as nobody has answered it yet, so the wait is
        // limited to 50 ms. A refusal has its error ready by then.
        const Outcome<void> outcome =
            awaitOutcome(list.removeRow(QStringLiteral("1")), std::chrono::milliseconds(50));
        acted = !list.removalCalls.empty();
        if (!acted) {
            QCOMPARE(failureMessage(outcome.error), QStringLiteral("当前无法删除"));
        }
    } else if (operation == QLatin1String("exportWorkbook")) {
        const bool cancelled = state == QLatin1String("cancelled");
        // The second argument is left empty, so this also runs the export without a progress
        // callback.
        auto task = started(list.exportWorkbook(
            [cancelled] { return cancelled; }, {},
            [](QByteArray, DesktopListExport::CancelQuery) -> QCoro::Task<bool> { co_return true; }));
        // Looks for the export flag instead of counting requests, since in "loading" and "walking"
        // an ordinary page is already in the queue.
        acted = std::any_of(list.pageCalls.cbegin(), list.pageCalls.cend(),
                            [](const BillList::PageCall &call) { return call.forExport; });
        QVERIFY(acted || (task->done && task->value == false));
    }
    QCOMPARE(acted, !refused);
    if (refused && state != QLatin1String("disposed")) {
        QCOMPARE(list.selection(), selectionBefore);
    }
    // Whatever ran finishes.
    if (payment) {
        // The held payment must be answered here, as `serve` knows nothing of it. False ends it
        // without a reload.
        heldPayment.setValue(false);
    }
    list.serve();
}

// Starts two queries in a row and answers them in reverse, first for the pages and then for the
// summaries. Only the newest request of each kind may change what is shown, and neither kind may
// settle the other.
void TestFinanceDetailListController::pageAndSummaryCountUnderTheirOwnStamps()
{
    BillList list;
    BillQuery first = list.query();
    first.keyword = QStringLiteral("一");
    auto one = list.applyQuery(first);
    BillQuery second = list.query();
    second.keyword = QStringLiteral("二");
    auto two = list.applyQuery(second);
    QCOMPARE(list.pageCalls.size(), std::size_t(2));
    QCOMPARE(list.summaryCalls.size(), std::size_t(2));
    // The newer page answers first; the older one is dropped when it comes.
    BillList::PageCall older = list.pageCalls.front();
    // With the older request set aside, the oldest one left in the queue is the newer page, and
    // that is what `answerOldestPage` now answers.
    list.pageCalls.pop_front();
    list.answerOldestPage();
    QVERIFY(!list.isLoading());
    QCOMPARE(list.rows().size(), 2);
    BillList::Result stale;
    // Differs from the good answer in both row and total, so a late overwrite of either would
    // show: the list must keep "1" and 5, not "旧" and 1.
    stale.rows = {Bill{QStringLiteral("旧")}};
    stale.total = 1;
    older.reply.setValue(stale);
    QCOMPARE(list.rows().front().id, QStringLiteral("1"));
    QCOMPARE(list.total(), qint64(5));
    // Summaries likewise, on their own: the page's answers moved nothing of theirs.
    QVERIFY(list.isSummaryLoading());
    auto olderSummary = list.summaryCalls.front();
    list.summaryCalls.pop_front();
    auto newerSummary = list.summaryCalls.front();
    list.summaryCalls.pop_front();
    // Newer first, then older. If the last arrival won, the amount would end as "1".
    newerSummary.second.setValue(BillSummary{QStringLiteral("2")});
    olderSummary.second.setValue(BillSummary{QStringLiteral("1")});
    QCOMPARE(list.summary()->amount, QStringLiteral("2"));
    QVERIFY(!list.isSummaryLoading());
    // A failed page keeps its text and the rows it had; a failed summary likewise.
    auto again = list.loadPage();
    list.failOldestPage(QStringLiteral("服务暂不可用"));
    QCOMPARE(list.error(), std::optional<QString>(QStringLiteral("Bad state: 服务暂不可用")));
    QCOMPARE(list.rows().size(), 2);
    auto summaryAgain = list.loadSummary();
    auto call = list.summaryCalls.front();
    list.summaryCalls.pop_front();
    call.second.setException(std::make_exception_ptr(StateError(QStringLiteral("汇总失败"))));
    QCOMPARE(list.summaryError(), std::optional<QString>(QStringLiteral("Bad state: 汇总失败")));
    QCOMPARE(list.summary()->amount, QStringLiteral("2"));
}

void TestFinanceDetailListController::selectionSpansPagesInTickOrderAndPrunesOnlyTheLoadedPage()
{
    BillList list;
    // Makes "2" unpayable before the first load, so page 1 has one row that can be ticked and one
    // that cannot.
    list.bills[1].payable = false;
    list.open();
    // An unpayable row and a row of no page never join.
    list.toggleSelection(QStringLiteral("2"));
    list.toggleSelection(QStringLiteral("4"));
    QVERIFY(list.selection().isEmpty());
    list.toggleSelection(QStringLiteral("1"));
    auto paging = list.changePage(2, 2);
    list.serve();
    // Ticked in the opposite order to the rows, so the expected "1", "4", "3" can only come from
    // the order of ticking.
    list.toggleSelection(QStringLiteral("4"));
    list.toggleSelection(QStringLiteral("3"));
    QCOMPARE(list.selection(), ids({"1", "4", "3"}));
    // Page 2 again, where "4" can no longer be paid: only that page's id goes.
    list.bills[3].payable = false;
    // "1" can no longer be paid either, but it is on page 1, which this reload does not fetch. It
    // has to stay selected until its own page is loaded again.
    list.bills[0].payable = false;
    auto reload = list.loadPage();
    list.serve();
    QCOMPARE(list.selection(), ids({"1", "3"}));
    // A failed load prunes nothing.
    list.bills[2].payable = false;
    auto failed = list.loadPage();
    list.failOldestPage(QStringLiteral("网络中断"));
    QCOMPARE(list.selection(), ids({"1", "3"}));
    // Unticking keeps the others' order.
    list.bills[2].payable = true;
    auto back = list.loadPage();
    list.serve();
    list.toggleSelection(QStringLiteral("3"));
    QCOMPARE(list.selection(), ids({"1"}));
    QVERIFY(list.isSelected(QStringLiteral("1")));
}

void TestFinanceDetailListController::queryChangesKeepOrClearTheSelection_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("advances");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("generationMoves");

    // Runs the seven changes with both settings. Only paging keeps the selection, and only there
    // does the generation depend on the setting: it moves when `advances` is true and stays when
    // it is false. The other five clear the selection and move the generation either way.
    for (const bool advances : {false, true}) {
        const char *kind = advances ? "advancing" : "clearing";
        QTest::addRow("%s-page", kind) << QStringLiteral("page") << advances << true << advances;
        QTest::addRow("%s-pageSize", kind) << QStringLiteral("pageSize") << advances << true << advances;
        QTest::addRow("%s-search", kind) << QStringLiteral("search") << advances << false << true;
        QTest::addRow("%s-sort", kind) << QStringLiteral("sort") << advances << false << true;
        QTest::addRow("%s-payment", kind) << QStringLiteral("payment") << advances << false << true;
        QTest::addRow("%s-reset", kind) << QStringLiteral("reset") << advances << false << true;
        QTest::addRow("%s-refresh", kind) << QStringLiteral("refresh") << advances << false << true;
    }
}

void TestFinanceDetailListController::queryChangesKeepOrClearTheSelection()
{
    QFETCH(QString, change);
    QFETCH(bool, advances);
    QFETCH(bool, kept);
    QFETCH(bool, generationMoves);

    BillList list;
    list.advances = advances;
    list.open();
    // Ticks "2" before "1", so the kept selection also shows that a page change does not sort it.
    list.toggleSelection(QStringLiteral("2"));
    list.toggleSelection(QStringLiteral("1"));
    const quint64 generation = list.selectionGeneration();
    if (change == QLatin1String("page")) {
        auto task = list.changePage(2, 2);
    } else if (change == QLatin1String("pageSize")) {
        // The larger page 1 holds "1" to "4", so both ticked rows are loaded again, are still
        // payable and are not pruned.
        auto task = list.changePage(1, 4);
    } else if (change == QLatin1String("search")) {
        auto task = list.applyFilters({{QStringLiteral("keyword"), QStringLiteral("账")}});
    } else if (change == QLatin1String("sort")) {
        // Names the column that is already in force; even so, the selection has to go.
        auto task = list.setOrderBy(QStringLiteral("date"));
    } else if (change == QLatin1String("payment")) {
        // Every bill is "unpaid" by default, so all of them still match. The selection is emptied
        // by the filter change alone.
        auto task = list.filterPayment(QStringLiteral("unpaid"));
    } else if (change == QLatin1String("reset")) {
        auto task = list.resetQuery();
    } else {
        auto task = list.load();
    }
    // The page and the summary go while the new query loads.
    if (change != QLatin1String("refresh")) {
        QVERIFY(list.rows().isEmpty());
        QVERIFY(!list.summary());
    }
    list.serve();
    QCOMPARE(list.selection(), kept ? ids({"2", "1"}) : QStringList());
    QCOMPARE(list.selectionGeneration() != generation, generationMoves);
}

// `pagesRead` fixes where the walk has to stop. A bad answer on page 2 ends it after two reads
// although a third page exists, and surplus rows end it on page 1. `selected` counts only where
// `failure` is empty; a failed walk is compared with the selection it started from.
void TestFinanceDetailListController::selectAllWalksEveryPage_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("pagesRead");

    const QString none = QStringLiteral("当前筛选条件下没有可付款的账单");
    // Bill "2" is made unpayable in the test, so four ids remain out of five bills. Reading them
    // takes three pages.
    QTest::newRow("every payable id in reading order")
        << 5 << QString() << ids({"1", "3", "4", "5"}) << QString() << 3;
    QTest::newRow("an empty filter") << 0 << QString() << QStringList() << none << 1;
    QTest::newRow("nothing payable") << 2 << QStringLiteral("unpayable") << QStringList() << none << 1;
    QTest::newRow("the total changes") << 5 << QStringLiteral("laterTotal") << QStringList()
                                       << QStringLiteral("全选期间数据已变化，请重试") << 2;
    QTest::newRow("an id comes twice") << 5 << QStringLiteral("repeatsAnId") << QStringList()
                                       << QStringLiteral("全选数据身份异常，请刷新重试") << 2;
    QTest::newRow("an id is missing") << 5 << QStringLiteral("dropsAnId") << QStringList()
                                      << QStringLiteral("全选数据身份异常，请刷新重试") << 2;
    QTest::newRow("a page comes back empty")
        << 5 << QStringLiteral("emptyPage") << QStringList() << QStringLiteral("全选数据不完整，请重试") << 2;
    // Page 1 brings two rows while the total says 1, so the surplus is plain without reading
    // further.
    QTest::newRow("rows beyond the total")
        << 5 << QStringLiteral("surplus") << QStringList() << QStringLiteral("全选数据不完整，请重试") << 1;
    QTest::newRow("a read fails") << 5 << QStringLiteral("readFails") << QStringList()
                                  << QStringLiteral("读取失败") << 2;
}

void TestFinanceDetailListController::selectAllWalksEveryPage()
{
    QFETCH(int, count);
    QFETCH(QString, shape);
    QFETCH(QStringList, selected);
    QFETCH(QString, failure);
    QFETCH(int, pagesRead);

    BillList list(count);
    // Indexing needs at least two bills; the row with an empty list skips this and the tick below.
    if (count >= 2) {
        list.bills[1].payable = false;
    }
    list.open();
    if (count >= 1) {
        list.toggleSelection(QStringLiteral("1"));
    }
    // Usually "1". In the "unpayable" shape it stays selected although it can no longer be paid,
    // since a failed walk may not touch the selection.
    const QStringList before = list.selection();
    // The shapes are set after `open`, so the normal first load gets a sound answer and only the
    // walk meets the bad one.
    if (shape == QLatin1String("unpayable")) {
        for (Bill &bill : list.bills) {
            bill.payable = false;
        }
    } else if (shape == QLatin1String("laterTotal")) {
        list.laterTotal = 6;
    } else if (shape == QLatin1String("repeatsAnId")) {
        list.repeatsAnId = true;
    } else if (shape == QLatin1String("dropsAnId")) {
        list.dropsAnId = true;
    } else if (shape == QLatin1String("emptyPage")) {
        list.emptyPage = 2;
    } else if (shape == QLatin1String("surplus")) {
        list.reportedTotal = 1;
    }
    auto walk = started(list.selectAllEligible());
    QVERIFY(list.isSelectingAll());
    int pages = 0;
    // Answering a page resumes the walk, which queues the next page before control returns here.
    // An empty queue therefore means that the walk has ended.
    while (!list.pageCalls.empty()) {
        // One page in flight, at the page size in force.
        QCOMPARE(list.pageCalls.size(), std::size_t(1));
        QCOMPARE(list.pageCalls.front().query.pageSize, 2);
        QCOMPARE(list.pageCalls.front().query.pageNum, pages + 1);
        ++pages;
        if (shape == QLatin1String("readFails") && pages == 2) {
            list.failOldestPage(QStringLiteral("读取失败"));
        } else {
            list.answerOldestPage();
        }
    }
    QVERIFY(walk->done);
    QCOMPARE(pages, pagesRead);
    QVERIFY(!list.isSelectingAll());
    if (failure.isEmpty()) {
        QVERIFY(!walk->error);
        QCOMPARE(walk->value, std::optional<bool>(true));
        QCOMPARE(list.selection(), selected);
    } else {
        QCOMPARE(failureMessage(walk->error), failure);
        QCOMPARE(list.selection(), before);
    }
}

// The walk is tied to the selection generation. Whatever moves the generation ends the walk with
// false and without an error, even where the selection itself stays, as in the page size row with
// `advances` set.
void TestFinanceDetailListController::selectAllStopsQuietlyWhenTheSelectionMovesOn_data()
{
    QTest::addColumn<QString>("interruption");
    QTest::addColumn<bool>("advances");
    QTest::addColumn<bool>("finishes");
    QTest::addColumn<QStringList>("selected");

    QTest::newRow("a clearing") << QStringLiteral("clear") << false << false << QStringList();
    QTest::newRow("a search") << QStringLiteral("search") << false << false << QStringList();
    QTest::newRow("a page size change lets it finish")
        << QStringLiteral("pageSize") << false << true << ids({"1", "3", "4", "5"});
    QTest::newRow("a page size change stops it where queries advance")
        << QStringLiteral("pageSize") << true << false << ids({"1"});
    QTest::newRow("dispose") << QStringLiteral("dispose") << false << false << ids({"1"});
}

void TestFinanceDetailListController::selectAllStopsQuietlyWhenTheSelectionMovesOn()
{
    QFETCH(QString, interruption);
    QFETCH(bool, advances);
    QFETCH(bool, finishes);
    QFETCH(QStringList, selected);

    BillList list;
    list.advances = advances;
    list.bills[1].payable = false;
    list.open();
    list.toggleSelection(QStringLiteral("1"));
    auto walk = started(list.selectAllEligible());
    // Gets the walk past page 1, so it has already collected an id when it is interrupted. None of
    // that may reach the selection unless the walk finishes.
    list.answerOldestPage();
    int notified = 0;
    connect(&list, &ChangeNotifier::changed, this, [&notified] { ++notified; });
    // The walk's second page is out when the selection moves on.
    std::optional<QCoro::Task<void>> change;
    if (interruption == QLatin1String("clear")) {
        list.clearSelection();
    } else if (interruption == QLatin1String("search")) {
        change = list.applyFilters({{QStringLiteral("keyword"), QStringLiteral("账")}});
    } else if (interruption == QLatin1String("pageSize")) {
        // Page 1 with two rows is what the list already shows. Where queries advance, this call
        // still has to stop the walk.
        change = list.changePage(1, 2);
    } else {
        list.dispose();
    }
    // Drops the notifications of the interruption itself, so the last check counts only what comes
    // while the open requests are served. After a clearing, the only open request is the walk's
    // own page.
    notified = 0;
    list.serve();
    QVERIFY(walk->done);
    QVERIFY(!walk->error);
    QCOMPARE(walk->value, std::optional<bool>(finishes));
    QVERIFY(!list.isSelectingAll());
    QCOMPARE(list.selection(), selected);
    // Dispose ends it without a word; otherwise the end is told.
    QCOMPARE(notified > 0, interruption != QLatin1String("dispose"));
}

void TestFinanceDetailListController::payingHandsTheSelectionOverAndReloadsAfterAPayment_data()
{
    QTest::addColumn<QString>("answer");

    QTest::newRow("paid") << QStringLiteral("paid");
    QTest::newRow("dismissed") << QStringLiteral("dismissed");
    QTest::newRow("failed") << QStringLiteral("failed");
}

// Ticks one row on each of two pages and then holds the payment open, so the state can be checked
// before, during and after the answer. Only true empties the selection and reloads; false and an
// exception leave everything in place.
void TestFinanceDetailListController::payingHandsTheSelectionOverAndReloadsAfterAPayment()
{
    QFETCH(QString, answer);

    BillList list;
    list.open();
    list.toggleSelection(QStringLiteral("2"));
    auto paging = list.changePage(2, 2);
    list.serve();
    list.toggleSelection(QStringLiteral("3"));
    QStringList handed;
    SharedResult<bool> decision;
    auto payment = started(list.paySelected([&handed, decision](QStringList ids) -> QCoro::Task<bool> {
        // Stored before anything suspends, so the ids can be compared right after `started`
        // returns. They include "2", whose page is no longer loaded.
        handed = ids;
        return [](SharedResult<bool> held) -> QCoro::Task<bool> { co_return co_await held; }(decision);
    }));
    QCOMPARE(handed, ids({"2", "3"}));
    QVERIFY(list.isChanging() && list.isBusy());
    if (answer == QLatin1String("failed")) {
        decision.setException(std::make_exception_ptr(StateError(QStringLiteral("付款失败"))));
    } else {
        decision.setValue(answer == QLatin1String("paid"));
    }
    if (answer == QLatin1String("paid")) {
        // The selection and the page go, and the answer waits for page and summary.
        QVERIFY(!payment->done);
        QVERIFY(list.selection().isEmpty());
        QVERIFY(list.rows().isEmpty());
        QVERIFY(!list.summary());
        // The total outlives the cleared rows until the reload answers.
        QCOMPARE(list.total(), qint64(5));
        QCOMPARE(list.pageCalls.size(), std::size_t(1));
        QCOMPARE(list.summaryCalls.size(), std::size_t(1));
        list.serve();
        QVERIFY(payment->done);
        QCOMPARE(payment->value, std::optional<bool>(true));
        // Page 2 is still the current page after the payment, and it again holds two rows.
        QCOMPARE(list.rows().size(), 2);
        QVERIFY(list.summary());
    } else {
        QVERIFY(payment->done);
        QCOMPARE(list.selection(), ids({"2", "3"}));
        QCOMPARE(list.rows().size(), 2);
        QVERIFY(list.pageCalls.empty());
        if (answer == QLatin1String("failed")) {
            QCOMPARE(failureMessage(payment->error), QStringLiteral("付款失败"));
        } else {
            QCOMPARE(payment->value, std::optional<bool>(false));
        }
    }
    QVERIFY(!list.isChanging());
}

// Removing "5" leaves four bills and no third page, so page 2 is loaded. Removing "3" leaves "4"
// and "5" on page 2, so the page stays. Page 1 is the lowest page and is kept even when its last
// row goes.
void TestFinanceDetailListController::removingARowStepsBackFromAnEmptiedPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("reloadedPage");

    QTest::newRow("the only row of page 3") << 3 << QStringLiteral("5") << 2;
    QTest::newRow("a row of a full page") << 2 << QStringLiteral("3") << 2;
    QTest::newRow("the only row of page 1") << 1 << QStringLiteral("1") << 1;
}

void TestFinanceDetailListController::removingARowStepsBackFromAnEmptiedPage()
{
    QFETCH(int, page);
    QFETCH(QString, id);
    QFETCH(int, reloadedPage);

    // The page 1 case needs a list of a single bill, so that its only row is also the last one.
    BillList list(page == 1 ? 1 : 5);
    for (Bill &bill : list.bills) {
        bill.removable = true;
    }
    list.open();
    auto paging = list.changePage(page, 2);
    list.serve();
    // In all three cases the first row of the page is the one about to be removed, so its id must
    // not be left behind in the selection.
    list.toggleSelection(list.rows().front().id);
    QVERIFY(!list.selection().isEmpty());
    auto removal = started(list.removeRow(id));
    QCOMPARE(list.removalCalls.front().first, id);
    // Answers the removal and then the page and summary requests that it sets off; the removal
    // task ends only with them done.
    list.serve();
    QVERIFY(removal->done);
    QVERIFY(!removal->error);
    QCOMPARE(list.query().pageNum, reloadedPage);
    QVERIFY(list.selection().isEmpty());
    QVERIFY(list.summary());
    QVERIFY(!list.isChanging());
    QVERIFY(!list.rowWithId(id));
}

void TestFinanceDetailListController::refusedOrFailedRemovalsKeepEverything()
{
    BillList list;
    list.bills[0].removable = true;
    list.open();
    list.toggleSelection(QStringLiteral("1"));
    // A row the rule keeps, and a row of another page: refused before any request.
    for (const QString &id : {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral(" 1")}) {
        const Outcome<void> outcome = awaitOutcome(list.removeRow(id));
        QCOMPARE(failureMessage(outcome.error), QStringLiteral("只能删除未付的账单"));
    }
    QVERIFY(list.removalCalls.empty());
    // A failed request keeps rows, total and selection.
    auto removal = started(list.removeRow(QStringLiteral("1")));
    list.failOldestRemoval(QStringLiteral("记录已锁定"));
    QVERIFY(removal->done);
    QCOMPARE(failureMessage(removal->error), QStringLiteral("记录已锁定"));
    QCOMPARE(list.rows().size(), 2);
    QCOMPARE(list.total(), qint64(5));
    QCOMPARE(list.selection(), ids({"1"}));
    QVERIFY(!list.isChanging());
    // No reload follows a failed removal, so the rows checked above are the old ones and not fresh
    // copies.
    QVERIFY(list.pageCalls.empty());
}

// `rows` is the number of data rows expected in the sheet, and -1 marks a cancelled export, which
// ends with false, no error and nothing saved. An empty list is no failure here, unlike in
// select-all: it still gives a sheet with its header.
void TestFinanceDetailListController::exportWalksThePagesIntoTheSheet_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("rows");

    QTest::newRow("every row in order") << 5 << QString() << QString() << 5;
    QTest::newRow("an empty filter: the header alone") << 0 << QString() << QString() << 0;
    QTest::newRow("the total changes")
        << 5 << QStringLiteral("laterTotal") << QStringLiteral("导出期间数据已变化，请重新导出") << 0;
    QTest::newRow("an id comes twice") << 5 << QStringLiteral("repeatsAnId")
                                       << QStringLiteral("导出数据存在重复或缺少身份，请刷新后重试") << 0;
    QTest::newRow("a page comes back empty")
        << 5 << QStringLiteral("emptyPage") << QStringLiteral("导出数据不完整，请重试") << 0;
    QTest::newRow("cancelled while reading") << 5 << QStringLiteral("cancel") << QString() << -1;
}

void TestFinanceDetailListController::exportWalksThePagesIntoTheSheet()
{
    QFETCH(int, count);
    QFETCH(QString, shape);
    QFETCH(QString, failure);
    QFETCH(int, rows);

    BillList list(count);
    list.open();
    if (shape == QLatin1String("laterTotal")) {
        list.laterTotal = 9;
    } else if (shape == QLatin1String("repeatsAnId")) {
        list.repeatsAnId = true;
    } else if (shape == QLatin1String("emptyPage")) {
        list.emptyPage = 2;
    }
    bool cancelled = false;
    QByteArray saved;
    QList<qint64> progress;
    auto exporting = started(list.exportWorkbook(
        [&cancelled] { return cancelled; }, [&progress](qint64 read, qint64) { progress.append(read); },
        [&saved](QByteArray bytes, DesktopListExport::CancelQuery) -> QCoro::Task<bool> {
            // Filled only when the controller gets as far as saving, so an empty array shows that
            // a failed or cancelled export wrote nothing.
            saved = bytes;
            co_return true;
        }));
    int pages = 0;
    while (!list.pageCalls.empty()) {
        QCOMPARE(list.pageCalls.size(), std::size_t(1));
        QVERIFY(list.pageCalls.front().forExport);
        ++pages;
        if (shape == QLatin1String("cancel") && pages == 2) {
            // Set while page 2 is still open, so the export learns of it only once that page has
            // arrived and has to stop before asking for page 3.
            cancelled = true;
        }
        list.answerOldestPage();
    }
    // The export may end some time after its last page, while the workbook is being made, so this
    // waits instead of checking at once.
    QVERIFY(waitUntil([&] { return exporting->done; }));
    if (!failure.isEmpty()) {
        QCOMPARE(failureMessage(exporting->error), failure);
        QVERIFY(saved.isEmpty());
        return;
    }
    QVERIFY(!exporting->error);
    if (rows < 0) {
        QCOMPARE(exporting->value, std::optional<bool>(false));
        QVERIFY(saved.isEmpty());
        return;
    }
    QCOMPARE(exporting->value, std::optional<bool>(true));
    QTemporaryDir dir;
    const QStringList book = workbookReadBack(saved, dir);
    // Two more entries than data rows: the sheet name and the header line. Five bills give seven
    // entries.
    QCOMPARE(book.size(), rows + 2);
    QCOMPARE(book.front(), QStringLiteral("账单"));
    QCOMPARE(book.at(1), QStringLiteral("编号|状态"));
    if (rows > 0) {
        QCOMPARE(book.back(), QStringLiteral("5|可付"));
        // The running number of rows read after each page of 2, 2 and 1.
        QCOMPARE(progress, (QList<qint64>{2, 4, 5}));
    }
}

// The test class with `Q_OBJECT` sits in a .cpp, so the moc output has to be included below it;
// without that its meta-object would be missing when linking.
APP_TEST_MAIN(TestFinanceDetailListController)
#include "test_finance_detail_list_controller.moc"
