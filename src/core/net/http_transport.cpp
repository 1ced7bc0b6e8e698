#include "core/net/http_transport.h"

#include "core/async/on_thread_pool.h"
#include "core/async/shared_result.h"
#include "core/config/build_environment.h"
#include "core/net/sent_once_body.h"
#include "core/text_values.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>

namespace {

enum class Phase
{
    connect,
    send,
    receive
};

// Which time-out applies depends on how far the exchange has come.
struct Watch
{
    Phase phase = Phase::connect;
    // Since when the phase runs and how many bytes it has moved, for its overall deadline.
    QElapsedTimer phaseClock;
    qint64 phaseBytes = 0;
    bool hasBody = false;
    bool sslErrors = false;
    std::optional<TransportErrorKind> timedOut;
    // The body as it arrives, read off the reply so that its size is known at every step.
    QByteArray body;
    bool tooLarge = false;
    // A write, which the network layer may not send again.
    bool sentOnce = false;
};

// Only a read is sent again by the network layer when its connection closes before a whole answer:
// a write sent twice may store twice, and a repeated update or delete can answer otherwise than the
// first (a record already under approval, one already gone).
bool sentOnce(const QByteArray &verb)
{
    return verb != "GET" && verb != "HEAD";
}

// A failure of the transfer itself (the network's, a proxy's, a broken answer), as opposed to one the
// network layer derives from an HTTP status (400 is its invalid operation, for one).
bool isTransferError(QNetworkReply::NetworkError error)
{
    return (error != QNetworkReply::NoError && int(error) < int(QNetworkReply::ContentAccessDenied)) ||
           error == QNetworkReply::ContentReSendError || error == QNetworkReply::ProtocolFailure;
}

// Whether a failed write may have reached the service whole: the request had gone out (a close or
// reset after it, the channel's refused resend, the answer's time-out or a cut answer).
bool outcomeUnknown(const Watch &watch, QNetworkReply::NetworkError error, bool answered)
{
    if (!watch.sentOnce) {
        return false;
    }
    if (watch.timedOut) {
        return *watch.timedOut == TransportErrorKind::ReceiveTimeout;
    }
    if (answered || error == QNetworkReply::ContentReSendError) {
        return true;
    }
    if (watch.phase == Phase::connect) {
        return false;
    }
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProtocolFailure:
        return true;
    default:
        return false;
    }
}

QByteArray multipartBoundary()
{
    const quint64 random = QRandomGenerator::system()->generate64();
    return "----CorvaneFormBoundary" + QByteArray::number(random, 16);
}

// The part's Content-Disposition. In the local file's name a quote, a backslash or a control
// character (a CR or LF would start a header of its own) becomes "_"; a name beyond ASCII is also
// given as RFC 5987 UTF-8, after the UTF-8 `filename` the service reads.
QByteArray formDataDisposition(const QString &fieldName, const QString &fileName)
{
    QByteArray name = fileName.toUtf8();
    bool ascii = true;
    for (char &c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '"' || c == '\\') {
            c = '_';
        } else if (byte >= 0x80) {
            ascii = false;
        }
    }
    QByteArray disposition = "form-data; name=\"" + fieldName.toUtf8() + "\"; filename=\"" + name + '"';
    if (!ascii) {
        disposition += "; filename*=UTF-8''" + name.toPercentEncoding("!#$&+^`|~");
    }
    return disposition;
}

TransportErrorKind timeoutKind(Phase phase)
{
    switch (phase) {
    case Phase::connect:
        return TransportErrorKind::ConnectionTimeout;
    case Phase::send:
        return TransportErrorKind::SendTimeout;
    case Phase::receive:
        break;
    }
    return TransportErrorKind::ReceiveTimeout;
}

TransportErrorKind kindOf(QNetworkReply::NetworkError error, bool sslErrors)
{
    if (sslErrors) {
        return TransportErrorKind::BadCertificate;
    }
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return TransportErrorKind::BadCertificate;
    case QNetworkReply::OperationCanceledError:
        return TransportErrorKind::Cancelled;
    case QNetworkReply::TimeoutError:
        return TransportErrorKind::ConnectionTimeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return TransportErrorKind::ConnectionError;
    default:
        return TransportErrorKind::Unknown;
    }
}

