/*
 * Fetches the menu tree in one request. The repository delegates to the API object, which hands a
 * copy of its GET operation to a free coroutine; that coroutine checks the envelope before it
 * parses the data.
 */
#include "core/tenant/desktop_menu_api.h"

#include "core/errors.h"

namespace {

// The by-value parameter lives in the coroutine frame, so a suspended read does not depend on the
// DesktopMenuApi that started it.
QCoro::Task<QList<DesktopMenuRoute>> fetchRouters(ApiGetOperation get)
{
    const ApiResponse response = co_await get(QStringLiteral("/system/menu/getRouters"));
    if (!response.success) {
        throw ApiException(response.message.isEmpty() ? QStringLiteral("获取菜单失败，请重试")
                                                      : response.message,
                           std::nullopt, response.code);
    }
    try {
        co_return DesktopMenuRoute::parseList(response.data);
    } catch (const FormatError &) {
        throw ApiException(QStringLiteral("菜单响应格式错误，请重试"), std::nullopt, response.code);
    }
}

} // namespace

DesktopMenuApi::DesktopMenuApi(ApiGetOperation get)
    : m_get(std::move(get))
{}

QCoro::Task<QList<DesktopMenuRoute>> DesktopMenuApi::getRouters() const
{
    return fetchRouters(m_get);
}

DesktopMenuRepository::DesktopMenuRepository(DesktopMenuApi api)
    : m_api(std::move(api))
{}

QCoro::Task<QList<DesktopMenuRoute>> DesktopMenuRepository::getCurrentMenus() const
{
    return m_api.getRouters();
}
