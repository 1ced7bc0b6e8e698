/*
 * Drives a pagination bar as a user would, with clicks and typed keys, and records what it asks
 * for through its change callback. The bar only reports a wanted page and size; its own state
 * moves when it is told so, and the tests use this to tell a request from a change. Child widgets
 * are found by object name, so those names are part of what is tested. The page count is checked
 * as plain arithmetic, and a last test places the bar in a table footer beside a long summary.
 */
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/style/desktop_style.h"
#include "kit/table/desktop_table_footer.h"
#include "kit/table/desktop_table_pagination.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "support/test_main.h"
#include "support/test_support.h"

namespace {

// One request reported by the bar's change callback.
struct Call
{
    int page;
    int size;
};

// The pager's entries left to right: page numbers, "…" for an ellipsis.
QStringList pagerEntries(DesktopTablePagination *bar)
{
    QList<QWidget *> items;
    // Hidden entries are skipped, since the bar may keep widgets it does not show at the moment.
    for (QWidget *child : bar->findChildren<QWidget *>()) {
        const QString name = child->objectName();
        if (child->isVisible() && ((name.startsWith(QLatin1String("desktop-pagination-page-"))) ||
                                   name == QLatin1String("desktop-pagination-ellipsis"))) {
            items.append(child);
        }
    }
    // The order of children says nothing about where they stand, so they are sorted by position.
    // This needs a finished layout, and entries that share one parent.
    std::sort(items.begin(), items.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    QStringList entries;
    for (QWidget *item : items) {
        // The page number is what follows the prefix in the object name:
        // "desktop-pagination-page-10" gives "10".
        entries.append(item->objectName() == QLatin1String("desktop-pagination-ellipsis")
                           ? QStringLiteral("…")
                           : item->objectName().mid(int(qstrlen("desktop-pagination-page-"))));
    }
    return entries;
}

// Gives null when no such button exists, and callers use the result unchecked. Ask only for pages
// that the current page list shows.
QAbstractButton *button(DesktopTablePagination *bar, const QString &name)
{
    return bar->findChild<QAbstractButton *>(name);
}

} // namespace

class TestDesktopTablePagination final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noRowsShowsNothing();
    void singleRowShowsOneCurrentPage();
    void pageListFollowsTheCurrentPage_data();
    void pageListFollowsTheCurrentPage();
    void pageCountIsComputedIn64Bits_data();
    void pageCountIsComputedIn64Bits();
    void offeredSizesIncludeTheCurrentOne();
    void jumpBox_data();
    void jumpBox();
    void sizeChoiceGoesToPageOne();
    void loadingDisablesEverything();
    void pageButtonsAndArrowsAskForPages();
    void footerPlacesSummaryAndPagination();

private:
    DesktopTablePagination *makeBar(int page, int size, qint64 total, int width = 1100);

    std::unique_ptr<QWidget> m_window;
    // Requests in the order they came; emptied before every test run.
    QList<Call> m_calls;
};

void TestDesktopTablePagination::initTestCase()
{
    applyDesktopTheme(*qApp);
}

void TestDesktopTablePagination::init()
{
    m_window = std::make_unique<QWidget>();
    m_calls.clear();
}

void TestDesktopTablePagination::cleanup()
{
    m_window.reset();
}

// Call it once per test, because it installs the window's layout. The returned bar belongs to the
// window.
DesktopTablePagination *TestDesktopTablePagination::makeBar(int page, int size, qint64 total, int width)
{
    auto *layout = new QVBoxLayout(m_window.get());
    auto *bar = new DesktopTablePagination;
    // Set before the first state, so a request wrongly sent by setting the state would be recorded
    // too and fail the tests that expect none.
    bar->setOnChanged([this](int p, int s) { m_calls.append(Call{p, s}); });
    bar->setState(page, size, total);
    layout->addWidget(bar);
    layout->addStretch();
    m_window->resize(width, 300);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get())) {
        qWarning("window not exposed");
    }
    return bar;
}

// Without rows the bar must take no room at all; its label still exists but is hidden.
void TestDesktopTablePagination::noRowsShowsNothing()
{
    DesktopTablePagination *bar = makeBar(1, 10, 0);
    QCOMPARE(bar->sizeHint(), QSize(0, 0));
    QVERIFY(!bar->findChild<QLabel *>(QStringLiteral("desktop-pagination-total"))->isVisible());
}

