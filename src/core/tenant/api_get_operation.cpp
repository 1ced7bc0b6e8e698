/*
 * Wraps the realm client's GET in a callable holding no client.
 */
#include "core/tenant/api_get_operation.h"

#include "core/net/api_client.h"

ApiGetOperation managementApiGet()
{
    return [](QString path) { return ApiClient::forRealm().get(std::move(path)); };
}
