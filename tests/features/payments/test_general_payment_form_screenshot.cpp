/*
 * Brings the general payment page into three situations against a local test service and saves
 * pictures of them. Each slot builds its own world, sets up faults and picked files before the
 * action that meets them, and checks that the wanted state was reached before taking a picture.
 */
#include "general_payment_page_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveGeneralPaymentFormScreen(QWidget *widget, const QString &name)
{
    // Keeps the event loop running for 80 ms, so pending layout and paint work can finish before
    // the window is grabbed.
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name);
}

} // namespace

// The general payment form as users meet it, for a look before a change lands.
class TestGeneralPaymentFormScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void newPaymentDialog();
    void editTabWithAttachments();
    void editTabUploading();
};

void TestGeneralPaymentFormScreenshot::newPaymentDialog()
{
    GeneralPaymentPageWorld world(generalPaymentPageSeed(), QSize(1280, 1000));
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopGeneralPaymentPage *page = world.openDialog(world.controller(false), outcome);
    QVERIFY(page);
    world.type(QStringLiteral("desktop-general-payment-payee-input"), QStringLiteral("王五"));
    page->chooseInvoiceStatus(
        *desktopPaymentOptionOf(desktopPaymentInvoiceStatuses(), QStringLiteral("not_required")));
    // Payee and invoice status are the fields filled here; submitting with the rest untouched is
    // what brings up the notice checked next.
    page->requestSubmit();
    QVERIFY(page->errorNotice());
    QVERIFY(saveGeneralPaymentFormScreen(page, QStringLiteral("general-payment-dialog.png")));
}

void TestGeneralPaymentFormScreenshot::editTabWithAttachments()
{
    GeneralPaymentPageWorld world(generalPaymentPageSeed(), QSize(1280, 1300));
    DesktopGeneralPaymentPageOptions options = world.options(world.controller(false));
    options.editBusinessId = QStringLiteral("42");
    DesktopGeneralPaymentPage *page = world.openTab(options);
    QVERIFY(page->hasLoadedDraft());
    // The fault has to stand before browseAttachments starts the uploads. The third file is given
    // a size of 30 × 1024 × 1024 = 31457280 bytes.
    world.fixture.service.fault("POST", "/resource/oss/upload", Fault::envelopeCode(500, "存储服务不可用"));
    world.picks->answers = {{world.file(QStringLiteral("发票.pdf")), world.file(QStringLiteral("合同.pdf")),
                             world.file(QStringLiteral("现场录像.mov"), 31457280)}};
    page->browseAttachments();
    // Both halves matter: the entries can be listed while uploads still run, and the picture
    // should show how they ended.
    QVERIFY(waitUntil([&] { return page->attachments().size() == 3 && !page->isAttachmentWorkRunning(); }));
    QVERIFY(saveGeneralPaymentFormScreen(page, QStringLiteral("general-payment-edit-tab.png")));
    for (QScrollArea *area : page->findChildren<QScrollArea *>()) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
    QVERIFY(saveGeneralPaymentFormScreen(page, QStringLiteral("general-payment-edit-tab-foot.png")));
}

void TestGeneralPaymentFormScreenshot::editTabUploading()
{
    GeneralPaymentPageWorld world(generalPaymentPageSeed(), QSize(1280, 1300));
    DesktopGeneralPaymentPageOptions options = world.options(world.controller(false));
    options.editBusinessId = QStringLiteral("42");
    DesktopGeneralPaymentPage *page = world.openTab(options);
    QVERIFY(page->hasLoadedDraft());
    // Holding the replies for 1500 ms leaves room for the 80 ms settling time, so the picture
    // still shows uploads in progress.
    world.fixture.service.fault("POST", "/resource/oss/upload", Fault::delay(1500));
    world.picks->answers = {{world.file(QStringLiteral("发票.pdf")), world.file(QStringLiteral("合同.pdf"))}};
    page->browseAttachments();
    // Waits for the entries alone; waiting for the work to end would miss the state this picture
    // is about.
    QVERIFY(waitUntil([&] { return page->attachments().size() == 2; }));
    QVERIFY(page->isAttachmentWorkRunning());
    for (QScrollArea *area : page->findChildren<QScrollArea *>()) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
    QVERIFY(saveGeneralPaymentFormScreen(page, QStringLiteral("general-payment-edit-tab-uploading.png")));
    // Lets the held uploads finish before the world, a local of this slot, is destroyed. Five
    // seconds is well above the delay.
    QVERIFY(waitUntil([&] { return !page->isAttachmentWorkRunning(); }, std::chrono::seconds(5)));
}

APP_TEST_MAIN(TestGeneralPaymentFormScreenshot)
#include "test_general_payment_form_screenshot.moc"
