/*
 * Presents an approval detail to the desktop by wrapping an ApprovalDetailController: its data is
 * translated into desktop structures on each call, and its changes are passed on as changes of the
 * outer controller. Approval actions and comments go through two gateways, which ask the same
 * usable-detail check before they act and turn a failed call into a result object. Attachments are
 * uploaded by a separate preparer, which throws instead. The coroutines hold guarded pointers or
 * shared state across their waits, because the controllers can go away meanwhile.
 */
#include "features/approvals/desktop/desktop_approval_detail_controller.h"

#include "core/errors.h"
#include "core/files/oss_upload_api.h"
#include "core/net/api_client.h"
#include "core/text_values.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/approvals/todo/controllers/approval_detail_controller.h"
#include "features/approvals/todo/repositories/approval_detail_repository.h"

#include <QtCore/QHash>

namespace {

const QString noCommentContext = QStringLiteral("当前详情缺少评论上下文");
const QString commentBusy = QStringLiteral("评论操作进行中，请稍后重试");
const QString entryIdentityMissing = QStringLiteral("详情入口缺少完整业务身份");

// The entry is taken by value and the API object is a local, so both live in the coroutine frame
// until the upload ends.
QCoro::Task<OssUploadResult> uploadToObjectStore(UploadResult entry)
{
    const OssUploadApi api(ApiClient::forRealm());
    co_return co_await api.upload(entry.localPath.trimmed(), entry.name);
}

// Calling an empty std::function throws std::bad_function_call, so the default is put in place
// once here and the preparers need no test of their own.
AttachmentUploader orObjectStore(AttachmentUploader upload)
{
    if (upload) {
        return upload;
    }
    return [](UploadResult entry) { return uploadToObjectStore(std::move(entry)); };
}

} // namespace

QString DesktopApprovalWorkflowRecord::statusLabelOf(ApprovalStatus status)
{
    // An initiated record gets an empty label, which a view has to expect, while unknown shares
    // its text with the fallback after the switch.
    switch (status) {
    case ApprovalStatus::unknown:
        return QStringLiteral("审批中");
    case ApprovalStatus::initiated:
        return QString();
    case ApprovalStatus::approved:
        return QStringLiteral("已通过");
    case ApprovalStatus::rejected:
        return QStringLiteral("已退回");
    case ApprovalStatus::waiting:
        return QStringLiteral("待审批");
    case ApprovalStatus::copy:
        return QStringLiteral("已抄送");
    case ApprovalStatus::skipped:
        return QStringLiteral("已跳过");
    case ApprovalStatus::delegate:
        return QStringLiteral("已委派");
    }
    return QStringLiteral("审批中");
}

DesktopApprovalActionResult DesktopApprovalActionResult::failed(const std::optional<QString> &message)
{
    // A blank message gives way to a general retry text, so callers can hand over the controller's
    // error without looking at it.
    return {false,
            isBlankText(message) ? std::optional<QString>(QStringLiteral("审批操作失败，请重试")) : message};
}

DesktopApprovalCommentResult DesktopApprovalCommentResult::failed(const std::optional<QString> &message)
{
    return {false,
            isBlankText(message) ? std::optional<QString>(QStringLiteral("评论操作失败，请重试")) : message};
}

DesktopApprovalActionGateway::DesktopApprovalActionGateway(ApprovalDetailController *controller,
                                                           DesktopApprovalUsableDetail usable)
    : m_controller(controller)
    , m_usable(std::move(usable))
{}

DesktopApprovalActionAvailability DesktopApprovalActionGateway::availability() const
{
    // An action is offered only with a live controller, a usable detail, an entry with task
    // context, no action running and none already completed. The completed mark matters after a
    // success: the old detail may still be on display, and without the mark its task could be
    // acted on twice.
    if (!m_controller || !m_usable() || m_state->completed || m_controller->actionLoading() ||
        !m_controller->capabilities().supportsTaskContext) {
        return {};
    }
    // The policy answers for each action separately, so one of the two can be open while the other
    // is closed.
    const ApprovalActionPolicy policy = m_controller->actionPolicy();
    return {policy.canApprove, policy.canReject};
}

