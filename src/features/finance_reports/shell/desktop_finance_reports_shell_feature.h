#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QString>

class DesktopPersonalPerformanceController;
class DesktopShellState;
class DesktopWorkspaceContextController;
struct DesktopPersonalPerformancePageInputs;

// The finance reports of one shell: the wage and performance details and the signed-in user's own
// performance bonuses, each with its controller and page context, made after the expenses (whose
// av adapter the details read through) and released before them.
class DesktopFinanceReportsShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFinanceReportsShellFeature)

public:
    static inline const QString personalPerformanceCode = QStringLiteral("personal_performance");

    explicit DesktopFinanceReportsShellFeature(DesktopShellState &state);
    ~DesktopFinanceReportsShellFeature() override;

    // Registers the module and the pages of the reports.
    static void registerModule();

    // The signed-in user's bonuses: read through the project-management adapter in av.
    DesktopPersonalPerformanceController *personalPerformance() const { return m_personalPerformance; }
    DesktopWorkspaceContextController *personalPerformanceContext() const
    {
        return m_personalPerformanceContext;
    }
    // What the personal performance page is given now: the export right of its domain (only while a
    // user id is known), the shared approval detail and the profile load.
    DesktopPersonalPerformancePageInputs personalPerformanceInputs() const;

private:
    DesktopPersonalPerformanceController *m_personalPerformance = nullptr;
    DesktopWorkspaceContextController *m_personalPerformanceContext = nullptr;
};
