/*
 * Checks how dashboard JSON becomes counts, amount texts and errors, first in the readers alone
 * and then through the repositories. The factory reader is lenient and turns unreadable values
 * into zero, while the AV reader throws a format error at the first value it does not accept. The
 * envelope, date and session tests go through a DashboardTestWorld, signed in for the domain under
 * test, with replies scripted per route. Outcomes carry either a value or an error, and errors are
 * compared as text, so the wording and the order of the checks are both fixed here.
 */
#include "features/dashboards/av_business_dashboard_repository.h"
#include "features/dashboards/av_dashboard_summary.h"
#include "features/dashboards/business_dashboard_summary.h"
#include "features/dashboards/desktop_business_dashboard_summary.h"

#include "dashboard_test_world.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

using ordered_json = nlohmann::ordered_json;
using namespace CalendarTestText;
using A = DashboardAmount;

// Lets QTest carry an optional date in a data column. The macro has to stand at global scope and
// before the first use of the type as a metatype.
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

ordered_json parsed(const char *text)
{
    return ServiceBody::parse(text);
}

// A strict summary that passes every check, with one key replaced (or removed when the value is
// "<absent>").
ordered_json avSummaryWith(const std::string &key, const ordered_json &value)
{
    ordered_json data = dashboardSummary(8);
    // A marker text stands for removal, which leaves JSON null free to be passed as an ordinary
    // value.
    if (value.is_string() && value.get<std::string>() == "<absent>") {
        data.erase(key);
    } else {
        // Also adds the key if the base summary lacks it.
        data[key] = value;
    }
    return data;
}

} // namespace

class TestBusinessDashboardData final : public QObject
{
    Q_OBJECT

private slots:
    void factoryReaderIsLenient_data();
    void factoryReaderIsLenient();
    void factoryFeeItems();
    void avReaderChecksInOrder_data();
    void avReaderChecksInOrder();
    void avAmountTexts_data();
    void avAmountTexts();
    void factoryEnvelopes_data();
    void factoryEnvelopes();
    void avEnvelopes_data();
    void avEnvelopes();
    void avDateRanges_data();
    void avDateRanges();
    void avSessionChecks();
};

// Each row sets at most the project count and the total cost; what it leaves out must read as 0
// and "0.00".
void TestBusinessDashboardData::factoryReaderIsLenient_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<qint64>("projects");
    QTest::addColumn<QString>("cost");

    QTest::newRow("text count") << R"({"projectCount":"12","totalCostAmount":"1200.5"})" << qint64(12)
                                << "1200.50";
    QTest::newRow("letters count") << R"({"projectCount":"abc"})" << qint64(0) << "0.00";
    // Fractions are cut off toward zero, not rounded or floored: 3.7 gives 3 and -3.7 gives -3.
    QTest::newRow("fractional count truncates") << R"({"projectCount":3.7})" << qint64(3) << "0.00";
    QTest::newRow("negative fraction toward zero") << R"({"projectCount":-3.7})" << qint64(-3) << "0.00";
    // 0.125 is a tie at two decimals and goes away from zero to 0.13; rounding half to even would
    // give 0.12.
    QTest::newRow("number amount by its shortest text")
        << R"({"totalCostAmount":0.125})" << qint64(0) << "0.13";
    // The same rule on the negative side: -2.345 becomes -2.35, not -2.34.
    QTest::newRow("half away from zero") << R"({"totalCostAmount":-2.345})" << qint64(0) << "-2.35";
    // A grouping comma makes the whole text unreadable, so the result is zero rather than 1 or
    // 1200. The AV reader refuses such a text instead.
    QTest::newRow("unreadable amount is zero") << R"({"totalCostAmount":"1,200"})" << qint64(0) << "0.00";
    QTest::newRow("boolean amount is zero") << R"({"totalCostAmount":true})" << qint64(0) << "0.00";
    QTest::newRow("absent amount") << R"({})" << qint64(0) << "0.00";
}

void TestBusinessDashboardData::factoryReaderIsLenient()
{
    QFETCH(QString, body);
    // The JSON is read into the general summary first, and the desktop summary is then built from
    // that.
    const auto summary =
        DesktopBusinessDashboardSummary::fromRoot(BusinessDashboardSummary::fromJson(parsed(body.toUtf8())));
    QTEST(summary.projectCount(), "projects");
    QTEST(summary.amountText(A::totalCostAmount), "cost");
    // No row sets this amount, so it checks in every row that an absent amount reads as zero.
    QCOMPARE(summary.amountText(A::totalUnpaidAmount), QStringLiteral("0.00"));
}

