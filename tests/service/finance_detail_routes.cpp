/*
 * Answers the wage and bonus lists, their summaries and the project selector for two tenants, all
 * from one locked seed. A request first looks for a seeded whole reply; failing that, list and
 * summary read the bonus source, take the lock, merge the fresh bonuses into the seed, record the
 * query and filter the items. The source is read before the lock is taken, and that order has to
 * be kept. Payments set by markPaid live in the same items, so later lists, summaries and
 * payableDetails show them.
 */
#include "finance_detail_routes.h"

#include "route_fields.h"
#include "service_reply.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

const char *financeItemIdKey(bool wage)
{
    return wage ? "itemId" : "bonusItemId";
}

const char *financeItemDayKey(bool wage)
{
    return wage ? "reportDate" : "settlementDate";
}

const char *financeItemAmountKey(bool wage)
{
    return wage ? "salaryAmount" : "bonusAmount";
}

bool isFinanceItemPaid(const OrderedJson &item)
{
    return fieldText(item, "paymentStatus") == "paid";
}

// The day of a stamp or a range end ("2026-03-05 08:00:00" and "2026-03-05T08:00:00" give
// "2026-03-05").
std::string financeItemDayOf(const std::string &stamp)
{
    // Cutting to ten characters leaves fixed-width year-month-day text, which filtered can compare
    // as plain strings in date order. A shorter or empty stamp comes back whole.
    return stamp.substr(0, std::min<std::size_t>(10, stamp.size()));
}

