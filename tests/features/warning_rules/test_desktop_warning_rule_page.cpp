/*
 * Drives the warning rule page in a real widget host and checks three sides at once: the widgets a
 * user sees, the drafts the controller holds and the requests that reach the local service. Each
 * test builds its own world, sets seeds, faults or rights, and then calls open(), which builds the
 * widgets and waits for the first read to end. Anything meant to affect that read has to be set
 * before open(). Edits go through the steppers and switches, travel into the controller's drafts
 * and come back as the tab's changed and busy marks, which the tests poll because they may arrive
 * later.
 */
#include "features/warning_rules/pages/desktop_warning_rule_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_switch.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_content_tabs.h"
#include "kit/layout/desktop_tag.h"
#include "kit/select/desktop_option_select.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtWidgets/QLineEdit>

#include "service/fault.h"
#include "support/list_page_world.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "warning_rule_world.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// The page on a tab host with its edit scope; the host records the tab's marks.
struct WarningRulePageWorld : WarningRuleWorld
{
    // Owns the page through Qt parenting, so resetting it deletes the page and leaves the pointer
    // below dangling.
    std::unique_ptr<QWidget> host;
    DesktopWarningRulePage *page = nullptr;
    // Set by the scope's first callback and cleared by its second, so it shows the last mark
    // given, not whether an edit ever happened.
    bool changed = false;
    bool busy = false;

    using WarningRuleWorld::WarningRuleWorld;
    // Deletes the widgets in the destructor body, while the base's controller and the marks
    // written by the scope's callbacks still exist.
    ~WarningRulePageWorld() { host.reset(); }

    // Returns true when the first read has ended either way, so a true result does not mean that
    // rules were loaded; failedLoadShowsRetry depends on that.
    bool open(QSize size = QSize(1180, 760))
    {
        host = std::make_unique<QWidget>();
        // The callbacks report, in this order, edited, clean again, and busy on or off. They
        // capture this world by pointer, so it must stay in place and outlive the host.
        new DesktopWorkspaceEditScope(
            host.get(), [this] { changed = true; }, [this] { changed = false; },
            [this](bool value) { busy = value; });
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Created without a parent; adding it to the host's layout hands it to the host.
        page = new DesktopWarningRulePage(controller.get());
        layout->addWidget(page);
        host->resize(size);
        host->show();
        return waitUntil(
            [this] { return controller->activeState().loaded || controller->activeState().error; });
    }

