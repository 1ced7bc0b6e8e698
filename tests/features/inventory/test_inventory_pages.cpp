/*
 * Drives the stock, ledger, entry form and dashboard pages as live widgets against a local HTTP
 * service, then checks both what is shown and what the service received. Each world struct
 * installs its routes, signs in, builds a controller over the fixture's client and only then opens
 * a page, which works on raw pointers to that controller. Tests tap, type or click and then poll,
 * because replies arrive through the Qt event loop. No state passes from one test to the next:
 * each builds its own world, so seeds, faults and request counts start fresh.
 */
#include "core/net/api_operations.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/inventory/av_inventory_repositories.h"
#include "features/inventory/desktop_inventory_controller.h"
#include "features/inventory/desktop_inventory_ledger_list_controller.h"
#include "features/inventory/desktop_inventory_operation_controller.h"
#include "features/inventory/desktop_inventory_summary_list_controller.h"
#include "features/inventory/desktop_project_inventory_dashboard_controller.h"
#include "features/inventory/desktop_project_inventory_dashboard_repository.h"
#include "features/inventory/inventory_api.h"
#include "features/inventory/pages/desktop_inventory_operation_page.h"
#include "features/inventory/pages/desktop_inventory_page.h"
#include "features/inventory/pages/desktop_project_inventory_dashboard_page.h"
#include "features/project_management/av_project_management_repositories.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_list_table_body.h"

#include "service/inventory_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/list_page_world.h"
#include "support/query_values.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

namespace {

// The picture once pending layouts and repaints ran.
bool settledInventoryShot(QWidget *widget, const QString &name)
{
    // qWait keeps the event loop running, so posted layout and paint events are handled during the
    // 120 ms; a plain sleep would leave them queued and the picture would show an older state. The
    // result of the save is returned so that callers can verify it.
    QTest::qWait(120);
    return saveScreenArtifact(widget, name);
}

using OrderedJson = nlohmann::ordered_json;

std::shared_ptr<InventoryRepository> pagesRepository(ApiFixture &fixture)
{
    // Each call builds a new repository and API object over the fixture's one client. The client
    // is dereferenced here, so it must exist by the time this is called; the worlds call it after
    // signing in.
    return std::make_shared<InventoryRepository>(
        std::make_shared<InventoryApi>(ApiOperations::of(*fixture.client)));
}

// The sample seed with a fourth material that has no name and no stock.
InventorySeed pagesSeed()
{
    InventorySeed seed = sampleInventorySeed();
    // Tests address this row by its id 59, so no other row of the seed may use that id. Its empty
    // name and zero stock drive the fallback name, the zero formatting and the rule that an empty
    // stock cannot be cleared.
    seed.summaries.push_back({{"materialId", "59"},
                              {"materialName", ""},
                              {"unitName", "个"},
                              {"currentStock", 0},
                              {"unitPrice", "2.50"},
                              {"stockAmount", "0"},
                              {"stockStatus", "normal"}});
    return seed;
}

// Finishes without ever suspending. As the result of a recorded stock action it lets the page go
// straight on to what follows a finished action, such as reading the summary again.
QCoro::Task<void> pagesDone()
{
    co_return;
}

// The material is taken by value, so it lives in the coroutine's own frame while the dialog is
// open. The host, the controller and both flags are plain pointers and must outlive the run. done
// is set after result, so a test that has seen done may read result.
QCoro::Task<void> runPagesDialog(QWidget *host, DesktopInventoryOperationController *controller,
                                 DesktopInventoryMaterial material, bool *result, bool *done,
                                 bool entry = false)
{
    *result = co_await showDesktopInventoryOperationDialog(host, controller, entry, std::move(material));
    *done = true;
}

// The stock page over the factory routes, with the stock actions recorded.
struct StockWorld : ListPageWorldSupport<DesktopInventoryStockPage>
{
    // Comes first because members are built in declaration order and the routes are installed on
    // this fixture's service in the constructor's initialiser list.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<InventoryRouteState> routes;
    std::unique_ptr<DesktopInventoryController> inventory;
    DesktopWorkspaceContextController context;
    // One element for each click on entry or consumption, in click order. A click without a marked
    // row is recorded as nullopt, which keeps it apart from no click at all.
    std::vector<std::optional<QString>> entries;
    // Each element joins the row id and the target, so a target of 12.5 for row 51 is kept as
    // "51=12.5".
    std::vector<QString> adjusted;
    std::vector<QString> cleared;

    explicit StockWorld(InventorySeed seed = pagesSeed())
        : routes(installInventoryRoutes(fixture.service, std::move(seed)))
    {
        // The sign-in comes before the repository, so the controller works from the start with the
        // client of a signed-in session.
        fixture.signIn();
        inventory = std::make_unique<DesktopInventoryController>(pagesRepository(fixture));
    }
    // The page belongs to the base class, and a base is destroyed after the members of the derived
    // struct. Without this reset the page would outlive the controller, the context and the
    // vectors that its callbacks write to.
    ~StockWorld() { page.reset(); }

    // Builds the page's inputs. The callbacks capture this world, so the page must not outlive it.
    DesktopInventoryStockPageInputs inputs(bool avActions)
    {
        DesktopInventoryStockPageInputs made;
        made.controller = inventory->summaryList();
        made.context = &context;
        made.inventory = inventory.get();
        made.mayExport = true;
        made.onEntry = [this](std::optional<DesktopInventorySummary> row) {
            entries.push_back(row ? std::optional(row->materialId) : std::nullopt);
        };
        // Consumption shares the recorder of entry, so the size of entries counts both kinds of
        // click together.
        made.onConsume = made.onEntry;
        // Without the av actions both callbacks stay empty, and the page is expected to hide the
        // two buttons rather than disable them.
        if (avActions) {
            made.onAdjustStock = [this](DesktopInventorySummary row, Decimal target) {
                adjusted.push_back(row.materialId + QLatin1Char('=') + target.toString());
                return pagesDone();
            };
            made.onClearStock = [this](DesktopInventorySummary row) {
                cleared.push_back(row.materialId);
                return pagesDone();
            };
        }
        return made;
    }

    // The condition is only that the summary is no longer loading, so a test starts from settled
    // content. A load that ended in an error meets it too; tests that need rows have to look for
    // them.
    bool open(bool avActions = true)
    {
        return showPage(inputs(avActions), [this] { return !inventory->isLoadingSummary(); });
    }

