/*
 * Drives the settlement form the way a user would, through picks, typing and submits, and reads
 * back the widgets, the notices and the bodies the fake service received. A test builds its own
 * SettlementPageWorld from a tenant's list of settings and, where needed, a seed of records, so no
 * state passes from one test to the next. It then opens the page on a tab or in a dialog and picks
 * a project before it types costs, since a pick clears them. Loads, uploads and dialogs finish
 * later than the call that starts them, so the tests wait with waitUntil or awaitOutcome before
 * they read a result. Faults laid on a route of the fake service stand in for failed or slow
 * replies.
 */
#include "core/forms/attachment_list_model.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_section.h"
#include "settlement_page_world.h"

#include "support/fake_form_resubmission.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace {

using Page = DesktopProjectSettlementPage;
using Typed = DesktopProjectSettlementPage::TypedField;
using Kind = DesktopSettlementEvidenceKind;

QString selectText(const SettlementPageWorld &world, const QString &part)
{
    const QString name = QStringLiteral("project-settlement-") + part;
    auto *input = world.find<DesktopSelectInput>(name + QStringLiteral("-input"));
    if (!input) {
        input = world.find<DesktopSelectInput>(name);
    }
    return input ? input->displayText() : QStringLiteral("<none>");
}

// Fills the worked example: project 1001, receivable 888.88, other cost 10, the first ratios.
bool fillWorkedExample(const SettlementPageWorld &world, Page *page)
{
    // The pick has to come first: it empties the typed costs, so an other cost typed before it
    // would be lost.
    if (!world.pickProject(page, QStringLiteral("1001"))) {
        return false;
    }
    page->type(Typed::receivable, QStringLiteral("888.88"));
    page->type(Typed::other, QStringLiteral("10"));
    // No ratio is chosen here. The page takes the first offered ones by itself, and the amounts
    // the tests expect hold only once both are there.
    return page->bonusRatio() && page->allocatedRatio();
}

// Keeps the usual seed but swaps its projects, for tests that need to know exactly which ones the
// picker lists.
SettlementRoutesSeed seedWithProjects(std::vector<nlohmann::ordered_json> projects)
{
    SettlementRoutesSeed seed = settlementTestSeed();
    seed.projects = std::move(projects);
    return seed;
}

// Counts new and edited settlements together, so a 0 proves that nothing was saved by either way.
std::size_t creates(const SettlementWorld &service)
{
    return service.routes->created(false).size() + service.routes->updated(false).size();
}

} // namespace

// The settlement form on a tab and in its dialog, over the local settlement routes.
class TestDesktopProjectSettlementPage final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared and pairs a slot with the one of the
    // same name ending in _data, whose rows it runs one by one. Renaming one of a pair without the
    // other leaves the test without its rows.
    void fieldsFollowTheTenant_data();
    void fieldsFollowTheTenant();
    void workedExampleOnTheForm();
    void pickerFiltersByNameAndClient_data();
    void pickerFiltersByNameAndClient();
    void anyPickStartsTheCostsAfresh();
    void failedProjectLoadReloadsWithForce();
    void bonusLinesFollowTheProfit();
    void checksTellTheFirstFault_data();
    void checksTellTheFirstFault();
    void submitConfirmsThenSaves();
    void dialogTellsTheSubmittedSettlement();
    void subCentAmountsCountAndGoRounded();
    void storedSettlementRefillsTheForm_data();
    void storedSettlementRefillsTheForm();
    void failedStoredLoadKeepsTheFormWithItsRetry();
    void resubmissionRecordsWhatWasSent();
    void evidenceFiles();
    void evidenceStaysUsableWhileItUploads();
    void dialogRightsAndCloseGuard();
    void costDetailDialogStates_data();
    void costDetailDialogStates();
};

// A row is a tenant's settings with the parts of the form they must show and hide. The names are
// the middle piece of the widgets' object names. A part in neither list is not checked, so a new
// field has to be added to the rows to be covered.
void TestDesktopProjectSettlementPage::fieldsFollowTheTenant_data()
{
    QTest::addColumn<QStringList>("tenant");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    // With no settings at all the receivable, its amount in capitals and the total cost remain,
    // while the costs, ratios and evidence listed as hidden are gone.
    QTest::newRow("every kind hidden") << QStringList{} << QStringList{"receivable", "capitals", "total-cost"}
                                       << QStringList{"allocated",
                                                      "labor",
                                                      "labor-automatic",
                                                      "material",
                                                      "material-automatic",
                                                      "payment-automatic",
                                                      "reimbursement-automatic",
                                                      "cost-entry-automatic",
                                                      "other",
                                                      "bonus-ratio",
                                                      "bonus-total",
                                                      "evidence-labor"};
    // Labor and material are typed here and bring evidence files with them, while the payment cost
    // is still worked out by the service. The typed and the automatic form of labor exclude each
    // other.
    QTest::newRow("manual settlement")
        << settlementManualTenant
        << QStringList{"labor",          "material",          "payment-automatic", "other",
                       "evidence-labor", "evidence-material", "evidence-other"}
        << QStringList{"labor-automatic", "allocated", "reimbursement-automatic", "cost-entry-automatic",
                       "bonus-ratio"};
    // Here labor and material come from the service, so their typed inputs are hidden, and so are
    // the evidence lists for labor and other costs. This is the tenant the worked example needs,
    // with its allocated cost and bonus.
    QTest::newRow("the full set") << settlementBonusTenant
                                  << QStringList{"allocated",
                                                 "labor-automatic",
                                                 "material-automatic",
                                                 "payment-automatic",
                                                 "reimbursement-automatic",
                                                 "cost-entry-automatic",
                                                 "other",
                                                 "bonus-ratio",
                                                 "bonus-total"}
                                  << QStringList{"labor", "material", "evidence-labor", "evidence-other"};
}

