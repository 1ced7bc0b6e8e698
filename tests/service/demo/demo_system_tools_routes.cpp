// The system tools of each demo tenant: operation and login logs over several pages, the tenant's
// stored files, its API clients and the push records the service sent.
#include "demo_people.h"
#include "demo_routes.h"

#include "service/file_routes.h"
#include "service/sample_files.h"
#include "service/service_workbook.h"
#include "service/system_tools_routes.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

using OrderedJson = nlohmann::ordered_json;

std::string toolsTwoDigits(int value)
{
    // Pads a single digit with a zero and leaves longer numbers as they are. The value must not be
    // negative: -1 would come out as "0-1".
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// A moment of December, day by day back from the 18th, spread over the working hours.
std::string toolsMoment(int index)
{
    // Later indexes are earlier: three moments a day, the latest first, as the lists show them.
    const int day = 18 - index / 3;
    // The three slots of a day are 17, 13 and 9 o'clock, falling as the index grows so that the
    // order stays latest first. Index 4 gives day 18 - 1 = 17, hour 17 - 4 = 13, minute 68 % 60 =
    // 8 and second 92 % 60 = 32: 2026-12-17 13:08:32.
    const int hour = 17 - (index % 3) * 4;
    const int minute = (index * 17) % 60;
    // Days below 1 run on into November: index 54 gives day 0 and so 11-30, index 60 gives day -2
    // and so 11-28. The result is a real date for indexes 0 to 143; at 144 the day would be 00.
    // The largest index used here is 33.
    return "2026-" + std::string(day >= 1 ? "12-" + toolsTwoDigits(day) : "11-" + toolsTwoDigits(30 + day)) +
           " " + toolsTwoDigits(hour) + ":" + toolsTwoDigits(minute) + ":" +
           toolsTwoDigits((index * 23) % 60);
}

// Fills the log by cycling through seven actions and up to four people at once. The two cycles
// have different lengths, so the same action turns up under different people.
void addToolsOperationLogs(SystemToolsRoutesSeed &seed, const DemoTenantPeople &people, bool av)
{
    struct Action
    {
        const char *title;
        const char *type;
        const char *method;
        const char *url;
        const char *request;
    };
    // Fields are title, operation type, HTTP method, path and parameters. The types agree with
    // what operationType() derives for live requests: 1 for a POST, 2 for a PUT, 3 for a DELETE
    // and 5 for an export, so seeded and recorded rows read alike.
    const std::vector<Action> actions = av ? std::vector<Action>{
        {"演出项目", "1", "POST", "/av/project", "{\"projectName\":\"深圳湾跨年演唱会\"}"},
        {"设备租赁", "2", "PUT", "/av/equipment/rent", "{\"rentId\":\"18\",\"days\":3}"},
        {"巡演排期", "2", "PUT", "/av/tour/schedule", "{\"tourId\":\"6\"}"},
        {"付款申请", "1", "POST", "/erp/payment/project", "{\"amount\":\"12800.00\"}"},
        {"用户管理", "3", "DELETE", "/system/user/1307", ""},
        {"开票申请", "5", "POST", "/erp/invoice/apply/export", "pageSize=500"},
        {"参数设置", "2", "PUT", "/system/config", "{\"configKey\":\"av.quote.taxRate\"}"},
    } : std::vector<Action>{
        {"项目管理", "1", "POST", "/erp/project", "{\"projectName\":\"二号厂房扩建\"}"},
        {"成本录入", "2", "PUT", "/erp/project/cost-entry", "{\"entryId\":\"41\"}"},
        {"物料出库", "1", "POST", "/erp/material/issue", "{\"issueNo\":\"CK202612018\"}"},
        {"付款申请", "1", "POST", "/erp/payment/project", "{\"amount\":\"86000.00\"}"},
        {"用户管理", "3", "DELETE", "/system/user/1205", ""},
        {"库存台账", "5", "POST", "/erp/inventory/export", "pageSize=500"},
        {"参数设置", "2", "PUT", "/system/config", "{\"configKey\":\"erp.invoice.taxRate\"}"},
    };
    // Ids count down while the moments go back in time, so the first row is both the newest and
    // the highest: 52000 down to 51967 for one tenant, 51000 down to 50967 for the other. The next
    // recorded operation takes the highest id plus one.
    long long id = av ? 52000 : 51000;
    for (int index = 0; index < 34; ++index) {
        const Action &action = actions[std::size_t(index) % actions.size()];
        // Caps the cycle at four people and copes with a shorter list. The list must hold at least
        // one person, since a remainder by zero is undefined.
        const DemoPerson &person =
            people.people[std::size_t(index) % std::min<std::size_t>(people.people.size(), 4)];
        // Indexes 4, 10, 16, 22 and 28 fail, five rows out of 34. `failed` then drives the answer,
        // the status and the error message together, so a row cannot carry a success answer beside
        // an error.
        const bool failed = index % 6 == 4;
        seed.operationLogs.push_back(OrderedJson{
            {"operId", id - index},
            {"tenantId", people.tenantId},
            {"title", action.title},
            {"businessType", action.type},
            {"method", std::string("org.erp.web.controller.") + (av ? "Av" : "Erp") + "Controller.handle()"},
            {"requestMethod", action.method},
            {"operatorType", "1"},
            {"operName", person.userName},
            {"deptName", people.departmentName(person.deptId)},
            {"operUrl", action.url},
            {"operIp", "192.168.10." + std::to_string(20 + index % 7)},
            {"operLocation", "内网IP"},
            {"operParam", action.request},
            {"jsonResult", failed ? "" : "{\"code\":200,\"msg\":\"操作成功\"}"},
            {"status", failed ? "1" : "0"},
            {"errorMsg", failed ? "单据已提交审批，不能修改" : ""},
            {"operTime", toolsMoment(index)},
            {"costTime", 12 + (index * 37) % 400}});
    }
}

// The module an operation of the path belongs to, as the service's operation log names it: the
// first entry whose fragment the path holds. Writes of paths no module logs (the sign-in, the
// routers) are not logged.
std::string operationTitle(const std::string &path)
{
    // The order matters because the first fragment found wins. Narrow fragments stand above the
    // broad ones that would swallow them: "/worker/attendance" before "/worker/",
    // "/monitor/logininfor/unlock" before "/monitor/logininfor". The "/auth/" entry has an empty
    // title, which stops the search at once and leaves such a request unlogged.
    static const std::vector<std::pair<const char *, const char *>> titles = {
        {"/auth/", ""},
        {"/project/cost-entry", "成本录入"},
        {"/project/settlement", "项目结算"},
        {"/project/payment", "项目付款"},
        {"/payment/project", "项目付款"},
        {"/admin/payment", "综合付款"},
        {"/production/report/calculation-rule", "用工核算规则"},
        {"/labor-calculation-rule", "用工核算规则"},
        {"/production/report", "用工核算"},
        {"/production/material-issue", "物料出库"},
        {"/material/issue", "物料出库"},
        {"/purchase/inventory", "库存管理"},
        {"/inventory", "库存管理"},
        {"/purchase/payable", "挂账明细"},
        {"/finance/batch-payment", "批量付款"},
        {"/finance/invoice", "发票申请"},
        {"/invoice/apply", "发票申请"},
        {"/reimbursement", "报销申请"},
        {"/base/cost-entry-type", "成本录入类型"},
        {"/base/material", "物料标准"},
        {"/base/supplier", "供应商"},
        {"/base/ratio", "比例参数"},
        {"/base/invoice-item", "开票项目"},
        {"/base/invoice-profile", "客户开票信息"},
        {"/invoiceIssuer", "开票主体"},
        {"/worker/attendance", "工人打卡记录"},
        {"/worker/clock-site", "打卡规则"},
        {"/worker/", "工人档案"},
        {"/offset-dashboard", "同行看板"},
        {"/warning-rule", "预警配置"},
        {"/warningRule", "预警配置"},
        {"/erp/project", "项目立项"},
        {"/av/project", "项目立项"},
        {"/system/user", "用户管理"},
        {"/system/role", "角色管理"},
        {"/system/menu", "菜单管理"},
        {"/system/dept", "部门管理"},
        {"/system/post", "岗位管理"},
        {"/system/dict", "字典管理"},
        {"/system/config", "参数设置"},
        {"/system/notice", "通知公告"},
        {"/system/client", "客户端管理"},
        {"/system/app-push", "推送发送记录"},
        {"/monitor/operlog", "操作日志"},
        {"/monitor/logininfor/unlock", "账户解锁"},
        {"/monitor/logininfor", "登录日志"},
        {"/resource/oss", "文件管理"},
        {"/workflow/category", "流程分类"},
        {"/workflow/spel", "流程表达式"},
        {"/workflow/definition", "流程定义"},
        {"/workflow/task", "我的待办"},
        {"/workflow/instance", "我发起的"},
        {"/workflow/comment", "评论"},
    };
    for (const auto &[fragment, title] : titles) {
        // The fragment may stand anywhere in the path, so "/erp/project/cost-entry/41" is found
        // under "/project/cost-entry" before "/erp/project" gets its turn.
        if (path.find(fragment) != std::string::npos) {
            return title;
        }
    }
    // An empty title is the sign for operationRow() to write no row.
    return {};
}

bool pathEndsWith(const std::string &path, const std::string &end)
{
    // The length is compared first; without that, the subtraction would wrap around for a path
    // shorter than the ending.
    return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
}

// The operation type of the dictionary "sys_oper_type" a write is; none for the writes that only read
// (a preview, a list asked for by POST).
std::optional<std::string> operationType(const std::string &method, const std::string &path)
{
    // The one write the service takes by GET.
    if (path.find("/logininfor/unlock/") != std::string::npos) {
        // Decided before the method filter below, which would otherwise turn this GET away.
        return "0";
    }
    if (method != "POST" && method != "PUT" && method != "DELETE") {
        return std::nullopt;
    }
    // Compared with the end of the path and not searched for inside it, so "/system/user/list" is
    // a read while a path that merely has "/list" in the middle goes on. "/listByIds" needs its
    // own entry, as it does not end in "/list".
    for (const char *read : {"/preview", "/list", "/options", "/listByIds", "/download"}) {
        if (pathEndsWith(path, read)) {
            return std::nullopt;
        }
    }
    // From here the special kinds are tested before the plain methods. A POST to
    // "/erp/inventory/export" must become "5"; tested by method first, it would be logged as an
    // addition, "1".
    if (path.find("/export") != std::string::npos) {
        return "5";
    }
    if (path.find("/import") != std::string::npos) {
        return "6";
    }
    // Has to come before the DELETE test, or emptying a log with DELETE on ".../clean" would be
    // logged as an ordinary deletion, "3".
    if (pathEndsWith(path, "/clean")) {
        return "9";
    }
    // Granting rights is recognised by the path alone, so it gets the same type whether it is sent
    // by POST, PUT or DELETE.
    if (path.find("/authRole") != std::string::npos || path.find("/authUser") != std::string::npos) {
        return "4";
    }
    // Approving, returning and withdrawing are neither of the record kinds below.
    if (path.find("/workflow/task/") != std::string::npos ||
        path.find("/workflow/instance/cancel") != std::string::npos) {
        return "0";
    }
    // What is left is an ordinary record change, and the method alone tells which.
    if (method == "POST") {
        return "1";
    }
    if (method == "PUT") {
        return "2";
    }
    if (method == "DELETE") {
        return "3";
    }
    return std::nullopt;
}

// The text cut to at most `limit` bytes without splitting a character, as the log column holds it.
std::string operationText(std::string text, std::size_t limit = 2000)
{
    // The limit counts bytes, not characters; a text of exactly `limit` bytes is kept whole.
    if (text.size() <= limit) {
        return text;
    }
    std::size_t end = limit;
    // `text[end]` is the first byte to be dropped. If it is a UTF-8 continuation byte (binary
    // 10xxxxxx), the cut falls inside a character, so `end` moves back to that character's first
    // byte. With a three-byte character at 1998 to 2000 and a limit of 2000, `end` goes 2000,
    // 1999, 1998 and the character is left out entirely.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return text;
}

bool isSecretKey(const std::string &key)
{
    // The key is compared in lower case and by content, so "newPassword" and "clientSecret" both
    // match.
    std::string lower;
    for (const char c : key) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which the bytes of a non-ASCII key can be where char is signed.
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return lower.find("password") != std::string::npos || lower.find("secret") != std::string::npos;
}

// The body without its passwords and secrets, which the log never keeps.
void dropSecrets(OrderedJson &value)
{
    // Works in place and at any depth. A matching key goes with its whole value, even when that
    // value is an object or array.
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            if (isSecretKey(it.key())) {
                // Erasing invalidates the iterator, so the loop continues from the one erase()
                // returns and reads end() anew on each pass. Advancing here as well would skip the
                // following key.
                it = value.erase(it);
            } else {
                dropSecrets(it.value());
                ++it;
            }
        }
    } else if (value.is_array()) {
        for (OrderedJson &element : value) {
            dropSecrets(element);
        }
    }
}

