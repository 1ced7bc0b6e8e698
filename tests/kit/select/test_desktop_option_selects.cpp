/*
 * Drives the kit's select controls with synthetic clicks and key presses and checks which rows
 * they list, what they report and when their menu opens or closes. Most cases put one select in a
 * Host window, set its options and callbacks, call show() and then click the input to open the
 * menu. From there they type into a filter or search box, or work on the list view, and read the
 * result back from the list's model or from the values a callback collected. Focus checks need the
 * window to be shown and active first, so show() comes before the first click. Layout and focus
 * may settle later, and such checks wait in the QTRY macros.
 */
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/select/desktop_option_list.h"
#include "kit/select/desktop_option_select.h"
#include "kit/select/desktop_search_select.h"
#include "kit/select/desktop_segment_select.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

namespace {

// Reads the model rather than the painted view, so disabled rows and message rows such as "暂无数据"
// count as rows like the options do.
QStringList rowLabels(const DesktopOptionListView *list)
{
    QStringList labels;
    for (const DesktopOptionRow &row : list->optionModel()->rows()) {
        labels.append(row.label);
    }
    return labels;
}

// The window is declared before the layout because the layout is built with the window as its
// parent. A widget added to the layout becomes a child of the window, so the selects made with new
// are deleted when the Host goes out of scope.
struct Host
{
    QWidget window;
    QVBoxLayout *layout;

    Host()
        : layout(new QVBoxLayout(&window))
    {
        window.resize(800, 600);
    }

    // Call this once, after the controls are added: the stretch takes the spare height below them,
    // and a control added later would land under it.
    void show()
    {
        layout->addStretch(1);
        window.show();
        // A widget gets the keyboard focus only inside the active window, so the hasFocus() checks
        // in the tests rest on this call.
        QApplication::setActiveWindow(&window);
        // Handles the pending show and layout events, so the controls have their final places
        // before a test clicks on them.
        QApplication::processEvents();
    }
};

// Selects the old text, deletes it with Backspace and then sends one key at a time, so the control
// sees the same edits as from a user. Typing "zz" passes through "z" first, and an empty text just
// clears the box.
void typeInto(DesktopTextInput *input, const QString &text)
{
    QLineEdit *line = input->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
}

// Serves as the label function for selects whose options are strings: row labels then equal the
// option values, and the tests can compare them directly.
QString itself(const QString &value)
{
    return value;
}

} // namespace

// The class has no fields. Each test builds its own controls, so one can be run alone or moved
// without changing the others.
class TestDesktopOptionSelects final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here. A slot ending in _data is not a
    // test itself: it fills the table for the slot with the same name, which then runs once per
    // row.
    void filterIsTrimmedAndCaseBlind_data();
    void filterIsTrimmedAndCaseBlind();
    void reopeningShowsEveryOption();
    void manyOptionsLiveInOneListView();
    void pickingReportsAndCloses();
    void searchSelectOpensWithAnEmptySearch();
    void searchSelectIgnoresKeysWhileLoading();
    void searchSelectRetryKeepsTheMenuOpen();
    void searchSelectTabMovesOn();
    void openMenuGrowsWithRowsThatArriveLater_data();
    void openMenuGrowsWithRowsThatArriveLater();
    void twoLineRowsPickTheRowUnderTheClick();
    void downLeavesTheFilterForTheRows();
    void filterBoxFitsInsideTheMenu_data();
    void filterBoxFitsInsideTheMenu();
    void multiSelectShowsTagsWithACount();
    void lockedValuesStay();
    void remoteSearchRunsOnlyOnRequest();
    void segmentSelectStacksWhenNarrow_data();
    void segmentSelectStacksWhenNarrow();
    void segmentSelectReportsOnlyChanges();
};

// A row gives the typed text, the labels then listed and whether the first listed row can be
// picked.
void TestDesktopOptionSelects::filterIsTrimmedAndCaseBlind_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("pickable");
    QTest::newRow("empty") << "" << QStringList({"Alpha", "Beta", "GAMMA ray"}) << true;
    // The blanks around the word are cut and case is ignored, so "  gamma " leaves just "GAMMA
    // ray".
    QTest::newRow("lower case with blanks") << "  gamma " << QStringList({"GAMMA ray"}) << true;
    // All three labels contain the letter "a", so nothing is dropped and the options keep the
    // order they were set in.
    QTest::newRow("shared letters keep order") << "a" << QStringList({"Alpha", "Beta", "GAMMA ray"}) << true;
    // With no match the list is not left empty: it holds one message row, which is disabled so
    // that it can't be picked as a value.
    QTest::newRow("nothing matches") << "zzz" << QStringList({"暂无数据"}) << false;
}

