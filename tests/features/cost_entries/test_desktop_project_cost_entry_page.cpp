/*
 * Drives a cost entry form page against a fake world and compares what the page shows with what
 * reaches the recorded gateway. Each test builds its own CostEntryFormPageWorld, gets a controller
 * from it and opens the page as a tab or a dialog. Fake answers, stored values and holds have to
 * be set before the step that uses them. Page actions finish asynchronously, so results are mostly
 * read after waitUntil, and a fixed qWait stands where the expected result is that nothing
 * happens.
 */
#include "cost_entry_form_page_world.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "shell/forms/desktop_form_resubmission.h"
#include "support/fake_form_resubmission.h"
#include "support/form_page_actions.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

using namespace cost_entry_form;

// Qt Test runs every private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name without the ending. A rename therefore has to change both, or the
// test loses its rows and QFETCH fails.
class TestDesktopProjectCostEntryPage final : public QObject
{
    Q_OBJECT

private slots:
    void modesShowTheirTexts_data();
    void modesShowTheirTexts();
    void reserveLoanFixesCash();
    void adminPaymentDropsTheProjectSection_data();
    void adminPaymentDropsTheProjectSection();
    void keepsAtMostFiveAttachments();
    void oversizedFileIsNeverUploaded();
    void onlyFalseRefusesTheSave_data();
    void onlyFalseRefusesTheSave();
    void aRefusedRuleNoticeGoesWhenTheRuleHolds_data();
    void aRefusedRuleNoticeGoesWhenTheRuleHolds();
    void dialogAsksOnlyAfterAChange();
    void busyDialogRefusesToClose_data();
    void busyDialogRefusesToClose();
    void disposesOnlyItsOwnController();
};

void TestDesktopProjectCostEntryPage::modesShowTheirTexts_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("success");
    QTest::newRow("new") << "new"
                         << "成本录入"
                         << "按现有管理端规则填写成本、付款和附件信息。"
                         << "提交成本录入"
                         << "成本录入已提交";
    QTest::newRow("edit") << "edit"
                          << "修改成本录入"
                          << "修改成本录入信息并保存。"
                          << "保存成本录入"
                          << "成本录入已更新";
    QTest::newRow("resubmit") << "resubmit"
                              << "修改成本录入"
                              << "修改原成本录入后重新提交审批。"
                              << "重新提交成本录入"
                              << "成本录入已重新提交";
}

