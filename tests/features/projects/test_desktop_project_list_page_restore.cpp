/*
 * Tests that a project list page picks up the state kept in a workspace context and writes its own
 * state back there. Most cases follow one path: seed the context through store(), open the page
 * with world.open(), then compare the requests the service received, the controller's query and
 * what the widgets show. The context belongs to the ProjectListPageWorld and not to the page, so a
 * test can destroy the page, open another and see what survived. Seeding has to come before
 * open(), because the first list request already carries the stored values.
 */
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/time/desktop_time_scope_filter.h"
#include "project_list_page_world.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

namespace {

using Filters = DesktopWorkspaceContextSnapshot::Filters;

// Lays the changes over the current snapshot and hands the result back to the context, so
// consecutive calls build on each other instead of starting from an empty snapshot.
void store(DesktopWorkspaceContextController &context,
           const DesktopWorkspaceContextSnapshot::Changes &changes)
{
    context.update(context.snapshot().copyWith(changes));
}

// Only the filters field is assigned, so a caller can add page, sort or other fields to the
// returned value before storing it, as reopenAppliesTheStoredQuery does.
DesktopWorkspaceContextSnapshot::Changes withFilters(const Filters &filters)
{
    DesktopWorkspaceContextSnapshot::Changes changes;
    changes.filters = filters;
    return changes;
}

DesktopTextFilter *textFilter(ProjectListPageWorld &world, const QString &name)
{
    return world.find<DesktopTextFilter>(name);
}

} // namespace

// QtTest runs each private slot as a test case, in declaration order. Every case builds its own
// world, so none depends on what an earlier one stored. Because this Q_OBJECT class is defined in
// a .cpp file, the generated .moc file has to be included after it.
class TestDesktopProjectListPageRestore final : public QObject
{
    Q_OBJECT

private slots:
    void reopenAppliesTheStoredQuery();
    void freshContextLoadsTheControllerQuery();
    void draftsComeBeforeAppliedValues();
    // QtTest pairs this slot with storedWidth by the _data suffix and runs storedWidth once per
    // row; it is not a test of its own.
    void storedWidth_data();
    void storedWidth();
    void storedVisibleColumns();
    void storedFocusComesBack();
    void searchSavesTheWholeState();
    void timeScopeChangeAppliesAndRestores();
    void resetGoesBackToTheCurrentYear();
};

void TestDesktopProjectListPageRestore::reopenAppliesTheStoredQuery()
{
    ProjectListPageWorld world;
    // Both time keys are present but empty, which stands for all time. That differs from having no
    // keys at all, where the controller's year range stays in force, as the next test shows.
    DesktopWorkspaceContextSnapshot::Changes changes =
        withFilters({{QStringLiteral("beginTime"), QString()}, {QStringLiteral("endTime"), QString()}});
    changes.page = 3;
    changes.sortColumn = QStringLiteral("profitAmount");
    changes.sortDirection = QStringLiteral("ascending");
    store(world.context, changes);
    QVERIFY(world.open());

    const auto requests = world.listRequests();
    // Exactly one request means the stored state was in place before the first load. Loading the
    // defaults first and the stored query afterwards would give two.
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(requests[0].queryValue("pageNum"), std::optional<std::string>("3"));
    QCOMPARE(requests[0].queryValue("orderByColumn"), std::optional<std::string>("profitAmount"));
    QCOMPARE(requests[0].queryValue("isAsc"), std::optional<std::string>("ascending"));
    QCOMPARE(requests[0].queryValue("params[beginTime]"), std::nullopt);
    QCOMPARE(requests[0].queryValue("params[endTime]"), std::nullopt);
    QCOMPARE(world.controller->query().pageNum, 3);
    QCOMPARE(world.page->timeScope().mode(), DesktopTimeScope::modeAll);
    const DesktopTableColumn *profit = world.column(QStringLiteral("profitAmount"));
    QCOMPARE(profit->sortDirection,
             std::optional<DesktopTableSortDirection>(DesktopTableSortDirection::Ascending));
    // The unbounded list has 23 projects at ten per page, so pages 1 and 2 take 20 and page 3
    // holds the last 3.
    QCOMPARE(world.page->table()->rows().size(), 3);
}

