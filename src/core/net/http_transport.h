#pragma once

#include "core/errors.h"
#include "core/net/http_types.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

struct HttpTimeouts
{
    std::chrono::milliseconds connect{15000};
    std::chrono::milliseconds receive{15000};
    std::chrono::milliseconds send{30000};
    // Each byte restarts the send and receive time-outs, so a transfer that only trickles would never
    // end: the whole of a phase must also come within its time-out plus a second for every this many
    // bytes it moved (a large upload or download at a working rate keeps going).
    qint64 slowestBytesPerSecond = 16 * 1024;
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
    // A write reuses a connection only this soon after the last write on it: well inside any
    // keep-alive limit a service or a device between may set, after which they end idle connections
    // (with close_notify and the TCP left open, a FIN or an RST) and a write sent on one is lost.
    static constexpr std::chrono::milliseconds freshWriteAfter{500};
    // "响应内容超过 64MB 上限，已停止接收"
    static QString tooLargeMessage(qint64 maxBodyBytes);

private:
    class WriteHold;
    QCoro::Task<HttpResponse> fetchOnce(HttpRequest request, bool freshConnection);
    QNetworkAccessManager *newManager();
    // The manager a write goes out on, held until the write ends.
    std::shared_ptr<WriteHold> holdWriteManager(bool freshConnection);

    QString m_baseUrl;
    HttpTimeouts m_timeouts;
    qint64 m_maxBodyBytes;
    // Reads; the network layer sends a read again on a fresh connection when its own closes.
    QNetworkAccessManager *m_manager;
    // Writes, on connections of their own; replaced after an idle gap, the old one let go once the
    // writes on it have ended.
    QNetworkAccessManager *m_writeManager = nullptr;
    QElapsedTimer m_lastWrite;
    QHash<QNetworkAccessManager *, int> m_writesOn;
};
