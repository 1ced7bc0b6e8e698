/*
 * Exercises the invoice application list page end to end, from widgets down to the requests that
 * reach the test routes. A test builds its own InvoiceApplyListPageWorld, may change the seeded
 * data or the stored workspace state, and then opens the page. It operates controls found by
 * object name and lets the page settle with idle() or waitUntil(). The outcome is read from three
 * sides: the list queries sent, the table and dialogs shown, and the snapshot kept in the
 * workspace context. Seed and context changes meant for the first load have to come before open().
 */
#include "core/async/ignoring_failure.h"
#include "core/dict/desktop_dictionary_labels.h"
#include "features/invoices/pages/desktop_invoice_apply_totals.h"
#include "invoice_apply_list_page_world.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/list_page/desktop_list_page_definition.h"
#include "kit/time/desktop_time_scope_filter.h"

#include "support/chosen_save_path.h"
#include "support/query_values.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

namespace {

// Read from the clock at each call, so the expected bounds of the year scope move with the date of
// the run instead of being fixed in the tests.
QString year()
{
    return QString::number(QDate::currentDate().year());
}

DesktopButton *button(InvoiceApplyListPageWorld &world, const char *name)
{
    return world.find<DesktopButton>(QString::fromLatin1(name));
}

// Looks the control up as a QAbstractButton, so the helper is not tied to one button class. The
// result is used unchecked, so the name must exist on the page. QAbstractButton::click() does
// nothing on a disabled button.
void click(InvoiceApplyListPageWorld &world, const char *name)
{
    world.find<QAbstractButton>(QString::fromLatin1(name))->click();
}

// Builds a throwaway tag and reads its text colour, so expected colours come from the same tone
// table as the cells and survive a change of palette.
QColor toneColor(DesktopTagTone tone)
{
    return DesktopTableCellTag::tone(QStringLiteral("x"), tone).colors.text;
}

// Runs the column's own cell builder on the row and takes the first tag. With no cell or no tags
// it returns an invalid QColor, so the comparison in the test fails instead of reading past an
// empty list. The column must be shown, because its pointer and its cellIndex are dereferenced
// unchecked.
QColor tagColor(InvoiceApplyListPageWorld &world, const QString &id, const QString &key)
{
    const DesktopTableColumn *shown = world.column(key);
    const std::optional<DesktopTableCell> cell = shown->cellBuilder(world.row(id), *shown->cellIndex);
    return cell && !cell->tags.isEmpty() ? cell->tags[0].colors.text : QColor();
}

// Null stands for "no question open", and the tests wait on that both ways: for non-null after
// asking and for null after a confirmed delete. Single, batch and detail deletes all share this
// one dialog name.
DesktopModalDialog *deleteDialog(InvoiceApplyListPageWorld &world)
{
    return world.shownDialog(QStringLiteral("invoice-apply-delete-dialog"));
}

// Runs the row action of the given tooltip ("查看", "编辑", "删除").
bool rowAction(InvoiceApplyListPageWorld &world, const QString &id, const QString &tooltip)
{
    const DesktopTableColumn *actions = world.column(QStringLiteral("actions"));
    const std::optional<DesktopTableCell> cell = actions->cellBuilder(world.row(id), *actions->cellIndex);
    // No cell means there is nothing to press. The caller's QVERIFY reports that as a failed
    // action.
    if (!cell) {
        return false;
    }
    for (const DesktopTableCellAction &action : cell->actions) {
        // An action without a handler counts as missing, so true means that a handler really ran.
        if (action.tooltip == tooltip && action.onPressed) {
            // The handler is called from the local copy of the cell, which stays alive through the
            // call even if the page rebuilds its table meanwhile.
            action.onPressed();
            return true;
        }
    }
    return false;
}

// Keeps the order of the table rows, so comparing with a list checks the sorting as well as which
// records are present.
QStringList shownIds(InvoiceApplyListPageWorld &world)
{
    QStringList ids;
    for (const DesktopTableRowData &row : world.page->table()->rows()) {
        ids.append(row.id);
    }
    return ids;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". No state passes from one test to the next, since each of them builds its own
// world.
class TestDesktopInvoiceApplyListPage final : public QObject
{
    Q_OBJECT

private slots:
    void firstOpening_data();
    void firstOpening();
    void hiddenApprovalsLeaveNoTrace();
    void hidingApprovalsCleansTheQuery();
    void draftsApplyOnSearch_data();
    void draftsApplyOnSearch();
    void timeScopeAppliesAtOnce();
    void resetDropsTheSort();
    void ticksFollowTheActions_data();
    void ticksFollowTheActions();
    void editNeedsExactlyOneTick();
    void batchDeleteKeepsTheTickOrder();
    void deleteQuestions_data();
    void deleteQuestions();
    void refusedDeleteKeepsTheQuestion_data();
    void refusedDeleteKeepsTheQuestion();
    void detailDeletesAndEdits();
    void reopenedTabKeepsItsState();
    void restoresAStoredState_data();
    void restoresAStoredState();
    void issuerCardTogglesTheFilter();
    void issuerFailureOffersARetry();
    void exportSavesTheWorkbook_data();
    void exportSavesTheWorkbook();
    void exportStopsSilently_data();
    void exportStopsSilently();
    void screenshot_data();
    void screenshot();
    void shortWindowScrollsThePage();
};

// The ids are listed in the order the table must show them, and firstTime belongs to the first of
// them. The line break in it is part of the expected cell text.
void TestDesktopInvoiceApplyListPage::firstOpening_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("firstTime");
    QTest::newRow("factory") << false << QStringList{"101", "102", "103"} << "2026-03-02\n09:15:00";
    QTest::newRow("av") << true << QStringList{"201", "202"} << "2026-03-05\n11:00:00";
}

void TestDesktopInvoiceApplyListPage::firstOpening()
{
    QFETCH(bool, av);
    QFETCH(QStringList, ids);
    QFETCH(QString, firstTime);
    InvoiceApplyListPageWorld world(av);
    QVERIFY(world.open());
    // A first visit shows the current year, newest first.
    QCOMPARE(world.page->timeScope().mode(), DesktopTimeScope::modeYear);
    // With the clock in 2026 the expected bounds are "2026-01-01 00:00:00" and "2026-12-31
    // 23:59:59". The query carries full timestamps, so the last day is covered up to its final
    // second.
    const ServiceFields query = world.lastListQuery();
    QCOMPARE(queryValue(query, QStringLiteral("params[beginTime]")),
             std::optional(year() + "-01-01 00:00:00"));
    QCOMPARE(queryValue(query, QStringLiteral("params[endTime]")), std::optional(year() + "-12-31 23:59:59"));
    QCOMPARE(queryValue(query, QStringLiteral("orderByColumn")), std::optional(QStringLiteral("createTime")));
    QCOMPARE(shownIds(world), ids);
    QCOMPARE(world.columnTitles(), (QStringList{"开票主体", "类型", "申请人", "提交时间", "开票抬头", "税号",
                                                "开票金额", "审批状态", "操作"}));
    QCOMPARE(world.column(QStringLiteral("issuer"))->textAlign, Qt::AlignLeft | Qt::AlignVCenter);
    // An empty onSort callback marks a column that cannot be sorted. Amount has one, issuer has
    // none.
    QVERIFY(!world.column(QStringLiteral("issuer"))->onSort);
    QVERIFY(world.column(QStringLiteral("amount"))->onSort);
    // The date above the time of day.
    QCOMPARE(world.cell(ids.front(), QStringLiteral("time")), firstTime);
    QCOMPARE(world.column(QStringLiteral("time"))->maxLines, 2);
    QCOMPARE(world.cell(ids.front(), QStringLiteral("type")), QStringLiteral("项目开票"));
    QCOMPARE(tagColor(world, ids.front(), QStringLiteral("type")), toneColor(DesktopTagTone::Primary));
    QCOMPARE(world.cell(ids.front(), QStringLiteral("approval")), QStringLiteral("审批中"));
    QCOMPARE(tagColor(world, ids.front(), QStringLiteral("approval")), toneColor(DesktopTagTone::Warning));
    // The second record of either data set is an approved one, which gives a second tone to
    // compare with the pending first row.
    QCOMPARE(tagColor(world, ids.at(1), QStringLiteral("approval")), toneColor(DesktopTagTone::Success));
    // The totals above the filters and the issuer cards between the filters and the table.
    auto *totals = world.find<DesktopInvoiceApplyTotalsOverview>(QStringLiteral("invoice-apply-totals"));
    auto *issuers = world.find<DesktopInvoiceApplyIssuerOverview>(QStringLiteral("invoice-apply-issuers"));
    QWidget *filters = world.find<QWidget>(QStringLiteral("invoice-apply-list-filters"));
    // The three widgets are checked before use, because a failed QVERIFY leaves the test while a
    // null pointer below would crash it.
    QVERIFY(totals && issuers && filters);
    QCOMPARE(totals->values().size(), 3);
    // The loading text must be gone from all three totals, so a card that still waits for its
    // figure fails here even though the count is right.
    QVERIFY(!totals->values().contains(QStringLiteral("加载中…")));
    // The issuer list and the totals arrive apart: the cards are complete once both are in.
    QVERIFY(waitUntil([issuers] { return issuers->isVisible() && issuers->cards().size() == 3; }));
    QCOMPARE(issuers->cards().size(), 3);
    // Maps each widget's origin into the page first. The widgets may sit in different parents, and
    // their own y() values would then not be comparable.
    const auto top = [&world](QWidget *widget) { return widget->mapTo(world.page.get(), QPoint(0, 0)).y(); };
    QVERIFY(top(totals) < top(filters));
    QVERIFY(top(filters) < top(issuers));
    QVERIFY(top(issuers) < top(world.page->table()));
    // One opening asks for the totals exactly once. A second request would mean that the page
    // loads its summary twice.
    QCOMPARE(world.summaryQueries().size(), std::size_t(1));
    QVERIFY(world.page->table()->selection().enabled);
}

// Stores the approval status in all three places it can live: the applied filter, its draft and
// the sort column. Opened with approvals off, the page has to drop all three, or a hidden column
// would go on narrowing or ordering the list.
void TestDesktopInvoiceApplyListPage::hiddenApprovalsLeaveNoTrace()
{
    InvoiceApplyListPageWorld world;
    storeListState(world.context, {{"approveStatus", "approved"}, {"draft.approveStatus", "approved"}}, 1,
                   QStringLiteral("approveStatus"), QStringLiteral("ascending"));
    QVERIFY(world.open(world.inputs(false)));
    QVERIFY(!world.columnTitles().contains(QStringLiteral("审批状态")));
    QVERIFY(!world.page->visibleColumns().contains(QStringLiteral("approval")));
    QVERIFY(world.selectFilter("invoice-apply-status-filter")->isHidden());
    const ServiceFields query = world.lastListQuery();
    // nullopt means that the parameter is absent from the request, which is stricter than an empty
    // value.
    QCOMPARE(queryValue(query, QStringLiteral("approveStatus")), std::nullopt);
    // The sort on the hidden column is not just removed: the page falls back to the order of a
    // first visit.
    QCOMPARE(queryValue(query, QStringLiteral("orderByColumn")), std::optional(QStringLiteral("createTime")));
    // Kept again right after the load, without the status.
    const DesktopWorkspaceContextSnapshot::Filters stored = world.context.snapshot().filters();
    QCOMPARE(stored.value(QStringLiteral("approveStatus"), QStringLiteral("<none>")), QString());
    QCOMPARE(stored.value(QStringLiteral("draft.approveStatus"), QStringLiteral("<none>")), QString());
}

// Covers the change on a page that is already open, whereas hiddenApprovalsLeaveNoTrace covers
// stored state. The status is really applied by a search first, so there is something in the query
// to clean.
void TestDesktopInvoiceApplyListPage::hidingApprovalsCleansTheQuery()
{
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    QVERIFY(chooseOption(world.selectFilter("invoice-apply-status-filter"), QStringLiteral("approved")));
    click(world, "invoice-apply-list-search");
    QVERIFY(world.idle());
    QCOMPARE(queryValue(world.lastListQuery(), QStringLiteral("approveStatus")),
             std::optional(QStringLiteral("approved")));
    // Counted only after the search has settled, so the next query can be put down to setInputs().
    const std::size_t reads = world.listQueries().size();
    world.page->setInputs(world.inputs(false));
    // Waits for the extra query before idle(), which proves that the new inputs set off a reload
    // by themselves, with no press on search.
    QVERIFY(waitUntil([&] { return world.listQueries().size() == reads + 1; }));
    QVERIFY(world.idle());
    QCOMPARE(queryValue(world.lastListQuery(), QStringLiteral("approveStatus")), std::nullopt);
    QCOMPARE(world.page->selectDraft(QStringLiteral("approveStatus")), QString());
    QVERIFY(world.selectFilter("invoice-apply-status-filter")->isHidden());
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("approveStatus"), "<none>"), QString());
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("draft.approveStatus"), "<none>"),
             QString());
}

