/*
 * Exercises the labour rule editor from loading through editing, publishing and restoring. Edits
 * go into the controller's draft, which is compared with the loaded rule to decide whether the
 * page is dirty. Publishing and discarding edits each pass through a confirmation dialog, and a
 * publish is followed by a fresh read of the rule. Each test builds its own LaborRulePageWorld,
 * whose changed and busy flags reflect the tab marks and are awaited, because they may follow the
 * controller's state later.
 */
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_text_input.h"
#include "labor_rule_page_world.h"

#include "service/fault.h"
#include "support/list_page_world.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// Skips hidden dialogs, since one that was closed may still be a child of the host. A null result
// means no such question is on screen, which lets callers poll this in waitUntil() and also assert
// that nothing was asked.
DesktopModalDialog *laborRuleDialog(const LaborRulePageWorld &world, const QString &name)
{
    for (DesktopModalDialog *dialog : world.host->findChildren<DesktopModalDialog *>(name)) {
        if (dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

DesktopButton *publishButton(const LaborRulePageWorld &world)
{
    return world.page->frame()->actionBar()->submitButton();
}

// The action bar's cancel button carries the restore action on this page, so clicking it reloads
// the rule rather than closing anything.
DesktopButton *restoreButton(const LaborRulePageWorld &world)
{
    return world.page->frame()->actionBar()->cancelButton();
}

} // namespace

// The labour calculation rule editor on its tab over the local service: what it shows of the loaded
// rule, its edits and tab marks, the publish after its question, the read-only form after a failed
// reload, the restore question and the page without the read right.
class TestDesktopLaborRulePage final : public QObject
{
    Q_OBJECT

private slots:
    void showsTheLoadedRule_data();
    void showsTheLoadedRule();
    void editsFollowTheFingerprint();
    void minuteSteppers();
    void invalidDraftAsksNothing();
    void publishAfterTheQuestion();
    void failedReloadKeepsTheFormReadOnlyUntilRestored();
    void restoreAsksOnlyWhenDirty();
    void withoutTheReadRightOnlyANotice();
    void withoutThePublishRightNoPublish();
};

// The "configured" column selects the seed: the page's seed with a published rule, or an empty
// one.
void TestDesktopLaborRulePage::showsTheLoadedRule_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("status");
    QTest::newRow("published") << true << "当前 V3"
                               << "当前规则已生效，发布后将生成新版本。";
    QTest::newRow("compatibility")
        << false << "兼容模式"
        << "未发布自定义规则时，系统按每日正常 8 小时、加班 6 小时的旧口径兼容计算。";
}

void TestDesktopLaborRulePage::showsTheLoadedRule()
{
    QFETCH(bool, configured);
    QFETCH(QString, version);
    QFETCH(QString, status);
    LaborRuleRoutesSeed seed = laborRulePageSeed();
    if (!configured) {
        // A default seed holds no published rule, which puts the page in its compatibility mode.
        seed = LaborRuleRoutesSeed();
    }
    LaborRulePageWorld world(seed);
    QVERIFY(world.open());
    const QStringList texts = shownTexts(world.host.get());
    QVERIFY2(texts.contains(version), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(status));
    QVERIFY(texts.contains(QStringLiteral("用工核算规则")));
    // Both rows expect the same minutes. In compatibility mode they follow from the hours named in
    // the status text: 8 × 60 = 480 and 6 × 60 = 360.
    QCOMPARE(world.find<DesktopNumberStepper>(QStringLiteral("labor-rule-normal-minutes"))->text(),
             QStringLiteral("480"));
    QCOMPARE(world.find<DesktopNumberStepper>(QStringLiteral("labor-rule-overtime-minutes"))->text(),
             QStringLiteral("360"));
    // The published seed has two periods. Compatibility mode has none, so only the minutes apply
    // there.
    QCOMPARE(world.page->controller()->draft().periods.size(), configured ? 2 : 0);
    QCOMPARE(publishButton(world)->text(), QStringLiteral("发布新版本"));
    QCOMPARE(restoreButton(world)->text(), QStringLiteral("恢复当前规则"));
    QVERIFY(texts.contains(QStringLiteral("结束时间早于开始时间时按跨天时段处理；时段之间不能重叠。")));
}

// Being dirty is a comparison of values, not a record of edits: undoing an edit by hand makes the
// page clean again.
void TestDesktopLaborRulePage::editsFollowTheFingerprint()
{
    LaborRulePageWorld world;
    QVERIFY(world.open());
    // Starts from a settled, unmarked tab. Otherwise the later wait for the mark could be met by a
    // leftover of the opening.
    QVERIFY(waitUntil([&] { return !world.changed; }));
    world.page->addPeriod();
    QCOMPARE(world.page->controller()->draft().periods.back(),
             (DesktopLaborRulePeriod{"normal", "08:00", "17:00"}));
    QVERIFY(world.page->controller()->isDirty());
    QVERIFY(waitUntil([&] { return world.changed; }));
    // The new row's delete brings the loaded values back: the tab is saved again.
    auto *remove = world.find<DesktopPlainButton>(QStringLiteral("labor-rule-period-remove-2"));
    QVERIFY(remove);
    remove->click();
    QVERIFY(waitUntil([&] { return !world.page->controller()->isDirty(); }));
    QVERIFY(waitUntil([&] { return !world.changed; }));

    auto *end = world.find<DesktopTextInput>(QStringLiteral("labor-rule-period-end-1"));
    QVERIFY(end);
    // Setting the text does not count as typing: in Qt's line edits setText() does not emit
    // textEdited(). The signal is therefore emitted by hand, so that the page takes over the
    // value.
    end->setText(QStringLiteral("23:00"));
    emit end->textEdited(QStringLiteral("23:00"));
    QCOMPARE(world.page->controller()->draft().periods.at(1).endTime, QStringLiteral("23:00"));
    QCOMPARE(world.page->controller()->draft().periods.at(1).periodType, QStringLiteral("overtime"));
    // 22:00 is the loaded end of this period, so setting it again removes the only difference.
    world.page->setPeriodEnd(1, QStringLiteral("22:00"));
    QVERIFY(!world.page->controller()->isDirty());
}

void TestDesktopLaborRulePage::minuteSteppers()
{
    LaborRulePageWorld world;
    QVERIFY(world.open());
    auto *normal = world.find<DesktopNumberStepper>(QStringLiteral("labor-rule-normal-minutes"));
    QCOMPARE(normal->increaseButton()->toolTip(), QStringLiteral("增加正常班每班分钟"));
    normal->increaseButton()->click();
    // One step is 30 minutes: 480 + 30 = 510.
    QCOMPARE(world.page->controller()->draft().normalShiftMinutes, 510);
    // The draft and the input are both set, so the click steps from 1430 in either case. 1430 + 30
    // would be 1460, and the value stops at 1440, the minutes of a full day.
    world.page->setNormalMinutes(QStringLiteral("1430"));
    normal->input()->setText(QStringLiteral("1430"));
    normal->increaseButton()->click();
    QCOMPARE(world.page->controller()->draft().normalShiftMinutes, 1440);
    // An empty input counts as 0.
    world.page->setOvertimeMinutes(QString());
    QCOMPARE(world.page->controller()->draft().overtimeShiftMinutes, 0);
}

void TestDesktopLaborRulePage::invalidDraftAsksNothing()
{
    LaborRulePageWorld world;
    QVERIFY(world.open());
    // "8:00" lacks the leading zero that HH:mm demands, so the draft is refused although the time
    // itself is readable.
    world.page->setPeriodStart(0, QStringLiteral("8:00"));
    world.page->requestPublish();
    QVERIFY(waitUntil([&] {
        return world.page->frame()->errorNotice() ==
               std::optional<QString>(QStringLiteral("请完整填写时段类型与时间（HH:mm）"));
    }));
    // Checked only after the error notice has appeared. Before that, a missing dialog could just
    // mean that the request was not handled yet.
    QVERIFY(!laborRuleDialog(world, QStringLiteral("labor-rule-publish-dialog")));
    QVERIFY(world.routes->published().empty());
}

void TestDesktopLaborRulePage::publishAfterTheQuestion()
{
    LaborRulePageWorld world;
    QVERIFY(world.open());
    // Differs from the loaded 480, so there is a change to publish and to recognise in the request
    // below.
    world.page->setNormalMinutes(QStringLiteral("540"));
    publishButton(world)->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil(
        [&] { return (question = laborRuleDialog(world, QStringLiteral("labor-rule-publish-dialog"))); }));
    QCOMPARE(question->title(), QStringLiteral("发布用工核算规则"));
    QCOMPARE(listDialogMessage(question),
             QStringLiteral("发布后将生成新版本，仅影响后续打卡与新建用工核算，是否继续？"));
    QVERIFY(world.page->isConfirming());
    // An open question already marks the tab as busy, before anything is sent.
    QVERIFY(waitUntil([&] { return world.busy; }));
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        return world.page->notice() == std::optional<QString>(QStringLiteral("用工核算规则已发布"));
    }));
    QCOMPARE(world.routes->published().size(), std::size_t(1));
    QVERIFY(world.routes->published().front()["normalShiftMinutes"] == 540);
    // The seed's version 3 becomes 4. The new number shows that the page has read the rule again
    // after publishing.
    QVERIFY(waitUntil([&] { return shownTexts(world.host.get()).contains(QStringLiteral("当前 V4")); }));
    QVERIFY(world.page->controller()->isEditable());
    QVERIFY(waitUntil([&] { return !world.busy && !world.changed; }));
}

