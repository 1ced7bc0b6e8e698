/*
 * Runs the material issue list's controller and repository against the demo service, for the
 * factory tenant and the av one. Tests that need the list build a demo world and put a small
 * fixture over it, which hides the repository behind the controller, so one test body serves both
 * tenants. Requests are awaited before their results are read. The menu test needs the world
 * alone, as it only resolves the routes the service sends. The ids, states and totals expected
 * here belong to the demo data, so a change to that data has to be followed in the data rows.
 */
#include "features/material_issues/av_material_issue_repositories.h"
#include "features/material_issues/desktop_material_issue_list_columns.h"
#include "features/material_issues/desktop_material_issue_list_controller.h"
#include "features/material_issues/desktop_material_issue_list_export.h"
#include "features/material_issues/desktop_material_issue_list_repository.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// The controller gets this fixed clock instead of the system one, so the year its first query
// covers stays 2026 and the totals below do not depend on the day the tests run.
QDateTime demoIssueToday()
{
    return QDateTime(QDate(2026, 12, 16), QTime(9, 0));
}

// The tenant's material issue list: the factory routes, or the av ones through the list adapter.
struct DemoIssueList
{
    // Declared first and therefore destroyed last: the controller goes before the repository, and
    // the repository handle before the adapter that gave it out. It stays null for a factory
    // tenant.
    std::unique_ptr<AvMaterialIssueRepositories> adapter;
    // Shared with the controller, so a test reads a detail or exports through the same repository
    // the list loads from.
    std::shared_ptr<DesktopMaterialIssueListRepository> repository;
    std::unique_ptr<DesktopMaterialIssueListController> controller;

    // The av branch takes the scope, the registry and a raw client pointer from the world's
    // fixture. The tests therefore declare the world before this object, which makes the world the
    // last to go.
    explicit DemoIssueList(DemoTenantWorld &world)
    {
        if (world.av) {
            // The adapter takes three checks. All answer true here, so none of them holds a
            // request back.
            const auto yes = [] { return true; };
            adapter = std::make_unique<AvMaterialIssueRepositories>(
                yes, yes, yes, *world.fixture.scope(), *world.fixture.registry, world.fixture.client.get());
            repository = adapter->issues();
        } else {
            repository = std::make_shared<DesktopMaterialIssueListRepository>(
                DesktopMaterialIssueListApi(world.operations()));
        }
        controller = std::make_unique<DesktopMaterialIssueListController>(repository, &demoIssueToday);
    }
};

} // namespace

// The demo service gives each tenant its material issue list under 生产管理: applications of both
// directions in every state, the records the approvals name, and drafts that may be deleted.
class TestDemoMaterialIssues final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for each row that the slot of the same name with _data adds.
    void eachTenantsMenuLeadsToItsList_data();
    void eachTenantsMenuLeadsToItsList();
    void eachTenantListsApplicationsInEveryState_data();
    void eachTenantListsApplicationsInEveryState();
    void theRecordsTheApprovalsNameAreServed_data();
    void theRecordsTheApprovalsNameAreServed();
    void aDraftIsDeleted_data();
    void aDraftIsDeleted();
    void theWorkbookIsTheTable_data();
    void theWorkbookIsTheTable();
};

void TestDemoMaterialIssues::eachTenantsMenuLeadsToItsList_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QString>("otherFeature");
    // The two codes change places between the rows, so each tenant is asked for its own list and
    // for the absence of the other's.
    QTest::newRow("factory") << false << "material_issue"
                             << "av_material_issue";
    QTest::newRow("av") << true << "av_material_issue"
                        << "material_issue";
}

void TestDemoMaterialIssues::eachTenantsMenuLeadsToItsList()
{
    QFETCH(bool, av);
    QFETCH(QString, feature);
    QFETCH(QString, otherFeature);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto reply = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    // QVERIFY2 leaves the test when there is no value, so the dereference below is reached only
    // with a reply.
    QVERIFY2(reply.value, qPrintable(failureMessage(reply.error)));
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(reply.value->data));
    QVERIFY(features.contains(feature));
    QVERIFY(!features.contains(otherFeature));
}

