/*
 * Drives the outbound and inbound warehouse forms as real widgets, on a tab and inside a dialog,
 * over a MaterialIssuePageWorld with seeded routes. A test opens a page through the world, edits
 * it by page methods or typed input, submits, and then reads notices, toasts, shown texts and the
 * requests the routes recorded. Loading, saving and closing a picker finish later, so the tests
 * wait for a visible state before they compare. In the seed, application 5 is outbound and 6 is
 * inbound, both used for edits, and project 12 offers materials 7 and 8.
 */
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "material_issue_page_world.h"
#include "support/fake_form_resubmission.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolTip>

namespace {

// A missing label yields a marker text with its name, so a comparison fails with a readable
// message instead of dereferencing null.
QString warehouseLabelText(const MaterialIssuePageWorld &world, const QString &name)
{
    auto *label = world.find<QLabel>(name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

// The outbound material picker's rows picked with their quantities, closed with "加入明细".
void pickOutbound(MaterialIssuePageWorld &world, DesktopWarehouseOutPage *page,
                  const QList<QPair<QString, QString>> &picks)
{
    // The project has to be chosen before this call; without one the page shows a notice and opens
    // no picker.
    page->openMaterialPicker();
    DesktopPickerDialog *picker = world.materialPicker();
    // QVERIFY returns from this helper, not from the test that called it. The caller therefore has
    // to check the resulting rows itself.
    QVERIFY(picker);
    for (const auto &[materialId, quantity] : picks) {
        // A tap toggles, so tapping a material that is already ticked would take it out of the
        // selection.
        if (!picker->selected().contains(materialId)) {
            picker->tap(materialId);
        }
        picker->setQuantity(materialId, quantity);
    }
    picker->confirm();
    // The picker goes away some time after confirm. Waiting here keeps later lookups by widget
    // name from finding the old one.
    QVERIFY(waitUntil(
        [&] { return !world.find<DesktopPickerDialog>(QStringLiteral("outbound-material-picker")); }));
}

// The inbound or outbound dialog over the application editId (none: a new one), once its form
// has loaded; null when it did not.
DesktopWarehouseFormPage *openWarehouseDialog(MaterialIssuePageWorld &world, bool inbound,
                                              const std::optional<QString> &editId,
                                              const std::shared_ptr<Outcome<bool>> &outcome)
{
    // The recorded call is kept in world.dialogs, so it outlives this helper while the dialog is
    // still open. The shared outcome lets the test see later whether the dialog finished and with
    // what value.
    world.dialogs.push_back(recordOutcome(
        inbound ? showDesktopWarehouseInDialog({}, world.window.get(),
                                               world.controller<DesktopWarehouseInController>(), editId)
                : showDesktopWarehouseOutDialog({}, world.window.get(),
                                                world.controller<DesktopWarehouseOutController>(), editId),
        outcome));
    DesktopWarehouseFormPage *page = nullptr;
    // The page is looked up anew on each round because it may not exist yet, and a page that is
    // still loading does not count.
    const bool loaded = waitUntil([&] {
        page = world.find<DesktopWarehouseFormPage>(inbound ? QStringLiteral("warehouse-in-page")
                                                            : QStringLiteral("warehouse-out-page"));
        return page && page->isShowingForm() && page->isLoaded();
    });
    // After a timeout page may point to a form that never finished loading, so null is returned
    // instead of it.
    return loaded ? page : nullptr;
}

} // namespace

// The outbound and inbound form pages over the local service, as a user meets them on a tab and in
// the dialog.
class TestDesktopWarehousePages final : public QObject
{
    Q_OBJECT

private slots:
    void outboundTexts_data();
    void outboundTexts();
    void outboundPicksSavesAndClosesOnce();
    void outboundPickerRefusesAMissingQuantity();
    void outboundEditShowsStoredRowsAndRefreshRestoresThem();
    void editTellsAQuantityItDoesNotTake_data();
    void editTellsAQuantityItDoesNotTake();
    void outboundEditKeepsStoredPricesAndQuantities_data();
    void outboundEditKeepsStoredPricesAndQuantities();
    void dialogSaveShowsAToast_data();
    void aNoticeGoesOnceItsFaultIsMended_data();
    void aNoticeGoesOnceItsFaultIsMended();
    void dialogSaveShowsAToast();
    void outboundLoadOfAnInboundApplicationFails();
    void outboundProjectChoiceEmptiesRows();
    void submitCheckRefuses_data();
    void submitCheckRefuses();
    void resubmissionSavesThroughTheResubmission();
    void inboundKeepsRowsForTheSameProjectAndBoundsQuantities();
    void inboundWithoutReturnableMaterialsShowsAToast();
    void inboundEditOfAnOutboundApplication();
    void dialogAsksBeforeDiscarding_data();
    void dialogAsksBeforeDiscarding();
};

void TestDesktopWarehousePages::outboundTexts_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("primary");
    QTest::newRow("new") << false << "新增出库"
                         << "选择项目和物料，提交前自动执行库存预检。"
                         << "提交出库申请";
    QTest::newRow("edit") << true << "修改出库申请"
                          << "修改出库申请信息并保存。"
                          << "保存出库申请";
}

void TestDesktopWarehousePages::outboundTexts()
{
    QFETCH(bool, edit);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, primary);
    MaterialIssuePageWorld world;
    // The id 5 makes the page an edit of the stored outbound application; std::nullopt opens a new
    // one.
    DesktopWarehouseOutPage *page =
        world.openOutbound(edit ? std::optional<QString>(QStringLiteral("5")) : std::nullopt);
    QVERIFY(page->isShowingForm());
    const QStringList texts = shownTexts(page);
    // On failure the joined list of all shown texts is printed, which tells a changed title from a
    // page that shows none.
    QVERIFY2(texts.contains(title), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(subtitle));
    QVERIFY(texts.contains(QStringLiteral("项目基础信息")));
    QVERIFY(texts.contains(QStringLiteral("用料明细")));
    QCOMPARE(page->frame()->actionBar()->submitButton()->text(), primary);
    QCOMPARE(world.find<DesktopReadonlyInput>(QStringLiteral("warehouse-out-operation"))->value(),
             QStringLiteral("出库"));
    QCOMPARE(world.find<DesktopReadonlyInput>(QStringLiteral("warehouse-out-applicant"))->value(),
             QStringLiteral("管理员"));
    // The edit starts from the stored row, 2 × 2.50 = 5.00; a new form has no rows and still shows
    // two places.
    QCOMPARE(warehouseLabelText(world, QStringLiteral("warehouse-out-total")),
             edit ? QStringLiteral("合计： 5.00") : QStringLiteral("合计： 0.00"));
}

