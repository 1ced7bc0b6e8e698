/*
 * Drives the console, member and attendance controllers against a scriptable fake gateway and
 * checks the states they publish. A test shares the gateway with the controller, sets a value, a
 * failure or a hold on one of its reply slots, starts a coroutine, and then compares the
 * controller's state with the gateway's call log. Replies on hold collect in `held` in the order
 * of the calls, so a test decides which request ends first and how. The call has to be made before
 * `held` is touched, and `waitForTask` then lets the controller take the reply in.
 */
#include "core/errors.h"
#include "features/workers/worker_management_attendance_controller.h"
#include "features/workers/worker_management_console_controller.h"
#include "features/workers/worker_management_member_controller.h"

#include "fake_worker_gateway.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// Gives one approved member per id, in the order given, so a page can later be compared by its ids
// alone.
QList<WorkerManagementMember> membersNamed(const QStringList &ids)
{
    QList<WorkerManagementMember> members;
    for (const QString &id : ids) {
        members.append(fakeWorkerMember(id, QStringLiteral("approved")));
    }
    return members;
}

// Answers an empty list both for a state without data and for a page without rows; a test that
// must tell the two apart has to check the status as well. The status is not looked at here, so
// rows kept during a load or after an error are seen too.
QStringList memberIdsOf(const WorkerManagementMemberController &controller)
{
    QStringList ids;
    // The reference stays valid for the whole `if`: should pageState() return by value, binding to
    // its member extends the life of that temporary.
    if (const auto &data = controller.pageState().data) {
        for (const WorkerManagementMember &member : data->rows) {
            ids.append(member.memberId);
        }
    }
    return ids;
}

// The gateway logs page and size, so memberQueryAt(5) shows up as "members 5/10" in the call lists
// compared below.
WorkerManagementMemberQuery memberQueryAt(int page, int size = 10)
{
    WorkerManagementMemberQuery query;
    query.pageNum = page;
    query.pageSize = size;
    return query;
}

// Has no second argument and 500 as the third. The "server" case of actionRunner passes 500 second
// instead, and that position decides the outcome there: this one makes the controller reload, the
// other does not.
std::exception_ptr businessFailure()
{
    return std::make_exception_ptr(ApiException(QStringLiteral("该进场申请已处理"), std::nullopt, 500));
}

// An approval that passes the controller's own check. Id 7 is the row actionRunner loads, and the
// refused request there differs only in its price, "0" in place of "350".
WorkerManagementMemberAuditRequest validApproval()
{
    return WorkerManagementMemberAuditRequest(
        QStringLiteral("7"), QStringLiteral("approved"), QStringLiteral("rebar"), QStringLiteral("daily"),
        QStringLiteral("senior"), QStringLiteral("350"), QStringLiteral("all"), {}, {});
}

// Turns the status into a word, so a failed comparison prints "empty" against "content" as text.
QString statusName(AppLoadStatus status)
{
    switch (status) {
    case AppLoadStatus::initial:
        return QStringLiteral("initial");
    case AppLoadStatus::loading:
        return QStringLiteral("loading");
    case AppLoadStatus::content:
        return QStringLiteral("content");
    case AppLoadStatus::empty:
        return QStringLiteral("empty");
    // Leaves the switch for the return at the end, which gives the function a result on each path.
    // With no default branch, a compiler that checks enum switches can point out a status added
    // later.
    case AppLoadStatus::error:
        break;
    }
    return QStringLiteral("error");
}

} // namespace

// Each test slot builds its own gateway and controller, so nothing carries over and a slot can run
// alone. Qt Test calls a slot once per row of the `_data` slot with the same name.
class TestWorkerManagementControllers final : public QObject
{
    Q_OBJECT

private slots:
    void consoleMenuStates();
    void pageBeyondTheLastMovesThereWithOneRead_data();
    void pageBeyondTheLastMovesThereWithOneRead();
    void loadInitialGivesEmptyLoadPageNever();
    void staleRepliesAreDropped();
    void failureKeepsThePageShown();
    void refreshFollowsTheWayTheListWasRead();
    void actionRunner_data();
    void actionRunner();
    void oneActionAtATime();
    void optionsLoadOnceAndKeepEarlierOnFailure();
    void reportSelectionReconciliation();
    void disposalDropsReplies();
};

