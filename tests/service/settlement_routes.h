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

// What one domain's settlement form routes hold.
struct SettlementRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // Projects to settle, as option and detail: {"projectId","projectNo","projectName","clientName",
    // "clientPrincipal","projectManagerId","projectManagerName"} and the automatic figures
    // "laborCost","materialCost","paymentAmount","reimbursementAmount","costEntryAmount" (numbers or
    // texts, as the service sends them).
    std::vector<OrderedJson> projects;
    // The cost detail lines by project id, then by cost type ("labor", "material", "payment",
    // "reimbursement", "cost_entry"): {"costType","costTypeName","sourceId","sourceBillNo",
    // "sourceTypeName","sourceTitle","createBy","createByName","sourceDate","amount","status",
    // "approveStatus","remark"}.
    std::map<std::string, std::map<std::string, std::vector<OrderedJson>>> costDetails;
    // The ratios offered when no ratio source is given: {"ratioId","ratioCode","ratioName",
    // "ratioValue","status"}.
    std::vector<OrderedJson> ratios;
    // {"userId","userName","nickName","deptId","deptName","status"}; a user may lack a department.
    std::vector<OrderedJson> users;
    // Stored settlements with the payload's keys ("settlementId" first), their attachment ids
    // referring to the file routes' files.
    std::vector<OrderedJson> settlements;
    long long nextId = 7301;
    // Deletes of a settlement in approval or approved are refused, as the service does.
    bool refusesHeldRecords = false;
};

struct SettlementRoutesOptions
{
    using OrderedJson = nlohmann::ordered_json;

    // Put before every path (the demo's "/prod-api").
    std::string prefix;
    // When given, the ratio selectors answer from it (the ratio page's records of the domain) instead
    // of the seeds' ratios.
    std::function<std::vector<OrderedJson>(bool av, const ServiceRequest &request)> ratioSource;
    // "/system/user/list" is one path of both domains; leave it to the system routes when they are
    // installed on the same service.
    bool installUsers = true;
    // Which domain answers "/system/user/list"; the factory's when absent.
    std::function<bool(const ServiceRequest &)> isAvRequest;
    // Whether the GET "/<domain>/project/settlement/{id}" reads are installed (the demo's approvals
    // serve them otherwise).
    bool installReads = true;
    // When given, it fills the domain's projects and their cost lines afresh before each request
    // that reads them, so the form offers the projects another store keeps (the demo tenant's
    // project list) instead of the seeds' own.
    std::function<void(bool av, SettlementRoutesSeed &seed)> projectSource;
};

// Both domains' settlement form routes over their own stores; changeable while the service runs.
// The project options leave out projects with a stored settlement when "excludeSubmittedSettlement"
// is "true"; a detail of an unknown project answers code 500; a create stores the body under the next
// id, waiting for approval, with the project's automatic figures the body leaves out; an update
// replaces the stored settlement of the body's id, keeping its status, approval status and creation
// time (only its flow moves those); a stored bonus line gets an id of its own. A
// settlement's read carries the list's totals, every cost kind (0.00 where nothing is behind it) and
// its "profitRate" ("13.90%", the profit over the receivable).
class SettlementRoutesState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    SettlementRoutesState(
        SettlementRoutesSeed factory, SettlementRoutesSeed av,
        std::function<std::vector<OrderedJson>(bool av, const ServiceRequest &request)> ratioSource = {},
        std::function<void(bool av, SettlementRoutesSeed &seed)> projectSource = {});

    template <typename Change>
    void change(bool av, Change change)
    {
        std::lock_guard lock(m_mutex);
        change(av ? m_av.seed : m_factory.seed);
    }
    SettlementRoutesSeed seed(bool av) const;
    std::optional<OrderedJson> settlement(bool av, const std::string &settlementId) const;
    // The bodies of the creates and updates received, oldest first.
    std::vector<OrderedJson> created(bool av) const;
    std::vector<OrderedJson> updated(bool av) const;
    // Every request path the routes answered ("GET /erp/...", query left out), oldest first.
    std::vector<std::string> requests() const;

    ServiceReply projectOptions(bool av, const ServiceRequest &request);
    ServiceReply project(bool av, const std::string &projectId);
    ServiceReply costDetail(bool av, const ServiceRequest &request, const std::string &rest);
    ServiceReply ratioOptions(bool av, const ServiceRequest &request);
    ServiceReply users(bool av, const ServiceRequest &request);
    ServiceReply read(bool av, const std::string &settlementId);
    ServiceReply create(bool av, const ServiceRequest &request);
    ServiceReply update(bool av, const ServiceRequest &request);
    // The list page: filtered by "projectNameSnapshot" (contained), "approveStatus" and the settlement
    // day within "params[beginTime]"/"params[endTime]", sorted as asked, paged; each row with the
    // service's totals of the stored settlement and its project's figures.
    ServiceReply list(bool av, const ServiceRequest &request);
    // The ids joined by ","; unknown ids are passed over.
    ServiceReply remove(bool av, const ServiceRequest &request, const std::string &ids);
    // By project id, the figures of the project's approved settlement as its list row and read show
    // them: the five cost kinds with "otherCost" and "allocatedCost", "finalReceivableAmount",
    // "totalCostAmount" and "profitAmount"; the latest settlement day wins where there are several.
    std::map<std::string, OrderedJson> approvedFigures(bool av);

