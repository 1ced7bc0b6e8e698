/*
 * Checks the demo service through the same repositories, forms and exports the screens use, for a
 * factory tenant and for an av tenant. A DemoWorld signs in and hands out the list repository and
 * form gateway that fit its tenant; the tests save through one and read back through the other, so
 * what they compare has passed through the service. The workbook tests load one large page and
 * compare the export of its rows with the table's columns. A test must check signedIn before it
 * uses the world, since the choice of repositories depends on it.
 */
#include "core/net/api_operations.h"
#include "features/cost_entries/av_project_cost_entry_repository.h"
#include "features/cost_entries/desktop_project_cost_entry_list_columns.h"
#include "features/cost_entries/desktop_project_cost_entry_list_controller.h"
#include "features/cost_entries/desktop_project_cost_entry_list_export.h"
#include "features/cost_entries/desktop_project_cost_entry_list_repository.h"
#include "features/cost_entries/project_cost_entry_repository.h"
#include "features/cost_entries/types/desktop_cost_entry_type_api.h"
#include "features/cost_entries/types/desktop_cost_entry_type_columns.h"
#include "features/cost_entries/types/desktop_cost_entry_type_export.h"
#include "features/cost_entries/types/desktop_cost_entry_type_form.h"
#include "features/project_management/av_project_management_repositories.h"

#include "features/cost_entries/av_cost_entry_list_repository.h"
#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// The demo service gives each tenant its cost entries, their types and the form's choices, and what
// one screen saves the others show.
class TestDemoCostEntries final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantListsItsEntries_data();
    void eachTenantListsItsEntries();
    void aNewTypeReachesTheFormOfItsTenantOnly();
    void aSavedEntryJoinsTheList_data();
    void aSavedEntryJoinsTheList();
    void theWorkbookIsTheTable_data();
    void theWorkbookIsTheTable();
    void theTypeWorkbookIsTheTable_data();
    void theTypeWorkbookIsTheTable();
};

namespace {

// One signed-in demo tenant. The adapter doubles as the switch: when it is set, listRepository()
// and form() give the av versions, otherwise the factory ones.
struct DemoWorld : DemoTenantWorld
{
    explicit DemoWorld(bool av)
        : DemoTenantWorld(av)
    {
        // Without a sign-in the adapter stays null, so an av world would quietly hand out factory
        // repositories. That is why each test verifies signedIn before anything else.
        if (av && signedIn) {
            AvProjectManagementRights rights;
            rights.canDeleteCostEntries = [] { return true; };
            adapter = std::make_shared<AvProjectManagementRepositories>(
                std::move(rights), *fixture.scope(), *fixture.registry, fixture.client.get());
        }
    }

    // A factory world builds a new repository on each call, so two calls share no state on the
    // client side and what they agree on comes from the service.
    std::shared_ptr<DesktopProjectCostEntryListRepository> listRepository() const
    {
        return adapter ? avCostEntryListRepository(*adapter)
                       : std::make_shared<DesktopProjectCostEntryListRepository>(
                             DesktopProjectCostEntryListApi(operations()));
    }

    // Both callbacks for the av form answer true at all times, so they never hold back a load or a
    // save in these tests.
    std::shared_ptr<ProjectCostEntryGateway> form() const
    {
        if (adapter) {
            return std::make_shared<AvProjectCostEntryRepository>(
                adapter, [] { return true; }, [] { return true; });
        }
        return std::make_shared<ProjectCostEntryRepository>(*fixture.client);
    }

    std::shared_ptr<AvProjectManagementRepositories> adapter;
};

// Keeps the order and any duplicates of the types; the tests only ask whether a name is contained.
QStringList typeNames(const QList<CostEntryTypeOption> &types)
{
    QStringList names;
    for (const CostEntryTypeOption &type : types) {
        names.append(type.typeName);
    }
    return names;
}

} // namespace

void TestDemoCostEntries::eachTenantListsItsEntries_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("underApproval");
    // Each tenant has its own record under approval, and the test expects the same amount,
    // 6800.00, for both.
    QTest::newRow("factory") << false << QStringLiteral("7101");
    QTest::newRow("av") << true << QStringLiteral("8201");
}

