#pragma once

#include "core/change_notifier.h"
#include "core/errors.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

// One value a controller loads again and again (a total, a dictionary, the options of a filter), of
// which only the load started last counts: its value, whether it loads, the text of its failure and
// the stamp of its latest load. A reply that is no longer the latest, or arrives after the owner is
// gone or disposed, is dropped.
template <typename T>
class DesktopLatestLoad final
{
public:
    // How a failure reads in `error`; the list text form without one.
    using Describe = std::function<QString(const std::exception_ptr &failure)>;

    DesktopLatestLoad() = default;
    explicit DesktopLatestLoad(Describe describe)
        : m_describe(std::move(describe))
    {}

    const std::optional<T> &value() const { return m_value; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    // The failure behind `error`; null without one.
    const std::exception_ptr &failure() const { return m_failure; }
    // The stamp of the latest load, for a load beside it that counts only while this one does.
    quint64 latest() const { return m_latest; }
    bool isCurrent(quint64 stamp) const { return stamp == m_latest; }

    // Begins a load: a new stamp, loading, and the last value and failure forgotten (the value kept
    // with `keepsValue`, so a reload shows the old one meanwhile). Returns the load's stamp.
    quint64 start(bool keepsValue = false)
    {
        m_loading = true;
        m_error.reset();
        m_failure = nullptr;
        if (!keepsValue) {
            m_value.reset();
        }
        return ++m_latest;
    }

    // Runs the load `fetch` begins under `stamp`, which `owner` holds (the holder being a member of
    // it). A reply that still counts is kept (its value, or its failure's text) and ends the
    // loading: true. False when it no longer counts; the holder is then left alone. `alsoCurrent`,
    // asked only while the owner lives, ties the load to another one (the page it was read beside).
    // An owner that is a ChangeNotifier no longer counts any reply once disposed.
    QCoro::Task<bool> await(QPointer<QObject> owner, quint64 stamp, std::function<QCoro::Task<T>()> fetch,
                            std::function<bool()> alsoCurrent = {})
    {
        std::optional<T> value;
        std::exception_ptr failure;
        try {
            QCoro::Task<T> load = fetch();
            value = co_await std::move(load);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!counts(owner, stamp) || (alsoCurrent && !alsoCurrent())) {
            co_return false;
        }
        if (failure) {
            finishFailed(failure);
        } else {
            finish(std::move(*value));
        }
        co_return true;
    }

    // Whether a reply of the load under `stamp` still counts: `owner` (which holds the holder) lives,
    // is no disposed ChangeNotifier, and no load started nor was dropped since. A load of several
    // steps asks after each reply, and ends with `finish` or `finishFailed`; a stamp several kinds of
    // reply share (the record a page shows, and what is read beside it) is asked the same way.
    bool counts(const QPointer<QObject> &owner, quint64 stamp) const
    {
        // The holder belongs to the owner: touch it only while the owner lives.
        return owner && !isDisposedNotifier(owner) && isCurrent(stamp);
    }
    // Ends the load with its value.
    void finish(T value)
    {
        m_loading = false;
        m_value = std::move(value);
    }
    // Ends the load with its failure, worded by `Describe` or as the list text.
    void finishFailed(std::exception_ptr failure)
    {
        m_loading = false;
        m_failure = failure;
        m_error = m_describe ? m_describe(failure) : failureListText(failure);
    }

    // Sets the value without a load: a load in flight no longer counts.
    void set(T value)
    {
        drop();
        m_value = std::move(value);
        m_error.reset();
        m_failure = nullptr;
    }
    // Drops the load in flight: its reply no longer counts and nothing loads; value and failure stay.
    void drop()
    {
        ++m_latest;
        m_loading = false;
    }
    // Drops the load in flight and forgets the value and the failure.
    void clear()
    {
        drop();
        m_value.reset();
        m_error.reset();
        m_failure = nullptr;
    }

    // Drops the load in flight and forgets the value, keeping a failure of the owner's own (its access
    // lost, for example) as the text.
    void fail(QString text)
    {
        clear();
        m_error = std::move(text);
    }
    // The value, moved out: the holder keeps none afterwards (a reply handed on to its owner's own
    // state).
    std::optional<T> take() { return std::exchange(m_value, std::nullopt); }

private:
    static bool isDisposedNotifier(const QObject *owner)
    {
        const auto *notifier = qobject_cast<const ChangeNotifier *>(owner);
        return notifier && notifier->isDisposed();
    }

    Describe m_describe;
    std::optional<T> m_value;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::exception_ptr m_failure;
    quint64 m_latest = 0;
};
