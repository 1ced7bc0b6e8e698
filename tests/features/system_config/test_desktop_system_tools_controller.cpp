/*
 * Runs a tools controller against the local service of a SystemToolsWorld and checks both what the
 * controller reports and which requests the service received. A call is either awaited to its end
 * through toolsOutcome, which turns the result into text, or started with recordOutcome so that
 * the test can act while it is still running. Faults are armed before the call they should hit,
 * and request counts are taken before a step and compared after it. A failed load still ends as
 * "ok" and leaves its failure in error(), so the tests look at both.
 */
#include "core/errors.h"
#include "system_tools_world.h"

#include "support/failure_text.h"
#include "support/test_main.h"

namespace {

// How a controller call ended: its failure's text, or "ok".
QString toolsOutcome(QCoro::Task<void> task)
{
    const Outcome<void> outcome = awaitOutcome(std::move(task));
    // An unfinished call gets a text of its own, so a call that hangs fails a comparison with "ok"
    // and the message says why.
    if (!outcome.done) {
        return QStringLiteral("still running");
    }
    return outcome.error ? failureListText(outcome.error) : QStringLiteral("ok");
}

// The requests that change something (everything but reads), to see that a refusal sent nothing.
std::size_t toolsWrites(const SystemToolsWorld &world)
{
    std::size_t writes = 0;
    for (const ServiceRequest &request : world.f.service.requests()) {
        // A GET whose path holds "/unlock/" counts as a write too, because unlocking changes state
        // although it is sent as a read. So a list GET adds 0, an unlock GET adds 1 and a DELETE
        // adds 1.
        writes += request.method == "GET" && request.path.find("/unlock/") == std::string::npos ? 0 : 1;
    }
    return writes;
}

// A load that fails still ends as "ok", so the outcome alone proves nothing about the list;
// error() has to be empty as well.
bool toolsLoaded(SystemToolsWorld &world)
{
    return toolsOutcome(world.controller->load()) == QStringLiteral("ok") && !world.controller->error();
}

} // namespace

// The state of one tools kind over the local service: stamped loads, one write at a time, the refusals
// before anything is sent, the dialog's record and the suspension.
class TestDesktopSystemToolsController final : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
    void oneWriteAtATime();
    void statusFlips();
    void labelsWithEveryPage();
    void staleReplies();
    void suspend();
    void dialogRecord();
};

// Names the controller call that a row of refusals() makes, so that one test body can serve calls
// with different arguments.
enum class ToolsAsk
{
    unlock,
    status,
    removeCopy,
    removeTwice,
    clean,
};
// Needed for addColumn and QFETCH to carry the enum through QVariant, and it has to stand outside
// any namespace.
Q_DECLARE_METATYPE(ToolsAsk)

void TestDesktopSystemToolsController::refusals_data()
{
    QTest::addColumn<SystemToolsKind>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<ToolsAsk>("ask");
    QTest::addColumn<QString>("failure");
    // The key and value columns overwrite one field of the first seeded row before the world is
    // built; rows with an empty key use the sample data as it is.
    QTest::newRow("unlock without a user name") << SystemToolsKind::loginLogs << "userName"
                                                << "" << ToolsAsk::unlock << "此记录没有用户名称";
    QTest::newRow("client status neither 0 nor 1") << SystemToolsKind::clients << "status"
                                                   << "5" << ToolsAsk::status << "客户端状态未知，请刷新";
    QTest::newRow("an equal record that is not the row")
        << SystemToolsKind::operationLogs << ""
        << "" << ToolsAsk::removeCopy << "请刷新后重新选择记录";
    QTest::newRow("the same row twice") << SystemToolsKind::operationLogs << ""
                                        << "" << ToolsAsk::removeTwice << "请刷新后重新选择记录";
    QTest::newRow("clean after a failed load") << SystemToolsKind::loginLogs << ""
                                               << "" << ToolsAsk::clean << "请先刷新列表";
}