// Takes one controller through initial, content, loading, error and empty. The steps build on each
// other: the item from the first load is the one the failed reload has to keep.
void TestWorkerManagementControllers::consoleMenuStates()
{
    auto gateway = std::make_shared<FakeWorkerGateway>();
    WorkerManagementConsoleController console(gateway);
    QCOMPARE(console.menuState().status, AppLoadStatus::initial);

    // Three entries go in and one comes out. `off` is dropped with its flag at false; `other` has
    // the flag set and is dropped all the same, so its key is what the console does not show.
    WorkerManagementMenuItem audit{QStringLiteral("worker-member-audit"), QStringLiteral("审核"), true};
    WorkerManagementMenuItem off{QStringLiteral("worker-profile"), QStringLiteral("档案"), false};
    WorkerManagementMenuItem other{QStringLiteral("worker-clock-site"), QStringLiteral("打卡点"), true};
    gateway->menu.value = {audit, off, other};
    QVERIFY(awaitOutcome(console.load()).done);
    QCOMPARE(console.menuState().status, AppLoadStatus::content);
    QCOMPARE(console.visibleItems().size(), 1);
    QCOMPARE(console.visibleItems().front().menuKey, audit.menuKey);

    // A reload that fails keeps the items shown; one running refuses another.
    gateway->menu.hold = true;
    // The task runs up to its first suspension as soon as load() is called, which is why the state
    // can be checked for loading before anything is awaited.
    QCoro::Task<void> reload = console.load();
    QCOMPARE(console.menuState().status, AppLoadStatus::loading);
    QCOMPARE(console.visibleItems().size(), 1);
    QVERIFY(awaitOutcome(console.load()).done);
    // One call from the first load and one from the held reload. The load in between ended at once
    // without asking the gateway.
    QCOMPARE(gateway->callCount(QStringLiteral("menu")), 2);
    gateway->menu.held.takeFirst().setException(businessFailure());
    QVERIFY(waitForTask(reload));
    QCOMPARE(console.menuState().status, AppLoadStatus::error);
    QCOMPARE(console.menuState().error->message, QStringLiteral("该进场申请已处理"));
    QCOMPARE(console.visibleItems().size(), 1);

    // An empty answer that succeeds does replace the old items, unlike the failure just before.
    gateway->menu.hold = false;
    gateway->menu.value = {};
    QVERIFY(awaitOutcome(console.load()).done);
    QCOMPARE(console.menuState().status, AppLoadStatus::empty);
    QVERIFY(console.visibleItems().isEmpty());
}

// `page` is the page the controller must end on and `calls` the exact reads that lead there, in
// order.
void TestWorkerManagementControllers::pageBeyondTheLastMovesThereWithOneRead_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("calls");
    // 23 records at 10 a page fill three pages. Page 5 comes back without rows but with the total,
    // so the controller moves to page 3 and reads once more.
    QTest::newRow("23 records at 10") << 5 << 23 << 3 << QStringList{"members 5/10", "members 3/10"};
    // With a total of 0 the query goes back to page 1, but no second read follows: the list is
    // already known to be empty.
    QTest::newRow("no records") << 2 << 0 << 1 << QStringList{"members 2/10"};
    QTest::newRow("within range") << 2 << 23 << 2 << QStringList{"members 2/10"};
}

void TestWorkerManagementControllers::pageBeyondTheLastMovesThereWithOneRead()
{
    QFETCH(int, asked);
    QFETCH(int, total);
    auto gateway = std::make_shared<FakeWorkerGateway>();
    // Answers from the query, not with one fixed value, since the two reads of the first row need
    // different slices.
    gateway->memberPages = [total](const WorkerManagementMemberQuery &query) {
        // Zero-based offset of the page. Page 3 gives 20, and the loop runs from 20 up to min(23,
        // 30), making ids 21, 22 and 23. Page 5 gives 40, already past 23, so it makes no rows.
        const int first = (query.pageNum - 1) * query.pageSize;
        QStringList ids;
        for (int i = first; i < std::min(total, first + query.pageSize); ++i) {
            ids.append(QString::number(i + 1));
        }
        return fakeWorkerPage(membersNamed(ids), total);
    };
    WorkerManagementMemberController controller(memberQueryAt(1), gateway);

    QVERIFY(awaitOutcome(controller.loadPage(memberQueryAt(asked))).done);

    // QTEST compares with the named column of the current data row, so `calls` and `page` need no
    // QFETCH.
    QTEST(gateway->calls, "calls");
    QTEST(controller.query().pageNum, "page");
    // Holds for the row without records too: a list read through loadPage() is content even when
    // it has no rows.
    QCOMPARE(controller.pageState().status, AppLoadStatus::content);
    QCOMPARE(controller.pageState().data->total, qint64(total));
    if (total == 23 && asked == 5) {
        QCOMPARE(memberIdsOf(controller), QStringList({"21", "22", "23"}));
    }
}

