#pragma once

#include "core/tenant/api_get_operation.h"
#include "core/tenant/desktop_menu_route.h"

// Reads the user's menu tree; both domains use the same route.
class DesktopMenuApi final
{
public:
    explicit DesktopMenuApi(ApiGetOperation get);

    // ApiException "菜单响应格式错误，请重试" for a malformed tree, the server's message (or
    // "获取菜单失败，请重试") for a failed envelope; transport failures pass unchanged.
    QCoro::Task<QList<DesktopMenuRoute>> getRouters() const;

private:
    ApiGetOperation m_get;
};

class DesktopMenuRepository final
{
public:
    explicit DesktopMenuRepository(DesktopMenuApi api);

    QCoro::Task<QList<DesktopMenuRoute>> getCurrentMenus() const;

private:
    DesktopMenuApi m_api;
};
