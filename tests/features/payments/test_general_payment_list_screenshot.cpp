/*
 * Saves pictures of the general payment list, once for each domain, and of its detail dialog with
 * attachments and approval. Each test opens a page world, waits or checks until the expected
 * content is there, and then saves the whole window. The checks come before the picture, so a
 * half-loaded screen fails the test instead of being saved.
 */
#include "features/approvals/pages/desktop_approval_comment_timeline_item.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "general_payment_list_page_world.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/list_page/desktop_list_detail_content.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveGeneralPaymentListScreen(QWidget *widget, const QString &name)
{
    // Runs the event loop for 100 ms so that pending layout and painting can finish before the
    // picture is taken.
    QTest::qWait(100);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

// The general payment list of both domains and its detail dialog, for a look before a change lands.
class TestGeneralPaymentListScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void listOfEachDomain_data();
    void listOfEachDomain();
    void detailWithItsApproval();
};

void TestGeneralPaymentListScreenshot::listOfEachDomain_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("name");
    QTest::newRow("factory") << false << "general-payment-list-factory";
    QTest::newRow("av") << true << "general-payment-list-av";
}

void TestGeneralPaymentListScreenshot::listOfEachDomain()
{
    QFETCH(bool, av);
    QFETCH(QString, name);
    GeneralPaymentListPageWorld world(av);
    QVERIFY(world.open());
    world.tick(QStringLiteral("890002"));
    // Confirms a full page of ten rows before the picture is saved.
    QCOMPARE(world.page->table()->rows().size(), 10);
    QVERIFY(saveGeneralPaymentListScreen(world.page.get(), name));
}

void TestGeneralPaymentListScreenshot::detailWithItsApproval()
{
    GeneralPaymentListPageWorld world;
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("890001"));
    // This wait must come first: the next one uses the dialog without a null check.
    QVERIFY(waitUntil([&] {
        DesktopDetailDialog *dialog = world.page->detailDialog();
        return dialog && dialog->state() == DesktopDetailDialogState::Content;
    }));
    // The detail as it settles once its files and its approval's history and comments are in.
    QVERIFY(waitUntil([&] {
        const auto *attachments = world.page->detailDialog()->findChild<DesktopListDetailAttachments *>();
        const auto *section = world.find<DesktopApprovalSection>(QStringLiteral("desktop-approval-section"));
        // Two file names, the timeline state and at least one comment item must all be there in
        // the same check, since any of them may arrive last.
        return attachments && attachments->fileNames().size() == 2 && section &&
               section->state() == DesktopApprovalSection::State::Timeline &&
               section->findChild<DesktopApprovalCommentTimelineItem *>();
    }));
    QTest::qWait(200);
    QVERIFY(saveGeneralPaymentListScreen(world.page.get(), QStringLiteral("general-payment-detail")));
}

// Widgets need a full GUI application, unlike the controller tests, which run with the guiless
// main.
APP_TEST_MAIN(TestGeneralPaymentListScreenshot)
#include "test_general_payment_list_screenshot.moc"
