#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class FileRoutesState;

// The records of the system tools, each kind in stored order (the newest first).
struct SystemToolsRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // {"operId","title","businessType","operName","deptName","operIp","status","operTime","costTime",
    //  "method","requestMethod","operUrl","operParam","jsonResult","errorMsg",...}
    std::vector<OrderedJson> operationLogs;
    // {"infoId","userName","clientKey","deviceType","ipaddr","loginLocation","os","browser","status",
    //  "msg","loginTime"}
    std::vector<OrderedJson> loginLogs;
    // {"id","clientId","clientKey","clientSecret","grantTypeList","deviceType","activeTimeout",
    //  "timeout","status"}
    std::vector<OrderedJson> clients;
    // {"pushId","userName","devicePlatform","deviceModel","scene","sendStatus","targetType","title",
    //  "content","sendTime","finishTime","errorMsg"}
    std::vector<OrderedJson> pushRecords;
    // What the file list shows of a stored file beside its bytes ({"fileName","originalName",
    // "fileSuffix","createTime","createByName","service"}), by its id; only files with an entry here
    // are listed (the state's own uploads get one as they arrive).
    std::map<std::string, OrderedJson> fileDetails;
    // The user names whose lock the unlock lifted, in order.
    std::vector<std::string> unlocked;
    // Whole bodies answered instead, by "METHOD /path" as the request names it (prefix and query left
    // out, the path decoded).
    std::map<std::string, OrderedJson> replies;
    // Who an upload is stamped with.
    std::string uploader = "管理员";
    long long nextId = 7001;
};

// "/monitor/operlog…", "/monitor/logininfor…", "/resource/oss/list|<ids>|export", "/system/client…" and
// "/system/app-push/send…". Lists filter as the service does (text filters contain the value, selects
// equal it, "params[begin…]"/"params[end…]" bound the record's time), sort by "orderByColumn"/"isAsc"
// and page; exports are one-sheet workbooks of the filtered and sorted rows, read from the form-encoded
// body. Deletes take ids joined by ","; a missing one answers code 500 and deletes nothing. The stored
// files are the object storage's (`FileRoutesState`): an upload through these routes is listed and
// downloads, a delete removes the bytes too.
class SystemToolsRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    SystemToolsRouteState(SystemToolsRoutesSeed seed, std::shared_ptr<FileRoutesState> files);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    SystemToolsRoutesSeed seed() const;
    const std::shared_ptr<FileRoutesState> &files() const { return m_files; }

    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;
    // The answer to a request whose path is given without the prefix; none for a path of no tools route.
    std::optional<ServiceReply> handle(const ServiceRequest &request, const std::string &path);

private:
    std::vector<OrderedJson> &rowsOf(const std::string &base);
    std::vector<OrderedJson> fileRows() const;
    std::vector<OrderedJson> listed(const std::string &base, const ServiceRequest &request);
    OrderedJson remove(const std::string &base, const std::string &ids);
    OrderedJson saveClient(const OrderedJson &body, bool create);
    OrderedJson changeStatus(const OrderedJson &body);
    ServiceReply upload(const ServiceRequest &request);

    mutable std::mutex m_mutex;
    SystemToolsRoutesSeed m_seed;
    std::shared_ptr<FileRoutesState> m_files;
};

using SystemToolsStatePicker =
    std::function<std::shared_ptr<SystemToolsRouteState>(const ServiceRequest &request)>;

// The routes over one state, the stored files' upload included (it replaces the object storage's own).
std::shared_ptr<SystemToolsRouteState> installSystemToolsRoutes(LocalService &service,
                                                                std::shared_ptr<FileRoutesState> files,
                                                                SystemToolsRoutesSeed seed = {},
                                                                const std::string &prefix = {});
// The same routes, each request answered from the state picked for it (the demo keeps one per tenant).
void installSystemToolsRoutes(LocalService &service, SystemToolsStatePicker pick, const std::string &prefix);

// The dictionaries the tools read: "sys_oper_type", "sys_common_status", "sys_device_type",
// "sys_grant_type", "sys_normal_disable" (an existing one is kept).
void addSystemToolsDictionaries(std::map<std::string, nlohmann::ordered_json> &dictionaries);

// Records of every kind for the tests: operation logs and login logs of both outcomes, a locked login,
// a client with an unknown grant type, push records in every send status.
SystemToolsRoutesSeed sampleSystemToolsSeed();
