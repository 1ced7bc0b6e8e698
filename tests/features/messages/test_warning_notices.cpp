/*
 * Runs the factory and AV warning repositories against a local HTTP service and checks the
 * requests they send, how they read replies and which errors they raise. A test fills a
 * MessageSeed with rows or a fixed reply, builds a WarningWorld from it, which installs the routes
 * and signs in, then awaits a repository call and compares its outcome with the recorded request.
 * The seed has to be complete before the world takes it, while faults are added to the running
 * service afterwards. The factory tests pin down tolerant reading. The AV tests pin down strict
 * reading and a set of visible ids, filled by the latest page, that decides which notices may be
 * written.
 */
#include "core/errors.h"
#include "features/messages/av_warning_notice_repository.h"
#include "features/messages/work_notice_api.h"
#include "features/messages/work_notice_repository.h"

#include "service/message_routes.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

using ordered_json = nlohmann::ordered_json;

namespace {

// Serves as the request path in the log and for faults, and as the tail of the seed's reply key,
// which is "GET " followed by this path.
const std::string noticePagePath = "/system/message/page";

// A signed-in client over the message routes, in one domain.
struct WarningWorld
{
    // The seed is taken by value and moved into the routes, so later edits to the caller's copy
    // change nothing. The sign-in result is stored instead of checked here because QVERIFY returns
    // from the function it stands in, which would leave the constructor but let the test run on.
    // Tests therefore check signedIn first.
    explicit WarningWorld(MessageSeed seed = {},
                          ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
        : fixture(LocalService::Protocol::Http)
    {
        routes = installMessageRoutes(fixture.service, std::move(seed));
        signedIn = fixture.signIn(QStringLiteral("access-1"), domain);
    }

    // Builds a new repository on each call, over the scope that is current at that moment.
    WorkNoticeRepository factory()
    {
        return WorkNoticeRepository(WorkNoticeApi::of(*fixture.client, fixture.scope()));
    }

    // The rights are passed as callbacks that read this world's flags, so a test can change
    // mayRead or mayDelete while a repository is in use, even in the middle of a call. The
    // callbacks hold a pointer to the world, which must outlive the repository. Both have the same
    // shape, so swapping them would still compile: the delete right comes first, the read right
    // second. The scope is dereferenced, so sign-in has to come before this.
    std::shared_ptr<AvWarningNoticeRepository> av()
    {
        return AvWarningNoticeRepository::scoped([this] { return mayDelete; }, [this] { return mayRead; },
                                                 *fixture.scope(), *fixture.registry, fixture.client.get());
    }

    // Returns the newest matching request, or nullopt if none was sent. Many tests dereference the
    // result directly, so they call this only after something that must have sent a request. A
    // path may end in "*" to match any id.
    std::optional<ServiceRequest> last(const std::string &method, const std::string &path) const
    {
        const auto requests = fixture.service.requests(method, path);
        if (requests.empty()) {
            return std::nullopt;
        }
        return requests.back();
    }
    // Has two uses: to prove that a refused call sent nothing, and to wait until a delayed request
    // has reached the service before the test changes a right.
    std::size_t count(const std::string &method, const std::string &path) const
    {
        return fixture.service.requestCount(method, path);
    }

    ApiFixture fixture;
    std::shared_ptr<MessageRoutesState> routes;
    bool signedIn = false;
    // Both rights start granted, so a test has to withdraw one to see a refusal.
    bool mayRead = true;
    bool mayDelete = true;
};

// Keeps the order in which the parameters were sent, so comparing with a list checks the order as
// well as the values. The pairs hold decoded text, such as "title=库存".
QStringList queryOf(const ServiceRequest &request)
{
    QStringList pairs;
    for (const auto &[key, value] : request.query) {
        pairs.append(QString::fromStdString(key + "=" + value));
    }
    return pairs;
}

QStringList idsOf(const WorkNoticePageResult &page)
{
    QStringList ids;
    for (const WorkNoticeItem &item : page.items) {
        ids.append(item.noticeId);
    }
    return ids;
}

// QSet has no fixed iteration order, so the ids are sorted before comparing. The sort is by text,
// which suits the ids of equal length used here.
QStringList sorted(const QSet<QString> &ids)
{
    QStringList list(ids.begin(), ids.end());
    list.sort();
    return list;
}

// The kind of a failure, for checking that format and state errors stay what they are.
QString kindOf(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined, so the case without an error is answered
    // first.
    if (!error) {
        return QStringLiteral("none");
    }
    // An exception_ptr can't be inspected directly, so it is rethrown and sorted by handler. The
    // first matching handler wins: a type derived from another in this list must stay above its
    // base.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &) {
        return QStringLiteral("api");
    } catch (const FormatError &) {
        return QStringLiteral("format");
    } catch (const StateError &) {
        return QStringLiteral("state");
    } catch (const ArgumentError &) {
        return QStringLiteral("argument");
    } catch (const TypeError &) {
        return QStringLiteral("type");
    } catch (...) {
        return QStringLiteral("other");
    }
}

// Gives an unread AV row. Tests that need a read one overwrite readFlag on the result.
ordered_json avRow(const std::string &id, const std::string &title = "库存低于安全线")
{
    return systemMessageRow(id, "av_warning", title, "线阵音箱 LA-12 库存 2 只，低于安全库存 4 只",
                            "2026-12-10 08:00:00");
}

// Replies are written as JSON text because the tests depend on the exact JSON type: 2, 2.0 and "2"
// are three different inputs and lead to different results.
ordered_json body(const char *text)
{
    return ServiceBody::parse(text);
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first, to supply the
// rows for the test of the same name. Each test builds its own world, so no rows, rights or faults
// carry over from one to the next.
class TestWarningNotices final : public QObject
{
    Q_OBJECT

private slots:
    void factoryQueryOrder();
    void factoryRows_data();
    void factoryRows();
    void factoryBodies_data();
    void factoryBodies();
    void factoryUnreadCount_data();
    void factoryUnreadCount();
    void factoryWrites();
    void avNeedsAvSession();
    void avPageQueryAndVisibleIds();
    void avRowsAreStrict_data();
    void avRowsAreStrict();
    void avPageChecks_data();
    void avPageChecks();
    void avUnreadCount_data();
    void avUnreadCount();
    void avWritesOnlyVisibleIds();
    void avVisibleIdsOfLatestPageOnly();
    void avLostAccessForgetsIds();
    void avChangeDuringCallDropsReply();
    void avDeleteNeedsRights();
};

// The query fields are set in a different order from the one expected, which shows that the
// repository fixes the order itself: paging, title, source type, read flag, then the two times
// under params[...]. The title is trimmed, so "  库存 " is sent as "库存".
void TestWarningNotices::factoryQueryOrder()
{
    WarningWorld world;
    QVERIFY(world.signedIn);
    SystemMessagePageQuery query;
    query.beginTime = QStringLiteral("2026-12-01 00:00:00");
    query.endTime = QStringLiteral("2026-12-31 23:59:59");
    query.pageNum = 2;
    query.pageSize = 10;
    query.readFlag = QStringLiteral("0");
    query.sourceType = QStringLiteral("erp_warning");
    query.title = QStringLiteral("  库存 ");
    QVERIFY(!awaitOutcome(world.factory().systemMessagePage(query)).error);
    QCOMPARE(queryOf(*world.last("GET", noticePagePath)),
             QStringList({"pageNum=2", "pageSize=10", "title=库存", "sourceType=erp_warning", "readFlag=0",
                          "params[beginTime]=2026-12-01 00:00:00", "params[endTime]=2026-12-31 23:59:59"}));

    // A title of blanks is trimmed to nothing and left out, as is a null begin time. Only the
    // default paging remains, so the factory repository adds no source type of its own to a page
    // query.
    SystemMessagePageQuery bare;
    bare.title = QStringLiteral("   ");
    bare.beginTime = QString();
    QVERIFY(!awaitOutcome(world.factory().systemMessagePage(bare)).error);
    QCOMPARE(queryOf(*world.last("GET", noticePagePath)), QStringList({"pageNum=1", "pageSize=10"}));
}

// The first column is JSON text, so R"("1")" stands for a string and "1" for a number. The text
// "1" and a number equal to 1 count as read. The other values here, even true and 2, fall back to
// 0 without an error.
void TestWarningNotices::factoryRows_data()
{
    QTest::addColumn<QString>("readFlag");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("text 1") << R"("1")" << qint64(1);
    QTest::newRow("number 1") << "1" << qint64(1);
    QTest::newRow("number 1.0") << "1.0" << qint64(1);
    QTest::newRow("text true") << R"("true")" << qint64(0);
    QTest::newRow("boolean true") << "true" << qint64(0);
    QTest::newRow("number 2") << "2" << qint64(0);
    QTest::newRow("text 0") << R"("0")" << qint64(0);
    QTest::newRow("null") << "null" << qint64(0);
}

void TestWarningNotices::factoryRows()
{
    QFETCH(QString, readFlag);
    MessageSeed seed;
    ordered_json row =
        systemMessageRow("9001", "erp_warning", "项目付款超期", "张江三号楼精装修付款已超期 3 天",
                         "2026-12-10 08:00:00", "/finance/project-payment");
    // Parsing the column keeps its JSON type. Assigning the QString's text would turn each case
    // into a string.
    row["readFlag"] = ServiceBody::parse(readFlag.toStdString());
    // The second entry is not an object. It is dropped from the items but still counted in the
    // service's total, hence one item and a total of 2 below.
    seed.warnings = {row, "not a row"};
    WarningWorld world(seed);
    QVERIFY(world.signedIn);

    const auto outcome = awaitOutcome(world.factory().systemMessagePage({}));
    QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(outcome.value->items.size(), 1);
    QCOMPARE(outcome.value->total, qint64(2));
    const WorkNoticeItem &item = outcome.value->items.at(0);
    // QTEST compares with the named column of the current data row, here the normalised 0 or 1.
    QTEST(item.readFlag, "expected");
    QCOMPARE(item.noticeId, QStringLiteral("9001"));
    QCOMPARE(item.noticeType, QStringLiteral("erp_warning"));
    QCOMPARE(item.sourceType, QStringLiteral("erp_warning"));
    QCOMPARE(item.title, QStringLiteral("项目付款超期"));
    // The row was seeded with a route, so the item carries target parameters that repeat its id.
    // They are checked for presence before being dereferenced.
    QVERIFY(item.targetParams);
    QCOMPARE(item.targetParams->route, std::optional<QString>(QStringLiteral("/finance/project-payment")));
    QCOMPARE(item.targetParams->noticeId, QStringLiteral("9001"));
}

// An empty error means the call must succeed, and then ids and total are compared. Otherwise the
// message is compared, along with the code unless it is -1, which marks a failure whose code isn't
// checked.
void TestWarningNotices::factoryBodies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<qint64>("total");
    QTest::newRow("no code is a success")
        << R"({"rows":[{"messageId":1,"sourceType":"erp_warning"}],"total":5})"
        << "" << 0 << QStringList{"1"} << qint64(5);
    // This row shows two fallbacks: the code "ok" is treated as success, and the missing total is
    // replaced by the number of rows, 2.
    QTest::newRow("unparsable text code reads as 0")
        << R"({"code":"ok","rows":[{"messageId":"a"},{"messageId":"b"}]})"
        << "" << 0 << QStringList{"a", "b"} << qint64(2);
    // Rows of the wrong type read as an empty list here. The AV repository refuses such a reply.
    QTest::newRow("rows not a list") << R"({"code":200,"rows":"x","total":0})"
                                     << "" << 0 << QStringList() << qint64(0);
    QTest::newRow("failure without msg") << R"({"code":500})"
                                         << "获取站内信失败" << 500 << QStringList() << qint64(0);
    // A code sent as text is still read as a number, so "403" comes out as 403, and the service's
    // own message takes the place of the default one.
    QTest::newRow("failure with msg") << R"({"code":"403","msg":"没有站内信权限"})"
                                      << "没有站内信权限" << 403 << QStringList() << qint64(0);
    // A missing total has a fallback, but one of the wrong type fails the whole page.
    QTest::newRow("text total") << R"({"code":200,"rows":[],"total":"5"})"
                                << "数据解析失败，请稍后重试" << -1 << QStringList() << qint64(0);
}

void TestWarningNotices::factoryBodies()
{
    QFETCH(QString, reply);
    QFETCH(QString, error);
    QFETCH(int, code);
    MessageSeed seed;
    // A fixed reply under this key is sent instead of a page built from the seeded rows, so
    // malformed bodies can be tested.
    seed.replies["GET " + noticePagePath] = body(reply.toUtf8().constData());
    WarningWorld world(seed);
    QVERIFY(world.signedIn);

    const auto outcome = awaitOutcome(world.factory().systemMessagePage({}));
    QVERIFY(outcome.done);
    if (!error.isEmpty()) {
        QCOMPARE(AppError::messageOf(outcome.error), error);
        if (code != -1) {
            QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(code));
        }
        // A failed outcome has no page to read, so the failure cases must leave before the value
        // is dereferenced.
        return;
    }
    QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
    QTEST(idsOf(*outcome.value), "ids");
    QTEST(outcome.value->total, "total");
}

