/*
 * Tests how SessionRefreshCoordinator renews a management session through a gateway and stores the
 * answer in the SessionRegistry. A scripted gateway stands in for the service, and a memory store
 * whose writes can be made to fail stands in for storage. The recover outcomes told apart are true
 * for a renewed session, false when there is none left to renew, and an error when a later try may
 * succeed. The last cases check the HTTP gateway's parsing and payload without any request.
 */
#include "core/errors.h"
#include "core/net/session_refresh.h"
#include "core/session/session_registry.h"

#include "support/memory_secure_store.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Answers refreshes as the test scripts them, optionally holding each until released.
class ScriptedGateway final : public SessionRefreshGateway
{
public:
    // Raised before the gate is awaited, so a test can wait for 1 and know that a refresh is being
    // held.
    int calls = 0;
    // Empty lets refreshes answer at once. When set, they wait until the test marks its own copy
    // done, as the copies share one result.
    std::optional<SharedResult<void>> gate;
    // Null means success; otherwise it is thrown, after the gate has opened.
    std::exception_ptr failure;
    // The client id is left empty, so by default the answer names none and the session's own has
    // to be kept.
    RefreshedSessionTokens tokens{
        QStringLiteral("new-access"), QStringLiteral("new-refresh"), 7200, 86400, {}};

    QCoro::Task<RefreshedSessionTokens> refresh(QString, SessionRealm, QString) override
    {
        ++calls;
        if (gate) {
            // The coroutine keeps its own handle while suspended, so a test may replace or reset
            // the member meanwhile.
            auto held = *gate;
            co_await held;
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        // A copy: QCoro 0.8 moves from any non-const lvalue that is co_returned.
        RefreshedSessionTokens answer = tokens;
        co_return answer;
    }
};

struct RefreshFixture
{
    // The order of these members matters: the registry is built on the storage, and the
    // coordinator on the gateway and registry. Destruction runs the other way, so the coordinator
    // goes first.
    MemorySessionStorageFixture storage;
    SessionRegistry registry{storage.storage};
    std::shared_ptr<ScriptedGateway> gateway = std::make_shared<ScriptedGateway>();
    SessionRefreshCoordinator coordinator{gateway, &registry};

    // Restores the empty storage first, then saves a session with known old values; true means the
    // save gave no error. An empty argument makes a session that has nothing to refresh with.
    bool signIn(const QString &refreshToken = QStringLiteral("refresh"))
    {
        awaitOutcome(registry.restoreAll());
        SessionSnapshot s;
        s.realm = SessionRealm::management;
        s.accessToken = QStringLiteral("old-access");
        s.refreshToken = refreshToken;
        s.clientId = QStringLiteral("own-client");
        s.subjectId = QStringLiteral("u1");
        s.businessDomain = ManagementBusinessDomain::factory;
        return !awaitOutcome(registry.save(s)).error;
    }
    // Gives an empty string when no session is held, so comparisons need no check of their own.
    QString accessToken() const
    {
        const auto s = registry.sessionFor(SessionRealm::management);
        return s ? s->accessToken : QString();
    }
};

} // namespace

class TestSessionRefresh final : public QObject
{
    Q_OBJECT

private slots:
    void concurrentCallersShareOneRefresh();
    void keepsOwnClientIdWhenNoneSent();
    void noSessionAnswersFalse();
    void emptyRefreshTokenEndsSession();
    void rejectedRefresh_data();
    void rejectedRefresh();
    void temporaryFailureKeepsSession();
    void signOutDuringRefreshStoresNothing();
    void storeFailureIsRetriedWithoutTheService();
    void pendingStoreDiscardedBySignOut();
    void disposedAnswersFalse();
    void parseResponse_data();
    void parseResponse();
    void payload();
};

void TestSessionRefresh::concurrentCallersShareOneRefresh()
{
    RefreshFixture f;
    QVERIFY(f.signIn());
    SharedResult<void> gate;
    // Closed before the first call, so none of the five can have its answer until all have asked.
    f.gateway->gate = gate;
    std::vector<QCoro::Task<bool>> callers;
    for (int i = 0; i < 5; ++i) {
        callers.push_back(f.coordinator.recover(SessionRealm::management));
    }
    gate.setDone();
    for (auto &caller : callers) {
        QCOMPARE(awaitOutcome(std::move(caller)).value, std::optional<bool>(true));
    }
    // Five true answers from one service call: the later callers joined the refresh already under
    // way.
    QCOMPARE(f.gateway->calls, 1);
    QCOMPARE(f.accessToken(), QStringLiteral("new-access"));
    QCOMPARE(f.registry.sessionFor(SessionRealm::management)->refreshExpireIn, 86400);
}