void TestDesktopTablePagination::singleRowShowsOneCurrentPage()
{
    DesktopTablePagination *bar = makeBar(1, 10, 1);
    QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("desktop-pagination-total"))->text(),
             QStringLiteral("共 1 条"));
    QCOMPARE(pagerEntries(bar), QStringList{QStringLiteral("1")});
    QAbstractButton *current = button(bar, QStringLiteral("desktop-pagination-page-1"));
    // The current page cannot be asked for again, so its button is disabled. The accessible
    // description tells it apart from buttons disabled for other reasons.
    QVERIFY(!current->isEnabled());
    QCOMPARE(current->accessibleDescription(), QStringLiteral("selected"));
    QVERIFY(!button(bar, QStringLiteral("desktop-pagination-prev"))->isEnabled());
    QVERIFY(!button(bar, QStringLiteral("desktop-pagination-next"))->isEnabled());
    QCOMPARE(button(bar, QStringLiteral("desktop-pagination-size"))->text(), QStringLiteral("10条/页"));
}

// The page size is 10 throughout, so 70 rows make 7 pages and 95 make 10. With 10 pages, the first
// and last always show, with three between them: the current page and its neighbours, shifted to
// stay within 2 to 9. Page 4 gives 3 4 5, page 1 gives 2 3 4, and pages 9 and 10 both give 7 8 9.
void TestDesktopTablePagination::pageListFollowsTheCurrentPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("seven pages all shown")
        << 3 << qint64(70) << QStringList{"1", "2", "3", "4", "5", "6", "7"};
    QTest::newRow("page 1 of 10") << 1 << qint64(95) << QStringList{"1", "2", "3", "4", "…", "10"};
    // An ellipsis may stand for a single page: here the first one hides only page 2.
    QTest::newRow("page 4 of 10") << 4 << qint64(95) << QStringList{"1", "…", "3", "4", "5", "…", "10"};
    QTest::newRow("page 5 of 10") << 5 << qint64(95) << QStringList{"1", "…", "4", "5", "6", "…", "10"};
    QTest::newRow("page 9 of 10") << 9 << qint64(95) << QStringList{"1", "…", "7", "8", "9", "10"};
    QTest::newRow("page 10 of 10") << 10 << qint64(95) << QStringList{"1", "…", "7", "8", "9", "10"};
}

void TestDesktopTablePagination::pageListFollowsTheCurrentPage()
{
    QFETCH(int, page);
    QFETCH(qint64, total);
    QFETCH(QStringList, entries);
    DesktopTablePagination *bar = makeBar(page, 10, total);
    // Repeated until it matches, because the entries' positions settle only with the layout.
    QTRY_COMPARE(pagerEntries(bar), entries);
}

void TestDesktopTablePagination::pageCountIsComputedIn64Bits_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("pages");

    // An empty list still counts as one page, so there is a valid current page.
    QTest::newRow("empty") << qint64(0) << 10 << qint64(1);
    QTest::newRow("exact") << qint64(100) << 10 << qint64(10);
    QTest::newRow("rest") << qint64(95) << 10 << qint64(10);
    // Sizes below one count as one, which also keeps the division away from zero.
    QTest::newRow("size zero counts as one") << qint64(5) << 0 << qint64(5);
    QTest::newRow("negative size") << qint64(5) << -3 << qint64(5);
    // Neither the total nor the page count fits into 32 bits here.
    QTest::newRow("beyond 32 bits") << qint64(5'000'000'001) << 1 << qint64(5'000'000'001);
    // Rounding up by adding size - 1 before dividing would overflow here. The largest value is
    // odd, so halving it leaves a rest and the result is the half plus one.
    QTest::newRow("top of range") << std::numeric_limits<qint64>::max() << 2
                                  << std::numeric_limits<qint64>::max() / 2 + 1;
}

void TestDesktopTablePagination::pageCountIsComputedIn64Bits()
{
    QFETCH(qint64, total);
    QFETCH(int, size);
    QFETCH(qint64, pages);
    QCOMPARE(DesktopTablePagination::pageCount(total, size), pages);
}