void TestDesktopProjectCostEntryPage::modesShowTheirTexts()
{
    QFETCH(QString, mode);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, primary);
    QFETCH(QString, success);
    CostEntryFormPageWorld world;
    // Set before the page opens, because the edit and resubmit rows expect loadForEdit:88 and the
    // payee 李四 right after opening, without waiting.
    world.gateway->stored.value =
        costEntryStoredPayment(QStringLiteral("88"), QStringLiteral("300.00"),
                               QStringLiteral("2024-03-07 00:00:00"), QStringLiteral("李四"));
    auto *controller = world.controller();
    DesktopProjectCostEntryPageOptions options = world.options(controller);
    auto resubmission = std::make_shared<FakeFormResubmission>(QStringLiteral("88"));
    if (mode == QStringLiteral("edit")) {
        // The mode is never passed in directly: a business id gives edit, a resubmission object
        // gives resubmit, and neither gives new. Both carry 88, the id the load is checked
        // against.
        options.editBusinessId = QStringLiteral("88");
    } else if (mode == QStringLiteral("resubmit")) {
        options.resubmit = resubmission;
    }
    int submitted = 0;
    options.onSubmitted = [&submitted] { ++submitted; };
    DesktopProjectCostEntryPage *page = world.openTab(options);
    QVERIFY(!controller->errorMessage());
    const QStringList texts = shownTexts(page);
    QVERIFY2(texts.contains(title), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(subtitle));
    auto *bar = world.find<DesktopFormActionBar>(QStringLiteral("desktop-cost-entry-action-bar"));
    QCOMPARE(bar->submitButton()->text(), primary);
    if (mode == QStringLiteral("new")) {
        // A new entry starts without the required values. The other two rows submit what was
        // loaded, so they need no filling.
        QVERIFY(CostEntryFormPageWorld::fill(page));
    } else {
        QCOMPARE(world.gateway->callsStartingWith(QStringLiteral("loadForEdit:")),
                 QStringList{"loadForEdit:88"});
        QCOMPARE(controller->payeeController().text(), QStringLiteral("李四"));
    }
    page->requestSubmit();
    // The count is compared with 1, so a save that reported twice before this check would not
    // pass.
    QVERIFY(waitUntil([&] { return submitted == 1; }));
    QCOMPARE(page->successNotice(), std::optional<QString>(success));
    QVERIFY(!page->errorNotice());
    QVERIFY(world.find<QWidget>(QStringLiteral("desktop-cost-entry-success-notice")));
    // A resubmission is saved as an update of the existing entry and also leaves one snapshot.
    // Created, updated and snapshot counts are thus 1, 0, 0 for new, 0, 1, 0 for edit and 0, 1, 1
    // for resubmit.
    QCOMPARE(world.gateway->created.size(), mode == QStringLiteral("new") ? 1 : 0);
    QCOMPARE(world.gateway->updated.size(), mode == QStringLiteral("new") ? 0 : 1);
    QCOMPARE(resubmission->snapshots.size(), mode == QStringLiteral("resubmit") ? 1 : 0);
    if (mode == QStringLiteral("new")) {
        // The amount is compared as text, so its trailing zero must survive the trip to the
        // gateway; 1280.5 would fail.
        QCOMPARE(world.gateway->created.front().costAmount, QStringLiteral("1280.50"));
    }
}

void TestDesktopProjectCostEntryPage::reserveLoanFixesCash()
{
    CostEntryFormPageWorld world;
    auto *controller = world.controller();
    DesktopProjectCostEntryPage *page = world.openTab(world.options(controller));
    auto *methods = world.find<DesktopFormField>(QStringLiteral("desktop-cost-entry-method-field"));
    auto *cash = world.find<DesktopFormField>(QStringLiteral("desktop-cost-entry-method-cash-field"));
    // isHidden reports whether the field itself was hidden, so these checks do not depend on its
    // parents being on screen, as isVisible would.
    QVERIFY(!methods->isHidden());
    QVERIFY(cash->isHidden());
    QVERIFY(world.find<QWidget>(QStringLiteral("desktop-cost-entry-method-choice-2")));
    // Credit is chosen first so that the loan type has to replace a method other than cash, not
    // merely keep a default.
    page->choosePaymentMethod(DesktopCostPaymentMethod::credit);
    QVERIFY(waitUntil([&] { return controller->paymentMethod() == DesktopCostPaymentMethod::credit; }));
    // The reserve loan is picked by its position, index 2, so reordering the cost types would make
    // this test choose another type.
    page->chooseCostType(controller->costTypes().at(2));
    // No wait comes before these checks: the choice of methods must give way to the read-only cash
    // field within chooseCostType itself.
    QVERIFY(methods->isHidden());
    QVERIFY(!cash->isHidden());
    QCOMPARE(cash->message(), QStringLiteral("备用金借款固定使用现金"));
    QCOMPARE(world.find<DesktopReadonlyInput>(QStringLiteral("desktop-cost-entry-method-cash"))->value(),
             QStringLiteral("现金"));
    QVERIFY(world.find<QWidget>(QStringLiteral("desktop-cost-entry-supplier-field"))->isHidden());
    // findChild returns the first match, so the label is read from the first DesktopElidedLabel
    // under the field. For a loan the payee is named as the person reimbursed.
    QCOMPARE(world.find<DesktopFormField>(QStringLiteral("desktop-cost-entry-payee-field"))
                 ->findChild<DesktopElidedLabel *>()
                 ->text(),
             QStringLiteral("报销人"));
}

