#include "demo_routes.h"

#include "service/cost_entry_routes.h"
#include "service/offset_dashboard_routes.h"
#include "service/payable_routes.h"
#include "service/project_routes.h"
#include "service/route_fields.h"
#include "service/sample_names.h"
#include "service/settlement_routes.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;
using RouteFields::fieldText;

// The day of a "YYYY-MM-DD hh:mm:ss" text.
std::string offsetDayOf(const std::string &text)
{
    return text.substr(0, 10);
}

// A payable's key on the board, the one the payable ledger gives the same record.
std::string peerPayableKey(const OrderedJson &entry)
{
    return "project_cost_entry-" + fieldText(entry, "costEntryId");
}

// The projects and payables an offset of the board holds: every recorded offset but those sent back,
// rejected or withdrawn, whose sources may be offset again.
std::pair<std::set<std::string>, std::set<std::string>> heldByOffsets(const std::vector<OrderedJson> &records)
{
    static const std::set<std::string> released = {"returned", "rejected", "cancelled", "not_submitted"};
    std::set<std::string> projects;
    std::set<std::string> payables;
    for (const OrderedJson &record : records) {
        if (released.count(fieldText(record, "approveStatus")) > 0) {
            continue;
        }
        for (const OrderedJson &item : record.value("items", OrderedJson::array())) {
            if (fieldText(item, "sideType") == "project") {
                projects.insert(fieldText(item, "sourceId"));
            } else {
                payables.insert(fieldText(item, "recordKey"));
            }
        }
    }
    return {projects, payables};
}

// The av tenant's board over its world as it stands: the settled (or closed) projects it carried out
// for a peer, at what each is to receive, and its approved payables with peers (cost entries paid
// through the peer), each offset once a live offset holds it.
void boardOverTheWorld(const DemoShared &shared, OffsetDashboardRoutesSeed &seed)
{
    const auto [heldProjects, heldPayables] = heldByOffsets(seed.records);
    std::vector<OrderedJson> projects;
    if (shared.projects) {
        for (const OrderedJson &project : shared.projects->projects(true)) {
            const std::string peer = fieldText(project, "peerProfileId");
            const std::string status = fieldText(project, "projectStatus");
            if (peer.empty() || (status != "settled" && status != "closed")) {
                continue;
            }
            const std::string id = fieldText(project, "projectId");
            const bool held = heldProjects.count(id) > 0;
            OrderedJson row = offsetProjectRecord(id, peer, fieldText(project, "peerName"),
                                                  fieldText(project, "finalReceivableAmount"),
                                                  held ? "offset" : "unoffset", !held);
            row["projectName"] = fieldText(project, "projectName");
            row["projectManagerName"] = fieldText(project, "projectManagerName");
            // The day of the project's settlement as the settlement list has it, else its exit.
            std::string settled;
            if (shared.settlements) {
                for (const OrderedJson &settlement : shared.settlements->seed(true).settlements) {
                    if (fieldText(settlement, "projectId") == id &&
                        fieldText(settlement, "approveStatus") == "approved") {
                        settled = fieldText(settlement, "settlementDate");
                    }
                }
            }
            const std::string exit = fieldText(project, "exitDate");
            row["settlementDate"] = offsetDayOf(!settled.empty() ? settled
                                                : exit.empty()   ? fieldText(project, "establishDate")
                                                                 : exit);
            projects.push_back(std::move(row));
        }
    }
    std::vector<OrderedJson> payables;
    if (shared.costEntries) {
        const CostEntryRoutesSeed stored = shared.costEntries->seed(true);
        for (const OrderedJson &entry : stored.entries) {
            if (fieldText(entry, "paymentMethod") != "peer_company" ||
                fieldText(entry, "approveStatus") != "approved" ||
                fieldText(entry, "peerProfileId").empty()) {
                continue;
            }
            const std::string key = peerPayableKey(entry);
            const bool held = heldPayables.count(key) > 0;
            OrderedJson row =
                offsetPayableRecord(key, fieldText(entry, "peerProfileId"), fieldText(entry, "peerName"),
                                    fieldText(entry, "costAmount"), held ? "offset" : "unoffset", !held);
            row["projectId"] = fieldText(entry, "projectId");
            row["projectName"] = fieldText(entry, "projectNameSnapshot");
            row["businessDate"] = offsetDayOf(fieldText(entry, "costDate"));
            row["createByName"] = fieldText(entry, "createByName");
            payables.push_back(std::move(row));
        }
    }
    seed.projects = std::move(projects);
    seed.payables = std::move(payables);
}

