/*
 * Runs the settlement form's controller without a screen, against a local service with seeded
 * replies and a capability loader the test controls. The capability codes decide which costs are
 * automatic and which are typed, and with that which requests go out, which amounts are reported,
 * which keys a submission holds and which files are uploaded. Most tests initialize the
 * controller, load or build something, and then read the controller's state and the requests the
 * service received. Delays and faults placed on single paths fix the order of replies and make
 * chosen steps fail.
 */
#include "core/errors.h"
#include "features/settlements/project_settlement_controller.h"
#include "settlement_world.h"

#include "support/failure_text.h"
#include "support/test_main.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>

namespace {

// Has the bonus and the allocated expense, so both ratio lists are loaded, but not
// manual_settlement, so pending evidence files are not uploaded.
const QStringList bonusTenant{QStringLiteral("project_payment"),   QStringLiteral("admin_payment"),
                              QStringLiteral("production_report"), QStringLiteral("material_issue"),
                              QStringLiteral("inventory_ledger"),  QStringLiteral("performance_bonus"),
                              QStringLiteral("allocated_expense")};
// Has material_issue beside manual_settlement, so labor is typed while material stays automatic.
const QStringList manualTenant{QStringLiteral("manual_settlement"), QStringLiteral("material_issue")};

// A capability loader whose answers the test sets: the codes, or a failure, after a short wait.
struct ScriptedCapabilities
{
    explicit ScriptedCapabilities(QStringList initial)
        : codes(std::move(initial))
    {}

    // Read when the wait ends and not when the call starts. A change reaches the controller with
    // its next initialize.
    QStringList codes;
    bool fails = false;
    // Counted before the wait, so calls that fail are included.
    int calls = 0;
    // One entry per call, in call order, showing which force value reached the loader.
    QList<bool> forces;

    SettlementCapabilityLoader loader()
    {
        // The loader keeps a pointer to this struct, so the struct must outlive the controller.
        // The tests declare it first, and it is therefore destroyed last.
        return [this](bool force) { return load(this, force); };
    }

    // A static function with the pointer as parameter: the coroutine frame holds its own copy, so
    // a running load does not depend on the lambda that started it.
    static QCoro::Task<ErpCapabilitySet> load(ScriptedCapabilities *self, bool force)
    {
        ++self->calls;
        self->forces.append(force);
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(20);
        // The 20 ms make the load really suspend, which gives a test time to see the controller
        // initializing and to call it again.
        co_await timer;
        if (self->fails) {
            // Thrown after the wait, so the failure reaches the controller through the awaited
            // task and not from the call itself.
            throw ApiException(QStringLiteral("套餐读取失败"));
        }
        co_return ErpCapabilitySet(self->codes);
    }
};

std::size_t countOf(const std::vector<std::string> &requests, const std::string &prefix)
{
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    // A line starts with the method and the path, so a shortened path counts all requests below
    // it.
    return std::size_t(std::count_if(requests.begin(), requests.end(),
                                     [&](const std::string &line) { return line.rfind(prefix, 0) == 0; }));
}

SettlementProjectVo projectOf(const char *id)
{
    SettlementProjectVo project;
    project.projectId = QString::fromLatin1(id);
    return project;
}

// The amounts 5.18 and 1 add up to 6.18, the bonus total used in the rows of buildSubmitBoRules.
QList<SettlementBonusItemBo> twoLines()
{
    return {SettlementBonusItemBo{{},
                                  QStringLiteral("103"),
                                  QStringLiteral("工程部"),
                                  QStringLiteral("7"),
                                  QStringLiteral("张三"),
                                  money("5.18")},
            SettlementBonusItemBo{{},
                                  QStringLiteral("103"),
                                  QStringLiteral("工程部"),
                                  QStringLiteral("8"),
                                  QStringLiteral("李四"),
                                  money("1")}};
}

// A form without a bonus: the three typed costs 100, 200 and 10 on 2026-12-10.
SettlementDraftValues manualDraft(const char *projectId, const char *receivable)
{
    // Members not named here keep their defaults, among them the bonus rate, the bonus lines and
    // the allocated cost.
    return {.projectId = QString::fromLatin1(projectId),
            .settlementDate = QDate(2026, 12, 10),
            .finalReceivableAmount = money(receivable),
            .laborCost = money("100"),
            .materialCost = money("200"),
            .otherCost = money("10")};
}

} // namespace

