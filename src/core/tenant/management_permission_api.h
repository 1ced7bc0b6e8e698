#pragma once

#include "core/json.h"
#include "core/tenant/api_get_operation.h"
#include "core/tenant/ordered_text_set.h"

// Reads the signed-in user's permission codes; both domains use the same route.
class ManagementPermissionApi final
{
public:
    explicit ManagementPermissionApi(ApiGetOperation get);

    // ApiException "管理端权限响应格式错误" for a malformed reply, the server's message (or
    // "获取管理端权限失败") for a failed envelope; transport failures pass unchanged.
    QCoro::Task<OrderedTextSet> getCurrentPermissions() const;

    // The codes of the reply's "permissions"; FormatError when the data is not an object, the list is
    // missing or not a list, or a code is not a text.
    static OrderedTextSet parsePermissions(const Json &data);

private:
    ApiGetOperation m_get;
};