    // Finds hidden widgets as well, so a test can get hold of one and then check that it is not
    // visible. Returns null when no widget has that name and type.
    template <typename T>
    T *find(const QString &name) const
    {
        return host->window()->template findChild<T *>(name);
    }
    // The widget of the row of the rule's warning type on the shown tab.
    template <typename T>
    T *cell(const QString &stem, int row) const
    {
        // The pattern is anchored at the start only, so it matches every name that begins with the
        // stem, whatever follows it.
        const QList<T *> cells = host->findChildren<T *>(QRegularExpression(QStringLiteral("^") + stem));
        QList<T *> shown;
        for (T *cell : cells) {
            // Cells of a tab that is not shown can also be children of the host. Dropping those
            // hidden within it keeps row numbers tied to the tab on screen.
            if (cell->isVisibleTo(host.get())) {
                shown.append(cell);
            }
        }
        // findChildren follows the object tree, not the screen, so the cells are sorted by their
        // height in the window. Row 0 is then the topmost one.
        std::sort(shown.begin(), shown.end(), [](T *a, T *b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        // A row that does not exist yet gives null, which lets a test poll for it with waitUntil;
        // callers that use the result directly need the row to be there.
        return row < shown.size() ? shown.at(row) : nullptr;
    }
    DesktopButton *saveButton() const { return page->frame()->actionBar()->submitButton(); }
    // The page uses the action bar's cancel slot for its refresh, so this button reads the rules
    // again instead of closing anything.
    DesktopButton *refreshButton() const { return page->frame()->actionBar()->cancelButton(); }
    // Only a visible dialog counts, so one that was answered but still hangs in the object tree is
    // not taken for an open question. Null means that nothing is being asked.
    DesktopModalDialog *question() const
    {
        for (DesktopModalDialog *dialog :
             host->findChildren<DesktopModalDialog *>(QStringLiteral("warning-rule-discard-dialog"))) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }
};

bool saveWarningRuleScreen(QWidget *widget, const QString &name)
{
    // qWait keeps the event loop running, so pending layout and paint work can finish before the
    // picture is taken.
    QTest::qWait(150);
    return saveScreenArtifact(widget->window(), name);
}

// Replaces the whole value through real key events, so the field treats the text as a user's
// typing. Selecting everything first makes the first accepted key overwrite the old value.
void typeThreshold(DesktopNumberStepper *stepper, const QString &text)
{
    stepper->input()->lineEdit()->setFocus();
    stepper->input()->lineEdit()->selectAll();
    QTest::keyClicks(stepper->input()->lineEdit(), text);
}

} // namespace

// QtTest runs each private slot as a test. The class has no fields, and every test starts from a
// fresh world.
class TestDesktopWarningRulePage final : public QObject
{
    Q_OBJECT

private slots:
    void showsTheTenantRulesWithTheirTags();
    void editsMarkTheTabAndAnUndoneEditMarksItSaved();
    void thresholdStepsClampButTypingDoesNot();
    void disabledAndUnitlessRulesHaveNoThresholdInput();
    void invalidThresholdRefusesTheSave();
    void saveSucceedsWithAToast();
    void failedSaveKeepsTheDraftsAndTheMark();
    void refreshWithEditsAsksFirst();
    void templateTabWithItsPackageSelect();
    void packageChangeWithEditsAsksFirst();
    void failedLoadShowsRetry();
    void withoutTheEditRightNothingReacts();
    void withoutTheReadRight();
};

void TestDesktopWarningRulePage::showsTheTenantRulesWithTheirTags()
{
    WarningRulePageWorld world;
    QVERIFY(world.open());
    // Rows are counted from the top, so once row 3 exists all four rows are on screen.
    QVERIFY(waitUntil([&] { return world.cell<QLabel>(QStringLiteral("warning-rule-name-"), 3); }));
    const QStringList texts = shownTexts(world.host.get());
    for (const char *text : {"合同到期", "开票逾期", "库存不足", "付款到期", "天", "月"}) {
        QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
    }
    // Collected from top to bottom, so the comparison below checks that each tag stands on the
    // right rule and not merely that the four labels appear somewhere.
    QStringList tags;
    for (int row = 0; row < 4; ++row) {
        tags.append(world.cell<DesktopTag>(QStringLiteral("warning-rule-source-tag-"), row)->label());
    }
    QCOMPARE(tags, QStringList({"租户覆盖", "套餐模板", "代码默认", "系统模板"}));
    auto *tabs = world.find<DesktopContentTabs>(QStringLiteral("warning-rule-tabs"));
    QCOMPARE(tabs->selected(), QStringLiteral("tenant"));
    QVERIFY(!world.find<QWidget>(QStringLiteral("warning-rule-toolbar"))->isVisible());
    QCOMPARE(world.saveButton()->text(), QStringLiteral("保存"));
    QCOMPARE(world.refreshButton()->text(), QStringLiteral("刷新"));
    QVERIFY(saveWarningRuleScreen(world.host.get(), QStringLiteral("warning_rules_tenant_tab.png")));
}

// The mark depends on whether the drafts differ from the loaded rules, not on whether something
// was touched: 30 stepped up to 31 sets it, and stepping back to 30 clears it.
void TestDesktopWarningRulePage::editsMarkTheTabAndAnUndoneEditMarksItSaved()
{
    WarningRulePageWorld world;
    QVERIFY(world.open());
    auto *stepper = world.cell<DesktopNumberStepper>(QStringLiteral("warning-rule-threshold-"), 0);
    QVERIFY(stepper);
    stepper->step(1);
    QCOMPARE(world.controller->tenantState().drafts.at(0).threshold(), QStringLiteral("31"));
    QVERIFY(waitUntil([&] { return world.changed; }));
    stepper->step(-1);
    QVERIFY(waitUntil([&] { return !world.changed; }));
    // Row 1 is loaded switched off, so one click turns it on. The thresholds are back at their
    // loaded values here, so the switch alone has to set the mark.
    world.cell<DesktopSwitch>(QStringLiteral("warning-rule-enabled-"), 1)->click();
    QCOMPARE(world.controller->tenantState().drafts.at(1).enabled(), true);
    QVERIFY(waitUntil([&] { return world.changed; }));
}

// Stepping keeps the value within 0 to 999, while typing may leave that range, so that a wrong
// number stays visible until the save refuses it.
void TestDesktopWarningRulePage::thresholdStepsClampButTypingDoesNot()
{
    WarningRulePageWorld world;
    QVERIFY(world.open());
    auto *stepper = world.cell<DesktopNumberStepper>(QStringLiteral("warning-rule-threshold-"), 0);
    typeThreshold(stepper, QStringLiteral("999"));
    stepper->step(1);
    QCOMPARE(stepper->text(), QStringLiteral("999"));
    // A step down from an empty field gives 0, neither a negative number nor a field left empty.
    stepper->input()->lineEdit()->clear();
    stepper->step(-1);
    QCOMPARE(stepper->text(), QStringLiteral("0"));
    // One above the upper limit: it must reach the draft unchanged instead of being cut to 999.
    typeThreshold(stepper, QStringLiteral("1000"));
    QCOMPARE(world.controller->tenantState().drafts.at(0).threshold(), QStringLiteral("1000"));
    // Only digits get into the field, so the letter and the minus sign are dropped and 1 remains.
    typeThreshold(stepper, QStringLiteral("a-1"));
    QCOMPARE(stepper->text(), QStringLiteral("1"));
}

void TestDesktopWarningRulePage::disabledAndUnitlessRulesHaveNoThresholdInput()
{
    WarningRulePageWorld world;
    QVERIFY(world.open());
    // Row 0 is the counterexample: it is switched on and takes a threshold. Row 1 is loaded
    // switched off, and row 2 is the stock rule.
    QVERIFY(world.cell<DesktopNumberStepper>(QStringLiteral("warning-rule-threshold-"), 0)->isEnabled());
    QVERIFY(!world.cell<DesktopNumberStepper>(QStringLiteral("warning-rule-threshold-"), 1)->isEnabled());
    QVERIFY(!world.cell<DesktopNumberStepper>(QStringLiteral("warning-rule-threshold-"), 2)->isEnabled());
    // The stepper is checked right after the click without waiting, so it has to follow the switch
    // at once.
    world.cell<DesktopSwitch>(QStringLiteral("warning-rule-enabled-"), 0)->click();
    QVERIFY(!world.cell<DesktopNumberStepper>(QStringLiteral("warning-rule-threshold-"), 0)->isEnabled());
}

// Makes one valid and one invalid edit, so that the checks after the refusal can show that both
// drafts survive it.
void TestDesktopWarningRulePage::invalidThresholdRefusesTheSave()
{
    WarningRulePageWorld world;
    QVERIFY(world.open());
    world.cell<DesktopSwitch>(QStringLiteral("warning-rule-enabled-"), 1)->click();
    typeThreshold(world.cell<DesktopNumberStepper>(QStringLiteral("warning-rule-threshold-"), 0),
                  QStringLiteral("1000"));
    world.saveButton()->click();
    const QString message = QStringLiteral("提醒阈值须为 0–999 的整数");
    // The same message has to appear twice: as a passing toast and as the frame's notice.
    QVERIFY(waitUntil([&] { return toastHolding(world.host.get(), message); }));
    QCOMPARE(world.page->frame()->errorNotice(), std::optional<QString>(message));
    // No PUT at all shows that the threshold is checked before anything is sent.
    QCOMPARE(world.fixture.service.requestCount("PUT", "/erp/warning-rule/current"), std::size_t(0));
    QCOMPARE(world.controller->tenantState().drafts.at(0).threshold(), QStringLiteral("1000"));
    QCOMPARE(world.controller->tenantState().drafts.at(1).enabled(), true);
    // The refused save must leave the edited mark on and must not leave the tab busy.
    QVERIFY(waitUntil([&] { return world.changed && !world.busy; }));
    QVERIFY(saveWarningRuleScreen(world.host.get(), QStringLiteral("warning_rules_invalid_threshold.png")));
}

void TestDesktopWarningRulePage::saveSucceedsWithAToast()
{
    WarningRulePageWorld world;
    QVERIFY(world.open());
    typeThreshold(world.cell<DesktopNumberStepper>(QStringLiteral("warning-rule-threshold-"), 3),
                  QStringLiteral("9"));
    QVERIFY(waitUntil([&] { return world.changed; }));
    // Holds the reply back for 300 ms, so that the busy mark and the button's changed text can be
    // seen before the save is over.
    world.fixture.service.fault("PUT", "/erp/warning-rule/current", Fault::delay(300));
    world.saveButton()->click();
    QVERIFY(waitUntil([&] { return world.busy; }));
    QCOMPARE(world.saveButton()->text(), QStringLiteral("保存中"));
    QVERIFY(waitUntil([&] { return toastHolding(world.host.get(), QStringLiteral("保存成功")); }));
    QVERIFY(waitUntil([&] { return !world.busy && !world.changed; }));
    // Read from the service's own data: the draft holds the threshold as text, but it has to be
    // stored as the number 9.
    QCOMPARE(world.routes->seed().current.at(3)["offsetValue"], nlohmann::ordered_json(9));
}

void TestDesktopWarningRulePage::failedSaveKeepsTheDraftsAndTheMark()
{
    WarningRulePageWorld world;
    QVERIFY(world.open());
    typeThreshold(world.cell<DesktopNumberStepper>(QStringLiteral("warning-rule-threshold-"), 0),
                  QStringLiteral("12"));
    // The request itself gets an answer, but one whose envelope carries code 500. The message in
    // it is what the user must see.
    world.fixture.service.fault("PUT", "/erp/warning-rule/current", Fault::envelopeCode(500, "服务繁忙"));
    world.saveButton()->click();
    QVERIFY(waitUntil([&] { return toastHolding(world.host.get(), QStringLiteral("服务繁忙")); }));
    QCOMPARE(world.page->frame()->errorNotice(), std::optional<QString>(QStringLiteral("服务繁忙")));
    QCOMPARE(world.controller->tenantState().drafts.at(0).threshold(), QStringLiteral("12"));
    QVERIFY(waitUntil([&] { return world.changed && !world.busy; }));
}

void TestDesktopWarningRulePage::refreshWithEditsAsksFirst()
{
    WarningRulePageWorld world;
    QVERIFY(world.open());
    // Without edits the refresh reads at once.
    world.refreshButton()->click();
    // Two reads: the one from open() and this refresh, which went out without a question.
    QVERIFY(waitUntil(
        [&] { return world.fixture.service.requestCount("GET", "/erp/warning-rule/current") == 2; }));
    // The service counts a request before the page has applied its reply. Typing before the
    // controller takes edits again could be lost when the rules arrive.
    QVERIFY(waitUntil([&] { return world.controller->editable(); }));
    typeThreshold(world.cell<DesktopNumberStepper>(QStringLiteral("warning-rule-threshold-"), 0),
                  QStringLiteral("44"));
    world.refreshButton()->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil([&] { return (question = world.question()); }));
    QCOMPARE(question->title(), QStringLiteral("放弃未保存的修改？"));
    QCOMPARE(listDialogMessage(question), QStringLiteral("刷新会丢失当前规则的未保存修改。"));
    QCOMPARE(question->confirmButton()->text(), QStringLiteral("放弃修改并继续"));
    QVERIFY(saveWarningRuleScreen(world.host.get(), QStringLiteral("warning_rules_discard_question.png")));
    question->cancelButton()->click();
    // Wait for the question to be over before refreshing again, or the second click would meet a
    // page that is still asking.
    QVERIFY(waitUntil([&] { return !world.page->isAsking(); }));
    QCOMPARE(world.controller->tenantState().drafts.at(0).threshold(), QStringLiteral("44"));
    world.refreshButton()->click();
    // The pointer is fetched anew, since the first dialog has been answered and need not be the
    // one shown now.
    QVERIFY(waitUntil([&] { return (question = world.question()); }));
    question->confirmButton()->click();
    // The third read belongs to the confirmed refresh; the cancelled one must not have added any.
    QVERIFY(waitUntil(
        [&] { return world.fixture.service.requestCount("GET", "/erp/warning-rule/current") == 3; }));
    QVERIFY(waitUntil([&] { return !world.controller->dirty() && !world.changed; }));
}

