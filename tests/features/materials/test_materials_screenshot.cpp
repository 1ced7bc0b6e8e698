/*
 * Brings the material standard and supplier pages into six typical states and saves a picture of
 * each window. The checks only make sure that the state was reached and the picture saved; no
 * image is compared here. Each test opens its own world, prepares a list, form or detail dialog,
 * waits until it has settled and hands the page to saveMaterialsScreen.
 */
#include "kit/base_data/desktop_base_data_field_form.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_text_input.h"
#include "materials_page_world.h"

#include "service/fault.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveMaterialsScreen(QWidget *widget, const QString &name)
{
    // qWait keeps the event loop running, so pending layout and painting can finish before the
    // picture is taken.
    QTest::qWait(150);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

// The material standard and supplier pages and their dialogs as users meet them.
class TestMaterialsScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void materialList();
    void materialForm();
    void materialDetail();
    void supplierList();
    void supplierForm();
    void supplierDetail();
};

void TestMaterialsScreenshot::materialList()
{
    MaterialStandardPageWorld world;
    QVERIFY(world.open());
    // One ticked row, so the picture also shows a selection.
    world.page->toggleRow(QStringLiteral("4102"));
    QVERIFY(saveMaterialsScreen(world.page.get(), QStringLiteral("material-standards")));
}

void TestMaterialsScreenshot::materialForm()
{
    MaterialStandardPageWorld world;
    QVERIFY(world.open());
    world.page->openForm();
    auto *fields = world.fields<DesktopBaseDataFieldForm>();
    QVERIFY(fields);
    // Only name and unit are filled in before confirming; the other fields stay as the form set
    // them.
    fields->textInput(QStringLiteral("name"))->setText(QStringLiteral("镀锌角钢"));
    fields->textInput(QStringLiteral("unit"))->setText(QStringLiteral("吨"));
    world.formDialog()->confirmButton()->click();
    // Whatever the confirm set off must be over before the picture is taken.
    QVERIFY(world.idle());
    QVERIFY(saveMaterialsScreen(world.page.get(), QStringLiteral("material-standard-form")));
}

void TestMaterialsScreenshot::materialDetail()
{
    MaterialStandardPageWorld world;
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("4105"));
    // Without this wait the picture could show the dialog while it is still loading.
    QVERIFY(waitUntil([&] {
        return world.page->detailDialog() &&
               world.page->detailDialog()->state() == DesktopDetailDialogState::Content;
    }));
    QVERIFY(saveMaterialsScreen(world.page.get(), QStringLiteral("material-standard-detail")));
}

void TestMaterialsScreenshot::supplierList()
{
    SupplierPageWorld world;
    QVERIFY(world.open());
    // Two ticked rows bring up the batch delete button with its count.
    world.page->toggleRow(QStringLiteral("4201"));
    world.page->toggleRow(QStringLiteral("4202"));
    QVERIFY(saveMaterialsScreen(world.page.get(), QStringLiteral("suppliers")));
}

void TestMaterialsScreenshot::supplierForm()
{
    SupplierPageWorld world;
    QVERIFY(world.open());
    world.page->edit(QStringLiteral("4201"));
    auto *fields = world.fields<DesktopBaseDataFieldForm>();
    QVERIFY(fields);
    // Set before the confirm, so that this save is the one refused and the form is pictured after
    // a failed save.
    world.fixture.service.fault("PUT", "/erp/base/supplier", Fault::envelopeCode(500, "供应商名称已存在"));
    world.formDialog()->confirmButton()->click();
    QVERIFY(world.idle());
    QVERIFY(saveMaterialsScreen(world.page.get(), QStringLiteral("supplier-form")));
}

void TestMaterialsScreenshot::supplierDetail()
{
    SupplierPageWorld world;
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("4201"));
    // The dialog pointer is tested first, as it can still be null on the first rounds.
    QVERIFY(waitUntil([&] {
        return world.page->detailDialog() &&
               world.page->detailDialog()->state() == DesktopDetailDialogState::Content;
    }));
    QVERIFY(saveMaterialsScreen(world.page.get(), QStringLiteral("supplier-detail")));
}

APP_TEST_MAIN(TestMaterialsScreenshot)
#include "test_materials_screenshot.moc"
