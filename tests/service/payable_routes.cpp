/*
 * Answers a local service's payable requests from JSON records held in memory, under both the
 * "/erp" and the "/av" paths. A request goes from the installed route to the state chosen for it;
 * a whole reply seeded for that route wins, otherwise a handler notes the request and then reads
 * or changes the ledger. The public methods of the state take its one mutex and the private
 * helpers rely on it being held, so a helper that locked again would hang. A payment is checked in
 * full before anything moves. It is then either booked at once or kept as a pending application,
 * which later calls end, return or send again.
 */
#include "payable_routes.h"

#include "route_fields.h"
#include "service_reply.h"
#include "service_workbook.h"

#include <algorithm>
#include <set>

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

// The same name serves as the field of a stored payable, as the query parameter of the record
// reads and as the body field of an invoice status change. Payment lines name the same value
// "sourceKey".
const char *payableKey = "recordKey";

// Replies that refuse a request are built here and carry code 500 with the text; replies that
// succeed carry 200.
OrderedJson payableFailure(const std::string &message)
{
    return ServiceBody::envelope(500, message);
}

// An empty status counts as unpaid, so a seeded record without one still turns up under the
// "unpaid" filter.
bool payableUnpaid(const OrderedJson &record)
{
    const std::string status = fieldText(record, "paymentStatus");
    return status.empty() || status == "unpaid";
}

// The date part of a business date, for the range's bounds.
std::string payableDay(const std::string &moment)
{
    // A shorter or empty text comes back whole, since substr from position 0 accepts any length:
    // "2024-03-05 10:20:00" gives "2024-03-05" and "" stays "".
    return moment.substr(0, 10);
}

// Tests one stored record against the request's filters, which must all hold. It has to see the
// stored record and not the row sent to the client, because payableRow drops "projectId", which is
// filtered on here.
bool payableMatches(const OrderedJson &record, const ServiceRequest &request)
{
    // A parameter that is absent or empty filters nothing, which is why both helpers below let the
    // record through in that case.
    const auto has = [&request](const char *name) { return !queryText(request, name).empty(); };
    const auto equal = [&](const char *name, const char *key) {
        return !has(name) || fieldText(record, key) == queryText(request, name);
    };
    const auto contained = [&](const char *name, const std::string &value) {
        return !has(name) || contains(value, queryText(request, name));
    };
    // The payee filter looks at the supplier's name when the record has no payee of its own, the
    // same fallback payeeOf uses.
    const std::string payee = fieldText(record, "payeeName").empty() ? fieldText(record, "supplierName")
                                                                     : fieldText(record, "payeeName");
    if (!contained("supplierName", fieldText(record, "supplierName")) || !contained("payeeName", payee) ||
        !equal("projectId", "projectId") ||
        !contained("projectNameSnapshot", fieldText(record, "projectNameSnapshot")) ||
        !equal("invoiceStatus", "invoiceStatus") || !equal("payableType", "payableType")) {
        return false;
    }
    // A comma-separated list of which one entry must equal the record's type:
    // "project_payment,admin_payment" lets both kinds through.
    if (has("sourceTypes")) {
        const std::vector<std::string> types = split(queryText(request, "sourceTypes"), ',');
        if (std::find(types.begin(), types.end(), fieldText(record, "sourceType")) == types.end()) {
            return false;
        }
    }
    // "unpaid" goes through payableUnpaid so that empty statuses match too; another status must be
    // equal as text.
    const std::string paymentStatus = queryText(request, "paymentStatus");
    if (!paymentStatus.empty() &&
        (paymentStatus == "unpaid" ? !payableUnpaid(record)
                                   : fieldText(record, "paymentStatus") != paymentStatus)) {
        return false;
    }
    // The scope goes by amounts and not by status: a payable of 100 with 40 paid has both amounts
    // above zero, so it passes "paid" as well as "unpaid". Other scope values filter nothing.
    const std::string scope = queryText(request, "amountScope");
    if ((scope == "paid" && centsOf(fieldText(record, "paidAmount")) <= 0) ||
        (scope == "unpaid" && centsOf(fieldText(record, "unpaidAmount")) <= 0)) {
        return false;
    }
    // Days are compared as text, which follows the calendar only for zero-padded year-month-day
    // dates. Both bounds are inclusive. A record without a date fails as soon as a begin is given,
    // because the empty text sorts before any day, but passes when there is only an end.
    const std::string day = payableDay(fieldText(record, "businessDate"));
    const std::string begin = payableDay(queryText(request, "params[beginTime]"));
    const std::string end = payableDay(queryText(request, "params[endTime]"));
    return (begin.empty() || day >= begin) && (end.empty() || day <= end);
}

