/*
 * Checks the demo service's inventory for two tenants, factory and av, largely by holding one of
 * its answers against another. Each test builds its own DemoInventoryWorld, which picks the
 * repository of the tenant's domain behind one type, so a test body serves both. The ledger is the
 * common reference: stock must be its sum, project movements must match the applications, and the
 * workbook must match the table made from it. The last test puts the same repository behind the
 * real pages and saves a picture of each.
 */
#include "core/json_fields.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/inventory/av_inventory_repositories.h"
#include "features/inventory/desktop_inventory_controller.h"
#include "features/inventory/desktop_inventory_export.h"
#include "features/inventory/desktop_inventory_page_columns.h"
#include "features/inventory/desktop_project_inventory_dashboard_repository.h"
#include "features/inventory/inventory_repository.h"
#include "features/inventory/pages/desktop_inventory_page.h"
#include "features/project_management/av_project_management_repositories.h"
#include "kit/table/desktop_data_table.h"

#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

#include <algorithm>

namespace {

// The picture once pending layouts and repaints ran.
bool settledDemoInventoryShot(QWidget *widget, const QString &name)
{
    // qWait keeps the event loop running for the 120 ms, so posted layout and paint events are
    // handled meanwhile. A plain sleep would block the very work being waited for.
    QTest::qWait(120);
    return saveScreenArtifact(widget, name);
}

// A demo tenant with the inventory repository of its domain.
struct DemoInventoryWorld : DemoTenantWorld
{
    // The base class is built first, so the fixture's scope, registry and client exist before a
    // repository is made over them.
    explicit DemoInventoryWorld(bool av)
        : DemoTenantWorld(av)
    {
        if (av) {
            // One callback serves all five of the adapter's checks and answers true, so nothing
            // that depends on them is held back in these tests.
            const auto yes = [] { return true; };
            adapter = std::make_unique<AvInventoryRepositories>(yes, yes, yes, yes, yes, *fixture.scope(),
                                                                *fixture.registry, fixture.client.get());
            repository = adapter->inventory();
        } else {
            // The factory side needs no adapter: its repository sits directly on the API over the
            // tenant's operations, and the adapter pointer stays null.
            repository =
                std::make_shared<InventoryRepository>(std::make_shared<const InventoryApi>(operations()));
        }
    }

    // Reads one page and calls it the whole ledger, which holds while a tenant has at most 100
    // rows. Demo data growing past that needs a larger page or a loop here, since the sums and
    // lookups built on this list would miss rows. The load has to succeed, as its value is read
    // straight away.
    QList<InventoryLedgerVo> wholeLedger() const
    {
        InventoryLedgerQuery query;
        query.pageSize = 100;
        return awaitOutcome(repository->loadLedgerPage(query)).value->items;
    }
    // Like wholeLedger, a single page of up to 100 rows, so that each material is compared and not
    // just the ten a page shows.
    QList<InventorySummaryVo> stock() const
    {
        InventorySummaryQuery query;
        query.pageSize = 100;
        return awaitOutcome(repository->loadSummaryPage(query)).value->items;
    }
    // The components of the menu the tenant's session reads.
    QStringList menuComponents() const
    {
        const auto body = awaitOutcome(fixture.client->getRawMap(QStringLiteral("/system/menu/getRouters")));
        QStringList components;
        // A std::function and not auto, because the lambda calls itself by name. It collects depth
        // first with the parent ahead of its children: a route A holding B and C gives A, B, C.
        const std::function<void(const Json &)> walk = [&](const Json &routes) {
            for (const Json &route : routes) {
                components.append(JsonText::memberTextOr(route, "component"));
                if (route.contains("children")) {
                    walk(route.at("children"));
                }
            }
        };
        walk(JsonFields::member(*body.value, "data"));
        return components;
    }

    // Declared before the repository and so destroyed after it: the adapter outlives this struct's
    // share of the repository it handed out.
    std::unique_ptr<AvInventoryRepositories> adapter;
    std::shared_ptr<InventoryRepository> repository;
};

} // namespace

// The demo service's inventory: each tenant's stock over its material standards, a ledger whose rows
// add up to that stock in every approval state, the records the approvals read, the menus, and the av
// tenant's in/out dashboard.
class TestDemoInventory final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data ahead of the test it is named after, then calls the test
    // once for each row it added. The names must stay paired; avDashboardProjects has no such
    // partner and runs once.
    void stockAddsUpToTheLedger_data();
    void stockAddsUpToTheLedger();
    void theLedgerWorkbookIsItsTable_data();
    void theLedgerWorkbookIsItsTable();
    void everyProjectMovementIsAnApprovedApplication_data();
    void everyProjectMovementIsAnApprovedApplication();
    void theApprovalsRecordsAreLedgerRows_data();
    void theApprovalsRecordsAreLedgerRows();
    void menus_data();
    void menus();
    void optionsFollowTheMaterialStandards_data();
    void optionsFollowTheMaterialStandards();
    void avDashboardProjects();
    void pagesShowTheTenantsStock_data();
    void pagesShowTheTenantsStock();
};