    DesktopButton *button(const char *name) const { return find<DesktopButton>(QString::fromLatin1(name)); }
    // A missing, a hidden and a disabled button all count as inactive. Where a test must tell
    // hidden from disabled it asks the button itself.
    bool active(const char *name) const
    {
        DesktopButton *found = button(name);
        return found && found->isVisible() && found->isEnabled();
    }
};

// The av stock page over the local service's av inventory through the real adapter.
struct AvStockWorld : ListPageWorldSupport<DesktopInventoryStockPage>
{
    // The fixture again precedes the members that depend on it, and the page is again reset by
    // hand in the destructor because it sits in the base class.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<InventoryRouteState> routes;
    std::shared_ptr<AvInventoryRepositories> adapter;
    std::unique_ptr<DesktopInventoryController> inventory;
    DesktopWorkspaceContextController context;

    AvStockWorld()
    {
        routes = installAvInventoryRoutes(fixture.service, pagesSeed());
        // The av domain is chosen at the sign-in, before the scope is read for the adapter below;
        // with another order the adapter would not be built on this session.
        fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av);
        // One callable that answers true fills all five callable parameters of the adapter, so
        // none of them can be the reason for a refusal in these tests.
        const auto yes = [] { return true; };
        // The scope is handed over once, for the session just opened.
        // avReplyAfterANewSignInIsNotShown signs in again without building a new adapter and
        // relies on this one then refusing its work.
        adapter = std::make_shared<AvInventoryRepositories>(yes, yes, yes, yes, yes, *fixture.scope(),
                                                            *fixture.registry, fixture.client.get());
        inventory = std::make_unique<DesktopInventoryController>(adapter->inventory());
    }
    ~AvStockWorld() { page.reset(); }

    bool open()
    {
        DesktopInventoryStockPageInputs made;
        made.controller = inventory->summaryList();
        made.context = &context;
        made.inventory = inventory.get();
        // The callback captures this copy of the shared pointer instead of the world, so the
        // adapter stays alive for as long as the page holds the callback.
        std::shared_ptr<AvInventoryRepositories> av = adapter;
        made.onClearStock = [av](DesktopInventorySummary row) {
            return av->clearStock(row.materialId, row.materialName, row.unitName);
        };
        return showPage(made, [this] { return !inventory->isLoadingSummary(); });
    }

    // The texts of the toasts shown now.
    QStringList toasts() const
    {
        // Toasts are looked up from the page's window, not from the page, and their text is read
        // from the accessible name. The page must therefore be open when this is called.
        QStringList texts;
        for (QWidget *toast :
             page->window()->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
            texts.append(toast->accessibleName());
        }
        return texts;
    }
};

// The ledger page over the factory routes.
struct LedgerWorld : ListPageWorldSupport<DesktopInventoryLedgerPage>
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<InventoryRouteState> routes;
    std::unique_ptr<DesktopInventoryController> inventory;
    DesktopWorkspaceContextController context;

    LedgerWorld()
        : routes(installInventoryRoutes(fixture.service, pagesSeed()))
    {
        fixture.signIn();
        inventory = std::make_unique<DesktopInventoryController>(pagesRepository(fixture));
    }
    ~LedgerWorld() { page.reset(); }

    // Puts stored filters and a page number into the context. Call it before open, so that the
    // page finds them when it is built, as it would on coming back to a workspace.
    void store(const QMap<QString, QString> &filters, int page = 1)
    {
        DesktopWorkspaceContextSnapshot::Changes changes;
        changes.filters = filters;
        changes.page = page;
        context.update(context.snapshot().copyWith(changes));
    }

    // As with the stock page, a failed load ends the wait as well;
    // aFailedLedgerLoadShowsItsFailureAndNoEmptyText depends on that to get past its opening.
    bool open()
    {
        DesktopInventoryLedgerPageInputs made;
        made.controller = inventory->ledgerList();
        made.context = &context;
        made.inventory = inventory.get();
        made.mayExport = true;
        return showPage(made, [this] { return !inventory->isLoadingLedgers(); });
    }

    // The keys come in the order in which the table shows its columns, so comparing the list
    // checks the order as well as the choice.
    QStringList columnKeys() const
    {
        QStringList keys;
        for (const DesktopTableColumn &shown : page->table()->columns()) {
            keys.append(shown.key);
        }
        return keys;
    }
};

// The stock entry form over the factory routes.
struct FormWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<InventoryRouteState> routes;
    std::unique_ptr<DesktopInventoryOperationController> controller;
    // Declared after the controller whose raw pointer it works on, so the page would go first even
    // in the default order of destruction.
    std::unique_ptr<DesktopInventoryOperationPage> page;
    // Counts the page's reports of a submitted movement, which lets a test show that two submits
    // led to one.
    int submittedCount = 0;

    FormWorld()
        : routes(installInventoryRoutes(fixture.service, sampleInventorySeed()))
    {
        fixture.signIn();
        controller = std::make_unique<DesktopInventoryOperationController>(pagesRepository(fixture));
    }
    ~FormWorld() { page.reset(); }

    // Without a material the form starts with nothing chosen and the user has to pick one; with a
    // material the form is tied to it from the start.
    void open(DesktopInventoryOperationKind kind, std::optional<DesktopInventoryMaterial> material)
    {
        DesktopInventoryOperationPageOptions options;
        options.controller = controller.get();
        options.kind = kind;
        options.material = std::move(material);
        options.onSubmitted = [this] { ++submittedCount; };
        page = std::make_unique<DesktopInventoryOperationPage>(std::move(options));
        page->resize(1200, 800);
        page->show();
    }

    void type(const QString &text)
    {
        auto *input =
            page->findChild<DesktopTextInput *>(QStringLiteral("inventory-operation-quantity-input"));
        QVERIFY(input);
        // Selecting everything first makes the keys replace the old text: typing 3 after 0 leaves
        // "3", not "03". Key events are used instead of setting the text so that the form reacts
        // as it does to a user's typing.
        input->lineEdit()->selectAll();
        QTest::keyClicks(input->lineEdit(), text);
    }

    QString value(const char *name) const
    {
        auto *input = page->findChild<DesktopReadonlyInput *>(QStringLiteral("inventory-operation-") +
                                                              QLatin1String(name) + QStringLiteral("-input"));
        if (!input) {
            input = page->findChild<DesktopReadonlyInput *>(QStringLiteral("inventory-operation-") +
                                                            QLatin1String(name));
        }
        return input ? input->value() : QStringLiteral("<none>");
    }
};

