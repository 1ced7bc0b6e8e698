/*
 * Shows the form of a project payment, for a new one or a stored one, and keeps its controls in
 * step with a single set of values. buildForm creates the controls, bind ties them to the values
 * and the controller, and open fills in the options and then the presets or the stored record. A
 * user's choice goes through a choose method, which changes the values and leaves the display to
 * the bindings. The coroutines test guarded pointers after a wait, since the page or the
 * controller may be gone by then.
 */
#include "features/payments/pages/desktop_project_payment_page.h"

#include "core/async/ignoring_failure.h"
#include "core/time/app_clock.h"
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

// Matches the extern declaration in the header: the shared page's members for this kind are
// emitted here once.
template class DesktopPaymentPageOf<DesktopProjectPaymentController, DesktopProjectPaymentPageOptions>;

namespace {

// The stem is spelled again in buildForm's prefix and the supplier hint again in bind, so an edit
// to either needs the same edit there.
DesktopPaymentPageKind projectPageKind()
{
    DesktopPaymentPageKind kind;
    kind.stem = QStringLiteral("desktop-project-payment");
    kind.dialogTitle = QStringLiteral("新增项目付款申请");
    kind.dialogWidth = 920;
    kind.subject = QStringLiteral("项目付款");
    kind.supplierLabel = QStringLiteral("集采供应商");
    kind.supplierHint = QStringLiteral("付款方式为供应商挂账时可选");
    kind.supplierPickerTitle = QStringLiteral("集采供应商");
    kind.remarkHint = QStringLiteral("请输入备注信息");
    kind.invoiceRequired = true;
    kind.attachmentTip = QStringLiteral("选择后自动上传，单个文件不超过 20MB");
    return kind;
}

} // namespace

DesktopProjectPaymentPage::DesktopProjectPaymentPage(DesktopProjectPaymentPageOptions options,
                                                     QWidget *parent)
    : DesktopProjectPaymentPageBase(std::move(options), projectPageKind(), parent)
{
    // The submit date is in place before start runs, so a new form begins with the present moment
    // rather than an empty date.
    Values values;
    values.submitDate = AppClock::now();
    m_values.load(std::move(values));
    // Called here and not by the base's constructor, during which virtual calls would not yet
    // reach this class's buildForm, bind and open.
    start();
}

DesktopProjectPaymentPage::~DesktopProjectPaymentPage() = default;

