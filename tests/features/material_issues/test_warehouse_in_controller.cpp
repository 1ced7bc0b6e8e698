/*
 * Tests the warehouse form controller and the desktop inbound and outbound wrappers over fake data
 * sources. A test sets values, failures or holds on the fakes, starts a coroutine, and compares
 * the controller's state with the repository's asked log, which lists calls in order. awaitOutcome
 * runs a call to its end; where a call is held open, the test keeps the task, looks at the state
 * in between, releases the hold and only then waits for the task. Wrappers given the world's
 * controller use it by raw pointer, so the world has to outlive them.
 */
#include "core/errors.h"
#include "features/material_issues/desktop_warehouse_in_controller.h"
#include "features/material_issues/desktop_warehouse_out_controller.h"
#include "features/material_issues/warehouse_in_controller.h"

#include "features/material_issues/material_issue_fakes.h"
#include "features/material_issues/material_issue_seed.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Going through text keeps values such as 0.333 exact; a double would bring binary rounding into
// the equality checks below.
Decimal amount(const char *text)
{
    return Decimal::fromText(QString::fromLatin1(text));
}

// The name is derived from the id, so "7" gives 料7, which is what the expected request text
// contains. The price goes into unitPrice here, while outbound options carry it as standardPrice.
MaterialReturnableItemVo returnableMaterial(const QString &materialId, const char *price)
{
    MaterialReturnableItemVo item;
    item.materialId = materialId;
    item.materialName = QStringLiteral("料") + materialId;
    item.unitName = QStringLiteral("个");
    item.materialType = QStringLiteral("reusable");
    item.availableReturnQuantity = amount("10");
    item.unitPrice = amount(price);
    return item;
}

// The consumable counterpart of returnableMaterial: standardPrice is what the outbound request
// multiplies by the quantity.
MaterialOptionVo outboundMaterial(const QString &materialId, const char *price)
{
    MaterialOptionVo option;
    option.materialId = materialId;
    option.materialName = QStringLiteral("料") + materialId;
    option.unitName = QStringLiteral("个");
    option.materialType = QStringLiteral("consumable");
    option.standardPrice = amount(price);
    option.safeStock = amount("1");
    return option;
}

// Only id and name are set, which is enough for tests that count options; project12 fills the
// fields a request copies.
ProjectVo projectOption(const char *projectId, const char *projectName = "")
{
    ProjectVo project;
    project.projectId = QString::fromUtf8(projectId);
    project.projectName = QString::fromUtf8(projectName);
    return project;
}

// The client and manager fields matter because the request stores them as snapshots; each value
// set here turns up again in the JSON expected by buildsOneRequestLinePerRow.
DesktopWarehouseProject project12()
{
    ProjectVo project;
    project.projectId = QStringLiteral("12");
    project.projectName = QStringLiteral("华东展厅");
    project.projectNo = QStringLiteral("XM-012");
    project.clientName = QStringLiteral("华东建设");
    project.clientPrincipal = QStringLiteral("李总");
    project.projectManagerId = QStringLiteral("31");
    project.projectManagerName = QStringLiteral("王经理");
    return DesktopWarehouseProject::fromRoot(project);
}

// A form controller over the fakes.
struct ControllerWorld
{
    // The fakes are shared with the controller, so a test can change their answers after
    // construction. Both must stay declared before the controller, because members are initialised
    // in declaration order and its initialiser reads them.
    std::shared_ptr<FakeMaterialIssueRepository> repository = std::make_shared<FakeMaterialIssueRepository>();
    std::shared_ptr<FakeProjectOptions> projects = std::make_shared<FakeProjectOptions>();
    std::unique_ptr<WarehouseInController> controller;
    // Not used by the controller itself; tests hand its address to the wrappers, which read the
    // applicant from it.
    FakeWarehouseProfileLoader user;

