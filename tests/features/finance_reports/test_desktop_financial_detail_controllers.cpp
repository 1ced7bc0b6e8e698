/*
 * Drives the wage and performance list controllers against a scripted finance service and checks
 * what they send, keep and export. A test seeds a FinanceDetailWorld with rows, wraps the world's
 * read function in an API and a repository, gives that to a controller with a fixed clock, and
 * awaits the controller's tasks. It then compares the controller's state with the queries the
 * service recorded. The order of calls matters: rows are loaded before they are ticked, sorted or
 * filtered, and a request count is taken right before the step it measures. The controllers share
 * no state between tests, since each test builds its own world.
 */
#include "features/finance_reports/desktop_financial_performance_controller.h"
#include "features/finance_reports/desktop_financial_wage_controller.h"

#include "finance_detail_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// The controllers take this as their clock, so a default date range does not depend on the day the
// tests run. The seeded rows lie in March, May and June of the same year. At namespace scope it
// can be returned by a lambda without captures.
const QDateTime listNow = QDateTime(QDate(2026, 12, 19), QTime(10, 0));

// Item i gets the id 100 + i and that number plus .5 as its amount, so ids and sums can be worked
// out from the index. With paidEvery = 5 and 25 items, the indexes 0, 5, 10, 15 and 20 are paid;
// the first item is thus paid whenever paidEvery is not zero.
std::vector<nlohmann::ordered_json> wageItems(int count, int paidEvery = 0)
{
    std::vector<nlohmann::ordered_json> items;
    for (int i = 0; i < count; ++i) {
        nlohmann::ordered_json item = wageItem(std::to_string(100 + i), std::to_string(100 + i) + ".5");
        // Zero means that no row is paid, and testing it first also keeps the modulo from dividing
        // by zero.
        if (paidEvery && i % paidEvery == 0) {
            item["paymentStatus"] = "paid";
        }
        items.push_back(item);
    }
    return items;
}

FinanceDetailRoutesSeed seedOf(int wages, int bonuses, int paidEvery = 0)
{
    FinanceDetailRoutesSeed seed;
    seed.factory.wageItems = wageItems(wages, paidEvery);
    for (int i = 0; i < bonuses; ++i) {
        seed.factory.bonusItems.push_back(
            bonusItem(std::to_string(500 + i), "1200.5", i % 2 ? "302" : "301"));
    }
    // The two projects come in different shapes, one with a text "projectId" and one with a
    // numeric "id". The project test looks up "302" by text, so the reader has to accept both.
    seed.factory.projects = {{{"projectId", "301"}, {"projectName", "滨江项目"}},
                             {{"id", 302}, {"projectName", "城南项目"}}};
    return seed;
}

std::shared_ptr<const DesktopFinancialWageRepository> wageRepository(const FinanceDetailWorld &world)
{
    return std::make_shared<const DesktopFinancialWageRepository>(DesktopFinancialWageApi(world.read()));
}

std::shared_ptr<const DesktopFinancialPerformanceRepository>
performanceRepository(const FinanceDetailWorld &world)
{
    return std::make_shared<const DesktopFinancialPerformanceRepository>(
        DesktopFinancialPerformanceApi(world.read()));
}

// Both parameters are taken by value, so the coroutine frame owns them for as long as it runs;
// references to the caller's arguments could dangle. The result true tells the export that the
// bytes were saved.
QCoro::Task<bool> keep(std::shared_ptr<QByteArray> kept, QByteArray bytes)
{
    *kept = std::move(bytes);
    co_return true;
}

// A dash stands for a parameter that was not sent at all, which keeps "no sort" apart from a
// parameter sent with an empty value.
QString sortSent(const ServiceRequest &request)
{
    return QString::fromStdString(request.queryValue("orderByColumn").value_or("-") + " " +
                                  request.queryValue("isAsc").value_or("-"));
}

} // namespace

