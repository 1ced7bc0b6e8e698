/*
 * Opens the settlement list page over a local service and uses it as a person would: ticking rows,
 * pressing buttons and reading the texts on screen. The world holds the page, its controller and
 * the column policy, and it records the create and edit calls the page makes. Changing the policy
 * has an effect once setInputs hands it to the page. Dialogs and reloads finish later than the
 * click that caused them, so the tests wait for a visible sign before they compare. A delete is
 * checked at both ends, in the reloaded list and in the service's records.
 */
#include "core/async/ignoring_failure.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/table/desktop_column_settings.h"
#include "settlement_list_world.h"

#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// The full set in display order. The comparisons below use the whole list, so a column in the
// wrong place fails as much as a missing one.
const QStringList allColumns{"项目名称", "结算日期", "应收金额", "总成本",   "付款金额",
                             "报销金额", "利润",     "奖金总额", "审批状态", "操作"};

// "value=label" of each option but the empty "全部".
QStringList optionTexts(DesktopSelectFilter *select)
{
    QStringList texts;
    for (const DesktopSelectFilter::Option &option : select->options()) {
        if (!option.first.isEmpty()) {
            texts.append(option.first + QLatin1Char('=') + option.second);
        }
    }
    return texts;
}

} // namespace

// The settlement list page over the local settlement routes: the policy's columns while the page lives,
// the filters, the tool bar, the detail with its approval and the delete questions.
class TestDesktopProjectSettlementListPage final : public QObject
{
    Q_OBJECT

private slots:
    void columnsFollowThePolicy();
    void filtersOfTheDomain_data();
    void filtersOfTheDomain();
    void toolbarEditsOneTickedRow();
    void detailShowsTheSettlementAndItsApproval();
    void deleteFromTheDetailClosesBothDialogs();
    void avReadsAndDeletesThroughItsAdapter();
};

void TestDesktopProjectSettlementListPage::columnsFollowThePolicy()
{
    SettlementListWorld world;
    // Capabilities not known yet: no optional column.
    world.policy = {};
    QVERIFY(world.open());
    QCOMPARE(world.columnTitles(),
             (QStringList{"项目名称", "结算日期", "应收金额", "总成本", "利润", "审批状态", "操作"}));
    // The first visit shows the current year, the latest settlement first.
    QCOMPARE(world.controller->query().beginTime,
             std::optional<QString>(QStringLiteral("2026-01-01 00:00:00")));
    // One less than the list without a date range, because the settlement of December 2025 lies
    // before this year's start.
    QCOMPARE(world.controller->total(), 9);
    QCOMPARE(world.page->table()->rows().front().id, QStringLiteral("7409"));
    // The cell shows the day alone, although the row behind it also carries a time. The detail
    // dialog shows both.
    QCOMPARE(world.cell(QStringLiteral("7409"), QStringLiteral("settlementDate")),
             QStringLiteral("2026-09-15"));
    QCOMPARE(world.cell(QStringLiteral("7409"), QStringLiteral("approveStatus")), QStringLiteral("未提交"));

    // Loaded capabilities bring the columns they offer, while the page lives.
    world.policy = {true, true, true};
    // Gives the new policy to the page that is already open. The rows are not loaded again by the
    // test, yet the bonus cell has its value.
    world.page->setInputs(world.inputs());
    QCOMPARE(world.columnTitles(), allColumns);
    QCOMPARE(world.cell(QStringLiteral("7409"), QStringLiteral("bonusAmount")), QStringLiteral("88.00"));
    // A user's choice of the others stays when a column goes.
    world.page->findChild<DesktopColumnSettings *>()->setVisibleColumns({});
    world.policy = {true, true, false};
    world.page->setInputs(world.inputs());
    QVERIFY(!world.columnTitles().contains(QStringLiteral("奖金总额")));
    QVERIFY(world.columnTitles().contains(QStringLiteral("付款金额")));
    // The saved choice must not name the withdrawn column, since it is no longer on offer.
    QVERIFY(!world.context->snapshot()
                 .filters()
                 .value(QStringLiteral("visibleColumns"))
                 .contains(QStringLiteral("bonusAmount")));
    // Once the policy offers the bonus again, the column returns to its old place without the user
    // choosing it anew.
    world.policy = {true, true, true};
    world.page->setInputs(world.inputs());
    QCOMPARE(world.columnTitles(), allColumns);
}

// The two domains share their labels but not all of their keys: the state shown as 审批中 is called
// approving in one and pending in the other. The key is what the filter works with, so it is
// compared too.
void TestDesktopProjectSettlementListPage::filtersOfTheDomain_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("factory") << false
                             << QStringList{"not_submitted=未提交", "approving=审批中", "approved=已通过",
                                            "rejected=已驳回"};
    QTest::newRow("av") << true
                        << QStringList{"not_submitted=未提交", "pending=审批中", "approved=已通过",
                                       "rejected=已驳回"};
}

