#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// One file in the service's object storage.
struct StoredFile
{
    std::string ossId;
    std::string originalName;
    std::string contentType = "application/octet-stream";
    std::string content = {};
};

// What the object-storage routes hold and how the upload answers.
struct FileSeed
{
    enum class UploadReply
    {
        // {"ossId","url","fileName"}
        Object,
        // {"fileId","url"} without "ossId"
        FileIdOnly,
        // the id as the bare data text
        BareId,
        // {"url"} only: a reply without any id
        MissingId,
        // {"code":500,"msg":"存储空间不足"}
        Refused,
    };

    std::vector<StoredFile> files;
    UploadReply uploadReply = UploadReply::Object;
    // The address of a stored file is this followed by its id and name; when empty, the service's own
    // download route.
    std::string urlBase;
    // When set, the address of a stored file instead, read at each reply: a service that serves its
    // files from its own download route knows its address only once it listens.
    std::function<std::string(const std::string &ossId)> urlSource;
    long long nextId = 1790000000000000001;
};

// The stored files and every upload received; changeable while the service runs. Every member locks.
class FileRoutesState final
{
public:
    explicit FileRoutesState(FileSeed seed);

    FileSeed seed() const;
    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    std::optional<StoredFile> file(const std::string &ossId) const;
    // The multipart parts of every upload, in order.
    std::vector<ServicePart> uploads() const;

    ServiceReply upload(const ServiceRequest &request);
    ServiceReply listByIds(const std::string &ids) const;
    ServiceReply download(const std::string &ossId) const;
    std::string urlOf(const StoredFile &file) const;

private:
    mutable std::mutex m_mutex;
    FileSeed m_seed;
    std::vector<ServicePart> m_uploads;
};

// Installs POST "/resource/oss/upload" (multipart field "file"), GET "/resource/oss/listByIds/*" and
// GET "/resource/oss/download/*" at the given prefix.
std::shared_ptr<FileRoutesState> installFileRoutes(LocalService &service, FileSeed seed = {},
                                                   const std::string &prefix = {});