void TestDesktopWarehousePages::outboundPicksSavesAndClosesOnce()
{
    MaterialIssuePageWorld world;
    DesktopWarehouseOutPage *page = world.openOutbound();
    // Materials before a project: the notice, and no picker.
    page->openMaterialPicker();
    QCOMPARE(page->errorNotice(), std::optional<QString>(QStringLiteral("请先选择项目")));
    page->chooseProject(MaterialIssuePageWorld::project12(*page));
    // Choosing a project removes the notice that asked for one, without another attempt to open
    // the picker.
    QCOMPARE(page->errorNotice(), std::nullopt);
    QCOMPARE(world.find<DesktopReadonlyInput>(QStringLiteral("warehouse-out-client"))->value(),
             QStringLiteral("华东建设"));
    // Picked C then A: the rows follow the options (7 before 8).
    pickOutbound(world, page,
                 {{QStringLiteral("8"), QStringLiteral("1")}, {QStringLiteral("7"), QStringLiteral("2.5")}});
    QVERIFY(waitUntil([&] { return page->rows().size() == 2; }));
    QCOMPARE(page->rows().at(0).materialId, QStringLiteral("7"));
    QCOMPARE(page->rows().at(1).materialId, QStringLiteral("8"));
    // Row widgets are named by the row's key rather than its position, so the key is needed to
    // find them.
    const int key = page->rows().at(0).key;
    // Material 7 costs 2.5, so 2.5 × 2.5 = 6.25. The total of 18.25 leaves 12.00 for the single
    // unit of material 8.
    QCOMPARE(warehouseLabelText(world, QStringLiteral("warehouse-out-row-subtotal-%1").arg(key)),
             QStringLiteral("6.25"));
    QCOMPARE(warehouseLabelText(world, QStringLiteral("warehouse-out-total")),
             QStringLiteral("合计： 18.25"));
    // A third decimal typed is refused, the text stays.
    const QString quantityName = QStringLiteral("warehouse-out-row-quantity-%1").arg(key);
    auto *quantity = world.find<DesktopTextInput>(quantityName);
    QVERIFY(quantity);
    world.type(quantityName, QStringLiteral("1.23"));
    // The cursor goes to the end with nothing selected, so the insert would make 1.234. QLineEdit
    // checks the result of an insert and keeps the old text if it is not acceptable.
    quantity->lineEdit()->end(false);
    quantity->lineEdit()->insert(QStringLiteral("4"));
    QCOMPARE(quantity->text(), QStringLiteral("1.23"));
    QCOMPARE(page->rows().at(0).quantity, QStringLiteral("1.23"));
    // A valid quantity is put back so that the submission below starts from the picked state.
    world.type(quantityName, QStringLiteral("2.5"));
    QVERIFY(world.changes > 0);

    // The second request comes while the first is still under way and has to be dropped. The
    // counters below prove it: one submission, one save, one created application.
    page->requestSubmit();
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return world.submitted > 0; }));
    QCOMPARE(world.submitted, 1);
    QCOMPARE(page->successNotice(), std::optional<QString>(QStringLiteral("出库申请已提交")));
    QCOMPARE(world.saves, 1);
    const auto created = world.routes->created(false);
    QCOMPARE(created.size(), std::size_t(1));
    // The request itself is checked, since a success notice alone would not show which operation
    // or how many rows were sent.
    QCOMPARE(created.back().at("operationType"), Json("outbound"));
    QCOMPARE(created.back().at("items").size(), std::size_t(2));
}

