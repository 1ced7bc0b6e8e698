/*
 * Seeds and serves the warehouse-out and warehouse-in applications of the demo world, for the
 * factory tenant and the av tenant alike. Hand-written records become JSON through demoIssueLine
 * and demoIssue, go into one seed, and installMaterialIssueRoutes turns that seed into a state
 * which the hooks registered further down share. A save stamps the time, creates the application
 * and starts the flow built by materialIssueFlow. When an approval ends, the registered settler
 * calls settleMaterialIssue, which books the stock first and rewrites the application's status
 * only if that was not refused.
 */
#include "demo_people.h"
#include "demo_routes.h"

#include "service/inventory_routes.h"
#include "service/material_issue_routes.h"
#include "service/project_routes.h"
#include "service/route_fields.h"
#include "service/workflow_routes.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

// One line of a stored application.
OrderedJson demoIssueLine(const std::string &itemId, const std::string &materialId, const std::string &name,
                          const std::string &type, const std::string &unit, double quantity,
                          const std::string &price, const std::string &amount)
{
    // One price per material in the world: the line is priced at its material's standard.
    const std::string unitPrice = demoMaterialPrice(materialId, price);
    // The written amount is kept only while the written price is the one demoMaterialPrice gives,
    // and nothing checks it then, so a new entry must have amount equal to quantity times price.
    // Otherwise the total is reckoned anew in whole cents: if the price for 15002 came back as
    // "3860.00" where 2 at "4200.00" were written, 2 * 386000 = 772000 cents would replace
    // "8400.00" with the text for 7720.00.
    const std::string total =
        unitPrice == price
            ? amount
            : RouteFields::centsText(std::llround(quantity * double(RouteFields::centsOf(unitPrice))));
    // Price and total stay text, as demoIssue parses "totalAmount" back into a number to add up
    // the lines; text that std::stod cannot read would throw there.
    return {{"issueItemId", itemId},  {"materialId", materialId}, {"materialName", name},
            {"materialType", type},   {"unitName", unit},         {"quantity", quantity},
            {"unitPrice", unitPrice}, {"totalAmount", total},     {"remark", nullptr}};
}

// What a stored application names besides its lines.
struct DemoIssue
{
    // The entries below fill this struct by position, and nearly all fields are strings, so
    // swapping two fields or inserting one in the middle would still compile and put values under
    // the wrong names. The id is also the stem of the line ids: 62111 and 62112 are the lines of
    // 6211.
    std::string id;
    // In the records below CK stands in outbound numbers and RK in inbound ones, with AV in front
    // for the av tenant, followed by the year and month of createTime and a running number.
    std::string billNo;
    // Decides the tenant too: from 2001 on it is an av project, below that a factory one. The
    // default 0 is no usable number, as demoIssue subtracts 1001 from it to get an index.
    int project = 0;
    // Stored as "createByName", which the seeded histories compare with the approver's name, so it
    // must be spelt as the people are named elsewhere.
    std::string applicant;
    // Either "outbound" or "inbound"; materialIssueFlow takes whatever is not "outbound" for a
    // warehouse-in.
    std::string operationType;
    // Written as year-month-day and time with leading zeros, so that comparing the text also
    // compares the moments.
    std::string createTime;
    // Goes together with approveStatus: settleMaterialIssue writes "completed" with "approved",
    // "submitted" with "pending", and "draft" with "not_submitted" or "rejected".
    std::string status;
    // The seeded histories go by this field and not by status: only "approved" gets one, so 6217,
    // which is "completed" but "rejected", gets none.
    std::string approveStatus;
    // Left empty, it is stored as JSON null and not as an empty text.
    std::string remark;
};

