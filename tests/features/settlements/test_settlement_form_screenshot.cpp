/*
 * Brings the settlement form into its typical states and saves a picture of each for a person to
 * look at; the pictures are not compared here. A test builds its own SettlementPageWorld, opens
 * the page as a dialog or a tab, acts on it and waits with waitUntil until the state is there
 * before saving. Failure states come from faults placed on the test service, which must be in
 * place before the request they are meant for.
 */
#include "core/forms/attachment_list_model.h"
#include "settlement_page_world.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

using Typed = DesktopProjectSettlementPage::TypedField;
using Kind = DesktopSettlementEvidenceKind;

// The short wait runs the event loop so that pending layout and painting can finish. The widget's
// top-level window is saved, not just the widget, so what lies over the page inside that window is
// in the picture too.
bool saveSettlementScreen(QWidget *widget, const QString &name)
{
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name);
}

// Picks the project first and then types the amounts. Nothing here chooses the ratios, so the
// result is true only if the page has filled in both by itself.
bool fillScreenExample(const SettlementPageWorld &world, DesktopProjectSettlementPage *page)
{
    if (!world.pickProject(page, QStringLiteral("1001"))) {
        return false;
    }
    page->type(Typed::receivable, QStringLiteral("888.88"));
    page->type(Typed::other, QStringLiteral("10"));
    return page->bonusRatio() && page->allocatedRatio();
}

// Takes the usual seed and changes its first settlement, so the seed must hold at least one. The
// amounts are texts, as in 400.00 and 120.00, and the second line has no department, which shows
// how such a line looks.
SettlementRoutesSeed seedWithSplit()
{
    SettlementRoutesSeed seed = settlementTestSeed();
    seed.settlements.front()["bonusItems"] = nlohmann::ordered_json::array(
        {{{"bonusItemId", "1"},
          {"deptId", "103"},
          {"deptName", "工程部"},
          {"userId", "7"},
          {"userName", "张三"},
          {"bonusAmount", "400.00"}},
         {{"bonusItemId", "2"}, {"userId", "8"}, {"userName", "lisi"}, {"bonusAmount", "120.00"}}});
    seed.settlements.front()["allocatedCost"] = "360.00";
    return seed;
}

} // namespace

// The settlement form as users meet it, for a look before a change lands.
class TestSettlementFormScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void createDialogAndConfirmation();
    void editTabWithBonusLines();
    void refusedSubmitAndPicker();
    void costDetail();
    void evidenceFailures();
    void failedStoredLoad();
};

void TestSettlementFormScreenshot::createDialogAndConfirmation()
{
    SettlementPageWorld world(settlementBonusTenant, settlementTestSeed(), QSize(1400, 1100));
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopProjectSettlementPage *page = world.openDialog(world.controller(), outcome, [] { return true; });
    QVERIFY(page);
    QVERIFY(saveSettlementScreen(page, QStringLiteral("settlement-dialog-new.png")));
    QVERIFY(fillScreenExample(world, page));
    // The users must have arrived before the first of them is taken below; at(0) needs a list that
    // is not empty.
    awaitOutcome(page->controller()->loadUsers());
    page->addBonusLine();
    page->chooseBonusUser(0, page->controller()->users().at(0));
    // The same amount as the bonus total of the worked example in the figure tests, which has the
    // same receivable and other cost.
    page->typeBonusAmount(0, QStringLiteral("6.18"));
    QVERIFY(saveSettlementScreen(page, QStringLiteral("settlement-dialog-filled.png")));
    page->requestSubmit();
    // The question appears some time after the submit is requested, so the picture has to wait for
    // it.
    QVERIFY(waitUntil([&] { return world.dialog(QStringLiteral("project-settlement-confirm")) != nullptr; }));
    QVERIFY(saveSettlementScreen(page, QStringLiteral("settlement-confirmation.png")));
    // The question is answered with no after the picture, so the submit is not left waiting when
    // the world is destroyed.
    world.answerConfirmation(false);
}

void TestSettlementFormScreenshot::editTabWithBonusLines()
{
    SettlementPageWorld world(settlementBonusTenant, seedWithSplit(), QSize(1400, 1500));
    DesktopProjectSettlementPageOptions options = world.options();
    // An id in the options makes the page open a stored settlement instead of a new one.
    options.editBusinessId = QStringLiteral("7201");
    DesktopProjectSettlementPage *page = world.openTab(std::move(options));
    // Both conditions are needed: the record must have arrived, and the page must have no work
    // left that could still change the picture.
    QVERIFY(waitUntil([&] { return page->hasStoredRecord() && SettlementPageWorld::settled(page); }));
    QVERIFY(saveSettlementScreen(page, QStringLiteral("settlement-edit-tab.png")));
}

