/*
 * Checks the logic behind recording stock in and out, from the picked material through the draft's
 * texts and checks to the JSON body that reaches a local HTTP service. Labels, drafts and checks
 * are tested directly on their values. Submits and searches run through a controller, repository
 * and API client over seeded routes, where a test can set a reply, delay or failure before it
 * starts the request. Those tests wait for the outcome and compare it with the controller's state
 * and, where repeated or refused requests matter, with the number of requests the service saw.
 */
#include "core/errors.h"
#include "features/inventory/av_inventory_repositories.h"
#include "features/inventory/desktop_inventory_operation_controller.h"
#include "features/inventory/desktop_inventory_operation_draft.h"

#include "service/inventory_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Parses from text so that a value such as 0.1 is exact; a binary floating-point literal would
// already be slightly off.
Decimal operationNumber(const char *text)
{
    return Decimal::fromText(QString::fromLatin1(text));
}

// The id is 55 on each call, so two results with different prices still count as the same
// material. The type label stays empty.
DesktopInventoryMaterial operationMaterial(const char *price, const char *unit = "立方米")
{
    return {QStringLiteral("55"), QStringLiteral("C30 商品混凝土"), QString::fromUtf8(unit),
            operationNumber(price), QString()};
}

// The factory inventory routes with the stock entry form's controller over them.
struct OperationWorld
{
    // The order of these members matters: the routes are installed on the fixture's service and
    // the controller uses its client. Destruction runs in reverse, so the controller goes before
    // the client it reads through.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<InventoryRouteState> routes;
    DesktopInventoryOperationController controller;

    explicit OperationWorld(InventorySeed seed = sampleInventorySeed())
        : routes(installInventoryRoutes(fixture.service, std::move(seed)))
        , controller(std::make_shared<InventoryRepository>(
              std::make_shared<const InventoryApi>(ApiOperations::of(*fixture.client))))
    {
        // Signing in adds nothing to the service's request count, which the test of a disposed
        // controller relies on when it expects 0.
        fixture.signIn();
    }
};

// Keeps the order of the list, so the search tests also check the order in which materials are
// offered.
QStringList materialNames(const QList<DesktopInventoryMaterial> &materials)
{
    QStringList names;
    for (const DesktopInventoryMaterial &material : materials) {
        names.append(material.materialName);
    }
    return names;
}

} // namespace

// The stock entry and consumption form apart from its widgets: the kinds' texts, the material as the
// form holds it, the texts and checks of the draft, the submit with its single flight, and the
// material search.
class TestInventoryOperation final : public QObject
{
    Q_OBJECT

private slots:
    void kindTexts();
    void materialTypeLabels_data();
    void materialTypeLabels();
    void materialOfAStockRow();
    void pickerTexts_data();
    void pickerTexts();
    void draftTexts_data();
    void draftTexts();
    void checksInOrder_data();
    void checksInOrder();
    void pickingTheSameMaterialIsNoChange();
    void submitSendsTheExactProduct();
    void aDoublePressSendsOneRequest();
    void failuresComeBackInTheirTextForm_data();
    void failuresComeBackInTheirTextForm();
    void submitAfterDisposeIsRefused();
    void materialSearch_data();
    void materialSearch();
    void optionsAreReadOnceAndAgainAfterAFailure();
};

// Entry maps to inbound and consume to outbound, the codes that go into the request body; the
// other texts are for the form. Comparing whole lists catches two texts that were swapped.
void TestInventoryOperation::kindTexts()
{
    using namespace DesktopInventoryOperationKinds;
    const auto entry = DesktopInventoryOperationKind::entry;
    const auto consume = DesktopInventoryOperationKind::consume;
    QCOMPARE(
        (QStringList{operationType(entry), title(entry), actionLabel(entry), operationLabel(entry),
                     totalLabel(entry), discardTitle(entry), submittedText(entry)}),
        (QStringList{"inbound", "库存录入", "录入", "入库", "录入总价", "放弃库存录入？", "库存录入已提交"}));
    QCOMPARE(
        (QStringList{operationType(consume), title(consume), actionLabel(consume), operationLabel(consume),
                     totalLabel(consume), discardTitle(consume), submittedText(consume)}),
        (QStringList{"outbound", "库存消耗", "消耗", "出库", "消耗总价", "放弃库存消耗？",
                     "库存消耗已提交"}));
}