void TestDesktopWarehousePages::outboundPickerRefusesAMissingQuantity()
{
    MaterialIssuePageWorld world;
    DesktopWarehouseOutPage *page = world.openOutbound();
    page->chooseProject(MaterialIssuePageWorld::project12(*page));
    page->openMaterialPicker();
    DesktopPickerDialog *picker = world.materialPicker();
    QVERIFY(picker);
    // Options 7, 8; ticked 8 first, then 7: the position counts in option order.
    picker->tap(QStringLiteral("8"));
    picker->tap(QStringLiteral("7"));
    picker->setQuantity(QStringLiteral("7"), QStringLiteral("1"));
    // A quantity of 0 counts as missing: material 8 is ticked, but its entry is not valid.
    picker->setQuantity(QStringLiteral("8"), QStringLiteral("0"));
    picker->confirm();
    QCOMPARE(picker->error(), std::optional<QString>(QStringLiteral("请填写第 2 项物料的有效数量")));
    // A refused confirm leaves the picker open with its selection, so the user can go on from
    // there.
    QVERIFY(world.find<DesktopPickerDialog>(QStringLiteral("outbound-material-picker")));
    // With the filter on, the list follows the selection at once: two ticked entries are shown,
    // and unticking 8 leaves one.
    picker->setOnlySelected(true);
    QCOMPARE(picker->shownEntries().size(), 2);
    picker->tap(QStringLiteral("8"));
    QCOMPARE(picker->shownEntries().size(), 1);
    QVERIFY(shownTexts(picker).contains(QStringLiteral("已选择 1 项")));
    // Material 8 is no longer ticked, so its 0 does not block the confirm; 7 with quantity 1 goes
    // through alone.
    picker->confirm();
    QVERIFY(waitUntil([&] { return page->rows().size() == 1; }));
}

void TestDesktopWarehousePages::outboundEditShowsStoredRowsAndRefreshRestoresThem()
{
    MaterialIssuePageWorld world;
    DesktopWarehouseOutPage *page = world.openOutbound(QStringLiteral("5"));
    QVERIFY(page->storedRecord());
    QCOMPARE(page->project()->projectId, QStringLiteral("12"));
    QCOMPARE(page->rows().size(), 1);
    QCOMPARE(page->rows().at(0).quantity, QStringLiteral("2"));
    QCOMPARE(page->remark(), QStringLiteral("首批"));
    // Three kinds of unsaved change are made, a quantity, a remark and a removed row, so that the
    // reload has to restore each of them.
    page->setRowQuantity(0, QStringLiteral("9"));
    page->setRemark(QStringLiteral("改过"));
    page->removeRow(0);
    QVERIFY(page->rows().isEmpty());
    page->requestReload();
    // The rows were just seen empty, so a size of 1 can come only from the reload. isLoaded is
    // awaited too, before the values are compared.
    QVERIFY(waitUntil([&] { return page->rows().size() == 1 && page->isLoaded(); }));
    QCOMPARE(page->rows().at(0).quantity, QStringLiteral("2"));
    QCOMPARE(page->remark(), QStringLiteral("首批"));
}

