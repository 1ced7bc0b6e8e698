#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/money_amount.h"
#include "features/payments/pages/desktop_payment_form_parts.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_form_binding.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_page_base.h"
#include "shell/forms/desktop_form_page_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>
#include <tuple>
#include <utility>

class DesktopModalDialog;

// What tells one payment form page from the other's beside its own fields: the object-name stem
// ("desktop-project-payment"), the new payment dialog's title and width, the form's name in the
// frame's texts and the save's notices ("项目付款"), and the texts and rules of the fields both show.
struct DesktopPaymentPageKind
{
    QString stem;
    QString dialogTitle;
    int dialogWidth = 0;
    QString subject;
    // The supplier's label, hint and picker title.
    QString supplierLabel;
    QString supplierHint;
    QString supplierPickerTitle;
    // The hints of the payee, bank and remark inputs.
    QString payeeHint;
    QString bankNameHint;
    QString bankAccountHint;
    QString remarkHint;
    // The invoice selects are marked required.
    bool invoiceRequired = false;
    // At most this many files, none for no limit; the queue's tip and whether a failed upload retries.
    std::optional<int> attachmentLimit;
    QString attachmentTip;
    bool retriesAttachments = false;
};

// A payment form page of either kind: a new payment, an edit or a resubmission on a workspace tab, or
// a new payment as the content of the modal dialog. The page holds the form's values as one value of
// its binding; the controller checks them and builds the draft, and options, uploads and saves belong
// to it. Outcomes show as notices at the top of the form. What both kinds show alike is here (amount,
// method, supplier, payee and bank, invoice fields, attachments and remark, with their choices, the
// edit load and the save); a kind builds its form, shows its own fields and opens its record.
template <typename Controller, typename Options>
class DesktopPaymentPageOf : public QWidget
{
public:
    using Mode = DesktopFormMode;
    using Values = typename Controller::Values;
    using EditData = typename Controller::EditData;

    Mode mode() const { return desktopFormMode(m_options); }
    Controller *controller() const { return m_controller; }
    bool ownsController() const { return m_ownsController; }
    // The notices the form shows.
    const std::optional<QString> &errorNotice() const { return m_frame->errorNotice(); }
    const std::optional<QString> &successNotice() const { return m_frame->successNotice(); }
    // The option lists (and, when editing, the stored payment) have been read.
    bool isOpened() const { return m_opened; }
    // Picking or uploading attachments: nothing is added, removed or saved meanwhile, as the payment
    // forms have it.
    bool isAttachmentWorkRunning() const { return m_attachments->isRunning(); }
    // Attachment work, a save or a resubmission runs: a dialog refuses to close.
    bool isBusy() const
    {
        return m_attachments->isRunning() || m_submitting || desktopFormSaving(m_options, m_controller);
    }
    DesktopModalDialog *dialogFrame() const { return m_frame->dialog(); }

    // The form's values.
    const Values &values() const { return *m_values; }
    const QList<DesktopPaymentAttachment> &attachments() const { return m_attachments->rows(); }
    bool hasLoadedDraft() const { return m_values->editing.has_value(); }
    // The chosen method's rules; an unset method's without a controller.
    const PaymentMethodFormPolicy &methodPolicy() const
    {
        return m_controller ? m_controller->paymentMethodPolicy(m_values->paymentMethod)
                            : PaymentMethodFormPolicy::of(PaymentMethodKind::unset);
    }
    // Supplier credit: the supplier is chosen and its bank details are the payee's.
    bool requiresSupplier() const { return methodPolicy().requiresSupplier(); }

    // Entry points of the controls (tests drive them as a user would).
    // A supplier, and what else the kind's method rules say, follow the method.
    void chooseMethod(const DesktopPaymentOption &option) { choose(&Values::paymentMethod, option); }
    void chooseInvoiceStatus(const DesktopPaymentOption &status) { choose(&Values::invoiceStatus, status); }
    void chooseInvoiceType(const DesktopPaymentOption &option) { choose(&Values::invoiceType, option); }
    void chooseTaxRate(const DesktopPaymentOption &option) { choose(&Values::taxRate, option); }
    // The supplier is the payee: its name and bank data (empty when absent) fill the form's values.
    void chooseSupplier(const DesktopPaymentSupplier &supplier)
    {
        if (!canChoose()) {
            return;
        }
        DesktopWorkspaceEditScope::markChanged(this);
        change([&supplier](Values &values) {
            values.supplier = supplier;
            values.payeeName = supplier.supplierName;
            values.bankName = supplier.bankName.value_or(QString());
            values.bankAccount = supplier.bankAccount.value_or(QString());
        });
    }
    void openSuppliers() { ignoringFailure(runSuppliers(this)); }
    // The payment forms take no attachment work while some runs (a pick, its upload or a retry), nor
    // while a save goes on.
    void browseAttachments()
    {
        if (!isAttachmentWorkRunning()) {
            ignoringFailure(m_attachments->pick(m_picker));
        }
    }
    void removeAttachment(const QString &id)
    {
        if (!isAttachmentWorkRunning()) {
            m_attachments->remove(id);
        }
    }
    void retryAttachment(const QString &id)
    {
        if (!isAttachmentWorkRunning()) {
            m_attachments->retry(id);
        }
    }
    void requestSubmit() { ignoringFailure(submit(this)); }

protected:
    template <typename Control>
    using Field = DesktopFormLayout::Field<Control>;
    using OptionSelect = Field<DesktopOptionSelect<DesktopPaymentOption>>;

