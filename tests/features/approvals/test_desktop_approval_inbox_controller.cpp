/*
 * Drives the inbox controller of the desktop approvals, and the task controller beneath it,
 * against a local HTTP service filled from a seed. A test prepares the seed, builds an InboxWorld
 * from it, checks the sign-in and then awaits loads, filters, page changes, cancels, deletes or
 * urges. It compares the rows the controllers hold and also the requests the service recorded,
 * since several rules are about what must not be sent. The seed has to be complete before the
 * world is built; later changes go through service faults or the routes' change call. Delayed
 * replies hold one request open while a second call is made, which is how overlapping work is
 * tested.
 */
#include "core/errors.h"
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"

#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

using ordered_json = nlohmann::ordered_json;

namespace {

// The keys that name a list in calls to both controllers; the same texts serve as taskType when
// desktopRows builds tasks by hand.
const QString inboxWait = QStringLiteral("wait");
const QString inboxDone = QStringLiteral("done");
const QString inboxCopy = QStringLiteral("copy");
const QString inboxMine = QStringLiteral("mine");

// Waiting tasks 1..count of project payments, newest first.
void addWaitingPayments(WorkflowSeed &seed, int count)
{
    // Counting down puts the highest id in front. With a count of 15 the first page of ten runs
    // from 8015 to 8006 and the second from 8005 to 8001.
    for (int index = count; index >= 1; --index) {
        WorkflowFlow flow;
        flow.businessId = std::to_string(8000 + index);
        flow.instanceId = "i" + flow.businessId;
        flow.taskId = "t" + flow.businessId;
        flow.flowCode = "erp_project_payment_add";
        flow.flowName = "项目付款审批";
        // Even indexes belong to applicant 2 and odd ones to applicant 3, so a count of 6 gives
        // three tasks to each and a filter by applicant has something to leave out.
        flow.applicantId = index % 2 == 0 ? "2" : "3";
        flow.applicantName = index % 2 == 0 ? "张伟" : "李娜";
        flow.wait = true;
        addWorkflowFlow(seed, flow);
    }
}

// The task controller and inbox over the local service, signed in.
struct InboxWorld
{
    // The seed is taken by value, so a test can pass a named seed and keep its own. The default is
    // the sample seed, whose own applications 5102, 6601 and 6701 many tests look up by number.
    explicit InboxWorld(WorkflowSeed seed = sampleWorkflowSeed())
        : fixture(LocalService::Protocol::Http)
    {
        // The seed is moved into the routes here, so a change to the caller's seed after this
        // point no longer reaches the service.
        routes = installWorkflowRoutes(fixture.service, std::move(seed));
        // Signing in comes before the scope is taken for the repository. The result is only
        // stored, because a QVERIFY in here would leave the constructor and not the test; tests
        // therefore check signedIn themselves.
        signedIn = fixture.signIn();
        auto repository =
            std::make_shared<const TodoRepository>(TodoApi::of(*fixture.client, fixture.scope()));
        // The task controller is handed to the inbox and also kept as a pointer, so a test can
        // call loadMore on it and then see the new rows through the inbox.
        todo = new TodoController(repository);
        inbox = std::make_unique<DesktopApprovalInboxController>(todo);
    }

    // The last page read of a list, the one-row read of the user's waiting count passed over.
    ServiceRequest lastListRead(const std::string &route) const
    {
        const std::vector<ServiceRequest> reads = fixture.service.requests("GET", route);
        // Walking backwards makes the newest read win, which matters in applicantLookUp, where
        // several filters are applied one after another in the same world.
        for (auto it = reads.rbegin(); it != reads.rend(); ++it) {
            // A read without any pageSize also passes this test, as an empty optional differs from
            // one that holds "1".
            if (it->queryValue("pageSize") != std::optional<std::string>("1")) {
                return *it;
            }
        }
        // Without a matching read a default request is returned, and the caller's comparison of
        // its target or query then fails.
        return ServiceRequest();
    }
    // The pages read of a list, the one-row read of the user's waiting count left out.
    std::size_t listReads(const std::string &route) const
    {
        std::size_t reads = 0;
        for (const ServiceRequest &request : fixture.service.requests("GET", route)) {
            // Adds 0 for a one-row read and 1 for any other, so expected numbers of page reads
            // stay right however often the waiting count is read in between.
            reads += request.queryValue("pageSize") == std::optional<std::string>("1") ? 0 : 1;
        }
        return reads;
    }
    // Looks among the rows the inbox holds at this moment and returns a copy, so a row kept by a
    // test does not follow later reloads. To see a change, call it again. Tests that dereference
    // the result directly depend on the seed containing that business id.
    std::optional<DesktopApprovalTask> mineRow(const QString &businessId) const
    {
        for (const DesktopApprovalTask &task : inbox->tasksOf(inboxMine)) {
            // businessId is optional in the source task; a row without one compares unequal and is
            // passed over.
            if (task.source.businessId == businessId) {
                return task;
            }
        }
        return std::nullopt;
    }
    void loadMine()
    {
        // Uses refresh and not load, because load leaves a list that is already shown as it is.
        awaitOutcome(inbox->refresh(inboxMine));
        // Waits for the loading mark as well, so that a test starts from a settled own list.
        waitUntil([this] { return !inbox->isLoadingOf(inboxMine); });
    }