void TestDesktopProjectCostEntryPage::adminPaymentDropsTheProjectSection_data()
{
    QTest::addColumn<bool>("asDialog");
    QTest::newRow("tab") << false;
    QTest::newRow("dialog") << true;
}

void TestDesktopProjectCostEntryPage::adminPaymentDropsTheProjectSection()
{
    QFETCH(bool, asDialog);
    CostEntryFormPageWorld world;
    // In the dialog row both the controller and the options are told about the dialog, while the
    // page is still opened through openTab, so one body serves both rows.
    auto *controller = world.controller(asDialog);
    DesktopProjectCostEntryPageOptions options = world.options(controller);
    options.asDialog = asDialog;
    DesktopProjectCostEntryPage *page = world.openTab(options);
    auto *section = world.find<QWidget>(QStringLiteral("desktop-cost-entry-project-section"));
    QVERIFY(!section->isHidden());
    page->chooseEntryType(cost_entry_form::DesktopCostEntryType::adminPayment);
    // Changing the entry type also reloads the cost types. Waiting for both keeps the gateway
    // check below from running while that load is under way.
    QVERIFY(waitUntil([&] {
        return controller->entryType() == cost_entry_form::DesktopCostEntryType::adminPayment &&
               !controller->isLoadingCostTypes();
    }));
    QVERIFY(section->isHidden());
    // Looks at the last load, since earlier ones may have been recorded for the type the page
    // opened with.
    QCOMPARE(world.gateway->callsStartingWith(QStringLiteral("loadCostTypes:")).last(),
             QStringLiteral("loadCostTypes:admin_payment"));
    // Going back must bring the same section widget into view again, as the pointer taken at the
    // start is reused.
    page->chooseEntryType(cost_entry_form::DesktopCostEntryType::projectPayment);
    QVERIFY(waitUntil([&] { return !section->isHidden(); }));
}

void TestDesktopProjectCostEntryPage::keepsAtMostFiveAttachments()
{
    CostEntryFormPageWorld world;
    auto *controller = world.controller();
    DesktopProjectCostEntryPage *page = world.openTab(world.options(controller));
    // Each inner list answers one opening of the file picker: four files the first time, three the
    // second.
    world.picks->answers = {
        {costEntrySystemFile("a1.pdf"), costEntrySystemFile("a2.pdf"), costEntrySystemFile("a3.pdf"),
         costEntrySystemFile("a4.pdf")},
        {costEntrySystemFile("b1.pdf"), costEntrySystemFile("b2.pdf"), costEntrySystemFile("b3.pdf")}};
    page->browseAttachments();
    QVERIFY(waitUntil([&] { return controller->attachments().size() == 4 && !page->isUploading(); }));
    QVERIFY(!page->errorNotice());
    page->browseAttachments();
    // Four files are already held, so of the three new ones 5 - 4 = 1 fits. b1.pdf is kept, b2.pdf
    // and b3.pdf are dropped before any upload, and the gateway sees five uploads rather than
    // seven.
    QVERIFY(waitUntil([&] { return controller->attachments().size() == 5 && !page->isUploading(); }));
    QCOMPARE(page->errorNotice(), std::optional<QString>("最多上传 5 个附件，已保留前 1 个文件"));
    QCOMPARE(controller->attachments().last().name, QStringLiteral("b1.pdf"));
    QCOMPARE(world.gateway->callsStartingWith(QStringLiteral("upload:")).size(), 5);
    QCOMPARE(world.picks->openings, 2);

    // With five files held the picker must not open at all, so the openings stay at 2 and the
    // notice no longer speaks of files kept.
    page->browseAttachments();
    // There is no event to wait for when nothing should open, so a short fixed pause gives a wrong
    // opening time to show itself.
    QTest::qWait(50);
    QCOMPARE(world.picks->openings, 2);
    QCOMPARE(page->errorNotice(), std::optional<QString>("最多上传 5 个附件"));
}

