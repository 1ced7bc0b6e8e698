/*
 * Builds the fixed service data, form bodies and list rows that the tests start from. One domain
 * seed is made twice, for the factory side and the AV side, so both begin with the same projects,
 * materials, balances and applications. The body builder repeats the seeded names and prices by
 * hand, so a change to a seeded project or material has to be made in both places. The functions
 * return fresh values, which a test may alter without touching another test's data.
 */
#pragma once

#include "features/material_issues/material_issue_bo.h"

#include "service/material_issue_routes.h"
#include "service/service_reply.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

// Seeds of the material issue routes the API and controller tests share, header-only because every
// test file builds into its own executable.

// Project 12 with two returnable materials; materials 7 (stock 10, safety 2) and 8 (stock 3, safety
// 0); stored applications 5 (an outbound draft) and 6 (an inbound draft) of either domain.
inline MaterialIssueDomainSeed materialIssueDomainSeed()
{
    // Ids and numbers come partly as JSON numbers and partly as text, such as material 7 beside
    // "8" and price 2.5 beside "12", so readers of the seed have to accept both forms.
    MaterialIssueDomainSeed domain;
    domain.projects = {ServiceBody::parse(
        R"({"projectId":12,"projectName":"华东展厅","projectNo":"XM-012","clientName":"华东建设",)"
        R"("clientPrincipal":"李总","projectManagerId":31,"projectManagerName":"王经理"})")};
    // Material 9 is disabled yet has 100 in stock, so a reader that filters by stock instead of
    // status would let it through.
    domain.materials = {
        ServiceBody::parse(
            R"({"materialId":7,"materialName":"钢管","unitName":"根","materialType":"reusable",)"
            R"("standardPrice":2.5,"safeStock":2,"status":"enabled","remark":null,"currentStock":10})"),
        ServiceBody::parse(
            R"({"materialId":"8","materialName":"焊条","unitName":"盒","materialType":"consumable",)"
            R"("standardPrice":"12","safeStock":0,"status":"enabled","currentStock":3})"),
        ServiceBody::parse(
            R"({"materialId":"9","materialName":"停用料","unitName":"个","materialType":"consumable",)"
            R"("standardPrice":1,"safeStock":0,"status":"disabled","currentStock":100})")};
    // Balances are keyed by the project id as text. Material 8 has a fractional balance of 1.5,
    // which lets a test go just over it with 1.6.
    domain.returnable["12"] = {
        ServiceBody::parse(
            R"({"materialId":7,"materialName":"钢管","unitName":"根","materialType":"reusable",)"
            R"("availableReturnQuantity":4,"unitPrice":2.5})"),
        ServiceBody::parse(
            R"({"materialId":"8","materialName":"焊条","unitName":"盒","materialType":"consumable",)"
            R"("availableReturnQuantity":"1.5","unitPrice":"12"})")};
    // The order matters, since tests fetch the outbound application by index 0 and the inbound one
    // by index 1. Application 5 totals 5, from 2 at 2.5. Application 6 is a rejected draft whose
    // line has a balance of 1 of its own, apart from the project's returnable list.
    domain.applications = {
        ServiceBody::parse(
            R"({"issueId":"5","billNo":"CK5","projectId":"12","projectNo":"XM-012","projectNameSnapshot":"华东展厅",)"
            R"("clientNameSnapshot":"华东建设","clientPrincipalSnapshot":"李总","projectManagerId":"31",)"
            R"("projectManagerNameSnapshot":"王经理","operationType":"outbound","deptName":"仓储部",)"
            R"("createBy":"3","createByName":"张三","status":"draft","approveStatus":"not_submitted","remark":"首批",)"
            R"("totalAmount":5,)"
            R"("items":[{"issueItemId":"51","materialId":"7","materialName":"钢管","unitName":"根",)"
            R"("materialType":"reusable","quantity":2,"unitPrice":2.5,"totalAmount":5}]})"),
        ServiceBody::parse(
            R"({"issueId":"6","billNo":"RK6","projectId":"12","projectNo":"XM-012","projectNameSnapshot":"华东展厅",)"
            R"("operationType":"inbound","deptName":"仓储部","createByName":"张三","status":"draft",)"
            R"("approveStatus":"rejected","items":[{"issueItemId":"61","materialId":"8","materialName":"焊条",)"
            R"("unitName":"盒","materialType":"consumable","quantity":1,"unitPrice":12,"totalAmount":12,)"
            R"("availableReturnQuantity":1}]})")};
    return domain;
}

