/*
 * Tests the parameter settings controller against a test service. Each test builds a
 * ControllerWorld, which installs the routes, starts the service, signs in and only then creates
 * the controller. The test brings the controller into a state, runs an operation through
 * awaitOutcome or outcomeOf, and compares the result, the controller's state and the requests the
 * service recorded. Delay faults keep a request under way long enough to check or change the
 * controller in the meantime.
 */
#include "core/errors.h"
#include "features/system_config/desktop_system_config_controller.h"
#include "service/fault.h"
#include "service/system_config_routes.h"

#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace {

struct ControllerWorld
{
    // Declared first and so destroyed last: the controller below is built on this fixture's client
    // and scope and must go before it.
    ApiFixture f;
    // Gives the tests the service side of a change: the stored records and the number of cache
    // refreshes.
    std::shared_ptr<SystemConfigRouteState> routes;
    std::unique_ptr<DesktopSystemConfigController> controller;

    explicit ControllerWorld(SystemConfigRoutesSeed seed = sampleSystemConfigSeed())
    {
        // The routes are in place before the service starts, and signIn() comes before the
        // controller because its api is made from the fixture's client and scope.
        routes = installSystemConfigRoutes(f.service, std::move(seed));
        f.service.start();
        f.signIn();
        controller = std::make_unique<DesktopSystemConfigController>(
            DesktopSystemConfigRepository(DesktopSystemConfigApi(ApiOperations::of(*f.client, *f.scope()))));
    }

    // A load can fail through its task or leave its error in the controller, so both are checked,
    // along with the loading flag having been cleared.
    bool loaded()
    {
        const auto outcome = awaitOutcome(controller->load());
        return !outcome.error && !controller->isLoading() && !controller->error();
    }
    std::size_t sent(const std::string &method, const std::string &path) const
    {
        return f.service.requestCount(method, path);
    }
};

// Turns the end of an operation into one comparable text: "ok", or the failure as
// failureListText() words it. make() is called inside the try, so an exception thrown before any
// task is returned gives the same kind of text as a task that fails.
template <typename Make>
QString outcomeOf(Make make)
{
    try {
        auto outcome = awaitOutcome(make());
        return outcome.error ? failureListText(outcome.error) : QStringLiteral("ok");
    } catch (...) {
        return failureListText(std::current_exception());
    }
}

// Builds records with the ids 1 to count. The first has type "Y", the second an empty type and the
// rest "N", so three records already cover each label the export can give. The values start with
// "=" to show whether a workbook keeps them as text: record 3 holds "=SUM(A1)3".
SystemConfigRoutesSeed seedOf(int count)
{
    SystemConfigRoutesSeed seed;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        seed.configs.push_back(systemConfigRecord(i, "参数" + n, "key." + n, "=SUM(A1)" + n,
                                                  i == 1 ? "Y" : (i == 2 ? "" : "N"), "2026-01-01 00:00:00"));
    }
    return seed;
}

} // namespace

class TestDesktopSystemConfigController final : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
    void refreshCacheReloads();
    void saveAfterSuspendDoesNotReload();
    void exportPages();
    void cancelledExportGivesNothing();
    void newFormWithoutRequest();
};

// Each row names an operation with its ids, the state to set up first, and the full refusal text.
// refusals() splits these words, so a new row must keep to the forms used here.
void TestDesktopSystemConfigController::refusals_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("expected");
    const QString noDelete = QStringLiteral("Bad state: 当前无法删除，请重新选择记录");
    const QString noSave = QStringLiteral("Bad state: 当前无法保存，请重新加载表单");
    const QString noRefresh = QStringLiteral("Bad state: 当前无法刷新缓存");
    QTest::newRow("delete off the page") << "delete 99"
                                         << "loaded" << noDelete;
    QTest::newRow("delete one id twice") << "delete 4,4"
                                         << "loaded" << noDelete;
    QTest::newRow("delete while loading") << "delete 4"
                                          << "loading" << noDelete;
    QTest::newRow("delete while failed") << "delete 4"
                                         << "failed" << noDelete;
    QTest::newRow("save without form") << "save 4"
                                       << "loaded" << noSave;
    QTest::newRow("save of another record") << "save 5"
                                            << "form 4" << noSave;
    QTest::newRow("refresh while loading") << "refresh"
                                           << "loading" << noRefresh;
    QTest::newRow("refresh after dispose") << "refresh"
                                           << "disposed" << noRefresh;
}