void TestDesktopProjectSettlementListPage::filtersOfTheDomain()
{
    QFETCH(bool, av);
    QFETCH(QStringList, options);
    SettlementListWorld world(av);
    QVERIFY(world.open());
    DesktopSelectFilter *status = world.selectFilter("project-settlement-approve-status-filter");
    QVERIFY(status);
    QCOMPARE(optionTexts(status), options);
    // The project and date filters have to exist in both domains, so these checks run for both
    // rows.
    QVERIFY(world.textFilter("project-settlement-project-filter"));
    QVERIFY(world.find<QWidget>(QStringLiteral("project-settlement-date-filter")));
}

void TestDesktopProjectSettlementListPage::toolbarEditsOneTickedRow()
{
    SettlementListWorld world;
    QVERIFY(world.open());
    auto *create = world.find<DesktopButton>(QStringLiteral("project-settlement-list-create"));
    QVERIFY(create);
    QCOMPARE(create->text(), QStringLiteral("新增"));
    // The page opens no form itself; the click is passed on and counted by the world.
    create->click();
    QCOMPARE(world.creates, 1);
    auto *edit = world.find<DesktopButton>(QStringLiteral("project-settlement-list-edit"));
    // With no row ticked there is nothing to edit, so the button exists but is inactive.
    QVERIFY(edit && !edit->isActive());
    // Whatever its approval state, one ticked row may be edited.
    world.tick(QStringLiteral("7403"));
    QVERIFY(edit->isActive());
    edit->click();
    QCOMPARE(world.edits, QStringList{QStringLiteral("7403")});
    // Ticks add up. Now two rows are marked, editing is off again and the batch delete counts
    // both.
    world.tick(QStringLiteral("7404"));
    QVERIFY(!edit->isActive());
    auto *batch = world.find<DesktopButton>(QStringLiteral("project-settlement-list-batch-delete"));
    QVERIFY(batch);
    QCOMPARE(batch->text(), QStringLiteral("批量删除（2）"));
    batch->click();
    DesktopModalDialog *question = nullptr;
    // The assignment inside the condition is meant: it keeps the dialog for the lines below and
    // ends the wait as soon as the pointer is not null.
    QVERIFY(waitUntil(
        [&] { return (question = world.shownDialog(QStringLiteral("project-settlement-delete-dialog"))); }));
    QCOMPARE(question->title(), QStringLiteral("批量删除结算"));
    QCOMPARE(listDialogMessage(question), QStringLiteral("确定删除当前页选中的 2 条结算吗？"));
    // 7403 is approved: the service refuses, and the question shows why.
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return listDialogMessage(question).contains(QStringLiteral("不能删除")); }));
    question->cancelButton()->click();
    // A reload empties the ticks.
    ignoringFailure(world.controller->refresh());
    QVERIFY(world.idle());
    QVERIFY(world.controller->selectedIds().isEmpty());
}

void TestDesktopProjectSettlementListPage::detailShowsTheSettlementAndItsApproval()
{
    SettlementListWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("7402")));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    // Waits for the name of an approval step, which shows that the approval part has arrived as
    // well as the settlement itself.
    if (!waitUntil([&] { return shownTexts(dialog).contains(QStringLiteral("财务审核")); })) {
        QStringList targets;
        for (const ServiceRequest &request : world.service.fixture.service.requests()) {
            targets.append(QString::fromStdString(request.method + " " + request.target));
        }
        // On failure the message lists the texts on screen and the last twelve requests. The start
        // is kept at 0 or above: 30 requests start at index 18, 5 requests at 0.
        QFAIL(qPrintable(shownTexts(dialog).join(QLatin1Char('|')) + QStringLiteral(" requests: ") +
                         targets.mid(qMax(0, targets.size() - 12)).join(QStringLiteral(", "))));
    }
    const QStringList texts = shownTexts(dialog);
    for (const char *text :
         {"项目结算详情", "项目基础信息", "结算与成本信息", "奖金分配", "备注信息", "审批流程"}) {
        QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
    }
    // Fields are read as "label=value", so a right value under the wrong label does not pass.
    const QStringList fields = detailFieldTexts(dialog);
    QVERIFY2(fields.contains(QStringLiteral("项目名称=城西管网")), qPrintable(fields.join(QLatin1Char('|'))));
    // As the service sent it, the time too.
    QVERIFY(fields.contains(QStringLiteral("结算日期=2026-02-15 00:00:00")));
    QVERIFY(fields.contains(QStringLiteral("最终应收=5100.00")));
    QVERIFY(fields.contains(QStringLiteral("人工成本=1000.00")));
    QVERIFY(fields.contains(QStringLiteral("审批状态=审批中")));
    // The service's profit over the receivable (3569.50 of 5100.00).
    QVERIFY2(fields.contains(QStringLiteral("利润率=69.99%")), qPrintable(fields.join(QLatin1Char('|'))));
    QVERIFY(fields.contains(QStringLiteral("奖金比例=0.05")));
    // This settlement has no remark, and the dialog shows a dash instead of an empty field.
    QVERIFY(fields.contains(QStringLiteral("备注=-")));
    auto *edit = dialog->findChild<DesktopButton *>(QStringLiteral("project-settlement-detail-edit"));
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("编辑结算"));
    // Editing hands the id to the world and closes the dialog. The closing is waited for, as it
    // need not be finished when click() returns.
    edit->click();
    QCOMPARE(world.edits, QStringList{QStringLiteral("7402")});
    QVERIFY(waitUntil([&] { return !world.page->detailDialog(); }));
}

