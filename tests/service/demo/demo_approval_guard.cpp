#include "demo_routes.h"

#include "service/route_fields.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Where each kind of record that goes through approval is written, below "/erp" and "/av": a change
// is a PUT of the path (or a save of it naming the record), a delete a DELETE of the path and the ids.
struct GuardedRecords
{
    const char *businessKey;
    const char *path;
};

constexpr GuardedRecords guardedRecords[] = {
    {"project", "/project"},
    {"project_cost_entry", "/project/cost-entry"},
    {"project_payment", "/project/payment"},
    {"admin_payment", "/admin/payment"},
    {"project_settlement", "/project/settlement"},
    {"reimbursement", "/reimbursement"},
    {"invoice_apply", "/finance/invoice"},
    {"production_report", "/production/report"},
    {"material_issue", "/production/material-issue"},
};

std::vector<std::string> idsIn(const std::string &text)
{
    std::vector<std::string> ids;
    std::istringstream stream(text);
    std::string id;
    while (std::getline(stream, id, ',')) {
        id = RouteFields::trimmed(id);
        if (!id.empty()) {
            ids.push_back(id);
        }
    }
    return ids;
}

// The records a write names and whether it deletes them; none for a request that writes no record
// of the kind (a read, another path, a new record).
std::optional<std::pair<std::vector<std::string>, bool>>
writtenRecords(const ServiceRequest &request, const std::string &base, const std::string &idKey)
{
    const std::string &path = request.path;
    if (request.method == "DELETE" && path.size() > base.size() + 1 && path.starts_with(base + "/") &&
        path.find('/', base.size() + 1) == std::string::npos) {
        return std::pair{idsIn(path.substr(base.size() + 1)), true};
    }
    const bool change = (request.method == "PUT" && (path == base || path == base + "/save")) ||
                        (request.method == "POST" && path == base + "/save");
    if (!change) {
        return std::nullopt;
    }
    const OrderedJson body = OrderedJson::parse(request.body, nullptr, false);
    const std::string id = RouteFields::fieldText(body, idKey.c_str());
    if (id.empty()) {
        return std::nullopt;
    }
    return std::pair{std::vector<std::string>{id}, false};
}

// One rule for every record of every kind: the service refuses to change or delete a record in
// approval or approved, with the same texts whichever kind it is; a draft, a returned and a rejected
// record go on to their routes.
const DemoRouteRegistration approvalGuardRegistration(
    "approval_guard",
    [](DemoContext &context) {
        auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
        const std::weak_ptr<const DemoShared> world = context.shared;
        const std::string prefix = context.prefix;
        context.service.guard(
            [tokens, world, prefix](const ServiceRequest &request) -> std::optional<ServiceReply> {
                if (request.method != "PUT" && request.method != "DELETE" && request.method != "POST") {
                    return std::nullopt;
                }
                const std::shared_ptr<const DemoShared> shared = world.lock();
                if (!shared || !request.path.starts_with(prefix)) {
                    return std::nullopt;
                }
                // The longest path that names the request's records: "/project/cost-entry" before "/project".
                const GuardedRecords *kind = nullptr;
                std::string base;
                for (const GuardedRecords &guarded : guardedRecords) {
                    for (const char *domain : {"/erp", "/av"}) {
                        const std::string candidate = prefix + domain + guarded.path;
                        if (request.path.starts_with(candidate) && candidate.size() > base.size()) {
                            kind = &guarded;
                            base = candidate;
                        }
                    }
                }
                if (!kind) {
                    return std::nullopt;
                }
                const auto approval = shared->approvalKinds.find(kind->businessKey);
                if (approval == shared->approvalKinds.end() || !approval->second.records) {
                    return std::nullopt;
                }
                const auto written = writtenRecords(request, base, approval->second.idKey);
                if (!written) {
                    return std::nullopt;
                }
                const std::vector<OrderedJson> records = approval->second.records(tokens->isAv(request));
                const bool held =
                    std::any_of(written->first.begin(), written->first.end(), [&](const std::string &id) {
                        return std::any_of(records.begin(), records.end(), [&](const OrderedJson &record) {
                            return RouteFields::hasTrimmedId(record, approval->second.idKey.c_str(), id) &&
                                   RouteFields::isHeldByApproval(record);
                        });
                    });
                if (!held) {
                    return std::nullopt;
                }
                return ServiceReply(ServiceBody::envelope(500, written->second
                                                                   ? RouteFields::heldByApprovalDeleteText
                                                                   : RouteFields::heldByApprovalUpdateText));
            });
    },
    DemoRouteStage::Workflow);

} // namespace