// The wage and performance lists as the finance-detail list: their sorts, payment filter, dictionary
// and project loads, the walk a page size change stops (wages) or lets finish (performance), and
// their workbooks.
class TestDesktopFinancialDetailControllers final : public QObject
{
    Q_OBJECT

private slots:
    void wageSortCycles();
    void performanceSortAndPaymentFilter();
    void selectAllOverPages_data();
    void selectAllOverPages();
    void pageSizeChangeDuringTheWalk_data();
    void pageSizeChangeDuringTheWalk();
    void dictionariesUnderTheirOwnStamps();
    void projectsUnderTheirOwnStamp();
    void wageWorkbook();
    void performanceWorkbook();
    void payKeepsOrEmptiesTheSelection();
    void keptPageSizeComesBack_data();
    void keptPageSizeComesBack();
};

void TestDesktopFinancialDetailControllers::wageSortCycles()
{
    FinanceDetailWorld world(seedOf(3, 0));
    DesktopFinancialWageController wages({}, wageRepository(world), [] { return listNow; });
    awaitOutcome(wages.load());
    QStringList sent;
    // One load and five sort calls leave five list requests, not six, because userName sends
    // nothing. The request log is compared instead of the controller's query, so a needless reload
    // would show up as an extra entry.
    for (const char *column : {"reportDate", "reportDate", "reportDate", "userName", "salaryAmount"}) {
        awaitOutcome(wages.setOrderBy(QString::fromLatin1(column)));
    }
    for (const ServiceRequest &request :
         world.fixture.service.requests("GET", "/erp/finance/query/worker-wage/list")) {
        sent.append(sortSent(request));
    }
    // The default sort, then none, ascending, descending; another column starts ascending; an unsortable
    // one changes nothing.
    QCOMPARE(sent, (QStringList{"reportDate descending", "- -", "reportDate ascending",
                                "reportDate descending", "salaryAmount ascending"}));
}

void TestDesktopFinancialDetailControllers::performanceSortAndPaymentFilter()
{
    FinanceDetailWorld world(seedOf(0, 4));
    DesktopFinancialPerformanceController bonuses({}, performanceRepository(world), [] { return listNow; });
    awaitOutcome(bonuses.load());
    awaitOutcome(bonuses.setOrderBy(QStringLiteral("bonusAmount")));
    awaitOutcome(bonuses.setOrderBy(QStringLiteral("settlementDate")));
    awaitOutcome(bonuses.filterPayment(QStringLiteral("paid")));
    QCOMPARE(bonuses.query().paymentStatus, QStringLiteral("paid"));
    QCOMPARE(bonuses.query().pageNum, 1);
    // Choosing the payment status that is already set takes the filter off again, and the sort by
    // bonusAmount survives both steps. The settlementDate call before them sends nothing, so five
    // calls give four requests.
    awaitOutcome(bonuses.filterPayment(QStringLiteral("paid")));
    QCOMPARE(bonuses.query().paymentStatus, QString());
    QStringList sent;
    for (const ServiceRequest &request :
         world.fixture.service.requests("GET", "/erp/finance/query/worker-performance/list")) {
        sent.append(sortSent(request) + " " +
                    QString::fromStdString(request.queryValue("paymentStatus").value_or("")));
    }
    // The payment status is the last part of an entry, so an entry without one ends in a space.
    QCOMPARE(sent, (QStringList{"- - ", "bonusAmount ascending ", "bonusAmount ascending paid",
                                "bonusAmount ascending "}));
    QCOMPARE(bonuses.total(), qint64(4));
}

void TestDesktopFinancialDetailControllers::selectAllOverPages_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("paidEvery");
    QTest::addColumn<QString>("outcome");
    // The outcome is the number of selected rows, or the failure text, followed by the number of
    // list requests of the walk. Here 25 rows less the five paid ones leave 20, read in three
    // requests. A walk that finds nothing payable fails with a message after one request, whether
    // the list is empty or wholly paid.
    QTest::newRow("25 rows, three pages") << 25 << 5 << "20 3";
    QTest::newRow("nothing in the filter") << 0 << 0 << "当前筛选条件下没有可付款的工资明细 1";
    QTest::newRow("everything paid") << 4 << 1 << "当前筛选条件下没有可付款的工资明细 1";
}