// A payable as the list sends it: the stored record with the keys the service adds.
OrderedJson payableRow(const OrderedJson &record)
{
    OrderedJson row = record;
    // Keys the record lacks are sent as null, so that the client finds them in each row; values
    // already stored are left alone.
    for (const char *key : {"sourceType", "sourceId", "billNo", "supplierId", "lastPaymentTime",
                            "paymentMethod", "paymentTime", "status", "approveStatus"}) {
        if (!row.contains(key)) {
            row[key] = nullptr;
        }
    }
    // These stay in the stored record, where the filters, the preview and the workbook still read
    // them; only the copy sent in the list loses them.
    row.erase("bankAccount");
    row.erase("bankName");
    row.erase("projectId");
    return row;
}

// Reads an array member of the body as texts, in the order sent. A missing member or one that
// isn't an array gives an empty list, which refusalOf then turns down as nothing selected.
std::vector<std::string> keysOf(const OrderedJson &body, const char *member)
{
    std::vector<std::string> keys;
    const auto found = body.find(member);
    if (found != body.end() && found->is_array()) {
        for (const OrderedJson &key : *found) {
            keys.push_back(textOf(key));
        }
    }
    return keys;
}

// Returns the first payable with the key, or nullptr. The pointer leads into the vector itself, so
// writing through it changes the ledger, and it holds only while the mutex is held and the vector
// isn't resized.
OrderedJson *findPayable(std::vector<OrderedJson> &payables, const std::string &key)
{
    for (OrderedJson &record : payables) {
        if (hasTrimmedId(record, payableKey, key)) {
            return &record;
        }
    }
    return nullptr;
}

const OrderedJson *findPayable(const std::vector<OrderedJson> &payables, const std::string &key)
{
    // The cast picks the overload above, which only reads the vector; without it this function
    // would call itself without end. The result becomes const again on return.
    return findPayable(const_cast<std::vector<OrderedJson> &>(payables), key);
}

// The name payables are grouped by for a payment: the payee, or the supplier when no payee is set.
std::string payeeOf(const OrderedJson &record)
{
    const std::string payee = fieldText(record, "payeeName");
    return payee.empty() ? fieldText(record, "supplierName") : payee;
}

// The whole yuan and cents of a JSON amount the client sent ("100.0", 12.5).
long long sentCents(const OrderedJson &amount)
{
    return centsOf(textOf(amount));
}

// The amount to pay starts out as the whole unpaid amount, so both fields carry the same value.
OrderedJson previewLine(const OrderedJson &record)
{
    return {{"sourceKey", fieldText(record, payableKey)},
            {"payeeName", payeeOf(record)},
            {"projectNameSnapshot", fieldText(record, "projectNameSnapshot")},
            {"bankAccount", fieldText(record, "bankAccount")},
            {"bankName", fieldText(record, "bankName")},
            {"unpaidAmount", fieldText(record, "unpaidAmount")},
            {"paymentAmount", fieldText(record, "unpaidAmount")}};
}

} // namespace

