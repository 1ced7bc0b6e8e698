/*
 * Checks the adapter that lets finance detail pages written against /erp paths work on the AV
 * endpoints. A call passes a path table, then the rights under a feature code, then the session
 * scope, and only then goes out; the rights are asked again once the answer is in. DetailWorld
 * supplies a fake service, switchable rights and a record of the codes asked. The tables compare
 * the path that reached the service, or the failure message together with a request count of zero.
 * The last test runs the same rules through the bundled operations and after a sign-out.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/finance_details/av_financial_detail_repositories.h"
#include "service/service_workbook.h"

#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <atomic>
#include <mutex>
#include <set>

namespace {

// Both texts are compared whole with failureMessage, so they have to match the adapter's wording
// character for character.
const QString refused = QStringLiteral("当前无此操作权限");
const QString sessionChanged = QStringLiteral("登录状态已变化，请重新进入财务明细");

// The four checks as switches by kind ("enter", "export", "pay", "delete"), each asked with the
// feature code it is asked for; a kind named in `withdrawnDuring` goes while the service answers.
struct DetailWorld
{
    // Holds the service, client, registry and session the adapter is built on, so the world has to
    // outlive the adapter.
    ApiFixture fixture;
    // Guards the two sets of switches below, which the service handlers and the checks both use.
    // The state sits behind shared pointers so that the handlers own a share of it and needn't
    // hold the world itself.
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::set<QString>> withheld = std::make_shared<std::set<QString>>();
    // Empty means nothing is withdrawn. Set it before the first request, since the handlers read
    // it while answering.
    std::shared_ptr<QString> withdrawnDuring = std::make_shared<QString>();
    std::shared_ptr<std::atomic<bool>> signOutDuring = std::make_shared<std::atomic<bool>>(false);
    // Records a code before the answer is decided, so refused questions are in the list too.
    QStringList askedCodes;

    // The domain is a parameter so that a test can sign in to the factory side, where the adapter
    // refuses to be built.
    explicit DetailWorld(ManagementBusinessDomain domain = ManagementBusinessDomain::av)
    {
        // Moves the named kind into the withheld set while a request is being answered. The check
        // made before the request has passed by then, so only one made afterwards can notice.
        const auto during = [mutex = mutex, withheld = withheld, kind = withdrawnDuring]() {
            std::lock_guard lock(*mutex);
            if (!kind->isEmpty()) {
                withheld->insert(*kind);
            }
        };
        // Echoes the path it received, so that a read can prove which address was called from the
        // reply alone.
        const auto ok = [during](const ServiceRequest &request) {
            during();
            return ServiceReply(
                nlohmann::ordered_json{{"code", 200}, {"msg", "ok"}, {"data", {{"path", request.path}}}});
        };
        // The routes registered here have no /erp path among them, so a path sent on without
        // translation wouldn't get this answer.
        fixture.service.on("GET", "/av/*", ok);
        fixture.service.on("GET", "/system/dict/data/type/*", ok);
        fixture.service.on("POST", "/av/finance/batch-payment/preview", ok);
        fixture.service.on("POST", "/av/finance/batch-payment/save", ok);
        fixture.service.on("DELETE", "/av/reimbursement/detail/*", ok);
        // The export needs its own handler because its caller expects a workbook rather than a
        // JSON envelope.
        fixture.service.on("POST", "/av/finance/batch-payment/preview/export",
                           [during](const ServiceRequest &) {
                               during();
                               return ServiceWorkbook::reply(ServiceWorkbook::of({"人员"}, {{"张三"}}));
                           });
        // Signing in comes before adapter(), which dereferences the scope of the current session.
        fixture.signIn(QStringLiteral("access-1"), domain);
    }

    // The returned function looks at the switches when it is called, not when it is made, so a
    // right withheld after the adapter was built still counts. It captures this, which is another
    // reason for the world to live longer than the adapter.
    AvFinancialDetailChecks::Check check(const QString &kind)
    {
        return [this, kind](const QString &code) {
            askedCodes.append(code);
            std::lock_guard lock(*mutex);
            return !withheld->count(kind);
        };
    }

    std::unique_ptr<AvFinancialDetailRepositories> adapter()
    {
        // The four checks are filled by position as delete, export, pay, enter. They share one
        // type, so a swapped pair would compile and surface only as a wrong refusal.
        return std::make_unique<AvFinancialDetailRepositories>(
            AvFinancialDetailChecks{check(QStringLiteral("delete")), check(QStringLiteral("export")),
                                    check(QStringLiteral("pay")), check(QStringLiteral("enter"))},
            *fixture.scope(), *fixture.registry, fixture.client.get());
    }

    // Takes a comma-separated list, so "enter,export" withholds two kinds. Empty parts are
    // skipped, which lets a table row pass empty text to withhold nothing.
    void withhold(const QString &kinds)
    {
        std::lock_guard lock(*mutex);
        for (const QString &kind : kinds.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            withheld->insert(kind);
        }
    }

    std::vector<ServiceRequest> sent() const { return fixture.service.requests(); }
};

// A null type leaves businessType out altogether, which tests a missing key rather than an empty
// one.
Json paymentBody(const char *type)
{
    Json body = Json::object();
    if (type) {
        body["businessType"] = type;
    }
    body["sourceIds"] = Json::array({"11", "12"});
    return body;
}

} // namespace

// In the tables with a `sent` column, an empty value there marks a refusal: the test compares the
// message, demands that no request went out, and returns early.
class TestAvFinancialDetailRepositories final : public QObject
{
    Q_OBJECT

private slots:
    void needsAnAvSession();
    void reads_data();
    void reads();
    void payments_data();
    void payments();
    void previewExport_data();
    void previewExport();
    void detailDeletion_data();
    void detailDeletion();
    void afterTheRequest_data();
    void afterTheRequest();
    void operationsOfAList();
};

// The session's domain is checked in the constructor, so a wrong one fails at once with an
// ArgumentError and not at the first read.
void TestAvFinancialDetailRepositories::needsAnAvSession()
{
    DetailWorld world(ManagementBusinessDomain::factory);
    try {
        world.adapter();
        QFAIL("built for a factory session");
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), QStringLiteral("财务明细需要 AV 管理会话"));
    }
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

// Covers the path table of the reads. Known /erp paths keep their tail and change their prefix:
// /erp/reimbursement/list goes out as /av/reimbursement/list.
void TestAvFinancialDetailRepositories::reads_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("withheld");
    // Empty: refused, with `failure`.
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("failure");
    const QString wage = AvFinancialDetailCodes::wage;
    const QString performance = AvFinancialDetailCodes::performance;
    const QString review = AvFinancialDetailCodes::reimbursement;
    const QString unmapped = QStringLiteral("未适配的 AV 财务明细操作");
    QTest::newRow("wage list") << wage << false << "/erp/finance/query/worker-wage/list"
                               << ""
                               << "/av/finance/query/worker-wage/list"
                               << "";
    QTest::newRow("wage summary") << wage << false << "/erp/finance/query/worker-wage/summary"
                                  << ""
                                  << "/av/finance/query/worker-wage/summary"
                                  << "";
    QTest::newRow("performance list") << performance << false << "/erp/finance/query/worker-performance/list"
                                      << ""
                                      << "/av/finance/query/worker-performance/list"
                                      << "";
    QTest::newRow("performance summary")
        << performance << true << "/erp/finance/query/worker-performance/summary"
        << ""
        << "/av/finance/query/worker-performance/summary"
        << "";
    QTest::newRow("project options") << performance << false << "/erp/selector/project/options"
                                     << ""
                                     << "/av/selector/project/options"
                                     << "";
    QTest::newRow("review list") << review << false << "/erp/reimbursement/list"
                                 << ""
                                 << "/av/reimbursement/list"
                                 << "";
    QTest::newRow("review summary") << review << false << "/erp/reimbursement/summary"
                                    << ""
                                    << "/av/reimbursement/summary"
                                    << "";
    // Dictionary paths are common to both domains, so they are allowed through without a change of
    // prefix.
    QTest::newRow("dictionary unchanged") << wage << false << "/system/dict/data/type/erp_skill_level"
                                          << ""
                                          << "/system/dict/data/type/erp_skill_level"
                                          << "";
    // The path table isn't divided by feature: a reader made for reimbursement may fetch the wage
    // list, but the rights are still asked under the reimbursement code.
    QTest::newRow("the table is shared") << review << false << "/erp/finance/query/worker-wage/list"
                                         << ""
                                         << "/av/finance/query/worker-wage/list"
                                         << "";
    // This row and the next differ in the exporting flag alone. With the export right withheld,
    // the plain read passes and the exporting one is refused.
    QTest::newRow("a list read needs no export right")
        << wage << false << "/erp/finance/query/worker-wage/list"
        << "export"
        << "/av/finance/query/worker-wage/list"
        << "";
    QTest::newRow("an export read needs it") << wage << true << "/erp/finance/query/worker-wage/list"
                                             << "export"
                                             << "" << refused;
    QTest::newRow("no enter right") << performance << false << "/erp/finance/query/worker-performance/list"
                                    << "enter"
                                    << "" << refused;
    QTest::newRow("a write path") << wage << false << "/erp/finance/batch-payment/preview"
                                  << ""
                                  << "" << unmapped;
    // Paths are matched whole, so parameters have to travel in the query argument; attached to the
    // path, they make it unknown.
    QTest::newRow("a query string attached")
        << wage << false << "/erp/finance/query/worker-wage/list?pageNum=1"
        << ""
        << "" << unmapped;
    // A path that is already translated isn't accepted either, because callers are expected to
    // speak /erp.
    QTest::newRow("an av path") << wage << false << "/av/finance/query/worker-wage/list"
                                << ""
                                << "" << unmapped;
    // The part after type/ has to be one plain segment. This row and the three after it try dots,
    // a further slash, an encoded slash and an empty name, and all are refused before anything is
    // sent.
    QTest::newRow("dictionary climbing out")
        << wage << false << "/system/dict/data/type/../../system/user/list"
        << ""
        << "" << unmapped;
    QTest::newRow("dictionary with a slash") << wage << false << "/system/dict/data/type/erp_x/y"
                                             << ""
                                             << "" << unmapped;
    QTest::newRow("dictionary encoded") << wage << false << "/system/dict/data/type/erp%2Fx"
                                        << ""
                                        << "" << unmapped;
    QTest::newRow("dictionary without type") << wage << false << "/system/dict/data/type/"
                                             << ""
                                             << "" << unmapped;
    // The path is refused before any check: no right is asked either.
    QTest::newRow("unmapped without rights") << wage << false << "/erp/other"
                                             << "enter,export"
                                             << "" << unmapped;
}

void TestAvFinancialDetailRepositories::reads()
{
    QFETCH(QString, code);
    QFETCH(bool, exporting);
    QFETCH(QString, path);
    QFETCH(QString, withheld);
    QFETCH(QString, sent);
    QFETCH(QString, failure);
    DetailWorld world;
    world.withhold(withheld);
    const auto adapter = world.adapter();
    // The blanks around the name are deliberate: they have to reach the service untrimmed, as the
    // query comparison below shows.
    const QueryParameters query{{QStringLiteral("pageNum"), QStringLiteral("2")},
                                {QStringLiteral("userName"), QStringLiteral(" 张 ")}};
    const auto outcome = awaitOutcome(adapter->readFunction(code, exporting)(path, query));
    if (sent.isEmpty()) {
        QCOMPARE(failureMessage(outcome.error), failure);
        QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
        // A refusal for lack of rights must have asked a check, but an unknown path has to fail
        // before that, so here the list of codes is still empty.
        if (failure != refused) {
            QVERIFY(world.askedCodes.isEmpty());
        }
        return;
    }
    // Tested before the value is dereferenced; on failure the message shown is that of the error.
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(QString::fromStdString((*outcome.value)["data"]["path"].get<std::string>()), sent);
    const auto requests = world.sent();
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(requests[0].method, std::string("GET"));
    QCOMPARE(requests[0].query, (ServiceFields{{"pageNum", "2"}, {"userName", " 张 "}}));
    // Only the repository's own code is asked.
    QVERIFY(!world.askedCodes.isEmpty());
    // filter keeps the entries containing the code, so equal sizes mean that no other feature's
    // code was asked.
    QCOMPARE(world.askedCodes.filter(code).size(), world.askedCodes.size());
}

// A payment has no feature code of its own: the code is taken from businessType in the body, and
// the `code` column names the one expected.
void TestAvFinancialDetailRepositories::payments_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Json>("body");
    QTest::addColumn<QString>("withheld");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("failure");
    const QString preview = QStringLiteral("/erp/finance/batch-payment/preview");
    const QString submit = QStringLiteral("/erp/finance/batch-payment");
    const QString invalidType = QStringLiteral("AV 付款来源类型无效");
    QTest::newRow("wage preview") << preview << paymentBody("wage") << ""
                                  << "/av/finance/batch-payment/preview" << AvFinancialDetailCodes::wage
                                  << "";
    // Submitting is more than a change of prefix, since /erp/finance/batch-payment goes out as
    // /av/finance/batch-payment/save.
    QTest::newRow("performance submit")
        << submit << paymentBody("performance") << ""
        << "/av/finance/batch-payment/save" << AvFinancialDetailCodes::performance << "";
    QTest::newRow("reimbursement submit")
        << submit << paymentBody("reimbursement") << ""
        << "/av/finance/batch-payment/save" << AvFinancialDetailCodes::reimbursement << "";
    QTest::newRow("no pay right") << submit << paymentBody("wage") << "pay"
                                  << "" << AvFinancialDetailCodes::wage << refused;
    QTest::newRow("no enter right") << preview << paymentBody("wage") << "enter"
                                    << "" << AvFinancialDetailCodes::wage << refused;
    // A missing type, a type outside the three known ones and a body that isn't an object share
    // one message, as none of them yields a feature code to ask rights for.
    QTest::newRow("no type") << submit << paymentBody(nullptr) << ""
                             << ""
                             << "" << invalidType;
    QTest::newRow("another type") << submit << paymentBody("payable") << ""
                                  << ""
                                  << "" << invalidType;
    QTest::newRow("no object") << submit << Json::array({"wage"}) << ""
                               << ""
                               << "" << invalidType;
    // The AV side's own /save ending is no valid input under /erp, so the path is refused although
    // the body is good.
    QTest::newRow("the av save path")
        << QStringLiteral("/erp/finance/batch-payment/save") << paymentBody("wage") << ""
        << ""
        << ""
        << "未适配的 AV 明细付款操作";
    QTest::newRow("a read path") << QStringLiteral("/erp/finance/query/worker-wage/list")
                                 << paymentBody("wage") << ""
                                 << ""
                                 << ""
                                 << "未适配的 AV 明细付款操作";
}

void TestAvFinancialDetailRepositories::payments()
{
    QFETCH(QString, path);
    QFETCH(Json, body);
    QFETCH(QString, withheld);
    QFETCH(QString, sent);
    QFETCH(QString, code);
    QFETCH(QString, failure);
    DetailWorld world;
    world.withhold(withheld);
    const auto adapter = world.adapter();
    const auto outcome = awaitOutcome(adapter->paymentPostFunction()(path, body));
    if (sent.isEmpty()) {
        QCOMPARE(failureMessage(outcome.error), failure);
        QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
        return;
    }
    // The envelope has to report success as well; an outcome without an error isn't enough.
    QVERIFY2(outcome.value && outcome.value->success, qPrintable(failureMessage(outcome.error)));
    const auto requests = world.sent();
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(requests[0].path), sent);
    // The body goes unchanged.
    QCOMPARE(requests[0].json().dump(), nlohmann::ordered_json(body).dump());
    // Reached only by rows that are sent. It shows that the rights before and after the request
    // were asked under the body's own type.
    QCOMPARE(world.askedCodes.filter(code).size(), world.askedCodes.size());
}

// Unlike the payments above, a missing or unknown type gives the general refusal here, not the
// message about an invalid type.
void TestAvFinancialDetailRepositories::previewExport_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("withheld");
    QTest::addColumn<bool>("signedOut");
    QTest::addColumn<QString>("failure");
    const QString path = QStringLiteral("/erp/finance/batch-payment/preview/export");
    QTest::newRow("wage") << path << "wage"
                          << "" << false << "";
    QTest::newRow("reimbursement") << path << "reimbursement"
                                   << "" << false << "";
    QTest::newRow("no pay right") << path << "performance"
                                  << "pay" << false << refused;
    QTest::newRow("no enter right") << path << "performance"
                                    << "enter" << false << refused;
    QTest::newRow("no type") << path << ""
                             << "" << false << refused;
    QTest::newRow("an unknown type") << path << "payable"
                                     << "" << false << refused;
    // The rights are asked before the scope.
    QTest::newRow("signed out") << path << "wage"
                                << "" << true << sessionChanged;
    QTest::newRow("signed out, no type") << path << ""
                                         << "" << true << refused;
    QTest::newRow("another path") << "/erp/finance/batch-payment/export"
                                  << "wage"
                                  << "" << false << "未适配的 AV 付款预览导出";
}

void TestAvFinancialDetailRepositories::previewExport()
{
    QFETCH(QString, path);
    QFETCH(QString, type);
    QFETCH(QString, withheld);
    QFETCH(bool, signedOut);
    QFETCH(QString, failure);
    DetailWorld world;
    world.withhold(withheld);
    const auto adapter = world.adapter();
    // Signing out has to follow the building of the adapter, which needs a live AV session; the
    // adapter is then left holding the scope of a session that has ended.
    if (signedOut) {
        QVERIFY(world.fixture.signOut());
    }
    Json form = Json::object();
    if (!type.isEmpty()) {
        form["businessType"] = type.toStdString();
    }
    // The ids are flat keys with their index in the name, because a form can't carry an array. The
    // blank in "1 2" and the brackets are there to be encoded; %20 and + are both accepted for the
    // blank.
    form["sourceIds[0]"] = "11";
    form["sourceIds[1]"] = "1 2";
    const auto outcome = awaitOutcome(adapter->paymentDownloadFunction()(path, form));
    if (!failure.isEmpty()) {
        QCOMPARE(failureMessage(outcome.error), failure);
        QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
        return;
    }
    // An .xlsx workbook is a ZIP archive, and those begin with the letters PK, so the bytes are
    // known to be the file and not a JSON envelope.
    QVERIFY2(outcome.value && outcome.value->startsWith("PK"), qPrintable(failureMessage(outcome.error)));
    const auto requests = world.sent();
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(requests[0].path, std::string("/av/finance/batch-payment/preview/export"));
    QCOMPARE(requests[0].header("Content-Type").value_or(""),
             std::string("application/x-www-form-urlencoded"));
    // The form fields are encoded.
    QVERIFY2(requests[0].body.find("sourceIds%5B1%5D=1%202") != std::string::npos ||
                 requests[0].body.find("sourceIds%5B1%5D=1+2") != std::string::npos,
             requests[0].body.c_str());
}

// Exactly one id in ASCII digits may follow detail/, so /erp/reimbursement/detail/12 goes out as
// /av/reimbursement/detail/12.
void TestAvFinancialDetailRepositories::detailDeletion_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("withheld");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("failure");
    const QString unmapped = QStringLiteral("未适配的 AV 报销明细删除");
    QTest::newRow("one id") << "/erp/reimbursement/detail/12"
                            << ""
                            << "/av/reimbursement/detail/12"
                            << "";
    QTest::newRow("no delete right") << "/erp/reimbursement/detail/12"
                                     << "delete"
                                     << "" << refused;
    QTest::newRow("no enter right") << "/erp/reimbursement/detail/12"
                                    << "enter"
                                    << "" << refused;
    QTest::newRow("letters") << "/erp/reimbursement/detail/12a"
                             << ""
                             << "" << unmapped;
    // A comma list is refused, so one call can't remove several details.
    QTest::newRow("two ids") << "/erp/reimbursement/detail/1,2"
                             << ""
                             << "" << unmapped;
    QTest::newRow("a second segment") << "/erp/reimbursement/detail/1/2"
                                      << ""
                                      << "" << unmapped;
    QTest::newRow("climbing out") << "/erp/reimbursement/detail/../12"
                                  << ""
                                  << "" << unmapped;
    // Full-width digits count as digits in Unicode, and QChar::isDigit accepts them, so the id has
    // to be held to 0 to 9 explicitly.
    QTest::newRow("wide digits") << QStringLiteral("/erp/reimbursement/detail/１２") << ""
                                 << "" << unmapped;
    QTest::newRow("no id") << "/erp/reimbursement/detail/"
                           << ""
                           << "" << unmapped;
    // Without the detail segment the path names a whole application, and this function must not
    // delete that.
    QTest::newRow("the application") << "/erp/reimbursement/12"
                                     << ""
                                     << "" << unmapped;
}

void TestAvFinancialDetailRepositories::detailDeletion()
{
    QFETCH(QString, path);
    QFETCH(QString, withheld);
    QFETCH(QString, sent);
    QFETCH(QString, failure);
    DetailWorld world;
    world.withhold(withheld);
    const auto adapter = world.adapter();
    const auto outcome = awaitOutcome(adapter->deleteDetailFunction()(path));
    if (sent.isEmpty()) {
        QCOMPARE(failureMessage(outcome.error), failure);
        QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
        return;
    }
    QVERIFY2(outcome.value && outcome.value->success, qPrintable(failureMessage(outcome.error)));
    // Counts by method and path together, so a request sent with another verb or to another
    // address would give zero.
    QCOMPARE(world.fixture.service.requestCount("DELETE", sent.toStdString()), std::size_t(1));
    QCOMPARE(world.askedCodes.filter(AvFinancialDetailCodes::reimbursement).size(), world.askedCodes.size());
}

// An empty `failure` means the operation has to succeed although a right was withdrawn, because
// that right isn't one it needs.
void TestAvFinancialDetailRepositories::afterTheRequest_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("withdrawn");
    QTest::addColumn<QString>("failure");
    // A right withdrawn while the service answers fails the operation, though the request went out.
    QTest::newRow("read, enter") << "read"
                                 << "enter" << refused;
    QTest::newRow("export read, export") << "export"
                                         << "export" << refused;
    // A plain read ignores the export right even on the second check, as it does on the first.
    QTest::newRow("read, export") << "read"
                                  << "export"
                                  << "";
    QTest::newRow("payment, pay") << "pay"
                                  << "pay" << refused;
    QTest::newRow("payment, enter") << "pay"
                                    << "enter" << refused;
    QTest::newRow("deletion, delete") << "delete"
                                      << "delete" << refused;
    QTest::newRow("preview export, pay") << "download"
                                         << "pay" << refused;
    QTest::newRow("preview export, enter") << "download"
                                           << "enter" << refused;
    // The download needs pay and enter; losing the delete right meanwhile changes nothing.
    QTest::newRow("preview export, delete") << "download"
                                            << "delete"
                                            << "";
}

void TestAvFinancialDetailRepositories::afterTheRequest()
{
    QFETCH(QString, operation);
    QFETCH(QString, withdrawn);
    QFETCH(QString, failure);
    DetailWorld world;
    *world.withdrawnDuring = withdrawn;
    const auto adapter = world.adapter();
    // The operations return different kinds of value, so the error is the one part of the outcome
    // that all branches can share.
    std::exception_ptr error;
    if (operation == QLatin1String("read") || operation == QLatin1String("export")) {
        error = awaitOutcome(
                    adapter->readFunction(AvFinancialDetailCodes::wage, operation == QLatin1String("export"))(
                        QStringLiteral("/erp/finance/query/worker-wage/list"), {}))
                    .error;
    } else if (operation == QLatin1String("pay")) {
        error = awaitOutcome(
                    adapter->paymentPost(QStringLiteral("/erp/finance/batch-payment"), paymentBody("wage")))
                    .error;
    } else if (operation == QLatin1String("delete")) {
        error = awaitOutcome(adapter->deleteDetail(QStringLiteral("/erp/reimbursement/detail/7"))).error;
    } else {
        error =
            awaitOutcome(adapter->paymentDownload(QStringLiteral("/erp/finance/batch-payment/preview/export"),
                                                  Json{{"businessType", "wage"}, {"sourceIds[0]", "1"}}))
                .error;
    }
    QCOMPARE(error ? failureMessage(error) : QString(), failure);
    // One request even in the rows that fail, which proves that the refusal came after the answer
    // and not before sending.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(1));
}

// The bundle made for one feature code has to follow the same path tables and rights as the single
// functions.
void TestAvFinancialDetailRepositories::operationsOfAList()
{
    DetailWorld world;
    const auto adapter = world.adapter();
    const ApiOperations operations = adapter->operationsFor(AvFinancialDetailCodes::reimbursement);
    const auto read = awaitOutcome(operations.get(QStringLiteral("/erp/reimbursement/list"), {}));
    QVERIFY2(read.value && read.value->success, qPrintable(failureMessage(read.error)));
    QVERIFY(awaitOutcome(operations.del(QStringLiteral("/erp/reimbursement/detail/3"))).value);
    // No posting path belongs to this bundle's table, so the post fails before sending and the
    // count below stays at the two requests already made.
    QCOMPARE(failureMessage(
                 awaitOutcome(operations.post(QStringLiteral("/erp/reimbursement"), Json::object())).error),
             QStringLiteral("未适配的 AV 财务明细操作"));
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(2));

    // Once the registry serves another session, nothing goes out.
    QVERIFY(world.fixture.signOut());
    // The operations and the adapter were made under the session that has just ended. A read, a
    // payment and a deletion, all with valid paths, now fail on the scope.
    QCOMPARE(
        failureMessage(awaitOutcome(operations.rawGet(QStringLiteral("/erp/reimbursement/list"), {})).error),
        sessionChanged);
    QCOMPARE(failureMessage(awaitOutcome(adapter->paymentPost(QStringLiteral("/erp/finance/batch-payment"),
                                                              paymentBody("wage")))
                                .error),
             sessionChanged);
    QCOMPARE(
        failureMessage(awaitOutcome(operations.del(QStringLiteral("/erp/reimbursement/detail/3"))).error),
        sessionChanged);
    // Still the two requests from before the sign-out, so none of the three later calls reached
    // the service.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(2));
}

APP_TEST_MAIN(TestAvFinancialDetailRepositories)
#include "test_av_financial_detail_repositories.moc"
