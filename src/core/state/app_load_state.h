#pragma once

#include "core/errors.h"

#include <optional>

enum class AppLoadStatus
{
    initial,
    loading,
    content,
    empty,
    error
};

// One block of data a controller loads, keeping the last success while it loads again or after a
// failed reload, so a page can go on showing it under the indicator.
template <typename T>
struct AppLoadState
{
    AppLoadStatus status = AppLoadStatus::initial;
    std::optional<T> data;
    std::optional<AppError> error;

    static AppLoadState initial() { return {}; }
    static AppLoadState loading(std::optional<T> previous = std::nullopt)
    {
        return {AppLoadStatus::loading, std::move(previous), std::nullopt};
    }
    static AppLoadState content(T value) { return {AppLoadStatus::content, std::move(value), std::nullopt}; }
    static AppLoadState empty() { return {AppLoadStatus::empty, std::nullopt, std::nullopt}; }
    static AppLoadState failure(AppError failure, std::optional<T> previous = std::nullopt)
    {
        return {AppLoadStatus::error, std::move(previous), std::move(failure)};
    }

    bool isLoading() const { return status == AppLoadStatus::loading; }
};
