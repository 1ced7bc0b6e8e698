#include "local_service.h"

#include "connection_sockets.h"
#include "http_library.h"

#include <openssl/ssl.h>

#include <QtCore/QtGlobal>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#ifndef _WIN32
#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#endif

namespace {

// Matches newlines too, which "." would not; the library thus passes on whatever path comes, and
// handlerFor() does the routing.
const char *const anyPath = "[\\s\\S]*";

// The library's own limit on an idle connection, which ends it with close_notify and a FIN: its
// default, or well past an idle-close limit so that the mode, not the library, ends the connection.
time_t keepAliveSeconds(LocalService::IdleClose how, std::chrono::milliseconds after)
{
    if (how == LocalService::IdleClose::Keep) {
        return CPPHTTPLIB_KEEPALIVE_TIMEOUT_SECOND;
    }
    // The cast drops part seconds: a limit of 1500 ms gives 1 + 60 = 61 seconds.
    return time_t(std::chrono::duration_cast<std::chrono::seconds>(after).count()) + 60;
}

// Writing to a connection the peer (or a dropped-connection fault) has closed raises SIGPIPE,
// which would end the test process. Threads inherit the mask, so blocking it on the listener thread
// covers the workers it creates, without changing the signal handling of the whole process. Windows
// has no such signal: the write fails.
void blockBrokenPipeSignal()
{
#ifndef _WIN32
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
#endif
}

bool pathMatches(const std::string &pattern, const std::string &path)
{
    if (!pattern.empty() && pattern.back() == '*') {
        return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    }
    return pattern == path;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes "+" as a space and "%41" as 4 * 16 + 1 = 65, "A". A percent sign without two hex digits
// after it stays as it is, so "5%" and "%zz" come through unchanged instead of failing.
std::string decodeQueryComponent(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Passes the two digits; the loop's own step passes the percent sign.
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

// The library parses the query into a sorted map; tests need the order the client sent.
ServiceFields queryOf(const std::string &target)
{
    ServiceFields query;
    const std::size_t mark = target.find('?');
    if (mark == std::string::npos) {
        return query;
    }
    std::string_view rest = std::string_view(target).substr(mark + 1);
    while (!rest.empty()) {
        // Without a further "&", find() gives npos and the minimum is the rest of the text. Empty
        // pairs are skipped, so "a=1&&b" gives ("a", "1") and ("b", "").
        const std::size_t end = std::min(rest.find('&'), rest.size());
        const std::string_view pair = rest.substr(0, end);
        if (!pair.empty()) {
            // Split at the first "=" and before decoding, so a later or an encoded one stays in
            // the value: "k=a=b" gives ("k", "a=b").
            const std::size_t equals = pair.find('=');
            if (equals == std::string_view::npos) {
                query.emplace_back(decodeQueryComponent(pair), std::string());
            } else {
                query.emplace_back(decodeQueryComponent(pair.substr(0, equals)),
                                   decodeQueryComponent(pair.substr(equals + 1)));
            }
        }
        rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
    }
    return query;
}

bool isLibraryHeader(const std::string &name)
{
    // Connection details the library files among the headers.
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

ServiceRequest toServiceRequest(const httplib::Request &source)
{
    ServiceRequest request;
    request.method = source.method;
    request.path = source.path;
    request.target = source.target;
    request.query = queryOf(source.target);
    for (const auto &[name, value] : source.headers) {
        if (!isLibraryHeader(name)) {
            request.headers.emplace_back(name, value);
        }
    }
    request.body = source.body;
    for (const auto &[name, part] : source.files) {
        request.parts.push_back({part.name, part.filename, part.content_type, part.content});
    }
    request.remoteAddress = source.remote_addr;
    request.remotePort = source.remote_port;
    // Taken before the session lookup and any fault's wait, so a scripted delay does not shift it.
    request.receivedAt = std::chrono::steady_clock::now();
    return request;
}

void writeReply(const ServiceReply &reply, httplib::Response &response)
{
    response.status = reply.status;
    for (const auto &[name, value] : reply.headers) {
        response.set_header(name, value);
    }
    if (reply.chunked) {
        // The library calls the provider after the handler has returned, when the reply is gone,
        // so the lambda keeps its own copy of the body.
        const std::string body = reply.body;
        response.set_chunked_content_provider(
            reply.contentType, [body](std::size_t offset, httplib::DataSink &sink) {
                if (offset >= body.size()) {
                    sink.done();
                    return true;
                }
                // At most 65536 bytes go out per call, and the offset says how far the body has
                // got: 100000 bytes go as 65536 and 34464, and the next call ends the answer.
                const std::size_t size = std::min(body.size() - offset, std::size_t(64 * 1024));
                return sink.write(body.data() + offset, size);
            });
    } else if (reply.contentType.empty()) {
        // set_content() would add a Content-Type header; setting the body alone keeps the answer
        // without one.
        response.body = reply.body;
    } else {
        response.set_content(reply.body, reply.contentType);
    }
}

struct Route
{
    std::string method;
    std::string path;
    LocalService::Handler handler;
};

// A fault waiting for its request; the list is searched in the order the faults were added.
struct ScriptedFault
{
    std::string method;
    std::string path;
    Fault fault;
};

// A keep-alive connection as its requests show it, for ending it once it idles.
struct OpenConnection
{
    // Address and port of the client's end, which together identify the connection.
    std::string address;
    int port = -1;
    // The descriptor found when the connection was first counted; the idle closer compares it with
    // a fresh search before using it.
    int socket = -1;
    // Null on a plain connection; it belongs to the library and is not freed here.
    SSL *ssl = nullptr;
    // Requests taken on the connection whose answers are not written yet; it may be closed as idle
    // at zero.
    int busy = 0;
    std::chrono::steady_clock::time_point idleSince;
    // Ended by this end: a request that still comes on it is not taken.
    bool ended = false;
};

} // namespace

namespace {

// A TLS connection names its own descriptor; a plain one is searched for by the client's address
// and port among those of the service's port. Callers take a negative result as not found.
int socketOf(const httplib::Request &source, int port)
{
    return source.ssl ? SSL_get_fd(source.ssl)
                      : ConnectionSockets::find(port, source.remote_addr, source.remote_port);
}

} // namespace

// What the service's threads share. The mutex guards the lists, the flags and the callbacks; none
// of the functions that lock it may be called with it held, as it is not recursive.
// connectionBusy() is the exception that expects its caller to hold it.
struct LocalService::State
{
    mutable std::mutex mutex;
    // Signalled for each recorded request; waitForRequests() sleeps on it.
    mutable std::condition_variable recorded;
    // Wakes the timed waits when the service begins to stop, and start() and stop() when the
    // listener has ended.
    std::condition_variable stateChanged;
    std::vector<Route> routes;
    std::vector<LocalService::Observer> observers;
    std::vector<LocalService::Guard> guards;
    LocalService::SessionIdentifier identifySession;
    std::vector<ScriptedFault> faults;
    std::vector<ServiceRequest> requests;
    std::vector<OpenConnection> connections;
    LocalService::IdleClose idleClose = LocalService::IdleClose::Keep;
    std::chrono::milliseconds idleCloseAfter{1000};
    std::thread idleCloser;
    // Requests received whose handling has not ended yet.
    std::size_t inProgress = 0;
    // Set by stop() and taken back by the next start(); the timed waits use it as their condition.
    bool stopping = false;
    // True while no listener runs, including before the first start.
    bool listenerDone = true;

    // Doubles as the sign that the service runs: start() fills it, stop() empties it.
    std::unique_ptr<httplib::Server> server;
    std::optional<ServerCredentials> credentials;
    std::thread listener;
    int port = 0;
    Protocol protocol = Protocol::Http;

    void handle(const httplib::Request &source, httplib::Response &response);
    std::optional<Fault> takeFault(const std::string &method, const std::string &path);
    Handler handlerFor(const std::string &method, const std::string &path) const;
    // False when the service stopped while waiting.
    bool waitUnlessStopping(std::chrono::milliseconds wait);
    // False when the connection's socket cannot be found.
    bool dropConnection(const httplib::Request &source) const;
    void stall(const Fault &fault, httplib::Response &response);
    void trickle(const Fault &fault, httplib::Response &response);
    void cut(const Fault &fault, const httplib::Request &source, httplib::Response &response);
    // Waits, writing nothing, until the client closes the connection, the service stops or `hold` passed.
    void holdUntilHungUp(const httplib::Request &source, std::chrono::milliseconds hold);
    // Counts a request on its connection in, or out once its answer is written; false when this end
    // has already ended that connection (the request is then not taken). Called under the lock.
    bool connectionBusy(const httplib::Request &source, bool starting);
    // Ends the connections idle past the limit, as the mode says; runs until the service stops.
    void closeIdleConnectionsUntilStopped();
};

// Handles one request on a worker thread. Faults come before guards and routes, so a scripted
// fault also hits a path without a route. The order of recording matters to tests: a request is
// listed before anything is answered.
void LocalService::State::handle(const httplib::Request &source, httplib::Response &response)
{
    ServiceRequest request = toServiceRequest(source);
    // Copied under the lock and called outside it, so that an identifier may call the service's
    // own locking methods without a deadlock.
    LocalService::SessionIdentifier identify;
    {
        std::lock_guard lock(mutex);
        identify = identifySession;
    }
    if (identify) {
        // A failing identifier costs the request its session user, not its answer.
        try {
            request.sessionUser = identify(request);
        } catch (const std::exception &error) {
            qWarning("local service: cannot tell whose session %s %s is: %s", request.method.c_str(),
                     request.path.c_str(), error.what());
        }
    }
    {
        std::lock_guard lock(mutex);
        // Counting the connection as busy and recording the request share one lock, so the idle
        // closer cannot end the connection between the two.
        if (!connectionBusy(source, true)) {
            // This end closed the connection already: what still comes on it never reaches a route.
            ConnectionSockets::shutDown(socketOf(source, port));
            return;
        }
        requests.push_back(request);
        ++inProgress;
    }
    // Told before the handling, so waitForRequests() can return while the handler still runs;
    // requestsInProgress() shows when that is over.
    recorded.notify_all();
    // Takes the request out of the count on whichever return is used. It is created after the
    // count went up, so the early return above does not lower it. Bodies sent by a provider are
    // written after handle() returns and are no longer counted.
    struct Ended
    {
        State &state;
        ~Ended()
        {
            std::lock_guard lock(state.mutex);
            --state.inProgress;
        }
    } const ended{*this};

    // Takes one use of the fault, even if the service then stops during its wait.
    if (std::optional<Fault> fault = takeFault(request.method, request.path)) {
        if (!waitUnlessStopping(fault->wait())) {
            dropConnection(source);
            return;
        }
        // Runs the route's handler for what it stores, its answer never sent.
        const auto commit = [this, &request](const char *when) {
            // Calls the route's handler directly: guards are not asked and observers are not told.
            // Without a route there is nothing to store.
            if (const Handler handler = handlerFor(request.method, request.path)) {
                try {
                    handler(request);
                } catch (const std::exception &error) {
                    qWarning("local service: %s %s failed %s: %s", request.method.c_str(),
                             request.path.c_str(), when, error.what());
                }
            }
        };
        switch (fault->kind()) {
        case Fault::Kind::Reply:
            writeReply(fault->fixedReply(), response);
            return;
        case Fault::Kind::CommitThenDrop:
            commit("before its drop");
            [[fallthrough]];
        case Fault::Kind::Drop:
            if (!dropConnection(source)) {
                // An answer would hide that the fault did not happen.
                qWarning("local service: cannot find the connection of %s %s to drop", request.method.c_str(),
                         request.path.c_str());
                writeReply(
                    ServiceReply(ServiceBody::envelope(500, "local service: connection not dropped"), 500),
                    response);
            }
            return;
        case Fault::Kind::Stall:
            stall(*fault, response);
            return;
        case Fault::Kind::Trickle:
            trickle(*fault, response);
            return;
        case Fault::Kind::Cut:
            cut(*fault, source, response);
            return;
        case Fault::Kind::CommitThenCut:
            // The handler runs in full and its real answer is cut short, so the client cannot tell
            // from the broken answer that the change was stored.
            if (const Handler handler = handlerFor(request.method, request.path)) {
                ServiceReply answer;
                try {
                    answer = handler(request);
                } catch (const std::exception &error) {
                    answer = ServiceReply(ServiceBody::envelope(500, error.what()), 500);
                }
                // Here the fault's announced bytes say how much of the answer to send. With 200 of
                // a 500-byte answer, the new fault announces 500, sends 200 and then cuts; asking
                // for more than the answer has sends it all.
                const std::size_t kept = std::min(fault->announcedBytes(), answer.body.size());
                Fault whole = Fault::cut(answer.body.size(), answer.body.substr(0, kept), answer.contentType);
                cut(whole, source, response);
                // cut() has set 200, so the handler's own status goes in after it.
                response.status = answer.status;
                return;
            }
            dropConnection(source);
            return;
        // The change is stored first and the client then waits without an answer, up to the hold
        // time.
        case Fault::Kind::CommitThenStall:
            commit("before its stall");
            holdUntilHungUp(source, fault->hold());
            dropConnection(source);
            return;
        // The reverse order: the change is stored once the client has given up, or once the hold
        // has passed or the service stops.
        case Fault::Kind::CommitAfterHangUp:
            holdUntilHungUp(source, fault->hold());
            commit("after its hang-up");
            dropConnection(source);
            return;
        // The wait above was the whole fault; the request now goes the usual way.
        case Fault::Kind::Delay:
            break;
        }
    }

    std::vector<LocalService::Guard> guarding;
    {
        std::lock_guard lock(mutex);
        guarding = guards;
    }
    Handler handler = handlerFor(request.method, request.path);
    // Guards are asked in the order they were added and the first answer wins. It replaces the
    // handler, so a refusal passes the observers and writeReply() like a route's answer, and a
    // guard can answer a path that has no route.
    for (const LocalService::Guard &guard : guarding) {
        std::optional<ServiceReply> answer;
        try {
            answer = guard(request);
        } catch (const std::exception &error) {
            answer = ServiceReply(ServiceBody::envelope(500, error.what()), 500);
        }
        if (answer) {
            handler = [answer = std::move(*answer)](const ServiceRequest &) { return answer; };
            break;
        }
    }
    // Answered without telling the observers, as no handler ran.
    if (!handler) {
        writeReply(ServiceReply(ServiceBody::envelope(404, "not found"), 404), response);
        return;
    }
    try {
        const ServiceReply reply = handler(request);
        std::vector<Observer> told;
        {
            std::lock_guard lock(mutex);
            told = observers;
        }
        // Observers hear of the reply before it is written, so their effects are in place when the
        // client reads it. One that throws turns the answer into a 500, although the handler's
        // changes stand.
        for (const Observer &observer : told) {
            observer(request, reply);
        }
        writeReply(reply, response);
    } catch (const std::exception &error) {
        qWarning("local service: %s %s failed: %s", request.method.c_str(), request.path.c_str(),
                 error.what());
        writeReply(ServiceReply(ServiceBody::envelope(500, error.what()), 500), response);
    } catch (...) {
        writeReply(ServiceReply(ServiceBody::envelope(500, "handler failed"), 500), response);
    }
}

std::optional<Fault> LocalService::State::takeFault(const std::string &method, const std::string &path)
{
    std::lock_guard lock(mutex);
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        // consume() comes last, so a fault for another method or path loses no use. When it gives
        // false, the search goes on to later faults.
        if (it->method != method || !pathMatches(it->path, path) || !it->fault.consume()) {
            continue;
        }
        // Copied before the erase, which would leave the iterator dangling.
        Fault taken = it->fault;
        if (it->fault.remaining() == 0) {
            faults.erase(it);
        }
        return taken;
    }
    return std::nullopt;
}

LocalService::Handler LocalService::State::handlerFor(const std::string &method,
                                                      const std::string &path) const
{
    std::lock_guard lock(mutex);
    const Route *best = nullptr;
    for (const Route &route : routes) {
        if (route.method != method || !pathMatches(route.path, path)) {
            continue;
        }
        if (route.path == path) {
            return route.handler;
        }
        if (!best || route.path.size() > best->path.size()) {
            best = &route;
        }
    }
    // Returned by value, so the handler can run without the lock while on() replaces its route.
    return best ? best->handler : Handler();
}

bool LocalService::State::waitUnlessStopping(std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex);
    // A wait of zero does not sleep but still reports a stop; the condition keeps a spurious
    // wake-up from ending the wait early.
    if (wait.count() > 0) {
        stateChanged.wait_for(lock, wait, [this] { return stopping; });
    }
    return !stopping;
}

bool LocalService::State::dropConnection(const httplib::Request &source) const
{
    const int socket = socketOf(source, port);
    if (socket < 0) {
        return false;
    }
    ConnectionSockets::shutDown(socket);
    return true;
}

void LocalService::State::stall(const Fault &fault, httplib::Response &response)
{
    response.status = 200;
    // Copied because the provider runs after handle() has returned and its fault is gone;
    // trickle() and cut() copy for the same reason.
    const std::string sent = fault.fixedReply().body;
    // The library calls the provider until the announced length is written; past what is sent it
    // writes nothing and only waits, in short steps so that a hang-up or stop() ends it.
    response.set_content_provider(fault.announcedBytes(), fault.fixedReply().contentType,
                                  [this, sent](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                      if (offset < sent.size()) {
                                          return sink.write(sent.data() + offset, sent.size() - offset);
                                      }
                                      return sink.is_writable() &&
                                             waitUnlessStopping(std::chrono::milliseconds(20));
                                  });
}

void LocalService::State::trickle(const Fault &fault, httplib::Response &response)
{
    response.status = 200;
    const std::string body = fault.fixedReply().body;
    const std::size_t step = fault.stepBytes();
    const std::chrono::milliseconds pause = fault.hold();
    response.set_content_provider(
        body.size(), fault.fixedReply().contentType,
        [this, body, step, pause](std::size_t offset, std::size_t, httplib::DataSink &sink) {
            // The first piece goes at once and the pause comes before each later one: 10 bytes in
            // steps of 4 go as 4, 4 and 2 with two pauses. A false result ends the answer early
            // when the service stops.
            if (offset > 0 && !waitUnlessStopping(pause)) {
                return false;
            }
            return sink.is_writable() &&
                   sink.write(body.data() + offset, std::min(step, body.size() - offset));
        });
}

void LocalService::State::holdUntilHungUp(const httplib::Request &source, std::chrono::milliseconds hold)
{
    const int socket = socketOf(source, port);
    const auto until = std::chrono::steady_clock::now() + hold;
    // Looks for the hang-up about every 100 ms, while a stop wakes the wait directly. The return
    // does not say which of the three ended it.
    while (std::chrono::steady_clock::now() < until && waitUnlessStopping(std::chrono::milliseconds(100))) {
        if (ConnectionSockets::hungUp(socket)) {
            return;
        }
    }
}

bool LocalService::State::connectionBusy(const httplib::Request &source, bool starting)
{
    // A connection is known by its client's address and port; the descriptor is left out, since
    // its number can be reused.
    auto it = std::find_if(connections.begin(), connections.end(), [&](const OpenConnection &open) {
        return open.port == source.remote_port && open.address == source.remote_addr;
    });
    if (it == connections.end()) {
        // Plain connections are found among the descriptors, which only an idle-close mode pays for.
        if (!starting || (!source.ssl && idleClose == LocalService::IdleClose::Keep)) {
            // True means the request may be taken, although the connection is not tracked. An
            // unknown connection is not added at the end of a request either.
            return true;
        }
        OpenConnection opened;
        opened.address = source.remote_addr;
        opened.port = source.remote_port;
        opened.socket = socketOf(source, port);
        // The library hands the connection out read-only; this end shuts it down itself when it idles.
        opened.ssl = const_cast<SSL *>(source.ssl);
        it = connections.insert(connections.end(), std::move(opened));
    }
    if (starting) {
        // The entry stays listed after its end so that a late request is recognised here and
        // refused.
        if (it->ended) {
            return false;
        }
        ++it->busy;
    } else if (it->busy > 0) {
        --it->busy;
    }
    it->idleSince = std::chrono::steady_clock::now();
    return true;
}

// Looks through the connections about every 50 ms, so one is closed up to that much after its
// limit. It holds the lock during a pass and gives it up while waiting, which is when requests can
// be counted in or out.
void LocalService::State::closeIdleConnectionsUntilStopped()
{
    std::unique_lock lock(mutex);
    while (!stopping) {
        stateChanged.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping; });
        const auto now = std::chrono::steady_clock::now();
        for (auto it = connections.begin(); it != connections.end();) {
            // A descriptor that no longer holds this connection was closed, and may be another's now.
            if (ConnectionSockets::find(port, it->address, it->port) != it->socket) {
                it = connections.erase(it);
                continue;
            }
            if (idleClose != LocalService::IdleClose::Keep && !it->ended && it->busy == 0 &&
                now - it->idleSince >= idleCloseAfter) {
                // Set under the lock that connectionBusy() needs: a request is either counted
                // before this and keeps the connection open, or finds it ended.
                it->ended = true;
                if (idleClose == LocalService::IdleClose::Reset) {
                    ConnectionSockets::reset(it->socket);
                } else {
                    // TLS gets its close_notify first, since nothing can follow the FIN. Whether
                    // the FIN follows depends on the mode; a plain connection has no close_notify
                    // and gets the FIN in either case.
                    if (it->ssl) {
                        // The worker only polls the descriptor while the connection idles.
                        SSL_shutdown(it->ssl);
                    }
                    if (idleClose == LocalService::IdleClose::CloseNotifyAndFin || !it->ssl) {
                        ConnectionSockets::finishSending(it->socket);
                    }
                }
            }
            ++it;
        }
    }
}

