// The data table under a list page's heaviest load: ten thousand rows of ten columns with checkboxes,
// row numbers, a tag column and a pinned actions column. Measures setRows (a new page and a refresh of
// the same ids), a full viewport paint, a scroll step, and a checkbox toggle, and checks that the
// toggle repaints only the row it changes. Targets on the reference machine (release build):
// setRows(10,000) ≤ 50 ms, a viewport paint ≤ 4 ms, of rows never painted before ≤ 3 ms in every run.
#include "kit/style/desktop_style.h"
#include "kit/table/desktop_data_table.h"

#include <QtCore/QDate>
#include <QtCore/QElapsedTimer>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 10'000;
// Odd, and so is kRuns * 3 = 45, so median() picks a true middle sample.
constexpr int kRuns = 15;

// The order must match the cells that benchRows() fills, ten in each. The actions column stands
// last because main() fixes the trailing column; its cell text is empty and its builder makes the
// content.
QList<DesktopTableColumn> benchColumns()
{
    DesktopTableColumn status{.key = "status", .title = "状态", .width = 110};
    status.cellBuilder = [](const DesktopTableRowData &row,
                            int cellIndex) -> std::optional<DesktopTableCell> {
        return DesktopTableCell::tagList({DesktopTableCellTag::status(row.cells.value(cellIndex))});
    };
    DesktopTableColumn actions{.key = "actions", .title = "操作", .width = 120};
    actions.cellBuilder = [](const DesktopTableRowData &, int) -> std::optional<DesktopTableCell> {
        return DesktopTableCell::actionList({DesktopTableCellAction{"visibility", "查看", [] {}},
                                             DesktopTableCellAction{"edit", "编辑", [] {}},
                                             DesktopTableCellAction{"delete_outline", "删除", {}}});
    };
    return {
        DesktopTableColumn{.key = "code", .title = "编号", .width = 140},
        DesktopTableColumn{.key = "name", .title = "项目名称", .minWidth = 200, .emphasized = true},
        DesktopTableColumn{.key = "client", .title = "客户", .minWidth = 160},
        DesktopTableColumn{.key = "amount", .title = "合同金额", .width = 130, .textAlign = Qt::AlignRight},
        DesktopTableColumn{.key = "manager", .title = "负责人", .width = 100},
        DesktopTableColumn{.key = "start", .title = "开始日期", .width = 120},
        DesktopTableColumn{.key = "end", .title = "结束日期", .width = 120},
        status,
        DesktopTableColumn{.key = "remark", .title = "备注", .minWidth = 160, .maxLines = 2},
        actions,
    };
}