OrderedJson PayableRoutesSeed::payable(const std::string &key, const std::string &type,
                                       const std::string &project, const std::string &payee,
                                       const std::string &owed, const std::string &paid,
                                       const std::string &businessDate, const std::string &invoiceStatus)
{
    // Worked out in whole cents, so the amounts add up without rounding: 100.00 owed and 40.00
    // paid leave 10000 - 4000 = 6000 cents, and the status stays "unpaid" until exactly 0 is left.
    const long long unpaid = centsOf(owed) - centsOf(paid);
    // Only the type "project" gets a project id and name; other types leave both empty and count
    // as "admin_payment". The account ends in the last four characters of the key, so "pay-1234"
    // gives "1234", and a key of four characters or fewer is used whole.
    return {{"recordKey", key},
            {"payableType", type},
            {"projectId", type == "project" ? "p-" + project : ""},
            {"projectNameSnapshot", type == "project" ? project : ""},
            {"supplierId", ""},
            {"supplierName", payee},
            {"payeeName", payee},
            {"bankAccount", "6222 0000 0000 " + key.substr(key.size() > 4 ? key.size() - 4 : 0)},
            {"bankName", "中国建设银行"},
            {"sourceType", type == "project" ? "project_payment" : "admin_payment"},
            {"paymentAmount", centsText(centsOf(owed))},
            {"paidAmount", centsText(centsOf(paid))},
            {"unpaidAmount", centsText(unpaid)},
            {"businessDate", businessDate},
            {"invoiceStatus", invoiceStatus},
            {"paymentStatus", unpaid == 0 ? "paid" : "unpaid"},
            {"paymentApplyId", ""},
            {"remark", ""}};
}

PayableRouteState::PayableRouteState(PayableRoutesSeed seed)
    : m_seed(std::move(seed))
{}

// Hands out a copy made under the lock, so the caller can read it while requests go on changing
// the ledger. Changes to the copy don't reach the service; those go through change().
PayableRoutesSeed PayableRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

// The record is copied before the lock is released, because a pointer into the ledger could dangle
// after a later change. An unknown key gives nullopt.
std::optional<OrderedJson> PayableRouteState::payable(const std::string &key) const
{
    std::lock_guard lock(m_mutex);
    const OrderedJson *record = findPayable(m_seed.payables, key);
    return record ? std::optional<OrderedJson>(*record) : std::nullopt;
}

// Looks the route up with find, as operator[] would add an entry and can't be used in a const
// method. A route not asked yet gives an empty list.
std::vector<ServiceFields> PayableRouteState::queries(const std::string &route) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_queries.find(route);
    return found == m_queries.end() ? std::vector<ServiceFields>() : found->second;
}

std::vector<OrderedJson> PayableRouteState::bodies(const std::string &route) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_bodies.find(route);
    return found == m_bodies.end() ? std::vector<OrderedJson>() : found->second;
}

std::vector<PayablePaymentSaved> PayableRouteState::payments() const
{
    std::lock_guard lock(m_mutex);
    return m_payments;
}

// Must be called with the mutex held. Handlers call it before they check anything, so refused
// requests are kept as well.
void PayableRouteState::record(const std::string &route, const ServiceRequest &request)
{
    if (request.method == "GET") {
        m_queries[route].push_back(request.query);
        return;
    }
    try {
        m_bodies[route].push_back(request.json());
    } catch (const nlohmann::json::exception &) {
        // A body that doesn't parse is kept as its raw text in a JSON string, so the number of
        // bodies still matches the number of writes handled.
        m_bodies[route].push_back(request.body);
    }
}

// Needs the mutex held. Matching records are copied before sorting, so the order a request asks
// for leaves the ledger's own order as it was.
std::vector<OrderedJson> PayableRouteState::filtered(const ServiceRequest &request) const
{
    std::vector<OrderedJson> rows;
    for (const OrderedJson &record : m_seed.payables) {
        if (payableMatches(record, request)) {
            rows.push_back(record);
        }
    }
    sortRowsAsAsked(rows, request);
    return rows;
}

// Filters and sorts the stored records first, then shapes them into rows and pages them last, so a
// page is cut from the filtered ledger.
ServiceReply PayableRouteState::list(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("list", request);
    std::vector<OrderedJson> rows;
    for (const OrderedJson &record : filtered(request)) {
        rows.push_back(payableRow(record));
    }
    OrderedJson body = pagedRows(rows, request);
    // The rows and the total stand beside "code" and "msg" at the top level of the reply, not
    // inside a data member.
    OrderedJson reply = {{"code", 200}, {"msg", "查询成功"}};
    reply["rows"] = body["rows"];
    reply["total"] = body["total"];
    return reply;
}

