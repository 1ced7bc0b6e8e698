#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "core/errors.h"
#include "core/files/upload_pending_attachments.h"
#include "core/state/form_submit_state.h"
#include "core/tenant/erp_capability_set.h"
#include "features/settlements/project_settlement_gateway.h"
#include "features/settlements/settlement_capability.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

// Gives the tenant's capability set; `force` asks for a fresh load instead of the held one.
using SettlementCapabilityLoader = std::function<QCoro::Task<ErpCapabilitySet>(bool force)>;

// The state of one settlement form in either domain: the tenant's cost modes, the option lists, the
// chosen project's detail and figures, the cost details seen, the stored settlement being edited and
// the submit state. It reaches the service only through its gateway.
class ProjectSettlementController final : public ChangeNotifier, public BusinessFormStateMixin
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectSettlementController)

public:
    // Without a gateway: the factory repository. Without a loader: the process-wide management
    // capability coordinator ("ManagementCapabilityCoordinator has not been initialized." without one).
    explicit ProjectSettlementController(bool av = false,
                                         std::shared_ptr<ProjectSettlementGateway> gateway = {},
                                         SettlementCapabilityLoader capabilityLoader = {},
                                         QObject *parent = nullptr);
    ~ProjectSettlementController() override;

    // The default loader.
    static QCoro::Task<ErpCapabilitySet> loadManagementCapabilities(bool force = false);

    bool isAv() const { return m_av; }
    const std::shared_ptr<ProjectSettlementGateway> &gateway() const { return m_gateway; }
    const SettlementCapability &capability() const { return m_capability; }

    bool isInitializing() const { return m_initializing; }
    const std::optional<AppError> &initializationError() const { return m_initializationError; }

    const QList<SettlementProjectVo> &projects() const { return m_projects; }
    bool isLoadingProjects() const { return m_loadingProjects; }
    const std::optional<QString> &projectError() const { return m_projectError; }
    const QList<RatioVo> &bonusRates() const { return m_bonusRates; }
    bool isLoadingBonusRates() const { return m_loadingBonusRates; }
    const std::optional<QString> &bonusRateError() const { return m_bonusRateError; }
    const QList<RatioVo> &allocatedRates() const { return m_allocatedRates; }
    bool isLoadingAllocatedRates() const { return m_loadingAllocatedRates; }
    const std::optional<QString> &allocatedRateError() const { return m_allocatedRateError; }
    const QList<SystemUserVo> &users() const { return m_users; }
    bool isLoadingUsers() const { return m_loadingUsers; }
    const std::optional<QString> &userError() const { return m_userError; }

    const std::optional<ProjectSettlementDetailVo> &selectedProjectDetail() const { return m_detail.value(); }
    bool isLoadingDetail() const { return m_detail.isLoading(); }
    const std::optional<QString> &detailError() const { return m_detail.error(); }
    // The selected project's service figures of automatic kinds; 0 for every other kind.
    const Decimal &laborCost() const { return m_laborCost; }
    const Decimal &materialCost() const { return m_materialCost; }
    const Decimal &paymentAmount() const { return m_paymentAmount; }
    const Decimal &reimbursementAmount() const { return m_reimbursementAmount; }
    const Decimal &costEntryAmount() const { return m_costEntryAmount; }
    // The settlement the last edit load read; the payload takes its id, snapshot and statuses.
    const std::optional<SettlementSubmitBo> &loadedSettlement() const { return m_loaded; }

    // The capability, then the ratio lists the tenant uses. Returns at once while one runs; a failure
    // is kept as the initialization error and the earlier capability stays.
    QCoro::Task<void> initialize(bool force = false);
    // Each list: not while it loads, not again without `force` once it holds entries; a failure keeps
    // the list and sets its error text.
    QCoro::Task<void> loadProjectOptions(bool force = false);
    // Only with the bonus part.
    QCoro::Task<void> loadUserOptions(bool force = false);
    // Only with the bonus part.
    QCoro::Task<void> loadBonusRateOptions(bool force = false);
    // Only when allocated expenses are not hidden.
    QCoro::Task<void> loadAllocatedRateOptions(bool force = false);
    // The latest choice wins: an older reply changes nothing.
    QCoro::Task<void> loadProjectDetail(SettlementProjectVo project);
    // Cached per project and type until another project is chosen; StateError
    // "项目已切换，请重新查看成本明细" for a reply that arrives after that.
    QCoro::Task<QList<CostDetailVo>> loadCostDetail(QString projectId, QString costType);
    // The stored settlement and its three file lists, listed together.
    QCoro::Task<SettlementResubmitData> loadForEdit(QString settlementId);

    // The payload of the form's values by the tenant's modes, with the edited settlement's identity,
    // snapshot and statuses.
    SettlementSubmitBo buildSubmitBo(const SettlementDraftValues &values) const;

    // Uploads what is pending and creates the settlement; false while a submit runs or once failed
    // (the submit state keeps the failure).
    QCoro::Task<bool> submit(SettlementSubmitBo bo, QList<UploadResult> labor, QList<UploadResult> material,
                             QList<UploadResult> other);
    // Uploads what is pending and replaces the stored settlement; StateError "正在保存" while a submit
    // runs; every failure is thrown.
    QCoro::Task<void> updateForResubmit(SettlementSubmitBo bo, QList<UploadResult> labor,
                                        QList<UploadResult> material, QList<UploadResult> other);
    // The pending files of the kinds the tenant types uploaded, and the id texts put in the payload.
    QCoro::Task<SettlementSubmitBo> withAttachments(SettlementSubmitBo bo, QList<UploadResult> labor,
                                                    QList<UploadResult> material, QList<UploadResult> other,
                                                    AttachmentsChanged onLabor = {},
                                                    AttachmentsChanged onMaterial = {},
                                                    AttachmentsChanged onOther = {});

    void dispose() override;

