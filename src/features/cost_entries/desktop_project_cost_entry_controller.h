#pragma once

#include "core/change_notifier.h"
#include "core/files/upload_pending_attachments.h"
#include "core/files/upload_result.h"
#include "core/forms/attachment_list_model.h"
#include "core/forms/form_submit_result.h"
#include "core/json.h"
#include "features/cost_entries/cost_entry_project_option.h"
#include "features/cost_entries/cost_entry_supplier_option.h"
#include "features/cost_entries/cost_entry_type_option.h"
#include "features/cost_entries/project_cost_entry_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

// The form page's records: mirrors of the form's own, converted with fromRoot and toRoot. They sit in
// their own namespace because the cost entry type base data owns the global DesktopCostEntryType.
namespace cost_entry_form {

enum class DesktopCostEntryType
{
    projectPayment,
    adminPayment
};

enum class DesktopCostPaymentMethod
{
    bankTransfer,
    cash,
    credit,
    peerCompany
};

// An attachment of the form is the shared attachment row, its status the shared upload status.
using DesktopCostEntryAttachmentStatus = UploadStatus;
using DesktopCostEntryAttachment = AttachmentRow;

DesktopCostEntryType fromRoot(CostEntryType type);
CostEntryType toRoot(DesktopCostEntryType type);
DesktopCostPaymentMethod fromRoot(CostPaymentMethod method);
CostPaymentMethod toRoot(DesktopCostPaymentMethod method);

// The payment part's behaviour under the policy in force.
struct DesktopCostEntryFormPolicy
{
    bool isReserveLoan = false;
    bool isCredit = false;
    bool payeeEditable = true;
    bool bankFieldsVisible = false;
    bool bankFieldsEditable = false;
    QString payeeLabel;
    QString payeeHint;

    static DesktopCostEntryFormPolicy fromRoot(const CostEntryFormPolicy &policy);

    friend bool operator==(const DesktopCostEntryFormPolicy &, const DesktopCostEntryFormPolicy &) = default;
};

// An option mirror is its form record, field for field: fromRoot and toRoot copy the whole record, so
// the page's names cannot drift from the form's fields.
template <typename Root>
struct DesktopCostEntryOptionMirror : Root
{
    static DesktopCostEntryOptionMirror fromRoot(const Root &option) { return {option}; }
    Root toRoot() const { return *this; }

    friend bool operator==(const DesktopCostEntryOptionMirror &,
                           const DesktopCostEntryOptionMirror &) = default;
};

using DesktopCostEntryProjectOption = DesktopCostEntryOptionMirror<CostEntryProjectOption>;
using DesktopCostEntrySupplierOption = DesktopCostEntryOptionMirror<CostEntrySupplierOption>;
using DesktopCostEntryTypeOption = DesktopCostEntryOptionMirror<CostEntryTypeOption>;

using DesktopCostEntrySubmitResult = FormSubmitResult;

} // namespace cost_entry_form

// The controller the cost entry form page binds to: the form state in mirror records, the attachment
// list over an exchangeable uploader, and saves as simple outcomes. It owns the wrapped form
// controller, also one handed in, and re-publishes its changes.
class DesktopProjectCostEntryController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectCostEntryController)

