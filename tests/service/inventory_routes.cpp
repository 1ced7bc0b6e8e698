/*
 * Answers stock ledger, stock summary, material option and project dashboard requests of two
 * domains from seeded rows kept in memory. Handlers share one state per installation, whose mutex
 * guards the seed and the logs of received requests. Submissions, issues and adjustments put new
 * rows at the front of the ledger and, when they move stock, rewrite the material's summary row to
 * match. The dashboard and a project's holdings are not stored but worked out from the ledger on
 * each call. Quantities and amounts are summed as whole hundredths, which avoids floating-point
 * drift, and become text again on the way out.
 */
#include "inventory_routes.h"

#include "route_fields.h"
#include "seeded_route.h"
#include "service_reply.h"
#include "workflow_routes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

const std::string ledgerBase = "/erp/purchase/inventory";
const std::string avLedgerBase = "/av/purchase/inventory";
const std::string optionsPath = "/erp/selector/material/options";
const std::string avOptionsPath = "/av/selector/material/options";
// Lies beneath avLedgerBase and is registered for the av domain alone.
const std::string dashboardBase = "/av/purchase/inventory/project-dashboard";

// Columns that sort by value. The others sort as text, where "10" would come before "9".
bool isInventoryNumberColumn(const std::string &column)
{
    return column == "quantity" || column == "currentStock" || column == "unitPrice" ||
           column == "totalAmount";
}

// Goes through the field's text, so a stored number 2 and a stored "2.00" compare as equal. An
// empty text counts as zero, and so does one that does not begin with a number.
double inventoryNumberOf(const OrderedJson &row, const char *key)
{
    const std::string text = fieldText(row, key);
    return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

// Decides whether a ledger row passes the query; an empty query field does not filter. The ledger
// list and the dashboard share it, so a new filter here reaches both.
bool ledgerMatches(const OrderedJson &row, const ServiceRequest &request)
{
    if (!row.is_object()) {
        // A row seeded in a malformed shape is listed as it is.
        return true;
    }
    const std::string material = queryText(request, "materialName");
    const std::string operation = queryText(request, "operationType");
    const std::string approval = queryText(request, "approveStatus");
    const std::string begin = queryText(request, "params[beginTime]");
    const std::string end = queryText(request, "params[endTime]");
    // Times are compared as text, which follows time order as long as both sides are written year
    // first with padded digits. Both bounds are inclusive, but an end of "2026-03-09" sorts before
    // "2026-03-09 10:00:00" and shuts that row out, so an end bound needs its time of day.
    const std::string created = fieldText(row, "createTime");
    return (material.empty() || contains(fieldText(row, "materialName"), material)) &&
           (operation.empty() || fieldText(row, "operationType") == operation) &&
           (approval.empty() || fieldText(row, "approveStatus") == approval) &&
           (begin.empty() || created >= begin) && (end.empty() || created <= end);
}

void sortLedgerRows(std::vector<OrderedJson> &rows, const ServiceRequest &request)
{
    const std::string column = queryText(request, "orderByColumn");
    if (column.empty()) {
        return;
    }
    const std::string direction = queryText(request, "isAsc");
    // Two spellings mean descending; other values, an empty one included, sort ascending.
    const bool descending = direction == "descending" || direction == "desc";
    const bool numeric = isInventoryNumberColumn(column);
    // Equal rows keep their stored order because the sort is stable. Both directions need a strict
    // comparison: with ">=" or "<=" equal rows would each come before the other, which the sort
    // does not allow.
    std::stable_sort(rows.begin(), rows.end(), [&](const OrderedJson &left, const OrderedJson &right) {
        if (numeric) {
            const double a = inventoryNumberOf(left, column.c_str());
            const double b = inventoryNumberOf(right, column.c_str());
            return descending ? a > b : a < b;
        }
        const std::string a = fieldText(left, column.c_str());
        const std::string b = fieldText(right, column.c_str());
        return descending ? a > b : a < b;
    });
}

// A quantity or amount of a request body as the ledger keeps it: a two-place text when it is a plain
// decimal of at most two places, else its text unchanged.
std::string ledgerAmountText(const OrderedJson &value)
{
    const std::string text = textOf(value);
    const std::size_t point = text.find('.');
    // Counts the digits after the point: "12.5" has one and becomes "12.50", while "1.234" has
    // three and stays as sent. Text with other characters, such as "1e3", is kept too. Without a
    // point the subtraction is not reached.
    const bool plain = !text.empty() && text.find_first_not_of("-0123456789.") == std::string::npos &&
                       (point == std::string::npos || text.size() - point - 1 <= 2);
    return plain ? centsText(centsOf(text)) : text;
}

// Cuts the requested page and takes the total from the rows it is given, so callers must filter
// and sort first; sorting afterwards would order rows within one page only.
OrderedJson listBody(const std::vector<OrderedJson> &rows, const ServiceRequest &request)
{
    OrderedJson paged = pagedRows(rows, request);
    OrderedJson body = {{"code", 200}, {"msg", "查询成功"}};
    body["rows"] = paged["rows"];
    body["total"] = paged["total"];
    return body;
}

} // namespace

// The base is fixed here because replyFor compares request paths with it. It has to be the base
// that installInventoryDomainRoutes registers for the same domain, or requests would go unlogged.
InventoryRouteState::InventoryRouteState(InventorySeed seed, InventoryRouteDomain domain)
    : m_seed(std::move(seed))
    , m_domain(domain)
    , m_base(domain == InventoryRouteDomain::av ? avLedgerBase : ledgerBase)
{}

InventorySeed InventoryRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

