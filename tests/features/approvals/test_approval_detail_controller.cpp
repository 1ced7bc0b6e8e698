/*
 * Checks the approval detail controller and its repository without widgets, over HTTP against a
 * local service with seeded workflow and project routes. DetailWorld signs in, then builds the
 * API, the detail providers, the repository and the controller, each from the one before. A
 * typical test takes an entry from the task pages, loads it, calls settle, and compares the
 * controller's state with the number of requests the service saw. The load ends with the business
 * record, while comments, task detail and history follow on their own, so their results may be
 * read after settle. Tests about overlapping work start a coroutine, keep its task, and act before
 * awaiting it. Faults and replies must be in place before the call they are meant to affect.
 */
#include "core/errors.h"
#include "core/state/workbench_summary_sync.h"
#include "features/approvals/business/app_business_directory.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/approvals/todo/controllers/approval_detail_controller.h"
#include "features/approvals/todo/repositories/approval_detail_repository.h"
#include "features/projects/project_business_detail_provider.h"

#include "service/project_routes.h"
#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

using ordered_json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// The refusal text that makes the comments forbidden when the detail was entered by its record.
// commentRefusal also sends it to a task entry, where it stays an ordinary error.
const QString participantText = QStringLiteral("您不是当前流程相关人，不能查看或评论");

// Gives the project provider an empty dictionary whatever type it asks for, so no dictionary
// routes or seed data are needed.
QCoro::Task<QList<DictItem>> noDictionary(QString)
{
    co_return QList<DictItem>();
}

// Returns an empty string for a key that is missing and for a value that is not a string. A number
// or a null in the record therefore shows as empty text instead of throwing from get.
QString detailTextOf(const Json &record, const char *key)
{
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                       : QString();
}

// The project payment's record as a small presentation.
class PaymentProvider final : public BusinessDetailProvider
{
public:
    explicit PaymentProvider(TodoApi api)
        : m_api(std::move(api))
    {}

    // Not a coroutine itself: it passes a copy of the API and the id to the static present. The
    // running coroutine owns both and does not touch the provider after it suspends, so the
    // provider need not outlive it. ReceiptMarkProvider is built the same way.
    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override
    {
        return present(m_api, std::move(businessId));
    }

private:
    static QCoro::Task<BusinessDetailPresentation> present(TodoApi api, QString businessId)
    {
        // A failed request throws out of this co_await to whoever awaits load, so no half-filled
        // presentation is returned.
        const Json record = co_await api.getProjectPaymentDetail(businessId);
        BusinessDetailPresentation presentation;
        // This title becomes the controller's page title once the record is in, which
        // loadEndsWithTheRecordAndTheRestFollows compares.
        presentation.title = QStringLiteral("项目付款详情");
        presentation.subtitle = detailTextOf(record, "payeeName");
        presentation.sections = {{QStringLiteral("付款信息"),
                                  {{QStringLiteral("项目名称"), detailTextOf(record, "projectNameSnapshot")},
                                   {QStringLiteral("收款人"), detailTextOf(record, "payeeName")}}}};
        co_return presentation;
    }

    TodoApi m_api;
};

// A receipt mark's record, without a title of its own.
class ReceiptMarkProvider final : public BusinessDetailProvider
{
public:
    explicit ReceiptMarkProvider(TodoApi api)
        : m_api(std::move(api))
    {}

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override
    {
        return present(m_api, std::move(businessId));
    }

private:
    static QCoro::Task<BusinessDetailPresentation> present(TodoApi api, QString businessId)
    {
        // The record itself is not used. The request is awaited so that the service counts it and
        // so that a refusal reaches the caller as an exception.
        co_await api.getReceivableReceiptMarkDetail(businessId);
        BusinessDetailPresentation presentation;
        // One section with a title and no lines, and no presentation title, so the provider adds
        // nothing that could name the page.
        presentation.sections = {{QStringLiteral("回款信息"), {}}};
        co_return presentation;
    }

    TodoApi m_api;
};

// A returned own application with a business key, and an av offset record waiting for the user.
WorkflowSeed detailSeed()
{
    WorkflowSeed seed = sampleWorkflowSeed();
    WorkflowFlow returned;
    returned.businessId = "5201";
    returned.instanceId = "1861000000000005201";
    returned.taskId = "1861100000000005201";
    returned.flowCode = "erp_project_payment_add";
    returned.flowName = "项目付款审批";
    returned.businessKey = "project_payment";
    returned.formPath = "/payment-apply/form";
    returned.approverName = "李娜";
    returned.createTime = "2026-12-07 09:00:00";
    // Puts the flow among the user's own applications as a returned one. Together with the
    // business key above it makes 5201 the one record that prepareResubmit can resolve.
    returned.mine = "back";
    addWorkflowFlow(seed, returned);
    // Keyed by the path from which the payment's record is read. The record has no
    // projectNameSnapshot, so that line of the presentation has empty text.
    seed.records["/erp/project/payment/5201"] = {{"paymentId", "5201"},
                                                 {"payeeName", "南京宏远劳务有限公司"}};

    WorkflowFlow offset;
    offset.businessId = "7501";
    offset.instanceId = "1861000000000007501";
    offset.taskId = "1861100000000007501";
    // No flow code is set for this flow, so its business type has to come from the business key
    // alone.
    offset.businessKey = "av_offset_record_offset";
    offset.flowName = "同行冲账审批";
    offset.createTime = "2026-12-06 08:00:00";
    offset.wait = true;
    addWorkflowFlow(seed, offset);
    return seed;
}

// One detail controller over the local service, signed in; project records come from the project
// routes, project payments and receipt marks from the providers above, every other type has none.
struct DetailWorld
{
    // The session's domain and the seed can be chosen per test. entryChecks uses the domain to see
    // factory flows refused in an av session.
    explicit DetailWorld(ManagementBusinessDomain domain = ManagementBusinessDomain::factory,
                         WorkflowSeed seed = detailSeed())
        : fixture(LocalService::Protocol::Http)
    {
        routes = installWorkflowRoutes(fixture.service, std::move(seed));
        projects = installProjectRoutes(fixture.service, demoFactoryProjects());
        // Kept as a flag for the tests to check: a QVERIFY in here would return from the
        // constructor and let the test run on.
        signedIn = fixture.signIn(QStringLiteral("access-1"), domain);
        api.emplace(TodoApi::of(*fixture.client, fixture.scope()));
        // Types that are not inserted here have no provider. typeWithoutProviderKeepsTheFlow
        // depends on that for the av offset record and the reimbursement, so adding either one
        // changes what that test sees.
        AppBusinessDetailProviders providers;
        providers.insert(
            AppBusinessType::project,
            std::make_shared<const TodoBusinessDetailProvider<ProjectBusinessDetail>>(*api, noDictionary));
        providers.insert(AppBusinessType::projectPayment, std::make_shared<const PaymentProvider>(*api));
        providers.insert(AppBusinessType::receivableReceiptMark,
                         std::make_shared<const ReceiptMarkProvider>(*api));
        repository = std::make_shared<const ApprovalDetailRepository>(
            *api, AppBusinessDirectory::standard().withDetailProviders(providers));
        controller = new ApprovalDetailController(*api, repository);
        // The notifier is one instance for the whole process and outlives the world. With guard as
        // the context object the connection ends when the world goes, so a later change cannot
        // write to a dead counter.
        QObject::connect(&WorkbenchSummarySync::instance(), &ChangeNotifier::changed, &guard,
                         [this] { ++invalidations; });
    }
    ~DetailWorld()
    {
        // The QPointer is null if a test has already deleted the controller, as
        // deletedControllerMidLoad does, and there is then nothing left to dispose of. Otherwise
        // dispose comes first, while the object is still whole.
        if (controller) {
            controller->dispose();
            delete controller.data();
        }
    }