// Gives the same empty reply to both ways of reading. loadInitial() reports the empty state, while
// loadPage() reports content with no rows.
void TestWorkerManagementControllers::loadInitialGivesEmptyLoadPageNever()
{
    auto gateway = std::make_shared<FakeWorkerGateway>();
    gateway->memberPage.value = fakeWorkerPage<WorkerManagementMember>({}, 0);
    // The controller starts from page 4, yet its query is put back to page 1. The page size of 20
    // is kept, as the logged "members 1/20" shows.
    WorkerManagementMemberController controller(memberQueryAt(4, 20), gateway);
    QCOMPARE(controller.query().pageNum, 1);

    QVERIFY(awaitOutcome(controller.loadInitial()).done);
    QCOMPARE(statusName(controller.pageState().status), QStringLiteral("empty"));
    // The reply has arrived, but hasLoadedPage() is still false; it turns true after the
    // loadPage() below although that reply is just as empty.
    QVERIFY(!controller.hasLoadedPage());
    QCOMPARE(gateway->calls, QStringList({"members 1/20"}));

    QVERIFY(awaitOutcome(controller.loadPage(memberQueryAt(1, 20))).done);
    QCOMPARE(statusName(controller.pageState().status), QStringLiteral("content"));
    QVERIFY(controller.hasLoadedPage());
}

// Lets replies come back in another order than they were asked for. Entries of `held` are answered
// in place and not taken out, so index 0 to 3 is the first to fourth load throughout the test.
void TestWorkerManagementControllers::staleRepliesAreDropped()
{
    auto gateway = std::make_shared<FakeWorkerGateway>();
    gateway->memberPage.hold = true;
    WorkerManagementMemberController controller(memberQueryAt(1), gateway);
    int notifications = 0;
    connect(&controller, &ChangeNotifier::changed, this, [&notifications] { ++notifications; });

    QCoro::Task<void> first = controller.loadPage(memberQueryAt(1));
    QCoro::Task<void> second = controller.loadPage(memberQueryAt(2));
    gateway->memberPage.held[1].setValue(fakeWorkerPage(membersNamed({"B"}), 30));
    QVERIFY(waitForTask(second));
    // Taken once the second load has finished, so any later rise could only come from the reply
    // that must be dropped.
    const int afterSecond = notifications;
    // The first reply comes last: dropped without a notification.
    gateway->memberPage.held[0].setValue(fakeWorkerPage(membersNamed({"A"}), 30));
    QVERIFY(waitForTask(first));
    QCOMPARE(notifications, afterSecond);
    QCOMPARE(memberIdsOf(controller), QStringList({"B"}));
    QCOMPARE(controller.query().pageNum, 2);

    // A failure of an earlier load after a later one started is dropped too.
    QCoro::Task<void> third = controller.loadPage(memberQueryAt(3));
    QCoro::Task<void> fourth = controller.loadPage(memberQueryAt(1));
    gateway->memberPage.held[2].setException(businessFailure());
    QVERIFY(waitForTask(third));
    // The fourth load is still open, so the state stays loading; an error here would mean the
    // outdated failure had been published.
    QCOMPARE(controller.pageState().status, AppLoadStatus::loading);
    gateway->memberPage.held[3].setValue(fakeWorkerPage(membersNamed({"C"}), 30));
    QVERIFY(waitForTask(fourth));
    QCOMPARE(controller.pageState().status, AppLoadStatus::content);
    QCOMPARE(memberIdsOf(controller), QStringList({"C"}));
}

