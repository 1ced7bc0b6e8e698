#pragma once

#include "core/change_notifier.h"
#include "core/forms/attachment_row.h"
#include "core/forms/form_submit_result.h"
#include "core/number_rule.h"
#include "features/expenses/expense_apply_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

class AttachmentListModel;
class UserController;

// One choice of the form's selects: the code stored on the record and its label.
struct DesktopExpenseOption
{
    QString value;
    QString label;

    static DesktopExpenseOption fromDict(const DictOptionVo &option) { return {option.value, option.label}; }
    friend bool operator==(const DesktopExpenseOption &, const DesktopExpenseOption &) = default;
};

using DesktopExpenseProject = ExpenseProjectVo;
using DesktopExpenseAttachment = AttachmentRow;

// The request about to be saved.
struct DesktopExpenseDraft
{
    ExpenseApplyRequest body;
    friend bool operator==(const DesktopExpenseDraft &, const DesktopExpenseDraft &) = default;
};

using DesktopExpenseSubmitResult = FormSubmitResult;

// What the page fills the form with from a saved application.
struct DesktopExpenseApplyEditData
{
    DesktopExpenseDraft draft;
    DesktopExpenseProject project;
    // None when the stored value reads as no amount.
    std::optional<Decimal> actualExpense;
    // The stored codes, each as its own value and label; none when the record has none.
    std::optional<DesktopExpenseOption> invoiceStatus;
    std::optional<DesktopExpenseOption> invoiceType;
    std::optional<DesktopExpenseOption> taxRate;
    QString remark;
    // The stored reimbursee, trimmed.
    QString reimbursementUserName;
    QList<DesktopExpenseAttachment> attachments;
};

// What the page hands over to build a draft from.
struct DesktopExpenseDraftValues
{
    std::optional<DesktopExpenseOption> invoiceStatus;
    std::optional<DesktopExpenseOption> invoiceType;
    std::optional<DesktopExpenseOption> taxRate;
    // The stored application's draft; none for a new one.
    std::optional<DesktopExpenseDraft> existing;
    DesktopExpenseProject project;
    QString reimbursementUserName;
    Decimal actualExpense;
    QString remark;
};

// The expense application form's controller for the desktop page: the logic controller (its
// delegate, always disposed with it), the reimbursee's profile, the draft built from the page's values
// and the saves refused while files are not uploaded. It re-announces every change of its delegate.
class DesktopExpenseApplyController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopExpenseApplyController)

public:
    static inline const QString submitFailedText = QStringLiteral("提交报销申请失败");
    static inline const QString updateFailedText = QStringLiteral("保存报销申请失败");
    // The actual expense as the form checks it, with the form's texts; its input filters by it.
    static NumberRule::Rule actualExpenseRule();

    // Without a delegate: one over the factory repository. Without an uploader: the delegate's
    // gateway's. `profiles` is the reimbursee's profile (one over the management client when null);
    // owned either way.
    explicit DesktopExpenseApplyController(ExpenseApplyController *delegate = nullptr,
                                           bool invoiceFieldsRequired = true,
                                           AttachmentUploader attachmentUploader = {},
                                           UserController *profiles = nullptr, QObject *parent = nullptr);
    ~DesktopExpenseApplyController() override;

    ExpenseApplyController *delegate() const { return m_delegate; }
    bool invoiceFieldsRequired() const { return m_invoiceFieldsRequired; }

    bool isSubmitting() const;
    bool isLoadingProjects() const;
    bool isLoadingLoan() const;
    bool loanResolved() const;
    const std::optional<QString> &loanError() const;
    const std::optional<Decimal> &loanAmount() const;
    QList<DesktopExpenseOption> taxRates() const;
    QList<DesktopExpenseOption> invoiceTypes() const;
    bool isLoadingTaxRates() const;
    bool isLoadingInvoiceTypes() const;
    // The signed-in user's nick name, trimmed; empty while no profile is loaded.
    QString reimbursementUserName() const;
    bool isLoadingProfile() const;
    // The reimbursement of the actual expense against the resolved loan; none while unresolved.
    std::optional<Decimal> reimbursementAmountFor(const Decimal &actualExpense) const;

    QCoro::Task<void> loadProjects();
    QCoro::Task<void> loadTaxRates();
    QCoro::Task<void> loadInvoiceTypes();
    QCoro::Task<void> loadUserProfile();
    QCoro::Task<void> loadLoanAmount(QString projectId, QString reimbursementUserName);
    void setLoanAmountForEdit(const Decimal &amount);
    QCoro::Task<QList<DesktopExpenseProject>> loadProjectPage(QString keyword);
    QCoro::Task<DesktopExpenseApplyEditData> loadForEdit(QString reimbursementId);

    DesktopExpenseDraft buildDraft(const DesktopExpenseDraftValues &values) const;
    // The form's attachment list: at most five, uploaded as added, one run at a time, refused while a
    // save runs.
    AttachmentListModel *makeAttachmentList(QObject *owner) const;

    // Refused with attachmentsNotUploadedReason and nothing sent while a file is not uploaded; the
    // uploaded files' trimmed ids become "attachmentUrl". Never throw.
    QCoro::Task<DesktopExpenseSubmitResult> submit(DesktopExpenseDraft draft,
                                                   QList<DesktopExpenseAttachment> attachments);
    QCoro::Task<DesktopExpenseSubmitResult> update(DesktopExpenseDraft draft,
                                                   QList<DesktopExpenseAttachment> attachments);
    // The save step of a resubmission: fails with the refusal or the save's failure.
    QCoro::Task<void> updateForResubmit(DesktopExpenseDraft draft,
                                        QList<DesktopExpenseAttachment> attachments);

    void dispose() override;

private:
    static QCoro::Task<DesktopExpenseSubmitResult> run(QPointer<DesktopExpenseApplyController> self,
                                                       DesktopExpenseDraft draft,
                                                       QList<DesktopExpenseAttachment> attachments,
                                                       bool isUpdate);
    static QCoro::Task<DesktopExpenseApplyEditData> readEdit(QPointer<ExpenseApplyController> delegate,
                                                             QString reimbursementId);
    static std::optional<QString> notUploaded(const QList<DesktopExpenseAttachment> &attachments);

    QPointer<ExpenseApplyController> m_delegate;
    bool m_invoiceFieldsRequired;
    AttachmentUploader m_uploader;
    UserController *m_profiles;
};