    // Finds the record in the first page of up to 50 tasks; any tab other than "mine" reads the
    // waiting list. The result is empty both when the request fails and when the record is not
    // listed. Each call sends a page request, which matters to tests that count all requests.
    std::optional<ApprovalDetailEntry> entryOf(const QString &tab, const QString &businessId)
    {
        auto page =
            tab == QLatin1String("mine") ? api->pageByCurrent({}, 1, 50) : api->pageByTaskWait({}, 1, 50);
        const Outcome<ApprovalTaskPage> outcome = awaitOutcome(std::move(page));
        if (!outcome.value) {
            return std::nullopt;
        }
        for (const ApprovalTask &task : outcome.value->items) {
            if (task.businessId == businessId) {
                return ApprovalDetailEntry::fromTask(task);
            }
        }
        return std::nullopt;
    }
    // Dereferences the result unchecked, so the id must be a waiting task in the seed; mine asks
    // the same of the user's own applications.
    ApprovalDetailEntry waiting(const QString &businessId)
    {
        return *entryOf(QStringLiteral("wait"), businessId);
    }
    ApprovalDetailEntry mine(const QString &businessId)
    {
        return *entryOf(QStringLiteral("mine"), businessId);
    }

    // True means that the coroutine ran to its end, not that the record was read. A refused record
    // still gives true here, and the failure has to be looked up in the controller's state.
    bool load(const ApprovalDetailEntry &entry) { return awaitOutcome(controller->load(entry)).done; }
    // Until the comments, the task detail and the history that followed the load are in.
    bool settle()
    {
        // Looks at the flags and not at results, so reads that failed or were never started count
        // as settled too. That lets the same call serve the neutral fallback, which reads neither
        // comments nor a task detail.
        return waitUntil([this] {
            return !controller->isLoading() && !controller->commentsLoading() &&
                   !controller->historyLoading() && !controller->taskContextLoading();
        });
    }
    std::size_t count(const std::string &method, const std::string &path) const
    {
        return fixture.service.requestCount(method, path);
    }
    // Sets the body a route answers with. The key is the method, a space and the path, as in "GET
    // /workflow/comment/list/5101". It may be called in the middle of a test, after a load has
    // used the route's normal answer.
    void reply(const std::string &route, ordered_json body)
    {
        routes->change([&](WorkflowSeed &seed) { seed.replies[route] = std::move(body); });
    }

    // Declared first and so destroyed last: the client and the service are still there while the
    // API, the repository and the guard go. The controller is deleted earlier still, in the
    // destructor's body.
    ApiFixture fixture;
    std::shared_ptr<WorkflowRoutesState> routes;
    std::shared_ptr<ProjectRoutesState> projects;
    bool signedIn = false;
    std::optional<TodoApi> api;
    std::shared_ptr<const ApprovalDetailRepository> repository;
    // Owned by the world through its destructor, yet held as a QPointer so that a test may delete
    // it and then see that it is gone.
    QPointer<ApprovalDetailController> controller;
    QObject guard;
    // Counts the workbench summary's change signals. An accepted approval or rejection must raise
    // it by one and a refused one must leave it alone.
    int invalidations = 0;
};

// The task id of payment 5101, kept as a std::string because it is mostly appended to route paths.
const std::string paymentTask = "1861100000000005101";

// The refusal is the code inside the JSON body, next to the message that the tests expect to find
// again in the controller.
ordered_json refusal(const std::string &message)
{
    return {{"code", 500}, {"msg", message}};
}

// Each comment made here has the same id, c1; two of them differ in their attachment ids alone.
ApprovalCommentVo commentWith(const QString &ids)
{
    ApprovalCommentVo comment;
    comment.commentId = QStringLiteral("c1");
    comment.attachmentIds = ids;
    return comment;
}

// Keeps the order of the files, so comparing the result also checks the order in which attachments
// were returned.
QStringList fileIds(const QList<OssFileVo> &files)
{
    QStringList ids;
    for (const OssFileVo &file : files) {
        ids.append(file.ossId);
    }
    return ids;
}

} // namespace

class TestApprovalDetailController final : public QObject
{
    Q_OBJECT

private slots:
    void loadEndsWithTheRecordAndTheRestFollows();
    void secondLoadDropsTheFirst_data();
    void secondLoadDropsTheFirst();
    void neutralFallbackReadsOnlyTheHistory();
    void entryChecks_data();
    void entryChecks();
    void taskDetailChecks_data();
    void taskDetailChecks();
    void taskDetailFailureIsOnlyLogged();
    void typeWithoutProviderKeepsTheFlow_data();
    void typeWithoutProviderKeepsTheFlow();
    void recordFailure_data();
    void recordFailure();
    void historyFailureIsRetried();
    void approve_data();
    void approve();
    void rejectRefreshesTheSummary();
    void actionsWithoutTask();
    void approveWhileRejectRunsIsRefused();
    void commentRefusal_data();
    void commentRefusal();
    void attachmentLookUpsShareOneRequest();
    void incompleteOrFailedLookUpsAreAskedAgain();
    void ensureTaskActionsAwaitsTheRunningRead();
    void ensureTaskActionsReadsAgainAfterAFailure();
    void disposedControllerIsNotResumedInto();
    void deletedControllerMidLoad();
    void prepareResubmit_data();
    void prepareResubmit();
};