protected:
    void notifyFormStateListeners() override;

private:
    using RatioList = QList<RatioVo> ProjectSettlementController::*;
    using Flag = bool ProjectSettlementController::*;
    using Error = std::optional<QString> ProjectSettlementController::*;
    using RatioRead = QCoro::Task<QList<RatioVo>> (ProjectSettlementGateway::*)();

    static QCoro::Task<SettlementResubmitData> readForEdit(QPointer<ProjectSettlementController> self,
                                                           std::shared_ptr<ProjectSettlementGateway> gateway,
                                                           QString settlementId);
    QCoro::Task<void> loadRatios(bool force, RatioRead read, RatioList list, Flag loading, Error error);
    // One save from the uploading phase on: the uploads, then the create or the update.
    QCoro::Task<void> uploadAndSave(SettlementSubmitBo bo, QList<UploadResult> labor,
                                    QList<UploadResult> material, QList<UploadResult> other, bool update);

    bool m_av;
    std::shared_ptr<ProjectSettlementGateway> m_gateway;
    SettlementCapabilityLoader m_capabilityLoader;
    SettlementCapability m_capability;
    bool m_initializing = false;
    std::optional<AppError> m_initializationError;
    QList<SettlementProjectVo> m_projects;
    bool m_loadingProjects = false;
    std::optional<QString> m_projectError;
    QList<RatioVo> m_bonusRates;
    bool m_loadingBonusRates = false;
    std::optional<QString> m_bonusRateError;
    QList<RatioVo> m_allocatedRates;
    bool m_loadingAllocatedRates = false;
    std::optional<QString> m_allocatedRateError;
    QList<SystemUserVo> m_users;
    bool m_loadingUsers = false;
    std::optional<QString> m_userError;
    // The chosen project's figures; a cost detail read beside it counts only while it does.
    DesktopLatestLoad<ProjectSettlementDetailVo> m_detail{
        [](const std::exception_ptr &failure) { return AppError::messageOf(failure); }};
    Decimal m_laborCost;
    Decimal m_materialCost;
    Decimal m_paymentAmount;
    Decimal m_reimbursementAmount;
    Decimal m_costEntryAmount;
    QHash<QString, QList<CostDetailVo>> m_costDetails;
    std::optional<SettlementSubmitBo> m_loaded;
};
