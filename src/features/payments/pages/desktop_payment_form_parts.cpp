#include "features/payments/pages/desktop_payment_form_parts.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/files/desktop_file_choosers.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"

#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Builds the dialog body for a route. Pressing an item closes the route with that item's index,
// while cancel closes it without a value, which is how the two outcomes are told apart.
QWidget *buildChoiceList(const QString &title, const QStringList &labels, const QString &name,
                         DesktopModalRoute *route)
{
    auto *dialog = new DesktopModalDialog(title, DesktopModalPresentation::Form);
    dialog->setObjectName(name);
    dialog->setDialogWidth(420);
    // Pressing an item is already the answer, so there is nothing left to confirm.
    dialog->confirmButton()->hide();
    // The buttons' callbacks may outlive the route, so they hold it weakly and do nothing once it
    // is gone.
    QPointer<DesktopModalRoute> guarded(route);
    dialog->setOnCancel([guarded] {
        if (guarded) {
            guarded->close();
        }
    });
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int index = 0; index < labels.size(); ++index) {
        auto *item = new DesktopMenuItemButton(labels.at(index));
        // The index keeps the object names apart even when two labels are equal: the first item
        // ends in "-option-0".
        item->setObjectName(name + QStringLiteral("-option-") + QString::number(index));
        item->setOnPressed([guarded, index] {
            if (guarded) {
                guarded->closeWith(index);
            }
        });
        layout->addWidget(item);
    }
    // Takes up the spare height, so that a short list stays at the top.
    layout->addStretch(1);
    dialog->setContent(list);
    return dialog;
}

} // namespace

// Gives the first reason against saving, or nothing when the save may go on. Permission comes
// first, then the loaded draft, then the field checks; a user without permission is therefore not
// sent to correct fields.
std::optional<QString> desktopPaymentSaveRefusal(DesktopFormMode mode, bool permitted, bool draftLoaded,
                                                 const std::function<std::optional<QString>()> &firstFailure)
{
    if (!permitted) {
        return desktopPaymentRefusalText(mode);
    }
    // Without the stored payment loaded, an edit would be saved from values that do not come from
    // it. A new payment has nothing to load.
    if (mode != DesktopFormMode::create && !draftLoaded) {
        return DesktopPaymentFormTexts::editLoadRequired;
    }
    // Called only at this point, so the field checks do not run for a save that is refused anyway.
    return firstFailure();
}

QString desktopPaymentRefusalText(DesktopFormMode mode)
{
    // Every mode other than create gets the edit text.
    return mode == DesktopFormMode::create ? DesktopPaymentFormTexts::createRefused
                                           : DesktopPaymentFormTexts::editRefused;
}

QString desktopPaymentOptionLabel(const DesktopPaymentOption &option)
{
    return option.label;
}

QString desktopPaymentOptionKey(const DesktopPaymentOption &option)
{
    return option.value;
}

QCoro::Task<std::optional<int>> showDesktopPaymentChoiceDialog(QWidget *context, QString title,
                                                               QStringList labels, QString name)
{
    // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
    const DesktopModalStack::Builder builder = [title, labels, name](DesktopModalRoute *route) {
        return buildChoiceList(title, labels, name, route);
    };
    QCoro::Task<std::optional<int>> dialog = showDesktopModalDialog<int>(context, builder);
    co_return co_await dialog;
}

QCoro::Task<std::optional<DesktopPaymentSupplier>>
pickDesktopPaymentSupplier(QWidget *context, QString title, QList<DesktopPaymentSupplier> suppliers,
                           QString name)
{
    // The context may be destroyed while the dialog is open; a choice made for it is then dropped.
    QPointer<QWidget> guarded(context);
    QStringList names;
    // The names keep the order of the suppliers, so an index into one is an index into the other.
    // Suppliers with equal names still lead to different entries.
    for (const DesktopPaymentSupplier &supplier : std::as_const(suppliers)) {
        names.append(supplier.supplierName);
    }
    const std::optional<int> chosen =
        co_await showDesktopPaymentChoiceDialog(context, std::move(title), names, std::move(name));
    // Covers a dialog closed without a choice as well as an index outside the list, either of
    // which would make the access below invalid.
    if (!guarded || !chosen || *chosen < 0 || *chosen >= suppliers.size()) {
        co_return std::nullopt;
    }
    co_return suppliers.at(*chosen);
}

