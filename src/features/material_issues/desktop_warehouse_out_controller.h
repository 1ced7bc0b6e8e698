#pragma once

#include "features/material_issues/desktop_warehouse_form_controller.h"

// The outbound (issue) form's controller: the projects, the materials, the applicant, the draft of the
// rows and the saves, each after the stock preview.
class DesktopWarehouseOutController final : public DesktopWarehouseFormController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarehouseOutController)

public:
    explicit DesktopWarehouseOutController(WarehouseInController *delegate = nullptr,
                                           WarehouseProfileLoader *userController = nullptr,
                                           bool preserveEmptyApplicant = false, QObject *parent = nullptr);
    ~DesktopWarehouseOutController() override;

    // The project load, the material load and the profile load together.
    QCoro::Task<void> initialize();

    QList<DesktopOutboundMaterial> materials() const;
    bool isLoadingMaterials() const;
    const std::optional<QString> &materialError() const;

    // A request line per row (rows of a quantity of 0 or less left out), with the stored application's
    // identity when editing.
    DesktopWarehouseDraft buildDraft(const QList<DesktopOutboundLine> &lines,
                                     const std::optional<MaterialIssueBo> &original,
                                     const DesktopWarehouseProject &project, const QString &remark) const;

protected:
    QCoro::Task<bool> submitNew(MaterialIssueBo body) override;
    QCoro::Task<void> submitEdit(MaterialIssueBo body) override;
};