// The av dashboard page over the local service's av inventory.
struct DashboardPageWorld : ListPageWorldSupport<DesktopProjectInventoryDashboardPage>
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<InventoryRouteState> routes;
    std::unique_ptr<DesktopProjectInventoryDashboardController> controller;
    DesktopWorkspaceContextController context;
    int closed = 0;

    DashboardPageWorld()
    {
        routes = installAvInventoryRoutes(fixture.service, sampleInventorySeed());
        fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av);
        // The rights are default-constructed, and the scope is read after the sign-in above, for
        // the same reason as in the av stock world.
        auto adapter = std::make_shared<AvProjectManagementRepositories>(
            AvProjectManagementRights(), *fixture.scope(), *fixture.registry, fixture.client.get());
        controller = std::make_unique<DesktopProjectInventoryDashboardController>(
            std::make_shared<const DesktopProjectInventoryDashboardRepository>(adapter));
    }
    ~DashboardPageWorld() { page.reset(); }

    // The context is optional: with it the page can store its search and find it again, without it
    // every page starts fresh.
    bool open(bool withContext = false)
    {
        page = std::make_unique<DesktopProjectInventoryDashboardPage>(
            controller.get(), [this] { ++closed; }, withContext ? &context : nullptr);
        page->resize(1600, 1000);
        page->show();
        // Waits for a result, not just for the end of loading, so it suits tests that expect a
        // successful search. The controller outlives the page and keeps its result, so on a second
        // opening this can be true before the new page has read anything.
        return waitUntil([this] { return controller->result().has_value() && !controller->isLoading(); });
    }
};

// The price is a parameter because the tests need both a sound one, such as 2.5, and a negative
// one that gets the form as far as its price check.
DesktopInventoryMaterial fixedMaterial(const char *price)
{
    return {QStringLiteral("51"), QStringLiteral("C30 商品混凝土"), QStringLiteral("立方米"),
            Decimal::fromText(QString::fromLatin1(price)), QString()};
}