    // With an empty failureText the controller keeps its default wording; the failureText test
    // passes a function of its own.
    explicit ControllerWorld(WarehouseFailureText failureText = {})
        : controller(std::make_unique<WarehouseInController>(repository, projects, std::move(failureText)))
    {}
};

} // namespace

// Qt Test calls a slot ending in _data for its rows and then runs the slot of the same base name
// once per row. Each run builds a new ControllerWorld, so call logs and counters start empty.
class TestWarehouseInController final : public QObject
{
    Q_OBJECT

private slots:
    void editLoadChecksTheKind_data();
    void editLoadChecksTheKind();
    void optionCachesFillOnce_data();
    void optionCachesFillOnce();
    void optionFailureKeepsItsMessage();
    void latestReturnableLoadWins();
    void lateReturnableAfterDispose();
    void buildsOneRequestLinePerRow();
    void outboundShortage_data();
    void outboundShortage();
    void outboundSavesAfterThePreview();
    void secondSubmitWhileOneRuns();
    void updatesRefusedWhileSaving();
    void failureText_data();
    void failureText();
    void wrappersInitialize();
    void wrapperResults_data();
    void wrapperResults();
    void draftKeepsTheStoredIdentity_data();
    void draftKeepsTheStoredIdentity();
    void wrapperDisposal();
};

// The failure column holds the text made by failureOf: "state: " before the message of a
// StateError, and "none" when nothing was thrown.
void TestWarehouseInController::editLoadChecksTheKind_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("failure");
    QTest::newRow("inbound expected, outbound stored") << "outbound"
                                                       << "inbound"
                                                       << "state: 当前申请不是入库类型";
    QTest::newRow("outbound expected, inbound stored") << "inbound"
                                                       << "outbound"
                                                       << "state: 当前申请不是出库类型";
    QTest::newRow("the same kind") << "inbound"
                                   << "inbound"
                                   << "none";
}

void TestWarehouseInController::editLoadChecksTheKind()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    ControllerWorld world;
    world.repository->edit.value.issueId = QStringLiteral("5");
    world.repository->edit.value.operationType = stored;
    QSignalSpy told(world.controller.get(), &ChangeNotifier::changed);
    const auto loaded = awaitOutcome(world.controller->loadForEdit(QStringLiteral("5"), expected));
    QVERIFY(loaded.done);
    QTEST(failureOf(loaded.error), "failure");
    // Two notifications are expected in every row, so listeners hear as many for a refused load as
    // for an accepted one.
    QCOMPARE(told.count(), 2);
    // The kind is known only from the stored record, so the repository is asked even when the load
    // ends in a refusal.
    QCOMPARE(world.repository->asked, QStringList{"edit 5"});
    // A wrong kind is a load error and leaves the submit state untouched.
    QVERIFY(std::holds_alternative<FormSubmitIdle>(world.controller->formSubmitState()));
}

// Only a list with entries counts as loaded. Over two rounds, one stored project is asked for
// once, while an empty answer is asked for again and gives a count of 2.
void TestWarehouseInController::optionCachesFillOnce_data()
{
    QTest::addColumn<bool>("projects");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("asked");
    QTest::newRow("projects held once loaded") << true << false << 1;
    QTest::newRow("an empty project list asks again") << true << true << 2;
    QTest::newRow("materials held once loaded") << false << false << 1;
    QTest::newRow("an empty material list asks again") << false << true << 2;
}

