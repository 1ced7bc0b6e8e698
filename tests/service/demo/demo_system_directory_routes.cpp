// The organisation directory and the dictionaries of each demo tenant: the departments and posts of
// the users and roles module, the tenant's dictionaries (which the app's dictionary reads then come
// from) and formatted notices.
#include "demo_people.h"
#include "demo_routes.h"

#include "service/system_access_routes.h"
#include "service/system_directory_routes.h"

#include <map>
#include <memory>
#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;

// What the tenant's dictionaries are called.
std::string directoryTypeName(const std::string &type)
{
    // Built once, on the first call, and kept for later ones. Keys must match the dictionary's
    // type key exactly.
    static const std::map<std::string, std::string> names{{"sys_notice_type", "通知类型"},
                                                          {"sys_notice_status", "通知状态"},
                                                          {"erp_payment_method", "付款方式"},
                                                          {"erp_admin_fee_type", "综合费用类型"},
                                                          {"erp_employment_type", "用工类型"},
                                                          {"erp_invoice_apply_type", "开票申请类型"},
                                                          {"erp_invoice_stage", "开票阶段"},
                                                          {"erp_invoice_status", "开票状态"},
                                                          {"erp_invoice_type", "发票类型"},
                                                          {"erp_price_work_type", "计价工种"},
                                                          {"erp_project_payment_stage", "项目付款阶段"},
                                                          {"erp_report_scene_type", "报工场景"},
                                                          {"erp_skill_level", "技能等级"},
                                                          {"erp_tax_rate", "税率"},
                                                          {"erp_bill_status", "单据状态"},
                                                          {"erp_approve_status", "审批状态"},
                                                          {"erp_project_status", "项目状态"},
                                                          {"erp_material_operation_type", "出入库类型"},
                                                          {"erp_receipt_status", "回款状态"}};
    const auto found = names.find(type);
    // A type missing from the table is shown under its own key, so a dictionary that a new module
    // brings still gets a usable name without an entry here.
    return found == names.end() ? type : found->second;
}

