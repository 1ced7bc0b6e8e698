/*
 * Tests the menu, audit, profile and attendance controllers over a fake gateway, without a screen.
 * A test scripts the gateway first, then calls the controller, then reads both sides: the
 * controller's state and the calls, queries and writes the gateway has recorded. Refusals are
 * proven by that record, as a false result alone would not tell whether a request went out. The
 * controllers wrap the worker management controllers handed to their constructors, so what arrives
 * at the gateway shows how they trim, page and filter on the way.
 */
#include "core/errors.h"
#include "features/workers/desktop_worker_attendance_controller.h"
#include "features/workers/desktop_worker_audit_controller.h"
#include "features/workers/desktop_worker_management_controller.h"
#include "features/workers/desktop_worker_profile_controller.h"

#include "fake_worker_gateway.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

WorkerManagementMenuItem consoleItem(const char *key, const char *title, bool enabled = true)
{
    return {QString::fromLatin1(key), QString::fromUtf8(title), enabled};
}

// A desktop attendance row of a project on a day, completed and ready unless changed.
DesktopWorkerAttendance attendanceRow(const QString &id, const QString &projectId, const QString &workDate)
{
    return DesktopWorkerAttendance::fromRoot(fakeWorkerAttendance(id, projectId, workDate));
}

// Keeps a shared handle on the gateway, so a test can go on scripting and inspecting it while
// controllers use it.
struct DesktopWorkerWorld
{
    std::shared_ptr<FakeWorkerGateway> gateway = std::make_shared<FakeWorkerGateway>();
};

} // namespace

// The gateway's slots are scripted in three ways: value is the ordinary answer, failure makes the
// call throw, and hold parks it in held until the test sets a value. Holding is what makes the
// state during a call observable.
class TestDesktopWorkerControllers final : public QObject
{
    Q_OBJECT

private slots:
    void menuLoadIsSharedByCallers();
    void allowsFeature_data();
    void allowsFeature();
    void ensureLoadedReadsOnlyWhenNeeded();
    void entriesWithDefaultTitles();
    void auditLoadsAndSearches();
    void auditRefusedWhileAuditing();
    void profileEditRightsAndLabels();
    void profileActionsRefused();
    void attendanceCanSelect_data();
    void attendanceCanSelect();
    void attendanceTicksInOrderAndEveryReloadClears();
    void attendancePagingAndFilter();
    void attendanceAuditRefusals();
};

void TestDesktopWorkerControllers::menuLoadIsSharedByCallers()
{
    DesktopWorkerWorld world;
    world.gateway->menu.hold = true;
    DesktopWorkerManagementController controller(new WorkerManagementConsoleController(world.gateway));

    // Both calls are made while the first read is parked. The count is checked without running the
    // event loop, so the read must have gone out within the first load() and the second must have
    // joined it.
    QCoro::Task<void> first = controller.load();
    QCoro::Task<void> second = controller.load();
    QCOMPARE(world.gateway->callCount(QStringLiteral("menu")), 1);
    QVERIFY(controller.isLoading());
    // A single answer has to finish both tasks; a second read would leave one of them waiting.
    world.gateway->menu.held.front().setValue({consoleItem("worker-profile", "工人档案")});
    QVERIFY(waitForTask(first));
    QVERIFY(waitForTask(second));
    QVERIFY(controller.workerProfilesAvailable());

    // After the shared read ended, the next call reads again.
    world.gateway->menu.hold = false;
    world.gateway->menu.failure =
        std::make_exception_ptr(ApiException(QStringLiteral("获取工人管理功能失败"), std::nullopt, 500));
    // The load ends normally although the gateway throws: the controller keeps the failure as its
    // error state and does not pass the exception on to the caller.
    QVERIFY(awaitOutcome(controller.load()).done);
    QCOMPARE(world.gateway->callCount(QStringLiteral("menu")), 2);
    QVERIFY(controller.hasError());
    QCOMPARE(controller.errorMessage(), std::optional<QString>(QStringLiteral("获取工人管理功能失败")));
    // The entries read before stay, but the features they grant are closed while the menu failed.
    QCOMPARE(controller.entries().size(), 1);
    QVERIFY(!controller.allowsFeature(QStringLiteral("worker_profiles")));
}

