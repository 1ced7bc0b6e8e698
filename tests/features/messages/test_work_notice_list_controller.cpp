/*
 * Runs SystemNotificationController through its paging, read marking, approval actions and detail
 * opening, and checks both the state it shows and the requests it sent. The detail target tests
 * give it no repository and a scripted task reader; the list tests seed a MessageTestWorld and
 * count the requests its service received. Each coroutine is driven to its end by awaitOutcome.
 * Where two calls must overlap, the first task is kept unawaited, the second is run meanwhile, and
 * only then is the first awaited. Faults are set before the request they shape, since the order of
 * the calls decides which request meets them.
 */
#include "core/async/shared_result.h"
#include "core/errors.h"
#include "core/state/workbench_summary_sync.h"
#include "features/messages/system_notification_controller.h"

#include "message_test_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// Shared between a test and the reader coroutine, so the test can set the answer beforehand and
// look afterwards at what was asked.
struct TaskDetailScript
{
    // Left empty, it makes the read throw instead of answering.
    std::optional<TaskDetailVo> detail;
    // The task ids in the order they were asked for; the size is the number of reads.
    QStringList asked;
    // When set, the answer waits for it.
    std::optional<SharedResult<void>> gate;
};

// Both parameters are taken by value: they then live in the coroutine frame and survive the wait
// at the gate, whatever the caller does with its own copies.
QCoro::Task<TaskDetailVo> scriptedTaskDetail(std::shared_ptr<TaskDetailScript> script, QString taskId)
{
    // Recorded before the gate, so a read that is still waiting is counted too.
    script->asked.append(taskId);
    if (script->gate) {
        // The test completes script->gate while this copy is awaited, so the two must share one
        // result. The copy also stays in the frame if the script's gate is replaced during the
        // wait.
        const SharedResult<void> gate = *script->gate;
        co_await gate;
    }
    // Looked at only after the gate, so the answer is the one the script holds when the wait ends.
    if (!script->detail) {
        // The "task detail read fails" row expects exactly this message to reach the error
        // receiver.
        throw ApiException(QStringLiteral("获取任务详情失败"), std::nullopt, 500);
    }
    co_return *script->detail;
}

ApprovalTaskDetailReader readerOf(std::shared_ptr<TaskDetailScript> script)
{
    // The lambda holds the script by shared_ptr, so the script lives as long as the controller's
    // reader. It is no coroutine itself: it hands its capture on as a parameter, and a suspended
    // read does not depend on the closure.
    return [script](QString taskId) { return scriptedTaskDetail(script, std::move(taskId)); };
}

// Notices are built from JSON text, so the tests also depend on how fromJson maps and trims the
// service's fields.
WorkNoticeItem noticeFromJson(const QByteArray &json)
{
    return WorkNoticeItem::fromJson(JsonText::parse(json));
}

// Turns a target into a word that test rows can state. "business" is the fallback: a further
// alternative added to the variant would be reported as business until it gets a branch here.
QString kindOf(const std::optional<WorkNoticeDetailTarget> &target)
{
    if (!target) {
        return QStringLiteral("none");
    }
    if (std::holds_alternative<WorkNoticeMenuDetailTarget>(*target)) {
        return QStringLiteral("menu");
    }
    if (std::holds_alternative<WorkNoticeApprovalDetailTarget>(*target)) {
        return QStringLiteral("approval");
    }
    return QStringLiteral("business");
}

} // namespace

// Qt Test runs the private slots as tests in the order of declaration; a slot ending in _data
// supplies the rows for the test of the same name and is not run as a test itself.
class TestWorkNoticeListController final : public QObject
{
    Q_OBJECT

private slots:
    void detailTargets_data();
    void detailTargets();
    void businessEntryCarriesTheNoticeWording();
    void targetOfAStaleRequestIsDropped();
    void pendingPagingCountsServiceRows();
    void pageWithoutNoticesEndsPaging();
    void hydrationReadsAtMostEightOneAtATime();
    void markReadOncePerNoticeRetriedAfterFailure();
    void openingUnderAFilter_data();
    void openingUnderAFilter();
    void markAllReadUnderUnreadEmptiesTheList();
    void oneActionPerNotice();
    void actionAnsweredWithoutNoticeReloadsIt();
    void failedActionReloadsAndFreesTheNotice();
    void newerLoadWins();
    void olderSummaryReadIsNotApplied();
    void businessTypesNarrowToApprovals();
};

