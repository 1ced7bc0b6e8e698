#pragma once

#include "local_service.h"
#include "profile_routes.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What one business domain's material issue form routes hold.
struct MaterialIssueDomainSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // Stored applications, new ones first, matched by their trimmed "issueId": whole records with the
    // form's keys ("issueId", "billNo", "projectId", ..., "operationType", "status", "approveStatus",
    // "createBy", "createByName", "deptName", "remark", "items" with "issueItemId" on each line).
    std::vector<OrderedJson> applications;
    // The material options: {"materialId","materialName","unitName","materialType","standardPrice",
    // "safeStock","status","remark"} and the stock the preview reckons with, "currentStock" (0 when
    // missing). A row without "status" counts as enabled.
    std::vector<OrderedJson> materials;
    // When set, where the preview reads a material's "currentStock" and "safeStock" at each request
    // instead (the inventory's stock of that material, none when it holds none).
    std::function<std::optional<OrderedJson>(const std::string &materialId)> stockOf;
    // The project options {"projectId","projectName","projectNo","clientName","clientPrincipal",
    // "projectManagerId","projectManagerName","selectable"}; no "selectable" counts as selectable.
    std::vector<OrderedJson> projects;
    // The returnable materials of each project id: {"materialId","materialName","unitName",
    // "materialType","availableReturnQuantity","unitPrice"}.
    std::map<std::string, std::vector<OrderedJson>> returnable;
    // When set, what a project still holds (the stock ledger's approved movements of the project:
    // {"materialId","materialName","unitName","materialType","quantity","unitPrice"}) instead of
    // `returnable`; what its warehouse-ins in approval take back is then deducted here, as the service
    // keeps a return from being sent twice.
    std::function<std::vector<OrderedJson>(const std::string &projectId)> holdingsOf;
};

// What the material issue form routes of both domains hold.
struct MaterialIssueRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    MaterialIssueDomainSeed factory;
    MaterialIssueDomainSeed av;
    // Whole bodies answered instead, by "METHOD /path" as the request names it (query left out).
    std::map<std::string, OrderedJson> replies;
    // New applications are this user's, created at this time, numbered from `nextId`; their lines are
    // numbered from `nextItemId`.
    std::string userId = "1";
    // Their applicant's name; none written when empty (the body's is kept).
    std::string userName;
    std::string createTime = "2026-03-09 10:00:00";
    long long nextId = 880001;
    long long nextItemId = 770001;

    MaterialIssueDomainSeed &domain(bool isAv) { return isAv ? av : factory; }
    const MaterialIssueDomainSeed &domain(bool isAv) const { return isAv ? av : factory; }
};

struct MaterialIssueRoutesOptions
{
    // Put before every path (the demo's "/prod-api").
    std::string prefix;
    // "/system/user/profile", which other forms' routes may install instead.
    std::optional<ProfileSeed> profile = ProfileSeed{};
    // The project and material selectors of both domains, which other routes may answer instead.
    bool installOptions = true;
};

// The material issue form routes of both domains; changeable while the service runs.
class MaterialIssueRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    // `prefix`: the one the routes are installed under, left out of the recorded reads.
    explicit MaterialIssueRouteState(MaterialIssueRoutesSeed seed, std::string prefix = {});

    // Runs `change` on the seed under the lock.
    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    MaterialIssueRoutesSeed seed() const;
    std::optional<OrderedJson> application(bool av, const std::string &issueId) const;

    // The bodies of the creates (POST), updates (PUT) and stock previews received in the domain, oldest
    // first.
    std::vector<OrderedJson> created(bool av) const;
    std::vector<OrderedJson> updated(bool av) const;
    std::vector<OrderedJson> previewed(bool av) const;
    // The targets (path and raw query, prefix left out) of the reads received, oldest first.
    std::vector<std::string> reads() const;
    // The id lists of the deletes received in the domain, as sent, oldest first.
    std::vector<std::string> deletes(bool av) const;

    // Stores the body first with a new "issueId", "billNo", line ids, the applicant's "createBy", the
    // time, status "submitted" and approval status "pending". The av domain refuses a material on two
    // lines, as its service does.
    ServiceReply create(bool av, const ServiceRequest &request);
    // Refuses an unknown "issueId"; the body's keys replace the stored ones, new lines get ids.
    ServiceReply update(bool av, const ServiceRequest &request);
    ServiceReply detail(bool av, const std::string &issueId, const ServiceRequest &request);
    // The applications whose "projectNameSnapshot" contains the asked one, whose "operationType" and
    // "approveStatus" equal the asked ones and whose "createTime" lies within "params[beginTime]" and
    // "params[endTime]", sorted by "orderByColumn" ("ascending" or "descending"; "totalAmount" as a
    // number) and paged by "pageNum"/"pageSize", without their lines.
    ServiceReply list(bool av, const ServiceRequest &request);
    // The comma-separated ids; refuses when one is unknown or no longer an editable draft (status
    // "draft", approval status "not_submitted" or "rejected"), and then deletes none.
    ServiceReply remove(bool av, const std::string &ids);
    // One row per material of the body in the order first met, its quantities summed: the stock now
    // ("currentStock"), after the issue, the safety stock, whether the stock covers it and whether it
    // falls below the safety stock, with the service's message.
    ServiceReply stockPreview(bool av, const ServiceRequest &request);
    // The rows whose "status" is the asked one, paged by "pageNum"/"pageSize" as a bare list.
    ServiceReply materialOptions(bool av, const ServiceRequest &request);
    // "projectName" contained, "selectable" equal, paged as a bare list.
    ServiceReply projectOptions(bool av, const ServiceRequest &request);
    // Consumables only with "includeConsumable" true; an unknown project has none.
    ServiceReply returnableItems(bool av, const std::string &projectId, const ServiceRequest &request);
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    void recordRead(const ServiceRequest &request);

    mutable std::mutex m_mutex;
    MaterialIssueRoutesSeed m_seed;
    const std::string m_prefix;
    std::vector<OrderedJson> m_created[2];
    std::vector<OrderedJson> m_updated[2];
    std::vector<OrderedJson> m_previewed[2];
    std::vector<std::string> m_reads;
    std::vector<std::string> m_deletes[2];
};

// Factory: POST and PUT "/erp/production/material-issue", GET "/erp/production/material-issue/list"
// and "/erp/production/material-issue/{id}", DELETE "/erp/production/material-issue/{ids}",
// POST "/erp/production/material-issue/stock-preview",
// GET "/erp/production/material-issue/project/{id}/returnable-items" and, as the options say,
// "/erp/selector/material/options" and "/erp/selector/project/options". Av: the same under "/av/",
// saves on POST and PUT "/av/production/material-issue/save". As the options say,
// "/system/user/profile".
//
// The detail routes are also the approval detail's business records: with the workflow routes on the
// same service, install these after them (the pattern installed last answers), or leave
// "production/material-issue/" out of installWorkflowRoutesPerRequest.
std::shared_ptr<MaterialIssueRouteState> installMaterialIssueRoutes(LocalService &service,
                                                                    MaterialIssueRoutesSeed seed = {},
                                                                    MaterialIssueRoutesOptions options = {});
