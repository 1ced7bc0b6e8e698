/*
 * Checks the filter controls of a list page: text, select and number range filters, the search and
 * reset buttons, the tool bar that arranges them and the theme that gives controls within it one
 * compact look. Each test gets a fresh active window from init(), which cleanup() destroys; tests
 * that need focus or a menu add their filter to it through m_layout, while others build a widget
 * of their own. Menu behaviour is driven by real key and mouse events and then read back through
 * the filter's input, menu and focus. Where a change is carried out later by the event loop, the
 * test waits for it instead of checking at once.
 */
#include "kit/filters/desktop_filter_field.h"
#include "kit/filters/desktop_filter_theme.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/select/desktop_segment_select.h"
#include "kit/style/desktop_menu_border.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

namespace {

// Gives the pickable rows of a menu in their order. Items that are not a DesktopMenuItemButton are
// skipped, so an index here counts buttons and may differ from the index in items().
QList<DesktopMenuItemButton *> entries(DesktopSelectMenu *menu)
{
    QList<DesktopMenuItemButton *> found;
    for (QWidget *item : menu->items()) {
        if (auto *button = qobject_cast<DesktopMenuItemButton *>(item)) {
            found.append(button);
        }
    }
    return found;
}

// The middle option has an empty value on purpose. An empty value already means "no choice", so
// the filter must leave that option out: these three options give two rows, and the added "全部"
// makes three.
QList<DesktopSelectFilter::Option> statusOptions()
{
    return {{QStringLiteral("1"), QStringLiteral("启用")},
            {QString(), QStringLiteral("空值")},
            {QStringLiteral("0"), QStringLiteral("停用")}};
}

} // namespace

class TestDesktopFilters final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void trailingGroupMovesBelow480();
    void toolbarWithoutTrailingNeverSwitches();
    void filterThemeGivesTheCompactLook_data();
    void filterThemeGivesTheCompactLook();
    void filterThemeLeavesControlPartsAlone();
    void labelIsCappedAndShownWhole();
    void textFilterHintAndSubmit();
    void disabledTextFilterCannotBeFocused();
    void numberRangeFilterIsAlways390Wide();
    void filterActionsWithoutActionsAreDisabled();
    void selectFilterListsAllFirst();
    void selectFilterShowsRawUnknownValue();
    void keyboardOpensMenuAndEscapeReturnsFocus();
    void pickingAnEntryReportsItsValue();
    void disablingClosesTheOpenMenu();
    void menuOpenedAndClosedInOneTurnKeepsFocus();
    void menuBorderInterpolation();

private:
    // Owns the window and, through Qt's parent links, the widgets a test adds to it.
    std::unique_ptr<QWidget> m_window;
    // Belongs to the window and dies with it, so it may be used only between init() and cleanup().
    QVBoxLayout *m_layout = nullptr;
};

void TestDesktopFilters::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 600);
    m_layout = new QVBoxLayout(m_window.get());
    // Keeps the added widgets together in the top left corner at their preferred size, instead of
    // spreading them over the 900 by 600 window.
    m_layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_window->show();
    m_window->activateWindow();
    // Keyboard focus goes to a widget of the active window, so the focus checks in the tests could
    // not hold before this.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestDesktopFilters::cleanup()
{
    m_window.reset();
}

// Walks over the switching width one pixel at a time: with 480 for the body the trailing group
// stands beside the fields, with 479 it moves to a line of its own.
void TestDesktopFilters::trailingGroupMovesBelow480()
{
    auto *name = new DesktopTextFilter(QStringLiteral("项目名称"));
    auto *extra = new DesktopButton(QStringLiteral("全部已读"), DesktopButton::Variant::Outlined);
    DesktopFilterToolbar toolbar(QString(), {name}, {new DesktopFilterActions}, {extra});
    // An empty title builds no title widget at all, rather than an empty label that would take up
    // space.
    QVERIFY(!toolbar.findChild<QWidget *>(QStringLiteral("desktop-filter-toolbar-title")));
    // The body is 32 narrower than the toolbar (16 of padding on each side).
    toolbar.resize(480 + 32, 300);
    toolbar.show();
    QApplication::processEvents();
    QVERIFY(toolbar.trailingBesideFields());
    // Text and focus are put in place before the switch, so that the last two checks can tell a
    // field that was kept from one that was rebuilt or reparented with a loss of focus.
    name->input()->editor()->setFocus();
    QTest::keyClicks(name->input()->lineEdit(), QStringLiteral("bridge"));
    toolbar.resize(479 + 32, 300);
    QApplication::processEvents();
    QVERIFY(!toolbar.trailingBesideFields());
    QWidget *trailing = toolbar.trailingGroup();
    // On its own line the group is aligned to the right: its right edge meets that of the fields.
    QCOMPARE(trailing->geometry().right(), toolbar.fieldsFlow()->geometry().right());
    QCOMPARE(name->text(), QStringLiteral("bridge"));
    QVERIFY(name->input()->editor()->hasFocus());
}