// Each row streams its values in the order of the columns below, so a new column needs a value at
// the same place in every row. An empty expected id means the target carries none.
void TestWorkNoticeListController::detailTargets_data()
{
    QTest::addColumn<QByteArray>("notice");
    // The task detail the loader answers: its task id, business id and type; none fails the read.
    QTest::addColumn<QStringList>("taskDetail");
    // One of the words returned by kindOf.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("businessId");
    QTest::addColumn<QString>("taskId");
    QTest::addColumn<QString>("menuKey");
    QTest::addColumn<QString>("memberId");
    // Empty means that nothing may be reported, not that the message goes unchecked.
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("taskDetailReads");

    // With no entries the script gets no detail. A read made by mistake would therefore throw, and
    // it would also break the expected count of 0.
    const QStringList none;
    QTest::newRow("workflow with business identity: no task read")
        << QByteArray(R"({"noticeId":"n1","noticeType":"workflow","businessId":"5101",
                        "businessType":"project_payment"})")
        << none << "business"
        << "5101"
        << ""
        << ""
        << ""
        << "" << 0;
    // There is no businessType here: the flowCode is enough to tell the business. The task id t9
    // turns the entry from a business entry into a task entry.
    QTest::newRow("pending approval with a task: task entry of the business")
        << QByteArray(R"({"noticeId":"n1","noticeType":"approval","businessId":"5101",
                        "workflowTaskId":"t9","flowCode":"erp_project_payment_add"})")
        << none << "business"
        << "5101"
        << "t9"
        << ""
        << ""
        << "" << 0;
    // targetParams arrives as a string holding JSON, hence the escaped quotes. Its businessId 5102
    // replaces the notice's own 1, and its type supplies the business type the notice lacks.
    QTest::newRow("target parameters win over the notice's fields")
        << QByteArray(R"({"noticeId":"n1","scene":"workflow_wait","businessId":"1",
                        "targetParams":"{\"businessId\":\"5102\",\"type\":\"admin_payment\"}"})")
        << none << "business"
        << "5102"
        << ""
        << ""
        << ""
        << "" << 0;
    // The notice has no business id, so the reader is asked once for t9. The detail names the same
    // task and business 5101, and both end up in the approval target.
    QTest::newRow("task only: resolved through the task detail")
        << QByteArray(R"({"noticeId":"n1","noticeType":"workflow","workflowTaskId":"t9"})")
        << QStringList{"t9", "5101", "project_payment"} << "approval"
        << "5101"
        << "t9"
        << ""
        << ""
        << "" << 1;
    // Task and business ids are enough for the approval module, whatever the type.
    QTest::newRow("unknown business type opens the task as it is")
        << QByteArray(R"({"noticeId":"n1","sourceType":"workflow","businessId":"5101",
                        "businessType":"nonsense","workflowTaskId":"t9"})")
        << none << "approval"
        << "5101"
        << "t9"
        << ""
        << ""
        << "" << 0;
    // A business type alone identifies nothing: without a business id or a task id there is
    // nothing to read, so the failure is reported with 0 reads.
    QTest::newRow("neither business identity nor task")
        << QByteArray(R"({"noticeId":"n1","noticeType":"workflow","businessType":"project_payment"})") << none
        << "none"
        << ""
        << ""
        << ""
        << ""
        << "通知缺少可用的业务身份或任务ID，无法打开详情" << 0;
    // The notice asks for t9 and the detail answers t8: the target is refused although the
    // business id 5101 is present.
    QTest::newRow("task detail of another task")
        << QByteArray(R"({"noticeId":"n1","noticeType":"workflow","workflowTaskId":"t9"})")
        << QStringList{"t8", "5101", "project_payment"} << "none"
        << ""
        << ""
        << ""
        << ""
        << "任务详情与入口任务不一致" << 1;
    // A missing task id is told apart from a different one and has its own message.
    QTest::newRow("task detail without task id")
        << QByteArray(R"({"noticeId":"n1","noticeType":"workflow","workflowTaskId":"t9"})")
        << QStringList{"", "5101", "project_payment"} << "none"
        << ""
        << ""
        << ""
        << ""
        << "任务详情缺少任务ID，无法打开详情" << 1;
    QTest::newRow("task detail without business id")
        << QByteArray(R"({"noticeId":"n1","noticeType":"workflow","workflowTaskId":"t9"})")
        << QStringList{"t9", "", "project_payment"} << "none"
        << ""
        << ""
        << ""
        << ""
        << "任务详情缺少业务单据参数，无法打开详情" << 1;
    // The list has one entry instead of three, so the script stays without a detail and the reader
    // throws. The word itself is not looked at.
    QTest::newRow("task detail read fails")
        << QByteArray(R"({"noticeId":"n1","noticeType":"workflow","workflowTaskId":"t9"})")
        << QStringList{"fail"} << "none"
        << ""
        << ""
        << ""
        << ""
        << "获取任务详情失败" << 1;
    // Here targetParams is a plain object rather than a string, and the spaces around both values
    // are trimmed: " 77 " becomes "77".
    QTest::newRow("worker notice opens the member audit")
        << QByteArray(R"({"noticeId":"n1","noticeType":"worker_management",
                        "targetParams":{"menuKey":" worker-member-audit ","memberId":" 77 "}})")
        << none << "menu"
        << ""
        << ""
        << "worker-member-audit"
        << "77"
        << "" << 0;
    QTest::newRow("menu target without member")
        << QByteArray(R"({"noticeId":"n1","noticeType":"worker_management",
                        "targetParams":"{\"menuKey\":\"worker-member-audit\"}"})")
        << none << "menu"
        << ""
        << ""
        << "worker-member-audit"
        << ""
        << "" << 0;
    // This type is not a workflow one, yet a business id with a known businessKey is enough for a
    // business target.
    QTest::newRow("other notice with a business identity")
        << QByteArray(R"({"noticeId":"n1","noticeType":"announcement","businessId":"5101",
                        "businessKey":"project_payment"})")
        << none << "business"
        << "5101"
        << ""
        << ""
        << ""
        << "" << 0;
    // A menu key of spaces counts as none, and the task id of an announcement is not followed: no
    // read is made and no error is reported, unlike the workflow notice without identity.
    QTest::newRow("other notice leads nowhere, silently")
        << QByteArray(R"({"noticeId":"n1","noticeType":"announcement","workflowTaskId":"t9",
                        "targetParams":{"menuKey":"  "}})")
        << none << "none"
        << ""
        << ""
        << ""
        << ""
        << "" << 0;
}

