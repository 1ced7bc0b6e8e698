#include "features/approvals/pages/desktop_approval_comment_timeline_item.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/list_page/desktop_list_detail_content.h"
#include "project_payment_list_page_world.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveProjectPaymentListScreen(QWidget *widget, const QString &name)
{
    QTest::qWait(100);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

// The project payment list in both domains and its detail dialog, for a look before a change lands.
class TestProjectPaymentListScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void listOfBothDomains_data();
    void listOfBothDomains();
    void detailWithAttachmentsAndApproval();
    void shortWindowKeepsSixRowsAndScrollsThePage();
};

void TestProjectPaymentListScreenshot::listOfBothDomains_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("name");
    QTest::newRow("factory") << false << "project-payment-list-factory";
    QTest::newRow("av") << true << "project-payment-list-av";
}

void TestProjectPaymentListScreenshot::listOfBothDomains()
{
    QFETCH(bool, av);
    QFETCH(QString, name);
    ProjectPaymentListPageWorld world(av);
    QVERIFY(world.open());
    world.tick(QStringLiteral("880002"));
    QCOMPARE(world.page->table()->rows().size(), 10);
    QVERIFY(saveProjectPaymentListScreen(world.page.get(), name));
}

void TestProjectPaymentListScreenshot::detailWithAttachmentsAndApproval()
{
    ProjectPaymentListPageWorld world;
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("880001"));
    QVERIFY(waitUntil([&] {
        DesktopDetailDialog *dialog = world.page->detailDialog();
        return dialog && dialog->state() == DesktopDetailDialogState::Content;
    }));
    QVERIFY(waitUntil([&] {
        const auto *files = world.page->detailDialog()->findChild<DesktopListDetailAttachments *>();
        return files && files->fileNames().size() == 2;
    }));
    QVERIFY(waitUntil([&] {
        const auto *section = world.find<DesktopApprovalSection>(QStringLiteral("desktop-approval-section"));
        return section && section->state() == DesktopApprovalSection::State::Timeline &&
               section->findChild<DesktopApprovalCommentTimelineItem *>();
    }));
    QTest::qWait(200);
    QVERIFY(saveProjectPaymentListScreen(world.page.get(), QStringLiteral("project-payment-detail")));
}

// The totals and the filters above the table once left it four rows in the page's share of a
// 1600 × 1000 window; the page now scrolls instead, so the table keeps six.
void TestProjectPaymentListScreenshot::shortWindowKeepsSixRowsAndScrollsThePage()
{
    ProjectPaymentListPageWorld world;
    QVERIFY(world.open());
    QVERIFY(world.scrollsKeepingRows(QStringLiteral("project-payment-list"), 6));
    QVERIFY(saveProjectPaymentListScreen(world.page.get(), QStringLiteral("project-payment-list-1600x900")));
}

APP_TEST_MAIN(TestProjectPaymentListScreenshot)
#include "test_project_payment_list_screenshot.moc"
