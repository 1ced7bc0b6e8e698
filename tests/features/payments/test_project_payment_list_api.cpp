/*
 * Checks the list, total, detail and delete calls of project payments for the factory and the av
 * domain against a local HTTP service. A test seeds the service through ProjectListApiWorld,
 * awaits a call and compares the result, or the failure as text such as "api: ..." or "argument:
 * ...", with what it expects. Table tests put one canned reply on a route to pin down how it is
 * read; the others let the seeded rows answer, then look at the last request and the rows left.
 * The av side has stricter rules for ids and totals, and also checks permissions and the sign-in.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/payments/av_project_payment_list_repository.h"
#include "features/payments/desktop_project_payment_list_repository.h"

#include "payment_api_checks.h"
#include "service/file_routes.h"
#include "service/project_payment_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;
using PaymentApiChecks::keysOf;

// Rows differ in id, amount, date and payee and share the rest, so a test can tell them apart by
// these four. The JSON type keeps keys in the order written here, which leaves paymentId first.
OrderedJson projectPaymentRow(const std::string &id, const std::string &amount, const std::string &date,
                              const std::string &payee = "张三")
{
    return {{"paymentId", id},
            {"projectNameSnapshot", "滨江改造"},
            {"projectManagerNameSnapshot", "李工"},
            {"payeeName", payee},
            {"submitDate", date},
            {"paymentAmount", amount},
            {"paymentMethod", "bank_transfer"},
            {"paymentStage", "final"},
            {"invoiceStatus", "invoiced"},
            {"createByName", "管理员"},
            {"approveStatus", "approved"}};
}

// The amounts are chosen for the totals checked later. The factory rows of 2026 give 1200.50 +
// 0.25 = 1200.75, while row 9 lies on the last day of 2025 and must drop out of the default range.
// The av rows give 1000.10 + 200.40 = 1200.50.
ProjectPaymentRoutesSeed projectListSeed()
{
    ProjectPaymentRoutesSeed seed;
    seed.payments = {projectPaymentRow("7", "1200.50", "2026-03-01 09:00:00"),
                     projectPaymentRow("8", "0.25", "2026-04-01 09:00:00", "王五"),
                     projectPaymentRow("9", "99", "2025-12-31 09:00:00")};
    seed.avPayments = {projectPaymentRow("17", "1000.10", "2026-05-01 09:00:00"),
                       projectPaymentRow("18", "200.40", "2026-06-01 09:00:00")};
    return seed;
}

// A fixed clock in 2026 keeps the default range on the year of the seeded rows, whatever day the
// tests run.
DesktopProjectPaymentListQuery projectDefaultQuery()
{
    return DesktopProjectPaymentListQuery::currentYear(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
}

// One signed-in client with its service and seeded routes. The checks handed to an av API capture
// this world and read its flags when they are called, so changing readable or deletable also
// affects an API that already exists, and the world must outlive the APIs it makes.
struct ProjectListApiWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<ProjectPaymentRoutesState> routes;
    bool readable = true;
    bool deletable = true;

    explicit ProjectListApiWorld(ManagementBusinessDomain domain = ManagementBusinessDomain::factory,
                                 ProjectPaymentRoutesSeed seed = projectListSeed())
    {
        routes = installProjectPaymentRoutes(fixture.service, std::move(seed));
        fixture.signIn(QStringLiteral("access-1"), domain);
    }

    DesktopProjectPaymentListApi api()
    {
        return DesktopProjectPaymentListApi(ApiOperations::of(*fixture.client));
    }

    // Without withDelete the check stays default-constructed. avChecks expects such an API to
    // refuse a delete just as one whose check answers false.
    AvProjectPaymentApi avApi(bool withDelete = true)
    {
        AvProjectPaymentApi::Check canDelete;
        if (withDelete) {
            canDelete = [this] { return deletable; };
        }
        return AvProjectPaymentApi([this] { return readable; }, *fixture.scope(), *fixture.registry,
                                   std::move(canDelete), fixture.client.get());
    }

    // Puts a canned body in place of the seeded answer for one route. The key is the method and
    // the path with no query string, such as "GET /erp/project/payment/list", so the reply holds
    // whatever parameters are sent.
    void reply(const std::string &route, const char *body)
    {
        routes->change(
            [&](ProjectPaymentRoutesSeed &seed) { seed.replies[route] = ServiceBody::parse(body); });
    }

    // Needs at least one request to have been made, since back() on an empty list is undefined.
    // The target still carries its query in percent-encoded form, so tests with parameters decode
    // it first.
    QString lastTarget() const { return QString::fromStdString(fixture.service.requests().back().target); }
    std::size_t requestCount() const { return fixture.service.requests().size(); }
};

// The default range in decoded form, from the first to the last second of 2026.
const QString projectDefaultRange = QStringLiteral("params[beginTime]=2026-01-01 00:00:00&"
                                                   "params[endTime]=2026-12-31 23:59:59");

// One factory or av operation by name, for tables over the failure texts.
QCoro::Task<void> runFactory(DesktopProjectPaymentListApi api, QString operation)
{
    // The API and the name are taken by value, so the coroutine keeps its own copies while it is
    // suspended. A name other than list or summary asks for the detail of id 15, which is why the
    // tables answer with id 16 to show a mismatch.
    if (operation == QLatin1String("list")) {
        co_await api.list(projectDefaultQuery());
    } else if (operation == QLatin1String("summary")) {
        co_await api.summary(projectDefaultQuery());
    } else {
        co_await api.detail(QStringLiteral("15"));
    }
}

QCoro::Task<void> runAv(AvProjectPaymentApi api, QString operation)
{
    // The av API has a query type of its own, so the shared default query is converted the way the
    // av repository does it.
    const AvProjectPaymentQuery query = AvProjectPaymentListRepository::avQueryOf(projectDefaultQuery());
    if (operation == QLatin1String("list")) {
        co_await api.list(query);
    } else if (operation == QLatin1String("summary")) {
        co_await api.summary(query);
    } else {
        co_await api.detail(QStringLiteral("15"));
    }
}

} // namespace

// QtTest carries column values in QVariant, so the query type must be known to the meta-type
// system before addColumn and QFETCH can use it. The macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(DesktopProjectPaymentListQuery)

class TestProjectPaymentListApi final : public QObject
{
    Q_OBJECT

private slots:
    void queryKeys_data();
    void queryKeys();
    void rowReadsTextForms();
    void factoryReplies_data();
    void factoryReplies();
    void factoryAgainstService();
    void factoryDeleteRefusals_data();
    void factoryDeleteRefusals();
    void avReplies_data();
    void avReplies();
    void avAgainstService();
    void avChecks();
    void attachmentsOfTheDetail_data();
    void attachmentsOfTheDetail();
    void serviceSortsAsAsked_data();
    void serviceSortsAsAsked();
    void approvalHoldsThePayment_data();
    void approvalHoldsThePayment();
};

void TestProjectPaymentListApi::queryKeys_data()
{
    QTest::addColumn<DesktopProjectPaymentListQuery>("query");
    QTest::addColumn<QString>("keys");
    const DesktopProjectPaymentListQuery base = projectDefaultQuery();
    QTest::newRow("current year, newest first")
        << base
        << "pageNum=1&pageSize=10&" + projectDefaultRange + "&orderByColumn=submitDate&isAsc=descending";
    // This row gathers the cases in which a key is trimmed or left out: the project name loses its
    // outer spaces, and the payee made only of spaces sends no key at all.
    DesktopProjectPaymentListQuery filtered = base;
    filtered.projectName = QStringLiteral("  滨江 ");
    filtered.payeeName = QStringLiteral("   ");
    filtered.paymentMethod = QStringLiteral("cash");
    filtered.paymentStage = QStringLiteral("final");
    filtered.invoiceStatus = QStringLiteral("invoiced");
    // Moves to page 3 and blanks both sort fields, so neither orderByColumn nor isAsc appears in
    // the expected keys.
    DesktopProjectPaymentListQuery edited = filtered.copyWith(3, QStringLiteral(""), QStringLiteral(""));
    edited.approveStatus = QStringLiteral("approved");
    // An open start must leave params[endTime] standing alone, without an empty params[beginTime].
    edited.beginTime.reset();
    QTest::newRow("blank payee left out, project trimmed")
        << edited
        << QStringLiteral("pageNum=3&pageSize=10&projectNameSnapshot=滨江&paymentMethod=cash&"
                          "paymentStage=final&invoiceStatus=invoiced&approveStatus=approved&"
                          "params[endTime]=2026-12-31 23:59:59");
}

void TestProjectPaymentListApi::queryKeys()
{
    QFETCH(DesktopProjectPaymentListQuery, query);
    // The expected value is one string, so the order of the keys is checked along with their
    // values.
    QTEST(keysOf(query.toQueryParameters()), "keys");
}

void TestProjectPaymentListApi::rowReadsTextForms()
{
    // Numbers become text, 123 as "123" and 1200.5 as "1200.5", and the payee keeps its outer
    // spaces. A null date and an absent invoice status both read as empty text; QCOMPARE does not
    // tell a null QString from an empty one.
    const DesktopProjectPaymentListRow row = DesktopProjectPaymentListRow::fromJson(ServiceBody::parse(
        R"({"paymentId":123,"paymentAmount":1200.5,"payeeName":" 张三 ","submitDate":null})"));
    QCOMPARE(row.paymentId, QStringLiteral("123"));
    QCOMPARE(row.paymentAmount, QStringLiteral("1200.5"));
    QCOMPARE(row.payeeName, QStringLiteral(" 张三 "));
    QCOMPARE(row.submitDate, QString());
    QCOMPARE(row.invoiceStatus, QString());
}

// Each row is an operation, the body it receives and the failure that must follow, with "none" for
// success. The texts show where reading stops: first at the code, then at the shape of the data,
// then at the identity of the record.
void TestProjectPaymentListApi::factoryReplies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    // Both the code and the total may arrive as text, so "200" and "12" are accepted here.
    QTest::newRow("code as text succeeds") << "list"
                                           << R"({"code":"200","rows":[],"total":"12"})"
                                           << "none";
    // A reply without a code counts as failed even though it has rows, and its own message is
    // shown.
    QTest::newRow("no code, its msg") << "list"
                                      << R"({"msg":"无权访问","rows":[],"total":0})"
                                      << "api: 无权访问";
    // A message made of spaces counts as missing, so the fixed text of the operation takes its
    // place.
    QTest::newRow("no code, blank msg") << "list"
                                        << R"({"msg":"  ","rows":[]})"
                                        << "api: 获取项目付款列表失败";
    // A negative total and a missing one fail alike, although the code says 200 and the rows are a
    // proper list.
    QTest::newRow("negative total") << "list"
                                    << R"({"code":200,"rows":[],"total":-1})"
                                    << "api: 项目付款列表响应格式异常";
    QTest::newRow("missing total") << "list"
                                   << R"({"code":200,"rows":[]})"
                                   << "api: 项目付款列表响应格式异常";
    QTest::newRow("row not a map") << "list"
                                   << R"({"code":200,"rows":[5],"total":1})"
                                   << "api: 项目付款列表行格式异常";
    // An id of spaces fails like a missing one, and a single such row fails the whole page.
    QTest::newRow("blank row id") << "list"
                                  << R"({"code":200,"rows":[{"paymentId":"  "}],"total":1})"
                                  << "api: 项目付款列表行缺少 paymentId";
    QTest::newRow("summary failed") << "summary"
                                    << R"({"code":500})"
                                    << "api: 获取项目付款合计失败";
    QTest::newRow("summary null") << "summary"
                                  << R"({"code":200,"data":null})"
                                  << "api: 项目付款合计响应格式异常";
    QTest::newRow("summary no number") << "summary"
                                       << R"({"code":200,"data":"abc"})"
                                       << "api: 项目付款合计响应格式异常";
    QTest::newRow("detail failed") << "detail"
                                   << R"({"code":500,"msg":""})"
                                   << "api: 获取项目付款详情失败";
    QTest::newRow("detail not a map") << "detail"
                                      << R"({"code":200,"data":[]})"
                                      << "api: 项目付款详情响应格式异常";
    // The call asks for 15 and gets 16. The detail is refused, so another record's data cannot be
    // shown under the requested id.
    QTest::newRow("detail of another") << "detail"
                                       << R"({"code":200,"data":{"paymentId":16}})"
                                       << "api: 项目付款详情与当前记录不一致";
}

void TestProjectPaymentListApi::factoryReplies()
{
    QFETCH(QString, operation);
    QFETCH(QString, body);
    ProjectListApiWorld world;
    // The route must match the request that runFactory sends, down to id 15 in the detail path;
    // otherwise the canned body would not be used.
    const std::string route = operation == QLatin1String("list") ? "GET /erp/project/payment/list"
                              : operation == QLatin1String("summary")
                                  ? "GET /erp/project/payment/amount-summary"
                                  : "GET /erp/project/payment/15";
    world.reply(route, qUtf8Printable(body));
    const auto outcome = awaitOutcome(runFactory(world.api(), operation));
    // Tells a call that never finished from one that finished without an error, which the failure
    // text alone might not show.
    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
}

void TestProjectPaymentListApi::factoryAgainstService()
{
    ProjectListApiWorld world;
    DesktopProjectPaymentListRepository repository(world.api());

    const auto page = awaitOutcome(repository.loadPage(projectDefaultQuery()));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    // Two of the three seeded rows: row 9 is dated 2025-12-31, one day before the range begins.
    QCOMPARE(page.value->total, qint64(2));
    QCOMPARE(page.value->rows.size(), 2);
    // Newest first, as the default sort asks.
    QCOMPARE(page.value->rows.at(1).paymentId, QStringLiteral("7"));
    QCOMPARE(page.value->rows.at(0).payeeName, QStringLiteral("王五"));
    QCOMPARE(page.value->rows.at(0).paymentStage, QStringLiteral("final"));

    // The total of every page: neither paging nor sort is sent, and the number reads exactly.
    const auto total = awaitOutcome(repository.loadSummaryText(projectDefaultQuery()));
    QVERIFY2(total.value, qPrintable(failureOf(total.error)));
    // 1200.50 + 0.25, with both decimals intact.
    QCOMPARE(*total.value, QStringLiteral("1200.75"));
    QCOMPARE(QUrl::fromPercentEncoding(world.lastTarget().toUtf8()),
             "/erp/project/payment/amount-summary?" + projectDefaultRange);

    // The spaces around the id must be gone from the path, as the next target shows.
    const auto detail = awaitOutcome(repository.loadDetail(QStringLiteral(" 8 ")));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    QCOMPARE(world.lastTarget(), QStringLiteral("/erp/project/payment/8"));
    QCOMPARE(JsonText::textOf((*detail.value)["payeeName"]), QStringLiteral("王五"));

    // Ids are trimmed before they are compared, so "7" and " 7 " become one and the path ends in
    // 7,8.
    const auto removed = awaitOutcome(
        world.api().removeMany({QStringLiteral("7"), QStringLiteral(" 7 "), QStringLiteral("8")}));
    QVERIFY2(!removed.error, qPrintable(failureOf(removed.error)));
    QCOMPARE(world.lastTarget(), QStringLiteral("/erp/project/payment/7,8"));
    // Three rows less 7 and 8 leave row 9, which shows that the delete does not depend on the date
    // range of the list.
    QCOMPARE(world.routes->seed().payments.size(), std::size_t(1));

    // Row 7 is already gone, so this delete does reach the service and its refusal comes back as
    // an api failure.
    const auto missing = awaitOutcome(world.api().remove(QStringLiteral("7")));
    QCOMPARE(failureOf(missing.error), QStringLiteral("api: 项目付款不存在"));
}

void TestProjectPaymentListApi::serviceSortsAsAsked_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QStringList>("ids");
    // The amounts are 0.25 for row 8, 1200.50 for row 7 and 10000.00 for row 10. Sorted as text,
    // 10000.00 would come before 1200.50 and give 8, 10, 7. Row 9 is missing from each list
    // because the default range leaves it out.
    QTest::newRow("amount ascending") << "paymentAmount"
                                      << "ascending" << QStringList{"8", "7", "10"};
    QTest::newRow("amount descending") << "paymentAmount"
                                       << "descending" << QStringList{"10", "7", "8"};
    // The expected order follows the code points of the first characters, 赵 above 王 above 张.
    // Sorting by pinyin would put row 7 before row 8.
    QTest::newRow("payee descending") << "payeeName"
                                      << "descending" << QStringList{"10", "8", "7"};
    // With both fields empty the rows come back in the order of the seed, the added row 10 last.
    QTest::newRow("no sort: as stored") << ""
                                        << "" << QStringList{"7", "8", "10"};
}

// Amounts compare by value, not by their text ("10000.00" after "1200.50").
void TestProjectPaymentListApi::serviceSortsAsAsked()
{
    QFETCH(QString, column);
    QFETCH(QString, direction);
    QFETCH(QStringList, ids);
    ProjectPaymentRoutesSeed seed = projectListSeed();
    // Dated inside 2026 so that the default range keeps it, and large enough to tell a sort by
    // value from a sort by text.
    seed.payments.push_back(projectPaymentRow("10", "10000.00", "2026-05-01 09:00:00", "赵六"));
    ProjectListApiWorld world(ManagementBusinessDomain::factory, std::move(seed));
    DesktopProjectPaymentListQuery query = projectDefaultQuery();
    query.orderByColumn = column;
    query.isAsc = direction;
    const auto page = awaitOutcome(world.api().list(query));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    QStringList shown;
    for (const auto &row : page.value->rows) {
        shown.append(row.paymentId);
    }
    QCOMPARE(shown, ids);
}

// A payment is held while its approval runs and after it has been granted. Once rejected or
// returned it can be deleted again.
void TestProjectPaymentListApi::approvalHoldsThePayment_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("held");
    QTest::newRow("approved") << "approved" << true;
    QTest::newRow("in approval") << "approving" << true;
    QTest::newRow("rejected") << "rejected" << false;
    QTest::newRow("returned") << "returned" << false;
}

void TestProjectPaymentListApi::approvalHoldsThePayment()
{
    QFETCH(QString, status);
    QFETCH(bool, held);
    ProjectPaymentRoutesSeed seed = projectListSeed();
    // Index 1 is row 8, the one deleted below. The other rows stay approved, so the outcome hangs
    // on this row's own status.
    seed.payments[1]["approveStatus"] = status.toStdString();
    // The service refuses held records only when asked to. factoryAgainstService deletes approved
    // rows without this switch.
    seed.refusesHeldRecords = true;
    ProjectListApiWorld world(ManagementBusinessDomain::factory, std::move(seed));
    const auto removed = awaitOutcome(world.api().remove(QStringLiteral("8")));
    if (held) {
        QCOMPARE(failureOf(removed.error), QStringLiteral("api: 审批中或已通过的单据不能删除"));
        // The refusal must also leave the stored rows alone: still three, against two after a
        // delete that goes through.
        QCOMPARE(world.routes->seed().payments.size(), std::size_t(3));
    } else {
        QVERIFY2(!removed.error, qPrintable(failureOf(removed.error)));
        QCOMPARE(world.routes->seed().payments.size(), std::size_t(2));
    }
}

// The single flag picks remove or removeMany. Several ids travel in one path joined by commas, so
// an id such as "8,9" would name two records and has to be refused, as do blank ids and an empty
// list.
void TestProjectPaymentListApi::factoryDeleteRefusals_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("single");
    QTest::newRow("one with a comma") << QStringList{"7,8"} << true;
    QTest::newRow("one blank") << QStringList{"  "} << true;
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("a blank among them") << QStringList{"7", " "} << false;
    QTest::newRow("a comma among them") << QStringList{"7", "8,9"} << false;
}

void TestProjectPaymentListApi::factoryDeleteRefusals()
{
    QFETCH(QStringList, ids);
    QFETCH(bool, single);
    ProjectListApiWorld world;
    // Taken before the call, because signing in may already have made requests of its own.
    const std::size_t before = world.requestCount();
    const auto outcome =
        awaitOutcome(single ? world.api().remove(ids.value(0)) : world.api().removeMany(ids));
    // Compares just the kind in front of the colon. Should it differ, the test returns here, so
    // the rethrow below is not reached with an empty or unexpected error.
    QCOMPARE(failureOf(outcome.error).section(QLatin1Char(':'), 0, 0), QStringLiteral("argument"));
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ArgumentError &error) {
        // The argument's name is not compared through the failure text, so the exception is
        // rethrown to read it: id for one, ids for several.
        QCOMPARE(error.name(), single ? QStringLiteral("id") : QStringLiteral("ids"));
    }
    // An unchanged count proves that the ids were refused before anything was sent.
    QCOMPARE(world.requestCount(), before);
}

// The columns are those of factoryReplies_data, but the av texts differ and more is checked:
// repeated ids, a total smaller than its page, the type of single fields and the written form of
// the sum.
void TestProjectPaymentListApi::avReplies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    QTest::newRow("no code") << "list"
                             << R"({"rows":[],"total":0})"
                             << "api: 读取 AV 项目付款失败";
    // The message of a failed reply is shown without its outer spaces.
    QTest::newRow("failed, msg trimmed") << "list"
                                         << R"({"code":403,"msg":" 拒绝 "})"
                                         << "api: 拒绝";
    QTest::newRow("total not integer") << "list"
                                       << R"({"code":200,"rows":[],"total":1.5})"
                                       << "api: AV 项目付款列表响应格式异常";
    QTest::newRow("row not a map") << "list"
                                   << R"({"code":200,"rows":["x"],"total":1})"
                                   << "api: AV 项目付款数据格式异常";
    // The number 1 and the text "1" are the same identity, so this page holds one payment twice
    // and is refused.
    QTest::newRow("repeated id") << "list"
                                 << R"({"code":200,"rows":[{"paymentId":1},{"paymentId":"1"}],"total":2})"
                                 << "api: AV 项目付款列表身份或总数异常";
    // The total is given as text and reads as 3, but the page alone already holds four rows, so
    // the two cannot both be right.
    QTest::newRow("total below the rows")
        << "list"
        << R"({"code":200,"rows":[{"paymentId":1},{"paymentId":2},{"paymentId":3},{"paymentId":4}],"total":"3"})"
        << "api: AV 项目付款列表身份或总数异常";
    QTest::newRow("amount a list") << "list"
                                   << R"({"code":200,"rows":[{"paymentId":1,"paymentAmount":[1]}],"total":1})"
                                   << "api: AV 项目付款 paymentAmount 格式异常";
    // The payment id is fine here; it is the boolean projectId that fails the row, and the text
    // names that field.
    QTest::newRow("id a boolean") << "list"
                                  << R"({"code":200,"rows":[{"paymentId":1,"projectId":true}],"total":1})"
                                  << "api: AV 项目付款 projectId 格式异常";
    QTest::newRow("no payment id") << "list"
                                   << R"({"code":200,"rows":[{"payeeName":"张三"}],"total":1})"
                                   << "api: AV 项目付款缺少 paymentId";
    // Shows only that this form is accepted. That the text stays unchanged is checked in
    // avAgainstService.
    QTest::newRow("summary kept as sent") << "summary"
                                          << R"({"code":200,"data":"1200.50"})"
                                          << "none";
    // The sum must be written as a plain decimal. Grouping as in "1,200.00" and an exponent as in
    // "1e3" are both refused, although each can be read as a number.
    QTest::newRow("summary grouped") << "summary"
                                     << R"({"code":200,"data":"1,200.00"})"
                                     << "api: AV 项目付款合计响应格式异常";
    QTest::newRow("summary exponent") << "summary"
                                      << R"({"code":200,"data":"1e3"})"
                                      << "api: AV 项目付款合计响应格式异常";
    QTest::newRow("summary object") << "summary"
                                    << R"({"code":200,"data":{}})"
                                    << "api: AV 项目付款合计响应格式异常";
    QTest::newRow("detail of another") << "detail"
                                       << R"({"code":200,"data":{"paymentId":16}})"
                                       << "api: AV 项目付款详情与当前项目不一致";
    QTest::newRow("detail not a map") << "detail"
                                      << R"({"code":200,"data":"15"})"
                                      << "api: AV 项目付款数据格式异常";
}

void TestProjectPaymentListApi::avReplies()
{
    QFETCH(QString, operation);
    QFETCH(QString, body);
    ProjectListApiWorld world(ManagementBusinessDomain::av);
    // The same three endings as for the factory, under /av instead of /erp, so a call sent to the
    // wrong domain would miss the canned body.
    const std::string route = operation == QLatin1String("list") ? "GET /av/project/payment/list"
                              : operation == QLatin1String("summary")
                                  ? "GET /av/project/payment/amount-summary"
                                  : "GET /av/project/payment/15";
    world.reply(route, qUtf8Printable(body));
    const auto outcome = awaitOutcome(runAv(world.avApi(), operation));
    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
}

void TestProjectPaymentListApi::avAgainstService()
{
    ProjectListApiWorld world(ManagementBusinessDomain::av);
    // The same repository calls as in factoryAgainstService, so the differences between the two
    // domains show in the expected values.
    AvProjectPaymentListRepository repository(world.avApi());

    const auto page = awaitOutcome(repository.loadPage(projectDefaultQuery()));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    QCOMPARE(page.value->total, qint64(2));
    // Newest first, as the default sort asks.
    QCOMPARE(page.value->rows.at(0).paymentId, QStringLiteral("18"));
    QCOMPARE(page.value->rows.at(0).paymentAmount, QStringLiteral("200.40"));

    // The av total is asked with the page and sort too, and keeps its text.
    const auto total = awaitOutcome(repository.loadSummaryText(projectDefaultQuery()));
    QVERIFY2(total.value, qPrintable(failureOf(total.error)));
    // 1000.10 + 200.40. The trailing zero must survive, which a trip through a floating-point
    // number would lose.
    QCOMPARE(*total.value, QStringLiteral("1200.50"));
    QCOMPARE(QUrl::fromPercentEncoding(world.lastTarget().toUtf8()),
             "/av/project/payment/amount-summary?pageNum=1&pageSize=10&" + projectDefaultRange +
                 "&orderByColumn=submitDate&isAsc=descending");

    const auto detail = awaitOutcome(repository.loadDetail(QStringLiteral(" 17 ")));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    QCOMPARE(world.lastTarget(), QStringLiteral("/av/project/payment/17"));
    const Json &map = *detail.value;
    // The order of the fields as well as their values must come through, so the first key is still
    // the paymentId of the stored row.
    QCOMPARE(QString::fromStdString(map.begin().key()), QStringLiteral("paymentId"));
    // The seeded row has neither of these keys, and the detail must not add them as empty fields.
    QVERIFY(!map.contains("paymentStatus"));
    QVERIFY(!map.contains("supplierId"));
    QCOMPARE(JsonText::textOf(map["paymentStage"]), QStringLiteral("final"));

    const auto removed =
        awaitOutcome(world.avApi().removeMany({QStringLiteral(" 17 "), QStringLiteral("18")}));
    QVERIFY2(!removed.error, qPrintable(failureOf(removed.error)));
    QCOMPARE(world.lastTarget(), QStringLiteral("/av/project/payment/17,18"));
    // Both seeded av rows are gone, so the one request with the joined ids removed each of them.
    QVERIFY(world.routes->seed().avPayments.empty());
}

// Covers what the av API refuses by itself: bad ids, missing rights, half a time range and an
// ended sign-in. The order matters, as the request count is compared before the first call that
// reaches the service, and the second sign-in comes last for this world because it ends the scope
// of the API made earlier.
void TestProjectPaymentListApi::avChecks()
{
    ProjectListApiWorld world(ManagementBusinessDomain::av);
    const std::size_t before = world.requestCount();
    // Builds a new API for each call, so withDelete can differ from one line to the next while the
    // flags of the world still apply.
    const auto failureOfRemove = [&world](QStringList ids, bool withDelete) {
        return failureOf(awaitOutcome(world.avApi(withDelete).removeMany(std::move(ids))).error);
    };
    // Unlike the factory API, which merges repeated ids, the av API refuses them.
    QCOMPARE(failureOfRemove({"7", "7"}, true), QStringLiteral("argument: 付款身份无效"));
    // An id with a letter in it is refused, although it has neither a comma nor a space.
    QCOMPARE(failureOfRemove({"7a"}, true), QStringLiteral("argument: 付款身份无效"));
    QCOMPARE(failureOfRemove({}, true), QStringLiteral("argument: 付款身份无效"));
    QCOMPARE(failureOfRemove({"17"}, false), QStringLiteral("state: 当前无删除权限"));
    world.deletable = false;
    QCOMPARE(failureOfRemove({"17"}, true), QStringLiteral("state: 当前无删除权限"));
    // The right is given back so that the delete further down can start.
    world.deletable = true;

    // A start without an end is refused, while the factory query in queryKeys_data may leave one
    // side open.
    AvProjectPaymentQuery halfRange;
    halfRange.beginTime = QStringLiteral("2026-01-01 00:00:00");
    QCOMPARE(failureOf(awaitOutcome(world.avApi().list(halfRange)).error),
             QStringLiteral("argument: AV 项目付款分页或时间范围无效"));
    QCOMPARE(failureOf(awaitOutcome(world.avApi().detail(QStringLiteral("1,2"))).error),
             QStringLiteral("argument: AV 项目付款身份无效"));

    world.readable = false;
    QCOMPARE(failureOf(awaitOutcome(world.avApi().summary({})).error),
             QStringLiteral("state: 当前无读取权限"));
    // None of the refusals above cost a request, so each was decided before sending.
    QCOMPARE(world.requestCount(), before);
    world.readable = true;

    // A right withdrawn while the delete runs fails the call although it was sent.
    AvProjectPaymentApi api = world.avApi();
    // A QCoro task starts running when it is created, so the delete has passed its first check
    // before the flag changes on the next line. The right is then checked again once the reply is
    // in.
    QCoro::Task<void> task = api.removeMany({QStringLiteral("18")});
    world.deletable = false;
    const auto raced = awaitOutcome(std::move(task));
    QCOMPARE(failureOf(raced.error), QStringLiteral("state: 当前无删除权限"));
    // Row 18 is gone from the service and 17 remains. A state failure from a delete therefore does
    // not mean that nothing was removed.
    QCOMPARE(world.routes->seed().avPayments.size(), std::size_t(1));

    // Another sign-in ends the API's scope.
    QVERIFY(world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av));
    // This API was made under the first sign-in and stays tied to it, even though the new one is
    // for the same domain.
    QCOMPARE(failureOf(awaitOutcome(api.list({})).error),
             QStringLiteral("state: 登录状态已变化，请重新进入 AV 项目付款"));
    QVERIFY_THROWS_EXCEPTION(StateError, api.ensureCurrent());

    // The default world is signed in to the factory domain, and there an av API cannot even be
    // constructed.
    ProjectListApiWorld factory;
    QVERIFY_THROWS_EXCEPTION(ArgumentError, (void)factory.avApi());
}

void TestProjectPaymentListApi::attachmentsOfTheDetail_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// The detail names the files; their descriptions are read afterwards, in the stored order.
void TestProjectPaymentListApi::attachmentsOfTheDetail()
{
    QFETCH(bool, av);
    // Index 0 is row 7 of the factory or row 17 of av, the ids asked for at the end. The file ids
    // stand in falling order, so sorting them would show as a change.
    ProjectPaymentRoutesSeed seed = projectListSeed();
    (av ? seed.avPayments : seed.payments)[0]["attachmentUrl"] = "502,501";
    ProjectListApiWorld world(av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory,
                              std::move(seed));
    // Both kinds are used through the base class, so one shared check covers them. The world is
    // declared earlier and is therefore destroyed after the repository that uses its client and
    // flags.
    std::unique_ptr<DesktopProjectPaymentListRepository> repository =
        av ? std::unique_ptr<DesktopProjectPaymentListRepository>(
                 std::make_unique<AvProjectPaymentListRepository>(world.avApi()))
           : std::make_unique<DesktopProjectPaymentListRepository>(world.api(), world.fixture.client.get());

    PaymentApiChecks::checkDetailAttachments(world.fixture, *repository,
                                             av ? QStringLiteral("17") : QStringLiteral("7"));
}

APP_TEST_GUILESS_MAIN(TestProjectPaymentListApi)
#include "test_project_payment_list_api.moc"
