/*
 * Serves the expense application endpoints of two domains from memory, each with its own records,
 * projects and loans, while the dictionaries are shared. installExpenseApplyRoutes binds paths to
 * handlers that share one ExpenseApplyRoutesState, and the av flag fixed at registration picks the
 * store. A public handler takes the mutex, logs the request, then reads or changes the live seed,
 * so a create shows up at once in the list, the totals and the payable details. The mutex is not
 * recursive: the private helpers expect it to be held, and code running under it must not call a
 * public method.
 */
#include "expense_apply_routes.h"

#include "route_fields.h"

#include <algorithm>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The ordered JSON type keeps the keys in the order written here, so a row always reads label,
// value, sort.
OrderedJson dictRow(const std::string &label, const std::string &value, int sort)
{
    return {{"dictLabel", label}, {"dictValue", value}, {"dictSort", sort}};
}

} // namespace

// An empty loanOf is valid; cashLoan tests it before calling.
ExpenseApplyRoutesState::ExpenseApplyRoutesState(
    ExpenseApplyRoutesSeed seed,
    std::function<OrderedJson(bool av, const std::string &projectId, const std::string &name)> loanOf)
    : m_seed(std::move(seed))
    , m_loanOf(std::move(loanOf))
{}

// Copies the live store, not the starting values: records created, updated or removed since
// construction are reflected. Editing the copy has no effect on the routes; use change() for that.
ExpenseApplyRoutesSeed ExpenseApplyRoutesState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

// Looks a record up for the test itself, so it leaves no entry in requests(), unlike read(). The
// result is a copy that later updates do not touch.
std::optional<OrderedJson> ExpenseApplyRoutesState::record(bool av, const std::string &reimbursementId) const
{
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &stored : domain(av).records) {
        if (RouteFields::hasTrimmedId(stored, "reimbursementId", reimbursementId)) {
            return stored;
        }
    }
    return std::nullopt;
}

std::optional<OrderedJson> ExpenseApplyRoutesState::newest(bool av) const
{
    std::lock_guard lock(m_mutex);
    const std::vector<OrderedJson> &records = domain(av).records;
    // The front is the newest because save() inserts there; a seed must list its records newest
    // first for this to hold. The copy is made while the lock is still held.
    return records.empty() ? std::nullopt : std::optional(records.front());
}

std::vector<OrderedJson> ExpenseApplyRoutesState::created(bool av) const
{
    std::lock_guard lock(m_mutex);
    // Slot 0 holds the factory bodies and slot 1 the av ones; save() uses the same indexing.
    return m_created[av ? 1 : 0];
}

std::vector<OrderedJson> ExpenseApplyRoutesState::updated(bool av) const
{
    std::lock_guard lock(m_mutex);
    return m_updated[av ? 1 : 0];
}

std::vector<std::string> ExpenseApplyRoutesState::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Call it with m_mutex already held. It takes no lock itself, since its callers own the mutex and
// locking it twice would be undefined behaviour.
void ExpenseApplyRoutesState::record(const ServiceRequest &request)
{
    m_requests.push_back(request.method + " " + request.path);
}

// Answers one page from the start of the store: the keyword and page size are read, but no page
// number, so later matches are reachable only with a larger page or a narrower keyword.
ServiceReply ExpenseApplyRoutesState::projectOptions(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record(request);
    const std::string keyword = RouteFields::queryText(request, "projectName");
    const long long pageSize = RouteFields::pageQuery(request, "pageSize");
    OrderedJson rows = OrderedJson::array();
    for (const OrderedJson &project : domain(av).projects) {
        if (RouteFields::fieldText(project, "selectable") == "false") {
            continue;
        }
        if (!keyword.empty() &&
            !RouteFields::contains(RouteFields::fieldText(project, "projectName"), keyword)) {
            continue;
        }
        // Only kept rows count towards the limit. With a page size of 2 and projects A (hidden),
        // B, C, D, the answer is B and C, and the loop ends on reaching D.
        if (static_cast<long long>(rows.size()) >= pageSize) {
            break;
        }
        // The flag is erased from a copy, so the client does not see it and the seed still has it
        // for the next request.
        OrderedJson option = project;
        option.erase("selectable");
        rows.push_back(std::move(option));
    }
    return ServiceBody::ok(std::move(rows));
}

