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

// What the labour report routes hold.
struct LaborReportRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // Stored reports of each domain in the service's own order (new ones go first), matched by their
    // trimmed "reportId": whole records with the form's keys ("reportId", "billNo", "projectId",
    // "reportDate", "sceneType", "items", the project snapshots, the rule snapshot where there is one)
    // and the service's ("createByName", "createTime", "status", "approveStatus", the figures).
    std::vector<OrderedJson> reports;
    std::vector<OrderedJson> avReports;
    // The av tenant's current calculation rule as "/av/production/report/calculation-rule" answers it
    // ({"ruleId","ruleVersion","normalShiftMinutes","overtimeShiftMinutes"}); null answers no data.
    OrderedJson avRule;
    // {"projectId","projectNo","projectName","clientName","clientPrincipal","projectManagerId",
    // "projectManagerName","establishDate","entryDate","exitDate","selectable"}; one without
    // "selectable" counts as selectable.
    std::vector<OrderedJson> projects;
    // Rows of "erp_report_scene_type", "erp_price_work_type", "erp_employment_type" and
    // "erp_skill_level"; an unknown type answers an empty list.
    std::map<std::string, OrderedJson> dictionaries;
    // Whole bodies answered instead, by "METHOD /path" as the request names it (query left out).
    std::map<std::string, OrderedJson> replies;
    // New reports are theirs, created at this time, and numbered from `nextId` (av ones too).
    std::string userName = "管理员";
    std::string createTime = "2026-03-09 10:00:00";
    long long nextId = 880001;
    // The service's ids of the lines it stores without one ("itemId"), counted up from here.
    long long nextItemId = 660001;
    // Whether a change or delete of a report in approval or approved is refused, as the service does.
    bool refusesHeldRecords = false;

    std::vector<OrderedJson> &domain(bool av) { return av ? avReports : reports; }
    const std::vector<OrderedJson> &domain(bool av) const { return av ? avReports : reports; }
};

struct LaborReportRoutesOptions
{
    // Put before every path (the demo's "/prod-api").
    std::string prefix;
    // The dictionaries and the project selector are read by other forms too; leave them to those
    // forms' routes when they are installed on the same service.
    bool installDictionaries = true;
    bool installProjectOptions = true;
    // Told of each report a create stored (whether in the av domain, the stored report), after the
    // routes' own lock is released, with the request that created it.
    std::function<void(bool av, const nlohmann::ordered_json &report, const ServiceRequest &request)> created;
    // The time a new report carries, asked at each create; the seed's `createTime` when none.
    std::function<std::string()> clock;
    // When set, the service's refusal of a new report's approval (whether in the av domain), none
    // when it may start; a refused create stores nothing.
    std::function<std::optional<std::string>(bool av)> startRefusal;
};

// A stored report with the figures the service works out itself: each line's "workHours" and
// "salaryAmount", and the report's "totalWorkHours" and "totalSalaryAmount", as two-place texts. The
// lines' shifts, hours and prices are read in hundredths; the shift lengths are the report's rule
// snapshot, else 480 and 360 minutes; every figure is rounded half away from zero, the overtime shifts
// before they enter the amount.
nlohmann::ordered_json laborReportWithFigures(nlohmann::ordered_json report);

// The labour report routes over one store; changeable while the service runs.
class LaborReportRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit LaborReportRouteState(LaborReportRoutesSeed seed, std::string prefix = {});

    // Runs `change` on the seed under the lock.
    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    LaborReportRoutesSeed seed() const;
    std::optional<OrderedJson> report(bool av, const std::string &reportId) const;

    // The bodies of the creates (POST) and updates (PUT) received, oldest first.
    std::vector<OrderedJson> created() const;
    std::vector<OrderedJson> updated() const;
    // The targets (path and raw query, prefix left out) of the option, dictionary and detail reads
    // received, oldest first.
    std::vector<std::string> reads() const;
    // The id lists of the deletes received, as sent, oldest first.
    std::vector<std::string> deletes(bool av) const;
    // The bodies of the av saves received (POST creates, PUT updates), oldest first.
    std::vector<OrderedJson> avSaves() const;

    // Stores the body first with a new "reportId", a "billNo", the applicant and the time, status
    // "submitted", approval status "approving", the service's figures and an "itemId" on every line.
    ServiceReply create(const ServiceRequest &request);
    // Refuses an unknown "reportId"; the body's keys replace the stored ones, the figures are worked
    // out again and a line without "itemId" gets one.
    ServiceReply update(const ServiceRequest &request);
    // Stores a report made elsewhere (from attendance) in the domain's list as `create` stores a new
    // one, and gives it as stored.
    OrderedJson store(bool av, OrderedJson report, const ServiceRequest &request);
    ServiceReply detail(bool av, const std::string &reportId, const ServiceRequest &request);
    // The reports whose "projectId", "sceneType" and "approveStatus" equal the given ones and whose
    // "reportDate" lies within "params[beginTime]" and "params[endTime]", sorted by "orderByColumn"
    // ("ascending" or "descending"; "totalSalaryAmount" as a number) and paged by "pageNum"/"pageSize".
    ServiceReply list(bool av, const ServiceRequest &request);
    // The comma-separated ids; refuses when one is unknown, and then deletes none.
    ServiceReply remove(bool av, const std::string &ids);
    // The av save: POST stores a new report as `create` does, with approval status "pending"; PUT
    // replaces the stored one of the body's "reportId".
    ServiceReply avSave(const ServiceRequest &request);
    ServiceReply avRule(const ServiceRequest &request);
    // Selectable projects ("selectable" equal when asked), "projectName" contained, paged by
    // "pageNum"/"pageSize" as {"rows","total"}.
    // The av selector answers the page's rows as its data list.
    ServiceReply projectOptions(const ServiceRequest &request, bool av = false);
    ServiceReply dictionary(const std::string &dictType, const ServiceRequest &request);
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    void recordRead(const ServiceRequest &request);
    // The report with its figures and an id on each line that had none; lock held.
    OrderedJson storedForm(OrderedJson report);

    mutable std::mutex m_mutex;
    LaborReportRoutesSeed m_seed;
    const std::string m_prefix;
    std::vector<OrderedJson> m_created;
    std::vector<OrderedJson> m_updated;
    std::vector<std::string> m_reads;
    std::vector<std::string> m_deletes;
    std::vector<std::string> m_avDeletes;
    std::vector<OrderedJson> m_avSaves;
};

// POST and PUT "/erp/production/report", GET "/erp/production/report/list" and
// "/erp/production/report/{id}", DELETE "/erp/production/report/{ids}"; the av tenant's
// "/av/production/report/" list, read, delete, "save" (POST and PUT) and "calculation-rule"; as the
// options say, "/erp/selector/project/options", "/av/selector/project/options" and
// "/system/dict/data/type/{type}".
//
// The detail routes are also the approval detail's business records: with the workflow routes on the
// same service, install these after them (the pattern installed last answers), or leave
// "production/report/" out of installWorkflowRoutesPerRequest.
std::shared_ptr<LaborReportRouteState> installLaborReportRoutes(LocalService &service,
                                                                LaborReportRoutesSeed seed = {},
                                                                LaborReportRoutesOptions options = {});