void TestDesktopTablePagination::offeredSizesIncludeTheCurrentOne()
{
    DesktopTablePagination *bar = makeBar(1, 30, 200);
    // The current size, 30, is missing from this list and must be added in its place. Zero and the
    // negative size are dropped, the second 20 is merged with the first, and the rest is sorted.
    bar->setPageSizes({10, 20, 50, 100, 0, -5, 20});
    QStringList entries;
    for (QWidget *item : bar->sizeMenu()->items()) {
        entries.append(item->objectName());
    }
    QCOMPARE(entries, (QStringList{"desktop-pagination-size-10", "desktop-pagination-size-20",
                                   "desktop-pagination-size-30", "desktop-pagination-size-50",
                                   "desktop-pagination-size-100"}));
    // 30 comes third, after 10 and 20.
    auto *current = qobject_cast<DesktopMenuItemButton *>(bar->sizeMenu()->items().at(2));
    QVERIFY(current->isSelected());
    QCOMPARE(current->text(), QStringLiteral("30条/页"));
}

void TestDesktopTablePagination::jumpBox_data()
{
    QTest::addColumn<QString>("typed");
    // -1 means that no request may be made.
    QTest::addColumn<int>("expectedPage");

    QTest::newRow("legal page") << QStringLiteral("3") << 3;
    QTest::newRow("zero") << QStringLiteral("0") << -1;
    // 95 rows at 10 per page end at page 10.
    QTest::newRow("beyond the last") << QStringLiteral("11") << -1;
    QTest::newRow("current page") << QStringLiteral("1") << -1;
    QTest::newRow("nothing") << QString() << -1;
    // The digits overflow every integer type, so a failed conversion has to count as no page.
    QTest::newRow("too large for any integer") << QStringLiteral("99999999999999999999999") << -1;
}

void TestDesktopTablePagination::jumpBox()
{
    QFETCH(QString, typed);
    QFETCH(int, expectedPage);
    DesktopTablePagination *bar = makeBar(1, 10, 95);
    QLineEdit *line = bar->jumpInput()->lineEdit();
    QCOMPARE(line->objectName(), QStringLiteral("desktop-pagination-jump"));
    QCOMPARE(line->text(), QStringLiteral("1"));
    line->setFocus();
    line->selectAll();
    // The box starts with the current page, "1". It is emptied first so that the row with nothing
    // typed really submits an empty box.
    QTest::keyClick(line, Qt::Key_Backspace);
    // The trailing letter must not spoil the number: "3x" still has to ask for page 3.
    QTest::keyClicks(line, typed + QStringLiteral("x"));
    QTest::keyClick(line, Qt::Key_Return);
    if (expectedPage < 0) {
        QVERIFY(m_calls.isEmpty());
        // A refused entry is replaced by the current page, so the box doesn't keep a number the
        // bar is not on.
        QCOMPARE(line->text(), QStringLiteral("1"));
    } else {
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.at(0).page, expectedPage);
        QCOMPARE(m_calls.at(0).size, 10);
    }
}

// A new size starts again at page one, because the old page may no longer exist: 95 rows at 50 per
// page make 2 pages, and the bar was on page 4. Choosing the size already in use asks for nothing.
void TestDesktopTablePagination::sizeChoiceGoesToPageOne()
{
    DesktopTablePagination *bar = makeBar(4, 10, 95);
    QAbstractButton *size = button(bar, QStringLiteral("desktop-pagination-size"));
    QTest::mouseClick(size, Qt::LeftButton);
    QTRY_VERIFY(bar->sizeMenu()->isOpen());
    // The first (smallest) entry takes the focus after the frame.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("desktop-pagination-size-10"));
    auto *same = qobject_cast<DesktopMenuItemButton *>(bar->sizeMenu()->items().at(0));
    same->activate();
    QVERIFY(m_calls.isEmpty());
    QTest::mouseClick(size, Qt::LeftButton);
    QTRY_VERIFY(bar->sizeMenu()->isOpen());
    auto *fifty = qobject_cast<DesktopMenuItemButton *>(bar->sizeMenu()->items().at(2));
    // Makes sure that the third entry is 50, as the position depends on the sizes the bar offers
    // by default.
    QCOMPARE(fifty->objectName(), QStringLiteral("desktop-pagination-size-50"));
    fifty->activate();
    QCOMPARE(m_calls.size(), 1);
    QCOMPARE(m_calls.at(0).page, 1);
    QCOMPARE(m_calls.at(0).size, 50);
    QVERIFY(!bar->sizeMenu()->isOpen());
}

