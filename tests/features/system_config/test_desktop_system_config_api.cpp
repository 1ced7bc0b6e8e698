/*
 * Checks the system config API against a local fixture service: how replies are read, which
 * requests go out, and when a call is refused. Each table row states one expected text, which is
 * either the result or request of a successful call or the text form of its failure. ApiWorld
 * joins the service, its replaceable replies, the signed-in session and four adjustable rights.
 * Most tests run a call through ending(), which turns success, a failed task and an early throw
 * into one comparable string. Refusals made before sending are also checked by counting the
 * requests the service received.
 */
#include "core/errors.h"
#include "features/system_config/desktop_system_config_api.h"
#include "features/system_config/desktop_system_config_repository.h"
#include "service/system_config_routes.h"

#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <atomic>
#include <memory>

namespace {

// A right that holds for its first `grantedCalls` questions, then goes; always while negative.
struct Right
{
    // Held through a shared pointer so that the closures given to the API and this object use one
    // counter. A test can therefore change a right after the API has been built.
    std::shared_ptr<std::atomic<int>> remaining = std::make_shared<std::atomic<int>>(-1);

    std::function<bool()> check() const
    {
        auto left = remaining;
        // Captures the pointer by value, so the closure keeps the counter alive by itself.
        return [left] {
            const int now = left->load();
            if (now < 0) {
                return true;
            }
            // Zero is final and is not counted down further, since -1 would mean granted for good.
            // After grantFor(1) the first question sees 1, stores 0 and returns true; the second
            // sees 0 and returns false.
            if (now == 0) {
                return false;
            }
            left->store(now - 1);
            return true;
        };
    }
    // Can be const because it changes the shared counter, not the pointer to it.
    void grantFor(int calls) const { remaining->store(calls); }
};

// Everything one test needs to make calls. Members are destroyed in reverse order, so the API goes
// before the rights and the fixture whose scope and client it was built on.
struct ApiWorld
{
    ApiFixture f;
    std::shared_ptr<SystemConfigRouteState> routes;
    Right canRead, canCreate, canEdit, canDelete;
    // Optional because it can only be built once the constructor has signed in.
    std::optional<DesktopSystemConfigApi> api;

    ApiWorld()
    {
        // Routes are installed before the service starts, and sign-in comes before the session
        // scope is dereferenced below.
        routes = installSystemConfigRoutes(f.service, sampleSystemConfigSeed());
        f.service.start();
        f.signIn();
        // The rights are matched by position: read, create, edit, delete. Swapping two would still
        // compile, as all four have the same type.
        api.emplace(DesktopSystemConfigApi::scoped(
            {canRead.check(), canCreate.check(), canEdit.check(), canDelete.check()}, *f.scope(), *f.client));
    }

    // Replaces the service's answer for one route, keyed by method and path as in "GET
    // /system/config/4". The body must be valid JSON, or parse throws.
    void reply(const std::string &route, const QByteArray &body)
    {
        routes->change([&](SystemConfigRoutesSeed &seed) {
            seed.replies[route] = nlohmann::ordered_json::parse(body.toStdString());
        });
    }
    // Tests compare this with 0 and 1 directly, so building the world must leave no recorded
    // request behind.
    std::size_t sent() const { return f.service.requests().size(); }
    // Method and target with its query string, still percent-encoded; empty when nothing was sent.
    std::string lastTarget() const
    {
        const auto requests = f.service.requests();
        return requests.empty() ? std::string() : requests.back().method + " " + requests.back().target;
    }
    std::string lastBody() const
    {
        const auto requests = f.service.requests();
        return requests.empty() ? std::string() : requests.back().body;
    }
};

// How a call ended: its failure's text form, or "ok"; a refusal raised while the call was built
// counts like one raised when it ran.
template <typename Make>
QString ending(Make make)
{
    // make() is called inside the try because an argument check may throw before there is a task
    // to await. Failures of the running task arrive in outcome.error instead.
    try {
        auto outcome = awaitOutcome(make());
        return outcome.error ? failureListText(outcome.error) : QStringLiteral("ok");
    } catch (...) {
        return failureListText(std::current_exception());
    }
}

// Ids in reply order, then the total: two rows of seven give "1,2/7", and an empty page gives
// "/0".
QString rowsOf(const DesktopSystemConfigListResult &page)
{
    QStringList ids;
    for (const DesktopSystemConfig &config : page.rows) {
        ids.append(config.configId);
    }
    return ids.join(QLatin1Char(',')) + QStringLiteral("/") + QString::number(page.total);
}

// A form whose name and key are fixed and whose remark is empty, so a test varies only the id,
// type and value. An empty id stands for a new record.
DesktopSystemConfigForm form(const QString &id, const QString &type = QStringLiteral("N"),
                             const QString &value = QStringLiteral("v"))
{
    return {id, QStringLiteral("名称"), QStringLiteral("a.key"), value, type, QString()};
}

// The call's ending without its value.
template <typename T>
QCoro::Task<void> dropped(QCoro::Task<T> task)
{
    // The task is a by-value parameter and so lives in this coroutine's frame until the await is
    // done. A failure passes through; only the value is lost, which lets list and detail share a
    // return type with the writes.
    co_await std::move(task);
}

// The failure text expected whenever a right is gone, whichever right it was.
const QString changed = QStringLiteral("Bad state: 参数设置会话或权限已变化");

} // namespace

