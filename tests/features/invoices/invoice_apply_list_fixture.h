#pragma once

#include "core/json.h"

#include "service/invoice_apply_list_routes.h"
#include "service/invoice_apply_routes.h"

#include <nlohmann/json.hpp>

#include <QtCore/QStringList>

#include <string>
#include <vector>

// One set of invoice applications for the list, its totals, detail and export tests, in both
// domains, as the service stores them (header-only: every test file builds into its own executable).
//
// Factory, in the service's order:
// - "101" project, issuer 11, "approving", two lines ("技术服务费 / 设备款", "special / normal",
//   "advance / final", "6 / 13", "1000.00 / 2500.50") and two projects ("智慧园区一期 / 智慧园区二期");
// - 102 (a number) no_project, issuer 12, "approved", no "items": one flat line ("咨询费", amount 800
//   as a number), no projects;
// - "103" project, issuer 11, "back", one line and one project, a title with reserved characters
//   ("A&B 联合体（上海）100%+#");
// - "104" project, issuer 13 (disabled), "not_submitted", amount "0.10", tax rate "none", the first
//   project of "101" again, created in 2025.
// Av: "201" project, issuer 11, "pending"; "202" no_project, issuer 12, "approved".
namespace InvoiceApplyListFixture {

using OrderedJson = nlohmann::ordered_json;

inline const std::string firstIssuerName = "上海宏图科技有限公司";
inline const std::string secondIssuerName = "苏州宏图智能有限公司";
inline const std::string disabledIssuerName = "停用开票主体";
inline const std::string reservedTitle = "A&B 联合体（上海）100%+#";

inline OrderedJson line(const std::string &item, const std::string &type, const std::string &stage,
                        const std::string &rate, const std::string &amount, const std::string &remark = {})
{
    return {{"invoiceItemMasterId", "71"},
            {"invoiceItem", item},
            {"invoiceAmount", amount},
            {"invoiceType", type},
            {"invoiceStage", stage},
            {"taxRate", rate},
            {"remark", remark}};
}

inline OrderedJson project(const std::string &id, const std::string &name, const std::string &stage,
                           const std::string &receivable)
{
    return {{"projectId", id},
            {"projectNo", "XM-" + id},
            {"projectNameSnapshot", name},
            {"clientNameSnapshot", "上海智联科技有限公司"},
            {"clientPrincipalSnapshot", "赵磊"},
            {"projectManagerNameSnapshot", "陈晨"},
            {"invoiceStatus", stage},
            {"finalReceivableAmount", receivable}};
}

// An application with its first line's keys flat, as the form stores it.
inline OrderedJson application(const OrderedJson &id, const std::string &applyType,
                               const std::string &issuerId, const std::string &issuerName,
                               const std::string &title, const OrderedJson &amount,
                               const std::string &approveStatus, const std::string &createTime,
                               const std::string &creator, const OrderedJson &lineList,
                               const OrderedJson &projectList)
{
    // A braced list of one element arrives as that element, not as a list of it.
    const OrderedJson items = lineList.is_object() ? OrderedJson::array({lineList}) : lineList;
    const OrderedJson projects = projectList.is_object() ? OrderedJson::array({projectList}) : projectList;
    const OrderedJson first = items.empty() ? OrderedJson::object() : items.front();
    OrderedJson record = {{"invoiceApplyId", id},
                          {"billNo", "FP" + JsonText::toStd(JsonText::textOf(id))},
                          {"applyType", applyType},
                          {"profileId", "31"},
                          {"invoiceTitle", title},
                          {"invoiceIssuerId", issuerId},
                          {"invoiceIssuerName", issuerName},
                          {"taxNo", "91310000MA1K00" + JsonText::toStd(JsonText::textOf(id))},
                          {"bankName", "招商银行上海分行"},
                          {"bankAccount", "6214830000000001"},
                          {"phone", "021-55550001"},
                          {"invoiceItem", first.value("invoiceItem", "")},
                          {"invoiceAmount", amount},
                          {"invoiceType", first.value("invoiceType", "")},
                          {"invoiceStage", first.value("invoiceStage", "")},
                          {"taxRate", first.value("taxRate", "")},
                          {"remark", "按合同节点开票"},
                          {"status", "submitted"},
                          {"approveStatus", approveStatus},
                          {"createByName", creator},
                          {"createTime", createTime}};
    if (!projects.empty()) {
        record["projectId"] = projects.front()["projectId"];
        record["relationItems"] = projects;
    }
    if (!items.empty()) {
        record["items"] = items;
    }
    return record;
}

inline std::vector<OrderedJson> issuers()
{
    return {{{"issuerId", 11}, {"issuerName", firstIssuerName}},
            {{"issuerId", "12"}, {"issuerName", secondIssuerName}, {"status", "enabled"}},
            {{"issuerId", "13"}, {"issuerName", disabledIssuerName}, {"status", "disabled"}}};
}

// An application without "items", its one line in the flat keys only.
inline OrderedJson flatLineApplication()
{
    OrderedJson record = application(102, "no_project", "12", secondIssuerName, "苏州云端信息技术有限公司",
                                     800, "approved", "2026-02-10 14:30:00", "李强", {}, {});
    record["invoiceItem"] = "咨询费";
    record["invoiceType"] = "normal";
    record["invoiceStage"] = "all_issued";
    record["taxRate"] = "3";
    return record;
}

inline std::vector<OrderedJson> factoryApplications()
{
    const OrderedJson firstProject = project("501", "智慧园区一期", "advance", "5000.00");
    return {
        application("101", "project", "11", firstIssuerName, "上海智联科技有限公司", "3500.50", "approving",
                    "2026-03-02 09:15:00", "张敏",
                    {line("技术服务费", "special", "advance", "6", "1000.00", "首期"),
                     line("设备款", "normal", "final", "13", "2500.50")},
                    {firstProject, project("502", "智慧园区二期", "final", "3000.00")}),
        flatLineApplication(),
        application("103", "project", "11", firstIssuerName, reservedTitle, "1200.00", "back",
                    "2026-01-20 10:00:00", "王芳", {line("工程款", "special", "middle", "9", "1200.00")},
                    {project("503", "滨江大厦改造", "middle", "2000.00")}),
        application("104", "project", "13", disabledIssuerName, "上海智联科技有限公司", "0.10",
                    "not_submitted", "2025-12-28 16:45:00", "张敏",
                    {line("技术服务费", "not_required", "final", "none", "0.10")}, {firstProject}),
    };
}

inline std::vector<OrderedJson> avApplications()
{
    return {
        application("201", "project", "11", firstIssuerName, "临港物流有限公司", "2000.00", "pending",
                    "2026-03-05 11:00:00", "周洋", {line("仓储服务费", "special", "advance", "6", "2000.00")},
                    {project("601", "临港仓储项目", "advance", "6000.00")}),
        application("202", "no_project", "12", secondIssuerName, "临港物流有限公司", "150.25", "approved",
                    "2026-02-01 08:00:00", "周洋", {line("咨询费", "normal", "all_issued", "3", "150.25")},
                    {}),
    };
}

// Both domains' applications and the issuers (the same in both).
inline InvoiceApplyRoutesSeed seed()
{
    InvoiceApplyRoutesSeed seed;
    seed.factory.applications = factoryApplications();
    seed.factory.issuers = issuers();
    seed.av.applications = avApplications();
    seed.av.issuers = issuers();
    return seed;
}

// The factory list's rows in the service's order, as the list route answers them.
inline const QStringList &factoryIds()
{
    static const QStringList ids{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"),
                                 QStringLiteral("104")};
    return ids;
}

// The totals the summary route computes over all factory applications: issuers in the order they first
// appear; not exact, because "101" relates to two projects.
inline Json factoryTotals()
{
    return {
        {"totalInvoiceAmount", "5500.60"},
        {"projectReceivableAmount", "10000.00"},
        {"unissuedInvoiceAmount", "5299.40"},
        {"unissuedAmountExact", false},
        {"invoiceIssuerSummaries",
         {{{"invoiceIssuerId", "11"}, {"invoiceIssuerName", firstIssuerName}, {"invoiceAmount", "4700.50"}},
          {{"invoiceIssuerId", "12"}, {"invoiceIssuerName", secondIssuerName}, {"invoiceAmount", "800.00"}},
          {{"invoiceIssuerId", "13"},
           {"invoiceIssuerName", disabledIssuerName},
           {"invoiceAmount", "0.10"}}}}};
}

// The totals over all av applications: exact, one project each.
inline Json avTotals()
{
    return {
        {"totalInvoiceAmount", "2150.25"},
        {"projectReceivableAmount", "6000.00"},
        {"unissuedInvoiceAmount", "4000.00"},
        {"unissuedAmountExact", true},
        {"invoiceIssuerSummaries",
         {{{"invoiceIssuerId", "11"}, {"invoiceIssuerName", firstIssuerName}, {"invoiceAmount", "2000.00"}},
          {{"invoiceIssuerId", "12"},
           {"invoiceIssuerName", secondIssuerName},
           {"invoiceAmount", "150.25"}}}}};
}

// A list body of the stored applications with these ids (of either domain), for tests that answer the
// list API's reads themselves: the rows as the list route makes them.
inline Json listBody(const QStringList &ids, qint64 total)
{
    Json rows = Json::array();
    std::vector<OrderedJson> all = factoryApplications();
    for (const OrderedJson &record : avApplications()) {
        all.push_back(record);
    }
    for (const QString &id : ids) {
        for (const OrderedJson &record : all) {
            if (JsonText::textOf(record["invoiceApplyId"]) == id) {
                rows.push_back(InvoiceApplyListRouteState::rowOf(record));
            }
        }
    }
    return {{"code", 200}, {"msg", "查询成功"}, {"rows", rows}, {"total", total}};
}

// A summary body of these totals.
inline Json summaryBody(const Json &totals)
{
    return {{"code", 200}, {"msg", "操作成功"}, {"data", totals}};
}

// The store's routes and the list routes over one store with this seed.
struct InvoiceApplyListRoutes
{
    std::shared_ptr<InvoiceApplyRouteState> store;
    std::shared_ptr<InvoiceApplyListRouteState> list;
};

inline InvoiceApplyListRoutes install(LocalService &service, InvoiceApplyRoutesSeed routesSeed = seed())
{
    InvoiceApplyListRoutes routes;
    routes.store = installInvoiceApplyRoutes(service, std::move(routesSeed));
    routes.list = installInvoiceApplyListRoutes(service, routes.store);
    return routes;
}

} // namespace InvoiceApplyListFixture