void TestDemoInventory::stockAddsUpToTheLedger_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// Recomputes each material's stock from the ledger and compares it with the summary, so demo data
// edited on one side only fails here.
void TestDemoInventory::stockAddsUpToTheLedger()
{
    QFETCH(bool, av);
    DemoInventoryWorld world(av);
    QVERIFY(world.signedIn);
    const QList<InventorySummaryVo> stock = world.stock();
    const QList<InventoryLedgerVo> ledger = world.wholeLedger();
    QSet<QString> statuses;
    QSet<QString> approvals;
    for (const InventorySummaryVo &row : stock) {
        statuses.insert(row.stockStatus);
        // The comparison is strict and works both ways: with a safe stock of 10, a stock of 9 must
        // be a shortage and a stock of 10 must not be.
        QCOMPARE(row.stockStatus == QStringLiteral("shortage"), row.currentStock < row.safeStock);
        // The amount is derived, not free: 3 units at 4.25 must read 12.75.
        QCOMPARE(row.stockAmount, (row.currentStock * row.unitPrice).round(2));
        Decimal moved;
        for (const InventoryLedgerVo &entry : ledger) {
            // Only approved rows move stock. With approved rows of 50 in and 8 out, the sum is 42,
            // and a pending row of 5 leaves it at 42.
            if (entry.materialId == row.materialId && entry.approveStatus == QStringLiteral("approved")) {
                // Quantities are added for inbound and subtracted for every other operation type,
                // so the sign comes from the type of the row.
                moved += entry.operationType == QStringLiteral("inbound") ? entry.quantity : -entry.quantity;
            }
        }
        QCOMPARE(moved, row.currentStock);
    }
    // Equality of the sets asks for both statuses to occur and for no third one. It also fails on
    // an empty stock, for which the loop above would have checked nothing.
    QCOMPARE(statuses, (QSet<QString>{QStringLiteral("shortage"), QStringLiteral("normal")}));
    for (const InventoryLedgerVo &entry : ledger) {
        approvals.insert(entry.approveStatus);
        // A row has a flow exactly when it was submitted, so a rejected row keeps its flow and a
        // row not submitted must have none.
        QCOMPARE(entry.flowInstanceId.has_value(), entry.approveStatus != QStringLiteral("not_submitted"));
    }
    QCOMPARE(approvals, (QSet<QString>{QStringLiteral("approved"), QStringLiteral("pending"),
                                       QStringLiteral("rejected"), QStringLiteral("not_submitted")}));
    // Newest first.
    QVERIFY(ledger.front().createTime > ledger.back().createTime);
}

void TestDemoInventory::theLedgerWorkbookIsItsTable_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// The ledger's workbook is its page's table over the tenant's whole ledger: no cell of its own, the
// screen's marks for an unnamed material and a missing snapshot written as read.
void TestDemoInventory::theLedgerWorkbookIsItsTable()
{
    QFETCH(bool, av);
    DemoInventoryWorld world(av);
    QVERIFY(world.signedIn);
    QList<DesktopInventoryLedger> rows;
    // The table's columns work on DesktopInventoryLedger, so each row read from the service is
    // converted before the comparison.
    for (const InventoryLedgerVo &entry : world.wholeLedger()) {
        rows.append(DesktopInventoryLedger::fromRoot(entry));
    }
    // With no rows the comparison would have no data cells to look at.
    QVERIFY(!rows.isEmpty());
    compareExportWithTable(DesktopInventoryPageColumns::ledger(), DesktopInventoryExport(world.repository),
                           rows, QStringList());
}

void TestDemoInventory::everyProjectMovementIsAnApprovedApplication_data()
{
    // The same two tenants. Qt Test adds columns and rows to the data of the test being prepared,
    // so calling another test's data function fills this one's.
    stockAddsUpToTheLedger_data();
}

