/*
 * Drives the warning rule controller against a test service and checks what it shows, sends and
 * keeps. Apart from the message table, a test builds a fresh WarningRuleWorld, runs a controller
 * task to its end through finished() or awaitOutcome(), then compares the tenant and template
 * states with the seeded rules and counts the requests that went out. Where the moment between two
 * steps matters, a delayed reply and recordOutcome() let the test look at the controller while its
 * task is still running. Access rights are flags in the world, and a changed flag is followed by
 * refreshAccess() before its effect is checked.
 */
#include "core/errors.h"
#include "features/warning_rules/desktop_warning_rule_controller.h"

#include "service/fault.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "warning_rule_world.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Puts a tab's drafts into one list in their own order, so a single comparison covers order,
// switch and text. Switch and threshold come from the draft, not from the loaded rule, so an edit
// shows up: typing 99 over 30 turns contract_expire=on:30 into contract_expire=on:99.
QStringList thresholdsOf(const DesktopWarningRuleState &state)
{
    QStringList shown;
    for (const DesktopWarningRuleDraft &draft : state.drafts) {
        shown.append(draft.rule().warningType + QLatin1Char('=') + (draft.enabled() ? "on:" : "off:") +
                     draft.threshold());
    }
    return shown;
}

// True says that the task came to its end, not that it worked: a load that fails also finishes and
// leaves its message in the state's error, as repeatedTypeKeepsThePreviousRules shows. Tests of
// failures must look at the state as well. The task is moved on because a QCoro task can't be
// copied.
bool finished(QCoro::Task<void> task)
{
    return awaitOutcome(std::move(task)).done;
}

} // namespace

// Qt Test feeds a slot from the one with the same name plus _data. Worlds are local to a slot, so
// edits, faults and revoked rights don't leak into the next one.
class TestWarningRuleController final : public QObject
{
    Q_OBJECT

private slots:
    void loadsTheTenantTabFirst();
    void refreshIgnoresEditsUnlessDiscarding();
    void templateTabLoadsPackagesFirstAndDropsServiceZero();
    void tabSwitchKeepsBothTabsDrafts();
    void packageChangeDropsTemplateEdits();
    void updateIgnoresThresholdsOfDisabledAndUnitless_data();
    void updateIgnoresThresholdsOfDisabledAndUnitless();
    void saveSendsEveryDraftCleanAtOnceAndReloads();
    void invalidThresholdRefusesTheSaveKeepingEveryDraft();
    void failedSaveKeepsTheDrafts();
    void repeatedTypeKeepsThePreviousRules();
    void messages_data();
    void messages();
    void losingTheEditRightRevertsEdits();
    void losingTheReadRightClearsEverything();
    void replyAfterDisposeIsDropped();
};

void TestWarningRuleController::loadsTheTenantTabFirst()
{
    WarningRuleWorld world;
    DesktopWarningRuleController &controller = *world.controller;
    // Before the first load there are no rules to edit, so editing is off even though the world
    // grants the right from the start.
    QVERIFY(!controller.editable());
    QVERIFY(finished(controller.ensureLoaded()));
    QVERIFY(!controller.templateTab());
    QVERIFY(controller.tenantState().loaded);
    QCOMPARE(thresholdsOf(controller.tenantState()),
             QStringList(
                 {"contract_expire=on:30", "invoice_overdue=off:2", "stock_low=on:0", "payment_due=on:7"}));
    QVERIFY(controller.editable());
    // The package list belongs to the template tab; opening the tenant tab must not ask for it.
    QCOMPARE(world.fixture.service.requestCount("GET", "/system/tenant/package/selectList"), std::size_t(0));
}

