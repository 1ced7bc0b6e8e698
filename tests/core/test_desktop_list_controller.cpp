/*
 * Checks a paged list controller against requests that the test answers by hand.
 * NoteListController overrides the fetches to queue each request with an open reply, and its
 * public flags switch the optional behaviours of the base class. A test starts loads, answers or
 * fails them in a chosen order, and compares rows, total, page, selection, detail and errors,
 * often between request and reply. Replies resume the controller as soon as they are set, so a
 * reply can queue the next request before the call returns. The last tests also cover the table
 * that turns filter fields into request parameters.
 */
#include "core/async/shared_result.h"
#include "core/list/desktop_list_controller.h"
#include "core/list/desktop_list_query_fields.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <deque>

namespace {

// A small list feature: notes filtered by a keyword and a date range, sortable by title or date.
struct NoteRow
{
    QString id;
    QString title;
};

// The query type the controller is built on: plain values plus helpers that return changed copies,
// so a query already recorded with a request is not altered.
struct NoteQuery
{
    int pageNum = 1;
    // Small on purpose: tests that call load without a page size get pages of two rows.
    int pageSize = 2;
    QString keyword;
    std::optional<QString> beginTime;
    std::optional<QString> endTime;
    // Starts with the same column as the default of sortRule, in descending order.
    QString orderByColumn = QStringLiteral("date");
    QString isAsc = QStringLiteral("descending");

    static QStringList filterKeys() { return {QStringLiteral("keyword")}; }
    QString filterValue(const QString &key) const
    {
        // An unknown key reads as empty text, and the setter below ignores it.
        return key == QLatin1String("keyword") ? keyword : QString();
    }
    void setFilterValue(const QString &key, const QString &value)
    {
        if (key == QLatin1String("keyword")) {
            keyword = value;
        }
    }
    // Changes the page alone; the two helpers below also go back to page 1, as their results are a
    // different list.
    NoteQuery withPage(int page) const
    {
        NoteQuery copy = *this;
        copy.pageNum = page;
        return copy;
    }
    NoteQuery withOrderBy(const QString &column, const QString &direction) const
    {
        NoteQuery copy = *this;
        copy.orderByColumn = column;
        copy.isAsc = direction;
        copy.pageNum = 1;
        return copy;
    }
    // An absent end leaves the range open on that side.
    NoteQuery withDateRange(std::optional<QString> begin, std::optional<QString> end) const
    {
        NoteQuery copy = *this;
        copy.beginTime = std::move(begin);
        copy.endTime = std::move(end);
        copy.pageNum = 1;
        return copy;
    }
};

using NoteListBase = DesktopListController<NoteRow, NoteQuery, NoteRow>;

// Every request waits until the test answers it, so replies can arrive in any order.
class NoteListController final : public NoteListBase
{
public:
    // One open request: the query as it was when asked, and the handle that answers it.
    struct PageCall
    {
        NoteQuery query;
        SharedResult<Result> reply;
    };
    // The front is the oldest open request and the back the newest. Answering removes a request,
    // so an empty queue means that nothing is being read.
    std::deque<PageCall> pageCalls;
    // Unlike page requests, these stay after their answer, so a test picks the first with front
    // and the latest with back.
    std::deque<std::pair<QString, SharedResult<NoteRow>>> detailCalls;
    // One entry for each removal request, with the ids it was sent, recorded even if the request
    // then fails.
    QList<QStringList> removals;
    std::optional<QString> removalFailure;
    // The flags below are read by the overrides at each call, so a test can change one while a
    // request is open.
    bool lastPageMoves = false;
    bool rereadsEmptyLastPage = true;
    bool keepsMessages = false;
    bool rowsStayWhileLoading = true;
    bool repliesCount = true;
    bool emptiesOnApply = false;
    // Counts the calls of pageLoaded, which also comes after a failed read that counts.
    int pagesKept = 0;

    NoteListController()
        : NoteListBase(NoteQuery{}, sortRule())
    {}

    // Static, because the constructor passes the rule to the base class before this object's own
    // members exist.
    static DesktopListSortRule sortRule()
    {
        DesktopListSortRule rule;
        rule.columns = {QStringLiteral("title"), QStringLiteral("date")};
        rule.defaultColumn = QStringLiteral("date");
        rule.unknownColumnText = QStringLiteral("不能按此列排序");
        return rule;
    }

    // Answers the oldest open page request with rows "<first>".."<first + count - 1>".
    void answerPage(int first, int count, qint64 total)
    {
        // Copied and removed before it is answered, since setting the reply may make the
        // controller queue another request. There must be an open request: front of an empty queue
        // is undefined.
        PageCall call = pageCalls.front();
        pageCalls.pop_front();
        Result result;
        for (int i = 0; i < count; ++i) {
            const QString id = QString::number(first + i);
            result.rows.append({id, QStringLiteral("便签 ") + id});
        }
        // The total is independent of the number of rows, so a test can report a total that shrank
        // or does not match the page.
        result.total = total;
        call.reply.setValue(result);
    }

