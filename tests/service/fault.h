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
        // Answers 200 and part of the body (of an announced length, or chunked), then resets the
        // connection: an answer cut after its status.
        Cut,
        // Lets the handler run, then sends its status and part of its body and resets the connection.
        CommitThenCut,
        // Lets the handler run, then answers nothing until the client hangs up (or a while has passed).
        CommitThenStall,
        // Answers nothing until the client hangs up (or a while has passed), then lets the handler run
        // and closes the connection: a write stored only once the client gave up on it.
        CommitAfterHangUp,
        // Answers 200 with a body of announced length, a few bytes at a time with a pause between.
        Trickle,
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
    // Qt resends a read whose connection closed before any answer (once over HTTP, up to three times
    // over HTTPS), so a drop a GET should see needs persistent() or times(4); the client's transport
    // never lets a write be sent again, so one drop is what a POST, PUT or DELETE sees.
    static Fault drop();
    // The handler runs and its answer is dropped: a write whose outcome the client cannot know.
    static Fault commitThenDrop();
    // HTTP 200 whose Content-Length announces `announcedBytes`, of which it sends `sent` and then
    // nothing more until the client hangs up or the service stops.
    static Fault stall(std::size_t announcedBytes, std::string sent,
                       std::string contentType = "application/octet-stream");
    // HTTP 200 that sends `sent` of a body announced as `announcedBytes` long (chunked when 0), then
    // resets the connection.
    static Fault cut(std::size_t announcedBytes, std::string sent,
                     std::string contentType = "application/json");
    // The handler's own answer, its length announced, cut after `keptBytes` of its body.
    static Fault commitThenCut(std::size_t keptBytes);
    // The handler runs and its answer never comes: the connection is held for up to `hold`.
    static Fault commitThenStall(std::chrono::milliseconds hold = std::chrono::seconds(120));
    // No answer; once the client hung up (or `hold` passed) the handler runs: stored too late to be told.
    static Fault commitAfterHangUp(std::chrono::milliseconds hold = std::chrono::seconds(120));

    // HTTP 200 with the body, `bytesPerStep` of it every `step` (until the client hangs up).
    static Fault trickle(std::string body, std::size_t bytesPerStep, std::chrono::milliseconds step,
                         std::string contentType = "application/json");

    // Applies to the next count requests, then the route answers normally again.
    Fault &times(int count);
    // Applies to every request until the faults are cleared.
    Fault &persistent();
    // Waits this long before the fault takes effect (a slow 502, a drop after a while).
    Fault &after(std::chrono::milliseconds wait);

    Kind kind() const { return m_kind; }
    const ServiceReply &fixedReply() const { return m_reply; }
    std::chrono::milliseconds wait() const { return m_wait; }
    // The length a stalled or cut answer announces; 0 for a cut chunked answer. For CommitThenCut,
    // the bytes of the handler's body that are sent.
    std::size_t announcedBytes() const { return m_announcedBytes; }
    // How many bytes a trickle sends at each step.
    std::size_t stepBytes() const { return m_stepBytes; }
    // How long CommitThenStall or CommitAfterHangUp holds the connection; a trickle's pause between steps.
    std::chrono::milliseconds hold() const { return m_hold; }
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
    std::chrono::milliseconds m_hold{0};
    std::size_t m_stepBytes = 0;
    int m_remaining = 1;
};
