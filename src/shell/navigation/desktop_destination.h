#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// Every page the main screen can show, in declaration order. A form and its list share a title.
enum class DesktopDestination
{
    workbench,
    messages,
    profile,
    approvalInbox,
    approvalNoticeDetail,
    projectEstablishList,
    avPendingWorkspace,
    avOffsetDashboard,
    avWorkerRoster,
    projectInventoryDashboard,
    projectEstablish,
    projectCostEntryList,
    projectCostEntry,
    projectPaymentList,
    projectPayment,
    generalPaymentList,
    generalPayment,
    projectSettlementList,
    projectSettlement,
    expenseApply,
    reimbursementManagement,
    projectPayable,
    personalPerformance,
    receivableDashboard,
    expenditureDashboard,
    reimbursementDetails,
    performanceDetails,
    wageDetails,
    customerRanking,
    warningConfiguration,
    warningNotifications,
    workflowCategory,
    workflowSpel,
    systemConfig,
    systemUsers,
    systemRoles,
    systemMenus,
    systemOperationLogs,
    systemLoginLogs,
    systemFiles,
    systemClients,
    systemPushRecords,
    systemDepartments,
    systemPosts,
    systemDictionary,
    systemNotices,
    workflowDefinition,
    baseRatio,
    supplier,
    materialStandard,
    invoiceProfile,
    invoiceItem,
    invoiceIssuer,
    costEntryType,
    laborCalculationRule,
    invoiceApplyList,
    invoiceApply,
    materialIssueList,
    inventory,
    inventoryLedger,
    inventoryEntry,
    inventoryConsume,
    businessDashboard,
    workerManagement,
    workerAudit,
    workerProfiles,
    workerAttendance,
    workerClockSites,
    laborAccountingList,
    laborAccounting,
    warehouseInbound,
    warehouseOutbound,
    DestinationCount
};

// All destinations in declaration order.
QList<DesktopDestination> allDesktopDestinations();

// The title the top bar shows; empty for the workbench and the pending av workspace, whose crumbs
// come from elsewhere.
QString desktopDestinationTitle(DesktopDestination destination);

// Pages hosted inside an edit scope, so that closing their tab can be guarded.
bool isProtectedWorkspace(DesktopDestination destination);
