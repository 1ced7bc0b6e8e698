/*
 * Gives tests a worker service filled with known data and clients that talk to it. The seed
 * functions build plain JSON, the constructor of the world installs it as routes on the fixture's
 * service and then signs in, and the accessors build an API or a repository over that client. The
 * routes state stays reachable, so a test can compare what a client sent with what the service now
 * holds.
 */
#pragma once

#include "core/net/api_operations.h"
#include "features/workers/worker_management_api.h"
#include "features/workers/worker_management_repository.h"

#include "service/tenant_routes.h"
#include "service/worker_routes.h"
#include "support/api_fixture.h"

#include <memory>

// The worker routes of a small factory: two projects, members of every status and a day's completed
// attendance of one project, with the dictionaries the worker forms read.
inline WorkerRoutesSeed workerServiceSeed()
{
    WorkerRoutesSeed seed;
    const nlohmann::ordered_json east = workerProject("11", "XM-011", "城东厂房改造", "城建集团");
    const nlohmann::ordered_json west = workerProject("12", "XM-012", "城西仓库扩建", "港务集团");
    seed.projects = {east, west};
    // Takes the member by value and returns the extended copy. The pending, rejected and left
    // members below don't pass through it, so they get no work type, price or audit time here.
    const auto approved = [](nlohmann::ordered_json member, const char *workType, const char *price) {
        member["workType"] = workType;
        member["employmentType"] = "daily";
        member["skillLevel"] = "senior";
        member["normalUnitPrice"] = price;
        member["projectScopeType"] = "all";
        member["auditTime"] = "2026-04-02 09:00:00";
        return member;
    };
    // Named because the attendance records below are built from the same object, which keeps
    // person and record in agreement.
    const nlohmann::ordered_json zhang = approved(
        workerMember("3001", "张三", "13800000001", "approved", "2026-04-01 08:00:00"), "rebar", "350.00");
    const nlohmann::ordered_json li = approved(
        workerMember("3002", "李四", "13800000002", "approved", "2026-04-01 08:10:00"), "carpenter", "320");
    seed.members = {zhang, li, workerMember("3003", "王五", "13800000003", "pending", "2026-05-01 08:00:00"),
                    workerMember("3004", "赵六", "13800000004", "rejected", "2026-04-20 08:00:00"),
                    workerMember("3005", "钱七", "13800000005", "left", "2026-03-01 08:00:00")};
    // Project east has three records and west two, so a filter by project gives different counts.
    // Record 505 is the open one, and its last two values are empty strings, not zeros.
    seed.attendance = {
        workerAttendance("501", zhang, east, "2026-05-06", "completed", "approved", "8.00", "2.0"),
        workerAttendance("502", li, east, "2026-05-06", "completed", "approved", "8", "0"),
        workerAttendance("503", zhang, east, "2026-05-07", "completed", "pending", "8", "1"),
        workerAttendance("504", li, west, "2026-05-06", "completed", "approved", "8", "0"),
        workerAttendance("505", zhang, west, "2026-05-08", "open", "pending", "", ""),
    };
    return seed;
}

inline TenantSeed workerTenantSeed()
{
    // The sort number doubles as dictCode, so codes 1 and 2 recur in each dictionary and are
    // unique only within one.
    const auto entry = [](const char *label, const char *value, int sort) {
        return nlohmann::ordered_json{
            {"dictCode", sort}, {"dictSort", sort}, {"dictLabel", label}, {"dictValue", value}};
    };
    TenantSeed seed;
    // The values must match what the seeded members carry, such as rebar and carpenter, for a
    // label to be found.
    seed.dictionaries["erp_price_work_type"] =
        nlohmann::ordered_json::array({entry("钢筋工", "rebar", 1), entry("木工", "carpenter", 2)});
    seed.dictionaries["erp_employment_type"] =
        nlohmann::ordered_json::array({entry("点工", "daily", 1), entry("包工", "contract", 2)});
    seed.dictionaries["erp_skill_level"] =
        nlohmann::ordered_json::array({entry("初级", "junior", 1), entry("高级", "senior", 2)});
    seed.dictionaries["erp_report_scene_type"] = nlohmann::ordered_json::array(
        {entry("日常用工", "daily_work", 1), entry("加急用工", "rush_work", 2)});
    return seed;
}

// A signed-in factory client of the local service with the worker and tenant routes.
struct WorkerServiceWorld
{
    explicit WorkerServiceWorld(WorkerRoutesSeed seed = workerServiceSeed())
        : routes(installWorkerRoutes(fixture.service, std::move(seed)))
        , tenant(installTenantRoutes(fixture.service, workerTenantSeed()))
    {
        signedIn = fixture.signIn();
    }

    ApiOperations operations() const { return ApiOperations::of(*fixture.client, fixture.scope()); }
    WorkerManagementApi api() const { return WorkerManagementApi(operations()); }
    std::shared_ptr<WorkerManagementRepository> repository() const
    {
        return std::make_shared<WorkerManagementRepository>(api());
    }
    // The record of the seed by id, as the routes hold it now.
    nlohmann::ordered_json attendanceRecord(const std::string &id) const
    {
        for (const nlohmann::ordered_json &record : routes->seed().attendance) {
            if (record.value("attendanceId", std::string()) == id) {
                return record;
            }
        }
        // An unknown id gives a JSON null, which a caller can test with is_null().
        return nullptr;
    }

    // Must stay declared before routes and tenant, since their initializers use fixture.service
    // and members are built in declaration order.
    ApiFixture fixture;
    std::shared_ptr<WorkerRoutesState> routes;
    std::shared_ptr<TenantRoutesState> tenant;
    bool signedIn = false;
};