void TestSessionRefresh::keepsOwnClientIdWhenNoneSent()
{
    RefreshFixture f;
    QVERIFY(f.signIn());
    // The first answer carries no client id and the stored one survives; the second carries one,
    // which replaces it.
    const auto first = awaitOutcome(f.coordinator.recover(SessionRealm::management));
    QVERIFY2(first.value.value_or(false), qPrintable(failureMessage(first.error)));
    QCOMPARE(f.registry.sessionFor(SessionRealm::management)->clientId, QStringLiteral("own-client"));
    f.gateway->tokens.clientId = QStringLiteral("issued-client");
    QVERIFY(awaitOutcome(f.coordinator.recover(SessionRealm::management)).value.value());
    QCOMPARE(f.registry.sessionFor(SessionRealm::management)->clientId, QStringLiteral("issued-client"));
}

void TestSessionRefresh::noSessionAnswersFalse()
{
    RefreshFixture f;
    awaitOutcome(f.registry.restoreAll());
    QCOMPARE(awaitOutcome(f.coordinator.recover(SessionRealm::management)).value, std::optional<bool>(false));
    // Having no session is an ordinary false, not an error, and the service is not asked.
    QCOMPARE(f.gateway->calls, 0);
}

void TestSessionRefresh::emptyRefreshTokenEndsSession()
{
    RefreshFixture f;
    QVERIFY(f.signIn(QString()));
    QCOMPARE(awaitOutcome(f.coordinator.recover(SessionRealm::management)).value, std::optional<bool>(false));
    QCOMPARE(f.gateway->calls, 0);
    // Without a refresh token the session cannot be renewed, so it is removed locally.
    QVERIFY(!f.registry.sessionFor(SessionRealm::management));
}

void TestSessionRefresh::rejectedRefresh_data()
{
    QTest::addColumn<int>("status");
    // -99 marks a missing body code, and a status of 0 a missing HTTP status; the test turns both
    // into nullopt.
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("removed");
    QTest::newRow("HTTP 401") << 401 << -99 << true;
    // A body code of 401 rejects the session when the status is 200 or absent. Under a 500 the
    // same code counts as a passing fault and the session stays.
    QTest::newRow("envelope 401 under 200") << 200 << 401 << true;
    QTest::newRow("envelope 401 without status") << 0 << 401 << true;
    QTest::newRow("envelope 401 under 500") << 500 << 401 << false;
    QTest::newRow("HTTP 500") << 500 << -99 << false;
}

void TestSessionRefresh::rejectedRefresh()
{
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(bool, removed);
    RefreshFixture f;
    QVERIFY(f.signIn());
    f.gateway->failure = std::make_exception_ptr(
        ApiException(QStringLiteral("x"), status ? std::optional(status) : std::nullopt,
                     code == -99 ? std::nullopt : std::optional(code)));
    const auto outcome = awaitOutcome(f.coordinator.recover(SessionRealm::management));
    QCOMPARE(f.registry.sessionFor(SessionRealm::management).has_value(), !removed);
    if (removed) {
        QCOMPARE(outcome.value, std::optional<bool>(false));
    } else {
        // A session that is kept goes with an error asking for a later retry, never with a false
        // that would read as signed out.
        QCOMPARE(failureMessage(outcome.error), QStringLiteral("登录状态暂时无法刷新，请稍后重试"));
    }
}

void TestSessionRefresh::temporaryFailureKeepsSession()
{
    RefreshFixture f;
    QVERIFY(f.signIn());
    // An answer without tokens says nothing against the session, so it counts as temporary: the
    // old access token stays, and the next call succeeds once the failure is lifted.
    f.gateway->failure =
        std::make_exception_ptr(ApiException(QStringLiteral("刷新令牌响应缺少 token"), std::nullopt, 200));
    const auto outcome = awaitOutcome(f.coordinator.recover(SessionRealm::management));
    QVERIFY_THROWS_EXCEPTION(SessionRecoveryException, std::rethrow_exception(outcome.error));
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("登录状态暂时无法刷新，请稍后重试"));
    QCOMPARE(f.accessToken(), QStringLiteral("old-access"));
    f.gateway->failure = nullptr;
    QVERIFY(awaitOutcome(f.coordinator.recover(SessionRealm::management)).value.value());
}

void TestSessionRefresh::signOutDuringRefreshStoresNothing()
{
    RefreshFixture f;
    QVERIFY(f.signIn());
    SharedResult<void> gate;
    f.gateway->gate = gate;
    auto recovering = f.coordinator.recover(SessionRealm::management);
    // The sign-out must fall inside the refresh. Without this wait it could come before the
    // gateway is reached, and another case would be tested.
    QVERIFY(waitUntil([&] { return f.gateway->calls == 1; }));
    QVERIFY(!awaitOutcome(f.registry.clear()).error);
    gate.setDone();
    // The tokens arrive after the sign-out and are dropped; storing them would bring the session
    // back.
    QCOMPARE(awaitOutcome(std::move(recovering)).value, std::optional<bool>(false));
    QVERIFY(!f.registry.sessionFor(SessionRealm::management));
    QVERIFY(f.storage.store->entries.isEmpty());
}

