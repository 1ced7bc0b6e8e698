#pragma once

#include "service/fault.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <cstddef>
#include <string>

// The row's "operation" fails with a code-500 envelope carrying the row's "message" on its
// "method"/"path": the row's "failure" text, the body's code kept, and `writesOf(world)` records
// nothing written.
template <typename World, typename Api, typename Result, typename Writes>
void checkEnvelopeFallback(QCoro::Task<Result> (*run)(Api, QString), Writes writesOf)
{
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, message);
    World world;
    world.fixture.service.fault(method.toStdString(), path.toStdString(),
                                Fault::envelopeCode(500, message.toStdString()));
    const auto outcome = awaitOutcome(run(world.api(), operation));
    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
    QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(500));
    QCOMPARE(writesOf(world), std::size_t(0));
}
