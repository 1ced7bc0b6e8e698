#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class PayableRouteState;

// What the expenditure board routes of one world hold.
struct ExpenditureRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // The outgoing payments as the service reckons them ("rowKey", "recordKey", "sourceType",
    // "invoiceEditable", "supplierName", "expenseType", "payableType", "costType", "costTypeName",
    // "businessDate", "paymentMethod", "projectNames", "invoiceStatus", "paymentStatus",
    // "expenseAmount"), newest first.
    std::vector<OrderedJson> rows;
    // The cost type options ({"typeId", "typeName"}) and the payment-method dictionary
    // ({"dictValue", "dictLabel"}), served only with `servesOptions` (the demo's own routes serve
    // them there).
    std::vector<OrderedJson> costTypes;
    std::vector<OrderedJson> methods;
    bool servesOptions = false;
    // Whole bodies answered instead, by "METHOD /path" as the request names it (query left out).
    std::map<std::string, OrderedJson> replies;
    // The rows of money other modules of the service keep (wages, bonuses, reimbursements), read at
    // every request after `rows`, so that a payment made there shows here at once.
    std::function<std::vector<OrderedJson>()> keptElsewhere;

    // A row of the board; a payable's row carries its record key.
    static OrderedJson row(const std::string &rowKey, const std::string &recordKey,
                           const std::string &sourceType, const std::string &supplier,
                           const std::string &expenseType, const std::string &payableType,
                           const std::string &businessDate, const std::string &method,
                           const std::string &projects, const std::string &invoiceStatus,
                           const std::string &paymentStatus, const std::string &amount);
};

// The board's list and summary over one seed, changeable while the service runs: the filters, amount
// bounds, time range, sorts and paging as the service applies them, and the twelve totals of the
// filtered rows added exactly. A row with a record key shows the invoice status the payable routes
// keep for it, so a change there shows here.
class ExpenditureRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit ExpenditureRouteState(ExpenditureRoutesSeed seed,
                                   std::shared_ptr<PayableRouteState> payables = {});

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    ExpenditureRoutesSeed seed() const;
    // The decoded query parameters of the reads received, oldest first, by route ("list", "summary",
    // "cost-types", "methods").
    std::vector<ServiceFields> queries(const std::string &route) const;
    // The rows as the list sends them, before filters.
    std::vector<OrderedJson> rows() const;

    ServiceReply list(const ServiceRequest &request);
    ServiceReply summary(const ServiceRequest &request);
    ServiceReply costTypes(const ServiceRequest &request);
    ServiceReply methods(const ServiceRequest &request);
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

    // The twelve totals of the rows.
    static OrderedJson totalsOf(const std::vector<OrderedJson> &rows);

private:
    void record(const std::string &route, const ServiceRequest &request);
    std::vector<OrderedJson> currentRows() const;
    std::vector<OrderedJson> filtered(const ServiceRequest &request) const;

    mutable std::mutex m_mutex;
    ExpenditureRoutesSeed m_seed;
    std::shared_ptr<PayableRouteState> m_payables;
    std::map<std::string, std::vector<ServiceFields>> m_queries;
};

// Under the prefix: GET "/erp/finance/query/payable/list" and "/summary" (the same under
// "/av/finance/query/payable/"), with `servesOptions` also "/erp/base/cost-entry-type/options" and
// the dictionary "erp_payment_method".
using ExpenditureStateOf =
    std::function<std::shared_ptr<ExpenditureRouteState>(const ServiceRequest &request)>;
void installExpenditureRoutes(LocalService &service, ExpenditureStateOf stateOf, bool servesOptions,
                              const std::string &prefix = {});
std::shared_ptr<ExpenditureRouteState>
installExpenditureRoutes(LocalService &service, ExpenditureRoutesSeed seed,
                         std::shared_ptr<PayableRouteState> payables = {}, const std::string &prefix = {});