void TestSettlementFormScreenshot::refusedSubmitAndPicker()
{
    SettlementPageWorld world(settlementBonusTenant);
    DesktopProjectSettlementPage *page = world.openTab(world.options());
    QVERIFY(fillScreenExample(world, page));
    // Replaces the valid 888.88 by an amount with a third decimal, which the submit refuses with a
    // notice.
    page->type(Typed::receivable, QStringLiteral("888.885"));
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return page->errorNotice().has_value(); }));
    QVERIFY(saveSettlementScreen(page, QStringLiteral("settlement-refused-submit.png")));
    page->openProjectPicker();
    QVERIFY(waitUntil([&] { return world.picker(QStringLiteral("settlement-project-picker")) != nullptr; }));
    QVERIFY(saveSettlementScreen(page, QStringLiteral("settlement-project-picker.png")));
    // No project matches this keyword, so the picker shows its empty state. The wait inside the
    // save function is the only time it gets to do so.
    world.picker(QStringLiteral("settlement-project-picker"))->setKeyword(QStringLiteral("不存在"));
    QVERIFY(saveSettlementScreen(page, QStringLiteral("settlement-project-picker-empty.png")));
    world.picker(QStringLiteral("settlement-project-picker"))->cancel();
}

void TestSettlementFormScreenshot::costDetail()
{
    SettlementPageWorld world(settlementBonusTenant);
    DesktopProjectSettlementPage *page = world.openTab(world.options());
    QVERIFY(world.pickProject(page, QStringLiteral("1001")));
    page->openCostDetail(QStringLiteral("material"));
    // Waits for the first row and not just the dialog, since the dialog can be there before its
    // content. The null check covers the time before it opens.
    QVERIFY(waitUntil([&] {
        QWidget *dialog = world.dialog<QWidget>(QStringLiteral("settlement-cost-detail"));
        return dialog && dialog->findChild<QWidget *>(QStringLiteral("settlement-cost-detail-row-1"));
    }));
    QVERIFY(saveSettlementScreen(page, QStringLiteral("settlement-cost-detail.png")));
}

void TestSettlementFormScreenshot::evidenceFailures()
{
    SettlementPageWorld world(settlementManualTenant, settlementTestSeed(), QSize(1400, 1100));
    DesktopProjectSettlementPage *page = world.openTab(world.options());
    QVERIFY(world.pickProject(page, QStringLiteral("1001")));
    page->type(Typed::receivable, QStringLiteral("1200"));
    page->type(Typed::labor, QStringLiteral("300"));
    page->type(Typed::material, QStringLiteral("200.5"));
    // The outer list holds one answer per use of the file chooser, so the two files come back
    // together from a single choice. The second one is 25 MiB, to show what the form does with a
    // large video.
    world.picks->answers = {{world.file(QStringLiteral("用工签认单.pdf")),
                             world.file(QStringLiteral("现场视频.mp4"), 25LL * 1024 * 1024)}};
    page->browseEvidence(Kind::labor);
    AttachmentListModel *labor = page->evidence(Kind::labor);
    // Both files must have a row and the list must be idle, or the fault placed next could hit a
    // labor upload.
    QVERIFY(waitUntil([&] { return labor->rows().size() == 2 && !labor->isRunning(); }));
    // Placed between the two uploads so that only the material file meets the storage error.
    world.service.fixture.service.fault("POST", "/resource/oss/upload",
                                        Fault::reply(ServiceReply(ServiceBody::envelope(500, "存储不可用"))));
    world.picks->answers = {{world.file(QStringLiteral("材料验收单.pdf"))}};
    page->browseEvidence(Kind::material);
    AttachmentListModel *material = page->evidence(Kind::material);
    // A failed upload keeps its row, so one row in an idle list is the state to wait for.
    QVERIFY(waitUntil([&] { return material->rows().size() == 1 && !material->isRunning(); }));
    QVERIFY(saveSettlementScreen(page, QStringLiteral("settlement-evidence-failures.png")));
}

void TestSettlementFormScreenshot::failedStoredLoad()
{
    SettlementPageWorld world(settlementManualTenant);
    // Set before the page opens, because opening it with an id starts this read. It is persistent,
    // so reading again fails the same way.
    world.service.fixture.service.fault(
        "GET", "/erp/project/settlement/7201",
        Fault::reply(ServiceReply(ServiceBody::envelope(500, "结算单读取失败"))).persistent());
    DesktopProjectSettlementPageOptions options = world.options();
    options.editBusinessId = QStringLiteral("7201");
    DesktopProjectSettlementPage *page = world.openTab(std::move(options));
    // The failure widget may exist while hidden, so finding it is not enough. Asking for
    // visibility relative to the window looks at the widgets between the two and not at the
    // window's own state.
    QVERIFY(waitUntil([&] {
        auto *failure = world.find<QWidget>(QStringLiteral("project-settlement-load-failure"));
        return failure && failure->isVisibleTo(world.window.get());
    }));
    QVERIFY(saveSettlementScreen(page, QStringLiteral("settlement-edit-load-failed.png")));
}

// Real widgets are shown here, so this needs the main with a GUI, unlike the guiless tests of the
// figures.
APP_TEST_MAIN(TestSettlementFormScreenshot)
#include "test_settlement_form_screenshot.moc"