// Gives the text for the `operParam` column: the query when the request has no body, otherwise the
// body alone.
std::string operationParameters(const ServiceRequest &request)
{
    if (request.body.empty()) {
        std::string query;
        // Joins the pairs as key=value with "&" between them. The separator depends on what has
        // been written so far, so a key that is left out at the start leaves no stray "&".
        for (const auto &[key, value] : request.query) {
            if (!isSecretKey(key)) {
                query += (query.empty() ? "" : "&") + key + "=" + value;
            }
        }
        return operationText(query);
    }
    // The last argument turns exceptions off: a body that is not JSON comes back as a discarded
    // value, which is tested next.
    OrderedJson body = OrderedJson::parse(request.body, nullptr, false);
    if (body.is_discarded()) {
        // A body the log cannot read might hold a password: it keeps none of it.
        return {};
    }
    // Secrets are removed from the parsed body before it is written out and cut. Cutting first
    // could break the JSON, and the keys could then no longer be found.
    dropSecrets(body);
    // Written compactly on one line. The replace handler substitutes invalid UTF-8, where the
    // default handler would throw.
    return operationText(body.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
}

// One write of the signed-in user as the service's operation log keeps it: who, the module, the
// operation, what was sent and answered, whether it succeeded, the moment and how long it took.
std::optional<OrderedJson> operationRow(const ServiceRequest &request, const ServiceReply &reply,
                                        const std::string &prefix, bool av)
{
    // rfind() from position 0 tests whether the path begins with the prefix. Without the prefix,
    // the path has the same form as those of the seeded rows and of the fragment table; a path
    // that lacks it is used unchanged.
    const std::string path =
        request.path.rfind(prefix, 0) == 0 ? request.path.substr(prefix.size()) : request.path;
    const std::string title = operationTitle(path);
    const std::optional<std::string> type = operationType(request.method, path);
    // Both are required: a known module and a kind of write. A list asked for by POST has a title
    // but no type, so it leaves no row.
    if (title.empty() || !type) {
        return std::nullopt;
    }
    // The reply may be something other than JSON, such as a downloaded file. It then parses to a
    // discarded value, which is no object, so `code` stays null.
    const OrderedJson answer = OrderedJson::parse(reply.body, nullptr, false);
    const OrderedJson code = answer.is_object() ? answer.value("code", OrderedJson()) : OrderedJson();
    // A request without a valid sign-in never reaches a module.
    if (reply.status == 401 || code == 401) {
        return std::nullopt;
    }
    // A reply can report an error in its body while the HTTP status is 200, so both have to agree:
    // status 200 with code 500 is a failure, status 200 with no code at all is a success.
    const bool succeeded = reply.status < 400 && (code.is_null() || code == 200);
    // The type is checked first because get() would throw on a message that is not a string.
    const std::string message = answer.is_object() && answer.contains("msg") && answer["msg"].is_string()
                                    ? answer["msg"].get<std::string>()
                                    : std::string();
    const DemoTenantPeople &people = demoPeople(av);
    const DemoPerson &me = people.signedIn();
    // Measured on the steady clock, which setting the system time does not disturb, and truncated
    // to whole milliseconds.
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                            request.receivedAt)
                          .count();
    // The id 0 is a placeholder; the observer that stores the row replaces it, since the next
    // number depends on the log it goes into. A failed operation keeps its message, or a general
    // one if the reply had none, and leaves the answer empty.
    return OrderedJson{
        {"operId", 0},
        {"tenantId", people.tenantId},
        {"title", title},
        {"businessType", *type},
        {"method", std::string("org.erp.web.controller.") + (av ? "Av" : "Erp") + "Controller.handle()"},
        {"requestMethod", request.method},
        {"operatorType", "1"},
        // The session's own user, a tenant user's included; a demo account's is the tenant's first person.
        {"operName", request.sessionUser ? request.sessionUser->userName : me.userName},
        {"deptName", request.sessionUser ? request.sessionUser->deptName : people.departmentName(me.deptId)},
        {"operUrl", path},
        {"operIp", request.remoteAddress.empty() ? "127.0.0.1" : request.remoteAddress},
        {"operLocation", "内网IP"},
        {"operParam", operationParameters(request)},
        {"jsonResult", succeeded && answer.is_object()
                           ? operationText(answer.dump(-1, ' ', false, OrderedJson::error_handler_t::replace))
                           : std::string()},
        {"status", succeeded ? "0" : "1"},
        {"errorMsg", succeeded ? std::string() : (message.empty() ? std::string("操作失败") : message)},
        {"operTime", demoNow()},
        {"costTime", std::max<long long>(0, took)}};
}

