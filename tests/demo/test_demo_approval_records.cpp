#include "features/approvals/todo/apis/todo_api.h"

#include "support/demo_tenant_world.h"
#include "support/failure_text.h"
#include "support/flow_history_check.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <map>
#include <set>

namespace {

// A value of a reply as text, whether the service sent a text or a number.
QString textOf(const Json &record, const char *key)
{
    if (!record.is_object() || !record.contains(key) || record[key].is_null()) {
        return QString();
    }
    const Json &value = record[key];
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// The rows of a list route of the tenant, as many as it holds (up to 500).
QList<Json> listedRows(const DemoTenantWorld &world, const QString &path, QString *failure)
{
    const auto page =
        awaitOutcome(world.operations().rawGet(path, {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                      {QStringLiteral("pageSize"), QStringLiteral("500")}}));
    if (!page.value) {
        *failure = failureOf(page.error);
        return {};
    }
    QList<Json> rows;
    for (const Json &row : page.value->value("rows", Json::array())) {
        rows.append(row);
    }
    return rows;
}

bool inApproval(const QString &status)
{
    return status == QLatin1String("approving") || status == QLatin1String("pending");
}

bool returned(const QString &status)
{
    return status == QLatin1String("rejected") || status == QLatin1String("returned");
}

// The business ids of the rows of one of the signed-in user's task lists.
QSet<QString> businessIdsOf(const ApprovalTaskPage &page)
{
    QSet<QString> ids;
    for (const ApprovalTask &task : page.items) {
        ids.insert(task.businessId.value_or(QString()));
    }
    return ids;
}

} // namespace

// The demo's records under approval agree with their approvals: every record in approval or returned,
// of any applicant and kind, has the flow the workflow keeps for it (submitted by its applicant, a
// return with the approver's words, nobody approving his own), and a project's state is what its
// approval and its settlements make it.
class TestDemoApprovalRecords final : public QObject
{
    Q_OBJECT

private slots:
    void everyRecordInApprovalHasItsFlow_data();
    void everyRecordInApprovalHasItsFlow();
    void aProjectsStateFollowsItsRecords_data();
    void aProjectsStateFollowsItsRecords();
};

void TestDemoApprovalRecords::everyRecordInApprovalHasItsFlow_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("idKey");
    const std::pair<const char *, const char *> kinds[] = {
        {"/project/list", "projectId"},
        {"/project/payment/list", "paymentId"},
        {"/admin/payment/list", "paymentId"},
        {"/project/cost-entry/list", "costEntryId"},
        {"/finance/invoice/list", "invoiceApplyId"},
        {"/production/material-issue/list", "issueId"},
        {"/production/report/list", "reportId"},
        {"/reimbursement/list", "reimbursementId"},
        {"/project/settlement/list", "settlementId"},
    };
    for (const bool av : {false, true}) {
        for (const auto &[list, idKey] : kinds) {
            const QString domain = av ? QStringLiteral("/av") : QStringLiteral("/erp");
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(av ? "av" : "factory", list)))
                << av << domain + QLatin1String(list) << QString::fromLatin1(idKey);
        }
    }
}