// Two kinds of codes are mixed here. worker_profiles, worker_attendance and worker_member_audit
// follow the console's menu and need a listed, enabled item after a successful load;
// worker_clock_sites is allowed before any load and av_worker_profiles even after a failed one.
void TestDesktopWorkerControllers::allowsFeature_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("other code before any load") << "initial"
                                                << "worker_clock_sites" << true;
    QTest::newRow("profiles before the first load") << "initial"
                                                    << "worker_profiles" << false;
    QTest::newRow("profiles while loading") << "loading"
                                            << "worker_profiles" << false;
    QTest::newRow("profiles after a failure") << "error"
                                              << "worker_profiles" << false;
    QTest::newRow("profiles listed") << "content"
                                     << "worker_profiles" << true;
    QTest::newRow("attendance not listed") << "content"
                                           << "worker_attendance" << false;
    QTest::newRow("audit listed disabled") << "content"
                                           << "worker_member_audit" << false;
    QTest::newRow("av code") << "error"
                             << "av_worker_profiles" << true;
    QTest::newRow("empty menu") << "empty"
                                << "worker_profiles" << false;
}

void TestDesktopWorkerControllers::allowsFeature()
{
    QFETCH(QString, state);
    QFETCH(QString, code);
    DesktopWorkerWorld world;
    // Profiles are enabled, the audit is listed but disabled, and attendance is left out, which
    // yields true, false and false in the content state.
    world.gateway->menu.value = {consoleItem("worker-profile", "工人档案"),
                                 consoleItem("worker-member-audit", "进场审核", false)};
    DesktopWorkerManagementController controller(new WorkerManagementConsoleController(world.gateway));
    // Holds the unfinished task for the loading case; the initial case matches no branch and so
    // makes no load.
    std::optional<QCoro::Task<void>> pending;
    if (state == QLatin1String("loading")) {
        world.gateway->menu.hold = true;
        pending.emplace(controller.load());
    } else if (state == QLatin1String("error")) {
        world.gateway->menu.failure = std::make_exception_ptr(StateError(QStringLiteral("x")));
        QVERIFY(awaitOutcome(controller.load()).done);
    } else if (state == QLatin1String("empty")) {
        world.gateway->menu.value = {};
        QVERIFY(awaitOutcome(controller.load()).done);
    } else if (state == QLatin1String("content")) {
        QVERIFY(awaitOutcome(controller.load()).done);
    }
    QTEST(controller.allowsFeature(code), "allowed");
    // The parked read is answered and awaited before the locals go, so no task is left running
    // over a destroyed controller.
    if (pending) {
        world.gateway->menu.held.front().setValue({});
        QVERIFY(waitForTask(*pending));
    }
}

void TestDesktopWorkerControllers::ensureLoadedReadsOnlyWhenNeeded()
{
    DesktopWorkerWorld world;
    DesktopWorkerManagementController controller(new WorkerManagementConsoleController(world.gateway));
    // An empty menu is a result like any other: the second ensureLoaded() sends nothing, whereas
    // load() reads again although a result is there.
    world.gateway->menu.value = {};
    QVERIFY(awaitOutcome(controller.ensureLoaded()).done);
    QVERIFY(awaitOutcome(controller.ensureLoaded()).done);
    QCOMPARE(world.gateway->callCount(QStringLiteral("menu")), 1);
    QVERIFY(awaitOutcome(controller.load()).done);
    QCOMPARE(world.gateway->callCount(QStringLiteral("menu")), 2);
}