// Each test that sends requests builds its own ApiWorld, so replaced replies and withdrawn rights
// do not carry over from one data row to the next.
class TestDesktopSystemConfigApi final : public QObject
{
    Q_OBJECT

private slots:
    void listReplies_data();
    void listReplies();
    void queryParameters_data();
    void queryParameters();
    void details_data();
    void details();
    void formBodies_data();
    void formBodies();
    void writes_data();
    void writes();
    void rightsAroundEveryRequest_data();
    void rightsAroundEveryRequest();
    void readRightWithdrawnWhileListing();
    void refusesAnotherRealm();
};

void TestDesktopSystemConfigApi::listReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("pageSize");
    // The row ids and total, or the failure's text form.
    QTest::addColumn<QString>("expected");
    // One id is a number and the other is text; both must come out as plain text ids.
    const QByteArray row1 = R"({"configId":1,"configName":" a "})";
    const QByteArray row2 = R"({"configId":"2"})";
    QTest::newRow("code 0") << R"({"code":0,"total":2,"rows":[)" + row1 + "," + row2 + "]}" << 10 << "1,2/2";
    // A total above the number of rows is normal, as the page may be one of several.
    QTest::newRow("code 200 as text, total as text")
        << R"({"code":"200","total":"7","rows":[)" + row1 + "]}" << 10 << "1/7";
    // A reply without a code counts as a failure even though its total and rows are well formed.
    QTest::newRow("no code, no msg") << QByteArray(R"({"total":0,"rows":[]})") << 10
                                     << "ApiException: 获取参数设置失败 (statusCode: null, code: null)";
    QTest::newRow("no code, a msg") << QByteArray(R"({"msg":"服务忙","rows":[]})") << 10
                                    << "ApiException: 服务忙 (statusCode: null, code: null)";
    // A msg of spaces counts as none, so the default text is used, while the reply's code 500 is
    // kept.
    QTest::newRow("blank msg falls back") << QByteArray(R"({"code":500,"msg":"  "})") << 10
                                          << "ApiException: 获取参数设置失败 (statusCode: null, code: 500)";
    QTest::newRow("only msg is read") << QByteArray(R"({"code":601,"message":"other"})") << 10
                                      << "ApiException: 获取参数设置失败 (statusCode: null, code: 601)";
    // The reply says code 200, yet the failure carries a null code: it comes from checking the
    // page, not from a refusal by the service.
    QTest::newRow("negative total")
        << QByteArray(R"({"code":200,"total":-1,"rows":[]})") << 10
        << "ApiException: 参数设置分页响应格式异常 (statusCode: null, code: null)";
    QTest::newRow("total of letters")
        << QByteArray(R"({"code":200,"total":"abc","rows":[]})") << 10
        << "ApiException: 参数设置分页响应格式异常 (statusCode: null, code: null)";
    QTest::newRow("rows no list") << QByteArray(R"({"code":200,"total":1,"rows":{}})") << 10
                                  << "ApiException: 参数设置分页响应格式异常 (statusCode: null, code: null)";
    // Two rows for a page size of 1, although the total of 5 would allow both.
    QTest::newRow("more rows than the page size")
        << R"({"code":200,"total":5,"rows":[)" + row1 + "," + row2 + "]}" << 1
        << "ApiException: 参数设置分页记录异常 (statusCode: null, code: null)";
    // Two rows cannot belong to a total of 1.
    QTest::newRow("total below rows") << R"({"code":200,"total":1,"rows":[)" + row1 + "," + row2 + "]}" << 10
                                      << "ApiException: 参数设置分页记录异常 (statusCode: null, code: null)";
    // The number 1 and the text " 1" are the same id once turned into text and trimmed, so this
    // page repeats a record.
    QTest::newRow("one id twice")
        << QByteArray(R"({"code":200,"total":2,"rows":[{"configId":1},{"configId":" 1"}]})") << 10
        << "ApiException: 参数设置分页记录异常 (statusCode: null, code: null)";
    QTest::newRow("row a number") << QByteArray(R"({"code":200,"total":1,"rows":[3]})") << 10
                                  << "ApiException: 参数设置行格式异常 (statusCode: null, code: null)";
    // The id is trimmed before it is tested, so two spaces count as missing.
    QTest::newRow("blank id") << QByteArray(R"({"code":200,"total":1,"rows":[{"configId":"  "}]})") << 10
                              << "ApiException: 参数设置缺少记录身份 (statusCode: null, code: null)";
}

