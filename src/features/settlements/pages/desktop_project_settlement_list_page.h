#pragma once

#include "features/settlements/desktop_project_settlement_column_policy.h"
#include "features/settlements/desktop_project_settlement_list_export.h"
#include "features/settlements/desktop_project_settlement_list_record.h"
#include "kit/list_page/desktop_list_page_of.h"

#include <optional>

class DesktopApprovalDetailController;
class DesktopProjectSettlementListController;
struct DesktopProjectManagementReadPolicy;

// What the shell hands the settlement list page; it pushes a new set on each of its updates.
struct DesktopProjectSettlementListPageInputs
    : DesktopListPageInputs<DesktopProjectSettlementListController, DesktopProjectSettlementListRow>
{
    // Shell-owned, outlives the page.
    DesktopApprovalDetailController *approvalDetail = nullptr;
    // One constant per domain: its in-approval code is the status filter's 审批中.
    const DesktopProjectManagementReadPolicy *readPolicy = nullptr;
    // The tenant's optional columns as the capabilities stand now; all off until they are loaded.
    DesktopProjectSettlementColumnPolicy columnPolicy;
    // The av shell's export over its repository; without it the page exports over the controller's.
    std::optional<DesktopProjectSettlementListExport> exporter;
};

using DesktopProjectSettlementListPageBase =
    DesktopListPageOf<DesktopProjectSettlementListPageInputs, DesktopProjectSettlementListController>;

// The project settlements (项目结算) on the shared list page: the "结算时间" scope applying at once from
// the current year, the project name and approval filters, the columns the tenant's policy offers
// (dropped and added again as the policy changes while the page lives), "新增", "修改" of one ticked
// row and the batch delete, the detail dialog "项目结算详情" with its approval flow, and the export
// "项目结算" of the policy's columns.
class DesktopProjectSettlementListPage final : public DesktopProjectSettlementListPageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectSettlementListPage)

public:
    // The keys of the filters in the page context's focused element.
    static inline const QString projectFocusKey = QStringLiteral("project-settlement-project");
    static inline const QString dateFocusKey = QStringLiteral("project-settlement-date");

    explicit DesktopProjectSettlementListPage(DesktopProjectSettlementListPageInputs inputs,
                                              QWidget *parent = nullptr);
    ~DesktopProjectSettlementListPage() override;
};