// The log is filled by replyFor and not by ledgerPage, so it also holds queries that a seeded
// reply answered. The caller gets a copy.
std::vector<ServiceFields> InventoryRouteState::ledgerQueries() const
{
    std::lock_guard lock(m_mutex);
    return m_ledgerQueries;
}

std::vector<ServiceFields> InventoryRouteState::summaryQueries() const
{
    std::lock_guard lock(m_mutex);
    return m_summaryQueries;
}

std::vector<OrderedJson> InventoryRouteState::submitted() const
{
    std::lock_guard lock(m_mutex);
    return m_submitted;
}

std::vector<OrderedJson> InventoryRouteState::stockActions() const
{
    std::lock_guard lock(m_mutex);
    return m_stockActions;
}

ServiceReply InventoryRouteState::ledgerPage(const ServiceRequest &request)
{
    // The lock is held just while matching rows are copied. Sorting and paging then work on this
    // private copy and do not hold up other requests.
    std::vector<OrderedJson> rows;
    {
        std::lock_guard lock(m_mutex);
        std::copy_if(m_seed.ledgers.begin(), m_seed.ledgers.end(), std::back_inserter(rows),
                     [&request](const OrderedJson &row) { return ledgerMatches(row, request); });
    }
    sortLedgerRows(rows, request);
    return listBody(rows, request);
}

ServiceReply InventoryRouteState::summaryPage(const ServiceRequest &request)
{
    // The material name is the one filter of the summary. No sort follows, so rows come in seed
    // order.
    const std::string material = queryText(request, "materialName");
    std::vector<OrderedJson> rows;
    {
        std::lock_guard lock(m_mutex);
        std::copy_if(m_seed.summaries.begin(), m_seed.summaries.end(), std::back_inserter(rows),
                     [&material](const OrderedJson &row) {
                         return material.empty() || contains(fieldText(row, "materialName"), material);
                     });
    }
    return listBody(rows, request);
}

ServiceReply InventoryRouteState::ledger(const std::string &id)
{
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &row : m_seed.ledgers) {
        // The empty id is ruled out so that a path ending in the slash cannot hit a row whose own
        // ledgerId is empty. Ids are compared as text, so a numeric ledgerId is found too.
        if (row.is_object() && !id.empty() && fieldText(row, "ledgerId") == id) {
            return ServiceBody::ok(row);
        }
    }
    return ServiceBody::envelope(500, "库存流水不存在");
}

ServiceReply InventoryRouteState::materialOptions(const ServiceRequest &request)
{
    const std::string status = queryText(request, "status");
    std::vector<OrderedJson> materials;
    {
        std::lock_guard lock(m_mutex);
        materials = m_seed.materials;
        // A source, when set, replaces the seeded materials and is asked again on each request. It
        // runs while the mutex is held, so it must not call back into this state: the mutex is not
        // recursive and the thread would block on itself.
        if (m_seed.materialSource) {
            materials = m_seed.materialSource();
        }
    }
    std::vector<OrderedJson> matching;
    std::copy_if(materials.begin(), materials.end(), std::back_inserter(matching),
                 [&status](const OrderedJson &material) {
                     return status.empty() || fieldText(material, "status") == status;
                 });
    // The span is measured on the filtered materials, so a page is not thinned by rows of another
    // status. `last` is exclusive. The reply is a bare array without a total.
    const PageSpan span =
        pageSpan(pageQuery(request, "pageNum"), pageQuery(request, "pageSize"), matching.size());
    OrderedJson data = OrderedJson::array();
    for (std::size_t index = span.first; index < span.last; ++index) {
        data.push_back(matching[index]);
    }
    return ServiceBody::ok(data);
}

ServiceReply InventoryRouteState::submit(const ServiceRequest &request)
{
    // Parsed before the lock and before anything changes, so a body that cannot be read leaves the
    // ledger as it was.
    const OrderedJson body = request.json();
    std::lock_guard lock(m_mutex);
    const std::string materialId = fieldText(body, "materialId");
    const auto summary =
        std::find_if(m_seed.summaries.begin(), m_seed.summaries.end(), [&materialId](const OrderedJson &row) {
            return hasTrimmedId(row, "materialId", materialId);
        });
    // Anything but "inbound" is booked as outbound here, whereas bookIssue takes anything but
    // "outbound" as inbound.
    const bool inbound = fieldText(body, "operationType") == "inbound";
    const std::string quantity = ledgerAmountText(body.value("quantity", OrderedJson()));
    // A material without a summary row starts from zero stock. With booking on, its inbound is
    // still written to the ledger, while a positive outbound quantity is refused.
    const long long current =
        summary == m_seed.summaries.end() ? 0 : centsOf(fieldText(*summary, "currentStock"));
    long long after = current;
    // With booking off the request merely waits for approval: the new row repeats the current
    // stock and the summary stays untouched. With booking on, stock 120 less "5.5" is 12000 - 550
    // = 11450, written as "114.50".
    if (m_seed.booksMovements) {
        after = inbound ? current + centsOf(quantity) : current - centsOf(quantity);
        // Checked before an id is taken or a row is added, so a refusal changes nothing. Drawing
        // the stock down to exactly zero is allowed.
        if (after < 0) {
            return ServiceBody::envelope(500, "库存不足");
        }
    }
    OrderedJson row = {{"ledgerId", std::to_string(m_seed.nextLedgerId++)},
                       {"materialId", materialId},
                       {"materialName", fieldText(body, "materialName")},
                       {"unitName", fieldText(body, "unitName")},
                       {"projectId", nullptr},
                       {"projectNo", nullptr},
                       {"projectNameSnapshot", nullptr},
                       {"clientNameSnapshot", nullptr},
                       {"clientPrincipalSnapshot", nullptr},
                       {"projectManagerId", nullptr},
                       {"projectManagerNameSnapshot", nullptr},
                       {"operationType", inbound ? "inbound" : "outbound"},
                       {"refBillNo", fieldText(body, "refBillNo")},
                       {"quantity", quantity},
                       {"currentStock", centsText(after)},
                       {"unitPrice", ledgerAmountText(body.value("unitPrice", OrderedJson()))},
                       {"totalAmount", ledgerAmountText(body.value("totalAmount", OrderedJson()))},
                       {"status", m_seed.booksMovements ? "completed" : "submitted"},
                       {"approveStatus", m_seed.booksMovements ? "approved" : "not_submitted"},
                       {"flowInstanceId", nullptr},
                       {"createBy", request.sessionUserId(m_seed.userId)},
                       {"createByName", request.sessionNickName(m_seed.userName)},
                       {"createTime", m_seed.now.empty() ? stampNow() : m_seed.now}};
    // New rows go first, since projectHoldings reads the ledger from the back to go from oldest to
    // newest. The insertion does not disturb `summary`, which points into a different vector.
    m_seed.ledgers.insert(m_seed.ledgers.begin(), row);
    if (m_seed.booksMovements && summary != m_seed.summaries.end()) {
        // Hundredths times hundredths gives ten-thousandths, so the product is divided by 100,
        // with 50 added to round half up. Stock 114.50 at 465.00 is 11450 * 46500 = 532425000,
        // which becomes 5324250, that is "53242.50"; 1.50 at 0.33 is 4950 and rounds to 50, that
        // is "0.50".
        const std::string price = fieldText(*summary, "unitPrice");
        (*summary)["currentStock"] = centsText(after);
        (*summary)["stockAmount"] = centsText((after * centsOf(price) + 50) / 100);
        // Without a safe stock the material does not fall short. Stock equal to the safe stock is
        // still "normal".
        const std::string safe = fieldText(*summary, "safeStock");
        (*summary)["stockStatus"] = !safe.empty() && after < centsOf(safe) ? "shortage" : "normal";
    }
    return ServiceBody::ok(nullptr);
}

