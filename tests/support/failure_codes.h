#pragma once

#include "core/errors.h"

#include <exception>
#include <optional>

// The body code an ApiException carries, for QCOMPARE; none for any other failure.
inline std::optional<int> bodyCodeOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &exception) {
        return exception.bodyCode();
    } catch (...) {
        return std::nullopt;
    }
}