void TestInventoryOperation::materialTypeLabels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::newRow("consumable") << "consumable"
                                << "消耗品";
    QTest::newRow("reusable") << "reusable"
                              << "可重复使用";
    QTest::newRow("none") << ""
                          << "未分类";
    // A code without a label of its own is passed through, so a material of an unfamiliar type
    // still shows something.
    QTest::newRow("another code shows itself") << "rental"
                                               << "rental";
}

// The label is worked out when the option is converted, so the resulting material carries the text
// and not the code.
void TestInventoryOperation::materialTypeLabels()
{
    QFETCH(QString, code);
    InventoryMaterialOptionVo option;
    option.materialId = QStringLiteral("7");
    option.materialName = QStringLiteral("胶布");
    option.unitName = QStringLiteral("卷");
    option.materialType = code;
    option.standardPrice = operationNumber("4.5");
    const DesktopInventoryMaterial material = DesktopInventoryMaterial::fromOption(option);
    QTEST(material.materialTypeLabel, "label");
    QCOMPARE(material.standardPrice, operationNumber("4.5"));
}

// A stock row's unit price becomes the material's standard price, and its type label stays empty.
void TestInventoryOperation::materialOfAStockRow()
{
    DesktopInventorySummary row;
    row.materialId = QStringLiteral("56");
    row.materialName = QStringLiteral("HRB400 螺纹钢");
    row.unitName = QStringLiteral("吨");
    row.unitPrice = operationNumber("3820.50");
    // The stock of 12 has no counterpart in the expected material, so it must not affect the
    // result.
    row.currentStock = operationNumber("12");
    // 3820.50 and 3820.5 must compare equal: the value counts, not the number of decimal places.
    QCOMPARE(DesktopInventoryMaterial::fromDesktopSummary(row),
             (DesktopInventoryMaterial{"56", "HRB400 螺纹钢", "吨", operationNumber("3820.5"), QString()}));
}

void TestInventoryOperation::pickerTexts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a whole price") << "消耗品"
                                   << "卷"
                                   << "12"
                                   << "消耗品 · 卷"
                                   << "¥12";
    // Whether a price is whole is decided by its value, so 12.00 loses its places just as 12 has
    // none.
    QTest::newRow("a whole price with places") << "消耗品"
                                               << "卷"
                                               << "12.00"
                                               << "消耗品 · 卷"
                                               << "¥12";
    // A unit of one space counts as blank and drops out together with the separator. A price with
    // a fraction gets two places, so 12.5 becomes 12.50.
    QTest::newRow("a fraction") << "未分类"
                                << " "
                                << "12.5"
                                << "未分类"
                                << "¥12.50";
    // 0.125 lies exactly between 0.12 and 0.13. Rounding half to even would give 0.12, so this row
    // fixes the rule. The empty type also drops out without leaving a separator.
    QTest::newRow("rounded half away from zero") << ""
                                                 << "米"
                                                 << "0.125"
                                                 << "米"
                                                 << "¥0.13";
}

void TestInventoryOperation::pickerTexts()
{
    QFETCH(QString, type);
    QFETCH(QString, unit);
    QFETCH(QString, price);
    const DesktopInventoryMaterial material{QStringLiteral("1"), QStringLiteral("物料"), unit,
                                            Decimal::fromText(price), type};
    QTEST(material.pickerDetail(), "detail");
    QTEST(material.pickerPrice(), "shown");
}

