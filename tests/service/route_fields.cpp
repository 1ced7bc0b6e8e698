/*
 * Turns requests and JSON records into plain texts, and compares, sums and formats decimal amounts
 * exactly, for the routes of a local service. Missing and null values mostly become an empty text,
 * so the filters, paging and parameter lookups need no error path. Decimal input is split into
 * sign, whole and fraction digits, and comparison, sorting and summing then work on digit strings,
 * so no binary rounding creeps in. The digit helpers rely on that split having dropped the leading
 * zeros. Apart from the running sum, which keeps its sign and its cents between additions, the
 * functions hold no state.
 */
#include "route_fields.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <exception>

namespace RouteFields {

// A string is returned without the quotes `dump()` would put around it; other values give their
// JSON text, such as `true` or `12.5`.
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

// A record that is no object, a missing key and a null value all read as the empty text, so
// callers cannot tell them apart.
std::string fieldText(const nlohmann::ordered_json &record, const char *key)
{
    if (!record.is_object()) {
        return {};
    }
    const auto it = record.find(key);
    return it == record.end() ? std::string() : textOf(*it);
}

// Once a first kept character is found, the search for the last one must succeed too, so the
// length is at least 1.
std::string trimmed(const std::string &text, std::string_view blanks)
{
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Empty parts are kept: "a,,b" gives three parts, a trailing separator adds an empty last one, and
// an empty text gives a single empty part.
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

// A missing or non-numeric value parses as 0 and is raised to 1, as are negatives. `pageSpan`
// relies on this: its size is a divisor and its page number has 1 subtracted.
long long pageQuery(const ServiceRequest &request, const char *name)
{
    return std::max(1LL, std::strtoll(queryText(request, name).c_str(), nullptr, 10));
}

// Returns a half-open range of row indexes; both arguments must be at least 1. With 25 rows and a
// size of 10, page 3 gives 20 to 25, and page 4 gives the empty range 25 to 25.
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

// A blank id matches nothing; without that check it would match each record lacking the key, as
// both sides would read as empty.
bool hasTrimmedId(const nlohmann::ordered_json &record, const char *key, const std::string &id)
{
    return !trimmed(id).empty() && trimmed(fieldText(record, key)) == trimmed(id);
}

// An empty filter keeps the record. A record without a value counts as having `absent`, so it can
// still be found by that flag.
bool flagMatches(const nlohmann::ordered_json &record, const char *key, const std::string &wanted,
                 const std::string &absent)
{
    if (wanted.empty()) {
        return true;
    }
    const std::string value = fieldText(record, key);
    return (value.empty() ? absent : value) == wanted;
}

// `total` counts the rows before paging, so a page past the end still reports it with an empty
// `rows`. Without a `pageSize` the page holds one row.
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

// An approved record counts as held just like one still under way; any other status, a missing one
// included, does not.
bool isHeldByApproval(const nlohmann::ordered_json &record)
{
    const std::string status = trimmed(fieldText(record, "approveStatus"));
    return status == "approving" || status == "pending" || status == "waiting" || status == "approved";
}

std::tm localCalendarTime(std::time_t moment)
{
    // Both calls fill a caller-owned structure instead of the shared one of `localtime`, but they
    // take their arguments in opposite order.
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &moment);
#else
    localtime_r(&moment, &local);
#endif
    return local;
}

std::string stampNow()
{
    const std::tm local = localCalendarTime(std::time(nullptr));
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Rewrites an amount in place as a text with two decimals: 12.5 becomes "12.50" and "5" becomes
// "5.00". Values that are neither number nor string stay as they are.
void keepServiceMoney(nlohmann::ordered_json &record, const char *key)
{
    if (!record.is_object() || !record.contains(key)) {
        return;
    }
    nlohmann::ordered_json &value = record[key];
    std::string text;
    if (value.is_number()) {
        text = textOf(value);
    } else if (value.is_string()) {
        text = trimmed(value.get<std::string>());
    } else {
        return;
    }
    const std::size_t point = text.find('.');
    // The test asks whether the comparison was possible at all, not how it came out, so it rejects
    // texts that are no plain decimal. More than two written decimals also leave the value
    // untouched, even "1.250", so nothing is rounded here.
    if (!compareDecimalTexts(text, "0") || (point != std::string::npos && text.size() - point - 1 > 2)) {
        return;
    }
    ExactAmountSum amount;
    amount.add(nlohmann::ordered_json(text));
    value = amount.text();
}

// Decimals past the second are cut, not rounded: "1.239" gives 123. Text that cannot be parsed, or
// a number too large to parse, gives 0.
long long centsOf(const std::string &amount)
{
    const std::vector<std::string> parts = split(trimmed(amount), '.');
    try {
        const long long whole = parts.empty() || parts[0].empty() ? 0 : std::stoll(parts[0]);
        std::string fraction = parts.size() > 1 ? parts[1].substr(0, 2) : std::string();
        // A single decimal is tenths, so "12.5" is padded to "50" and gives 1250.
        fraction.resize(2, '0');
        const long long cents = std::stoll(fraction);
        // The sign is looked up in the text because "-0" parses to plain 0; "-0.50" would
        // otherwise come out as 50 instead of -50.
        return whole * 100 + (amount.find('-') != std::string::npos ? -cents : cents);
    } catch (const std::exception &) {
        return 0;
    }
}

std::string centsText(long long cents)
{
    const long long magnitude = cents < 0 ? -cents : cents;
    // Adding 100 and dropping the first digit keeps the leading zero: 5 becomes "105", then "05".
    // The sign is written separately, since -5 has no whole part to carry it and must give
    // "-0.05".
    const std::string fraction = std::to_string(100 + magnitude % 100).substr(1);
    return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

std::optional<nlohmann::ordered_json>
seededReply(const std::map<std::string, nlohmann::ordered_json> &replies, const ServiceRequest &request,
            const std::string &prefix)
{
    // The prefix is cut by its length, so the path must start with it. The bound keeps `substr`
    // from throwing on a path shorter than the prefix.
    const std::string path = request.path.substr(std::min(prefix.size(), request.path.size()));
    const auto it = replies.find(request.method + " " + path);
    return it == replies.end() ? std::nullopt : std::optional<nlohmann::ordered_json>(it->second);
}

} // namespace RouteFields

namespace RouteFields {

namespace {

// A plain decimal split into its sign and its digits, without leading zeros before the point.
struct DecimalParts
{
    bool negative = false;
    // Empty for a zero whole part: "0.50" is held as "" and "5".
    std::string whole;
    std::string fraction;
};

// Accepts an optional sign and digits with at most one point, so ".5" and "5." pass while "", "."
// and "1.2.3" give nothing. Exponents are refused, which is why JSON numbers go through
// `plainNumberText` first.
std::optional<DecimalParts> decimalParts(const std::string &text)
{
    DecimalParts parts;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        parts.negative = text[at] == '-';
        ++at;
    }
    const std::size_t point = text.find('.', at);
    parts.whole = text.substr(at, point == std::string::npos ? std::string::npos : point - at);
    parts.fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    const auto digits = [](const std::string &part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if ((parts.whole.empty() && parts.fraction.empty()) || !digits(parts.whole) || !digits(parts.fraction)) {
        return std::nullopt;
    }
    parts.whole.erase(0, std::min(parts.whole.find_first_not_of('0'), parts.whole.size()));
    while (!parts.fraction.empty() && parts.fraction.back() == '0') {
        parts.fraction.pop_back();
    }
    // Zero loses its sign, because `compareDecimalTexts` decides on the signs first and would put
    // "-0" below "0".
    if (parts.whole.empty() && parts.fraction.empty()) {
        parts.negative = false;
    }
    return parts;
}

// A JSON number's digits without an exponent ("1.5e+3" gives "1500"), a text as it is.
std::string plainNumberText(const nlohmann::ordered_json &value)
{
    // Other kinds of value give an empty text, which is no decimal: a sum skips it and a sort
    // compares it as text.
    if (!value.is_number()) {
        return value.is_string() ? trimmed(value.get<std::string>()) : std::string();
    }
    std::string text = value.dump();
    const std::size_t exponentAt = text.find_first_of("eE");
    if (exponentAt == std::string::npos) {
        return text;
    }
    const long exponent = std::strtol(text.c_str() + exponentAt + 1, nullptr, 10);
    std::string mantissa = text.substr(0, exponentAt);
    const bool negative = !mantissa.empty() && mantissa[0] == '-';
    if (negative) {
        mantissa.erase(0, 1);
    }
    const std::size_t point = mantissa.find('.');
    std::string digits = mantissa;
    long wholeLength = static_cast<long>(point == std::string::npos ? mantissa.size() : point);
    if (point != std::string::npos) {
        digits.erase(point, 1);
    }
    // The exponent moves the point within the bare digits. For "1.5e+3" the digits "15" get a
    // whole length of 1 + 3 = 4 and are padded to "1500".
    wholeLength += exponent;
    if (wholeLength <= 0) {
        // The point falls before the first digit, so zeros go in front, with one more for the
        // whole part: "1.5e-7" has length -6, gets seven zeros and reads "0.00000015".
        digits.insert(0, static_cast<std::size_t>(-wholeLength) + 1, '0');
        wholeLength = 1;
    } else if (static_cast<std::size_t>(wholeLength) > digits.size()) {
        digits.append(static_cast<std::size_t>(wholeLength) - digits.size(), '0');
    }
    const std::string fraction = digits.substr(static_cast<std::size_t>(wholeLength));
    return (negative ? "-" : "") + digits.substr(0, static_cast<std::size_t>(wholeLength)) +
           (fraction.empty() ? "" : "." + fraction);
}

// Without leading zeros the longer string is the larger number, and at equal length text order is
// numeric order. A leading zero would break this, as "099" would beat "100".
int compareMagnitudes(const std::string &left, const std::string &right)
{
    if (left.size() != right.size()) {
        return left.size() < right.size() ? -1 : 1;
    }
    const int order = left.compare(right);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Digit strings without leading zeros; the result too ("0" for nothing).
std::string addMagnitudes(const std::string &left, const std::string &right)
{
    std::string sum;
    int carry = 0;
    // Runs from the last digits and goes on while a carry is left, so 95 + 7 gets its third digit.
    // The digits are collected backwards and reversed afterwards.
    for (std::size_t i = 0; i < std::max(left.size(), right.size()) || carry; ++i) {
        const int a = i < left.size() ? left[left.size() - 1 - i] - '0' : 0;
        const int b = i < right.size() ? right[right.size() - 1 - i] - '0' : 0;
        const int digit = a + b + carry;
        sum.push_back(static_cast<char>('0' + digit % 10));
        carry = digit / 10;
    }
    std::reverse(sum.begin(), sum.end());
    // Stops one short of the end so that an all-zero result keeps a single "0".
    sum.erase(0, std::min(sum.find_first_not_of('0'), sum.size() - 1));
    return sum.empty() ? "0" : sum;
}

// larger − smaller, both without leading zeros.
std::string subtractMagnitudes(const std::string &larger, const std::string &smaller)
{
    std::string difference;
    int borrow = 0;
    for (std::size_t i = 0; i < larger.size(); ++i) {
        int digit = larger[larger.size() - 1 - i] - '0' - borrow;
        digit -= i < smaller.size() ? smaller[smaller.size() - 1 - i] - '0' : 0;
        // A negative digit borrows 10 from the next place: 100 - 1 gives 9, 9, 0, which reads
        // "099" and is stripped to "99". The first argument must not be the smaller one, or the
        // last borrow would be lost.
        borrow = digit < 0 ? 1 : 0;
        difference.push_back(static_cast<char>('0' + (digit + 10) % 10));
    }
    std::reverse(difference.begin(), difference.end());
    difference.erase(0, std::min(difference.find_first_not_of('0'), difference.size() - 1));
    return difference.empty() ? "0" : difference;
}

} // namespace

// Gives -1, 0 or 1 by value, or nothing when either text is no plain decimal, so test the optional
// before reading the order.
std::optional<int> compareDecimalTexts(const std::string &left, const std::string &right)
{
    const std::optional<DecimalParts> a = decimalParts(trimmed(left));
    const std::optional<DecimalParts> b = decimalParts(trimmed(right));
    if (!a || !b) {
        return std::nullopt;
    }
    if (a->negative != b->negative) {
        return a->negative ? -1 : 1;
    }
    int order = compareMagnitudes(a->whole, b->whole);
    if (order == 0) {
        // Fractions are padded to the same length before the text comparison: for 1.5 against
        // 1.25, "50" is compared with "25".
        const std::size_t places = std::max(a->fraction.size(), b->fraction.size());
        std::string x = a->fraction;
        std::string y = b->fraction;
        x.resize(places, '0');
        y.resize(places, '0');
        order = x.compare(y) < 0 ? -1 : x.compare(y) > 0 ? 1 : 0;
    }
    // Magnitudes order the other way round below zero: 3 is above 2, but -3 is below -2.
    return a->negative ? -order : order;
}

// Without a column or a known direction the rows keep their order.
void sortRowsAsAsked(std::vector<nlohmann::ordered_json> &rows, const ServiceRequest &request)
{
    const std::string column = queryText(request, "orderByColumn");
    const std::string asked = queryText(request, "isAsc");
    // The lists that take the short words ("asc", "desc") read them as the long ones.
    const std::string direction = asked == "asc" ? "ascending" : asked == "desc" ? "descending" : asked;
    if (column.empty() || (direction != "ascending" && direction != "descending")) {
        return;
    }
    const auto valueOf = [&column](const nlohmann::ordered_json &row) {
        return row.is_object() && row.contains(column) ? plainNumberText(row.at(column)) : std::string();
    };
    const auto before = [&](const nlohmann::ordered_json &a, const nlohmann::ordered_json &b) {
        const std::string left = valueOf(a);
        const std::string right = valueOf(b);
        // Two decimals compare by value, so 9 comes before 10; any other pair compares as text,
        // where an empty value comes first.
        if (const std::optional<int> order = compareDecimalTexts(left, right)) {
            return *order < 0;
        }
        return left < right;
    };
    const bool ascending = direction == "ascending";
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const nlohmann::ordered_json &a, const nlohmann::ordered_json &b) {
                         // Descending swaps the arguments instead of reversing the result, so
                         // equal rows keep their original order in both directions.
                         return ascending ? before(a, b) : before(b, a);
                     });
}

// Rounds each amount to cents before adding it, halves away from zero, so 0.005 added twice gives
// 0.02. What is no decimal adds nothing.
void ExactAmountSum::add(const nlohmann::ordered_json &amount)
{
    const std::optional<DecimalParts> parts = decimalParts(plainNumberText(amount));
    if (!parts) {
        return;
    }
    std::string fraction = parts->fraction;
    fraction.resize(3, '0');
    // Whole and two decimals joined are the cents, and the third decimal decides on one more:
    // 0.995 gives "99" plus "1", so "100". The addition also strips leading zeros, turning the
    // "05" of 0.05 into "5".
    const std::string cents =
        addMagnitudes(parts->whole + fraction.substr(0, 2), fraction[2] >= '5' ? "1" : "0");
    if (cents == "0") {
        return;
    }
    // Equal signs add up. An empty sum takes the sign of the amount, whatever sign it had.
    if (parts->negative == m_negative || m_cents == "0") {
        m_negative = m_cents == "0" ? parts->negative : m_negative;
        m_cents = addMagnitudes(m_cents, cents);
        return;
    }
    // With opposite signs the smaller magnitude is taken from the larger, whose sign wins: 3.00
    // and then -5.00 leaves "200" and negative, that is -2.00.
    if (compareMagnitudes(m_cents, cents) >= 0) {
        m_cents = subtractMagnitudes(m_cents, cents);
    } else {
        m_cents = subtractMagnitudes(cents, m_cents);
        m_negative = parts->negative;
    }
    // A sum that cancels out drops its sign, so it never reads "-0.00".
    if (m_cents == "0") {
        m_negative = false;
    }
}

std::string ExactAmountSum::text() const
{
    std::string digits = m_cents;
    // At least three digits are needed for one before the point: "5" becomes "005" and reads
    // "0.05".
    if (digits.size() < 3) {
        digits.insert(0, 3 - digits.size(), '0');
    }
    return (m_negative ? "-" : "") + digits.substr(0, digits.size() - 2) + "." +
           digits.substr(digits.size() - 2);
}

nlohmann::ordered_json ExactAmountSum::json() const
{
    // Up to 15 significant digits survive a double unchanged.
    constexpr std::size_t exactDoubleDigits = 15;
    // The digits counted include the two decimals. A longer sum is sent as a string, so readers
    // must accept either a number or a text.
    if (m_cents.size() > exactDoubleDigits) {
        return text();
    }
    return std::strtod(text().c_str(), nullptr);
}

namespace {

std::string decodedComponent(const std::string &text)
{
    // The plus signs must become blanks before the percent decoding; afterwards a plus sent as
    // "%2B" would be turned into a blank too.
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text).replace('+', ' ')).toStdString();
}

} // namespace