// Each test builds its own world and controller, so request counts and cached lists start empty
// every time.
class TestProjectSettlementController final : public QObject
{
    Q_OBJECT

private slots:
    void initializeRunsOnceAtATime();
    void failingLoaderKeepsTheCapability();
    void ratioListsFollowTheModes_data();
    void ratioListsFollowTheModes();
    void defaultLoaderNeedsTheCoordinator();
    void latestProjectChoiceWins();
    void automaticAmountsFollowTheModes_data();
    void automaticAmountsFollowTheModes();
    void costDetailIsCachedPerProject();
    void costDetailOfAnEarlierProjectFails();
    void editLoadListsTheFilesTogether();
    void userOptionsOnlyWithTheBonus();
    void projectOptionsKeepTheListOnFailure();
    void buildSubmitBoRules_data();
    void buildSubmitBoRules();
    void submitUploadsThenSaves();
    void submitFailuresAreKept();
    void resubmitWhileSavingIsRefused();
    void otherFilesOfATenantWithoutManualSettlement();
    void nothingIsToldAfterDispose();
};

void TestProjectSettlementController::initializeRunsOnceAtATime()
{
    SettlementWorld world(false);
    ScriptedCapabilities capabilities{bonusTenant};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    auto first = controller.initialize();
    // The task starts at the call and is now held in the loader's wait, so the flag is already
    // set.
    QVERIFY(controller.isInitializing());
    // Started while the first run is still waiting. It finishes without calling the loader, and
    // its force is dropped.
    const auto second = awaitOutcome(controller.initialize(true));
    QVERIFY(second.done);
    QVERIFY(waitForTask(first));
    QCOMPARE(capabilities.calls, 1);
    QVERIFY(controller.capability().performanceBonus);
    // The same run has loaded the ratio lists after the capability, one rate in each.
    QCOMPARE(controller.bonusRates().size(), 1);
    QCOMPARE(controller.allocatedRates().size(), 1);
    QVERIFY(!controller.isInitializing());
    // A later call runs the whole sequence again, passing its force.
    awaitOutcome(controller.initialize(true));
    QCOMPARE(capabilities.calls, 2);
    // Three calls leave two entries: false from the first, true from the last, and nothing from
    // the one made in between.
    QCOMPARE(capabilities.forces, (QList<bool>{false, true}));
}

void TestProjectSettlementController::failingLoaderKeepsTheCapability()
{
    SettlementWorld world(false);
    ScriptedCapabilities capabilities{bonusTenant};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    awaitOutcome(controller.initialize());
    // A copy, so the later comparison is with the capability as it was before the failure.
    const SettlementCapability loaded = controller.capability();
    capabilities.fails = true;
    awaitOutcome(controller.initialize(true));
    // The failure is kept as state of the controller, where a form can show it, and the run still
    // ends with the flag cleared.
    QVERIFY(controller.initializationError());
    QCOMPARE(controller.initializationError()->message, QStringLiteral("套餐读取失败"));
    QVERIFY(!controller.isInitializing());
    QCOMPARE(controller.capability(), loaded);
    capabilities.fails = false;
    awaitOutcome(controller.initialize(true));
    // A run that succeeds clears the error of the one before.
    QVERIFY(!controller.initializationError());
}

void TestProjectSettlementController::ratioListsFollowTheModes_data()
{
    QTest::addColumn<QStringList>("codes");
    // The two counts serve twice: as the requests expected on the first load, and as the sizes of
    // the lists, since the reply holds one rate.
    QTest::addColumn<int>("bonusRequests");
    QTest::addColumn<int>("allocatedRequests");

    QTest::newRow("bonus and allocated") << bonusTenant << 1 << 1;
    QTest::newRow("manual tenant") << manualTenant << 0 << 0;
    // Each list depends on its own code: the allocated expense alone loads one list and leaves the
    // bonus rates empty.
    QTest::newRow("allocated only") << QStringList{QStringLiteral("allocated_expense")} << 0 << 1;
}