DesktopPaymentInvoiceFields DesktopPaymentInvoiceFields::make(const DesktopFormLayout &layout, QObject *owner,
                                                              const QString &prefix, bool required,
                                                              Chosen status, Chosen type, Chosen taxRate)
{
    DesktopPaymentInvoiceFields made;
    // Built without options, since show passes in the statuses each time.
    made.status = new DesktopOptionSelect<DesktopPaymentOption>(
        prefix + QStringLiteral("invoice-status"), desktopPaymentOptionLabel, desktopPaymentOptionKey);
    made.status->setOnChosen(std::move(status));
    made.statusField = layout.field(QStringLiteral("发票情况"), made.status, required);
    made.type = layout.select<DesktopPaymentOption>(
        owner, prefix + QStringLiteral("invoice-type"), QStringLiteral("发票类型"), required,
        desktopPaymentOptionLabel, desktopPaymentOptionKey, std::move(type));
    // Type and tax rate each get two fields under the same label, the select and a read-only one.
    // The read-only one is never marked required, as it takes no input.
    made.typeNone = layout.readonly(prefix + QStringLiteral("invoice-type-none"), QStringLiteral("发票类型"),
                                    false, QStringLiteral("无需"), QStringLiteral("待填写"));
    made.taxRate = layout.select<DesktopPaymentOption>(
        owner, prefix + QStringLiteral("tax-rate"), QStringLiteral("税点"), required,
        desktopPaymentOptionLabel, desktopPaymentOptionKey, std::move(taxRate));
    made.taxRateNone = layout.readonly(prefix + QStringLiteral("tax-rate-none"), QStringLiteral("税点"),
                                       false, QStringLiteral("无"), QStringLiteral("待填写"));
    return made;
}

QList<QWidget *> DesktopPaymentInvoiceFields::fields() const
{
    // Returns both fields of each pair so that the form lays them all out; show decides which of
    // them is visible.
    return {statusField, type.field, typeNone.field, taxRate.field, taxRateNone.field};
}

void DesktopPaymentInvoiceFields::show(const std::optional<DesktopPaymentOption> &chosenStatus,
                                       const QList<DesktopPaymentOption> &types,
                                       const std::optional<DesktopPaymentOption> &chosenType,
                                       const QList<DesktopPaymentOption> &rates,
                                       const std::optional<DesktopPaymentOption> &chosenRate,
                                       bool submitting) const
{
    status->show(desktopPaymentInvoiceStatuses(), chosenStatus, submitting);
    // True only for the "not required" status. With no status chosen yet it is false, so the
    // selects are shown and the read-only fields hidden.
    const bool optional = chosenStatus && chosenStatus->value == DesktopPaymentFormTexts::invoiceNotRequired;
    type.field->setVisible(!optional);
    typeNone.field->setVisible(optional);
    taxRate.field->setVisible(!optional);
    taxRateNone.field->setVisible(optional);
    // The selects are updated even while hidden, so they hold the current options when a change of
    // status brings them back.
    type.control->show(types, chosenType, submitting);
    taxRate.control->show(rates, chosenRate, submitting);
}

AttachmentListModel *makeDesktopPaymentAttachments(QWidget *page, AttachmentUploader uploader,
                                                   std::optional<int> limit, std::function<bool()> refused)
{
    AttachmentListOptions options;
    // An empty limit is passed on as it is and not replaced by a default here.
    options.limit = limit;
    options.limitText = QStringLiteral("最多上传 5 个附件");
    options.oneRunAtATime = true;
    options.refused = std::move(refused);
    options.failureText = &attachmentFailureText;
    return new AttachmentListModel(std::move(uploader), std::move(options), page);
}