// Finds the summary row by material id and returns a copy, so a test can compare the stock before
// and after a booking.
std::optional<nlohmann::ordered_json> InventoryRouteState::stockOf(const std::string &materialId) const
{
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &row : m_seed.summaries) {
        if (hasTrimmedId(row, "materialId", materialId)) {
            return row;
        }
    }
    return std::nullopt;
}

// Works out what a project still holds of each material: approved outbound quantities less the
// approved inbound ones that came back after them. Two issues of 5.00 and 3.00 and a return of
// 2.00 leave 500 + 300 - 200 = 600 hundredths.
std::vector<nlohmann::ordered_json> InventoryRouteState::projectHoldings(const std::string &projectId) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<OrderedJson, long long>> held;
    // Oldest first, so the latest issue's price is the one kept.
    for (auto it = m_seed.ledgers.rbegin(); it != m_seed.ledgers.rend(); ++it) {
        const OrderedJson &row = *it;
        // Rows still waiting or rejected have not moved material, so they do not count towards
        // what the project holds.
        if (trimmed(fieldText(row, "projectId")) != projectId ||
            fieldText(row, "approveStatus") != "approved") {
            continue;
        }
        const bool outbound = fieldText(row, "operationType") == "outbound";
        const long long quantity = centsOf(fieldText(row, "quantity"));
        auto entry = std::find_if(held.begin(), held.end(), [&row](const auto &each) {
            return hasTrimmedId(each.first, "materialId", trimmed(fieldText(row, "materialId")));
        });
        // An inbound row with no earlier issue of its material is passed over. Otherwise it would
        // open the entry below zero and eat into a later issue.
        if (entry == held.end()) {
            if (!outbound) {
                continue;
            }
            held.push_back({row, 0});
            // push_back may move the elements, and `entry` was the old end in any case, so it is
            // set anew before use.
            entry = held.end() - 1;
        }
        if (outbound) {
            // The whole row is replaced, so name, unit and price come from the latest issue while
            // the quantity runs on.
            entry->first = row;
            entry->second += quantity;
        } else {
            entry->second -= quantity;
        }
    }
    std::vector<OrderedJson> holdings;
    for (const auto &[row, hundredths] : held) {
        // Material returned in full, or beyond what was issued, is not held any more and is left
        // out.
        if (hundredths <= 0) {
            continue;
        }
        // Whole quantities go out as JSON integers and others as fractions: 600 hundredths become
        // 6 and 650 become 6.5.
        const OrderedJson quantity =
            hundredths % 100 == 0 ? OrderedJson(hundredths / 100) : OrderedJson(double(hundredths) / 100.0);
        holdings.push_back({{"materialId", row.value("materialId", OrderedJson())},
                            {"materialName", row.value("materialName", OrderedJson())},
                            {"unitName", row.value("unitName", OrderedJson())},
                            {"quantity", quantity},
                            {"unitPrice", row.value("unitPrice", OrderedJson())}});
    }
    return holdings;
}