    // Fails the oldest open page request.
    void failPage(const std::exception_ptr &failure)
    {
        PageCall call = pageCalls.front();
        pageCalls.pop_front();
        call.reply.setException(failure);
    }

protected:
    QCoro::Task<Result> fetchPage(NoteQuery query) override
    {
        // The queued copy and the awaited one share a result; the coroutine stays suspended here
        // until the test sets it.
        SharedResult<Result> reply;
        pageCalls.push_back({query, reply});
        co_return co_await reply;
    }
    QCoro::Task<NoteRow> fetchDetail(QString id) override
    {
        SharedResult<NoteRow> reply;
        detailCalls.emplace_back(id, reply);
        co_return co_await reply;
    }
    QCoro::Task<void> fetchRemoval(QStringList ids, bool) override
    {
        // Completes or throws without suspending, so what follows a removal runs within the same
        // call.
        removals.append(ids);
        if (removalFailure) {
            throw StateError(*removalFailure);
        }
        co_return;
    }
    QString idOf(const NoteRow &row) const override { return row.id; }
    QString detailIdOf(const NoteRow &row) const override { return row.id; }
    NoteQuery initialQuery() const override { return NoteQuery{}; }
    bool movesToLastPage() const override { return lastPageMoves; }
    bool rereadsAnEmptyLastPage() const override { return rereadsEmptyLastPage; }
    void pageLoaded() override { ++pagesKept; }
    bool showsRowsWhileLoading() const override { return rowsStayWhileLoading; }
    bool keepsReplies() const override { return repliesCount; }
    bool emptiesPageOnApply() const override { return emptiesOnApply; }
    QString failureText(const std::exception_ptr &failure) const override
    {
        // Either the bare message or the base class's longer form with type and codes.
        return keepsMessages ? AppError::messageOf(failure) : NoteListBase::failureText(failure);
    }
};

} // namespace

// Tests keep the returned tasks in locals, mostly without awaiting them: the controller's state is
// checked between the steps.
class TestDesktopListController final : public QObject
{
    Q_OBJECT

private slots:
    void laterLoadWins();
    void replyAfterDisposeIsDropped();
    void staleDetailIsDropped();
    void rowsAreFoundByIdAndByTheShownDetail();
    void selectionIsPrunedOnReload();
    void deleteOfTheLastRowStepsBack_data();
    void deleteOfTheLastRowStepsBack();
    void deleteRefusedOffThePage();
    void sortFlipsAndRefusesUnknownColumns_data();
    void sortFlipsAndRefusesUnknownColumns();
    void storedContextAppliesOverTheQuery();
    void pageBeyondTheLastMovesToIt_data();
    void pageBeyondTheLastMovesToIt();
    void theReadOfTheLastPageIsStamped();
    void anEmptyTotalMayKeepItsReply();
    void queryAppliedWithoutReloadDropsEveryReplyInFlight();
    void failuresKeepTheListsText_data();
    void failuresKeepTheListsText();
    void aFailedPageChangeKeepsThePageOfItsRows_data();
    void aFailedPageChangeKeepsThePageOfItsRows();
    void rowsMayGoWhileAPageLoads_data();
    void rowsMayGoWhileAPageLoads();
    void repliesAListMayNoLongerKeepAreDropped_data();
    void repliesAListMayNoLongerKeepAreDropped();
    void filterTableSendsEachFilterItsWay();
    void anAbsentFilterIsTheEmptyText();
    void aNewQueryMayEmptyThePage_data();
    void aNewQueryMayEmptyThePage();
};

void TestDesktopListController::laterLoadWins()
{
    NoteListController list;
    auto first = list.load();
    auto second = list.applyFilters({{QStringLiteral("keyword"), QStringLiteral("桥")}});
    // Both requests are open at once; the second does not wait for the first.
    QCOMPARE(list.pageCalls.size(), std::size_t(2));
    QCOMPARE(list.pageCalls.back().query.keyword, QStringLiteral("桥"));
    // The newer reply first, then the older one: the older is dropped.
    std::swap(list.pageCalls.front(), list.pageCalls.back());
    // After the swap the front is the keyword request, so this answers the newer load.
    list.answerPage(10, 1, 1);
    QCOMPARE(list.rowIds(), QStringList{QStringLiteral("10")});
    // The newer reply ends the loading state although the older request is still open.
    QVERIFY(!list.isLoading());
    // Rows 1 and 2 and the total 9 belong to the older load and must leave no trace.
    list.answerPage(1, 2, 9);
    QCOMPARE(list.rowIds(), QStringList{QStringLiteral("10")});
    QCOMPARE(list.total(), qint64(1));
}