// The factory count is the total of a page query, so the rows in these replies don't matter. The
// total must be a whole number of zero or more: 2.0 passes as 2, while 2.5, -1 and "3" are
// refused.
void TestWarningNotices::factoryUnreadCount_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("error");
    QTest::newRow("integer") << R"({"code":200,"rows":[],"total":3})" << qint64(3) << "";
    QTest::newRow("whole float, no code") << R"({"rows":[],"total":2.0})" << qint64(2) << "";
    QTest::newRow("fraction") << R"({"code":200,"total":2.5})" << qint64(0) << "预警未读数量响应异常";
    QTest::newRow("negative") << R"({"code":200,"total":-1})" << qint64(0) << "预警未读数量响应异常";
    QTest::newRow("text") << R"({"code":200,"total":"3"})" << qint64(0) << "预警未读数量响应异常";
    // Unlike the page call, the count has no fallback to the number of rows: a missing total is an
    // error.
    QTest::newRow("missing") << R"({"code":200,"rows":[]})" << qint64(0) << "预警未读数量响应异常";
    // An empty msg is treated like a missing one and gives way to the default text.
    QTest::newRow("failed body") << R"({"code":500,"msg":""})" << qint64(0) << "获取站内信失败";
}

void TestWarningNotices::factoryUnreadCount()
{
    QFETCH(QString, reply);
    QFETCH(QString, error);
    MessageSeed seed;
    seed.replies["GET " + noticePagePath] = body(reply.toUtf8().constData());
    WarningWorld world(seed);
    QVERIFY(world.signedIn);

    const auto outcome = awaitOutcome(world.factory().warningUnreadCount());
    // The query is compared before the outcome, so it is checked for the failing replies too. It
    // asks for unread factory warnings with a page size of 1, since just the total is needed.
    QCOMPARE(queryOf(*world.last("GET", noticePagePath)),
             QStringList({"pageNum=1", "pageSize=1", "sourceType=erp_warning", "readFlag=0"}));
    if (!error.isEmpty()) {
        QCOMPARE(failureMessage(outcome.error), error);
        return;
    }
    QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
    QTEST(*outcome.value, "count");
}