void TestWorkNoticeListController::detailTargets()
{
    QFETCH(QByteArray, notice);
    QFETCH(QStringList, taskDetail);
    QFETCH(QString, kind);
    QFETCH(QString, businessId);
    QFETCH(QString, taskId);
    QFETCH(QString, menuKey);
    QFETCH(QString, memberId);
    QFETCH(QString, error);
    QFETCH(int, taskDetailReads);

    auto script = std::make_shared<TaskDetailScript>();
    // Only a full triple of task id, business id and type makes a detail; with any other size the
    // read fails.
    if (taskDetail.size() == 3) {
        TaskDetailVo detail;
        detail.taskId = taskDetail.at(0);
        detail.businessId = taskDetail.at(1);
        detail.type = taskDetail.at(2);
        script->detail = detail;
    }
    // Without a repository the target can only come from the notice itself and the scripted
    // reader.
    SystemNotificationController controller(nullptr, readerOf(script));
    QStringList errors;
    int notifications = 0;
    connect(&controller, &ChangeNotifier::changed, this, [&notifications] { ++notifications; });
    SystemNotificationController::ActivityTest active = [] { return true; };
    SystemNotificationController::ErrorReceiver onError = [&errors](AppError failure) {
        errors.append(failure.message);
    };

    const auto outcome =
        awaitOutcome(controller.resolveLoadedDetailTarget(noticeFromJson(notice), active, onError));
    QVERIFY(outcome.done);
    // A failed read goes to onError and leaves the target empty; it must not come out of the
    // coroutine as an exception.
    QVERIFY(!outcome.error);
    const std::optional<WorkNoticeDetailTarget> target = *outcome.value;
    QCOMPARE(kindOf(target), kind);
    QCOMPARE(script->asked.size(), taskDetailReads);
    QCOMPARE(errors, error.isEmpty() ? QStringList() : QStringList{error});
    // A reported failure is shown: the listeners hear of it.
    QCOMPARE(notifications, error.isEmpty() ? 0 : 1);
    // The ids are compared only where the target converts to an approval entry; the kind check
    // above has already settled which target it is.
    if (const std::optional<ApprovalDetailEntry> entry =
            target ? workNoticeDetailEntry(*target) : std::nullopt) {
        QCOMPARE(entry->businessId(), businessId);
        QCOMPARE(entry->taskId().value_or(QString()), taskId);
        // The expected type follows from the expected task id: "t9" asks for a task entry, an
        // empty id for a business entry.
        QCOMPARE(entry->type(),
                 taskId.isEmpty() ? ApprovalDetailEntryType::business : ApprovalDetailEntryType::task);
    }
    if (const auto *menu = target ? std::get_if<WorkNoticeMenuDetailTarget>(&*target) : nullptr) {
        QCOMPARE(menu->menuKey, menuKey);
        QCOMPARE(menu->memberId, memberId);
    }
}

