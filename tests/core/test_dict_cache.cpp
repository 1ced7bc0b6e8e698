/*
 * Runs DictCache against a local test service and checks what it sends, shares, stores and
 * forgets. A test signs in, starts one or more get() calls, waits for their outcomes and then
 * counts the requests that reached the service. The count is what tells a cached or shared answer
 * from a new one, since both can carry the same items. Changes of identity are made through the
 * fixture while the same cache object lives on.
 */
#include "core/dict/dict_cache.h"
#include "core/errors.h"
#include "service/tenant_routes.h"

#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <atomic>
#include <future>

using ordered = nlohmann::ordered_json;

namespace {

// Holds the service, the seeded routes and the cache under test. Members are destroyed in reverse
// order, so the cache goes before the fixture whose client it calls; moving f below cache would
// break that.
struct Cache
{
    Cache()
    {
        routes = installTenantRoutes(f.service);
        ApiClient *client = f.client.get();
        // The raw client pointer stays owned by the fixture. Each get() of the cache ends in this
        // function with the path to fetch.
        cache = std::make_unique<DictCache>([client](QString path) { return client->get(std::move(path)); });
    }

    // Starts a get() without waiting for it, so that a test can have several calls open at once.
    // The outcome is shared because it is filled later; callers poll done before they read value
    // or error.
    std::shared_ptr<Outcome<QList<DictItem>>> begin(const QString &type)
    {
        auto outcome = std::make_shared<Outcome<QList<DictItem>>>();
        recordOutcome(cache->get(type), outcome);
        return outcome;
    }

    // Counts by the full path, so requests for another type do not blur the result.
    std::size_t requestsFor(const std::string &type)
    {
        return f.service.requestCount("GET", "/system/dict/data/type/" + type);
    }

    ApiFixture f;
    std::shared_ptr<TenantRoutesState> routes;
    std::unique_ptr<DictCache> cache;
};

// Flattens items to one line, such as "现金=cash,供应商挂账=credit", so that a single comparison covers
// labels, values and order.
QString values(const QList<DictItem> &items)
{
    QStringList texts;
    for (const DictItem &item : items) {
        texts.append(item.label + QLatin1Char('=') + item.value);
    }
    return texts.join(QLatin1Char(','));
}

} // namespace

class TestDictCache final : public QObject
{
    Q_OBJECT

private slots:
    void concurrentCallersShareOneRequest();
    void storedTypeIsNotAskedAgain();
    void waitersOfAFailedRequestGetAnEmptyList();
    void replies_data();
    void replies();
    void typeIsOneSegment();
    void identityChangeEmptiesTheCache();
    void answerOfThePreviousIdentityIsNotStored();
};

void TestDictCache::concurrentCallersShareOneRequest()
{
    Cache c;
    QVERIFY(c.f.signIn());
    const auto a = c.begin(QStringLiteral("erp_payment_method"));
    const auto b = c.begin(QStringLiteral("erp_payment_method"));
    const auto d = c.begin(QStringLiteral("erp_payment_method"));
    // A second type in flight at the same time shows that sharing goes by type: three calls make
    // one request, and this one makes its own.
    const auto other = c.begin(QStringLiteral("erp_admin_fee_type"));
    QVERIFY(waitUntil([&] { return a->done && b->done && d->done && other->done; }));
    QVERIFY2(a->value, qPrintable(failureMessage(a->error)));
    QCOMPARE(values(*a->value), QStringLiteral("电汇=bank_transfer,现金=cash,供应商挂账=credit"));
    QCOMPARE(b->value, a->value);
    QCOMPARE(d->value, a->value);
    QCOMPARE(c.requestsFor("erp_payment_method"), std::size_t(1));
    QCOMPARE(c.requestsFor("erp_admin_fee_type"), std::size_t(1));
}

void TestDictCache::storedTypeIsNotAskedAgain()
{
    Cache c;
    QVERIFY(c.f.signIn());
    QVERIFY(awaitOutcome(c.cache->get(QStringLiteral("erp_payment_method"))).value);
    const auto again = awaitOutcome(c.cache->get(QStringLiteral("erp_payment_method")));
    QCOMPARE(again.value->size(), 3);
    QCOMPARE(c.requestsFor("erp_payment_method"), std::size_t(1));
}

void TestDictCache::waitersOfAFailedRequestGetAnEmptyList()
{
    Cache c;
    QVERIFY(c.f.signIn());
    // The fault serves one request only: the later get() reaches the seeded answer again.
    c.f.service.fault("GET", "/system/dict/data/type/erp_payment_method", Fault::envelopeCode(500, ""));
    const auto first = c.begin(QStringLiteral("erp_payment_method"));
    const auto waiting = c.begin(QStringLiteral("erp_payment_method"));
    QVERIFY(waitUntil([&] { return first->done && waiting->done; }));
    // Only the caller that started the request sees the error. With a blank message in the
    // envelope the text falls back to a fixed prefix plus the type. The caller that was waiting
    // gets an empty list as a normal value.
    QCOMPARE(failureMessage(first->error), QStringLiteral("获取字典失败: erp_payment_method"));
    QVERIFY2(waiting->value, qPrintable(failureMessage(waiting->error)));
    QVERIFY(waiting->value->isEmpty());

    // Neither the failure nor the empty list is stored, so this call sends request number two and
    // gets the three seeded items.
    const auto later = awaitOutcome(c.cache->get(QStringLiteral("erp_payment_method")));
    QCOMPARE(later.value.value_or(QList<DictItem>()).size(), 3);
    QCOMPARE(c.requestsFor("erp_payment_method"), std::size_t(2));
}