// The publish succeeds but the read after it fails, so the page no longer knows the current rule
// and locks the form until a restore succeeds.
void TestDesktopLaborRulePage::failedReloadKeepsTheFormReadOnlyUntilRestored()
{
    LaborRulePageWorld world;
    QVERIFY(world.open());
    world.page->setNormalMinutes(QStringLiteral("540"));
    // Set after open(), so the first load has passed and the read that follows the publish is the
    // one to fail. It is not persistent, which lets the restore below succeed.
    world.fixture.service.fault("GET", "/erp/labor-calculation-rule/current", Fault::status(502));
    publishButton(world)->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil(
        [&] { return (question = laborRuleDialog(world, QStringLiteral("labor-rule-publish-dialog"))); }));
    question->confirmButton()->click();
    // Both conditions are needed: the refresh may be marked as pending while the publish is still
    // finishing.
    QVERIFY(waitUntil([&] {
        return world.page->controller()->isRefreshPending() && !world.page->controller()->isPublishing();
    }));
    // Shown as a success, because the new version does exist. Calling it an error would invite a
    // second publish.
    QCOMPARE(
        world.page->frame()->successNotice(),
        std::optional<QString>(QStringLiteral("发布已成功，当前规则刷新失败；请恢复当前规则后继续编辑。")));
    QVERIFY(!world.page->controller()->isEditable());
    QVERIFY(!publishButton(world)->isActive());
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("labor-rule-add-period"))->isActive());
    // Restore asks nothing while the refresh is pending, and the form is editable again.
    restoreButton(world)->click();
    QVERIFY(waitUntil([&] {
        return !world.page->controller()->isRefreshPending() && world.page->controller()->isEditable();
    }));
    QVERIFY(!laborRuleDialog(world, QStringLiteral("labor-rule-restore-dialog")));
    // The publish took effect before the failed read, so the restore brings version 4 and not the
    // 3 loaded at first.
    QCOMPARE(world.page->controller()->rule()->ruleVersion, 4);
}

