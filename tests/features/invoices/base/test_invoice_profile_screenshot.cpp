/*
 * Captures the customer invoice profile page, its edit dialog after a failed save, and its detail
 * dialog. Each test starts a fresh page world from the same extended seed, so faults and ticks set
 * in one test cannot reach another. Faults are registered after the page has opened and just
 * before the action meant to meet them, which lets the first load succeed.
 */
#include "features/invoices/base/pages/desktop_invoice_profile_form_fields.h"
#include "invoice_base_page_world.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"

#include "service/fault.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveInvoiceProfileScreen(QWidget *widget, const QString &name)
{
    // Handles pending events for 80 ms, so the last change to the page is painted before the
    // window is captured.
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

// The demo profiles and one with a status of its own and a long remark.
BaseDataRoutesSeed screenSeed()
{
    BaseDataRoutesSeed seed = sampleInvoiceBaseSeed();
    // Appended after the sample profiles: four of those plus 3305 give the five rows that
    // profilesPage expects.
    seed.profiles.push_back(invoiceProfileRecord(3305, {.companyType = "peer",
                                                        .invoiceTitle = "青峰钢结构安装工程有限公司",
                                                        .customerShortName = "青峰钢构",
                                                        .taxNo = "0091320500MA1XX00005",
                                                        .phone = "0512-66601234",
                                                        .address = "苏州市工业园区星湖街328号",
                                                        .bankName = "农业银行苏州分行",
                                                        .bankAccount = "0010520104000123",
                                                        .status = "paused",
                                                        .remark = "暂停合作，恢复前请先核对开票资料"}));
    return seed;
}

} // namespace

// The customer invoice profile page, its form dialog and its detail as users meet them.
class TestInvoiceProfileScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void profilesPage();
    void formDialog();
    void detailDialog();
};

void TestInvoiceProfileScreenshot::profilesPage()
{
    InvoiceProfilePageWorld world(screenSeed());
    QVERIFY(world.open());
    QCOMPARE(world.rowIds().size(), 5);
    // A reload that failed above the rows it kept.
    world.fixture.service.fault("GET", "/erp/base/invoice-profile/list",
                                Fault::envelopeCode(500, "服务繁忙"));
    // The five rows are already loaded, so this second read is the one that meets the fault; the
    // error check below proves it failed before anything is captured.
    world.page->refresh();
    QVERIFY(world.idle());
    QVERIFY(world.controller->error());
    // A reload drops the ticks: tick once it ended.
    world.page->toggleRow(QStringLiteral("3302"));
    QVERIFY(saveInvoiceProfileScreen(world.page.get(), QStringLiteral("invoice-profiles")));
    // Wide enough for every column: the stretching ones share the spare width.
    world.page->resize(1900, 860);
    // Same world as the first picture: nothing in between reloads the page or clears the tick, so
    // only the width differs.
    QVERIFY(saveInvoiceProfileScreen(world.page.get(), QStringLiteral("invoice-profiles-wide")));
}

void TestInvoiceProfileScreenshot::formDialog()
{
    InvoiceProfilePageWorld world(screenSeed());
    QVERIFY(world.open());
    world.page->edit(QStringLiteral("3305"));
    QVERIFY(world.formDialog());
    auto *fields = world.fields<DesktopBaseDataFieldForm>();
    QVERIFY(fields);
    world.fixture.service.fault("PUT", "/erp/base/invoice-profile",
                                Fault::envelopeCode(500, "开票抬头已存在"));
    world.formDialog()->confirmButton()->click();
    // Searches from the top-level window, since the dialog lies in its overlay rather than
    // necessarily under the page. Finding the notice by name is not enough, because a hidden one
    // would match too; it must be visible. Returning false makes the wait try again until its
    // limit.
    QVERIFY(waitUntil([&] {
        for (const QWidget *notice : world.page->window()->findChildren<QWidget *>(
                 QStringLiteral("desktop-invoice-profile-form-dialog-failure"))) {
            if (notice->isVisible()) {
                return true;
            }
        }
        return false;
    }));
    QVERIFY(saveInvoiceProfileScreen(world.page.get(), QStringLiteral("invoice-profile-form")));
}

void TestInvoiceProfileScreenshot::detailDialog()
{
    InvoiceProfilePageWorld world(screenSeed());
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("3301"));
    // Opening the detail does not mean its record has arrived: the wait needs both an existing
    // dialog and the Content state, checked in that order to avoid a null pointer.
    QVERIFY(waitUntil([&] {
        return world.page->detailDialog() &&
               world.page->detailDialog()->state() == DesktopDetailDialogState::Content;
    }));
    QVERIFY(saveInvoiceProfileScreen(world.page.get(), QStringLiteral("invoice-profile-detail")));
}

APP_TEST_MAIN(TestInvoiceProfileScreenshot)
#include "test_invoice_profile_screenshot.moc"
