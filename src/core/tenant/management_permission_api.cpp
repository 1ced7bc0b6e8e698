/*
 * Reads the signed-in user's permission codes from the user info reply. A free coroutine performs
 * the request and checks the envelope, then hands the data to the static parser, which can also be
 * used alone on JSON already at hand.
 */
#include "core/tenant/management_permission_api.h"

#include "core/errors.h"

namespace {

// Holds its own copy of the operation in the coroutine frame, so nothing of the API object is
// needed after the wait.
QCoro::Task<OrderedTextSet> fetchPermissions(ApiGetOperation get)
{
    const ApiResponse response = co_await get(QStringLiteral("/system/user/getInfo"));
    if (!response.success) {
        throw ApiException(response.message.isEmpty() ? QStringLiteral("获取管理端权限失败")
                                                      : response.message,
                           std::nullopt, response.code);
    }
    // A malformed body becomes an ApiException with the reply's code, so callers see one exception
    // type for a failed envelope and for bad data.
    try {
        co_return ManagementPermissionApi::parsePermissions(response.data);
    } catch (const FormatError &) {
        throw ApiException(QStringLiteral("管理端权限响应格式错误"), std::nullopt, response.code);
    }
}

} // namespace

ManagementPermissionApi::ManagementPermissionApi(ApiGetOperation get)
    : m_get(std::move(get))
{}

QCoro::Task<OrderedTextSet> ManagementPermissionApi::getCurrentPermissions() const
{
    return fetchPermissions(m_get);
}

OrderedTextSet ManagementPermissionApi::parsePermissions(const Json &data)
{
    if (!data.is_object()) {
        throw FormatError(QStringLiteral("Permission data must be an object."));
    }
    const Json &permissions = Envelope::member(data, "permissions");
    if (!permissions.is_array()) {
        throw FormatError(QStringLiteral("Permission list is missing or invalid."));
    }
    QStringList codes;
    for (const Json &element : permissions) {
        if (!element.is_string()) {
            throw FormatError(QStringLiteral("Permission values must be strings."));
        }
        codes.append(JsonText::toQString(element.get<std::string>()));
    }
    // The set normalizes the codes: " a ", "a" and "" give the single code "a". An empty list is
    // valid and means no permissions.
    return OrderedTextSet(codes);
}
