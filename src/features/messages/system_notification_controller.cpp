/*
 * Keeps the list of work notices, reads it page by page and sends read marks and approval actions
 * through the repository. A list load takes a serial and a copy of the filters from startPageLoad;
 * a newer load or a disposal makes the older one drop its result. A loaded page then goes through
 * hydrate, which reads the detail of pending notices that show no approval action yet. The summary
 * has its own serial in m_summary, because writes outdate the counts without outdating the list.
 * After an await the coroutines check a QPointer to the controller before touching members, and
 * they hold their own pointer to the repository so that it outlives the controller.
 */
#include "features/messages/system_notification_controller.h"

#include "core/net/api_client.h"
#include "core/state/workbench_summary_sync.h"
#include "features/approvals/todo/apis/todo_api.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

namespace {

// The notice as read locally.

void logFailure(const QString &what, const std::exception_ptr &failure)
{
    // Without noquote, QDebug would put the text in quotes and escape its special characters.
    qWarning().noquote() << QStringLiteral("[SystemNotificationController] ") + what +
                                failureListText(failure);
}

// Takes the pointer by value, so the coroutine frame keeps the repository alive during the read. A
// failure becomes an empty optional, which lets the callers go on to the page read.
QCoro::Task<std::optional<WorkNoticeSummary>>
readSummaryQuietly(std::shared_ptr<const WorkNoticeRepository> repository)
{
    try {
        co_return co_await repository->summary();
    } catch (...) {
        // A missing summary never fails a load; the list shows the last one.
        logFailure(QStringLiteral("summary unavailable: "), std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace

// An empty repository pointer or an empty reader is replaced by a default, so the coroutines use
// both without a null check.
SystemNotificationController::SystemNotificationController(
    std::shared_ptr<const WorkNoticeRepository> repository, ApprovalTaskDetailReader taskDetail,
    QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(repository ? std::move(repository) : std::make_shared<const WorkNoticeRepository>())
    , m_taskDetail(taskDetail ? std::move(taskDetail) : ApprovalTaskDetailReader(&readTaskDetailOfManagement))
{}

SystemNotificationController::~SystemNotificationController() = default;

QCoro::Task<TaskDetailVo> SystemNotificationController::readTaskDetailOfManagement(QString taskId)
{
    const TodoApi api = TodoApi::of(ApiClient::forRealm());
    co_return co_await api.getTaskDetail(std::move(taskId));
}

// Returns a copy, so the result stays valid when the list is replaced or a row is removed. An
// empty optional means the notice is not among the loaded rows.
std::optional<WorkNoticeItem> SystemNotificationController::itemById(const QString &noticeId) const
{
    for (const WorkNoticeItem &item : m_items) {
        if (item.noticeId == noticeId) {
            return item;
        }
    }
    return std::nullopt;
}

// Raising the serial is what cancels the loads before it: if a load with serial 4 is still waiting
// and a refresh takes 5, isCurrent(4) turns false and the first load leaves the list alone. The
// filters are copied along, so a page is requested and filtered with the same values even if the
// selection changes meanwhile.
SystemNotificationController::PageLoad SystemNotificationController::startPageLoad()
{
    return PageLoad{++m_listSerial, m_filter, m_typeFilter, m_businessTypeFilters};
}

// Reads members, so after an await the caller must test its QPointer first.
bool SystemNotificationController::isCurrent(quint64 serial) const
{
    return !isDisposed() && serial == m_listSerial;
}

// Page 0 with m_hasMore set means nothing is loaded yet. If the first page then fails, loadMore
// asks for page 0 + 1 = 1, and takePage puts that page in place instead of appending it.
void SystemNotificationController::resetList()
{
    m_items.clear();
    m_page = 0;
    m_total = 0;
    m_hasMore = true;
}

// Only the pending filter drops rows here; under the other filters the service's rows are shown as
// they came. A pending page may therefore end up shorter than what the service sent, or even
// empty.
QList<WorkNoticeItem> SystemNotificationController::visibleItems(const QList<WorkNoticeItem> &notices,
                                                                 WorkNoticeFilter filter)
{
    if (filter != WorkNoticeFilter::pending) {
        return notices;
    }
    QList<WorkNoticeItem> visible;
    for (const WorkNoticeItem &notice : notices) {
        if (notice.isVisibleInPendingFilter()) {
            visible.append(notice);
        }
    }
    return visible;
}

// Page 1 replaces the list and later pages are appended. Call it only after isCurrent has
// confirmed the load, as it does not check the serial itself.
void SystemNotificationController::takePage(const WorkNoticePageResult &result, const PageLoad &load,
                                            int page)
{
    if (page > 1) {
        m_items.append(visibleItems(result.items, load.filter));
    } else {
        m_items = visibleItems(result.items, load.filter);
    }
    m_page = page;
    // With a page size of 20 and a total of 45, page 2 gives 40 < 45, so there is more, and page 3
    // gives 60, which ends the paging. An empty page ends it too, whatever the total says. The
    // product is taken in 64 bits so that a high page number cannot overflow.
    m_total = result.total;
    // Paging counts the service's rows, not the notices the pending filter keeps.
    m_hasMore = !result.items.isEmpty() && qint64(page) * pageSize < result.total;
}

// Works only on its arguments, which the coroutine frame owns, so the read can finish after the
// controller is gone.
QCoro::Task<WorkNoticePageResult>
SystemNotificationController::readPage(std::shared_ptr<const WorkNoticeRepository> repository, PageLoad load,
                                       int page)
{
    co_return co_await repository->page(page, load.filter, load.typeFilter, load.businessTypeFilters);
}

// Swaps the row in place and keeps its position. A notice that is not loaded is ignored, so
// callers need not check whether a reload has removed it.
void SystemNotificationController::replaceNotice(const WorkNoticeItem &notice)
{
    for (WorkNoticeItem &item : m_items) {
        if (item.noticeId == notice.noticeId) {
            item = notice;
            return;
        }
    }
}

// Empties the list at once and shows the loading state, then reads the summary, page 1 and the
// missing details one after another. It does not check for a running load, because taking a new
// serial already supersedes that one.
QCoro::Task<void> SystemNotificationController::loadInitial()
{
    if (isDisposed()) {
        co_return;
    }
    const PageLoad load = startPageLoad();
    resetList();
    // A superseded refresh returns early without clearing its flag, so the load that replaces it
    // has to do so.
    m_refreshing = false;
    m_loading = true;
    m_error.reset();
    notifyListeners();
    QPointer<SystemNotificationController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    const quint64 summarySerial = m_summary.start(true);
    const std::optional<WorkNoticeSummary> summary = co_await readSummaryQuietly(repository);
    if (!self || !isCurrent(load.serial)) {
        co_return;
    }
    // The list may still be current while the summary is not: a read mark or an action sent during
    // the read drops it, and the older counts must not come back.
    if (summary && m_summary.isCurrent(summarySerial)) {
        m_summary.finish(*summary);
    }
    std::exception_ptr failure;
    try {
        const WorkNoticePageResult result = co_await readPage(repository, load, 1);
        if (self && isCurrent(load.serial)) {
            takePage(result, load, 1);
            // The new rows have not been announced yet. Listeners see them with the first
            // notification in hydrate or, when there is nothing to hydrate, with the one at the
            // end of the load.
            co_await hydrate(load.serial);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Needed again because page read and hydration both wait. A superseded load must leave
    // m_loading and m_error to its successor.
    if (!self || !isCurrent(load.serial)) {
        co_return;
    }
    if (failure) {
        m_error = AppError::from(failure);
        logFailure(QStringLiteral("loadInitial failed: "), failure);
    }
    m_loading = false;
    notifyListeners();
}

// Unlike loadInitial it keeps the old rows, and an old error, while the summary is read. The rows
// go just before page 1 is requested, and the error is cleared only once that page has arrived.
QCoro::Task<void> SystemNotificationController::refresh()
{
    if (isDisposed()) {
        co_return;
    }
    const PageLoad load = startPageLoad();
    // The new serial stops a running load before it clears m_loading; left set, the flag would
    // block loadMore for good.
    m_loading = false;
    m_refreshing = true;
    notifyListeners();
    QPointer<SystemNotificationController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    const quint64 summarySerial = m_summary.start(true);
    const std::optional<WorkNoticeSummary> summary = co_await readSummaryQuietly(repository);
    if (!self || !isCurrent(load.serial)) {
        co_return;
    }
    if (summary && m_summary.isCurrent(summarySerial)) {
        m_summary.finish(*summary);
    }
    resetList();
    std::exception_ptr failure;
    try {
        const WorkNoticePageResult result = co_await readPage(repository, load, 1);
        if (self && isCurrent(load.serial)) {
            takePage(result, load, 1);
            m_error.reset();
            co_await hydrate(load.serial);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(load.serial)) {
        co_return;
    }
    if (failure) {
        m_error = AppError::from(failure);
        logFailure(QStringLiteral("refresh failed: "), failure);
    }
    m_refreshing = false;
    notifyListeners();
}

// Does nothing while another load runs, so two calls in a row cannot append the same page twice.
// m_loading stays set until hydration ends, which holds back the next page until then.
QCoro::Task<void> SystemNotificationController::loadMore()
{
    if (isDisposed() || m_loading || m_refreshing || !m_hasMore) {
        co_return;
    }
    const PageLoad load = startPageLoad();
    // m_page moves only in takePage, so after a failed read the next call asks for the same page
    // again.
    const int nextPage = m_page + 1;
    m_loading = true;
    m_error.reset();
    notifyListeners();
    QPointer<SystemNotificationController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    std::exception_ptr failure;
    try {
        const WorkNoticePageResult result = co_await readPage(repository, load, nextPage);
        if (self && isCurrent(load.serial)) {
            takePage(result, load, nextPage);
            co_await hydrate(load.serial);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(load.serial)) {
        co_return;
    }
    if (failure) {
        m_error = AppError::from(failure);
        logFailure(QStringLiteral("loadMore failed: "), failure);
    }
    m_loading = false;
    notifyListeners();
}

// Reads the details one by one for at most hydrationLimit pending notices that offer neither
// approve nor reject. A failed detail is logged and the next one is tried, so it does not fail the
// load that awaits this.
QCoro::Task<void> SystemNotificationController::hydrate(quint64 serial)
{
    // Copies are collected first, because m_items may be replaced or shortened while a detail is
    // read, which would break a loop over it.
    QList<WorkNoticeItem> candidates;
    for (const WorkNoticeItem &item : m_items) {
        if (candidates.size() == hydrationLimit) {
            break;
        }
        if (item.isPending() && !item.canApprove() && !item.canReject()) {
            candidates.append(item);
        }
    }
    QPointer<SystemNotificationController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    for (const WorkNoticeItem &candidate : candidates) {
        if (!self || !isCurrent(serial)) {
            co_return;
        }
        const QString id = candidate.noticeId;
        // An older load may still be reading this notice; its id stays in m_hydrating until that
        // read ends, so the detail is not requested twice at once.
        if (id.isEmpty() || m_hydrating.contains(id)) {
            continue;
        }
        m_hydrating.insert(id);
        notifyListeners();
        try {
            const WorkNoticeItem detail = co_await repository->detail(id);
            if (self && isCurrent(serial)) {
                replaceNotice(candidate.mergePatch(detail));
            }
        } catch (...) {
            logFailure(QStringLiteral("hydrate ") + id + QStringLiteral(" failed: "),
                       std::current_exception());
        }
        if (!self) {
            co_return;
        }
        // Runs for a superseded load as well. Otherwise the id would stay marked and later loads
        // would skip the notice.
        m_hydrating.remove(id);
        if (isCurrent(serial)) {
            notifyListeners();
        }
    }
}

QCoro::Task<void> SystemNotificationController::selectFilter(WorkNoticeFilter filter)
{
    if (filter == m_filter) {
        co_return;
    }
    // Must be set before loadInitial, which copies the filter into its page load.
    m_filter = filter;
    co_await loadInitial();
}

QCoro::Task<void> SystemNotificationController::selectNotificationFilters(
    QSet<WorkNoticeBusinessTypeFilter> businessTypeFilters, WorkNoticeTypeFilter typeFilter)
{
    // Business types apply to approvals only, so choosing one overrides the given type filter.
    // This comes before the comparison below, so that choosing the same business types again with
    // another type filter does not reload the list.
    if (!businessTypeFilters.isEmpty()) {
        typeFilter = WorkNoticeTypeFilter::approval;
    }
    if (typeFilter == m_typeFilter && businessTypeFilters == m_businessTypeFilters) {
        co_return;
    }
    m_typeFilter = typeFilter;
    m_businessTypeFilters = std::move(businessTypeFilters);
    co_await loadInitial();
}

// Reads the detail, merges it into the given notice and the loaded row, and marks the notice read.
// An empty result means that nothing should be opened: the id is empty, the caller is no longer
// active, or the read failed and onError has been told.
QCoro::Task<std::optional<WorkNoticeItem>> SystemNotificationController::ensureDetail(WorkNoticeItem notice,
                                                                                      ActivityTest isActive,
                                                                                      ErrorReceiver onError)
{
    const QString id = notice.noticeId;
    if (isDisposed() || !isActive() || id.isEmpty()) {
        co_return std::nullopt;
    }
    QPointer<SystemNotificationController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    std::optional<WorkNoticeItem> detail;
    std::exception_ptr failure;
    try {
        detail = co_await repository->detail(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed() || !isActive()) {
        co_return std::nullopt;
    }
    if (failure) {
        onError(AppError::from(failure));
        notifyListeners();
        co_return std::nullopt;
    }
    WorkNoticeItem merged = notice.mergePatch(*detail);
    replaceNotice(merged);
    co_await markReadQuietly(id);
    if (!self || isDisposed() || !isActive()) {
        co_return std::nullopt;
    }
    notifyListeners();
    // Asks the set of local reads and not the result of the call above, which is also false for a
    // notice that was already read. If the mark failed, the detail is still returned, just unread.
    if (m_readLocally.contains(id)) {
        merged = merged.asRead();
    }
    co_return merged;
}

// Decides what a notice opens. An approval notice tries its business record first and then the
// approval found through the task detail reader. Another notice goes by its menu key, or by its
// business record if that key is blank. When such a notice has neither, the result is empty and
// onError is not called.
QCoro::Task<std::optional<WorkNoticeDetailTarget>>
SystemNotificationController::resolveLoadedDetailTarget(WorkNoticeItem notice, ActivityTest isActive,
                                                        ErrorReceiver onError)
{
    if (isDisposed() || !isActive()) {
        co_return std::nullopt;
    }
    QPointer<SystemNotificationController> self(this);
    std::exception_ptr failure;
    try {
        if (isApprovalWorkNotice(notice)) {
            if (std::optional<ApprovalDetailEntry> entry = businessDetailEntryFromWorkNotice(notice)) {
                co_return WorkNoticeDetailTarget(WorkNoticeBusinessDetailTarget{std::move(*entry)});
            }
            std::optional<ApprovalDetailTargetSource> source = approvalDetailSourceFromWorkNotice(notice);
            ApprovalTaskDetailReader reader = m_taskDetail;
            const std::optional<ApprovalDetailEntry> entry =
                co_await ApprovalDetailTargetResolver::resolveSource(std::move(source), std::move(reader));
            if (!self || isDisposed() || !isActive()) {
                co_return std::nullopt;
            }
            if (!entry) {
                AppError missing;
                missing.type = AppErrorType::business;
                missing.message = missingIdentityMessage;
                onError(std::move(missing));
                notifyListeners();
                co_return std::nullopt;
            }
            co_return WorkNoticeDetailTarget(WorkNoticeApprovalDetailTarget{*entry});
        }
        const QString menuKey =
            notice.targetParams ? notice.targetParams->menuKey.value_or(QString()).trimmed() : QString();
        if (menuKey.isEmpty()) {
            if (std::optional<ApprovalDetailEntry> entry = businessDetailEntryFromWorkNotice(notice)) {
                co_return WorkNoticeDetailTarget(WorkNoticeBusinessDetailTarget{std::move(*entry)});
            }
            co_return std::nullopt;
        }
        // A non-empty menu key proves that targetParams is set. The member id may be empty and is
        // passed on as such.
        const QString memberId = notice.targetParams->memberId.value_or(QString()).trimmed();
        co_return WorkNoticeDetailTarget(WorkNoticeMenuDetailTarget{menuKey, memberId});
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed() || !isActive()) {
        co_return std::nullopt;
    }
    onError(AppError::from(failure));
    notifyListeners();
    co_return std::nullopt;
}

// True only if this very call sent the mark and it succeeded. A notice already read, one whose
// mark is on its way and a failed write all give false. It neither notifies nor reads the summary;
// that is left to the callers.
QCoro::Task<bool> SystemNotificationController::markOne(QString noticeId)
{
    if (m_readLocally.contains(noticeId) || m_readInFlight.contains(noticeId)) {
        co_return false;
    }
    m_readInFlight.insert(noticeId);
    // A summary read before this write no longer counts.
    m_summary.drop();
    QPointer<SystemNotificationController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    bool marked = false;
    try {
        co_await repository->markRead(noticeId);
        marked = true;
    } catch (...) {
        // The notice stays unread and a later attempt may send again.
        logFailure(QStringLiteral("markRead(") + noticeId + QStringLiteral(") failed: "),
                   std::current_exception());
    }
    if (!self) {
        co_return false;
    }
    if (marked) {
        m_readLocally.insert(noticeId);
        if (!isDisposed()) {
            applyLocalRead(noticeId);
        }
    }
    m_readInFlight.remove(noticeId);
    co_return marked;
}

// Under the unread filter a read notice no longer belongs to the list, so its row goes and the
// total drops with it: 20 of 45 become 19 of 44. A second call for the same notice finds no row
// and returns, so the total is not lowered twice.
void SystemNotificationController::applyLocalRead(const QString &noticeId)
{
    if (!itemById(noticeId)) {
        return;
    }
    if (m_filter == WorkNoticeFilter::unread) {
        m_items.removeIf([&noticeId](const WorkNoticeItem &item) { return item.noticeId == noticeId; });
        if (m_total > 0) {
            --m_total;
        }
        m_hasMore = m_items.size() < m_total;
        return;
    }
    for (WorkNoticeItem &item : m_items) {
        if (item.noticeId == noticeId && item.readFlag == 0) {
            item = item.asRead();
            return;
        }
    }
}

// Reads the summary again only if this call changed something on the service. It does not notify,
// so the caller has to once its own changes are in place.
QCoro::Task<bool> SystemNotificationController::markReadQuietly(QString noticeId)
{
    QPointer<SystemNotificationController> self(this);
    const bool marked = co_await markOne(noticeId);
    if (!self || !marked) {
        co_return marked;
    }
    co_await refreshSummary();
    co_return marked;
}

QCoro::Task<void> SystemNotificationController::markRead(QString noticeId)
{
    const QString id = noticeId.trimmed();
    if (id.isEmpty() || isDisposed()) {
        co_return;
    }
    QPointer<SystemNotificationController> self(this);
    const bool marked = co_await markReadQuietly(id);
    if (self && marked) {
        notifyListeners();
    }
}

// Failures are only logged and the former summary stays. Listeners are not told here; the callers
// notify after it.
QCoro::Task<void> SystemNotificationController::refreshSummary()
{
    const quint64 serial = m_summary.start(true);
    QPointer<SystemNotificationController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    try {
        const WorkNoticeSummary summary = co_await repository->summary();
        if (self && !isDisposed() && m_summary.isCurrent(serial)) {
            m_summary.finish(summary);
        }
    } catch (...) {
        logFailure(QStringLiteral("summary refresh failed: "), std::current_exception());
    }
}

QCoro::Task<void> SystemNotificationController::markAllRead()
{
    if (isDisposed()) {
        co_return;
    }
    // A summary read before this write no longer counts.
    m_summary.drop();
    QPointer<SystemNotificationController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    std::exception_ptr failure;
    try {
        co_await repository->markAllRead();
        if (!self || isDisposed()) {
            co_return;
        }
        // The ids are collected before the rows change, because the unread filter empties the
        // list. Only loaded notices are remembered as read locally.
        QList<QString> ids;
        for (const WorkNoticeItem &item : m_items) {
            ids.append(item.noticeId);
        }
        if (m_filter == WorkNoticeFilter::unread) {
            m_items.clear();
            m_total = 0;
            m_hasMore = false;
        } else {
            for (WorkNoticeItem &item : m_items) {
                item = item.asRead();
            }
        }
        for (const QString &id : ids) {
            m_readLocally.insert(id);
        }
        const quint64 serial = m_summary.start(true);
        const WorkNoticeSummary summary = co_await repository->summary();
        if (!self || isDisposed()) {
            co_return;
        }
        if (m_summary.isCurrent(serial)) {
            m_summary.finish(summary);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed()) {
        co_return;
    }
    if (failure) {
        m_error = AppError::from(failure);
    }
    notifyListeners();
}

// Allows one running submission per notice, while different notices can be submitted side by side.
// The result tells whether the action went through; a failure is kept in m_actionError, apart from
// the list's m_error.
QCoro::Task<bool> SystemNotificationController::submitAction(QString action, QString comment,
                                                             WorkNoticeItem notice)
{
    const QString id = notice.noticeId;
    if (isDisposed() || id.isEmpty() || m_submitting.contains(id)) {
        co_return false;
    }
    m_actionError.reset();
    m_submitting.insert(id, action);
    // A summary read before this write no longer counts.
    m_summary.drop();
    notifyListeners();
    QPointer<SystemNotificationController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    bool acted = false;
    std::exception_ptr failure;
    try {
        const WorkNoticeItem answer = co_await repository->submitAction(action, comment, id);
        acted = true;
        if (self && !isDisposed()) {
            replaceNotice(notice.mergePatch(answer));
            // An answer without an action list does not say what can still be done with the
            // notice, so its detail is read again.
            if (!answer.hasActionList) {
                co_await reloadNotice(id);
            }
        }
        if (self && !isDisposed()) {
            // The row shows as read at once, even if the mark sent next fails. When that mark
            // succeeds, markOne applies the local read again, which changes nothing more.
            applyLocalRead(id);
            co_await markOne(id);
        }
        if (self && !isDisposed()) {
            co_await refreshSummary();
        }
        // The workbench counts the waiting approvals too.
        WorkbenchSummarySync::instance().invalidate();
    } catch (...) {
        failure = std::current_exception();
    }
    // The submission may have succeeded although the controller is gone or disposed, so the caller
    // still gets the true outcome.
    if (!self || isDisposed()) {
        co_return acted && !failure;
    }
    // Handled outside the catch block, since C++ does not allow co_await inside a handler. The id
    // stays in m_submitting during the reload, so the action cannot be sent again before the row
    // shows the service's state.
    if (failure) {
        m_actionError = AppError::from(failure);
        co_await reloadNotice(id);
        if (!self) {
            co_return false;
        }
        m_submitting.remove(id);
        notifyListeners();
        co_return false;
    }
    m_submitting.remove(id);
    notifyListeners();
    co_return true;
}

// Merges into the row as it is listed after the read, not as it was before, so changes made
// meanwhile are kept. If the row has left the list, the detail is dropped.
QCoro::Task<void> SystemNotificationController::reloadNotice(QString noticeId)
{
    QPointer<SystemNotificationController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    try {
        const WorkNoticeItem detail = co_await repository->detail(noticeId);
        if (self && !isDisposed()) {
            if (const std::optional<WorkNoticeItem> listed = itemById(noticeId)) {
                replaceNotice(listed->mergePatch(detail));
            }
        }
    } catch (...) {
        logFailure(QStringLiteral("reload ") + noticeId + QStringLiteral(" failed: "),
                   std::current_exception());
    }
}

void SystemNotificationController::applySummary(WorkNoticeSummary summary)
{
    if (isDisposed()) {
        return;
    }
    m_summary.set(std::move(summary));
    notifyListeners();
}

// The early return keeps a second call from disposing the base class again.
void SystemNotificationController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Every running load and hydration drops its result.
    ++m_listSerial;
    ChangeNotifier::dispose();
}