// Without trailing widgets there is no group to place: trailingGroup() is null, so callers must
// check it, and trailingBesideFields() answers false.
void TestDesktopFilters::toolbarWithoutTrailingNeverSwitches()
{
    DesktopFilterToolbar toolbar(QStringLiteral("筛选条件"), {new DesktopTextFilter(QStringLiteral("名称"))},
                                 {});
    QVERIFY(toolbar.findChild<QWidget *>(QStringLiteral("desktop-filter-toolbar-title")));
    QVERIFY(!toolbar.trailingGroup());
    QVERIFY(!toolbar.trailingBesideFields());
}

namespace {

// One kit control in a given size, and how its size reads back.
struct ThemedControl
{
    QWidget *widget = nullptr;
    // Reads the size from the widget it captured, so it may be called only while that widget
    // lives.
    std::function<QSize()> measure;
};

// Builds one control with a size that differs from the compact one, so that the theme has
// something to change. A kind that matches none of the names falls through to the segment button.
ThemedControl makeControl(const QString &kind)
{
    if (kind == QLatin1String("button")) {
        auto *button = new DesktopButton(QStringLiteral("导出"), DesktopButton::Variant::Outlined);
        button->setMinimumButtonSize(QSize(40, 24));
        button->setHorizontalPadding(6);
        // Folds two values into one size so that a single comparison covers both: 40 + 6 gives 46
        // by 24 before the theme, and 64 + 15 gives 79 by 32 under it.
        return {button,
                [button] { return button->minimumButtonSize() + QSize(button->horizontalPadding(), 0); }};
    }
    if (kind == QLatin1String("wide button")) {
        auto *button = new DesktopButton(QStringLiteral("搜索"), DesktopButton::Variant::Filled);
        button->setMinimumButtonSize(QSize(80, 32));
        button->setHorizontalPadding(8);
        return {button,
                [button] { return button->minimumButtonSize() + QSize(button->horizontalPadding(), 0); }};
    }
    if (kind == QLatin1String("icon button")) {
        auto *button = new DesktopIconButton(QStringLiteral("settings"), QStringLiteral("设置"), 28, 16);
        return {button, [button] { return button->size(); }};
    }
    if (kind == QLatin1String("input")) {
        auto *input = new DesktopTextInput;
        input->setMinimumBoxHeight(40);
        // Only the height matters for an input, so the width is fixed at 0 in the reading and in
        // the expected value.
        return {input, [input] { return QSize(0, input->minimumBoxHeight()); }};
    }
    auto *segment = new DesktopSegmentButton(QStringLiteral("month"), QStringLiteral("本月"));
    // Starts at 12 because the theme is expected to bring it to 14.
    segment->setFont(DesktopThemeFonts::font(12));
    return {segment, [segment] { return QSize(0, segment->font().pixelSize()); }};
}

} // namespace

void TestDesktopFilters::filterThemeGivesTheCompactLook_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("addedLater");
    // Buttons read back as minimum size plus side padding in the width.
    QTest::addColumn<QSize>("expected");
    // The small button grows from 40 to 64, while the wide one keeps its minimum of 80; both end
    // with a side padding of 15. The icon button goes from 28 to 32 and the input comes down from
    // 40 to 32.
    const QList<QPair<QString, QSize>> kinds{{QStringLiteral("button"), QSize(64 + 15, 32)},
                                             {QStringLiteral("wide button"), QSize(80 + 15, 32)},
                                             {QStringLiteral("icon button"), QSize(32, 32)},
                                             {QStringLiteral("input"), QSize(0, 32)},
                                             {QStringLiteral("segment"), QSize(0, 14)}};
    for (const auto &[kind, expected] : kinds) {
        // Each kind runs twice, as a control that is there before the first show and as one that
        // joins later, which makes ten rows from five kinds.
        QTest::newRow(qPrintable(kind + QStringLiteral(", built inside"))) << kind << false << expected;
        QTest::newRow(qPrintable(kind + QStringLiteral(", added later"))) << kind << true << expected;
    }
}