// The expected texts are, in order, the unit, the hint for the quantity field, the price and the
// total.
void TestInventoryOperation::draftTexts_data()
{
    QTest::addColumn<bool>("withMaterial");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("no material") << false << ""
                                 << ""
                                 << "4"
                                 << QStringList{"选择物料后回填", "请选择物料后填写数量", "选择物料后回填",
                                                "0.00"};
    // The spaces around the quantity are ignored: 2.5 * 4 = 10.00. Unlike the picker, the draft
    // shows two places for whole amounts too.
    QTest::newRow("a stock row at 2.5, quantity 4") << true << "2.5"
                                                    << "吨"
                                                    << " 4 " << QStringList{"吨", "吨", "2.50", "10.00"};
    QTest::newRow("a price of 0") << true << "0"
                                  << "卷"
                                  << "3" << QStringList{"卷", "卷", "0.00", "0.00"};
    // A blank unit shows as a dash in both places, which keeps it apart from the texts for a
    // missing material.
    QTest::newRow("a blank unit") << true << "1"
                                  << "  "
                                  << "2" << QStringList{"-", "-", "1.00", "2.00"};
    // Text that is no number leaves the price alone and gives a total of 0.00 instead of an error.
    QTest::newRow("a quantity that is no number") << true << "12.5"
                                                  << "米"
                                                  << "abc" << QStringList{"米", "米", "12.50", "0.00"};
    // The plain product would be -25.00; a negative quantity shows 0.00 instead.
    QTest::newRow("a negative quantity") << true << "12.5"
                                         << "米"
                                         << "-2" << QStringList{"米", "米", "12.50", "0.00"};
    // The total comes from the exact price: 0.125 * 3 = 0.375, shown as 0.38. Multiplying the
    // displayed 0.13 would give 0.39.
    QTest::newRow("the total rounded half away from zero") << true << "0.125"
                                                           << "米"
                                                           << "3" << QStringList{"米", "米", "0.13", "0.38"};
    // A negative price is hidden rather than shown, while a price of 0 above is an ordinary value.
    QTest::newRow("a negative price shows no price") << true << "-1"
                                                     << "米"
                                                     << "3" << QStringList{"米", "米", "", "0.00"};
}

void TestInventoryOperation::draftTexts()
{
    QFETCH(bool, withMaterial);
    QFETCH(QString, price);
    QFETCH(QString, unit);
    QFETCH(QString, quantity);
    // Built without a material, so the draft accepts the pick below; one given in the constructor
    // could not be replaced.
    DesktopInventoryOperationDraft draft(DesktopInventoryOperationKind::entry);
    if (withMaterial) {
        draft.pickMaterial(
            {QStringLiteral("1"), QStringLiteral("物料"), unit, Decimal::fromText(price), QString()});
    }
    draft.setQuantityText(quantity);
    QTEST((QStringList{draft.unitText(), draft.quantityTip(), draft.priceText(), draft.totalText()}),
          "texts");
}

// The checks run in the order material, quantity, price, and the first one that fails supplies the
// message.
void TestInventoryOperation::checksInOrder_data()
{
    QTest::addColumn<bool>("withMaterial");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("failure");
    // Both inputs are missing here, but only the material is reported.
    QTest::newRow("no material and no quantity") << false << "1"
                                                 << ""
                                                 << "请选择物料";
    QTest::newRow("quantity 0") << true << "1"
                                << "0"
                                << "请输入有效数量";
    QTest::newRow("quantity -1") << true << "1"
                                 << "-1"
                                 << "请输入有效数量";
    QTest::newRow("quantity abc") << true << "1"
                                  << "abc"
                                  << "请输入有效数量";
    QTest::newRow("quantity empty") << true << "1"
                                    << "  "
                                    << "请输入有效数量";
    // Quantities need not be whole; anything above 0 passes.
    QTest::newRow("quantity 0.5") << true << "1"
                                  << "0.5"
                                  << "";
    QTest::newRow("a negative price after a good quantity") << true << "-0.01"
                                                            << "2"
                                                            << "物料单价异常，请重新选择物料";
    // Price and quantity are both wrong, and the quantity's message wins. Together with the row
    // above, this fixes the order of the two checks.
    QTest::newRow("a negative price after a bad quantity") << true << "-0.01"
                                                           << "x"
                                                           << "请输入有效数量";
    // Free material is allowed; only a price below 0 is refused.
    QTest::newRow("a price of 0") << true << "0"
                                  << "2"
                                  << "";
}

