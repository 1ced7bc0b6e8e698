#pragma once

#include "features/payments/desktop_project_payment_controller.h"
#include "features/payments/pages/desktop_payment_form_parts.h"
#include "kit/forms/desktop_form_layout.h"
#include "shell/forms/desktop_form_page_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopAttachmentQueue;
class DesktopChoiceInput;
class DesktopDateInput;
class DesktopFormField;
class DesktopFormResubmission;
class DesktopModalDialog;
class DesktopReadonlyInput;
class DesktopFormFrame;
class DesktopSelectInput;
class DesktopTextInput;

struct DesktopProjectPaymentPageOptions final : DesktopFormPageOptions<DesktopProjectPaymentController>
{
};

// The project payment form: a new payment, an edit or a resubmission on a workspace tab, or a new
// payment as the content of the modal dialog. The page holds the form's values and checks them before
// the controller builds the draft; options, uploads and saves belong to the controller. Outcomes show
// as notices at the top of the form.
class DesktopProjectPaymentPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectPaymentPage)

public:
    using Mode = DesktopFormMode;

    explicit DesktopProjectPaymentPage(DesktopProjectPaymentPageOptions options, QWidget *parent = nullptr);
    ~DesktopProjectPaymentPage() override;

    Mode mode() const;
    DesktopProjectPaymentController *controller() const { return m_controller; }
    bool ownsController() const { return m_ownsController; }
    // The notices the form shows.
    const std::optional<QString> &errorNotice() const;
    const std::optional<QString> &successNotice() const;
    // The option lists (and, when editing, the stored payment) have been read.
    bool isOpened() const { return m_opened; }
    // Picking or uploading attachments: nothing is added, removed or saved meanwhile.
    bool isAttachmentWorkRunning() const { return m_attachments->isRunning(); }
    // Attachment work, a save or a resubmission runs: a dialog refuses to close.
    bool isBusy() const;
    DesktopModalDialog *dialogFrame() const;

    // The form's values.
    const std::optional<DesktopProjectPaymentProject> &project() const { return m_values.project; }
    const DesktopProjectPaymentFormValues &values() const { return m_values; }
    const QList<DesktopProjectPaymentAttachment> &attachments() const { return m_attachments->attachments(); }
    bool hasLoadedDraft() const { return m_values.editing.has_value(); }
    // "全款" shown instead of the stage select (cash, reserve fund).
    bool showsDerivedPayment() const;
    bool requiresSupplier() const;
    bool invoiceOptional() const;

    // Entry points of the controls (tests drive them as a user would).
    void chooseProject(const DesktopProjectPaymentProject &project);
    void chooseDepartment(const DesktopProjectPaymentOption &option);
    void chooseMethod(const DesktopProjectPaymentOption &option);
    void chooseStage(const DesktopProjectPaymentOption &option);
    void chooseInvoiceStatus(const DesktopProjectPaymentOption &status);
    void chooseInvoiceType(const DesktopProjectPaymentOption &option);
    void chooseTaxRate(const DesktopProjectPaymentOption &option);
    void chooseSupplier(const DesktopProjectPaymentSupplier &supplier);
    void chooseDate(const QDate &date);
    void openProjects();
    void openSuppliers();
    void browseAttachments();
    void removeAttachment(const QString &localPath);
    void requestSubmit();

    // YYYY-MM-DD.
    static QString formatDate(const QDate &date);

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
    bool canChoose() const;
    bool permitted() const;
    std::optional<DesktopProjectPaymentOption> departmentOption(const std::optional<QString> &name) const;
    // The first failing check's text, none when the form may be saved.
    std::optional<QString> firstFailure() const;

    QCoro::Task<void> open();
    QCoro::Task<void> loadEditData(QString id);
    QCoro::Task<void> runProjects();
    QCoro::Task<void> runSuppliers();
    QCoro::Task<void> runDatePicker();

    DesktopProjectPaymentPageOptions m_options;
    QPointer<DesktopProjectPaymentController> m_controller;
    bool m_ownsController = false;
    bool m_opened = false;
    bool m_submitting = false;
    bool m_refreshing = false;
    DesktopProjectPaymentFormValues m_values;
    DesktopPaymentAttachmentList *m_attachments = nullptr;

    DesktopFormLayout m_layout;
    DesktopFormFrame *m_frame = nullptr;
    Field<DesktopSelectInput> m_project;
    Field<DesktopReadonlyInput> m_clientName;
    Field<DesktopReadonlyInput> m_clientPrincipal;
    Field<DesktopReadonlyInput> m_projectManager;
    OptionSelect m_department;
    Field<DesktopTextInput> m_amount;
    OptionSelect m_method;
    OptionSelect m_stage;
    Field<DesktopReadonlyInput> m_derivedStage;
    Field<DesktopSelectInput> m_supplier;
    Field<DesktopTextInput> m_payee;
    Field<DesktopTextInput> m_bankName;
    Field<DesktopTextInput> m_bankAccount;
    Field<DesktopDateInput> m_date;
    DesktopFormSelect<DesktopPaymentOption> *m_invoiceStatus = nullptr;
    OptionSelect m_invoiceType;
    Field<DesktopReadonlyInput> m_invoiceTypeNone;
    OptionSelect m_taxRate;
    Field<DesktopReadonlyInput> m_taxRateNone;
    Field<DesktopAttachmentQueue> m_queue;
    Field<DesktopTextInput> m_remark;
};