// Checks both halves of keeping a page: its rows stay readable while the reload runs and again
// after it has failed.
void TestWorkerManagementControllers::failureKeepsThePageShown()
{
    auto gateway = std::make_shared<FakeWorkerGateway>();
    gateway->memberPage.value = fakeWorkerPage(membersNamed({"A", "B"}), 2);
    WorkerManagementMemberController controller(memberQueryAt(1), gateway);
    QVERIFY(awaitOutcome(controller.loadPage(memberQueryAt(1))).done);

    gateway->memberPage.hold = true;
    QCoro::Task<void> reload = controller.loadPage(memberQueryAt(1));
    QCOMPARE(controller.pageState().status, AppLoadStatus::loading);
    QCOMPARE(memberIdsOf(controller), QStringList({"A", "B"}));
    // The first load was not held, so the front entry is the reload.
    gateway->memberPage.held.front().setException(
        std::make_exception_ptr(FormatError(QStringLiteral("工人列表响应格式错误"))));
    QVERIFY(waitForTask(reload));

    const auto state = controller.pageState();
    QCOMPARE(state.status, AppLoadStatus::error);
    // The text inside the FormatError is not shown; the user gets a general message instead. An
    // ApiException keeps its own text, as the menu test above shows.
    QCOMPARE(state.error->message, QStringLiteral("数据解析失败，请稍后重试"));
    QCOMPARE(memberIdsOf(controller), QStringList({"A", "B"}));
}

// refresh() repeats the kind of read used before. With no page read yet it acts like loadInitial()
// and ends empty; after loadPage() the same reply ends as content.
void TestWorkerManagementControllers::refreshFollowsTheWayTheListWasRead()
{
    auto gateway = std::make_shared<FakeWorkerGateway>();
    gateway->memberPage.value = fakeWorkerPage<WorkerManagementMember>({}, 0);
    WorkerManagementMemberController controller(memberQueryAt(1), gateway);

    QVERIFY(awaitOutcome(controller.refresh()).done);
    QCOMPARE(statusName(controller.pageState().status), QStringLiteral("empty"));
    QVERIFY(awaitOutcome(controller.loadPage(memberQueryAt(1))).done);
    QVERIFY(awaitOutcome(controller.refresh()).done);
    QCOMPARE(statusName(controller.pageState().status), QStringLiteral("content"));
}

// `failure` picks the exception the write ends with and `valid` the request that is sent; the
// other four columns are what must come out. `reloads` counts list reads after the action,
// `writes` the audit calls that reached the gateway.
void TestWorkerManagementControllers::actionRunner_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("reloads");
    QTest::addColumn<int>("writes");

    QTest::newRow("success reloads") << "" << true << true << "" << 1 << 1;
    // The request is refused before the gateway is called, hence no write and no reload.
    QTest::newRow("validation sends nothing") << "" << false << false << "班单价必须大于0" << 0 << 0;
    // A refusal of this kind and a 403 are followed by a list read; a server error and an
    // unreadable reply leave the list as it is.
    QTest::newRow("business refusal reloads") << "business" << true << false << "该进场申请已处理" << 1 << 1;
    QTest::newRow("forbidden reloads") << "forbidden" << true << false << "没有权限访问此资源" << 1 << 1;
    QTest::newRow("server error does not") << "server" << true << false << "服务器异常，请稍后重试" << 0 << 1;
    QTest::newRow("format error does not")
        << "format" << true << false << "数据解析失败，请稍后重试" << 0 << 1;
}

