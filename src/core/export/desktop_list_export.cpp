#include "core/export/desktop_list_export.h"

#include "core/async/shared_result.h"
#include "core/errors.h"
#include "core/export/desktop_xlsx_sheet_pipe.h"
#include "core/files/desktop_file_savers.h"

#include <QCoro/QCoroFuture>

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QThread>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

struct PageAnswer
{
    DesktopListExportPage page;
    std::exception_ptr failure;
};

} // namespace

int desktopListExportPagesInFlight()
{
    // The processors this process may run on (the affinity mask, where the system has one).
    static const int pages = QThread::idealThreadCount() >= 4 ? 24 : 12;
    return pages;
}

namespace DesktopListExport {

// What the reader shares with its page requests: the answers not yet taken, in any order, and the
// wake-up of the reader waiting for the next. A request the reader gave up on still lands here.
struct PageReader::Reads
{
    std::function<QCoro::Task<DesktopListExportPage>(int pageNum)> loadPage;
    QHash<int, PageAnswer> answers;
    SharedResult<void> arrival;
    bool abandoned = false;
};

namespace {

// Started and left running: the answer, or the failure, waits in `reads` for its turn.
QCoro::Task<void> requestPage(std::shared_ptr<PageReader::Reads> reads, int pageNum)
{
    PageAnswer answer;
    try {
        QCoro::Task<DesktopListExportPage> load = reads->loadPage(pageNum);
        answer.page = co_await std::move(load);
    } catch (...) {
        answer.failure = std::current_exception();
    }
    if (reads->abandoned) {
        co_return;
    }
    reads->answers.insert(pageNum, std::move(answer));
    SharedResult<void> arrival = std::exchange(reads->arrival, SharedResult<void>());
    arrival.setDone();
}

} // namespace

QString progressText(qint64 rowsRead, qint64 total)
{
    return QStringLiteral("已读取 %1 / %2 条").arg(rowsRead).arg(total);
}

QString saveDialogTitle(const QString &listName)
{
    return QStringLiteral("保存") + listName;
}

QString proposedFileName(const QString &listName, qint64 epochMilliseconds)
{
    return desktopExcelExportFileName(listName, epochMilliseconds);
}

PageReader::PageReader(std::function<QCoro::Task<DesktopListExportPage>(int pageNum)> loadPage,
                       int pagesInFlight, CancelQuery isCancelled, ReadTexts texts)
    : m_reads(std::make_shared<Reads>())
    , m_pagesInFlight(std::max(1, pagesInFlight))
    , m_isCancelled(std::move(isCancelled))
    , m_texts(std::move(texts))
{
    m_reads->loadPage = std::move(loadPage);
}

PageReader::~PageReader()
{
    // Whatever ended the reading, the answers still on their way are dropped where they land.
    m_reads->abandoned = true;
    m_reads->answers.clear();
}

void PageReader::capRows(qint64 cap, QString text)
{
    m_rowCap = cap;
    m_rowCapText = std::move(text);
}

bool PageReader::cancelled()
{
    if (!m_cancelled && m_isCancelled && m_isCancelled()) {
        m_cancelled = true;
    }
    return m_cancelled;
}

QCoro::Task<std::optional<DesktopListExportPage>> PageReader::next()
{
    if (m_done || m_cancelled) {
        co_return std::nullopt;
    }
    // Pages past the promised last one are asked for one at a time, as a short list needs.
    while (m_nextRequest < m_nextTake + m_pagesInFlight &&
           (m_nextRequest <= m_lastPromised || m_nextRequest == m_nextTake)) {
        if (cancelled()) {
            co_return std::nullopt;
        }
        requestPage(m_reads, m_nextRequest++);
    }
    while (!m_reads->answers.contains(m_nextTake)) {
        const SharedResult<void> arrival = m_reads->arrival;
        co_await arrival;
        if (cancelled()) {
            co_return std::nullopt;
        }
    }
    PageAnswer answer = m_reads->answers.take(m_nextTake);
    ++m_nextTake;
    if (cancelled()) {
        co_return std::nullopt;
    }
    // A refusal ends the reading: nothing more is asked for.
    m_done = true;
    if (answer.failure) {
        std::rethrow_exception(answer.failure);
    }
    DesktopListExportPage &page = answer.page;
    if (!m_expectedTotal) {
        m_expectedTotal = page.total;
        if (!page.rows.isEmpty() && page.total > page.rows.size()) {
            const qint64 pages = (page.total + page.rows.size() - 1) / page.rows.size();
            m_lastPromised = int(std::min<qint64>(pages, std::numeric_limits<int>::max()));
        }
    }
    if (m_rowCap && page.total > *m_rowCap) {
        throw StateError(m_rowCapText);
    }
    if (page.total != *m_expectedTotal || page.total < 0) {
        throw StateError(m_texts.changed);
    }
    for (const DesktopListExportRow &row : std::as_const(page.rows)) {
        if (row.id.isEmpty() || m_seenIds.contains(row.id)) {
            throw StateError(m_texts.duplicateOrMissingId);
        }
        m_seenIds.insert(row.id);
        ++m_rowsRead;
    }
    if (m_rowsRead > *m_expectedTotal || (page.rows.isEmpty() && m_rowsRead < *m_expectedTotal)) {
        throw StateError(m_texts.incomplete);
    }
    m_done = m_rowsRead == *m_expectedTotal;
    co_return std::move(page);
}

QCoro::Task<std::optional<QByteArray>> build(DesktopListExportDefinition definition, CancelQuery isCancelled,
                                             Progress onProgress)
{
    const auto cancelled = [&isCancelled] { return isCancelled && isCancelled(); };
    if (cancelled()) {
        co_return std::nullopt;
    }
    auto pipe = std::make_unique<DesktopXlsxSheetPipe>(definition.listName, definition.numberColumns);
    pipe->append(QList<QStringList>{definition.headers});

    PageReader reader(std::move(definition.loadPage), definition.pagesInFlight, isCancelled);
    if (definition.rowCap) {
        reader.capRows(*definition.rowCap, definition.rowCapText);
    }
    for (;;) {
        QCoro::Task<std::optional<DesktopListExportPage>> next = reader.next();
        std::optional<DesktopListExportPage> page = co_await std::move(next);
        if (!page) {
            break;
        }
        DesktopXlsxRows cells;
        if (page->encoded.size() == page->rows.size()) {
            cells = std::move(page->encoded);
        } else {
            for (const DesktopListExportRow &row : std::as_const(page->rows)) {
                cells.append(row.cells);
            }
        }
        pipe->append(std::move(cells));
        if (onProgress) {
            onProgress(reader.rowsRead(), *reader.total());
        }
        if (reader.rowsRead() == *reader.total()) {
            break;
        }
        if (pipe->queuedRows() >= DesktopXlsxSheetPipe::queueLimit) {
            co_await pipe->room();
            if (cancelled()) {
                co_return std::nullopt;
            }
        }
    }
    if (reader.wasCancelled() || cancelled()) {
        co_return std::nullopt;
    }
    // Every row passed the checks: the ids go while the workbook closes rather than after it.
    reader.forgetIds();
    QCoro::Task<QByteArray> finished = pipe->finish();
    QByteArray bytes = co_await std::move(finished);
    if (cancelled()) {
        co_return std::nullopt;
    }
    co_return bytes;
}

} // namespace DesktopListExport
