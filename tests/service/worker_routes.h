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

// What the worker management routes answer from. Rows are JSON as the service sends them, so a test can
// seed any shape (a number where a text belongs, "projectIds" that is no list) besides the ordinary
// ones.
struct WorkerRoutesSeed
{
    // "/mobile/menu/worker-management": the "data" as sent (the three console entries by default).
    nlohmann::ordered_json menu = defaultMenu();
    // "/erp/selector/project/options": the projects, filtered by "projectName" (a part of the name)
    // and paged by "pageNum"/"pageSize"; the "data" is the page's list.
    std::vector<nlohmann::ordered_json> projects;
    // "/erp/worker/members/list": the members, filtered by "memberId" and "auditStatus" (equal) and
    // "workerNameSnapshot" and "phoneSnapshot" (a part of the text); the member audit, leave and
    // profile routes change them. A member's "workerId" is the report row's "userId".
    std::vector<nlohmann::ordered_json> members;
    // "/erp/worker/attendance/list": the records, filtered by the name and phone (a part), the project
    // id and the three statuses (equal), the project name (a part) and "params[beginTime]" /
    // "params[endTime]" (the work date within the range's days). A record's "memberId" names its member.
    std::vector<nlohmann::ordered_json> attendance;
    // The labour report a preview proposes: the rule's identity and shift lengths and the scene. Each
    // line is priced as a labour report prices it: normal and overtime shifts alike at the worker's
    // unit price. A preview also carries "previewToken", a key the client does not know.
    nlohmann::ordered_json rule = {{"calculationRuleId", "9001"},
                                   {"calculationRuleVersion", 3},
                                   {"normalShiftMinutes", 480},
                                   {"overtimeShiftMinutes", 60},
                                   {"sceneType", "daily_work"}};
    // When set, the tenant's current rule, read at each preview over `rule`'s keys of the same names
    // ("calculationRuleId", "calculationRuleVersion", "normalShiftMinutes", "overtimeShiftMinutes").
    std::function<nlohmann::ordered_json()> currentRule;
    // The reports the submit made, oldest first: {"reportId","reportBillNo","attendanceIds","report"}.
    std::vector<nlohmann::ordered_json> reports;
    // When set, where a submitted report is stored: the labour reports' own list, which answers the
    // report as stored; its "reportId" and "billNo" are the ones the attendance records are linked to.
    // The request is the submit's, whose session user applies for the report.
    std::function<nlohmann::ordered_json(const nlohmann::ordered_json &report, const ServiceRequest &request)>
        storeReport;
    // When set, the service's refusal of the approval a submitted report would start, none when it
    // may; a refused submit stores and links nothing.
    std::function<std::optional<std::string>()> reportRefusal;
    // Whether a submit refuses a line whose shift count, overtime hours or unit price is not a
    // non-negative number (an empty text included), as the service does; off, the texts are kept as sent.
    bool refusesUnreadableFigures = false;
    // Whole bodies sent instead of a route's own answer, by method and path after the prefix, e.g.
    // "POST /erp/worker/attendance/report-submit".
    std::map<std::string, nlohmann::ordered_json> replies;

    // "/erp/worker/factory-config": the "data" a read answers (null: the reply has none); a save
    // takes every key but the tenant's "factoryName".
    nlohmann::ordered_json factoryConfig = defaultFactoryConfig();
    // The tenant capability "worker_attendance": without it the service refuses site and settings
    // saves, as the client should have.
    bool attendanceEnabled = true;
    // "/erp/worker/clock-site/list": the sites, filtered by "projectId" and "status" (equal) and
    // "siteName" (a part); a create gives the next id from `nextSiteId`, an update replaces by "siteId".
    std::vector<nlohmann::ordered_json> sites;
    long long nextSiteId = 9001;
    // A roster entry of the av domain is a member with "idCardNo" (stored masked) and "accountStatus";
    // the roster routes list, read, save, restrict, admit and delete the members, new ones taking their
    // ids from `nextMemberId`.
    long long nextMemberId = 8001;

    static nlohmann::ordered_json defaultMenu();
    static nlohmann::ordered_json defaultFactoryConfig();
};

// The worker management routes over one seed. Every member locks; handlers run on the service's
// threads. Refusals answer code 500 with the reason, as the service refuses a business rule.
class WorkerRoutesState final
{
public:
    explicit WorkerRoutesState(WorkerRoutesSeed seed = {});

    WorkerRoutesSeed seed() const;
    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }

    // The answer of a worker route, given the method and the request path after the prefix.
    ServiceReply answer(const ServiceRequest &request, const std::string &path, const std::string &prefix);

