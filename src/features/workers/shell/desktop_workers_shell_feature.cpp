#include "features/workers/shell/desktop_workers_shell_feature.h"

#include "core/net/api_operations.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/desktop_feature_ranks.h"
#include "features/workers/desktop_worker_attendance_controller.h"
#include "features/workers/desktop_worker_audit_controller.h"
#include "features/workers/desktop_worker_management_controller.h"
#include "features/workers/desktop_worker_profile_controller.h"
#include "features/workers/shell/desktop_worker_notice_member_audit.h"
#include "features/workers/worker_management_repository.h"
#include "shell/main/desktop_shell_state.h"

namespace {

WorkerManagementMemberQuery firstPageOfTen(QString auditStatus = {})
{
    WorkerManagementMemberQuery query;
    query.pageNum = 1;
    query.pageSize = 10;
    query.auditStatus = std::move(auditStatus);
    return query;
}

// The console of a factory shell; an av shell keeps the stand-in until its adapters exist.
DesktopWorkerConsoleAccess *createWorkerConsole(DesktopShellState &state, QObject *parent)
{
    if (state.isAv()) {
        return nullptr;
    }
    return new DesktopWorkerManagementController(
        new WorkerManagementConsoleController(DesktopWorkersShellFeature::repositoryOf(state)), parent);
}

// The av member reader refuses a query of one member, so an av shell keeps the stand-in.
DesktopWorkerMemberAudit *createNoticeAudit(DesktopShellState &state, const QString &memberId,
                                            QObject *parent)
{
    if (state.isAv()) {
        return nullptr;
    }
    return new DesktopWorkerNoticeMemberAudit(DesktopWorkersShellFeature::repositoryOf(state), memberId,
                                              parent);
}

} // namespace

std::shared_ptr<const WorkerManagementRepository>
DesktopWorkersShellFeature::repositoryOf(DesktopShellState &state)
{
    return std::make_shared<const WorkerManagementRepository>(
        WorkerManagementApi(ApiOperations::of(state.client(), state.scope())));
}

DesktopWorkersShellFeature::DesktopWorkersShellFeature(DesktopShellState &state)
    : m_state(&state)
    , m_management(qobject_cast<DesktopWorkerManagementController *>(state.workerConsole()))
{
    const std::shared_ptr<const WorkerManagementRepository> repository = repositoryOf(state);
    if (m_management) {
        connect(m_management, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    }
    m_managementContext = new DesktopWorkspaceContextController(this);
    m_profiles = new DesktopWorkerProfileController(
        new WorkerManagementMemberController(firstPageOfTen(QStringLiteral("approved")), repository), this);
    connect(m_profiles, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_audits = new DesktopWorkerAuditController(
        new WorkerManagementMemberController(firstPageOfTen(), repository), this);
    connect(m_audits, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_attendance = new DesktopWorkerAttendanceController(new WorkerManagementAttendanceController(repository),
                                                         repository, this);
    connect(m_attendance, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
}

DesktopWorkerManagementController *DesktopWorkersShellFeature::management() const
{
    return m_management;
}

DesktopWorkersShellFeature::~DesktopWorkersShellFeature()
{
    dispose();
}

void DesktopWorkersShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerModule(
        {QStringLiteral("workers"), DesktopFeatureRanks::workers.creation,
         DesktopFeatureRanks::workers.release, [](DesktopShellState &state) -> DesktopShellFeature * {
             return state.isAv() ? nullptr : new DesktopWorkersShellFeature(state);
         }});
    DesktopWorkerConsoleAccess::setFactory(&createWorkerConsole);
    DesktopWorkerMemberAudit::setFactory(&createNoticeAudit);
}

void DesktopWorkersShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    // The console, its context, then the profiles, the audits and the attendance.
    if (m_management) {
        disconnect(m_management, nullptr, m_state, nullptr);
        m_management->dispose();
    }
    m_managementContext->dispose();
    for (ChangeNotifier *controller :
         std::initializer_list<ChangeNotifier *>{m_profiles, m_audits, m_attendance}) {
        disconnect(controller, nullptr, m_state, nullptr);
        controller->dispose();
    }
}
