#include "demo_routes.h"
#include "service/file_routes.h"
#include "service/route_fields.h"
#include "service/sample_files.h"
#include "service/workflow_routes.h"

#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The "data" list of a reply's body, empty when it holds none.
OrderedJson dataRows(const ServiceReply &reply)
{
    const OrderedJson body = OrderedJson::parse(reply.body, nullptr, false);
    return body.is_object() && body.contains("data") && body["data"].is_array() ? body["data"]
                                                                                : OrderedJson::array();
}

// The bytes of a file the approvals were seeded with, made from its name as the service's own sample
// of its kind, so that downloading and previewing it work as for an upload.
ServiceReply seededDemoFileBytes(const OrderedJson &file)
{
    std::string name = RouteFields::fieldText(file, "originalName");
    const std::string suffix = RouteFields::fieldText(file, "fileSuffix");
    if (!suffix.empty() && (name.size() < suffix.size() ||
                            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)) {
        name += suffix;
    }
    const SampleFile sample = sampleFileNamed(name);
    return ServiceReply::raw(sample.content, 200, sample.contentType);
}

// The object storage as the real service answers it: uploads are kept and can be listed and
// downloaded again; the files the approvals were seeded with are listed beside them. Every listed
// address is the service's own download route, so 下载 and the previews reach this service.
const DemoRouteRegistration fileRoutesRegistration("files", [](DemoContext &context) {
    const std::string prefix = context.prefix;
    LocalService *service = &context.service;
    const std::string publicAddress = context.publicAddress;
    const auto addressOf = [service, prefix, publicAddress](const std::string &ossId) {
        return (publicAddress.empty() ? service->baseAddress() : publicAddress) + prefix +
               "/resource/oss/download/" + ossId;
    };
    FileSeed seed;
    seed.urlSource = addressOf;
    auto files = installFileRoutes(context.service, std::move(seed), prefix);
    context.shared->files = files;
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    const std::shared_ptr<DemoShared> shared = context.shared;
    // The files of the approvals whose ids the list names, as the approvals list them: the signed-in
    // tenant's, and for a download by address without a session either tenant's.
    const auto seededFiles = [tokens, shared](const ServiceRequest &request, const std::string &ids,
                                              bool eitherTenant) {
        const bool av = tokens->isAv(request);
        OrderedJson rows = OrderedJson::array();
        for (const bool tenantAv : {av, !av}) {
            const std::shared_ptr<WorkflowRoutesState> &workflow =
                tenantAv ? shared->avWorkflow : shared->factoryWorkflow;
            if (workflow && rows.empty() && (tenantAv == av || eitherTenant)) {
                rows = dataRows(workflow->answer(request, "/resource/oss/listByIds/" + ids));
            }
        }
        return rows;
    };
    const std::string listPrefix = prefix + "/resource/oss/listByIds/";
    context.service.on("GET", listPrefix + "*",
                       [files, seededFiles, addressOf, listPrefix](const ServiceRequest &request) {
                           const std::string ids = request.path.substr(listPrefix.size());
                           OrderedJson rows = dataRows(files->listByIds(ids));
                           for (OrderedJson &row : seededFiles(request, ids, false)) {
                               row["url"] = addressOf(RouteFields::fieldText(row, "ossId"));
                               rows.push_back(std::move(row));
                           }
                           return ServiceBody::ok(rows);
                       });
    const std::string downloadPrefix = prefix + "/resource/oss/download/";
    context.service.on(
        "GET", downloadPrefix + "*", [files, seededFiles, downloadPrefix](const ServiceRequest &request) {
            const std::string ossId = request.path.substr(downloadPrefix.size());
            if (files->file(ossId)) {
                return files->download(ossId);
            }
            const OrderedJson seeded = seededFiles(request, ossId, true);
            return seeded.empty() ? files->download(ossId) : seededDemoFileBytes(seeded.front());
        });
    // The approvals leave the listing to this module.
    shared->recordKindsServedElsewhere.push_back("/resource/oss/listByIds/");
    shared->recordKindsServedElsewhere.push_back("/resource/oss/download/");
});

} // namespace
