#include "core/net/api_log.h"

#include "core/config/build_environment.h"
#include "core/errors.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QUrlQuery>

#include <vector>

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
            QStringLiteral("clientSecret"),
        };
        for (QString &key : list) {
            key = key.toLower();
        }
        return list;
    }();
    return keys;
}

// The service names one kind of data in many ways (contactPhone, supplierBankAccount, previewToken,
// id_card_no): a key holding one of these words, in lower case and without separators, is redacted.
const QStringList &redactedKeyFamilies()
{
    static const QStringList families{
        QStringLiteral("phone"),       QStringLiteral("mobile"),   QStringLiteral("idcard"),
        QStringLiteral("token"),       QStringLiteral("password"), QStringLiteral("secret"),
        QStringLiteral("bankaccount"), QStringLiteral("bankcard"), QStringLiteral("email"),
    };
    return families;
}

std::function<void(const QString &)> &sink()
{
    static std::function<void(const QString &)> current = [](const QString &line) {
        qDebug().noquote() << line;
    };
    return current;
}

// Deeper containers are not copied: the copy is encoded afterwards, and encoding recurses.
constexpr int redactedDepthLimit = 128;

// Texts that hold another request's body or answer, whatever they look like: the operation log keeps
// what each write sent and got back.
bool holdsRecordedBody(const std::string &key)
{
    return key == "operParam" || key == "jsonResult" || key == "operparam" || key == "jsonresult";
}

// Where the JSON of a text starts: after white space, a byte-order mark or a no-break space, which
// a parser refuses but a reader of the log would not notice.
std::size_t jsonStart(const std::string &text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n') {
            ++at;
        } else if (text.compare(at, 3, "\xEF\xBB\xBF") == 0) {
            at += 3;
        } else if (text.compare(at, 2, "\xC2\xA0") == 0) {
            at += 2;
        } else {
            break;
        }
    }
    return at;
}

// A text the service wrote from JSON (a recorded request, a form's definition) starts as JSON does.
bool looksLikeJsonText(const std::string &text)
{
    const std::size_t first = jsonStart(text);
    return first < text.size() && (text[first] == '{' || text[first] == '[');
}

// A value with no object anywhere in it has no keys to redact by: a number or a list of them may be
// the phone number or card the recorded request carried.
bool holdsNoKey(const Json &value)
{
    std::vector<const Json *> pending{&value};
    while (!pending.empty()) {
        const Json *next = pending.back();
        pending.pop_back();
        if (next->is_object()) {
            return false;
        }
        if (next->is_array()) {
            for (const Json &element : *next) {
                pending.push_back(&element);
            }
        }
    }
    return true;
}

// Texts inside texts are read this many levels deep; a deeper one is redacted whole.
constexpr int embeddedTextDepthLimit = 4;

Json redact(const Json &value, int embeddedDepth);

// Long texts (a Base64 captcha image) would drown the log; the cut keeps whole UTF-8 characters.
Json shortenedForLog(const Json &value)
{
    if (value.is_string() && value.get_ref<const std::string &>().size() > 512) {
        const std::string &text = value.get_ref<const std::string &>();
        std::size_t cut = 64;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) {
            --cut;
        }
        return Json(text.substr(0, cut) + "…<" + std::to_string(text.size()) + " bytes>");
    }
    return value;
}

