/*
 * Checks how the payment list is queried, read, totalled, deleted and labelled, once through the
 * factory API and once through the av one. A world signs in to a local service whose routes answer
 * from a seed, and a test can swap the body of one route to see which failure text the client
 * gives. Table tests use an operation name twice, to pick the route to swap and the call that will
 * hit it, so both mappings must agree. Refusal tests compare the request count before and after,
 * to show that the client stopped the call before sending anything.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/payments/av_admin_payment_repository.h"
#include "features/payments/desktop_general_payment_list_repository.h"

#include "payment_api_checks.h"
#include "service/file_routes.h"
#include "service/general_payment_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;
using PaymentApiChecks::keysOf;

// The amount is passed as text, so a seed can fix its exact digits: "1000.50" and "99" reach the
// service as written.
OrderedJson payment(const std::string &id, const std::string &amount, const std::string &time,
                    const std::string &payee = "张三")
{
    return {{"paymentId", id},          {"feeType", "office"},        {"paymentAmount", amount},
            {"paymentMethod", "cash"},  {"supplierName", "申达物流"}, {"payeeName", payee},
            {"bankName", "工商银行"},   {"invoiceStatus", "issued"},  {"createTime", time},
            {"createByName", "管理员"}, {"approveStatus", "approved"}};
}

// Payment 17 lies one day before 2026, so the default range leaves two factory payments, 1000.50 +
// 199.50. The av payments add up to 1000.10 + 200.40 = 1200.50. The fee types hold a repeated
// code, padded text and a blank label for the label test.
GeneralPaymentRoutesSeed listSeed()
{
    GeneralPaymentRoutesSeed seed;
    seed.payments = {payment("3", "1000.50", "2026-03-01 09:00:00"),
                     payment("4", "199.50", "2026-04-01 09:00:00", "王五"),
                     payment("17", "99", "2025-12-31 09:00:00")};
    seed.avPayments = {payment("27", "1000.10", "2026-05-01 09:00:00"),
                       payment("28", "200.40", "2026-06-01 09:00:00")};
    seed.dictionaries["erp_admin_fee_type"] = {
        {{"dictValue", "daily"}, {"dictLabel", "日常开销"}},
        {{"dictValue", " travel "}, {"dictLabel", " 差旅 "}},
        {{"dictValue", "rent"}, {"dictLabel", "  "}},
        {{"dictValue", "daily"}, {"dictLabel", "日常费用"}},
    };
    return seed;
}

// A fixed day in place of the clock keeps the range at the whole of 2026, which defaultRange and
// the seeded dates rely on.
DesktopGeneralPaymentListQuery defaultQuery()
{
    return DesktopGeneralPaymentListQuery::currentYear(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
}

struct GeneralListApiWorld
{
    // Declared first and so destroyed last, after the route state that was installed on its
    // service.
    ApiFixture fixture{LocalService::Protocol::Http};
    // Shared with the installed routes, so a test can change replies or look at deletions after
    // the world is built.
    std::shared_ptr<GeneralPaymentRoutesState> routes;
    // The permission callbacks read these two flags through this when they are called, so a test
    // can flip them on an API that already exists. The world must outlive any API made from it.
    bool readable = true;
    bool deletable = true;

    explicit GeneralListApiWorld(ManagementBusinessDomain domain = ManagementBusinessDomain::factory,
                                 GeneralPaymentRoutesSeed seed = listSeed())
    {
        // Routes go in before the sign-in. The sign-in in turn has to come before avApi, which
        // dereferences the scope.
        routes = installGeneralPaymentRoutes(fixture.service, std::move(seed));
        fixture.signIn(QStringLiteral("access-1"), domain);
    }

    DesktopGeneralPaymentListApi api()
    {
        return DesktopGeneralPaymentListApi(ApiOperations::of(*fixture.client));
    }

    DesktopGeneralPaymentListRepository repository()
    {
        return DesktopGeneralPaymentListRepository(api(), fixture.client.get());
    }

    AvAdminPaymentApi avApi(bool withDelete = true)
    {
        // Left empty when withDelete is false, which stands for a caller that offers no delete
        // check at all; avChecks expects that to be refused like a missing permission.
        AvAdminPaymentApi::Check canDelete;
        if (withDelete) {
            canDelete = [this] { return deletable; };
        }
        // The scope handed over is the one of the present sign-in. A later sign-in does not renew
        // it, and avChecks builds on that.
        return AvAdminPaymentApi([this] { return readable; }, *fixture.scope(), *fixture.registry,
                                 std::move(canDelete), fixture.client.get());
    }

    // The route key is method, space and path, as routeOf builds it. The body must be valid JSON,
    // since it is parsed here.
    void reply(const std::string &route, const char *body)
    {
        routes->change(
            [&](GeneralPaymentRoutesSeed &seed) { seed.replies[route] = ServiceBody::parse(body); });
    }

    // Needs at least one recorded request, because back() on an empty list is undefined.
    QString lastTarget() const { return QString::fromStdString(fixture.service.requests().back().target); }
    // Decodes the percent escapes, so expectations can be written with plain brackets, spaces and
    // Chinese text.
    QString lastPlainTarget() const { return QUrl::fromPercentEncoding(lastTarget().toUtf8()); }
    std::size_t requestCount() const { return fixture.service.requests().size(); }
};

// Unescaped, so it fits both the keysOf texts and lastPlainTarget, but not lastTarget.
const QString defaultRange = QStringLiteral("params[beginTime]=2026-01-01 00:00:00&"
                                            "params[endTime]=2026-12-31 23:59:59");

// Keeps the order of the entries, so a comparison also checks the place of each label, as in
// "daily=日常费用,travel=差旅".
QString labelsOf(const DesktopGeneralPaymentFeeTypeLabels &labels)
{
    QStringList entries;
    for (const auto &entry : labels.entries) {
        entries.append(entry.first + QLatin1Char('=') + entry.second);
    }
    return entries.join(QLatin1Char(','));
}

// One factory or av read by name, for tables over the failure texts.
QCoro::Task<void> runFactory(DesktopGeneralPaymentListApi api, QString operation)
{
    // The parameters are taken by value, so they live in the coroutine frame and stay valid while
    // the call waits for its reply. An unknown name falls through to the detail read.
    if (operation == QLatin1String("list")) {
        co_await api.list(defaultQuery());
    } else if (operation == QLatin1String("summary")) {
        co_await api.summary(defaultQuery());
    } else {
        // This id has to match the "/15" in routeOf, or the swapped reply would never be met.
        co_await api.detail(QStringLiteral("15"));
    }
}

QCoro::Task<void> runAv(AvAdminPaymentApi api, QString operation)
{
    // A local of the coroutine, so it outlives the suspended calls that receive it.
    const AvAdminPaymentQuery query = AvAdminPaymentRepository::avQueryOf(defaultQuery());
    if (operation == QLatin1String("list")) {
        co_await api.list(query);
    } else if (operation == QLatin1String("summary")) {
        co_await api.summary(query);
    } else if (operation == QLatin1String("labels")) {
        co_await api.feeTypeLabels();
    } else {
        co_await api.detail(QStringLiteral("15"));
    }
}

// Mirrors the branches of runFactory and runAv, with the detail as the fallback here too. A new
// operation has to be added on both sides.
std::string routeOf(const QString &operation, const std::string &base)
{
    if (operation == QLatin1String("list")) {
        return "GET " + base + "/list";
    }
    if (operation == QLatin1String("summary")) {
        return "GET " + base + "/amount-summary";
    }
    // The dictionary path ignores base, as factory and av read the fee types from the same place.
    if (operation == QLatin1String("labels")) {
        return "GET /system/dict/data/type/erp_admin_fee_type";
    }
    return "GET " + base + "/15";
}

} // namespace

// Lets the query be a column type for addColumn and QFETCH. The macro has to stand outside any
// namespace and before its first use.
Q_DECLARE_METATYPE(DesktopGeneralPaymentListQuery)

class TestGeneralPaymentListApi final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs a slot with its _data slot by name and runs the test once per row, so the two
    // names must change together.
    void queryKeys_data();
    void queryKeys();
    void avQueryRefusals_data();
    void avQueryRefusals();
    void factoryReplies_data();
    void factoryReplies();
    void factoryAgainstService();
    void factoryDeleteRefusals_data();
    void factoryDeleteRefusals();
    void avReplies_data();
    void avReplies();
    void avAgainstService();
    void avChecks();
    void feeTypeLabels_data();
    void feeTypeLabels();
    void attachmentsOfTheDetail_data();
    void attachmentsOfTheDetail();
};

// The expected texts fix the order of the keys as well as their values: paging, filters, range,
// then sort.
void TestGeneralPaymentListApi::queryKeys_data()
{
    QTest::addColumn<DesktopGeneralPaymentListQuery>("query");
    QTest::addColumn<QString>("factory");
    QTest::addColumn<QString>("av");
    const DesktopGeneralPaymentListQuery base = defaultQuery();
    QTest::newRow("current year, newest first")
        << base << "pageNum=1&pageSize=10&" + defaultRange + "&orderByColumn=createTime&isAsc=descending"
        << "pageNum=1&pageSize=10&" + defaultRange + "&orderByColumn=createTime&isAsc=descending";
    // Without a sort the factory service still gets its newest-first order; av gets none.
    DesktopGeneralPaymentListQuery filtered = base.copyWith(2, QString(), QString());
    // Set in a different order from the expected text, where approveStatus comes after payeeName;
    // the padded values come out trimmed, " office " as "office".
    filtered.approveStatus = QStringLiteral("approved");
    filtered.feeType = QStringLiteral(" office ");
    filtered.supplierName = QStringLiteral("  ");
    filtered.payeeName = QStringLiteral(" 张 ");
    QTest::newRow("no sort, blank supplier left out")
        << filtered
        << "pageNum=2&pageSize=10&feeType=office&payeeName=张&approveStatus=approved&" + defaultRange +
               "&orderByColumn=createTime&isAsc=descending"
        << "pageNum=2&pageSize=10&feeType=office&payeeName=张&approveStatus=approved&" + defaultRange;
    DesktopGeneralPaymentListQuery open =
        base.copyWith(base.pageNum, QStringLiteral("paymentAmount"), QStringLiteral("ascending"));
    // Both ends are cleared, because the av side refuses a begin without an end, as
    // avQueryRefusals shows.
    open.beginTime.reset();
    open.endTime.reset();
    QTest::newRow("open range, ascending amount")
        << open << QStringLiteral("pageNum=1&pageSize=10&orderByColumn=paymentAmount&isAsc=ascending")
        << QStringLiteral("pageNum=1&pageSize=10&orderByColumn=paymentAmount&isAsc=ascending");
}

void TestGeneralPaymentListApi::queryKeys()
{
    QFETCH(DesktopGeneralPaymentListQuery, query);
    QTEST(keysOf(query.toQueryParameters()), "factory");
    // The av text is taken from the converted factory query, so this covers the conversion as well
    // as the output.
    QTEST(keysOf(AvAdminPaymentRepository::avQueryOf(query).toQueryParameters()), "av");
}

// Each row breaks one rule and leaves the other intact: the first keeps page size 10 but blanks
// the end while the begin stays set, the second keeps the full range.
void TestGeneralPaymentListApi::avQueryRefusals_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("endTime");
    QTest::newRow("begin without end") << 10 << "  ";
    QTest::newRow("page size 0") << 0 << "2026-12-31 23:59:59";
}

void TestGeneralPaymentListApi::avQueryRefusals()
{
    QFETCH(int, pageSize);
    QFETCH(QString, endTime);
    GeneralListApiWorld world(ManagementBusinessDomain::av);
    AvAdminPaymentQuery query = AvAdminPaymentRepository::avQueryOf(defaultQuery());
    query.pageSize = pageSize;
    query.endTime = endTime;
    // Counted after the world is built, so requests made by its setup cannot disturb the
    // comparison.
    const std::size_t before = world.requestCount();
    QCOMPARE(failureOf(awaitOutcome(world.avApi().list(query)).error),
             QStringLiteral("argument: AV 综合付款分页或时间范围无效"));
    // An unchanged count shows that the query was refused before it reached the service.
    QCOMPARE(world.requestCount(), before);
}

void TestGeneralPaymentListApi::factoryReplies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    // The code and the total may both come as text, and a total of 3 with no rows on the page is
    // accepted.
    QTest::newRow("code as text succeeds") << "list"
                                           << R"({"code":"200","rows":[],"total":"3"})"
                                           << "none";
    // A missing code counts as failure even though rows and total are well formed; the reply's own
    // msg is then the text shown.
    QTest::newRow("no code, its msg") << "list"
                                      << R"({"msg":"无权访问","rows":[],"total":0})"
                                      << "api: 无权访问";
    QTest::newRow("no code, no msg") << "list"
                                     << R"({"rows":[],"total":0})"
                                     << "api: 获取综合付款列表失败";
    QTest::newRow("negative total") << "list"
                                    << R"({"code":200,"rows":[],"total":-1})"
                                    << "api: 综合付款列表响应格式异常";
    QTest::newRow("missing total") << "list"
                                   << R"({"code":200,"rows":[]})"
                                   << "api: 综合付款列表响应格式异常";
    QTest::newRow("row not a map") << "list"
                                   << R"({"code":200,"rows":[[]],"total":1})"
                                   << "api: 综合付款列表行格式异常";
    // One row without a usable id fails the whole page instead of being dropped, and an id of
    // spaces counts as missing.
    QTest::newRow("blank row id") << "list"
                                  << R"({"code":200,"rows":[{"paymentId":15},{"paymentId":"  "}],"total":2})"
                                  << "api: 综合付款列表行缺少 paymentId";
    QTest::newRow("summary failed") << "summary"
                                    << R"({"code":500})"
                                    << "api: 获取综合付款合计失败";
    QTest::newRow("summary null") << "summary"
                                  << R"({"code":200,"data":null})"
                                  << "api: 综合付款合计响应格式异常";
    // A msg of spaces is treated like none, so the fixed text appears.
    QTest::newRow("detail failed") << "detail"
                                   << R"({"code":500,"msg":" "})"
                                   << "api: 获取综合付款详情失败";
    QTest::newRow("detail not a map") << "detail"
                                      << R"({"code":200,"data":"15"})"
                                      << "api: 综合付款详情响应格式异常";
    // The call asks for payment 15 and gets 16. The client compares the two, so one payment's
    // detail cannot be shown under another.
    QTest::newRow("detail of another") << "detail"
                                       << R"({"code":200,"data":{"paymentId":16}})"
                                       << "api: 综合付款详情与当前记录不一致";
}

void TestGeneralPaymentListApi::factoryReplies()
{
    QFETCH(QString, operation);
    QFETCH(QString, body);
    GeneralListApiWorld world;
    // Swapped in before the call starts; the world is signed in to the factory domain by default.
    world.reply(routeOf(operation, "/erp/admin/payment"), qUtf8Printable(body));
    const auto outcome = awaitOutcome(runFactory(world.api(), operation));
    // A call that never finished would carry no error and could pass for the "none" of a success,
    // so completion is checked first.
    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
}

void TestGeneralPaymentListApi::factoryAgainstService()
{
    GeneralListApiWorld world;
    const DesktopGeneralPaymentListRepository repository = world.repository();

    const auto page = awaitOutcome(repository.loadPage(defaultQuery()));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    // Payment 17 is dated 2025-12-31 and falls outside the range, which leaves payments 3 and 4 of
    // the three seeded.
    QCOMPARE(page.value->total, qint64(2));
    // Newest first, as the default sort asks.
    QCOMPARE(page.value->rows.at(1).paymentId, QStringLiteral("3"));
    QCOMPARE(page.value->rows.at(0).payeeName, QStringLiteral("王五"));
    QCOMPARE(page.value->rows.at(0).feeType, QStringLiteral("office"));

    // A whole total keeps one decimal place; neither paging nor sort is sent.
    const auto total = awaitOutcome(repository.loadSummaryText(defaultQuery()));
    QVERIFY2(total.value, qPrintable(failureOf(total.error)));
    // 1000.50 + 199.50 = 1200, shown as "1200.0"; the av test expects two decimals for its own
    // total.
    QCOMPARE(*total.value, QStringLiteral("1200.0"));
    QCOMPARE(world.lastPlainTarget(), "/erp/admin/payment/amount-summary?" + defaultRange);

    // The padding is trimmed before the id goes into the path, as the target below shows.
    const auto detail = awaitOutcome(repository.loadDetail(QStringLiteral(" 4 ")));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    QCOMPARE(world.lastTarget(), QStringLiteral("/erp/admin/payment/4"));
    QCOMPARE(JsonText::textOf((*detail.value)["bankName"]), QStringLiteral("工商银行"));

    // Deleting goes by id alone, so payment 17 can be removed although the default list does not
    // show it.
    QVERIFY(!awaitOutcome(repository.remove(QStringLiteral(" 17 "))).error);
    // Trimming turns " 3" into a second "3", which is dropped. The three ids become one request
    // for "3,4".
    QVERIFY(
        !awaitOutcome(repository.removeMany({QStringLiteral("3"), QStringLiteral(" 3"), QStringLiteral("4")}))
             .error);
    QCOMPARE(world.routes->deleted(),
             (std::vector<std::string>{"/erp/admin/payment/17", "/erp/admin/payment/3,4"}));
    QVERIFY(world.routes->seed().payments.empty());

    // Payment 3 is already gone, so this time the service refuses and its message reaches the
    // caller.
    const auto missing = awaitOutcome(repository.remove(QStringLiteral("3")));
    QCOMPARE(failureOf(missing.error), QStringLiteral("api: 综合付款不存在"));
}

// Several ids travel in one path, joined by commas as in "/3,4". An id that holds a comma itself
// would therefore name two payments, and it is refused in both the single and the multiple call.
void TestGeneralPaymentListApi::factoryDeleteRefusals_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("single");
    QTest::newRow("one with a comma") << QStringList{"3,4"} << true;
    QTest::newRow("one blank") << QStringList{"  "} << true;
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("a comma among them") << QStringList{"3", "4,5"} << false;
}

void TestGeneralPaymentListApi::factoryDeleteRefusals()
{
    QFETCH(QStringList, ids);
    QFETCH(bool, single);
    GeneralListApiWorld world;
    const std::size_t before = world.requestCount();
    // Nothing is thrown at this point; the refusal arrives through the outcome, like other
    // failures of a call.
    const auto outcome =
        awaitOutcome(single ? world.api().remove(ids.value(0)) : world.api().removeMany(ids));
    // Rethrown to reach the argument's name, which tells the single call ("id") from the multiple
    // one ("ids"). An error of another type ends in QFAIL with its text.
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ArgumentError &error) {
        QCOMPARE(error.name(), single ? QStringLiteral("id") : QStringLiteral("ids"));
    } catch (...) {
        QFAIL(qPrintable(failureOf(outcome.error)));
    }
    QCOMPARE(world.requestCount(), before);
}

// Where the same fault is tried on both sides, the av client answers with its own wording, so
// these texts are not interchangeable with those in factoryReplies_data.
void TestGeneralPaymentListApi::avReplies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    QTest::newRow("no code") << "list"
                             << R"({"rows":[],"total":0})"
                             << "api: 读取 AV 综合付款失败";
    // The total counts the whole result, so it can exceed the rows of a page but not fall below
    // them: two rows with a total of 1 are refused.
    QTest::newRow("total below the rows")
        << "list"
        << R"({"code":200,"rows":[{"paymentId":1},{"paymentId":2}],"total":1})"
        << "api: AV 综合付款列表身份或总数异常";
    // The number 1 and the text " 1" become the same id once read as trimmed text, so the second
    // row counts as a repeat.
    QTest::newRow("repeated id") << "list"
                                 << R"({"code":200,"rows":[{"paymentId":1},{"paymentId":" 1"}],"total":2})"
                                 << "api: AV 综合付款列表身份或总数异常";
    QTest::newRow("fee type a list")
        << "list"
        << R"({"code":200,"rows":[{"paymentId":1,"feeType":["office"]}],"total":1})"
        << "api: AV 综合付款 feeType 格式异常";
    // 1.5 is refused as an id, while the whole number 901 passes in avAgainstService.
    QTest::newRow("supplier id a number with a fraction")
        << "list"
        << R"({"code":200,"rows":[{"paymentId":1,"supplierId":1.5}],"total":1})"
        << "api: AV 综合付款 supplierId 格式异常";
    QTest::newRow("no payment id") << "list"
                                   << R"({"code":200,"rows":[{"payeeName":"张三"}],"total":1})"
                                   << "api: AV 综合付款缺少 paymentId";
    QTest::newRow("rows no list") << "list"
                                  << R"({"code":200,"rows":{},"total":1})"
                                  << "api: AV 综合付款列表响应格式异常";
    // A plain number is a valid total; the next row shows that text with a thousands comma is not.
    QTest::newRow("summary a number") << "summary"
                                      << R"({"code":200,"data":1234.5})"
                                      << "none";
    QTest::newRow("summary grouped") << "summary"
                                     << R"({"code":200,"data":"1,234.50"})"
                                     << "api: AV 综合付款合计响应格式异常";
    QTest::newRow("summary null") << "summary"
                                  << R"({"code":200,"data":null})"
                                  << "api: AV 综合付款合计响应格式异常";
    QTest::newRow("detail of another") << "detail"
                                       << R"({"code":200,"data":{"paymentId":"16"}})"
                                       << "api: AV 综合付款详情与当前付款不一致";
    QTest::newRow("detail not a map") << "detail"
                                      << R"({"code":200,"data":[15]})"
                                      << "api: AV 综合付款数据格式异常";
    // The list may sit under data.rows as well as directly in data. An entry without a label does
    // not fail the read.
    QTest::newRow("labels in rows") << "labels"
                                    << R"({"code":200,"data":{"rows":[{"dictValue":"a"}]}})"
                                    << "none";
    QTest::newRow("labels not maps") << "labels"
                                     << R"({"code":200,"data":["office"]})"
                                     << "api: 费用类型响应格式异常";
    // An object without rows is a format error, not an empty set of labels.
    QTest::newRow("labels missing") << "labels"
                                    << R"({"code":200,"data":{"total":0}})"
                                    << "api: 费用类型响应格式异常";
}

void TestGeneralPaymentListApi::avReplies()
{
    QFETCH(QString, operation);
    QFETCH(QString, body);
    // The av domain is needed here, as avApi throws in a factory session.
    GeneralListApiWorld world(ManagementBusinessDomain::av);
    world.reply(routeOf(operation, "/av/admin/payment"), qUtf8Printable(body));
    const auto outcome = awaitOutcome(runAv(world.avApi(), operation));
    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
}

void TestGeneralPaymentListApi::avAgainstService()
{
    GeneralPaymentRoutesSeed seed = listSeed();
    // Index 1 is payment 28. It loses its bank name to show how an absent key comes back, and
    // gains a numeric supplier id to show that numbers are read.
    seed.avPayments[1].erase("bankName");
    seed.avPayments[1]["supplierId"] = 901;
    GeneralListApiWorld world(ManagementBusinessDomain::av, std::move(seed));
    AvAdminPaymentRepository repository(world.avApi());

    const auto page = awaitOutcome(repository.loadPage(defaultQuery()));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    QCOMPARE(page.value->total, qint64(2));
    // Newest first, as the default sort asks.
    QCOMPARE(page.value->rows.at(0).paymentId, QStringLiteral("28"));
    QCOMPARE(page.value->rows.at(0).paymentAmount, QStringLiteral("200.40"));

    // The av total is asked with the page and sort too, and keeps its text.
    const auto total = awaitOutcome(repository.loadSummaryText(defaultQuery()));
    QVERIFY2(total.value, qPrintable(failureOf(total.error)));
    QCOMPARE(*total.value, QStringLiteral("1200.50"));
    QCOMPARE(world.lastPlainTarget(), "/av/admin/payment/amount-summary?pageNum=1&pageSize=10&" +
                                          defaultRange + "&orderByColumn=createTime&isAsc=descending");

    // The detail offers the nineteen keys in the record's order, absent ones as null.
    const auto detail = awaitOutcome(repository.loadDetail(QStringLiteral(" 28 ")));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    QCOMPARE(world.lastTarget(), QStringLiteral("/av/admin/payment/28"));
    const Json &map = *detail.value;
    // After the two edits the seeded record holds eleven keys, yet nineteen come back: the client
    // lays out a fixed record instead of passing on what it received.
    QCOMPARE(map.size(), std::size_t(19));
    QCOMPARE(QString::fromStdString(map.begin().key()), QStringLiteral("paymentId"));
    QCOMPARE(QString::fromStdString(std::next(map.begin()).key()), QStringLiteral("supplierId"));
    QCOMPARE(JsonText::textOf(map["supplierId"]), QStringLiteral("901"));
    QVERIFY(map["bankName"].is_null());
    QVERIFY(map["remark"].is_null());
    QCOMPARE(JsonText::textOf(map["feeType"]), QStringLiteral("office"));

    QVERIFY(!awaitOutcome(repository.remove(QStringLiteral(" 27 "))).error);
    QCOMPARE(world.lastTarget(), QStringLiteral("/av/admin/payment/27"));
    // Two av payments were seeded and 27 is gone, so one is left.
    QCOMPARE(world.routes->seed().avPayments.size(), std::size_t(1));
}

void TestGeneralPaymentListApi::avChecks()
{
    GeneralListApiWorld world(ManagementBusinessDomain::av);
    const std::size_t before = world.requestCount();
    // Builds a fresh API per call, so the delete check can be present in one case and absent in
    // the next.
    const auto failureOfRemove = [&world](QStringList ids, bool withDelete) {
        return failureOf(awaitOutcome(world.avApi(withDelete).removeMany(std::move(ids))).error);
    };
    // Unlike the factory's removeMany, which merges "3" and " 3", the av one refuses ids that
    // repeat after trimming.
    QCOMPARE(failureOfRemove({"3", " 3"}, true), QStringLiteral("argument: 付款身份无效"));
    QCOMPARE(failureOfRemove({"3a"}, true), QStringLiteral("argument: 付款身份无效"));
    // The id is valid and the deletable flag is still true; the missing check alone causes the
    // refusal.
    QCOMPARE(failureOfRemove({"27"}, false), QStringLiteral("state: 当前无删除权限"));
    QCOMPARE(failureOf(awaitOutcome(world.avApi().detail(QStringLiteral(" "))).error),
             QStringLiteral("argument: AV 综合付款身份无效"));
    // Flipped after the world was built; the refusal below shows that the flag is looked up when
    // the call is made.
    world.readable = false;
    QCOMPARE(failureOf(awaitOutcome(world.avApi().feeTypeLabels()).error),
             QStringLiteral("state: 当前无读取权限"));
    // Covers the five refusals above at once: none of them sent a request.
    QCOMPARE(world.requestCount(), before);
    world.readable = true;

    // A call already waiting for its reply fails too once the scope has changed.
    AvAdminPaymentApi api = world.avApi();
    world.fixture.service.fault("GET", "/av/admin/payment/list", Fault::delay(1500));
    // A QCoro task starts running when it is called, so the request is under way before the
    // sign-in below. The delay keeps its reply from arriving first.
    QCoro::Task<AvPaymentResult> waiting = api.list(AvAdminPaymentQuery());
    // Same domain, new sign-in: this is enough to make the old scope stale, without a change of
    // domain.
    QVERIFY(world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av));
    QCOMPARE(failureOf(awaitOutcome(std::move(waiting)).error),
             QStringLiteral("state: 登录状态已变化，请重新进入 AV 综合付款"));
    // The API keeps the scope it was built with, so a new call on it fails as well. Continuing
    // needs a new API, not a retry.
    QCOMPARE(failureOf(awaitOutcome(api.summary({})).error),
             QStringLiteral("state: 登录状态已变化，请重新进入 AV 综合付款"));

    // Here the refusal comes from building the API, as a direct exception, so it is caught in
    // place and not read from an outcome.
    GeneralListApiWorld factory;
    try {
        (void)factory.avApi();
        QFAIL("an av API outside an av session");
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), QStringLiteral("AV 综合付款读取需要 AV 管理会话"));
    }
}

void TestGeneralPaymentListApi::feeTypeLabels_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// Trimmed, blank labels skipped, a repeated code keeping its place with the later label.
void TestGeneralPaymentListApi::feeTypeLabels()
{
    QFETCH(bool, av);
    GeneralListApiWorld world(av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
    // The temporary repository lives until the end of the full expression, and so until
    // awaitOutcome has returned.
    const auto labels = av ? awaitOutcome(AvAdminPaymentRepository(world.avApi()).loadFeeTypeLabels())
                           : awaitOutcome(world.repository().loadFeeTypeLabels());
    QVERIFY2(labels.value, qPrintable(failureOf(labels.error)));
    // " travel " and " 差旅 " lose their padding, "rent" drops out for its blank label, and "daily"
    // stays first but takes 日常费用 from its second entry.
    QCOMPARE(labelsOf(*labels.value), QStringLiteral("daily=日常费用,travel=差旅"));
    QCOMPARE(world.lastTarget(), QStringLiteral("/system/dict/data/type/erp_admin_fee_type"));
    // The service gave no usable label for "rent", so the lookup falls back to a built-in one.
    QCOMPARE(desktopAdminFeeTypeLabel(QStringLiteral("rent"), labels.value->labelMap()),
             QStringLiteral("租赁"));
}

void TestGeneralPaymentListApi::attachmentsOfTheDetail_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// The detail names the files; their descriptions are read afterwards, in the stored order.
void TestGeneralPaymentListApi::attachmentsOfTheDetail()
{
    QFETCH(bool, av);
    // The ids are set on the first payment of the chosen list, in descending order, so a result
    // sorted by id would differ from the stored order.
    GeneralPaymentRoutesSeed seed = listSeed();
    (av ? seed.avPayments : seed.payments)[0]["attachmentUrl"] = "502,501";
    GeneralListApiWorld world(av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory,
                              std::move(seed));
    // Held through the base type, so the same check runs on both repositories. The first branch is
    // converted explicitly to give the two a common type.
    std::unique_ptr<DesktopGeneralPaymentListRepository> repository =
        av ? std::unique_ptr<DesktopGeneralPaymentListRepository>(
                 std::make_unique<AvAdminPaymentRepository>(world.avApi()))
           : std::make_unique<DesktopGeneralPaymentListRepository>(world.api(), world.fixture.client.get());

    // 27 and 3 are the first payments of the av and factory seeds, the ones that were given
    // attachments above.
    PaymentApiChecks::checkDetailAttachments(world.fixture, *repository,
                                             av ? QStringLiteral("27") : QStringLiteral("3"));
}

APP_TEST_GUILESS_MAIN(TestGeneralPaymentListApi)
#include "test_general_payment_list_api.moc"