void LocalService::State::cut(const Fault &fault, const httplib::Request &source, httplib::Response &response)
{
    response.status = 200;
    // Looked up now, while the request is at hand; the provider runs later and keeps the number.
    const int socket = socketOf(source, port);
    const std::string sent = fault.fixedReply().body;
    // The part is written, then the connection is shut down under the library, which then gives up
    // on the rest: the client sees the answer end before its announced length or its last chunk.
    auto provider = [sent, socket](std::size_t offset, httplib::DataSink &sink) {
        // The first call sends the part, and the next one, with the offset past it, shuts the
        // connection down. With nothing to send, the first call does so.
        if (offset < sent.size()) {
            return sink.write(sent.data() + offset, sent.size() - offset);
        }
        ConnectionSockets::shutDown(socket);
        return false;
    };
    // Zero announced bytes selects a chunked answer, which carries no length, so the missing last
    // chunk is what shows the cut.
    if (fault.announcedBytes() == 0) {
        response.set_chunked_content_provider(
            fault.fixedReply().contentType,
            [provider](std::size_t offset, httplib::DataSink &sink) { return provider(offset, sink); });
        return;
    }
    response.set_content_provider(fault.announcedBytes(), fault.fixedReply().contentType,
                                  [provider](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                      return provider(offset, sink);
                                  });
}

