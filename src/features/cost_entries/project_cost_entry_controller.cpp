/*
 * Keeps the state of a cost entry form and carries it from loading to saving. initialize() reads
 * the capabilities and option lists and, for an edit, lays the stored entry over the fields; the
 * select methods then change a choice together with the fields depending on it. submit() and
 * updateForResubmit() validate first and then run save(), which uploads the pending attachments,
 * builds the body from the current state and hands it to the gateway. Coroutines may outlive the
 * form, so they hold a QPointer to it and check that after a wait before using members.
 */
#include "features/cost_entries/project_cost_entry_controller.h"

#include "core/async/settled.h"
#include "core/decimal.h"
#include "core/files/upload_pending_attachments.h"
#include "core/json_fields.h"
#include "core/money_amount.h"
#include "core/number_rule.h"
#include "core/tenant/management_capability_coordinator.h"
#include "core/time/app_clock.h"
#include "core/time/service_date_time.h"
#include "features/cost_entries/cost_entry_peer_gateway.h"
#include "features/cost_entries/project_cost_entry_repository.h"

namespace {

QCoro::Task<ErpCapabilitySet> loadFromCoordinator(bool force)
{
    co_return co_await ManagementCapabilityCoordinatorHolder::instance().ensureLoaded(force);
}

// Used for text that does not parse as an amount: " 1,2x" becomes "12x".
QString normalizeAmount(const QString &amount)
{
    QString normalized = amount.trimmed();
    normalized.remove(QLatin1Char(','));
    return normalized;
}

// An amount under the money rule every money input shares.
std::optional<Decimal> amountOf(const QString &typed)
{
    return MoneyAmount::parse(typed);
}

// The cost amount's rule: the form's own texts for an amount of the wrong form (empty, full-width,
// malformed, negative, exponent, sub-cent) and for zero; only a too long amount is told so apart.
NumberRule::Rule costAmountRule()
{
    using NumberRule::Fault;
    NumberRule::Rule rule = NumberRule::money(QStringLiteral("成本金额"));
    for (const Fault fault :
         {Fault::Empty, Fault::FullWidth, Fault::Format, Fault::Negative, Fault::Exponent, Fault::Scale}) {
        rule.texts[fault] = QStringLiteral("请输入正确的成本金额");
    }
    rule.texts[Fault::Zero] = QStringLiteral("成本金额必须大于0");
    return rule;
}

bool isPresent(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

AppError businessError(const QString &message)
{
    AppError error;
    error.type = AppErrorType::business;
    error.message = message;
    return error;
}

} // namespace

// A null gateway or an empty loader is replaced by the default one. The cost date starts at the
// current moment; its time of day does not reach the service, as formatBackendDate() writes
// midnight.
ProjectCostEntryController::ProjectCostEntryController(bool av,
                                                       std::shared_ptr<ProjectCostEntryGateway> gateway,
                                                       CostEntryCapabilityLoader loadCapabilities,
                                                       QObject *parent)
    : ChangeNotifier(parent)
    , m_av(av)
    , m_gateway(gateway ? std::move(gateway) : std::make_shared<ProjectCostEntryRepository>())
    , m_loadCapabilities(loadCapabilities ? std::move(loadCapabilities)
                                          : CostEntryCapabilityLoader(loadFromCoordinator))
    , m_amount(new FormTextField(this))
    , m_payee(new FormTextField(this))
    , m_bankName(new FormTextField(this))
    , m_bankAccount(new FormTextField(this))
    , m_remark(new FormTextField(this))
    , m_costDate(AppClock::now())
{}

ProjectCostEntryController::~ProjectCostEntryController() = default;

void ProjectCostEntryController::notifyFormStateListeners()
{
    notifyListeners();
}

// Built afresh on each call from the current cost type and payment method, so there is no stored
// policy that could go stale after a choice.
CostEntryFormPolicy ProjectCostEntryController::formPolicy() const
{
    return CostEntryFormPolicy::from(m_av, m_costType, m_paymentMethod);
}

// Answers with the policy's method and not with m_paymentMethod, since the cost type has a say in
// it too. Code that needs the method in force should ask here.
std::optional<CostPaymentMethod> ProjectCostEntryController::paymentMethod() const
{
    return formPolicy().paymentMethod();
}

// The peer company method is offered only with m_av. validation() checks against this same list,
// so a stored method outside it is refused on saving.
QList<CostPaymentMethod> ProjectCostEntryController::paymentMethods() const
{
    QList<CostPaymentMethod> methods;
    for (const CostPaymentMethod method : costPaymentMethods()) {
        if (m_av || method != CostPaymentMethod::peerCompany) {
            methods.append(method);
        }
    }
    return methods;
}

// A failed load blocks submitting until a later initialize() succeeds, because that call clears
// the load error first.
bool ProjectCostEntryController::canSubmit() const
{
    return !m_loading && !isFormSubmitting() && !m_loadError;
}

std::optional<QString> ProjectCostEntryController::validate() const
{
    return validation().firstMessage();
}

// Stops at the first failed check, so the result holds at most one error and the order of the
// checks decides which message the user sees.
FieldErrors<CostEntryField> ProjectCostEntryController::validation() const
{
    using Field = CostEntryField;
    const auto failed = [](Field field, const QString &message) {
        return FieldErrors<Field>().put(field, message);
    };
    // An empty list gets its own message, as asking the user to choose would not help when there
    // is nothing to choose from.
    if (m_costTypes.isEmpty()) {
        return failed(Field::costType, QStringLiteral("暂无可用成本类型"));
    }
    if (!m_costType) {
        return failed(Field::costType, QStringLiteral("请选择成本类型"));
    }
    // With m_av a reserve loan passes under either entry type; every other cost type must carry
    // the code of the entry type chosen now.
    const bool reserveLoanAnywhere = m_av && m_costType->isReserveLoan();
    if (m_costType->entryType != costEntryTypeCode(m_entryType) && !reserveLoanAnywhere) {
        return failed(Field::costType, QStringLiteral("成本类型与录入类型不匹配"));
    }
    if (m_entryType == CostEntryType::projectPayment && !m_project) {
        return failed(Field::project, QStringLiteral("请选择项目"));
    }
    // An empty text as the refusal means the amount is fine. "abc" is answered with 请输入正确的成本金额 and
    // "0" with 成本金额必须大于0.
    if (const QString refusal = amountRefusal(m_amount->text()); !refusal.isEmpty()) {
        return failed(Field::amount, refusal);
    }
    if (!m_costDate) {
        return failed(Field::costDate, QStringLiteral("请选择发生日期"));
    }
    const CostEntryFormPolicy policy = formPolicy();
    const std::optional<CostPaymentMethod> method = policy.paymentMethod();
    if (!method) {
        return failed(Field::paymentMethod, QStringLiteral("请选择付款方式"));
    }
    if (!paymentMethods().contains(*method)) {
        return failed(Field::paymentMethod, QStringLiteral("当前业务域不支持此付款方式"));
    }
    // While a project detail or the cost types are being read, the choices above may still be
    // replaced, so nothing is saved from them yet.
    if (isLoadingProject() || m_loadingCostTypes) {
        return failed(Field::form, QStringLiteral("请等待基础数据加载完成"));
    }
    // Peer and supplier are required only by the method that uses them: a peer for peerCompany, a
    // supplier for credit.
    if (*method == CostPaymentMethod::peerCompany && !m_peer) {
        return failed(Field::peer, QStringLiteral("请选择同行公司"));
    }
    if (*method == CostPaymentMethod::credit && !m_supplier) {
        return failed(Field::supplier, QStringLiteral("供应商挂账必须选择集采供应商"));
    }
    if (m_payee->text().trimmed().isEmpty()) {
        return failed(Field::payee, policy.missingPayeeMessage());
    }
    return {};
}

QString ProjectCostEntryController::amountRefusal(const QString &amount)
{
    return NumberRule::read(amount, costAmountRule()).message;
}

// Text that does not parse is returned cleaned up rather than dropped; refusing it is the task of
// amountRefusal(), which validation() calls before a body is built.
QString ProjectCostEntryController::formatMoney(const QString &amount)
{
    const std::optional<Decimal> value = amountOf(amount);
    return value ? value->toFixed2() : normalizeAmount(amount);
}

// Tries the service's date-time form first and then a plain ISO date, which is taken as midnight.
// Blank or unreadable text gives no date, and validation() then asks for one.
std::optional<QDateTime> ProjectCostEntryController::readBackendDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QDateTime parsed = readServiceDateTime(trimmed);
    if (parsed.isValid()) {
        return parsed;
    }
    const QDate day = QDate::fromString(trimmed, Qt::ISODate);
    if (day.isValid()) {
        return QDateTime(day, QTime(0, 0));
    }
    return std::nullopt;
}

