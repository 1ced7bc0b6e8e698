#pragma once

#include "service_request.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <ctime>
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
// A record in approval or approved ("approving", "pending", "waiting", "approved"): the service keeps
// it as the approval saw it and refuses to change or delete it; a draft, a rejected and a returned
// record may still be edited and resubmitted.
bool isHeldByApproval(const nlohmann::ordered_json &record);
inline constexpr const char *heldByApprovalDeleteText = "审批中或已通过的单据不能删除";
inline constexpr const char *heldByApprovalUpdateText = "审批中或已通过的单据不能修改";
// Sorts the rows as the service does for "orderByColumn" and "isAsc" ("ascending" or "descending", or
// "asc" and "desc" for the lists that send those):
// by that member, two numbers (or numeric texts) by their exact value, anything else by its text;
// stable, so rows that tie keep their order. Without a column or a direction the rows stay as they are
// (as stored: the newest saved first).
void sortRowsAsAsked(std::vector<nlohmann::ordered_json> &rows, const ServiceRequest &request);
// -1, 0 or 1 for two plain decimal texts ("-12.50", "3", "0.125"), compared exactly whatever their
// length; none when either is no plain decimal.
std::optional<int> compareDecimalTexts(const std::string &left, const std::string &right);
// The exact sum of decimal amounts, any number of digits: what a total of the service adds up to.
class ExactAmountSum final
{
public:
    // Adds the amount's text or JSON number; anything that is no plain decimal counts as nothing.
    void add(const nlohmann::ordered_json &amount);
    // The sum with two places ("-12.05"; cents beyond are rounded half away from zero).
    std::string text() const;
    // The sum as the service's JSON number: a number when a double holds it exactly to the cent, else
    // the text (a client reads both).
    nlohmann::ordered_json json() const;

private:
    // Magnitude digits of the sum in cents, most significant first, and the sign.
    std::string m_cents = "0";
    bool m_negative = false;
};
// The service keeps an amount as money and sends it with two places: the record's `key` sent as
// "12", "12.5" or the number 12 is stored as "12.00" / "12.50". A value that is no plain decimal of
// at most two places stays as it came (the service would have refused it).
void keepServiceMoney(nlohmann::ordered_json &record, const char *key);
// The moment as the service stamps its records, in local time ("2026-12-18 09:30:00").
// The calendar time of a moment in the machine's time zone.
std::tm localCalendarTime(std::time_t moment);
std::string stampNow();
// An amount's text in cents; "12.5" gives 1250. Anything unreadable counts as nothing.
long long centsOf(const std::string &amount);
// Cents as a decimal text with two places ("-12.05").
std::string centsText(long long cents);
// The parameters of the query and of a form-encoded POST body (an export), each decoded; a later
// value of a name replaces an earlier one.
using Parameters = std::map<std::string, std::string>;
Parameters parametersOf(const ServiceRequest &request);
// The parameter's value; nothing when it is absent.
std::string parameter(const Parameters &parameters, const char *name);
// The seeded whole body for the request, keyed "METHOD /path" with the prefix and the query left out.
std::optional<nlohmann::ordered_json>
seededReply(const std::map<std::string, nlohmann::ordered_json> &replies, const ServiceRequest &request,
            const std::string &prefix);

} // namespace RouteFields
