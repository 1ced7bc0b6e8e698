/*
 * Answers finance requests for receivables and for batch payments out of state held in memory. A
 * receivable is not stored as such: it is worked out at each request by joining an application
 * from the shared invoice store with the receipts kept under its id in m_seed. Partial and full
 * receipts write to those receipts and leave the store alone. The payment half keeps its own
 * details, merges in the ones from currentDetails before a preview, payment or export, and lets
 * refusalOf decide whether the batch stands. In both halves an installed route asks replyFor first
 * and runs its handler only when that gives nothing. The public handlers take m_mutex, while
 * boardRows, filtered, record and refusalOf take no lock and count on the caller holding it.
 */
#include "receivable_routes.h"

#include "invoice_apply_list_routes.h"
#include "route_fields.h"
#include "service_reply.h"
#include "service_workbook.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

// Applications, board rows and the receipts map are matched on this id. It is trimmed before a
// receipts lookup, so the keys of the map have to be trimmed ids as well.
const char *applyKey = "invoiceApplyId";

// Refusals carry code 500 inside the body envelope. The fallback for an unknown route differs, as
// it also passes 404 as the status of the reply.
OrderedJson receivableFailure(const std::string &message)
{
    return ServiceBody::envelope(500, message);
}

// The result refers into `record` or to the shared empty array, so it must not outlive the record.
// A missing key and a value that is not an array both read as an empty list, which lets callers
// loop without a check.
const OrderedJson &receivableListOf(const OrderedJson &record, const char *key)
{
    static const OrderedJson none = OrderedJson::array();
    const auto found = record.find(key);
    return found != record.end() && found->is_array() ? *found : none;
}

// Sums in whole cents so that repeated additions cannot drift as floating point would. A null
// pointer means the application has no receipts entry and counts as zero.
long long receivedCents(const ReceivableReceipts *receipts)
{
    long long cents = 0;
    if (receipts) {
        for (const OrderedJson &entry : receipts->records) {
            cents += centsOf(fieldText(entry, "receiptAmount"));
        }
    }
    return cents;
}

// The board row of a stored application and what it received.
OrderedJson boardRowOf(const OrderedJson &application, const ReceivableReceipts *receipts)
{
    OrderedJson row = InvoiceApplyListRouteState::rowOf(application);
    const long long invoiced = centsOf(fieldText(application, "invoiceAmount"));
    const long long received = receivedCents(receipts);
    // The project total is the sum of the relations' final receivable amounts. It is independent
    // of the invoice amount, and the two may differ.
    ExactAmountSum projects;
    for (const OrderedJson &relation : receivableListOf(application, "relationItems")) {
        projects.add(relation.value("finalReceivableAmount", OrderedJson()));
    }
    // Keys are copied one by one because the ordered JSON keeps insertion order, which fixes the
    // field order of the reply. A key the list row lacks is still present, as null.
    OrderedJson kept;
    for (const char *key : {"invoiceApplyId", "invoiceIssuerId", "invoiceIssuerName", "invoiceItemSummary",
                            "invoiceTypeSummary", "invoiceStageSummary", "taxRateSummary",
                            "invoiceAmountSummary", "applyType", "invoiceTitle", "taxNo", "createTime"}) {
        kept[key] = row.value(key, OrderedJson());
    }
    kept["invoiceAmount"] = centsText(invoiced);
    kept["receivedAmount"] = centsText(received);
    // Held at zero when more was received than invoiced. With 100000 cents invoiced and receipts
    // of 30050 and 20000, received is 50050 and 49950 remain; with receipts of 120000 the
    // remainder is 0, not -20000.
    kept["unreceivedAmount"] = centsText(std::max(0LL, invoiced - received));
    kept["projectNames"] = row.value("projectNames", OrderedJson());
    kept["totalProjectAmount"] = projects.text();
    kept["receiptStatus"] = receipts ? receipts->receiptStatus : "unreceived";
    return kept;
}

// Both bounds are inclusive. An absent bound is replaced by a comparison result that passes (1 for
// the low end, -1 for the high end), while a comparison that yields no value rejects the row. For
// a range of 100 to 200, an amount of 200 compares as 1 and 0 and is kept.
bool receivableInRange(const OrderedJson &row, const ServiceRequest &request)
{
    const std::string low = trimmed(queryText(request, "beginInvoiceAmount"));
    const std::string high = trimmed(queryText(request, "endInvoiceAmount"));
    const std::string amount = fieldText(row, "invoiceAmount");
    const std::optional<int> fromLow = low.empty() ? std::optional<int>(1) : compareDecimalTexts(amount, low);
    const std::optional<int> fromHigh =
        high.empty() ? std::optional<int>(-1) : compareDecimalTexts(amount, high);
    return fromLow && *fromLow >= 0 && fromHigh && *fromHigh <= 0;
}

