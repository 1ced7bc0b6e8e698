#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// What a Windows toast carries, as plain text: the toast's XML and the payload the shell hands back
// as a launch argument when a toast starts the application.
namespace ToastNotificationContent {

// The argument after which the shell passes a launching toast's payload.
inline constexpr auto launchFlag = "--notification-payload";

// The generic template with three text lines (title, body, "消息中心"); the payload is the toast's
// launch attribute. Every text is escaped, so the service's texts stay text, never markup.
QString xml(const QString &title, const QString &body, const QString &payload);

// The payload after the launch flag, if the arguments hold one.
std::optional<QString> launchPayload(const QStringList &arguments);

} // namespace ToastNotificationContent