// Books the lines of an issue together or not at all, returning the refusal text, or nothing when
// booked. The first loop works out the closing stocks and may refuse; ledger and summaries change
// after it has passed every line. Keep new checks in that first loop, or a refusal could leave
// half an issue booked.
std::optional<std::string> InventoryRouteState::bookIssue(const OrderedJson &issue)
{
    std::lock_guard lock(m_mutex);
    const bool inbound = fieldText(issue, "operationType") != "outbound";
    const OrderedJson lines = issue.value("items", OrderedJson::array());
    // The summary row of each line and the stock it ends with, checked before anything moves.
    std::vector<std::pair<const OrderedJson *, OrderedJson *>> moves;
    // Keyed by the address of the summary row. The addresses hold because no summary is added or
    // removed in this method; the lines that `moves` points to live in the local `lines`.
    std::map<OrderedJson *, long long> after;
    for (const OrderedJson &line : lines) {
        if (!line.is_object()) {
            continue;
        }
        const std::string materialId = fieldText(line, "materialId");
        const std::string name = fieldText(line, "materialName");
        const auto summary =
            std::find_if(m_seed.summaries.begin(), m_seed.summaries.end(), [&](const OrderedJson &row) {
                // A line without a material id is matched by its exact name instead; the first
                // summary that fits is taken.
                return materialId.empty() ? fieldText(row, "materialName") == name
                                          : hasTrimmedId(row, "materialId", materialId);
            });
        // An unknown material has no stock to draw from, so an outbound line for it refuses the
        // whole issue. An inbound line is skipped and leaves no ledger row.
        if (summary == m_seed.summaries.end()) {
            if (!inbound) {
                return "库存不足";
            }
            continue;
        }
        OrderedJson *row = &*summary;
        // Lines of the same material build on each other. With 10.00 in stock, lines of 6 and 5 go
        // from 1000 to 400 to -100 and are refused, though either would fit alone.
        const long long stock = after.count(row) ? after[row] : centsOf(fieldText(*row, "currentStock"));
        const long long quantity = centsOf(ledgerAmountText(line.value("quantity", OrderedJson())));
        after[row] = inbound ? stock + quantity : stock - quantity;
        if (after[row] < 0) {
            return "库存不足";
        }
        moves.emplace_back(&line, row);
    }
    // An empty field of the issue becomes null in the ledger row, the value submit writes for a
    // movement without a project.
    const auto optionalOf = [&issue](const char *key) {
        const std::string text = fieldText(issue, key);
        return text.empty() ? OrderedJson() : OrderedJson(text);
    };
    // Replays the movements so that a row shows the stock right after its own line, where `after`
    // has just the closing figure. With 10.00 in stock, lines of 6 and 3 give rows showing "4.00"
    // and "1.00".
    std::map<OrderedJson *, long long> running;
    for (const auto &[line, summary] : moves) {
        // The summary still holds the opening stock at this point, which is why the summaries are
        // rewritten in a later loop and not here.
        const long long stock =
            running.count(summary) ? running[summary] : centsOf(fieldText(*summary, "currentStock"));
        const long long quantity = centsOf(ledgerAmountText(line->value("quantity", OrderedJson())));
        running[summary] = inbound ? stock + quantity : stock - quantity;
        OrderedJson row = {{"ledgerId", std::to_string(m_seed.nextLedgerId++)},
                           {"materialId", fieldText(*summary, "materialId")},
                           {"materialName", fieldText(*summary, "materialName")},
                           {"unitName", fieldText(*summary, "unitName")},
                           {"projectId", optionalOf("projectId")},
                           {"projectNo", optionalOf("projectNo")},
                           {"projectNameSnapshot", optionalOf("projectNameSnapshot")},
                           {"clientNameSnapshot", optionalOf("clientNameSnapshot")},
                           {"clientPrincipalSnapshot", optionalOf("clientPrincipalSnapshot")},
                           {"projectManagerId", optionalOf("projectManagerId")},
                           {"projectManagerNameSnapshot", optionalOf("projectManagerNameSnapshot")},
                           {"operationType", inbound ? "inbound" : "outbound"},
                           {"refBillNo", fieldText(issue, "billNo")},
                           {"quantity", centsText(quantity)},
                           {"currentStock", centsText(running[summary])},
                           {"unitPrice", ledgerAmountText(line->value("unitPrice", OrderedJson()))},
                           {"totalAmount", ledgerAmountText(line->value("totalAmount", OrderedJson()))},
                           {"status", "completed"},
                           {"approveStatus", "approved"},
                           {"flowInstanceId", nullptr},
                           // The issue's applicant draws the material, not the approver.
                           {"createBy", fieldText(issue, "createBy")},
                           {"createByName", fieldText(issue, "createByName")},
                           {"createTime", m_seed.now.empty() ? stampNow() : m_seed.now}};
        // Lines are put in front one by one, so the last line of the issue ends up first in the
        // ledger.
        m_seed.ledgers.insert(m_seed.ledgers.begin(), std::move(row));
    }
    // Writes each touched summary once with its closing stock. Amount and status follow the same
    // rules as in submit and have to change with the stock, or the summary would contradict
    // itself.
    for (const auto &[summary, stock] : after) {
        const std::string price = fieldText(*summary, "unitPrice");
        (*summary)["currentStock"] = centsText(stock);
        (*summary)["stockAmount"] = centsText((stock * centsOf(price) + 50) / 100);
        const std::string safe = fieldText(*summary, "safeStock");
        (*summary)["stockStatus"] = !safe.empty() && stock < centsOf(safe) ? "shortage" : "normal";
    }
    return std::nullopt;
}

