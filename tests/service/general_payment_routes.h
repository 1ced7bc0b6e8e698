#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the general payment routes hold.
struct GeneralPaymentRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // Stored factory payments in the service's own order (new ones go first): whole records with the
    // keys of the form ("paymentId", "feeType", "paymentAmount", ... "approveStatus") and of the
    // detail ("createByName", "createTime", "paymentStatus", "paymentTime").
    std::vector<OrderedJson> payments;
    // The av domain's payments, read and deleted under "/av/admin/payment"; they may carry "billNo".
    std::vector<OrderedJson> avPayments;
    // {"partnerId","partnerName","bankName","bankAccount","status"}; no "status" counts as enabled.
    std::vector<OrderedJson> suppliers;
    // Dictionary rows by type ("erp_admin_fee_type", "erp_payment_method", "erp_invoice_type",
    // "erp_tax_rate"); an unknown type answers an empty list.
    std::map<std::string, OrderedJson> dictionaries;
    // Whole bodies answered instead, by "METHOD /path" as the request names it (query left out).
    std::map<std::string, OrderedJson> replies;
    // As the service: a record in approval or approved is neither changed nor deleted (the local
    // tests' seeds leave it off to delete and edit records of any status).
    bool refusesHeldRecords = false;
    // New payments are theirs, created at this time.
    std::string userName = "管理员";
    std::string createTime = "2026-03-09 10:00:00";
    long long nextId = 880001;
};

struct GeneralPaymentRoutesOptions
{
    // Put before every path (the demo's "/prod-api").
    std::string prefix;
    // The supplier selector and the dictionaries are read by other forms too; leave each to those
    // forms' routes when they are installed on the same service.
    bool installSuppliers = true;
    bool installDictionaries = true;
};

// The general payment routes of both domains over one store; changeable while the service runs.
class GeneralPaymentRoutesState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit GeneralPaymentRoutesState(GeneralPaymentRoutesSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    GeneralPaymentRoutesSeed seed() const;
    std::optional<OrderedJson> payment(bool av, const std::string &paymentId) const;

    // The bodies of the creates (POST) and updates (PUT) received, oldest first.
    std::vector<OrderedJson> created() const;
    std::vector<OrderedJson> updated() const;
    // The paths of the deletes received in either domain, oldest first, prefix left out.
    std::vector<std::string> deleted() const;

    ServiceReply create(const ServiceRequest &request);
    // Refuses an unknown "paymentId"; the body's keys replace the stored ones.
    ServiceReply update(const ServiceRequest &request);
    ServiceReply detail(bool av, const std::string &paymentId) const;
    // "supplierName" and "payeeName" contained; "billNo", "feeType", "paymentMethod",
    // "invoiceStatus", "status" and "approveStatus" equal; "params[beginTime]"/"params[endTime]"
    // bounding "createTime"; paged by "pageNum"/"pageSize".
    ServiceReply list(bool av, const ServiceRequest &request) const;
    // The filtered amounts' sum, a number in the factory domain, a two-place text in av.
    ServiceReply amountSummary(bool av, const ServiceRequest &request) const;
    // The comma-separated ids; refuses when one is unknown, and then deletes none.
    ServiceReply remove(bool av, const std::string &path, const std::string &ids);
    ServiceReply supplierOptions(const ServiceRequest &request) const;
    ServiceReply dictionary(const std::string &dictType) const;
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    mutable std::mutex m_mutex;
    GeneralPaymentRoutesSeed m_seed;
    std::vector<OrderedJson> m_created;
    std::vector<OrderedJson> m_updated;
    std::vector<std::string> m_deleted;
};

// POST and PUT "/erp/admin/payment"; in both domains ("/erp/admin/payment", "/av/admin/payment")
// GET "/list", "/amount-summary", "/{id}" and DELETE "/{ids}"; and, as the options say,
// "/erp/selector/supplier/options" and "/system/dict/data/type/{type}".
std::shared_ptr<GeneralPaymentRoutesState>
installGeneralPaymentRoutes(LocalService &service, GeneralPaymentRoutesSeed seed = {},
                            GeneralPaymentRoutesOptions options = {});
