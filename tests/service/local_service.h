#pragma once

#include "certificate_authority.h"
#include "fault.h"
#include "service_reply.h"
#include "service_request.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A service on 127.0.0.1 that tests talk to over a real socket, plain or over TLS.
// Routes, faults and the request record may be changed at any time, also while it runs; handlers
// run on the service's own threads, so state they share with the test needs a lock.
//
// Paths match exactly, or by prefix when the route's path ends in '*' ("/files/*"); the longest
// prefix wins. A request no route takes is answered 404 with {"code":404,"msg":"not found"}, and a
// handler that throws is answered 500 with its message as the envelope's "msg".
//
// Groups of routes live in their own files as free functions, e.g. `void installAuthRoutes(LocalService &)`,
// which keep any state the routes share in a shared_ptr captured by their handlers.
class LocalService final
{
public:
    enum class Protocol
    {
        Http,
        Https,
    };

    struct Options
    {
        Protocol protocol = Protocol::Http;
        // The authority that issues the HTTPS certificate; the shared one when null.
        const TestCertificateAuthority *authority = nullptr;
        // Enough for slow handlers and idle keep-alive connections not to hold up other requests.
        int threadCount = 16;
        // A fixed port on 127.0.0.1; 0 takes a free one.
        int port = 0;
        // PEM files of the server's certificate and key (the authority is then not used).
        std::string certificateFile = {};
        std::string privateKeyFile = {};
    };

    using Handler = std::function<ServiceReply(const ServiceRequest &request)>;

    // How closeIdleConnections ends a keep-alive connection that has gone idle.
    enum class IdleClose
    {
        Keep,
        // A TLS close_notify alone; the TCP connection stays open, and a request sent on it is not taken.
        CloseNotify,
        // A close_notify, then a FIN.
        CloseNotifyAndFin,
        // A bare RST.
        Reset,
    };

    LocalService();
    explicit LocalService(Protocol protocol);
    explicit LocalService(Options options);
    ~LocalService();
    LocalService(const LocalService &) = delete;
    LocalService &operator=(const LocalService &) = delete;

    // Listens on a free port; throws std::runtime_error when that fails. Starting again after stop()
    // listens on a new port, keeping routes, faults and the record.
    void start();
    // Closes the listener and every open connection, cuts short delays and waits for the threads.
    void stop();
    bool isRunning() const;

    // The port it listens on, or last listened on after stop() (for "nobody listening" tests).
    int port() const;
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
    QString baseUrl() const;
    std::string baseAddress() const;
    // The base URL followed by a path (and query), e.g. url("/system/user/list?pageNum=1").
    QUrl url(const std::string &pathAndQuery = {}) const;
    // The certificate of the authority that issued this service's certificate (HTTPS only).
    QByteArray caCertificatePem() const;

    void on(const std::string &method, const std::string &path, Handler handler);
    // Tells the observer of every request a route answered and of its answer, after the route's
    // handler returned and before the answer is written (an audit of the requests, say). Observers
    // run on the request's thread, outside the service's lock.
    using Observer = std::function<void(const ServiceRequest &request, const ServiceReply &reply)>;
    void observe(Observer observer);
    // Tells whose session each request comes from, before its route sees it (ServiceRequest::sessionUser):
    // the one way every route names the person acting. Runs on the request's thread, outside the
    // service's lock; the last one given is asked.
    using SessionIdentifier = std::function<std::optional<ServiceUser>(const ServiceRequest &request)>;
    void identifySessions(SessionIdentifier identify);
    // Answers a request in place of its route when a guard gives an answer (a refusal the service
    // makes whichever route takes the request); asked in the order given, after the faults. Observers
    // are told of a guard's answer as of a route's.
    using Guard = std::function<std::optional<ServiceReply>(const ServiceRequest &request)>;
    void guard(Guard guard);
    // Queues a fault for a route (same matching as routes); faults apply in the order they were
    // added, each until it is used up, so one left persistent hides those queued after it.
    void fault(const std::string &method, const std::string &path, Fault fault);
    void clearFaults();
    // From now on ends every connection idle for `after` (no request in progress, its last answer
    // written), as a TLS end or load balancer with a short keep-alive limit does; Keep stops it.
    void closeIdleConnections(IdleClose how, std::chrono::milliseconds after = std::chrono::seconds(1));
    // Whether a route answers this method and path (same matching as requests).
    bool routes(const std::string &method, const std::string &path) const;

    // Every request received, faulted and unrouted ones included, oldest first.
    std::vector<ServiceRequest> requests() const;
    std::vector<ServiceRequest> requests(const std::string &method, const std::string &path) const;
    std::size_t requestCount() const;
    std::size_t requestCount(const std::string &method, const std::string &path) const;
    // Requests received whose handler has not returned yet (their answers not yet written).
    std::size_t requestsInProgress() const;
    void clearRequests();
    // Blocks the calling thread until the record holds count requests; for clients that run on
    // other threads (a client on the waiting thread cannot send meanwhile).
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    struct State;

    Options m_options;
    std::shared_ptr<State> m_state;
};