// Sets a material's stock to the body's "targetStock", or to zero when clearing, and records the
// difference as a finished, approved movement. Unlike submit it does not look at booksMovements:
// the stock moves at once.
ServiceReply InventoryRouteState::adjust(const ServiceRequest &request, bool clear)
{
    const OrderedJson body = request.json();
    const std::string materialId = fieldText(body, "materialId");
    std::lock_guard lock(m_mutex);
    const auto summary =
        std::find_if(m_seed.summaries.begin(), m_seed.summaries.end(), [&materialId](const OrderedJson &row) {
            return hasTrimmedId(row, "materialId", materialId);
        });
    // There is no stock to set without a summary row, so an unknown material is refused here,
    // while submit may still record one.
    if (summary == m_seed.summaries.end()) {
        return ServiceBody::envelope(500, "物料不存在");
    }
    // Stocks and prices are kept to the hundredth, so cents serve for both.
    const long long current = centsOf(fieldText(*summary, "currentStock"));
    const long long target = clear ? 0 : centsOf(fieldText(body, "targetStock"));
    // Refused so that the ledger gets no movement of zero. Clearing a stock that is already zero
    // ends here too, with a message of its own.
    if (target == current) {
        return ServiceBody::envelope(500, clear ? "当前库存已为零" : "库存未变化");
    }
    const std::string price = fieldText(*summary, "unitPrice");
    // The distance without its sign; `inbound` carries the direction. Going from 120 to 100 moves
    // 2000 hundredths outbound.
    const long long moved = target > current ? target - current : current - target;
    const bool inbound = target > current;
    // Valued from the unsigned distance, so the amount is positive in both directions, while the
    // row's quantity is negative when stock goes down. At 465.00 the 2000 hundredths make 2000 *
    // 46500 / 100 = 930000, that is "9300.00".
    const long long amount = (moved * centsOf(price) + 50) / 100;
    // The row names no project, so dashboardRows passes over it and a correction of the stock does
    // not weigh on a project's costs.
    OrderedJson row = {{"ledgerId", std::to_string(m_seed.nextLedgerId++)},
                       {"materialId", fieldText(*summary, "materialId")},
                       {"materialName", fieldText(*summary, "materialName")},
                       {"unitName", fieldText(*summary, "unitName")},
                       {"operationType", inbound ? "inbound" : "outbound"},
                       {"refBillNo", clear ? "库存清零" : "库存调整"},
                       {"quantity", centsText(inbound ? moved : -moved)},
                       {"currentStock", centsText(target)},
                       {"unitPrice", price},
                       {"totalAmount", centsText(amount)},
                       {"status", "completed"},
                       {"approveStatus", "approved"},
                       {"createBy", request.sessionUserId(m_seed.userId)},
                       {"createByName", request.sessionNickName(m_seed.userName)},
                       {"createTime", m_seed.now.empty() ? stampNow() : m_seed.now}};
    m_seed.ledgers.insert(m_seed.ledgers.begin(), row);
    (*summary)["currentStock"] = centsText(target);
    (*summary)["stockAmount"] = centsText((target * centsOf(price) + 50) / 100);
    const std::string safe = fieldText(*summary, "safeStock");
    (*summary)["stockStatus"] = !safe.empty() && target < centsOf(safe) ? "shortage" : "normal";
    return ServiceBody::envelope(200, "操作成功");
}

// Collects the ledger rows that belong to a project and pass the filters. It reads the seed
// without locking, so the caller must hold the mutex; locking here as well would block, since the
// callers already own it.
std::vector<OrderedJson> InventoryRouteState::dashboardRows(const ServiceRequest &request) const
{
    // The query's name for a field differs from the row's key, so both are passed in. An empty
    // query value lets the row through.
    const auto matches = [&request](const OrderedJson &row, const char *query, const char *key) {
        const std::string wanted = queryText(request, query);
        return wanted.empty() || contains(fieldText(row, key), wanted);
    };
    std::vector<OrderedJson> rows;
    for (const OrderedJson &row : m_seed.ledgers) {
        // The object check has to stay although ledgerMatches follows, since that lets malformed
        // rows pass.
        if (row.is_object() && !fieldText(row, "projectId").empty() && ledgerMatches(row, request) &&
            matches(row, "projectName", "projectNameSnapshot") &&
            matches(row, "clientName", "clientNameSnapshot") &&
            matches(row, "projectManagerName", "projectManagerNameSnapshot")) {
            rows.push_back(row);
        }
    }
    return rows;
}

namespace {

// The totals of one project's movements, in hundredths.
struct DashboardProjectTotals
{
    // The first row met for the project. Its id and name snapshots stand for the whole group, so
    // with a ledger kept newest first they are the most recent ones.
    OrderedJson first;
    long long count = 0;
    long long outboundQuantity = 0;
    long long outboundAmount = 0;
    long long inboundQuantity = 0;
    long long inboundAmount = 0;
    std::string lastTime;
};

// Groups rows by project in one pass, adding quantities and amounts per direction, and puts the
// project with the latest movement first. Projects with the same last time keep the order in which
// they were met.
std::vector<DashboardProjectTotals> dashboardTotals(const std::vector<OrderedJson> &rows)
{
    std::vector<DashboardProjectTotals> projects;
    for (const OrderedJson &row : rows) {
        const std::string id = fieldText(row, "projectId");
        // Ids are compared as text, so 1000 stored as a number and "1000" stored as text fall into
        // the same project.
        auto project = std::find_if(projects.begin(), projects.end(), [&id](const DashboardProjectTotals &p) {
            return fieldText(p.first, "projectId") == id;
        });
        if (project == projects.end()) {
            DashboardProjectTotals totals;
            totals.first = row;
            projects.push_back(std::move(totals));
            project = projects.end() - 1;
        }
        // Signs are dropped because outbound rows come in both forms: bookIssue writes a quantity
        // of 3 as positive, the sample seed as -3. Either adds 300 hundredths, and operationType
        // alone tells the direction.
        const long long quantity = std::llabs(centsOf(fieldText(row, "quantity")));
        const long long amount = std::llabs(centsOf(fieldText(row, "totalAmount")));
        if (fieldText(row, "operationType") == "outbound") {
            project->outboundQuantity += quantity;
            project->outboundAmount += amount;
        } else {
            project->inboundQuantity += quantity;
            project->inboundAmount += amount;
        }
        ++project->count;
        // Takes the greatest time by text order instead of relying on the row order, which a seed
        // may choose freely.
        project->lastTime = std::max(project->lastTime, fieldText(row, "createTime"));
    }
    std::stable_sort(projects.begin(), projects.end(),
                     [](const DashboardProjectTotals &a, const DashboardProjectTotals &b) {
                         return a.lastTime > b.lastTime;
                     });
    return projects;
}

} // namespace