inline MaterialIssueRoutesSeed materialIssueSeed()
{
    MaterialIssueRoutesSeed seed;
    // The seed is built once for each side, so a change to one leaves the other as it was.
    seed.factory = materialIssueDomainSeed();
    seed.av = materialIssueDomainSeed();
    return seed;
}

// An outbound or inbound body for project 12 with a line of each given material ("7:3" is 3 of 7),
// priced as the seed prices it.
inline MaterialIssueBo materialIssueBody(const QString &operationType, const QStringList &lines)
{
    MaterialIssueBo bo;
    bo.projectId = QStringLiteral("12");
    bo.projectNo = QStringLiteral("XM-012");
    bo.projectNameSnapshot = QStringLiteral("华东展厅");
    bo.clientNameSnapshot = QStringLiteral("华东建设");
    bo.clientPrincipalSnapshot = QStringLiteral("李总");
    bo.projectManagerId = QStringLiteral("31");
    bo.projectManagerNameSnapshot = QStringLiteral("王经理");
    bo.operationType = operationType;
    bo.deptName = QStringLiteral("仓储部");
    bo.createByName = QStringLiteral("张三");
    // An entry splits at the colon: "7:3" gives material 7 and quantity 3, priced 2.5, for a total
    // of 7.5.
    for (const QString &entry : lines) {
        const QString materialId = entry.section(QLatin1Char(':'), 0, 0);
        MaterialIssueItemBo item;
        item.materialId = materialId;
        // An id other than 7 takes the name, unit, type and price of material 8, so a line for a
        // third material would need its own case here.
        const bool pipe = materialId == QLatin1String("7");
        item.materialName = pipe ? QStringLiteral("钢管") : QStringLiteral("焊条");
        item.unitName = pipe ? QStringLiteral("根") : QStringLiteral("盒");
        item.materialType = pipe ? QStringLiteral("reusable") : QStringLiteral("consumable");
        item.quantity = Decimal::fromText(entry.section(QLatin1Char(':'), 1, 1));
        item.unitPrice = Decimal::fromText(pipe ? QStringLiteral("2.5") : QStringLiteral("12"));
        item.totalAmount = item.quantity * item.unitPrice;
        bo.items.append(item);
    }
    return bo;
}

// `count` applications numbered from 101 as the list shows them, new ones first: alternating outbound
// and inbound, one day apart from 2026-12-28 back, amounts of 10.5 times their number, in the given
// status and approval status.
inline std::vector<nlohmann::ordered_json>
materialIssueListRows(int count, const std::string &status = "draft",
                      const std::string &approveStatus = "not_submitted")
{
    std::vector<nlohmann::ordered_json> rows;
    for (int index = 0; index < count; ++index) {
        const int id = 101 + index;
        char time[32];
        // Months are treated as 28 days long so that no date has to be checked: index 0 gives
        // 2026-12-28, index 27 gives 2026-12-01 and index 28 gives 2026-11-28. The month stays at
        // 1 or above for up to 336 rows.
        std::snprintf(time, sizeof time, "2026-%02d-%02d 09:30:00", 12 - index / 28, 28 - index % 28);
        // The amount is put together as text from integer arithmetic, which avoids floating-point
        // formatting. For id 101, 101 * 21 / 2 truncates to 1060 and the odd id adds ".50"; id 102
        // gives 1071 and ".00".
        rows.push_back({{"issueId", std::to_string(id)},
                        {"projectNameSnapshot", index % 3 == 0 ? "华东展厅" : "西区仓库"},
                        {"createByName", "张三"},
                        {"operationType", index % 2 == 0 ? "outbound" : "inbound"},
                        {"totalAmount", std::to_string(id * 21 / 2) + (id % 2 ? ".50" : ".00")},
                        {"createTime", time},
                        {"status", status},
                        {"approveStatus", approveStatus},
                        {"items", nlohmann::ordered_json::array()}});
    }
    return rows;
}
