/*
 * Ties the shared av form transport to the projects area, so that a form's reads and saves are
 * judged by the paths registered for that area.
 */
#include "features/project_management/av_project_form_transport.h"

#include "features/av/av_route_registry.h"
#include "features/project_management/projects_av_routes.h"

// The key comes from registeredProjectsAvArea(), which registers the area when needed, so its
// paths are known before the base class is constructed.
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
