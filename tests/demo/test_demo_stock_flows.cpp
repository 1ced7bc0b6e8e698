/*
 * Checks the desktop client's stock, warehouse-out, warehouse-in and attachment code against a
 * demo service, for a factory tenant and for an av tenant. DemoStockWorld signs in, builds the
 * inventory repository for its domain and opens warehouse-out forms; DemoInboundForm borrows that
 * world to open a warehouse-in form beside it. A typical test reads a figure through the
 * repository, sends a movement, an issue or a return through a form, and reads the figure again
 * from the service. The form controllers hold raw pointers to the objects they work on, so they
 * must be disposed and released before those objects. Helpers that give back an optional fold a
 * failed load and a missing record into the same empty answer, which the tests then refuse.
 */
#include "core/files/desktop_oss_download.h"
#include "core/files/oss_resource_api.h"
#include "core/files/oss_upload_api.h"
#include "core/net/api_client.h"
#include "core/net/credential_free_fetch.h"
#include "features/av/av_form_transport.h"
#include "features/inventory/av_inventory_repositories.h"
#include "features/inventory/inventory_api.h"
#include "features/inventory/inventory_consume_submit_bo.h"
#include "features/inventory/inventory_repository.h"
#include "features/material_issues/av_material_issue_form.h"
#include "features/material_issues/av_material_issue_sources.h"
#include "features/material_issues/desktop_warehouse_in_controller.h"
#include "features/material_issues/desktop_warehouse_out_controller.h"
#include "features/material_issues/material_issue_repository.h"
#include "features/material_issues/warehouse_in_controller.h"
#include "features/material_issues/warehouse_profile_loader.h"
#include "features/materials/desktop_material_standard_repository.h"
#include "features/projects/project_selector.h"

#include "support/demo_tenant_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QtTest>

namespace {

// Stands in for the user in the av form's stock preview: whatever items the form asks about, the
// answer is yes at once, so a submit runs through with nobody to press a button.
QCoro::Task<bool> stockFlowConfirmed()
{
    co_return true;
}

// A demo tenant with its inventory repository and its warehouse-out form, each of its own domain, as
// the shell builds them.
struct DemoStockWorld : DemoTenantWorld
{
    // The base signs in and provides the fixture first; the repository is then built on the
    // fixture's client, scope and registry. Both branches end with the same InventoryRepository
    // type, so stockOf(), ledger() and move() need no case for the domain.
    explicit DemoStockWorld(bool av)
        : DemoTenantWorld(av)
    {
        const auto yes = [] { return true; };
        const ApiOperations operations = this->operations();
        if (av) {
            adapter = std::make_unique<AvInventoryRepositories>(yes, yes, yes, yes, yes, *fixture.scope(),
                                                                *fixture.registry, fixture.client.get());
            // The adapter is kept as a member next to the repository it hands out. It is declared
            // first, so the world gives up its hold on the repository before it destroys the
            // adapter.
            inventory = adapter->inventory();
        } else {
            inventory =
                std::make_shared<InventoryRepository>(std::make_shared<const InventoryApi>(operations));
        }
    }

    // Releasing the smart pointers alone would skip the dispose() calls, so the destructor goes
    // through dropForm(). The base with its fixture is destroyed only afterwards, so the client is
    // still there while the forms shut down.
    ~DemoStockWorld() { dropForm(); }

    // A fresh warehouse-out form, its options loaded.
    DesktopWarehouseOutController &openOutbound()
    {
        // The old form must go before anything is assigned below: replacing form or controller
        // first would destroy objects that the old outbound still points to.
        dropForm();
        const ApiOperations operations = this->operations();
        if (av) {
            // The std::nullopt stands where the edit test passes the id of a stored application,
            // so this form starts without one.
            form = AvMaterialIssueForm::create(
                [] { return true; }, [] { return true; },
                std::make_shared<ApiClientAvFormRequester>(*fixture.client),
                [](QList<MaterialStockPreviewItemVo>) { return stockFlowConfirmed(); }, std::nullopt,
                *fixture.scope(), *fixture.registry);
            // The controller takes plain pointers into the form, which form keeps alive; outbound
            // must therefore be reset before form.
            outbound =
                std::make_unique<DesktopWarehouseOutController>(&form->controller(), &form->user(), true);
        } else {
            controller = std::make_unique<WarehouseInController>(
                std::make_shared<MaterialIssueRepository>(MaterialIssueApi(operations)),
                std::make_shared<ProjectOptionSource>(operations));
            user = std::make_unique<UserWarehouseProfileLoader>(nullptr, fixture.client.get());
            outbound = std::make_unique<DesktopWarehouseOutController>(controller.get(), user.get());
        }
        // Keeps the outcome's done flag for issue() and the tests to check before they read
        // options. The project list reports its own trouble through projectError(), which a test
        // has to look at separately.
        initialized = awaitOutcome(outbound->initialize()).done;
        return *outbound;
    }