// An application of a demo project (numbered from 1001 or 2001, named as the project routes name it
// with its client, principal and manager), its total the sum of its lines.
OrderedJson demoIssue(const DemoIssue &issue, OrderedJson items)
{
    // The tenant is read off the project number, so no entry has to name it, and an application
    // cannot be given a project of the other tenant without turning into that tenant's own.
    const bool av = issue.project >= 2001;
    // Turns the number into a position counted from 0: 1003 gives 2 among the factory projects,
    // 2005 gives 4 among the av ones. A number below 1001 would go negative and become a huge
    // index in the cast.
    const OrderedJson project = demoProject(static_cast<std::size_t>(issue.project - (av ? 2001 : 1001)), av);
    // Each line's total is rounded to whole cents before it is added, so binary fractions cannot
    // pile up over the lines: "4800.00" and "111.60" add 480000 and 11160, which makes 491160. The
    // sum is taken here because the items are moved away in the return below.
    long long cents = 0;
    for (const OrderedJson &item : items) {
        cents += std::llround(std::stod(item.at("totalAmount").get<std::string>()) * 100);
    }
    // Room enough for any long long: at most 17 digits before the point, a sign, the point, the
    // digits after it and the closing zero.
    char total[32];
    // The two-digit padding matters for small remainders: 11105 cents must read "111.05", and
    // without it would read "111.5". The split expects a sum that is not negative, as the
    // remainder would otherwise bring a second minus sign.
    std::snprintf(total, sizeof total, "%lld.%02lld", cents / 100, cents % 100);
    // The names are copied as snapshots when the record is built, so a project renamed later
    // leaves them as they are. The project is const, and reading a missing key of a const JSON
    // object is undefined, so demoProject has to supply all four names read here.
    return {{"issueId", issue.id},
            {"billNo", issue.billNo},
            {"projectId", issue.project},
            {"projectNo", "XM" + std::to_string(issue.project)},
            {"createByName", issue.applicant},
            {"projectNameSnapshot", project["projectName"]},
            {"clientNameSnapshot", project["clientName"]},
            {"clientPrincipalSnapshot", project["clientPrincipal"]},
            {"projectManagerNameSnapshot", project["projectManagerName"]},
            {"operationType", issue.operationType},
            {"deptName", "仓储部"},
            {"totalAmount", std::string(total)},
            {"createTime", issue.createTime},
            {"status", issue.status},
            {"approveStatus", issue.approveStatus},
            {"remark", issue.remark.empty() ? OrderedJson() : OrderedJson(issue.remark)},
            {"items", std::move(items)}};
}

// The factory warehouse-in returned to its applicant, whose flow the demo approvals hold.
OrderedJson returnedWarehouseIn()
{
    // Written out whole instead of going through demoIssue, so neither its price nor its total
    // follows demoMaterialPrice; 60 * 3.20 = 192.00 has to be kept in step by hand. The 80 that
    // may be returned matches the 80 sets which 6227 took out for the same project 1007.
    return {{"issueId", "6203"},
            {"billNo", "RK202612-0009"},
            {"projectId", 1007},
            {"createByName", "演示管理员"},
            {"projectNameSnapshot", "浦东机场货运站维修"},
            {"clientNameSnapshot", "上海浦东航港物流有限公司"},
            {"clientPrincipalSnapshot", "李海波"},
            {"projectManagerNameSnapshot", "胡斌"},
            {"operationType", "inbound"},
            {"deptName", "仓储部"},
            {"totalAmount", "192.00"},
            {"createTime", "2026-12-06 15:40:00"},
            {"status", "submitted"},
            {"approveStatus", "rejected"},
            {"remark", "退回数量与出库单不符"},
            {"items", OrderedJson::array({{{"materialName", "膨胀螺栓 M12"},
                                           {"materialType", "consumable"},
                                           {"unitName", "套"},
                                           {"quantity", 60},
                                           {"availableReturnQuantity", 80},
                                           {"unitPrice", "3.20"},
                                           {"totalAmount", "192.00"},
                                           {"remark", nullptr}}})}};
}

// The av warehouse-out the demo user approved.
OrderedJson avApprovedWarehouseOut()
{
    // Also written by hand, with 8 * 3000.00 = 24000.00 on both the line and the application. The
    // returned draft 8512 brings back the same 8 of material 16006 from project 2002, so a change
    // of the quantity here concerns that record too.
    return {{"issueId", "8501"},
            {"billNo", "AVCK202612-0004"},
            {"projectId", 2002},
            {"createByName", "周敏"},
            {"projectNameSnapshot", "华影颁奖盛典扩声"},
            {"clientNameSnapshot", "华影传媒"},
            {"clientPrincipalSnapshot", "陈嘉欣"},
            {"projectManagerNameSnapshot", "林晓峰"},
            {"operationType", "outbound"},
            {"deptName", "工程部"},
            {"totalAmount", "24000.00"},
            {"createTime", "2026-12-04 10:20:00"},
            {"status", "completed"},
            {"approveStatus", "approved"},
            {"remark", nullptr},
            {"items", OrderedJson::array({{{"issueItemId", "85011"},
                                           {"materialId", "16006"},
                                           {"materialName", "线阵音箱 LA-12"},
                                           {"materialType", "reusable"},
                                           {"unitName", "只"},
                                           {"quantity", 8},
                                           {"unitPrice", "3000.00"},
                                           {"totalAmount", "24000.00"},
                                           {"remark", "演出结束后回库"}}})}};
}