// Checks the two write calls through their effect on the unread count. Two unread rows become 1
// after one is marked read and 0 after all are.
void TestWarningNotices::factoryWrites()
{
    MessageSeed seed;
    seed.warnings = {
        systemMessageRow("a/1", "erp_warning", "库存预警", "膨胀螺栓 M12 库存不足", "2026-12-10 08:00:00"),
        systemMessageRow("9002", "erp_warning", "付款预警", "张江三号楼精装修付款超期",
                         "2026-12-09 08:00:00")};
    WarningWorld world(seed);
    QVERIFY(world.signedIn);
    const WorkNoticeRepository repository = world.factory();

    QVERIFY(!awaitOutcome(repository.readSystemMessage(QStringLiteral("a/1"))).error);
    QCOMPARE(QString::fromStdString(world.last("PUT", "/system/message/read/*")->target),
             QStringLiteral("/system/message/read/a%2F1"));
    QCOMPARE(awaitOutcome(repository.warningUnreadCount()).value, std::optional<qint64>(1));
    QVERIFY(!awaitOutcome(repository.readAllSystemMessages()).error);
    QCOMPARE(QString::fromStdString(world.last("PUT", "/system/message/readAll")->target),
             QStringLiteral("/system/message/readAll"));
    QCOMPARE(awaitOutcome(repository.warningUnreadCount()).value, std::optional<qint64>(0));

    // From here the service answers with code 500 and an empty message, so the text must come from
    // the repository. Each write has its own default, and the service's code is still kept on the
    // error.
    world.fixture.service.fault("PUT", "/system/message/read/*", Fault::envelopeCode(500, ""));
    const auto read = awaitOutcome(repository.readSystemMessage(QStringLiteral("9002")));
    QCOMPARE(failureMessage(read.error), QStringLiteral("标记已读失败"));
    QCOMPARE(bodyCodeOf(read.error), std::optional<int>(500));
    world.fixture.service.fault("PUT", "/system/message/readAll", Fault::envelopeCode(500, ""));
    QCOMPARE(failureMessage(awaitOutcome(repository.readAllSystemMessages()).error),
             QStringLiteral("全部标记已读失败"));
}

