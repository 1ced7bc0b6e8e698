/*
 * Checks how a returned approval is submitted again: a resolver finds and verifies the open
 * resubmit task, and a coordinator validates it, saves the form and then completes the task. The
 * tests run against a local HTTP service whose seeded data they change to provoke each refusal.
 * FormProbe plays the form: its callbacks count their calls and can alter the form, the session or
 * the coordinator in the middle of an attempt. How far an attempt got is read from the
 * coordinator's state and message, the number of saves and the requests the service counted. A
 * central rule is that a save already done is remembered and not repeated for an unchanged form.
 */
#include "core/errors.h"
#include "features/approvals/business/app_business_directory.h"
#include "features/approvals/todo/controllers/approval_resubmit_coordinator.h"
#include "features/approvals/todo/models/approval_resubmit.h"
#include "features/approvals/todo/models/approval_resubmit_target.h"
#include "features/approvals/todo/repositories/approval_resubmit_task_resolver.h"

#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <functional>

using ordered_json = nlohmann::ordered_json;
using SeedChange = std::function<void(WorkflowSeed &)>;

// Lets both types travel through the data columns of QTest. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ApprovalResubmitSeed)
Q_DECLARE_METATYPE(SeedChange)

namespace {

// The sample's returned project payment: the applicant's open node is its resubmit task.
const std::string businessId = "5102";
// The instance and task ids are easy to mix up: both end in the record id 5102 and differ in a
// single digit, 18610 against 18611 at the start.
const QString instanceId = QStringLiteral("1861000000000005102");
const QString taskId = QStringLiteral("1861100000000005102");
// Request counts are taken on these paths. The detail path ends in a wildcard, so a read of the
// wrong task is counted too.
const std::string historyPath = "/workflow/instance/flowHisTaskList/5102";
const std::string detailPaths = "/mobile/task/detail/*";
const std::string completePath = "/workflow/task/completeTask";

// Carries the instance but no task id, so the resolver has to find the open task in the history
// itself.
ApprovalResubmitSeed returnedPayment()
{
    return {instanceId, QString::fromStdString(businessId), AppBusinessType::projectPayment,
            QStringLiteral("project_payment"), std::nullopt};
}

// Returns a reference, so callers edit the seed in place. Index 2 depends on the order of the
// sample's history: a node inserted before it would make the callers change the wrong entry.
ordered_json &openNode(WorkflowSeed &seed)
{
    return seed.histories[businessId]["list"][2];
}

// The entry is stored under the original task id. Changing the taskId inside it leaves the key
// alone, so a request for the original task is then answered with another id.
ordered_json &returnedDetail(WorkflowSeed &seed)
{
    return seed.taskDetails[taskId.toStdString()];
}

// The standard table with an av flow code for project payments and a factory flow code of no type.
AppBusinessDirectory directoryWithAvFlows()
{
    // This is a copy, so the additions below do not reach the standard directory that other rows
    // use.
    QList<AppBusinessDefinition> definitions = AppBusinessDirectory::standardDefinitions();
    for (AppBusinessDefinition &definition : definitions) {
        if (definition.type == AppBusinessType::projectPayment) {
            definition.aliases.avFlowCodes.append(QStringLiteral("av_project_payment_add"));
        }
        // The code becomes registered but belongs to the unknown type. That lets a detail pass the
        // check for a known flow code and fail later, at the type.
        if (definition.type == AppBusinessType::unknown) {
            definition.aliases.factoryFlowCodes.append(QStringLiteral("erp_misc_flow"));
        }
    }
    return AppBusinessDirectory(definitions);
}

// A signed-in client over the sample's workflow routes.
struct ResubmitWorld
{
    // The seed is moved into the routes, so a test changes it before building the world, or later
    // through the routes' change function.
    explicit ResubmitWorld(WorkflowSeed seed = sampleWorkflowSeed())
        : fixture(LocalService::Protocol::Http)
    {
        routes = installWorkflowRoutes(fixture.service, std::move(seed));
        signedIn = fixture.signIn();
    }

    TodoApi api() { return TodoApi::of(*fixture.client, fixture.scope()); }
    std::size_t count(const std::string &method, const std::string &path) const
    {
        return fixture.service.requestCount(method, path);
    }
    // Reads the status from the service's side, not from what the client believes. The result is
    // empty when the record is not among the user's own applications.
    std::optional<std::string> ownStatus() const
    {
        for (const ordered_json &row : routes->rows("mine")) {
            if (row.value("businessId", std::string()) == businessId) {
                return row.value("flowStatus", std::string());
            }
        }
        return std::nullopt;
    }

    ApiFixture fixture;
    std::shared_ptr<WorkflowRoutesState> routes;
    bool signedIn = false;
};

// A form as the coordinator sees it: its content, its save, and what happens meanwhile.
struct FormProbe
{
    // The nested list lets tests tell a mere reordering of members, which is no change, from a
    // change of the list itself.
    Json content = Json::parse(R"({"paymentId":"5102","amount":"15000.00","items":[{"a":1,"b":2}]})");
    int snapshots = 0;
    int saves = 0;
    // From this snapshot call on, the form shows `edited` (an edit during the attempt).
    int editFromSnapshot = 0;
    Json edited;
    // The form is edited while its save runs.
    std::optional<Json> editDuringSave;
    // The session ends while the save runs.
    SessionRegistry *signOutDuringSave = nullptr;
    // Not owned; a test sets it to the coordinator whose attempt is running the save.
    ApprovalResubmitCoordinator *disposeDuringSave = nullptr;
    // Permission answers in turn; true once they run out.
    QList<bool> permissions;
    int permissionChecks = 0;