// All given filters must hold, and an empty parameter filters nothing. Names and titles match on a
// part of the text, whereas the issuer id and the receipt status must be equal.
bool receivableMatches(const OrderedJson &row, const ServiceRequest &request)
{
    const auto has = [&request](const char *name) { return !queryText(request, name).empty(); };
    const auto contained = [&](const char *name, const char *key) {
        return !has(name) || contains(fieldText(row, key), trimmed(queryText(request, name)));
    };
    if (!contained("projectName", "projectNames") || !contained("invoiceTitle", "invoiceTitle")) {
        return false;
    }
    if (has("invoiceIssuerId") &&
        fieldText(row, "invoiceIssuerId") != trimmed(queryText(request, "invoiceIssuerId"))) {
        return false;
    }
    if (has("receiptStatus") && fieldText(row, "receiptStatus") != queryText(request, "receiptStatus")) {
        return false;
    }
    // The scope looks at money, not at the receipt status. A row with 400 received out of 1000
    // passes both "received" and "unreceived", and any other scope value lets every row through.
    const std::string scope = queryText(request, "amountScope");
    if ((scope == "received" && centsOf(fieldText(row, "receivedAmount")) <= 0) ||
        (scope == "unreceived" && centsOf(fieldText(row, "unreceivedAmount")) <= 0)) {
        return false;
    }
    // The times are compared as text, which gives the right order only while the stamps and the
    // bounds share one fixed-width, year-first format. Both ends are inclusive, but a bare day as
    // the end sorts before a stamp that has a time on that day.
    const std::string created = fieldText(row, "createTime");
    const std::string begin = queryText(request, "params[beginTime]");
    const std::string end = queryText(request, "params[endTime]");
    return receivableInRange(row, request) && (begin.empty() || created >= begin) &&
           (end.empty() || created <= end);
}

// "12", "12.5" or "12.50": no more than two places, the way a receipt is kept.
bool isReceiptAmount(const std::string &text)
{
    // Static, so the pattern is compiled once. It takes no sign, exponent or bare point: "-5",
    // "1e3", "12." and "12.505" all fail.
    static const std::regex pattern("^[0-9]+(\\.[0-9]{1,2})?$");
    return std::regex_match(text, pattern);
}

// The statuses fullReceipt accepts for a project. "unreceived" is not among them, so a mark cannot
// ask to set a project back.
bool isFullReceiptStatus(const std::string &status)
{
    return status == "advance" || status == "middle" || status == "final" || status == "all_received";
}

// Works byte by byte, so a multi-byte character is rebuilt from its escapes: "%E6%8A%A5" gives the
// three UTF-8 bytes of one character. A "%" without two hex digits after it is kept as it stands,
// as in "100%".
std::string percentDecoded(const std::string &text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits just used; the loop's own increment steps past the "%".
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// The fields of a form-encoded body, in their order.
ServiceFields formFields(const std::string &body)
{
    ServiceFields fields;
    // The body is split before anything is decoded, so an escaped "%26" inside a value does not
    // start a new field.
    for (const std::string &pair : split(body, '&')) {
        if (pair.empty()) {
            continue;
        }
        // Only the first "=" separates, so "a=b=c" is the field "a" with the value "b=c". A piece
        // without "=" becomes a name with an empty value.
        const std::size_t equals = pair.find('=');
        fields.emplace_back(percentDecoded(pair.substr(0, equals)),
                            equals == std::string::npos ? std::string()
                                                        : percentDecoded(pair.substr(equals + 1)));
    }
    return fields;
}

// The label for the export's headings, and also the test for a supported type: refusalOf and the
// installed routes treat an empty label as unsupported. A type added here therefore becomes
// payable too.
std::string batchLabel(const std::string &type)
{
    if (type == "reimbursement") {
        return "报销";
    }
    if (type == "performance") {
        return "绩效";
    }
    if (type == "wage") {
        return "工资";
    }
    return {};
}

// Returns the first detail with that id, or null. The pointer goes into the vector, so it is no
// longer valid once a detail is appended.
OrderedJson *findDetail(std::vector<OrderedJson> &details, const std::string &id)
{
    for (OrderedJson &detail : details) {
        if (fieldText(detail, "sourceId") == id) {
            return &detail;
        }
    }
    return nullptr;
}

} // namespace

// The store is shared, not copied. Applications are read from it at request time, so a change made
// there shows up in the next reply, while the receipts live only in this state's seed.
ReceivableRouteState::ReceivableRouteState(std::shared_ptr<InvoiceApplyRouteState> store,
                                           ReceivableRoutesSeed seed)
    : m_store(std::move(store))
    , m_seed(std::move(seed))
{}

// Returns a copy taken under the lock, including the receipts written by requests so far. Changing
// the copy's records does not affect later replies.
ReceivableRoutesSeed ReceivableRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