void TestDesktopFilters::filterThemeGivesTheCompactLook()
{
    QFETCH(QString, kind);
    QFETCH(bool, addedLater);
    QFETCH(QSize, expected);
    auto *region = new QWidget;
    auto *column = new QVBoxLayout(region);
    auto *theme = new DesktopFilterTheme(region);
    m_layout->addWidget(theme);
    const ThemedControl control = makeControl(kind);
    // Measured before the control enters the themed region; afterwards the starting size would be
    // gone.
    const QSize before = control.measure();
    if (addedLater) {
        // A nested box that joins the shown region afterwards.
        theme->show();
        // The theme has been shown and its events handled by now, so a single pass over the
        // children at show time would miss the box added next.
        QApplication::processEvents();
        auto *box = new QWidget;
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->addWidget(control.widget);
        column->addWidget(box);
    } else {
        column->addWidget(control.widget);
        theme->show();
    }
    QApplication::processEvents();
    // Guards the test itself: a control that had the compact size from the start would pass
    // without the theme doing anything.
    QVERIFY(before != expected);
    QCOMPARE(control.measure(), expected);
    QVERIFY(DesktopFilterTheme::covers(control.widget));
}

void TestDesktopFilters::filterThemeLeavesControlPartsAlone()
{
    // The toolbar stands in the theme as a whole; the tag remover of a select keeps its own size.
    auto *select = new DesktopMultiOptionSelect<QString>([](const QString &value) { return value; });
    select->setOptions({QStringLiteral("一"), QStringLiteral("二")});
    select->setSelected({QStringLiteral("一")});
    select->setOnChanged([](const QList<QString> &) {});
    DesktopFilterToolbar toolbar(QString(), {select}, {new DesktopFilterActions});
    toolbar.show();
    QApplication::processEvents();
    QVERIFY(DesktopFilterTheme::covers(select));
    const QList<DesktopSelectChip *> chips = select->chips();
    QCOMPARE(chips.size(), 1);
    QVERIFY(chips.first()->removeButton());
    // An icon button placed directly in the theme becomes 32 by 32, as the test above expects.
    // This one is a part of the select and has to stay at 16, or it would outgrow its chip.
    QCOMPARE(chips.first()->removeButton()->size(), QSize(16, 16));
    auto *search = toolbar.findChild<DesktopButton *>(QStringLiteral("desktop-filter-search"));
    QCOMPARE(search->minimumButtonSize(), QSize(80, 32));
}

// The label gets at most 80 of the field's 200. The text is cut with an ellipsis there, the tool
// tip holds it whole, and the control starts right where the label box ends, at x = 80.
void TestDesktopFilters::labelIsCappedAndShownWhole()
{
    const QString label = QStringLiteral("一个非常非常长的筛选标签名称");
    DesktopFilterField field(label, new QWidget, 200, 150);
    field.show();
    QApplication::processEvents();
    QCOMPARE(field.width(), 200);
    QCOMPARE(field.labelBoxWidth(), 80);
    QCOMPARE(field.labelView()->width(), 80);
    QVERIFY(field.labelView()->isElided());
    QCOMPARE(shownToolTip(field.labelView()), label);
    QCOMPARE(field.control()->x(), 80);
}

// The hint is made from the label, "请输入" followed by "项目名称", and reaches the line edit as its
// placeholder. Return then reports the whole text once, not one report for each key typed.
void TestDesktopFilters::textFilterHintAndSubmit()
{
    auto *filter = new DesktopTextFilter(QStringLiteral("项目名称"));
    m_layout->addWidget(filter);
    QCOMPARE(filter->hint(), QStringLiteral("请输入项目名称"));
    QCOMPARE(filter->input()->lineEdit()->placeholderText(), QStringLiteral("请输入项目名称"));
    QCOMPARE(filter->field()->width(), 240 + 68);
    QStringList submitted;
    connect(filter, &DesktopTextFilter::submitted, this,
            [&](const QString &text) { submitted.append(text); });
    QTest::keyClicks(filter->input()->lineEdit(), QStringLiteral("metro"));
    QTest::keyClick(filter->input()->lineEdit(), Qt::Key_Return);
    QCOMPARE(submitted, QStringList{QStringLiteral("metro")});
}