    // The probe comes in as a shared pointer and is captured by value, so it stays alive as long
    // as the coordinator keeps the callback.
    ApprovalResubmitCoordinator::Snapshot snapshot(std::shared_ptr<FormProbe> self) const
    {
        return [self] {
            // Counted before the comparison, so calls are numbered from 1. With editFromSnapshot
            // at 2, the first call returns content and the second one edited; 0 turns the switch
            // off.
            ++self->snapshots;
            return self->editFromSnapshot > 0 && self->snapshots >= self->editFromSnapshot ? self->edited
                                                                                           : self->content;
        };
    }
    ApprovalResubmitCoordinator::Authorize authorize(std::shared_ptr<FormProbe> self) const
    {
        return [self] {
            // The old count serves as the index. With the answers true and false, the first check
            // passes, the second is refused and a third would pass again.
            const int check = self->permissionChecks++;
            return check < self->permissions.size() ? self->permissions.at(check) : true;
        };
    }
};

// Plays the save of the form. It ends normally in each case, so the coordinator has to notice by
// itself that the session, the form or its own life changed meanwhile.
QCoro::Task<void> saveForm(std::shared_ptr<FormProbe> probe)
{
    // Counted first, so a save during which the session ends still counts as one.
    ++probe->saves;
    if (probe->signOutDuringSave) {
        co_await probe->signOutDuringSave->clear();
    }
    if (probe->disposeDuringSave) {
        probe->disposeDuringSave->dispose();
    }
    if (probe->editDuringSave) {
        probe->content = *probe->editDuringSave;
        // Cleared after use, so the form changes during one save and a retry finds it stable.
        probe->editDuringSave.reset();
    }
}

// Hands back the running attempt without waiting for it, so a test can act while a request is
// still open.
QCoro::Task<bool> startSubmit(ApprovalResubmitCoordinator &coordinator, std::shared_ptr<FormProbe> probe,
                              ApprovalResubmitSeed seed = returnedPayment())
{
    // The lambda just forwards the probe as a by-value argument, which is kept in the coroutine's
    // own frame. Were the lambda itself a coroutine, its captures would be gone once the lambda
    // object was destroyed.
    ApprovalResubmitCoordinator::SaveBusiness save = [probe] { return saveForm(probe); };
    return coordinator.submit(probe->snapshot(probe), probe->authorize(probe), std::move(save),
                              std::move(seed));
}

// Starts an attempt and waits for its end, for tests that need nothing to happen in between.
Outcome<bool> submit(ApprovalResubmitCoordinator &coordinator, std::shared_ptr<FormProbe> probe,
                     ApprovalResubmitSeed seed = returnedPayment())
{
    return awaitOutcome(startSubmit(coordinator, std::move(probe), std::move(seed)));
}

// An exception or an unfinished attempt fails for either value. A refusal is thus expected as a
// plain false, with its reason in the coordinator's state.
bool returned(const Outcome<bool> &outcome, bool value)
{
    return outcome.done && !outcome.error && outcome.value == value;
}

QString failureOf(const ApprovalResubmitCoordinator &coordinator)
{
    // The placeholder makes a missing message visible in the output of a failed comparison.
    return coordinator.failureMessage().value_or(QStringLiteral("<none>"));
}

} // namespace

// Each test that needs the service builds its own world, so sessions, request counts and injected
// faults do not carry over from one to the next.
class TestApprovalResubmitCoordinator final : public QObject
{
    Q_OBJECT

private slots:
    void seedValidity();
    void resolverChecksInOrder_data();
    void resolverChecksInOrder();
    void resolverCompletesTheSeed();
    void failureMessagePrefixes();
    void targetRoutes_data();
    void targetRoutes();
    void resubmitsOnceAndThenRefuses();
    void retryAfterFailedCompletionDoesNotSaveAgain();
    void editedFormSavesAgain();
    void formEditedDuringSaveSavesAgainNextTime();
    void formEditedDuringValidation();
    void permissionRefusals_data();
    void permissionRefusals();
    void changedTaskAfterSaveIsRefused();
    void resolverTextReachesTheUser();
    void signOutDuringSave();
    void anotherSessionDuringHistoryRead();
    void anotherSessionDuringCompletion();
    void scopeChangedBeforeSubmit();
    void disposedCoordinator();
    void secondSubmitWhileBusy();
};

