/*
 * Builds the sign-in operations from a client: the shared ones are assigned into the base part,
 * then the encrypted post is added.
 */
#include "core/auth/auth_api_operations.h"

#include "core/errors.h"
#include "core/net/api_client.h"

#include <QtCore/QPointer>

AuthApiOperations AuthApiOperations::of(ApiClient &client)
{
    AuthApiOperations operations;
    static_cast<ApiOperations &>(operations) = ApiOperations::of(client);
    // The closure may outlive the client, so it holds a pointer that turns null on the client's
    // destruction.
    const QPointer<ApiClient> pointer(&client);
    operations.postEncrypted = [pointer](Json body) {
        if (!pointer) {
            throw StateError(QStringLiteral("The API client is no longer available."));
        }
        return pointer->postEncrypted(std::move(body));
    };
    return operations;
}