bool DesktopApprovalActionGateway::isSubmitting() const
{
    return m_controller && m_controller->actionLoading();
}

bool DesktopApprovalActionGateway::outcomeUnknown() const
{
    return m_controller && m_controller->actionOutcomeUnknown();
}

void DesktopApprovalActionGateway::forgetOutcome()
{
    if (m_controller) {
        m_controller->forgetActionOutcome();
    }
}

void DesktopApprovalActionGateway::resetForNewDetail()
{
    // Raising the generation cuts off an action that is still running: it ends with the older
    // number and can no longer mark the new detail as completed.
    ++m_state->generation;
    m_state->completed = false;
}

// Works on its arguments alone, so it can finish after the gateway has gone. The shared state
// stays alive through the pointer held here.
QCoro::Task<DesktopApprovalActionResult>
DesktopApprovalActionGateway::run(QPointer<ApprovalDetailController> controller, std::shared_ptr<State> state,
                                  bool approve, std::optional<QString> fileId, QString message)
{
    // Read before the wait. An action started in generation 3 that ends in generation 4 still
    // reports its success to the caller, but leaves the completed mark of the new detail alone.
    const qint64 generation = state->generation;
    bool succeeded = false;
    try {
        succeeded = approve ? co_await controller->approve(std::move(fileId), std::move(message))
                            : co_await controller->reject(std::move(fileId), std::move(message));
    } catch (...) {
        // An exception counts the same as a false return. Its own text is not used; the message
        // comes from the controller's error below.
        succeeded = false;
    }
    if (succeeded) {
        // A detail loaded while the action ran is not the one it completed.
        if (state->generation == generation) {
            state->completed = true;
        }
        co_return DesktopApprovalActionResult::success();
    }
    // The controller may have been deleted during the wait, in which case there is no error to
    // read.
    co_return DesktopApprovalActionResult::failed(controller ? controller->error() : std::nullopt);
}

QCoro::Task<DesktopApprovalActionResult> DesktopApprovalActionGateway::approve(std::optional<QString> fileId,
                                                                               std::optional<QString> message)
{
    // Asked again at the call, because the state may have changed since the view last drew its
    // buttons. A refusal ends here without a request.
    if (!availability().canApprove) {
        co_return DesktopApprovalActionResult::failed(QStringLiteral("当前审批动作未获服务端授权"));
    }
    // run() dereferences the controller without a test, which relies on availability() having just
    // checked it with no suspension in between. An absent message is passed on as an empty text.
    co_return co_await run(m_controller, m_state, true, std::move(fileId), message.value_or(QString()));
}

QCoro::Task<DesktopApprovalActionResult> DesktopApprovalActionGateway::reject(QString opinion,
                                                                              std::optional<QString> fileId)
{
    if (!availability().canReject) {
        co_return DesktopApprovalActionResult::failed(QStringLiteral("当前审批动作未获服务端授权"));
    }
    co_return co_await run(m_controller, m_state, false, std::move(fileId), std::move(opinion));
}

DesktopApprovalCommentGateway::DesktopApprovalCommentGateway(ApprovalDetailController *controller,
                                                             DesktopApprovalUsableDetail usable,
                                                             DesktopCurrentUserId currentUserId)
    : m_controller(controller)
    , m_usable(std::move(usable))
    , m_currentUserId(std::move(currentUserId))
{}

bool DesktopApprovalCommentGateway::isAvailable() const
{
    if (!m_controller || !m_usable() || !m_controller->canComment()) {
        return false;
    }
    // The forbidden flag closes comments for business entries only; for another kind of entry, or
    // none, canComment() has already decided.
    const bool business =
        m_controller->entry() && m_controller->entry()->type() == ApprovalDetailEntryType::business;
    return !(business && m_controller->commentsForbidden());
}

bool DesktopApprovalCommentGateway::isLoading() const
{
    // isAvailable() also establishes that the controller exists, so it must stay on the left of
    // the dereference. The two methods below rely on the same order.
    return isAvailable() && m_controller->commentsLoading();
}