    // The kind's constructor then calls `start`.
    DesktopPaymentPageOf(Options options, DesktopPaymentPageKind kind, QWidget *parent)
        : QWidget(parent)
        , m_options(std::move(options))
        , m_kind(std::move(kind))
        , m_binding(this, [this] { return m_controller != nullptr; })
        , m_values(m_binding)
        , m_layout(m_options.asDialog)
    {
        setObjectName(m_kind.stem + QStringLiteral("-page"));
        m_controller = desktopFormPageController(m_options, m_ownsController);
        m_picker = DesktopFilePicker(m_options.fileChooser ? *m_options.fileChooser : systemFileChooser());
        m_attachments =
            makeDesktopPaymentAttachments(this, m_controller->attachmentUploader(), m_kind.attachmentLimit,
                                          [this] { return !canChoose(); });
    }

    ~DesktopPaymentPageOf() override
    {
        // The kind's part is gone: nothing refreshes it any more.
        QObject::disconnect(m_attachments, nullptr, this, nullptr);
        releaseDesktopFormPage(this, m_controller, m_ownsController, m_options.resubmit);
    }

    // The kind's form in the page's frame, its controls bound to what they show, then every change of the
    // attachments, the controller and the resubmission shown, and the form opened.
    void start()
    {
        DesktopFormFrameSpec frame;
        frame.asDialog = m_options.asDialog;
        frame.names = DesktopFormFrameNames::of(m_kind.stem);
        frame.dialogTitle = m_kind.dialogTitle;
        frame.dialogWidth = m_kind.dialogWidth;
        const DesktopFormModeTexts texts = desktopFormModeTexts(mode(), m_kind.subject);
        frame.headerTitle = texts.title;
        frame.submitLabel = texts.submitLabel;
        frame.form = buildForm();
        frame.onSubmit = [this] { requestSubmit(); };
        // A running save or upload refuses cancel and close, on the tab as in the dialog.
        frame.onCancel = [this] {
            if (!isBusy() && m_options.onCancel) {
                m_options.onCancel();
            }
        };
        m_frame = makeDesktopFormPageFrame(this, std::move(frame));
        DesktopFormAttachmentWork work;
        work.showsEmptyFailure = true;
        work.marksChanged = true;
        work.marksBusy = true;
        work.afterFailure = [this] { m_binding.update(); };
        showDesktopFormAttachmentWork(this, m_frame, m_attachments, std::move(work));
        bindShared();
        bind();
        const auto shown = [this] { m_binding.update(); };
        QObject::connect(m_attachments, &ChangeNotifier::changed, this, shown);
        watchDesktopFormPage(this, m_options, m_controller.data(), shown);
        m_binding.update();
        ignoringFailure(open());
    }

    virtual QWidget *buildForm() = 0;
    // Binds the kind's own controls and the frame to the controller's state and the values, once.
    virtual void bind() = 0;
    // Reads what the form needs and, when editing, the stored payment.
    virtual QCoro::Task<void> open() = 0;

    // The values as `step` changes them, shown.
    template <typename Step>
    void change(Step step)
    {
        Values values = *m_values;
        step(values);
        m_values.type(std::move(values));
    }
    // What the user types into a text input is the form's value.
    std::function<void(const QString &)> typed(QString Values::*member)
    {
        return
            [this, member](const QString &text) { change([&](Values &values) { values.*member = text; }); };
    }
    // The option taken into its value (the tab marked changed when the code differs), with what the
    // controller's rules make follow from it; refused while a save runs.
    void choose(std::optional<DesktopPaymentOption> Values::*slot, const DesktopPaymentOption &option)
    {
        if (!canChoose()) {
            return;
        }
        const std::optional<DesktopPaymentOption> &current = *m_values.*slot;
        DesktopWorkspaceEditScope::markValueChanged(this, current ? current->value : QString(), option.value);
        change([&](Values &values) {
            values.*slot = option;
            if (slot == &Values::paymentMethod) {
                m_controller->takeMethod(values, option);
            } else if (slot == &Values::invoiceStatus) {
                m_controller->takeInvoiceStatus(values, option);
            }
        });
    }
    // A select's choices with its choice, refused while a save runs.
    template <typename Choices, typename Chosen>
    void bindSelect(OptionSelect &field, Choices choices, Chosen chosen)
    {
        auto *control = field.control;
        m_binding.show(
            [this, choices, chosen] { return std::tuple(choices(), chosen(), m_controller->isSubmitting()); },
            [control](const auto &shown) {
                control->show(std::get<0>(shown), std::get<1>(shown), std::get<2>(shown));
            });
    }