void TestDesktopProjectCostEntryPage::oversizedFileIsNeverUploaded()
{
    CostEntryFormPageWorld world;
    auto *controller = world.controller();
    DesktopProjectCostEntryPage *page = world.openTab(world.options(controller));
    QVERIFY(CostEntryFormPageWorld::fill(page));
    // 20971521 is 20 * 1024 * 1024 + 1, one byte over the 20 MB limit, so the test sits right at
    // the boundary.
    world.picks->answers = {{costEntrySystemFile("small.pdf"), costEntrySystemFile("big.mov", 20971521)}};
    page->browseAttachments();
    QVERIFY(waitUntil([&] {
        return controller->attachments().size() == 2 && !page->isUploading() &&
               controller->attachments().front().status == DesktopCostEntryAttachmentStatus::success;
    }));
    // An oversized file stays in the list with its own status and message instead of being
    // dropped, which is why two attachments are expected above.
    const cost_entry_form::DesktopCostEntryAttachment big = controller->attachments().at(1);
    QCOMPARE(big.status, DesktopCostEntryAttachmentStatus::overLimit);
    QVERIFY(shownTexts(world.find<QWidget>(QStringLiteral("desktop-cost-entry-attachments")))
                .contains(QStringLiteral("文件大小超过 20MB 限制")));
    // A retry must pass over the oversized file. Because it never reaches success, it then holds
    // back the save with the notice about unfinished uploads, even though the rest of the form is
    // filled.
    page->retryAttachments();
    QVERIFY(waitUntil([&] { return !page->isUploading(); }));
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return page->errorNotice().has_value(); }));
    QCOMPARE(page->errorNotice(), std::optional<QString>("请等待附件上传完成"));
    // Compares the whole list of uploads after the pick, the retry and the submit, so one check
    // covers all three steps.
    QCOMPARE(world.gateway->callsStartingWith(QStringLiteral("upload:")),
             QStringList{QStringLiteral("upload:/tmp/cost-entry/small.pdf")});
    QVERIFY(world.gateway->created.isEmpty());
}

void TestDesktopProjectCostEntryPage::onlyFalseRefusesTheSave_data()
{
    // An int stands in for three states: 0 and 1 make canSubmit return false or true, and -1
    // leaves canSubmit unset, which must allow the save.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saves");
    QTest::newRow("false") << 0 << false;
    QTest::newRow("true") << 1 << true;
    QTest::newRow("no check") << -1 << true;
}

void TestDesktopProjectCostEntryPage::onlyFalseRefusesTheSave()
{
    QFETCH(int, answer);
    QFETCH(bool, saves);
    CostEntryFormPageWorld world;
    auto *controller = world.controller();
    DesktopProjectCostEntryPageOptions options = world.options(controller);
    if (answer >= 0) {
        options.canSubmit = [answer] { return answer == 1; };
    }
    DesktopProjectCostEntryPage *page = world.openTab(options);
    QVERIFY(CostEntryFormPageWorld::fill(page));
    page->requestSubmit();
    // Waits for either notice, so that a wrong outcome fails at the comparison below instead of
    // running into the timeout.
    QVERIFY(waitUntil([&] { return page->errorNotice() || page->successNotice(); }));
    QCOMPARE(page->errorNotice().has_value(), !saves);
    if (!saves) {
        QCOMPARE(*page->errorNotice(), QStringLiteral("当前无成本录入写入权限"));
    }
    QCOMPARE(world.gateway->created.size(), saves ? 1 : 0);
}

void TestDesktopProjectCostEntryPage::aRefusedRuleNoticeGoesWhenTheRuleHolds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("stands");
    QTest::newRow("mended") << "1280.50" << false;
    QTest::newRow("still broken") << "-1" << true;
}

