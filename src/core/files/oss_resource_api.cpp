/*
 * Turns a comma-separated id list into one GET and the JSON array of the reply into UploadResult
 * entries. listByIds hands its arguments by value to the fetchEntries coroutine, which encodes the
 * ids, awaits the client and passes the objects of the array to entryFromJson. The coroutine keeps
 * the ApiClient pointer across the await, so the client must outlive the returned task.
 */
#include "core/files/oss_resource_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/net/api_client.h"

namespace {

std::optional<QString> firstText(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const Json &value = Envelope::member(object, key);
        if (!value.is_null()) {
            return JsonText::textOf(value);
        }
    }
    return std::nullopt;
}

QCoro::Task<QList<UploadResult>> fetchEntries(ApiClient *client, QString ids,
                                              std::optional<ManagementDomainScope> scope)
{
    QList<UploadResult> entries;
    const QString segments = encodePathSegmentList(ids);
    if (segments.isEmpty()) {
        co_return entries;
    }
    const ApiResponse response =
        co_await client->get(QStringLiteral("/resource/oss/listByIds/") + segments, {}, std::move(scope));
    if (!response.success) {
        throw ApiException(response.message.isEmpty() ? QStringLiteral("获取附件信息失败") : response.message,
                           std::nullopt, response.code);
    }
    // A successful reply whose data is not an array counts as no entries, not as an error.
    if (!response.data.is_array()) {
        co_return entries;
    }
    for (const Json &element : response.data) {
        if (element.is_object()) {
            entries.append(OssResourceApi::entryFromJson(element));
        }
    }
    co_return entries;
}

} // namespace

OssResourceApi::OssResourceApi(ApiClient &client)
    : m_client(&client)
{}

UploadResult OssResourceApi::entryFromJson(const Json &object)
{
    UploadResult entry;
    // With neither key present ossId is still set, to an empty text, which isPending and
    // uploadedAttachmentIds count as no id.
    entry.ossId = firstText(object, {"ossId", "id"}).value_or(QString());
    entry.name = firstText(object, {"originalName", "fileName"}).value_or(QStringLiteral("附件"));
    bool ok = false;
    // Text that is not a whole number, such as "12 KB", fails the conversion and gives 0, the mark
    // of an unknown size.
    const qint64 size = firstText(object, {"fileSize"}).value_or(QStringLiteral("0")).toLongLong(&ok);
    entry.size = ok ? size : 0;
    entry.url = firstText(object, {"url"});
    entry.status = UploadStatus::success;
    entry.progress = 0.0;
    return entry;
}

QCoro::Task<QList<UploadResult>>
OssResourceApi::listByIds(QString ids, std::optional<ManagementDomainScope> managementScope) const
{
    return fetchEntries(m_client, std::move(ids), std::move(managementScope));
}