void TestProjectSettlementController::ratioListsFollowTheModes()
{
    QFETCH(QStringList, codes);
    QFETCH(int, bonusRequests);
    QFETCH(int, allocatedRequests);

    SettlementWorld world(false);
    ScriptedCapabilities capabilities{codes};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    awaitOutcome(controller.initialize());
    const auto ratioRequests = [&] {
        // Both lists are read from the same path, so this gives only their sum. The list sizes
        // below tell which of the two was loaded.
        return int(countOf(world.routes->requests(), "GET /erp/selector/ratio/options"));
    };
    QCOMPARE(ratioRequests(), bonusRequests + allocatedRequests);
    QCOMPARE(controller.bonusRates().size(), bonusRequests);
    QCOMPARE(controller.allocatedRates().size(), allocatedRequests);
    // Loaded lists are not loaded again without force; the loads of a mode not in use send nothing.
    awaitOutcome(controller.loadBonusRateOptions());
    awaitOutcome(controller.loadAllocatedRateOptions());
    QCOMPARE(ratioRequests(), bonusRequests + allocatedRequests);
    awaitOutcome(controller.loadBonusRateOptions(true));
    awaitOutcome(controller.loadAllocatedRateOptions(true));
    // Force repeats the load only for modes in use: two requests become four for the bonus tenant,
    // while the manual tenant stays at none.
    QCOMPARE(ratioRequests(), 2 * (bonusRequests + allocatedRequests));

    // A failed forced load keeps the list and tells why.
    if (allocatedRequests > 0) {
        // From here on the path answers with a refusal, whose msg is expected as the error text.
        world.answer("/erp/selector/ratio/options", R"({"code":500,"msg":"比例服务不可用"})");
        awaitOutcome(controller.loadAllocatedRateOptions(true));
        QCOMPARE(controller.allocatedRates().size(), 1);
        QCOMPARE(controller.allocatedRateError(), std::optional<QString>(QStringLiteral("比例服务不可用")));
        QVERIFY(!controller.isLoadingAllocatedRates());
    }
}

void TestProjectSettlementController::defaultLoaderNeedsTheCoordinator()
{
    // No coordinator is set up in this test, so the loader itself fails. The text before the colon
    // is the kind of failure: state for this one, api for refusals by the service further down.
    const auto loaded = awaitOutcome(ProjectSettlementController::loadManagementCapabilities());
    QCOMPARE(failureOf(loaded.error),
             QStringLiteral("state: ManagementCapabilityCoordinator has not been initialized."));
    SettlementWorld world(false);
    // Built without a loader, the controller must turn that failure into an initialization error
    // and not stay stuck initializing.
    ProjectSettlementController controller(false, world.factory());
    awaitOutcome(controller.initialize());
    QVERIFY(controller.initializationError());
    QVERIFY(!controller.isInitializing());
}

void TestProjectSettlementController::latestProjectChoiceWins()
{
    SettlementWorld world(false);
    ScriptedCapabilities capabilities{bonusTenant};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    awaitOutcome(controller.initialize());
    // Holds back the reply for 1001 by 300 ms, so that the project chosen second is answered
    // first.
    world.fixture.service.fault("GET", "/erp/selector/project/data-scope/1001", Fault::delay(300));
    auto first = controller.loadProjectDetail(projectOf("1001"));
    auto second = controller.loadProjectDetail(projectOf("1002"));
    // The later choice is awaited first, while the earlier request is still open.
    QVERIFY(waitForTask(second));
    QVERIFY(controller.selectedProjectDetail());
    QCOMPARE(controller.selectedProjectDetail()->projectId, QStringLiteral("1002"));
    QVERIFY(waitForTask(first));
    // The earlier reply, arriving last, changes nothing.
    QCOMPARE(controller.selectedProjectDetail()->projectId, QStringLiteral("1002"));
    // 100 is the labor of project 1002. The late reply for 1001 would have brought 352.4, the
    // amount expected for it in the rows of automaticAmountsFollowTheModes.
    QCOMPARE(controller.laborCost(), Decimal(100));
    QVERIFY(!controller.isLoadingDetail());

    // A failed detail leaves no detail and tells why.
    world.answer("/erp/selector/project/data-scope/1001", R"({"code":500,"msg":"项目已归档"})");
    awaitOutcome(controller.loadProjectDetail(projectOf("1001")));
    // Unlike the option lists, which survive a failed load, the detail is dropped, so no amounts
    // of another project stay on the form and labor falls back to 0.
    QVERIFY(!controller.selectedProjectDetail());
    QCOMPARE(controller.detailError(), std::optional<QString>(QStringLiteral("项目已归档")));
    QVERIFY(controller.laborCost().isZero());
}