// The factory tenant: the sample approvals' 6201 (in approval) and 6202 (approved), the returned 6203,
// drafts of both directions never submitted or returned, approved and rejected ones of both
// directions, and one of the year before outside the default range. Every movement of the stock ledger
// to or from a project is one of these (its "refBillNo"); one in approval or a draft has no ledger row
// yet, as the ledger books an application once it is approved.
std::vector<OrderedJson> factoryIssues()
{
    // 6201 and 6202 are taken from this seed and not typed again, so that the list and the sample
    // approvals show the same records. They are looked up with at(), which throws when the key is
    // missing, so a renamed path shows up at start and not as a gap in the list.
    const WorkflowSeed sample = sampleWorkflowSeed();
    // The dated entries run from newest to oldest, by createTime and not by id. A new entry
    // belongs at the place its time gives it, with an id not yet taken and line ids made of that
    // id and the line's position.
    std::vector<OrderedJson> issues{
        demoIssue({"6211", "CK202612-0021", 1003, "演示管理员", "outbound", "2026-12-15 09:40:00", "draft",
                   "not_submitted", "三层吊顶龙骨"},
                  OrderedJson::array({demoIssueLine("62111", "15002", "螺纹钢 HRB400", "consumable", "吨", 2,
                                                    "4200.00", "8400.00"),
                                      demoIssueLine("62112", "15003", "脚手架扣件", "reusable", "个", 200,
                                                    "6.50", "1300.00")})),
        demoIssue({"6212", "RK202612-0012", 1003, "演示管理员", "inbound", "2026-12-14 16:10:00", "draft",
                   "not_submitted", "剩余钢管回库"},
                  OrderedJson::array({demoIssueLine("62121", "15001", "镀锌钢管 DN50", "consumable", "米", 20,
                                                    "32.50", "650.00")})),
        demoIssue({"6213", "CK202612-0019", 1002, "张伟", "outbound", "2026-12-12 11:00:00", "draft",
                   "rejected", "数量超出计划，请核减"},
                  OrderedJson::array({demoIssueLine("62131", "15004", "普通硅酸盐水泥 P.O42.5", "consumable",
                                                    "袋", 120, "32.00", "3840.00")})),
        demoIssue({"6230", "CK202612-0017", 1007, "李娜", "outbound", "2026-12-09 11:00:00", "submitted",
                   "approving", "二层脚手架搭设"},
                  OrderedJson::array({demoIssueLine("62301", "15003", "脚手架扣件", "reusable", "个", 150,
                                                    "6.80", "1020.00")})),
        demoIssue({"6229", "CK202612-0016", 1003, "演示管理员", "outbound", "2026-12-08 16:40:00", "draft",
                   "not_submitted", ""},
                  OrderedJson::array({demoIssueLine("62291", "15005", "电焊条 J422", "consumable", "公斤", 12,
                                                    "18.60", "223.20")})),
        sample.records.at("/erp/production/material-issue/6201"),
        returnedWarehouseIn(),
        demoIssue({"6228", "CK202612-0012", 1006, "张伟", "outbound", "2026-12-05 14:30:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("62281", "15002", "螺纹钢 HRB400", "consumable", "吨",
                                                    2.5, "3860.00", "9650.00")})),
        demoIssue({"6214", "CK202612-0011", 1004, "张伟", "outbound", "2026-12-05 08:30:00", "completed",
                   "approved", ""},
                  OrderedJson::array(
                      {demoIssueLine("62141", "15006", "安全网", "reusable", "张", 40, "120.00", "4800.00"),
                       demoIssueLine("62142", "15005", "电焊条 J422", "consumable", "公斤", 6, "18.60",
                                     "111.60")})),
        sample.records.at("/erp/production/material-issue/6202"),
        demoIssue({"6215", "RK202611-0004", 1004, "张伟", "inbound", "2026-11-26 15:00:00", "completed",
                   "approved", "外墙施工完毕"},
                  OrderedJson::array({demoIssueLine("62151", "15003", "脚手架扣件", "reusable", "个", 150,
                                                    "6.80", "1020.00")})),
        demoIssue({"6227", "CK202611-0009", 1007, "陈杰", "outbound", "2026-11-20 09:30:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("62271", "15010", "镀锌角钢 50×5", "consumable", "米",
                                                    100, "28.00", "2800.00"),
                                      demoIssueLine("62272", "15011", "膨胀螺栓 M12", "consumable", "套", 80,
                                                    "3.20", "256.00")})),
        demoIssue({"6216", "CK202611-0008", 1001, "李娜", "outbound", "2026-11-18 10:20:00", "submitted",
                   "approving", ""},
                  OrderedJson::array({demoIssueLine("62161", "15007", "防水卷材 SBS", "consumable", "卷", 30,
                                                    "96.00", "2880.00")})),
        demoIssue({"6226", "CK202610-0018", 1005, "李娜", "outbound", "2026-10-25 08:50:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("62261", "15009", "C30 商品混凝土", "consumable",
                                                    "立方米", 30, "465.00", "13950.00")})),
        demoIssue({"6225", "CK202610-0014", 1002, "张伟", "outbound", "2026-10-11 13:45:00", "submitted",
                   "approving", ""},
                  OrderedJson::array({demoIssueLine("62251", "15004", "普通硅酸盐水泥 P.O42.5", "consumable",
                                                    "吨", 6, "435.00", "2610.00")})),
        demoIssue({"6217", "CK202610-0013", 1005, "李娜", "outbound", "2026-10-09 14:45:00", "completed",
                   "rejected", "项目暂停"},
                  OrderedJson::array(
                      {demoIssueLine("62171", "15008", "临时照明灯具", "", "套", 12, "85.00", "1020.00")})),
        demoIssue({"6218", "RK202609-0002", 1002, "张伟", "inbound", "2026-09-21 09:00:00", "draft",
                   "not_submitted", ""},
                  OrderedJson::array(
                      {demoIssueLine("62181", "15006", "安全网", "reusable", "张", 10, "45.00", "450.00")})),
        demoIssue({"6224", "CK202608-0004", 1004, "张伟", "outbound", "2026-08-09 15:20:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("62241", "15007", "防水卷材 SBS", "consumable", "平方米",
                                                    120, "28.75", "3450.00")})),
        demoIssue({"6223", "CK202606-0007", 1001, "李娜", "outbound", "2026-06-03 16:00:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("62231", "15003", "脚手架扣件", "reusable", "个", 400,
                                                    "6.80", "2720.00")})),
        demoIssue({"6219", "CK202606-0005", 1003, "演示管理员", "outbound", "2026-06-02 13:30:00",
                   "completed", "approved", ""},
                  OrderedJson::array({demoIssueLine("62191", "15001", "镀锌钢管 DN50", "consumable", "米",
                                                    260, "32.50", "8450.00")})),
        demoIssue({"6222", "CK202605-0006", 1003, "张伟", "outbound", "2026-05-20 09:40:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("62221", "15004", "普通硅酸盐水泥 P.O42.5", "consumable",
                                                    "吨", 18, "435.00", "7830.00")})),
        demoIssue({"6221", "CK202604-0003", 1002, "陈杰", "outbound", "2026-04-08 14:10:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("62211", "15001", "镀锌钢管 DN50", "consumable", "米", 80,
                                                    "32.50", "2600.00")})),
        demoIssue({"6220", "CK202603-0002", 1001, "张伟", "outbound", "2026-03-12 10:20:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("62201", "15002", "螺纹钢 HRB400", "consumable", "吨", 6,
                                                    "3860.00", "23160.00")})),
        demoIssue({"6210", "CK202511-0031", 1001, "李娜", "outbound", "2025-11-20 10:00:00", "completed",
                   "approved", "上一年度"},
                  OrderedJson::array({demoIssueLine("62101", "15005", "电焊条 J422", "consumable", "箱", 4,
                                                    "180.00", "720.00")})),
    };
    return issues;
}