void TestDesktopProjectListPageRestore::freshContextLoadsTheControllerQuery()
{
    ProjectListPageWorld world;
    // Copied before open() so that the later comparison shows that opening the page left the query
    // unchanged.
    const DesktopProjectListQuery before = world.controller->query();
    QVERIFY(world.open());
    const auto requests = world.listRequests();
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(requests[0].queryValue("pageNum"), std::optional<std::string>("1"));
    QCOMPARE(requests[0].queryValue("params[beginTime]"), std::optional<std::string>("2026-01-01 00:00:00"));
    QCOMPARE(world.controller->query(), before);
    // The controller's year range is the year scope of that year.
    QCOMPARE(world.page->timeScope().mode(), DesktopTimeScope::modeYear);
    QCOMPARE(world.page->timeScope().range(),
             std::optional<DesktopDateRange>(DesktopDateRange{QDate(2026, 1, 1), QDate(2026, 12, 31)}));
    QCOMPARE(world.page->table()->rows().size(), 10);
    QCOMPARE(world.page->table()->rows().front().id, QStringLiteral("23"));
}

void TestDesktopProjectListPageRestore::draftsComeBeforeAppliedValues()
{
    ProjectListPageWorld world;
    // The project name has both a draft and an applied value, so the two can be told apart. The
    // client name has only an applied value and shows the fallback: without a draft, the input is
    // filled from the applied filter.
    store(world.context,
          withFilters({{QStringLiteral("draft.projectName"), QStringLiteral("项目 2")},
                       {QStringLiteral("projectName"), QStringLiteral("项目 1")},
                       {QStringLiteral("clientName"), QStringLiteral("客户公司")},
                       {QStringLiteral("draft.beginTime"), QStringLiteral("2026-01-05 00:00:00")},
                       {QStringLiteral("draft.endTime"), QStringLiteral("2026-01-20 23:59:59")}}));
    QVERIFY(world.open());
    QCOMPARE(textFilter(world, QStringLiteral("desktop-project-list-project-name"))->text(),
             QStringLiteral("项目 2"));
    QCOMPARE(textFilter(world, QStringLiteral("desktop-project-list-client-name"))->text(),
             QStringLiteral("客户公司"));
    // The applied values are the query's; the drafts only fill the inputs.
    QCOMPARE(world.controller->query().projectName, QStringLiteral("项目 1"));
    QCOMPARE(world.listRequests().back().queryValue("projectName"), std::optional<std::string>("项目 1"));
    // 5 to 20 January is neither a whole year nor unbounded, so the scope comes out as custom. It
    // is taken from the draft bounds, as no applied ones are stored.
    QCOMPARE(world.page->timeScope().mode(), DesktopTimeScope::modeCustom);
    QCOMPARE(world.page->timeScope().range(),
             std::optional<DesktopDateRange>(DesktopDateRange{QDate(2026, 1, 5), QDate(2026, 1, 20)}));
}

void TestDesktopProjectListPageRestore::storedWidth_data()
{
    QTest::addColumn<QString>("stored");
    // -1: no width of the user.
    QTest::addColumn<qreal>("width");
    QTest::newRow("below the floor") << "30" << qreal(-1);
    QTest::newRow("wide") << "200" << qreal(200);
    // Qt's number parsing accepts "nan" as a valid double, so a successful parse alone would not
    // turn this row away.
    QTest::newRow("not a number") << "nan" << qreal(-1);
}

void TestDesktopProjectListPageRestore::storedWidth()
{
    QFETCH(QString, stored);
    QFETCH(qreal, width);
    ProjectListPageWorld world;
    // The second width is valid in every row. It shows that a rejected width is dropped alone and
    // does not take the other stored widths with it.
    store(world.context, withFilters({{QStringLiteral("columnWidth.projectName"), stored},
                                      {QStringLiteral("columnWidth.actions"), QStringLiteral("120")}}));
    QVERIFY(world.open());
    const DesktopDataTable::WidthMap widths = world.page->table()->columnWidths();
    // The -1 is the lookup default, so it appears when the map has no entry for the column.
    QCOMPARE(widths.value(QStringLiteral("projectName"), -1), width);
    QCOMPARE(widths.value(QStringLiteral("actions")), 120.0);
}