// Checks the parts of one row, then goes further for the labor cost, which is typed, automatic or
// absent depending on the tenant. The two conditional blocks choose their case by what the form
// shows, so a row without labor skips both.
void TestDesktopProjectSettlementPage::fieldsFollowTheTenant()
{
    QFETCH(QStringList, tenant);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);

    SettlementPageWorld world(tenant);
    Page *page = world.openTab(world.options());
    // Visibility is read only after the page has settled, as the fields are not final before that.
    QVERIFY(SettlementPageWorld::settled(page));
    for (const QString &part : shown) {
        QVERIFY2(world.shows(part), qPrintable(part));
    }
    for (const QString &part : hidden) {
        QVERIFY2(!world.shows(part), qPrintable(part));
    }
    // A typed cost is hinted by its label; an automatic one waits for a project.
    if (auto *labor = world.find<DesktopTextInput>(QStringLiteral("project-settlement-labor-input"));
        labor && world.shows(QStringLiteral("labor"))) {
        QCOMPARE(labor->lineEdit()->placeholderText(), QStringLiteral("请输入人工成本"));
    }
    // Without a project the automatic cost reads 0.00 and its message tells why. The pick must
    // both bring the amount and clear the message, or the hint would stand under a real cost.
    if (world.shows(QStringLiteral("labor-automatic"))) {
        QCOMPARE(selectText(world, QStringLiteral("labor-automatic")), QStringLiteral("0.00"));
        QCOMPARE(world.field(QStringLiteral("labor-automatic"))->message(),
                 QStringLiteral("选择项目后可查看成本明细"));
        QVERIFY(world.pickProject(page, QStringLiteral("1001")));
        QCOMPARE(selectText(world, QStringLiteral("labor-automatic")), QStringLiteral("352.40"));
        QCOMPARE(world.field(QStringLiteral("labor-automatic"))->message(), QString());
    }
    // isVisibleTo asks whether the section would show inside the window, so the answer doesn't
    // depend on the window itself being on screen. The widget and the page's own answer must agree
    // for every tenant.
    QCOMPARE(world.find<QWidget>(QStringLiteral("project-settlement-section-evidence"))
                 ->isVisibleTo(world.window.get()),
             page->hasEvidenceSection());
}

// Follows one set of numbers through the preview. 3% of 888.88 is 26.6664, shown as 26.67. With
// the project's 728.70 of automatic costs and the other cost of 10 the total is 765.37, which
// leaves a profit of 123.51, or 13.90% of the receivable. The bonus is 5% of that profit, 6.1755,
// shown as 6.18.
void TestDesktopProjectSettlementPage::workedExampleOnTheForm()
{
    SettlementPageWorld world(settlementBonusTenant);
    Page *page = world.openTab(world.options());
    QVERIFY(fillWorkedExample(world, page));
    QCOMPARE(world.readonlyText(QStringLiteral("capitals")), QStringLiteral("捌佰捌拾捌元捌角捌分"));
    QCOMPARE(selectText(world, QStringLiteral("allocated")), QStringLiteral("待摊费用 (3.00%) · 26.67"));
    QCOMPARE(world.readonlyText(QStringLiteral("total-cost")), QStringLiteral("¥ 765.37"));
    QCOMPARE(world.readonlyText(QStringLiteral("profit")), QStringLiteral("¥ 123.51"));
    QCOMPARE(world.field(QStringLiteral("profit"))->label(), QStringLiteral("利润预测"));
    QCOMPARE(world.readonlyText(QStringLiteral("profit-rate")), QStringLiteral("13.90%"));
    QCOMPARE(selectText(world, QStringLiteral("bonus-ratio")), QStringLiteral("项目奖金比例 (5.00%)"));
    QCOMPARE(world.readonlyText(QStringLiteral("bonus-total")), QStringLiteral("¥ 6.18"));

    // The preview adds what the inputs read, as the form reads them: a negative cost lowers the
    // total, text that is no number counts 0, half a cent counts the cent above (the checks of the
    // submit still refuse what they refuse).
    const QList<std::pair<QString, QString>> others{{QStringLiteral("-5"), QStringLiteral("¥ 750.37")},
                                                    {QStringLiteral("abc"), QStringLiteral("¥ 755.37")},
                                                    {QStringLiteral("1e1"), QStringLiteral("¥ 765.37")},
                                                    {QStringLiteral("1,0.005"), QStringLiteral("¥ 765.38")},
                                                    {QStringLiteral("10"), QStringLiteral("¥ 765.37")}};
    // The last pair types 10 again, so the checks after the loop start from the worked example.
    for (const auto &[other, total] : others) {
        page->type(Typed::other, other);
        QCOMPARE(world.readonlyText(QStringLiteral("total-cost")), total);
    }

    // A loss is told as such; no receivable leaves the rate to be worked out.
    page->type(Typed::receivable, QStringLiteral("500"));
    QCOMPARE(world.field(QStringLiteral("profit"))->label(), QStringLiteral("亏损预测"));
    // With an empty receivable there is nothing to divide the profit by, so the rate shows a text
    // in place of a number, and the amount in capitals is empty too.
    page->type(Typed::receivable, QString());
    QCOMPARE(world.readonlyText(QStringLiteral("profit-rate")), QStringLiteral("待计算"));
    QCOMPARE(world.readonlyText(QStringLiteral("capitals")), QString());
}

// The rows give a keyword and the keys of the projects that must remain, in the order the picker
// lists them.
void TestDesktopProjectSettlementPage::pickerFiltersByNameAndClient_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("kept");

    // Project 1 matches by its name "ABC Plaza" and project 2 by its client "Abc Ltd", so both
    // fields are searched and case is ignored. Project 3 has the letters in neither.
    QTest::newRow("lower case over name and client") << "abc" << QStringList{"1", "2"};
    // A keyword of blanks counts as no keyword. Taken literally, three blanks would match none of
    // the three projects.
    QTest::newRow("blanks keep all") << "   " << QStringList{"1", "2", "3"};
    QTest::newRow("no match") << "zzz" << QStringList{};
}

// Filters the open picker, compares the keys left, and then cancels, which must leave the page
// without a project.
void TestDesktopProjectSettlementPage::pickerFiltersByNameAndClient()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, kept);

    SettlementPageWorld world(
        settlementBonusTenant,
        seedWithProjects({settlementProjectRecord(1, "ABC Plaza", "远景置业", "王工", 0, 0, 0, 0, 0),
                          settlementProjectRecord(2, "城西管网", "Abc Ltd", "李工", 0, 0, 0, 0, 0),
                          settlementProjectRecord(3, "滨江改造", "华东建设", "李工", 0, 0, 0, 0, 0)}));
    Page *page = world.openTab(world.options());
    page->openProjectPicker();
    DesktopPickerDialog *picker = nullptr;
    // The picker opens some time after the call. The condition stores the pointer as it tests it,
    // so picker is set once the wait succeeds.
    QVERIFY(waitUntil(
        [&] { return (picker = world.picker(QStringLiteral("settlement-project-picker"))) != nullptr; }));
    picker->setKeyword(keyword);
    QStringList shown;
    for (const DesktopPickerEntry &entry : picker->shownEntries()) {
        shown.append(entry.key);
    }
    QCOMPARE(shown, kept);
    // Only the keyword that matches nothing gets here: an empty list must be explained by a text.
    if (kept.isEmpty()) {
        auto *empty = world.find<QLabel>(QStringLiteral("settlement-project-picker-empty"));
        QVERIFY(empty);
        QCOMPARE(empty->text(), QStringLiteral("暂无匹配项目"));
    }
    picker->cancel();
    QVERIFY(waitUntil([&] { return !world.picker(QStringLiteral("settlement-project-picker")); }));
    QVERIFY(!page->selectedProject());
}

