#include "core/auth/auth_api_operations.h"

#include "core/errors.h"
#include "core/net/api_client.h"

#include <QtCore/QPointer>

namespace {

ApiClient &alive(const QPointer<ApiClient> &client)
{
    if (!client) {
        throw StateError(QStringLiteral("The API client is no longer available."));
    }
    return *client;
}

} // namespace

AuthApiOperations AuthApiOperations::of(ApiClient &client)
{
    const QPointer<ApiClient> pointer(&client);
    AuthApiOperations operations;
    operations.get = [pointer](QString path, QueryParameters query) {
        return alive(pointer).get(std::move(path), std::move(query));
    };
    operations.post = [pointer](QString path, Json body) {
        return alive(pointer).post(std::move(path), std::move(body));
    };
    operations.postEncrypted = [pointer](Json body) { return alive(pointer).postEncrypted(std::move(body)); };
    return operations;
}