void TestDesktopLaborRulePage::restoreAsksOnlyWhenDirty()
{
    LaborRulePageWorld world;
    QVERIFY(world.open());
    // Counts the reads made by opening, so the checks below measure only what the restore button
    // adds.
    const std::size_t reads =
        world.fixture.service.requestCount("GET", "/erp/labor-calculation-rule/current");
    world.page->setOvertimeMinutes(QStringLiteral("300"));
    restoreButton(world)->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil(
        [&] { return (question = laborRuleDialog(world, QStringLiteral("labor-rule-restore-dialog"))); }));
    QCOMPARE(question->title(), QStringLiteral("恢复当前规则"));
    QCOMPARE(listDialogMessage(question), QStringLiteral("恢复后将丢弃尚未发布的修改，是否继续？"));
    question->cancelButton()->click();
    // Waits until the first question is over, so that the next lookup cannot pick up the old
    // dialog.
    QVERIFY(waitUntil([&] { return !world.page->isConfirming(); }));
    QCOMPARE(world.page->controller()->draft().overtimeShiftMinutes, 300);
    restoreButton(world)->click();
    QVERIFY(waitUntil(
        [&] { return (question = laborRuleDialog(world, QStringLiteral("labor-rule-restore-dialog"))); }));
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isConfirming() && !world.page->controller()->isLoading(); }));
    QCOMPARE(world.page->controller()->draft().overtimeShiftMinutes, 360);
    QCOMPARE(world.find<DesktopNumberStepper>(QStringLiteral("labor-rule-overtime-minutes"))->text(),
             QStringLiteral("360"));
    // Just one more read: the cancelled question sent nothing, and the confirmed one reloaded
    // once.
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/labor-calculation-rule/current"), reads + 1);
    // Clean, it reloads at once.
    restoreButton(world)->click();
    QVERIFY(waitUntil([&] {
        return world.fixture.service.requestCount("GET", "/erp/labor-calculation-rule/current") == reads + 2;
    }));
    QVERIFY(!laborRuleDialog(world, QStringLiteral("labor-rule-restore-dialog")));
}

