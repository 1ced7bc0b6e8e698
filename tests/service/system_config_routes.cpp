/*
 * Answers the system parameter endpoints from a list of JSON records held in memory. The install
 * functions register handlers that pick a state for the request, try its seeded replies first, and
 * otherwise pass the path's tail or the parsed body to one of the state's methods. Those methods
 * share the seed and the refresh counter under one mutex that is not recursive, so a public method
 * must not call another while it holds the lock. Refusals come back as ordinary JSON bodies with
 * code 500, not as exceptions.
 */
#include "system_config_routes.h"

#include "route_fields.h"

#include <algorithm>

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

namespace {

OrderedJson failure(const std::string &message)
{
    return OrderedJson{{"code", 500}, {"msg", message}};
}

OrderedJson success()
{
    return OrderedJson{{"code", 200}, {"msg", "操作成功"}};
}

// An empty filter lets the record through, and the others must all hold. Times are compared as
// text, which gives the right order only while both sides use the zero-padded "YYYY-MM-DD
// HH:MM:SS" form. Both bounds are inclusive, but an end of "2026-02-10" leaves out "2026-02-10
// 08:30:00", because the longer text sorts after its own prefix.
bool matches(const OrderedJson &record, const ServiceRequest &request)
{
    const std::string name = trimmed(queryText(request, "configName"));
    const std::string key = trimmed(queryText(request, "configKey"));
    const std::string type = queryText(request, "configType");
    const std::string begin = queryText(request, "params[beginTime]");
    const std::string end = queryText(request, "params[endTime]");
    const std::string created = fieldText(record, "createTime");
    return (name.empty() || contains(fieldText(record, "configName"), name)) &&
           (key.empty() || contains(fieldText(record, "configKey"), key)) &&
           (type.empty() || fieldText(record, "configType") == type) && (begin.empty() || created >= begin) &&
           (end.empty() || created <= end);
}

} // namespace

OrderedJson systemConfigRecord(long long id, const std::string &name, const std::string &key,
                               const std::string &value, const std::string &type,
                               const std::string &createTime, const std::string &remark)
{
    return OrderedJson{{"configId", id},       {"configName", name}, {"configKey", key},
                       {"configValue", value}, {"configType", type}, {"createTime", createTime},
                       {"remark", remark}};
}

SystemConfigRouteState::SystemConfigRouteState(SystemConfigRoutesSeed seed)
    : m_seed(std::move(seed))
{}

// The copy is made while the lock is held, so the caller can read it freely and changes to it do
// not reach the state.
std::vector<OrderedJson> SystemConfigRouteState::records() const
{
    std::lock_guard lock(m_mutex);
    return m_seed.configs;
}

int SystemConfigRouteState::cacheRefreshes() const
{
    std::lock_guard lock(m_mutex);
    return m_cacheRefreshes;
}

OrderedJson SystemConfigRouteState::list(const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    std::vector<OrderedJson> rows;
    std::copy_if(m_seed.configs.begin(), m_seed.configs.end(), std::back_inserter(rows),
                 [&request](const OrderedJson &record) { return matches(record, request); });
    // Filtering comes before paging, so the pages are cut from the matching rows and not from the
    // whole store.
    OrderedJson body = pagedRows(rows, request);
    body["code"] = 200;
    body["msg"] = "查询成功";
    return body;
}

OrderedJson SystemConfigRouteState::detail(const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &record : m_seed.configs) {
        if (hasTrimmedId(record, "configId", id)) {
            return OrderedJson{{"code", 200}, {"msg", "操作成功"}, {"data", record}};
        }
    }
    return failure("参数不存在");
}

OrderedJson SystemConfigRouteState::create(const OrderedJson &body)
{
    std::lock_guard lock(m_mutex);
    // The key is compared exactly as sent, without trimming, and a refusal leaves both the store
    // and the next id untouched.
    const std::string key = fieldText(body, "configKey");
    for (const OrderedJson &record : m_seed.configs) {
        if (fieldText(record, "configKey") == key) {
            return failure("新增参数'" + fieldText(body, "configName") + "'失败，参数键名已存在");
        }
    }
    OrderedJson record = systemConfigRecord(m_seed.nextId++, fieldText(body, "configName"), key,
                                            fieldText(body, "configValue"), fieldText(body, "configType"),
                                            stampNow(), fieldText(body, "remark"));
    // New parameters go to the front, so the list shows the latest one first. With nextId at 9001,
    // two creates leave 9002 ahead of 9001.
    m_seed.configs.insert(m_seed.configs.begin(), record);
    return success();
}

OrderedJson SystemConfigRouteState::update(const OrderedJson &body)
{
    std::lock_guard lock(m_mutex);
    const std::string id = fieldText(body, "configId");
    for (OrderedJson &record : m_seed.configs) {
        if (hasTrimmedId(record, "configId", id)) {
            // These five fields are overwritten together, whether or not the body names them, so a
            // caller has to send the whole parameter. The id and the creation time stay as stored.
            for (const char *key : {"configName", "configKey", "configValue", "configType", "remark"}) {
                record[key] = fieldText(body, key);
            }
            return success();
        }
    }
    return failure("参数不存在");
}

