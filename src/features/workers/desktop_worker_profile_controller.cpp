/*
 * Presents the approved workers held by a member controller to the desktop page and runs two edits
 * on them, leave and profile update. The list, query, options and action error live in the member
 * controller; this class converts them on each read, passes the change signal on, and of the list
 * state keeps only the page size itself. Paging and filtering go through loadPage with a new
 * query. An edit needs a loaded page that holds the member, and a profile update also needs
 * finished options; both then run through runBusy.
 */
#include "features/workers/desktop_worker_profile_controller.h"

#include "features/workers/desktop_worker_list_state.h"

namespace {

const QString approvedStatus = QStringLiteral("approved");

// The starting query of a controller created here. load and setPage work from the current query,
// so its approved status carries over; a controller that was passed in keeps its own query until
// applyFilter replaces it.
WorkerManagementMemberQuery approvedProfiles()
{
    WorkerManagementMemberQuery query;
    query.pageNum = 1;
    query.pageSize = 10;
    query.auditStatus = approvedStatus;
    return query;
}

} // namespace

DesktopWorkerProfileController::DesktopWorkerProfileController(WorkerManagementMemberController *members,
                                                               QObject *parent)
    : DesktopWorkerBusyNotifier(parent)
    , m_members(members ? members : new WorkerManagementMemberController(approvedProfiles(), nullptr, this))
{
    // Ownership moves here even when the controller came with another parent.
    m_members->setParent(this);
    connect(m_members, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

DesktopWorkerProfileController::~DesktopWorkerProfileController() = default;

QList<DesktopWorkerProfile> DesktopWorkerProfileController::profiles() const
{
    QList<DesktopWorkerProfile> profiles;
    if (const auto &data = m_members->pageState().data) {
        for (const WorkerManagementMember &member : data->rows) {
            profiles.append(DesktopWorkerProfile::fromRoot(member));
        }
    }
    return profiles;
}

DesktopWorkerProfileFilter DesktopWorkerProfileController::filter() const
{
    const WorkerManagementMemberQuery &query = m_members->query();
    // Filled by position, so the order must follow the fields of DesktopWorkerProfileFilter. After
    // applyFilter these are the trimmed texts, not the ones typed.
    return {query.memberId, query.workerNameSnapshot, query.phoneSnapshot};
}

bool DesktopWorkerProfileController::isLoading() const
{
    return m_members->isLoading();
}

bool DesktopWorkerProfileController::hasError() const
{
    return desktopWorkerListHasError(m_members->pageState());
}

std::optional<QString> DesktopWorkerProfileController::errorMessage() const
{
    return desktopWorkerListErrorMessage(m_members->pageState());
}

qint64 DesktopWorkerProfileController::total() const
{
    return desktopWorkerListTotal(m_members->pageState());
}

int DesktopWorkerProfileController::page() const
{
    return m_members->query().pageNum;
}

std::optional<DesktopWorkerAuditOptions> DesktopWorkerProfileController::options() const
{
    const auto &data = m_members->optionsState().data;
    return data ? std::optional<DesktopWorkerAuditOptions>(DesktopWorkerAuditOptions::fromRoot(*data))
                : std::nullopt;
}

bool DesktopWorkerProfileController::isLoadingOptions() const
{
    return m_members->optionsState().isLoading();
}

bool DesktopWorkerProfileController::hasOptionsError() const
{
    return m_members->optionsState().status == AppLoadStatus::error;
}

std::optional<QString> DesktopWorkerProfileController::optionsErrorMessage() const
{
    const auto &error = m_members->optionsState().error;
    return error ? std::optional<QString>(error->message) : std::nullopt;
}

bool DesktopWorkerProfileController::isSaving() const
{
    // Two sources count: the busy flag of this object, and an action started directly on the
    // member controller, which memberController() hands out.
    return isBusyFlagSet() || m_members->isActionRunning();
}

std::optional<QString> DesktopWorkerProfileController::actionErrorMessage() const
{
    return m_members->actionErrorMessage();
}

// Ids are compared exactly, so a caller has to trim first. A member on another page is refused
// even if approved, because only the current rows are searched.
bool DesktopWorkerProfileController::canEditProfile(const QString &memberId) const
{
    const AppLoadStatus status = m_members->pageState().status;
    if (status == AppLoadStatus::loading || status == AppLoadStatus::error) {
        return false;
    }
    for (const WorkerManagementMember &member : m_members->rows()) {
        // The status is tested again because the query of a controller that was passed in need not
        // be limited to approved workers.
        if (member.memberId == memberId && member.auditStatus == approvedStatus) {
            return true;
        }
    }
    return false;
}

QString DesktopWorkerProfileController::workTypeLabel(const std::optional<QString> &code) const
{
    const auto &data = m_members->optionsState().data;
    // Until the options are there, the lookup runs on an empty list, so a code is shown as itself
    // and turns into its label once they arrive.
    return workerManagementDictLabel(data ? data->workTypes : QList<WorkerManagementDictOption>(), code);
}

QString DesktopWorkerProfileController::employmentTypeLabel(const std::optional<QString> &code) const
{
    const auto &data = m_members->optionsState().data;
    return workerManagementDictLabel(data ? data->employmentTypes : QList<WorkerManagementDictOption>(),
                                     code);
}

QString DesktopWorkerProfileController::skillLevelLabel(const std::optional<QString> &code) const
{
    const auto &data = m_members->optionsState().data;
    return workerManagementDictLabel(data ? data->skillLevels : QList<WorkerManagementDictOption>(), code);
}

QCoro::Task<void> DesktopWorkerProfileController::load()
{
    // Resets the kept size too: after setPage(3, 50), load reads page 1 of 10, and a later
    // applyFilter also asks for 10 rows.
    m_pageSize = 10;
    return m_members->loadPage(m_members->query().copyWith(1, 10));
}

QCoro::Task<void> DesktopWorkerProfileController::setPage(int page, int pageSize)
{
    // Kept before the read starts and whatever its outcome, so after a failed read applyFilter
    // still uses the new size.
    m_pageSize = pageSize;
    return m_members->loadPage(m_members->query().copyWith(page, pageSize));
}

QCoro::Task<void> DesktopWorkerProfileController::applyFilter(DesktopWorkerProfileFilter filter)
{
    // Built anew instead of copied from the current query, so a criterion not set here falls back
    // to its default. A member id typed as " 17 " is searched as "17".
    WorkerManagementMemberQuery query;
    query.pageNum = 1;
    query.pageSize = m_pageSize;
    query.memberId = filter.memberId.trimmed();
    query.workerNameSnapshot = filter.workerName.trimmed();
    query.phoneSnapshot = filter.phone.trimmed();
    query.auditStatus = approvedStatus;
    return m_members->loadPage(std::move(query));
}

QCoro::Task<void> DesktopWorkerProfileController::resetFilter()
{
    // Goes through applyFilter, not load, so the page size chosen with setPage survives the reset.
    return applyFilter({});
}

QCoro::Task<void> DesktopWorkerProfileController::refresh()
{
    return m_members->refresh();
}

QCoro::Task<void> DesktopWorkerProfileController::loadOptions()
{
    return m_members->loadOptions();
}

QCoro::Task<QList<DesktopWorkerAuditProjectOption>>
DesktopWorkerProfileController::loadProjectPage(QString keyword, int page) const
{
    // This method is not a coroutine: the read is requested here, and the static helper only
    // converts its result, so nothing of this object is needed after the wait.
    return desktopProjectPage(m_members->loadProjectPage(std::move(keyword), page));
}

QCoro::Task<QList<DesktopWorkerAuditProjectOption>>
DesktopWorkerProfileController::desktopProjectPage(QCoro::Task<QList<WorkerManagementProjectOption>> read)
{
    // A read that fails throws here, and the failure passes on to whoever awaits the converted
    // page.
    const QList<WorkerManagementProjectOption> options = co_await std::move(read);
    QList<DesktopWorkerAuditProjectOption> converted;
    for (const WorkerManagementProjectOption &option : options) {
        converted.append(DesktopWorkerAuditProjectOption::fromRoot(option));
    }
    co_return converted;
}

QCoro::Task<bool> DesktopWorkerProfileController::leave(DesktopWorkerLeaveDraft draft)
{
    // isSaving covers both edits, so a leave is refused while a profile update runs, and the
    // reverse.
    if (isDisposed() || isSaving() || !canEditProfile(draft.memberId.trimmed())) {
        return refused();
    }
    const WorkerManagementMemberLeaveRequest request(draft.memberId.trimmed(), draft.leaveReason.trimmed());
    // The action captures a guarded pointer and a copy of the request, so it depends on neither
    // the draft nor this object. If the member controller is deleted before it runs, it ends as
    // refused.
    QPointer<WorkerManagementMemberController> members = m_members;
    std::function<QCoro::Task<bool>()> action = [members, request] {
        return members ? members->leaveMember(request) : refused();
    };
    return runBusy(this, std::move(action));
}

QCoro::Task<bool> DesktopWorkerProfileController::updateProfile(DesktopWorkerProfileDraft draft)
{
    const AppLoadStatus options = m_members->optionsState().status;
    // Empty counts as ready, because the options were read and merely hold nothing; options never
    // loaded, loading or failed do not.
    const bool optionsReady = options == AppLoadStatus::content || options == AppLoadStatus::empty;
    if (isDisposed() || isSaving() || !optionsReady || !canEditProfile(draft.memberId.trimmed())) {
        return refused();
    }
    // The arguments are positional and several are codes, so keep them in step with the request's
    // constructor.
    const WorkerManagementMemberProfileRequest request(draft.memberId, draft.workType, draft.employmentType,
                                                       draft.skillLevel, draft.normalUnitPrice,
                                                       draft.projectScopeType, draft.projectIds);
    QPointer<WorkerManagementMemberController> members = m_members;
    std::function<QCoro::Task<bool>()> action = [members, request] {
        return members ? members->updateMemberProfile(request) : refused();
    };
    return runBusy(this, std::move(action));
}

void DesktopWorkerProfileController::resetActionState()
{
    m_members->resetActionState();
}

void DesktopWorkerProfileController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Disconnecting comes before disposing the member controller, so its last signals are not
    // passed on, and the base class is disposed last. The check above makes a second call do
    // nothing.
    disconnect(m_members, nullptr, this, nullptr);
    m_members->dispose();
    DesktopWorkerBusyNotifier::dispose();
}
