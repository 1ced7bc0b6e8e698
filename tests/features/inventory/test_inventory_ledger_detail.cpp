/*
 * Shows the ledger's detail dialog on a real list page and checks its fields, its approval section
 * and its loading states. LedgerDetailWorld joins the fixture's service with the list and approval
 * controllers and the page. open() has to succeed before a detail is opened; the list controller
 * then reads the row, and only a row with a workflow instance makes the approval controller read
 * the history. Tests change seed rows, canned replies or faults before the request concerned, then
 * check the dialog and how often a path was read.
 */
#include "core/net/api_operations.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/inventory/desktop_inventory_ledger_list_controller.h"
#include "features/inventory/pages/desktop_inventory_ledger_detail.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/list_page/desktop_list_page.h"

#include "service/inventory_routes.h"
#include "service/service_reply.h"
#include "service/tenant_routes.h"
#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/list_page_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

namespace {

// The ledger's detail slot on the shared list page, with the least of a ledger definition around it.
DesktopListPageDefinition ledgerDetailPageDefinition(DesktopInventoryLedgerListController *controller,
                                                     DesktopApprovalDetailController *approval)
{
    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("inventory-ledger");
    definition.listTitle = QStringLiteral("库存流水");
    definition.refreshLabel = QStringLiteral("刷新库存流水");
    definition.columns = [] {
        DesktopListColumnSpec material;
        material.key = QStringLiteral("materialName");
        material.title = QStringLiteral("物料名称");
        material.width = 190;
        return QList<DesktopListColumnSpec>{material};
    };
    // Called by the page when it needs rows, so it reads the controller's current list. The raw
    // pointer is kept inside the definition, so the controller has to outlive the page.
    definition.rows = [controller] {
        QList<DesktopTableRowData> rows;
        for (const InventoryLedgerVo &row : controller->rows()) {
            rows.append({row.ledgerId, {row.materialName, QString()}, row.materialName});
        }
        return rows;
    };
    definition.detail = desktopInventoryLedgerDetailDefinition(controller, approval, false);
    return definition;
}

// Binds the definition above to a DesktopListPage. It owns none of the three objects passed in.
class LedgerDetailPage final : public DesktopListPage
{
public:
    LedgerDetailPage(DesktopInventoryLedgerListController *controller,
                     DesktopApprovalDetailController *approval, DesktopWorkspaceContextController *context)
        : DesktopListPage(ledgerDetailPageDefinition(controller, approval), controller, context, {})
    {}
};

// Members are declared in the order they depend on one another, so destruction in reverse order
// takes the page first and the fixture last.
struct LedgerDetailWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<WorkflowRoutesState> workflow;
    std::shared_ptr<InventoryRouteState> inventory;
    std::unique_ptr<DictCache> dictionaries;
    std::unique_ptr<DesktopApprovalDetailController> approval;
    std::unique_ptr<DesktopInventoryLedgerListController> controller;
    DesktopWorkspaceContextController context;
    std::unique_ptr<LedgerDetailPage> page;

    explicit LedgerDetailWorld(InventorySeed seed = sampleInventorySeed())
    {
        WorkflowSeed flows;
        // Has to come before the seed is moved into the inventory routes below; the histories are
        // derived from the same rows, including a test's changes to them.
        flows.histories = inventoryLedgerHistories(seed);
        // The workflow routes first: the inventory routes then answer the ledger rows for both.
        workflow = installWorkflowRoutes(fixture.service, flows);
        inventory = installInventoryRoutes(fixture.service, std::move(seed));
        installTenantRoutes(fixture.service, TenantSeed{});
        fixture.signIn();
        // The approval controller takes the dictionaries by reference, so they are made first and,
        // being declared earlier, are destroyed after it.
        dictionaries = listPageDictionaries(fixture);
        approval.reset(buildListPageApproval(fixture, *dictionaries));
        controller =
            std::make_unique<DesktopInventoryLedgerListController>(std::make_shared<InventoryRepository>(
                std::make_shared<InventoryApi>(ApiOperations::of(*fixture.client))));
    }

    // The page holds raw pointers to the controller, the approval and the context, so it goes
    // before them. Tests that never call open() have no page, and reset() then does nothing.
    ~LedgerDetailWorld() { page.reset(); }

    // Returns false if the page has not restored itself and finished its first load in time, so
    // callers wrap it in QVERIFY.
    bool open()
    {
        page = std::make_unique<LedgerDetailPage>(controller.get(), approval.get(), &context);
        page->resize(1600, 1000);
        page->show();
        return waitUntil([this] { return page->isRestored() && !controller->isLoading(); });
    }