// Merges the query with a form body, read in that order: a repeated name keeps its last value, and
// the body wins over the query.
Parameters parametersOf(const ServiceRequest &request)
{
    Parameters parameters;
    const auto addPairs = [&parameters](const std::string &text) {
        // Pairs are split before they are decoded, so an encoded "&" or "=" stays part of its
        // value. Only the first "=" separates, and a name without one gets an empty value.
        for (const std::string &pair : split(text, '&')) {
            if (pair.empty()) {
                continue;
            }
            const std::size_t equals = pair.find('=');
            parameters[decodedComponent(pair.substr(0, equals))] =
                equals == std::string::npos ? std::string() : decodedComponent(pair.substr(equals + 1));
        }
    };
    const std::size_t mark = request.target.find('?');
    if (mark != std::string::npos) {
        addPairs(request.target.substr(mark + 1));
    }
    // Only a POST body that has no multipart parts and does not begin as a JSON object is read as
    // form pairs.
    if (request.method == "POST" && request.parts.empty() && !request.body.empty() &&
        request.body.front() != '{') {
        addPairs(request.body);
    }
    return parameters;
}

// A missing parameter and one sent empty both give the empty text.
std::string parameter(const Parameters &parameters, const char *name)
{
    const auto found = parameters.find(name);
    return found == parameters.end() ? std::string() : found->second;
}

} // namespace RouteFields
