#pragma once

#include "core/change_notifier.h"
#include "core/files/upload_pending_attachments.h"
#include "core/preview/desktop_attachment_preview_gateway.h"
#include "core/session/session_realm.h"
#include "features/approvals/business/business_detail_presentation.h"
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/controllers/approval_detail_controller.h"
#include "features/approvals/todo/models/approval_detail_entry.h"
#include "features/approvals/todo/models/approval_opinion.h"
#include "features/approvals/todo/models/approval_resubmit.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <exception>
#include <functional>
#include <optional>

struct DesktopApprovalDetailField
{
    QString label;
    QString value;
    friend bool operator==(const DesktopApprovalDetailField &, const DesktopApprovalDetailField &) = default;
};

struct DesktopApprovalDetailSection
{
    QList<DesktopApprovalDetailField> fields;
    friend bool operator==(const DesktopApprovalDetailSection &,
                           const DesktopApprovalDetailSection &) = default;
};

// One workflow history entry as the desktop shows it.
struct DesktopApprovalWorkflowRecord
{
    QString nodeName;
    // Several names may be joined by ",".
    QString personName;
    QString time;
    QString statusLabel;
    ApprovalStatus status = ApprovalStatus::unknown;
    std::optional<QString> runDuration;
    std::optional<QString> comment;

    static QString statusLabelOf(ApprovalStatus status);
    friend bool operator==(const DesktopApprovalWorkflowRecord &,
                           const DesktopApprovalWorkflowRecord &) = default;
};

struct DesktopApprovalDetail
{
    QString title;
    QString headerTitle;
    QString headerStatus;
    QString applicantName;
    QString applyTime;
    QString flowName;
    QList<DesktopApprovalDetailSection> sections;
    QList<DesktopApprovalWorkflowRecord> records;
    friend bool operator==(const DesktopApprovalDetail &, const DesktopApprovalDetail &) = default;
};

struct DesktopApprovalComment
{
    QString id;
    QString content;
    QString authorName;
    QString createTime;
    QStringList attachmentIds;
    bool revoked = false;
    bool canRevoke = false;
    // The signed-in user wrote it.
    bool isMine = false;
    friend bool operator==(const DesktopApprovalComment &, const DesktopApprovalComment &) = default;
};

struct DesktopApprovalActionResult
{
    bool succeeded = false;
    std::optional<QString> message;
    static DesktopApprovalActionResult success() { return {true, std::nullopt}; }
    // "审批操作失败，请重试" when no text is given.
    static DesktopApprovalActionResult failed(const std::optional<QString> &message = std::nullopt);
};

struct DesktopApprovalCommentResult
{
    bool succeeded = false;
    std::optional<QString> message;
    static DesktopApprovalCommentResult success() { return {true, std::nullopt}; }
    // "评论操作失败，请重试" when no text is given.
    static DesktopApprovalCommentResult failed(const std::optional<QString> &message = std::nullopt);
};

struct DesktopApprovalCommentAttachmentResult
{
    bool succeeded = false;
    QList<DesktopApprovalCommentAttachment> attachments;
    std::optional<QString> message;
};

struct DesktopApprovalActionAvailability
{
    bool canApprove = false;
    bool canReject = false;
    friend bool operator==(const DesktopApprovalActionAvailability &,
                           const DesktopApprovalActionAvailability &) = default;
};

using DesktopApprovalUsableDetail = std::function<bool()>;
using DesktopCurrentUserId = std::function<QString()>;

// Approve and reject of the loaded detail; never throws.
class DesktopApprovalActionGateway final
{
public:
    DesktopApprovalActionGateway(ApprovalDetailController *controller, DesktopApprovalUsableDetail usable);

    DesktopApprovalActionAvailability availability() const;
    bool isSubmitting() const;
    QCoro::Task<DesktopApprovalActionResult> approve(std::optional<QString> fileId = std::nullopt,
                                                     std::optional<QString> message = std::nullopt);
    QCoro::Task<DesktopApprovalActionResult> reject(QString opinion,
                                                    std::optional<QString> fileId = std::nullopt);
    // Another detail: actions depend on it again.
    void resetForNewDetail();
    // The last action on the shown task got no answer: it may be done; a new one is asked first.
    bool outcomeUnknown() const;
    // The user chose to send the action again.
    void forgetOutcome();

    bool completed() const { return m_state->completed; }
    qint64 generation() const { return m_state->generation; }

private:
    struct State
    {
        bool completed = false;
        qint64 generation = 0;
    };
    static QCoro::Task<DesktopApprovalActionResult> run(QPointer<ApprovalDetailController> controller,
                                                        std::shared_ptr<State> state, bool approve,
                                                        std::optional<QString> fileId, QString message);

    QPointer<ApprovalDetailController> m_controller;
    DesktopApprovalUsableDetail m_usable;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The comments of the loaded detail; never throws.
class DesktopApprovalCommentGateway final
{
public:
    DesktopApprovalCommentGateway(ApprovalDetailController *controller, DesktopApprovalUsableDetail usable,
                                  DesktopCurrentUserId currentUserId);

