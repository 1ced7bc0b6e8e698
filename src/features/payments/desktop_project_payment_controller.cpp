/*
 * Carries the project payment form between its on-screen values and the request body, with the
 * checks and defaults around that. Option lists live in the shared delegate, and presetValues,
 * editValues and takeMethod look codes up in them, so loadFormOptions should have finished first.
 * On the way out, buildDraft turns values into a draft without judging them; validation checks the
 * values field by field, while refusalOf checks the finished draft. On the way in, editValues
 * rebuilds the values from a stored payment and keeps its draft, from which buildDraft later takes
 * the id and statuses.
 */
#include "features/payments/desktop_project_payment_controller.h"

#include "core/async/ignoring_failure.h"
#include "core/net/api_client.h"
#include "core/profile/user_api.h"
#include "core/text_values.h"
#include "features/payments/project_payment_repository.h"

#include <algorithm>

// Pairs with the extern template in the header: the base's members are instantiated here, and
// leaving this out would end in unresolved symbols at link time.
template class DesktopPaymentFormControllerOf<ProjectPaymentController, DesktopProjectPaymentDraft,
                                              DesktopProjectPaymentControllerOptions>;

namespace {

QCoro::Task<ProfileVo> loadProfileFromService()
{
    // The repository lives in the coroutine frame, and awaiting its task here instead of returning
    // it keeps the repository alive until the reply is in.
    const UserRepository users(ApiClient::forRealm());
    co_return co_await users.getUserProfile();
}

// Shared by presetValues and takeMethod, so both fall back to the same stage code.
const QString advanceStage = QStringLiteral("advance");

} // namespace

DesktopProjectPaymentProject DesktopProjectPaymentProject::fromRoot(const ProjectVo &project)
{
    // Positional initialisation: the order must follow the struct's declaration. All its fields
    // are QString, so two swapped entries would still compile.
    return {project.projectId,       project.projectNo,        project.projectName,       project.clientName,
            project.clientPrincipal, project.projectManagerId, project.projectManagerName};
}

DesktopProjectPaymentController::DesktopProjectPaymentController(
    ProjectPaymentController *delegate, DesktopProjectPaymentControllerOptions options, QObject *parent)
    : DesktopPaymentFormControllerOf(
          delegate, std::move(options),
          {submitFailedMessage, false, &DesktopPaymentForm::uploadWithRepository<ProjectPaymentRepository>},
          parent)
{
    // The options were moved into the base, so the stored copy has to be tested, not the
    // parameter.
    if (!m_options.loadProfile) {
        m_options.loadProfile = &loadProfileFromService;
    }
}

DesktopProjectPaymentController::~DesktopProjectPaymentController() = default;

QCoro::Task<void> DesktopProjectPaymentController::loadFormOptions()
{
    // A list that fails to load leaves its select empty; the user can reopen the form.
    QCoro::Task<void> departments = ignoringFailure(loadDepartments());
    // QCoro tasks start running when they are created, so all five loads are under way before the
    // first co_await below. Awaiting them right where they are created would run them one after
    // the other.
    QCoro::Task<void> methods = ignoringFailure(loadPaymentMethods());
    QCoro::Task<void> stages = ignoringFailure(loadPaymentTypes());
    QCoro::Task<void> types = ignoringFailure(loadInvoiceTypes());
    QCoro::Task<void> rates = ignoringFailure(loadTaxRates());
    co_await std::move(departments);
    co_await std::move(methods);
    co_await std::move(stages);
    co_await std::move(types);
    co_await std::move(rates);
}

// A failed search is thrown to the caller, unlike the form's option lists. The keyword is taken by
// value because a reference could dangle once the coroutine suspends.
QCoro::Task<QList<DesktopProjectPaymentProject>>
DesktopProjectPaymentController::searchProjects(QString keyword)
{
    const QList<ProjectVo> projects = co_await m_delegate->loadProjectPage(std::move(keyword));
    co_return mirrorsOf<DesktopProjectPaymentProject>(projects);
}

