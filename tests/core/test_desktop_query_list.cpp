/*
 * Builds a query list whose controller is a set of lambdas over plain test fields, then checks
 * what the list asks for and what it reports. One test turns each kind of query change into a
 * recorded call of `loadQuery`. Another changes the fields, calls `notify()` and looks at ticks,
 * total, loading, error and refusal. The last uses the typed list, where ids, total and rows are
 * taken from a page object. Fields are changed first and `notify()` called afterwards, because the
 * list prunes its ticks on that signal.
 */
#include "core/change_notifier.h"
#include "core/errors.h"
#include "core/list/desktop_query_list.h"
#include "core/list/desktop_query_list_of.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using Filters = DesktopListControllerBase::StoredFilters;

// A controller of its own query: two filters, a page of rows and the loads the list asked for.
struct QueryListWorld
{
    QueryListWorld()
    {
        DesktopQueryList::Source source;
        source.controller = &notifier;
        source.filterKeys = {QStringLiteral("name"), QStringLiteral("status")};
        // The callbacks capture `this` and read the fields at the time of the call, so a test
        // changes what the list sees by assigning to a field.
        source.rowIds = [this] { return rows; };
        source.filterValue = [this](const QString &key) { return applied.value(key); };
        source.pageNum = [this] { return page; };
        source.pageSize = [this] { return size; };
        source.state = [this] { return state; };
        source.load = [this]() -> QCoro::Task<void> {
            // Counted apart from `queries`, so a test can tell a plain reload from a load with a
            // changed query.
            ++loads;
            co_return;
        };
        // The parameters hide the `page` field of the same name: what gets recorded is what the
        // list asked for, not the page now shown.
        source.loadQuery = [this](Filters filters, int page, int pageSize) -> QCoro::Task<void> {
            queries.append({filters, page, pageSize});
            co_return;
        };
        source.refusal = QStringLiteral("记录不可删除");
        list = std::make_unique<DesktopQueryList>(std::move(source));
    }

    struct Query
    {
        Filters filters;
        int page = 0;
        int pageSize = 0;
    };

    OwnedNotifier notifier;
    QStringList rows{QStringLiteral("1"), QStringLiteral("2")};
    Filters applied{{QStringLiteral("name"), QStringLiteral("张")}};
    // Page 3 differs from the first page, so a change that should go back to page 1 can't pass by
    // merely keeping the current page. The size of 20 is what the rows without a size of their own
    // expect.
    int page = 3;
    int size = 20;
    DesktopQueryList::State state;
    int loads = 0;
    QList<Query> queries;
    // Declared last and therefore destroyed first, while the notifier and the fields its callbacks
    // read still exist.
    std::unique_ptr<DesktopQueryList> list;
};

} // namespace

// The callback query list: every change of the page's query is one load of the controller's query
// with the filter values that change (only the list's own keys), the page and the page size; the list
// follows the controller's state and refuses deletes with its own words.
class TestDesktopQueryList final : public QObject
{
    Q_OBJECT

private slots:
    void queryChanges_data();
    void queryChanges();
    void followsTheController();
    void typedRowsComeFromThePage();
};

void TestDesktopQueryList::queryChanges_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Filters>("filters");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pageSize");
    const Filters none;
    // Reset names both filter keys with an empty value, although the world has a value for `name`
    // alone. That differs from `none`, which has no entries and so changes no filter.
    const Filters cleared{{QStringLiteral("name"), QString()}, {QStringLiteral("status"), QString()}};
    QTest::newRow("page change keeps the filters") << "page" << none << 5 << 50;
    QTest::newRow("filters go to page 1 at the kept size")
        << "filters" << Filters{{QStringLiteral("name"), QStringLiteral("李")}} << 1 << 20;
    QTest::newRow("unknown keys are dropped")
        << "foreign" << Filters{{QStringLiteral("status"), QStringLiteral("pending")}} << 1 << 20;
    QTest::newRow("reset empties every filter") << "reset" << cleared << 1 << 20;
    // The stored map also carries `pageSize` = 100. It comes out as the page size and must not
    // appear among the filters.
    QTest::newRow("stored page and size come back")
        << "stored" << Filters{{QStringLiteral("name"), QStringLiteral("王")}} << 2 << 100;
    QTest::newRow("a stored page below 1 is page 1") << "stored low" << none << 1 << 20;
    QTest::newRow("reset to a range keeps a given size") << "range reset" << cleared << 1 << 50;
}