// Builds 28 sign-in rows, newest first, from up to five people. The branches below mix in a locked
// account, failed attempts and sign-outs at fixed positions, so the list looks the same on each
// start.
void addToolsLoginLogs(SystemToolsRoutesSeed &seed, const DemoTenantPeople &people, bool av)
{
    long long id = av ? 62000 : 61000;
    // The third person is the locked account; a tenant with fewer than three people falls back to
    // the signed-in one.
    const std::string locked =
        people.people.size() > 2 ? people.people[2].userName : people.signedIn().userName;
    for (int index = 0; index < 28; ++index) {
        const DemoPerson &person =
            people.people[std::size_t(index) % std::min<std::size_t>(people.people.size(), 5)];
        std::string status = "0";
        std::string message = "登录成功";
        std::string user = person.userName;
        // The second row holds the lockout and replaces the user that the cycle chose.
        if (index == 1) {
            user = locked;
            status = "1";
            message = "密码输入错误5次，帐户锁定10分钟";
        } else if (index % 5 == 3) {
            // Indexes 3, 8, 13, 18 and 23 are failed attempts. The count in the message stays
            // between 1 and 4, below the five that the lockout row speaks of: index 3 gives 1 + 3
            // = 4, index 8 gives 1.
            status = "1";
            message = "密码输入错误" + std::to_string(1 + index % 4) + "次";
        } else if (index % 9 == 7) {
            // Indexes 7, 16 and 25 are sign-outs. They keep status "0", because leaving is no
            // failure.
            message = "退出成功";
        }
        // One flag sets the client key, device type, system and browser together, so a row cannot
        // show a phone with a desktop browser. The keys "app" and "pc" are also those of the
        // seeded clients.
        const bool phone = index % 4 == 2;
        seed.loginLogs.push_back(OrderedJson{{"infoId", id - index},
                                             {"tenantId", people.tenantId},
                                             {"userName", user},
                                             {"clientKey", phone ? "app" : "pc"},
                                             {"deviceType", phone ? "android" : "pc"},
                                             {"ipaddr", "192.168.10." + std::to_string(40 + index % 9)},
                                             {"loginLocation", "内网IP"},
                                             {"os", phone ? "Android 14" : "Windows 10"},
                                             {"browser", phone ? "App" : "Chrome 120"},
                                             {"status", status},
                                             {"msg", message},
                                             {"loginTime", toolsMoment(index)}});
    }
}