// The kind column selects the widget to fill. The amount rows leave the filter name empty because
// their inputs are reached through the number range filter. Draft keys and wire keys are separate
// columns since they differ: what is kept as draft.minimumAmount is sent as beginInvoiceAmount.
void TestDesktopInvoiceApplyListPage::draftsApplyOnSearch_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("draftKey");
    QTest::addColumn<QString>("wireKey");
    QTest::addColumn<QString>("wireValue");
    QTest::addColumn<bool>("byEnter");
    const QString reserved = QString::fromStdString(InvoiceApplyListFixture::reservedTitle);
    QTest::newRow("project by Enter") << "text"
                                      << "invoice-apply-project-filter"
                                      << "智慧园区"
                                      << "draft.projectName"
                                      << "projectNameSnapshot"
                                      << "智慧园区" << true;
    // A title with reserved characters has to arrive in the query exactly as typed, so the
    // expected wire value is the same string as the input.
    QTest::newRow("title with reserved characters")
        << "text"
        << "invoice-apply-title-filter" << reserved << "draft.invoiceTitle"
        << "invoiceTitle" << reserved << false;
    // Trimming happens on the way to the query only. " 1000 " is sent as "1000", while the draft
    // in the workspace keeps the spaces, because the test compares the stored draft with the
    // untrimmed value.
    QTest::newRow("minimum trimmed by Enter") << "minimum"
                                              << ""
                                              << " 1000 "
                                              << "draft.minimumAmount"
                                              << "beginInvoiceAmount"
                                              << "1000" << true;
    QTest::newRow("maximum") << "maximum"
                             << ""
                             << "2000"
                             << "draft.maximumAmount"
                             << "endInvoiceAmount"
                             << "2000" << false;
    QTest::newRow("type") << "select"
                          << "invoice-apply-type-filter"
                          << "no_project"
                          << "draft.applyType"
                          << "applyType"
                          << "no_project" << false;
    QTest::newRow("issuer") << "select"
                            << "invoice-apply-issuer-filter"
                            << "12"
                            << "draft.invoiceIssuerId"
                            << "invoiceIssuerId"
                            << "12" << false;
    QTest::newRow("status") << "select"
                            << "invoice-apply-status-filter"
                            << "approved"
                            << "draft.approveStatus"
                            << "approveStatus"
                            << "approved" << false;
}

