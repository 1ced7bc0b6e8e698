/*
 * Drives the material issue pages and dialogs through user steps and saves the resulting windows
 * as PNG files. Slots share no state: each builds its own world or bare window, brings the screen
 * to the wanted state and then passes a widget to saveMaterialIssueScreen. Checks and waits mostly
 * come before the picture, so a screen that never reached its state fails the test instead of
 * leaving a misleading image.
 */
#include "features/material_issues/pages/desktop_warehouse_dialogs.h"
#include "features/material_issues/shell/desktop_material_issues_shell_feature.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/forms/desktop_form_field.h"
#include "material_issue_list_page_world.h"
#include "material_issue_page_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// What the window shows, dialogs of its overlay included, once the layout has settled.
bool saveMaterialIssueScreen(QWidget *widget, const QString &name)
{
    // qWait keeps the event loop running, where a plain sleep would block it, so pending resize
    // and paint events are handled before the grab.
    QTest::qWait(120);
    // Callers may pass a picker as well as a page, since window() climbs to the top-level widget
    // from either.
    return saveScreenArtifact(widget->window(), name);
}

// Project 12 with both materials on the outbound tab.
void fillOutbound(MaterialIssuePageWorld &world, DesktopWarehouseOutPage *page)
{
    page->chooseProject(MaterialIssuePageWorld::project12(*page));
    page->openMaterialPicker();
    DesktopPickerDialog *picker = world.materialPicker();
    // QVERIFY leaves by a bare return, which is why this helper has to return void.
    QVERIFY(picker);
    picker->tap(QStringLiteral("7"));
    picker->setQuantity(QStringLiteral("7"), QStringLiteral("2.5"));
    picker->tap(QStringLiteral("8"));
    picker->setQuantity(QStringLiteral("8"), QStringLiteral("1"));
    picker->confirm();
    // Confirming need not fill the page within the same call, so the rows are awaited before
    // callers address them by index.
    QVERIFY(waitUntil([&] { return page->rows().size() == 2; }));
}

} // namespace

// The material issue screens as users meet them, for a look before a change lands.
class TestMaterialIssueScreensScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void outboundTab();
    void outboundMaterialPicker();
    void projectPicker();
    void inboundDialogWithReturnablePicker();
    void list();
    void detail();
    void safetyStockQuestion();
};

void TestMaterialIssueScreensScreenshot::outboundTab()
{
    MaterialIssuePageWorld world(materialIssueSeed(), QSize(1280, 900));
    DesktopWarehouseOutPage *page = world.openOutbound();
    fillOutbound(world, page);
    page->setRowRemark(0, QStringLiteral("二号楼"));
    page->setRowQuantity(1, QStringLiteral("0"));
    page->requestSubmit();
    QCOMPARE(page->errorNotice(), std::optional<QString>(QStringLiteral("第 2 条明细：出库数量必须大于 0")));
    QVERIFY(saveMaterialIssueScreen(page, QStringLiteral("material-issue-outbound-tab.png")));
}

void TestMaterialIssueScreensScreenshot::outboundMaterialPicker()
{
    MaterialIssuePageWorld world(materialIssueSeed(), QSize(1280, 900));
    DesktopWarehouseOutPage *page = world.openOutbound();
    page->chooseProject(MaterialIssuePageWorld::project12(*page));
    page->openMaterialPicker();
    DesktopPickerDialog *picker = world.materialPicker();
    QVERIFY(picker);
    picker->tap(QStringLiteral("7"));
    picker->setQuantity(QStringLiteral("7"), QStringLiteral("3"));
    // Material 8 is ticked but gets no quantity, so confirm() is refused and names the second
    // item; material 7 with 3 passes.
    picker->tap(QStringLiteral("8"));
    picker->confirm();
    QCOMPARE(picker->error(), std::optional<QString>(QStringLiteral("请填写第 2 项物料的有效数量")));
    QVERIFY(saveMaterialIssueScreen(picker, QStringLiteral("material-issue-outbound-picker.png")));
}

void TestMaterialIssueScreensScreenshot::projectPicker()
{
    MaterialIssuePageWorld world(materialIssueSeed(), QSize(1280, 900));
    DesktopWarehouseOutPage *page = world.openOutbound();
    page->openProjectPicker();
    DesktopPickerDialog *picker = world.picker(QStringLiteral("warehouse-out-project-picker"));
    QVERIFY(picker);
    QCOMPARE(picker->entries().size(), 1);
    QCOMPARE(picker->entries().front().detail, QStringLiteral("华东建设 · 王经理"));
    // The picture comes before the tap because one tap already picks the project: no confirm
    // follows, and the page holds the project soon after.
    QVERIFY(saveMaterialIssueScreen(picker, QStringLiteral("material-issue-project-picker.png")));
    picker->tap(QStringLiteral("12"));
    QVERIFY(waitUntil([&] { return page->project().has_value(); }));
}

