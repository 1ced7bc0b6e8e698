#include "features/system_config/shell/desktop_system_config_shell_feature.h"

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/access_control/department_scope/desktop_department_scope_api.h"
#include "features/desktop_feature_ranks.h"
#include "features/system_config/desktop_system_config_controller.h"
#include "features/system_config/directory/pages/desktop_system_dictionary_page.h"
#include "features/system_config/directory/pages/desktop_system_directory_page.h"
#include "features/system_config/directory/system_directory_kind_table.h"
#include "features/system_config/menus/pages/desktop_system_menu_page.h"
#include "features/system_config/pages/desktop_system_config_page.h"
#include "features/system_config/tools/desktop_system_tools_shell_part.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_base_data_shell_pages.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_feature_action.h"
#include "shell/navigation/desktop_shell_access_gates.h"
#include "shell/navigation/desktop_workspace_controller.h"

namespace {

using Config = DesktopSystemConfigShellFeature;

Config *configFeatureOf(const DesktopDestinationPageRequest &request)
{
    return request.state ? request.state->feature<Config>() : nullptr;
}

template <SystemDirectoryKind kind>
QWidget *createDirectoryPage(const DesktopDestinationPageRequest &request)
{
    Config *feature = configFeatureOf(request);
    return feature ? new DesktopSystemDirectoryPage(feature->directoryPageInputs(kind)) : nullptr;
}

// A rebuild hands the page the rights as they are now; the page looks at a changed signature.
template <SystemDirectoryKind kind>
void refreshDirectoryPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    auto *page = qobject_cast<DesktopSystemDirectoryPage *>(widget);
    if (Config *feature = configFeatureOf(request); page && feature) {
        page->setInputs(feature->directoryPageInputs(kind));
    }
}

QWidget *createDictionaryPage(const DesktopDestinationPageRequest &request)
{
    Config *feature = configFeatureOf(request);
    return feature ? new DesktopSystemDictionaryPage(feature->dictionaryPageInputs()) : nullptr;
}

void refreshDictionaryPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    auto *page = qobject_cast<DesktopSystemDictionaryPage *>(widget);
    if (Config *feature = configFeatureOf(request); page && feature) {
        page->setInputs(feature->dictionaryPageInputs());
    }
}

QWidget *createMenusPage(const DesktopDestinationPageRequest &request)
{
    Config *feature = configFeatureOf(request);
    return feature ? new DesktopSystemMenuPage(feature->menusPageInputs()) : nullptr;
}

void refreshMenusPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    auto *page = qobject_cast<DesktopSystemMenuPage *>(widget);
    if (Config *feature = configFeatureOf(request); page && feature) {
        page->setInputs(feature->menusPageInputs());
    }
}

void registerDirectoryPage(DesktopDestination destination,
                           QWidget *(*create)(const DesktopDestinationPageRequest &),
                           void (*refresh)(QWidget *, const DesktopDestinationPageRequest &))
{
    DesktopDestinationPageFactory factory;
    factory.create = create;
    factory.refresh = refresh;
    factory.padded = true;
    DesktopDestinationPages::registerPage(destination, std::move(factory));
}

} // namespace

