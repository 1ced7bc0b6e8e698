/*
 * Answers the requests for operation logs, login logs, stored files, clients and push records from
 * one seeded state. A table of kinds holds what differs between them, so listing, filtering,
 * exporting and deleting share the same code. The installed handler picks a state, lets a seeded
 * reply win, then calls `handle`, which tries the special paths first and afterwards looks the
 * kind up by its base path. Lists and exports both go through `listed`, so they select the same
 * rows. Files are the exception: their contents live in the file routes' state, and this state
 * adds the details that make them listed.
 */
#include "system_tools_routes.h"

#include "file_routes.h"
#include "route_fields.h"
#include "service_workbook.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <map>

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

namespace {

// What tells the kinds apart on the service's side: the record's id and time keys, its filters, the
// columns of its export.
struct ToolsKind
{
    // The path without the prefix. It also selects the rows in `rowsOf` and `listed`, so the
    // spelling there must match the table.
    std::string base;
    std::string idKey;
    // Empty for a kind without a date filter, as for clients.
    std::string timeKey;
    // Completes the query names of the date range: "Time" gives "params[beginTime]" and
    // "params[endTime]", "CreateTime" gives "params[beginCreateTime]".
    std::string dateSuffix;
    // Text filters match when the record's text contains them; the select filters below must equal
    // it.
    std::vector<std::string> textFilters;
    std::vector<std::string> selectFilters;
    // Record key and sheet heading, in column order. A kind with no columns has no export.
    std::vector<std::pair<std::string, std::string>> exportColumns;
    // The export writes these columns' codes as their labels in the dictionary named.
    std::map<std::string, std::string> exportDictionaries;
};

const std::vector<ToolsKind> &toolsKinds()
{
    // Built once and kept for the whole run, so the `ToolsKind` pointers handed out by
    // `toolsKindAt` stay valid.
    static const std::vector<ToolsKind> kinds{
        {"/monitor/operlog",
         "operId",
         "operTime",
         "Time",
         {"operIp", "title", "operName"},
         {"businessType", "status"},
         {{"operId", "日志编号"},
          {"title", "系统模块"},
          {"businessType", "操作类型"},
          {"operName", "操作人员"},
          {"deptName", "部门名称"},
          {"operIp", "操作地址"},
          {"status", "操作状态"},
          {"operTime", "操作时间"},
          {"costTime", "消耗时间"}},
         {{"businessType", "sys_oper_type"}, {"status", "sys_common_status"}}},
        {"/monitor/logininfor",
         "infoId",
         "loginTime",
         "Time",
         {"ipaddr", "userName"},
         {"status"},
         {{"infoId", "序号"},
          {"userName", "用户账号"},
          {"clientKey", "客户端"},
          {"deviceType", "设备类型"},
          {"status", "登录状态"},
          {"ipaddr", "登录地址"},
          {"loginLocation", "登录地点"},
          {"browser", "浏览器"},
          {"os", "操作系统"},
          {"msg", "提示消息"},
          {"loginTime", "访问时间"}},
         {{"deviceType", "sys_device_type"}, {"status", "sys_common_status"}}},
        {"/resource/oss",
         "ossId",
         "createTime",
         "CreateTime",
         {"fileName", "originalName", "fileSuffix", "service"},
         {},
         {},
         {}},
        {"/system/client",
         "id",
         "",
         "",
         {"clientKey"},
         {"status"},
         {{"id", "id"},
          {"clientId", "客户端id"},
          {"clientKey", "客户端key"},
          {"clientSecret", "客户端秘钥"},
          {"grantTypeList", "授权类型"},
          {"deviceType", "设备类型"},
          {"activeTimeout", "token活跃超时时间"},
          {"timeout", "token固定超时时间"},
          {"status", "状态"}},
         {{"grantTypeList", "sys_grant_type"},
          {"deviceType", "sys_device_type"},
          {"status", "sys_normal_disable"}}},
        {"/system/app-push/send",
         "pushId",
         "sendTime",
         "Time",
         {},
         {"scene", "sendStatus", "targetType"},
         {},
         {}},
    };
    return kinds;
}

// Matches the base only with a slash after it and puts what follows into `rest`:
// "/monitor/operlog/3" leaves "3". The bare "/system/client" matches nothing here, which is why
// `handle` deals with it first. `rest` is not touched when no kind matches.
const ToolsKind *toolsKindAt(const std::string &path, std::string &rest)
{
    for (const ToolsKind &kind : toolsKinds()) {
        if (path.rfind(kind.base + "/", 0) == 0) {
            rest = path.substr(kind.base.size() + 1);
            return &kind;
        }
    }
    return nullptr;
}

OrderedJson toolsFailure(const std::string &message)
{
    return ServiceBody::envelope(500, message);
}

OrderedJson toolsSuccess()
{
    return ServiceBody::envelope(200, "操作成功");
}

std::string toolsDecoded(const std::string &text)
{
    // The plus signs have to become spaces before the percent codes are decoded; the other way
    // round, a "%2B" meant as a real plus would turn into a space too.
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text).replace('+', ' ')).toStdString();
}