void addToolsClients(SystemToolsRoutesSeed &seed, bool av)
{
    // Most of the parameters are strings, so two arguments in the wrong order would still compile;
    // keep to the order id, client id, key, secret, grants, device, the two timeouts, status.
    const auto client = [](const std::string &id, const std::string &clientId, const std::string &key,
                           const std::string &secret, OrderedJson grants, const std::string &device,
                           long long active, long long timeout, const std::string &status) {
        return OrderedJson{{"id", id},
                           {"clientId", clientId},
                           {"clientKey", key},
                           {"clientSecret", secret},
                           {"grantTypeList", std::move(grants)},
                           {"deviceType", device},
                           {"activeTimeout", active},
                           {"timeout", timeout},
                           {"status", status}};
    };
    // The tag goes into the secrets, so they differ between the tenants although the ids, client
    // ids and keys are the same in both.
    const std::string tag = av ? "av" : "fa";
    // The third client has status "1" and the others "0", so both states appear in the list.
    seed.clients = {
        client("1", "e5cd7e4891bf95d1d19206ce24a7b32e", "pc", tag + "-pc-7f3a91",
               OrderedJson::array({"password", "social"}), "pc", 1800, 604800, "0"),
        client("2", "428a8310cd442757ae699df5d894f051", "app", tag + "-app-2c81d4",
               OrderedJson::array({"password", "sms"}), "android", 1800, 604800, "0"),
        client("3", "ae3f1a7a1bd60c0a4b6d7e0c1f9d2b31", "xcx", tag + "-xcx-91b0e2",
               OrderedJson::array({"xcx"}), "xcx", 1800, 604800, "1"),
        // Written by an older back office: a grant type no dictionary entry names any more.
        client("4", "7b0f9c2d41e84a6f93c5d8e2a1b7f640", "kiosk", tag + "-kiosk-55e0c7",
               OrderedJson::array({"password", "face_scan"}), "pc", 600, 86400, "0"),
    };
    // Leaves the seeded ids 1 to 4 well behind.
    seed.nextId = 101;
}