private:
    struct Domain
    {
        SettlementRoutesSeed seed;
        std::vector<OrderedJson> created;
        std::vector<OrderedJson> updated;
    };

    Domain &domain(bool av) { return av ? m_av : m_factory; }
    const Domain &domain(bool av) const { return av ? m_av : m_factory; }
    void record(const ServiceRequest &request);
    // The domain's seed with its projects as the project source has them now; under the lock.
    SettlementRoutesSeed &currentSeed(bool av);
    // The av domain answers lists under "rows", the factory under "data".
    static ServiceReply listReply(bool av, OrderedJson rows);

    mutable std::mutex m_mutex;
    Domain m_factory;
    Domain m_av;
    std::vector<std::string> m_requests;
    std::function<std::vector<OrderedJson>(bool av, const ServiceRequest &request)> m_ratioSource;
    std::function<void(bool av, SettlementRoutesSeed &seed)> m_projectSource;
};

// Factory: "/erp/selector/project/data-scope/options", "/erp/selector/project/data-scope/{id}",
// "/erp/project/settlement/project/{id}/cost-detail", "/erp/selector/ratio/options",
// "/erp/project/settlement/{id}", POST/PUT "/erp/project/settlement", "/erp/project/settlement/list"
// and DELETE "/erp/project/settlement/{ids}"; av: the same under "/av/" with POST/PUT
// "/av/project/settlement/save"; and "/system/user/list".
std::shared_ptr<SettlementRoutesState> installSettlementRoutes(LocalService &service,
                                                               SettlementRoutesSeed factory = {},
                                                               SettlementRoutesSeed av = {},
                                                               SettlementRoutesOptions options = {});

// A project to settle with its automatic figures.
nlohmann::ordered_json settlementProjectRecord(long long id, const std::string &name,
                                               const std::string &client, const std::string &manager,
                                               nlohmann::ordered_json labor, nlohmann::ordered_json material,
                                               nlohmann::ordered_json payment,
                                               nlohmann::ordered_json reimbursement,
                                               nlohmann::ordered_json costEntry);
// A cost detail line.
nlohmann::ordered_json settlementCostLine(const std::string &costType, long long sourceId,
                                          const std::string &title, const std::string &amount,
                                          const std::string &creator = "演示管理员",
                                          const std::string &approveStatus = "approved");
// A user option; without a department when deptId is empty.
nlohmann::ordered_json settlementUserRecord(long long id, const std::string &userName,
                                            const std::string &nickName, const std::string &deptId = {},
                                            const std::string &deptName = {});

// The demo tenants: projects with figures and cost lines, users and stored settlements with their
// evidence files (the demo approvals' files 301 to 304).
SettlementRoutesSeed demoFactorySettlements();
SettlementRoutesSeed demoAvSettlements();
// Replaces the seed's projects and cost lines with the given project records (as the project routes
// keep them) offered for settlement, each with the demo figures and lines its id gives, so a
// project's figures stay the same however the list around it changes.
void demoSettlementProjectsOver(const std::vector<nlohmann::ordered_json> &projects,
                                SettlementRoutesSeed &seed);