// A dialog that was closed can still be a child of the window for a while, so finding one by name
// is not enough and visibility decides. The null result lets callers use it directly as a polled
// condition, both for a dialog appearing and for one going away.
DesktopModalDialog *shownModal(QWidget *window, const QString &name)
{
    for (DesktopModalDialog *dialog : window->findChildren<DesktopModalDialog *>(name)) {
        if (dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace

// The stock and ledger pages and the stock entry form as users meet them: columns and cells, the
// marked stock row and the actions that follow it, the adjust and clear dialogs, the ledger's column
// choice and sort, and the entry form's checks, texts and single submit.
class TestInventoryPages final : public QObject
{
    Q_OBJECT

private slots:
    void stockPageShowsSixColumnsAndItsCells();
    void aTapMarksTheRowAndASecondClearsIt();
    void actionsFollowTheMarkedRow();
    void factoryStockPageOffersNoAvActions();
    // Qt Test pairs this slot with the one of the same name without "_data" and runs that one once
    // for each row added here. The pairing is by name, so both must be renamed together.
    void adjustAcceptsOnlyValidTargets_data();
    void adjustAcceptsOnlyValidTargets();
    void clearAsksAndThenReloads();
    void avReplyAfterANewSignInIsNotShown();
    void ledgerShowsThirteenColumns();
    void ledgerColumnChoiceIsRestored_data();
    void ledgerColumnChoiceIsRestored();
    void ledgerSortGoesAscendingDescendingNone();
    void aFailedLedgerLoadShowsItsFailureAndNoEmptyText_data();
    void aFailedLedgerLoadShowsItsFailureAndNoEmptyText();
    void formChecksInOrder_data();
    void formChecksInOrder();
    void formSubmitsTheFixedMaterialOnce();
    void aRefusalGoesOnceItsFaultIsMended_data();
    void aRefusalGoesOnceItsFaultIsMended();
    void formPickerListsAndChooses();
    void dialogFormShowsItsTitle();
    void dialogSaveShowsAToast_data();
    void dialogSaveShowsAToast();
    void dashboardListsProjectsAndTheirLedger();
    void dashboardLedgerDropsTheReplyOfAnOlderSearch();
    void dashboardReopensAtItsLastSearch();
    void dashboardShortWindowKeepsSixRowsAndScrollsThePage();
    void dashboardStatesInPlaceOfTheTable();
};

// Row 59 carries the edge cases: its empty name is replaced by a fallback text, the stock 0 is
// shown with two decimals and the amount 0 with four.
void TestInventoryPages::stockPageShowsSixColumnsAndItsCells()
{
    StockWorld world;
    QVERIFY(world.open());
    QCOMPARE(world.columnTitles(),
             (QStringList{"物料名称", "单位", "现有库存", "库存单价", "库存金额", "库存状态"}));
    QCOMPARE(world.cell(QStringLiteral("59"), QStringLiteral("materialName")), QStringLiteral("未命名物料"));
    QCOMPARE(world.cell(QStringLiteral("59"), QStringLiteral("currentStock")), QStringLiteral("0.00"));
    QCOMPARE(world.cell(QStringLiteral("59"), QStringLiteral("stockAmount")), QStringLiteral("0.0000"));
    QCOMPARE(world.cell(QStringLiteral("59"), QStringLiteral("stockStatus")), QStringLiteral("正常"));
    // Collects the shown status of all rows, so the check below asks for at least one warning
    // without depending on which row has it or on the row order.
    const QStringList statuses = [&world] {
        QStringList found;
        for (const DesktopTableRowData &row : world.page->table()->rows()) {
            found.append(world.cell(row.id, QStringLiteral("stockStatus")));
        }
        return found;
    }();
    QVERIFY(statuses.contains(QStringLiteral("库存预警")));
    // Entry and consumption with a loaded summary; the av actions need a marked row.
    QVERIFY(world.active("inventory-stock-entry"));
    QVERIFY(world.active("inventory-stock-consume"));
    QVERIFY(!world.active("inventory-stock-adjust"));
    QVERIFY(!world.active("inventory-stock-clear"));
    // The column choice is offered on the ledger page only; here its button exists but must be
    // explicitly hidden.
    QVERIFY(world.find<QWidget>(QStringLiteral("inventory-stock-column-settings"))->isHidden());
    QVERIFY(settledInventoryShot(world.page->window(), QStringLiteral("inventory-stock-page.png")));
}

// The mark is kept in two places, in the page and in the workspace context, and both must follow
// each tap. If only the page were cleared, the context would still name a row that is no longer
// marked.
void TestInventoryPages::aTapMarksTheRowAndASecondClearsIt()
{
    StockWorld world;
    QVERIFY(world.open());
    const QString id = world.page->table()->rows().first().id;
    world.page->tapRow(id);
    QVERIFY(world.page->selectedSummary());
    QCOMPARE(world.page->selectedSummary()->materialId, id);
    QCOMPARE(world.context.snapshot().selectedRowId(), std::optional(id));
    world.page->tapRow(id);
    QVERIFY(!world.page->selectedSummary());
    QCOMPARE(world.context.snapshot().selectedRowId(), std::nullopt);
    QVERIFY(!world.active("inventory-stock-adjust"));
}

void TestInventoryPages::actionsFollowTheMarkedRow()
{
    StockWorld world;
    QVERIFY(world.open());
    const QString stocked = world.page->table()->rows().first().id;
    world.page->tapRow(stocked);
    QVERIFY(world.active("inventory-stock-adjust"));
    QVERIFY(world.active("inventory-stock-clear"));
    // Entry gets the marked row handed to it, so the recorded id must be that of the tapped row.
    // The test polls because the callback need not have run when click returns.
    world.button("inventory-stock-entry")->click();
    QVERIFY(waitUntil([&world] { return !world.entries.empty(); }));
    QCOMPARE(world.entries.back(), std::optional(stocked));
    // A row without stock cannot be cleared.
    world.page->tapRow(QStringLiteral("59"));
    // Tapping another row moves the mark instead of clearing it. Adjusting stays possible because
    // a target can be set from a stock of 0, while clearing is off because there is nothing to
    // take out.
    QVERIFY(world.active("inventory-stock-adjust"));
    QVERIFY(!world.active("inventory-stock-clear"));
    QVERIFY(settledInventoryShot(world.page->window(), QStringLiteral("inventory-stock-page-marked.png")));
    // The second tap on the same row removes the mark, so the consumption click that follows is
    // recorded as nullopt and becomes the second element of entries.
    world.page->tapRow(QStringLiteral("59"));
    world.button("inventory-stock-consume")->click();
    QVERIFY(waitUntil([&world] { return world.entries.size() == 2; }));
    QCOMPARE(world.entries.back(), std::nullopt);
}

void TestInventoryPages::factoryStockPageOffersNoAvActions()
{
    StockWorld world;
    QVERIFY(world.open(false));
    // A row is marked first, so that the absence of the two buttons cannot be put down to a
    // missing mark.
    world.page->tapRow(world.page->table()->rows().first().id);
    QVERIFY(world.button("inventory-stock-adjust")->isHidden());
    QVERIFY(world.button("inventory-stock-clear")->isHidden());
    QVERIFY(world.active("inventory-stock-entry"));
}

void TestInventoryPages::adjustAcceptsOnlyValidTargets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    QTest::newRow("negative") << "-1"
                              << "";
    QTest::newRow("letters") << "abc"
                             << "";
    QTest::newRow("three places") << "1.234"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("zero") << "0"
                          << "0";
    QTest::newRow("twelve and a half") << "12.5"
                                       << "12.5";
}

void TestInventoryPages::adjustAcceptsOnlyValidTargets()
{
    QFETCH(QString, text);
    QFETCH(QString, sent);
    StockWorld world;
    QVERIFY(world.open());
    const QString id = world.page->table()->rows().first().id;
    world.page->tapRow(id);
    // Opening the page has already read the summary, so the reload can only be seen as growth over
    // this count; checking for any query at all would pass without a reload.
    const std::size_t readsBefore = world.routes->summaryQueries().size();
    world.button("inventory-stock-adjust")->click();
    DesktopModalDialog *dialog = nullptr;
    // The condition assigns while it tests: each poll looks the dialog up and stores it, so the
    // pointer is set once the wait succeeds.
    QVERIFY(
        waitUntil([&] { return (dialog = shownModal(world.page->window(), "inventory-adjust-dialog")); }));
    auto *target = dialog->findChild<DesktopTextInput *>(QStringLiteral("inventory-adjust-target"));
    QVERIFY(target);
    // One row is enough for the picture, and it is taken before the text is set, so it shows the
    // dialog as it opens.
    if (text == QStringLiteral("12.5")) {
        QVERIFY(settledInventoryShot(world.page->window(), QStringLiteral("inventory-adjust-dialog.png")));
    }
    target->setText(text);
    dialog->confirmButton()->click();
    // That something does not happen cannot be polled for, so a fixed pause gives the event loop
    // time to close the dialog or call the action if the page wrongly did so.
    if (sent.isEmpty()) {
        // Refused silently: the dialog stays and nothing is sent.
        QTest::qWait(50);
        QVERIFY(shownModal(world.page->window(), "inventory-adjust-dialog"));
        QVERIFY(world.adjusted.empty());
        // The dialog is cancelled and seen to go before the world is torn down, which also shows
        // that a refused text does not block leaving it.
        dialog->cancelButton()->click();
        QVERIFY(waitUntil([&] { return !shownModal(world.page->window(), "inventory-adjust-dialog"); }));
        return;
    }
    QVERIFY(waitUntil([&world] { return !world.adjusted.empty(); }));
    // Row 51 with the text 12.5 would give "51=12.5": the target must arrive with its value
    // unchanged and together with the marked row.
    QCOMPARE(world.adjusted.back(), id + QLatin1Char('=') + sent);
    // Then the summary reads again, and after it the ledger.
    QVERIFY(waitUntil([&] { return world.routes->summaryQueries().size() > readsBefore; }));
    QVERIFY(waitUntil([&world] { return !world.routes->ledgerQueries().empty(); }));
}

void TestInventoryPages::clearAsksAndThenReloads()
{
    StockWorld world;
    QVERIFY(world.open());
    const QString id = world.page->table()->rows().first().id;
    // Read from the table before the dialog opens, so the question is compared with the name the
    // user sees in the row and not with a name from the seed.
    const QString name = world.cell(id, QStringLiteral("materialName"));
    world.page->tapRow(id);
    world.button("inventory-stock-clear")->click();
    DesktopModalDialog *dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = shownModal(world.page->window(), "inventory-clear-dialog")); }));
    QCOMPARE(listDialogMessage(dialog),
             QStringLiteral("确认清零“") + name + QStringLiteral("”的现有库存？将生成库存消耗流水。"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确认清零"));
    QVERIFY(settledInventoryShot(world.page->window(), QStringLiteral("inventory-clear-dialog.png")));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&world] { return !world.cleared.empty(); }));
    QCOMPARE(world.cleared.back(), id);
    QVERIFY(waitUntil([&world] { return !world.routes->ledgerQueries().empty(); }));
}