    // Declared first and so destroyed last: the inbox goes away before the client and the service
    // that its repository was built on.
    ApiFixture fixture;
    // Gives access to the seed behind the running routes; urgeIdsFromHistory uses it to alter a
    // history between two urges.
    std::shared_ptr<WorkflowRoutesState> routes;
    bool signedIn = false;
    TodoController *todo = nullptr;
    std::unique_ptr<DesktopApprovalInboxController> inbox;
};

// Turns the error of a changeMine outcome into the text for the user, so the tests compare
// messages and do not depend on exception types.
QString stateMessage(const std::exception_ptr &error)
{
    return DesktopApprovalInboxController::mineActionError(error);
}

} // namespace

// QtTest runs the slots one by one, and a slot ending in _data supplies the rows for the test of
// the same name. The class has no members and every test builds its own world, so the order of the
// tests does not matter.
class TestDesktopApprovalInboxController final : public QObject
{
    Q_OBJECT

private slots:
    void loadMorePagesUntilTheTotal();
    void hasMoreRules_data();
    void hasMoreRules();
    void refreshDropsTheReplyOfAnEarlierLoad();
    void loadFailureKeepsItemsAndShowsTheError();
    void applicantLookUp();
    void waitingCountIgnoresTheSearch();
    void mineRowsGetTheirApprovers();
    void olderMineReplyIsDropped();
    void pageAboveThePageCountReloads_data();
    void pageAboveThePageCountReloads();
    void pageSizeChangeStartsAtOne();
    void waitingPagedModeTakesOver();
    void changeMineRefusals();
    void cancelAndDeleteOwnApplications();
    void urgeOnePerKey();
    void urgeIdsFromHistory();
    void urgeRefusals();
    void desktopRows();
};

// Takes 23 tasks in pages of 10, 10 and 3, and checks that paging stops by itself once the total
// is reached.
void TestDesktopApprovalInboxController::loadMorePagesUntilTheTotal()
{
    WorkflowSeed seed;
    addWaitingPayments(seed, 23);
    InboxWorld world(seed);
    QVERIFY(world.signedIn);
    for (int page = 1; page <= 3; ++page) {
        awaitOutcome(world.todo->loadMore(inboxWait));
    }
    QCOMPARE(world.todo->itemsOf(inboxWait).size(), 23);
    QCOMPARE(world.todo->totalOf(inboxWait), qint64(23));
    QVERIFY(!world.todo->hasMoreOf(inboxWait));
    // All 23 rows are held by now, so this fourth call must end without a request; the number of
    // page reads stays at 3.
    awaitOutcome(world.todo->loadMore(inboxWait));
    QCOMPARE(world.listReads("/workflow/task/pageByTaskWait"), std::size_t(3));
    QCOMPARE(world.todo->itemsOf(inboxWait).last().businessId,
             std::optional<QString>(QStringLiteral("8001")));
    // A key that names no list is answered with no rows and a total of 0, not with a failure.
    QVERIFY(world.todo->itemsOf(QStringLiteral("other")).isEmpty());
    QCOMPARE(world.todo->totalOf(QStringLiteral("other")), qint64(0));
}

// More is to come only if the page brought rows and fewer are held than the total: 10 of 10 ends,
// 10 of 11 goes on. The replies travel as JSON text, a column type QtTest takes as it is, and the
// test parses them back.
void TestDesktopApprovalInboxController::hasMoreRules_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("hasMore");
    const auto rows = [](int count) {
        // Starting from an explicit array makes rows(0) an empty list; a default JSON value would
        // be null.
        ordered_json list = ordered_json::array();
        for (int index = 0; index < count; ++index) {
            list.push_back({{"id", std::to_string(index)}, {"businessId", std::to_string(index)}});
        }
        return list;
    };
    QTest::newRow("ten of ten")
        << QString::fromStdString(ordered_json({{"code", 200}, {"total", 10}, {"rows", rows(10)}}).dump())
        << false;
    // An empty page ends the paging even though the total claims 5 rows, otherwise the list would
    // keep offering a next page that brings nothing.
    QTest::newRow("none of five")
        << QString::fromStdString(ordered_json({{"code", 200}, {"total", 5}, {"rows", rows(0)}}).dump())
        << false;
    QTest::newRow("ten of eleven")
        << QString::fromStdString(ordered_json({{"code", 200}, {"total", 11}, {"rows", rows(10)}}).dump())
        << true;
}

void TestDesktopApprovalInboxController::hasMoreRules()
{
    QFETCH(QString, reply);
    WorkflowSeed seed;
    // A fixed reply under its method and route lets the total and the rows disagree, which the
    // case with no rows and a total of 5 needs.
    seed.replies["GET /workflow/task/pageByTaskFinish"] = ordered_json::parse(reply.toStdString());
    InboxWorld world(seed);
    QVERIFY(world.signedIn);
    awaitOutcome(world.todo->loadMore(inboxDone));
    // QTEST compares with the column of that name in the current data row.
    QTEST(world.todo->hasMoreOf(inboxDone), "hasMore");
}

