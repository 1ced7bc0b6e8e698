#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What one domain's cost entry routes hold.
struct CostEntryRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // Stored entries in the service's own order (new ones go first): whole records with the keys of
    // the detail and of the form ("costEntryId", "entryType", "projectId", "projectNo", the four
    // snapshots, "costType", "costTypeName", "costAmount", "costDate", "paymentMethod", "supplierId",
    // "supplierName", "peerProfileId", "peerName", "payeeName", "bankName", "bankAccount",
    // "paymentStatus", "paymentApplyId", "attachmentUrl", "status", "approveStatus", "createByName",
    // "remark", "createTime").
    std::vector<OrderedJson> entries;
    // {"typeId","typeName","entryType","status"}; a type without "status" counts as enabled.
    std::vector<OrderedJson> costTypes;
    // Project options and details: {"projectId","projectName","projectNo","clientName",
    // "clientPrincipal","projectManagerName"}.
    std::vector<OrderedJson> projects;
    // {"partnerId","partnerName","principalName","contactPhone","bankName","bankAccount","status"}.
    std::vector<OrderedJson> suppliers;
    // av peer companies: {"profileId","customerShortName","bankName","bankAccount","status"}.
    std::vector<OrderedJson> peers;
    // The signed-in user: new entries are theirs, and the factory personal summary adds only theirs
    // (every matching entry when empty).
    std::string userName = "管理员";
    long long nextId = 880001;
    // As the service: a record in approval or approved is neither changed nor deleted (the local
    // tests' seeds leave it off to delete and edit records of any status).
    bool refusesHeldRecords = false;
};

struct CostEntryRoutesOptions
{
    using OrderedJson = nlohmann::ordered_json;

    // Put before every path (the demo's "/prod-api").
    std::string prefix;
    // When given, the type options route answers from it (for the domain the request is of) instead
    // of the seeds' types: the demo serves the types the types page edits.
    std::function<std::vector<OrderedJson>(bool av)> typeOptionsSource;
    // Which domain answers "/erp/base/cost-entry-type/options", the one path both domains read. When
    // absent: the factory's types, or the av's when the factory seed has none.
    std::function<bool(const ServiceRequest &)> isAvRequest;
    // "/av/selector/invoice-profile/options" also serves the av project form; leave it to that
    // form's routes when they are installed on the same service.
    bool installPeerOptions = true;
};

// Both domains' cost entry routes over their own stores; changeable while the service runs. The
// list filters by "projectNameSnapshot" (contains), "entryType", "costType", "paymentMethod",
// "approveStatus" (equal), "payeeName" (contained in the payee or the supplier), "params[beginTime]"
// and "params[endTime]" (on "costDate"), sorts by "orderByColumn"/"isAsc" ("ascending" or
// "descending"; numbers by value) and pages; the summaries add "costAmount" of the matching entries.
class CostEntryRoutesState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    CostEntryRoutesState(CostEntryRoutesSeed factory, CostEntryRoutesSeed av,
                         std::function<std::vector<OrderedJson>(bool av)> typeOptionsSource = {});

    template <typename Change>
    void change(bool av, Change change)
    {
        std::lock_guard lock(m_mutex);
        change(av ? m_av.seed : m_factory.seed);
    }
    CostEntryRoutesSeed seed(bool av) const;
    std::size_t count(bool av) const;
    std::optional<OrderedJson> entry(bool av, const std::string &costEntryId) const;

    // The bodies of the creates (POST) and updates (PUT) received, oldest first, and the last of
    // either; the id lists of the deletes as sent.
    std::vector<OrderedJson> created(bool av) const;
    std::vector<OrderedJson> updated(bool av) const;
    std::optional<OrderedJson> lastSaved(bool av) const;
    std::vector<std::string> deletes(bool av) const;

    ServiceReply list(bool av, const ServiceRequest &request) const;
    // Factory: the signed-in user's entries only; av: every matching entry.
    ServiceReply summary(bool av, const ServiceRequest &request) const;
    ServiceReply detail(bool av, const std::string &costEntryId) const;
    // Refuses unknown ids and supplier-credit entries that entered the payment chain; then deletes
    // all or nothing.
    ServiceReply remove(bool av, const std::string &ids);
    ServiceReply create(bool av, const ServiceRequest &request);
    ServiceReply update(bool av, const ServiceRequest &request);

    ServiceReply typeOptions(std::optional<bool> av, const ServiceRequest &request) const;
    ServiceReply projectOptions(bool av, const ServiceRequest &request) const;
    ServiceReply project(bool av, const std::string &projectId) const;
    ServiceReply supplierOptions(bool av, const ServiceRequest &request) const;
    // Answered with both "data" and "rows", which either kind of av form reads.
    ServiceReply peerOptions(const ServiceRequest &request) const;

private:
    struct Domain
    {
        CostEntryRoutesSeed seed;
        std::vector<OrderedJson> created;
        std::vector<OrderedJson> updated;
        std::optional<OrderedJson> lastSaved;
        std::vector<std::string> deletes;
    };

    std::vector<OrderedJson> matching(const Domain &domain, const ServiceRequest &request) const;
    // The record as stored; a new one is entered by `author`, an edited one keeps its own.
    OrderedJson stored(bool av, const Domain &domain, const OrderedJson &body, const OrderedJson *previous,
                       const std::string &author) const;

    mutable std::mutex m_mutex;
    Domain m_factory;
    Domain m_av;
    std::function<std::vector<OrderedJson>(bool av)> m_typeOptionsSource;
};

// Factory "/erp/project/cost-entry" (POST create, PUT update, GET "/{id}", "/list",
// "/personal-summary", DELETE "/{ids}" with "," between ids), av "/av/project/cost-entry" ("/save"
// POST and PUT, GET "/{id}", "/list", "/amount-summary", DELETE "/{ids}"), the type options, the
// project data-scope options and details and the supplier options of both domains, and the av peer
// companies.
std::shared_ptr<CostEntryRoutesState> installCostEntryRoutes(LocalService &service,
                                                             CostEntryRoutesSeed factory = {},
                                                             CostEntryRoutesSeed av = {},
                                                             CostEntryRoutesOptions options = {});

// Entry `index` (from 0) of a generated list: id firstId + index, project and company entries on
// ten projects, every payment method (peer companies only when `av`), dates over the current year,
// two-decimal amounts.
nlohmann::ordered_json generatedCostEntry(std::size_t index, bool av = false, long long firstId = 500000);
std::vector<nlohmann::ordered_json> generateCostEntries(std::size_t count, bool av = false,
                                                        long long firstId = 500000);

// The demo tenants: project and company entries on the demo projects, a paid supplier-credit
// entry, the types (with "备用金借款"), suppliers and, for av, peer companies.
CostEntryRoutesSeed demoFactoryCostEntries();
CostEntryRoutesSeed demoAvCostEntries();
