#include "cost_entry_list_page_world.h"
#include "features/approvals/pages/desktop_approval_comment_timeline_item.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "kit/detail/desktop_detail_dialog.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveCostEntryListScreen(QWidget *widget, const QString &name)
{
    QTest::qWait(100);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

// The cost entry list in both layouts and its detail dialog, for a look before a change lands.
class TestCostEntryListScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void listLayouts_data();
    void listLayouts();
    void detailOfALockedEntry();
    void shortWindowKeepsSixRowsAndScrollsThePage();
};

void TestCostEntryListScreenshot::listLayouts_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("name");
    QTest::newRow("factory") << false << "cost-entry-list-factory";
    QTest::newRow("av") << true << "cost-entry-list-av";
}

void TestCostEntryListScreenshot::listLayouts()
{
    QFETCH(bool, av);
    QFETCH(QString, name);
    CostEntryListPageWorld world(av);
    QVERIFY(world.open());
    QVERIFY(waitUntil([&] { return !world.controller->costTypeOptions().isEmpty(); }));
    world.tick(QStringLiteral("500001"));
    QCOMPARE(world.page->table()->rows().size(), 10);
    QVERIFY(saveCostEntryListScreen(world.page.get(), name));
}

void TestCostEntryListScreenshot::detailOfALockedEntry()
{
    CostEntryListPageWorld world;
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("500002"));
    QVERIFY(waitUntil([&] {
        DesktopDetailDialog *dialog = world.page->detailDialog();
        return dialog && dialog->state() == DesktopDetailDialogState::Content;
    }));
    // The detail as it settles once its approval's history and comments are in.
    QVERIFY(waitUntil([&] {
        const auto *section = world.find<DesktopApprovalSection>(QStringLiteral("desktop-approval-section"));
        return section && section->state() == DesktopApprovalSection::State::Timeline &&
               section->findChild<DesktopApprovalCommentTimelineItem *>();
    }));
    QTest::qWait(200);
    QVERIFY(saveCostEntryListScreen(world.page.get(), QStringLiteral("cost-entry-detail")));
}

// The factory list's summary and filters above its tall rows once left the table five rows in the
// page's share of a 1600 × 1000 window; the page now scrolls instead, so the table keeps six (the av
// list's rows are short enough to keep more without scrolling).
void TestCostEntryListScreenshot::shortWindowKeepsSixRowsAndScrollsThePage()
{
    CostEntryListPageWorld world;
    QVERIFY(world.open());
    QVERIFY(world.scrollsKeepingRows(QStringLiteral("cost-entry-list"), 6));
    QVERIFY(saveCostEntryListScreen(world.page.get(), QStringLiteral("cost-entry-list-factory-1600x900")));
}

APP_TEST_MAIN(TestCostEntryListScreenshot)
#include "test_cost_entry_list_screenshot.moc"