void TestWarehouseInController::optionCachesFillOnce()
{
    QFETCH(bool, projects);
    QFETCH(bool, empty);
    ControllerWorld world;
    if (!empty) {
        world.projects->projects.value = {projectOption("12", "展厅")};
        world.repository->materials.value = {outboundMaterial(QStringLiteral("7"), "2")};
    }
    for (int round = 0; round < 2; ++round) {
        const auto loaded = awaitOutcome(projects ? world.controller->loadProjectOptions()
                                                  : world.controller->loadMaterialOptions());
        QVERIFY(loaded.done && !loaded.error);
    }
    // The two sources log differently: project calls are counted by their keywords, material calls
    // by the asked log. The cast to int is needed because QTEST compares with an int column and
    // size() has another type.
    QTEST(int(projects ? world.projects->keywords.size() : world.repository->asked.size()), "asked");
    QCOMPARE(projects ? world.controller->projectOptions().isEmpty()
                      : world.controller->materialOptions().isEmpty(),
             empty);
    QVERIFY(!world.controller->isLoadingProjects() && !world.controller->isLoadingMaterials());
    if (projects) {
        QCOMPARE(world.projects->keywords.first(), QString());
    }
}

// Service messages reach the user unchanged, while a TypeError is replaced by a general parsing
// message that hides the technical text.
void TestWarehouseInController::optionFailureKeepsItsMessage()
{
    ControllerWorld world;
    world.projects->projects.failure =
        std::make_exception_ptr(ApiException(QStringLiteral("获取项目列表失败"), 200, 500));
    world.repository->materials.failure =
        std::make_exception_ptr(TypeError(QStringLiteral("物料下拉响应格式异常")));
    QVERIFY(awaitOutcome(world.controller->loadProjectOptions()).done);
    QVERIFY(awaitOutcome(world.controller->loadMaterialOptions()).done);
    QCOMPARE(world.controller->projectError(), std::optional<QString>(QStringLiteral("获取项目列表失败")));
    QCOMPARE(world.controller->materialError(),
             std::optional<QString>(QStringLiteral("数据解析失败，请稍后重试")));
    // A failed load does not count as filled, so the next call asks again, clears the old error
    // and takes the new list.
    world.projects->projects.failure = nullptr;
    world.projects->projects.value = {projectOption("12")};
    QVERIFY(awaitOutcome(world.controller->loadProjectOptions()).done);
    QCOMPARE(world.controller->projectError(), std::nullopt);
    QCOMPARE(world.controller->projectOptions().size(), 1);
}

void TestWarehouseInController::latestReturnableLoadWins()
{
    ControllerWorld world;
    // With hold set, each call parks its promise in held, in call order, so the test decides which
    // answer comes first.
    world.repository->returnable.hold = true;
    QCoro::Task<void> first = world.controller->loadReturnableItems(QStringLiteral("A"));
    QCoro::Task<void> second = world.controller->loadReturnableItems(QStringLiteral("B"));
    QVERIFY(world.controller->isLoadingReturnableItems());
    QCOMPARE(world.repository->returnable.held.size(), 2);
    // The answer for A arrives while B is still open. It must be dropped: the list stays empty and
    // the loading flag stays set, since the flag belongs to the latest load. Otherwise the form
    // would offer A's materials for project B.
    world.repository->returnable.held[0].setValue({returnableMaterial(QStringLiteral("1"), "1")});
    QVERIFY(waitForTask(first));
    QVERIFY(world.controller->returnableItems().isEmpty());
    QVERIFY(world.controller->isLoadingReturnableItems());
    world.repository->returnable.held[1].setValue({returnableMaterial(QStringLiteral("2"), "1")});
    QVERIFY(waitForTask(second));
    QCOMPARE(world.controller->returnableItems().size(), 1);
    QCOMPARE(world.controller->returnableItems().first().materialId, QStringLiteral("2"));
    QVERIFY(!world.controller->isLoadingReturnableItems());
    // Starting B does not take back the request for A; both reach the repository and only the late
    // result is ignored.
    QCOMPARE(world.repository->asked, (QStringList{"returnable A", "returnable B"}));
}