// Fills one filter, checks that nothing is sent yet, then searches by Enter or by the button and
// expects exactly one new query on page 1.
void TestDesktopInvoiceApplyListPage::draftsApplyOnSearch()
{
    QFETCH(QString, kind);
    QFETCH(QString, filter);
    QFETCH(QString, value);
    QFETCH(QString, draftKey);
    QFETCH(QString, wireKey);
    QFETCH(QString, wireValue);
    QFETCH(bool, byEnter);
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    const std::size_t reads = world.listQueries().size();
    // Stays null for the select kind, and that null is what sends the test to chooseOption()
    // below. A data row with byEnter set therefore needs a text, minimum or maximum kind, or the
    // key press would go through a null pointer.
    DesktopTextFilter *typed = nullptr;
    if (kind == QLatin1String("text")) {
        typed = world.textFilter(filter.toLatin1().constData());
    } else if (kind == QLatin1String("minimum")) {
        typed = world.page->numberRangeFilter()->minimum();
    } else if (kind == QLatin1String("maximum")) {
        typed = world.page->numberRangeFilter()->maximum();
    }
    if (typed) {
        typed->setText(value);
    } else {
        QVERIFY(chooseOption(world.selectFilter(filter.toLatin1().constData()), value));
        // A choice is kept as a draft at once.
        QCOMPARE(world.context.snapshot().filters().value(draftKey), value);
    }
    // Gives an unwanted query time to show up. Without the pause the count below could match
    // simply because the request had not been sent yet.
    QTest::qWait(50);
    QCOMPARE(world.listQueries().size(), reads);
    if (byEnter) {
        QTest::keyClick(typed->input()->lineEdit(), Qt::Key_Return);
    } else {
        click(world, "invoice-apply-list-search");
    }
    QVERIFY(world.idle());
    // Exactly one more read: Enter must not search twice, and neither must the button.
    QCOMPARE(world.listQueries().size(), reads + 1);
    QCOMPARE(queryValue(world.lastListQuery(), wireKey), std::optional(wireValue));
    QCOMPARE(world.controller->query().pageNum, 1);
    // For typed filters this is the first look at the stored draft. Only a choice is checked
    // before the search.
    QCOMPARE(world.context.snapshot().filters().value(draftKey), value);
}