void TestDesktopOptionSelects::filterIsTrimmedAndCaseBlind()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    QFETCH(bool, pickable);
    Host host;
    auto *select = new DesktopOptionSelect<QString>(itself);
    select->setSearchable(true);
    select->setOptions({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("GAMMA ray")});
    host.layout->addWidget(select);
    host.show();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QVERIFY(select->menu()->isOpen());
    typeInto(select->filterBox(), filter);
    QCOMPARE(rowLabels(select->listView()), shown);
    // One row is enough to check, since the message row stands alone, and in the other cases the
    // first row is a real option.
    QCOMPARE(select->listView()->optionModel()->rows().first().enabled, pickable);
}

// A filter lasts for one opening only. The text "zzz" hides both options, and after a close and a
// new click the box is empty and both are listed again.
void TestDesktopOptionSelects::reopeningShowsEveryOption()
{
    Host host;
    auto *select = new DesktopOptionSelect<QString>(itself);
    select->setSearchable(true);
    select->setOptions({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    host.layout->addWidget(select);
    host.show();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    typeInto(select->filterBox(), QStringLiteral("zzz"));
    QCOMPARE(rowLabels(select->listView()), QStringList({"暂无数据"}));
    select->menu()->close();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QVERIFY(select->menu()->isOpen());
    // Waiting for the focus runs the event loop, so the text and the rows are read after the
    // reopening has settled.
    QTRY_VERIFY(select->filterBox()->lineEdit()->hasFocus());
    QCOMPARE(select->filterBox()->text(), QString());
    QCOMPARE(rowLabels(select->listView()), QStringList({"Alpha", "Beta"}));
}

// The menu holds a single item, the list view, and the 2000 options are rows of its model instead
// of widgets of their own. That keeps the cost of a long list low, so a change that adds a button
// per option must fail here.
void TestDesktopOptionSelects::manyOptionsLiveInOneListView()
{
    Host host;
    auto *select =
        new DesktopOptionSelect<int>([](const int &value) { return QStringLiteral("选项 %1").arg(value); });
    QList<int> options;
    for (int i = 0; i < 2000; ++i) {
        options.append(i);
    }
    // The options are 0 to 1999 in order, so a value is also its row number, and value 7 is looked
    // up as row 7 below.
    select->setOptions(options);
    select->setValue(7);
    host.layout->addWidget(select);
    host.show();
    // The closed input shows the label made by the label function, "选项 7", and not the bare
    // number. The menu is not opened in this test, so the rows and the selected mark must be there
    // before any opening.
    QCOMPARE(select->input()->displayText(), QStringLiteral("选项 7"));
    QCOMPARE(select->menu()->items().size(), 1);
    QCOMPARE(select->listView()->model()->rowCount(), 2000);
    QVERIFY(select->listView()->optionModel()->rows().at(7).selected);
    QVERIFY(select->findChildren<DesktopMenuItemButton *>().isEmpty());
    // The size hint is capped, so a long list has to scroll instead of stretching the menu.
    QVERIFY(select->listView()->sizeHint().height() <= 320);
}

// Covers one whole pick by keyboard and then the clear key. The callbacks just record what they
// get.
void TestDesktopOptionSelects::pickingReportsAndCloses()
{
    Host host;
    auto *select = new DesktopOptionSelect<QString>(itself);
    select->setOptions({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    select->setHint(QStringLiteral("请选择"));
    QStringList picked;
    select->setOnChanged([&](const QString &value) { picked.append(value); });
    int cleared = 0;
    host.layout->addWidget(select);
    host.show();
    QCOMPARE(select->input()->displayText(), QStringLiteral("请选择"));
    QTest::mouseClick(select->input(), Qt::LeftButton);
    // Without a filter box the first option takes the focus.
    QTRY_VERIFY(select->listView()->hasFocus());
    // The focus starts on "Alpha", so one Down reaches "Beta" and Return picks it. The pick is
    // reported once and closes the menu.
    QTest::keyClick(select->listView(), Qt::Key_Down);
    QTest::keyClick(select->listView(), Qt::Key_Return);
    QCOMPARE(picked, QStringList({"Beta"}));
    QVERIFY(!select->menu()->isOpen());
    // A clear action only where the owner gives one.
    select->setValue(QStringLiteral("Beta"));
    select->input()->setFocus();
    QTest::keyClick(select->input(), Qt::Key_Delete);
    QCOMPARE(cleared, 0);
    select->setOnClear([&] { ++cleared; });
    // The same key press that had no clear action to run before now runs the new one exactly once.
    QTest::keyClick(select->input(), Qt::Key_Delete);
    QCOMPARE(cleared, 1);
}

// In a search select the owner supplies the rows: the control reports the search text through
// setOnSearch and lists what setResults hands back.
void TestDesktopOptionSelects::searchSelectOpensWithAnEmptySearch()
{
    Host host;
    auto *select = new DesktopSearchSelect<QString>(itself);
    select->setHint(QStringLiteral("请选择项目名称"));
    QStringList searches;
    select->setOnSearch([&](const QString &text) { searches.append(text); });
    host.layout->addWidget(select);
    host.show();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QVERIFY(select->isSearching());
    // Opening counts as a search with empty text, so an owner can offer first results before
    // anything is typed.
    QCOMPARE(searches, QStringList({""}));
    QTRY_VERIFY(select->searchField()->lineEdit()->hasFocus());
    QCOMPARE(rowLabels(select->listView()), QStringList({"暂无数据"}));
    QTest::keyClicks(select->searchField()->lineEdit(), QStringLiteral("ab"));
    // There is one report per key press, "a" and then "ab", with no delay in between.
    QCOMPARE(searches, QStringList({"", "a", "ab"}));
    select->setResults({QStringLiteral("Alpha project"), QStringLiteral("Abacus")});
    // The results are listed as given and in the given order. "Alpha project" does not contain
    // "ab" and still appears, so the control does no matching of its own.
    QCOMPARE(rowLabels(select->listView()), QStringList({"Alpha project", "Abacus"}));
    // The tooltip role carries the whole label, which keeps a long name readable if its row is too
    // narrow.
    QCOMPARE(select->listView()->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Alpha project"));
    QStringList chosen;
    select->setOnSelected([&](const QString &value) { chosen.append(value); });
    // Return is sent to the search field, not to the list: it picks the first result, so the user
    // need not leave the field. The pick also ends the search and closes the menu.
    QTest::keyClick(select->searchField()->lineEdit(), Qt::Key_Return);
    QCOMPARE(chosen, QStringList({"Alpha project"}));
    QVERIFY(!select->menu()->isOpen());
    QVERIFY(!select->isSearching());
}

// While a search runs, earlier results must not be picked by accident. "Alpha" is set first and
// then loading starts, so a Return that still reached the old row would show up in chosen.
void TestDesktopOptionSelects::searchSelectIgnoresKeysWhileLoading()
{
    Host host;
    auto *select = new DesktopSearchSelect<QString>(itself);
    QStringList chosen;
    select->setOnSelected([&](const QString &value) { chosen.append(value); });
    host.layout->addWidget(select);
    host.show();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    select->setResults({QStringLiteral("Alpha")});
    select->setLoading(true);
    QCOMPARE(rowLabels(select->listView()), QStringList({"正在加载…"}));
    QTRY_VERIFY(select->searchField()->lineEdit()->hasFocus());
    QTest::keyClick(select->searchField()->lineEdit(), Qt::Key_Return);
    // Down must not leave the field either, because the only row is the loading message.
    QTest::keyClick(select->searchField()->lineEdit(), Qt::Key_Down);
    QVERIFY(chosen.isEmpty());
    QVERIFY(select->searchField()->lineEdit()->hasFocus());
    QVERIFY(select->menu()->isOpen());
    select->setLoading(false);
    // Once loading ends, Down goes to the rows again, without a new call to setResults.
    QTest::keyClick(select->searchField()->lineEdit(), Qt::Key_Down);
    QVERIFY(select->listView()->hasFocus());
}

// A failed search turns the list into one row that asks for a retry. Picking it is not a choice of
// a value, so the menu has to stay open.
void TestDesktopOptionSelects::searchSelectRetryKeepsTheMenuOpen()
{
    Host host;
    auto *select = new DesktopSearchSelect<QString>(itself);
    QStringList searches;
    select->setOnSearch([&](const QString &text) { searches.append(text); });
    host.layout->addWidget(select);
    host.show();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QTRY_VERIFY(select->searchField()->lineEdit()->hasFocus());
    QTest::keyClicks(select->searchField()->lineEdit(), QStringLiteral("x"));
    select->setFailed(true);
    QCOMPARE(rowLabels(select->listView()), QStringList({"加载失败，点击重试"}));
    select->listView()->pick(0);
    // The first entry comes from opening, the second from typing "x" and the third from the retry,
    // which repeats the last text.
    QCOMPARE(searches, QStringList({"", "x", "x"}));
    QVERIFY(select->menu()->isOpen());
}

// Growth is the number of results less one, times the row height, because a message row already
// takes one place: five results add four rows, and one result adds none.
void TestDesktopOptionSelects::openMenuGrowsWithRowsThatArriveLater_data()
{
    QTest::addColumn<int>("results");
    QTest::addColumn<int>("growth");
    // One row stands while the search runs.
    QTest::newRow("one") << 1 << 0;
    QTest::newRow("five") << 5 << 4 * DesktopOptionListView::rowHeight;
    QTest::newRow("six") << 6 << 5 * DesktopOptionListView::rowHeight;
}

void TestDesktopOptionSelects::openMenuGrowsWithRowsThatArriveLater()
{
    QFETCH(int, results);
    QFETCH(int, growth);
    Host host;
    auto *select = new DesktopSearchSelect<QString>(itself);
    host.layout->addWidget(select);
    host.show();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QVERIFY(select->menu()->isOpen());
    QApplication::processEvents();
    QWidget *panel = select->menu()->panel();
    // The starting height is taken after the events are handled, while the message row is listed,
    // so the difference below is caused by the results alone.
    const int searching = panel->height();
    QStringList found;
    for (int i = 0; i < results; ++i) {
        found.append(QStringLiteral("项目 %1").arg(i + 1));
    }
    select->setResults(found);
    // The panel may take its new height after setResults has returned, so the comparison is
    // repeated until it holds or times out.
    QTRY_COMPARE(panel->height() - searching, growth);
    // The list is as tall as its rows, up to a limit of 272.
    QCOMPARE(select->listView()->height(), qMin(272, results * DesktopOptionListView::rowHeight));
    // The right height is not enough: a panel that stayed small would clip the list, and the
    // visible part would then be shorter than the list itself.
    QVERIFY(select->listView()->visibleRegion().boundingRect().height() >= select->listView()->height());
    if (results == 5) {
        QVERIFY(saveScreenArtifact(&host.window, QStringLiteral("search-select-results.png")));
    }
}

// A line break in a label makes its row taller by extraLineHeight, so rows in one list can differ
// in height. Positions have to be added up from the rows above and can't be worked out as row
// number times rowHeight.
void TestDesktopOptionSelects::twoLineRowsPickTheRowUnderTheClick()
{
    Host host;
    auto *select = new DesktopOptionSelect<QString>(itself);
    select->setOptions({QStringLiteral("华东建设集团有限公司\n华东建设"), QStringLiteral("北方重工\n北重"),
                        QStringLiteral("南方物流")});
    QStringList picked;
    select->setOnChanged([&](const QString &value) { picked.append(value); });
    host.layout->addWidget(select);
    host.show();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QApplication::processEvents();
    DesktopOptionListView *list = select->listView();
    const int twoLines = DesktopOptionListView::rowHeight + DesktopOptionListView::extraLineHeight;
    QCOMPARE(list->visualRect(list->model()->index(0, 0)).height(), twoLines);
    QCOMPARE(list->visualRect(list->model()->index(1, 0)).top(), twoLines);
    QCOMPARE(list->visualRect(list->model()->index(2, 0)).height(), DesktopOptionListView::rowHeight);
    // The first two labels have two lines and the third has one, so the list is two tall rows and
    // one plain row high.
    QCOMPARE(list->height(), 2 * twoLines + DesktopOptionListView::rowHeight);
    QVERIFY(saveScreenArtifact(&host.window, QStringLiteral("option-select-two-line-rows.png")));
    // The short name of the first row lies below one plain row's height: it still picks the first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(40, DesktopOptionListView::rowHeight + 4));
    // A list with equal rows would take a click at rowHeight + 4 for the second row. The reported
    // value is the whole option with both lines, whichever line was clicked.
    QCOMPARE(picked, QStringList({QStringLiteral("华东建设集团有限公司\n华东建设")}));
}

// A searchable select opens with its filter focused; Down goes to the rows, Enter picks one.
void TestDesktopOptionSelects::downLeavesTheFilterForTheRows()
{
    Host host;
    auto *select = new DesktopOptionSelect<QString>(itself);
    select->setSearchable(true);
    select->setOptions({QStringLiteral("钢筋工"), QStringLiteral("木工")});
    QStringList picked;
    select->setOnChanged([&](const QString &value) { picked.append(value); });
    host.layout->addWidget(select);
    host.show();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QTRY_VERIFY(select->filterBox()->lineEdit()->hasFocus());
    // The first Down just moves the focus to the rows, where the first one is current. It takes
    // the second Down to reach "木工", which Return then picks.
    QTest::keyClick(select->filterBox()->lineEdit(), Qt::Key_Down);
    QTRY_VERIFY(select->listView()->hasFocus());
    QTest::keyClick(select->listView(), Qt::Key_Down);
    QTest::keyClick(select->listView(), Qt::Key_Return);
    QCOMPARE(picked, QStringList({QStringLiteral("木工")}));
}

// The widths lie below, at and above 240, so the menu is tried when it is tighter than the filter
// box as well as when it has room to spare.
void TestDesktopOptionSelects::filterBoxFitsInsideTheMenu_data()
{
    QTest::addColumn<int>("selectWidth");
    QTest::newRow("narrower than the box") << 160;
    QTest::newRow("as wide as the box") << 240;
    QTest::newRow("wider than the box") << 400;
}

// The filter box lies whole inside the open menu's border, whatever the select's width.
void TestDesktopOptionSelects::filterBoxFitsInsideTheMenu()
{
    QFETCH(int, selectWidth);
    Host host;
    auto *select = new DesktopOptionSelect<QString>(itself);
    select->setSearchable(true);
    select->setOptions({QStringLiteral("建筑服务*工程款"), QStringLiteral("建筑服务*设计费")});
    select->setFixedWidth(selectWidth);
    host.layout->addWidget(select);
    host.show();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QVERIFY(select->menu()->isOpen());
    DesktopTextInput *box = select->filterBox();
    QTRY_VERIFY(box->isVisible());
    // This relies on how the menu is nested: the box sits in a holder, and the holder's parent is
    // the area that clips it. Another layer in between would make the check measure the wrong
    // widget.
    QWidget *viewport = box->parentWidget()->parentWidget();
    // The box's corner is mapped into the clipping area's coordinates and keeps the box's own
    // size, so contains() fails if any edge sticks out.
    const QRect shown(box->mapTo(viewport, QPoint(0, 0)), box->size());
    QVERIFY2(viewport->rect().contains(shown),
             qPrintable(
                 QStringLiteral("box %1 wide in a %2 wide menu").arg(shown.right()).arg(viewport->width())));
    if (selectWidth == 240) {
        QVERIFY(saveScreenArtifact(&host.window, QStringLiteral("option-select-filter-box.png")));
    }
}

// Tab in the search field leaves the whole control: it closes the menu and goes to the next
// control in the window, not to the result rows.
void TestDesktopOptionSelects::searchSelectTabMovesOn()
{
    Host host;
    auto *select = new DesktopSearchSelect<QString>(itself);
    auto *next = new QLineEdit;
    next->setObjectName(QStringLiteral("next-control"));
    host.layout->addWidget(select);
    // The line edit is added after the select, which makes it the next stop in the tab order.
    host.layout->addWidget(next);
    host.show();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QTRY_VERIFY(select->searchField()->lineEdit()->hasFocus());
    QTest::keyClick(select->searchField()->lineEdit(), Qt::Key_Tab);
    QVERIFY(!select->menu()->isOpen());
    QTRY_VERIFY(next->hasFocus());
}

// With a limit of one tag, three chosen values give the tag "甲" and a tag "+2" for the two that
// don't fit.
void TestDesktopOptionSelects::multiSelectShowsTagsWithACount()
{
    Host host;
    auto *select = new DesktopMultiOptionSelect<QString>(itself);
    select->setOptions({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    select->setSelected({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    select->setMaxTags(1);
    QList<QStringList> reported;
    select->setOnChanged([&](const QList<QString> &values) { reported.append(values); });
    host.layout->addWidget(select);
    host.show();
    const QList<DesktopSelectChip *> chips = select->chips();
    QCOMPARE(chips.size(), 2);
    QCOMPARE(chips.at(0)->label(), QStringLiteral("甲"));
    QCOMPARE(chips.at(1)->label(), QStringLiteral("+2"));
    // The count tag's tooltip names all three values, not just the two it stands for. It has no
    // remove button, as it belongs to no single value.
    QCOMPARE(shownToolTip(chips.at(1)), QStringLiteral("甲、乙、丙"));
    QVERIFY(!chips.at(1)->removeButton());
    QCOMPARE(chips.at(0)->removeButton()->toolTipText(), QStringLiteral("移除甲"));
    QCOMPARE(select->input()->value(), QStringLiteral("甲、乙、丙"));
    QTest::mouseClick(chips.at(0)->removeButton(), Qt::LeftButton);
    // Removing "甲" reports the whole remaining selection, not the value that went away.
    QCOMPARE(reported.last(), QStringList({"乙", "丙"}));
    // Checking in the menu adds at the end and keeps the menu open.
    select->setSelected({QStringLiteral("丙")});
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QVERIFY(select->menu()->isOpen());
    select->listView()->pick(0);
    // Row 0 is "甲", which comes before "丙" in the options. The report still puts it last, so the
    // selection follows the order of choosing and not the order of the options.
    QCOMPARE(reported.last(), QStringList({"丙", "甲"}));
    QVERIFY(select->menu()->isOpen());
}

// A locked value can't be taken out by any of the ways tried here: its tag has no remove button,
// its row is disabled and clearing leaves it in.
void TestDesktopOptionSelects::lockedValuesStay()
{
    Host host;
    auto *select = new DesktopMultiOptionSelect<QString>(itself);
    select->setOptions({QStringLiteral("甲"), QStringLiteral("乙")});
    select->setSelected({QStringLiteral("甲"), QStringLiteral("乙")});
    select->setLocked({QStringLiteral("甲")});
    QList<QStringList> reported;
    select->setOnChanged([&](const QList<QString> &values) { reported.append(values); });
    host.layout->addWidget(select);
    host.show();
    QVERIFY(!select->chips().at(0)->removeButton());
    QVERIFY(select->chips().at(1)->removeButton());
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QVERIFY(!select->listView()->optionModel()->rows().at(0).enabled);
    // The pick is called directly on the disabled row, so the refusal must lie in the list itself
    // and not just in its mouse handling.
    select->listView()->pick(0);
    QVERIFY(reported.isEmpty());
    select->menu()->close();
    select->input()->setFocus();
    QTest::keyClick(select->input(), Qt::Key_Delete);
    // Clearing "甲" and "乙" drops only the unlocked "乙", and the report carries what is left.
    QCOMPARE(reported.last(), QStringList({"甲"}));
    // With only locked values chosen there is nothing to clear.
    select->setSelected({QStringLiteral("甲")});
    QVERIFY(!select->input()->clearButtonShown());
    QTest::keyClick(select->input(), Qt::Key_Delete);
    // The count is still one from the earlier clear: a Delete that would change nothing is not
    // reported.
    QCOMPARE(reported.size(), 1);
}

// With a search callback set, the owner does the searching. Typing neither filters the rows nor
// calls the callback; Return and the search button do call it.
void TestDesktopOptionSelects::remoteSearchRunsOnlyOnRequest()
{
    Host host;
    auto *select = new DesktopMultiOptionSelect<QString>(itself);
    select->setSearchable(true);
    // This key becomes the object name of the search box, by which other code can find it.
    select->setSearchFieldKey(QStringLiteral("project-search"));
    QStringList searches;
    select->setOnSearch([&](const QString &text) { searches.append(text); });
    select->setOptions({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    host.layout->addWidget(select);
    host.show();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    DesktopTextInput *box = select->searchBox();
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("project-search"));
    typeInto(box, QStringLiteral("zz"));
    // Neither option contains "zz", so a local filter would have emptied the list.
    QCOMPARE(rowLabels(select->listView()), QStringList({"Alpha", "Beta"}));
    QVERIFY(searches.isEmpty());
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QCOMPARE(searches, QStringList({"zz"}));
    auto *button = box->parentWidget()->findChild<DesktopIconButton *>(
        QStringLiteral("desktop-multi-option-search-button"));
    QCOMPARE(button->toolTipText(), QStringLiteral("搜索"));
    QTest::mouseClick(button, Qt::LeftButton);
    // Pressing the button with unchanged text searches again, so the same search can be repeated
    // on purpose.
    QCOMPARE(searches, QStringList({"zz", "zz"}));
    // The search text is kept between openings.
    select->menu()->close();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    // The box pointer was taken before the close, so the same box has to live on between openings
    // along with its text.
    QCOMPARE(box->text(), QStringLiteral("zz"));
}

// The two widths sit on either side of the limit: at 188 the segments still fit side by side, and
// at 187 they stack.
void TestDesktopOptionSelects::segmentSelectStacksWhenNarrow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("stacked");
    QTest::newRow("exactly the estimate") << 188 << false;
    QTest::newRow("one pixel less") << 187 << true;
}

void TestDesktopOptionSelects::segmentSelectStacksWhenNarrow()
{
    QFETCH(int, width);
    QFETCH(bool, stacked);
    DesktopSegmentSelect select({{QStringLiteral("all"), QStringLiteral("全部有效项目")},
                                 {QStringLiteral("assigned"), QStringLiteral("指定项目")}});
    // Checked first because the widths in the data rows are built around this number. If a label
    // or the font changes the estimate, the failure shows here and the rows must be moved with it.
    QCOMPARE(select.estimatedWidth(), 188);
    select.resize(width, select.heightForWidth(width));
    select.show();
    QApplication::processEvents();
    QCOMPARE(select.isStacked(), stacked);
    QCOMPARE(select.heightForWidth(width), stacked ? 72 : 32);
    const QList<DesktopSegmentButton *> buttons = select.buttons();
    // The second button lies lower than the first exactly when the control is stacked, so this
    // checks the real layout and not just the flag.
    QCOMPARE(buttons.at(1)->geometry().top() > buttons.at(0)->geometry().top(), stacked);
}

// Setting a value from code and clicking the segment that is already chosen are not changes, and
// neither is reported. Before a value is set, no segment is selected.
void TestDesktopOptionSelects::segmentSelectReportsOnlyChanges()
{
    Host host;
    auto *select = new DesktopSegmentSelect(
        {{QStringLiteral("0"), QStringLiteral("正常")}, {QStringLiteral("1"), QStringLiteral("停用")}});
    QStringList reported;
    select->setOnChanged([&](const QString &value) { reported.append(value); });
    host.layout->addWidget(select);
    host.show();
    for (DesktopSegmentButton *button : select->buttons()) {
        QVERIFY(!button->isSelected());
    }
    select->setValue(QStringLiteral("0"));
    QTest::mouseClick(select->buttons().at(0), Qt::LeftButton);
    QVERIFY(reported.isEmpty());
    // Segment "1" differs from the current "0", so this click is the one report of the test.
    QTest::mouseClick(select->buttons().at(1), Qt::LeftButton);
    QCOMPARE(reported, QStringList({"1"}));
    select->setSelectEnabled(false);
    QTest::mouseClick(select->buttons().at(1), Qt::LeftButton);
    QCOMPARE(reported.size(), 1);
}

// The test class is declared in a .cpp file, so its .moc file has to be included after it. Without
// that include the class's meta-object would be undefined at link time.
APP_TEST_MAIN(TestDesktopOptionSelects)
#include "test_desktop_option_selects.moc"