// The board's totals over the rows the filter keeps, as the lists show them.
OrderedJson summaryOf(const OffsetDashboardRouteState &state, const ServiceRequest &request)
{
    ServiceRequest all = request;
    std::erase_if(all.query, [](const std::pair<std::string, std::string> &field) {
        return field.first == "pageNum" || field.first == "pageSize";
    });
    all.query.emplace_back("pageNum", "1");
    all.query.emplace_back("pageSize", "100000");
    const auto rowsOf = [&](bool projects) {
        const OrderedJson body = state.list(projects, all);
        const OrderedJson &data = body.contains("data") ? body["data"] : body;
        return data.value("rows", OrderedJson::array());
    };
    RouteFields::ExactAmountSum projectTotal;
    RouteFields::ExactAmountSum payableTotal;
    const OrderedJson projects = rowsOf(true);
    const OrderedJson payables = rowsOf(false);
    for (const OrderedJson &row : projects) {
        projectTotal.add(row.value("projectAmount", OrderedJson()));
    }
    for (const OrderedJson &row : payables) {
        payableTotal.add(row.value("payableAmount", OrderedJson()));
    }
    RouteFields::ExactAmountSum difference;
    difference.add(projectTotal.text());
    const std::string payable = payableTotal.text();
    difference.add(payable.rfind('-', 0) == 0 ? payable.substr(1) : "-" + payable);
    return ServiceBody::ok({{"projectCount", projects.size()},
                            {"payableCount", payables.size()},
                            {"projectTotalAmount", projectTotal.text()},
                            {"payableTotalAmount", payableTotal.text()},
                            {"diffAmount", difference.text()}});
}

// One source of a recorded offset, as the board showed it then.
OrderedJson offsetItem(const OrderedJson &row)
{
    const bool project = row.contains("projectAmount");
    RouteFields::ExactAmountSum amount;
    amount.add(row.value(project ? "projectAmount" : "payableAmount", OrderedJson()));
    return {{"sourceId", project ? fieldText(row, "projectId") : ""},
            {"sideType", project ? "project" : "payable"},
            {"recordKey", project ? "" : fieldText(row, "recordKey")},
            {"projectNameSnapshot", fieldText(row, "projectName")},
            {"peerName", fieldText(row, "peerName")},
            {"sourceAmount", amount.text()},
            {"offsetAmount", amount.text()}};
}

// The offsets recorded when the demo starts, over the world's rows: 星光舞美's approved, 光影舞台's sent
// back to be sent again (its sources free to offset), 博声音频's waiting for approval.
std::vector<OrderedJson> seededOffsets(const OffsetDashboardRoutesSeed &board)
{
    struct Seeded
    {
        const char *offsetId;
        const char *peerProfileId;
        const char *offsetDate;
        const char *approveStatus;
        const char *remark;
    };
    static const Seeded seeded[] = {{"8101", "7005", "2026-10-25", "approved", ""},
                                    {"8102", "7002", "2026-11-12", "returned", "差额待确认"},
                                    {"8103", "7008", "2026-12-01", "pending", ""}};
    std::vector<OrderedJson> records;
    for (const Seeded &offset : seeded) {
        OrderedJson items = OrderedJson::array();
        RouteFields::ExactAmountSum projectTotal;
        RouteFields::ExactAmountSum payableTotal;
        std::string peerName;
        for (const std::vector<OrderedJson> *rows : {&board.projects, &board.payables}) {
            for (const OrderedJson &row : *rows) {
                if (fieldText(row, "peerProfileId") != offset.peerProfileId) {
                    continue;
                }
                OrderedJson item = offsetItem(row);
                (rows == &board.projects ? projectTotal : payableTotal).add(item["sourceAmount"]);
                peerName = fieldText(row, "peerName");
                items.push_back(std::move(item));
            }
        }
        if (items.empty()) {
            continue;
        }
        const std::string projects = projectTotal.text();
        const std::string payables = payableTotal.text();
        RouteFields::ExactAmountSum difference;
        difference.add(projects);
        difference.add(payables.rfind('-', 0) == 0 ? payables.substr(1) : "-" + payables);
        const bool projectsLarger = difference.text().rfind('-', 0) != 0;
        OrderedJson record = {{"offsetId", offset.offsetId},
                              {"peerProfileId", offset.peerProfileId},
                              {"peerName", peerName},
                              {"offsetDate", offset.offsetDate},
                              {"approveStatus", offset.approveStatus}};
        if (*offset.remark != '\0') {
            record["remark"] = offset.remark;
        }
        record["projectTotalAmount"] = projects;
        record["payableTotalAmount"] = payables;
        record["offsetAmount"] = projectsLarger ? payables : projects;
        record["diffAmount"] = difference.text();
        record["items"] = std::move(items);
        records.push_back(std::move(record));
    }
    return records;
}

