#include "shell/main/desktop_destination_pages.h"

#include <QtCore/QHash>

#include <initializer_list>

namespace {

using D = DesktopDestination;

QHash<int, DesktopDestinationPageFactory> &registry()
{
    static QHash<int, DesktopDestinationPageFactory> factories;
    return factories;
}

bool anyEnterable(std::initializer_list<const char *> codes,
                  const std::function<bool(const QString &featureCode)> &canEnter)
{
    for (const char *code : codes) {
        if (canEnter(QString::fromLatin1(code))) {
            return true;
        }
    }
    return false;
}

bool isOneOf(D destination, std::initializer_list<D> destinations)
{
    for (D candidate : destinations) {
        if (candidate == destination) {
            return true;
        }
    }
    return false;
}

} // namespace

void DesktopDestinationPages::registerPage(DesktopDestination destination,
                                           DesktopDestinationPageFactory factory)
{
    registry().insert(int(destination), std::move(factory));
}

void DesktopDestinationPages::unregisterPage(DesktopDestination destination)
{
    registry().remove(int(destination));
}

const DesktopDestinationPageFactory *DesktopDestinationPages::find(DesktopDestination destination)
{
    const auto found = registry().constFind(int(destination));
    return found == registry().constEnd() ? nullptr : &*found;
}

QString DesktopDestinationPages::fallbackText()
{
    return QStringLiteral("登录状态已变化，请重新进入");
}

bool DesktopDestinationPages::isDomainMismatch(
    DesktopDestination destination, bool isAv,
    const std::function<bool(const QString &featureCode)> &canEnter)
{
    if (isAv || !canEnter) {
        return false;
    }
    switch (destination) {
    case D::businessDashboard:
        return canEnter(QStringLiteral("av_business_dashboard"));
    case D::warningNotifications:
        return canEnter(QStringLiteral("av_warning_notifications"));
    case D::warningConfiguration:
        return canEnter(QStringLiteral("av_warning_configuration"));
    case D::customerRanking:
        return canEnter(QStringLiteral("av_customer_ranking"));
    case D::projectPaymentList:
        return canEnter(QStringLiteral("av_payment_project"));
    case D::generalPaymentList:
        return canEnter(QStringLiteral("av_payment_general"));
    case D::projectPayable:
        return canEnter(QStringLiteral("av_project_payable"));
    case D::materialIssueList:
        return canEnter(QStringLiteral("av_material_issue"));
    case D::inventory:
    case D::inventoryLedger:
        return canEnter(QStringLiteral("av_inventory"));
    // Pages whose controllers exist only in an av shell.
    case D::projectInventoryDashboard:
    case D::avWorkerRoster:
        return true;
    default:
        break;
    }
    if (isOneOf(destination, {D::projectEstablishList, D::projectSettlementList, D::projectCostEntryList,
                              D::invoiceApplyList, D::reimbursementManagement, D::personalPerformance})) {
        return anyEnterable({"av_project_establish", "av_project_settlement", "av_invoice_apply",
                             "av_expense_apply", "av_project_inventory_dashboard", "av_project_cost_entry",
                             "av_personal_performance"},
                            canEnter);
    }
    if (isOneOf(destination, {D::workerAudit, D::workerProfiles, D::workerAttendance, D::workerClockSites})) {
        return anyEnterable(
            {"av_worker_member_audit", "av_worker_profiles", "av_worker_attendance", "av_worker_clock_sites"},
            canEnter);
    }
    return false;
}

bool DesktopDestinationPages::isUnpadded(DesktopDestination destination, const QString &approvalTab)
{
    if (destination == D::approvalInbox) {
        return approvalTab == QLatin1String("mine") || approvalTab == QLatin1String("wait") ||
               approvalTab == QLatin1String("done") || approvalTab == QLatin1String("copy");
    }
    if (isOneOf(destination, {D::workbench, D::messages, D::inventory, D::inventoryLedger, D::workerAudit,
                              D::workerProfiles, D::workerAttendance, D::workerClockSites, D::baseRatio,
                              D::supplier, D::materialStandard, D::invoiceProfile, D::invoiceItem,
                              D::invoiceIssuer, D::warningConfiguration})) {
        return true;
    }
    // The pages that fill the host themselves.
    return isOneOf(destination, {D::projectInventoryDashboard,
                                 D::projectEstablishList,
                                 D::avWorkerRoster,
                                 D::avOffsetDashboard,
                                 D::avPendingWorkspace,
                                 D::projectEstablish,
                                 D::projectPaymentList,
                                 D::generalPaymentList,
                                 D::projectSettlementList,
                                 D::projectCostEntryList,
                                 D::projectPayable,
                                 D::receivableDashboard,
                                 D::personalPerformance,
                                 D::projectCostEntry,
                                 D::projectPayment,
                                 D::generalPayment,
                                 D::projectSettlement,
                                 D::expenseApply,
                                 D::reimbursementManagement,
                                 D::invoiceApplyList,
                                 D::invoiceApply,
                                 D::materialIssueList,
                                 D::laborAccountingList,
                                 D::laborAccounting,
                                 D::warehouseInbound,
                                 D::warehouseOutbound,
                                 D::inventoryEntry,
                                 D::inventoryConsume});
}
