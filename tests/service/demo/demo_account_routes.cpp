#include "demo_routes.h"

#include "service/company_routes.h"
#include "service/profile_routes.h"

namespace {

// The signed-in user's own profile and the company badge of the top bar.
const DemoRouteRegistration accountRoutesRegistration("account", [](DemoContext &context) {
    installCompanyRoutes(context.service, context.prefix);
    ProfileSeed seed;
    seed.user = nlohmann::ordered_json::parse(R"({
        "userId": 1, "tenantId": "000001", "deptId": 103, "userName": "demo", "nickName": "演示管理员",
        "email": "demo@corvane.example", "phonenumber": "13800000000", "sex": "0", "avatar": null,
        "deptName": "项目部", "postName": null})");
    seed.roleGroup = "管理员";
    seed.postGroup = "项目经理";
    installProfileRoutes(context.service, std::move(seed), context.prefix);
});

} // namespace