// The av tenant: the approved 8501, drafts of both directions never submitted, a returned draft, ones
// waiting and approved ones of both directions; as in the factory tenant, every project movement of
// the stock ledger is one of these.
std::vector<OrderedJson> avIssues()
{
    // Newest first as in the factory list. The ids run from 8501 to 8526, clear of the factory's
    // 62xx, and the projects are all from 2001 on, which makes demoIssue look the names up among
    // the av projects.
    return {
        demoIssue({"8511", "AVCK202612-0007", 2003, "演示管理员", "outbound", "2026-12-15 10:00:00", "draft",
                   "not_submitted", "跨年晚会舞台"},
                  OrderedJson::array({demoIssueLine("85111", "16001", "音频信号线 XLR", "consumable", "根",
                                                    40, "35.00", "1400.00"),
                                      demoIssueLine("85112", "16003", "桁架连接件", "reusable", "个", 24,
                                                    "60.00", "1440.00")})),
        demoIssue({"8512", "AVRK202612-0003", 2002, "周敏", "inbound", "2026-12-11 18:30:00", "draft",
                   "rejected", "请补充回库照片"},
                  OrderedJson::array({demoIssueLine("85121", "16006", "线阵音箱 LA-12", "reusable", "只", 8,
                                                    "3000.00", "24000.00")})),
        demoIssue({"8524", "AVCK202612-0008", 2002, "黄涛", "outbound", "2026-12-09 17:20:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("85241", "16003", "桁架连接件", "reusable", "套", 8,
                                                    "85.50", "684.00")})),
        demoIssue({"8513", "AVCK202612-0005", 2001, "周敏", "outbound", "2026-12-09 09:15:00", "submitted",
                   "pending", ""},
                  OrderedJson::array({demoIssueLine("85131", "16004", "LED 灯珠模组", "consumable", "组", 50,
                                                    "48.00", "2400.00")})),
        demoIssue({"8523", "AVCK202612-0006", 2005, "周敏", "outbound", "2026-12-08 14:15:00", "submitted",
                   "pending", "跨年晚会音频"},
                  OrderedJson::array({demoIssueLine("85231", "16001", "音频信号线 XLR", "consumable", "米",
                                                    120, "12.80", "1536.00")})),
        avApprovedWarehouseOut(),
        demoIssue({"8526", "AVCK202611-0004", 2005, "周敏", "outbound", "2026-11-30 15:00:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("85261", "16004", "LED 灯珠模组", "consumable", "个", 200,
                                                    "4.20", "840.00")})),
        demoIssue({"8514", "AVRK202611-0002", 2001, "周敏", "inbound", "2026-11-28 20:00:00", "completed",
                   "approved", "演出结束"},
                  OrderedJson::array({demoIssueLine("85141", "16003", "桁架连接件", "reusable", "套", 16,
                                                    "85.50", "1368.00")})),
        demoIssue({"8516", "AVRK202611-0001", 2003, "演示管理员", "inbound", "2026-11-12 17:20:00", "draft",
                   "not_submitted", "彩排后回库"},
                  OrderedJson::array({demoIssueLine("85161", "16003", "桁架连接件", "reusable", "个", 8,
                                                    "60.00", "480.00")})),
        demoIssue({"8522", "AVCK202611-0003", 2004, "吴静", "outbound", "2026-11-12 10:30:00", "submitted",
                   "pending", ""},
                  OrderedJson::array({demoIssueLine("85221", "16004", "LED 灯珠模组", "consumable", "个", 300,
                                                    "4.20", "1260.00")})),
        demoIssue({"8515", "AVCK202611-0001", 2004, "演示管理员", "outbound", "2026-11-03 11:40:00", "draft",
                   "not_submitted", ""},
                  OrderedJson::array({demoIssueLine("85151", "16005", "无线话筒电池", "consumable", "节", 120,
                                                    "4.50", "540.00")})),
        demoIssue({"8521", "AVCK202610-0002", 2001, "周敏", "outbound", "2026-10-20 09:00:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("85211", "16003", "桁架连接件", "reusable", "套", 24,
                                                    "85.50", "2052.00")})),
        demoIssue({"8525", "AVCK202609-0001", 2004, "吴静", "outbound", "2026-09-26 14:00:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("85251", "16002", "舞台地毯胶带", "consumable", "卷", 10,
                                                    "26.00", "260.00")})),
        demoIssue({"8520", "AVCK202608-0001", 2001, "黄涛", "outbound", "2026-08-14 13:20:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("85201", "16002", "舞台地毯胶带", "consumable", "卷", 30,
                                                    "26.00", "780.00")})),
        demoIssue({"8519", "AVCK202606-0003", 2003, "周敏", "outbound", "2026-06-21 09:10:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("85191", "16003", "桁架连接件", "reusable", "套", 20,
                                                    "85.50", "1710.00")})),
        demoIssue({"8518", "AVCK202605-0002", 2002, "吴静", "outbound", "2026-05-06 15:30:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("85181", "16004", "LED 灯珠模组", "consumable", "个", 600,
                                                    "4.20", "2520.00")})),
        demoIssue({"8517", "AVCK202603-0001", 2001, "周敏", "outbound", "2026-03-18 10:00:00", "completed",
                   "approved", ""},
                  OrderedJson::array({demoIssueLine("85171", "16001", "音频信号线 XLR", "consumable", "米",
                                                    200, "12.80", "2560.00")})),
    };
}

