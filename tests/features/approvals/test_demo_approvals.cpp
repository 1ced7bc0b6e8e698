#include "core/decimal.h"
#include "core/dict/dict_cache.h"
#include "features/approvals/business/business_detail_repository.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/approvals/todo/models/approval_detail_entry.h"
#include "features/approvals/todo/models/approval_opinion.h"
#include "features/approvals/todo/models/approval_resubmit_target.h"
#include "features/messages/work_notice_api.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/settlements/av_settlement_list_repository.h"
#include "features/settlements/desktop_project_settlement_list_repository.h"

#include "support/demo_tenant_world.h"
#include "support/flow_history_check.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

// The demo service shows each demo tenant its own approvals on the shared workflow paths.
class TestDemoApprovals final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantReadsItsOwnTasks_data();
    void eachTenantReadsItsOwnTasks();
    void everyTaskOpensItsBusinessRecord_data();
    void everyTaskOpensItsBusinessRecord();
    void approvingANoticeMovesItsTask();
    void everyReturnedApplicationNamesItsBusinessKey_data();
    void everyReturnedApplicationNamesItsBusinessKey();
    void everyHistoryTellsItsMoments_data();
    void everyHistoryTellsItsMoments();
    void aWithdrawnOrReturnedFlowClosesItsOpenNodes_data();
    void aWithdrawnOrReturnedFlowClosesItsOpenNodes();
    void anApprovedEstablishmentApprovesItsProject_data();
    void anApprovedEstablishmentApprovesItsProject();
    void aCostEntryTaskTellsItsStoredRecord_data();
    void aCostEntryTaskTellsItsStoredRecord();
    void aProjectTaskTellsItsStoredAmount_data();
    void aProjectTaskTellsItsStoredAmount();
    void aSettlementFollowsItsApproval_data();
    void aSettlementFollowsItsApproval();
};

namespace {

// The demo tenant with the approvals' API.
struct DemoWorld : DemoTenantWorld
{
    using DemoTenantWorld::DemoTenantWorld;

    TodoApi api() { return TodoApi::of(*fixture.client, fixture.scope()); }

    // The settlement list's repository of the tenant's domain, as the shell builds it.
    std::shared_ptr<DesktopProjectSettlementListRepository> settlements()
    {
        if (!av) {
            return std::make_shared<DesktopProjectSettlementListRepository>(
                DesktopProjectSettlementListApi(operations()));
        }
        const auto yes = [] { return true; };
        adapter = std::make_unique<AvProjectManagementRepositories>(
            AvProjectManagementRights{yes, yes, yes, yes, yes}, *fixture.scope(), *fixture.registry,
            fixture.client.get());
        return avSettlementListRepository(*adapter);
    }

    std::unique_ptr<AvProjectManagementRepositories> adapter;
};

QList<ApprovalTask> allTasks(TodoApi api)
{
    QList<ApprovalTask> tasks;
    for (int list = 0; list < 4; ++list) {
        const auto page = awaitOutcome(list == 0   ? api.pageByTaskWait({}, 1, 50)
                                       : list == 1 ? api.pageByTaskFinish({}, 1, 50)
                                       : list == 2 ? api.pageByTaskCopy({}, 1, 50)
                                                   : api.pageByCurrent({}, 1, 50));
        if (page.value) {
            tasks.append(page.value->items);
        }
    }
    return tasks;
}

// The task of the business record waiting for the user; empty when none waits.
QString waitingTaskOf(const TodoApi &api, const QString &businessId)
{
    const auto page = awaitOutcome(api.pageByTaskWait({}, 1, 50));
    for (const ApprovalTask &task : page.value ? page.value->items : QList<ApprovalTask>()) {
        if (task.businessId == businessId) {
            return task.taskId.value_or(QString());
        }
    }
    return QString();
}

// The first settlement of the list (the tasks waiting for the user, else the own applications in
// the flow status given); empty when none.
ApprovalTask settlementTask(const TodoApi &api, const QString &ownStatus)
{
    const bool mine = !ownStatus.isEmpty();
    const auto page = awaitOutcome(mine ? api.pageByCurrent({}, 1, 50) : api.pageByTaskWait({}, 1, 50));
    for (const ApprovalTask &task : page.value ? page.value->items : QList<ApprovalTask>()) {
        if (ApprovalDetailEntry::fromTask(task).appBusinessType() == AppBusinessType::projectSettlement &&
            (!mine || task.flowStatus == std::optional<QString>(ownStatus))) {
            return task;
        }
    }
    return {};
}

// The settlement's approval status as the settlement list shows it; empty when it lists none.
QString listedSettlementStatus(DesktopProjectSettlementListRepository &list, const QString &id)
{
    DesktopProjectSettlementListQuery query;
    query.pageSize = 100;
    const auto page = awaitOutcome(list.loadPage(query));
    for (const DesktopProjectSettlementListRow &row :
         page.value ? page.value->rows : QList<DesktopProjectSettlementListRow>()) {
        if (row.settlementId == id) {
            return row.approveStatus;
        }
    }
    return QString();
}

} // namespace

