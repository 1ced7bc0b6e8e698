#pragma once

#include "features/workers/av_worker_roster_controller.h"

#include "service/tenant_routes.h"
#include "service/worker_routes.h"
#include "support/api_fixture.h"
#include "worker_service_world.h"

#include <QtCore/QSet>

#include <memory>

// The av roster of a small tenant: registrations in all five states (identity cards masked as the
// service shows them), an approved worker without one, and more projects than one page of options.
inline WorkerRoutesSeed avRosterSeed()
{
    WorkerRoutesSeed seed = workerServiceSeed();
    for (int index = 13; index <= 70; ++index) {
        seed.projects.push_back(workerProject(std::to_string(index), "XM-0" + std::to_string(index),
                                              "安装项目" + std::to_string(index), "城建集团"));
    }
    const auto entry = [](const char *id, const char *name, const char *phone, const char *status,
                          const char *idCard) {
        nlohmann::ordered_json member = workerMember(id, name, phone, status, "2026-05-01 08:00:00");
        member["workType"] = "rebar";
        member["employmentType"] = "daily";
        member["skillLevel"] = "junior";
        member["normalUnitPrice"] = "300.00";
        member["projectScopeType"] = "assigned";
        member["projectIds"] = nlohmann::ordered_json::array({"11"});
        return workerRosterEntry(member, idCard);
    };
    seed.members = {entry("8001", "周一", "13900000001", "pending", "110101199001011234"),
                    entry("8002", "吴二", "13900000002", "approved", "11010119900101123X"),
                    entry("8003", "郑三", "13900000003", "rejected", ""),
                    entry("8004", "冯四", "13900000004", "left", "110101199001015678"),
                    entry("8005", "陈五", "13900000005", "blacklisted", "110101900101123")};
    seed.nextMemberId = 8006;
    return seed;
}

// A signed-in av client of the local service with the worker and tenant routes and the roster rights
// a test turns off as it goes.
struct AvWorkerWorld
{
    explicit AvWorkerWorld(WorkerRoutesSeed seed = avRosterSeed())
        : fixture(LocalService::Protocol::Http)
        , routes(installWorkerRoutes(fixture.service, std::move(seed)))
        , tenant(installTenantRoutes(fixture.service, workerTenantSeed()))
    {
        signedIn = fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av);
    }

    std::shared_ptr<AvWorkerRosterRepository> rosterRepository()
    {
        return AvWorkerRosterRepository::scoped(
            [this](DesktopFeatureAction action) { return !refused.contains(int(action)); },
            [this] { return mayRead; }, *fixture.scope(), *fixture.registry, fixture.client.get());
    }
    std::unique_ptr<AvWorkerRosterController> rosterController()
    {
        return std::make_unique<AvWorkerRosterController>(
            [this](DesktopFeatureAction action) { return !refused.contains(int(action)); },
            [this] { return mayRead; }, rosterRepository());
    }
    void refuse(DesktopFeatureAction action) { refused.insert(int(action)); }
    // Another session of the same tenant takes over the registry.
    void switchSession()
    {
        fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av, QStringLiteral("u2"));
    }
    std::size_t count(const char *method, const std::string &path) const
    {
        return fixture.service.requestCount(method, path);
    }
    nlohmann::ordered_json member(const std::string &id) const
    {
        for (const nlohmann::ordered_json &row : routes->seed().members) {
            if (row.value("memberId", std::string()) == id) {
                return row;
            }
        }
        return nullptr;
    }

    ApiFixture fixture;
    std::shared_ptr<WorkerRoutesState> routes;
    std::shared_ptr<TenantRoutesState> tenant;
    bool signedIn = false;
    bool mayRead = true;
    QSet<int> refused;
};

// A request as its method, path, decoded query and body, for comparing what was sent.
inline QString avSentOf(const ServiceRequest &request)
{
    std::string text = request.method + " " + request.path;
    for (std::size_t i = 0; i < request.query.size(); ++i) {
        text += (i == 0 ? "?" : "&") + request.query[i].first + "=" + request.query[i].second;
    }
    if (!request.body.empty()) {
        text += " " + request.json().dump();
    }
    return QString::fromStdString(text);
}