// The approval a new application goes into, waiting at the warehouse keeper.
WorkflowFlow materialIssueFlow(bool av, const OrderedJson &issue)
{
    // This one flag picks the flow's code, name and form path, so the three cannot disagree about
    // the direction.
    const bool outbound = RouteFields::fieldText(issue, "operationType") == "outbound";
    // Describes the flow only as far as the application and tenant tell: the instance id, task id,
    // applicant and creation time are not filled here. The seeded histories add them for
    // themselves after the call.
    WorkflowFlow flow;
    // The link back to the application: it is the issue id under which settleMaterialIssue finds
    // the stored record again.
    flow.businessId = RouteFields::fieldText(issue, "issueId");
    flow.flowCode = av ? (outbound ? "av_material_outbound" : "av_material_inbound")
                       : (outbound ? "erp_other_outbound" : "erp_other_inbound");
    flow.flowName = outbound ? "出库申请" : "入库申请";
    // Must stay the same text as the keys used for recordSettlers and approvalKinds in the
    // registration below.
    flow.businessKey = "material_issue";
    flow.type = av ? "material_issue" : "";
    flow.formPath = outbound ? "/warehouse-out/form" : "/warehouse-in/form";
    flow.nodeName = "仓库管理员审批";
    // One fixed keeper for each tenant. Both also appear as applicants in the seeded records,
    // which is why the histories have to check for an approver who would be judging his own
    // application.
    flow.approverName = av ? "黄涛" : "陈杰";
    // Taken from the snapshot in the application, so the card shows the project's name as it was
    // when the application was made.
    const std::string project = RouteFields::fieldText(issue, "projectNameSnapshot");
    // The title joins the flow's name and the project, so 8501 reads "出库申请-华影颁奖盛典扩声". An
    // application without a total gets null on the card in place of an exception.
    flow.card = workflowCard(flow.flowName + "-" + project, "", "", "出入库申请", flow.flowCode,
                             {{"项目名称", project}, {"总金额", issue.value("totalAmount", OrderedJson())}});
    return flow;
}

