/*
 * Supplies the tables of paths the projects area may use in the av domain and registers them under
 * one key. Lists ask by the left-hand path of a row and are sent to the right-hand one, deletes
 * also carry the name of the right they need, and forms name av paths directly, which are only
 * looked up. Registration runs when the library loads; registeredProjectsAvArea() covers callers
 * that come earlier, such as the static initialisation of another source file.
 */
#include "features/project_management/projects_av_routes.h"

#include "features/av/av_route_registry.h"

namespace {

AvPathMap listPaths()
{
    AvPathMap map;
    // The right-hand side cannot be derived by swapping "/erp" for "/av":
    // "/erp/project/cost-entry/personal-summary" becomes "/av/project/cost-entry/amount-summary",
    // while the cost entry type options and the dictionaries keep their address. A row that maps a
    // path to itself admits a path that needs no translation.
    map.exact = {
        {"/av/purchase/inventory/project-dashboard/list", "/av/purchase/inventory/project-dashboard/list"},
        {"/av/purchase/inventory/project-dashboard/summary",
         "/av/purchase/inventory/project-dashboard/summary"},
        {"/erp/project/list", "/av/project/list"},
        {"/erp/project/settlement/list", "/av/project/settlement/list"},
        {"/erp/finance/invoice/list", "/av/finance/invoice/list"},
        {"/erp/finance/invoice/summary", "/av/finance/invoice/summary"},
        {"/erp/selector/invoiceIssuers", "/av/selector/invoiceIssuers"},
        {"/erp/project/cost-entry/list", "/av/project/cost-entry/list"},
        {"/erp/project/cost-entry/personal-summary", "/av/project/cost-entry/amount-summary"},
        {"/erp/base/cost-entry-type/options", "/erp/base/cost-entry-type/options"},
        {"/av/selector/project/data-scope/options", "/av/selector/project/data-scope/options"},
        {"/av/selector/supplier/options", "/av/selector/supplier/options"},
        {"/av/selector/invoice-profile/options", "/av/selector/invoice-profile/options"},
        {"/erp/reimbursement/list", "/av/reimbursement/list"},
        {"/erp/reimbursement/summary", "/av/reimbursement/amount-summary"},
        {"/erp/finance/query/worker-performance/list", "/av/finance/query/worker-performance/list"},
        {"/erp/finance/query/worker-performance/summary", "/av/finance/query/worker-performance/summary"},
        {"/erp/selector/project/options", "/av/selector/project/options"},
        {"/system/dict/data/type/erp_invoice_status", "/system/dict/data/type/erp_invoice_status"},
        {"/system/dict/data/type/erp_receipt_status", "/system/dict/data/type/erp_receipt_status"},
    };
    // For paths that end in an id. Some prefixes overlap, but they agree on the result:
    // "/erp/project/settlement/5" becomes "/av/project/settlement/5" whether "/erp/project/" or
    // "/erp/project/settlement/" is replaced. An added entry should keep that agreement.
    map.idPrefixes = {
        {"/av/selector/project/data-scope/", "/av/selector/project/data-scope/"},
        {"/erp/project/", "/av/project/"},
        {"/erp/project/settlement/", "/av/project/settlement/"},
        {"/erp/finance/invoice/", "/av/finance/invoice/"},
        {"/erp/project/cost-entry/", "/av/project/cost-entry/"},
        {"/av/project/cost-entry/", "/av/project/cost-entry/"},
        {"/erp/reimbursement/", "/av/reimbursement/"},
        {"/resource/oss/listByIds/", "/resource/oss/listByIds/"},
    };
    // Here the id stands in the middle, as in
    // "/av/purchase/inventory/project-dashboard/12/ledgers", which a prefix entry cannot describe.
    // The anchors keep longer paths that merely contain this one from matching.
    map.unchanged = {
        QRegularExpression(QStringLiteral("^/av/purchase/inventory/project-dashboard/[0-9]+/ledgers$")),
    };
    return map;
}

// Each row gives the prefix a list asks with, the prefix it is sent to and the right to check.
// Project deletes are left out on purpose of this table's reach: deleteProjectWith handles them
// and asks for their right again after the reply.
QList<AvDeleteRoute> deleteRoutes()
{
    return {
        {"/erp/project/settlement/", "/av/project/settlement/", ProjectsAvRights::deleteSettlements},
        {"/erp/finance/invoice/", "/av/finance/invoice/", ProjectsAvRights::deleteInvoices},
        {"/erp/reimbursement/", "/av/reimbursement/", ProjectsAvRights::deleteReimbursements},
        {"/erp/project/cost-entry/", "/av/project/cost-entry/", ProjectsAvRights::deleteCostEntries},
    };
}

AvFormPaths formPaths()
{
    // Form paths are the final addresses, with no translation: a form asks for
    // "/av/selector/project/options", while a list asks for "/erp/selector/project/options" and
    // has it mapped to the same place.
    AvFormPaths paths;
    paths.reads = {
        QStringLiteral("/av/selector/client-invoice-profile/options"),
        QStringLiteral("/av/selector/invoice-profile/options"),
        QStringLiteral("/av/selector/all-invoice-profile/options"),
        QStringLiteral("/av/selector/invoiceIssuers"),
        QStringLiteral("/av/selector/invoice-item/options"),
        QStringLiteral("/av/selector/project/options"),
        QStringLiteral("/av/selector/project/data-scope/options"),
        QStringLiteral("/av/selector/ratio/options"),
        QStringLiteral("/system/user/list"),
        QStringLiteral("/system/selector/dept/tree"),
        QStringLiteral("/av/selector/supplier/options"),
        QStringLiteral("/system/dict/data/type/erp_payment_method"),
        QStringLiteral("/system/dict/data/type/erp_admin_fee_type"),
        QStringLiteral("/system/dict/data/type/erp_project_payment_stage"),
        QStringLiteral("/system/dict/data/type/erp_invoice_apply_type"),
        QStringLiteral("/system/dict/data/type/erp_invoice_type"),
        QStringLiteral("/system/dict/data/type/erp_invoice_stage"),
        QStringLiteral("/system/dict/data/type/erp_invoice_status"),
        QStringLiteral("/system/dict/data/type/erp_tax_rate"),
    };
    // Whole-path patterns; [0-9] and not \d, so that only ASCII digits count.
    paths.readPatterns = {
        QRegularExpression(QStringLiteral("^/av/selector/project/data-scope/[0-9]+$")),
        QRegularExpression(QStringLiteral("^/av/project/settlement/[0-9]+$")),
        QRegularExpression(QStringLiteral("^/av/project/payment/[0-9]+$")),
        QRegularExpression(QStringLiteral("^/av/admin/payment/[0-9]+$")),
        QRegularExpression(QStringLiteral("^/av/finance/invoice/[0-9]+$")),
        QRegularExpression(QStringLiteral("^/av/reimbursement/[0-9]+$")),
        QRegularExpression(QStringLiteral("^/av/project/cost-entry/[0-9]+$")),
        QRegularExpression(QStringLiteral("^/av/reimbursement/project/[0-9]+/cash-loan-amount$")),
        QRegularExpression(QStringLiteral("^/av/project/settlement/project/[0-9]+/cost-detail$")),
    };
    // Both postSave and putSave check against this one list, so it does not tell a create from a
    // replacement. The two payment saves are here as well, which lets payment forms save through
    // this area.
    paths.saves = {
        QStringLiteral("/av/project/save"),
        QStringLiteral("/av/project/settlement/save"),
        QStringLiteral("/av/finance/invoice/save"),
        QStringLiteral("/av/reimbursement/save"),
        QStringLiteral("/av/project/cost-entry/save"),
        QStringLiteral("/av/project/payment/save"),
        QStringLiteral("/av/admin/payment/save"),
    };
    return paths;
}

// Registered when the library loads, so the area's adapters find it however they are reached.
const bool registeredAtLoad = (registerProjectsAvRoutes(), true);

} // namespace

void registerProjectsAvRoutes()
{
    AvRouteRegistry::registerPaths(projectsAvArea, listPaths());
    AvRouteRegistry::registerDeleteRights(projectsAvArea, deleteRoutes());
    AvRouteRegistry::registerFormPaths(projectsAvArea, formPaths());
}

// Callers use this instead of the bare constant, since it guarantees a registered area even before
// this file's load-time registration has run. The reference is to a constant with static storage,
// so it may be kept.
const QString &registeredProjectsAvArea()
{
    if (!AvRouteRegistry::isRegistered(projectsAvArea)) {
        registerProjectsAvRoutes();
    }
    return projectsAvArea;
}
