/*
 * Drives an approval's detail from an entry: load reads the base data, then the business record,
 * and afterwards starts the task context and workflow history in the background. Each arriving
 * part is merged into m_baseData and the shown detail is rebuilt from it, with listeners notified
 * on the way. Every load raises m_loadGeneration, and a coroutine resuming with an older number
 * drops its answer. Approve, reject and resubmit preparation share one action state that admits
 * one at a time, while comments have their own submitting flag. After an await, a member may be
 * touched only once the QPointer and disposal check has passed.
 */
#include "features/approvals/todo/controllers/approval_detail_controller.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/state/workbench_summary_sync.h"
#include "core/state/write_outcome.h"
#include "core/text_values.h"
#include "features/approvals/business/business_detail_controller.h"
#include "features/approvals/todo/models/approval_business_detail_failure_strategy.h"
#include "features/approvals/todo/models/approval_resubmit_target.h"
#include "features/approvals/todo/repositories/approval_resubmit_task_resolver.h"

#include <QtCore/QDebug>

namespace {

// The key of an approval action's outcome: the task it completes.
QString actionKey(const QString &taskId)
{
    // Task "42" gives "approval-task:42". The key holds no controller identity, so an outcome
    // stored by one detail is found by another detail of the same task.
    return QStringLiteral("approval-task:") + taskId;
}

// Compared in full with the message of an ApiException, so it must match the service's text
// character for character; with any difference the refusal is handled as an ordinary comment
// failure.
const QString participantRefusal = QStringLiteral("您不是当前流程相关人，不能查看或评论");
const QString defaultPageTitle = QStringLiteral("详情");

bool alive(const QPointer<ApprovalDetailController> &self)
{
    // Tests both ends of life: the object may be deleted, or still exist but already be disposed.
    // Coroutines here ask this after an await, before using members.
    return self && !self->isDisposed();
}

bool isParticipantRefusal(std::exception_ptr failure)
{
    // An exception_ptr can only be inspected by rethrowing it. The pointer must not be null, which
    // loadComments ensures by calling this only inside its failure branch.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.message() == participantRefusal;
    } catch (...) {
        return false;
    }
}

// Each file of the answer by its trimmed id (a later one wins), then in the order of the ids.
QList<OssFileVo> filesInOrder(const QList<OssFileVo> &files, const QStringList &ids)
{
    // With ids 7, 9, 8 and an answer holding 8 and 7, the result is 7, 8: the order follows the
    // ids, and 9 is left out without a placeholder. Callers detect the gap by comparing sizes.
    QHash<QString, OssFileVo> byId;
    for (const OssFileVo &file : files) {
        const QString id = file.ossId.trimmed();
        if (!id.isEmpty()) {
            byId.insert(id, file);
        }
    }
    QList<OssFileVo> ordered;
    for (const QString &id : ids) {
        const auto found = byId.constFind(id);
        if (found != byId.constEnd()) {
            ordered.append(*found);
        }
    }
    return ordered;
}

} // namespace