// Adds up all payables that pass the same filters as the list. No paging is applied, so the totals
// cover the whole filtered ledger and not just the page on show.
ServiceReply PayableRouteState::summary(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("summary", request);
    ExactAmountSum total;
    ExactAmountSum paid;
    ExactAmountSum unpaid;
    for (const OrderedJson &record : filtered(request)) {
        total.add(record.value("paymentAmount", OrderedJson()));
        paid.add(record.value("paidAmount", OrderedJson()));
        unpaid.add(record.value("unpaidAmount", OrderedJson()));
    }
    return ServiceBody::envelope(
        200, "操作成功",
        {{"totalPayableAmount", total.json()}, {"paidAmount", paid.json()}, {"unpaidAmount", unpaid.json()}});
}

ServiceReply PayableRouteState::paymentRecords(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("payment-records", request);
    return recordsOf(m_seed.paymentRecords, request);
}

ServiceReply PayableRouteState::invoiceRecords(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("invoice-status-records", request);
    return recordsOf(m_seed.invoiceRecords, request);
}

// Shared by both record reads, which differ only in the map they pass. The payable is looked up
// first, so an unknown key is refused while a known one without entries gets an empty list.
ServiceReply PayableRouteState::recordsOf(const std::map<std::string, std::vector<OrderedJson>> &kept,
                                          const ServiceRequest &request) const
{
    const std::string key = queryText(request, payableKey);
    if (!findPayable(m_seed.payables, key)) {
        return payableFailure("挂账记录不存在");
    }
    // Started as an array, since a default JSON value would be sent as null when there are no
    // entries.
    OrderedJson records = OrderedJson::array();
    const auto found = kept.find(key);
    if (found != kept.end()) {
        for (const OrderedJson &entry : found->second) {
            records.push_back(entry);
        }
    }
    return ServiceBody::envelope(200, "操作成功", records);
}

// Checks the body, the payable and the new status in that order, and changes nothing until all
// three hold.
ServiceReply PayableRouteState::setInvoiceStatus(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("invoice-status", request);
    OrderedJson body;
    try {
        body = request.json();
    } catch (const nlohmann::json::exception &) {
        return payableFailure("请求格式错误");
    }
    const std::string key = fieldText(body, payableKey);
    const std::string status = fieldText(body, "invoiceStatus");
    OrderedJson *payable = findPayable(m_seed.payables, key);
    if (!payable) {
        return payableFailure("挂账记录不存在");
    }
    if (status != "unissued" && status != "issued" && status != "not_required") {
        return payableFailure("发票状态无效");
    }
    // Read before the overwrite below, or the change record would show the new status on both
    // sides.
    const std::string before = fieldText(*payable, "invoiceStatus");
    (*payable)["invoiceStatus"] = status;
    // An entry is added even when the status sent equals the old one. The subscript creates the
    // payable's list on its first change.
    m_seed.invoiceRecords[key].push_back({{"oldInvoiceStatus", before},
                                          {"newInvoiceStatus", status},
                                          {"createByName", request.sessionNickName(m_seed.operatorName)},
                                          {"createTime", stampNow()},
                                          {"remark", nullptr}});
    return ServiceBody::envelope(200, "操作成功");
}

// Gives the first reason the keys can't be paid together, or nullopt. Keys are checked in the
// order sent and each one for existence, then holder, then amount, so the first failing key
// decides the text; the common payee is checked only after all of them pass. Needs the mutex held.
std::optional<std::string> PayableRouteState::refusalOf(bool av, const std::vector<std::string> &keys) const
{
    if (keys.empty()) {
        return "请选择挂账记录";
    }
    std::set<std::string> payees;
    for (const std::string &key : keys) {
        const OrderedJson *record = findPayable(m_seed.payables, key);
        if (!record) {
            return "挂账记录不存在";
        }
        // A non-empty id means an application holds the payable, which keeps two applications from
        // paying the same debt.
        if (!fieldText(*record, "paymentApplyId").empty()) {
            return "挂账记录已在付款申请中";
        }
        // In the av domain a "settled" payable counts as paid off even if its unpaid amount is
        // above zero.
        if (centsOf(fieldText(*record, "unpaidAmount")) <= 0 ||
            (av && fieldText(*record, "paymentStatus") == "settled")) {
            return "挂账记录已付清";
        }
        payees.insert(payeeOf(*record));
    }
    // The set holds distinct names, so two payables of one payee leave one entry and pass, while
    // two payees leave two and are refused.
    if (payees.size() != 1) {
        return "请选择同一收款方的挂账记录";
    }
    return std::nullopt;
}