void TestDesktopWarningRulePage::templateTabWithItsPackageSelect()
{
    WarningRulePageWorld world;
    // Adds a package with an empty name before the page reads the list, to reach the fallback
    // label checked below.
    world.routes->change([](WarningRuleRoutesSeed &seed) {
        seed.packages.push_back({{"packageId", "14"}, {"packageName", ""}});
    });
    // Keeps the package list pending for 300 ms, so that the select and its progress bar can be
    // checked in the state before it arrives.
    world.fixture.service.fault("GET", "/system/tenant/package/selectList", Fault::delay(300));
    QVERIFY(world.open());
    world.page->requestTab(true);
    auto *select = world.find<DesktopOptionSelect<QString>>(QStringLiteral("warning-rule-package"));
    QVERIFY(select->isVisible());
    // Before the packages load, the system default template is offered already.
    QCOMPARE(select->options(), QList<QString>({"0"}));
    QVERIFY(world.find<QProgressBar>(QStringLiteral("warning-rule-packages-progress"))->isVisible());
    QVERIFY(waitUntil([&] { return world.controller->templateState().loaded; }));
    QCOMPARE(select->options(), QList<QString>({"0", "12", "13", "14"}));
    QStringList labels;
    // Labels are asked for by id in menu order: 0 has a fixed label, 12 and 13 show their own
    // names, and 14 falls back because its name is empty.
    for (const QString &id : select->options()) {
        labels.append(world.page->packageLabel(id));
    }
    QCOMPARE(labels, QStringList({"系统默认模板", "标准版", "旗舰版", "未命名套餐"}));
    QVERIFY(select->filterBox());
    select->openMenu();
    QVERIFY(saveWarningRuleScreen(world.host.get(), QStringLiteral("warning_rules_template_packages.png")));
    // Choosing the selected package again does nothing.
    world.page->requestPackage(QStringLiteral("0"));
    world.page->requestPackage(QStringLiteral("12"));
    QVERIFY(waitUntil([&] { return world.controller->packageId() == QStringLiteral("12"); }));
    QVERIFY(waitUntil([&] { return world.controller->templateState().loaded; }));
    // A threshold of 20 is what the template of package 12 holds, so the drafts really changed
    // with the package.
    QCOMPARE(world.controller->templateState().drafts.at(0).threshold(), QStringLiteral("20"));
}

