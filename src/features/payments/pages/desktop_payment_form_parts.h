#pragma once

#include "core/change_notifier.h"
#include "core/files/desktop_file_choosers.h"
#include "core/files/upload_result.h"
#include "core/forms/attachment_list_model.h"
#include "core/json.h"
#include "features/payments/desktop_payment_form.h"
#include "kit/forms/desktop_form_layout.h"
#include "shell/forms/desktop_form_page_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <exception>
#include <functional>
#include <optional>

struct DesktopAttachmentItem;

// What the project and general payment form pages share beside the kit's form frame and layout: the
// fixed invoice statuses and the checks and texts that read the same on both forms.

// Why a save may not start: the permission, then (editing) the unread payment, then the form's first
// failing check; none when it may.
std::optional<QString> desktopPaymentSaveRefusal(DesktopFormMode mode, bool permitted, bool draftLoaded,
                                                 const std::function<std::optional<QString>()> &firstFailure);

// The permission refusal of the mode.
QString desktopPaymentRefusalText(DesktopFormMode mode);

// An option's label and its code, which names its menu entry, for the kit's option select.
QString desktopPaymentOptionLabel(const DesktopPaymentOption &option);
QString desktopPaymentOptionKey(const DesktopPaymentOption &option);

// The attachment list of a payment form page, one run at a time (a pick with its upload, or a
// retry): refused while `refused` holds, over at most `limit` files (none for no limit) with
// "最多上传 5 个附件" as its limit text.
AttachmentListModel *makeDesktopPaymentAttachments(QWidget *page, AttachmentUploader uploader,
                                                   std::optional<int> limit, std::function<bool()> refused);

// A simple dialog listing the labels; completes with the index of the chosen one, none when dismissed.
QCoro::Task<std::optional<int>> showDesktopPaymentChoiceDialog(QWidget *context, QString title,
                                                               QStringList labels, QString name);

// Lets the user pick one of the suppliers by name in that dialog; none when dismissed.
QCoro::Task<std::optional<DesktopPaymentSupplier>>
pickDesktopPaymentSupplier(QWidget *context, QString title, QList<DesktopPaymentSupplier> suppliers,
                           QString name);

// The invoice fields of a payment form ("<prefix>invoice-status", "-invoice-type", "-tax-rate"): the
// status, then the invoice type and the tax rate, which read "无需" and "无" when no invoice is needed.
struct DesktopPaymentInvoiceFields
{
    using OptionSelect = DesktopFormLayout::Field<DesktopOptionSelect<DesktopPaymentOption>>;
    using Chosen = std::function<void(const DesktopPaymentOption &)>;

    DesktopOptionSelect<DesktopPaymentOption> *status = nullptr;
    DesktopFormField *statusField = nullptr;
    OptionSelect type;
    DesktopFormLayout::Field<DesktopReadonlyInput> typeNone;
    OptionSelect taxRate;
    DesktopFormLayout::Field<DesktopReadonlyInput> taxRateNone;

    // The selects' fields are marked required when `required`.
    static DesktopPaymentInvoiceFields make(const DesktopFormLayout &layout, QObject *owner,
                                            const QString &prefix, bool required, Chosen status, Chosen type,
                                            Chosen taxRate);
    // In their order, for a section.
    QList<QWidget *> fields() const;
    // The chosen values over the lists; a running save refuses a choice.
    void show(const std::optional<DesktopPaymentOption> &chosenStatus,
              const QList<DesktopPaymentOption> &types, const std::optional<DesktopPaymentOption> &chosenType,
              const QList<DesktopPaymentOption> &rates, const std::optional<DesktopPaymentOption> &chosenRate,
              bool submitting) const;
};
