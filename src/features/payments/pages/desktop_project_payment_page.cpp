#include "features/payments/pages/desktop_project_payment_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/time/app_clock.h"
#include "features/payments/pages/desktop_payment_form_save.h"
#include "features/payments/pages/project_picker_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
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

#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

const QString projectBankTransfer = QStringLiteral("bank_transfer");
const QString advanceStage = QStringLiteral("advance");
const QString fullStage = QStringLiteral("all_issued");
const QString projectNormalInvoice = QStringLiteral("normal");
const QString projectNoTaxRate = QStringLiteral("none");

QCoro::Task<void> ignoringProjectLoad(QCoro::Task<void> load)
{
    try {
        co_await std::move(load);
    } catch (...) {
        // The select offers an empty list; the user can reopen the form.
    }
}

} // namespace

DesktopProjectPaymentPage::DesktopProjectPaymentPage(DesktopProjectPaymentPageOptions options,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_layout(m_options.asDialog)
{
    setObjectName(QStringLiteral("desktop-project-payment-page"));
    m_controller = desktopFormPageController(m_options, m_ownsController);
    m_values.submitDate = AppClock::now();
    DesktopPaymentAttachmentList::Hooks hooks;
    QPointer<DesktopProjectPaymentController> controller = m_controller;
    hooks.upload = desktopPaymentAttachmentUpload(controller);
    hooks.refused = [this] { return !canChoose(); };
    hooks.onPicked = [this](std::optional<QString>) { m_frame->setNotices(std::nullopt, std::nullopt); };
    hooks.onFailed = [this](const QString &text) { showError(text); };
    // The project payment form takes any number of files.
    m_attachments = new DesktopPaymentAttachmentList(
        this, DesktopFilePicker(m_options.fileChooser ? *m_options.fileChooser : systemFileChooser()),
        std::nullopt, std::move(hooks), this);
    build();
    connect(m_attachments, &ChangeNotifier::changed, this, &DesktopProjectPaymentPage::refresh);
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopProjectPaymentPage::refresh);
    if (m_options.resubmit) {
        connect(m_options.resubmit.get(), &ChangeNotifier::changed, this,
                &DesktopProjectPaymentPage::refresh);
    }
    refresh();
    ignoringFailure(open());
}

DesktopProjectPaymentPage::~DesktopProjectPaymentPage()
{
    releaseDesktopFormPage(this, m_controller, m_ownsController, m_options.resubmit);
}

DesktopProjectPaymentPage::Mode DesktopProjectPaymentPage::mode() const
{
    return desktopFormMode(m_options);
}

const std::optional<QString> &DesktopProjectPaymentPage::errorNotice() const
{
    return m_frame->errorNotice();
}

const std::optional<QString> &DesktopProjectPaymentPage::successNotice() const
{
    return m_frame->successNotice();
}

DesktopModalDialog *DesktopProjectPaymentPage::dialogFrame() const
{
    return m_frame ? m_frame->dialog() : nullptr;
}

bool DesktopProjectPaymentPage::isBusy() const
{
    return m_attachments->isRunning() || m_submitting || (m_controller && m_controller->isSubmitting()) ||
           (m_options.resubmit && m_options.resubmit->isBusy());
}

bool DesktopProjectPaymentPage::canChoose() const
{
    return m_controller && !m_controller->isSubmitting() && !m_submitting;
}

bool DesktopProjectPaymentPage::permitted() const
{
    return !m_options.canSubmit || m_options.canSubmit();
}

bool DesktopProjectPaymentPage::showsDerivedPayment() const
{
    return m_controller && m_controller->paymentMethodPolicy(m_values.paymentMethod).showsDerivedFullPayment;
}

bool DesktopProjectPaymentPage::requiresSupplier() const
{
    return m_controller && m_controller->paymentMethodPolicy(m_values.paymentMethod).requiresSupplier;
}

bool DesktopProjectPaymentPage::invoiceOptional() const
{
    return m_values.invoiceStatus &&
           m_values.invoiceStatus->value == DesktopPaymentFormTexts::invoiceNotRequired;
}