void TestDesktopProjectListPageRestore::storedVisibleColumns()
{
    ProjectListPageWorld world;
    store(world.context,
          withFilters({{QStringLiteral("visibleColumns"), QStringLiteral("projectName,nope")}}));
    QVERIFY(world.open());
    // The unknown key "nope" is dropped. The actions column is still displayed although the stored
    // list lacks it, and visibleColumns() does not report it.
    QCOMPARE(world.columnTitles(), (QStringList{QStringLiteral("项目名称"), QStringLiteral("操作")}));
    QCOMPARE(world.page->visibleColumns(), QStringList{QStringLiteral("projectName")});
}

void TestDesktopProjectListPageRestore::storedFocusComesBack()
{
    ProjectListPageWorld world;
    DesktopWorkspaceContextSnapshot::Changes changes;
    changes.focusedElementKey = std::optional<QString>(DesktopProjectListPage::clientNameFocusKey);
    store(world.context, changes);
    QVERIFY(world.open());
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // window must be active before focus can be checked.
    QApplication::setActiveWindow(world.page.get());
    QVERIFY(QTest::qWaitForWindowActive(world.page.get()));
    DesktopTextFilter *client = textFilter(world, QStringLiteral("desktop-project-list-client-name"));
    DesktopTextFilter *project = textFilter(world, QStringLiteral("desktop-project-list-project-name"));
    // Focus lands on a widget inside the filter, hence the ancestor check rather than a comparison
    // with the filter itself.
    QVERIFY(waitUntil([&] { return client->isAncestorOf(QApplication::focusWidget()); }));

    project->input()->setFocus(Qt::TabFocusReason);
    QVERIFY(waitUntil([&] {
        return world.context.snapshot().focusedElementKey() == DesktopProjectListPage::projectNameFocusKey;
    }));
    // Leaving the inputs stores nothing.
    world.page->table()->setFocus(Qt::TabFocusReason);
    // There is no change to wait for here, so the event loop runs briefly to give an unwanted
    // store the chance to happen before the key is compared.
    QTest::qWait(20);
    QCOMPARE(world.context.snapshot().focusedElementKey(),
             std::optional<QString>(DesktopProjectListPage::projectNameFocusKey));
}

void TestDesktopProjectListPageRestore::searchSavesTheWholeState()
{
    ProjectListPageWorld world;
    QVERIFY(world.open());
    textFilter(world, QStringLiteral("desktop-project-list-project-name"))->setText(QStringLiteral("项目 1"));
    QVERIFY(
        chooseOption(world.find<DesktopSelectFilter>(QStringLiteral("desktop-project-list-receipt-status")),
                     QStringLiteral("all_received")));
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(world.listRequests().back().queryValue("projectName"), std::optional<std::string>("项目 1"));
    QCOMPARE(world.listRequests().back().queryValue("receiptStatus"),
             std::optional<std::string>("all_received"));

    const DesktopWorkspaceContextSnapshot &snapshot = world.context.snapshot();
    const Filters &filters = snapshot.filters();
    const QList<QPair<QString, QString>> expected{
        {"projectName", "项目 1"},
        {"clientName", ""},
        {"projectNo", ""},
        {"receiptStatus", "all_received"},
        {"approveStatus", ""},
        {"beginTime", "2026-01-01 00:00:00"},
        {"endTime", "2026-12-31 23:59:59"},
        {"draft.projectName", "项目 1"},
        {"draft.receiptStatus", "all_received"},
        {"draft.beginTime", "2026-01-01 00:00:00"},
        {"draft.endTime", "2026-12-31 23:59:59"},
        {"pageSize", "10"},
        {"timeScope.mode", "year"},
    };
    for (const auto &[key, value] : expected) {
        // value() returns an empty string for a missing key too, so the entries expected to be
        // empty, such as clientName, need this separate presence check.
        QVERIFY2(filters.contains(key), qPrintable(key));
        QCOMPARE(filters.value(key), value);
    }
    QCOMPARE(filters.value(QStringLiteral("visibleColumns")).split(QLatin1Char(',')).size(), 15);
    QCOMPARE(snapshot.page(), 1);
    QCOMPARE(snapshot.sortColumn(), QStringLiteral("establishDate"));
    QCOMPARE(snapshot.sortDirection(), QStringLiteral("descending"));

    // A draft typed but not searched survives the page.
    textFilter(world, QStringLiteral("desktop-project-list-client-name"))->setText(QStringLiteral("客户"));
    // With the dot this resets the pointer and destroys the page; page->reset(), used in the last
    // test, clears the filters of a living page.
    world.page.reset();
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("draft.clientName")),
             QStringLiteral("客户"));
    // Emptying the log makes back() below refer to a request of the reopened page, not to the
    // earlier search.
    world.fixture.service.clearRequests();
    QVERIFY(world.open());
    QCOMPARE(textFilter(world, QStringLiteral("desktop-project-list-client-name"))->text(),
             QStringLiteral("客户"));
    // The restored draft fills the input but is not sent: clientName was never searched for, while
    // the applied project name is requested again.
    QCOMPARE(world.listRequests().back().queryValue("clientName"), std::nullopt);
    QCOMPARE(world.listRequests().back().queryValue("projectName"), std::optional<std::string>("项目 1"));
    QCOMPARE(world.find<DesktopSelectFilter>(QStringLiteral("desktop-project-list-receipt-status"))->value(),
             QStringLiteral("all_received"));
}