// One world: stock goes to or comes from a project through a warehouse-out or warehouse-in application,
// so each ledger row of a project names an approved application of that project (its bill number, its
// direction), and each approved application's lines are the ledger's rows of its bill. The project movements
// the approvals read as ledger records of their own (a stock entry, a consumption) keep no bill number.
void TestDemoInventory::everyProjectMovementIsAnApprovedApplication()
{
    QFETCH(bool, av);
    DemoInventoryWorld world(av);
    QVERIFY(world.signedIn);
    QueryParameters query;
    // Asks for up to 100 applications at once. One left off this page would look like a ledger row
    // naming an unknown bill.
    query.append({QStringLiteral("pageNum"), QStringLiteral("1")});
    query.append({QStringLiteral("pageSize"), QStringLiteral("100")});
    const auto list =
        awaitOutcome(world.operations().rawGet(av ? QStringLiteral("/av/production/material-issue/list")
                                                  : QStringLiteral("/erp/production/material-issue/list"),
                                               query));
    QVERIFY2(list.value, qPrintable(failureMessage(list.error)));
    // Keyed by bill number, the only link between a ledger row and its application. emplace keeps
    // the first of two rows sharing a number.
    std::map<QString, Json> applications;
    for (const Json &row : JsonFields::member(*list.value, "rows")) {
        applications.emplace(JsonText::memberTextOr(row, "billNo"), row);
    }
    const QList<InventoryLedgerVo> ledger = world.wholeLedger();
    int named = 0;
    for (const InventoryLedgerVo &entry : ledger) {
        // Rows without a project are outside this rule. Project rows without a bill number are
        // taken up by the second loop.
        if (!entry.projectId || entry.refBillNo.isEmpty()) {
            continue;
        }
        ++named;
        const auto application = applications.find(entry.refBillNo);
        // Must come before the lines below, which read through the iterator: a failing QVERIFY2
        // returns from the test.
        QVERIFY2(application != applications.end(), qPrintable(entry.refBillNo));
        QCOMPARE(JsonText::memberTextOr(application->second, "approveStatus"), QStringLiteral("approved"));
        QCOMPARE(JsonText::memberTextOr(application->second, "operationType"), entry.operationType);
        QCOMPARE(JsonText::memberTextOr(application->second, "projectId"), *entry.projectId);
    }
    // Guards against the loop passing because it skipped everything: at least eight rows must have
    // been matched to an application.
    QVERIFY(named >= 8);
    for (const InventoryLedgerVo &entry : ledger) {
        if (entry.projectId && entry.refBillNo.isEmpty()) {
            // A ledger record of its own, which the approvals read.
            QVERIFY2(entry.ledgerId == QStringLiteral("7301") || entry.ledgerId == QStringLiteral("9001"),
                     qPrintable(entry.ledgerId));
        }
    }
    // Each line of an approved application of the year is a ledger row of its bill: the material, its
    // unit, quantity and price as the application has them.
    const QString base = av ? QStringLiteral("/av/production/material-issue/")
                            : QStringLiteral("/erp/production/material-issue/");
    // The opposite direction: above, each ledger row led to an application; here each application
    // line must lead to a ledger row.
    for (const auto &[billNo, application] : applications) {
        // The year is read from the start of the text, so createTime has to begin with it.
        // Applications of other years need no ledger rows.
        const bool thisYear =
            JsonText::memberTextOr(application, "createTime").startsWith(QStringLiteral("2026"));
        if (JsonText::memberTextOr(application, "approveStatus") != QStringLiteral("approved") || !thisYear) {
            continue;
        }
        // The lines are read from the detail, which is addressed by issueId; the bill number
        // serves only to find the ledger rows.
        const auto detail = awaitOutcome(
            world.operations().rawGet(base + JsonText::memberTextOr(application, "issueId"), {}));
        QVERIFY2(detail.value, qPrintable(failureMessage(detail.error)));
        const Json &items = JsonFields::member(JsonFields::member(*detail.value, "data"), "items");
        // An approved application without lines would otherwise pass, as the loop below would not
        // run.
        QVERIFY2(!items.empty(), qPrintable(billNo));
        for (const Json &line : items) {
            const QString material = JsonText::memberTextOr(line, "materialName");
            // Matches by bill and material name and takes the first hit, so a bill is expected to
            // list a material once. Two lines of one material would both be compared with the same
            // ledger row.
            const auto row = std::find_if(ledger.begin(), ledger.end(), [&](const InventoryLedgerVo &entry) {
                return entry.refBillNo == billNo && entry.materialName == material;
            });
            QVERIFY2(row != ledger.end(), qPrintable(billNo + QLatin1Char(' ') + material));
            QCOMPARE(row->unitName, JsonText::memberTextOr(line, "unitName"));
            // The ledger's value is wrapped so that both sides are optionals: a line without a
            // readable number then compares unequal, with no empty optional dereferenced.
            QCOMPARE(std::optional<Decimal>(row->quantity), Decimal::fromJson(line.at("quantity")));
            QCOMPARE(std::optional<Decimal>(row->unitPrice), Decimal::fromJson(line.at("unitPrice")));
        }
    }
}