void TestSessionRefresh::storeFailureIsRetriedWithoutTheService()
{
    RefreshFixture f;
    QVERIFY(f.signIn());
    // Here the service answers but the write fails, so new tokens exist that the registry has not
    // taken over.
    f.storage.store->failWrites = true;
    const auto failed = awaitOutcome(f.coordinator.recover(SessionRealm::management));
    QCOMPARE(failureMessage(failed.error), QStringLiteral("登录状态暂时无法保存，请稍后重试"));
    QCOMPARE(f.accessToken(), QStringLiteral("old-access"));
    f.storage.store->failWrites = false;
    // A second service call would return this value. Seeing new-access and a count of 1 proves
    // that the kept answer was stored instead.
    f.gateway->tokens.accessToken = QStringLiteral("would-be-second");
    QCOMPARE(awaitOutcome(f.coordinator.recover(SessionRealm::management)).value, std::optional<bool>(true));
    QCOMPARE(f.gateway->calls, 1);
    QCOMPARE(f.accessToken(), QStringLiteral("new-access"));
}

void TestSessionRefresh::pendingStoreDiscardedBySignOut()
{
    RefreshFixture f;
    QVERIFY(f.signIn());
    f.storage.store->failWrites = true;
    QVERIFY(awaitOutcome(f.coordinator.recover(SessionRealm::management)).error);
    f.storage.store->failWrites = false;
    // Signing out between the failed store and the next recover has to drop the kept tokens. The
    // new sign-in uses the same values, so equal contents must not be taken for the same session.
    QVERIFY(!awaitOutcome(f.registry.clear()).error);
    QVERIFY(f.signIn());
    QVERIFY(awaitOutcome(f.coordinator.recover(SessionRealm::management)).value.value());
    // The pending session of the earlier sign-in was never stored: the service was asked again.
    QCOMPARE(f.gateway->calls, 2);
}

void TestSessionRefresh::disposedAnswersFalse()
{
    RefreshFixture f;
    QVERIFY(f.signIn());
    f.coordinator.dispose();
    // The repeated call checks that disposing twice does no harm.
    f.coordinator.dispose();
    QCOMPARE(awaitOutcome(f.coordinator.recover(SessionRealm::management)).value, std::optional<bool>(false));
    QCOMPARE(f.gateway->calls, 0);
}

void TestSessionRefresh::parseResponse_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("code");
    // The number sent as text becomes 7200, the numeric client id becomes "7", and the absent
    // refresh lifetime becomes 0.
    QTest::newRow("good")
        << R"({"code":200,"data":{"access_token":"a","refresh_token":"r","expire_in":"7200","client_id":7}})"
        << "" << 0;
    // -1 is a code the exception really carries, since a missing one would read as -99 in the
    // test.
    QTest::newRow("not an object") << R"([1])"
                                   << "刷新令牌响应格式错误" << -1;
    QTest::newRow("empty refresh token") << R"({"code":200,"data":{"access_token":"a","refresh_token":""}})"
                                         << "刷新令牌响应缺少 token" << 200;
    QTest::newRow("server message") << R"({"code":500,"msg":"令牌无效"})"
                                    << "令牌无效" << 500;
    // A code sent as text is still read as 401. With msg absent or empty, the fallback text is
    // used.
    QTest::newRow("no message") << R"({"code":"401"})"
                                << "刷新登录状态失败" << 401;
    QTest::newRow("data not object") << R"({"code":0,"data":"x","msg":""})"
                                     << "刷新登录状态失败" << 0;
}

void TestSessionRefresh::parseResponse()
{
    QFETCH(QString, body);
    QFETCH(QString, error);
    try {
        const RefreshedSessionTokens tokens =
            HttpSessionRefreshGateway::parseResponse(Json::parse(body.toStdString()));
        // Reached only when parsing succeeded, so a row that expects an error fails here instead
        // of passing unnoticed.
        QVERIFY(error.isEmpty());
        QCOMPARE(tokens.expireIn, 7200);
        QCOMPARE(tokens.refreshExpireIn, 0);
        QCOMPARE(tokens.clientId, QStringLiteral("7"));
    } catch (const ApiException &e) {
        QCOMPARE(e.message(), error);
        QTEST(e.bodyCode().value_or(-99), "code");
    }
}

void TestSessionRefresh::payload()
{
    // Comparing the whole dumped text also proves that no further field is sent.
    QCOMPARE(QString::fromStdString(
                 HttpSessionRefreshGateway::buildPayload(QStringLiteral("c"), QStringLiteral("r")).dump()),
             QStringLiteral(R"({"client_id":"c","refresh_token":"r"})"));
}

APP_TEST_GUILESS_MAIN(TestSessionRefresh)
#include "test_session_refresh.moc"
