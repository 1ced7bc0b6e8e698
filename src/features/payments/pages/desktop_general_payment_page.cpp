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

DesktopGeneralPaymentPage::DesktopGeneralPaymentPage(DesktopGeneralPaymentPageOptions options,
                                                     QWidget *parent)
    : DesktopGeneralPaymentPageBase(std::move(options),
                                    {QStringLiteral("desktop-general-payment"),
                                     QStringLiteral("新增综合付款"), 760, QStringLiteral("综合付款")},
                                    attachmentLimit, parent)
{
    start();
}

DesktopGeneralPaymentPage::~DesktopGeneralPaymentPage() = default;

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

    m_invoice = DesktopPaymentInvoiceFields::make(
        m_layout, this, prefix, false,
        [this](const DesktopGeneralPaymentOption &status) { chooseInvoiceStatus(status); },
        [this](const DesktopGeneralPaymentOption &option) { chooseInvoiceType(option); },
        [this](const DesktopGeneralPaymentOption &option) { chooseTaxRate(option); });
    m_queue = m_layout.attachments(prefix + QStringLiteral("attachments"), QStringLiteral("附件"), false,
                                   nullptr, [this] { browseAttachments(); });
    m_queue.control->setOnRemove(
        [this](const DesktopAttachmentItem &item) { removeAttachment(item.id.toString()); });
    m_queue.control->setOnRetry(
        [this](const DesktopAttachmentItem &item) { retryAttachment(item.id.toString()); });
    m_remark =
        m_layout.text(prefix + QStringLiteral("remark"), QStringLiteral("备注"), QStringLiteral("请输入备注"),
                      false, edits(&DesktopGeneralPaymentFormValues::remark), 2, true);

    return DesktopFormLayout::column(
        prefix + QStringLiteral("form"),
        {m_layout.section(QStringLiteral("付款信息"),
                          {m_feeType.field, m_amount.field, m_method.field, m_supplier.field, m_payee.field,
                           m_bankName.field, m_bankAccount.field}),
         m_layout.section(QStringLiteral("票据信息"), m_invoice.fields() << m_queue.field),
         m_layout.section(QStringLiteral("备注信息"), {m_remark.field})});
}

void DesktopGeneralPaymentPage::bind()
{
    DesktopFormBinding &binding = m_binding;
    const auto controller = [this]() -> const DesktopGeneralPaymentController & { return *m_controller; };
    binding.show(
        [controller] { return std::pair(controller().isLoadingOptions(), controller().optionsError()); },
        [this](const std::pair<bool, std::optional<QString>> &shown) {
            m_frame->showState(shown.first, shown.second, [this] { retryOptions(); });
        });
    binding.show(
        [this, controller] {
            return std::tuple(controller().costTypes(), m_values.feeType, controller().isSubmitting());
        },
        [this](const auto &shown) {
            m_feeType.control->show(std::get<0>(shown), std::get<1>(shown), std::get<2>(shown));
        });
    binding.show(
        [this, controller] {
            return std::tuple(controller().paymentMethods(), m_values.paymentMethod,
                              controller().isSubmitting());
        },
        [this](const auto &shown) {
            m_method.control->show(std::get<0>(shown), std::get<1>(shown), std::get<2>(shown));
        });
    binding.show([controller] { return controller().requiresAttachments(); },
                 [this](bool attachmentsRequired) {
                     m_queue.field->setRequired(attachmentsRequired);
                     m_queue.field->setTip(
                         (attachmentsRequired ? QStringLiteral("必填") : QStringLiteral("可选")) +
                         QStringLiteral("；选择后自动上传，最多 ") + QString::number(attachmentLimit) +
                         QStringLiteral(" 个，单个文件不超过 20MB"));
                 });
    binding.show(
        [this, controller] {
            const bool optionsReady = !controller().isLoadingOptions() && !controller().optionsError();
            return std::pair(isBusy(), optionsReady && (!m_options.asDialog || permitted()));
        },
        [this](const std::pair<bool, bool> &shown) {
            m_frame->setBusy(shown.first, shown.second, shown.first);
        });
}

void DesktopGeneralPaymentPage::preset()
{
    m_values = m_controller->presetValues();
    m_amount.control->setText(m_values.amount);
}

QCoro::Task<void> DesktopGeneralPaymentPage::openWith(bool retry)
{
    QPointer<DesktopGeneralPaymentPage> self(this);
    QPointer<DesktopGeneralPaymentController> controller = m_controller;
    try {
        co_await controller->loadOptions(retry);
    } catch (...) {
        // The controller keeps the failure; the page shows it with a retry.
    }
    if (!self || !controller) {
        co_return;
    }
    if (mode() == Mode::create) {
        // The form was not shown while the lists failed, so a new payment still starts from its presets.
        if (!controller->optionsError()) {
            preset();
        }
    } else if (!retry) {
        co_await openDesktopPaymentEditData<DesktopGeneralPaymentEditData>(self,
                                                                           desktopFormBusinessId(m_options));
        if (!self) {
            co_return;
        }
    }
    m_opened = m_opened || !retry;
    m_binding.update();
}

void DesktopGeneralPaymentPage::retryOptions()
{
    if (m_controller) {
        ignoringFailure(openWith(true));
    }
}

void DesktopGeneralPaymentPage::choose(
    std::optional<DesktopGeneralPaymentOption> DesktopGeneralPaymentFormValues::*slot,
    const DesktopGeneralPaymentOption &option)
{
    if (!canChoose()) {
        return;
    }
    chooseDesktopPaymentOption(this, m_values.*slot, option);
    if (slot == &DesktopGeneralPaymentFormValues::paymentMethod) {
        // The payee and bank texts a supplier filled in stay.
        m_values.supplier.reset();
    } else if (slot == &DesktopGeneralPaymentFormValues::invoiceStatus) {
        m_controller->takeInvoiceStatus(m_values, option);
    }
    m_binding.update();
}

QCoro::Task<void> DesktopGeneralPaymentPage::runSuppliers()
{
    QPointer<DesktopGeneralPaymentPage> self(this);
    if (!m_controller || !requiresSupplier() || m_controller->suppliers().isEmpty()) {
        co_return;
    }
    const std::optional<DesktopGeneralPaymentSupplier> chosen =
        co_await pickDesktopPaymentSupplier(this, QStringLiteral("选择供应商"), m_controller->suppliers(),
                                            QStringLiteral("desktop-general-payment-supplier-picker"));
    if (self && chosen) {
        chooseSupplier(*chosen);
    }
}
