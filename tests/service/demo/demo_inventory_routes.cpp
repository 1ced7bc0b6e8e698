/*
 * Turns two hand-written tables of materials and stock movements into inventory seeds and installs
 * the stock routes of both demo tenants over them. A table states the stock each material ends
 * with; demoInventorySeed works back from that to an opening stock, then replays the movements
 * forward to fill the ledger rows and the summaries. The registration reads material standards
 * from the base-data states, which must already be in context.shared. addDemoInventoryHistories
 * builds the seeds afresh for the workflow histories, and its row ids match the routes' because
 * numbering depends on the tables alone.
 */
#include "demo_routes.h"

#include "service/base_data_routes.h"
#include "service/inventory_routes.h"
#include "service/project_routes.h"
#include "service/route_fields.h"
#include "service/workflow_routes.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

// A material the tenant holds stock of: its standard (or, for one no longer in the standards, its
// own texts) and the stock it ends the year with.
struct DemoStockMaterial
{
    // Matched against the standards' materialId, and the key by which movements refer to the
    // material.
    std::string id;
    // The stock after the last approved movement, as decimal text; the opening stock is derived
    // from it, so adding a movement changes the opening entry and not this figure.
    std::string target;
    // Used when the tenant's standards do not list the material.
    std::string name = {};
    std::string unit = {};
    std::string price = {};
    // Compared with the final stock to decide whether the summary reports a shortage.
    std::string safe = {};
};

// One stock movement, oldest first in the tables below; a movement with a record keeps the record's
// texts (the approvals read that same record).
struct DemoStockMovement
{
    // Must be one of the same book's materials, since the seed builder looks it up with at(),
    // which throws for an unknown id.
    std::string materialId;
    bool inbound;
    // Written without a sign; the direction comes from the inbound flag.
    std::string quantity;
    // Of the tenant's demo projects; 0 for none.
    long long projectId;
    // One of approved, rejected, pending or not_submitted in these tables; only approved changes
    // the stock.
    std::string approval;
    // The builder does not sort by this text, so a new movement has to be placed at its right
    // position in the table.
    std::string createTime;
    std::string applicant;
    // The record the approvals read, and the workflow instance it is under.
    OrderedJson record = {};
    // Read only when the movement has a record; other submitted rows get an instance id built from
    // the book's prefix.
    std::string instanceId = {};
    // Lines of one bill repeat the number: CK202611-0009 covers both 15010 and 15011.
    std::string refBillNo = {};
};

// One tenant's whole stock story, from which demoInventorySeed derives rows, running stock and
// summaries.
struct DemoStockBook
{
    std::vector<DemoStockMaterial> materials;
    std::vector<DemoStockMovement> movements;
    // Ids are handed out upwards from here, first to the opening entries and then to the
    // movements. They must stay clear of the ids fixed in kept records: the factory rows use 7250
    // to 7281, below 7301, and the av rows start at 9010, above 9001.
    long long firstLedgerId;
    // Joined with the ledger id to form a flow instance id: 1862000000000 and 7261 give
    // 18620000000007261.
    std::string instancePrefix;
};