void TestDemoApprovals::eachTenantReadsItsOwnTasks_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoApprovals::eachTenantReadsItsOwnTasks()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const TodoApi api = world.api();

    QSet<QString> businessIds;
    for (const QString &tab :
         {QStringLiteral("wait"), QStringLiteral("done"), QStringLiteral("copy"), QStringLiteral("mine")}) {
        const auto page = awaitOutcome(tab == QLatin1String("wait")   ? api.pageByTaskWait({}, 1, 50)
                                       : tab == QLatin1String("done") ? api.pageByTaskFinish({}, 1, 50)
                                       : tab == QLatin1String("copy") ? api.pageByTaskCopy({}, 1, 50)
                                                                      : api.pageByCurrent({}, 1, 50));
        QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
        QVERIFY2(!page.value->items.isEmpty(), qPrintable(tab));
        // Newest first, by the time each list shows.
        for (qsizetype i = 1; i < page.value->items.size(); ++i) {
            QVERIFY2(page.value->items.at(i - 1).displayTime >= page.value->items.at(i).displayTime,
                     qPrintable(tab + QLatin1Char(' ') + page.value->items.at(i).displayTime));
        }
        for (const ApprovalTask &task : page.value->items) {
            businessIds.insert(task.businessId.value_or(QString()));
            QVERIFY2(!task.title.isEmpty(), qPrintable(task.id));
            // Each card names its kind before its subject ("项目付款-嘉定汽配厂房扩建").
            const QString card = task.cardTitle.value_or(QString());
            QVERIFY2(card.isEmpty() || card.indexOf(QLatin1Char('-')) > 0,
                     qPrintable(task.id + QLatin1Char(' ') + card));
            // Every demo task opens a detail.
            QVERIFY2(ApprovalDetailEntry::fromTask(task).canOpenDetail(), qPrintable(task.id));
        }
    }
    // The tenants' records differ: the av ones are digit ids that its identity checks accept.
    const QString probe = av ? QStringLiteral("8101") : QStringLiteral("5101");
    QVERIFY2(businessIds.contains(probe), qPrintable(QStringList(businessIds.values()).join(',')));
    const auto payment = awaitOutcome(api.getProjectPaymentDetail(probe));
    QVERIFY2(payment.value, qPrintable(failureMessage(payment.error)));
    QVERIFY(!payment.value->empty());
}

void TestDemoApprovals::everyTaskOpensItsBusinessRecord_data()
{
    eachTenantReadsItsOwnTasks_data();
}