    // Needs open() first, as page is null until then. The result is null as long as no detail
    // dialog exists.
    DesktopDetailDialog *dialog() const { return page->detailDialog(); }

    // Waits for a detail that loads well. A test that expects an error or stops during loading
    // calls page->openDetail() itself, since this wait would run out.
    bool openDetail(const QString &id)
    {
        page->openDetail(id);
        return waitUntil([this] {
            return dialog() && dialog()->state() == DesktopDetailDialogState::Content &&
                   !controller->isDetailLoading();
        });
    }

    DesktopApprovalSection *section() const
    {
        return dialog() ? dialog()->findChild<DesktopApprovalSection *>() : nullptr;
    }

    // Looks the section up again on each poll, because it may appear only after the row has
    // loaded.
    bool sectionIn(DesktopApprovalSection::State state) const
    {
        return waitUntil([this, state] { return section() && section()->state() == state; });
    }

    QString value(const char *key) const
    {
        auto *input = dialog()->findChild<DesktopReadonlyInput *>(QStringLiteral("inventory-ledger-detail-") +
                                                                  QLatin1String(key));
        // The marker keeps a missing input apart from one that is there with an empty value.
        return input ? input->value() : QStringLiteral("<none>");
    }

    // Whether a section title or field label of the dialog reads the text.
    bool shows(const QString &text) const
    {
        const QList<DesktopElidedLabel *> labels = dialog()->findChildren<DesktopElidedLabel *>();
        // A label that exists but is hidden does not count; isVisible() also needs all its parents
        // shown.
        return std::any_of(labels.cbegin(), labels.cend(), [&text](const DesktopElidedLabel *label) {
            return label->text() == text && label->isVisible();
        });
    }

    std::size_t reads(const std::string &path) const { return fixture.service.requestCount("GET", path); }
};

} // namespace

// The tests share no state: each one builds its own world, and so its own service, controllers and
// page.
class TestInventoryLedgerDetail final : public QObject
{
    Q_OBJECT

private slots:
    void entryAndConsumption_data();
    void entryAndConsumption();
    void emptyValuesShowADash();
    void noApprovalWithoutAWorkflow();
    void approvalProgressAndRetry();
    void replyForAnotherLedgerFails();
    void closingWhileLoadingDropsTheLateReply();
    void commentsOnlyWhereTheDomainOffersThem_data();
    void commentsOnlyWhereTheDomainOffersThem();
};

// The same dialog names its section and its total by the direction of the row: entry wording for
// inbound, consumption wording for outbound.
void TestInventoryLedgerDetail::entryAndConsumption_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("totalLabel");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("screenshot");
    // Material, unit, operation, quantity, unit price, total.
    QTest::newRow("entry") << "7323"
                           << "录入信息"
                           << "录入总价"
                           << QStringList{"C30 商品混凝土", "立方米", "入库", "2.00", "465.00", "930.00"}
                           << "inventory-ledger-detail-entry.png";
    // The quantity keeps its sign but the total is shown without one: 3 × 3820.50 = 11461.50 for a
    // quantity of -3.00.
    QTest::newRow("consumption") << "7322"
                                 << "消耗信息"
                                 << "消耗总价"
                                 << QStringList{"HRB400 螺纹钢", "吨", "出库", "-3.00", "3820.50", "11461.50"}
                                 << "inventory-ledger-detail-consumption.png";
}

void TestInventoryLedgerDetail::entryAndConsumption()
{
    QFETCH(QString, id);
    QFETCH(QString, section);
    QFETCH(QString, totalLabel);
    QFETCH(QStringList, values);
    QFETCH(QString, screenshot);
    LedgerDetailWorld world;
    QVERIFY(world.open());
    QVERIFY(world.openDetail(id));
    QCOMPARE(world.dialog()->title(), QStringLiteral("库存流水详情"));
    QCOMPARE(world.dialog()->objectName(), QStringLiteral("inventory-ledger-detail-dialog"));
    QCOMPARE(world.dialog()->sizeHint(), QSize(720, 692));
    QVERIFY(world.shows(QStringLiteral("物料快照")));
    QVERIFY(world.shows(section));
    QVERIFY(world.shows(totalLabel));
    // The order here has to follow the order of the values in the data rows.
    QCOMPARE((QStringList{world.value("materialName"), world.value("unitName"), world.value("operation"),
                          world.value("quantity"), world.value("unitPrice"), world.value("totalAmount")}),
             values);
    QCOMPARE(world.dialog()->closeAction()->text(), QStringLiteral("关闭"));
    // The row entered a workflow: its approval comes from the shared approval detail.
    QVERIFY(world.sectionIn(DesktopApprovalSection::State::Timeline));
    // The instance id is the ledger id with an "i" before it, while the history is asked for by
    // the bare ledger id.
    QCOMPARE(world.approval->currentEntry()->instanceId(), std::optional<QString>(QStringLiteral("i") + id));
    QCOMPARE(world.reads("/workflow/instance/flowHisTaskList/" + id.toStdString()), std::size_t(1));
    // Runs the event loop for a moment, so that pending layout and paint events are handled before
    // the picture is taken.
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.page->window(), screenshot));
}

