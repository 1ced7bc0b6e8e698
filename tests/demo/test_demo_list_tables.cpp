/*
 * Opens demo shell pages in a real window and judges what the user would see, partly from grabbed
 * pixels and partly from widget geometry. The _data functions list tenant, page code and sometimes
 * window size; the test functions take a DemoShellWorld through m_world, open that page and
 * measure it. Most findings are gathered as strings and reported together at the end, so one run
 * names several faults. Because the world is shared between data rows, each test closes its
 * workspace and restores the window size before that final check.
 */
#include "features/desktop_features.h"
#include "features/invoices/pages/desktop_issuer_totals_overview.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/style/desktop_app_theme.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_delegate.h"
#include "kit/table/desktop_table_model.h"
#include "shell/navigation/desktop_feature_catalog.h"

#include "support/demo_shell_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

namespace {

// A pixel of text, an icon or a tag's border, not of a row, header, grid line or shadow.
bool isInk(QRgb pixel)
{
    // qGray weighs the channels into 0..255, so strong colours count as well as dark greys: pure
    // red gives 87 and is ink, while a light grey of 230 is not.
    return qGray(pixel) < 205;
}

// The first column of the strip at the right end of `area` (in `image`) that holds ink, or -1.
int inkColumnIn(const QImage &image, const QRect &area)
{
    // Columns are the outer loop, so the answer is the leftmost inked one. QRect's right and
    // bottom are inclusive, hence <=, and an empty area falls straight through to -1. The area
    // must lie within the image.
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (isInk(image.pixel(x, y))) {
                return x;
            }
        }
    }
    return -1;
}

// Whether the widget stands whole inside every widget around it up to the window, none clipping it.
bool standsWhole(const QWidget *widget)
{
    // isVisible is also false when an ancestor is hidden, so the walk below deals with clipping
    // alone.
    if (!widget->isVisible()) {
        return false;
    }
    // The rectangle is carried up one parent at a time, each step adding the position in that
    // parent. A button 80 wide at x 10 spans 10..89: it fits a parent 100 wide but fails in one 85
    // wide.
    QRect rect(QPoint(0, 0), widget->size());
    for (const QWidget *at = widget; at->parentWidget(); at = at->parentWidget()) {
        rect.translate(at->pos());
        const QRect inside(QPoint(0, 0), at->parentWidget()->size());
        if (!inside.contains(rect)) {
            return false;
        }
    }
    return true;
}

// Searches the whole subtree, ignores spaces around the label and leaves out hidden buttons, so an
// empty list means that no such button is on show.
QList<QAbstractButton *> shownButtons(QWidget *page, const QString &text)
{
    QList<QAbstractButton *> found;
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->text().trimmed() == text) {
            found.append(button);
        }
    }
    return found;
}

// The pinned column is taken to be the last one, so the table needs at least one column. Without a
// cellBuilder the model's plain text decides; with one, the built cell is judged by its kind.
bool pinnedCellShowsSomething(const DesktopDataTable &table, int row)
{
    const DesktopTableModel *model = table.model();
    const int column = int(table.columns().size()) - 1;
    if (!table.columns().at(column).cellBuilder) {
        return !model->cellText(row, column).trimmed().isEmpty();
    }
    const DesktopTableCell cell = model->cellAt(row, column);
    switch (cell.kind) {
    case DesktopTableCell::Kind::Text:
        return !cell.text.trimmed().isEmpty();
    case DesktopTableCell::Kind::Tags:
        return !cell.tags.isEmpty();
    case DesktopTableCell::Kind::Actions:
        return !cell.actions.isEmpty();
    case DesktopTableCell::Kind::Custom:
        // A custom cell counts as filled when it has a paint function; what that function draws is
        // not examined here.
        return bool(cell.paint);
    }
    return false;
}

} // namespace

// Every list of every destination in both demo tenants, at the default and at the least window: a
// pinned column shows only while a row has something in it, no header or cell text runs in under it at
// any sideways scroll, and scrolled to the end the last data column ends left of it.
class TestDemoListTables final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test runs initTestCase before the _data functions, one of which reads its rows from
        // the feature catalog.
        registerDesktopFeatures();
        // The client's own look: its scroll bars and fonts decide what fits.
        applyDesktopAppTheme(*qApp);
    }
    // Destroys the world, and the widgets it owns, while the application object still exists.
    void cleanupTestCase() { m_world.reset(); }
    void pinnedColumnsCoverNoData_data();
    void pinnedColumnsCoverNoData();
    void boardsShowTheirControlsOnOpen_data();
    void boardsShowTheirControlsOnOpen();

