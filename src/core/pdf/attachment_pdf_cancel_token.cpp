/*
 * Keeps one cancellation state behind a shared pointer, so the copy held by a download step sees
 * the same reason and listeners as the caller's copy. The reason leaves none at most once, and
 * that change runs the waiting listeners synchronously. There is no locking, so copies must not be
 * used from several threads at once.
 */
#include "core/pdf/attachment_pdf_cancel_token.h"

#include <utility>
#include <vector>

struct AttachmentPdfCancelToken::State
{
    AttachmentPdfCancelReason reason = AttachmentPdfCancelReason::none;
    int nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> listeners;
};

AttachmentPdfCancelToken::AttachmentPdfCancelToken()
    : m_state(std::make_shared<State>())
{}

void AttachmentPdfCancelToken::cancel(AttachmentPdfCancelReason reason) const
{
    if (m_state->reason != AttachmentPdfCancelReason::none || reason == AttachmentPdfCancelReason::none) {
        return;
    }
    m_state->reason = reason;
    // The list is emptied before the loop, so a listener may add or remove listeners without
    // disturbing the iteration.
    auto listeners = std::exchange(m_state->listeners, {});
    for (auto &listener : listeners) {
        listener.second();
    }
}

bool AttachmentPdfCancelToken::isCancelled() const
{
    return m_state->reason != AttachmentPdfCancelReason::none;
}

AttachmentPdfCancelReason AttachmentPdfCancelToken::reason() const
{
    return m_state->reason;
}

int AttachmentPdfCancelToken::addListener(std::function<void()> listener) const
{
    const int id = m_state->nextId++;
    if (!isCancelled()) {
        m_state->listeners.emplace_back(id, std::move(listener));
    }
    return id;
}

void AttachmentPdfCancelToken::removeListener(int id) const
{
    std::erase_if(m_state->listeners, [id](const auto &entry) { return entry.first == id; });
}
