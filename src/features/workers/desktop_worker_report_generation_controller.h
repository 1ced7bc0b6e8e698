#pragma once

#include "core/change_notifier.h"
#include "features/workers/worker_management_report_generation_controller.h"

#include <QCoro/QCoroTask>

#include <optional>

// The report generation as the report preview page reads it, for the life of one report dialog.
class DesktopWorkerReportGenerationController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerReportGenerationController)

public:
    // Takes the generation over (a new one over the factory routes when none is given).
    explicit DesktopWorkerReportGenerationController(
        WorkerManagementReportGenerationController *inner = nullptr, QObject *parent = nullptr);
    ~DesktopWorkerReportGenerationController() override;

    WorkerManagementReportGenerationController *generation() const { return m_inner; }

    // The preview, the dictionaries and the projects side by side; done when all three are.
    QCoro::Task<void> load(QList<WorkerManagementAttendance> attendances);
    QCoro::Task<bool> retry(QList<WorkerManagementAttendance> attendances);
    QCoro::Task<WorkerManagementReportSubmitOutcome>
    submit(WorkerManagementLaborReport report, WorkerManagementReportGenerationController::Reload reload);

    std::optional<WorkerManagementLaborReport> preview() const;
    bool isPreviewLoading() const;
    std::optional<QString> previewErrorMessage() const;
    bool isSubmitting() const;
    std::optional<QString> submitError() const;
    const QList<WorkerManagementDictOption> &sceneTypes() const { return m_inner->sceneTypes(); }
    const QList<WorkerManagementDictOption> &workTypes() const { return m_inner->workTypes(); }
    const QList<WorkerManagementDictOption> &employmentTypes() const { return m_inner->employmentTypes(); }
    const QList<WorkerManagementDictOption> &skillLevels() const { return m_inner->skillLevels(); }
    std::optional<WorkerManagementProjectOption> projectOptionFor(const QString &projectId) const;

    // Stops listening and disposes the generation.
    void dispose() override;

private:
    static QCoro::Task<void> loadTogether(QCoro::Task<bool> preview, QCoro::Task<void> options,
                                          QCoro::Task<void> projects);

    WorkerManagementReportGenerationController *m_inner;
};
