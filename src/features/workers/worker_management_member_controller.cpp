/*
 * Serves one member list together with the options its forms need and the actions on its members.
 * Page reads go straight to the gateway, while an options load sets the loading state, starts its
 * reads at once and publishes one combined result. Each action pairs its request's validation
 * message with a deferred gateway call and hands both to the base's runAction. Work that awaits
 * gets the gateway as a shared pointer, and the options load holds the controller weakly, so the
 * controller may go while a read is pending.
 */
#include "features/workers/worker_management_member_controller.h"

#include "core/async/completed_task.h"
#include "features/workers/worker_management_repository.h"

namespace {

// Awaits a started read, keeping the first failure of the run.
template <typename T>
QCoro::Task<void> awaitMemberOptionRead(QCoro::Task<T> read, T *into, std::exception_ptr *failure)
{
    // The exception is stored rather than let out, so a failing read can't make the caller leave
    // its frame while other reads still hold pointers into it.
    try {
        *into = co_await std::move(read);
    } catch (...) {
        if (!*failure) {
            *failure = std::current_exception();
        }
    }
}

} // namespace

WorkerManagementMemberController::WorkerManagementMemberController(
    WorkerManagementMemberQuery query, std::shared_ptr<const WorkerManagementMemberGateway> gateway,
    QObject *parent)
    : WorkerManagementMemberListController(query.copyWith(1), parent)
    , m_gateway(gateway ? std::move(gateway) : std::make_shared<WorkerManagementRepository>())
{}

WorkerManagementMemberController::~WorkerManagementMemberController() = default;

QCoro::Task<WorkerManagementMemberListController::Page>
WorkerManagementMemberController::readPage(WorkerManagementMemberQuery query)
{
    return m_gateway->getMemberPage(std::move(query));
}

QCoro::Task<void> WorkerManagementMemberController::loadOptions()
{
    // A second call during a load returns a finished task at once; it doesn't wait for the load
    // already running.
    if (isDisposed() || m_options.isLoading()) {
        return completedTask();
    }
    m_options = AppLoadState<WorkerManagementMemberOptions>::loading(m_options.data);
    notifyListeners();
    return runOptionsLoad(this, m_gateway);
}

QCoro::Task<void>
WorkerManagementMemberController::runOptionsLoad(QPointer<WorkerManagementMemberController> self,
                                                 std::shared_ptr<const WorkerManagementMemberGateway> gateway)
{
    // These two locals live in the coroutine frame and the reads write to them through pointers,
    // so every read must be awaited before this coroutine returns.
    WorkerManagementMemberOptions options;
    std::exception_ptr failure;
    // The four reads run side by side; each is awaited, so none outlives the load.
    QCoro::Task<void> workTypes = awaitMemberOptionRead(
        gateway->getDictOptions(QStringLiteral("erp_price_work_type")), &options.workTypes, &failure);
    QCoro::Task<void> employmentTypes = awaitMemberOptionRead(
        gateway->getDictOptions(QStringLiteral("erp_employment_type")), &options.employmentTypes, &failure);
    QCoro::Task<void> skillLevels = awaitMemberOptionRead(
        gateway->getDictOptions(QStringLiteral("erp_skill_level")), &options.skillLevels, &failure);
    QCoro::Task<void> projects =
        awaitMemberOptionRead(gateway->getProjectOptions(QString(), 1), &options.projects, &failure);
    co_await std::move(workTypes);
    co_await std::move(employmentTypes);
    co_await std::move(skillLevels);
    co_await std::move(projects);
    // Checked after the last await, because the controller may have been deleted or disposed
    // meanwhile; self must not be used before this.
    if (!self || self->isDisposed()) {
        co_return;
    }
    // One failed read discards the whole batch, so the lists are not a mix of old and new.
    if (failure) {
        self->m_options = AppLoadState<WorkerManagementMemberOptions>::failure(AppError::from(failure),
                                                                               self->m_options.data);
    } else {
        // A reply of 60 projects is cut to the first 50; a shorter one stays as it is.
        options.projects = options.projects.mid(0, 50);
        self->m_options = AppLoadState<WorkerManagementMemberOptions>::content(std::move(options));
    }
    self->notifyListeners();
}

QCoro::Task<QList<WorkerManagementProjectOption>>
WorkerManagementMemberController::loadProjectPage(QString keyword, int page) const
{
    return m_gateway->getProjectOptions(std::move(keyword), page);
}

QCoro::Task<bool> WorkerManagementMemberController::auditMember(WorkerManagementMemberAuditRequest request)
{
    std::optional<QString> validation = request.validate();
    std::shared_ptr<const WorkerManagementMemberGateway> gateway = m_gateway;
    // The lambda owns copies of the gateway and the request, so the call needs nothing from this
    // controller when it is run later.
    std::function<QCoro::Task<void>()> call = [gateway, request] { return gateway->auditMember(request); };
    return runAction(this, std::move(call), std::move(validation));
}

QCoro::Task<bool> WorkerManagementMemberController::leaveMember(WorkerManagementMemberLeaveRequest request)
{
    std::optional<QString> validation = request.validate();
    std::shared_ptr<const WorkerManagementMemberGateway> gateway = m_gateway;
    std::function<QCoro::Task<void>()> call = [gateway, request] { return gateway->leaveMember(request); };
    return runAction(this, std::move(call), std::move(validation));
}

QCoro::Task<bool>
WorkerManagementMemberController::updateMemberProfile(WorkerManagementMemberProfileRequest request)
{
    std::optional<QString> validation = request.validate();
    std::shared_ptr<const WorkerManagementMemberGateway> gateway = m_gateway;
    std::function<QCoro::Task<void>()> call = [gateway, request] {
        return gateway->updateMemberProfile(request);
    };
    return runAction(this, std::move(call), std::move(validation));
}
