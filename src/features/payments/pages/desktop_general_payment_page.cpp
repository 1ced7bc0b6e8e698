/*
 * Supplies what the general payment form adds to the shared payment page: its texts and limits,
 * the fee type select, and the loading of the option lists. The constructor calls start() with the
 * page kind already in the base; buildForm creates the controls, bind ties them to the controller
 * and the form values, and open runs openWith. A failed load is not passed on as an exception: the
 * controller holds it, and the frame state built in bind reads it there.
 */
#include "features/payments/pages/desktop_general_payment_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "shell/forms/desktop_form_resubmission.h"

// Matches the extern declaration in the header and has to follow the includes that the template's
// members need.
template class DesktopPaymentPageOf<DesktopGeneralPaymentController, DesktopGeneralPaymentPageOptions>;

namespace {

DesktopPaymentPageKind generalPageKind()
{
    DesktopPaymentPageKind kind;
    kind.stem = QStringLiteral("desktop-general-payment");
    kind.dialogTitle = QStringLiteral("新增综合付款");
    kind.dialogWidth = 760;
    kind.subject = QStringLiteral("综合付款");
    kind.supplierLabel = QStringLiteral("供应商");
    kind.supplierHint = QStringLiteral("请选择供应商");
    kind.supplierPickerTitle = QStringLiteral("选择供应商");
    kind.payeeHint = QStringLiteral("请输入收款人");
    kind.bankNameHint = QStringLiteral("请输入开户行");
    kind.bankAccountHint = QStringLiteral("请输入银行账号");
    kind.remarkHint = QStringLiteral("请输入备注");
    // The same constant feeds the tip text in bind, so the limit and the number shown cannot drift
    // apart.
    kind.attachmentLimit = DesktopGeneralPaymentPage::attachmentLimit;
    kind.retriesAttachments = true;
    return kind;
}

} // namespace

DesktopGeneralPaymentPage::DesktopGeneralPaymentPage(DesktopGeneralPaymentPageOptions options,
                                                     QWidget *parent)
    : DesktopGeneralPaymentPageBase(std::move(options), generalPageKind(), parent)
{
    // Called from this constructor and not the base's: virtual calls made while the base is under
    // construction would not reach the overrides in this class.
    start();
}

DesktopGeneralPaymentPage::~DesktopGeneralPaymentPage() = default;

QWidget *DesktopGeneralPaymentPage::buildForm()
{
    const QString prefix = QStringLiteral("desktop-general-payment-");
    m_feeType = m_layout.select<DesktopPaymentOption>(
        this, prefix + QStringLiteral("fee-type"), QStringLiteral("费用类型"), true,
        desktopPaymentOptionLabel, desktopPaymentOptionKey,
        [this](const DesktopPaymentOption &option) { chooseFeeType(option); });
    // These three fill the amount, method, payee, bank, invoice and remark members whose fields
    // are placed below, so they have to run before the column is put together.
    buildAmountAndMethod(prefix);
    buildPayee(prefix);
    buildInvoiceAndRemark(prefix);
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
    // Fetches the controller at each call, so the bindings below hold the page and not a
    // controller reference of their own.
    const auto controller = [this]() -> const DesktopGeneralPaymentController & { return *m_controller; };
    // A refusal stays until the next press.
    bindDesktopFormFrame(
        binding, m_frame,
        [this, controller] {
            DesktopFormFrameState state;
            state.loading = controller().isLoadingOptions();
            state.failure = controller().optionsError();
            state.busy = isBusy();
            // Loading or a failed load blocks the confirm in either form. Missing permission
            // blocks it only in a dialog; on a page the button stays enabled without permission.
            state.confirmEnabled = !state.loading && !state.failure && (!m_options.asDialog || permitted());
            return state;
        },
        [this] { retryOptions(); }, DesktopFormNoticeReview::atNextPress);
    bindSelect(
        m_feeType, [controller] { return controller().costTypes(); }, [this] { return m_values->feeType; });
    // Marker and tip change together with the requirement: when attachments are required the tip
    // starts with "必填", otherwise with "可选", followed by the limit of 5.
    binding.show([controller] { return controller().requiresAttachments(); },
                 [this](bool attachmentsRequired) {
                     m_queue.field->setRequired(attachmentsRequired);
                     m_queue.field->setTip(
                         (attachmentsRequired ? QStringLiteral("必填") : QStringLiteral("可选")) +
                         QStringLiteral("；选择后自动上传，最多 ") + QString::number(attachmentLimit) +
                         QStringLiteral(" 个，单个文件不超过 20MB"));
                 });
}

QCoro::Task<void> DesktopGeneralPaymentPage::openWith(bool retry)
{
    // The page or the controller may be destroyed while the load is awaited, so both are guarded
    // and checked again before any member is touched.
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
            m_values.load(controller->presetValues());
        }
    } else if (!retry) {
        // Only the first run reads the stored payment. A retry fetches the option lists alone, so
        // it does not load the payment over what the form holds.
        co_await openEditData(self.data());
        if (!self) {
            co_return;
        }
    }
    // A first run marks the page as opened, even if its lists failed; a retry leaves the mark as
    // it was.
    m_opened = m_opened || !retry;
    // Values were set outside the bindings, so they are refreshed once at the end.
    m_binding.update();
}

void DesktopGeneralPaymentPage::retryOptions()
{
    if (m_controller) {
        ignoringFailure(openWith(true));
    }
}