void TestDesktopListController::replyAfterDisposeIsDropped()
{
    NoteListController list;
    auto load = list.load();
    int changes = 0;
    // Connected after the load began, so its starting notification is not counted and 0 means
    // silence after dispose.
    connect(&list, &ChangeNotifier::changed, this, [&changes] { ++changes; });
    list.dispose();
    list.answerPage(1, 2, 2);
    QCOMPARE(changes, 0);
    QVERIFY(list.rowIds().isEmpty());
}

void TestDesktopListController::staleDetailIsDropped()
{
    NoteListController list;
    auto first = list.loadDetail(QStringLiteral("1"));
    auto second = list.loadDetail(QStringLiteral("2"));
    // The second detail is answered first, then the first one, whose late reply must not replace
    // it.
    list.detailCalls.back().second.setValue(NoteRow{QStringLiteral("2"), QStringLiteral("便签 2")});
    list.detailCalls.front().second.setValue(NoteRow{QStringLiteral("1"), QStringLiteral("便签 1")});
    QCOMPARE(list.detailId(), std::optional<QString>(QStringLiteral("2")));
    QVERIFY(!list.isDetailLoading());
    // Applying another query drops a detail still on its way.
    auto third = list.loadDetail(QStringLiteral("3"));
    // No filter changes here, yet applying still drops the open detail and clears the one shown.
    auto applied = list.applyFilters({});
    list.detailCalls.back().second.setValue(NoteRow{QStringLiteral("3"), QStringLiteral("便签 3")});
    QCOMPARE(list.detailId(), std::nullopt);
}

void TestDesktopListController::rowsAreFoundByIdAndByTheShownDetail()
{
    NoteListController list;
    QCOMPARE(list.shownRow().has_value(), false);
    auto load = list.load();
    list.answerPage(1, 2, 4);
    // The empty row stands in if nothing is found, so the comparison fails instead of reading an
    // empty optional.
    QCOMPARE(list.rowWithId(QStringLiteral("2")).value_or(NoteRow{}).title, QStringLiteral("便签 2"));
    QVERIFY(!list.rowWithId(QStringLiteral("3")));
    // The shown detail stands for the page's row of its id; one off the page stands for none.
    auto onPage = list.loadDetail(QStringLiteral("1"));
    list.detailCalls.back().second.setValue(NoteRow{QStringLiteral("1"), QStringLiteral("详情 1")});
    // The title is that of the page's row, not "详情 1" from the detail: the detail only supplies
    // the id.
    QCOMPARE(list.shownRow().value_or(NoteRow{}).title, QStringLiteral("便签 1"));
    auto offPage = list.loadDetail(QStringLiteral("7"));
    list.detailCalls.back().second.setValue(NoteRow{QStringLiteral("7"), QStringLiteral("详情 7")});
    QCOMPARE(list.detailId(), std::optional<QString>(QStringLiteral("7")));
    QVERIFY(!list.shownRow());
}

void TestDesktopListController::selectionIsPrunedOnReload()
{
    NoteListController list;
    auto load = list.load();
    list.answerPage(1, 2, 4);
    // "99" is not on the page, so it is left out of the selection.
    list.setSelectedIds({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("99")});
    QCOMPARE(list.selectedIds(), (QSet<QString>{QStringLiteral("1"), QStringLiteral("2")}));
    auto reload = list.refresh();
    // Cleared as the refresh starts, before any reply.
    QVERIFY(list.selectedIds().isEmpty());
    // The new page holds rows 2 and 3. Row 2 was selected before, but its return does not select
    // it again.
    list.answerPage(2, 2, 4);
    QVERIFY(list.selectedIds().isEmpty());
    list.setSelectedIds({QStringLiteral("3")});
    QCOMPARE(list.selectedIds(), QSet<QString>{QStringLiteral("3")});
}

void TestDesktopListController::deleteOfTheLastRowStepsBack_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("rowsOnPage");
    QTest::addColumn<bool>("batch");
    // The page the list must read after the removal.
    QTest::addColumn<int>("pageAfter");
    // With 2 rows a page the total is 5. Removing the only row of page 3 leaves it empty, so page
    // 2 is read.
    QTest::newRow("only row of page 3") << 3 << 1 << false << 2;
    QTest::newRow("every row of page 2") << 2 << 2 << true << 1;
    // One row is left on the page, so the list stays there.
    QTest::newRow("one of two rows") << 2 << 2 << false << 2;
    // Stepping back stops at page 1, even if that page is now empty.
    QTest::newRow("only row of page 1") << 1 << 1 << false << 1;
}

