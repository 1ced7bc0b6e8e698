/*
 * Passes blocks of rows from the caller to one worker thread, which alone uses the writer while it
 * runs. The mutex guards the queue, its row count, the flags and the room promise, and the
 * condition variable wakes the worker. A caller appends and awaits room() in turn, then awaits
 * finish(), whose result the worker delivers through m_closed once the queue is drained.
 */
#include "core/export/desktop_xlsx_sheet_pipe.h"

#include "core/files/file_system_error.h"

#include <QCoro/QCoroFuture>

namespace {

QFuture<void> finishedFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace

DesktopXlsxSheetPipe::DesktopXlsxSheetPipe(const QString &sheetName, QList<int> numberColumns)
    : m_writer(std::make_unique<DesktopXlsxSheetWriter>(sheetName, std::move(numberColumns)))
{
    m_closed.start();
    // Started last, since run() uses the members set up before it. A writer that throws in the
    // initializer list leaves no thread to join.
    m_thread = std::thread([this] { run(); });
}

DesktopXlsxSheetPipe::~DesktopXlsxSheetPipe()
{
    {
        const std::lock_guard lock(m_mutex);
        m_discarding = true;
        m_queue.clear();
        m_queued = 0;
    }
    m_wake.notify_one();
    m_thread.join();
    // Whoever still waits for room or for the close hears that nothing more comes.
    if (m_room) {
        m_room->finish();
    }
    m_closed.finish();
    // The writer's destructor removes the file unless finish() took it.
    m_writer.reset();
}

void DesktopXlsxSheetPipe::throwIfFailed()
{
    // The caller holds m_mutex. The writer's failure is tested before the closed state, so the
    // real cause is what gets thrown.
    if (m_failure) {
        std::rethrow_exception(m_failure);
    }
    if (m_closing) {
        throw FileSystemError(QString(), QStringLiteral("工作簿已关闭"));
    }
}

void DesktopXlsxSheetPipe::append(const QList<QStringList> &rows)
{
    append(DesktopXlsxRows(rows));
}

void DesktopXlsxSheetPipe::append(DesktopXlsxRows rows)
{
    {
        const std::lock_guard lock(m_mutex);
        throwIfFailed();
        if (rows.isEmpty()) {
            return;
        }
        m_queued += rows.size();
        m_queue.push_back(std::move(rows));
    }
    m_wake.notify_one();
}

qsizetype DesktopXlsxSheetPipe::queuedRows() const
{
    const std::lock_guard lock(m_mutex);
    return m_queued;
}

QFuture<void> DesktopXlsxSheetPipe::room()
{
    const std::lock_guard lock(m_mutex);
    if (m_queued < queueLimit || m_failure) {
        return finishedFuture();
    }
    // Callers that wait at the same time share one promise, until the worker finishes and resets
    // it.
    if (!m_room) {
        m_room.emplace();
        m_room->start();
    }
    return m_room->future();
}

QCoro::Task<QByteArray> DesktopXlsxSheetPipe::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        throwIfFailed();
        m_closing = true;
    }
    m_wake.notify_one();
    const Closed closed = co_await m_closed.future();
    if (closed.failure) {
        std::rethrow_exception(closed.failure);
    }
    co_return closed.bytes;
}

void DesktopXlsxSheetPipe::run()
{
    for (;;) {
        DesktopXlsxRows rows;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_discarding || m_closing || !m_queue.empty(); });
            if (m_discarding) {
                return;
            }
            // Reached with an empty queue only when closing, so rows queued before finish() are
            // still written. Discarding returns above without delivering a result.
            if (m_queue.empty()) {
                break;
            }
            rows = std::move(m_queue.front());
            m_queue.pop_front();
        }
        std::exception_ptr failure;
        // After a failure the remaining blocks are taken but not written, so the queue still
        // drains and finish() gets its answer.
        if (!m_failure) {
            try {
                m_writer->appendRows(rows);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        const std::lock_guard lock(m_mutex);
        if (failure) {
            m_failure = failure;
        }
        // Subtracted after the write, so the count includes the block in hand. With six blocks of
        // 1000 rows, the first write leaves 5000 and room() still waits; the second leaves 4000
        // and finishes it.
        m_queued -= rows.size();
        if (m_room && (m_queued < queueLimit || m_failure)) {
            m_room->finish();
            m_room.reset();
        }
    }
    Closed closed;
    closed.failure = m_failure;
    if (!closed.failure) {
        try {
            closed.bytes = m_writer->finish();
        } catch (...) {
            closed.failure = std::current_exception();
        }
    }
    m_closed.addResult(std::move(closed));
    m_closed.finish();
}
