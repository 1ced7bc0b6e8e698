/*
 * Case-insensitive lookup and editing of an ordered header list, in which a name may stand more
 * than once.
 */
#include "core/net/http_types.h"

namespace Headers {

std::optional<QString> value(const HttpHeaders &headers, const QString &name)
{
    for (const auto &[key, v] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return v;
        }
    }
    return std::nullopt;
}

bool contains(const HttpHeaders &headers, const QString &name)
{
    return value(headers, name).has_value();
}

void remove(HttpHeaders &headers, const QString &name)
{
    headers.removeIf(
        [&](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

void set(HttpHeaders &headers, const QString &name, const QString &v)
{
    // Dropping the old entries first means a replaced header moves to the end instead of keeping
    // its place.
    remove(headers, name);
    headers.append({name, v});
}

} // namespace Headers
