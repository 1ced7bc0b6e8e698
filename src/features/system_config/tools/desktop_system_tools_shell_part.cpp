/*
 * Keeps one controller and one context per tools kind over a single repository and answers which
 * actions are permitted. The repository's API and the page inputs hold callbacks into allows, so
 * they get the rights as they are at the moment of asking. Controller changes are passed on to the
 * shell state; accessChanged suspends kinds that can no longer be read, and dispose cuts the link
 * to the shell state before closing each controller.
 */
#include "features/system_config/tools/desktop_system_tools_shell_part.h"

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/system_config/shell/desktop_system_config_shell_feature.h"
#include "features/system_config/tools/desktop_system_tools_controller.h"
#include "features/system_config/tools/pages/desktop_system_tools_page.h"
#include "features/system_config/tools/system_tools_kind_table.h"
#include "shell/forms/desktop_list_form_feature.h"
#include "shell/main/desktop_base_data_shell_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_shell_access_gates.h"

namespace {

using Config = DesktopSystemConfigShellFeature;

// A plain function because the page registration takes it as a template argument, which needs an
// address known at compile time.
DesktopSystemToolsPageInputs toolsPageInputs(const Config &feature, SystemToolsKind kind)
{
    return feature.tools()->pageInputs(kind);
}

// A rebuild hands the page the rights as they are now; the page looks at a changed signature.
template <SystemToolsKind kind>
void registerToolsPage(DesktopDestination destination)
{
    registerDesktopListPage<Config, DesktopSystemToolsPage, &toolsPageInputs, kind>(destination, {}, true);
}

} // namespace

DesktopSystemToolsShellPart::DesktopSystemToolsShellPart(DesktopShellState &state,
                                                         std::function<bool()> alive, QObject *parent)
    : QObject(parent)
    , m_state(&state)
    , m_alive(std::move(alive))
{
    // The permission callback may be asked after this part is gone; the guarded pointer then makes
    // the answer no.
    QPointer<DesktopSystemToolsShellPart> self(this);
    const DesktopSystemToolsRepository repository(DesktopSystemToolsApi::scoped(
        [self](SystemToolsKind kind, SystemToolsAction action) { return self && self->allows(kind, action); },
        state.scope(), state.client()));
    // The kind's numeric value is the array index here and in the accessors, so the values have to
    // stay within 0 to 4; a further kind needs both arrays widened. The controllers and contexts
    // are children of this part and are deleted with it.
    for (const SystemToolsKind kind : SystemToolsKindTable::kinds) {
        auto *controller = new DesktopSystemToolsController(kind, repository, this);
        connect(controller, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
        m_controllers[std::size_t(kind)] = controller;
        m_contexts[std::size_t(kind)] = new DesktopWorkspaceContextController(this);
    }
}

DesktopSystemToolsShellPart::~DesktopSystemToolsShellPart() = default;

void DesktopSystemToolsShellPart::registerPages()
{
    // The kind is a template argument and so must be a constant, which is why the calls are
    // written out and not looped over the kinds. A new kind needs its own line here.
    registerToolsPage<SystemToolsKind::operationLogs>(DesktopDestination::systemOperationLogs);
    registerToolsPage<SystemToolsKind::loginLogs>(DesktopDestination::systemLoginLogs);
    registerToolsPage<SystemToolsKind::files>(DesktopDestination::systemFiles);
    registerToolsPage<SystemToolsKind::clients>(DesktopDestination::systemClients);
    registerToolsPage<SystemToolsKind::pushRecords>(DesktopDestination::systemPushRecords);
}

DesktopSystemToolsController *DesktopSystemToolsShellPart::controller(SystemToolsKind kind) const
{
    return m_controllers[std::size_t(kind)];
}

DesktopWorkspaceContextController *DesktopSystemToolsShellPart::context(SystemToolsKind kind) const
{
    return m_contexts[std::size_t(kind)];
}

bool DesktopSystemToolsShellPart::allows(SystemToolsKind kind, SystemToolsAction action) const
{
    // The order matters: calling an empty alive function would throw, and the guarded state is
    // null once the shell state is destroyed, so the gates are asked only after these tests pass.
    return m_alive && m_alive() && m_state && m_state->isCurrent() &&
           m_state->gates().toolsAllowed(kind, action);
}

DesktopSystemToolsPageInputs DesktopSystemToolsShellPart::pageInputs(SystemToolsKind kind) const
{
    DesktopSystemToolsPageInputs inputs;
    inputs.controller = controller(kind);
    inputs.context = context(kind);
    QPointer<const DesktopSystemToolsShellPart> self(this);
    inputs.allowed = [self, kind](SystemToolsAction action) { return self && self->allows(kind, action); };
    // The signature records the answers at this moment, while the allowed callback keeps giving
    // current ones. Both come from the same function, so they agree when the inputs are built.
    inputs.signature = systemActionSignature(inputs.allowed);
    inputs.onBusyChanged = desktopBaseDataBusy(m_state, SystemToolsKinds::featureCode(kind));
    return inputs;
}

void DesktopSystemToolsShellPart::accessChanged()
{
    // Suspending notifies, and the shell asks again on every change: only what holds something.
    for (const SystemToolsKind kind : SystemToolsKindTable::kinds) {
        // allows also says no when the part is no longer alive. The extra alive test keeps that
        // case from being taken for a lost right, which would suspend controllers during teardown.
        // A shell that is merely not current does count as having lost the right.
        if (allows(kind, SystemToolsAction::read) || !m_alive || !m_alive()) {
            continue;
        }
        DesktopSystemToolsController *tools = controller(kind);
        // A busy controller is suspended even when it holds nothing, so that the running write
        // does not reload the page when it finishes.
        if (tools->holdsAnything() || tools->isBusy()) {
            tools->suspend();
            DesktopWorkspaceContextController *kept = context(kind);
            if (!kept->isDisposed() && !kept->snapshot().isSameAs(DesktopWorkspaceContextSnapshot())) {
                kept->update(DesktopWorkspaceContextSnapshot());
            }
        }
    }
}

void DesktopSystemToolsShellPart::dispose()
{
    for (std::size_t kind = 0; kind < m_controllers.size(); ++kind) {
        // Disconnecting comes first so that changes announced while a controller closes no longer
        // reach the shell state. The state may already be destroyed, in which case there is no
        // link left to cut.
        if (m_state) {
            disconnect(m_controllers[kind], nullptr, m_state, nullptr);
        }
        m_controllers[kind]->dispose();
    }
    for (DesktopWorkspaceContextController *kept : m_contexts) {
        kept->dispose();
    }
}