// Sends the day alone: 2024-03-05 14:30 becomes "2024-03-05 00:00:00".
QString ProjectCostEntryController::formatBackendDate(const QDateTime &date)
{
    return date.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// Builds the body from the current choices and texts. It does not validate: a missing method
// becomes bank transfer and a missing type or date an empty text, so callers run validate() first.
ProjectCostEntrySubmitBo
ProjectCostEntryController::bodyForAttachments(const QList<UploadResult> &attachments) const
{
    const CostEntryFormPolicy policy = formPolicy();
    const CostPaymentMethod method = policy.paymentMethod().value_or(CostPaymentMethod::bankTransfer);
    ProjectCostEntrySubmitBo body;
    // The id and both states are carried over from the stored entry, so an update names the same
    // record; a new entry leaves them unset.
    if (m_original) {
        body.costEntryId = m_original->costEntryId;
        body.status = m_original->status;
        body.approveStatus = m_original->approveStatus;
    }
    // A peer is sent only while its method is in force. The project and supplier below are guarded
    // the same way, so a choice left over from another type or method does not reach the service.
    if (m_av && method == CostPaymentMethod::peerCompany && m_peer) {
        body.peerProfileId = m_peer->id;
        body.peerName = m_peer->customerShortName;
    }
    body.entryType = m_entryType;
    body.costType = m_costType ? m_costType->id : QString();
    body.costAmount = formatMoney(m_amount->text());
    body.costDate = m_costDate ? formatBackendDate(*m_costDate) : QString();
    body.paymentMethod = method;
    body.payeeName = m_payee->text().trimmed();
    const bool projectEntry = m_entryType == CostEntryType::projectPayment;
    if (projectEntry && m_project) {
        body.projectId = m_project->id;
    }
    if (method == CostPaymentMethod::credit && m_supplier) {
        body.supplierId = m_supplier->id;
        body.supplierName = m_supplier->partnerName;
    }
    // Text still held by bank fields that the policy hides is not sent.
    if (policy.bankFieldsVisible()) {
        body.bankName = m_bankName->text().trimmed();
        body.bankAccount = m_bankAccount->text().trimmed();
    }
    body.attachmentUrl = uploadedAttachmentIds(attachments);
    body.remark = m_remark->text().trimmed();
    if (m_av) {
        // The av service keeps the snapshot of the project chosen now.
        if (projectEntry && m_project) {
            body.projectNo = m_project->projectNo;
            body.projectNameSnapshot = m_project->projectName;
            body.clientNameSnapshot = m_project->clientName;
            body.clientPrincipalSnapshot = m_project->clientPrincipal;
            body.projectManagerNameSnapshot = m_project->projectManagerName;
        }
    } else if (m_original) {
        // Without m_av the snapshot goes back as it was loaded; a new entry has none to send.
        body.projectNo = m_original->projectNo;
        body.projectNameSnapshot = m_original->projectNameSnapshot;
        body.clientNameSnapshot = m_original->clientNameSnapshot;
        body.clientPrincipalSnapshot = m_original->clientPrincipalSnapshot;
        body.projectManagerNameSnapshot = m_original->projectManagerNameSnapshot;
    }
    return body;
}

// Gives the body as it would be sent now, without uploading anything: attachments are taken in
// their present state. An invalid form throws its message instead of returning a partial map.
Json ProjectCostEntryController::resubmitSnapshot() const
{
    if (const std::optional<QString> message = validate()) {
        throw ApiException(*message);
    }
    const ProjectCostEntrySubmitBo body = bodyForAttachments(m_attachments);
    Json map = body.toJson();
    // With m_av both peer keys are always in the map, holding null when there is no peer, so a
    // reader can tell a cleared peer from one that was not mentioned.
    if (m_av) {
        map["peerProfileId"] =
            body.peerProfileId ? Json(JsonText::toStd(*body.peerProfileId)) : Json(nullptr);
        map["peerName"] = body.peerName ? Json(JsonText::toStd(*body.peerName)) : Json(nullptr);
    }
    return map;
}

void ProjectCostEntryController::setFormError(std::exception_ptr failure)
{
    m_formError = AppError::from(std::move(failure));
}

// Throws rather than returning a flag, so loading and saving both stop at the call and report it
// through their usual failure path.
void ProjectCostEntryController::requireCapability() const
{
    if (!m_capabilities.has(capabilityCode)) {
        throw ApiException(missingCapabilityMessage, 403);
    }
}

// Reads the capabilities again with force, so an answer loaded earlier is not simply reused.
QCoro::Task<void> ProjectCostEntryController::refreshCapabilitiesAfterRejection()
{
    QPointer<ProjectCostEntryController> self(this);
    // Copied into this coroutine's frame, so the loader is still there if the controller is
    // deleted during the wait.
    const CostEntryCapabilityLoader load = m_loadCapabilities;
    try {
        ErpCapabilitySet fresh = co_await load(true);
        if (self) {
            self->m_capabilities = std::move(fresh);
        }
    } catch (...) {
        // The rejection is what the user sees; a failed reload changes nothing.
    }
}

// Loads the form, for a new entry when the id is blank and otherwise for an edit. A call during a
// running load is ignored. A failure is not thrown to the caller but kept in m_loadError, which
// canSubmit() looks at.
QCoro::Task<void> ProjectCostEntryController::initialize(QString editId)
{
    if (m_loading) {
        co_return;
    }
    QPointer<ProjectCostEntryController> self(this);
    const QString id = editId.trimmed();
    m_loading = true;
    m_loadError.reset();
    m_formError.reset();
    notifyListeners();

    // The work captures the guarded pointer and the id by value and calls a static method, so it
    // does not depend on this object staying alive.
    std::function<QCoro::Task<void>()> load = [self, id] { return loadForm(self, id); };
    std::exception_ptr failure;
    try {
        if (id.isEmpty()) {
            co_await load();
        } else {
            co_await runEditLoad(self, std::move(load));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // `this` may be deleted by now, so members are touched only past this check.
    if (!self || !self->isAlive()) {
        co_return;
    }
    if (failure) {
        m_loadError = AppError::from(failure);
    }
    // Cleared before the notification, so listeners see the load finished together with its result
    // or error.
    m_loading = false;
    notifyListeners();
}

// Reads in the order the data depends on: capabilities, then the stored entry, whose type decides
// which cost types to ask for, then the lists and attachments. It is static and works through
// `self`, which it checks after the waits.
QCoro::Task<void> ProjectCostEntryController::loadForm(QPointer<ProjectCostEntryController> self, QString id)
{
    const std::shared_ptr<ProjectCostEntryGateway> gateway = self->m_gateway;
    const CostEntryCapabilityLoader load = self->m_loadCapabilities;
    const bool isEdit = !id.isEmpty();
    ErpCapabilitySet capabilities = co_await load(false);
    if (!self || !self->isAlive()) {
        co_return;
    }
    self->m_capabilities = std::move(capabilities);
    // Throws before the stored entry or a list is requested, so a tenant without the capability
    // causes no further reads.
    self->requireCapability();
    // With m_av a new entry starts on bank transfer, but a method already chosen is kept when the
    // form is loaded again.
    if (self->m_av && !isEdit && !self->m_paymentMethod) {
        self->m_paymentMethod = CostPaymentMethod::bankTransfer;
    }
    std::optional<ProjectCostEntrySubmitBo> original;
    if (isEdit) {
        original = co_await gateway->loadForEdit(id);
        if (!self || !self->isAlive()) {
            co_return;
        }
        // Must be set before the cost types are read below, which are requested for m_entryType.
        self->m_entryType = original->entryType;
    }
    // Started together; each is awaited to its end before the first failure counts.
    QCoro::Task<QList<CostEntryTypeOption>> typesRead = gateway->loadCostTypes(self->m_entryType);
    QCoro::Task<QList<CostEntryProjectOption>> projectsRead = gateway->loadProjects();
    std::optional<QCoro::Task<QList<UploadResult>>> attachmentsRead;
    if (original) {
        attachmentsRead.emplace(gateway->loadAttachments(original->attachmentUrl.value_or(QString())));
    }
    std::exception_ptr readFailure;
    QList<CostEntryTypeOption> types = co_await settled(std::move(typesRead), &readFailure);
    QList<CostEntryProjectOption> projects = co_await settled(std::move(projectsRead), &readFailure);
    QList<UploadResult> attachments;
    if (attachmentsRead) {
        attachments = co_await settled(std::move(*attachmentsRead), &readFailure);
    }
    if (!self || !self->isAlive()) {
        co_return;
    }
    // Rethrown before anything is stored, so one failed read leaves both lists and the form's
    // fields as they were.
    if (readFailure) {
        std::rethrow_exception(readFailure);
    }
    // The lists go in first because applyOriginal() looks up the stored type and project in them.
    self->m_costTypes = std::move(types);
    self->m_projects = std::move(projects);
    if (original) {
        // Applied before the move on the next line, which empties the local entry.
        self->applyOriginal(*original, std::move(attachments));
        self->m_original = std::move(original);
        self->notifyListeners();
    }
}

// Lays a stored entry over the form. Choices are matched by id against the lists just loaded, or
// rebuilt from the entry's own values, so an edit can show options that are no longer offered.
void ProjectCostEntryController::applyOriginal(const ProjectCostEntrySubmitBo &original,
                                               QList<UploadResult> attachments)
{
    m_costType.reset();
    for (const CostEntryTypeOption &type : std::as_const(m_costTypes)) {
        if (type.id == original.costType) {
            m_costType = type;
            break;
        }
    }
    if (!m_costType) {
        // A type no longer offered still shows and saves as stored.
        m_costType =
            CostEntryTypeOption{original.costType, original.costType, costEntryTypeCode(original.entryType)};
    }

    // A blank project id leaves m_project untouched. Otherwise the listed project is preferred, as
    // it holds current data, and the snapshot stored with the entry is the fallback.
    const QString projectId = original.projectId.value_or(QString());
    if (!projectId.isEmpty()) {
        m_project.reset();
        for (const CostEntryProjectOption &project : std::as_const(m_projects)) {
            if (project.id == projectId) {
                m_project = project;
                break;
            }
        }
        if (!m_project) {
            m_project = CostEntryProjectOption{projectId,
                                               original.projectNameSnapshot.value_or(QString()),
                                               original.projectNo.value_or(QString()),
                                               original.clientNameSnapshot.value_or(QString()),
                                               original.clientPrincipalSnapshot.value_or(QString()),
                                               original.projectManagerNameSnapshot.value_or(QString())};
        }
    }

    m_paymentMethod = original.paymentMethod;

    // The peer list is not read at this point, so the option is rebuilt from the entry's own name
    // and bank data. The supplier below is treated the same way, with its two unknown fields left
    // unset.
    m_peer.reset();
    if (isPresent(original.peerProfileId)) {
        m_peer = CostEntryPeerOption{*original.peerProfileId, original.peerName.value_or(QString()),
                                     original.bankName.value_or(QString()),
                                     original.bankAccount.value_or(QString())};
    }

    m_supplier.reset();
    if (isPresent(original.supplierId)) {
        m_supplier = CostEntrySupplierOption{*original.supplierId, original.supplierName.value_or(QString()),
                                             std::nullopt,         std::nullopt,
                                             original.bankName,    original.bankAccount};
    }

    m_amount->setText(original.costAmount);
    m_payee->setText(original.payeeName);
    m_bankName->setText(original.bankName.value_or(QString()));
    m_bankAccount->setText(original.bankAccount.value_or(QString()));
    m_remark->setText(original.remark.value_or(QString()));
    // An unreadable stored date is not replaced by today: the save asks for a date instead.
    m_costDate = readBackendDate(original.costDate);
    m_attachments = std::move(attachments);
}

// Switches between project and company payment. Cost types belong to an entry type, so the chosen
// one is cleared and the list read again; the project is dropped only on the way to a company
// payment.
QCoro::Task<void> ProjectCostEntryController::changeEntryType(CostEntryType entryType)
{
    // Refusing a change during a running read keeps the answer for one entry type from landing
    // under the other.
    if (entryType == m_entryType || m_loadingCostTypes) {
        co_return;
    }
    const std::shared_ptr<ProjectCostEntryGateway> gateway = m_gateway;
    m_entryType = entryType;
    m_costType.reset();
    if (entryType == CostEntryType::adminPayment) {
        m_project.reset();
        // A project detail still on its way belongs to the cleared choice.
        m_projectRead.drop();
    }
    const OptionsRead<CostEntryTypeOption> read = [gateway, entryType] {
        return gateway->loadCostTypes(entryType);
    };
    // The last argument empties the list on failure, as the options still in it belong to the
    // previous entry type.
    co_await readOptions(read, &ProjectCostEntryController::m_loadingCostTypes,
                         &ProjectCostEntryController::m_costTypes, true);
}

// Shared course of the option reads. The member pointers name the busy flag and the list to fill,
// so the three callers differ only in these, in the read itself and in whether a failure empties
// the list. A failure becomes the form error and is not thrown.
template <typename Option>
QCoro::Task<void> ProjectCostEntryController::readOptions(OptionsRead<Option> read,
                                                          bool ProjectCostEntryController::*loading,
                                                          QList<Option> ProjectCostEntryController::*options,
                                                          bool emptyOnFailure)
{
    QPointer<ProjectCostEntryController> self(this);
    this->*loading = true;
    m_formError.reset();
    notifyListeners();

    std::exception_ptr failure;
    QList<Option> loaded;
    try {
        loaded = co_await read();
    } catch (...) {
        failure = std::current_exception();
    }
    // The read may end after the form is gone; past this line `this` may be used again.
    if (!self || !self->isAlive()) {
        co_return;
    }
    if (!failure) {
        this->*options = std::move(loaded);
    } else {
        if (emptyOnFailure) {
            (this->*options).clear();
        }
        setFormError(failure);
    }
    // Reset after success and failure alike; the callers refuse to start while the flag is set, so
    // a flag left standing would block later reads.
    this->*loading = false;
    notifyListeners();
}

void ProjectCostEntryController::emptyPayeeAndBank()
{
    m_payee->clear();
    m_bankName->clear();
    m_bankAccount->clear();
}

// The type is stored before the policy is asked, since formPolicy() reads m_costType.
void ProjectCostEntryController::selectCostType(const CostEntryTypeOption &option)
{
    m_costType = option;
    m_formError.reset();
    const CostEntryFormPolicy policy = formPolicy();
    // A reserve loan fixes the method through the policy and starts with no peer, supplier, payee
    // or bank data, so nothing of the previous choice is saved with it. Other types leave these
    // fields alone.
    if (policy.isReserveLoan()) {
        m_paymentMethod = policy.paymentMethod();
        m_peer.reset();
        m_supplier.reset();
        emptyPayeeAndBank();
    }
    notifyListeners();
}

// Shows the picked option at once and replaces it with the full detail when that arrives. The
// stamp ties an answer to its choice: after picking A and then B, a late answer for A does not
// count and B stays.
QCoro::Task<void> ProjectCostEntryController::selectProject(CostEntryProjectOption option)
{
    QPointer<ProjectCostEntryController> self(this);
    const std::shared_ptr<ProjectCostEntryGateway> gateway = m_gateway;
    const quint64 stamp = m_projectRead.start();
    m_project = option;
    m_formError.reset();
    notifyListeners();

    const QString id = option.id;
    QCoro::Task<bool> read =
        m_projectRead.await(self.data(), stamp, [gateway, id] { return gateway->loadProject(id); });
    const bool counts = co_await std::move(read);
    if (!self || !self->isAlive()) {
        co_return;
    }
    // With m_av a project whose detail could not be read is dropped, so validation asks for one
    // again; there the body takes its snapshot from m_project. Without it the picked option stays,
    // and the error is shown in both cases.
    if (counts && m_projectRead.failure()) {
        if (m_av) {
            m_project.reset();
        }
        setFormError(m_projectRead.failure());
    } else if (counts) {
        m_project = m_projectRead.take();
    }
    notifyListeners();
}

// Changes the method and clears what belonged to the old one, then reads the peers or suppliers if
// the new method needs them and none are loaded. Methods the policy does not allow are ignored.
// Going from credit to cash with supplier "S1" drops the supplier, empties the bank fields and
// clears a payee that still reads "S1"; a payee retyped as "X" stays.
QCoro::Task<void> ProjectCostEntryController::selectPaymentMethod(CostPaymentMethod method)
{
    if (!formPolicy().allowsPaymentMethod(method)) {
        co_return;
    }
    QPointer<ProjectCostEntryController> self(this);
    // Taken before m_paymentMethod changes, so the clearing below can compare the old method in
    // force with the new one.
    const std::optional<CostPaymentMethod> before = paymentMethod();
    // Payee and bank data filled in from a peer mean nothing under another method and the other
    // way round, so they go on entering and on leaving peerCompany.
    if (m_av && before != method &&
        (method == CostPaymentMethod::peerCompany || before == CostPaymentMethod::peerCompany)) {
        m_peer.reset();
        emptyPayeeAndBank();
    }
    // Remembered before the supplier is reset, as the comparison with the payee below still needs
    // the name.
    const std::optional<QString> supplierName =
        m_supplier ? std::optional<QString>(m_supplier->partnerName) : std::nullopt;
    m_paymentMethod = method;
    m_formError.reset();
    const std::optional<CostPaymentMethod> now = paymentMethod();
    if (now != CostPaymentMethod::credit) {
        m_supplier.reset();
        // A payee the user typed stays; only the supplier's name filled in goes.
        if (supplierName && m_payee->text().trimmed() == *supplierName) {
            m_payee->clear();
        }
        if (before == CostPaymentMethod::credit) {
            m_bankName->clear();
            m_bankAccount->clear();
        }
    }
    notifyListeners();

    if (m_av && method == CostPaymentMethod::peerCompany && m_peers.isEmpty()) {
        co_await loadPeers();
        if (!self || !self->isAlive()) {
            co_return;
        }
    }
    // Tests the method in force after the change, not the one asked for, so the suppliers are read
    // only when the policy really settled on credit.
    if (now == CostPaymentMethod::credit && m_suppliers.isEmpty()) {
        co_await loadSuppliers();
    }
}

// Overwrites payee and bank fields with the supplier's. Missing bank data empties the fields, so
// those of a supplier chosen before cannot remain.
void ProjectCostEntryController::selectSupplier(const CostEntrySupplierOption &option)
{
    m_supplier = option;
    m_payee->setText(option.partnerName);
    m_bankName->setText(option.bankName.value_or(QString()).trimmed());
    m_bankAccount->setText(option.bankAccount.value_or(QString()).trimmed());
    m_formError.reset();
    notifyListeners();
}

// Ignored unless the peer company method is in force, because a late choice would otherwise
// overwrite the payee and bank data of another method.
void ProjectCostEntryController::selectPeer(const CostEntryPeerOption &option)
{
    if (!m_av || paymentMethod() != CostPaymentMethod::peerCompany) {
        return;
    }
    m_peer = option;
    m_payee->setText(option.customerShortName);
    m_bankName->setText(option.bankName);
    m_bankAccount->setText(option.bankAccount);
    notifyListeners();
}

void ProjectCostEntryController::setCostDate(const QDate &date)
{
    m_costDate = QDateTime(date, QTime(0, 0));
    notifyListeners();
}

void ProjectCostEntryController::setAttachments(QList<UploadResult> attachments)
{
    m_attachments = std::move(attachments);
    notifyListeners();
}

// A call during a running read does nothing. On failure the old list stays, since suppliers do not
// depend on the entry type.
QCoro::Task<void> ProjectCostEntryController::loadSuppliers()
{
    if (m_loadingSuppliers) {
        co_return;
    }
    const std::shared_ptr<ProjectCostEntryGateway> gateway = m_gateway;
    const OptionsRead<CostEntrySupplierOption> read = [gateway] { return gateway->loadSuppliers(QString()); };
    co_await readOptions(read, &ProjectCostEntryController::m_loadingSuppliers,
                         &ProjectCostEntryController::m_suppliers, false);
}

QCoro::Task<void> ProjectCostEntryController::loadPeers()
{
    if (!m_av || m_loadingPeers) {
        co_return;
    }
    // Not every gateway can list peers, so the cast may give null; that is dealt with inside the
    // read.
    const std::shared_ptr<CostEntryPeerGateway> peers =
        std::dynamic_pointer_cast<CostEntryPeerGateway>(m_gateway);
    // Throwing in here and not before it lets readOptions() turn the missing gateway into the form
    // error. The lambda is a coroutine that uses its capture, so the function object must outlive
    // the wait; `read` stays in this frame until then.
    const OptionsRead<CostEntryPeerOption> read = [peers]() -> QCoro::Task<QList<CostEntryPeerOption>> {
        if (!peers) {
            throw StateError(QStringLiteral("同行公司需要 AV 成本录入网关"));
        }
        return peers->loadPeers();
    };
    co_await readOptions(read, &ProjectCostEntryController::m_loadingPeers,
                         &ProjectCostEntryController::m_peers, false);
}

// Uploads the attachments still pending and then builds the body, in that order because the body
// lists the ids the uploads yield. The texts and choices are read after the wait, as they stand
// then.
QCoro::Task<ProjectCostEntrySubmitBo> ProjectCostEntryController::buildBody()
{
    QPointer<ProjectCostEntryController> self(this);
    const std::shared_ptr<ProjectCostEntryGateway> gateway = m_gateway;
    AttachmentUploader uploader = [gateway](UploadResult entry) {
        return gateway->uploadAttachment(entry.localPath.trimmed(), entry.name);
    };
    // Stores the entries reported while uploading, so the progress they record is kept if a later
    // upload fails.
    AttachmentsChanged keep = [self](const QList<UploadResult> &entries) {
        if (self && self->isAlive()) {
            self->setAttachments(entries);
        }
    };
    QList<UploadResult> uploaded =
        co_await uploadPendingAttachments(m_attachments, std::move(uploader), std::move(keep));
    // There is no body to return for a form that is gone, so this throws; uploadAndSave() relies
    // on it and uses its members afterwards without a check of its own.
    if (!self || !self->isAlive()) {
        throw StateError(QStringLiteral("成本录入表单已关闭"));
    }
    m_attachments = std::move(uploaded);
    co_return bodyForAttachments(m_attachments);
}

// Runs the two phases of a save and lets failures pass to save(). `stored` chooses between
// updating the loaded entry and creating a new one.
QCoro::Task<void> ProjectCostEntryController::uploadAndSave(bool stored)
{
    m_formError.reset();
    beginFormSubmit(FormSubmitPhase::uploading);
    // Checked ahead of buildBody(), so a tenant without the capability uploads no files.
    requireCapability();
    const std::shared_ptr<ProjectCostEntryGateway> gateway = m_gateway;
    ProjectCostEntrySubmitBo body = co_await buildBody();
    // buildBody throws once the form is gone, so it is still here.
    beginFormSubmit(FormSubmitPhase::saving);
    if (stored) {
        co_await gateway->update(std::move(body));
    } else {
        co_await gateway->create(std::move(body));
    }
}

// Wraps uploadAndSave() to record its failure in the form before passing it on.
QCoro::Task<void> ProjectCostEntryController::save(QPointer<ProjectCostEntryController> self, bool stored)
{
    // The exception is carried out of the handler because C++ does not allow co_await inside one,
    // and the capability reload below needs it.
    std::exception_ptr failure;
    try {
        co_await self->uploadAndSave(stored);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    // The failure is the form error too; a new entry the tenant may no longer make reads the
    // capabilities again, so the next try is refused at once.
    if (self && self->isAlive()) {
        self->m_formError = AppError::from(failure);
        if (!stored && self->m_formError->message.contains(missingCapabilityMessage)) {
            co_await self->refreshCapabilitiesAfterRejection();
        }
    }
    // Thrown on even when the form is gone, so the submission that runs this work learns that it
    // failed.
    std::rethrow_exception(failure);
}

// Saves a new entry and answers whether it worked. A call that may not submit returns false
// without touching the form error, while a failed validation sets it.
QCoro::Task<bool> ProjectCostEntryController::submit()
{
    if (isFormSubmitting() || !canSubmit()) {
        co_return false;
    }
    QPointer<ProjectCostEntryController> self(this);
    beginFormSubmit(FormSubmitPhase::validating);
    if (const std::optional<QString> message = validate()) {
        m_formError = businessError(*message);
        // Ends the submission begun above with the same error the form shows, so its state does
        // not stay at validating.
        failFormSubmit(std::make_exception_ptr(*m_formError));
        co_return false;
    }
    std::function<QCoro::Task<void>()> work = [self] { return save(self, false); };
    co_return co_await answered(runSave(self, std::move(work)));
}

// Updates the stored entry ahead of a resubmission. Unlike submit(), it throws for a running save,
// an invalid form or a failed update, so the caller goes on only when the entry has really been
// saved.
QCoro::Task<void> ProjectCostEntryController::updateForResubmit()
{
    if (isFormSubmitting()) {
        throw ApiException(QStringLiteral("正在保存，请勿重复提交"));
    }
    QPointer<ProjectCostEntryController> self(this);
    beginFormSubmit(FormSubmitPhase::validating);
    if (const std::optional<QString> message = validate()) {
        const std::exception_ptr refused = std::make_exception_ptr(ApiException(*message));
        failFormSubmit(refused);
        std::rethrow_exception(refused);
    }
    std::function<QCoro::Task<void>()> work = [self] { return save(self, true); };
    co_await runSave(self, std::move(work));
}

// Disposes the text fields before the base class. They are held by guarded pointers, so one
// already deleted is null and is skipped.
void ProjectCostEntryController::dispose()
{
    for (FormTextField *field :
         {m_amount.data(), m_payee.data(), m_bankName.data(), m_bankAccount.data(), m_remark.data()}) {
        if (field) {
            field->dispose();
        }
    }
    ChangeNotifier::dispose();
}
