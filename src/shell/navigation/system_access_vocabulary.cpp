/*
 * Answers fixed questions about the system administration pages by switching over their enums:
 * which actions a tools kind offers, and which codes, titles, route segments and id keys belong to
 * a kind. The functions share no state and do not call each other, so any order of calls works. No
 * switch has a default label, so a compiler that warns about unhandled enumerators points at the
 * places a new kind must be added.
 */
#include "shell/navigation/system_access_vocabulary.h"

namespace SystemToolsKinds {

// Switches on the action first, so each case lists the kinds offering it: clients with export_
// gives true, files with export_ gives false. The caller's rights play no part in the answer.
bool supports(SystemToolsKind kind, SystemToolsAction action)
{
    using K = SystemToolsKind;
    using A = SystemToolsAction;
    switch (action) {
    case A::read:
        return true;
    case A::detail:
        return kind == K::operationLogs || kind == K::pushRecords;
    case A::create:
    case A::edit:
        return kind == K::clients;
    case A::delete_:
        // An exclusion, unlike the lists around it: a kind added to the enum offers delete at
        // once, while clean or export_ must name it.
        return kind != K::pushRecords;
    case A::clean:
        return kind == K::operationLogs || kind == K::loginLogs;
    case A::export_:
        return kind == K::operationLogs || kind == K::loginLogs || kind == K::clients;
    case A::unlock:
        return kind == K::loginLogs;
    case A::upload:
    case A::download:
        return kind == K::files;
    }
    // Reached only by a value outside the enumerators, which thus counts as not offered.
    return false;
}

QString featureCode(SystemToolsKind kind)
{
    switch (kind) {
    case SystemToolsKind::operationLogs:
        return QStringLiteral("system_operation_logs");
    case SystemToolsKind::loginLogs:
        return QStringLiteral("system_login_logs");
    case SystemToolsKind::files:
        return QStringLiteral("system_file_management");
    case SystemToolsKind::clients:
        return QStringLiteral("system_client_management");
    case SystemToolsKind::pushRecords:
        return QStringLiteral("system_push_send_records");
    }
    return QString();
}

} // namespace SystemToolsKinds

namespace SystemDirectoryKinds {

QString title(SystemDirectoryKind kind)
{
    switch (kind) {
    case SystemDirectoryKind::departments:
        return QStringLiteral("部门管理");
    case SystemDirectoryKind::posts:
        return QStringLiteral("岗位管理");
    case SystemDirectoryKind::dictionaryTypes:
        return QStringLiteral("字典管理");
    case SystemDirectoryKind::dictionaryData:
        return QStringLiteral("字典数据");
    case SystemDirectoryKind::notices:
        return QStringLiteral("通知公告");
    }
    return QString();
}

// The dictionary segments contain a slash, so dictionaryTypes leads to "/system/dict/type"; code
// splitting a route at slashes sees two parts there.
QString routeSegment(SystemDirectoryKind kind)
{
    switch (kind) {
    case SystemDirectoryKind::departments:
        return QStringLiteral("dept");
    case SystemDirectoryKind::posts:
        return QStringLiteral("post");
    case SystemDirectoryKind::dictionaryTypes:
        return QStringLiteral("dict/type");
    case SystemDirectoryKind::dictionaryData:
        return QStringLiteral("dict/data");
    case SystemDirectoryKind::notices:
        return QStringLiteral("notice");
    }
    return QString();
}

QString idKey(SystemDirectoryKind kind)
{
    switch (kind) {
    case SystemDirectoryKind::departments:
        return QStringLiteral("deptId");
    case SystemDirectoryKind::posts:
        return QStringLiteral("postId");
    case SystemDirectoryKind::dictionaryTypes:
        return QStringLiteral("dictId");
    case SystemDirectoryKind::dictionaryData:
        return QStringLiteral("dictCode");
    case SystemDirectoryKind::notices:
        return QStringLiteral("noticeId");
    }
    return QString();
}

QString featureCode(SystemDirectoryKind kind)
{
    switch (kind) {
    case SystemDirectoryKind::departments:
        return QStringLiteral("system_department_management");
    case SystemDirectoryKind::posts:
        return QStringLiteral("system_post_management");
    // Both dictionary kinds share one code, so a right to it cannot tell types from data.
    case SystemDirectoryKind::dictionaryTypes:
    case SystemDirectoryKind::dictionaryData:
        return QStringLiteral("system_dictionary_management");
    case SystemDirectoryKind::notices:
        return QStringLiteral("system_notice_management");
    }
    return QString();
}

} // namespace SystemDirectoryKinds
