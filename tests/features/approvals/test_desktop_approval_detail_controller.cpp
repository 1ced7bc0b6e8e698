/*
 * Runs the desktop approval detail facade against a local HTTP service seeded with a sample
 * workflow, and checks what the facade shows, allows and sends. FacadeWorld starts the service,
 * signs in, wires the facade to its API and indexes the waiting tasks by business id. Tests then
 * load a task or a business entry and act through actions() or comments(). Faults and seed changes
 * must be in place before the request they are meant to affect. Request counts on the service show
 * whether a refused action stayed local.
 */
#include "core/errors.h"
#include "features/approvals/business/app_business_directory.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/todo/repositories/approval_detail_repository.h"

#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

using ordered_json = nlohmann::ordered_json;

namespace {

// Project payments as a small presentation; a record the service refuses fails the load.
class DesktopDetailPaymentProvider final : public BusinessDetailProvider
{
public:
    explicit DesktopDetailPaymentProvider(TodoApi api)
        : m_api(std::move(api))
    {}
    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override
    {
        // Passes copies to a static coroutine, whose frame then owns the API and the id. The
        // pending load therefore does not depend on this provider staying alive.
        return present(m_api, std::move(businessId));
    }

private:
    static QCoro::Task<BusinessDetailPresentation> present(TodoApi api, QString businessId)
    {
        // Only the success of this request matters: the fields of the record are not read, and the
        // presentation below is constant.
        const Json record = co_await api.getProjectPaymentDetail(businessId);
        BusinessDetailPresentation presentation;
        presentation.title = QStringLiteral("项目付款详情");
        // The padding is deliberate input: detailOfATask expects the header without the
        // surrounding spaces.
        presentation.subtitle = QStringLiteral(" 上海恒信建材有限公司 ");
        presentation.sections = {
            {QStringLiteral("付款信息"), {{QStringLiteral("收款人"), QStringLiteral("上海恒信")}}}};
        co_return presentation;
    }
    TodoApi m_api;
};

// The facade over the sample workflow, signed in as user "1".
struct FacadeWorld
{
    explicit FacadeWorld(ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
        : fixture(LocalService::Protocol::Http)
    {
        WorkflowSeed seed = sampleWorkflowSeed();
        seed.records["/erp/project/payment/5101"] = {{"paymentId", "5101"}};
        seed.records["/erp/project/payment/5102"] = {{"paymentId", "5102"}};
        // The seed is moved away here, so later changes to the data go through routes->change, as
        // attachmentsPerId does.
        routes = installWorkflowRoutes(fixture.service, std::move(seed));
        // Signs in before fixture.scope() is read, so the API is built on the signed-in scope. The
        // result is only stored, because a QVERIFY here would leave the constructor without ending
        // the test; each test checks it instead.
        signedIn = fixture.signIn(QStringLiteral("access-1"), domain);
        const TodoApi api = TodoApi::of(*fixture.client, fixture.scope());
        AppBusinessDetailProviders providers;
        providers.insert(AppBusinessType::projectPayment,
                         std::make_shared<const DesktopDetailPaymentProvider>(api));
        auto repository = std::make_shared<const ApprovalDetailRepository>(
            api, AppBusinessDirectory::standard().withDetailProviders(providers));
        // The user id is padded as well; detailOfATask still expects one of the comments to be
        // recognised as the user's own.
        facade = std::make_unique<DesktopApprovalDetailController>(
            [] { return QStringLiteral(" 1 "); }, new ApprovalDetailController(api, repository), domain);
        const auto page = awaitOutcome(api.pageByTaskWait({}, 1, 50));
        for (const ApprovalTask &task : page.value->items) {
            // Tasks without a business id share the empty key, and a later task with the same key
            // replaces the earlier one.
            waiting.insert(task.businessId.value_or(QString()), DesktopApprovalTask::fromApprovalTask(task));
        }
    }

    // True means that loading has settled, not that it succeeded: a failed record also ends in
    // true, with the reason in facade->error(). An id that is not in the hash loads a
    // default-constructed task.
    bool loadTask(const QString &businessId)
    {
        const auto outcome = awaitOutcome(facade->load(waiting.value(businessId)));
        // The end of load() is not taken as the end of the work: task context, comments and
        // history have loading flags of their own, and assertions made before they clear could see
        // a half-filled detail.
        return outcome.done && waitUntil([this] {
                   return !facade->isLoading() && !facade->detailController()->taskContextLoading() &&
                          !facade->comments().isLoading() && !facade->isWorkflowHistoryLoading();
               });
    }
    // Same contract as loadTask, but without waiting for the task context, since a business entry
    // has no task.
    bool loadBusiness(const QString &businessId, const QString &key)
    {
        const auto outcome =
            awaitOutcome(facade->loadBusinessEntry(ApprovalDetailEntry::business(businessId, key)));
        return outcome.done && waitUntil([this] {
                   return !facade->isLoading() && !facade->comments().isLoading() &&
                          !facade->isWorkflowHistoryLoading();
               });
    }
    std::size_t count(const std::string &method, const std::string &path) const
    {
        return fixture.service.requestCount(method, path);
    }

    // Declared first so that it is destroyed last: the facade and its API go before the service
    // and client they were built on.
    ApiFixture fixture;
    std::shared_ptr<WorkflowRoutesState> routes;
    bool signedIn = false;
    std::unique_ptr<DesktopApprovalDetailController> facade;
    QHash<QString, DesktopApprovalTask> waiting;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Tests that use the facade build their own FacadeWorld, so an approval, comment or
// fault in one cannot reach another.
class TestDesktopApprovalDetailController final : public QObject
{
    Q_OBJECT

private slots:
    void taskWithoutEntry();
    void detailOfATask();
    void approvedTaskStaysDoneUntilAnotherDetail();
    void lateApproveDoesNotMarkTheNewDetail();
    void refusedActionsSendNothing();
    void comments();
    void revokeRefusals();
    void attachmentsPerId();
    void participantRefusalHidesBusinessComments();
    void failedRecordIsTheError();
    void supportsResubmitTarget_data();
    void supportsResubmitTarget();
    void preparerRefusals();
};

void TestDesktopApprovalDetailController::taskWithoutEntry()
{
    FacadeWorld world;
    QVERIFY(world.signedIn);
    DesktopApprovalTask task = world.waiting.value(QStringLiteral("5101"));
    // Clearing the error too makes the facade fall back to its default message; the second half of
    // the test sets a reason to show that it takes precedence.
    task.detailEntry.reset();
    task.detailEntryError.reset();
    int notified = 0;
    QObject::connect(world.facade.get(), &ChangeNotifier::changed, [&notified] { ++notified; });
    awaitOutcome(world.facade->load(task));
    QCOMPARE(world.facade->error(), std::optional<QString>(QStringLiteral("详情入口缺少完整业务身份")));
    QVERIFY(!world.facade->detail());
    QVERIFY(!world.facade->businessPresentation());
    QCOMPARE(world.facade->actions().availability(), DesktopApprovalActionAvailability());
    QVERIFY(!world.facade->comments().isAvailable());
    // A refused load is a single change for listeners, with no separate notification for a loading
    // phase.
    QCOMPARE(notified, 1);
    task.detailEntryError = QStringLiteral("另一个原因");
    awaitOutcome(world.facade->load(task));
    QCOMPARE(world.facade->error(), std::optional<QString>(QStringLiteral("另一个原因")));
}

void TestDesktopApprovalDetailController::detailOfATask()
{
    FacadeWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    const std::optional<DesktopApprovalDetail> detail = world.facade->detail();
    QVERIFY2(detail, qPrintable(world.facade->error().value_or(QString())));
    // The header comes from the trimmed subtitle of the presentation, not from its title.
    QCOMPARE(detail->headerTitle, QStringLiteral("上海恒信建材有限公司"));
    QCOMPARE(detail->sections.size(), 1);
    QCOMPARE(detail->sections.first().fields.first().label, QStringLiteral("收款人"));
    QVERIFY(!detail->records.isEmpty());
    // The two flags are the opposite of the default-constructed value, which other tests use to
    // mean that no action is offered.
    QCOMPARE(world.facade->actions().availability(), (DesktopApprovalActionAvailability{true, true}));
    QVERIFY(world.facade->comments().isAvailable());
    const QList<DesktopApprovalComment> comments = world.facade->comments().comments();
    QCOMPARE(comments.size(), 3);
    QVERIFY(!comments.at(0).isMine);
    QVERIFY(comments.at(2).isMine);
    QCOMPARE(comments.at(1).attachmentIds.size(), 2);
}

void TestDesktopApprovalDetailController::approvedTaskStaysDoneUntilAnotherDetail()
{
    FacadeWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    const auto approved = awaitOutcome(world.facade->actions().approve(std::nullopt, QStringLiteral("同意")));
    QVERIFY(approved.value && approved.value->succeeded);
    QVERIFY(world.facade->actions().completed());
    // Reloading the same detail must not offer the actions again after the approval went through.
    awaitOutcome(world.facade->retry());
    QVERIFY(waitUntil([&] { return !world.facade->isLoading(); }));
    QCOMPARE(world.facade->actions().availability(), DesktopApprovalActionAvailability());
    // Moving to a different task is what clears the completed mark.
    QVERIFY(world.loadTask(QStringLiteral("1003")));
    QVERIFY(!world.facade->actions().completed());
}

void TestDesktopApprovalDetailController::lateApproveDoesNotMarkTheNewDetail()
{
    FacadeWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    // Holds the reply back for 400 ms, so that the facade can switch to 5102 while the approval of
    // 5101 is still pending.
    world.fixture.service.fault("POST", "/workflow/task/completeTask", Fault::delay(400));
    auto approve = world.facade->actions().approve(std::nullopt, QStringLiteral("同意"));
    // The task starts running when approve() is called, so the submitting flag is already set
    // before anything awaits it.
    QVERIFY(world.facade->actions().isSubmitting());
    awaitOutcome(world.facade->loadBusinessEntry(
        ApprovalDetailEntry::business(QStringLiteral("5102"), QStringLiteral("project_payment"))));
    QVERIFY(waitForTask(approve));
    const auto result = awaitOutcome(std::move(approve));
    // The caller still learns that its approval succeeded; only the completed mark is withheld,
    // because the detail now shown is another one.
    QVERIFY(result.value && result.value->succeeded);
    QVERIFY(!world.facade->actions().completed());
}

void TestDesktopApprovalDetailController::refusedActionsSendNothing()
{
    FacadeWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.loadBusiness(QStringLiteral("5101"), QStringLiteral("project_payment")));
    QVERIFY(world.facade->detail());
    // A business entry has no task to act on.
    QCOMPARE(world.facade->actions().availability(), DesktopApprovalActionAvailability());
    const auto approve = awaitOutcome(world.facade->actions().approve());
    QCOMPARE(approve.value->message, std::optional<QString>(QStringLiteral("当前审批动作未获服务端授权")));
    const auto reject = awaitOutcome(world.facade->actions().reject(QStringLiteral("不同意")));
    QCOMPARE(reject.value->message, std::optional<QString>(QStringLiteral("当前审批动作未获服务端授权")));
    // The message alone would not prove that nothing was sent, so both action endpoints are
    // checked for zero requests.
    QCOMPARE(world.count("POST", "/workflow/task/completeTask"), std::size_t(0));
    QCOMPARE(world.count("POST", "/workflow/task/backProcess"), std::size_t(0));
}

void TestDesktopApprovalDetailController::comments()
{
    FacadeWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    // Keeps the first send pending for 300 ms, so the second one arrives while it is busy.
    world.fixture.service.fault("POST", "/workflow/comment", Fault::delay(300));
    auto sending = world.facade->comments().send({QStringLiteral("9")}, QStringLiteral("已核对"));
    QVERIFY(world.facade->comments().isSubmitting());
    const auto busy = awaitOutcome(world.facade->comments().send({}, QStringLiteral("再一次")));
    QCOMPARE(busy.value->message, std::optional<QString>(QStringLiteral("评论操作进行中，请稍后重试")));
    QVERIFY(waitForTask(sending));
    // The list is reloaded after a send, so the count is read only once that has settled: three
    // seeded comments plus the new one give 4. The single POST shows that the second send was
    // refused rather than queued.
    QVERIFY(waitUntil([&] { return !world.facade->comments().isLoading(); }));
    QCOMPARE(world.count("POST", "/workflow/comment"), std::size_t(1));
    QCOMPARE(world.facade->comments().comments().size(), 4);
    const auto refreshed = awaitOutcome(world.facade->comments().refresh());
    QVERIFY(refreshed.value && refreshed.value->succeeded);
    world.fixture.service.fault("GET", "/workflow/comment/list/5101",
                                Fault::envelopeCode(500, "评论服务不可用"));
    const auto failed = awaitOutcome(world.facade->comments().refresh());
    // The service's own text reaches the user here, unlike a failed payment record, which gets a
    // fixed message.
    QCOMPARE(failed.value->message, std::optional<QString>(QStringLiteral("评论服务不可用")));
}

void TestDesktopApprovalDetailController::revokeRefusals()
{
    FacadeWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    // Not in the list, blank, and one the service does not let this user revoke.
    for (const QString &id :
         {QStringLiteral("missing"), QStringLiteral(" "), QStringLiteral("1862100000000000001")}) {
        const auto refused = awaitOutcome(world.facade->comments().revoke(id));
        QCOMPARE(refused.value->message,
                 std::optional<QString>(QStringLiteral("当前评论未获服务端撤回授权")));
    }
    // Only this id belongs to a listed comment, so it is the one for which a revoke request could
    // plausibly have gone out.
    QCOMPARE(world.count("PUT", "/workflow/comment/revoke/1862100000000000001"), std::size_t(0));
}

void TestDesktopApprovalDetailController::attachmentsPerId()
{
    FacadeWorld world;
    QVERIFY(world.signedIn);
    // Must come before loadTask, since the comments are fetched during the load. The four pieces
    // of the list are trimmed, the blank one is dropped and the repeat of the first is merged,
    // leaving ids ending in 2 and 9 in their original order.
    world.routes->change([](WorkflowSeed &seed) {
        seed.comments["5101"][0]["attachmentIds"] =
            " 1862200000000000002 , ,1862200000000000009,1862200000000000002";
    });
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    const auto resolved =
        awaitOutcome(world.facade->comments().resolveAttachments(QStringLiteral("1862100000000000001")));
    QVERIFY(resolved.value && resolved.value->succeeded);
    // An id without a file keeps its place as an unavailable row instead of failing the whole
    // call. The URL is taken from the result itself, so the comparison pins only the other fields.
    QCOMPARE(resolved.value->attachments,
             (QList<DesktopApprovalCommentAttachment>{
                 {QStringLiteral("1862200000000000002"), QStringLiteral("现场照片.jpg"),
                  resolved.value->attachments.value(0).url, true},
                 {QStringLiteral("1862200000000000009"), QString(), QString(), false}}));
    // A listed comment without attachments is an empty success, whereas an unknown id below is a
    // refusal.
    const auto none =
        awaitOutcome(world.facade->comments().resolveAttachments(QStringLiteral("1862100000000000003")));
    QVERIFY(none.value && none.value->succeeded && none.value->attachments.isEmpty());
    const auto unknown = awaitOutcome(world.facade->comments().resolveAttachments(QStringLiteral("x")));
    QCOMPARE(unknown.value->message, std::optional<QString>(QStringLiteral("当前详情缺少评论上下文")));
}

void TestDesktopApprovalDetailController::participantRefusalHidesBusinessComments()
{
    FacadeWorld world;
    QVERIFY(world.signedIn);
    // The fault is persistent so that it covers the comment requests of both loads that follow.
    world.fixture.service.fault(
        "GET", "/workflow/comment/list/5101",
        Fault::envelopeCode(500, "您不是当前流程相关人，不能查看或评论").persistent());
    QVERIFY(world.loadBusiness(QStringLiteral("5101"), QStringLiteral("project_payment")));
    QVERIFY(world.facade->detail());
    QVERIFY(!world.facade->comments().isAvailable());
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    // The same refusal leaves the comments available when the entry is a task; only the business
    // entry hides them.
    QVERIFY(world.facade->comments().isAvailable());
}

void TestDesktopApprovalDetailController::failedRecordIsTheError()
{
    FacadeWorld world;
    QVERIFY(world.signedIn);
    world.fixture.service.fault("GET", "/erp/project/payment/5101", Fault::envelopeCode(500, "付款单不存在"));
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    QVERIFY(!world.facade->detail());
    // The text sent by the service is replaced by a message naming the kind of detail that failed.
    QCOMPARE(world.facade->error(), std::optional<QString>(QStringLiteral("获取项目付款详情失败")));
}

void TestDesktopApprovalDetailController::supportsResubmitTarget_data()
{
    QTest::addColumn<QString>("route");
    // The domain travels as an int so that -1 can stand for no domain.
    QTest::addColumn<int>("domain");
    QTest::addColumn<bool>("supported");
    QTest::newRow("factory") << "/payment/project" << int(ManagementBusinessDomain::factory) << true;
    QTest::newRow("no domain") << "/payment/project" << -1 << true;
    QTest::newRow("av") << "/payment/project" << int(ManagementBusinessDomain::av) << false;
    QTest::newRow("other route") << "/payment/other" << int(ManagementBusinessDomain::factory) << false;
    QTest::newRow("no route") << "" << int(ManagementBusinessDomain::factory) << false;
    QTest::newRow("warehouse out") << "/warehouse-out/add" << -1 << true;
}

void TestDesktopApprovalDetailController::supportsResubmitTarget()
{
    QFETCH(QString, route);
    QFETCH(int, domain);
    // Turns the row back into an optional: -1 becomes nullopt, any other number the enum value.
    // The "no domain" row thus asks about /payment/project with no domain and expects true.
    const std::optional<ManagementBusinessDomain> value =
        domain < 0 ? std::nullopt : std::optional(ManagementBusinessDomain(domain));
    // An empty route is passed as nullopt, which the "no route" row expects to be unsupported.
    QTEST(DesktopApprovalDetailController::supportsResubmitTarget(
              route.isEmpty() ? std::nullopt : std::optional(route), value),
          "supported");
}

void TestDesktopApprovalDetailController::preparerRefusals()
{
    int uploads = 0;
    AttachmentUploader upload = [&uploads](UploadResult) -> QCoro::Task<OssUploadResult> {
        // Counts before throwing, so an upload attempt shows up in the final check even if the
        // preparer swallows the error.
        ++uploads;
        throw StateError(QStringLiteral("not expected"));
    };
    const DesktopApprovalActionAttachmentPreparer preparer(upload);
    const auto empty = awaitOutcome(preparer.prepare({}, [](const QList<UploadResult> &) {}));
    // Nothing to attach is a success without a file id, not an error.
    QVERIFY(empty.value && !empty.value->fileId);
    UploadResult overLimit;
    overLimit.name = QStringLiteral("大文件.zip");
    overLimit.localPath = QStringLiteral("/tmp/big.zip");
    overLimit.status = UploadStatus::overLimit;
    // One file over the limit refuses the whole preparation, and it does so before the uploader is
    // called.
    const auto refused = awaitOutcome(preparer.prepare({overLimit}, [](const QList<UploadResult> &) {}));
    QCOMPARE(failureMessage(refused.error), QStringLiteral("附件未准备完成，请移除后重试"));
    UploadResult stored;
    stored.ossId = QStringLiteral(" 77 ");
    stored.status = UploadStatus::success;
    // Files already stored are reused by their trimmed id. Duplicates are kept here, so passing
    // the same file twice yields "77,77", unlike the merged ids of comment attachments.
    const auto kept = awaitOutcome(preparer.prepare({stored, stored}, [](const QList<UploadResult> &) {}));
    QCOMPARE(kept.value->fileId, std::optional<QString>(QStringLiteral("77,77")));
    QCOMPARE(uploads, 0);
}

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file, and it must stay below that class.
APP_TEST_GUILESS_MAIN(TestDesktopApprovalDetailController)
#include "test_desktop_approval_detail_controller.moc"
