/*
 * Serves the entry applications from an inner member controller, which holds the page, the query,
 * the options and the action state; the getters read or convert these. Searches, page changes and
 * loads hand it a query, and each change it tells is passed on to this object's listeners. The
 * list and the options are separate reads with their own loading and error state. An audit becomes
 * one request, run under the base class's busy flag.
 */
#include "features/workers/desktop_worker_audit_controller.h"

#include "features/workers/desktop_worker_list_state.h"

namespace {

// Shared by refusalOf and audit, so a check made beforehand sees exactly the fields the audit
// sends.
WorkerManagementMemberAuditRequest memberAuditRequestOf(const DesktopWorkerAuditDraft &draft)
{
    return WorkerManagementMemberAuditRequest(draft.memberId, draft.auditStatus, draft.workType,
                                              draft.employmentType, draft.skillLevel, draft.normalUnitPrice,
                                              draft.projectScopeType, draft.projectIds, draft.auditRemark);
}

} // namespace

DesktopWorkerAuditController::DesktopWorkerAuditController(WorkerManagementMemberController *members,
                                                           QObject *parent)
    : DesktopWorkerBusyNotifier(parent)
    , m_members(members ? members
                        : new WorkerManagementMemberController(WorkerManagementMemberQuery{}, nullptr, this))
{
    // Gives a handed-in controller this parent, so Qt deletes it with this object.
    m_members->setParent(this);
    connect(m_members, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

DesktopWorkerAuditController::~DesktopWorkerAuditController() = default;

QList<DesktopWorkerAuditMember> DesktopWorkerAuditController::members() const
{
    QList<DesktopWorkerAuditMember> members;
    if (const auto &data = m_members->pageState().data) {
        for (const WorkerManagementMember &member : data->rows) {
            members.append(DesktopWorkerAuditMember::fromRoot(member));
        }
    }
    return members;
}

bool DesktopWorkerAuditController::isTargetedMemberRead() const
{
    // An id of only spaces counts as no member.
    return !m_members->query().memberId.trimmed().isEmpty();
}

bool DesktopWorkerAuditController::isLoading() const
{
    return m_members->isLoading();
}

bool DesktopWorkerAuditController::hasError() const
{
    return desktopWorkerListHasError(m_members->pageState());
}

std::optional<QString> DesktopWorkerAuditController::errorMessage() const
{
    return desktopWorkerListErrorMessage(m_members->pageState());
}

qint64 DesktopWorkerAuditController::total() const
{
    return desktopWorkerListTotal(m_members->pageState());
}

int DesktopWorkerAuditController::page() const
{
    return m_members->query().pageNum;
}

int DesktopWorkerAuditController::pageSize() const
{
    return m_members->query().pageSize;
}

QString DesktopWorkerAuditController::auditStatus() const
{
    return m_members->query().auditStatus;
}

QString DesktopWorkerAuditController::phone() const
{
    return m_members->query().phoneSnapshot;
}

QString DesktopWorkerAuditController::workerName() const
{
    return m_members->query().workerNameSnapshot;
}

std::optional<DesktopWorkerAuditOptions> DesktopWorkerAuditController::options() const
{
    const auto &data = m_members->optionsState().data;
    return data ? std::optional<DesktopWorkerAuditOptions>(DesktopWorkerAuditOptions::fromRoot(*data))
                : std::nullopt;
}

bool DesktopWorkerAuditController::isLoadingOptions() const
{
    return m_members->optionsState().isLoading();
}

bool DesktopWorkerAuditController::hasOptionsError() const
{
    return m_members->optionsState().status == AppLoadStatus::error;
}

std::optional<QString> DesktopWorkerAuditController::optionsErrorMessage() const
{
    const auto &error = m_members->optionsState().error;
    return error ? std::optional<QString>(error->message) : std::nullopt;
}

bool DesktopWorkerAuditController::isAuditing() const
{
    return isBusyFlagSet() || m_members->isActionRunning();
}

std::optional<QString> DesktopWorkerAuditController::actionErrorMessage() const
{
    return m_members->actionErrorMessage();
}

QCoro::Task<void> DesktopWorkerAuditController::load()
{
    // The query goes back unchanged, since the fresh one below would drop the member id and open
    // the whole list.
    if (isTargetedMemberRead()) {
        return m_members->loadPage(m_members->query());
    }
    // Replaces the whole query: after a search at 50 rows a page, this returns to page 1 with 10
    // rows and no filters.
    WorkerManagementMemberQuery query;
    query.pageNum = 1;
    query.pageSize = 10;
    return m_members->loadPage(std::move(query));
}

QCoro::Task<void> DesktopWorkerAuditController::refresh()
{
    return m_members->refresh();
}

QCoro::Task<void> DesktopWorkerAuditController::loadOptions()
{
    return m_members->loadOptions();
}

QCoro::Task<void> DesktopWorkerAuditController::setPage(int page, int pageSize)
{
    // The page asked for is kept even when the size changes: setPage(3, 20) at a size of 10 reads
    // page 3 of 20 rows.
    return m_members->loadPage(m_members->query().copyWith(page, pageSize));
}

QCoro::Task<void> DesktopWorkerAuditController::search(QString auditStatus, QString phone, QString workerName)
{
    // Starting from an empty query drops a targeted member id, so a later load takes the ordinary
    // path. Only the page size is carried over.
    WorkerManagementMemberQuery query;
    query.pageNum = 1;
    query.pageSize = m_members->query().pageSize;
    query.workerNameSnapshot = workerName.trimmed();
    query.phoneSnapshot = phone.trimmed();
    query.auditStatus = auditStatus;
    return m_members->loadPage(std::move(query));
}

std::optional<QString> DesktopWorkerAuditController::refusalOf(const DesktopWorkerAuditDraft &draft)
{
    return memberAuditRequestOf(draft).validate();
}

QCoro::Task<bool> DesktopWorkerAuditController::audit(DesktopWorkerAuditDraft draft)
{
    // Only disposal and a running audit are tested here; unlike the attendance audit, the member
    // need not be on the current page.
    if (isDisposed() || isAuditing()) {
        return refused();
    }
    const WorkerManagementMemberAuditRequest request = memberAuditRequestOf(draft);
    // runBusy notifies listeners before the action starts, so the pointer is tested when the
    // closure runs.
    QPointer<WorkerManagementMemberController> members = m_members;
    std::function<QCoro::Task<bool>()> action = [members, request] {
        return members ? members->auditMember(request) : refused();
    };
    return runBusy(this, std::move(action));
}

void DesktopWorkerAuditController::resetActionState()
{
    m_members->resetActionState();
}

void DesktopWorkerAuditController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // The connection is cut before the inner controller is disposed, so changes told during its
    // disposal are not passed on.
    disconnect(m_members, nullptr, this, nullptr);
    m_members->dispose();
    DesktopWorkerBusyNotifier::dispose();
}