// Takes no lock itself, so the caller must hold m_mutex while the receipts are read. The
// applications are copied out of the store by the lambda's return value, so the loop does not work
// on the store's own list.
std::vector<OrderedJson> ReceivableRouteState::boardRows(bool av) const
{
    const std::vector<OrderedJson> applications =
        m_store->read([av](const InvoiceApplyRoutesSeed &seed) { return seed.domain(av).applications; });
    const std::map<std::string, ReceivableReceipts> &receipts = m_seed.domain(av);
    std::vector<OrderedJson> rows;
    for (const OrderedJson &application : applications) {
        // Only applications whose approval status is in boardStatuses are receivables; detail and
        // both receipt handlers apply the same test.
        if (m_seed.boardStatuses.count(fieldText(application, "approveStatus")) == 0) {
            continue;
        }
        const auto found = receipts.find(trimmed(fieldText(application, applyKey)));
        rows.push_back(boardRowOf(application, found == receipts.end() ? nullptr : &found->second));
    }
    return rows;
}

// Looks the id up among the unfiltered board rows. An application that exists but whose approval
// status keeps it off the board gives nullopt, just like an unknown id.
std::optional<OrderedJson> ReceivableRouteState::row(bool av, const std::string &invoiceApplyId) const
{
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &row : boardRows(av)) {
        if (hasTrimmedId(row, applyKey, invoiceApplyId)) {
            return row;
        }
    }
    return std::nullopt;
}

// Returns a copy of the GET queries in the order they came in, under the route names the handlers
// pass to record. A route that was not asked gives an empty list.
std::vector<ServiceFields> ReceivableRouteState::queries(const std::string &route) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_queries.find(route);
    return found == m_queries.end() ? std::vector<ServiceFields>() : found->second;
}

std::vector<OrderedJson> ReceivableRouteState::bodies(const std::string &route) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_bodies.find(route);
    return found == m_bodies.end() ? std::vector<OrderedJson>() : found->second;
}

// Called with m_mutex held, before the handler decides on the request, so refused requests are
// kept as well.
void ReceivableRouteState::record(const std::string &route, const ServiceRequest &request)
{
    if (request.method == "GET") {
        m_queries[route].push_back(request.query);
        return;
    }
    try {
        m_bodies[route].push_back(request.json());
    } catch (const nlohmann::json::exception &) {
        // A body that does not parse is kept as a JSON string of its raw text, so the request
        // still counts and can be inspected.
        m_bodies[route].push_back(request.body);
    }
}

// Filters and sorts but does not page. The totals rely on this, since they cover every match and
// not just the page shown.
std::vector<OrderedJson> ReceivableRouteState::filtered(bool av, const ServiceRequest &request) const
{
    std::vector<OrderedJson> rows;
    for (const OrderedJson &row : boardRows(av)) {
        if (receivableMatches(row, request)) {
            rows.push_back(row);
        }
    }
    sortRowsAsAsked(rows, request);
    return rows;
}

// Marked and unmarked split the invoiced amount by receipt status alone, so together they equal
// invoiceAmount. A row of 1000 with 400 received but not yet "all_received" adds 1000 to unmarked,
// 400 to received and 600 to unreceived.
OrderedJson ReceivableRouteState::totalsOf(const std::vector<OrderedJson> &rows) const
{
    ExactAmountSum projects;
    ExactAmountSum invoiced;
    ExactAmountSum marked;
    ExactAmountSum unmarked;
    ExactAmountSum received;
    ExactAmountSum unreceived;
    // Per issuer, in the order the issuers first appear.
    std::vector<std::string> order;
    std::map<std::string, std::string> names;
    std::map<std::string, ExactAmountSum> issuerInvoiced;
    std::map<std::string, ExactAmountSum> issuerReceived;
    std::map<std::string, ExactAmountSum> issuerUnreceived;
    for (const OrderedJson &row : rows) {
        const OrderedJson amount = row.value("invoiceAmount", OrderedJson());
        projects.add(row.value("totalProjectAmount", OrderedJson()));
        invoiced.add(amount);
        (fieldText(row, "receiptStatus") == "all_received" ? marked : unmarked).add(amount);
        received.add(row.value("receivedAmount", OrderedJson()));
        unreceived.add(row.value("unreceivedAmount", OrderedJson()));
        const std::string issuer = fieldText(row, "invoiceIssuerId");
        // `names` also serves as the record of issuers already seen. The first row of an issuer
        // sets its place in the output and its name; later rows with the same id only add to the
        // sums.
        if (names.count(issuer) == 0) {
            order.push_back(issuer);
            names[issuer] = fieldText(row, "invoiceIssuerName");
        }
        issuerInvoiced[issuer].add(amount);
        issuerReceived[issuer].add(row.value("receivedAmount", OrderedJson()));
        issuerUnreceived[issuer].add(row.value("unreceivedAmount", OrderedJson()));
    }
    // Walks `order` instead of a map, because the maps are sorted by id and would lose the order
    // in which the issuers appeared.
    OrderedJson issuers = OrderedJson::array();
    for (const std::string &issuer : order) {
        issuers.push_back({{"invoiceIssuerId", issuer},
                           {"invoiceIssuerName", names[issuer]},
                           {"invoiceAmount", issuerInvoiced[issuer].json()},
                           {"receivedAmount", issuerReceived[issuer].json()},
                           {"unreceivedAmount", issuerUnreceived[issuer].json()}});
    }
    return {{"totalProjectAmount", projects.json()},       {"invoiceAmount", invoiced.json()},
            {"markedReceiptAmount", marked.json()},        {"unmarkedReceiptAmount", unmarked.json()},
            {"receivedAmount", received.json()},           {"unreceivedAmount", unreceived.json()},
            {"invoiceIssuerSummaries", std::move(issuers)}};
}

