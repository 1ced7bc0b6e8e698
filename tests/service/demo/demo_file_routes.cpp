#include "demo_routes.h"
#include "service/file_routes.h"
#include "service/workflow_routes.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

// The "data" list of a reply's body, empty when it holds none.
OrderedJson dataRows(const ServiceReply &reply)
{
    const OrderedJson body = OrderedJson::parse(reply.body, nullptr, false);
    return body.is_object() && body.contains("data") && body["data"].is_array() ? body["data"]
                                                                                : OrderedJson::array();
}

// The object storage as the real service answers it: uploads are kept and can be listed and
// downloaded again; the files the approvals were seeded with are listed beside them.
const DemoRouteRegistration fileRoutesRegistration("files", [](DemoContext &context) {
    const std::string prefix = context.prefix;
    auto files = installFileRoutes(context.service, FileSeed(), prefix);
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    const std::shared_ptr<DemoShared> shared = context.shared;
    const std::string listPrefix = prefix + "/resource/oss/listByIds/";
    context.service.on(
        "GET", listPrefix + "*", [files, tokens, shared, prefix, listPrefix](const ServiceRequest &request) {
            OrderedJson rows = dataRows(files->listByIds(request.path.substr(listPrefix.size())));
            const std::shared_ptr<WorkflowRoutesState> &workflow =
                tokens->isAv(request) ? shared->avWorkflow : shared->factoryWorkflow;
            if (workflow) {
                for (OrderedJson &row :
                     dataRows(workflow->answer(request, request.path.substr(prefix.size())))) {
                    rows.push_back(std::move(row));
                }
            }
            return ServiceBody::ok(rows);
        });
    // The approvals leave the listing to this module.
    shared->recordKindsServedElsewhere.push_back("/resource/oss/listByIds/");
});

} // namespace
