#pragma once

#include "core/net/api_client.h"

#include "service/expense_apply_routes.h"
#include "service/file_routes.h"
#include "support/api_fixture.h"

#include <memory>

// The local service with the expense routes of both domains and the object storage, and a signed-in
// factory session.
struct ExpenseApplyWorld
{
    using OrderedJson = nlohmann::ordered_json;

    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<ExpenseApplyRoutesState> routes;
    std::shared_ptr<FileRoutesState> files;

    explicit ExpenseApplyWorld(ExpenseApplyRoutesSeed seed = sample())
    {
        routes = installExpenseApplyRoutes(fixture.service, std::move(seed));
        FileSeed fileSeed;
        fileSeed.files = {{"11", "发票.pdf"}, {"12", "小票.jpg"}};
        files = installFileRoutes(fixture.service, std::move(fileSeed));
        fixture.service.on("GET", "/system/user/profile", [](const ServiceRequest &) -> ServiceReply {
            return ServiceBody::ok(
                {{"user", {{"userId", "1"}, {"userName", "admin"}, {"nickName", " 演示管理员 "}}}});
        });
        fixture.signIn();
        ApiClient::setManagementClientForTesting(fixture.client.get());
    }
    ~ExpenseApplyWorld() { ApiClient::setManagementClientForTesting(nullptr); }

    // Projects 1006 and 1007 with loans for 演示管理员 (150.00 and "0"), a stored application 6602 of
    // project 1006 with two files, the form's dictionaries.
    static ExpenseApplyRoutesSeed sample()
    {
        ExpenseApplyRoutesSeed seed;
        seed.factory.projects = {expenseProjectOption(1006, "项目 1006", "客户公司 5", "负责人 5", "经理 5"),
                                 expenseProjectOption(1007, "项目 1007", "客户公司 6", "负责人 6", "经理 6")};
        seed.factory.loans["1006"]["演示管理员"] = 150.0;
        seed.factory.loans["1006"]["张伟"] = "80.5";
        seed.factory.loans["1007"]["演示管理员"] = "0";
        seed.factory.records = {{{"reimbursementId", "6602"},
                                 {"reimbursementType", "project"},
                                 {"projectId", 1006},
                                 {"projectNo", "XM1006"},
                                 {"projectNameSnapshot", "项目 1006"},
                                 {"clientNameSnapshot", "客户公司 5"},
                                 {"clientPrincipalSnapshot", "负责人 5"},
                                 {"projectManagerId", "1106"},
                                 {"projectManagerNameSnapshot", "经理 5"},
                                 {"reimbursementUserName", " 张伟 "},
                                 {"reimbursementDate", "2026-12-06 18:30:00"},
                                 {"loanAmount", "80.50"},
                                 {"actualExpense", 860.5},
                                 {"reimbursementAmount", "780.00"},
                                 {"invoiceStatus", "issued"},
                                 {"invoiceType", "normal"},
                                 {"taxRate", "3"},
                                 {"attachmentUrl", "11,12"},
                                 {"remark", "现场材料运输费"},
                                 {"status", "submitted"},
                                 {"approveStatus", "rejected"},
                                 {"paymentStatus", "unpaid"}}};
        seed.av.projects = {expenseProjectOption(2003, "项目 2003", "客户公司 2", "负责人 2", "经理 2")};
        seed.av.loans["2003"]["演示管理员"] = "500.00";
        seed.dictionaries = expenseFormDictionaries();
        seed.now = "2026-12-19 10:00:00";
        return seed;
    }
};
