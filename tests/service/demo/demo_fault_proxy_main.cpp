// The demo's fault proxy: it stands where the client reaches the demo service (HTTPS with the run's
// certificate), passes every request on to the service and its answer back, and misbehaves on the
// requests a fault names, switched while it runs through a plain-HTTP control port on 127.0.0.1
// (scripts/fault speaks to it). See the README.

#include "demo_process.h"

#include "../http_library.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

// Where forwarded requests go and the CA file the service's certificate is checked against. main
// refuses port 0 or an empty path before using it, and each proxy route captures its own copy, so
// a change made after the routes are registered would not reach them.
struct Upstream
{
    int port = 0;
    std::string caFile;
};

// HTTP header names are case-insensitive, so "Content-Type" and "content-type" must match. The
// sizes are compared first because std::equal is given no end for b and would read past a shorter
// one.
bool sameName(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char can hold for
               // bytes above 127.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Filters headers in both directions: the client's request and the service's reply. Most of the
// dropped names describe one connection or the framing of one body, and both are made anew on each
// side of the proxy.
bool passesOn(const std::string &name)
{
    static const char *const dropped[] = {"host",       "content-length", "transfer-encoding",
                                          "connection", "keep-alive",     "accept-encoding"};
    for (const char *skip : dropped) {
        if (sameName(name, skip)) {
            return false;
        }
    }
    return true;
}

// The request's body as it came: the raw body, or the multipart form written again from its parts.
std::string bodyOf(const ServiceRequest &request, httplib::Headers &headers)
{
    // Without parts the body goes on byte for byte and the Content-Type already in headers stays
    // valid.
    if (request.parts.empty()) {
        return request.body;
    }
    std::random_device random;
    // The boundary must not occur inside a part's content; the random number makes such a clash
    // unlikely.
    const std::string boundary = "----CorvaneProxyBoundary" + std::to_string(random());
    std::string body;
    for (const ServicePart &part : request.parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
        if (!part.fileName.empty()) {
            body += "; filename=\"" + part.fileName + "\"";
        }
        body += "\r\n";
        if (!part.contentType.empty()) {
            body += "Content-Type: " + part.contentType + "\r\n";
        }
        // The first line break ends the part's headers with an empty line; the one after the
        // content belongs to the next delimiter, so the content itself does not grow.
        body += "\r\n" + part.content + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    // The copied Content-Type names the boundary of the form as the client wrote it, which no
    // longer matches. Headers is a multimap, so emplacing the new value without erasing the old
    // one would send both.
    for (auto it = headers.begin(); it != headers.end();) {
        it = sameName(it->first, "content-type") ? headers.erase(it) : std::next(it);
    }
    headers.emplace("Content-Type", "multipart/form-data; boundary=" + boundary);
    return body;
}

// Sends the request on to the service and gives its answer; a service that does not answer is a bad
// gateway, as a real proxy tells it.
ServiceReply forward(const Upstream &upstream, const ServiceRequest &request)
{
    // A client of its own for each request, so requests handled at the same time share no
    // connection state.
    httplib::SSLClient client("127.0.0.1", upstream.port);
    client.set_ca_cert_path(upstream.caFile.c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(5, 0);
    // Seconds, then microseconds. A service silent for longer than 120 seconds makes send fail,
    // and the client gets the 502 below.
    client.set_read_timeout(120, 0);
    client.set_write_timeout(30, 0);
    httplib::Request outgoing;
    outgoing.method = request.method;
    outgoing.path = request.target;
    for (const auto &[name, value] : request.headers) {
        if (passesOn(name)) {
            outgoing.headers.emplace(name, value);
        }
    }
    // Must follow the header copy, since bodyOf replaces the Content-Type among the headers
    // already copied.
    outgoing.body = bodyOf(request, outgoing.headers);
    httplib::Result result = client.send(outgoing);
    // The result is empty only when no response came, as on a refused connection, a failed
    // certificate check or a timeout. An error status from the service itself is a result and is
    // passed on unchanged.
    if (!result) {
        return ServiceReply::raw("<html><body><h1>502 Bad Gateway</h1></body></html>", 502, "text/html");
    }
    ServiceReply reply =
        ServiceReply::raw(result->body, result->status,
                          result->has_header("Content-Type") ? result->get_header_value("Content-Type") : "");
    for (const auto &[name, value] : result->headers) {
        // The content type was already given to raw above, so it is not added a second time.
        if (passesOn(name) && !sameName(name, "content-type")) {
            reply.withHeader(name, value);
        }
    }
    return reply;
}

// The fault a control request names; none (with the reason) when it names none that is known.
std::optional<Fault> faultOf(const Json &body, std::string &refusal)
{
    // value() falls back to the default only for a missing key; it throws when body is not an
    // object, which the /fault handler checks beforehand, or when the stored type does not
    // convert.
    const std::string kind = body.value("kind", "");
    const int ms = body.value("ms", 0);
    std::optional<Fault> fault;
    if (kind == "delay") {
        fault = Fault::delay(ms > 0 ? ms : 40000);
    } else if (kind == "stall") {
        fault = Fault::commitThenStall();
    } else if (kind == "reset-before") {
        fault = Fault::drop();
    } else if (kind == "reset-after") {
        fault = Fault::commitThenDrop();
    } else if (kind == "cut") {
        // Clamped before the cast, since -1 as a std::size_t would become a huge count.
        fault = Fault::commitThenCut(std::size_t(std::max(0, body.value("bytes", 3000))));
    } else if (kind == "status") {
        const int status = body.value("status", 502);
        fault = Fault::status(status, "{\"code\":" + std::to_string(status) + ",\"msg\":\"代理注入的状态\"}");
    } else {
        refusal = "unknown fault kind: " + kind;
        return std::nullopt;
    }
    const int times = body.value("times", 1);
    // A negative count keeps the fault until it is cleared; a missing one means a single use.
    if (times < 0) {
        fault->persistent();
    } else {
        fault->times(times);
    }
    // For "delay" the ms are already the delay itself; for the other kinds they are handed on
    // separately, so {"kind":"status","ms":200} gives a status fault with after(200 ms).
    if (kind != "delay" && ms > 0) {
        fault->after(std::chrono::milliseconds(ms));
    }
    return fault;
}

int usage()
{
    std::fprintf(stderr, "usage: corvane_fault_proxy --port N --cert FILE --key FILE --upstream-port N "
                         "--upstream-ca FILE --control-port N\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    int port = 0;
    int controlPort = 0;
    std::string certificate;
    std::string key;
    Upstream upstream;
    // Arguments are read as name and value pairs. A last name without a value is never read, so
    // "--port 8443 --key" leaves key empty and ends in usage().
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--port") {
            port = std::atoi(value.c_str());
        } else if (name == "--control-port") {
            controlPort = std::atoi(value.c_str());
        } else if (name == "--cert") {
            certificate = value;
        } else if (name == "--key") {
            key = value;
        } else if (name == "--upstream-port") {
            upstream.port = std::atoi(value.c_str());
        } else if (name == "--upstream-ca") {
            upstream.caFile = value;
        } else {
            return usage();
        }
    }
    // atoi gives 0 for text that is no number, so a mistyped port is caught here too.
    if (port <= 0 || controlPort <= 0 || upstream.port <= 0 || certificate.empty() || key.empty() ||
        upstream.caFile.empty()) {
        return usage();
    }

    // Comes before the services start, because a new thread inherits the signal mask of the thread
    // that creates it.
    const DemoProcess::StopSignals stopSignals = DemoProcess::blockStopSignals();

    try {
        LocalService proxy(DemoProcess::httpsOn(port, certificate, key));
        for (const char *method : {"GET", "POST", "PUT", "DELETE", "PATCH"}) {
            proxy.on(method, "/*",
                     [upstream](const ServiceRequest &request) { return forward(upstream, request); });
        }

        LocalService::Options controlOptions;
        controlOptions.port = controlPort;
        controlOptions.threadCount = 2;
        // A service separate from the proxy, so it can still answer /accept after /refuse has
        // stopped the proxy.
        LocalService control(controlOptions);
        // The control service has two threads; this keeps a /refuse and an /accept arriving
        // together from running stop and start at once.
        std::mutex refusing;
        control.on("POST", "/fault", [&proxy](const ServiceRequest &request) -> ServiceReply {
            // With exceptions off, malformed text gives a discarded value that is not an object,
            // so it gets the same 400 as an array does.
            const Json body = Json::parse(request.body, nullptr, false);
            std::string refusal;
            const std::optional<Fault> fault = body.is_object() ? faultOf(body, refusal) : std::nullopt;
            if (!fault) {
                return ServiceReply(
                    Json{{"ok", false}, {"msg", refusal.empty() ? "not a JSON object" : refusal}}, 400);
            }
            proxy.fault(body.value("method", "POST"), body.value("path", "/*"), *fault);
            return Json{{"ok", true}};
        });
        // Clears the faults and the idle closing, but does not start a proxy stopped by /refuse;
        // that takes /accept.
        control.on("POST", "/pass", [&proxy](const ServiceRequest &) -> ServiceReply {
            proxy.clearFaults();
            proxy.closeIdleConnections(LocalService::IdleClose::Keep);
            return Json{{"ok", true}};
        });
        // How the proxy ends a client's connection once it has idled: as a TLS end or load balancer
        // with a short keep-alive limit does.
        control.on("POST", "/idle-close", [&proxy](const ServiceRequest &request) -> ServiceReply {
            const Json body = Json::parse(request.body, nullptr, false);
            // A body that is no object leaves this empty, which matches no mode and ends in the
            // 400 below.
            const std::string how = body.is_object() ? body.value("how", "") : "";
            const int ms = body.is_object() ? body.value("ms", 1000) : 1000;
            const std::pair<const char *, LocalService::IdleClose> modes[] = {
                {"keep", LocalService::IdleClose::Keep},
                {"close-notify", LocalService::IdleClose::CloseNotify},
                {"close-notify-fin", LocalService::IdleClose::CloseNotifyAndFin},
                {"reset", LocalService::IdleClose::Reset}};
            for (const auto &[name, mode] : modes) {
                if (how == name) {
                    proxy.closeIdleConnections(mode, std::chrono::milliseconds(std::max(1, ms)));
                    return Json{{"ok", true}};
                }
            }
            return ServiceReply(Json{{"ok", false}, {"msg", "unknown idle close: " + how}}, 400);
        });
        control.on("POST", "/refuse", [&proxy, &refusing](const ServiceRequest &) -> ServiceReply {
            std::lock_guard lock(refusing);
            proxy.stop();
            return Json{{"ok", true}};
        });
        control.on("POST", "/accept", [&proxy, &refusing](const ServiceRequest &) -> ServiceReply {
            std::lock_guard lock(refusing);
            proxy.start();
            return Json{{"ok", true}};
        });
        control.on("GET", "/requests", [&proxy](const ServiceRequest &request) -> ServiceReply {
            const std::size_t last =
                std::size_t(std::max(1, std::atoi(request.queryValue("last").value_or("30").c_str())));
            const std::vector<ServiceRequest> seen = proxy.requests();
            Json rows = Json::array();
            // The comparison keeps the unsigned subtraction from wrapping: with 50 seen and last
            // 30 it starts at 20, with 10 seen at 0. The count in the reply is still that of all
            // seen.
            for (std::size_t i = seen.size() > last ? seen.size() - last : 0; i < seen.size(); ++i) {
                rows.push_back(seen[i].method + " " + seen[i].target);
            }
            return Json{{"count", seen.size()}, {"last", rows}};
        });
        proxy.start();
        control.start();
        std::cout << "fault proxy listening on " << proxy.baseAddress() << ", control on "
                  << control.baseAddress() << std::endl;
        DemoProcess::waitForStop(stopSignals);
        // The control service stops first, so that no late /accept can start the proxy again after
        // its own stop.
        control.stop();
        proxy.stop();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "fault proxy: %s\n", error.what());
        return 1;
    }
    return 0;
}
