/*
 * Drives the cost entry form into the states a user can meet and saves a picture of each, for a
 * person to look at. Each case prepares the faked gateway or file picker, opens the form as a tab
 * or a dialog, brings it to the wanted state, waits until that state has settled and then takes
 * the picture. The checks only make sure the state was reached; the look itself is not compared.
 * Gateway answers have to be set before the step that asks for them.
 */
#include "cost_entry_form_page_world.h"
#include "kit/forms/desktop_button.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveCostEntryFormScreen(QWidget *widget, const QString &name)
{
    // Runs the event loop for a moment so that pending layout and painting are done before the
    // picture is taken.
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name);
}

} // namespace

// The cost entry form as users meet it, for a look before a change lands.
class TestCostEntryFormScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void factoryTabWithAProject();
    void avDialogAndDiscardQuestion();
    void newTabRefusedSubmit();
    void editTab();
    void dialogUploading();
    void dialogUploadFailed();
    void failedLoad_data();
    void failedLoad();
};

void TestCostEntryFormScreenshot::factoryTabWithAProject()
{
    // A taller window than the other cases use, so that more of the filled form fits into the
    // picture.
    CostEntryFormPageWorld world(QSize(1280, 1180));
    auto *controller = world.controller();
    DesktopProjectCostEntryPage *page = world.openTab(world.options(controller));
    QVERIFY(CostEntryFormPageWorld::fill(page));
    controller->bankNameController().setText(QStringLiteral("招商银行杭州分行"));
    controller->bankAccountController().setText(QStringLiteral("6225 8812 3456 7890"));
    controller->remarkController().setText(QStringLiteral("三月份材料款，发票随后补交"));
    // One answer of the picker holding two files; the second is given as 31457280 bytes, which is
    // 30 × 1024 × 1024, or 30 MiB. It must be set before browseAttachments asks for it.
    world.picks->answers = {
        {costEntrySystemFile("付款凭证.pdf"), costEntrySystemFile("现场照片.mov", 31457280)}};
    page->browseAttachments();
    // Both conditions matter: the two attachments must be listed and the upload over, or the
    // picture could show progress.
    QVERIFY(waitUntil([&] { return controller->attachments().size() == 2 && !page->isUploading(); }));
    QVERIFY(saveCostEntryFormScreen(page, QStringLiteral("cost-entry-form-tab.png")));
}