void TestDemoInventory::theApprovalsRecordsAreLedgerRows_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("ledgerId");
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("stock");
    QTest::newRow("factory 7301") << false << "7301"
                                  << "C30 商品混凝土"
                                  << "42";
    QTest::newRow("av 9001") << true << "9001"
                             << "无线话筒电池"
                             << "160";
}

// Follows one fixed record per tenant through the detail, the list and the approval history, which
// must agree that it exists.
void TestDemoInventory::theApprovalsRecordsAreLedgerRows()
{
    QFETCH(bool, av);
    QFETCH(QString, ledgerId);
    DemoInventoryWorld world(av);
    const auto detail = awaitOutcome(world.repository->loadLedgerDetail(ledgerId));
    QVERIFY(detail.value);
    // QTEST compares with the current row's column of that name, so "material" and "stock" need no
    // QFETCH.
    QTEST(detail.value->materialName, "material");
    QTEST(detail.value->currentStock.toString(), "stock");
    QVERIFY(detail.value->flowInstanceId);
    const auto ledger = world.wholeLedger();
    // A record could be readable by id and still be left out of the list, so the list is checked
    // as well.
    QVERIFY(std::any_of(ledger.begin(), ledger.end(),
                        [&ledgerId](const InventoryLedgerVo &row) { return row.ledgerId == ledgerId; }));
    // Every row under approval has its history, the approvals' own flow among them.
    for (const InventoryLedgerVo &row : ledger) {
        if (!row.flowInstanceId) {
            continue;
        }
        // The history is asked for by the ledger id. The flow instance id only decides whether a
        // row should have a history.
        const auto history = awaitOutcome(world.fixture.client->getRawMap(
            QStringLiteral("/workflow/instance/flowHisTaskList/") + row.ledgerId));
        QVERIFY2(history.value, qPrintable(row.ledgerId));
        QVERIFY2(!JsonFields::member(JsonFields::member(*history.value, "data"), "list").empty(),
                 qPrintable(row.ledgerId));
    }
}

void TestDemoInventory::menus_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("absent");
    QTest::newRow("factory") << false << QStringList{"erp/production/inventory/index"}
                             << "av/project/inventory-dashboard/index";
    // Av has both pages under its own paths, and the factory's inventory path must not show up in
    // its menu.
    QTest::newRow("av") << true
                        << QStringList{"av/production/inventory/index",
                                       "av/project/inventory-dashboard/index"}
                        << "erp/production/inventory/index";
}

// Contained components are compared by exact path, wherever they are nested; further entries in
// the menu do not matter.
void TestDemoInventory::menus()
{
    QFETCH(bool, av);
    QFETCH(QStringList, present);
    QFETCH(QString, absent);
    DemoInventoryWorld world(av);
    const QStringList components = world.menuComponents();
    for (const QString &component : present) {
        QVERIFY2(components.contains(component), qPrintable(component));
    }
    QVERIFY(!components.contains(absent));
}

void TestDemoInventory::optionsFollowTheMaterialStandards_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<int>("options");
    // The enabled standards: eleven factory ones less the retired and the unclassified one, six av
    // ones less the retired one.
    QTest::newRow("factory") << false << 9;
    QTest::newRow("av") << true << 5;
}

void TestDemoInventory::optionsFollowTheMaterialStandards()
{
    QFETCH(bool, av);
    DemoInventoryWorld world(av);
    const auto options = awaitOutcome(world.repository->loadMaterialOptions());
    QVERIFY(options.value);
    // QTEST reads the column as the type of its first argument, so the size is cast to the int the
    // column was added with.
    QTEST(int(options.value->size()), "options");
}