// Picks the same project twice, once per tenant, with something entered in between. The costs
// belong to the project that was picked, so the page does not compare the old and the new one
// before it clears them.
void TestDesktopProjectSettlementPage::anyPickStartsTheCostsAfresh()
{
    // The manual tenant's typed costs and files, and the bonus tenant's lines, go with any pick, the
    // same project too.
    SettlementPageWorld manual(settlementManualTenant);
    Page *typedPage = manual.openTab(manual.options());
    QVERIFY(manual.pickProject(typedPage, QStringLiteral("1001")));
    typedPage->type(Typed::labor, QStringLiteral("100"));
    typedPage->type(Typed::material, QStringLiteral("50"));
    typedPage->type(Typed::receivable, QStringLiteral("900"));
    // The file is handed straight to the page as already picked, without the file picker. It must
    // have finished uploading before the second pick, so that the test sees a complete row go
    // away.
    typedPage->addEvidence(Kind::labor,
                           {{manual.file(QStringLiteral("签认单.pdf")).path, QStringLiteral("签认单.pdf"), 28,
                             DesktopPickedFileStatus::ready, std::nullopt}});
    QVERIFY(waitUntil([&] { return !typedPage->evidence(Kind::labor)->isRunning(); }));
    QCOMPARE(typedPage->evidence(Kind::labor)->rows().size(), 1);
    QVERIFY(manual.pickProject(typedPage, QStringLiteral("1001")));
    QCOMPARE(typedPage->typedText(Typed::labor), QString());
    QCOMPARE(typedPage->typedText(Typed::material), QString());
    // The receivable is not one of the costs, so it outlives the pick while labor and material are
    // emptied.
    QCOMPARE(typedPage->typedText(Typed::receivable), QStringLiteral("900"));
    QVERIFY(typedPage->evidence(Kind::labor)->rows().isEmpty());

    SettlementPageWorld bonus(settlementBonusTenant);
    Page *bonusPage = bonus.openTab(bonus.options());
    QVERIFY(fillWorkedExample(bonus, bonusPage));
    bonusPage->addBonusLine();
    QCOMPARE(bonusPage->bonusLines().size(), 1);
    // For the bonus tenant the second pick drops the bonus line and the typed other cost of 10.
    QVERIFY(bonus.pickProject(bonusPage, QStringLiteral("1001")));
    QVERIFY(bonusPage->bonusLines().isEmpty());
    QCOMPARE(bonusPage->typedText(Typed::other), QString());
}

// Sets a failure that happens once against one that stays. In the first world opening the picker
// reads the list again and gets it; in the second the new read fails as well, and the page has to
// tell it.
void TestDesktopProjectSettlementPage::failedProjectLoadReloadsWithForce()
{
    SettlementPageWorld world(settlementBonusTenant);
    // This fault answers one request and is then spent. It meets the load made while the page
    // opens, and the next read goes through.
    world.service.fixture.service.fault(
        "GET", "/erp/selector/project/data-scope/options",
        Fault::reply(ServiceReply(ServiceBody::envelope(500, "项目读取失败"))));
    Page *page = world.openTab(world.options());
    QCOMPARE(page->controller()->projectError().value_or(QString()), QStringLiteral("项目读取失败"));
    // The failed list is read again as the picker opens.
    QVERIFY(world.pickProject(page, QStringLiteral("1001")));

    world.service.fixture.service.fault(
        "GET", "/erp/selector/project/data-scope/options",
        Fault::reply(ServiceReply(ServiceBody::envelope(500, "项目读取失败"))).persistent());
    SettlementPageWorld failing(settlementBonusTenant);
    // A persistent fault also answers the read made by opening the picker. The user then gets the
    // service's own message as a notice and no empty picker.
    failing.service.fixture.service.fault(
        "GET", "/erp/selector/project/data-scope/options",
        Fault::reply(ServiceReply(ServiceBody::envelope(500, "项目读取失败"))).persistent());
    Page *refused = failing.openTab(failing.options());
    refused->openProjectPicker();
    QVERIFY(waitUntil([&] { return refused->errorNotice().has_value(); }));
    QCOMPARE(*refused->errorNotice(), QStringLiteral("项目读取失败"));
    // Checked after the notice has come, since before that a missing picker could just mean it had
    // not opened yet.
    QVERIFY(!failing.picker(QStringLiteral("settlement-project-picker")));
}

// Goes from a bonus of 6.18, where lines may be added and users chosen, to a profit of exactly 0,
// where the lines, the button and the ratio all have to give way.
void TestDesktopProjectSettlementPage::bonusLinesFollowTheProfit()
{
    SettlementPageWorld world(settlementBonusTenant);
    Page *page = world.openTab(world.options());
    QVERIFY(fillWorkedExample(world, page));
    auto *add = world.find<DesktopButton>(QStringLiteral("project-settlement-bonus-add"));
    QVERIFY(add && add->isEnabled());
    page->addBonusLine();
    // The user picker is opened for a line by its index, so the line must have been added first.
    page->openBonusUsers(0);
    DesktopPickerDialog *users = nullptr;
    QVERIFY(waitUntil([&] {
        return (users = world.picker(QStringLiteral("project-settlement-bonus-user-picker"))) != nullptr;
    }));
    QCOMPARE(users->entries().size(), 2);
    QCOMPARE(users->entries().at(0).title, QStringLiteral("张三 · 工程部"));
    // A user without a department is offered by name alone and shown as waiting for one.
    QCOMPARE(users->entries().at(1).title, QStringLiteral("lisi"));
    users->tap(QStringLiteral("1"));
    // The chosen user arrives on the line after the tap, hence the wait. The select then adds a
    // text to the name for the missing department, which a submit refuses later on.
    QVERIFY(waitUntil([&] { return page->bonusLines().at(0).user.has_value(); }));
    QCOMPARE(selectText(world, QStringLiteral("bonus-user-") + QString::number(0)),
             QStringLiteral("lisi · 部门待补充"));

    // No profit, no bonus: the lines go at once and the ratio waits for a profit.
    // 761.55 less its 22.85 allocated and the 738.70 of costs leaves nothing.
    page->type(Typed::receivable, QStringLiteral("761.55"));
    // Read without waiting, so the lines must be gone by the time type returns.
    QVERIFY(page->bonusLines().isEmpty());
    QVERIFY(!add->isEnabled());
    QCOMPARE(world.field(QStringLiteral("bonus-ratio"))->message(), QStringLiteral("利润大于 0 后可选择"));
    auto *description = world.find<QWidget>(QStringLiteral("project-settlement-section-bonus"))
                            ->findChild<QLabel *>(QStringLiteral("desktop-form-section-description"));
    QCOMPARE(description->text(), QStringLiteral("当前奖金为 0，无需分配。"));
    // The call goes around the disabled button: the page itself has to refuse a line while there
    // is no bonus.
    page->addBonusLine();
    QVERIFY(page->bonusLines().isEmpty());
}

