/*
 * Loads the choices for the inbound and outbound forms, builds request bodies from their rows, and
 * reads and saves applications through a MaterialIssueRepository. The public methods hand the work
 * to coroutines that may finish after the controller is gone, so these hold their own shared_ptr
 * to the repository or project source. Code that writes results back tests a QPointer and
 * isDisposed() after its wait. A save runs from a submit or update method through runWarehouseSave
 * into warehouseSaveWork, with BusinessFormStateMixin keeping its state. Option loads and form
 * state reach listeners through the same notifyListeners().
 */
#include "features/material_issues/warehouse_in_controller.h"

#include "core/async/completed_task.h"
#include "core/errors.h"
#include "features/material_issues/material_issue_repository.h"
#include "features/projects/project_selector.h"

#include <QtCore/QPointer>

namespace {

const QString inboundType = QStringLiteral("inbound");
const QString outboundType = QStringLiteral("outbound");

// Makes blank and missing text the same for a request: "  shelf 3 " gives "shelf 3", while "   "
// and nullopt both give nullopt.
std::optional<QString> trimmedOrAbsent(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text->trimmed();
}

// A request line per row of a quantity above 0, priced by the material's `price`, its total the exact
// product; no identity or states.
template <typename Material>
MaterialIssueBo requestBody(const DesktopWarehouseProject &project, const WarehouseApplicant &applicant,
                            const QString &operationType, const QList<WarehouseBuildLine<Material>> &lines,
                            Decimal Material::*price, const std::optional<QString> &remark)
{
    MaterialIssueBo bo;
    bo.projectId = project.projectId;
    bo.projectNo = project.projectNo;
    bo.projectNameSnapshot = project.projectName;
    bo.clientNameSnapshot = project.clientName;
    bo.clientPrincipalSnapshot = project.clientPrincipal;
    bo.projectManagerId = project.projectManagerId;
    bo.projectManagerNameSnapshot = project.projectManagerName;
    bo.operationType = operationType;
    bo.deptName = applicant.departmentName;
    bo.createByName = applicant.name;
    bo.remark = trimmedOrAbsent(remark);
    for (const WarehouseBuildLine<Material> &line : lines) {
        // Rows of 0 or less are dropped, not refused, so a body can end up with no items. Of the
        // quantities 0, -1 and 3 only the last becomes an item.
        if (line.quantity.signum() <= 0) {
            continue;
        }
        MaterialIssueItemBo item;
        item.materialId = line.material.materialId;
        item.materialName = line.material.materialName;
        item.unitName = line.material.unitName;
        item.materialType = line.material.materialType;
        item.quantity = line.quantity;
        // `price` points to the Decimal field to read, which lets one template serve both record
        // types. A quantity of 3 at a price of 2.5 gives a total of 7.5.
        item.unitPrice = line.material.*price;
        item.totalAmount = item.quantity * item.unitPrice;
        item.remark = trimmedOrAbsent(line.remark);
        bo.items.append(item);
    }
    return bo;
}

QCoro::Task<MaterialIssueBo> readEditable(std::shared_ptr<MaterialIssueRepository> repository,
                                          QString issueId, QString operationType)
{
    MaterialIssueBo bo = co_await repository->loadForEdit(std::move(issueId));
    // The kind is known only from the loaded record, so this test has to follow the wait. On a
    // mismatch the error goes to whoever awaits the load and no body is returned.
    if (bo.operationType != operationType) {
        throw StateError(QStringLiteral("当前申请不是") +
                         (operationType == inboundType ? QStringLiteral("入库") : QStringLiteral("出库")) +
                         QStringLiteral("类型"));
    }
    co_return bo;
}

QCoro::Task<MaterialIssueBo> runWarehouseEditLoad(QPointer<WarehouseInController> self,
                                                  std::shared_ptr<MaterialIssueRepository> repository,
                                                  QString issueId, QString operationType)
{
    // The lambda is not a coroutine itself: it calls readEditable, whose by-value parameters live
    // in that coroutine's own frame. The captures of a coroutine lambda would be lost with the
    // closure while the load still waits.
    std::function<QCoro::Task<MaterialIssueBo>()> load = [repository, issueId, operationType] {
        return readEditable(repository, issueId, operationType);
    };
    co_return co_await BusinessFormStateMixin::runEditLoad<WarehouseInController, MaterialIssueBo>(
        self, std::move(load));
}

// The preview (when asked) and the save of a running submit.
QCoro::Task<void> warehouseSaveWork(QPointer<WarehouseInController> self,
                                    std::shared_ptr<MaterialIssueRepository> repository, MaterialIssueBo bo,
                                    bool preview, bool existing)
{
    if (preview) {
        // `bo` is passed without a move because the save below still needs it.
        const StockPreviewResult result = co_await repository->previewStock(bo);
        // The form may close while the preview is out. Throwing here ends the work before anything
        // is written and keeps the later use of `self` from a dead pointer.
        if (!self || self->isDisposed()) {
            throw StateError(QStringLiteral("表单已关闭，未保存"));
        }
        // One failing row stops the whole save, and the message names the first such row.
        if (!result.isAllOk()) {
            throw ApiException(
                warehouseStockShortageText(result.firstFailureMaterialName(), result.firstFailureMessage()));
        }
        // Moves the state on from validating, the phase a previewed save starts in. Nothing after
        // this line uses `self`, so closing the form during the write does not interrupt this
        // coroutine.
        self->beginFormSubmit(FormSubmitPhase::saving);
    }
    if (existing) {
        co_await repository->update(std::move(bo));
    } else {
        co_await repository->submit(std::move(bo));
    }
}

QCoro::Task<void> runWarehouseSave(QPointer<WarehouseInController> self,
                                   std::shared_ptr<MaterialIssueRepository> repository, MaterialIssueBo bo,
                                   bool preview, bool existing)
{
    std::function<QCoro::Task<void>()> work = [self, repository, bo, preview, existing] {
        return warehouseSaveWork(self, repository, bo, preview, existing);
    };
    // The starting phase tells which request comes first: validating for an outbound save, saving
    // for an inbound one.
    co_await BusinessFormStateMixin::runSave<WarehouseInController, void>(
        self, std::move(work), preview ? FormSubmitPhase::validating : FormSubmitPhase::saving);
}

// The `source` parameter keeps the project source alive for the whole search, even when the
// controller that started it is destroyed.
QCoro::Task<QList<ProjectVo>> searchProjects(std::shared_ptr<ProjectOptionSource> source, QString keyword)
{
    co_return co_await source->listProjectOptions(std::move(keyword));
}

} // namespace