// The factory tenant: building stock, three materials below their safe stock, and the entry 7301 its
// approvals show as finished.
DemoStockBook factoryStockBook()
{
    // A copy of the sample approvals' own record, so both places show the same texts; at() throws
    // if the sample seed no longer has that path.
    const OrderedJson entry = sampleWorkflowSeed().records.at("/erp/purchase/inventory/7301");
    // The rows are filled by position. The two empty braces before a bill number stand for the
    // record and the instance id, and an empty record is a null JSON value, which the builder
    // reads as no record.
    return {
        {{"15001", "320.00"},
         {"15002", "8.50"},
         {"15003", "2100.00"},
         {"15004", "24.00"},
         {"15005", "65.00"},
         {"15007", "180.00"},
         {"15008", "12.00"},
         {"15009", "42.00"},
         // What the warehouse-out waiting for the demo user's approval issues.
         {"15010", "360.00"},
         {"15011", "1500.00"},
         {"15006", "60.00"}},
        {{"15002", false, "6.00", 1001, "approved", "2026-03-12 10:20:00", "张伟", {}, {}, "CK202603-0002"},
         {"15001", false, "80.00", 1002, "approved", "2026-04-08 14:10:00", "陈杰", {}, {}, "CK202604-0003"},
         {"15004", false, "18.00", 1003, "approved", "2026-05-20 09:40:00", "张伟", {}, {}, "CK202605-0006"},
         {"15001",
          false,
          "260.00",
          1003,
          "approved",
          "2026-06-02 13:30:00",
          "演示管理员",
          {},
          {},
          "CK202606-0005"},
         {"15003", false, "400.00", 1001, "approved", "2026-06-03 16:00:00", "李娜", {}, {}, "CK202606-0007"},
         {"15005", true, "40.00", 0, "approved", "2026-07-15 11:30:00", "陈杰"},
         {"15007", false, "120.00", 1004, "approved", "2026-08-09 15:20:00", "张伟", {}, {}, "CK202608-0004"},
         {"15002", true, "5.00", 0, "rejected", "2026-09-02 10:00:00", "陈杰"},
         {"15003", true, "600.00", 0, "approved", "2026-09-18 09:15:00", "陈杰"},
         {"15009", false, "30.00", 1005, "approved", "2026-10-25 08:50:00", "李娜", {}, {}, "CK202610-0018"},
         {"15008", true, "4.00", 0, "not_submitted", "2026-11-05 17:05:00", "演示管理员"},
         {"15010", false, "100.00", 1007, "approved", "2026-11-20 09:30:00", "陈杰", {}, {}, "CK202611-0009"},
         {"15011", false, "80.00", 1007, "approved", "2026-11-20 09:30:00", "陈杰", {}, {}, "CK202611-0009"},
         {"15003", true, "150.00", 1004, "approved", "2026-11-26 15:00:00", "张伟", {}, {}, "RK202611-0004"},
         {"15009", true, "18.00", 1004, "approved", "2026-11-30 10:30:00", "陈杰", entry,
          "1861000000000007301"},
         {"15001", true, "120.00", 0, "pending", "2026-12-03 09:20:00", "陈杰"},
         {"15010", true, "20.00", 1007, "approved", "2026-12-03 13:20:00", "陈杰", {}, {}, "RK202612-0006"},
         {"15006", false, "40.00", 1004, "approved", "2026-12-05 08:30:00", "张伟", {}, {}, "CK202612-0011"},
         {"15005", false, "6.00", 1004, "approved", "2026-12-05 08:30:00", "张伟", {}, {}, "CK202612-0011"},
         {"15002", false, "2.50", 1006, "approved", "2026-12-05 14:30:00", "张伟", {}, {}, "CK202612-0012"},
         {"15007", true, "60.00", 0, "rejected", "2026-12-07 10:10:00", "陈杰"}},
        7250,
        "1862000000000"};
}

