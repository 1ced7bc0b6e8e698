/*
 * Builds and owns the controllers behind the system configuration tabs of one shell and supplies
 * each page with its inputs. The constructor wires the controllers to scoped APIs whose permission
 * checks look the rights up again at each call, through guarded pointers to this feature and the
 * shell. registerModule ties destinations to the methods that make page inputs, so a page gets its
 * controller and rights when it is built. A change of rights goes through accessChanged, which
 * suspends what may no longer be read, and dispose ends the feature once.
 */
#include "features/system_config/shell/desktop_system_config_shell_feature.h"

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/desktop_feature_ranks.h"
#include "features/system_config/desktop_system_config_controller.h"
#include "features/system_config/directory/pages/desktop_system_dictionary_page.h"
#include "features/system_config/directory/pages/desktop_system_directory_page.h"
#include "features/system_config/directory/system_directory_kind_table.h"
#include "features/system_config/menus/pages/desktop_system_menu_page.h"
#include "features/system_config/pages/desktop_system_config_page.h"
#include "features/system_config/tools/desktop_system_tools_shell_part.h"
#include "features/system_records/department_scope/desktop_department_scope_api.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_base_data_shell_pages.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_feature_action.h"
#include "shell/navigation/desktop_shell_access_gates.h"
#include "shell/navigation/desktop_workspace_controller.h"

DesktopSystemConfigShellFeature::DesktopSystemConfigShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, parametersCode)
{
    // The checks below are stored in API objects and may be asked after this feature or the shell
    // is gone; with the guarded pointers they then answer false instead of reaching a deleted
    // object.
    QPointer<DesktopSystemConfigShellFeature> self(this);
    QPointer<DesktopShellState> shell(&state);
    // Makes a check for one action. The rights are looked up when the check runs, so a right
    // withdrawn after construction counts at the next request.
    const auto allows = [self, shell](DesktopFeatureAction action) {
        return [self, shell, action] {
            return self && self->alive() && desktopShellAllows(shell, parametersCode, action);
        };
    };
    ApiOperationChecks checks;
    // Reading asks whether the shell may enter the feature, the same question accessChanged uses
    // to decide on suspending; the other three ask for one action each.
    checks.canRead = [self, shell] {
        return self && self->alive() && desktopShellEnters(shell, parametersCode);
    };
    checks.canCreate = allows(DesktopFeatureAction::create);
    checks.canEdit = allows(DesktopFeatureAction::edit);
    checks.canDelete = allows(DesktopFeatureAction::delete_);
    m_parameters =
        held(new DesktopSystemConfigController(DesktopSystemConfigRepository(DesktopSystemConfigApi::scoped(
                                                   std::move(checks), state.scope(), state.client())),
                                               this));
    m_parametersContext = heldContext();
    m_tools = new DesktopSystemToolsShellPart(
        state, [self] { return self && self->alive(); }, this);
    // Only its page follows the menu tree.
    m_menus = owned(new DesktopSystemMenuController(
        DesktopSystemMenuRepository(DesktopSystemMenuApi::scoped(
            [self](SystemMenuAction action) { return self && self->menusAllow(action); }, state.scope(),
            state.client())),
        this));
    m_menusContext = heldContext();

    // One API serves all the directory kinds; the repository built in the loop fixes the kind, and
    // the check receives it with each action.
    const DesktopSystemDirectoryApi directory = DesktopSystemDirectoryApi::scoped(
        [self](SystemDirectoryKind kind, SystemDirectoryAction action) {
            return self && self->directoryAllows(kind, action);
        },
        state.scope(), state.client());
    // The kind's enum value is the array index. Both arrays have five slots, so a sixth kind needs
    // larger arrays, and a kind left out of this table would keep null pointers.
    for (const SystemDirectoryKind kind : SystemDirectoryKindTable::kinds) {
        m_directories[std::size_t(kind)] = held(
            new DesktopSystemDirectoryController(DesktopSystemDirectoryRepository(directory, kind), this));
        m_directoryContexts[std::size_t(kind)] = heldContext();
    }
    // The departments entry's business isolation: its own edit permission, asked of the directory.
    const DesktopSystemAccessApi access = DesktopSystemAccessApi::scoped(
        state.client(), state.scope(), [shell](SystemAccessKind kind, SystemAccessAction action) {
            return shell && shell->isCurrent() && shell->gates().systemAccessAllowed(kind, action);
        });
    // The repository gets two guards: the access API with its check on the shell's gates, and this
    // function, which throws unless departments may be edited now.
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

// The override has to be called here: once the base class's destructor runs, a virtual call no
// longer reaches it and the tools would not be disposed.
DesktopSystemConfigShellFeature::~DesktopSystemConfigShellFeature()
{
    dispose();
}

void DesktopSystemConfigShellFeature::registerModule()
{
    using Feature = DesktopSystemConfigShellFeature;
    using D = DesktopDestination;
    using K = SystemDirectoryKind;
    registerDesktopFeatureModule<Feature>(QStringLiteral("system_config"), DesktopFeatureRanks::systemConfig);
    registerDesktopBaseDataPage<Feature, DesktopSystemConfigPage, &Feature::parametersPageInputs>(
        D::systemConfig, true, parametersCode);
    // A rebuild hands each page the rights as they are now; the page looks at a changed signature.
    using DirectoryPage = DesktopSystemDirectoryPage;
    // The three single-list kinds share one page class and one input method, told apart by the
    // template argument. The two dictionary kinds are missing here because one dictionary page
    // shows both.
    registerDesktopListPage<Feature, DirectoryPage, &Feature::directoryPageInputs, K::departments>(
        D::systemDepartments, {}, true);
    registerDesktopListPage<Feature, DirectoryPage, &Feature::directoryPageInputs, K::posts>(D::systemPosts,
                                                                                             {}, true);
    registerDesktopListPage<Feature, DirectoryPage, &Feature::directoryPageInputs, K::notices>(
        D::systemNotices, {}, true);
    registerDesktopListPage<Feature, DesktopSystemDictionaryPage, &Feature::dictionaryPageInputs>(
        D::systemDictionary, {}, true);
    registerDesktopListPage<Feature, DesktopSystemMenuPage, &Feature::menusPageInputs>(D::systemMenus, {},
                                                                                       true);
    DesktopSystemToolsShellPart::registerPages();
}

// Tested ahead of each use of shell() in the checks of this class, since the shell can be gone
// while the feature is not yet disposed.
bool DesktopSystemConfigShellFeature::alive() const
{
    return !isDisposed() && shell();
}

// May be called more than once, by the owner and again by the destructor; a repeated call returns
// before it touches the base class or the tools.
void DesktopSystemConfigShellFeature::dispose()
{
    if (isDisposed()) {
        return;
    }
    DesktopListFormFeature::dispose();
    m_tools->dispose();
}

// Each step asks alive() first and afresh. The permission methods answer false for a disposed
// feature, which alone would read as "no longer allowed" and lead to a suspend; and since
// suspending notifies, the state may have changed between two steps.
void DesktopSystemConfigShellFeature::accessChanged()
{
    // Suspending notifies, and the shell asks again on every change: only what holds something.
    if (alive() && !desktopShellEnters(shell(), parametersCode) && !m_parameters->isIdleAndEmpty()) {
        m_parameters->suspend();
    }
    for (const SystemDirectoryKind kind : SystemDirectoryKindTable::kinds) {
        DesktopSystemDirectoryController *controller = directory(kind);
        // directoryAllows is also false while the shell is not the current one, so a controller
        // that holds something is suspended in that case too.
        if (alive() && !directoryAllows(kind, SystemDirectoryAction::read) && !controller->isIdleAndEmpty()) {
            controller->suspend();
        }
    }
    if (alive() && !menusAllow(SystemMenuAction::read) && m_menus->hasState()) {
        m_menus->suspend();
    }
    m_tools->accessChanged();
}

// The value must be one the constructor filled; there is no range check, and accessChanged uses
// the result without testing for null.
DesktopSystemDirectoryController *DesktopSystemConfigShellFeature::directory(SystemDirectoryKind kind) const
{
    return m_directories[std::size_t(kind)];
}

DesktopWorkspaceContextController *
DesktopSystemConfigShellFeature::directoryContext(SystemDirectoryKind kind) const
{
    return m_directoryContexts[std::size_t(kind)];
}

// The order matters: alive() guarantees the shell that the next two conditions dereference.
bool DesktopSystemConfigShellFeature::directoryAllows(SystemDirectoryKind kind,
                                                      SystemDirectoryAction action) const
{
    return alive() && shell()->isCurrent() && shell()->gates().directoryAllowed(kind, action);
}

// The inputs are a fresh value on each call, made for one build of the page.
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
    // A snapshot of the answers at this moment, while inputs.can stays live. Comparing signatures
    // shows a rebuilt page that its rights changed, though the closure looks the same.
    inputs.signature = systemActionSignature(inputs.can);
    inputs.onBusyChanged = desktopBaseDataBusy(shell(), SystemDirectoryKinds::featureCode(kind));
    // The other kinds leave the repository empty, since the business isolation belongs to
    // departments only.
    if (kind == SystemDirectoryKind::departments) {
        inputs.departmentScopeRepository = m_departmentScope;
    }
    return inputs;
}

