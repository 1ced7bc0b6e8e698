/*
 * Builds the XML text of a toast and, on the way back, finds a payload among launch arguments. The
 * payload is opaque to both: xml escapes it into the launch attribute, and launchPayload returns
 * the argument behind the flag unchanged.
 */
#include "platform/toast_notification_content.h"

namespace ToastNotificationContent {

namespace {

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        default:
            // XML 1.0 has no form for the other control characters: they are left out.
            if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
                c != QLatin1Char('\r')) {
                break;
            }
            out += c;
        }
    }
    return out;
}

} // namespace

QString xml(const QString &title, const QString &body, const QString &payload)
{
    // Each template string takes a single arg call, so a %1 inside the payload or a line stays as
    // it is and is not substituted again.
    QString out =
        QStringLiteral("<toast launch=\"%1\" duration=\"short\"><visual><binding template=\"ToastGeneric\">")
            .arg(escaped(payload));
    for (const QString &line : {title, body, QStringLiteral("消息中心")}) {
        out += QStringLiteral("<text>%1</text>").arg(escaped(line));
    }
    out += QLatin1String("</binding></visual></toast>");
    return out;
}

std::optional<QString> launchPayload(const QStringList &arguments)
{
    const qsizetype flag = arguments.indexOf(QString::fromLatin1(launchFlag));
    // A flag in last place has no payload: at index 2 of 3 arguments, 3 >= 3 gives nullopt.
    if (flag < 0 || flag + 1 >= arguments.size()) {
        return std::nullopt;
    }
    return arguments.at(flag + 1);
}

} // namespace ToastNotificationContent
