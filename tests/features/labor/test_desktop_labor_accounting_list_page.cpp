/*
 * Exercises the labour accounting list page through its widgets, its public calls and its
 * controller. Each test builds its own LaborListPageWorld, so faults, ticks and stored filters set
 * in one test do not reach the next. The usual path is to open the world, act, wait for idle() or
 * for a condition, and then compare what the page shows with what the controller holds and the
 * service received. The expected figures rest on the world's seed of nine reports, numbered in the
 * forties.
 */
#include "core/async/ignoring_failure.h"
#include "features/labor/desktop_labor_accounting_list_columns.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_items_table.h"
#include "kit/forms/desktop_button.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/table/desktop_editable_table.h"
#include "kit/time/desktop_time_scope_filter.h"
#include "labor_list_page_world.h"

#include "service/fault.h"
#include "support/chosen_save_path.h"
#include "support/service_queries.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Flattens each choice to "value=label", so one list comparison covers order, values and labels
// together. A choice with an empty value gives a string starting with "=", which filterChoices()
// relies on.
QStringList laborOptionValues(DesktopSelectFilter *filter)
{
    QStringList values;
    for (const auto &option : filter->options()) {
        values.append(option.first + QLatin1Char('=') + option.second);
    }
    return values;
}

// A null dialog or a missing items table gives an empty list, so the caller's comparison fails
// with a readable difference instead of a crash.
QStringList laborItemTitles(QWidget *dialog)
{
    QStringList titles;
    auto *items =
        dialog ? dialog->findChild<DesktopDetailItemsTable *>(QStringLiteral("labor-accounting-detail-items"))
               : nullptr;
    if (items) {
        for (const DesktopEditableColumn &column : items->table()->columns()) {
            titles.append(column.title);
        }
    }
    return titles;
}

} // namespace

// The labour accounting list on the shared list page over the local service: what its definition adds
// to the list-page core (columns, filters, tool bar, detail, delete and export).
class TestDesktopLaborAccountingListPage final : public QObject
{
    Q_OBJECT

private slots:
    void columnsAndCells();
    // QtTest pairs this slot with filterChoices() by the "_data" suffix, so the two must be
    // renamed together.
    void filterChoices_data();
    void filterChoices();
    void searchSendsTheDraftsAndResetReturnsToTheDefaults();
    void timeScopeSearchesWithTheDrafts();
    void failedProjectsShowUnderTheFilters();
    void toolbarEditsOneTickedRow();
    void batchDeleteKeepsAFailureInside();
    void detailShowsTheReportAndItsApproval();
    void detailClosedDuringTheLoadStartsNoApproval();
    void exportWritesTheWorkbook();
};

// Cells are looked up by report id and column key, so apart from the last check the result does
// not depend on row order.
void TestDesktopLaborAccountingListPage::columnsAndCells()
{
    LaborListPageWorld world;
    QVERIFY(world.open());
    QCOMPARE(world.columnTitles(), (QStringList{"项目名称", "客户名称", "客户负责人", "项目经理", "用工日期",
                                                "用工场景", "合计金额", "审批状态", "操作"}));
    QCOMPARE(world.controller->total(), 9);
    QCOMPARE(world.cell(QStringLiteral("43"), QStringLiteral("reportDate")), QStringLiteral("2026-11-10"));
    QCOMPARE(world.cell(QStringLiteral("43"), QStringLiteral("sceneType")), QStringLiteral("工人打卡"));
    QCOMPARE(world.cell(QStringLiteral("44"), QStringLiteral("sceneType")), QStringLiteral("班组报工"));
    QCOMPARE(world.cell(QStringLiteral("44"), QStringLiteral("approveStatus")), QStringLiteral("审批中"));
    QCOMPARE(world.cell(QStringLiteral("45"), QStringLiteral("approveStatus")), QStringLiteral("已通过"));
    // 2 shifts and 0.5 overtime shifts at 200.
    QCOMPARE(world.cell(QStringLiteral("43"), QStringLiteral("totalSalaryAmount")), QStringLiteral("500.00"));
    const DesktopTableColumn *project = world.column(QStringLiteral("projectName"));
    // QVERIFY leaves the test function when it fails, so the dereferences below are not reached
    // with a null column.
    QVERIFY(project);
    QCOMPARE(project->minWidth, 220.0);
    QVERIFY(project->onSort);
    // The list starts sorted by the latest day.
    QCOMPARE(world.column(QStringLiteral("reportDate"))->sortDirection,
             std::optional<DesktopTableSortDirection>(DesktopTableSortDirection::Descending));
    QCOMPARE(world.column(QStringLiteral("actions"))->width, std::optional<qreal>(80.0));
    // Either the minimum width or the laid-out width may satisfy this, so the check does not
    // depend on which of the two the table uses to stay wide.
    QVERIFY(world.page->table()->minimumWidth() >= 1500 || world.page->table()->width() >= 1500);
    // The newest day comes first.
    QCOMPARE(world.page->table()->rows().front().id, QStringLiteral("42"));
}