void TestProjectSettlementController::automaticAmountsFollowTheModes_data()
{
    QTest::addColumn<QStringList>("codes");
    // The five amounts in the order labor, material, payment, reimbursement, cost entry.
    QTest::addColumn<QString>("expected");

    // Labor is 0 because this tenant types it, although the detail of project 1002 does hold a
    // labor cost of 100.
    QTest::newRow("labor manual, material automatic") << manualTenant << "0 200 0 0 0";
    // The fifth amount needs project_cost_entry, which the bonus tenant lacks, so the code is
    // added for this row.
    QTest::newRow("everything automatic") << (bonusTenant + QStringList{QStringLiteral("project_cost_entry")})
                                          << "352.4 200.50 120 34.78 21.02";
    // Without any code no amount is automatic, so all five are 0 even though the test does load
    // the detail of project 1001.
    QTest::newRow("nothing loaded yet") << QStringList{} << "0 0 0 0 0";
}

void TestProjectSettlementController::automaticAmountsFollowTheModes()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);

    SettlementWorld world(false);
    ScriptedCapabilities capabilities{codes};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    awaitOutcome(controller.initialize());
    const char *project = codes == manualTenant ? "1002" : "1001";
    awaitOutcome(controller.loadProjectDetail(projectOf(project)));
    // Joined into one text, so a mismatch shows all five amounts at once.
    const QString amounts =
        QStringList{controller.laborCost().toString(), controller.materialCost().toString(),
                    controller.paymentAmount().toString(), controller.reimbursementAmount().toString(),
                    controller.costEntryAmount().toString()}
            .join(QLatin1Char(' '));
    QCOMPARE(amounts, expected);
}

void TestProjectSettlementController::costDetailIsCachedPerProject()
{
    SettlementWorld world(false);
    ScriptedCapabilities capabilities{bonusTenant};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    // There is no initialize before this: choosing a project and viewing its cost lines do not
    // wait for the capabilities.
    awaitOutcome(controller.loadProjectDetail(projectOf("1001")));
    const auto costRequests = [&] {
        // The prefix covers the cost detail requests only. The project detail is read below
        // /erp/selector and is not counted.
        return countOf(world.routes->requests(), "GET /erp/project/settlement/project/");
    };
    const auto lines =
        awaitOutcome(controller.loadCostDetail(QStringLiteral("1001"), QStringLiteral("material")));
    QCOMPARE(lines.value->size(), 2);
    const auto again =
        awaitOutcome(controller.loadCostDetail(QStringLiteral("1001"), QStringLiteral("material")));
    QCOMPARE(again.value->size(), 2);
    // The second look at the same project and kind is answered from the cache.
    QCOMPARE(costRequests(), std::size_t(1));
    // Choosing a project again empties the cache.
    awaitOutcome(controller.loadProjectDetail(projectOf("1001")));
    awaitOutcome(controller.loadCostDetail(QStringLiteral("1001"), QStringLiteral("material")));
    QCOMPARE(costRequests(), std::size_t(2));
}

void TestProjectSettlementController::costDetailOfAnEarlierProjectFails()
{
    SettlementWorld world(false);
    ScriptedCapabilities capabilities{bonusTenant};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    awaitOutcome(controller.loadProjectDetail(projectOf("1001")));
    // Keeps the cost lines of 1001 under way while the next steps switch to 1002.
    world.fixture.service.fault("GET", "/erp/project/settlement/project/1001/cost-detail", Fault::delay(300));
    auto lines = controller.loadCostDetail(QStringLiteral("1001"), QStringLiteral("labor"));
    awaitOutcome(controller.loadProjectDetail(projectOf("1002")));
    const auto outcome = awaitOutcome(std::move(lines));
    // Lines of a project no longer chosen are refused instead of being returned, so they cannot
    // appear under the new one.
    QCOMPARE(failureOf(outcome.error), QStringLiteral("state: 项目已切换，请重新查看成本明细"));
    // Nothing was cached: the next look asks again.
    awaitOutcome(controller.loadCostDetail(QStringLiteral("1001"), QStringLiteral("labor")));
    // Two requests, the refused one and the repeat. A cached reply would have left the count at
    // one.
    QCOMPARE(countOf(world.routes->requests(), "GET /erp/project/settlement/project/"), std::size_t(2));
}