// The end of an application's approval: approved, its lines move the tenant's stock (an outbound one
// beyond the stock is refused as the service refuses it, "库存不足"); returned, it is a returned draft;
// withdrawn, a draft never submitted (both of these the form edits again); sent again, in approval.
std::optional<std::string> settleMaterialIssue(MaterialIssueRouteState &issues,
                                               const std::shared_ptr<const DemoShared> &world, bool av,
                                               const std::string &issueId, const std::string &approveStatus)
{
    // Works on the application as it was before the settlement; bookIssue gets this same state,
    // still without its "completed" status.
    const std::optional<OrderedJson> issue = issues.application(av, issueId);
    // An unknown id is no refusal: an empty result means that nothing stands against the
    // settlement, and no stock or record has been touched.
    if (!issue) {
        return std::nullopt;
    }
    const bool approved = approveStatus == "approved";
    // Only an approval moves stock; returning, withdrawing and sending again change just the two
    // status fields. Without a world or without the tenant's inventory the booking is left out and
    // the status still changes.
    if (approved && world) {
        const std::shared_ptr<InventoryRouteState> inventory =
            av ? world->avInventory : world->factoryInventory;
        if (inventory) {
            // Booked before the record is changed, so that a refusal leaves the application in
            // approval exactly as it was. Turned round, a refused warehouse-out would already
            // stand as completed while its goods were still in stock.
            if (std::optional<std::string> refusal = inventory->bookIssue(*issue)) {
                return refusal;
            }
        }
    }
    // The stored records are changed in place inside change(), as the application fetched above is
    // not what the routes serve.
    issues.change([&](MaterialIssueRoutesSeed &seed) {
        for (OrderedJson &stored : seed.domain(av).applications) {
            if (RouteFields::hasTrimmedId(stored, "issueId", issueId)) {
                const bool resubmitted = approveStatus == "resubmitted";
                // Approved gives "completed", sent again gives "submitted", and whatever else
                // comes in gives "draft", which opens the form for editing again.
                stored["status"] = approved ? "completed" : resubmitted ? "submitted" : "draft";
                // The last branch catches every value not named before it, so an unfamiliar
                // approveStatus ends as "rejected". For example "cancelled" gives "draft" with
                // "not_submitted", while "rejected" gives "draft" with "rejected".
                stored["approveStatus"] = approved                       ? "approved"
                                          : resubmitted                  ? "pending"
                                          : approveStatus == "cancelled" ? "not_submitted"
                                                                         : "rejected";
            }
        }
    });
    // Reached on success, where the empty result means "no refusal"; a text is returned only from
    // the booking.
    return std::nullopt;
}