    // The fields both kinds show, each made where the kind's form places it: the amount and the method;
    // the supplier, payee and bank; the invoice fields, the queue and the remark.
    void buildAmountAndMethod(const QString &prefix)
    {
        m_amount = m_layout.text(prefix + QStringLiteral("amount"), QStringLiteral("付款金额"),
                                 QStringLiteral("请输入付款金额"), true, typed(&Values::amount));
        m_method = m_layout.select<DesktopPaymentOption>(
            this, prefix + QStringLiteral("method"), QStringLiteral("付款方式"), true,
            desktopPaymentOptionLabel, desktopPaymentOptionKey,
            [this](const DesktopPaymentOption &option) { chooseMethod(option); });
    }
    void buildPayee(const QString &prefix)
    {
        m_supplier = m_layout.picker(prefix + QStringLiteral("supplier"), m_kind.supplierLabel, false,
                                     m_kind.supplierHint, [this] { openSuppliers(); });
        m_payee = m_layout.text(prefix + QStringLiteral("payee"), QStringLiteral("收款人"), m_kind.payeeHint,
                                true, typed(&Values::payeeName));
        m_bankName = m_layout.text(prefix + QStringLiteral("bank-name"), QStringLiteral("开户行"),
                                   m_kind.bankNameHint, false, typed(&Values::bankName));
        m_bankAccount = m_layout.text(prefix + QStringLiteral("bank-account"), QStringLiteral("银行账号"),
                                      m_kind.bankAccountHint, false, typed(&Values::bankAccount));
    }
    void buildInvoiceAndRemark(const QString &prefix)
    {
        m_invoice = DesktopPaymentInvoiceFields::make(
            m_layout, this, prefix, m_kind.invoiceRequired,
            [this](const DesktopPaymentOption &status) { chooseInvoiceStatus(status); },
            [this](const DesktopPaymentOption &option) { chooseInvoiceType(option); },
            [this](const DesktopPaymentOption &option) { chooseTaxRate(option); });
        m_queue = m_layout.attachments(
            prefix + QStringLiteral("attachments"), QStringLiteral("附件"), false, nullptr,
            [this] { browseAttachments(); }, m_kind.attachmentTip);
        m_queue.control->setModel(m_attachments, QStringLiteral("文件超过限制"));
        if (!m_kind.retriesAttachments) {
            m_queue.control->setOnRetry(nullptr);
        }
        m_remark = m_layout.text(prefix + QStringLiteral("remark"), QStringLiteral("备注"), m_kind.remarkHint,
                                 false, typed(&Values::remark), 2, true);
    }

    // Binds what both kinds show alike: the typed texts, the method, the supplier fields (the choice
    // offered and required only for supplier credit, the payee and bank texts then the supplier's),
    // and the invoice fields.
    void bindShared()
    {
        DesktopFormBinding &binding = m_binding;
        for (const auto &[field, member] :
             {std::pair(&m_amount, &Values::amount), std::pair(&m_payee, &Values::payeeName),
              std::pair(&m_bankName, &Values::bankName), std::pair(&m_bankAccount, &Values::bankAccount),
              std::pair(&m_remark, &Values::remark)}) {
            binding.value(field->control, [this, member = member] { return (*m_values).*member; });
        }
        bindSelect(
            m_method, [this] { return m_controller->paymentMethods(); },
            [this] { return m_values->paymentMethod; });
        binding.show(
            [this] { return requiresSupplier(); },
            [this](bool supplierRequired) {
                m_supplier.field->setRequired(supplierRequired);
                m_supplier.control->setChoiceEnabled(supplierRequired);
                for (DesktopTextInput *input : {m_payee.control, m_bankName.control, m_bankAccount.control}) {
                    input->setEnabled(!supplierRequired);
                }
            });
        binding.show([this] { return m_values->supplier ? m_values->supplier->supplierName : QString(); },
                     [this](const QString &name) { m_supplier.control->setValue(name); });
        binding.show(
            [this] {
                const Controller &controller = *m_controller;
                return std::tuple(m_values->invoiceStatus, controller.invoiceTypes(), m_values->invoiceType,
                                  controller.taxRates(), m_values->taxRate, controller.isSubmitting());
            },
            [this](const auto &shown) {
                std::apply([this](const auto &...parts) { m_invoice.show(parts...); }, shown);
            });
    }
    void showError(const QString &text)
    {
        m_frame->setErrorNotice(text);
        m_binding.update();
    }
    // A choice is taken unless a save runs.
    bool canChoose() const { return m_controller && !m_controller->isSubmitting() && !m_submitting; }
    bool permitted() const { return desktopFormPermitted(m_options); }