// A reset list must ignore what was asked for before the reset. With 15 tasks the late page holds
// 8005 to 8001: appended it would give 15 rows, and put in place of the first page it would show
// 8005 on top.
void TestDesktopApprovalInboxController::refreshDropsTheReplyOfAnEarlierLoad()
{
    WorkflowSeed seed;
    addWaitingPayments(seed, 15);
    InboxWorld world(seed);
    QVERIFY(world.signedIn);
    awaitOutcome(world.todo->loadMore(inboxWait));
    QCOMPARE(world.todo->itemsOf(inboxWait).size(), 10);
    // The delay keeps the second page under way while the refresh starts; without it the page
    // could arrive first and there would be no overlap to test.
    world.fixture.service.fault("GET", "/workflow/task/pageByTaskWait", Fault::delay(400));
    auto late = world.todo->loadMore(inboxWait);
    QVERIFY(world.todo->isLoadingOf(inboxWait));
    // The refresh resets the tab; the late second page must not be appended to the new first page.
    auto refreshed = world.todo->refresh(inboxWait);
    QVERIFY(waitForTask(late));
    QVERIFY(waitForTask(refreshed));
    QVERIFY(waitUntil(
        [&] { return !world.todo->isLoadingOf(inboxWait) && world.todo->itemsOf(inboxWait).size() == 10; }));
    // A reply accepted too late could still change a list that looks settled, so the event loop
    // runs on for a moment before the rows are compared again.
    QTest::qWait(100);
    QCOMPARE(world.todo->itemsOf(inboxWait).size(), 10);
    QCOMPARE(world.todo->itemsOf(inboxWait).first().businessId,
             std::optional<QString>(QStringLiteral("8015")));
}

// A failed further page leaves the rows in place next to the error, while a list whose very first
// load fails stays empty and does not count as loaded.
void TestDesktopApprovalInboxController::loadFailureKeepsItemsAndShowsTheError()
{
    WorkflowSeed seed;
    addWaitingPayments(seed, 12);
    InboxWorld world(seed);
    QVERIFY(world.signedIn);
    // This load brings 10 of the 12 tasks. The inbox and the task controller share the list, so
    // the loadMore below asks for the remaining page and runs into the fault.
    awaitOutcome(world.inbox->load(inboxWait));
    QVERIFY(world.inbox->isLoaded(inboxWait));
    world.fixture.service.fault("GET", "/workflow/task/pageByTaskWait", Fault::envelopeCode(500, "引擎忙"));
    awaitOutcome(world.todo->loadMore(inboxWait));
    QCOMPARE(world.inbox->errorOf(inboxWait), std::optional<QString>(QStringLiteral("引擎忙")));
    QCOMPARE(world.inbox->tasksOf(inboxWait).size(), 10);

    world.fixture.service.fault("GET", "/workflow/task/pageByTaskCopy", Fault::envelopeCode(500, "抄送失败"));
    awaitOutcome(world.inbox->load(inboxCopy));
    QCOMPARE(world.inbox->errorOf(inboxCopy), std::optional<QString>(QStringLiteral("抄送失败")));
    QVERIFY(world.inbox->tasksOf(inboxCopy).isEmpty());
    QVERIFY(!world.inbox->isLoaded(inboxCopy));
}