void TestDesktopSystemToolsController::refusals()
{
    QFETCH(SystemToolsKind, kind);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(ToolsAsk, ask);
    QFETCH(QString, failure);
    SystemToolsRoutesSeed seed = sampleSystemToolsSeed();
    // Rows are edited in the client seed or else in the login log seed, so a case for another kind
    // that sets a key would change login logs and leave its own list untouched.
    if (!key.isEmpty()) {
        auto &rows = kind == SystemToolsKind::clients ? seed.clients : seed.loginLogs;
        rows.front()[key.toStdString()] = value.toStdString();
    }
    SystemToolsWorld world(kind, std::move(seed));
    if (ask == ToolsAsk::clean) {
        // The failing list read is what the clean case needs: the load ends "ok" with error() set,
        // and clean() must then refuse because the user has not seen a current list.
        world.f.service.fault("GET", "/monitor/logininfor/list", Fault::envelopeCode(500, "服务繁忙"));
        QCOMPARE(toolsOutcome(world.controller->load()), QStringLiteral("ok"));
        QVERIFY(world.controller->error());
    } else {
        QVERIFY(toolsLoaded(world));
    }
    DesktopSystemToolsController &controller = *world.controller;
    // value(0) gives a null pointer for an empty list instead of asserting. That matters for the
    // clean case, where the load failed and first is not used.
    const SystemToolsRecordPtr first = controller.records().value(0);
    // Counted after the load, so that the comparison below covers nothing but the call under test.
    const std::size_t writes = toolsWrites(world);
    QString ended;
    switch (ask) {
    case ToolsAsk::unlock:
        ended = toolsOutcome(controller.unlock(first));
        break;
    case ToolsAsk::status:
        ended = toolsOutcome(controller.status(first));
        break;
    case ToolsAsk::removeCopy:
        // The copy has equal contents but another address. Its refusal shows that a record is
        // recognised by being the listed object, not by its fields.
        ended = toolsOutcome(controller.remove({std::make_shared<const SystemToolsRecord>(*first)}));
        break;
    case ToolsAsk::removeTwice:
        ended = toolsOutcome(controller.remove({first, first}));
        break;
    case ToolsAsk::clean:
        ended = toolsOutcome(controller.clean());
        break;
    }
    // The expected text may be part of a longer failure text, so it is searched for; the whole
    // text is printed on a mismatch.
    QVERIFY2(ended.contains(failure), qPrintable(ended));
    QCOMPARE(toolsWrites(world), writes);
    // A refusal must not leave the controller marked busy, or later writes would be refused as
    // well.
    QVERIFY(!controller.isBusy());
}

void TestDesktopSystemToolsController::oneWriteAtATime()
{
    SystemToolsWorld world(SystemToolsKind::operationLogs);
    QVERIFY(toolsLoaded(world));
    DesktopSystemToolsController &controller = *world.controller;
    // The delayed answer keeps the delete open long enough for the calls below to meet a running
    // write.
    world.f.service.fault("DELETE", "/monitor/operlog/*", Fault::delay(400));
    auto removing = std::make_shared<Outcome<void>>();
    auto recorder = recordOutcome(controller.remove({world.record(QStringLiteral("2"))}), removing);
    // Checked without running the event loop first, so the controller has to mark itself busy
    // before remove() waits for its answer.
    QVERIFY(controller.isBusy());
    // While it runs: another write is refused, a clean asks for a fresh list, a load does nothing.
    QVERIFY(
        toolsOutcome(controller.upload({}, false, {})).contains(DesktopSystemToolsController::runningText));
    QVERIFY(toolsOutcome(controller.clean()).contains(QStringLiteral("请先刷新列表")));
    // Taken while the delete is still running. The load below must leave it unchanged, and the
    // delete's own reload must then raise it by exactly one.
    const std::size_t lists = world.requests("GET", "/monitor/operlog/list");
    QCOMPARE(toolsOutcome(controller.load()), QStringLiteral("ok"));
    QCOMPARE(world.requests("GET", "/monitor/operlog/list"), lists);
    // The remove task ends after its reload, which is why the list can be checked below without
    // another wait: three rows less the deleted one leave two.
    QVERIFY(waitUntil([&] { return removing->done; }));
    QVERIFY(!removing->error);
    // The write went through: the page is loaded again, without the row.
    QVERIFY(!controller.isBusy());
    QCOMPARE(world.requests("GET", "/monitor/operlog/list"), lists + 1);
    QCOMPARE(controller.records().size(), 2);
    QVERIFY(!world.record(QStringLiteral("2")));
}

