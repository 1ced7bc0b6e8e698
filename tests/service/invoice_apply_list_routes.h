#pragma once

#include "invoice_apply_routes.h"
#include "local_service.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct InvoiceApplyListRoutesOptions
{
    // Put before every path (the demo's "/prod-api"); the same as the store's routes.
    std::string prefix;
};

// The invoice application list, its totals and its deletes in both domains, over the applications
// the invoice application routes store (`InvoiceApplyRouteState`): a save there shows in the list,
// a delete here is gone from the detail. The issuer selector is the store's own route.
class InvoiceApplyListRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    enum class Read
    {
        list,
        summary,
        remove,
    };

    explicit InvoiceApplyListRouteState(std::shared_ptr<InvoiceApplyRouteState> store);

    const std::shared_ptr<InvoiceApplyRouteState> &store() const { return m_store; }

    // The decoded parameters of the list and summary reads received in the domain, oldest first.
    std::vector<ServiceFields> listQueries(bool av) const;
    std::vector<ServiceFields> summaryQueries(bool av) const;
    // The paths of the deletes received in either domain, oldest first, prefix left out.
    std::vector<std::string> deleted() const;

    // "applyType", "invoiceIssuerId" and "approveStatus" equal; "invoiceTitle" and
    // "projectNameSnapshot" (over the related projects' names) contained; "beginInvoiceAmount" and
    // "endInvoiceAmount" bounding "invoiceAmount"; "params[beginTime]"/"params[endTime]" bounding
    // "createTime"; sorted by "orderByColumn"/"isAsc" (amounts as numbers, ties in stored order); paged
    // by "pageNum"/"pageSize". Each row is the stored application without its "items" and
    // "relationItems", with "projectNames" and the " / "-joined line summaries ("invoiceItemSummary",
    // "invoiceTypeSummary", "invoiceStageSummary", "taxRateSummary", "invoiceAmountSummary") made from
    // them unless the record holds its own.
    ServiceReply list(bool av, const ServiceRequest &request);
    // The filtered applications' totals as two-place texts: "totalInvoiceAmount"; the distinct related
    // projects' "finalReceivableAmount" as "projectReceivableAmount"; that less the project applications'
    // amounts as "unissuedInvoiceAmount", "unissuedAmountExact" unless an application relates to several
    // projects; "invoiceIssuerSummaries" per issuer in the order the issuers first appear.
    ServiceReply summary(bool av, const ServiceRequest &request);
    // The application as a list row shows it (see `list`).
    static OrderedJson rowOf(const OrderedJson &application);

    // The comma-separated ids; refuses when one is unknown, and then deletes none.
    ServiceReply remove(bool av, const std::string &ids);
    // Keeps the request in the record of its kind; the path of a delete without the prefix.
    void record(bool av, Read read, const ServiceRequest &request, const std::string &prefix);

private:
    std::shared_ptr<InvoiceApplyRouteState> m_store;
    mutable std::mutex m_mutex;
    std::vector<ServiceFields> m_listQueries[2];
    std::vector<ServiceFields> m_summaryQueries[2];
    std::vector<std::string> m_deleted;
};

// In both domains ("/erp/finance/invoice", "/av/finance/invoice"): GET "/list", GET "/summary" and
// DELETE "/{ids}", answering the store's seeded replies first. Install the store's routes
// (`installInvoiceApplyRoutes`) on the same service for the details and the issuer selector.
std::shared_ptr<InvoiceApplyListRouteState>
installInvoiceApplyListRoutes(LocalService &service, std::shared_ptr<InvoiceApplyRouteState> store,
                              InvoiceApplyListRoutesOptions options = {});
