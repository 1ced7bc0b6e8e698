/*
 * Fronts a report generation controller for one dialog, forwarding calls and reducing its state to
 * plain flags, texts and optionals. load starts the preview, dictionary and project reads and
 * waits for all of them, while retry repeats the preview alone and leaves the other two as they
 * are. submit hands the report and the reload callback on unchanged. No state is kept here beyond
 * the inner pointer, so a getter gives what the inner controller holds at that moment, and its
 * change signal is passed on.
 */
#include "features/workers/desktop_worker_report_generation_controller.h"

DesktopWorkerReportGenerationController::DesktopWorkerReportGenerationController(
    WorkerManagementReportGenerationController *inner, QObject *parent)
    : ChangeNotifier(parent)
    , m_inner(inner ? inner : new WorkerManagementReportGenerationController(nullptr, nullptr, this))
{
    // The inner controller is deleted with this object from here on, wherever it was created.
    m_inner->setParent(this);
    connect(m_inner, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

DesktopWorkerReportGenerationController::~DesktopWorkerReportGenerationController() = default;

QCoro::Task<void> DesktopWorkerReportGenerationController::load(QList<WorkerManagementAttendance> attendances)
{
    // Each starts at once, so the three run side by side.
    QCoro::Task<bool> preview = m_inner->loadPreview(std::move(attendances));
    QCoro::Task<void> options = m_inner->loadOptions();
    QCoro::Task<void> projects = m_inner->loadProjectOptions();
    // The running tasks move into the coroutine's frame, which holds them until all three are
    // done.
    return loadTogether(std::move(preview), std::move(options), std::move(projects));
}

// Static, so the wait uses nothing of this object, which may go away with its dialog in the
// meantime.
QCoro::Task<void> DesktopWorkerReportGenerationController::loadTogether(QCoro::Task<bool> preview,
                                                                        QCoro::Task<void> options,
                                                                        QCoro::Task<void> projects)
{
    // Awaiting in turn adds no time, as the reads are already running: if they take 3, 1 and 2
    // seconds, the whole wait is 3. The preview's bool is dropped here; its outcome is read
    // through preview and previewErrorMessage.
    co_await std::move(preview);
    co_await std::move(options);
    co_await std::move(projects);
}

QCoro::Task<bool>
DesktopWorkerReportGenerationController::retry(QList<WorkerManagementAttendance> attendances)
{
    // Here the bool does reach the caller, unlike in load.
    return m_inner->loadPreview(std::move(attendances));
}

QCoro::Task<WorkerManagementReportSubmitOutcome>
DesktopWorkerReportGenerationController::submit(WorkerManagementLaborReport report,
                                                WorkerManagementReportGenerationController::Reload reload)
{
    return m_inner->submit(std::move(report), std::move(reload));
}

std::optional<WorkerManagementLaborReport> DesktopWorkerReportGenerationController::preview() const
{
    // Handed out by value, so a caller can edit its report and pass it to submit without touching
    // the preview held inside.
    return m_inner->preview().data;
}

bool DesktopWorkerReportGenerationController::isPreviewLoading() const
{
    return m_inner->preview().isLoading();
}

std::optional<QString> DesktopWorkerReportGenerationController::previewErrorMessage() const
{
    const auto &error = m_inner->preview().error;
    return error ? std::optional<QString>(error->message) : std::nullopt;
}

bool DesktopWorkerReportGenerationController::isSubmitting() const
{
    // Only the submitting status counts, so the flag falls once a submission has ended, whether it
    // succeeded or failed.
    return m_inner->submitStatus() == WorkerManagementReportSubmitStatus::submitting;
}

std::optional<QString> DesktopWorkerReportGenerationController::submitError() const
{
    const auto &error = m_inner->submitError();
    return error ? std::optional<QString>(error->message) : std::nullopt;
}

std::optional<WorkerManagementProjectOption>
DesktopWorkerReportGenerationController::projectOptionFor(const QString &projectId) const
{
    return m_inner->projectOptionFor(projectId);
}

void DesktopWorkerReportGenerationController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // The connection is cut first, so disposing the inner controller triggers no notification from
    // this object.
    disconnect(m_inner, nullptr, this, nullptr);
    m_inner->dispose();
    ChangeNotifier::dispose();
}
