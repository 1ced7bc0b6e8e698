#pragma once

#include "core/errors.h"
#include "support/test_support.h"

#include <QtCore/QString>

#include <exception>
#include <functional>

// The kind of a failure and its message for QCOMPARE, e.g. "state: 请选择同行公司"; the kinds are api,
// state, format, argument and other; "none" without a failure.
inline QString failureOf(const std::exception_ptr &error)
{
    if (!error) {
        return QStringLiteral("none");
    }
    QString kind = QStringLiteral("other");
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &) {
        kind = QStringLiteral("api");
    } catch (const StateError &) {
        kind = QStringLiteral("state");
    } catch (const FormatError &) {
        kind = QStringLiteral("format");
    } catch (const ArgumentError &) {
        kind = QStringLiteral("argument");
    } catch (...) {
    }
    return kind + QStringLiteral(": ") + failureMessage(error);
}

// The list text form of what the call throws ("Bad state: …", "FormatException: …"); empty when it
// throws nothing.
inline QString thrownListText(const std::function<void()> &call)
{
    try {
        call();
    } catch (...) {
        return failureListText(std::current_exception());
    }
    return {};
}

// How an asynchronous call ended: "ok", or the list text form of its failure, whether it was raised
// while the call was built or while it ran.
template <typename Make>
QString callEnding(Make make)
{
    try {
        auto outcome = awaitOutcome(make());
        return outcome.error ? failureListText(outcome.error) : QStringLiteral("ok");
    } catch (...) {
        return failureListText(std::current_exception());
    }
}
