/*
 * Drives a filter bar that holds filters of four kinds, and a date range filter by itself, through
 * restoring, editing, saving, clearing, ordering and focusing. Values travel as string maps in
 * which a bare key holds an applied value and a key under "draft." holds what the user has
 * entered. The save test carries such a map from one bar to a second one, which must come up with
 * the same drafts. Tests that need a bar build their own fixture, so drafts and counters never
 * carry over from one to the next.
 */
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_list_date_range_filter.h"
#include "kit/list/desktop_list_filter_bar.h"
#include "kit/list/desktop_list_number_range_filter.h"
#include "kit/list/desktop_list_select_filter.h"
#include "kit/list/desktop_list_text_filter.h"
#include "kit/list/desktop_list_time_scope_filter.h"
#include "kit/time/desktop_date_range_filter.h"
#include "kit/time/desktop_time_scope_filter.h"

#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

namespace {

using FilterValues = DesktopListFilterBar::Values;

// A bar of every kind over one page: a keyword, a status select, an amount range and a time scope.
struct FilterBarPage
{
    // Members are destroyed in reverse order, so the bar goes first, while the page that the
    // layout made the parent of its widgets still stands.
    QWidget page;
    DesktopListFilterBar bar;
    // These four pointers own nothing: the bar takes each filter over as a unique_ptr and hands
    // back a typed pointer to it.
    DesktopListTextFilter *keyword = nullptr;
    DesktopListSelectFilter *status = nullptr;
    DesktopListNumberRangeFilter *amount = nullptr;
    DesktopListTimeScopeFilter *scope = nullptr;
    // Shared by the keyword's and the amount's callbacks, so it counts the searches of both
    // together.
    int searches = 0;
    QStringList chosen;

    FilterBarPage()
    {
        // Added first, and so first in the bar's default widget order, which the ordering test
        // relies on. It gets no callback.
        scope = bar.add(std::make_unique<DesktopListTimeScopeFilter>(
            DesktopListTimeScopeFilter::Spec{QStringLiteral("时间"), QStringLiteral("自定义范围"),
                                             QStringLiteral("bar-scope"), QStringLiteral("scope"), 68, true},
            nullptr));
        keyword = bar.add(std::make_unique<DesktopListTextFilter>(
            DesktopListTextFilter::Spec{
                DesktopListFilterKeys::of(QStringLiteral("name"), QStringLiteral("name")),
                QStringLiteral("名称"), QStringLiteral("bar-name"), QStringLiteral("bar-name-input"),
                DesktopTextFilter::Options{}},
            [this] { ++searches; }));
        // The values offered are "0" and "1"; the test of drafts that are not offered uses "9"
        // because it is missing here.
        status = bar.add(std::make_unique<DesktopListSelectFilter>(
            DesktopListSelectFilter::Spec{
                DesktopListFilterKeys::of(QStringLiteral("status"), QStringLiteral("status")),
                QStringLiteral("状态"),
                QStringLiteral("bar-status"),
                QStringLiteral("bar-status-input"),
                {{QStringLiteral("0"), QStringLiteral("草稿")},
                 {QStringLiteral("1"), QStringLiteral("已提交")}},
                160,
                68,
                QString()},
            [this](const QString &value) { chosen.append(value); }));
        // Each end has two different names: "minAmount" is its key among the values and in an
        // order list, "min" its key for focus. The same goes for "maxAmount" and "max".
        amount = bar.add(std::make_unique<DesktopListNumberRangeFilter>(
            DesktopListNumberRangeFilter::Spec{
                QStringLiteral("金额"), QStringLiteral("bar-amount"),
                DesktopListFilterKeys::of(QStringLiteral("minAmount"), QStringLiteral("min")),
                DesktopListFilterKeys::of(QStringLiteral("maxAmount"), QStringLiteral("max"))},
            [this] { ++searches; }));
        auto *layout = new QVBoxLayout(&page);
        for (QWidget *widget : bar.widgets()) {
            layout->addWidget(widget);
        }
    }

    // Answers for the name alone, so a status with neither a draft nor an applied value comes out
    // empty. It is static because the bar is given it as a plain function, with no page behind it.
    static QString controllerValue(const QString &query)
    {
        return query == QStringLiteral("name") ? QStringLiteral("applied name") : QString();
    }
};

} // namespace

