#include "features/payments/pages/desktop_general_payment_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "features/payments/pages/desktop_payment_form_save.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QtWidgets/QVBoxLayout>

namespace {

const QString officeFee = QStringLiteral("office");
const QString bankTransfer = QStringLiteral("bank_transfer");
const QString normalInvoice = QStringLiteral("normal");
const QString noTaxRate = QStringLiteral("none");

// A stored code: its listed option, else (not blank) an option of its own shown by the code.
std::optional<DesktopGeneralPaymentOption> storedOption(const QList<DesktopGeneralPaymentOption> &options,
                                                        const DesktopGeneralPaymentOption &stored)
{
    if (std::optional<DesktopGeneralPaymentOption> listed = desktopPaymentOptionOf(options, stored.value)) {
        return listed;
    }
    const QString code = stored.value.trimmed();
    if (code.isEmpty()) {
        return std::nullopt;
    }
    return DesktopGeneralPaymentOption{code, code, std::nullopt};
}

} // namespace

DesktopGeneralPaymentPage::DesktopGeneralPaymentPage(DesktopGeneralPaymentPageOptions options,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_layout(m_options.asDialog)
{
    setObjectName(QStringLiteral("desktop-general-payment-page"));
    m_controller = desktopFormPageController(m_options, m_ownsController);
    DesktopPaymentAttachmentList::Hooks hooks;
    QPointer<DesktopGeneralPaymentController> controller = m_controller;
    hooks.upload = desktopPaymentAttachmentUpload(controller);
    hooks.refused = [this] { return !canChoose(); };
    hooks.onPicked = [this](std::optional<QString> limitNotice) {
        m_frame->setNotices(std::move(limitNotice), std::nullopt);
    };
    hooks.onFailed = [this](const QString &text) { showError(text); };
    m_attachments = new DesktopPaymentAttachmentList(
        this, DesktopFilePicker(m_options.fileChooser ? *m_options.fileChooser : systemFileChooser()),
        attachmentLimit, std::move(hooks), this);
    build();
    connect(m_attachments, &ChangeNotifier::changed, this, &DesktopGeneralPaymentPage::refresh);
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopGeneralPaymentPage::refresh);
    if (m_options.resubmit) {
        connect(m_options.resubmit.get(), &ChangeNotifier::changed, this,
                &DesktopGeneralPaymentPage::refresh);
    }
    refresh();
    ignoringFailure(open());
}

DesktopGeneralPaymentPage::~DesktopGeneralPaymentPage()
{
    releaseDesktopFormPage(this, m_controller, m_ownsController, m_options.resubmit);
}

DesktopGeneralPaymentPage::Mode DesktopGeneralPaymentPage::mode() const
{
    return desktopFormMode(m_options);
}

const std::optional<QString> &DesktopGeneralPaymentPage::errorNotice() const
{
    return m_frame->errorNotice();
}

const std::optional<QString> &DesktopGeneralPaymentPage::successNotice() const
{
    return m_frame->successNotice();
}

DesktopModalDialog *DesktopGeneralPaymentPage::dialogFrame() const
{
    return m_frame ? m_frame->dialog() : nullptr;
}

bool DesktopGeneralPaymentPage::isBusy() const
{
    return m_attachments->isRunning() || m_submitting || (m_controller && m_controller->isSubmitting()) ||
           (m_options.resubmit && m_options.resubmit->isBusy());
}

bool DesktopGeneralPaymentPage::canChoose() const
{
    return m_controller && !m_controller->isSubmitting() && !m_submitting;
}

bool DesktopGeneralPaymentPage::permitted() const
{
    return !m_options.canSubmit || m_options.canSubmit();
}

bool DesktopGeneralPaymentPage::requiresSupplier() const
{
    return m_controller && m_controller->paymentMethodPolicy(m_values.paymentMethod).requiresSupplier;
}

bool DesktopGeneralPaymentPage::invoiceOptional() const
{
    return m_values.invoiceStatus &&
           m_values.invoiceStatus->value == DesktopPaymentFormTexts::invoiceNotRequired;
}

