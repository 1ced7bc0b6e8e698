/*
 * Serves the return form by forwarding to the delegate behind delegate() and turning its answers
 * into the form's own records. initialize() loads projects and the profile; choosing a project
 * then loads that project's returnable materials, which returnableItems() converts afresh on each
 * call. For a save, buildDraft() turns the form's lines into a request body, and submitNew() or
 * submitEdit() passes a body on to the delegate.
 */
#include "features/material_issues/desktop_warehouse_in_controller.h"

#include "features/material_issues/warehouse_in_controller.h"
#include "features/material_issues/warehouse_profile_loader.h"

namespace {

// A free function rather than a member coroutine: its frame keeps two guarded pointers by value
// and no pointer to the controller. With either object gone, neither load starts.
QCoro::Task<void> initializeInbound(QPointer<WarehouseInController> delegate,
                                    QPointer<WarehouseProfileLoader> user)
{
    if (!delegate || !user) {
        co_return;
    }
    // Both tasks are created before the first co_await, so the profile request does not wait for
    // the projects to arrive. Awaiting each load where it is created would run them one after the
    // other.
    QCoro::Task<void> projects = delegate->loadProjectOptions();
    QCoro::Task<void> profile = user->loadUserProfile();
    co_await std::move(projects);
    co_await std::move(profile);
}

} // namespace

DesktopWarehouseInController::DesktopWarehouseInController(WarehouseInController *delegate,
                                                           WarehouseProfileLoader *userController,
                                                           bool preserveEmptyApplicant, QObject *parent)
    : DesktopWarehouseFormController(Texts{QStringLiteral("inbound"), QStringLiteral("提交入库申请失败"),
                                           QStringLiteral("保存入库申请失败")},
                                     delegate, userController, preserveEmptyApplicant, parent)
{}

DesktopWarehouseInController::~DesktopWarehouseInController() = default;

QCoro::Task<void> DesktopWarehouseInController::initialize()
{
    return initializeInbound(&delegate(), &userController());
}

QCoro::Task<void> DesktopWarehouseInController::selectProject(DesktopWarehouseProject project)
{
    // Only the id is used, so this is the same load as loadReturnableItems() with
    // project.projectId.
    return delegate().loadReturnableItems(project.projectId);
}

QCoro::Task<void> DesktopWarehouseInController::loadReturnableItems(QString projectId)
{
    return delegate().loadReturnableItems(std::move(projectId));
}

QList<DesktopReturnableMaterial> DesktopWarehouseInController::returnableItems() const
{
    QList<DesktopReturnableMaterial> items;
    for (const MaterialReturnableItemVo &item : delegate().returnableItems()) {
        items.append(DesktopReturnableMaterial::fromRoot(item));
    }
    return items;
}

bool DesktopWarehouseInController::isLoadingReturnableItems() const
{
    return delegate().isLoadingReturnableItems();
}

const std::optional<QString> &DesktopWarehouseInController::returnableError() const
{
    return delegate().returnableError();
}

DesktopWarehouseDraft DesktopWarehouseInController::buildDraft(const QList<DesktopInboundLine> &lines,
                                                               const std::optional<MaterialIssueBo> &original,
                                                               const DesktopWarehouseProject &project,
                                                               const QString &remark) const
{
    // The body is built from the lines, the project and the base class's applicant first;
    // draftOf() then receives it together with the stored application, which is what an edit takes
    // its identity from.
    const QList<WarehouseInboundBuildLine> rows = WarehouseInboundBuildLine::linesOf(lines);
    return draftOf(delegate().buildInboundSubmitBo(project, applicant(), rows, remark), original);
}

QCoro::Task<bool> DesktopWarehouseInController::submitNew(MaterialIssueBo body)
{
    return delegate().submit(std::move(body));
}

QCoro::Task<void> DesktopWarehouseInController::submitEdit(MaterialIssueBo body)
{
    return delegate().updateForResubmit(std::move(body));
}
