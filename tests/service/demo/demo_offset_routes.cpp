#include "demo_routes.h"

#include "service/offset_dashboard_routes.h"
#include "service/sample_names.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

OrderedJson named(OrderedJson row, const std::string &projectName, const std::string &date)
{
    row["projectName"] = projectName;
    if (row.contains("settlementDate")) {
        row["settlementDate"] = date;
    } else {
        row["businessDate"] = date;
    }
    return row;
}

// The av tenant's peers: two with settled projects and payables still to offset (one whose amounts
// differ), one already offset, a project without peer profile, and recorded offsets in several
// approval states, one returned to be sent again.
OffsetDashboardRoutesSeed avOffsetSeed()
{
    // The peer branches by the short names every module gives them.
    const std::string hongsheng = SampleNames::peerShortName(1);
    const std::string ruisheng = SampleNames::peerShortName(3);
    const std::string xingguang = SampleNames::peerShortName(5);
    OffsetDashboardRoutesSeed seed;
    seed.projects = {
        named(offsetProjectRecord("2201", "7001", hongsheng, "36000.00"), "演出季音响系统集成", "2026-11-18"),
        named(offsetProjectRecord("2202", "7001", hongsheng, "12800.50"), "大剧院灯光改造", "2026-11-26"),
        named(offsetProjectRecord("2203", "7003", ruisheng, "8600"), "跨年晚会舞美搭建", "2026-12-02"),
        named(offsetProjectRecord("2204", "", "散客商演", "4200"), "商场快闪演出", "2026-12-05"),
        named(offsetProjectRecord("2205", "7005", xingguang, "15000", "offset", false), "音乐节返场",
              "2026-10-20"),
    };
    seed.payables = {
        named(offsetPayableRecord("AP-3101", "7001", hongsheng, "36000.00"), "调音台租赁", "2026-11-20"),
        named(offsetPayableRecord("AP-3102", "7001", hongsheng, "12000"), "灯具代采", "2026-11-28"),
        named(offsetPayableRecord("AP-3103", "7003", ruisheng, "8600.00"), "桁架外协", "2026-12-03"),
        named(offsetPayableRecord("AP-3104", "7005", xingguang, "15000", "offset", false), "返场音响外包",
              "2026-10-22"),
    };
    seed.summary = {{"projectCount", 5},
                    {"payableCount", 4},
                    {"projectTotalAmount", "76600.50"},
                    {"payableTotalAmount", "71600.00"},
                    {"diffAmount", "5000.50"}};
    const auto item = [](const std::string &side, const std::string &id, const std::string &name,
                         const std::string &peer, const std::string &amount) {
        return OrderedJson{{"sourceId", side == "project" ? id : ""},
                           {"sideType", side},
                           {"recordKey", side == "payable" ? id : ""},
                           {"projectNameSnapshot", name},
                           {"peerName", peer},
                           {"sourceAmount", amount},
                           {"offsetAmount", amount}};
    };
    seed.records = {
        {{"offsetId", "8101"},
         {"peerProfileId", "7005"},
         {"peerName", xingguang},
         {"offsetDate", "2026-10-25"},
         {"approveStatus", "approved"},
         {"projectTotalAmount", "15000"},
         {"payableTotalAmount", "15000"},
         {"offsetAmount", "15000"},
         {"diffAmount", "0"},
         {"items",
          {item("project", "2205", "音乐节返场", xingguang, "15000"),
           item("payable", "AP-3104", "返场音响外包", xingguang, "15000")}}},
        {{"offsetId", "8102"},
         {"peerProfileId", "7003"},
         {"peerName", ruisheng},
         {"offsetDate", "2026-11-12"},
         {"approveStatus", "returned"},
         {"remark", "差额待确认"},
         {"projectTotalAmount", "5200"},
         {"payableTotalAmount", "5000"},
         {"offsetAmount", "5000"},
         {"diffAmount", "200"},
         {"items",
          {item("project", "2190", "秋季巡演舞台", ruisheng, "5200"),
           item("payable", "AP-3090", "巡演桁架租赁", ruisheng, "5000")}}},
        {{"offsetId", "8103"},
         {"peerProfileId", "7001"},
         {"peerName", hongsheng},
         {"offsetDate", "2026-12-01"},
         {"approveStatus", "pending"},
         {"projectTotalAmount", "9800"},
         {"payableTotalAmount", "9800"},
         {"offsetAmount", "9800"},
         {"diffAmount", "0"},
         {"items",
          {item("project", "2180", "会展中心扩声", hongsheng, "9800"),
           item("payable", "AP-3080", "扩声设备代采", hongsheng, "9800")}}},
    };
    seed.nextId = 8201;
    return seed;
}

// The av tenant's offset dashboard ("同行看板") under 财务, with its peers on both sides; a factory
// session's menu does not name it.
const DemoRouteRegistration offsetRoutesRegistration("offset_dashboard", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        addDemoMenuEntries(
            seed.routers, "/finance", "财务",
            OrderedJson::array({demoMenu("offset-dashboard", "同行看板", "av/offset-dashboard/index")}));
        seed.avOnlyComponents.insert("av/offset-dashboard/index");
    });
    installOffsetDashboardRoutes(context.service, avOffsetSeed(), context.prefix);
});

} // namespace