// Builds one row per project and pages over projects, not over movements. The lock covers the
// grouping, since dashboardRows needs it, and is released before paging.
ServiceReply InventoryRouteState::dashboardList(const ServiceRequest &request)
{
    std::vector<OrderedJson> rows;
    {
        std::lock_guard lock(m_mutex);
        for (const DashboardProjectTotals &p : dashboardTotals(dashboardRows(request))) {
            // The id is passed on in its stored JSON type, while the sums become text. Net is
            // outbound less inbound: 8.00 issued and 2.00 returned give "6.00", and the figure
            // turns negative when more came back than went out.
            rows.push_back({{"projectId", p.first.at("projectId")},
                            {"projectNameSnapshot", fieldText(p.first, "projectNameSnapshot")},
                            {"clientNameSnapshot", fieldText(p.first, "clientNameSnapshot")},
                            {"projectManagerNameSnapshot", fieldText(p.first, "projectManagerNameSnapshot")},
                            {"ledgerCount", p.count},
                            {"outboundQuantity", centsText(p.outboundQuantity)},
                            {"outboundAmount", centsText(p.outboundAmount)},
                            {"inboundQuantity", centsText(p.inboundQuantity)},
                            {"inboundAmount", centsText(p.inboundAmount)},
                            {"netQuantity", centsText(p.outboundQuantity - p.inboundQuantity)},
                            {"netAmount", centsText(p.outboundAmount - p.inboundAmount)},
                            {"lastLedgerTime", p.lastTime}});
        }
    }
    return listBody(rows, request);
}

ServiceReply InventoryRouteState::dashboardSummary(const ServiceRequest &request)
{
    long long outbound = 0;
    long long inbound = 0;
    std::size_t count = 0;
    {
        std::lock_guard lock(m_mutex);
        // Runs the same filter and grouping as dashboardList but ignores paging, so the totals
        // cover the projects of all its pages.
        const std::vector<DashboardProjectTotals> projects = dashboardTotals(dashboardRows(request));
        count = projects.size();
        for (const DashboardProjectTotals &p : projects) {
            outbound += p.outboundAmount;
            inbound += p.inboundAmount;
        }
    }
    OrderedJson totals = {{"projectCount", count},
                          {"outboundAmount", centsText(outbound)},
                          {"inboundAmount", centsText(inbound)},
                          {"netAmount", centsText(outbound - inbound)}};
    return ServiceBody::ok(std::move(totals));
}

// Lists the movements of one project under the dashboard's filters. An unknown project gives an
// empty array, not an error.
ServiceReply InventoryRouteState::dashboardLedgers(const ServiceRequest &request,
                                                   const std::string &projectId)
{
    OrderedJson data = OrderedJson::array();
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &row : dashboardRows(request)) {
        if (fieldText(row, "projectId") == projectId) {
            // at() throws when the key is absent, so rows that belong to a project must have a
            // "ledgerId"; a missing quantity, price or amount is answered as null.
            data.push_back({{"ledgerId", row.at("ledgerId")},
                            {"materialName", fieldText(row, "materialName")},
                            {"unitName", fieldText(row, "unitName")},
                            {"operationType", fieldText(row, "operationType")},
                            {"quantity", row.value("quantity", OrderedJson())},
                            {"unitPrice", row.value("unitPrice", OrderedJson())},
                            {"totalAmount", row.value("totalAmount", OrderedJson())},
                            {"createTime", fieldText(row, "createTime")}});
        }
    }
    return ServiceBody::ok(data);
}

// Logs the request first and then looks for a seeded reply to it. The order matters: a request
// that is answered from the seed must still show in the logs.
std::optional<OrderedJson> InventoryRouteState::replyFor(const ServiceRequest &request,
                                                         const std::string &prefix)
{
    std::lock_guard lock(m_mutex);
    // The cut is capped at the path's length because substr throws when it starts beyond the end.
    const std::string path = request.path.substr(std::min(prefix.size(), request.path.size()));
    // The av domain takes submissions under "/save", the factory domain on the base itself. This
    // has to agree with the POST route registered below.
    const std::string submitPath = m_domain == InventoryRouteDomain::av ? m_base + "/save" : m_base;
    // A body that is not valid JSON is kept as a plain JSON string, so a test can see what was
    // sent and logging does not fail the request.
    const auto bodyOf = [&request]() -> OrderedJson {
        try {
            return request.json();
        } catch (const nlohmann::json::exception &) {
            return request.body;
        }
    };
    if (request.method == "GET" && path == m_base + "/list") {
        m_ledgerQueries.push_back(request.query);
    } else if (request.method == "GET" && path == m_base + "/summary") {
        m_summaryQueries.push_back(request.query);
    } else if (request.method == "POST" && path == submitPath) {
        m_submitted.push_back(bodyOf());
    } else if (request.method == "POST" &&
               (path == m_base + "/stock-adjust" || path == m_base + "/stock-clear")) {
        OrderedJson body = bodyOf();
        // Adjusting and clearing share one log, so the kind is added to the body. Just an object
        // can take a key; another body is logged as it came.
        if (body.is_object()) {
            body["action"] = path == m_base + "/stock-adjust" ? "adjust" : "clear";
        }
        m_stockActions.push_back(std::move(body));
    }
    return seededReply(m_seed.replies, request, prefix);
}

