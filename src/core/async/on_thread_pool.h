#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Runs `work` on the application's thread pool; the awaiting coroutine resumes on its own thread with
// the result, which is moved, never copied, or with the exception the work threw. The work must own
// what it reads (it may still run after its awaiter was given up) and touch no object of another
// thread. It is destroyed on the pool thread before its awaiter resumes, so whatever it held is
// released there and the awaiter still holds its own references.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work &>> onThreadPool(Work work)
{
    using Result = std::invoke_result_t<Work &>;
    static_assert(!std::is_void_v<Result>, "the work hands back a value");
    struct Outcome
    {
        std::optional<Result> value;
        std::exception_ptr failure;
    };
    struct Job
    {
        std::optional<Work> work;
        QPromise<std::shared_ptr<Outcome>> promise;
    };
    auto job = std::make_shared<Job>();
    job->work.emplace(std::move(work));
    QFuture<std::shared_ptr<Outcome>> future = job->promise.future();
    job->promise.start();
    QThreadPool::globalInstance()->start([job] {
        auto outcome = std::make_shared<Outcome>();
        try {
            outcome->value.emplace((*job->work)());
        } catch (...) {
            outcome->failure = std::current_exception();
        }
        job->work.reset();
        job->promise.addResult(std::move(outcome));
        job->promise.finish();
    });
    const std::shared_ptr<Outcome> outcome = co_await std::move(future);
    if (outcome->failure) {
        std::rethrow_exception(outcome->failure);
    }
    co_return std::move(*outcome->value);
}
