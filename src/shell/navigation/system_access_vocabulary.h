#pragma once

#include <QtCore/QString>

// The action vocabularies of the administration pages, which the shell's gates translate into
// feature actions.

enum class SystemMenuAction
{
    read,
    create,
    edit,
    delete_, // a keyword in C++
};

enum class SystemToolsKind
{
    operationLogs,
    loginLogs,
    files,
    clients,
    pushRecords
};

enum class SystemToolsAction
{
    read,
    detail,
    create,
    edit,
    delete_,
    clean,
    export_, // a keyword in C++
    unlock,
    upload,
    download
};

enum class SystemDirectoryKind
{
    departments,
    posts,
    dictionaryTypes,
    dictionaryData,
    notices
};

enum class SystemDirectoryAction
{
    read,
    create,
    edit,
    delete_,
    export_
};

enum class SystemAccessKind
{
    users,
    roles
};

enum class SystemAccessAction
{
    read,
    create,
    edit,
    delete_,
    export_,
    resetPassword,
    importUsers
};

namespace SystemToolsKinds {
// Whether the kind's page offers the action at all.
bool supports(SystemToolsKind kind, SystemToolsAction action);
QString featureCode(SystemToolsKind kind);
} // namespace SystemToolsKinds

namespace SystemDirectoryKinds {
QString title(SystemDirectoryKind kind);
// The route segment under "/system/".
QString routeSegment(SystemDirectoryKind kind);
QString idKey(SystemDirectoryKind kind);
QString featureCode(SystemDirectoryKind kind);
} // namespace SystemDirectoryKinds
