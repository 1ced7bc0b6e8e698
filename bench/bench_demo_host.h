#pragma once

// The benchmarks that run the client as users start it serve the demo where the build's API host
// points: a build whose hosts are 127.0.0.1 and a port (bench/demo_build.sh configures one).

#include "core/config/build_environment.h"
#include "service/demo/demo_routes.h"
#include "service/local_service.h"

#include <QtCore/QUrl>

#include <cstdio>
#include <memory>

// The port of the build's API host, or 0 (with a line on standard error) when the build cannot be
// pointed at a local service.
inline int benchDemoPort()
{
    const QUrl api(EnvConfig::managementBaseUrl());
    if (api.host() != QStringLiteral("127.0.0.1") || api.port() <= 0) {
        std::fprintf(stderr,
                     "The build's API host is %s: configure a build whose hosts are 127.0.0.1:PORT "
                     "(bench/demo_build.sh does)\n",
                     qPrintable(api.authority()));
        return 0;
    }
    return api.port();
}

// The demo routes over HTTPS on that port, started; none when the build points elsewhere.
inline std::unique_ptr<LocalService> startBenchDemoService(DemoRoutes *routes = nullptr)
{
    const int port = benchDemoPort();
    if (port <= 0) {
        return nullptr;
    }
    LocalService::Options options;
    options.protocol = LocalService::Protocol::Https;
    options.port = port;
    auto service = std::make_unique<LocalService>(options);
    DemoRoutes installed = installDemoRoutes(*service);
    if (routes) {
        *routes = std::move(installed);
    }
    service->start();
    return service;
}
