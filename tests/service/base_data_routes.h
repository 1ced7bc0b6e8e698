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

// The base data the routes answer from: whole records as the service returns them, in stored order,
// and the id the next created record gets.
struct BaseDataRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // {"issuerId","issuerName","status","remark","defaultFlag","orderNum"}.
    std::vector<OrderedJson> issuers;
    // {"itemId","itemName","status","remark"}.
    std::vector<OrderedJson> items;
    // {"profileId","companyType","invoiceTitle","customerShortName","phone","address","bankName",
    // "bankAccount","taxNo","status","remark"}.
    std::vector<OrderedJson> profiles;
    // {"materialId","materialName","unitName","materialType","standardPrice","safeStock","status",
    // "remark"}.
    std::vector<OrderedJson> materials;
    // {"partnerId","partnerName","principalName","contactPhone","bankName","bankAccount","taxNo",
    // "status","remark"}.
    std::vector<OrderedJson> suppliers;
    // {"ratioId","ratioCode","ratioName","ratioValue","status","remark"}: the settlement's bonus ratios
    // ("ratioName" "项目奖金比例") and allocated-expense rates ("ratioCode" "ALLOCATED_EXPENSE_RATE")
    // among them; names and codes may repeat.
    std::vector<OrderedJson> ratios;
    // Whole bodies answered instead, by "METHOD /path" as the request names it (prefix and query left
    // out, the path decoded).
    std::map<std::string, OrderedJson> replies;
    long long nextId = 7001;
};

// An issuer as the service returns it.
nlohmann::ordered_json invoiceIssuerRecord(long long id, const std::string &name,
                                           const std::string &status = "enabled", bool defaultFlag = false,
                                           long long orderNum = 0, const std::string &remark = {});
// An invoice item as the service returns it.
nlohmann::ordered_json invoiceItemRecord(long long id, const std::string &name,
                                         const std::string &status = "enabled",
                                         const std::string &remark = {});

// The texts of a customer invoice profile besides its id.
struct InvoiceProfileTexts
{
    std::string companyType = "customer";
    std::string invoiceTitle = {};
    std::string customerShortName = {};
    std::string taxNo = {};
    std::string phone = {};
    std::string address = {};
    std::string bankName = {};
    std::string bankAccount = {};
    std::string status = "enabled";
    std::string remark = {};
};
// A customer invoice profile as the service returns it.
nlohmann::ordered_json invoiceProfileRecord(long long id, const InvoiceProfileTexts &texts);

// The values of a material standard besides its id and name; the amounts as the service sends them
// (a number or a text).
struct MaterialStandardValues
{
    std::string unitName = "件";
    std::string materialType = "consumable";
    nlohmann::ordered_json standardPrice = "10.00";
    nlohmann::ordered_json safeStock = "0";
    std::string status = "enabled";
    std::string remark = {};
};
// A material standard as the service returns it.
nlohmann::ordered_json materialStandardRecord(long long id, const std::string &name,
                                              const MaterialStandardValues &values = {});

// A ratio parameter as the service returns it; the value as the service sends it (a number).
nlohmann::ordered_json ratioRecord(long long id, const std::string &code, const std::string &name,
                                   nlohmann::ordered_json value, const std::string &status = "enabled",
                                   const std::string &remark = {});

// The texts of a supplier besides its id and name.
struct SupplierTexts
{
    std::string principalName = {};
    std::string contactPhone = {};
    std::string bankName = {};
    std::string bankAccount = {};
    std::string taxNo = {};
    std::string status = "enabled";
    std::string remark = {};
};
// A supplier as the service returns it.
nlohmann::ordered_json supplierRecord(long long id, const std::string &name, const SupplierTexts &texts = {});

// The route families of the base data: "/erp/invoiceIssuer/list|add|edit|<id>" and
// "/erp/base/invoice-item", "/erp/base/invoice-profile", "/erp/base/material" and
// "/erp/base/supplier" and "/erp/base/ratio", each "[/list|/<ids>]". Lists filter (names, titles, short
// names, units, contacts, tax numbers and phones contain the filter; types and statuses equal it), sort by
// "orderByColumn" with the "isAsc" words "ascending"/"descending" or "asc"/"desc" (numbers as
// numbers; issuers by "orderNum" and id without a sort, the others in stored order) and page. A detail and an
// update take one record (a missing one answers code 500), a create gives the next id and refuses a name
// already used, a delete takes ids joined by ",". Changeable while the service runs.
class BaseDataRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    enum class Family
    {
        issuers,
        items,
        profiles,
        materials,
        suppliers,
        ratios
    };

    explicit BaseDataRouteState(BaseDataRoutesSeed seed);

    // Runs `change` on the seed under the lock.
    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    // The family's current records in stored order.
    std::vector<OrderedJson> records(Family family) const;

    OrderedJson list(Family family, const ServiceRequest &request) const;
    OrderedJson detail(Family family, const std::string &id) const;
    OrderedJson create(Family family, const OrderedJson &body);
    OrderedJson update(Family family, const OrderedJson &body);
    OrderedJson remove(Family family, const std::string &ids);
    // The ratios the selectors offer: those whose "ratioName", "ratioCode" and "status" equal the
    // request's (each when given), in stored order.
    std::vector<OrderedJson> ratioOptions(const ServiceRequest &request) const;
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    std::vector<OrderedJson> &recordsOf(Family family);
    const std::vector<OrderedJson> &recordsOf(Family family) const;

    mutable std::mutex m_mutex;
    BaseDataRoutesSeed m_seed;
};

// Installs the families under the prefix (the demo's "/prod-api").
std::shared_ptr<BaseDataRouteState> installBaseDataRoutes(LocalService &service, BaseDataRoutesSeed seed = {},
                                                          const std::string &prefix = {});

// The state a request is answered from (the demo keeps one per tenant).
using BaseDataStatePicker = std::function<std::shared_ptr<BaseDataRouteState>(const ServiceRequest &request)>;
// Installs the families under the prefix, each request answered from the state picked for it.
void installBaseDataRoutes(LocalService &service, BaseDataStatePicker pick, const std::string &prefix);

// Issuers (one the default, one disabled), items and customer and peer profiles for the tests.
BaseDataRoutesSeed sampleInvoiceBaseSeed();
// Material standards (one reusable, one disabled, one without type or status) and suppliers (one
// disabled) for the tests.
BaseDataRoutesSeed sampleMaterialsSeed();