namespace {

// Registers the routes of one domain around a fresh state. The handlers hold the shared pointer,
// so the state outlives a caller that drops the returned one.
std::shared_ptr<InventoryRouteState> installInventoryDomainRoutes(LocalService &service, InventorySeed seed,
                                                                  const std::string &prefix,
                                                                  InventoryRouteDomain domain)
{
    auto state = std::make_shared<InventoryRouteState>(std::move(seed), domain);
    const SeededRouteInstaller route = seededRouteInstaller(service, state, prefix);
    const bool av = domain == InventoryRouteDomain::av;
    const std::string base = av ? avLedgerBase : ledgerBase;
    route("GET", base + "/list",
          [state](const ServiceRequest &request) { return state->ledgerPage(request); });
    route("GET", base + "/summary",
          [state](const ServiceRequest &request) { return state->summaryPage(request); });
    // The index just past the slash after the base. Without a prefix, "/erp/purchase/inventory"
    // has 23 characters, so the id starts at 24 and "/erp/purchase/inventory/7301" yields "7301".
    const std::size_t idStart = prefix.size() + base.size() + 1;
    route("GET", base + "/*", [state, idStart](const ServiceRequest &request) {
        return state->ledger(request.path.substr(std::min(idStart, request.path.size())));
    });
    route("POST", av ? base + "/save" : base,
          [state](const ServiceRequest &request) { return state->submit(request); });
    route("GET", av ? avOptionsPath : optionsPath,
          [state](const ServiceRequest &request) { return state->materialOptions(request); });
    // The factory domain ends here: stock corrections and the project dashboard are registered for
    // av alone.
    if (!av) {
        return state;
    }
    route("POST", base + "/stock-adjust",
          [state](const ServiceRequest &request) { return state->adjust(request, false); });
    route("POST", base + "/stock-clear",
          [state](const ServiceRequest &request) { return state->adjust(request, true); });
    route("GET", dashboardBase + "/list",
          [state](const ServiceRequest &request) { return state->dashboardList(request); });
    route("GET", dashboardBase + "/summary",
          [state](const ServiceRequest &request) { return state->dashboardSummary(request); });
    // The same reckoning for the dashboard: its base has 40 characters, so without a prefix the
    // project id starts at 41.
    const std::size_t projectStart = prefix.size() + dashboardBase.size() + 1;
    route("GET", dashboardBase + "/*", [state, projectStart](const ServiceRequest &request) -> ServiceReply {
        const std::string rest = request.path.substr(std::min(projectStart, request.path.size()));
        const std::string suffix = "/ledgers";
        // Takes "1000/ledgers" apart into the id "1000" and the suffix. The length check comes
        // first because the unsigned subtraction would wrap on a shorter rest; "<=" also turns
        // away a bare "/ledgers" that has no id.
        if (rest.size() <= suffix.size() ||
            rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0) {
            return ServiceBody::envelope(404, "not found");
        }
        return state->dashboardLedgers(request, rest.substr(0, rest.size() - suffix.size()));
    });
    return state;
}

} // namespace

// Each call makes its own state, so factory and av routes on one service share neither stock nor
// logs unless their handlers are changed to.
std::shared_ptr<InventoryRouteState> installInventoryRoutes(LocalService &service, InventorySeed seed,
                                                            const std::string &prefix)
{
    return installInventoryDomainRoutes(service, std::move(seed), prefix, InventoryRouteDomain::factory);
}

std::shared_ptr<InventoryRouteState> installAvInventoryRoutes(LocalService &service, InventorySeed seed,
                                                              const std::string &prefix)
{
    return installInventoryDomainRoutes(service, std::move(seed), prefix, InventoryRouteDomain::av);
}