// A click on a time scope reloads the list without a search, but it must not carry other pending
// drafts along. The project name is typed first to show the difference.
void TestDesktopInvoiceApplyListPage::timeScopeAppliesAtOnce()
{
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    world.textFilter("invoice-apply-project-filter")->setText(QStringLiteral("智慧园区"));
    DesktopTimeScopeSegment *all = nullptr;
    // Picks the segment by its mode, so neither the order nor the caption of the segments matters
    // to the test.
    for (DesktopTimeScopeSegment *segment : world.page->timeScopeFilter()->segments()) {
        if (segment->mode() == DesktopTimeScope::modeAll) {
            all = segment;
        }
    }
    QVERIFY(all);
    QTest::mouseClick(all, Qt::LeftButton);
    QVERIFY(world.idle());
    const ServiceFields query = world.lastListQuery();
    QCOMPARE(queryValue(query, QStringLiteral("params[beginTime]")), std::nullopt);
    // The typed project name waits for a search.
    QCOMPARE(queryValue(query, QStringLiteral("projectNameSnapshot")), std::nullopt);
    // Record 104 appears only here; the year scope of firstOpening() lists 101 to 103. Its
    // presence shows that the bound is really gone from the filtering and not just from the query.
    QCOMPARE(shownIds(world), (QStringList{"101", "102", "103", "104"}));
    QCOMPARE(world.context.snapshot().filters().value(DesktopTimeScope::modeKey), DesktopTimeScope::modeAll);
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("draft.beginTime"), "<none>"),
             QString());
}

// Sets up three things to tell apart: a page size of 20, a sort on the amount and a title that is
// typed but never searched. Reset clears the last two and keeps the first.
void TestDesktopInvoiceApplyListPage::resetDropsTheSort()
{
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    // Moves to a page size other than the starting one of 10, so that keeping it can be told from
    // falling back to the default.
    ignoringFailure(world.controller->changePage(1, 20));
    QVERIFY(world.idle());
    world.column(QStringLiteral("amount"))->onSort();
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().orderByColumn, QStringLiteral("invoiceAmount"));
    world.textFilter("invoice-apply-title-filter")->setText(QStringLiteral("上海"));
    click(world, "invoice-apply-list-reset");
    QVERIFY(world.idle());
    // After a reset the order is empty. It does not return to createTime, the order of a first
    // visit.
    QCOMPARE(world.controller->query().orderByColumn, QString());
    QCOMPARE(world.controller->query().isAsc, QString());
    // The page size chosen stays.
    QCOMPARE(world.controller->query().pageSize, 20);
    QCOMPARE(queryValue(world.lastListQuery(), QStringLiteral("pageSize")), std::optional<QString>("20"));
    QCOMPARE(world.textFilter("invoice-apply-title-filter")->text(), QString());
    QCOMPARE(world.page->timeScope().mode(), DesktopTimeScope::modeYear);
    QCOMPARE(queryValue(world.lastListQuery(), QStringLiteral("params[beginTime]")),
             std::optional(year() + "-01-01 00:00:00"));
    QCOMPARE(world.context.snapshot().sortColumn(), QString());
}

// Viewing is offered whatever the rights are. Editing and deleting appear each with its own right,
// in the fixed order given by the lists.
void TestDesktopInvoiceApplyListPage::ticksFollowTheActions_data()
{
    QTest::addColumn<bool>("mayEdit");
    QTest::addColumn<bool>("mayDelete");
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("both") << true << true << QStringList{"查看", "编辑", "删除"};
    QTest::newRow("edit only") << true << false << QStringList{"查看", "编辑"};
    QTest::newRow("delete only") << false << true << QStringList{"查看", "删除"};
    QTest::newRow("neither") << false << false << QStringList{"查看"};
}

void TestDesktopInvoiceApplyListPage::ticksFollowTheActions()
{
    QFETCH(bool, mayEdit);
    QFETCH(bool, mayDelete);
    QFETCH(QStringList, actions);
    InvoiceApplyListPageWorld world;
    // inputs() takes the delete right before the edit right, the reverse of the data columns.
    // Swapping them would still pass the rows "both" and "neither".
    QVERIFY(world.open(world.inputs(true, mayDelete, mayEdit)));
    // Ticks are of use only to editing and batch deletion, so one of the two rights is enough to
    // switch selection on and without either it stays off.
    QCOMPARE(world.page->table()->selection().enabled, mayEdit || mayDelete);
    // Ticked even when selection is off. In the row "neither" both buttons then have to stay
    // hidden.
    world.tick(QStringLiteral("101"));
    QCOMPARE(button(world, "invoice-apply-list-edit")->isVisible(), mayEdit);
    QCOMPARE(button(world, "invoice-apply-list-batch-delete")->isVisible(), mayDelete);
    const DesktopTableColumn *column = world.column(QStringLiteral("actions"));
    // Looks at 102, which is not ticked, so the row actions are shown to depend on the rights and
    // not on the selection.
    const std::optional<DesktopTableCell> cell =
        column->cellBuilder(world.row(QStringLiteral("102")), *column->cellIndex);
    QStringList tooltips;
    for (const DesktopTableCellAction &action : cell->actions) {
        tooltips.append(action.tooltip);
    }
    QCOMPARE(tooltips, actions);
    if (mayEdit) {
        QVERIFY(rowAction(world, QStringLiteral("102"), QStringLiteral("编辑")));
        QCOMPARE(world.edited.size(), 1);
        QCOMPARE(world.edited.front().invoiceApplyId, QStringLiteral("102"));
    }
}

// Two ticks leave the edit button inactive while batch deletion counts them in its caption. Taking
// one tick away makes editing possible again.
void TestDesktopInvoiceApplyListPage::editNeedsExactlyOneTick()
{
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    world.tick(QStringLiteral("101"));
    world.tick(QStringLiteral("103"));
    QVERIFY(!button(world, "invoice-apply-list-edit")->isActive());
    QCOMPARE(button(world, "invoice-apply-list-batch-delete")->text(), QStringLiteral("批量删除（2）"));
    // Ticking a row a second time takes its tick away, which leaves 103 alone.
    world.tick(QStringLiteral("101"));
    QVERIFY(button(world, "invoice-apply-list-edit")->isActive());
    click(world, "invoice-apply-list-edit");
    QCOMPARE(world.edited.size(), 1);
    // The edited record is the one still ticked, not the one ticked first.
    QCOMPARE(world.edited.front().invoiceApplyId, QStringLiteral("103"));
    click(world, "invoice-apply-list-create");
    QCOMPARE(world.created, 1);
    // Every reload clears the ticks.
    click(world, "invoice-apply-list-refresh");
    QVERIFY(world.idle());
    QVERIFY(world.page->selectedIds().isEmpty());
    QVERIFY(!button(world, "invoice-apply-list-batch-delete")->isVisible());
}