void TestWarehouseInController::lateReturnableAfterDispose()
{
    ControllerWorld world;
    world.repository->returnable.hold = true;
    QCoro::Task<void> loading = world.controller->loadReturnableItems(QStringLiteral("12"));
    // The spy is attached after the load has started, so a notification from that start is not
    // counted and the expected number is zero.
    QSignalSpy told(world.controller.get(), &ChangeNotifier::changed);
    // Disposal only marks the controller; the world still owns the object, so the pending
    // coroutine can resume and its state can be read afterwards.
    world.controller->dispose();
    world.repository->returnable.held[0].setValue({returnableMaterial(QStringLiteral("1"), "1")});
    QVERIFY(waitForTask(loading));
    QVERIFY(world.controller->returnableItems().isEmpty());
    QCOMPARE(told.count(), 0);
}

void TestWarehouseInController::buildsOneRequestLinePerRow()
{
    ControllerWorld world;
    // Four lines give two items. Quantities 0 and -1 are dropped, and the two lines of material 7
    // stay separate instead of being merged. Totals are quantity times price: 2 × 2.5 = 5 and 1.5
    // × 2.5 = 3.75.
    const QList<WarehouseInboundBuildLine> lines = {
        {returnableMaterial(QStringLiteral("7"), "2.5"), amount("2"), QStringLiteral("  第一行 ")},
        {returnableMaterial(QStringLiteral("8"), "1"), amount("0"), QStringLiteral("不要")},
        {returnableMaterial(QStringLiteral("7"), "2.5"), amount("1.5"), QStringLiteral("   ")},
        {returnableMaterial(QStringLiteral("9"), "3"), amount("-1"), std::nullopt}};
    const MaterialIssueBo bo = world.controller->buildInboundSubmitBo(
        project12(), WarehouseApplicant{QStringLiteral("张三"), QStringLiteral("仓储部")}, lines,
        QStringLiteral(" 退回 "));
    // Comparing the dumped text also pins key order, amounts written as strings and keys that must
    // be missing: the blank remark of the second item leaves no remark key, while the others are
    // trimmed.
    QCOMPARE(
        QString::fromStdString(bo.toJson().dump()),
        QStringLiteral(
            R"({"projectId":"12","projectNo":"XM-012","projectNameSnapshot":"华东展厅",)"
            R"("clientNameSnapshot":"华东建设","clientPrincipalSnapshot":"李总","projectManagerId":"31",)"
            R"("projectManagerNameSnapshot":"王经理","operationType":"inbound","deptName":"仓储部",)"
            R"("createByName":"张三","remark":"退回","items":[{"materialId":"7","materialName":"料7",)"
            R"("unitName":"个","materialType":"reusable","quantity":"2","unitPrice":"2.5",)"
            R"("totalAmount":"5","remark":"第一行"},{"materialId":"7","materialName":"料7",)"
            R"("unitName":"个","materialType":"reusable","quantity":"1.5","unitPrice":"2.5",)"
            R"("totalAmount":"3.75"}]})"));
    const MaterialIssueBo outbound = world.controller->buildOutboundSubmitBo(
        project12(), WarehouseApplicant{},
        {{outboundMaterial(QStringLiteral("8"), "0.333"), amount("3"), std::nullopt}}, std::nullopt);
    QCOMPARE(outbound.operationType, QStringLiteral("outbound"));
    // 3 × 0.333 stays 0.999, so the total is not rounded to two decimals.
    QCOMPARE(outbound.items.first().totalAmount, amount("0.999"));
    QCOMPARE(outbound.remark, std::nullopt);
    // A newly built request carries no id and no status of its own.
    QVERIFY(!outbound.issueId && !outbound.status && !outbound.approveStatus);
}

void TestWarehouseInController::outboundShortage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("material and message") << "钢管"
                                          << "库存仅剩 1 根"
                                          << "钢管：库存仅剩 1 根";
    // A single space counts as blank, just like an empty text, so both halves of the message take
    // their fallback.
    QTest::newRow("blanks take the fallbacks") << ""
                                               << " "
                                               << "物料：库存不足";
    // Each half falls back on its own: the missing name becomes 物料 while the given message is
    // kept.
    QTest::newRow("a message without a name") << ""
                                              << "不可出库"
                                              << "物料：不可出库";
}

