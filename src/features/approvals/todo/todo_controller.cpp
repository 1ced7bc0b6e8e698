/*
 * Keeps the paged state of four task lists and runs the queries and actions on tasks. loadMore and
 * refresh write into the tab state and notify listeners, whereas the query methods return their
 * page to the caller and leave that state alone. Coroutines take their own shared reference to the
 * repository, so a read can finish after the controller is gone. Those that write back afterwards
 * first check a QPointer to the controller. Urging has its own state: a set of keys in progress
 * and the last error.
 */
#include "features/approvals/todo/todo_controller.h"

#include "core/errors.h"
#include "core/text_values.h"
#include "features/approvals/todo/models/approval_detail_target.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

namespace {

const QStringList tabKeys = {QStringLiteral("wait"), QStringLiteral("done"), QStringLiteral("copy"),
                             QStringLiteral("mine")};

// Finds the flow instance of a task. Only for "mine" rows does the row id stand in for a missing
// instance id; for other lists the result is empty, since their row id is not taken as an
// instance.
QString ownInstanceId(const ApprovalTask &task)
{
    if (const std::optional<QString> instance = cleanedText(task.instanceId)) {
        return *instance;
    }
    if (task.taskType == QLatin1String("mine")) {
        return cleanedText(task.id).value_or(QString());
    }
    return QString();
}

// Holds the repository in its own coroutine frame for the duration of the read.
QCoro::Task<TaskDetailVo> readTaskDetail(std::shared_ptr<const TodoRepository> repository, QString taskId)
{
    co_return co_await repository->getTaskDetail(std::move(taskId));
}

} // namespace

