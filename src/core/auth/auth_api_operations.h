#pragma once

#include "core/net/api_operations.h"

class ApiClient;

// The API client operations the sign-in layer uses, so tests can stand a scripted fake in for the
// client: the shared request functions (get and post are used) and the encrypted sign-in post.
struct AuthApiOperations : ApiOperations
{
    using PostEncrypted = std::function<QCoro::Task<ApiResponse>(Json body)>;

    PostEncrypted postEncrypted;

    // The operations of a client (unscoped: public routes carry no binding, the others the current
    // session's). Fails with a StateError when called after the client is gone.
    static AuthApiOperations of(ApiClient &client);
};
