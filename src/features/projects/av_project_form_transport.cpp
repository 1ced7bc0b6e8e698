/*
 * Gives the projects area's forms their av transport and adds the loading and updating of a
 * project under the edit right. Both build a short-lived API object from the transport's own
 * session, so requester, scope and registry always belong together.
 */
#include "features/projects/av_project_form_transport.h"

#include "features/av/av_route_registry.h"
#include "features/projects/establish/av_project_draft.h"
#include "features/projects/establish/av_project_save_api.h"
#include "features/projects/projects_av_routes.h"

AvProjectFormTransport::AvProjectFormTransport(AvFormTransportSession session, RightCheck canCreate,
                                               std::optional<RightCheck> canEdit)
    : AvFormTransport(registeredProjectsAvArea(), QStringLiteral("项目管理"), std::move(session),
                      std::move(canCreate), std::move(canEdit))
{}

bool AvProjectFormTransport::isRegisteredReadPath(const QString &path)
{
    return AvRouteRegistry::isFormReadPath(registeredProjectsAvArea(), path);
}

bool AvProjectFormTransport::isRegisteredSavePath(const QString &path)
{
    return AvRouteRegistry::isFormSavePath(registeredProjectsAvArea(), path);
}

QCoro::Task<QList<UploadResult>> AvProjectFormTransport::projectAttachments(QString ids) const
{
    return editAttachments(std::move(ids));
}

// The edit is authorised again after the load, so a record is not handed out if that check fails
// by then. The coroutine uses `this` after resuming, so the transport must outlive the task.
QCoro::Task<AvProjectRecord> AvProjectFormTransport::projectForEdit(QString projectId) const
{
    authorizeEdit();
    const AvProjectReadApi api(session().requester, session().scope, session().registry);
    AvProjectRecord record = co_await api.detail(std::move(projectId));
    authorizeEdit();
    co_return record;
}

QCoro::Task<void> AvProjectFormTransport::updateProject(AvProjectUpdateCommand command) const
{
    authorizeEdit();
    const AvProjectSaveApi api(session().requester, session().scope, session().registry);
    co_await api.update(std::move(command));
    // Only the session is checked after the update; the edit right is not asked again once the
    // change has been sent.
    session().ensureCurrent();
}