void TestDesktopWarehousePages::editTellsAQuantityItDoesNotTake_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("told");
    // The minus is refused and the 1 after it is taken, so the field ends up holding 1.
    QTest::newRow("a minus") << "-1"
                             << "1"
                             << "数量必须大于 0";
    // The first four characters are taken and the final 4 is refused, which leaves 1.23.
    QTest::newRow("a third decimal") << "1.234"
                                     << "1.23"
                                     << "数量最多保留 2 位小数";
    QTest::newRow("a letter") << "2x"
                              << "2"
                              << "数量须为数字";
    QTest::newRow("taken") << "3.5"
                           << "3.5"
                           << "";
}

// 修改出库申请: a quantity the field does not take is told under it, never dropped without a word.
void TestDesktopWarehousePages::editTellsAQuantityItDoesNotTake()
{
    QFETCH(QString, typed);
    QFETCH(QString, held);
    QFETCH(QString, told);
    MaterialIssuePageWorld world;
    DesktopWarehouseOutPage *page = world.openOutbound(QStringLiteral("5"));
    QCOMPARE(page->rows().size(), 1);
    const QString name = QStringLiteral("warehouse-out-row-quantity-%1").arg(page->rows().at(0).key);
    auto *quantity = world.find<DesktopTextInput>(name);
    QVERIFY(quantity);
    // Key events need an exposed, active window and a focused editor; without these steps the
    // typed keys could get lost.
    world.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(world.window.get()));
    world.window->activateWindow();
    quantity->editor()->setFocus();
    QVERIFY(waitUntil([quantity] { return quantity->editor()->hasFocus(); }));
    QStringList heard;
    connect(quantity, &DesktopTextInput::inputRefused, this,
            [&heard](const QString &why) { heard.append(why); });
    // The stored 2 is selected so that the first accepted key replaces it. For -1 the refused
    // minus has to leave the selection alone, or the 1 would be added to the old text.
    quantity->lineEdit()->selectAll();
    QTest::keyClicks(quantity->editor(), typed);
    QCOMPARE(quantity->text(), held);
    QCOMPARE(page->rows().at(0).quantity, held);
    // Exactly one refusal is expected for each refused character, and an empty told stands for
    // none at all.
    QCOMPARE(heard, told.isEmpty() ? QStringList{} : QStringList{told});
    // One case is enough for the tip and the picture; the other cases rely on the signal alone.
    if (QTest::currentDataTag() == QLatin1String("a minus")) {
        QCOMPARE(QToolTip::text(), told);
        // The tip is a window of its own: drawn over the form where it shows.
        QPixmap shot = world.window->grab();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            // QTipLabel is Qt's internal tooltip widget. It has no public type, so it is found
            // among the top-level windows by class name.
            if (top->inherits("QTipLabel") && top->isVisible()) {
                QPainter painter(&shot);
                // The tip's position is in screen coordinates and has to be mapped into the window
                // before it is drawn on the window's picture.
                painter.drawPixmap(world.window->mapFromGlobal(top->pos()), top->grab());
            }
        }
        QLabel picture;
        picture.setPixmap(shot);
        picture.resize(shot.size());
        QVERIFY(saveScreenArtifact(&picture, QStringLiteral("warehouse_out_edit_quantity_sign_told.png")));
    }
    // The tooltip belongs to the whole application and would otherwise stay up into the next table
    // row.
    QToolTip::hideText();
}

void TestDesktopWarehousePages::outboundEditKeepsStoredPricesAndQuantities_data()
{
    QTest::addColumn<QString>("storedQuantity");
    QTest::addColumn<QString>("storedPrice");
    QTest::addColumn<QString>("shownQuantity");
    QTest::addColumn<QString>("sentTotal");
    // Today's standard price of material 7 is 2.5; the application was made at other prices.
    QTest::newRow("whole quantity, dearer then") << "2.0"
                                                 << "4850.00"
                                                 << "2"
                                                 << "9700";
    // 1.5 × 2.10 = 3.15; at today's price it would be 3.75, so a repriced row shows up in the
    // total.
    QTest::newRow("fraction, cheaper then") << "1.50"
                                            << "2.10"
                                            << "1.5"
                                            << "3.15";
    // Here the stored price equals today's, so this row passes whether or not the price is
    // replaced; the two above tell the difference.
    QTest::newRow("today's price") << "3"
                                   << "2.5"
                                   << "3"
                                   << "7.5";
}

