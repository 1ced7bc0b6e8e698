#include "features/payments/pages/desktop_project_payment_page.h"

#include "core/async/ignoring_failure.h"
#include "core/time/app_clock.h"
#include "features/payments/pages/desktop_payment_form_save.h"
#include "features/payments/pages/project_picker_dialog.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/time/desktop_date_input.h"
#include "kit/time/desktop_date_picker.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_resubmission.h"

DesktopProjectPaymentPage::DesktopProjectPaymentPage(DesktopProjectPaymentPageOptions options,
                                                     QWidget *parent)
    : DesktopProjectPaymentPageBase(std::move(options),
                                    {QStringLiteral("desktop-project-payment"),
                                     QStringLiteral("新增项目付款申请"), 920, QStringLiteral("项目付款")},
                                    std::nullopt, parent)
{
    m_values.submitDate = AppClock::now();
    start();
}

DesktopProjectPaymentPage::~DesktopProjectPaymentPage() = default;

QWidget *DesktopProjectPaymentPage::buildForm()
{
    const QString prefix = QStringLiteral("desktop-project-payment-");
    // What the user types is the form's value.
    const auto edits = [this](QString DesktopProjectPaymentFormValues::*value) {
        return [this, value](const QString &text) { m_values.*value = text; };
    };
    m_project = m_layout.picker(
        prefix + QStringLiteral("project"), QStringLiteral("项目名称"), true, QStringLiteral("请选择项目"),
        [this] { openProjects(); }, true);
    m_clientName =
        m_layout.readonly(prefix + QStringLiteral("client-name"), QStringLiteral("客户名称"), false);
    m_clientPrincipal =
        m_layout.readonly(prefix + QStringLiteral("client-principal"), QStringLiteral("客户负责人"), false);
    m_projectManager =
        m_layout.readonly(prefix + QStringLiteral("project-manager"), QStringLiteral("项目负责人"), false);

    m_department = m_layout.select<DesktopPaymentOption>(
        this, prefix + QStringLiteral("department"), QStringLiteral("所属部门"), false,
        desktopPaymentOptionLabel, desktopPaymentOptionKey,
        [this](const DesktopProjectPaymentOption &option) { chooseDepartment(option); });
    m_amount = m_layout.text(prefix + QStringLiteral("amount"), QStringLiteral("付款金额"),
                             QStringLiteral("请输入付款金额"), true,
                             edits(&DesktopProjectPaymentFormValues::amount));
    m_method = m_layout.select<DesktopPaymentOption>(
        this, prefix + QStringLiteral("method"), QStringLiteral("付款方式"), true, desktopPaymentOptionLabel,
        desktopPaymentOptionKey, [this](const DesktopProjectPaymentOption &option) { chooseMethod(option); });
    m_stage = m_layout.select<DesktopPaymentOption>(
        this, prefix + QStringLiteral("stage"), QStringLiteral("付款类型"), true, desktopPaymentOptionLabel,
        desktopPaymentOptionKey, [this](const DesktopProjectPaymentOption &option) { chooseStage(option); });
    m_derivedStage =
        m_layout.readonly(prefix + QStringLiteral("stage-full"), QStringLiteral("付款类型"), true);
    m_derivedStage.control->setValue(QStringLiteral("全款"));
    m_supplier = m_layout.picker(prefix + QStringLiteral("supplier"), QStringLiteral("集采供应商"), false,
                                 QStringLiteral("付款方式为供应商挂账时可选"), [this] { openSuppliers(); });
    m_payee = m_layout.text(prefix + QStringLiteral("payee"), QStringLiteral("收款人"), QString(), true,
                            edits(&DesktopProjectPaymentFormValues::payeeName));
    m_bankName = m_layout.text(prefix + QStringLiteral("bank-name"), QStringLiteral("开户行"), QString(),
                               false, edits(&DesktopProjectPaymentFormValues::bankName));
    m_bankAccount = m_layout.text(prefix + QStringLiteral("bank-account"), QStringLiteral("银行账号"),
                                  QString(), false, edits(&DesktopProjectPaymentFormValues::bankAccount));
    m_date = m_layout.datePicker(
        prefix + QStringLiteral("date"), QStringLiteral("提交日期"), false,
        [this] {
            const std::optional<QDateTime> &chosen = m_values.submitDate;
            return std::optional(desktopDatePickerUpTo(
                AppClock::today(), chosen ? std::optional(chosen->date()) : std::nullopt));
        },
        [this](const QDate &date) { chooseDate(date); });

    m_invoice = DesktopPaymentInvoiceFields::make(
        m_layout, this, prefix, true,
        [this](const DesktopProjectPaymentOption &status) { chooseInvoiceStatus(status); },
        [this](const DesktopProjectPaymentOption &option) { chooseInvoiceType(option); },
        [this](const DesktopProjectPaymentOption &option) { chooseTaxRate(option); });
    m_queue = m_layout.attachments(
        prefix + QStringLiteral("attachments"), QStringLiteral("附件"), false, nullptr,
        [this] { browseAttachments(); }, QStringLiteral("选择后自动上传，单个文件不超过 20MB"));
    m_queue.control->setOnRemove(
        [this](const DesktopAttachmentItem &item) { removeAttachment(item.id.toString()); });
    m_remark = m_layout.text(prefix + QStringLiteral("remark"), QStringLiteral("备注"),
                             QStringLiteral("请输入备注信息"), false,
                             edits(&DesktopProjectPaymentFormValues::remark), 2, true);

    return DesktopFormLayout::column(
        prefix + QStringLiteral("form"),
        {m_layout.section(QStringLiteral("项目基础信息"), {m_project.field, m_clientName.field,
                                                           m_clientPrincipal.field, m_projectManager.field}),
         m_layout.section(QStringLiteral("付款与收款信息"),
                          {m_department.field, m_amount.field, m_method.field, m_stage.field,
                           m_derivedStage.field, m_supplier.field, m_payee.field, m_bankName.field,
                           m_bankAccount.field, m_date.field}),
         m_layout.section(QStringLiteral("票据与附件信息"), m_invoice.fields() << m_queue.field),
         m_layout.section(QStringLiteral("备注信息"), {m_remark.field})});
}