void TestDesktopWorkerControllers::entriesWithDefaultTitles()
{
    DesktopWorkerWorld world;
    // The blank and the empty title get default names, the given one stays, and the clock-site
    // item gets no entry. The gateway's order is kept, so attendance comes first.
    world.gateway->menu.value = {
        consoleItem("worker-attendance", "  "), consoleItem("worker-member-audit", ""),
        consoleItem("worker-clock-site", "打卡点"), consoleItem("worker-profile", "档案")};
    DesktopWorkerManagementController controller(new WorkerManagementConsoleController(world.gateway));
    QVERIFY(awaitOutcome(controller.load()).done);
    QStringList shown;
    for (const DesktopWorkerManagementEntry &entry : controller.entries()) {
        shown.append(entry.menuKey + QLatin1Char('=') + entry.title);
    }
    QCOMPARE(shown, QStringList({"worker-attendance=工人打卡记录", "worker-member-audit=工人进厂审核",
                                 "worker-profile=档案"}));
    QCOMPARE(controller.entries().front().kind, DesktopWorkerManagementMenuKind::attendance);
}

void TestDesktopWorkerControllers::auditLoadsAndSearches()
{
    DesktopWorkerWorld world;
    // One row with a total of 41 shows that total() repeats the gateway's number and does not
    // count the rows.
    world.gateway->memberPage.value = fakeWorkerPage(
        QList<WorkerManagementMember>{fakeWorkerMember(QStringLiteral("3021"), QStringLiteral("pending"))},
        41);
    WorkerManagementMemberQuery noticeQuery;
    noticeQuery.pageSize = 20;
    noticeQuery.memberId = QStringLiteral("3021");
    DesktopWorkerAuditController notice(new WorkerManagementMemberController(noticeQuery, world.gateway));
    QVERIFY(notice.isTargetedMemberRead());
    QVERIFY(awaitOutcome(notice.load()).done);
    QCOMPARE(world.gateway->memberQueries.last().memberId, QStringLiteral("3021"));
    QCOMPARE(world.gateway->memberQueries.last().pageSize, 20);
    QCOMPARE(notice.members().front().memberId, QStringLiteral("3021"));

    // Without a member id the first load does not use this query as it stands: 50 rows and
    // rejected go in, page 1 of 10 rows goes out and the status is empty.
    WorkerManagementMemberQuery filtered;
    filtered.pageSize = 50;
    filtered.auditStatus = QStringLiteral("rejected");
    DesktopWorkerAuditController console(new WorkerManagementMemberController(filtered, world.gateway));
    QVERIFY(awaitOutcome(console.load()).done);
    QCOMPARE(world.gateway->calls.last(), QStringLiteral("members 1/10"));
    QCOMPARE(console.auditStatus(), QString());
    // Page and size change in one step and page 3 is kept, unlike the attendance controller, which
    // returns to page 1 when the size changes.
    QVERIFY(awaitOutcome(console.setPage(3, 20)).done);
    QCOMPARE(world.gateway->calls.last(), QStringLiteral("members 3/20"));
    // The arguments are status, phone and name. The search returns to page 1 and keeps the size of
    // 20; phone and name are trimmed for the query, while auditStatus() gives the status back with
    // its blanks.
    QVERIFY(awaitOutcome(
                console.search(QStringLiteral(" pending "), QStringLiteral(" 138 "), QStringLiteral(" 张 ")))
                .done);
    const WorkerManagementMemberQuery searched = world.gateway->memberQueries.last();
    QCOMPARE(searched.pageNum, 1);
    QCOMPARE(searched.pageSize, 20);
    QCOMPARE(searched.workerNameSnapshot, QStringLiteral("张"));
    QCOMPARE(searched.phoneSnapshot, QStringLiteral("138"));
    QCOMPARE(console.auditStatus(), QStringLiteral(" pending "));
    QCOMPARE(console.total(), qint64(41));
}