// The request with the fields of a form-encoded body read as its query, so an export filters, sorts and
// pages as its list does.
ServiceRequest toolsWithFormFields(const ServiceRequest &request)
{
    ServiceRequest read = request;
    // Multipart bodies and bodies starting with "{" are no form fields and leave the query as it
    // is.
    if (request.method == "POST" && request.parts.empty() && !request.body.empty() &&
        request.body.front() != '{') {
        for (const std::string &pair : split(request.body, '&')) {
            if (pair.empty()) {
                continue;
            }
            // A field without "=" counts as a name with an empty value, which the filters treat as
            // not set. "operName=admin&status=1" adds two query entries after those of the
            // address.
            const std::size_t equals = pair.find('=');
            read.query.emplace_back(toolsDecoded(pair.substr(0, equals)),
                                    equals == std::string::npos ? std::string()
                                                                : toolsDecoded(pair.substr(equals + 1)));
        }
    }
    return read;
}

// A record's value as its filter reads it: a list by its elements joined with ",".
std::string toolsFilterText(const OrderedJson &record, const std::string &key)
{
    // The client list ["password","social"] reads as "password,social", so a select filter on a
    // list has to equal the whole joined text.
    if (record.is_object() && record.contains(key) && record.at(key).is_array()) {
        std::string joined;
        for (const OrderedJson &element : record.at(key)) {
            joined += (joined.empty() ? "" : ",") + textOf(element);
        }
        return joined;
    }
    return fieldText(record, key.c_str());
}

// A cell of an export: the record's text, each code of a coded column as its label (a list's codes
// joined by ","), a code the dictionary lacks as it stands.
std::string toolsExportText(const ToolsKind &kind, const OrderedJson &record, const std::string &key)
{
    const std::string text = toolsFilterText(record, key);
    const auto dictionary = kind.exportDictionaries.find(key);
    if (dictionary == kind.exportDictionaries.end()) {
        return text;
    }
    // Made once on the first coded cell, from the same entries `addSystemToolsDictionaries` gives
    // to others, so the sheet's labels agree with those dictionaries.
    static const std::map<std::string, OrderedJson> dictionaries = [] {
        std::map<std::string, OrderedJson> made;
        addSystemToolsDictionaries(made);
        return made;
    }();
    const auto entries = dictionaries.find(dictionary->second);
    std::string labels;
    // Each code is translated by itself. "password,face_scan" becomes "密码认证,face_scan", since the
    // grant type dictionary has no entry for the second code.
    for (const std::string &code : split(text, ',')) {
        std::string label = code;
        if (entries != dictionaries.end()) {
            for (const OrderedJson &entry : entries->second) {
                if (fieldText(entry, "dictValue") == code) {
                    label = fieldText(entry, "dictLabel");
                }
            }
        }
        labels += (labels.empty() ? "" : ",") + label;
    }
    return labels;
}

bool toolsMatches(const ToolsKind &kind, const OrderedJson &record, const ServiceRequest &request)
{
    for (const std::string &key : kind.textFilters) {
        // Blanks around a text filter are ignored, and a filter of blanks alone filters nothing.
        // Select filters are taken as sent.
        const std::string wanted = trimmed(queryText(request, key.c_str()));
        if (!wanted.empty() && !contains(toolsFilterText(record, key), wanted)) {
            return false;
        }
    }
    for (const std::string &key : kind.selectFilters) {
        const std::string wanted = queryText(request, key.c_str());
        if (!wanted.empty() && toolsFilterText(record, key) != wanted) {
            return false;
        }
    }
    if (kind.timeKey.empty()) {
        return true;
    }
    // Both ends are optional and inclusive. The times are compared as text, which works because
    // "2026-12-17 09:00:00" has its parts from year to second at fixed widths. From "2026-12-17
    // 00:00:00" to "2026-12-17 23:59:59" only operation 2 of the sample remains.
    const std::string begin = queryText(request, ("params[begin" + kind.dateSuffix + "]").c_str());
    const std::string end = queryText(request, ("params[end" + kind.dateSuffix + "]").c_str());
    std::string time = fieldText(record, kind.timeKey.c_str());
    // A push not sent yet has an empty "sendTime" and is filtered by its creation time: sample
    // push 1 counts as "2026-12-18 09:00:00".
    if (time.empty()) {
        time = fieldText(record, "createTime");
    }
    return (begin.empty() || time >= begin) && (end.empty() || time <= end);
}

