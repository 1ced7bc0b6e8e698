#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/async/ignoring_failure.h"
#include "core/async/shared_result.h"
#include "core/change_notifier.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <utility>

// A value a controller loads for every caller at once (the labels of a dictionary): a call while a
// load runs waits for that load, whatever `force` says; else a load starts unless one succeeded before
// and `force` is not set. The value stays over a failed reload. A reply after the owner went, was
// disposed or dropped the load is not kept; the callers waiting go on all the same. Never throws.
template <typename T>
class DesktopSharedLoad final
{
public:
    using Fetch = std::function<QCoro::Task<T>()>;
    // The owner's own change notification, asked while the owner lives and is not disposed.
    using Notify = std::function<void()>;

    // The value of the last load that succeeded; a default one before any.
    const T &value() const
    {
        static const T none{};
        return m_load.value() ? *m_load.value() : none;
    }
    bool isLoaded() const { return m_load.value().has_value(); }
    bool isLoading() const { return m_running.has_value(); }
    const std::optional<QString> &error() const { return m_load.error(); }

    // The holder is a member of `owner`.
    QCoro::Task<void> load(ChangeNotifier *owner, bool force, Fetch fetch, Notify notify)
    {
        if (owner->isDisposed()) {
            co_return;
        }
        if (m_running) {
            const SharedResult<void> running = *m_running;
            co_await running;
            co_return;
        }
        if (isLoaded() && !force) {
            co_return;
        }
        // Held before the load starts: a load that ends at once has already let go of it.
        const SharedResult<void> started;
        m_running = started;
        ignoringFailure(run(owner, this, m_load.start(true), std::move(fetch), std::move(notify), started));
        co_await started;
    }

    // The load in flight no longer counts (the owner is being disposed).
    void drop() { m_load.drop(); }

private:
    static QCoro::Task<void> run(QPointer<ChangeNotifier> owner, DesktopSharedLoad *holder, quint64 stamp,
                                 Fetch fetch, Notify notify, SharedResult<void> done)
    {
        notify();
        QCoro::Task<bool> read = holder->m_load.await(owner.data(), stamp, std::move(fetch));
        // Only a reply that counts may touch the holder: the owner still lives then.
        if (co_await std::move(read)) {
            holder->m_running.reset();
            notify();
        }
        done.setDone();
    }

    DesktopLatestLoad<T> m_load;
    std::optional<SharedResult<void>> m_running;
};
