/*
 * Works on payment records held as ordered JSON objects in vectors that the caller owns, along
 * with the log of received bodies and the id counter. Writes log the raw body first, then change
 * the stored record and bring its date-times to one form. Reads filter a copy of the rows, then
 * sort and page it. A body that is no JSON object is answered with 400, while an unknown id or a
 * record held by approval gets 500.
 */
#include "payment_route_store.h"

#include "route_fields.h"

#include <algorithm>

namespace PaymentRouteStore {

using namespace RouteFields;

bool matchesQuery(const OrderedJson &record, const ServiceRequest &request,
                  std::initializer_list<const char *> contained, std::initializer_list<const char *> equal,
                  const char *timeKey)
{
    for (const char *key : contained) {
        const std::string wanted = queryText(request, key);
        if (!wanted.empty() && !contains(fieldText(record, key), wanted)) {
            return false;
        }
    }
    for (const char *key : equal) {
        const std::string wanted = queryText(request, key);
        if (!wanted.empty() && fieldText(record, key) != wanted) {
            return false;
        }
    }
    // Both bounds are inclusive and compared as text, which follows time order only while record
    // and query share one zero-padded form. A begin of "2026-12-18" lets "2026-12-18 00:06:06"
    // through, but the same text as an end shuts it out, because the longer text is the greater
    // one.
    const std::string time = fieldText(record, timeKey);
    const std::string begin = queryText(request, "params[beginTime]");
    const std::string end = queryText(request, "params[endTime]");
    return (begin.empty() || time >= begin) && (end.empty() || time <= end);
}

// The result is a copy, so changing it leaves the stored record as it was. With duplicate ids the
// first in stored order wins.
std::optional<OrderedJson> find(const Records &records, const std::string &paymentId, const char *idKey)
{
    for (const OrderedJson &record : records) {
        if (hasTrimmedId(record, idKey, paymentId)) {
            return record;
        }
    }
    return std::nullopt;
}

void keepServiceDates(OrderedJson &record)
{
    if (!record.is_object()) {
        return;
    }
    const auto isoDateTime = [](const std::string &text) {
        const auto digitsAt = [&text](std::initializer_list<std::size_t> places) {
            return std::all_of(places.begin(), places.end(),
                               [&text](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; });
        };
        // The length is tested first because the fixed places up to 18 are read right after it.
        // Text beyond the first 19 characters is not looked at, so a fraction or zone suffix does
        // not stop a match.
        return text.size() >= 19 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' &&
               text[16] == ':' && digitsAt({0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18});
    };
    // Only the record's own fields are visited; date-times inside nested objects or arrays keep
    // their form.
    for (auto &[key, value] : record.items()) {
        if (value.is_string() && isoDateTime(value.get<std::string>())) {
            const std::string text = value.get<std::string>();
            // Characters 0 to 9 are the date and 11 to 18 the time, so the "T" and whatever
            // follows the seconds are dropped. A zone suffix is cut off, not converted.
            value = text.substr(0, 10) + " " + text.substr(11, 8);
        }
    }
}

void keepServiceMoney(OrderedJson &record, const char *key)
{
    if (!record.is_object() || !record.contains(key)) {
        return;
    }
    OrderedJson &value = record[key];
    std::string text;
    if (value.is_number()) {
        text = textOf(value);
    } else if (value.is_string()) {
        text = trimmed(value.get<std::string>());
    } else {
        return;
    }
    const std::size_t point = text.find('.');
    // The places are counted from the text: "12.5" gives 4 - 2 - 1 = 1 and goes on, "12.505" gives
    // 6 - 2 - 1 = 3 and is left alone.
    if (!compareDecimalTexts(text, "0") || (point != std::string::npos && text.size() - point - 1 > 2)) {
        return;
    }
    // A sum of one amount is used for its text form, so stored amounts are written the same way as
    // the text of `amountSummary`.
    ExactAmountSum amount;
    amount.add(OrderedJson(text));
    value = amount.text();
}

ServiceReply create(Records &records, Records &received, const ServiceRequest &request, long long &nextId,
                    const OrderedJson &stamps, const char *idKey)
{
    const OrderedJson body = request.json();
    if (!body.is_object()) {
        return ServiceBody::envelope(400, "请求体格式错误");
    }
    // Logged before the dates, id and stamps are set, so tests see exactly what was sent. A
    // refused body is neither logged nor given an id.
    received.push_back(body);
    OrderedJson stored = body;
    keepServiceDates(stored);
    // Set after the copy, so an id sent by the client is overwritten. With `nextId` at 7 the
    // record gets the text "7" and the counter moves to 8. The stamps follow and win over body
    // fields of the same name.
    stored[idKey] = std::to_string(nextId++);
    for (auto stamp = stamps.begin(); stamp != stamps.end(); ++stamp) {
        stored[stamp.key()] = stamp.value();
    }
    // Inserting at the front makes the newest record the first row of an unsorted list.
    records.insert(records.begin(), std::move(stored));
    return ServiceBody::ok(nullptr);
}

ServiceReply update(Records &records, Records &received, const ServiceRequest &request, const char *missing,
                    HeldRecords held, const char *idKey)
{
    const OrderedJson body = request.json();
    if (!body.is_object()) {
        return ServiceBody::envelope(400, "请求体格式错误");
    }
    // Logged before the lookup, so an update refused for an unknown id or for approval still shows
    // up in `received`.
    received.push_back(body);
    const std::string id = fieldText(body, idKey);
    const auto it = std::find_if(records.begin(), records.end(), [&id, idKey](const OrderedJson &record) {
        return hasTrimmedId(record, idKey, id);
    });
    if (it == records.end()) {
        return ServiceBody::envelope(500, missing);
    }
    // The stored record is checked before the merge, so an approval state sent in the body has no
    // say in the refusal.
    if (held == HeldRecords::refused && isHeldByApproval(*it)) {
        return ServiceBody::envelope(500, heldByApprovalUpdateText);
    }
    // Fields missing from the body keep their stored value, a null overwrites, and a nested object
    // is replaced whole rather than merged.
    for (auto field = body.begin(); field != body.end(); ++field) {
        (*it)[field.key()] = field.value();
    }
    keepServiceDates(*it);
    return ServiceBody::ok(nullptr);
}

ServiceReply detail(const Records &records, const std::string &paymentId, const char *missing,
                    const char *idKey)
{
    const std::optional<OrderedJson> found = find(records, paymentId, idKey);
    return found ? ServiceReply(ServiceBody::ok(*found)) : ServiceReply(ServiceBody::envelope(500, missing));
}

ServiceReply list(const Records &records, const ServiceRequest &request, const Filter &matches)
{
    // Sorting and paging work on this copy; the stored order, which `create` relies on for newest
    // first, stays untouched.
    Records rows;
    std::copy_if(records.begin(), records.end(), std::back_inserter(rows),
                 [&](const OrderedJson &record) { return matches(record, request); });
    sortRowsAsAsked(rows, request);
    OrderedJson body = pagedRows(rows, request);
    body["code"] = 200;
    body["msg"] = "查询成功";
    return body;
}

ServiceReply sortedList(Records rows, const ServiceRequest &request)
{
    sortRowsAsAsked(rows, request);
    OrderedJson body = pagedRows(rows, request);
    body["code"] = 200;
    body["msg"] = "查询成功";
    return body;
}

// Sums over all matching records and ignores paging, so the total covers more than the page a list
// shows.
ServiceReply amountSummary(const Records &records, const ServiceRequest &request, const Filter &matches,
                           bool asText)
{
    ExactAmountSum total;
    for (const OrderedJson &record : records) {
        if (matches(record, request)) {
            total.add(record.value("paymentAmount", OrderedJson()));
        }
    }
    return ServiceBody::ok(asText ? OrderedJson(total.text()) : total.json());
}

ServiceReply remove(Records &records, const std::string &ids, const char *missing, HeldRecords held,
                    const char *idKey)
{
    const auto hasId = [idKey](const OrderedJson &record, const std::string &id) {
        return hasTrimmedId(record, idKey, id);
    };
    const std::vector<std::string> wanted = split(ids, ',');
    // This pass changes nothing, so a refusal leaves the records whole: for "3,9" with 9 unknown,
    // record 3 stays. A repeated id such as "3,3" passes, since record 3 is still there at the
    // second look.
    for (const std::string &id : wanted) {
        const auto found = std::find_if(records.begin(), records.end(),
                                        [&](const OrderedJson &record) { return hasId(record, id); });
        if (found == records.end()) {
            return ServiceBody::envelope(500, missing);
        }
        if (held == HeldRecords::refused && isHeldByApproval(*found)) {
            return ServiceBody::envelope(500, heldByApprovalDeleteText);
        }
    }
    std::erase_if(records, [&](const OrderedJson &record) {
        return std::any_of(wanted.begin(), wanted.end(),
                           [&](const std::string &id) { return hasId(record, id); });
    });
    return ServiceBody::ok(nullptr);
}

ServiceReply supplierOptions(const Records &suppliers, const ServiceRequest &request)
{
    const std::string status = queryText(request, "status");
    Records rows;
    std::copy_if(suppliers.begin(), suppliers.end(), std::back_inserter(rows),
                 [&status](const OrderedJson &supplier) {
                     return flagMatches(supplier, "status", status, "enabled");
                 });
    // Here the rows and total travel inside the reply's data, whereas `list` and `sortedList` put
    // them beside the code.
    return ServiceBody::ok(pagedRows(rows, request));
}

ServiceReply dictionary(const std::map<std::string, OrderedJson> &dictionaries, const std::string &dictType)
{
    const auto it = dictionaries.find(dictType);
    return ServiceBody::ok(it == dictionaries.end() ? OrderedJson::array() : it->second);
}

} // namespace PaymentRouteStore