    // Runs from the users to what they use: outbound first, then the av form or the factory's
    // controller and loader. Only one of the two sets exists at a time, and the null checks let
    // the call run on a world that never opened a form, or twice in a row.
    void dropForm()
    {
        if (outbound) {
            outbound->dispose();
            outbound.reset();
        }
        if (form) {
            form->dispose();
            form.reset();
        }
        controller.reset();
        user.reset();
    }

    // Reads one page of up to 100 rows and searches it by id. An empty answer means either that
    // the load failed or that the material is not on that page; callers that need the reason must
    // load the page themselves.
    std::optional<InventorySummaryVo> stockOf(const QString &materialId) const
    {
        InventorySummaryQuery query;
        query.pageSize = 100;
        const auto page = awaitOutcome(inventory->loadSummaryPage(query));
        if (page.value) {
            for (const InventorySummaryVo &row : page.value->items) {
                if (row.materialId == materialId) {
                    return row;
                }
            }
        }
        return std::nullopt;
    }

    // The ledger's first page, newest first, as the ledger list reads it; the failure's text instead.
    Outcome<InventoryPageResult<InventoryLedgerVo>> ledger() const
    {
        // The sort is spelled out because the movement test reads rows by position: the latest
        // movement at index 0, the one before it at index 1.
        InventoryLedgerQuery query;
        query.pageSize = 20;
        query.orderByColumn = QStringLiteral("createTime");
        query.isAsc = QStringLiteral("descending");
        return awaitOutcome(inventory->loadLedgerPage(query));
    }

    // An entry (inbound) or a consumption of the material at its stock price.
    Outcome<void> move(const InventorySummaryVo &material, bool inbound, const QString &quantity) const
    {
        // Names, unit and price are copied from the given row, while its stock figure is not used.
        // A row read before several movements therefore serves for all of them as long as the
        // price stands.
        InventoryConsumeSubmitBo bo;
        bo.materialId = material.materialId;
        bo.materialName = material.materialName;
        bo.unitName = material.unitName;
        // The direction lives here alone; the quantity is sent as given, so a consumption of 2
        // goes out as "2" and not as a negative number.
        bo.operationType = inbound ? QStringLiteral("inbound") : QStringLiteral("outbound");
        bo.quantity = Decimal::fromText(quantity);
        bo.unitPrice = material.unitPrice;
        // The total is worked out on this side from the same two values that are sent, so an entry
        // of 5 carries five times the row's unit price.
        bo.totalAmount = bo.quantity * bo.unitPrice;
        return awaitOutcome(inventory->submit(bo));
    }

    // The warehouse-out of the quantity of one material to the form's first project, through the
    // stock pre-check, as the form saves it.
    std::optional<DesktopWarehouseSubmitResult> issue(const QString &materialId, const QString &quantity)
    {
        // Opens a new form on each call, so that materials and projects are loaded again after
        // whatever the test did before. Anything that keeps the issue from being sent, such as
        // options not loaded, no project or a material not offered, ends in std::nullopt.
        DesktopWarehouseOutController &out = openOutbound();
        if (!initialized || out.projects().isEmpty()) {
            return std::nullopt;
        }
        for (const DesktopOutboundMaterial &material : out.materials()) {
            if (material.materialId == materialId) {
                // The draft holds a single line and takes the material and project records as the
                // form offered them, not just their ids.
                const DesktopWarehouseDraft draft =
                    out.buildDraft({{material, Decimal::fromText(quantity), std::nullopt}}, std::nullopt,
                                   out.projects().first(), QString());
                // Only the value is passed on. A refusal by the pre-check is a value with success
                // false and a message, while a submit that ends in an error comes back empty, like
                // a material that was not offered.
                return awaitOutcome(out.submit(draft)).value;
            }
        }
        return std::nullopt;
    }