void TestProjectSettlementController::editLoadListsTheFilesTogether()
{
    SettlementWorld world(false);
    // Gives the settlement one material and one other file. The seed already names two labor
    // files, so the lists differ in size or kind.
    world.routes->change(false, [](SettlementRoutesSeed &seed) {
        seed.settlements[0]["materialAttachmentUrl"] = "901";
        seed.settlements[0]["otherAttachmentUrl"] = "902";
    });
    ScriptedCapabilities capabilities{manualTenant};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    // Persistent, because the delay has to hold for all the listings and not just for the first.
    world.fixture.service.fault("GET", "/resource/oss/listByIds/*", Fault::delay(400).persistent());
    auto load = controller.loadForEdit(QStringLiteral("7201"));
    // All three listings are under way before the first answers.
    QVERIFY(waitUntil([&] { return world.fixture.service.requestCount() >= 4; }, std::chrono::seconds(2)));
    QVERIFY(!load.isReady());
    const auto data = awaitOutcome(std::move(load));
    QVERIFY2(!data.error, qPrintable(failureMessage(data.error)));
    QCOMPARE(data.value->laborAttachments.size(), 2);
    QCOMPARE(data.value->materialAttachments.size(), 1);
    QCOMPARE(data.value->otherAttachments.size(), 1);
    QCOMPARE(controller.loadedSettlement()->settlementId, std::optional<QString>(QStringLiteral("7201")));

    // Absent ids send nothing.
    world.fixture.service.clearFaults();
    world.routes->change(false, [](SettlementRoutesSeed &seed) {
        seed.settlements[0].erase("laborAttachmentUrl");
        seed.settlements[0].erase("materialAttachmentUrl");
        seed.settlements[0].erase("otherAttachmentUrl");
    });
    const std::size_t before = world.requests();
    const auto bare = awaitOutcome(controller.loadForEdit(QStringLiteral("7201")));
    QVERIFY(bare.value->laborAttachments.isEmpty());
    // The one request is the read of the settlement.
    QCOMPARE(world.requests(), before + 1);

    // A failed read is passed on and told as the edit load's failure.
    const auto missing = awaitOutcome(controller.loadForEdit(QStringLiteral("7299")));
    QCOMPARE(failureOf(missing.error), QStringLiteral("api: 项目结算不存在"));
}

void TestProjectSettlementController::userOptionsOnlyWithTheBonus()
{
    SettlementWorld world(false);
    ScriptedCapabilities capabilities{manualTenant};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    awaitOutcome(controller.initialize());
    // Even force sends nothing here, since users are needed only for the lines of a bonus.
    awaitOutcome(controller.loadUserOptions(true));
    QCOMPARE(countOf(world.routes->requests(), "GET /system/user/list"), std::size_t(0));
    // The new codes count only after another initialize. Until then the controller goes by the
    // capability it has.
    capabilities.codes = bonusTenant;
    awaitOutcome(controller.initialize(true));
    awaitOutcome(controller.loadUserOptions());
    awaitOutcome(controller.loadUserOptions());
    QCOMPARE(controller.users().size(), 2);
    // The second call without force is answered from the list already loaded.
    QCOMPARE(countOf(world.routes->requests(), "GET /system/user/list"), std::size_t(1));
}

void TestProjectSettlementController::projectOptionsKeepTheListOnFailure()
{
    SettlementWorld world(false);
    ScriptedCapabilities capabilities{manualTenant};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    // The project list does not depend on the capabilities either, so it is loaded without
    // initialize.
    awaitOutcome(controller.loadProjectOptions());
    QCOMPARE(controller.projects().size(), 1);
    awaitOutcome(controller.loadProjectOptions());
    QCOMPARE(countOf(world.routes->requests(), "GET /erp/selector/project/data-scope/options"),
             std::size_t(1));
    // The reply has a code but no msg, so the controller's own text is expected as the error.
    world.answer("/erp/selector/project/data-scope/options", R"({"code":500})");
    awaitOutcome(controller.loadProjectOptions(true));
    QCOMPARE(controller.projects().size(), 1);
    QCOMPARE(controller.projectError(), std::optional<QString>(QStringLiteral("获取项目列表失败")));
}