QString DesktopProjectPaymentPage::formatDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<DesktopProjectPaymentOption>
DesktopProjectPaymentPage::departmentOption(const std::optional<QString> &name) const
{
    const QString trimmed = name.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    for (const DesktopProjectPaymentOption &option : m_controller->departments()) {
        if (option.pathLabel == trimmed || option.label == trimmed) {
            return option;
        }
    }
    // A department missing from the list is still shown and saved by its name.
    return DesktopProjectPaymentOption{QString(), trimmed, std::nullopt};
}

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
    m_date = m_layout.date(prefix + QStringLiteral("date"), QStringLiteral("提交日期"), false,
                           [this] { ignoringFailure(runDatePicker()); });

    m_invoiceStatus = new DesktopFormSelect<DesktopPaymentOption>(prefix + QStringLiteral("invoice-status"),
                                                                  desktopPaymentOptionLabel,
                                                                  desktopPaymentOptionKey, {}, this);
    m_invoiceStatus->setOnChosen([this](const DesktopPaymentOption &status) { chooseInvoiceStatus(status); });
    auto *statusField = m_layout.field(QStringLiteral("发票情况"), m_invoiceStatus->menu(), true);
    m_invoiceType = m_layout.select<DesktopPaymentOption>(
        this, prefix + QStringLiteral("invoice-type"), QStringLiteral("发票类型"), true,
        desktopPaymentOptionLabel, desktopPaymentOptionKey,
        [this](const DesktopProjectPaymentOption &option) { chooseInvoiceType(option); });
    m_invoiceTypeNone =
        m_layout.readonly(prefix + QStringLiteral("invoice-type-none"), QStringLiteral("发票类型"), false);
    m_invoiceTypeNone.control->setValue(QStringLiteral("无需"));
    m_taxRate = m_layout.select<DesktopPaymentOption>(
        this, prefix + QStringLiteral("tax-rate"), QStringLiteral("税点"), true, desktopPaymentOptionLabel,
        desktopPaymentOptionKey,
        [this](const DesktopProjectPaymentOption &option) { chooseTaxRate(option); });
    m_taxRateNone =
        m_layout.readonly(prefix + QStringLiteral("tax-rate-none"), QStringLiteral("税点"), false);
    m_taxRateNone.control->setValue(QStringLiteral("无"));
    m_queue = m_layout.attachments(
        prefix + QStringLiteral("attachments"), QStringLiteral("附件"), false, nullptr,
        [this] { browseAttachments(); }, QStringLiteral("选择后自动上传，单个文件不超过 20MB"));
    m_queue.control->setOnRemove(
        [this](const DesktopAttachmentItem &item) { removeAttachment(item.id.toString()); });
    m_remark = m_layout.text(prefix + QStringLiteral("remark"), QStringLiteral("备注"),
                             QStringLiteral("请输入备注信息"), false,
                             edits(&DesktopProjectPaymentFormValues::remark), 2, true);

    auto *form = new QWidget;
    form->setObjectName(prefix + QStringLiteral("form"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(
        m_layout.section(QStringLiteral("项目基础信息"), {m_project.field, m_clientName.field,
                                                          m_clientPrincipal.field, m_projectManager.field}));
    layout->addWidget(m_layout.section(QStringLiteral("付款与收款信息"),
                                       {m_department.field, m_amount.field, m_method.field, m_stage.field,
                                        m_derivedStage.field, m_supplier.field, m_payee.field,
                                        m_bankName.field, m_bankAccount.field, m_date.field}));
    layout->addWidget(m_layout.section(QStringLiteral("票据与附件信息"),
                                       {statusField, m_invoiceType.field, m_invoiceTypeNone.field,
                                        m_taxRate.field, m_taxRateNone.field, m_queue.field}));
    layout->addWidget(m_layout.section(QStringLiteral("备注信息"), {m_remark.field}));
    return form;
}

void DesktopProjectPaymentPage::build()
{
    DesktopFormFrameSpec spec;
    spec.asDialog = m_options.asDialog;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("desktop-project-payment"));
    spec.dialogTitle = QStringLiteral("新增项目付款申请");
    spec.dialogWidth = 920;
    const DesktopPaymentModeTexts texts = desktopPaymentModeTexts(mode(), QStringLiteral("项目付款"));
    spec.headerTitle = texts.title;
    spec.submitLabel = texts.submitLabel;
    spec.form = buildForm();
    spec.onSubmit = [this] { requestSubmit(); };
    spec.onCancel = [this] {
        if (m_options.asDialog && isBusy()) {
            return;
        }
        if (m_options.onCancel) {
            m_options.onCancel();
        }
    };
    m_frame = new DesktopFormFrame(std::move(spec), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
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

    const bool supplierRequired = requiresSupplier();
    m_supplier.field->setRequired(supplierRequired);
    m_supplier.control->setPlaceholder(supplierRequired ? QStringLiteral("请选择供应商")
                                                        : QStringLiteral("付款方式为供应商挂账时可选"));
    m_supplier.control->setValue(m_values.supplier ? m_values.supplier->supplierName : QString());
    m_supplier.control->setChoiceEnabled(supplierRequired);
    for (DesktopTextInput *input : {m_payee.control, m_bankName.control, m_bankAccount.control}) {
        input->setEnabled(!supplierRequired);
    }
    m_date.control->setValue(m_values.submitDate ? formatDate(m_values.submitDate->date()) : QString());

    const QList<DesktopPaymentOption> &statuses = desktopPaymentInvoiceStatuses();
    m_invoiceStatus->show(statuses, m_values.invoiceStatus, submitting);
    const bool optional = invoiceOptional();
    m_invoiceType.field->setVisible(!optional);
    m_invoiceTypeNone.field->setVisible(optional);
    m_taxRate.field->setVisible(!optional);
    m_taxRateNone.field->setVisible(optional);
    m_invoiceType.control->show(controller.invoiceTypes(), m_values.invoiceType, submitting);
    m_taxRate.control->show(controller.taxRates(), m_values.taxRate, submitting);

    m_queue.field->setRequired(controller.requiresAttachments());
    m_queue.control->setItems(desktopPaymentAttachmentItems(m_attachments->attachments()));
    m_remark.field->setRequired(controller.requiresRemark());

    m_frame->setBusy(busy, !m_options.asDialog || permitted(), m_options.asDialog && busy);
    m_refreshing = false;
}

void DesktopProjectPaymentPage::showError(const QString &text)
{
    m_frame->setErrorNotice(text);
    refresh();
}

QCoro::Task<void> DesktopProjectPaymentPage::open()
{
    QPointer<DesktopProjectPaymentPage> self(this);
    QPointer<DesktopProjectPaymentController> controller = m_controller;
    QCoro::Task<void> departments = ignoringProjectLoad(controller->loadDepartments());
    QCoro::Task<void> methods = ignoringProjectLoad(controller->loadPaymentMethods());
    QCoro::Task<void> stages = ignoringProjectLoad(controller->loadPaymentTypes());
    QCoro::Task<void> invoiceTypes = ignoringProjectLoad(controller->loadInvoiceTypes());
    QCoro::Task<void> taxRates = ignoringProjectLoad(controller->loadTaxRates());
    co_await std::move(departments);
    co_await std::move(methods);
    co_await std::move(stages);
    co_await std::move(invoiceTypes);
    co_await std::move(taxRates);
    if (!self || !controller) {
        co_return;
    }
    if (mode() == Mode::create) {
        if (!m_values.paymentMethod) {
            m_values.paymentMethod =
                desktopPaymentOptionOf(controller->paymentMethods(), projectBankTransfer);
        }
        if (!m_values.paymentStage) {
            m_values.paymentStage = desktopPaymentOptionOf(controller->paymentTypes(), advanceStage);
        }
        if (!m_values.invoiceStatus) {
            const DesktopPaymentOption &unissued = desktopPaymentInvoiceStatuses().front();
            m_values.invoiceStatus =
                DesktopProjectPaymentOption{unissued.value, unissued.label, std::nullopt};
        }
        if (!m_values.invoiceType) {
            m_values.invoiceType = desktopPaymentOptionOf(
                controller->invoiceTypes(),
                invoiceOptional() ? DesktopPaymentFormTexts::invoiceNotRequired : projectNormalInvoice);
        }
        if (!m_values.taxRate) {
            m_values.taxRate = desktopPaymentOptionOf(controller->taxRates(), projectNoTaxRate);
        }
        refresh();
        std::optional<DesktopProjectPaymentOption> department;
        try {
            department = co_await controller->loadDefaultDepartment();
        } catch (...) {
            department.reset();
        }
        if (!self || !controller) {
            co_return;
        }
        if (!m_values.department) {
            m_values.department = department;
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

QCoro::Task<void> DesktopProjectPaymentPage::loadEditData(QString id)
{
    const std::optional<DesktopProjectPaymentEditData> loaded =
        co_await loadDesktopPaymentEditData<DesktopProjectPaymentEditData>(
            QPointer<DesktopProjectPaymentPage>(this), std::move(id));
    if (!loaded) {
        co_return;
    }
    DesktopProjectPaymentController *controller = m_controller;
    const DesktopProjectPaymentEditData &data = *loaded;
    m_values.editing = data.draft;
    m_values.project = data.project;
    m_values.amount = data.paymentAmount;
    m_values.paymentMethod = desktopPaymentOptionOf(controller->paymentMethods(), data.paymentMethod);
    m_values.paymentStage =
        desktopPaymentOptionOf(controller->paymentTypes(), data.paymentStage.value_or(QString()));
    m_values.invoiceType =
        desktopPaymentOptionOf(controller->invoiceTypes(), data.invoiceType.value_or(QString()));
    m_values.taxRate = desktopPaymentOptionOf(controller->taxRates(), data.taxRate.value_or(QString()));
    m_values.department = departmentOption(data.deptName);
    m_values.supplier = data.supplier;
    m_values.payeeName = data.payeeName;
    m_values.bankName = data.bankName.value_or(QString());
    m_values.bankAccount = data.bankAccount.value_or(QString());
    m_values.submitDate = data.submitDate;
    m_values.invoiceStatus = desktopPaymentOptionOf(desktopPaymentInvoiceStatuses(), data.invoiceStatus);
    m_values.remark = data.remark.value_or(QString());
    m_attachments->replace(data.attachments);
    setDesktopPaymentTexts({{m_amount.control, m_values.amount},
                            {m_payee.control, m_values.payeeName},
                            {m_bankName.control, m_values.bankName},
                            {m_bankAccount.control, m_values.bankAccount},
                            {m_remark.control, m_values.remark}});
    refresh();
}

void DesktopProjectPaymentPage::chooseProject(const DesktopProjectPaymentProject &project)
{
    DesktopWorkspaceEditScope::markValueChanged(
        this, m_values.project ? m_values.project->projectId : QString(), project.projectId);
    m_values.project = project;
    refresh();
}

void DesktopProjectPaymentPage::chooseDepartment(const DesktopProjectPaymentOption &option)
{
    if (!canChoose()) {
        return;
    }
    chooseDesktopPaymentOption(this, m_values.department, option);
    refresh();
}

void DesktopProjectPaymentPage::chooseMethod(const DesktopProjectPaymentOption &option)
{
    if (!canChoose()) {
        return;
    }
    chooseDesktopPaymentOption(this, m_values.paymentMethod, option);
    const DesktopProjectPaymentMethodPolicy policy = m_controller->paymentMethodPolicy(option);
    if (!policy.requiresSupplier) {
        // The payee and bank texts a supplier filled in stay.
        m_values.supplier.reset();
    }
    if (policy.requiresSupplier || policy.showsDerivedFullPayment) {
        m_values.paymentStage = desktopPaymentOptionOf(m_controller->paymentTypes(), fullStage);
    } else if (!m_values.paymentStage) {
        m_values.paymentStage = desktopPaymentOptionOf(m_controller->paymentTypes(), advanceStage);
    }
    refresh();
}

void DesktopProjectPaymentPage::chooseStage(const DesktopProjectPaymentOption &option)
{
    if (!canChoose()) {
        return;
    }
    chooseDesktopPaymentOption(this, m_values.paymentStage, option);
    refresh();
}

void DesktopProjectPaymentPage::chooseInvoiceStatus(const DesktopProjectPaymentOption &status)
{
    if (!canChoose()) {
        return;
    }
    chooseDesktopPaymentOption(this, m_values.invoiceStatus, status);
    if (status.value == DesktopPaymentFormTexts::invoiceNotRequired) {
        m_values.invoiceType =
            desktopPaymentOptionOf(m_controller->invoiceTypes(), DesktopPaymentFormTexts::invoiceNotRequired);
        m_values.taxRate = desktopPaymentOptionOf(m_controller->taxRates(), projectNoTaxRate);
    } else {
        if (!m_values.invoiceType ||
            m_values.invoiceType->value == DesktopPaymentFormTexts::invoiceNotRequired) {
            m_values.invoiceType = desktopPaymentOptionOf(m_controller->invoiceTypes(), projectNormalInvoice);
        }
        if (!m_values.taxRate) {
            m_values.taxRate = desktopPaymentOptionOf(m_controller->taxRates(), projectNoTaxRate);
        }
    }
    refresh();
}

void DesktopProjectPaymentPage::chooseInvoiceType(const DesktopProjectPaymentOption &option)
{
    if (!canChoose()) {
        return;
    }
    chooseDesktopPaymentOption(this, m_values.invoiceType, option);
    refresh();
}

void DesktopProjectPaymentPage::chooseTaxRate(const DesktopProjectPaymentOption &option)
{
    if (!canChoose()) {
        return;
    }
    chooseDesktopPaymentOption(this, m_values.taxRate, option);
    refresh();
}

void DesktopProjectPaymentPage::chooseSupplier(const DesktopProjectPaymentSupplier &supplier)
{
    DesktopWorkspaceEditScope::markChanged(this);
    takeDesktopPaymentSupplier(m_values, supplier, m_payee.control, m_bankName.control,
                               m_bankAccount.control);
    refresh();
}

void DesktopProjectPaymentPage::chooseDate(const QDate &date)
{
    const std::optional<QDateTime> current = m_values.submitDate;
    DesktopWorkspaceEditScope::markValueChanged(
        this, current ? std::optional<QDate>(current->date()) : std::nullopt, std::optional<QDate>(date));
    // The time of day stays; a date chosen afresh takes the present one.
    m_values.submitDate = QDateTime(date, current ? current->time() : AppClock::now().time());
    refresh();
}

void DesktopProjectPaymentPage::openProjects()
{
    ignoringFailure(runProjects());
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

void DesktopProjectPaymentPage::openSuppliers()
{
    ignoringFailure(runSuppliers());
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
    const QList<DesktopProjectPaymentSupplier> suppliers = controller->suppliers();
    QStringList names;
    for (const DesktopProjectPaymentSupplier &supplier : suppliers) {
        names.append(supplier.supplierName);
    }
    const std::optional<int> chosen = co_await showDesktopPaymentChoiceDialog(
        this, QStringLiteral("集采供应商"), names, QStringLiteral("desktop-project-payment-supplier-picker"));
    if (self && chosen && *chosen >= 0 && *chosen < suppliers.size()) {
        chooseSupplier(suppliers.at(*chosen));
    }
}

QCoro::Task<void> DesktopProjectPaymentPage::runDatePicker()
{
    QPointer<DesktopProjectPaymentPage> self(this);
    const QDate today = AppClock::today();
    DesktopDatePickerOptions options;
    options.firstDate = QDate(2000, 1, 1);
    options.lastDate = today;
    options.initialDate = m_values.submitDate ? m_values.submitDate->date() : today;
    options.anchor = m_date.control;
    std::optional<QDate> picked;
    try {
        picked = co_await showDesktopDatePicker(this, options);
    } catch (...) {
        co_return;
    }
    if (self && picked) {
        chooseDate(*picked);
    }
}

void DesktopProjectPaymentPage::browseAttachments()
{
    m_attachments->browse();
}

void DesktopProjectPaymentPage::removeAttachment(const QString &localPath)
{
    if (canChoose()) {
        m_attachments->remove(localPath);
    }
}

std::optional<QString> DesktopProjectPaymentPage::firstFailure() const
{
    if (!m_values.project) {
        return QStringLiteral("请选择项目");
    }
    if (!desktopPaymentAmountIsPositive(m_values.amount)) {
        return DesktopPaymentFormTexts::amountNotPositive;
    }
    if (!m_values.paymentMethod) {
        return QStringLiteral("请选择付款方式");
    }
    if (!m_values.paymentStage && !showsDerivedPayment()) {
        return QStringLiteral("请选择付款类型");
    }
    if (requiresSupplier() && !m_values.supplier) {
        return QStringLiteral("请选择集采供应商");
    }
    if (m_values.payeeName.trimmed().isEmpty()) {
        return QStringLiteral("请输入收款人");
    }
    if (!m_values.invoiceStatus) {
        return QStringLiteral("请选择发票情况");
    }
    if (!invoiceOptional() && (!m_values.invoiceType || !m_values.taxRate)) {
        return QStringLiteral("请选择发票类型和税点");
    }
    if (m_controller->requiresRemark() && m_values.remark.trimmed().isEmpty()) {
        return QStringLiteral("请输入备注信息");
    }
    if (m_controller->requiresAttachments() && m_attachments->attachments().isEmpty()) {
        return DesktopPaymentForm::attachmentsRequiredMessage;
    }
    if (std::optional<QString> reason = m_attachments->notUploadedReason()) {
        return reason;
    }
    return std::nullopt;
}

void DesktopProjectPaymentPage::requestSubmit()
{
    ignoringFailure(
        submitDesktopPaymentPage(QPointer<DesktopProjectPaymentPage>(this), QStringLiteral("项目付款")));
}
