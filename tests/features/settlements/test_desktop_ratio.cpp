/*
 * Exercises ratio parameters without any widgets, from the value rule and JSON mapping up to
 * controller saves and the exported workbook. Tests that need the service build their own
 * RatioWorld, which installs seeded routes, signs in and then creates a controller over a
 * repository bound to the fixture's client and scope, so writes in one case never reach another.
 * Calls are awaited through awaitOutcome, and the checks look at the outcome as well as at the
 * requests the local service recorded. The table-driven tests take their rows from the matching
 * _data function.
 */
#include "core/errors.h"
#include "features/settlements/ratios/desktop_ratio_controller.h"
#include "features/settlements/ratios/desktop_ratio_export.h"

#include "service/base_data_routes.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// The tests lean on these exact rows: a list of 3, a total of 4 after one create, id 13 as the
// highest value, and the exported lines. Changing a row means updating those expectations.
BaseDataRoutesSeed ratioSeed()
{
    BaseDataRoutesSeed seed;
    // The rows differ on purpose: two values are given as numbers and one as text, one remark is
    // empty, and "pending" is a status the export has no label for.
    seed.ratios = {ratioRecord(11, "PROJECT_BONUS", "项目奖金比例", 0.05, "enabled", "常规项目"),
                   ratioRecord(12, "ALLOCATED_EXPENSE_RATE", "待摊费用比例", 0.03, "disabled", {}),
                   ratioRecord(13, "OLD", "旧比例", "0.1250", "pending", "历史")};
    return seed;
}

// The ratio parameters over the local base-data routes, through the fixture's client.
struct RatioWorld
{
    // Declared first, so it is destroyed last and outlives the routes and the controller.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<BaseDataRouteState> routes;
    std::unique_ptr<DesktopRatioController> controller;

    // The controller comes last because repository() dereferences the fixture's client and scope,
    // which must exist by then.
    explicit RatioWorld(BaseDataRoutesSeed seed = ratioSeed())
    {
        routes = installBaseDataRoutes(fixture.service, std::move(seed));
        fixture.signIn();
        controller = std::make_unique<DesktopRatioController>(repository());
    }
    // Runs before any member is destroyed, so the controller is disposed while the service and
    // client are still alive.
    ~RatioWorld() { controller->dispose(); }

    // Builds a new repository on each call, letting tests go past the controller while still
    // reaching the same local service.
    DesktopRatioRepository repository() const
    {
        return DesktopRatioRepository(DesktopRatioApi(ApiOperations::of(*fixture.client, *fixture.scope())));
    }
    // Counts whatever is not a GET, so a PUT or DELETE would show up as well as a POST. Refused
    // saves expect 0 here even after sign-in and load().
    std::size_t writes() const
    {
        std::size_t count = 0;
        for (const ServiceRequest &request : fixture.service.requests()) {
            count += request.method != "GET" ? 1 : 0;
        }
        return count;
    }
};

} // namespace

// The ratio parameters: their value rule, records, the controller's save checks and the export.
class TestDesktopRatio final : public QObject
{
    Q_OBJECT

private slots:
    void valueTexts_data();
    void valueTexts();
    void recordsRead_data();
    void recordsRead();
    void bodyKeepsItsKeyOrder();
    void saveChecksBeforeSending_data();
    void saveChecksBeforeSending();
    void listAndDetail();
    void exportWritesTheValueAsANumber();
};

void TestDesktopRatio::valueTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    for (const char *accepted : {"0", "12", "0.1234", " 0.5 "}) {
        QTest::newRow(accepted) << QString::fromUtf8(accepted) << true;
    }
    // "1." and ".5" lack digits on one side of the point, and "0.00001" has five decimals where
    // four is the limit. The full-width "１" is a digit in Unicode, so a check built on
    // QChar::isDigit would wrongly let it through.
    for (const char *refused : {"", "1.", ".5", "-1", "1e3", "0.00001", "１", "0.5x"}) {
        // An empty string would leave the row without a readable name, so it is reported as
        // "empty".
        QTest::newRow(refused[0] ? refused : "empty") << QString::fromUtf8(refused) << false;
    }
}

void TestDesktopRatio::valueTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidRatioValue(text), valid);
}

