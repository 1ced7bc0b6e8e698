#pragma once

#include "core/errors.h"
#include "core/net/http_types.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <chrono>

class QNetworkAccessManager;

struct HttpTimeouts
{
    std::chrono::milliseconds connect{15000};
    std::chrono::milliseconds receive{15000};
    std::chrono::milliseconds send{30000};
};

// The plain HTTP client under the API client and the refresh gateway: one long-lived network
// manager, its own time-out timers (so a time-out is told as one, never as a cancellation), no
// redirects followed (a token never goes to another host), certificate errors never ignored.
class HttpTransport final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpTransport)

public:
    explicit HttpTransport(QString baseUrl, QObject *parent = nullptr);
    ~HttpTransport() override;

    const QString &baseUrl() const { return m_baseUrl; }
    void setTimeouts(HttpTimeouts timeouts) { m_timeouts = timeouts; }
    const HttpTimeouts &timeouts() const { return m_timeouts; }
    // The largest body an answer may have (the build's setting unless set): a longer one is refused
    // as soon as it is announced or received past the bound, and what was read is let go.
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }
    qint64 maxBodyBytes() const { return m_maxBodyBytes; }

    // The absolute address of a request: base URL, path (with its own query) and the parameters.
    QUrl urlFor(const HttpRequest &request) const;

    // Sends the request; a 2xx answer is the response, anything else a TransportError (a non-2xx
    // status as BadResponse with its decoded body; a body beyond the bound as Unknown, carrying an
    // ApiException with tooLargeMessage). A JSON body that does not parse is a FormatError.
    QCoro::Task<HttpResponse> fetch(HttpRequest request);

    static constexpr const char *jsonContentType = "application/json; charset=utf-8";
    // "响应内容超过 64MB 上限，已停止接收"
    static QString tooLargeMessage(qint64 maxBodyBytes);

private:
    QString m_baseUrl;
    HttpTimeouts m_timeouts;
    qint64 m_maxBodyBytes;
    QNetworkAccessManager *m_manager;
};
