#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/async/shared_result.h"
#include "core/change_notifier.h"
#include "core/state/app_load_state.h"
#include "features/approvals/business/business_detail_presentation.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/controllers/approval_action_state.h"
#include "features/approvals/todo/models/approval_action_policy.h"
#include "features/approvals/todo/models/approval_comment_vo.h"
#include "features/approvals/todo/models/approval_detail_capabilities.h"
#include "features/approvals/todo/models/approval_detail_entry.h"
#include "features/approvals/todo/models/approval_detail_model.h"
#include "features/approvals/todo/models/approval_resubmit.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/approvals/todo/repositories/approval_detail_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

class ApprovalResubmitTaskResolver;
class BusinessDetailController;

// Loads and holds one approval detail at a time: the checked identity, the business record, the
// task detail, the workflow history and the comments; performs approve and reject on the detail's
// task, sends and revokes comments, resolves comment attachments and prepares the resubmission of
// a returned record. Every load is a new generation: a step of an older one changes nothing, and
// nothing resumes into a disposed controller.
class ApprovalDetailController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApprovalDetailController)

public:
    ApprovalDetailController(TodoApi api, std::shared_ptr<const ApprovalDetailRepository> repository,
                             QObject *parent = nullptr);
    ~ApprovalDetailController() override;

    bool isLoading() const { return m_isLoading; }
    // The last load or action failure shown for the detail.
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<ApprovalDetailModel> &detail() const { return m_detail; }
    const std::optional<ApprovalDetailBaseData> &baseData() const { return m_baseData; }
    bool historyLoading() const { return m_history.isLoading(); }
    const std::optional<QString> &historyError() const { return m_history.error(); }
    bool taskContextLoading() const { return m_taskContextLoading; }
    qint64 loadGeneration() const { return m_loadGeneration; }
    const std::optional<ApprovalDetailEntry> &entry() const { return m_entry; }
    const ApprovalDetailCapabilities &capabilities() const { return m_capabilities; }
    const ApprovalActionState &actionState() const { return m_actionState; }
    const QList<ApprovalCommentVo> &comments() const { return m_comments; }
    bool commentsLoading() const { return m_commentsLoading; }
    bool commentSubmitting() const { return m_commentSubmitting; }
    const std::optional<QString> &commentsError() const { return m_commentsError; }
    // The service refused the comments of a business entry to this user.
    bool commentsForbidden() const { return m_commentsForbidden; }

    // Completes once the identity and the business record are done; comments, task detail and
    // history may still be loading. Failures are kept in the state, never thrown.
    QCoro::Task<void> load(ApprovalDetailEntry entry);
    QCoro::Task<void> retryWorkflowHistory();
    // Reads the comments of the current detail again.
    QCoro::Task<void> refreshComments();
    // Makes sure the task detail, and with it approve and reject, is there: waits for a running
    // read and reads it when there is none yet.
    QCoro::Task<void> ensureTaskActionsLoaded();

    // fileId: the comma-joined attachment ids, if any; message: the opinion.
    QCoro::Task<bool> approve(std::optional<QString> fileId, QString message);
    QCoro::Task<bool> reject(std::optional<QString> fileId, QString message);
    QCoro::Task<bool> sendComment(QStringList attachmentIds, QString content);
    QCoro::Task<bool> revokeComment(QString commentId);
    // The files of the comment in the order of its ids (ids without a file left out); one request
    // per id list for the life of a load.
    QCoro::Task<QList<OssFileVo>> loadCommentAttachments(ApprovalCommentVo comment);
    // The checked identity of the returned task, or none (the reason, if any, in error()).
    QCoro::Task<std::optional<ApprovalResubmitSeed>> prepareResubmit();

    void dispose() override;

    std::optional<QString> businessId() const;
    std::optional<QString> currentInstanceId() const;
    bool canComment() const;
    // An action is running.
    bool actionLoading() const;
    // The last approve or reject of the shown task went out and got no answer: it may be done, and
    // sending it again is to be asked first (the mark outlives this detail: WriteOutcome's key).
    bool actionOutcomeUnknown() const;
    // The user chose to send it again.
    void forgetActionOutcome();
    QString pageTitle() const;
    AppLoadState<BusinessDetailPresentation> businessDetailState() const;
    std::optional<BusinessDetailPresentation> businessPresentation() const;
    std::optional<QString> resubmitRoute() const;
    bool canStartResubmit() const;
    ApprovalActionPolicy actionPolicy() const;

private:
    using AttachmentFiles = SharedResult<QList<OssFileVo>>;

    // The section-recoverable ones keep their workflow part when the record fails.
    bool isSectionRecoverable(AppBusinessType type) const;
    QCoro::Task<void> loadBusinessDetail(bool recoverable, qint64 generation);
    void startBackgroundLoads(qint64 generation);
    QCoro::Task<void> loadTaskContext(ApprovalDetailBaseData base, qint64 generation);
    QCoro::Task<void> loadWorkflowHistory(std::optional<qint64> generation = std::nullopt);
    QCoro::Task<void> loadComments(std::optional<qint64> generation = std::nullopt);
    // The detail again from the base data, after the task detail or the history arrived.
    void rebuildDetail();
    std::optional<QString> effectiveTaskId() const;
    void setActionState(ApprovalActionState state);
    void setActionFailure(std::exception_ptr failure);
    void setActionFailureMessage(QString message);
    // How a sent approve or reject ended, on this detail if it is still there.
    static bool endAction(QPointer<ApprovalDetailController> self, std::exception_ptr failure,
                          ApprovalActionKind kind);
    QCoro::Task<bool> afterCommentChange(std::exception_ptr failure);

    static QCoro::Task<BusinessDetailPresentation> loadBusinessFor(QPointer<ApprovalDetailController> self,
                                                                   QString businessId, AppBusinessType type);
    static QCoro::Task<void> fetchAttachments(QPointer<ApprovalDetailController> self,
                                              std::shared_ptr<const TodoApi> api, QString key,
                                              QStringList ids, AttachmentFiles result);

    std::shared_ptr<const TodoApi> m_api;
    std::shared_ptr<const ApprovalDetailRepository> m_repository;
    std::shared_ptr<const ApprovalResubmitTaskResolver> m_resubmitResolver;
    BusinessDetailController *m_businessDetails = nullptr;
    QMetaObject::Connection m_businessDetailsListener;

    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::optional<ApprovalDetailModel> m_detail;
    // The detail shows the workflow part only (no business record yet, or none to be had).
    bool m_detailIsShell = false;
    std::optional<ApprovalDetailBaseData> m_baseData;
    // The base data with its workflow history, which goes on to the base data of the same record.
    DesktopLatestLoad<ApprovalDetailBaseData> m_history;
    bool m_taskContextLoading = false;
    // The running task detail read, for callers that wait for it.
    std::optional<SharedResult<void>> m_taskContextRun;
    qint64 m_loadGeneration = 0;
    std::optional<ApprovalDetailEntry> m_entry;
    ApprovalDetailCapabilities m_capabilities;
    ApprovalActionState m_actionState;
    QList<ApprovalCommentVo> m_comments;
    bool m_commentsLoading = false;
    bool m_commentSubmitting = false;
    std::optional<QString> m_commentsError;
    bool m_commentsForbidden = false;
    // By the comma-joined id list.
    QHash<QString, AttachmentFiles> m_attachmentCache;
};