void TestDesktopProjectSettlementListPage::deleteFromTheDetailClosesBothDialogs()
{
    SettlementListWorld world;
    QVERIFY(world.open());
    // Starts from an open detail, so the question appears on top of it and two dialogs have to go
    // after a successful delete.
    QVERIFY(openListDetail(world, QStringLiteral("7401")));
    auto *remove = world.page->detailDialog()->findChild<DesktopButton *>(
        QStringLiteral("project-settlement-detail-delete"));
    QVERIFY(remove);
    QCOMPARE(remove->text(), QStringLiteral("删除结算"));
    remove->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil(
        [&] { return (question = world.shownDialog(QStringLiteral("project-settlement-delete-dialog"))); }));
    QCOMPARE(question->title(), QStringLiteral("删除结算"));
    // A single delete names the project, where the batch question gives a number of rows.
    QCOMPARE(listDialogMessage(question), QStringLiteral("确定删除结算“滨江改造”吗？"));
    question->confirmButton()->click();
    // The question closes first and the detail after it. Waiting for both keeps the later checks
    // from reading a list that is still changing.
    QVERIFY(
        waitUntil([&] { return !world.shownDialog(QStringLiteral("project-settlement-delete-dialog")); }));
    QVERIFY(waitUntil([&] { return !world.page->detailDialog(); }));
    // The reloaded list tells the result; no toast follows.
    QCOMPARE(shownToasts(world.page->window()), QStringList());
    // The total is correct only after the reload has ended, so this wait has to stay ahead of it.
    QVERIFY(world.idle());
    QCOMPARE(world.controller->total(), 8);
    QVERIFY(!world.service.routes->settlement(false, "7401"));
}

// Repeats open, detail and delete with the av flag set, to show that the same page works over the
// other set of routes.
void TestDesktopProjectSettlementListPage::avReadsAndDeletesThroughItsAdapter()
{
    SettlementListWorld world(true);
    QVERIFY(world.open());
    QCOMPARE(world.controller->total(), 9);
    QCOMPARE(world.cell(QStringLiteral("7409"), QStringLiteral("projectName")), QStringLiteral("滨江改造"));
    const std::vector<ServiceRequest> requests = world.service.fixture.service.requests();
    // Looks for the av path among the requests made so far. The rows alone would not prove it,
    // since the totals are the same in both domains.
    QVERIFY(std::any_of(requests.begin(), requests.end(), [](const ServiceRequest &request) {
        return request.path == "/av/project/settlement/list";
    }));
    QVERIFY(openListDetail(world, QStringLiteral("7401")));
    // The remark of 7401 is the sign that the detail has been filled, so the delete starts from a
    // loaded record.
    QVERIFY(waitUntil(
        [&] { return shownTexts(world.page->detailDialog()).contains(QStringLiteral("首期结算")); }));
    auto *remove = world.page->detailDialog()->findChild<DesktopButton *>(
        QStringLiteral("project-settlement-detail-delete"));
    QVERIFY(remove);
    remove->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil(
        [&] { return (question = world.shownDialog(QStringLiteral("project-settlement-delete-dialog"))); }));
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->detailDialog(); }));
    QVERIFY(world.idle());
    QCOMPARE(world.controller->total(), 8);
    // The flag picks the av records, so the settlement must be gone from that set.
    QVERIFY(!world.service.routes->settlement(true, "7401"));
}

APP_TEST_MAIN(TestDesktopProjectSettlementListPage)
#include "test_desktop_project_settlement_list_page.moc"