// Both lists of the page, types and data, are judged by the rights of the types; the check ignores
// the data kind, and the busy mark goes to the types' feature code as well.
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
        desktopBaseDataBusy(shell(), SystemDirectoryKinds::featureCode(SystemDirectoryKind::dictionaryTypes));
    return inputs;
}

// Also serves as the check inside the menu API, so the page's buttons and the requests are decided
// by the same answer.
bool DesktopSystemConfigShellFeature::menusAllow(SystemMenuAction action) const
{
    return alive() && shell()->isCurrent() && shell()->gates().menuAllowed(action);
}

DesktopSystemMenuPageInputs DesktopSystemConfigShellFeature::menusPageInputs() const
{
    DesktopSystemMenuPageInputs inputs;
    inputs.controller = m_menus;
    inputs.context = m_menusContext;
    QPointer<const DesktopSystemConfigShellFeature> self(this);
    inputs.allowed = [self](SystemMenuAction action) { return self && self->menusAllow(action); };
    inputs.signature = systemActionSignature<SystemMenuAction>(inputs.allowed);
    inputs.onBusyChanged = desktopBaseDataBusy(shell(), menusCode);
    return inputs;
}

// For a feature that is no longer alive the controller and context are still given, but the access
// keeps its defaults and the shell is not asked.
DesktopSystemConfigPageInputs DesktopSystemConfigShellFeature::parametersPageInputs() const
{
    DesktopSystemConfigPageInputs inputs;
    inputs.controller = m_parameters;
    inputs.context = m_parametersContext;
    if (!alive()) {
        return inputs;
    }
    inputs.access = baseDataAccess(parametersCode, true);
    return inputs;
}
