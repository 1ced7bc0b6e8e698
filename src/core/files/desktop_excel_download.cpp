/*
 * Posts an export query to the server and hands back the workbook's bytes once their content has
 * been checked. post() binds the request to the current session, awaits the reply through the base
 * class and then sorts it: a zip with a sheet, a JSON error or neither. downloadDesktopExcelOnce()
 * wraps one such post, so its caller need not own or close the object.
 */
#include "core/files/desktop_excel_download.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/excel_workbook_probe.h"

#include <QtCore/QPointer>

#include <QtCore/QUrl>
#include <exception>
#include <memory>

namespace {

QByteArray queryComponent(const QString &text)
{
    // The space is exempt from percent-encoding so that it can become "+"; a real plus is "%2B" by
    // then, so the two stay apart: "a b+c" gives "a+b%2Bc".
    return QUrl::toPercentEncoding(text, " ").replace(' ', '+');
}

} // namespace

DesktopExcelDownload::DesktopExcelDownload(SessionsReader sessions, ApiClient *client, QObject *parent)
    : DesktopDownloadClient(std::move(sessions), client, parent)
{}

DesktopExcelDownload::~DesktopExcelDownload() = default;

bool DesktopExcelDownload::isZip(const QByteArray &bytes)
{
    return bytes.size() >= 5 && bytes.startsWith(QByteArrayLiteral("PK\x03\x04"));
}

QByteArray DesktopExcelDownload::formEncode(const Json &body)
{
    QByteArrayList pairs;
    if (body.is_object()) {
        for (const auto &[key, value] : body.items()) {
            pairs.append(queryComponent(JsonText::toQString(key)) + '=' +
                         queryComponent(JsonText::textOf(value)));
        }
    }
    return pairs.join('&');
}

QCoro::Task<QByteArray> DesktopExcelDownload::post(QString path, Json body, bool formEncoded,
                                                   std::optional<ManagementDomainScope> managementScope)
{
    QPointer<DesktopExcelDownload> self(this);
    const RequestSessionBinding binding = bindSignedIn(std::move(managementScope));
    HttpRequest request;
    request.method = QStringLiteral("POST");
    request.path = std::move(path);
    request.headers = {
        {QStringLiteral("Accept"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("Content-Language"), QStringLiteral("zh_CN")},
    };
    if (formEncoded) {
        request.headers.append(
            {QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")});
        request.body = formEncode(body);
    } else {
        request.body = std::move(body);
    }
    request.binding = binding;

    const HttpResponse response = co_await send(std::move(request));
    // The object may be destroyed while the request runs, so `self` is tested before any member is
    // used. A binding that is no longer current discards even a good reply.
    if (!self || !self->isCurrent(binding)) {
        throw StateError(QStringLiteral("登录上下文已变化，请重新导出"));
    }
    const QByteArray bytes = response.bytes.value_or(QByteArray());
    // The bytes decide before the parsed body does; a reply that merely starts like a zip is
    // refused if its workbook part declares no sheet.
    if (isZip(bytes)) {
        if (!excelWorkbookHasSheet(bytes)) {
            throw FormatError(QStringLiteral("导出响应不是有效的 Excel 工作簿"));
        }
        co_return bytes;
    }
    if (response.body.is_object()) {
        const Json &message = Envelope::member(response.body, "msg");
        throw StateError(message.is_null() ? QStringLiteral("导出失败，请重试") : JsonText::textOf(message));
    }
    throw FormatError(QStringLiteral("导出响应不是有效的 Excel 文件"));
}

QCoro::Task<QByteArray> downloadDesktopExcelOnce(QString path, Json body, bool formEncoded,
                                                 std::optional<ManagementDomainScope> managementScope,
                                                 DesktopDownloadClient::SessionsReader sessions,
                                                 ApiClient *client)
{
    auto download = std::make_unique<DesktopExcelDownload>(std::move(sessions), client);
    std::exception_ptr failure;
    QByteArray bytes;
    // The failure is held instead of thrown on, so that success and failure share the one close()
    // below; rethrowing the pointer keeps the exception's type.
    try {
        QCoro::Task<QByteArray> posting =
            download->post(std::move(path), std::move(body), formEncoded, std::move(managementScope));
        bytes = co_await std::move(posting);
    } catch (...) {
        failure = std::current_exception();
    }
    download->close();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return bytes;
}
