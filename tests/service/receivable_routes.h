#pragma once

#include "invoice_apply_routes.h"
#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What the service keeps of the receipts of one invoice application.
struct ReceivableReceipts
{
    using OrderedJson = nlohmann::ordered_json;

    // {"receiptAmount", "receiptDate", "createByName", "remark"}, oldest first;
    // what was received is their exact sum.
    std::vector<OrderedJson> records;
    // "unreceived" or "all_received".
    std::string receiptStatus = "unreceived";
    // A full receipt waits for its approval.
    bool markPending = false;
    // The project receipt states the pending mark asks for, by relation id.
    std::map<std::string, std::string> pendingItems;
    // The project receipt states a mark that took effect set, by relation id; the
    // detail's projects read them over what the application stored.
    std::map<std::string, std::string> itemStatuses;
    // The idempotency keys of the partial receipts taken: a request sent again
    // with one is answered as taken and not recorded twice.
    std::set<std::string> keys;
};

// What the receivable board routes of both domains hold besides the invoice
// applications.
struct ReceivableRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // The receipts of each domain's applications, by invoice application id; an
    // application without an entry has received nothing.
    std::map<std::string, ReceivableReceipts> factory;
    std::map<std::string, ReceivableReceipts> av;
    // The approval states whose applications are receivables (issued invoices).
    std::set<std::string> boardStatuses = {"approved"};
    // Whether the list reply carries the totals of the filtered board itself.
    bool summaryInList = false;
    // Who the signed-in user is on the receipts recorded.
    std::string operatorName = "演示管理员";
    // Whole bodies answered instead, by "METHOD /path" as the request names it
    // (query left out).
    std::map<std::string, OrderedJson> replies;
    // Failures answered once each, before anything is taken, by "METHOD /path"
    // (query left out): the message of a reply with code 500.
    std::map<std::string, std::string> failOnce;

    std::map<std::string, ReceivableReceipts> &domain(bool isAv) { return isAv ? av : factory; }
    const std::map<std::string, ReceivableReceipts> &domain(bool isAv) const { return isAv ? av : factory; }
};

// The receivable board's routes over the invoice applications of a store
// (`InvoiceApplyRouteState`): the board lists the applications in the board's
// approval states with what they received; the list with its filters, sorts and
// paging, the totals of the filtered board with those of each issuer added
// exactly, the detail, a partial receipt (recorded at once: the amounts move)
// and a full one (kept as a mark waiting for approval).
class ReceivableRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    ReceivableRouteState(std::shared_ptr<InvoiceApplyRouteState> store, ReceivableRoutesSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    ReceivableRoutesSeed seed() const;
    const std::shared_ptr<InvoiceApplyRouteState> &store() const { return m_store; }
    // The board row of an application as the list sends it; none off the board.
    std::optional<OrderedJson> row(bool av, const std::string &invoiceApplyId) const;
    // The decoded query parameters of the reads received, oldest first, by route
    // ("list", "summary", "detail").
    std::vector<ServiceFields> queries(const std::string &route) const;
    // The bodies of the writes received, oldest first, by route
    // ("partial-receipt", "receipt-status").
    std::vector<OrderedJson> bodies(const std::string &route) const;

    ServiceReply list(bool av, const ServiceRequest &request);
    ServiceReply summary(bool av, const ServiceRequest &request);
    ServiceReply detail(bool av, const std::string &id, const ServiceRequest &request);
    ServiceReply partialReceipt(bool av, const std::string &id, const ServiceRequest &request);
    ServiceReply fullReceipt(bool av, const std::string &id, const ServiceRequest &request);
    // A seeded body, or the failure scripted once for the request.
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix);