DesktopSystemConfigShellFeature::DesktopSystemConfigShellFeature(DesktopShellState &state)
    : m_state(&state)
{
    QPointer<DesktopSystemConfigShellFeature> self(this);
    QPointer<DesktopShellState> shell(&state);
    const auto allows = [self, shell](DesktopFeatureAction action) {
        return [self, shell, action] {
            return self && self->alive() && desktopShellAllows(shell, parametersCode, action);
        };
    };
    ApiOperationChecks checks;
    checks.canRead = [self, shell] {
        return self && self->alive() && desktopShellEnters(shell, parametersCode);
    };
    checks.canCreate = allows(DesktopFeatureAction::create);
    checks.canEdit = allows(DesktopFeatureAction::edit);
    checks.canDelete = allows(DesktopFeatureAction::delete_);
    m_parameters =
        new DesktopSystemConfigController(DesktopSystemConfigRepository(DesktopSystemConfigApi::scoped(
                                              std::move(checks), state.scope(), state.client())),
                                          this);
    connect(m_parameters, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_parametersContext = new DesktopWorkspaceContextController(this);
    m_tools = new DesktopSystemToolsShellPart(
        state, [self] { return self && self->alive(); }, this);
    m_menus = new DesktopSystemMenuController(
        DesktopSystemMenuRepository(DesktopSystemMenuApi::scoped(
            [self](SystemMenuAction action) { return self && self->menusAllow(action); }, state.scope(),
            state.client())),
        this);
    m_menusContext = new DesktopWorkspaceContextController(this);

    const DesktopSystemDirectoryApi directory = DesktopSystemDirectoryApi::scoped(
        [self](SystemDirectoryKind kind, SystemDirectoryAction action) {
            return self && self->directoryAllows(kind, action);
        },
        state.scope(), state.client());
    for (const SystemDirectoryKind kind : SystemDirectoryKindTable::kinds) {
        auto *controller =
            new DesktopSystemDirectoryController(DesktopSystemDirectoryRepository(directory, kind), this);
        connect(controller, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
        m_directories[std::size_t(kind)] = controller;
        m_directoryContexts[std::size_t(kind)] = new DesktopWorkspaceContextController(this);
    }
    // The departments entry's business isolation: its own edit permission, asked of the directory.
    const DesktopSystemAccessApi access = DesktopSystemAccessApi::scoped(
        state.client(), state.scope(), [shell](SystemAccessKind kind, SystemAccessAction action) {
            return shell && shell->isCurrent() && shell->gates().systemAccessAllowed(kind, action);
        });
    m_departmentScope = std::make_shared<const DesktopDepartmentScopeRepository>(DesktopDepartmentScopeApi(
        access,
        [self] {
            if (!self ||
                !self->directoryAllows(SystemDirectoryKind::departments, SystemDirectoryAction::edit)) {
                throw StateError(DesktopDepartmentScopeApi::notAllowedMessage);
            }
        },
        QStringLiteral("system:dept:edit")));
}

DesktopSystemConfigShellFeature::~DesktopSystemConfigShellFeature()
{
    dispose();
}

void DesktopSystemConfigShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopSystemConfigShellFeature>(
        QStringLiteral("system_config"), DesktopFeatureRanks::systemConfig.creation,
        DesktopFeatureRanks::systemConfig.release);
    using Feature = DesktopSystemConfigShellFeature;
    registerDesktopBaseDataPage<Feature, DesktopSystemConfigPage, &Feature::parametersPageInputs>(
        DesktopDestination::systemConfig, true, parametersCode);
    using K = SystemDirectoryKind;
    registerDirectoryPage(DesktopDestination::systemDepartments, &createDirectoryPage<K::departments>,
                          &refreshDirectoryPage<K::departments>);
    registerDirectoryPage(DesktopDestination::systemPosts, &createDirectoryPage<K::posts>,
                          &refreshDirectoryPage<K::posts>);
    registerDirectoryPage(DesktopDestination::systemNotices, &createDirectoryPage<K::notices>,
                          &refreshDirectoryPage<K::notices>);
    registerDirectoryPage(DesktopDestination::systemDictionary, &createDictionaryPage,
                          &refreshDictionaryPage);
    registerDirectoryPage(DesktopDestination::systemMenus, &createMenusPage, &refreshMenusPage);
    DesktopSystemToolsShellPart::registerPages();
}

bool DesktopSystemConfigShellFeature::alive() const
{
    return !m_disposed && m_state;
}

void DesktopSystemConfigShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    if (m_state) {
        disconnect(m_parameters, nullptr, m_state, nullptr);
    }
    m_parameters->dispose();
    m_parametersContext->dispose();
    m_tools->dispose();
    m_menus->dispose();
    m_menusContext->dispose();
    for (std::size_t kind = 0; kind < m_directories.size(); ++kind) {
        if (m_state) {
            disconnect(m_directories[kind], nullptr, m_state, nullptr);
        }
        m_directories[kind]->dispose();
        m_directoryContexts[kind]->dispose();
    }
}

