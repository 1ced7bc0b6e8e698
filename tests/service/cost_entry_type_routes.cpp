/*
 * Answers list, detail, create, update and delete requests for cost entry types out of a vector of
 * JSON records held in memory. The install function makes one state object, and each route handler
 * keeps a shared pointer to it, so a change made by one request shows in the next. A mutex guards
 * the records and the id counter, because the helpers that check and build records do no locking
 * themselves. Ids are compared as text throughout, which lets a path segment be matched against a
 * numeric field.
 */
#include "cost_entry_type_routes.h"

#include "route_fields.h"
#include "service_reply.h"

#include <algorithm>
#include <cstdlib>

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

// A missing or null sort order counts as 0 and so ties with an explicit 0. Text goes through atof,
// so "12" sorts as 12 and text that starts with no number sorts as 0.
double sortValue(const OrderedJson &record)
{
    const auto it = record.find("sortOrder");
    if (it == record.end() || it->is_null()) {
        return 0;
    }
    return it->is_number() ? it->get<double>() : std::atof(textOf(*it).c_str());
}

// Builds the whole record afresh, so body fields not named here are dropped. The sort order and
// remark keep the JSON type they were sent with, or become null when absent. For the text fields
// value() supplies a default only for a missing key; one holding null or a number makes it throw.
OrderedJson stored(const OrderedJson &body, const std::string &id)
{
    OrderedJson record;
    record["typeId"] = std::atoll(id.c_str());
    record["typeName"] = body.value("typeName", std::string());
    record["entryType"] = body.value("entryType", std::string());
    record["sortOrder"] = body.contains("sortOrder") ? body["sortOrder"] : OrderedJson();
    record["status"] = body.value("status", std::string());
    record["remark"] = body.contains("remark") ? body["remark"] : OrderedJson();
    record["createTime"] = "2026-03-01 09:00:00";
    return record;
}

// The caller must hold the mutex. A clash needs both the name and the entry type to be equal, so
// one name may exist under two entry types. exceptId leaves out the record being updated, which
// can then be saved under its own name.
bool nameTaken(const std::vector<OrderedJson> &types, const OrderedJson &body, const std::string &exceptId)
{
    const std::string name = body.value("typeName", std::string());
    const std::string entryType = body.value("entryType", std::string());
    return std::any_of(types.begin(), types.end(), [&](const OrderedJson &type) {
        return fieldText(type, "typeId") != exceptId && fieldText(type, "typeName") == name &&
               fieldText(type, "entryType") == entryType;
    });
}

} // namespace

OrderedJson costEntryTypeRecord(long long id, const std::string &name, const std::string &entryType,
                                const std::string &status, OrderedJson sortOrder, const std::string &remark)
{
    OrderedJson record;
    record["typeId"] = id;
    record["typeName"] = name;
    record["entryType"] = entryType;
    record["sortOrder"] = std::move(sortOrder);
    record["status"] = status;
    // No remark is stored as JSON null, not as an empty text.
    record["remark"] = remark.empty() ? OrderedJson() : OrderedJson(remark);
    record["createTime"] = "2026-03-01 09:00:00";
    return record;
}

CostEntryTypeRoutesState::CostEntryTypeRoutesState(CostEntryTypeRoutesSeed seed)
    : m_seed(std::move(seed))
{}

// Returns a copy made under the lock, so the caller can walk it while handlers go on changing the
// records.
std::vector<OrderedJson> CostEntryTypeRoutesState::types() const
{
    std::lock_guard lock(m_mutex);
    return m_seed.types;
}

OrderedJson CostEntryTypeRoutesState::list(const ServiceRequest &request) const
{
    const long long pageNum = pageQuery(request, "pageNum");
    const long long pageSize = pageQuery(request, "pageSize");
    const std::string name = queryText(request, "typeName");
    const std::string entryType = queryText(request, "entryType");
    const std::string status = queryText(request, "status");
    const std::string column = queryText(request, "orderByColumn");
    const std::string direction = queryText(request, "isAsc");

    std::vector<OrderedJson> matching;
    {
        // The lock covers only the copying of matches. Sorting and paging then work on those
        // copies and do not hold up other requests.
        std::lock_guard lock(m_mutex);
        for (const OrderedJson &type : m_seed.types) {
            // An empty filter lets every record through; the filters given must all match.
            if ((name.empty() || fieldText(type, "typeName").find(name) != std::string::npos) &&
                (entryType.empty() || fieldText(type, "entryType") == entryType) &&
                (status.empty() || fieldText(type, "status") == status)) {
                matching.push_back(type);
            }
        }
    }
    // Only this exact word reverses the order; any other non-empty direction sorts ascending.
    const bool descending = direction == "descending";
    // Records that compare equal stay in stored order. Descending swaps the operands instead of
    // negating the result, because a negated comparison would call equal records smaller than each
    // other, which the sort does not allow. A column without a direction falls through to
    // ascending sort order.
    std::stable_sort(matching.begin(), matching.end(), [&](const OrderedJson &a, const OrderedJson &b) {
        if (column == "typeName" && !direction.empty()) {
            const std::string left = fieldText(a, "typeName");
            const std::string right = fieldText(b, "typeName");
            return descending ? right < left : left < right;
        }
        const double left = sortValue(a);
        const double right = sortValue(b);
        if (column == "sortOrder" && !direction.empty()) {
            return descending ? right < left : left < right;
        }
        return left < right;
    });
    OrderedJson rows = OrderedJson::array();
    // The span is half open: first is included and last is not.
    const PageSpan span = pageSpan(pageNum, pageSize, matching.size());
    for (std::size_t i = span.first; i < span.last; ++i) {
        rows.push_back(matching[i]);
    }
    // The total counts all matches, not just the rows of this page, so a client can work out the
    // number of pages.
    return ServiceBody::page(std::move(rows), static_cast<long long>(matching.size()));
}