void TestInventoryLedgerDetail::emptyValuesShowADash()
{
    InventorySeed seed = sampleInventorySeed();
    seed.ledgers[0]["unitName"] = "";
    // null is accepted where a text belongs and shown as a dash, in the same way as the blank unit
    // above.
    seed.ledgers[0]["materialName"] = nullptr;
    LedgerDetailWorld world(seed);
    QVERIFY(world.open());
    QVERIFY(world.openDetail(QStringLiteral("7323")));
    QCOMPARE(world.value("materialName"), QStringLiteral("-"));
    QCOMPARE(world.value("unitName"), QStringLiteral("-"));
}

void TestInventoryLedgerDetail::noApprovalWithoutAWorkflow()
{
    LedgerDetailWorld world;
    QVERIFY(world.open());
    // A row never submitted has no instance id.
    QVERIFY(world.openDetail(QStringLiteral("7320")));
    // The checks below are for things that must not happen, so a request or section that came late
    // gets time to show up first.
    QTest::qWait(100);
    QVERIFY(!world.section());
    QCOMPARE(world.reads("/workflow/instance/flowHisTaskList/*"), std::size_t(0));
    QCOMPARE(world.reads("/erp/purchase/inventory/7320"), std::size_t(1));
    // The row itself was read, but the approval controller was not given an entry.
    QVERIFY(!world.approval->currentEntry());
    QVERIFY(
        saveScreenArtifact(world.page->window(), QStringLiteral("inventory-ledger-detail-no-workflow.png")));
}

void TestInventoryLedgerDetail::approvalProgressAndRetry()
{
    LedgerDetailWorld world;
    QVERIFY(world.open());
    // Set before the detail is opened, so it meets the first history read. The 600 ms delay leaves
    // time to see the loading state and take its picture before the failure arrives.
    world.fixture.service.fault(
        "GET", "/workflow/instance/flowHisTaskList/7322",
        Fault::envelopeCode(500, "流程服务暂不可用").after(std::chrono::milliseconds(600)));
    QVERIFY(world.openDetail(QStringLiteral("7322")));
    // The dialog already shows its content here: the row and the history load separately, and a
    // failed history does not take the row away.
    QVERIFY(world.sectionIn(DesktopApprovalSection::State::HistoryLoading));
    QVERIFY(
        world.section()->findChild<QWidget *>(QStringLiteral("desktop-approval-section-history-progress")));
    QVERIFY(saveScreenArtifact(world.page->window(),
                               QStringLiteral("inventory-ledger-detail-history-loading.png")));
    QVERIFY(world.sectionIn(DesktopApprovalSection::State::HistoryFailed));
    QVERIFY(saveScreenArtifact(world.page->window(),
                               QStringLiteral("inventory-ledger-detail-history-failed.png")));
    auto *retry =
        world.section()->findChild<DesktopButton *>(QStringLiteral("desktop-approval-section-history-retry"));
    QVERIFY(retry);
    QCOMPARE(retry->text(), QStringLiteral("重试流程"));
    auto *error = world.section()->findChild<QLabel *>(QStringLiteral("desktop-approval-section-error"));
    QVERIFY(error && error->text().contains(QStringLiteral("流程服务暂不可用")));
    // Both counts are taken just before the click, so the comparison below sees only what the
    // retry causes.
    const std::size_t rowReads = world.reads("/erp/purchase/inventory/7322");
    const std::size_t historyReads = world.reads("/workflow/instance/flowHisTaskList/7322");
    retry->click();
    QVERIFY(world.sectionIn(DesktopApprovalSection::State::Timeline));
    // Only the history is read again; the row stays shown.
    QCOMPARE(world.reads("/workflow/instance/flowHisTaskList/7322"), historyReads + 1);
    QCOMPARE(world.reads("/erp/purchase/inventory/7322"), rowReads);
    QCOMPARE(world.value("materialName"), QStringLiteral("HRB400 螺纹钢"));
}