void TestInventoryOperation::checksInOrder()
{
    QFETCH(bool, withMaterial);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    // Stays empty for the row without a material, which the draft takes as nothing picked yet.
    std::optional<DesktopInventoryMaterial> material;
    if (withMaterial) {
        material = DesktopInventoryMaterial{QStringLiteral("1"), QStringLiteral("物料"), QStringLiteral("米"),
                                            Decimal::fromText(price), QString()};
    }
    DesktopInventoryOperationDraft draft(DesktopInventoryOperationKind::consume, material);
    draft.setQuantityText(quantity);
    const DesktopInventoryOperationChecks checks = draft.check();
    // Checking stops at the first failure, so the form never gets two messages at once.
    QVERIFY(checks.size() <= 1);
    // An empty expected text means that the draft passes.
    QTEST(checks.firstMessage().value_or(QString()), "failure");
}

// The result of pickMaterial says whether a different material was chosen, judged by its id.
void TestInventoryOperation::pickingTheSameMaterialIsNoChange()
{
    DesktopInventoryOperationDraft draft(DesktopInventoryOperationKind::entry);
    draft.setQuantityText(QStringLiteral("3"));
    QVERIFY(draft.pickMaterial(operationMaterial("1")));
    // Same id with a new price: the pick reports no change, yet the draft takes over the price of
    // 2.
    QVERIFY(!draft.pickMaterial(operationMaterial("2")));
    QCOMPARE(draft.material()->standardPrice, operationNumber("2"));
    // Picking a material leaves the typed quantity as it is.
    QCOMPARE(draft.quantityText(), QStringLiteral("3"));
    DesktopInventoryMaterial other = operationMaterial("1");
    other.materialId = QStringLiteral("56");
    QVERIFY(draft.pickMaterial(other));

    // A material passed to the constructor is fixed, as when the form is opened for a given stock
    // row. Picking another one is refused and 55 stays.
    DesktopInventoryOperationDraft fixed(DesktopInventoryOperationKind::entry, operationMaterial("1"));
    QVERIFY(fixed.isMaterialFixed());
    QVERIFY(!fixed.pickMaterial(other));
    QCOMPARE(fixed.material()->materialId, QStringLiteral("55"));
}

// Checks both the signals around a submit and the exact body sent.
void TestInventoryOperation::submitSendsTheExactProduct()
{
    OperationWorld world;
    int changes = 0;
    bool sawRunning = false;
    // The running state has to be sampled inside the signal, because it is already over once the
    // outcome has been awaited.
    QObject::connect(&world.controller, &ChangeNotifier::changed, &world.controller, [&] {
        ++changes;
        sawRunning = sawRunning || world.controller.isSubmitting();
    });
    const auto result = awaitOutcome(world.controller.submit(
        operationMaterial("2.5"), DesktopInventoryOperationKind::consume, operationNumber("4")));
    QCOMPARE(*result.value, DesktopInventoryOperationSubmitResult::succeeded());
    QVERIFY(sawRunning);
    // One signal for the start and one for the end; a third would mean a needless redraw.
    QCOMPARE(changes, 2);
    QVERIFY(!world.controller.isSubmitting());
    // Comparing the dumped text makes the order of the keys and the form of the numbers count: 2.5
    // * 4 is sent as the number 10, not as 10.0 or a string, and the empty bill number is sent
    // rather than left out.
    QCOMPARE(
        world.routes->submitted().back().dump(),
        std::string(
            R"({"materialId":"55","materialName":"C30 商品混凝土","unitName":"立方米",)"
            R"("operationType":"outbound","refBillNo":"","quantity":4,"unitPrice":2.5,"totalAmount":10})"));
    // 0.1 * 3 must be exactly 0.3. In binary floating point the product would be
    // 0.30000000000000004.
    const InventoryConsumeSubmitBo body = DesktopInventoryOperationController::bodyOf(
        operationMaterial("0.1"), DesktopInventoryOperationKind::entry, operationNumber("3"));
    QCOMPARE(body.totalAmount.toString(), QStringLiteral("0.3"));
    QCOMPARE(body.operationType, QStringLiteral("inbound"));
    QCOMPARE(body.refBillNo, QString());
}