bool DesktopApprovalCommentGateway::isSubmitting() const
{
    return isAvailable() && m_controller->commentSubmitting();
}

std::optional<QString> DesktopApprovalCommentGateway::error() const
{
    return isAvailable() ? m_controller->commentsError() : std::nullopt;
}

QList<DesktopApprovalComment> DesktopApprovalCommentGateway::comments() const
{
    QList<DesktopApprovalComment> comments;
    if (!isAvailable()) {
        return comments;
    }
    // Read once per call, so the whole list is judged against one user. An unset callback gives an
    // empty id.
    const QString me = m_currentUserId ? m_currentUserId().trimmed() : QString();
    for (const ApprovalCommentVo &comment : m_controller->comments()) {
        DesktopApprovalComment item;
        item.id = comment.commentId;
        item.content = comment.content;
        item.authorName = comment.createByName;
        item.createTime = comment.createTime;
        item.attachmentIds = comment.attachmentIdList();
        item.revoked = comment.revoked;
        item.canRevoke = comment.canRevoke;
        // Both ids are compared trimmed. Without the empty test, a user without an id would appear
        // as the author of comments whose creator is blank.
        item.isMine = !me.isEmpty() && me == comment.createBy.trimmed();
        comments.append(item);
    }
    return comments;
}

QCoro::Task<DesktopApprovalCommentResult> DesktopApprovalCommentGateway::refresh()
{
    if (!isAvailable()) {
        co_return DesktopApprovalCommentResult::failed(noCommentContext);
    }
    // A guarded copy in the coroutine frame, so neither the gateway nor a deleted controller is
    // touched after the wait.
    QPointer<ApprovalDetailController> controller = m_controller;
    try {
        co_await controller->refreshComments();
    } catch (...) {
    }
    // The refresh is judged by the error that the controller holds afterwards, not by whether the
    // call threw.
    if (controller && !isBlankText(controller->commentsError())) {
        co_return DesktopApprovalCommentResult::failed(controller->commentsError());
    }
    co_return DesktopApprovalCommentResult::success();
}

QCoro::Task<DesktopApprovalCommentResult> DesktopApprovalCommentGateway::send(QStringList attachmentIds,
                                                                              QString content)
{
    if (!isAvailable()) {
        co_return DesktopApprovalCommentResult::failed(noCommentContext);
    }
    // Sending and revoking both refuse while the controller reports a comment being submitted, so
    // a second click does not start a second request. The caller gets a busy message and can try
    // again.
    if (m_controller->commentSubmitting()) {
        co_return DesktopApprovalCommentResult::failed(commentBusy);
    }
    QPointer<ApprovalDetailController> controller = m_controller;
    bool sent = false;
    try {
        sent = co_await controller->sendComment(std::move(attachmentIds), std::move(content));
    } catch (...) {
        sent = false;
    }
    if (sent) {
        co_return DesktopApprovalCommentResult::success();
    }
    // The reason for a failed send is read from error(), whereas refresh() reads commentsError().
    co_return DesktopApprovalCommentResult::failed(controller ? controller->error() : std::nullopt);
}

QCoro::Task<DesktopApprovalCommentResult> DesktopApprovalCommentGateway::revoke(QString commentId)
{
    if (!isAvailable()) {
        co_return DesktopApprovalCommentResult::failed(noCommentContext);
    }
    if (m_controller->commentSubmitting()) {
        co_return DesktopApprovalCommentResult::failed(commentBusy);
    }
    const QString id = commentId.trimmed();
    // Held as a copy rather than a pointer into the list, so a change of the list during the
    // request cannot leave it dangling.
    std::optional<ApprovalCommentVo> found;
    // A blank id is not searched for, so it cannot hit a comment that has no id itself.
    if (!id.isEmpty()) {
        for (const ApprovalCommentVo &comment : m_controller->comments()) {
            if (comment.commentId == id) {
                found = comment;
                break;
            }
        }
    }
    // The three cases share one refusal: no such comment in the loaded list, a comment already
    // revoked, and one that the user may not revoke.
    if (!found || found->revoked || !found->canRevoke) {
        co_return DesktopApprovalCommentResult::failed(QStringLiteral("当前评论未获服务端撤回授权"));
    }
    QPointer<ApprovalDetailController> controller = m_controller;
    bool revoked = false;
    try {
        revoked = co_await controller->revokeComment(found->commentId);
    } catch (...) {
        revoked = false;
    }
    if (revoked) {
        co_return DesktopApprovalCommentResult::success();
    }
    co_return DesktopApprovalCommentResult::failed(controller ? controller->error() : std::nullopt);
}