// Losing the read right drops the loaded rule and hides the form. Regaining it shows the form
// again but does not load the rule.
void TestDesktopLaborRulePage::withoutTheReadRightOnlyANotice()
{
    LaborRulePageWorld world;
    QVERIFY(world.open());
    world.mayRead->store(false);
    // Changing the flag does not reach the page by itself. refreshAccess() makes it look at the
    // rights again.
    world.page->refreshAccess();
    QVERIFY(waitUntil([&] { return !world.page->controller()->rule(); }));
    QVERIFY(shownTexts(world.host.get()).contains(QStringLiteral("暂无用工核算规则访问权限")));
    QVERIFY(!world.page->frame()->isVisible());
    world.mayRead->store(true);
    world.page->refreshAccess();
    // With the rule dropped and not yet read again, the page falls back to the compatibility text,
    // although the service has a published rule.
    QVERIFY(shownTexts(world.host.get()).contains(QStringLiteral("兼容模式")));
    // There are no edits to lose here, so the restore goes straight to loading the rule.
    restoreButton(world)->click();
    QVERIFY(waitUntil([&] { return world.page->controller()->rule().has_value(); }));
}

void TestDesktopLaborRulePage::withoutThePublishRightNoPublish()
{
    LaborRulePageWorld world;
    // The right is withdrawn before open(), so the page is without it from the start.
    world.mayPublish->store(false);
    QVERIFY(world.open());
    QVERIFY(!publishButton(world)->isVisible());
    QVERIFY(!world.page->controller()->isEditable());
    // Restoring only reads the rule, so it stays available without the publish right. Either state
    // of the button is enough here.
    QVERIFY(restoreButton(world)->isActive() || restoreButton(world)->isEnabled());
}

APP_TEST_MAIN(TestDesktopLaborRulePage)
#include "test_desktop_labor_rule_page.moc"