void TestDesktopWarehousePages::outboundEditKeepsStoredPricesAndQuantities()
{
    QFETCH(QString, storedQuantity);
    QFETCH(QString, storedPrice);
    QFETCH(QString, shownQuantity);
    QFETCH(QString, sentTotal);
    MaterialIssueRoutesSeed seed = materialIssueSeed();
    // This is a reference into the seed, so the changes have to be made before the seed is moved
    // into the world below.
    Json &item = seed.factory.applications.at(0)["items"][0];
    // Parsing the text puts a JSON number into the seed, not a string.
    item["quantity"] = Json::parse(storedQuantity.toStdString());
    item["unitPrice"] = Json::parse(storedPrice.toStdString());
    MaterialIssuePageWorld world(std::move(seed));
    DesktopWarehouseOutPage *page = world.openOutbound(QStringLiteral("5"));
    QCOMPARE(page->rows().size(), 1);
    QCOMPARE(page->rows().at(0).quantity, shownQuantity);
    QCOMPARE(page->rows().at(0).unitPrice, Decimal::fromText(storedPrice));

    // Nothing is edited before saving, so the sent values show what loading and saving alone do to
    // a stored row.
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return !world.routes->updated(false).empty(); }));
    const Json sent = world.routes->updated(false).back().at("items").at(0);
    // Decimals are compared rather than texts, so 4850 and 4850.00 count as equal. An unreadable
    // value falls back to a default Decimal and fails the comparison instead of stopping the test
    // with an exception.
    QCOMPARE(Decimal::fromJson(sent.at("unitPrice")).value_or(Decimal()), Decimal::fromText(storedPrice));
    QCOMPARE(Decimal::fromJson(sent.at("quantity")).value_or(Decimal()), Decimal::fromText(shownQuantity));
    QCOMPARE(Decimal::fromJson(sent.at("totalAmount")).value_or(Decimal()), Decimal::fromText(sentTotal));
}

void TestDesktopWarehousePages::outboundLoadOfAnInboundApplicationFails()
{
    MaterialIssuePageWorld world;
    auto options = world.options<DesktopWarehouseOutPageOptions>();
    // Application 6 is stored as inbound, so the outbound page has to refuse it.
    options.editBusinessId = QStringLiteral("6");
    auto *page = new DesktopWarehouseOutPage(std::move(options), world.host);
    // The host's layout takes the page in as a child of the host, which then deletes it.
    world.host->layout()->addWidget(page);
    // The test waits for the error, as this load is never meant to reach the form.
    QVERIFY(waitUntil([&] { return page->loadError().has_value(); }));
    QCOMPARE(page->loadError(), std::optional<QString>(QStringLiteral("加载出库申请失败，请重试")));
    QVERIFY(!page->isShowingForm());
}

void TestDesktopWarehousePages::outboundProjectChoiceEmptiesRows()
{
    MaterialIssuePageWorld world;
    DesktopWarehouseOutPage *page = world.openOutbound(QStringLiteral("5"));
    QCOMPARE(page->rows().size(), 1);
    // The same project again empties the rows too.
    page->chooseProject(*page->project());
    // The outbound form drops its rows on any project choice. The inbound form behaves differently
    // and keeps them when the project stays the same.
    QVERIFY(page->rows().isEmpty());
}

void TestDesktopWarehousePages::submitCheckRefuses_data()
{
    QTest::addColumn<bool>("inbound");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("primaryEnabled");
    QTest::addColumn<QString>("notice");
    // The outbound form leaves its button active and refuses on submit, while the inbound form
    // disables the button from the start.
    QTest::newRow("outbound new") << false << false << true << "当前无新增权限";
    QTest::newRow("outbound edit") << false << true << true << "当前无编辑权限";
    QTest::newRow("inbound new") << true << false << false << "当前无新增权限";
}