// Checks that the entry made from a notice takes over its names, time and ids, so that they are
// available without a task detail read.
void TestWorkNoticeListController::businessEntryCarriesTheNoticeWording()
{
    const WorkNoticeItem notice =
        noticeFromJson(R"({"noticeId":"n1","noticeType":"approval","businessId":"5101",
        "businessType":"project_payment","workflowTaskId":"t9","workflowInstanceId":"i9",
        "initiatorName":"张伟","createTime":"2026-12-01 09:00:00","status":"pending",
        "fields":[{"label":"当前节点","value":"  "},{"label":"当前节点","value":" 财务审核 "}]})");
    const std::optional<ApprovalDetailEntry> entry = businessDetailEntryFromWorkNotice(notice);
    QVERIFY(entry);
    // With a task present, the row is identified by the task id and not by the notice or business
    // id.
    QCOMPARE(entry->rowId(), QStringLiteral("t9"));
    QCOMPARE(entry->instanceId(), std::optional<QString>(QStringLiteral("i9")));
    // The service's project_payment is carried on under the key projectPayment.
    QCOMPARE(entry->businessTypeKey(), std::optional<QString>(QStringLiteral("projectPayment")));
    // Without a title the flow is named by the notice's type label.
    QCOMPARE(entry->flowName(), QStringLiteral("审批待处理"));
    QCOMPARE(entry->applicantName(), QStringLiteral("张伟"));
    QCOMPARE(entry->createTime(), QStringLiteral("2026-12-01 09:00:00"));
    // Two fields share the label. The first holds only spaces and is passed over; the second is
    // used, trimmed.
    QCOMPARE(entry->nodeName(), std::optional<QString>(QStringLiteral("财务审核")));

    const std::optional<ApprovalDetailTargetSource> source = approvalDetailSourceFromWorkNotice(notice);
    QVERIFY(source);
    QCOMPARE(source->kind, ApprovalDetailEntryType::task);
    QCOMPARE(source->businessTypeKey, std::optional<QString>(QStringLiteral("projectPayment")));
    // The type decides here: an announcement gives no approval source even with a complete
    // business identity, although the detail target rows open such a notice as a business one.
    QVERIFY(
        !approvalDetailSourceFromWorkNotice(noticeFromJson(R"({"noticeId":"n2","noticeType":"announcement",
        "businessId":"5101","businessType":"project_payment"})")));
}

void TestWorkNoticeListController::targetOfAStaleRequestIsDropped()
{
    auto script = std::make_shared<TaskDetailScript>();
    // The gate holds the read open. No detail is set, so the read fails once released, and that
    // failure must stay unreported.
    script->gate = SharedResult<void>();
    SystemNotificationController controller(nullptr, readerOf(script));
    QStringList errors;
    bool wanted = true;
    // Captured by reference, so the controller sees the change of wanted made while its read is
    // waiting.
    SystemNotificationController::ActivityTest active = [&wanted] { return wanted; };
    SystemNotificationController::ErrorReceiver onError = [&errors](AppError failure) {
        errors.append(failure.message);
    };
    // The request was given up while the task detail was read: neither target nor report.
    const WorkNoticeItem notice =
        noticeFromJson(R"({"noticeId":"n1","noticeType":"workflow","workflowTaskId":"t9"})");
    // A QCoro task starts running when it is called, so the request is under way while still
    // wanted. Clearing wanted first and opening the gate second makes the answer arrive after the
    // request was given up.
    QCoro::Task<std::optional<WorkNoticeDetailTarget>> running =
        controller.resolveLoadedDetailTarget(notice, active, onError);
    wanted = false;
    script->gate->setDone();
    const auto outcome = awaitOutcome(std::move(running));
    QVERIFY(outcome.done);
    // The outer optional holds the finished task's result; the inner one is the target, which must
    // be empty.
    QVERIFY(!*outcome.value);
    QVERIFY(errors.isEmpty());
}

// The pending filter hides returned notices that the service still counts, so paging has to go by
// the rows the service sent and not by the items shown. With 45 rows and pages of 20 the service
// sends 20, 20 and 5, while the list shows 15, 35 and 40.
void TestWorkNoticeListController::pendingPagingCountsServiceRows()
{
    MessageSeed seed;
    seed.notices = noticeRows(1, 45, "pending");
    // Five of the first page were returned: the service still lists them as pending.
    for (int index = 0; index < 20; index += 4) {
        seed.notices[std::size_t(index)]["statusText"] = "已退回";
    }
    MessageTestWorld world(seed);
    QVERIFY(world.signedIn);
    SystemNotificationController list(world.repository);

    QVERIFY(awaitOutcome(list.selectFilter(WorkNoticeFilter::pending)).done);
    QCOMPARE(list.items().size(), 15);
    QCOMPARE(list.total(), qint64(45));
    QVERIFY(list.hasMore());
    QVERIFY(awaitOutcome(list.loadMore()).done);
    QCOMPARE(list.items().size(), 35);
    QVERIFY(list.hasMore());
    QVERIFY(awaitOutcome(list.loadMore()).done);
    QCOMPARE(list.items().size(), 40);
    QCOMPARE(list.page(), 3);
    // 40 items are shown against a total of 45. Comparing those two would leave hasMore true for
    // good; the 45 rows received end the paging.
    QVERIFY(!list.hasMore());
    QVERIFY(awaitOutcome(list.loadMore()).done);
    // The last loadMore found nothing more to read and sent no request.
    QCOMPARE(world.pageReads(), std::size_t(3));

    const ServiceRequest last = world.fixture.service.requests("GET", MessageTestWorld::pagePath).back();
    QCOMPARE(QString::fromStdString(last.target),
             QStringLiteral("/mobile/message/work-notice/page?pageNum=3&pageSize=20&status=pending"));
}