void TestProjectSettlementController::buildSubmitBoRules_data()
{
    QTest::addColumn<QStringList>("codes");
    // Kept as text in the table and turned into a decimal when the form's values are put together.
    QTest::addColumn<QString>("bonusTotal");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("expected");

    // The keys sent beside projectId, settlementDate and finalReceivableAmount.
    QTest::newRow("bonus tenant") << bonusTenant << "6.18" << false
                                  << "otherCost bonusRate bonusItems:2 allocatedCost=26.67";
    // A total of 0 drops both lines, though the form still passes them, while the rate is sent all
    // the same.
    QTest::newRow("bonus total 0 keeps the rate")
        << bonusTenant << "0" << false << "otherCost bonusRate bonusItems:0 allocatedCost=26.67";
    // Without performance_bonus neither the rate nor the lines go out, even with a total of 6.18.
    // Labor is sent because this tenant types it, material is not.
    QTest::newRow("manual tenant") << manualTenant << "6.18" << false
                                   << "laborCost otherCost bonusItems:0 allocatedCost=26.67";
    // With production_report alone no typed cost is sent. The allocated cost still is, as in every
    // row.
    QTest::newRow("nothing typed") << QStringList{QStringLiteral("production_report")} << "0" << false
                                   << "bonusItems:0 allocatedCost=26.67";
    // Editing adds the settlement's id in front and the stored project data, status and approval
    // status at the end.
    QTest::newRow("edited keeps the stored snapshot")
        << manualTenant << "0" << true
        << "settlementId laborCost otherCost bonusItems:0 allocatedCost=26.67 projectNo projectNameSnapshot "
           "clientNameSnapshot clientPrincipalSnapshot projectManagerId projectManagerNameSnapshot status "
           "approveStatus";
}

void TestProjectSettlementController::buildSubmitBoRules()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, bonusTotal);
    QFETCH(bool, edited);
    QFETCH(QString, expected);

    SettlementWorld world(false);
    ScriptedCapabilities capabilities{codes};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    awaitOutcome(controller.initialize());
    if (edited) {
        // Has to come before buildSubmitBo, which takes the id and the snapshot from the
        // settlement loaded here.
        QVERIFY(!awaitOutcome(controller.loadForEdit(QStringLiteral("7201"))).error);
    }
    // Every value is filled in for every row, so a key missing from the result was left out by the
    // controller and not by the form.
    const SettlementSubmitBo bo = controller.buildSubmitBo({.projectId = QStringLiteral("1001"),
                                                            .settlementDate = QDate(2025, 6, 30),
                                                            .finalReceivableAmount = money("888.88"),
                                                            .laborCost = money("352.4"),
                                                            .materialCost = money("200.5"),
                                                            .otherCost = money("10"),
                                                            .allocatedCost = money("26.67"),
                                                            .bonusRate = money("0.05"),
                                                            .bonusTotal = Decimal::fromText(bonusTotal),
                                                            .bonusItems = twoLines()});
    QStringList keys;
    // Kept in a variable because items() only refers to the object. Looping over a temporary would
    // leave the reference dangling.
    const Json json = bo.toJson();
    for (const auto &[key, value] : json.items()) {
        const QString name = QString::fromStdString(key);
        if (name == QLatin1String("projectId") || name == QLatin1String("settlementDate") ||
            name == QLatin1String("finalReceivableAmount")) {
            continue;
        }
        if (name == QLatin1String("bonusItems")) {
            // Only the number of lines is compared, which is enough to see whether they were
            // dropped.
            keys.append(name + QLatin1Char(':') + QString::number(value.size()));
        } else if (name == QLatin1String("allocatedCost")) {
            keys.append(name + QLatin1Char('=') + QString::fromStdString(value.get<std::string>()));
        } else {
            keys.append(name);
        }
    }
    // The joined text checks the order of the keys as well as their presence.
    QCOMPARE(keys.join(QLatin1Char(' ')), expected);
    // The file ids are not part of this step. They are filled in by withAttachments or during
    // submit.
    QVERIFY(!bo.laborAttachmentUrl && !bo.materialAttachmentUrl && !bo.otherAttachmentUrl);
    if (edited) {
        // Whatever project the form shows, the stored settlement's snapshot goes.
        QCOMPARE(bo.clientNameSnapshot, std::optional<QString>(QStringLiteral("远景置业")));
        QCOMPARE(bo.settlementId, std::optional<QString>(QStringLiteral("7201")));
    }
}