void TestWarehouseInController::outboundShortage()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    ControllerWorld world;
    MaterialStockPreviewItemVo failing;
    failing.materialName = name;
    failing.message = message;
    MaterialStockPreviewItemVo second;
    second.materialName = QStringLiteral("第二个");
    // The second failure is there to show that only the first one is reported.
    world.repository->preview.value.failures = {failing, second};
    // A shortage is an ordinary result: the call returns false and leaves the reason in
    // errorMessage instead of throwing.
    const auto saved = awaitOutcome(world.controller->submitOutbound(materialIssueBody("outbound", {"7:3"})));
    QCOMPARE(saved.value, std::optional<bool>(false));
    QTEST(world.controller->errorMessage().value_or(QString()), "shown");
    // No "submit" follows the preview, so a shortage ends the run before anything is written.
    QCOMPARE(world.repository->asked, QStringList{"preview"});
}

void TestWarehouseInController::outboundSavesAfterThePreview()
{
    ControllerWorld world;
    world.repository->holdWrites = true;
    QList<FormSubmitPhase> phases;
    // The phases follow each other within one call, so they are collected as they are announced;
    // reading the state afterwards would show only the last. The listener has to be connected
    // before the submit starts.
    connect(world.controller.get(), &ChangeNotifier::changed, this, [&] {
        if (const auto *running = std::get_if<FormSubmitRunning>(&world.controller->formSubmitState())) {
            phases.append(running->phase);
        }
    });
    QCoro::Task<bool> saving = world.controller->submitOutbound(materialIssueBody("outbound", {"7:3"}));
    // A parked write means that the preview is over and the save has begun, which makes the phase
    // list complete for the comparison.
    QVERIFY(waitUntil([&] { return world.repository->heldWrites.size() == 1; }));
    QCOMPARE(phases, (QList<FormSubmitPhase>{FormSubmitPhase::validating, FormSubmitPhase::saving}));
    world.repository->heldWrites.first().setDone();
    QVERIFY(waitForTask(saving));
    QVERIFY(std::holds_alternative<FormSubmitSucceeded>(world.controller->formSubmitState()));
    // The order matters: the stock preview has to come before the write.
    QCOMPARE(world.repository->asked, (QStringList{"preview", "submit"}));
}

void TestWarehouseInController::secondSubmitWhileOneRuns()
{
    ControllerWorld world;
    world.repository->holdWrites = true;
    DesktopWarehouseInController wrapper(world.controller.get(), &world.user);
    // The first submit stays open on its held write, which keeps the controller busy while the
    // second one is tried.
    QCoro::Task<DesktopWarehouseSubmitResult> first = wrapper.submit({materialIssueBody("inbound", {"7:1"})});
    const auto second = awaitOutcome(wrapper.submit({materialIssueBody("inbound", {"7:1"})}));
    // The wrapper answers the second submit at once with a general failure result, without
    // throwing.
    QCOMPARE(second.value,
             std::optional<DesktopWarehouseSubmitResult>({false, QStringLiteral("提交入库申请失败")}));
    // The refused call must not reset the state of the running one, so the wrapper still reports a
    // submit in progress.
    QVERIFY(wrapper.isSubmitting());
    world.repository->heldWrites.first().setDone();
    QVERIFY(waitForTask(first));
    QCOMPARE(world.repository->written.size(), 1);
    QCOMPARE(world.controller->isSubmitting(), false);
}