// An applicant typed as text is first looked up among the users, and the ids found then narrow the
// task list. The test covers a match by nick name, one by login name, no match, and a failed
// look-up; in the last two the task list must not be read at all.
void TestDesktopApprovalInboxController::applicantLookUp()
{
    WorkflowSeed seed = sampleWorkflowSeed();
    addWaitingPayments(seed, 6);
    InboxWorld world(seed);
    QVERIFY(world.signedIn);
    DesktopApprovalFilter filter;
    filter.applicant = QStringLiteral("张伟");
    awaitOutcome(world.inbox->applyWaitingFilter(filter));
    // Applying a waiting filter also turns the list to numbered pages, without a loadWaiting
    // before it.
    QVERIFY(world.inbox->isWaitingPaged());
    QVERIFY(!world.inbox->tasksOf(inboxWait).isEmpty());
    for (const DesktopApprovalTask &task : world.inbox->tasksOf(inboxWait)) {
        QCOMPARE(task.applicant, QStringLiteral("张伟"));
    }
    // The raw target is searched, so the brackets of createByIds[] are checked as they were sent.
    // The keyword itself must not appear as a parameter of the task list.
    const std::string target = world.lastListRead("/workflow/task/pageByTaskWait").target;
    QVERIFY2(target.find("createByIds[]=2") != std::string::npos, target.c_str());
    QVERIFY(target.find("applicant") == std::string::npos);
    // The keyword is looked up by nick name and by login name apart: the service matches every filter.
    const std::vector<ServiceRequest> lookUps = world.fixture.service.requests("GET", "/system/user/list");
    // The two are asked side by side, so they may arrive in either order.
    QCOMPARE(lookUps.size(), std::size_t(2));
    // Picks out the request that carries nickName. If neither did, byNick would be the second
    // request and the comparison of its missing value would fail.
    const bool nickFirst = lookUps.at(0).queryValue("nickName").has_value();
    const ServiceRequest &byNick = lookUps.at(nickFirst ? 0 : 1);
    const ServiceRequest &byUser = lookUps.at(nickFirst ? 1 : 0);
    QCOMPARE(byNick.queryValue("nickName"), std::optional<std::string>("张伟"));
    QVERIFY(!byNick.queryValue("userName"));
    QCOMPARE(byUser.queryValue("userName"), std::optional<std::string>("张伟"));
    QVERIFY(!byUser.queryValue("nickName"));

    // A login name finds its user as well.
    filter.applicant = QStringLiteral("zhangwei");
    awaitOutcome(world.inbox->applyWaitingFilter(filter));
    QVERIFY(!world.inbox->tasksOf(inboxWait).isEmpty());
    const std::string byLogin = world.lastListRead("/workflow/task/pageByTaskWait").target;
    QVERIFY2(byLogin.find("createByIds[]=2") != std::string::npos, byLogin.c_str());

    // Counted after two filters that did read the list. A keyword without any user must end here:
    // a read sent without creator ids would not be narrowed by applicant.
    const std::size_t readsBefore = world.listReads("/workflow/task/pageByTaskWait");
    filter.applicant = QStringLiteral("无此人");
    awaitOutcome(world.inbox->applyWaitingFilter(filter));
    QVERIFY(world.inbox->tasksOf(inboxWait).isEmpty());
    QCOMPARE(world.inbox->totalOf(inboxWait), qint64(0));
    // Finding nobody is an ordinary empty result; the failed look-up further down gives the same
    // empty list but sets the error.
    QVERIFY(!world.inbox->errorOf(inboxWait));
    QCOMPARE(world.listReads("/workflow/task/pageByTaskWait"), readsBefore);

    world.fixture.service.fault("GET", "/system/user/list", Fault::envelopeCode(500, "用户服务不可用"));
    filter.applicant = QStringLiteral("张伟");
    awaitOutcome(world.inbox->applyWaitingFilter(filter));
    QCOMPARE(world.inbox->errorOf(inboxWait), std::optional<QString>(QStringLiteral("用户服务不可用")));
    QVERIFY(world.inbox->tasksOf(inboxWait).isEmpty());
    QCOMPARE(world.listReads("/workflow/task/pageByTaskWait"), readsBefore);
}

// The sidebar counts the user's waiting tasks: a search narrows the list, never that count.
void TestDesktopApprovalInboxController::waitingCountIgnoresTheSearch()
{
    WorkflowSeed seed = sampleWorkflowSeed();
    addWaitingPayments(seed, 6);
    InboxWorld world(seed);
    QVERIFY(world.signedIn);
    awaitOutcome(world.inbox->loadWaiting());
    // Taken while no filter is set, so the total and the waiting count have to agree; the later
    // steps compare with this number.
    const qint64 all = world.inbox->totalOf(inboxWait);
    QVERIFY(all > 0);
    QCOMPARE(world.inbox->waitingCount(), all);
    DesktopApprovalFilter filter;
    filter.applicant = QStringLiteral("张伟");
    awaitOutcome(world.inbox->applyWaitingFilter(filter));
    // The filter drops the other applicant's tasks, so the total falls, while the count comes from
    // its own one-row read and stays.
    QVERIFY(world.inbox->totalOf(inboxWait) < all);
    QCOMPARE(world.inbox->waitingCount(), all);
    // A count that cannot be read keeps the one read before.
    world.fixture.service.fault("GET", "/workflow/task/pageByTaskWait", Fault::envelopeCode(500, "引擎忙"));
    awaitOutcome(world.inbox->applyWaitingFilter(filter));
    QCOMPARE(world.inbox->waitingCount(), all);
    // Removing the fault and the filter together must lead back to the number read at the start.
    world.fixture.service.clearFaults();
    awaitOutcome(world.inbox->applyWaitingFilter(DesktopApprovalFilter()));
    QCOMPARE(world.inbox->waitingCount(), all);
}

// The own list arrives without approvers; they are filled in afterwards from the history of each
// waiting row. 6701 has two open approvers, which are joined into one text.
void TestDesktopApprovalInboxController::mineRowsGetTheirApprovers()
{
    WorkflowSeed seed = sampleWorkflowSeed();
    // An own waiting application whose history has no open node.
    seed.histories["1003"]["list"] = ordered_json::array();
    InboxWorld world(seed);
    QVERIFY(world.signedIn);
    awaitOutcome(world.inbox->load(inboxMine));
    QVERIFY(world.inbox->isLoaded(inboxMine));
    // load may end before the histories have been read, so the row is fetched anew on each turn
    // until the names are there.
    QVERIFY(waitUntil([&] {
        const auto row = world.mineRow(QStringLiteral("6701"));
        return row && row->currentApprovers == QStringLiteral("李娜、王芳");
    }));
    QCOMPARE(world.mineRow(QStringLiteral("6701"))->currentNode,
             std::optional<QString>(QStringLiteral("财务审批")));
    // An unset optional does not equal an empty QString, so this waits until the history has been
    // read and found without an open node. A row still waiting for its history would not pass.
    QVERIFY(waitUntil([&] { return world.mineRow(QStringLiteral("1003"))->currentNode == QString(); }));
    QCOMPARE(world.mineRow(QStringLiteral("1003"))->currentApprovers, QString());
    // Only waiting applications read their history.
    QCOMPARE(world.fixture.service.requestCount("GET", "/workflow/instance/flowHisTaskList/5102"),
             std::size_t(0));
}