void DesktopProjectPaymentPage::refresh()
{
    if (!m_controller || m_refreshing) {
        return;
    }
    m_refreshing = true;
    const DesktopProjectPaymentController &controller = *m_controller;
    const bool submitting = controller.isSubmitting();
    const bool busy = isBusy();

    const std::optional<DesktopProjectPaymentProject> &project = m_values.project;
    m_project.control->setValue(project ? project->projectName : QString());
    m_clientName.control->setValue(project ? project->clientName : QString());
    m_clientPrincipal.control->setValue(project ? project->clientPrincipal : QString());
    m_projectManager.control->setValue(project ? project->projectManagerName : QString());

    m_department.control->show(controller.departments(), m_values.department, submitting);
    m_method.control->show(controller.paymentMethods(), m_values.paymentMethod, submitting);
    const bool derived = showsDerivedPayment();
    m_stage.field->setVisible(!derived);
    m_derivedStage.field->setVisible(derived);
    m_stage.control->show(controller.paymentTypes(), m_values.paymentStage, submitting);

    m_supplier.control->setPlaceholder(requiresSupplier() ? QStringLiteral("请选择供应商")
                                                          : QStringLiteral("付款方式为供应商挂账时可选"));
    showSupplier();
    m_date.control->setValue(m_values.submitDate ? m_values.submitDate->date().toString(Qt::ISODate)
                                                 : QString());

    m_invoice.show(m_values.invoiceStatus, controller.invoiceTypes(), m_values.invoiceType,
                   controller.taxRates(), m_values.taxRate, submitting);

    m_queue.field->setRequired(controller.requiresAttachments());
    m_queue.control->setItems(desktopPaymentAttachmentItems(m_attachments->rows()));
    m_remark.field->setRequired(controller.requiresRemark());

    m_frame->setBusy(busy, !m_options.asDialog || permitted(), m_options.asDialog && busy);
    m_refreshing = false;
}

QCoro::Task<void> DesktopProjectPaymentPage::open()
{
    QPointer<DesktopProjectPaymentPage> self(this);
    QPointer<DesktopProjectPaymentController> controller = m_controller;
    co_await controller->loadFormOptions();
    if (!self || !controller) {
        co_return;
    }
    if (mode() == Mode::create) {
        controller->presetValues(m_values);
        refresh();
        const std::optional<DesktopProjectPaymentOption> department =
            co_await controller->loadDefaultDepartment();
        if (!self || !controller) {
            co_return;
        }
        if (!m_values.department) {
            m_values.department = department;
        }
    } else {
        co_await openDesktopPaymentEditData<DesktopProjectPaymentEditData>(self,
                                                                           desktopFormBusinessId(m_options));
        if (!self) {
            co_return;
        }
    }
    m_opened = true;
    refresh();
}

void DesktopProjectPaymentPage::chooseProject(const DesktopProjectPaymentProject &project)
{
    if (!canChoose()) {
        return;
    }
    DesktopWorkspaceEditScope::markValueChanged(
        this, m_values.project ? m_values.project->projectId : QString(), project.projectId);
    m_values.project = project;
    refresh();
}

void DesktopProjectPaymentPage::choose(std::optional<DesktopProjectPaymentOption> Values::*slot,
                                       const DesktopProjectPaymentOption &option)
{
    if (!canChoose()) {
        return;
    }
    chooseDesktopPaymentOption(this, m_values.*slot, option);
    if (slot == &Values::paymentMethod) {
        m_controller->takeMethod(m_values, option);
    } else if (slot == &Values::invoiceStatus) {
        m_controller->takeInvoiceStatus(m_values, option);
    }
    refresh();
}

void DesktopProjectPaymentPage::chooseDate(const QDate &date)
{
    if (!canChoose()) {
        return;
    }
    const std::optional<QDateTime> current = m_values.submitDate;
    DesktopWorkspaceEditScope::markValueChanged(
        this, current ? std::optional<QDate>(current->date()) : std::nullopt, std::optional<QDate>(date));
    // The time of day stays; a date chosen afresh takes the present one.
    m_values.submitDate = QDateTime(date, current ? current->time() : AppClock::now().time());
    refresh();
}

QCoro::Task<void> DesktopProjectPaymentPage::runProjects()
{
    QPointer<DesktopProjectPaymentPage> self(this);
    if (!m_controller) {
        co_return;
    }
    const std::optional<DesktopProjectPaymentProject> chosen =
        co_await showProjectPickerDialog(this, m_controller);
    if (self && chosen) {
        chooseProject(*chosen);
    }
}

QCoro::Task<void> DesktopProjectPaymentPage::runSuppliers()
{
    QPointer<DesktopProjectPaymentPage> self(this);
    QPointer<DesktopProjectPaymentController> controller = m_controller;
    if (!controller || !requiresSupplier()) {
        co_return;
    }
    try {
        co_await controller->loadSuppliers();
    } catch (...) {
        // The picker lists what was loaded before.
    }
    if (!self || !controller) {
        co_return;
    }
    const std::optional<DesktopProjectPaymentSupplier> chosen =
        co_await pickDesktopPaymentSupplier(this, QStringLiteral("集采供应商"), controller->suppliers(),
                                            QStringLiteral("desktop-project-payment-supplier-picker"));
    if (self && chosen) {
        chooseSupplier(*chosen);
    }
}