void TestInventoryPages::avReplyAfterANewSignInIsNotShown()
{
    AvStockWorld world;
    QVERIFY(world.open());
    QVERIFY(!world.page->table()->rows().isEmpty());
    const QString id = world.page->table()->rows().first().id;
    world.page->tapRow(id);
    // The 300 ms delay holds back the reply to the clearing and so opens a gap in which the second
    // sign-in can take place.
    world.fixture.service.fault("POST", "/av/purchase/inventory/stock-clear", Fault::delay(300));
    world.find<DesktopButton>(QStringLiteral("inventory-stock-clear"))->click();
    DesktopModalDialog *dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = shownModal(world.page->window(), "inventory-clear-dialog")); }));
    dialog->confirmButton()->click();
    // The request must have reached the service before the session changes. Signing in earlier
    // would test a request that was never sent instead of a reply that comes too late.
    QVERIFY(waitUntil([&world] {
        return world.fixture.service.requestCount("POST", "/av/purchase/inventory/stock-clear") == 1;
    }));
    // Another sign-in while the clearing is on its way.
    QVERIFY(
        world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av, QStringLiteral("u2")));
    // The toasts are joined so that the expected text is found in any of them, whatever else is
    // shown at the same time.
    QVERIFY(waitUntil([&world] {
        return world.toasts()
            .join(QLatin1Char('|'))
            .contains(QStringLiteral("登录状态已变化，请重新进入库存管理"));
    }));
    // The reload after the refused clearing fails before anything is sent.
    QVERIFY(waitUntil([&world] { return !world.inventory->isLoadingSummary(); }));
    // The one summary read is that of the opening. The error together with the unchanged count
    // shows that the reload was stopped on the client's side.
    QVERIFY(world.inventory->summaryError().has_value());
    QCOMPARE(world.fixture.service.requestCount("GET", "/av/purchase/inventory/summary"), std::size_t(1));
}

void TestInventoryPages::ledgerShowsThirteenColumns()
{
    LedgerWorld world;
    QVERIFY(world.open());
    QCOMPARE(world.columnTitles(),
             (QStringList{"物料名称", "单位", "项目名称", "客户名称", "项目负责人", "操作类型", "申领人",
                          "变动数量", "当前库存", "单价", "总金额", "创建时间", "审批状态"}));
    // The first read: the current year, newest first.
    const ServiceFields first = world.routes->ledgerQueries().front();
    const auto sent = [&first](const std::string &key) {
        for (const auto &[name, value] : first) {
            if (name == key) {
                return value;
            }
        }
        return std::string("<none>");
    };
    QCOMPARE(sent("orderByColumn"), std::string("createTime"));
    QCOMPARE(sent("isAsc"), std::string("descending"));
    QCOMPARE(sent("params[beginTime]"), std::string("2026-01-01 00:00:00"));
    const QString id = world.page->table()->rows().first().id;
    QVERIFY(!world.cell(id, QStringLiteral("quantity")).isEmpty());
    QVERIFY(
        world.page->findChild<QWidget *>(QStringLiteral("inventory-ledger-column-settings"))->isVisible());
    // The tool bar names the list.
    auto *title = world.page->findChild<QLabel *>(QStringLiteral("inventory-ledger-title"));
    QVERIFY(title && title->isVisible());
    QCOMPARE(title->text(), QStringLiteral("库存流水"));
    QVERIFY(settledInventoryShot(world.page->window(), QStringLiteral("inventory-ledger-page.png")));
}

// The word "none" stands for a choice without columns and must lead to the view for no columns. In
// the second row the unknown key is dropped, and the rest follow the table's own order: createTime
// was stored first but is shown after materialName.
void TestInventoryPages::ledgerColumnChoiceIsRestored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("emptyView");
    QTest::newRow("none") << "none" << QStringList{} << true;
    QTest::newRow("two known, one not")
        << "createTime,bogus,materialName" << QStringList{"materialName", "createTime"} << false;
}

void TestInventoryPages::ledgerColumnChoiceIsRestored()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, keys);
    QFETCH(bool, emptyView);
    LedgerWorld world;
    // The stored width belongs to a column that neither data row chooses, so it also shows that a
    // remembered width alone does not bring a column back.
    world.store({{QStringLiteral("ledgerColumns"), stored}, {QStringLiteral("ledgerWidth.unitName"), "200"}});
    QVERIFY(world.open());
    QCOMPARE(world.columnKeys(), keys);
    auto *body = world.page->findChild<DesktopListTableBody *>();
    QVERIFY(body);
    QCOMPARE(body->isColumnsEmpty(), emptyView);
    if (emptyView) {
        QVERIFY(
            settledInventoryShot(world.page->window(), QStringLiteral("inventory-ledger-no-columns.png")));
    }
    // The choice stays under the ledger's own key.
    QVERIFY(world.context.snapshot().filters().contains(QStringLiteral("ledgerColumns")));
    // The choice must not also be written under the general key "visibleColumns", where it would
    // no longer be tied to the ledger.
    QVERIFY(!world.context.snapshot().filters().contains(QStringLiteral("visibleColumns")));
}

void TestInventoryPages::ledgerSortGoesAscendingDescendingNone()
{
    LedgerWorld world;
    QVERIFY(world.open());
    // The column is looked up again for each click because a load may replace the table's columns,
    // and a pointer kept from before would then dangle. Waiting for the load keeps one click from
    // running into the previous one.
    const auto clickSort = [&world] {
        const DesktopTableColumn *quantity = world.column(QStringLiteral("quantity"));
        QVERIFY(quantity && quantity->onSort);
        quantity->onSort();
        QVERIFY(waitUntil([&world] { return !world.inventory->isLoadingLedgers(); }));
    };
    clickSort();
    QCOMPARE(world.page->inputs().controller->sortDirection(), QStringLiteral("ascending"));
    clickSort();
    QCOMPARE(world.page->inputs().controller->sortDirection(), QStringLiteral("descending"));
    clickSort();
    // The third click clears the column as well as the direction, so no sort column is left
    // without a direction.
    QCOMPARE(world.page->inputs().controller->sortColumn(), QString());
    QCOMPARE(world.page->inputs().controller->sortDirection(), QString());
}

void TestInventoryPages::aFailedLedgerLoadShowsItsFailureAndNoEmptyText_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("failed load") << true;
    QTest::newRow("empty page") << false;
}