void TestDemoInventory::avDashboardProjects()
{
    // The world comes first because the adapter is given its scope, registry and client; locals
    // are destroyed in reverse, so it outlives them.
    DemoInventoryWorld world(true);
    auto adapter = std::make_shared<AvProjectManagementRepositories>(
        AvProjectManagementRights(), *world.fixture.scope(), *world.fixture.registry,
        world.fixture.client.get());
    const DesktopProjectInventoryDashboardRepository dashboard(adapter);
    const auto page = awaitOutcome(dashboard.load({{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                   {QStringLiteral("pageSize"), QStringLiteral("10")}}));
    QVERIFY(page.value);
    // Five projects fit the page of ten, so the loop over the rows below reaches every project.
    QCOMPARE(page.value->total, qint64(5));
    QCOMPARE(page.value->summary.value(QStringLiteral("projectCount")), QStringLiteral("5"));
    // Latest movement first: the project of the last consumption of the year.
    QCOMPARE(page.value->rows.front().value(QStringLiteral("projectNameSnapshot")),
             QStringLiteral("华影颁奖盛典扩声"));
    // The av record of the approvals must also turn up under its project, tying the dashboard to
    // the same ledger.
    const auto ledgers = awaitOutcome(dashboard.ledgers(QStringLiteral("2001"), {}));
    QVERIFY(ledgers.value);
    QVERIFY(std::any_of(ledgers.value->begin(), ledgers.value->end(),
                        [](const DesktopProjectInventoryDashboardRow &row) {
                            return row.value(QStringLiteral("ledgerId")) == QStringLiteral("9001");
                        }));
    // The project's ledger shows the service's texts as they come: its money with two places, as the
    // service sends it ("4.2" was the standard's number put in the row as it stood).
    const QRegularExpression money(QStringLiteral("^-?\\d+\\.\\d{2}$"));
    for (const DesktopProjectInventoryDashboardRow &project : page.value->rows) {
        const auto rows = awaitOutcome(dashboard.ledgers(project.value(QStringLiteral("projectId")), {}));
        // Each listed project must have movements; an empty list would leave its money texts
        // unchecked.
        QVERIFY(rows.value && !rows.value->isEmpty());
        for (const DesktopProjectInventoryDashboardRow &row : *rows.value) {
            for (const QString &key : {QStringLiteral("unitPrice"), QStringLiteral("totalAmount")}) {
                QVERIFY2(money.match(row.value(key)).hasMatch(),
                         qPrintable(key + QLatin1Char(' ') + row.value(key)));
            }
        }
    }
}

void TestDemoInventory::pagesShowTheTenantsStock_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// Each page gets its own controller and context over the shared repository. All of them are
// declared before the pages, which hold pointers to them and are destroyed first.
void TestDemoInventory::pagesShowTheTenantsStock()
{
    QFETCH(bool, av);
    DemoInventoryWorld world(av);
    QVERIFY(world.signedIn);
    DesktopInventoryController stock(world.repository);
    DesktopInventoryController ledger(world.repository);
    DesktopWorkspaceContextController stockContext;
    DesktopWorkspaceContextController ledgerContext;
    const QString suffix = av ? QStringLiteral("av") : QStringLiteral("factory");

    DesktopInventoryStockPageInputs stockInputs;
    stockInputs.controller = stock.summaryList();
    stockInputs.context = &stockContext;
    stockInputs.inventory = &stock;
    stockInputs.mayExport = true;
    // A handler that is set but does nothing: the test only looks at the page and triggers no
    // action.
    stockInputs.onEntry = [](std::optional<DesktopInventorySummary>) {};
    stockInputs.onConsume = stockInputs.onEntry;
    DesktopInventoryStockPage stockPage(stockInputs);
    stockPage.resize(1440, 860);
    stockPage.show();
    // Rows arrive asynchronously, so both the restored page state and the end of loading are
    // awaited before counting.
    QVERIFY(waitUntil([&] { return stockPage.isRestored() && !stock.isLoadingSummary(); }));
    // The first page of ten.
    QCOMPARE(stockPage.table()->rows().size(), std::min(qsizetype(world.stock().size()), qsizetype(10)));
    QVERIFY(settledDemoInventoryShot(&stockPage, QStringLiteral("inventory-demo-stock-") + suffix + ".png"));

    DesktopInventoryLedgerPageInputs ledgerInputs;
    ledgerInputs.controller = ledger.ledgerList();
    ledgerInputs.context = &ledgerContext;
    ledgerInputs.inventory = &ledger;
    ledgerInputs.mayExport = true;
    DesktopInventoryLedgerPage ledgerPage(ledgerInputs);
    ledgerPage.resize(1440, 860);
    ledgerPage.show();
    // Waits on the ledger's own loading flag, as this page runs on the second controller.
    QVERIFY(waitUntil([&] { return ledgerPage.isRestored() && !ledger.isLoadingLedgers(); }));
    QVERIFY(!ledgerPage.table()->rows().isEmpty());
    QVERIFY(
        settledDemoInventoryShot(&ledgerPage, QStringLiteral("inventory-demo-ledger-") + suffix + ".png"));
}

APP_TEST_MAIN(TestDemoInventory)
#include "test_demo_inventory.moc"