ServiceReply ReceivableRouteState::list(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("list", request);
    const std::vector<OrderedJson> rows = filtered(av, request);
    OrderedJson body = pagedRows(rows, request);
    OrderedJson reply = {{"code", 200}, {"msg", "查询成功"}};
    reply["rows"] = body["rows"];
    reply["total"] = body["total"];
    // Totals come from `rows`, not from the page in `body`: with 25 matches and pages of 10, the
    // summary is the same on each page.
    if (m_seed.summaryInList) {
        reply["summary"] = totalsOf(rows);
    }
    return reply;
}

ServiceReply ReceivableRouteState::summary(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("summary", request);
    // Uses the same filter as the list, so the same query gives the same totals on both routes.
    return ServiceBody::ok(totalsOf(filtered(av, request)));
}

ServiceReply ReceivableRouteState::detail(bool av, const std::string &id, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("detail", request);
    const std::optional<OrderedJson> application = m_store->application(av, trimmed(id));
    // An application that exists but is off the board is reported exactly like a missing one.
    if (!application || m_seed.boardStatuses.count(fieldText(*application, "approveStatus")) == 0) {
        return receivableFailure("应收记录不存在");
    }
    const std::map<std::string, ReceivableReceipts> &receipts = m_seed.domain(av);
    const auto found = receipts.find(trimmed(id));
    const ReceivableReceipts *kept = found == receipts.end() ? nullptr : &found->second;
    // Starts from the board row so that the amounts and the status agree with the list, then adds
    // the fields only the detail has.
    OrderedJson detail = boardRowOf(*application, kept);
    detail["bankName"] = application->value("bankName", OrderedJson());
    detail["bankAccount"] = application->value("bankAccount", OrderedJson());
    detail["receiptMarkPending"] = kept && kept->markPending;
    OrderedJson items = OrderedJson::array();
    // An application stored with its one line in the flat keys reads as that
    // line.
    OrderedJson lines = receivableListOf(*application, "items");
    if (lines.empty() && !fieldText(*application, "invoiceItem").empty()) {
        lines.push_back(*application);
    }
    int position = 0;
    for (const OrderedJson &item : lines) {
        ++position;
        // A line without an id gets one made from the application id, a "0" and its position from
        // 1. For application "7" the first line is "701" and the twelfth "7012", so the id stays
        // the same between reads as long as the order does.
        const std::string itemId = fieldText(item, "invoiceItemId");
        // A single line that carries an invoiceApplyId is the application itself, pushed in above.
        // Its remark belongs to the application, not to a line, so it is shown as null.
        items.push_back(
            {{"invoiceItemId", itemId.empty() ? trimmed(id) + "0" + std::to_string(position) : itemId},
             {"invoiceItem", item.value("invoiceItem", OrderedJson())},
             {"invoiceAmount", item.value("invoiceAmount", OrderedJson())},
             {"invoiceType", item.value("invoiceType", OrderedJson())},
             {"invoiceStage", item.value("invoiceStage", OrderedJson())},
             {"taxRate", item.value("taxRate", OrderedJson())},
             {"remark", lines.size() == 1 && item.contains("invoiceApplyId")
                            ? OrderedJson()
                            : item.value("remark", OrderedJson())}});
    }
    OrderedJson relations = OrderedJson::array();
    for (const OrderedJson &relation : receivableListOf(*application, "relationItems")) {
        const std::string relationId = fieldText(relation, "relationId");
        // Relations without an id of their own are known by their project id. fullReceipt falls
        // back in the same way, so the id shown here is one it accepts.
        const std::string shownId = relationId.empty() ? fieldText(relation, "projectId") : relationId;
        // Without receipts the iterator is only a placeholder. `overlaid` tests `kept` first, so
        // the placeholder is neither compared nor read.
        const auto marked =
            kept ? kept->itemStatuses.find(shownId) : std::map<std::string, std::string>::const_iterator();
        const bool overlaid = kept && marked != kept->itemStatuses.end();
        relations.push_back(
            {{"relationId", shownId},
             {"projectNameSnapshot", relation.value("projectNameSnapshot", OrderedJson())},
             {"clientNameSnapshot", relation.value("clientNameSnapshot", OrderedJson())},
             {"clientPrincipalSnapshot", relation.value("clientPrincipalSnapshot", OrderedJson())},
             {"projectManagerNameSnapshot", relation.value("projectManagerNameSnapshot", OrderedJson())},
             {"finalReceivableAmount", relation.value("finalReceivableAmount", OrderedJson())},
             {"invoiceStatus", relation.value("invoiceStatus", OrderedJson())},
             {"receiptStatus",
              overlaid ? OrderedJson(marked->second) : relation.value("receiptStatus", OrderedJson())}});
    }
    OrderedJson records = OrderedJson::array();
    if (kept) {
        for (const OrderedJson &entry : kept->records) {
            records.push_back(entry);
        }
    }
    detail["items"] = std::move(items);
    detail["relationItems"] = std::move(relations);
    detail["receiptRecords"] = std::move(records);
    return ServiceBody::ok(detail);
}

