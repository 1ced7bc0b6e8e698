/*
 * Takes an export from its definition to a saved workbook: ready the definition, build the bytes,
 * then ask for a place and save. exportSteps does this work and asks one stop query between the
 * steps. runDesktopListExport puts it between begin() and finish() of the run, which is held by a
 * QPointer because it may be destroyed during a wait.
 */
#include "core/export/desktop_list_export_runner.h"

#include "core/export/desktop_list_export_run.h"

namespace {

QCoro::Task<DesktopListExportOutcome> exportSteps(QPointer<DesktopListExportRun> run,
                                                  std::function<bool()> mayExport,
                                                  DesktopListExportPreparation prepare,
                                                  DesktopSaveLocationChooser chooser)
{
    const DesktopListExport::CancelQuery stopped = [run, mayExport] {
        return !run || run->isCancelRequested() || !mayExport();
    };
    QCoro::Task<std::optional<DesktopListExportDefinition>> prepared = prepare(stopped);
    std::optional<DesktopListExportDefinition> definition = co_await std::move(prepared);
    if (!definition || stopped()) {
        co_return DesktopListExportOutcome::stopped;
    }
    // Copied now, because the definition is moved into the build below and the save still needs
    // the name.
    const QString listName = definition->listName;
    // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
    const DesktopListExport::Progress onProgress = [run](qint64 rowsRead, qint64 total) {
        if (run) {
            run->reportProgress(rowsRead, total);
        }
    };
    QCoro::Task<std::optional<QByteArray>> build =
        DesktopListExport::build(std::move(*definition), stopped, onProgress);
    const std::optional<QByteArray> bytes = co_await std::move(build);
    if (!bytes || stopped()) {
        co_return DesktopListExportOutcome::stopped;
    }
    QCoro::Task<bool> save = saveDesktopExcelExport(*bytes, listName, stopped, std::move(chooser));
    const bool saved = co_await std::move(save);
    // A file already saved counts as saved even if a cancel came during the save. Otherwise false
    // covers two cases, and the stop query tells them apart: stopped when it says yes, dismissed
    // when it says no.
    if (saved) {
        co_return DesktopListExportOutcome::saved;
    }
    co_return stopped() ? DesktopListExportOutcome::stopped : DesktopListExportOutcome::dismissed;
}

// A named coroutine keeps the definition as its own parameter, so the task does not depend on the
// lambda that started it.
QCoro::Task<std::optional<DesktopListExportDefinition>>
readyDefinition(DesktopListExportDefinition definition)
{
    co_return definition;
}

} // namespace

QCoro::Task<DesktopListExportOutcome> runDesktopListExport(QPointer<DesktopListExportRun> run,
                                                           std::function<bool()> mayExport,
                                                           DesktopListExportPreparation prepare,
                                                           DesktopSaveLocationChooser chooser)
{
    // This has to come before begin(): a second export on a busy run leaves here without touching
    // the first one's text or finishing it. An empty mayExport is tested before the call, which
    // would throw.
    if (!run || run->isRunning() || !mayExport || !mayExport() || !prepare) {
        co_return DesktopListExportOutcome::stopped;
    }
    run->begin();
    std::exception_ptr failure;
    DesktopListExportOutcome outcome = DesktopListExportOutcome::stopped;
    try {
        QCoro::Task<DesktopListExportOutcome> steps =
            exportSteps(run, mayExport, std::move(prepare), std::move(chooser));
        outcome = co_await std::move(steps);
    } catch (...) {
        failure = std::current_exception();
    }
    // Read before finish(), which clears the request. A failure after a cancel is dropped, and
    // outcome then still has its starting value, stopped.
    const bool cancelled = !run || run->isCancelRequested();
    if (run) {
        run->finish();
    }
    if (failure && !cancelled) {
        std::rethrow_exception(failure);
    }
    co_return outcome;
}

QCoro::Task<DesktopListExportOutcome> runDesktopListExport(QPointer<DesktopListExportRun> run,
                                                           std::function<bool()> mayExport,
                                                           DesktopListExportDefinition definition,
                                                           DesktopSaveLocationChooser chooser)
{
    DesktopListExportPreparation prepare = [definition =
                                                std::move(definition)](DesktopListExport::CancelQuery) {
        return readyDefinition(definition);
    };
    return runDesktopListExport(std::move(run), std::move(mayExport), std::move(prepare), std::move(chooser));
}