// Two loads of the own list overlap, first without and then with a filter on the flow name. The
// rows must be those of the second, whichever reply arrives last.
void TestDesktopApprovalInboxController::olderMineReplyIsDropped()
{
    InboxWorld world;
    QVERIFY(world.signedIn);
    world.fixture.service.fault("GET", "/workflow/instance/pageByCurrent", Fault::delay(400));
    auto first = world.inbox->refresh(inboxMine);
    DesktopApprovalFilter filter;
    filter.flowName = QStringLiteral("报销");
    auto second = world.inbox->applyFilter(filter, inboxMine);
    QVERIFY(waitForTask(first));
    QVERIFY(waitForTask(second));
    QVERIFY(waitUntil([&] { return !world.inbox->isLoadingOf(inboxMine); }));
    // Leaves time for a reply of the first load to do harm; if it were taken, the list would hold
    // more than the one reimbursement.
    QTest::qWait(100);
    const QList<DesktopApprovalTask> rows = world.inbox->tasksOf(inboxMine);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().source.businessId, std::optional<QString>(QStringLiteral("6601")));
    // The dropped reply's waiting rows never read their approvers.
    QCOMPARE(world.fixture.service.requestCount("GET", "/workflow/instance/flowHisTaskList/6701"),
             std::size_t(0));
}

// With ten rows a page, 12 matches fill two pages, so a request for page 3 has to end on page 2.
// No match at all ends on page 1, not on page 0.
void TestDesktopApprovalInboxController::pageAboveThePageCountReloads_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("page");
    QTest::newRow("twelve left at page three") << 12 << 2;
    QTest::newRow("none left") << 0 << 1;
}

void TestDesktopApprovalInboxController::pageAboveThePageCountReloads()
{
    QFETCH(int, count);
    WorkflowSeed seed;
    for (int index = 1; index <= 30; ++index) {
        WorkflowFlow flow;
        flow.businessId = std::to_string(9000 + index);
        flow.instanceId = "i" + flow.businessId;
        flow.taskId = "t" + flow.businessId;
        flow.flowCode = "erp_reimbursement_add";
        // Only the name tells the flows apart: the filter finds the first count of them and leaves
        // out the other 30 - count.
        flow.flowName = index <= count ? "报销审批" : "付款审批";
        flow.done = true;
        addWorkflowFlow(seed, flow);
    }
    InboxWorld world(seed);
    QVERIFY(world.signedIn);
    // Page 3 is full while all 30 flows are listed, so the later move to another page comes from
    // the filter alone.
    awaitOutcome(world.inbox->setHistoryPage(inboxDone, 3, 10));
    QCOMPARE(world.inbox->historyPage(inboxDone), 3);
    QCOMPARE(world.inbox->tasksOf(inboxDone).size(), 10);
    DesktopApprovalFilter filter;
    filter.flowName = QStringLiteral("报销");
    world.inbox->historyFilter(inboxDone);
    // The filter keeps the page where it was, as a page change after the filter would.
    awaitOutcome(world.inbox->applyFilter(filter, inboxDone));
    // Under the filter page 3 lies beyond the end. The controller learns this from the total in
    // the reply and has to load the last existing page; the wait below covers that second read.
    awaitOutcome(world.inbox->setHistoryPage(inboxDone, 3, 10));
    QVERIFY(waitUntil([&] { return !world.inbox->isLoadingOf(inboxDone); }));
    QTEST(world.inbox->historyPage(inboxDone), "page");
    QCOMPARE(world.inbox->totalOf(inboxDone), qint64(count));
    // Page 2 of 12 rows holds the 2 that are left after the first ten.
    QCOMPARE(world.inbox->tasksOf(inboxDone).size(), count == 0 ? 0 : 2);
}

// A page number means nothing under another page size: page 4 exists for 45 tasks at 10 a page,
// but at 20 a page there are just three. A new size therefore starts at page 1, whatever page was
// asked for with it.
void TestDesktopApprovalInboxController::pageSizeChangeStartsAtOne()
{
    WorkflowSeed seed;
    addWaitingPayments(seed, 45);
    InboxWorld world(seed);
    QVERIFY(world.signedIn);
    awaitOutcome(world.inbox->loadWaiting());
    awaitOutcome(world.inbox->setWaitingPage(4, 10));
    QCOMPARE(world.inbox->waitingPage(), 4);
    awaitOutcome(world.inbox->setWaitingPage(4, 20));
    QCOMPARE(world.inbox->waitingPage(), 1);
    QCOMPARE(world.inbox->waitingPageSize(), 20);
    QCOMPARE(world.inbox->tasksOf(inboxWait).size(), 20);
    // This takes the newest waiting read without leaving out the count reads, so it also shows
    // that the page read came last.
    const ServiceRequest request =
        world.fixture.service.requests("GET", "/workflow/task/pageByTaskWait").back();
    QCOMPARE(request.queryValue("pageNum"), std::optional<std::string>("1"));
    QCOMPARE(request.queryValue("pageSize"), std::optional<std::string>("20"));
    // A page below the first is raised to 1.
    awaitOutcome(world.inbox->setWaitingPage(0, 20));
    QCOMPARE(world.inbox->waitingPage(), 1);
}