// Checks run in a fixed order: body, application, key, repeat, pending mark, finished mark,
// amount. The receipt is written only after the last one, so a refusal adds no record and the same
// key can be sent again with a corrected amount.
ServiceReply ReceivableRouteState::partialReceipt(bool av, const std::string &id,
                                                  const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("partial-receipt", request);
    OrderedJson body;
    try {
        body = request.json();
    } catch (const nlohmann::json::exception &) {
        return receivableFailure("请求格式错误");
    }
    const std::optional<OrderedJson> application = m_store->application(av, trimmed(id));
    if (!application || m_seed.boardStatuses.count(fieldText(*application, "approveStatus")) == 0) {
        return receivableFailure("应收记录不存在");
    }
    const std::string key = trimmed(fieldText(body, "idempotencyKey"));
    if (key.empty() || key.size() > 64) {
        return receivableFailure("回款请求标识无效");
    }
    // Creates the entry when the application has none yet. This comes after the application is
    // confirmed, so unknown ids leave nothing in the map.
    ReceivableReceipts &receipts = m_seed.domain(av)[trimmed(id)];
    // Must come before the state and amount checks. If a receipt of 100 settled an invoice of 100
    // and is sent again, the amount check would see 0 left and refuse a request that had in fact
    // succeeded.
    if (receipts.keys.count(key) > 0) {
        // Sent again after its reply was lost: taken once.
        return ServiceBody::envelope(200, "操作成功");
    }
    if (receipts.markPending) {
        return receivableFailure("当前批次已有标记回款审批中");
    }
    if (receipts.receiptStatus == "all_received") {
        return receivableFailure("当前批次已标记回款");
    }
    const OrderedJson amount = body.value("receiptAmount", OrderedJson());
    const std::string text = amount.is_number() || amount.is_string() ? textOf(amount) : std::string();
    // The amount must be a JSON number; the string "12.50" is refused although its text has the
    // right form. The cents test then turns away zero, which the pattern allows.
    if (!amount.is_number() || !isReceiptAmount(text) || centsOf(text) <= 0) {
        return receivableFailure("回款金额无效");
    }
    // Compared in cents, and equality is allowed. With 1000 invoiced and 700 received, 30000 cents
    // are left: 300 is taken and 300.01, at 30001, is refused.
    const long long unreceived = centsOf(fieldText(*application, "invoiceAmount")) - receivedCents(&receipts);
    if (centsOf(text) > unreceived) {
        return receivableFailure("回款金额不能超过未回款金额");
    }
    receipts.keys.insert(key);
    // Only the record is added. receiptStatus stays as it was even when the receipt covers the
    // whole remainder, because marking goes through fullReceipt.
    receipts.records.push_back({{"receiptAmount", centsText(centsOf(text))},
                                {"receiptDate", stampNow()},
                                {"createByName", request.sessionNickName(m_seed.operatorName)},
                                {"remark", "部分回款"}});
    return ServiceBody::envelope(200, "操作成功");
}

// Asks for a mark and does not carry it out. It sets markPending and keeps the wanted statuses in
// pendingItems, while receiptStatus and itemStatuses stay unchanged; until then the detail shows
// the old status with receiptMarkPending true.
ServiceReply ReceivableRouteState::fullReceipt(bool av, const std::string &id, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("receipt-status", request);
    OrderedJson body;
    try {
        body = request.json();
    } catch (const nlohmann::json::exception &) {
        return receivableFailure("请求格式错误");
    }
    const std::optional<OrderedJson> application = m_store->application(av, trimmed(id));
    if (!application || m_seed.boardStatuses.count(fieldText(*application, "approveStatus")) == 0) {
        return receivableFailure("应收记录不存在");
    }
    ReceivableReceipts &receipts = m_seed.domain(av)[trimmed(id)];
    // A pending mark blocks a second mark here and further partial receipts above, so the amounts
    // cannot move while it is open.
    if (receipts.markPending) {
        return receivableFailure("当前批次已有标记回款审批中");
    }
    if (receipts.receiptStatus == "all_received") {
        return receivableFailure("当前批次已标记回款");
    }
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array()) {
        return receivableFailure("请求格式错误");
    }
    // The items are gathered in a local map first, so one bad item refuses the request without
    // leaving part of it pending.
    std::map<std::string, std::string> asked;
    for (const OrderedJson &item : *items) {
        const std::string relation = trimmed(fieldText(item, "relationId"));
        const std::string status = fieldText(item, "receiptStatus");
        const OrderedJson &relations = receivableListOf(*application, "relationItems");
        const bool known = std::any_of(relations.begin(), relations.end(), [&](const OrderedJson &entry) {
            return fieldText(entry, "relationId").empty() ? hasTrimmedId(entry, "projectId", relation)
                                                          : hasTrimmedId(entry, "relationId", relation);
        });
        // Refuses a relation the application does not have, a status outside the accepted four,
        // and a relation named twice, where it would be unclear which status counts.
        if (!known || !isFullReceiptStatus(status) || asked.count(relation) > 0) {
            return receivableFailure("回款项目无效");
        }
        asked[relation] = status;
    }
    // An empty list is accepted only for an application of type "no_project", which has no project
    // to choose.
    if (asked.empty() && fieldText(*application, "applyType") != "no_project") {
        return receivableFailure("请选择需要标记回款的项目");
    }
    receipts.markPending = true;
    receipts.pendingItems = std::move(asked);
    return ServiceBody::envelope(200, "操作成功");
}

