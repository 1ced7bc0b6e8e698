/*
 * Fills the application's registries with the destination pages and feature modules. Destinations
 * that have no page yet are registered first, from a small table of framing and domain facts; then
 * each feature registers its own module. Nothing is built for a shell here: what is stored are
 * facts and factories that a shell uses later. The function takes no shell or session, so it has
 * to run before the first shell looks up its features and pages.
 */
#include "features/desktop_features.h"

#include "features/access_control/shell/desktop_access_control_shell_feature.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/cost_entries/shell/desktop_cost_entries_shell_feature.h"
#include "features/dashboards/offset/shell/desktop_av_offset_shell_feature.h"
#include "features/dashboards/shell/desktop_dashboards_shell_feature.h"
#include "features/desktop_av_counterparts.h"
#include "features/expenses/shell/desktop_expenses_shell_feature.h"
#include "features/finance_reports/shell/desktop_finance_reports_shell_feature.h"
#include "features/inventory/shell/desktop_inventory_shell_feature.h"
#include "features/invoices/shell/desktop_invoice_base_shell_feature.h"
#include "features/invoices/shell/desktop_invoices_shell_feature.h"
#include "features/labor/shell/desktop_labor_shell_feature.h"
#include "features/material_issues/shell/desktop_material_issues_shell_feature.h"
#include "features/materials/shell/desktop_materials_shell_feature.h"
#include "features/messages/shell/desktop_messages_shell_feature.h"
#include "features/payables_receivables/shell/desktop_payables_shell_feature.h"
#include "features/payments/shell/desktop_payments_shell_feature.h"
#include "features/projects/shell/desktop_projects_shell_feature.h"
#include "features/settlements/shell/desktop_settlements_shell_feature.h"
#include "features/system_config/shell/desktop_system_config_shell_feature.h"
#include "features/warning_rules/shell/desktop_warning_rules_shell_feature.h"
#include "features/workers/shell/desktop_workers_shell_feature.h"
#include "features/workflow_admin/shell/desktop_workflow_admin_shell_feature.h"
#include "shell/main/desktop_destination_pages.h"

namespace {

using D = DesktopDestination;

// One table row, copied field by field into a page factory. avOnly comes last with a default, so a
// row may leave it out, as the rows below do.
struct PlannedDestination
{
    D destination;
    bool padded;
    QStringList avCounterparts;
    bool avOnly = false;
};

// The destinations of features whose pages are not built yet: they show the placeholder, framed and
// domain-checked as their pages will be. A feature registers its own facts once it exists.
void registerPlannedDestinations()
{
    // The whole group is given, not just the page's own code: entering any of its seven codes in a
    // factory shell, say "av_invoice_apply", also moves the personal performance page to the other
    // domain.
    const QStringList projectManagement = DesktopAvCounterparts::projectManagement();
    const QList<PlannedDestination> planned = {
        // Messages and warnings.
        {D::messages, false, {}},
        {D::warningNotifications, true, {QStringLiteral("av_warning_notifications")}},
        // Project management beyond establishment.
        {D::personalPerformance, false, projectManagement},
        // Stock.
    };
    for (const PlannedDestination &row : planned) {
        // create and refresh are left unset, which is what marks a destination without a page. The
        // warning notifications row, for example, yields a padded frame, one counterpart code and
        // avOnly false.
        DesktopDestinationPageFactory facts;
        facts.padded = row.padded;
        facts.avCounterparts = row.avCounterparts;
        facts.avOnly = row.avOnly;
        DesktopDestinationPages::registerPage(row.destination, std::move(facts));
    }
}

} // namespace

// Adding a feature takes its registerModule call here as well as its ranks in DesktopFeatureRanks.
void registerDesktopFeatures()
{
    registerPlannedDestinations();
    // This sequence is not the order in which a shell makes its features; the ranks hold that. The
    // workers, for example, are registered after the messages here, yet their creation rank is 150
    // against 190.
    DesktopApprovalsShellFeature::registerModule();
    DesktopProjectsShellFeature::registerModule();
    DesktopCostEntriesShellFeature::registerModule();
    DesktopPaymentsShellFeature::registerModule();
    DesktopSettlementsShellFeature::registerModule();
    DesktopInvoicesShellFeature::registerModule();
    DesktopInvoiceBaseShellFeature::registerModule();
    DesktopMaterialsShellFeature::registerModule();
    DesktopInventoryShellFeature::registerModule();
    DesktopMaterialIssuesShellFeature::registerModule();
    DesktopLaborShellFeature::registerModule();
    DesktopAccessControlShellFeature::registerModule();
    DesktopDashboardsShellFeature::registerModule();
    DesktopAvOffsetShellFeature::registerModule();
    DesktopMessagesShellFeature::registerModule();
    DesktopWorkersShellFeature::registerModule();
    DesktopWarningRulesShellFeature::registerModule();
    DesktopSystemConfigShellFeature::registerModule();
    DesktopWorkflowAdminShellFeature::registerModule();
    DesktopPayablesShellFeature::registerModule();
    DesktopExpensesShellFeature::registerModule();
    DesktopFinanceReportsShellFeature::registerModule();
}