// The waiting list can be loaded in two ways: it grows by loadMore until loadWaiting switches it
// to numbered pages. From then on tasksOf gives one page only, and refresh reloads that page
// instead of starting over.
void TestDesktopApprovalInboxController::waitingPagedModeTakesOver()
{
    WorkflowSeed seed;
    addWaitingPayments(seed, 25);
    InboxWorld world(seed);
    QVERIFY(world.signedIn);
    awaitOutcome(world.inbox->load(inboxWait));
    QVERIFY(!world.inbox->isWaitingPaged());
    QCOMPARE(world.inbox->tasksOf(inboxWait).size(), 10);
    awaitOutcome(world.todo->loadMore(inboxWait));
    QCOMPARE(world.inbox->tasksOf(inboxWait).size(), 20);
    // A shown list loads once; refresh reloads it.
    awaitOutcome(world.inbox->load(inboxWait));
    // Two reads, one for the first load and one for loadMore; the repeated load added none.
    QCOMPARE(world.listReads("/workflow/task/pageByTaskWait"), std::size_t(2));

    // The waiting page's first load switches the list to its own paging.
    awaitOutcome(world.inbox->loadWaiting());
    QVERIFY(world.inbox->isWaitingPaged());
    awaitOutcome(world.inbox->setWaitingPage(3, 10));
    // Page 3 of 25 tasks holds the last 5, where the growing list would have shown 25 rows after
    // three loads.
    QCOMPARE(world.inbox->tasksOf(inboxWait).size(), 5);
    QCOMPARE(world.inbox->totalOf(inboxWait), qint64(25));
    awaitOutcome(world.inbox->refresh(inboxWait));
    QCOMPARE(world.inbox->waitingPage(), 3);
    QCOMPARE(world.inbox->tasksOf(inboxWait).size(), 5);
}

// The second argument of changeMine chooses the action: false cancels and true deletes. A waiting
// application can be cancelled but not deleted, a returned one the other way round. A change that
// is not possible is refused without a request.
void TestDesktopApprovalInboxController::changeMineRefusals()
{
    InboxWorld world;
    QVERIFY(world.signedIn);
    world.loadMine();
    const std::optional<DesktopApprovalTask> returned = world.mineRow(QStringLiteral("5102"));
    const std::optional<DesktopApprovalTask> waiting = world.mineRow(QStringLiteral("6701"));
    QVERIFY(returned && waiting);
    QVERIFY(!world.inbox->canCancelMine(*returned));
    QVERIFY(world.inbox->canDeleteMine(*returned));
    QVERIFY(world.inbox->canCancelMine(*waiting));
    QVERIFY(!world.inbox->canDeleteMine(*waiting));

    // Taken before both refusals, so the equal number afterwards proves that they were decided
    // here and not by the service.
    const std::size_t before = world.fixture.service.requestCount();
    const auto cancelReturned = awaitOutcome(world.inbox->changeMine(*returned, false));
    QCOMPARE(stateMessage(cancelReturned.error), QStringLiteral("流程状态已变化，请刷新后重试"));
    // The copy is still a waiting application and differs only in its id, so the refusal can only
    // come from the row not being in the list.
    DesktopApprovalTask gone = *waiting;
    gone.id = QStringLiteral("not-listed");
    const auto cancelGone = awaitOutcome(world.inbox->changeMine(gone, false));
    QCOMPARE(stateMessage(cancelGone.error), QStringLiteral("流程状态已变化，请刷新后重试"));
    QCOMPARE(world.fixture.service.requestCount(), before);

    world.fixture.service.fault("PUT", "/workflow/instance/cancelProcessApply", Fault::delay(300));
    auto running = world.inbox->changeMine(*waiting, false);
    // The mark is set as soon as changeMine returns its task, long before the delayed reply.
    QVERIFY(world.inbox->isChangingMine());
    // Deleting 5102 would be allowed by itself; it is refused, with another text, because a change
    // is still running.
    const auto second = awaitOutcome(world.inbox->changeMine(*returned, true));
    QCOMPARE(stateMessage(second.error), QStringLiteral("当前操作不可用"));
    QVERIFY(waitForTask(running));
    QVERIFY(!world.inbox->isChangingMine());
}