// Seeded replies win over failOnce, and a request they answer is not recorded here. nullopt tells
// the route to go on to its handler.
std::optional<OrderedJson> ReceivableRouteState::replyFor(const ServiceRequest &request,
                                                          const std::string &prefix)
{
    std::lock_guard lock(m_mutex);
    if (std::optional<OrderedJson> seeded = seededReply(m_seed.replies, request, prefix)) {
        return seeded;
    }
    // failOnce is keyed by method, a space and the path without the prefix. The min keeps substr
    // within range when the path is shorter than the prefix.
    const std::string path = request.path.substr(std::min(prefix.size(), request.path.size()));
    const auto failing = m_seed.failOnce.find(request.method + " " + path);
    if (failing != m_seed.failOnce.end()) {
        // The failed request was received all the same: a retry is its second.
        const std::size_t slash = path.rfind('/');
        record(slash == std::string::npos ? path : path.substr(slash + 1), request);
        // The failure is built before the erase, since erasing ends the life of the message it is
        // made from. With the entry gone, the next identical request reaches the handler.
        OrderedJson failure = receivableFailure(failing->second);
        m_seed.failOnce.erase(failing);
        return failure;
    }
    return std::nullopt;
}

std::shared_ptr<ReceivableRouteState> installReceivableRoutes(LocalService &service,
                                                              std::shared_ptr<InvoiceApplyRouteState> store,
                                                              ReceivableRoutesSeed seed,
                                                              const std::string &prefix)
{
    // The route lambdas hold shared pointers to this one state, so it stays alive with the
    // service's routes even if the caller drops the returned pointer.
    auto state = std::make_shared<ReceivableRouteState>(std::move(store), std::move(seed));
    for (const bool av : {false, true}) {
        const std::string base =
            prefix + (av ? "/av/finance/query/receivable/" : "/erp/finance/query/receivable/");
        // The id and what follows it under the base: the detail, or one of its
        // receipts.
        const auto answer = [state, prefix, base, av](const ServiceRequest &request) -> ServiceReply {
            if (std::optional<OrderedJson> reply = state->replyFor(request, prefix)) {
                return *reply;
            }
            // For "7/partial-receipt" after the base, the id is "7" and the tail
            // "partial-receipt". For "list" there is no slash, so the id is "list" and the tail is
            // empty.
            const std::string rest = request.path.substr(std::min(base.size(), request.path.size()));
            const std::size_t slash = rest.find('/');
            const std::string id = rest.substr(0, slash);
            const std::string tail = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
            // "list" and "summary" have to be tested before the detail, which would otherwise take
            // them for ids.
            if (request.method == "GET" && rest == "list") {
                return state->list(av, request);
            }
            if (request.method == "GET" && rest == "summary") {
                return state->summary(av, request);
            }
            if (request.method == "GET" && tail.empty() && !id.empty()) {
                return state->detail(av, id, request);
            }
            if (request.method == "POST" && tail == "partial-receipt") {
                return state->partialReceipt(av, id, request);
            }
            if (request.method == "PUT" && tail == "receipt-status") {
                return state->fullReceipt(av, id, request);
            }
            return ServiceReply(ServiceBody::envelope(404, "接口不存在"), 404);
        };
        // One wildcard handler serves the three methods and tells them apart itself, so a known
        // path with the wrong method, such as POST on "list", ends in the 404 above.
        for (const char *method : {"GET", "POST", "PUT"}) {
            service.on(method, base + "*", answer);
        }
    }
    return state;
}

FinancialBatchPaymentState::FinancialBatchPaymentState(FinancialBatchPaymentSeed seed)
    : m_seed(std::move(seed))
{}

FinancialBatchPaymentSeed FinancialBatchPaymentState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

std::vector<OrderedJson> FinancialBatchPaymentState::bodies(const std::string &route) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_bodies.find(route);
    return found == m_bodies.end() ? std::vector<OrderedJson>() : found->second;
}

