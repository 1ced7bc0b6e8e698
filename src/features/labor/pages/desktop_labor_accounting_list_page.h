#pragma once

#include "features/labor/desktop_labor_accounting_list_export.h"
#include "features/labor/desktop_labor_accounting_records.h"
#include "kit/list_page/desktop_list_page_of.h"

#include <functional>
#include <optional>

class DesktopApprovalDetailController;
class DesktopLaborAccountingController;
class DesktopLaborAccountingListController;

// What the shell hands the labour accounting list page; it pushes a new set on each of its updates.
struct DesktopLaborAccountingListPageInputs
    : DesktopListPageInputs<DesktopLaborAccountingListController, DesktopLaborAccountingListRow>
{
    // Shell-owned, outlive the page: the workspace's labour form controller (its options and
    // projects) and the shared approval detail.
    DesktopLaborAccountingController *laborForm = nullptr;
    DesktopApprovalDetailController *approvalDetail = nullptr;
    // The status the approval filter offers as 审批中: "approving", or "pending" in the av domain.
    QString inApprovalCode = QStringLiteral("approving");
    // The av shell's export over its adapter, made with the scene labels as they stand when an export
    // starts; without it the page exports over the controller's repository.
    std::function<DesktopLaborAccountingListExport(DesktopLaborAccountingListExport::SceneLabels)> exporter;
};

// What the labour accounting list page loads itself: the projects for the filter and the detail's
// dates, and the failure of that load.
struct DesktopLaborAccountingListPageState
{
    QList<DesktopLaborProject> projects;
    // The failure of the options or project load (its string form), or the form's options error.
    std::optional<QString> optionsError;
    // Raised each time the options and projects have arrived.
    int optionsRevision = 0;
};

using DesktopLaborAccountingListPageBase =
    DesktopListPageOf<DesktopLaborAccountingListPageInputs, DesktopLaborAccountingListController,
                      DesktopLaborAccountingListPageState>;

// The labour reports (用工核算) on the shared list page: the "用工日期" scope applying at once, the project,
// scene and approval filters, the eight columns, "新增", "修改" of one ticked row and the batch delete,
// the detail dialog "用工核算详情" with its lines, total and approval flow, the export "用工核算" and the
// page state kept in the destination's context. The options and the projects come from the labour form
// controller once the page is built.
class DesktopLaborAccountingListPage final : public DesktopLaborAccountingListPageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopLaborAccountingListPage)

public:
    explicit DesktopLaborAccountingListPage(DesktopLaborAccountingListPageInputs inputs,
                                            QWidget *parent = nullptr);
    ~DesktopLaborAccountingListPage() override;
};