void TestDesktopSystemConfigApi::listReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(int, pageSize);
    QFETCH(QString, expected);
    ApiWorld w;
    w.reply("GET /system/config/list", body);
    DesktopSystemConfigQuery query;
    // The page size asked for is also the upper limit on the rows accepted in the reply.
    query.pageSize = pageSize;
    const auto outcome = awaitOutcome(w.api->list(query));
    QCOMPARE(outcome.value ? rowsOf(*outcome.value) : failureListText(outcome.error), expected);
}

void TestDesktopSystemConfigApi::queryParameters_data()
{
    // A flat list of name and value pairs, applied to the query in turn.
    QTest::addColumn<QStringList>("fields");
    // The request target, or the failure's text form with nothing sent.
    QTest::addColumn<QString>("expected");
    QTest::newRow("defaults") << QStringList() << "GET /system/config/list?pageNum=1&pageSize=10";
    // The target has its own fixed order, with the type and time range before the paging and the
    // name and key after it, whatever order the fields were set in. The name is trimmed before it
    // is encoded, and the brackets of params[beginTime] become %5B and %5D.
    QTest::newRow("all, in order")
        << QStringList{"configName", " 皮肤 ",    "configKey",           "sys",     "configType",
                       "Y",          "beginTime", "2026-01-01 00:00:00", "endTime", "2026-01-31 23:59:59"}
        << "GET /system/config/list?configType=Y&params%5BbeginTime%5D=2026-01-01%2000%3A00%3A00"
           "&params%5BendTime%5D=2026-01-31%2023%3A59%3A59&pageNum=1&pageSize=10"
           "&configName=%E7%9A%AE%E8%82%A4&configKey=sys";
    QTest::newRow("blank name not sent")
        << QStringList{"configName", "   "} << "GET /system/config/list?pageNum=1&pageSize=10";
    // The type is case-sensitive: "Y" is accepted above, "y" is refused before anything is sent.
    QTest::newRow("lower-case y") << QStringList{"configType", "y"}
                                  << "Invalid argument(s): 系统内置筛选无效";
    // The time range needs both ends or neither.
    QTest::newRow("begin without end")
        << QStringList{"beginTime", "2026-01-01 00:00:00"} << "Invalid argument(s): 创建时间范围无效";
    // Begin is in fact one second after end, just across midnight, so the time of day counts in
    // the comparison.
    QTest::newRow("begin a day after end")
        << QStringList{"beginTime", "2026-01-02 00:00:00", "endTime", "2026-01-01 23:59:59"}
        << "Invalid argument(s): 创建时间范围无效";
    QTest::newRow("no such month") << QStringList{"beginTime", "2026-13-01 00:00:00", "endTime",
                                                  "2026-13-02 23:59:59"}
                                   << "Invalid argument(s): 创建时间范围无效";
    // Only the begin time is malformed, and the dates are in order, so the refusal must come from
    // the hour 25.
    QTest::newRow("no such hour") << QStringList{"beginTime", "2026-01-01 25:00:00", "endTime",
                                                 "2026-01-02 23:59:59"}
                                  << "Invalid argument(s): 创建时间范围无效";
    QTest::newRow("no date at all") << QStringList{"beginTime", "yesterday", "endTime", "today"}
                                    << "Invalid argument(s): 创建时间范围无效";
    QTest::newRow("page zero") << QStringList{"pageNum", "0"} << "Invalid argument(s): 分页参数无效";
}