// Ticks the rows against their order in the table. The request must name them as "103,101", in the
// order of ticking, and both must go in one call rather than one call per record.
void TestDesktopInvoiceApplyListPage::batchDeleteKeepsTheTickOrder()
{
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    world.tick(QStringLiteral("103"));
    world.tick(QStringLiteral("101"));
    click(world, "invoice-apply-list-batch-delete");
    QVERIFY(waitUntil([&] { return deleteDialog(world) != nullptr; }));
    DesktopModalDialog *dialog = deleteDialog(world);
    QCOMPARE(dialog->accessibleName(), QStringLiteral("批量删除发票申请"));
    QCOMPARE(listDialogMessage(dialog), QStringLiteral("确定删除当前页选中的 2 条发票申请吗？"));
    dialog->confirmButton()->click();
    // The question closes by itself after a successful delete. The list is compared only after
    // idle(), once the reload has finished.
    QVERIFY(waitUntil([&] { return deleteDialog(world) == nullptr; }));
    QVERIFY(world.idle());
    QCOMPARE(world.routes.list->deleted(), (std::vector<std::string>{"/erp/finance/invoice/103,101"}));
    QCOMPARE(shownIds(world), QStringList{"102"});
    QCOMPARE(world.page->highlightedRow(), std::nullopt);
}

// Covers the path prefix of both variants, /erp and /av, and a record without a title.
void TestDesktopInvoiceApplyListPage::deleteQuestions_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<std::string>("path");
    QTest::newRow("factory") << false << "101"
                             << "上海智联科技有限公司" << std::string("/erp/finance/invoice/101");
    QTest::newRow("empty title") << false << "102"
                                 << "" << std::string("/erp/finance/invoice/102");
    QTest::newRow("av") << true << "202"
                        << "临港物流有限公司" << std::string("/av/finance/invoice/202");
}

void TestDesktopInvoiceApplyListPage::deleteQuestions()
{
    QFETCH(bool, av);
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(std::string, path);
    InvoiceApplyListPageWorld world(av);
    if (title.isEmpty()) {
        // The seed is changed before open(), so the first load already carries the empty title.
        // The loop takes the records by reference, because a copy would leave the seed as it was.
        world.routes.store->change([&id](InvoiceApplyRoutesSeed &seed) {
            for (auto &record : seed.factory.applications) {
                if (JsonText::textOf(record["invoiceApplyId"]) == id) {
                    record["invoiceTitle"] = "";
                }
            }
        });
    }
    QVERIFY(world.open());
    QVERIFY(rowAction(world, id, QStringLiteral("删除")));
    QVERIFY(waitUntil([&] { return deleteDialog(world) != nullptr; }));
    DesktopModalDialog *dialog = deleteDialog(world);
    QCOMPARE(dialog->accessibleName(), QStringLiteral("删除发票申请"));
    // An empty title leaves the quotation marks empty, and for record 102 the question reads
    // 确定删除“”的发票申请吗？ with no substitute text.
    QCOMPARE(listDialogMessage(dialog),
             QStringLiteral("确定删除“") + title + QStringLiteral("”的发票申请吗？"));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return deleteDialog(world) == nullptr; }));
    QVERIFY(world.idle());
    QCOMPARE(world.routes.list->deleted(), std::vector<std::string>{path});
    QVERIFY(!shownIds(world).contains(id));
}

// The delete right can be missing at two levels. In the first row the page's own inputs lose it,
// in the second the service refuses. The second message carries the "Bad state: " prefix, so the
// two texts also show which level answered.
void TestDesktopInvoiceApplyListPage::refusedDeleteKeepsTheQuestion_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("message");
    QTest::newRow("right withdrawn") << false << "page"
                                     << "当前无删除权限";
    QTest::newRow("av adapter") << true << "adapter"
                                << "Bad state: 当前无删除权限";
}

void TestDesktopInvoiceApplyListPage::refusedDeleteKeepsTheQuestion()
{
    QFETCH(bool, av);
    QFETCH(QString, refusal);
    QFETCH(QString, message);
    InvoiceApplyListPageWorld world(av);
    QVERIFY(world.open());
    const QString id = av ? QStringLiteral("201") : QStringLiteral("101");
    QVERIFY(rowAction(world, id, QStringLiteral("删除")));
    QVERIFY(waitUntil([&] { return deleteDialog(world) != nullptr; }));
    // The right is taken away while the question is already open, so the refusal has to come from
    // a check made on confirming. A check made only when the row action was pressed would let the
    // delete through.
    if (refusal == QLatin1String("page")) {
        world.page->setInputs(world.inputs(true, false));
    } else {
        world.mayDeleteOnService = false;
    }
    DesktopModalDialog *dialog = deleteDialog(world);
    dialog->confirmButton()->click();
    // Waits for both conditions, since the dialog may be busy for a while and the refusal takes
    // the place of the question in the same message area.
    QVERIFY(waitUntil([&] { return !dialog->isBusy() && listDialogMessage(dialog) == message; }));
    QVERIFY(world.idle());
    // The very same dialog must still be open, not a new one with the same name. The two checks
    // that follow show that no delete reached the routes and that the row is still listed.
    QCOMPARE(deleteDialog(world), dialog);
    QVERIFY(world.routes.list->deleted().empty());
    QVERIFY(shownIds(world).contains(id));
}

