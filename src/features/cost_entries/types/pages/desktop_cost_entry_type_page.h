#pragma once

#include "features/cost_entries/types/desktop_cost_entry_type_export.h"
#include "kit/base_data/desktop_base_data_page.h"

#include <functional>

class DesktopCostEntryTypeController;
class DesktopWorkspaceContextController;

// What the shell hands the cost entry types page.
struct DesktopCostEntryTypePageInputs
{
    // Shell-owned, outlives the page.
    DesktopCostEntryTypeController *controller = nullptr;
    DesktopWorkspaceContextController *context = nullptr;
    // The read, create, edit, delete and export rights of "base_cost_entry_type".
    DesktopBaseDataAccess access;
    // Marks the workspace "base_cost_entry_type" busy while a save or delete runs.
    std::function<void(bool busy)> busy;
    // A new export for each run; by default over a new repository with the default operations.
    std::function<DesktopCostEntryTypeExport()> newExport;
};

// The base-data page "成本录入类型": the entry type, name and status filters, the types with their
// entry type, name, sort order, status and remark, the detail and form dialogs and the export.
class DesktopCostEntryTypePage final : public DesktopBaseDataPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopCostEntryTypePage)

public:
    static inline const QString objectStem = QStringLiteral("desktop-cost-entry-type");

    explicit DesktopCostEntryTypePage(DesktopCostEntryTypePageInputs inputs, QWidget *parent = nullptr);
    ~DesktopCostEntryTypePage() override;

private:
    static DesktopBaseDataPageDefinition definitionOf(const DesktopCostEntryTypePageInputs &inputs);
};