// A seed is valid with a known business type and at least one id that is not blank. Surrounding
// spaces do not matter: " i1 " is enough, while " " counts as missing.
void TestApprovalResubmitCoordinator::seedValidity()
{
    ApprovalResubmitSeed seed = returnedPayment().copyWith(QString(), std::nullopt);
    QVERIFY(!seed.isValid());
    QVERIFY(seed.copyWith(QStringLiteral(" i1 "), std::nullopt).isValid());
    QVERIFY(seed.copyWith(QStringLiteral(" "), QStringLiteral("t1")).isValid());
    QVERIFY(!seed.copyWith(QStringLiteral(" "), QStringLiteral("  ")).isValid());
    // An unknown type makes the seed invalid even when an instance id is given.
    seed.businessType = AppBusinessType::unknown;
    QVERIFY(!seed.copyWith(QStringLiteral("i1"), std::nullopt).isValid());
    // Both ids are replaced while the record, type and business key stay as they were.
    const ApprovalResubmitSeed copied =
        returnedPayment().copyWith(QStringLiteral("i1"), QStringLiteral("t1"));
    QCOMPARE(copied, (ApprovalResubmitSeed{QStringLiteral("i1"), QStringLiteral("5102"),
                                           AppBusinessType::projectPayment, QStringLiteral("project_payment"),
                                           QStringLiteral("t1")}));
}

// Each row breaks one thing, and the two read counts tell where the resolver must stop: 0 and 0
// means before any request, 1 and 0 after the history, 1 and 1 after the task detail. A check
// moved to another place shows up there or in the message.
void TestApprovalResubmitCoordinator::resolverChecksInOrder_data()
{
    QTest::addColumn<ApprovalResubmitSeed>("seed");
    QTest::addColumn<SeedChange>("change");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<bool>("avFlows");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("historyReads");
    QTest::addColumn<int>("detailReads");
    const SeedChange none = [](WorkflowSeed &) {};
    const ApprovalResubmitSeed seed = returnedPayment();
    ApprovalResubmitSeed unknownType = seed;
    unknownType.businessType = AppBusinessType::unknown;

    QTest::newRow("neither instance nor task") << seed.copyWith(QString(), std::nullopt) << none << "factory"
                                               << false << "缺少退回重提上下文，无法继续" << 0 << 0;
    QTest::newRow("unknown type") << unknownType << none << "factory" << false
                                  << "缺少退回重提上下文，无法继续" << 0 << 0;
    QTest::newRow("history of another instance")
        << seed.copyWith(QStringLiteral("1861000000000009999"), std::nullopt) << none << "factory" << false
        << "审批记录与当前流程实例不一致" << 1 << 0;
    // The seed passes the first check by its task id. The history then offers a blank instance id,
    // which counts as none, so the instance stays undetermined.
    QTest::newRow("no instance anywhere")
        << seed.copyWith(QString(), taskId)
        << SeedChange([](WorkflowSeed &s) { s.histories[businessId]["instanceId"] = " "; }) << "factory"
        << false << "审批记录缺少流程实例 ID" << 1 << 0;
    // With its open node passed, the history has no task left to continue.
    QTest::newRow("no waiting node") << seed << SeedChange([](WorkflowSeed &s) {
        openNode(s)["flowStatus"] = "pass";
    }) << "factory" << false << "未找到当前退回任务，请刷新后重试"
                                     << 1 << 0;
    // The node still waits, but a node that names a different instance is not accepted as a
    // candidate.
    QTest::newRow("waiting node of another instance")
        << seed << SeedChange([](WorkflowSeed &s) { openNode(s)["instanceId"] = "1861000000000009999"; })
        << "factory" << false << "未找到当前退回任务，请刷新后重试" << 1 << 0;
    // A null instance id does not rule a node out. The copy therefore makes a second candidate,
    // and the resolver must refuse instead of choosing one of them.
    QTest::newRow("a waiting node without instance id counts") << seed << SeedChange([](WorkflowSeed &s) {
        ordered_json other = openNode(s);
        other["taskId"] = "1861100000000009999";
        other["instanceId"] = nullptr;
        s.histories[businessId]["list"].push_back(other);
    }) << "factory" << false << "当前流程存在多个待办任务，无法确定重提节点"
                                                               << 1 << 0;
    // A blank task id is treated as missing, and no detail is requested for it.
    QTest::newRow("waiting node without task id")
        << seed << SeedChange([](WorkflowSeed &s) { openNode(s)["taskId"] = " "; }) << "factory" << false
        << "当前退回任务缺少任务 ID，请刷新后重试" << 1 << 0;
    // The history is intact here. It is the seed that names a task other than the open one, as
    // after a flow has moved on.
    QTest::newRow("seed of another task")
        << seed.copyWith(QString(), QStringLiteral("1861100000000009999")) << none << "factory" << false
        << "原重提任务已变化，请刷新后重试" << 1 << 0;
    // The request goes to the right task, but the answer carries another id and must not be taken
    // for it.
    QTest::newRow("detail of another task")
        << seed << SeedChange([](WorkflowSeed &s) { returnedDetail(s)["taskId"] = "1861100000000009999"; })
        << "factory" << false << "返回的重提任务与请求身份不一致" << 1 << 1;
    // The flag has to be a real JSON boolean; the string "true" does not count.
    QTest::newRow("not a resubmit task")
        << seed << SeedChange([](WorkflowSeed &s) { returnedDetail(s)["resubmitTask"] = "true"; })
        << "factory" << false << "当前任务不是退回重提任务" << 1 << 1;
    QTest::newRow("detail of another record")
        << seed << SeedChange([](WorkflowSeed &s) { returnedDetail(s)["businessId"] = "5101"; }) << "factory"
        << false << "重提任务与业务单据不匹配" << 1 << 1;
    QTest::newRow("unregistered flow code")
        << seed << SeedChange([](WorkflowSeed &s) { returnedDetail(s)["flowCode"] = "erp_contract_sign"; })
        << "factory" << false << "重提任务缺少已确认的流程编码" << 1 << 1;
    // Needs the extended directory, as the code is recognised as an av flow through the alias
    // added there.
    QTest::newRow("av flow code") << seed << SeedChange([](WorkflowSeed &s) {
        returnedDetail(s)["flowCode"] = "av_project_payment_add";
    }) << "factory" << true << "AV 审批重提待后端确认"
                                  << 1 << 1;
    // The data is valid and the session alone differs: the same task that a factory session may
    // continue is refused for av.
    QTest::newRow("session of the other domain")
        << seed << none << "av" << false << "重提任务的业务域不匹配或尚未确认" << 1 << 1;
    ApprovalResubmitSeed avKey = seed;
    avKey.businessKey = QStringLiteral("av_project_payment_add");
    // The domain "none" stands for a session without a domain. The detail is left unchanged, and
    // the av code sits in the seed's business key.
    QTest::newRow("business key of an av flow")
        << avKey << none << "none" << true << "重提任务的业务域不匹配或尚未确认" << 1 << 1;
    // The flow code still says project payment while the detail's own type says reimbursement;
    // contradicting evidence is refused, not weighed.
    QTest::newRow("type evidence of the detail")
        << seed << SeedChange([](WorkflowSeed &s) { returnedDetail(s)["type"] = "reimbursement"; })
        << "factory" << false << "重提任务的业务类型证据冲突" << 1 << 1;
    // The same conflict from the other side: the detail agrees with itself, but the seed's
    // business key points to another type.
    ApprovalResubmitSeed otherKey = seed;
    otherKey.businessKey = QStringLiteral("reimbursement");
    QTest::newRow("type evidence of the seed's business key")
        << otherKey << none << "factory" << false << "重提任务的业务类型证据冲突" << 1 << 1;
    // The flow code is registered in the extended directory under the unknown type, so this row
    // gets past the flow code check and ends at the type comparison.
    QTest::newRow("detail resolving to no type")
        << seed << SeedChange([](WorkflowSeed &s) { returnedDetail(s)["flowCode"] = "erp_misc_flow"; })
        << "factory" << true << "重提任务与业务类型不匹配" << 1 << 1;
}