// One guard covers both kinds, because the wrappers work on a single controller: a running inbound
// update also blocks outbound ones. The controller throws the refusal, wrapper.update turns it
// into a result with a general message, and wrapper.updateForResubmit lets it through.
void TestWarehouseInController::updatesRefusedWhileSaving()
{
    ControllerWorld world;
    world.repository->holdWrites = true;
    DesktopWarehouseOutController wrapper(world.controller.get(), &world.user);
    QCoro::Task<void> running = world.controller->updateForResubmit(materialIssueBody("inbound", {"7:1"}));
    const auto refused =
        awaitOutcome(world.controller->updateOutboundForResubmit(materialIssueBody("outbound", {"7:1"})));
    QCOMPARE(failureOf(refused.error), QStringLiteral("state: 正在保存"));
    const auto result = awaitOutcome(wrapper.update({materialIssueBody("outbound", {"7:1"})}));
    QCOMPARE(result.value,
             std::optional<DesktopWarehouseSubmitResult>({false, QStringLiteral("保存出库申请失败")}));
    const auto thrown = awaitOutcome(wrapper.updateForResubmit({materialIssueBody("outbound", {"7:1"})}));
    QCOMPARE(failureOf(thrown.error), QStringLiteral("state: 正在保存"));
    world.repository->heldWrites.first().setDone();
    QVERIFY(waitForTask(running));
    // The refused outbound calls ask for nothing, not even a preview; only the running update is
    // in the log.
    QCOMPARE(world.repository->asked, QStringList{"update"});
}

// The kind column picks the exception thrown by the write: 0 a StateError, 1 an ApiException, 2 a
// FormatError. Only the text for kind 0 depends on ownText; the other two read the same with and
// without the form's function.
void TestWarehouseInController::failureText_data()
{
    QTest::addColumn<bool>("ownText");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a refusal, by default") << false << 0 << "加载失败，请稍后重试";
    QTest::newRow("a refusal with the form's text") << true << 0 << "请重新进行出库库存预检";
    QTest::newRow("a service failure either way") << true << 1 << "库存已锁定";
    QTest::newRow("a format failure either way") << true << 2 << "数据解析失败，请稍后重试";
}

void TestWarehouseInController::failureText()
{
    QFETCH(bool, ownText);
    QFETCH(int, kind);
    ControllerWorld world(ownText ? WarehouseFailureText(&refusalOrUserMessage) : WarehouseFailureText());
    // Only the write is set to fail, so the outbound preview passes first and the error reaches
    // the wrapper from the save step.
    world.repository->writeFailure =
        kind == 0   ? std::make_exception_ptr(StateError(QStringLiteral("请重新进行出库库存预检")))
        : kind == 1 ? std::make_exception_ptr(ApiException(QStringLiteral("库存已锁定"), 200, 500))
                    : std::make_exception_ptr(FormatError(QStringLiteral("物料数量或金额无效，请重新加载")));
    DesktopWarehouseOutController wrapper(world.controller.get(), &world.user);
    const auto result = awaitOutcome(wrapper.submit({materialIssueBody("outbound", {"7:1"})}));
    // The exception does not leave the wrapper: it becomes a result with success false and the
    // mapped text.
    QVERIFY(result.value && !result.value->success);
    QTEST(result.value->message, "shown");
    QVERIFY(std::holds_alternative<FormSubmitFailed>(world.controller->formSubmitState()));
}

