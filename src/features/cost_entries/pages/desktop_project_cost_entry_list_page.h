#pragma once

#include "features/cost_entries/desktop_project_cost_entry_list_export.h"
#include "features/cost_entries/desktop_project_cost_entry_list_record.h"
#include "kit/list_page/desktop_list_page_of.h"

#include <QtCore/QPointer>

#include <functional>
#include <optional>

class DesktopApprovalDetailController;
class DesktopProjectCostEntryListController;
class DesktopProjectCostEntryListSummary;
class DesktopWorkspaceContextController;
struct DesktopProjectManagementReadPolicy;

// What the shell hands the cost entry list page; it pushes a new set on each of its updates.
struct DesktopProjectCostEntryListPageInputs
    : DesktopListPageInputs<DesktopProjectCostEntryListController, DesktopProjectCostEntryListRow>
{
    // Shell-owned, outlives the page.
    DesktopApprovalDetailController *approvalDetail = nullptr;
    // One constant per domain, compared by identity: the av one chooses the av layout.
    const DesktopProjectManagementReadPolicy *readPolicy = nullptr;
    // The signed-in user, as the shell knows it.
    std::function<QString()> currentUserId;
    // The av shell's export over its repository; the factory layout exports through the controller's
    // repository without one, and the av layout offers no export.
    std::optional<DesktopProjectCostEntryListExport> exporter;
};

using DesktopProjectCostEntryListPageBase =
    DesktopListPageOf<DesktopProjectCostEntryListPageInputs, DesktopProjectCostEntryListController>;

// The cost entries of the workspace's domain on the shared list page. The factory layout has a page
// header holding the actions, the titled filter bar with a cost-date range box and a summary bar
// under it; the av layout has the summary card on top, the filters with a time scope and the tool bar
// above the table. Both have the detail dialog "成本录入详情" with the entry's approval, single and
// batch deletes, and no check, edit or delete of a supplier-credit entry already in the payment chain.
class DesktopProjectCostEntryListPage final : public DesktopProjectCostEntryListPageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectCostEntryListPage)

public:
    // The keys of the three filter inputs in the page context's focused element.
    static inline const QString projectFocusKey = QStringLiteral("cost-entry-project");
    static inline const QString payeeFocusKey = QStringLiteral("cost-entry-payee");
    static inline const QString dateFocusKey = QStringLiteral("cost-entry-date");

    explicit DesktopProjectCostEntryListPage(DesktopProjectCostEntryListPageInputs inputs,
                                             QWidget *parent = nullptr);
    ~DesktopProjectCostEntryListPage() override;

    bool isAvLayout() const;
};