bool isJsonContentType(const QString &contentType)
{
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return type == QLatin1String("application/json") || type.endsWith(QLatin1String("+json")) ||
           type == QLatin1String("text/json");
}

// A JSON answer is decoded (an empty one is null), by the reader when one is given; anything else
// arrives as its text, as does, unless strict, a JSON answer that does not parse.
Json decodeBody(const QByteArray &bytes, const QString &contentType, bool strict,
                const JsonBodyReader &reader = {})
{
    if (isJsonContentType(contentType)) {
        if (bytes.trimmed().isEmpty()) {
            return nullptr;
        }
        try {
            if (reader) {
                return reader(std::string_view(bytes.constData(), std::size_t(bytes.size())));
            }
            return JsonText::parse(bytes);
        } catch (const FormatError &e) {
            if (strict) {
                throw FormatError(QStringLiteral("响应不是合法的 JSON: ") + e.message());
            }
        }
    }
    return JsonText::toStd(QString::fromUtf8(bytes));
}

// A download's bytes parsed when they are a JSON text; null for a file.
Json parseIfJson(const QByteArray &bytes)
{
    return JsonText::tryParse(bytes).value_or(nullptr);
}

// Bodies this large are decoded on a pool thread: a page of a long list takes milliseconds to parse,
// which the GUI thread would otherwise take from the screen and from the pages still arriving.
constexpr qsizetype decodeOnPoolFrom = 32 * 1024;

QByteArray encodeBody(const Json &body)
{
    if (body.is_string()) {
        return QByteArray::fromStdString(body.get<std::string>());
    }
    return QByteArray::fromStdString(body.dump());
}

} // namespace