QCoro::Task<std::optional<DesktopPaymentOption>> DesktopProjectPaymentController::loadDefaultDepartment()
{
    // The form may be closed while the requests run. After a wait, members may be touched only
    // once this pointer has been found still set.
    const QPointer<DesktopProjectPaymentController> self(this);
    // Copied into the coroutine frame, since it is called after the first wait, when m_options may
    // already be gone with the controller.
    const DesktopProjectPaymentProfileLoader loadProfile = m_options.loadProfile;
    std::optional<ProfileVo> profile;
    try {
        // Departments come first because the matching below needs them. If this load throws, the
        // profile is not requested at all and the result is none.
        co_await m_delegate->loadDeptOptions();
        profile = co_await loadProfile();
    } catch (...) {
        // Without a profile the form simply has no default.
    }
    // The order matters: m_delegate is a member, so it may be read only after self has proved the
    // controller alive, and the profile must be there before its user is.
    if (!self || !m_delegate || !profile || !profile->user) {
        co_return std::nullopt;
    }
    // There is no further co_await from here on, so the coroutine cannot be suspended while it
    // holds this reference.
    const QList<DictOptionVo> &options = m_delegate->deptOptions();
    const ProfileUserVo &user = *profile->user;
    // Both ids are trimmed before comparing, so " 103" finds the option "103". An id that is not
    // listed is no failure; the search goes on by name.
    if (!isBlankText(user.deptId)) {
        const QString deptId = user.deptId->trimmed();
        const auto byId =
            std::find_if(options.cbegin(), options.cend(),
                         [&deptId](const DictOptionVo &option) { return option.value.trimmed() == deptId; });
        if (byId != options.cend()) {
            co_return DesktopPaymentOption::fromRoot(*byId);
        }
    }
    const QString name = user.deptName.value_or(QString()).trimmed();
    if (name.isEmpty()) {
        co_return std::nullopt;
    }
    // A name must single out one option. If two branches both have a department labelled "财务部",
    // the second hit ends the search with none rather than picking a branch at random. An option
    // whose label and path label both equal the name counts once.
    std::optional<DictOptionVo> match;
    for (const DictOptionVo &option : options) {
        if (option.label == name || option.pathLabel == name) {
            if (match) {
                co_return std::nullopt;
            }
            match = option;
        }
    }
    if (!match) {
        co_return std::nullopt;
    }
    co_return DesktopPaymentOption::fromRoot(*match);
}

// Builds the body without refusing anything: a missing choice leaves its field at the body's
// default or empty, and validation and refusalOf are what report it.
DesktopProjectPaymentDraft
DesktopProjectPaymentController::buildDraft(const DesktopProjectPaymentFormValues &values) const
{
    const DesktopProjectPaymentMethodPolicy &policy = paymentMethodPolicy(values.paymentMethod);
    ErpProjectPaymentBo body;
    // The form does not show these three, so an edit has to carry them over from the stored draft.
    // Everything else in the body is written from the current values.
    if (values.editing) {
        body.paymentId = values.editing->body.paymentId;
        body.status = values.editing->body.status;
        body.approveStatus = values.editing->body.approveStatus;
    }
    if (values.project) {
        const DesktopProjectPaymentProject &project = *values.project;
        body.projectId = project.projectId;
        body.projectNo = project.projectNo;
        body.projectNameSnapshot = project.projectName;
        body.clientNameSnapshot = project.clientName;
        body.clientPrincipalSnapshot = project.clientPrincipal;
        body.projectManagerId = project.projectManagerId;
        body.projectManagerNameSnapshot = project.projectManagerName;
    }
    body.paymentAmount = values.amount;
    body.payeeName = values.payeeName;
    body.remark = values.remark;
    // An invalid date stands for "none chosen"; the save refuses it before sending anything.
    body.submitDate = values.submitDate.value_or(QDateTime());
    body.paymentMethod = values.paymentMethod ? values.paymentMethod->value : QString();
    // Follows from the method alone, whether or not a supplier has been picked yet.
    body.centralSupplierFlag = policy.requiresSupplier() ? QStringLiteral("Y") : QStringLiteral("N");
    // The derived stage wins over a chosen one: with "advance" still in the values, such a method
    // sends "all_issued". This is also why validation does not ask for a stage here.
    if (policy.showsDerivedFullPayment()) {
        body.paymentStage = QStringLiteral("all_issued");
    } else if (values.paymentStage) {
        body.paymentStage = values.paymentStage->value;
    }
    // The path label is preferred because it tells apart departments of the same label: "总部/财务部"
    // is sent rather than "财务部". departmentOption accepts either form when the payment is opened
    // again.
    if (values.department) {
        body.deptName = isBlankText(values.department->pathLabel) ? values.department->label
                                                                  : *values.department->pathLabel;
    }
    // With a supplier method the bank details come from the supplier record and typed ones are
    // ignored; otherwise the typed ones are sent and no supplier is. The payee is taken from the
    // form in both cases.
    if (policy.requiresSupplier()) {
        if (values.supplier) {
            body.supplierId = values.supplier->supplierId;
            body.supplierName = values.supplier->supplierName;
            body.bankName = values.supplier->bankName;
            body.bankAccount = values.supplier->bankAccount;
        }
    } else {
        body.bankName = values.bankName;
        body.bankAccount = values.bankAccount;
    }
    if (values.invoiceStatus) {
        body.invoiceStatus = values.invoiceStatus->value;
    }
    // Fixed values replace whatever type and rate are still selected from before the invoice
    // became unnecessary.
    if (DesktopPaymentForm::needsNoInvoice(values)) {
        body.invoiceType = DesktopPaymentFormTexts::invoiceNotRequired;
        body.taxRate = QStringLiteral("none");
    } else {
        if (values.invoiceType) {
            body.invoiceType = values.invoiceType->value;
        }
        if (values.taxRate) {
            body.taxRate = values.taxRate->value;
        }
    }
    return {body};
}