// Both tenants' warehouse-out and warehouse-in applications under 生产管理; what a project may return is
// what the tenant's stock ledger says it holds, and the stock pre-check reads the inventory's stock. The
// approvals read the records these routes keep; the selectors and the applicant's profile are other modules'.
const DemoRouteRegistration materialIssueRoutesRegistration("material_issues", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        addDemoMenuEntries(seed.routers, "/production", "生产管理",
                           OrderedJson::array({demoMenu("material-issue", "出入库申请",
                                                        "erp/production/material-issue/index")}));
        // The key has to be the very component path given to demoMenu above, as it maps the
        // factory page to its av counterpart.
        seed.avComponents["erp/production/material-issue/index"] = "av/production/material-issue/index";
    });
    MaterialIssueRoutesSeed seed;
    seed.factory.applications = factoryIssues();
    seed.av.applications = avIssues();
    // What a project may return is what the tenant's stock ledger says it holds, its type the
    // material's own.
    const std::weak_ptr<const DemoShared> tenants = context.shared;
    for (const bool av : {false, true}) {
        // The tenant flag is captured by value, giving each tenant's function its own; the
        // inventory is looked up on each call, so it need not exist yet when this is set up.
        seed.domain(av).holdingsOf = [tenants, av](const std::string &projectId) {
            const std::shared_ptr<const DemoShared> known = tenants.lock();
            const std::shared_ptr<InventoryRouteState> inventory = !known ? nullptr
                                                                   : av   ? known->avInventory
                                                                          : known->factoryInventory;
            // With the world gone or no inventory installed, a project holds nothing that could be
            // returned, and the answer is an empty list and not an error.
            if (!inventory) {
                return std::vector<OrderedJson>();
            }
            // Fetched on each call, so a material whose type was edited in the base data is
            // offered with its new type. A call needs the tenant's base data to be in place as
            // well as its inventory.
            const std::vector<OrderedJson> materials = (av ? known->avBaseData : known->factoryBaseData)
                                                           ->records(BaseDataRouteState::Family::materials);
            std::vector<OrderedJson> holdings = inventory->projectHoldings(projectId);
            for (OrderedJson &held : holdings) {
                for (const OrderedJson &material : materials) {
                    // Ids are matched by hasTrimmedId against the holding's own id. A holding
                    // whose material is not found keeps the type the ledger gave it, and one whose
                    // material has no type is given null.
                    if (RouteFields::hasTrimmedId(material, "materialId",
                                                  RouteFields::fieldText(held, "materialId"))) {
                        held["materialType"] = material.value("materialType", OrderedJson());
                    }
                }
            }
            return holdings;
        };
    }
    // The stock pre-check reckons with the stock the tenant's inventory holds as the request comes.
    const std::shared_ptr<DemoShared> shared = context.shared;
    // Reads the inventory pointer at the time of the call, not now, so the order in which the two
    // modules are set up does not matter. No inventory gives an empty optional, which is different
    // from a stock of zero.
    seed.factory.stockOf = [shared](const std::string &materialId) {
        return shared->factoryInventory ? shared->factoryInventory->stockOf(materialId) : std::nullopt;
    };
    seed.av.stockOf = [shared](const std::string &materialId) {
        return shared->avInventory ? shared->avInventory->stockOf(materialId) : std::nullopt;
    };
    seed.userId = "1";
    seed.userName = demoPeople(false).signedIn().nickName;
    // Holds only until the first save: each create request handled below writes the current moment
    // over it, for both tenants, as they share this one field.
    seed.createTime = "2026-12-16 09:00:00";
    // Starts above 6230, the highest factory id seeded here, and below the av tenant's first,
    // 8501. Raise it when adding factory records that reach this number.
    seed.nextId = 6251;
    MaterialIssueRoutesOptions options;
    options.prefix = context.prefix;
    options.profile = std::nullopt;
    options.installOptions = false;
    // The seed is moved away here, so later changes have to go through the returned state and its
    // change().
    const std::shared_ptr<MaterialIssueRouteState> issues =
        installMaterialIssueRoutes(context.service, std::move(seed), options);
    // Puts the same state into the shared world that the routes work on, so that a reader there
    // sees saved and settled applications and not a copy of the seed.
    context.shared->materialIssues = issues;
    // A new application is stamped with the moment and goes into approval at once.
    for (const bool av : {false, true}) {
        // The tenants save under differently shaped paths: av posts to a "save" path, the factory
        // to the collection itself.
        const std::string path =
            context.prefix + (av ? "/av/production/material-issue/save" : "/erp/production/material-issue");
        installDemoCreateTelling(
            context.service, "POST", path,
            [issues, av](const ServiceRequest &request) {
                // Has to come before create(), so that the new application finds the current
                // moment in the seed and not the one left by the save before it.
                issues->change([](MaterialIssueRoutesSeed &stored) { stored.createTime = demoNow(); });
                return issues->create(av, request);
            },
            [issues, av]() -> std::optional<OrderedJson> {
                // Keeps the whole copy in a local variable, as the reference below points into it;
                // the application handed back is copied out before it goes.
                const MaterialIssueRoutesSeed stored = issues->seed();
                const std::vector<OrderedJson> &applications = stored.domain(av).applications;
                // The list runs from newest to oldest, so the application just saved is expected
                // at the front. An empty list has none to tell of.
                return applications.empty() ? std::nullopt : std::optional(applications.front());
            },
            "issueId",
            [shared, av](const ServiceRequest &request, const OrderedJson &issue) {
                // Starts the approval with the flow built from the stored application and not from
                // the request body, so it has the id and the snapshots in it.
                shared->startFlow(av, materialIssueFlow(av, issue), request);
            },
            [shared, av](const ServiceRequest &request) {
                // Parsed with exceptions turned off: a body that is not JSON gives a discarded
                // value here and does not throw out of the check.
                const OrderedJson body = OrderedJson::parse(request.body, nullptr, false);
                const bool inbound = RouteFields::fieldText(body, "operationType") == "inbound";
                // Asks by the same two names that materialIssueFlow gives as flowName, so the two
                // places must be changed together.
                return shared->refusalToStart(av, inbound ? "入库申请" : "出库申请");
            });
    }
    // An approved application moves the stock the pre-check reads; one returned is a draft again.
    const std::weak_ptr<const DemoShared> world = shared;
    const std::weak_ptr<MaterialIssueRouteState> kept = issues;
    // Held weakly, as this function is stored in the shared world itself: a strong pointer to the
    // world in here would make it keep itself alive.
    shared->recordSettlers["material_issue"] = [kept, world](bool av, const std::string &issueId,
                                                             const std::string &approveStatus) {
        const std::shared_ptr<MaterialIssueRouteState> store = kept.lock();
        // With the store gone there is nothing to settle and so no refusal. With only the world
        // gone, settleMaterialIssue gets null, skips the stock and still writes the status.
        return store ? settleMaterialIssue(*store, world.lock(), av, issueId, approveStatus) : std::nullopt;
    };
    // The part of the path that both tenants' records have in common, without the leading "erp" or
    // "av", so one entry covers the two.
    context.shared->recordKindsServedElsewhere.push_back("production/material-issue/");
    // Names the id field and the applicant's field, then how to read the applications and how to
    // build a flow from one. The builder is the same one a save uses, so listed and newly started
    // approvals agree.
    context.shared->approvalKinds["material_issue"] = {
        "issueId", "createByName",
        [kept](bool av) {
            const std::shared_ptr<MaterialIssueRouteState> store = kept.lock();
            // Read from the state on each call, so applications saved or settled since the start
            // are included.
            return store ? store->seed().domain(av).applications : std::vector<OrderedJson>();
        },
        &materialIssueFlow};
    // Every approved application went through its approval: its detail shows that history (the
    // applicant's submission and the warehouse keeper's consent), not "no records".
    context.shared->seededFlows.push_back([kept](bool av, WorkflowSeed &approvals) {
        const std::shared_ptr<MaterialIssueRouteState> store = kept.lock();
        if (!store) {
            return;
        }
        // A copy of the state, so the list stands still while the approvals are being filled from
        // it.
        const MaterialIssueRoutesSeed stored = store->seed();
        for (const OrderedJson &issue : stored.domain(av).applications) {
            const std::string id = RouteFields::fieldText(issue, "issueId");
            // An application whose history the approvals already hold is passed over, so that a
            // history given by the sample data is not joined or replaced by one made up here.
            if (RouteFields::fieldText(issue, "approveStatus") != "approved" ||
                approvals.histories.count(id) > 0) {
                continue;
            }
            WorkflowFlow flow = materialIssueFlow(av, issue);
            // The application's id is appended as text, which keeps the instance ids apart for as
            // long as the application ids are: 6228 gives "1861000000000006228" and 8526 gives
            // "286100000008526".
            flow.instanceId = (av ? "28610000000" : "186100000000000") + id;
            // A different stem from the instance id, so that a task and its flow never share an id
            // within a tenant.
            flow.taskId = (av ? "28611000000" : "186110000000000") + id;
            flow.applicantName = RouteFields::fieldText(issue, "createByName");
            // No one approves an application of his own: the warehouse keeper's is the demo user's.
            if (flow.approverName == flow.applicantName) {
                // Happens for 6227 and 6221, applied for by 陈杰, and for 8524 and 8520, applied for
                // by 黄涛: each is the keeper materialIssueFlow names for that tenant.
                flow.approverName = demoPeople(av).signedIn().nickName;
            }
            flow.createTime = RouteFields::fieldText(issue, "createTime");
            // The card is a JSON value of its own beside the flow's fields, so the applicant and
            // the time have to be written in both or the two would differ.
            flow.card["initiatorName"] = flow.applicantName;
            flow.card["startTime"] = flow.createTime;
            // Comes last, once the ids, names and times are all filled in, since materialIssueFlow
            // alone leaves the flow incomplete.
            addWorkflowFlow(approvals, flow);
        }
    });
});

} // namespace