// Checks shared by the preview and the payment. It fills body and keys for the caller, who may
// rely on them only when nullopt comes back; then each key names an existing payable that can be
// paid.
std::optional<OrderedJson> PayableRouteState::paymentRefusal(bool av, const ServiceRequest &request,
                                                             OrderedJson &body,
                                                             std::vector<std::string> &keys) const
{
    try {
        body = request.json();
    } catch (const nlohmann::json::exception &) {
        return payableFailure("请求格式错误");
    }
    if (fieldText(body, "businessType") != "payable") {
        return payableFailure("不支持的付款业务类型");
    }
    keys = keysOf(body, "sourceKeys");
    if (const std::optional<std::string> refusal = refusalOf(av, keys)) {
        return payableFailure(*refusal);
    }
    return std::nullopt;
}

// Prices the selection without holding or changing any payable, so it can be repeated freely
// before the payment is sent.
ServiceReply PayableRouteState::preview(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("preview", request);
    OrderedJson body;
    std::vector<std::string> keys;
    if (std::optional<OrderedJson> refusal = paymentRefusal(av, request, body, keys)) {
        return *refusal;
    }
    OrderedJson lines = OrderedJson::array();
    ExactAmountSum total;
    for (const std::string &key : keys) {
        // Can be dereferenced without a check: paymentRefusal found each key, and the lock has
        // been held since.
        const OrderedJson &record = *findPayable(m_seed.payables, key);
        lines.push_back(previewLine(record));
        total.add(record.value("unpaidAmount", OrderedJson()));
    }
    return ServiceBody::envelope(200, "操作成功",
                                 {{"businessType", "payable"},
                                  {"businessName", "挂账付款"},
                                  {"itemCount", lines.size()},
                                  {"totalAmount", total.json()},
                                  {"detailList", lines}});
}

// Takes a payment in two stages: all checks run first and only collect amounts, then the ledger is
// changed. A refusal therefore leaves no payable half paid and uses up no application id.
ServiceReply PayableRouteState::pay(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("save", request);
    OrderedJson body;
    std::vector<std::string> keys;
    if (std::optional<OrderedJson> refusal = paymentRefusal(av, request, body, keys)) {
        return *refusal;
    }
    // The count must equal the number of keys; together with the checks in the loop this means
    // each selected payable has exactly one line.
    const auto items = body.find("payableItems");
    if (items == body.end() || !items->is_array() || items->size() != keys.size()) {
        return payableFailure("付款明细与所选挂账不一致");
    }
    std::map<std::string, long long> amounts;
    for (const OrderedJson &item : *items) {
        const std::string key = fieldText(item, "sourceKey");
        const long long cents = sentCents(item.value("paymentAmount", OrderedJson()));
        const OrderedJson *record = findPayable(m_seed.payables, key);
        // Refuses a line for an unknown payable, for one that wasn't selected or for one already
        // listed. With the keys A and B, the lines A and A have the right count but fail at the
        // second A.
        if (!record || std::find(keys.begin(), keys.end(), key) == keys.end() || amounts.count(key) > 0) {
            return payableFailure("付款明细与所选挂账不一致");
        }
        // Part payments are allowed, overpayments aren't: with 100.00 unpaid, 100.0 is 10000 cents
        // and passes, while 100.01 is 10001 and is refused.
        if (cents <= 0 || cents > centsOf(fieldText(*record, "unpaidAmount"))) {
            return payableFailure("付款金额必须大于零且不超过未付金额");
        }
        amounts[key] = cents;
    }
    // The payment application holds its payables; the amounts move as it is recorded, or once it is
    // approved when it goes through approval.
    const std::string applyId = std::to_string(m_nextApplyId++);
    // Taken once, so that all payables of this payment carry the same moment.
    const std::string now = stampNow();
    // A request without a session user is booked under the user id 1.
    const OrderedJson applicant =
        request.sessionUser ? OrderedJson(request.sessionUser->userId) : OrderedJson(1);
    // With approval the payables are only marked as held. The amounts wait in m_pending under the
    // application's id until endApplication moves them, so lists and totals stay unchanged until
    // then.
    if (m_seed.paymentsAwaitApproval) {
        for (const auto &[key, cents] : amounts) {
            (*findPayable(m_seed.payables, key))["paymentApplyId"] = applyId;
        }
        m_pending[applyId] = {amounts, applicant, request.sessionNickName(m_seed.operatorName), now};
        m_payments.push_back({applyId, body});
        return ServiceBody::envelope(200, "操作成功");
    }
    // Books the payment at once. With 30 paid and 70 unpaid, paying 50 gives 80 and 20 and the
    // status stays "unpaid"; paying 70 gives 100 and 0 and it becomes "paid". The unpaid amount
    // can't fall below zero because each line was checked against it above.
    for (const auto &[key, cents] : amounts) {
        OrderedJson &record = *findPayable(m_seed.payables, key);
        const long long paid = centsOf(fieldText(record, "paidAmount")) + cents;
        const long long unpaid = centsOf(fieldText(record, "unpaidAmount")) - cents;
        record["paidAmount"] = centsText(paid);
        record["unpaidAmount"] = centsText(unpaid);
        record["paymentStatus"] = unpaid == 0 ? "paid" : "unpaid";
        // The id stays on the record after booking, so refusalOf reports the payable as held from
        // here on.
        record["paymentApplyId"] = applyId;
        record["lastPaymentTime"] = now;
        // Nothing waits for approval here, so the times of applying and approving are the same.
        // The first application, 9100, gives the bill number "FK9100" and detail ids of the form
        // "9100-" plus the record key.
        m_seed.paymentRecords[key].push_back({{"detailId", applyId + "-" + key},
                                              {"paymentApplyId", applyId},
                                              {"billNo", "FK" + applyId},
                                              {"paymentAmount", centsText(cents)},
                                              {"applyTime", now},
                                              {"approvedTime", now},
                                              {"createBy", applicant},
                                              {"createByName", request.sessionNickName(m_seed.operatorName)},
                                              {"approveStatus", "approved"},
                                              {"legacy", false}});
    }
    m_payments.push_back({applyId, body});
    return ServiceBody::envelope(200, "操作成功");
}