// The seed's loans come first, then the loanOf callback, then 0. Using find rather than operator[]
// keeps a lookup from adding empty entries to the seed.
ServiceReply ExpenseApplyRoutesState::cashLoan(bool av, const ServiceRequest &request,
                                               const std::string &projectId)
{
    std::lock_guard lock(m_mutex);
    record(request);
    const std::string name = RouteFields::queryText(request, "reimbursementUserName");
    const auto &loans = domain(av).loans;
    const auto project = loans.find(projectId);
    if (project != loans.end()) {
        const auto found = project->second.find(name);
        if (found != project->second.end()) {
            return ServiceBody::ok(found->second);
        }
    }
    // Reached both for an unknown project and for a known project without this name. The callback
    // runs under the mutex, so it must not call the state's public methods, which would lock
    // again.
    return ServiceBody::ok(m_loanOf ? m_loanOf(av, projectId, name) : OrderedJson(0));
}

ServiceReply ExpenseApplyRoutesState::dictionary(const ServiceRequest &request, const std::string &type)
{
    std::lock_guard lock(m_mutex);
    record(request);
    const auto found = m_seed.dictionaries.find(type);
    // An unknown type gets an empty array instead of an error, which is also what a default seed
    // answers for every type.
    return ServiceBody::ok(found == m_seed.dictionaries.end() ? OrderedJson::array() : found->second);
}

ServiceReply ExpenseApplyRoutesState::read(bool av, const ServiceRequest &request,
                                           const std::string &reimbursementId)
{
    std::lock_guard lock(m_mutex);
    record(request);
    for (const OrderedJson &stored : domain(av).records) {
        if (RouteFields::hasTrimmedId(stored, "reimbursementId", reimbursementId)) {
            return ServiceBody::ok(stored);
        }
    }
    // A missing record is reported through the envelope's code and message, whereas record()
    // returns nullopt for the same case.
    return ServiceBody::envelope(500, "报销申请不存在");
}

namespace {

// The form sends the moment of the application as an ISO local date-time
// ("2026-12-20T02:11:32.677"); the service keeps and answers it in its own form
// ("2026-12-20 02:11:32"), which the form reads back when the application is edited.
void keepServiceMoment(OrderedJson &stored)
{
    const std::string sent = RouteFields::fieldText(stored, "reimbursementDate");
    // The length test must come first: it makes the indexes up to 16 and the cut of 8 characters
    // from position 11 valid. A bare "2026-12-20" or a moment already written with a space fails
    // the test and is left as it is, so running this again on a stored record changes nothing.
    if (sent.size() >= 19 && sent[10] == 'T' && sent[4] == '-' && sent[7] == '-' && sent[13] == ':' &&
        sent[16] == ':') {
        stored["reimbursementDate"] = sent.substr(0, 10) + " " + sent.substr(11, 8);
    }
}

} // namespace

