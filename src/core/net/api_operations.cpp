/*
 * Binds a set of request callables to one API client and one optional scope, so callers pass only
 * paths, queries and bodies. Both factories wrap their way of finding the client in a function,
 * which every callable runs again on each call. The scope, in contrast, is copied in once when the
 * set is built.
 */
#include "core/net/api_operations.h"

#include "core/errors.h"
#include "core/net/api_client.h"

#include <QtCore/QPointer>

namespace {

using ClientSource = std::function<ApiClient &()>;

ApiOperations operationsOver(ClientSource client, std::optional<ManagementDomainScope> scope)
{
    ApiOperations operations;
    operations.get = [client, scope](QString path, QueryParameters query) {
        return client().get(std::move(path), std::move(query), scope);
    };
    operations.rawGet =
        ReadingRawGet{[client, scope](QString path, QueryParameters query, JsonBodyReader reader) {
            // An empty reader must not be passed on; such a call takes the route that parses the
            // whole body.
            if (reader) {
                return client().getRawMapReading(std::move(path), std::move(query), scope, std::move(reader));
            }
            return client().getRawMap(std::move(path), {}, std::move(query), scope);
        }};
    operations.post = [client, scope](QString path, Json body) {
        return client().post(std::move(path), std::move(body), scope);
    };
    operations.put = [client, scope](QString path, Json body) {
        return client().put(std::move(path), std::move(body), scope);
    };
    operations.rawPost = [client, scope](QString path, Json body) {
        return client().postRawMap(std::move(path), std::move(body), scope);
    };
    operations.rawPut = [client, scope](QString path, Json body) {
        return client().putRawMap(std::move(path), std::move(body), scope);
    };
    // The null body makes the client send none at all.
    operations.del = [client, scope](QString path) { return client().del(std::move(path), nullptr, scope); };
    // The name arrives as a filled optional even when it is an empty string.
    operations.multipart = [client, scope](QString path, QString filePath, QString fileName) {
        return client().postMultipart(std::move(path), std::move(filePath), QStringLiteral("file"),
                                      std::move(fileName), scope);
    };
    return operations;
}

} // namespace

ApiOperations ApiOperations::of(ApiClient &client, std::optional<ManagementDomainScope> scope)
{
    const QPointer<ApiClient> pointer(&client);
    // The callables are not coroutines themselves, so this throws straight from the call, before
    // any task exists to await.
    ClientSource source = [pointer]() -> ApiClient & {
        if (!pointer) {
            throw StateError(QStringLiteral("The API client is no longer available."));
        }
        return *pointer;
    };
    return operationsOver(std::move(source), std::move(scope));
}

ApiOperations ApiOperations::management(std::optional<ManagementDomainScope> scope)
{
    // Looked up per call, so a client swapped in for testing also serves operations built earlier.
    ClientSource source = []() -> ApiClient & { return ApiClient::forRealm(SessionRealm::management); };
    return operationsOver(std::move(source), std::move(scope));
}