void TestWorkerManagementControllers::actionRunner()
{
    QFETCH(QString, failure);
    QFETCH(bool, valid);
    auto gateway = std::make_shared<FakeWorkerGateway>();
    gateway->memberPage.value = fakeWorkerPage(membersNamed({"7"}), 1);
    WorkerManagementMemberController controller(memberQueryAt(1), gateway);
    // A page is read first, so the reload after an action has an earlier read to repeat.
    QVERIFY(awaitOutcome(controller.loadPage(memberQueryAt(1))).done);
    if (failure == QLatin1String("business")) {
        gateway->write.failure = businessFailure();
    } else if (failure == QLatin1String("forbidden")) {
        gateway->write.failure =
            std::make_exception_ptr(ApiException(QStringLiteral("没有权限访问此资源"), 403, 403));
    } else if (failure == QLatin1String("server")) {
        gateway->write.failure =
            std::make_exception_ptr(ApiException(QStringLiteral("服务器异常，请稍后重试"), 500));
    } else if (failure == QLatin1String("format")) {
        gateway->write.failure = std::make_exception_ptr(FormatError(QStringLiteral("bad")));
    }
    // Drops the read made above, so the counts below start at the action.
    gateway->calls.clear();

    const WorkerManagementMemberAuditRequest request =
        valid ? validApproval()
              : WorkerManagementMemberAuditRequest(QStringLiteral("7"), QStringLiteral("approved"),
                                                   QStringLiteral("rebar"), QStringLiteral("daily"),
                                                   QStringLiteral("senior"), QStringLiteral("0"),
                                                   QStringLiteral("all"), {}, {});
    const auto outcome = awaitOutcome(controller.auditMember(request));

    QVERIFY(outcome.done);
    QTEST(*outcome.value, "result");
    // A missing message is compared as an empty string, which is how the success row writes it.
    QTEST(controller.actionErrorMessage().value_or(QString()), "message");
    QTEST(gateway->callCount(QStringLiteral("members")), "reloads");
    QTEST(gateway->callCount(QStringLiteral("audit")), "writes");
    QCOMPARE(controller.isActionRunning(), false);
    const bool failed = std::holds_alternative<FormSubmitFailed>(controller.actionState());
    // The failed state and a false result must always go together.
    QCOMPARE(failed, !*outcome.value);
    if (failed) {
        const AppErrorType type = std::get<FormSubmitFailed>(controller.actionState()).error.type;
        // A request stopped by the controller's own check is reported with the business type, the
        // same as a refusal by the service.
        QVERIFY(valid || type == AppErrorType::business);
        // The failure stays until it is reset.
        QVERIFY(awaitOutcome(controller.refresh()).done);
        QVERIFY(controller.actionErrorMessage());
        controller.resetActionState();
        QCOMPARE(controller.actionErrorMessage(), std::nullopt);
        QVERIFY(std::holds_alternative<FormSubmitIdle>(controller.actionState()));
    }
}

// Holds the first audit open, so the second meets a running action.
void TestWorkerManagementControllers::oneActionAtATime()
{
    auto gateway = std::make_shared<FakeWorkerGateway>();
    gateway->write.hold = true;
    WorkerManagementAttendanceController controller(gateway);

    QCoro::Task<bool> first = controller.auditAttendance(WorkerManagementAttendanceAuditRequest(
        QStringLiteral("501"), QStringLiteral("approved"), {}, {}, {}));
    QVERIFY(controller.isActionRunning());
    const auto second = awaitOutcome(controller.auditAttendance(WorkerManagementAttendanceAuditRequest(
        QStringLiteral("502"), QStringLiteral("approved"), {}, {}, {})));
    // The second call ends at once with false and sends nothing; the count stays at one.
    QCOMPARE(second.value, std::optional<bool>(false));
    QCOMPARE(gateway->callCount(QStringLiteral("attendance audit")), 1);

    // Must be set before the write is answered, because finishing the write starts the reload that
    // takes this value.
    gateway->attendancePage.value = fakeWorkerPage<WorkerManagementAttendance>({}, 0);
    gateway->write.held.front().setValue(true);
    QVERIFY(waitForTask(first));
    // The list had never been read page by page: the reload is the initial read.
    QCOMPARE(gateway->calls.last(), QStringLiteral("attendance 1/20"));
    QCOMPARE(statusName(controller.pageState().status), QStringLiteral("empty"));
}

// Follows the option lists through a full load, a refused parallel load and a reload that fails in
// part.
void TestWorkerManagementControllers::optionsLoadOnceAndKeepEarlierOnFailure()
{
    auto gateway = std::make_shared<FakeWorkerGateway>();
    // One value answers all three dictionary reads, so each list holds this same option.
    gateway->dict.value = {WorkerManagementDictOption{QStringLiteral("rebar"), QStringLiteral("钢筋工"), 1}};
    QList<WorkerManagementProjectOption> projects;
    // 60 projects are offered and 50 are kept, which pins the limit on the loaded options.
    for (int i = 0; i < 60; ++i) {
        projects.append(
            WorkerManagementProjectOption::of(QString::number(i), QStringLiteral("项目%1").arg(i)));
    }
    gateway->projects.value = projects;
    WorkerManagementMemberController controller(memberQueryAt(1), gateway);

    QVERIFY(awaitOutcome(controller.loadOptions()).done);
    // The two spaces in the last entry are part of the logged text.
    QCOMPARE(gateway->calls, QStringList({"dict erp_price_work_type", "dict erp_employment_type",
                                          "dict erp_skill_level", "projects  1"}));
    QCOMPARE(controller.optionsState().status, AppLoadStatus::content);
    QCOMPARE(controller.optionsState().data->projects.size(), 50);

    gateway->dict.hold = true;
    QCoro::Task<void> reload = controller.loadOptions();
    QVERIFY(awaitOutcome(controller.loadOptions()).done);
    // Three reads from the first load and three from the held reload; the load called while it
    // runs adds none.
    QCOMPARE(gateway->callCount(QStringLiteral("dict")), 6);
    // Two of the three replies succeed with empty lists and one fails. The reload fails as a
    // whole, so the earlier options remain, including the work types whose own reply was a
    // success.
    gateway->dict.held[0].setValue({});
    gateway->dict.held[1].setException(businessFailure());
    gateway->dict.held[2].setValue({});
    QVERIFY(waitForTask(reload));
    QCOMPARE(controller.optionsState().status, AppLoadStatus::error);
    QCOMPARE(controller.optionsState().data->workTypes.front().dictLabel, QStringLiteral("钢筋工"));
}

