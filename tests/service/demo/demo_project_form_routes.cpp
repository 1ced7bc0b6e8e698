#include "demo_people.h"
#include "demo_routes.h"

#include "service/project_form_routes.h"
#include "service/sample_names.h"

#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;

// As many clients and peer branches as the generated demo projects name.
constexpr int clientCount = 30;
constexpr int peerCount = 13;

ProjectFormSeed demoProjectFormSeed()
{
    ProjectFormSeed seed;
    for (int i = 0; i < clientCount; ++i) {
        const std::string id = std::to_string(5000 + i);
        const auto index = static_cast<std::size_t>(i);
        seed.invoiceProfiles.push_back({{"profileId", id},
                                        {"invoiceTitle", SampleNames::clientTitle(false, index)},
                                        {"customerShortName", SampleNames::clientShortName(false, index)},
                                        {"taxNo", "91310000MA1K" + std::to_string(100000 + i)}});
        seed.avCustomers.push_back({{"profileId", id},
                                    {"customerShortName", SampleNames::clientShortName(true, index)},
                                    {"companyType", "customer"},
                                    {"status", "enabled"}});
    }
    for (int i = 0; i < peerCount; ++i) {
        seed.avPeers.push_back(
            {{"profileId", std::to_string(7000 + i)},
             {"customerShortName", SampleNames::peerShortName(static_cast<std::size_t>(i))},
             {"companyType", "peer"},
             {"status", "enabled"}});
    }
    return seed;
}

// The choices of both project forms: the factory clients, the av customers and peer branches, and
// the project manager picker's users.
const DemoRouteRegistration projectFormRoutesRegistration("project-forms", [](DemoContext &context) {
    auto state = std::make_shared<ProjectFormRoutesState>(demoProjectFormSeed());
    const std::string &prefix = context.prefix;
    context.service.on("GET", prefix + "/erp/selector/invoice-profile/options",
                       [state](const ServiceRequest &request) { return state->invoiceProfiles(request); });
    context.service.on("GET", prefix + "/av/selector/client-invoice-profile/options",
                       [state](const ServiceRequest &) { return state->avOptions(false); });
    // The peer companies as an option list, the one shape the service sends: the av project form's
    // transport and the av cost entry form both read the list under "data".
    OrderedJson peers = OrderedJson::array();
    for (const OrderedJson &peer : demoProjectFormSeed().avPeers) {
        peers.push_back(peer);
    }
    context.service.on(
        "GET", prefix + "/av/selector/invoice-profile/options", [peers](const ServiceRequest &) {
            return ServiceReply(OrderedJson{{"code", 200}, {"msg", "操作成功"}, {"data", peers}});
        });
    // The pickers' people and departments are the signed-in tenant's.
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    std::shared_ptr<ProjectFormRoutesState> tenants[2];
    for (const bool av : {false, true}) {
        ProjectFormSeed seed;
        seed.users = demoPeople(av).userRows();
        seed.departments = demoPeople(av).departmentTree();
        tenants[av ? 1 : 0] = std::make_shared<ProjectFormRoutesState>(std::move(seed));
    }
    const auto pick = [tokens, factory = tenants[0], av = tenants[1]](const ServiceRequest &request) {
        return tokens->isAv(request) ? av : factory;
    };
    context.service.on("GET", prefix + "/system/selector/user/list",
                       [pick](const ServiceRequest &request) { return pick(request)->users(request); });
    context.service.on("GET", prefix + "/system/selector/dept/tree",
                       [pick](const ServiceRequest &request) { return pick(request)->departments(); });
});

} // namespace
