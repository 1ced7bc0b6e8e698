#include "demo_people.h"
#include "demo_routes.h"
#include "demo_workers.h"

#include "service/labor_rule_routes.h"
#include "service/project_routes.h"
#include "service/route_fields.h"
#include "service/worker_routes.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QTime>

#include <algorithm>
#include <optional>

#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;

OrderedJson admitted(OrderedJson member, const char *workType, const char *employment, const char *skill,
                     const char *price, const OrderedJson &projectIds)
{
    member["workType"] = workType;
    member["employmentType"] = employment;
    member["skillLevel"] = skill;
    member["normalUnitPrice"] = price;
    member["projectScopeType"] = projectIds.empty() ? "all" : "assigned";
    member["projectIds"] = projectIds;
    member["auditTime"] = "2026-03-02 10:20:00";
    return member;
}

std::string dayTextOf(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// A registration made this morning, the minutes before the demo started: never a moment still to come,
// also when the demo starts before the working day does.
std::string registeredMinutesAgo(const QDate &today, int minutes)
{
    // One moment for every seed made in this run, so that the modules which name a registration (the
    // worker notice of 消息) tell the same time to the second.
    static const QTime seededAt = QTime::currentTime();
    return QDateTime(today, seededAt)
        .addSecs(-60LL * minutes)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

// A record's clock times as its hours have them: in at the worker's own moment around eight, out
// after the hours worked and the hour of the midday break, so that 上班时间, 下班时间 and 总工时 of
// 工人打卡记录 agree (every record clocked 07:58:12 to 18:02:40 before, whatever its hours).
OrderedJson clockedAt(OrderedJson record, int hour, int minute, int second)
{
    const std::string day = RouteFields::fieldText(record, "workDate");
    const QTime in(hour, minute, second);
    record["clockInTime"] = day + " " + in.toString(QStringLiteral("HH:mm:ss")).toStdString();
    record["createTime"] = record["clockInTime"];
    if (!record["clockOutTime"].is_null()) {
        const long long hundredths = RouteFields::centsOf(RouteFields::fieldText(record, "totalWorkHours"));
        const QTime out = in.addSecs(static_cast<int>(hundredths * 36) + 3600 + 17);
        record["clockOutTime"] = day + " " + out.toString(QStringLiteral("HH:mm:ss")).toStdString();
    }
    return record;
}

// Today's record of a worker still at work: in at the worker's own moment around eight, or twenty
// minutes before the demo started when that moment is still to come (never before midnight), so that
// 工人打卡记录 never lists a clock-in later than now.
OrderedJson clockedInToday(OrderedJson record, int hour, int minute, int second)
{
    const QDate day = QDate::fromString(QString::fromStdString(RouteFields::fieldText(record, "workDate")),
                                        QStringLiteral("yyyy-MM-dd"));
    const QDateTime usual(day, QTime(hour, minute, second));
    const QDateTime latest = QDateTime::currentDateTime().addSecs(-20 * 60);
    if (usual <= latest) {
        return clockedAt(std::move(record), hour, minute, second);
    }
    const QTime in = latest.date() < day ? QTime(0, 0) : latest.time();
    return clockedAt(std::move(record), in.hour(), in.minute(), in.second());
}

// The factory's workers, their codes those of the labour module's dictionaries (the work types,
// employment types, skill levels and report scenes both read): members in all five statuses (刘强, whose
// entry the demo's worker notice names, among the pending ones) and yesterday's completed attendance of one
// project, ready for a labour report, beside records that are not.
WorkerRoutesSeed demoWorkerSeed(const QDate &today)
{
    WorkerRoutesSeed seed;
    // A report made from attendance is of the scene 工人打卡 of the labour dictionaries.
    seed.rule["sceneType"] = "worker_clock";
    // The project options as the pickers read them: ids as texts, the names of client and manager.
    for (const OrderedJson &project : demoFactoryProjects().projects) {
        OrderedJson option = OrderedJson::object();
        for (const char *key : {"projectId", "projectNo", "projectName", "clientName", "clientPrincipal",
                                "projectManagerId", "projectManagerName"}) {
            option[key] = RouteFields::fieldText(project, key);
        }
        seed.projects.push_back(std::move(option));
    }
    const OrderedJson &site = seed.projects.at(0);
    const OrderedJson &depot = seed.projects.at(1);
    const OrderedJson siteIds = OrderedJson::array({RouteFields::textOf(site["projectId"])});

    // A site welder, not the office's 张伟 of the user list: one name, one person.
    const OrderedJson zhang =
        admitted(workerMember("3001", "张建国", "13800001001", "approved", "2026-03-01 08:12:00"), "welder",
                 "daily", "senior", "380.00", OrderedJson::array());
    const OrderedJson li =
        admitted(workerMember("3002", "李强", "13800001002", "approved", "2026-03-01 08:30:00"), "carpenter",
                 "daily", "middle", "350.00", siteIds);
    const OrderedJson wang =
        admitted(workerMember("3003", "王磊", "13800001003", "approved", "2026-03-05 09:00:00"), "fitter",
                 "contract", "junior", "300.00", OrderedJson::array());
    const OrderedJson chen =
        admitted(workerMember("3004", "陈明", "13800001004", "approved", "2026-04-11 07:50:00"),
                 "electrician", "monthly", "senior", "420.00", OrderedJson::array());
    OrderedJson zhao = workerMember("3011", "赵刚", "13800001011", "rejected", "2026-04-02 14:00:00");
    zhao["auditRemark"] = "身份证照片不清晰，请重新上传";
    zhao["auditTime"] = "2026-04-03 09:15:00";
    OrderedJson sun = admitted(workerMember("3012", "孙涛", "13800001012", "approved", "2026-02-10 08:00:00"),
                               "welder", "daily", "middle", "360.00", OrderedJson::array());
    sun["auditStatus"] = "left";
    sun["leaveReason"] = "合同到期";
    sun["leaveTime"] = "2026-06-30 17:30:00";
    OrderedJson zhou =
        admitted(workerMember("3013", "周平", "13800001013", "approved", "2026-01-15 08:00:00"), "painter",
                 "daily", "junior", "280.00", OrderedJson::array());
    zhou["auditStatus"] = "blacklisted";
    zhou["auditRemark"] = "多次无故旷工";
    const std::string now = dayTextOf(today);
    seed.members = {workerMember("3021", "刘强", "13800001021", "pending", registeredMinutesAgo(today, 95)),
                    workerMember("3022", "吴昊", "13800001022", "pending", registeredMinutesAgo(today, 60)),
                    zhang,
                    li,
                    wang,
                    chen,
                    zhao,
                    sun,
                    zhou};

    const std::string yesterday = dayTextOf(today.addDays(-1));
    const std::string before = dayTextOf(today.addDays(-2));
    OrderedJson reported = clockedAt(
        workerAttendance("5101", zhang, site, before, "completed", "approved", "8", "1.5"), 7, 52, 6);
    reported["reportId"] = "7001";
    reported["reportBillNo"] =
        "YGHS" + before.substr(0, 4) + before.substr(5, 2) + before.substr(8, 2) + "001";
    reported["reportStatus"] = "approval_pending";
    reported["reportStatusLabel"] = "审批中";
    reported["canGenerateReport"] = false;
    reported["disabledReason"] = "已生成用工核算";
    seed.attendance = {
        clockedInToday(workerAttendance("5201", zhang, site, now, "open", "pending", "", ""), 7, 49, 31),
        clockedAt(workerAttendance("5111", zhang, site, yesterday, "completed", "approved", "8", "2"), 7, 51,
                  12),
        clockedAt(workerAttendance("5112", li, site, yesterday, "completed", "approved", "8", "0"), 7, 46,
                  35),
        clockedAt(workerAttendance("5113", wang, site, yesterday, "completed", "approved", "7.5", "0"), 8, 3,
                  8),
        clockedAt(workerAttendance("5114", chen, site, yesterday, "completed", "pending", "8", "1"), 7, 57,
                  41),
        // The day before, at the other project: one worker is at one site at a time.
        clockedAt(workerAttendance("5115", chen, depot, before, "abnormal", "pending", "", ""), 7, 55, 2),
        reported,
    };
    return seed;
}

// The clock-in sites of a tenant's first two projects, one of them disabled, and the worker-app
// settings under the tenant's name.
void addDemoClockSites(WorkerRoutesSeed &seed, const std::string &tenantName, double latitude,
                       double longitude)
{
    const OrderedJson &first = seed.projects.at(0);
    const OrderedJson &second = seed.projects.at(1);
    seed.sites = {workerClockSite("9101", first, "东门打卡点", latitude, longitude, 300),
                  workerClockSite("9102", first, "项目部", latitude + 0.002154, longitude - 0.001873, 150),
                  workerClockSite("9103", second, "仓库北门", latitude - 0.010321, longitude + 0.004512, 500),
                  workerClockSite("9104", second, "旧料场", latitude - 0.012, longitude + 0.0061, 200, "1")};
    seed.sites.back()["remark"] = "料场已迁移，暂停打卡";
    seed.nextSiteId = 9105;
    // A worker clocks in at a site of the project: the record names the project's first site in use.
    for (OrderedJson &attendance : seed.attendance) {
        const std::string project = RouteFields::fieldText(attendance, "projectId");
        const auto site =
            std::find_if(seed.sites.begin(), seed.sites.end(), [&project](const OrderedJson &site) {
                return RouteFields::fieldText(site, "projectId") == project &&
                       RouteFields::fieldText(site, "status") == "0";
            });
        if (site == seed.sites.end()) {
            continue;
        }
        for (const char *key : {"clockInAddress", "clockOutAddress"}) {
            if (!attendance[key].is_null()) {
                attendance[key] = RouteFields::fieldText(*site, "siteName");
            }
        }
    }
    seed.factoryConfig = {
        {"factoryName", tenantName}, {"enabled", true}, {"requireAudit", true},
        {"requireProject", true},    {"status", "0"},   {"remark", "工人须在打卡点半径内打卡"}};
}

// The av tenant's workers: registrations in every roster state (identity cards masked as the service
// shows them; 钱芳 without one), the entered ones with yesterday's attendance, so that the read-only av
// console and the roster both have something to show.
WorkerRoutesSeed demoAvWorkerSeed(const QDate &today)
{
    WorkerRoutesSeed seed;
    for (const OrderedJson &project : demoAvProjects().projects) {
        OrderedJson option = OrderedJson::object();
        for (const char *key : {"projectId", "projectNo", "projectName", "clientName", "clientPrincipal",
                                "projectManagerId", "projectManagerName"}) {
            option[key] = RouteFields::fieldText(project, key);
        }
        seed.projects.push_back(std::move(option));
    }
    const OrderedJson &site = seed.projects.at(0);
    const OrderedJson &other = seed.projects.at(1);
    const OrderedJson siteIds = OrderedJson::array({RouteFields::textOf(site["projectId"])});
    const auto registered = [](OrderedJson member, const char *idCard) {
        return workerRosterEntry(std::move(member), idCard);
    };
    const OrderedJson huang =
        registered(admitted(workerMember("6001", "黄海", "13700002001", "approved", "2026-09-01 08:00:00"),
                            "electrician", "daily", "senior", "420.00", OrderedJson::array()),
                   "320102198805061234");
    const OrderedJson lin =
        registered(admitted(workerMember("6002", "林涛", "13700002002", "approved", "2026-09-03 08:30:00"),
                            "fitter", "contract", "middle", "360.00", siteIds),
                   "32010219900312456X");
    OrderedJson he =
        registered(workerMember("6011", "何静", "13700002011", "pending", registeredMinutesAgo(today, 70)),
                   "320102199507081111");
    he["workType"] = "welder";
    he["employmentType"] = "daily";
    he["normalUnitPrice"] = "380.00";
    he["projectScopeType"] = "all";
    OrderedJson qian = registered(
        workerMember("6012", "钱芳", "13700002012", "pending", registeredMinutesAgo(today, 40)), "");
    OrderedJson luo = registered(
        workerMember("6013", "罗军", "13700002013", "rejected", "2026-10-08 10:00:00"), "320102198901012222");
    luo["auditRemark"] = "证件信息与本人不符";
    OrderedJson xu =
        registered(admitted(workerMember("6014", "许亮", "13700002014", "approved", "2026-06-01 08:00:00"),
                            "carpenter", "daily", "junior", "300.00", OrderedJson::array()),
                   "320102199201013333");
    xu["auditStatus"] = "left";
    xu["leaveReason"] = "项目结束";
    xu["leaveTime"] = "2026-11-30 17:00:00";
    OrderedJson song =
        registered(admitted(workerMember("6015", "宋斌", "13700002015", "approved", "2026-05-01 08:00:00"),
                            "painter", "daily", "junior", "280.00", OrderedJson::array()),
                   "320102199303034444");
    song["auditStatus"] = "blacklisted";
    song["restrictedFrom"] = "approved";
    song["accountStatus"] = "1";
    song["auditRemark"] = "多次未按规定佩戴安全帽";
    seed.members = {he, qian, huang, lin, luo, xu, song};
    seed.nextMemberId = 6101;
    const std::string yesterday = dayTextOf(today.addDays(-1));
    // Newest work day first, as the service lists them (today's open record stood last).
    seed.attendance = {
        clockedInToday(workerAttendance("6503", huang, other, dayTextOf(today), "open", "pending", "", ""), 8,
                       9, 57),
        clockedAt(workerAttendance("6501", huang, site, yesterday, "completed", "approved", "8", "1"), 8, 12,
                  44),
        clockedAt(workerAttendance("6502", lin, site, yesterday, "completed", "pending", "8", "0"), 8, 5, 19),
    };
    addDemoClockSites(seed, demoPeople(true).company, 22.543096, 114.057865);
    return seed;
}

} // namespace

std::vector<OrderedJson> demoWorkerMembers(bool av)
{
    const QDate today = QDate::currentDate();
    return (av ? demoAvWorkerSeed(today) : demoWorkerSeed(today)).members;
}

namespace {

const DemoRouteRegistration workerRoutesRegistration("workers", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        // One menu for both tenants; the av tenant's names its own worker pages.
        seed.avComponents["erp/worker/member-audit"] = "av/worker/member-audit";
        seed.avComponents["erp/worker/profile"] = "av/worker/profile";
        seed.avComponents["erp/worker/attendance"] = "av/worker/attendance";
        seed.avComponents["erp/worker/clock-site"] = "av/worker/clock-site";
        addDemoMenuEntries(
            seed.routers, "/worker", "工人端管理",
            OrderedJson::array({demoMenu("member-audit", "工人进场审核", "erp/worker/member-audit"),
                                demoMenu("profile", "工人档案", "erp/worker/profile"),
                                demoMenu("attendance", "工人打卡记录", "erp/worker/attendance"),
                                demoMenu("clock-site", "打卡规则 / 打卡点", "erp/worker/clock-site")}));
        // The av tenant's own page: its roster of pre-registered workers.
        addDemoMenuEntries(
            seed.routers, "/worker", "工人端管理",
            OrderedJson::array({demoMenu("pre-register", "工人预录", "av/worker/pre-register")}));
        seed.avOnlyComponents.insert("av/worker/pre-register");
        // Both tenants have the worker app's clock-in.
        for (OrderedJson *features : {&seed.factoryFeatures, &seed.avFeatures}) {
            if (std::find(features->begin(), features->end(), "worker_attendance") == features->end()) {
                features->push_back("worker_attendance");
            }
        }
        // The administrator holds every right already; the worker pages' own are named beside it.
        for (const char *code : {"erp:workerMember:list",
                                 "erp:workerMember:audit",
                                 "erp:workerMember:edit",
                                 "erp:workerMember:leave",
                                 "erp:workerAttendance:list",
                                 "erp:workerAttendance:audit",
                                 "erp:workerAttendance:generateReport",
                                 "erp:workerClockSite:add",
                                 "erp:workerClockSite:edit",
                                 "av:workerMember:audit",
                                 "av:workerMember:edit",
                                 "av:workerMember:leave",
                                 "av:workerAttendance:audit",
                                 "av:workerClockSite:add",
                                 "av:workerClockSite:edit",
                                 "av:workerRoster:add",
                                 "av:workerRoster:edit",
                                 "av:workerRoster:remove",
                                 "av:workerRoster:enter",
                                 "av:workerRoster:status"}) {
            seed.userInfo["permissions"].push_back(code);
        }
    });
    // Each tenant its own workers; the payments and invoices modules serve the project options.
    WorkerRoutesSeed factorySeed = demoWorkerSeed(QDate::currentDate());
    addDemoClockSites(factorySeed, demoPeople(false).company, 31.230416, 121.473701);
    // A preview reckons with the rule the rule page publishes, and the report it makes is one of the
    // labour list's.
    const std::weak_ptr<const DemoShared> shared = context.shared;
    factorySeed.currentRule = [shared]() -> OrderedJson {
        const auto world = shared.lock();
        if (!world || !world->factoryLaborRule) {
            return OrderedJson::object();
        }
        const OrderedJson rule = world->factoryLaborRule->reportRule();
        return {{"calculationRuleId", rule["ruleId"]},
                {"calculationRuleVersion", rule["ruleVersion"]},
                {"normalShiftMinutes", rule["normalShiftMinutes"]},
                {"overtimeShiftMinutes", rule["overtimeShiftMinutes"]}};
    };
    factorySeed.storeReport = [shared](const OrderedJson &report, const ServiceRequest &request) {
        const auto world = shared.lock();
        return world && world->storeLaborReport ? world->storeLaborReport(false, report, request)
                                                : OrderedJson::object();
    };
    factorySeed.reportRefusal = [shared]() -> std::optional<std::string> {
        const auto world = shared.lock();
        return world ? world->refusalToStart(false, "用工核算审批") : std::nullopt;
    };
    // A report's figures are the service's to check: what it cannot read as a number is refused.
    factorySeed.refusesUnreadableFigures = true;
    WorkerRoutesSeed avSeed = demoAvWorkerSeed(QDate::currentDate());
    avSeed.refusesUnreadableFigures = true;
    auto factory = std::make_shared<WorkerRoutesState>(std::move(factorySeed));
    auto av = std::make_shared<WorkerRoutesState>(std::move(avSeed));
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    installWorkerRoutes(
        context.service,
        [tokens, factory, av](const ServiceRequest &request) { return tokens->isAv(request) ? av : factory; },
        context.prefix, false);
});

} // namespace
