#include "features/approvals/desktop/desktop_approval_inbox_controller.h"

#include "core/errors.h"
#include "core/text_values.h"

#include <QtCore/QDebug>

#include <vector>

namespace {

const QString inboxEntryIdentityMissing = QStringLiteral("详情入口缺少完整业务身份");

} // namespace

TodoFilter DesktopApprovalFilter::toTodoFilter() const
{
    return TodoFilter{applicant, nodeName, flowName, keyword, beginTime, endTime, createByIds};
}

// Builds a row from the list's task. The two optional arguments override the node and approvers
// the task carries; pagedLoad passes them once the progress of a waiting own request has been
// read, and other callers leave them out.
DesktopApprovalTask DesktopApprovalTask::fromApprovalTask(const ApprovalTask &task,
                                                          const std::optional<QString> &currentNode,
                                                          const std::optional<QString> &currentApprovers)
{
    const bool mine = task.taskType == QLatin1String("mine");
    const bool history = task.taskType == QLatin1String("done") || task.taskType == QLatin1String("copy");
    DesktopApprovalTask row;
    row.source = task;
    // Only ArgumentError is absorbed here, so one task without a usable entry does not stop the
    // conversion of a whole page. The row then carries detailEntryError instead of detailEntry.
    try {
        row.detailEntry = ApprovalDetailEntry::fromTask(task);
    } catch (const ArgumentError &error) {
        // The row stays listed; its technical reason is for the log only.
        qWarning().noquote() << QStringLiteral("[DesktopApprovalTask] no detail entry for ") + task.id +
                                    QStringLiteral(": ") + error.message();
        row.detailEntryError = inboxEntryIdentityMissing;
    }
    // Own and history rows prefer the initiator, then the applicant, then a fixed word, so the
    // card title never starts with an empty name. The initiator is dereferenced right after the
    // check, which relies on isBlankText treating an absent name as blank. Other rows take
    // applicantName even when it is empty.
    if (mine || history) {
        if (!isBlankText(task.initiatorName)) {
            row.applicant = *task.initiatorName;
        } else if (!task.applicantName.isEmpty()) {
            row.applicant = task.applicantName;
        } else {
            row.applicant = mine ? QStringLiteral("我") : QStringLiteral("有人");
        }
    } else {
        row.applicant = task.applicantName;
    }
    row.currentNode = currentNode ? currentNode : task.nodeName;
    // Own requests show when they were started; without a start time, and for the other types,
    // displayTime is used.
    row.timeText = mine && task.startTime ? *task.startTime : task.displayTime;
    // The order is the override, then the assignees, then the single approver, then an empty text.
    // An override that is present but empty still wins.
    row.currentApprovers = currentApprovers
                               ? *currentApprovers
                               : task.assigneeNames.value_or(task.approverName.value_or(QString()));
    // Card fields are used for own and history rows only when there are some; otherwise the
    // summary fields fill the row.
    const QList<ApprovalTaskInfoItem> &items =
        (mine || history) && !task.cardFields.isEmpty() ? task.cardFields : task.summaryFields;
    for (const ApprovalTaskInfoItem &item : items) {
        row.summaryFields.append({item.label, item.value});
    }
    row.id = task.id;
    row.title = task.title;
    row.businessTypeName = task.businessTypeName;
    row.flowName = task.flowName;
    row.statusLabel = task.statusLabel;
    return row;
}

// A title supplied with the task wins. Otherwise it is composed: applicant "我" and title "请假" give
// "我发起的请假".
QString DesktopApprovalTask::cardTitle() const
{
    if (source.cardTitle && !source.cardTitle->isEmpty()) {
        return *source.cardTitle;
    }
    return applicant + QStringLiteral("发起的") + title;
}

bool DesktopApprovalTask::isMine() const
{
    return source.taskType == QLatin1String("mine");
}

bool DesktopApprovalTask::isWaiting() const
{
    return source.flowStatus == QStringLiteral("waiting");
}

// Three different status texts count as completed; an absent status counts as none of them.
bool DesktopApprovalTask::isCompleted() const
{
    const QString status = source.flowStatus.value_or(QString());
    return status == QLatin1String("finish") || status == QLatin1String("completed") ||
           status == QLatin1String("approved");
}

DesktopApprovalUrgeResult DesktopApprovalUrgeResult::failed(const std::optional<QString> &message)
{
    return {false, message ? message : std::optional<QString>(QStringLiteral("催办失败，请重试"))};
}

