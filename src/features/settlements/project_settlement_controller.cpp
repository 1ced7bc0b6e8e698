/*
 * Drives one settlement form over a gateway: it settles which costs the tenant types or receives,
 * loads the lists and the chosen project's figures, reads a stored settlement for editing, and
 * builds and saves the payload. initialize comes first, because the mode and bonus checks
 * elsewhere read m_capability, which starts from the empty set. Coroutines that return to the
 * controller after a wait hold a QPointer to it and test that before touching members. They keep
 * the gateway or loader in a local, so a request can outlive the form. A save takes the payload
 * through the uploads to the create or update call.
 */
#include "features/settlements/project_settlement_controller.h"

#include "core/tenant/management_capability_coordinator.h"
#include "features/settlements/project_settlement_repository.h"

namespace {

using SettlementFormController = ProjectSettlementController;

// Thrown by loadCostDetail when the project selection changed, or the controller was disposed,
// while the lines were being fetched.
const QString staleCostDetail = QStringLiteral("项目已切换，请重新查看成本明细");

bool isAutomatic(SettlementCostMode mode)
{
    return mode == SettlementCostMode::automatic;
}

// Not the opposite of isAutomatic: a hidden kind is neither, so a new branch must test for the
// mode it means.
bool isManual(SettlementCostMode mode)
{
    return mode == SettlementCostMode::manual;
}

// A task that finishes at once. The save lambdas below are plain functions returning a task, so
// they need one to hand back when the controller is already gone.
QCoro::Task<void> nothingToSave()
{
    co_return;
}

// One kind's pending files uploaded when `upload`, else the list as it is.
QCoro::Task<QList<UploadResult>> preparedFiles(bool upload, QList<UploadResult> files,
                                               std::shared_ptr<ProjectSettlementGateway> gateway,
                                               AttachmentsChanged onChanged)
{
    // Without an upload the list passes through untouched, and attachFiles still takes its ids
    // from it, so files of a kind the tenant does not type are not dropped from the payload here.
    if (!upload) {
        co_return files;
    }
    // The uploader owns a share of the gateway, which keeps it alive for as long as any upload may
    // still call it.
    const AttachmentUploader uploader = [gateway](UploadResult entry) {
        return gateway->uploadAttachment(entry.localPath.trimmed(), entry.name);
    };
    co_return co_await uploadPendingAttachments(std::move(files), uploader, std::move(onChanged));
}

// Works on copies alone and never touches the controller, so it can run to its end after the form
// is closed. The three kinds go one after another; a failure in one throws before the next starts,
// and no payload is returned.
QCoro::Task<SettlementSubmitBo> attachFiles(SettlementSubmitBo bo, SettlementCapability capability,
                                            std::shared_ptr<ProjectSettlementGateway> gateway,
                                            QList<UploadResult> labor, QList<UploadResult> material,
                                            QList<UploadResult> other, AttachmentsChanged onLabor,
                                            AttachmentsChanged onMaterial, AttachmentsChanged onOther)
{
    const QList<UploadResult> laborFiles =
        co_await preparedFiles(isManual(capability.laborCost), std::move(labor), gateway, std::move(onLabor));
    const QList<UploadResult> materialFiles = co_await preparedFiles(
        isManual(capability.materialCost), std::move(material), gateway, std::move(onMaterial));
    const QList<UploadResult> otherFiles =
        co_await preparedFiles(capability.manualSettlement, std::move(other), gateway, std::move(onOther));
    co_return bo.copyWith(uploadedAttachmentIds(laborFiles), uploadedAttachmentIds(materialFiles),
                          uploadedAttachmentIds(otherFiles));
}

} // namespace

// An empty gateway or loader is replaced by its default, so both members can be called without a
// null check. The capability starts from the empty set and is replaced only by initialize.
ProjectSettlementController::ProjectSettlementController(bool av,
                                                         std::shared_ptr<ProjectSettlementGateway> gateway,
                                                         SettlementCapabilityLoader capabilityLoader,
                                                         QObject *parent)
    : ChangeNotifier(parent)
    , m_av(av)
    , m_gateway(gateway ? std::move(gateway) : std::make_shared<ProjectSettlementRepository>())
    , m_capabilityLoader(capabilityLoader ? std::move(capabilityLoader)
                                          : SettlementCapabilityLoader(loadManagementCapabilities))
    , m_capability(SettlementCapability::from(ErpCapabilitySet::empty()))
{}

ProjectSettlementController::~ProjectSettlementController() = default;