// Fetches the files of one comment, indexes them by id and then walks the comment's own ids, so
// the result keeps their order and number. With ids 7 and 8 and only file 8 returned, the result
// holds 7 with empty name and url and false, then 8 with its file's values and true.
QCoro::Task<DesktopApprovalCommentAttachmentResult>
DesktopApprovalCommentGateway::resolveAttachments(QString commentId)
{
    std::optional<ApprovalCommentVo> found;
    if (isAvailable()) {
        for (const ApprovalCommentVo &comment : m_controller->comments()) {
            if (comment.commentId == commentId) {
                found = comment;
                break;
            }
        }
    }
    if (!found) {
        co_return DesktopApprovalCommentAttachmentResult{false, {}, noCommentContext};
    }
    const QStringList ids = found->attachmentIdList();
    // A comment without attachments is a success and needs no request.
    if (ids.isEmpty()) {
        co_return DesktopApprovalCommentAttachmentResult{true, {}, std::nullopt};
    }
    QPointer<ApprovalDetailController> controller = m_controller;
    QList<OssFileVo> files;
    std::exception_ptr failure;
    try {
        files = co_await controller->loadCommentAttachments(*found);
    } catch (...) {
        // The exception is kept here, unlike in send() and revoke(), because its message becomes
        // the error of the result.
        failure = std::current_exception();
    }
    if (failure) {
        co_return DesktopApprovalCommentAttachmentResult{false, {}, AppError::messageOf(failure)};
    }
    QHash<QString, OssFileVo> byId;
    for (const OssFileVo &file : files) {
        const QString key = file.ossId.trimmed();
        // A file without an id could not be looked up below and is left out. If an id comes twice,
        // the later file replaces the earlier one.
        if (!key.isEmpty()) {
            byId.insert(key, file);
        }
    }
    DesktopApprovalCommentAttachmentResult result{true, {}, std::nullopt};
    for (const QString &id : ids) {
        const auto it = byId.constFind(id);
        if (it == byId.constEnd()) {
            result.attachments.append({id, QString(), QString(), false});
        } else {
            result.attachments.append({id, it->fileName, it->url, true});
        }
    }
    co_return result;
}

