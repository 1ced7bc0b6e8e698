/*
 * Tests worker clock sites and factory settings from the data types up to the controller. The
 * lower tests check reading, validation, JSON text and the requests that the API and repository
 * send; the later ones drive the controller through loads, saves, access changes and disposal.
 * They run against a test service that records requests and can be told to delay a reply or answer
 * with a chosen body. Controller tests usually load first, then turn off a right or place a fault,
 * then clear the recorded requests, so that what is counted afterwards comes from the step under
 * test.
 */
#include "core/errors.h"
#include "features/workers/desktop_worker_clock_site_controller.h"

#include "service/service_reply.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "worker_service_world.h"

#include <QtTest/QtTest>

namespace {

// Passes validate() and has no siteId, so saveSite() treats it as a new site. Tests spoil a field
// or set siteId on their own copy, so a refusal comes from what they touched. The values are
// repeated inside the JSON texts of siteJsonOrder_data and writesAndSettings_data, which have to
// change along with them.
DesktopWorkerClockSite validSite()
{
    DesktopWorkerClockSite site;
    site.projectId = QStringLiteral("11");
    site.siteName = QStringLiteral("东门");
    site.latitude = 31.230416;
    site.longitude = 121.473701;
    site.radiusMeter = 300;
    site.status = QStringLiteral("0");
    return site;
}

// The factory world with sites of both projects and the rights a test turns off as it goes.
struct ClockSiteWorld
{
    explicit ClockSiteWorld(int siteCount = 3)
        : world(seedWith(siteCount))
    {}

    // Static because it runs in the constructor's initialiser list, before any member of this
    // struct exists.
    static WorkerRoutesSeed seedWith(int siteCount)
    {
        WorkerRoutesSeed seed = workerServiceSeed();
        for (int index = 0; index < siteCount; ++index) {
            // Sites alternate between the first two seeded projects. With the default count of 3
            // the ids are 7001, 7002 and 7003, the radii 200, 201 and 202, and 7001 and 7003 share
            // a project. Tests rely on 7001 being listed and on 9999 not being listed.
            seed.sites.push_back(workerClockSite(std::to_string(7001 + index), seed.projects.at(index % 2),
                                                 "打卡点" + std::to_string(index + 1), 31.2 + index * 0.001,
                                                 121.4, 200 + index));
        }
        return seed;
    }

    std::shared_ptr<const DesktopWorkerClockSiteRepository> repository() const
    {
        // Builds a new repository on each call, yet they all talk to the same world, so a test may
        // use one directly while a controller holds another.
        return std::make_shared<const DesktopWorkerClockSiteRepository>(
            DesktopWorkerClockSiteApi(world.operations()));
    }
    // The right callbacks capture this, so the world must outlive the controller and stay where it
    // is. Tests declare the world first, which makes it the last to be destroyed.
    std::unique_ptr<DesktopWorkerClockSiteController> controller()
    {
        const WorkerManagementApi api = world.api();
        // The four callbacks have the same shape: capability, create, edit, read. The compiler
        // does not notice if two are swapped; accessGetters does, because its rows turn them off
        // separately.
        return std::make_unique<DesktopWorkerClockSiteController>(
            [this] { return capability; }, [this] { return mayCreate; }, [this] { return mayEdit; },
            [this] { return mayRead; },
            [api](QString keyword, int page) { return api.getProjectOptions(keyword, page); }, repository());
    }
    std::size_t count(const char *method, const std::string &path) const
    {
        return world.fixture.service.requestCount(method, path);
    }

    WorkerServiceWorld world;
    // Read through the callbacks whenever the controller asks, so a test can take a right away in
    // the middle of a running load. Changing a flag tells the controller nothing; refreshAccess()
    // is the call that makes it react at once.
    bool capability = true;
    bool mayCreate = true;
    bool mayEdit = true;
    bool mayRead = true;
};

QString siteText(const DesktopWorkerClockSite &site)
{
    // Compares as dumped text, so a changed key order, or a key that is missing instead of null,
    // fails the test.
    return QString::fromStdString(site.toJson().dump());
}

} // namespace

// QtTest runs the private slots in declaration order and calls a test once for each row of its
// _data partner. Worlds are local to the test, so no row sees what an earlier one changed. A
// helper placed among these slots would be run as a test.
class TestWorkerClockSites final : public QObject
{
    Q_OBJECT

private slots:
    void configReading_data();
    void configReading();
    void configValidation_data();
    void configValidation();
    void siteValidation_data();
    void siteValidation();
    void siteJsonOrder_data();
    void siteJsonOrder();
    void queryParameters_data();
    void queryParameters();
    void listReading_data();
    void listReading();
    void writesAndSettings_data();
    void writesAndSettings();
    void accessGetters_data();
    void accessGetters();
    void loadsDroppedWhenReadGoes_data();
    void loadsDroppedWhenReadGoes();
    void pageBeyondTheLastReloadsOnce();
    void saveRefusals_data();
    void saveRefusals();
    void oneSaveAtATime();
    void savedSiteReloadsAndSettingsSave();
    void projectsNeedTheReadRight();
    void refreshAccessEmptiesAndDropsLoads();
    void disposeStopsEverything();
};