// POST creates; any other method is handled as an update. Both log the raw body before anything is
// decided, so updated() also contains updates that were then refused or matched no record.
ServiceReply ExpenseApplyRoutesState::save(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record(request);
    const OrderedJson body = request.json();
    ExpenseDomainSeed &store = domain(av);
    if (request.method == "POST") {
        m_created[av ? 1 : 0].push_back(body);
        OrderedJson stored = OrderedJson::object();
        // Set before the body is copied so that the id is the first key. With nextId 6701, av
        // stores the number 6701 and factory the text "6701"; the next create in that domain gets
        // 6702.
        stored["reimbursementId"] =
            av ? OrderedJson(store.nextId) : OrderedJson(std::to_string(store.nextId));
        ++store.nextId;
        // An id sent by the client is skipped, otherwise it would overwrite the one just assigned.
        for (auto it = body.begin(); it != body.end(); ++it) {
            if (it.key() != "reimbursementId") {
                stored[it.key()] = it.value();
            }
        }
        keepServiceMoment(stored);
        // These fields are written after the body's, so they win over values of the same name sent
        // by the client.
        stored["reimbursementType"] = "project";
        stored["status"] = "submitted";
        stored["approveStatus"] = av ? "pending" : "approving";
        stored["paymentStatus"] = "unpaid";
        stored["createByName"] = request.sessionNickName(m_seed.userName);
        // A fixed moment in the seed makes the stamp predictable for a test; without one it
        // changes from run to run.
        stored["createTime"] = m_seed.now.empty() ? RouteFields::stampNow() : m_seed.now;
        // Inserting at the front keeps the newest-first order that newest() and an unsorted list
        // rely on.
        store.records.insert(store.records.begin(), std::move(stored));
        return ServiceBody::ok(nullptr);
    }
    m_updated[av ? 1 : 0].push_back(body);
    const std::string id = RouteFields::fieldText(body, "reimbursementId");
    for (OrderedJson &stored : store.records) {
        if (!RouteFields::hasTrimmedId(stored, "reimbursementId", id)) {
            continue;
        }
        // Checked before the first key is written, so a refused update leaves the record
        // unchanged.
        if (m_seed.refusesHeldRecords && RouteFields::isHeldByApproval(stored)) {
            return ServiceBody::envelope(500, RouteFields::heldByApprovalUpdateText);
        }
        // Merges key by key: a stored field the body does not name, such as "createTime", keeps
        // its value. The stored id is never replaced.
        for (auto it = body.begin(); it != body.end(); ++it) {
            if (it.key() != "reimbursementId") {
                stored[it.key()] = it.value();
            }
        }
        // Needed again here, because the merge may just have put the form's own date format back
        // into the record.
        keepServiceMoment(stored);
        return ServiceBody::ok(nullptr);
    }
    return ServiceBody::envelope(500, "报销申请不存在");
}

// Shared by list() and summary(), so the same filters give the same rows in both. An empty filter
// lets everything through, and the filters given must all match. The rows are copies, so sorting
// them does not reorder the store.
std::vector<OrderedJson> ExpenseApplyRoutesState::filtered(bool av, const ServiceRequest &request) const
{
    std::vector<OrderedJson> rows;
    const std::string type = RouteFields::queryText(request, "reimbursementType");
    const std::string person = RouteFields::queryText(request, "reimbursementUserName");
    const std::string project = RouteFields::queryText(request, "projectNameSnapshot");
    const std::string invoice = RouteFields::queryText(request, "invoiceStatus");
    const std::string approve = RouteFields::queryText(request, "approveStatus");
    const std::string status = RouteFields::queryText(request, "status");
    const std::string payment = RouteFields::queryText(request, "paymentStatus");
    // The reimbursement list names its range plainly, the financial review as "params[…]".
    std::string begin = RouteFields::queryText(request, "beginTime").substr(0, 10);
    std::string end = RouteFields::queryText(request, "endTime").substr(0, 10);
    // The plain name wins and the "params[…]" form is only a fallback, decided separately for each
    // end of the range.
    if (begin.empty()) {
        begin = RouteFields::queryText(request, "params[beginTime]").substr(0, 10);
    }
    if (end.empty()) {
        end = RouteFields::queryText(request, "params[endTime]").substr(0, 10);
    }
    for (const OrderedJson &stored : domain(av).records) {
        // Days compare correctly as text because they are written year first with padded parts.
        // Cutting to 10 characters makes the end day inclusive: "2026-12-20 02:11:32" becomes
        // "2026-12-20" and passes an end of "2026-12-20", while the full text would sort after it.
        const std::string day = RouteFields::fieldText(stored, "reimbursementDate").substr(0, 10);
        const bool paid = RouteFields::fieldText(stored, "paymentStatus") == "paid";
        // For payment, both sides are reduced to paid or not paid. A filter of "unpaid" gives
        // false and matches each record whose status is anything but "paid", including one with
        // another status text.
        const bool kept =
            (type.empty() || RouteFields::fieldText(stored, "reimbursementType") == type) &&
            (person.empty() ||
             RouteFields::contains(RouteFields::fieldText(stored, "reimbursementUserName"), person)) &&
            (project.empty() ||
             RouteFields::contains(RouteFields::fieldText(stored, "projectNameSnapshot"), project)) &&
            (invoice.empty() || RouteFields::fieldText(stored, "invoiceStatus") == invoice) &&
            (approve.empty() || RouteFields::fieldText(stored, "approveStatus") == approve) &&
            (status.empty() || RouteFields::fieldText(stored, "status") == status) &&
            (payment.empty() || (payment == "paid") == paid) && (begin.empty() || day >= begin) &&
            (end.empty() || day <= end);
        if (kept) {
            rows.push_back(stored);
        }
    }
    return rows;
}