// Follows both changes through to the list: a cancelled application stays there with a new status,
// a deleted one disappears.
void TestDesktopApprovalInboxController::cancelAndDeleteOwnApplications()
{
    InboxWorld world;
    QVERIFY(world.signedIn);
    world.loadMine();
    const auto cancelled =
        awaitOutcome(world.inbox->changeMine(*world.mineRow(QStringLiteral("6701")), false));
    QVERIFY2(!cancelled.error, qPrintable(failureMessage(cancelled.error)));
    // The list may still be reloading when the change ends, so the new state is looked up only
    // after the loading mark is gone.
    QVERIFY(waitUntil([&] { return !world.inbox->isLoadingOf(inboxMine); }));
    QCOMPARE(world.mineRow(QStringLiteral("6701"))->source.flowStatus,
             std::optional<QString>(QStringLiteral("cancel")));

    const auto removed = awaitOutcome(world.inbox->changeMine(*world.mineRow(QStringLiteral("5102")), true));
    QVERIFY2(!removed.error, qPrintable(failureMessage(removed.error)));
    QVERIFY(waitUntil([&] { return !world.inbox->isLoadingOf(inboxMine); }));
    QVERIFY(!world.mineRow(QStringLiteral("5102")));

    // The instance id is part of the path, hence the wildcard. The failed delete has to show the
    // inbox's own text for it.
    world.fixture.service.fault("DELETE", "/workflow/instance/deleteByInstanceIds/*",
                                Fault::envelopeCode(500, ""));
    const auto failed = awaitOutcome(world.inbox->changeMine(*world.mineRow(QStringLiteral("6601")), true));
    QCOMPARE(stateMessage(failed.error), QStringLiteral("删除失败，请重试"));
    // The mark must clear after a failure too, since changeMine refuses every new change while it
    // is set.
    QVERIFY(!world.inbox->isChangingMine());
}

// While one urge for a task is under way, a second one for the same task is answered at once. That
// answer is a result with succeeded false and a message, not an error, and the service sees one
// POST only.
void TestDesktopApprovalInboxController::urgeOnePerKey()
{
    InboxWorld world;
    QVERIFY(world.signedIn);
    world.loadMine();
    const DesktopApprovalTask waiting = *world.mineRow(QStringLiteral("6701"));
    QVERIFY(world.inbox->reminders().canUrge(waiting));
    world.fixture.service.fault("POST", "/workflow/task/urgeTask", Fault::delay(300));
    auto first = world.inbox->reminders().urge(waiting);
    QVERIFY(world.inbox->reminders().isSubmitting(waiting));
    const auto second = awaitOutcome(world.inbox->reminders().urge(waiting));
    QVERIFY(second.value && !second.value->succeeded);
    QCOMPARE(second.value->message, std::optional<QString>(QStringLiteral("催办请求正在提交")));
    QVERIFY(waitForTask(first));
    const auto result = awaitOutcome(std::move(first));
    QVERIFY(!world.inbox->reminders().isSubmitting(waiting));
    QCOMPARE(world.fixture.service.requestCount("POST", "/workflow/task/urgeTask"), std::size_t(1));
    const ordered_json body = world.fixture.service.requests("POST", "/workflow/task/urgeTask").back().json();
    // The message names the application and its current node; urgeRefusals shows the words used if
    // a task has neither.
    QCOMPARE(QString::fromStdString(body["message"].get<std::string>()),
             QStringLiteral("您有一条【综合付款】在【财务审批】等待审批，请及时处理。"));
}

void TestDesktopApprovalInboxController::urgeIdsFromHistory()
{
    InboxWorld world;
    QVERIFY(world.signedIn);
    world.loadMine();
    DesktopApprovalTask waiting = *world.mineRow(QStringLiteral("6701"));
    // Without a task id on the row, the urge has to take the ids from the open nodes of the flow's
    // history.
    waiting.source.taskId.reset();
    const auto urged = awaitOutcome(world.inbox->reminders().urge(waiting));
    QVERIFY(urged.value);
    QVERIFY2(urged.value->succeeded, qPrintable(urged.value->message.value_or(QString())));
    const ordered_json body = world.fixture.service.requests("POST", "/workflow/task/urgeTask").back().json();
    QVERIFY(body["taskIdList"].is_array() && !body["taskIdList"].empty());

    // A history that belongs to another flow instance is refused, and no urge is sent.
    world.routes->change([](WorkflowSeed &seed) { seed.histories["6701"]["instanceId"] = "other"; });
    const auto refused = awaitOutcome(world.inbox->reminders().urge(waiting));
    QCOMPARE(refused.value->message, std::optional<QString>(QStringLiteral("审批记录与当前流程实例不一致")));
    // The matching instance id is put back together with the empty list, so that the next refusal
    // comes from the missing tasks and not again from the instance.
    world.routes->change([](WorkflowSeed &seed) {
        seed.histories["6701"]["instanceId"] = "1861000000000006701";
        seed.histories["6701"]["list"] = ordered_json::array();
    });
    const auto none = awaitOutcome(world.inbox->reminders().urge(waiting));
    QCOMPARE(none.value->message, std::optional<QString>(QStringLiteral("未找到当前待办任务，请刷新后重试")));
    // Three urges were made but one POST was sent, as both refusals fell before it.
    QCOMPARE(world.fixture.service.requestCount("POST", "/workflow/task/urgeTask"), std::size_t(1));
    // The task controller keeps the text of the latest failed urge, so the earlier text about the
    // instance is gone.
    QCOMPARE(world.todo->urgeError(),
             std::optional<QString>(QStringLiteral("未找到当前待办任务，请刷新后重试")));
}