void TestWorkerClockSites::configReading_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("config");
    QTest::newRow("missing requirements read as true")
        << R"({"factoryName":"城东","enabled":true,"status":"0"})"
        << R"({"factoryName":"城东","enabled":true,"requireAudit":true,"requireProject":true,"status":"0","remark":""})";
    // The defaults differ by field. The text "true" does not switch enabled on, while the number 0
    // does not switch requireProject off: a value that is no boolean gives false for the first and
    // true for the second. A numeric status becomes text, null becomes an empty name, and the
    // unknown key is dropped.
    QTest::newRow("enabled as text is off, status number")
        << R"({"factoryName":null,"enabled":"true","requireAudit":false,"requireProject":0,"status":1,"remark":"备注","other":1})"
        << R"({"factoryName":"","enabled":false,"requireAudit":false,"requireProject":true,"status":"1","remark":"备注"})";
    // An empty object is valid settings, not an error: the feature is off, but both requirements
    // hold and the status is "0".
    QTest::newRow("empty object")
        << R"({})"
        << R"({"factoryName":"","enabled":false,"requireAudit":true,"requireProject":true,"status":"0","remark":""})";
}

void TestWorkerClockSites::configReading()
{
    QFETCH(QString, data);
    ClockSiteWorld site;
    // Replaces the stored settings inside the service, so the data passes through the normal
    // request and reply instead of being handed to the parser directly.
    site.world.routes->change(
        [&](WorkerRoutesSeed &seed) { seed.factoryConfig = ServiceBody::parse(data.toStdString()); });

    const auto outcome = awaitOutcome(DesktopWorkerClockSiteApi(site.world.operations()).config());

    QVERIFY(outcome.done);
    QCOMPARE(failureOf(outcome.error), QStringLiteral("none"));
    QTEST(QString::fromStdString(outcome.value->toJson().dump()), "config");
}

void TestWorkerClockSites::configValidation_data()
{
    QTest::addColumn<QString>("factoryName");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("remarkLength");
    QTest::addColumn<QString>("message");
    QTest::newRow("valid") << "城东"
                           << "0" << 255 << "";
    QTest::newRow("disabled valid") << "城东"
                                    << "1" << 0 << "";
    // Name, status and remark are all wrong here, and the answer names the name: validate() stops
    // at the first failure. The next row repairs the name and gets the status message although the
    // remark is still too long.
    QTest::newRow("blank name first") << "  "
                                      << "2" << 256 << "未获取到当前租户企业名称，请重新加载设置";
    QTest::newRow("status") << "城东"
                            << "" << 256 << "请选择配置状态";
    QTest::newRow("remark 256") << "城东"
                                << "0" << 256 << "设置备注不能超过255字";
}

void TestWorkerClockSites::configValidation()
{
    QFETCH(QString, factoryName);
    QFETCH(QString, status);
    QFETCH(int, remarkLength);
    DesktopWorkerFactoryConfig config;
    config.factoryName = factoryName;
    config.status = status;
    // Repeats one non-ASCII character, so the limit of 255 is shown to count characters and not
    // UTF-8 bytes, of which this one takes three.
    config.remark = QString(remarkLength, QChar(0x5907));
    // validate() returns no value when the settings are fine; the empty text stands for that in
    // the message column.
    QTEST(config.validate().value_or(QString()), "message");
}

void TestWorkerClockSites::siteValidation_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // An empty field name matches no branch in the test, so the site is checked exactly as
    // validSite() built it.
    QTest::newRow("valid") << ""
                           << ""
                           << "";
    // The limits themselves are allowed: 90, -90, 180 and -180 pass, while 90.000001 and -180.5 do
    // not.
    QTest::newRow("latitude 90") << "latitude"
                                 << "90"
                                 << "";
    QTest::newRow("latitude -90") << "latitude"
                                  << "-90"
                                  << "";
    QTest::newRow("longitude -180") << "longitude"
                                    << "-180"
                                    << "";
    QTest::newRow("longitude 180") << "longitude"
                                   << "180"
                                   << "";
    QTest::newRow("remark 300") << "remark"
                                << "300"
                                << "";
    QTest::newRow("blank project") << "projectId"
                                   << "  "
                                   << "请选择项目";
    QTest::newRow("blank name before coordinates") << "siteName"
                                                   << " "
                                                   << "请输入打卡点名称";
    QTest::newRow("latitude 90.000001") << "latitude"
                                        << "90.000001"
                                        << "请填写有效纬度（-90～90）";
    QTest::newRow("latitude absent") << "latitude"
                                     << ""
                                     << "请填写有效纬度（-90～90）";
    // Comparisons with NaN are false, so a check written as "below -90 or above 90" would let it
    // through. This row guards against such a rewrite.
    QTest::newRow("latitude nan") << "latitude"
                                  << "nan"
                                  << "请填写有效纬度（-90～90）";
    QTest::newRow("longitude -180.5") << "longitude"
                                      << "-180.5"
                                      << "请填写有效经度（-180～180）";
    QTest::newRow("longitude inf") << "longitude"
                                   << "inf"
                                   << "请填写有效经度（-180～180）";
    QTest::newRow("radius 0") << "radiusMeter"
                              << "0"
                              << "允许半径必须是大于0的整数";
    // An absent radius and a radius of 0 get the same message; 1 is the smallest value accepted.
    QTest::newRow("radius absent") << "radiusMeter"
                                   << ""
                                   << "允许半径必须是大于0的整数";
    QTest::newRow("radius 1") << "radiusMeter"
                              << "1"
                              << "";
    QTest::newRow("empty status") << "status"
                                  << ""
                                  << "请选择状态";
    QTest::newRow("status 2") << "status"
                              << "2"
                              << "请选择状态";
    // The remark is built from 299 letters and one emoji. That is 300 characters but 301 UTF-16
    // units, so it is refused; the 300 row has 298 letters and the emoji and just fits.
    QTest::newRow("remark 301") << "remark"
                                << "301"
                                << "打卡点备注不能超过300字";
}

