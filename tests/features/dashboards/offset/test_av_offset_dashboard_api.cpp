/*
 * Checks what the offset repository sends and what it accepts, by running it against a local HTTP
 * service. A test seeds the routes or puts a fixed reply in their place, awaits one repository
 * call, and compares the outcome as a short text, either the value or the kind and message of the
 * failure. The requests the service recorded show the other side: queries, bodies, encoded paths,
 * and whether a call was sent at all. Each test, and each data row, builds its own world, so
 * replies and counts do not carry over.
 */
#include "core/errors.h"
#include "features/dashboards/offset/av_offset_dashboard_repository.h"
#include "offset_test_world.h"

#include "service/service_reply.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

OrderedJson body(const char *text)
{
    // Replies are written as raw JSON because details such as 1.0 against 1, or a number against a
    // text, are what the tests are about.
    return ServiceBody::parse(text);
}

QString amountsOf(const QList<AvOffsetProject> &projects)
{
    QStringList amounts;
    for (const AvOffsetProject &project : projects) {
        // An absent amount gets a visible marker, so it cannot be taken for an empty one.
        amounts.append(project.projectAmount.value_or(QStringLiteral("<none>")));
    }
    return amounts.join(QLatin1Char('|'));
}

} // namespace

// The offset dashboard's wire: envelopes, page shapes, strict amounts, the bodies written, the ids a
// save answers, and the repository's rights and whole-list reads.
class TestAvOffsetDashboardApi final : public QObject
{
    Q_OBJECT

private slots:
    void querySendsOnlyWhatIsGiven();
    void pageShapes_data();
    void pageShapes();
    void envelopes_data();
    void envelopes();
    void amountsAreKeptAsTheyCame();
    void recordItems_data();
    void recordItems();
    void detailChecksItsId();
    void savedIds_data();
    void savedIds();
    void bodiesKeepTheirKeyOrder();
    void scopedRefusesAnotherDomain();
    void rightsAreCheckedAroundEachCall();
    void wholeListsReadInPagesOf200_data();
    void wholeListsReadInPagesOf200();
};

void TestAvOffsetDashboardApi::querySendsOnlyWhatIsGiven()
{
    OffsetTestWorld world;
    AvOffsetQuery query;
    // The blanks around the name must be gone in the query below, while the date passes through as
    // it is.
    query.peerName = QStringLiteral("  恒通 ");
    query.endDate = QStringLiteral("2026-12-31");
    QVERIFY(!awaitOutcome(world.repository().summary(query)).error);
    QCOMPARE(world.requests("GET", "/summary").back().query,
             (ServiceFields{{"peerName", "恒通"}, {"endDate", "2026-12-31"}}));
    // A name of blanks only drops the field altogether; it is not sent as an empty value. The list
    // read adds its own page fields, which the summary does not have.
    query.peerName = QStringLiteral("   ");
    QVERIFY(!awaitOutcome(world.repository().projects(query)).error);
    QCOMPARE(world.requests("GET", "/project/list").back().query,
             (ServiceFields{{"endDate", "2026-12-31"}, {"pageNum", "1"}, {"pageSize", "200"}}));
}

void TestAvOffsetDashboardApi::pageShapes_data()
{
    QTest::addColumn<OrderedJson>("reply");
    QTest::addColumn<QString>("outcome");
    const QString malformed = QStringLiteral("format: 同行看板分页格式异常");
    QTest::newRow("rows and total in data")
        << body(R"({"code":200,"data":{"rows":[],"total":0}})") << "0 of 0";
    // Covers the second accepted shape: the rows are data itself, the total stands beside it, and
    // both code and total may be texts.
    QTest::newRow("data a list, total at the top")
        << body(R"({"code":"200","total":"1","data":[{"offsetId":"1"}]})") << "1 of 1";
    // An empty list does not imply a total of zero; without a total the page is refused.
    QTest::newRow("data a list without total") << body(R"({"code":200,"data":[]})") << malformed;
    QTest::newRow("negative total") << body(R"({"code":200,"data":{"rows":[],"total":-1}})") << malformed;
    // 1.0 equals 1 but is written as a fraction, and the total must be an integer in the JSON
    // itself.
    QTest::newRow("total with a point")
        << body(R"({"code":200,"data":{"rows":[],"total":1.0}})") << malformed;
    // The page itself is well formed here, so the failure is the general one for a response and
    // not the one for paging.
    QTest::newRow("a row that is no object")
        << body(R"({"code":200,"data":{"rows":[3],"total":1}})") << "format: 同行看板响应格式异常";
}

