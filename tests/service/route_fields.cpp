#include "route_fields.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace RouteFields {

std::string textOf(const nlohmann::ordered_json &value)
{
    if (value.is_null()) {
        return {};
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return value.dump();
}

std::string fieldText(const nlohmann::ordered_json &record, const char *key)
{
    if (!record.is_object()) {
        return {};
    }
    const auto it = record.find(key);
    return it == record.end() ? std::string() : textOf(*it);
}

std::string trimmed(const std::string &text, std::string_view blanks)
{
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

std::string queryText(const ServiceRequest &request, const char *name)
{
    return request.queryValue(name).value_or(std::string());
}

long long pageQuery(const ServiceRequest &request, const char *name)
{
    return std::max(1LL, std::strtoll(queryText(request, name).c_str(), nullptr, 10));
}

PageSpan pageSpan(long long pageNum, long long pageSize, std::size_t total)
{
    const auto size = static_cast<std::size_t>(pageSize);
    const auto before = static_cast<std::size_t>(pageNum - 1);
    // Compared by division, so that a huge page number cannot overflow.
    if (before > total / size) {
        return {total, total};
    }
    const std::size_t first = before * size;
    return {first, first + std::min(size, total - first)};
}

bool hasTrimmedId(const nlohmann::ordered_json &record, const char *key, const std::string &id)
{
    return !trimmed(id).empty() && trimmed(fieldText(record, key)) == trimmed(id);
}

bool flagMatches(const nlohmann::ordered_json &record, const char *key, const std::string &wanted,
                 const std::string &absent)
{
    if (wanted.empty()) {
        return true;
    }
    const std::string value = fieldText(record, key);
    return (value.empty() ? absent : value) == wanted;
}

nlohmann::ordered_json pagedRows(const std::vector<nlohmann::ordered_json> &rows,
                                 const ServiceRequest &request)
{
    const PageSpan span =
        pageSpan(pageQuery(request, "pageNum"), pageQuery(request, "pageSize"), rows.size());
    nlohmann::ordered_json page = nlohmann::ordered_json::array();
    for (std::size_t index = span.first; index < span.last; ++index) {
        page.push_back(rows[index]);
    }
    return {{"rows", std::move(page)}, {"total", static_cast<long long>(rows.size())}};
}

long long centsOf(const std::string &amount)
{
    const std::vector<std::string> parts = split(trimmed(amount), '.');
    try {
        const long long whole = parts.empty() || parts[0].empty() ? 0 : std::stoll(parts[0]);
        std::string fraction = parts.size() > 1 ? parts[1].substr(0, 2) : std::string();
        fraction.resize(2, '0');
        const long long cents = std::stoll(fraction);
        return whole * 100 + (amount.find('-') != std::string::npos ? -cents : cents);
    } catch (const std::exception &) {
        return 0;
    }
}

std::string centsText(long long cents)
{
    const long long magnitude = cents < 0 ? -cents : cents;
    const std::string fraction = std::to_string(100 + magnitude % 100).substr(1);
    return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

std::optional<nlohmann::ordered_json>
seededReply(const std::map<std::string, nlohmann::ordered_json> &replies, const ServiceRequest &request,
            const std::string &prefix)
{
    const std::string path = request.path.substr(std::min(prefix.size(), request.path.size()));
    const auto it = replies.find(request.method + " " + path);
    return it == replies.end() ? std::nullopt : std::optional<nlohmann::ordered_json>(it->second);
}

} // namespace RouteFields
