#pragma once

#include "core/async/on_thread_pool.h"
#include "core/export/desktop_xlsx_sheet_writer.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

// One list row as the export writes it: its identity (for the integrity checks) and its cells. The
// cells are empty when its page holds them already encoded.
struct DesktopListExportRow
{
    QString id;
    QStringList cells;
};

// One page as the export reads it. `encoded`, when it has a row for each of `rows`, holds their cells
// as the workbook takes them, in the same order; otherwise the rows carry their cells.
struct DesktopListExportPage
{
    QList<DesktopListExportRow> rows;
    qint64 total = 0;
    DesktopXlsxRows encoded;
};

// Pages with at least this many rows are turned into cells on the thread pool; a shorter one costs
// less than the hop there and back.
inline constexpr qsizetype desktopListExportCellsOnPoolFrom = 64;

// A list's loaded page as the export reads it: its total, and each row under its id with its cells.
// Long pages are turned into cells, and those into the workbook's encoded block, on the thread pool,
// beside the decoding of the answers, so that the GUI thread only checks ids and queues the block;
// `cellsOf` must read nothing but the row and what it owns.
template <typename Result, typename Row, typename CellsOf>
QCoro::Task<DesktopListExportPage> desktopListExportPage(Result result, QString Row::*id, CellsOf cellsOf)
{
    const bool onPool = result.rows.size() >= desktopListExportCellsOnPoolFrom;
    if (!onPool) {
        DesktopListExportPage page;
        page.total = result.total;
        page.rows.reserve(result.rows.size());
        for (const Row &row : result.rows) {
            page.rows.append({row.*id, cellsOf(row)});
        }
        co_return page;
    }
    auto encode = [result = std::move(result), id, cellsOf = std::move(cellsOf)] {
        DesktopListExportPage page;
        page.total = result.total;
        page.rows.reserve(result.rows.size());
        for (const Row &row : result.rows) {
            page.rows.append({row.*id, {}});
            page.encoded.append(cellsOf(row));
        }
        return page;
    };
    QCoro::Task<DesktopListExportPage> encoded = onThreadPool(std::move(encode));
    co_return co_await std::move(encoded);
}

// The page requests an export keeps in flight unless its list says otherwise: twice the six
// connections a host gets, so that a request of another screen waits behind at most six pages; four
// times on a machine of four processors or more, where the pool decodes pages faster than the writer
// takes them and the longer window keeps every connection busy while an earlier page is late (there
// the 100,000-row export took 0.94 of its time with twelve, on two processors 1.05).
int desktopListExportPagesInFlight();

// What a list gives the export: its name (the worksheet's, and the save dialog's), the column
// titles, and how to read one page of the applied query (from 1).
struct DesktopListExportDefinition
{
    QString listName;
    QStringList headers;
    std::function<QCoro::Task<DesktopListExportPage>(int pageNum)> loadPage;
    // Page requests in flight at once: enough to hide a remote service's delay and to keep the
    // pool's decoding ahead of the writer (`desktopListExportPagesInFlight`). 1 reads one page after
    // the other.
    int pagesInFlight = desktopListExportPagesInFlight();
    // The columns written as number cells below the header (a figure the sheet reckons with); the
    // rows still carry texts, and a cell that is no plain decimal stays text.
    QList<int> numberColumns = {};
    // The most rows the list may export: a total above it refuses the export with `rowCapText` (a
    // StateError) at the first page that tells it; none without a cap.
    std::optional<qint64> rowCap = std::nullopt;
    QString rowCapText = {};
};