void addToolsPushRecords(SystemToolsRoutesSeed &seed, const DemoTenantPeople &people, bool av)
{
    // The six sends cover the statuses success, failed, pending and skipped. Fifteen rows are made
    // from them, so the list goes round twice and then takes the first three again.
    const std::vector<std::tuple<const char *, const char *, const char *>> sends{
        {"workflow_wait", "success", "您有一条新的待办"},
        {"workflow_copy", "success", "审批抄送提醒"},
        {"erp_warning", "failed", "项目预警"},
        {"app_work_notice", "pending", "工作通知"},
        {"workflow_wait", "skipped", "您有一条新的待办"},
        {"erp_warning", "success", "库存预警"},
    };
    long long id = av ? 72000 : 71000;
    for (int index = 0; index < 15; ++index) {
        const auto &[scene, status, title] = sends[std::size_t(index) % sends.size()];
        const DemoPerson &person =
            people.people[std::size_t(index) % std::min<std::size_t>(people.people.size(), 4)];
        // Platform and model follow the same flag and therefore fit each other; one device in
        // three is an iOS one.
        const bool ios = index % 3 == 1;
        const std::string created = toolsMoment(index);
        // The tuple holds plain character pointers. Wrapping one in std::string compares the text;
        // comparing the pointers would not.
        const bool pending = std::string(status) == "pending";
        const bool failed = std::string(status) == "failed";
        // The status decides the times and reasons. A pending push has neither a send nor a finish
        // time, a failed one was sent but has no finish time, and success and skipped have both. A
        // skipped push gives a reason without a provider error code. The push id is text, unlike
        // the numeric ids of the two logs.
        seed.pushRecords.push_back(
            OrderedJson{{"pushId", std::to_string(id - index)},
                        {"userId", person.userId},
                        {"userName", person.nickName},
                        {"devicePlatform", ios ? "ios" : "android"},
                        {"deviceModel", ios ? "iPhone 15" : "HUAWEI Mate 60"},
                        {"deviceAppVersion", "2.6." + std::to_string(index % 4)},
                        {"deviceBindStatus", "0"},
                        {"notifyPermissionEnabled", index % 7 == 5 ? "0" : "1"},
                        {"provider", "jpush"},
                        {"accountType", "sys_user"},
                        {"sourceType", scene},
                        {"scene", scene},
                        {"sendStatus", status},
                        {"targetType", scene},
                        {"title", title},
                        {"content", std::string(av ? "演出项目" : "厂区项目") + "有一条新的消息，请及时处理"},
                        {"providerErrorCode", failed ? "1011" : ""},
                        {"failReason", failed                             ? "设备未注册推送服务"
                                       : std::string(status) == "skipped" ? "用户关闭了通知"
                                                                          : ""},
                        {"sendTime", pending ? "" : created},
                        {"finishTime", pending || failed ? "" : created},
                        {"createTime", created}});
    }
}

