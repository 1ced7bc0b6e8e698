/*
 * Lists the pages of the main screen, gives each its title and tells which ones are hosted in an
 * edit scope. The functions share no state and depend only on the enum, so a new page has to be
 * considered in each switch here. The list follows the enum by itself, the title switch needs a
 * case for the page, and the protection switch treats it as unprotected until it is named.
 */
#include "shell/navigation/desktop_destination.h"

QList<DesktopDestination> allDesktopDestinations()
{
    QList<DesktopDestination> destinations;
    // DestinationCount stands last and so equals the number of pages, as long as no enumerator is
    // given a value of its own. The casts below then run from 0, the workbench, up to count - 1,
    // warehouseOutbound, and the sentinel itself is left out.
    const int count = static_cast<int>(DesktopDestination::DestinationCount);
    destinations.reserve(count);
    for (int index = 0; index < count; ++index) {
        destinations.append(static_cast<DesktopDestination>(index));
    }
    return destinations;
}

QString desktopDestinationTitle(DesktopDestination destination)
{
    using D = DesktopDestination;
    // The switch has no default on purpose of coverage: a compiler that warns about unhandled
    // enumerators can then point at a page added without a title. A default branch would silence
    // that warning.
    switch (destination) {
    case D::workbench:
    case D::avPendingWorkspace:
    case D::DestinationCount:
        // An empty title is a valid answer here, so callers must be ready for it and not take it
        // as an unknown page.
        return QString();
    case D::messages:
        return QStringLiteral("消息");
    case D::profile:
        return QStringLiteral("个人中心");
    case D::approvalInbox:
        return QStringLiteral("我的任务");
    case D::approvalNoticeDetail:
        return QStringLiteral("审批详情");
    // A list and its form give the same text, so a title cannot be used to tell which of the two
    // pages is open; compare the destination instead.
    case D::projectEstablishList:
    case D::projectEstablish:
        return QStringLiteral("项目立项");
    case D::projectCostEntryList:
    case D::projectCostEntry:
        return QStringLiteral("成本录入");
    case D::projectPaymentList:
    case D::projectPayment:
        return QStringLiteral("项目付款");
    case D::generalPaymentList:
    case D::generalPayment:
        return QStringLiteral("综合付款");
    case D::projectSettlementList:
    case D::projectSettlement:
        return QStringLiteral("项目结算");
    case D::invoiceApplyList:
    case D::invoiceApply:
        return QStringLiteral("发票申请");
    case D::laborAccountingList:
    case D::laborAccounting:
        return QStringLiteral("用工核算");
    // The reimbursement list is the form's list and shares its title, as the list page names itself.
    case D::expenseApply:
    case D::reimbursementManagement:
        return QStringLiteral("报销申请");
    case D::reimbursementDetails:
        return QStringLiteral("报销明细");
    case D::projectPayable:
        return QStringLiteral("挂账明细");
    case D::personalPerformance:
        return QStringLiteral("个人绩效");
    case D::performanceDetails:
        return QStringLiteral("绩效明细");
    case D::wageDetails:
        return QStringLiteral("工资明细");
    case D::receivableDashboard:
        return QStringLiteral("应收看板");
    case D::expenditureDashboard:
        return QStringLiteral("支出看板");
    case D::businessDashboard:
        return QStringLiteral("经营数据");
    case D::customerRanking:
        return QStringLiteral("客户排名");
    case D::materialIssueList:
        return QStringLiteral("出入库申请");
    case D::warehouseInbound:
        return QStringLiteral("入库申请");
    case D::warehouseOutbound:
        return QStringLiteral("出库申请");
    case D::inventory:
        return QStringLiteral("库存管理");
    case D::inventoryLedger:
        return QStringLiteral("库存流水");
    case D::inventoryEntry:
        return QStringLiteral("库存录入");
    case D::inventoryConsume:
        return QStringLiteral("库存消耗");
    case D::projectInventoryDashboard:
        return QStringLiteral("出入库看板");
    case D::workerManagement:
        return QStringLiteral("工人管理");
    case D::workerAudit:
        return QStringLiteral("工人进场审核");
    case D::workerProfiles:
        return QStringLiteral("工人档案");
    case D::workerAttendance:
        return QStringLiteral("工人打卡记录");
    case D::workerClockSites:
        return QStringLiteral("打卡规则 / 打卡点");
    case D::avOffsetDashboard:
        return QStringLiteral("同行看板");
    case D::avWorkerRoster:
        return QStringLiteral("工人预录");
    case D::warningConfiguration:
        return QStringLiteral("预警配置");
    case D::warningNotifications:
        return QStringLiteral("预警通知");
    case D::workflowCategory:
        return QStringLiteral("流程分类");
    case D::workflowDefinition:
        return QStringLiteral("流程定义");
    case D::workflowSpel:
        return QStringLiteral("流程表达式");
    case D::baseRatio:
        return QStringLiteral("比例参数");
    case D::supplier:
        return QStringLiteral("供应商");
    case D::materialStandard:
        return QStringLiteral("物料标准");
    case D::invoiceProfile:
        return QStringLiteral("客户开票信息");
    case D::invoiceItem:
        return QStringLiteral("开票项目");
    case D::invoiceIssuer:
        return QStringLiteral("开票主体");
    case D::costEntryType:
        return QStringLiteral("成本录入类型");
    case D::laborCalculationRule:
        return QStringLiteral("用工核算规则");
    case D::systemUsers:
        return QStringLiteral("用户管理");
    case D::systemRoles:
        return QStringLiteral("角色管理");
    case D::systemMenus:
        return QStringLiteral("菜单管理");
    case D::systemDepartments:
        return QStringLiteral("部门管理");
    case D::systemPosts:
        return QStringLiteral("岗位管理");
    case D::systemDictionary:
        return QStringLiteral("字典管理");
    case D::systemConfig:
        return QStringLiteral("参数设置");
    case D::systemNotices:
        return QStringLiteral("通知公告");
    case D::systemOperationLogs:
        return QStringLiteral("操作日志");
    case D::systemLoginLogs:
        return QStringLiteral("登录日志");
    case D::systemFiles:
        return QStringLiteral("文件管理");
    case D::systemClients:
        return QStringLiteral("客户端管理");
    case D::systemPushRecords:
        return QStringLiteral("推送发送记录");
    }
    // Reached only by a value that matches no enumerator, such as a cast from an integer out of
    // range.
    return QString();
}

// Names the protected pages one by one. In the pairs of list and form only the form is named:
// projectPayment gives true, projectPaymentList gives false. Some pages that are not forms of such
// a pair, such as wageDetails and expenditureDashboard, are protected as well, so the answer
// cannot be derived from the enumerator's name.
bool isProtectedWorkspace(DesktopDestination destination)
{
    using D = DesktopDestination;
    switch (destination) {
    case D::projectEstablish:
    case D::projectCostEntry:
    case D::projectPayment:
    case D::generalPayment:
    case D::projectSettlement:
    // The matching list, reimbursementManagement, falls to the default and is not protected,
    // though both pages share a title.
    case D::expenseApply:
    case D::invoiceApply:
    case D::laborAccounting:
    case D::expenditureDashboard:
    case D::wageDetails:
    case D::avWorkerRoster:
    case D::workerClockSites:
    case D::warningConfiguration:
    case D::laborCalculationRule:
    case D::warehouseInbound:
    case D::warehouseOutbound:
    case D::inventoryEntry:
    case D::inventoryConsume:
        return true;
    // A page added to the enum lands here without a compiler warning, so one that is hosted in an
    // edit scope must be added above by hand.
    default:
        return false;
    }
}
