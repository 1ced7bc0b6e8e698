/*
 * Replaces the application's timer factory with one whose timers run on a hand-moved clock. The
 * clock and the list of live timers sit in one shared state: timers add and remove themselves
 * there, and advance searches it for the next one due. Timers and factory hold the state weakly,
 * so it dies with the FakeTimers object and leftover timers become inert.
 */
#pragma once

#include "core/time/app_timer.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// Timers on a clock the test moves: `advance` fires every due timer in time order. Installed for its
// lifetime; the timers it made fire nothing once it is gone.
class FakeTimers final
{
public:
    FakeTimers()
        : m_state(std::make_shared<State>())
    {
        std::weak_ptr<State> state = m_state;
        AppTimers::setFactory([state] { return std::unique_ptr<AppTimer>(new Timer(state)); });
    }
    ~FakeTimers() { AppTimers::setFactory({}); }
    FakeTimers(const FakeTimers &) = delete;
    FakeTimers &operator=(const FakeTimers &) = delete;

    std::chrono::milliseconds now() const { return m_state->now; }

    // Moves the clock on, firing each timer when its moment comes.
    void advance(std::chrono::milliseconds by)
    {
        // With a repeating 100 ms timer started at 0, advancing by 250 fires it at 100 and 200,
        // then leaves the clock at 250 and the timer due at 300.
        const std::chrono::milliseconds end = m_state->now + by;
        while (true) {
            Timer *next = nullptr;
            for (Timer *timer : m_state->timers) {
                // The strict comparison lets the timer created first win a tie. The list is
                // searched afresh on each pass because a callback may start, stop or destroy
                // timers.
                if (timer->active && timer->due <= end && (!next || timer->due < next->due)) {
                    next = timer;
                }
            }
            if (!next) {
                break;
            }
            // The clock stands at the due moment during the callback, so a timer started there
            // counts from it.
            m_state->now = next->due;
            if (next->repeating) {
                next->due += next->interval;
            } else {
                next->active = false;
            }
            // Called through a copy, since the callback may restart or destroy its own timer and
            // so replace the stored function.
            std::function<void()> fire = next->fire;
            fire();
        }
        m_state->now = end;
    }

    // How many of its timers run.
    int activeCount() const
    {
        return int(std::count_if(m_state->timers.begin(), m_state->timers.end(),
                                 [](const Timer *timer) { return timer->active; }));
    }

private:
    struct Timer;
    struct State
    {
        std::chrono::milliseconds now{0};
        std::vector<Timer *> timers;
    };
    struct Timer final : AppTimer
    {
        explicit Timer(std::weak_ptr<State> owner)
            : state(std::move(owner))
        {
            if (auto live = state.lock()) {
                live->timers.push_back(this);
            }
        }
        ~Timer() override
        {
            if (auto live = state.lock()) {
                std::erase(live->timers, this);
            }
        }
        void start(std::chrono::milliseconds every, bool repeat, std::function<void()> callback) override
        {
            auto live = state.lock();
            interval = every;
            repeating = repeat;
            fire = std::move(callback);
            due = (live ? live->now : std::chrono::milliseconds(0)) + every;
            // Without a live state the timer stays inactive.
            active = bool(live);
        }
        void stop() override { active = false; }
        bool isActive() const override { return active; }

        std::weak_ptr<State> state;
        std::chrono::milliseconds interval{0};
        std::chrono::milliseconds due{0};
        bool repeating = false;
        bool active = false;
        std::function<void()> fire;
    };

    std::shared_ptr<State> m_state;
};