void TestAvOffsetDashboardApi::pageShapes()
{
    QFETCH(OrderedJson, reply);
    OffsetTestWorld world;
    // Replaces the whole answer of the records route, so the seeded records play no part.
    world.reply("GET /av/offset-dashboard/records", reply);
    const auto page = awaitOutcome(world.repository().records(1));
    const QString outcome =
        page.value ? QStringLiteral("%1 of %2").arg(page.value->rows.size()).arg(page.value->total)
                   : failureOf(page.error);
    QTEST(outcome, "outcome");
    // Checked for the malformed replies too, since the request is the same whatever comes back. A
    // records page has 10 rows, against 200 for the whole-list reads.
    QCOMPARE(world.requests("GET", "/records").back().query,
             (ServiceFields{{"pageNum", "1"}, {"pageSize", "10"}}));
}

void TestAvOffsetDashboardApi::envelopes_data()
{
    QTest::addColumn<OrderedJson>("reply");
    QTest::addColumn<QString>("failure");
    QTest::newRow("code as text") << body(R"({"code":"200","data":{}})") << "none";
    // A missing code counts as a failure even when data is there, and the service's message is
    // passed on.
    QTest::newRow("no code, a message") << body(R"({"msg":"服务维护","data":{}})") << "api: 服务维护";
    QTest::newRow("no code, no message") << body(R"({"data":{}})") << "api: 同行看板查询失败";
    // The fallback text is for a missing message only. An empty one is kept, which leaves nothing
    // after "api: ".
    QTest::newRow("an empty message") << body(R"({"code":500,"msg":""})") << "api: ";
    // The code says success, so this is a format failure and not an api one.
    QTest::newRow("data no object") << body(R"({"code":200,"data":[]})") << "format: 同行看板响应格式异常";
}

void TestAvOffsetDashboardApi::envelopes()
{
    QFETCH(OrderedJson, reply);
    OffsetTestWorld world;
    world.reply("GET /av/offset-dashboard/summary", reply);
    // A call that succeeds has no error, which reads as "none" in the failure column.
    QTEST(failureOf(awaitOutcome(world.repository().summary({})).error), "failure");
}

void TestAvOffsetDashboardApi::amountsAreKeptAsTheyCame()
{
    OffsetDashboardRoutesSeed seed;
    // One row for each form an amount may have: a number, a text with a trailing zero, null, and
    // an exponent. The expected text shows that none is rounded or rewritten: "12.50" keeps its
    // zero and "1e3" does not become 1000.
    seed.projects = {offsetProjectRecord("1", "7", "甲", 1200), offsetProjectRecord("2", "7", "甲", "12.50"),
                     offsetProjectRecord("3", "7", "甲", nullptr),
                     offsetProjectRecord("4", "7", "甲", "1e3")};
    // The text "true" and not the JSON value, to show that it is not converted.
    seed.projects[0]["selectable"] = "true";
    OffsetTestWorld world(seed);
    const auto projects = awaitOutcome(world.repository().projects({}));
    QVERIFY2(projects.value, qPrintable(failureMessage(projects.error)));
    QCOMPARE(amountsOf(*projects.value), QStringLiteral("1200|12.50|<none>|1e3"));
    // Only a JSON true marks a row selectable.
    QVERIFY(!projects.value->front().selectable);
    QVERIFY(projects.value->at(1).selectable);

    for (const OrderedJson &bad : {OrderedJson("abc"), OrderedJson("NaN"), OrderedJson("1,000")}) {
        // The world took a copy of the seed, so the change has to go through the routes. It hits
        // the third row, whose null was accepted above, and one bad amount is enough to fail the
        // whole list.
        world.routes->change([&](OffsetDashboardRoutesSeed &s) { s.projects[2]["projectAmount"] = bad; });
        QCOMPARE(failureOf(awaitOutcome(world.repository().projects({})).error),
                 QStringLiteral("format: 金额格式异常"));
    }
}

