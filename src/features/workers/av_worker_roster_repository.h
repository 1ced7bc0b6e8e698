#pragma once

#include "core/session/management_domain_scope.h"
#include "features/workers/av_worker_roster_api.h"
#include "shell/navigation/desktop_feature_action.h"

#include <functional>
#include <memory>

class ApiClient;
class SessionRegistry;

// The right a roster request needs, from its verb and path: a DELETE `delete_`, the members' leave
// route `leave`, a path ending "/enter" `enter`, one ending "/restriction" `restrict`, another POST
// `create`, another PUT `edit`.
DesktopFeatureAction avWorkerRosterAction(const QString &verb, const QString &path);

// The av roster's API bound to one av management session: before and after every request the
// registry's scope must still be the bound one, the read right must hold and, for a write, the right
// its verb and path need; otherwise StateError "工人预录会话或权限已变化，请重新进入" (after a
// write too, although the service acted: the caller reads again, nothing is resent).
class AvWorkerRosterRepository final
{
public:
    using ReadCheck = std::function<bool()>;
    using ActionCheck = std::function<bool(DesktopFeatureAction)>;

    // ArgumentError "工人预录需要AV管理会话" unless the scope is of the av domain and the client (the
    // management realm's by default) serves that realm.
    static std::shared_ptr<AvWorkerRosterRepository> scoped(ActionCheck canAct, ReadCheck canRead,
                                                            ManagementDomainScope scope,
                                                            SessionRegistry &registry,
                                                            ApiClient *client = nullptr);

    const AvWorkerRosterApi &api() const { return m_api; }
    QCoro::Task<void> save(AvWorkerRosterCommand command) const;

private:
    explicit AvWorkerRosterRepository(AvWorkerRosterApi api);

    AvWorkerRosterApi m_api;
};
