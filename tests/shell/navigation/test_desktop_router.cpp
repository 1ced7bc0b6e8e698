/*
 * Drives DesktopRouter through open, openWorkbench, reset and the guard calls, watching both its
 * destination and its changed signal. A router starts at the workbench and opens an entry only if
 * a guard is installed and agrees, so tests that need to move away install a guard first. The
 * other tests check what surrounds the router: destination titles, the full destination list, the
 * protected workspaces, the two fixed entries and the format of the tab ids.
 */
#include "shell/navigation/desktop_router.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

// Its destination differs from the workbench, where a router starts, so an accepted open can be
// told from a refused one by the destination alone.
DesktopNavigationEntry paymentEntry()
{
    return {QStringLiteral("payment_project"), QStringLiteral("项目付款"),
            DesktopDestination::projectPaymentList};
}

} // namespace

class TestDesktopRouter final : public QObject
{
    Q_OBJECT

private slots:
    void startsAtTheWorkbenchWithoutGuard();
    void openWithoutGuardIsRefused();
    void openAsksTheGuard();
    void openOfTheCurrentDestinationNotifiesAgain();
    void openWorkbenchNotifiesOnlyOnChange();
    void resetAlwaysNotifies();
    void onlyTheOwnerClearsTheGuard();
    void titles_data();
    void titles();
    void everyDestinationHasATitleButTwo();
    void protectedWorkspaces();
    void fixedEntriesAndTabIds();
};

void TestDesktopRouter::startsAtTheWorkbenchWithoutGuard()
{
    DesktopRouter router;
    QCOMPARE(router.destination(), DesktopDestination::workbench);
    QVERIFY(!router.hasAccessGuard());
}

void TestDesktopRouter::openWithoutGuardIsRefused()
{
    DesktopRouter router;
    QSignalSpy spy(&router, &DesktopRouter::changed);
    // A missing guard counts as a refusal, not as consent: the destination stays and no signal
    // goes out.
    router.open(paymentEntry());
    QCOMPARE(router.destination(), DesktopDestination::workbench);
    QCOMPARE(spy.count(), 0);
}

void TestDesktopRouter::openAsksTheGuard()
{
    DesktopRouter router;
    QStringList asked;
    bool answer = false;
    // The lambda captures by reference, so the test can turn the answer from no to yes between two
    // opens while the same guard stays installed.
    router.setAccessGuard(this, [&](const DesktopNavigationEntry &entry) {
        asked.append(entry.id());
        return answer;
    });
    QSignalSpy spy(&router, &DesktopRouter::changed);
    router.open(paymentEntry());
    // The guard was asked once, with the very entry to be opened, before the router moved.
    QCOMPARE(asked, QStringList{QStringLiteral("payment_project")});
    QCOMPARE(router.destination(), DesktopDestination::workbench);
    QCOMPARE(spy.count(), 0);

    answer = true;
    router.open(paymentEntry());
    QCOMPARE(router.destination(), DesktopDestination::projectPaymentList);
    QCOMPARE(spy.count(), 1);
}

void TestDesktopRouter::openOfTheCurrentDestinationNotifiesAgain()
{
    DesktopRouter router;
    router.setAccessGuard(this, [](const DesktopNavigationEntry &) { return true; });
    router.open(paymentEntry());
    // The spy is created after the first open, so its count of 1 belongs to the repeated open
    // alone.
    QSignalSpy spy(&router, &DesktopRouter::changed);
    router.open(paymentEntry());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(router.destination(), DesktopDestination::projectPaymentList);
}

void TestDesktopRouter::openWorkbenchNotifiesOnlyOnChange()
{
    DesktopRouter router;
    QSignalSpy spy(&router, &DesktopRouter::changed);
    // The router is already at the workbench, so this call is silent; reset would notify here.
    router.openWorkbench();
    QCOMPARE(spy.count(), 0);
    router.setAccessGuard(this, [](const DesktopNavigationEntry &) { return true; });
    router.open(paymentEntry());
    router.openWorkbench();
    // Opening the payment list makes 1 and going back to the workbench makes 2; the first
    // openWorkbench added nothing.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(router.destination(), DesktopDestination::workbench);
}

