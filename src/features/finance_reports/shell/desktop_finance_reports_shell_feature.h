#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QString>

class DesktopShellState;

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
};