// A step is a small script split at the colons. "none" leaves the form empty, "receivable:x" and
// "other:x" type x over the worked example, and "line:u:a" adds a bonus line for the user at index
// u with the amount a.
void TestDesktopProjectSettlementPage::checksTellTheFirstFault_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("message");

    QTest::newRow("no project") << "none"
                                << "请选择项目名称";
    QTest::newRow("blank receivable") << "receivable:"
                                      << "请输入最终应收金额";
    // Text that is no number gets the same message as 0 or a negative amount here, while the costs
    // below have a message of their own for it.
    QTest::newRow("receivable abc") << "receivable:abc"
                                    << "最终应收金额必须大于 0";
    QTest::newRow("receivable 0") << "receivable:0"
                                  << "最终应收金额必须大于 0";
    QTest::newRow("receivable -5") << "receivable:-5"
                                   << "最终应收金额必须大于 0";
    // The form counts every amount in cents: what rounds to nothing is no receivable.
    QTest::newRow("receivable below half a cent") << "receivable:0.004"
                                                  << "最终应收金额必须大于 0";
    // This also pins the order of the checks. With abc counted as 0 the profit is 133.51 and a
    // bonus of 6.68 is open with no line to take it, yet the fault in the cost is told first.
    QTest::newRow("other cost that is no amount") << "other:abc"
                                                  << "成本金额须为数字";
    QTest::newRow("negative other cost") << "other:-1"
                                         << "成本金额不能小于 0";
    // With nothing after the colon the line gets neither user nor amount, and the missing user is
    // told first.
    QTest::newRow("a line without a user") << "line:"
                                           << "请选择奖金分配人员";
    // The user at index 1 has no department. The amount is exactly the bonus of 6.18, so the
    // department is the only thing left to refuse.
    QTest::newRow("a user without a department") << "line:1:6.18"
                                                 << "奖金分配人员缺少部门信息";
    QTest::newRow("a line's amount that is no amount") << "line:0:abc"
                                                       << "奖金分配金额须为数字";
    QTest::newRow("a line of 0") << "line:0:0"
                                 << "奖金分配金额必须大于 0";
    // The lines must add up to the bonus to the cent: 6.18 less 6.16 leaves 0.02, and the message
    // names the difference. The next row goes past the bonus by 0.01.
    QTest::newRow("two cents missing") << "line:0:6.16"
                                       << "奖金金额未分配完毕，还差 0.02 元";
    QTest::newRow("one cent over") << "line:0:6.19"
                                   << "已分配超过奖金总额，多出 0.01 元";
}

// Brings the form into the state of the row, submits, and expects the message and nothing more: no
// confirmation, no save, no request at all.
void TestDesktopProjectSettlementPage::checksTellTheFirstFault()
{
    QFETCH(QString, step);
    QFETCH(QString, message);

    SettlementPageWorld world(settlementBonusTenant);
    Page *page = world.openTab(world.options());
    // Splitting "receivable:" still yields two parts, the second one empty, so at(1) is valid and
    // types an empty text.
    const QStringList parts = step.split(QLatin1Char(':'));
    if (parts.first() != QLatin1String("none")) {
        QVERIFY(fillWorkedExample(world, page));
    }
    if (parts.first() == QLatin1String("receivable")) {
        page->type(Typed::receivable, parts.at(1));
    } else if (parts.first() == QLatin1String("other")) {
        page->type(Typed::other, parts.at(1));
    } else if (parts.first() == QLatin1String("line")) {
        page->addBonusLine();
        // "line:" has two parts and stays a bare line; a row with a user and an amount has three.
        if (parts.size() > 2) {
            // users() is filled by the load, so it has to finish before an index is taken from it.
            // An index past the end would stop the test at the assertion in at().
            awaitOutcome(page->controller()->loadUsers());
            page->chooseBonusUser(0, page->controller()->users().at(parts.at(1).toInt()));
            page->typeBonusAmount(0, parts.at(2));
        }
    }
    // Taken after the loads above are done. The same number after the refusal shows that the
    // checks run on the form alone, without asking the service.
    const std::size_t before = world.service.requests();
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return page->errorNotice().has_value(); }));
    QCOMPARE(*page->errorNotice(), message);
    QVERIFY(!world.dialog(QStringLiteral("project-settlement-confirm")));
    QCOMPARE(creates(world.service), std::size_t(0));
    QCOMPARE(world.service.requests(), before);
}

// Walks the whole way of a new settlement: a valid form, a cancelled confirmation, a second one
// that is accepted, and then the body that was sent. The confirmation shows amounts for reading,
// while the body carries them as plain decimal text.
void TestDesktopProjectSettlementPage::submitConfirmsThenSaves()
{
    SettlementPageWorld world(settlementBonusTenant);
    int submitted = 0;
    DesktopProjectSettlementPageOptions options = world.options();
    // Counts the calls of the callback, so that a submit reported twice, or reported on the
    // cancelled attempt, is caught below.
    options.onSubmitted = [&submitted] { ++submitted; };
    Page *page = world.openTab(std::move(options));
    QVERIFY(fillWorkedExample(world, page));
    awaitOutcome(page->controller()->loadUsers());
    page->addBonusLine();
    page->chooseBonusUser(0, page->controller()->users().at(0));
    // The single line takes the whole bonus of 6.18; less would be refused before the confirmation
    // opens.
    page->typeBonusAmount(0, QStringLiteral("6.18"));
    page->type(Typed::remark, QStringLiteral("  年终结算  "));

    // A cancelled confirmation sends nothing.
    page->requestSubmit();
    QVERIFY(world.answerConfirmation(false));
    // The first dialog must be gone before the second submit, or the next search by name could
    // find the old one.
    QVERIFY(waitUntil([&] { return !world.dialog(QStringLiteral("project-settlement-confirm")); }));
    QCOMPARE(creates(world.service), std::size_t(0));

    page->requestSubmit();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil(
        [&] { return (question = world.dialog(QStringLiteral("project-settlement-confirm"))) != nullptr; }));
    QCOMPARE(question->title(), QStringLiteral("确认提交"));
    QStringList rows;
    for (QLabel *label : question->findChildren<QLabel *>()) {
        // Keeps only the labels inside the confirmation's own rows, told by the object name of
        // their parent, and leaves out the title and the button texts. Names and values then
        // follow each other in the order they are laid out.
        if (!label->text().isEmpty() &&
            label->parent()->objectName().startsWith(QStringLiteral("project-settlement-confirm-"))) {
            rows.append(label->text());
        }
    }
    QCOMPARE(rows, (QStringList{"项目名称", "滨江改造", "最终应收", "¥ 888.88", "总成本", "¥ 765.37", "利润",
                                "¥ 123.51", "奖金总额", "¥ 6.18"}));
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return page->successNotice().has_value(); }));
    QCOMPARE(*page->successNotice(), QStringLiteral("项目结算已提交"));
    QCOMPARE(submitted, 1);
    const std::vector<nlohmann::ordered_json> created = world.service.routes->created(false);
    QCOMPARE(created.size(), std::size_t(1));
    const nlohmann::ordered_json &body = created.front();
    QCOMPARE(body["projectId"].get<std::string>(), std::string("1001"));
    // Amounts travel as text with two decimals, so the typed 10 goes as 10.00, and the 5% ratio
    // goes as the fraction 0.05. The blanks around the remark are cut off.
    QCOMPARE(body["finalReceivableAmount"].get<std::string>(), std::string("888.88"));
    QCOMPARE(body["otherCost"].get<std::string>(), std::string("10.00"));
    QCOMPARE(body["bonusRate"].get<std::string>(), std::string("0.05"));
    QCOMPARE(body["allocatedCost"].get<std::string>(), std::string("26.67"));
    QCOMPARE(body["remark"].get<std::string>(), std::string("年终结算"));
    // This tenant's labor cost is automatic, so the body does not carry it as if it had been
    // typed.
    QVERIFY(!body.contains("laborCost"));
    QCOMPARE(body["bonusItems"].size(), std::size_t(1));
    QCOMPARE(body["bonusItems"][0]["bonusAmount"].get<std::string>(), std::string("6.18"));
    // The line sends the names of the department and the user that were chosen.
    QCOMPARE(body["bonusItems"][0]["deptName"].get<std::string>(), std::string("工程部"));
    QCOMPARE(body["bonusItems"][0]["userName"].get<std::string>(), std::string("张三"));
}