// Goes through the detail dialog twice. Deleting there passes through the same question as the row
// action and then closes the detail. Editing closes it as well and hands the record to the edit
// callback.
void TestDesktopInvoiceApplyListPage::detailDeletesAndEdits()
{
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    QVERIFY(rowAction(world, QStringLiteral("103"), QStringLiteral("查看")));
    QVERIFY(world.idle());
    // The dialog may not exist on the first polls, so its pointer is tested before its state is
    // read.
    QVERIFY(waitUntil([&] {
        return world.page->detailDialog() &&
               world.page->detailDialog()->state() == DesktopDetailDialogState::Content;
    }));
    // An open detail marks its row in the table and is also kept in the workspace, which is how a
    // reopened tab can find the row again.
    QCOMPARE(world.page->highlightedRow(), std::optional(QStringLiteral("103")));
    QCOMPARE(world.context.snapshot().selectedRowId(), std::optional(QStringLiteral("103")));
    QVERIFY(waitUntil([&] { return world.historyReads(QStringLiteral("103")) > 0; }));
    button(world, "invoice-apply-detail-delete")->click();
    QVERIFY(waitUntil([&] { return deleteDialog(world) != nullptr; }));
    QCOMPARE(listDialogMessage(deleteDialog(world)),
             QStringLiteral("确定删除“") + QString::fromStdString(InvoiceApplyListFixture::reservedTitle) +
                 QStringLiteral("”的发票申请吗？"));
    deleteDialog(world)->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    QVERIFY(world.idle());
    QCOMPARE(world.routes.list->deleted(), std::vector<std::string>{"/erp/finance/invoice/103"});
    // The marked row is gone with its record, so the highlight must not stay behind on an id that
    // no longer exists.
    QCOMPARE(world.page->highlightedRow(), std::nullopt);

    QVERIFY(openListDetail(world, QStringLiteral("101")));
    button(world, "invoice-apply-detail-edit")->click();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    QCOMPARE(world.edited.size(), 1);
    QCOMPARE(world.edited.front().invoiceApplyId, QStringLiteral("101"));
}

// Leaves a sort, three drafts that were never searched and an open detail behind, destroys the
// page and opens another on the same context. Everything comes back, but the drafts must return as
// drafts and must not filter the list.
void TestDesktopInvoiceApplyListPage::reopenedTabKeepsItsState()
{
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    world.column(QStringLiteral("amount"))->onSort();
    QVERIFY(world.idle());
    // The second press on the same column turns the direction, which ends as descending. A single
    // press would not show that the direction is stored too.
    world.column(QStringLiteral("amount"))->onSort();
    QVERIFY(world.idle());
    world.textFilter("invoice-apply-project-filter")->setText(QStringLiteral("园区"));
    world.page->numberRangeFilter()->minimum()->setText(QStringLiteral("100"));
    QVERIFY(chooseOption(world.selectFilter("invoice-apply-type-filter"), QStringLiteral("project")));
    QVERIFY(openListDetail(world, QStringLiteral("103")));
    // Destroys the page while the world and its context live on. The snapshot read next is
    // therefore what the page left behind, with no help from live widgets.
    world.page.reset();

    const DesktopWorkspaceContextSnapshot stored = world.context.snapshot();
    QCOMPARE(stored.filters().value(QStringLiteral("draft.projectName")), QStringLiteral("园区"));
    QCOMPARE(stored.filters().value(QStringLiteral("draft.minimumAmount")), QStringLiteral("100"));
    QCOMPARE(stored.filters().value(QStringLiteral("draft.applyType")), QStringLiteral("project"));
    // The applied key is present but empty while its draft holds 园区. Keeping the two apart is what
    // stops a half-typed filter from taking effect on reopening.
    QCOMPARE(stored.filters().value(QStringLiteral("projectName"), "<none>"), QString());
    QCOMPARE(stored.filters().value(QStringLiteral("timeScope.mode")), DesktopTimeScope::modeYear);
    QCOMPARE(stored.filters().value(QStringLiteral("pageSize")), QStringLiteral("10"));
    QCOMPARE(stored.sortColumn(), QStringLiteral("invoiceAmount"));
    QCOMPARE(stored.sortDirection(), QStringLiteral("descending"));
    QCOMPARE(stored.selectedRowId(), std::optional(QStringLiteral("103")));

    QVERIFY(world.open());
    QCOMPARE(world.textFilter("invoice-apply-project-filter")->text(), QStringLiteral("园区"));
    QCOMPARE(world.page->numberRangeFilter()->minimum()->text(), QStringLiteral("100"));
    QCOMPARE(world.page->selectDraft(QStringLiteral("applyType")), QStringLiteral("project"));
    QCOMPARE(world.controller->query().orderByColumn, QStringLiteral("invoiceAmount"));
    // Despite its name, isAsc holds the direction as a word and not a yes or no.
    QCOMPARE(world.controller->query().isAsc, QStringLiteral("descending"));
    // Filtered by what was last searched, not by the drafts.
    QCOMPARE(queryValue(world.lastListQuery(), QStringLiteral("projectNameSnapshot")), std::nullopt);
    QCOMPARE(world.page->highlightedRow(), std::optional(QStringLiteral("103")));
    QCOMPARE(world.column(QStringLiteral("amount"))->sortDirection,
             std::optional(DesktopTableSortDirection::Descending));
}

// Neither row stores a timeScope.mode, so the page has to work the mode out. A drafted begin and
// end give the custom mode, and no range at all gives the mode that shows everything. The year
// scope is left to a first visit without stored state.
void TestDesktopInvoiceApplyListPage::restoresAStoredState_data()
{
    QTest::addColumn<DesktopWorkspaceContextSnapshot::Filters>("filters");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<std::optional<QString>>("highlighted");
    DesktopWorkspaceContextSnapshot::Filters custom{{"pageSize", "20"},
                                                    {"draft.beginTime", "2025-12-01 00:00:00"},
                                                    {"draft.endTime", "2026-01-31 23:59:59"},
                                                    {"visibleColumns", "issuer,summary,amount"},
                                                    {"columnWidth.issuer", "30"},
                                                    {"columnWidth.amount", "200"}};
    QTest::newRow("custom range, chosen columns")
        << custom << DesktopTimeScope::modeCustom << QStringList{"issuer", "summary", "amount"}
        << "invoice-apply-minimum" << std::optional<QString>("103");
    QTest::newRow("state without a scope shows all")
        << DesktopWorkspaceContextSnapshot::Filters{{"pageSize", "20"}} << DesktopTimeScope::modeAll
        << QStringList{"issuer", "type", "applicant", "time", "title", "tax", "amount", "approval"}
        << "invoice-apply-status" << std::optional<QString>();
}

