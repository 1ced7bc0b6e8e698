#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

// Runs the event loop until the predicate holds or the timeout passes, sleeping while no event comes:
// a tick every 20 ms looks at the predicate again. (processEvents with a time limit never sleeps, and
// a busy loop would take a core from the service and the other tests.)
template <typename Predicate>
bool waitUntil(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    QDeadlineTimer deadline(timeout);
    QTimer tick;
    tick.start(20);
    while (!predicate() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return predicate();
}

// Runs the event loop until the task has finished or the timeout has passed; true when it finished.
// QCoro's own waitFor hangs when a coroutine throws, so tests wait through this instead.
template <typename T>
bool waitForTask(QCoro::Task<T> &task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return waitUntil([&task] { return task.isReady(); }, timeout);
}

// The outcome of an awaited task, for asserting outside the coroutine.
template <typename T>
struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template <>
struct Outcome<void>
{
    std::exception_ptr error;
    bool done = false;
};

// Awaits the task inside a coroutine that never throws and records how it ended.
template <typename T>
QCoro::Task<void> recordOutcome(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

// Waits for the task and returns its outcome; a task still running at the timeout has done == false.
template <typename T>
Outcome<T> awaitOutcome(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto outcome = std::make_shared<Outcome<T>>();
    auto recorder = recordOutcome(std::move(task), outcome);
    waitUntil([&] { return outcome->done; }, timeout);
    return *outcome;
}

// The message of a failure, for QCOMPARE: what() of a std::exception, or the text of the core errors.
QString failureMessage(const std::exception_ptr &error);

// The folder of the source tree, for fixtures.
QString testSourceDir();

// Writes the bytes to a file of that name in the folder: its path, or an empty text when it could not
// be written.
QString writeTestFile(const QString &folder, const QString &name, const QByteArray &content);

// Whether this Windows program runs under wine (CI's Windows tests) rather than on Windows itself.
bool runningUnderWine();

// A JSON text of `depth` arrays one inside the other around `inner` ("[[1]]" for 2 and "1").
std::string nestedJsonArrays(int depth, const std::string &inner = "1");
