#pragma once

#include "system_access_routes.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

// One row of the menu table: {"menuId","parentId","menuName","orderNum","path","component","queryParam",
// "isFrame","isCache","menuType","visible","status","perms","icon","remark","createTime"}.
struct SystemMenuSeed
{
    long long id = 0;
    long long parentId = 0;
    std::string name;
    std::string type = "M";
    int order = 1;
    std::string path = {};
    std::string component = {};
    std::string perms = {};
    std::string icon = {};
    std::string status = "0";
    std::string visible = "0";
};
nlohmann::ordered_json systemMenuRecord(const SystemMenuSeed &menu);

// The roles' menu tree ({"id","label","children"?}) of the records, each level in the list's order.
nlohmann::ordered_json systemMenuTreeOf(const std::vector<nlohmann::ordered_json> &records);

// "/system/menu/list" (the records by parent and order; "menuName" contained, "status" equal),
// "/system/menu/<id>" (detail; DELETE refused while the menu has sub-menus), "/system/menu/cascade/<ids>"
// (removes the listed menus), POST and PUT "/system/menu" (a name once per parent, never its own
// parent). The menus are the users and roles state's `menuRecords`, so the roles' tree shows them;
// a role loses a removed menu.
void installSystemMenuRoutes(LocalService &service, SystemAccessStatePicker pick,
                             const std::string &prefix = {});
void installSystemMenuRoutes(LocalService &service, std::shared_ptr<SystemAccessRouteState> state,
                             const std::string &prefix = {});

// Two directories with menus and buttons under them, three levels deep, one menu disabled and one
// hidden.
std::vector<nlohmann::ordered_json> sampleSystemMenuRecords();