void TestApprovalResubmitCoordinator::resolverChecksInOrder()
{
    QFETCH(ApprovalResubmitSeed, seed);
    QFETCH(SeedChange, change);
    QFETCH(QString, domain);
    QFETCH(bool, avFlows);
    QFETCH(QString, message);
    QFETCH(int, historyReads);
    QFETCH(int, detailReads);
    WorkflowSeed workflow = sampleWorkflowSeed();
    // Applied before the world is built, because the seed is moved into the routes there.
    change(workflow);
    ResubmitWorld world(std::move(workflow));
    QVERIFY(world.signedIn);
    // Any text other than factory or av gives an empty domain; the rows write "none" for it.
    const std::optional<ManagementBusinessDomain> sessionDomain =
        domain == QLatin1String("factory") ? std::optional(ManagementBusinessDomain::factory)
        : domain == QLatin1String("av")    ? std::optional(ManagementBusinessDomain::av)
                                           : std::nullopt;
    const ApprovalResubmitTaskResolver resolver(
        std::make_shared<TodoApprovalResubmitTaskDataSource>(world.api()),
        avFlows ? directoryWithAvFlows() : AppBusinessDirectory::standard(), sessionDomain);

    const auto outcome = awaitOutcome(resolver.resolve(seed));
    QVERIFY(outcome.done);
    QVERIFY(outcome.error);
    // The exception is thrown again to check its type as well as its text. Empty body and HTTP
    // codes show that the resolver raised it from its own checks and did not pass on an error of
    // the service.
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ApiException &failure) {
        QCOMPARE(failure.message(), message);
        QCOMPARE(failure.bodyCode(), std::nullopt);
        QCOMPARE(failure.httpStatus(), std::nullopt);
    } catch (...) {
        QFAIL(qPrintable(failureMessage(outcome.error)));
    }
    QCOMPARE(int(world.count("GET", historyPath)), historyReads);
    QCOMPARE(int(world.count("GET", detailPaths)), detailReads);
}