ServiceReply ExpenseApplyRoutesState::list(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record(request);
    std::vector<OrderedJson> rows = filtered(av, request);
    // Sorting has to come before paging, otherwise only the rows of one page would be ordered
    // among themselves.
    RouteFields::sortRowsAsAsked(rows, request);
    OrderedJson page = RouteFields::pagedRows(rows, request);
    return ServiceBody::page(page["rows"], page["total"].get<long long>());
}

// Ignores paging and sorting: the totals cover every row the filters leave, not just the page on
// screen.
ServiceReply ExpenseApplyRoutesState::summary(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record(request);
    RouteFields::ExactAmountSum sum;
    RouteFields::ExactAmountSum paid;
    RouteFields::ExactAmountSum unpaid;
    long long count = 0;
    for (const OrderedJson &row : filtered(av, request)) {
        const OrderedJson amount = row.value("reimbursementAmount", OrderedJson());
        // Each amount goes into the total and into exactly one of the other two sums. Rows of
        // 100.10 paid and 50.20 unpaid give a total of 150.30, with 100.10 and 50.20 beside it.
        sum.add(amount);
        (RouteFields::fieldText(row, "paymentStatus") == "paid" ? paid : unpaid).add(amount);
        ++count;
    }
    return ServiceBody::ok({{"totalAmount", sum.json()},
                            {"paidAmount", paid.json()},
                            {"unpaidAmount", unpaid.json()},
                            {"reimbursementCount", count}});
}

ServiceReply ExpenseApplyRoutesState::removeDetail(bool av, const ServiceRequest &request,
                                                   const std::string &id)
{
    std::lock_guard lock(m_mutex);
    record(request);
    std::vector<OrderedJson> &records = domain(av).records;
    const auto found = std::find_if(records.begin(), records.end(), [&id](const OrderedJson &stored) {
        return RouteFields::hasTrimmedId(stored, "reimbursementId", id);
    });
    // Must stay ahead of the next test, which dereferences the iterator.
    if (found == records.end()) {
        return ServiceBody::envelope(500, "报销明细不存在");
    }
    // All three conditions must hold for a deletion. Since save() stamps new records as "project",
    // a record created through the routes is refused here unless its type is changed later.
    if (RouteFields::fieldText(*found, "reimbursementType") != "admin" ||
        RouteFields::fieldText(*found, "paymentStatus") == "paid" ||
        !RouteFields::fieldText(*found, "paymentApplyId").empty()) {
        return ServiceBody::envelope(500, "仅可删除未付款且未关联付款申请的综合报销");
    }
    records.erase(found);
    return ServiceBody::ok(nullptr);
}

