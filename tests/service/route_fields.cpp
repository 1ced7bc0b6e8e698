#include "route_fields.h"

#include <algorithm>
#include <cstdlib>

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

} // namespace RouteFields