// The notice of an amount the save refused speaks of the form only while the form still breaks that
// rule.
void TestDesktopProjectCostEntryPage::aRefusedRuleNoticeGoesWhenTheRuleHolds()
{
    QFETCH(QString, typed);
    QFETCH(bool, stands);
    CostEntryFormPageWorld world;
    auto *controller = world.controller();
    DesktopProjectCostEntryPage *page = world.openTab(world.options(controller));
    QVERIFY(CostEntryFormPageWorld::fill(page));
    // Three decimals make the amount invalid while the other fields stay filled, so the amount
    // rule is the one that refuses.
    controller->amountController().setText(QStringLiteral("1.005"));
    page->requestSubmit();
    const std::optional<QString> refused(QStringLiteral("请输入正确的成本金额"));
    QVERIFY(waitUntil([&] { return page->errorNotice() == refused; }));
    controller->amountController().setText(typed);
    // In the "still broken" row the notice should not change, so waiting for it to match would
    // succeed at once and prove nothing. The pause gives a wrongful clearing time to happen.
    QTest::qWait(50);
    QCOMPARE(page->errorNotice(), stands ? refused : std::nullopt);
    // Holds for both rows: correcting the amount clears the notice but does not send the refused
    // save again.
    QVERIFY(world.gateway->created.isEmpty());
}

void TestDesktopProjectCostEntryPage::dialogAsksOnlyAfterAChange()
{
    CostEntryFormPageWorld world;
    auto *controller = world.controller(true);
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopProjectCostEntryPage *page = world.openDialog(controller, outcome);
    QVERIFY(page);
    DesktopModalDialog *dialog = page->dialogFrame();
    QCOMPARE(dialog->objectName(), QStringLiteral("desktop-cost-entry-dialog"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确定"));
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("新增成本录入")));
    // Nothing was changed, so cancelling closes at once with false and no question. The controller
    // must outlive this close, because the second dialog below uses it again.
    dialog->cancelButton()->click();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(outcome->value, std::optional<bool>(false));
    QVERIFY(!world.discardQuestion());
    QVERIFY(!controller->isDisposed());

    auto second = std::make_shared<Outcome<bool>>();
    page = world.openDialog(controller, second);
    QVERIFY(page);
    dialog = page->dialogFrame();
    // Types into the real line edit, so the change reaches the form the way a user's would. A
    // single letter is enough to make cancelling ask first.
    QTest::keyClicks(
        page->findChild<DesktopTextInput *>(QStringLiteral("desktop-cost-entry-payee-input"))->lineEdit(),
        QStringLiteral("w"));
    dialog->cancelButton()->click();
    checkDiscardAskedBeforeClosing(world, dialog, *second, QStringLiteral("放弃新增成本录入？"));
}

void TestDesktopProjectCostEntryPage::busyDialogRefusesToClose_data()
{
    QTest::addColumn<bool>("uploading");
    QTest::newRow("uploading") << true;
    QTest::newRow("saving") << false;
}

