/*
 * Serves the issue form through the same kind of delegate as the return form, but with materials
 * that do not depend on the project. initialize() therefore loads projects, materials and the
 * profile in one go, and materials() converts the loaded options on each call. buildDraft() turns
 * the form's lines into an outbound request body, which the submit overrides send through the
 * delegate's outbound calls.
 */
#include "features/material_issues/desktop_warehouse_out_controller.h"

#include "features/material_issues/warehouse_in_controller.h"
#include "features/material_issues/warehouse_profile_loader.h"

namespace {

// The guarded pointers are taken by value so that they live in the coroutine frame. One missing
// object stops all three loads, including those that would not have needed it.
QCoro::Task<void> initializeOutbound(QPointer<WarehouseInController> delegate,
                                     QPointer<WarehouseProfileLoader> user)
{
    if (!delegate || !user) {
        co_return;
    }
    // The three tasks exist before any is awaited, so their requests overlap and the wait is about
    // that of the slowest one, not the sum. The function completes only after the last of them.
    QCoro::Task<void> projects = delegate->loadProjectOptions();
    QCoro::Task<void> materials = delegate->loadMaterialOptions();
    QCoro::Task<void> profile = user->loadUserProfile();
    co_await std::move(projects);
    co_await std::move(materials);
    co_await std::move(profile);
}

} // namespace

DesktopWarehouseOutController::DesktopWarehouseOutController(WarehouseInController *delegate,
                                                             WarehouseProfileLoader *userController,
                                                             bool preserveEmptyApplicant, QObject *parent)
    : DesktopWarehouseFormController(Texts{QStringLiteral("outbound"), QStringLiteral("提交出库申请失败"),
                                           QStringLiteral("保存出库申请失败")},
                                     delegate, userController, preserveEmptyApplicant, parent)
{}

DesktopWarehouseOutController::~DesktopWarehouseOutController() = default;

QCoro::Task<void> DesktopWarehouseOutController::initialize()
{
    return initializeOutbound(&delegate(), &userController());
}

QList<DesktopOutboundMaterial> DesktopWarehouseOutController::materials() const
{
    QList<DesktopOutboundMaterial> materials;
    for (const MaterialOptionVo &option : delegate().materialOptions()) {
        materials.append(DesktopOutboundMaterial::fromRoot(option));
    }
    return materials;
}

bool DesktopWarehouseOutController::isLoadingMaterials() const
{
    return delegate().isLoadingMaterials();
}

const std::optional<QString> &DesktopWarehouseOutController::materialError() const
{
    return delegate().materialError();
}

DesktopWarehouseDraft
DesktopWarehouseOutController::buildDraft(const QList<DesktopOutboundLine> &lines,
                                          const std::optional<MaterialIssueBo> &original,
                                          const DesktopWarehouseProject &project, const QString &remark) const
{
    // The lines are converted to the delegate's row type before the body is built; an empty
    // original means a new application, with no stored identity to take over.
    const QList<WarehouseOutboundBuildLine> rows = WarehouseOutboundBuildLine::linesOf(lines);
    return draftOf(delegate().buildOutboundSubmitBo(project, applicant(), rows, remark), original);
}

QCoro::Task<bool> DesktopWarehouseOutController::submitNew(MaterialIssueBo body)
{
    // Uses submitOutbound() and not submit(), which the return form calls; the two are separate
    // operations of one delegate.
    return delegate().submitOutbound(std::move(body));
}

QCoro::Task<void> DesktopWarehouseOutController::submitEdit(MaterialIssueBo body)
{
    return delegate().updateOutboundForResubmit(std::move(body));
}
