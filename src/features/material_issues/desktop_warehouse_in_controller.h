#pragma once

#include "features/material_issues/desktop_warehouse_form_controller.h"

// The inbound (return) form's controller: the projects, the chosen project's returnable materials,
// the applicant, the draft of the rows and the saves.
class DesktopWarehouseInController final : public DesktopWarehouseFormController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarehouseInController)

public:
    explicit DesktopWarehouseInController(WarehouseInController *delegate = nullptr,
                                          WarehouseProfileLoader *userController = nullptr,
                                          bool preserveEmptyApplicant = false, QObject *parent = nullptr);
    ~DesktopWarehouseInController() override;

    // The project load and the profile load together.
    QCoro::Task<void> initialize();
    QCoro::Task<void> selectProject(DesktopWarehouseProject project);
    QCoro::Task<void> loadReturnableItems(QString projectId);

    QList<DesktopReturnableMaterial> returnableItems() const;
    bool isLoadingReturnableItems() const;
    const std::optional<QString> &returnableError() const;

    // A request line per row (rows of a quantity of 0 or less left out), with the stored application's
    // identity when editing.
    DesktopWarehouseDraft buildDraft(const QList<DesktopInboundLine> &lines,
                                     const std::optional<MaterialIssueBo> &original,
                                     const DesktopWarehouseProject &project, const QString &remark) const;

protected:
    QCoro::Task<bool> submitNew(MaterialIssueBo body) override;
    QCoro::Task<void> submitEdit(MaterialIssueBo body) override;
};
