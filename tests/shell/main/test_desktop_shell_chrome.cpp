/*
 * Builds the desktop shell's sidebar, logo band, top bar, tab strip and banner card on their own
 * and checks what they show, how they size themselves and which callbacks a click runs. A test
 * hands an inputs struct or a tab list to the widget and reads the result back through accessors
 * or children found by object name, so those names and the exact texts are held fixed here.
 * Sidebar tests call settle() after new inputs or a header click, before looking children up. The
 * tests of tab scrolling need a shown window and a running event loop, because layout and scroll
 * range are settled there. Widgets are built afresh in each test, so no test leans on what another
 * left behind.
 */
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_elided_label.h"
#include "shell/main/desktop_shell_banner_card.h"
#include "shell/main/desktop_shell_brand.h"
#include "shell/main/desktop_shell_company_badge.h"
#include "shell/main/desktop_shell_sidebar_group.h"
#include "shell/main/desktop_shell_sidebar_item.h"
#include "shell/main/desktop_shell_top_bar.h"
#include "shell/main/desktop_sidebar.h"
#include "shell/main/desktop_unread_badge.h"
#include "shell/main/desktop_workspace_tabs.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

using D = DesktopDestination;

DesktopNavigationSection section(const QString &title, const QList<DesktopNavigationEntry> &entries)
{
    return DesktopNavigationSection{title, entries};
}

// Sample catalogue for the sidebar tests. Both task entries share the approvalInbox destination,
// so a destination alone cannot say which of them is selected, and
// selectionFollowsTheDestination() relies on that. The "消息" section is expected to get neither a
// header nor an item, so changing the sections here means changing the name lists in the
// collapsed-sidebar test.
QList<DesktopNavigationSection> demoSections()
{
    return {
        section(QStringLiteral("我的任务"),
                {DesktopNavigationEntry(QStringLiteral("todo_wait"), QStringLiteral("我的待办"),
                                        D::approvalInbox),
                 DesktopNavigationEntry(QStringLiteral("todo_finish"), QStringLiteral("我的已办"),
                                        D::approvalInbox)}),
        section(QStringLiteral("付款申请"),
                {DesktopNavigationEntry(QStringLiteral("payment_project"), QStringLiteral("项目付款"),
                                        D::projectPaymentList)}),
        section(QStringLiteral("消息"),
                {DesktopNavigationEntry(QStringLiteral("warning_notifications"), QStringLiteral("预警通知"),
                                        D::warningNotifications)}),
        section(
            QStringLiteral("基础设置"),
            {DesktopNavigationEntry(QStringLiteral("base_ratio"), QStringLiteral("比例设置"), D::baseRatio)}),
    };
}

// Returns names in the order findChildren() walks the tree, so comparing the result with a list
// checks order and duplicates as well as membership. T has to be named by the caller, since no
// argument lets it be deduced.
template <typename T>
QStringList namesOf(const QWidget *root, const QString &prefix)
{
    QStringList names;
    for (T *widget : root->findChildren<T *>()) {
        // isHidden() reads the widget's own flag. isVisible() would be false for children of a
        // sidebar that was never shown, and these tests never show it. The price is that a child
        // counts as present even when it is an ancestor that is hidden.
        if (widget->objectName().startsWith(prefix) && !widget->isHidden()) {
            names.append(widget->objectName());
        }
    }
    return names;
}

// Goes through all widgets of that name instead of taking the first, because a hidden one may come
// before the one on show. Returns null when none is showing, which sidebarStates() uses as its
// answer for "state absent".
QWidget *visibleChild(const QWidget *root, const QString &name)
{
    for (QWidget *widget : root->findChildren<QWidget *>(name)) {
        if (!widget->isHidden()) {
            return widget;
        }
    }
    return nullptr;
}

// Looks for a label whose whole text equals the given one; a label that merely includes it does
// not count.
bool visibleTextsContain(const QWidget *root, const QString &text)
{
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isHidden() && label->text() == text) {
            return true;
        }
    }
    return false;
}

// Deletes at once the objects waiting on deleteLater(). Without this, widgets replaced by new
// inputs could still be children, and findChild() or namesOf() might return a stale one. Other
// posted events, such as layout requests, stay in the queue, and pointers taken before the call
// may dangle after it.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and skips those ending in _data as
// tests. Such a slot fills the table for the slot of the same name without the suffix, which then
// runs once per row, so the two names have to stay in step.
class TestDesktopShellChrome final : public QObject
{
    Q_OBJECT

private slots:
    void badgeTexts_data();
    void badgeTexts();
    void sidebarStates_data();
    void sidebarStates();
    void collapsedSidebarListsEveryEntryAsIcon();
    void brandShowsTheWholeLogoOrTheMarkAlone_data();
    void brandShowsTheWholeLogoOrTheMarkAlone();
    void waitingCountMovesFromHeaderToEntry();
    void selectionFollowsTheDestination();
    void companyBadgeStates_data();
    void companyBadgeStates();
    void companyBadgeWidth_data();
    void companyBadgeWidth();
    void topBarCrumbAndAccountMenu();
    void closeMenuEnablement_data();
    void closeMenuEnablement();
    void tabStripMarksAndCallbacks();
    void tabStripScrollsWhenTabsOverflow();
    void tabStripKeepsItsPlaceWhenTabsChange_data();
    void tabStripKeepsItsPlaceWhenTabsChange();
    void tabStripShowsTheActiveTabWhole_data();
    void tabStripShowsTheActiveTabWhole();
    void bannerSizesToItsText_data();
    void bannerSizesToItsText();
};

void TestDesktopShellChrome::badgeTexts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    QTest::newRow("zero") << 0 << QString() << false;
    QTest::newRow("negative") << -3 << QString() << false;
    QTest::newRow("one") << 1 << QStringLiteral("1") << true;
    QTest::newRow("ninety-nine") << 99 << QStringLiteral("99") << true;
    // 100 is the first count shown in the short form, and the row above holds the last one written
    // out. Moving the limit would need both rows changed.
    QTest::newRow("hundred") << 100 << QStringLiteral("99+") << true;
    QTest::newRow("large") << 12345 << QStringLiteral("99+") << true;
}