void TestDesktopWarehousePages::submitCheckRefuses()
{
    QFETCH(bool, inbound);
    QFETCH(bool, edit);
    QFETCH(bool, primaryEnabled);
    QFETCH(QString, notice);
    MaterialIssuePageWorld world;
    const std::optional<QString> editId = edit ? std::optional<QString>(QStringLiteral("5")) : std::nullopt;
    // This is the submit check given to the page; returning false denies the permission.
    const auto refuse = [] { return false; };
    // The two page types are siblings with no common pointer type of their own. Casting one branch
    // to the shared base lets the other convert to it.
    DesktopWarehouseFormPage *page =
        inbound ? static_cast<DesktopWarehouseFormPage *>(world.openInbound(editId, refuse))
                : world.openOutbound(editId, refuse);
    QCOMPARE(page->frame()->actionBar()->submitButton()->isActive(), primaryEnabled);
    // The request goes straight to the page and not through the button, so the disabled inbound
    // form has to refuse it as well.
    page->requestSubmit();
    QCOMPARE(page->errorNotice().value_or(QString()), notice);
    QVERIFY(world.routes->created(false).empty());
}

void TestDesktopWarehousePages::resubmissionSavesThroughTheResubmission()
{
    MaterialIssuePageWorld world;
    // The id comes from the resubmission alone; editBusinessId stays unset, and the stored record
    // still has to load.
    auto resubmit = std::make_shared<FakeFormResubmission>(QStringLiteral("5"));
    auto options = world.options<DesktopWarehouseOutPageOptions>();
    options.resubmit = resubmit;
    auto *page = world.openTab<DesktopWarehouseOutPage>(std::move(options));
    QVERIFY(page->storedRecord());
    QVERIFY(shownTexts(page).contains(QStringLiteral("修改原出库申请后重新提交审批。")));
    QCOMPARE(page->frame()->actionBar()->submitButton()->text(), QStringLiteral("重新提交出库申请"));
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return world.submitted == 1; }));
    QCOMPARE(page->successNotice(), std::optional<QString>(QStringLiteral("出库申请已重新提交")));
    // Submitting hands the resubmission one snapshot that carries the issue id, and the stored
    // application is updated once through the routes as well.
    QCOMPARE(resubmit->snapshots.size(), 1);
    QCOMPARE(resubmit->snapshots.front().at("issueId"), Json("5"));
    QCOMPARE(world.routes->updated(false).size(), std::size_t(1));
}

void TestDesktopWarehousePages::inboundKeepsRowsForTheSameProjectAndBoundsQuantities()
{
    MaterialIssuePageWorld world;
    DesktopWarehouseInPage *page = world.openInbound();
    QVERIFY(shownTexts(page).contains(QStringLiteral("新增入库")));
    page->chooseProject(MaterialIssuePageWorld::project12(*page));
    // The returnable materials load after the project is chosen, and the picker has nothing to
    // offer until they have arrived.
    QVERIFY(waitUntil([&] { return page->controller()->returnableItems().size() == 2; }));
    page->openMaterialPicker();
    DesktopPickerDialog *picker = world.picker(QStringLiteral("warehouse-in-material-picker"));
    QVERIFY(picker);
    QVERIFY(shownTexts(picker).contains(QStringLiteral("选择回库物料")));
    // Tapped 8 before 7, yet the rows follow the option order, so index 0 below is material 7 and
    // index 1 is material 8.
    picker->tap(QStringLiteral("8"));
    picker->tap(QStringLiteral("7"));
    // No quantity is entered here, and the confirm still goes through. The outbound picker refuses
    // that; inbound quantities are set on the rows afterwards.
    picker->confirm();
    QVERIFY(waitUntil([&] { return page->rows().size() == 2; }));
    QCOMPARE(page->rows().at(0).materialId, QStringLiteral("7"));
    page->setRowQuantity(0, QStringLiteral("4"));
    // 1.51 is just over what can be returned of material 8, while the 1.5 set further down is
    // accepted, so reaching the bound exactly is allowed.
    page->setRowQuantity(1, QStringLiteral("1.51"));
    page->setRowRemark(0, QStringLiteral("退回"));
    // The same project keeps the rows.
    page->chooseProject(MaterialIssuePageWorld::project12(*page));
    QCOMPARE(page->rows().size(), 2);
    page->requestSubmit();
    // The notice is there as soon as requestSubmit returns, so no wait is needed for a refusal by
    // the row checks.
    QCOMPARE(page->errorNotice(),
             std::optional<QString>(QStringLiteral("第 2 条明细：入库数量不能超过可回库数量")));
    page->setRowQuantity(1, QStringLiteral("1.5"));
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return world.submitted == 1; }));
    QCOMPARE(page->successNotice(), std::optional<QString>(QStringLiteral("入库申请已提交")));
    const auto created = world.routes->created(false);
    QCOMPARE(created.back().at("operationType"), Json("inbound"));
    // The remark was set before the project was chosen again, so finding it in the request shows
    // that the rows kept their contents and not just their number.
    QCOMPARE(created.back().at("items").at(0).at("remark"), Json("退回"));
}