// The service claims 50 notices but sends an empty page. The total is shown as claimed, yet an
// empty page must end paging, or loadMore would ask again and again without progress.
void TestWorkNoticeListController::pageWithoutNoticesEndsPaging()
{
    MessageSeed seed;
    seed.replies["GET /mobile/message/work-notice/page"] =
        ServiceBody::page(nlohmann::ordered_json::array(), 50);
    MessageTestWorld world(seed);
    SystemNotificationController list(world.repository);
    QVERIFY(awaitOutcome(list.loadInitial()).done);
    QCOMPARE(list.total(), qint64(50));
    QVERIFY(!list.hasMore());
    QVERIFY(awaitOutcome(list.loadMore()).done);
    QCOMPARE(world.pageReads(), std::size_t(1));
}

// Pending notices listed without actions have their details read after the page, one after another
// and at most eight per load.
void TestWorkNoticeListController::hydrationReadsAtMostEightOneAtATime()
{
    MessageSeed seed;
    seed.notices = noticeRows(1, 12, "pending", false);
    // Not candidates: a pending notice with its actions and a finished one.
    seed.notices[1]["actions"] = nlohmann::ordered_json::array({{{"key", "approve"}}});
    seed.notices[2]["status"] = "approved";
    // Every row gets a detail, including those that need none, so a needless read would succeed
    // and show up in the read order.
    for (const nlohmann::ordered_json &row : seed.notices) {
        nlohmann::ordered_json detail = row;
        detail["actions"] = nlohmann::ordered_json::array({{{"key", "approve"}}, {{"key", "reject"}}});
        seed.details[row["noticeId"].get<std::string>()] = detail;
    }
    MessageTestWorld world(seed);
    // Persistent, so the delay holds for each detail read and not just for the first.
    world.fixture.service.fault("GET", "/mobile/message/work-notice/*", Fault::delay(20).persistent());
    SystemNotificationController list(world.repository);
    int mostAtOnce = 0;
    bool loadingWhileHydrating = true;
    // Connected before the load, so that every change made during it is seen.
    connect(&list, &ChangeNotifier::changed, this, [&] {
        int hydrating = 0;
        for (const WorkNoticeItem &item : list.items()) {
            hydrating += list.isHydrating(item.noticeId) ? 1 : 0;
        }
        mostAtOnce = std::max(mostAtOnce, hydrating);
        // Once a notice is seen hydrating while the list is not loading, this stays false for the
        // rest of the test.
        loadingWhileHydrating = loadingWhileHydrating && (hydrating == 0 || list.isLoading());
    });

    QVERIFY(awaitOutcome(list.loadInitial()).done);
    // n02 and n03 are no candidates, which leaves n01 and n04 to n12, ten in all. The first eight
    // end at n10; n11 and n12 stay as the page listed them.
    QCOMPARE(world.detailReadOrder(), (QStringList{"n01", "n04", "n05", "n06", "n07", "n08", "n09", "n10"}));
    // Exactly 1 also proves that the hydrating state was announced to the listeners; 0 would mean
    // it was never seen.
    QCOMPARE(mostAtOnce, 1);
    QVERIFY(loadingWhileHydrating);
    QVERIFY(!list.isLoading());
    QVERIFY(list.itemById("n10")->canReject());
    QVERIFY(!list.itemById("n11")->canApprove());
}

