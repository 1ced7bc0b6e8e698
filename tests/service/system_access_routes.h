#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The users, roles, posts, departments and menus the users and roles routes answer from.
struct SystemAccessRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // {"userId","deptId","userName","nickName","email","phonenumber","sex","status","remark",
    // "createTime","roleIds":[…],"postIds":[…]}; the two lists stay on the service.
    std::vector<OrderedJson> users;
    // {"roleId","roleName","roleKey","roleSort","status","dataScope","menuCheckStrictly",
    // "deptCheckStrictly","remark","createTime","menuIds":[…],"deptIds":[…]}.
    std::vector<OrderedJson> roles;
    // {"postId","postName","status","deptId"}.
    std::vector<OrderedJson> posts;
    // Tree nodes {"id","label","disabled"?,"children"?}; made from `deptRecords` whenever those are given.
    OrderedJson departments = OrderedJson::array();
    // The departments as the directory keeps them, flat: {"deptId","parentId","deptName","deptCategory",
    // "orderNum","leader","phone","email","status","createTime"}; a department whose "status" is "1" is
    // a disabled node of the tree.
    std::vector<OrderedJson> deptRecords;
    OrderedJson menus = OrderedJson::array();
    // The menu table's rows (the menu routes' records); when any, the roles' menu tree is made of them
    // in place of `menus`.
    std::vector<OrderedJson> menuRecords;
    // Whole bodies answered instead, by "METHOD /path" (prefix and query left out).
    std::map<std::string, OrderedJson> replies;
    long long nextId = 9001;
};

nlohmann::ordered_json systemUserRecord(long long id, const std::string &userName,
                                        const std::string &nickName, long long deptId,
                                        const std::vector<long long> &roleIds,
                                        const std::string &status = "0", const std::string &phone = {},
                                        const std::string &createTime = "2026-03-01 09:00:00");
nlohmann::ordered_json systemRoleRecord(long long id, const std::string &roleName, const std::string &roleKey,
                                        long long sort, const std::string &status = "0",
                                        const std::string &createTime = "2026-02-01 09:00:00");

class EncryptedRequestDecoder;

// What the routes were last asked to do that a test checks beyond the request record.
struct SystemAccessRouteLog
{
    // The decrypted body of the last password reset.
    std::string resetBody;
    std::string importFileName;
    std::string importUpdateSupport;
};

// "/system/user…" (with "/system/user/list/dept/<id>", the department's users), "/system/role…",
// "/system/post/optionselect" and the menu trees. Lists filter
// (names, nicknames, keys and phones contain the filter; status equals it; a department takes its
// sub-departments; the creation time lies in "params[beginTime]"…"params[endTime]") and page; exports
// are real one-sheet workbooks of the filtered rows. The password reset is decrypted with the state's key.
class SystemAccessRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    // The password reset is decrypted with the decoder's key; the repository's demo key without one.
    explicit SystemAccessRouteState(SystemAccessRoutesSeed seed,
                                    std::shared_ptr<const EncryptedRequestDecoder> decoder = {});

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    SystemAccessRoutesSeed seed() const;
    SystemAccessRouteLog log() const;

    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;
    ServiceReply handle(const ServiceRequest &request, const std::string &path);

private:
    mutable std::mutex m_mutex;
    SystemAccessRoutesSeed m_seed;
    SystemAccessRouteLog m_log;
    std::shared_ptr<const EncryptedRequestDecoder> m_decoder;
};

std::shared_ptr<SystemAccessRouteState> installSystemAccessRoutes(LocalService &service,
                                                                  SystemAccessRoutesSeed seed = {},
                                                                  const std::string &prefix = {});

using SystemAccessStatePicker =
    std::function<std::shared_ptr<SystemAccessRouteState>(const ServiceRequest &request)>;
void installSystemAccessRoutes(LocalService &service, SystemAccessStatePicker pick,
                               const std::string &prefix);

// The department tree of flat department records: roots where the parent is no record, children in
// the records' order.
nlohmann::ordered_json systemDepartmentNodes(const std::vector<nlohmann::ordered_json> &records);

// The super administrator, an ordinary administrator and a clerk; three roles; two departments with
// a sub-department; posts; a small menu tree.
SystemAccessRoutesSeed sampleSystemAccessSeed();
