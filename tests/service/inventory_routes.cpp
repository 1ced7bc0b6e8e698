#include "inventory_routes.h"

#include "route_fields.h"
#include "service_reply.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

const std::string ledgerBase = "/erp/purchase/inventory";
const std::string optionsPath = "/erp/selector/material/options";

bool isInventoryNumberColumn(const std::string &column)
{
    return column == "quantity" || column == "currentStock" || column == "unitPrice" ||
           column == "totalAmount";
}

double inventoryNumberOf(const OrderedJson &row, const char *key)
{
    const std::string text = fieldText(row, key);
    return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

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
    const bool descending = direction == "descending" || direction == "desc";
    const bool numeric = isInventoryNumberColumn(column);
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

OrderedJson listBody(const std::vector<OrderedJson> &rows, const ServiceRequest &request)
{
    OrderedJson paged = pagedRows(rows, request);
    OrderedJson body = {{"code", 200}, {"msg", "查询成功"}};
    body["rows"] = paged["rows"];
    body["total"] = paged["total"];
    return body;
}

} // namespace

InventoryRouteState::InventoryRouteState(InventorySeed seed)
    : m_seed(std::move(seed))
{}

InventorySeed InventoryRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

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

ServiceReply InventoryRouteState::ledgerPage(const ServiceRequest &request)
{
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
        if (row.is_object() && !id.empty() && fieldText(row, "ledgerId") == id) {
            return ServiceBody::ok(row);
        }
    }
    return ServiceBody::envelope(500, "库存流水不存在");
}

ServiceReply InventoryRouteState::materialOptions(const ServiceRequest &request)
{
    const std::string status = queryText(request, "status");
    const long long size = pageQuery(request, "pageSize");
    OrderedJson data = OrderedJson::array();
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &material : m_seed.materials) {
        if (static_cast<long long>(data.size()) >= size) {
            break;
        }
        if (status.empty() || fieldText(material, "status") == status) {
            data.push_back(material);
        }
    }
    return ServiceBody::ok(data);
}

ServiceReply InventoryRouteState::submit(const ServiceRequest &request)
{
    const OrderedJson body = request.json();
    std::lock_guard lock(m_mutex);
    OrderedJson row = body;
    row["ledgerId"] = std::to_string(m_seed.nextLedgerId++);
    row["status"] = "submitted";
    row["approveStatus"] = "not_submitted";
    row["createTime"] = m_seed.now;
    m_seed.ledgers.insert(m_seed.ledgers.begin(), row);
    return ServiceBody::ok(nullptr);
}

std::optional<OrderedJson> InventoryRouteState::replyFor(const ServiceRequest &request,
                                                         const std::string &prefix)
{
    std::lock_guard lock(m_mutex);
    const std::string path = request.path.substr(std::min(prefix.size(), request.path.size()));
    if (request.method == "GET" && path == ledgerBase + "/list") {
        m_ledgerQueries.push_back(request.query);
    } else if (request.method == "GET" && path == ledgerBase + "/summary") {
        m_summaryQueries.push_back(request.query);
    } else if (request.method == "POST" && path == ledgerBase) {
        try {
            m_submitted.push_back(request.json());
        } catch (const nlohmann::json::exception &) {
            m_submitted.push_back(request.body);
        }
    }
    return seededReply(m_seed.replies, request, prefix);
}

std::shared_ptr<InventoryRouteState> installInventoryRoutes(LocalService &service, InventorySeed seed,
                                                            const std::string &prefix)
{
    auto state = std::make_shared<InventoryRouteState>(std::move(seed));
    const auto route = [&service, state, prefix](const std::string &method, const std::string &path,
                                                 LocalService::Handler handler) {
        service.on(
            method, prefix + path,
            [state, prefix, handler = std::move(handler)](const ServiceRequest &request) -> ServiceReply {
                if (auto seeded = state->replyFor(request, prefix)) {
                    return *seeded;
                }
                return handler(request);
            });
    };
    route("GET", ledgerBase + "/list",
          [state](const ServiceRequest &request) { return state->ledgerPage(request); });
    route("GET", ledgerBase + "/summary",
          [state](const ServiceRequest &request) { return state->summaryPage(request); });
    const std::size_t idStart = prefix.size() + ledgerBase.size() + 1;
    route("GET", ledgerBase + "/*", [state, idStart](const ServiceRequest &request) {
        return state->ledger(request.path.substr(std::min(idStart, request.path.size())));
    });
    route("POST", ledgerBase, [state](const ServiceRequest &request) { return state->submit(request); });
    route("GET", optionsPath,
          [state](const ServiceRequest &request) { return state->materialOptions(request); });
    return state;
}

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
    static const char *const approvals[] = {"approved", "pending", "rejected", "not_submitted"};
    static const char *const bills[] = {"completed", "submitted", "voided", "draft"};
    InventorySeed seed;
    for (int index = 0; index < count; ++index) {
        const Material &material = materials[index % 3];
        const bool inbound = index % 2 == 0;
        const int approval = index % 4;
        const int quantity = 2 + index % 7;
        const std::string id = std::to_string(7300 + count - index);
        // Newest first: the day falls back from December.
        const int day = 28 - index % 28;
        const int month = 12 - index / 28;
        char created[32];
        std::snprintf(created, sizeof created, "2026-%02d-%02d 09:%02d:00", month, day, index % 60);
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
        if (index % 3 != 2) {
            const std::string project = std::to_string(1000 + index % 4);
            row["projectId"] = 1000 + index % 4;
            row["projectNo"] = "XM" + project;
            row["projectNameSnapshot"] = "项目 " + project;
            row["clientNameSnapshot"] = "客户公司 " + std::to_string(index % 4);
            row["clientPrincipalSnapshot"] = "负责人 " + std::to_string(index % 4);
            row["projectManagerNameSnapshot"] = "经理 " + std::to_string(index % 4);
        }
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
                                  {"materialType", "main"},
                                  {"standardPrice", material.price},
                                  {"safeStock", 50},
                                  {"status", "enabled"}});
    }
    seed.summaries.back()["currentStock"] = 12;
    seed.summaries.back()["stockAmount"] = "1536.00";
    seed.summaries.back()["stockStatus"] = "shortage";
    seed.materials.push_back({{"materialId", "58"},
                              {"materialName", "镀锌钢管"},
                              {"unitName", "米"},
                              {"materialType", "auxiliary"},
                              {"standardPrice", 26.5},
                              {"safeStock", 0},
                              {"status", "enabled"}});
    seed.materials.push_back({{"materialId", "59"},
                              {"materialName", "停用石材"},
                              {"unitName", "块"},
                              {"materialType", "main"},
                              {"standardPrice", "80.00"},
                              {"safeStock", 0},
                              {"status", "disabled"}});
    return seed;
}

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
        // The approver acts later on the day the row was created.
        const char *status = approval == "approved" ? "pass" : approval == "rejected" ? "back" : "waiting";
        histories[id] = {{"instanceId", instance},
                         {"list",
                          {{{"id", "n" + id + "a"},
                            {"nodeName", "发起申请"},
                            {"flowStatus", "pass"},
                            {"approveName", applicant.empty() ? "陈杰" : applicant},
                            {"createTime", fieldText(row, "createTime")}},
                           {{"id", "n" + id + "b"},
                            {"nodeName", "仓库主管审批"},
                            {"flowStatus", status},
                            {"approveName", "王主管"},
                            {"message", approval == "rejected" ? "数量与出库单不符" : ""},
                            {"createTime", fieldText(row, "createTime").substr(0, 10) + " 15:20:00"}}}}};
    }
    return histories;
}