void TestWarningRuleController::refreshIgnoresEditsUnlessDiscarding()
{
    WarningRuleWorld world;
    DesktopWarningRuleController &controller = *world.controller;
    QVERIFY(finished(controller.ensureLoaded()));
    // The arguments are the draft's index, the switch and the threshold; nullopt leaves that part
    // as it was. Here 30 becomes 31 and the switch stays on.
    controller.update(0, std::nullopt, QStringLiteral("31"));
    QVERIFY(controller.dirty());
    // A plain load on a dirty controller ends without a request, so the count stays at 1 and 31
    // survives. Passing true gives the edits up, which lets the second request go out.
    QVERIFY(finished(controller.load()));
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/warning-rule/current"), std::size_t(1));
    QCOMPARE(controller.tenantState().drafts.at(0).threshold(), QStringLiteral("31"));
    QVERIFY(finished(controller.load(true)));
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/warning-rule/current"), std::size_t(2));
    QVERIFY(!controller.dirty());
}

void TestWarningRuleController::templateTabLoadsPackagesFirstAndDropsServiceZero()
{
    WarningRuleWorld world;
    DesktopWarningRuleController &controller = *world.controller;
    QVERIFY(finished(controller.selectTab(true)));
    QVERIFY(controller.packagesLoaded());
    QCOMPARE(controller.packages().size(), 2);
    QCOMPARE(controller.packages().at(0).packageId, QStringLiteral("12"));
    // The selection starts at "0", which stands for no entry of the list, so code that looks up
    // packageId() in packages() has to cope with finding nothing.
    QCOMPARE(controller.packageId(), QStringLiteral("0"));
    QCOMPARE(thresholdsOf(controller.templateState()),
             QStringList({"contract_expire=on:15", "stock_low=on:0"}));
    // Order matters here, not just the number: the list has to be asked for before template 0.
    // Looking at the two newest requests keeps the check independent of whatever was sent earlier.
    const std::vector<ServiceRequest> requests = world.fixture.service.requests();
    QCOMPARE(requests.at(requests.size() - 2).path, std::string("/system/tenant/package/selectList"));
    QCOMPARE(requests.back().path, std::string("/erp/warning-rule/template/0"));
    // The packages are read once while access lasts.
    QVERIFY(finished(controller.selectTab(false)));
    QVERIFY(finished(controller.selectTab(true)));
    QCOMPARE(world.fixture.service.requestCount("GET", "/system/tenant/package/selectList"), std::size_t(1));
}

void TestWarningRuleController::tabSwitchKeepsBothTabsDrafts()
{
    WarningRuleWorld world;
    DesktopWarningRuleController &controller = *world.controller;
    QVERIFY(finished(controller.ensureLoaded()));
    // update() acts on the tab in front: index 1 is invoice_overdue here, while index 0 after the
    // switch is the template's contract_expire.
    controller.update(1, true, std::nullopt);
    QVERIFY(finished(controller.selectTab(true)));
    controller.update(0, std::nullopt, QStringLiteral("16"));
    QVERIFY(finished(controller.selectTab(false)));
    QCOMPARE(controller.tenantState().drafts.at(1).enabled(), true);
    QCOMPARE(controller.templateState().drafts.at(0).threshold(), QStringLiteral("16"));
    QVERIFY(controller.dirty());
    // The tenant tab is in front, yet the template's 16 goes back to 15: discard() covers both
    // tabs.
    controller.discard();
    QVERIFY(!controller.dirty());
    QCOMPARE(controller.templateState().drafts.at(0).threshold(), QStringLiteral("15"));
}