void TestWarehouseInController::wrappersInitialize()
{
    ControllerWorld world;
    world.projects->projects.value = {projectOption("12", "展厅")};
    world.repository->materials.value = {outboundMaterial(QStringLiteral("7"), "2")};
    FakeWarehouseProfileLoader *user = &world.user;
    user->name = QStringLiteral("张三");
    user->department = QStringLiteral("仓储部");
    DesktopWarehouseOutController outbound(world.controller.get(), user);
    // The spy watches the wrapper and not the controller, so this shows that the wrapper itself
    // tells its listeners about loaded data.
    QSignalSpy told(&outbound, &ChangeNotifier::changed);
    QVERIFY(awaitOutcome(outbound.initialize()).done);
    QCOMPARE(user->loads, 1);
    QCOMPARE(outbound.projects().size(), 1);
    QCOMPARE(outbound.materials().first().materialTypeLabel, QStringLiteral("消耗品"));
    QCOMPARE(outbound.applicantName(), QStringLiteral("张三"));
    QCOMPARE(outbound.departmentName(), QStringLiteral("仓储部"));
    // A lower bound, so that additional notifications do not break the test.
    QVERIFY(told.count() >= 3);

    // A second world gives the inbound half its own profile loader and asked log, so the counts
    // above do not leak into it.
    ControllerWorld inboundWorld;
    FakeWarehouseProfileLoader *inboundUser = &inboundWorld.user;
    DesktopWarehouseInController inbound(inboundWorld.controller.get(), inboundUser);
    QVERIFY(awaitOutcome(inbound.initialize()).done);
    QCOMPARE(inboundUser->loads, 1);
    // Inbound initialisation asks the repository for nothing, because returnable items depend on a
    // project. They are fetched by selectProject, here for project 12.
    QCOMPARE(inboundWorld.repository->asked, QStringList());
    inboundWorld.repository->returnable.value = {returnableMaterial(QStringLiteral("7"), "2.5")};
    QVERIFY(awaitOutcome(inbound.selectProject(project12())).done);
    QCOMPARE(inboundWorld.repository->asked, QStringList{"returnable 12"});
    QCOMPARE(inbound.returnableItems().first().materialTypeLabel, QStringLiteral("复用品"));
}

// The asked column is the repository log joined with commas. Outbound rows have "preview" in front
// of the write; inbound rows go straight to it, for new requests and edits alike.
void TestWarehouseInController::wrapperResults_data()
{
    QTest::addColumn<bool>("outbound");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("message");
    QTest::newRow("inbound saved") << false << false << false << "submit"
                                   << "";
    QTest::newRow("outbound saved after its preview") << true << false << false << "preview,submit"
                                                      << "";
    QTest::newRow("inbound edit saved") << false << true << false << "update"
                                        << "";
    QTest::newRow("outbound edit saved after its preview") << true << true << false << "preview,update"
                                                           << "";
    QTest::newRow("a failed save shows the failure") << false << true << true << "update"
                                                     << "库存已锁定";
}

void TestWarehouseInController::wrapperResults()
{
    QFETCH(bool, outbound);
    QFETCH(bool, edit);
    QFETCH(bool, fail);
    ControllerWorld world;
    if (fail) {
        world.repository->writeFailure =
            std::make_exception_ptr(ApiException(QStringLiteral("库存已锁定"), 200, 500));
    }
    DesktopWarehouseInController inbound(world.controller.get(), &world.user);
    DesktopWarehouseOutController outboundWrapper(world.controller.get(), &world.user);
    // The two wrappers are different derived types, so the conditional operator has no common type
    // by itself. Casting one branch to the base lets the other convert and binds the reference
    // without a copy.
    DesktopWarehouseFormController &wrapper =
        outbound ? static_cast<DesktopWarehouseFormController &>(outboundWrapper) : inbound;
    const DesktopWarehouseDraft draft{materialIssueBody(outbound ? "outbound" : "inbound", {"7:1"})};
    const auto result = awaitOutcome(edit ? wrapper.update(draft) : wrapper.submit(draft));
    QVERIFY(result.value);
    // The write failure comes back as a result with its message, so the wrapper call ends normally
    // in the failing row too.
    QCOMPARE(result.value->success, !fail);
    QTEST(result.value->message, "message");
    QTEST(world.repository->asked.join(QLatin1Char(',')), "asked");
}

// With preserveEmpty set, a stored request without an applicant keeps that gap; without it, the
// name of the signed-in user fills in. "<absent>" stands for an empty optional, which a QString
// column cannot hold.
void TestWarehouseInController::draftKeepsTheStoredIdentity_data()
{
    QTest::addColumn<bool>("preserveEmpty");
    QTest::addColumn<QString>("applicant");
    QTest::newRow("an absent stored applicant stays absent") << true << "<absent>";
    QTest::newRow("or takes the signed-in user") << false << "张三";
}