void TestWorkerClockSites::siteValidation()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    DesktopWorkerClockSite site = validSite();
    // Turns the row's text into a coordinate, with empty text meaning that none was entered. An
    // absent coordinate must be told apart from 0, which is a valid one.
    const auto coordinate = [&value]() -> std::optional<double> {
        if (value.isEmpty()) {
            return std::nullopt;
        }
        if (value == QLatin1String("nan")) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        if (value == QLatin1String("inf")) {
            return std::numeric_limits<double>::infinity();
        }
        return value.toDouble();
    };
    if (field == QLatin1String("projectId")) {
        site.projectId = value;
    } else if (field == QLatin1String("siteName")) {
        site.siteName = value;
        // Also removes the latitude, so two fields are wrong at once. The expected message about
        // the name shows that the name is checked before the coordinates.
        site.latitude.reset();
    } else if (field == QLatin1String("latitude")) {
        site.latitude = coordinate();
    } else if (field == QLatin1String("longitude")) {
        site.longitude = coordinate();
    } else if (field == QLatin1String("radiusMeter")) {
        site.radiusMeter = value.isEmpty() ? std::nullopt : std::optional<qint64>(value.toLongLong());
    } else if (field == QLatin1String("status")) {
        site.status = value;
    } else if (field == QLatin1String("remark")) {
        // UTF-16 units: a character outside the basic plane counts twice.
        site.remark = QString(value.toInt() - 2, QLatin1Char('a')) + QString::fromUtf8("😀");
    }
    QTEST(site.validate().value_or(QString()), "message");
}

void TestWorkerClockSites::siteJsonOrder_data()
{
    QTest::addColumn<QString>("siteId");
    QTest::addColumn<bool>("radius");
    QTest::addColumn<QString>("json");
    // An empty siteId leaves the key out altogether, whereas an absent radius stays in the text as
    // null.
    QTest::newRow("new site without id, no radius")
        << "" << false
        << R"({"projectId":"11","siteName":"东门","address":"","latitude":31.230416,"longitude":121.473701,"radiusMeter":null,"status":"0","remark":""})";
    QTest::newRow("edited site with id first")
        << "7001" << true
        << R"({"siteId":"7001","projectId":"11","siteName":"东门","address":"","latitude":31.230416,"longitude":121.473701,"radiusMeter":300,"status":"0","remark":""})";
}

void TestWorkerClockSites::siteJsonOrder()
{
    QFETCH(QString, siteId);
    QFETCH(bool, radius);
    DesktopWorkerClockSite site = validSite();
    site.siteId = siteId;
    if (!radius) {
        site.radiusMeter.reset();
    }
    QTEST(siteText(site), "json");
}

void TestWorkerClockSites::queryParameters_data()
{
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("sent");
    // Without a project the projectId parameter is left out, but an empty status is still sent as
    // "status=".
    QTest::newRow("no project") << ""
                                << "/erp/worker/clock-site/list?pageNum=2&pageSize=20&siteName=东门&status=";
    QTest::newRow("project")
        << "12"
        << "/erp/worker/clock-site/list?pageNum=2&pageSize=20&projectId=12&siteName=东门&status=";
}

void TestWorkerClockSites::queryParameters()
{
    QFETCH(QString, projectId);
    ClockSiteWorld site;
    site.world.fixture.service.clearRequests();
    DesktopWorkerClockSiteQuery query;
    query.projectId = projectId;
    query.siteName = QStringLiteral("东门");
    // atPage() yields a query that keeps the filters and changes only the paging. When no size is
    // given, as in atPage(3), the page size is 10.
    const DesktopWorkerClockSiteQuery paged = query.atPage(2, 20);
    QCOMPARE(paged.siteName, query.siteName);
    QCOMPARE(query.atPage(3).pageSize, 10);

    const auto outcome = awaitOutcome(site.repository()->list(paged));

    QVERIFY(outcome.done);
    QCOMPARE(failureOf(outcome.error), QStringLiteral("none"));
    const std::vector<ServiceRequest> requests = site.world.fixture.service.requests();
    QCOMPARE(requests.size(), std::size_t(1));
    // Joins the recorded parameters in the order they were sent, so a reordering fails as well as
    // a wrong value. They are compared in decoded form, with the Chinese name readable.
    std::string sent = requests.front().path;
    for (std::size_t i = 0; i < requests.front().query.size(); ++i) {
        sent +=
            (i == 0 ? "?" : "&") + requests.front().query[i].first + "=" + requests.front().query[i].second;
    }
    QTEST(QString::fromStdString(sent), "sent");
}