void TestDesktopSystemToolsController::statusFlips()
{
    SystemToolsWorld world(SystemToolsKind::clients);
    QVERIFY(toolsLoaded(world));
    QCOMPARE(world.record(QStringLiteral("1"))->text(QStringLiteral("status")), QStringLiteral("0"));
    // The caller passes no target status; the controller derives it from the row, so a row at "0"
    // must send "1".
    QCOMPARE(toolsOutcome(world.controller->status(world.record(QStringLiteral("1")))), QStringLiteral("ok"));
    const auto sent = world.f.service.requests("PUT", "/system/client/changeStatus");
    QCOMPARE(sent.size(), std::size_t(1));
    const Json body = Json::parse(sent.front().body);
    QCOMPARE(QString::fromStdString(body.value("status", std::string())), QStringLiteral("1"));
    // The reloaded row shows the new status.
    QCOMPARE(world.record(QStringLiteral("1"))->text(QStringLiteral("status")), QStringLiteral("1"));
}

void TestDesktopSystemToolsController::labelsWithEveryPage()
{
    SystemToolsWorld world(SystemToolsKind::operationLogs);
    QVERIFY(toolsLoaded(world));
    // The second load shows that the labels are not kept from the first: two loads make two reads
    // of each dictionary.
    QVERIFY(toolsLoaded(world));
    // Each page reads the dictionaries again, one after the other.
    QCOMPARE(world.requests("GET", "/system/dict/data/type/sys_oper_type"), std::size_t(2));
    QCOMPARE(world.requests("GET", "/system/dict/data/type/sys_common_status"), std::size_t(2));
    DesktopSystemToolsController &controller = *world.controller;
    // These are shared pointers, which compare by address, so the later comparison shows that the
    // very same record objects stayed and not merely equal ones.
    const QList<SystemToolsRecordPtr> rows = controller.records();
    const SystemToolsChoices choices = controller.choices();
    QVERIFY(!choices.isEmpty());
    // A failed dictionary read publishes nothing of that load, its page included.
    world.routes->change([](SystemToolsRoutesSeed &seed) { seed.operationLogs.pop_back(); });
    // The seed was shortened just above so that the new page differs from the kept rows; without
    // that, a page published by mistake would be harder to notice.
    world.f.service.fault("GET", "/system/dict/data/type/sys_common_status",
                          Fault::envelopeCode(500, "字典服务不可用"));
    QCOMPARE(toolsOutcome(controller.load()), QStringLiteral("ok"));
    QVERIFY(controller.error() && controller.error()->contains(QStringLiteral("字典服务不可用")));
    QCOMPARE(controller.records(), rows);
    QCOMPARE(controller.choices(), choices);
}

void TestDesktopSystemToolsController::staleReplies()
{
    SystemToolsWorld world(SystemToolsKind::operationLogs);
    DesktopSystemToolsController &controller = *world.controller;
    // A slow first page, then a filtered one: the earlier reply, arriving last, changes nothing.
    world.f.service.fault("GET", "/monitor/operlog/list", Fault::delay(400));
    auto first = std::make_shared<Outcome<void>>();
    auto recorder = recordOutcome(controller.load(), first);
    // Waiting until the first request has reached the service fixes the order, so the filtered
    // request is certain to be the later one.
    QVERIFY(waitUntil([&] { return world.requests("GET", "/monitor/operlog/list") == 1; }));
    QCOMPARE(toolsOutcome(controller.apply(
                 SystemAccessQuery(1, 10, {{QStringLiteral("title"), QStringLiteral("用户管理")}}))),
             QStringLiteral("ok"));
    // The title filter leaves one of the three rows. The late unfiltered reply would bring back
    // three, which the repeated check after it would catch.
    QCOMPARE(controller.records().size(), 1);
    // The overtaken load still ends, so its caller is not left waiting; its reply is simply
    // dropped.
    QVERIFY(waitUntil([&] { return first->done; }));
    QCOMPARE(controller.records().size(), 1);
    QCOMPARE(controller.total(), 1);
    QVERIFY(!controller.isLoading());

    // A load overtaken by a suspension leaves the list empty.
    world.f.service.fault("GET", "/monitor/operlog/list", Fault::delay(300));
    auto late = std::make_shared<Outcome<void>>();
    auto lateRecorder = recordOutcome(controller.load(), late);
    // Called right after the load has started, while its reply is held back, so the reply arrives
    // at a controller that has already been emptied.
    controller.suspend();
    QVERIFY(waitUntil([&] { return late->done; }));
    QVERIFY(!controller.holdsAnything());
    QVERIFY(!controller.isLoading());
}