// The domain is checked when the repository is created. The error is thrown directly from av() and
// not delivered through an awaited outcome, so the test needs a plain try block.
void TestWarningNotices::avNeedsAvSession()
{
    WarningWorld world;
    QVERIFY(world.signedIn);
    try {
        world.av();
        QFAIL("a factory scope was accepted");
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), QStringLiteral("AV 预警需要 AV 管理会话"));
    }
}

// Follows the visible ids across two page calls, and shows that an invalid query is refused before
// it is sent.
void TestWarningNotices::avPageQueryAndVisibleIds()
{
    MessageSeed seed;
    ordered_json read = avRow("7002", "设备归还逾期");
    read["readFlag"] = "1";
    read["readTime"] = "2026-12-10 09:00:00";
    seed.warnings = {avRow("7001"), read};
    WarningWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    const auto repository = world.av();

    SystemMessagePageQuery query;
    // The caller's source type is overridden: the request below carries av_warning. The order also
    // differs from the factory query, with the source type ahead of the title.
    query.sourceType = QStringLiteral("erp_warning");
    query.title = QStringLiteral(" 逾期 ");
    query.readFlag = QStringLiteral("1");
    query.beginTime = QStringLiteral("2026-12-01 00:00:00");
    query.endTime = QStringLiteral("2026-12-31 23:59:59");
    const auto filtered = awaitOutcome(repository->systemMessagePage(query));
    QVERIFY2(!filtered.error, qPrintable(failureMessage(filtered.error)));
    QCOMPARE(queryOf(*world.last("GET", noticePagePath)),
             QStringList({"pageNum=1", "pageSize=10", "sourceType=av_warning", "title=逾期", "readFlag=1",
                          "params[beginTime]=2026-12-01 00:00:00", "params[endTime]=2026-12-31 23:59:59"}));
    // Row 7002 alone is read and has 逾期 in its title, so it is the one item left by the filter.
    QCOMPARE(idsOf(*filtered.value), QStringList({"7002"}));
    const WorkNoticeItem &item = filtered.value->items.at(0);
    QCOMPARE(item.noticeType, QStringLiteral("av_warning"));
    QCOMPARE(item.readFlag, qint64(1));
    QCOMPARE(item.readTime, QStringLiteral("2026-12-10 09:00:00"));
    QVERIFY(!item.targetParams);
    QVERIFY(!item.hasActionList);
    QCOMPARE(sorted(repository->visibleIds()), QStringList({"7002"}));

    const auto all = awaitOutcome(repository->systemMessagePage({}));
    QCOMPARE(idsOf(*all.value), QStringList({"7001", "7002"}));
    QCOMPARE(all.value->total, qint64(2));
    // A new page replaces the visible ids with its own: {7002} after the filtered page, {7001,
    // 7002} after the full one.
    QCOMPARE(sorted(repository->visibleIds()), QStringList({"7001", "7002"}));

    SystemMessagePageQuery invalid;
    invalid.readFlag = QStringLiteral("true");
    const auto refused = awaitOutcome(repository->systemMessagePage(invalid));
    QCOMPARE(kindOf(refused.error), QStringLiteral("argument"));
    QCOMPARE(failureMessage(refused.error), QStringLiteral("预警查询参数无效"));
    // Resets the query so that the page size is its one remaining fault. Otherwise the read flag
    // would still cause the refusal.
    invalid = {};
    invalid.pageSize = 0;
    QCOMPARE(failureMessage(awaitOutcome(repository->systemMessagePage(invalid)).error),
             QStringLiteral("预警查询参数无效"));
    // The two valid calls account for both requests, so neither invalid query reached the service.
    QCOMPARE(world.count("GET", noticePagePath), std::size_t(2));
}