void TestApprovalDetailController::loadEndsWithTheRecordAndTheRestFollows()
{
    DetailWorld world;
    QVERIFY(world.signedIn);
    const ApprovalDetailEntry entry = world.waiting(QStringLiteral("5101"));
    // The three delays hold back the reads that follow the record, so they are still running when
    // load ends. Without them the loading checks below would depend on how fast the service
    // answers.
    world.fixture.service.fault("GET", "/workflow/comment/list/5101", Fault::delay(400));
    world.fixture.service.fault("GET", "/mobile/task/detail/" + paymentTask, Fault::delay(400));
    world.fixture.service.fault("GET", "/workflow/instance/flowHisTaskList/5101", Fault::delay(400));

    QVERIFY(world.load(entry));
    ApprovalDetailController &controller = *world.controller;
    QVERIFY(!controller.isLoading());
    QVERIFY(!controller.error());
    QVERIFY(controller.detail());
    QCOMPARE(controller.detail()->fieldGroups.value(0).title, QStringLiteral("付款信息"));
    QCOMPARE(controller.pageTitle(), QStringLiteral("项目付款详情"));
    QVERIFY(controller.commentsLoading());
    QVERIFY(controller.taskContextLoading());
    QVERIFY(controller.historyLoading());
    // The detail is already published at this point, with the history's opinions and the task
    // detail still empty. Whoever shows it has to cope with both being filled in later.
    QVERIFY(controller.detail()->opinions.isEmpty());
    QVERIFY(!controller.detail()->taskDetail);

    QVERIFY(world.settle());
    QCOMPARE(controller.comments().size(), 3);
    QCOMPARE(controller.detail()->taskDetail->taskId, QString::fromStdString(paymentTask));
    QCOMPARE(controller.detail()->opinions.size(), 2);
    QVERIFY(controller.baseData()->historyLoaded);
    QCOMPARE(controller.actionPolicy(), (ApprovalActionPolicy{true, true}));
    // One request each: the reads that arrive later complete the detail without fetching the
    // record or each other's data again.
    QCOMPARE(world.count("GET", "/erp/project/payment/5101"), std::size_t(1));
    QCOMPARE(world.count("GET", "/workflow/comment/list/5101"), std::size_t(1));
    QCOMPARE(world.count("GET", "/mobile/task/detail/*"), std::size_t(1));
    QCOMPARE(world.count("GET", "/workflow/instance/flowHisTaskList/*"), std::size_t(1));
}

void TestApprovalDetailController::secondLoadDropsTheFirst_data()
{
    QTest::addColumn<bool>("firstFails");
    QTest::newRow("first ends late") << false;
    QTest::newRow("first fails late") << true;
}

void TestApprovalDetailController::secondLoadDropsTheFirst()
{
    QFETCH(bool, firstFails);
    DetailWorld world;
    QVERIFY(world.signedIn);
    const ApprovalDetailEntry unknown = world.waiting(QStringLiteral("6501"));
    const ApprovalDetailEntry payment = world.waiting(QStringLiteral("5101"));
    // The unknown type reads its history while it checks the identity.
    world.fixture.service.fault("GET", "/workflow/instance/flowHisTaskList/6501",
                                firstFails ? Fault::envelopeCode(500, "流程记录读取失败").after(200ms)
                                           : Fault::delay(200));
    world.fixture.service.fault("GET", "/erp/project/payment/5101", Fault::delay(700));

    // QCoro starts a task when it is called, so both loads are under way before either is awaited,
    // and the second call has already replaced the first.
    QCoro::Task<void> first = world.controller->load(unknown);
    QCoro::Task<void> second = world.controller->load(payment);
    QVERIFY(awaitOutcome(std::move(first)).done);
    // The first load has ended, yet the controller must still show the second one as running, with
    // neither the late error nor the late detail. The generation of 2 counts both calls, and the
    // first belongs to an older one.
    QVERIFY(world.controller->isLoading());
    QVERIFY(!world.controller->error());
    QVERIFY(!world.controller->detail());
    QCOMPARE(world.controller->loadGeneration(), qint64(2));

    QVERIFY(awaitOutcome(std::move(second)).done);
    QVERIFY(!world.controller->isLoading());
    QVERIFY(!world.controller->error());
    QCOMPARE(world.controller->detail()->businessType, AppBusinessType::projectPayment);
    QCOMPARE(world.controller->baseData()->context.businessId, QStringLiteral("5101"));
}

void TestApprovalDetailController::neutralFallbackReadsOnlyTheHistory()
{
    DetailWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.load(world.waiting(QStringLiteral("6501"))));
    QVERIFY(world.settle());
    const ApprovalDetailController &controller = *world.controller;
    QVERIFY(!controller.error());
    QCOMPARE(controller.detail()->businessType, AppBusinessType::unknown);
    // For an unknown type the single group is made from the flow itself, beginning with its name,
    // because there is no business record to read.
    QCOMPARE(controller.detail()->fieldGroups.size(), 1);
    const FieldGroup group = controller.detail()->fieldGroups.first();
    QCOMPARE(group.title, QStringLiteral("详情信息"));
    QCOMPARE(group.items.first().label, QStringLiteral("流程名称"));
    QCOMPARE(group.items.first().value, QStringLiteral("合同会签"));
    QCOMPARE(controller.detail()->opinions.size(), 2);
    QCOMPARE(controller.pageTitle(), QStringLiteral("详情"));
    QVERIFY(!controller.canComment());
    // Initial and not error: no read of a business record was attempted, which sets this case
    // apart from a known type without a provider.
    QCOMPARE(controller.businessDetailState().status, AppLoadStatus::initial);
    QCOMPARE(world.count("GET", "/workflow/instance/flowHisTaskList/6501"), std::size_t(1));
    // Comments and task detail are not even requested, which goes together with canComment being
    // false.
    QCOMPARE(world.count("GET", "/workflow/comment/list/*"), std::size_t(0));
    QCOMPARE(world.count("GET", "/mobile/task/detail/*"), std::size_t(0));
}

void TestApprovalDetailController::entryChecks_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("entryFlowCode");
    QTest::addColumn<QString>("initialType");
    QTest::addColumn<QString>("initialFlowCode");
    QTest::addColumn<QString>("error");
    // An empty flow code or type column leaves that value out of the entry, and an empty error
    // column means that the entry must be accepted.
    const QString otherDomain = QStringLiteral("审批流程与当前业务域不一致");
    QTest::newRow("factory flow in an av session")
        << true << QStringLiteral("erp_project_payment_add") << QString() << QString() << otherDomain;
    QTest::newRow("task detail of a factory flow in an av session")
        << true << QString() << QStringLiteral("project_payment") << QStringLiteral("erp_project_payment_add")
        << otherDomain;
    // A flow code that maps to no known type says nothing about a domain, so it is no ground for
    // refusing the entry.
    QTest::newRow("unknown flow code passes")
        << true << QStringLiteral("av_payment_flow") << QString() << QString() << QString();
    QTest::newRow("factory flow in a factory session")
        << false << QStringLiteral("erp_project_payment_add") << QString() << QString() << QString();
    // The type says project payment while the flow code belongs to a project. The domain fits, so
    // what is refused is the contradiction within the task detail itself.
    QTest::newRow("task detail naming another type by its flow")
        << false << QString() << QStringLiteral("project_payment") << QStringLiteral("erp_project_add")
        << QStringLiteral("任务详情的业务类型证据冲突");
}