void TestDesktopInvoiceApplyListPage::restoresAStoredState()
{
    QFETCH(DesktopWorkspaceContextSnapshot::Filters, filters);
    QFETCH(QString, mode);
    QFETCH(QStringList, visible);
    QFETCH(QString, focused);
    QFETCH(std::optional<QString>, highlighted);
    InvoiceApplyListPageWorld world;
    storeListState(world.context, filters, 1, QStringLiteral("invoiceAmount"), QStringLiteral("ascending"));
    // A row that the restored page no longer holds leaves nothing highlighted.
    world.context.setSelectedRow(highlighted.value_or(QStringLiteral("999")));
    world.context.setFocusedElement(focused);
    QVERIFY(world.open());
    QCOMPARE(world.controller->query().pageSize, 20);
    QCOMPARE(world.controller->query().orderByColumn, QStringLiteral("invoiceAmount"));
    QCOMPARE(world.page->timeScope().mode(), mode);
    QCOMPARE(world.page->visibleColumns(), visible);
    QCOMPARE(world.page->highlightedRow(), highlighted);
    QCOMPARE(world.context.snapshot().selectedRowId(), highlighted);
    const QMap<QString, qreal> widths = world.page->table()->columnWidths();
    // Tells the two data rows apart: summary is among the chosen columns of the first and not
    // among the default columns of the second.
    if (visible.contains(QStringLiteral("summary"))) {
        // Below 48 is ignored.
        QCOMPARE(world.page->table()->columnWidths().value(QStringLiteral("issuer"), 180), 180.0);
        QCOMPARE(widths.value(QStringLiteral("amount")), 200.0);
        QVERIFY(world.page->numberRangeFilter()->minimum()->input()->lineEdit()->hasFocus());
        // The range comes back as the draft it was; the list keeps the applied one.
        QCOMPARE(world.page->timeScope().range(),
                 std::optional(DesktopDateRange{QDate(2025, 12, 1), QDate(2026, 1, 31)}));
    } else {
        // The stored focus name is not the object name of the filter: "invoice-apply-status" leads
        // to the input inside invoice-apply-status-filter.
        QVERIFY(world.selectFilter("invoice-apply-status-filter")->input()->hasFocus());
        QCOMPARE(queryValue(world.lastListQuery(), QStringLiteral("params[beginTime]")), std::nullopt);
    }
}

// Choosing an issuer card applies at once, with no search, and sets the applied filter and the
// draft together so that the select shows the same issuer. Choosing the same card again takes both
// back.
void TestDesktopInvoiceApplyListPage::issuerCardTogglesTheFilter()
{
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    auto *issuers = world.find<DesktopInvoiceApplyIssuerOverview>(QStringLiteral("invoice-apply-issuers"));
    QVERIFY(issuers);
    issuers->selectIssuer(QStringLiteral("12"));
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().invoiceIssuerId, QStringLiteral("12"));
    QCOMPARE(world.page->selectDraft(QStringLiteral("invoiceIssuerId")), QStringLiteral("12"));
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("invoiceIssuerId")),
             QStringLiteral("12"));
    QCOMPARE(shownIds(world), QStringList{"102"});
    issuers->selectIssuer(QStringLiteral("12"));
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().invoiceIssuerId, QString());
    QCOMPARE(world.page->selectDraft(QStringLiteral("invoiceIssuerId")), QString());
}

// A failing issuer list must not keep the page from opening. It leaves the issuer select empty and
// shows a notice whose button loads the issuers again.
void TestDesktopInvoiceApplyListPage::issuerFailureOffersARetry()
{
    InvoiceApplyListPageWorld world;
    world.routes.store->change([](InvoiceApplyRoutesSeed &seed) {
        // A canned reply is keyed by method and path and takes the place of the normal answer. The
        // error is given by the code and msg fields of the body.
        seed.replies["GET /erp/selector/invoiceIssuers"] = {{"code", 500}, {"msg", "开票主体服务暂不可用"}};
    });
    QVERIFY(world.open());
    auto *notice = world.find<DesktopErrorNotice>(QStringLiteral("invoice-apply-issuer-error"));
    QVERIFY(notice && notice->isVisible());
    QVERIFY2(notice->message().contains(QStringLiteral("开票主体服务暂不可用")),
             qPrintable(notice->message()));
    QVERIFY(world.selectFilter("invoice-apply-issuer-filter")->options().isEmpty());
    // The canned reply has to go before the retry is pressed, or the second attempt would fail in
    // the same way.
    world.routes.store->change([](InvoiceApplyRoutesSeed &seed) { seed.replies.clear(); });
    // Takes the first button found inside the notice, so another button placed before the retry
    // would change what this test presses.
    notice->findChild<QAbstractButton *>()->click();
    QVERIFY(world.idle());
    QVERIFY(waitUntil([&] { return !notice->isVisible(); }));
    QCOMPARE(world.selectFilter("invoice-apply-issuer-filter")->options().size(), 3);
}