// The filter bar every list page keeps its filters in: drafts, the page context's keys, reset and focus.
class TestDesktopListFilterBar final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot first, then the slot of the same name without _data once for each row
    // it added.
    void restoresDraftThenAppliedThenController_data();
    void restoresDraftThenAppliedThenController();
    void savesDraftsAndSearchesWithThem();
    void clearLeavesTheRangeToThePage();
    void ordersWidgetsByOrderKeys();
    void focusKeysFindTheirInputs();
    void selectShowsOnlyOfferedDraftsWhenAsked();
    void dateRangeShowsTheAppliedDays();
};

void TestDesktopListFilterBar::restoresDraftThenAppliedThenController_data()
{
    QTest::addColumn<FilterValues>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");

    // An empty map falls through to the controller, which knows the name but has no status.
    QTest::newRow("nothing stored: the controller's") << FilterValues{} << "applied name"
                                                      << "";
    QTest::newRow("applied only") << FilterValues{{"name", "kept"}, {"status", "1"}} << "kept"
                                  << "1";
    // Both kinds of key are present for both filters: "typed" must hide "kept", and "0" must hide
    // "1".
    QTest::newRow("draft wins over applied")
        << FilterValues{{"name", "kept"}, {"draft.name", "typed"}, {"status", "1"}, {"draft.status", "0"}}
        << "typed"
        << "0";
    // Whether the draft key is there decides, not whether it has text. Testing the draft for
    // emptiness instead would bring "kept" back after a user had blanked the field.
    QTest::newRow("an empty draft is a draft") << FilterValues{{"name", "kept"}, {"draft.name", ""}} << ""
                                               << "";
}

void TestDesktopListFilterBar::restoresDraftThenAppliedThenController()
{
    QFETCH(FilterValues, stored);
    QFETCH(QString, name);
    QFETCH(QString, status);
    FilterBarPage page;
    page.bar.restore(stored, &FilterBarPage::controllerValue);
    QCOMPARE(page.keyword->draft(), name);
    // The draft and the value in the control are checked apart, since a restore has to reach both.
    QCOMPARE(page.status->draft(), status);
    QCOMPARE(page.status->filter()->value(), status);
}

// Follows one set of drafts through the whole round: into the search values, into the stored map
// next to the applied ones, and back out into a new bar.
void TestDesktopListFilterBar::savesDraftsAndSearchesWithThem()
{
    FilterBarPage page;
    page.keyword->filter()->setText(QStringLiteral("电缆"));
    page.status->setDraft(QStringLiteral("1"));
    page.amount->filter()->minimum()->setText(QStringLiteral("10"));
    // Whole days are given here; the filter turns them into the first second of March 1 and the
    // last second of March 31, so the last day is included.
    page.scope->setScope(DesktopTimeScope(DesktopTimeScope::modeCustom, std::nullopt,
                                          DesktopDateRange{QDate(2026, 3, 1), QDate(2026, 3, 31)}));

    FilterValues values;
    // An end of the amount left blank is still written, as an empty "maxAmount", rather than left
    // out of the map.
    page.bar.draftInto(values);
    // The range goes to the controller through its ends, not among the values.
    QCOMPARE(values,
             (FilterValues{{"name", "电缆"}, {"status", "1"}, {"minAmount", "10"}, {"maxAmount", ""}}));
    QCOMPARE(page.scope->begin(), std::optional<QString>(QStringLiteral("2026-03-01 00:00:00")));
    QCOMPARE(page.scope->end(), std::optional<QString>(QStringLiteral("2026-03-31 23:59:59")));

    FilterValues stored;
    page.bar.saveInto(stored);
    QCOMPARE(stored.value("draft.name"), QStringLiteral("电缆"));
    QCOMPARE(stored.value("draft.status"), QStringLiteral("1"));
    QCOMPARE(stored.value("draft.minAmount"), QStringLiteral("10"));
    QCOMPARE(stored.value("draft.beginTime"), QStringLiteral("2026-03-01 00:00:00"));
    QCOMPARE(stored.value("draft.endTime"), QStringLiteral("2026-03-31 23:59:59"));
    // The kind of period is stored beside its two ends, so that the rebuilt page can show a custom
    // period again.
    QCOMPARE(stored.value(DesktopTimeScope::modeKey), DesktopTimeScope::modeCustom);
    // Saving drafts must not write the bare key, or typed text would later pass for an applied
    // value.
    QVERIFY(!stored.contains("name"));

    // Adds the applied values to the same map, asking the function for them. The "draft." entries
    // stay, so the map now holds two different names: "applied name" and the typed one.
    page.bar.appliedInto(stored, &FilterBarPage::controllerValue);
    QCOMPARE(stored.value("name"), QStringLiteral("applied name"));
    QCOMPARE(page.bar.appliedFrom(stored).value("name"), QStringLiteral("applied name"));
    // The reverse check: a map with nothing but a draft yields no applied name.
    QVERIFY(!page.bar.appliedFrom(FilterValues{{"draft.name", "x"}}).contains("name"));

    // A page rebuilt from what was stored shows the same drafts and the same kind of period.
    FilterBarPage again;
    // The map holds both names here, so getting the typed one back shows again that the draft
    // wins.
    again.bar.restore(stored, &FilterBarPage::controllerValue);
    QCOMPARE(again.keyword->draft(), QStringLiteral("电缆"));
    QCOMPARE(again.status->draft(), QStringLiteral("1"));
    QCOMPARE(again.amount->filter()->minimum()->text(), QStringLiteral("10"));
    QCOMPARE(again.scope->scope().mode(), DesktopTimeScope::modeCustom);
    QCOMPARE(again.scope->begin(), page.scope->begin());

    // Enter in the keyword or an amount searches.
    emit page.keyword->filter()->submitted(QStringLiteral("电缆"));
    emit page.amount->filter()->submitted(QStringLiteral("10"));
    QCOMPARE(page.searches, 2);
}