// The UTF-8 bytes are made from m_message, not from the moved-from parameter. Members are
// initialised in declaration order, so m_message has to be declared before m_utf8.
DesktopApprovalActionAttachmentException::DesktopApprovalActionAttachmentException(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{}

DesktopApprovalActionAttachmentPreparer::DesktopApprovalActionAttachmentPreparer(AttachmentUploader upload)
    : m_upload(orObjectStore(std::move(upload)))
{}

QCoro::Task<DesktopPreparedApprovalAttachments>
DesktopApprovalActionAttachmentPreparer::prepare(QList<UploadResult> attachments,
                                                 AttachmentsChanged onProgress) const
{
    // This pass runs before an upload starts, so one unusable attachment refuses the whole set and
    // nothing is sent for the others. An item that already has an id passes whatever its path or
    // status; an item without one needs a local path and must not be over the limit.
    for (const UploadResult &item : attachments) {
        const bool hasId = item.ossId && !item.ossId->trimmed().isEmpty();
        if (!hasId && (item.status == UploadStatus::overLimit || item.localPath.trimmed().isEmpty())) {
            throw DesktopApprovalActionAttachmentException(QStringLiteral("附件未准备完成，请移除后重试"));
        }
    }
    // Copied from the member before the wait, so the uploader in use does not depend on this
    // object.
    AttachmentUploader upload = m_upload;
    const QList<UploadResult> uploaded =
        co_await uploadPendingAttachments(std::move(attachments), std::move(upload), std::move(onProgress));
    QStringList ids;
    for (const UploadResult &item : uploaded) {
        const QString id = item.ossId.value_or(QString()).trimmed();
        // The second pass checks the outcome: a single item still without an id fails the whole
        // preparation, so an action is not sent with part of its files.
        if (id.isEmpty()) {
            throw DesktopApprovalActionAttachmentException(QStringLiteral("附件上传未完成，请重试"));
        }
        ids.append(id);
    }
    DesktopPreparedApprovalAttachments prepared;
    // Ids 12 and 15 become "12,15", in attachment order. Without attachments fileId keeps its
    // default instead of being set to an empty text.
    if (!ids.isEmpty()) {
        prepared.fileId = ids.join(QLatin1Char(','));
    }
    co_return prepared;
}

DesktopApprovalCommentAttachmentPreparer::DesktopApprovalCommentAttachmentPreparer(AttachmentUploader upload)
    : m_upload(orObjectStore(std::move(upload)))
{}

// The gateways capture this controller in their checks, which holds because they are its members.
// m_comments takes a copy of m_currentUserId, so that member has to be declared before it.
DesktopApprovalDetailController::DesktopApprovalDetailController(
    DesktopCurrentUserId currentUserId, ApprovalDetailController *detailController,
    std::optional<ManagementBusinessDomain> managementDomain, bool supportsResubmit, QObject *parent)
    : ChangeNotifier(parent)
    , m_detailController(detailController)
    , m_currentUserId(std::move(currentUserId))
    , m_managementDomain(managementDomain)
    , m_supportsResubmit(supportsResubmit)
    , m_actions(detailController, [this] { return hasUsableDetail(); })
    , m_comments(
          detailController, [this] { return hasUsableDetail(); }, m_currentUserId)
{
    // From here Qt's parent ownership deletes the inner controller together with this one, so the
    // caller must pass a live controller and not delete it separately.
    detailController->setParent(this);
    connect(detailController, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

DesktopApprovalDetailController::~DesktopApprovalDetailController()
{
    // Covers an owner that never called dispose(); after an earlier call this one returns at once.
    dispose();
}

DesktopApprovalDetailController *
DesktopApprovalDetailController::build(const TodoApi &api, DesktopCurrentUserId currentUserId,
                                       bool supportsResubmit, QObject *parent,
                                       BusinessDetailDictionaryReader readDictionary)
{
    auto repository = std::make_shared<const ApprovalDetailRepository>(
        api, buildTodoBusinessDetailDirectory(api, std::move(readDictionary)));
    // Created without a parent, because the constructor below adopts it. The domain comes from the
    // same API object, so the resubmit rules match the service being read.
    auto *inner = new ApprovalDetailController(api, std::move(repository));
    return new DesktopApprovalDetailController(std::move(currentUserId), inner, api.domain(),
                                               supportsResubmit, parent);
}

bool DesktopApprovalDetailController::hasUsableDetail() const
{
    // The entry error is tested because load() leaves the inner controller untouched when an entry
    // is missing. That controller may still hold the previous task's detail, which must not be
    // acted on under the new task.
    return !m_entryError && m_detailController && m_detailController->detail().has_value();
}

QCoro::Task<void> DesktopApprovalDetailController::load(DesktopApprovalTask task,
                                                        std::optional<ApprovalDetailEntry> entry)
{
    if (isDisposed()) {
        co_return;
    }
    // Reloading the same task keeps the completed mark, so a finished action is not offered again
    // by a refresh. Going from task 5 to task 6 clears it, as does the first task after a business
    // entry.
    if (!m_currentTask || m_currentTask->id != task.id) {
        m_actions.resetForNewDetail();
    }
    m_currentTask = task;
    // An entry given by the caller wins over the one that the task carries.
    m_currentEntry = entry ? entry : task.detailEntry;
    if (!m_currentEntry) {
        m_entryError = task.detailEntryError.value_or(entryIdentityMissing);
        // The inner controller is not called on this path and so sends no change to pass on;
        // listeners have to be told here.
        notifyListeners();
        co_return;
    }
    // Cleared before the inner load starts, since a leftover error would hide the states published
    // during it.
    m_entryError.reset();
    QPointer<ApprovalDetailController> inner = m_detailController;
    if (inner) {
        co_await inner->load(*m_currentEntry);
    }
}

QCoro::Task<void> DesktopApprovalDetailController::loadBusinessEntry(ApprovalDetailEntry entry)
{
    if (isDisposed()) {
        co_return;
    }
    // A business entry belongs to no task. Dropping the task sends retry() down its second branch
    // and makes the next task count as new.
    m_currentTask.reset();
    m_currentEntry = entry;
    m_entryError.reset();
    m_actions.resetForNewDetail();
    QPointer<ApprovalDetailController> inner = m_detailController;
    if (inner) {
        co_await inner->load(std::move(entry));
    }
}

QCoro::Task<void> DesktopApprovalDetailController::retry()
{
    if (m_currentTask) {
        // The entry goes along so that one given explicitly is used again. load() takes both by
        // value, so it can overwrite the members they came from. With neither a task nor an entry,
        // a retry does nothing.
        co_await load(*m_currentTask, m_currentEntry);
    } else if (m_currentEntry) {
        co_await loadBusinessEntry(*m_currentEntry);
    }
}

QCoro::Task<void> DesktopApprovalDetailController::retryWorkflowHistory()
{
    QPointer<ApprovalDetailController> inner = m_detailController;
    if (inner) {
        co_await inner->retryWorkflowHistory();
    }
}

QCoro::Task<void> DesktopApprovalDetailController::ensureTaskActionsLoaded()
{
    QPointer<ApprovalDetailController> inner = m_detailController;
    if (inner) {
        co_await inner->ensureTaskActionsLoaded();
    }
}

QCoro::Task<std::optional<ApprovalResubmitSeed>> DesktopApprovalDetailController::prepareResubmit()
{
    // This check also covers a missing inner controller, which is why the pointer below is used
    // without a test.
    if (!canStartResubmit()) {
        co_return std::nullopt;
    }
    QPointer<ApprovalDetailController> inner = m_detailController;
    co_return co_await inner->prepareResubmit();
}

bool DesktopApprovalDetailController::isLoading() const
{
    return m_detailController && m_detailController->isLoading();
}

std::optional<QString> DesktopApprovalDetailController::error() const
{
    // Comes first because the inner controller may still carry the outcome of an earlier task. Its
    // own error follows, and a failed business record is reported only when there is no detail to
    // show.
    if (m_entryError) {
        return m_entryError;
    }
    if (!m_detailController) {
        return std::nullopt;
    }
    if (m_detailController->error()) {
        return m_detailController->error();
    }
    // A detail left empty by its failed record shows that failure, so it can be retried.
    if (!m_detailController->detail()) {
        const AppLoadState<BusinessDetailPresentation> business = m_detailController->businessDetailState();
        if (business.status == AppLoadStatus::error && business.error) {
            return business.error->message;
        }
    }
    return std::nullopt;
}

// Builds a fresh copy on each call, so a caller's detail does not follow later loads and has to be
// read again after a change.
std::optional<DesktopApprovalDetail> DesktopApprovalDetailController::detail() const
{
    if (m_entryError || !m_detailController || !m_detailController->detail()) {
        return std::nullopt;
    }
    const ApprovalDetailModel &model = *m_detailController->detail();
    DesktopApprovalDetail detail;
    detail.title = m_detailController->pageTitle();
    const std::optional<BusinessDetailPresentation> presentation = m_detailController->businessPresentation();
    // The record's subtitle is preferred to the workflow's header title, but one made of spaces
    // counts as missing.
    if (presentation && !presentation->subtitle.trimmed().isEmpty()) {
        detail.headerTitle = presentation->subtitle.trimmed();
    } else {
        detail.headerTitle = model.headerTitle().value_or(QString());
    }
    detail.headerStatus = model.headerStatus();
    detail.applicantName = model.applicantName;
    detail.applyTime = model.createTime;
    detail.flowName = model.flowName;
    for (const FieldGroup &group : model.fieldGroups) {
        DesktopApprovalDetailSection section;
        for (const FieldItem &item : group.items) {
            section.fields.append({item.label, item.value});
        }
        detail.sections.append(section);
    }
    for (const ApprovalOpinion &opinion : model.opinions) {
        DesktopApprovalWorkflowRecord record;
        record.nodeName = opinion.nodeName;
        record.personName = opinion.personName;
        record.time = opinion.time.value_or(QString());
        record.status = opinion.status;
        // The label is derived from the same status that is stored beside it, so the two cannot
        // disagree within a record.
        record.statusLabel = DesktopApprovalWorkflowRecord::statusLabelOf(opinion.status);
        record.runDuration = opinion.runDuration;
        record.comment = opinion.comment;
        detail.records.append(record);
    }
    return detail;
}

std::optional<BusinessDetailPresentation> DesktopApprovalDetailController::businessPresentation() const
{
    // An entry error also hides the record that the inner controller may still hold from the entry
    // before.
    if (m_entryError || !m_detailController) {
        return std::nullopt;
    }
    return m_detailController->businessDetailState().data;
}

bool DesktopApprovalDetailController::isWorkflowHistoryLoading() const
{
    return m_detailController && m_detailController->historyLoading();
}

std::optional<QString> DesktopApprovalDetailController::workflowHistoryError() const
{
    return m_detailController ? m_detailController->historyError() : std::nullopt;
}

std::optional<QString> DesktopApprovalDetailController::resubmitRoute() const
{
    if (!m_detailController || !m_detailController->detail()) {
        return std::nullopt;
    }
    return m_detailController->resubmitRoute();
}

bool DesktopApprovalDetailController::canStartResubmit() const
{
    // Three conditions must agree: the flag given at construction, the inner controller's own
    // check, and a route and domain that the desktop can open.
    return m_supportsResubmit && m_detailController && m_detailController->canStartResubmit() &&
           supportsResubmitTarget(resubmitRoute(), m_managementDomain);
}

bool DesktopApprovalDetailController::resubmitsInItsDomain() const
{
    // Needs no loaded detail. A controller without a domain passes too, since an empty optional
    // differs from av.
    return m_supportsResubmit && m_managementDomain != ManagementBusinessDomain::av;
}

bool DesktopApprovalDetailController::supportsResubmitTarget(
    const std::optional<QString> &route, const std::optional<ManagementBusinessDomain> &domain)
{
    // The av domain is refused for any route, while an absent domain is not refused and leaves the
    // decision to the list.
    if (domain == ManagementBusinessDomain::av || !route) {
        return false;
    }
    static const QStringList routes = {
        QStringLiteral("/project-establish"),  QStringLiteral("/project-cost-entry"),
        QStringLiteral("/project-settlement"), QStringLiteral("/payment/project"),
        QStringLiteral("/payment/general"),    QStringLiteral("/expense-apply"),
        QStringLiteral("/invoice-apply"),      QStringLiteral("/labor/accounting"),
        QStringLiteral("/warehouse-in/add"),   QStringLiteral("/warehouse-out/add"),
    };
    // The match is exact: "/payment/general" is accepted, but the same route with a trailing slash
    // or a query is not.
    return routes.contains(*route);
}

void DesktopApprovalDetailController::dispose()
{
    if (isDisposed()) {
        return;
    }
    if (m_detailController) {
        // Disconnected before the inner controller is disposed, so a change it reports while
        // shutting down does not reach listeners of this one. The object itself is left to its Qt
        // parent.
        disconnect(m_detailController, nullptr, this, nullptr);
        m_detailController->dispose();
    }
    // The base goes last, after the inner controller has been shut down. The qualified name is
    // needed, as a plain dispose() would call this method again.
    ChangeNotifier::dispose();
}