void TestDesktopWorkerControllers::auditRefusedWhileAuditing()
{
    DesktopWorkerWorld world;
    // The parked write keeps the first audit in progress, which is the state in which the second
    // must be refused.
    world.gateway->write.hold = true;
    DesktopWorkerAuditController audit(new WorkerManagementMemberController({}, world.gateway));
    DesktopWorkerAuditDraft draft{
        QStringLiteral("7"), QStringLiteral("rejected"), {}, {}, {}, {}, {}, {}, QStringLiteral("资料不全")};
    QCoro::Task<bool> first = audit.audit(draft);
    QVERIFY(audit.isAuditing());
    // The refusal comes back as false and not as an exception, and the count of 1 shows that it
    // never reached the gateway.
    QCOMPARE(awaitOutcome(audit.audit(draft)).value, std::optional<bool>(false));
    QCOMPARE(world.gateway->callCount(QStringLiteral("audit")), 1);
    world.gateway->write.held.front().setValue(true);
    QVERIFY(waitForTask(first));
    QVERIFY(!audit.isAuditing());
}

void TestDesktopWorkerControllers::profileEditRightsAndLabels()
{
    DesktopWorkerWorld world;
    world.gateway->memberPage.value = fakeWorkerPage(
        QList<WorkerManagementMember>{fakeWorkerMember(QStringLiteral("1"), QStringLiteral("approved")),
                                      fakeWorkerMember(QStringLiteral("2"), QStringLiteral("left"))},
        2);
    // The fake gives this one entry to the dictionary reads, so rebar gets a label while senior
    // falls back to its code.
    world.gateway->dict.value = {
        WorkerManagementDictOption{QStringLiteral("rebar"), QStringLiteral("钢筋工"), 1}};
    // Its own member controller reads approved workers, 10 a page.
    DesktopWorkerProfileController profiles(nullptr);
    QCOMPARE(profiles.memberController()->query().auditStatus, QStringLiteral("approved"));
    QCOMPARE(profiles.memberController()->query().pageSize, 10);
    DesktopWorkerProfileController controller(new WorkerManagementMemberController({}, world.gateway));
    QCOMPARE(controller.memberController()->query().pageSize, 10);

    // The right depends on the rows read: nobody can be edited before the first load, then the
    // approved member can and the one who left cannot. The id is matched exactly, so a leading
    // blank is enough for a no.
    QVERIFY(!controller.canEditProfile(QStringLiteral("1")));
    QVERIFY(awaitOutcome(controller.load()).done);
    QVERIFY(controller.canEditProfile(QStringLiteral("1")));
    QVERIFY(!controller.canEditProfile(QStringLiteral("2")));
    QVERIFY(!controller.canEditProfile(QStringLiteral(" 1")));

    // During a reload the right is withdrawn even from a member who had it, as the row may come
    // back with another status.
    world.gateway->memberPage.hold = true;
    QCoro::Task<void> reload = controller.load();
    QVERIFY(!controller.canEditProfile(QStringLiteral("1")));
    world.gateway->memberPage.held.front().setValue(world.gateway->memberPage.value);
    QVERIFY(waitForTask(reload));
    world.gateway->memberPage.hold = false;

    // Until the options are there the code itself serves as the label. Afterwards the code is
    // trimmed before the lookup: " rebar " finds 钢筋工.
    QCOMPARE(controller.workTypeLabel(QStringLiteral("rebar")), QStringLiteral("rebar"));
    QVERIFY(awaitOutcome(controller.loadOptions()).done);
    QCOMPARE(controller.workTypeLabel(QStringLiteral(" rebar ")), QStringLiteral("钢筋工"));
    // A failed reload keeps the options the labels come from.
    world.gateway->dict.failure = std::make_exception_ptr(StateError(QStringLiteral("x")));
    QVERIFY(awaitOutcome(controller.loadOptions()).done);
    QCOMPARE(controller.workTypeLabel(QStringLiteral("rebar")), QStringLiteral("钢筋工"));
    QCOMPARE(controller.skillLevelLabel(QStringLiteral("senior")), QStringLiteral("senior"));
    QCOMPARE(controller.employmentTypeLabel(QStringLiteral("  ")), QString());

    // The filter's values are trimmed, and approved is put into the query although the member
    // controller was built with an empty one.
    QVERIFY(awaitOutcome(controller.applyFilter({QStringLiteral(" 9 "), QStringLiteral(" 张 "), QString()}))
                .done);
    const WorkerManagementMemberQuery applied = world.gateway->memberQueries.last();
    QCOMPARE(applied.memberId, QStringLiteral("9"));
    QCOMPARE(applied.auditStatus, QStringLiteral("approved"));
    QCOMPARE(controller.filter().workerName, QStringLiteral("张"));
    profiles.dispose();
}

