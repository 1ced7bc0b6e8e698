#pragma once

#include <functional>
#include <memory>

// Why a PDF load's token was cancelled: asked for, or by one of the download's own signals.
enum class AttachmentPdfCancelReason
{
    none,
    requested,
    tooLarge,
    timeout
};

// A cancellation shared by the caller and the steps of one load (copies share one state). The first
// cancellation wins; listeners run once, in the call that cancels.
class AttachmentPdfCancelToken final
{
public:
    AttachmentPdfCancelToken();

    void cancel(AttachmentPdfCancelReason reason = AttachmentPdfCancelReason::requested) const;
    bool isCancelled() const;
    AttachmentPdfCancelReason reason() const;

    // Returns an id for removeListener; a token already cancelled calls nothing later.
    int addListener(std::function<void()> listener) const;
    void removeListener(int id) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
