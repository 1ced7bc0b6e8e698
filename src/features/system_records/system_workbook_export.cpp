/*
 * Runs one workbook export from the fetch to the save dialog and asks `current` again after each
 * wait, so a page that has gone meanwhile gets neither a dialog nor an error.
 */
#include "features/system_records/system_workbook_export.h"

#include "core/export/desktop_list_export_run.h"

QCoro::Task<DesktopListExportOutcome> runSystemWorkbookExport(QPointer<DesktopListExportRun> run,
                                                              std::function<bool()> current,
                                                              std::function<QCoro::Task<QByteArray>()> fetch,
                                                              QString name,
                                                              DesktopSaveLocationChooser chooser)
{
    // begin() is asked last, so no run is begun for an export that may not go on; a refused
    // begin() leaves without finish().
    if (!run || !current() || !run->begin()) {
        co_return DesktopListExportOutcome::stopped;
    }
    const std::function<bool()> holds = [run, current] { return run && current(); };
    std::exception_ptr failure;
    bool saved = false;
    try {
        QCoro::Task<QByteArray> reading = fetch();
        const QByteArray bytes = co_await std::move(reading);
        if (holds()) {
            const DesktopCancelQuery cancelled = [holds] { return !holds(); };
            QCoro::Task<bool> saving = saveDesktopExcelExport(bytes, name, cancelled, std::move(chooser));
            saved = co_await std::move(saving);
        }
    } catch (...) {
        // Held back until finish() has been called, so a failed export ends its run as well.
        failure = std::current_exception();
    }
    if (run) {
        run->finish();
    }
    if (failure && holds()) {
        std::rethrow_exception(failure);
    }
    co_return saved &&holds() ? DesktopListExportOutcome::saved : DesktopListExportOutcome::stopped;
}