void TestDesktopWarningRulePage::packageChangeWithEditsAsksFirst()
{
    WarningRulePageWorld world;
    QVERIFY(world.open());
    world.page->requestTab(true);
    QVERIFY(waitUntil([&] { return world.controller->templateState().loaded; }));
    // cell() looks only at the tab on screen, so row 0 is now the template's first rule and not
    // the tenant's.
    typeThreshold(world.cell<DesktopNumberStepper>(QStringLiteral("warning-rule-threshold-"), 0),
                  QStringLiteral("3"));
    world.page->requestPackage(QStringLiteral("13"));
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil([&] { return (question = world.question()); }));
    QCOMPARE(listDialogMessage(question), QStringLiteral("切换套餐会丢失当前规则的未保存修改。"));
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return world.controller->packageId() == QStringLiteral("13"); }));
    // Checked without waiting, so the edits have to be gone by the time the new package id is
    // visible.
    QVERIFY(!world.controller->dirty());
}

void TestDesktopWarningRulePage::failedLoadShowsRetry()
{
    WarningRulePageWorld world;
    // Set before open() because it has to hit the very first read. It is used up by that read, so
    // the retry further down gets the seeded rules.
    world.fixture.service.fault("GET", "/erp/warning-rule/current", Fault::envelopeCode(500, "服务暂不可用"));
    QVERIFY(world.open());
    auto *notice = world.find<DesktopErrorNotice>(QStringLiteral("warning-rule-error"));
    QVERIFY(waitUntil([&] { return notice->isVisible(); }));
    QCOMPARE(notice->message(), QStringLiteral("服务暂不可用"));
    QVERIFY(shownTexts(world.host.get()).contains(QStringLiteral("预警规则加载失败")));
    // Either condition is enough: the button may look active as long as the controller takes no
    // edits.
    QVERIFY(!world.saveButton()->isActive() || !world.controller->editable());
    QVERIFY(saveWarningRuleScreen(world.host.get(), QStringLiteral("warning_rules_failed_load.png")));
    notice->findChild<DesktopButton *>(QStringLiteral("desktop-error-notice-retry"))->click();
    QVERIFY(waitUntil([&] { return world.controller->tenantState().loaded; }));
    QVERIFY(waitUntil([&] { return !notice->isVisible(); }));
}

