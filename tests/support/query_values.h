#pragma once

#include "core/net/http_types.h"
#include "service/service_request.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The value sent under a key of a request's query or of the fields the local service received, none
// when the key was not sent.
inline std::optional<QString> queryValue(const QueryParameters &parameters, const QString &key)
{
    for (const auto &[name, value] : parameters) {
        if (name == key) {
            return value;
        }
    }
    return std::nullopt;
}

inline std::optional<QString> queryValue(const ServiceFields &fields, const QString &key)
{
    const std::string wanted = key.toStdString();
    for (const auto &[name, value] : fields) {
        if (name == wanted) {
            return QString::fromStdString(value);
        }
    }
    return std::nullopt;
}

// The same for QCOMPARE, "<absent>" when the key was not sent.
inline QString valueOf(const QueryParameters &parameters, const QString &key)
{
    return queryValue(parameters, key).value_or(QStringLiteral("<absent>"));
}

inline QString valueOf(const ServiceFields &fields, const QString &key)
{
    return queryValue(fields, key).value_or(QStringLiteral("<absent>"));
}

// The parameters as "key=value" joined by "&", in the order sent.
inline QString joinedQuery(const QueryParameters &parameters)
{
    QStringList pairs;
    for (const auto &[name, value] : parameters) {
        pairs.append(name + QLatin1Char('=') + value);
    }
    return pairs.join(QLatin1Char('&'));
}

inline QString joinedQuery(const ServiceFields &fields)
{
    QStringList pairs;
    for (const auto &[name, value] : fields) {
        pairs.append(QString::fromStdString(name + "=" + value));
    }
    return pairs.join(QLatin1Char('&'));
}