// A task id alone and an instance id alone must lead to the same result, a seed with both ids
// filled in. Callers can then go on without caring which one they started from.
void TestApprovalResubmitCoordinator::resolverCompletesTheSeed()
{
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    const ApprovalResubmitTaskResolver resolver(
        std::make_shared<TodoApprovalResubmitTaskDataSource>(world.api()), AppBusinessDirectory::standard(),
        ManagementBusinessDomain::factory);
    const ApprovalResubmitContext expected{returnedPayment().copyWith(instanceId, taskId), taskId};

    const auto fromTask = awaitOutcome(resolver.resolve(returnedPayment().copyWith(QString(), taskId)));
    QVERIFY2(fromTask.value, qPrintable(failureMessage(fromTask.error)));
    QCOMPARE(*fromTask.value, expected);
    // The instance id is given with a leading space, and the result must hold it trimmed.
    const auto fromInstance = awaitOutcome(
        resolver.resolve(returnedPayment().copyWith(QStringLiteral(" ") + instanceId, std::nullopt)));
    QVERIFY2(fromInstance.value, qPrintable(failureMessage(fromInstance.error)));
    QCOMPARE(*fromInstance.value, expected);
}

// The text depends on stage and saved flag. Saved and failed at the workflow step says the
// business is saved but the flow failed; saved with another stage speaks of an earlier save;
// without a save the text stands alone.
void TestApprovalResubmitCoordinator::failureMessagePrefixes()
{
    using Stage = ApprovalResubmitFailureStage;
    const QString text = QStringLiteral("流程重新提交失败");
    QCOMPARE(approvalResubmitFailureMessage(ApprovalResubmitFailed{Stage::submittingWorkflow, true, text}),
             std::optional<QString>(QStringLiteral("业务已保存，但流程重提失败：流程重新提交失败")));
    QCOMPARE(approvalResubmitFailureMessage(ApprovalResubmitFailed{Stage::validatingTask, true, text}),
             std::optional<QString>(QStringLiteral("此前业务已保存，本次重提未完成：流程重新提交失败")));
    QCOMPARE(approvalResubmitFailureMessage(ApprovalResubmitFailed{Stage::savingBusiness, false, text}),
             std::optional<QString>(text));
    // Success has no failure text, which is an empty optional and not an empty string.
    QCOMPARE(approvalResubmitFailureMessage(ApprovalResubmitSucceeded{}), std::nullopt);
    QVERIFY(isApprovalResubmitBusy(ApprovalResubmitSavingBusiness{}));
    QVERIFY(!isApprovalResubmitBusy(ApprovalResubmitFailed{}));
    QCOMPARE(approvalResubmitPhase(ApprovalResubmitFailed{}), ApprovalResubmitPhase::failed);
}

void TestApprovalResubmitCoordinator::targetRoutes_data()
{
    QTest::addColumn<AppBusinessType>("type");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("route");
    QTest::newRow("project") << AppBusinessType::project << ""
                             << "/project-establish";
    // For a type with a single target the operation does not matter, so "x" still leads to the
    // general payment form.
    QTest::newRow("general payment") << AppBusinessType::generalPayment << "x"
                                     << "/payment/general";
    QTest::newRow("labour report") << AppBusinessType::productionReport << ""
                                   << "/labor/accounting";
    // The operation is trimmed and compared without regard to case: "  INBOUND " becomes inbound
    // and gives /warehouse-in/add.
    QTest::newRow("inbound in upper case, padded") << AppBusinessType::materialIssue << "  INBOUND "
                                                   << "/warehouse-in/add";
    QTest::newRow("outbound") << AppBusinessType::materialIssue << "outbound"
                              << "/warehouse-out/add";
    // A material issue can go to two forms, so without a usable operation it gets no route instead
    // of a default one.
    QTest::newRow("material issue without operation") << AppBusinessType::materialIssue << "<none>"
                                                      << "";
    QTest::newRow("material issue of another operation") << AppBusinessType::materialIssue << "transfer"
                                                         << "";
    // Batch payment is a known type and still has no form to go to.
    QTest::newRow("batch payment") << AppBusinessType::batchPayment << ""
                                   << "";
    QTest::newRow("unknown") << AppBusinessType::unknown << ""
                             << "";
}

void TestApprovalResubmitCoordinator::targetRoutes()
{
    QFETCH(AppBusinessType, type);
    QFETCH(QString, operation);
    QFETCH(QString, route);
    const std::optional<QString> operationType =
        operation == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(operation);
    QCOMPARE(ApprovalResubmitTargetRegistry::routeFor(type, operationType),
             route.isEmpty() ? std::nullopt : std::optional<QString>(route));
    // Both functions must agree, so a caller may ask supports first and rely on getting a route.
    QCOMPARE(ApprovalResubmitTargetRegistry::supports(type, operationType), !route.isEmpty());
}