// Rows as a real list has them: codes, names, amounts and remarks differ row by row; a client or a
// manager stands in many rows but not in all, dates spread over two years.
QList<DesktopTableRowData> benchRows(const QString &prefix)
{
    static const QString statuses[] = {QStringLiteral("审批中"), QStringLiteral("已通过"),
                                       QStringLiteral("已驳回")};
    static const QString places[] = {QStringLiteral("城南"), QStringLiteral("江北"), QStringLiteral("高新"),
                                     QStringLiteral("滨湖"), QStringLiteral("东港"), QStringLiteral("西山"),
                                     QStringLiteral("临空"), QStringLiteral("北塘"), QStringLiteral("南湖"),
                                     QStringLiteral("青浦"), QStringLiteral("金桥")};
    static const QString trades[] = {
        QStringLiteral("建设集团有限公司"),     QStringLiteral("市政工程有限公司"),
        QStringLiteral("路桥建设股份有限公司"), QStringLiteral("城市投资发展有限公司"),
        QStringLiteral("水务集团有限公司"),     QStringLiteral("置业有限公司"),
        QStringLiteral("交通建设有限公司")};
    static const QString surnames[] = {QStringLiteral("张"), QStringLiteral("王"), QStringLiteral("李"),
                                       QStringLiteral("赵"), QStringLiteral("陈"), QStringLiteral("刘"),
                                       QStringLiteral("杨"), QStringLiteral("黄"), QStringLiteral("周"),
                                       QStringLiteral("吴")};
    static const QString givenNames[] = {QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("敏"),
                                         QStringLiteral("静"), QStringLiteral("强"), QStringLiteral("磊"),
                                         QStringLiteral("洋")};
    static const QString works[] = {QStringLiteral("道路改造"), QStringLiteral("管网铺设"),
                                    QStringLiteral("桥梁加固"), QStringLiteral("绿化提升"),
                                    QStringLiteral("排水整治"), QStringLiteral("照明更新")};
    static const QString notes[] = {QStringLiteral("按合同约定分期付款，进度款按月结算"),
                                    QStringLiteral("施工期间需协调交通疏导与夜间作业许可"),
                                    QStringLiteral("材料价格随市场调整，超出部分另行签证"),
                                    QStringLiteral("已完成隐蔽工程验收，待监理签字确认"),
                                    QStringLiteral("业主要求提前完工，需增加施工班组")};
    const QDate firstDay(2024, 1, 1);
    QList<DesktopTableRowData> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        // Only the id depends on the prefix: "a0" to "a9999" and "b0" to "b9999" share no id,
        // while row i has the same cells in both lists. That lets main() swap whole pages without
        // changing the amount of text.
        const QString id = prefix + QString::number(i);
        // 7 and 11 have no common factor, so eleven rows in a row take eleven different places (0,
        // 7, 3, 10, ...). The moduli here and below are the array lengths written out, so they
        // must change together with the arrays.
        const QString place = places[(i * 7) % 11];
        // Days 0 to 729 after the first, so starts run from 2024-01-01 to 2025-12-30; row 20 gives
        // 740 % 730 = 10, which is 2024-01-11.
        const QDate start = firstDay.addDays((i * 37) % 730);
        // The trade moves on once the eleven places are used up, which makes 11 * 7 = 77 clients
        // of about 130 rows each. A manager holds three rows running, and the 70 names repeat
        // after 210 rows. The largest product, 9999 * 7919, is about 79 million and fits an int.
        rows.append(DesktopTableRowData{
            id,
            {QStringLiteral("XM-2024-") + QString::number(100000 + i),
             place + QStringLiteral("片区") + works[i % 6] + QStringLiteral("工程第") +
                 QString::number(i % 40 + 1) + QStringLiteral("标段"),
             place + trades[(i / 11) % 7],
             QString::number(1000 + (i * 7919) % 900000) + QStringLiteral(".50"),
             surnames[(i / 3) % 10] + givenNames[(i / 30) % 7], start.toString(Qt::ISODate),
             start.addDays(90 + (i * 13) % 400).toString(Qt::ISODate), statuses[i % 3],
             QStringLiteral("第") + QString::number(i + 1) + QStringLiteral("号合同：") + notes[i % 5] +
                 QStringLiteral("，") + notes[(i / 5) % 5] + QStringLiteral("，联系人") + surnames[i % 10] +
                 givenNames[(i / 7) % 7],
             QString()},
            id});
    }
    return rows;
}

// Sorts its own copy, so the caller's samples stay in run order. at() throws when there are no
// samples.
double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.at(samples.size() / 2);
}

// Wall time of one call. Painting that the work merely schedules is counted only when the work
// also processes events or calls repaint().
double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Collects the regions the body viewport is asked to paint.
class PaintRecorder final : public QObject
{
public:
    // The union of the painted regions, so a spot painted twice counts once; area below adds up
    // each event's rectangles, so there it counts twice.
    QRegion painted;
    int events = 0;
    qint64 area = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRegion region = static_cast<QPaintEvent *>(event)->region();
            painted += region;
            for (const QRect &rect : region) {
                area += qint64(rect.width()) * rect.height();
            }
            ++events;
        }
        // The base class returns false, which lets the event go on to the viewport; returning true
        // would stop the painting that is being measured.
        return QObject::eventFilter(watched, event);
    }
};