void TestDesktopProjectListPageRestore::timeScopeChangeAppliesAndRestores()
{
    ProjectListPageWorld world;
    QVERIFY(world.open());
    auto *filter = world.find<DesktopTimeScopeFilter>(QStringLiteral("desktop-project-list-establish-date"));
    QVERIFY(filter);
    DesktopTimeScopeSegment *all = nullptr;
    // The segment is found by its mode, so the test does not depend on the order in which segments
    // are laid out.
    for (DesktopTimeScopeSegment *segment : filter->segments()) {
        if (segment->mode() == DesktopTimeScope::modeAll) {
            all = segment;
        }
    }
    QVERIFY(all);
    world.fixture.service.clearRequests();
    all->click();
    QVERIFY(world.idle());
    // One click gives one request without a call to search(): a scope change applies at once,
    // unlike typed text, which stays a draft until searched.
    QCOMPARE(world.listRequests().size(), std::size_t(1));
    QCOMPARE(world.listRequests().back().queryValue("params[beginTime]"), std::nullopt);
    QCOMPARE(world.controller->total(), 23);
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("timeScope.mode")),
             QStringLiteral("all"));
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("beginTime")), QString());

    world.page.reset();
    world.fixture.service.clearRequests();
    QVERIFY(world.open());
    QCOMPARE(world.page->timeScope().mode(), DesktopTimeScope::modeAll);
    QCOMPARE(world.listRequests().back().queryValue("params[beginTime]"), std::nullopt);
}

void TestDesktopProjectListPageRestore::resetGoesBackToTheCurrentYear()
{
    ProjectListPageWorld world;
    // The empty bounds open the page in the all-time scope. Starting from the year scope, the
    // check after the reset would pass even if the reset left the scope alone.
    store(world.context, withFilters({{QStringLiteral("beginTime"), QString()},
                                      {QStringLiteral("endTime"), QString()},
                                      {QStringLiteral("projectName"), QStringLiteral("项目")}}));
    QVERIFY(world.open());
    QCOMPARE(world.page->timeScope().mode(), DesktopTimeScope::modeAll);
    world.page->reset();
    QVERIFY(world.idle());
    // Comparing the whole query covers the cleared name and the page number as well as the time
    // range. Any moment in 2026 gives the same year range, 1 January to 31 December.
    QCOMPARE(world.controller->query(),
             DesktopProjectListQuery::currentYear(QDateTime(QDate(2026, 3, 5), QTime(9, 0))));
    QCOMPARE(world.page->timeScope().mode(), DesktopTimeScope::modeYear);
    QCOMPARE(textFilter(world, QStringLiteral("desktop-project-list-project-name"))->text(), QString());
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("projectName")), QString());
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("timeScope.mode")),
             QStringLiteral("year"));
}

APP_TEST_MAIN(TestDesktopProjectListPageRestore)
#include "test_desktop_project_list_page_restore.moc"