void TestWarehouseInController::draftKeepsTheStoredIdentity()
{
    QFETCH(bool, preserveEmpty);
    ControllerWorld world;
    world.user.name = QStringLiteral("张三");
    world.user.department = QStringLiteral("仓储部");
    DesktopWarehouseOutController wrapper(world.controller.get(), &world.user, preserveEmpty);
    MaterialIssueBo stored = materialIssueBody("outbound", {"7:2"});
    stored.issueId = QStringLiteral("5");
    // Name and department are cleared to stand for a stored request that never recorded them; the
    // loader above offers values for both.
    stored.createByName.reset();
    stored.deptName.reset();
    stored.items.first().issueItemId = QStringLiteral("51");
    const DesktopOutboundMaterial pipe =
        DesktopOutboundMaterial::fromRoot(outboundMaterial(QStringLiteral("7"), "2.5"));
    // Two rows use material 7, but the stored request has one item for it. The first row takes
    // over its id 51 and the second is a new item without an id; repeating 51 would make two lines
    // point at the same stored item.
    const DesktopWarehouseDraft draft = wrapper.buildDraft(
        {{pipe, amount("2"), QStringLiteral("甲")}, {pipe, amount("3"), QStringLiteral("乙")}}, stored,
        project12(), QStringLiteral("改"));
    QCOMPARE(draft.body.issueId, std::optional<QString>(QStringLiteral("5")));
    QTEST(draft.body.createByName.value_or(QStringLiteral("<absent>")), "applicant");
    QCOMPARE(draft.body.items.size(), 2);
    QCOMPARE(draft.body.items.at(0).issueItemId, std::optional<QString>(QStringLiteral("51")));
    // Quantity and remark come from the form rows, so each item keeps its own values: 2 with 甲 and
    // 3 with 乙.
    QCOMPARE(draft.body.items.at(0).quantity, amount("2"));
    QCOMPARE(draft.body.items.at(0).remark, std::optional<QString>(QStringLiteral("甲")));
    QCOMPARE(draft.body.items.at(1).issueItemId, std::nullopt);
    QCOMPARE(draft.body.items.at(1).quantity, amount("3"));
    QCOMPARE(draft.body.items.at(1).remark, std::optional<QString>(QStringLiteral("乙")));
}

// Disposal follows ownership of the profile loader: one passed in is left running for its owner,
// one created by the wrapper is disposed with it. The form controller is disposed in both cases.
void TestWarehouseInController::wrapperDisposal()
{
    ControllerWorld world;
    FakeWarehouseProfileLoader *given = &world.user;
    {
        DesktopWarehouseInController wrapper(world.controller.get(), given);
        QSignalSpy told(&wrapper, &ChangeNotifier::changed);
        wrapper.dispose();
        QVERIFY(world.controller->isDisposed());
        QVERIFY(!given->isDisposed());
        // Loading through the passed loader after the wrapper's disposal shows that it is still
        // usable, beyond its flag.
        QVERIFY(awaitOutcome(given->loadUserProfile()).done);
        QCOMPARE(told.count(), 0);
    }

    // Built without arguments, the wrapper creates its own form controller and profile loader.
    DesktopWarehouseOutController owning;
    // Both addresses are taken before the disposal and read after it, which relies on dispose()
    // marking the objects and not deleting them while the wrapper is alive.
    auto *owned = &owning.userController();
    auto *delegate = &owning.delegate();
    owning.dispose();
    QVERIFY(owned->isDisposed());
    QVERIFY(delegate->isDisposed());
}

// As the test class is declared in this source file, the moc output is included below to supply
// its meta-object code.
APP_TEST_MAIN(TestWarehouseInController)
#include "test_warehouse_in_controller.moc"