void TestDesktopFinancialDetailControllers::selectAllOverPages()
{
    QFETCH(int, count);
    QFETCH(int, paidEvery);
    QFETCH(QString, outcome);
    FinanceDetailWorld world(seedOf(count, 0, paidEvery));
    DesktopFinancialWageController wages({}, wageRepository(world), [] { return listNow; });
    awaitOutcome(wages.load());
    // Counted after the first load, so that the difference below holds the requests of the walk
    // alone.
    const std::size_t before = world.routes->queries("wage/list").size();
    const auto walk = awaitOutcome(wages.selectAllEligible());
    const qsizetype pages = qsizetype(world.routes->queries("wage/list").size() - before);
    const QString ending =
        walk.error ? failureMessage(walk.error) : QString::number(wages.selection().size());
    QCOMPARE(ending + QLatin1Char(' ') + QString::number(pages), outcome);
}

void TestDesktopFinancialDetailControllers::pageSizeChangeDuringTheWalk_data()
{
    QTest::addColumn<bool>("wage");
    QTest::addColumn<bool>("finished");
    QTest::newRow("wages: the walk stops") << true << false;
    QTest::newRow("performance: the walk finishes") << false << true;
}

void TestDesktopFinancialDetailControllers::pageSizeChangeDuringTheWalk()
{
    QFETCH(bool, wage);
    QFETCH(bool, finished);
    FinanceDetailWorld world(seedOf(25, 25));
    DesktopFinancialWageController wages({}, wageRepository(world), [] { return listNow; });
    DesktopFinancialPerformanceController bonuses({}, performanceRepository(world), [] { return listNow; });
    std::optional<Outcome<bool>> walk;
    if (wage) {
        awaitOutcome(wages.load());
        // The task is held and not awaited yet, so the walk is still under way when the new page
        // size of 20 is applied. Awaiting it first would finish the walk and leave nothing to
        // interrupt. Its result is collected only after the other query is done.
        auto task = wages.selectAllEligible();
        QVERIFY(wages.isSelectingAll());
        awaitOutcome(wages.applyQuery(DesktopListPaging::atPage(wages.query(), 1, 20), true));
        walk = awaitOutcome(std::move(task));
        QCOMPARE(wages.selection().size(), finished ? 25 : 0);
    } else {
        awaitOutcome(bonuses.load());
        auto task = bonuses.selectAllEligible();
        QVERIFY(bonuses.isSelectingAll());
        awaitOutcome(bonuses.applyQuery(DesktopListPaging::atPage(bonuses.query(), 1, 20), true));
        walk = awaitOutcome(std::move(task));
        QCOMPARE(bonuses.selection().size(), finished ? 25 : 0);
    }
    // A stopped walk is not a failure: it ends without an error, with the value false and an empty
    // selection. A finished one gives true and all 25 rows, none of which is seeded as paid.
    QVERIFY(!walk->error);
    QCOMPARE(walk->value, std::optional<bool>(finished));
}