void TestWarningRuleController::packageChangeDropsTemplateEdits()
{
    WarningRuleWorld world;
    DesktopWarningRuleController &controller = *world.controller;
    QVERIFY(finished(controller.selectTab(true)));
    controller.update(0, std::nullopt, QStringLiteral("16"));
    // Neither "0" nor a listed package: ignored.
    QVERIFY(finished(controller.selectPackage(QStringLiteral("99"))));
    QCOMPARE(controller.packageId(), QStringLiteral("0"));
    QVERIFY(controller.dirty());
    // An accepted change replaces the template drafts with the new package's rules, so the typed
    // 16 is lost and the state is clean.
    QVERIFY(finished(controller.selectPackage(QStringLiteral("12"))));
    QCOMPARE(controller.packageId(), QStringLiteral("12"));
    QVERIFY(!controller.dirty());
    QCOMPARE(thresholdsOf(controller.templateState()),
             QStringList({"contract_expire=on:20", "stock_low=off:0"}));
    // The template comes back with 15 and not with the 16 typed before, so edits aren't remembered
    // per package.
    QVERIFY(finished(controller.selectPackage(QStringLiteral("0"))));
    QCOMPARE(thresholdsOf(controller.templateState()),
             QStringList({"contract_expire=on:15", "stock_low=on:0"}));
}

// The indices follow the seeded tenant order. Typing 99 reaches rule 0, which is on and has a
// unit; rule 1 is off and keeps 2; rule 2 has no threshold to set and keeps 0.
void TestWarningRuleController::updateIgnoresThresholdsOfDisabledAndUnitless_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("enabled day rule") << 0 << "contract_expire=on:99";
    QTest::newRow("disabled rule") << 1 << "invoice_overdue=off:2";
    QTest::newRow("rule without threshold") << 2 << "stock_low=on:0";
}

void TestWarningRuleController::updateIgnoresThresholdsOfDisabledAndUnitless()
{
    QFETCH(int, index);
    QFETCH(QString, expected);
    WarningRuleWorld world;
    DesktopWarningRuleController &controller = *world.controller;
    QVERIFY(finished(controller.ensureLoaded()));
    controller.update(index, std::nullopt, QStringLiteral("99"));
    // There are four drafts, so 7 is out of range and the call must do nothing instead of reaching
    // past the list.
    controller.update(7, true, std::nullopt);
    QCOMPARE(thresholdsOf(controller.tenantState()).at(index), expected);
}

void TestWarningRuleController::saveSendsEveryDraftCleanAtOnceAndReloads()
{
    WarningRuleWorld world;
    DesktopWarningRuleController &controller = *world.controller;
    QVERIFY(finished(controller.ensureLoaded()));
    controller.update(3, std::nullopt, QStringLiteral("8"));
    // The reload is held back, so the clean state before it can be seen.
    world.fixture.service.fault("GET", "/erp/warning-rule/current", Fault::delay(400));
    // The outcome sits behind a shared pointer because the recorder fills it in later, while the
    // test is looking at the controller between the steps of save().
    auto outcome = std::make_shared<Outcome<bool>>();
    auto recorder = recordOutcome(controller.save(), outcome);
    // Nothing has been waited for since save() was called: the flag goes up, and editing goes off,
    // in the part that runs at once. That leaves no gap in which an edit could slip in.
    QVERIFY(controller.saving());
    QVERIFY(!controller.editable());
    // Loading turns true when the reload starts, so the save itself is through by then. The draft
    // still shows 8 but is clean already: the saved values became the baseline without waiting for
    // the reload's reply.
    QVERIFY(waitUntil([&] { return controller.tenantState().loading; }));
    QVERIFY(!controller.dirty());
    QCOMPARE(controller.tenantState().drafts.at(3).threshold(), QStringLiteral("8"));
    // saving() covers the reload too and drops once the whole task is done.
    QVERIFY(controller.saving());
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(outcome->value, std::optional<bool>(true));
    QVERIFY(!controller.saving());
    // One draft was changed, but all four rules are in the body: a save sends the whole list, not
    // a difference.
    QCOMPARE(world.routes->saves().at(0).body["rules"].size(), std::size_t(4));
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/warning-rule/current"), std::size_t(2));
    QCOMPARE(controller.tenantState().drafts.at(3).rule().sourceType, QStringLiteral("tenant_config"));
}

