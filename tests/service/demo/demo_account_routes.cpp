#include "demo_people.h"
#include "demo_routes.h"

#include "service/company_routes.h"
#include "service/profile_routes.h"
#include "service/service_reply.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

// The signed-in user's profile as 个人中心 reads it: the tenant's own person, company and department.
ProfileSeed profileOf(const DemoTenantPeople &tenant)
{
    const DemoPerson &me = tenant.signedIn();
    ProfileSeed seed;
    seed.user = {{"userId", me.userId},     {"tenantId", tenant.tenantId},
                 {"deptId", me.deptId},     {"userName", me.userName},
                 {"nickName", me.nickName}, {"email", me.email},
                 {"phonenumber", me.phone}, {"sex", "0"},
                 {"avatar", nullptr},       {"deptName", tenant.departmentName(me.deptId)},
                 {"postName", nullptr}};
    seed.roleGroup = "超级管理员";
    seed.postGroup = "项目经理";
    return seed;
}

// The signed-in user's own profile, the user information of the session and the company badge of the
// top bar, all of the tenant that signed in.
const DemoRouteRegistration accountRoutesRegistration("account", [](DemoContext &context) {
    auto companies = installCompanyRoutes(context.service, context.prefix);
    OrderedJson tenants =
        OrderedJson::array({{{"tenantId", "000000"}, {"companyName", "平台管理"}, {"domain", nullptr}}});
    for (const bool av : {false, true}) {
        tenants.push_back({{"tenantId", demoPeople(av).tenantId},
                           {"companyName", demoPeople(av).company},
                           {"domain", nullptr}});
    }
    companies->setReply(CompanyRoutesState::tenantList(std::move(tenants)));

    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    // Installed once for the paths, then answered per tenant.
    installProfileRoutes(context.service, profileOf(demoPeople(false)), context.prefix);
    auto factory = std::make_shared<ProfileRoutesState>(profileOf(demoPeople(false)));
    auto av = std::make_shared<ProfileRoutesState>(profileOf(demoPeople(true)));
    const auto pick = [tokens, factory, av](const ServiceRequest &request) {
        return tokens->isAv(request) ? av : factory;
    };
    const std::string profile = context.prefix + "/system/user/profile";
    context.service.on("GET", profile,
                       [pick](const ServiceRequest &request) { return pick(request)->get(); });
    context.service.on("PUT", profile,
                       [pick](const ServiceRequest &request) { return pick(request)->put(request); });
    context.service.on("POST", profile + "/avatar",
                       [pick](const ServiceRequest &request) { return pick(request)->avatar(request); });

    // The session's user information names the same person, tenant and department.
    auto tenant = context.tenant;
    context.service.on(
        "GET", context.prefix + "/system/user/getInfo",
        [tenant, tokens](const ServiceRequest &request) -> ServiceReply {
            const DemoTenantPeople &people = demoPeople(tokens->isAv(request));
            const DemoPerson &me = people.signedIn();
            OrderedJson info = tenant->seed().userInfo;
            OrderedJson &user = info["user"];
            user["userId"] = me.userId;
            user["tenantId"] = people.tenantId;
            user["userName"] = me.userName;
            user["nickName"] = me.nickName;
            user["phonenumber"] = me.phone;
            user["deptId"] = me.deptId;
            user["dept"] = {{"deptId", me.deptId}, {"deptName", people.departmentName(me.deptId)}};
            return ServiceBody::ok(info);
        });
});

} // namespace
