#pragma once

#include "core/api_response.h"
#include "core/json.h"
#include "core/net/http_types.h"

#include <QCoro/QCoroTask>

#include <functional>

class ApiClient;

// The API client operations the sign-in layer uses, as functions, so tests can stand a scripted
// fake in for the client. Each function starts its request when called.
struct AuthApiOperations
{
    using Get = std::function<QCoro::Task<ApiResponse>(QString path, QueryParameters query)>;
    using Post = std::function<QCoro::Task<ApiResponse>(QString path, Json body)>;
    using PostEncrypted = std::function<QCoro::Task<ApiResponse>(Json body)>;

    Get get;
    Post post;
    PostEncrypted postEncrypted;

    // The operations of a client (unscoped: public routes carry no binding, the others the current
    // session's). Fails with a StateError when called after the client is gone.
    static AuthApiOperations of(ApiClient &client);
};