// A target of 0 means there is none, and the time is printed without a verdict. A time equal to
// the target counts as met.
void report(const char *what, double ms, double target)
{
    if (target > 0) {
        std::printf("%-34s %8.3f ms   (target %.0f ms: %s)\n", what, ms, target,
                    ms <= target ? "met" : "MISSED");
    } else {
        std::printf("%-34s %8.3f ms\n", what, ms);
    }
}

} // namespace

// The phases share one table and lean on each other's state: rows are loaded, refreshed under the
// same ids, painted again while warm, painted at places not yet visited, scrolled, and last
// toggled. Moving a phase changes what the next one finds already painted or laid out.
int main(int argc, char **argv)
{
    // Set before QApplication is constructed, since that is when the platform plugin is chosen. A
    // value from the environment wins, so the run can also be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    applyDesktopTheme(app);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *table = new DesktopDataTable;
    layout->addWidget(table);
    table->setColumns(benchColumns());
    table->setFixedTrailingColumn(true);
    table->setRowNumberStart(1);
    table->setStriped(true);
    table->setMinimumTableWidth(1300);
    DesktopTableSelection selection;
    selection.mode = DesktopTableSelectionMode::CrossPage;
    selection.enabled = true;
    selection.onToggle = [](const DesktopTableRowData &) {};
    table->setSelection(selection);
    table->setOnColumnWidthsChanged(
        [table](const DesktopDataTable::WidthMap &widths) { table->setColumnWidths(widths); });
    window.resize(1440, 900);
    window.show();
    // Lets the first layout and paint happen here, so they don't fall into the first timed run.
    QCoreApplication::processEvents();

    const QList<DesktopTableRowData> first = benchRows(QStringLiteral("a"));
    const QList<DesktopTableRowData> second = benchRows(QStringLiteral("b"));
    // The same ids as second with one client name changed, so each swap between the two lists is a
    // refresh with a real difference in one cell.
    QList<DesktopTableRowData> refreshed = second;
    refreshed[5].cells[2] = QStringLiteral("另一家公司");

    std::vector<double> newPage;
    std::vector<double> refresh;
    for (int run = 0; run < kRuns; ++run) {
        // Alternating the lists makes every run bring ids the table does not hold. Events are
        // processed outside the timing, so the repaint that follows is not part of the figure.
        newPage.push_back(timeMs([&] { table->setRows(run % 2 == 0 ? first : second); }));
        QCoreApplication::processEvents();
    }
    // The loop above ends on run 14, which loads first. Without this call the first refresh would
    // meet foreign ids and be timed as a new page.
    table->setRows(second);
    QCoreApplication::processEvents();
    for (int run = 0; run < kRuns; ++run) {
        refresh.push_back(timeMs([&] { table->setRows(run % 2 == 0 ? refreshed : second); }));
    }
    QCoreApplication::processEvents();

    QTableView *body = table->bodyView();
    QTableView *pinned = table->pinnedView();
    std::vector<double> paint;
    std::vector<double> pinnedPaint;
    for (int run = 0; run < kRuns * 3; ++run) {
        // repaint() paints before it returns, whereas update() would only schedule the work and
        // leave almost nothing to time.
        paint.push_back(timeMs([&] { body->viewport()->repaint(); }));
        pinnedPaint.push_back(timeMs([&] { pinned->viewport()->repaint(); }));
    }

    // Rows never painted before: every text is laid out afresh.
    std::vector<double> coldPaint;
    // Visits rows 600, 1200, up to 9000 untimed. The timed loop then stops at 900, 1500, up to
    // 9300, each 300 rows past a visited place, so its rows are new to the view.
    for (int run = 0; run < kRuns; ++run) {
        body->verticalScrollBar()->setValue((run + 1) * 600 * table->rowHeight());
        QCoreApplication::processEvents();
    }
    for (int run = 0; run < kRuns; ++run) {
        body->verticalScrollBar()->setValue(((run + 1) * 600 + 300) * table->rowHeight());
        coldPaint.push_back(timeMs([&] { body->viewport()->repaint(); }));
    }
    body->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();

    std::vector<double> scroll;
    QScrollBar *bar = body->verticalScrollBar();
    PaintRecorder scrolled;
    body->viewport()->installEventFilter(&scrolled);
    for (int run = 0; run < kRuns * 3; ++run) {
        // Events are processed inside the timing because scrolling only schedules the repaint. The
        // 45 steps of three rows reach row 135, far from the end, so each step really moves the
        // view.
        scroll.push_back(timeMs([&] {
            bar->setValue(bar->value() + table->rowHeight() * 3);
            QCoreApplication::processEvents();
        }));
    }
    bar->setValue(0);
    QCoreApplication::processEvents();
    body->viewport()->removeEventFilter(&scrolled);
    const double scrolledShare = double(scrolled.area) / (kRuns * 3) /
                                 (double(body->viewport()->width()) * body->viewport()->height());

    // A toggle: one id more in the checked set; only that row's checkbox may repaint.
    PaintRecorder recorder;
    body->viewport()->installEventFilter(&recorder);
    // Flushes paints still pending from the scrolling before the record is cleared below;
    // otherwise they would be blamed on the toggle.
    QCoreApplication::processEvents();
    const int visibleRow = body->rowAt(body->viewport()->height() / 2);
    const QString id = table->rows().at(visibleRow).id;
    recorder.painted = QRegion();
    recorder.events = 0;
    std::vector<double> toggle;
    QSet<QString> ids;
    for (int run = 0; run < kRuns; ++run) {
        // Checks the row on even runs and clears it on odd ones, so every run changes the state
        // and has something to repaint.
        ids = run % 2 == 0 ? QSet<QString>{id} : QSet<QString>{};
        toggle.push_back(timeMs([&] {
            table->setSelectedIds(ids);
            QCoreApplication::processEvents();
        }));
    }
    // In viewport coordinates, like the recorded regions, and comparable with them because the
    // view has not scrolled since the row was picked.
    const QRect rowRect(0, body->rowViewportPosition(visibleRow), body->viewport()->width(),
                        body->rowHeight(visibleRow));
    const QRect bounds = recorder.painted.boundingRect();
    // The bounds enclose the paints of all the toggles, so one stray rectangle in any run gives
    // "NO". A record with no paint at all fails too, as it would prove nothing.
    const bool onlyThatRow = !recorder.painted.isEmpty() && rowRect.contains(bounds);

    std::printf("Data table, %d rows x %d columns, %dx%d viewport (median of runs)\n", kRows,
                int(benchColumns().size()), body->viewport()->width(), body->viewport()->height());
    report("setRows, new page (reset)", median(newPage), 50);
    report("setRows, same ids (refresh)", median(refresh), 50);
    report("viewport paint, body", median(paint), 4);
    report("viewport paint, rows never shown", median(coldPaint), 3);
    // The target for unseen rows holds for every run, and a median would hide a single slow one.
    report("  the slowest of those runs", *std::max_element(coldPaint.begin(), coldPaint.end()), 3);
    report("viewport paint, pinned column", median(pinnedPaint), 0);
    report("scroll step (3 rows) and repaint", median(scroll), 0);
    std::printf("%-34s %.0f %% of the viewport per step\n", "  repainted by a scroll step",
                scrolledShare * 100);
    report("checkbox toggle and repaint", median(toggle), 0);
    std::printf("%-34s %s (repainted %d x %d at y %d; the row is %d x %d at y %d)\n",
                "toggle repaints only its row", onlyThatRow ? "yes" : "NO", bounds.width(), bounds.height(),
                bounds.y(), rowRect.width(), rowRect.height(), rowRect.y());
    // Missed targets show only in the printed text; the exit status is 0 either way.
    return 0;
}
