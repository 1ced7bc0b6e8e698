#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// A result that any number of coroutines can await, once it is set or before. A QCoro::Task can be
// awaited only once, so work shared by several callers (one refresh in flight, one pending load)
// hands out a SharedResult instead. Waiters resume in the order they started waiting, inside the
// call that completes the result.
template <typename T>
class SharedResult
{
    struct State
    {
        bool done = false;
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    SharedResult()
        : m_state(std::make_shared<State>())
    {}

    bool isDone() const { return m_state->done; }

    template <typename U = T>
    requires(!std::is_void_v<U>) void setValue(U value)
    {
        if (m_state->done) {
            return;
        }
        m_state->value.emplace(std::move(value));
        complete();
    }

    template <typename U = T>
    requires std::is_void_v<U>
    void setDone()
    {
        if (m_state->done) {
            return;
        }
        complete();
    }

    void setException(std::exception_ptr error)
    {
        if (m_state->done) {
            return;
        }
        m_state->error = std::move(error);
        complete();
    }

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        T await_resume() const
        {
            if (state->error) {
                std::rethrow_exception(state->error);
            }
            if constexpr (!std::is_void_v<T>) {
                return *state->value;
            }
        }
    };

    Awaiter operator co_await() const { return Awaiter{m_state}; }

    friend bool operator==(const SharedResult &a, const SharedResult &b) { return a.m_state == b.m_state; }

private:
    void complete()
    {
        m_state->done = true;
        auto waiters = std::exchange(m_state->waiters, {});
        // Keep the state alive while waiters run: one of them may drop the last other reference.
        auto keep = m_state;
        for (auto handle : waiters) {
            handle.resume();
        }
    }

    std::shared_ptr<State> m_state;
};
