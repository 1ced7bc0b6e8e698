/*
 * Opens the settlement list in its typical states and saves pictures for a person to look at. A
 * test builds a SettlementListWorld, opens its page, triggers the state through the page or its
 * buttons and waits for it before saving. The export test goes further and checks that the file is
 * written.
 */
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/list/desktop_list_tool_button.h"
#include "settlement_list_world.h"

#include "support/chosen_save_path.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

// Runs the event loop briefly so that painting can catch up, then saves the whole top-level
// window.
bool saveListScreen(QWidget *widget, const QString &name)
{
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name);
}

} // namespace

// The settlement list as users meet it, for a look before a change lands.
class TestSettlementListScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void bothDomainsAndAReducedColumnSet();
    void detailWithApprovalAndDeleteQuestion();
    void exportInProgress();
};

void TestSettlementListScreenshot::bothDomainsAndAReducedColumnSet()
{
    {
        // The inner block destroys this world before the one for the other domain is built.
        SettlementListWorld factory;
        QVERIFY(factory.open());
        QVERIFY(saveListScreen(factory.page.get(), QStringLiteral("settlement-list-factory.png")));
        // Changing the policy alone does not reach the page; inputs() has to be built again and
        // handed over in the next line.
        factory.policy = {false, false, false};
        factory.page->setInputs(factory.inputs());
        QVERIFY(saveListScreen(factory.page.get(), QStringLiteral("settlement-list-reduced-columns.png")));
    }
    SettlementListWorld av(true);
    QVERIFY(av.open());
    // Makes sure that the list has its rows before the picture is taken.
    QCOMPARE(av.controller->total(), 9);
    QVERIFY(saveListScreen(av.page.get(), QStringLiteral("settlement-list-av.png")));
}

void TestSettlementListScreenshot::detailWithApprovalAndDeleteQuestion()
{
    SettlementListWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("7402")));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    // The approval flow can arrive after the detail itself, so its text is awaited before the
    // picture and before scrolling.
    QVERIFY(waitUntil([&] { return shownTexts(dialog).contains(QStringLiteral("财务审核")); }));
    QVERIFY(saveListScreen(world.page.get(), QStringLiteral("settlement-list-detail.png")));
    // Scrolled down to the approval flow.
    for (QScrollArea *area : dialog->findChildren<QScrollArea *>()) {
        // The maximum depends on the finished content, which is why this comes after the wait
        // above.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
    QVERIFY(saveListScreen(world.page.get(), QStringLiteral("settlement-list-detail-approval.png")));
    dialog->findChild<DesktopButton *>(QStringLiteral("project-settlement-detail-delete"))->click();
    QVERIFY(waitUntil(
        [&] { return world.shownDialog(QStringLiteral("project-settlement-delete-dialog")) != nullptr; }));
    QVERIFY(saveListScreen(world.page.get(), QStringLiteral("settlement-list-delete-question.png")));
}

void TestSettlementListScreenshot::exportInProgress()
{
    SettlementListWorld world;
    QVERIFY(world.open());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settlements.xlsx"));
    // Stands in for the save dialog, which would otherwise wait for a user. The path is captured
    // by value.
    world.page->setSaveLocationChooser([path](DesktopSaveDialogRequest) { return chosenPath(path); });
    // The export's read waits, so its progress shows.
    world.service.fixture.service.fault("GET", "/erp/project/settlement/list", Fault::delay(1500));
    // The delay is set only after the list has opened, so it holds up the export's read and not
    // the first load.
    world.find<DesktopListToolButton>(QStringLiteral("project-settlement-list-export"))->click();
    // The 1.5 seconds of delay are the time in which this state can be seen and saved.
    QVERIFY(waitUntil([&] { return world.page->isExporting(); }));
    QVERIFY(saveListScreen(world.page.get(), QStringLiteral("settlement-list-exporting.png")));
    // The export must end before the slot does, because the temporary directory is removed with
    // it. The longer limit leaves room for the delay and the writing.
    QVERIFY(waitUntil([&] { return !world.page->isExporting(); }, std::chrono::seconds(15)));
    QVERIFY(QFile::exists(path));
}

APP_TEST_MAIN(TestSettlementListScreenshot)
#include "test_settlement_list_screenshot.moc"