void TestWorkerClockSites::listReading_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("result");
    // The tail shared by the two rows that succeed. It holds a null address and remark, which read
    // as empty text, and a radius sent as text, which reads as the number 300.
    const char *row = R"("siteName":"东门","address":null,"radiusMeter":"300","status":"0","remark":null)";
    // The total of 25 comes from the service and is not the number of rows, of which there is one.
    // Numeric ids become texts and numeric text becomes a number.
    QTest::newRow("ids as texts, coordinate text")
        << QString::fromUtf8(
               R"({"code":200,"total":"25","rows":[{"siteId":12,"projectId":"7","latitude":"31.230416","longitude":121.5,)") +
               row + "}]}"
        << R"(25 {"siteId":"12","projectId":"7","siteName":"东门","address":"","latitude":31.230416,"longitude":121.5,"radiusMeter":300,"status":"0","remark":""})";
    // Empty text and null both mean "no coordinate" and come out as null, unlike text that is not
    // a number, which fails the reading. The code may also be the text "200".
    QTest::newRow("empty coordinate text and null")
        << QString::fromUtf8(
               R"({"code":"200","total":1,"rows":[{"siteId":"1","projectId":"7","latitude":"","longitude":null,)") +
               row + "}]}"
        << R"(1 {"siteId":"1","projectId":"7","siteName":"东门","address":"","latitude":null,"longitude":null,"radiusMeter":300,"status":"0","remark":""})";
    // A row without its project id fails the whole list; it is not skipped.
    QTest::newRow("no project id") << R"({"code":200,"total":1,"rows":[{"siteId":"1"}]})"
                                   << "api: 打卡点缺少记录或项目身份";
    QTest::newRow("coordinate no number")
        << R"({"code":200,"total":1,"rows":[{"siteId":"1","projectId":"7","latitude":"北纬"}]})"
        << "api: 打卡点坐标格式异常";
    // Qt converts "inf" to a number without complaint, so a successful conversion is not enough:
    // the value must also be finite.
    QTest::newRow("coordinate infinite text")
        << R"({"code":200,"total":1,"rows":[{"siteId":"1","projectId":"7","latitude":"inf"}]})"
        << "api: 打卡点坐标格式异常";
    QTest::newRow("row no object") << R"({"code":200,"total":1,"rows":[3]})"
                                   << "api: 打卡点记录格式异常";
    // A negative total, a missing total and rows that are no array share one message, because the
    // page as a whole cannot be used.
    QTest::newRow("total -1") << R"({"code":200,"total":-1,"rows":[]})"
                              << "api: 打卡点列表响应格式异常";
    QTest::newRow("total missing") << R"({"code":200,"rows":[]})"
                                   << "api: 打卡点列表响应格式异常";
    QTest::newRow("rows object") << R"({"code":200,"total":0,"rows":{}})"
                                 << "api: 打卡点列表响应格式异常";
    QTest::newRow("code 500 msg") << R"({"code":500,"msg":"服务繁忙"})"
                                  << "api: 服务繁忙";
    QTest::newRow("code 500 no msg") << R"({"code":500})"
                                     << "api: 读取打卡点失败";
    // A message of blanks counts as no message, so the user sees the fallback and not an empty
    // error.
    QTest::newRow("blank msg gives the fallback") << R"({"code":500,"msg":" "})"
                                                  << "api: 读取打卡点失败";
    // A reply without a code is a failure even though its rows and total are well formed. The
    // service's own message is still shown.
    QTest::newRow("no code") << R"({"msg":"未知","rows":[],"total":0})"
                             << "api: 未知";
}

void TestWorkerClockSites::listReading()
{
    QFETCH(QString, body);
    ClockSiteWorld site;
    site.world.fixture.service.fault("GET", "/erp/worker/clock-site/list",
                                     Fault::malformed(body.toStdString()));

    const auto outcome = awaitOutcome(site.repository()->list(DesktopWorkerClockSiteQuery{}));

    QVERIFY(outcome.done);
    QString result = failureOf(outcome.error);
    // A successful row is expected as the total, a space and the first site's JSON. Hence the rows
    // that succeed need at least one site in their body; the others compare the failure text.
    if (outcome.value) {
        result =
            QString::number(outcome.value->total) + QLatin1Char(' ') + siteText(outcome.value->rows.at(0));
    }
    QTEST(result, "result");
}

void TestWorkerClockSites::writesAndSettings_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("result");
    const QString site = QString::fromUtf8(
        R"({"projectId":"11","siteName":"东门","address":"","latitude":31.230416,"longitude":121.473701,"radiusMeter":300,"status":"0","remark":""})");
    QTest::newRow("create") << "create"
                            << ""
                            << "POST /erp/worker/clock-site " + site << "none";
    // mid(1) drops the opening brace of the create body, so the expected update is the same JSON
    // with siteId placed in front.
    QTest::newRow("update") << "update"
                            << ""
                            << QString::fromUtf8("PUT /erp/worker/clock-site {\"siteId\":\"7001\",") +
                                   site.mid(1)
                            << "none";
    QTest::newRow("create refused") << "create"
                                    << R"({"code":500,"msg":"打卡点名称重复"})"
                                    << ""
                                    << "api: 打卡点名称重复";
    // The fallback depends on the operation: writes give this text, while a failed read of the
    // settings names the settings.
    QTest::newRow("update refused without msg") << "update"
                                                << R"({"code":500,"msg":""})"
                                                << ""
                                                << "api: 保存失败";
    QTest::newRow("save settings")
        << "saveConfig"
        << ""
        << R"(PUT /erp/worker/factory-config {"factoryName":"城东","enabled":true,"requireAudit":false,"requireProject":true,"status":"0","remark":"早班"})"
        << "none";
    QTest::newRow("settings refused without msg") << "saveConfig"
                                                  << R"({"code":601})"
                                                  << ""
                                                  << "api: 保存失败";
    QTest::newRow("settings read failed") << "config"
                                          << R"({"code":500})"
                                          << ""
                                          << "api: 读取工人端开放设置失败";
    QTest::newRow("settings blank msg") << "config"
                                        << R"({"code":500,"msg":""})"
                                        << ""
                                        << "api: 读取工人端开放设置失败";
    QTest::newRow("settings msg") << "config"
                                  << R"({"code":403,"msg":"无权"})"
                                  << ""
                                  << "api: 无权";
    QTest::newRow("settings data a list") << "config"
                                          << R"({"code":200,"data":[]})"
                                          << ""
                                          << "api: 开放设置响应格式异常";
    // Code 0 is accepted as success here, and missing data is no error. Data of the wrong type, as
    // in the row above, is one.
    QTest::newRow("settings without data") << "config"
                                           << R"({"code":0})"
                                           << ""
                                           << "none";
}