void TestDesktopWorkerControllers::profileActionsRefused()
{
    DesktopWorkerWorld world;
    world.gateway->memberPage.value = fakeWorkerPage(
        QList<WorkerManagementMember>{fakeWorkerMember(QStringLiteral("1"), QStringLiteral("approved"))}, 1);
    DesktopWorkerProfileController controller(new WorkerManagementMemberController({}, world.gateway));
    QVERIFY(awaitOutcome(controller.load()).done);
    const DesktopWorkerProfileDraft draft{QStringLiteral("1"),
                                          QStringLiteral("rebar"),
                                          QStringLiteral("daily"),
                                          QStringLiteral("senior"),
                                          QStringLiteral("300"),
                                          QStringLiteral("all"),
                                          {}};

    // No options loaded yet: the profile update is refused, the leave is not.
    QCOMPARE(awaitOutcome(controller.updateProfile(draft)).value, std::optional<bool>(false));
    // Member 2 is not on the page that was read, so the leave is refused; with member 1 it goes
    // through below without options.
    QCOMPARE(awaitOutcome(controller.leave({QStringLiteral("2"), QStringLiteral("x")})).value,
             std::optional<bool>(false));
    // Both refusals must happen ahead of the gateway, otherwise one of them would have left a
    // write.
    QCOMPARE(world.gateway->writes.size(), 0);
    // The id and the reason are trimmed on the way: " 1 " matches member 1 and is written as 1.
    QCOMPARE(awaitOutcome(controller.leave({QStringLiteral(" 1 "), QStringLiteral(" 合同结束 ")})).value,
             std::optional<bool>(true));
    QCOMPARE(JsonText::toQString(world.gateway->writes.last().dump()),
             QStringLiteral(R"({"memberId":"1","leaveReason":"合同结束"})"));

    QVERIFY(awaitOutcome(controller.loadOptions()).done);
    // The same draft passes once the options are loaded, so their absence was the ground for the
    // refusal.
    QCOMPARE(awaitOutcome(controller.updateProfile(draft)).value, std::optional<bool>(true));
    QCOMPARE(world.gateway->callCount(QStringLiteral("profile")), 1);
}

// The rows up to abnormal judge a record by itself; the last three need a record already ticked,
// because they test the match with the first one.
void TestDesktopWorkerControllers::attendanceCanSelect_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("selectable");
    QTest::newRow("ready and completed") << "" << true;
    QTest::newRow("no project") << "project" << false;
    QTest::newRow("blank work date") << "date" << false;
    QTest::newRow("not allowed") << "allowed" << false;
    QTest::newRow("not ready") << "report" << false;
    QTest::newRow("abnormal") << "attendance" << false;
    QTest::newRow("other project than the first") << "otherProject" << false;
    QTest::newRow("other day than the first") << "otherDay" << false;
    QTest::newRow("project with blanks") << "paddedProject" << false;
}