void TestInventoryOperation::aDoublePressSendsOneRequest()
{
    OperationWorld world;
    // The delay keeps the first submit open long enough for the second to meet it.
    world.fixture.service.fault("POST", "/erp/purchase/inventory", Fault::delay(200));
    auto first =
        world.controller.submit(operationMaterial("1"), DesktopInventoryOperationKind::entry, Decimal(2));
    // The second submit is refused locally, so its outcome is there while the first is still
    // waiting for the service.
    const auto second = awaitOutcome(
        world.controller.submit(operationMaterial("1"), DesktopInventoryOperationKind::entry, Decimal(2)));
    QCOMPARE(*second.value, DesktopInventoryOperationSubmitResult::refusedAsRepeated());
    QCOMPARE(second.value->message, std::optional<QString>(QStringLiteral("请勿重复提交")));
    // The refusal must not clear the running state, which still belongs to the first submit.
    QVERIFY(world.controller.isSubmitting());
    QVERIFY(awaitOutcome(std::move(first)).value->success);
    // Counted after the first submit has ended, so a second request sent by mistake would show up.
    QCOMPARE(world.fixture.service.requestCount("POST", "/erp/purchase/inventory"), std::size_t(1));
}

// The message keeps the whole text form of the exception. The status code is null because the
// refusal comes as a code inside the reply's envelope; an empty service text is replaced by a
// general one.
void TestInventoryOperation::failuresComeBackInTheirTextForm_data()
{
    QTest::addColumn<OrderedJson>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("the service's text") << ServiceBody::envelope(500, "物料已停用")
                                        << "ApiException: 物料已停用 (statusCode: null, code: 500)";
    QTest::newRow("without a text") << ServiceBody::envelope(500, "")
                                    << "ApiException: 提交失败 (statusCode: null, code: 500)";
}

void TestInventoryOperation::failuresComeBackInTheirTextForm()
{
    QFETCH(OrderedJson, reply);
    OperationWorld world;
    // The reply is stored under method and path and has to be set before the submit that should
    // receive it.
    world.routes->change([&](InventorySeed &seed) { seed.replies["POST /erp/purchase/inventory"] = reply; });
    const auto result = awaitOutcome(
        world.controller.submit(operationMaterial("1"), DesktopInventoryOperationKind::entry, Decimal(2)));
    // A refused submit still completes with a value; the failure is in the result and not in the
    // outcome's error.
    QVERIFY(!result.value->success);
    QTEST(result.value->message.value_or(QString()), "message");
    // The controller keeps the same message, so the form can show it without holding on to the
    // result.
    QCOMPARE(world.controller.formSubmitError(), result.value->message);
    QVERIFY(!world.controller.isSubmitting());
}

// Covers two submits that must end without a request: one on a disposed controller and one whose
// material id the av adapter rejects.
void TestInventoryOperation::submitAfterDisposeIsRefused()
{
    OperationWorld world;
    world.controller.dispose();
    const auto result = awaitOutcome(
        world.controller.submit(operationMaterial("1"), DesktopInventoryOperationKind::entry, Decimal(2)));
    // A disposed controller answers just as it does to a repeated press, so callers have no
    // separate case to handle.
    QCOMPARE(*result.value, DesktopInventoryOperationSubmitResult::refusedAsRepeated());
    // Without arguments the count covers every route, so no request of any kind may have gone out.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));

    // In the av domain the adapter's refusal comes back as it is, and nothing is sent.
    ApiFixture av{LocalService::Protocol::Http};
    installAvInventoryRoutes(av.service, sampleInventorySeed());
    av.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av);
    // Each condition answers true, so the expected refusal is about the material's identity.
    const auto yes = [] { return true; };
    // The adapter is given a plain pointer to the fixture's client, so it must not outlive the
    // fixture declared above it.
    AvInventoryRepositories adapter(yes, yes, yes, yes, yes, *av.scope(), *av.registry, av.client.get());
    DesktopInventoryOperationController controller(adapter.inventory());
    DesktopInventoryMaterial lettered = operationMaterial("1");
    // An id with letters is what the adapter rejects here; the id of 55 from the helper is
    // replaced for that reason.
    lettered.materialId = QStringLiteral("M-55");
    const auto refused =
        awaitOutcome(controller.submit(lettered, DesktopInventoryOperationKind::entry, Decimal(2)));
    // The adapter's exception reaches the caller as the result's message, in the same text form as
    // a service failure.
    QCOMPARE(refused.value->message, std::optional<QString>(QStringLiteral("FormatException: 库存身份无效")));
    QCOMPARE(av.service.requestCount(), std::size_t(0));
}