void TestDesktopProjectSettlementPage::subCentAmountsCountAndGoRounded()
{
    SettlementPageWorld world(settlementBonusTenant);
    Page *page = world.openTab(world.options());
    QVERIFY(fillWorkedExample(world, page));
    awaitOutcome(page->controller()->loadUsers());
    // A copy, used for both lines. The same user on two lines does not get in the way of the check
    // on the total.
    const DesktopSettlementUser user = page->controller()->users().at(0);
    // Lines of 5.175 and 1.005 count 5.18 and 1.01: a cent over the bonus of 6.18.
    page->addBonusLine();
    page->chooseBonusUser(0, user);
    page->typeBonusAmount(0, QStringLiteral("5.175"));
    page->addBonusLine();
    page->chooseBonusUser(1, user);
    page->typeBonusAmount(1, QStringLiteral("1.005"));
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return page->errorNotice().has_value(); }));
    QCOMPARE(*page->errorNotice(), QStringLiteral("已分配超过奖金总额，多出 0.01 元"));

    // 1,000.005 goes as 1000.01: allocated 30.00, profit 231.31, bonus 11.57 (from 11.5655).
    page->type(Typed::receivable, QStringLiteral("1,000.005"));
    // The higher receivable still leaves a profit, so the lines stay. The second is removed, and
    // the first alone has to meet the new bonus.
    page->removeBonusLine(1);
    // The bonus of 11.5655 and the typed 11.565 both count as 11.57, so the line settles the bonus
    // although the two raw numbers differ.
    page->typeBonusAmount(0, QStringLiteral("11.565"));
    QCOMPARE(world.readonlyText(QStringLiteral("bonus-total")), QStringLiteral("¥ 11.57"));
    page->requestSubmit();
    QVERIFY(world.answerConfirmation(true));
    QVERIFY(waitUntil([&] { return page->successNotice().has_value(); }));
    const std::vector<nlohmann::ordered_json> created = world.service.routes->created(false);
    QCOMPARE(created.size(), std::size_t(1));
    const nlohmann::ordered_json &body = created.front();
    QCOMPARE(body["finalReceivableAmount"].get<std::string>(), std::string("1000.01"));
    QCOMPARE(body["allocatedCost"].get<std::string>(), std::string("30.00"));
    QCOMPARE(body["bonusItems"].size(), std::size_t(1));
    // The rounded amount is what is sent, not the text as it was typed.
    QCOMPARE(body["bonusItems"][0]["bonusAmount"].get<std::string>(), std::string("11.57"));
}

// The last two columns tell how a ratio is recognised: by its id if it is among the offered ones,
// or else by its name, which is the percentage.
void TestDesktopProjectSettlementPage::storedSettlementRefillsTheForm_data()
{
    QTest::addColumn<QString>("bonusRate");
    QTest::addColumn<QString>("receivable");
    QTest::addColumn<QString>("allocatedCost");
    QTest::addColumn<QString>("bonusRatio");
    QTest::addColumn<QString>("allocatedRatio");

    // The allocated ratio is not stored, it is worked out again: 360.00 of 12000.00 is 3%, an
    // offered ratio with the id 21. The bonus rate of 0.05 is found as the one with the id 11.
    QTest::newRow("an offered ratio") << "0.05"
                                      << "12000.00"
                                      << "360.00"
                                      << "11"
                                      << "21";
    // 600.00 of 12000.00 is 5%, and 0.125 is 12.5%. Neither is on offer, so the form keeps them
    // under their percentage and does not move the stored settlement to another ratio.
    QTest::newRow("ratios offered no more") << "0.125"
                                            << "12000.00"
                                            << "600.00"
                                            << "12.50%"
                                            << "5.00%";
    // A receivable of 0 leaves the allocated ratio to the first offered one.
    QTest::newRow("no receivable") << "0.05"
                                   << "0.00"
                                   << "0.00"
                                   << "11"
                                   << "21";
}