void TestDesktopSystemConfigApi::queryParameters()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, expected);
    ApiWorld w;
    DesktopSystemConfigQuery query;
    // Steps by pairs; the i + 1 bound leaves out a last name that has no value.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        // The page number is a member of the query, not a filter, so it is set directly.
        if (fields[i] == QStringLiteral("pageNum")) {
            query.pageNum = fields[i + 1].toInt();
        } else {
            query.setFilterValue(fields[i], fields[i + 1]);
        }
    }
    const QString end = ending([&] { return w.api->list(query); });
    if (end == QStringLiteral("ok")) {
        QCOMPARE(QString::fromStdString(w.lastTarget()), expected);
    } else {
        QCOMPARE(end, expected);
        // A refused query must not reach the service at all, so the count has to be zero.
        QCOMPARE(w.sent(), std::size_t(0));
    }
}

void TestDesktopSystemConfigApi::details_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // An empty body leaves the seeded reply in place, so this row reads record 4 of the sample
    // data. The expected text is the request, a bar and the record's name.
    QTest::newRow("trimmed id, its record")
        << " 4 " << QByteArray() << "GET /system/config/4|项目预警-提前天数";
    QTest::newRow("blank id") << "  " << QByteArray() << "Invalid argument(s): 缺少参数设置记录身份";
    QTest::newRow("data no object")
        << "4" << QByteArray(R"({"code":200,"data":[]})")
        << "ApiException: 参数设置详情响应格式异常 (statusCode: null, code: null)";
    // Record 5 comes back where 4 was asked for; the API compares the ids and does not hand over
    // the wrong record.
    QTest::newRow("another record")
        << "4" << QByteArray(R"({"code":200,"data":{"configId":5}})")
        << "ApiException: 参数设置详情与当前记录不一致 (statusCode: null, code: null)";
    // A null msg falls back to the default text, as a blank one does in a list reply.
    QTest::newRow("refused") << "4" << QByteArray(R"({"code":500,"msg":null})")
                             << "ApiException: 获取参数设置失败 (statusCode: null, code: 500)";
}

void TestDesktopSystemConfigApi::details()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    ApiWorld w;
    if (!body.isEmpty()) {
        w.reply("GET /system/config/4", body);
    }
    // The catch is written out here instead of using ending(), because a successful call must also
    // give up its record.
    std::optional<DesktopSystemConfig> record;
    QString end;
    try {
        auto outcome = awaitOutcome(w.api->detail(id));
        record = outcome.value;
        end = outcome.error ? failureListText(outcome.error) : QString();
    } catch (...) {
        end = failureListText(std::current_exception());
    }
    if (record) {
        end = QString::fromStdString(w.lastTarget()) + QStringLiteral("|") + record->configName;
    }
    QCOMPARE(end, expected);
    // Only a blank id is refused before sending; the other failures in the table need a reply
    // first.
    if (id.trimmed().isEmpty()) {
        QCOMPARE(w.sent(), std::size_t(0));
    }
}

void TestDesktopSystemConfigApi::formBodies_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // The value keeps its spaces, and an empty id leaves configId out of the JSON altogether.
    QTest::newRow("new, in order, as entered")
        << ""
        << "Y"
        << " 7 "
        << R"({"configName":"名称","configKey":"a.key","configValue":" 7 ","configType":"Y","remark":""})";
    QTest::newRow("with id first") << "12"
                                   << "N"
                                   << "v"
                                   << R"({"configId":"12","configName":"名称","configKey":"a.key",)"
                                      R"("configValue":"v","configType":"N","remark":""})";
    QTest::newRow("lower-case y") << ""
                                  << "y"
                                  << "v"
                                  << "Invalid argument(s): 请选择是否系统内置";
    // Blankness is judged without the spaces, although a value that passes is written with them.
    QTest::newRow("blank value") << ""
                                 << "N"
                                 << "  "
                                 << "Invalid argument(s): 参数名称、参数键名和参数键值不能为空";
}