void TestWorkerClockSites::writesAndSettings()
{
    QFETCH(QString, operation);
    QFETCH(QString, fault);
    ClockSiteWorld world;
    // What is neither "create" nor "config" is a PUT, which covers "update" and "saveConfig".
    const char *method = operation == QLatin1String("create")   ? "POST"
                         : operation == QLatin1String("config") ? "GET"
                                                                : "PUT";
    // "onfig" without its first letter matches both "config" and "saveConfig", whose C differs in
    // case.
    const std::string path =
        operation.contains(QLatin1String("onfig")) ? "/erp/worker/factory-config" : "/erp/worker/clock-site";
    if (!fault.isEmpty()) {
        world.world.fixture.service.fault(method, path, Fault::malformed(fault.toStdString()));
    }
    world.world.fixture.service.clearRequests();
    const std::shared_ptr<const DesktopWorkerClockSiteRepository> repository = world.repository();
    DesktopWorkerClockSite site = validSite();
    DesktopWorkerFactoryConfig config;
    config.factoryName = QStringLiteral("城东");
    // requireProject and status are left alone, so the expected body also pins their defaults,
    // true and "0".
    config.enabled = true;
    config.requireAudit = false;
    config.remark = QStringLiteral("早班");
    std::exception_ptr error;
    if (operation == QLatin1String("config")) {
        error = awaitOutcome(repository->config()).error;
    } else if (operation == QLatin1String("saveConfig")) {
        error = awaitOutcome(repository->saveConfig(config)).error;
    } else if (operation == QLatin1String("create")) {
        error = awaitOutcome(repository->create(site)).error;
    } else {
        site.siteId = QStringLiteral("7001");
        error = awaitOutcome(repository->update(site)).error;
    }
    QTEST(failureOf(error), "result");
    QFETCH(QString, sent);
    // Rows with an empty sent column only check the outcome. In the others exactly one request
    // must have gone out, so an extra read around a write would fail the test.
    if (!sent.isEmpty()) {
        const std::vector<ServiceRequest> requests = world.world.fixture.service.requests();
        QCOMPARE(requests.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(requests.front().method + " " + requests.front().path + " " +
                                        requests.front().json().dump()),
                 sent);
    }
}

void TestWorkerClockSites::accessGetters_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("capability");
    QTest::addColumn<QString>("answers");
    QTest::newRow("all") << true << true << true << true << "read add edit attendance";
    // Create and edit are granted here, yet canAdd() and canEdit() answer no: without the read
    // right neither counts. The attendance capability does not depend on reading.
    QTest::newRow("no read") << false << true << true << true << "attendance";
    QTest::newRow("read only") << true << false << false << false << "read";
    QTest::newRow("edit only") << true << false << true << true << "read edit attendance";
}

void TestWorkerClockSites::accessGetters()
{
    ClockSiteWorld world(0);
    QFETCH(bool, read);
    QFETCH(bool, create);
    QFETCH(bool, edit);
    QFETCH(bool, capability);
    world.mayRead = read;
    world.mayCreate = create;
    world.mayEdit = edit;
    world.capability = capability;
    const auto controller = world.controller();
    // Collects the getters that say yes into one text in a fixed order, so a single comparison
    // covers all four. It is a lambda because the same question is put again after dispose().
    const auto answers = [&controller] {
        QStringList held;
        const std::pair<bool, const char *> all[] = {{controller->canRead(), "read"},
                                                     {controller->canAdd(), "add"},
                                                     {controller->canEdit(), "edit"},
                                                     {controller->attendanceEnabled(), "attendance"}};
        for (const auto &[answer, name] : all) {
            if (answer) {
                held << QString::fromLatin1(name);
            }
        }
        return held.join(QLatin1Char(' '));
    };
    QTEST(answers(), "answers");
    controller->dispose();
    // The rights of the world are unchanged at this point; disposal alone makes every answer no.
    QCOMPARE(answers(), QString());
}

void TestWorkerClockSites::loadsDroppedWhenReadGoes_data()
{
    QTest::addColumn<QString>("load");
    QTest::newRow("settings") << "config";
    QTest::newRow("list") << "list";
}