// A text holding JSON is redacted by the same rule and logged as the redacted JSON's text; one that
// should hold JSON and does not parse is redacted whole, since nothing says what it carries.
Json embeddedTextForLog(const std::string &key, const Json &value, int embeddedDepth)
{
    const std::string &text = value.get_ref<const std::string &>();
    if (!holdsRecordedBody(key) && !looksLikeJsonText(text)) {
        return shortenedForLog(value);
    }
    if (text.empty()) {
        return value;
    }
    const std::optional<Json> parsed =
        embeddedDepth < embeddedTextDepthLimit
            ? JsonText::tryParse(std::string_view(text).substr(jsonStart(text)))
            : std::nullopt;
    if (!parsed) {
        return Json("<redacted>");
    }
    // JSON encoded twice is read once more, within the same depth.
    if (parsed->is_string()) {
        const Json inner = embeddedTextForLog(key, *parsed, embeddedDepth + 1);
        return inner.is_string() && inner.get_ref<const std::string &>() == "<redacted>"
                   ? inner
                   : Json(inner.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    if (holdsRecordedBody(key) && holdsNoKey(*parsed)) {
        return Json("<redacted>");
    }
    return Json(redact(*parsed, embeddedDepth + 1).dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A leaf as it is logged, or an empty container the walk fills; nothing below it is copied here.
Json shallowCopyForLog(const std::string &key, const Json &value, int depth, int embeddedDepth)
{
    if (value.is_object() || value.is_array()) {
        if (depth > redactedDepthLimit) {
            return Json("<nested too deep>");
        }
        return value.is_object() ? Json::object() : Json::array();
    }
    if (value.is_string()) {
        return embeddedTextForLog(key, value, embeddedDepth);
    }
    return value;
}

// Walks the value with a stack of its own, so that a reply nested tens of thousands deep does not
// exhaust the thread's stack. Only the innermost container being filled is ever changed, so the
// pointers to the outer ones stay valid.
Json redact(const Json &value, int embeddedDepth)
{
    struct Level
    {
        const Json *source;
        Json *target;
        Json::const_iterator next;
    };
    static const std::string noKey;
    Json result = shallowCopyForLog(noKey, value, 1, embeddedDepth);
    if (!result.is_object() && !result.is_array()) {
        return result;
    }
    std::vector<Level> stack;
    stack.push_back({&value, &result, value.cbegin()});
    while (!stack.empty()) {
        Level &level = stack.back();
        if (level.next == level.source->cend()) {
            stack.pop_back();
            continue;
        }
        const auto member = level.next++;
        Json *slot = nullptr;
        if (level.source->is_object()) {
            const std::string &key = member.key();
            if (ApiLog::isRedactedKey(JsonText::toQString(key))) {
                (*level.target)[key] = "<redacted>";
                continue;
            }
            slot = &((*level.target)[key] =
                         shallowCopyForLog(key, member.value(), int(stack.size()) + 1, embeddedDepth));
        } else {
            level.target->push_back(
                shallowCopyForLog(noKey, member.value(), int(stack.size()) + 1, embeddedDepth));
            slot = &level.target->back();
        }
        const Json &child = member.value();
        if ((child.is_object() || child.is_array()) && (slot->is_object() || slot->is_array())) {
            stack.push_back({&child, slot, child.cbegin()});
        }
    }
    return result;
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

// A local file's name may hold a CR or LF, which would start a log line of its own.
QString withControlsEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\r')) {
            escaped += QStringLiteral("\\r");
        } else if (c == QLatin1Char('\n')) {
            escaped += QStringLiteral("\\n");
        } else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                   c == QChar::ParagraphSeparator) {
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            escaped += c;
        }
    }
    return escaped;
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
            .arg(file->fieldName, withControlsEscaped(file->fileName))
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

std::optional<bool> &enabledForTesting()
{
    static std::optional<bool> forced;
    return forced;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

namespace ApiLog {

bool enabled()
{
    const std::optional<bool> forced = enabledForTesting();
    return forced ? *forced : BuildSettings::compiled().writesRequestLog();
}

void setEnabledForTesting(std::optional<bool> enabled)
{
    enabledForTesting() = enabled;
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
    QString lower = key.toLower();
    if (redactedKeys().contains(lower)) {
        return true;
    }
    lower.remove(QLatin1Char('_'));
    lower.remove(QLatin1Char('-'));
    for (const QString &family : redactedKeyFamilies()) {
        if (lower.contains(family)) {
            return true;
        }
    }
    return false;
}

QString redactJsonForLog(const Json &value)
{
    try {
        return JsonText::toQString(redact(value, 0).dump(2, ' ', false, Json::error_handler_t::strict));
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