// Three entries give two items: the bare text "office" is skipped, the numeric type 7 becomes the
// text "7", and its missing amount becomes 0.00.
void TestBusinessDashboardData::factoryFeeItems()
{
    const auto summary = DesktopBusinessDashboardSummary::fromRoot(BusinessDashboardSummary::fromJson(parsed(
        R"({"adminExpenseItems":["office",{"feeType":"rent","totalAmount":"36000"},{"feeType":7}]})")));
    const auto items = summary.adminExpenseItems();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0)->feeType(), QStringLiteral("rent"));
    QCOMPARE(items.at(0)->amountText(), QStringLiteral("36000.00"));
    QCOMPARE(items.at(1)->feeType(), QStringLiteral("7"));
    QCOMPARE(items.at(1)->amountText(), QStringLiteral("0.00"));
    // An object where the list belongs is not treated as a single item; the result is an empty
    // list.
    const auto notList =
        BusinessDashboardSummary::fromJson(parsed(R"({"adminExpenseItems":{"feeType":"x"}})"));
    QVERIFY(notList.adminExpenseItems.isEmpty());
}

// Each row breaks an otherwise valid summary and names the error expected for it. The texts for
// counts and for exactness also carry the key, so a row shows which check fired.
void TestBusinessDashboardData::avReaderChecksInOrder_data()
{
    QTest::addColumn<ordered_json>("data");
    QTest::addColumn<QString>("error");

    QTest::newRow("negative count") << avSummaryWith("projectCount", -1)
                                    << "AV 经营数据计数异常：projectCount";
    // The JSON library keeps 2.0 as a floating-point value, distinct from the integer 2, and the
    // strict reader wants an integer even when the fraction is zero.
    QTest::newRow("float count") << avSummaryWith("projectCount", 2.0) << "AV 经营数据计数异常：projectCount";
    QTest::newRow("text count") << avSummaryWith("settledProjectCount", "3")
                                << "AV 经营数据计数异常：settledProjectCount";
    QTest::newRow("ambiguous count missing") << avSummaryWith("unissuedAmbiguousInvoiceCount", "<absent>")
                                             << "AV 经营数据计数异常：unissuedAmbiguousInvoiceCount";
    // Two faults at once: the exactness flag is missing and the cost is unreadable. Only the first
    // is reported, which proves that the flag is checked before the amounts are read.
    ordered_json exactFirst = avSummaryWith("unissuedAmountExact", "<absent>");
    exactFirst["totalCostAmount"] = "oops";
    QTest::newRow("exactness before any amount")
        << exactFirst << "AV 经营数据精确性异常：unissuedAmountExact";
    // With the flag left as in the base summary, the unissued amount is required. Once the flag is
    // false it may be missing, as avAmountTexts_data shows.
    QTest::newRow("exact without unissued")
        << avSummaryWith("totalUnissuedAmount", "<absent>") << "AV 经营数据金额缺失";
    QTest::newRow("grouped text") << avSummaryWith("totalCostAmount", "1,200.00")
                                  << "AV 经营数据金额格式异常";
    // A value that is neither number nor text counts as missing, while a text that cannot be read,
    // such as "1,200.00" above, is a format error.
    QTest::newRow("boolean amount") << avSummaryWith("totalCostAmount", true) << "AV 经营数据金额缺失";
    // The innermost pairs form one object, so this is a list with a single fee item. The type 3 is
    // refused here, whereas the factory reader turns a number into text.
    QTest::newRow("fee type not text")
        << avSummaryWith("adminExpenseItems", ordered_json::array({{{"feeType", 3}, {"totalAmount", "1"}}}))
        << "AV 经营数据费用类型异常";
    QTest::newRow("fee amount") << avSummaryWith(
                                       "adminExpenseItems",
                                       ordered_json::array({{{"feeType", "office"}, {"totalAmount", "x"}}}))
                                << "AV 经营数据金额格式异常";
    QTest::newRow("issuer summaries of texts")
        << avSummaryWith("invoiceIssuerSummaries", ordered_json::array({"a"}))
        << "AV 经营数据开票主体汇总格式异常";
}

void TestBusinessDashboardData::avReaderChecksInOrder()
{
    QFETCH(ordered_json, data);
    QFETCH(QString, error);
    std::exception_ptr failure;
    try {
        // Called only for what it throws; the summary it would return is not needed.
        AvDashboardSummary::fromJson(data);
    } catch (...) {
        failure = std::current_exception();
    }
    // The kind is compared as well as the text, so an error of another type with the same message
    // would not pass.
    QCOMPARE(kindOf(failure), QStringLiteral("format"));
    QCOMPARE(failureMessage(failure), error);
}