void TestApprovalDetailController::entryChecks()
{
    QFETCH(bool, av);
    QFETCH(QString, entryFlowCode);
    QFETCH(QString, initialType);
    QFETCH(QString, initialFlowCode);
    QFETCH(QString, error);
    DetailWorld world(av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
    QVERIFY(world.signedIn);
    // The entry is put together by hand because taking it from the task pages would send a
    // request, and the refused rows expect none at all.
    ApprovalDetailEntryValues values;
    values.businessId = QStringLiteral("5101");
    values.taskId = QString::fromStdString(paymentTask);
    values.businessTypeKey = QStringLiteral("project_payment");
    // Set only when the row names one, so the entry sees a missing flow code and not an empty one.
    if (!entryFlowCode.isEmpty()) {
        values.flowCode = entryFlowCode;
    }
    if (!initialType.isEmpty()) {
        TaskDetailVo initial;
        initial.taskId = QString::fromStdString(paymentTask);
        initial.businessId = QStringLiteral("5101");
        initial.type = initialType;
        initial.flowCode = initialFlowCode;
        values.initialTaskDetail = initial;
    }
    QVERIFY(world.load(ApprovalDetailEntry::task(values)));
    QVERIFY(world.settle());
    QCOMPARE(world.controller->error().value_or(QString()), error);
    if (!error.isEmpty()) {
        QVERIFY(!world.controller->detail());
        QVERIFY(!world.controller->baseData());
        // Without arguments this counts every recorded request. A refused entry must be turned
        // away before anything is read, which is also why neither detail nor base data exists.
        QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
    } else {
        QVERIFY(world.controller->baseData());
    }
}

void TestApprovalDetailController::taskDetailChecks_data()
{
    QTest::addColumn<QString>("taskId");
    QTest::addColumn<QString>("businessId");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("flowCode");
    QTest::addColumn<QString>("error");
    const QString task = QString::fromStdString(paymentTask);
    const QString flow = QStringLiteral("erp_project_payment_add");
    // The type is empty and the flow code alone identifies the payment, so one matching piece of
    // evidence is enough.
    QTest::newRow("matching") << task << QStringLiteral("5101") << QString() << flow << QString();
    QTest::newRow("another task") << QStringLiteral("1861100000000009999") << QStringLiteral("5101")
                                  << QString() << flow << QStringLiteral("任务详情与当前任务不一致");
    QTest::newRow("another record") << task << QStringLiteral("5102") << QString() << flow
                                    << QStringLiteral("任务详情与当前业务单据不一致");
    QTest::newRow("another type") << task << QStringLiteral("5101") << QString()
                                  << QStringLiteral("erp_project_add")
                                  << QStringLiteral("任务详情与当前业务类型不一致");
    // With neither a type nor a flow code the task detail cannot show that it belongs to this
    // payment, and it is refused like one of another type.
    QTest::newRow("no type at all") << task << QStringLiteral("5101") << QString() << QString()
                                    << QStringLiteral("任务详情与当前业务类型不一致");
    // Here type and flow code disagree with each other, which is reported as conflicting evidence.
    // In the row "another type" the flow code stands alone and merely differs from the record's
    // type.
    QTest::newRow("conflicting evidence")
        << task << QStringLiteral("5101") << QStringLiteral("project_payment")
        << QStringLiteral("erp_project_add") << QStringLiteral("任务详情的业务类型证据冲突");
}

void TestApprovalDetailController::taskDetailChecks()
{
    QFETCH(QString, taskId);
    QFETCH(QString, businessId);
    QFETCH(QString, type);
    QFETCH(QString, flowCode);
    QFETCH(QString, error);
    DetailWorld world;
    QVERIFY(world.signedIn);
    // The repository is called directly because the controller keeps such a failure out of its
    // error, as taskDetailFailureIsOnlyLogged shows; here the message itself is compared.
    const Outcome<ApprovalDetailBaseData> base =
        awaitOutcome(world.repository->loadBaseDetail(world.waiting(QStringLiteral("5101"))));
    QVERIFY(base.value);
    QVERIFY(!base.value->historyLoaded);
    world.reply("GET /mobile/task/detail/" + paymentTask,
                {{"code", 200},
                 {"data",
                  {{"taskId", taskId.toStdString()},
                   {"businessId", businessId.toStdString()},
                   {"type", type.toStdString()},
                   {"flowCode", flowCode.toStdString()},
                   {"actions", ordered_json::array({"approve"})}}}});

    const Outcome<ApprovalDetailBaseData> loaded =
        awaitOutcome(world.repository->loadTaskContext(*base.value));
    // The message of an outcome without an error is expected to be empty, so this line also covers
    // the matching row.
    QCOMPARE(failureMessage(loaded.error), error);
    if (error.isEmpty()) {
        QCOMPARE(loaded.value->context.initialTaskDetail->taskId, taskId);
        QCOMPARE(loaded.value->context.taskId, std::optional<QString>(taskId));
        // A context that holds its task detail is not read again.
        const Outcome<ApprovalDetailBaseData> again =
            awaitOutcome(world.repository->loadTaskContext(*loaded.value));
        QVERIFY(again.value);
        QCOMPARE(world.count("GET", "/mobile/task/detail/*"), std::size_t(1));
    }
}

void TestApprovalDetailController::taskDetailFailureIsOnlyLogged()
{
    DetailWorld world;
    QVERIFY(world.signedIn);
    // The reply succeeds but names another task, so the task detail is refused by the check and
    // not by the service.
    world.reply("GET /mobile/task/detail/" + paymentTask,
                {{"code", 200}, {"data", {{"taskId", "1861100000000009999"}, {"businessId", "5101"}}}});
    QVERIFY(world.load(world.waiting(QStringLiteral("5101"))));
    QVERIFY(world.settle());
    QVERIFY(!world.controller->error());
    QVERIFY(world.controller->detail());
    // The refused detail is left out, while the record and the comments stay usable and no page
    // error is set.
    QVERIFY(!world.controller->detail()->taskDetail);
    QCOMPARE(world.controller->comments().size(), 3);

    const Outcome<bool> approved =
        awaitOutcome(world.controller->approve(std::nullopt, QStringLiteral("同意")));
    // Approving needs an accepted task detail. The entry came from the task list, yet without that
    // detail the call returns false with a message and posts nothing.
    QCOMPARE(approved.value, std::optional<bool>(false));
    QCOMPARE(world.controller->error(), std::optional<QString>(QStringLiteral("任务ID为空，无法审批")));
    QCOMPARE(world.count("POST", "/workflow/task/completeTask"), std::size_t(0));
}

void TestApprovalDetailController::typeWithoutProviderKeepsTheFlow_data()
{
    QTest::addColumn<QString>("businessId");
    QTest::addColumn<QString>("pageTitle");
    QTest::newRow("av offset record") << QStringLiteral("7501") << QStringLiteral("同行冲账详情");
    // Both types lack a provider, but the offset record has a title of its own and the
    // reimbursement falls back to the general one.
    QTest::newRow("reimbursement, not readable yet") << QStringLiteral("6602") << QStringLiteral("详情");
}

void TestApprovalDetailController::typeWithoutProviderKeepsTheFlow()
{
    QFETCH(QString, businessId);
    QFETCH(QString, pageTitle);
    DetailWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.load(world.waiting(businessId)));
    QVERIFY(world.settle());
    const ApprovalDetailController &controller = *world.controller;
    QVERIFY(!controller.error());
    QVERIFY(controller.detail());
    // There are no business fields, but the detail exists and is filled from the flow: opinions,
    // comments and the task. The missing provider is reported in the business detail's state and
    // not as an error of the page.
    QVERIFY(controller.detail()->fieldGroups.isEmpty());
    QCOMPARE(controller.detail()->opinions.size(), 2);
    QCOMPARE(controller.businessDetailState().status, AppLoadStatus::error);
    QCOMPARE(controller.businessDetailState().error->message, QStringLiteral("该业务类型暂不支持详情"));
    QCOMPARE(controller.pageTitle(), pageTitle);
    QVERIFY(controller.canComment());
    const std::string id = businessId.toStdString();
    QCOMPARE(world.count("GET", "/workflow/comment/list/" + id), std::size_t(1));
    QCOMPARE(world.count("GET", "/workflow/instance/flowHisTaskList/" + id), std::size_t(1));
    // Its task is read too, so it can still be approved from the detail.
    QVERIFY(controller.detail()->taskDetail);
    QCOMPARE(controller.actionPolicy(), (ApprovalActionPolicy{true, true}));
}

