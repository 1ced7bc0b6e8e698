/*
 * Maps the payable ledger's read paths to their av twins and registers them under one area key, at
 * load and again on request if the area is missing.
 */
#include "features/payables_receivables/payables_av_routes.h"

#include "features/av/av_route_registry.h"

namespace {

AvPathMap payablesReadPaths()
{
    AvPathMap map;
    const QString invoiceRecords = QStringLiteral("/erp/purchase/payable/invoice-status-records");
    map.exact = {
        {QStringLiteral("/erp/purchase/payable/list"), QStringLiteral("/av/purchase/payable/list")},
        {QStringLiteral("/erp/purchase/payable/summary"), QStringLiteral("/av/purchase/payable/summary")},
        {QStringLiteral("/erp/purchase/payable/payment-records"),
         QStringLiteral("/av/purchase/payable/payment-records")},
        {invoiceRecords, QStringLiteral("/av/purchase/payable/invoice-status-records")},
    };
    // Rights are derived from the path map itself, so a path added above gets the view right
    // without further work; the invoice status records alone need viewAndEdit.
    for (const auto &[from, to] : map.exact) {
        map.rights.insert(from,
                          from == invoiceRecords ? PayablesAvRights::viewAndEdit : PayablesAvRights::view);
    }
    return map;
}

// Registered when the library loads, so the adapter finds it however it is reached.
const bool payablesRoutesRegisteredAtLoad = (registerPayablesAvRoutes(), true);

} // namespace

void registerPayablesAvRoutes()
{
    AvRouteRegistry::registerPaths(payablesAvArea, payablesReadPaths());
}

const QString &registeredPayablesAvArea()
{
    // Covers a caller that gets here before the load-time registration has run.
    if (!AvRouteRegistry::isRegistered(payablesAvArea)) {
        registerPayablesAvRoutes();
    }
    return payablesAvArea;
}
