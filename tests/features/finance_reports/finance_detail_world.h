/*
 * Sets up a signed-in client against a local service whose finance detail and dictionary routes
 * answer from shared state, and builds the JSON rows that tests feed to them. The world keeps that
 * state in routes, so a body set through answer() is what a later request gets. Tests read through
 * read(), which binds the world's client to its scope. The free functions build plain JSON and
 * need no world.
 */
#pragma once

#include "core/net/api_operations.h"
#include "service/finance_detail_routes.h"

#include "support/api_fixture.h"

#include <nlohmann/json.hpp>

#include <string>

// The wage dictionaries of the tests' tenant; an unknown type answers [].
inline nlohmann::ordered_json wageDictionary(const std::string &type)
{
    using J = nlohmann::ordered_json;
    // Keeps the three fields of an entry under the same names for each type; the tone may be
    // empty, as for the work types.
    const auto entry = [](const char *value, const char *label, const char *tone) {
        return J{{"dictValue", value}, {"dictLabel", label}, {"listClass", tone}};
    };
    // Starts as an array because a default json value is null, and "data" would then be null for
    // an unknown type.
    J entries = J::array();
    if (type == "erp_employment_type") {
        entries = {entry("daily", "点工", "primary"), entry("contract", "包工", "warning")};
    } else if (type == "erp_report_scene_type") {
        entries = {entry("worker_clock", "工人打卡", "info"), entry("team_report", "班组报工", "success")};
    } else if (type == "erp_price_work_type") {
        entries = {entry("welder", "焊工", ""), entry("fitter", "安装工", "")};
    } else if (type == "erp_skill_level") {
        entries = {entry("junior", "初级", "info"), entry("senior", "高级", "danger")};
    }
    return J{{"code", 200}, {"msg", "操作成功"}, {"data", entries}};
}

// A signed-in world with the finance detail routes; a reply body may be scripted per route.
struct FinanceDetailWorld
{
    ApiFixture fixture;
    std::shared_ptr<FinanceDetailRouteState> routes;

    explicit FinanceDetailWorld(FinanceDetailRoutesSeed seed = {},
                                ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
    {
        // Comes before the dictionary handler, which captures this state to look up scripted
        // replies; seed is moved from and empty of use afterwards.
        routes = installFinanceDetailRoutes(fixture.service, std::move(seed));
        // The tenant's dictionaries, as the tenant routes serve them; a seeded reply comes first.
        fixture.service.on(
            "GET", "/system/dict/data/type/*", [state = routes](const ServiceRequest &request) {
                if (auto reply = state->replyFor(request, {})) {
                    return ServiceReply(*reply);
                }
                // What follows the fixed prefix is the type, so
                // "/system/dict/data/type/erp_skill_level" asks for "erp_skill_level".
                return ServiceReply(
                    wageDictionary(request.path.substr(std::string("/system/dict/data/type/").size())));
            });
        fixture.signIn(QStringLiteral("access-1"), domain);
    }

    // The shell's factory reads: the world's client, bound to its scope.
    ApiOperations::RawGet read() const { return ApiOperations::of(*fixture.client, fixture.scope()).rawGet; }

    // Scripts the reply of one route. The key is the method, a blank and the path, as in "GET
    // /erp/selector/project/options"; a second call with the same key replaces the first body.
    void answer(const std::string &methodAndPath, nlohmann::ordered_json body)
    {
        routes->change([&](FinanceDetailRoutesSeed &seed) { seed.replies[methodAndPath] = std::move(body); });
    }
};

// A wage item of the local service with the given id and amount, unpaid.
inline nlohmann::ordered_json wageItem(const std::string &id, const std::string &amount = "100.00",
                                       const std::string &day = "2026-03-05 08:00:00")
{
    // The id also ends the user name, so rows with different ids differ in both. The shift counts
    // and prices are text here; a test that needs numbers or null overwrites the field in its
    // copy.
    return {{"itemId", id},
            {"userName", "张三" + id},
            {"reportDate", day},
            {"projectId", "301"},
            {"projectNameSnapshot", "滨江项目"},
            {"clientNameSnapshot", "滨江置业"},
            {"clientPrincipalSnapshot", "李总"},
            {"projectManagerNameSnapshot", "王经理"},
            {"paymentStatus", "unpaid"},
            {"paymentApplyId", nullptr},
            {"workType", "welder"},
            {"skillLevel", "senior"},
            {"employmentType", "daily"},
            {"sceneType", "worker_clock"},
            {"normalUnitPrice", "300.00"},
            {"overtimeUnitPrice", "45.00"},
            {"normalShiftCount", "1"},
            {"overtimeShiftCount", "0.5"},
            {"salaryAmount", amount}};
}

// A bonus that is unpaid and has no payment application. The project name follows the id: "301"
// gives 滨江项目, while another id gives 城南项目.
inline nlohmann::ordered_json bonusItem(const std::string &id, const std::string &amount = "1200.5",
                                        const std::string &projectId = "301")
{
    return {{"bonusItemId", id},
            {"userName", "赵六" + id},
            {"settlementDate", "2026-06-30T00:00:00"},
            {"projectId", projectId},
            {"projectNameSnapshot", projectId == "301" ? "滨江项目" : "城南项目"},
            {"clientNameSnapshot", "滨江置业"},
            {"clientPrincipalSnapshot", "李总"},
            {"projectManagerNameSnapshot", "王经理"},
            {"paymentStatus", "unpaid"},
            {"paymentApplyId", nullptr},
            {"remark", "结算奖金"},
            {"bonusAmount", amount}};
}