void TestApprovalDetailController::recordFailure_data()
{
    QTest::addColumn<QString>("businessId");
    QTest::addColumn<QString>("recordRoute");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("keepsFlow");
    QTest::addColumn<QString>("pageTitle");
    // A payment's failed read takes the whole detail with it and is reported with a fixed text,
    // although the service said "单据不存在". The receipt mark below passes the service's text on and
    // keeps the flow around the failed section.
    QTest::newRow("project payment, page-fatal")
        << QStringLiteral("5101") << QStringLiteral("GET /erp/project/payment/5101")
        << QStringLiteral("获取项目付款详情失败") << false << QStringLiteral("详情");
    QTest::newRow("receipt mark, section-recoverable")
        << QStringLiteral("6401") << QStringLiteral("GET /erp/finance/query/receivable/receipt-mark/6401")
        << QStringLiteral("单据不存在") << true << QStringLiteral("标记回款详情");
}

void TestApprovalDetailController::recordFailure()
{
    QFETCH(QString, businessId);
    QFETCH(QString, recordRoute);
    QFETCH(QString, message);
    QFETCH(bool, keepsFlow);
    QFETCH(QString, pageTitle);
    DetailWorld world;
    QVERIFY(world.signedIn);
    // Installed before the load, so the first and only read of the record is the one refused.
    world.reply(recordRoute.toStdString(), refusal("单据不存在"));
    QVERIFY(world.load(world.waiting(businessId)));
    QVERIFY(world.settle());
    const ApprovalDetailController &controller = *world.controller;
    QVERIFY(!controller.error());
    QCOMPARE(controller.businessDetailState().status, AppLoadStatus::error);
    QCOMPARE(controller.businessDetailState().error->message, message);
    QCOMPARE(controller.pageTitle(), pageTitle);
    const std::string id = businessId.toStdString();
    QCOMPARE(controller.detail().has_value(), keepsFlow);
    // When the detail is lost the comments are not read at all; when the flow is kept they are
    // read once as usual.
    QCOMPARE(world.count("GET", "/workflow/comment/list/" + id), std::size_t(keepsFlow ? 1 : 0));
    if (keepsFlow) {
        QVERIFY(controller.detail()->fieldGroups.isEmpty());
        QCOMPARE(controller.detail()->opinions.size(), 2);
        QVERIFY(controller.detail()->taskDetail);
    }
}

void TestApprovalDetailController::historyFailureIsRetried()
{
    DetailWorld world;
    QVERIFY(world.signedIn);
    // The fault is used up by the load's own read of the history, so the retry further down is
    // answered normally.
    world.fixture.service.fault("GET", "/workflow/instance/flowHisTaskList/5101",
                                Fault::envelopeCode(500, "流程记录读取失败"));
    QVERIFY(world.load(world.waiting(QStringLiteral("5101"))));
    QVERIFY(world.settle());
    ApprovalDetailController &controller = *world.controller;
    QVERIFY(!controller.error());
    QCOMPARE(controller.historyError(), std::optional<QString>(QStringLiteral("流程记录读取失败")));
    // The failed history has its own error and leaves the opinions empty; the record that was
    // loaded before it is untouched.
    QVERIFY(controller.detail()->opinions.isEmpty());

    QVERIFY(awaitOutcome(controller.retryWorkflowHistory()).done);
    QVERIFY(!controller.historyError());
    QVERIFY(!controller.historyLoading());
    QCOMPARE(controller.detail()->opinions.size(), 2);
    QCOMPARE(controller.detail()->fieldGroups.value(0).title, QStringLiteral("付款信息"));
    // Loaded now: a further retry reads nothing.
    QVERIFY(awaitOutcome(controller.retryWorkflowHistory()).done);
    // Two requests: the failed one and the first retry. The second retry returns without reading,
    // so calling it on a loaded history costs nothing.
    QCOMPARE(world.count("GET", "/workflow/instance/flowHisTaskList/5101"), std::size_t(2));
}

void TestApprovalDetailController::approve_data()
{
    QTest::addColumn<QString>("refusedRoute");
    QTest::addColumn<bool>("completes");
    QTest::newRow("accepted") << QString() << true;
    // A route ending in a slash is completed with the payment's task id in the test body, which
    // keeps the id out of this table.
    QTest::newRow("copy list refused") << QStringLiteral("GET /workflow/task/getTask/") << false;
    QTest::newRow("completion refused") << QStringLiteral("POST /workflow/task/completeTask") << false;
}

void TestApprovalDetailController::approve()
{
    QFETCH(QString, refusedRoute);
    QFETCH(bool, completes);
    DetailWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.load(world.waiting(QStringLiteral("5101"))));
    QVERIFY(world.settle());
    // Set after the world has settled, so loading succeeds and the refusal falls on the approval
    // alone.
    if (!refusedRoute.isEmpty()) {
        std::string route = refusedRoute.toStdString();
        if (route.back() == '/') {
            route += paymentTask;
        }
        world.reply(route, refusal("任务已处理"));
    }
    ApprovalDetailController &controller = *world.controller;
    QList<ApprovalActionState> states;
    // Connected just before the approval, so the list starts with the first state that approving
    // brings about and holds one entry for each change signal.
    QObject::connect(&controller, &ChangeNotifier::changed, &world.guard,
                     [&] { states.append(controller.actionState()); });

    const Outcome<bool> approved =
        awaitOutcome(controller.approve(QStringLiteral("a1,a2"), QStringLiteral("同意")));
    QCOMPARE(approved.value, std::optional<bool>(completes));
    // value(0) gives a default state for an empty list, so a missing notification fails the
    // comparison instead of ending the program.
    QCOMPARE(states.value(0), ApprovalActionState(ApprovalActionRefreshingTask()));
    QCOMPARE(world.count("GET", "/workflow/task/getTask/" + paymentTask), std::size_t(1));
    const auto posts = world.fixture.service.requests("POST", "/workflow/task/completeTask");
    // The copy list is read before the completion is posted, so a refusal there must stop the
    // approval with nothing sent.
    if (refusedRoute.contains(QStringLiteral("getTask"))) {
        QVERIFY(posts.empty());
    } else {
        QCOMPARE(posts.size(), std::size_t(1));
        const ordered_json body = posts.front().json();
        QCOMPARE(body.at("taskId"), ordered_json(paymentTask));
        // This list is not passed to approve: it comes from the task that was read just before.
        // The message and the file ids are the caller's arguments.
        QCOMPARE(body.at("flowCopyList"), ordered_json::parse(R"([{"userId":"3","nickName":"李娜"}])"));
        QCOMPARE(body.at("message"), ordered_json("同意"));
        QCOMPARE(body.at("fileId"), ordered_json("a1,a2"));
        QVERIFY(states.contains(ApprovalActionState(ApprovalActionSubmitting{ApprovalActionKind::approve})));
    }
    if (completes) {
        QVERIFY(!controller.error());
        QCOMPARE(controller.actionState(),
                 ApprovalActionState(ApprovalActionSucceeded{ApprovalActionKind::approve}));
        QCOMPARE(world.invalidations, 1);
    } else {
        QCOMPARE(controller.error(), std::optional<QString>(QStringLiteral("任务已处理")));
        QCOMPARE(controller.actionState(), ApprovalActionState(ApprovalActionFailed()));
        // A refusal changes nothing on the service, so the workbench summary is not asked to
        // refresh.
        QCOMPARE(world.invalidations, 0);
    }
    QVERIFY(!controller.actionLoading());
}