// A reset blanks the keyword, the status and both amounts but leaves the time scope as it was,
// because its range is set separately through showApplied.
void TestDesktopListFilterBar::clearLeavesTheRangeToThePage()
{
    FilterBarPage page;
    page.keyword->filter()->setText(QStringLiteral("电缆"));
    page.status->setDraft(QStringLiteral("0"));
    page.amount->filter()->maximum()->setText(QStringLiteral("99"));
    // Taken from the current date and compared with itself below, so the test holds in whatever
    // year it runs.
    const DesktopTimeScope year = DesktopTimeScope::current(DesktopTimeScope::modeYear);
    page.scope->setScope(year);
    page.bar.clear();
    FilterValues values;
    page.bar.draftInto(values);
    // Cleared filters still write their keys, with empty text.
    QCOMPARE(values, (FilterValues{{"name", ""}, {"status", ""}, {"minAmount", ""}, {"maxAmount", ""}}));
    QCOMPARE(page.status->filter()->value(), QString());
    QCOMPARE(page.scope->begin(), year.beginTime());

    // The page shows the range its reset applied: a whole year as that year.
    page.scope->showApplied(QStringLiteral("2025-01-01 00:00:00"), QStringLiteral("2025-12-31 23:59:59"));
    QCOMPARE(page.scope->scope().mode(), DesktopTimeScope::modeYear);
    page.scope->showApplied(std::nullopt, std::nullopt);
    QCOMPARE(page.scope->scope().mode(), DesktopTimeScope::modeAll);
}

// For the order "minAmount", "status", "unknown" the amount and the status come first, then the
// scope and the keyword in the order they were added. The unknown key matches no filter and is
// passed over.
void TestDesktopListFilterBar::ordersWidgetsByOrderKeys()
{
    FilterBarPage page;
    // With no order given, the widgets come in the order the filters were added.
    QCOMPARE(page.bar.widgets(), (QList<QWidget *>{page.scope->widget(), page.keyword->widget(),
                                                   page.status->widget(), page.amount->widget()}));
    // Named ones first (the range by its minimum's key), the rest after in their own order.
    QCOMPARE(
        page.bar.widgets({QStringLiteral("minAmount"), QStringLiteral("status"), QStringLiteral("unknown")}),
        (QList<QWidget *>{page.amount->widget(), page.status->widget(), page.scope->widget(),
                          page.keyword->widget()}));
    // The scope is ordered by "timeScope", which is not its focus key "scope".
    QCOMPARE(page.bar.widgets({QStringLiteral("timeScope")}).first(), page.scope->widget());
}