void TestWorkerClockSites::loadsDroppedWhenReadGoes()
{
    QFETCH(QString, load);
    ClockSiteWorld world;
    const auto controller = world.controller();
    const bool settings = load == QLatin1String("config");
    // The delay keeps the reply outstanding while the right is taken away below. Without it the
    // load could finish first and the test would prove nothing.
    world.world.fixture.service.fault(
        "GET", settings ? "/erp/worker/factory-config" : "/erp/worker/clock-site/list", Fault::delay(150));

    // A QCoro task starts running when it is called, so the loading flag is already set on the
    // next line, before anything has been awaited.
    QCoro::Task<void> running = settings ? controller->loadConfig() : controller->loadList();
    QVERIFY(settings ? controller->isConfigLoading() : controller->isListLoading());
    // refreshAccess() is deliberately left out: the load itself has to ask again for the right
    // once its reply is in.
    world.mayRead = false;
    QVERIFY(waitForTask(running));

    // Dropping the result must still end the loading state, or a page would show its progress for
    // good.
    QVERIFY(!controller->isConfigLoading());
    QVERIFY(!controller->isListLoading());
    QVERIFY(!controller->config());
    // The revision rises only when settings are taken over. It is still 0 here and becomes 1 with
    // the successful load below, so the dropped reply was not counted.
    QCOMPARE(controller->configRevision(), 0);
    QVERIFY(controller->sites().isEmpty());
    QCOMPARE(controller->total(), qint64(0));

    // Without the read right nothing is asked at all.
    world.world.fixture.service.clearRequests();
    QVERIFY(waitForTask(running = controller->load()));
    QCOMPARE(world.world.fixture.service.requestCount(), std::size_t(0));

    // With it, the settings come with a new revision and the list with its total.
    world.mayRead = true;
    QVERIFY(waitForTask(running = controller->load()));
    QCOMPARE(controller->configRevision(), 1);
    QCOMPARE(controller->config()->factoryName, QStringLiteral("城东建设有限公司"));
    QCOMPARE(controller->sites().size(), qsizetype(3));
    QCOMPARE(controller->total(), qint64(3));
}

void TestWorkerClockSites::pageBeyondTheLastReloadsOnce()
{
    // With the default page size of 10, 25 sites fill three pages, the last holding 5. Page 4
    // therefore comes back empty with a total of 25.
    ClockSiteWorld world(25);
    const auto controller = world.controller();
    world.world.fixture.service.clearRequests();

    DesktopWorkerClockSiteQuery query;
    query.pageNum = 4;
    QCoro::Task<void> running = controller->loadList(query);
    QVERIFY(waitForTask(running));

    const std::vector<ServiceRequest> requests =
        world.world.fixture.service.requests("GET", "/erp/worker/clock-site/list");
    // Two requests and no more: page 4 as asked, then page 3, the last page worked out from the
    // total. The query moves along, so a pager shows the page that is really on display.
    QCOMPARE(requests.size(), std::size_t(2));
    QCOMPARE(requests.at(0).queryValue("pageNum").value_or(""), std::string("4"));
    QCOMPARE(requests.at(1).queryValue("pageNum").value_or(""), std::string("3"));
    QCOMPARE(controller->query().pageNum, 3);
    QCOMPARE(controller->sites().size(), qsizetype(5));
    QCOMPARE(controller->total(), qint64(25));
    QVERIFY(!controller->isListLoading());

    // No sites at all: page 1.
    world.world.routes->change([](WorkerRoutesSeed &seed) { seed.sites.clear(); });
    world.world.fixture.service.clearRequests();
    // loadList() without a query continues from page 3. That page is now empty with a total of 0,
    // so page 1 is asked for; it is empty too, and the count of 2 shows that this does not start
    // another round.
    QVERIFY(waitForTask(running = controller->loadList()));
    QCOMPARE(world.count("GET", "/erp/worker/clock-site/list"), std::size_t(2));
    QCOMPARE(controller->query().pageNum, 1);
    QCOMPARE(controller->total(), qint64(0));
}

void TestWorkerClockSites::saveRefusals_data()
{
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("settings without edit") << "config"
                                           << "no edit"
                                           << "当前无权保存设置";
    QTest::newRow("settings without capability") << "config"
                                                 << "no capability"
                                                 << "请先在租户套餐管理开启工人端打卡能力";
    // Saving needs settings that were read before. Otherwise a form filled with defaults could
    // overwrite what the service holds. A failed load, in the next row, counts as not loaded.
    QTest::newRow("settings not loaded") << "config"
                                         << "not loaded"
                                         << "请先重新加载开放设置";
    QTest::newRow("settings load failed") << "config"
                                          << "load failed"
                                          << "请先重新加载开放设置";
    QTest::newRow("settings invalid") << "config"
                                      << "invalid"
                                      << "请选择配置状态";
    QTest::newRow("new site without create") << "new"
                                             << "no create"
                                             << "当前无权保存打卡点";
    QTest::newRow("new site without capability") << "new"
                                                 << "no capability"
                                                 << "请先在租户套餐管理开启工人端打卡能力";
    QTest::newRow("new site invalid") << "new"
                                      << "invalid"
                                      << "允许半径必须是大于0的整数";
    QTest::newRow("edit without edit") << "edit"
                                       << "no edit"
                                       << "当前无权保存打卡点";
    QTest::newRow("edit not on the page") << "edit"
                                          << "not listed"
                                          << "记录已失效，请刷新列表后重试";
    // The failed list leaves no rows, so even the existing site 7001 is not found. An edit is
    // accepted only for a site on the loaded page.
    QTest::newRow("edit after a failed list") << "edit"
                                              << "load failed"
                                              << "记录已失效，请刷新列表后重试";
    QTest::newRow("edit invalid") << "edit"
                                  << "invalid"
                                  << "允许半径必须是大于0的整数";
}

