#pragma once

#include "core/change_notifier.h"
#include "core/list/desktop_list_controller_base.h"
#include "core/state/app_load_state.h"
#include "features/workers/worker_management_gateways.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

enum class WorkerManagementReportSubmitStatus
{
    idle,
    submitting,
    succeeded,
    failed,
    // The outcome of a send is unknown: the report is never sent again from this preview.
    reconciliationRequired,
    // The service refused and a source can no longer be reported.
    blocked,
};

enum class WorkerManagementReportSubmitOutcome
{
    success,
    // The send failed, yet the re-read shows every source linked to a report.
    reconciledAsSubmitted,
    failed,
    reconciliationRequired,
    blocked,
};

// A day's attendance of one project turned into a labour report: the chosen records checked, the
// service's preview for them, the dictionaries and projects the report page shows, and a submit that
// sends the edited report at most once. When a send ends without a known outcome it stops for good and
// decides from a fresh read of the records whether the report was made.
class WorkerManagementReportGenerationController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerManagementReportGenerationController)

public:
    // Refreshes the attendance list and gives its current records; its owner holds what it reads by
    // guarded pointers.
    using Reload = std::function<QCoro::Task<QList<WorkerManagementAttendance>>()>;

    // The factory routes over the management client for both when none are given.
    explicit WorkerManagementReportGenerationController(
        std::shared_ptr<const WorkerManagementLaborReportGateway> previews = nullptr,
        std::shared_ptr<const WorkerManagementMemberGateway> options = nullptr, QObject *parent = nullptr);
    ~WorkerManagementReportGenerationController() override;

    // Loading and failures hold no report.
    const AppLoadState<WorkerManagementLaborReport> &preview() const { return m_preview; }
    WorkerManagementReportSubmitStatus submitStatus() const { return m_submitStatus; }
    const std::optional<AppError> &submitError() const { return m_submitError; }
    // The trimmed ids the current preview was made for.
    const QStringList &previewAttendanceIds() const { return m_previewAttendanceIds; }
    const AppLoadState<bool> &optionsState() const { return m_options; }
    const AppLoadState<QList<WorkerManagementProjectOption>> &projectOptionsState() const
    {
        return m_projectOptions;
    }
    const QList<WorkerManagementDictOption> &sceneTypes() const { return m_sceneTypes; }
    const QList<WorkerManagementDictOption> &workTypes() const { return m_workTypes; }
    const QList<WorkerManagementDictOption> &employmentTypes() const { return m_employmentTypes; }
    const QList<WorkerManagementDictOption> &skillLevels() const { return m_skillLevels; }

    // The first message the chosen records, in the order chosen, break; none when they may make one
    // report.
    static std::optional<QString> validateSelection(const QList<WorkerManagementAttendance> &attendances);

    // True when a preview for exactly these records is now shown; a later call supersedes it.
    QCoro::Task<bool> loadPreview(QList<WorkerManagementAttendance> attendances);
    // The four dictionaries; nothing while they load; never fails.
    QCoro::Task<void> loadOptions();
    // The first page of selectable projects; nothing while it loads; never fails.
    QCoro::Task<void> loadProjectOptions();
    std::optional<WorkerManagementProjectOption> projectOptionFor(const QString &projectId) const;
    // Sends the edited report of the current preview once.
    QCoro::Task<WorkerManagementReportSubmitOutcome> submit(WorkerManagementLaborReport report,
                                                            Reload reload);

    void dispose() override;

private:
    void failSubmit(const QString &message);
    bool preservesPreviewIdentity(const WorkerManagementLaborReport &report) const;
    bool allSourcesLinked(const QList<WorkerManagementAttendance> &records) const;
    bool hasInvalidatedSource(const QList<WorkerManagementAttendance> &records) const;

    static QCoro::Task<bool> runPreview(QPointer<WorkerManagementReportGenerationController> self,
                                        std::shared_ptr<const WorkerManagementLaborReportGateway> previews,
                                        WorkerManagementAttendance first,
                                        WorkerManagementLaborReportPreviewRequest request, quint64 stamp);
    static QCoro::Task<void> runOptions(QPointer<WorkerManagementReportGenerationController> self,
                                        std::shared_ptr<const WorkerManagementMemberGateway> options);
    static QCoro::Task<void> runProjectOptions(QPointer<WorkerManagementReportGenerationController> self,
                                               std::shared_ptr<const WorkerManagementMemberGateway> options);
    static QCoro::Task<WorkerManagementReportSubmitOutcome>
    runSubmit(QPointer<WorkerManagementReportGenerationController> self,
              std::shared_ptr<const WorkerManagementLaborReportGateway> previews,
              WorkerManagementLaborReportSubmitRequest request, Reload reload);

    std::shared_ptr<const WorkerManagementLaborReportGateway> m_previews;
    std::shared_ptr<const WorkerManagementMemberGateway> m_optionReads;
    AppLoadState<WorkerManagementLaborReport> m_preview;
    WorkerManagementReportSubmitStatus m_submitStatus = WorkerManagementReportSubmitStatus::idle;
    std::optional<AppError> m_submitError;
    QStringList m_previewAttendanceIds;
    AppLoadState<bool> m_options;
    AppLoadState<QList<WorkerManagementProjectOption>> m_projectOptions;
    QList<WorkerManagementDictOption> m_sceneTypes;
    QList<WorkerManagementDictOption> m_workTypes;
    QList<WorkerManagementDictOption> m_employmentTypes;
    QList<WorkerManagementDictOption> m_skillLevels;
    DesktopRequestStamp m_previewStamp;
};

// Whether a failure leaves the outcome of a send unknown: an ApiException whose cause is a transport
// failure of a time-out, a broken connection or an unclassified kind. A refused certificate, an HTTP
// error answer, a cancellation and every envelope or format failure are known outcomes.
bool isUncertainWorkerTransportFailure(const std::exception_ptr &failure);
