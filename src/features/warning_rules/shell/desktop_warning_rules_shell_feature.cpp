/*
 * Connects the warning rules to the shell: it owns the controller, feeds it access checks and
 * registers the page. The constructor picks the repository by domain, and the page factory later
 * hands the same controller to each page it creates. After dispose, access changes and tab
 * closings are ignored.
 */
#include "features/warning_rules/shell/desktop_warning_rules_shell_feature.h"

#include "core/net/api_operations.h"
#include "core/session/session_registry.h"
#include "features/desktop_feature_ranks.h"
#include "features/warning_rules/av_warning_rule_repository.h"
#include "features/warning_rules/desktop_warning_rule_controller.h"
#include "features/warning_rules/pages/desktop_warning_rule_page.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"

namespace {

QWidget *createWarningRulePage(const DesktopDestinationPageRequest &request)
{
    // A null page is returned when the state, the feature or its controller is missing.
    auto *feature = request.state ? request.state->feature<DesktopWarningRulesShellFeature>() : nullptr;
    if (!feature || !feature->controller()) {
        return nullptr;
    }
    return new DesktopWarningRulePage(feature->controller());
}

} // namespace

DesktopWarningRulesShellFeature::DesktopWarningRulesShellFeature(DesktopShellState &state)
    : DesktopShellFeature(&state)
{
    const DesktopShellAccessCallbacks &callbacks = state.callbacks();
    // The code is resolved first because both access checks and beforeTabsClose use it.
    m_code = callbacks.domainFeature(featureCode);
    const std::function<bool()> canRead = callbacks.readCheck(m_code);
    const std::function<bool()> canEdit = callbacks.actionCheck(m_code, DesktopFeatureAction::edit);
    std::shared_ptr<const DesktopWarningRuleRepository> repository;
    if (state.isAv()) {
        repository = AvWarningRuleRepository::scoped(canEdit, canRead, state.scope(),
                                                     SessionRegistryHolder::instance(), &state.client());
    } else {
        // The factory routes through the shell's client, each request under the session current when
        // it is sent (no bound scope).
        repository = std::make_shared<const DesktopWarningRuleRepository>(
            DesktopWarningRuleApi(ApiOperations::of(state.client())));
    }
    // The feature is passed as parent, so the controller outlasts any single page.
    m_controller = new DesktopWarningRuleController(canEdit, canRead, std::move(repository), this);
}

DesktopWarningRulesShellFeature::~DesktopWarningRulesShellFeature()
{
    // The flag in dispose makes this harmless if the shell has disposed of the feature already.
    dispose();
}

void DesktopWarningRulesShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopWarningRulesShellFeature>(
        QStringLiteral("warning_rules"), DesktopFeatureRanks::warningRules.creation,
        DesktopFeatureRanks::warningRules.release);

    // The factory is registered once for the destination and looks up the feature on each request,
    // so it holds no shell state.
    DesktopDestinationPageFactory page;
    page.create = &createWarningRulePage;
    page.padded = false;
    page.avCounterparts = {QStringLiteral("av_warning_configuration")};
    DesktopDestinationPages::registerPage(DesktopDestination::warningConfiguration, std::move(page));
}

void DesktopWarningRulesShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    m_controller->dispose();
}

void DesktopWarningRulesShellFeature::accessChanged()
{
    // Only a changed verdict is passed on: a refresh notifies, and every change of the shell asks the
    // features again.
    if (m_disposed) {
        return;
    }
    // Compared as a pair, so a change of either right triggers the refresh, while repeated calls
    // with equal rights stop here.
    const std::pair<bool, bool> rights{m_controller->canRead(), m_controller->canEdit()};
    if (m_rights != rights) {
        m_rights = rights;
        m_controller->refreshAccess();
    }
}

void DesktopWarningRulesShellFeature::beforeTabsClose(const QStringList &tabIds)
{
    // Drafts live in the controller, not the page, so closing the tab has to discard them
    // explicitly.
    if (!m_disposed && tabIds.contains(m_code)) {
        m_controller->discard();
    }
}
