/*
 * Checks the layout and behaviour of a list page's frame: DesktopListWorkspace with its stacked
 * regions, the toolbar and header that change between one row and two, and the show-or-hide state
 * of the filters. Each test gets a new m_window, puts widgets in it, calls show() with a size and
 * compares geometry or focus. Layouts settle through events, so positions are often compared with
 * QTRY macros. The last three tests tie the filters' visibility to a workspace context, where a
 * hidden state is stored under "showFilters".
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/dialogs/desktop_shortcut_scope.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/list/desktop_list_filter_visibility.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/list/desktop_list_toolbar.h"
#include "kit/list/desktop_list_upper_area.h"
#include "kit/list/desktop_list_workspace.h"
#include "kit/list/desktop_workspace_header.h"
#include "kit/style/desktop_style.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "support/test_main.h"
#include "support/test_support.h"

namespace {

// A region of known height, so that expected positions can be added up by hand. It has no parent
// until a workspace or layout takes it.
QWidget *block(int height, const QString &name)
{
    auto *widget = new QWidget;
    widget->setObjectName(name);
    widget->setFixedHeight(height);
    return widget;
}

// Stands in for a button where only its size matters. The height of 32 enters the toolbar heights
// below.
QWidget *fixedButton(int width)
{
    auto *button = new QWidget;
    button->setFixedSize(width, 32);
    return button;
}

// The ancestor must really be a parent of the widget, as mapTo requires.
int topIn(QWidget *widget, QWidget *ancestor)
{
    return widget->mapTo(ancestor, QPoint(0, 0)).y();
}

} // namespace

class TestDesktopListWorkspace final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void onlyABodyStartsAtThePadding();
    void regionsStackWithTheirGaps_data();
    void regionsStackWithTheirGaps();
    void hidingFiltersKeepsTheSummary();
    void cappedAreaKeepsTheFiltersInView_data();
    void cappedAreaKeepsTheFiltersInView();
    void toolbarSwitchesAt560_data();
    void toolbarSwitchesAt560();
    void toolbarColumnWithoutTrailingAddsNoGap();
    void headerSwitchesAt760_data();
    void headerSwitchesAt760();
    void headerWithoutActionsNeverSwitches();
    void blankSubtitleIsNotShown();
    void disabledToolButtonKeepsItsTooltip();
    void filterToggleIsRecordedInTheContext();
    void storedHiddenFiltersStayHidden();
    void ctrlFShowsFiltersAndFocusesTheKeyword();

private:
    void show(int width, int height = 700);

    std::unique_ptr<QWidget> m_window;
};

void TestDesktopListWorkspace::initTestCase()
{
    // The theme is set once for the application, before any window exists, because the sizes
    // measured below depend on it.
    applyDesktopTheme(*qApp);
}

void TestDesktopListWorkspace::init()
{
    // The window goes up unshown; a test fills it first and then calls show() with its size.
    m_window = std::make_unique<QWidget>();
}

void TestDesktopListWorkspace::cleanup()
{
    // Destroys the window with its children, then delivers pending deleteLater calls so that none
    // run during the next test.
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDesktopListWorkspace::show(int width, int height)
{
    m_window->resize(width, height);
    m_window->show();
    // Waits for the window to be exposed, since geometry and focus mean little before that.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDesktopListWorkspace::onlyABodyStartsAtThePadding()
{
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *body = block(100, QStringLiteral("body"));
    // Lifts the fixed height that block() set; otherwise the body would stay at 100 and could not
    // take the space left over.
    body->setMinimumHeight(0);
    body->setMaximumHeight(QWIDGETSIZE_MAX);
    auto *workspace = new DesktopListWorkspace(body, QMargins(16, 24, 16, 24), 16);
    layout->addWidget(workspace);
    show(800, 600);
    QTRY_COMPARE(topIn(body, workspace), 24);
    // The body takes all remaining height.
    QCOMPARE(body->height(), 600 - 48);
}

void TestDesktopListWorkspace::regionsStackWithTheirGaps_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("summary");
    QTest::addColumn<bool>("summaryFirst");
    QTest::addColumn<bool>("filters");
    QTest::addColumn<bool>("toolbar");
    // Expected tops in the order header, summary, filters, toolbar, body, with -1 for a region
    // left out. For "all regions" the header runs 24 to 64, filters 74 to 124, summary 134 to 164
    // and toolbar 174 to 194; the body follows after 8, at 202.
    QTest::addColumn<QList<int>>("tops");

    // Region heights: header 40, summary 30, filters 50, toolbar 20; padding top 24, spacing 10.
    QTest::newRow("all regions") << true << true << false << true << true
                                 << QList<int>{24, 134, 74, 174, 202};
    // Summary and filters change places: the summary takes 74 to 104 and the filters 114 to 164.
    // The toolbar and body stay where they were.
    QTest::newRow("summary before filters")
        << true << true << true << true << true << QList<int>{24, 74, 114, 174, 202};
    // Without a toolbar the body follows the last region after the normal spacing: 74 + 30 + 10 =
    // 114.
    QTest::newRow("summary first without filters")
        << true << true << true << false << false << QList<int>{24, 74, -1, -1, 114};
    // Between toolbar and body the gap is 8, not the spacing of 10: 24 + 20 + 8 = 52.
    QTest::newRow("toolbar always 8")
        << false << false << false << false << true << QList<int>{-1, -1, -1, 24, 52};
}

void TestDesktopListWorkspace::regionsStackWithTheirGaps()
{
    QFETCH(bool, header);
    QFETCH(bool, summary);
    QFETCH(bool, summaryFirst);
    QFETCH(bool, filters);
    QFETCH(bool, toolbar);
    QFETCH(QList<int>, tops);

    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    auto *workspace = new DesktopListWorkspace(body, QMargins(16, 24, 16, 24), 10);
    // Built for every row of data, used or not. A region handed to the workspace belongs to it
    // from then on.
    QWidget *regions[4] = {block(40, "h"), block(30, "s"), block(50, "f"), block(20, "t")};
    if (header) {
        workspace->setHeader(regions[0]);
    }
    if (summary) {
        workspace->setSummary(regions[1]);
    }
    workspace->setSummaryBeforeFilters(summaryFirst);
    if (filters) {
        workspace->setFilters(regions[2]);
    }
    if (toolbar) {
        workspace->setToolbar(regions[3]);
    }
    layout->addWidget(workspace);
    show(800);
    const bool present[4] = {header, summary, filters, toolbar};
    for (int i = 0; i < 4; ++i) {
        // A negative top marks a region that was not set and so has no place to measure.
        if (tops.at(i) >= 0) {
            QVERIFY(present[i]);
            QTRY_COMPARE(topIn(regions[i], workspace), tops.at(i));
        }
    }
    QCOMPARE(topIn(body, workspace), tops.at(4));
    // Regions that were never handed over have no parent, so the test deletes them itself.
    // Deleting the others here would take them out from under the workspace.
    for (int i = 0; i < 4; ++i) {
        if (!present[i]) {
            delete regions[i];
        }
    }
}

void TestDesktopListWorkspace::hidingFiltersKeepsTheSummary()
{
    auto *layout = new QVBoxLayout(m_window.get());
    auto *workspace = new DesktopListWorkspace(new QWidget, QMargins(8, 8, 8, 8), 16);
    auto *summaryInput = new DesktopTextInput;
    auto *filterInput = new DesktopTextInput;
    workspace->setHeader(block(40, "header"));
    workspace->setSummary(summaryInput);
    workspace->setSummaryBeforeFilters(true);
    workspace->setFilters(filterInput);
    layout->addWidget(workspace);
    show(800);
    filterInput->setText(QStringLiteral("关键字"));
    summaryInput->setText(QStringLiteral("保留"));
    // Text is typed into both inputs before hiding. If the workspace rebuilt its regions instead
    // of hiding them, the texts would be lost.
    workspace->setFiltersShown(false);
    QTRY_VERIFY(!filterInput->isVisible());
    workspace->setFiltersShown(true);
    QTRY_VERIFY(filterInput->isVisible());
    QCOMPARE(workspace->summary(), summaryInput);
    QCOMPARE(summaryInput->text(), QStringLiteral("保留"));
    QCOMPARE(filterInput->text(), QStringLiteral("关键字"));
}

void TestDesktopListWorkspace::cappedAreaKeepsTheFiltersInView_data()
{
    QTest::addColumn<bool>("summaryFirst");
    QTest::addColumn<bool>("userScrolls");
    QTest::addColumn<int>("scrolled");

    // Summary 300, filters 100, gap 16 in an area capped at 250: the filters' end is at 416 or 100.
    QTest::newRow("filters under the cards") << true << false << 416 - 250;
    // The filters end at 100, inside the 250 on view, so the area has no reason to scroll.
    QTest::newRow("filters over the cards") << false << false << 0;
    // Would open at 166 like the first row, but the user goes back to the top and must be left
    // there.
    QTest::newRow("scrolled by the user") << true << true << 0;
}

// A capped area too low for its cards and filters opens with the filters' end (their buttons) in
// view, and stays where the user scrolled it when its content changes later.
void TestDesktopListWorkspace::cappedAreaKeepsTheFiltersInView()
{
    QFETCH(bool, summaryFirst);
    QFETCH(bool, userScrolls);
    QFETCH(int, scrolled);

    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *workspace = new DesktopListWorkspace(new QWidget, QMargins(0, 0, 0, 0), 16);
    // Half of the window's 500 gives the cap of 250 used in the numbers above.
    workspace->capUpperArea(0.5, QStringLiteral("upper"));
    QWidget *summary = block(300, QStringLiteral("summary"));
    workspace->setSummary(summary);
    workspace->setSummaryBeforeFilters(summaryFirst);
    workspace->setFilters(block(100, QStringLiteral("filters")));
    layout->addWidget(workspace);
    show(800, 500);
    DesktopListUpperArea *upper = workspace->upperArea();
    QVERIFY(upper);
    QTRY_COMPARE(upper->height(), 250);
    QScrollBar *bar = upper->verticalScrollBar();
    if (userScrolls) {
        // Waits for the opening scroll first; otherwise that scroll could come after the user's
        // and undo it.
        QTRY_COMPARE(bar->value(), 416 - 250);
        // triggerAction moves the bar as a user's action does and emits actionTriggered, which a
        // plain setValue does not.
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
    }
    // Grows the content after opening, from 416 to 436, so the furthest scroll goes from 166 to
    // 186.
    summary->setFixedHeight(320);
    QTRY_COMPARE(bar->maximum(), 436 - 250);
    // Filters under the cards are followed to their new end, 166 + 20 = 186. With the filters on
    // top, or after the user scrolled, the position stays at 0.
    QCOMPARE(bar->value(), userScrolls || scrolled == 0 ? scrolled : scrolled + 20);
}

void TestDesktopListWorkspace::toolbarSwitchesAt560_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("row");
    // The limit itself still belongs to the row; one pixel less stacks the groups.
    QTest::newRow("560 keeps the row") << 560 << true;
    QTest::newRow("559 stacks") << 559 << false;
    QTest::newRow("wide") << 1200 << true;
}

void TestDesktopListWorkspace::toolbarSwitchesAt560()
{
    QFETCH(int, width);
    QFETCH(bool, row);
    auto *toolbar = new DesktopListToolbar({fixedButton(60), fixedButton(60)},
                                           {fixedButton(32), fixedButton(32)}, m_window.get());
    show(width + 40);
    // The toolbar is in no layout, so the test sets its width and asks it for the matching height.
    toolbar->setGeometry(0, 0, width, toolbar->heightForWidth(width));
    QTRY_COMPARE(toolbar->isOneRow(), row);
    QWidget *leading = toolbar->leadingGroup();
    QWidget *trailing = toolbar->trailingGroup();
    // QRect::right() is the last pixel inside, so width - 1 means the trailing group ends flush
    // with the toolbar.
    QCOMPARE(trailing->geometry().right(), width - 1);
    if (row) {
        // In one row the leading group gets half of what the gap of 8 leaves: (560 - 8) / 2 = 276.
        QCOMPARE(leading->width(), (width - 8) / 2);
        QCOMPARE(trailing->y(), leading->y());
    } else {
        QCOMPARE(leading->width(), width);
        // bottom() is the last pixel inside as well; adding 1 gives the first free line, and 8 is
        // the gap.
        QCOMPARE(trailing->y(), leading->geometry().bottom() + 1 + 8);
    }
}

void TestDesktopListWorkspace::toolbarColumnWithoutTrailingAddsNoGap()
{
    auto *toolbar = new DesktopListToolbar({fixedButton(60)}, {}, m_window.get());
    show(500);
    // An empty trailing group is hidden, and the stacked height is then that of the leading group
    // alone.
    QVERIFY(toolbar->trailingGroup()->isHidden());
    QCOMPARE(toolbar->heightForWidth(400), 32);
    toolbar->setTrailing({fixedButton(32)});
    // Buttons set later count at once: 32 + 8 + 32 = 72.
    QCOMPARE(toolbar->heightForWidth(400), 32 + 8 + 32);
}

void TestDesktopListWorkspace::headerSwitchesAt760_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<bool>("row");
    // As with the toolbar, the limit belongs to the row. The third case changes how the row is
    // shared out, not where it breaks.
    QTest::newRow("760 keeps the row") << 760 << false << true;
    QTest::newRow("759 stacks") << 759 << false << false;
    QTest::newRow("compact row") << 900 << true << true;
}

void TestDesktopListWorkspace::headerSwitchesAt760()
{
    QFETCH(int, width);
    QFETCH(bool, compact);
    QFETCH(bool, row);
    auto *add = new DesktopButton(QStringLiteral("新增"), DesktopButton::Variant::Filled);
    add->setOnPressed([] {});
    auto *header = new DesktopWorkspaceHeader(QStringLiteral("项目列表"), QStringLiteral("全部项目"), {add},
                                              24, compact, m_window.get());
    show(width + 40);
    header->setGeometry(0, 0, width, header->heightForWidth(width));
    QTRY_COMPARE(header->isOneRow(), row);
    QWidget *heading = header->heading();
    QWidget *actions = header->actionsGroup();
    QCOMPARE(actions->geometry().right(), width - 1);
    if (!row) {
        // Stacked, the actions sit 12 below the heading, which now has the full width.
        QCOMPARE(actions->y(), heading->geometry().bottom() + 1 + 12);
        QCOMPARE(heading->width(), width);
    } else if (compact) {
        // A compact header gives the heading all that the actions and the gap of 24 leave.
        QCOMPARE(heading->width(), width - 24 - actions->width());
    } else {
        // Otherwise the heading gets half of the width without the gap: (760 - 24) / 2 = 368.
        QCOMPARE(heading->width(), (width - 24) / 2);
    }
}

void TestDesktopListWorkspace::headerWithoutActionsNeverSwitches()
{
    auto *header =
        new DesktopWorkspaceHeader(QStringLiteral("项目列表"), QString(), {}, 28, false, m_window.get());
    show(800);
    // Widths far below, just below, at and above the limit: with no actions there is nothing to
    // stack, and the heading keeps the whole width without a gap.
    for (int width : {300, 759, 760, 1400}) {
        header->setGeometry(0, 0, width, header->heightForWidth(width));
        QVERIFY(header->isOneRow());
        QCOMPARE(header->heading()->width(), width);
    }
    auto *title = header->findChild<DesktopElidedLabel *>(QStringLiteral("desktop-workspace-header-title"));
    QCOMPARE(title->font().pixelSize(), 28);
    QCOMPARE(title->font().weight(), QFont::Bold);
    QCOMPARE(title->maxLines(), 1);
}

void TestDesktopListWorkspace::blankSubtitleIsNotShown()
{
    auto *blank = new DesktopWorkspaceHeader(QStringLiteral("列表"), QStringLiteral("   "), {}, 24, false,
                                             m_window.get());
    auto *plain =
        new DesktopWorkspaceHeader(QStringLiteral("列表"), QString(), {}, 24, false, m_window.get());
    auto *subtitled = new DesktopWorkspaceHeader(QStringLiteral("列表"), QStringLiteral(" 说明 "), {}, 24,
                                                 false, m_window.get());
    show(800);
    // Equal heights show that a subtitle of spaces reserves neither a line nor a gap.
    QCOMPARE(blank->heightForWidth(600), plain->heightForWidth(600));
    auto *subtitle =
        subtitled->findChild<DesktopElidedLabel *>(QStringLiteral("desktop-workspace-header-subtitle"));
    // The spaces around a real subtitle are trimmed before it is shown.
    QCOMPARE(subtitle->text(), QStringLiteral("说明"));
    QCOMPARE(subtitle->maxLines(), 2);
    QVERIFY(subtitled->heightForWidth(600) > plain->heightForWidth(600) + 8);
}

void TestDesktopListWorkspace::disabledToolButtonKeepsItsTooltip()
{
    // The empty handler is what disables the button. Its tool tip and accessible name must still
    // say what it would do.
    auto *button = new DesktopListToolButton(QStringLiteral("刷新项目列表"), QStringLiteral("refresh"), {},
                                             m_window.get());
    show(300);
    QVERIFY(!button->isEnabled());
    QVERIFY(button->toolTip().contains(QStringLiteral("刷新项目列表")));
    QCOMPARE(button->accessibleName(), QStringLiteral("刷新项目列表"));
    QCOMPARE(button->size(), QSize(32, 32));
    // Giving a handler later is enough to enable it; no separate call is made.
    button->setOnPressed([] {});
    QVERIFY(button->isEnabled());
}

void TestDesktopListWorkspace::filterToggleIsRecordedInTheContext()
{
    DesktopWorkspaceContextController context;
    // A keyword stored beforehand, to see that toggling the filters leaves other keys alone.
    context.setFilter(QStringLiteral("keyword"), QStringLiteral("桥"));
    auto *layout = new QVBoxLayout(m_window.get());
    auto *filters = new DesktopTextFilter(QStringLiteral("关键字"));
    auto *workspace = new DesktopListWorkspace(new QWidget, QMargins(), 16);
    workspace->setFilters(filters);
    layout->addWidget(workspace);
    // Made after the workspace has its filters. The context is declared earlier, so it outlives
    // the visibility object that writes to it.
    DesktopListFilterVisibility visibility(workspace, &context);
    DesktopListToolButton *toggle = visibility.toggleButton();
    // The toggle comes without a place on the page; it is put into the window so that it is shown
    // and can take mouse clicks.
    toggle->setParent(m_window.get());
    show(800);
    // The tool tip names what a click will do, not the current state: it offers hiding while the
    // filters are shown.
    QCOMPARE(toggle->tooltipText(), QStringLiteral("隐藏搜索"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!visibility.isShown());
    QTRY_VERIFY(!filters->isVisible());
    QCOMPARE(context.snapshot().filters().value("showFilters"), QStringLiteral("false"));
    QCOMPARE(context.snapshot().filters().value("keyword"), QStringLiteral("桥"));
    QCOMPARE(toggle->tooltipText(), QStringLiteral("显示搜索"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTRY_VERIFY(filters->isVisible());
    // Showing is the default, so the key is removed rather than set to "true". A context without
    // it means shown filters.
    QVERIFY(!context.snapshot().filters().contains("showFilters"));
}

void TestDesktopListWorkspace::storedHiddenFiltersStayHidden()
{
    DesktopWorkspaceContextController context;
    // Stored before the visibility object exists, as when a page is opened again.
    context.setFilter(QStringLiteral("showFilters"), QStringLiteral("false"));
    auto *layout = new QVBoxLayout(m_window.get());
    auto *filters = new DesktopTextFilter(QStringLiteral("关键字"));
    auto *workspace = new DesktopListWorkspace(new QWidget, QMargins(), 16);
    workspace->setFilters(filters);
    layout->addWidget(workspace);
    DesktopListFilterVisibility visibility(workspace, &context);
    show(800);
    // Checked without waiting: the filters must not appear first and then vanish.
    QVERIFY(!visibility.isShown());
    QVERIFY(!filters->isVisible());
    QCOMPARE(visibility.toggleButton()->tooltipText(), QStringLiteral("显示搜索"));
}

void TestDesktopListWorkspace::ctrlFShowsFiltersAndFocusesTheKeyword()
{
    DesktopWorkspaceContextController context;
    context.setFilter(QStringLiteral("showFilters"), QStringLiteral("false"));
    auto *filters = new DesktopTextFilter(QStringLiteral("关键字"));
    auto *body = new DesktopTextInput;
    auto *workspace = new DesktopListWorkspace(body, QMargins(), 16);
    workspace->setFilters(filters);
    DesktopListFilterVisibility visibility(workspace, &context);
    // The wrapper goes around the whole workspace, so it also sees the key pressed in the body.
    // The callback hands over the filter to focus when the shortcut fires.
    DesktopFindShortcut *page = visibility.wrapWithFindShortcut(workspace, [filters] { return filters; });
    auto *layout = new QVBoxLayout(m_window.get());
    // The wrapper is laid out in the window and carries the workspace within it.
    layout->addWidget(page);
    show(800);
    // Focus starts in the body's field, so it has to move for the test to pass.
    body->editor()->setFocus();
    QTRY_VERIFY(body->editor()->hasFocus());
    QTest::keyClick(body->editor(), Qt::Key_F, Qt::ControlModifier);
    // The state changes within the key press, while visibility and focus may need events and are
    // waited for.
    QVERIFY(visibility.isShown());
    QTRY_VERIFY(filters->isVisible());
    QTRY_VERIFY(filters->input()->editor()->hasFocus());
    // The shortcut records the change as a click on the toggle does: the stored "false" is gone.
    QVERIFY(!context.snapshot().filters().contains("showFilters"));
}

APP_TEST_MAIN(TestDesktopListWorkspace)
#include "test_desktop_list_workspace.moc"