void TestDesktopWarehousePages::inboundWithoutReturnableMaterialsShowsAToast()
{
    MaterialIssueRoutesSeed seed = materialIssueSeed();
    // The seed has to be emptied before the world is built from it, so that the project loads with
    // nothing to return.
    seed.factory.returnable.clear();
    MaterialIssuePageWorld world(seed);
    DesktopWarehouseInPage *page = world.openInbound();
    page->chooseProject(MaterialIssuePageWorld::project12(*page));
    // The toast tells that nothing can be returned, which the page can know only once the loading
    // has ended.
    QVERIFY(waitUntil([&] { return !page->controller()->isLoadingReturnableItems(); }));
    page->openMaterialPicker();
    // An absence cannot be waited for, so the pause gives a wrongly opened picker time to appear
    // before the check.
    QTest::qWait(50);
    QVERIFY(!world.find<DesktopPickerDialog>(QStringLiteral("warehouse-in-material-picker")));
    QVERIFY(waitUntil([&] {
        return toastHolding(world.window.get(), QStringLiteral("当前项目暂无可回库的出库物料记录。"));
    }));
}

void TestDesktopWarehousePages::inboundEditOfAnOutboundApplication()
{
    MaterialIssuePageWorld world;
    auto options = world.options<DesktopWarehouseInPageOptions>();
    // Application 5 is outbound, the reverse of the outbound page's failing load. Here the error
    // has to exist and not be empty; its wording is not fixed.
    options.editBusinessId = QStringLiteral("5");
    auto *page = new DesktopWarehouseInPage(std::move(options), world.host);
    world.host->layout()->addWidget(page);
    QVERIFY(waitUntil([&] { return page->loadError().has_value(); }));
    QVERIFY(!page->isShowingForm());
    QVERIFY(!page->loadError()->isEmpty());
    // The stored inbound application loads with its returnable rows.
    DesktopWarehouseInPage *stored = world.openInbound(QStringLiteral("6"));
    QCOMPARE(stored->rows().size(), 1);
    QCOMPARE(stored->rows().at(0).quantity, QStringLiteral("1"));
    QVERIFY(shownTexts(stored).contains(QStringLiteral("修改入库申请")));
}

void TestDesktopWarehousePages::dialogAsksBeforeDiscarding_data()
{
    QTest::addColumn<bool>("inbound");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("question");
    QTest::newRow("outbound new") << false << false << "新增出库"
                                  << "放弃新增出库？";
    QTest::newRow("outbound edit") << false << true << "修改出库申请"
                                   << "放弃修改出库申请？";
    QTest::newRow("inbound new") << true << false << "新增入库"
                                 << "放弃新增入库？";
    // The dialog title and the question use different verbs for the same edit, 编辑 and 修改, so the
    // two texts cannot be derived from one another.
    QTest::newRow("inbound edit") << true << true << "编辑入库申请"
                                  << "放弃修改入库申请？";
}

void TestDesktopWarehousePages::dialogAsksBeforeDiscarding()
{
    QFETCH(bool, inbound);
    QFETCH(bool, edit);
    QFETCH(QString, title);
    QFETCH(QString, question);
    MaterialIssuePageWorld world;
    // Each direction needs an application of its own kind, 6 for inbound and 5 for outbound, as
    // the wrong kind fails to load.
    const std::optional<QString> editId =
        edit ? std::optional<QString>(inbound ? QStringLiteral("6") : QStringLiteral("5")) : std::nullopt;
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopWarehouseFormPage *page = openWarehouseDialog(world, inbound, editId, outcome);
    QVERIFY(page);
    DesktopModalDialog *dialog = page->dialogFrame();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), title);
    // The remark is typed into the widget, which gives the form an unsaved change for the question
    // to be about.
    world.type(inbound ? QStringLiteral("warehouse-in-remark-input")
                       : QStringLiteral("warehouse-out-remark-input"),
               QStringLiteral("备注"));
    // Cancel must not close the dialog right away. The outcome is passed on below so that the
    // helper can follow whether the dialog has finished.
    dialog->cancelButton()->click();
    checkDiscardAskedBeforeClosing(world, dialog, *outcome, question);
}