    // Members are destroyed from the last to the first, so the order of declaration matters:
    // outbound stands after form, controller and user because it points into them.
    std::unique_ptr<AvInventoryRepositories> adapter;
    std::shared_ptr<InventoryRepository> inventory;
    std::shared_ptr<AvMaterialIssueForm> form;
    std::unique_ptr<WarehouseInController> controller;
    std::unique_ptr<UserWarehouseProfileLoader> user;
    std::unique_ptr<DesktopWarehouseOutController> outbound;
    // Belongs to the latest openOutbound() and is false before the first one; dropForm() leaves it
    // as it was.
    bool initialized = false;
};

// The bytes behind an address, fetched as the attachment preview's 下载 fetches them: without the
// session.
QByteArray fetchedWithoutSession(const QUrl &address)
{
    // The manager is made without a parent, so this function has to see to its deletion itself.
    QNetworkAccessManager *manager = CredentialFreeFetch::makeManager(nullptr);
    QNetworkReply *reply = CredentialFreeFetch::get(*manager, address, 5000, 1 << 20);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that is already finished will not emit the signal again, and waiting for it would
    // use up the whole five seconds for nothing.
    if (!reply->isFinished()) {
        finished.wait(5000);
    }
    // An error gives an empty array, which fails both the callers' %PDF prefix check and their
    // comparison with uploaded bytes. The bytes are taken out before the reply is handed over for
    // deletion.
    const QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    manager->deleteLater();
    return bytes;
}

// A new warehouse-in form of the tenant's domain, as the shell opens it, its options loaded.
struct DemoInboundForm
{
    // Works on the world's own client, passed on as a raw pointer in the factory branch, so the
    // world must outlive the form. The world's outbound form is not touched, and both kinds of
    // form can be open together.
    explicit DemoInboundForm(DemoStockWorld &world)
    {
        if (world.av) {
            // Two arguments differ from openOutbound(): the second predicate answers false, and
            // the stock preview callback is left empty.
            form = AvMaterialIssueForm::create(
                [] { return true; }, [] { return false; },
                std::make_shared<ApiClientAvFormRequester>(*world.fixture.client), {}, std::nullopt,
                *world.fixture.scope(), *world.fixture.registry);
            inbound =
                std::make_unique<DesktopWarehouseInController>(&form->controller(), &form->user(), true);
        } else {
            const ApiOperations operations = world.operations();
            controller = std::make_unique<WarehouseInController>(
                std::make_shared<MaterialIssueRepository>(MaterialIssueApi(operations)),
                std::make_shared<ProjectOptionSource>(operations));
            user = std::make_unique<UserWarehouseProfileLoader>(nullptr, world.fixture.client.get());
            inbound = std::make_unique<DesktopWarehouseInController>(controller.get(), user.get());
        }
        // Unlike the world's initialized flag, this one asks whether initialize() came back
        // without an error; returnable() gives up at once when it did not.
        loaded = !awaitOutcome(inbound->initialize()).error;
    }
    ~DemoInboundForm()
    {
        // The inbound controller is disposed while the form whose controller and user it points to
        // is still whole. Its pointer is used without a check, since both branches of the
        // constructor set it.
        inbound->dispose();
        if (form) {
            form->dispose();
        }
    }
    // A moved-from form would have a null inbound, which the destructor would then use.
    Q_DISABLE_COPY_MOVE(DemoInboundForm)

    // What the form offers the project to return of the material; none when it offers none.
    std::optional<DesktopReturnableMaterial> returnable(const QString &projectId, const QString &materialId)
    {
        // The items are loaded per project, so the load has to finish before returnableItems() is
        // read. A failed load and a material the project cannot return both give std::nullopt.
        if (!loaded || awaitOutcome(inbound->loadReturnableItems(projectId)).error) {
            return std::nullopt;
        }
        for (const DesktopReturnableMaterial &material : inbound->returnableItems()) {
            if (material.materialId == materialId) {
                return material;
            }
        }
        return std::nullopt;
    }