void TestDesktopSystemConfigApi::formBodies()
{
    QFETCH(QString, id);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QString written;
    // toJson() itself validates the form and throws, so these checks need no service. The text
    // comparison also fixes the order of the keys.
    try {
        written = QString::fromStdString(form(id, type, value).toJson().dump());
    } catch (...) {
        written = failureListText(std::current_exception());
    }
    QCOMPARE(written, expected);
    // From record to form, the id " 9 " is trimmed, the name keeps its spaces, the number 1.5
    // becomes text and a null type becomes empty. This part does not depend on the data row.
    const DesktopSystemConfig record = DesktopSystemConfig::fromJson(nlohmann::ordered_json::parse(
        R"({"configId":" 9 ","configName":" n ","configValue":1.5,"createTime":"t","configType":null})"));
    const DesktopSystemConfigForm back = DesktopSystemConfigForm::fromRecord(record);
    QCOMPARE(QStringList({back.configId, back.configName, back.configValue, back.configType}),
             QStringList({"9", " n ", "1.5", ""}));
}

void TestDesktopSystemConfigApi::writes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("ids");
    // The request and its body, or the failure's text form with nothing sent.
    QTest::addColumn<QString>("expected");
    // The expected text is method, target, a space and the body. A request without a body
    // therefore ends in a space, as the delete rows show.
    QTest::newRow("create") << "create" << QStringList()
                            << R"(POST /system/config {"configName":"名称","configKey":"a.key",)"
                               R"("configValue":"v","configType":"N","remark":""})";
    QTest::newRow("create with an id")
        << "create" << QStringList{"3"} << "Invalid argument(s): 新增不能包含已有记录身份";
    QTest::newRow("update")
        << "update" << QStringList{"4"}
        << R"(PUT /system/config {"configId":"4","configName":"名称","configKey":"a.key",)"
           R"("configValue":"v","configType":"N","remark":""})";
    // An id of one space counts as missing, so no update goes out.
    QTest::newRow("update without id")
        << "update" << QStringList{" "} << "Invalid argument(s): 缺少参数设置记录身份";
    // Each id is trimmed and encoded on its own, then joined with a plain comma: " 4" and "a b"
    // give 4,a%20b.
    QTest::newRow("delete several, encoded")
        << "remove" << QStringList{" 4", "a b"} << "DELETE /system/config/4,a%20b ";
    // Ids are compared after trimming, so "1" and " 1" are a duplicate, and the whole delete is
    // refused.
    QTest::newRow("delete one twice")
        << "remove" << QStringList{"1", " 1"} << "Invalid argument(s): 删除记录身份无效";
    QTest::newRow("delete none") << "remove" << QStringList() << "Invalid argument(s): 删除记录身份无效";
    QTest::newRow("delete a blank") << "remove" << QStringList{"4", " "}
                                    << "Invalid argument(s): 删除记录身份无效";
    // The comma separates ids in the path, so "4,5" as one id would read as two records.
    QTest::newRow("delete one holding a comma")
        << "remove" << QStringList{"4,5"} << "Invalid argument(s): 删除记录身份无效";
    QTest::newRow("refresh the cache") << "refresh" << QStringList() << "DELETE /system/config/refreshCache ";
}

void TestDesktopSystemConfigApi::writes()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, ids);
    QFETCH(QString, expected);
    ApiWorld w;
    // The route key holds the path with a plain space, while the recorded target shows it as %20.
    w.reply("DELETE /system/config/4,a b", R"({"code":200,"msg":"操作成功"})");
    const DesktopSystemConfigRepository repository(*w.api);
    // The lambda is not a coroutine; it only hands back the repository's task. The repository and
    // ids are locals of the test, so they outlive the await in ending().
    const QString end = ending([&]() -> QCoro::Task<void> {
        if (operation == QStringLiteral("create")) {
            // value(0) gives an empty string when the row lists no ids, which makes the form a new
            // record.
            return repository.create(form(ids.value(0)));
        }
        if (operation == QStringLiteral("update")) {
            return repository.update(form(ids.value(0)));
        }
        if (operation == QStringLiteral("remove")) {
            return repository.removeMany(ids);
        }
        return repository.refreshCache();
    });
    if (end == QStringLiteral("ok")) {
        QCOMPARE(QString::fromStdString(w.lastTarget() + " " + w.lastBody()), expected);
    } else {
        QCOMPARE(end, expected);
        QCOMPARE(w.sent(), std::size_t(0));
    }
}