void TestDemoApprovals::everyTaskOpensItsBusinessRecord()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    ApiClient *client = world.fixture.client.get();
    DictCache dictionaries([client](QString path) { return client->get(std::move(path)); });
    BusinessDetailDictionaryReader reader = [&dictionaries](QString type) {
        return dictionaries.get(std::move(type));
    };
    const BusinessDetailRepository repository(buildTodoBusinessDetailDirectory(world.api(), reader));

    const QList<ApprovalTask> tasks = allTasks(world.api());
    QVERIFY(!tasks.isEmpty());
    for (const ApprovalTask &task : tasks) {
        const AppBusinessType type = ApprovalDetailEntry::fromTask(task).appBusinessType();
        if (type == AppBusinessType::unknown) {
            // The sample's contract signing is a type the client does not know: it opens no record.
            continue;
        }
        const QString what = task.id + QLatin1Char(' ') + appBusinessTypeName(type);
        const auto detail = awaitOutcome(repository.load(task.businessId.value_or(QString()), type));
        if (av && type == AppBusinessType::receivableReceiptMark) {
            // The av client reads no receipt mark: the approval shows its basic detail alone.
            QCOMPARE(failureMessage(detail.error), QStringLiteral("AV 标记回款详情待后端确认"));
            continue;
        }
        QVERIFY2(detail.value, qPrintable(what + QStringLiteral(": ") + failureMessage(detail.error)));
        QVERIFY2(!detail.value->title.isEmpty() && !detail.value->sections.isEmpty(), qPrintable(what));
        // A status shows its label: the dictionaries the details read answer in the demo too.
        static const QRegularExpression rawCode(QStringLiteral("^[a-z][a-z_]*$"));
        for (const BusinessDetailSectionPresentation &section : detail.value->sections) {
            for (const BusinessDetailFieldPresentation &field : section.fields) {
                QVERIFY2(!field.label.endsWith(QStringLiteral("状态")) ||
                             !rawCode.match(field.value).hasMatch(),
                         qPrintable(what + QStringLiteral(": ") + field.label + QStringLiteral(" ") +
                                    field.value));
            }
        }
    }

    if (!av) {
        // The returned warehouse-in application leads to the warehouse-in form.
        const auto returned =
            awaitOutcome(repository.load(QStringLiteral("6203"), AppBusinessType::materialIssue));
        QVERIFY2(returned.value, qPrintable(failureMessage(returned.error)));
        QCOMPARE(returned.value->operationType, std::optional<QString>(QStringLiteral("inbound")));
        QCOMPARE(ApprovalResubmitTargetRegistry::routeFor(AppBusinessType::materialIssue,
                                                          returned.value->operationType),
                 std::optional<QString>(QStringLiteral("/warehouse-in/add")));
    }
}

void TestDemoApprovals::approvingANoticeMovesItsTask()
{
    DemoWorld world(false);
    QVERIFY(world.signedIn);
    const auto waitingIds = [&world] {
        QStringList ids;
        const auto page = awaitOutcome(world.api().pageByTaskWait({}, 1, 50));
        for (const ApprovalTask &task : page.value ? page.value->items : QList<ApprovalTask>()) {
            ids.append(task.businessId.value_or(QString()));
        }
        return ids;
    };
    QVERIFY(waitingIds().contains(QStringLiteral("5101")));
    // The payment's pending notice, approved from the message centre.
    const WorkNoticeApi notices(ApiOperations::of(*world.fixture.client, world.fixture.scope()));
    const auto approved = awaitOutcome(notices.submitAction(
        QStringLiteral("approve"), QStringLiteral("同意付款"), QStringLiteral("3100000000000000101")));
    QVERIFY2(approved.value, qPrintable(failureMessage(approved.error)));
    QVERIFY(!waitingIds().contains(QStringLiteral("5101")));
}

void TestDemoApprovals::everyReturnedApplicationNamesItsBusinessKey_data()
{
    eachTenantReadsItsOwnTasks_data();
}

