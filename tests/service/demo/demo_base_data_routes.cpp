#include "demo_routes.h"

#include "service/base_data_routes.h"

#include <memory>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The factory tenant's materials: building stock with its units, prices (some sent as numbers, as
// the service does) and safe stock, one reusable, one retired and one not yet classified.
std::vector<OrderedJson> factoryMaterials()
{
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
    };
}

std::vector<OrderedJson> factorySuppliers()
{
    return {
        supplierRecord(15101, "上海华联建材有限公司",
                       {.principalName = "张明",
                        .contactPhone = "021-66001234",
                        .bankName = "工商银行上海分行",
                        .bankAccount = "1001202309001234",
                        .taxNo = "91310000MA1FL1XX01",
                        .remark = "钢材主供"}),
        supplierRecord(15102, "恒达五金机电商行",
                       {.principalName = "李强",
                        .contactPhone = "13816601234",
                        .bankName = "建设银行上海分行",
                        .bankAccount = "31050161360000001234",
                        .taxNo = "91310115MA1HXX2002"}),
        supplierRecord(15103, "申江混凝土有限公司",
                       {.principalName = "陈刚",
                        .contactPhone = "021-58881234",
                        .bankName = "农业银行浦东支行",
                        .bankAccount = "03345600040012345",
                        .taxNo = "91310115MA1KXX3003",
                        .remark = "商砼月结"}),
        supplierRecord(15104, "宏远劳保用品厂",
                       {.principalName = "王芳",
                        .contactPhone = "0512-65201234",
                        .status = "disabled",
                        .remark = "合作暂停"}),
        supplierRecord(15105, "东方防水材料有限公司",
                       {.principalName = "赵磊",
                        .contactPhone = "021-64561234",
                        .bankName = "招商银行徐汇支行",
                        .bankAccount = "121909876510001",
                        .taxNo = "91310104MA1GXX5005"}),
    };
}

// The av tenant's materials: stage and sound equipment consumables.
std::vector<OrderedJson> avMaterials()
{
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
    return {
        supplierRecord(16101, "深圳声光科技有限公司",
                       {.principalName = "周敏",
                        .contactPhone = "0755-26601234",
                        .bankName = "招商银行深圳分行",
                        .bankAccount = "755912345610001",
                        .taxNo = "91440300MA5EXX6001",
                        .remark = "灯光器材"}),
        supplierRecord(16102, "广州舞美器材商行",
                       {.principalName = "吴静",
                        .contactPhone = "020-38881234",
                        .bankName = "工商银行天河支行",
                        .bankAccount = "3602000109001234",
                        .taxNo = "91440101MA9XX7002"}),
        supplierRecord(16103, "华南线材批发部",
                       {.principalName = "黄涛", .contactPhone = "13902201234", .status = "disabled"}),
    };
}

void takeMaterials(BaseDataRouteState &state, std::vector<OrderedJson> materials,
                   std::vector<OrderedJson> suppliers)
{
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
    const std::shared_ptr<BaseDataRouteState> factory = context.shared->factoryBaseData;
    const std::shared_ptr<BaseDataRouteState> av = context.shared->avBaseData;
    takeMaterials(*factory, factoryMaterials(), factorySuppliers());
    takeMaterials(*av, avMaterials(), avSuppliers());
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    installBaseDataRoutes(
        context.service,
        [tokens, factory, av](const ServiceRequest &request) { return tokens->isAv(request) ? av : factory; },
        context.prefix);
});

} // namespace