// Puts the values of the row into the first stored settlement, opens it for editing, and compares
// the refilled form with what was stored.
void TestDesktopProjectSettlementPage::storedSettlementRefillsTheForm()
{
    QFETCH(QString, bonusRate);
    QFETCH(QString, receivable);
    QFETCH(QString, allocatedCost);
    QFETCH(QString, bonusRatio);
    QFETCH(QString, allocatedRatio);

    SettlementRoutesSeed seed = settlementTestSeed();
    seed.settlements.front()["bonusRate"] = bonusRate.toStdString();
    seed.settlements.front()["finalReceivableAmount"] = receivable.toStdString();
    seed.settlements.front()["allocatedCost"] = allocatedCost.toStdString();
    // The inner braces hold pairs that begin with a string, which the JSON library reads as one
    // object. The explicit array call keeps it inside a list of one item.
    seed.settlements.front()["bonusItems"] = nlohmann::ordered_json::array({{{"bonusItemId", "1"},
                                                                             {"deptId", "103"},
                                                                             {"deptName", "工程部"},
                                                                             {"userId", "7"},
                                                                             {"userName", "张三"},
                                                                             {"bonusAmount", "88.5"}}});
    SettlementPageWorld world(settlementBonusTenant, seed);
    DesktopProjectSettlementPageOptions options = world.options();
    options.editBusinessId = QStringLiteral("7201");
    Page *page = world.openTab(std::move(options));
    // The fields are filled by the load of the record, so none of them is read before it has
    // arrived.
    QVERIFY(waitUntil([&] { return page->hasStoredRecord(); }));
    QCOMPARE(page->selectedProject()->projectId, QStringLiteral("1002"));
    QCOMPARE(*page->settlementDate(), QDate(2026, 11, 20));
    QCOMPARE(page->typedText(Typed::receivable), receivable);
    QCOMPARE(page->typedText(Typed::remark), QStringLiteral("首次结算"));
    // With a receivable of 0 no share can be worked out from the allocated cost, so the ratio is
    // empty at first.
    if (receivable == QLatin1String("0.00")) {
        QVERIFY(!page->allocatedRatio());
        // The next change of the controller takes the first offered ratio.
        awaitOutcome(page->controller()->loadUsers());
    }
    // A ratio that is no longer offered has an empty id and is known by its name. A missing ratio
    // gives a text of its own, so the comparison fails readably.
    const auto keyOrName = [](const std::optional<DesktopSettlementRatio> &ratio) {
        return !ratio ? QStringLiteral("<none>") : ratio->id.isEmpty() ? ratio->name : ratio->id;
    };
    QCOMPARE(keyOrName(page->bonusRatio()), bonusRatio);
    QCOMPARE(keyOrName(page->allocatedRatio()), allocatedRatio);
    // Left out for a receivable of 0, which leaves no profit to pay a bonus from. In the other
    // rows the stored 88.5 comes back with two decimals, as 88.50.
    if (receivable != QLatin1String("0.00")) {
        QCOMPARE(page->bonusLines().size(), 1);
        QCOMPARE(page->bonusLines().at(0).amount, QStringLiteral("88.50"));
        QCOMPARE(page->bonusLines().at(0).user->displayName, QStringLiteral("张三"));
    }
}

// A stored settlement that can't be read leaves the form in view with a failure block and its
// retry button. The retry has to fill the form, and the following submit has to update the record
// and not create a second one.
void TestDesktopProjectSettlementPage::failedStoredLoadKeepsTheFormWithItsRetry()
{
    SettlementPageWorld world(settlementManualTenant);
    // The fault is used up by the first read, so the retry gets the record.
    world.service.fixture.service.fault(
        "GET", "/erp/project/settlement/7201",
        Fault::reply(ServiceReply(ServiceBody::envelope(500, "结算读取失败"))));
    DesktopProjectSettlementPageOptions options = world.options();
    options.editBusinessId = QStringLiteral("7201");
    Page *page = world.openTab(std::move(options));
    auto *failure = world.find<QWidget>(QStringLiteral("project-settlement-load-failure"));
    // The pointer is tested inside the condition, so a missing block fails the wait and is not
    // read through.
    QVERIFY(waitUntil([&] { return failure && failure->isVisibleTo(world.window.get()); }));
    QVERIFY(page->frame()->isShowingForm());
    QVERIFY(!page->hasStoredRecord());
    // Nothing is saved for a record that is not there.
    page->requestSubmit();
    // The submit is passed over in silence: the failure block already tells the user what is
    // wrong.
    QVERIFY(!page->errorNotice());
    auto *retry = failure->findChild<DesktopButton *>();
    QVERIFY(retry);
    retry->click();
    QVERIFY(waitUntil([&] { return page->hasStoredRecord(); }));
    QVERIFY(!failure->isVisibleTo(world.window.get()));
    // The stored costs and files fill the form again. Opening a record must not clear them the way
    // a pick by the user does.
    QCOMPARE(page->typedText(Typed::labor), QStringLiteral("1201.00"));
    QCOMPARE(page->typedText(Typed::material), QStringLiteral("350.50"));
    QCOMPARE(page->evidence(Kind::labor)->rows().size(), 2);
    QCOMPARE(page->evidence(Kind::labor)->rows().at(0).name, QStringLiteral("用工签认单.pdf"));

    // The edit saves the stored settlement.
    page->requestSubmit();
    QVERIFY(world.answerConfirmation(true));
    QVERIFY(waitUntil([&] { return page->successNotice().has_value(); }));
    QCOMPARE(*page->successNotice(), QStringLiteral("项目结算已更新"));
    // The request lands among the updates and carries the id of the record. The two files that
    // were already stored go along by their ids, joined with a comma, though nothing was uploaded
    // here.
    const std::vector<nlohmann::ordered_json> updated = world.service.routes->updated(false);
    QCOMPARE(updated.size(), std::size_t(1));
    QCOMPARE(updated.front()["settlementId"].get<std::string>(), std::string("7201"));
    QCOMPARE(updated.front()["laborAttachmentUrl"].get<std::string>(), std::string("901,902"));
}

// Opens the stored record through a resubmission, not through an edit id, and checks both the
// request and the snapshot that is handed to the resubmission.
void TestDesktopProjectSettlementPage::resubmissionRecordsWhatWasSent()
{
    SettlementPageWorld world(settlementManualTenant);
    DesktopProjectSettlementPageOptions options = world.options();
    // Shared with the page, so the test can still read the snapshots after the options have been
    // moved away.
    auto resubmission = std::make_shared<FakeFormResubmission>(QStringLiteral("7201"));
    options.resubmit = resubmission;
    Page *page = world.openTab(std::move(options));
    QVERIFY(waitUntil([&] { return page->hasStoredRecord(); }));
    page->requestSubmit();
    QVERIFY(world.answerConfirmation(true));
    QVERIFY(waitUntil([&] { return page->successNotice().has_value(); }));
    QCOMPARE(*page->successNotice(), QStringLiteral("项目结算已重新提交"));
    QCOMPARE(resubmission->snapshots.size(), 1);
    const Json &sent = resubmission->snapshots.front();
    QCOMPARE(sent["body"]["settlementId"].get<std::string>(), std::string("7201"));
    QCOMPARE(sent["body"]["laborAttachmentUrl"].get<std::string>(), std::string("901,902"));
    // The body joins the file ids into one text, while the snapshot also lists them one by one. A
    // kind without files is an empty list there, not a missing key.
    QCOMPARE(sent["laborAttachments"], Json::array({"901", "902"}));
    QCOMPARE(sent["materialAttachments"], Json::array());
    QCOMPARE(sent["otherAttachments"], Json::array());
}