void TestDesktopWorkerControllers::attendanceCanSelect()
{
    QFETCH(QString, change);
    DesktopWorkerWorld world;
    DesktopWorkerAttendanceController controller(new WorkerManagementAttendanceController(world.gateway),
                                                 std::make_shared<WorkerManagementRepository>());
    const DesktopWorkerAttendance first =
        attendanceRow(QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("d1"));
    DesktopWorkerAttendance row =
        attendanceRow(QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("d1"));
    if (change == QLatin1String("project")) {
        row.projectId = QStringLiteral("  ");
    } else if (change == QLatin1String("date")) {
        row.workDate = QStringLiteral(" ");
    } else if (change == QLatin1String("allowed")) {
        row.canGenerateReport = false;
    } else if (change == QLatin1String("report")) {
        row.reportStatus = QStringLiteral("approval_pending");
    } else if (change == QLatin1String("attendance")) {
        row.attendanceStatus = QStringLiteral("abnormal");
    } else if (change.startsWith(QLatin1String("other")) || change == QLatin1String("paddedProject")) {
        // The row is valid on its own, so with A ticked a refusal can come from the comparison
        // alone. " P" and "P" count as different projects, since the ids are compared as they
        // stand.
        controller.toggleSelection(first);
        if (change == QLatin1String("otherProject")) {
            row.projectId = QStringLiteral("Q");
        } else if (change == QLatin1String("otherDay")) {
            row.workDate = QStringLiteral("d2");
        } else {
            row.projectId = QStringLiteral(" P");
        }
    }
    QTEST(controller.canSelect(row), "selectable");
}

void TestDesktopWorkerControllers::attendanceTicksInOrderAndEveryReloadClears()
{
    DesktopWorkerWorld world;
    world.gateway->attendancePage.value = fakeWorkerPage(
        QList<WorkerManagementAttendance>{
            fakeWorkerAttendance(QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("d1")),
            fakeWorkerAttendance(QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("d1"))},
        30);
    DesktopWorkerAttendanceController controller(new WorkerManagementAttendanceController(world.gateway),
                                                 std::make_shared<WorkerManagementRepository>());
    int notifications = 0;
    connect(&controller, &ChangeNotifier::changed, this, [&notifications] { ++notifications; });
    QVERIFY(awaitOutcome(controller.load()).done);

    // Ticked against the order of the list, so that the result B, A shows the order of ticking and
    // not of the page.
    controller.toggleSelection(attendanceRow(QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("d1")));
    controller.toggleSelection(attendanceRow(QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("d1")));
    QCOMPARE(controller.selectedIds(), QStringList({"B", "A"}));
    QCOMPARE(controller.selectedAttendances().front().attendanceId, QStringLiteral("B"));
    // Another project's record is not ticked, yet the listeners hear of the attempt.
    const int before = notifications;
    controller.toggleSelection(attendanceRow(QStringLiteral("C"), QStringLiteral("Q"), QStringLiteral("d1")));
    QCOMPARE(notifications, before + 1);
    QCOMPARE(controller.selectedCount(), 2);
    controller.toggleSelection(attendanceRow(QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("d1")));
    QCOMPARE(controller.selectedIds(), QStringList({"A"}));

    QVERIFY(awaitOutcome(controller.setPage(2, 10)).done);
    QCOMPARE(controller.selectedCount(), 0);
    // Ticked again so that the reload has something to clear; the same is done before
    // clearSelection().
    controller.toggleSelection(attendanceRow(QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("d1")));
    QVERIFY(awaitOutcome(controller.refresh()).done);
    QCOMPARE(controller.selectedCount(), 0);
    controller.toggleSelection(attendanceRow(QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("d1")));
    controller.clearSelection();
    QCOMPARE(controller.selectedCount(), 0);
}