// The av tenant: stage and sound equipment, two materials below their safe stock, the consumption 9001
// its approvals show as copied (of a material since retired), and five projects on the dashboard.
DemoStockBook avStockBook()
{
    // These figures are kept over the computed ones, so they must agree with the table: 16005 ends
    // at 160.00 after 40.00 went out, hence it opens at 200.00 and currentStock is 160 here.
    // Changing the quantity or the target means changing this record too. It has no materialId;
    // the builder adds that from the computed row.
    const OrderedJson consumption = {{"ledgerId", "9001"},
                                     {"operationType", "outbound"},
                                     {"materialName", "无线话筒电池"},
                                     {"materialType", "consumable"},
                                     {"unitName", "节"},
                                     {"quantity", 40},
                                     {"currentStock", 160},
                                     {"unitPrice", demoMaterialPrice("16005", "3.50")},
                                     {"totalAmount", "140.00"},
                                     {"projectId", 2001},
                                     {"projectNameSnapshot", "深圳湾新年音乐会"},
                                     {"status", "completed"},
                                     {"approveStatus", "approved"},
                                     {"createByName", "周敏"},
                                     {"remark", nullptr},
                                     {"createTime", "2026-12-01 16:40:00"}};
    return {
        {{"16001", "820.00"},
         {"16002", "28.00"},
         {"16003", "75.00"},
         {"16004", "1500.00"},
         {"16005", "160.00"},
         {"16006", "6.00"}},
        {{"16001",
          false,
          "200.00",
          2001,
          "approved",
          "2026-03-18 10:00:00",
          "周敏",
          {},
          {},
          "AVCK202603-0001"},
         {"16004",
          false,
          "600.00",
          2002,
          "approved",
          "2026-05-06 15:30:00",
          "吴静",
          {},
          {},
          "AVCK202605-0002"},
         {"16003",
          false,
          "20.00",
          2003,
          "approved",
          "2026-06-21 09:10:00",
          "周敏",
          {},
          {},
          "AVCK202606-0003"},
         {"16002",
          false,
          "30.00",
          2001,
          "approved",
          "2026-08-14 13:20:00",
          "黄涛",
          {},
          {},
          "AVCK202608-0001"},
         {"16001", true, "300.00", 0, "rejected", "2026-09-09 11:45:00", "吴静"},
         {"16002",
          false,
          "10.00",
          2004,
          "approved",
          "2026-09-26 14:00:00",
          "吴静",
          {},
          {},
          "AVCK202609-0001"},
         {"16003", true, "15.00", 0, "approved", "2026-10-02 16:05:00", "周敏"},
         {"16003",
          false,
          "24.00",
          2001,
          "approved",
          "2026-10-20 09:00:00",
          "周敏",
          {},
          {},
          "AVCK202610-0002"},
         {"16003", true, "16.00", 2001, "approved", "2026-11-28 20:00:00", "周敏", {}, {}, "AVRK202611-0002"},
         {"16004",
          false,
          "200.00",
          2005,
          "approved",
          "2026-11-30 15:00:00",
          "周敏",
          {},
          {},
          "AVCK202611-0004"},
         {"16005", false, "40.00", 2001, "approved", "2026-12-01 16:40:00", "周敏", consumption,
          "286100000009001"},
         {"16006", false, "8.00", 2002, "approved", "2026-12-04 10:20:00", "周敏", {}, {}, "AVCK202612-0004"},
         {"16002", true, "12.00", 0, "not_submitted", "2026-12-06 09:50:00", "演示管理员"},
         {"16001", true, "300.00", 0, "pending", "2026-12-07 10:30:00", "吴静"},
         {"16003",
          false,
          "8.00",
          2002,
          "approved",
          "2026-12-09 17:20:00",
          "黄涛",
          {},
          {},
          "AVCK202612-0008"}},
        9010,
        "2862000000000"};
}

// Maps a movement's approval state to the bill status shown beside it. Whatever is not approved,
// not_submitted or rejected, such as pending, counts as submitted.
const char *billStatusOf(const std::string &approval)
{
    if (approval == "approved") {
        return "completed";
    }
    if (approval == "not_submitted") {
        return "draft";
    }
    return approval == "rejected" ? "voided" : "submitted";
}

// A money amount as the service sends it, with two places ("4.2" and 3860 of the standards become "4.20"
// and "3860.00").
std::string moneyText(const std::string &amount)
{
    // Going through whole hundredths gives every price the same two-place form, whatever form the
    // standard holds it in.
    return centsText(centsOf(amount));
}

// The material's texts: its standard, else its own.
OrderedJson standardOf(const DemoStockMaterial &material, const std::vector<OrderedJson> &standards)
{
    // The first matching standard wins and is returned whole, so the material's own texts are not
    // mixed into it.
    const auto standard =
        std::find_if(standards.begin(), standards.end(), [&material](const OrderedJson &record) {
            return hasTrimmedId(record, "materialId", material.id);
        });
    if (standard != standards.end()) {
        return *standard;
    }
    // Uses the standards' key names, so callers read either source alike. Texts a table entry
    // leaves out stay empty here.
    return {{"materialId", material.id},
            {"materialName", material.name},
            {"unitName", material.unit},
            {"standardPrice", material.price},
            {"safeStock", material.safe}};
}