OrderedJson SystemConfigRouteState::remove(const std::string &ids)
{
    std::lock_guard lock(m_mutex);
    const std::vector<std::string> wanted = split(ids, ',');
    // Every id is checked before the erase below, so the delete is all or nothing. With the sample
    // data "4,1" passes 4, then stops at 1 because its type is "Y", and 4 is still there. A
    // repeated id such as "4,4" does no harm, since nothing is removed during the check.
    for (const std::string &id : wanted) {
        const auto found =
            std::find_if(m_seed.configs.begin(), m_seed.configs.end(),
                         [&id](const OrderedJson &record) { return hasTrimmedId(record, "configId", id); });
        if (found == m_seed.configs.end()) {
            return failure("参数不存在");
        }
        if (fieldText(*found, "configType") == "Y") {
            return failure("内置参数【" + fieldText(*found, "configKey") + "】不能删除");
        }
    }
    std::erase_if(m_seed.configs, [&wanted](const OrderedJson &record) {
        return std::any_of(wanted.begin(), wanted.end(),
                           [&record](const std::string &id) { return hasTrimmedId(record, "configId", id); });
    });
    return success();
}

OrderedJson SystemConfigRouteState::refreshCache()
{
    std::lock_guard lock(m_mutex);
    ++m_cacheRefreshes;
    return success();
}

std::optional<OrderedJson> SystemConfigRouteState::replyFor(const ServiceRequest &request,
                                                            const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

std::shared_ptr<SystemConfigRouteState>
installSystemConfigRoutes(LocalService &service, SystemConfigRoutesSeed seed, const std::string &prefix)
{
    auto state = std::make_shared<SystemConfigRouteState>(std::move(seed));
    // The handler's copy of the pointer keeps the state alive as long as the service keeps the
    // handler. The caller gets the same object, so a change made through it shows in later
    // replies.
    installSystemConfigRoutes(
        service, [state](const ServiceRequest &) { return state; }, prefix);
    return state;
}

void installSystemConfigRoutes(LocalService &service, SystemConfigStatePicker pick, const std::string &prefix)
{
    using Answer = std::function<OrderedJson(SystemConfigRouteState & state, const ServiceRequest &request)>;
    const auto route = [&service, pick, prefix](const std::string &method, const std::string &path,
                                                Answer answer) {
        // The handler outlives this function, so it captures the picker, prefix and answer by
        // value.
        service.on(method, prefix + path, [pick, prefix, answer](const ServiceRequest &request) {
            const std::shared_ptr<SystemConfigRouteState> state = pick(request);
            // A seeded reply ends the request before the state is touched, so a seeded create
            // stores nothing and a seeded refresh is not counted. The picker must return a state,
            // as it is used without a null check.
            if (auto reply = state->replyFor(request, prefix)) {
                return ServiceReply(*reply);
            }
            return ServiceReply(answer(*state, request));
        });
    };
    // Where the id begins in the full request path. With the prefix "/demo" it is 5 + 15 = 20, so
    // "/demo/system/config/4" leaves "4".
    const std::size_t start = prefix.size() + std::string("/system/config/").size();
    route("GET", "/system/config/list",
          [](SystemConfigRouteState &state, const ServiceRequest &request) { return state.list(request); });
    route("GET", "/system/config/*", [start](SystemConfigRouteState &state, const ServiceRequest &request) {
        return state.detail(request.path.substr(start));
    });
    route("POST", "/system/config", [](SystemConfigRouteState &state, const ServiceRequest &request) {
        return state.create(request.json());
    });
    route("PUT", "/system/config", [](SystemConfigRouteState &state, const ServiceRequest &request) {
        return state.update(request.json());
    });
    route("DELETE", "/system/config/*",
          [start](SystemConfigRouteState &state, const ServiceRequest &request) {
              const std::string rest = request.path.substr(start);
              // The cache refresh shares the DELETE pattern with the ids, so its name has to be
              // tested before the rest is split as an id list.
              return rest == "refreshCache" ? state.refreshCache() : state.remove(rest);
          });
}

SystemConfigRoutesSeed sampleSystemConfigSeed()
{
    SystemConfigRoutesSeed seed;
    // Parameters 1 to 3 are built in and refuse deletion, while 4 and 5 can be removed. The value
    // of 5 keeps its surrounding spaces, because the record stores the text as given.
    seed.configs = {
        systemConfigRecord(1, "主框架页-默认皮肤样式名称", "sys.index.skinName", "skin-blue", "Y",
                           "2026-01-05 10:00:00", "蓝色 skin-blue"),
        systemConfigRecord(2, "用户管理-账号初始密码", "sys.user.initPassword", "123456", "Y",
                           "2026-01-05 10:00:00", "初始化密码 123456"),
        systemConfigRecord(3, "账号自助-是否开启用户注册功能", "sys.account.registerUser", "false", "Y",
                           "2026-02-10 08:30:00"),
        systemConfigRecord(4, "项目预警-提前天数", "erp.project.warnDays", "7", "N", "2026-03-01 09:00:00",
                           "到期前提醒"),
        systemConfigRecord(5, "报表-默认导出页数", "erp.report.pageSize", " 500 ", "N",
                           "2026-04-15 14:20:00"),
    };
    return seed;
}