void TestDesktopListController::deleteOfTheLastRowStepsBack()
{
    QFETCH(int, page);
    QFETCH(int, rowsOnPage);
    QFETCH(bool, batch);
    QFETCH(int, pageAfter);
    NoteListController list;
    auto load = list.changePage(page, 2);
    // The total counts the full pages before this one plus its own rows: for page 3 with one row,
    // 2 * 2 + 1 = 5.
    list.answerPage(100, rowsOnPage, (page - 1) * 2 + rowsOnPage);
    const QStringList ids = batch ? list.rowIds() : QStringList{list.rowIds().front()};
    list.setSelectedIds(QSet<QString>(ids.cbegin(), ids.cend()));
    // The batch names every id twice; the request must carry each once, in the page's order.
    auto removal = batch ? list.removeMany(ids + ids) : list.remove(ids.front());
    // The removal request is already done, but deleting lasts until the page is read again.
    QVERIFY(list.isDeleting());
    QCOMPARE(list.removals, QList<QStringList>{ids});
    // The step back happens before the new read, so the emptied page is not asked for first.
    QCOMPARE(list.pageCalls.back().query.pageNum, pageAfter);
    list.answerPage(1, 1, 1);
    QVERIFY(!list.isDeleting());
    QCOMPARE(list.pageNum(), pageAfter);
    QVERIFY(list.selectedIds().isEmpty());
}

void TestDesktopListController::deleteRefusedOffThePage()
{
    NoteListController list;
    auto load = list.load();
    list.answerPage(1, 2, 2);
    // Row 7 is not on the page, so the call is refused before a request is made, as the empty list
    // of removals shows.
    const Outcome<void> refused = awaitOutcome(list.remove(QStringLiteral("7")));
    QVERIFY(refused.error);
    QCOMPARE(failureListText(refused.error), QStringLiteral("Bad state: 当前无法删除，请刷新后重试"));
    QVERIFY(list.removals.isEmpty());
    // Now the id is on the page and the request itself fails: its text reaches the caller,
    // deleting ends and both rows stay.
    list.removalFailure = QStringLiteral("服务拒绝");
    const Outcome<void> failed = awaitOutcome(list.remove(QStringLiteral("1")));
    QCOMPARE(failureListText(failed.error), QStringLiteral("Bad state: 服务拒绝"));
    QVERIFY(!list.isDeleting());
    QCOMPARE(list.rowIds().size(), 2);
}

void TestDesktopListController::sortFlipsAndRefusesUnknownColumns_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("direction");
    // The list starts on "date" descending, so "title" is a new column and begins ascending.
    QTest::newRow("new column ascends") << QStringList{"title"} << "title"
                                        << "ascending";
    QTest::newRow("same column flips") << QStringList{"title", "title"} << "title"
                                       << "descending";
    QTest::newRow("and back") << QStringList{"title", "title", "title"} << "title"
                              << "ascending";
    // An empty name goes back to "date" with its descending order, rather than flipping anything.
    QTest::newRow("empty is the default") << QStringList{"title", ""} << "date"
                                          << "descending";
}

void TestDesktopListController::sortFlipsAndRefusesUnknownColumns()
{
    QFETCH(QStringList, columns);
    QFETCH(QString, column);
    QFETCH(QString, direction);
    NoteListController list;
    // Starts on page 3 so that the later check of page 1 shows that sorting resets the page.
    auto paged = list.changePage(3, 2);
    for (const QString &name : columns) {
        // No reply is sent, so column and direction must change with the call, not when rows
        // arrive.
        auto sorted = list.setOrderBy(name);
    }
    QCOMPARE(list.sortColumn(), column);
    QCOMPARE(list.sortDirection(), direction);
    QCOMPARE(list.pageNum(), 1);
    // A refused column leaves the sort as it was, checked again below.
    const Outcome<void> refused = awaitOutcome(list.setOrderBy(QStringLiteral("secret")));
    QCOMPARE(failureListText(refused.error), QStringLiteral("Invalid argument(s): 不能按此列排序"));
    QCOMPARE(list.sortColumn(), column);
}

void TestDesktopListController::storedContextAppliesOverTheQuery()
{
    NoteListController list;
    // Stored values are all text: "20" becomes the page size 20, an empty end time becomes absent,
    // and a key the query does not know is ignored. The last two arguments are the sort column and
    // direction.
    auto applied = list.applyStored({{QStringLiteral("keyword"), QStringLiteral("桥")},
                                     {QStringLiteral("pageSize"), QStringLiteral("20")},
                                     {QStringLiteral("beginTime"), QStringLiteral("2026-01-01 00:00:00")},
                                     {QStringLiteral("endTime"), QString()},
                                     {QStringLiteral("unknown"), QStringLiteral("x")}},
                                    4, QString(), QString());
    // The reference stays valid because no request is answered, and so removed, before its last
    // use.
    const NoteQuery &query = list.pageCalls.back().query;
    QCOMPARE(query.keyword, QStringLiteral("桥"));
    // The stored page is kept, although the filters applied with it are new.
    QCOMPARE(query.pageNum, 4);
    QCOMPARE(query.pageSize, 20);
    QCOMPARE(query.beginTime, std::optional<QString>(QStringLiteral("2026-01-01 00:00:00")));
    QCOMPARE(query.endTime, std::nullopt);
    // No stored sort column keeps the list's sort.
    QCOMPARE(query.orderByColumn, QStringLiteral("date"));
    // A begin time alone is enough to count as a range.
    QVERIFY(list.hasDateRange());
    QCOMPARE(list.filterValue(QStringLiteral("keyword")), QStringLiteral("桥"));
}