// The ledger, newest first, and the stock it leaves: an opening entry per material at the start of the
// year, then the movements; only approved movements move stock, and each row carries the stock after it.
InventorySeed demoInventorySeed(const DemoStockBook &book, const std::vector<OrderedJson> &standards,
                                const std::vector<OrderedJson> &projects)
{
    // Held in hundredths of a unit, so repeated additions stay exact. The map first holds each
    // opening stock and, after the reset below, the running stock.
    std::map<std::string, long long> stock;
    std::map<std::string, OrderedJson> materials;
    for (const DemoStockMaterial &material : book.materials) {
        materials[material.id] = standardOf(material, standards);
        // Undoes the approved movements from the final stock: inbound is subtracted, outbound
        // added. For 15002, 8.50 plus the issues of 6.00 and 2.50 opens at 17.00; its rejected
        // inbound of 5.00 is ignored.
        long long opening = centsOf(material.target);
        for (const DemoStockMovement &movement : book.movements) {
            if (movement.materialId == material.id && movement.approval == "approved") {
                opening += movement.inbound ? -centsOf(movement.quantity) : centsOf(movement.quantity);
            }
        }
        stock[material.id] = opening;
    }
    // Opening entries go in ahead of the table's movements, so each material has its stock before
    // anything is issued from it.
    std::vector<DemoStockMovement> movements;
    for (const DemoStockMaterial &material : book.materials) {
        movements.push_back({material.id, true, centsText(stock[material.id]), 0, "approved",
                             "2026-01-05 09:00:00", "陈杰", OrderedJson(), std::string(), "期初库存"});
        // The opening entry is itself an approved inbound movement and is replayed below; without
        // this reset the opening stock would count twice.
        stock[material.id] = 0;
    }
    movements.insert(movements.end(), book.movements.begin(), book.movements.end());

    InventorySeed seed;
    long long nextId = book.firstLedgerId;
    for (const DemoStockMovement &movement : movements) {
        const OrderedJson &material = materials.at(movement.materialId);
        const std::string price = moneyText(fieldText(material, "standardPrice"));
        const long long quantity = centsOf(movement.quantity);
        // Runs before the row is built, so currentStock is the stock after the movement. 15002
        // goes 17.00, 11.00, stays 11.00 at the rejected entry, then ends at 8.50.
        if (movement.approval == "approved") {
            stock[movement.materialId] += movement.inbound ? quantity : -quantity;
        }
        // An id is used up even when a kept record replaces it with its own, so the numbers in the
        // ledger can have a gap.
        const std::string id = std::to_string(nextId++);
        // Quantity and price are both in hundredths, so their product is divided by 100 again,
        // with 50 added to round halves up: 2.50 at 3.33 is 250 * 333 = 83250, which gives 833, or
        // 8.33.
        OrderedJson row = {{"ledgerId", id},
                           {"materialId", movement.materialId},
                           {"materialName", fieldText(material, "materialName")},
                           {"unitName", fieldText(material, "unitName")},
                           {"operationType", movement.inbound ? "inbound" : "outbound"},
                           {"refBillNo", movement.refBillNo},
                           {"quantity", movement.quantity},
                           {"currentStock", centsText(stock[movement.materialId])},
                           {"unitPrice", price},
                           {"totalAmount", centsText((quantity * centsOf(price) + 50) / 100)},
                           {"status", billStatusOf(movement.approval)},
                           {"approveStatus", movement.approval},
                           {"createByName", movement.applicant},
                           {"createTime", movement.createTime}};
        if (movement.projectId != 0) {
            const auto project =
                std::find_if(projects.begin(), projects.end(), [&movement](const OrderedJson &p) {
                    return hasTrimmedId(p, "projectId", std::to_string(movement.projectId));
                });
            // A project id that the tenant's list lacks leaves the row without project fields,
            // just like a movement for no project.
            if (project != projects.end()) {
                row["projectId"] = movement.projectId;
                row["projectNo"] = fieldText(*project, "projectNo");
                row["projectNameSnapshot"] = fieldText(*project, "projectName");
                row["clientNameSnapshot"] = fieldText(*project, "clientName");
                row["clientPrincipalSnapshot"] = fieldText(*project, "clientPrincipal");
                row["projectManagerNameSnapshot"] = fieldText(*project, "projectManagerName");
            }
        }
        // An entry not yet submitted has no approval flow, so it carries no instance id; rejected
        // and pending ones do.
        if (movement.approval != "not_submitted") {
            row["flowInstanceId"] = book.instancePrefix + id;
        }
        if (!movement.record.is_null()) {
            // The record the approvals read, kept as it is; the ledger only adds what it lacks.
            OrderedJson kept = movement.record;
            for (auto it = row.begin(); it != row.end(); ++it) {
                if (!kept.contains(it.key())) {
                    kept[it.key()] = it.value();
                }
            }
            // Set after the merge, because the merge has either kept the record's own value or
            // copied in the generated id, and neither need be the instance the table names.
            kept["flowInstanceId"] = movement.instanceId;
            row = std::move(kept);
        }
        // Inserting at the front turns the oldest-first replay into a newest-first ledger.
        seed.ledgers.insert(seed.ledgers.begin(), std::move(row));
    }
    for (const DemoStockMaterial &item : book.materials) {
        const OrderedJson &material = materials.at(item.id);
        const std::string price = moneyText(fieldText(material, "standardPrice"));
        // After the full replay this equals the table's target again.
        const long long current = stock.at(item.id);
        const std::string safe = fieldText(material, "safeStock");
        // Shortage means strictly below the safe stock; a material exactly at it is normal.
        seed.summaries.push_back({{"materialId", item.id},
                                  {"materialName", fieldText(material, "materialName")},
                                  {"unitName", fieldText(material, "unitName")},
                                  {"currentStock", centsText(current)},
                                  {"unitPrice", price},
                                  {"safeStock", safe},
                                  {"stockAmount", centsText((current * centsOf(price) + 50) / 100)},
                                  {"stockStatus", current < centsOf(safe) ? "shortage" : "normal"}});
    }
    // A fixed moment for the seed; the registration clears it again before installing the routes.
    seed.now = "2026-12-16 09:00:00";
    // Leaves room above the seeded rows: new factory entries start at 7350, past both the last
    // generated id 7281 and the kept 7301.
    seed.nextLedgerId = book.firstLedgerId + 100;
    return seed;
}