private:
    // Returns messages instead of asserting, so the caller can go on to further tables and sizes.
    // `where` opens each message and also names the screenshot of a cut text.
    QStringList faultsOf(DesktopDataTable *table, const QString &where);

    std::unique_ptr<DemoShellWorld> m_world;
};

void TestDemoListTables::pinnedColumnsCoverNoData_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("code");
    // The tenant is the outer loop, so the rows of one tenant run together. The prefix in the row
    // name keeps a code that both tenants serve from appearing twice under one name.
    for (const bool av : {false, true}) {
        for (const DesktopFeatureSpec &spec : DesktopFeatureCatalog::all()) {
            if (!spec.navigable || !spec.implemented || !destinationServesDomain(spec, av)) {
                continue;
            }
            const QString row = (av ? QStringLiteral("av/") : QStringLiteral("factory/")) + spec.code;
            QTest::newRow(qPrintable(row)) << av << spec.code;
        }
    }
}

QStringList TestDemoListTables::faultsOf(DesktopDataTable *table, const QString &where)
{
    QStringList faults;
    // Without a pinned view nothing can be covered, so the table has no faults by definition.
    if (!table->pinnedView()) {
        return faults;
    }
    bool anything = false;
    // Stops at the first row with content, as one filled cell is enough to justify the column. A
    // table without rows would be reported as empty, which is why the caller passes over such
    // tables.
    for (int row = 0; row < table->rows().size() && !anything; ++row) {
        anything = pinnedCellShowsSomething(*table, row);
    }
    if (!anything) {
        faults.append(where + QStringLiteral(": an empty ") + table->columns().last().title +
                      QStringLiteral(" column is shown"));
        return faults;
    }
    QTableView *body = table->bodyView();
    QHeaderView *header = body->horizontalHeader();
    QScrollBar *bar = body->horizontalScrollBar();
    // Everything is mapped into the table's own coordinates, because the image searched below is a
    // grab of the whole table.
    const QPoint bodyAt = body->viewport()->mapTo(table, QPoint(0, 0));
    const QPoint headerAt = header->viewport()->mapTo(table, QPoint(0, 0));
    const int edge = bodyAt.x() + body->viewport()->width();
    const int pinnedLeft = table->pinnedView()->mapTo(table, QPoint(0, 0)).x();
    // Ink in the padding left of the edge is a text or a tag cut by it.
    const int strip = DesktopTableDelegate::cellPadding - 2;
    // The strip ends at the body viewport's right edge: with an edge of 900 and a strip of 10 it
    // covers x 890..899. Two pixels are left off at the top and at the bottom of the header.
    const QRect headerStrip(edge - strip, headerAt.y() + 2, strip, header->viewport()->height() - 4);
    // Ends at the last row when the list is short, so the blank area below is not searched: 3 rows
    // of 40 in a viewport 500 high give 120.
    const QRect rowsStrip(
        edge - strip, bodyAt.y(), strip,
        std::min(body->viewport()->height(), int(table->rows().size()) * table->rowHeight()));
    // Steps are a fifth of the viewport, but at least 24 pixels. With a width of 1000 and a
    // maximum of 450 the offsets are 0, 200, 400 and 450. The loop stops short of the maximum,
    // which is then appended once, so a table that cannot scroll is still looked at, at offset 0.
    const int step = std::max(24, body->viewport()->width() / 5);
    QList<int> offsets;
    for (int offset = 0; offset < bar->maximum(); offset += step) {
        offsets.append(offset);
    }
    offsets.append(bar->maximum());
    for (const int offset : std::as_const(offsets)) {
        bar->setValue(offset);
        // Lets events queued by the scroll run before the picture is taken.
        QApplication::processEvents();
        const QImage image = table->grab().toImage();
        for (const QRect &area : {headerStrip, rowsStrip}) {
            if (inkColumnIn(image, area) >= 0) {
                faults.append(QStringLiteral("%1: %2 cut by the pinned column at offset %3 of %4")
                                  .arg(where, area == headerStrip ? QStringLiteral("a header")
                                                                  : QStringLiteral("a cell"))
                                  .arg(offset)
                                  .arg(bar->maximum()));
                saveScreenArtifact(table, QStringLiteral("pinned-fault-%1.png").arg(where).replace('/', '-'));
                // Leaves only the loop over the two strips: after a cut header the cells at this
                // offset are not searched, but the remaining offsets are.
                break;
            }
        }
    }
    // Finds the last section that is not hidden. The bar still stands at its maximum from the loop
    // above, and sectionViewportPosition depends on that scroll position, so this measurement must
    // come before the bar is reset.
    int last = -1;
    for (int section = header->count() - 1; section >= 0 && last < 0; --section) {
        if (!header->isSectionHidden(section)) {
            last = section;
        }
    }
    const int right = headerAt.x() + header->sectionViewportPosition(last) + header->sectionSize(last);
    // Touching is allowed: with the pinned column at 900, a section at 780 that is 120 wide ends
    // at 900 and passes, while one pixel more is a fault.
    if (right > pinnedLeft) {
        faults.append(QStringLiteral("%1: the last column ends at %2, right of the pinned column at %3")
                          .arg(where)
                          .arg(right)
                          .arg(pinnedLeft));
    }
    bar->setValue(0);
    return faults;
}