TodoController::TodoController(std::shared_ptr<const TodoRepository> repository, QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(std::move(repository))
{
    // The keys inserted here are the only tabs loadMore and refresh accept; they look a tab up
    // before using operator[], which would otherwise create it.
    for (const QString &tab : tabKeys) {
        m_tabs.insert(tab, TabState());
    }
}

TodoController::~TodoController() = default;

QList<ApprovalTask> TodoController::itemsOf(const QString &tab) const
{
    return m_tabs.value(tab).items;
}

bool TodoController::isLoadingOf(const QString &tab) const
{
    return m_tabs.value(tab).loading;
}

std::optional<QString> TodoController::errorOf(const QString &tab) const
{
    return m_tabs.value(tab).error;
}

qint64 TodoController::totalOf(const QString &tab) const
{
    return m_tabs.value(tab).total;
}

// The contains check makes an unknown tab answer false, whatever a default TabState says about
// further pages.
bool TodoController::hasMoreOf(const QString &tab) const
{
    return m_tabs.contains(tab) && m_tabs.value(tab).hasMore;
}

// Reads one page without a filter. Any tab other than the first three falls through to the current
// user's own list, so callers must pass a known key; loadMore has checked it.
QCoro::Task<ApprovalTaskPage> TodoController::fetchTab(std::shared_ptr<const TodoRepository> repository,
                                                       QString tab, int page)
{
    if (tab == QLatin1String("wait")) {
        co_return co_await repository->pageByTaskWait({}, page, pageSize);
    }
    if (tab == QLatin1String("done")) {
        co_return co_await repository->pageByTaskFinish({}, page, pageSize);
    }
    if (tab == QLatin1String("copy")) {
        co_return co_await repository->pageByTaskCopy({}, page, pageSize);
    }
    co_return co_await repository->pageByCurrent({}, page, pageSize);
}

QCoro::Task<void> TodoController::loadMore(QString tab)
{
    if (!m_tabs.contains(tab)) {
        qWarning().noquote() << QStringLiteral("[TodoController] unknown tab: ") + tab;
        co_return;
    }
    TabState &state = m_tabs[tab];
    // At most one load per tab state: a second call during a read, or after the last page, does
    // nothing.
    if (state.loading || !state.hasMore || isDisposed()) {
        co_return;
    }
    state.loading = true;
    state.error.reset();
    notifyListeners();
    // Remembers which state this load belongs to. If it starts at generation 3 and a refresh
    // raises the tab to 4, the late answer is dropped below and cannot mix old rows into the new
    // list.
    const quint64 generation = state.generation;
    const int nextPage = state.page + 1;
    std::shared_ptr<const TodoRepository> repository = m_repository;
    QPointer<TodoController> self(this);
    std::optional<ApprovalTaskPage> page;
    std::exception_ptr failure;
    try {
        page = co_await fetchTab(repository, tab, nextPage);
    } catch (...) {
        // Captured, not handled here, so that success and failure both pass the liveness and
        // generation checks first.
        failure = std::current_exception();
    }
    if (!self || self->isDisposed()) {
        co_return;
    }
    // Looked up again through self: the reference taken before the wait must not be used until the
    // controller is known to be alive.
    TabState &current = self->m_tabs[tab];
    if (current.generation != generation) {
        // A refresh reset the tab meanwhile; its own load owns the tab now.
        co_return;
    }
    // A failure leaves items and page untouched, so the next loadMore asks for the same page
    // again.
    if (failure) {
        current.error = AppError::messageOf(failure);
        qWarning().noquote() << QStringLiteral("[TodoController] loadMore(") + tab +
                                    QStringLiteral(") failed: ") + failureListText(failure);
    } else {
        current.items.append(page->items);
        current.page = nextPage;
        current.total = page->total;
        // Both conditions must hold. With 40 of 45 rows loaded there is more; an empty page ends
        // the list even if the total promises more, which prevents endless requests.
        current.hasMore = current.items.size() < page->total && !page->items.isEmpty();
    }
    current.loading = false;
    self->notifyListeners();
}

QCoro::Task<void> TodoController::refresh(QString tab)
{
    if (!m_tabs.contains(tab)) {
        qWarning().noquote() << QStringLiteral("[TodoController] unknown tab: ") + tab;
        co_return;
    }
    TabState &state = m_tabs[tab];
    // The counter is carried over the reset; a fresh TabState alone would lose it, and an older
    // load could then pass for the current one.
    const quint64 generation = state.generation + 1;
    state = TabState();
    state.generation = generation;
    notifyListeners();
    // The reset state no longer carries the loading flag of a running load, so this call is not
    // held back by it.
    co_await loadMore(tab);
}

// Turns an applicant keyword into user ids through a user search, leaving out users without an id.
QCoro::Task<QStringList> TodoController::applicantIds(std::shared_ptr<const TodoRepository> repository,
                                                      QString applicant)
{
    const QList<SystemUserVo> users = co_await repository->listUsersByKeyword(std::move(applicant));
    QStringList ids;
    for (const SystemUserVo &user : users) {
        if (!user.userId.isEmpty()) {
            ids.append(user.userId);
        }
    }
    co_return ids;
}

QCoro::Task<ApprovalTaskPage> TodoController::queryWaiting(TodoFilter filter, int page, int pageSize) const
{
    std::shared_ptr<const TodoRepository> repository = m_repository;
    if (!filter.applicant.isEmpty()) {
        const QStringList ids = co_await applicantIds(repository, filter.applicant);
        // No matching user means no matching task. Querying on would send a filter without any
        // applicant ids, so an empty page is returned at once.
        if (ids.isEmpty()) {
            co_return ApprovalTaskPage();
        }
        filter = filter.copyWith(ids);
    }
    co_return co_await repository->pageByTaskWait(std::move(filter), page, pageSize);
}

// Serves the "done" and "copy" lists only; another tab throws, and the caller receives the error
// when it awaits the task. For "copy" the filter goes on as given, while for "done" the applicant
// is first resolved to ids as in queryWaiting.
QCoro::Task<ApprovalTaskPage> TodoController::queryHistory(TodoFilter filter, int page, int pageSize,
                                                           QString tab) const
{
    if (tab != QLatin1String("done") && tab != QLatin1String("copy")) {
        throw ArgumentError(QStringLiteral("tab"), QStringLiteral("不是历史任务列表"), tab);
    }
    std::shared_ptr<const TodoRepository> repository = m_repository;
    if (tab == QLatin1String("copy")) {
        co_return co_await repository->pageByTaskCopy(std::move(filter), page, pageSize);
    }
    if (!filter.applicant.isEmpty()) {
        const QStringList ids = co_await applicantIds(repository, filter.applicant);
        if (ids.isEmpty()) {
            co_return ApprovalTaskPage();
        }
        filter = filter.copyWith(ids);
    }
    co_return co_await repository->pageByTaskFinish(std::move(filter), page, pageSize);
}

QCoro::Task<ApprovalTaskPage> TodoController::queryMine(TodoFilter filter, int page, int pageSize) const
{
    std::shared_ptr<const TodoRepository> repository = m_repository;
    co_return co_await repository->pageByCurrent(std::move(filter), page, pageSize);
}

QCoro::Task<ApprovalMineProgress> TodoController::queryMineProgress(ApprovalTask task) const
{
    std::shared_ptr<const TodoRepository> repository = m_repository;
    co_return co_await repository->currentMineProgress(std::move(task));
}

QCoro::Task<std::optional<ApprovalDetailEntry>> TodoController::resolveDetailEntry(ApprovalTask task) const
{
    std::shared_ptr<const TodoRepository> repository = m_repository;
    // The lambda is not a coroutine itself but calls one, passing the repository as a parameter.
    // Captures of a coroutine lambda would live in the lambda object and could vanish while the
    // read is suspended.
    ApprovalTaskDetailReader reader = [repository](QString taskId) {
        return readTaskDetail(repository, taskId);
    };
    co_return co_await ApprovalDetailTargetResolver::resolveApprovalTask(std::move(task), std::move(reader));
}

// Takes the business id, unlike deleteMine, which takes the flow instance id. Neither changes the
// tab state, so a list shows the result only after a new load.
QCoro::Task<void> TodoController::cancelMine(QString businessId) const
{
    std::shared_ptr<const TodoRepository> repository = m_repository;
    co_await repository->cancelProcessApply(std::move(businessId));
}

QCoro::Task<void> TodoController::deleteMine(QString instanceId) const
{
    std::shared_ptr<const TodoRepository> repository = m_repository;
    co_await repository->deleteProcessInstance(std::move(instanceId));
}

// Identifies a task while it is being urged. The prefixes keep the two id spaces apart: task 12
// gives "task:12" and instance 12 gives "instance:12". Without either id there is no key, and urge
// refuses.
std::optional<QString> TodoController::urgeKey(const ApprovalTask &task)
{
    if (const std::optional<QString> taskId = cleanedText(task.taskId)) {
        return QStringLiteral("task:") + *taskId;
    }
    const QString instance = ownInstanceId(task);
    if (!instance.isEmpty()) {
        return QStringLiteral("instance:") + instance;
    }
    return std::nullopt;
}

// Only the user's own requests that are waiting or pending qualify. They also need a task id, or a
// business id together with an instance id.
bool TodoController::canUrge(const ApprovalTask &task) const
{
    const QString status = task.flowStatus.value_or(QString()).trimmed();
    if (task.taskType != QLatin1String("mine") ||
        (status != QLatin1String("waiting") && status != QLatin1String("pending"))) {
        return false;
    }
    return cleanedText(task.taskId) || (cleanedText(task.businessId) && !ownInstanceId(task).isEmpty());
}

bool TodoController::isUrging(const ApprovalTask &task) const
{
    const std::optional<QString> key = urgeKey(task);
    return key && m_urging.contains(*key);
}

// False means either that the call was refused at the start or that it did not succeed. A refused
// call does not touch the last error or notify listeners.
QCoro::Task<bool> TodoController::urge(ApprovalTask task)
{
    const std::optional<QString> key = urgeKey(task);
    if (!canUrge(task) || !key || m_urging.contains(*key)) {
        co_return false;
    }
    // Set before the first wait, so a second tap on the same task finds the key and is refused;
    // other tasks can be urged in parallel.
    m_urging.insert(*key);
    m_urgeError.reset();
    notifyListeners();
    std::shared_ptr<const TodoRepository> repository = m_repository;
    QPointer<TodoController> self(this);
    std::exception_ptr failure;
    try {
        const QStringList ids = co_await repository->resolveUrgeTaskIds(task);
        co_await repository->urgeTask(buildUrgeMessage(task), ids);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return false;
    }
    if (failure) {
        self->m_urgeError = AppError::messageOf(failure);
        qWarning().noquote() << QStringLiteral("[TodoController] urge(") + *key +
                                    QStringLiteral(") failed: ") + failureListText(failure);
    }
    // Removed after success and failure alike; otherwise the task would stay marked as being urged
    // and could not be urged again.
    self->m_urging.remove(*key);
    self->notifyListeners();
    co_return !failure;
}

// Takes the first non-blank name, so a title wins over the business type and the flow name, and
// the current node wins over the target node. Fixed wording fills in when all candidates are
// blank, which keeps the sentence complete.
QString TodoController::buildUrgeMessage(const ApprovalTask &task)
{
    const QString name = firstNonBlank({task.title, task.businessTypeName, task.flowName})
                             .value_or(QStringLiteral("审批申请"));
    const QString node =
        firstNonBlank({task.nodeName, task.targetNodeName}).value_or(QStringLiteral("当前节点"));
    return QStringLiteral("您有一条【") + name + QStringLiteral("】在【") + node +
           QStringLiteral("】等待审批，请及时处理。");
}