QWidget *DesktopGeneralPaymentPage::buildForm()
{
    const QString prefix = QStringLiteral("desktop-general-payment-");
    // What the user types is the form's value.
    const auto edits = [this](QString DesktopGeneralPaymentFormValues::*value) {
        return [this, value](const QString &text) { m_values.*value = text; };
    };
    m_feeType = m_layout.select<DesktopPaymentOption>(
        this, prefix + QStringLiteral("fee-type"), QStringLiteral("费用类型"), true,
        desktopPaymentOptionLabel, desktopPaymentOptionKey,
        [this](const DesktopGeneralPaymentOption &option) { chooseFeeType(option); });
    m_amount = m_layout.text(prefix + QStringLiteral("amount"), QStringLiteral("付款金额"),
                             QStringLiteral("请输入付款金额"), true,
                             edits(&DesktopGeneralPaymentFormValues::amount));
    m_method = m_layout.select<DesktopPaymentOption>(
        this, prefix + QStringLiteral("method"), QStringLiteral("付款方式"), true, desktopPaymentOptionLabel,
        desktopPaymentOptionKey, [this](const DesktopGeneralPaymentOption &option) { chooseMethod(option); });
    m_supplier = m_layout.picker(prefix + QStringLiteral("supplier"), QStringLiteral("供应商"), false,
                                 QStringLiteral("请选择供应商"), [this] { openSuppliers(); });
    m_payee = m_layout.text(prefix + QStringLiteral("payee"), QStringLiteral("收款人"),
                            QStringLiteral("请输入收款人"), true,
                            edits(&DesktopGeneralPaymentFormValues::payeeName));
    m_bankName = m_layout.text(prefix + QStringLiteral("bank-name"), QStringLiteral("开户行"),
                               QStringLiteral("请输入开户行"), false,
                               edits(&DesktopGeneralPaymentFormValues::bankName));
    m_bankAccount = m_layout.text(prefix + QStringLiteral("bank-account"), QStringLiteral("银行账号"),
                                  QStringLiteral("请输入银行账号"), false,
                                  edits(&DesktopGeneralPaymentFormValues::bankAccount));

    m_invoiceStatus = new DesktopFormSelect<DesktopPaymentOption>(prefix + QStringLiteral("invoice-status"),
                                                                  desktopPaymentOptionLabel,
                                                                  desktopPaymentOptionKey, {}, this);
    m_invoiceStatus->setOnChosen(
        [this](const DesktopGeneralPaymentOption &status) { chooseInvoiceStatus(status); });
    auto *statusField = m_layout.field(QStringLiteral("发票情况"), m_invoiceStatus->menu(), false);
    m_invoiceType = m_layout.select<DesktopPaymentOption>(
        this, prefix + QStringLiteral("invoice-type"), QStringLiteral("发票类型"), false,
        desktopPaymentOptionLabel, desktopPaymentOptionKey,
        [this](const DesktopGeneralPaymentOption &option) { chooseInvoiceType(option); });
    m_invoiceTypeNone =
        m_layout.readonly(prefix + QStringLiteral("invoice-type-none"), QStringLiteral("发票类型"), false,
                          QStringLiteral("无需"), QStringLiteral("待填写"));
    m_taxRate = m_layout.select<DesktopPaymentOption>(
        this, prefix + QStringLiteral("tax-rate"), QStringLiteral("税点"), false, desktopPaymentOptionLabel,
        desktopPaymentOptionKey,
        [this](const DesktopGeneralPaymentOption &option) { chooseTaxRate(option); });
    m_taxRateNone = m_layout.readonly(prefix + QStringLiteral("tax-rate-none"), QStringLiteral("税点"), false,
                                      QStringLiteral("无"), QStringLiteral("待填写"));
    m_queue = m_layout.attachments(prefix + QStringLiteral("attachments"), QStringLiteral("附件"), false,
                                   nullptr, [this] { browseAttachments(); });
    m_queue.control->setOnRemove(
        [this](const DesktopAttachmentItem &item) { removeAttachment(item.id.toString()); });
    m_queue.control->setOnRetry(
        [this](const DesktopAttachmentItem &item) { retryAttachment(item.id.toString()); });
    m_remark =
        m_layout.text(prefix + QStringLiteral("remark"), QStringLiteral("备注"), QStringLiteral("请输入备注"),
                      false, edits(&DesktopGeneralPaymentFormValues::remark), 2, true);

    auto *form = new QWidget;
    form->setObjectName(prefix + QStringLiteral("form"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_layout.section(QStringLiteral("付款信息"),
                                       {m_feeType.field, m_amount.field, m_method.field, m_supplier.field,
                                        m_payee.field, m_bankName.field, m_bankAccount.field}));
    layout->addWidget(m_layout.section(QStringLiteral("票据信息"),
                                       {statusField, m_invoiceType.field, m_invoiceTypeNone.field,
                                        m_taxRate.field, m_taxRateNone.field, m_queue.field}));
    layout->addWidget(m_layout.section(QStringLiteral("备注信息"), {m_remark.field}));
    return form;
}

void DesktopGeneralPaymentPage::build()
{
    DesktopFormFrameSpec spec;
    spec.asDialog = m_options.asDialog;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("desktop-general-payment"));
    spec.dialogTitle = QStringLiteral("新增综合付款");
    spec.dialogWidth = 760;
    const DesktopFormModeTexts texts = desktopFormModeTexts(mode(), QStringLiteral("综合付款"));
    spec.headerTitle = texts.title;
    spec.submitLabel = texts.submitLabel;
    spec.form = buildForm();
    spec.onSubmit = [this] { requestSubmit(); };
    spec.onCancel = [this] {
        if (!isBusy() && m_options.onCancel) {
            m_options.onCancel();
        }
    };
    m_frame = new DesktopFormFrame(std::move(spec), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
}

void DesktopGeneralPaymentPage::refresh()
{
    if (!m_controller || m_refreshing) {
        return;
    }
    m_refreshing = true;
    const DesktopGeneralPaymentController &controller = *m_controller;
    const bool submitting = controller.isSubmitting();
    const bool busy = isBusy();
    const std::optional<QString> optionsError = controller.optionsError();
    m_frame->showState(controller.isLoadingOptions(), optionsError, [this] { retryOptions(); });

    m_feeType.control->show(controller.costTypes(), m_values.feeType, submitting);
    m_method.control->show(controller.paymentMethods(), m_values.paymentMethod, submitting);
    const bool supplierRequired = requiresSupplier();
    m_supplier.field->setRequired(supplierRequired);
    m_supplier.control->setValue(m_values.supplier ? m_values.supplier->supplierName : QString());
    m_supplier.control->setChoiceEnabled(supplierRequired);
    for (DesktopTextInput *input : {m_payee.control, m_bankName.control, m_bankAccount.control}) {
        input->setEnabled(!supplierRequired);
    }

    m_invoiceStatus->show(desktopPaymentInvoiceStatuses(), m_values.invoiceStatus, submitting);
    const bool optional = invoiceOptional();
    m_invoiceType.field->setVisible(!optional);
    m_invoiceTypeNone.field->setVisible(optional);
    m_taxRate.field->setVisible(!optional);
    m_taxRateNone.field->setVisible(optional);
    m_invoiceType.control->show(controller.invoiceTypes(), m_values.invoiceType, submitting);
    m_taxRate.control->show(controller.taxRates(), m_values.taxRate, submitting);

    const bool attachmentsRequired = controller.requiresAttachments();
    m_queue.field->setRequired(attachmentsRequired);
    m_queue.field->setTip((attachmentsRequired ? QStringLiteral("必填") : QStringLiteral("可选")) +
                          QStringLiteral("；选择后自动上传，最多 ") + QString::number(attachmentLimit) +
                          QStringLiteral(" 个，单个文件不超过 20MB"));
    m_queue.control->setItems(desktopPaymentAttachmentItems(m_attachments->attachments()));

    const bool optionsReady = !controller.isLoadingOptions() && !optionsError;
    m_frame->setBusy(busy, optionsReady && (!m_options.asDialog || permitted()), busy);
    m_refreshing = false;
}

void DesktopGeneralPaymentPage::showError(const QString &text)
{
    m_frame->setErrorNotice(text);
    refresh();
}

void DesktopGeneralPaymentPage::preset()
{
    const DesktopGeneralPaymentController &controller = *m_controller;
    m_values.feeType = desktopPaymentOptionOf(controller.costTypes(), officeFee);
    m_values.amount = QStringLiteral("0");
    m_amount.control->setText(m_values.amount);
    m_values.paymentMethod = desktopPaymentOptionOf(controller.paymentMethods(), bankTransfer);
    m_values.invoiceStatus = desktopPaymentInvoiceStatuses().front();
    m_values.invoiceType = desktopPaymentOptionOf(controller.invoiceTypes(), normalInvoice);
    m_values.taxRate = desktopPaymentOptionOf(controller.taxRates(), noTaxRate);
}

QCoro::Task<void> DesktopGeneralPaymentPage::open()
{
    QPointer<DesktopGeneralPaymentPage> self(this);
    QPointer<DesktopGeneralPaymentController> controller = m_controller;
    try {
        co_await controller->loadOptions(false);
    } catch (...) {
        // The controller keeps the failure; the page shows it with a retry.
    }
    if (!self || !controller) {
        co_return;
    }
    if (mode() == Mode::create) {
        if (!controller->optionsError()) {
            preset();
        }
    } else {
        co_await loadEditData(desktopFormBusinessId(m_options));
        if (!self) {
            co_return;
        }
    }
    m_opened = true;
    refresh();
}

void DesktopGeneralPaymentPage::retryOptions()
{
    if (m_controller) {
        ignoringFailure(runRetryOptions());
    }
}

QCoro::Task<void> DesktopGeneralPaymentPage::runRetryOptions()
{
    QPointer<DesktopGeneralPaymentPage> self(this);
    QPointer<DesktopGeneralPaymentController> controller = m_controller;
    try {
        co_await controller->loadOptions(true);
    } catch (...) {
        // The controller keeps the failure; the page shows it with a retry.
    }
    if (!self || !controller) {
        co_return;
    }
    // The form was not shown while the lists failed, so a new payment still starts from its presets.
    if (mode() == Mode::create && !controller->optionsError()) {
        preset();
    }
    refresh();
}

QCoro::Task<void> DesktopGeneralPaymentPage::loadEditData(QString id)
{
    const std::optional<DesktopGeneralPaymentEditData> loaded =
        co_await loadDesktopPaymentEditData<DesktopGeneralPaymentEditData>(
            QPointer<DesktopGeneralPaymentPage>(this), std::move(id));
    if (!loaded) {
        co_return;
    }
    DesktopGeneralPaymentController *controller = m_controller;
    const DesktopGeneralPaymentEditData &data = *loaded;
    m_values.editing = data.draft;
    m_values.feeType = storedOption(controller->costTypes(), data.feeType);
    m_values.amount = data.paymentAmount;
    m_values.paymentMethod = storedOption(controller->paymentMethods(), data.paymentMethod);
    m_values.supplier = data.supplier;
    m_values.payeeName = data.payeeName;
    m_values.bankName = data.bankName;
    m_values.bankAccount = data.bankAccount;
    m_values.invoiceStatus = storedOption(desktopPaymentInvoiceStatuses(), data.invoiceStatus);
    m_values.invoiceType = storedOption(controller->invoiceTypes(), data.invoiceType);
    m_values.taxRate = storedOption(controller->taxRates(), data.taxRate);
    m_values.remark = data.remark.value_or(QString());
    m_attachments->replace(data.attachments);
    setDesktopPaymentTexts({{m_amount.control, m_values.amount},
                            {m_payee.control, m_values.payeeName},
                            {m_bankName.control, m_values.bankName},
                            {m_bankAccount.control, m_values.bankAccount},
                            {m_remark.control, m_values.remark}});
    refresh();
}

void DesktopGeneralPaymentPage::chooseFeeType(const DesktopGeneralPaymentOption &option)
{
    if (!canChoose()) {
        return;
    }
    chooseDesktopPaymentOption(this, m_values.feeType, option);
    refresh();
}

void DesktopGeneralPaymentPage::chooseMethod(const DesktopGeneralPaymentOption &option)
{
    if (!canChoose()) {
        return;
    }
    chooseDesktopPaymentOption(this, m_values.paymentMethod, option);
    // The payee and bank texts a supplier filled in stay.
    m_values.supplier.reset();
    refresh();
}

void DesktopGeneralPaymentPage::chooseInvoiceStatus(const DesktopGeneralPaymentOption &status)
{
    if (!canChoose()) {
        return;
    }
    chooseDesktopPaymentOption(this, m_values.invoiceStatus, status);
    const QList<DesktopGeneralPaymentOption> taxRates = m_controller->taxRates();
    if (status.value == DesktopPaymentFormTexts::invoiceNotRequired) {
        m_values.invoiceType = DesktopGeneralPaymentOption{DesktopPaymentFormTexts::invoiceNotRequired,
                                                           QStringLiteral("无需"), std::nullopt};
        m_values.taxRate =
            desktopPaymentOptionOf(taxRates, noTaxRate)
                .value_or(DesktopGeneralPaymentOption{noTaxRate, QStringLiteral("无"), std::nullopt});
    } else {
        if (!m_values.invoiceType ||
            m_values.invoiceType->value == DesktopPaymentFormTexts::invoiceNotRequired) {
            m_values.invoiceType = desktopPaymentOptionOf(m_controller->invoiceTypes(), normalInvoice);
        }
        if (!m_values.taxRate) {
            m_values.taxRate = desktopPaymentOptionOf(taxRates, noTaxRate);
        }
    }
    refresh();
}

void DesktopGeneralPaymentPage::chooseInvoiceType(const DesktopGeneralPaymentOption &option)
{
    if (!canChoose()) {
        return;
    }
    chooseDesktopPaymentOption(this, m_values.invoiceType, option);
    refresh();
}

void DesktopGeneralPaymentPage::chooseTaxRate(const DesktopGeneralPaymentOption &option)
{
    if (!canChoose()) {
        return;
    }
    chooseDesktopPaymentOption(this, m_values.taxRate, option);
    refresh();
}

void DesktopGeneralPaymentPage::chooseSupplier(const DesktopGeneralPaymentSupplier &supplier)
{
    DesktopWorkspaceEditScope::markChanged(this);
    takeDesktopPaymentSupplier(m_values, supplier, m_payee.control, m_bankName.control,
                               m_bankAccount.control);
    refresh();
}

void DesktopGeneralPaymentPage::openSuppliers()
{
    ignoringFailure(runSuppliers());
}

QCoro::Task<void> DesktopGeneralPaymentPage::runSuppliers()
{
    QPointer<DesktopGeneralPaymentPage> self(this);
    if (!m_controller || !requiresSupplier() || m_controller->suppliers().isEmpty()) {
        co_return;
    }
    const QList<DesktopGeneralPaymentSupplier> suppliers = m_controller->suppliers();
    QStringList names;
    for (const DesktopGeneralPaymentSupplier &supplier : suppliers) {
        names.append(supplier.supplierName);
    }
    const std::optional<int> chosen = co_await showDesktopPaymentChoiceDialog(
        this, QStringLiteral("选择供应商"), names, QStringLiteral("desktop-general-payment-supplier-picker"));
    if (self && chosen && *chosen >= 0 && *chosen < suppliers.size()) {
        chooseSupplier(suppliers.at(*chosen));
    }
}

void DesktopGeneralPaymentPage::browseAttachments()
{
    m_attachments->browse();
}

void DesktopGeneralPaymentPage::retryAttachment(const QString &localPath)
{
    m_attachments->retry(localPath);
}

void DesktopGeneralPaymentPage::removeAttachment(const QString &localPath)
{
    if (canChoose()) {
        m_attachments->remove(localPath);
    }
}

std::optional<QString> DesktopGeneralPaymentPage::firstFailure() const
{
    if (!m_values.feeType) {
        return QStringLiteral("请选择费用类型");
    }
    if (!desktopPaymentAmountIsPositive(m_values.amount)) {
        return DesktopPaymentFormTexts::amountNotPositive;
    }
    if (!m_values.paymentMethod) {
        return QStringLiteral("请选择付款方式");
    }
    if (requiresSupplier() && !m_values.supplier) {
        return QStringLiteral("请选择供应商");
    }
    if (m_values.payeeName.trimmed().isEmpty()) {
        return QStringLiteral("请填写收款人");
    }
    if (!m_values.invoiceStatus) {
        return QStringLiteral("请选择发票情况");
    }
    if (!invoiceOptional() && !m_values.invoiceType) {
        return QStringLiteral("请选择发票类型");
    }
    if (!invoiceOptional() && !m_values.taxRate) {
        return QStringLiteral("请选择税点");
    }
    if (m_controller->requiresAttachments() && m_attachments->attachments().isEmpty()) {
        return DesktopPaymentForm::attachmentsRequiredMessage;
    }
    if (std::optional<QString> reason = m_attachments->notUploadedReason()) {
        return reason;
    }
    return std::nullopt;
}

void DesktopGeneralPaymentPage::requestSubmit()
{
    ignoringFailure(
        submitDesktopPaymentPage(QPointer<DesktopGeneralPaymentPage>(this), QStringLiteral("综合付款")));
}