// Takes the files through their limits and failures in turn: too many, too large, a failed upload,
// and no local path. Each obstacle is cleared before the next one, so the submit at the end can go
// through.
void TestDesktopProjectSettlementPage::evidenceFiles()
{
    SettlementPageWorld world(settlementManualTenant);
    Page *page = world.openTab(world.options());
    QVERIFY(world.pickProject(page, QStringLiteral("1001")));
    page->type(Typed::receivable, QStringLiteral("1000"));
    AttachmentListModel *labor = page->evidence(Kind::labor);

    // Three, then four picked: two are kept.
    world.picks->answers = {{world.file(QStringLiteral("a.pdf")), world.file(QStringLiteral("b.pdf")),
                             world.file(QStringLiteral("c.pdf"))},
                            {world.file(QStringLiteral("d.pdf")), world.file(QStringLiteral("e.pdf")),
                             world.file(QStringLiteral("f.pdf")), world.file(QStringLiteral("g.pdf"))}};
    page->browseEvidence(Kind::labor);
    // Waits for the rows and for the uploads to stop: the rows are there before their files have
    // gone up.
    QVERIFY(waitUntil([&] { return labor->rows().size() == 3 && !labor->isRunning(); }));
    page->browseEvidence(Kind::labor);
    QVERIFY(waitUntil([&] { return labor->rows().size() == 5 && !labor->isRunning(); }));
    QCOMPARE(page->errorNotice().value_or(QString()), QStringLiteral("最多上传 5 个附件，已保留前 2 个文件"));
    // A full kind is refused before the picker opens.
    const int openings = world.picks->openings;
    page->browseEvidence(Kind::labor);
    QVERIFY(waitUntil([&] { return page->errorNotice() == QStringLiteral("最多上传 5 个附件"); }));
    QCOMPARE(world.picks->openings, openings);
    QVERIFY(labor->allReady());

    // A file over the limit stays with its text and blocks the save.
    AttachmentListModel *material = page->evidence(Kind::material);
    // 25 MB is above the 20 MB that the message names.
    world.picks->answers = {{world.file(QStringLiteral("大图.png"), 25LL * 1024 * 1024)}};
    page->browseEvidence(Kind::material);
    QVERIFY(waitUntil([&] { return material->rows().size() == 1 && !material->isRunning(); }));
    QCOMPARE(material->rows().at(0).status, UploadStatus::overLimit);
    QCOMPARE(AttachmentListModel::statusText(material->rows().at(0)),
             material->rows().at(0).errorText.value_or(QString()));
    page->requestSubmit();
    QVERIFY(waitUntil(
        [&] { return page->errorNotice() && page->errorNotice()->contains(QStringLiteral("20MB")); }));
    // Removed because the file would go on blocking every later submit of this test.
    material->remove(material->rows().at(0).id);

    // A failed upload asks for a retry and blocks the save with its text.
    world.service.fixture.service.fault("POST", "/resource/oss/upload",
                                        Fault::reply(ServiceReply(ServiceBody::envelope(500, "存储不可用"))));
    AttachmentListModel *other = page->evidence(Kind::other);
    world.picks->answers = {{world.file(QStringLiteral("其他.pdf"))}};
    page->browseEvidence(Kind::other);
    QVERIFY(waitUntil([&] { return other->rows().size() == 1 && !other->isRunning(); }));
    QCOMPARE(other->rows().at(0).status, UploadStatus::failed);
    QCOMPARE(page->errorNotice().value_or(QString()), QStringLiteral("附件上传失败，请重试"));
    page->requestSubmit();
    // This text differs from the notice of the upload itself, which ends in a request to retry.
    // Waiting for the exact text shows that the submit has answered and the old notice is not read
    // again.
    QVERIFY(waitUntil([&] { return page->errorNotice() == QStringLiteral("附件上传失败"); }));
    page->retryEvidence(Kind::other);
    QVERIFY(waitUntil([&] { return other->allReady() && !other->isRunning(); }));

    // A picked file without a local path is told so.
    world.picks->noLocalPath = true;
    page->browseEvidence(Kind::other);
    QVERIFY(
        waitUntil([&] { return page->errorNotice() == QStringLiteral("所选文件没有可用于上传的本地路径"); }));

    page->requestSubmit();
    QVERIFY(world.answerConfirmation(true));
    QVERIFY(waitUntil([&] { return page->successNotice().has_value(); }));
    const nlohmann::ordered_json body = world.service.routes->created(false).front();
    // The five labor files went up and are sent as five ids. The material kind is empty again and
    // its key is left out, while the file that needed a retry is sent like any other.
    QCOMPARE(
        QString::fromStdString(body["laborAttachmentUrl"].get<std::string>()).split(QLatin1Char(',')).size(),
        5);
    QVERIFY(!body.contains("materialAttachmentUrl"));
    QVERIFY(body.contains("otherAttachmentUrl"));
}

// Removes a file in the middle of its upload and picks another. The page must neither lock the
// list nor let the removed file slip into the settlement.
void TestDesktopProjectSettlementPage::evidenceStaysUsableWhileItUploads()
{
    SettlementPageWorld world(settlementManualTenant);
    Page *page = world.openTab(world.options());
    QVERIFY(world.pickProject(page, QStringLiteral("1001")));
    page->type(Typed::receivable, QStringLiteral("1000"));
    AttachmentListModel *labor = page->evidence(Kind::labor);
    auto *queue = world.find<DesktopAttachmentQueue>(QStringLiteral("project-settlement-evidence-labor"));
    QVERIFY(queue);

    // The delay holds the first upload open, so that the steps below happen while it is still
    // running. Without it the file could be done before it is removed.
    world.service.fixture.service.fault("POST", "/resource/oss/upload", Fault::delay(400));
    world.picks->answers = {{world.file(QStringLiteral("a.pdf"))}, {world.file(QStringLiteral("b.pdf"))}};
    page->browseEvidence(Kind::labor);
    QVERIFY(waitUntil([&] { return labor->rows().size() == 1 && labor->isUploading(); }));
    // While a goes up the kind stays open: a is removed and b picked, which waits for its turn.
    QVERIFY(queue->isQueueEnabled());
    page->removeEvidence(Kind::labor, labor->rows().at(0).id);
    // The row goes at once and does not wait for the running upload to end.
    QVERIFY(labor->rows().isEmpty());
    page->browseEvidence(Kind::labor);
    QVERIFY(waitUntil([&] { return labor->rows().size() == 1; }));
    QCOMPARE(labor->rows().at(0).name, QStringLiteral("b.pdf"));
    // The new file says it is waiting, since the upload of the removed one still has its turn.
    QCOMPARE(AttachmentListModel::statusText(labor->rows().at(0)), QStringLiteral("待上传"));
    QVERIFY(waitUntil([&] { return !labor->isRunning(); }));
    QCOMPARE(labor->rows().size(), 1);
    QVERIFY(labor->allReady());
    // Both files were sent to the service, the removed one too. What matters is the body below,
    // which must hold the id of the second file alone.
    QCOMPARE(world.service.fixture.service.requestCount("POST", "/resource/oss/upload"), std::size_t(2));

    page->requestSubmit();
    QVERIFY(world.answerConfirmation(true));
    QVERIFY(waitUntil([&] { return page->successNotice().has_value(); }));
    const nlohmann::ordered_json body = world.service.routes->created(false).front();
    QCOMPARE(QString::fromStdString(body["laborAttachmentUrl"].get<std::string>()),
             labor->rows().at(0).ossId.value_or(QString()));
}