OrderedJson CostEntryTypeRoutesState::detail(const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &type : m_seed.types) {
        if (fieldText(type, "typeId") == id) {
            return ServiceBody::ok(type);
        }
    }
    return ServiceBody::envelope(500, "成本录入类型不存在");
}

// The name check and the insert share one lock, so two simultaneous creates cannot both pass with
// the same name. A refusal returns before the counter moves and uses up no id.
OrderedJson CostEntryTypeRoutesState::create(const OrderedJson &body)
{
    std::lock_guard lock(m_mutex);
    if (nameTaken(m_seed.types, body, std::string())) {
        return ServiceBody::envelope(500, "类型名称已存在");
    }
    m_seed.types.push_back(stored(body, std::to_string(m_seed.nextId++)));
    return ServiceBody::envelope(200, "操作成功");
}

// Replaces the record as a whole: a remark left out of the body becomes null and does not keep its
// old value. The name is checked before the id is looked up, so an unknown id with a taken name
// gets the name error.
OrderedJson CostEntryTypeRoutesState::update(const OrderedJson &body)
{
    const std::string id = fieldText(body, "typeId");
    std::lock_guard lock(m_mutex);
    if (nameTaken(m_seed.types, body, id)) {
        return ServiceBody::envelope(500, "类型名称已存在");
    }
    for (OrderedJson &type : m_seed.types) {
        if (fieldText(type, "typeId") == id) {
            OrderedJson updated = stored(body, id);
            // The old id keeps its JSON type and the creation time survives the edit. Both must be
            // read before the assignment below overwrites the old record.
            updated["typeId"] = type["typeId"];
            updated["createTime"] = type.value("createTime", std::string());
            type = std::move(updated);
            return ServiceBody::envelope(200, "操作成功");
        }
    }
    return ServiceBody::envelope(500, "成本录入类型不存在");
}

// Ids that match nothing are passed over and the answer is still a success. "801,803" removes both
// records under one lock, so no reader sees only one of them gone.
OrderedJson CostEntryTypeRoutesState::remove(const std::string &ids)
{
    std::lock_guard lock(m_mutex);
    for (const std::string &id : split(ids, ',')) {
        m_seed.types.erase(
            std::remove_if(m_seed.types.begin(), m_seed.types.end(),
                           [&id](const OrderedJson &type) { return fieldText(type, "typeId") == id; }),
            m_seed.types.end());
    }
    return ServiceBody::envelope(200, "操作成功");
}

// The handlers own the state together with the caller, so it lives on even if the returned pointer
// is dropped. Keeping the pointer lets a test read or change the records later.
std::shared_ptr<CostEntryTypeRoutesState>
installCostEntryTypeRoutes(LocalService &service, CostEntryTypeRoutesSeed seed, const std::string &prefix)
{
    auto state = std::make_shared<CostEntryTypeRoutesState>(std::move(seed));
    const std::string base = prefix + "/erp/base/cost-entry-type";
    service.on("GET", base + "/list",
               [state](const ServiceRequest &request) { return ServiceReply(state->list(request)); });
    service.on("GET", base + "/*", [state, base](const ServiceRequest &request) {
        // The path still carries the prefix. Skipping the base and one slash leaves the id, so
        // "/erp/base/cost-entry-type/801" gives "801".
        return ServiceReply(state->detail(request.path.substr(base.size() + 1)));
    });
    service.on("POST", base, [state](const ServiceRequest &request) {
        return ServiceReply(state->create(request.json()));
    });
    service.on("PUT", base, [state](const ServiceRequest &request) {
        return ServiceReply(state->update(request.json()));
    });
    service.on("DELETE", base + "/*", [state, base](const ServiceRequest &request) {
        return ServiceReply(state->remove(request.path.substr(base.size() + 1)));
    });
    return state;
}

CostEntryTypeRoutesSeed demoCostEntryTypes()
{
    CostEntryTypeRoutesSeed seed;
    seed.types = {
        costEntryTypeRecord(801, "材料采购", "project_payment", "enabled", 1, "项目现场材料"),
        costEntryTypeRecord(802, "人工费用", "project_payment", "enabled", 2),
        costEntryTypeRecord(803, "设备租赁", "project_payment", "enabled", 3, "按月结算"),
        costEntryTypeRecord(804, "运输费", "project_payment", "disabled", 4, "已并入材料采购"),
        costEntryTypeRecord(805, "备用金借款", "admin_payment", "enabled", 5, "员工备用金"),
        costEntryTypeRecord(806, "办公费用", "admin_payment", "enabled", 6),
        costEntryTypeRecord(807, "差旅费", "admin_payment", "enabled", 7),
        costEntryTypeRecord(808, "招待费", "admin_payment", "disabled", 8),
    };
    // Lies above the seeded ids 801 to 808, so created types cannot collide with them.
    seed.nextId = 900;
    return seed;
}