// Frees the payables in either case, and moves the amounts and writes the payment records only
// when approved.
void PayableRouteState::endApplication(const std::string &paymentApplyId, bool approved)
{
    std::lock_guard lock(m_mutex);
    const auto pending = m_pending.find(paymentApplyId);
    if (pending == m_pending.end()) {
        return;
    }
    const std::string now = stampNow();
    for (const auto &[key, cents] : pending->second.amounts) {
        OrderedJson *record = findPayable(m_seed.payables, key);
        // The ledger can be edited through change() while an application waits, so a payable may
        // be gone by now; it is skipped and the others are still handled.
        if (!record) {
            continue;
        }
        // Clears only its own hold: after a return, another application may have taken the
        // payable, and that hold must stay.
        if (fieldText(*record, "paymentApplyId") == paymentApplyId) {
            (*record)["paymentApplyId"] = "";
        }
        if (!approved) {
            continue;
        }
        // The unpaid amount may have dropped since the application was made, so the result stops
        // at zero: 3000 cents less 5000 gives 0, not -2000.
        const long long unpaid = std::max(0LL, centsOf(fieldText(*record, "unpaidAmount")) - cents);
        (*record)["paidAmount"] = centsText(centsOf(fieldText(*record, "paidAmount")) + cents);
        (*record)["unpaidAmount"] = centsText(unpaid);
        (*record)["paymentStatus"] = unpaid == 0 ? "paid" : "unpaid";
        (*record)["lastPaymentTime"] = now;
        // Unlike a payment booked at once, the record keeps the applicant and the time from when
        // the application was made, and only the approval time is the present one.
        m_seed.paymentRecords[key].push_back({{"detailId", paymentApplyId + "-" + key},
                                              {"paymentApplyId", paymentApplyId},
                                              {"billNo", "FK" + paymentApplyId},
                                              {"paymentAmount", centsText(cents)},
                                              {"applyTime", pending->second.appliedAt},
                                              {"approvedTime", now},
                                              {"createBy", pending->second.applicantId},
                                              {"createByName", pending->second.applicantName},
                                              {"approveStatus", "approved"},
                                              {"legacy", false}});
    }
    // Erased last, because the loop still reads from the entry. Once it is gone, a second call
    // with the same id finds nothing and can't move the amounts twice.
    m_pending.erase(pending);
}