void TestApprovalDetailController::rejectRefreshesTheSummary()
{
    DetailWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.load(world.waiting(QStringLiteral("5101"))));
    QVERIFY(world.settle());
    const Outcome<bool> rejected =
        awaitOutcome(world.controller->reject(std::nullopt, QStringLiteral("附件不全")));
    QCOMPARE(rejected.value, std::optional<bool>(true));
    QCOMPARE(world.controller->actionState(),
             ApprovalActionState(ApprovalActionSucceeded{ApprovalActionKind::reject}));
    QCOMPARE(world.invalidations, 1);
    const auto posts = world.fixture.service.requests("POST", "/workflow/task/backProcess");
    QCOMPARE(posts.size(), std::size_t(1));
    QCOMPARE(posts.front().json().at("taskId"), ordered_json(paymentTask));
    // Rejecting posts straight away; unlike approving it does not read the task for a copy list
    // first.
    QCOMPARE(world.count("GET", "/workflow/task/getTask/*"), std::size_t(0));
}

void TestApprovalDetailController::actionsWithoutTask()
{
    DetailWorld world;
    QVERIFY(world.signedIn);
    // Entered by record and type, without a task id, so no task detail is read and both actions
    // have nothing to act on.
    QVERIFY(
        world.load(ApprovalDetailEntry::business(QStringLiteral("5101"), QStringLiteral("project_payment"))));
    QVERIFY(world.settle());
    ApprovalDetailController &controller = *world.controller;
    QVERIFY(controller.detail());
    QVERIFY(!controller.detail()->taskDetail);
    QCOMPARE(world.count("GET", "/mobile/task/detail/*"), std::size_t(0));

    const Outcome<bool> rejected = awaitOutcome(controller.reject(std::nullopt, QStringLiteral("不同意")));
    QCOMPARE(rejected.value, std::optional<bool>(false));
    QCOMPARE(controller.error(), std::optional<QString>(QStringLiteral("任务ID为空，无法驳回")));
    // The two actions end differently here: a rejection without a task leaves the state idle,
    // while an approval without one ends as failed. Both return false and set their own message.
    QCOMPARE(controller.actionState(), ApprovalActionState(ApprovalActionIdle()));

    const Outcome<bool> approved = awaitOutcome(controller.approve(std::nullopt, QStringLiteral("同意")));
    QCOMPARE(approved.value, std::optional<bool>(false));
    QCOMPARE(controller.error(), std::optional<QString>(QStringLiteral("任务ID为空，无法审批")));
    QCOMPARE(controller.actionState(), ApprovalActionState(ApprovalActionFailed()));
    QCOMPARE(world.count("GET", "/workflow/task/getTask/*"), std::size_t(0));
    QCOMPARE(world.count("POST", "/workflow/task/completeTask"), std::size_t(0));
    QCOMPARE(world.count("POST", "/workflow/task/backProcess"), std::size_t(0));
    QCOMPARE(world.invalidations, 0);
}

void TestApprovalDetailController::approveWhileRejectRunsIsRefused()
{
    DetailWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.load(world.waiting(QStringLiteral("5101"))));
    QVERIFY(world.settle());
    world.fixture.service.fault("POST", "/workflow/task/backProcess", Fault::delay(300));
    // Started and not awaited. It runs as far as the delayed request, so the submitting state is
    // visible on the next line.
    QCoro::Task<bool> rejecting = world.controller->reject(std::nullopt, QStringLiteral("附件不全"));
    QVERIFY(world.controller->actionLoading());
    QCOMPARE(world.controller->actionState(),
             ApprovalActionState(ApprovalActionSubmitting{ApprovalActionKind::reject}));

    const Outcome<bool> approved =
        awaitOutcome(world.controller->approve(std::nullopt, QStringLiteral("同意")));
    QCOMPARE(approved.value, std::optional<bool>(false));
    // The refused approval returns false and must leave the state of the running rejection as it
    // is, or the rejection would seem to have ended.
    QCOMPARE(world.controller->actionState(),
             ApprovalActionState(ApprovalActionSubmitting{ApprovalActionKind::reject}));
    QCOMPARE(awaitOutcome(std::move(rejecting)).value, std::optional<bool>(true));
    QCOMPARE(world.count("GET", "/workflow/task/getTask/*"), std::size_t(0));
    QCOMPARE(world.count("POST", "/workflow/task/completeTask"), std::size_t(0));
    // The one change comes from the rejection, which completes normally after the approval was
    // turned away.
    QCOMPARE(world.invalidations, 1);
}

void TestApprovalDetailController::commentRefusal_data()
{
    QTest::addColumn<bool>("businessEntry");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("forbidden");
    QTest::newRow("business entry, participant text") << true << participantText << true;
    QTest::newRow("task entry, participant text") << false << participantText << false;
    QTest::newRow("business entry, other failure") << true << QStringLiteral("评论服务不可用") << false;
}

