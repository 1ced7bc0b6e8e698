/*
 * Brings up a local HTTP service that answers the expense, file and profile requests, signs a user
 * in against it and makes that client the management client until the world is destroyed. A test
 * starts from the sample seed or hands in its own, and can reach the service's data through the
 * shared route states. The routes are registered before the sign-in, so requests made from then on
 * find their answers.
 */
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

    // Declared first, so it is destroyed last: the client and the service outlive this struct's
    // own hold on the route states below.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<ExpenseApplyRoutesState> routes;
    std::shared_ptr<FileRoutesState> files;

    explicit ExpenseApplyWorld(ExpenseApplyRoutesSeed seed = sample())
    {
        routes = installExpenseApplyRoutes(fixture.service, std::move(seed));
        FileSeed fileSeed;
        fileSeed.files = {{"11", "发票.pdf"}, {"12", "小票.jpg"}};
        files = installFileRoutes(fixture.service, std::move(fileSeed));
        // The nickname has blanks around it while the loans are keyed by the bare name, so a form
        // that takes the reimbursee from the profile has to trim it before the two texts are
        // equal.
        fixture.service.on("GET", "/system/user/profile", [](const ServiceRequest &) -> ServiceReply {
            return ServiceBody::ok(
                {{"user", {{"userId", "1"}, {"userName", "admin"}, {"nickName", " 演示管理员 "}}}});
        });
        fixture.signIn();
        ApiClient::setManagementClientForTesting(fixture.client.get());
    }
    // The client is set through a static call, not kept in this object. Clearing it in the
    // destructor body, before the members go, means the pointer is withdrawn while the client
    // still exists.
    ~ExpenseApplyWorld() { ApiClient::setManagementClientForTesting(nullptr); }

    // Projects 1006 and 1007 with loans for 演示管理员 (150.00 and "0"), a stored application 6602 of
    // project 1006 with two files, the form's dictionaries.
    static ExpenseApplyRoutesSeed sample()
    {
        ExpenseApplyRoutesSeed seed;
        seed.factory.projects = {
            expenseProjectOption(1006, "松江大学城食堂翻新", "上海松江教育后勤有限公司", "孙丽华", "朱红梅"),
            expenseProjectOption(1007, "浦东机场货运站维修", "上海浦东航港物流有限公司", "李海波", "胡斌")};
        // The loans come as a number and as texts, and one of them is a zero, which differs from a
        // loan that is absent.
        seed.factory.loans["1006"]["演示管理员"] = 150.0;
        seed.factory.loans["1006"]["张伟"] = "80.5";
        seed.factory.loans["1007"]["演示管理员"] = "0";
        // The money adds up: 860.5 spent less the loan of 80.50 gives 780.00. The attachment ids
        // 11 and 12 are those of the files the constructor installs.
        seed.factory.records = {{{"reimbursementId", "6602"},
                                 {"reimbursementType", "project"},
                                 {"projectId", 1006},
                                 {"projectNo", "XM1006"},
                                 {"projectNameSnapshot", "松江大学城食堂翻新"},
                                 {"clientNameSnapshot", "上海松江教育后勤有限公司"},
                                 {"clientPrincipalSnapshot", "孙丽华"},
                                 {"projectManagerId", "1106"},
                                 {"projectManagerNameSnapshot", "朱红梅"},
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
        seed.av.projects = {expenseProjectOption(2003, "前海车展舞台搭建", "海岸会展", "黄伟杰", "何文龙")};
        seed.av.loans["2003"]["演示管理员"] = "500.00";
        seed.dictionaries = expenseFormDictionaries();
        // The same moment as the fixed clock of the reimbursement list controllers, so service and
        // page agree on what today is.
        seed.now = "2026-12-19 10:00:00";
        return seed;
    }
};