// Each record its list shows in approval or returned opens with its history: the application by the
// record's applicant (a person of the tenant) first, then the node it waits at, or the return with the
// approver's reason and the applicant's step; no node approved by the applicant; the signed-in user's
// own ones among 我发起的, those waiting for the user among 我的待办.
void TestDemoApprovalRecords::everyRecordInApprovalHasItsFlow()
{
    QFETCH(bool, av);
    QFETCH(QString, list);
    QFETCH(QString, idKey);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const TodoApi todo = TodoApi::of(*world.fixture.client, world.fixture.scope());
    QString failure;
    const QList<Json> rows = listedRows(world, list, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(!rows.isEmpty());
    const auto users = awaitOutcome(todo.listUsersByKeyword(QString()));
    QVERIFY2(users.value, qPrintable(failureOf(users.error)));
    QSet<QString> people;
    for (const SystemUserVo &user : *users.value) {
        people.insert(user.nickName);
    }
    const auto mine = awaitOutcome(todo.pageByCurrent({}, 1, 500));
    const auto waiting = awaitOutcome(todo.pageByTaskWait({}, 1, 500));
    QVERIFY(mine.value && waiting.value);
    const QSet<QString> mineIds = businessIdsOf(*mine.value);
    const QSet<QString> waitingIds = businessIdsOf(*waiting.value);
    const QString me = QStringLiteral("演示管理员");

    QStringList faults;
    int held = 0;
    for (const Json &row : rows) {
        const QString status = textOf(row, "approveStatus");
        if (!inApproval(status) && !returned(status)) {
            continue;
        }
        ++held;
        const QString id = textOf(row, qPrintable(idKey));
        const auto history = awaitOutcome(todo.getFlowHistory(id));
        if (!history.value || history.value->list.isEmpty()) {
            faults.append(id + QStringLiteral(" (") + status + QStringLiteral("): no history ") +
                          failureOf(history.error));
            continue;
        }
        const QList<FlowHistoryVo> &nodes = history.value->list;
        const QString fault = flowHistoryFault(*history.value, returned(status) ? QStringLiteral("back")
                                                                                : QStringLiteral("waiting"));
        if (!fault.isEmpty()) {
            faults.append(id + QStringLiteral(": ") + fault);
        }
        const QString applicant = nodes.front().approveName;
        if (nodes.front().nodeName != QStringLiteral("发起申请") || !people.contains(applicant)) {
            faults.append(id + QStringLiteral(": applied by ") + applicant + QStringLiteral(" at ") +
                          nodes.front().nodeName);
        }
        const QString createdBy = textOf(row, "createByName");
        if (!createdBy.isEmpty() && createdBy != applicant) {
            faults.append(id + QStringLiteral(": the record names ") + createdBy +
                          QStringLiteral(", the flow ") + applicant);
        }
        bool back = false;
        for (const FlowHistoryVo &node : nodes.mid(1)) {
            if (node.nodeCode != QLatin1String("apply") &&
                node.approveName.split(QLatin1Char(',')).contains(applicant)) {
                faults.append(id + QStringLiteral(": ") + applicant +
                              QStringLiteral(" approves his own at ") + node.nodeName);
            }
            if (node.flowStatus == QLatin1String("back")) {
                back = true;
                if (node.message.value_or(QString()).trimmed().isEmpty()) {
                    faults.append(id + QStringLiteral(": returned without a reason"));
                }
            }
            if (node.flowStatus == QLatin1String("waiting") && node.nodeCode != QLatin1String("apply") &&
                node.approveName.split(QLatin1Char(',')).contains(me) && applicant != me &&
                !waitingIds.contains(id)) {
                faults.append(id + QStringLiteral(": waits for the user, not among 我的待办"));
            }
        }
        if (returned(status) != back) {
            faults.append(id + QStringLiteral(" (") + status + QStringLiteral("): the history ") +
                          (back ? QStringLiteral("returned it") : QStringLiteral("has no return")));
        }
        if (applicant == me && !mineIds.contains(id)) {
            faults.append(id + QStringLiteral(": the user's own, not among 我发起的"));
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    QVERIFY(held > 0);
}

void TestDemoApprovalRecords::aProjectsStateFollowsItsRecords_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// Every project of the tenant: settled or closed only when it was approved and a settlement of it was
// approved, whose figures it then shows; a project with a settlement of any status was approved
// itself; one in approval or returned is still under way (执行中).
void TestDemoApprovalRecords::aProjectsStateFollowsItsRecords()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const QString domain = av ? QStringLiteral("/av") : QStringLiteral("/erp");
    QString failure;
    const QList<Json> projects = listedRows(world, domain + QStringLiteral("/project/list"), &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QList<Json> settlements =
        listedRows(world, domain + QStringLiteral("/project/settlement/list"), &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    std::map<QString, Json> approvedSettlement;
    std::set<QString> settling;
    for (const Json &settlement : settlements) {
        const QString project = textOf(settlement, "projectId");
        settling.insert(project);
        if (textOf(settlement, "approveStatus") == QLatin1String("approved")) {
            approvedSettlement[project] = settlement;
        }
    }
    QStringList faults;
    int settled = 0;
    for (const Json &project : projects) {
        const QString id = textOf(project, "projectId");
        const QString state = textOf(project, "projectStatus");
        const QString approval = textOf(project, "approveStatus");
        const bool ended = state == QLatin1String("settled") || state == QLatin1String("closed");
        const auto found = approvedSettlement.find(id);
        if (ended && (approval != QLatin1String("approved") || found == approvedSettlement.end())) {
            faults.append(id + QStringLiteral(" reads ") + state + QStringLiteral(" (") + approval +
                          QStringLiteral(") without an approved settlement"));
        }
        if (found != approvedSettlement.end()) {
            ++settled;
            if (!ended) {
                faults.append(id + QStringLiteral(" reads ") + state +
                              QStringLiteral(" beside its approved settlement"));
            }
            for (const char *key : {"finalReceivableAmount", "totalCostAmount", "profitAmount"}) {
                if (textOf(project, key) != textOf(found->second, key)) {
                    faults.append(id + QStringLiteral(" ") + QLatin1String(key) + QStringLiteral(" ") +
                                  textOf(project, key) + QStringLiteral(" against the settlement's ") +
                                  textOf(found->second, key));
                }
            }
        }
        if (settling.count(id) > 0 && approval != QLatin1String("approved")) {
            faults.append(id + QStringLiteral(" is settled while its own approval reads ") + approval);
        }
        if ((inApproval(approval) || returned(approval)) && state != QLatin1String("processing")) {
            faults.append(id + QStringLiteral(" reads ") + state + QStringLiteral(" while ") + approval);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    QVERIFY(settled >= 2);
}

APP_TEST_MAIN(TestDemoApprovalRecords)
#include "test_demo_approval_records.moc"