void TestDesktopListController::pageBeyondTheLastMovesToIt_data()
{
    QTest::addColumn<bool>("moves");
    QTest::addColumn<int>("page");
    QTest::addColumn<qint64>("total");
    // 0: the reply's rows are kept and nothing more is read.
    QTest::addColumn<int>("readAgain");
    // 23 rows at 10 a page fill two pages and part of a third, so the last is page 3.
    QTest::newRow("page 5 of 23 rows goes to 3") << true << 5 << qint64(23) << 3;
    // Guards the exact division: 30 / 10 is 3 pages, not 4.
    QTest::newRow("full pages: page 4 of 30 goes to 3") << true << 4 << qint64(30) << 3;
    // No rows still means page 1, not page 0.
    QTest::newRow("page 3 of nothing goes to 1") << true << 3 << qint64(0) << 1;
    QTest::newRow("the last page stays") << true << 3 << qint64(23) << 0;
    // Already on the page it would move to, so it must not read again, or an empty list would read
    // without end.
    QTest::newRow("page 1 of nothing stays") << true << 1 << qint64(0) << 0;
    QTest::newRow("a list that keeps its page") << false << 5 << qint64(23) << 0;
}

void TestDesktopListController::pageBeyondTheLastMovesToIt()
{
    QFETCH(bool, moves);
    QFETCH(int, page);
    QFETCH(qint64, total);
    QFETCH(int, readAgain);
    NoteListController list;
    list.lastPageMoves = moves;
    auto paged = list.changePage(page, 10);
    // The reply carries rows 100 and 101 whatever its total says, which shows whether its rows
    // were kept or passed over.
    list.answerPage(100, 2, total);
    if (readAgain == 0) {
        QVERIFY(list.pageCalls.empty());
        QCOMPARE(list.rowIds(), (QStringList{QStringLiteral("100"), QStringLiteral("101")}));
        QCOMPARE(list.pageNum(), page);
        QVERIFY(!list.isLoading());
        return;
    }
    // One more read of the last page; the first reply's rows are never shown, its total is.
    QCOMPARE(list.pageCalls.size(), std::size_t(1));
    QCOMPARE(list.pageCalls.front().query.pageNum, readAgain);
    QCOMPARE(list.pageCalls.front().query.pageSize, 10);
    // The page number moves as soon as the second read is asked, before its reply.
    QCOMPARE(list.pageNum(), readAgain);
    QVERIFY(list.rowIds().isEmpty());
    QCOMPARE(list.total(), total);
    QVERIFY(list.isLoading());
    list.answerPage(200, 1, total);
    QCOMPARE(list.rowIds(), QStringList{QStringLiteral("200")});
    QVERIFY(!list.isLoading());
    // The second reply is within the total, so no third read follows.
    QVERIFY(list.pageCalls.empty());
}

void TestDesktopListController::theReadOfTheLastPageIsStamped()
{
    NoteListController list;
    list.lastPageMoves = true;
    auto paged = list.changePage(5, 10);
    // 23 rows at 10 a page end at page 3, so this reply sets off a read of that page, which stays
    // open.
    list.answerPage(100, 2, 23);
    // A page chosen while the last page is read wins over that read.
    auto chosen = list.changePage(2, 10);
    QCOMPARE(list.pageCalls.size(), std::size_t(2));
    // Answers the read of page 3, which is now out of date; the list goes on waiting for page 2.
    list.answerPage(300, 1, 23);
    QVERIFY(list.rowIds().isEmpty());
    QVERIFY(list.isLoading());
    list.answerPage(400, 2, 23);
    QCOMPARE(list.rowIds(), (QStringList{QStringLiteral("400"), QStringLiteral("401")}));
    QCOMPARE(list.pageNum(), 2);
    QVERIFY(!list.isLoading());
}