// The query is trimmed and looked for in the name, the unit and the type label. A blank query
// offers everything in the order of the seed.
void TestInventoryOperation::materialSearch_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("everything") << "  " << QStringList{"C30 商品混凝土", "胶布", "镀锌钢管", "话筒"};
    QTest::newRow("a unit") << "卷" << QStringList{"胶布"};
    QTest::newRow("the consumable type") << "消耗品" << QStringList{"胶布", "话筒"};
    // This material has an empty type code, so it can only be found through the label made for it.
    QTest::newRow("the unclassified type") << "未分类" << QStringList{"镀锌钢管"};
    QTest::newRow("a name in any letter case") << " c30 " << QStringList{"C30 商品混凝土"};
    QTest::newRow("nothing") << "钢板" << QStringList{};
}

void TestInventoryOperation::materialSearch()
{
    QFETCH(QString, query);
    InventorySeed seed;
    // One price is given as text and the others as numbers; a material must be offered with either
    // form.
    seed.materials = {
        {{"materialId", "55"},
         {"materialName", "C30 商品混凝土"},
         {"unitName", "立方米"},
         {"materialType", "reusable"},
         {"standardPrice", "465"},
         {"status", "enabled"}},
        {{"materialId", "57"},
         {"materialName", "胶布"},
         {"unitName", "卷"},
         {"materialType", "consumable"},
         {"standardPrice", 4},
         {"status", "enabled"}},
        {{"materialId", "58"},
         {"materialName", "镀锌钢管"},
         {"unitName", "米"},
         {"materialType", ""},
         {"standardPrice", 26.5},
         {"status", "enabled"}},
        {{"materialId", "59"},
         {"materialName", "话筒"},
         {"unitName", "只"},
         {"materialType", "consumable"},
         {"standardPrice", 80},
         {"status", "enabled"}},
    };
    OperationWorld world(seed);
    const auto found = awaitOutcome(world.controller.loadMaterialPage(query));
    QTEST(materialNames(*found.value), "names");
}

// Options are kept after the first successful read and later searches use them; a failed read
// keeps nothing, so the next search asks again.
void TestInventoryOperation::optionsAreReadOnceAndAgainAfterAFailure()
{
    InventorySeed seed;
    // 230 materials are more than the 200 that one read returns, so the limit becomes visible.
    for (int index = 0; index < 230; ++index) {
        seed.materials.push_back({{"materialId", std::to_string(100 + index)},
                                  {"materialName", "物料 " + std::to_string(index)},
                                  {"unitName", "件"},
                                  {"standardPrice", 1},
                                  {"status", "enabled"}});
    }
    OperationWorld world(seed);
    // The failure applies to the first read alone; the second load below succeeds without the
    // fault being removed.
    world.fixture.service.fault("GET", "/erp/selector/material/options",
                                Fault::envelopeCode(500, "物料服务维护"));
    const auto failed = awaitOutcome(world.controller.loadMaterialPage({}));
    // Unlike a submit, a failed option load comes back as the outcome's error.
    QVERIFY(failed.error);
    // No empty list may be kept here, or the next load would take it for the result and never ask
    // the service.
    QVERIFY(!world.controller.materialOptions());
    QVERIFY(!world.controller.isLoadingOptions());
    // The factory read asks for one page of 200; at most 200 are offered.
    const auto all = awaitOutcome(world.controller.loadMaterialPage({}));
    QCOMPARE(all.value->size(), 200);
    const auto some = awaitOutcome(world.controller.loadMaterialPage(QStringLiteral("物料 19")));
    // The matches are number 19 and numbers 190 to 199, which makes 11, and they all lie within
    // the first 200.
    QCOMPARE(some.value->size(), 11);
    // Three loads but two requests: the failed one and the successful one. The last search was
    // answered from the kept options.
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/selector/material/options"), std::size_t(2));
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
APP_TEST_MAIN(TestInventoryOperation)
#include "test_inventory_operation.moc"
