/*
 * Keeps uploaded files in memory and serves them back, so what one route stores the others can
 * list and download. installFileRoutes binds the handlers to one shared state, whose mutex guards
 * the seed, the stored files and the received uploads. An upload appends a file under the next id,
 * and listByIds and download look it up by that id. The address sent with a file comes from urlOf.
 */
#include "file_routes.h"

#include <sstream>

namespace {

using OrderedJson = nlohmann::ordered_json;

std::string trimmed(const std::string &text)
{
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// The service sends its numeric ids as JSON numbers.
OrderedJson idValue(const std::string &id)
{
    if (!id.empty() && id.size() < 19 && id.find_first_not_of("0123456789") == std::string::npos) {
        return std::stoll(id);
    }
    // Nineteen digits can exceed the signed 64-bit maximum 9223372036854775807, where stoll would
    // throw, but still fit an unsigned 64-bit number. Longer, empty or non-digit ids stay text.
    if (id.size() == 19 && id.find_first_not_of("0123456789") == std::string::npos) {
        return std::stoull(id);
    }
    return id;
}

} // namespace

FileRoutesState::FileRoutesState(FileSeed seed)
    : m_seed(std::move(seed))
{}

FileSeed FileRoutesState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

std::optional<StoredFile> FileRoutesState::file(const std::string &ossId) const
{
    std::lock_guard lock(m_mutex);
    for (const StoredFile &file : m_seed.files) {
        if (file.ossId == ossId) {
            return file;
        }
    }
    return std::nullopt;
}

std::vector<ServicePart> FileRoutesState::uploads() const
{
    std::lock_guard lock(m_mutex);
    return m_uploads;
}

// Takes no lock, because upload and listByIds call it while holding m_mutex, which is not
// recursive. A urlSource runs under that lock too, so it must not call a locking member of this
// state. While it is set, urlBase has no effect.
std::string FileRoutesState::urlOf(const StoredFile &file) const
{
    if (m_seed.urlSource) {
        return m_seed.urlSource(file.ossId);
    }
    return m_seed.urlBase + file.ossId + "/" + file.originalName;
}

ServiceReply FileRoutesState::upload(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    const ServicePart *part = nullptr;
    for (const ServicePart &candidate : request.parts) {
        if (candidate.name == "file") {
            part = &candidate;
        }
    }
    if (!part) {
        return ServiceBody::envelope(500, "上传文件不能为空");
    }
    // Recorded before the refusal check, so uploads() also shows refused uploads; a request
    // without a "file" part is not recorded.
    m_uploads.push_back(*part);
    if (m_seed.uploadReply == FileSeed::UploadReply::Refused) {
        return ServiceBody::envelope(500, "存储空间不足");
    }
    StoredFile stored{std::to_string(m_seed.nextId++), part->fileName,
                      part->contentType.empty() ? "application/octet-stream" : part->contentType,
                      part->content};
    // Stored whichever id form the reply uses, so even after MissingId the file can be listed and
    // downloaded.
    m_seed.files.push_back(stored);
    const std::string url = urlOf(stored);
    switch (m_seed.uploadReply) {
    case FileSeed::UploadReply::FileIdOnly:
        return ServiceBody::ok({{"fileId", stored.ossId}, {"url", url}});
    case FileSeed::UploadReply::BareId:
        return ServiceBody::ok(stored.ossId);
    case FileSeed::UploadReply::MissingId:
        return ServiceBody::ok({{"url", url}});
    default:
        break;
    }
    return ServiceBody::ok({{"ossId", stored.ossId}, {"url", url}, {"fileName", stored.originalName}});
}

ServiceReply FileRoutesState::listByIds(const std::string &ids) const
{
    std::lock_guard lock(m_mutex);
    OrderedJson rows = OrderedJson::array();
    std::istringstream stream(ids);
    std::string id;
    // Rows follow the asked ids, not the store: "2, 1" gives file 2, then file 1. A repeated id
    // repeats its row and an unknown one is skipped.
    while (std::getline(stream, id, ',')) {
        id = trimmed(id);
        for (const StoredFile &file : m_seed.files) {
            if (file.ossId == id) {
                rows.push_back({{"ossId", idValue(file.ossId)},
                                {"fileName", file.ossId + "_" + file.originalName},
                                {"originalName", file.originalName},
                                {"fileSize", static_cast<long long>(file.content.size())},
                                {"url", urlOf(file)}});
            }
        }
    }
    return ServiceBody::ok(rows);
}

ServiceReply FileRoutesState::download(const std::string &ossId) const
{
    std::lock_guard lock(m_mutex);
    for (const StoredFile &file : m_seed.files) {
        if (file.ossId == ossId) {
            return ServiceReply::raw(file.content, 200, file.contentType);
        }
    }
    return ServiceBody::envelope(500, "文件数据不存在");
}

std::shared_ptr<FileRoutesState> installFileRoutes(LocalService &service, FileSeed seed,
                                                   const std::string &prefix)
{
    // With neither address given, files point at the download route below: id 5 under "/x" ends in
    // "/x/resource/oss/download/5". The captured pointer does not own the service, which must
    // outlive its use here.
    if (!seed.urlSource && seed.urlBase.empty()) {
        LocalService *own = &service;
        seed.urlSource = [own, prefix](const std::string &ossId) {
            return own->baseAddress() + prefix + "/resource/oss/download/" + ossId;
        };
    }
    auto state = std::make_shared<FileRoutesState>(std::move(seed));
    service.on("POST", prefix + "/resource/oss/upload",
               [state](const ServiceRequest &r) { return state->upload(r); });
    const std::string listPrefix = prefix + "/resource/oss/listByIds/";
    service.on("GET", listPrefix + "*", [state, listPrefix](const ServiceRequest &r) {
        return state->listByIds(r.path.substr(listPrefix.size()));
    });
    const std::string downloadPrefix = prefix + "/resource/oss/download/";
    service.on("GET", downloadPrefix + "*", [state, downloadPrefix](const ServiceRequest &r) {
        return state->download(r.path.substr(downloadPrefix.size()));
    });
    return state;
}