void TestDesktopFinancialDetailControllers::dictionariesUnderTheirOwnStamps()
{
    FinanceDetailWorld world;
    world.answer("GET /system/dict/data/type/erp_report_scene_type",
                 {{"code", 500}, {"msg", "字典服务繁忙"}});
    DesktopFinancialWageController wages({}, wageRepository(world), [] { return listNow; });
    // The built-in employment types stand until the dictionary loads.
    QCOMPARE(wages.label(QStringLiteral("employmentType"), QStringLiteral("long_term")),
             QStringLiteral("长工"));
    awaitOutcome(wages.loadDictionaries());
    QVERIFY(!wages.isDictionaryLoading());
    // One dictionary failing does not fail the others: the errors are kept by dictionary, and only
    // sceneType has one. The failure is a code in the reply's body, which is why the text shows
    // code 500 beside a null status code.
    QCOMPARE(wages.dictionaryErrors().keys(), QStringList{QStringLiteral("sceneType")});
    QCOMPARE(wages.dictionaryErrors().value(QStringLiteral("sceneType")),
             QStringLiteral("ApiException: 字典服务繁忙 (statusCode: null, code: 500)"));
    QVERIFY(!wages.dictionariesLoaded());
    QCOMPARE(wages.label(QStringLiteral("employmentType"), QStringLiteral("daily")), QStringLiteral("点工"));
    // The loaded dictionary replaces the built-in types instead of adding to them. It has no
    // long_term, so the label that read 长工 before the load now falls back to the code itself. The
    // failed scene dictionary falls back in the same way.
    QCOMPARE(wages.label(QStringLiteral("employmentType"), QStringLiteral("long_term")),
             QStringLiteral("long_term"));
    QCOMPARE(wages.label(QStringLiteral("sceneType"), QStringLiteral("worker_clock")),
             QStringLiteral("worker_clock"));
    QCOMPARE(wages.options(QStringLiteral("skillLevel")).last().listClass, QStringLiteral("danger"));

    // The retry loads the failed one; the others keep theirs.
    world.routes->change([](FinanceDetailRoutesSeed &seed) { seed.replies.clear(); });
    awaitOutcome(wages.loadDictionaries());
    QVERIFY(wages.dictionaryErrors().isEmpty());
    QVERIFY(wages.dictionariesLoaded());
    QCOMPARE(wages.label(QStringLiteral("sceneType"), QStringLiteral("worker_clock")),
             QStringLiteral("工人打卡"));

    // A load after dispose does nothing.
    wages.dispose();
    const std::size_t sent = world.fixture.service.requestCount();
    awaitOutcome(wages.loadDictionaries());
    QCOMPARE(world.fixture.service.requestCount(), sent);
}

void TestDesktopFinancialDetailControllers::projectsUnderTheirOwnStamp()
{
    FinanceDetailWorld world(seedOf(0, 2));
    DesktopFinancialPerformanceController bonuses({}, performanceRepository(world), [] { return listNow; });
    // The projects load without the bonus list having been loaded, so neither waits for the other.
    awaitOutcome(bonuses.loadProjects());
    QCOMPARE(bonuses.projects().size(), 2);
    QCOMPARE(bonuses.projectName(QStringLiteral("302")), std::optional<QString>(QStringLiteral("城南项目")));
    QVERIFY(!bonuses.projectsError());

    // A reply with code 200 whose data is a text and not a list counts as a format failure. It
    // comes after a good load on purpose, to show that a failed reload sets the error and keeps
    // the two old options.
    world.answer("GET /erp/selector/project/options", {{"code", 200}, {"data", "x"}});
    awaitOutcome(bonuses.loadProjects());
    QCOMPARE(bonuses.projectsError().value_or(QString()),
             QStringLiteral("ApiException: 财务绩效项目选项响应格式异常 (statusCode: null, code: 200)"));
    // The options loaded before stay.
    QCOMPARE(bonuses.projects().size(), 2);
    QVERIFY(!bonuses.isProjectsLoading());
}

