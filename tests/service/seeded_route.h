#pragma once

#include "local_service.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Installs routes under the prefix whose handlers answer the state's seeded reply for the request
// (`state->replyFor(request, prefix)`) before they run.
using SeededRouteInstaller =
    std::function<void(const std::string &method, const std::string &path, LocalService::Handler handler)>;

template <typename State>
SeededRouteInstaller seededRouteInstaller(LocalService &service, std::shared_ptr<State> state,
                                          std::string prefix)
{
    return [&service, state, prefix](const std::string &method, const std::string &path,
                                     LocalService::Handler handler) {
        service.on(
            method, prefix + path,
            [state, prefix, handler = std::move(handler)](const ServiceRequest &request) -> ServiceReply {
                if (auto reply = state->replyFor(request, prefix)) {
                    return *reply;
                }
                return handler(request);
            });
    };
}
