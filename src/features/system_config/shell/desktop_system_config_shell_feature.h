#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include "shell/navigation/system_access_vocabulary.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <array>
#include <memory>
#include <optional>

class DesktopDepartmentScopeRepository;
class DesktopShellState;
class DesktopSystemConfigController;
class DesktopSystemMenuController;
class DesktopSystemToolsShellPart;
class DesktopSystemDirectoryApi;
class DesktopSystemDirectoryController;
class DesktopWorkspaceContextController;
struct DesktopSystemConfigPageInputs;
struct DesktopSystemMenuPageInputs;
enum class SystemMenuAction;
struct DesktopSystemDictionaryPageInputs;
struct DesktopSystemDirectoryPageInputs;

// The system configuration of one shell: the parameter settings' controller over the scoped API and
// its page context, kept while the tab closes and opens again. A controller whose page may no longer be
// entered is suspended, so nothing it loaded stays in memory.
class DesktopSystemConfigShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemConfigShellFeature)

public:
    static inline const QString parametersCode = QStringLiteral("system_parameter_management");
    static inline const QString menusCode = QStringLiteral("system_menu_management");

    explicit DesktopSystemConfigShellFeature(DesktopShellState &state);
    ~DesktopSystemConfigShellFeature() override;

    // Registers the module and its destination pages.
    static void registerModule();

    void dispose() override;
    void accessChanged() override;

    DesktopSystemConfigController *parameters() const { return m_parameters; }
    DesktopWorkspaceContextController *parametersContext() const { return m_parametersContext; }

    // What the parameter settings page is given: the rights as they are now, with their live checks.
    DesktopSystemConfigPageInputs parametersPageInputs() const;

    DesktopSystemMenuController *menus() const { return m_menus; }
    // The menu management page's inputs: the shell's check, its four-answer signature, the busy report.
    DesktopSystemMenuPageInputs menusPageInputs() const;
    bool menusAllow(SystemMenuAction action) const;

    // The system tools: operation and login logs, stored files, API clients and push records.
    DesktopSystemToolsShellPart *tools() const { return m_tools; }

    DesktopSystemDirectoryController *directory(SystemDirectoryKind kind) const;
    DesktopWorkspaceContextController *directoryContext(SystemDirectoryKind kind) const;
    // The shell's check of a kind's action while this shell is the current one.
    bool directoryAllows(SystemDirectoryKind kind, SystemDirectoryAction action) const;
    // What the departments, posts or notices page is given now: its controller and context, the check
    // bound to the kind, the signature of the five answers and the busy marking of its tab.
    DesktopSystemDirectoryPageInputs directoryPageInputs(SystemDirectoryKind kind) const;
    DesktopSystemDictionaryPageInputs dictionaryPageInputs() const;

private:
    bool alive() const;

    DesktopSystemConfigController *m_parameters = nullptr;
    DesktopWorkspaceContextController *m_parametersContext = nullptr;
    DesktopSystemMenuController *m_menus = nullptr;
    DesktopWorkspaceContextController *m_menusContext = nullptr;
    DesktopSystemToolsShellPart *m_tools = nullptr;
    std::array<DesktopSystemDirectoryController *, 5> m_directories{};
    std::array<DesktopWorkspaceContextController *, 5> m_directoryContexts{};
    std::shared_ptr<const DesktopDepartmentScopeRepository> m_departmentScope;
};
