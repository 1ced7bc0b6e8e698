#pragma once

#include "core/net/api_operations.h"

#include "service/demo/demo_routes.h"
#include "support/api_fixture.h"

// A client of the demo service signed in as the tenant of the factory or the av domain, the demo's
// routes at the service's root.
struct DemoTenantWorld
{
    // The options' key decrypts the encrypted requests (the repository's demo key when empty).
    explicit DemoTenantWorld(bool av, DemoOptions options = {})
        : demo(installDemo(fixture, std::move(options)))
        , av(av)
    {
        AuthRoutesConfig config = demo.auth->config();
        config.businessType = av ? "av" : "factory";
        demo.auth->configure(config);
        signedIn = fixture.signIn(QStringLiteral("access-1"),
                                  av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
    }

    static DemoRoutes installDemo(ApiFixture &fixture, DemoOptions options)
    {
        options.prefix.clear();
        return installDemoRoutes(fixture.service, options);
    }

    ApiOperations operations() const { return ApiOperations::of(*fixture.client, fixture.scope()); }

    ApiFixture fixture;
    DemoRoutes demo;
    bool av = false;
    bool signedIn = false;
};