void TestWarningRuleController::invalidThresholdRefusesTheSaveKeepingEveryDraft()
{
    WarningRuleWorld world;
    DesktopWarningRuleController &controller = *world.controller;
    QVERIFY(finished(controller.ensureLoaded()));
    // An edit on the tab that isn't being saved; the refusal further down must leave it standing.
    controller.update(3, false, std::nullopt);
    QVERIFY(finished(controller.selectTab(true)));
    controller.update(0, std::nullopt, QStringLiteral("1000"));
    // The check comes before any traffic: 1000 is one past the upper bound, so save() yields
    // false, sets the message and sends no PUT. The refusal is reported through saveError(), not
    // by throwing.
    const auto saved = awaitOutcome(controller.save());
    QCOMPARE(saved.value, std::optional<bool>(false));
    QCOMPARE(controller.saveError(), std::optional<QString>(QStringLiteral("提醒阈值须为 0–999 的整数")));
    QCOMPARE(world.fixture.service.requestCount("PUT", "/erp/warning-rule/template/0"), std::size_t(0));
    QCOMPARE(controller.templateState().drafts.at(0).threshold(), QStringLiteral("1000"));
    QCOMPARE(controller.tenantState().drafts.at(3).enabled(), false);
    QVERIFY(controller.dirty());
    // An edit clears the refusal.
    controller.update(0, std::nullopt, QStringLiteral("100"));
    QVERIFY(!controller.saveError());
}

void TestWarningRuleController::failedSaveKeepsTheDrafts()
{
    WarningRuleWorld world;
    DesktopWarningRuleController &controller = *world.controller;
    QVERIFY(finished(controller.ensureLoaded()));
    controller.update(0, std::nullopt, QStringLiteral("5"));
    world.fixture.service.fault("PUT", "/erp/warning-rule/current", Fault::envelopeCode(500, "服务繁忙"));
    const auto saved = awaitOutcome(controller.save());
    QCOMPARE(saved.value, std::optional<bool>(false));
    QCOMPARE(controller.saveError(), std::optional<QString>(QStringLiteral("服务繁忙")));
    QCOMPARE(controller.tenantState().drafts.at(0).threshold(), QStringLiteral("5"));
    QVERIFY(controller.dirty());
    // Saving has to be over after a failure as well, or the user couldn't correct the rule and try
    // again.
    QVERIFY(controller.editable());
    // Refreshed over the refused edits: they are gone, and so is what was said about them.
    world.fixture.service.clearFaults();
    QVERIFY(finished(controller.load(true)));
    QVERIFY(!controller.dirty());
    QVERIFY(!controller.saveError());
}

void TestWarningRuleController::repeatedTypeKeepsThePreviousRules()
{
    WarningRuleWorld world;
    DesktopWarningRuleController &controller = *world.controller;
    QVERIFY(finished(controller.ensureLoaded()));
    // Appends a copy of the first rule, so the next reply holds five rules with contract_expire
    // among them twice.
    world.routes->change([](WarningRuleRoutesSeed &seed) { seed.current.push_back(seed.current.front()); });
    QVERIFY(finished(controller.load(true)));
    QCOMPARE(controller.tenantState().error,
             std::optional<QString>(QStringLiteral("预警类型重复，请刷新重试")));
    // These are the four drafts of the first load; the refused reply replaces nothing, not even
    // the rules that were unique. They stay in the state, but editing is off although the right to
    // edit is still there.
    QCOMPARE(controller.tenantState().drafts.size(), 4);
    QVERIFY(!controller.editable());
}

// The kind is a number because the exceptions themselves are built in messages(). API failures and
// format errors show their own text; state and argument errors have theirs replaced by the general
// sentence.
void TestWarningRuleController::messages_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("api") << 0 << "服务繁忙";
    QTest::newRow("format") << 1 << "AV 预警配置行格式异常";
    QTest::newRow("state") << 2 << "加载或保存失败，请重试";
    QTest::newRow("argument") << 3 << "加载或保存失败，请重试";
}