// Brings in details that have appeared or been paid elsewhere since the last request. It locks
// m_mutex itself, so the handlers call it before taking their own lock.
void FinancialBatchPaymentState::takeCurrentDetails()
{
    std::function<std::vector<OrderedJson>()> source;
    {
        std::lock_guard lock(m_mutex);
        source = m_seed.currentDetails;
    }
    if (!source) {
        return;
    }
    // The source is outside code and runs without the lock, on a copy of the function. The merge
    // below then takes the lock again.
    const std::vector<OrderedJson> current = source();
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &detail : current) {
        // Details merge by sourceId: an unknown one is appended, and a known one takes over only a
        // payment. Paid never goes back, so a detail paid here stays paid even if the source still
        // lists it as unpaid, and its other fields are not refreshed.
        OrderedJson *held = findDetail(m_seed.details, fieldText(detail, "sourceId"));
        if (!held) {
            m_seed.details.push_back(detail);
        } else if (detail.value("paid", false)) {
            (*held)["paid"] = true;
        }
    }
}

// Gives the reason to refuse a batch, or nullopt when it stands. nullopt also guarantees that each
// id has a detail, which is why preview, pay and the export use findDetail's result without a null
// check.
std::optional<std::string> FinancialBatchPaymentState::refusalOf(const std::string &type,
                                                                 const std::vector<std::string> &ids) const
{
    if (batchLabel(type).empty()) {
        return "不支持的付款业务类型";
    }
    if (ids.empty()) {
        return "请选择付款明细";
    }
    std::set<std::string> seen;
    for (const std::string &id : ids) {
        // findDetail takes a non-const vector, hence the cast; the result is held as a pointer to
        // const and only read.
        const OrderedJson *detail = findDetail(const_cast<std::vector<OrderedJson> &>(m_seed.details), id);
        // A repeated id is refused like a missing one: for "5", "5" the second insert fails.
        // Without this the amount would be counted twice in the total.
        if (!detail || fieldText(*detail, "businessType") != type || !seen.insert(id).second) {
            return "付款明细不存在";
        }
        if (detail->value("paid", false)) {
            return "所选明细已付款";
        }
    }
    return std::nullopt;
}

namespace {

// A missing or non-array "sourceIds" gives an empty list, which refusalOf then answers with its
// request to choose details. Ids go through textOf, so they can be compared with the stored text.
std::vector<std::string> sourceIdsOf(const OrderedJson &body)
{
    std::vector<std::string> ids;
    const auto found = body.find("sourceIds");
    if (found != body.end() && found->is_array()) {
        for (const OrderedJson &id : *found) {
            ids.push_back(textOf(id));
        }
    }
    return ids;
}

} // namespace

ServiceReply FinancialBatchPaymentState::preview(const ServiceRequest &request)
{
    takeCurrentDetails();
    std::lock_guard lock(m_mutex);
    OrderedJson body;
    try {
        body = request.json();
    } catch (const nlohmann::json::exception &) {
        return receivableFailure("请求格式错误");
    }
    // Kept only once the body has parsed, but before the refusal check, so refused previews are
    // recorded too.
    m_bodies["preview"].push_back(body);
    const std::string type = fieldText(body, "businessType");
    const std::vector<std::string> ids = sourceIdsOf(body);
    if (const std::optional<std::string> refusal = refusalOf(type, ids)) {
        return receivableFailure(*refusal);
    }
    OrderedJson lines = OrderedJson::array();
    ExactAmountSum total;
    for (const std::string &id : ids) {
        const OrderedJson &detail = *findDetail(m_seed.details, id);
        OrderedJson line = {{"sourceId", id},
                            {"userName", detail.value("userName", OrderedJson())},
                            {"projectNameSnapshot", detail.value("projectNameSnapshot", OrderedJson())},
                            {"amount", detail.value("amount", OrderedJson())},
                            {"businessDate", detail.value("businessDate", OrderedJson())},
                            {"remark", detail.value("remark", OrderedJson())}};
        // Only wage lines carry the shift counts; for other types the keys are left out
        // altogether, not set to null.
        if (type == "wage") {
            line["normalShiftCount"] = detail.value("normalShiftCount", OrderedJson());
            line["overtimeShiftCount"] = detail.value("overtimeShiftCount", OrderedJson());
        }
        lines.push_back(std::move(line));
        total.add(detail.value("amount", OrderedJson()));
    }
    const auto name = m_seed.businessNames.find(type);
    // itemCount has to stay ahead of detailList: the braces are evaluated from left to right, and
    // `lines` is empty after the move. A type without a seeded business name shows null.
    return ServiceBody::ok(
        {{"businessType", type},
         {"businessName", name == m_seed.businessNames.end() ? OrderedJson() : OrderedJson(name->second)},
         {"itemCount", lines.size()},
         {"totalAmount", total.json()},
         {"detailList", std::move(lines)}});
}

