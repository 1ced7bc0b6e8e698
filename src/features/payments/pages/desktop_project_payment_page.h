#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "features/payments/desktop_project_payment_controller.h"
#include "features/payments/pages/desktop_payment_form_parts.h"
#include "kit/forms/desktop_form_frame.h"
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
class DesktopSelectInput;
class DesktopTextInput;

struct DesktopProjectPaymentPageOptions final : DesktopFormPageOptions<DesktopProjectPaymentController>
{
};

// The project payment form: a new payment, an edit or a resubmission on a workspace tab, or a new
// payment as the content of the modal dialog. The page holds the form's values; the controller checks
// them and builds the draft, and options, uploads and saves belong to it. Outcomes show as notices at
// the top of the form.
class DesktopProjectPaymentPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectPaymentPage)

public:
    using Mode = DesktopFormMode;

    explicit DesktopProjectPaymentPage(DesktopProjectPaymentPageOptions options, QWidget *parent = nullptr);
    ~DesktopProjectPaymentPage() override;

    Mode mode() const { return desktopFormMode(m_options); }
    DesktopProjectPaymentController *controller() const { return m_controller; }
    bool ownsController() const { return m_ownsController; }
    // The notices the form shows.
    const std::optional<QString> &errorNotice() const { return m_frame->errorNotice(); }
    const std::optional<QString> &successNotice() const { return m_frame->successNotice(); }
    // The option lists (and, when editing, the stored payment) have been read.
    bool isOpened() const { return m_opened; }
    // Picking or uploading attachments: nothing is added, removed or saved meanwhile.
    bool isAttachmentWorkRunning() const { return m_attachments->isRunning(); }
    // Attachment work, a save or a resubmission runs: a dialog refuses to close.
    bool isBusy() const;
    DesktopModalDialog *dialogFrame() const { return m_frame->dialog(); }

    // The form's values.
    const std::optional<DesktopProjectPaymentProject> &project() const { return m_values.project; }
    const DesktopProjectPaymentFormValues &values() const { return m_values; }
    const QList<DesktopProjectPaymentAttachment> &attachments() const { return m_attachments->rows(); }
    bool hasLoadedDraft() const { return m_values.editing.has_value(); }
    // "全款" shown instead of the stage select (cash, reserve fund).
    bool showsDerivedPayment() const { return policy().showsDerivedFullPayment; }
    bool requiresSupplier() const { return policy().requiresSupplier; }

    // Entry points of the controls (tests drive them as a user would).
    void chooseProject(const DesktopProjectPaymentProject &project);
    void chooseDepartment(const DesktopProjectPaymentOption &option) { choose(&Values::department, option); }
    // A supplier, and the stage, follow the method.
    void chooseMethod(const DesktopProjectPaymentOption &option) { choose(&Values::paymentMethod, option); }
    void chooseStage(const DesktopProjectPaymentOption &option) { choose(&Values::paymentStage, option); }
    void chooseInvoiceStatus(const DesktopProjectPaymentOption &status)
    {
        choose(&Values::invoiceStatus, status);
    }
    void chooseInvoiceType(const DesktopProjectPaymentOption &option)
    {
        choose(&Values::invoiceType, option);
    }
    void chooseTaxRate(const DesktopProjectPaymentOption &option) { choose(&Values::taxRate, option); }
    void chooseSupplier(const DesktopProjectPaymentSupplier &supplier);
    void chooseDate(const QDate &date);
    void openProjects() { ignoringFailure(runProjects()); }
    void openSuppliers() { ignoringFailure(runSuppliers()); }
    void browseAttachments() { ignoringFailure(m_attachments->pick(m_picker)); }
    // Refused while a save or another attachment run goes on.
    void removeAttachment(const QString &id) { m_attachments->remove(id); }
    void requestSubmit();

private:
    // The shared load and save work on the page's values, notices and state.
    template <typename EditData, typename Page>
    friend QCoro::Task<void> openDesktopPaymentEditData(QPointer<Page> self, QString id);
    template <typename Page>
    friend QCoro::Task<void> submitDesktopPaymentPage(QPointer<Page> self, QString subject);

    using Values = DesktopProjectPaymentFormValues;
    using OptionSelect = DesktopFormLayout::Field<DesktopOptionSelect<DesktopPaymentOption>>;
    template <typename Control>
    using Field = DesktopFormLayout::Field<Control>;

    void build();
    QWidget *buildForm();
    void refresh();
    void showError(const QString &text);
    bool canChoose() const;
    bool permitted() const;
    // The chosen method's rules.
    DesktopProjectPaymentMethodPolicy policy() const
    {
        return m_controller ? m_controller->paymentMethodPolicy(m_values.paymentMethod)
                            : DesktopProjectPaymentMethodPolicy{};
    }
    // The option taken into its value unless a save runs, with what follows from it.
    void choose(std::optional<DesktopProjectPaymentOption> Values::*slot,
                const DesktopProjectPaymentOption &option);
    // The first failing check's text, none when the form may be saved.
    std::optional<QString> firstFailure() const
    {
        return m_controller->validation(m_values, m_attachments->rows()).firstMessage();
    }

    QCoro::Task<void> open();
    QCoro::Task<void> runProjects();
    QCoro::Task<void> runSuppliers();

    DesktopProjectPaymentPageOptions m_options;
    QPointer<DesktopProjectPaymentController> m_controller;
    bool m_ownsController = false;
    bool m_opened = false;
    bool m_submitting = false;
    bool m_refreshing = false;
    DesktopProjectPaymentFormValues m_values;
    AttachmentListModel *m_attachments = nullptr;
    DesktopFilePicker m_picker;
    // The stored payment an edit or a resubmission reads.
    DesktopLatestLoad<DesktopProjectPaymentEditData> m_record{&AppError::messageOf};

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
    DesktopPaymentInvoiceFields m_invoice;
    Field<DesktopAttachmentQueue> m_queue;
    Field<DesktopTextInput> m_remark;
};
