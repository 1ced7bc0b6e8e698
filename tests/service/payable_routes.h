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

// What the payable ledger routes of both domains hold.
struct PayableRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // The payables as the service keeps them ("recordKey", "payableType", "projectId",
    // "projectNameSnapshot", "supplierId", "supplierName", "payeeName", "bankAccount", "bankName",
    // "sourceType", "paymentAmount", "paidAmount", "unpaidAmount", "businessDate", "invoiceStatus",
    // "paymentStatus", "paymentApplyId", "remark"), newest first.
    std::vector<OrderedJson> payables;
    // The payment records ("paymentAmount", "applyTime", "approvedTime", "createByName", "legacy", …) and
    // the invoice status changes of each payable, by record key, oldest first.
    std::map<std::string, std::vector<OrderedJson>> paymentRecords;
    std::map<std::string, std::vector<OrderedJson>> invoiceRecords;
    // Who the signed-in user is on the records a change adds.
    std::string operatorName = "演示管理员";
    // Whole bodies answered instead, by "METHOD /path" as the request names it (query left out).
    std::map<std::string, OrderedJson> replies;
    // Whether a payment application goes through approval: it holds its payables while under way and
    // moves their amounts only once approved (endApplication). Otherwise it is recorded at once.
    bool paymentsAwaitApproval = false;

    // A payable of the given amounts; its paid and unpaid amounts add up to what is owed, and it is paid
    // once nothing is unpaid.
    static OrderedJson payable(const std::string &key, const std::string &type, const std::string &project,
                               const std::string &payee, const std::string &owed, const std::string &paid,
                               const std::string &businessDate, const std::string &invoiceStatus);
};

// One payment application the routes took.
struct PayablePaymentSaved
{
    std::string paymentApplyId;
    nlohmann::ordered_json body;
};

// The payable ledger's routes over one seed, changeable while the service runs: the list with its
// filters, sorts and paging as the service does them, the totals of the filtered ledger added exactly,
// the payment and invoice status records, the invoice status change (kept, with its record), the
// payment preview priced from the unpaid amounts, the payment (kept: the amounts move and its
// payables are held by the new application) and the preview workbook.
class PayableRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit PayableRouteState(PayableRoutesSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    PayableRoutesSeed seed() const;
    std::optional<OrderedJson> payable(const std::string &key) const;
    // The decoded query parameters of the reads received, oldest first, by route ("list", "summary",
    // "payment-records", "invoice-status-records").
    std::vector<ServiceFields> queries(const std::string &route) const;
    // The bodies of the writes received, oldest first, by route ("invoice-status", "preview",
    // "save", "export").
    std::vector<OrderedJson> bodies(const std::string &route) const;
    std::vector<PayablePaymentSaved> payments() const;
    // The end of a payment application's approval: approved, its amounts move and its payment records
    // are written; approved or not, its payables are no longer held by it, so what is unpaid may be
    // paid again. An unknown or ended application changes nothing.
    void endApplication(const std::string &paymentApplyId, bool approved);
    // A payment application returned to its applicant: its payables are free while it waits with them,
    // its amounts kept for when it is sent again.
    void returnApplication(const std::string &paymentApplyId);
    // A returned application sent again: it holds its payables for the amounts it was made with, or
    // is refused with the service's text when one of them is held by another application meanwhile or
    // no longer owes that much. An application under way or unknown changes nothing.
    std::optional<std::string> resubmitApplication(const std::string &paymentApplyId);
    // An application under way the service started with: it holds the payable for the amount, applied
    // for by that person at that moment, until it ends.
    void holdUnderApplication(const std::string &paymentApplyId, const std::string &recordKey,
                              const std::string &amount, const std::string &applicantName,
                              const std::string &appliedAt);

    ServiceReply list(bool av, const ServiceRequest &request);
    ServiceReply summary(const ServiceRequest &request);
    ServiceReply paymentRecords(const ServiceRequest &request);
    ServiceReply invoiceRecords(const ServiceRequest &request);
    ServiceReply setInvoiceStatus(const ServiceRequest &request);
    ServiceReply preview(bool av, const ServiceRequest &request);
    ServiceReply pay(bool av, const ServiceRequest &request);
    ServiceReply previewWorkbook(bool av, const ServiceRequest &request);
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    void record(const std::string &route, const ServiceRequest &request);
    std::vector<OrderedJson> filtered(const ServiceRequest &request) const;
    // The records of the payable the request names, oldest first; refused for an unknown one.
    ServiceReply recordsOf(const std::map<std::string, std::vector<OrderedJson>> &kept,
                           const ServiceRequest &request) const;
    // The body of a preview or a payment and its keys, or the service's refusal of them.
    std::optional<OrderedJson> paymentRefusal(bool av, const ServiceRequest &request, OrderedJson &body,
                                              std::vector<std::string> &keys) const;
    // The preview's lines of the keys, or the service's refusal.
    std::optional<std::string> refusalOf(bool av, const std::vector<std::string> &keys) const;

    mutable std::mutex m_mutex;
    PayableRoutesSeed m_seed;
    std::map<std::string, std::vector<ServiceFields>> m_queries;
    std::map<std::string, std::vector<OrderedJson>> m_bodies;
    std::vector<PayablePaymentSaved> m_payments;
    // The applications under way (paymentsAwaitApproval): their amounts by record key, their
    // applicant and when they were made.
    struct PendingApplication
    {
        std::map<std::string, long long> amounts;
        OrderedJson applicantId;
        std::string applicantName;
        std::string appliedAt;
        // Returned to its applicant: it holds no payable until it is sent again.
        bool returned = false;
    };
    std::map<std::string, PendingApplication> m_pending;
    long long m_nextApplyId = 9100;
};

// Under the prefix, in both domains: GET "/erp/purchase/payable/list", "/summary", "/payment-records",
// "/invoice-status-records" and PUT "/invoice-status" (the same under "/av/purchase/payable/"); POST
// "/erp/finance/batch-payment/preview", "/erp/finance/batch-payment" and
// "/erp/finance/batch-payment/preview/export/payable" (av: "/av/finance/batch-payment/preview",
// "/av/finance/batch-payment/save" and the export's twin) for the business type "payable".
std::shared_ptr<PayableRouteState> installPayableRoutes(LocalService &service, PayableRoutesSeed seed = {},
                                                        const std::string &prefix = {});

// The same routes over the state each request is answered from (one per tenant, say).
using PayableStateOf = std::function<std::shared_ptr<PayableRouteState>(const ServiceRequest &request)>;
void installPayableRoutes(LocalService &service, PayableStateOf stateOf, const std::string &prefix = {});