void TestDesktopShellChrome::badgeTexts()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QFETCH(bool, visible);
    QWidget parent;
    // The parent is declared first, so both badges are destroyed before it and take themselves off
    // its child list. In the other order the parent would try to delete objects that live on the
    // stack.
    DesktopUnreadBadge badge(count, false, &parent);
    QCOMPARE(badge.text(), text);
    QCOMPARE(!badge.isHidden(), visible);
    // The accessible name keeps the full number whatever the badge draws: 12345 shows "99+" but is
    // announced as "12345", and -3 is still "-3" on a hidden badge.
    QCOMPARE(badge.accessibleName(), QString::number(count));
    DesktopUnreadBadge compact(count, true, &parent);
    // Sizes are compared only in rows where the badge shows; for zero and negative counts the
    // first operand is already true.
    QVERIFY(!visible || compact.sizeHint().height() < badge.sizeHint().height());
}

// "shown" names the single state widget expected, and an empty string means none of the three.
// Collapsing drops the empty and failed notices but keeps the loading one, hence three collapsed
// rows with only one name among them.
void TestDesktopShellChrome::sidebarStates_data()
{
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << false << false << false << QStringLiteral("desktop-sidebar-empty");
    QTest::newRow("failed") << false << true << false << QStringLiteral("desktop-sidebar-failed");
    QTest::newRow("loading") << true << false << false << QStringLiteral("desktop-sidebar-loading");
    QTest::newRow("loading collapsed") << true << false << true << QStringLiteral("desktop-sidebar-loading");
    QTest::newRow("empty collapsed") << false << false << true << QString();
    QTest::newRow("failed collapsed") << false << true << true << QString();
}

void TestDesktopShellChrome::sidebarStates()
{
    QFETCH(bool, loading);
    QFETCH(bool, error);
    QFETCH(bool, collapsed);
    QFETCH(QString, shown);
    int refreshes = 0;
    DesktopSidebar::Actions actions;
    actions.refreshCatalog = [&refreshes] { ++refreshes; };
    DesktopSidebar sidebar(actions);
    DesktopSidebarInputs inputs;
    inputs.loading = loading;
    inputs.accessError = error;
    inputs.collapsed = collapsed;
    sidebar.setInputs(inputs);
    settle();
    const QStringList states{QStringLiteral("desktop-sidebar-empty"),
                             QStringLiteral("desktop-sidebar-failed"),
                             QStringLiteral("desktop-sidebar-loading")};
    // Checking all three names in each row also proves that the states exclude one another: in the
    // "failed" row the empty and loading widgets have to be absent, not just the failed one
    // present.
    for (const QString &state : states) {
        QCOMPARE(visibleChild(&sidebar, state) != nullptr, state == shown);
    }
    // The test never sets a size and never shows the sidebar, so these widths have to be fixed by
    // setInputs() itself: 54 collapsed, 200 expanded.
    QCOMPARE(sidebar.width(), collapsed ? 54 : 200);
    QCOMPARE(!sidebar.findChild<QLabel *>(QStringLiteral("desktop-sidebar-footer"))->isHidden(), !collapsed);
    // Home and messages have to stay reachable in all six rows, whether the catalogue is loading,
    // empty or failed, and also when collapsed.
    QVERIFY(visibleChild(&sidebar, QStringLiteral("desktop-sidebar-home")));
    QVERIFY(visibleChild(&sidebar, QStringLiteral("desktop-sidebar-messages")));
    if (shown == QLatin1String("desktop-sidebar-empty")) {
        QCOMPARE(sidebar.findChild<QLabel *>(shown)->text(), QStringLiteral("暂无可用功能"));
    }
    if (shown == QLatin1String("desktop-sidebar-failed")) {
        QVERIFY(visibleTextsContain(&sidebar, QStringLiteral("功能权限加载失败")));
        auto *retry = sidebar.findChild<DesktopIconButton *>(QStringLiteral("desktop-sidebar-retry"));
        QCOMPARE(retry->toolTipText(), QStringLiteral("重试加载功能权限"));
        // The click has to reach refreshCatalog exactly once. The counter starts at zero and is
        // read only in this row, so an earlier call made by setInputs() would show up here as 2.
        retry->click();
        QCOMPARE(refreshes, 1);
    }
}

void TestDesktopShellChrome::collapsedSidebarListsEveryEntryAsIcon()
{
    DesktopSidebar sidebar({});
    DesktopSidebarInputs inputs;
    inputs.sections = demoSections();
    sidebar.setInputs(inputs);
    settle();
    // Expanded: headers of every section but "消息", entries of the expanded one only (none selected).
    QCOMPARE(namesOf<DesktopShellSidebarGroup>(&sidebar, QStringLiteral("desktop-sidebar-group-")),
             QStringList({QStringLiteral("desktop-sidebar-group-我的任务"),
                          QStringLiteral("desktop-sidebar-group-付款申请"),
                          QStringLiteral("desktop-sidebar-group-基础设置")}));
    // Entries are listed only under an expanded section, and no destination or click has expanded
    // one yet.
    QVERIFY(namesOf<DesktopShellSidebarItem>(&sidebar, QStringLiteral("desktop-sidebar-item-")).isEmpty());

    // The same inputs object is sent again with one field changed, so this covers the switch from
    // expanded to collapsed on a live sidebar, not just a first draw.
    inputs.collapsed = true;
    sidebar.setInputs(inputs);
    settle();
    QVERIFY(namesOf<DesktopShellSidebarGroup>(&sidebar, QStringLiteral("desktop-sidebar-group-")).isEmpty());
    // Collapsed, the sections are flattened: the entries of the three listed sections follow in
    // catalogue order, with no header between them and no warning_notifications item.
    QCOMPARE(namesOf<DesktopShellSidebarItem>(&sidebar, QStringLiteral("desktop-sidebar-item-")),
             QStringList({QStringLiteral("desktop-sidebar-item-todo_wait"),
                          QStringLiteral("desktop-sidebar-item-todo_finish"),
                          QStringLiteral("desktop-sidebar-item-payment_project"),
                          QStringLiteral("desktop-sidebar-item-base_ratio")}));
    auto *item =
        sidebar.findChild<DesktopShellSidebarItem *>(QStringLiteral("desktop-sidebar-item-payment_project"));
    // An icon has no room for its title, so the tooltip is what still tells the user where the
    // entry leads.
    QCOMPARE(shownToolTip(item), QStringLiteral("项目付款"));
    QVERIFY(item->isCollapsed());
    QVERIFY(sidebar.findChild<QLabel *>(QStringLiteral("desktop-sidebar-footer"))->isHidden());
}