// Builds the starting data of one tenant. Both tenants receive the same dictionaries; `av` selects
// the company, the people, the newest notice and the author. The notices use the type values 1 to
// 3 and the status values 0 and 1 that are put into the dictionaries here, so the two must be
// changed together.
SystemDirectoryRoutesSeed demoDirectory(const std::map<std::string, OrderedJson> &dictionaries, bool av)
{
    SystemDirectoryRoutesSeed seed;
    // A copy, because the two notice dictionaries are set in it and the caller passes the same map
    // again for the other tenant. Assigning by key replaces a dictionary of that name instead of
    // adding to it.
    std::map<std::string, OrderedJson> all = dictionaries;
    all["sys_notice_type"] = OrderedJson::array(
        {demoDictEntry("通知", "1", 1), demoDictEntry("公告", "2", 2), demoDictEntry("制度", "3", 3)});
    all["sys_notice_status"] =
        OrderedJson::array({demoDictEntry("正常", "0", 1), demoDictEntry("关闭", "1", 2)});
    // Every list class shows somewhere: the notice types and statuses carry their own, the others in turn.
    const std::vector<std::string> classes{"primary", "success", "info", "warning", "danger", "default", ""};
    // These counters run on across all the dictionaries and are not reset per type: `typeId`
    // numbers the types, `code` numbers the entries tenant-wide, and `turn` walks through the list
    // classes.
    long long typeId = 1;
    long long code = 1;
    std::size_t turn = 0;
    // A std::map is walked in key order, so the ids follow the alphabet of the type keys. Adding a
    // dictionary shifts the ids of the types and entries sorted after it.
    for (const auto &[type, entries] : all) {
        const long long id = typeId++;
        // `typeId` is already one past `id` here. The remainder keeps the month between 1 and 9,
        // which is why a fixed "0" in front is enough: id 1 gives 1 + 2 % 9 = 3, so 2026-03-05,
        // and id 8 gives 1 + 9 % 9 = 1, so 2026-01-05.
        seed.dictTypes.push_back(systemDictTypeRecord(
            id, directoryTypeName(type), type, "2026-0" + std::to_string(1 + typeId % 9) + "-05 10:00:00"));
        // The sort position starts again at 1 in each dictionary, unlike the entry code.
        int sort = 1;
        for (const OrderedJson &entry : entries) {
            // A missing label or value becomes an empty string; one that is present but not a
            // string makes value() throw. With seven classes, the eighth entry overall is back at
            // "primary".
            OrderedJson data = systemDictDataRecord(code++, type, entry.value("dictLabel", std::string()),
                                                    entry.value("dictValue", std::string()), sort++,
                                                    classes[turn++ % classes.size()]);
            seed.dictData.push_back(std::move(data));
        }
    }
    // The notices are the tenant's own: its company's stock-taking, its finance staff's rules.
    const DemoTenantPeople &people = demoPeople(av);
    const std::string company = people.company;
    // The signed-in person stands in as the author of the finance notice when nobody belongs to
    // the department searched for below.
    std::string finance = people.signedIn().nickName;
    for (const DemoPerson &person : people.people) {
        // The first match in list order wins, so reordering the people can change the notice's
        // author.
        if (people.departmentName(person.deptId) == "财务部") {
            finance = person.nickName;
            break;
        }
    }
    // The newest notice is the one the message centre shows first among its announcements.
    OrderedJson latest =
        av ? systemNoticeRecord(
                 5, "演出季设备盘点安排", "1", "0",
                 "<p>12 月 20 日起对全部音响、灯光设备进行季度盘点，请各项目按清单归还借出设备。</p>",
                 "演示管理员")
           : systemNoticeRecord(5, "关于 2027 年元旦放假安排的通知", "1", "0",
                                "<p>2027 年 1 月 1 日至 1 月 3 日放假，共 3 天。请各项目部提前安排好值班与"
                                "安全巡检。</p>",
                                "演示管理员");
    // The time is set on the finished record because the helper is given none.
    latest["createTime"] = av ? "2026-12-04 09:00:00" : "2026-12-05 09:00:00";
    // The latest notice leads the list although its id, 5, is the highest. Notice 4 is the one
    // with status "1", so the closed state has an example too.
    seed.notices = {
        std::move(latest),
        systemNoticeRecord(
            1, "系统维护通知", "1", "0",
            "<p>本周六 <b>22:00–24:00</b> 进行系统维护，期间暂停审批。</p><ul><li>请提前提交单据</li>"
            "<li>维护后请重新登录</li></ul>",
            "演示管理员"),
        systemNoticeRecord(2, company + "年终盘点安排", "2", "0",
                           "<h3>盘点安排</h3><p>各项目部于 <span style=\"color:#e6a23c\">12 月 28 "
                           "日</span>前完成库存盘点。</p>",
                           "演示管理员"),
        systemNoticeRecord(3, "报销制度更新", "3", "0", "<p>自 2027 年 1 月起执行新版差旅报销标准。</p>",
                           finance),
        systemNoticeRecord(4, "旧版付款流程停用", "1", "1", "<p>旧版付款审批流程已停用。</p>", "演示管理员"),
    };
    // Far above the notice ids 1 to 5 and the dictionary ids counted up from 1, so that a number
    // taken from here does not meet a seeded one.
    seed.nextId = 8001;
    seed.author = people.signedIn().nickName;
    return seed;
}

// After the feature modules: the dictionaries they brought are the directory's, and the app reads them
// back from it.
const DemoRouteRegistration systemDirectoryRoutesRegistration(
    "system_directory",
    [](DemoContext &context) {
        context.tenant->change([](TenantSeed &seed) {
            addDemoMenuEntries(seed.routers, "/system", "系统管理",
                               OrderedJson::array({demoMenu("dept", "部门管理", "system/dept/index"),
                                                   demoMenu("post", "岗位管理", "system/post/index"),
                                                   demoMenu("dict", "字典管理", "system/dict/index"),
                                                   demoMenu("notice", "通知公告", "system/notice/index")}));
        });
        // Taken once, as a copy, at the Overrides stage: a dictionary added to the tenant after
        // this point does not reach either directory.
        const std::map<std::string, OrderedJson> dictionaries = context.tenant->seed().dictionaries;
        // Each tenant has a state object of its own, built from the same dictionaries, so the two
        // directories can diverge once they are edited.
        auto factory = std::make_shared<SystemDirectoryRouteState>(demoDirectory(dictionaries, false),
                                                                   context.shared->factoryAccess);
        auto av = std::make_shared<SystemDirectoryRouteState>(demoDirectory(dictionaries, true),
                                                              context.shared->avAccess);
        // The shared context holds the same objects as the routes below, not copies, so whoever
        // reads the directory through it sees the edits made over the routes.
        context.shared->factoryDirectory = factory;
        context.shared->avDirectory = av;
        auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
        // The tenant is chosen for each request from its token, not at installation. The lambda
        // holds shared pointers by value, which keeps both states and the token lookup alive after
        // this function returns.
        installSystemDirectoryRoutes(
            context.service,
            [tokens, factory, av](const ServiceRequest &request) {
                return tokens->isAv(request) ? av : factory;
            },
            context.prefix, true);
    },
    DemoRouteStage::Overrides);

} // namespace
