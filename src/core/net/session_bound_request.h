#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// A request that a caller bound to one session awaits. The client cancels what an old session sent
// once the session moves on (a new sign-in, another tenant or domain), and its "请求已取消" says
// nothing to the user: a request that fails after the session moved on fails as that change, with the
// text of the caller's own check (`ensureCurrent` throws it). Any other failure, and every failure
// while the session still holds, stands as it is.
template <typename Result>
QCoro::Task<Result> awaitInSession(QCoro::Task<Result> request, std::function<void()> ensureCurrent)
{
    std::exception_ptr failure;
    if constexpr (std::is_void_v<Result>) {
        try {
            co_await std::move(request);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            ensureCurrent();
            std::rethrow_exception(failure);
        }
    } else {
        std::optional<Result> reply;
        try {
            reply.emplace(co_await std::move(request));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            ensureCurrent();
            std::rethrow_exception(failure);
        }
        co_return std::move(*reply);
    }
}