// The two ink ranges, 70 to 92 and 20 to 32, do not overlap, so a mark drawn alone in the wide
// band or a whole logo squeezed into the narrow one fails its row. The slack inside each range
// leaves room for scaling and soft edges.
void TestDesktopShellChrome::brandShowsTheWholeLogoOrTheMarkAlone_data()
{
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("leastInk");
    QTest::addColumn<int>("mostInk");
    // The logo's mark is a square about 26 wide; the whole logo with its name about 82.
    QTest::newRow("expanded") << false << 200 << 70 << 92;
    QTest::newRow("collapsed") << true << 54 << 20 << 32;
}

// Measures the drawing itself: the brand is rendered to an image, and the columns between the
// leftmost and rightmost painted pixel give the width of the logo.
void TestDesktopShellChrome::brandShowsTheWholeLogoOrTheMarkAlone()
{
    QFETCH(bool, collapsed);
    QFETCH(int, width);
    QFETCH(int, leastInk);
    QFETCH(int, mostInk);
    DesktopShellBrand brand(collapsed);
    brand.resize(width, DesktopShellBrand::bandHeight);
    QImage image(brand.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so without this fill the alpha scan below could count
    // leftovers as ink.
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the widget's window background, which would otherwise fill the
    // band and make the ink as wide as the image.
    brand.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The starting values are deliberately crossed so that the first painted pixel replaces both.
    // If nothing is painted, ink becomes -1 - 200 + 1 = -200 in the wide row, which falls below
    // leastInk and fails the check.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Half-transparent edge pixels count as ink too, so a soft edge can add a column on
            // either side.
            if (qAlpha(image.pixel(x, y)) > 0) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    const int ink = right - left + 1;
    QVERIFY2(ink >= leastInk && ink <= mostInk, qPrintable(QStringLiteral("ink %1 wide").arg(ink)));
    if (collapsed) {
        // The mark stands centred in the narrow band, with nothing of the name beside it.
        QVERIFY2(qAbs(left - (image.width() - 1 - right)) <= 1,
                 qPrintable(QStringLiteral("ink from %1 to %2").arg(left).arg(right)));
    }
}

void TestDesktopShellChrome::waitingCountMovesFromHeaderToEntry()
{
    QList<DesktopNavigationEntry> opened;
    DesktopSidebar::Actions actions;
    actions.openEntry = [&opened](const DesktopNavigationEntry &entry) { opened.append(entry); };
    DesktopSidebar sidebar(actions);
    DesktopSidebarInputs inputs;
    inputs.sections = demoSections();
    inputs.waitingCount = 7;
    sidebar.setInputs(inputs);
    settle();
    auto *header =
        sidebar.findChild<DesktopShellSidebarGroup *>(QStringLiteral("desktop-sidebar-group-我的任务"));
    QCOMPARE(header->badge()->text(), QStringLiteral("7"));
    // The count is a single input with no section attached, so the other header is checked to make
    // sure it was not put there too.
    QVERIFY(sidebar.findChild<DesktopShellSidebarGroup *>(QStringLiteral("desktop-sidebar-group-付款申请"))
                ->badge()
                ->isHidden());
    header->click();
    settle();
    // No setInputs() comes between the click and this check: the sidebar keeps the expanded
    // section as its own state.
    QCOMPARE(sidebar.expandedSection(), std::optional<QString>(QStringLiteral("我的任务")));
    // Looked up again because expanding may rebuild the headers, and settle() would then have
    // deleted the one found earlier.
    header = sidebar.findChild<DesktopShellSidebarGroup *>(QStringLiteral("desktop-sidebar-group-我的任务"));
    QVERIFY(header->isExpanded());
    QVERIFY(header->badge()->isHidden());
    auto *waiting =
        sidebar.findChild<DesktopShellSidebarItem *>(QStringLiteral("desktop-sidebar-item-todo_wait"));
    QCOMPARE(waiting->badge()->text(), QStringLiteral("7"));
    QVERIFY(waiting->isNested());
    waiting->click();
    // The callback appends a copy of the entry, so the list stays usable whatever the sidebar does
    // with its own entries later.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().id(), QStringLiteral("todo_wait"));
    // A second click on the expanded header collapses it.
    header->click();
    settle();
    QCOMPARE(sidebar.expandedSection(), std::nullopt);
}

// One sidebar goes through three inputs in a row, so each step also checks what is carried over
// from the step before.
void TestDesktopShellChrome::selectionFollowsTheDestination()
{
    DesktopSidebar sidebar({});
    DesktopSidebarInputs inputs;
    inputs.sections = demoSections();
    inputs.destination = D::approvalInbox;
    inputs.activeTabId = QStringLiteral("todo_finish");
    inputs.selectedByTab = true;
    inputs.unreadTotal = 120;
    sidebar.setInputs(inputs);
    settle();
    QCOMPARE(sidebar.expandedSection(), std::optional<QString>(QStringLiteral("我的任务")));
    QVERIFY(sidebar.findChild<DesktopShellSidebarItem *>(QStringLiteral("desktop-sidebar-item-todo_finish"))
                ->isSelected());
    QVERIFY(!sidebar.findChild<DesktopShellSidebarItem *>(QStringLiteral("desktop-sidebar-item-todo_wait"))
                 ->isSelected());
    auto *messages = sidebar.findChild<DesktopShellSidebarItem *>(QStringLiteral("desktop-sidebar-messages"));
    QCOMPARE(messages->badge()->text(), QStringLiteral("99+"));
    QCOMPARE(messages->badge()->accessibleName(), QStringLiteral("120"));

    // An edit tab of the same destination keeps the list item selected and its section expanded.
    inputs.destination = D::projectPaymentList;
    // This id equals no entry id, so the selection has to come from the destination, and
    // payment_project is the only sample entry with that one. The expanded section moves from
    // "我的任务" to "付款申请" without a click.
    inputs.activeTabId = QStringLiteral("payment_project_edit:9");
    inputs.selectedByTab = false;
    sidebar.setInputs(inputs);
    settle();
    QCOMPARE(sidebar.expandedSection(), std::optional<QString>(QStringLiteral("付款申请")));
    QVERIFY(
        sidebar.findChild<DesktopShellSidebarItem *>(QStringLiteral("desktop-sidebar-item-payment_project"))
            ->isSelected());

    // Home selects nothing in the sections and keeps the expanded one.
    inputs.destination = D::workbench;
    inputs.activeTabId = QStringLiteral("__desktop_workbench__");
    sidebar.setInputs(inputs);
    settle();
    QVERIFY(
        sidebar.findChild<DesktopShellSidebarItem *>(QStringLiteral("desktop-sidebar-home"))->isSelected());
    QCOMPARE(sidebar.expandedSection(), std::optional<QString>(QStringLiteral("付款申请")));
}

void TestDesktopShellChrome::companyBadgeStates_data()
{
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<std::optional<QString>>("error");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("retry");
    // A typed empty value is needed because the table checks each cell against its column's type;
    // a bare std::nullopt is not a std::optional<QString>.
    const std::optional<QString> none;
    QTest::newRow("nothing") << none << false << none << false << QString() << QString() << false;
    // A name that is present but empty counts as no name, so the badge stays away just as in the
    // row above.
    QTest::newRow("empty name") << std::optional<QString>(QString()) << false << none << false << QString()
                                << QString() << false;
    QTest::newRow("loading") << none << true << none << true << QStringLiteral("公司信息加载中…")
                             << QStringLiteral("公司信息加载中…") << false;
    // The badge carries a fixed short text, and the actual error goes to the tooltip. This is the
    // one row that offers the retry button.
    QTest::newRow("failed") << none << false
                            << std::optional<QString>(QStringLiteral("未找到当前公司，请重试")) << true
                            << QStringLiteral("公司信息加载失败") << QStringLiteral("未找到当前公司，请重试")
                            << true;
    // A name holding markup has to reach the user letter for letter, tags included.
    QTest::newRow("named") << std::optional<QString>(QStringLiteral("<b>示例</b>建设")) << false << none
                           << true << QStringLiteral("<b>示例</b>建设") << QStringLiteral("<b>示例</b>建设")
                           << false;
}

void TestDesktopShellChrome::companyBadgeStates()
{
    QFETCH(std::optional<QString>, name);
    QFETCH(bool, loading);
    QFETCH(std::optional<QString>, error);
    QFETCH(bool, present);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(bool, retry);
    int reloads = 0;
    DesktopShellTopBar::Actions actions;
    actions.reloadCompany = [&reloads] { ++reloads; };
    DesktopShellTopBar bar(actions);
    bar.resize(1200, 50);
    DesktopShellTopBarInputs inputs;
    inputs.companyName = name;
    inputs.companyLoading = loading;
    inputs.companyError = error;
    bar.setInputs(inputs);
    DesktopShellCompanyBadge *badge = bar.companyBadge();
    QCOMPARE(!badge->isHidden(), present);
    // The remaining columns describe a badge that is on show, so they mean nothing in the two rows
    // without one.
    if (!present) {
        return;
    }
    QCOMPARE(badge->text(), text);
    QCOMPARE(badge->toolTipText(), toolTip);
    // text() returns the raw string whatever the format, so the comparison above cannot tell
    // whether the tags would be rendered. QLabel guesses the format by default and would treat
    // this name as rich text, so the format has to be pinned.
    QCOMPARE(badge->findChild<QLabel *>(QStringLiteral("desktop-company-badge-text"))->textFormat(),
             Qt::PlainText);
    QCOMPARE(!badge->retryButton()->isHidden(), retry);
    if (retry) {
        QCOMPARE(badge->retryButton()->toolTipText(), QStringLiteral("重试公司信息"));
        badge->retryButton()->click();
        QCOMPARE(reloads, 1);
    }
}

// The rows agree with 42% of the bar's width, held between 244 and 360 and never above the bar
// itself: 700 gives 294, 1400 would give 588 and gets 360, 500 would give 210 and gets 244, and
// 200 gets 200.
void TestDesktopShellChrome::companyBadgeWidth_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1400 << 360;
    QTest::newRow("middle") << 700 << 294;
    QTest::newRow("narrow") << 500 << 244;
    QTest::newRow("tiny") << 200 << 200;
}