// Frees the payables but keeps the entry in m_pending, since resubmitApplication needs its amounts
// and endApplication can still end it.
void PayableRouteState::returnApplication(const std::string &paymentApplyId)
{
    std::lock_guard lock(m_mutex);
    const auto pending = m_pending.find(paymentApplyId);
    if (pending == m_pending.end()) {
        return;
    }
    for (const auto &[key, cents] : pending->second.amounts) {
        OrderedJson *record = findPayable(m_seed.payables, key);
        if (record && fieldText(*record, "paymentApplyId") == paymentApplyId) {
            (*record)["paymentApplyId"] = "";
        }
    }
    // Only this mark lets resubmitApplication act on the application.
    pending->second.returned = true;
}

// Checks all payables before it holds the first one, so a refusal leaves none of them held and the
// application still returned, ready for another try. A nullopt means it was sent again or there
// was nothing to send; the two look alike to the caller.
std::optional<std::string> PayableRouteState::resubmitApplication(const std::string &paymentApplyId)
{
    std::lock_guard lock(m_mutex);
    const auto pending = m_pending.find(paymentApplyId);
    if (pending == m_pending.end() || !pending->second.returned) {
        return std::nullopt;
    }
    for (const auto &[key, cents] : pending->second.amounts) {
        const OrderedJson *record = findPayable(m_seed.payables, key);
        if (!record) {
            return "挂账记录不存在";
        }
        const std::string holder = fieldText(*record, "paymentApplyId");
        if (!holder.empty() && holder != paymentApplyId) {
            return "挂账记录已在付款申请中";
        }
        // The debt may have been paid in part meanwhile: an application for 5000 cents is refused
        // when only 3000 are left.
        if (cents > centsOf(fieldText(*record, "unpaidAmount"))) {
            return "付款金额必须大于零且不超过未付金额";
        }
    }
    for (const auto &[key, cents] : pending->second.amounts) {
        (*findPayable(m_seed.payables, key))["paymentApplyId"] = paymentApplyId;
    }
    pending->second.returned = false;
    return std::nullopt;
}

// Puts an application into m_pending without a request, whatever paymentsAwaitApproval says, so it
// can be ended or returned like one that came through pay. For an unknown record key nothing is
// stored.
void PayableRouteState::holdUnderApplication(const std::string &paymentApplyId, const std::string &recordKey,
                                             const std::string &amount, const std::string &applicantName,
                                             const std::string &appliedAt)
{
    std::lock_guard lock(m_mutex);
    OrderedJson *record = findPayable(m_seed.payables, recordKey);
    if (!record) {
        return;
    }
    (*record)["paymentApplyId"] = paymentApplyId;
    // The subscript creates the application or finds it again, so calling this once for each
    // payable builds one application over several of them. The applicant's name and time are those
    // of the last call.
    PendingApplication &pending = m_pending[paymentApplyId];
    pending.amounts[recordKey] = centsOf(amount);
    pending.applicantId = OrderedJson(1);
    pending.applicantName = applicantName;
    pending.appliedAt = appliedAt;
}

// Applies the same refusals to the keys as a payment, but doesn't look at the business type, and
// takes the amounts to pay as sent without comparing them with what is unpaid.
ServiceReply PayableRouteState::previewWorkbook(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("export", request);
    OrderedJson body;
    try {
        body = request.json();
    } catch (const nlohmann::json::exception &) {
        return payableFailure("请求格式错误");
    }
    const std::vector<std::string> keys = keysOf(body, "sourceKeys");
    if (const std::optional<std::string> refusal = refusalOf(av, keys)) {
        return payableFailure(*refusal);
    }
    // The lines are optional here. Amounts go through cents and back, so 100 and "100.0" are
    // written alike.
    std::map<std::string, std::string> amounts;
    const auto items = body.find("payableItems");
    if (items != body.end() && items->is_array()) {
        for (const OrderedJson &item : *items) {
            amounts[fieldText(item, "sourceKey")] =
                centsText(sentCents(item.value("paymentAmount", OrderedJson())));
        }
    }
    std::vector<std::vector<std::string>> rows;
    // Rows follow the order of the keys sent. A key without a line gets an empty amount cell,
    // because the subscript on the map yields an empty text.
    for (const std::string &key : keys) {
        const OrderedJson &record = *findPayable(m_seed.payables, key);
        rows.push_back({payeeOf(record), fieldText(record, "bankAccount"), fieldText(record, "bankName"),
                        fieldText(record, "projectNameSnapshot"), fieldText(record, "unpaidAmount"),
                        amounts[key]});
    }
    return ServiceWorkbook::reply(ServiceWorkbook::of(
        {"收款人", "银行账号", "开户行", "项目名称", "未付金额", "付款金额"}, rows, "挂账付款预览"));
}