// Takes no request and logs none. A freshly created record is "submitted", so it appears only once
// its status and approval have been changed. The id is given as text in both domains.
std::vector<OrderedJson> ExpenseApplyRoutesState::payableDetails(bool av) const
{
    std::lock_guard lock(m_mutex);
    std::vector<OrderedJson> details;
    for (const OrderedJson &stored : domain(av).records) {
        if (RouteFields::fieldText(stored, "status") != "completed" ||
            RouteFields::fieldText(stored, "approveStatus") != "approved") {
            continue;
        }
        details.push_back({{"sourceId", RouteFields::fieldText(stored, "reimbursementId")},
                           {"businessType", "reimbursement"},
                           {"userName", RouteFields::fieldText(stored, "reimbursementUserName")},
                           {"projectNameSnapshot", RouteFields::fieldText(stored, "projectNameSnapshot")},
                           {"amount", RouteFields::fieldText(stored, "reimbursementAmount")},
                           {"businessDate", RouteFields::fieldText(stored, "reimbursementDate")},
                           {"remark", RouteFields::fieldText(stored, "remark")},
                           {"paid", RouteFields::fieldText(stored, "paymentStatus") == "paid" ||
                                        !RouteFields::fieldText(stored, "paymentApplyId").empty()}});
    }
    return details;
}

// Ids that match nothing are skipped silently. The new status is what summary(), removeDetail()
// and payableDetails() read from then on.
void ExpenseApplyRoutesState::markPaid(bool av, const std::vector<std::string> &ids)
{
    std::lock_guard lock(m_mutex);
    for (OrderedJson &stored : domain(av).records) {
        for (const std::string &id : ids) {
            if (RouteFields::hasTrimmedId(stored, "reimbursementId", id)) {
                stored["paymentStatus"] = "paid";
            }
        }
    }
}

ServiceReply ExpenseApplyRoutesState::remove(bool av, const ServiceRequest &request, const std::string &ids)
{
    std::lock_guard lock(m_mutex);
    record(request);
    std::vector<OrderedJson> &records = domain(av).records;
    const std::vector<std::string> removed = RouteFields::split(ids, ',');
    const auto named = [&removed](const OrderedJson &stored) {
        return std::any_of(removed.begin(), removed.end(), [&stored](const std::string &id) {
            return RouteFields::hasTrimmedId(stored, "reimbursementId", id);
        });
    };
    // The whole store is checked before anything is erased, so the request is all or nothing: for
    // "6701,6702" with 6702 held, 6701 stays too.
    if (m_seed.refusesHeldRecords &&
        std::any_of(records.begin(), records.end(), [&named](const OrderedJson &stored) {
            return named(stored) && RouteFields::isHeldByApproval(stored);
        })) {
        return ServiceBody::envelope(500, RouteFields::heldByApprovalDeleteText);
    }
    // remove_if keeps the remaining records in order, so the store stays newest first. Ids without
    // a record are ignored and the answer is still a success.
    records.erase(std::remove_if(records.begin(), records.end(), named), records.end());
    return ServiceBody::ok(nullptr);
}