// Opens the dialog twice: first without the right to submit, and closed untouched, then with the
// right and a change, where closing has to ask first. Both end in false, as nothing was submitted.
void TestDesktopProjectSettlementPage::dialogRightsAndCloseGuard()
{
    SettlementPageWorld world(settlementBonusTenant);
    // The outcome is shared with the dialog, which fills it when it closes, so the test can wait
    // for the end without touching the page again.
    auto refusedOutcome = std::make_shared<Outcome<bool>>();
    Page *refused = world.openDialog(world.controller(), refusedOutcome, [] { return false; });
    QVERIFY(refused);
    QCOMPARE(refused->dialogFrame()->title(), QStringLiteral("新增项目结算"));
    QVERIFY(!refused->dialogFrame()->confirmButton()->isEnabled());
    // Untouched, it closes at once.
    refused->dialogFrame()->cancelButton()->click();
    QVERIFY(waitUntil([&] { return refusedOutcome->done; }));
    QCOMPARE(refusedOutcome->value, std::optional<bool>(false));

    auto outcome = std::make_shared<Outcome<bool>>();
    Page *page = world.openDialog(world.controller(), outcome, [] { return true; });
    QVERIFY(page);
    QVERIFY(page->dialogFrame()->confirmButton()->isEnabled());
    // The preview and the remark follow the editor in the dialog.
    QVERIFY(world.shows(QStringLiteral("profit")));
    QVERIFY(world.shows(QStringLiteral("remark")));
    // A picked project is enough to count as a change, so the cancel button below leads to the
    // question and not straight to the end.
    QVERIFY(world.pickProject(page, QStringLiteral("1001")));
    page->dialogFrame()->cancelButton()->click();
    DesktopModalDialog *discard = nullptr;
    QVERIFY(waitUntil(
        [&] { return (discard = world.dialog(QStringLiteral("desktop-form-discard-dialog"))) != nullptr; }));
    QCOMPARE(discard->title(), QStringLiteral("放弃新增项目结算？"));
    QCOMPARE(discard->confirmButton()->text(), QStringLiteral("放弃修改并关闭"));
    // Confirming the question gives up the input and closes the form dialog too, which then ends
    // with false.
    discard->confirmButton()->click();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(outcome->value, std::optional<bool>(false));
}

// The dialog closes once the settlement is submitted: its success text is told in a toast.
void TestDesktopProjectSettlementPage::dialogTellsTheSubmittedSettlement()
{
    SettlementPageWorld world(settlementBonusTenant);
    auto outcome = std::make_shared<Outcome<bool>>();
    Page *page = world.openDialog(world.controller(), outcome, [] { return true; });
    QVERIFY(page);
    QVERIFY(fillWorkedExample(world, page));
    awaitOutcome(page->controller()->loadUsers());
    page->addBonusLine();
    page->chooseBonusUser(0, page->controller()->users().at(0));
    page->typeBonusAmount(0, QStringLiteral("6.18"));
    page->requestSubmit();
    QVERIFY(world.answerConfirmation(true));
    // From here on the test reads the outcome and the main window, not the page, since the dialog
    // that held the page has closed. True sets a submitted settlement apart from a cancelled one.
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(outcome->value, std::optional<bool>(true));
    QVERIFY(toastEndingIn(world.window.get(), QStringLiteral("项目结算已提交")));
}

// The shown column is a run of label texts joined with a bar, as the test joins them, so it checks
// their order as well as their words.
void TestDesktopProjectSettlementPage::costDetailDialogStates_data()
{
    QTest::addColumn<QString>("costType");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");

    QTest::newRow("lines") << "material" << false << "材料成本明细"
                           << "辅材领用|领料出库 · 演示管理员 · 已通过|¥ 150.50|成本来源|领料出库|¥ 50.00";
    QTest::newRow("none") << "payment" << false << "付款金额明细"
                          << "暂无明细";
    // The dialog tells its own text and not the message the service sent with the failure.
    QTest::newRow("a failed load") << "labor" << true << "人工成本明细"
                                   << "成本明细加载失败，请关闭后重试";
}

// Opens the detail of one cost and waits for its final state, whether lines, an empty text or a
// failure, and then closes it with its only named action.
void TestDesktopProjectSettlementPage::costDetailDialogStates()
{
    QFETCH(QString, costType);
    QFETCH(bool, fails);
    QFETCH(QString, title);
    QFETCH(QString, shown);

    SettlementPageWorld world(settlementBonusTenant);
    Page *page = world.openTab(world.options());
    // Before a project there is no detail to see.
    page->openCostDetail(costType);
    QVERIFY(!world.dialog<QWidget>(QStringLiteral("settlement-cost-detail")));
    QVERIFY(world.pickProject(page, QStringLiteral("1001")));
    // Laid on the route just before the dialog opens, so the project itself is picked without
    // trouble and only the detail fails.
    if (fails) {
        world.service.fixture.service.fault(
            "GET", "/erp/project/settlement/project/1001/cost-detail",
            Fault::reply(ServiceReply(ServiceBody::envelope(500, "明细读取失败"))));
    }
    page->openCostDetail(costType);
    QWidget *dialog = nullptr;
    QVERIFY(waitUntil([&] {
        return (dialog = world.dialog<QWidget>(QStringLiteral("settlement-cost-detail"))) != nullptr;
    }));
    // The dialog is there before its details are, so its texts are read again until the expected
    // ones turn up. contains is used because the title and the button are among the texts as well.
    QVERIFY(waitUntil([&] {
        const QString texts = shownTexts(dialog).join(QLatin1Char('|'));
        if (!texts.contains(shown)) {
            // Written on every round that does not match, so a test that runs out of time leaves
            // the texts it last saw in the log.
            qWarning("shown (%d labels, visible %d): %s", int(dialog->findChildren<QLabel *>().size()),
                     int(dialog->isVisible()), qPrintable(texts));
            return false;
        }
        return true;
    }));
    // The widget found by name is the outer one; the title and the button belong to the modal
    // dialog inside it.
    auto *modal = dialog->findChild<DesktopModalDialog *>();
    QCOMPARE(modal->title(), title);
    QCOMPARE(modal->confirmButton()->text(), QStringLiteral("关闭"));
    modal->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.dialog<QWidget>(QStringLiteral("settlement-cost-detail")); }));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included here, after the class. Without it the program would not link.
APP_TEST_MAIN(TestDesktopProjectSettlementPage)
#include "test_desktop_project_settlement_page.moc"