void TestInventoryPages::aFailedLedgerLoadShowsItsFailureAndNoEmptyText()
{
    QFETCH(bool, fails);
    LedgerWorld world;
    // The seed is changed before the page opens, so its first load already meets the failure or
    // the empty list. The failure is a reply with code 500 in its body for this one route.
    world.routes->change([fails](InventorySeed &seed) {
        if (fails) {
            seed.replies["GET /erp/purchase/inventory/list"] = {{"code", 500}, {"msg", "库存服务暂不可用"}};
        } else {
            seed.ledgers.clear();
        }
    });
    QVERIFY(world.open());
    auto *body = world.page->findChild<DesktopListTableBody *>();
    QVERIFY(body);
    QCOMPARE(body->errorNotice()->isVisible(), fails);
    // Only a load that found no rows says there are none; a failure is shown as the failure alone.
    QCOMPARE(world.page->table()->isEmptyStateShown(), !fails);
    // After a failure the label itself is empty, not merely hidden, so no text claims that there
    // are no movements when nothing is known about them.
    QCOMPARE(world.page->table()->emptyLabel(),
             fails ? QString() : QStringLiteral("当前筛选条件下暂无库存流水"));

    // The next load that succeeds says so again.
    if (fails) {
        // Removing the stored reply lets the route answer normally again. The ledgers are emptied
        // too, because only a successful load without rows brings the empty text back.
        world.routes->change([](InventorySeed &seed) {
            seed.replies.clear();
            seed.ledgers.clear();
        });
        QVERIFY(awaitOutcome(world.inventory->refreshLedgers()).done);
        QTRY_VERIFY(!body->errorNotice()->isVisible());
        QTRY_VERIFY(world.page->table()->isEmptyStateShown());
        QCOMPARE(world.page->table()->emptyLabel(), QStringLiteral("当前筛选条件下暂无库存流水"));
    }
}

// The rows fix the order material, quantity, price. The first row lacks both material and quantity
// and expects the notice about the material; the last has a valid quantity of 2, since otherwise
// the check of the price -1 would not be reached.
void TestInventoryPages::formChecksInOrder_data()
{
    QTest::addColumn<bool>("withMaterial");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("notice");
    QTest::newRow("no material, no quantity") << false << "1"
                                              << ""
                                              << "请选择物料";
    QTest::newRow("zero") << true << "1"
                          << "0"
                          << "请输入有效数量";
    QTest::newRow("negative") << true << "1"
                              << "-1"
                              << "请输入有效数量";
    QTest::newRow("letters") << true << "1"
                             << "abc"
                             << "请输入有效数量";
    QTest::newRow("empty") << true << "1"
                           << ""
                           << "请输入有效数量";
    QTest::newRow("price below zero") << true << "-1"
                                      << "2"
                                      << "物料单价异常，请重新选择物料";
}

void TestInventoryPages::formChecksInOrder()
{
    QFETCH(bool, withMaterial);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, notice);
    FormWorld world;
    world.open(DesktopInventoryOperationKind::entry,
               withMaterial ? std::optional(fixedMaterial(price.toLatin1().constData())) : std::nullopt);
    // For an empty quantity nothing is typed, so the field is submitted just as the form opened
    // it.
    if (!quantity.isEmpty()) {
        world.type(quantity);
    }
    // The checks run within submit itself, so the notice is compared at once, without waiting.
    // That nothing was submitted shows that the refusal comes before any request.
    world.page->submit();
    QCOMPARE(world.page->frame()->errorNotice(), std::optional(notice));
    QVERIFY(world.routes->submitted().empty());
    if (!withMaterial) {
        QVERIFY(settledInventoryShot(world.page.get(), QStringLiteral("inventory-entry-tab-refused.png")));
    }
}

// The column "goes" tells whether typing a valid quantity must remove the notice.
void TestInventoryPages::aRefusalGoesOnceItsFaultIsMended_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("goes");
    // A valid quantity mends "请输入有效数量"; the price's fault is not the quantity's.
    QTest::newRow("quantity mended") << "2.5"
                                     << "请输入有效数量" << true;
    QTest::newRow("another fault stands") << "-1"
                                          << "物料单价异常，请重新选择物料" << false;
}

void TestInventoryPages::aRefusalGoesOnceItsFaultIsMended()
{
    QFETCH(QString, price);
    QFETCH(QString, notice);
    QFETCH(bool, goes);
    FormWorld world;
    world.open(DesktopInventoryOperationKind::entry, fixedMaterial(price.toLatin1().constData()));
    world.type(QStringLiteral("0"));
    world.page->submit();
    // Both data rows are first refused for the quantity 0. With the price -1 a valid 3 gets the
    // second submit past the quantity check, so the notice now speaks of the price.
    if (price.startsWith(QLatin1Char('-'))) {
        // The price is checked after the quantity: a valid quantity first, then the price speaks.
        world.type(QStringLiteral("3"));
        world.page->submit();
    }
    QCOMPARE(world.page->frame()->errorNotice(), std::optional(notice));
    // No further submit follows: typing 4 alone must remove the quantity notice. The price notice
    // has to stay, because a new quantity does nothing about a price of -1.
    world.type(QStringLiteral("4"));
    QCOMPARE(world.page->frame()->errorNotice(), goes ? std::nullopt : std::optional(notice));
    QVERIFY(world.routes->submitted().empty());
}

void TestInventoryPages::formSubmitsTheFixedMaterialOnce()
{
    FormWorld world;
    world.open(DesktopInventoryOperationKind::entry, fixedMaterial("2.5"));
    // 4 times 2.5 makes 10. The form shows the price as 2.50 and the total as 10.00, while the
    // request further down carries 2.5 and 10 without padding.
    world.type(QStringLiteral("4"));
    QCOMPARE(world.value("price"), QStringLiteral("2.50"));
    QCOMPARE(world.value("total"), QStringLiteral("10.00"));
    QCOMPARE(world.value("unit"), QStringLiteral("立方米"));
    QVERIFY(settledInventoryShot(world.page.get(), QStringLiteral("inventory-entry-tab.png")));
    // The second submit follows before the event loop has run, so the first cannot have had its
    // reply yet. It must be ignored, or the movement would be booked twice.
    world.page->submit();
    world.page->submit();
    QVERIFY(waitUntil([&world] { return world.submittedCount == 1; }));
    QCOMPARE(world.routes->submitted().size(), std::size_t(1));
    const OrderedJson body = world.routes->submitted().front();
    QCOMPARE(body.value("operationType", std::string()), std::string("inbound"));
    // Comparing the dumped JSON also checks the type: a string would be dumped with quotes and a
    // floating point ten as 10.0.
    QCOMPARE(body.at("unitPrice").dump(), std::string("2.5"));
    QCOMPARE(body.at("totalAmount").dump(), std::string("10"));
    QCOMPARE(world.page->frame()->successNotice(), std::optional(QStringLiteral("库存录入已提交")));
}