void TestProjectSettlementController::submitUploadsThenSaves()
{
    SettlementWorld world(false);
    QTemporaryDir dir;
    ScriptedCapabilities capabilities{manualTenant};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    awaitOutcome(controller.initialize());
    QStringList phases;
    // The signal tells of any change, not just of a new phase, so the handler reads the state each
    // time and works out whether it moved on.
    connect(&controller, &ChangeNotifier::changed, this, [&] {
        const FormSubmitState &state = controller.formSubmitState();
        QString phase;
        if (const auto *running = std::get_if<FormSubmitRunning>(&state)) {
            phase = formSubmitPhaseText(running->phase);
        } else if (std::holds_alternative<FormSubmitSucceeded>(state)) {
            phase = QStringLiteral("succeeded");
        } else if (std::holds_alternative<FormSubmitFailed>(state)) {
            phase = QStringLiteral("failed");
        }
        // An idle state gives no text and is skipped, and a phase told several times in a row is
        // noted once.
        if (!phase.isEmpty() && (phases.isEmpty() || phases.back() != phase)) {
            phases.append(phase);
        }
    });
    const SettlementSubmitBo bo = controller.buildSubmitBo(manualDraft("1001", "888.88"));
    // One file is already stored under 901 and one still has to be uploaded, so the ids sent must
    // start with "901," followed by the new one.
    const QList<UploadResult> labor{storedFile(QStringLiteral("901")),
                                    pendingFile(settlementEvidenceFile(dir, QStringLiteral("签认单.pdf")))};
    // The spaces around 902 are there on purpose: the id must be sent trimmed.
    const auto saved = awaitOutcome(controller.submit(bo, labor, {}, {storedFile(QStringLiteral(" 902 "))}));
    QCOMPARE(saved.value, std::optional<bool>(true));
    QCOMPARE(phases, (QStringList{"FormSubmitPhase.uploading", "FormSubmitPhase.saving", "succeeded"}));
    QCOMPARE(world.files->uploads().size(), std::size_t(1));
    const Json sent = world.routes->created(false).front();
    QVERIFY(QString::fromStdString(sent["laborAttachmentUrl"].get<std::string>())
                .startsWith(QStringLiteral("901,")));
    QCOMPARE(QString::fromStdString(sent["otherAttachmentUrl"].get<std::string>()), QStringLiteral("902"));
    // A kind without files leaves its key out altogether.
    QVERIFY(!sent.contains("materialAttachmentUrl"));
}

void TestProjectSettlementController::submitFailuresAreKept()
{
    SettlementWorld world(false);
    QTemporaryDir dir;
    // The upload itself is answered, but the reply lacks the id that the saving step would need.
    world.files->change([](FileSeed &seed) { seed.uploadReply = FileSeed::UploadReply::MissingId; });
    ScriptedCapabilities capabilities{manualTenant};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    awaitOutcome(controller.initialize());
    const SettlementSubmitBo bo = controller.buildSubmitBo(manualDraft("1001", "888.88"));
    const QList<UploadResult> labor{pendingFile(settlementEvidenceFile(dir, QStringLiteral("签认单.pdf")))};
    const auto saved = awaitOutcome(controller.submit(bo, labor, {}, {}));
    // A failed submit ends with false and not with an error of the task. The reason is read from
    // the controller.
    QCOMPARE(saved.value, std::optional<bool>(false));
    // An upload reply without a file id fails the run; nothing is saved.
    QCOMPARE(controller.formSubmitError(), std::optional<QString>(QStringLiteral("附件上传返回缺少文件 ID")));
    QVERIFY(world.routes->created(false).empty());

    // Uploads work again, so this time the run gets past them and fails in the saving step.
    world.files->change([](FileSeed &seed) { seed.uploadReply = FileSeed::UploadReply::Object; });
    world.fixture.service.fault("POST", "/erp/project/settlement", Fault::envelopeCode(500, "项目已结算"));
    const auto refused = awaitOutcome(controller.submit(bo, labor, {}, {}));
    // The same values and the same pending file are submitted again, so a failed run does not
    // block the next one.
    QCOMPARE(refused.value, std::optional<bool>(false));
    QCOMPARE(controller.formSubmitError(), std::optional<QString>(QStringLiteral("项目已结算")));
}

