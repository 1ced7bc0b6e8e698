/*
 * Runs one workbook export at a time as a coroutine: run() checks whether it may start, and
 * runSteps() builds the bytes or reuses the kept ones, saves them and gives the outcome. The
 * running flag, cancel flag, kept bytes and texts are members, so cancel() and drop() can act
 * between two awaits. The coroutine notices them by asking its cancel query again after each
 * await.
 */
#include "core/base_data/desktop_base_data_export.h"

#include "core/errors.h"
#include "core/files/desktop_file_savers.h"

namespace {

QCoro::Task<DesktopBaseDataExport::Outcome> endedAtOnce()
{
    co_return DesktopBaseDataExport::Outcome::ended;
}

} // namespace

DesktopBaseDataExport::DesktopBaseDataExport(QString listName, QObject *parent)
    : ChangeNotifier(parent)
    , m_listName(std::move(listName))
{}

void DesktopBaseDataExport::setFailureText(std::function<QString(std::exception_ptr failure)> failureText)
{
    m_failureTextOf = std::move(failureText);
}

void DesktopBaseDataExport::setSaveRetry(SaveRetry ask)
{
    m_saveRetry = std::move(ask);
}

QString DesktopBaseDataExport::failureTextOf(std::exception_ptr failure) const
{
    return m_failureTextOf ? m_failureTextOf(failure) : failureFormMessage(failure);
}

QCoro::Task<DesktopBaseDataExport::Outcome> DesktopBaseDataExport::run(Build build,
                                                                       std::function<bool()> mayExport,
                                                                       DesktopSaveLocationChooser chooser,
                                                                       bool retrySave)
{
    // m_running is tested first, so mayExport is not asked while an export runs. Empty functions
    // are refused here because calling one would throw.
    if (m_running || !build || !mayExport || !mayExport()) {
        return endedAtOnce();
    }
    return runSteps(this, std::move(build), std::move(mayExport), std::move(chooser), retrySave);
}

// Static, with a QPointer and by-value parameters: the coroutine frame owns what it needs, and an
// object deleted during an await shows up as a null self instead of a dangling this.
QCoro::Task<DesktopBaseDataExport::Outcome>
DesktopBaseDataExport::runSteps(QPointer<DesktopBaseDataExport> self, Build build,
                                std::function<bool()> mayExport, DesktopSaveLocationChooser chooser,
                                bool retrySave)
{
    self->m_running = true;
    self->m_cancelRequested = false;
    self->m_failureText.reset();
    self->m_progressText = DesktopListExport::exporting;
    if (!retrySave) {
        self->m_kept.reset();
    }
    self->notifyListeners();

    const DesktopListExport::CancelQuery cancelled = [self, mayExport] {
        // The null test must come first, since this query can still be called after the object is
        // gone.
        return !self || self->m_cancelRequested || !mayExport();
    };
    const DesktopListExport::Progress onProgress = [self, cancelled](qint64 rowsRead, qint64 total) {
        if (!cancelled()) {
            self->m_progressText = DesktopListExport::progressText(rowsRead, total);
            self->notifyListeners();
        }
    };
    Outcome outcome = Outcome::ended;
    std::exception_ptr failure;
    // A copy, so a cancel() that resets m_kept during the save leaves the bytes being written
    // intact. A retry with nothing kept finds it empty and builds again.
    std::optional<QByteArray> bytes = self->m_kept;
    if (!bytes) {
        try {
            QCoro::Task<std::optional<QByteArray>> built = build(cancelled, onProgress);
            bytes = co_await std::move(built);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The object may have been deleted during the await, so this test precedes every further use
    // of self.
    if (!self) {
        co_return Outcome::ended;
    }
    const SaveRetry retry = self->m_saveRetry;
    if (!failure && bytes && !cancelled()) {
        // Kept before the save starts, so that a failed write leaves it for a retry and cancel()
        // can drop it meanwhile.
        self->m_kept = bytes;
        if (!retry) {
            self->m_progressText = saving;
            self->notifyListeners();
        }
        for (;;) {
            std::exception_ptr writeFailure;
            bool written = false;
            try {
                QCoro::Task<bool> save = saveDesktopExcelExport(*bytes, self->m_listName, cancelled, chooser);
                written = co_await std::move(save);
            } catch (...) {
                writeFailure = std::current_exception();
            }
            if (!self) {
                co_return Outcome::ended;
            }
            // A cancel or lost access meanwhile ends here; the cancel has dropped the workbook.
            if (cancelled()) {
                break;
            }
            if (writeFailure && retry) {
                QCoro::Task<bool> asked = retry(self->failureTextOf(writeFailure));
                const bool again = co_await std::move(asked);
                if (!self) {
                    co_return Outcome::ended;
                }
                // Access or the cancel flag may have changed while the question was open.
                // Declining drops the workbook and leaves failure empty, so no failure text
                // appears.
                if (again && !cancelled()) {
                    continue;
                }
                self->m_kept.reset();
                break;
            }
            if (writeFailure) {
                // A failed save keeps its workbook for the retry.
                failure = writeFailure;
                break;
            }
            self->m_kept.reset();
            // A save that returns false without throwing also drops the workbook, but ends without
            // a message.
            outcome = written ? Outcome::saved : Outcome::ended;
            break;
        }
    }
    if (failure && !cancelled()) {
        self->m_failureText = failurePrefix + self->failureTextOf(failure);
    }
    self->m_running = false;
    self->m_progressText.clear();
    self->notifyListeners();
    co_return outcome;
}

void DesktopBaseDataExport::cancel()
{
    // Dropped even when no export runs, which is why listeners are notified in either case. The
    // cancel flag stays set until the next run clears it.
    m_kept.reset();
    if (m_running && !m_cancelRequested) {
        m_cancelRequested = true;
    }
    notifyListeners();
}

void DesktopBaseDataExport::drop()
{
    // Cleared before cancel(), whose one notification then covers both changes.
    m_failureText.reset();
    cancel();
}