void TestDemoCostEntries::eachTenantListsItsEntries()
{
    QFETCH(bool, av);
    QFETCH(QString, underApproval);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    // The clock is fixed, so the result does not depend on the day the test runs.
    DesktopProjectCostEntryListController list(world.listRepository(),
                                               [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0)); });
    awaitOutcome(list.load());
    QVERIFY2(!list.error(), qPrintable(list.error().value_or(QString())));
    QVERIFY(list.total() >= 10);
    QVERIFY(!list.summaryError());
    QVERIFY(list.summary() > Decimal());

    // Without a sort the list comes as the service serves it, the latest entered first, on every
    // page; each entry's detail tells when it was entered.
    DesktopProjectCostEntryListQuery unsorted;
    // A page of 100 is meant to take in the entries at once; the order is checked only for the
    // rows this page returns.
    unsorted.pageSize = 100;
    const auto all = awaitOutcome(world.listRepository()->loadPage(unsorted));
    QVERIFY(all.value && all.value->rows.size() >= 10);
    // Empty before the first row, which therefore has nothing to be compared with.
    QString previous;
    for (const DesktopProjectCostEntryListRow &row : all.value->rows) {
        const auto entered = awaitOutcome(world.listRepository()->loadDetail(row.costEntryId));
        QVERIFY2(entered.value, qPrintable(row.costEntryId));
        const QString created = entered.value->createTime;
        QVERIFY2(!created.isEmpty(), qPrintable(row.costEntryId));
        // The times are compared as text, which matches their order in time as long as they are
        // written year first with fixed width. "2026-12-15 10:00:00" after "2026-12-16 09:00:00"
        // passes, since "5" sorts before "6"; the reverse order fails. Equal times pass too.
        QVERIFY2(previous.isEmpty() || created <= previous,
                 qPrintable(created + QStringLiteral(" after ") + previous));
        previous = created;
    }
    // Ties the controller to the service's order: its own first row must be the first row of the
    // unsorted query.
    QCOMPARE(list.rows().first().costEntryId, all.value->rows.first().costEntryId);

    // The entry the demo approvals and notices name is the list's own record.
    const auto detail = awaitOutcome(world.listRepository()->loadDetail(underApproval));
    QVERIFY(detail.value);
    QCOMPARE(detail.value->costEntryId, std::optional<QString>(underApproval));
    QCOMPARE(detail.value->costAmount, QStringLiteral("6800.00"));
}

// Adds a type as the factory tenant, finds it in that tenant's form, then signs the same world in
// to the av tenant and expects it to be absent there. Using one demo service for both is the
// point: two worlds would differ anyway.
void TestDemoCostEntries::aNewTypeReachesTheFormOfItsTenantOnly()
{
    DemoWorld factory(false);
    QVERIFY(factory.signedIn);
    DesktopCostEntryTypeApi types(factory.operations());
    DesktopCostEntryTypeForm added = DesktopCostEntryTypeForm::blank();
    added.typeName = QStringLiteral("检测费");
    QVERIFY(awaitOutcome(types.create(added)).done);

    const auto offered = awaitOutcome(factory.form()->loadCostTypes(CostEntryType::projectPayment));
    QVERIFY(offered.value);
    QVERIFY(typeNames(*offered.value).contains(QStringLiteral("检测费")));
    // A type that was there before is still offered, so the new one was added to the list and did
    // not replace it.
    QVERIFY(typeNames(*offered.value).contains(QStringLiteral("备用金借款")));

    // The av tenant keeps its own types on the same paths.
    AuthRoutesConfig config = factory.demo.auth->config();
    // The business type has to be changed before the next sign-in, which then enters the av domain
    // under another token.
    config.businessType = "av";
    factory.demo.auth->configure(config);
    QVERIFY(factory.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av));
    AvProjectManagementRights rights;
    // Built only now, because it takes the scope and client of the new sign-in. The world's own
    // adapter is null, as the world was made for the factory tenant, so form() would still give
    // the factory gateway.
    auto adapter = std::make_shared<AvProjectManagementRepositories>(
        std::move(rights), *factory.fixture.scope(), *factory.fixture.registry, factory.fixture.client.get());
    AvProjectCostEntryRepository avForm(
        adapter, [] { return true; }, [] { return true; });
    const auto avOffered = awaitOutcome(avForm.loadCostTypes(CostEntryType::projectPayment));
    QVERIFY(avOffered.value);
    QVERIFY(!typeNames(*avOffered.value).contains(QStringLiteral("检测费")));
    // Guards the check above: an empty list would lack the new type as well, so one of the
    // tenant's own types must be present.
    QVERIFY(typeNames(*avOffered.value).contains(QStringLiteral("设备采购费")));
}