void TestDesktopWarningRulePage::withoutTheEditRightNothingReacts()
{
    WarningRulePageWorld world;
    world.mayEdit->store(false);
    QVERIFY(world.open());
    QVERIFY(!world.saveButton()->isVisible());
    // The click reaches a switch that is on, and the draft must stay on. The stepper of the same
    // row takes input when the right is given, so only the missing right can lock it here.
    world.cell<DesktopSwitch>(QStringLiteral("warning-rule-enabled-"), 0)->click();
    QCOMPARE(world.controller->tenantState().drafts.at(0).enabled(), true);
    QVERIFY(!world.cell<DesktopNumberStepper>(QStringLiteral("warning-rule-threshold-"), 0)->isEnabled());
}

void TestDesktopWarningRulePage::withoutTheReadRight()
{
    WarningRulePageWorld world;
    world.mayRead->store(false);
    // The host is built by hand because open() waits for a loaded or failed read, and here no read
    // may be sent. It has no edit scope, so the marks stay unset.
    world.host = nullptr;
    world.host = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(world.host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    world.page = new DesktopWarningRulePage(world.controller.get());
    layout->addWidget(world.page);
    world.host->resize(1180, 760);
    world.host->show();
    QVERIFY(waitUntil(
        [&] { return shownTexts(world.host.get()).contains(QStringLiteral("当前不可读取预警配置")); }));
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/warning-rule/current"), std::size_t(0));
    QVERIFY(saveWarningRuleScreen(world.host.get(), QStringLiteral("warning_rules_no_read_right.png")));
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it;
// without that the class has no meta-object code to link.
APP_TEST_MAIN(TestDesktopWarningRulePage)
#include "test_desktop_warning_rule_page.moc"
