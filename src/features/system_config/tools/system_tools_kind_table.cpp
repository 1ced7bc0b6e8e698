/*
 * Maps each system tools kind to the fixed strings its requests and its page are built from. Most
 * functions are a plain switch over the kind, while listRoute(), defaultSort() and filterKeys()
 * are derived from the others, so an edit to a base route, a filter list or a sort list carries
 * over to them. Results are built anew on each call, in the order written here, and that order
 * matters: the first sort field becomes the default.
 */
#include "features/system_config/tools/system_tools_kind_table.h"

namespace SystemToolsKindTable {

namespace {

// Reads both halves as UTF-8, which the Chinese titles need. The first half is the key, the second
// the title.
Entries entriesOf(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    Entries entries;
    for (const auto &[key, value] : pairs) {
        entries.append({QString::fromUtf8(key), QString::fromUtf8(value)});
    }
    return entries;
}

} // namespace

QString label(SystemToolsKind kind)
{
    // There is no default label, here or in the switches below, so a compiler with switch warnings
    // on can point out a kind that was forgotten. The return after the switch serves values
    // outside the enumeration.
    switch (kind) {
    case SystemToolsKind::operationLogs:
        return QStringLiteral("操作日志");
    case SystemToolsKind::loginLogs:
        return QStringLiteral("登录日志");
    case SystemToolsKind::files:
        return QStringLiteral("文件管理");
    case SystemToolsKind::clients:
        return QStringLiteral("客户端管理");
    case SystemToolsKind::pushRecords:
        return QStringLiteral("推送发送记录");
    }
    return QString();
}

// The routes have no trailing slash, because listRoute() appends its part with a leading one.
QString base(SystemToolsKind kind)
{
    switch (kind) {
    case SystemToolsKind::operationLogs:
        return QStringLiteral("/monitor/operlog");
    case SystemToolsKind::loginLogs:
        return QStringLiteral("/monitor/logininfor");
    case SystemToolsKind::files:
        return QStringLiteral("/resource/oss");
    case SystemToolsKind::clients:
        return QStringLiteral("/system/client");
    case SystemToolsKind::pushRecords:
        return QStringLiteral("/system/app-push/send");
    }
    return QString();
}

// None of these keys appears in columns(), so a record's id has no table column of its own.
QString idKey(SystemToolsKind kind)
{
    switch (kind) {
    case SystemToolsKind::operationLogs:
        return QStringLiteral("operId");
    case SystemToolsKind::loginLogs:
        return QStringLiteral("infoId");
    case SystemToolsKind::files:
        return QStringLiteral("ossId");
    case SystemToolsKind::clients:
        return QStringLiteral("id");
    case SystemToolsKind::pushRecords:
        return QStringLiteral("pushId");
    }
    return QString();
}

QString listRoute(SystemToolsKind kind)
{
    // Login logs give "/monitor/logininfor/list", push records "/system/app-push/send/page".
    return base(kind) +
           (kind == SystemToolsKind::pushRecords ? QStringLiteral("/page") : QStringLiteral("/list"));
}

// The same key can carry another title in another kind: "status" has three different ones, and
// "title" is the system module in operation logs but the message title in push records. A title
// must therefore be looked up together with its kind.
Entries columns(SystemToolsKind kind)
{
    switch (kind) {
    case SystemToolsKind::operationLogs:
        return entriesOf({{"title", "系统模块"},
                          {"businessType", "操作类型"},
                          {"operName", "操作人员"},
                          {"deptName", "部门"},
                          {"operIp", "操作地址"},
                          {"status", "操作状态"},
                          {"operTime", "操作时间"},
                          {"costTime", "耗时（毫秒）"}});
    case SystemToolsKind::loginLogs:
        return entriesOf({{"userName", "用户名称"},
                          {"clientKey", "客户端"},
                          {"deviceType", "设备类型"},
                          {"ipaddr", "登录地址"},
                          {"loginLocation", "登录地点"},
                          {"os", "操作系统"},
                          {"browser", "浏览器"},
                          {"status", "登录状态"},
                          {"msg", "描述"},
                          {"loginTime", "访问时间"}});
    case SystemToolsKind::files:
        return entriesOf({{"fileName", "文件名"},
                          {"originalName", "原名"},
                          {"fileSuffix", "文件后缀"},
                          {"createTime", "创建时间"},
                          {"createByName", "上传人"},
                          {"service", "服务商"}});
    case SystemToolsKind::clients:
        return entriesOf({{"clientKey", "客户端 Key"},
                          {"clientSecret", "客户端密钥"},
                          {"grantTypeList", "授权类型"},
                          {"deviceType", "设备类型"},
                          {"activeTimeout", "Token 活跃超时"},
                          {"timeout", "Token 固定超时"},
                          {"status", "状态"}});
    case SystemToolsKind::pushRecords:
        return entriesOf({{"userName", "接收用户"},
                          {"devicePlatform", "设备平台"},
                          {"deviceModel", "设备型号"},
                          {"scene", "推送场景"},
                          {"sendStatus", "发送状态"},
                          {"targetType", "跳转类型"},
                          {"title", "标题"},
                          {"sendTime", "发送时间"},
                          {"finishTime", "完成时间"}});
    }
    return {};
}

// Each key here is also a column of the same kind, with the same title; that holds for
// selectFilters() too. A renamed key has to be changed in both places.
Entries textFilters(SystemToolsKind kind)
{
    switch (kind) {
    case SystemToolsKind::operationLogs:
        return entriesOf({{"operIp", "操作地址"}, {"title", "系统模块"}, {"operName", "操作人员"}});
    case SystemToolsKind::loginLogs:
        return entriesOf({{"ipaddr", "登录地址"}, {"userName", "用户名称"}});
    case SystemToolsKind::files:
        return entriesOf({{"fileName", "文件名"},
                          {"originalName", "原名"},
                          {"fileSuffix", "文件后缀"},
                          {"service", "服务商"}});
    case SystemToolsKind::clients:
        return entriesOf({{"clientKey", "客户端 Key"}});
    case SystemToolsKind::pushRecords:
        // Push records are filtered by selects and dates alone.
        return {};
    }
    return {};
}

Entries selectFilters(SystemToolsKind kind)
{
    switch (kind) {
    case SystemToolsKind::operationLogs:
        return entriesOf({{"businessType", "操作类型"}, {"status", "操作状态"}});
    case SystemToolsKind::loginLogs:
        return entriesOf({{"status", "登录状态"}});
    case SystemToolsKind::files:
        // Files are the reverse of push records: text filters and dates, but no selects.
        return {};
    case SystemToolsKind::clients:
        return entriesOf({{"status", "状态"}});
    case SystemToolsKind::pushRecords:
        return entriesOf({{"scene", "推送场景"}, {"sendStatus", "发送状态"}, {"targetType", "跳转类型"}});
    }
    return {};
}

// Moving another field to the front changes the default sort of the kind, since defaultSort()
// takes the first entry.
Entries sortFields(SystemToolsKind kind)
{
    switch (kind) {
    case SystemToolsKind::operationLogs:
        // The title of costTime leaves out the unit that its column title shows.
        return entriesOf({{"operTime", "操作时间"}, {"operName", "操作人员"}, {"costTime", "耗时"}});
    case SystemToolsKind::loginLogs:
        return entriesOf({{"loginTime", "访问时间"}, {"userName", "用户名称"}});
    case SystemToolsKind::files:
        return entriesOf({{"createTime", "创建时间"}, {"service", "服务商"}});
    case SystemToolsKind::clients:
    // An empty list here also empties defaultSort() and takes the two sort keys out of
    // filterKeys().
    case SystemToolsKind::pushRecords:
        return {};
    }
    return {};
}

Entries defaultSort(SystemToolsKind kind)
{
    const Entries fields = sortFields(kind);
    // Must come before first(), which may not be called on an empty list.
    if (fields.isEmpty()) {
        return {};
    }
    // For login logs this gives orderByColumn = "loginTime" and isAsc = "descending"; isAsc
    // carries a word, not a boolean.
    return {{orderByColumn, fields.first().first}, {isAsc, descending}};
}

// Both logs share "sys_common_status" for their status, while clients use "sys_normal_disable".
// Push records name no dictionary here although they have three select filters.
QStringList dictionaries(SystemToolsKind kind)
{
    switch (kind) {
    case SystemToolsKind::operationLogs:
        return {QStringLiteral("sys_oper_type"), QStringLiteral("sys_common_status")};
    case SystemToolsKind::loginLogs:
        return {QStringLiteral("sys_device_type"), QStringLiteral("sys_common_status")};
    case SystemToolsKind::clients:
        return {QStringLiteral("sys_grant_type"), QStringLiteral("sys_device_type"),
                QStringLiteral("sys_normal_disable")};
    case SystemToolsKind::files:
    case SystemToolsKind::pushRecords:
        return {};
    }
    return {};
}

std::optional<DateKeys> dateKeys(SystemToolsKind kind)
{
    // No value, rather than empty strings, lets filterKeys() leave both date keys out.
    if (kind == SystemToolsKind::clients) {
        return std::nullopt;
    }
    // Files differ in the suffix: they give "params[beginCreateTime]" and "params[endCreateTime]",
    // the other dated kinds "params[beginTime]" and "params[endTime]".
    const QString suffix =
        kind == SystemToolsKind::files ? QStringLiteral("CreateTime") : QStringLiteral("Time");
    return DateKeys{QStringLiteral("params[begin") + suffix + QLatin1Char(']'),
                    QStringLiteral("params[end") + suffix + QLatin1Char(']')};
}

// Joins the tables in a fixed order: text filters, selects, dates, sort. Login logs give ipaddr,
// userName, status, params[beginTime], params[endTime], orderByColumn, isAsc; clients, with
// neither dates nor sort fields, give just clientKey and status. No kind has a key in both filter
// tables, so none comes up twice.
QStringList filterKeys(SystemToolsKind kind)
{
    QStringList keys;
    for (const Entry &entry : textFilters(kind)) {
        keys.append(entry.first);
    }
    for (const Entry &entry : selectFilters(kind)) {
        keys.append(entry.first);
    }
    if (const std::optional<DateKeys> dates = dateKeys(kind)) {
        keys << dates->begin << dates->end;
    }
    // Push records stop before this step with five keys: three selects and two dates.
    if (!sortFields(kind).isEmpty()) {
        keys << orderByColumn << isAsc;
    }
    return keys;
}

// No key here repeats a column of its kind, so a detail that lists the columns first and these
// after them shows no field twice. Keep that in mind when moving a field between the two tables.
Entries detailExtras(SystemToolsKind kind)
{
    if (kind == SystemToolsKind::operationLogs) {
        return entriesOf({{"operLocation", "操作地点"},
                          {"requestMethod", "请求方式"},
                          {"method", "操作方法"},
                          {"errorMsg", "异常信息"}});
    }
    if (kind == SystemToolsKind::pushRecords) {
        return entriesOf({{"provider", "推送服务"},
                          {"accountType", "账号类型"},
                          {"sourceType", "来源类型"},
                          {"deviceAppVersion", "应用版本"},
                          {"deviceBindStatus", "设备绑定状态"},
                          {"notifyPermissionEnabled", "通知权限"},
                          {"content", "推送内容"},
                          {"providerErrorCode", "服务商错误码"},
                          {"failReason", "失败原因"},
                          {"createTime", "创建时间"}});
    }
    // Login logs, files and clients have no extra fields.
    return {};
}

} // namespace SystemToolsKindTable