void TestDesktopWarehousePages::aNoticeGoesOnceItsFaultIsMended_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("mend");
    // Material 7 has 10 in stock; "remove" takes the row away, any other mend is the row's new quantity.
    QTest::newRow("a quantity the rule refuses") << "0"
                                                 << ""
                                                 << "3";
    // 11 exceeds the 10 in stock, and the notice has to name the material. Removing the row takes
    // the fault away with it.
    QTest::newRow("short of stock, the row removed") << "11"
                                                     << "钢管"
                                                     << "remove";
    // The row stays and its quantity drops to 4, which the stock of 10 covers.
    QTest::newRow("short of stock, the quantity lowered") << "11"
                                                          << "钢管"
                                                          << "4";
}

// A refusal stands while its fault does: another change leaves it, mending the fault takes it away.
void TestDesktopWarehousePages::aNoticeGoesOnceItsFaultIsMended()
{
    QFETCH(QString, quantity);
    QFETCH(QString, notice);
    QFETCH(QString, mend);
    MaterialIssuePageWorld world;
    DesktopWarehouseOutPage *page = world.openOutbound(QStringLiteral("5"));
    QCOMPARE(page->rows().size(), 1);
    page->setRowQuantity(0, quantity);
    page->requestSubmit();
    // A shortage may be reported only after a check that takes time. Waiting for the page to be
    // idle as well keeps the following edits from running into that submission.
    QVERIFY(waitUntil([&] { return page->errorNotice().has_value() && !page->isBusy(); }));
    QVERIFY2(page->errorNotice()->contains(notice), qPrintable(*page->errorNotice()));
    const std::optional<QString> shown = page->errorNotice();
    // The remark has nothing to do with the quantity, so this change has to leave the notice
    // exactly as it was.
    page->setRemark(QStringLiteral("另一处修改"));
    QCOMPARE(page->errorNotice(), shown);
    if (mend == QLatin1String("remove")) {
        page->removeRow(0);
    } else {
        page->setRowQuantity(0, mend);
    }
    // The mend alone clears the notice, with no second submission and no wait in between.
    QCOMPARE(page->errorNotice(), std::nullopt);
    // The widgets are checked too, since the page's stored notice could be empty while the old
    // text is still on screen.
    QVERIFY(!shownTexts(page).contains(*shown));
}

void TestDesktopWarehousePages::dialogSaveShowsAToast_data()
{
    QTest::addColumn<bool>("inbound");
    QTest::addColumn<QString>("toast");
    QTest::newRow("inbound edit") << true << "入库申请已更新";
    QTest::newRow("outbound edit") << false << "出库申请已更新";
}

// The dialog closes as soon as the form saved, so the form's own success text comes as a toast.
void TestDesktopWarehousePages::dialogSaveShowsAToast()
{
    QFETCH(bool, inbound);
    QFETCH(QString, toast);
    MaterialIssuePageWorld world;
    auto outcome = std::make_shared<Outcome<bool>>();
    const QString editId = inbound ? QStringLiteral("6") : QStringLiteral("5");
    DesktopWarehouseFormPage *page = openWarehouseDialog(world, inbound, editId, outcome);
    QVERIFY(page);
    // The toast has to be absent before the save, or finding it afterwards would prove nothing.
    QVERIFY(!toastHolding(world.window.get(), toast));
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    // The dialog has to end with a value, and that value has to be true; closing without a result
    // fails here.
    QVERIFY(outcome->value && *outcome->value);
    // The toast is looked up in the main window, because the dialog with its own notice is
    // finished by now.
    QVERIFY(toastHolding(world.window.get(), toast));
    QVERIFY(saveScreenArtifact(world.window.get(), inbound
                                                       ? QStringLiteral("warehouse-in-saved-toast.png")
                                                       : QStringLiteral("warehouse-out-saved-toast.png")));
}

// These tests create widgets, which need a QApplication; the main without a GUI used for the row
// rules would not do here.
APP_TEST_MAIN(TestDesktopWarehousePages)
#include "test_desktop_warehouse_pages.moc"