void TestDesktopInvoiceApplyListPage::exportSavesTheWorkbook_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// Follows a complete export: the page asks once for a place, reads the list once more, writes the
// file and reports it in a toast.
void TestDesktopInvoiceApplyListPage::exportSavesTheWorkbook()
{
    QFETCH(bool, av);
    InvoiceApplyListPageWorld world(av);
    QVERIFY(world.open());
    // The directory is removed together with its object, so the workbook does not outlive the
    // test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoices.xlsx"));
    QList<DesktopSaveDialogRequest> asked;
    // Replaces the save dialog, which would otherwise wait for a user. The request is recorded so
    // that its title can be checked afterwards.
    world.page->setSaveLocationChooser([&asked, path](DesktopSaveDialogRequest request) {
        asked.append(request);
        return chosenPath(path);
    });
    const std::size_t reads = world.listQueries().size();
    click(world, "invoice-apply-list-export");
    // The export must count as running as soon as the click returns. The wait below relies on
    // that, since it would otherwise be over before the export had begun.
    QVERIFY(world.page->isExporting());
    QVERIFY(waitUntil([&] { return !world.page->isExporting(); }));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.front().title, QStringLiteral("保存发票申请"));
    QVERIFY(QFile::exists(path));
    QCOMPARE(world.listQueries().size(), reads + 1);
    bool toasted = false;
    for (const QWidget *toast :
         world.page->window()->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
        // The accessible name is compared by its ending only, because some text stands before the
        // colon.
        toasted = toasted || toast->accessibleName().endsWith(QStringLiteral("：发票申请已导出"));
    }
    QVERIFY(toasted);
}

// Three ways to end an export that has already started: the user gives no path, or the page's
// inputs change while the path is being chosen.
void TestDesktopInvoiceApplyListPage::exportStopsSilently_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("save dialog cancelled") << "dismiss";
    QTest::newRow("approvals hidden") << "approvals";
    QTest::newRow("export right withdrawn") << "right";
}

void TestDesktopInvoiceApplyListPage::exportStopsSilently()
{
    QFETCH(QString, meanwhile);
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoices.xlsx"));
    InvoiceApplyListPageWorld *shown = &world;
    // The change is made inside the chooser, so it falls in the middle of the export. In the last
    // two cases a valid path is still returned, and only a check made by the page after the choice
    // can keep the file from being written.
    world.page->setSaveLocationChooser([shown, meanwhile, path](DesktopSaveDialogRequest) {
        if (meanwhile == QLatin1String("dismiss")) {
            return chosenPath(std::nullopt);
        }
        // The first argument of inputs() switches the approvals and the fifth the export right.
        // The others are on in both calls or left at their defaults.
        shown->page->setInputs(meanwhile == QLatin1String("approvals")
                                   ? shown->inputs(false)
                                   : shown->inputs(true, true, true, true, false));
        return chosenPath(path);
    });
    click(world, "invoice-apply-list-export");
    QVERIFY(waitUntil([&] { return !world.page->isExporting(); }));
    QVERIFY(world.idle());
    // "Silently" means both that no file is written and that no toast is shown, neither of success
    // nor of failure.
    QVERIFY(!QFile::exists(path));
    QVERIFY(
        world.page->window()->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics")).isEmpty());
}

void TestDesktopInvoiceApplyListPage::screenshot_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// Makes no comparison with an earlier picture. It fails only when the page does not open or the
// image cannot be saved. The variants use different file names, so one does not overwrite the
// other.
void TestDesktopInvoiceApplyListPage::screenshot()
{
    QFETCH(bool, av);
    InvoiceApplyListPageWorld world(av);
    QVERIFY(world.open());
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.page.get(), av ? QStringLiteral("invoice_apply_list_av.png")
                                                    : QStringLiteral("invoice_apply_list.png")));
}

// Checks how the height is shared out at two window sizes. In the tall one the upper area gives
// way and scrolls by itself; in the short one the whole page scrolls instead of squeezing the
// table.
void TestDesktopInvoiceApplyListPage::shortWindowScrollsThePage()
{
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    QWidget *table = world.page->findChild<QWidget *>(QStringLiteral("invoice-apply-list-table"));
    auto *scroll = world.page->findChild<QScrollArea *>(QStringLiteral("invoice-apply-list-page-scroll"));
    auto *upper = world.page->findChild<QScrollArea *>(QStringLiteral("invoice-apply-list-upper-area"));
    QVERIFY(table && scroll && upper);
    QTableView *body = world.page->table()->bodyView();
    const int rowHeight = world.page->table()->rowHeight();
    // In the page's share of a 1600 × 1000 window the page does not scroll: the filters and issuer
    // cards scroll in their own area, at most half of the page, and the table keeps its rows in view.
    world.page->resize(1600, 900);
    // Layout settles only after the resize has been processed, so both conditions are polled: no
    // scroll range left on the page, and room in the table for the least number of rows.
    QVERIFY(waitUntil([&] {
        return scroll->verticalScrollBar()->maximum() == 0 &&
               body->viewport()->height() >= DesktopListPageDefinition::leastRowsShown * rowHeight;
    }));
    // With a viewport 900 high the upper area may take up to 450. The message gives both heights,
    // so a failure shows by how much the limit was missed.
    QVERIFY2(upper->height() <= scroll->viewport()->height() / 2,
             qPrintable(QStringLiteral("%1 of %2").arg(upper->height()).arg(scroll->viewport()->height())));
    // Places the table in viewport coordinates to see whether it is fully in view. QRect::bottom()
    // is top + height - 1, so a table at 500 with a height of 400 ends at 899 and still fits into
    // 900.
    const QRect panel(table->mapTo(scroll->viewport(), QPoint()), table->size());
    QVERIFY(panel.top() >= 0 && panel.bottom() < scroll->viewport()->height());
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("invoice_apply_list_1600x900.png")));
    // On a short window the table keeps its room and the page scrolls to it.
    world.page->resize(1440, 640);
    QVERIFY(waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    // Scrolling alone is not enough: the table could have shrunk as well, so its height has a
    // floor of its own.
    QVERIFY(table->height() >= 180);
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("invoice_apply_list_short.png")));
}

// The moc file is included after this because the Q_OBJECT class is declared in a source file and
// not in a header. Without the include its meta-object code would be missing at link time.
APP_TEST_MAIN(TestDesktopInvoiceApplyListPage)
#include "test_desktop_invoice_apply_list_page.moc"