void TestWorkerClockSites::saveRefusals()
{
    QFETCH(QString, save);
    QFETCH(QString, situation);
    ClockSiteWorld world;
    const auto controller = world.controller();
    if (situation == QLatin1String("load failed")) {
        // Placed before the load so that only the part this row is about fails; the other half of
        // load() still succeeds.
        world.world.fixture.service.fault("GET",
                                          save == QLatin1String("config") ? "/erp/worker/factory-config"
                                                                          : "/erp/worker/clock-site/list",
                                          Fault::envelopeCode(500, "忙"));
    }
    if (situation != QLatin1String("not loaded")) {
        QCoro::Task<void> loading = controller->load();
        QVERIFY(waitForTask(loading));
    }
    // The rights go only after loading. Taking them earlier would mix a refused save with whatever
    // the load does without them.
    world.mayEdit = situation != QLatin1String("no edit");
    world.mayCreate = situation != QLatin1String("no create");
    world.capability = situation != QLatin1String("no capability");
    // Removes the requests of the load, so the count of 0 at the end means the save was refused
    // before anything was sent.
    world.world.fixture.service.clearRequests();

    DesktopWorkerClockSite site = validSite();
    if (save == QLatin1String("edit")) {
        site.siteId =
            situation == QLatin1String("not listed") ? QStringLiteral("9999") : QStringLiteral("7001");
    }
    if (situation == QLatin1String("invalid")) {
        site.radiusMeter.reset();
    }
    // Starts from the loaded settings, whose name is valid, so that the "invalid" row gets as far
    // as the status check. When nothing is loaded a default object is passed, and the refusal is
    // due to the missing load.
    DesktopWorkerFactoryConfig config = controller->config().value_or(DesktopWorkerFactoryConfig{});
    if (situation == QLatin1String("invalid")) {
        config.status = QStringLiteral("2");
    }
    const auto outcome = awaitOutcome(save == QLatin1String("config") ? controller->saveConfig(config)
                                                                      : controller->saveSite(site));

    QVERIFY(outcome.done);
    // A refusal is a plain false and not an exception; the reason is found in actionError(), which
    // stays until it is cleared or replaced by a later save.
    QCOMPARE(outcome.value, std::optional<bool>(false));
    QTEST(controller->actionError().value_or(QString()), "message");
    QCOMPARE(world.world.fixture.service.requestCount(), std::size_t(0));
    QVERIFY(!controller->isSaving());
    controller->clearActionError();
    QVERIFY(!controller->actionError());
}

void TestWorkerClockSites::oneSaveAtATime()
{
    ClockSiteWorld world;
    const auto controller = world.controller();
    QCoro::Task<void> loading = controller->load();
    QVERIFY(waitForTask(loading));
    // Holds the first save open long enough for the two others to arrive while it runs.
    world.world.fixture.service.fault("POST", "/erp/worker/clock-site", Fault::delay(150));

    QCoro::Task<bool> first = controller->saveSite(validSite());
    QVERIFY(controller->isSavingSite());
    // An invalid site on purpose: if the controller validated before looking for a running save,
    // the missing name would appear in actionError(). The empty error below shows that the running
    // save is checked first.
    DesktopWorkerClockSite invalid = validSite();
    invalid.siteName.clear();
    // A wait of zero milliseconds demands that the refusal is ready at once, without queueing
    // behind the first save.
    const auto second = awaitOutcome(controller->saveSite(invalid), std::chrono::milliseconds(0));
    QCOMPARE(second.value, std::optional<bool>(false));
    // Saving settings is blocked by a running site save as well, so both kinds share one guard.
    const auto settings =
        awaitOutcome(controller->saveConfig(*controller->config()), std::chrono::milliseconds(0));
    QCOMPARE(settings.value, std::optional<bool>(false));
    // The refused saves leave the action error as it was.
    QVERIFY(!controller->actionError());

    QVERIFY(waitForTask(first));
    QVERIFY(!controller->isSaving());
    QCOMPARE(world.count("POST", "/erp/worker/clock-site"), std::size_t(1));
}

void TestWorkerClockSites::savedSiteReloadsAndSettingsSave()
{
    ClockSiteWorld world;
    const auto controller = world.controller();
    QCoro::Task<void> loading = controller->load();
    QVERIFY(waitForTask(loading));
    // From here the single list request can only be the reload that follows a successful save.
    world.world.fixture.service.clearRequests();

    DesktopWorkerClockSite edited = controller->sites().at(0);
    edited.siteName = QStringLiteral("北门");
    auto saved = awaitOutcome(controller->saveSite(edited));
    QCOMPARE(saved.value, std::optional<bool>(true));
    QCOMPARE(world.count("PUT", "/erp/worker/clock-site"), std::size_t(1));
    QCOMPARE(world.count("GET", "/erp/worker/clock-site/list"), std::size_t(1));
    // The name comes from the list that was read again, so this also shows that the write reached
    // the service.
    QCOMPARE(controller->sites().at(0).siteName, QStringLiteral("北门"));

    // A refused write keeps the service's text.
    world.world.routes->change([](WorkerRoutesSeed &seed) { seed.attendanceEnabled = false; });
    saved = awaitOutcome(controller->saveSite(validSite()));
    QCOMPARE(saved.value, std::optional<bool>(false));
    QCOMPARE(controller->actionError(), std::optional<QString>(QStringLiteral("租户未开通工人端打卡能力")));
    world.world.routes->change([](WorkerRoutesSeed &seed) { seed.attendanceEnabled = true; });

    // Settings: saved, then read again with a new revision; a failed re-read still counts as saved.
    DesktopWorkerFactoryConfig config = *controller->config();
    config.enabled = true;
    saved = awaitOutcome(controller->saveConfig(config));
    QCOMPARE(saved.value, std::optional<bool>(true));
    // Revision 1 came from the first load; the reading after the save makes it 2.
    QCOMPARE(controller->configRevision(), 2);
    QVERIFY(controller->config()->enabled);
    world.world.fixture.service.fault("GET", "/erp/worker/factory-config", Fault::envelopeCode(500, "稍后"));
    saved = awaitOutcome(controller->saveConfig(config));
    QCOMPARE(saved.value, std::optional<bool>(true));
    // The write itself succeeded, so the result stays true and the failure goes to configError().
    // The settings already held are kept, so the form does not go empty.
    QCOMPARE(controller->configError(), std::optional<QString>(QStringLiteral("稍后")));
    QVERIFY(controller->config());
    // The refused site save above had set an action error; the successful saves since then have
    // cleared it.
    QVERIFY(!controller->actionError());
}