void TestDesktopSystemConfigController::refusals()
{
    QFETCH(QString, operation);
    QFETCH(QString, state);
    QFETCH(QString, expected);
    ControllerWorld w;
    QVERIFY(w.loaded());
    std::optional<QCoro::Task<void>> pending;
    if (state == QStringLiteral("loading")) {
        // The 400 ms delay keeps this load unfinished while the operation below is tried.
        w.f.service.fault("GET", "/system/config/list", Fault::delay(400));
        pending.emplace(w.controller->load());
        QVERIFY(w.controller->isLoading());
    } else if (state == QStringLiteral("failed")) {
        w.f.service.fault("GET", "/system/config/list", Fault::envelopeCode(500, "忙"));
        awaitOutcome(w.controller->load());
        QVERIFY(w.controller->error());
    } else if (state.startsWith(QStringLiteral("form "))) {
        // mid(5) cuts off "form ", so "form 4" prepares the form of record 4.
        awaitOutcome(w.controller->prepareForm(state.mid(5)));
        QVERIFY(w.controller->form());
    } else if (state == QStringLiteral("disposed")) {
        w.controller->dispose();
    }
    // Drops the requests of the set-up, so that the loop below sees what the refused operation
    // sent.
    w.f.service.clearRequests();
    const QStringList words = operation.split(QLatin1Char(' '));
    // The lambda returns the controller's task without awaiting it, which leaves outcomeOf() to
    // catch both an immediate throw and a failed task.
    const QString end = outcomeOf([&]() -> QCoro::Task<void> {
        if (words[0] == QStringLiteral("delete")) {
            return w.controller->removeMany(words[1].split(QLatin1Char(',')));
        }
        if (words[0] == QStringLiteral("save")) {
            DesktopSystemConfigForm form;
            form.configId = words[1];
            form.configName = form.configKey = form.configValue = QStringLiteral("x");
            return w.controller->save(form);
        }
        return w.controller->refreshCache();
    });
    QCOMPARE(end, expected);
    // Only the method is checked, since the delayed load may still add its own GET; a refused
    // operation must not reach the service as a change.
    for (const ServiceRequest &request : w.f.service.requests()) {
        QCOMPARE(request.method, std::string("GET"));
    }
    // The delayed load is finished here, before the controller and the service it uses are
    // destroyed.
    if (pending) {
        QVERIFY(waitForTask(*pending));
    }
}

void TestDesktopSystemConfigController::refreshCacheReloads()
{
    ControllerWorld w;
    QVERIFY(w.loaded());
    awaitOutcome(w.controller->prepareForm(QStringLiteral("4")));
    QVERIFY(w.controller->isFormOpen());
    QCOMPARE(outcomeOf([&] { return w.controller->refreshCache(); }), QStringLiteral("ok"));
    QCOMPARE(w.routes->cacheRefreshes(), 1);
    QVERIFY(!w.controller->isFormOpen());
    QVERIFY(!w.controller->isMutating());
    // One request from loaded() and one from the reload that follows the cache refresh.
    QCOMPARE(w.sent("GET", "/system/config/list"), std::size_t(2));
    QCOMPARE(w.controller->rows().size(), 5);
}