void TestAvOffsetDashboardApi::recordItems_data()
{
    QTest::addColumn<OrderedJson>("items");
    QTest::addColumn<QString>("outcome");
    // A default-built value is JSON null, so the record carries a null for its items, which reads
    // as an empty list. A text in the same place is refused.
    QTest::newRow("missing items") << OrderedJson() << "0 items";
    QTest::newRow("two items in order")
        << body(
               R"([{"sourceId":5,"sideType":"project","sourceAmount":"1"},{"sideType":"payable","recordKey":"K"}])")
        << "2 items";
    QTest::newRow("items a text") << OrderedJson("x") << "format: 同行看板响应格式异常";
    QTest::newRow("an item no object") << body(R"([1])") << "format: 同行看板响应格式异常";
    QTest::newRow("an item's offset amount no number")
        << body(R"([{"sideType":"project","offsetAmount":"many"}])") << "format: 金额格式异常";
}

void TestAvOffsetDashboardApi::recordItems()
{
    QFETCH(OrderedJson, items);
    OffsetDashboardRoutesSeed seed;
    // The record has the id the test asks for, so the identity check passes and the outcome
    // depends on the items alone.
    seed.records = {{{"offsetId", "9"}, {"items", items}}};
    OffsetTestWorld world(seed);
    const auto detail = awaitOutcome(world.repository().detail(QStringLiteral("9")));
    QTEST(detail.value ? QStringLiteral("%1 items").arg(detail.value->items.size()) : failureOf(detail.error),
          "outcome");
}

void TestAvOffsetDashboardApi::detailChecksItsId()
{
    OffsetTestWorld world;
    // An id of blanks is refused as an argument before anything is sent.
    QCOMPARE(failureOf(awaitOutcome(world.repository().detail(QStringLiteral("  "))).error),
             QStringLiteral("argument: 缺少冲账记录身份"));
    // The log also holds requests from outside the dashboard, so it is searched by prefix: rfind
    // from position 0 returns 0 only for a path that starts with it.
    for (const ServiceRequest &request : world.fixture.service.requests()) {
        QVERIFY(request.path.rfind("/av/offset-dashboard", 0) != 0);
    }
    // The reply is valid in itself but belongs to another record, so only comparing the ids can
    // catch it.
    world.reply("GET /av/offset-dashboard/records/8001", body(R"({"code":200,"data":{"offsetId":"8002"}})"));
    QCOMPARE(failureOf(awaitOutcome(world.repository().detail(QStringLiteral("8001"))).error),
             QStringLiteral("format: 冲账记录身份不一致"));
    // The id goes as one encoded segment.
    awaitOutcome(world.repository().detail(QStringLiteral("a/b")));
    QCOMPARE(QString::fromStdString(world.fixture.service.requests().back().target),
             QStringLiteral("/av/offset-dashboard/records/a%2Fb"));
}

