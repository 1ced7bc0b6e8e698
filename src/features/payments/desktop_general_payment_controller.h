#pragma once

#include "core/change_notifier.h"
#include "core/files/upload_pending_attachments.h"
#include "core/files/upload_result.h"
#include "core/forms/field_errors.h"
#include "features/payments/desktop_payment_form.h"
#include "features/payments/erp_general_payment_bo.h"
#include "features/payments/general_payment_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

struct DesktopGeneralPaymentDraft
{
    ErpGeneralPaymentBo body;
};

using DesktopGeneralPaymentEditData = DesktopPaymentEditData<DesktopGeneralPaymentDraft>;
// What the chosen method asks of the form: the shared rules of its kind.
using DesktopGeneralPaymentMethodPolicy = PaymentMethodFormPolicy;

// The form's current values a draft is built from.
struct DesktopGeneralPaymentFormValues : DesktopPaymentFormValues
{
    std::optional<DesktopPaymentOption> feeType;
    // The draft being edited; none for a new payment.
    std::optional<DesktopGeneralPaymentDraft> editing;
};

// The fields the save checks speak of.
enum class DesktopGeneralPaymentField
{
    feeType,
    amount,
    paymentMethod,
    supplier,
    payee,
    invoiceStatus,
    invoiceType,
    taxRate,
    attachments
};

using DesktopGeneralPaymentControllerOptions = DesktopPaymentControllerOptions;

extern template class DesktopPaymentFormControllerOf<GeneralPaymentController, DesktopGeneralPaymentDraft,
                                                     DesktopGeneralPaymentControllerOptions>;

// The general payment form page's controller: desktop values over the shared controller, the
// domain's attachment setting, the draft rules and the submit outcomes as texts.
class DesktopGeneralPaymentController final
    : public DesktopPaymentFormControllerOf<GeneralPaymentController, DesktopGeneralPaymentDraft,
                                            DesktopGeneralPaymentControllerOptions>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopGeneralPaymentController)

public:
    using Values = DesktopGeneralPaymentFormValues;

    static inline const QString submitFailedMessage = QStringLiteral("提交综合付款失败");

    // Takes the delegate over (a new factory one when none is given) and disposes it with itself.
    explicit DesktopGeneralPaymentController(GeneralPaymentController *delegate = nullptr,
                                             DesktopGeneralPaymentControllerOptions options = {},
                                             QObject *parent = nullptr);
    ~DesktopGeneralPaymentController() override;

    QCoro::Task<void> loadOptions(bool force = false) { return m_delegate->loadOptions(force); }
    bool isLoadingOptions() const { return m_delegate->isLoadingOptions(); }
    std::optional<QString> optionsError() const { return m_delegate->optionsError(); }
    // The fee types.
    QList<DesktopPaymentOption> costTypes() const
    {
        return mirrorsOf<DesktopPaymentOption>(m_delegate->feeTypeOptions());
    }
    // False without an attachment setting; else true unless the setting answers true.
    bool requiresAttachments() const
    {
        return m_options.attachmentOptional && !settingHolds(m_options.attachmentOptional);
    }

    DesktopGeneralPaymentDraft buildDraft(const DesktopGeneralPaymentFormValues &values) const;
    // The first failing save check under the field it concerns, in the form's order; empty when the
    // values and the attachments may be saved.
    FieldErrors<DesktopGeneralPaymentField>
    validation(const DesktopGeneralPaymentFormValues &values,
               const QList<DesktopPaymentAttachment> &attachments) const;
    // A new payment's values: an office fee of "0" by bank transfer, invoice not issued, a normal
    // invoice without tax rate (each where listed).
    DesktopGeneralPaymentFormValues presetValues() const;
    // A stored payment's values: each code as its listed option, else an option of its own shown by
    // the code (the page matches it against its lists); the supplier only when the record names one.
    DesktopGeneralPaymentFormValues editValues(const DesktopGeneralPaymentEditData &data) const;
    // The method taken without the supplier of an earlier choice (the payee and bank texts it filled in
    // stay).
    void takeMethod(DesktopGeneralPaymentFormValues &values, const DesktopPaymentOption &method) const;

protected:
    // The attachments.
    std::optional<QString> refusalOf(const DesktopGeneralPaymentDraft &draft,
                                     const QList<DesktopPaymentAttachment> &attachments) const override;
};
