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

class SystemAccessRouteState;

// The dictionaries and notices the directory routes answer from; the departments and posts are the
// users and roles routes' (`SystemAccessRoutesSeed::deptRecords`, `posts`).
struct SystemDirectoryRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // {"dictId","dictName","dictType","remark","createTime"}.
    std::vector<OrderedJson> dictTypes;
    // {"dictCode","dictType","dictLabel","dictValue","cssClass","listClass","dictSort","remark","createTime"}.
    std::vector<OrderedJson> dictData;
    // {"noticeId","noticeTitle","noticeType","noticeContent","status","createByName","remark","createTime"}.
    std::vector<OrderedJson> notices;
    // Whole bodies answered instead, by "METHOD /path" (prefix and query left out, the path decoded).
    std::map<std::string, OrderedJson> replies;
    long long nextId = 7001;
    // The "createByName" of a notice added (the signed-in user's name); empty keeps the body's.
    std::string author;
};

// "/system/dept…", "/system/post…" (but "optionselect"), "/system/dict/type…", "/system/dict/data…" and
// "/system/notice…": lists that filter (texts contain the filter, codes and statuses equal it, a post's
// "deptId" and "belongDeptId" take the department and those under it, the creation time within
// "params[beginTime]"…"params[endTime]") and page (departments whole); details, saves (POST without the
// id, PUT with it, a new record its own id and creation time), deletes of ids joined by "," (a department
// with departments or users under it, a type with data, refused with the service's text), the exports as
// one-sheet workbooks of the filtered rows, the dictionary cache refresh (counted), and with
// `servesDictionaries` the app's dictionaries ("/system/dict/data/type/<type>") from the data.
class SystemDirectoryRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    SystemDirectoryRouteState(SystemDirectoryRoutesSeed seed, std::shared_ptr<SystemAccessRouteState> access);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    SystemDirectoryRoutesSeed seed() const;
    int cacheRefreshes() const;
    const std::shared_ptr<SystemAccessRouteState> &access() const { return m_access; }

    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;
    ServiceReply handle(const ServiceRequest &request, const std::string &path);

private:
    mutable std::mutex m_mutex;
    SystemDirectoryRoutesSeed m_seed;
    std::shared_ptr<SystemAccessRouteState> m_access;
    int m_cacheRefreshes = 0;
};

struct SystemDirectoryRoutes
{
    std::shared_ptr<SystemDirectoryRouteState> directory;
    std::shared_ptr<SystemAccessRouteState> access;
};

// The directory routes over their own users and roles state (the users and roles routes installed too).
SystemDirectoryRoutes installSystemDirectoryRoutes(LocalService &service, SystemDirectoryRoutesSeed seed,
                                                   std::shared_ptr<SystemAccessRouteState> access,
                                                   const std::string &prefix = {},
                                                   bool servesDictionaries = true);

using SystemDirectoryStatePicker =
    std::function<std::shared_ptr<SystemDirectoryRouteState>(const ServiceRequest &request)>;
// The same routes, each request answered from the state picked for it (the demo keeps one per tenant).
void installSystemDirectoryRoutes(LocalService &service, SystemDirectoryStatePicker pick,
                                  const std::string &prefix, bool servesDictionaries);

// Records as the service returns them.
nlohmann::ordered_json systemDepartmentRecord(long long id, long long parentId, const std::string &name,
                                              int order, const std::string &status = "0",
                                              const std::string &category = {});
nlohmann::ordered_json systemPostRecord(long long id, long long deptId, const std::string &code,
                                        const std::string &name, int sort, const std::string &status = "0",
                                        const std::string &category = {});
nlohmann::ordered_json systemDictTypeRecord(long long id, const std::string &name, const std::string &type,
                                            const std::string &createTime = "2026-03-01 09:00:00",
                                            const std::string &remark = {});
nlohmann::ordered_json systemDictDataRecord(long long code, const std::string &type, const std::string &label,
                                            const std::string &value, int sort,
                                            const std::string &listClass = {});
nlohmann::ordered_json systemNoticeRecord(long long id, const std::string &title, const std::string &type,
                                          const std::string &status, const std::string &content,
                                          const std::string &createBy = "admin");

// Departments over three levels (one disabled), posts in several departments, two dictionary types
// with data of every list class, the notice dictionaries and three notices.
struct SystemDirectorySample
{
    std::vector<nlohmann::ordered_json> departments;
    std::vector<nlohmann::ordered_json> posts;
    SystemDirectoryRoutesSeed directory;
};
SystemDirectorySample sampleSystemDirectory();