void TestDesktopProjectCostEntryPage::busyDialogRefusesToClose()
{
    QFETCH(bool, uploading);
    CostEntryFormPageWorld world;
    auto *controller = world.controller(true);
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopProjectCostEntryPage *page = world.openDialog(controller, outcome);
    QVERIFY(page);
    if (uploading) {
        // Holding the upload keeps the page busy for as long as the checks need. It must be set
        // before the file is added, or the upload could finish first.
        world.gateway->upload.hold = true;
        page->addPickedFiles({{QStringLiteral("/tmp/cost-entry/slow.pdf"), QStringLiteral("slow.pdf"), 7,
                               DesktopPickedFileStatus::ready, std::nullopt}});
        QVERIFY(waitUntil([&] { return !world.gateway->upload.held.isEmpty(); }));
        QVERIFY(page->isUploading());
    } else {
        QVERIFY(CostEntryFormPageWorld::fill(page));
        // Set before the submit for the same reason: the held write keeps the controller
        // submitting until the test releases it.
        world.gateway->holdWrites = true;
        page->requestSubmit();
        QVERIFY(waitUntil([&] { return !world.gateway->heldWrites.isEmpty(); }));
        QVERIFY(controller->isSubmitting());
    }
    DesktopModalDialog *dialog = page->dialogFrame();
    QVERIFY(page->isBusy());
    QVERIFY(!dialog->cancelButton()->isEnabled());
    QVERIFY(!dialog->closeButton()->isEnabled());
    // Escape is tried as well as the two disabled buttons, since a dialog can be closed by key
    // without either of them. It must neither close the dialog nor raise the discard question.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::qWait(100);
    QVERIFY(!outcome->done);
    QVERIFY(!world.discardQuestion());

    if (uploading) {
        // Once the upload ends the dialog can close again, but the attachment counts as an unsaved
        // change, so cancelling now asks first and confirming yields false.
        world.gateway->upload.held.front().setValue(OssUploadResult{QStringLiteral("oss-slow"), {}, {}});
        QVERIFY(waitUntil([&] { return !page->isBusy(); }));
        dialog->cancelButton()->click();
        QVERIFY(waitUntil([&] { return world.discardQuestion() != nullptr; }));
        world.discardQuestion()->confirmButton()->click();
        QVERIFY(waitUntil([&] { return outcome->done; }));
        QCOMPARE(outcome->value, std::optional<bool>(false));
    } else {
        // Letting the write finish closes the dialog by itself with true; no button is pressed and
        // one entry has been created.
        world.gateway->heldWrites.front().setDone();
        QVERIFY(waitUntil([&] { return outcome->done; }));
        QCOMPARE(outcome->value, std::optional<bool>(true));
        QCOMPARE(world.gateway->created.size(), 1);
    }
}

void TestDesktopProjectCostEntryPage::disposesOnlyItsOwnController()
{
    CostEntryFormPageWorld world;
    auto *given = world.controller();
    auto resubmission = std::make_shared<FakeFormResubmission>(QStringLiteral("88"));
    DesktopProjectCostEntryPageOptions options = world.options(given);
    options.resubmit = resubmission;
    auto *page = world.openTab(options);
    // Drops the reference held by the options, so that after the page is deleted a use count of 1
    // shows that no copy but the test's own remains.
    options.resubmit.reset();
    QCOMPARE(page->mode(), DesktopProjectCostEntryPage::Mode::resubmit);
    QVERIFY(!page->ownsController());
    delete page;
    // Deferred deletions do not run on their own here, so they are flushed by hand. Otherwise a
    // controller wrongly queued for deletion would still look alive in the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!given->isDisposed());
    QCOMPARE(resubmission.use_count(), 1L);

    // A QPointer turns null when its object is destroyed, which lets the test tell a disposed
    // controller from a deleted one.
    QPointer<DesktopProjectCostEntryController> made;
    DesktopProjectCostEntryPageOptions owning = world.options(nullptr);
    // With no controller given, the page calls this factory and owns what it returns, even though
    // the object comes from the same world.
    owning.createController = [&world, &made] {
        made = world.controller();
        return made.data();
    };
    page = world.openTab(owning);
    QVERIFY(page->ownsController());
    QCOMPARE(page->controller(), made.data());
    delete page;
    // The order matters: deleting the page disposes the controller at once, but the object itself
    // goes with the deferred deletions flushed next. After that flush isDisposed could no longer
    // be asked.
    QVERIFY(made && made->isDisposed());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!made);
}

// The .moc include has to follow, because a class with Q_OBJECT that is declared in a .cpp file
// needs its generated code compiled into that same file.
APP_TEST_MAIN(TestDesktopProjectCostEntryPage)
#include "test_desktop_project_cost_entry_page.moc"