void TestDesktopFilters::disabledTextFilterCannotBeFocused()
{
    auto *filter = new DesktopTextFilter(QStringLiteral("编号"));
    m_layout->addWidget(filter);
    QApplication::processEvents();
    filter->setFilterEnabled(false);
    // The click lands on the input box near its corner, not on the editor inside, so the box must
    // not hand the focus on while the filter is disabled.
    QTest::mouseClick(filter->input(), Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(!filter->input()->editor()->hasFocus());
}

// A label of two characters and one of twelve give the same width, so the range filters of a page
// line up whatever they are called. The two names passed in become the object names of the line
// edits.
void TestDesktopFilters::numberRangeFilterIsAlways390Wide()
{
    for (const QString &label : {QStringLiteral("金额"), QStringLiteral("一个特别长的金额范围标签")}) {
        DesktopNumberRangeFilter range(label, QStringLiteral("invoice-apply-minimum"),
                                       QStringLiteral("invoice-apply-maximum"));
        QCOMPARE(range.sizeHint().width(), 390);
        QCOMPARE(range.minimum()->hint(), QStringLiteral("最小金额"));
        QCOMPARE(range.maximum()->hint(), QStringLiteral("最大金额"));
        QVERIFY(range.findChild<QLineEdit *>(QStringLiteral("invoice-apply-minimum")));
    }
}

// Each button is enabled by its own action. After setOnSearch() the search button works while
// reset, still without an action, swallows its click, so the counter ends at 1.
void TestDesktopFilters::filterActionsWithoutActionsAreDisabled()
{
    DesktopFilterActions actions;
    QVERIFY(!actions.searchButton()->isEnabled());
    QVERIFY(!actions.resetButton()->isEnabled());
    int searches = 0;
    actions.setOnSearch([&] { ++searches; });
    QTest::mouseClick(actions.searchButton(), Qt::LeftButton);
    QTest::mouseClick(actions.resetButton(), Qt::LeftButton);
    QCOMPARE(searches, 1);
    QCOMPARE(actions.searchButton()->text(), QStringLiteral("搜索"));
    QCOMPARE(actions.resetButton()->text(), QStringLiteral("重置"));
}

void TestDesktopFilters::selectFilterListsAllFirst()
{
    DesktopSelectFilter filter(QStringLiteral("状态"), statusOptions());
    const QList<DesktopMenuItemButton *> items = entries(filter.menu());
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0)->text(), QStringLiteral("全部"));
    QCOMPARE(items.at(1)->text(), QStringLiteral("启用"));
    QCOMPARE(items.at(2)->text(), QStringLiteral("停用"));
    // No value: "全部" is the marked entry and the trigger shows the placeholder (the label).
    QVERIFY(items.at(0)->isSelected());
    QCOMPARE(filter.input()->displayText(), QStringLiteral("状态"));
    filter.setValue(QStringLiteral("0"));
    QCOMPARE(filter.input()->displayText(), QStringLiteral("停用"));
    // The entries are fetched again after setValue(), so the check does not depend on whether the
    // menu kept its old buttons.
    QVERIFY(entries(filter.menu()).at(2)->isSelected());
}

// A value that matches no option is shown as it stands rather than hidden behind the placeholder.
// No entry is marked, not even "全部", because a value is set.
void TestDesktopFilters::selectFilterShowsRawUnknownValue()
{
    DesktopSelectFilter filter(QStringLiteral("状态"), statusOptions());
    filter.setValue(QStringLiteral("9"));
    QCOMPARE(filter.input()->displayText(), QStringLiteral("9"));
    for (DesktopMenuItemButton *item : entries(filter.menu())) {
        QVERIFY(!item->isSelected());
    }
}

void TestDesktopFilters::keyboardOpensMenuAndEscapeReturnsFocus()
{
    auto *filter = new DesktopSelectFilter(QStringLiteral("状态"), statusOptions());
    filter->setOnChanged([](const QString &) {});
    m_layout->addWidget(filter);
    QApplication::processEvents();
    filter->input()->setFocus();
    QVERIFY(waitUntil([&] { return filter->input()->hasFocus(); }));
    QTest::keyClick(filter->input(), Qt::Key_Down);
    QVERIFY(filter->menu()->isOpen());
    // The focus may reach the first entry a little after the menu opens, hence the wait. That
    // entry is "全部", whose value is the empty string.
    QVERIFY(waitUntil([&] { return QApplication::focusWidget() == entries(filter->menu()).first(); }));
    QCOMPARE(QApplication::focusWidget()->property("optionValue").toString(), QString());
    // The panel sits below the trigger, inside the window.
    const QRect panel = filter->menu()->panel()->geometry();
    QVERIFY(panel.top() >= filter->input()->mapTo(m_window.get(), QPoint(0, 0)).y());
    QVERIFY(m_window->rect().contains(panel.center()));
    // Down moves from entry 0 to entry 1; Escape sent to that entry closes the menu and gives the
    // focus back to the trigger at once, without a wait.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), entries(filter->menu()).at(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!filter->menu()->isOpen());
    QVERIFY(filter->input()->hasFocus());
}

