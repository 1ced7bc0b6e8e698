#pragma once

#include "core/async/completed_task.h"
#include "core/dict/dict_option_vo.h"
#include "core/errors.h"
#include "core/files/upload_pending_attachments.h"
#include "core/files/upload_result.h"
#include "core/forms/attachment_row.h"
#include "core/forms/field_errors.h"
#include "core/forms/form_submit_result.h"
#include "core/forms/shown_records.h"
#include "core/setting_holds.h"
#include "features/payments/payment_form_controller.h"
#include "features/payments/payment_method_form_policy.h"
#include "features/payments/supplier_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <utility>

// The page-side values and outcomes both payment form pages share, and the steps their desktop
// controllers take alike.

struct DesktopPaymentOption
{
    QString value;
    QString label;
    // Departments only.
    std::optional<QString> pathLabel;

    static DesktopPaymentOption fromRoot(const DictOptionVo &option);
    friend bool operator==(const DesktopPaymentOption &, const DesktopPaymentOption &) = default;
};

struct DesktopPaymentSupplier
{
    QString supplierId;
    QString supplierName;
    std::optional<QString> bankName;
    std::optional<QString> bankAccount;

    static DesktopPaymentSupplier fromRoot(const SupplierVo &supplier);
    friend bool operator==(const DesktopPaymentSupplier &, const DesktopPaymentSupplier &) = default;
};

// The values both payment forms hold; a kind's values add its own fields and the draft being edited.
struct DesktopPaymentFormValues
{
    QString amount;
    std::optional<DesktopPaymentOption> paymentMethod;
    std::optional<DesktopPaymentSupplier> supplier;
    QString payeeName;
    QString bankName;
    QString bankAccount;
    std::optional<DesktopPaymentOption> invoiceStatus;
    std::optional<DesktopPaymentOption> invoiceType;
    std::optional<DesktopPaymentOption> taxRate;
    QString remark;
};

// A form attachment is the shared attachment row, its status the shared upload status.
using DesktopPaymentAttachmentStatus = UploadStatus;

using DesktopPaymentAttachment = AttachmentRow;

using DesktopPaymentSubmitResult = FormSubmitResult;

// A stored payment as the form starts editing it: the stored record as the draft, and its files.
template <typename Draft>
struct DesktopPaymentEditData
{
    Draft draft;
    QList<DesktopPaymentAttachment> attachments;
};

namespace DesktopPaymentFormTexts {
inline const QString editLoadRequired = QStringLiteral("请先完整加载原付款单");
inline const QString amountNotPositive = QStringLiteral("付款金额必须大于 0");
inline const QString createRefused = QStringLiteral("当前无新增权限");
inline const QString editRefused = QStringLiteral("当前无修改权限");
inline const QString invoiceNotRequired = QStringLiteral("not_required");
inline const QString normalInvoice = QStringLiteral("normal");
inline const QString noTaxRate = QStringLiteral("none");
} // namespace DesktopPaymentFormTexts

// The fixed invoice statuses ("未开", "已开", "无需" in this order) as options.
const QList<DesktopPaymentOption> &desktopPaymentInvoiceStatuses();
// The first option whose value equals the trimmed value; none for a blank or unknown one.
std::optional<DesktopPaymentOption> desktopPaymentOptionOf(const QList<DesktopPaymentOption> &options,
                                                           const std::optional<QString> &value);
// What is wrong with the typed payment amount, empty when it may be saved: the shared number rule
// (two decimals, 15 digits) with "付款金额必须大于 0" for an empty, unreadable, zero or negative
// amount; a positive amount that breaks the rule is told which rule it breaks.
QString desktopPaymentAmountRefusal(const QString &text);

// A domain setting; empty when not given. A setting that throws counts as false (`settingHolds`).
using DesktopPaymentSetting = std::function<bool()>;
using DesktopPaymentAttachmentsChanged = AttachmentRowsChanged;

// What either kind's desktop controller is given beside its delegate.
struct DesktopPaymentControllerOptions
{
    // Whether attachments may be left out; what no setting means is the kind's rule.
    DesktopPaymentSetting attachmentOptional;
    // Classify payment methods by their code alone.
    bool methodPolicyByValue = false;
    // Without one: a new factory repository of the kind uploads each file to object storage.
    AttachmentUploader attachmentUploader;
};