void TestDesktopRouter::resetAlwaysNotifies()
{
    DesktopRouter router;
    QSignalSpy spy(&router, &DesktopRouter::changed);
    // The destination does not change here, yet the signal goes out, which sets reset apart from
    // openWorkbench.
    router.reset();
    QCOMPARE(spy.count(), 1);
    router.setAccessGuard(this, [](const DesktopNavigationEntry &) { return true; });
    router.open(paymentEntry());
    router.reset();
    // One signal from the reset at the workbench, one from the open and one from the second reset
    // make 3.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(router.destination(), DesktopDestination::workbench);
}

void TestDesktopRouter::onlyTheOwnerClearsTheGuard()
{
    DesktopRouter router;
    // Plain objects are enough as owners, since the router is asked only whether the one clearing
    // the guard is the one that set it.
    QObject oldShell;
    QObject newShell;
    // The old guard refuses and the new one agrees, so the successful open below proves which of
    // them is in force.
    router.setAccessGuard(&oldShell, [](const DesktopNavigationEntry &) { return false; });
    router.setAccessGuard(&newShell, [](const DesktopNavigationEntry &) { return true; });
    // The shell being replaced cannot remove its successor's guard.
    router.clearAccessGuard(&oldShell);
    QVERIFY(router.hasAccessGuard());
    router.open(paymentEntry());
    QCOMPARE(router.destination(), DesktopDestination::projectPaymentList);

    router.clearAccessGuard(&newShell);
    QVERIFY(!router.hasAccessGuard());
    // The router must leave the payment list first; otherwise it would already be at the target
    // and a refused open would look like an accepted one.
    router.reset();
    router.open(paymentEntry());
    QCOMPARE(router.destination(), DesktopDestination::workbench);
}

void TestDesktopRouter::titles_data()
{
    QTest::addColumn<DesktopDestination>("destination");
    QTest::addColumn<QString>("title");
    using D = DesktopDestination;
    // An empty title is the expected value here, not a gap in the table; these two rows are the
    // exceptions counted in everyDestinationHasATitleButTwo.
    QTest::newRow("workbench") << D::workbench << QString();
    QTest::newRow("pending av workspace") << D::avPendingWorkspace << QString();
    // A form and its list are separate destinations that share one title.
    QTest::newRow("payment form") << D::projectPayment << QStringLiteral("项目付款");
    QTest::newRow("payment list") << D::projectPaymentList << QStringLiteral("项目付款");
    QTest::newRow("labor accounting form") << D::laborAccounting << QStringLiteral("用工核算");
    QTest::newRow("labor accounting list") << D::laborAccountingList << QStringLiteral("用工核算");
    // The reimbursement list page calls itself by the form's name.
    QTest::newRow("expense application form") << D::expenseApply << QStringLiteral("报销申请");
    QTest::newRow("reimbursement list") << D::reimbursementManagement << QStringLiteral("报销申请");
    QTest::newRow("messages") << D::messages << QStringLiteral("消息");
    QTest::newRow("clock sites") << D::workerClockSites << QStringLiteral("打卡规则 / 打卡点");
    QTest::newRow("outbound") << D::warehouseOutbound << QStringLiteral("出库申请");
    QTest::newRow("push records") << D::systemPushRecords << QStringLiteral("推送发送记录");
    QTest::newRow("offset dashboard") << D::avOffsetDashboard << QStringLiteral("同行看板");
    QTest::newRow("notice detail") << D::approvalNoticeDetail << QStringLiteral("审批详情");
}