void TestDesktopFilters::pickingAnEntryReportsItsValue()
{
    auto *filter = new DesktopSelectFilter(QStringLiteral("状态"), statusOptions());
    QStringList picked;
    // The handler runs while the click on the entry is still being handled, and it passes the
    // value back through setValue(). The menu has to survive a change of its marked entry at that
    // moment.
    filter->setOnChanged([&, filter](const QString &value) {
        picked.append(value);
        filter->setValue(value);
    });
    m_layout->addWidget(filter);
    QApplication::processEvents();
    QTest::mouseClick(filter->input(), Qt::LeftButton);
    QVERIFY(filter->menu()->isOpen());
    // Entry 2 is "停用", after "全部" and "启用", and its value is "0".
    QTest::mouseClick(entries(filter->menu()).at(2), Qt::LeftButton);
    QCOMPARE(picked, QStringList{QStringLiteral("0")});
    QVERIFY(!filter->menu()->isOpen());
    QCOMPARE(filter->input()->displayText(), QStringLiteral("停用"));
    // Carries out pending deleteLater() calls while the filter is still alive, so that a wrong
    // deletion shows up in this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDesktopFilters::disablingClosesTheOpenMenu()
{
    auto *filter = new DesktopSelectFilter(QStringLiteral("状态"), statusOptions());
    filter->setOnChanged([](const QString &) {});
    m_layout->addWidget(filter);
    QApplication::processEvents();
    QTest::mouseClick(filter->input(), Qt::LeftButton);
    QVERIFY(filter->menu()->isOpen());
    filter->setFilterEnabled(false);
    // Disabling does not close the menu on the spot: it is still open when setFilterEnabled()
    // returns and closes in a later turn of the event loop. Code that disables a filter must not
    // count on the menu being gone right away.
    QVERIFY(filter->menu()->isOpen());
    QVERIFY(waitUntil([&] { return !filter->menu()->isOpen(); }));
    // Once disabled, neither the mouse nor the keyboard opens the menu again.
    QTest::mouseClick(filter->input(), Qt::LeftButton);
    QTest::keyClick(filter->input(), Qt::Key_Return);
    QVERIFY(!filter->menu()->isOpen());
}

void TestDesktopFilters::menuOpenedAndClosedInOneTurnKeepsFocus()
{
    auto *filter = new DesktopSelectFilter(QStringLiteral("状态"), statusOptions());
    filter->setOnChanged([](const QString &) {});
    m_layout->addWidget(filter);
    QApplication::processEvents();
    filter->input()->setFocus();
    QVERIFY(waitUntil([&] { return filter->input()->hasFocus(); }));
    filter->menu()->open();
    filter->menu()->close();
    // Opening moves the focus to the first entry with a delay. The 20 ms give such a late move
    // time to happen: it must not take the focus away once the menu is closed again.
    QTest::qWait(20);
    QVERIFY(filter->input()->hasFocus());
}

// A null end stands for no border, with width and radius 0. Leaving at 0.25 keeps three quarters,
// so 1 becomes 0.75 and 10 becomes 7.5; arriving at 0.25 has reached one quarter, 2.5.
void TestDesktopFilters::menuBorderInterpolation()
{
    const DesktopMenuBorder border;
    QCOMPARE(border.sideWidth(), 1.0);
    QCOMPARE(border.radius(), 10.0);
    const DesktopMenuBorder leaving = DesktopMenuBorder::lerp(&border, nullptr, 0.25);
    QCOMPARE(leaving.sideWidth(), 0.75);
    QCOMPARE(leaving.radius(), 7.5);
    const DesktopMenuBorder arriving = DesktopMenuBorder::lerp(nullptr, &border, 0.25);
    QCOMPARE(arriving.radius(), 2.5);
    const DesktopMenuBorder wide(3, Qt::red, 20);
    // Halfway between two borders each value is the mean: (1 + 3) / 2 = 2 and (10 + 20) / 2 = 15.
    const DesktopMenuBorder half = DesktopMenuBorder::lerp(&border, &wide, 0.5);
    QCOMPARE(half.sideWidth(), 2.0);
    QCOMPARE(half.radius(), 15.0);
    // copyWith() takes a new width and colour here and keeps the radius it was not given.
    QCOMPARE(border.copyWith(2, Qt::blue).radius(), 10.0);
}

APP_TEST_MAIN(TestDesktopFilters)
#include "test_desktop_filters.moc"
