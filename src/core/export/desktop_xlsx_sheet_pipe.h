#pragma once

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QPromise>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/export/desktop_xlsx_sheet_writer.h"

// A one-sheet workbook written on a thread of its own: the caller queues rows in order and goes on
// reading while they are encoded and written. The file is handed out only by finish(); a pipe
// destroyed before that discards it.
class DesktopXlsxSheetPipe final
{
public:
    // Rows waiting beyond this make room() wait, so memory stays flat when reading outruns writing.
    static constexpr qsizetype queueLimit = 5000;

    // Throws FileSystemError when the temporary file cannot be made; `numberColumns` as the writer's.
    explicit DesktopXlsxSheetPipe(const QString &sheetName, QList<int> numberColumns = {});
    ~DesktopXlsxSheetPipe();
    DesktopXlsxSheetPipe(const DesktopXlsxSheetPipe &) = delete;
    DesktopXlsxSheetPipe &operator=(const DesktopXlsxSheetPipe &) = delete;

    // Queues rows after those queued before. A failure of the writer so far is thrown here.
    void append(DesktopXlsxRows rows);
    void append(const QList<QStringList> &rows);
    qsizetype queuedRows() const;
    // Finished once fewer than queueLimit rows wait.
    QFuture<void> room();
    // Waits, without blocking the caller's thread, for the queued rows and the workbook's close;
    // returns the file's bytes or throws the writer's failure. Takes no rows afterwards.
    QCoro::Task<QByteArray> finish();

private:
    struct Closed
    {
        QByteArray bytes;
        std::exception_ptr failure;
    };

    void run();
    void throwIfFailed();

    std::unique_ptr<DesktopXlsxSheetWriter> m_writer;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<DesktopXlsxRows> m_queue;
    qsizetype m_queued = 0;
    bool m_closing = false;
    bool m_discarding = false;
    std::exception_ptr m_failure;
    std::optional<QPromise<void>> m_room;
    QPromise<Closed> m_closed;
    std::thread m_thread;
};