// The api is held through a shared pointer so that a running coroutine can take its own share and
// finish its call even if the controller is deleted meanwhile.
ApprovalDetailController::ApprovalDetailController(TodoApi api,
                                                   std::shared_ptr<const ApprovalDetailRepository> repository,
                                                   QObject *parent)
    : ChangeNotifier(parent)
    , m_api(std::make_shared<const TodoApi>(std::move(api)))
    , m_repository(std::move(repository))
    , m_history([](const std::exception_ptr &failure) { return AppError::messageOf(failure); })
{
    m_resubmitResolver = std::make_shared<const ApprovalResubmitTaskResolver>(
        std::make_shared<const TodoApprovalResubmitTaskDataSource>(*m_api), m_repository->businessDirectory(),
        m_api->domain());
    // The loader keeps a QPointer instead of this, so a call arriving after the controller is gone
    // is turned away in loadBusinessFor and does not reach a dead object.
    QPointer<ApprovalDetailController> self(this);
    BusinessDetailLoader loader = [self](QString businessId, AppBusinessType businessType) {
        return loadBusinessFor(self, std::move(businessId), businessType);
    };
    // Owned through the Qt parent. Its changes are forwarded as this controller's own, because
    // pageTitle and businessPresentation read its state.
    m_businessDetails = new BusinessDetailController(std::move(loader), this);
    m_businessDetailsListener =
        connect(m_businessDetails, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

ApprovalDetailController::~ApprovalDetailController() = default;

void ApprovalDetailController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Disconnected first, so that nothing the nested controller reports while being disposed is
    // forwarded to this controller's listeners.
    disconnect(m_businessDetailsListener);
    m_businessDetails->dispose();
    ChangeNotifier::dispose();
}

bool ApprovalDetailController::isSectionRecoverable(AppBusinessType type) const
{
    // Recoverable means that the flow is shown even when the business record can't be read. A
    // known type without a detail provider is treated so too; an unknown type is not added here,
    // since loadBusinessDetail gives it a fallback detail without any read.
    if (ApprovalBusinessDetailFailureStrategyRegistry::resolve(type).mode ==
        ApprovalBusinessDetailFailureMode::sectionRecoverable) {
        return true;
    }
    // A record nothing can read yet must not hide the flow it is under.
    return type != AppBusinessType::unknown && !m_repository->hasDetailProvider(type);
}

QCoro::Task<void> ApprovalDetailController::load(ApprovalDetailEntry entry)
{
    if (isDisposed()) {
        co_return;
    }
    // The number ties this run to its answers. If a second load raises it from 1 to 2 while the
    // first is waiting, the first resumes holding 1, sees the mismatch and returns without writing
    // anything.
    const qint64 generation = ++m_loadGeneration;
    m_isLoading = true;
    m_error.reset();
    m_detail.reset();
    m_detailIsShell = false;
    m_baseData.reset();
    m_history.clear();
    m_taskContextLoading = false;
    m_taskContextRun.reset();
    m_comments.clear();
    m_commentsError.reset();
    m_commentsForbidden = false;
    m_commentsLoading = false;
    m_attachmentCache.clear();
    m_entry = entry;
    m_capabilities = ApprovalDetailCapabilities::fromEntry(entry);
    // Reset after the other fields, because a change reported by the nested controller is passed
    // on to listeners, and they must find nothing left from the previous entry.
    m_businessDetails->reset();
    notifyListeners();

    QPointer<ApprovalDetailController> self(this);
    const std::shared_ptr<const ApprovalDetailRepository> repository = m_repository;
    std::exception_ptr failure;
    try {
        // The entry is moved away here, which is why m_entry and the capabilities were taken from
        // it beforehand.
        ApprovalDetailBaseData base = co_await repository->loadBaseDetail(std::move(entry));
        if (!alive(self) || self->m_loadGeneration != generation) {
            co_return;
        }
        const bool recoverable = isSectionRecoverable(base.context.businessType);
        m_baseData = std::move(base);
        // For a recoverable type the shell is published before the record is read, so the user
        // sees the flow while m_isLoading is still true. Comments start here for such types and
        // after the record for the others, so one load doesn't request them twice.
        if (recoverable) {
            m_detail = m_baseData->buildShellDetail();
            m_detailIsShell = true;
            ignoringFailure(loadComments(generation));
            notifyListeners();
        }
        co_await loadBusinessDetail(recoverable, generation);
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked again although loadBusinessDetail checks too: that method also returns normally when
    // it was superseded, and clearing m_isLoading then would end the newer load's loading state
    // early.
    if (!alive(self) || self->m_loadGeneration != generation) {
        co_return;
    }
    if (failure) {
        m_error = AppError::from(failure).message;
    }
    m_isLoading = false;
    notifyListeners();
}

QCoro::Task<void> ApprovalDetailController::loadBusinessDetail(bool recoverable, qint64 generation)
{
    if (!m_baseData) {
        co_return;
    }
    // An unknown type has no record to read, so the detail is built from the base data alone and
    // no background loads are started.
    if (m_baseData->context.businessType == AppBusinessType::unknown) {
        m_detail = m_baseData->buildFallbackDetail();
        m_detailIsShell = false;
        co_return;
    }
    QPointer<ApprovalDetailController> self(this);
    QPointer<BusinessDetailController> businessDetails = m_businessDetails;
    const QString businessId = m_baseData->context.businessId;
    const AppBusinessType businessType = m_baseData->context.businessType;
    std::exception_ptr failure;
    try {
        // The nested controller is given only the id and type; the loader set in the constructor
        // checks them against m_baseData and reads with the whole base.
        const BusinessDetailPresentation presentation =
            co_await businessDetails->load(businessId, businessType);
        if (!alive(self) || self->m_loadGeneration != generation || !m_baseData) {
            co_return;
        }
        m_detail = m_baseData->buildDetailFromPresentation(presentation);
        m_detailIsShell = false;
        // When the record is not recoverable, comments wait until it has been read, so a detail
        // that can't be shown doesn't ask for them.
        if (!recoverable) {
            ignoringFailure(loadComments(generation));
        }
        startBackgroundLoads(generation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !alive(self) || self->m_loadGeneration != generation) {
        co_return;
    }
    qDebug().noquote() << QStringLiteral("[ApprovalDetailController] business record failed: ") +
                              failureListText(failure);
    // Without a recoverable section nothing is left to show, so the detail is dropped. The failure
    // is not passed on to load, which therefore leaves m_error empty; the record's own state is
    // available through businessDetailState.
    if (!recoverable) {
        m_detail.reset();
        m_detailIsShell = false;
        co_return;
    }
    // The shell detail stays; it still gets its task and history, so the flow can be acted on.
    startBackgroundLoads(generation);
}

void ApprovalDetailController::startBackgroundLoads(qint64 generation)
{
    if (!m_baseData) {
        return;
    }
    const ApprovalDetailContext &context = m_baseData->context;
    // The task is read only when the entry supports it, the base data doesn't already hold it, and
    // there is a non-blank task id to ask for.
    if (m_capabilities.supportsTaskContext && !context.initialTaskDetail && cleanedText(context.taskId)) {
        ignoringFailure(loadTaskContext(*m_baseData, generation));
    }
    // m_baseData is tested again because the task read above has already run up to its first
    // suspension and notified listeners, who may have changed the state.
    if (m_capabilities.supportsWorkflowHistory && m_baseData && !m_baseData->historyLoaded) {
        ignoringFailure(loadWorkflowHistory(generation));
    }
}

void ApprovalDetailController::rebuildDetail()
{
    if (!m_baseData) {
        return;
    }
    // A loaded business presentation takes precedence over the shell. Without one, only a shell is
    // rebuilt; any other detail stays as it was.
    if (const std::optional<BusinessDetailPresentation> presentation = businessPresentation()) {
        m_detail = m_baseData->buildDetailFromPresentation(*presentation);
    } else if (m_detail && m_detailIsShell) {
        m_detail = m_baseData->buildShellDetail();
    }
}

// The base is taken by value, since m_baseData may be replaced by the history or by a new load
// while this read is waiting.
QCoro::Task<void> ApprovalDetailController::loadTaskContext(ApprovalDetailBaseData base, qint64 generation)
{
    if (!m_capabilities.supportsTaskContext || m_taskContextLoading || base.context.initialTaskDetail ||
        generation != m_loadGeneration) {
        co_return;
    }
    m_taskContextLoading = true;
    // A handle that ensureTaskActionsLoaded can wait on. It is completed at the end even if this
    // load was superseded or the controller is gone, so a waiter isn't left hanging.
    SharedResult<void> run;
    m_taskContextRun = run;
    notifyListeners();

    QPointer<ApprovalDetailController> self(this);
    const std::shared_ptr<const ApprovalDetailRepository> repository = m_repository;
    std::optional<ApprovalDetailBaseData> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await repository->loadTaskContext(std::move(base));
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive(self) && self->m_loadGeneration == generation) {
        if (failure) {
            qDebug().noquote() << QStringLiteral("[ApprovalDetailController] task detail failed: ") +
                                      failureListText(failure);
        } else if (loaded->context.initialTaskDetail && m_baseData) {
            // Only the task detail is taken over, not the whole loaded base: that one was copied
            // before the read, and using it would lose a history that arrived in the meantime.
            m_baseData = m_baseData->withTaskDetail(*loaded->context.initialTaskDetail);
            rebuildDetail();
        }
        m_taskContextLoading = false;
        notifyListeners();
    }
    // Waiters resume inside this call and look at the state themselves.
    run.setDone();
}

QCoro::Task<void> ApprovalDetailController::loadWorkflowHistory(std::optional<qint64> loadGeneration)
{
    // Without a number the current load is meant. The guard then refuses a second read while one
    // is running or once the history is there.
    const qint64 generation = loadGeneration.value_or(m_loadGeneration);
    if (!m_capabilities.supportsWorkflowHistory || !m_baseData || m_baseData->historyLoaded ||
        m_history.isLoading() || generation != m_loadGeneration) {
        co_return;
    }
    const quint64 stamp = m_history.start();
    notifyListeners();

    const std::shared_ptr<const ApprovalDetailRepository> repository = m_repository;
    const ApprovalDetailBaseData base = *m_baseData;
    // The predicate ties the answer to its load: once m_loadGeneration has moved on, the result no
    // longer belongs to the shown entry. The repository and base are captured by value so the read
    // doesn't depend on members.
    QCoro::Task<bool> read = m_history.await(
        this, stamp, [repository, base] { return repository->loadFlowHistory(base); },
        [this, generation] { return m_loadGeneration == generation; });
    if (!co_await std::move(read)) {
        co_return;
    }
    const std::optional<ApprovalDetailBaseData> loaded = m_history.take();
    // As with the task detail, only the history is merged into the current base, so a task detail
    // that came in during the read survives. The business id must still be the one the read was
    // made for.
    if (loaded && m_baseData && m_baseData->context.businessId == base.context.businessId) {
        m_baseData = m_baseData->withHistory(loaded->history);
        rebuildDetail();
    }
    notifyListeners();
}

QCoro::Task<void> ApprovalDetailController::refreshComments()
{
    return loadComments();
}

QCoro::Task<void> ApprovalDetailController::retryWorkflowHistory()
{
    if (isDisposed() || !m_baseData || m_baseData->historyLoaded || m_history.isLoading()) {
        co_return;
    }
    co_await loadWorkflowHistory(m_loadGeneration);
}

QCoro::Task<void> ApprovalDetailController::ensureTaskActionsLoaded()
{
    if (isDisposed() || !m_capabilities.supportsTaskContext || !m_baseData) {
        co_return;
    }
    QPointer<ApprovalDetailController> self(this);
    // A loop rather than a single wait, because a new load may have started another task read by
    // the time the first run completes.
    while (m_taskContextLoading && m_taskContextRun && !m_taskContextRun->isDone()) {
        // Copied before waiting, since load resets m_taskContextRun and would otherwise destroy
        // the handle being awaited.
        const SharedResult<void> run = *m_taskContextRun;
        co_await run;
        if (!alive(self)) {
            co_return;
        }
    }
    // Reached with no task detail when no read was started or the last one failed, so calling this
    // again also serves as a retry. loadTaskContext repeats the remaining checks.
    if (m_loadGeneration != 0 && m_baseData && !m_baseData->context.initialTaskDetail) {
        co_await loadTaskContext(*m_baseData, m_loadGeneration);
    }
}

QCoro::Task<void> ApprovalDetailController::loadComments(std::optional<qint64> loadGeneration)
{
    // Background callers pass their load's number, so loadComments(3) does nothing once the
    // generation is 4. Callers without a number, such as refreshComments, mean whatever is shown
    // now.
    const qint64 generation = loadGeneration.value_or(m_loadGeneration);
    if (generation != m_loadGeneration || isDisposed()) {
        co_return;
    }
    const std::optional<QString> businessId = this->businessId();
    // Without comment support or a business id the section is emptied and marked as not loading,
    // so no earlier list or error remains visible.
    if (!m_capabilities.supportsComments || !businessId) {
        m_comments.clear();
        m_commentsError.reset();
        m_commentsLoading = false;
        notifyListeners();
        co_return;
    }
    m_commentsLoading = true;
    m_commentsError.reset();
    notifyListeners();

    QPointer<ApprovalDetailController> self(this);
    const std::shared_ptr<const TodoApi> api = m_api;
    std::optional<QList<ApprovalCommentVo>> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await api->getCommentList(*businessId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive(self) || self->m_loadGeneration != generation) {
        co_return;
    }
    if (failure) {
        // The refusal closes the comments only for an entry of business type; in other entries the
        // same message is an ordinary error. When forbidden, comments and cached files are cleared
        // because the user may not see them. After other failures the previous list stays beside
        // the error.
        const bool forbidden =
            m_entry && m_entry->type() == ApprovalDetailEntryType::business && isParticipantRefusal(failure);
        m_commentsForbidden = forbidden;
        if (forbidden) {
            m_comments.clear();
            m_attachmentCache.clear();
        }
        m_commentsError = AppError::messageOf(failure);
    } else {
        m_comments = std::move(*loaded);
        m_commentsForbidden = false;
    }
    m_commentsLoading = false;
    notifyListeners();
}

QCoro::Task<bool> ApprovalDetailController::sendComment(QStringList attachmentIds, QString content)
{
    // One flag covers sending and revoking, so a second comment change is refused until the first
    // has ended, including its re-read of the list.
    if (isDisposed() || m_commentSubmitting) {
        co_return false;
    }
    // The task id is optional here and passed on as it is; only the business id is required.
    const std::optional<QString> taskId = effectiveTaskId();
    const std::optional<QString> businessId = this->businessId();
    if (!businessId) {
        m_error = QStringLiteral("缺少评论上下文，无法发送");
        notifyListeners();
        co_return false;
    }
    m_commentSubmitting = true;
    notifyListeners();

    QPointer<ApprovalDetailController> self(this);
    const std::shared_ptr<const TodoApi> api = m_api;
    // Ids 7 and 9 are sent as "7,9". An empty list is sent as absent, not as an empty string.
    const std::optional<QString> joined =
        attachmentIds.isEmpty() ? std::nullopt : std::optional<QString>(attachmentIds.join(QLatin1Char(',')));
    std::exception_ptr failure;
    try {
        co_await api->createComment(*businessId, std::move(content), taskId, joined);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive(self)) {
        co_return false;
    }
    co_return co_await afterCommentChange(failure);
}

QCoro::Task<bool> ApprovalDetailController::revokeComment(QString commentId)
{
    // A blank id is refused before the flag is set, so nothing has to be undone.
    if (isDisposed() || m_commentSubmitting || commentId.trimmed().isEmpty()) {
        co_return false;
    }
    m_commentSubmitting = true;
    notifyListeners();

    QPointer<ApprovalDetailController> self(this);
    const std::shared_ptr<const TodoApi> api = m_api;
    std::exception_ptr failure;
    try {
        co_await api->revokeComment(std::move(commentId));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive(self)) {
        co_return false;
    }
    co_return co_await afterCommentChange(failure);
}

QCoro::Task<bool> ApprovalDetailController::afterCommentChange(std::exception_ptr failure)
{
    // The list is re-read before the submitting flag is cleared, so listeners see the change and
    // the end of the submission together. A failed re-read ends up in m_commentsError and doesn't
    // alter the result: the comment change itself succeeded, so true is returned.
    if (!failure) {
        QPointer<ApprovalDetailController> self(this);
        co_await loadComments();
        if (!alive(self)) {
            co_return false;
        }
    } else {
        m_error = AppError::messageOf(failure);
    }
    m_commentSubmitting = false;
    notifyListeners();
    co_return !failure;
}

QCoro::Task<QList<OssFileVo>> ApprovalDetailController::loadCommentAttachments(ApprovalCommentVo comment)
{
    const QStringList ids = comment.attachmentIdList();
    if (ids.isEmpty()) {
        co_return QList<OssFileVo>();
    }
    // The joined ids, for example "7,9", serve both as the cache key and as the request. The same
    // files in another order are therefore a separate entry.
    const QString key = ids.join(QLatin1Char(','));
    AttachmentFiles files;
    const auto cached = m_attachmentCache.constFind(key);
    if (cached != m_attachmentCache.constEnd()) {
        files = *cached;
    } else {
        // Stored before the fetch starts, so a second caller asking for the same ids meanwhile
        // awaits this result instead of sending another request.
        m_attachmentCache.insert(key, files);
        ignoringFailure(fetchAttachments(QPointer<ApprovalDetailController>(this), m_api, key, ids, files));
    }
    co_return co_await files;
}

QCoro::Task<void> ApprovalDetailController::fetchAttachments(QPointer<ApprovalDetailController> self,
                                                             std::shared_ptr<const TodoApi> api, QString key,
                                                             QStringList ids, AttachmentFiles result)
{
    std::optional<QList<OssFileVo>> files;
    std::exception_ptr failure;
    try {
        // Everything needed is held in the parameters, so the look-up finishes and settles its
        // waiters even when the controller no longer exists.
        files = co_await api->listOssFiles(key);
    } catch (...) {
        failure = std::current_exception();
    }
    QList<OssFileVo> ordered;
    if (!failure) {
        ordered = filesInOrder(*files, ids);
    }
    // An incomplete or failed look-up is asked again by the next caller.
    if ((failure || ordered.size() < ids.size()) && alive(self)) {
        const auto cached = self->m_attachmentCache.constFind(key);
        // The entry is removed only if it is still this result. The cache may have been cleared
        // during the request and a later caller may have stored a new look-up under the same key.
        if (cached != self->m_attachmentCache.constEnd() && *cached == result) {
            self->m_attachmentCache.remove(key);
        }
    }
    // Settled after the removal above, so a waiter that resumes and asks again starts a new
    // look-up. An incomplete list is still delivered as a value; only a failure is thrown to the
    // waiters.
    if (failure) {
        result.setException(failure);
    } else {
        result.setValue(std::move(ordered));
    }
}

QCoro::Task<bool> ApprovalDetailController::approve(std::optional<QString> fileId, QString message)
{
    if (isDisposed()) {
        co_return false;
    }
    const std::optional<QString> taskId = effectiveTaskId();
    // The missing id is reported through the action state as a failure, and is checked before the
    // busy test.
    if (!taskId) {
        setActionFailureMessage(QStringLiteral("任务ID为空，无法审批"));
        co_return false;
    }
    if (actionLoading()) {
        co_return false;
    }
    m_error.reset();
    setActionState(ApprovalActionRefreshingTask());

    QPointer<ApprovalDetailController> self(this);
    const std::shared_ptr<const TodoApi> api = m_api;
    std::optional<QList<ApprovalCopyUser>> copyList;
    std::exception_ptr failure;
    try {
        // The copy list is read first because completing the task sends it along. This read
        // changes nothing on the service, so its failure ends the action without settling an
        // outcome for the task.
        copyList = co_await api->getTaskCopyList(*taskId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive(self)) {
        co_return false;
    }
    if (failure) {
        setActionFailure(failure);
        co_return false;
    }
    setActionState(ApprovalActionSubmitting{ApprovalActionKind::approve});
    try {
        co_await api->completeApprovalTask(*taskId, std::move(*copyList), std::move(message),
                                           std::move(fileId));
    } catch (...) {
        failure = std::current_exception();
    }
    // Settled before the controller is checked, and from locals only, so the outcome of the
    // submission is recorded even if the detail was closed while waiting.
    WriteOutcome::settleKey(actionKey(*taskId), failure, !failure);
    co_return endAction(self, failure, ApprovalActionKind::approve);
}

QCoro::Task<bool> ApprovalDetailController::reject(std::optional<QString> fileId, QString message)
{
    if (isDisposed()) {
        co_return false;
    }
    const std::optional<QString> taskId = effectiveTaskId();
    // Unlike in approve, a missing id sets only the error text and leaves the action state
    // unchanged.
    if (!taskId) {
        m_error = QStringLiteral("任务ID为空，无法驳回");
        notifyListeners();
        co_return false;
    }
    if (actionLoading()) {
        co_return false;
    }
    m_error.reset();
    // Reject sends a single request with no read before it, so it goes straight to submitting.
    setActionState(ApprovalActionSubmitting{ApprovalActionKind::reject});

    QPointer<ApprovalDetailController> self(this);
    const std::shared_ptr<const TodoApi> api = m_api;
    std::exception_ptr failure;
    try {
        co_await api->rejectTask(*taskId, std::move(message), std::move(fileId));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << QStringLiteral("[ApprovalDetailController] reject ") + *taskId +
                                  QStringLiteral(" failed: ") + failureListText(failure);
    } else {
        qDebug().noquote() << QStringLiteral("[ApprovalDetailController] rejected ") + *taskId;
    }
    // As in approve, the outcome is recorded from locals before endAction looks at the controller.
    WriteOutcome::settleKey(actionKey(*taskId), failure, !failure);
    co_return endAction(self, failure, ApprovalActionKind::reject);
}

bool ApprovalDetailController::endAction(QPointer<ApprovalDetailController> self, std::exception_ptr failure,
                                         ApprovalActionKind kind)
{
    // The summary is invalidated before the controller is tested, so a task completed from a
    // detail that was closed meanwhile still refreshes it. The controller is reached only through
    // self, and its absence doesn't change the returned result.
    if (!failure) {
        // The task is done on the service whatever became of this detail.
        WorkbenchSummarySync::instance().invalidate();
    }
    if (!alive(self)) {
        return !failure;
    }
    if (failure) {
        self->setActionFailure(failure);
        return false;
    }
    self->setActionState(ApprovalActionSucceeded{kind});
    return true;
}

QCoro::Task<std::optional<ApprovalResubmitSeed>> ApprovalDetailController::prepareResubmit()
{
    // canStartResubmit also guarantees that m_entry and m_detail are set, which the lines below
    // rely on when reading the entry's business key.
    if (isDisposed() || actionLoading() || !canStartResubmit()) {
        co_return std::nullopt;
    }
    const QString businessId = this->businessId().value_or(QString());
    const std::optional<QString> instanceId = currentInstanceId();
    if (!m_detail || businessId.isEmpty()) {
        m_error = QStringLiteral("缺少退回重提上下文");
        notifyListeners();
        co_return std::nullopt;
    }
    const std::optional<TaskDetailVo> &taskDetail = m_detail->taskDetail;
    // The loaded task's key is preferred; the entry's key is used when the task is absent or its
    // key is blank.
    const std::optional<QString> businessKey =
        firstNonBlank({taskDetail ? std::optional<QString>(taskDetail->businessKey) : std::nullopt,
                       m_entry->businessKey()});
    if (!businessKey) {
        m_error = QStringLiteral("缺少业务类型，无法重新提交");
        notifyListeners();
        co_return std::nullopt;
    }
    m_error.reset();
    setActionState(ApprovalActionPreparing());

    ApprovalResubmitSeed seed;
    seed.instanceId = instanceId.value_or(QString());
    seed.businessId = businessId;
    seed.businessType = m_detail->businessType;
    seed.businessKey = *businessKey;
    // A task id is given only when the loaded task is itself the resubmission task. Otherwise it
    // is left empty, so the id of an ordinary task isn't taken for it.
    seed.taskId = taskDetail && taskDetail->resubmitTask ? effectiveTaskId() : std::nullopt;

    QPointer<ApprovalDetailController> self(this);
    const std::shared_ptr<const ApprovalResubmitTaskResolver> resolver = m_resubmitResolver;
    std::optional<ApprovalResubmitContext> context;
    std::exception_ptr failure;
    try {
        context = co_await resolver->resolve(std::move(seed));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive(self)) {
        co_return std::nullopt;
    }
    if (failure) {
        setActionFailure(failure);
        co_return std::nullopt;
    }
    setActionState(ApprovalActionSucceeded{ApprovalActionKind::prepareResubmit});
    // Returns the seed from the resolver's answer, not the one put together above.
    co_return context->seed;
}

QCoro::Task<BusinessDetailPresentation>
ApprovalDetailController::loadBusinessFor(QPointer<ApprovalDetailController> self, QString businessId,
                                          AppBusinessType type)
{
    // The id and type serve only as a check that the base data still belongs to the requested
    // record. On a mismatch this throws instead of returning another record's presentation.
    if (!alive(self) || !self->m_baseData || self->m_baseData->context.businessId != businessId ||
        self->m_baseData->context.businessType != type) {
        throw StateError(QStringLiteral("业务详情上下文已失效"));
    }
    const std::shared_ptr<const ApprovalDetailRepository> repository = self->m_repository;
    // Copied because m_baseData can be replaced or reset while the repository is reading.
    const ApprovalDetailBaseData base = *self->m_baseData;
    co_return co_await repository->loadBusinessPresentation(base);
}

std::optional<QString> ApprovalDetailController::businessId() const
{
    // The loaded task's business id comes before the entry's, so comments follow the task actually
    // shown. Before a task is loaded the entry's id is used, which lets comments start early.
    return firstNonBlank({m_detail && m_detail->taskDetail
                              ? std::optional<QString>(m_detail->taskDetail->businessId)
                              : std::nullopt,
                          m_entry ? std::optional<QString>(m_entry->businessId()) : std::nullopt});
}

std::optional<QString> ApprovalDetailController::effectiveTaskId() const
{
    // The entry's task id is deliberately not used as a substitute: until a task detail is loaded
    // there is no id, and approve and reject refuse to run.
    if (!m_detail || !m_detail->taskDetail) {
        return std::nullopt;
    }
    return cleanedText(m_detail->taskDetail->taskId);
}

std::optional<QString> ApprovalDetailController::currentInstanceId() const
{
    if (!m_entry) {
        return std::nullopt;
    }
    if (const std::optional<QString> instanceId = cleanedText(m_entry->instanceId())) {
        return instanceId;
    }
    // An instance entry without an explicit instance id is identified by its row id; for other
    // entry types the row id is not used this way.
    if (m_entry->type() == ApprovalDetailEntryType::instance) {
        return m_entry->rowId();
    }
    return std::nullopt;
}

bool ApprovalDetailController::canComment() const
{
    return m_capabilities.supportsComments && businessId().has_value();
}

bool ApprovalDetailController::actionLoading() const
{
    return isApprovalActionBusy(m_actionState);
}

QString ApprovalDetailController::pageTitle() const
{
    // The title is chosen in steps: the loaded presentation's, then the one set for the business
    // type, then the default. A blank title counts as missing at each step.
    if (const std::optional<BusinessDetailPresentation> presentation = businessPresentation()) {
        const QString title = presentation->title.trimmed();
        if (!title.isEmpty()) {
            return title;
        }
    }
    if (!m_baseData) {
        return defaultPageTitle;
    }
    const std::optional<QString> title =
        ApprovalBusinessDetailFailureStrategyRegistry::resolve(m_baseData->context.businessType).title;
    if (title && !title->trimmed().isEmpty()) {
        return title->trimmed();
    }
    return defaultPageTitle;
}

AppLoadState<BusinessDetailPresentation> ApprovalDetailController::businessDetailState() const
{
    return m_businessDetails->state();
}

std::optional<BusinessDetailPresentation> ApprovalDetailController::businessPresentation() const
{
    return m_businessDetails->state().data;
}

std::optional<QString> ApprovalDetailController::resubmitRoute() const
{
    if (!m_detail) {
        return std::nullopt;
    }
    return ApprovalResubmitTargetRegistry::routeFor(m_detail->businessType, m_detail->operationType);
}

bool ApprovalDetailController::canStartResubmit() const
{
    if (!m_detail || !m_entry) {
        return false;
    }
    // Either an instance entry with flow status "back" or a loaded resubmission task counts as
    // returned. Being returned isn't enough: the business and operation type must also have a
    // resubmit target.
    const bool returned = (m_entry->type() == ApprovalDetailEntryType::instance &&
                           m_entry->flowStatus() == std::optional<QString>(QStringLiteral("back"))) ||
                          (m_detail->taskDetail && m_detail->taskDetail->resubmitTask);
    return returned &&
           ApprovalResubmitTargetRegistry::supports(m_detail->businessType, m_detail->operationType);
}

ApprovalActionPolicy ApprovalDetailController::actionPolicy() const
{
    if (!m_detail || !m_detail->taskDetail) {
        // Without a loaded task the policy is resolved from no actions and no resubmission.
        return ApprovalActionPolicy::resolve({}, false);
    }
    return ApprovalActionPolicy::resolve(m_detail->taskDetail->actions, m_detail->taskDetail->resubmitTask);
}

void ApprovalDetailController::setActionState(ApprovalActionState state)
{
    m_actionState = std::move(state);
    notifyListeners();
}

void ApprovalDetailController::setActionFailure(std::exception_ptr failure)
{
    // The failure passes through WriteOutcome, with the plain error message as its input, so the
    // text shown can take account of how the write ended.
    setActionFailureMessage(
        WriteOutcome::failureText(failure, AppError::from(failure).message, WriteOutcome::Act::review));
}

bool ApprovalDetailController::actionOutcomeUnknown() const
{
    const std::optional<QString> taskId = effectiveTaskId();
    // Asks the shared record by task, so the answer can stem from an earlier detail of the same
    // task. Without a loaded task it is false.
    return taskId && WriteOutcome::isUnknownKey(actionKey(*taskId));
}

void ApprovalDetailController::forgetActionOutcome()
{
    if (const std::optional<QString> taskId = effectiveTaskId()) {
        WriteOutcome::forgetKey(actionKey(*taskId));
    }
}

void ApprovalDetailController::setActionFailureMessage(QString message)
{
    // The text is set before the state because ApprovalActionFailed carries no message, and
    // setActionState notifies listeners who then read m_error.
    m_error = std::move(message);
    setActionState(ApprovalActionFailed());
}
