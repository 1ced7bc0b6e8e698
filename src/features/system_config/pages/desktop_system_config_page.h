#pragma once

#include "kit/base_data/desktop_base_data_page.h"

#include <functional>

class DesktopSystemConfigController;
class DesktopWorkspaceContextController;

// What the shell hands the parameter settings page.
struct DesktopSystemConfigPageInputs
{
    // Shell-owned, outlive the page.
    DesktopSystemConfigController *controller = nullptr;
    DesktopWorkspaceContextController *context = nullptr;
    // The read, create, edit, delete and export rights of "system_parameter_management".
    DesktopBaseDataAccess access;
    // Marks the tab busy while a save, delete, cache refresh or export runs.
    std::function<void(bool busy)> busy;
};

// The page "参数设置": the name, key, built-in and creation-time filters, the parameters with their
// key, value, built-in flag, remark and creation time, the form dialog, the delete question, the export
// and the refresh of the service's parameter cache ("刷新缓存", under the delete right).
class DesktopSystemConfigPage final : public DesktopBaseDataPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemConfigPage)

public:
    static inline const QString objectStem = QStringLiteral("desktop-system-config");

    explicit DesktopSystemConfigPage(DesktopSystemConfigPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopSystemConfigPage() override;

    static DesktopBaseDataPageDefinition definitionOf(DesktopSystemConfigController *controller);
};