// The source's lines, each with the payment state the held item of its id has.
std::vector<OrderedJson> bonusesWithTheirPayments(const std::vector<OrderedJson> &fresh,
                                                  const std::vector<OrderedJson> &held)
{
    // Points into held, so held must stay unchanged until the merge is done. If an id occurs twice
    // there, the later item wins.
    std::map<std::string, const OrderedJson *> byId;
    for (const OrderedJson &item : held) {
        byId[fieldText(item, "bonusItemId")] = &item;
    }
    std::vector<OrderedJson> items;
    for (OrderedJson item : fresh) {
        const auto found = byId.find(fieldText(item, "bonusItemId"));
        if (found != byId.end()) {
            // A held payment state replaces the one in the fresh line: if B1 is held as paid by
            // 9100 and arrives as unpaid, it stays paid by 9100. A key the held item lacks keeps
            // the fresh value, and a line with a new id passes through as it came.
            for (const char *key : {"paymentStatus", "paymentApplyId"}) {
                if (found->second->contains(key)) {
                    item[key] = (*found->second)[key];
                }
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

FinanceDetailRouteState::FinanceDetailRouteState(FinanceDetailRoutesSeed seed)
    : m_seed(std::move(seed))
{}

// Merges the fresh bonuses into a copy only, so reading the seed leaves the stored items as they
// were. The source is asked before the lock, since freshBonuses locks the same non-recursive
// mutex.
FinanceDetailRoutesSeed FinanceDetailRouteState::seed() const
{
    const auto fresh = freshBonuses();
    std::lock_guard lock(m_mutex);
    FinanceDetailRoutesSeed seed = m_seed;
    if (fresh) {
        seed.factory.bonusItems = bonusesWithTheirPayments((*fresh)[0], seed.factory.bonusItems);
        seed.av.bonusItems = bonusesWithTheirPayments((*fresh)[1], seed.av.bonusItems);
    }
    return seed;
}

void FinanceDetailRouteState::setBonusSource(BonusSource source)
{
    std::lock_guard lock(m_mutex);
    m_bonusSource = std::move(source);
}

// Gives the factory lines at index 0 and the av lines at index 1; seed and takeBonuses rely on
// that order. Callers must not hold m_mutex, because it is locked here to copy the source.
std::optional<std::array<std::vector<OrderedJson>, 2>> FinanceDetailRouteState::freshBonuses() const
{
    BonusSource source;
    {
        // Only the copy is made under the lock. The source then runs unlocked, so it may take
        // another store's lock, or use this state, without a deadlock.
        std::lock_guard lock(m_mutex);
        source = m_bonusSource;
    }
    if (!source) {
        return std::nullopt;
    }
    return std::array<std::vector<OrderedJson>, 2>{source(false), source(true)};
}

void FinanceDetailRouteState::takeBonuses(const std::optional<std::array<std::vector<OrderedJson>, 2>> &fresh)
{
    if (fresh) {
        // The merged list is complete before it is assigned, so the old items it reads from are
        // still intact. Bonuses the source no longer lists disappear here together with their
        // payment state.
        m_seed.factory.bonusItems = bonusesWithTheirPayments((*fresh)[0], m_seed.factory.bonusItems);
        m_seed.av.bonusItems = bonusesWithTheirPayments((*fresh)[1], m_seed.av.bonusItems);
    }
}

std::vector<std::vector<std::pair<std::string, std::string>>>
FinanceDetailRouteState::queries(const std::string &route) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_queries.find(route);
    return it == m_queries.end() ? decltype(m_queries)::mapped_type() : it->second;
}

void FinanceDetailRouteState::record(const std::string &route, const ServiceRequest &request)
{
    // Needs m_mutex held by the caller. Requests answered by a seeded reply do not get this far,
    // so queries() leaves them out.
    m_queries[route].push_back(request.query);
}

std::vector<OrderedJson> FinanceDetailRouteState::payableDetails(bool av) const
{
    // The copy needs a name because tenant refers into it throughout the loops. No lock is held
    // here, as seed() takes it itself.
    const FinanceDetailRoutesSeed now = seed();
    const FinanceDetailTenantSeed &tenant = av ? now.av : now.factory;
    std::vector<OrderedJson> details;
    for (const bool wage : {true, false}) {
        for (const OrderedJson &item : wage ? tenant.wageItems : tenant.bonusItems) {
            // An item with a payment application counts as paid here even when its status says
            // otherwise: "unpaid" with paymentApplyId "9100" gives paid true. The lists and
            // summaries go by the status alone.
            OrderedJson detail = {
                {"sourceId", fieldText(item, financeItemIdKey(wage))},
                {"businessType", wage ? "wage" : "performance"},
                {"userName", fieldText(item, "userName")},
                {"projectNameSnapshot", fieldText(item, "projectNameSnapshot")},
                {"amount", fieldText(item, financeItemAmountKey(wage))},
                {"businessDate", financeItemDayOf(fieldText(item, financeItemDayKey(wage)))},
                {"remark", fieldText(item, "remark")},
                {"paid", isFinanceItemPaid(item) || !fieldText(item, "paymentApplyId").empty()}};
            if (wage) {
                detail["normalShiftCount"] = fieldText(item, "normalShiftCount");
                detail["overtimeShiftCount"] = fieldText(item, "overtimeShiftCount");
            }
            details.push_back(std::move(detail));
        }
    }
    return details;
}

void FinanceDetailRouteState::markPaid(bool av, const std::string &type, const std::vector<std::string> &ids)
{
    const auto fresh = freshBonuses();
    std::lock_guard lock(m_mutex);
    // Merging first lets a bonus that the source has only just granted be marked as well. The mark
    // then survives later merges, because it is carried over by "bonusItemId".
    takeBonuses(fresh);
    const bool wage = type == "wage";
    if (!wage && type != "performance") {
        return;
    }
    FinanceDetailTenantSeed &tenant = av ? m_seed.av : m_seed.factory;
    // One number covers all items of the call: the first call gives 9100, the next 9101. It is
    // used up even when no id matches, but not for an unknown type, which has returned by now. An
    // item that was already paid gets the new number.
    const std::string payment = std::to_string(m_nextPayment++);
    for (OrderedJson &item : wage ? tenant.wageItems : tenant.bonusItems) {
        if (std::find(ids.begin(), ids.end(), fieldText(item, financeItemIdKey(wage))) != ids.end()) {
            item["paymentStatus"] = "paid";
            item["paymentApplyId"] = payment;
        }
    }
}

// Needs m_mutex held, and the bonuses already merged, by the caller. An empty parameter sets no
// limit, and a row must pass all the given ones. The result is sorted but not paged, so summary
// can count the whole of it while list cuts a page from it.
std::vector<OrderedJson> FinanceDetailRouteState::filtered(bool av, bool wage,
                                                           const ServiceRequest &request) const
{
    const FinanceDetailTenantSeed &tenant = av ? m_seed.av : m_seed.factory;
    const std::string userName = queryText(request, "userName");
    // The personal performance asks for one user's bonuses by id.
    const std::string userId = trimmed(queryText(request, "userId"));
    const std::string project = queryText(request, "projectNameSnapshot");
    const std::string projectId = queryText(request, "projectId");
    const std::string employment = queryText(request, "employmentType");
    const std::string scene = queryText(request, "sceneType");
    const std::string payment = queryText(request, "paymentStatus");
    const std::string begin = financeItemDayOf(queryText(request, "beginDate"));
    const std::string end = financeItemDayOf(queryText(request, "endDate"));
    std::vector<OrderedJson> rows;
    for (const OrderedJson &item : wage ? tenant.wageItems : tenant.bonusItems) {
        const std::string day = financeItemDayOf(fieldText(item, financeItemDayKey(wage)));
        const std::string status = fieldText(item, "paymentStatus");
        // Payment values other than "paid" and "unpaid" do not filter. Both day bounds are
        // inclusive: with the end "2026-03-31 00:00:00", an item stamped "2026-03-31 18:00:00" is
        // kept, since only the days are compared. An item with an empty day fails a begin bound
        // but passes an end bound.
        if ((!userName.empty() && !contains(fieldText(item, "userName"), userName)) ||
            (!userId.empty() && trimmed(fieldText(item, "userId")) != userId) ||
            (!project.empty() && !contains(fieldText(item, "projectNameSnapshot"), project)) ||
            (!projectId.empty() && fieldText(item, "projectId") != projectId) ||
            (!employment.empty() && fieldText(item, "employmentType") != employment) ||
            (!scene.empty() && fieldText(item, "sceneType") != scene) ||
            (payment == "paid" && status != "paid") || (payment == "unpaid" && status == "paid") ||
            (!begin.empty() && day < begin) || (!end.empty() && day > end)) {
            continue;
        }
        rows.push_back(item);
    }
    sortRowsAsAsked(rows, request);
    return rows;
}

ServiceReply FinanceDetailRouteState::list(bool av, bool wage, const ServiceRequest &request)
{
    // Must come before the lock, as freshBonuses locks the same mutex.
    const auto fresh = freshBonuses();
    std::lock_guard lock(m_mutex);
    takeBonuses(fresh);
    record(std::string(wage ? "wage" : "performance") + "/list", request);
    const OrderedJson page = pagedRows(filtered(av, wage, request), request);
    return ServiceBody::page(page["rows"], page["total"].get<long long>());
}

ServiceReply FinanceDetailRouteState::summary(bool av, bool wage, const ServiceRequest &request)
{
    const auto fresh = freshBonuses();
    std::lock_guard lock(m_mutex);
    takeBonuses(fresh);
    record(std::string(wage ? "wage" : "performance") + "/summary", request);
    ExactAmountSum total;
    ExactAmountSum paid;
    ExactAmountSum unpaid;
    std::set<std::string> workers;
    std::set<std::string> projects;
    const std::vector<OrderedJson> rows = filtered(av, wage, request);
    for (const OrderedJson &row : rows) {
        // Reading a missing key from a const JSON object is undefined, so its presence is tested
        // first and a null amount stands in.
        const OrderedJson &amount =
            row.contains(financeItemAmountKey(wage)) ? row[financeItemAmountKey(wage)] : OrderedJson();
        total.add(amount);
        (isFinanceItemPaid(row) ? paid : unpaid).add(amount);
        workers.insert(fieldText(row, "userName"));
        projects.insert(fieldText(row, "projectNameSnapshot"));
    }
    // Covers the whole filter rather than one page. Workers and projects are counted by distinct
    // name: two rows of 100 paid and 50 unpaid for the same user total 150, with workerCount 1 and
    // itemCount 2.
    return ServiceBody::ok({{"totalAmount", total.text()},
                            {"paidAmount", paid.text()},
                            {"unpaidAmount", unpaid.text()},
                            {"workerCount", static_cast<long long>(workers.size())},
                            {"itemCount", static_cast<long long>(rows.size())},
                            {"projectCount", static_cast<long long>(projects.size())}});
}

ServiceReply FinanceDetailRouteState::projects(bool av, const ServiceRequest &request)
{
    // Does not ask the bonus source, as the options do not depend on the items.
    std::lock_guard lock(m_mutex);
    record("projects", request);
    OrderedJson options = OrderedJson::array();
    for (const OrderedJson &project : (av ? m_seed.av : m_seed.factory).projects) {
        options.push_back(project);
    }
    return ServiceBody::ok(std::move(options));
}

std::optional<OrderedJson> FinanceDetailRouteState::replyFor(const ServiceRequest &request,
                                                             const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

std::shared_ptr<FinanceDetailRouteState> installFinanceDetailRoutes(LocalService &service,
                                                                    FinanceDetailRoutesSeed seed,
                                                                    const std::string &prefix,
                                                                    bool projectOptions)
{
    auto state = std::make_shared<FinanceDetailRouteState>(std::move(seed));
    const auto route = [&service, state, prefix](const std::string &path, auto handle) {
        service.on("GET", prefix + path,
                   [state, prefix, handle](const ServiceRequest &request) -> ServiceReply {
                       // Looked up at each request, so a reply added through change() works from
                       // the next one on. The lock is released when replyFor returns, which the
                       // handler needs in order to take it again.
                       if (std::optional<OrderedJson> reply = state->replyFor(request, prefix)) {
                           return *reply;
                       }
                       return handle(*state, request);
                   });
    };
    for (const bool av : {false, true}) {
        const std::string root = av ? "/av" : "/erp";
        for (const bool wage : {true, false}) {
            const std::string base =
                root + (wage ? "/finance/query/worker-wage" : "/finance/query/worker-performance");
            route(base + "/list", [av, wage](FinanceDetailRouteState &s, const ServiceRequest &request) {
                return s.list(av, wage, request);
            });
            route(base + "/summary", [av, wage](FinanceDetailRouteState &s, const ServiceRequest &request) {
                return s.summary(av, wage, request);
            });
        }
        // Left out when another installer on the same service provides the selector.
        if (projectOptions) {
            route(root + "/selector/project/options",
                  [av](FinanceDetailRouteState &s, const ServiceRequest &request) {
                      return s.projects(av, request);
                  });
        }
    }
    return state;
}