void TestDesktopRatio::recordsRead_data()
{
    // An empty failure means the record must parse, and value is then its four-place text. Rows
    // that must fail leave value empty, as it is not compared.
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("value");

    QTest::newRow("a number") << R"({"ratioId":7,"ratioName":"比例","ratioValue":0.05})"
                              << ""
                              << "0.0500";
    // The id arrives as padded text here and as a number above, yet both must read as "7".
    QTest::newRow("a text") << R"({"ratioId":" 7 ","ratioName":"比例","ratioValue":"0.1234"})"
                            << ""
                            << "0.1234";
    // Null is a format error, not a silent zero.
    QTest::newRow("null") << R"({"ratioId":7,"ratioName":"比例","ratioValue":null})"
                          << "比例值格式异常"
                          << "";
    QTest::newRow("no number") << R"({"ratioId":7,"ratioName":"比例","ratioValue":"abc"})"
                               << "比例值格式异常"
                               << "";
    QTest::newRow("negative") << R"({"ratioId":7,"ratioName":"比例","ratioValue":-0.1})"
                              << "比例值格式异常"
                              << "";
    QTest::newRow("no id") << R"({"ratioName":"比例","ratioValue":0.1})"
                           << "比例参数缺少 ratioId"
                           << "";
}

void TestDesktopRatio::recordsRead()
{
    QFETCH(QString, json);
    QFETCH(QString, failure);
    QFETCH(QString, value);
    // Both directions are covered: a bad record that parses stops at QVERIFY2, and a good record
    // that throws fails when its message is compared with the empty text.
    try {
        const DesktopRatio ratio = DesktopRatio::fromJson(Json::parse(json.toStdString()));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(ratio.ratioId, QStringLiteral("7"));
        QCOMPARE(desktopRatioValueText(ratio.ratioValue), value);
    } catch (const FormatError &error) {
        QCOMPARE(error.message(), failure);
    }
}

// Comparing the dumped text checks key order, trimming and number form at once: " BONUS " becomes
// "BONUS" and 0.0500 is written as the number 0.05. No id is set, so the key is absent, and the
// untouched status comes out as "enabled".
void TestDesktopRatio::bodyKeepsItsKeyOrder()
{
    DesktopRatio ratio;
    ratio.ratioCode = QStringLiteral(" BONUS ");
    ratio.ratioName = QStringLiteral(" 项目奖金比例 ");
    ratio.ratioValue = Decimal::fromText(u"0.0500");
    ratio.remark = QStringLiteral(" 说明 ");
    QCOMPARE(
        QString::fromStdString(ratio.toJson().dump()),
        QStringLiteral(
            R"({"ratioName":"项目奖金比例","ratioCode":"BONUS","ratioValue":0.05,"status":"enabled","remark":"说明"})"));
    // Once an id is set, it leads the body.
    ratio.ratioId = QStringLiteral("11");
    ratio.status = QStringLiteral("disabled");
    QVERIFY(QString::fromStdString(ratio.toJson().dump()).startsWith(QStringLiteral(R"({"ratioId":"11",)")));
}

void TestDesktopRatio::saveChecksBeforeSending_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("failure");

    QTest::newRow("fits") << "NEW"
                          << "0.1234"
                          << "enabled"
                          << "";
    QTest::newRow("five places") << "NEW"
                                 << "0.12345"
                                 << "enabled"
                                 << "比例值须为非负数，最多四位小数";
    QTest::newRow("negative") << "NEW"
                              << "-0.01"
                              << "enabled"
                              << "比例值须为非负数，最多四位小数";
    // Twelve digits before the point and four after make sixteen. The value is positive and within
    // four decimals, so only its total length can get it refused.
    QTest::newRow("sixteen digits") << "NEW"
                                    << "123456789012.3456"
                                    << "enabled"
                                    << "比例值须为非负数，最多四位小数";
    // A single space counts as empty, for the status here and for the code below.
    QTest::newRow("blank status") << "NEW"
                                  << "0.1"
                                  << " "
                                  << "比例编码、名称和状态不能为空";
    QTest::newRow("blank code") << " "
                                << "0.1"
                                << "enabled"
                                << "比例编码、名称和状态不能为空";
}