void TestDictCache::replies_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("failure");
    // The number 1 becomes the text "1", and the list entry that is no object is left out without
    // failing the rest.
    QTest::newRow("object and text") << R"({"code":200,"data":[{"dictLabel":"是","dictValue":1},"stray"]})"
                                     << "是=1"
                                     << "";
    QTest::newRow("empty list") << R"({"code":200,"data":[]})"
                                << ""
                                << "";
    // Code 200 alone is not enough. Without data the call fails, with msg as the text if there is
    // one, as in the next row, and the fallback text if not. An empty list, by contrast, is a
    // valid answer.
    QTest::newRow("no data") << R"({"code":200})"
                             << ""
                             << "获取字典失败: erp_x";
    QTest::newRow("null data") << R"({"code":200,"msg":"ok","data":null})"
                               << ""
                               << "ok";
    QTest::newRow("refused") << R"({"code":500,"msg":"字典类型不存在"})"
                             << ""
                             << "字典类型不存在";
    // "parse" is a marker and no message: replies() then compares the type of the error instead of
    // its text.
    QTest::newRow("data an object") << R"({"code":200,"data":{"dictLabel":"是"}})"
                                    << ""
                                    << "parse";
}

void TestDictCache::replies()
{
    QFETCH(QString, body);
    QFETCH(QString, failure);
    Cache c;
    QVERIFY(c.f.signIn());
    c.f.service.fault("GET", "/system/dict/data/type/erp_x",
                      Fault::reply(ServiceReply(ordered::parse(body.toStdString()))));
    const auto outcome = awaitOutcome(c.cache->get(QStringLiteral("erp_x")));
    QVERIFY(outcome.done);
    if (failure.isEmpty()) {
        QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
        QTEST(values(*outcome.value), "items");
    } else if (failure == QLatin1String("parse")) {
        QCOMPARE(AppError::from(outcome.error).type, AppErrorType::parse);
    } else {
        QCOMPARE(failureMessage(outcome.error), failure);
    }
}

void TestDictCache::typeIsOneSegment()
{
    Cache c;
    QVERIFY(c.f.signIn());
    // Slashes and the space are escaped, so the whole type stays one path segment and the inner
    // dots cannot act as a step upwards.
    awaitOutcome(c.cache->get(QStringLiteral("a/../x y")));
    const auto requests = c.f.service.requests();
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(requests.front().target, std::string("/system/dict/data/type/a%2F..%2Fx%20y"));
    // A dot segment cannot be kept from climbing: it is refused before anything is sent.
    const auto dots = awaitOutcome(c.cache->get(QStringLiteral("..")));
    QVERIFY_THROWS_EXCEPTION(ArgumentError, std::rethrow_exception(dots.error));
    QCOMPARE(c.f.service.requestCount(), std::size_t(1));
}

void TestDictCache::identityChangeEmptiesTheCache()
{
    Cache c;
    QVERIFY(c.f.signIn());
    QVERIFY(awaitOutcome(c.cache->get(QStringLiteral("erp_payment_method"))).value);
    // The seed changes after the first answer is cached. A stale cache would still return three
    // items, a fresh request returns the single new one.
    c.routes->change([](TenantSeed &seed) {
        seed.dictionaries["erp_payment_method"] =
            ordered::array({{{"dictLabel", "承兑"}, {"dictValue", "draft"}}});
    });
    QVERIFY(c.f.signOut());
    QVERIFY(c.f.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av, QStringLiteral("u2")));
    const auto after = awaitOutcome(c.cache->get(QStringLiteral("erp_payment_method")));
    QCOMPARE(values(after.value.value_or(QList<DictItem>())), QStringLiteral("承兑=draft"));
    QCOMPARE(c.requestsFor("erp_payment_method"), std::size_t(2));
}

void TestDictCache::answerOfThePreviousIdentityIsNotStored()
{
    Cache c;
    QVERIFY(c.f.signIn());
    // The first answer waits until the identity has changed.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    // Lets the held answer go before the service stops, also when a check fails first.
    const std::unique_ptr<void, std::function<void(void *)>> releaseOnExit(
        release.get(), [release, released](void *) {
            if (released.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                release->set_value();
            }
        });
    // The counter is shared with the handler, which the service may keep longer than this local
    // variable lives.
    auto answered = std::make_shared<std::atomic<int>>(0);
    c.f.service.on(
        "GET", "/system/dict/data/type/erp_payment_method",
        [released, answered](const ServiceRequest &) -> ServiceReply {
            // fetch_add returns the count before the call, so only the first request sees 0 and
            // blocks; the second is answered at once.
            if (answered->fetch_add(1) == 0) {
                released.wait();
            }
            return ServiceBody::ok(ordered::array({{{"dictLabel", "现金"}, {"dictValue", "cash"}}}));
        });
    const auto early = c.begin(QStringLiteral("erp_payment_method"));
    // The identity may change only once the request has arrived, otherwise nothing would be in
    // flight to refuse.
    QVERIFY(waitUntil([&] { return c.requestsFor("erp_payment_method") == 1; }));
    QVERIFY(c.f.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::factory, QStringLiteral("u2")));
    release->set_value();
    QVERIFY(waitUntil([&] { return early->done; }));
    // Bound to the old session, the request is refused on its way back.
    QCOMPARE(failureMessage(early->error), QStringLiteral("请求已取消"));
    const auto fresh = awaitOutcome(c.cache->get(QStringLiteral("erp_payment_method")));
    QCOMPARE(fresh.value.value_or(QList<DictItem>()).size(), 1);
    // The held answer and the fresh one carry the same single item, so the size proves little; the
    // second request shows that the first answer was not stored.
    QCOMPARE(c.requestsFor("erp_payment_method"), std::size_t(2));
}

APP_TEST_MAIN(TestDictCache)
#include "test_dict_cache.moc"