void TestDesktopQueryList::queryChanges()
{
    QFETCH(QString, operation);
    QueryListWorld world;
    // Tick a row first, otherwise the check for an empty selection at the end would prove nothing.
    world.list->setSelectedIds({QStringLiteral("1")});
    DesktopListControllerBase &list = *world.list;
    if (operation == QLatin1String("page")) {
        QVERIFY(awaitOutcome(list.changePage(5, 50)).done);
    } else if (operation == QLatin1String("filters")) {
        QVERIFY(awaitOutcome(list.applyFilters({{QStringLiteral("name"), QStringLiteral("李")}})).done);
    } else if (operation == QLatin1String("foreign")) {
        // `sort` is not one of the world's `filterKeys`, so just `status` may reach the query.
        QVERIFY(awaitOutcome(list.applySearch({{QStringLiteral("status"), QStringLiteral("pending")},
                                               {QStringLiteral("sort"), QStringLiteral("x")}},
                                              std::nullopt, std::nullopt))
                    .done);
    } else if (operation == QLatin1String("reset")) {
        QVERIFY(awaitOutcome(list.resetQuery()).done);
    } else if (operation == QLatin1String("stored")) {
        QVERIFY(awaitOutcome(list.applyStored({{QStringLiteral("name"), QStringLiteral("王")},
                                               {QStringLiteral("pageSize"), QStringLiteral("100")}},
                                              2, QString(), QString()))
                    .done);
    } else if (operation == QLatin1String("stored low")) {
        QVERIFY(awaitOutcome(list.applyStored({}, 0, QString(), QString())).done);
    } else {
        // Any operation name not matched above ends here, so a new data row with a new name needs
        // its own branch.
        QVERIFY(awaitOutcome(list.resetQueryToRange(std::nullopt, std::nullopt, 50)).done);
    }
    // One change must give one query, with filters and page together. A failed `QCOMPARE` returns
    // from the test, so `first()` below is not reached on an empty list.
    QCOMPARE(world.queries.size(), 1);
    QTEST(world.queries.first().filters, "filters");
    QTEST(world.queries.first().page, "page");
    QTEST(world.queries.first().pageSize, "pageSize");
    // A new query starts with nothing ticked.
    QVERIFY(world.list->selectedIds().isEmpty());
    // The change went through `loadQuery` alone; a count here would mean a second, plain load.
    QCOMPARE(world.loads, 0);
}

void TestDesktopQueryList::followsTheController()
{
    QueryListWorld world;
    QCOMPARE(world.list->rowIds(), world.rows);
    QCOMPARE(world.list->pageNum(), 3);
    QCOMPARE(world.list->pageSize(), 20);
    QCOMPARE(world.list->filterValue(QStringLiteral("name")), QStringLiteral("张"));
    world.list->setSelectedIds({QStringLiteral("1"), QStringLiteral("2")});
    int told = 0;
    // Connected after the ticks are set, so `told` counts signals from the notifications below and
    // not from that call.
    QObject::connect(world.list.get(), &ChangeNotifier::changed, [&told] { ++told; });
    world.rows = {QStringLiteral("2")};
    world.notifier.notify();
    // Ticks stay only on the page's rows, and go while a load runs.
    QCOMPARE(world.list->selectedIds(), QSet<QString>{QStringLiteral("2")});
    world.state.total = 7;
    world.state.loading = true;
    world.state.error = QStringLiteral("读取失败");
    world.state.changing = true;
    world.notifier.notify();
    // Two notifications give two signals: dropping ticks along the way adds none of its own.
    QCOMPARE(told, 2);
    QCOMPARE(world.list->total(), qint64(7));
    QVERIFY(world.list->isLoading());
    QCOMPARE(world.list->error(), std::optional<QString>(QStringLiteral("读取失败")));
    // A write of the controller holds the page like a delete.
    QVERIFY(world.list->isDeleting());
    QVERIFY(world.list->selectedIds().isEmpty());
    // An explicit load still reaches the controller although its state says it is loading.
    QVERIFY(awaitOutcome(world.list->load()).done);
    QCOMPARE(world.loads, 1);
    // The call finishes with an error instead of hanging, and the message is the `refusal` text
    // given in the source.
    const auto refused = awaitOutcome(world.list->remove(QStringLiteral("2")));
    QVERIFY(refused.done && refused.error);
    QCOMPARE(failureMessage(refused.error), QStringLiteral("记录不可删除"));
    // Once disposed nothing is loaded any more.
    world.list->dispose();
    // The task still completes after `dispose()`, so a caller waiting on it isn't left hanging; no
    // query is recorded for page 2.
    QVERIFY(awaitOutcome(world.list->changePage(2, 10)).done);
    QVERIFY(world.queries.isEmpty());
}