void TestDemoMaterialIssues::eachTenantListsApplicationsInEveryState_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("inApproval");
    // The totals count the applications of the clock's year. The last column is the tenant's
    // status for an outbound application under approval.
    QTest::newRow("factory") << false << 23 << "approving";
    QTest::newRow("av") << true << 17 << "pending";
}

// Loads the list, collects each row's direction and state as a pair such as outbound:approved, and
// looks for the pairs that must occur. It then narrows the same list by direction and, for the
// factory, opens the date range.
void TestDemoMaterialIssues::eachTenantListsApplicationsInEveryState()
{
    QFETCH(bool, av);
    QFETCH(int, total);
    QFETCH(QString, inApproval);
    DemoTenantWorld world(av);
    DemoIssueList list(world);
    // Fifty is above both totals, 23 and 17, so the first page holds every row and paging cannot
    // hide a state.
    QVERIFY(awaitOutcome(list.controller->changePage(1, 50)).done);
    QCOMPARE(list.controller->error(), std::optional<QString>());
    // The current year's; the factory one of the year before shows with an open range.
    QCOMPARE(list.controller->total(), qint64(total));
    // A set, so repeated pairs collapse: it matters that a pair occurs, not how often.
    QSet<QString> kinds;
    int mutableOnes = 0;
    for (const DesktopMaterialIssueListRow &row : list.controller->rows()) {
        kinds.insert(row.operationType + QLatin1Char(':') + row.approveStatus);
        mutableOnes += row.canMutate() ? 1 : 0;
        QVERIFY(!row.projectNameSnapshot.isEmpty());
        QVERIFY(!row.createByName.isEmpty());
    }
    for (const QString &kind : {QStringLiteral("outbound:not_submitted"),
                                QStringLiteral("inbound:not_submitted"), QStringLiteral("inbound:rejected"),
                                QStringLiteral("outbound:approved"), QStringLiteral("inbound:approved")}) {
        // The pair itself is the failure message, so a failed run names the state that is absent.
        QVERIFY2(kinds.contains(kind), qPrintable(kind));
    }
    // Either status will do for the factory, approving or pending. For av both sides ask for
    // pending.
    QVERIFY(kinds.contains(QStringLiteral("outbound:") + inApproval) ||
            kinds.contains(QStringLiteral("outbound:pending")));
    QVERIFY(mutableOnes >= 3);
    // Filters and sorts work as the service's.
    DesktopMaterialIssueListQuery inbound = list.controller->query();
    inbound.operationType = QStringLiteral("inbound");
    QVERIFY(awaitOutcome(list.controller->applyQuery(inbound)).done);
    for (const DesktopMaterialIssueListRow &row : list.controller->rows()) {
        QCOMPARE(row.operationType, QStringLiteral("inbound"));
    }
    if (!av) {
        // A fresh query lacks the controller's starting date range, so last year's application
        // joins in: 23 + 1 = 24.
        DesktopMaterialIssueListQuery open = DesktopMaterialIssueListQuery();
        open.pageSize = 50;
        QVERIFY(awaitOutcome(list.controller->applyQuery(open)).done);
        QCOMPARE(list.controller->total(), qint64(total + 1));
    }
}

void TestDemoMaterialIssues::theRecordsTheApprovalsNameAreServed_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("operationType");
    QTest::addColumn<QString>("approveStatus");
    QTest::newRow("6201 under approval") << false << "6201"
                                         << "outbound"
                                         << "pending";
    QTest::newRow("6202 approved") << false << "6202"
                                   << "inbound"
                                   << "approved";
    QTest::newRow("6203 returned") << false << "6203"
                                   << "inbound"
                                   << "rejected";
    QTest::newRow("av 8501 approved") << true << "8501"
                                      << "outbound"
                                      << "approved";
}