void TestDesktopListController::queryAppliedWithoutReloadDropsEveryReplyInFlight()
{
    NoteListController list;
    auto first = list.load();
    list.answerPage(1, 2, 4);
    // Leaves a page and a detail open together, to show that both are dropped.
    auto reload = list.refresh();
    auto detail = list.loadDetail(QStringLiteral("1"));
    int changes = 0;
    connect(&list, &ChangeNotifier::changed, this, [&changes] { ++changes; });
    NoteQuery query;
    query.keyword = QStringLiteral("桥");
    query.pageNum = 3;
    list.applyQueryWithoutReload(query);
    // Query, rows, total and loading states change under a single notification.
    QCOMPARE(changes, 1);
    QCOMPARE(list.query().keyword, QStringLiteral("桥"));
    QCOMPARE(list.pageNum(), 3);
    QVERIFY(list.rowIds().isEmpty());
    QCOMPARE(list.total(), qint64(0));
    QVERIFY(!list.isLoading());
    QVERIFY(!list.isDetailLoading());
    // Nothing is read until the caller loads; the replies in flight change nothing.
    QCOMPARE(list.pageCalls.size(), std::size_t(1));
    // Answers the refresh begun under the old query; the detail reply below is just as late.
    list.answerPage(7, 2, 9);
    list.detailCalls.front().second.setValue(NoteRow{QStringLiteral("1"), QStringLiteral("便签 1")});
    QVERIFY(list.rowIds().isEmpty());
    QCOMPARE(list.total(), qint64(0));
    QCOMPARE(list.detailId(), std::nullopt);
    QCOMPARE(changes, 1);
    auto loaded = list.load();
    // The later load sends the applied query as it is, with page 3 rather than page 1.
    QCOMPARE(list.pageCalls.back().query.keyword, QStringLiteral("桥"));
    QCOMPARE(list.pageCalls.back().query.pageNum, 3);
    // After dispose it does nothing.
    list.dispose();
    list.applyQueryWithoutReload(NoteQuery{});
    // The keyword is still the earlier one: a disposed list takes no new query.
    QCOMPARE(list.query().keyword, QStringLiteral("桥"));
}

void TestDesktopListController::anEmptyTotalMayKeepItsReply()
{
    NoteListController list;
    list.lastPageMoves = true;
    // Turns off the second read for an empty total, while moving to the last page stays on.
    list.rereadsEmptyLastPage = false;
    auto paged = list.changePage(3, 10);
    list.answerPage(100, 0, 0);
    // Page 1 without another read: the empty reply is the page.
    QVERIFY(list.pageCalls.empty());
    QCOMPARE(list.pageNum(), 1);
    QVERIFY(list.rowIds().isEmpty());
    QCOMPARE(list.total(), qint64(0));
    QVERIFY(!list.isLoading());
    // The empty reply was kept as a page, so pageLoaded ran once.
    QCOMPARE(list.pagesKept, 1);
    // A smaller total above 0 still reads its last page.
    auto again = list.changePage(4, 10);
    list.answerPage(100, 0, 12);
    // 12 rows at 10 a page end at page 2, and rows exist there, so it is read.
    QCOMPARE(list.pageCalls.size(), std::size_t(1));
    QCOMPARE(list.pageNum(), 2);
    // Still 1: the reply that only led to another read is not a loaded page.
    QCOMPARE(list.pagesKept, 1);
}

void TestDesktopListController::failuresKeepTheListsText_data()
{
    QTest::addColumn<bool>("keepsMessages");
    QTest::addColumn<QString>("text");
    // The longer form names the type and both codes; the status code is absent and prints as null.
    QTest::newRow("list text form") << false << "ApiException: 服务繁忙 (statusCode: null, code: 500)";
    QTest::newRow("message alone") << true << "服务繁忙";
}

void TestDesktopListController::failuresKeepTheListsText()
{
    QFETCH(bool, keepsMessages);
    QFETCH(QString, text);
    NoteListController list;
    list.keepsMessages = keepsMessages;
    auto first = list.load();
    list.answerPage(1, 2, 2);
    auto failed = list.refresh();
    // The second argument is the absent status code, the third the code 500 that bodyCode returns
    // below.
    list.failPage(std::make_exception_ptr(ApiException(QStringLiteral("服务繁忙"), std::nullopt, 500)));
    QCOMPARE(list.error(), std::optional<QString>(text));
    // The failure itself is kept beside its text, for a list that reads it otherwise.
    QCOMPARE(AppError::from(list.failure()).bodyCode, std::optional<int>(500));
    // One for the first load and one for the failed refresh: pageLoaded runs after a counted
    // failure too.
    QCOMPARE(list.pagesKept, 2);
    // A failed refresh keeps the rows it had.
    QCOMPARE(list.rowIds().size(), 2);
    auto detail = list.loadDetail(QStringLiteral("1"));
    // A detail's failure goes through the same text function as a page's.
    list.detailCalls.front().second.setException(
        std::make_exception_ptr(ApiException(QStringLiteral("服务繁忙"), std::nullopt, 500)));
    QCOMPARE(list.detailError(), std::optional<QString>(text));
}

void TestDesktopListController::aFailedPageChangeKeepsThePageOfItsRows_data()
{
    QTest::addColumn<bool>("rowsStay");
    QTest::addColumn<int>("pageAfter");
    QTest::addColumn<int>("sizeAfter");
    // The pager and the row numbers speak of the rows still shown.
    QTest::newRow("rows of page 1 stay") << true << 1 << 10;
    // Nothing stands for another page: the failure stands for the one asked.
    QTest::newRow("rows gone while loading") << false << 2 << 20;
}

