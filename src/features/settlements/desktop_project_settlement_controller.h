#pragma once

#include "core/change_notifier.h"
#include "core/files/upload_pending_attachments.h"
#include "core/number_rule.h"
#include "features/settlements/desktop_settlement_records.h"
#include "features/settlements/project_settlement_controller.h"
#include "features/settlements/settlement_capability.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

// The settlement form as the desktop page sees it: the delegate's state in desktop records, its
// outcomes as results, and the uploads of picked files. Nothing is sent for a draft the form may
// not save: every save refuses first with the text of what is wrong.
//
// It sits over the root controller, which keeps the form's state in either domain (its gateway and
// `av` choose where it saves) and builds the payload by the tenant's modes; this one adds only what a
// page wants on top: the page's records, results it shows instead of failures it would catch, the
// typed amounts' rules and refusals, and files uploaded as they are picked. A new field of the form
// therefore touches the root side (SettlementDraftValues, the payload and buildSubmitBo) and the
// page; this controller passes the values through and changes only for a refusal the field brings.
class DesktopProjectSettlementController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectSettlementController)

public:
    static inline const QString filesNotUploaded = QStringLiteral("请等待附件上传完成");

    // Takes the delegate (a new factory controller when none is given) and disposes it with itself.
    // Without an uploader: a new factory repository's upload of the trimmed local path and the name.
    explicit DesktopProjectSettlementController(ProjectSettlementController *delegate = nullptr,
                                                AttachmentUploader attachmentUploader = {},
                                                QObject *parent = nullptr);
    ~DesktopProjectSettlementController() override;

    ProjectSettlementController *delegate() const { return m_delegate; }
    const AttachmentUploader &attachmentUploader() const { return m_attachmentUploader; }

    // A new value on each read.
    DesktopSettlementCapability capability() const;
    Decimal laborCost() const { return m_delegate->laborCost(); }
    Decimal materialCost() const { return m_delegate->materialCost(); }
    Decimal paymentAmount() const { return m_delegate->paymentAmount(); }
    Decimal reimbursementAmount() const { return m_delegate->reimbursementAmount(); }
    Decimal costEntryAmount() const { return m_delegate->costEntryAmount(); }

    bool isInitializing() const { return m_delegate->isInitializing(); }
    std::optional<QString> initializationError() const;
    bool isSubmitting() const { return m_delegate->isFormSubmitting(); }

    QList<DesktopSettlementProject> projects() const;
    bool isLoadingProjects() const { return m_delegate->isLoadingProjects(); }
    std::optional<QString> projectError() const { return m_delegate->projectError(); }
    bool isLoadingDetail() const { return m_delegate->isLoadingDetail(); }
    std::optional<QString> detailError() const { return m_delegate->detailError(); }
    std::optional<DesktopSettlementProjectDetail> selectedProjectDetail() const;

    QList<DesktopSettlementRatio> bonusRates() const;
    bool isLoadingBonusRates() const { return m_delegate->isLoadingBonusRates(); }
    std::optional<QString> bonusRateError() const { return m_delegate->bonusRateError(); }
    QList<DesktopSettlementRatio> allocatedRates() const;
    bool isLoadingAllocatedRates() const { return m_delegate->isLoadingAllocatedRates(); }
    std::optional<QString> allocatedRateError() const { return m_delegate->allocatedRateError(); }
    QList<DesktopSettlementUser> users() const;
    bool isLoadingUsers() const { return m_delegate->isLoadingUsers(); }
    std::optional<QString> userError() const { return m_delegate->userError(); }

    QCoro::Task<void> initialize(bool force = false);
    QCoro::Task<void> loadProjects(bool force = false);
    QCoro::Task<void> selectProject(DesktopSettlementProject project);
    QCoro::Task<void> loadBonusRates(bool force = false);
    QCoro::Task<void> loadAllocatedRates(bool force = false);
    QCoro::Task<void> loadUsers(bool force = false);
    // The selected project's lines of the type; empty without a request while none is selected.
    QCoro::Task<QList<DesktopSettlementCostDetail>> loadCostDetail(QString costType);
    // The stored settlement and its files, as the delegate read them.
    QCoro::Task<SettlementResubmitData> loadForEdit(QString settlementId);

    // The delegate's payload of the values.
    DesktopSettlementSubmitDraft buildSubmitDraft(const SettlementDraftValues &values) const;

    // Creates the settlement; never throws.
    QCoro::Task<DesktopSettlementSubmitResult> submit(DesktopSettlementSubmitDraft draft,
                                                      QList<DesktopSettlementAttachment> labor,
                                                      QList<DesktopSettlementAttachment> material,
                                                      QList<DesktopSettlementAttachment> other);
    // Saves the edited settlement; never throws.
    QCoro::Task<DesktopSettlementSubmitResult> update(DesktopSettlementSubmitDraft draft,
                                                      QList<DesktopSettlementAttachment> labor,
                                                      QList<DesktopSettlementAttachment> material,
                                                      QList<DesktopSettlementAttachment> other);
    // Saves a returned settlement for its resubmission; a refusal or failure is thrown.
    QCoro::Task<void> updateForResubmit(DesktopSettlementSubmitDraft draft,
                                        QList<DesktopSettlementAttachment> labor,
                                        QList<DesktopSettlementAttachment> material,
                                        QList<DesktopSettlementAttachment> other);
    // Uploads the list's pending files at once through the uploader; failures are thrown.
    QCoro::Task<QList<DesktopSettlementAttachment>>
    prepareAttachments(QList<DesktopSettlementAttachment> files);

    // Uploaded, with an object-storage id that is not blank.
    static bool isUploaded(const DesktopSettlementAttachment &file);
    // The rules of the typed amounts: each rounds to cents, as the form counts them
    // (settlementAmount), and judges the rounded amount.
    static NumberRule::Rule receivableRule();
    static NumberRule::Rule costRule();
    static NumberRule::Rule bonusAmountRule();
    // What is wrong with a typed receivable ("请输入最终应收金额", "最终应收金额必须大于 0", or the money
    // rule's text for its form or size); none when it may be sent.
    static std::optional<QString> receivableRefusal(const QString &text);
    // What is wrong with a typed cost ("成本金额不能小于 0" or the money rule's text); blank is 0.
    static std::optional<QString> costRefusal(const QString &text);
    // What keeps a draft from being sent: no project, no date, a receivable not above 0, a cost below
    // 0 or an amount beyond the money rule; none when it may be sent.
    static std::optional<QString> draftRefusal(const DesktopSettlementSubmitDraft &draft);

    // Disposes the delegate too, also a given one.
    void dispose() override;

private:
    void forwardChange();
    // The refusal of a save: a file not uploaded, then the draft's own.
    static std::optional<QString> saveRefusal(const DesktopSettlementSubmitDraft &draft,
                                              const QList<DesktopSettlementAttachment> &labor,
                                              const QList<DesktopSettlementAttachment> &material,
                                              const QList<DesktopSettlementAttachment> &other);
    // The message of the delegate's failed submit, else the fallback.
    QString failureMessage(const QString &fallback) const;

    QPointer<ProjectSettlementController> m_delegate;
    AttachmentUploader m_attachmentUploader;
};