void TestInventoryPages::formPickerListsAndChooses()
{
    FormWorld world;
    world.open(DesktopInventoryOperationKind::consume, std::nullopt);
    // Without a material the unit field shows this hint; the end of the test uses the same text to
    // see that the choice has replaced it.
    QCOMPARE(world.value("unit"), QStringLiteral("选择物料后回填"));
    world.page->pickMaterial();
    DesktopPickerDialog *picker = nullptr;
    // Matches the picker's rows by the common start of their object names, because the rest of
    // each name differs from row to row.
    const QRegularExpression rows(QStringLiteral("^inventory-material-picker-row-"));
    // All three conditions are needed: the picker may be open and still searching, or have
    // finished its search before its row widgets exist. The pointer is tested first, so the other
    // calls never run on null.
    QVERIFY(waitUntil([&] {
        picker = world.page->window()->findChild<DesktopPickerDialog *>(
            QStringLiteral("inventory-material-picker"));
        return picker && !picker->isSearching() && !picker->findChildren<QWidget *>(rows).isEmpty();
    }));
    // Caller-read rows with their price at the right.
    QVERIFY(picker->shownEntries().front().trailing.startsWith(QStringLiteral("¥")));
    QVERIFY(settledInventoryShot(world.page->window(), QStringLiteral("inventory-material-picker.png")));
    // The click goes to the row widget at a point inside it, so the choice passes through the
    // picker's own mouse handling and not through a direct call.
    QWidget *row = picker->findChildren<QWidget *>(rows).first();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 10));
    QVERIFY(waitUntil([&world] { return world.page->draft().material().has_value(); }));
    QVERIFY(world.value("unit") != QStringLiteral("选择物料后回填"));
}

void TestInventoryPages::dialogFormShowsItsTitle()
{
    FormWorld world;
    auto *host = new QWidget;
    host->resize(1400, 900);
    host->show();
    QPointer<QWidget> guard(host);
    bool done = false;
    // Starts as true so that the false expected at the end proves that the dialog wrote its
    // answer.
    bool result = true;
    // The last argument is left at its default of false, so this is the consumption form, as the
    // title shows. The task is kept in a local variable while the dialog is open.
    QCoro::Task<void> task =
        runPagesDialog(host, world.controller.get(), fixedMaterial("12"), &result, &done);
    DesktopModalDialog *dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = shownModal(host, "inventory-operation-dialog")); }));
    QCOMPARE(dialog->title(), QStringLiteral("库存消耗"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确定"));
    QVERIFY(settledInventoryShot(host, QStringLiteral("inventory-consume-dialog.png")));
    // An untouched form closes at once, without a question.
    dialog->cancelButton()->click();
    // Done must be seen before the host is deleted, because until then the coroutine still uses
    // the host and writes to the two local flags.
    QVERIFY(waitUntil([&done] { return done; }));
    QVERIFY(!result);
    delete host;
}

void TestInventoryPages::dialogSaveShowsAToast_data()
{
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QString>("toast");
    QTest::newRow("entry") << true << "库存录入已提交";
    QTest::newRow("consumption") << false << "库存消耗已提交";
}

// The dialog closes as soon as the movement is in, so its success text comes as a toast.
void TestInventoryPages::dialogSaveShowsAToast()
{
    QFETCH(bool, entry);
    QFETCH(QString, toast);
    FormWorld world;
    auto *host = new QWidget;
    host->resize(1400, 900);
    host->show();
    bool done = false;
    bool result = false;
    QCoro::Task<void> task =
        runPagesDialog(host, world.controller.get(), fixedMaterial("2.5"), &result, &done, entry);
    DesktopModalDialog *dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = shownModal(host, "inventory-operation-dialog")); }));
    auto *input = host->findChild<DesktopTextInput *>(QStringLiteral("inventory-operation-quantity-input"));
    QVERIFY(input);
    // The old text is selected first so that the typed 1 is the whole quantity, as in the form
    // world's own typing helper.
    input->lineEdit()->selectAll();
    QTest::keyClicks(input->lineEdit(), QStringLiteral("1"));
    // No such toast may be there before the confirmation; otherwise the check after it could be
    // met by an older one.
    QVERIFY(!toastHolding(host, toast));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&done] { return done; }));
    QVERIFY(result);
    // The toast is looked for under the host, since it has to outlast the dialog that caused it.
    QVERIFY(toastHolding(host, toast));
    QVERIFY(settledInventoryShot(host, entry ? QStringLiteral("inventory-entry-saved-toast.png")
                                             : QStringLiteral("inventory-consume-saved-toast.png")));
    delete host;
}

void TestInventoryPages::dashboardListsProjectsAndTheirLedger()
{
    DashboardPageWorld world;
    QVERIFY(world.open());
    QVERIFY(!world.page->table()->rows().isEmpty());
    // The cards read the summary.
    auto *count = world.page->findChild<QWidget *>(QStringLiteral("inventory-dashboard-card-projectCount"));
    QVERIFY(count);
    QVERIFY(settledInventoryShot(world.page.get(), QStringLiteral("inventory-dashboard.png")));
    // Choosing an operation type waits for the next search.
    const std::size_t searches =
        world.fixture.service.requestCount("GET", "/av/purchase/inventory/project-dashboard/list");
    QVERIFY(chooseOption(
        world.page->findChild<DesktopSelectFilter *>(QStringLiteral("inventory-dashboard-operation-filter")),
        QStringLiteral("outbound")));
    // Gives a search that the choice might wrongly start time to reach the service before the
    // count is compared.
    QTest::qWait(50);
    QCOMPARE(world.fixture.service.requestCount("GET", "/av/purchase/inventory/project-dashboard/list"),
             searches);
    // The next search sends it.
    world.page->runSearch(true);
    // This wait relies on runSearch having set the loading state before it returns; otherwise it
    // would end at once. The count of exactly one more request below confirms that the search went
    // out.
    QVERIFY(waitUntil([&world] { return !world.controller->isLoading(); }));
    const std::vector<ServiceRequest> lists =
        world.fixture.service.requests("GET", "/av/purchase/inventory/project-dashboard/list");
    QCOMPARE(lists.size(), searches + 1);
    QCOMPARE(queryValue(lists.back().query, QStringLiteral("operationType")),
             std::optional<QString>(QStringLiteral("outbound")));

    const DesktopTableRowData project = world.page->table()->rows().first();
    world.page->openProject(project.id);
    // The dialog does not exist until the project is opened, so the pointer is tested before its
    // state. Waiting for the content state as well as for the end of loading keeps the loading
    // view out of the picture.
    QVERIFY(waitUntil([&world] {
        return world.page->ledgerDialog() &&
               world.page->ledgerDialog()->state() == DesktopDetailDialogState::Content &&
               !world.controller->isLoadingLedgers();
    }));
    QCOMPARE(world.page->ledgerDialog()->title(), project.cells.first() + QStringLiteral(" - 出入库明细"));
    QVERIFY(settledInventoryShot(world.page.get(), QStringLiteral("inventory-dashboard-ledger.png")));
}