// Each row breaks one rule for a single notice, except the first, which must pass. An empty error
// column marks that case.
void TestWarningNotices::avRowsAreStrict_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("error");
    // Valid values for the text fields, shared by the rows that test something else, so that a
    // failure can be traced to the id, source type, read flag or read time.
    const QString good = QStringLiteral(R"("title":"t","content":"c","createTime":"2026-12-10 08:00:00")");
    // An integer id is accepted and turned into text, so 7001 appears as "7001" in the result.
    QTest::newRow("integer id")
        << QStringLiteral(R"({"messageId":7001,"sourceType":"av_warning","readFlag":0,%1})").arg(good) << "";
    QTest::newRow("not a map") << R"("7001")"
                               << "AV 预警行格式异常";
    QTest::newRow("id mixing digits and letters")
        << QStringLiteral(R"({"messageId":"70a1","sourceType":"av_warning","readFlag":"0",%1})").arg(good)
        << "AV 预警身份或阅读状态异常";
    QTest::newRow("negative id")
        << QStringLiteral(R"({"messageId":-7,"sourceType":"av_warning","readFlag":0,%1})").arg(good)
        << "AV 预警身份或阅读状态异常";
    QTest::newRow("factory source type")
        << QStringLiteral(R"({"messageId":"7001","sourceType":"erp_warning","readFlag":0,%1})").arg(good)
        << "AV 预警身份或阅读状态异常";
    QTest::newRow("read flag true")
        << QStringLiteral(R"({"messageId":"7001","sourceType":"av_warning","readFlag":true,%1})").arg(good)
        << "AV 预警身份或阅读状态异常";
    // The factory repository takes 1.0 as read. Here the flag must not be a fraction type, even
    // when its value is whole.
    QTest::newRow("read flag 1.0")
        << QStringLiteral(R"({"messageId":"7001","sourceType":"av_warning","readFlag":1.0,%1})").arg(good)
        << "AV 预警身份或阅读状态异常";
    // Both title and content are wrong here, and the expected message names title, so this also
    // fixes the order of the checks.
    QTest::newRow("title a number")
        << R"({"messageId":"7001","sourceType":"av_warning","readFlag":0,"title":5,"content":null,"createTime":"x"})"
        << "AV 预警字段异常：title";
    QTest::newRow("content null")
        << R"({"messageId":"7001","sourceType":"av_warning","readFlag":0,"title":"t","content":null,"createTime":"x"})"
        << "AV 预警字段异常：content";
    QTest::newRow("create time missing")
        << R"({"messageId":"7001","sourceType":"av_warning","readFlag":0,"title":"t","content":"c"})"
        << "AV 预警字段异常：createTime";
    // The read time may be left out, as the first row does, but must be text when it is present.
    QTest::newRow("read time a number")
        << QStringLiteral(R"({"messageId":"7001","sourceType":"av_warning","readFlag":1,"readTime":5,%1})")
               .arg(good)
        << "AV 预警已读时间异常";
}

// The row under test comes second, after a valid one. This shows that a single bad row rejects the
// whole page instead of being skipped as in the factory repository.
void TestWarningNotices::avRowsAreStrict()
{
    QFETCH(QString, row);
    QFETCH(QString, error);
    MessageSeed seed;
    // Sent as the page whatever the query, so rows of another source type reach the client too.
    seed.replies["GET " + noticePagePath] =
        ServiceBody::page(ordered_json::array({avRow("7002"), ServiceBody::parse(row.toStdString())}), 2);
    WarningWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    const auto repository = world.av();

    const auto outcome = awaitOutcome(repository->systemMessagePage({}));
    if (error.isEmpty()) {
        QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
        QCOMPARE(idsOf(*outcome.value), QStringList({"7002", "7001"}));
        return;
    }
    QCOMPARE(kindOf(outcome.error), QStringLiteral("format"));
    QCOMPARE(failureMessage(outcome.error), error);
    // The whole page is refused: nothing becomes visible.
    QVERIFY(repository->visibleIds().isEmpty());
}