private:
    nlohmann::ordered_json memberList(const ServiceRequest &request) const;
    nlohmann::ordered_json attendanceList(const ServiceRequest &request) const;
    nlohmann::ordered_json projectOptions(const ServiceRequest &request) const;
    nlohmann::ordered_json auditMember(const nlohmann::ordered_json &body);
    nlohmann::ordered_json leaveMember(const nlohmann::ordered_json &body);
    nlohmann::ordered_json updateProfile(const nlohmann::ordered_json &body);
    nlohmann::ordered_json auditAttendance(const nlohmann::ordered_json &body);
    nlohmann::ordered_json preview(const nlohmann::ordered_json &body) const;
    nlohmann::ordered_json submit(const nlohmann::ordered_json &body, const ServiceRequest &request);
    nlohmann::ordered_json siteList(const ServiceRequest &request) const;
    nlohmann::ordered_json saveSite(const nlohmann::ordered_json &body, bool create);
    nlohmann::ordered_json saveConfig(const nlohmann::ordered_json &body);
    ServiceReply rosterAnswer(const ServiceRequest &request, const std::string &path);
    nlohmann::ordered_json rosterList(const ServiceRequest &request) const;
    nlohmann::ordered_json saveRoster(const nlohmann::ordered_json &body, bool create);
    nlohmann::ordered_json restrictRoster(const nlohmann::ordered_json &body);
    nlohmann::ordered_json enterRoster(const std::string &memberId);
    nlohmann::ordered_json removeRosters(const std::string &ids);
    static std::size_t rosterPathSize() { return std::string("/av/worker/roster").size(); }

    mutable std::mutex m_mutex;
    WorkerRoutesSeed m_seed;
};

// Installs GET "/mobile/menu/worker-management", "/erp/selector/project/options" (unless another module
// serves the projects; the seed's still name the previews' snapshots), "/erp/worker/members/list" and
// "/erp/worker/attendance/list", POST "/erp/worker/members/audit", "/erp/worker/members/leave",
// "/erp/worker/attendance/audit", "/erp/worker/attendance/report-preview" and
// "/erp/worker/attendance/report-submit", "/erp/worker/clock-site", PUT "/erp/worker/members/profile",
// "/erp/worker/clock-site" and "/erp/worker/factory-config", GET "/erp/worker/clock-site/list" and
// "/erp/worker/factory-config", and the av twins below, at the prefix.
std::shared_ptr<WorkerRoutesState> installWorkerRoutes(LocalService &service, WorkerRoutesSeed seed = {},
                                                       const std::string &prefix = {},
                                                       bool installProjectOptions = true);

// Which state answers a request, for a service whose tenants each have their own workers.
using WorkerRoutesPicker = std::function<std::shared_ptr<WorkerRoutesState>(const ServiceRequest &request)>;
// The same routes, each request answered by the state the picker chooses.
void installWorkerRoutes(LocalService &service, WorkerRoutesPicker pick, const std::string &prefix,
                         bool installProjectOptions);

// The av twins over the same state (installed by installWorkerRoutes as well, so one seed serves
// either domain): GET "/av/worker/members/list", "/av/worker/attendance/list",
// "/av/worker/clock-site/list", "/av/worker/factory-config" and "/av/selector/project/options" (by
// "projectName" or "keyword"), POST "/av/worker/members/audit", "/av/worker/members/leave",
// "/av/worker/attendance/audit" and "/av/worker/clock-site", PUT "/av/worker/members/profile",
// "/av/worker/clock-site" and "/av/worker/factory-config", and the roster: GET "/av/worker/roster/list"
// and "/av/worker/roster/<id>", POST and PUT "/av/worker/roster", PUT "/av/worker/roster/restriction",
// POST "/av/worker/roster/<id>/enter" and DELETE "/av/worker/roster/<ids>".

// A clock-in site: {"siteId","projectId","projectName","siteName","address","latitude","longitude",
// "radiusMeter","status","remark","createTime"}.
nlohmann::ordered_json workerClockSite(const std::string &siteId, const nlohmann::ordered_json &project,
                                       const std::string &siteName, double latitude, double longitude,
                                       long long radius, const std::string &status = "0");
// A roster entry: a member with "idCardNo" masked as the service stores it and "accountStatus" "0".
nlohmann::ordered_json workerRosterEntry(nlohmann::ordered_json member, const std::string &idCardNo);
// An identity card number as the service shows it: the first six and the last four digits kept.
std::string maskedIdCard(const std::string &number);

// A console menu item: {"menuKey","title","path","icon","group","permission","enabled"}.
nlohmann::ordered_json workerMenuItem(const std::string &menuKey, const std::string &title,
                                      bool enabled = true);
// A member: {"memberId","workerId","workerNameSnapshot","phoneSnapshot","auditStatus", "workType",
// "employmentType","skillLevel","normalUnitPrice","projectScopeType","projectIds","auditRemark",
// "auditTime","createTime","leaveTime"}; the working terms are null for a pending member when empty.
nlohmann::ordered_json workerMember(const std::string &memberId, const std::string &name,
                                    const std::string &phone, const std::string &auditStatus,
                                    const std::string &createTime);
// A clock-in record of a member at a project on a day, with its hours and statuses; the report
// fields follow from them ("ready" for an approved completed record, "open" otherwise).
nlohmann::ordered_json workerAttendance(const std::string &attendanceId, const nlohmann::ordered_json &member,
                                        const nlohmann::ordered_json &project, const std::string &workDate,
                                        const std::string &attendanceStatus, const std::string &auditStatus,
                                        const std::string &normalHours, const std::string &overtimeHours);
// A project option: {"projectId","projectNo","projectName","clientName","clientPrincipal",
// "projectManagerId","projectManagerName","establishDate","entryDate","exitDate"}.
nlohmann::ordered_json workerProject(const std::string &projectId, const std::string &projectNo,
                                     const std::string &projectName, const std::string &clientName);