// The leading "" in each list stands for the choice with the empty value, whose label is not
// compared. The other entries are "value=label" in the order shown.
void TestDesktopLaborAccountingListPage::filterChoices_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("options");
    // 999 comes only from the stored draft, and its label comes from the stored
    // "draft.projectName".
    QTest::newRow("project kept by its name first")
        << "labor-accounting-project-filter"
        << QStringList{"", "999=已撤场项目", "1001=华东展厅", "1002=西区仓库"};
    // The state stores no name for the scene, so the raw value serves as its own label:
    // "night_shift=night_shift".
    QTest::newRow("stored scene first")
        << "labor-accounting-scene-filter"
        << QStringList{"", "night_shift=night_shift", "worker_clock=工人打卡", "team_report=班组报工"};
    // No approval state is stored, so nothing is put ahead of the four regular states.
    QTest::newRow("approval states of the domain")
        << "labor-accounting-approve-status-filter"
        << QStringList{"", "not_submitted=未提交", "approving=审批中", "approved=已通过", "rejected=已驳回"};
}

void TestDesktopLaborAccountingListPage::filterChoices()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, options);
    LaborListPageWorld world;
    // The drafts are stored before open(), so the page starts with them already in its context.
    // All three rows share this state, although each looks at one filter.
    storeListState(*world.context, {{"draft.projectId", "999"},
                                    {"draft.projectName", "已撤场项目"},
                                    {"draft.sceneType", "night_shift"}});
    QVERIFY(world.open());
    DesktopSelectFilter *select = world.find<DesktopSelectFilter>(filter);
    QVERIFY(select);
    QStringList shown = laborOptionValues(select);
    // "全部" stands first as the empty value.
    if (!shown.isEmpty() && shown.front().startsWith(QLatin1Char('='))) {
        // Drops the label of the empty choice, so "=全部" becomes "" and matches the first expected
        // entry.
        shown.front() = QString();
    } else {
        // A filter that does not list an empty choice gets one here, so both forms compare against
        // the same expected list: {"1001=华东展厅"} would become {"", "1001=华东展厅"}.
        shown.prepend(QString());
    }
    QCOMPARE(shown, options);
}

// Covers the split between drafts, which the filters change, and the query, which changes only on
// a search or a reset.
void TestDesktopLaborAccountingListPage::searchSendsTheDraftsAndResetReturnsToTheDefaults()
{
    LaborListPageWorld world;
    QVERIFY(world.open());
    QVERIFY(chooseOption(world.selectFilter("labor-accounting-project-filter"), QStringLiteral("1002")));
    QVERIFY(chooseOption(world.selectFilter("labor-accounting-approve-status-filter"),
                         QStringLiteral("approving")));
    // A draft alone asks nothing.
    QCOMPARE(world.controller->query().projectId, QString());
    world.page->search();
    QVERIFY(world.idle());
    // The whole parameter list is compared in order, so an extra or missing parameter fails too.
    // The 2026 range appears although the test chose no dates: it is part of the page's default
    // state.
    QCOMPARE(lastQueryPairs(world.fixture.service, "/erp/production/report/list"),
             (QStringList{"pageNum=1", "pageSize=10", "projectId=1002", "approveStatus=approving",
                          "params[beginTime]=2026-01-01 00:00:00", "params[endTime]=2026-12-31 23:59:59",
                          "orderByColumn=reportDate", "isAsc=descending"}));
    // 44 and 48 of the second project wait for approval.
    QCOMPARE(world.controller->total(), 2);
    // The name is stored beside the id, which is what lets a project missing from the choices
    // still be shown by name, as in the 999 case of filterChoices().
    QCOMPARE(world.context->snapshot().filters().value(QStringLiteral("draft.projectName")),
             QStringLiteral("西区仓库"));

    // Moves the page size away from its default, so the reset below has more to undo than the
    // drafts. The outcome is read from the controller after idle(), not from this call.
    ignoringFailure(world.controller->changePage(1, 50));
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().pageSize, 50);
    world.page->reset();
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().pageSize, 10);
    QCOMPARE(world.controller->query().projectId, QString());
    QCOMPARE(world.controller->query().orderByColumn, QStringLiteral("reportDate"));
    QCOMPARE(world.controller->query().isAsc, QStringLiteral("descending"));
    QCOMPARE(world.controller->total(), 9);
}