void TestDesktopRouter::titles()
{
    QFETCH(DesktopDestination, destination);
    QFETCH(QString, title);
    QCOMPARE(desktopDestinationTitle(destination), title);
}

void TestDesktopRouter::everyDestinationHasATitleButTwo()
{
    const QList<DesktopDestination> destinations = allDesktopDestinations();
    // A new destination changes this count, and one added at either end also fails the first or
    // last check.
    QCOMPARE(destinations.size(), 72);
    QCOMPARE(destinations.first(), DesktopDestination::workbench);
    QCOMPARE(destinations.last(), DesktopDestination::warehouseOutbound);
    int untitled = 0;
    for (DesktopDestination destination : destinations) {
        untitled += desktopDestinationTitle(destination).isEmpty() ? 1 : 0;
    }
    // With exactly two empty titles allowed, a destination added without a title fails here even
    // if titles_data has no row for it.
    QCOMPARE(untitled, 2);
}

void TestDesktopRouter::protectedWorkspaces()
{
    using D = DesktopDestination;
    // The order of this list carries no meaning, as it is only searched.
    const QList<D> expected = {D::projectEstablish,     D::projectCostEntry,     D::projectPayment,
                               D::generalPayment,       D::projectSettlement,    D::expenseApply,
                               D::invoiceApply,         D::laborAccounting,      D::expenditureDashboard,
                               D::wageDetails,          D::avWorkerRoster,       D::workerClockSites,
                               D::warningConfiguration, D::laborCalculationRule, D::warehouseInbound,
                               D::warehouseOutbound,    D::inventoryEntry,       D::inventoryConsume};
    QList<D> found;
    for (D destination : allDesktopDestinations()) {
        if (isProtectedWorkspace(destination)) {
            found.append(destination);
        }
    }
    // The size together with the loop below proves equality: 18 destinations were found, and the
    // 18 different expected ones are all among them.
    QCOMPARE(found.size(), 18);
    for (D destination : expected) {
        QVERIFY(found.contains(destination));
    }
    // These spell out the other side: the form projectPayment is protected, while its list
    // projectPaymentList is not.
    for (D list : {D::projectEstablishList, D::projectPaymentList, D::invoiceApplyList,
                   D::laborAccountingList, D::materialIssueList, D::workbench, D::messages}) {
        QVERIFY(!isProtectedWorkspace(list));
    }
}

void TestDesktopRouter::fixedEntriesAndTabIds()
{
    const DesktopNavigationEntry messages = DesktopNavigationEntry::messages();
    QCOMPARE(messages.id(), QStringLiteral("desktop_messages"));
    QCOMPARE(messages.title(), QStringLiteral("消息"));
    QCOMPARE(messages.destination(), DesktopDestination::messages);
    const DesktopNavigationEntry profile = DesktopNavigationEntry::profile();
    QCOMPARE(profile.id(), QStringLiteral("desktop_profile"));
    QCOMPARE(profile.title(), QStringLiteral("个人中心"));
    QCOMPARE(profile.destination(), DesktopDestination::profile);
    QCOMPARE(DesktopTabIds::workbenchId(), QStringLiteral("__desktop_workbench__"));
    // The record id is part of the tab id, so editing record 7 and editing record 8 of one feature
    // give different ids. The words edit, resubmit and notice keep the kinds of tab apart.
    QCOMPARE(DesktopTabIds::edit(QStringLiteral("av_payment_project"), QStringLiteral("7")),
             QStringLiteral("av_payment_project_edit:7"));
    QCOMPARE(DesktopTabIds::resubmit(QStringLiteral("project_settlement"), QStringLiteral("88")),
             QStringLiteral("project_settlement:resubmit:88"));
    QCOMPARE(DesktopTabIds::workerNotice(QStringLiteral("m1")),
             QStringLiteral("worker_member_audit:notice:m1"));
}

APP_TEST_MAIN(TestDesktopRouter)
#include "test_desktop_router.moc"