// Resubmission reads the business key of the own application's row (no task detail is read for
// it), so a returned row without one could never be resubmitted.
void TestDemoApprovals::everyReturnedApplicationNamesItsBusinessKey()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const auto page = awaitOutcome(world.api().pageByCurrent({}, 1, 50));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    int returned = 0;
    for (const ApprovalTask &task : page.value->items) {
        if (task.flowStatus != QStringLiteral("back")) {
            continue;
        }
        ++returned;
        const ApprovalDetailEntry entry = ApprovalDetailEntry::fromTask(task);
        QVERIFY2(entry.businessKey() && !entry.businessKey()->trimmed().isEmpty(),
                 qPrintable(task.businessId.value_or(QString())));
        if (task.businessId == QStringLiteral("6203")) {
            QCOMPARE(entry.businessKey(), std::optional<QString>(QStringLiteral("material_issue")));
        }
    }
    QVERIFY(returned > 0);
}

void TestDemoApprovals::everyHistoryTellsItsMoments_data()
{
    eachTenantReadsItsOwnTasks_data();
}

// Every history of the four lists reads as the service keeps it: each node from the moment the flow
// reached it to the moment it was acted on, its duration reckoned from the two, the application
// first; the durations are the flows' own, not one text for all.
void TestDemoApprovals::everyHistoryTellsItsMoments()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    QSet<QString> read;
    QSet<QString> durations;
    // A history is read by its business id: two records of different kinds under one id would show
    // each other's history.
    QHash<QString, QString> kinds;
    for (const ApprovalTask &task : allTasks(world.api())) {
        const QString businessId = task.businessId.value_or(QString());
        const QString kind = task.businessTypeKey.value_or(QString());
        QVERIFY2(kinds.value(businessId, kind) == kind,
                 qPrintable(businessId + QStringLiteral(": ") + kinds.value(businessId) +
                            QStringLiteral(" and ") + kind));
        kinds.insert(businessId, kind);
        if (task.flowStatus == QStringLiteral("draft") || read.contains(businessId)) {
            continue;
        }
        read.insert(businessId);
        const auto history = awaitOutcome(world.api().getFlowHistory(businessId));
        QVERIFY2(history.value,
                 qPrintable(businessId + QStringLiteral(": ") + failureMessage(history.error)));
        const QString fault = flowHistoryFault(*history.value, task.taskType == QLatin1String("mine")
                                                                   ? task.flowStatus.value_or(QString())
                                                                   : QString());
        QVERIFY2(fault.isEmpty(), qPrintable(businessId + QStringLiteral(": ") + fault));
        for (const FlowHistoryVo &node : history.value->list) {
            if (node.runDuration) {
                durations.insert(*node.runDuration);
            }
        }
    }
    QVERIFY(read.size() >= 8);
    QVERIFY2(durations.size() >= 5, qPrintable(QStringList(durations.values()).join(',')));
}

void TestDemoApprovals::aWithdrawnOrReturnedFlowClosesItsOpenNodes_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("businessId");
    // "withdraw" the own application, or "return" the waiting task to its applicant.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("flowStatus");
    // The approval status the record's module then keeps.
    QTest::addColumn<QString>("recordStatus");
    QTest::newRow("factory, withdrawn") << false << "6701"
                                        << "withdraw"
                                        << "cancel"
                                        << "not_submitted";
    QTest::newRow("av, withdrawn") << true << "8401"
                                   << "withdraw"
                                   << "cancel"
                                   << "not_submitted";
    QTest::newRow("factory, returned") << false << "5101"
                                       << "return"
                                       << "back"
                                       << "rejected";
    QTest::newRow("av, returned") << true << "8101"
                                  << "return"
                                  << "back"
                                  << "rejected";
}