// Builds a repeatable seed in which material, direction, approval and quantity follow the row's
// index in cycles of 3, 2, 4 and 7, so a few rows already mix many cases. A count of zero gives an
// empty ledger but still the summaries and materials.
InventorySeed sampleInventorySeed(int count)
{
    struct Material
    {
        const char *id;
        const char *name;
        const char *unit;
        const char *price;
    };
    static const Material materials[] = {{"55", "C30 商品混凝土", "立方米", "465.00"},
                                         {"56", "HRB400 螺纹钢", "吨", "3820.50"},
                                         {"57", "防水卷材", "卷", "128.00"}};
    // Read with the same index as `bills` below, so the two lists must stay aligned: a rejected
    // row, for instance, is "voided".
    static const char *const approvals[] = {"approved", "pending", "rejected", "not_submitted"};
    static const char *const bills[] = {"completed", "submitted", "voided", "draft"};
    InventorySeed seed;
    for (int index = 0; index < count; ++index) {
        const Material &material = materials[index % 3];
        const bool inbound = index % 2 == 0;
        const int approval = index % 4;
        const int quantity = 2 + index % 7;
        // Ids fall as the index rises, so the first row has the highest: ten rows run from 7310
        // down to 7301.
        const std::string id = std::to_string(7300 + count - index);
        // Newest first: the day falls back from December.
        const int day = 28 - index % 28;
        // Each month takes 28 rows, and no day goes past 28, so the dates exist in any month.
        // Index 0 is 28 December, 27 is 1 December and 28 is 28 November. The month stays valid up
        // to index 335, so count should not exceed 336.
        const int month = 12 - index / 28;
        char created[32];
        std::snprintf(created, sizeof created, "2026-%02d-%02d 09:%02d:00", month, day, index % 60);
        // Outbound quantities are stored negative but amounts positive. Index 1 is an outbound of
        // material 56 with quantity 2 + 1 = 3, so it holds -3 and 3 * 3820.50 = "11461.50".
        OrderedJson row = {{"ledgerId", id},
                           {"materialId", material.id},
                           {"materialName", material.name},
                           {"unitName", material.unit},
                           {"operationType", inbound ? "inbound" : "outbound"},
                           {"refBillNo", ""},
                           {"quantity", inbound ? quantity : -quantity},
                           {"currentStock", 100 + index * 3},
                           {"unitPrice", material.price},
                           {"totalAmount", centsText(centsOf(material.price) * quantity)},
                           {"status", bills[approval]},
                           {"approveStatus", approvals[approval]},
                           {"createBy", 3},
                           {"createByName", index % 5 == 4 ? "" : "陈杰"},
                           {"createTime", created}};
        // Leaves the rows at index 2, 5, 8 and so on without a project, which are those of
        // material 57; the dashboard skips them. The rest spread over projects 1000 to 1003.
        if (index % 3 != 2) {
            const std::string project = std::to_string(1000 + index % 4);
            row["projectId"] = 1000 + index % 4;
            row["projectNo"] = "XM" + project;
            row["projectNameSnapshot"] = "项目 " + project;
            row["clientNameSnapshot"] = "客户公司 " + std::to_string(index % 4);
            row["clientPrincipalSnapshot"] = "负责人 " + std::to_string(index % 4);
            row["projectManagerNameSnapshot"] = "经理 " + std::to_string(index % 4);
        }
        // A row not yet submitted has no approval flow, and without an instance id
        // inventoryLedgerHistories makes no history for it.
        if (approval != 3) {
            row["flowInstanceId"] = "i" + id;
        }
        seed.ledgers.push_back(row);
    }
    for (const Material &material : materials) {
        seed.summaries.push_back({{"materialId", material.id},
                                  {"materialName", material.name},
                                  {"unitName", material.unit},
                                  {"currentStock", 120},
                                  {"unitPrice", material.price},
                                  {"safeStock", 50},
                                  {"stockAmount", centsText(centsOf(material.price) * 120)},
                                  {"stockStatus", "normal"}});
        seed.materials.push_back({{"materialId", material.id},
                                  {"materialName", material.name},
                                  {"unitName", material.unit},
                                  {"materialType", "consumable"},
                                  {"standardPrice", material.price},
                                  {"safeStock", 50},
                                  {"status", "enabled"}});
    }
    // Turns the last summary, material 57, into the one in short supply. The three values belong
    // together: 12 at 128.00 is 1536.00, and 12 lies below the safe stock of 50.
    seed.summaries.back()["currentStock"] = 12;
    seed.summaries.back()["stockAmount"] = "1536.00";
    seed.summaries.back()["stockStatus"] = "shortage";
    // This material and the next have no summary row, so adjust refuses them. The price here is a
    // number where the others are text, so readers meet both forms.
    seed.materials.push_back({{"materialId", "58"},
                              {"materialName", "镀锌钢管"},
                              {"unitName", "米"},
                              {"materialType", "reusable"},
                              {"standardPrice", 26.5},
                              {"safeStock", 0},
                              {"status", "enabled"}});
    // The one disabled material, there to show the status filter of materialOptions at work.
    seed.materials.push_back({{"materialId", "59"},
                              {"materialName", "停用石材"},
                              {"unitName", "块"},
                              {"materialType", "consumable"},
                              {"standardPrice", "80.00"},
                              {"safeStock", 0},
                              {"status", "disabled"}});
    return seed;
}

// Makes a two-step approval history, application and approval, for the ledger rows that have a
// flow instance, keyed by ledgerId. Should two rows share an id, the later one replaces the
// earlier.
std::map<std::string, OrderedJson> inventoryLedgerHistories(const InventorySeed &seed)
{
    std::map<std::string, OrderedJson> histories;
    for (const OrderedJson &row : seed.ledgers) {
        const std::string instance = fieldText(row, "flowInstanceId");
        if (instance.empty()) {
            continue;
        }
        const std::string id = fieldText(row, "ledgerId");
        const std::string approval = fieldText(row, "approveStatus");
        const std::string applicant = fieldText(row, "createByName");
        // The approver acts a few hours after the row was created; one waiting has not yet.
        const char *status = approval == "approved" ? "pass" : approval == "rejected" ? "back" : "waiting";
        // Wrapped in a string so that the contents are compared; comparing two char pointers would
        // compare addresses.
        const bool waiting = std::string(status) == "waiting";
        const std::string created = fieldText(row, "createTime");
        // The offset comes from the id, so it varies between rows yet stays the same on each run.
        // For id 7301, 7301 * 37 = 270137 leaves 137 modulo 180, which gives 95 + 137 = 232; ids
        // that are not negative stay within 95 to 274.
        const std::string acted =
            waiting ? created : workflowMomentAfter(created, 95 + (std::atoll(id.c_str()) * 37) % 180);
        histories[id] = {
            {"instanceId", instance},
            {"list",
             {{{"id", "n" + id + "a"},
               {"nodeName", "发起申请"},
               {"nodeCode", "apply"},
               {"flowStatus", "pass"},
               {"approveName", applicant.empty() ? "陈杰" : applicant},
               {"createByName", applicant.empty() ? "陈杰" : applicant},
               {"createTime", created},
               {"updateTime", created},
               {"runDuration", nullptr}},
              {{"id", "n" + id + "b"},
               {"nodeName", "仓库主管审批"},
               {"nodeCode", "approve"},
               {"flowStatus", status},
               {"approveName", "王主管"},
               {"message", approval == "rejected" ? "数量与出库单不符" : ""},
               {"createTime", created},
               {"updateTime", acted},
               {"runDuration", waiting ? OrderedJson() : workflowRunDuration(created, acted)}}}}};
    }
    return histories;
}
