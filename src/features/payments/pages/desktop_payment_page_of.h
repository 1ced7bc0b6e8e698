#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "features/payments/pages/desktop_payment_form_parts.h"
#include "features/payments/pages/desktop_payment_form_save.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_form_binding.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_page_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>
#include <tuple>
#include <utility>

class DesktopModalDialog;

// What tells one payment form page from the other's beside its own fields: the object-name stem
// ("desktop-project-payment"), the new payment dialog's title and width, and the form's name in the
// frame's texts and the save's notices ("项目付款").
struct DesktopPaymentPageKind
{
    QString stem;
    QString dialogTitle;
    int dialogWidth = 0;
    QString subject;
};

// A payment form page of either kind: a new payment, an edit or a resubmission on a workspace tab, or
// a new payment as the content of the modal dialog. The page holds the form's values; the controller
// checks them and builds the draft, and options, uploads and saves belong to it. Outcomes show as
// notices at the top of the form. What both kinds show alike is here (method, supplier, payee and
// bank, invoice fields, attachments and remark, with their choices and the save); a kind builds its
// form, shows its own fields and opens its record.
template <typename Controller, typename Options, typename Values, typename EditData>
class DesktopPaymentPageOf : public QWidget
{
public:
    using Mode = DesktopFormMode;

    Mode mode() const { return desktopFormMode(m_options); }
    Controller *controller() const { return m_controller; }
    bool ownsController() const { return m_ownsController; }
    // The notices the form shows.
    const std::optional<QString> &errorNotice() const { return m_frame->errorNotice(); }
    const std::optional<QString> &successNotice() const { return m_frame->successNotice(); }
    // The option lists (and, when editing, the stored payment) have been read.
    bool isOpened() const { return m_opened; }
    // Picking or uploading attachments: nothing is added, removed or saved meanwhile.
    bool isAttachmentWorkRunning() const { return m_attachments->isRunning(); }
    // Attachment work, a save or a resubmission runs: a dialog refuses to close.
    bool isBusy() const
    {
        return m_attachments->isRunning() || m_submitting || (m_controller && m_controller->isSubmitting()) ||
               (m_options.resubmit && m_options.resubmit->isBusy());
    }
    DesktopModalDialog *dialogFrame() const { return m_frame->dialog(); }

    // The form's values.
    const Values &values() const { return m_values; }
    const QList<DesktopPaymentAttachment> &attachments() const { return m_attachments->rows(); }
    bool hasLoadedDraft() const { return m_values.editing.has_value(); }
    // Supplier credit: the supplier is chosen and its bank details are the payee's.
    bool requiresSupplier() const
    {
        return m_controller && m_controller->paymentMethodPolicy(m_values.paymentMethod).requiresSupplier;
    }

    // Entry points of the controls (tests drive them as a user would).
    // A supplier, and what else the kind's method rules say, follow the method.
    void chooseMethod(const DesktopPaymentOption &option) { choose(&Values::paymentMethod, option); }
    void chooseInvoiceStatus(const DesktopPaymentOption &status) { choose(&Values::invoiceStatus, status); }
    void chooseInvoiceType(const DesktopPaymentOption &option) { choose(&Values::invoiceType, option); }
    void chooseTaxRate(const DesktopPaymentOption &option) { choose(&Values::taxRate, option); }
    void chooseSupplier(const DesktopPaymentSupplier &supplier)
    {
        if (!canChoose()) {
            return;
        }
        DesktopWorkspaceEditScope::markChanged(this);
        takeDesktopPaymentSupplier(m_values, supplier, m_payee.control, m_bankName.control,
                                   m_bankAccount.control);
        m_binding.update();
    }
    void openSuppliers() { ignoringFailure(runSuppliers()); }
    void browseAttachments() { ignoringFailure(m_attachments->pick(m_picker)); }
    // Refused while a save or another attachment run goes on.
    void removeAttachment(const QString &id) { m_attachments->remove(id); }
    void requestSubmit()
    {
        ignoringFailure(submitDesktopPaymentPage(QPointer<DesktopPaymentPageOf>(this), m_kind.subject));
    }

protected:
    template <typename Control>
    using Field = DesktopFormLayout::Field<Control>;
    using OptionSelect = Field<DesktopOptionSelect<DesktopPaymentOption>>;

    // At most `attachmentLimit` files when given. The kind's constructor then calls `start`.
    DesktopPaymentPageOf(Options options, DesktopPaymentPageKind kind, std::optional<int> attachmentLimit,
                         QWidget *parent)
        : QWidget(parent)
        , m_options(std::move(options))
        , m_kind(std::move(kind))
        , m_binding(this, [this] { return m_controller != nullptr; })
        , m_layout(m_options.asDialog)
    {
        setObjectName(m_kind.stem + QStringLiteral("-page"));
        m_controller = desktopFormPageController(m_options, m_ownsController);
        m_picker = DesktopFilePicker(m_options.fileChooser ? *m_options.fileChooser : systemFileChooser());
        m_attachments = makeDesktopPaymentAttachments(this, m_controller->attachmentUploader(),
                                                      attachmentLimit, [this] { return !canChoose(); });
        QObject::connect(m_attachments, &AttachmentListModel::runStarted, this,
                         [this](const std::optional<QString> &limitNotice) {
                             m_frame->setNotices(limitNotice, std::nullopt);
                         });
        QObject::connect(m_attachments, &AttachmentListModel::failed, this,
                         [this](const QString &text) { showError(text); });
    }