// Checks both directions: from a key to the widget that should get the focus, and from a focused
// widget back to its key. A page needs both to put the focus back after it is rebuilt.
void TestDesktopListFilterBar::focusKeysFindTheirInputs()
{
    FilterBarPage page;
    QCOMPARE(page.bar.focusTarget(QStringLiteral("name")), page.keyword->filter()->input()->editor());
    QCOMPARE(page.bar.focusTarget(QStringLiteral("status")),
             static_cast<QWidget *>(page.status->filter()->input()));
    QCOMPARE(page.bar.focusTarget(QStringLiteral("max")),
             static_cast<QWidget *>(page.amount->filter()->maximum()->input()));
    // A scope has no single input, so its first segment takes the focus.
    QCOMPARE(page.bar.focusTarget(QStringLiteral("scope")),
             static_cast<QWidget *>(page.scope->filter()->segments().first()));
    QVERIFY(!page.bar.focusTarget(QStringLiteral("other")));

    QCOMPARE(page.bar.focusKeyOf(page.keyword->filter()->input()->editor()), std::optional<QString>("name"));
    QCOMPARE(page.bar.focusKeyOf(page.amount->filter()->minimum()->input()), std::optional<QString>("min"));
    QCOMPARE(page.bar.focusKeyOf(page.status->filter()->input()), std::optional<QString>("status"));
    // The page belongs to no filter, so it has no key, just as an unknown key has no widget.
    QVERIFY(!page.bar.focusKeyOf(&page.page));

    // A hidden select takes no kept focus.
    page.status->filter()->hide();
    QVERIFY(!page.bar.focusTarget(QStringLiteral("status")));
}

// The draft "9" is not among the options "0" and "1". By default the control is given it all the
// same; when asked for offered values only, the control goes blank.
void TestDesktopListFilterBar::selectShowsOnlyOfferedDraftsWhenAsked()
{
    FilterBarPage page;
    page.status->setDraft(QStringLiteral("9"));
    page.status->showDraft();
    QCOMPARE(page.status->filter()->value(), QStringLiteral("9"));
    page.status->showDraft(true);
    QCOMPARE(page.status->filter()->value(), QString());
    // The draft itself stays for the search.
    QCOMPARE(page.status->draft(), QStringLiteral("9"));
}

void TestDesktopListFilterBar::dateRangeShowsTheAppliedDays()
{
    // Stays 0 to the end: restoring and showing an applied range are not choices by the user and
    // must not call back, or a page could search again each time it shows its result.
    int chosen = 0;
    DesktopListDateRangeFilter range(DesktopListDateRangeFilter::Spec{QStringLiteral("bar-range"),
                                                                      QStringLiteral("range"),
                                                                      QStringLiteral("全部日期"),
                                                                      QStringLiteral("清除"),
                                                                      {},
                                                                      {},
                                                                      {}},
                                     [&chosen] { ++chosen; });
    // No layout takes this widget in, so the test deletes it itself. Being declared after the
    // filter, the owner lets go of it before the filter is destroyed.
    std::unique_ptr<QWidget> owner(range.widget());
    range.restore(
        FilterValues{{"draft.beginTime", "2026-02-03 00:00:00"}, {"draft.endTime", "2026-02-09 23:59:59"}},
        [](const QString &) { return QString(); });
    // The label shows the days alone, while the end keeps its time of day for the query.
    QCOMPARE(range.filter()->label(), QStringLiteral("2026-02-03 至 2026-02-09"));
    QCOMPARE(range.end(), std::optional<QString>(QStringLiteral("2026-02-09 23:59:59")));
    // With no range applied, the label falls back to the text given in the spec and the restored
    // dates are dropped.
    range.showApplied(std::nullopt, std::nullopt);
    QCOMPARE(range.filter()->label(), QStringLiteral("全部日期"));
    QVERIFY(!range.begin());
    QCOMPARE(chosen, 0);
}

APP_TEST_MAIN(TestDesktopListFilterBar)
#include "test_desktop_list_filter_bar.moc"