// The order of the rows decides which message the user sees first. The submit date is not among
// them; refusalOf checks it on the built draft.
FieldErrors<DesktopProjectPaymentField>
DesktopProjectPaymentController::validation(const DesktopProjectPaymentFormValues &values,
                                            const QList<DesktopPaymentAttachment> &attachments) const
{
    using Field = DesktopProjectPaymentField;
    const DesktopProjectPaymentMethodPolicy &policy = paymentMethodPolicy(values.paymentMethod);
    const bool needsInvoice = !DesktopPaymentForm::needsNoInvoice(values);
    const QString amountRefusal = desktopPaymentAmountRefusal(values.amount);
    const std::optional<QString> filesRefusal =
        DesktopPaymentForm::attachmentRefusal(requiresAttachments(), attachments);
    // Every row is built before one is picked, so the conditions and texts must hold up when
    // earlier fields are missing. That is why the attachment text uses value_or instead of
    // dereferencing.
    return firstFailingField<Field>({
        {Field::project, !values.project, QStringLiteral("请选择项目")},
        {Field::amount, !amountRefusal.isEmpty(), amountRefusal},
        {Field::paymentMethod, !values.paymentMethod, QStringLiteral("请选择付款方式")},
        {Field::paymentStage, !values.paymentStage && !policy.showsDerivedFullPayment(),
         QStringLiteral("请选择付款类型")},
        {Field::supplier, policy.requiresSupplier() && !values.supplier, QStringLiteral("请选择集采供应商")},
        {Field::payee, values.payeeName.trimmed().isEmpty(), QStringLiteral("请输入收款人")},
        {Field::invoiceStatus, !values.invoiceStatus, QStringLiteral("请选择发票情况")},
        {Field::invoice, needsInvoice && (!values.invoiceType || !values.taxRate),
         QStringLiteral("请选择发票类型和税点")},
        {Field::remark, requiresRemark() && values.remark.trimmed().isEmpty(),
         QStringLiteral("请输入备注信息")},
        {Field::attachments, filesRefusal.has_value(), filesRefusal.value_or(QString())},
    });
}

// Fills gaps only, so calling it again after more lists have loaded does not overwrite what the
// user chose.
void DesktopProjectPaymentController::presetValues(DesktopProjectPaymentFormValues &values) const
{
    if (!values.paymentMethod) {
        values.paymentMethod = desktopPaymentOptionOf(paymentMethods(), QStringLiteral("bank_transfer"));
    }
    if (!values.paymentStage) {
        values.paymentStage = desktopPaymentOptionOf(paymentTypes(), advanceStage);
    }
    // Must come before the invoice type, which dereferences the status to choose its default: a
    // status of "not required" gives the matching type, any other gives the normal invoice.
    if (!values.invoiceStatus) {
        values.invoiceStatus = desktopPaymentInvoiceStatuses().front();
    }
    if (!values.invoiceType) {
        values.invoiceType = desktopPaymentOptionOf(
            invoiceTypes(), values.invoiceStatus->value == DesktopPaymentFormTexts::invoiceNotRequired
                                ? DesktopPaymentFormTexts::invoiceNotRequired
                                : DesktopPaymentFormTexts::normalInvoice);
    }
    if (!values.taxRate) {
        values.taxRate = desktopPaymentOptionOf(taxRates(), DesktopPaymentFormTexts::noTaxRate);
    }
}

