/*
 * Turns JSON rows and client form values into text by key, and builds the request body for a
 * client. Rows and forms both look values up through toolsRecordText, which hands them to
 * SystemToolsRecord::textOf, so a value reads the same in either. A row takes its identity once,
 * in its constructor, and fails there if it has none. A form may hold incomplete input for as long
 * as it is edited; toJson checks it and throws instead of returning a partial body.
 */
#include "features/system_config/tools/system_tools_record.h"

#include "core/errors.h"
#include "features/system_config/tools/system_tools_kind_table.h"
#include "features/system_records/system_access_records.h"

#include <limits>

namespace {

QString toolsRecordText(const Json &values, const QString &key)
{
    const std::string name = key.toStdString();
    return values.is_object() && values.contains(name) ? SystemToolsRecord::textOf(values[name]) : QString();
}

// A time-out typed by the user: blanks around it allowed, an optional sign, decimal digits only, within
// the range of a 32-bit integer (what the service stores).
std::optional<qint64> toolsTimeout(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype at = 0;
    if (at < trimmed.size() && (trimmed.at(at) == QLatin1Char('+') || trimmed.at(at) == QLatin1Char('-'))) {
        ++at;
    }
    if (at == trimmed.size()) {
        return std::nullopt;
    }
    for (qsizetype digit = at; digit < trimmed.size(); ++digit) {
        // Compared with the ASCII digits themselves, so digits of other scripts are refused here.
        if (trimmed.at(digit) < QLatin1Char('0') || trimmed.at(digit) > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    // The largest 32-bit value, 2147483647, has ten digits, so a longer text is refused before
    // conversion and toLongLong cannot overflow. Leading zeros count: "00000000015" has eleven
    // digits and is refused.
    if (trimmed.size() - at > 10) {
        return std::nullopt;
    }
    const qint64 value = trimmed.toLongLong();
    // Ten digits can still be too large: 9999999999 gets this far and is refused, while
    // -2147483648 is accepted.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

SystemToolsRecord::SystemToolsRecord(SystemToolsKind kind, Json values)
    : m_kind(kind)
    , m_values(std::move(values))
{
    // Reads m_values, not the parameter, which has already been moved from.
    m_id = toolsRecordText(m_values, SystemToolsKindTable::idKey(kind));
    if (m_id.isEmpty()) {
        throw FormatError(QStringLiteral("记录缺少身份"));
    }
}

QString SystemToolsRecord::text(const QString &key) const
{
    return toolsRecordText(m_values, key);
}

Json SystemToolsRecord::value(const QString &key) const
{
    const std::string name = key.toStdString();
    return m_values.is_object() && m_values.contains(name) ? m_values[name] : Json();
}

QString SystemToolsRecord::textOf(const Json &value)
{
    if (!value.is_array()) {
        return JsonText::textOrEmpty(value);
    }
    // Lists of lists are walked one level at a time, never by recursion on their depth.
    QStringList parts;
    for (const Json &element : value) {
        // A null element keeps its place as an empty text, so [1, null] becomes "[1, ]".
        parts.append(element.is_array() ? JsonText::textOf(element) : JsonText::textOrEmpty(element));
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

SystemClientForm::SystemClientForm(Json values)
    : m_values(values.is_object() ? std::move(values) : Json::object())
{}

QString SystemClientForm::text(const QString &key) const
{
    return toolsRecordText(m_values, key);
}

QStringList SystemClientForm::grants() const
{
    // The conditional yields a temporary copy, which the const reference keeps alive until the
    // method returns.
    const Json &list = m_values.contains("grantTypeList") ? m_values["grantTypeList"] : Json();
    return list.is_array() ? systemIds(list) : QStringList();
}

Json SystemClientForm::toJson() const
{
    const QStringList grantList = grants();
    // Trimming serves the emptiness test alone: a key of blanks is refused, but " abc " is later
    // sent with its blanks.
    if (text(QStringLiteral("clientKey")).trimmed().isEmpty() ||
        text(QStringLiteral("clientSecret")).trimmed().isEmpty() || grantList.isEmpty() ||
        text(QStringLiteral("deviceType")).isEmpty()) {
        throw ArgumentError(QStringLiteral("form"),
                            QStringLiteral("请填写客户端 Key、密钥、授权类型和设备类型"));
    }
    Json body = Json::object();
    for (const char *key : {"id", "clientId"}) {
        if (const QString value = text(QString::fromLatin1(key)); !value.isEmpty()) {
            body[key] = value.toStdString();
        }
    }
    body["clientKey"] = text(QStringLiteral("clientKey")).toStdString();
    body["clientSecret"] = text(QStringLiteral("clientSecret")).toStdString();
    Json grantsJson = Json::array();
    for (const QString &grant : grantList) {
        grantsJson.push_back(grant.toStdString());
    }
    body["grantTypeList"] = std::move(grantsJson);
    body["deviceType"] = text(QStringLiteral("deviceType")).toStdString();
    const QString status = text(QStringLiteral("status"));
    if (!status.isEmpty()) {
        body["status"] = status.toStdString();
    }
    if (!status.isEmpty() && status != QStringLiteral("0") && status != QStringLiteral("1")) {
        throw ArgumentError(QStringLiteral("status"), QStringLiteral("客户端状态无效"), status);
    }
    for (const char *key : {"activeTimeout", "timeout"}) {
        const QString typed = text(QString::fromLatin1(key));
        if (typed.trimmed().isEmpty()) {
            // A blank time-out is not an error; its key is left out of the body.
            continue;
        }
        const std::optional<qint64> seconds = toolsTimeout(typed);
        if (!seconds) {
            throw ArgumentError(QString::fromLatin1(key), QStringLiteral("超时时间须为整数"), typed);
        }
        // Sent as a JSON number, so a typed " +30 " goes out as 30.
        body[key] = *seconds;
    }
    return body;
}