private:
    void record(const std::string &route, const ServiceRequest &request);
    // The board rows of the domain that the request's filters keep, sorted as
    // asked.
    std::vector<OrderedJson> filtered(bool av, const ServiceRequest &request) const;
    std::vector<OrderedJson> boardRows(bool av) const;
    OrderedJson totalsOf(const std::vector<OrderedJson> &rows) const;

    const std::shared_ptr<InvoiceApplyRouteState> m_store;
    mutable std::mutex m_mutex;
    ReceivableRoutesSeed m_seed;
    std::map<std::string, std::vector<ServiceFields>> m_queries;
    std::map<std::string, std::vector<OrderedJson>> m_bodies;
};

// Under the prefix, in both domains: GET "/erp/finance/query/receivable/list",
// "/summary" and "/{id}", POST "/{id}/partial-receipt" and PUT
// "/{id}/receipt-status" (the same under
// "/av/finance/query/receivable/"). The issuer selector is the store's own
// route
// (`installInvoiceApplyRoutes`).
std::shared_ptr<ReceivableRouteState> installReceivableRoutes(LocalService &service,
                                                              std::shared_ptr<InvoiceApplyRouteState> store,
                                                              ReceivableRoutesSeed seed = {},
                                                              const std::string &prefix = {});

// What the batch payment routes of the detail pages hold (reimbursements,
// performance and wages).
struct FinancialBatchPaymentSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // The payable details: {"sourceId", "businessType", "userName",
    // "projectNameSnapshot", "amount", "normalShiftCount", "overtimeShiftCount",
    // "businessDate", "remark"}; one with "paid" true was paid already.
    std::vector<OrderedJson> details;
    // The preview's "businessName" by business type; none sends null.
    std::map<std::string, std::string> businessNames;
    // Whole bodies answered instead, by "METHOD /path" as the request names it
    // (query left out).
    std::map<std::string, OrderedJson> replies;
    // Told of every payment taken (its business type and ids), so that the
    // module that owns the details marks them paid too.
    std::function<void(const std::string &type, const std::vector<std::string> &ids)> onPaid;
    // When given, the details as the owning modules hold them now, read before each request: one not
    // held yet is added (a record approved since), one held becomes paid once its owner says so.
    std::function<std::vector<OrderedJson>()> currentDetails;
};

// The batch payment of details: the preview of the chosen details priced from
// their amounts, the payment (kept: the details are paid) and the preview
// workbook, each refused for an unknown business type, no ids, an unknown,
// repeated, paid or other type's detail.
class FinancialBatchPaymentState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit FinancialBatchPaymentState(FinancialBatchPaymentSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    FinancialBatchPaymentSeed seed() const;
    // The JSON bodies of the previews and payments, and the decoded forms of the
    // exports, oldest first, by route ("preview", "save", "export").
    std::vector<OrderedJson> bodies(const std::string &route) const;

    ServiceReply preview(const ServiceRequest &request);
    ServiceReply pay(const ServiceRequest &request);
    ServiceReply previewWorkbook(const ServiceRequest &request);
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    // Takes in the owners' details now (read outside the lock, as they come from other stores).
    void takeCurrentDetails();
    // The refusal of the type and ids, if any.
    std::optional<std::string> refusalOf(const std::string &type, const std::vector<std::string> &ids) const;

    mutable std::mutex m_mutex;
    FinancialBatchPaymentSeed m_seed;
    std::map<std::string, std::vector<OrderedJson>> m_bodies;
};

// Under the prefix, in both domains: POST "/erp/finance/batch-payment/preview",
// "/erp/finance/batch-payment" and the form-encoded
// "/erp/finance/batch-payment/preview/export" (av:
// "/av/finance/batch-payment/preview", "/av/finance/batch-payment/save" and the
// export's twin). The payable ledger's batch payment shares the preview and
// save paths: a body of another business type goes to `otherTypes` when given
// (with the domain and whether it is the save), else it is refused.
using BatchPaymentOtherTypes = std::function<ServiceReply(bool av, bool save, const ServiceRequest &request)>;
std::shared_ptr<FinancialBatchPaymentState>
installFinancialBatchPaymentRoutes(LocalService &service, FinancialBatchPaymentSeed seed = {},
                                   const std::string &prefix = {}, BatchPaymentOtherTypes otherTypes = {});