// The suffix keeps its dot and starts at the last one: "plan.tar.gz" gives ".gz", a name without a
// dot gives an empty text.
std::string toolsSuffixOf(const std::string &name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace

SystemToolsRouteState::SystemToolsRouteState(SystemToolsRoutesSeed seed,
                                             std::shared_ptr<FileRoutesState> files)
    : m_seed(std::move(seed))
    , m_files(std::move(files))
{}

// Returns a copy made under the lock, so a caller can inspect it while requests go on changing the
// state.
SystemToolsRoutesSeed SystemToolsRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

std::optional<OrderedJson> SystemToolsRouteState::replyFor(const ServiceRequest &request,
                                                           const std::string &prefix) const
{
    // The lock is released on return, before the handler calls `handle`, which takes it again.
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

// Returns the stored rows themselves, so callers change the seed through the reference and must
// hold the lock, as `handle` does. Any base not named here gets the push records; files have no
// rows in the seed, and their callers branch off before this.
std::vector<OrderedJson> &SystemToolsRouteState::rowsOf(const std::string &base)
{
    if (base == "/monitor/operlog") {
        return m_seed.operationLogs;
    }
    if (base == "/monitor/logininfor") {
        return m_seed.loginLogs;
    }
    if (base == "/system/client") {
        return m_seed.clients;
    }
    return m_seed.pushRecords;
}

// The stored files this state lists, the newest first, each with the address it downloads from.
std::vector<OrderedJson> SystemToolsRouteState::fileRows() const
{
    std::vector<OrderedJson> rows;
    if (!m_files) {
        return rows;
    }
    for (const StoredFile &file : m_files->seed().files) {
        // A row needs both halves: the file in the file state and its details here. A file known
        // only to the file routes is not listed.
        const auto found = m_seed.fileDetails.find(file.ossId);
        if (found == m_seed.fileDetails.end()) {
            continue;
        }
        OrderedJson row{{"ossId", file.ossId}};
        for (auto it = found->second.begin(); it != found->second.end(); ++it) {
            row[it.key()] = it.value();
        }
        // The address is worked out anew for each listing and replaces any "url" in the details.
        row["url"] = m_files->urlOf(file);
        rows.push_back(std::move(row));
    }
    // Descending by the creation time as text; files of the same time keep the order of the file
    // state.
    std::stable_sort(rows.begin(), rows.end(), [](const OrderedJson &a, const OrderedJson &b) {
        return fieldText(a, "createTime") > fieldText(b, "createTime");
    });
    return rows;
}

std::vector<OrderedJson> SystemToolsRouteState::listed(const std::string &base, const ServiceRequest &request)
{
    // `base` must be one from the table, because the result is used below without a check.
    // `handle` passes the base of a kind it has already found.
    const auto kind = std::find_if(toolsKinds().begin(), toolsKinds().end(),
                                   [&base](const ToolsKind &each) { return each.base == base; });
    std::vector<OrderedJson> rows;
    const std::vector<OrderedJson> all = base == "/resource/oss" ? fileRows() : rowsOf(base);
    // The matching rows are copied, so sorting them for one request leaves the stored order alone.
    // Paging is left to the caller.
    std::copy_if(all.begin(), all.end(), std::back_inserter(rows),
                 [&](const OrderedJson &record) { return toolsMatches(*kind, record, request); });
    sortRowsAsAsked(rows, request);
    return rows;
}

OrderedJson SystemToolsRouteState::remove(const std::string &base, const std::string &ids)
{
    const std::vector<std::string> wanted = split(ids, ',');
    if (base == "/resource/oss") {
        // All ids are checked before the first removal, so one unknown id refuses the whole
        // request and nothing is lost. A file has to exist in the details and in the file state.
        for (const std::string &id : wanted) {
            if (!m_seed.fileDetails.count(id) || !m_files || !m_files->file(id)) {
                return toolsFailure("文件数据不存在");
            }
        }
        for (const std::string &id : wanted) {
            m_seed.fileDetails.erase(id);
        }
        // The file goes from the file state as well, so the two halves that `fileRows` joins stay
        // in step.
        m_files->change([&wanted](FileSeed &files) {
            std::erase_if(files.files, [&wanted](const StoredFile &file) {
                return std::find(wanted.begin(), wanted.end(), file.ossId) != wanted.end();
            });
        });
        return toolsSuccess();
    }
    const auto kind = std::find_if(toolsKinds().begin(), toolsKinds().end(),
                                   [&base](const ToolsKind &each) { return each.base == base; });
    std::vector<OrderedJson> &rows = rowsOf(base);
    const char *idKey = kind->idKey.c_str();
    // Same two passes as for files: with rows 1, 2 and 3, deleting "2,9" fails on 9 and leaves row
    // 2 in place.
    for (const std::string &id : wanted) {
        if (std::none_of(rows.begin(), rows.end(),
                         [&](const OrderedJson &record) { return hasTrimmedId(record, idKey, id); })) {
            return toolsFailure("记录不存在或已被删除");
        }
    }
    std::erase_if(rows, [&](const OrderedJson &record) {
        return std::any_of(wanted.begin(), wanted.end(),
                           [&](const std::string &id) { return hasTrimmedId(record, idKey, id); });
    });
    return toolsSuccess();
}

// Adds a client at the front of the list or updates the one with the body's id. The caller holds
// the lock.
OrderedJson SystemToolsRouteState::saveClient(const OrderedJson &body, bool create)
{
    if (!body.is_object()) {
        return toolsFailure("请求参数格式错误");
    }
    const std::string key = fieldText(body, "clientKey");
    const std::string id = fieldText(body, "id");
    for (const OrderedJson &client : m_seed.clients) {
        // A key belongs to one client. An addition is refused for any match, an update only when
        // another client has the key: saving client "1" with the key "app" fails because client
        // "2" uses it.
        if (fieldText(client, "clientKey") == key && (create || fieldText(client, "id") != id)) {
            return toolsFailure("新增客户端'" + key + "'失败，客户端key已存在");
        }
    }
    if (create) {
        // Record id and client id are both made from the same `nextId`, so it may be raised only
        // after the two are built.
        OrderedJson client{{"id", std::to_string(m_seed.nextId)},
                           {"clientId", "c" + std::to_string(m_seed.nextId) + "e7b4d1f0a9c34b2e8d65"}};
        ++m_seed.nextId;
        for (auto it = body.begin(); it != body.end(); ++it) {
            client[it.key()] = it.value();
        }
        if (!client.contains("status")) {
            client["status"] = "0";
        }
        m_seed.clients.insert(m_seed.clients.begin(), std::move(client));
        return toolsSuccess();
    }
    for (OrderedJson &client : m_seed.clients) {
        if (hasTrimmedId(client, "id", id)) {
            // An update takes over just these fields, and only those the body contains. The
            // client's id, key and secret stay as stored, whatever the body says.
            for (const char *kept : {"grantTypeList", "deviceType", "activeTimeout", "timeout", "status"}) {
                if (body.contains(kept)) {
                    client[kept] = body[kept];
                }
            }
            return toolsSuccess();
        }
    }
    return toolsFailure("客户端不存在");
}

OrderedJson SystemToolsRouteState::changeStatus(const OrderedJson &body)
{
    const std::string clientId = fieldText(body, "clientId");
    const std::string status = fieldText(body, "status");
    for (OrderedJson &client : m_seed.clients) {
        // The client is found by "clientId", not by the record's "id". An empty one is ruled out
        // first, or it would match a client that has none.
        if (!clientId.empty() && fieldText(client, "clientId") == clientId) {
            client["status"] = status;
            return toolsSuccess();
        }
    }
    return toolsFailure("客户端不存在");
}

ServiceReply SystemToolsRouteState::upload(const ServiceRequest &request)
{
    // The file state stores the file and forms the answer, which goes back unchanged; here it is
    // only read to learn the new id.
    ServiceReply reply = m_files->upload(request);
    // Parsing without exceptions yields a discarded value for a body that is no JSON. That is no
    // object, so the id stays empty and no details are written.
    const OrderedJson body = OrderedJson::parse(reply.body, nullptr, false);
    const std::string ossId =
        body.is_object() && body.contains("data") ? fieldText(body["data"], "ossId") : "";
    const auto part = std::find_if(request.parts.begin(), request.parts.end(),
                                   [](const ServicePart &each) { return each.name == "file"; });
    if (!ossId.empty() && part != request.parts.end()) {
        const std::string suffix = toolsSuffixOf(part->fileName);
        // This entry is what makes the upload appear in the file list. "photo.jpg" stored under id
        // 9 is listed with file name "9.jpg", original name "photo.jpg" and suffix ".jpg".
        m_seed.fileDetails[ossId] = OrderedJson{
            {"fileName", ossId + suffix}, {"originalName", part->fileName},  {"fileSuffix", suffix},
            {"createTime", stampNow()},   {"createByName", m_seed.uploader}, {"service", "minio"}};
    }
    return reply;
}

std::optional<ServiceReply> SystemToolsRouteState::handle(const ServiceRequest &request,
                                                          const std::string &path)
{
    // Held for the whole request, so the helpers called from here take no lock of their own and
    // must not call `seed` or `replyFor`. Calls into the file state also happen under it.
    std::lock_guard lock(m_mutex);
    // The fixed paths come before the lookup by kind, which would match some of them too and read
    // "upload" or "changeStatus" as the rest of a record path.
    if (path == "/resource/oss/upload" && request.method == "POST") {
        return upload(request);
    }
    if (path.rfind("/monitor/logininfor/unlock/", 0) == 0 && request.method == "GET") {
        const std::string name = path.substr(std::string("/monitor/logininfor/unlock/").size());
        // The unlock only records the name, where `seed` shows it; the login logs do not change.
        m_seed.unlocked.push_back(name);
        return ServiceReply(toolsSuccess());
    }
    if (path == "/system/client/changeStatus" && request.method == "PUT") {
        return ServiceReply(changeStatus(request.json()));
    }
    if (path == "/system/client" && (request.method == "POST" || request.method == "PUT")) {
        return ServiceReply(saveClient(request.json(), request.method == "POST"));
    }
    std::string rest;
    const ToolsKind *kind = toolsKindAt(path, rest);
    if (!kind || rest.empty()) {
        return std::nullopt;
    }
    // Push records are listed under "page", the other kinds under "list". For them "page" falls
    // through to the id branches.
    const bool isList = rest == (kind->base == "/system/app-push/send" ? "page" : "list");
    if (request.method == "GET" && isList) {
        const std::vector<OrderedJson> rows = listed(kind->base, request);
        OrderedJson body = pagedRows(rows, request);
        body["code"] = 200;
        body["msg"] = "查询成功";
        return ServiceReply(body);
    }
    if (request.method == "POST" && rest == "export" && !kind->exportColumns.empty()) {
        // `listed` does not page, so the sheet holds all rows that match the filters, in the order
        // asked for.
        const std::vector<OrderedJson> rows = listed(kind->base, toolsWithFormFields(request));
        std::vector<std::string> headers;
        for (const auto &column : kind->exportColumns) {
            headers.push_back(column.second);
        }
        std::vector<std::vector<std::string>> cells;
        for (const OrderedJson &row : rows) {
            std::vector<std::string> line;
            for (const auto &column : kind->exportColumns) {
                line.push_back(toolsExportText(*kind, row, column.first));
            }
            cells.push_back(std::move(line));
        }
        return ServiceWorkbook::reply(ServiceWorkbook::of(headers, cells));
    }
    // Has to precede the deletion by ids, which would look for a record with the id "clean". Only
    // the two logs can be emptied this way.
    if (request.method == "DELETE" && rest == "clean" &&
        (kind->base == "/monitor/operlog" || kind->base == "/monitor/logininfor")) {
        rowsOf(kind->base).clear();
        return ServiceReply(toolsSuccess());
    }
    if (request.method == "DELETE") {
        return ServiceReply(remove(kind->base, rest));
    }
    // Only clients and push records have a detail. A GET for a single log or file ends in the
    // empty result below, which the installed handler turns into a 404.
    if (request.method == "GET" &&
        (kind->base == "/system/client" || kind->base == "/system/app-push/send")) {
        for (const OrderedJson &record : rowsOf(kind->base)) {
            if (hasTrimmedId(record, kind->idKey.c_str(), rest)) {
                return ServiceReply(ServiceBody::ok(record));
            }
        }
        return ServiceReply(toolsFailure("记录不存在"));
    }
    return std::nullopt;
}

// Installs one state for all requests and returns it, so the caller can look at it afterwards; the
// handler shares its ownership.
std::shared_ptr<SystemToolsRouteState> installSystemToolsRoutes(LocalService &service,
                                                                std::shared_ptr<FileRoutesState> files,
                                                                SystemToolsRoutesSeed seed,
                                                                const std::string &prefix)
{
    auto state = std::make_shared<SystemToolsRouteState>(std::move(seed), std::move(files));
    installSystemToolsRoutes(
        service, [state](const ServiceRequest &) { return state; }, prefix);
    return state;
}

void installSystemToolsRoutes(LocalService &service, SystemToolsStatePicker pick, const std::string &prefix)
{
    const auto answer = [pick, prefix](const ServiceRequest &request) {
        const std::shared_ptr<SystemToolsRouteState> state = pick(request);
        // A seeded reply wins over everything else, and the request then never reaches `handle`,
        // so it changes nothing.
        if (auto reply = state->replyFor(request, prefix)) {
            return ServiceReply(*reply);
        }
        const std::string path = request.path.substr(prefix.size());
        // An empty result means that no branch took the request, unlike a failure such as an
        // unknown id, which is a reply of its own.
        if (std::optional<ServiceReply> reply = state->handle(request, path)) {
            return *reply;
        }
        return ServiceReply(ServiceBody::envelope(404, "请求地址不存在"), 404);
    };
    for (const ToolsKind &kind : toolsKinds()) {
        for (const char *method : {"GET", "POST", "PUT", "DELETE"}) {
            service.on(method, prefix + kind.base + "/*", answer);
        }
    }
    service.on("POST", prefix + "/system/client", answer);
    service.on("PUT", prefix + "/system/client", answer);
    // The listing by ids and the downloads stay the object storage's own (their paths are longer).
    service.on("POST", prefix + "/resource/oss/upload", answer);
}

void addSystemToolsDictionaries(std::map<std::string, OrderedJson> &dictionaries)
{
    // `sort` doubles as "dictCode", so the codes are unique only within one dictionary.
    const auto entry = [](const std::string &label, const std::string &value, int sort) {
        return OrderedJson{{"dictCode", sort},   {"dictSort", sort}, {"dictLabel", label},
                           {"dictValue", value}, {"listClass", ""},  {"status", "0"}};
    };
    // `emplace` leaves a type already in the map as it is, so a caller's own dictionary of that
    // name wins. The operation types go from "7" to "9"; a record with "8" would be exported as
    // "8".
    dictionaries.emplace(
        "sys_oper_type",
        OrderedJson::array({entry("其他", "0", 1), entry("新增", "1", 2), entry("修改", "2", 3),
                            entry("删除", "3", 4), entry("授权", "4", 5), entry("导出", "5", 6),
                            entry("导入", "6", 7), entry("强退", "7", 8), entry("清空数据", "9", 9)}));
    dictionaries.emplace("sys_common_status",
                         OrderedJson::array({entry("成功", "0", 1), entry("失败", "1", 2)}));
    dictionaries.emplace("sys_device_type",
                         OrderedJson::array({entry("PC", "pc", 1), entry("安卓", "android", 2),
                                             entry("iOS", "ios", 3), entry("小程序", "xcx", 4)}));
    dictionaries.emplace("sys_grant_type",
                         OrderedJson::array({entry("密码认证", "password", 1), entry("短信认证", "sms", 2),
                                             entry("邮件登录", "email", 3), entry("小程序认证", "xcx", 4),
                                             entry("三方登录认证", "social", 5)}));
    dictionaries.emplace("sys_normal_disable",
                         OrderedJson::array({entry("正常", "0", 1), entry("停用", "1", 2)}));
}

SystemToolsRoutesSeed sampleSystemToolsSeed()
{
    SystemToolsRoutesSeed seed;
    const auto operation = [](long long id, const std::string &title, const std::string &type,
                              const std::string &name, const std::string &status, const std::string &time,
                              long long cost) {
        return OrderedJson{{"operId", id},
                           {"title", title},
                           {"businessType", type},
                           {"method", "org.erp.web.controller.ProjectController.edit()"},
                           {"requestMethod", "PUT"},
                           {"operName", name},
                           {"deptName", "研发部"},
                           {"operUrl", "/erp/project"},
                           {"operIp", "10.0.0." + std::to_string(id)},
                           {"operLocation", "内网IP"},
                           {"operParam", "{\"projectId\":\"1\"}"},
                           {"jsonResult", status == "0" ? "{\"code\":200}" : ""},
                           {"status", status},
                           {"errorMsg", status == "0" ? "" : "项目已归档，不能修改"},
                           {"operTime", time},
                           {"costTime", cost}};
    };
    // Stored newest first, since a list without a sort keeps the stored order. These ids are
    // numbers, while those of clients and pushes are strings.
    seed.operationLogs = {operation(3, "项目管理", "2", "admin", "0", "2026-12-18 10:20:00", 35),
                          operation(2, "成本录入", "1", "zhangsan", "1", "2026-12-17 09:00:00", 120),
                          operation(1, "用户管理", "3", "admin", "0", "2026-12-01 08:30:00", 8)};
    const auto login = [](long long id, const std::string &user, const std::string &status,
                          const std::string &msg, const std::string &time) {
        return OrderedJson{{"infoId", id},       {"userName", user},        {"clientKey", "pc"},
                           {"deviceType", "pc"}, {"ipaddr", "10.0.1.7"},    {"loginLocation", "内网IP"},
                           {"os", "Windows 10"}, {"browser", "Chrome 120"}, {"status", status},
                           {"msg", msg},         {"loginTime", time}};
    };
    seed.loginLogs = {login(3, "lisi", "1", "密码输入错误5次，帐户锁定10分钟", "2026-12-18 11:00:00"),
                      login(2, "admin", "0", "登录成功", "2026-12-18 08:00:00"),
                      login(1, "zhangsan", "1", "密码输入错误1次", "2026-12-10 08:00:00")};
    // The two clients differ in status, and the second has a grant type missing from the
    // dictionary, so an export shows a label and a bare code in one cell.
    seed.clients = {
        OrderedJson{{"id", "1"},
                    {"clientId", "e5cd7e4891bf95d1d19206ce24a7b32e"},
                    {"clientKey", "pc"},
                    {"clientSecret", "pc123"},
                    {"grantTypeList", OrderedJson::array({"password", "social"})},
                    {"deviceType", "pc"},
                    {"activeTimeout", 1800},
                    {"timeout", 604800},
                    {"status", "0"}},
        OrderedJson{{"id", "2"},
                    {"clientId", "428a8310cd442757ae699df5d894f051"},
                    {"clientKey", "app"},
                    {"clientSecret", "app123"},
                    {"grantTypeList", OrderedJson::array({"password", "face_scan"})},
                    {"deviceType", "android"},
                    {"activeTimeout", 1800},
                    {"timeout", 604800},
                    {"status", "1"}},
    };
    // Even ids are Android devices, odd ones iPhones. "targetType" repeats the scene, the finish
    // time repeats the send time, and only the status "failed" carries a reason.
    const auto push = [](long long id, const std::string &user, const std::string &scene,
                         const std::string &status, const std::string &sendTime) {
        return OrderedJson{{"pushId", std::to_string(id)},
                           {"userName", user},
                           {"devicePlatform", id % 2 == 0 ? "android" : "IOS"},
                           {"deviceModel", id % 2 == 0 ? "HUAWEI Mate 60" : "iPhone 15"},
                           {"scene", scene},
                           {"sendStatus", status},
                           {"targetType", scene},
                           {"title", "您有一条新的待办"},
                           {"content", "项目付款申请等待您审批"},
                           {"provider", "jpush"},
                           {"sendTime", sendTime},
                           {"finishTime", sendTime.empty() ? "" : sendTime},
                           {"failReason", status == "failed" ? "设备未注册" : ""},
                           {"createTime", "2026-12-18 09:00:00"}};
    };
    seed.pushRecords = {push(4, "admin", "workflow_wait", "success", "2026-12-18 09:00:05"),
                        push(3, "zhangsan", "workflow_copy", "failed", "2026-12-18 08:00:05"),
                        push(2, "lisi", "erp_warning", "skipped", "2026-12-17 08:00:05"),
                        push(1, "wangwu", "app_work_notice", "pending", "")};
    return seed;
}