void TestDemoCostEntries::aSavedEntryJoinsTheList_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// Saves an entry with the first type and project the form offers and expects it at the top of the
// list in both domains.
void TestDemoCostEntries::aSavedEntryJoinsTheList()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const std::shared_ptr<ProjectCostEntryGateway> form = world.form();
    const auto types = awaitOutcome(form->loadCostTypes(CostEntryType::projectPayment));
    const auto projects = awaitOutcome(form->loadProjects());
    QVERIFY(types.value && !types.value->isEmpty());
    QVERIFY(projects.value && !projects.value->isEmpty());
    const CostEntryProjectOption project = projects.value->first();

    ProjectCostEntrySubmitBo entry;
    // The entry carries only the type's id, while the project goes along as an id together with
    // its number and names.
    entry.costType = types.value->first().id;
    entry.costAmount = QStringLiteral("1234.56");
    entry.costDate = QStringLiteral("2026-12-15 00:00:00");
    entry.paymentMethod = CostPaymentMethod::cash;
    entry.payeeName = QStringLiteral("演示报销人");
    entry.projectId = project.id;
    entry.projectNo = project.projectNo;
    entry.projectNameSnapshot = project.projectName;
    entry.clientNameSnapshot = project.clientName;
    QVERIFY(awaitOutcome(form->create(entry)).done);

    DesktopProjectCostEntryListController list(world.listRepository(),
                                               [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0)); });
    awaitOutcome(list.load());
    QVERIFY2(!list.error(), qPrintable(list.error().value_or(QString())));
    QVERIFY(!list.rows().isEmpty());
    // The new entry was entered last, and the list shows the latest entered first, so it must be
    // the first row and not just some row.
    QCOMPARE(list.rows().first().payeeName, QStringLiteral("演示报销人"));
    // No type name was sent, so a correct name here shows that the id was matched to its type when
    // the list was read.
    QCOMPARE(list.rows().first().costTypeName, types.value->first().typeName);
}

void TestDemoCostEntries::theWorkbookIsTheTable_data()
{
    // The domain picks the repository and avLayout the table's columns; the two agree in both
    // rows.
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("avLayout");
    // The workbook's own columns: the codes and texts as sent under its own titles ("项目名称",
    // "成本日期", "收款人", "录入人") and the supplier the table does not show; the approval status
    // alone is the table's.
    QTest::addColumn<QStringList>("ownCells");
    const QStringList own{
        QStringLiteral("entryType"), QStringLiteral("projectNameSnapshot"), QStringLiteral("costType"),
        QStringLiteral("costDate"),  QStringLiteral("costAmount"),          QStringLiteral("paymentMethod"),
        QStringLiteral("payeeName"), QStringLiteral("supplierName"),        QStringLiteral("createByName")};
    QTest::newRow("factory") << false << false << own;
    QTest::newRow("av") << true << true << own;
}

// Loads one page and feeds the same rows to the table's columns and to the export. Columns named
// in ownCells are the ones where the workbook is allowed to differ from the table.
void TestDemoCostEntries::theWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(bool, avLayout);
    QFETCH(QStringList, ownCells);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    DesktopProjectCostEntryListQuery query;
    query.pageSize = 100;
    const auto page = awaitOutcome(world.listRepository()->loadPage(query));
    // An empty page would make the comparison pass without comparing a single cell.
    QVERIFY(page.value && !page.value->rows.isEmpty());
    compareExportWithTable(DesktopProjectCostEntryListColumns::columnTable(avLayout),
                           DesktopProjectCostEntryListExport(world.listRepository()), page.value->rows,
                           ownCells);
}

void TestDemoCostEntries::theTypeWorkbookIsTheTable_data()
{
    QTest::addColumn<bool>("av");
    // The workbook's own cells: the name, sort order and remark as they are, where the table shows
    // "—" for a blank one.
    QTest::addColumn<QStringList>("ownCells");
    const QStringList own{QStringLiteral("typeName"), QStringLiteral("sortOrder"), QStringLiteral("remark")};
    QTest::newRow("factory") << false << own;
    QTest::newRow("av") << true << own;
}

// Both tenants go through the same repository, columns and export here; only the signed-in world
// differs. The page must hold rows, or nothing would be compared.
void TestDemoCostEntries::theTypeWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(QStringList, ownCells);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    DesktopCostEntryTypeQuery query;
    query.pageSize = 100;
    const auto page =
        awaitOutcome(DesktopCostEntryTypeRepository(DesktopCostEntryTypeApi(world.operations())).list(query));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    QVERIFY(!page.value->rows.isEmpty());
    compareExportWithTable(costEntryTypeColumns(), DesktopCostEntryTypeExport(), page.value->rows, ownCells);
}

APP_TEST_MAIN(TestDemoCostEntries)
#include "test_demo_cost_entries.moc"