void TestAvOffsetDashboardApi::savedIds_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<OrderedJson>("reply");
    QTest::addColumn<QString>("outcome");
    // The id may be data itself, as a number, or a field of it, as a text whose blanks are
    // trimmed.
    QTest::newRow("submit: a bare number") << false << body(R"({"code":200,"data":9001})") << "9001";
    QTest::newRow("submit: an id with blanks")
        << false << body(R"({"code":200,"data":{"offsetId":" 77 "}})") << "77";
    QTest::newRow("submit: no id") << false << body(R"({"code":200,"data":null})")
                                   << "format: 同行看板保存响应缺少冲账身份";
    // An update knows its id already, so a reply without one falls back to 8001. A submit has no
    // such id, and the same reply fails in the row above.
    QTest::newRow("update: no id keeps its own") << true << body(R"({"code":200,"data":null})") << "8001";
    QTest::newRow("update: refused") << true << body(R"({"code":500})") << "api: 同行看板保存失败";
}

void TestAvOffsetDashboardApi::savedIds()
{
    QFETCH(bool, update);
    QFETCH(OrderedJson, reply);
    OffsetTestWorld world;
    world.reply(update ? "PUT /av/offset-dashboard/records" : "POST /av/offset-dashboard/submit", reply);
    // The update command extends the submit command, so one object serves both calls. Its id is
    // filled only for an update.
    AvOffsetUpdateCommand command;
    command.offsetId = update ? QStringLiteral("8001") : QString();
    const auto saved = update ? awaitOutcome(world.repository().update(command))
                              : awaitOutcome(world.repository().submit(command));
    QTEST(saved.value ? *saved.value : failureOf(saved.error), "outcome");
}

void TestAvOffsetDashboardApi::bodiesKeepTheirKeyOrder()
{
    OffsetTestWorld world;
    AvOffsetSubmitCommand submit;
    submit.peerProfileId = QStringLiteral("7001");
    submit.projectIds = {QStringLiteral("2101")};
    submit.payableRecordKeys = {QStringLiteral("K-1"), QStringLiteral("K-2")};
    // A remark of blanks is left out of the body, as the expected text shows, and so is the
    // attachment that was never set.
    submit.remark = QStringLiteral("   ");
    QVERIFY(!awaitOutcome(world.repository().submit(submit)).error);
    // Compared as dumped text, because the order of the keys is part of the check and comparing
    // field by field would miss it.
    QCOMPARE(QString::fromStdString(world.requests("POST", "/submit").back().json().dump()),
             QStringLiteral(
                 R"({"peerProfileId":"7001","projectIds":["2101"],"payableRecordKeys":["K-1","K-2"]})"));
    AvOffsetUpdateCommand update;
    // Assigns only the base part, which copies the fields shared with the submit and leaves those
    // of the update itself alone. The remark is set again below because the blank one came along.
    static_cast<AvOffsetSubmitCommand &>(update) = submit;
    update.offsetId = QStringLiteral("8001");
    update.remark = QStringLiteral(" 差额 ");
    update.attachmentUrl = QStringLiteral("  oss/a.pdf ");
    QVERIFY(!awaitOutcome(world.repository().update(update)).error);
    QCOMPARE(
        QString::fromStdString(world.requests("PUT", "/records").back().json().dump()),
        QStringLiteral(R"({"offsetId":"8001","peerProfileId":"7001","projectIds":["2101"],)"
                       R"("payableRecordKeys":["K-1","K-2"],"remark":"差额","attachmentUrl":"oss/a.pdf"})"));
}

void TestAvOffsetDashboardApi::scopedRefusesAnotherDomain()
{
    ApiFixture fixture{LocalService::Protocol::Http};
    QVERIFY(fixture.signIn());
    // The refusal is thrown by scoped() itself, not by a later call. The rights are passed empty
    // because the scope alone is enough to be refused.
    try {
        AvOffsetDashboardRepository::scoped({}, {}, *fixture.scope(), *fixture.registry,
                                            fixture.client.get());
        QFAIL("a factory scope was taken");
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), QStringLiteral("同行看板需要 AV 管理会话"));
    }
}

