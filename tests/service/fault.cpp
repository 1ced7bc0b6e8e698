/*
 * Describes faults as plain values; nothing here touches a connection. Each factory sets a kind
 * and just the fields that kind needs, the chained setters adjust that same object, and consume()
 * counts down its uses.
 */
#include "fault.h"

#include <algorithm>

Fault::Fault(Kind kind)
    : m_kind(kind)
{}

Fault Fault::status(int httpStatus, std::string body)
{
    return reply(ServiceReply::raw(std::move(body), httpStatus));
}

Fault Fault::envelopeCode(int code, std::string msg)
{
    return reply(ServiceReply(ServiceBody::envelope(code, msg)));
}

Fault Fault::malformed(std::string body)
{
    return reply(ServiceReply::raw(std::move(body)));
}

Fault Fault::reply(ServiceReply reply)
{
    Fault fault(Kind::Reply);
    fault.m_reply = std::move(reply);
    return fault;
}

Fault Fault::delay(std::chrono::milliseconds delay)
{
    Fault fault(Kind::Delay);
    // Shares its field with after(), so a later after() replaces this delay instead of adding to
    // it.
    fault.m_wait = delay;
    return fault;
}

Fault Fault::drop()
{
    return Fault(Kind::Drop);
}

Fault Fault::commitThenDrop()
{
    return Fault(Kind::CommitThenDrop);
}

Fault Fault::stall(std::size_t announcedBytes, std::string sent, std::string contentType)
{
    Fault fault(Kind::Stall);
    fault.m_reply = ServiceReply::raw(std::move(sent), 200, std::move(contentType));
    fault.m_announcedBytes = announcedBytes;
    return fault;
}

Fault Fault::cut(std::size_t announcedBytes, std::string sent, std::string contentType)
{
    // Carries the same data as a stall; only the kind, and so the ending, differs.
    Fault fault = stall(announcedBytes, std::move(sent), std::move(contentType));
    fault.m_kind = Kind::Cut;
    return fault;
}

Fault Fault::commitThenCut(std::size_t keptBytes)
{
    Fault fault(Kind::CommitThenCut);
    fault.m_announcedBytes = keptBytes;
    return fault;
}

Fault Fault::commitThenStall(std::chrono::milliseconds hold)
{
    Fault fault(Kind::CommitThenStall);
    fault.m_hold = hold;
    return fault;
}

Fault Fault::commitAfterHangUp(std::chrono::milliseconds hold)
{
    Fault fault(Kind::CommitAfterHangUp);
    fault.m_hold = hold;
    return fault;
}

Fault Fault::trickle(std::string body, std::size_t bytesPerStep, std::chrono::milliseconds step,
                     std::string contentType)
{
    Fault fault(Kind::Trickle);
    fault.m_reply = ServiceReply::raw(std::move(body), 200, std::move(contentType));
    // At least one byte per step, so that a step of 0 still makes progress.
    fault.m_stepBytes = std::max<std::size_t>(1, bytesPerStep);
    fault.m_hold = step;
    return fault;
}

Fault &Fault::times(int count)
{
    // Negative counts become 0, because -1 is reserved for persistent().
    m_remaining = count < 0 ? 0 : count;
    return *this;
}

Fault &Fault::persistent()
{
    m_remaining = -1;
    return *this;
}

Fault &Fault::after(std::chrono::milliseconds wait)
{
    m_wait = wait;
    return *this;
}

// After times(2) it returns true, true, then false. A persistent fault stays at -1 and never runs
// out.
bool Fault::consume()
{
    if (m_remaining == 0) {
        return false;
    }
    if (m_remaining > 0) {
        --m_remaining;
    }
    return true;
}