void TestDesktopSystemConfigApi::rightsAroundEveryRequest_data()
{
    QTest::addColumn<QString>("operation");
    // The right that is missing from the start; the other three stay granted.
    QTest::addColumn<QString>("withdrawn");
    // Whether the request still went out (a read refused after the reply).
    QTest::addColumn<bool>("sent");
    QTest::newRow("list without read") << "list"
                                       << "read" << false;
    QTest::newRow("detail without read") << "detail"
                                         << "read" << false;
    // Creating needs the read right as well as the create right, so losing either one stops the
    // request.
    QTest::newRow("create without read") << "create"
                                         << "read" << false;
    QTest::newRow("create without create") << "create"
                                           << "create" << false;
    // Creating does not depend on the edit right, so the call succeeds without it.
    QTest::newRow("create without edit") << "create"
                                         << "edit" << true;
    QTest::newRow("update without edit") << "update"
                                         << "edit" << false;
    QTest::newRow("delete without delete") << "remove"
                                           << "delete" << false;
    QTest::newRow("refresh without delete") << "refresh"
                                            << "delete" << false;
    // Refreshing the cache goes by the delete right; the edit right plays no part.
    QTest::newRow("refresh without edit") << "refresh"
                                          << "edit" << true;
}

void TestDesktopSystemConfigApi::rightsAroundEveryRequest()
{
    QFETCH(QString, operation);
    QFETCH(QString, withdrawn);
    QFETCH(bool, sent);
    ApiWorld w;
    const QMap<QString, Right *> rights{
        {"read", &w.canRead}, {"create", &w.canCreate}, {"edit", &w.canEdit}, {"delete", &w.canDelete}};
    // Works although the API is already built, because its checks read the same counter. The name
    // must be one of the four keys, since value() gives a null pointer for others.
    rights.value(withdrawn)->grantFor(0);
    const QString end = ending([&]() -> QCoro::Task<void> {
        if (operation == QStringLiteral("list")) {
            // list and detail return values, so dropped() brings them to the return type of the
            // writes.
            return dropped(w.api->list(DesktopSystemConfigQuery()));
        }
        if (operation == QStringLiteral("detail")) {
            return dropped(w.api->detail(QStringLiteral("4")));
        }
        if (operation == QStringLiteral("create")) {
            return w.api->create(form(QString()));
        }
        if (operation == QStringLiteral("update")) {
            return w.api->update(form(QStringLiteral("4")));
        }
        if (operation == QStringLiteral("remove")) {
            return w.api->removeMany({QStringLiteral("4")});
        }
        return w.api->refreshCache();
    });
    // One flag decides both checks: a request that goes out must end well, and a refused one must
    // leave no trace at the service.
    QCOMPARE(end, sent ? QStringLiteral("ok") : changed);
    QCOMPARE(w.sent(), std::size_t(sent ? 1 : 0));
}

void TestDesktopSystemConfigApi::readRightWithdrawnWhileListing()
{
    ApiWorld w;
    // Granted for the question before the request, gone by the one after the reply.
    w.canRead.grantFor(1);
    const auto outcome = awaitOutcome(w.api->list(DesktopSystemConfigQuery()));
    QCOMPARE(failureListText(outcome.error), changed);
    // The request did go out, so the refusal above came after the reply, and the caller gets no
    // rows from it.
    QCOMPARE(w.f.service.requests("GET", "/system/config/list").size(), std::size_t(1));
}

void TestDesktopSystemConfigApi::refusesAnotherRealm()
{
    ApiWorld w;
    // A client of the worker realm on the same service, paired below with the scope of the
    // signed-in fixture session.
    ApiClient worker(SessionRealm::worker, w.f.service.baseUrl(), ApiFixture::clientId());
    QString end;
    try {
        // The rights are left empty because the refusal is expected while the API is being built.
        // If nothing is thrown, end stays empty and the comparison fails.
        DesktopSystemConfigApi::scoped({}, *w.f.scope(), worker);
    } catch (...) {
        end = failureListText(std::current_exception());
    }
    QCOMPARE(end, QStringLiteral("Invalid argument(s): 参数设置需要管理端会话"));
}

APP_TEST_MAIN(TestDesktopSystemConfigApi)
#include "test_desktop_system_config_api.moc"
