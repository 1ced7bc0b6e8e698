/*
 * Joins a local HTTP service, the warning-rule routes, a signed-in session and a controller in one
 * object. The `av` flag decides both the session's domain and the kind of repository behind the
 * controller.
 */
#pragma once

#include "core/net/api_client.h"
#include "features/warning_rules/av_warning_rule_repository.h"
#include "features/warning_rules/desktop_warning_rule_api.h"
#include "features/warning_rules/desktop_warning_rule_controller.h"

#include "support/api_fixture.h"
#include "warning_rule_seed.h"

#include <atomic>
#include <memory>

// A signed-in session over the warning-rule routes of both domains, and a controller over the
// factory routes (or the av repository) with switchable rights.
struct WarningRuleWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<WarningRuleRouteState> routes;
    // The right checks copy this shared pointer, so a later store is seen by the next check and
    // the flag lives as long as any callback that holds it.
    std::shared_ptr<std::atomic<bool>> mayRead = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayEdit = std::make_shared<std::atomic<bool>>(true);
    // Declared last and so destroyed first, while the fixture whose client the repository was
    // built on still exists.
    std::unique_ptr<DesktopWarningRuleController> controller;

    explicit WarningRuleWorld(bool av = false, WarningRuleRoutesSeed seed = warningRuleTestSeed())
    {
        routes = installWarningRuleRoutes(fixture.service, std::move(seed));
        // Sign-in comes before the repository because the av branch dereferences the fixture's
        // scope.
        fixture.signIn(QStringLiteral("access-1"),
                       av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
        const std::function<bool()> canRead = [flag = mayRead] { return flag->load(); };
        const std::function<bool()> canEdit = [flag = mayEdit] { return flag->load(); };
        std::shared_ptr<const DesktopWarningRuleRepository> repository;
        if (av) {
            repository = AvWarningRuleRepository::scoped(canEdit, canRead, *fixture.scope(),
                                                         *fixture.registry, fixture.client.get());
        } else {
            repository = std::make_shared<const DesktopWarningRuleRepository>(
                DesktopWarningRuleApi(ApiOperations::of(*fixture.client)));
        }
        controller = std::make_unique<DesktopWarningRuleController>(canEdit, canRead, std::move(repository));
    }
};