// Rows that leave the cost alone expect the base summary's 140000.00, and those that leave the
// unissued amount alone expect its 60000.00.
void TestBusinessDashboardData::avAmountTexts_data()
{
    QTest::addColumn<ordered_json>("data");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("unissued");

    // With the flag false, the missing amount is accepted and the text 待分摊 stands in place of a
    // figure.
    ordered_json inexact = avSummaryWith("totalUnissuedAmount", "<absent>");
    inexact["unissuedAmountExact"] = false;
    QTest::newRow("inexact without value") << inexact << "140000.00"
                                           << "待分摊";
    // The flag decides, not the presence of a value: the base amount is still in the data but must
    // not be shown as if it were exact.
    ordered_json inexactWithValue = avSummaryWith("unissuedAmountExact", false);
    QTest::newRow("inexact with a value") << inexactWithValue << "140000.00"
                                          << "待分摊";
    QTest::newRow("number amount") << avSummaryWith("totalCostAmount", 1200) << "1200.00"
                                   << "60000.00";
    // The text -2.345 is a tie and goes away from zero to -2.35, the same rounding as in the
    // factory reader.
    QTest::newRow("halves away from zero") << avSummaryWith("totalCostAmount", "-2.345") << "-2.35"
                                           << "60000.00";
}

void TestBusinessDashboardData::avAmountTexts()
{
    QFETCH(ordered_json, data);
    const AvDashboardSummary summary = AvDashboardSummary::fromJson(data);
    QTEST(summary.amountText(A::totalCostAmount), "cost");
    QTEST(summary.amountText(A::totalUnissuedAmount), "unissued");
}

void TestBusinessDashboardData::factoryEnvelopes_data()
{
    QTest::addColumn<ordered_json>("body");
    QTest::addColumn<QString>("error");

    QTest::newRow("refused with message") << ordered_json{{"code", 500}, {"msg", "统计服务维护中"}}
                                          << "ApiException: 统计服务维护中 (statusCode: null, code: 500)";
    // Without a msg the repository supplies its own text but keeps the code from the body.
    QTest::newRow("refused without message")
        << ordered_json{{"code", 500}} << "ApiException: 获取经营数据失败 (statusCode: null, code: 500)";
    // The envelope reports success, yet data is a list. The factory repository raises this as an
    // ApiException with code 200; the AV one raises a FormatException for the same body.
    QTest::newRow("data not an object") << ServiceBody::ok(ordered_json::array())
                                        << "ApiException: 经营数据响应格式错误 (statusCode: null, code: 200)";
}

void TestBusinessDashboardData::factoryEnvelopes()
{
    QFETCH(ordered_json, body);
    DashboardTestWorld world;
    QVERIFY(world.signedIn);
    world.reply(DashboardTestWorld::erpSummary, body);
    // The factory repository takes its bounds as finished texts, while the AV one takes optional
    // dates and formats them itself.
    const auto outcome = awaitOutcome(world.factorySummaries().getSummary(
        QStringLiteral("2026-01-01 00:00:00"), QStringLiteral("2026-12-31 23:59:59")));
    QVERIFY(outcome.done);
    QTEST(failureListText(outcome.error), "error");
}

void TestBusinessDashboardData::avEnvelopes_data()
{
    QTest::addColumn<ordered_json>("body");
    QTest::addColumn<QString>("result");

    // A code sent as the text "200" counts as success, so the strictness of the AV reader does not
    // extend to this field.
    QTest::newRow("code as text") << ordered_json{{"code", "200"}, {"data", dashboardSummary(5)}}
                                  << "projects 5";
    // A missing code is a refusal even though valid data is present; the msg is used and the code
    // is reported as null.
    QTest::newRow("no code") << ordered_json{{"msg", "缺少状态码"}, {"data", dashboardSummary(5)}}
                             << "ApiException: 缺少状态码 (statusCode: null, code: null)";
    QTest::newRow("refused without message")
        << ordered_json{{"code", 403}} << "ApiException: 经营数据读取失败 (statusCode: null, code: 403)";
    QTest::newRow("data a list") << ServiceBody::ok(ordered_json::array())
                                 << "FormatException: AV 经营汇总格式异常";
}