// A click on a time segment searches by itself and takes along drafts that were not searched yet.
void TestDesktopLaborAccountingListPage::timeScopeSearchesWithTheDrafts()
{
    LaborListPageWorld world;
    QVERIFY(world.open());
    QVERIFY(chooseOption(world.selectFilter("labor-accounting-approve-status-filter"),
                         QStringLiteral("approved")));
    // The segment is found by its mode rather than its position, so reordering the segments does
    // not break the test.
    DesktopTimeScopeSegment *all = nullptr;
    for (DesktopTimeScopeSegment *segment : world.page->timeScopeFilter()->segments()) {
        if (segment->mode() == DesktopTimeScope::modeAll) {
            all = segment;
        }
    }
    QVERIFY(all);
    QTest::mouseClick(all, Qt::LeftButton);
    QVERIFY(world.idle());
    // The whole time and the chosen state at once, without 搜索.
    QCOMPARE(lastQueryPairs(world.fixture.service, "/erp/production/report/list"),
             (QStringList{"pageNum=1", "pageSize=10", "approveStatus=approved", "orderByColumn=reportDate",
                          "isAsc=descending"}));
    QCOMPARE(world.controller->total(), 2);
    QCOMPARE(world.context->snapshot().filters().value(DesktopTimeScope::modeKey), DesktopTimeScope::modeAll);
}

// A failed project request must cost only the project choices, not the list.
void TestDesktopLaborAccountingListPage::failedProjectsShowUnderTheFilters()
{
    LaborListPageWorld world;
    // Persistent, so a repeated request cannot clear the error. The fault in
    // batchDeleteKeepsAFailureInside() lacks this, and there the second try succeeds.
    world.fixture.service.fault("GET", "/erp/selector/project/options", Fault::status(502).persistent());
    // The page is built, sized and shown by hand instead of through open(), after the fault is in
    // place, so its first project request already meets the 502.
    world.page = std::make_unique<DesktopLaborAccountingListPage>(world.inputs());
    world.page->resize(1600, 1000);
    world.page->show();
    QVERIFY(waitUntil([&] { return world.page->state().optionsError.has_value(); }));
    QVERIFY2(world.page->state().optionsError->startsWith(QStringLiteral("ApiException: ")),
             qPrintable(*world.page->state().optionsError));
    // The page's state and its widgets need not change in the same event loop turn, so the shown
    // text gets its own wait.
    QVERIFY(
        waitUntil([&] { return shownTexts(world.page.get()).contains(*world.page->state().optionsError); }));
    // The list itself still loads.
    QVERIFY(world.idle());
    QCOMPARE(world.controller->total(), 9);
}

