#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "core/errors.h"
#include "core/files/upload_result.h"
#include "core/forms/field_errors.h"
#include "core/forms/form_text_field.h"
#include "core/json.h"
#include "core/state/form_submit_state.h"
#include "core/tenant/erp_capability_set.h"
#include "features/cost_entries/cost_entry_form_policy.h"
#include "features/cost_entries/cost_entry_peer_option.h"
#include "features/cost_entries/project_cost_entry_gateway.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

// Gives the tenant's capability set; `force` asks for a fresh load instead of the held one.
using CostEntryCapabilityLoader = std::function<QCoro::Task<ErpCapabilitySet>(bool force)>;

// The state of one cost entry form in either business domain: a new entry, the edit of a stored one or
// the resubmission of a returned one. The initial load's failure is kept apart from the form error of
// the last choice, list load or save, so the page can offer a retry and still refuse to save.
// The fields the save rules speak of; `form` for a rule no one field holds (lists still loading).
enum class CostEntryField
{
    costType,
    project,
    amount,
    costDate,
    paymentMethod,
    peer,
    supplier,
    payee,
    form
};

class ProjectCostEntryController final : public ChangeNotifier, public BusinessFormStateMixin
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectCostEntryController)

public:
    static inline const QString capabilityCode = QStringLiteral("project_cost_entry");
    static inline const QString missingCapabilityMessage = QStringLiteral("当前租户未启用成本录入");

    // Without a gateway: the factory repository. Without a capability loader: the process-wide
    // management capability coordinator.
    explicit ProjectCostEntryController(bool av = false,
                                        std::shared_ptr<ProjectCostEntryGateway> gateway = {},
                                        CostEntryCapabilityLoader loadCapabilities = {},
                                        QObject *parent = nullptr);
    ~ProjectCostEntryController() override;

    bool isAv() const { return m_av; }
    const std::shared_ptr<ProjectCostEntryGateway> &gateway() const { return m_gateway; }

    CostEntryFormPolicy formPolicy() const;
    // The method in force: cash for a reserve-fund loan type, else the chosen one (possibly none).
    std::optional<CostPaymentMethod> paymentMethod() const;
    // Every method in table order, without the peer company outside the av domain.
    QList<CostPaymentMethod> paymentMethods() const;

    QList<CostEntryTypeOption> costTypes() const { return m_costTypes; }
    QList<CostEntryProjectOption> projects() const { return m_projects; }
    QList<CostEntrySupplierOption> suppliers() const { return m_suppliers; }
    QList<CostEntryPeerOption> peers() const { return m_peers; }
    QList<UploadResult> attachments() const { return m_attachments; }

    const std::optional<CostEntryTypeOption> &selectedCostType() const { return m_costType; }
    const std::optional<CostEntryProjectOption> &selectedProject() const { return m_project; }
    const std::optional<CostEntrySupplierOption> &selectedSupplier() const { return m_supplier; }
    const std::optional<CostEntryPeerOption> &selectedPeer() const { return m_peer; }
    CostEntryType entryType() const { return m_entryType; }
    // None only when a stored date could not be read; the save then asks for one.
    const std::optional<QDateTime> &costDate() const { return m_costDate; }
    // The stored entry being edited; none for a new entry.
    const std::optional<ProjectCostEntrySubmitBo> &original() const { return m_original; }
    const ErpCapabilitySet &capabilities() const { return m_capabilities; }

    bool isLoading() const { return m_loading; }
    bool isLoadingCostTypes() const { return m_loadingCostTypes; }
    bool isLoadingSuppliers() const { return m_loadingSuppliers; }
    bool isLoadingPeers() const { return m_loadingPeers; }
    bool isLoadingProject() const { return m_projectRead.isLoading(); }
    const std::optional<AppError> &loadError() const { return m_loadError; }
    const std::optional<AppError> &formError() const { return m_formError; }

    FormTextField &amountController() const { return *m_amount; }
    FormTextField &payeeController() const { return *m_payee; }
    FormTextField &bankNameController() const { return *m_bankName; }
    FormTextField &bankAccountController() const { return *m_bankAccount; }
    FormTextField &remarkController() const { return *m_remark; }

    // False while the initial load or a save runs and while the load error stays.
    bool canSubmit() const;
    // The first failing rule, in the form's fixed order, under the field it concerns; empty when every
    // rule holds. The rules depend on each other, so only the first is told.
    FieldErrors<CostEntryField> validation() const;
    // The message of the first failing rule; none when every rule holds.
    std::optional<QString> validate() const;
    // The payload the resubmit coordinator compares, built without uploading; ApiException with the
    // validation message when a rule fails.
    Json resubmitSnapshot() const;

    // The initial load; a blank edit id means a new entry. A second call while one runs does nothing.
    QCoro::Task<void> initialize(QString editId = {});
    QCoro::Task<void> changeEntryType(CostEntryType entryType);
    void selectCostType(const CostEntryTypeOption &option);
    // The latest choice wins: an older reply is dropped and leaves the loading flag to the newer one.
    QCoro::Task<void> selectProject(CostEntryProjectOption option);
    QCoro::Task<void> selectPaymentMethod(CostPaymentMethod method);
    void selectSupplier(const CostEntrySupplierOption &option);
    void selectPeer(const CostEntryPeerOption &option);
    // Keeps the day only (local midnight).
    void setCostDate(const QDate &date);
    void setAttachments(QList<UploadResult> attachments);
    QCoro::Task<void> loadSuppliers();
    QCoro::Task<void> loadPeers();

    // Saves a new entry; false when refused, invalid or failed (the form error tells why).
    QCoro::Task<bool> submit();
    // Saves the edited or returned entry; every refusal and failure is thrown.
    QCoro::Task<void> updateForResubmit();

    void dispose() override;

    // The amount as sent: grouping commas dropped, no leading zeros, exactly two decimals.
    static QString formatMoney(const QString &amount);
    // What is wrong with the typed cost amount, empty when it may be saved: the number rule every
    // money input shares, with the form's own texts ("请输入正确的成本金额" for an amount of the wrong
    // form, "成本金额必须大于0" for zero); a too long one is told it has more than 15 digits.
    static QString amountRefusal(const QString &amount);
    // A stored date text ("2024-05-01 00:00:00", ISO forms); none when blank or unreadable.
    static std::optional<QDateTime> readBackendDate(const QString &text);
    static QString formatBackendDate(const QDateTime &date);