void TestWorkNoticeListController::markReadOncePerNoticeRetriedAfterFailure()
{
    MessageSeed seed;
    seed.notices = noticeRows(1, 2);
    MessageTestWorld world(seed);
    SystemNotificationController list(world.repository);
    QVERIFY(awaitOutcome(list.loadInitial()).done);
    // Loading has already read the summary, so later reads are counted from here.
    const std::size_t summaries = world.summaryReads();

    // The fault meets the first request only; the retry below gets the normal answer.
    world.fixture.service.fault("PUT", "/mobile/message/work-notice/read/n01",
                                Fault::envelopeCode(500, "标记失败"));
    QVERIFY(awaitOutcome(list.markRead(" n01 ")).done);
    QCOMPARE(world.markReads("n01"), std::size_t(1));
    // A failed mark leaves the notice unread and the summary alone, and it must not count as done,
    // or the retry would send nothing.
    QCOMPARE(list.itemById("n01")->readFlag, qint64(0));
    QCOMPARE(world.summaryReads(), summaries);

    QVERIFY(awaitOutcome(list.markRead("n01")).done);
    QCOMPARE(world.markReads("n01"), std::size_t(2));
    QCOMPARE(list.itemById("n01")->readFlag, qint64(1));
    QCOMPARE(world.summaryReads(), summaries + 1);
    QVERIFY(awaitOutcome(list.markRead("n01")).done);
    SystemNotificationController::ActivityTest active = [] { return true; };
    SystemNotificationController::ErrorReceiver ignore = [](AppError) {};
    // Opening the detail marks a notice as read as well. n01 already is, so the count of requests
    // stays at 2.
    const auto opened = awaitOutcome(list.ensureDetail(*list.itemById("n01"), active, ignore));
    QCOMPARE((*opened.value)->readFlag, qint64(1));
    QCOMPARE(world.markReads("n01"), std::size_t(2));

    // A request in flight counts too.
    world.fixture.service.fault("PUT", "/mobile/message/work-notice/read/n02", Fault::delay(200));
    // Left unawaited: its request is delayed, so the second call comes while the first is still in
    // flight and must not send another.
    QCoro::Task<void> first = list.markRead("n02");
    const auto second = awaitOutcome(list.markRead("n02"));
    QVERIFY(second.done);
    QVERIFY(awaitOutcome(std::move(first)).done);
    QCOMPARE(world.markReads("n02"), std::size_t(1));
}

// Two unread notices, one of which is opened. Under unread it leaves the list, so items and total
// both fall from 2 to 1; under all both stay at 2. The filter travels as an int and is cast back
// in the test.
void TestWorkNoticeListController::openingUnderAFilter_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("items");
    QTest::addColumn<qint64>("total");
    QTest::newRow("unread drops the notice") << int(WorkNoticeFilter::unread) << 1 << qint64(1);
    QTest::newRow("all keeps it, read") << int(WorkNoticeFilter::all) << 2 << qint64(2);
}

void TestWorkNoticeListController::openingUnderAFilter()
{
    QFETCH(int, filter);
    QFETCH(int, items);
    QFETCH(qint64, total);
    MessageSeed seed;
    seed.notices = noticeRows(1, 2);
    MessageTestWorld world(seed);
    SystemNotificationController list(world.repository);
    QVERIFY(awaitOutcome(list.selectFilter(WorkNoticeFilter(filter))).done);
    // n01 must be loaded before it is opened below, as itemById is dereferenced there. Under
    // unread, choosing the filter has loaded the list; under all it is loaded here.
    if (WorkNoticeFilter(filter) == WorkNoticeFilter::all) {
        QVERIFY(awaitOutcome(list.loadInitial()).done);
    }
    SystemNotificationController::ActivityTest active = [] { return true; };
    SystemNotificationController::ErrorReceiver ignore = [](AppError) {};

    const auto opened = awaitOutcome(list.ensureDetail(*list.itemById("n01"), active, ignore));
    QVERIFY(opened.done);
    QCOMPARE((*opened.value)->readFlag, qint64(1));
    QCOMPARE(list.items().size(), items);
    QCOMPARE(list.total(), total);
    QVERIFY(!list.hasMore());
    // Under unread the notice is gone and this is skipped; the item count above covers that case.
    if (const std::optional<WorkNoticeItem> kept = list.itemById("n01")) {
        QCOMPARE(kept->readFlag, qint64(1));
    }
}

void TestWorkNoticeListController::markAllReadUnderUnreadEmptiesTheList()
{
    MessageSeed seed;
    // 25 notices are more than one page of 20, so hasMore is true before and has to be reset
    // together with the items and the total.
    seed.notices = noticeRows(1, 25);
    MessageTestWorld world(seed);
    SystemNotificationController list(world.repository);
    QVERIFY(awaitOutcome(list.selectFilter(WorkNoticeFilter::unread)).done);
    QVERIFY(list.hasMore());
    QVERIFY(awaitOutcome(list.markAllRead()).done);
    QVERIFY(list.items().isEmpty());
    QCOMPARE(list.total(), qint64(0));
    QVERIFY(!list.hasMore());
    QCOMPARE(list.summary().unreadCount, qint64(0));
    QCOMPARE(world.count("PUT", "/mobile/message/work-notice/read-all"), std::size_t(1));
    // Read locally: opening one of them later sends no mark-read.
    QVERIFY(awaitOutcome(list.markRead("n01")).done);
    // The list is empty by now, so the controller has to remember n01 as read apart from its
    // items.
    QCOMPARE(world.markReads("n01"), std::size_t(0));
}

