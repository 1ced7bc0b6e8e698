#pragma once

#include "service_request.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the routes read their stored records and the requests they receive.
namespace RouteFields {

// Null reads as nothing, a text as it is, any other value in its JSON form (1200.0 stays "1200.0").
std::string textOf(const nlohmann::ordered_json &value);
// The member's text; nothing when the key is missing or the value is no object.
std::string fieldText(const nlohmann::ordered_json &record, const char *key);
// The text without the given blanks at either end.
std::string trimmed(const std::string &text, std::string_view blanks = " \t");
// The parts between the separators, empty ones included.
std::vector<std::string> split(const std::string &text, char separator);
bool contains(const std::string &text, const std::string &part);

// The first value of a query parameter; nothing when it is absent.
std::string queryText(const ServiceRequest &request, const char *name);
// "pageNum" or "pageSize" as the project-style lists read them: the leading number, at least 1.
long long pageQuery(const ServiceRequest &request, const char *name);

// The rows [first, last) that page `pageNum` (from 1) of `pageSize` rows holds of `total` rows.
struct PageSpan
{
    std::size_t first = 0;
    std::size_t last = 0;
};
// Both numbers are at least 1; a page past the end is empty.
PageSpan pageSpan(long long pageNum, long long pageSize, std::size_t total);

// Whether the record's trimmed member equals the trimmed id; a blank id matches nothing.
bool hasTrimmedId(const nlohmann::ordered_json &record, const char *key, const std::string &id);
// A missing member counts as `absent`; an empty `wanted` matches every record.
bool flagMatches(const nlohmann::ordered_json &record, const char *key, const std::string &wanted,
                 const std::string &absent);
// {"rows": the rows of the page that "pageNum"/"pageSize" ask for, "total": all rows}.
nlohmann::ordered_json pagedRows(const std::vector<nlohmann::ordered_json> &rows,
                                 const ServiceRequest &request);
// An amount's text in cents; "12.5" gives 1250. Anything unreadable counts as nothing.
long long centsOf(const std::string &amount);
// Cents as a decimal text with two places ("-12.05").
std::string centsText(long long cents);
// The seeded whole body for the request, keyed "METHOD /path" with the prefix and the query left out.
std::optional<nlohmann::ordered_json>
seededReply(const std::map<std::string, nlohmann::ordered_json> &replies, const ServiceRequest &request,
            const std::string &prefix);

} // namespace RouteFields
