#pragma once

#include "core/change_notifier.h"
#include "core/decimal.h"
#include "core/state/form_submit_state.h"
#include "features/material_issues/desktop_warehouse_records.h"
#include "features/material_issues/material_issue_bo.h"
#include "features/material_issues/material_option_vo.h"
#include "features/material_issues/material_returnable_item_vo.h"
#include "features/projects/project_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class ProjectOptionSource;
class MaterialIssueRepository;

// One row of a form as a body is built from it: the material, the quantity and the row's remark.
template <typename Material>
struct WarehouseBuildLine
{
    Material material;
    Decimal quantity;
    std::optional<QString> remark;

    // The build lines of a form's rows: each row's material as the record it was chosen from, its
    // quantity and its remark.
    template <typename FormLine>
    static QList<WarehouseBuildLine> linesOf(const QList<FormLine> &rows)
    {
        QList<WarehouseBuildLine> lines;
        lines.reserve(rows.size());
        for (const FormLine &row : rows) {
            lines.append(WarehouseBuildLine{row.material.toRoot(), row.quantity, row.remark});
        }
        return lines;
    }
};

using WarehouseInboundBuildLine = WarehouseBuildLine<MaterialReturnableItemVo>;
using WarehouseOutboundBuildLine = WarehouseBuildLine<MaterialOptionVo>;

// The message a failed save is kept and shown with.
using WarehouseFailureText = std::function<QString(std::exception_ptr failure)>;

// The state of both material issue forms in either domain: the project options, the returnable
// materials of the chosen project (inbound), the material options (outbound), the edit load and the
// submit, an outbound one only after every row passed the stock preview.
class WarehouseInController : public ChangeNotifier, public BusinessFormStateMixin
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WarehouseInController)

public:
    static inline const QString savingMessage = QStringLiteral("正在保存");

    // Without a repository: the factory routes; without a project source: the factory project
    // selector; without a failure text: AppError's user message.
    explicit WarehouseInController(std::shared_ptr<MaterialIssueRepository> repository = {},
                                   std::shared_ptr<ProjectOptionSource> projectSource = {},
                                   WarehouseFailureText failureText = {}, QObject *parent = nullptr);
    ~WarehouseInController() override;

    const QList<ProjectVo> &projectOptions() const { return m_projectOptions; }
    bool isLoadingProjects() const { return m_loadingProjects; }
    const std::optional<QString> &projectError() const { return m_projectError; }
    const QList<MaterialReturnableItemVo> &returnableItems() const { return m_returnableItems; }
    bool isLoadingReturnableItems() const { return m_loadingReturnable; }
    const std::optional<QString> &returnableError() const { return m_returnableError; }
    const QList<MaterialOptionVo> &materialOptions() const { return m_materialOptions; }
    bool isLoadingMaterials() const { return m_loadingMaterials; }
    const std::optional<QString> &materialError() const { return m_materialError; }

    bool isSubmitting() const { return isFormSubmitting(); }
    // The message of the failed submit; none in every other state.
    std::optional<QString> errorMessage() const { return formSubmitError(); }

    // The stored application, refused with "当前申请不是入库类型" ("出库") when it is of the other kind;
    // listeners hear the start and the end, a failure is passed on.
    virtual QCoro::Task<MaterialIssueBo> loadForEdit(QString issueId, QString operationType);
    // Fill the cache once: nothing is asked while it holds entries, so an empty answer asks again.
    // A failure keeps its message in the error and never throws.
    virtual QCoro::Task<void> loadProjectOptions();
    virtual QCoro::Task<void> loadMaterialOptions();
    // One search of the project source; nothing is kept.
    virtual QCoro::Task<QList<ProjectVo>> loadProjectPage(QString keyword);
    // Replaces the returnable materials with the project's; only the latest load's reply is kept.
    virtual QCoro::Task<void> loadReturnableItems(QString projectId);

    // The bodies of a new application: a request line per row of a quantity above 0 (unit price the
    // returnable price, or the outbound standard price; total the exact product), remarks trimmed and
    // absent when blank, no identity or states.
    MaterialIssueBo buildInboundSubmitBo(const DesktopWarehouseProject &project,
                                         const WarehouseApplicant &applicant,
                                         const QList<WarehouseInboundBuildLine> &lines,
                                         const std::optional<QString> &remark) const;
    MaterialIssueBo buildOutboundSubmitBo(const DesktopWarehouseProject &project,
                                          const WarehouseApplicant &applicant,
                                          const QList<WarehouseOutboundBuildLine> &lines,
                                          const std::optional<QString> &remark) const;

    // A new inbound application: true when saved; false when a submit runs (nothing changes) or the
    // save failed (the submit state keeps it).
    virtual QCoro::Task<bool> submit(MaterialIssueBo bo);
    // A new outbound application, saved only when the stock preview passes every row; a failing row
    // fails the submit with "<material>：<message>" ("物料", "库存不足" for blanks).
    virtual QCoro::Task<bool> submitOutbound(MaterialIssueBo bo);
    // Edits: StateError "正在保存" while a submit runs, else the failure after the state kept it.
    virtual QCoro::Task<void> updateForResubmit(MaterialIssueBo bo);
    virtual QCoro::Task<void> updateOutboundForResubmit(MaterialIssueBo bo);

    // Drops a pending returnable reply; nobody hears anything afterwards.
    void dispose() override;

    // The failure of a save with the form's text (the failure text given).
    using BusinessFormStateMixin::failFormSubmit;
    void failFormSubmit(std::exception_ptr failure) override;

protected:
    void notifyFormStateListeners() override;

private:
    enum class OptionList
    {
        projects,
        materials
    };
    static QCoro::Task<void> fillOptions(QPointer<WarehouseInController> self, OptionList list);
    static QCoro::Task<void> fetchReturnable(QPointer<WarehouseInController> self,
                                             std::shared_ptr<MaterialIssueRepository> repository,
                                             QString projectId, quint64 ticket);
    // Running(phase) for the preview when `preview`, then saving; the outcome recorded.
    QCoro::Task<void> save(MaterialIssueBo bo, bool preview, bool existing);

    std::shared_ptr<MaterialIssueRepository> m_repository;
    std::shared_ptr<ProjectOptionSource> m_projectSource;
    WarehouseFailureText m_failureText;
    QList<ProjectVo> m_projectOptions;
    bool m_loadingProjects = false;
    std::optional<QString> m_projectError;
    QList<MaterialReturnableItemVo> m_returnableItems;
    bool m_loadingReturnable = false;
    std::optional<QString> m_returnableError;
    quint64 m_returnableTicket = 0;
    QList<MaterialOptionVo> m_materialOptions;
    bool m_loadingMaterials = false;
    std::optional<QString> m_materialError;
};

// The failure text of a stock preview's first failing row: its material and message, "物料" and
// "库存不足" for blanks.
QString warehouseStockShortageText(const std::optional<QString> &materialName,
                                   const std::optional<QString> &message);