void TestWorkerClockSites::projectsNeedTheReadRight()
{
    ClockSiteWorld world;
    const auto controller = world.controller();
    world.mayRead = false;
    world.world.fixture.service.clearRequests();
    auto outcome = awaitOutcome(controller->loadProjects(QString(), 1));
    // Unlike the saves, a look-up without the right fails with an exception, since it has a list
    // to return and a false would not fit.
    QCOMPARE(failureOf(outcome.error), QStringLiteral("state: 当前无权读取项目"));
    QCOMPARE(world.world.fixture.service.requestCount(), std::size_t(0));

    world.mayRead = true;
    outcome = awaitOutcome(controller->loadProjects(QStringLiteral("城东"), 1));
    QCOMPARE(failureOf(outcome.error), QStringLiteral("none"));
    // Names found by a look-up are kept by project id, so a site that carries only "11" can be
    // shown with its project's name.
    QCOMPARE(controller->projectNames().value(QStringLiteral("11")), QStringLiteral("城东厂房改造"));

    // The right gone while the look-up runs.
    world.world.fixture.service.fault("GET", "/erp/selector/project/options", Fault::delay(100));
    QCoro::Task<QList<WorkerManagementProjectOption>> running = controller->loadProjects(QString(), 1);
    world.mayRead = false;
    // The request was allowed when it started, but the right is checked again after the reply, and
    // the options are withheld with the same error as before. The task is moved in because QCoro
    // tasks cannot be copied.
    outcome = awaitOutcome(std::move(running));
    QCOMPARE(failureOf(outcome.error), QStringLiteral("state: 当前无权读取项目"));
}

void TestWorkerClockSites::refreshAccessEmptiesAndDropsLoads()
{
    ClockSiteWorld world;
    const auto controller = world.controller();
    QCoro::Task<void> loading = controller->load();
    QVERIFY(waitForTask(loading));
    QVERIFY(awaitOutcome(controller->loadProjects(QString(), 1)).done);
    QVERIFY(!controller->projectNames().isEmpty());
    int notifications = 0;
    // Connected after the first loads, so their notifications are not counted.
    QObject::connect(controller.get(), &ChangeNotifier::changed, [&notifications] { ++notifications; });

    // With the right still held only a notification.
    controller->refreshAccess();
    QCOMPARE(notifications, 1);
    QCOMPARE(controller->sites().size(), qsizetype(3));

    world.world.fixture.service.fault("GET", "/erp/worker/clock-site/list", Fault::delay(150));
    QCoro::Task<void> running = controller->loadList();
    world.mayRead = false;
    // Everything is emptied during this call, while the delayed reply is still on its way; the
    // checks below do not wait for it.
    controller->refreshAccess();
    QVERIFY(!controller->isListLoading());
    QVERIFY(!controller->config());
    QVERIFY(controller->sites().isEmpty());
    QCOMPARE(controller->total(), qint64(0));
    QVERIFY(controller->projectNames().isEmpty());
    const int afterRefresh = notifications;
    // The right is back before the reply arrives, so checking the right again would let the old
    // rows in. The load must have been made invalid by refreshAccess() itself.
    world.mayRead = true;
    QVERIFY(waitForTask(running));
    // The reply of the dropped load changes nothing.
    QVERIFY(controller->sites().isEmpty());
    // A dropped load stays silent as well: a notification without a change would redraw the page
    // for nothing.
    QCOMPARE(notifications, afterRefresh);
}

void TestWorkerClockSites::disposeStopsEverything()
{
    ClockSiteWorld world;
    const auto controller = world.controller();
    world.world.fixture.service.fault("GET", "/erp/worker/clock-site/list", Fault::delay(150));
    QCoro::Task<void> running = controller->load();
    int notifications = 0;
    // Connected after load() has started, because starting a load may notify too. The count covers
    // only what happens from dispose() on.
    QObject::connect(controller.get(), &ChangeNotifier::changed, [&notifications] { ++notifications; });
    controller->dispose();
    // The controller object still exists while the load runs out. dispose() ends its effects, not
    // its lifetime, so the coroutine can finish on valid memory.
    QVERIFY(waitForTask(running));
    QCOMPARE(notifications, 0);
    QVERIFY(controller->sites().isEmpty());
    world.world.fixture.service.clearRequests();
    // The site is valid and the rights are still granted, so only the disposal can explain the
    // false.
    QCOMPARE(awaitOutcome(controller->saveSite(validSite())).value, std::optional<bool>(false));
    // After disposal canRead() says no, which is why the look-up reports a missing right although
    // mayRead is still true.
    QCOMPARE(failureOf(awaitOutcome(controller->loadProjects(QString(), 1)).error),
             QStringLiteral("state: 当前无权读取项目"));
    QCOMPARE(world.world.fixture.service.requestCount(), std::size_t(0));
}

// The test class is declared in a .cpp file, so the output of moc has to be included below it.
// Without that line the meta-object behind Q_OBJECT, through which QtTest finds the slots, would
// be undefined.
APP_TEST_MAIN(TestWorkerClockSites)
#include "test_worker_clock_sites.moc"