// Fills in part of the form so that cancelling has something to discard, then follows the question
// through to the closed dialog.
void TestCostEntryFormScreenshot::avDialogAndDiscardQuestion()
{
    CostEntryFormPageWorld world;
    auto *controller = world.controller(true);
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopProjectCostEntryPage *page = world.openDialog(controller, outcome);
    QVERIFY(page);
    page->chooseCostType(controller->costTypes().front());
    page->chooseProject(controller->projects().front());
    // Choosing a project starts a load of its own; the picture waits for it, so the fields are not
    // shown half filled.
    QVERIFY(waitUntil([&] { return !controller->isLoadingProject(); }));
    controller->amountController().setText(QStringLiteral("860.00"));
    controller->payeeController().setText(QStringLiteral("张三"));
    QVERIFY(saveCostEntryFormScreen(page, QStringLiteral("cost-entry-av-dialog.png")));
    page->dialogFrame()->cancelButton()->click();
    QVERIFY(waitUntil([&] { return world.discardQuestion() != nullptr; }));
    QVERIFY(saveCostEntryFormScreen(page, QStringLiteral("cost-entry-discard-confirm.png")));
    // Confirming the discard ends the dialog, and the wait makes sure its outcome has arrived
    // before the world goes away.
    world.discardQuestion()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

// Takes the untouched form first, then submits it with nothing filled in, so the same tab gives
// the empty and the refused picture.
void TestCostEntryFormScreenshot::newTabRefusedSubmit()
{
    CostEntryFormPageWorld world;
    auto *controller = world.controller();
    DesktopProjectCostEntryPage *page = world.openTab(world.options(controller));
    QVERIFY(saveCostEntryFormScreen(page, QStringLiteral("cost-entry-form-new.png")));
    page->requestSubmit();
    // The notice alone is not enough, as the page may still be busy while it handles the refused
    // submit.
    QVERIFY(waitUntil([&] { return page->errorNotice().has_value() && !page->isBusy(); }));
    QVERIFY(saveCostEntryFormScreen(page, QStringLiteral("cost-entry-form-refused.png")));
}

void TestCostEntryFormScreenshot::editTab()
{
    CostEntryFormPageWorld world;
    // Stored before the tab opens, because opening with an edit id reads the entry from the
    // gateway.
    world.gateway->stored.value =
        costEntryStoredPayment(QStringLiteral("88"), QStringLiteral("300.00"),
                               QStringLiteral("2024-03-07 00:00:00"), QStringLiteral("李四"));
    auto *controller = world.controller();
    DesktopProjectCostEntryPageOptions options = world.options(controller);
    options.editBusinessId = QStringLiteral("88");
    DesktopProjectCostEntryPage *page = world.openTab(options);
    // A failed load would also leave a page to photograph, so its absence is checked first.
    QVERIFY(!controller->errorMessage());
    QVERIFY(saveCostEntryFormScreen(page, QStringLiteral("cost-entry-form-edit.png")));
}

void TestCostEntryFormScreenshot::dialogUploading()
{
    CostEntryFormPageWorld world;
    auto *controller = world.controller(true);
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopProjectCostEntryPage *page = world.openDialog(controller, outcome);
    QVERIFY(page);
    // Holds the upload's answer back, which keeps the page in its uploading state for as long as
    // the picture needs.
    world.gateway->upload.hold = true;
    page->addPickedFiles({{QStringLiteral("/tmp/cost-entry/slow.pdf"), QStringLiteral("slow.pdf"), 7,
                           DesktopPickedFileStatus::ready, std::nullopt}});
    // Once the request is held the upload is known to have started.
    QVERIFY(waitUntil([&] { return !world.gateway->upload.held.isEmpty(); }));
    QVERIFY(saveCostEntryFormScreen(page, QStringLiteral("cost-entry-av-dialog-uploading.png")));
    // Answers the held upload so that the page is idle again before it is destroyed.
    world.gateway->upload.held.front().setValue(OssUploadResult{QStringLiteral("oss-slow"), {}, {}});
    QVERIFY(waitUntil([&] { return !page->isBusy(); }));
}

void TestCostEntryFormScreenshot::dialogUploadFailed()
{
    CostEntryFormPageWorld world;
    auto *controller = world.controller(true);
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopProjectCostEntryPage *page = world.openDialog(controller, outcome);
    QVERIFY(page);
    // The same failure answers both files, so the picture shows two failed rows.
    world.gateway->upload.failure = std::make_exception_ptr(ApiException(QStringLiteral("存储服务不可用")));
    page->addPickedFiles({{QStringLiteral("/tmp/cost-entry/a.pdf"), QStringLiteral("a.pdf"), 7,
                           DesktopPickedFileStatus::ready, std::nullopt},
                          {QStringLiteral("/tmp/cost-entry/b.pdf"), QStringLiteral("b.pdf"), 7,
                           DesktopPickedFileStatus::ready, std::nullopt}});
    QVERIFY(waitUntil([&] { return !page->isBusy(); }));
    QVERIFY(saveCostEntryFormScreen(page, QStringLiteral("cost-entry-av-dialog-upload-failed.png")));
    // The failed rows with their retry at the foot of the form.
    for (QScrollArea *area : page->findChildren<QScrollArea *>()) {
        // Scrolls each area to its end, since the first picture may not reach the foot of the
        // form.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
    QVERIFY(saveCostEntryFormScreen(page, QStringLiteral("cost-entry-av-dialog-upload-failed-foot.png")));
}

void TestCostEntryFormScreenshot::failedLoad_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::newRow("tab") << false;
    QTest::newRow("dialog") << true;
}

// The cost types fail to load, and the form has to show that in both of its shapes. The dialog
// flag is also passed to the controller, as the other dialog cases do with true.
void TestCostEntryFormScreenshot::failedLoad()
{
    QFETCH(bool, dialog);
    CostEntryFormPageWorld world;
    world.gateway->costTypes.failure =
        std::make_exception_ptr(ApiException(QStringLiteral("成本类型加载失败")));
    auto *controller = world.controller(dialog);
    DesktopProjectCostEntryPage *page = nullptr;
    // Only the dialog branch uses it; the tab has no outcome to report.
    auto outcome = std::make_shared<Outcome<bool>>();
    if (dialog) {
        page = world.openDialog(controller, outcome);
    } else {
        page = world.openTab(world.options(controller));
    }
    QVERIFY(page);
    QVERIFY(controller->errorMessage());
    QVERIFY(saveCostEntryFormScreen(page, dialog ? QStringLiteral("cost-entry-av-dialog-failed.png")
                                                 : QStringLiteral("cost-entry-form-failed.png")));
    // Nothing was entered, so cancel closes the dialog at once and there is no discard question to
    // answer.
    if (dialog) {
        page->dialogFrame()->cancelButton()->click();
        QVERIFY(waitUntil([&] { return outcome->done; }));
    }
}

// Needs the GUI main, unlike the policy test, because real widgets are shown.
APP_TEST_MAIN(TestCostEntryFormScreenshot)
#include "test_cost_entry_form_screenshot.moc"