// Blankness is tested on trimmed text, but a name or message that passes is used untrimmed. A
// missing name with the message "仅剩 2 件" gives "物料：仅剩 2 件".
QString warehouseStockShortageText(const std::optional<QString> &materialName,
                                   const std::optional<QString> &message)
{
    const QString name =
        materialName && !materialName->trimmed().isEmpty() ? *materialName : QStringLiteral("物料");
    const QString reason = message && !message->trimmed().isEmpty() ? *message : QStringLiteral("库存不足");
    return name + QStringLiteral("：") + reason;
}

// Neither shared pointer is null after this, which is why the methods below use them without a
// test. m_failureText may stay empty, and failFormSubmit checks for that.
WarehouseInController::WarehouseInController(std::shared_ptr<MaterialIssueRepository> repository,
                                             std::shared_ptr<ProjectOptionSource> projectSource,
                                             WarehouseFailureText failureText, QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(repository ? std::move(repository) : std::make_shared<MaterialIssueRepository>())
    , m_projectSource(projectSource ? std::move(projectSource) : std::make_shared<ProjectOptionSource>())
    , m_failureText(std::move(failureText))
{}

WarehouseInController::~WarehouseInController() = default;

// Joins the two bases: a change of the form state reaches the listeners that also hear the option
// loads.
void WarehouseInController::notifyFormStateListeners()
{
    notifyListeners();
}

void WarehouseInController::failFormSubmit(std::exception_ptr failure)
{
    if (m_failureText) {
        // Built in a statement of its own because the next call moves `failure` away and the order
        // in which arguments are evaluated is not fixed.
        const QString message = m_failureText(failure);
        BusinessFormStateMixin::failFormSubmit(std::move(failure), message);
    } else {
        BusinessFormStateMixin::failFormSubmit(std::move(failure));
    }
}

QCoro::Task<MaterialIssueBo> WarehouseInController::loadForEdit(QString issueId, QString operationType)
{
    return runWarehouseEditLoad(this, m_repository, std::move(issueId), std::move(operationType));
}

QCoro::Task<void> WarehouseInController::loadProjectOptions()
{
    return fillOptions(this, OptionList::projects);
}

QCoro::Task<void> WarehouseInController::loadMaterialOptions()
{
    return fillOptions(this, OptionList::materials);
}

// Serves both option lists, with `list` picking the matching cache, flag and error. It is static
// and takes a QPointer because the controller can be deleted during the wait, which a plain `this`
// would not reveal.
QCoro::Task<void> WarehouseInController::fillOptions(QPointer<WarehouseInController> self, OptionList list)
{
    if (!self || self->isDisposed()) {
        co_return;
    }
    const bool projects = list == OptionList::projects;
    if (projects ? !self->m_projectOptions.isEmpty() : !self->m_materialOptions.isEmpty()) {
        co_return;
    }
    (projects ? self->m_loadingProjects : self->m_loadingMaterials) = true;
    (projects ? self->m_projectError : self->m_materialError).reset();
    self->notifyListeners();
    // The failure is carried out of the catch block so that both outcomes share the lifetime check
    // and the reset of the loading flag.
    std::exception_ptr failure;
    QList<ProjectVo> projectRows;
    QList<MaterialOptionVo> materialRows;
    try {
        if (projects) {
            // This copy keeps the source alive across the wait even if the controller and its own
            // reference go away.
            const std::shared_ptr<ProjectOptionSource> source = self->m_projectSource;
            projectRows = co_await source->listProjectOptions(QString());
        } else {
            const std::shared_ptr<MaterialIssueRepository> repository = self->m_repository;
            materialRows = co_await repository->listMaterialOptions();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->isDisposed()) {
        co_return;
    }
    if (failure) {
        (projects ? self->m_projectError : self->m_materialError) = AppError::messageOf(failure);
    } else if (projects) {
        self->m_projectOptions = std::move(projectRows);
    } else {
        self->m_materialOptions = std::move(materialRows);
    }
    (projects ? self->m_loadingProjects : self->m_loadingMaterials) = false;
    // Sent once the result or error and the flag are all set, so listeners see the finished state.
    self->notifyListeners();
}

// Leaves the cached options and their flags alone. A failed search reaches the caller as an
// exception, whereas loadProjectOptions turns a failure into text.
QCoro::Task<QList<ProjectVo>> WarehouseInController::loadProjectPage(QString keyword)
{
    return searchProjects(m_projectSource, std::move(keyword));
}

QCoro::Task<void> WarehouseInController::loadReturnableItems(QString projectId)
{
    // Each load takes a new number. If project A gets 1 and project B gets 2, A's late reply finds
    // 1 against 2 in fetchReturnable and is dropped.
    const quint64 ticket = ++m_returnableTicket;
    m_loadingReturnable = true;
    m_returnableError.reset();
    // Cleared before the request goes out so that the earlier project's materials are not offered
    // for the new one; after a failure the list stays empty.
    m_returnableItems.clear();
    notifyListeners();
    return fetchReturnable(this, m_repository, std::move(projectId), ticket);
}

QCoro::Task<void> WarehouseInController::fetchReturnable(QPointer<WarehouseInController> self,
                                                         std::shared_ptr<MaterialIssueRepository> repository,
                                                         QString projectId, quint64 ticket)
{
    std::exception_ptr failure;
    QList<MaterialReturnableItemVo> items;
    try {
        items = co_await repository->listReturnableItems(std::move(projectId));
    } catch (...) {
        failure = std::current_exception();
    }
    // An outdated reply also leaves the loading flag alone, because that flag now belongs to the
    // newer load.
    if (!self || self->isDisposed() || ticket != self->m_returnableTicket) {
        co_return;
    }
    if (failure) {
        self->m_returnableError = AppError::messageOf(failure);
    } else {
        self->m_returnableItems = std::move(items);
    }
    self->m_loadingReturnable = false;
    self->notifyListeners();
}

MaterialIssueBo WarehouseInController::buildInboundSubmitBo(const DesktopWarehouseProject &project,
                                                            const WarehouseApplicant &applicant,
                                                            const QList<WarehouseInboundBuildLine> &lines,
                                                            const std::optional<QString> &remark) const
{
    // The member pointer must belong to the record type of `lines`, so pricing inbound rows by an
    // outbound field would not compile.
    return requestBody(project, applicant, inboundType, lines, &MaterialReturnableItemVo::unitPrice, remark);
}

MaterialIssueBo WarehouseInController::buildOutboundSubmitBo(const DesktopWarehouseProject &project,
                                                             const WarehouseApplicant &applicant,
                                                             const QList<WarehouseOutboundBuildLine> &lines,
                                                             const std::optional<QString> &remark) const
{
    return requestBody(project, applicant, outboundType, lines, &MaterialOptionVo::standardPrice, remark);
}

QCoro::Task<bool> WarehouseInController::submit(MaterialIssueBo bo)
{
    // Tested before any work starts, so a second call leaves the state of the running submit
    // untouched.
    if (isFormSubmitting()) {
        return completedTask(false);
    }
    // The flags are `preview` and `existing`: no stock check, new record. answered() turns the
    // outcome into true or false, so the caller reads a failed save from the form state.
    return BusinessFormStateMixin::answered(
        runWarehouseSave(this, m_repository, std::move(bo), false, false));
}

QCoro::Task<bool> WarehouseInController::submitOutbound(MaterialIssueBo bo)
{
    if (isFormSubmitting()) {
        return completedTask(false);
    }
    return BusinessFormStateMixin::answered(runWarehouseSave(this, m_repository, std::move(bo), true, false));
}

QCoro::Task<void> WarehouseInController::updateForResubmit(MaterialIssueBo bo)
{
    // Refused through a failing task, not a false result: callers of the two update methods learn
    // of failures by exception and must handle them.
    if (isFormSubmitting()) {
        return refusedTask(WarehouseInController::savingMessage);
    }
    return runWarehouseSave(this, m_repository, std::move(bo), false, true);
}

QCoro::Task<void> WarehouseInController::updateOutboundForResubmit(MaterialIssueBo bo)
{
    if (isFormSubmitting()) {
        return refusedTask(WarehouseInController::savingMessage);
    }
    // Both flags are set: the stock check first, then update() on the stored application.
    return runWarehouseSave(this, m_repository, std::move(bo), true, true);
}

void WarehouseInController::dispose()
{
    // Raised so that a returnable reply still on its way no longer matches its ticket.
    ++m_returnableTicket;
    ChangeNotifier::dispose();
}