    // As in the world, inbound comes after the objects it points into, so it is destroyed before
    // them. For av only form is set, for the factory only controller and user.
    std::shared_ptr<AvMaterialIssueForm> form;
    std::unique_ptr<WarehouseInController> controller;
    std::unique_ptr<UserWarehouseProfileLoader> user;
    std::unique_ptr<DesktopWarehouseInController> inbound;
    bool loaded = false;
};

} // namespace

// The demo as one world per tenant, checked through the client's own readers: what the stock pages
// show is what the material issues' pre-check reckons with, a movement lands in the ledger as the
// service records it, the forms' option lists parse, and attachments download from the demo itself.
class TestDemoStockFlows final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs each slot with the _data slot of the same name and runs the body once per row.
    // Every body builds its own DemoStockWorld; fixed figures such as 8.50 hold only while no
    // movement of an earlier run is carried over into it.
    void anIssueWithinTheShownStockPassesThePreCheck_data();
    void anIssueWithinTheShownStockPassesThePreCheck();
    void aMovementLandsInTheLedgerAndMovesThePreCheck_data();
    void aMovementLandsInTheLedgerAndMovesThePreCheck();
    void theMaterialIssueFormsReadTheirProjectOptions_data();
    void theMaterialIssueFormsReadTheirProjectOptions();
    void everyStockedMaterialIsAStandardTheFormsOffer_data();
    void everyStockedMaterialIsAStandardTheFormsOffer();
    void theReturnedAvApplicationOpensForEdit();
    void aProjectReturnsWhatItsWarehouseOutsIssued_data();
    void aProjectReturnsWhatItsWarehouseOutsIssued();
    void attachmentsDownloadFromTheDemo_data();
    void attachmentsDownloadFromTheDemo();
};

void TestDemoStockFlows::anIssueWithinTheShownStockPassesThePreCheck_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("materialId");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("within");
    QTest::addColumn<QString>("beyond");
    // The factory's rebar is the one once refused at any quantity while 库存管理 showed 8.50 t.
    QTest::newRow("factory rebar") << false << "15002"
                                   << "8.50"
                                   << "8"
                                   << "8.51";
    QTest::newRow("av carpet tape") << true << "16002"
                                    << "28.00"
                                    << "20"
                                    << "28.5";
}

void TestDemoStockFlows::anIssueWithinTheShownStockPassesThePreCheck()
{
    QFETCH(bool, av);
    QFETCH(QString, materialId);
    QFETCH(QString, shown);
    QFETCH(QString, within);
    QFETCH(QString, beyond);
    DemoStockWorld world(av);
    QVERIFY(world.signedIn);
    const std::optional<InventorySummaryVo> stock = world.stockOf(materialId);
    QVERIFY(stock);
    // Compared as text with two decimals, so a stock of 8.5 has to read "8.50", and how the
    // service wrote the number does not matter.
    QCOMPARE(stock->currentStock.toFixed(2), shown);

    // The refused issue goes first. The one that follows then also shows that a refusal uses up no
    // stock and leaves the tenant able to issue.
    const auto refused = world.issue(materialId, beyond);
    QVERIFY(refused);
    QCOMPARE(refused->success, false);
    // The refusal names the material as the stock list does, which ties the pre-check's message to
    // the same record the user looked at.
    QCOMPARE(refused->message, stock->materialName + QStringLiteral("：库存不足"));
    const auto saved = world.issue(materialId, within);
    QVERIFY(saved);
    // The message is compared before the success flag, so that a failing run prints the reason the
    // form gave and not just a false.
    QCOMPARE(saved->message, QString());
    QVERIFY(saved->success);
}

void TestDemoStockFlows::aMovementLandsInTheLedgerAndMovesThePreCheck_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("materialId");
    QTest::newRow("factory") << false << "15002";
    QTest::newRow("av") << true << "16002";
}