// A flow withdrawn or returned closes the nodes it waited at: none of them reads as still in
// approval (the history's unknown status) beside the withdrawal, each says how long it waited.
void TestDemoApprovals::aWithdrawnOrReturnedFlowClosesItsOpenNodes()
{
    QFETCH(bool, av);
    QFETCH(QString, businessId);
    QFETCH(QString, action);
    QFETCH(QString, flowStatus);
    QFETCH(QString, recordStatus);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const TodoApi api = world.api();
    if (action == QLatin1String("withdraw")) {
        const auto withdrawn = awaitOutcome(api.cancelProcessApply(businessId));
        QVERIFY2(!withdrawn.error, qPrintable(failureMessage(withdrawn.error)));
    } else {
        const QString taskId = waitingTaskOf(api, businessId);
        QVERIFY(!taskId.isEmpty());
        const auto returned = awaitOutcome(api.rejectTask(taskId, QStringLiteral("请补充合同")));
        QVERIFY2(!returned.error, qPrintable(failureMessage(returned.error)));
    }
    const auto history = awaitOutcome(api.getFlowHistory(businessId));
    QVERIFY2(history.value, qPrintable(failureMessage(history.error)));
    const QString fault = flowHistoryFault(*history.value, flowStatus);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    const QList<ApprovalOpinion> opinions = buildApprovalOpinions(*history.value);
    QVERIFY(opinions.size() >= 2);
    QCOMPARE(opinions.front().status, ApprovalStatus::initiated);
    for (const ApprovalOpinion &opinion : opinions) {
        QVERIFY2(opinion.status != ApprovalStatus::unknown, qPrintable(opinion.nodeName));
    }
    const bool withdrawn = action == QLatin1String("withdraw");
    const ApprovalOpinion &acted = withdrawn ? opinions.back() : opinions.at(opinions.size() - 2);
    QCOMPARE(acted.status, withdrawn ? ApprovalStatus::skipped : ApprovalStatus::rejected);
    QCOMPARE(acted.comment, std::optional<QString>(withdrawn ? QStringLiteral("申请人撤销流程！")
                                                             : QStringLiteral("请补充合同")));
    QVERIFY(acted.runDuration);
    if (!withdrawn) {
        // The applicant's own step, waiting for the resubmission.
        QCOMPARE(opinions.back().status, ApprovalStatus::waiting);
    }
    // The payment's module settled its record as the flow ended (it read 审批中 before).
    const auto record = awaitOutcome(withdrawn ? api.getAdminPaymentDetail(businessId)
                                               : api.getProjectPaymentDetail(businessId));
    QVERIFY2(record.value, qPrintable(failureMessage(record.error)));
    QCOMPARE(QString::fromStdString(record.value->value("approveStatus", std::string())), recordStatus);
}

void TestDemoApprovals::anApprovedEstablishmentApprovesItsProject_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("businessId");
    QTest::newRow("factory") << false << "1003";
}

// The last approval of a project establishment approves the project the project list shows (it
// stayed 审批中 before).
void TestDemoApprovals::anApprovedEstablishmentApprovesItsProject()
{
    QFETCH(bool, av);
    QFETCH(QString, businessId);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const TodoApi api = world.api();
    const QString taskId = waitingTaskOf(api, businessId);
    QVERIFY(!taskId.isEmpty());
    const auto approved = awaitOutcome(api.completeApprovalTask(taskId, {}, QStringLiteral("同意立项")));
    QVERIFY2(!approved.error, qPrintable(failureMessage(approved.error)));
    const auto project = awaitOutcome(api.getProjectDetail(businessId));
    QVERIFY2(project.value, qPrintable(failureMessage(project.error)));
    QCOMPARE(QString::fromStdString(project.value->value("approveStatus", std::string())),
             QStringLiteral("approved"));
    const auto history = awaitOutcome(api.getFlowHistory(businessId));
    QVERIFY2(history.value, qPrintable(failureMessage(history.error)));
    QCOMPARE(flowHistoryFault(*history.value, QStringLiteral("finish")), QString());
}

void TestDemoApprovals::aCostEntryTaskTellsItsStoredRecord_data()
{
    eachTenantReadsItsOwnTasks_data();
}

