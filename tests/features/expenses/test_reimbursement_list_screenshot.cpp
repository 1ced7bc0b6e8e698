/*
 * Drives the reimbursement list page through its main states and saves a picture of each. Every
 * picture is taken from a page opened on a seeded world, either straight after loading or after
 * clicks that bring up a dialog. The tests assert that the page opens, that the dialogs come and
 * go, and that each picture is saved.
 */
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/forms/desktop_button.h"

#include "features/expenses/reimbursement_page_world.h"
#include "service/fault.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

class TestReimbursementListScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void list_data();
    void list();
    void detailAndItsDialogs();
};

// Two domains times three states give six rows, such as "loaded" and "av-loaded"; the same parts
// reappear in the picture's file name.
void TestReimbursementListScreenshot::list_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("av");
    for (const bool av : {false, true}) {
        for (const char *state : {"loaded", "empty", "total-failed"}) {
            QTest::addRow("%s%s", av ? "av-" : "", state) << QString::fromLatin1(state) << av;
        }
    }
}

void TestReimbursementListScreenshot::list()
{
    QFETCH(QString, state);
    QFETCH(bool, av);
    ExpenseApplyRoutesSeed seed = ReimbursementWorld::listSample();
    // The seed has to be changed before the world is built from it, and the fault below set before
    // open(), so that the page's loading meets them.
    if (state == "empty") {
        seed.factory.records.clear();
    }
    ReimbursementPageWorld world(seed, av);
    if (state == "total-failed") {
        world.fixture.service.fault("GET",
                                    av ? "/av/reimbursement/amount-summary" : "/erp/reimbursement/summary",
                                    Fault::envelopeCode(500, "汇总维护中"));
    }
    QVERIFY(world.open());
    if (state == "loaded") {
        world.tick(QStringLiteral("7002"));
        world.tick(QStringLiteral("7004"));
    }
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("reimbursement-list-") +
                                                     (av ? QStringLiteral("av-") : QString()) + state +
                                                     QStringLiteral(".png")));
}

// One page is used for all three pictures, so each dialog has to be gone before the next step
// begins.
void TestReimbursementListScreenshot::detailAndItsDialogs()
{
    ReimbursementPageWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("7001")));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    // findChild returns null until the button exists, so the condition tests the pointer before
    // asking whether it is visible.
    QVERIFY(waitUntil([&] {
        auto *approve = dialog->findChild<DesktopButton *>(QStringLiteral("desktop-approval-action-approve"));
        return approve && approve->isVisible();
    }));
    // qWait keeps the event loop running, which lets pending layout and painting finish before the
    // picture.
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("reimbursement-detail.png")));
    dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-approval-action-reject"))->click();
    QVERIFY(waitUntil([&] { return world.shownDialog(QStringLiteral("desktop-approval-reject-dialog")); }));
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("reimbursement-reject-dialog.png")));
    world.shownDialog(QStringLiteral("desktop-approval-reject-dialog"))->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.shownDialog(QStringLiteral("desktop-approval-reject-dialog")); }));
    dialog->closeButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->detailDialog(); }));
    // Rows are ticked first because the batch deletion needs a selection to confirm.
    world.tick(QStringLiteral("7002"));
    world.tick(QStringLiteral("7004"));
    world.find<DesktopButton>(QStringLiteral("reimbursement-list-batch-delete"))->click();
    QVERIFY(waitUntil([&] { return world.shownDialog(QStringLiteral("reimbursement-delete-dialog")); }));
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("reimbursement-batch-delete.png")));
}

APP_TEST_MAIN(TestReimbursementListScreenshot)
#include "test_reimbursement_list_screenshot.moc"