DesktopProjectPaymentFormValues
DesktopProjectPaymentController::editValues(const DesktopProjectPaymentEditData &data) const
{
    const ErpProjectPaymentBo &payment = data.draft.body;
    DesktopProjectPaymentFormValues values;
    // Marks the values as an edit and keeps the id and both statuses for buildDraft.
    values.editing = data.draft;
    // Rebuilt from the snapshots stored with the payment, not from the project's present data, so
    // saving without a change writes the same names back.
    values.project = DesktopProjectPaymentProject{payment.projectId,
                                                  payment.projectNo.value_or(QString()),
                                                  payment.projectNameSnapshot.value_or(QString()),
                                                  payment.clientNameSnapshot.value_or(QString()),
                                                  payment.clientPrincipalSnapshot.value_or(QString()),
                                                  payment.projectManagerId.value_or(QString()),
                                                  payment.projectManagerNameSnapshot.value_or(QString())};
    values.amount = payment.paymentAmount;
    values.paymentMethod = desktopPaymentOptionOf(paymentMethods(), payment.paymentMethod);
    values.paymentStage = desktopPaymentOptionOf(paymentTypes(), payment.paymentStage);
    values.invoiceType = desktopPaymentOptionOf(invoiceTypes(), payment.invoiceType);
    values.taxRate = desktopPaymentOptionOf(taxRates(), payment.taxRate);
    values.department = departmentOption(payment.deptName);
    values.supplier = DesktopPaymentForm::storedSupplierOf(payment);
    values.payeeName = payment.payeeName;
    values.bankName = payment.bankName.value_or(QString());
    values.bankAccount = payment.bankAccount.value_or(QString());
    // Without a date the value stays empty, buildDraft turns that into an invalid QDateTime, and
    // refusalOf then asks for one.
    if (!payment.submitDateMissing) {
        values.submitDate = payment.submitDate;
    }
    values.invoiceStatus = desktopPaymentOptionOf(desktopPaymentInvoiceStatuses(), payment.invoiceStatus);
    values.remark = payment.remark.value_or(QString());
    return values;
}

std::optional<DesktopPaymentOption>
DesktopProjectPaymentController::departmentOption(const std::optional<QString> &name) const
{
    const QString trimmed = name.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // The first match wins here, whereas loadDefaultDepartment gives up on an ambiguous name. An
    // option without a path label can match by its label only.
    for (const DesktopPaymentOption &option : departments()) {
        if (option.pathLabel == trimmed || option.label == trimmed) {
            return option;
        }
    }
    // A department missing from the list is still shown and saved by its name.
    return DesktopPaymentOption{QString(), trimmed, std::nullopt};
}

void DesktopProjectPaymentController::takeMethod(DesktopProjectPaymentFormValues &values,
                                                 const DesktopPaymentOption &method) const
{
    values.paymentMethod = method;
    const DesktopProjectPaymentMethodPolicy &policy = paymentMethodPolicy(method);
    if (!policy.requiresSupplier()) {
        // The payee and bank texts a supplier filled in stay.
        values.supplier.reset();
    }
    // A method of this kind replaces even a stage the user chose. For other methods an existing
    // stage stays, including an "all_issued" left by the method before, and "advance" fills only
    // an empty one.
    if (policy.requiresSupplier() || policy.showsDerivedFullPayment()) {
        values.paymentStage = desktopPaymentOptionOf(paymentTypes(), QStringLiteral("all_issued"));
    } else if (!values.paymentStage) {
        values.paymentStage = desktopPaymentOptionOf(paymentTypes(), advanceStage);
    }
}

std::optional<QString>
DesktopProjectPaymentController::refusalOf(const DesktopProjectPaymentDraft &draft,
                                           const QList<DesktopPaymentAttachment> &attachments) const
{
    // buildDraft stores a missing date as a default QDateTime, which is invalid, so this catches
    // it before attachments are looked at.
    if (!draft.body.submitDate.isValid()) {
        return submitDateRequiredMessage;
    }
    return DesktopPaymentForm::attachmentRefusal(requiresAttachments(), attachments);
}