void TestApprovalDetailController::commentRefusal()
{
    QFETCH(bool, businessEntry);
    QFETCH(QString, message);
    QFETCH(bool, forbidden);
    DetailWorld world;
    QVERIFY(world.signedIn);
    const ApprovalDetailEntry entry =
        businessEntry
            ? ApprovalDetailEntry::business(QStringLiteral("5101"), QStringLiteral("project_payment"))
            : world.waiting(QStringLiteral("5101"));
    QVERIFY(world.load(entry));
    QVERIFY(world.settle());
    ApprovalDetailController &controller = *world.controller;
    QCOMPARE(controller.comments().size(), 3);
    const ApprovalCommentVo withFiles = controller.comments().at(1);
    // Fills the attachment cache before the refusal, so the count at the end can tell whether the
    // cache was kept or dropped.
    QCOMPARE(awaitOutcome(controller.loadCommentAttachments(withFiles)).value->size(), 2);

    // Replaced after the load, so posting the comment still works and it is the following read of
    // the list that is refused.
    world.reply("GET /workflow/comment/list/5101", refusal(message.toStdString()));
    const Outcome<bool> sent = awaitOutcome(controller.sendComment({}, QStringLiteral("补充说明")));
    // Sending counts as successful because the comment was accepted; the failed read afterwards
    // appears in commentsError and does not turn the result into false.
    QCOMPARE(sent.value, std::optional<bool>(true));
    QVERIFY(!controller.commentSubmitting());
    QCOMPARE(controller.commentsError(), std::optional<QString>(message));
    QCOMPARE(controller.commentsForbidden(), forbidden);
    // Forbidden comments are taken off the page, while another failure keeps the three already
    // loaded.
    QCOMPARE(controller.comments().size(), forbidden ? 0 : 3);
    // Refused comments take their cached attachments with them.
    QVERIFY(awaitOutcome(controller.loadCommentAttachments(withFiles)).value);
    // One request was sent when the cache was filled. If the refusal emptied the cache, the second
    // look-up makes it two; otherwise it is answered from the cache and the count stays at one.
    QCOMPARE(world.count("GET", "/resource/oss/listByIds/*"), std::size_t(forbidden ? 2 : 1));
}

void TestApprovalDetailController::attachmentLookUpsShareOneRequest()
{
    DetailWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.load(world.waiting(QStringLiteral("5101"))));
    QVERIFY(world.settle());
    ApprovalDetailController &controller = *world.controller;
    // The higher id comes first, so the expected order is the comment's own and an answer sorted
    // by id would fail.
    const ApprovalCommentVo comment = commentWith(QStringLiteral("1862200000000000002,1862200000000000001"));
    // Both look-ups start before either is awaited, so the second has to join the running request;
    // the third, further down, finds the files already cached.
    QCoro::Task<QList<OssFileVo>> first = controller.loadCommentAttachments(comment);
    QCoro::Task<QList<OssFileVo>> second = controller.loadCommentAttachments(comment);
    const Outcome<QList<OssFileVo>> a = awaitOutcome(std::move(first));
    const Outcome<QList<OssFileVo>> b = awaitOutcome(std::move(second));
    const QStringList expected = {QStringLiteral("1862200000000000002"),
                                  QStringLiteral("1862200000000000001")};
    QCOMPARE(fileIds(*a.value), expected);
    QCOMPARE(fileIds(*b.value), expected);
    QCOMPARE(fileIds(*awaitOutcome(controller.loadCommentAttachments(comment)).value), expected);
    QCOMPARE(world.count("GET", "/resource/oss/listByIds/*"), std::size_t(1));
    // A comment without attachment ids gives an empty list and sends no request.
    QVERIFY(awaitOutcome(controller.loadCommentAttachments(commentWith(QString()))).value->isEmpty());
    QCOMPARE(world.count("GET", "/resource/oss/listByIds/*"), std::size_t(1));

    // A new load starts with an empty cache.
    QVERIFY(world.load(world.waiting(QStringLiteral("5101"))));
    QVERIFY(awaitOutcome(controller.loadCommentAttachments(comment)).value);
    QCOMPARE(world.count("GET", "/resource/oss/listByIds/*"), std::size_t(2));
}

void TestApprovalDetailController::incompleteOrFailedLookUpsAreAskedAgain()
{
    DetailWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.load(world.waiting(QStringLiteral("5101"))));
    QVERIFY(world.settle());
    ApprovalDetailController &controller = *world.controller;
    // The service has no file for the second id. The look-up still returns the one it found but
    // does not cache it, so asking again sends a second request.
    const ApprovalCommentVo partial = commentWith(QStringLiteral("1862200000000000001,1862200000000000099"));
    QCOMPARE(fileIds(*awaitOutcome(controller.loadCommentAttachments(partial)).value),
             QStringList{QStringLiteral("1862200000000000001")});
    QVERIFY(awaitOutcome(controller.loadCommentAttachments(partial)).value);
    QCOMPARE(world.count("GET", "/resource/oss/listByIds/*"), std::size_t(2));

    const ApprovalCommentVo whole = commentWith(QStringLiteral("1862200000000000003"));
    world.fixture.service.fault("GET", "/resource/oss/listByIds/*", Fault::envelopeCode(500, "存储不可用"));
    const Outcome<QList<OssFileVo>> failed = awaitOutcome(controller.loadCommentAttachments(whole));
    // The caller gets a fixed message and not the service's text.
    QCOMPARE(failureMessage(failed.error), QStringLiteral("获取附件信息失败"));
    QCOMPARE(awaitOutcome(controller.loadCommentAttachments(whole)).value->size(), 1);
    // Two requests for the incomplete look-up, one that failed and one that succeeded after it: a
    // failure is not cached either.
    QCOMPARE(world.count("GET", "/resource/oss/listByIds/*"), std::size_t(4));
}

void TestApprovalDetailController::ensureTaskActionsAwaitsTheRunningRead()
{
    DetailWorld world;
    QVERIFY(world.signedIn);
    world.fixture.service.fault("GET", "/mobile/task/detail/" + paymentTask, Fault::delay(300));
    QVERIFY(world.load(world.waiting(QStringLiteral("5101"))));
    ApprovalDetailController &controller = *world.controller;
    QVERIFY(controller.taskContextLoading());

    // The task detail is still on its way, so the call has to wait for that read. It is not ready
    // at once, and a total of one request shows that it did not start its own.
    QCoro::Task<void> ensure = controller.ensureTaskActionsLoaded();
    QVERIFY(!ensure.isReady());
    QVERIFY(awaitOutcome(std::move(ensure)).done);
    QVERIFY(!controller.taskContextLoading());
    QCOMPARE(controller.detail()->taskDetail->taskId, QString::fromStdString(paymentTask));
    QCOMPARE(world.count("GET", "/mobile/task/detail/*"), std::size_t(1));
    // Once there, it is not read again.
    QVERIFY(awaitOutcome(controller.ensureTaskActionsLoaded()).done);
    QCOMPARE(world.count("GET", "/mobile/task/detail/*"), std::size_t(1));
}

void TestApprovalDetailController::ensureTaskActionsReadsAgainAfterAFailure()
{
    DetailWorld world;
    QVERIFY(world.signedIn);
    // Uses up the fault during the load, which leaves the detail without its task; the explicit
    // call below is what fetches it.
    world.fixture.service.fault("GET", "/mobile/task/detail/" + paymentTask,
                                Fault::envelopeCode(500, "任务读取失败"));
    QVERIFY(world.load(world.waiting(QStringLiteral("5101"))));
    QVERIFY(world.settle());
    ApprovalDetailController &controller = *world.controller;
    QVERIFY(!controller.detail()->taskDetail);

    QVERIFY(awaitOutcome(controller.ensureTaskActionsLoaded()).done);
    QVERIFY(controller.detail()->taskDetail);
    // The failed read and the repeated one. After a failure the missing task detail is asked for
    // again, and the approval that follows can use it.
    QCOMPARE(world.count("GET", "/mobile/task/detail/*"), std::size_t(2));
    const Outcome<bool> approved = awaitOutcome(controller.approve(std::nullopt, QStringLiteral("同意")));
    QCOMPARE(approved.value, std::optional<bool>(true));
}

