#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <utility>

// The read's value, or an empty one with the first failure kept in `failure`, so that every read
// started together is awaited to its end before a failure is reported.
template <typename T>
QCoro::Task<T> settled(QCoro::Task<T> read, std::exception_ptr *failure)
{
    try {
        co_return co_await std::move(read);
    } catch (...) {
        if (!*failure) {
            *failure = std::current_exception();
        }
    }
    co_return T{};
}