    // Reads the stored payment and shows it: the controller's values of it and its files. A failure
    // shows on the page (saving still refuses until the payment has been read).
    static QCoro::Task<void> openEditData(QPointer<DesktopPaymentPageOf> self)
    {
        const bool kept =
            co_await loadDesktopFormRecord(QPointer<QObject>(self.data()), self->m_record, self->m_controller,
                                           desktopFormBusinessId(self->m_options));
        if (!self || !kept || !self->m_controller) {
            co_return;
        }
        if (!self->m_record.value()) {
            self->showError(self->m_record.error().value_or(QString()));
            co_return;
        }
        const EditData &loaded = *self->m_record.value();
        self->m_values.load(self->m_controller->editValues(loaded));
        self->m_attachments->setRows(loaded.attachments);
    }

    Options m_options;
    DesktopPaymentPageKind m_kind;
    QPointer<Controller> m_controller;
    bool m_ownsController = false;
    bool m_opened = false;
    bool m_submitting = false;
    DesktopFormBinding m_binding;
    DesktopFormValue<Values> m_values;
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

private:
    // Offered for supplier credit only: the kind's suppliers (loaded first where the controller loads
    // them on demand; an empty list that loads nothing offers no choice).
    static QCoro::Task<void> runSuppliers(QPointer<DesktopPaymentPageOf> self)
    {
        QPointer<Controller> controller = self->m_controller;
        if (!controller || !self->requiresSupplier()) {
            co_return;
        }
        if constexpr (requires { controller->loadSuppliers(); }) {
            try {
                co_await controller->loadSuppliers();
            } catch (...) {
                // The picker lists what was loaded before.
            }
            if (!self || !controller) {
                co_return;
            }
        } else if (controller->suppliers().isEmpty()) {
            co_return;
        }
        const std::optional<DesktopPaymentSupplier> chosen = co_await pickDesktopPaymentSupplier(
            self, self->m_kind.supplierPickerTitle, controller->suppliers(),
            self->m_kind.stem + QStringLiteral("-supplier-picker"));
        if (self && chosen) {
            self->chooseSupplier(*chosen);
        }
    }

    // The save the primary button asks for: refused while one runs, without the right or when a check
    // fails; else the draft of the form's values is saved in the page's mode and the outcome shows in
    // the page's notices.
    static QCoro::Task<void> submit(QPointer<DesktopPaymentPageOf> self)
    {
        DesktopPaymentPageOf *page = self.data();
        DesktopFormSubmit submit;
        submit.mode = page->mode();
        submit.subject = page->m_kind.subject;
        submit.frame = page->m_frame;
        submit.ready = [page] { return page->m_controller && !page->isBusy(); };
        submit.refusal = [page] {
            return desktopPaymentSaveRefusal(page->mode(), page->permitted(), page->hasLoadedDraft(), [page] {
                return page->m_controller->validation(*page->m_values, page->m_attachments->rows())
                    .firstMessage();
            });
        };
        submit.saving = [page](bool saving) { page->m_submitting = saving; };
        submit.save = [page] {
            Values values = *page->m_values;
            // The amount the check accepted goes as its plain digits ("1,280.50" as "1280.50").
            values.amount = MoneyAmount::plainText(values.amount);
            auto controller = page->m_controller;
            const auto draft = controller->buildDraft(values);
            const QList<DesktopPaymentAttachment> &rows = page->m_attachments->rows();
            return runDesktopFormSave(
                page->mode(), controller, page->m_options.resubmit, page->m_options.canSubmit,
                desktopFormResubmitSnapshot(draft.body.toJson(), rows, DesktopResubmitRowWithoutId::leftOut),
                draft, rows);
        };
        submit.refresh = [page] { page->m_binding.update(); };
        submit.onSubmitted = page->m_options.onSubmitted;
        submit.onMaybeSaved = page->m_options.onMaybeSaved;
        co_await submitDesktopFormPage(page, std::move(submit));
    }
};