protected:
    void notifyFormStateListeners() override;

private:
    bool isAlive() const { return !isDisposed(); }
    void setFormError(std::exception_ptr failure);
    // ApiException "当前租户未启用成本录入" (403) unless the tenant has the capability.
    void requireCapability() const;
    QCoro::Task<void> refreshCapabilitiesAfterRejection();
    void applyOriginal(const ProjectCostEntrySubmitBo &original, QList<UploadResult> attachments);
    ProjectCostEntrySubmitBo bodyForAttachments(const QList<UploadResult> &attachments) const;
    // Uploads the pending attachments in order through the gateway, keeping each reported list.
    QCoro::Task<ProjectCostEntrySubmitBo> buildBody();
    // A validated save from the uploading phase on: the capability, the uploads, then the stored entry's
    // update when `stored`, else the new entry's create. Every failure is thrown.
    QCoro::Task<void> uploadAndSave(bool stored);
    // uploadAndSave with its failure kept as the form error before it is thrown.
    static QCoro::Task<void> save(QPointer<ProjectCostEntryController> self, bool stored);
    // The initial load's reads (capabilities, the stored entry with its files, the option lists), which
    // stop without a word once the form is gone; every failure is thrown.
    static QCoro::Task<void> loadForm(QPointer<ProjectCostEntryController> self, QString id);
    template <typename Option>
    using OptionsRead = std::function<QCoro::Task<QList<Option>>()>;
    // One option list read with `loading` up and the form error cleared meanwhile: the list replaced on
    // success, else the failure kept as the form error (and the list emptied when `emptyOnFailure`).
    template <typename Option>
    QCoro::Task<void> readOptions(OptionsRead<Option> read, bool ProjectCostEntryController::*loading,
                                  QList<Option> ProjectCostEntryController::*options, bool emptyOnFailure);
    void emptyPayeeAndBank();

    bool m_av;
    std::shared_ptr<ProjectCostEntryGateway> m_gateway;
    QList<CostEntryPeerOption> m_peers;
    std::optional<CostEntryPeerOption> m_peer;
    bool m_loadingPeers = false;
    CostEntryCapabilityLoader m_loadCapabilities;
    QPointer<FormTextField> m_amount;
    QPointer<FormTextField> m_payee;
    QPointer<FormTextField> m_bankName;
    QPointer<FormTextField> m_bankAccount;
    QPointer<FormTextField> m_remark;
    bool m_loading = false;
    bool m_loadingCostTypes = false;
    bool m_loadingSuppliers = false;
    // The detail of the chosen project, read when it is chosen.
    DesktopLatestLoad<CostEntryProjectOption> m_projectRead;
    std::optional<AppError> m_loadError;
    std::optional<AppError> m_formError;
    ErpCapabilitySet m_capabilities;
    CostEntryType m_entryType = CostEntryType::projectPayment;
    QList<CostEntryTypeOption> m_costTypes;
    std::optional<CostEntryTypeOption> m_costType;
    QList<CostEntryProjectOption> m_projects;
    std::optional<CostEntryProjectOption> m_project;
    QList<CostEntrySupplierOption> m_suppliers;
    std::optional<CostEntrySupplierOption> m_supplier;
    std::optional<CostPaymentMethod> m_paymentMethod;
    std::optional<QDateTime> m_costDate;
    QList<UploadResult> m_attachments;
    std::optional<ProjectCostEntrySubmitBo> m_original;
};