// With the rebar's 8.50 the figures run as follows: the entry of 5 gives 13.50, the consumption of
// 2 gives 11.50, an issue of 9.50 passes because it is above the old stock but within the new, and
// a consumption of 12.50 is refused.
void TestDemoStockFlows::aMovementLandsInTheLedgerAndMovesThePreCheck()
{
    QFETCH(bool, av);
    QFETCH(QString, materialId);
    DemoStockWorld world(av);
    QVERIFY(world.signedIn);
    const std::optional<InventorySummaryVo> before = world.stockOf(materialId);
    QVERIFY(before);
    // Ledger stamps carry whole seconds, so a movement made at 10:00:05.9 may be stamped 10:00:05.
    // Starting a second early keeps such a row from looking older than the test.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);

    // An entry of 5, then a consumption of 2: each moves the stock and lands first in the ledger.
    const Outcome<void> entered = world.move(*before, true, QStringLiteral("5"));
    QVERIFY2(!entered.error, qPrintable(failureOf(entered.error)));
    const Decimal afterEntry = before->currentStock + Decimal::fromText(u"5");
    QCOMPARE(world.stockOf(materialId)->currentStock.toFixed(2), afterEntry.toFixed(2));
    // The row read at the start is used again on purpose: move() takes only its id, names, unit
    // and price, none of which the entry changed.
    const Outcome<void> consumed = world.move(*before, false, QStringLiteral("2"));
    QVERIFY2(!consumed.error, qPrintable(failureOf(consumed.error)));
    const Decimal afterConsumption = afterEntry - Decimal::fromText(u"2");
    QCOMPARE(world.stockOf(materialId)->currentStock.toFixed(2), afterConsumption.toFixed(2));

    // The ledger loads and parses on every load, the new rows as the service records them.
    for (int load = 0; load < 2; ++load) {
        const auto ledger = world.ledger();
        QVERIFY2(ledger.value, qPrintable(failureOf(ledger.error)));
        // Both positions are read with at() just below, which requires them to exist.
        QVERIFY(ledger.value->items.size() >= 2);
        // The consumption was made last and so comes first. The operation types checked next
        // confirm that the two rows are not swapped.
        const InventoryLedgerVo &consumption = ledger.value->items.at(0);
        const InventoryLedgerVo &entry = ledger.value->items.at(1);
        QCOMPARE(consumption.operationType, QStringLiteral("outbound"));
        QCOMPARE(entry.operationType, QStringLiteral("inbound"));
        for (const InventoryLedgerVo *row : {&consumption, &entry}) {
            QCOMPARE(row->materialId, materialId);
            QCOMPARE(row->materialName, before->materialName);
            QCOMPARE(row->createByName, QStringLiteral("演示管理员"));
            const QDateTime stamped =
                QDateTime::fromString(row->createTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // The window allows one more second at either end for rounding. A stamp that does not
            // parse is refused here too, and the raw text is printed.
            QVERIFY2(stamped.isValid() && stamped >= started.addSecs(-1) &&
                         stamped <= QDateTime::currentDateTime().addSecs(1),
                     qPrintable(row->createTime));
        }
        QCOMPARE(entry.quantity.toFixed(2), QStringLiteral("5.00"));
        // Each row keeps the stock as it stood right after its own movement: with the rebar the
        // entry still says 13.50, although the later consumption brought the stock down to 11.50.
        QCOMPARE(entry.currentStock.toFixed(2), afterEntry.toFixed(2));
        QCOMPARE(consumption.currentStock.toFixed(2), afterConsumption.toFixed(2));
        QCOMPARE(entry.totalAmount.toFixed(2), (Decimal::fromText(u"5") * before->unitPrice).toFixed(2));
    }

    // The pre-check reckons with the moved stock: one more than the stock before now passes.
    const QString beyondBefore = (before->currentStock + Decimal::fromText(u"1")).toFixed(2);
    // A saved warehouse-out does not lower the current stock by itself: the last check of this
    // test still expects the figure from before this issue.
    const auto saved = world.issue(materialId, beyondBefore);
    QVERIFY(saved);
    QCOMPARE(saved->message, QString());
    QVERIFY(saved->success);
    // A consumption beyond the stock is refused as the service refuses it, and moves nothing.
    const Outcome<void> tooMuch =
        world.move(*before, false, (afterConsumption + Decimal::fromText(u"1")).toFixed(2));
    // The repository reports the refusal as an error, whereas the form's pre-check reports the
    // same shortage as a value with success false.
    QVERIFY(tooMuch.error);
    QVERIFY2(failureOf(tooMuch.error).contains(QStringLiteral("库存不足")),
             qPrintable(failureOf(tooMuch.error)));
    QCOMPARE(world.stockOf(materialId)->currentStock.toFixed(2), afterConsumption.toFixed(2));
}

// One row for each kind of tenant. The test of the stocked materials fills its table by calling
// this function, so a row added here runs there as well.
void TestDemoStockFlows::theMaterialIssueFormsReadTheirProjectOptions_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoStockFlows::theMaterialIssueFormsReadTheirProjectOptions()
{
    QFETCH(bool, av);
    DemoStockWorld world(av);
    QVERIFY(world.signedIn);
    DesktopWarehouseOutController &outbound = world.openOutbound();
    QVERIFY(world.initialized);
    // A form can finish its initialization and still have failed to read the projects, so this
    // error is checked apart from the initialized flag.
    QCOMPARE(outbound.projectError(), std::nullopt);
    QVERIFY(!outbound.projects().isEmpty());
    QVERIFY(!outbound.materials().isEmpty());
    // An option whose fields were not read from the answer would still count as an entry in the
    // list; only the id and the name show that it was parsed.
    for (const DesktopWarehouseProject &project : outbound.projects()) {
        QVERIFY(!project.projectId.isEmpty());
        QVERIFY(!project.projectName.isEmpty());
    }
    // The av project options are the service's one shape: the page as the data list.
    if (av) {
        // Asks the service directly and looks at the raw body. The form's parsed list cannot show
        // whether "data" was the array itself or an object with the rows inside.
        QueryParameters query;
        query.append({QStringLiteral("pageNum"), QStringLiteral("1")});
        query.append({QStringLiteral("pageSize"), QStringLiteral("50")});
        const auto body = awaitOutcome(world.fixture.client->getRawMap(
            QStringLiteral("/av/selector/project/options"), {}, query, *world.fixture.scope()));
        QVERIFY(body.value);
        QVERIFY(body.value->at("data").is_array());
    }
}

void TestDemoStockFlows::everyStockedMaterialIsAStandardTheFormsOffer_data()
{
    // Qt Test has made this slot's table current by now, so the borrowed function adds its column
    // and rows here.
    theMaterialIssueFormsReadTheirProjectOptions_data();
}

// 库存管理 lists only materials of 物料标准, under the same name and unit, and the warehouse-out form
// offers every one the standards keep enabled: stock the user sees can be drawn on. The factory's
// concrete, angle steel and anchor bolts were once stocked without a standard, out of every picker.
void TestDemoStockFlows::everyStockedMaterialIsAStandardTheFormsOffer()
{
    // Joins three lists by material id: the stock rows, the material standards and what the
    // warehouse-out form offers. The stock rows lead; a standard without stock is not looked at.
    QFETCH(bool, av);
    DemoStockWorld world(av);
    QVERIFY(world.signedIn);
    InventorySummaryQuery stockQuery;
    stockQuery.pageSize = 100;
    const auto stock = awaitOutcome(world.inventory->loadSummaryPage(stockQuery));
    QVERIFY2(stock.value && !stock.value->items.isEmpty(), qPrintable(failureOf(stock.error)));
    DesktopMaterialStandardQuery standardQuery;
    // One page of 100 is taken for the standards as for the stock. With more standards than that,
    // a stocked material could be reported as missing merely because its standard is on a later
    // page.
    standardQuery.pageSize = 100;
    const auto standards =
        awaitOutcome(DesktopMaterialStandardRepository(world.operations()).list(standardQuery));
    QVERIFY2(standards.value, qPrintable(failureOf(standards.error)));
    const DesktopWarehouseOutController &outbound = world.openOutbound();
    QVERIFY(world.initialized);
    int offered = 0;
    for (const InventorySummaryVo &row : stock.value->items) {
        const auto standard = std::find_if(standards.value->rows.begin(), standards.value->rows.end(),
                                           [&row](const DesktopMaterialStandard &material) {
                                               return material.materialId == row.materialId;
                                           });
        QVERIFY2(standard != standards.value->rows.end(), qPrintable(row.materialName));
        QCOMPARE(row.materialName, standard->materialName);
        QCOMPARE(row.unitName, standard->unitName);
        // Name and unit have been compared by now, so they must match for a disabled standard as
        // well; only the demand that the form offers it is dropped.
        if (standard->status != QLatin1String("enabled")) {
            continue;
        }
        // Held in a local list so that begin() and end() below belong to the same object.
        const QList<DesktopOutboundMaterial> materials = outbound.materials();
        QVERIFY2(std::any_of(materials.begin(), materials.end(),
                             [&row](const DesktopOutboundMaterial &material) {
                                 return material.materialId == row.materialId;
                             }),
                 qPrintable(row.materialName));
        ++offered;
    }
    // Without this count the loop would also pass if every standard were disabled and no offer had
    // been checked.
    QVERIFY(offered >= 5);
}

void TestDemoStockFlows::theReturnedAvApplicationOpensForEdit()
{
    // Follows the edit path of a stored return: the form is made with the application's id, its
    // options are loaded, then the application, then what its project may return.
    DemoStockWorld world(true);
    QVERIFY(world.signedIn);
    const auto form =
        AvMaterialIssueForm::create([] { return true; }, [] { return true; },
                                    std::make_shared<ApiClientAvFormRequester>(*world.fixture.client), {},
                                    QStringLiteral("8512"), *world.fixture.scope(), *world.fixture.registry);
    // Declared after form, into which it points, so it is destroyed before it when the test ends.
    DesktopWarehouseInController inbound(&form->controller(), &form->user(), true);
    const Outcome<void> initialized = awaitOutcome(inbound.initialize());
    QVERIFY2(!initialized.error, qPrintable(failureOf(initialized.error)));
    QCOMPARE(inbound.projectError(), std::nullopt);
    const auto stored = awaitOutcome(inbound.loadForEdit(QStringLiteral("8512")));
    QVERIFY2(stored.value, qPrintable(failureOf(stored.error)));
    QCOMPARE(stored.value->approveStatus, std::optional<QString>(QStringLiteral("rejected")));
    // The project is known only from the stored application, which is why the returnable items can
    // be loaded only after loadForEdit().
    const Outcome<void> returnable = awaitOutcome(inbound.loadReturnableItems(stored.value->projectId));
    QVERIFY2(!returnable.error, qPrintable(failureOf(returnable.error)));
    QVERIFY(!inbound.returnableItems().isEmpty());
    inbound.dispose();
    form->dispose();
}

// The issued column is the full amount offered before the test returns anything. For the speakers
// that is all 8, because a return that was sent back does not count as taken back.
void TestDemoStockFlows::aProjectReturnsWhatItsWarehouseOutsIssued_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("materialId");
    QTest::addColumn<QString>("issued");
    QTest::addColumn<QString>("returned");
    // 6214 issued 40 safety nets to 金桥厂区污水站改造; 8501 issued 8 line-array speakers to
    // 华影颁奖盛典扩声, whose return 8512 was sent back.
    QTest::newRow("factory safety nets") << false << "1004"
                                         << "15006"
                                         << "40"
                                         << "10";
    QTest::newRow("av speakers") << true << "2002"
                                 << "16006"
                                 << "8"
                                 << "3";
}