void TestDemoListTables::pinnedColumnsCoverNoData()
{
    QFETCH(bool, av);
    QFETCH(QString, code);
    DemoShellWorld &world = keptDemoShellWorld(m_world, av);
    QVERIFY(world.signedIn && world.accessRead);
    const std::optional<DesktopNavigationEntry> entry = world.entry(code);
    // The catalog can list a page for the domain that the signed-in menu leaves out; such a row is
    // skipped, not failed.
    if (!entry) {
        QSKIP("the domain's menu does not offer this page");
    }
    world.page->resize(1600, 1000);
    world.page->state()->openNavigationEntry(*entry);
    world.settle();
    QStringList faults;
    int checked = 0;
    // The page stays open between the sizes, so the second pass measures a layout that has been
    // shrunk, not one freshly opened.
    for (const QSize size : {QSize(1600, 1000), QSize(1180, 720)}) {
        world.page->resize(size);
        QTest::qWait(60);
        const QString at = QStringLiteral("%1 %2x%3").arg(code).arg(size.width()).arg(size.height());
        for (DesktopDataTable *table : world.page->findChildren<DesktopDataTable *>()) {
            if (!table->isVisible() || table->rows().isEmpty()) {
                continue;
            }
            ++checked;
            faults.append(faultsOf(table, at));
            // A tree list is looked at again with its first branch open: its rows grow taller than
            // the view and bring the upright bar.
            if (!table->isTree()) {
                continue;
            }
            for (const DesktopTableRowData &row : table->rows()) {
                // The first row that has an expander and is still closed is the one opened; an
                // empty rectangle means there is none to click.
                const QRect box = table->expanderRect(row.id);
                if (box.isEmpty() || row.tree.isExpanded()) {
                    continue;
                }
                // The expander's rectangle is in table coordinates, whereas the click is sent to
                // the body's viewport and needs its coordinates.
                QTest::mouseClick(table->bodyView()->viewport(), Qt::LeftButton, {},
                                  table->bodyView()->viewport()->mapFrom(table, box.center()));
                world.settle();
                faults.append(faultsOf(table, at + QStringLiteral(" expanded")));
                // One branch is enough, and the click may change the very rows this loop walks
                // over, so the loop must not continue after it.
                break;
            }
        }
        if (checked > 0 && size.width() == 1600) {
            QVERIFY(
                saveScreenArtifact(world.page.get(), QStringLiteral("list-tables-%1%2-1600x1000.png")
                                                         .arg(av ? QStringLiteral("av-") : QString(), code)));
        }
    }
    // Done before the verdict because QVERIFY2 returns from the function when it fails, which
    // would leave the page open for the next data row.
    world.page->state()->closeActiveWorkspace();
    world.page->resize(1600, 1000);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
}

void TestDemoListTables::boardsShowTheirControlsOnOpen_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QSize>("size");
    for (const bool av : {false, true}) {
        const QString prefix = av ? QStringLiteral("av_") : QString();
        // The boards at 1600 × 1000; the detail lists at the default window as well.
        for (const char *code : {"receivable_dashboard", "expenditure_dashboard", "invoice_apply",
                                 "reimbursement_details", "wage_details", "performance_details"}) {
            // Boards get one size and detail lists two, which makes 3 + 6 = 9 rows for each
            // tenant, with names such as "av_wage_details/1440x900".
            const bool detail = QByteArray(code).endsWith("_details");
            for (const QSize size : {QSize(1440, 900), QSize(1600, 1000)}) {
                if (!detail && size.width() < 1600) {
                    continue;
                }
                const QString row = QStringLiteral("%1%2/%3x%4")
                                        .arg(prefix, QString::fromLatin1(code))
                                        .arg(size.width())
                                        .arg(size.height());
                QTest::newRow(qPrintable(row)) << av << prefix + QString::fromLatin1(code) << size;
            }
        }
    }
}