void TestDesktopListController::aFailedPageChangeKeepsThePageOfItsRows()
{
    QFETCH(bool, rowsStay);
    NoteListController list;
    list.rowsStayWhileLoading = rowsStay;
    auto first = list.changePage(1, 10);
    list.answerPage(1, 10, 17);
    // Changes page and size together, so the failure must put back both or neither.
    auto next = list.changePage(2, 20);
    list.failPage(std::make_exception_ptr(ApiException(QStringLiteral("网络连接超时，请检查网络后重试"))));
    QVERIFY(list.error());
    // QTEST compares with the named column of the current row, which is why these columns are not
    // fetched above.
    QTEST(list.pageNum(), "pageAfter");
    QTEST(list.pageSize(), "sizeAfter");
    QCOMPARE(list.rowIds().size(), rowsStay ? 10 : 0);
    // Read again, the page asked last is the one asked.
    auto again = list.refresh();
    // After the failure a refresh asks for the page the list now shows: 1 if its rows stayed,
    // otherwise 2.
    QTEST(list.pageCalls.front().query.pageNum, "pageAfter");
    list.answerPage(1, 10, 17);
}

void TestDesktopListController::rowsMayGoWhileAPageLoads_data()
{
    QTest::addColumn<bool>("rowsStay");
    QTest::addColumn<int>("shownWhileLoading");
    QTest::addColumn<qint64>("totalWhileLoading");
    // Kept means the old 2 rows and total 9 stay in view; gone means that both are empty until the
    // reply.
    QTest::newRow("kept") << true << 2 << qint64(9);
    QTest::newRow("gone") << false << 0 << qint64(0);
}

