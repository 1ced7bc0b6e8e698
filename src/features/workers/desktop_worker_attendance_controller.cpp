/*
 * Presents an inner controller's attendance page as desktop rows and adds a selection, a project
 * name cache and guarded audits. Loads, filters and paging become a query handed to the inner
 * controller, and its change signal comes back through delegateChanged, which drops the selection
 * while loading and tells this object's listeners. The selection lives in two members that change
 * together: a list of ids for the order and a hash of rows by id. An audit is checked against the
 * page held now, then run under the busy flag of the base class.
 */
#include "features/workers/desktop_worker_attendance_controller.h"

#include "features/workers/desktop_worker_list_state.h"

namespace {

WorkerManagementAttendanceAuditRequest attendanceRequestOf(const DesktopWorkerAttendanceDraft &draft)
{
    return WorkerManagementAttendanceAuditRequest(draft.attendanceId, draft.auditStatus,
                                                  draft.normalWorkHours, draft.overtimeWorkHours,
                                                  draft.auditRemark);
}

std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    // None, empty and blank text all end as none, and " ready " ends as "ready".
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

DesktopWorkerAttendanceController::DesktopWorkerAttendanceController(
    WorkerManagementAttendanceController *attendance,
    std::shared_ptr<const WorkerManagementRepository> projects, QObject *parent)
    : DesktopWorkerBusyNotifier(parent)
    , m_attendance(attendance ? attendance : new WorkerManagementAttendanceController(nullptr, this))
    , m_projects(projects ? std::move(projects) : std::make_shared<WorkerManagementRepository>())
{
    // Parenting it here makes Qt delete a handed-in controller together with this one; the default
    // one already has this parent.
    m_attendance->setParent(this);
    connect(m_attendance, &ChangeNotifier::changed, this,
            &DesktopWorkerAttendanceController::delegateChanged);
}

DesktopWorkerAttendanceController::~DesktopWorkerAttendanceController() = default;

void DesktopWorkerAttendanceController::delegateChanged()
{
    // Clears directly instead of through clearSelection, which would notify once more before the
    // call below.
    if (m_attendance->isLoading()) {
        m_selectedIds.clear();
        m_selectedRows.clear();
    }
    notifyListeners();
}

QList<DesktopWorkerAttendance> DesktopWorkerAttendanceController::attendances() const
{
    QList<DesktopWorkerAttendance> rows;
    if (const auto &data = m_attendance->pageState().data) {
        for (const WorkerManagementAttendance &record : data->rows) {
            rows.append(DesktopWorkerAttendance::fromRoot(record));
        }
    }
    return rows;
}

bool DesktopWorkerAttendanceController::isLoading() const
{
    return m_attendance->isLoading();
}

bool DesktopWorkerAttendanceController::hasError() const
{
    return desktopWorkerListHasError(m_attendance->pageState());
}

std::optional<QString> DesktopWorkerAttendanceController::errorMessage() const
{
    return desktopWorkerListErrorMessage(m_attendance->pageState());
}

qint64 DesktopWorkerAttendanceController::total() const
{
    return desktopWorkerListTotal(m_attendance->pageState());
}

int DesktopWorkerAttendanceController::page() const
{
    return m_attendance->query().pageNum;
}

DesktopWorkerAttendanceFilter DesktopWorkerAttendanceController::filter() const
{
    const WorkerManagementAttendanceQuery &query = m_attendance->query();
    // The query holds an unset choice as an empty string, the filter as none; applyFilter converts
    // the other way.
    const auto noneWhenEmpty = [](const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    DesktopWorkerAttendanceFilter filter;
    filter.workerName = query.workerNameSnapshot;
    filter.phone = query.phoneSnapshot;
    // A name in the query comes first; without it the id is looked up in the cache, and an unknown
    // id gives an empty name.
    filter.projectName = !query.projectNameSnapshot.isEmpty() ? query.projectNameSnapshot
                                                              : m_projectNames.value(query.projectId);
    filter.projectId = noneWhenEmpty(query.projectId);
    filter.attendanceStatus = noneWhenEmpty(query.attendanceStatus);
    filter.auditStatus = noneWhenEmpty(query.auditStatus);
    filter.reportStatus = noneWhenEmpty(query.reportStatus);
    filter.beginDate = query.beginTime.value_or(QString());
    filter.endDate = query.endTime.value_or(QString());
    return filter;
}

QCoro::Task<void> DesktopWorkerAttendanceController::load()
{
    // The size kept here replaces the one in a handed-in controller's query, so the first load
    // uses 10 unless setPage changed it.
    return m_attendance->loadPage(m_attendance->query().copyWith(1, m_pageSize));
}

QCoro::Task<void> DesktopWorkerAttendanceController::applyFilter(DesktopWorkerAttendanceFilter filter)
{
    clearSelection();
    // A new query, not a copy of the current one: a field the filter leaves blank is cleared,
    // which is what lets resetFilter pass an empty filter.
    WorkerManagementAttendanceQuery query;
    query.pageNum = 1;
    query.pageSize = m_pageSize;
    query.workerNameSnapshot = filter.workerName.trimmed();
    query.phoneSnapshot = filter.phone.trimmed();
    query.projectId = trimmedOrNone(filter.projectId).value_or(QString());
    query.projectNameSnapshot = filter.projectName.trimmed();
    query.attendanceStatus = trimmedOrNone(filter.attendanceStatus).value_or(QString());
    query.auditStatus = trimmedOrNone(filter.auditStatus).value_or(QString());
    query.reportStatus = trimmedOrNone(filter.reportStatus).value_or(QString());
    query.beginTime = trimmedOrNone(filter.beginDate);
    query.endTime = trimmedOrNone(filter.endDate);
    return m_attendance->loadPage(std::move(query));
}

QCoro::Task<void> DesktopWorkerAttendanceController::resetFilter()
{
    return applyFilter({});
}

QCoro::Task<void> DesktopWorkerAttendanceController::setPage(int page, int pageSize)
{
    // Compared before the new size is stored. Going from 10 to 20 rows while asking for page 3
    // loads page 1, since page 3 would now cover other rows.
    const bool resized = pageSize != m_pageSize;
    m_pageSize = pageSize;
    return m_attendance->loadPage(m_attendance->query().copyWith(resized ? 1 : page, pageSize));
}

QCoro::Task<void> DesktopWorkerAttendanceController::refresh()
{
    return m_attendance->refresh();
}

QCoro::Task<QList<WorkerManagementProjectOption>>
DesktopWorkerAttendanceController::loadProjectPage(QString keyword, int page)
{
    return runProjectPage(this, m_projects->api().getProjectOptions(std::move(keyword), page));
}

QCoro::Task<QList<WorkerManagementProjectOption>>
DesktopWorkerAttendanceController::runProjectPage(QPointer<DesktopWorkerAttendanceController> self,
                                                  QCoro::Task<QList<WorkerManagementProjectOption>> read)
{
    QList<WorkerManagementProjectOption> options = co_await std::move(read);
    // The controller may be destroyed while the read is pending. Then only the name cache update
    // is skipped; the caller still gets the options.
    if (self) {
        for (const WorkerManagementProjectOption &option : options) {
            self->m_projectNames.insert(option.projectId, option.projectName);
        }
    }
    co_return options;
}

QList<DesktopWorkerAttendance> DesktopWorkerAttendanceController::selectedAttendances() const
{
    QList<DesktopWorkerAttendance> rows;
    // Walks the id list because a QHash keeps no order of insertion.
    for (const QString &id : m_selectedIds) {
        rows.append(m_selectedRows.value(id));
    }
    return rows;
}

bool DesktopWorkerAttendanceController::canSelect(const DesktopWorkerAttendance &row) const
{
    // These tests concern the row alone, so they apply to the first tick too.
    if (row.projectId.value_or(QString()).trimmed().isEmpty() || row.workDate.trimmed().isEmpty() ||
        !row.canGenerateReport || row.reportStatus != QLatin1String("ready") ||
        row.attendanceStatus != QLatin1String("completed")) {
        return false;
    }
    if (m_selectedIds.isEmpty()) {
        return true;
    }
    // Later ticks are measured against the first. With project P1 on day D ticked, P1 on another
    // day and P2 on day D are both refused.
    const DesktopWorkerAttendance first = m_selectedRows.value(m_selectedIds.front());
    return first.projectId == row.projectId && first.workDate == row.workDate;
}

void DesktopWorkerAttendanceController::toggleSelection(const DesktopWorkerAttendance &row)
{
    if (isDisposed()) {
        return;
    }
    // Unticking comes before canSelect, so a ticked row can be removed whatever its newer state
    // says.
    if (m_selectedIds.contains(row.attendanceId)) {
        m_selectedIds.removeAll(row.attendanceId);
        m_selectedRows.remove(row.attendanceId);
    } else if (canSelect(row)) {
        m_selectedIds.append(row.attendanceId);
        m_selectedRows.insert(row.attendanceId, row);
    }
    notifyListeners();
}

void DesktopWorkerAttendanceController::clearSelection()
{
    if (m_selectedIds.isEmpty()) {
        return;
    }
    m_selectedIds.clear();
    m_selectedRows.clear();
    notifyListeners();
}

bool DesktopWorkerAttendanceController::isAuditing() const
{
    return isBusyFlagSet() || m_attendance->isActionRunning();
}

std::optional<QString> DesktopWorkerAttendanceController::actionErrorMessage() const
{
    return m_attendance->actionErrorMessage();
}

std::optional<QString> DesktopWorkerAttendanceController::refusalOf(const DesktopWorkerAttendanceDraft &draft)
{
    return attendanceRequestOf(draft).validate();
}

QCoro::Task<bool> DesktopWorkerAttendanceController::audit(DesktopWorkerAttendanceDraft draft)
{
    const AppLoadStatus status = m_attendance->pageState().status;
    bool auditable = false;
    // Looks the id up in the current page, so a draft from a page since replaced, or for a record
    // not completed, is refused without a request.
    for (const WorkerManagementAttendance &record : m_attendance->rows()) {
        if (record.attendanceId == draft.attendanceId &&
            record.attendanceStatus == QLatin1String("completed")) {
            auditable = true;
            break;
        }
    }
    if (isDisposed() || isAuditing() || status == AppLoadStatus::loading || status == AppLoadStatus::error ||
        !auditable) {
        return refused();
    }
    const WorkerManagementAttendanceAuditRequest request = attendanceRequestOf(draft);
    // runBusy notifies listeners before it calls the action; should one of them destroy the inner
    // controller, the closure answers false.
    QPointer<WorkerManagementAttendanceController> attendance = m_attendance;
    std::function<QCoro::Task<bool>()> action = [attendance, request] {
        return attendance ? attendance->auditAttendance(request) : refused();
    };
    // QCoro tasks start at once, so the flag is set before this returns and a second audit is
    // refused meanwhile.
    return runBusy(this, std::move(action));
}

void DesktopWorkerAttendanceController::resetActionState()
{
    m_attendance->resetActionState();
}

void DesktopWorkerAttendanceController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Disconnecting first keeps changes the inner controller tells while it is disposed from
    // reaching listeners here; the base is disposed last.
    disconnect(m_attendance, nullptr, this, nullptr);
    m_attendance->dispose();
    DesktopWorkerBusyNotifier::dispose();
}