void TestDesktopShellChrome::companyBadgeWidth()
{
    QFETCH(int, bar);
    QFETCH(int, width);
    QCOMPARE(DesktopShellCompanyBadge::widthFor(bar), width);
    QCOMPARE(DesktopShellCompanyBadge::heightForTextScale(1.0), 32);
    // The height has to grow with the text scale, but how far is left open. Only the height at
    // scale 1.0 is fixed.
    QVERIFY(DesktopShellCompanyBadge::heightForTextScale(2.0) > 32);
}

void TestDesktopShellChrome::topBarCrumbAndAccountMenu()
{
    int profiles = 0;
    int signOuts = 0;
    int messages = 0;
    int toggles = 0;
    DesktopShellTopBar::Actions actions;
    actions.openProfile = [&profiles] { ++profiles; };
    actions.signOut = [&signOuts] { ++signOuts; };
    actions.openMessages = [&messages] { ++messages; };
    actions.toggleNavigation = [&toggles] { ++toggles; };
    DesktopShellTopBar bar(actions);
    bar.resize(1200, 50);
    // Empty inputs are sent first because without a title the crumb has nothing to lead to, so its
    // chevron has to be hidden; the second call then has to bring it back.
    bar.setInputs({});
    QVERIFY(bar.findChild<QWidget *>(QStringLiteral("desktop-shell-crumb-chevron"))->isHidden());
    DesktopShellTopBarInputs inputs;
    inputs.title = QStringLiteral("比例设置");
    inputs.unreadTotal = 100;
    bar.setInputs(inputs);
    QVERIFY(!bar.findChild<QWidget *>(QStringLiteral("desktop-shell-crumb-chevron"))->isHidden());
    QCOMPARE(bar.findChild<DesktopElidedLabel *>(QStringLiteral("desktop-shell-crumb-title"))->text(),
             inputs.title);
    QCOMPARE(bar.findChild<DesktopUnreadBadge *>(QStringLiteral("desktop-shell-bell-badge"))->text(),
             QStringLiteral("99+"));
    auto *bell = bar.findChild<DesktopIconButton *>(QStringLiteral("desktop-shell-bell"));
    QCOMPARE(bell->toolTipText(), QStringLiteral("消息"));
    bell->click();
    auto *toggle = bar.findChild<DesktopIconButton *>(QStringLiteral("desktop-shell-nav-toggle"));
    QCOMPARE(toggle->toolTipText(), QStringLiteral("展开或收起导航"));
    toggle->click();
    // Both counters are read after both clicks, so a bell that also toggled the navigation, or the
    // reverse, would leave one of them at 2.
    QCOMPARE(messages, 1);
    QCOMPARE(toggles, 1);

    QMenu *menu = bar.accountMenu();
    QStringList titles;
    for (QAction *action : menu->actions()) {
        // Separators are written as "-" so that one list comparison covers the titles, their order
        // and where the divider stands.
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    QCOMPARE(titles,
             QStringList({QStringLiteral("个人中心"), QStringLiteral("-"), QStringLiteral("退出登录")}));
    // Triggering the action runs its callback without opening the menu, which would need a shown
    // window and user input.
    menu->findChild<QAction *>(QStringLiteral("desktop-account-profile"))->trigger();
    QCOMPARE(profiles, 1);
    menu->findChild<QAction *>(QStringLiteral("desktop-account-logout"))->trigger();
    QCOMPARE(signOuts, 1);
}

// "index" is a position in the list where 0 is the home tab. The four flags follow the menu's
// order: the first holds in all rows, the second needs another closable tab, the third a closable
// tab to the left and the fourth one to the right. The leftmost row shows that the home tab does
// not count as a left neighbour, since its third flag is false although home stands there.
void TestDesktopShellChrome::closeMenuEnablement_data()
{
    QTest::addColumn<int>("open");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<bool>>("enabled");
    QTest::newRow("only closable tab") << 1 << 1 << QList<bool>{true, false, false, false};
    QTest::newRow("leftmost of three") << 3 << 1 << QList<bool>{true, true, false, true};
    QTest::newRow("middle of three") << 3 << 2 << QList<bool>{true, true, true, true};
    QTest::newRow("rightmost of three") << 3 << 3 << QList<bool>{true, true, true, false};
}

void TestDesktopShellChrome::closeMenuEnablement()
{
    QFETCH(int, open);
    QFETCH(int, index);
    QFETCH(QList<bool>, enabled);
    // The three flags after the title are selected, closable and dirty. Home is neither closable
    // nor dirty and sits at position 0, so tab1 lands at index 1 and "index" can be used on the
    // list directly.
    QList<DesktopWorkspaceTab> tabs{
        {QStringLiteral("__desktop_workbench__"), QStringLiteral("首页"), true, false, false}};
    for (int i = 1; i <= open; ++i) {
        tabs.append({QStringLiteral("tab%1").arg(i), QStringLiteral("页%1").arg(i), false, true, false});
    }
    const QString id = tabs.at(index).id;
    // The rule is checked twice, here as a plain function of the tabs and further down on the real
    // menu's actions, so the two cannot drift apart.
    QCOMPARE(DesktopWorkspaceTabs::closeMenuEnablement(tabs, id), enabled);

    QList<std::pair<QString, DesktopWorkspaceCloseCommand>> commands;
    DesktopWorkspaceTabs::Actions actions;
    actions.onCloseCommand = [&commands](const QString &tab, DesktopWorkspaceCloseCommand command) {
        commands.append({tab, command});
    };
    DesktopWorkspaceTabs strip(actions);
    strip.setTabs(tabs);
    // A tab that cannot be closed gets no menu at all, not a menu with everything disabled.
    QVERIFY(!strip.closeMenuFor(QStringLiteral("__desktop_workbench__")));
    QMenu *menu = strip.closeMenuFor(id);
    QStringList titles;
    QList<bool> shown;
    for (QAction *action : menu->actions()) {
        titles.append(action->text());
        shown.append(action->isEnabled());
    }
    QCOMPARE(titles, DesktopWorkspaceTabs::closeMenuTitles());
    QCOMPARE(titles.first(), QStringLiteral("关闭当前"));
    QCOMPARE(shown, enabled);
    menu->actions().at(1)->trigger();
    // Triggering a disabled action does nothing, so the row with a single closable tab expects no
    // command and the other three expect exactly one.
    QCOMPARE(commands.size(), enabled.at(1) ? 1 : 0);
}

void TestDesktopShellChrome::tabStripMarksAndCallbacks()
{
    QStringList selected;
    QStringList closed;
    DesktopWorkspaceTabs::Actions actions;
    actions.onSelect = [&selected](const QString &id) { selected.append(id); };
    actions.onClose = [&closed](const QString &id) { closed.append(id); };
    DesktopWorkspaceTabs strip(actions);
    // Three tabs cover the variants: one that cannot be closed, one selected with unsaved changes,
    // and one with a title of 200 characters that is far too long to show in full.
    strip.setTabs({{QStringLiteral("__desktop_workbench__"), QStringLiteral("首页"), false, false, false},
                   {QStringLiteral("base_ratio"), QStringLiteral("比例设置"), true, true, true},
                   {QStringLiteral("base_supplier"), QString(200, QChar(u'长')), false, true, false}});
    QCOMPARE(strip.height(), 34);
    DesktopWorkspaceTabItem *workbench = strip.itemFor(QStringLiteral("__desktop_workbench__"));
    QCOMPARE(workbench->objectName(), QStringLiteral("desktop-workspace-tab-__desktop_workbench__-surface"));
    QVERIFY(!workbench->closeButton());
    // The mark exists on clean tabs too and is merely hidden, whereas the close button is missing
    // altogether on a tab that cannot be closed.
    QVERIFY(workbench->dirtyMark()->isHidden());
    DesktopWorkspaceTabItem *ratio = strip.itemFor(QStringLiteral("base_ratio"));
    QVERIFY(ratio->isChecked());
    QVERIFY(!ratio->dirtyMark()->isHidden());
    QCOMPARE(ratio->dirtyMark()->toolTip(), QStringLiteral("有未保存修改"));
    QCOMPARE(ratio->closeButton()->toolTipText(), QStringLiteral("关闭比例设置"));
    QCOMPARE(ratio->height(), 26);
    // This 200 is a width in pixels, where the tab stops growing however long its title is.
    QCOMPARE(strip.itemFor(QStringLiteral("base_supplier"))->width(), 200);
    QVERIFY(workbench->width() >= 49);
    // The close button lies on the tab, so its click must not select the tab as well. The lists
    // below prove it: base_ratio is in "closed" but not in "selected".
    ratio->closeButton()->click();
    QTest::mouseClick(strip.itemFor(QStringLiteral("base_supplier")), Qt::LeftButton);
    workbench->click();
    QCOMPARE(closed, QStringList({QStringLiteral("base_ratio")}));
    QCOMPARE(selected,
             QStringList({QStringLiteral("base_supplier"), QStringLiteral("__desktop_workbench__")}));
}

// Arrows and scroll range depend on real layout, so the strip is shown and exposed before anything
// is checked, and events are processed after a change of tabs.
void TestDesktopShellChrome::tabStripScrollsWhenTabsOverflow()
{
    QList<DesktopWorkspaceTab> tabs{
        {QStringLiteral("__desktop_workbench__"), QStringLiteral("首页"), true, false, false}};
    for (int i = 0; i < 24; ++i) {
        tabs.append(
            {QStringLiteral("tab%1").arg(i), QStringLiteral("项目付款申请%1").arg(i), false, true, false});
    }
    DesktopWorkspaceTabs strip({});
    strip.resize(1180, DesktopWorkspaceTabs::barHeight);
    // Home and two tabs fit easily in 1180, which gives a strip without overflow to compare the
    // full list with.
    strip.setTabs(tabs.mid(0, 3));
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QApplication::processEvents();
    // Tabs that fit need no arrows.
    QVERIFY(!strip.scrollBackButton()->isVisible());
    QVERIFY(!strip.scrollForwardButton()->isVisible());

    strip.setTabs(tabs);
    QApplication::processEvents();
    QVERIFY(saveScreenArtifact(&strip, QStringLiteral("workspace-tabs-overflowing.png")));
    QScrollBar *bar = strip.scrollArea()->horizontalScrollBar();
    // A maximum above zero means that the row is wider than the viewport; without that the
    // scrolling checks below would prove nothing.
    QVERIFY(bar->maximum() > 0);
    QVERIFY(strip.scrollBackButton()->isVisible());
    QVERIFY(strip.scrollForwardButton()->isVisible());
    QCOMPARE(bar->value(), 0);
    // At the start there is nothing to go back to, so the arrow is shown but disabled. The forward
    // arrow gets the same check at the other end.
    QVERIFY(!strip.scrollBackButton()->isEnabled());
    strip.scrollForwardButton()->click();
    // No event loop runs between the click and this read, so a click has to have moved the bar by
    // the time it returns. An animation that only began to move later would fail here.
    const int forward = bar->value();
    QVERIFY(forward > 0);
    strip.scrollBackButton()->click();
    QVERIFY(bar->value() < forward);

    // The wheel moves along the strip, to its end and back to its first tab.
    QWidget *viewport = strip.scrollArea()->viewport();
    // Sends wheel events straight to the viewport. A delta of 120 is one notch of an ordinary
    // mouse wheel, and a negative one moves towards the end of the strip. The pixel delta is left
    // empty, so only the notch value can drive the scrolling.
    const auto turn = [viewport](int delta, int times) {
        for (int i = 0; i < times; ++i) {
            QWheelEvent wheel(QPointF(20, 10), viewport->mapToGlobal(QPointF(20, 10)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }
    };
    // 200 notches are meant to be far more than the row needs, so the bar has to stop at its limit
    // and not run past it.
    turn(-120, 200);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(!strip.scrollForwardButton()->isEnabled());
    turn(120, 200);
    QCOMPARE(bar->value(), 0);
}

void TestDesktopShellChrome::tabStripKeepsItsPlaceWhenTabsChange_data()
{
    QTest::addColumn<QString>("change");
    // What a search, a save, a refused submit or a filter change does to the tabs: the same tabs
    // drawn again, with a new title or dirty mark.
    QTest::newRow("same tabs again") << "none";
    QTest::newRow("title") << "title";
    QTest::newRow("dirty mark") << "dirty";
}

void TestDesktopShellChrome::tabStripKeepsItsPlaceWhenTabsChange()
{
    QFETCH(QString, change);
    QList<DesktopWorkspaceTab> tabs{
        {QStringLiteral("__desktop_workbench__"), QStringLiteral("首页"), false, false, false}};
    for (int i = 0; i < 24; ++i) {
        // The selected tab is tab20, but home takes position 0, so it stands at index 21 of the
        // list. That is why the changes below write to tabs[21].
        tabs.append(
            {QStringLiteral("tab%1").arg(i), QStringLiteral("项目付款申请%1").arg(i), i == 20, true, false});
    }
    DesktopWorkspaceTabs strip({});
    strip.resize(1180, DesktopWorkspaceTabs::barHeight);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    strip.setTabs(tabs);
    QScrollBar *bar = strip.scrollArea()->horizontalScrollBar();
    // The active tab far to the right is brought into sight.
    QTRY_VERIFY(bar->value() > 0);
    // The check above passes as soon as the bar starts to move. The pause lets the glide finish,
    // so that "shown" is a resting position and not one caught on the way.
    QTest::qWait(300);
    const int shown = bar->value();
    const QRect active = strip.itemFor(QStringLiteral("tab20"))->geometry();
    // The item's geometry is in the coordinates of the scrolled row, so the right edge of what is
    // visible is the scroll value plus the viewport's width. With a value of 1500 and a viewport
    // of 1100, the tab may reach at most 2600.
    QVERIFY(active.right() <= shown + strip.scrollArea()->viewport()->width());
    const int oldWidth = active.width();

    if (change == QLatin1String("title")) {
        tabs[21].title = QStringLiteral("修改项目付款");
    } else if (change == QLatin1String("dirty")) {
        tabs[21].dirty = true;
    }
    strip.setTabs(tabs);
    // Read before any event is processed: the redraw itself must not move the strip, not even for
    // a moment. The second comparison below covers what layout does afterwards.
    QCOMPARE(bar->value(), shown);
    QApplication::processEvents();
    QTest::qWait(50);
    // The active tab stood at the strip's right edge: it stays there, the strip moving only by what
    // the tab grew, so it is never left part hidden under the arrow.
    const int grown = strip.itemFor(QStringLiteral("tab20"))->width() - oldWidth;
    // A tab that became 12 wider moves the strip by 12. If it became narrower, "grown" is negative
    // and qMax() makes the expected shift zero, so the strip is not pulled back.
    QCOMPARE(bar->value(), shown + qMax(0, grown));
    QVERIFY(
        saveScreenArtifact(&strip, QStringLiteral("workspace-tabs-kept-") + change + QStringLiteral(".png")));
}

namespace {

// "count" includes the home tab, and here the number in an id equals the tab's index:
// stripTabs(24, 23) gives home and tab1 to tab23, with tab23 selected. An "active" of 0 selects
// home.
QList<DesktopWorkspaceTab> stripTabs(int count, int active)
{
    QList<DesktopWorkspaceTab> tabs{
        {QStringLiteral("__desktop_workbench__"), QStringLiteral("首页"), active == 0, false, false}};
    for (int i = 1; i < count; ++i) {
        tabs.append({QStringLiteral("tab%1").arg(i), QStringLiteral("项目付款申请%1").arg(i), i == active,
                     true, false});
    }
    return tabs;
}

// The part of the strip the user sees of the row: between the arrows when they are shown.
QRect stripVisibleArea(const DesktopWorkspaceTabs &strip)
{
    int left = 0;
    int right = strip.width();
    if (strip.scrollBackButton()->isVisible()) {
        // QRect::right() is the last pixel inside the button, so the first free pixel is one
        // further on.
        left = strip.scrollBackButton()->geometry().right() + 1;
    }
    if (strip.scrollForwardButton()->isVisible()) {
        right = strip.scrollForwardButton()->geometry().left();
    }
    const QWidget *viewport = strip.scrollArea()->viewport();
    const QRect shown(viewport->mapTo(&strip, QPoint(0, 0)), viewport->size());
    // "right" is the first pixel no longer free, while this constructor takes the last one inside,
    // hence the -1: with the forward arrow starting at 1150 the area ends at 1149. Cutting it with
    // the viewport keeps out pixels the row can never paint.
    return QRect(QPoint(left, 0), QPoint(right - 1, strip.height() - 1)).intersected(shown);
}

// Answers in words, not with a bool, so that a failed comparison prints where the tab and the
// visible area stood.
QString activeTabPlace(const DesktopWorkspaceTabs &strip)
{
    QString id;
    for (const DesktopWorkspaceTab &tab : strip.tabs()) {
        if (tab.selected) {
            id = tab.id;
        }
    }
    const DesktopWorkspaceTabItem *item = strip.itemFor(id);
    if (!item) {
        return QStringLiteral("no active tab");
    }
    // The tab is mapped to the strip's coordinates, the same ones stripVisibleArea() uses, so the
    // scroll offset is already accounted for.
    const QRect tab(item->mapTo(&strip, QPoint(0, 0)), item->size());
    const QRect area = stripVisibleArea(strip);
    if (area.contains(tab)) {
        return QStringLiteral("whole");
    }
    return QStringLiteral("tab %1..%2 outside %3..%4")
        .arg(tab.left())
        .arg(tab.right())
        .arg(area.left())
        .arg(area.right());
}

} // namespace

// "active" is an index in the list from stripTabs(). "changedWidth" has two meanings: in the
// resize and pane rows it is the new width of the strip, in the select row it is the index of the
// tab chosen next. Rows that use neither pass 0.
void TestDesktopShellChrome::tabStripShowsTheActiveTabWhole_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("changedWidth");
    QTest::newRow("many tabs, the last active") << 24 << 23 << 1180 << "none" << 0;
    QTest::newRow("thirteen tabs at 1024") << 13 << 12 << 840 << "none" << 0;
    QTest::newRow("window narrowed") << 13 << 12 << 1500 << "resize" << 900;
    QTest::newRow("window narrowed a little") << 24 << 20 << 1180 << "resize" << 1100;
    QTest::newRow("window widened") << 24 << 23 << 900 << "resize" << 1300;
    QTest::newRow("a tab opened at the end") << 12 << 11 << 1290 << "open" << 0;
    QTest::newRow("a detail pane opened") << 13 << 8 << 1500 << "pane" << 1080;
    QTest::newRow("a tab to the left chosen") << 24 << 23 << 1180 << "select" << 2;
    QTest::newRow("the active title grew") << 24 << 23 << 1180 << "title" << 0;
    QTest::newRow("the others closed") << 24 << 18 << 1180 << "others" << 0;
    QTest::newRow("the last tab closed") << 24 << 23 << 1180 << "close" << 0;
}

void TestDesktopShellChrome::tabStripShowsTheActiveTabWhole()
{
    QFETCH(int, count);
    QFETCH(int, active);
    QFETCH(int, width);
    QFETCH(QString, change);
    QFETCH(int, changedWidth);
    QList<DesktopWorkspaceTab> tabs = stripTabs(count, active);
    DesktopWorkspaceTabs strip({});
    strip.resize(width, DesktopWorkspaceTabs::barHeight);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    strip.setTabs(tabs);
    QTRY_COMPARE(activeTabPlace(strip), QStringLiteral("whole"));
    // Lets the first glide end, so that the change starts from a strip at rest and a success
    // afterwards is not owed to a movement already under way.
    QTest::qWait(250);

    if (change == QLatin1String("resize")) {
        strip.resize(changedWidth, DesktopWorkspaceTabs::barHeight);
    } else if (change == QLatin1String("open")) {
        // The old tab gives up its selection first, so that the list never holds two selected
        // tabs.
        tabs[active].selected = false;
        tabs.append({QStringLiteral("opened"), QStringLiteral("通知详情-项目立项审批"), true, true, false});
        strip.setTabs(tabs);
    } else if (change == QLatin1String("pane")) {
        // The workspace narrows for the pane, then the shell draws its tabs again.
        strip.resize(changedWidth, DesktopWorkspaceTabs::barHeight);
        strip.setTabs(tabs);
    } else if (change == QLatin1String("select")) {
        // Builds the same tabs again with tab2 selected in place of tab23, so the strip has to
        // scroll back a long way to the left.
        strip.setTabs(stripTabs(count, changedWidth));
    } else if (change == QLatin1String("title")) {
        tabs[active].title = QStringLiteral("修改项目付款申请-深圳湾新年音乐会");
        strip.setTabs(tabs);
    } else if (change == QLatin1String("others")) {
        // Home and the active tab are all that remains, so the scroll position left over from 24
        // tabs no longer fits the row and has to be corrected.
        strip.setTabs({tabs.first(), tabs.at(active)});
    } else if (change == QLatin1String("close")) {
        // The tab removed is the active one, since 23 is the last index of 24. Selection passes to
        // its left neighbour, tab22, as the strip expects to be told which tab is selected.
        tabs.removeLast();
        tabs.last().selected = true;
        strip.setTabs(tabs);
    }
    // This may pass before the change has taken effect, because the tab can still look whole while
    // layout or a glide is pending. That is why one check is not enough here.
    QTRY_COMPARE(activeTabPlace(strip), QStringLiteral("whole"));
    // Still whole once every glide has ended.
    QTest::qWait(250);
    QCOMPARE(activeTabPlace(strip), QStringLiteral("whole"));
    // Turns the row's name into part of a file name: "many tabs, the last active" becomes
    // "many-tabs-the-last-active".
    QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    name.remove(QLatin1Char(','));
    QVERIFY(
        saveScreenArtifact(&strip, QStringLiteral("workspace-tabs-active-") + name + QStringLiteral(".png")));
}

// The sentence has 18 characters, so the bodies are 10, 18 + 18 + 8 = 44 and 5 * 18 = 90
// characters long. "bodyLines" is the number of lines drawn, not needed, so the longest body still
// expects 3.
void TestDesktopShellChrome::bannerSizesToItsText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("bodyLines");
    QTest::addColumn<bool>("elided");
    QTest::addColumn<QString>("artifact");
    const QString sentence = QStringLiteral("上海金桥水务有限公司的开票申请待审批");
    QTest::newRow("one line") << QStringLiteral("发票申请审批") << sentence.left(10) << 1 << false
                              << "banner-one-line.png";
    QTest::newRow("three lines") << QStringLiteral("发票申请审批") << sentence + sentence + sentence.left(8)
                                 << 3 << false << "banner-three-lines.png";
    // The title is long here as well, because the single "elided" column is checked against both
    // the title and the body.
    QTest::newRow("more than three: elided")
        << QStringLiteral("发票申请审批，金额较大请尽快处理并回复财务部门") << sentence.repeated(5) << 3
        << true << "banner-elided.png";
    QTest::newRow("no body") << QString() << QString() << 0 << false << "banner-title-only.png";
}

// The new-notice card is as high as its lines: the title on one line, the text on up to three, every
// line whole; what does not fit ends in an ellipsis and shows whole in the tooltip.
void TestDesktopShellChrome::bannerSizesToItsText()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(int, bodyLines);
    QFETCH(bool, elided);
    QFETCH(QString, artifact);
    QWidget window;
    window.resize(600, 400);
    // The window owns the card and deletes it, so it must not be placed on the stack or deleted by
    // hand.
    auto *card = new DesktopShellBannerCard(&window);
    card->setBanner(DesktopShellBanner{title, body, {}, {}});
    card->move(20, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A notice without a title falls back to a fixed heading, so the card never stands there with
    // an empty first line.
    QCOMPARE(card->title(), title.isEmpty() ? QStringLiteral("收到新消息") : title);
    DesktopElidedLabel *text = card->bodyLabel();
    // isVisible() can be used here because the window has been shown. With no body the label has
    // to be gone, not just empty.
    QCOMPARE(text->isVisible(), bodyLines > 0);
    const int line = QFontMetrics(text->font()).lineSpacing();
    if (bodyLines > 0) {
        // Every line the text takes stands whole in its label, and the label whole in the card.
        QVERIFY2(text->height() >= bodyLines * line && text->height() < (bodyLines + 1) * line,
                 qPrintable(QString::number(text->height())));
        // The label's geometry is relative to its own parent, which need not be the card, so it is
        // shifted by that parent's place in the card before the comparison.
        QVERIFY(
            card->rect().contains(text->geometry().translated(text->parentWidget()->mapTo(card, QPoint()))));
        QCOMPARE(text->isElided(), elided);
        // Holds for short bodies too: left(20) returns the whole text when it has fewer
        // characters, so the 10-character body is looked for in full.
        QCOMPARE(text->toolTip().contains(body.left(20)), true);
    }
    DesktopElidedLabel *heading = card->titleLabel();
    QVERIFY(heading->height() >= QFontMetrics(heading->font()).lineSpacing());
    // Together with the check above this pins the heading to one line, even for the title that is
    // too long and has to be elided.
    QVERIFY(heading->height() < 2 * QFontMetrics(heading->font()).lineSpacing());
    QCOMPARE(heading->isElided(), elided);
    QVERIFY(saveScreenArtifact(&window, artifact));
}

APP_TEST_MAIN(TestDesktopShellChrome)
#include "test_desktop_shell_chrome.moc"