void TestApprovalDetailController::disposedControllerIsNotResumedInto()
{
    DetailWorld world;
    QVERIFY(world.signedIn);
    world.fixture.service.fault("GET", "/erp/project/payment/5101", Fault::delay(300));
    ApprovalDetailController &controller = *world.controller;
    QCoro::Task<void> loading = controller.load(world.waiting(QStringLiteral("5101")));
    int changes = 0;
    // Connected after the load has begun, so its first signals are not counted, and any signal
    // from here on would come after dispose.
    QObject::connect(&controller, &ChangeNotifier::changed, &world.guard, [&] { ++changes; });
    controller.dispose();

    QVERIFY(awaitOutcome(std::move(loading)).done);
    // Leaves time for follow-up reads that should not happen, which the request counts below would
    // show.
    QTest::qWait(100);
    // Loading remains true on purpose of the check: after dispose the state is frozen as it was,
    // and the record that arrives later is not written into it.
    QVERIFY(controller.isLoading());
    QVERIFY(!controller.detail());
    QCOMPARE(controller.businessDetailState().status, AppLoadStatus::loading);
    QCOMPARE(changes, 0);
    QCOMPARE(world.count("GET", "/workflow/comment/list/*"), std::size_t(0));
    QCOMPARE(world.count("GET", "/mobile/task/detail/*"), std::size_t(0));
    QCOMPARE(world.count("GET", "/workflow/instance/flowHisTaskList/*"), std::size_t(0));
    // A disposed controller starts nothing more.
    QVERIFY(awaitOutcome(controller.load(world.waiting(QStringLiteral("6501")))).done);
    // The generation stays at 1, so the call was turned away before it counted as a new load.
    QCOMPARE(controller.loadGeneration(), qint64(1));
    QCOMPARE(awaitOutcome(controller.approve(std::nullopt, QString())).value, std::optional<bool>(false));
}

void TestApprovalDetailController::deletedControllerMidLoad()
{
    DetailWorld world;
    QVERIFY(world.signedIn);
    // A complete first load without delays, so the calls below start from a controller that holds
    // a detail and comments.
    QVERIFY(world.load(world.waiting(QStringLiteral("5101"))));
    QVERIFY(world.settle());
    world.fixture.service.fault("GET", "/workflow/comment/list/5101", Fault::delay(200));
    world.fixture.service.fault("GET", "/resource/oss/listByIds/*", Fault::delay(200));
    world.fixture.service.fault("GET", "/erp/project/payment/5101", Fault::delay(200));
    // Three coroutines of different kinds are left hanging on delayed replies, so the delete below
    // hits sending, the file look-up and loading at once.
    QCoro::Task<bool> sending = world.controller->sendComment({}, QStringLiteral("补充说明"));
    QCoro::Task<QList<OssFileVo>> files =
        world.controller->loadCommentAttachments(commentWith(QStringLiteral("1862200000000000001")));
    QCoro::Task<void> loading = world.controller->load(world.waiting(QStringLiteral("5101")));
    // Deleted without calling dispose first, so the coroutines have to notice by themselves that
    // the controller is gone.
    delete world.controller.data();
    QVERIFY(!world.controller);

    QVERIFY(awaitOutcome(std::move(loading)).done);
    // Each task still ends without an exception. Sending reports false, while the look-up still
    // delivers its file, since that result goes to its caller and needs no controller.
    QCOMPARE(awaitOutcome(std::move(sending)).value, std::optional<bool>(false));
    QCOMPARE(fileIds(*awaitOutcome(std::move(files)).value),
             QStringList{QStringLiteral("1862200000000000001")});
    QTest::qWait(100);
}

void TestApprovalDetailController::prepareResubmit_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("businessId");
    QTest::addColumn<bool>("resolves");
    QTest::addColumn<QString>("error");
    QTest::newRow("returned own application")
        << QStringLiteral("mine") << QStringLiteral("5201") << true << QString();
    // This application was returned too but carries no business key, so it may start a
    // resubmission and then fails with a message.
    QTest::newRow("returned without business key") << QStringLiteral("mine") << QStringLiteral("5102")
                                                   << false << QStringLiteral("缺少业务类型，无法重新提交");
    // A waiting task is not the user's to submit again: the call yields nothing, yet sets no error
    // and leaves the action idle.
    QTest::newRow("waiting task") << QStringLiteral("wait") << QStringLiteral("5101") << false << QString();
}

void TestApprovalDetailController::prepareResubmit()
{
    QFETCH(QString, tab);
    QFETCH(QString, businessId);
    QFETCH(bool, resolves);
    QFETCH(QString, error);
    DetailWorld world;
    QVERIFY(world.signedIn);
    const std::optional<ApprovalDetailEntry> entry = world.entryOf(tab, businessId);
    QVERIFY(entry);
    QVERIFY(world.load(*entry));
    QVERIFY(world.settle());
    ApprovalDetailController &controller = *world.controller;
    QCOMPARE(controller.canStartResubmit(), tab == QLatin1String("mine"));
    // The route is present in each of the three rows, even for the waiting task, so having a route
    // does not mean that resubmitting is allowed.
    QCOMPARE(controller.resubmitRoute(), std::optional<QString>(QStringLiteral("/payment/project")));
    // Taken after settling, so the last branch can show that a call turned away reads no history.
    const std::size_t historyReads = world.count("GET", "/workflow/instance/flowHisTaskList/*");

    const Outcome<std::optional<ApprovalResubmitSeed>> prepared = awaitOutcome(controller.prepareResubmit());
    // The outer optional says that the coroutine returned without throwing, the inner one whether
    // there is a seed. That is why the value is dereferenced twice below.
    QVERIFY(prepared.value);
    QCOMPARE(prepared.value->has_value(), resolves);
    QCOMPARE(controller.error().value_or(QString()), error);
    if (resolves) {
        const ApprovalResubmitSeed &seed = **prepared.value;
        QCOMPARE(seed.businessId, businessId);
        QCOMPARE(seed.businessType, AppBusinessType::projectPayment);
        QCOMPARE(seed.businessKey, QStringLiteral("project_payment"));
        QCOMPARE(seed.instanceId, QStringLiteral("1861000000000005201"));
        QCOMPARE(seed.taskId, std::optional<QString>(QStringLiteral("1861100000000005201")));
        QCOMPARE(controller.actionState(),
                 ApprovalActionState(ApprovalActionSucceeded{ApprovalActionKind::prepareResubmit}));
    } else if (error.isEmpty()) {
        QCOMPARE(controller.actionState(), ApprovalActionState(ApprovalActionIdle()));
        QCOMPARE(world.count("GET", "/workflow/instance/flowHisTaskList/*"), historyReads);
    }
}

// Nothing here creates a widget, so the plain variant of the main macro is enough. The moc code
// follows because the Q_OBJECT class is declared in this .cpp file.
APP_TEST_GUILESS_MAIN(TestApprovalDetailController)
#include "test_approval_detail_controller.moc"
