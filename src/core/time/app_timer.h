#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A timer that can be driven by tests: the shell's polls and banners take their timers from
// `AppTimers`, which makes Qt timers unless a test installed a factory of its own.
class AppTimer
{
public:
    virtual ~AppTimer() = default;
    // (Re)starts the timer; `fire` runs after each interval (once unless repeating). A running timer
    // is stopped first.
    virtual void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class AppTimers final
{
public:
    using Factory = std::function<std::unique_ptr<AppTimer>()>;

    AppTimers() = delete;

    static std::unique_ptr<AppTimer> create();
    // Replaces the factory; an empty function restores Qt timers.
    static void setFactory(Factory factory);
};