void TestBusinessDashboardData::avEnvelopes()
{
    QFETCH(ordered_json, body);
    DashboardTestWorld world({}, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    world.reply(DashboardTestWorld::avSummary, body);
    const auto outcome = awaitOutcome(world.avSummaries()->summary(std::nullopt, std::nullopt));
    QVERIFY(outcome.done);
    // Success and failure are folded into one text so that a single column can hold either: a
    // summary with five projects reads "projects 5".
    const QString result = outcome.value ? QStringLiteral("projects %1").arg(outcome.value->projectCount())
                                         : failureListText(outcome.error);
    QTEST(result, "result");
}

void TestBusinessDashboardData::avDateRanges_data()
{
    QTest::addColumn<std::optional<QDateTime>>("begin");
    QTest::addColumn<std::optional<QDateTime>>("end");
    QTest::addColumn<QString>("sent");

    // The times of day are deliberately uneven: 09:30 and 08:00 must not reach the query, which
    // runs from 00:00:00 of the first day to 23:59:59 of the last.
    const QDateTime first(QDate(2026, 3, 1), QTime(9, 30));
    const QDateTime last(QDate(2026, 3, 31), QTime(8, 0));
    QTest::newRow("whole period") << std::optional<QDateTime>() << std::optional<QDateTime>() << "";
    QTest::newRow("whole days") << std::optional(first) << std::optional(last)
                                << "beginDate=2026-03-01 00:00:00&endDate=2026-03-31 23:59:59";
    // The bounds go together: both absent means the whole period, but one alone is refused, with
    // the same text as an inverted range.
    QTest::newRow("only a beginning") << std::optional(first) << std::optional<QDateTime>() << "refused";
    QTest::newRow("inverted") << std::optional(last) << std::optional(first) << "refused";
}

void TestBusinessDashboardData::avDateRanges()
{
    QFETCH(std::optional<QDateTime>, begin);
    QFETCH(std::optional<QDateTime>, end);
    DashboardSeed seed;
    seed.av.summary = dashboardSummary(3);
    DashboardTestWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    const auto outcome = awaitOutcome(world.avSummaries()->summary(begin, end));
    QVERIFY(outcome.done);
    // A refusal must come before any request. Comparing the fixed word with the column makes a row
    // fail if it expected a query but was refused; the return skips the query check, as nothing
    // was sent.
    if (outcome.error) {
        QCOMPARE(failureListText(outcome.error), QStringLiteral("Invalid argument(s): 请选择有效的日期范围"));
        QCOMPARE(world.count(DashboardTestWorld::avSummary), std::size_t(0));
        QTEST(QStringLiteral("refused"), "sent");
        return;
    }
    QTEST(world.lastQuery(DashboardTestWorld::avSummary).join(QLatin1Char('&')), "sent");
}

// The right to read is checked on both sides of the request, and both checks report the same text,
// so the request count tells them apart.
void TestBusinessDashboardData::avSessionChecks()
{
    DashboardSeed seed;
    seed.av.summary = dashboardSummary(3);
    DashboardTestWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    const QString changed = QStringLiteral("Bad state: 经营数据会话或权限已变化，请重新进入");

    // Before the request: nothing is sent.
    world.mayRead = false;
    const auto before = awaitOutcome(world.avSummaries()->summary(std::nullopt, std::nullopt));
    QCOMPARE(failureListText(before.error), changed);
    QCOMPARE(world.count(DashboardTestWorld::avSummary), std::size_t(0));

    // After the request: a sign-out while it is on its way drops the reply.
    world.mayRead = true;
    // Held in a variable because the read goes on after the statement that starts it; above,
    // awaitOutcome finishes within the same expression as the temporary.
    const auto repository = world.avSummaries();
    world.fixture.service.fault("GET", DashboardTestWorld::avSummary, Fault::delay(300));
    // Shared between the test and the running task, which writes its result here while the test
    // goes on to sign out.
    auto outcome = std::make_shared<Outcome<AvDashboardSummary>>();
    auto running = recordOutcome(repository->summary(std::nullopt, std::nullopt), outcome);
    // Signing out before the request has arrived could trip the first check instead of the one
    // after the reply.
    QVERIFY(waitUntil([&] { return world.count(DashboardTestWorld::avSummary) == 1; }));
    QVERIFY(world.fixture.signOut());
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(failureListText(outcome->error), changed);
    QVERIFY(!outcome->value);

    // A factory scope refuses the construction.
    QVERIFY(world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::factory));
    std::exception_ptr refusal;
    try {
        // The refusal comes from building the repository, before any read: the new session belongs
        // to the factory domain, and an AV repository requires an AV one.
        world.avSummaries();
    } catch (...) {
        refusal = std::current_exception();
    }
    QCOMPARE(failureListText(refusal),
             QStringLiteral("Invalid argument(s): 经营数据 AV 读取需要 AV 管理会话"));
}

APP_TEST_GUILESS_MAIN(TestBusinessDashboardData)
#include "test_business_dashboard_data.moc"