QCoro::Task<ErpCapabilitySet> ProjectSettlementController::loadManagementCapabilities(bool force)
{
    co_return co_await ManagementCapabilityCoordinatorHolder::instance().ensureLoaded(force);
}

// Joins the submit state to the controller's own notifications, so one listener hears both.
void ProjectSettlementController::notifyFormStateListeners()
{
    notifyListeners();
}

void ProjectSettlementController::dispose()
{
    ChangeNotifier::dispose();
}

QCoro::Task<void> ProjectSettlementController::initialize(bool force)
{
    // Nothing suspends between this test and setting the flag, and the flag is set before
    // listeners are told, so a listener that calls initialize again returns here.
    if (m_initializing) {
        co_return;
    }
    QPointer<SettlementFormController> self(this);
    m_initializing = true;
    m_initializationError.reset();
    notifyListeners();
    // Copied to a local because the member would be destroyed with the controller while the load
    // is still suspended.
    const SettlementCapabilityLoader load = m_capabilityLoader;
    std::exception_ptr failure;
    try {
        const ErpCapabilitySet codes = co_await load(force);
        if (!self) {
            co_return;
        }
        // Assigned only after the load succeeded, which is why a failed load leaves the earlier
        // modes in force. It must precede the ratio loads, since both of them check m_capability
        // before asking.
        m_capability = SettlementCapability::from(codes, m_av);
        if (m_capability.performanceBonus) {
            co_await loadBonusRateOptions(force);
            if (!self) {
                co_return;
            }
        } else {
            // A reload may have taken the bonus part away, so rates from the earlier capability
            // must not linger.
            m_bonusRates.clear();
        }
        if (m_capability.allocatedCost == SettlementCostMode::hidden) {
            m_allocatedRates.clear();
        } else {
            // A failed ratio request does not land in the catch below: loadRatios keeps it in that
            // list's own error text. A list already being loaded elsewhere is not waited for
            // either, as loadRatios then returns at once.
            co_await loadAllocatedRateOptions(force);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Covers the wait just above as well as a loader that threw after the controller was
    // destroyed; no member may be written before this test.
    if (!self) {
        co_return;
    }
    if (failure) {
        m_initializationError = AppError::from(failure);
    }
    m_initializing = false;
    notifyListeners();
}

QCoro::Task<void> ProjectSettlementController::loadProjectOptions(bool force)
{
    // An empty list counts as not loaded, so a service that answered with no projects is asked
    // again on the next call.
    if (m_loadingProjects || (!force && !m_projects.isEmpty())) {
        co_return;
    }
    QPointer<SettlementFormController> self(this);
    m_loadingProjects = true;
    m_projectError.reset();
    notifyListeners();
    const std::shared_ptr<ProjectSettlementGateway> gateway = m_gateway;
    std::exception_ptr failure;
    // The reply goes into a local first, so the held list is replaced only once the controller is
    // known to be alive and the request succeeded.
    QList<SettlementProjectVo> projects;
    try {
        projects = co_await gateway->getProjectOptions();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        m_projectError = AppError::messageOf(failure);
    } else {
        m_projects = std::move(projects);
    }
    m_loadingProjects = false;
    notifyListeners();
}

QCoro::Task<void> ProjectSettlementController::loadUserOptions(bool force)
{
    // Without the bonus part no request is sent, even with `force`, and a list already held is
    // left as it is.
    if (!m_capability.performanceBonus || m_loadingUsers || (!force && !m_users.isEmpty())) {
        co_return;
    }
    QPointer<SettlementFormController> self(this);
    m_loadingUsers = true;
    m_userError.reset();
    notifyListeners();
    const std::shared_ptr<ProjectSettlementGateway> gateway = m_gateway;
    std::exception_ptr failure;
    QList<SystemUserVo> users;
    try {
        users = co_await gateway->getUserOptions();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        m_userError = AppError::messageOf(failure);
    } else {
        m_users = std::move(users);
    }
    m_loadingUsers = false;
    notifyListeners();
}

QCoro::Task<void> ProjectSettlementController::loadBonusRateOptions(bool force)
{
    if (!m_capability.performanceBonus) {
        co_return;
    }
    co_await loadRatios(
        force, &ProjectSettlementGateway::getBonusRateOptions, &SettlementFormController::m_bonusRates,
        &SettlementFormController::m_loadingBonusRates, &SettlementFormController::m_bonusRateError);
}

QCoro::Task<void> ProjectSettlementController::loadAllocatedRateOptions(bool force)
{
    if (m_capability.allocatedCost == SettlementCostMode::hidden) {
        co_return;
    }
    co_await loadRatios(force, &ProjectSettlementGateway::getAllocatedExpenseRateOptions,
                        &SettlementFormController::m_allocatedRates,
                        &SettlementFormController::m_loadingAllocatedRates,
                        &SettlementFormController::m_allocatedRateError);
}

// One loading routine for both ratio lists. The pointers to members pick the gateway call, the
// list, its loading flag and its error, so all of them must belong to the same list: mixing them
// would, for example, show the allocated rates' failure beside the bonus rates.
QCoro::Task<void> ProjectSettlementController::loadRatios(bool force, RatioRead read, RatioList list,
                                                          Flag loading, Error error)
{
    if (this->*loading || (!force && !(this->*list).isEmpty())) {
        co_return;
    }
    QPointer<SettlementFormController> self(this);
    this->*loading = true;
    (this->*error).reset();
    notifyListeners();
    const std::shared_ptr<ProjectSettlementGateway> gateway = m_gateway;
    std::exception_ptr failure;
    QList<RatioVo> ratios;
    try {
        // Calls the chosen read on the local gateway, not on m_gateway, which may be gone by the
        // time the request ends.
        ratios = co_await ((*gateway).*read)();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        this->*error = AppError::messageOf(failure);
    } else {
        this->*list = std::move(ratios);
    }
    this->*loading = false;
    notifyListeners();
}

QCoro::Task<void> ProjectSettlementController::loadProjectDetail(SettlementProjectVo project)
{
    QPointer<SettlementFormController> self(this);
    // Each call takes a new stamp, which outdates the earlier ones. Choose project A and then B:
    // A's late reply finds its stamp no longer current and returns without a change or a
    // notification, leaving the loading state to B's request.
    const quint64 stamp = m_detail.start();
    // Cleared before the request, so the former project's figures and cost lines are never shown
    // beside the new choice, not even when its detail fails to load.
    m_laborCost = m_materialCost = m_paymentAmount = m_reimbursementAmount = m_costEntryAmount = Decimal();
    m_costDetails.clear();
    notifyListeners();
    const std::shared_ptr<ProjectSettlementGateway> gateway = m_gateway;
    const QString projectId = project.projectId;
    std::optional<ProjectSettlementDetailVo> detail;
    std::exception_ptr failure;
    try {
        detail = co_await gateway->getProjectDetail(projectId);
    } catch (...) {
        failure = std::current_exception();
    }
    // A reply after the disposal is still kept; nobody hears of it then.
    if (!self || !m_detail.isCurrent(stamp)) {
        co_return;
    }
    if (!detail) {
        m_detail.finishFailed(failure);
    } else {
        // Only automatic kinds take the service's figure. If labor is manual and the service
        // reports 500, laborCost() still gives 0, and the typed amount reaches the payload through
        // buildSubmitBo. The modes are those in force when the reply arrives; a later initialize
        // does not recompute the figures.
        const auto figure = [](SettlementCostMode mode, const Decimal &value) {
            return isAutomatic(mode) ? value : Decimal();
        };
        m_laborCost = figure(m_capability.laborCost, detail->laborCost);
        m_materialCost = figure(m_capability.materialCost, detail->materialCost);
        m_paymentAmount = figure(m_capability.paymentAmount, detail->paymentAmount);
        m_reimbursementAmount = figure(m_capability.reimbursementAmount, detail->reimbursementAmount);
        m_costEntryAmount = figure(m_capability.costEntryAmount, detail->costEntryAmount);
        // Comes last because it moves the detail away; the figures above have to be read from it
        // before.
        m_detail.finish(std::move(*detail));
    }
    notifyListeners();
}

QCoro::Task<QList<CostDetailVo>> ProjectSettlementController::loadCostDetail(QString projectId,
                                                                             QString costType)
{
    QPointer<SettlementFormController> self(this);
    // Notes the current selection without starting a new one, so opening cost lines does not
    // outdate a detail still loading. The stamp tells only whether the selection changed since
    // this call; projectId is not compared with the selected project.
    const quint64 request = m_detail.latest();
    // Project "12" with type "labor" is kept under "12:labor". Only finished replies are stored,
    // so two calls for the same key made at the same time both go to the service.
    const QString key = projectId + QLatin1Char(':') + costType;
    const auto cached = m_costDetails.constFind(key);
    if (cached != m_costDetails.cend()) {
        co_return *cached;
    }
    notifyListeners();
    const std::shared_ptr<ProjectSettlementGateway> gateway = m_gateway;
    std::exception_ptr failure;
    QList<CostDetailVo> lines;
    try {
        lines = co_await gateway->getCostDetail(projectId, costType);
    } catch (...) {
        failure = std::current_exception();
    }
    // The order matters: a destroyed controller makes `self` null and m_detail is then not read.
    const bool current = self && m_detail.isCurrent(request);
    // A failure is thrown on even when the selection has changed, but listeners are told only
    // while it is current. Nothing is cached for it, so the next call asks again.
    if (failure) {
        if (current) {
            notifyListeners();
        }
        std::rethrow_exception(failure);
    }
    // Must stand before the insert: loadProjectDetail has already emptied the cache for the new
    // project, and an old reply would put the former project's lines back. isDisposed() is reached
    // only when the controller still exists.
    if (!current || isDisposed()) {
        throw StateError(staleCostDetail);
    }
    m_costDetails.insert(key, lines);
    notifyListeners();
    co_return lines;
}

QCoro::Task<SettlementResubmitData>
ProjectSettlementController::readForEdit(QPointer<ProjectSettlementController> self,
                                         std::shared_ptr<ProjectSettlementGateway> gateway,
                                         QString settlementId)
{
    SettlementResubmitData data;
    // Has to finish first, because the three listings take their file ids from this settlement. If
    // it throws, no listing starts and m_loaded keeps its earlier value.
    data.bo = co_await gateway->getSettlement(std::move(settlementId));
    if (self) {
        // Kept even when a listing fails: the payload draws on it.
        self->m_loaded = data.bo;
    }
    // QCoro tasks start when they are created, so the three listings run side by side and the
    // awaits below only collect them. Awaiting each one where it is created would make them run in
    // turn.
    QCoro::Task<QList<UploadResult>> labor =
        gateway->loadAttachments(data.bo.laborAttachmentUrl.value_or(QString()));
    QCoro::Task<QList<UploadResult>> material =
        gateway->loadAttachments(data.bo.materialAttachmentUrl.value_or(QString()));
    QCoro::Task<QList<UploadResult>> other =
        gateway->loadAttachments(data.bo.otherAttachmentUrl.value_or(QString()));
    // Each listing is awaited in its own try, so one failure does not leave the others unattended.
    // The first failure in the order labor, material, other is the one thrown, whichever came
    // first in time: if material and other both fail, the caller gets material's.
    std::exception_ptr failure;
    try {
        data.laborAttachments = co_await labor;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        data.materialAttachments = co_await material;
    } catch (...) {
        failure = failure ? failure : std::current_exception();
    }
    try {
        data.otherAttachments = co_await other;
    } catch (...) {
        failure = failure ? failure : std::current_exception();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return data;
}

QCoro::Task<SettlementResubmitData> ProjectSettlementController::loadForEdit(QString settlementId)
{
    QPointer<SettlementFormController> self(this);
    const std::shared_ptr<ProjectSettlementGateway> gateway = m_gateway;
    // Nothing is requested until runEditLoad calls this. The lambda only passes copies on to the
    // static readForEdit, whose own frame then holds them, so the read depends neither on the
    // lambda nor on the controller staying alive.
    const std::function<QCoro::Task<SettlementResubmitData>()> load = [self, gateway, settlementId] {
        return readForEdit(self, gateway, settlementId);
    };
    co_return co_await runEditLoad<SettlementFormController, SettlementResubmitData>(self, load);
}

SettlementSubmitBo ProjectSettlementController::buildSubmitBo(const SettlementDraftValues &values) const
{
    SettlementSubmitBo bo;
    // The id marks the payload as an edit. Nothing resets m_loaded, so after an edit load this
    // controller's payloads carry that settlement's id until another one is loaded.
    if (m_loaded) {
        bo.settlementId = m_loaded->settlementId;
    }
    bo.projectId = values.projectId;
    bo.finalReceivableAmount = values.finalReceivableAmount;
    bo.settlementDate = values.settlementDate;
    bo.remark = values.remark;
    // Only typed kinds are filled in. For an automatic or hidden kind the draft's amount is
    // ignored and the field stays as a new payload has it.
    if (isManual(m_capability.laborCost)) {
        bo.laborCost = values.laborCost;
    }
    if (isManual(m_capability.materialCost)) {
        bo.materialCost = values.materialCost;
    }
    if (isManual(m_capability.otherCost)) {
        bo.otherCost = values.otherCost;
    }
    if (m_capability.performanceBonus) {
        bo.bonusRate = values.bonusRate;
        // The rate goes along whenever the bonus part is on, but the split only with a total above
        // zero: a total of 0 sends the rate and no lines.
        if (values.bonusTotal > Decimal()) {
            bo.bonusItems = values.bonusItems;
        }
    }
    // Sent also when the kind is hidden (then 0); the av save drops it there.
    bo.allocatedCost = values.allocatedCost;
    // A new settlement leaves these fields unset; an edit hands back what was read from the store.
    // The attachment ids are not set here but later, by withAttachments.
    if (m_loaded) {
        bo.projectNo = m_loaded->projectNo;
        bo.projectNameSnapshot = m_loaded->projectNameSnapshot;
        bo.clientNameSnapshot = m_loaded->clientNameSnapshot;
        bo.clientPrincipalSnapshot = m_loaded->clientPrincipalSnapshot;
        bo.projectManagerId = m_loaded->projectManagerId;
        bo.projectManagerNameSnapshot = m_loaded->projectManagerNameSnapshot;
        bo.status = m_loaded->status;
        bo.approveStatus = m_loaded->approveStatus;
    }
    return bo;
}

QCoro::Task<SettlementSubmitBo> ProjectSettlementController::withAttachments(
    SettlementSubmitBo bo, QList<UploadResult> labor, QList<UploadResult> material, QList<UploadResult> other,
    AttachmentsChanged onLabor, AttachmentsChanged onMaterial, AttachmentsChanged onOther)
{
    // Not a coroutine itself: the modes and the gateway are copied at the call, so an initialize
    // that ends during the uploads does not change which kinds are uploaded.
    return attachFiles(std::move(bo), m_capability, m_gateway, std::move(labor), std::move(material),
                       std::move(other), std::move(onLabor), std::move(onMaterial), std::move(onOther));
}

QCoro::Task<void> ProjectSettlementController::uploadAndSave(SettlementSubmitBo bo, QList<UploadResult> labor,
                                                             QList<UploadResult> material,
                                                             QList<UploadResult> other, bool update)
{
    QPointer<SettlementFormController> self(this);
    const std::shared_ptr<ProjectSettlementGateway> gateway = m_gateway;
    // A failed upload throws from here, so neither the create nor the update is sent with files
    // missing.
    const SettlementSubmitBo sent =
        co_await withAttachments(std::move(bo), std::move(labor), std::move(material), std::move(other));
    // Only the phase shown needs the controller. If it was destroyed during the uploads, the save
    // below is still sent through the local gateway.
    if (self) {
        beginFormSubmit(FormSubmitPhase::saving);
    }
    if (update) {
        co_await gateway->updateSettlement(sent);
    } else {
        co_await gateway->submitSettlement(sent);
    }
}

QCoro::Task<bool> ProjectSettlementController::submit(SettlementSubmitBo bo, QList<UploadResult> labor,
                                                      QList<UploadResult> material, QList<UploadResult> other)
{
    // Claims the submit state before anything is sent, so a second press during a running save
    // gets false and no second settlement is created.
    if (!tryBeginFormSubmit(FormSubmitPhase::uploading)) {
        co_return false;
    }
    QPointer<SettlementFormController> self(this);
    // Holds its own copies of the payload and lists, so the work does not depend on this call's
    // arguments. `self` is tested when the lambda runs, not when it is made.
    const std::function<QCoro::Task<void>()> save = [self, bo, labor, material,
                                                     other]() -> QCoro::Task<void> {
        if (!self) {
            return nothingToSave();
        }
        return self->uploadAndSave(bo, labor, material, other, false);
    };
    // answered turns the outcome into the bool: a failed save gives false here, whereas
    // updateForResubmit lets the exception through.
    co_return co_await answered(
        runSave<SettlementFormController, void>(self, save, FormSubmitPhase::uploading));
}

QCoro::Task<void> ProjectSettlementController::updateForResubmit(SettlementSubmitBo bo,
                                                                 QList<UploadResult> labor,
                                                                 QList<UploadResult> material,
                                                                 QList<UploadResult> other)
{
    // Shares the submit state with submit, so a create and an update cannot overlap. With no
    // result to return, a refusal has to be thrown, or the caller would take it for a finished
    // save.
    if (!tryBeginFormSubmit(FormSubmitPhase::uploading)) {
        throw StateError(QStringLiteral("正在保存"));
    }
    QPointer<SettlementFormController> self(this);
    const std::function<QCoro::Task<void>()> save = [self, bo, labor, material,
                                                     other]() -> QCoro::Task<void> {
        if (!self) {
            return nothingToSave();
        }
        return self->uploadAndSave(bo, labor, material, other, true);
    };
    // Awaited without answered, so a failed upload or update reaches the caller as an exception.
    co_await runSave<SettlementFormController, void>(self, save, FormSubmitPhase::uploading);
}