namespace DesktopPaymentForm {

inline const QString attachmentsRequiredMessage = QStringLiteral("请上传附件");

// The method's rules: by its code and, unless `byValue`, its label; no option is unset.
const PaymentMethodFormPolicy &methodPolicyOf(const std::optional<DesktopPaymentOption> &option,
                                              bool byValue);
// "请上传附件" when attachments are required and there are none, a failed upload's text, or
// "请等待附件上传完成" while one is not uploaded; none when the attachments may be saved.
std::optional<QString> attachmentRefusal(bool attachmentsRequired,
                                         const QList<DesktopPaymentAttachment> &attachments);

// The invoice status taken with what follows from it: no invoice type and no tax rate when no invoice
// is needed (with `standIns`, options of their own where the lists lack them: the type always "无需",
// the rate "无"), else a normal invoice and no tax rate where none was chosen.
void takeInvoiceStatus(DesktopPaymentFormValues &values, const DesktopPaymentOption &status,
                       const QList<DesktopPaymentOption> &types, const QList<DesktopPaymentOption> &rates,
                       bool standIns);
// Whether the invoice status needs no invoice.
bool needsNoInvoice(const DesktopPaymentFormValues &values);
// An upload of the entry's file (its trimmed local path, under its name) through a new factory
// repository of the kind.
template <typename Repository>
QCoro::Task<OssUploadResult> uploadWithRepository(UploadResult entry)
{
    Repository repository;
    co_return co_await repository.uploadAttachment(entry.localPath.trimmed(), entry.name);
}

// The outcome of the delegate's running submit: success, else the delegate's failure message, or
// `fallback` when it has none or is gone.
QCoro::Task<DesktopPaymentSubmitResult> submitOutcome(QPointer<PaymentFormController> delegate,
                                                      QCoro::Task<bool> submit, QString fallback);
// The outcome of the delegate's running update: success, else the delegate's failure message, or the
// failure's own text when it has none or is gone.
QCoro::Task<DesktopPaymentSubmitResult> updateOutcome(QPointer<PaymentFormController> delegate,
                                                      QCoro::Task<void> update);
// The supplier a payment loaded for an edit names; none when its id is blank.
template <typename Payment>
std::optional<DesktopPaymentSupplier> storedSupplierOf(const Payment &payment);
// A progress callback that reports nowhere: the desktop saves report no progress.
void ignoreAttachments(const QList<UploadResult> &entries);

} // namespace DesktopPaymentForm

template <typename Payment>
std::optional<DesktopPaymentSupplier> DesktopPaymentForm::storedSupplierOf(const Payment &payment)
{
    const QString supplierId = payment.supplierId.value_or(QString()).trimmed();
    if (supplierId.isEmpty()) {
        return std::nullopt;
    }
    return DesktopPaymentSupplier{supplierId, payment.supplierName.value_or(QString()), payment.bankName,
                                  payment.bankAccount};
}

// What tells one kind's desktop payment controller from the other's beside its own rules.
struct DesktopPaymentControllerKind
{
    // What a failed submit shows when the delegate gives no message.
    QString submitFailedText;
    // A status that needs no invoice brings options of their own where the lists lack them (the type
    // always "无需", the rate "无").
    bool invoiceStandIns = false;
    // The kind's factory repository's upload, for a controller given no uploader.
    AttachmentUploader factoryUploader;
};

// The desktop controller of a payment form, whichever kind: it owns the kind's form controller (the
// delegate, a new factory one when none is given) and disposes it with itself, mirrors its submit
// state and the option lists both kinds offer, reads the method's rules and takes an invoice status
// alike, opens a stored payment as its draft, uploads attachments with the given uploader (the kind's
// factory upload when none is given), and saves a draft unless the kind's `refusalOf` check refuses
// it: a submit falls back to the kind's failure text, a resubmission's update throws the refusal.
// `Options` are or extend `DesktopPaymentControllerOptions`.
template <typename Delegate, typename Draft, typename Options>
class DesktopPaymentFormControllerOf : public ChangeNotifier
{
public:
    using EditData = DesktopPaymentEditData<Draft>;

    Delegate &delegate() const { return *m_delegate; }
    bool isSubmitting() const { return m_delegate->isFormSubmitting(); }

    // The method's rules: by its code and, unless the options classify by code alone, its label.
    const PaymentMethodFormPolicy &
    paymentMethodPolicy(const std::optional<DesktopPaymentOption> &option) const
    {
        return DesktopPaymentForm::methodPolicyOf(option, m_options.methodPolicyByValue);
    }
    // The invoice status taken with what follows from it: no invoice type and no tax rate when no
    // invoice is needed, else a normal invoice and no tax rate where none was chosen.
    void takeInvoiceStatus(DesktopPaymentFormValues &values, const DesktopPaymentOption &status) const
    {
        DesktopPaymentForm::takeInvoiceStatus(values, status, invoiceTypes(), taxRates(),
                                              m_kind.invoiceStandIns);
    }