void TestMaterialIssueScreensScreenshot::inboundDialogWithReturnablePicker()
{
    MaterialIssuePageWorld world(materialIssueSeed(), QSize(1400, 900));
    auto outcome = std::make_shared<Outcome<bool>>();
    // Nothing here closes the dialog, so its task is parked in the world instead of being awaited,
    // and the outcome stays unread.
    world.dialogs.push_back(recordOutcome(
        showDesktopWarehouseInDialog({}, world.window.get(), world.controller<DesktopWarehouseInController>(),
                                     std::nullopt),
        outcome));
    DesktopWarehouseInPage *page = nullptr;
    // The page is looked up anew on each poll until it exists, shows its form and has loaded. The
    // lambda writes to the outer pointer, which the steps below use.
    QVERIFY(waitUntil([&] {
        page = world.find<DesktopWarehouseInPage>(QStringLiteral("warehouse-in-page"));
        return page && page->isShowingForm() && page->isLoaded();
    }));
    page->chooseProject(MaterialIssuePageWorld::project12(*page));
    // Returnable items belong to the chosen project, so the picker is opened only after both have
    // arrived.
    QVERIFY(waitUntil([&] { return page->controller()->returnableItems().size() == 2; }));
    page->openMaterialPicker();
    DesktopPickerDialog *picker = world.picker(QStringLiteral("warehouse-in-material-picker"));
    QVERIFY(picker);
    picker->tap(QStringLiteral("7"));
    // Taken with one of the two materials ticked, so that the picture shows both states of an
    // entry.
    QVERIFY(saveMaterialIssueScreen(picker, QStringLiteral("material-issue-returnable-picker.png")));
    picker->tap(QStringLiteral("8"));
    picker->confirm();
    QVERIFY(waitUntil([&] { return page->rows().size() == 2; }));
    // Unlike the outbound picker, this one is confirmed without quantities; they are set on the
    // page, by row index.
    page->setRowQuantity(0, QStringLiteral("3"));
    page->setRowQuantity(1, QStringLiteral("1.5"));
    QVERIFY(saveMaterialIssueScreen(page, QStringLiteral("material-issue-inbound-dialog.png")));
}

void TestMaterialIssueScreensScreenshot::list()
{
    MaterialIssueListPageWorld world;
    QVERIFY(world.open());
    world.tick(QStringLiteral("102"));
    QVERIFY(saveMaterialIssueScreen(world.page.get(), QStringLiteral("material-issue-list.png")));
}

void TestMaterialIssueScreensScreenshot::detail()
{
    MaterialIssueListPageWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("5")));
    // An error ends the wait as well as a detail does, so the picture shows a finished load and
    // not one in progress.
    QVERIFY(waitUntil([&] { return world.approval->detail().has_value() || world.approval->error(); }));
    QVERIFY(saveMaterialIssueScreen(world.page.get(), QStringLiteral("material-issue-detail.png")));
}

void TestMaterialIssueScreensScreenshot::safetyStockQuestion()
{
    // The question needs only a parent widget and the items, so a bare window replaces the page
    // world.
    QWidget window;
    window.resize(1000, 700);
    window.show();
    MaterialStockPreviewItemVo pipe;
    pipe.materialName = QStringLiteral("钢管");
    pipe.afterStock = Decimal::fromText(QStringLiteral("1"));
    pipe.safeStock = Decimal::fromText(QStringLiteral("2"));
    // The copy is safe to reuse because all three fields set on pipe are overwritten for rod.
    MaterialStockPreviewItemVo rod = pipe;
    rod.materialName = QStringLiteral("焊条");
    rod.afterStock = Decimal::fromText(QStringLiteral("0.5"));
    rod.safeStock = Decimal::fromText(QStringLiteral("1"));
    // One line per item, with at least one decimal shown: 1 becomes 1.0, while 0.5 stays as it is.
    QCOMPARE(desktopSafetyStockText({pipe, rod}),
             QStringLiteral("钢管：出库后库存 1.0，安全库存 2.0\n焊条：出库后库存 0.5，安全库存 1.0"));
    auto outcome = std::make_shared<Outcome<bool>>();
    // The task stays pending until the dialog is answered, so it is held here while the test plays
    // the user; the answer arrives through the shared outcome.
    QCoro::Task<void> asking = recordOutcome(askDesktopSafetyStock(&window, {pipe, rod}), outcome);
    DesktopModalDialog *dialog = nullptr;
    QVERIFY(waitUntil([&] {
        return (dialog = window.findChild<DesktopModalDialog *>(
                    QStringLiteral("material-issue-safety-stock-dialog")));
    }));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确认出库"));
    QVERIFY(saveMaterialIssueScreen(dialog, QStringLiteral("material-issue-safety-stock.png")));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(outcome->value, std::optional<bool>(true));
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
APP_TEST_MAIN(TestMaterialIssueScreensScreenshot)
#include "test_material_issue_screens_screenshot.moc"
