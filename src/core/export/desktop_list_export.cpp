#include "core/export/desktop_list_export.h"

#include "core/async/shared_result.h"
#include "core/errors.h"
#include "core/export/desktop_xlsx_sheet_pipe.h"
#include "core/files/desktop_file_savers.h"

#include <QCoro/QCoroFuture>

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

struct PageAnswer
{
    DesktopListExportPage page;
    std::exception_ptr failure;
};

// What the export shares with its page requests: the answers not yet taken, in any order, and the
// wake-up of the export waiting for the next. A request the export gave up on still lands here.
struct PageReads
{
    std::function<QCoro::Task<DesktopListExportPage>(int pageNum)> loadPage;
    QHash<int, PageAnswer> answers;
    SharedResult<void> arrival;
    bool abandoned = false;
};

struct AbandonOnExit
{
    std::shared_ptr<PageReads> reads;
    ~AbandonOnExit()
    {
        reads->abandoned = true;
        reads->answers.clear();
    }
};

// Started and left running: the answer, or the failure, waits in `reads` for its turn.
QCoro::Task<void> requestPage(std::shared_ptr<PageReads> reads, int pageNum)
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

namespace DesktopListExport {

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

QCoro::Task<std::optional<QByteArray>> build(DesktopListExportDefinition definition, CancelQuery isCancelled,
                                             Progress onProgress)
{
    const auto cancelled = [&isCancelled] { return isCancelled && isCancelled(); };
    if (cancelled()) {
        co_return std::nullopt;
    }
    auto pipe = std::make_unique<DesktopXlsxSheetPipe>(definition.listName, definition.numberColumns);
    pipe->append(QList<QStringList>{definition.headers});

    const int pagesInFlight = std::max(1, definition.pagesInFlight);
    auto reads = std::make_shared<PageReads>();
    reads->loadPage = std::move(definition.loadPage);
    // Whatever ends the export, the answers still on their way are dropped where they land.
    const AbandonOnExit abandon{reads};

    std::optional<qint64> expectedTotal;
    qint64 rowsRead = 0;
    QSet<QString> seenIds;
    int nextRequest = 1;
    int nextTake = 1;
    // The last page the first page's total promises; until it came, only the first is asked for.
    int lastPromised = 1;
    for (;;) {
        // Pages past the promised last one are asked for one at a time, as a short list needs.
        while (nextRequest < nextTake + pagesInFlight &&
               (nextRequest <= lastPromised || nextRequest == nextTake)) {
            if (cancelled()) {
                co_return std::nullopt;
            }
            requestPage(reads, nextRequest++);
        }
        while (!reads->answers.contains(nextTake)) {
            const SharedResult<void> arrival = reads->arrival;
            co_await arrival;
            if (cancelled()) {
                co_return std::nullopt;
            }
        }
        PageAnswer answer = reads->answers.take(nextTake);
        ++nextTake;
        if (cancelled()) {
            co_return std::nullopt;
        }
        if (answer.failure) {
            std::rethrow_exception(answer.failure);
        }
        DesktopListExportPage &page = answer.page;
        if (!expectedTotal) {
            expectedTotal = page.total;
            if (!page.rows.isEmpty() && page.total > page.rows.size()) {
                const qint64 pages = (page.total + page.rows.size() - 1) / page.rows.size();
                lastPromised = int(std::min<qint64>(pages, std::numeric_limits<int>::max()));
            }
        }
        if (definition.rowCap && page.total > *definition.rowCap) {
            throw StateError(definition.rowCapText);
        }
        if (page.total != *expectedTotal || page.total < 0) {
            throw StateError(changedWhileReading);
        }
        const bool encoded = page.encoded.size() == page.rows.size();
        DesktopXlsxRows cells;
        for (const DesktopListExportRow &row : page.rows) {
            if (row.id.isEmpty() || seenIds.contains(row.id)) {
                throw StateError(duplicateOrMissingId);
            }
            seenIds.insert(row.id);
            if (!encoded) {
                cells.append(row.cells);
            }
            ++rowsRead;
        }
        if (encoded) {
            cells = std::move(page.encoded);
        }
        if (rowsRead > *expectedTotal || (page.rows.isEmpty() && rowsRead < *expectedTotal)) {
            throw StateError(incomplete);
        }
        pipe->append(std::move(cells));
        if (onProgress) {
            onProgress(rowsRead, *expectedTotal);
        }
        if (rowsRead == *expectedTotal) {
            break;
        }
        if (pipe->queuedRows() >= DesktopXlsxSheetPipe::queueLimit) {
            co_await pipe->room();
            if (cancelled()) {
                co_return std::nullopt;
            }
        }
    }
    if (cancelled()) {
        co_return std::nullopt;
    }
    // Every row passed the checks: the ids go while the workbook closes rather than after it.
    seenIds = QSet<QString>();
    QCoro::Task<QByteArray> finished = pipe->finish();
    QByteArray bytes = co_await std::move(finished);
    if (cancelled()) {
        co_return std::nullopt;
    }
    co_return bytes;
}

} // namespace DesktopListExport