// The warehouse-in form offers a project what its approved warehouse-outs issued and it has not taken
// back: a return sent into approval lowers what the form offers next.
void TestDemoStockFlows::aProjectReturnsWhatItsWarehouseOutsIssued()
{
    QFETCH(bool, av);
    QFETCH(QString, projectId);
    QFETCH(QString, materialId);
    QFETCH(QString, issued);
    QFETCH(QString, returned);
    DemoStockWorld world(av);
    QVERIFY(world.signedIn);
    // Opens and closes a form of its own on each call, so the figure comes from the service every
    // time and not from a list an open form loaded earlier. An empty answer can never equal the
    // expected amount.
    const auto offered = [&world, &projectId, &materialId]() -> std::optional<Decimal> {
        DemoInboundForm form(world);
        const std::optional<DesktopReturnableMaterial> material = form.returnable(projectId, materialId);
        return material ? std::optional(material->availableReturnQuantity) : std::nullopt;
    };
    QCOMPARE(offered(), std::optional<Decimal>(Decimal::fromText(issued)));

    // A return of part of it, as the form sends it.
    {
        // This form lives only within the block and is disposed before offered() is asked again.
        DemoInboundForm form(world);
        const std::optional<DesktopReturnableMaterial> material = form.returnable(projectId, materialId);
        QVERIFY(material);
        std::optional<DesktopWarehouseProject> project;
        // buildDraft() wants the whole project record, so it is looked up among the form's own
        // options and not put together from the id.
        for (const DesktopWarehouseProject &each : form.inbound->projects()) {
            if (each.projectId == projectId) {
                project = each;
            }
        }
        QVERIFY(project);
        const DesktopWarehouseDraft draft = form.inbound->buildDraft(
            {{*material, Decimal::fromText(returned), std::nullopt}}, std::nullopt, *project, QString());
        const auto saved = awaitOutcome(form.inbound->submit(draft));
        // A submit can fail in two ways, with an error and no value or with a value whose success
        // is false; the message printed is taken from whichever applies.
        QVERIFY2(saved.value && saved.value->success,
                 qPrintable(saved.value ? saved.value->message : failureOf(saved.error)));
    }
    // With the rows above this expects 40 - 10 = 30 nets and 8 - 3 = 5 speakers.
    QCOMPARE(offered(), std::optional<Decimal>(Decimal::fromText(issued) - Decimal::fromText(returned)));
}