LocalService::LocalService()
    : LocalService(Options())
{}

LocalService::LocalService(Protocol protocol)
    : LocalService([protocol] {
        Options options;
        options.protocol = protocol;
        return options;
    }())
{}

LocalService::LocalService(Options options)
    : m_options(options)
    , m_state(std::make_shared<State>())
{
    m_state->protocol = options.protocol;
}

LocalService::~LocalService()
{
    // The threads hold plain references into the state, so they must be joined before it is
    // destroyed.
    stop();
}

// Does nothing when already running. It throws when the server cannot be set up or bound or its
// listener ends at once, and then leaves no server behind, so a later start() can try again.
void LocalService::start()
{
    State &state = *m_state;
    if (state.server) {
        return;
    }
    std::unique_ptr<httplib::Server> server;
    if (m_options.protocol == Protocol::Https && !m_options.certificateFile.empty()) {
        server = std::make_unique<httplib::SSLServer>(m_options.certificateFile.c_str(),
                                                      m_options.privateKeyFile.c_str());
    } else if (m_options.protocol == Protocol::Https) {
        const TestCertificateAuthority &authority =
            m_options.authority ? *m_options.authority : TestCertificateAuthority::shared();
        state.credentials = authority.issueServerCertificate();
        // The server takes its own references to the certificate and key.
        server = std::make_unique<httplib::SSLServer>(state.credentials->certificate.get(),
                                                      state.credentials->key.get());
    } else {
        server = std::make_unique<httplib::Server>();
    }
    if (!server->is_valid()) {
        throw std::runtime_error("local service: the server could not be set up");
    }
    // Small answers would otherwise wait for the peer's delayed acknowledgement.
    server->set_tcp_nodelay(true);
    // A real service keeps a connection for many requests; the library's default closes it after five,
    // which would make every fifth request of a long read open a new connection.
    server->set_keep_alive_max_count(1000);
    // At least one worker, even when the options ask for zero or fewer.
    const auto threadCount = static_cast<std::size_t>(std::max(1, m_options.threadCount));
    // The library calls this on the listener thread and takes ownership of the pool. The signal is
    // blocked before the pool creates its threads, which inherit the mask.
    server->new_task_queue = [threadCount] {
        blockBrokenPipeSignal();
        return new httplib::ThreadPool(threadCount);
    };
    const auto handler = [&state](const httplib::Request &request, httplib::Response &response) {
        state.handle(request, response);
    };
    // The library tells of an answer once it is written: only then may its connection count as idle.
    server->set_logger([&state](const httplib::Request &request, const httplib::Response &) {
        std::lock_guard lock(state.mutex);
        state.connectionBusy(request, false);
    });
    // Uses a mode chosen before the start; closeIdleConnections() sets it again on a running
    // server.
    server->set_keep_alive_timeout(keepAliveSeconds(state.idleClose, state.idleCloseAfter));
    server->Get(anyPath, handler);
    server->Post(anyPath, httplib::Server::Handler(handler));
    server->Put(anyPath, httplib::Server::Handler(handler));
    server->Patch(anyPath, httplib::Server::Handler(handler));
    server->Delete(anyPath, httplib::Server::Handler(handler));
    server->Options(anyPath, handler);

#ifndef _WIN32
    // The library's default (SO_REUSEPORT) lets a second program listen on a port already taken, and
    // the kernel then hands each connection to either: a demo started beside another would answer
    // only some of its client's requests. SO_REUSEADDR alone keeps a fast restart and refuses a taken
    // port. (Windows' default is already exclusive.)
    server->set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
#endif
    // A port in the options is taken as it is, otherwise the system picks a free one; failure of
    // either ends up as a value not above zero.
    const int port = m_options.port > 0
                         ? (server->bind_to_port("127.0.0.1", m_options.port) ? m_options.port : -1)
                         : server->bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        throw std::runtime_error("local service: cannot bind to 127.0.0.1");
    }
    {
        // Puts the flags back for a start after a stop. It has to come before the listener thread,
        // whose own listenerDone would otherwise be overwritten.
        std::lock_guard lock(state.mutex);
        state.port = port;
        state.stopping = false;
        state.listenerDone = false;
    }
    state.server = std::move(server);
    httplib::Server *listening = state.server.get();
    state.listener = std::thread([&state, listening] {
        blockBrokenPipeSignal();
        // Blocks until the server is stopped or fails, so the lines after it mark the listener's
        // end.
        listening->listen_after_bind();
        {
            std::lock_guard lock(state.mutex);
            state.listenerDone = true;
        }
        state.stateChanged.notify_all();
    });
    // stop() only takes effect once the listener runs, so wait for it here.
    std::unique_lock lock(state.mutex);
    // Nothing signals that the server has begun to run, hence the 1 ms polling; listenerDone ends
    // the loop when listening failed.
    while (!listening->is_running() && !state.listenerDone) {
        state.stateChanged.wait_for(lock, std::chrono::milliseconds(1));
    }
    if (state.listenerDone) {
        lock.unlock();
        state.listener.join();
        state.server.reset();
        throw std::runtime_error("local service: the listener did not start");
    }
    lock.unlock();
    // Started last, so the failure path above has just the listener to join.
    state.idleCloser = std::thread([&state] { state.closeIdleConnectionsUntilStopped(); });
}

