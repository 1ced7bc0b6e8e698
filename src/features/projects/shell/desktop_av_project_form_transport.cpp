/*
 * Builds an av form transport in layers: a requester on the shell's client, a session that ties it
 * to the shell's scope and the session registry, and the transport that holds the rights.
 */
#include "features/projects/shell/desktop_av_project_form_transport.h"

#include "core/session/session_registry.h"
#include "features/av/av_form_transport.h"
#include "features/project_management/av_project_form_transport.h"
#include "shell/main/desktop_shell_state.h"

std::shared_ptr<AvProjectFormTransport>
desktopAvProjectFormTransport(const DesktopShellState &state, std::function<bool()> check, bool editing)
{
    auto requester = std::make_shared<ApiClientAvFormRequester>(state.client());
    AvFormTransportSession session =
        AvFormTransportSession::over(requester, state.scope(), &SessionRegistryHolder::instance());
    // The position of `check` among the constructor's arguments decides which right it becomes.
    if (editing) {
        return std::make_shared<AvProjectFormTransport>(
            std::move(session), [] { return false; }, AvProjectFormTransport::RightCheck(std::move(check)));
    }
    return std::make_shared<AvProjectFormTransport>(std::move(session), std::move(check));
}