// All or nothing: refusalOf checks the whole batch before any detail is marked, so one paid or
// unknown id leaves the others unpaid. Sending the same batch again is refused because its details
// are now paid.
ServiceReply FinancialBatchPaymentState::pay(const ServiceRequest &request)
{
    takeCurrentDetails();
    std::lock_guard lock(m_mutex);
    OrderedJson body;
    try {
        body = request.json();
    } catch (const nlohmann::json::exception &) {
        return receivableFailure("请求格式错误");
    }
    m_bodies["save"].push_back(body);
    const std::vector<std::string> ids = sourceIdsOf(body);
    if (const std::optional<std::string> refusal = refusalOf(fieldText(body, "businessType"), ids)) {
        return receivableFailure(*refusal);
    }
    for (const std::string &id : ids) {
        (*findDetail(m_seed.details, id))["paid"] = true;
    }
    // Runs after every detail is marked and while m_mutex is still held, so no other request sees
    // the payment before the callback has finished.
    if (m_seed.onPaid) {
        m_seed.onPaid(fieldText(body, "businessType"), ids);
    }
    return ServiceBody::envelope(200, "操作成功");
}

// Takes a form-encoded body, not JSON, and answers with a workbook. The same refusals apply as for
// a preview, and nothing is marked as paid.
ServiceReply FinancialBatchPaymentState::previewWorkbook(const ServiceRequest &request)
{
    takeCurrentDetails();
    std::lock_guard lock(m_mutex);
    OrderedJson form = OrderedJson::object();
    std::string type;
    std::vector<std::string> ids;
    for (const auto &[name, value] : formFields(request.body)) {
        // A repeated name overwrites the earlier value in the recorded form, while `ids` still
        // collects both.
        form[name] = value;
        if (name == "businessType") {
            // Names that start with "sourceIds[" are collected in the order they arrive; the index
            // is not read. "sourceIds[1]=6&sourceIds[0]=5" gives 6 and then 5, and the rows follow
            // that order.
            type = value;
        } else if (name.rfind("sourceIds[", 0) == 0) {
            ids.push_back(value);
        }
    }
    m_bodies["export"].push_back(form);
    if (const std::optional<std::string> refusal = refusalOf(type, ids)) {
        return receivableFailure(*refusal);
    }
    std::vector<std::vector<std::string>> rows;
    for (const std::string &id : ids) {
        const OrderedJson &detail = *findDetail(m_seed.details, id);
        rows.push_back({fieldText(detail, "userName"), fieldText(detail, "projectNameSnapshot"),
                        fieldText(detail, "amount"), fieldText(detail, "businessDate"),
                        fieldText(detail, "remark")});
    }
    // The label goes into the amount heading and the workbook's name, so "wage" gives "工资金额" and
    // "工资付款预览". It cannot be empty here, since refusalOf has passed the type.
    return ServiceWorkbook::reply(
        ServiceWorkbook::of({"姓名", "项目名称", batchLabel(type) + "金额", "日期", "备注"}, rows,
                            batchLabel(type) + "付款预览"));
}

std::optional<OrderedJson> FinancialBatchPaymentState::replyFor(const ServiceRequest &request,
                                                                const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

std::shared_ptr<FinancialBatchPaymentState>
installFinancialBatchPaymentRoutes(LocalService &service, FinancialBatchPaymentSeed seed,
                                   const std::string &prefix, BatchPaymentOtherTypes otherTypes)
{
    // Both domains share this one state and its details, so a detail paid through one domain is
    // also paid for the other.
    auto state = std::make_shared<FinancialBatchPaymentState>(std::move(seed));
    for (const bool av : {false, true}) {
        const std::string base = prefix + (av ? "/av/finance/batch-payment" : "/erp/finance/batch-payment");
        for (const bool save : {false, true}) {
            // Only the save path differs between the domains: av posts to "/save" under the base,
            // the other to the base itself. Both preview under "/preview".
            const std::string path = save ? (av ? base + "/save" : base) : base + "/preview";
            service.on("POST", path,
                       [state, prefix, otherTypes, av, save](const ServiceRequest &request) -> ServiceReply {
                           if (std::optional<OrderedJson> reply = state->replyFor(request, prefix)) {
                               return *reply;
                           }
                           // Types without a label go to otherTypes when it is given, before pay
                           // or preview can record or refuse them. A body that does not parse
                           // leaves the type empty and so goes there too.
                           if (otherTypes) {
                               std::string type;
                               try {
                                   type = fieldText(request.json(), "businessType");
                               } catch (const nlohmann::json::exception &) {
                               }
                               if (batchLabel(type).empty()) {
                                   return otherTypes(av, save, request);
                               }
                           }
                           return save ? state->pay(request) : state->preview(request);
                       });
        }
        // The export does not consult otherTypes, so an unsupported type is refused by refusalOf
        // here.
        service.on("POST", base + "/preview/export",
                   [state, prefix](const ServiceRequest &request) -> ServiceReply {
                       if (std::optional<OrderedJson> reply = state->replyFor(request, prefix)) {
                           return *reply;
                       }
                       return state->previewWorkbook(request);
                   });
    }
    return state;
}