// The tenant's stored files, of several types, each with bytes that open as their type says.
void addToolsFiles(SystemToolsRoutesSeed &seed, FileRoutesState &files, const DemoTenantPeople &people,
                   bool av)
{
    // One workbook serves as the content of the spreadsheet in either tenant's list.
    const std::string sheet = ServiceWorkbook::of({"物料", "数量"}, {{"钢筋", "12"}, {"水泥", "40"}});
    const auto sample = [](const std::string &name) { return sampleFileNamed(name); };
    struct Entry
    {
        std::string name;
        std::string type;
        std::string content;
    };
    // The pictures take their type from the sample itself, so type and bytes agree; the other
    // entries state theirs. Each name needs an extension, which is split off below.
    const std::vector<Entry> entries = av ? std::vector<Entry>{
        {"跨年演唱会舞台图.png", sample("跨年演唱会舞台图.png").contentType, sample("跨年演唱会舞台图.png").content},
        {"设备租赁合同.pdf", "application/pdf", sample("设备租赁合同.pdf").content},
        {"巡演报价单.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", sheet},
        {"灯光点位说明.txt", "text/plain", "主舞台灯光 24 点位，侧台 8 点位。\n"},
        {"现场照片.jpg", sample("现场照片.jpg").contentType, sample("现场照片.jpg").content},
        {"人员名单.csv", "text/csv", "姓名,岗位\n陈明,灯光\n"},
    } : std::vector<Entry>{
        {"二号厂房平面图.png", sample("二号厂房平面图.png").contentType, sample("二号厂房平面图.png").content},
        {"施工合同.pdf", "application/pdf", sample("施工合同.pdf").content},
        {"材料清单.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", sheet},
        {"验收说明.txt", "text/plain", "二号厂房基础验收合格。\n"},
        {"现场照片.jpg", sample("现场照片.jpg").contentType, sample("现场照片.jpg").content},
        {"班组名单.csv", "text/csv", "姓名,班组\n王强,钢筋班\n"},
    };
    // Both tenants' files go into the same store, so the bases must differ to keep the ids apart.
    // The index is appended as text, giving 1799100000000000100 for the first file. A number of
    // that size exceeds what a double holds exactly, so the ids stay strings.
    const std::string base = av ? "1799200000000000" : "1799100000000000";
    // The bytes go into the shared store and the descriptive columns into the tenant's seed. The
    // common `ossId` ties the two together, so an entry has to be written to both.
    files.change([&](FileSeed &stored) {
        for (std::size_t index = 0; index < entries.size(); ++index) {
            const Entry &entry = entries[index];
            const std::string ossId = base + std::to_string(100 + index);
            stored.files.push_back(StoredFile{ossId, entry.name, entry.type, entry.content});
            const std::size_t dot = entry.name.rfind('.');
            // The suffix keeps its dot, as in ".png". For a name without a dot, rfind() would
            // return npos and substr() would throw.
            const std::string suffix = entry.name.substr(dot);
            const DemoPerson &person = people.people[index % std::min<std::size_t>(people.people.size(), 3)];
            // The stored name is built from the id and the suffix, while the uploaded name is kept
            // separately. Steps of four in the moment index spread the files over several days:
            // the second file gets index 4, which is 17 December.
            seed.fileDetails[ossId] = OrderedJson{{"fileName", ossId + suffix},
                                                  {"originalName", entry.name},
                                                  {"fileSuffix", suffix},
                                                  {"createTime", toolsMoment(int(index) * 4)},
                                                  {"createByName", person.nickName},
                                                  {"service", index % 3 == 2 ? "aliyun" : "minio"}};
        }
    });
    seed.uploader = people.signedIn().nickName;
}