void TestDemoStockFlows::attachmentsDownloadFromTheDemo_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("seededId");
    QTest::newRow("factory project contract") << false << "300";
    QTest::newRow("av project contract") << true << "301";
    // Ids are kept as text throughout. This one has 19 digits and lies beyond 2^53, where a double
    // can no longer tell neighbouring whole numbers apart.
    QTest::newRow("av approval attachment") << true << "2862200000000000001";
}

// Takes a file the demo came with and one uploaded here through the same two steps: the listing
// has to name the download route on the demo's own host, and that route has to give the content.
void TestDemoStockFlows::attachmentsDownloadFromTheDemo()
{
    QFETCH(bool, av);
    QFETCH(QString, seededId);
    DemoStockWorld world(av);
    QVERIFY(world.signedIn);
    OssResourceApi resources(*world.fixture.client);
    const QString host = world.fixture.service.baseUrl();

    // A seeded file: listed at the demo's own download route, whose bytes are a PDF.
    const auto seeded = awaitOutcome(resources.listByIds(seededId, *world.fixture.scope()));
    QVERIFY2(seeded.value, qPrintable(failureOf(seeded.error)));
    // The count is settled before first() is called, which requires a list that is not empty.
    QCOMPARE(seeded.value->size(), 1);
    const QString seededUrl = seeded.value->first().url.value_or(QString());
    QCOMPARE(seededUrl, host + QStringLiteral("/resource/oss/download/") + seededId);
    QVERIFY(fetchedWithoutSession(QUrl(seededUrl)).startsWith("%PDF"));

    // An upload: its listed address and the download route give back the bytes sent.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("验收记录.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray bytes = "演示上传的验收记录\n";
    file.write(bytes);
    // Closing writes out what is still buffered; the upload opens the file by its path and would
    // otherwise find it short or empty.
    file.close();
    const auto uploaded =
        awaitOutcome(OssUploadApi(*world.fixture.client).upload(path, QStringLiteral("验收记录.txt")));
    QVERIFY2(uploaded.value, qPrintable(failureOf(uploaded.error)));
    const auto listed = awaitOutcome(resources.listByIds(uploaded.value->ossId, *world.fixture.scope()));
    QVERIFY(listed.value && listed.value->size() == 1);
    const QString uploadedUrl = listed.value->first().url.value_or(QString());
    // The route is put together with the id the upload gave back, so the listing must refer to
    // this very file.
    QCOMPARE(uploadedUrl, host + QStringLiteral("/resource/oss/download/") + uploaded.value->ossId);
    QCOMPARE(fetchedWithoutSession(QUrl(uploadedUrl)), bytes);
    // The same bytes are fetched a second way, by id through the signed-in client; the fetch
    // before went by address and without a session.
    DesktopOssDownload download(world.fixture.client.get());
    const auto downloaded = awaitOutcome(download.get(uploaded.value->ossId, *world.fixture.scope()));
    QVERIFY2(downloaded.value, qPrintable(failureOf(downloaded.error)));
    QCOMPARE(*downloaded.value, bytes);
}

// The .moc file is included by hand below because the Q_OBJECT class is declared in this source
// file and not in a header.
APP_TEST_MAIN(TestDemoStockFlows)

#include "test_demo_stock_flows.moc"
