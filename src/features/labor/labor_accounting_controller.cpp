/*
 * Supplies the labour report form with its option lists and carries its edit loads and saves to
 * the gateway. Option loading keeps its own loading flag and error, while edit loads and saves run
 * through the shared form state helpers. Work that can outlast the controller holds its own
 * reference to the gateway and watches the controller through a QPointer.
 */
#include "features/labor/labor_accounting_controller.h"

#include "core/async/settled.h"
#include "core/errors.h"
#include "features/labor/labor_repository.h"

#include <QtCore/QPointer>

#include <functional>

// An empty gateway is replaced by a LaborRepository, so the other methods use m_gateway without a
// null check.
LaborAccountingController::LaborAccountingController(std::shared_ptr<LaborGateway> gateway, QObject *parent)
    : ChangeNotifier(parent)
    , m_gateway(gateway ? std::move(gateway) : std::make_shared<LaborRepository>())
{}

LaborAccountingController::~LaborAccountingController() = default;

// Form state changes reach the same listeners as option list changes, so one subscription covers
// both.
void LaborAccountingController::notifyFormStateListeners()
{
    notifyListeners();
}

QCoro::Task<void> LaborAccountingController::loadOptions(bool force)
{
    // Only the project list decides whether options are known: if a load succeeds with no
    // projects, the next unforced call reads everything again.
    if (m_loading || (!force && !m_projects.isEmpty())) {
        co_return;
    }
    // Set before listeners are told and before the first suspension, so a call made from a
    // listener or during the reads returns at the check above.
    m_loading = true;
    m_optionsError.reset();
    notifyListeners();
    // The QPointer turns null if the controller is destroyed during the reads, and the gateway
    // copy keeps the gateway alive until they end.
    const QPointer<LaborAccountingController> self(this);
    const std::shared_ptr<LaborGateway> gateway = m_gateway;
    // All five tasks are created before the first is awaited; QCoro tasks start when called, so
    // the reads overlap instead of queueing.
    QCoro::Task<QList<LaborProjectOptionVo>> projectRead =
        gateway->loadProjectOptions(QString(), 1, optionProjectPageSize);
    QCoro::Task<QList<DictItemVo>> sceneRead = gateway->loadDict(sceneDictType);
    QCoro::Task<QList<DictItemVo>> workTypeRead = gateway->loadDict(workTypeDictType);
    QCoro::Task<QList<DictItemVo>> employmentTypeRead = gateway->loadDict(employmentTypeDictType);
    QCoro::Task<QList<DictItemVo>> skillLevelRead = gateway->loadDict(skillLevelDictType);
    std::exception_ptr failure;
    // Each task is awaited even when an earlier one failed, with failures gathered in the shared
    // pointer, so the lists are judged together afterwards.
    QList<LaborProjectOptionVo> projects = co_await settled(std::move(projectRead), &failure);
    QList<DictItemVo> scenes = co_await settled(std::move(sceneRead), &failure);
    QList<DictItemVo> workTypes = co_await settled(std::move(workTypeRead), &failure);
    QList<DictItemVo> employmentTypes = co_await settled(std::move(employmentTypeRead), &failure);
    QList<DictItemVo> skillLevels = co_await settled(std::move(skillLevelRead), &failure);
    // No member may be touched after the reads until this check has passed.
    if (!self) {
        co_return;
    }
    // A controller disposed meanwhile keeps the reply but tells nobody.
    if (failure) {
        m_optionsError = AppError::messageOf(failure);
    } else {
        m_projects = std::move(projects);
        m_scenes = std::move(scenes);
        m_workTypes = std::move(workTypes);
        m_employmentTypes = std::move(employmentTypes);
        m_skillLevels = std::move(skillLevels);
    }
    // Cleared after success and failure alike; left set, it would block every later load, forced
    // ones included.
    m_loading = false;
    notifyListeners();
}

QCoro::Task<QList<LaborProjectOptionVo>> LaborAccountingController::loadProjectPage(QString keyword,
                                                                                    int pageSize)
{
    const std::shared_ptr<LaborGateway> gateway = m_gateway;
    // Awaited here rather than returned as a task, so the local gateway reference lasts until the
    // reply arrives.
    co_return co_await gateway->loadProjectOptions(std::move(keyword), 1, pageSize);
}

QCoro::Task<LaborReportSubmitBo> LaborAccountingController::loadForEdit(QString reportId)
{
    const QPointer<LaborAccountingController> self(this);
    const std::shared_ptr<LaborGateway> gateway = m_gateway;
    // Captures the gateway and id by value, so running the load does not need the controller's
    // members.
    std::function<QCoro::Task<LaborReportSubmitBo>()> load = [gateway, reportId] {
        return gateway->loadForEdit(reportId);
    };
    co_return co_await runEditLoad(self, std::move(load));
}

QCoro::Task<bool> LaborAccountingController::submit(LaborReportSubmitBo report)
{
    if (isFormSubmitting()) {
        co_return false;
    }
    co_return co_await answered(save(this, m_gateway, std::move(report), false));
}

QCoro::Task<void> LaborAccountingController::update(LaborReportSubmitBo report)
{
    // Thrown inside the coroutine, so the caller meets it when awaiting the task, not at the call
    // itself.
    if (isFormSubmitting()) {
        throw StateError(savingMessage);
    }
    co_await save(this, m_gateway, std::move(report), true);
}

// Static and given everything by value, so a save already under way does not depend on the
// controller's lifetime; self is only a guarded pointer for the state updates.
QCoro::Task<void> LaborAccountingController::save(QPointer<LaborAccountingController> self,
                                                  std::shared_ptr<LaborGateway> gateway,
                                                  LaborReportSubmitBo report, bool existing)
{
    std::function<QCoro::Task<void>()> write = [gateway, report, existing] {
        return existing ? gateway->update(report) : gateway->submit(report);
    };
    co_await runSave(std::move(self), std::move(write), FormSubmitPhase::saving);
}
