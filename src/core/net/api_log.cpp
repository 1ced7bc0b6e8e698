#include "core/net/api_log.h"

#include "core/config/build_environment.h"
#include "core/errors.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QUrlQuery>

namespace {

const QStringList &redactedKeys()
{
    static const QStringList keys = [] {
        QStringList list{
            QStringLiteral("authorization"),   QStringLiteral("access_token"),
            QStringLiteral("accessToken"),     QStringLiteral("refresh_token"),
            QStringLiteral("refreshToken"),    QStringLiteral("token"),
            QStringLiteral("idToken"),         QStringLiteral("password"),
            QStringLiteral("oldPassword"),     QStringLiteral("newPassword"),
            QStringLiteral("confirmPassword"), QStringLiteral("code"),
            QStringLiteral("captcha"),         QStringLiteral("verifyCode"),
            QStringLiteral("smsCode"),         QStringLiteral("uuid"),
            QStringLiteral("encrypt-key"),     QStringLiteral("encryptKey"),
            QStringLiteral("latitude"),        QStringLiteral("longitude"),
            QStringLiteral("address"),         QStringLiteral("clockInAddress"),
            QStringLiteral("clockOutAddress"), QStringLiteral("deviceInfo"),
            QStringLiteral("phone"),           QStringLiteral("phoneSnapshot"),
            QStringLiteral("idCardNo"),        QStringLiteral("phonenumber"),
        };
        for (QString &key : list) {
            key = key.toLower();
        }
        return list;
    }();
    return keys;
}

std::function<void(const QString &)> &sink()
{
    static std::function<void(const QString &)> current = [](const QString &line) {
        qDebug().noquote() << line;
    };
    return current;
}

Json redact(const Json &value)
{
    if (value.is_object()) {
        Json result = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            result[it.key()] = ApiLog::isRedactedKey(JsonText::toQString(it.key())) ? Json("<redacted>")
                                                                                    : redact(it.value());
        }
        return result;
    }
    if (value.is_array()) {
        Json result = Json::array();
        for (const Json &element : value) {
            result.push_back(redact(element));
        }
        return result;
    }
    // Long texts (a Base64 captcha image) would drown the log.
    if (value.is_string() && value.get_ref<const std::string &>().size() > 512) {
        const std::string &text = value.get_ref<const std::string &>();
        return Json(text.substr(0, 64) + "…<" + std::to_string(text.size()) + " bytes>");
    }
    return value;
}

QString headersForLog(const HttpHeaders &headers)
{
    Json object = Json::object();
    for (const auto &[name, value] : headers) {
        object[JsonText::toStd(name)] = JsonText::toStd(value);
    }
    return ApiLog::redactJsonForLog(object);
}

QString queryForLog(const QueryParameters &query)
{
    Json object = Json::object();
    for (const auto &[name, value] : query) {
        object[JsonText::toStd(name)] = JsonText::toStd(value);
    }
    return ApiLog::redactJsonForLog(object);
}

QString bodyForLog(const HttpRequest &request)
{
    if (request.encrypted) {
        const auto *json = std::get_if<Json>(&request.body);
        const qsizetype length =
            json && json->is_string() ? JsonText::toQString(json->get<std::string>()).size() : 0;
        return QStringLiteral("<encrypted body: %1 chars>").arg(length);
    }
    if (const auto *file = std::get_if<MultipartFile>(&request.body)) {
        return QStringLiteral("FormData(fields=[], files=[%1=<file:%2 %3 bytes>])")
            .arg(file->fieldName, file->fileName)
            .arg(QFileInfo(file->filePath).size());
    }
    if (const auto *json = std::get_if<Json>(&request.body)) {
        return ApiLog::formatBodyForLog(*json);
    }
    if (const auto *raw = std::get_if<QByteArray>(&request.body)) {
        return ApiLog::formatBodyForLog(Json(raw->toStdString()));
    }
    return {};
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

namespace ApiLog {

bool enabled()
{
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

void setSink(std::function<void(const QString &)> newSink)
{
    sink() = std::move(newSink);
}

bool active()
{
    return enabled() && bool(sink());
}

void write(const QString &line)
{
    if (active()) {
        sink()(line);
    }
}

bool isRedactedKey(const QString &key)
{
    return redactedKeys().contains(key.toLower());
}

QString redactJsonForLog(const Json &value)
{
    try {
        return JsonText::toQString(redact(value).dump(2, ' ', false, Json::error_handler_t::strict));
    } catch (const std::exception &) {
        return QStringLiteral("<unprintable, type=%1>").arg(JsonText::typeName(value));
    }
}

QString formatBodyForLog(const Json &value)
{
    if (!value.is_string()) {
        return redactJsonForLog(value);
    }
    const std::string &text = value.get_ref<const std::string &>();
    const std::optional<Json> parsed = JsonText::tryParse(text);
    return parsed ? redactJsonForLog(*parsed) : JsonText::toQString(text);
}

QString redactedUri(const QUrl &url)
{
    if (!url.hasQuery()) {
        return url.toString();
    }
    QUrlQuery query(url);
    QUrlQuery redacted;
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        redacted.addQueryItem(key, isRedactedKey(key) ? QStringLiteral("<redacted>") : value);
    }
    QUrl copy = url;
    copy.setQuery(redacted);
    return copy.toString();
}

void logRequest(const HttpRequest &request, const QUrl &url)
{
    if (!active()) {
        return;
    }
    ApmTracker::instance().onRequest(request.method, url.toString(QUrl::RemoveQuery));
    write(QStringLiteral("[%1] %2").arg(request.method, redactedUri(url)));
    if (!request.headers.isEmpty()) {
        write(QStringLiteral("headers: ") + headersForLog(request.headers));
    }
    if (!request.query.isEmpty()) {
        write(QStringLiteral("query: ") + queryForLog(request.query));
    }
    if (!std::holds_alternative<std::monostate>(request.body)) {
        write(QStringLiteral("body: ") + bodyForLog(request));
    }
}

void logResponse(const HttpResponse &response, const QUrl &url)
{
    if (!active()) {
        return;
    }
    ApmTracker::instance().onResponse(url.toString(QUrl::RemoveQuery), response.statusCode,
                                      nowMs() - response.request.startMs);
    write(QStringLiteral("[%1] %2").arg(response.statusCode).arg(redactedUri(url)));
    write(QStringLiteral("body: ") + formatBodyForLog(response.body));
}

void logError(const TransportError &error, const QUrl &url, qint64 startMs)
{
    if (!active()) {
        return;
    }
    ApmTracker::instance().onError(url.toString(QUrl::RemoveQuery), transportErrorKindName(error.kind),
                                   nowMs() - startMs);
    const QString status =
        error.statusCode ? QString::number(*error.statusCode) : QStringLiteral("no_response");
    write(QStringLiteral("[%1] %2 type=%3 message=%4")
              .arg(status, redactedUri(url), transportErrorKindName(error.kind), error.message));
    QString underlying = QStringLiteral("null");
    if (error.error) {
        try {
            std::rethrow_exception(error.error);
        } catch (const std::exception &e) {
            underlying = QString::fromUtf8(e.what());
        } catch (...) {
            underlying = QStringLiteral("<unknown>");
        }
    }
    write(QStringLiteral("error: ") + underlying);
    if (error.hasResponse && !error.body.is_null()) {
        write(QStringLiteral("body: ") + formatBodyForLog(error.body));
    }
}

} // namespace ApiLog