DesktopApprovalUrgeGateway::DesktopApprovalUrgeGateway(TodoController *controller)
    : m_controller(controller)
{}

bool DesktopApprovalUrgeGateway::canUrge(const DesktopApprovalTask &task) const
{
    return m_controller && m_controller->canUrge(task.source);
}

bool DesktopApprovalUrgeGateway::isSubmitting(const DesktopApprovalTask &task) const
{
    return m_controller && m_controller->isUrging(task.source);
}

// The checks use the gateway before the first suspension. After it, only the local pointer and the
// task copy are touched, so the gateway may be gone by then.
QCoro::Task<DesktopApprovalUrgeResult> DesktopApprovalUrgeGateway::urge(DesktopApprovalTask task) const
{
    if (!canUrge(task)) {
        co_return DesktopApprovalUrgeResult::failed(QStringLiteral("当前申请暂无可催办任务"));
    }
    if (isSubmitting(task)) {
        co_return DesktopApprovalUrgeResult::failed(QStringLiteral("催办请求正在提交"));
    }
    QPointer<TodoController> controller = m_controller;
    const bool sent = co_await controller->urge(task.source);
    if (sent) {
        co_return DesktopApprovalUrgeResult::success();
    }
    // If the controller disappeared or holds no error text, failed() receives nothing and puts in
    // its default message.
    co_return DesktopApprovalUrgeResult::failed(controller ? controller->urgeError() : std::nullopt);
}