void TestWorkNoticeListController::oneActionPerNotice()
{
    MessageSeed seed;
    seed.notices = noticeRows(1, 2, "pending");
    MessageTestWorld world(seed);
    SystemNotificationController list(world.repository);
    QVERIFY(awaitOutcome(list.loadInitial()).done);
    int invalidations = 0;
    // The summary sync is a shared instance that outlives this test, while the lambda refers to a
    // local counter. The connection is therefore kept and cut once the action is done.
    QMetaObject::Connection counting = connect(&WorkbenchSummarySync::instance(), &ChangeNotifier::changed,
                                               this, [&invalidations] { ++invalidations; });
    world.fixture.service.fault("POST", "/mobile/message/work-notice/n01/action", Fault::delay(200));

    // The delayed answer keeps the notice busy, and it is marked as submitting by the time the
    // call returns. The second action is refused with false instead of waiting its turn.
    QCoro::Task<bool> first = list.submitAction("approve", "  同意  ", *list.itemById("n01"));
    QVERIFY(list.isSubmitting("n01"));
    const auto second = awaitOutcome(list.submitAction("reject", {}, *list.itemById("n01")));
    QVERIFY(second.done);
    QVERIFY(!*second.value);
    const auto done = awaitOutcome(std::move(first));
    disconnect(counting);
    QVERIFY(*done.value);
    QCOMPARE(world.actionPosts("n01"), std::size_t(1));
    // The one request is the first action's, with the spaces around its comment trimmed.
    QCOMPARE(world.fixture.service.requests("POST", "/mobile/message/work-notice/n01/action").front().json(),
             nlohmann::ordered_json({{"action", "approve"}, {"comment", "同意"}}));
    QCOMPARE(invalidations, 1);
    QVERIFY(!list.isSubmitting("n01"));
    const WorkNoticeItem acted = *list.itemById("n01");
    QCOMPARE(acted.status, QStringLiteral("approved"));
    // An empty action list that was sent differs from a missing one: it says that nothing is left
    // to do, so the notice needs no detail read to find out.
    QVERIFY(acted.hasActionList && acted.actions.isEmpty());
    QCOMPARE(acted.readFlag, qint64(1));
    // The answer carried its actions: no reload; read once.
    QCOMPARE(world.detailReads("n01"), std::size_t(0));
    QCOMPARE(world.markReads("n01"), std::size_t(1));
    QVERIFY(!list.error());
}

void TestWorkNoticeListController::actionAnsweredWithoutNoticeReloadsIt()
{
    MessageSeed seed;
    seed.notices = noticeRows(1, 1, "pending");
    // A null answer stands for an action that succeeded without returning the notice.
    seed.actions["n01"] = nullptr;
    nlohmann::ordered_json detail = seed.notices.front();
    detail["status"] = "approved";
    detail["actions"] = nlohmann::ordered_json::array();
    // The reloaded detail is where the new status comes from; the list page still shows the notice
    // as pending.
    seed.details["n01"] = detail;
    MessageTestWorld world(seed);
    SystemNotificationController list(world.repository);
    QVERIFY(awaitOutcome(list.loadInitial()).done);
    const auto done = awaitOutcome(list.submitAction("approve", {}, *list.itemById("n01")));
    QVERIFY(*done.value);
    QCOMPARE(world.detailReads("n01"), std::size_t(1));
    const WorkNoticeItem acted = *list.itemById("n01");
    QCOMPARE(acted.title, QStringLiteral("通知 n01"));
    QCOMPARE(acted.status, QStringLiteral("approved"));
    QVERIFY(!acted.canApprove());
}

void TestWorkNoticeListController::failedActionReloadsAndFreesTheNotice()
{
    MessageSeed seed;
    seed.notices = noticeRows(1, 1, "pending");
    MessageTestWorld world(seed);
    SystemNotificationController list(world.repository);
    QVERIFY(awaitOutcome(list.loadInitial()).done);
    // Set after loading and met by one request only, so the second attempt below succeeds.
    world.fixture.service.fault("POST", "/mobile/message/work-notice/n01/action",
                                Fault::envelopeCode(500, "流程已被他人处理"));
    const auto failed = awaitOutcome(list.submitAction("approve", {}, *list.itemById("n01")));
    QVERIFY(!*failed.value);
    // It was the action that failed: the list itself keeps no failure.
    QCOMPARE(list.actionError()->message, QStringLiteral("流程已被他人处理"));
    QVERIFY(!list.error());
    // The failure suggests that the notice changed elsewhere, so its detail is read again; it is
    // not marked as read, as that belongs to a successful action.
    QCOMPARE(world.detailReads("n01"), std::size_t(1));
    QCOMPARE(world.markReads("n01"), std::size_t(0));
    QVERIFY(!list.isSubmitting("n01"));

    const auto retried = awaitOutcome(list.submitAction("approve", {}, *list.itemById("n01")));
    QVERIFY(*retried.value);
    QCOMPARE(world.actionPosts("n01"), std::size_t(2));
    // A successful retry clears the failure kept from the first attempt.
    QVERIFY(!list.actionError());
    QVERIFY(!list.error());
}