void TestInventoryPages::dashboardLedgerDropsTheReplyOfAnOlderSearch()
{
    DashboardPageWorld world;
    QVERIFY(world.open());
    const DesktopTableRowData project = world.page->table()->rows().first();
    const std::string ledgers =
        "/av/purchase/inventory/project-dashboard/" + project.id.toStdString() + "/ledgers";
    // The delay is set before the project is opened, so that its ledger request is already the
    // slowed one. The path contains the project's id, so only this ledger is held back.
    world.fixture.service.fault("GET", ledgers, Fault::delay(300));
    world.page->openProject(project.id);
    QVERIFY(waitUntil([&] { return world.fixture.service.requestCount("GET", ledgers) == 1; }));
    // A new search while the project's ledger is on its way: that reply no longer counts.
    world.page->runSearch(false);
    QVERIFY(waitUntil([&world] { return !world.controller->isLoading(); }));
    // 400 ms is longer than the 300 ms delay, so the late reply has come in by now. Without this
    // pause the ledger would be empty merely because nothing had arrived yet, and the test would
    // prove nothing.
    QTest::qWait(400);
    QVERIFY(world.page->ledgerDialog());
    // The dialog stays open while the controller and its table both remain empty: the late reply
    // must neither be stored nor drawn.
    QVERIFY(world.controller->ledgers().isEmpty());
    auto *table = world.page->ledgerDialog()->findChild<DesktopDataTable *>(
        QStringLiteral("inventory-dashboard-ledger-table"));
    QVERIFY(table);
    QVERIFY(table->rows().isEmpty());
}

// The tool bar, filters and cards above the table once left it three rows in the page's share of a
// 1600 × 1000 window; the page now scrolls instead, so the table keeps six.
void TestInventoryPages::dashboardShortWindowKeepsSixRowsAndScrollsThePage()
{
    DashboardPageWorld world;
    QVERIFY(world.open());
    // The world's shared helper checks both halves at once: the page scrolls, and the table still
    // keeps six rows.
    QVERIFY(world.scrollsKeepingRows(QStringLiteral("inventory-dashboard"), 6));
    QVERIFY(settledInventoryShot(world.page.get(), QStringLiteral("inventory-dashboard-1600x900.png")));
}

// The loading view and a failure with its retry where the table stands.
void TestInventoryPages::dashboardStatesInPlaceOfTheTable()
{
    const std::string list = "/av/purchase/inventory/project-dashboard/list";
    // Each pass has a world of its own, so the delayed request of the first cannot disturb the
    // failure of the second.
    for (const bool fails : {false, true}) {
        DashboardPageWorld world;
        // Set before the page exists, because its first search must already meet it. The delay of
        // 3000 ms is far longer than the 120 ms settling time of the picture, so the loading view
        // is still standing when it is taken.
        world.fixture.service.fault("GET", list,
                                    fails ? Fault::envelopeCode(500, "看板服务维护中") : Fault::delay(3000));
        // The page is built here and not through open, which waits for a result that neither of
        // these two states has.
        world.page = std::make_unique<DesktopProjectInventoryDashboardPage>(world.controller.get(), [] {});
        world.page->resize(1600, 1000);
        world.page->show();
        // The failing pass needs the load to have ended with an error, the other one needs it to
        // be still running.
        QVERIFY(waitUntil([&world, fails] {
            return fails ? !world.controller->isLoading() && world.controller->error().has_value()
                         : world.controller->isLoading();
        }));
        QVERIFY(settledInventoryShot(world.page.get(),
                                     fails ? QStringLiteral("inventory-dashboard-failed.png")
                                           : QStringLiteral("inventory-dashboard-loading.png")));
    }
}

void TestInventoryPages::dashboardReopensAtItsLastSearch()
{
    DashboardPageWorld world;
    QVERIFY(world.open(true));
    auto *operation =
        world.page->findChild<DesktopSelectFilter *>(QStringLiteral("inventory-dashboard-operation-filter"));
    QVERIFY(operation);
    QVERIFY(chooseOption(operation, QStringLiteral("outbound")));
    world.page->runSearch(true);
    QVERIFY(waitUntil([&world] { return !world.controller->isLoading(); }));
    // Page 1 with 20 rows per page. The new size goes out with a search of its own, which makes it
    // part of the last search that the reopened page has to repeat.
    world.page->changePage(1, 20);
    QVERIFY(waitUntil([&world] { return !world.controller->isLoading(); }));
    // A choice never searched is not what the page comes back to.
    QVERIFY(chooseOption(operation, QStringLiteral("inbound")));

    // The old page goes before the request log is emptied, so it can start no further search that
    // would be counted as one of the new page. The context and the controller live on in the
    // world.
    world.page.reset();
    world.fixture.service.clearRequests();
    QVERIFY(world.open(true));
    // The controller keeps its last result: wait for the reopened page's own first search.
    QVERIFY(waitUntil([&world] {
        return world.fixture.service.requestCount("GET", "/av/purchase/inventory/project-dashboard/list") >
                   0 &&
               !world.controller->isLoading();
    }));
    const std::vector<ServiceRequest> sent =
        world.fixture.service.requests("GET", "/av/purchase/inventory/project-dashboard/list");
    QVERIFY(!sent.empty());
    // Reads the first request after the reopening, so the stored search must be in it from the
    // start and not only in a later correction.
    const auto value = [&sent](const char *key) {
        return queryValue(sent.front().query, QString::fromLatin1(key)).value_or(QStringLiteral("<none>"));
    };
    QCOMPARE(value("operationType"), QStringLiteral("outbound"));
    QCOMPARE(value("pageSize"), QStringLiteral("20"));
    QCOMPARE(value("pageNum"), QStringLiteral("1"));
    // Only the time of day is checked, since the date of the default period is not fixed by this
    // test: the period has to begin at midnight.
    QVERIFY(value("params[beginTime]").endsWith(QStringLiteral(" 00:00:00")));
    // The page's own search must agree with what was sent; otherwise its filters would show
    // something other than the rows they stand for.
    QCOMPARE(world.page->search().operationType(), QStringLiteral("outbound"));
    QCOMPARE(world.page->search().pageSize(), 20);
}

// The test class is defined in this source file and carries Q_OBJECT, so the code that moc
// generates for it has to be included below, after the class definition.
APP_TEST_MAIN(TestInventoryPages)
#include "test_inventory_pages.moc"
