/*
 * Builds the demo's base data, materials and suppliers for a factory tenant and an av tenant, and
 * serves it through one set of routes. At registration the built-in lists are moved into the two
 * shared states, and a selector then picks one of those states for each request by the account
 * behind it. Supplier identities come from the cost-entry seeds, so only tax numbers and notes are
 * kept here. The material lists have a second use: a price lookup by material id reads them
 * directly, not through the states.
 */
#include "demo_routes.h"

#include "service/base_data_routes.h"
#include "service/cost_entry_routes.h"
#include "service/route_fields.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The factory tenant's materials: building stock with its units, prices (some sent as numbers, as
// the service does) and safe stock, one reusable, one retired and one not yet classified. Every
// material the warehouse stocks is among them, so the stock and material-issue forms can pick it.
std::vector<OrderedJson> factoryMaterials()
{
    // Designated initializers must follow the order in which the members are declared, and a
    // member left out keeps its default. Ids must stay unique across both tenants' lists, because
    // demoMaterialPrice merges them into one map.
    return {
        materialStandardRecord(
            15001, "镀锌钢管 DN50",
            {.unitName = "米", .standardPrice = "32.50", .safeStock = "200", .remark = "给排水主管"}),
        materialStandardRecord(15002, "螺纹钢 HRB400",
                               {.unitName = "吨", .standardPrice = 3860, .safeStock = "12.5"}),
        materialStandardRecord(15003, "脚手架扣件",
                               {.unitName = "个",
                                .materialType = "reusable",
                                .standardPrice = "6.80",
                                .safeStock = "1500",
                                .remark = "周转使用"}),
        materialStandardRecord(15004, "普通硅酸盐水泥 P.O42.5",
                               {.unitName = "吨", .standardPrice = "435", .safeStock = "30"}),
        materialStandardRecord(15005, "电焊条 J422",
                               {.unitName = "公斤", .standardPrice = "18.60", .safeStock = "50"}),
        materialStandardRecord(15006, "安全网",
                               {.unitName = "张",
                                .materialType = "reusable",
                                .standardPrice = "120",
                                .safeStock = "0",
                                .status = "disabled",
                                .remark = "旧规格，已停用"}),
        materialStandardRecord(15007, "防水卷材 SBS",
                               {.unitName = "平方米", .standardPrice = "28.75", .safeStock = "300"}),
        materialStandardRecord(15008, "临时照明灯具",
                               {.unitName = "套",
                                .materialType = "",
                                .standardPrice = "95",
                                .safeStock = "10",
                                .status = "",
                                .remark = "待分类"}),
        materialStandardRecord(15009, "C30 商品混凝土",
                               {.unitName = "立方米", .standardPrice = "465.00", .safeStock = "20"}),
        materialStandardRecord(15010, "镀锌角钢 50×5",
                               {.unitName = "米", .standardPrice = "28.00", .safeStock = "100"}),
        materialStandardRecord(15011, "膨胀螺栓 M12",
                               {.unitName = "套", .standardPrice = "3.20", .safeStock = "500"}),
    };
}

// The tenant's suppliers as every module names them (the cost entries and payments on credit pay
// them), with the tax numbers and notes the supplier page keeps.
std::vector<OrderedJson> suppliersOf(const std::vector<OrderedJson> &named,
                                     const std::vector<std::pair<std::string, std::string>> &taxAndRemark)
{
    // The result keeps the order and length of the named list; the pairs only add to it and never
    // create a supplier of their own.
    std::vector<OrderedJson> suppliers;
    for (std::size_t i = 0; i < named.size(); ++i) {
        const OrderedJson &supplier = named[i];
        // Contact, bank and status texts are carried over from the cost-entry record, so a
        // supplier reads the same here as in the modules that pay it.
        SupplierTexts texts{.principalName = RouteFields::fieldText(supplier, "principalName"),
                            .contactPhone = RouteFields::fieldText(supplier, "contactPhone"),
                            .bankName = RouteFields::fieldText(supplier, "bankName"),
                            .bankAccount = RouteFields::fieldText(supplier, "bankAccount"),
                            .status = RouteFields::fieldText(supplier, "status")};
        // Pairs are matched by position, not by id. With five pairs, a sixth supplier at index 5
        // would skip this block and keep the default tax number and remark instead of reading past
        // the end.
        if (i < taxAndRemark.size()) {
            texts.taxNo = taxAndRemark[i].first;
            texts.remark = taxAndRemark[i].second;
        }
        // std::stoll throws if partnerId is empty or does not begin with a number, so each named
        // supplier needs a numeric id.
        suppliers.push_back(supplierRecord(std::stoll(RouteFields::fieldText(supplier, "partnerId")),
                                           RouteFields::fieldText(supplier, "partnerName"), texts));
    }
    return suppliers;
}