// These cases break the page as a whole while its rows stay valid. The kind column separates a
// malformed reply ("format") from one the service reports as failed ("api").
void TestWarningNotices::avPageChecks_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    // The create time "x" gets through, so this field is checked for being text and not for being
    // a date.
    const QString row = QStringLiteral(
        R"({"messageId":"%1","sourceType":"av_warning","readFlag":"0","title":"t","content":"c","createTime":"x"})");
    const QString two = row.arg(QStringLiteral("1")) + QLatin1Char(',') + row.arg(QStringLiteral("2"));
    // The total counts notices across all pages, so 5 with two rows is valid. The code may be
    // text.
    QTest::newRow("text code 200") << QStringLiteral(R"({"code":"200","rows":[%1],"total":5})").arg(two) << ""
                                   << "";
    // QString::arg replaces both places marked %1, so the same row with id 1 appears twice. The
    // total of 5 is high enough that the repeated id is the one thing wrong.
    QTest::newRow("duplicate ids")
        << QStringLiteral(R"({"code":200,"rows":[%1,%1],"total":5})").arg(row.arg("1")) << "format"
        << "AV 预警分页身份异常";
    // Two rows can't belong to a total of 1, so the reply contradicts itself and is refused.
    QTest::newRow("total below rows")
        << QStringLiteral(R"({"code":200,"rows":[%1],"total":1})").arg(two) << "format"
        << "AV 预警分页身份异常";
    // A float is refused even when it is whole. The factory's unread count accepts 2.0.
    QTest::newRow("float total") << QStringLiteral(R"({"code":200,"rows":[%1],"total":2.0})").arg(two)
                                 << "format"
                                 << "预警通知数量格式异常";
    QTest::newRow("text total") << QStringLiteral(R"({"code":200,"rows":[%1],"total":"2"})").arg(two)
                                << "format"
                                << "预警通知数量格式异常";
    QTest::newRow("rows not a list") << R"({"code":200,"rows":{},"total":0})"
                                     << "format"
                                     << "AV 预警列表异常";
    // A reply without a code counts as a failure here, while the factory repository treats it as a
    // success.
    QTest::newRow("no code") << QStringLiteral(R"({"rows":[%1],"total":2})").arg(two) << "api"
                             << "预警通知请求失败";
    QTest::newRow("service message") << R"({"code":500,"msg":"预警服务维护中"})"
                                     << "api"
                                     << "预警服务维护中";
}

void TestWarningNotices::avPageChecks()
{
    QFETCH(QString, reply);
    QFETCH(QString, kind);
    QFETCH(QString, error);
    MessageSeed seed;
    seed.replies["GET " + noticePagePath] = body(reply.toUtf8().constData());
    WarningWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);

    // The repository is a temporary that lives to the end of this full expression, so the call is
    // awaited within it and not on a later line.
    const auto outcome = awaitOutcome(world.av()->systemMessagePage({}));
    if (error.isEmpty()) {
        QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
        QCOMPARE(outcome.value->total, qint64(5));
        return;
    }
    QCOMPARE(kindOf(outcome.error), kind);
    QCOMPARE(failureMessage(outcome.error), error);
    // The reply text decides which code is expected. The "api" case that contains a code uses 500.
    // The one without must report no code at all, not 0.
    if (kind == QLatin1String("api") && reply.contains(QLatin1String("\"code\""))) {
        QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(500));
    } else if (kind == QLatin1String("api")) {
        QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>());
    }
}

// The AV count has its own route and is read from data, not from a page total. Both 200 and the
// text "0" pass as success codes, and the count itself must be a JSON integer of zero or more.
void TestWarningNotices::avUnreadCount_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("error");
    QTest::newRow("integer") << R"({"code":200,"data":3})" << qint64(3) << "";
    QTest::newRow("zero, text code") << R"({"code":"0","data":0})" << qint64(0) << "";
    QTest::newRow("float") << R"({"code":200,"data":2.0})" << qint64(0) << "预警通知数量格式异常";
    QTest::newRow("negative") << R"({"code":200,"data":-1})" << qint64(0) << "预警通知数量格式异常";
    QTest::newRow("text") << R"({"code":200,"data":"3"})" << qint64(0) << "预警通知数量格式异常";
    QTest::newRow("no code") << R"({"data":3})" << qint64(0) << "预警通知请求失败";
}

void TestWarningNotices::avUnreadCount()
{
    QFETCH(QString, reply);
    QFETCH(QString, error);
    MessageSeed seed;
    seed.replies["GET /system/message/unreadCount"] = body(reply.toUtf8().constData());
    WarningWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);

    const auto outcome = awaitOutcome(world.av()->warningUnreadCount());
    // Checked ahead of the outcome, so the source type is confirmed for the failing replies as
    // well.
    QCOMPARE(queryOf(*world.last("GET", "/system/message/unreadCount")),
             QStringList({"sourceType=av_warning"}));
    if (!error.isEmpty()) {
        QCOMPARE(failureMessage(outcome.error), error);
        return;
    }
    QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
    QTEST(*outcome.value, "count");
}