// Each handler holds the shared pointer, so the state lives as long as the service keeps the
// handlers or the caller keeps the result.
std::shared_ptr<ExpenseApplyRoutesState> installExpenseApplyRoutes(LocalService &service,
                                                                   ExpenseApplyRoutesSeed seed,
                                                                   ExpenseApplyRoutesOptions options)
{
    auto state = std::make_shared<ExpenseApplyRoutesState>(std::move(seed), options.loanOf);
    const std::string prefix = options.prefix;
    for (const bool av : {false, true}) {
        const std::string root = prefix + (av ? "/av" : "/erp");
        if (options.installProjects) {
            service.on("GET", root + "/selector/project/options", [state, av](const ServiceRequest &request) {
                return state->projectOptions(av, request);
            });
        }
        // Includes the option prefix, because handlers cut the id out of the full request path by
        // this string's length.
        const std::string loanPrefix = root + "/reimbursement/project/";
        service.on("GET", loanPrefix + "*",
                   [state, av, loanPrefix](const ServiceRequest &request) -> ServiceReply {
                       const std::string rest = request.path.substr(loanPrefix.size());
                       const std::string suffix = "/cash-loan-amount";
                       // For "12/cash-loan-amount" the suffix takes 17 of 19 characters and leaves
                       // "12". The size test turns away an empty project id and keeps the
                       // subtraction below from wrapping around. This 404 is answered without the
                       // state, so requests() does not show it.
                       if (rest.size() <= suffix.size() ||
                           rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0) {
                           return ServiceBody::envelope(404, "not found");
                       }
                       return state->cashLoan(av, request, rest.substr(0, rest.size() - suffix.size()));
                   });
        const std::string recordPrefix = root + "/reimbursement/";
        // This pattern also covers the list, summary and project paths registered beside it, so
        // check how LocalService chooses between overlapping routes before changing any of them.
        service.on("GET", recordPrefix + "*", [state, av, recordPrefix](const ServiceRequest &request) {
            return state->read(av, request, request.path.substr(recordPrefix.size()));
        });
        service.on("GET", root + "/reimbursement/list",
                   [state, av](const ServiceRequest &request) { return state->list(av, request); });
        service.on("GET", root + (av ? "/reimbursement/amount-summary" : "/reimbursement/summary"),
                   [state, av](const ServiceRequest &request) { return state->summary(av, request); });
        if (av) {
            // The av review reads its totals from the plain twin of the factory path.
            service.on("GET", root + "/reimbursement/summary",
                       [state](const ServiceRequest &request) { return state->summary(true, request); });
        }
        // The rest of the path may be several ids joined by commas; remove() splits them.
        service.on("DELETE", recordPrefix + "*", [state, av, recordPrefix](const ServiceRequest &request) {
            return state->remove(av, request, request.path.substr(recordPrefix.size()));
        });
        const std::string detailPrefix = recordPrefix + "detail/";
        service.on("DELETE", detailPrefix + "*", [state, av, detailPrefix](const ServiceRequest &request) {
            return state->removeDetail(av, request, request.path.substr(detailPrefix.size()));
        });
        const std::string savePath = av ? root + "/reimbursement/save" : root + "/reimbursement";
        // One handler serves both methods, as save() itself branches on the request's method.
        const auto save = [state, av](const ServiceRequest &request) { return state->save(av, request); };
        service.on("POST", savePath, save);
        service.on("PUT", savePath, save);
    }
    // Outside the loop because the path has no domain part: both domains read the same
    // dictionaries.
    if (options.installDictionaries) {
        const std::string dictPrefix = prefix + "/system/dict/data/type/";
        service.on("GET", dictPrefix + "*", [state, dictPrefix](const ServiceRequest &request) {
            return state->dictionary(request, request.path.substr(dictPrefix.size()));
        });
    }
    return state;
}

// Derives the remaining fields from the id: 7 gives the number "XM7" and the manager id "107". The
// project id stays a number while the manager id is text.
OrderedJson expenseProjectOption(long long id, const std::string &name, const std::string &client,
                                 const std::string &principal, const std::string &manager)
{
    return {{"projectId", id},
            {"projectName", name},
            {"projectNo", "XM" + std::to_string(id)},
            {"clientName", client},
            {"clientPrincipal", principal},
            {"projectManagerId", std::to_string(id + 100)},
            {"projectManagerName", manager}};
}

// The keys are the last path segment that dictionary() looks up. Put the result into the seed's
// dictionaries to have it served.
std::map<std::string, OrderedJson> expenseFormDictionaries()
{
    return {
        {"erp_invoice_type", OrderedJson::array({dictRow("专票", "special", 1), dictRow("普票", "normal", 2),
                                                 dictRow("无需发票", "not_required", 3)})},
        {"erp_tax_rate", OrderedJson::array({dictRow("3%", "3", 1), dictRow("6%", "6", 2),
                                             dictRow("13%", "13", 3), dictRow("无", "none", 4)})}};
}