    bool isAvailable() const;
    bool isLoading() const;
    bool isSubmitting() const;
    std::optional<QString> error() const;
    QList<DesktopApprovalComment> comments() const;

    QCoro::Task<DesktopApprovalCommentResult> refresh();
    QCoro::Task<DesktopApprovalCommentResult> send(QStringList attachmentIds, QString content);
    QCoro::Task<DesktopApprovalCommentResult> revoke(QString commentId);
    QCoro::Task<DesktopApprovalCommentAttachmentResult> resolveAttachments(QString commentId);

private:
    QPointer<ApprovalDetailController> m_controller;
    DesktopApprovalUsableDetail m_usable;
    DesktopCurrentUserId m_currentUserId;
};

// The ids of the prepared attachments joined by ",", none when there are none.
struct DesktopPreparedApprovalAttachments
{
    std::optional<QString> fileId;
};

class DesktopApprovalActionAttachmentException final : public std::exception
{
public:
    explicit DesktopApprovalActionAttachmentException(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Uploads the pending attachments of an approve or reject before it is sent.
class DesktopApprovalActionAttachmentPreparer final
{
public:
    // The object store of the management realm when no uploader is given.
    explicit DesktopApprovalActionAttachmentPreparer(AttachmentUploader upload = {});
    QCoro::Task<DesktopPreparedApprovalAttachments> prepare(QList<UploadResult> attachments,
                                                            AttachmentsChanged onProgress) const;

private:
    AttachmentUploader m_upload;
};

// The upload a comment composer runs its pending attachments through.
class DesktopApprovalCommentAttachmentPreparer final
{
public:
    explicit DesktopApprovalCommentAttachmentPreparer(AttachmentUploader upload = {});
    const AttachmentUploader &upload() const { return m_upload; }

private:
    AttachmentUploader m_upload;
};

// The one object through which every desktop screen reads and acts on an approval detail: a task
// of the inbox, or the approval of a business record. Owns its inner detail controller.
class DesktopApprovalDetailController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalDetailController)

public:
    // Takes the inner controller over.
    DesktopApprovalDetailController(DesktopCurrentUserId currentUserId,
                                    ApprovalDetailController *detailController,
                                    std::optional<ManagementBusinessDomain> managementDomain = std::nullopt,
                                    bool supportsResubmit = true, QObject *parent = nullptr);
    ~DesktopApprovalDetailController() override;

    // Over a detail controller of its own on the task interface (its scope and domain), with every
    // business detail provider; their labels come from the process's dictionaries unless told.
    static DesktopApprovalDetailController *
    build(const TodoApi &api, DesktopCurrentUserId currentUserId, bool supportsResubmit = true,
          QObject *parent = nullptr,
          BusinessDetailDictionaryReader readDictionary = BusinessDetailRules::cachedDictionaries());

    QCoro::Task<void> load(DesktopApprovalTask task, std::optional<ApprovalDetailEntry> entry = std::nullopt);
    QCoro::Task<void> loadBusinessEntry(ApprovalDetailEntry entry);
    QCoro::Task<void> retry();
    QCoro::Task<void> retryWorkflowHistory();
    QCoro::Task<void> ensureTaskActionsLoaded();
    QCoro::Task<std::optional<ApprovalResubmitSeed>> prepareResubmit();

    bool isLoading() const;
    std::optional<QString> error() const;
    std::optional<DesktopApprovalDetail> detail() const;
    std::optional<BusinessDetailPresentation> businessPresentation() const;
    bool isWorkflowHistoryLoading() const;
    std::optional<QString> workflowHistoryError() const;
    std::optional<QString> resubmitRoute() const;
    bool canStartResubmit() const;
    // Whether any returned record may be resubmitted from here: never in the av domain, nor where the
    // host turned resubmission off.
    bool resubmitsInItsDomain() const;
    static bool supportsResubmitTarget(const std::optional<QString> &route,
                                       const std::optional<ManagementBusinessDomain> &domain);

    const std::optional<DesktopApprovalTask> &currentTask() const { return m_currentTask; }
    const std::optional<ApprovalDetailEntry> &currentEntry() const { return m_currentEntry; }

    DesktopApprovalActionGateway &actions() { return m_actions; }
    DesktopApprovalCommentGateway &comments() { return m_comments; }
    ApprovalDetailController *detailController() const { return m_detailController; }

    void dispose() override;

private:
    bool hasUsableDetail() const;

    QPointer<ApprovalDetailController> m_detailController;
    DesktopCurrentUserId m_currentUserId;
    std::optional<ManagementBusinessDomain> m_managementDomain;
    bool m_supportsResubmit = true;
    DesktopApprovalActionGateway m_actions;
    DesktopApprovalCommentGateway m_comments;
    std::optional<DesktopApprovalTask> m_currentTask;
    std::optional<ApprovalDetailEntry> m_currentEntry;
    std::optional<QString> m_entryError;
};
