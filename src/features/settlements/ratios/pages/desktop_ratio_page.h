#pragma once

#include "features/settlements/ratios/desktop_ratio_export.h"
#include "kit/base_data/desktop_base_data_page.h"

#include <functional>

class DesktopRatioController;
class DesktopWorkspaceContextController;

// What the shell hands the ratio parameter page.
struct DesktopRatioPageInputs
{
    // Shell-owned, outlives the page.
    DesktopRatioController *controller = nullptr;
    DesktopWorkspaceContextController *context = nullptr;
    // The create, edit, delete and export rights of "base_ratio".
    DesktopBaseDataAccess access;
    // Told while a save or delete runs.
    std::function<void(bool busy)> busy;
    // A new export for each run; by default over a new repository with the default operations.
    std::function<DesktopRatioExport()> newExport;
};

// The base-data page "比例参数": the code, name and status filters, the ratios with their value (four
// places), status and remark (sortable, columns chosen by the user), the detail, form and delete
// dialogs and the export with the value as a number.
class DesktopRatioPage final : public DesktopBaseDataPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopRatioPage)

public:
    static inline const QString objectStem = QStringLiteral("desktop-ratio");

    explicit DesktopRatioPage(DesktopRatioPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopRatioPage() override;

private:
    static DesktopBaseDataPageDefinition definitionOf(const DesktopRatioPageInputs &inputs);
};