void TestDesktopWorkerControllers::attendancePagingAndFilter()
{
    DesktopWorkerWorld world;
    world.gateway->attendancePage.value = fakeWorkerPage<WorkerManagementAttendance>({}, 100);
    DesktopWorkerAttendanceController controller(new WorkerManagementAttendanceController(world.gateway),
                                                 std::make_shared<WorkerManagementRepository>());
    QVERIFY(awaitOutcome(controller.load()).done);
    QCOMPARE(world.gateway->calls.last(), QStringLiteral("attendance 1/10"));
    // The size goes from 10 to 20, so the asked page 3 is set aside and page 1 is read. The same
    // call again finds the size unchanged and reads page 3, which exists with 100 records at 20 a
    // page.
    QVERIFY(awaitOutcome(controller.setPage(3, 20)).done);
    QCOMPARE(world.gateway->calls.last(), QStringLiteral("attendance 1/20"));
    QVERIFY(awaitOutcome(controller.setPage(3, 20)).done);
    QCOMPARE(world.gateway->calls.last(), QStringLiteral("attendance 3/20"));
    QCOMPARE(controller.page(), 3);

    // Text is trimmed and a blank status becomes nothing, in the query as an empty string and in
    // filter() as an empty optional. beginDate arrives as beginTime, and the end stays unset.
    DesktopWorkerAttendanceFilter filter;
    filter.workerName = QStringLiteral(" 张 ");
    filter.projectId = QStringLiteral(" 11 ");
    filter.auditStatus = QStringLiteral("  ");
    filter.beginDate = QStringLiteral(" 2026-05-01 ");
    QVERIFY(awaitOutcome(controller.applyFilter(filter)).done);
    const WorkerManagementAttendanceQuery applied = world.gateway->attendanceQueries.last();
    QCOMPARE(applied.pageNum, 1);
    QCOMPARE(applied.pageSize, 20);
    QCOMPARE(applied.workerNameSnapshot, QStringLiteral("张"));
    QCOMPARE(applied.projectId, QStringLiteral("11"));
    QCOMPARE(applied.auditStatus, QString());
    QCOMPARE(applied.beginTime, std::optional<QString>(QStringLiteral("2026-05-01")));
    QCOMPARE(applied.endTime, std::nullopt);
    QCOMPARE(controller.filter().projectId, std::optional<QString>(QStringLiteral("11")));
    QCOMPARE(controller.filter().auditStatus, std::nullopt);
    QCOMPARE(controller.filter().projectName, QString());

    QVERIFY(awaitOutcome(controller.resetFilter()).done);
    QCOMPARE(world.gateway->attendanceQueries.last().workerNameSnapshot, QString());
}

void TestDesktopWorkerControllers::attendanceAuditRefusals()
{
    DesktopWorkerWorld world;
    WorkerManagementAttendance open =
        fakeWorkerAttendance(QStringLiteral("O"), QStringLiteral("P"), QStringLiteral("d"));
    open.attendanceStatus = QStringLiteral("open");
    world.gateway->attendancePage.value = fakeWorkerPage(
        QList<WorkerManagementAttendance>{
            fakeWorkerAttendance(QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("d")), open},
        2);
    DesktopWorkerAttendanceController controller(new WorkerManagementAttendanceController(world.gateway),
                                                 std::make_shared<WorkerManagementRepository>());
    // The drafts differ in nothing but the id, so the outcome depends on the record it names: C is
    // completed, O is still open, X is not on the page.
    const auto draftFor = [](const char *id) {
        return DesktopWorkerAttendanceDraft{QString::fromLatin1(id), QStringLiteral("approved"), {}, {}, {}};
    };
    // Before the list is read no record is on the page.
    QCOMPARE(awaitOutcome(controller.audit(draftFor("C"))).value, std::optional<bool>(false));
    QVERIFY(awaitOutcome(controller.load()).done);
    QCOMPARE(awaitOutcome(controller.audit(draftFor("O"))).value, std::optional<bool>(false));
    QCOMPARE(awaitOutcome(controller.audit(draftFor("X"))).value, std::optional<bool>(false));
    // Three refusals, for C before the load and for O and X after it, have sent nothing; the count
    // of 1 below is therefore C's own.
    QCOMPARE(world.gateway->callCount(QStringLiteral("attendance audit")), 0);
    QCOMPARE(awaitOutcome(controller.audit(draftFor("C"))).value, std::optional<bool>(true));
    QCOMPARE(world.gateway->callCount(QStringLiteral("attendance audit")), 1);
    QVERIFY(!controller.isAuditing());
}

// No widget is created here, so the main without a GUI application is enough, unlike in the tests
// that show a page.
APP_TEST_GUILESS_MAIN(TestDesktopWorkerControllers)

#include "test_desktop_worker_controllers.moc"
