/*
 * Sends one file as a multipart POST and reads either of two reply shapes into an OssUploadResult.
 * upload settles the name first and then starts the sendUpload coroutine, which owns its path and
 * name but borrows the ApiClient, so the client must outlive the task. A failed envelope or a
 * reply of another shape reaches the awaiting caller as an ApiException.
 */
#include "core/files/oss_upload_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/net/api_client.h"

namespace {

// The text of the first present member; empty when none is.
QString firstUploadText(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const Json &value = Envelope::member(object, key);
        if (!value.is_null()) {
            return JsonText::textOf(value);
        }
    }
    return {};
}

// The name without any folder part, so a local path never travels with the upload.
QString baseName(const QString &name)
{
    // A slash that is absent gives -1, so max picks the later of the two: in "C:\a/b.txt" they
    // stand at 2 and 4, and "b.txt" remains.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : name.mid(cut + 1);
}

QCoro::Task<OssUploadResult> sendUpload(ApiClient *client, QString filePath, QString fileName)
{
    const ApiResponse response = co_await client->postMultipart(QStringLiteral("/resource/oss/upload"),
                                                                filePath, QStringLiteral("file"), fileName);
    if (!response.success) {
        throw ApiException(response.message.isEmpty() ? QStringLiteral("附件上传失败") : response.message,
                           std::nullopt, response.code);
    }
    OssUploadResult result;
    // An object without an id passes here with an empty ossId; uploadPendingAttachments refuses it
    // later.
    if (response.data.is_object()) {
        result.ossId = firstUploadText(response.data, {"ossId", "fileId"});
        result.url = firstUploadText(response.data, {"url"});
        const Json &name = Envelope::member(response.data, "fileName");
        result.fileName = name.is_null() ? fileName : JsonText::textOf(name);
    } else if (response.data.is_string() && !response.data.get_ref<const std::string &>().empty()) {
        result.ossId = JsonText::toQString(response.data.get<std::string>());
        // A bare text is the only value in the reply, so it serves as both id and url.
        result.url = result.ossId;
        result.fileName = fileName;
    } else {
        throw ApiException(QStringLiteral("附件上传返回格式异常"));
    }
    co_return result;
}

} // namespace

OssUploadApi::OssUploadApi(ApiClient &client)
    : m_client(&client)
{}

QCoro::Task<OssUploadResult> OssUploadApi::upload(QString filePath, QString fileName) const
{
    QString name = baseName(fileName);
    // A given name that is empty or ends in a slash leaves nothing, so the name comes from the
    // path.
    if (name.isEmpty()) {
        name = baseName(filePath);
    }
    return sendUpload(m_client, std::move(filePath), std::move(name));
}