// The payables of the av ledger an approved offset holds are paid off, and only those: what the
// tenant owed the peer was set against what the peer owes it, so nothing of it is unpaid and it is
// never paid again. The ledger tells it in its own words (已付清), as 同行看板 tells it 已冲账.
void settleOffsetPayables(const DemoShared &shared, const std::vector<OrderedJson> &records)
{
    if (!shared.avPayables) {
        return;
    }
    std::set<std::string> settled;
    for (const OrderedJson &record : records) {
        if (fieldText(record, "approveStatus") != "approved") {
            continue;
        }
        for (const OrderedJson &item : record.value("items", OrderedJson::array())) {
            if (fieldText(item, "sideType") != "project") {
                settled.insert(fieldText(item, "recordKey"));
            }
        }
    }
    shared.avPayables->change([&settled](PayableRoutesSeed &ledger) {
        for (OrderedJson &payable : ledger.payables) {
            if (settled.count(fieldText(payable, "recordKey")) > 0) {
                payable["paymentStatus"] = "paid";
                payable["paidAmount"] =
                    RouteFields::centsText(RouteFields::centsOf(fieldText(payable, "paymentAmount")));
                payable["unpaidAmount"] = "0.00";
            }
        }
    });
}

// The av tenant's offset dashboard ("同行看板") under 财务 over its own world: the projects it did for
// peers and its payables with peers as they stand, the offsets recorded over them; a factory
// session's menu does not name it.
const DemoRouteRegistration offsetMenuRegistration("offset_dashboard", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        addDemoMenuEntries(
            seed.routers, "/finance", "财务",
            OrderedJson::array({demoMenu("offset-dashboard", "同行看板", "av/offset-dashboard/index")}));
        seed.avOnlyComponents.insert("av/offset-dashboard/index");
    });
});

// The board's routes and its offsets, recorded over the world's rows once every module that keeps
// them (projects, cost entries) and the payable ledger have run, so the ledger shows the payables the
// approved offsets settled from the start.
const DemoRouteRegistration offsetRoutesRegistration(
    "peer_offsets",
    [](DemoContext &context) {
        OffsetDashboardRoutesSeed seed;
        seed.nextId = 8201;
        const std::shared_ptr<OffsetDashboardRouteState> state =
            installOffsetDashboardRoutes(context.service, std::move(seed), context.prefix);
        std::vector<OrderedJson> recorded;
        state->change([&](OffsetDashboardRoutesSeed &board) {
            boardOverTheWorld(*context.shared, board);
            board.records = seededOffsets(board);
            recorded = board.records;
        });
        settleOffsetPayables(*context.shared, recorded);
        const std::weak_ptr<const DemoShared> world = context.shared;
        // Before each answer the board reads the world anew.
        const auto refresh = [state, world]() {
            const std::shared_ptr<const DemoShared> shared = world.lock();
            if (!shared) {
                return;
            }
            state->change([&](OffsetDashboardRoutesSeed &board) { boardOverTheWorld(*shared, board); });
        };
        const std::string base = context.prefix + "/av/offset-dashboard";
        context.service.on("GET", base + "/summary", [state, refresh](const ServiceRequest &request) {
            refresh();
            return ServiceReply(summaryOf(*state, request));
        });
        for (const bool projects : {true, false}) {
            context.service.on("GET", base + (projects ? "/project/list" : "/payable/list"),
                               [state, refresh, projects](const ServiceRequest &request) {
                                   refresh();
                                   return ServiceReply(state->list(projects, request));
                               });
        }
        context.service.on("GET", base + "/records", [state, refresh](const ServiceRequest &request) {
            refresh();
            return ServiceReply(state->records(request));
        });
        context.service.on("POST", base + "/submit", [state, refresh](const ServiceRequest &request) {
            refresh();
            return ServiceReply(state->submit(request.json()));
        });
    },
    DemoRouteStage::Overrides);

} // namespace