    QList<DesktopPaymentOption> paymentMethods() const
    {
        return mirrorsOf<DesktopPaymentOption>(m_delegate->paymentMethodOptions());
    }
    QList<DesktopPaymentOption> invoiceTypes() const
    {
        return mirrorsOf<DesktopPaymentOption>(m_delegate->invoiceTypeOptions());
    }
    QList<DesktopPaymentOption> taxRates() const
    {
        return mirrorsOf<DesktopPaymentOption>(m_delegate->taxRateOptions());
    }
    QList<DesktopPaymentSupplier> suppliers() const
    {
        return mirrorsOf<DesktopPaymentSupplier>(m_delegate->supplierOptions());
    }

    // What the form's attachment list uploads each file with.
    const AttachmentUploader &attachmentUploader() const { return m_options.attachmentUploader; }
    // The entries after uploading the pending ones, each reported list as rows; an upload failure is
    // passed on.
    QCoro::Task<QList<DesktopPaymentAttachment>>
    prepareAttachments(QList<DesktopPaymentAttachment> attachments,
                       DesktopPaymentAttachmentsChanged onChanged)
    {
        return uploadPendingRows(std::move(attachments), m_options.attachmentUploader, std::move(onChanged));
    }

    // The stored payment (the body of the draft being edited) with its files; a failure is passed on.
    QCoro::Task<EditData> loadForEdit(QString paymentId)
    {
        return editDataOf(m_delegate->loadForEdit(std::move(paymentId)));
    }

    QCoro::Task<DesktopPaymentSubmitResult> submit(Draft draft, QList<DesktopPaymentAttachment> attachments)
    {
        if (const std::optional<QString> refusal = refusalOf(draft, attachments)) {
            return completedTask(DesktopPaymentSubmitResult{false, *refusal});
        }
        return DesktopPaymentForm::submitOutcome(
            m_delegate.data(), delegateSave(&Delegate::submit, draft, attachments), m_kind.submitFailedText);
    }
    QCoro::Task<DesktopPaymentSubmitResult> update(Draft draft, QList<DesktopPaymentAttachment> attachments)
    {
        if (const std::optional<QString> refusal = refusalOf(draft, attachments)) {
            return completedTask(DesktopPaymentSubmitResult{false, *refusal});
        }
        return DesktopPaymentForm::updateOutcome(m_delegate.data(),
                                                 delegateSave(&Delegate::update, draft, attachments));
    }
    // Every refusal (a state error with the check's text) and failure is thrown.
    QCoro::Task<void> updateForResubmit(Draft draft, QList<DesktopPaymentAttachment> attachments)
    {
        if (const std::optional<QString> refusal = refusalOf(draft, attachments)) {
            return refusedTask(*refusal);
        }
        return delegateSave(&Delegate::update, draft, attachments);
    }

    void dispose() override
    {
        if (isDisposed()) {
            return;
        }
        releaseChangeNotifier(this, m_delegate);
        ChangeNotifier::dispose();
    }

protected:
    DesktopPaymentFormControllerOf(Delegate *delegate, Options options, DesktopPaymentControllerKind kind,
                                   QObject *parent)
        : ChangeNotifier(parent)
        , m_delegate(delegate ? delegate : new Delegate())
        , m_options(std::move(options))
        , m_kind(std::move(kind))
    {
        m_delegate->setParent(this);
        if (!m_options.attachmentUploader) {
            m_options.attachmentUploader = m_kind.factoryUploader;
        }
        QObject::connect(m_delegate, &ChangeNotifier::changed, this,
                         &DesktopPaymentFormControllerOf::notifyListeners);
    }

    // The text of the first check before a save that fails; none when the draft may be saved.
    virtual std::optional<QString> refusalOf(const Draft &draft,
                                             const QList<DesktopPaymentAttachment> &attachments) const = 0;

    QPointer<Delegate> m_delegate;
    Options m_options;
    DesktopPaymentControllerKind m_kind;

private:
    static QCoro::Task<EditData> editDataOf(QCoro::Task<typename Delegate::EditData> load)
    {
        typename Delegate::EditData loaded = co_await std::move(load);
        co_return EditData{Draft{std::move(loaded.payment)}, attachmentRowsOf(loaded.attachments)};
    }
    // The delegate's save of the draft's body with the attachments, reporting no progress.
    template <typename Save>
    auto delegateSave(Save save, Draft &draft, const QList<DesktopPaymentAttachment> &attachments)
    {
        return (m_delegate.data()->*save)(std::move(draft.body), uploadsOf(attachments),
                                          &DesktopPaymentForm::ignoreAttachments);
    }
};