// A board opened at 1600 × 1000, and a detail list at the default window too, shows what the user must
// press or read: its search and reset buttons and its issuer cards whole, and a refused amount range
// says so in view.
void TestDemoListTables::boardsShowTheirControlsOnOpen()
{
    QFETCH(bool, av);
    QFETCH(QString, code);
    QFETCH(QSize, size);
    DemoShellWorld &world = keptDemoShellWorld(m_world, av);
    QVERIFY(world.signedIn && world.accessRead);
    const std::optional<DesktopNavigationEntry> entry = world.entry(code);
    if (!entry) {
        QSKIP("the domain's menu does not offer this page");
    }
    // The size is set before the page opens, since the layout under test is the one the user meets
    // on opening, not one reached by resizing.
    world.page->resize(size);
    world.page->state()->openNavigationEntry(*entry);
    world.settle();
    QTest::qWait(60);
    QWidget *page = world.page.get();
    const QString name =
        QStringLiteral("board-open-%1-%2x%3.png").arg(code).arg(size.width()).arg(size.height());
    // Saved before the checks, so a picture of the opened page exists even when they fail.
    QVERIFY(saveScreenArtifact(page, name));
    QStringList faults;
    // At least one visible button must carry each label, and every visible button that carries it
    // must stand whole.
    for (const QString &text : {QStringLiteral("搜索"), QStringLiteral("重置")}) {
        const QList<QAbstractButton *> buttons = shownButtons(page, text);
        if (buttons.isEmpty()) {
            faults.append(text + QStringLiteral(" is not shown"));
        }
        for (QAbstractButton *button : buttons) {
            if (!standsWhole(button)) {
                faults.append(text + QStringLiteral(" is cut or out of view"));
            }
        }
    }
    const bool issuerCards = code.endsWith(QStringLiteral("invoice_apply")) && size.height() >= 1000;
    for (DesktopIssuerTotalsOverview *overview : page->findChildren<DesktopIssuerTotalsOverview *>()) {
        if (!issuerCards || !overview->isWanted() || overview->cards().isEmpty()) {
            continue;
        }
        // The first row of cards whole; further rows may wait for the upper area to scroll.
        for (DesktopMetricCard *card : overview->cards()) {
            // Cards that share the first card's y form the first row; those with another y are not
            // checked.
            if (card->y() == overview->cards().first()->y() && !standsWhole(card)) {
                faults.append(
                    QStringLiteral("the issuer card %1 is out of view").arg(card->accessibleName()));
            }
        }
    }
    if (code.endsWith(QStringLiteral("receivable_dashboard")) && size.height() >= 1000) {
        auto *range = page->findChild<DesktopNumberRangeFilter *>();
        QVERIFY(range && range->isVisible());
        // A minimum of 5 above a maximum of 1 is a reversed range, which the search has to refuse.
        range->minimum()->setText(QStringLiteral("5"));
        range->maximum()->setText(QStringLiteral("1"));
        const QList<QAbstractButton *> search = shownButtons(page, QStringLiteral("搜索"));
        QVERIFY(!search.isEmpty());
        // Taken in global coordinates before the click, so a shift of any container around the
        // button shows up as well as a move of the button itself.
        const QPoint before = search.first()->mapToGlobal(QPoint(0, 0));
        search.first()->click();
        QTest::qWait(60);
        // The refusal appears where it moves nothing the user is about to press again.
        if (search.first()->mapToGlobal(QPoint(0, 0)) != before) {
            faults.append(QStringLiteral("搜索 moved by %1 px when the range refusal appeared")
                              .arg(search.first()->mapToGlobal(QPoint(0, 0)).y() - before.y()));
        }
        // The label is looked up by its object name, so renaming it in the page breaks this check.
        // The text must then match exactly.
        auto *refusal = page->findChild<QLabel *>(QStringLiteral("receivable-range-refusal"));
        QVERIFY(refusal);
        QCOMPARE(refusal->text(), QStringLiteral("最小金额不能大于最大金额"));
        if (!standsWhole(refusal)) {
            faults.append(QStringLiteral("the range refusal is out of view"));
        }
        QVERIFY(saveScreenArtifact(page, QStringLiteral("board-refusal-%1.png").arg(code)));
        // Empties both fields so that the refused range is not left behind in the page.
        range->minimum()->setText(QString());
        range->maximum()->setText(QString());
    }
    world.page->state()->closeActiveWorkspace();
    world.page->resize(1600, 1000);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in this .cpp and
// not in a header.
APP_TEST_MAIN(TestDemoListTables)
#include "test_demo_list_tables.moc"