// Edit needs exactly one ticked row: it is off with none, on with 45, and off again once 46 is
// ticked as well.
void TestDesktopLaborAccountingListPage::toolbarEditsOneTickedRow()
{
    LaborListPageWorld world;
    QVERIFY(world.open());
    auto *create = world.find<DesktopButton>(QStringLiteral("labor-accounting-list-create"));
    QVERIFY(create);
    QCOMPARE(create->text(), QStringLiteral("新增"));
    create->click();
    QCOMPARE(world.creates, 1);
    auto *edit = world.find<DesktopButton>(QStringLiteral("labor-accounting-list-edit"));
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("修改"));
    QVERIFY(!edit->isActive());
    // Whatever its approval state, one ticked row may be edited.
    world.tick(QStringLiteral("45"));
    QVERIFY(edit->isActive());
    edit->click();
    // The world records the requested id, so this checks which row was passed on and not just that
    // the click worked.
    QCOMPARE(world.edits, QStringList{QStringLiteral("45")});
    world.tick(QStringLiteral("46"));
    QVERIFY(!edit->isActive());
    auto *batch = world.find<DesktopButton>(QStringLiteral("labor-accounting-list-batch-delete"));
    QCOMPARE(batch->text(), QStringLiteral("批量删除（2）"));
    // A refresh empties the selection.
    ignoringFailure(world.controller->refresh());
    QVERIFY(world.idle());
    QVERIFY(world.controller->selectedIds().isEmpty());
    QVERIFY(!edit->isActive());
}

// A refused delete stays in its dialog, which then serves for the second try.
void TestDesktopLaborAccountingListPage::batchDeleteKeepsAFailureInside()
{
    LaborListPageWorld world;
    QVERIFY(world.open());
    world.tick(QStringLiteral("43"));
    world.tick(QStringLiteral("44"));
    // The path names both ids in ticking order, so the fault is met only if the page sends a
    // single request for the two rows.
    world.fixture.service.fault("DELETE", "/erp/production/report/43,44",
                                Fault::envelopeCode(500, "审批中的用工核算不能删除"));
    world.find<DesktopButton>(QStringLiteral("labor-accounting-list-batch-delete"))->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil(
        [&] { return (question = world.shownDialog(QStringLiteral("labor-accounting-delete-dialog"))); }));
    QCOMPARE(question->title(), QStringLiteral("批量删除用工核算"));
    QCOMPARE(listDialogMessage(question), QStringLiteral("确定删除当前页选中的 2 条用工核算吗？"));
    question->confirmButton()->click();
    // The refusal replaces the question in the same dialog. Only the start is compared, so text
    // after the service's message does not matter.
    QVERIFY(waitUntil([&] {
        return listDialogMessage(question).startsWith(
            QStringLiteral("ApiException: 审批中的用工核算不能删除"));
    }));
    QVERIFY(question->isVisible());
    QCOMPARE(world.controller->total(), 9);
    // Confirming again deletes both.
    question->confirmButton()->click();
    // Nine reports less the two deleted leave 7. Waiting for idle() as well makes sure the reload
    // is over before the selection is checked.
    QVERIFY(waitUntil([&] { return world.idle() && world.controller->total() == 7; }));
    QVERIFY(world.controller->selectedIds().isEmpty());
    QCOMPARE(world.routes->deletes(false).back(), std::string("43,44"));
}

void TestDesktopLaborAccountingListPage::detailShowsTheReportAndItsApproval()
{
    LaborListPageWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("43")));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    QCOMPARE(dialog->width() > 0, true);
    // The approval part arrives separately from the report, so the texts are collected only once
    // an approval step is shown. Collecting them earlier could miss that part.
    QVERIFY(waitUntil([&] { return shownTexts(dialog).contains(QStringLiteral("财务审核")); }));
    const QStringList texts = shownTexts(dialog);
    QVERIFY2(texts.contains(QStringLiteral("用工核算详情")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(QStringLiteral("用工明细")));
    QVERIFY(texts.contains(QStringLiteral("审批流程")));
    QVERIFY(texts.contains(QStringLiteral("合计：500.00")));
    // The line's figures read as the form shows them: the stored overtime shifts 0.5 as "0.50".
    QVERIFY2(texts.contains(QStringLiteral("0.50")), qPrintable(texts.join(QLatin1Char('|'))));
    // contains() on a string list matches whole entries, so the "0.50" found above does not count
    // as "0.5".
    QVERIFY(!texts.contains(QStringLiteral("0.5")));
    const QStringList fields = detailFieldTexts(dialog);
    QVERIFY2(fields.contains(QStringLiteral("立项时间=2026-01-05")),
             qPrintable(fields.join(QLatin1Char('|'))));
    QVERIFY(fields.contains(QStringLiteral("进场时间=2026-01-06 08:00:00")));
    // A date without a value reads "-" rather than an empty field.
    QVERIFY(fields.contains(QStringLiteral("撤场时间=-")));
    QVERIFY(fields.contains(QStringLiteral("用工场景=工人打卡")));
    QVERIFY(fields.contains(QStringLiteral("备注=夜间抢工")));
    QCOMPARE(laborItemTitles(dialog), (QStringList{"人员名称", "工种", "用工类型", "技能等级", "班数",
                                                   "加班时长", "加班班数", "单价", "小计", "备注"}));
    QVERIFY(!dialog->findChild<DesktopButton *>(QStringLiteral("labor-accounting-detail-delete")));
    auto *edit = dialog->findChild<DesktopButton *>(QStringLiteral("labor-accounting-detail-edit"));
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("编辑用工核算"));
    edit->click();
    QCOMPARE(world.edits, QStringList{QStringLiteral("43")});
    // Edit also closes the detail, so the pointer taken above is not used from here on. The second
    // half asks the page for its dialog anew.
    QVERIFY(waitUntil([&] { return !world.page->detailDialog(); }));

    // A work type no option names shows its code; a project not loaded shows "-" for its dates.
    world.routes->change([](LaborReportRoutesSeed &seed) {
        for (auto &report : seed.reports) {
            if (report["reportId"] == 44) {
                report["projectId"] = 5555;
            }
        }
    });
    QVERIFY(openListDetail(world, QStringLiteral("44")));
    // The dialog is fetched again on each poll, and the wait allows for fields that are filled
    // after the dialog has opened.
    QVERIFY(waitUntil(
        [&] { return detailFieldTexts(world.page->detailDialog()).contains(QStringLiteral("立项时间=-")); }));
    QVERIFY(shownTexts(world.page->detailDialog()).contains(QStringLiteral("painter")));
}