// A controller that keeps its typed rows as a shared page: the list's ids and total are that page's,
// and its rows are found by id, ticked or shown; once the controller is gone it holds none.
void TestDesktopQueryList::typedRowsComeFromThePage()
{
    struct Row
    {
        QString id;
        QString name;
    };
    using Page = DesktopListPaging::Page<Row>;
    // Held by pointer so that the test can destroy the controller while the list lives on.
    auto notifier = std::make_unique<OwnedNotifier>();
    // The total of 42 differs both from the two rows here and from the 5 in the state below, so
    // the check on `total()` shows which source was used.
    Page page{{{QStringLiteral("7"), QStringLiteral("甲")}, {QStringLiteral("9"), QStringLiteral("乙")}}, 42};
    std::optional<QString> shown;
    DesktopQueryList::Source source;
    source.controller = notifier.get();
    source.filterKeys = {QStringLiteral("name")};
    // The state's own total gives way to the page's.
    source.state = [] { return DesktopQueryList::State{5, false, std::nullopt, false}; };
    source.detailId = [&shown] { return shown; };
    // The source sets no `rowIds`; the ids come from applying the second function to each row of
    // the page.
    DesktopQueryListOf<Row> list(std::move(source),
                                 {[&page] { return page; }, [](const Row &row) { return row.id; }});
    QCOMPARE(list.rowIds(), (QStringList{QStringLiteral("7"), QStringLiteral("9")}));
    QCOMPARE(list.total(), qint64(42));
    QCOMPARE(list.rowWithId(QStringLiteral("9")).value().name, QStringLiteral("乙"));
    QVERIFY(!list.rowWithId(QStringLiteral("8")));
    list.setSelectedIds({QStringLiteral("9"), QStringLiteral("7")});
    const QList<Row> ticked = list.selectedRows();
    QCOMPARE(ticked.size(), 2);
    // In page order, whatever the order ticked.
    QCOMPARE(ticked.first().id, QStringLiteral("7"));
    QVERIFY(!list.shownRow());
    // No `notify()` is needed here: the shown id is asked for again when `shownRow()` is called.
    shown = QStringLiteral("9");
    QCOMPARE(list.shownRow().value().name, QStringLiteral("乙"));
    // Row 7 leaves the page, so of the ticks 7 and 9 just 9 may survive the notification.
    page = {{{QStringLiteral("9"), QStringLiteral("乙")}}, 1};
    notifier->notify();
    QCOMPARE(list.rowIds(), QStringList{QStringLiteral("9")});
    QCOMPARE(list.total(), qint64(1));
    QCOMPARE(list.selectedIds(), QSet<QString>{QStringLiteral("9")});
    // `page` still holds row 9 at this point, so the empty results below come from the controller
    // being gone and not from missing data.
    notifier.reset();
    QVERIFY(list.rows().isEmpty());
    QVERIFY(!list.rowWithId(QStringLiteral("9")));
}

APP_TEST_GUILESS_MAIN(TestDesktopQueryList)
#include "test_desktop_query_list.moc"