// A notice can be marked read only if its id was on the latest page. Other ids are refused in the
// client, with no request sent.
void TestWarningNotices::avWritesOnlyVisibleIds()
{
    MessageSeed seed;
    seed.warnings = {avRow("7001"), avRow("7002"), avRow("7003")};
    WarningWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    const auto repository = world.av();

    // No page has been loaded yet, so the visible set is empty and even an id the service knows is
    // refused.
    const auto refused = awaitOutcome(repository->readSystemMessage(QStringLiteral("7001")));
    QCOMPARE(failureMessage(refused.error), QStringLiteral("无权操作此预警通知"));
    QCOMPARE(kindOf(refused.error), QStringLiteral("state"));
    QCOMPARE(world.count("PUT", "/system/message/read/*"), std::size_t(0));

    SystemMessagePageQuery firstTwo;
    // A page size of 2 brings in 7001 and 7002. 7003 exists on the service but stays out of the
    // visible set, so writing it is refused.
    firstTwo.pageSize = 2;
    QVERIFY(!awaitOutcome(repository->systemMessagePage(firstTwo)).error);
    QCOMPARE(failureMessage(awaitOutcome(repository->readSystemMessage(QStringLiteral("7003"))).error),
             QStringLiteral("无权操作此预警通知"));
    QCOMPARE(world.count("PUT", "/system/message/read/*"), std::size_t(0));

    QVERIFY(!awaitOutcome(repository->readSystemMessage(QStringLiteral("7001"))).error);
    QCOMPARE(QString::fromStdString(world.last("PUT", "/system/message/read/*")->target),
             QStringLiteral("/system/message/read/7001"));
    // Three unread rows less the one just read leaves 2. The count comes from the service and
    // includes 7003, which isn't visible.
    QCOMPARE(awaitOutcome(repository->warningUnreadCount()).value, std::optional<qint64>(2));

    // Marking all as read isn't limited to the visible ids: 7003 is covered too and the count
    // drops to 0. The source type in the query keeps the request to AV warnings.
    QVERIFY(!awaitOutcome(repository->readAllSystemMessages()).error);
    const auto readAll = world.last("PUT", "/system/message/readAll");
    QVERIFY(readAll);
    QCOMPARE(queryOf(*readAll), QStringList({"sourceType=av_warning"}));
    QVERIFY(readAll->body.empty() || readAll->body == "null");
    QCOMPARE(awaitOutcome(repository->warningUnreadCount()).value, std::optional<qint64>(0));

    // A refused write carries the service's message and code, with no text of its own.
    world.fixture.service.fault("PUT", "/system/message/read/*", Fault::envelopeCode(500, ""));
    // 7002 is already read by now but still visible, so the request goes out and meets the fault.
    const auto failed = awaitOutcome(repository->readSystemMessage(QStringLiteral("7002")));
    QCOMPARE(kindOf(failed.error), QStringLiteral("api"));
    QCOMPARE(failureMessage(failed.error), QString());
    QCOMPARE(bodyCodeOf(failed.error), std::optional<int>(500));
}

// Two page calls overlap and the older reply arrives last. The visible ids must follow the page
// requested last, not the reply received last.
void TestWarningNotices::avVisibleIdsOfLatestPageOnly()
{
    MessageSeed seed;
    seed.warnings = {avRow("7001"), avRow("7002"), avRow("7003")};
    WarningWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    const auto repository = world.av();

    // Holds back the reply to the first page so that the second can overtake it.
    world.fixture.service.fault("GET", noticePagePath, Fault::delay(400));
    SystemMessagePageQuery first;
    first.pageSize = 2;
    // The outcome is shared with the running call, which fills it in while the test goes on to
    // start the second one.
    auto slow = std::make_shared<Outcome<WorkNoticePageResult>>();
    auto slowTask = recordOutcome(repository->systemMessagePage(first), slow);
    // Waits until the first request has arrived, so that the order of the two requests is certain
    // before the second starts.
    QVERIFY(waitUntil([&] { return world.count("GET", noticePagePath) == 1; }));
    SystemMessagePageQuery second;
    second.pageNum = 2;
    second.pageSize = 2;
    const auto fast = awaitOutcome(repository->systemMessagePage(second));
    QVERIFY(waitUntil([&] { return slow->done; }));

    QVERIFY(!fast.error);
    QVERIFY(!slow->error);
    // The late reply is still delivered to its caller. It just doesn't touch the visible ids,
    // which stay at 7003, the single row on page 2 when three rows are split by two.
    QCOMPARE(idsOf(*slow->value), QStringList({"7001", "7002"}));
    QCOMPARE(sorted(repository->visibleIds()), QStringList({"7003"}));
    // 7001 was in a page the caller did receive, yet it can't be written because that page is no
    // longer the latest.
    QCOMPARE(failureMessage(awaitOutcome(repository->readSystemMessage(QStringLiteral("7001"))).error),
             QStringLiteral("无权操作此预警通知"));
}

// Covers losing access between calls, first by losing the read right and then by a new sign-in. In
// both cases the repository must refuse without sending a request.
void TestWarningNotices::avLostAccessForgetsIds()
{
    MessageSeed seed;
    seed.warnings = {avRow("7001")};
    WarningWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    const auto repository = world.av();
    QVERIFY(!awaitOutcome(repository->systemMessagePage({})).error);
    QCOMPARE(sorted(repository->visibleIds()), QStringList({"7001"}));
    // Counts the requests on all routes so far. The same number must hold to the end of the test.
    const std::size_t sent = world.fixture.service.requestCount();

    world.mayRead = false;
    QVERIFY(!repository->readable());
    const auto lost = awaitOutcome(repository->warningUnreadCount());
    QCOMPARE(failureMessage(lost.error), QStringLiteral("预警通知访问已失效"));
    QCOMPARE(kindOf(lost.error), QStringLiteral("state"));
    QVERIFY(repository->visibleIds().isEmpty());
    QCOMPARE(world.fixture.service.requestCount(), sent);

    // Regaining the right doesn't bring the ids back. A page has to be loaded again before a write
    // is accepted.
    world.mayRead = true;
    QCOMPARE(failureMessage(awaitOutcome(repository->readSystemMessage(QStringLiteral("7001"))).error),
             QStringLiteral("无权操作此预警通知"));

    // A new sign-in is another scope, even for the same account.
    QVERIFY(world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av));
    // The read right is granted and the domain is AV, so the refusal comes from the scope alone:
    // the repository stays bound to the one it was created with.
    QCOMPARE(failureMessage(awaitOutcome(repository->systemMessagePage({})).error),
             QStringLiteral("预警通知访问已失效"));
    QCOMPARE(world.fixture.service.requestCount(), sent);
}