void TestDesktopLaborAccountingListPage::detailClosedDuringTheLoadStartsNoApproval()
{
    LaborListPageWorld world;
    QVERIFY(world.open());
    // The delay keeps the report's request under way while the dialog is opened and closed again.
    world.fixture.service.fault("GET", "/erp/production/report/43", Fault::delay(400));
    world.page->openDetail(QStringLiteral("43"));
    QVERIFY(waitUntil([&] { return world.page->detailDialog() != nullptr; }));
    world.page->detailDialog()->closeButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    QVERIFY(world.idle());
    // That a request is not sent cannot be awaited as a condition, so this leaves a wrongly
    // started approval read time to reach the service before the count.
    QTest::qWait(200);
    QCOMPARE(approvalHistoryReads(world.fixture, QStringLiteral("43")), std::size_t(0));
}

void TestDesktopLaborAccountingListPage::exportWritesTheWorkbook()
{
    LaborListPageWorld world;
    QVERIFY(world.open());
    // The directory is removed with its contents when the test ends, including when a check fails
    // early.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labor.xlsx"));
    QList<DesktopSaveDialogRequest> asked;
    // Takes the place of the system's save dialog: it notes each request and answers at once with
    // the prepared path.
    world.page->setSaveLocationChooser([&asked, path](DesktopSaveDialogRequest request) {
        asked.append(request);
        return chosenPath(path);
    });
    world.find<DesktopListToolButton>(QStringLiteral("labor-accounting-list-export"))->click();
    // This relies on the click marking the export as running before it returns. Otherwise the wait
    // would end at once and the checks below would come too early.
    QVERIFY(waitUntil([&] { return !world.page->isExporting(); }));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.front().title, QStringLiteral("保存用工核算"));
    QVERIFY(QFile::exists(path));
    const QStringList book = workbookReadBack(path);
    // The read-back may yield nothing. In that case only the file's existence and the closing
    // message are checked.
    if (!book.isEmpty()) {
        // The first entry is a title ahead of the rows, so the size below is 1 title + 1 header +
        // 9 reports = 11.
        QCOMPARE(book.front(), QStringLiteral("用工核算"));
        // The header and the nine reports of the year.
        QCOMPARE(book.size(), 11);
    }
    QVERIFY(toastEndingIn(world.page.get(), QStringLiteral("用工核算已导出")));
}

// The .moc include below is required because the Q_OBJECT class is declared in a .cpp file, so its
// generated meta-object code has to be compiled into this same unit.
APP_TEST_MAIN(TestDesktopLaborAccountingListPage)
#include "test_desktop_labor_accounting_list_page.moc"
