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

void DesktopProjectPaymentPage::bind()
{
    DesktopFormBinding &binding = m_binding;
    const auto controller = [this]() -> const DesktopProjectPaymentController & { return *m_controller; };
    const auto project = [this]() -> const std::optional<DesktopProjectPaymentProject> & {
        return m_values.project;
    };
    binding.show([project] { return project() ? project()->projectName : QString(); },
                 [this](const QString &name) { m_project.control->setValue(name); });
    binding.value(m_clientName.control, [project] { return project() ? project()->clientName : QString(); });
    binding.value(m_clientPrincipal.control,
                  [project] { return project() ? project()->clientPrincipal : QString(); });
    binding.value(m_projectManager.control,
                  [project] { return project() ? project()->projectManagerName : QString(); });

    // A select's choices with its choice, refused while a save runs.
    const auto select = [&binding, controller](OptionSelect &field, auto choices, auto chosen) {
        auto *control = field.control;
        binding.show([controller, choices,
                      chosen] { return std::tuple(choices(), chosen(), controller().isSubmitting()); },
                     [control](const auto &shown) {
                         control->show(std::get<0>(shown), std::get<1>(shown), std::get<2>(shown));
                     });
    };
    select(
        m_department, [controller] { return controller().departments(); },
        [this] { return m_values.department; });
    select(
        m_method, [controller] { return controller().paymentMethods(); },
        [this] { return m_values.paymentMethod; });
    binding.show([this] { return showsDerivedPayment(); },
                 [this](bool derived) {
                     m_stage.field->setVisible(!derived);
                     m_derivedStage.field->setVisible(derived);
                 });
    select(
        m_stage, [controller] { return controller().paymentTypes(); },
        [this] { return m_values.paymentStage; });

    binding.show([this] { return requiresSupplier(); },
                 [this](bool required) {
                     m_supplier.control->setPlaceholder(required
                                                            ? QStringLiteral("请选择供应商")
                                                            : QStringLiteral("付款方式为供应商挂账时可选"));
                 });
    binding.value(m_date.control, [this] {
        return m_values.submitDate ? m_values.submitDate->date().toString(Qt::ISODate) : QString();
    });

    binding.show([controller] { return controller().requiresAttachments(); },
                 [this](bool required) { m_queue.field->setRequired(required); });
    binding.show([controller] { return controller().requiresRemark(); },
                 [this](bool required) { m_remark.field->setRequired(required); });
    binding.show([this] { return std::pair(isBusy(), !m_options.asDialog || permitted()); },
                 [this](const std::pair<bool, bool> &shown) {
                     m_frame->setBusy(shown.first, shown.second, m_options.asDialog && shown.first);
                 });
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
        m_binding.update();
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
    m_binding.update();
}

void DesktopProjectPaymentPage::chooseProject(const DesktopProjectPaymentProject &project)
{
    if (!canChoose()) {
        return;
    }
    DesktopWorkspaceEditScope::markValueChanged(
        this, m_values.project ? m_values.project->projectId : QString(), project.projectId);
    m_values.project = project;
    m_binding.update();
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
    m_binding.update();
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
    m_binding.update();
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