// Access is checked again once a reply arrives. If it changed meanwhile, the result is dropped
// with a message that differs from the one for access already lost before the call.
void TestWarningNotices::avChangeDuringCallDropsReply()
{
    MessageSeed seed;
    seed.warnings = {avRow("7001")};
    WarningWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    const auto repository = world.av();

    world.fixture.service.fault("GET", noticePagePath, Fault::delay(300));
    auto outcome = std::make_shared<Outcome<WorkNoticePageResult>>();
    auto task = recordOutcome(repository->systemMessagePage({}), outcome);
    // The right must be withdrawn after the request has gone out. Withdrawn sooner, the call would
    // be refused at the start and the test would cover the wrong path.
    QVERIFY(waitUntil([&] { return world.count("GET", noticePagePath) == 1; }));
    world.mayRead = false;
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(failureMessage(outcome->error), QStringLiteral("预警通知会话或权限已变化，请重新进入"));
    QCOMPARE(kindOf(outcome->error), QStringLiteral("state"));
    QVERIFY(repository->visibleIds().isEmpty());

    world.mayRead = true;
    // The dropped page left no visible ids, so a page is loaded again to make 7001 writable.
    QVERIFY(!awaitOutcome(repository->systemMessagePage({})).error);
    world.fixture.service.fault("PUT", "/system/message/read/*", Fault::delay(300));
    auto write = std::make_shared<Outcome<void>>();
    auto writeTask = recordOutcome(repository->readSystemMessage(QStringLiteral("7001")), write);
    QVERIFY(waitUntil([&] { return world.count("PUT", "/system/message/read/*") == 1; }));
    world.mayRead = false;
    QVERIFY(waitUntil([&] { return write->done; }));
    // The request had already reached the service when the right was lost. This error therefore
    // says that the reply was dropped, not that the notice was left unread.
    QCOMPARE(failureMessage(write->error), QStringLiteral("预警通知会话或权限已变化，请重新进入"));
}

// Deleting needs both the delete right and a visible id. The refusal message is the same for
// either, so the request counts show that the client refused by itself.
void TestWarningNotices::avDeleteNeedsRights()
{
    MessageSeed seed;
    seed.warnings = {avRow("7001"), avRow("7002")};
    WarningWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    const auto repository = world.av();
    QVERIFY(!awaitOutcome(repository->systemMessagePage({})).error);

    world.mayDelete = false;
    QVERIFY(!repository->mayDelete());
    QCOMPARE(failureMessage(awaitOutcome(repository->deleteWarning(QStringLiteral("7001"))).error),
             QStringLiteral("无权操作此预警通知"));
    QCOMPARE(world.count("DELETE", "/system/message/warning/*"), std::size_t(0));
    // Reading does not need the delete right.
    QVERIFY(!awaitOutcome(repository->readSystemMessage(QStringLiteral("7001"))).error);

    world.mayDelete = true;
    QVERIFY(!awaitOutcome(repository->deleteWarning(QStringLiteral("7001"))).error);
    QCOMPARE(QString::fromStdString(world.last("DELETE", "/system/message/warning/*")->target),
             QStringLiteral("/system/message/warning/7001"));
    // A successful delete takes the id out of the visible set without reloading the page, so
    // deleting 7001 a second time is refused in the client.
    QCOMPARE(sorted(repository->visibleIds()), QStringList({"7002"}));
    QCOMPARE(world.routes->seed().warnings.size(), std::size_t(1));
    QCOMPARE(failureMessage(awaitOutcome(repository->deleteWarning(QStringLiteral("7001"))).error),
             QStringLiteral("无权操作此预警通知"));

    world.fixture.service.fault("DELETE", "/system/message/warning/*", Fault::delay(300));
    auto outcome = std::make_shared<Outcome<void>>();
    auto task = recordOutcome(repository->deleteWarning(QStringLiteral("7002")), outcome);
    // The expected count of 2 is the successful delete of 7001 plus this one. The two refused
    // attempts on 7001 added nothing.
    QVERIFY(waitUntil([&] { return world.count("DELETE", "/system/message/warning/*") == 2; }));
    world.mayDelete = false;
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(failureMessage(outcome->error), QStringLiteral("预警通知会话或权限已变化，请重新进入"));
    // The dropped reply leaves the id visible, because the removal happens only after a delete is
    // accepted. Losing the delete right doesn't clear the set, unlike losing the read right.
    QCOMPARE(sorted(repository->visibleIds()), QStringList({"7002"}));
}

// The moc output has to be included at the end of this source file because the Q_OBJECT class is
// defined here and not in a header.
APP_TEST_GUILESS_MAIN(TestWarningNotices)
#include "test_warning_notices.moc"