// The shared build steps for the amount and method, the payee, and the invoice and remark come
// before the return, because the sections there read the fields those steps create. The order of
// the calls does not set the order on screen; the section lists do.
QWidget *DesktopProjectPaymentPage::buildForm()
{
    const QString prefix = QStringLiteral("desktop-project-payment-");
    m_project = m_layout.picker(
        prefix + QStringLiteral("project"), QStringLiteral("项目名称"), true, QStringLiteral("请选择项目"),
        [this] { openProjects(); }, true);
    // The client and manager fields have no handler: they only mirror the chosen project, and bind
    // fills them.
    m_clientName =
        m_layout.readonly(prefix + QStringLiteral("client-name"), QStringLiteral("客户名称"), false);
    m_clientPrincipal =
        m_layout.readonly(prefix + QStringLiteral("client-principal"), QStringLiteral("客户负责人"), false);
    m_projectManager =
        m_layout.readonly(prefix + QStringLiteral("project-manager"), QStringLiteral("项目负责人"), false);

    m_department = m_layout.select<DesktopPaymentOption>(
        this, prefix + QStringLiteral("department"), QStringLiteral("所属部门"), false,
        desktopPaymentOptionLabel, desktopPaymentOptionKey,
        [this](const DesktopPaymentOption &option) { chooseDepartment(option); });
    buildAmountAndMethod(prefix);
    m_stage = m_layout.select<DesktopPaymentOption>(
        this, prefix + QStringLiteral("stage"), QStringLiteral("付款类型"), true, desktopPaymentOptionLabel,
        desktopPaymentOptionKey, [this](const DesktopPaymentOption &option) { chooseStage(option); });
    // A second field under the same label as the stage select. Both are placed in the section and
    // bind shows one at a time. Its text is set once here and is not written to the form's values.
    m_derivedStage =
        m_layout.readonly(prefix + QStringLiteral("stage-full"), QStringLiteral("付款类型"), true);
    m_derivedStage.control->setValue(QStringLiteral("全款"));
    buildPayee(prefix);
    m_date = m_layout.datePicker(
        prefix + QStringLiteral("date"), QStringLiteral("提交日期"), false,
        [this] {
            // Worked out when the closure is called, not when the form is built, so a form left
            // open past midnight passes the new day. Without a submit date no chosen day is
            // passed.
            const std::optional<QDateTime> &chosen = m_values->submitDate;
            return std::optional(desktopDatePickerUpTo(
                AppClock::today(), chosen ? std::optional(chosen->date()) : std::nullopt));
        },
        [this](const QDate &date) { chooseDate(date); });
    buildInvoiceAndRemark(prefix);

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

// Each binding pairs a getter with what shows its result. The getters read the live values, so the
// choose methods need not touch the controls themselves.
void DesktopProjectPaymentPage::bind()
{
    DesktopFormBinding &binding = m_binding;
    // This helper and the next are copied into the closures below, which outlive this call. They
    // look up the controller and the project anew each time, so a project chosen later is seen.
    const auto controller = [this]() -> const DesktopProjectPaymentController & { return *m_controller; };
    const auto project = [this]() -> const std::optional<DesktopProjectPaymentProject> & {
        return m_values->project;
    };
    // Without a project the getter gives an empty text, as do the three after it, so one choice
    // fills or clears four fields together.
    binding.show([project] { return project() ? project()->projectName : QString(); },
                 [this](const QString &name) { m_project.control->setValue(name); });
    binding.value(m_clientName.control, [project] { return project() ? project()->clientName : QString(); });
    binding.value(m_clientPrincipal.control,
                  [project] { return project() ? project()->clientPrincipal : QString(); });
    binding.value(m_projectManager.control,
                  [project] { return project() ? project()->projectManagerName : QString(); });

    bindSelect(
        m_department, [controller] { return controller().departments(); },
        [this] { return m_values->department; });
    // Exactly one of the two stage fields is visible. Switching to the derived one only hides the
    // select; the stage already chosen is not cleared here.
    binding.show([this] { return showsDerivedPayment(); },
                 [this](bool derived) {
                     m_stage.field->setVisible(!derived);
                     m_derivedStage.field->setVisible(derived);
                 });
    bindSelect(
        m_stage, [controller] { return controller().paymentTypes(); },
        [this] { return m_values->paymentStage; });

    binding.show([this] { return requiresSupplier(); },
                 [this](bool required) {
                     m_supplier.control->setPlaceholder(required
                                                            ? QStringLiteral("请选择供应商")
                                                            : QStringLiteral("付款方式为供应商挂账时可选"));
                 });
    binding.value(m_date.control, [this] {
        return m_values->submitDate ? m_values->submitDate->date().toString(Qt::ISODate) : QString();
    });

    binding.show([controller] { return controller().requiresAttachments(); },
                 [this](bool required) { m_queue.field->setRequired(required); });
    binding.show([controller] { return controller().requiresRemark(); },
                 [this](bool required) { m_remark.field->setRequired(required); });
    // The two flags are bound as one pair, so a change in either updates the frame. Outside a
    // dialog the second is always true; in a dialog it follows permitted(). A busy dialog without
    // permission thus passes true, false, true, and a busy page true, true, false.
    binding.show([this] { return std::pair(isBusy(), !m_options.asDialog || permitted()); },
                 [this](const std::pair<bool, bool> &shown) {
                     m_frame->setBusy(shown.first, shown.second, m_options.asDialog && shown.first);
                 });
}

// The option lists are loaded before either branch fills the values. If a wait throws or the page
// goes away, the coroutine ends before the form is marked as opened.
QCoro::Task<void> DesktopProjectPaymentPage::open()
{
    // After a wait the page may have been destroyed, so these locals are tested before any member
    // is touched.
    QPointer<DesktopProjectPaymentPage> self(this);
    QPointer<DesktopProjectPaymentController> controller = m_controller;
    co_await controller->loadFormOptions();
    if (!self || !controller) {
        co_return;
    }
    if (mode() == Mode::create) {
        change([&controller](Values &values) { controller->presetValues(values); });
        const std::optional<DesktopPaymentOption> department = co_await controller->loadDefaultDepartment();
        if (!self || !controller) {
            co_return;
        }
        // Filled in only while still empty, so a department that came with the presets or was set
        // during the wait is kept. The other values are copied along unchanged, and without a
        // default the department stays empty.
        if (!m_values->department) {
            Values values = *m_values;
            values.department = department;
            m_values.load(std::move(values));
        }
    } else {
        co_await openEditData(self.data());
        if (!self) {
            co_return;
        }
    }
    // Set before the update, so the getters run with the form already counted as opened.
    m_opened = true;
    m_binding.update();
}

void DesktopProjectPaymentPage::chooseProject(const DesktopProjectPaymentProject &project)
{
    if (!canChoose()) {
        return;
    }
    // Has to precede the change, since it compares the old project id with the new one and
    // afterwards both would be the same. No project counts as an empty id.
    DesktopWorkspaceEditScope::markValueChanged(
        this, m_values->project ? m_values->project->projectId : QString(), project.projectId);
    change([&project](Values &values) { values.project = project; });
}

void DesktopProjectPaymentPage::chooseDate(const QDate &date)
{
    if (!canChoose()) {
        return;
    }
    // The old value is copied before the change and serves twice: its day for the comparison, its
    // time for the new value. Only days are compared, so choosing the same day again compares as
    // equal.
    const std::optional<QDateTime> current = m_values->submitDate;
    DesktopWorkspaceEditScope::markValueChanged(
        this, current ? std::optional<QDate>(current->date()) : std::nullopt, std::optional<QDate>(date));
    // The time of day stays; a date chosen afresh takes the present one.
    change([&](Values &values) {
        // For example, 1 May 14:30 with 3 May chosen becomes 3 May 14:30.
        values.submitDate = QDateTime(date, current ? current->time() : AppClock::now().time());
    });
}

QCoro::Task<void> DesktopProjectPaymentPage::runProjects()
{
    QPointer<DesktopProjectPaymentPage> self(this);
    if (!m_controller) {
        co_return;
    }
    const std::optional<DesktopProjectPaymentProject> chosen =
        co_await showProjectPickerDialog(this, m_controller);
    // A dialog closed without a choice leaves the project as it was. chooseProject asks canChoose
    // again, so a choice made while the form no longer accepts one is dropped.
    if (self && chosen) {
        chooseProject(*chosen);
    }
}
