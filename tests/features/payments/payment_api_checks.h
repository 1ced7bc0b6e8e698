#pragma once

#include "core/net/api_client.h"

#include "service/fault.h"
#include "service/file_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/envelope_fallback_check.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <string>

// Checks the project and the general payment API tests share; each reads its case from the current
// `_data()` row.
namespace PaymentApiChecks {

// The query's parameters as "key=value" joined by "&", in their order.
inline QString keysOf(const QueryParameters &parameters)
{
    QStringList keys;
    for (const auto &parameter : parameters) {
        keys.append(parameter.first + QLatin1Char('=') + parameter.second);
    }
    return keys.join(QLatin1Char('&'));
}

// The row's "operation" fails with a code-500 envelope carrying the row's "message" on its
// "method"/"path": the row's "failure" text, the body's code kept, nothing created.
template <typename World, typename Api>
void checkEnvelopeFallback(QCoro::Task<void> (*run)(Api, QString))
{
    ::checkEnvelopeFallback<World>(run, [](const World &world) { return world.routes->created().size(); });
}

// The edit read of the row's "paymentId" under `base`, answered by the row's "reply" when it has
// one: the row's "failure" text and "target"; a stored record read keeps its id and goes to
// `checkStored`.
template <typename World, typename Seed, typename CheckStored>
void checkEditDetail(Seed seed, const std::string &base, CheckStored checkStored)
{
    QFETCH(QString, paymentId);
    QFETCH(QString, reply);
    if (!reply.isEmpty()) {
        seed.replies["GET " + base + "/" + paymentId.toStdString()] = ServiceBody::parse(reply.toStdString());
    }
    World world(std::move(seed));
    const auto outcome = awaitOutcome(world.api().getDetail(paymentId));
    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
    QTEST(world.lastTarget(), "target");
    if (outcome.value && reply.isEmpty()) {
        QCOMPARE(outcome.value->paymentId.value_or(QString()), paymentId);
        checkStored(*outcome.value);
    }
}

// The list detail of `paymentId` names the files "502,501"; their descriptions are read afterwards,
// in the stored order.
template <typename Repository>
void checkDetailAttachments(ApiFixture &fixture, Repository &repository, const QString &paymentId)
{
    FileSeed files;
    files.files = {{"501", "合同.pdf"}, {"502", "发票.png"}};
    installFileRoutes(fixture.service, std::move(files));
    const auto detail = awaitOutcome(repository.loadDetail(paymentId));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    const auto listed =
        awaitOutcome(repository.loadAttachments(JsonText::textOf((*detail.value)["attachmentUrl"])));
    QVERIFY2(listed.value, qPrintable(failureOf(listed.error)));
    QCOMPARE(listed.value->size(), 2);
    QCOMPARE(listed.value->at(0).ossId, std::optional<QString>(QStringLiteral("502")));
    QCOMPARE(listed.value->at(1).name, QStringLiteral("合同.pdf"));
    QCOMPARE(QString::fromStdString(fixture.service.requests().back().target),
             QStringLiteral("/resource/oss/listByIds/502,501"));
}

} // namespace PaymentApiChecks
