/*
 * Drives the payment form through a new payment, an edit with attachments and the project picker,
 * saving pictures of its window on the way. Each test builds its own world, brings the page into
 * one state, checks that state and then captures it, so a picture is not saved when the state was
 * missed. No picture is compared with another here: a test fails on a missed state or a failed
 * save.
 */
#include "features/payments/pages/project_picker_dialog.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/forms/desktop_button.h"
#include "project_payment_page_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveProjectPaymentFormScreen(QWidget *widget, const QString &name)
{
    // The wait keeps the event loop running, so queued layout and paint events are handled before
    // the window is captured.
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name);
}

} // namespace

// The project payment form as users meet it, for a look before a change lands.
class TestProjectPaymentFormScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void newPaymentDialog();
    void editTabWithAttachments();
    void projectPicker();
};

void TestProjectPaymentFormScreenshot::newPaymentDialog()
{
    ProjectPaymentPageWorld world(projectPaymentPageSeed(), QSize(1280, 1000));
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopProjectPaymentPage *page = world.openDialog(world.controller(), outcome);
    QVERIFY(page);
    world.fill(page);
    page->chooseProject(projectPaymentPageProject());
    // Typed after fill(), so that the form is submitted with this amount and ends in the error
    // notice.
    world.type(QStringLiteral("desktop-project-payment-amount-input"), QStringLiteral("0"));
    page->requestSubmit();
    QVERIFY(page->errorNotice());
    QVERIFY(saveProjectPaymentFormScreen(page, QStringLiteral("project-payment-dialog.png")));
}

void TestProjectPaymentFormScreenshot::editTabWithAttachments()
{
    ProjectPaymentPageWorld world(projectPaymentPageSeed(), QSize(1280, 1480));
    DesktopProjectPaymentPageOptions options = world.options(world.controller());
    options.editBusinessId = QStringLiteral("42");
    DesktopProjectPaymentPage *page = world.openTab(options);
    QVERIFY(page->hasLoadedDraft());
    // One answer with two files, so both come from a single browse. The second is given as
    // 31457280 bytes, which is 30 * 1024 * 1024.
    world.picks->answers = {
        {world.file(QStringLiteral("付款申请单.pdf")), world.file(QStringLiteral("现场录像.mov"), 31457280)}};
    page->browseAttachments();
    // Waits for the work to end as well as for both rows, so the picture does not catch a file in
    // progress.
    QVERIFY(waitUntil([&] { return page->attachments().size() == 2 && !page->isAttachmentWorkRunning(); }));
    page->requestSubmit();
    QVERIFY(page->errorNotice());
    QVERIFY(saveProjectPaymentFormScreen(page, QStringLiteral("project-payment-edit-tab.png")));
    // The attachment rows and the remark at the foot of the form.
    for (QScrollArea *area : page->findChildren<QScrollArea *>()) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
    QVERIFY(saveProjectPaymentFormScreen(page, QStringLiteral("project-payment-edit-tab-foot.png")));
}

void TestProjectPaymentFormScreenshot::projectPicker()
{
    ProjectPaymentPageWorld world;
    DesktopProjectPaymentPage *page = world.openTab(world.options(world.controller()));
    DesktopPickerDialog *picker = world.openProjectPicker(page);
    QVERIFY(picker);
    QVERIFY(saveProjectPaymentFormScreen(page, QStringLiteral("project-payment-project-picker.png")));
    // Set once the open picker has been captured, so the 500 meets the search below and not the
    // opening.
    world.fixture.service.fault("GET", "/erp/selector/project/options", Fault::status(500));
    picker->search();
    QVERIFY(waitUntil([&] { return picker->error().has_value() && !picker->isSearching(); }));
    QVERIFY(saveProjectPaymentFormScreen(page, QStringLiteral("project-payment-project-picker-failed.png")));
}

APP_TEST_MAIN(TestProjectPaymentFormScreenshot)
#include "test_project_payment_form_screenshot.moc"