// Covers urges that cannot be sent: one for another person's application and one for a task that
// names neither a task id nor a business id.
void TestDesktopApprovalInboxController::urgeRefusals()
{
    InboxWorld world;
    QVERIFY(world.signedIn);
    world.loadMine();
    awaitOutcome(world.inbox->load(inboxWait));
    // The row comes from the waiting list, where the user is the approver and not the applicant.
    const DesktopApprovalTask notMine = world.inbox->tasksOf(inboxWait).first();
    const auto refused = awaitOutcome(world.inbox->reminders().urge(notMine));
    QCOMPARE(refused.value->message, std::optional<QString>(QStringLiteral("当前申请暂无可催办任务")));
    DesktopApprovalTask anonymous = *world.mineRow(QStringLiteral("6701"));
    // Both ids have to go: with the business id left, the task ids could still be read from the
    // history, as urgeIdsFromHistory shows.
    anonymous.source.taskId.reset();
    anonymous.source.businessId.reset();
    QVERIFY(!world.inbox->reminders().canUrge(anonymous));
    // Calls the task controller directly, past the check in reminders; it answers with a plain
    // false and sends nothing.
    const auto noIdentity = awaitOutcome(world.todo->urge(anonymous.source));
    QCOMPARE(noIdentity.value, std::optional<bool>(false));
    QCOMPARE(world.fixture.service.requestCount("POST", "/workflow/task/urgeTask"), std::size_t(0));
    QCOMPARE(DesktopApprovalUrgeResult::failed().message,
             std::optional<QString>(QStringLiteral("催办失败，请重试")));
    QCOMPARE(TodoController::buildUrgeMessage(ApprovalTask()),
             QStringLiteral("您有一条【审批申请】在【当前节点】等待审批，请及时处理。"));
}

// Checks how a task becomes a desktop row: its title, its applicant and the entry to its detail
// page, or the reason why it has none.
void TestDesktopApprovalInboxController::desktopRows()
{
    InboxWorld world;
    QVERIFY(world.signedIn);
    awaitOutcome(world.inbox->load(inboxWait));
    awaitOutcome(world.inbox->load(inboxDone));
    world.loadMine();
    for (const DesktopApprovalTask &task : world.inbox->tasksOf(inboxWait)) {
        // A row must have an entry or an error text, so a card that cannot be opened can always
        // say why.
        QVERIFY2(task.detailEntry || task.detailEntryError, qPrintable(task.id));
        QVERIFY(!task.cardTitle().isEmpty());
    }
    ApprovalTask bare;
    bare.id = QStringLiteral("1");
    bare.taskType = inboxWait;
    bare.title = QStringLiteral("项目付款");
    bare.applicantName = QStringLiteral("张伟");
    bare.businessId = QStringLiteral("5101");
    const DesktopApprovalTask row = DesktopApprovalTask::fromApprovalTask(bare);
    QCOMPARE(row.cardTitle(), QStringLiteral("张伟发起的项目付款"));
    // Only the id is removed from a task that converted well before, and the entry is replaced by
    // the error text.
    bare.id.clear();
    const DesktopApprovalTask broken = DesktopApprovalTask::fromApprovalTask(bare);
    QVERIFY(!broken.detailEntry);
    QCOMPARE(broken.detailEntryError, std::optional<QString>(QStringLiteral("详情入口缺少完整业务身份")));
    // Without an applicant name the list decides the word shown: the user in the own list, an
    // unnamed somebody in the copy list.
    bare.taskType = inboxMine;
    bare.applicantName.clear();
    QCOMPARE(DesktopApprovalTask::fromApprovalTask(bare).applicant, QStringLiteral("我"));
    bare.taskType = inboxCopy;
    QCOMPARE(DesktopApprovalTask::fromApprovalTask(bare).applicant, QStringLiteral("有人"));

    const std::optional<DesktopApprovalTask> own = world.mineRow(QStringLiteral("6701"));
    QVERIFY(own && own->isMine() && own->isWaiting());
    QCOMPARE(own->detailEntry->type(), ApprovalDetailEntryType::instance);
    const auto entry = awaitOutcome(world.inbox->resolveDetailEntry(*own));
    // Two optionals lie inside each other: the outer says that the call gave a result, the inner
    // that an entry was found. Both have to be set before the entry is read below.
    QVERIFY2(entry.value && entry.value->has_value(), qPrintable(failureMessage(entry.error)));
    QCOMPARE((*entry.value)->businessId(), QStringLiteral("6701"));
}

// The class with Q_OBJECT is declared in this source and not in a header, so the moc output has to
// be included right after it.
APP_TEST_GUILESS_MAIN(TestDesktopApprovalInboxController)
#include "test_desktop_approval_inbox_controller.moc"
