#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/files/desktop_file_choosers.h"
#include "core/forms/field_errors.h"
#include "features/expenses/desktop_expense_apply_controller.h"
#include "kit/forms/desktop_form_binding.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "shell/forms/desktop_form_attachments.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class AttachmentListModel;
class DesktopAttachmentQueue;
class DesktopIconButton;
class DesktopModalDialog;
class DesktopReadonlyInput;
class DesktopSelectInput;
class DesktopTextInput;

// Without a controller or a factory the page makes a factory-domain controller. onCancel closes the
// page (cancel, close icon), onSubmitted follows a save.
struct DesktopExpenseApplyPageOptions final : DesktopFormPageOptions<DesktopExpenseApplyController>
{
};

// The fields the form's checks speak of, in the order they are checked.
enum class ExpenseApplyField
{
    project,
    actualExpense,
    reimbursee,
    loan,
    invoiceStatus,
    invoiceType,
    taxRate,
    attachments
};
using ExpenseApplyValidation = FieldErrors<ExpenseApplyField>;

// The expense application form: a new application in the modal dialog (or a tab), an edit or a
// resubmission on a workspace tab. The page holds the user's values; the option lists, the loan, the
// draft and the saves belong to the controller. A refused save shows each check's message under its
// field, the focus on the first.
class DesktopExpenseApplyPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopExpenseApplyPage)

public:
    using Option = DesktopExpenseOption;
    using Project = DesktopExpenseProject;
    using Mode = DesktopFormMode;

    // The three invoice situations, in their order.
    static QList<Option> invoiceStatuses();

    explicit DesktopExpenseApplyPage(DesktopExpenseApplyPageOptions options, QWidget *parent = nullptr);
    ~DesktopExpenseApplyPage() override;

    Mode mode() const;
    DesktopExpenseApplyController *controller() const { return m_controller; }
    bool ownsController() const { return m_ownsController; }
    DesktopModalDialog *dialogFrame() const { return m_frame->dialog(); }
    DesktopFormFrame *frame() const { return m_frame; }
    AttachmentListModel *attachmentList() const { return m_attachments; }
    const std::optional<QString> &errorNotice() const { return m_frame->errorNotice(); }
    const std::optional<QString> &successNotice() const { return m_frame->successNotice(); }
    // Saving, resubmitting or uploading: a dialog refuses to close.
    bool isBusy() const;
    // The option lists and the profile have been asked for, and a stored record read (or failed).
    bool isOpened() const { return m_opened; }
    const std::optional<QString> &editFailure() const { return m_record.error(); }

    const std::optional<Project> &project() const { return m_project; }
    const std::optional<Option> &invoiceStatus() const { return m_invoiceStatus; }
    const std::optional<Option> &invoiceType() const { return m_invoiceType; }
    const std::optional<Option> &taxRate() const { return m_taxRate; }
    const QString &actualExpenseText() const { return m_actualExpense; }
    // The reimbursee: a stored application's own, else the signed-in user's nick name.
    QString reimbursee() const;
    // What "报销金额" shows: the reimbursement of the typed expense once the loan is known.
    QString reimbursementAmountText() const;
    // The checks as the values stand, in their order (the invoice fields only where the controller
    // requires them).
    ExpenseApplyValidation validation() const;

    // Entry points of the controls (tests drive them as a user would).
    void openProjectPicker();
    void chooseProject(const Project &project);
    void chooseInvoiceStatus(const Option &option);
    void chooseInvoiceType(const Option &option);
    void chooseTaxRate(const Option &option);
    void browseAttachments();
    void addPickedFiles(const QList<DesktopPickedLocalFile> &files);
    void retryAttachment(const QString &id);
    void removeAttachment(const QString &id);
    void requestSubmit();
    void retryEditLoad();

private:
    template <typename Control>
    using Field = DesktopFormLayout::Field<Control>;

    void build();
    QWidget *buildForm();
    void bind();
    QCoro::Task<void> open();
    QCoro::Task<void> loadRecord();
    void applyRecord(const DesktopExpenseApplyEditData &data);
    QCoro::Task<void> runPicker();
    DesktopFormAttachmentsSpec attachmentSpec();
    QCoro::Task<DesktopFormSaveOutcome> save(Mode mode);
    bool permitted() const;
    bool isSaving() const;
    bool invoiceRequired() const;
    // Not "无需": the invoice type and tax rate apply.
    bool hasInvoice() const;
    std::optional<Decimal> actualExpense() const;
    DesktopExpenseDraftValues draftValues() const;

    DesktopExpenseApplyPageOptions m_options;
    QPointer<DesktopExpenseApplyController> m_controller;
    bool m_ownsController = false;
    AttachmentListModel *m_attachments = nullptr;
    DesktopFormAttachments m_attachmentPart;
    DesktopFormBinding m_binding;
    DesktopLatestLoad<DesktopExpenseApplyEditData> m_record;
    bool m_opened = false;
    // Set by a refused save: the fields show their checks as the values change, until a save passes.

    std::optional<Project> m_project;
    std::optional<Option> m_invoiceStatus;
    std::optional<Option> m_invoiceType;
    std::optional<Option> m_taxRate;
    QString m_actualExpense;
    QString m_remark;
    QString m_storedReimbursee;
    std::optional<DesktopExpenseDraft> m_editDraft;

    DesktopFormLayout m_layout;
    DesktopFormFrame *m_frame = nullptr;
    DesktopIconButton *m_closeButton = nullptr;
    Field<DesktopSelectInput> m_projectPicker;
    Field<DesktopReadonlyInput> m_clientName;
    Field<DesktopReadonlyInput> m_clientPrincipal;
    Field<DesktopReadonlyInput> m_projectManager;
    Field<DesktopReadonlyInput> m_reimbursee;
    Field<DesktopReadonlyInput> m_loan;
    Field<DesktopTextInput> m_actualInput;
    Field<DesktopReadonlyInput> m_amount;
    Field<DesktopOptionSelect<Option>> m_statusSelect;
    Field<DesktopOptionSelect<Option>> m_typeSelect;
    Field<DesktopOptionSelect<Option>> m_taxSelect;
    Field<DesktopAttachmentQueue> m_queue;
    Field<DesktopTextInput> m_remarkInput;
};

// The new-application dialog, "新增报销申请", over the given controller or one it makes and disposes;
// true once an application was saved.
QCoro::Task<bool> showDesktopExpenseApplyDialog(std::function<bool()> canSubmit, QWidget *context,
                                                DesktopExpenseApplyController *controller);