void TestDesktopRatio::saveChecksBeforeSending()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(QString, status);
    QFETCH(QString, failure);

    RatioWorld world;
    // Loads the three seeded ratios first, so that the total after a save has a known starting
    // point.
    awaitOutcome(world.controller->load());
    DesktopRatio ratio;
    ratio.ratioCode = code;
    ratio.ratioName = QStringLiteral("新比例");
    ratio.ratioValue = Decimal::fromText(value);
    ratio.status = status;
    // No ratioId was set, which makes this a create.
    const Outcome<void> saved = awaitOutcome(world.controller->save(ratio));
    if (failure.isEmpty()) {
        QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
        // Exactly one write, and the total has already moved from 3 to 4 when the save's outcome
        // arrives.
        QCOMPARE(world.writes(), std::size_t(1));
        QCOMPARE(world.controller->total(), 4);
        return;
    }
    QCOMPARE(failureMessage(saved.error), failure);
    // The message alone would not show where the refusal came from; zero writes proves that
    // nothing was sent.
    QCOMPARE(world.writes(), std::size_t(0));
}

void TestDesktopRatio::listAndDetail()
{
    RatioWorld world;
    DesktopRatioQuery query;
    // All three seeded names contain this text, so the filter keeps every row and the order can be
    // checked on the full set.
    query.ratioName = QStringLiteral("比例");
    query.orderByColumn = QStringLiteral("ratioValue");
    query.isAsc = QStringLiteral("descending");
    const Outcome<DesktopRatioListResult> page = awaitOutcome(world.repository().list(query));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    // Taken straight after the list call, while that is still the latest request. The query's
    // "descending" must travel as "desc".
    const ServiceRequest request = world.fixture.service.requests().back();
    QCOMPARE(request.queryValue("isAsc").value_or(""), std::string("desc"));
    QCOMPARE(page.value->rows.size(), 3);
    // Sorted downwards, 0.125 comes before 0.05 and 0.03, which puts id 13 first.
    QCOMPARE(page.value->rows.front().ratioId, QStringLiteral("13"));

    // The reply is readable in itself but carries id 12 for a request about 11, so only the
    // identity check can reject it.
    world.fixture.service.fault("GET", "/erp/base/ratio/11",
                                Fault::reply(ServiceReply(ServiceBody::ok(
                                    {{"ratioId", 12}, {"ratioName", "x"}, {"ratioValue", 0}}))));
    const Outcome<DesktopRatio> other = awaitOutcome(world.repository().detail(QStringLiteral("11")));
    QCOMPARE(failureMessage(other.error), QStringLiteral("比例参数详情与当前记录不一致"));
    // One unreadable value fails the whole list rather than dropping the row.
    world.fixture.service.fault(
        "GET", "/erp/base/ratio/list",
        Fault::reply(ServiceReply(ServiceBody::page(
            nlohmann::ordered_json::array({{{"ratioId", 1}, {"ratioName", "x"}, {"ratioValue", "abc"}}}),
            1))));
    const Outcome<DesktopRatioListResult> malformed =
        awaitOutcome(world.repository().list(DesktopRatioQuery()));
    QCOMPARE(failureMessage(malformed.error), QStringLiteral("比例值格式异常"));
}

void TestDesktopRatio::exportWritesTheValueAsANumber()
{
    RatioWorld world;
    const DesktopRatioExport exporter(world.repository());
    DesktopRatioQuery query;
    // Smaller than the three seeded rows, so the export must reach past a first page of two to
    // contain them all.
    query.pageSize = 2;
    const Outcome<std::optional<QByteArray>> built = awaitOutcome(exporter.build(query, {}, {}));
    // Two layers are checked before the double dereference below: the outcome must hold a value,
    // and the optional inside it must hold bytes.
    QVERIFY2(built.value && *built.value, qPrintable(failureMessage(built.error)));
    QTemporaryDir dir;
    // The expected list has a title, the headings, then one entry per ratio with cells joined by
    // "|". An empty remark leaves a trailing bar, and "pending" is written unchanged.
    const QStringList read = workbookReadBack(**built.value, dir);
    if (read.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // openpyxl reads a number cell back as a number: 0.05, not the text "0.0500".
    QCOMPARE(read, (QStringList{"比例参数", "比例编码|比例名称|比例值|状态|备注",
                                "PROJECT_BONUS|项目奖金比例|0.05|启用|常规项目",
                                "ALLOCATED_EXPENSE_RATE|待摊费用比例|0.03|停用|",
                                "OLD|旧比例|0.125|pending|历史"}));
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file, not in a header.
APP_TEST_GUILESS_MAIN(TestDesktopRatio)
#include "test_desktop_ratio.moc"