void TestApprovalResubmitCoordinator::resubmitsOnceAndThenRefuses()
{
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    ApprovalResubmitCoordinator coordinator(*world.fixture.client);
    QList<ApprovalResubmitPhase> phases;
    // The phase is read at each notification, which records the steps in order and would also
    // reveal a notification too many.
    QObject::connect(&coordinator, &ChangeNotifier::changed, [&] { phases.append(coordinator.phase()); });
    auto probe = std::make_shared<FormProbe>();

    QVERIFY(returned(submit(coordinator, probe), true));
    QCOMPARE(phases, (QList<ApprovalResubmitPhase>{
                         ApprovalResubmitPhase::validatingTask, ApprovalResubmitPhase::savingBusiness,
                         ApprovalResubmitPhase::submittingWorkflow, ApprovalResubmitPhase::succeeded}));
    QCOMPARE(probe->saves, 1);
    QCOMPARE(coordinator.failureMessage(), std::nullopt);
    // Looks at what was really sent: one completion, for the open task, with the fixed message of
    // the applicant.
    const auto completions = world.fixture.service.requests("POST", completePath);
    QCOMPARE(completions.size(), std::size_t(1));
    QCOMPARE(completions.front().json().value("taskId", std::string()), taskId.toStdString());
    QCOMPARE(completions.front().json().value("message", std::string()), std::string("申请人修改后重新提交"));
    // The service's own list shows the application waiting again, so the completion took effect
    // there.
    QCOMPARE(world.ownStatus(), std::optional<std::string>("waiting"));

    // A coordinator resubmits at most once.
    const std::size_t requests = world.fixture.service.requestCount();
    // The second call returns false without a request, a save or a notification, and the phase
    // stays at succeeded.
    QVERIFY(returned(submit(coordinator, probe), false));
    QCOMPARE(world.fixture.service.requestCount(), requests);
    QCOMPARE(probe->saves, 1);
    QCOMPARE(coordinator.phase(), ApprovalResubmitPhase::succeeded);
    QCOMPARE(phases.size(), 4);
}

void TestApprovalResubmitCoordinator::retryAfterFailedCompletionDoesNotSaveAgain()
{
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    // The fault answers one completion with an error in the response body; the retry further down
    // gets through.
    world.fixture.service.fault("POST", completePath, Fault::envelopeCode(500, "流程重新提交失败"));
    ApprovalResubmitCoordinator coordinator(*world.fixture.client);
    auto probe = std::make_shared<FormProbe>();

    QVERIFY(returned(submit(coordinator, probe), false));
    // The saved flag is true although the attempt failed. The next attempt relies on it to skip
    // the save.
    QCOMPARE(coordinator.state(),
             ApprovalResubmitState(ApprovalResubmitFailed{ApprovalResubmitFailureStage::submittingWorkflow,
                                                          true, QStringLiteral("流程重新提交失败")}));
    QCOMPARE(failureOf(coordinator), QStringLiteral("业务已保存，但流程重提失败：流程重新提交失败"));
    QCOMPARE(probe->saves, 1);

    // The same content with its members in another order is no change.
    probe->content = Json::parse(R"({"items":[{"b":2,"a":1}],"amount":"15000.00","paymentId":"5102"})");
    QVERIFY(returned(submit(coordinator, probe), true));
    QCOMPARE(probe->saves, 1);
    // Two history reads for two attempts: a retry skips the save but validates the task again,
    // since it may have changed in between. The completions also count two, the failed one
    // included.
    QCOMPARE(world.count("GET", historyPath), std::size_t(2));
    QCOMPARE(world.count("POST", completePath), std::size_t(2));
    QCOMPARE(coordinator.phase(), ApprovalResubmitPhase::succeeded);
}

void TestApprovalResubmitCoordinator::editedFormSavesAgain()
{
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    world.fixture.service.fault("POST", completePath, Fault::envelopeCode(500, "流程重新提交失败"));
    ApprovalResubmitCoordinator coordinator(*world.fixture.client);
    auto probe = std::make_shared<FormProbe>();
    QVERIFY(returned(submit(coordinator, probe), false));
    QCOMPARE(probe->saves, 1);

    // List order counts.
    probe->content["items"] = Json::parse(R"([{"a":1},{"b":2}])");
    QVERIFY(returned(submit(coordinator, probe), true));
    QCOMPARE(probe->saves, 2);
}

void TestApprovalResubmitCoordinator::formEditedDuringSaveSavesAgainNextTime()
{
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    ApprovalResubmitCoordinator coordinator(*world.fixture.client);
    auto probe = std::make_shared<FormProbe>();
    // The save itself succeeds, but the form then shows 16000.00, which was not what went into the
    // save. Completing now would submit a record that differs from the form.
    probe->editDuringSave = Json::parse(R"({"paymentId":"5102","amount":"16000.00"})");

    QVERIFY(returned(submit(coordinator, probe), false));
    QCOMPARE(coordinator.state(), ApprovalResubmitState(ApprovalResubmitFailed{
                                      ApprovalResubmitFailureStage::savingBusiness, true,
                                      QStringLiteral("保存期间表单内容已变化，请确认后重试")}));
    QCOMPARE(failureOf(coordinator),
             QStringLiteral("此前业务已保存，本次重提未完成：保存期间表单内容已变化，请确认后重试"));
    QCOMPARE(world.count("POST", completePath), std::size_t(0));

    // The probe edits once, so this attempt saves the new content, finds it unchanged afterwards
    // and completes.
    QVERIFY(returned(submit(coordinator, probe), true));
    QCOMPARE(probe->saves, 2);
}