void TestWarningRuleController::messages()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    std::exception_ptr failure;
    switch (kind) {
    case 0:
        failure = std::make_exception_ptr(ApiException(QStringLiteral("服务繁忙")));
        break;
    case 1:
        failure = std::make_exception_ptr(FormatError(QStringLiteral("AV 预警配置行格式异常")));
        break;
    case 2:
        failure = std::make_exception_ptr(StateError(QStringLiteral("预警配置会话或权限已变化，请重新进入")));
        break;
    default:
        failure = std::make_exception_ptr(
            ArgumentError(QStringLiteral("packageId"), QStringLiteral("套餐编号无效")));
    }
    QCOMPARE(DesktopWarningRuleController::messageOf(failure), expected);
}

void TestWarningRuleController::losingTheEditRightRevertsEdits()
{
    WarningRuleWorld world;
    DesktopWarningRuleController &controller = *world.controller;
    QVERIFY(finished(controller.ensureLoaded()));
    controller.update(0, false, std::nullopt);
    // Changing the flag is followed by refreshAccess(), which makes the controller act on it. The
    // edit goes, but the rules stay loaded because reading is still allowed.
    world.mayEdit->store(false);
    controller.refreshAccess();
    QVERIFY(!controller.dirty());
    QVERIFY(controller.tenantState().loaded);
    QVERIFY(!controller.editable());
    // Without the right, update() itself must do nothing; it may not rely on its caller to have
    // checked editable().
    controller.update(0, false, std::nullopt);
    QVERIFY(!controller.dirty());
}

void TestWarningRuleController::losingTheReadRightClearsEverything()
{
    WarningRuleWorld world;
    DesktopWarningRuleController &controller = *world.controller;
    // Tab and package are moved off their defaults first; otherwise the checks for the tenant tab
    // and for "0" would pass even if nothing were reset.
    QVERIFY(finished(controller.selectTab(true)));
    QVERIFY(finished(controller.selectPackage(QStringLiteral("12"))));
    world.mayRead->store(false);
    controller.refreshAccess();
    QVERIFY(!controller.templateTab());
    QCOMPARE(controller.packageId(), QStringLiteral("0"));
    QVERIFY(controller.packages().isEmpty());
    QVERIFY(!controller.packagesLoaded());
    QVERIFY(controller.templateState().drafts.isEmpty());
    QVERIFY(!controller.tenantState().loaded);
    // Nothing loads until the right is back.
    QVERIFY(finished(controller.ensureLoaded()));
    // The task ended normally all the same, so a caller can't take the end of ensureLoaded() as a
    // sign that rules are there.
    QVERIFY(!controller.tenantState().loaded);
    world.mayRead->store(true);
    controller.refreshAccess();
    QVERIFY(finished(controller.ensureLoaded()));
    QVERIFY(controller.tenantState().loaded);
}

void TestWarningRuleController::replyAfterDisposeIsDropped()
{
    WarningRuleWorld world;
    DesktopWarningRuleController &controller = *world.controller;
    int notified = 0;
    QObject::connect(&controller, &ChangeNotifier::changed, [&notified] { ++notified; });
    world.fixture.service.fault("GET", "/erp/warning-rule/current", Fault::delay(200));
    auto outcome = std::make_shared<Outcome<void>>();
    auto recorder = recordOutcome(controller.ensureLoaded(), outcome);
    // Taken after the load has begun, so that changes announced at its start don't count. The
    // delayed reply is still outstanding when dispose() runs.
    const int before = notified;
    controller.dispose();
    // The waiting task has to end even though its reply is dropped; by then neither a further
    // notification nor any drafts may have appeared.
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(notified, before);
    QVERIFY(controller.tenantState().drafts.isEmpty());
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
APP_TEST_MAIN(TestWarningRuleController)
#include "test_warning_rule_controller.moc"