// A save already under way when the controller is suspended still reaches the service, but the
// controller must not read the list again afterwards.
void TestDesktopSystemConfigController::saveAfterSuspendDoesNotReload()
{
    ControllerWorld w(seedOf(25));
    DesktopSystemConfigQuery query;
    query.pageNum = 2;
    query.configName = QStringLiteral("参数");
    QCOMPARE(outcomeOf([&] { return w.controller->apply(query); }), QStringLiteral("ok"));
    awaitOutcome(w.controller->prepareForm(QStringLiteral("14")));
    QVERIFY(w.controller->form());
    DesktopSystemConfigForm form = *w.controller->form();
    form.configValue = QStringLiteral("改");
    // The delay leaves time to suspend the controller between sending the PUT and its answer.
    w.f.service.fault("PUT", "/system/config", Fault::delay(300));
    QCoro::Task<void> save = w.controller->save(form);
    QVERIFY(w.controller->isMutating());
    w.controller->suspend();
    QVERIFY(waitForTask(save));
    QVERIFY(!w.controller->isMutating());
    // The single list request is the one made by apply(); a reload after the save would make it
    // two.
    QCOMPARE(w.sent("GET", "/system/config/list"), std::size_t(1));
    QVERIFY(w.controller->rows().isEmpty());
    // The query stays for the next load after access returns.
    QCOMPARE(w.controller->query().pageNum, 2);
    QCOMPARE(w.controller->query().configName, QStringLiteral("参数"));
    // Index 13 is the record with id 14, as seedOf() numbers from 1.
    QCOMPARE(QString::fromStdString(w.routes->records()[13]["configValue"].get<std::string>()),
             QStringLiteral("改"));
}

void TestDesktopSystemConfigController::exportPages()
{
    ControllerWorld w(seedOf(25));
    QList<QPair<qint64, qint64>> progress;
    const auto outcome = awaitOutcome(w.controller->exporter().build(
        DesktopSystemConfigQuery(), [] { return false; },
        [&progress](qint64 loaded, qint64 total) {
            progress.append({loaded, total});
        }));
    // Two levels are checked: outcome.value says the task gave a result, and *outcome.value says
    // that result holds a workbook. A cancelled export has the first without the second.
    QVERIFY2(outcome.done && outcome.value && *outcome.value,
             qPrintable(outcome.error ? failureListText(outcome.error) : QStringLiteral("no workbook")));
    // 25 records are read in pages of 10, so the loaded count goes 10, 20, 25, with three list
    // requests.
    QCOMPARE(progress, (QList<QPair<qint64, qint64>>{{10, 25}, {20, 25}, {25, 25}}));
    QCOMPARE(w.sent("GET", "/system/config/list"), std::size_t(3));
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**outcome.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is missing");
    }
    QCOMPARE(lines.value(0), QStringLiteral("参数设置"));
    QCOMPARE(lines.value(1), QStringLiteral("参数名称|参数键名|参数键值|系统内置|备注|创建时间"));
    QCOMPARE(lines.value(2), QStringLiteral("参数1|key.1|=SUM(A1)1|是||2026-01-01 00:00:00"));
    QCOMPARE(lines.value(3), QStringLiteral("参数2|key.2|=SUM(A1)2|未知状态||2026-01-01 00:00:00"));
    QCOMPARE(lines.value(4), QStringLiteral("参数3|key.3|=SUM(A1)3|否||2026-01-01 00:00:00"));
    // The title, the header and 25 records make 27 lines.
    QCOMPARE(lines.size(), 27);
}

void TestDesktopSystemConfigController::cancelledExportGivesNothing()
{
    ControllerWorld w(seedOf(25));
    int asked = 0;
    // Cancelled once the first page was read.
    const auto outcome = awaitOutcome(w.controller->exporter().build(
        DesktopSystemConfigQuery(), [&asked] { return ++asked > 2; }, [](qint64, qint64) {}));
    QVERIFY(outcome.done && !outcome.error);
    QVERIFY(outcome.value && !*outcome.value);
    QCOMPARE(w.sent("GET", "/system/config/list"), std::size_t(1));
}

void TestDesktopSystemConfigController::newFormWithoutRequest()
{
    ControllerWorld w;
    awaitOutcome(w.controller->prepareForm(QString()));
    QVERIFY(w.controller->form());
    QCOMPARE(w.controller->form()->configType, QStringLiteral("Y"));
    QVERIFY(w.controller->form()->configId.isEmpty() && w.controller->form()->configName.isEmpty());
    // The count is not limited to a path, so zero rules out a read of the list as well as of a
    // record.
    QCOMPARE(w.f.service.requestCount(), std::size_t(0));
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included below it.
APP_TEST_MAIN(TestDesktopSystemConfigController)
#include "test_desktop_system_config_controller.moc"