void LocalService::stop()
{
    State &state = *m_state;
    if (!state.server) {
        return;
    }
    {
        // Set before the server is stopped, so that delays, stalls and holds give up and their
        // workers can finish.
        std::lock_guard lock(state.mutex);
        state.stopping = true;
    }
    state.stateChanged.notify_all();
    state.server->stop();
    // Workers wait on idle keep-alive connections for seconds; closing those lets them finish now.
    std::unique_lock lock(state.mutex);
    while (!state.listenerDone) {
        // The lock is released during the shutdowns because finishing workers need it to count
        // their requests out. The pass is repeated every 20 ms until the listener ends, so a
        // connection missed by one pass is met by the next.
        lock.unlock();
        for (const int socket : ConnectionSockets::accepted(state.port)) {
            ConnectionSockets::shutDown(socket);
        }
        lock.lock();
        state.stateChanged.wait_for(lock, std::chrono::milliseconds(20),
                                    [&state] { return state.listenerDone; });
    }
    lock.unlock();
    state.listener.join();
    if (state.idleCloser.joinable()) {
        state.idleCloser.join();
    }
    // Done after both joins, when no worker or idle closer is left to use the entries.
    state.connections.clear();
    state.server.reset();
    state.credentials.reset();
}

bool LocalService::isRunning() const
{
    return m_state->server != nullptr;
}