// Reads one record twice, through the list's repository and by a plain request to the tenant's own
// route, and expects equal details. A field changed or lost on the repository's way would show
// here.
void TestDemoMaterialIssues::theRecordsTheApprovalsNameAreServed()
{
    QFETCH(bool, av);
    QFETCH(QString, id);
    QFETCH(QString, operationType);
    QFETCH(QString, approveStatus);
    DemoTenantWorld world(av);
    DemoIssueList list(world);
    const auto detail = awaitOutcome(list.repository->loadDetail(id));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    QCOMPARE(detail.value->operationType, operationType);
    QCOMPARE(detail.value->approveStatus, approveStatus);
    QVERIFY(!detail.value->items.isEmpty());
    // The approvals read the same record.
    const auto record =
        awaitOutcome(world.operations().get((av ? QStringLiteral("/av/production/material-issue/")
                                                : QStringLiteral("/erp/production/material-issue/")) +
                                                id,
                                            {}));
    QVERIFY2(record.value, qPrintable(failureOf(record.error)));
    // The raw reply is parsed into the same type first, so fields are compared and not JSON text.
    QCOMPARE(MaterialIssueDetailVo::fromJson(record.value->data), *detail.value);
}

void TestDemoMaterialIssues::theWorkbookIsTheTable_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("approval");
    // The workbook's own cell: the amount as sent.
    QTest::addColumn<QStringList>("ownCells");
    const QStringList own{QStringLiteral("totalAmount")};
    QTest::newRow("factory") << false << true << own;
    QTest::newRow("av") << true << true << own;
    // The flag reaches the table and the exporter alike, so both have to leave the approval column
    // out.
    QTest::newRow("approvals hidden") << false << false << own;
}

// Builds the screen's columns and the exporter with the same approval flag and compares them over
// the rows just loaded. ownCells names the columns where the workbook has a cell of its own.
void TestDemoMaterialIssues::theWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(bool, approval);
    QFETCH(QStringList, ownCells);
    DemoTenantWorld world(av);
    DemoIssueList list(world);
    QVERIFY(awaitOutcome(list.controller->changePage(1, 50)).done);
    // An empty list would leave the comparison no cells to look at.
    QVERIFY(!list.controller->rows().isEmpty());
    compareExportWithTable(DesktopMaterialIssueListColumns::columnTable(approval),
                           DesktopMaterialIssueListExport(list.repository).withApproval(approval),
                           list.controller->rows(), ownCells);
}

void TestDemoMaterialIssues::aDraftIsDeleted_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("id");
    QTest::newRow("factory draft") << false << "6211";
    QTest::newRow("av returned draft") << true << "8512";
}

void TestDemoMaterialIssues::aDraftIsDeleted()
{
    QFETCH(bool, av);
    QFETCH(QString, id);
    DemoTenantWorld world(av);
    DemoIssueList list(world);
    QVERIFY(awaitOutcome(list.controller->load()).done);
    // Taken before the deletion, so the check below is relative and does not repeat the demo
    // totals.
    const qint64 before = list.controller->total();
    QVERIFY(list.controller->rowWithId(id));
    const auto removed = awaitOutcome(list.controller->remove(id));
    QVERIFY2(removed.done && !removed.error, qPrintable(failureOf(removed.error)));
    // Awaiting remove is enough: the total and the rows are already up to date, with no separate
    // load.
    QCOMPARE(list.controller->total(), before - 1);
    QVERIFY(!list.controller->rowWithId(id));
    // An approved one is refused before anything is sent.
    const QString approved = av ? QStringLiteral("8501") : QStringLiteral("6214");
    QCOMPARE(failureOf(awaitOutcome(list.controller->remove(approved)).error),
             QStringLiteral("state: 当前无法删除，请刷新后重试"));
}

// The test class is declared in this source file, so the meta-object code generated for it has to
// be included here at the end.
APP_TEST_MAIN(TestDemoMaterialIssues)
#include "test_demo_material_issues.moc"