HttpTransport::HttpTransport(QString baseUrl, QObject *parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
    , m_maxBodyBytes(BuildSettings::compiled().maxBodyBytes)
    , m_manager(newManager())
{}

HttpTransport::~HttpTransport() = default;

QNetworkAccessManager *HttpTransport::newManager()
{
    auto *manager = new QNetworkAccessManager(this);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager->setAutoDeleteReplies(false);
    return manager;
}

// A write's hold on its manager: when the last write on a replaced manager ends, the manager goes
// (after the write's reply, which is let go first).
class HttpTransport::WriteHold final
{
public:
    WriteHold(HttpTransport *transport, QNetworkAccessManager *manager)
        : m_transport(transport)
        , m_manager(manager)
    {
        ++transport->m_writesOn[manager];
        transport->m_lastWrite.start();
    }
    ~WriteHold()
    {
        if (!m_transport) {
            return;
        }
        m_transport->m_lastWrite.start();
        if (--m_transport->m_writesOn[m_manager] == 0 && m_manager != m_transport->m_writeManager) {
            m_transport->m_writesOn.remove(m_manager);
            m_manager->deleteLater();
        }
    }
    Q_DISABLE_COPY_MOVE(WriteHold)

    QNetworkAccessManager *manager() const { return m_manager; }

private:
    QPointer<HttpTransport> m_transport;
    QNetworkAccessManager *m_manager;
};

std::shared_ptr<HttpTransport::WriteHold> HttpTransport::holdWriteManager(bool freshConnection)
{
    // Measured from the last write's start or end, so that one long upload does not keep the
    // connections beside it in use.
    const bool idleGap = !m_lastWrite.isValid() || m_lastWrite.elapsed() >= freshWriteAfter.count();
    if (!m_writeManager || idleGap || freshConnection) {
        QNetworkAccessManager *old = m_writeManager;
        m_writeManager = newManager();
        if (old && m_writesOn.value(old) == 0) {
            m_writesOn.remove(old);
            old->deleteLater();
        }
    }
    return std::make_shared<WriteHold>(this, m_writeManager);
}

QString HttpTransport::tooLargeMessage(qint64 maxBodyBytes)
{
    return QStringLiteral("响应内容超过 %1 上限，已停止接收").arg(megabyteLabel(maxBodyBytes));
}

QUrl HttpTransport::urlFor(const HttpRequest &request) const
{
    QUrl url(m_baseUrl + request.path);
    if (!request.query.isEmpty()) {
        QUrlQuery query(url);
        for (const auto &[key, value] : request.query) {
            query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(key)),
                               QString::fromUtf8(QUrl::toPercentEncoding(value)));
        }
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<HttpResponse> HttpTransport::fetch(HttpRequest request)
{
    return fetchOnce(std::move(request), false);
}

QCoro::Task<HttpResponse> HttpTransport::fetchOnce(HttpRequest request, bool freshConnection)
{
    QNetworkRequest networkRequest(urlFor(request));
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    const bool multipart = std::holds_alternative<MultipartFile>(request.body);
    if (!multipart) {
        networkRequest.setRawHeader("Content-Type", jsonContentType);
    }
    networkRequest.setRawHeader("Accept", "application/json");
    for (const auto &[name, value] : request.headers) {
        networkRequest.setRawHeader(name.toUtf8(), value.toUtf8());
    }

    const QByteArray verb = request.method.toUtf8();
    QNetworkReply *reply = nullptr;
    auto watch = std::make_shared<Watch>();
    watch->sentOnce = sentOnce(verb);
    const std::shared_ptr<WriteHold> writeHold =
        watch->sentOnce ? holdWriteManager(freshConnection) : nullptr;
    SentOnceBody *body = nullptr;
    if (const auto *file = std::get_if<MultipartFile>(&request.body)) {
        auto *content = new QFile(file->filePath);
        if (!content->open(QIODevice::ReadOnly)) {
            delete content;
            TransportError error;
            error.kind = TransportErrorKind::Unknown;
            error.method = request.method;
            error.uri = urlFor(request).toString();
            error.message = QStringLiteral("无法读取文件: ") + file->fileName;
            error.error = std::make_exception_ptr(StateError(error.message));
            throw error;
        }
        const QByteArray disposition = formDataDisposition(file->fieldName, file->fileName);
        const QByteArray boundary = multipartBoundary();
        body = new SentOnceBody("--" + boundary + "\r\nContent-Disposition: " + disposition +
                                    "\r\nContent-Type: application/octet-stream\r\n\r\n",
                                content, "\r\n--" + boundary + "--\r\n");
        networkRequest.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        watch->hasBody = true;
    } else {
        QByteArray data;
        if (const auto *json = std::get_if<Json>(&request.body)) {
            data = encodeBody(*json);
        } else if (const auto *raw = std::get_if<QByteArray>(&request.body)) {
            data = *raw;
        }
        watch->hasBody = !data.isEmpty();
        // A read goes out as a plain GET: a custom request carries an upload device, even an empty
        // one, which the network manager's own thread reads back from this one for every request.
        if (verb == "GET" && data.isEmpty()) {
            reply = m_manager->get(networkRequest);
        } else if (!watch->sentOnce) {
            reply = m_manager->sendCustomRequest(networkRequest, verb, data);
        } else {
            body = new SentOnceBody(std::move(data));
        }
    }
    if (body) {
        // Sent at most once: where the channel would send it again on a new connection (one closed
        // before a whole answer came), it cannot read the body again and ends the request instead.
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, body->length());
        reply = writeHold->manager()->sendCustomRequest(networkRequest, verb, body);
        body->setParent(reply);
    }

    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    const HttpTimeouts timeouts = m_timeouts;
    // Every step of progress restarts the phase's time-out, short of the phase's overall deadline.
    auto enter = [watch, timer, timeouts](Phase phase, qint64 moved = 0) {
        if (phase != watch->phase || !watch->phaseClock.isValid()) {
            watch->phase = phase;
            watch->phaseClock.start();
            watch->phaseBytes = 0;
        }
        watch->phaseBytes = std::max(watch->phaseBytes, moved);
        const std::chrono::milliseconds limit = phase == Phase::connect ? timeouts.connect
                                                : phase == Phase::send  ? timeouts.send
                                                                        : timeouts.receive;
        const qint64 allowance =
            watch->phaseBytes * 1000 / std::max<qint64>(1, timeouts.slowestBytesPerSecond);
        const qint64 left = limit.count() + allowance - watch->phaseClock.elapsed();
        timer->start(std::chrono::milliseconds(std::clamp<qint64>(left, 0, limit.count())));
    };
    enter(Phase::connect);
    QObject::connect(timer, &QTimer::timeout, reply, [watch, reply] {
        watch->timedOut = timeoutKind(watch->phase);
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [watch, enter] {
        if (watch->phase == Phase::connect) {
            enter(watch->hasBody ? Phase::send : Phase::receive);
        }
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [watch, enter](qint64 sent, qint64 total) {
        if (sent <= 0 && watch->phase != Phase::send) {
            return;
        }
        if (total > 0 && sent >= total) {
            enter(Phase::receive);
        } else {
            enter(Phase::send, sent);
        }
    });
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [enter] { enter(Phase::receive); });
    const qint64 maxBodyBytes = m_maxBodyBytes;
    // Past the bound the reply is aborted at once, and the bytes read so far go with it.
    auto refuse = [watch, reply] {
        watch->tooLarge = true;
        watch->body = QByteArray();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [enter, reply, maxBodyBytes, refuse] {
        enter(Phase::receive);
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxBodyBytes) {
            refuse();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [enter, watch, reply, maxBodyBytes, refuse] {
        if (watch->tooLarge) {
            enter(Phase::receive);
            return;
        }
        watch->body += reply->readAll();
        enter(Phase::receive, watch->body.size());
        if (watch->body.size() > maxBodyBytes) {
            refuse();
        }
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [watch](const QList<QSslError> &) { watch->sslErrors = true; });

    SharedResult<void> finished;
    QObject::connect(reply, &QNetworkReply::finished, reply, [finished, timer]() mutable {
        timer->stop();
        finished.setDone();
    });
    co_await finished;

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();

    TransportError error;
    error.method = request.method;
    error.uri = reply->url().toString();
    QByteArray bytes = std::move(watch->body);
    if (!watch->tooLarge) {
        bytes += reply->readAll();
        watch->tooLarge = bytes.size() > maxBodyBytes;
    }
    if (watch->tooLarge) {
        bytes = QByteArray();
        error.kind = TransportErrorKind::Unknown;
        error.message = tooLargeMessage(maxBodyBytes);
        error.error = std::make_exception_ptr(ApiException(error.message));
        throw error;
    }
    const QNetworkReply::NetworkError networkError = reply->error();
    if (watch->timedOut) {
        error.kind = *watch->timedOut;
        error.message = QStringLiteral("The request timed out");
        error.outcomeUnknown = outcomeUnknown(*watch, networkError, status.isValid());
        throw error;
    }
    if (!status.isValid()) {
        // The connection was closed under a write whose body the network layer had not begun to
        // take: nothing of it can have been handled, so it goes once more, on a new connection.
        const bool bodyUnsent = body && body->length() > 0 && body->bytesRead() == 0 &&
                                networkError != QNetworkReply::OperationCanceledError;
        if (bodyUnsent && !freshConnection) {
            owned.reset();
            co_return co_await fetchOnce(std::move(request), true);
        }
        error.kind = kindOf(networkError, watch->sslErrors);
        error.message = reply->errorString();
        error.outcomeUnknown = !bodyUnsent && outcomeUnknown(*watch, networkError, false);
        throw error;
    }
    // A status and then a broken transfer (a reset, a close before the announced length, a chunked
    // body cut short): what arrived is never taken for the whole answer.
    if (isTransferError(networkError)) {
        error.kind = networkError == QNetworkReply::OperationCanceledError
                         ? TransportErrorKind::Cancelled
                         : TransportErrorKind::ConnectionError;
        error.message = reply->errorString();
        error.outcomeUnknown = outcomeUnknown(*watch, networkError, true);
        throw error;
    }
    const int statusCode = status.toInt();
    HttpResponse response;
    response.statusCode = statusCode;
    for (const auto &[name, value] : reply->rawHeaderPairs()) {
        response.headers.append({QString::fromUtf8(name), QString::fromUtf8(value)});
    }
    if (statusCode < 200 || statusCode > 299) {
        error.kind = TransportErrorKind::BadResponse;
        error.hasResponse = true;
        error.statusCode = statusCode;
        error.body = decodeBody(bytes, contentType, false);
        error.message = QStringLiteral("The request returned an invalid status code of %1.").arg(statusCode);
        throw error;
    }
    if (request.rawBody) {
        response.bytes = bytes;
        response.body = parseIfJson(bytes);
    } else if (bytes.size() >= decodeOnPoolFrom) {
        QCoro::Task<Json> decoded = onThreadPool([bytes, contentType, reader = request.jsonReader] {
            return decodeBody(bytes, contentType, true, reader);
        });
        response.body = co_await std::move(decoded);
    } else {
        response.body = decodeBody(bytes, contentType, true, request.jsonReader);
    }
    response.request = std::move(request);
    co_return std::move(response);
}