// One row per reason to keep or drop a choice. A and B stay, as " P " counts the same as "P". C
// has Q there, D is already pending_confirm, E may not generate a report, and F was never chosen.
void TestWorkerManagementControllers::reportSelectionReconciliation()
{
    auto gateway = std::make_shared<FakeWorkerGateway>();
    WorkerManagementAttendance first =
        fakeWorkerAttendance(QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("2026-05-06"));
    WorkerManagementAttendance second =
        fakeWorkerAttendance(QStringLiteral("B"), QStringLiteral(" P "), QStringLiteral("2026-05-06"));
    WorkerManagementAttendance other =
        fakeWorkerAttendance(QStringLiteral("C"), QStringLiteral("Q"), QStringLiteral("2026-05-06"));
    WorkerManagementAttendance moved =
        fakeWorkerAttendance(QStringLiteral("D"), QStringLiteral("P"), QStringLiteral("2026-05-06"));
    moved.reportStatus = QStringLiteral("pending_confirm");
    WorkerManagementAttendance refused =
        fakeWorkerAttendance(QStringLiteral("E"), QStringLiteral("P"), QStringLiteral("2026-05-06"));
    refused.canGenerateReport = false;
    WorkerManagementAttendance unchosen =
        fakeWorkerAttendance(QStringLiteral("F"), QStringLiteral("P"), QStringLiteral("2026-05-06"));
    gateway->attendancePage.value =
        fakeWorkerPage(QList<WorkerManagementAttendance>{first, second, other, moved, refused, unchosen}, 6);
    WorkerManagementAttendanceController controller(gateway);
    // Set before the list is read, so the load has to sort it out. X has no row on the page and
    // must go as well.
    controller.setReportSelection({"A", "B", "C", "D", "E", "X"});

    QVERIFY(awaitOutcome(controller.loadInitial()).done);
    QCOMPARE(controller.reportSelection(), QSet<QString>({"A", "B"}));

    // A page read empties the selection first.
    QVERIFY(awaitOutcome(controller.loadPage(controller.query())).done);
    QVERIFY(controller.reportSelection().isEmpty());
}

// A reply that arrives after dispose() must change neither the notifications nor the rows.
void TestWorkerManagementControllers::disposalDropsReplies()
{
    auto gateway = std::make_shared<FakeWorkerGateway>();
    gateway->memberPage.hold = true;
    // Made with new because disposing and deleting are separate steps here: the load is still
    // suspended at dispose(), and the object has to exist until that task has ended.
    auto *controller = new WorkerManagementMemberController(memberQueryAt(1), gateway);
    int notifications = 0;
    connect(controller, &ChangeNotifier::changed, this, [&notifications] { ++notifications; });
    QCoro::Task<void> load = controller->loadPage(memberQueryAt(1));
    // Taken after the load has begun, so a notification for the loading state is already counted.
    const int beforeDispose = notifications;
    controller->dispose();
    gateway->memberPage.held.front().setValue(fakeWorkerPage(membersNamed({"A"}), 1));
    QVERIFY(waitForTask(load));
    QCOMPARE(notifications, beforeDispose);
    QVERIFY(memberIdsOf(*controller).isEmpty());
    delete controller;
}

// No widget is created, so a main without a GUI is enough. The .moc include that follows is needed
// because a class with Q_OBJECT is defined in a .cpp.
APP_TEST_GUILESS_MAIN(TestWorkerManagementControllers)

#include "test_worker_management_controllers.moc"