public:
    static inline const QString attachmentsNotReadyMessage = QStringLiteral("请等待附件上传完成");

    // Without a delegate: the factory form over the default repository. Without an uploader: each file
    // through a new factory repository.
    explicit DesktopProjectCostEntryController(ProjectCostEntryController *delegate = nullptr,
                                               AttachmentUploader attachmentUploader = {},
                                               QObject *parent = nullptr);
    ~DesktopProjectCostEntryController() override;

    ProjectCostEntryController *delegate() const { return m_delegate.data(); }
    const AttachmentUploader &attachmentUploader() const { return m_attachmentUploader; }

    cost_entry_form::DesktopCostEntryType entryType() const;
    std::optional<cost_entry_form::DesktopCostPaymentMethod> paymentMethod() const;
    QList<cost_entry_form::DesktopCostPaymentMethod> paymentMethods() const;
    cost_entry_form::DesktopCostEntryFormPolicy formPolicy() const;
    QList<cost_entry_form::DesktopCostEntryTypeOption> costTypes() const;
    std::optional<cost_entry_form::DesktopCostEntryTypeOption> selectedCostType() const;
    QList<cost_entry_form::DesktopCostEntryProjectOption> projects() const;
    std::optional<cost_entry_form::DesktopCostEntryProjectOption> selectedProject() const;
    QList<cost_entry_form::DesktopCostEntrySupplierOption> suppliers() const;
    std::optional<cost_entry_form::DesktopCostEntrySupplierOption> selectedSupplier() const;
    QList<cost_entry_form::DesktopCostEntryAttachment> attachments() const;
    std::optional<QDateTime> costDate() const;
    bool isLoading() const;
    bool isLoadingCostTypes() const;
    bool isLoadingSuppliers() const;
    // The load error's message; none without one.
    std::optional<QString> errorMessage() const;
    // The form error's message; none without one.
    std::optional<QString> formErrorMessage() const;
    bool isSubmitting() const;

    QList<CostEntryPeerOption> peers() const;
    std::optional<CostEntryPeerOption> selectedPeer() const;
    bool isLoadingPeers() const;
    bool isLoadingProject() const;
    FormTextField &amountController() const { return m_delegate->amountController(); }
    FormTextField &payeeController() const { return m_delegate->payeeController(); }
    FormTextField &bankNameController() const { return m_delegate->bankNameController(); }
    FormTextField &bankAccountController() const { return m_delegate->bankAccountController(); }
    FormTextField &remarkController() const { return m_delegate->remarkController(); }

    // The wrapped form may save and every attachment is uploaded.
    bool canSubmit() const;

    // The form's attachment list, owned by `owner`: at most five files, uploaded through the
    // uploader as they are added, one run at a time (the files added with their uploads, or a retry)
    // and nothing added, retried or removed while a run or a save goes on; a failed run marks the rows
    // it left failed. Its rows are the form's attachments: every change of the list is the form's,
    // and the files the form sets itself (a stored entry's, once loaded) show in it between runs.
    AttachmentListModel *makeAttachmentList(QObject *owner);
    // Replaces the form's attachments.
    void setAttachments(const QList<cost_entry_form::DesktopCostEntryAttachment> &attachments);

    QCoro::Task<void> initialize(QString editId = {});
    QCoro::Task<void> changeEntryType(cost_entry_form::DesktopCostEntryType entryType);
    void selectCostType(const cost_entry_form::DesktopCostEntryTypeOption &option);
    QCoro::Task<void> selectProject(cost_entry_form::DesktopCostEntryProjectOption option);
    QCoro::Task<void> selectPaymentMethod(cost_entry_form::DesktopCostPaymentMethod method);
    void selectSupplier(const cost_entry_form::DesktopCostEntrySupplierOption &option);
    void selectPeer(const CostEntryPeerOption &option);
    void setCostDate(const QDate &date);
    QCoro::Task<void> loadSuppliers();
    QCoro::Task<void> loadPeers();

    // A new entry: (false, "请等待附件上传完成") with an attachment not uploaded, else the form's save
    // with its form or load error, else "提交失败", as the failure message.
    QCoro::Task<cost_entry_form::DesktopCostEntrySubmitResult> submit();
    // An edit: false with an attachment not uploaded or on any failure.
    QCoro::Task<bool> update();
    // The resubmit coordinator's save step and snapshot; StateError "请等待附件上传完成" with an
    // attachment not uploaded.
    QCoro::Task<void> updateForResubmit();
    Json resubmitSnapshot() const;

    void dispose() override;

private:
    bool attachmentsReady() const;
    void forwardChange();

    QPointer<ProjectCostEntryController> m_delegate;
    AttachmentUploader m_attachmentUploader;
};
