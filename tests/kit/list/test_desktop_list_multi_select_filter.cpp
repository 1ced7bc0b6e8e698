/*
 * Puts a filter of several values through the same round as the single ones: restore, edit, save,
 * clear and focus, by way of a filter bar. The filter's draft is a list of values, while the maps
 * hold it as one text joined by commas, so the tests check the joining, the splitting and the
 * order of the values. What the user sees is read from the chips of the select, whose labels come
 * from the options.
 */
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/list/desktop_list_filter_bar.h"
#include "kit/list/desktop_list_multi_select_filter.h"

#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

namespace {

using FilterValues = DesktopListFilterBar::Values;

// A bar with one filter of several statuses, as a list page holds it.
struct StatusesPage
{
    QWidget page;
    DesktopListFilterBar bar;
    DesktopListMultiSelectFilter *statuses = nullptr;
    // One entry for each callback, so the tests can check how often the filter reported a choice
    // as well as what it reported.
    QList<QStringList> chosen;

    StatusesPage()
    {
        statuses = bar.add(std::make_unique<DesktopListMultiSelectFilter>(
            DesktopListMultiSelectFilter::Spec{
                DesktopListFilterKeys::of(QStringLiteral("statuses"), QStringLiteral("statuses")),
                QStringLiteral("审批状态"),
                QStringLiteral("bar-statuses"),
                QStringLiteral("bar-statuses-input"),
                {{QStringLiteral("0"), QStringLiteral("草稿")},
                 {QStringLiteral("1"), QStringLiteral("审批中")},
                 {QStringLiteral("2"), QStringLiteral("已通过")}}},
            [this](const QStringList &values) { chosen.append(values); }));
        auto *layout = new QVBoxLayout(&page);
        for (QWidget *widget : bar.widgets()) {
            layout->addWidget(widget);
        }
    }

    // Gives "2" for the statuses, which the filter shows as one chip when the map has no entry of
    // its own.
    static QString controllerValue(const QString &query)
    {
        return query == QStringLiteral("statuses") ? QStringLiteral("2") : QString();
    }
};

} // namespace

// The list filter of several values: its draft, the text the query and the page context hold, reset
// and focus, through the filter bar every list page uses.
class TestDesktopListMultiSelectFilter final : public QObject
{
    Q_OBJECT

private slots:
    void restoresDraftThenAppliedThenController_data();
    void restoresDraftThenAppliedThenController();
    void choicesBecomeTheDraftAndTheSearchValue();
    void clearAndFocus();
};

// The draft column holds values and the shown column the chip labels for them, in the same order.
void TestDesktopListMultiSelectFilter::restoresDraftThenAppliedThenController_data()
{
    QTest::addColumn<FilterValues>("stored");
    QTest::addColumn<QStringList>("draft");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("nothing stored: the controller's")
        << FilterValues{} << QStringList{"2"} << QStringList{"已通过"};
    // The stored order is kept, not the order of the options: "1,0" shows the second option before
    // the first.
    QTest::newRow("applied only") << FilterValues{{"statuses", "1,0"}} << QStringList{"1", "0"}
                                  << QStringList{"审批中", "草稿"};
    QTest::newRow("draft wins over applied") << FilterValues{{"statuses", "1"}, {"draft.statuses", "0,2"}}
                                             << QStringList{"0", "2"} << QStringList{"草稿", "已通过"};
    // An empty text under the draft key means nothing is chosen. It splits into no values, not
    // into one blank value, and the applied "1" stays hidden.
    QTest::newRow("an empty draft is a draft")
        << FilterValues{{"statuses", "1"}, {"draft.statuses", ""}} << QStringList{} << QStringList{};
    // Stored before the options changed: kept and named by itself rather than lost.
    QTest::newRow("a value no longer offered")
        << FilterValues{{"draft.statuses", "9,1"}} << QStringList{"9", "1"} << QStringList{"9", "审批中"};
    // Traced through: "1" is kept, the blank is dropped, the second "1" is a repeat, and " 2"
    // loses its space, which leaves "1" and "2".
    QTest::newRow("repeats and blanks dropped") << FilterValues{{"draft.statuses", "1,,1, 2"}}
                                                << QStringList{"1", "2"} << QStringList{"审批中", "已通过"};
}

void TestDesktopListMultiSelectFilter::restoresDraftThenAppliedThenController()
{
    QFETCH(FilterValues, stored);
    QFETCH(QStringList, draft);
    QFETCH(QStringList, shown);
    StatusesPage page;
    page.bar.restore(stored, &StatusesPage::controllerValue);
    QCOMPARE(page.statuses->draft(), draft);
    // The labels are collected from the chips, so a draft that was restored but never shown would
    // fail here.
    QStringList chips;
    for (const DesktopSelectChip *chip : page.statuses->select()->chips()) {
        chips.append(chip->label());
    }
    QCOMPARE(chips, shown);
}

void TestDesktopListMultiSelectFilter::choicesBecomeTheDraftAndTheSearchValue()
{
    StatusesPage page;
    // Set against the order of the options on purpose: "2,0" must come out the same way in the
    // values and in the stored map.
    page.statuses->setDraft({QStringLiteral("2"), QStringLiteral("0")});
    FilterValues values;
    page.bar.draftInto(values);
    QCOMPARE(values, (FilterValues{{"statuses", "2,0"}}));
    FilterValues stored;
    page.bar.saveInto(stored);
    QCOMPARE(stored.value(QStringLiteral("draft.statuses")), QStringLiteral("2,0"));

    // A page rebuilt from what was stored shows the same draft in the same order.
    StatusesPage again;
    again.bar.restore(stored, &StatusesPage::controllerValue);
    QCOMPARE(again.statuses->draft(), (QStringList{"2", "0"}));

    // Removing a chip is a choice: the draft follows and the page hears of it.
    again.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again.page));
    const QList<DesktopSelectChip *> chips = again.statuses->select()->chips();
    // Checked before first() is called, which must not be used on an empty list.
    QCOMPARE(chips.size(), 2);
    QVERIFY(chips.first()->removeButton());
    // Uses the chip's own button, the way a user would. The chips listed before the click are not
    // used after it, as the select may have replaced them.
    chips.first()->removeButton()->click();
    QCOMPARE(again.statuses->draft(), QStringList{"0"});
    // Exactly one entry: the removal was reported, and the restore before it was not.
    QCOMPARE(again.chosen, QList<QStringList>{QStringList{"0"}});
}

// Clearing must empty both the draft and the chips. The focus key then has to lead to the select's
// input and back, also with nothing chosen.
void TestDesktopListMultiSelectFilter::clearAndFocus()
{
    StatusesPage page;
    page.statuses->setDraft({QStringLiteral("1")});
    page.bar.clear();
    QVERIFY(page.statuses->draft().isEmpty());
    QVERIFY(page.statuses->select()->chips().isEmpty());

    QWidget *target = page.bar.focusTarget(QStringLiteral("statuses"));
    QCOMPARE(target, static_cast<QWidget *>(page.statuses->select()->input()));
    QCOMPARE(page.bar.focusKeyOf(target), std::optional<QString>("statuses"));
    // Hiding the filter's widget, not the input itself, is enough to take it out of the focus
    // targets.
    page.statuses->widget()->hide();
    QVERIFY(!page.bar.focusTarget(QStringLiteral("statuses")));
}

APP_TEST_MAIN(TestDesktopListMultiSelectFilter)
#include "test_desktop_list_multi_select_filter.moc"