// A cost entry's card in the lists tells what the cost entry module stores: the cost type and
// amount the approval detail and the cost entry list show (the av entry 8201 is bought on credit
// from a supplier of the tenant).
void TestDemoApprovals::aCostEntryTaskTellsItsStoredRecord()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    int checked = 0;
    for (const ApprovalTask &task : allTasks(world.api())) {
        const QString id = task.businessId.value_or(QString());
        if (ApprovalDetailEntry::fromTask(task).appBusinessType() != AppBusinessType::projectCostEntry) {
            continue;
        }
        const auto record = awaitOutcome(world.api().getProjectCostEntryDetail(id));
        QVERIFY2(record.value, qPrintable(id + QStringLiteral(": ") + failureMessage(record.error)));
        for (const ApprovalTaskInfoItem &field : task.cardFields) {
            const char *key = field.label == QStringLiteral("成本类型")   ? "costTypeName"
                              : field.label == QStringLiteral("成本金额") ? "costAmount"
                                                                          : nullptr;
            if (key != nullptr) {
                QCOMPARE(field.value, QString::fromStdString(record.value->value(key, std::string())));
                ++checked;
            }
        }
        if (id == QLatin1String("8201")) {
            QCOMPARE(QString::fromStdString(record.value->value("payeeName", std::string())),
                     QStringLiteral("广州星光舞台灯光工程有限公司"));
        }
    }
    QVERIFY(checked >= 2);
}

void TestDemoApprovals::aProjectTaskTellsItsStoredAmount_data()
{
    eachTenantReadsItsOwnTasks_data();
}

// A project establishment's card in the task lists, and its pending notice in the message centre,
// name the amount 项目立项 holds for the project (they read 10002.00 beside a project of 78000.00).
void TestDemoApprovals::aProjectTaskTellsItsStoredAmount()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const auto amountOf = [&world](const QString &id) {
        const auto record = awaitOutcome(world.api().getProjectDetail(id));
        return record.value
                   ? QString::fromStdString(record.value->value("initialProjectAmount", std::string()))
                   : QStringLiteral("no project ") + id;
    };
    int checked = 0;
    int summarised = 0;
    for (const ApprovalTask &task : allTasks(world.api())) {
        for (const ApprovalTaskInfoItem &field : task.cardFields) {
            if (field.label == QStringLiteral("初始立项金额")) {
                QCOMPARE(field.value, amountOf(task.businessId.value_or(QString())));
                ++checked;
            }
        }
        // The card's summary, which reads the flow's variables too (我的待办 showed 立项金额 10002.00
        // from them while the card fields told 78000.00).
        for (const ApprovalTaskInfoItem &fact : task.summaryFields) {
            if (fact.label == QStringLiteral("立项金额")) {
                QCOMPARE(Decimal::fromText(fact.value),
                         Decimal::fromText(amountOf(task.businessId.value_or(QString()))));
                ++summarised;
            }
        }
    }
    QVERIFY(checked >= 1);
    QVERIFY(summarised >= 1);
    if (!av) {
        const WorkNoticeApi notices(ApiOperations::of(*world.fixture.client, world.fixture.scope()));
        const auto page = awaitOutcome(notices.page(1));
        QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
        int told = 0;
        for (const WorkNoticeItem &notice : page.value->items) {
            for (const WorkNoticeField &field : notice.fields) {
                if (field.label == QStringLiteral("初始立项金额")) {
                    QCOMPARE(field.value, amountOf(notice.businessId));
                    ++told;
                }
            }
        }
        QCOMPARE(told, 1);
    }
}

void TestDemoApprovals::aSettlementFollowsItsApproval_data()
{
    QTest::addColumn<bool>("av");
    // "approve" or "return" the task waiting for the user, "withdraw" the own application,
    // "resubmit" the returned one.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("flowStatus");
    QTest::addColumn<QString>("billStatus");
    QTest::addColumn<QString>("approveStatus");
    for (const bool av : {false, true}) {
        const char *domain = av ? "av, " : "factory, ";
        QTest::newRow((std::string(domain) + "approved").c_str()) << av << "approve"
                                                                  << "finish"
                                                                  << "submitted"
                                                                  << "approved";
        QTest::newRow((std::string(domain) + "returned").c_str()) << av << "return"
                                                                  << "back"
                                                                  << "submitted"
                                                                  << "rejected";
        QTest::newRow((std::string(domain) + "withdrawn").c_str()) << av << "withdraw"
                                                                   << "cancel"
                                                                   << "draft"
                                                                   << "not_submitted";
        QTest::newRow((std::string(domain) + "resubmitted").c_str())
            << av << "resubmit"
            << "waiting"
            << "submitted" << (av ? "pending" : "approving");
    }
}