void TestDesktopListController::rowsMayGoWhileAPageLoads()
{
    QFETCH(bool, rowsStay);
    NoteListController list;
    list.rowsStayWhileLoading = rowsStay;
    list.lastPageMoves = true;
    auto first = list.load();
    list.answerPage(1, 2, 9);
    auto next = list.changePage(2, 2);
    // The cast matches the column's type, which QTEST needs to be the same as the value's.
    QTEST(int(list.rowIds().size()), "shownWhileLoading");
    QTEST(list.total(), "totalWhileLoading");
    QVERIFY(list.isLoading());
    list.answerPage(3, 2, 9);
    QCOMPARE(list.rowIds(), (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
    // The read of the last page after a smaller total shows nothing meanwhile either.
    auto beyond = list.changePage(9, 2);
    // Total 3 at 2 rows a page ends at page 2, so this reply starts another read and its own rows
    // are not shown.
    list.answerPage(100, 0, 3);
    QCOMPARE(list.pageNum(), 2);
    // Between the two reads the new total shows only in a list that keeps its rows.
    QCOMPARE(list.total(), rowsStay ? qint64(3) : qint64(0));
    list.answerPage(5, 1, 3);
    QCOMPARE(list.rowIds(), QStringList{QStringLiteral("5")});
    QCOMPARE(list.total(), qint64(3));
}

void TestDesktopListController::repliesAListMayNoLongerKeepAreDropped_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("rows") << false;
    QTest::newRow("failure") << true;
}

void TestDesktopListController::repliesAListMayNoLongerKeepAreDropped()
{
    QFETCH(bool, fails);
    NoteListController list;
    list.lastPageMoves = true;
    auto first = list.load();
    list.answerPage(1, 2, 4);
    // Total 4 at 2 rows a page ends at page 2, so page 5 would normally lead to another read; the
    // closed gate must prevent that.
    auto beyond = list.changePage(5, 2);
    auto detail = list.loadDetail(QStringLiteral("1"));
    int changes = 0;
    connect(&list, &ChangeNotifier::changed, this, [&changes] { ++changes; });
    // The list may no longer keep what it reads: the rows shown stay, no failure shows, and no last
    // page is read.
    list.repliesCount = false;
    if (fails) {
        list.failPage(std::make_exception_ptr(ApiException(QStringLiteral("服务繁忙"))));
        list.detailCalls.front().second.setException(
            std::make_exception_ptr(ApiException(QStringLiteral("服务繁忙"))));
    } else {
        list.answerPage(9, 2, 4);
        list.detailCalls.front().second.setValue(NoteRow{QStringLiteral("1"), QStringLiteral("便签 1")});
    }
    QVERIFY(list.pageCalls.empty());
    QCOMPARE(list.rowIds(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(list.total(), qint64(4));
    QVERIFY(!list.error());
    // Loading ends even though the reply was dropped; otherwise the list would seem busy for good.
    QVERIFY(!list.isLoading());
    QVERIFY(list.selectedIds().isEmpty());
    QCOMPARE(list.detailId(), std::nullopt);
    QVERIFY(!list.detailError());
    QVERIFY(!list.isDetailLoading());
    // Still the 1 of the first load: neither a dropped reply nor a dropped failure counts as a
    // page.
    QCOMPARE(list.pagesKept, 1);
    // Nothing was kept, but listeners are told twice, as the page and the detail each stop
    // loading.
    QCOMPARE(changes, 2);
}

void TestDesktopListController::filterTableSendsEachFilterItsWay()
{
    // A plain struct with page, sort and filter members is enough for the table.
    struct Query
    {
        int pageNum = 2;
        int pageSize = 20;
        QString name = QStringLiteral(" 周 ");
        QString phone;
        QString code = QStringLiteral(" a ");
        QString hidden = QStringLiteral("x");
        QString blank = QStringLiteral("  ");
        QString orderByColumn;
        QString isAsc;
    };
    // Each entry gives the key, the member, the name it is sent under (the key if empty) and how
    // it is sent. With no mode given, the text is trimmed and left out when blank.
    const DesktopListFilterFields<Query> fields{
        {QStringLiteral("name"), &Query::name, QStringLiteral("nameSnapshot")},
        {QStringLiteral("phone"), &Query::phone, {}, DesktopListFilterSent::trimmedAlways},
        {QStringLiteral("code"), &Query::code, {}, DesktopListFilterSent::verbatimAlways},
        {QStringLiteral("hidden"), &Query::hidden, {}, DesktopListFilterSent::never},
        {QStringLiteral("blank"), &Query::blank},
    };
    QStringList sent;
    for (const auto &[key, value] : fields.parameters(Query{})) {
        sent << key + QLatin1Char('=') + value;
    }
    // " 周 " goes trimmed under its other name, the empty phone is still sent, the code keeps its
    // spaces, and hidden and blank are missing. Page and size come first, then the table's order.
    QCOMPARE(sent.join(QLatin1Char('&')),
             QStringLiteral("pageNum=2&pageSize=20&nameSnapshot=周&phone=&code= a "));
    // Keys are the list's own names, not the sent ones, and include filters that are not sent.
    QCOMPARE(fields.keys(),
             (QStringList{QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("code"),
                          QStringLiteral("hidden"), QStringLiteral("blank")}));
}

void TestDesktopListController::anAbsentFilterIsTheEmptyText()
{
    struct Query
    {
        int pageNum = 1;
        int pageSize = 10;
        std::optional<QString> least = QStringLiteral(" 100 ");
        std::optional<QString> most;
        QString orderByColumn;
        QString isAsc;
    };
    using Fields = DesktopListFilterFields<Query>;
    // These members are optionals, so the table converts between an absent value and empty text.
    const Fields fields{
        Fields::absentWhenEmpty(QStringLiteral("least"), &Query::least, QStringLiteral("beginAmount")),
        Fields::absentWhenEmpty(QStringLiteral("most"), &Query::most, QStringLiteral("endAmount")),
    };
    Query query;
    // Reading gives the text as typed, spaces included; trimming happens only when the parameters
    // are made.
    QCOMPARE(fields.value(query, QStringLiteral("least")), QStringLiteral(" 100 "));
    QCOMPARE(fields.value(query, QStringLiteral("most")), QString());
    QStringList sent;
    for (const auto &[key, value] : fields.parameters(query)) {
        sent << key + QLatin1Char('=') + value;
    }
    // The absent filter sends no parameter at all, not an empty one.
    QCOMPARE(sent.join(QLatin1Char('&')), QStringLiteral("pageNum=1&pageSize=10&beginAmount=100"));

    // An empty text makes the filter absent again, a blank one is kept but not sent.
    fields.set(query, QStringLiteral("least"), QString());
    // Two spaces are not empty, so the value stays present in the query.
    fields.set(query, QStringLiteral("most"), QStringLiteral("  "));
    QCOMPARE(query.least, std::nullopt);
    QCOMPARE(query.most, std::optional<QString>(QStringLiteral("  ")));
    // Only the page number and size are left: one filter is absent and the other is blank.
    QCOMPARE(fields.parameters(query).size(), 2);
}

void TestDesktopListController::aNewQueryMayEmptyThePage_data()
{
    QTest::addColumn<bool>("empties");
    QTest::addColumn<int>("rowsWhileLoading");
    QTest::newRow("keeps the rows") << false << 2;
    QTest::newRow("empties them") << true << 0;
}

void TestDesktopListController::aNewQueryMayEmptyThePage()
{
    QFETCH(bool, empties);
    NoteListController list;
    list.emptiesOnApply = empties;
    auto first = list.load();
    list.answerPage(1, 2, 9);
    // A new query, unlike the plain load further down, so this is where the option takes effect.
    auto searched = list.applyFilters({{QStringLiteral("keyword"), QStringLiteral("桥")}});
    QTEST(int(list.rowIds().size()), "rowsWhileLoading");
    // The total goes with the rows, so the list does not show 9 beside an empty page.
    QCOMPARE(list.total(), empties ? qint64(0) : qint64(9));
    // A reload of the same query keeps them either way.
    list.answerPage(5, 2, 3);
    // The rows stay while this read is open, even with the option on, because the query did not
    // change.
    auto again = list.load();
    QCOMPARE(list.rowIds().size(), 2);
    QCOMPARE(list.total(), qint64(3));
}

APP_TEST_GUILESS_MAIN(TestDesktopListController)
#include "test_desktop_list_controller.moc"