void TestInventoryLedgerDetail::replyForAnotherLedgerFails()
{
    LedgerDetailWorld world;
    QVERIFY(world.open());
    // The service answers the request for 7322 with a well-formed row whose id is 7999. The detail
    // must compare the id in the answer with the one asked for, or it would show another ledger's
    // data.
    world.inventory->change([](InventorySeed &seed) {
        nlohmann::ordered_json other = seed.ledgers[5];
        other["ledgerId"] = 7999;
        seed.replies["GET /erp/purchase/inventory/7322"] = ServiceBody::ok(other);
    });
    // Called on the page directly, as the helper waits for content that must not appear here.
    world.page->openDetail(QStringLiteral("7322"));
    QVERIFY(waitUntil(
        [&world] { return world.dialog() && world.dialog()->state() == DesktopDetailDialogState::Error; }));
    QCOMPARE(world.dialog()->stateMessage(), QStringLiteral("加载失败，请稍后重试"));
    // A row that was turned down must not start an approval read either.
    QCOMPARE(world.reads("/workflow/instance/flowHisTaskList/*"), std::size_t(0));
}

void TestInventoryLedgerDetail::closingWhileLoadingDropsTheLateReply()
{
    LedgerDetailWorld world;
    QVERIFY(world.open());
    // Keeps the answer back for 300 ms, long enough to close the dialog while the request is still
    // under way.
    world.fixture.service.fault("GET", "/erp/purchase/inventory/7323", Fault::delay(300));
    world.page->openDetail(QStringLiteral("7323"));
    // Closing before the load has begun would not test a late reply, so this waits until the
    // controller reports it.
    QVERIFY(waitUntil([&world] { return world.dialog() && world.controller->isDetailLoading(); }));
    world.dialog()->closeAction()->click();
    QVERIFY(waitUntil([&world] { return !world.page->isDetailOpen(); }));
    // The loading state ends with the closing, not with the reply.
    QVERIFY(!world.controller->isDetailLoading());
    // 500 ms is longer than the delay of 300 ms, so the late reply has had time to arrive; it must
    // leave no detail, no loading state and no approval entry behind.
    QTest::qWait(500);
    QVERIFY(!world.controller->detail());
    QVERIFY(!world.controller->isDetailLoading());
    QVERIFY(!world.approval->currentEntry());
}

void TestInventoryLedgerDetail::commentsOnlyWhereTheDomainOffersThem_data()
{
    QTest::addColumn<bool>("allowsComments");
    QTest::newRow("factory: the records alone") << false;
    QTest::newRow("av: with the comments") << true;
}

// Calls the loading function directly, with a row made by hand, so no page is opened; what counts
// is the entry it leaves on the approval controller.
void TestInventoryLedgerDetail::commentsOnlyWhereTheDomainOffersThem()
{
    QFETCH(bool, allowsComments);
    LedgerDetailWorld world;
    InventoryLedgerVo row;
    row.ledgerId = QStringLiteral("7323");
    // The blanks around the id are trimmed before it is used: the entry holds "i7323".
    row.flowInstanceId = QStringLiteral(" i7323 ");
    loadDesktopInventoryLedgerApproval(world.approval.get(), row, allowsComments);
    QVERIFY(world.approval->currentEntry());
    QCOMPARE(world.approval->currentEntry()->allowsComments(), allowsComments);
    QCOMPARE(world.approval->currentEntry()->instanceId(), std::optional<QString>(QStringLiteral("i7323")));
    QCOMPARE(world.approval->currentEntry()->businessTypeKey(),
             std::optional<QString>(QStringLiteral("inventoryLedger")));
    // Blank instance ids load nothing.
    LedgerDetailWorld other;
    // A new world is used because the first approval controller already has an entry, which would
    // hide whether this call set one.
    row.flowInstanceId = QStringLiteral("  ");
    loadDesktopInventoryLedgerApproval(other.approval.get(), row, allowsComments);
    QVERIFY(!other.approval->currentEntry());
}

// Widgets need a full application object, so this test does not use the GUI-less main of the other
// two.
APP_TEST_MAIN(TestInventoryLedgerDetail)
#include "test_inventory_ledger_detail.moc"