InventorySeed factoryInventorySeed(const std::vector<OrderedJson> &standards)
{
    return demoInventorySeed(factoryStockBook(), standards, demoFactoryProjects().projects);
}

InventorySeed avInventorySeed(const std::vector<OrderedJson> &standards)
{
    return demoInventorySeed(avStockBook(), standards, demoAvProjects().projects);
}

// Both tenants' stock and ledger under 生产管理 (the av one also its in/out dashboard under 项目),
// over each tenant's material standards, whose page the stock entry form's options follow. The
// approvals read the ledger records these routes keep.
const DemoRouteRegistration inventoryRoutesRegistration("inventory", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        addDemoMenuEntries(
            seed.routers, "/production", "生产管理",
            OrderedJson::array({demoMenu("inventory", "库存管理", "erp/production/inventory/index")}));
        // The menu entry names one component for both tenants, and this maps it to the av tenant's
        // own page.
        seed.avComponents["erp/production/inventory/index"] = "av/production/inventory/index";
        addDemoMenuEntries(seed.routers, "/project", "项目",
                           OrderedJson::array({demoMenu("inventory-dashboard", "出入库看板",
                                                        "av/project/inventory-dashboard/index")}));
        seed.avOnlyComponents.insert("av/project/inventory-dashboard/index");
    });
    // The records are read straight away, so the base-data module has to have filled these two
    // states before this runs.
    const std::shared_ptr<BaseDataRouteState> factoryBase = context.shared->factoryBaseData;
    const std::shared_ptr<BaseDataRouteState> avBase = context.shared->avBaseData;
    InventorySeed factory = factoryInventorySeed(factoryBase->records(BaseDataRouteState::Family::materials));
    // Reads the records anew on each call, so materials edited on the base-data page show up
    // later. The captured pointer keeps the state alive as long as the routes hold this function.
    factory.materialSource = [factoryBase] {
        return factoryBase->records(BaseDataRouteState::Family::materials);
    };
    InventorySeed av = avInventorySeed(avBase->records(BaseDataRouteState::Family::materials));
    av.materialSource = [avBase] { return avBase->records(BaseDataRouteState::Family::materials); };
    // A stock entry or consumption is booked at the moment it is made, for the user signed in.
    for (InventorySeed *seed : {&factory, &av}) {
        seed->now.clear();
        seed->booksMovements = true;
    }
    // The seed is moved into the routes; the returned state is shared so that other modules can
    // reach the same ledger.
    context.shared->factoryInventory =
        installInventoryRoutes(context.service, std::move(factory), context.prefix);
    context.shared->avInventory = installAvInventoryRoutes(context.service, std::move(av), context.prefix);
    // The same path part as in the sample record key /erp/purchase/inventory/7301, marking these
    // records as answered by this module.
    context.shared->recordKindsServedElsewhere.push_back("purchase/inventory/");
});

} // namespace

// Adds the approval histories of one tenant's seeded ledger rows to the workflow seed. It works
// from a freshly built seed, not from the installed routes, so entries made while the demo runs
// are not included.
void addDemoInventoryHistories(WorkflowSeed &seed, bool av)
{
    // The demo's standards as the base-data module starts them; only the rows' ids and texts matter.
    const InventorySeed inventory = av ? avInventorySeed({}) : factoryInventorySeed({});
    // emplace does not overwrite, so a history the seed already holds under the same id stays.
    for (auto &[id, history] : inventoryLedgerHistories(inventory)) {
        seed.histories.emplace(id, std::move(history));
    }
}