// The settlement's own record follows the end of its approval: the settlement list and the detail
// read the new status (they kept the one of the approval's start before).
void TestDemoApprovals::aSettlementFollowsItsApproval()
{
    QFETCH(bool, av);
    QFETCH(QString, action);
    QFETCH(QString, flowStatus);
    QFETCH(QString, billStatus);
    QFETCH(QString, approveStatus);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const TodoApi api = world.api();
    const bool withdraw = action == QLatin1String("withdraw");
    const bool resubmit = action == QLatin1String("resubmit");
    const ApprovalTask task = settlementTask(api, withdraw   ? QStringLiteral("waiting")
                                                  : resubmit ? QStringLiteral("back")
                                                             : QString());
    const QString id = task.businessId.value_or(QString());
    QVERIFY(!id.isEmpty());
    const std::shared_ptr<DesktopProjectSettlementListRepository> list = world.settlements();
    const QString inApproval = av ? QStringLiteral("pending") : QStringLiteral("approving");
    QCOMPARE(listedSettlementStatus(*list, id), resubmit ? QStringLiteral("rejected") : inApproval);

    if (resubmit) {
        // The applicant's step the returned flow waits at, as the resubmission finds it.
        const auto returned = awaitOutcome(api.getFlowHistory(id));
        QVERIFY2(returned.value, qPrintable(failureMessage(returned.error)));
        QString taskId;
        for (const FlowHistoryVo &node : returned.value->list) {
            if (node.flowStatus == QLatin1String("waiting")) {
                taskId = node.taskId.value_or(QString());
            }
        }
        QVERIFY(!taskId.isEmpty());
        const auto resubmitted = awaitOutcome(api.resubmitTask(taskId));
        QVERIFY2(!resubmitted.error, qPrintable(failureMessage(resubmitted.error)));
    } else if (withdraw) {
        const auto withdrawn = awaitOutcome(api.cancelProcessApply(id));
        QVERIFY2(!withdrawn.error, qPrintable(failureMessage(withdrawn.error)));
    } else {
        const QString taskId = waitingTaskOf(api, id);
        QVERIFY(!taskId.isEmpty());
        const auto acted = awaitOutcome(action == QLatin1String("approve")
                                            ? api.completeApprovalTask(taskId, {}, QStringLiteral("同意结算"))
                                            : api.rejectTask(taskId, QStringLiteral("请补充签认单")));
        QVERIFY2(!acted.error, qPrintable(failureMessage(acted.error)));
    }
    const auto history = awaitOutcome(api.getFlowHistory(id));
    QVERIFY2(history.value, qPrintable(failureMessage(history.error)));
    QCOMPARE(flowHistoryFault(*history.value, flowStatus), QString());

    QCOMPARE(listedSettlementStatus(*list, id), approveStatus);
    const auto listDetail = awaitOutcome(list->loadDetail(id));
    QVERIFY2(listDetail.value, qPrintable(failureMessage(listDetail.error)));
    const auto detail = awaitOutcome(api.getProjectSettlementDetail(id));
    QVERIFY2(detail.value, qPrintable(failureMessage(detail.error)));
    for (const Json &read : {*listDetail.value, *detail.value}) {
        QCOMPARE(QString::fromStdString(read.value("approveStatus", std::string())), approveStatus);
        QCOMPARE(QString::fromStdString(read.value("status", std::string())), billStatus);
    }
}

APP_TEST_GUILESS_MAIN(TestDemoApprovals)
#include "test_demo_approvals.moc"