std::vector<OrderedJson> factorySuppliers()
{
    // The pairs follow the order of the cost entries' suppliers; inserting or reordering a
    // supplier there shifts these tax numbers and notes onto the wrong names. The notes are text
    // only: "合作暂停" on the fifth does not set its status, which comes from the cost entry.
    return suppliersOf(demoFactoryCostEntries().suppliers, {{"91310104MA1FL1XX01", "钢材主供"},
                                                            {"91320505MA1HXX2002", ""},
                                                            {"91330106MA2KXX3003", "干线运输月结"},
                                                            {"91320106MA1GXX4004", "塔吊、升降机租赁"},
                                                            {"91330212MA2GXX5005", "合作暂停"}});
}

// The av tenant's materials: stage and sound equipment consumables.
std::vector<OrderedJson> avMaterials()
{
    // These ids start at 16001, clear of the factory's 15001 to 15011, so a price lookup needs no
    // tenant.
    return {
        materialStandardRecord(16001, "音频信号线 XLR",
                               {.unitName = "米", .standardPrice = "12.80", .safeStock = "500"}),
        materialStandardRecord(16002, "舞台地毯胶带",
                               {.unitName = "卷", .standardPrice = "26", .safeStock = "40"}),
        materialStandardRecord(16003, "桁架连接件",
                               {.unitName = "套",
                                .materialType = "reusable",
                                .standardPrice = "85.50",
                                .safeStock = "60",
                                .remark = "巡演周转"}),
        materialStandardRecord(16004, "LED 灯珠模组",
                               {.unitName = "个", .standardPrice = 4.2, .safeStock = "2000"}),
        materialStandardRecord(16005, "无线话筒电池",
                               {.unitName = "节",
                                .standardPrice = "3.50",
                                .safeStock = "300",
                                .status = "disabled",
                                .remark = "改用充电电池"}),
        materialStandardRecord(16006, "线阵音箱 LA-12",
                               {.unitName = "只",
                                .materialType = "reusable",
                                .standardPrice = "3000.00",
                                .safeStock = "4",
                                .remark = "巡演借出须按期归还"}),
    };
}

std::vector<OrderedJson> avSuppliers()
{
    // Matched by position as for the factory, here against the av cost entries' suppliers.
    return suppliersOf(demoAvCostEntries().suppliers, {{"91440300MA5EXX6001", "音响设备"},
                                                       {"91440101MA9XX7002", "灯光器材"},
                                                       {"91110105MA0XX8003", "LED 显示屏"}});
}

void takeMaterials(BaseDataRouteState &state, std::vector<OrderedJson> materials,
                   std::vector<OrderedJson> suppliers)
{
    // Only the two lists are replaced; the rest of the seed stays as it is, so data another module
    // puts into the same state survives. The lists are captured by reference and moved out, so the
    // callback must run once, before this function returns.
    state.change([&](BaseDataRoutesSeed &seed) {
        seed.materials = std::move(materials);
        seed.suppliers = std::move(suppliers);
    });
}

// The base-data routes of both tenants, each answered from the tenant that signed in, with the
// material standards and suppliers under 基础设置; the invoice module brings its own base data into
// the same states.
const DemoRouteRegistration baseDataRoutesRegistration("base_data", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        addDemoMenuEntries(seed.routers, "/base", "基础设置",
                           OrderedJson::array({demoMenu("material", "物料标准", "erp/base/material/index"),
                                               demoMenu("supplier", "供应商", "erp/base/supplier/index")}));
    });
    // The shared pointers are copied out of the context because the selector below outlives this
    // call and must own what it uses.
    const std::shared_ptr<BaseDataRouteState> factory = context.shared->factoryBaseData;
    const std::shared_ptr<BaseDataRouteState> av = context.shared->avBaseData;
    // Both states are filled before the routes are installed, so the first request already finds
    // the lists.
    takeMaterials(*factory, factoryMaterials(), factorySuppliers());
    takeMaterials(*av, avMaterials(), avSuppliers());
    // One account lookup is shared by all requests, not made anew for each.
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    installBaseDataRoutes(
        context.service,
        [tokens, factory, av](const ServiceRequest &request) { return tokens->isAv(request) ? av : factory; },
        context.prefix);
});

} // namespace

// Gives a material's standard price whichever tenant it belongs to. It reads the built-in lists,
// so a price changed in the route states does not show here.
std::string demoMaterialPrice(const std::string &materialId, const std::string &otherwise)
{
    // Built on the first call and reused afterwards; initialization of a local static is
    // thread-safe, and the map is const from then on.
    static const std::map<std::string, std::string> prices = [] {
        std::map<std::string, std::string> made;
        for (const auto &materials : {factoryMaterials(), avMaterials()}) {
            for (const OrderedJson &material : materials) {
                // Going through cents gives every price one text form, whether it was listed as
                // the number 3860, as "26" or as "465.00". Were an id in both lists, the av price
                // would win, being written second.
                made[RouteFields::fieldText(material, "materialId")] = RouteFields::centsText(
                    RouteFields::centsOf(RouteFields::fieldText(material, "standardPrice")));
            }
        }
        return made;
    }();
    const auto found = prices.find(materialId);
    // The fallback is returned exactly as passed, without the cents formatting.
    return found == prices.end() ? otherwise : found->second;
}
