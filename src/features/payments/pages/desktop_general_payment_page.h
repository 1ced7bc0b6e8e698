#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "features/payments/desktop_general_payment_controller.h"
#include "features/payments/pages/desktop_payment_form_parts.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "shell/forms/desktop_form_page_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopAttachmentQueue;
class DesktopFormField;
class DesktopFormResubmission;
class DesktopModalDialog;
class DesktopReadonlyInput;
class DesktopSelectInput;
class DesktopTextInput;

struct DesktopGeneralPaymentPageOptions final : DesktopFormPageOptions<DesktopGeneralPaymentController>
{
};

// The general payment form: a new payment, an edit or a resubmission on a workspace tab, or a new
// payment as the content of the modal dialog. The page holds the form's values; the controller
// checks them and builds the draft, and the option lists, uploads and saves belong to it. The form waits for
// the option lists, offering a retry when they fail.
class DesktopGeneralPaymentPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopGeneralPaymentPage)

public:
    using Mode = DesktopFormMode;

    static constexpr int attachmentLimit = 5;

    explicit DesktopGeneralPaymentPage(DesktopGeneralPaymentPageOptions options, QWidget *parent = nullptr);
    ~DesktopGeneralPaymentPage() override;

    Mode mode() const { return desktopFormMode(m_options); }
    DesktopGeneralPaymentController *controller() const { return m_controller; }
    bool ownsController() const { return m_ownsController; }
    // The notices the form shows.
    const std::optional<QString> &errorNotice() const { return m_frame->errorNotice(); }
    const std::optional<QString> &successNotice() const { return m_frame->successNotice(); }
    // The option lists (and, when editing, the stored payment) have been read.
    bool isOpened() const { return m_opened; }
    bool isAttachmentWorkRunning() const { return m_attachments->isRunning(); }
    // Attachment work, a save or a resubmission runs.
    bool isBusy() const;
    DesktopModalDialog *dialogFrame() const { return m_frame->dialog(); }

    const DesktopGeneralPaymentFormValues &values() const { return m_values; }
    const QList<DesktopGeneralPaymentAttachment> &attachments() const { return m_attachments->rows(); }
    bool hasLoadedDraft() const { return m_values.editing.has_value(); }
    bool requiresSupplier() const;

    // Entry points of the controls (tests drive them as a user would).
    void chooseFeeType(const DesktopGeneralPaymentOption &option) { choose(&Values::feeType, option); }
    // A supplier filled in by another method does not stay.
    void chooseMethod(const DesktopGeneralPaymentOption &option) { choose(&Values::paymentMethod, option); }
    void chooseInvoiceStatus(const DesktopGeneralPaymentOption &status)
    {
        choose(&Values::invoiceStatus, status);
    }
    void chooseInvoiceType(const DesktopGeneralPaymentOption &option)
    {
        choose(&Values::invoiceType, option);
    }
    void chooseTaxRate(const DesktopGeneralPaymentOption &option) { choose(&Values::taxRate, option); }
    void chooseSupplier(const DesktopGeneralPaymentSupplier &supplier);
    void openSuppliers() { ignoringFailure(runSuppliers()); }
    void browseAttachments() { ignoringFailure(m_attachments->pick(m_picker)); }
    void retryAttachment(const QString &id) { m_attachments->retry(id); }
    // Refused while a save or another attachment run goes on.
    void removeAttachment(const QString &id) { m_attachments->remove(id); }
    void retryOptions();
    void requestSubmit();

private:
    // The shared load and save work on the page's values, notices and state.
    template <typename EditData, typename Page>
    friend QCoro::Task<void> openDesktopPaymentEditData(QPointer<Page> self, QString id);
    template <typename Page>
    friend QCoro::Task<void> submitDesktopPaymentPage(QPointer<Page> self, QString subject);

    using Values = DesktopGeneralPaymentFormValues;
    using OptionSelect = DesktopFormLayout::Field<DesktopOptionSelect<DesktopPaymentOption>>;
    template <typename Control>
    using Field = DesktopFormLayout::Field<Control>;

    void build();
    QWidget *buildForm();
    void refresh();
    void showError(const QString &text);
    // A choice is taken unless a save runs.
    bool canChoose() const;
    bool permitted() const;
    // The option taken into its value unless a save runs, with what follows from it.
    void choose(std::optional<DesktopGeneralPaymentOption> Values::*slot,
                const DesktopGeneralPaymentOption &option);
    std::optional<QString> firstFailure() const
    {
        return m_controller->validation(m_values, m_attachments->rows()).firstMessage();
    }
    void preset();

    // Reads the option lists (again on a retry) and, the first time, the stored payment.
    QCoro::Task<void> open(bool retry = false);
    QCoro::Task<void> runSuppliers();

    DesktopGeneralPaymentPageOptions m_options;
    QPointer<DesktopGeneralPaymentController> m_controller;
    bool m_ownsController = false;
    bool m_opened = false;
    bool m_submitting = false;
    bool m_refreshing = false;
    DesktopGeneralPaymentFormValues m_values;
    AttachmentListModel *m_attachments = nullptr;
    DesktopFilePicker m_picker;
    // The stored payment an edit or a resubmission reads.
    DesktopLatestLoad<DesktopGeneralPaymentEditData> m_record{&AppError::messageOf};

    DesktopFormLayout m_layout;
    DesktopFormFrame *m_frame = nullptr;
    OptionSelect m_feeType;
    Field<DesktopTextInput> m_amount;
    OptionSelect m_method;
    Field<DesktopSelectInput> m_supplier;
    Field<DesktopTextInput> m_payee;
    Field<DesktopTextInput> m_bankName;
    Field<DesktopTextInput> m_bankAccount;
    DesktopPaymentInvoiceFields m_invoice;
    Field<DesktopAttachmentQueue> m_queue;
    Field<DesktopTextInput> m_remark;
};