void TestAvOffsetDashboardApi::rightsAreCheckedAroundEachCall()
{
    OffsetTestWorld world;
    world.mayView = false;
    QCOMPARE(failureOf(awaitOutcome(world.repository().summary({})).error),
             QStringLiteral("state: 当前无权查看同行看板，请重新进入"));
    // The message alone would not show when the right was checked; a count of zero proves that
    // nothing was sent.
    QCOMPARE(world.count("GET", "/summary"), std::size_t(0));
    world.mayView = true;
    world.maySubmit = false;
    QCOMPARE(failureOf(awaitOutcome(world.repository().submit({})).error),
             QStringLiteral("state: 当前无权提交同行冲账"));
    QCOMPARE(world.count("POST", "/submit"), std::size_t(0));

    // The right gone while the request ran: the reply is dropped although the service stored it.
    world.maySubmit = true;
    // Counts how often the submit right is asked for. The first answer, before the request, is yes
    // and any later one is no, which stands for a right lost while the request ran.
    int asked = 0;
    const auto repository = AvOffsetDashboardRepository::scoped(
        [] { return true; }, [&asked] { return asked++ == 0; }, *world.fixture.scope(),
        *world.fixture.registry, world.fixture.client.get());
    AvOffsetSubmitCommand command;
    command.projectIds = {QStringLiteral("2101")};
    QCOMPARE(failureOf(awaitOutcome(repository.submit(command)).error),
             QStringLiteral("state: 当前无权提交同行冲账"));
    // The failure text is the same as for a submit refused at the start, so the count of one is
    // what tells the two cases apart.
    QCOMPARE(world.count("POST", "/submit"), std::size_t(1));
}

void TestAvOffsetDashboardApi::wholeListsReadInPagesOf200_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("outcome");
    // 450 rows take pages of 200, 200 and 50.
    QTest::newRow("450 rows in three reads") << ""
                                             << "450 rows, 3 reads";
    QTest::newRow("the total changes") << "total"
                                       << "state: 查询期间数据已变化，请重试";
    QTest::newRow("a key read twice") << "repeat"
                                      << "format: 同行看板数据身份异常";
    // The total stays at 450 but only 400 rows arrive, so the read fails and does not return a
    // short list.
    QTest::newRow("an empty third page") << "empty"
                                         << "state: 同行看板数据不完整，请重试";
}

void TestAvOffsetDashboardApi::wholeListsReadInPagesOf200()
{
    QFETCH(QString, change);
    OffsetDashboardRoutesSeed seed;
    for (int i = 1; i <= 450; ++i) {
        // Keys run from K1 to K450, so the rows are distinct unless a case changes one.
        seed.payables.push_back(offsetPayableRecord("K" + std::to_string(i), "7001", "恒通", "1"));
    }
    if (change == QLatin1String("repeat")) {
        // Index 300 lies on the second page and K1 on the first, so the repeat shows only when
        // keys are compared across pages.
        seed.payables[300]["recordKey"] = "K1";
    }
    // Pages 1 and 2 as stored; page 3 answered with another total, or with no rows.
    if (change == QLatin1String("total") || change == QLatin1String("empty")) {
        // Both cases send no rows. With 451 the changed total is what gets reported, ahead of the
        // missing rows.
        seed.payablePageReplies[3] = ServiceBody::ok(
            {{"rows", OrderedJson::array()}, {"total", change == QLatin1String("total") ? 451 : 450}});
    }
    OffsetTestWorld world(seed);
    const auto read = awaitOutcome(world.repository().payables({}));
    const QString outcome = read.value ? QStringLiteral("%1 rows, %2 reads")
                                             .arg(read.value->size())
                                             .arg(world.count("GET", "/payable/list"))
                                       : failureOf(read.error);
    QTEST(outcome, "outcome");
}

// The Q_OBJECT class is defined in this source file, so its moc output is included below it.
APP_TEST_GUILESS_MAIN(TestAvOffsetDashboardApi)
#include "test_av_offset_dashboard_api.moc"