void TestApprovalResubmitCoordinator::formEditedDuringValidation()
{
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    ApprovalResubmitCoordinator coordinator(*world.fixture.client);
    auto probe = std::make_shared<FormProbe>();
    // The first snapshot shows the amount 15000.00 and the second 1.00. The coordinator compares
    // them before saving, so nothing is saved and the message has no prefix.
    probe->editFromSnapshot = 2;
    probe->edited = Json::parse(R"({"paymentId":"5102","amount":"1.00"})");

    QVERIFY(returned(submit(coordinator, probe), false));
    QCOMPARE(coordinator.state(),
             ApprovalResubmitState(ApprovalResubmitFailed{ApprovalResubmitFailureStage::validatingTask, false,
                                                          QStringLiteral("表单内容已变化，请确认后重试")}));
    QCOMPARE(failureOf(coordinator), QStringLiteral("表单内容已变化，请确认后重试"));
    QCOMPARE(probe->saves, 0);
}

// Permission is asked twice in an attempt, before the save and again before the completion,
// because it can be withdrawn in between. The second row answers true, then false, which leaves
// one save and the prefix for a saved record.
void TestApprovalResubmitCoordinator::permissionRefusals_data()
{
    QTest::addColumn<QList<bool>>("permissions");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("saves");
    QTest::newRow("before the save") << QList<bool>{false} << "当前无重提权限" << 0;
    QTest::newRow("before the completion")
        << QList<bool>{true, false} << "业务已保存，但流程重提失败：当前无重提权限" << 1;
}

void TestApprovalResubmitCoordinator::permissionRefusals()
{
    QFETCH(QList<bool>, permissions);
    QFETCH(QString, message);
    QFETCH(int, saves);
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    ApprovalResubmitCoordinator coordinator(*world.fixture.client);
    auto probe = std::make_shared<FormProbe>();
    probe->permissions = permissions;

    QVERIFY(returned(submit(coordinator, probe), false));
    QCOMPARE(failureOf(coordinator), message);
    QCOMPARE(probe->saves, saves);
    // Neither refusal may let a completion through, whether or not the form was saved.
    QCOMPARE(world.count("POST", completePath), std::size_t(0));
}

void TestApprovalResubmitCoordinator::changedTaskAfterSaveIsRefused()
{
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    world.fixture.service.fault("POST", completePath, Fault::envelopeCode(500, "流程重新提交失败"));
    ApprovalResubmitCoordinator coordinator(*world.fixture.client);
    auto probe = std::make_shared<FormProbe>();
    QVERIFY(returned(submit(coordinator, probe), false));

    // The flow was returned again meanwhile: another resubmit task is open now.
    world.routes->change([](WorkflowSeed &seed) {
        const std::string next = "1861100000000009999";
        // Node and detail move to the new id together, so the resolver alone would find a valid
        // resubmit task. The refusal comes from the coordinator, which remembers the task of its
        // first attempt.
        openNode(seed)["taskId"] = next;
        ordered_json detail = returnedDetail(seed);
        detail["taskId"] = next;
        seed.taskDetails[next] = detail;
    });
    QVERIFY(returned(submit(coordinator, probe), false));
    QCOMPARE(failureOf(coordinator),
             QStringLiteral("此前业务已保存，本次重提未完成：原重提任务已变化，请重新加载单据后继续"));
    // Still one save and one completion, both from the first attempt: the retry stopped during
    // validation.
    QCOMPARE(probe->saves, 1);
    QCOMPARE(world.count("POST", completePath), std::size_t(1));
}

void TestApprovalResubmitCoordinator::resolverTextReachesTheUser()
{
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    ApprovalResubmitCoordinator coordinator(*world.fixture.client);
    auto probe = std::make_shared<FormProbe>();
    // The project 1003 waits for approval; it was never returned.
    const ApprovalResubmitSeed project{QStringLiteral("1861000000000001003"), QStringLiteral("1003"),
                                       AppBusinessType::project, QStringLiteral("project"), std::nullopt};

    // The seed is valid and its task exists, so the refusal comes from the task detail. The
    // resolver's text arrives without a prefix, as nothing was saved.
    QVERIFY(returned(submit(coordinator, probe, project), false));
    QCOMPARE(coordinator.state(),
             ApprovalResubmitState(ApprovalResubmitFailed{ApprovalResubmitFailureStage::validatingTask, false,
                                                          QStringLiteral("当前任务不是退回重提任务")}));
    QCOMPARE(probe->saves, 0);
}

void TestApprovalResubmitCoordinator::signOutDuringSave()
{
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    ApprovalResubmitCoordinator coordinator(*world.fixture.client);
    auto probe = std::make_shared<FormProbe>();
    // The session is cleared inside the save, which still ends normally. The coordinator must
    // check the session afterwards, keep the save on record and send no completion.
    probe->signOutDuringSave = world.fixture.registry;

    QVERIFY(returned(submit(coordinator, probe), false));
    QCOMPARE(coordinator.state(),
             ApprovalResubmitState(ApprovalResubmitFailed{ApprovalResubmitFailureStage::savingBusiness, true,
                                                          QStringLiteral("登录状态已变化，请重新打开单据")}));
    QCOMPARE(failureOf(coordinator),
             QStringLiteral("此前业务已保存，本次重提未完成：登录状态已变化，请重新打开单据"));
    QCOMPARE(world.count("POST", completePath), std::size_t(0));
}