// Loading begins while the size menu is open, so its entries must be disabled as well: the menu
// closes a little later and could be used until then.
void TestDesktopTablePagination::loadingDisablesEverything()
{
    DesktopTablePagination *bar = makeBar(4, 10, 95);
    QTest::mouseClick(button(bar, QStringLiteral("desktop-pagination-size")), Qt::LeftButton);
    QTRY_VERIFY(bar->sizeMenu()->isOpen());
    bar->setLoading(true);
    // On page 4 of 10 the list is 1 … 3 4 5 … 10, so the buttons for pages 1 and 5 exist.
    for (const QString &name :
         {QStringLiteral("desktop-pagination-prev"), QStringLiteral("desktop-pagination-next"),
          QStringLiteral("desktop-pagination-page-1"), QStringLiteral("desktop-pagination-page-5"),
          QStringLiteral("desktop-pagination-size")}) {
        QVERIFY2(!button(bar, name)->isEnabled(), qPrintable(name));
    }
    QVERIFY(!bar->jumpInput()->isEnabled());
    for (QWidget *entry : bar->sizeMenu()->items()) {
        QVERIFY(!entry->isEnabled());
    }
    // The current page keeps its mark while loading.
    QCOMPARE(button(bar, QStringLiteral("desktop-pagination-page-4"))->accessibleDescription(),
             QStringLiteral("selected"));
    // The open menu closes after the frame once the bar became unavailable.
    QTRY_VERIFY(!bar->sizeMenu()->isOpen());
    QTest::mouseClick(button(bar, QStringLiteral("desktop-pagination-page-5")), Qt::LeftButton);
    QVERIFY(m_calls.isEmpty());
}

void TestDesktopTablePagination::pageButtonsAndArrowsAskForPages()
{
    // 190 rows at 20 per page make 10 pages.
    DesktopTablePagination *bar = makeBar(4, 20, 95 * 2);
    QTest::mouseClick(button(bar, QStringLiteral("desktop-pagination-page-5")), Qt::LeftButton);
    QTest::mouseClick(button(bar, QStringLiteral("desktop-pagination-prev")), Qt::LeftButton);
    QTest::mouseClick(button(bar, QStringLiteral("desktop-pagination-next")), Qt::LeftButton);
    QTest::mouseClick(button(bar, QStringLiteral("desktop-pagination-page-4")), Qt::LeftButton);
    // Four clicks make three requests, as the current page's button is disabled. Both arrows count
    // from page 4, giving 3 and then 5, because a request alone does not move the bar.
    QCOMPARE(m_calls.size(), 3);
    QCOMPARE(m_calls.at(0).page, 5);
    QCOMPARE(m_calls.at(1).page, 3);
    QCOMPARE(m_calls.at(2).page, 5);
    QCOMPARE(m_calls.at(2).size, 20);
    // Only a new state moves the bar, and the jump box follows it.
    bar->setState(10, 20, 95 * 2);
    QCOMPARE(bar->jumpInput()->text(), QStringLiteral("10"));
}

void TestDesktopTablePagination::footerPlacesSummaryAndPagination()
{
    auto *layout = new QVBoxLayout(m_window.get());
    auto *bar = new DesktopTablePagination;
    bar->setState(1, 10, 30);
    // The footer places the bar itself, so this test builds its own layout instead of using the
    // helper.
    auto *footer = new DesktopTableFooter(bar);
    layout->addWidget(footer);
    m_window->resize(1000, 200);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The bar ends 16 pixels before the footer's right edge. The extra 1 is there because right()
    // names the last pixel inside: in a footer 900 wide, that is 883.
    QTRY_COMPARE(bar->geometry().right(), footer->width() - 16 - 1);
    QVERIFY(footer->height() >= 48);

    // 400 wide characters cannot fit beside the bar in a 1000 wide window, so the summary has to
    // be cut.
    footer->setSummary(QStringLiteral("合计金额 ") + QString(400, QChar(u'数')));
    QTRY_VERIFY(footer->summaryLabel()->isVisible());
    QTRY_VERIFY(footer->summaryLabel()->isElided());
    QCOMPARE(footer->summaryLabel()->maxLines(), 1);
    // The long summary must give way and end before the bar begins.
    QVERIFY(footer->summaryLabel()->geometry().right() < bar->geometry().left());
}

APP_TEST_MAIN(TestDesktopTablePagination)
#include "test_desktop_table_pagination.moc"