void TestDesktopSystemToolsController::suspend()
{
    SystemToolsWorld world(SystemToolsKind::operationLogs);
    DesktopSystemToolsController &controller = *world.controller;
    QCOMPARE(toolsOutcome(controller.apply(
                 SystemAccessQuery(1, 20, {{QStringLiteral("operName"), QStringLiteral("admin")}}))),
             QStringLiteral("ok"));
    QCOMPARE(controller.records().size(), 2);
    // A write still running when the suspension comes ends without its reload.
    world.f.service.fault("DELETE", "/monitor/operlog/*", Fault::delay(300));
    auto removing = std::make_shared<Outcome<void>>();
    auto recorder = recordOutcome(controller.remove({world.record(QStringLiteral("3"))}), removing);
    // Read after the delete has started, so that the change seen below comes from suspend() and
    // not from the write.
    const int generation = controller.mutationGeneration();
    controller.suspend();
    QVERIFY(controller.mutationGeneration() != generation);
    QCOMPARE(controller.query().pageNum(), 1);
    // The size goes from the applied 20 back to 10, so a suspension resets the whole query and not
    // just the filters.
    QCOMPARE(controller.query().size(), 10);
    QVERIFY(controller.query().filters().isEmpty());
    QVERIFY(!controller.holdsAnything());
    const std::size_t lists = world.requests("GET", "/monitor/operlog/list");
    QVERIFY(waitUntil([&] { return removing->done; }));
    // The delete itself succeeded on the service; the suspension drops what follows it, not its
    // result.
    QVERIFY(!removing->error);
    // Runs the event loop a little longer, so that a reload started late would still show up in
    // the count.
    QTest::qWait(50);
    QCOMPARE(world.requests("GET", "/monitor/operlog/list"), lists);
    QVERIFY(controller.records().isEmpty());
    QVERIFY(!controller.isBusy());
}

void TestDesktopSystemToolsController::dialogRecord()
{
    // An operation log shows its own row; a push record is fetched.
    SystemToolsWorld logs(SystemToolsKind::operationLogs);
    QVERIFY(toolsLoaded(logs));
    const std::size_t before = logs.f.service.requestCount();
    const SystemToolsRecordPtr row = logs.record(QStringLiteral("2"));
    QCOMPARE(toolsOutcome(logs.controller->prepare(row)), QStringLiteral("ok"));
    // The same pointer is expected, so the dialog shows the listed row itself and the request
    // count stays where it was.
    QCOMPARE(logs.controller->form(), row);
    QCOMPARE(logs.f.service.requestCount(), before);
    logs.controller->closeForm();
    QVERIFY(!logs.controller->isFormOpen() && !logs.controller->form());

    SystemToolsWorld pushes(SystemToolsKind::pushRecords);
    QVERIFY(toolsLoaded(pushes));
    QCOMPARE(toolsOutcome(pushes.controller->prepare(pushes.record(QStringLiteral("3")))),
             QStringLiteral("ok"));
    QCOMPARE(pushes.requests("GET", "/system/app-push/send/3"), std::size_t(1));
    QVERIFY(pushes.controller->form() && pushes.controller->form()->id() == QStringLiteral("3"));
    // A failed fetch is the dialog's, not the list's.
    pushes.f.service.fault("GET", "/system/app-push/send/4", Fault::envelopeCode(500, "记录不存在"));
    QCOMPARE(toolsOutcome(pushes.controller->prepare(pushes.record(QStringLiteral("4")))),
             QStringLiteral("ok"));
    QVERIFY(pushes.controller->formError() &&
            pushes.controller->formError()->contains(QStringLiteral("记录不存在")));
    // Record 3 was shown before; a failed fetch of record 4 must clear it, or the dialog would
    // show one record under the error of another.
    QVERIFY(!pushes.controller->form());
    QVERIFY(!pushes.controller->error());
}

// The class uses Q_OBJECT inside a .cpp file, so the generated moc code has to be included after
// it for the test to link.
APP_TEST_MAIN(TestDesktopSystemToolsController)
#include "test_desktop_system_tools_controller.moc"
