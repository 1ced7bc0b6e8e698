/*
 * Fetches one stored file by its id and returns its bytes. get() checks the id, binds the session,
 * awaits the request and then tests the reply in order: session still current, error body, content
 * type, presence of bytes.
 */
#include "core/files/desktop_oss_download.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"

#include <QtCore/QPointer>

DesktopOssDownload::DesktopOssDownload(ApiClient *client, QObject *parent)
    : DesktopDownloadClient({}, client, parent)
{}

DesktopOssDownload::~DesktopOssDownload() = default;

QCoro::Task<QByteArray> DesktopOssDownload::get(QString ossId,
                                                std::optional<ManagementDomainScope> managementScope)
{
    QPointer<DesktopOssDownload> self(this);
    // Tested before the session, so a blank id is an ArgumentError even when nobody is signed in.
    if (ossId.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("ossId"), QStringLiteral("请选择文件"), ossId);
    }
    const RequestSessionBinding binding = bindSignedIn(std::move(managementScope));
    HttpRequest request;
    request.method = QStringLiteral("GET");
    request.path = QStringLiteral("/resource/oss/download/") + encodePathSegment(ossId);
    request.headers = {{QStringLiteral("Accept"), QStringLiteral("*/*")},
                       {QStringLiteral("Content-Language"), QStringLiteral("zh_CN")}};
    request.binding = binding;

    const HttpResponse response = co_await send(std::move(request));
    // `self` is null if the object was destroyed during the await, so it must be tested before
    // isCurrent() is called on it.
    if (!self || !self->isCurrent(binding)) {
        throw StateError(QStringLiteral("登录上下文已变化，请重新下载"));
    }
    // Only an object with a "code" is an error body: a stored file may well be JSON itself.
    if (response.body.is_object() && response.body.contains("code")) {
        const Json &message = Envelope::member(response.body, "msg");
        throw StateError(message.is_null() ? QStringLiteral("下载失败") : JsonText::textOf(message));
    }
    const QString contentType =
        Headers::value(response.headers, QStringLiteral("content-type")).value_or(QString()).toLower();
    // Searching instead of comparing lets a value with parameters match, such as "text/html;
    // charset=utf-8".
    if (contentType.contains(QLatin1String("application/json")) ||
        contentType.contains(QLatin1String("text/html"))) {
        throw FormatError(QStringLiteral("下载响应不是文件"));
    }
    // Missing bytes are a failure; a present but empty array is returned as an empty file.
    if (!response.bytes) {
        throw FormatError(QStringLiteral("文件响应异常"));
    }
    co_return *response.bytes;
}