void DesktopSystemConfigShellFeature::accessChanged()
{
    // Suspending notifies, and the shell asks again on every change: only what holds something.
    if (alive() && !desktopShellEnters(m_state, parametersCode) && !m_parameters->isIdleAndEmpty()) {
        m_parameters->suspend();
    }
    for (const SystemDirectoryKind kind : SystemDirectoryKindTable::kinds) {
        DesktopSystemDirectoryController *controller = directory(kind);
        if (alive() && !directoryAllows(kind, SystemDirectoryAction::read) && !controller->isIdleAndEmpty()) {
            controller->suspend();
        }
    }
    if (alive() && !menusAllow(SystemMenuAction::read) && m_menus->hasState()) {
        m_menus->suspend();
    }
    m_tools->accessChanged();
}

DesktopSystemDirectoryController *DesktopSystemConfigShellFeature::directory(SystemDirectoryKind kind) const
{
    return m_directories[std::size_t(kind)];
}

DesktopWorkspaceContextController *
DesktopSystemConfigShellFeature::directoryContext(SystemDirectoryKind kind) const
{
    return m_directoryContexts[std::size_t(kind)];
}

bool DesktopSystemConfigShellFeature::directoryAllows(SystemDirectoryKind kind,
                                                      SystemDirectoryAction action) const
{
    return alive() && m_state->isCurrent() && m_state->gates().directoryAllowed(kind, action);
}

DesktopSystemDirectoryPageInputs
DesktopSystemConfigShellFeature::directoryPageInputs(SystemDirectoryKind kind) const
{
    DesktopSystemDirectoryPageInputs inputs;
    inputs.controller = directory(kind);
    inputs.context = directoryContext(kind);
    QPointer<const DesktopSystemConfigShellFeature> self(this);
    inputs.can = [self, kind](SystemDirectoryAction action) {
        return self && self->directoryAllows(kind, action);
    };
    inputs.signature = systemActionSignature(inputs.can);
    inputs.onBusyChanged = desktopBaseDataBusy(m_state, SystemDirectoryKinds::featureCode(kind));
    if (kind == SystemDirectoryKind::departments) {
        inputs.departmentScopeRepository = m_departmentScope;
    }
    return inputs;
}

DesktopSystemDictionaryPageInputs DesktopSystemConfigShellFeature::dictionaryPageInputs() const
{
    DesktopSystemDictionaryPageInputs inputs;
    inputs.types = directory(SystemDirectoryKind::dictionaryTypes);
    inputs.data = directory(SystemDirectoryKind::dictionaryData);
    QPointer<const DesktopSystemConfigShellFeature> self(this);
    inputs.can = [self](SystemDirectoryAction action) {
        return self && self->directoryAllows(SystemDirectoryKind::dictionaryTypes, action);
    };
    inputs.signature = systemActionSignature(inputs.can);
    inputs.onBusyChanged =
        desktopBaseDataBusy(m_state, SystemDirectoryKinds::featureCode(SystemDirectoryKind::dictionaryTypes));
    return inputs;
}

bool DesktopSystemConfigShellFeature::menusAllow(SystemMenuAction action) const
{
    return alive() && m_state->isCurrent() && m_state->gates().menuAllowed(action);
}

DesktopSystemMenuPageInputs DesktopSystemConfigShellFeature::menusPageInputs() const
{
    DesktopSystemMenuPageInputs inputs;
    inputs.controller = m_menus;
    inputs.context = m_menusContext;
    QPointer<const DesktopSystemConfigShellFeature> self(this);
    inputs.allowed = [self](SystemMenuAction action) { return self && self->menusAllow(action); };
    inputs.signature = systemActionSignature<SystemMenuAction>(inputs.allowed);
    QPointer<DesktopShellState> shell(m_state.data());
    inputs.onBusyChanged = [shell](bool busy) {
        if (shell && shell->isCurrent()) {
            shell->workspace()->setBusy(menusCode, busy);
        }
    };
    return inputs;
}

DesktopSystemConfigPageInputs DesktopSystemConfigShellFeature::parametersPageInputs() const
{
    DesktopSystemConfigPageInputs inputs;
    inputs.controller = m_parameters;
    inputs.context = m_parametersContext;
    if (!alive()) {
        return inputs;
    }
    QPointer<const DesktopSystemConfigShellFeature> self(this);
    inputs.access =
        desktopBaseDataAccess(m_state, parametersCode, true, [self] { return self && self->alive(); });
    return inputs;
}
