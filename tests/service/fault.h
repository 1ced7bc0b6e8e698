#pragma once

#include "service_reply.h"

#include <chrono>
#include <cstddef>
#include <string>

// A scripted misbehaviour of one route, applied instead of (or, for a delay, before) its handler.
// A fault applies once unless told otherwise: `Fault::status(502).times(3)`, `Fault::drop().persistent()`.
class Fault final
{
public:
    enum class Kind
    {
        // Answers a fixed reply instead of the handler.
        Reply,
        // Waits, then lets the handler answer.
        Delay,
        // Closes the connection without any HTTP answer.
        Drop,
        // Lets the handler run (and commit what it writes), then closes the connection without its
        // answer: a write whose outcome the client cannot know.
        CommitThenDrop,
        // Answers 200 announcing a body longer than it sends, then holds the connection.
        Stall,
    };

    // An HTTP status with the given body (empty by default).
    static Fault status(int httpStatus, std::string body = {});
    // HTTP 200 with {"code":code,"msg":msg}.
    static Fault envelopeCode(int code, std::string msg);
    // HTTP 200 with a body that is not JSON (or not the JSON the client expects).
    static Fault malformed(std::string body);
    // Any fixed reply.
    static Fault reply(ServiceReply reply);
    static Fault delay(std::chrono::milliseconds delay);
    static Fault delay(int milliseconds) { return delay(std::chrono::milliseconds(milliseconds)); }
    // Qt resends a request whose connection closed before any answer (once over HTTP, up to three
    // times over HTTPS), so a drop the client should see needs persistent() or times(4).
    static Fault drop();
    // The handler runs and its answer is dropped; Qt resends as for drop(), and each resend runs the
    // handler again, so the route must refuse what it has already done.
    static Fault commitThenDrop();
    // HTTP 200 whose Content-Length announces `announcedBytes`, of which it sends `sent` and then
    // nothing more until the client hangs up or the service stops.
    static Fault stall(std::size_t announcedBytes, std::string sent,
                       std::string contentType = "application/octet-stream");

    // Applies to the next count requests, then the route answers normally again.
    Fault &times(int count);
    // Applies to every request until the faults are cleared.
    Fault &persistent();
    // Waits this long before the fault takes effect (a slow 502, a drop after a while).
    Fault &after(std::chrono::milliseconds wait);

    Kind kind() const { return m_kind; }
    const ServiceReply &fixedReply() const { return m_reply; }
    std::chrono::milliseconds wait() const { return m_wait; }
    std::size_t announcedBytes() const { return m_announcedBytes; }
    // The requests left to apply to; -1 for a persistent fault.
    int remaining() const { return m_remaining; }
    // Counts one use; false when the fault has none left.
    bool consume();

private:
    explicit Fault(Kind kind);

    Kind m_kind;
    ServiceReply m_reply;
    std::chrono::milliseconds m_wait{0};
    std::size_t m_announcedBytes = 0;
    int m_remaining = 1;
};