// Zero before the first start; after a stop it keeps the last port. When the system picks the
// port, a restart may bring another, so addresses should be asked for again.
int LocalService::port() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->port;
}

QString LocalService::baseUrl() const
{
    return QString::fromStdString(baseAddress());
}

std::string LocalService::baseAddress() const
{
    const char *scheme = m_options.protocol == Protocol::Https ? "https" : "http";
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port());
}

QUrl LocalService::url(const std::string &pathAndQuery) const
{
    return QUrl(QString::fromStdString(baseAddress() + pathAndQuery));
}

// Empty for a plain service. It chooses the authority as start() does, so without a certificate
// file in the options this is the issuer of the server's certificate.
QByteArray LocalService::caCertificatePem() const
{
    if (m_options.protocol != Protocol::Https) {
        return {};
    }
    const TestCertificateAuthority &authority =
        m_options.authority ? *m_options.authority : TestCertificateAuthority::shared();
    return authority.certificatePem();
}

void LocalService::on(const std::string &method, const std::string &path, Handler handler)
{
    std::lock_guard lock(m_state->mutex);
    auto &routes = m_state->routes;
    const auto same = [&](const Route &route) { return route.method == method && route.path == path; };
    // One handler per method and path: a second on() for the same pair replaces the first. It
    // works while the service runs, and a request that already copied the old handler finishes
    // with it.
    routes.erase(std::remove_if(routes.begin(), routes.end(), same), routes.end());
    routes.push_back({method, path, std::move(handler)});
}

