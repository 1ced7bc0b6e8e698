/*
 * Decides which right a roster write needs and builds an API whose get, post, put and delete calls
 * go through one shared scoped reader, so they answer to the same scope and read check. Reads
 * carry no further check, while the writes also pass one made from their verb and path. A save
 * then runs through the API made from these callbacks.
 */
#include "features/workers/av_worker_roster_repository.h"

#include "features/av/av_scoped_reader.h"

DesktopFeatureAction avWorkerRosterAction(const QString &verb, const QString &path)
{
    // The order matters: DELETE wins over the path, and the path rules win over the plain verb, so
    // a POST to a path ending in /enter needs enter, not create.
    if (verb == QLatin1String("DELETE")) {
        return DesktopFeatureAction::delete_;
    }
    if (path == QLatin1String("/av/worker/members/leave")) {
        return DesktopFeatureAction::leave;
    }
    if (path.endsWith(QLatin1String("/enter"))) {
        return DesktopFeatureAction::enter;
    }
    if (path.endsWith(QLatin1String("/restriction"))) {
        return DesktopFeatureAction::restrict;
    }
    return verb == QLatin1String("POST") ? DesktopFeatureAction::create : DesktopFeatureAction::edit;
}

std::shared_ptr<AvWorkerRosterRepository>
AvWorkerRosterRepository::scoped(ActionCheck canAct, ReadCheck canRead, ManagementDomainScope scope,
                                 SessionRegistry &registry, ApiClient *client)
{
    const QString changed = QStringLiteral("工人预录会话或权限已变化，请重新进入");
    const std::shared_ptr<const AvScopedReader> reader =
        AvScopedReader::create(std::move(canRead), std::move(scope), registry, client,
                               AvScopedReadTexts{QStringLiteral("工人预录需要AV管理会话"), changed, changed});
    const auto checkFor = [canAct](const QString &verb, const QString &path) -> AvScopedReader::Check {
        const DesktopFeatureAction action = avWorkerRosterAction(verb, path);
        // The right is asked again each time the check runs, so one withdrawn later counts; an
        // empty canAct refuses the write.
        return [canAct, action] { return canAct && canAct(action); };
    };
    ApiOperations operations;
    operations.rawGet = [reader](QString path, QueryParameters query) {
        return AvScopedReader::get(reader, std::move(path), std::move(query));
    };
    operations.post = [reader, checkFor](QString path, Json body) {
        // Built before the call below, because path is moved there and the check needs its text.
        AvScopedReader::Check check = checkFor(QStringLiteral("POST"), path);
        return AvScopedReader::postEnvelope(reader, std::move(path), std::move(body), std::move(check));
    };
    operations.put = [reader, checkFor](QString path, Json body) {
        AvScopedReader::Check check = checkFor(QStringLiteral("PUT"), path);
        return AvScopedReader::putEnvelope(reader, std::move(path), std::move(body), std::move(check));
    };
    operations.del = [reader, checkFor](QString path) {
        AvScopedReader::Check check = checkFor(QStringLiteral("DELETE"), path);
        return AvScopedReader::deleteEnvelope(reader, std::move(path), std::move(check));
    };
    // make_shared cannot reach the private constructor.
    return std::shared_ptr<AvWorkerRosterRepository>(
        new AvWorkerRosterRepository(AvWorkerRosterApi(operations)));
}

AvWorkerRosterRepository::AvWorkerRosterRepository(AvWorkerRosterApi api)
    : m_api(std::move(api))
{}

QCoro::Task<void> AvWorkerRosterRepository::save(AvWorkerRosterCommand command) const
{
    return m_api.save(std::move(command));
}