void TestApprovalResubmitCoordinator::anotherSessionDuringHistoryRead()
{
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    // The delay holds the answer back for 1500 ms, long enough to switch sessions while the read
    // is open.
    world.fixture.service.fault("GET", historyPath, Fault::delay(1500));
    ApprovalResubmitCoordinator coordinator(*world.fixture.client);
    auto probe = std::make_shared<FormProbe>();

    QCoro::Task<bool> running = startSubmit(coordinator, probe);
    // Waits until the service has received the request. Signing in earlier could change the
    // session before the read was sent, which would test something else.
    QVERIFY(waitUntil([&] { return world.count("GET", historyPath) == 1; }));
    // The domain stays factory and the user changes, so a matching domain is not enough to carry
    // on.
    QVERIFY(world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::factory,
                                 QStringLiteral("u2")));
    QVERIFY(returned(awaitOutcome(std::move(running)), false));
    QCOMPARE(failureOf(coordinator), QStringLiteral("登录状态已变化，请重新打开单据"));
    // The late history answer must not be followed by a detail read under the new session.
    QCOMPARE(world.count("GET", detailPaths), std::size_t(0));
    QCOMPARE(probe->saves, 0);
}

void TestApprovalResubmitCoordinator::anotherSessionDuringCompletion()
{
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    world.fixture.service.fault("POST", completePath, Fault::delay(1500));
    ApprovalResubmitCoordinator coordinator(*world.fixture.client);
    auto probe = std::make_shared<FormProbe>();

    QCoro::Task<bool> running = startSubmit(coordinator, probe);
    // At this point the form is saved and the completion has reached the service; the session
    // changes while its answer is pending.
    QVERIFY(waitUntil([&] { return world.count("POST", completePath) == 1; }));
    QVERIFY(world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::factory,
                                 QStringLiteral("u2")));
    QVERIFY(returned(awaitOutcome(std::move(running)), false));
    // The answer belongs to a session that is gone, so the attempt counts as failed and the
    // message still tells the user about the save.
    QCOMPARE(failureOf(coordinator),
             QStringLiteral("业务已保存，但流程重提失败：登录状态已变化，请重新打开单据"));
    QCOMPARE(probe->saves, 1);
}

void TestApprovalResubmitCoordinator::scopeChangedBeforeSubmit()
{
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    ApprovalResubmitCoordinator coordinator(*world.fixture.client);
    // The coordinator takes its scope when it is built. Signing out afterwards makes that scope
    // stale, and submit must notice this before its first request.
    QVERIFY(coordinator.scope());
    QVERIFY(world.fixture.signOut());
    auto probe = std::make_shared<FormProbe>();

    QVERIFY(returned(submit(coordinator, probe), false));
    QCOMPARE(failureOf(coordinator), QStringLiteral("登录状态已变化，请重新打开单据"));
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestApprovalResubmitCoordinator::disposedCoordinator()
{
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    ApprovalResubmitCoordinator coordinator(*world.fixture.client);
    auto probe = std::make_shared<FormProbe>();
    // The pointer goes to a local object, which is fine here because each submit below is awaited
    // before the test ends.
    probe->disposeDuringSave = &coordinator;
    int notifications = 0;
    QObject::connect(&coordinator, &ChangeNotifier::changed, [&] { ++notifications; });

    // Disposed while saving: the attempt ends quietly where it was.
    QVERIFY(returned(submit(coordinator, probe), false));
    QCOMPARE(coordinator.phase(), ApprovalResubmitPhase::savingBusiness);
    // The two notifications are those for validating and saving. After the disposal the phase
    // stays where it was, and no listener is called again.
    QCOMPARE(notifications, 2);
    QCOMPARE(world.count("POST", completePath), std::size_t(0));

    const std::size_t requests = world.fixture.service.requestCount();
    // A disposed coordinator refuses a new attempt at once, with no request, save or notification.
    QVERIFY(returned(submit(coordinator, probe), false));
    QCOMPARE(world.fixture.service.requestCount(), requests);
    QCOMPARE(probe->saves, 1);
    QCOMPARE(notifications, 2);
}

void TestApprovalResubmitCoordinator::secondSubmitWhileBusy()
{
    ResubmitWorld world;
    QVERIFY(world.signedIn);
    // Holds the first attempt in its validation, so the second one surely meets a busy
    // coordinator.
    world.fixture.service.fault("GET", historyPath, Fault::delay(300));
    ApprovalResubmitCoordinator coordinator(*world.fixture.client);
    auto probe = std::make_shared<FormProbe>();

    QCoro::Task<bool> first = startSubmit(coordinator, probe);
    // Busy right after the call and before any event is processed, so two quick clicks cannot both
    // get in.
    QVERIFY(coordinator.isBusy());
    QVERIFY(returned(submit(coordinator, probe), false));
    // The refused second call must not disturb the first, which goes on to succeed with one
    // history read and one save.
    QVERIFY(returned(awaitOutcome(std::move(first)), true));
    QCOMPARE(probe->saves, 1);
    QCOMPARE(world.count("GET", historyPath), std::size_t(1));
}

// No widget is used by these tests; the form is played by the probe.
APP_TEST_GUILESS_MAIN(TestApprovalResubmitCoordinator)
#include "test_approval_resubmit_coordinator.moc"