void LocalService::observe(Observer observer)
{
    std::lock_guard lock(m_state->mutex);
    m_state->observers.push_back(std::move(observer));
}

void LocalService::guard(Guard guard)
{
    std::lock_guard lock(m_state->mutex);
    m_state->guards.push_back(std::move(guard));
}

void LocalService::identifySessions(SessionIdentifier identify)
{
    std::lock_guard lock(m_state->mutex);
    m_state->identifySession = std::move(identify);
}

void LocalService::fault(const std::string &method, const std::string &path, Fault fault)
{
    // A fault without uses would have nothing to do, so it is not queued.
    if (fault.remaining() == 0) {
        return;
    }
    std::lock_guard lock(m_state->mutex);
    // Queued behind earlier faults; when two match the same request, the earlier one is tried
    // first.
    m_state->faults.push_back({method, path, std::move(fault)});
}

// May be called before or after start(); the idle closer reads the mode on its next pass. A plain
// connection that has been served under Keep is not tracked yet, so the new limit reaches it from
// its next request on.
void LocalService::closeIdleConnections(IdleClose how, std::chrono::milliseconds after)
{
    std::lock_guard lock(m_state->mutex);
    m_state->idleClose = how;
    m_state->idleCloseAfter = after;
    // The library's own timeout has to move along, or it could end a connection before the chosen
    // mode does.
    if (m_state->server) {
        m_state->server->set_keep_alive_timeout(keepAliveSeconds(how, after));
    }
}