// Returns the tenant's seed and, as a side effect, adds the tenant's files to `files`. Call it
// once per tenant and store, because a second call would append the same ids again.
SystemToolsRoutesSeed demoTools(bool av, FileRoutesState &files)
{
    const DemoTenantPeople &people = demoPeople(av);
    SystemToolsRoutesSeed seed;
    addToolsOperationLogs(seed, people, av);
    addToolsLoginLogs(seed, people, av);
    addToolsClients(seed, av);
    addToolsPushRecords(seed, people, av);
    addToolsFiles(seed, files, people, av);
    return seed;
}

// Operation logs, login logs, stored files, API clients and push records of both tenants under 系统管理,
// each answered from the tenant that signed in; the stored files are the object storage's, so what is
// uploaded here is listed and downloads, and what another page uploads is listed too.
const DemoRouteRegistration systemToolsRoutesRegistration("system_tools", [](DemoContext &context) {
    // The dictionaries go into the tenant's seed at this stage, ahead of the directory routes,
    // which copy that seed's dictionaries at the Overrides stage.
    context.tenant->change([](TenantSeed &seed) {
        addDemoMenuEntries(seed.routers, "/system", "系统管理",
                           OrderedJson::array({demoMenu("operlog", "操作日志", "monitor/operlog/index"),
                                               demoMenu("logininfor", "登录日志", "monitor/logininfor/index"),
                                               demoMenu("oss", "文件管理", "system/oss/index"),
                                               demoMenu("client", "客户端管理", "system/client/index"),
                                               demoMenu("appPush", "推送发送记录", "system/appPush/index")}));
        addSystemToolsDictionaries(seed.dictionaries);
    });
    // Uses the store in the shared context if there is one, so that files from other pages are in
    // it; otherwise the tools work on a new, empty one.
    std::shared_ptr<FileRoutesState> files = context.shared->files;
    if (!files) {
        files = std::make_shared<FileRoutesState>(FileSeed());
    }
    // Two states over one store: logs, clients and push records are separate for each tenant,
    // while the file contents lie together and are told apart by id.
    auto factory = std::make_shared<SystemToolsRouteState>(demoTools(false, *files), files);
    auto av = std::make_shared<SystemToolsRouteState>(demoTools(true, *files), files);
    // The client names no system or browser of its own, so the service has none to write.
    const auto recordIn = [](SystemToolsRouteState &tools, bool avTenant, const std::string &userName,
                             bool succeeded, const std::string &message, const std::string &address) {
        // Finding the highest id and inserting the row are done within one change call, on the
        // same seed.
        tools.change([&](SystemToolsRoutesSeed &seed) {
            long long next = 0;
            for (const OrderedJson &row : seed.loginLogs) {
                // The default is written 0LL so that value() yields a long long; with a plain 0 it
                // would yield an int and std::max would not compile. An empty log leaves `next` at
                // 0, so its first row gets id 1.
                next = std::max(next, row.value("infoId", 0LL));
            }
            // Inserted at the front, as the seeded rows are newest first as well. The first
            // sign-in after the start gets 61001 or 62001.
            seed.loginLogs.insert(
                seed.loginLogs.begin(),
                OrderedJson{{"infoId", next + 1},
                            {"tenantId", demoPeople(avTenant).tenantId},
                            {"userName", userName},
                            {"clientKey", "pc"},
                            {"deviceType", "pc"},
                            {"ipaddr", address.empty() ? "127.0.0.1" : address},
                            {"loginLocation", "内网IP"},
                            {"os", "未知"},
                            {"browser", "未知"},
                            {"status", succeeded ? "0" : "1"},
                            {"msg", message.empty() ? (succeeded ? "登录成功" : "登录失败") : message},
                            {"loginTime", demoNow()}});
        });
    };
    // A callback in the shared context, so that a sign-in can be logged without access to these
    // states. It owns shared pointers to both and picks the tenant by the flag it is given.
    context.shared->recordSignIn = [factory, av, recordIn](bool avTenant, const std::string &userName,
                                                           bool succeeded, const std::string &message,
                                                           const std::string &address) {
        recordIn(avTenant ? *av : *factory, avTenant, userName, succeeded, message, address);
    };
    // The observer and the routes share this lookup, so a request is logged in the same tenant
    // that answers it.
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    // Every write of a signed-in user is logged in the user's tenant, the newest first, as the
    // service's operation log does.
    context.service.observe([tokens, factory, av, prefix = context.prefix](const ServiceRequest &request,
                                                                           const ServiceReply &reply) {
        // Reads leave here, before any reply is parsed. The exception is the unlocking that
        // operationType() also accepts by GET; the path fragment has to be the same in both
        // places.
        if (request.method == "GET" && request.path.find("/logininfor/unlock/") == std::string::npos) {
            return;
        }
        const bool avTenant = tokens->isAv(request);
        // The row is completed before the log is touched; the change below only numbers and
        // inserts it.
        std::optional<OrderedJson> row = operationRow(request, reply, prefix, avTenant);
        if (!row) {
            return;
        }
        (avTenant ? *av : *factory).change([&row](SystemToolsRoutesSeed &seed) {
            // Numbers like the sign-in log: one above the highest id kept, or 1 when the log is
            // empty. The highest is searched for and not read from the first row, so the numbering
            // does not rely on the order.
            long long next = 0;
            for (const OrderedJson &kept : seed.operationLogs) {
                next = std::max(next, kept.value("operId", 0LL));
            }
            (*row)["operId"] = next + 1;
            // The id is set before this point because the row is moved from here and must not be
            // read afterwards.
            seed.operationLogs.insert(seed.operationLogs.begin(), std::move(*row));
        });
    });
    // The routes work on the same state objects that the observer and the sign-in callback write
    // to, so a new log row is there for the next request.
    installSystemToolsRoutes(
        context.service,
        [tokens, factory, av](const ServiceRequest &request) { return tokens->isAv(request) ? av : factory; },
        context.prefix);
});

} // namespace