DesktopApprovalInboxController::DesktopApprovalInboxController(TodoController *controller, QObject *parent)
    : ChangeNotifier(parent)
    , m_controller(controller)
    , m_reminders(controller)
{
    // Takes ownership through the Qt parent, so the controller passed in must not be null or be
    // deleted elsewhere.
    controller->setParent(this);
    for (const QString &key : {mineKey, waitKey, doneKey, copyKey}) {
        m_lists.insert(key, PagedList());
    }
    // Changes of the inner controller are passed on, since unpaged tabs read their rows, totals
    // and errors straight from it.
    connect(controller, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

DesktopApprovalInboxController::~DesktopApprovalInboxController() = default;

bool DesktopApprovalInboxController::isHistory(const QString &tab)
{
    return tab == doneKey || tab == copyKey;
}

// Decides which source the getters and refresh use for a tab. Mine, done and copy are always
// paged; the waiting tab only after m_waitingPaged is set, and nothing here sets it back.
bool DesktopApprovalInboxController::isPaged(const QString &tab) const
{
    return isHistory(tab) || tab == mineKey || (tab == waitKey && m_waitingPaged);
}

QList<DesktopApprovalTask> DesktopApprovalInboxController::tasksOf(const QString &tab) const
{
    if (isPaged(tab)) {
        return m_lists.value(tab).rows;
    }
    // Unpaged rows are converted anew on each call, so a caller gets a snapshot that later changes
    // do not touch.
    QList<DesktopApprovalTask> rows;
    if (m_controller) {
        for (const ApprovalTask &task : m_controller->itemsOf(tab)) {
            rows.append(DesktopApprovalTask::fromApprovalTask(task));
        }
    }
    return rows;
}

qint64 DesktopApprovalInboxController::totalOf(const QString &tab) const
{
    if (isPaged(tab)) {
        return m_lists.value(tab).total;
    }
    return m_controller ? m_controller->totalOf(tab) : 0;
}

qint64 DesktopApprovalInboxController::waitingCount() const
{
    if (m_waitingPaged && m_waitingCount) {
        return *m_waitingCount;
    }
    return m_controller ? m_controller->totalOf(waitKey) : 0;
}

std::optional<QString> DesktopApprovalInboxController::errorOf(const QString &tab) const
{
    if (isPaged(tab)) {
        return m_lists.value(tab).error;
    }
    return m_controller ? m_controller->errorOf(tab) : std::nullopt;
}

bool DesktopApprovalInboxController::isLoadingOf(const QString &tab) const
{
    if (isPaged(tab)) {
        return m_lists.value(tab).loading;
    }
    return m_controller && m_controller->isLoadingOf(tab);
}

// Loads a tab the first time only; a tab is marked as loaded after success, so a failed load can
// be tried again by calling this once more.
QCoro::Task<void> DesktopApprovalInboxController::load(QString tab)
{
    if (m_loadedTabs.contains(tab) || isDisposed()) {
        co_return;
    }
    if (isHistory(tab) || tab == mineKey) {
        // A read already under way will fill the list, so a second one is not started.
        if (!m_lists.value(tab).loading) {
            co_await pagedLoad(this, tab);
        }
        co_return;
    }
    QPointer<DesktopApprovalInboxController> self(this);
    QPointer<TodoController> controller = m_controller;
    if (!controller) {
        co_return;
    }
    co_await controller->loadMore(tab);
    if (self && !self->isDisposed() && controller && !controller->errorOf(tab)) {
        self->m_loadedTabs.insert(tab);
    }
}

// Reads again whether or not the tab was loaded before, and also marks an unpaged tab as loaded
// when no error remains.
QCoro::Task<void> DesktopApprovalInboxController::refresh(QString tab)
{
    if (isDisposed()) {
        co_return;
    }
    if (isPaged(tab)) {
        co_await pagedLoad(this, tab);
        co_return;
    }
    QPointer<DesktopApprovalInboxController> self(this);
    QPointer<TodoController> controller = m_controller;
    if (!controller) {
        co_return;
    }
    co_await controller->refresh(tab);
    if (self && !self->isDisposed() && controller && !controller->errorOf(tab)) {
        self->m_loadedTabs.insert(tab);
    }
}

QCoro::Task<void> DesktopApprovalInboxController::setPage(QString key, int page, int pageSize)
{
    if (page <= 0 || pageSize <= 0 || isDisposed()) {
        co_return;
    }
    PagedList &list = m_lists[key];
    // A new page size moves the page borders, so the old page number loses its meaning: going from
    // page 4 at 10 rows to 20 rows starts at page 1. With the same size the requested page is
    // kept.
    list.page = pageSize == list.pageSize ? page : 1;
    list.pageSize = pageSize;
    co_await pagedLoad(this, key);
}

QCoro::Task<void> DesktopApprovalInboxController::setMinePage(int page, int pageSize)
{
    return setPage(mineKey, page, pageSize);
}

QCoro::Task<void> DesktopApprovalInboxController::setWaitingPage(int page, int pageSize)
{
    return setPage(waitKey, page, pageSize);
}

QCoro::Task<void> DesktopApprovalInboxController::setHistoryPage(QString tab, int page, int pageSize)
{
    if (!isHistory(tab)) {
        co_return;
    }
    co_await setPage(tab, page, pageSize);
}

int DesktopApprovalInboxController::historyPage(const QString &tab) const
{
    return m_lists.value(tab).page;
}

int DesktopApprovalInboxController::historyPageSize(const QString &tab) const
{
    return m_lists.value(tab).pageSize;
}

DesktopApprovalFilter DesktopApprovalInboxController::historyFilter(const QString &tab) const
{
    return m_lists.value(tab).filter;
}

// Covers mine, done and copy; the waiting tab has applyWaitingFilter, which also switches it to
// paging. The page returns to 1 because the old number belongs to another result set.
QCoro::Task<void> DesktopApprovalInboxController::applyFilter(DesktopApprovalFilter filter, QString tab)
{
    if (isDisposed() || (!isHistory(tab) && tab != mineKey)) {
        co_return;
    }
    PagedList &list = m_lists[tab];
    list.filter = std::move(filter);
    list.page = 1;
    co_await pagedLoad(this, tab);
}

QCoro::Task<void> DesktopApprovalInboxController::clearFilter(QString tab)
{
    if (isDisposed() || (!isHistory(tab) && tab != mineKey)) {
        co_return;
    }
    // Clearing also restores the size of 10 rows; applyFilter then resets the page and reads.
    m_lists[tab].pageSize = 10;
    co_await applyFilter(DesktopApprovalFilter(), tab);
}

QCoro::Task<void> DesktopApprovalInboxController::loadWaiting()
{
    if (isDisposed()) {
        co_return;
    }
    m_waitingPaged = true;
    // The switch to paging is made even when a read is running, but that read is left to finish
    // rather than doubled.
    if (!m_lists.value(waitKey).loading) {
        co_await pagedLoad(this, waitKey);
    }
}

QCoro::Task<void> DesktopApprovalInboxController::applyWaitingFilter(DesktopApprovalFilter filter)
{
    if (isDisposed()) {
        co_return;
    }
    m_waitingPaged = true;
    PagedList &list = m_lists[waitKey];
    list.filter = std::move(filter);
    list.page = 1;
    co_await pagedLoad(this, waitKey);
}

// Reads the current page of one list and publishes it. It is given a QPointer because the
// controller may be destroyed at any suspension, so self is checked again after each one.
QCoro::Task<void> DesktopApprovalInboxController::pagedLoad(QPointer<DesktopApprovalInboxController> self,
                                                            QString key)
{
    if (!self || self->isDisposed() || !self->m_controller) {
        co_return;
    }
    QPointer<TodoController> controller = self->m_controller;
    PagedList &list = self->m_lists[key];
    // Each read takes the next number of its list. If read 5 is waiting when read 6 starts, the
    // answer to 5 fails the check in current() and is dropped, whatever order the answers arrive
    // in.
    const quint64 serial = ++list.serial;
    list.loading = true;
    list.error.reset();
    self->notifyListeners();
    const auto current = [&self, &key, serial] {
        return self && !self->isDisposed() && self->m_lists.value(key).serial == serial;
    };

    // Page, size and filter are copied before the first suspension, so the query and the later
    // page count use the same values even if the list's settings change meanwhile.
    const int page = list.page;
    const int pageSize = list.pageSize;
    TodoFilter filter = list.filter.toTodoFilter();
    if (key == mineKey) {
        // The initiated list filters by flow, keyword and time only.
        filter = TodoFilter{QString(),      QString(), filter.flowName, filter.keyword, filter.beginTime,
                            filter.endTime, {}};
    }
    std::optional<ApprovalTaskPage> reply;
    std::exception_ptr failure;
    try {
        if (key == mineKey) {
            reply = co_await controller->queryMine(filter, page, pageSize);
        } else if (key == waitKey) {
            reply = co_await controller->queryWaiting(filter, page, pageSize);
        } else {
            reply = co_await controller->queryHistory(filter, page, pageSize, key);
        }
    } catch (...) {
        // The failure is kept rather than handled here, so that the check below can also discard
        // the error of an outdated read.
        failure = std::current_exception();
    }
    if (!current()) {
        co_return;
    }
    PagedList &target = self->m_lists[key];
    // A failed read empties the rows but keeps page, size, filter and total, so a refresh asks for
    // the same page again.
    if (failure) {
        target.error = AppError::messageOf(failure);
        target.rows.clear();
        target.loading = false;
        self->notifyListeners();
        co_return;
    }
    target.total = reply->total;
    const bool filtered = !(target.filter == DesktopApprovalFilter());
    if (key == waitKey && !filtered) {
        self->m_waitingCount = reply->total;
    }
    // Rounds up, and an empty list still has one page: 21 rows at 10 per page give (21 + 9) / 10 =
    // 3.
    const qint64 pageCount = reply->total == 0 ? 1 : (reply->total + pageSize - 1) / pageSize;
    // The list may have shrunk since the page was chosen. If page 3 held the last of 21 rows and
    // that row is deleted, 20 rows give 2 pages, so page 2 is read instead. The nested read takes
    // a new number and clears the loading flag itself.
    if (target.page > pageCount) {
        target.page = int(pageCount);
        co_await pagedLoad(self, key);
        co_return;
    }
    target.rows.clear();
    for (const ApprovalTask &task : reply->items) {
        target.rows.append(DesktopApprovalTask::fromApprovalTask(task));
    }
    if (key != waitKey) {
        self->m_loadedTabs.insert(key);
    }
    target.loading = false;
    self->notifyListeners();
    if (key == waitKey && filtered) {
        // A search narrows the list, not the user's count: that is read apart, one row long.
        if (!controller) {
            co_return;
        }
        std::optional<ApprovalTaskPage> all;
        try {
            // Only the total is needed, so one row of the unfiltered list is requested.
            QCoro::Task<ApprovalTaskPage> counting = controller->queryWaiting(TodoFilter(), 1, 1);
            all = co_await std::move(counting);
        } catch (...) {
            // The count read before stands.
        }
        if (all && current()) {
            self->m_waitingCount = all->total;
            self->notifyListeners();
        }
        co_return;
    }
    if (key != mineKey) {
        co_return;
    }

    // Every read starts at once; each answer that is still current updates its rows.
    std::vector<std::pair<ApprovalTask, QCoro::Task<ApprovalMineProgress>>> reads;
    // Only requests still waiting have their progress read; the rows are already published, so the
    // list is visible before these answers come.
    for (const ApprovalTask &task : reply->items) {
        if (task.flowStatus == QStringLiteral("waiting")) {
            reads.emplace_back(task, controller->queryMineProgress(task));
        }
    }
    // Answers are taken in list order, so a quick later answer waits for the earlier ones. An
    // outdated or failed one is skipped without leaving the loop, and the remaining reads are
    // still awaited.
    for (auto &[task, read] : reads) {
        std::optional<ApprovalMineProgress> progress;
        try {
            progress = co_await std::move(read);
        } catch (...) {
            // The row keeps what the list said.
        }
        if (!progress || !current()) {
            continue;
        }
        // The row is found by id and rebuilt from the same task with the node and approvers just
        // read.
        for (DesktopApprovalTask &row : self->m_lists[key].rows) {
            if (row.id == task.id) {
                row = DesktopApprovalTask::fromApprovalTask(task, progress->node, progress->approvers);
            }
        }
        self->notifyListeners();
    }
}

QCoro::Task<std::optional<ApprovalDetailEntry>>
DesktopApprovalInboxController::resolveDetailEntry(DesktopApprovalTask task) const
{
    QPointer<TodoController> controller = m_controller;
    if (!controller) {
        co_return std::nullopt;
    }
    co_return co_await controller->resolveDetailEntry(task.source);
}

// Cancelling is sent with the business id, so a waiting request without one cannot be cancelled.
bool DesktopApprovalInboxController::canCancelMine(const DesktopApprovalTask &task) const
{
    return task.source.taskType == mineKey && task.isWaiting() &&
           !task.source.businessId.value_or(QString()).trimmed().isEmpty();
}

// Deleting is sent with the task id and is limited to drafts and to requests with status cancel or
// back.
bool DesktopApprovalInboxController::canDeleteMine(const DesktopApprovalTask &task) const
{
    const QString status = task.source.flowStatus.value_or(QString());
    return task.source.taskType == mineKey &&
           (status == QLatin1String("draft") || status == QLatin1String("cancel") ||
            status == QLatin1String("back")) &&
           !task.id.trimmed().isEmpty();
}

// Runs one cancel or delete at a time. Refusals are thrown as StateError and come out when the
// task is awaited; mineActionError turns them into text.
QCoro::Task<void> DesktopApprovalInboxController::changeMine(DesktopApprovalTask task, bool remove)
{
    if (isDisposed() || m_changingMine || !m_controller) {
        throw StateError(QStringLiteral("当前操作不可用"));
    }
    // The decision rests on the row now listed, not on the caller's copy, which may be older than
    // the last refresh.
    std::optional<DesktopApprovalTask> row;
    for (const DesktopApprovalTask &candidate : m_lists.value(mineKey).rows) {
        if (candidate.id == task.id) {
            row = candidate;
            break;
        }
    }
    if (!row || (remove ? !canDeleteMine(*row) : !canCancelMine(*row))) {
        throw StateError(QStringLiteral("流程状态已变化，请刷新后重试"));
    }
    m_changingMine = true;
    notifyListeners();
    QPointer<DesktopApprovalInboxController> self(this);
    QPointer<TodoController> controller = m_controller;
    std::exception_ptr failure;
    try {
        if (remove) {
            co_await controller->deleteMine(row->id);
        } else {
            co_await controller->cancelMine(row->source.businessId.value_or(QString()));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The busy flag stays set during the reread, so no further change starts from the old rows. A
    // failed reread is recorded as the list's error and does not make the finished change look
    // failed.
    if (!failure && self && !self->isDisposed()) {
        co_await self->refresh(mineKey);
    }
    if (self) {
        self->m_changingMine = false;
        if (!self->isDisposed()) {
            self->notifyListeners();
        }
    }
    // Rethrown last, so the flag is cleared and listeners are told on failure too.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// StateError texts are already written for the user and pass unchanged; other errors go through
// AppError. The pointer must hold an exception, as rethrowing a null one is undefined.
QString DesktopApprovalInboxController::mineActionError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const StateError &state) {
        return state.message();
    } catch (...) {
        return AppError::messageOf(error);
    }
}

void DesktopApprovalInboxController::dispose()
{
    if (isDisposed()) {
        return;
    }
    for (const QString &key : {mineKey, waitKey}) {
        ++m_lists[key].serial;
    }
    ChangeNotifier::dispose();
    if (m_controller) {
        // Disconnected before the inner controller is disposed, so a change it signals while
        // shutting down does not reach this object.
        disconnect(m_controller, nullptr, this, nullptr);
        m_controller->dispose();
    }
}