void TestProjectSettlementController::resubmitWhileSavingIsRefused()
{
    SettlementWorld world(false);
    ScriptedCapabilities capabilities{manualTenant};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    awaitOutcome(controller.initialize());
    awaitOutcome(controller.loadForEdit(QStringLiteral("7201")));
    const SettlementSubmitBo bo = controller.buildSubmitBo(manualDraft("1002", "12000"));
    // Keeps the first save open for 300 ms, so both calls below meet a controller that is still
    // saving.
    world.fixture.service.fault("PUT", "/erp/project/settlement", Fault::delay(300));
    auto first = controller.updateForResubmit(bo, {}, {}, {});
    const auto second = awaitOutcome(controller.updateForResubmit(bo, {}, {}, {}));
    // The two ways of saving refuse differently while busy: this one fails with a state error,
    // while submit below just answers false.
    QCOMPARE(failureOf(second.error), QStringLiteral("state: 正在保存"));
    const auto busy = awaitOutcome(controller.submit(bo, {}, {}, {}));
    QCOMPARE(busy.value, std::optional<bool>(false));
    const auto done = awaitOutcome(std::move(first));
    QVERIFY2(!done.error, qPrintable(failureMessage(done.error)));
    // Only the first call reached the service, and the refused ones did not disturb its outcome.
    QCOMPARE(world.routes->updated(false).size(), std::size_t(1));
    QVERIFY(std::holds_alternative<FormSubmitSucceeded>(controller.formSubmitState()));

    world.fixture.service.fault("PUT", "/erp/project/settlement", Fault::envelopeCode(500, ""));
    const auto failed = awaitOutcome(controller.updateForResubmit(bo, {}, {}, {}));
    // Unlike submit, a resubmission passes the failure on to its caller, and it records the failed
    // state as well.
    QCOMPARE(failureOf(failed.error), QStringLiteral("api: 保存项目结算失败"));
    QVERIFY(std::holds_alternative<FormSubmitFailed>(controller.formSubmitState()));
}

void TestProjectSettlementController::otherFilesOfATenantWithoutManualSettlement()
{
    SettlementWorld world(false);
    QTemporaryDir dir;
    ScriptedCapabilities capabilities{bonusTenant};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    awaitOutcome(controller.initialize());
    // The bonus tenant may send an other cost, yet without manual_settlement its pending evidence
    // is not uploaded.
    const SettlementSubmitBo bo = controller.buildSubmitBo({.projectId = QStringLiteral("1001"),
                                                            .settlementDate = QDate(2026, 12, 10),
                                                            .finalReceivableAmount = money("888.88"),
                                                            .otherCost = money("10")});
    const QList<UploadResult> other{storedFile(QStringLiteral("902")),
                                    pendingFile(settlementEvidenceFile(dir, QStringLiteral("发票.pdf")))};
    const auto labor =
        QList<UploadResult>{pendingFile(settlementEvidenceFile(dir, QStringLiteral("用工.pdf")))};
    // Calls the attachment step alone, so its result can be read without saving anything.
    const auto withFiles = awaitOutcome(controller.withAttachments(bo, labor, {}, other));
    QVERIFY2(!withFiles.error, qPrintable(failureMessage(withFiles.error)));
    // Nothing is uploaded for kinds the tenant does not type; ids already held still go.
    QCOMPARE(world.files->uploads().size(), std::size_t(0));
    // Of the two other files only the stored 902 is left. The labor list held nothing but a
    // pending file, so its key stays unset.
    QCOMPARE(withFiles.value->otherAttachmentUrl, std::optional<QString>(QStringLiteral("902")));
    QVERIFY(!withFiles.value->laborAttachmentUrl);
}

void TestProjectSettlementController::nothingIsToldAfterDispose()
{
    SettlementWorld world(false);
    ScriptedCapabilities capabilities{bonusTenant};
    ProjectSettlementController controller(false, world.factory(), capabilities.loader());
    int told = 0;
    connect(&controller, &ChangeNotifier::changed, this, [&] { ++told; });
    // The delay leaves time to dispose the controller while the request is still open.
    world.fixture.service.fault("GET", "/erp/selector/project/data-scope/1001", Fault::delay(200));
    auto load = controller.loadProjectDetail(projectOf("1001"));
    // Taken after the load has started, so changes told at its start are not held against the
    // controller.
    const int before = told;
    controller.dispose();
    // Disposing does not cancel the load: the task still has to run to its end.
    QVERIFY(waitForTask(load));
    QCOMPARE(told, before);
    // The reply still changed the state.
    QVERIFY(controller.selectedProjectDetail());
}

// The test class is declared in this source file, so its moc output is included below, after the
// class it refers to.
APP_TEST_MAIN(TestProjectSettlementController)
#include "test_project_settlement_controller.moc"
