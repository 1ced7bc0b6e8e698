#pragma once

#include "features/payments/desktop_general_payment_controller.h"
#include "features/payments/pages/desktop_payment_form_parts.h"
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
class DesktopFormFrame;
class DesktopSelectInput;
class DesktopTextInput;

struct DesktopGeneralPaymentPageOptions final : DesktopFormPageOptions<DesktopGeneralPaymentController>
{
};

// The general payment form: a new payment, an edit or a resubmission on a workspace tab, or a new
// payment as the content of the modal dialog. The page holds the form's values and checks them
// before the controller builds the draft; the option lists, uploads and saves belong to the
// controller. The form waits for the option lists, offering a retry when they fail.
class DesktopGeneralPaymentPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopGeneralPaymentPage)

public:
    using Mode = DesktopFormMode;

    static constexpr int attachmentLimit = 5;

    explicit DesktopGeneralPaymentPage(DesktopGeneralPaymentPageOptions options, QWidget *parent = nullptr);
    ~DesktopGeneralPaymentPage() override;

    Mode mode() const;
    DesktopGeneralPaymentController *controller() const { return m_controller; }
    bool ownsController() const { return m_ownsController; }
    // The notices the form shows.
    const std::optional<QString> &errorNotice() const;
    const std::optional<QString> &successNotice() const;
    // The option lists (and, when editing, the stored payment) have been read.
    bool isOpened() const { return m_opened; }
    bool isAttachmentWorkRunning() const { return m_attachments->isRunning(); }
    // Attachment work, a save or a resubmission runs.
    bool isBusy() const;
    DesktopModalDialog *dialogFrame() const;

    const DesktopGeneralPaymentFormValues &values() const { return m_values; }
    const QList<DesktopGeneralPaymentAttachment> &attachments() const { return m_attachments->attachments(); }
    bool hasLoadedDraft() const { return m_values.editing.has_value(); }
    bool requiresSupplier() const;
    bool invoiceOptional() const;

    // Entry points of the controls (tests drive them as a user would).
    void chooseFeeType(const DesktopGeneralPaymentOption &option);
    void chooseMethod(const DesktopGeneralPaymentOption &option);
    void chooseInvoiceStatus(const DesktopGeneralPaymentOption &status);
    void chooseInvoiceType(const DesktopGeneralPaymentOption &option);
    void chooseTaxRate(const DesktopGeneralPaymentOption &option);
    void chooseSupplier(const DesktopGeneralPaymentSupplier &supplier);
    void openSuppliers();
    void browseAttachments();
    void retryAttachment(const QString &localPath);
    void removeAttachment(const QString &localPath);
    void retryOptions();
    QCoro::Task<void> runRetryOptions();
    void requestSubmit();

private:
    // The shared load and save work on the page's values, notices and state.
    template <typename EditData, typename Page>
    friend QCoro::Task<std::optional<EditData>> loadDesktopPaymentEditData(QPointer<Page> self, QString id);
    template <typename Page>
    friend QCoro::Task<void> submitDesktopPaymentPage(QPointer<Page> self, QString subject);

    using OptionSelect = DesktopFormLayout::Field<DesktopFormSelect<DesktopPaymentOption>>;
    template <typename Control>
    using Field = DesktopFormLayout::Field<Control>;

    void build();
    QWidget *buildForm();
    void refresh();
    void showError(const QString &text);
    // A choice is taken unless a save runs.
    bool canChoose() const;
    bool permitted() const;
    std::optional<QString> firstFailure() const;
    void preset();

    QCoro::Task<void> open();
    QCoro::Task<void> loadEditData(QString id);
    QCoro::Task<void> runSuppliers();

    DesktopGeneralPaymentPageOptions m_options;
    QPointer<DesktopGeneralPaymentController> m_controller;
    bool m_ownsController = false;
    bool m_opened = false;
    bool m_submitting = false;
    bool m_refreshing = false;
    DesktopGeneralPaymentFormValues m_values;
    DesktopPaymentAttachmentList *m_attachments = nullptr;

    DesktopFormLayout m_layout;
    DesktopFormFrame *m_frame = nullptr;
    OptionSelect m_feeType;
    Field<DesktopTextInput> m_amount;
    OptionSelect m_method;
    Field<DesktopSelectInput> m_supplier;
    Field<DesktopTextInput> m_payee;
    Field<DesktopTextInput> m_bankName;
    Field<DesktopTextInput> m_bankAccount;
    DesktopFormSelect<DesktopPaymentOption> *m_invoiceStatus = nullptr;
    OptionSelect m_invoiceType;
    Field<DesktopReadonlyInput> m_invoiceTypeNone;
    OptionSelect m_taxRate;
    Field<DesktopReadonlyInput> m_taxRateNone;
    Field<DesktopAttachmentQueue> m_queue;
    Field<DesktopTextInput> m_remark;
};