void LocalService::clearFaults()
{
    // Affects faults still queued; one already taken by a request runs to its end.
    std::lock_guard lock(m_state->mutex);
    m_state->faults.clear();
}

std::vector<ServiceRequest> LocalService::requests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

std::vector<ServiceRequest> LocalService::requests(const std::string &method, const std::string &path) const
{
    std::lock_guard lock(m_state->mutex);
    std::vector<ServiceRequest> matching;
    for (const ServiceRequest &request : m_state->requests) {
        if (request.method == method && pathMatches(path, request.path)) {
            matching.push_back(request);
        }
    }
    return matching;
}

bool LocalService::routes(const std::string &method, const std::string &path) const
{
    // handlerFor() takes the lock itself, so locking here as well would deadlock.
    return bool(m_state->handlerFor(method, path));
}

std::size_t LocalService::requestCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requests.size();
}

std::size_t LocalService::requestCount(const std::string &method, const std::string &path) const
{
    std::lock_guard lock(m_state->mutex);
    return static_cast<std::size_t>(
        std::count_if(m_state->requests.begin(), m_state->requests.end(), [&](const ServiceRequest &request) {
            return request.method == method && pathMatches(path, request.path);
        }));
}

std::size_t LocalService::requestsInProgress() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->inProgress;
}

void LocalService::clearRequests()
{
    // Counting for waitForRequests() starts again from zero; requests still being handled stay in
    // requestsInProgress().
    std::lock_guard lock(m_state->mutex);
    m_state->requests.clear();
}

bool LocalService::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_state->mutex);
    // Returns at once when enough requests are already recorded, and false when the time runs out
    // first. The count covers requests since the last clearRequests(), whatever their path.
    return m_state->recorded.wait_for(lock, timeout, [&] { return m_state->requests.size() >= count; });
}