void TestWorkNoticeListController::newerLoadWins()
{
    MessageSeed seed;
    seed.notices = noticeRows(1, 3);
    // With n01 read, the unread filter gives 2 notices and the unfiltered page 3, so the size of
    // the list tells whose answer is shown.
    seed.notices[0]["readFlag"] = 1;
    MessageTestWorld world(seed);
    world.fixture.service.fault("GET", MessageTestWorld::pagePath, Fault::delay(400));
    SystemNotificationController list(world.repository);
    QList<bool> loadingSeen;
    connect(&list, &ChangeNotifier::changed, this, [&] { loadingSeen.append(list.isLoading()); });

    QCoro::Task<void> older = list.loadInitial();
    // The older request must have reached the service before the newer one is sent, so that the
    // delay falls on the older.
    QVERIFY(waitUntil([&] { return world.pageReads() == 1; }));
    const auto newer = awaitOutcome(list.selectFilter(WorkNoticeFilter::unread));
    QVERIFY(newer.done);
    // The older page is still on its way, but loading follows the newest load only.
    QVERIFY(!list.isLoading());
    QCOMPARE(list.items().size(), 2);
    // From here on only changes caused by the late answer are recorded, and there must be none.
    loadingSeen.clear();
    QVERIFY(awaitOutcome(std::move(older)).done);
    // The older page came last and changed nothing.
    QCOMPARE(list.items().size(), 2);
    QVERIFY(loadingSeen.isEmpty());
}

void TestWorkNoticeListController::olderSummaryReadIsNotApplied()
{
    MessageSeed seed;
    seed.notices = noticeRows(1, 3);
    MessageTestWorld world(seed);
    world.fixture.service.fault("GET", MessageTestWorld::summaryPath, Fault::delay(300));
    SystemNotificationController list(world.repository);
    QCoro::Task<void> load = list.loadInitial();
    // The summary must be applied while the delayed read is in flight; applied earlier, it would
    // not be newer than the read.
    QVERIFY(waitUntil([&] { return world.summaryReads() == 1; }));
    // Values the service would not answer: it has 3 unread notices with n01 as the latest, so the
    // two sources cannot be confused.
    list.applySummary(WorkNoticeSummary{42, QStringLiteral("n99")});
    QVERIFY(awaitOutcome(std::move(load)).done);
    QCOMPARE(list.items().size(), 3);
    // The page of the same load was applied; only its summary answer was dropped. The refresh
    // below starts a newer read, whose answer counts again.
    QCOMPARE(list.summary(), (WorkNoticeSummary{42, QStringLiteral("n99")}));

    QVERIFY(awaitOutcome(list.refresh()).done);
    QCOMPARE(list.summary(), (WorkNoticeSummary{3, QStringLiteral("n01")}));
}

void TestWorkNoticeListController::businessTypesNarrowToApprovals()
{
    MessageTestWorld world;
    SystemNotificationController list(world.repository);
    const QSet<WorkNoticeBusinessTypeFilter> types{WorkNoticeBusinessTypeFilter::invoiceApply,
                                                   WorkNoticeBusinessTypeFilter::project};
    QVERIFY(awaitOutcome(list.selectNotificationFilters(types, WorkNoticeTypeFilter::all)).done);
    // Business types exist for approvals only, so choosing some turns the type all into approval.
    QCOMPARE(list.typeFilter(), WorkNoticeTypeFilter::approval);
    QVERIFY(awaitOutcome(list.selectNotificationFilters(types, WorkNoticeTypeFilter::all)).done);
    // The same choice again sends nothing, although it asks for all and approval is stored: the
    // comparison has to use the narrowed type.
    QCOMPARE(world.pageReads(), std::size_t(1));
    // A QSet has no fixed order and the types were given the other way round, so the request has
    // to put them into an order of its own. The comma between them is sent as %2C.
    QCOMPARE(QString::fromStdString(
                 world.fixture.service.requests("GET", MessageTestWorld::pagePath).front().target),
             QStringLiteral("/mobile/message/work-notice/page?pageNum=1&pageSize=20&noticeType=approval"
                            "&businessType=project%2Cinvoice_apply"));
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
APP_TEST_GUILESS_MAIN(TestWorkNoticeListController)

#include "test_work_notice_list_controller.moc"