void TestDesktopFinancialDetailControllers::wageWorkbook()
{
    FinanceDetailRoutesSeed seed = seedOf(3, 0);
    // The second item has no normal price, so its unit price column falls back to the overtime
    // price and shows 30 as it was read, beside 300.00 for the first item. Its time of day is cut
    // from the date. The third item has a payment status without a label.
    seed.factory.wageItems[1]["normalUnitPrice"] = nullptr;
    seed.factory.wageItems[1]["overtimeUnitPrice"] = 30;
    seed.factory.wageItems[1]["reportDate"] = "2026-05-01T08:00:00";
    seed.factory.wageItems[2]["paymentStatus"] = "held";
    FinanceDetailWorld world(seed);
    DesktopFinancialWageController wages({}, wageRepository(world), [] { return listNow; });
    // Loaded before the export so that the rows can show labels such as 工人打卡 in place of codes.
    awaitOutcome(wages.loadDictionaries());
    awaitOutcome(wages.load());
    auto saved = std::make_shared<QByteArray>();
    const auto exported = awaitOutcome(wages.exportWorkbook(
        [] { return false; }, {},
        [saved](QByteArray bytes, DesktopListExport::CancelQuery) { return keep(saved, bytes); }));
    QVERIFY2(exported.value.value_or(false), qPrintable(failureMessage(exported.error)));
    QTemporaryDir dir;
    const QStringList book = workbookReadBack(*saved, dir);
    // The export has been checked by now, so without the Python reader only the comparison of the
    // cells is skipped.
    if (book.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    QCOMPARE(book.value(0), QStringLiteral("工资明细"));
    QCOMPARE(book.value(1),
             QStringLiteral("人员名称|工种|技能等级|用工类型|用工场景|报工日期|项目名称|客户名称|"
                            "客户负责人|项目负责人|班数|单价|报工工资|发放状态"));
    // Latest report day first: the item moved to May, then the two of March.
    QCOMPARE(book.value(2),
             QStringLiteral("张三101|焊工|高级|点工|工人打卡|2026-05-01|滨江项目|滨江置业|李总|王经理|"
                            "1.50|30|101.5|未付"));
    QCOMPARE(book.value(3),
             QStringLiteral("张三100|焊工|高级|点工|工人打卡|2026-03-05|滨江项目|滨江置业|李总|王经理|"
                            "1.50|300.00|100.5|未付"));
    // Column 13, counted from zero, is the last of the 14 headings. An unknown status is written
    // as its code.
    QCOMPARE(book.value(4).section(QLatin1Char('|'), 13, 13), QStringLiteral("held"));
    // The sheet name, the heading row and three data rows.
    QCOMPARE(book.size(), 5);
}

void TestDesktopFinancialDetailControllers::performanceWorkbook()
{
    FinanceDetailWorld world(seedOf(0, 3));
    DesktopFinancialPerformanceController bonuses({}, performanceRepository(world), [] { return listNow; });
    awaitOutcome(bonuses.load());
    auto saved = std::make_shared<QByteArray>();
    const auto exported = awaitOutcome(bonuses.exportWorkbook(
        [] { return false; }, {},
        [saved](QByteArray bytes, DesktopListExport::CancelQuery) { return keep(saved, bytes); }));
    QVERIFY2(exported.value.value_or(false), qPrintable(failureMessage(exported.error)));
    QTemporaryDir dir;
    const QStringList book = workbookReadBack(*saved, dir);
    if (book.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    QCOMPARE(book.value(0), QStringLiteral("绩效明细"));
    QCOMPARE(book.value(1),
             QStringLiteral("人员名称|结算日期|项目名称|客户名称|客户负责人|项目负责人|绩效奖金|发放状态"));
    // The bonus as read, not with two places.
    QCOMPARE(book.value(2), QStringLiteral("赵六500|2026-06-30|滨江项目|滨江置业|李总|王经理|1200.5|未付"));
    QCOMPARE(book.size(), 5);
}

void TestDesktopFinancialDetailControllers::payKeepsOrEmptiesTheSelection()
{
    FinanceDetailWorld world(seedOf(3, 0));
    DesktopFinancialWageController wages({}, wageRepository(world), [] { return listNow; });
    awaitOutcome(wages.load());
    wages.toggleSelection(QStringLiteral("101"));
    wages.toggleSelection(QStringLiteral("102"));
    QCOMPARE(wages.selection(), (QStringList{"101", "102"}));
    auto handed = std::make_shared<QStringList>();
    // The callback is given the ticked ids in tick order and answers with a task. The inner lambda
    // is a coroutine that is called at once and then destroyed, so it must have no captures: the
    // running coroutine would read them from a lambda that is gone.
    const auto declined = awaitOutcome(wages.paySelected([handed](QStringList ids) {
        *handed = ids;
        return []() -> QCoro::Task<bool> { co_return false; }();
    }));
    QCOMPARE(declined.value, std::optional<bool>(false));
    QCOMPARE(*handed, (QStringList{"101", "102"}));
    QCOMPARE(wages.selection(), (QStringList{"101", "102"}));

    // Taken after the declined payment, so the one extra summary read below belongs to the
    // successful payment.
    const std::size_t reads = world.routes->queries("wage/summary").size();
    const auto paid = awaitOutcome(wages.paySelected([state = world.routes](QStringList ids) {
        state->markPaid(false, "wage", std::vector<std::string>{ids[0].toStdString(), ids[1].toStdString()});
        return []() -> QCoro::Task<bool> { co_return true; }();
    }));
    QCOMPARE(paid.value, std::optional<bool>(true));
    QVERIFY(wages.selection().isEmpty());
    QCOMPARE(world.routes->queries("wage/summary").size(), reads + 1);
    // Rows 101 and 102 carry 101.5 and 102.5, which add up to 204.00. The sum and the row's
    // payable state come from data read again after the payment.
    QCOMPARE(wages.summary()->paidAmount.value_or(QString()), QStringLiteral("204.00"));
    QVERIFY(!wages.rowWithId(QStringLiteral("101"))->canPay());
}

void TestDesktopFinancialDetailControllers::keptPageSizeComesBack_data()
{
    QTest::addColumn<bool>("wages");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("size");
    for (const bool wages : {true, false}) {
        const char *const list = wages ? "wages" : "bonuses";
        QTest::addRow("%s: a whole number", list) << wages << QStringLiteral("20") << 20;
        QTest::addRow("%s: not a number", list) << wages << QStringLiteral("abc") << 10;
        QTest::addRow("%s: zero", list) << wages << QStringLiteral("0") << 10;
        // A null text stands for a key that is not in the filters at all; the test inserts the key
        // for the other values, even unreadable ones.
        QTest::addRow("%s: missing", list) << wages << QString() << 10;
    }
}

// A page restored from its context takes the kept page size, and 10 where it does not read, not the
// size the controller had before.
void TestDesktopFinancialDetailControllers::keptPageSizeComesBack()
{
    QFETCH(bool, wages);
    QFETCH(QString, kept);
    QFETCH(int, size);
    FinanceDetailWorld world(seedOf(3, 3));
    QMap<QString, QString> filters;
    if (!kept.isNull()) {
        filters.insert(QStringLiteral("pageSize"), kept);
    }
    // A generic lambda, since the two controllers are separate types. A failed QCOMPARE returns
    // from the lambda alone, so the call is the last step in both branches.
    const auto check = [&](auto &controller) {
        awaitOutcome(controller.load());
        // The size is moved to 50 first, so that a fallback to 10 cannot be mistaken for the old
        // size being left in place.
        awaitOutcome(controller.changePage(1, 50));
        QCOMPARE(controller.query().pageSize, 50);
        awaitOutcome(controller.applyStored(filters, 1, QString(), QString()));
        QCOMPARE(controller.query().pageSize, size);
    };
    if (wages) {
        DesktopFinancialWageController controller({}, wageRepository(world), [] { return listNow; });
        check(controller);
    } else {
        DesktopFinancialPerformanceController controller({}, performanceRepository(world),
                                                         [] { return listNow; });
        check(controller);
    }
}

// The test class has Q_OBJECT in a .cpp file, so its moc output is included here, after the class
// is defined.
APP_TEST_MAIN(TestDesktopFinancialDetailControllers)
#include "test_desktop_financial_detail_controllers.moc"
