#include "demo_routes.h"
#include "service/file_routes.h"
#include "service/route_fields.h"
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

bool demoFileNameEndsWith(const std::string &text, const std::string &suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The bytes of a file the approvals were seeded with, made from its name: a one-page PDF, a one-pixel
// picture, or a short text, so that downloading and previewing it work as for an upload.
ServiceReply seededDemoFileBytes(const OrderedJson &file)
{
    const std::string name = RouteFields::fieldText(file, "originalName");
    const std::string suffix = RouteFields::fieldText(file, "fileSuffix");
    const auto is = [&](const char *ending) {
        return suffix == ending || demoFileNameEndsWith(name, ending);
    };
    if (is(".pdf")) {
        static const std::string pdf = "%PDF-1.4\n"
                                       "1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                                       "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                                       "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\n"
                                       "trailer<</Root 1 0 R>>\n%%EOF\n";
        return ServiceReply::raw(pdf, 200, "application/pdf");
    }
    if (is(".jpg") || is(".jpeg") || is(".png")) {
        static const std::string png("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
                                     "\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4"
                                     "\x89\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\xf8\x0f\x04\x00"
                                     "\x09\xfb\x03\xfd\xfb\x5e\x6b\x2b\x00\x00\x00\x00\x49\x45\x4e\x44"
                                     "\xae\x42\x60\x82",
                                     68);
        return ServiceReply::raw(png, 200, "image/png");
    }
    return ServiceReply::raw("演示附件：" + name + "\n", 200, "application/octet-stream");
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
});

} // namespace
