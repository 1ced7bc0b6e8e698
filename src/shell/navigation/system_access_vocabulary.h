#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <functional>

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

// Every action of each vocabulary, in its order.
template <typename Action>
struct SystemActionOrder;
template <>
struct SystemActionOrder<SystemMenuAction>
{
    using A = SystemMenuAction;
    static constexpr std::array values{A::read, A::create, A::edit, A::delete_};
};
template <>
struct SystemActionOrder<SystemToolsAction>
{
    using A = SystemToolsAction;
    static constexpr std::array values{A::read,  A::detail,  A::create, A::edit,   A::delete_,
                                       A::clean, A::export_, A::unlock, A::upload, A::download};
};
template <>
struct SystemActionOrder<SystemDirectoryAction>
{
    using A = SystemDirectoryAction;
    static constexpr std::array values{A::read, A::create, A::edit, A::delete_, A::export_};
};
template <>
struct SystemActionOrder<SystemAccessAction>
{
    using A = SystemAccessAction;
    static constexpr std::array values{A::read,    A::create,        A::edit,       A::delete_,
                                       A::export_, A::resetPassword, A::importUsers};
};

// The signature of an administration page's rights: the check's answer for every action of its
// vocabulary, in order, as "true" or "false" joined by ","; a page whose signature changed checks its
// rights again. Without a check every answer is "false". The first form asks the given actions only,
// in their order.
template <typename Action, std::size_t count>
QString systemActionSignature(const std::array<Action, count> &actions,
                              const std::function<bool(Action)> &allowed)
{
    QStringList answers;
    for (const Action action : actions) {
        answers << (allowed && allowed(action) ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return answers.join(QLatin1Char(','));
}
template <typename Action>
QString systemActionSignature(const std::function<bool(Action)> &allowed)
{
    return systemActionSignature(SystemActionOrder<Action>::values, allowed);
}