    ~DesktopPaymentPageOf() override
    {
        // The kind's part is gone: nothing refreshes it any more.
        QObject::disconnect(m_attachments, nullptr, this, nullptr);
        releaseDesktopFormPage(this, m_controller, m_ownsController, m_options.resubmit);
    }

    // The frame around the kind's form, its controls bound to what they show, then every change of the
    // attachments, the controller and the resubmission shown, and the form opened.
    void start()
    {
        DesktopPaymentFrameSpec spec;
        spec.stem = m_kind.stem;
        spec.dialogTitle = m_kind.dialogTitle;
        spec.dialogWidth = m_kind.dialogWidth;
        spec.subject = m_kind.subject;
        spec.form = buildForm();
        spec.onSubmit = [this] { requestSubmit(); };
        spec.onCancel = [this] {
            if (m_options.onCancel) {
                m_options.onCancel();
            }
        };
        spec.busy = [this] { return isBusy(); };
        m_frame = makeDesktopPaymentFrame(this, m_options.asDialog, mode(), std::move(spec));
        bindShared();
        bind();
        const auto shown = [this] { m_binding.update(); };
        QObject::connect(m_attachments, &ChangeNotifier::changed, this, shown);
        QObject::connect(m_controller, &ChangeNotifier::changed, this, shown);
        if (m_options.resubmit) {
            QObject::connect(m_options.resubmit.get(), &ChangeNotifier::changed, this, shown);
        }
        m_binding.update();
        ignoringFailure(open());
    }

    virtual QWidget *buildForm() = 0;
    // Binds the kind's own controls and the frame to the controller's state and the values, once.
    virtual void bind() = 0;
    // Reads what the form needs and, when editing, the stored payment.
    virtual QCoro::Task<void> open() = 0;
    // The option taken into its value, with what follows from it; refused while a save runs.
    virtual void choose(std::optional<DesktopPaymentOption> Values::*slot,
                        const DesktopPaymentOption &option) = 0;
    virtual QCoro::Task<void> runSuppliers() = 0;

    // Binds what both kinds show alike: the supplier fields (the choice offered and required only for
    // supplier credit, the payee and bank texts then the supplier's), the invoice fields and the queue.
    void bindShared()
    {
        DesktopFormBinding &binding = m_binding;
        binding.show(
            [this] { return requiresSupplier(); },
            [this](bool supplierRequired) {
                m_supplier.field->setRequired(supplierRequired);
                m_supplier.control->setChoiceEnabled(supplierRequired);
                for (DesktopTextInput *input : {m_payee.control, m_bankName.control, m_bankAccount.control}) {
                    input->setEnabled(!supplierRequired);
                }
            });
        binding.show([this] { return m_values.supplier ? m_values.supplier->supplierName : QString(); },
                     [this](const QString &name) { m_supplier.control->setValue(name); });
        binding.show(
            [this] {
                const Controller &controller = *m_controller;
                return std::tuple(m_values.invoiceStatus, controller.invoiceTypes(), m_values.invoiceType,
                                  controller.taxRates(), m_values.taxRate, controller.isSubmitting());
            },
            [this](const auto &shown) {
                std::apply([this](const auto &...parts) { m_invoice.show(parts...); }, shown);
            });
        binding.show([this] { return desktopPaymentAttachmentItems(m_attachments->rows()); },
                     [this](const QList<DesktopAttachmentItem> &items) { m_queue.control->setItems(items); });
    }
    void showError(const QString &text)
    {
        m_frame->setErrorNotice(text);
        m_binding.update();
    }
    // A choice is taken unless a save runs.
    bool canChoose() const { return m_controller && !m_controller->isSubmitting() && !m_submitting; }
    bool permitted() const { return !m_options.canSubmit || m_options.canSubmit(); }
    // The first failing check's text, none when the form may be saved.
    std::optional<QString> firstFailure() const
    {
        return m_controller->validation(m_values, m_attachments->rows()).firstMessage();
    }

    // The shared load and save work on the page's values, notices and state.
    template <typename Data, typename Page>
    friend QCoro::Task<void> openDesktopPaymentEditData(QPointer<Page> self, QString id);
    template <typename Page>
    friend QCoro::Task<void> submitDesktopPaymentPage(QPointer<Page> self, QString subject);

    Options m_options;
    DesktopPaymentPageKind m_kind;
    QPointer<Controller> m_controller;
    bool m_ownsController = false;
    bool m_opened = false;
    bool m_submitting = false;
    DesktopFormBinding m_binding;
    Values m_values;
    AttachmentListModel *m_attachments = nullptr;
    DesktopFilePicker m_picker;
    // The stored payment an edit or a resubmission reads.
    DesktopLatestLoad<EditData> m_record{&AppError::messageOf};

    DesktopFormLayout m_layout;
    DesktopFormFrame *m_frame = nullptr;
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
