/*
 * Drives the issuer and item pages into chosen states and saves a picture of the window for each.
 * Every test builds its own page world, opens it, acts on the page or its dialog, waits for the
 * result and then captures, so no state passes between tests. The waits have to come before the
 * capture, because saves and detail loads finish after the call that starts them.
 */
#include "features/invoices/base/pages/desktop_invoice_issuer_form_fields.h"
#include "features/invoices/base/pages/desktop_invoice_item_form_fields.h"
#include "invoice_base_page_world.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_text_input.h"

#include "service/fault.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveInvoiceBaseScreen(QWidget *widget, const QString &name)
{
    // Runs the event loop for 120 ms so pending layout and paint events are handled before the
    // capture.
    QTest::qWait(120);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

// The invoice issuer and invoice item pages and their dialogs as users meet them.
class TestInvoiceBaseScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void issuerList();
    void issuerForm();
    void itemList();
    void itemForm();
    void itemDetail();
};

void TestInvoiceBaseScreenshot::issuerList()
{
    InvoiceIssuerPageWorld world;
    QVERIFY(world.open());
    QVERIFY(saveInvoiceBaseScreen(world.page.get(), QStringLiteral("invoice-issuers")));
}

void TestInvoiceBaseScreenshot::issuerForm()
{
    InvoiceIssuerPageWorld world;
    QVERIFY(world.open());
    world.page->edit(QStringLiteral("3101"));
    auto *fields = world.fields<DesktopBaseDataFieldForm>();
    QVERIFY(fields);
    // Emptied before confirming, with no service fault set, so the picture shows how the form
    // answers a blank order.
    fields->stepper("order")->setText(QString());
    world.formDialog()->confirmButton()->click();
    QVERIFY(world.idle());
    QVERIFY(saveInvoiceBaseScreen(world.page.get(), QStringLiteral("invoice-issuer-form")));
}

void TestInvoiceBaseScreenshot::itemList()
{
    InvoiceItemPageWorld world;
    QVERIFY(world.open());
    world.page->toggleRow(QStringLiteral("3202"));
    QVERIFY(saveInvoiceBaseScreen(world.page.get(), QStringLiteral("invoice-items")));
}

void TestInvoiceBaseScreenshot::itemForm()
{
    BaseDataRoutesSeed seed = sampleInvoiceBaseSeed();
    // Changed before the seed goes into the world, so the first load already carries the paused
    // status.
    seed.items[0]["status"] = "paused";
    InvoiceItemPageWorld world(seed);
    QVERIFY(world.open());
    world.page->edit(QStringLiteral("3201"));
    QVERIFY(world.fields<DesktopBaseDataFieldForm>());
    // Set before the click, so the save's PUT meets code 500 and this message while the dialog is
    // open.
    world.fixture.service.fault("PUT", "/erp/base/invoice-item",
                                Fault::envelopeCode(500, "开票项目名称已存在"));
    world.formDialog()->confirmButton()->click();
    QVERIFY(world.idle());
    QVERIFY(saveInvoiceBaseScreen(world.page.get(), QStringLiteral("invoice-item-form")));
}

void TestInvoiceBaseScreenshot::itemDetail()
{
    InvoiceItemPageWorld world;
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("3201"));
    // The dialog pointer is tested first because it may still be null; waiting for Content keeps a
    // loading state out of the picture.
    QVERIFY(waitUntil([&] {
        return world.page->detailDialog() &&
               world.page->detailDialog()->state() == DesktopDetailDialogState::Content;
    }));
    QVERIFY(saveInvoiceBaseScreen(world.page.get(), QStringLiteral("invoice-item-detail")));
}

APP_TEST_MAIN(TestInvoiceBaseScreenshot)
#include "test_invoice_base_screenshot.moc"