std::optional<OrderedJson> PayableRouteState::replyFor(const ServiceRequest &request,
                                                       const std::string &prefix) const
{
    // Needed for the read too, as change() may be replacing the seeded replies meanwhile. It is
    // released on return, before the handler takes the lock itself.
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

// Registers the routes of both domains over whichever state stateOf names for a request. That
// function must return a state for each request, as the pointer is used without a check.
void installPayableRoutes(LocalService &service, PayableStateOf stateOf, const std::string &prefix)
{
    using Handler = std::function<ServiceReply(PayableRouteState &, const ServiceRequest &)>;
    const auto route = [&service, stateOf, prefix](const std::string &method, const std::string &path,
                                                   Handler handler) {
        // The handler outlives this call, so it holds its own copies of stateOf, the prefix and
        // the handler; the service is needed only while registering.
        service.on(method, prefix + path,
                   [stateOf, prefix, handler](const ServiceRequest &request) -> ServiceReply {
                       const std::shared_ptr<PayableRouteState> state = stateOf(request);
                       // A seeded reply ends the request here: it isn't noted among the queries or
                       // bodies, and the ledger stays as it was.
                       if (auto reply = state->replyFor(request, prefix)) {
                           return *reply;
                       }
                       return handler(*state, request);
                   });
    };
    // The domain is copied into each handler that needs it, since the loop variable is gone by the
    // time requests arrive.
    for (const bool av : {false, true}) {
        const std::string ledger = av ? "/av/purchase/payable/" : "/erp/purchase/payable/";
        const std::string payment = av ? "/av/finance/batch-payment" : "/erp/finance/batch-payment";
        route("GET", ledger + "list", [av](PayableRouteState &state, const ServiceRequest &request) {
            return state.list(av, request);
        });
        route("GET", ledger + "summary",
              [](PayableRouteState &state, const ServiceRequest &request) { return state.summary(request); });
        route("GET", ledger + "payment-records", [](PayableRouteState &state, const ServiceRequest &request) {
            return state.paymentRecords(request);
        });
        route("GET", ledger + "invoice-status-records",
              [](PayableRouteState &state, const ServiceRequest &request) {
                  return state.invoiceRecords(request);
              });
        route("PUT", ledger + "invoice-status", [](PayableRouteState &state, const ServiceRequest &request) {
            return state.setInvoiceStatus(request);
        });
        route("POST", payment + "/preview", [av](PayableRouteState &state, const ServiceRequest &request) {
            return state.preview(av, request);
        });
        // The payment path is the one that differs in shape: av posts to "/save" below the payment
        // path, erp to the payment path itself.
        route(
            "POST", av ? payment + "/save" : payment,
            [av](PayableRouteState &state, const ServiceRequest &request) { return state.pay(av, request); });
        route("POST", payment + "/preview/export/payable",
              [av](PayableRouteState &state, const ServiceRequest &request) {
                  return state.previewWorkbook(av, request);
              });
    }
}

// Answers all requests from a single state. The handlers and the caller share its ownership, so a
// test can inspect or change the ledger while the service runs, and the state lives as long as
// either still holds it.
std::shared_ptr<PayableRouteState> installPayableRoutes(LocalService &service, PayableRoutesSeed seed,
                                                        const std::string &prefix)
{
    auto state = std::make_shared<PayableRouteState>(std::move(seed));
    installPayableRoutes(
        service, [state](const ServiceRequest &) { return state; }, prefix);
    return state;
}