// The system's one list export: reads the whole filtered list with several page requests in flight
// (once the first page told the total), takes the answers strictly in page order, refuses a list
// that changed or came back incomplete while it was read, and hands each accepted page to a
// workbook written on its own thread. Only reads go out this way: the checks refuse any
// inconsistent result, so reading ahead cannot change what is written.
namespace DesktopListExport {

using CancelQuery = std::function<bool()>;
using Progress = std::function<void(qint64 rowsRead, qint64 total)>;

inline const QString exporting = QStringLiteral("正在导出");
inline const QString cancelling = QStringLiteral("正在取消");
inline const QString cancelAction = QStringLiteral("取消导出");
inline const QString changedWhileReading = QStringLiteral("导出期间数据已变化，请重新导出");
inline const QString duplicateOrMissingId = QStringLiteral("导出数据存在重复或缺少身份，请刷新后重试");
inline const QString incomplete = QStringLiteral("导出数据不完整，请重试");

// "已读取 n / total 条".
QString progressText(qint64 rowsRead, qint64 total);
// "保存" and the list name.
QString saveDialogTitle(const QString &listName);
// The list name, "_", the milliseconds since the epoch and ".xlsx", made safe as every proposed
// save name (desktopExcelExportFileName).
QString proposedFileName(const QString &listName, qint64 epochMilliseconds);

// The texts a reading of every page refuses with: the export's unless a walk words its own (a
// select-all over the filter, say).
struct ReadTexts
{
    QString changed = changedWhileReading;
    QString duplicateOrMissingId = DesktopListExport::duplicateOrMissingId;
    QString incomplete = DesktopListExport::incomplete;
};

// Every page of a list read in page order, with `pagesInFlight` requests out at once once the first
// page told the total (1: each page is asked for once the one before passed the checks), each page
// handed out only after the integrity checks: the same total on every page (never below 0), every
// row's id present and seen once, no rows beyond the total and no empty page before it. A failed
// check is a StateError with the reading's text; a failed page request passes through unchanged when
// its turn comes; `isCancelled` is asked before every request and after every answer. Whatever ends
// the reading, answers still in flight are dropped where they land. The export reads so, and so can
// any walk over a filter that needs no workbook.
class PageReader final
{
public:
    PageReader(std::function<QCoro::Task<DesktopListExportPage>(int pageNum)> loadPage, int pagesInFlight,
               CancelQuery isCancelled, ReadTexts texts = {});
    ~PageReader();
    PageReader(const PageReader &) = delete;
    PageReader &operator=(const PageReader &) = delete;

    // A total above the cap refuses the reading with this text at the first page that tells it.
    void capRows(qint64 cap, QString text);
    // The next page that passed the checks; none once the list was read whole or a cancel came
    // (`wasCancelled` tells which).
    QCoro::Task<std::optional<DesktopListExportPage>> next();
    bool wasCancelled() const { return m_cancelled; }
    // The number of the page `next` handed out last (from 1).
    int pagesTaken() const { return m_nextTake - 1; }
    qint64 rowsRead() const { return m_rowsRead; }
    // The first page's total, once it came.
    const std::optional<qint64> &total() const { return m_expectedTotal; }
    // The ids seen go (a workbook about to close needs them no longer).
    void forgetIds() { m_seenIds = QSet<QString>(); }

    // What the reader shares with its requests in flight.
    struct Reads;

private:
    bool cancelled();

    std::shared_ptr<Reads> m_reads;
    int m_pagesInFlight;
    CancelQuery m_isCancelled;
    ReadTexts m_texts;
    std::optional<qint64> m_rowCap;
    QString m_rowCapText;
    std::optional<qint64> m_expectedTotal;
    qint64 m_rowsRead = 0;
    QSet<QString> m_seenIds;
    int m_nextRequest = 1;
    int m_nextTake = 1;
    // The last page the first page's total promises; until it came, only the first is asked for.
    int m_lastPromised = 1;
    bool m_done = false;
    bool m_cancelled = false;
};

// The workbook's bytes, or none when isCancelled said yes (asked before every page request, after
// every answer and before the workbook is closed). The pages are read by a `PageReader`
// with the export's texts. A refusal or a cancel drops the answers still in flight and leaves no file.
QCoro::Task<std::optional<QByteArray>> build(DesktopListExportDefinition definition, CancelQuery isCancelled,
                                             Progress onProgress);

} // namespace DesktopListExport
