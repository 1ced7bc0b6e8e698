/*
 * Exercises the API client against real local servers: how envelopes, raw maps and failures reach
 * a caller, how tokens are attached and renewed, how long and how often a request is sent, and
 * what the log shows of it. A typical test builds an ApiFixture, signs in, registers routes on its
 * service, lays a fault over one of them, awaits the client call and compares the outcome. It then
 * compares the requests the service counted, because a hidden resend or refresh shows only there.
 * Slots ending in `_data` fill the table from which the slot of the same name fetches its row.
 */
#include "core/config/build_environment.h"
#include "core/errors.h"
#include "core/net/api_log.h"
#include "core/net/http_transport.h"
#include "core/text_values.h"
#include "service/encrypted_request_decoder.h"

#include "support/api_fixture.h"
#include "support/api_log_capture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>

using ordered = nlohmann::ordered_json;

namespace {

// Rethrows the stored error to get its type back. Another exception type becomes an ApiException
// whose text names it, so a comparison of `message()` fails with a readable reason instead of
// ending the test run. The pointer must not be null, as `std::rethrow_exception` requires.
ApiException apiFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e;
    } catch (...) {
        return ApiException(QStringLiteral("<not an ApiException: %1>").arg(failureMessage(error)));
    }
}

// A route that answers only the given token and 401 otherwise.
void requireToken(LocalService &service, const std::string &path, const std::string &token,
                  bool bodyCode = false)
{
    // The handler outlives this call, so it captures the token and the flag by value.
    service.on("GET", path, [token, bodyCode](const ServiceRequest &request) -> ServiceReply {
        if (request.header("Authorization") == "Bearer " + token) {
            return ordered{{"code", 200}, {"msg", "ok"}, {"data", {{"token", token}}}};
        }
        // No status is given here, unlike in the last return, so the refusal sits in the
        // envelope's code alone, and as the text "401" instead of a number. A client that looked
        // only at the HTTP status or only for a numeric code would miss it.
        if (bodyCode) {
            return ordered{{"code", "401"}, {"msg", "token expired"}};
        }
        return ServiceReply(ordered{{"code", 401}, {"msg", "认证失败"}}, 401);
    });
}

// A page of rows, its text at least 32 KiB, so that the transport decodes it on the thread pool.
std::string largePageText(const std::string &lastMember)
{
    std::string text = R"({"code":200,"rows":[)";
    // The row count is tight. A row has 30 fixed bytes (the four Chinese characters take 12 in
    // UTF-8) and one to three digits: 30,000 + 2,890 = 32,890 bytes for 1000 rows, just past the
    // 32,768 of 32 KiB. Some four rows fewer and the text would rest on its head and tail to reach
    // the thread pool.
    for (int i = 0; i < 1000; ++i) {
        text += R"({"id":)" + std::to_string(i) + R"(,"name":"项目名称"},)";
    }
    // The loop leaves a comma behind, so one more row closes the array and makes the total 1001.
    // `lastMember` is pasted as raw JSON text, which lets a caller hand in what a JSON library
    // would not write itself, such as -1e400.
    return text + R"({"id":-1}],"total":1001,"last":)" + lastMember + "}";
}

// An envelope whose "data" is a text of `bytes` in all.
std::string envelopeOfSize(int code, qsizetype bytes)
{
    const std::string head = R"({"code":)" + std::to_string(code) + R"(,"msg":"x","data":")";
    const std::string tail = "\"}";
    // The filler takes what head and tail leave. With code 200 the head has 30 bytes and the tail
    // 2, so `bytes` = 600 gives 568 letters. `bytes` must not be smaller than head and tail
    // together, because the subtraction is unsigned and would wrap to a huge length.
    return head + std::string(std::size_t(bytes) - head.size() - tail.size(), 'a') + tail;
}

// Short time-outs for a test: the receive one given, 3 s to connect and to send.
void setReceiveTimeout(ApiClient &client, std::chrono::milliseconds receive)
{
    // The receive time-out goes in the middle; the outer two are those for connecting and sending.
    client.transport().setTimeouts(
        {std::chrono::milliseconds(3000), receive, std::chrono::milliseconds(3000)});
}

// Lets a refresh succeed with `newAccess` and "refresh-2", whatever the request holds. Tests that
// need a refresh token to be refused or spent register a route of their own instead.
void answerRefresh(LocalService &service, const std::string &newAccess)
{
    service.on("POST", "/auth/refresh", [newAccess](const ServiceRequest &) -> ServiceReply {
        return ordered{
            {"code", 200},
            {"msg", "ok"},
            {"data", {{"access_token", newAccess}, {"refresh_token", "refresh-2"}, {"expire_in", 7200}}}};
    });
}

// A plain HTTP server that keeps every request's bytes exactly as they came and answers each with an
// upload's success; the local service hands its routes parsed parts only.
class RawRequestRecorder final
{
public:
    RawRequestRecorder()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One `newConnection` signal may stand for several waiting sockets, so the loop takes
            // them until none is left.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            }
        });
        // Without a port the system picks a free one, so `baseUrl` gives a usable address only
        // after this call.
        m_server.listen(QHostAddress::LocalHost);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QByteArray last;

private:
    // Runs on every `readyRead`, which may bring any piece of a request. The bytes gather in the
    // socket's buffer until the blank line and the announced body are there; until then the method
    // returns and leaves the buffer for the next signal.
    void read(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype headEnd = pending.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return;
        }
        // Stays zero for a request without the header, which then counts as complete at its blank
        // line.
        qsizetype length = 0;
        for (const QByteArray &line : pending.left(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                // The name with its colon is 15 characters long. Trimming removes the space before
                // the number and the '\r' that splitting on '\n' leaves at the end; either could
                // spoil the conversion.
                length = line.mid(15).trimmed().toLongLong();
            }
        }
        // The 4 is the blank line's "\r\n\r\n", which `headEnd` points to and does not include.
        if (pending.size() < headEnd + 4 + length) {
            return;
        }
        last = pending.left(headEnd + 4 + length);
        // Only this request is cut out, so the same buffer serves the next one on a kept
        // connection.
        pending.remove(0, headEnd + 4 + length);
        const QByteArray body = R"({"code":200,"msg":"ok","data":{"ossId":"1790000000000000001"}})";
        // The length has to be sent, since the socket stays open and the client could not tell
        // otherwise where the answer ends.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    QTcpServer m_server;
    // Unfinished requests by connection, so that pieces arriving on two sockets in turn do not
    // mix.
    QHash<QTcpSocket *, QByteArray> m_pending;
};

} // namespace

class TestApiClient final : public QObject
{
    Q_OBJECT

private slots:
    void failedEnvelopeIsReturnedNotThrown();
    void transportFailures_data();
    void transportFailures();
    void receiveTimeoutIsATimeout();
    void tricklingAnswersMeetADeadline_data();
    void tricklingAnswersMeetADeadline();
    void untrustedCertificateFails();
    void redirectIsNotFollowed();
    void rawMaps();
    void bodiesOfEverySizeDecodeAlike_data();
    void bodiesOfEverySizeDecodeAlike();
    void headers();
    void publicRoutesCarryNoToken();
    void staleScopeNeverReachesService();
    void lateAnswerIsDropped();
    void avPathsNeedAvScope();
    void concurrent401sShareOneRefresh_data();
    void concurrent401sShareOneRefresh();
    void renewedElsewhereSkipsRefresh();
    void second401EndsSession();
    void refreshFailureKeepsSession();
    void rejectedRefreshEndsSession();
    void logoutIsNeverRefreshed();
    void multipartStreamsAndRetriesWithFreshForm();
    void uploadNamesCannotBreakThePartHeader_data();
    void uploadNamesCannotBreakThePartHeader();
    void encryptedRequest();
    void logLinesAreRedacted();
    void logRedactsRequestsRecordedInReplies_data();
    void logRedactsRequestsRecordedInReplies();
    void unreadableRepliesAreFormatFailures_data();
    void unreadableRepliesAreFormatFailures();
    void replyNested128DeepArrives();
    void a401WithAnUnreadableBodyRefreshesOnce_data();
    void a401WithAnUnreadableBodyRefreshesOnce();
    void bodiesBeyondTheBoundAreRefused_data();
    void bodiesBeyondTheBoundAreRefused();
    void announcedBodyBeyondTheBoundIsRefusedAtOnce();
    void logWritesUnreadableTextsAsTheyCame_data();
    void logWritesUnreadableTextsAsTheyCame();
    void writesAreSentOnce_data();
    void writesAreSentOnce();
    void aReadIsSentAgainOnAFreshConnection();
    void writesAfterAnIdleGapReachTheServiceOnce_data();
    void writesAfterAnIdleGapReachTheServiceOnce();
    void aWriteAfterThePeerEndedItsConnectionIsSentAtMostOnce_data();
    void aWriteAfterThePeerEndedItsConnectionIsSentAtMostOnce();
    void cutAnswersAreNeverWhole_data();
    void cutAnswersAreNeverWhole();
    void lostRefreshAnswerKeepsTheSession();
};

void TestApiClient::failedEnvelopeIsReturnedNotThrown()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    f.service.on("GET", "/x", [](const ServiceRequest &) -> ServiceReply {
        // The numbers are picked to show lossy decoding: 1200.0 must not turn into 1200, and
        // 1790000000000000001 lies beyond 2^53, so a detour through a double would change its last
        // digits. The dump compared below would show either.
        return ordered{
            {"code", 500}, {"msg", "x"}, {"data", {{"amount", 1200.0}, {"id", 1790000000000000001}}}};
    });
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/x")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    // A code other than success arrives as a value with `success` false; no exception is raised,
    // and the data of the failed envelope is still there to read.
    QCOMPARE(outcome.value->success, false);
    QCOMPARE(outcome.value->code, 500);
    QCOMPARE(outcome.value->message, QStringLiteral("x"));
    QCOMPARE(QString::fromStdString(outcome.value->data.dump()),
             QStringLiteral(R"({"amount":1200.0,"id":1790000000000000001})"));
}

void TestApiClient::transportFailures_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status");
    QTest::newRow("502") << 0 << "服务器异常，请稍后重试" << 502;
    // The -1 stands for "no status": a dropped connection brought no HTTP answer to take one from.
    QTest::newRow("dropped connection") << 1 << "网络连接失败，请检查网络后重试" << -1;
    QTest::newRow("403") << 2 << "没有权限访问此资源" << 403;
    QTest::newRow("404 html") << 3 << "请求失败 (statusCode: 404)" << 404;
    QTest::newRow("400 with code") << 4 << "参数错误" << 400;
}

void TestApiClient::transportFailures()
{
    QFETCH(int, fault);
    ApiFixture f;
    QVERIFY(f.signIn());
    // Left alone, this route would succeed, so the failure seen below can only come from the fault
    // laid over it.
    f.service.on("GET", "/x", [](const ServiceRequest &) -> ServiceReply { return ordered{{"code", 200}}; });
    switch (fault) {
    case 0:
        f.service.fault("GET", "/x", Fault::status(502, "Bad Gateway"));
        break;
    case 1:
        // Persistent because a read that loses its connection is sent again, as
        // `aReadIsSentAgainOnAFreshConnection` shows. A single drop would be hidden by the second
        // try and the row would end in success.
        f.service.fault("GET", "/x", Fault::drop().persistent());
        break;
    case 2:
        f.service.fault("GET", "/x", Fault::status(403));
        break;
    case 3:
        // The body is not JSON and has no message to offer, so the text falls back to the status.
        // The next case is the opposite: a JSON envelope whose own "msg" is shown although the
        // status is 400.
        f.service.fault("GET", "/x", Fault::reply(ServiceReply::raw("<html>", 404, "text/html")));
        break;
    default:
        f.service.fault("GET", "/x",
                        Fault::reply(ServiceReply(ordered{{"code", 1001}, {"msg", "参数错误"}}, 400)));
        break;
    }
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/x")));
    QVERIFY(outcome.done);
    const ApiException e = apiFailure(outcome.error);
    QTEST(e.message(), "message");
    QFETCH(int, status);
    QCOMPARE(e.httpStatus().value_or(-1), status);
}

void TestApiClient::receiveTimeoutIsATimeout()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    setReceiveTimeout(*f.client, std::chrono::milliseconds(250));
    f.service.on("GET", "/slow", [](const ServiceRequest &) -> ServiceReply {
        return ordered{{"code", 200}};
    });
    // Far past the time-out, so that no busy moment lets the answer come first; the test waits only
    // the time-out, the service stops without answering.
    f.service.fault("GET", "/slow", Fault::delay(10000));
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/slow")));
    QCOMPARE(apiFailure(outcome.error).message(), QStringLiteral("网络连接超时，请检查网络后重试"));
    // The category is checked beside the wording: a time-out has to be filed with the network
    // failures, not with the failures of reading an answer.
    QCOMPARE(AppError::from(outcome.error).type, AppErrorType::network);
}

void TestApiClient::tricklingAnswersMeetADeadline_data()
{
    QTest::addColumn<int>("stepBytes");
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<bool>("arrives");
    // A step every 200 ms, a tenth of the 2 s receive time-out: even on a busy machine no step comes
    // too late on its own, so only the phase's overall deadline can end an answer.
    QTest::newRow("10 bytes a second") << 2 << 600 << false;
    // 256 KiB in steps of 16 KiB are 16 steps 200 ms apart, about 3 s and so longer than the 2 s
    // time-out: it arrives only if received bytes extend the deadline. The row before needs 300
    // steps for its 600 bytes, a full minute, and its few bytes earn next to no extension.
    QTest::newRow("a large answer at a working rate") << 16384 << 256 * 1024 << true;
}

void TestApiClient::tricklingAnswersMeetADeadline()
{
    QFETCH(int, stepBytes);
    QFETCH(int, bodyBytes);
    QFETCH(bool, arrives);
    ApiFixture f;
    QVERIFY(f.signIn());
    const std::chrono::milliseconds receiveTimeout(2000);
    setReceiveTimeout(*f.client, receiveTimeout);
    f.service.on("GET", "/erp/list", [](const ServiceRequest &) -> ServiceReply {
        return ordered{{"code", 200}};
    });
    // The body is built to its exact size, so the number of steps, and with it the time the whole
    // trickle takes, follows from the row's two numbers.
    f.service.fault("GET", "/erp/list",
                    Fault::trickle(envelopeOfSize(200, bodyBytes), std::size_t(stepBytes),
                                   std::chrono::milliseconds(200)));
    QElapsedTimer clock;
    clock.start();
    // The 20 s are the test's own patience. They lie above the 8 s allowed below, so a client that
    // gives up too late is told by the clock check, and well below the minute of the slow row, so
    // one without a deadline cannot hold up the run.
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/erp/list")), std::chrono::seconds(20));
    QVERIFY(outcome.done);
    if (arrives) {
        // UTF-8, not the local code page: under wine that turns the Chinese text into question marks.
        QVERIFY2(outcome.value, qUtf8Printable(failureMessage(outcome.error)));
        // Longer than one receive time-out: the allowance for the bytes that came kept it going.
        QVERIFY2(clock.elapsed() >= receiveTimeout.count(), qPrintable(QString::number(clock.elapsed())));
        return;
    }
    QVERIFY2(outcome.error, "the trickle arrived whole");
    QCOMPARE(apiFailure(outcome.error).message(), QStringLiteral("网络连接超时，请检查网络后重试"));
    // Ended by the phase's overall deadline (the receive time-out and the allowance for the few bytes
    // that came), not by the minute the whole trickle would take.
    QVERIFY2(clock.elapsed() < 4 * receiveTimeout.count(), qPrintable(QString::number(clock.elapsed())));
}

void TestApiClient::untrustedCertificateFails()
{
    // A second authority, which signs only this service's certificate and which the client was not
    // told to trust.
    TestCertificateAuthority stranger(QStringLiteral("Untrusted CA").toStdString());
    LocalService::Options options;
    options.protocol = LocalService::Protocol::Https;
    options.authority = &stranger;
    LocalService untrusted(options);
    untrusted.start();
    untrusted.on("GET", "/auth/code", [](const ServiceRequest &) -> ServiceReply {
        return ordered{{"code", 200}};
    });
    ApiFixture f;
    ApiClient client(SessionRealm::management, untrusted.baseUrl(), ApiFixture::clientId());
    // A public route, so no sign-in is needed and a missing session cannot be what refuses the
    // request.
    const auto outcome = awaitOutcome(client.get(QStringLiteral("/auth/code")));
    QCOMPARE(apiFailure(outcome.error).message(), QStringLiteral("证书验证失败"));
    // The handshake fails before HTTP begins, so the service must not have seen a request.
    QCOMPARE(untrusted.requestCount(), std::size_t(0));
}

void TestApiClient::redirectIsNotFollowed()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    f.service.on("GET", "/moved", [](const ServiceRequest &) -> ServiceReply {
        return ServiceReply::raw("", 302, "text/plain")
            .withHeader("Location", "https://elsewhere.example/steal");
    });
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/moved")));
    // The 302 itself has to come out as the failure. A client that went after the Location header
    // would report what became of the other host instead, and would have let an answer choose
    // where the next request goes.
    QCOMPARE(apiFailure(outcome.error).message(), QStringLiteral("请求失败 (statusCode: 302)"));
    QCOMPARE(f.service.requestCount(), std::size_t(1));
}

void TestApiClient::rawMaps()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    f.service.on("GET", "/list", [](const ServiceRequest &) -> ServiceReply {
        return ordered::array({1, 2});
    });
    // This answer has no "msg", and its members stand beside "code" instead of under "data". A raw
    // map has to hand them over as they are, in their order, without forcing them into an
    // envelope.
    f.service.on("GET", "/map", [](const ServiceRequest &) -> ServiceReply {
        return ordered{{"code", 200}, {"rows", ordered::array()}, {"total", 0}};
    });
    f.service.on("POST", "/write",
                 [](const ServiceRequest &) -> ServiceReply { return ServiceReply::raw("\"done\""); });
    const auto list = awaitOutcome(f.client->getRawMap(QStringLiteral("/list")));
    QCOMPARE(apiFailure(list.error).message(), QStringLiteral("响应不是 Map: List<dynamic>"));
    // An array has no envelope to read a code from, and the failure carries -1 in its place.
    QCOMPARE(apiFailure(list.error).bodyCode(), std::optional<int>(-1));
    const auto map = awaitOutcome(f.client->getRawMap(QStringLiteral("/map")));
    QCOMPARE(QString::fromStdString(map.value->dump()),
             QStringLiteral(R"({"code":200,"rows":[],"total":0})"));
    const auto write = awaitOutcome(f.client->postRawMap(QStringLiteral("/write"), Json{{"a", 1}}));
    // The answer is valid JSON, but a text and not an object. A write reports that with a wording
    // of its own, different from the one the read above got for its array.
    QCOMPARE(apiFailure(write.error).message(), QStringLiteral("写入响应格式异常"));
}

void TestApiClient::bodiesOfEverySizeDecodeAlike_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("malformed");
    // Large answers are decoded off the GUI thread; what arrives must not differ.
    QTest::newRow("small") << 3 << false;
    // A row takes at least 42 bytes, so 2000 of them come to more than 80,000 and pass the 32 KiB
    // from which an answer is decoded on the thread pool. Three rows stay far below it.
    QTest::newRow("large") << 2000 << false;
    QTest::newRow("small, malformed") << 3 << true;
    QTest::newRow("large, malformed") << 2000 << true;
}

void TestApiClient::bodiesOfEverySizeDecodeAlike()
{
    QFETCH(int, rows);
    QFETCH(bool, malformed);
    ordered body{{"code", 200}, {"rows", ordered::array()}, {"total", rows}};
    for (int i = 0; i < rows; ++i) {
        // "z" stands before "amount" on purpose: a map that sorts its keys would swap them, and
        // the comparison of whole texts at the end would fail.
        body["rows"].push_back(ordered{{"z", i}, {"amount", 1200.0}, {"name", "项目 " + std::to_string(i)}});
    }
    std::string text = body.dump();
    if (malformed) {
        // Taking off the closing brace leaves a body that is well formed up to its very end, so
        // the parser has to read all of it before it can fail.
        text.pop_back();
    }
    ApiFixture f;
    QVERIFY(f.signIn());
    // The text is captured by value, and only after the brace was removed, so the service sends
    // the body the row asks for.
    f.service.on("GET", "/map", [text](const ServiceRequest &) -> ServiceReply {
        return ServiceReply::raw(text, 200, "application/json");
    });
    const auto outcome = awaitOutcome(f.client->getRawMap(QStringLiteral("/map")));
    QVERIFY(outcome.done);
    if (malformed) {
        QVERIFY(!outcome.value);
        // Only the beginning is compared, as the parser's own detail follows it.
        QVERIFY2(failureMessage(outcome.error).startsWith(QStringLiteral("响应不是合法的 JSON")),
                 qPrintable(failureMessage(outcome.error)));
        return;
    }
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    // Key order and 1200.0 survive.
    QCOMPARE(QString::fromStdString(outcome.value->dump()), QString::fromStdString(text));
}

void TestApiClient::headers()
{
    ApiFixture f;
    QVERIFY(f.signIn(QStringLiteral("token-7")));
    f.service.on("GET", "/h", [](const ServiceRequest &) -> ServiceReply { return ordered{{"code", 200}}; });
    // The caller tries to bring a token of its own under a lower-case name, which must lose to the
    // session's. The keyword holds a space, Chinese characters and an "&"; sent unescaped, the "&"
    // would end the value early and the service would read a shorter keyword.
    QVERIFY(!awaitOutcome(
                 f.client->getRawMap(QStringLiteral("/h"),
                                     {{QStringLiteral("authorization"), QStringLiteral("Bearer forged")}},
                                     {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                      {QStringLiteral("keyword"), QStringLiteral("张 三&")}}))
                 .error);
    const ServiceRequest request = f.service.requests().back();
    QCOMPARE(request.header("Authorization").value_or(""), std::string("Bearer token-7"));
    int authorizationHeaders = 0;
    for (const auto &[name, value] : request.headers) {
        // Counted without regard to case because HTTP header names ignore it: "authorization"
        // beside "Authorization" would be two tokens in one request, and which one counts would be
        // up to the service.
        authorizationHeaders +=
            QString::fromStdString(name).compare(QStringLiteral("authorization"), Qt::CaseInsensitive) == 0;
    }
    QCOMPARE(authorizationHeaders, 1);
    QCOMPARE(request.header("Accept").value_or(""), std::string("application/json"));
    QCOMPARE(request.header("Content-Type").value_or(""), std::string("application/json; charset=utf-8"));
    QCOMPARE(request.header("Content-Language").value_or(""), std::string("zh_CN"));
    QCOMPARE(request.header("clientid").value_or(""), ApiFixture::clientId().toStdString());
    QCOMPARE(request.queryValue("keyword").value_or(""), std::string("张 三&"));
    // "pageNum" was given first and has to stay first; sorted by name, "keyword" would come before
    // it.
    QCOMPARE(request.query.front().first, std::string("pageNum"));
}

void TestApiClient::publicRoutesCarryNoToken()
{
    ApiFixture f;
    f.service.on("GET", "/auth/code", [](const ServiceRequest &) -> ServiceReply {
        return ordered{{"code", 200}};
    });
    // No session at all: a public route is still sent, with the built-in identifier and no token.
    QVERIFY(!awaitOutcome(f.client->get(QStringLiteral("/auth/code"))).error);
    QVERIFY(f.signIn());
    QVERIFY(!awaitOutcome(f.client->get(QStringLiteral("/auth/code"))).error);
    // Covers both requests, the one before and the one after the sign-in, so having a token must
    // not be reason enough to attach it to a public route.
    for (const ServiceRequest &request : f.service.requests()) {
        QVERIFY(!request.header("Authorization"));
        QCOMPARE(request.header("clientid").value_or(""), ApiFixture::clientId().toStdString());
    }
    // A non-public route without a session never leaves.
    QVERIFY(f.signOut());
    const auto refused = awaitOutcome(f.client->get(QStringLiteral("/system/user/getInfo")));
    QCOMPARE(apiFailure(refused.error).message(), QStringLiteral("请求已取消"));
    // The count shows that the request was stopped in the client, and not refused by the service.
    QCOMPARE(f.service.requestCount("GET", "/system/user/getInfo"), std::size_t(0));
}

void TestApiClient::staleScopeNeverReachesService()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    const auto oldScope = f.scope();
    f.service.on("GET", "/x", [](const ServiceRequest &) -> ServiceReply { return ordered{{"code", 200}}; });
    QVERIFY(f.signOut());
    QVERIFY(f.signIn(QStringLiteral("access-2")));
    // The service would take the current token, but the scope passed here belongs to the sign-in
    // that has ended. Without this check a request begun by one user could go out under the next
    // one's token.
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/x"), {}, oldScope));
    const ApiException e = apiFailure(outcome.error);
    QCOMPARE(e.message(), QStringLiteral("请求已取消"));
    // No answer came, so there is neither a status nor a body code to carry.
    QVERIFY(!e.httpStatus() && !e.bodyCode());
    try {
        // The outer message is the general one for cancelled requests. The cause behind it names
        // the changed sign-in, which tells this refusal from other cancellations.
        std::rethrow_exception(e.cause());
    } catch (const TransportError &cause) {
        QCOMPARE(cause.kind, TransportErrorKind::Cancelled);
        QCOMPARE(cause.message, QStringLiteral("登录状态已变化或业务领域不匹配，请重新操作"));
    }
    QCOMPARE(f.service.requestCount(), std::size_t(0));
    // Under the current scope it goes through.
    QVERIFY(!awaitOutcome(f.client->get(QStringLiteral("/x"), {}, f.scope())).error);
}

void TestApiClient::lateAnswerIsDropped()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    f.service.on("GET", "/slow", [](const ServiceRequest &) -> ServiceReply {
        return ordered{{"code", 200}};
    });
    f.service.fault("GET", "/slow", Fault::delay(400));
    auto pending = f.client->get(QStringLiteral("/slow"));
    // The sign-out has to fall between the sending and the answer. Signing out before the service
    // has counted the request could stop it from leaving at all, which is the case of the stale
    // scope and not this one. The 400 ms delay keeps the answer back meanwhile.
    QVERIFY(waitUntil([&] { return f.service.requestCount() == 1; }));
    auto signOut = f.registry->clear();
    const auto outcome = awaitOutcome(std::move(pending));
    // The service does answer with success; the client must discard that, because the session it
    // was asked under is gone.
    QCOMPARE(apiFailure(outcome.error).message(), QStringLiteral("请求已取消"));
}

void TestApiClient::avPathsNeedAvScope()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    f.service.on("GET", "/av/project/list", [](const ServiceRequest &) -> ServiceReply {
        return ordered{{"code", 200}};
    });
    // The default sign-in is not in the av domain, so this path is refused although the session is
    // valid.
    QCOMPARE(apiFailure(awaitOutcome(f.client->get(QStringLiteral("/av/project/list"))).error).message(),
             QStringLiteral("请求已取消"));
    QVERIFY(f.signIn(QStringLiteral("a"), ManagementBusinessDomain::av));
    QVERIFY(!awaitOutcome(f.client->get(QStringLiteral("/av/project/list"))).error);
    // One request for two calls: the first was refused before it left.
    QCOMPARE(f.service.requestCount(), std::size_t(1));
}

void TestApiClient::concurrent401sShareOneRefresh_data()
{
    QTest::addColumn<bool>("bodyCode");
    QTest::newRow("HTTP 401") << false;
    QTest::newRow("envelope code \"401\"") << true;
}

void TestApiClient::concurrent401sShareOneRefresh()
{
    QFETCH(bool, bodyCode);
    ApiFixture f;
    QVERIFY(f.signIn(QStringLiteral("old")));
    const auto scopeBefore = f.scope();
    requireToken(f.service, "/data", "new", bodyCode);
    answerRefresh(f.service, "new");
    // Holds the refresh open for 150 ms, so that the 401s of the other requests arrive while it is
    // still running and have a refresh to join.
    f.service.fault("POST", "/auth/refresh", Fault::delay(150));
    std::vector<QCoro::Task<ApiResponse>> tasks;
    for (int i = 0; i < 5; ++i) {
        // The tasks run from the moment they are made, so making all five before the first is
        // awaited puts them under way together. Awaiting inside this loop would send them one
        // after another, and only the first would meet a 401.
        tasks.push_back(f.client->get(QStringLiteral("/data")));
    }
    for (auto &task : tasks) {
        const auto outcome = awaitOutcome(std::move(task));
        QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
        QCOMPARE(outcome.value->code, 200);
    }
    QCOMPARE(f.service.requestCount("POST", "/auth/refresh"), std::size_t(1));
    // Five first tries refused with "old" and five repeats with "new" make ten. More would mean a
    // request was repeated twice, fewer that a refused one was not repeated.
    QCOMPARE(f.service.requestCount("GET", "/data"), std::size_t(10));
    const ServiceRequest refresh = f.service.requests("POST", "/auth/refresh").front();
    QCOMPARE(refresh.json().dump(),
             std::string(R"({"client_id":"0123456789abcdef0123456789abcdef","refresh_token":"refresh-1"})"));
    // The refresh proves itself by the refresh token in its body; the access token that has just
    // been refused must not travel with it.
    QVERIFY(!refresh.header("Authorization"));
    QCOMPARE(f.registry->sessionFor(SessionRealm::management)->accessToken, QStringLiteral("new"));
    // New tokens are not a new sign-in. The scope taken before has to equal the one after, or work
    // bound to it would be cancelled by a mere renewal.
    QVERIFY(*f.scope() == *scopeBefore);
}

void TestApiClient::renewedElsewhereSkipsRefresh()
{
    ApiFixture f;
    QVERIFY(f.signIn(QStringLiteral("old")));
    f.service.on("GET", "/data", [](const ServiceRequest &) -> ServiceReply {
        return ServiceReply(ordered{{"code", 401}}, 401);
    });
    // Keeps the 401 back for 300 ms, which leaves time to renew the tokens below while the request
    // is still waiting for its answer.
    f.service.fault("GET", "/data", Fault::delay(300));
    auto pending = f.client->get(QStringLiteral("/data"));
    QVERIFY(waitUntil([&] { return f.service.requestCount() == 1; }));
    // Another request's refresh renewed the tokens meanwhile.
    SessionSnapshot renewed = *f.registry->sessionFor(SessionRealm::management);
    // Only the access token is replaced in a copy of the current session, so the rest of it stays
    // as it was signed in.
    renewed.accessToken = QStringLiteral("new");
    QVERIFY(
        awaitOutcome(f.registry->saveIfUnchanged(renewed, f.registry->revisionFor(SessionRealm::management)))
            .value.value());
    // From here on "new" is accepted. The waiting request carries "old" and gets a 401 from either
    // handler. The client then has to notice that the refused token is no longer the session's,
    // and repeat with the current one; the count of zero refreshes below proves it did.
    requireToken(f.service, "/data", "new");
    const auto outcome = awaitOutcome(std::move(pending));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(f.service.requestCount("POST", "/auth/refresh"), std::size_t(0));
}

void TestApiClient::second401EndsSession()
{
    ApiFixture f;
    QVERIFY(f.signIn(QStringLiteral("old")));
    // No refresh can deliver the token "never", as the route below hands out "new". The repeated
    // request therefore meets a 401 as well.
    requireToken(f.service, "/data", "never");
    answerRefresh(f.service, "new");
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/data")));
    QCOMPARE(apiFailure(outcome.error).message(), QStringLiteral("登录已过期，请重新登录"));
    // Two tries and one refresh are the limit. Without it, a service that refuses fresh tokens too
    // would keep the client refreshing and repeating without end.
    QCOMPARE(f.service.requestCount("GET", "/data"), std::size_t(2));
    QCOMPARE(f.service.requestCount("POST", "/auth/refresh"), std::size_t(1));
    QVERIFY(!f.registry->sessionFor(SessionRealm::management));
    // The scope goes with the session, so requests still bound to it are refused from now on.
    QVERIFY(!f.scope());
}

void TestApiClient::refreshFailureKeepsSession()
{
    ApiFixture f;
    QVERIFY(f.signIn(QStringLiteral("old")));
    requireToken(f.service, "/data", "new");
    answerRefresh(f.service, "new");
    // Met by the first refresh only, so the second request below finds the working route.
    f.service.fault("POST", "/auth/refresh", Fault::status(500));
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/data")));
    // A failed refresh says nothing about whether the refresh token is still good, so it gets an
    // exception type of its own, and the session is kept instead of signing the user out over a
    // passing fault of the service.
    QVERIFY_THROWS_EXCEPTION(SessionRecoveryException, std::rethrow_exception(outcome.error));
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("登录状态暂时无法刷新，请稍后重试"));
    QVERIFY(f.registry->hasSession(SessionRealm::management));
    // The next request may try again and succeed.
    QVERIFY(awaitOutcome(f.client->get(QStringLiteral("/data"))).value);
}

void TestApiClient::rejectedRefreshEndsSession()
{
    ApiFixture f;
    QVERIFY(f.signIn(QStringLiteral("old")));
    requireToken(f.service, "/data", "new");
    // Here the service does decide: the envelope's 401 says the refresh token itself is refused. A
    // further try could not help, so the session ends, unlike after the 500 in
    // `refreshFailureKeepsSession`.
    f.service.on("POST", "/auth/refresh", [](const ServiceRequest &) -> ServiceReply {
        return ordered{{"code", 401}, {"msg", "refresh token expired"}};
    });
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/data")));
    QCOMPARE(apiFailure(outcome.error).message(), QStringLiteral("登录已过期，请重新登录"));
    QVERIFY(!f.registry->sessionFor(SessionRealm::management));
}

void TestApiClient::logoutIsNeverRefreshed()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    f.service.on("POST", "/auth/logout", [](const ServiceRequest &) -> ServiceReply {
        return ServiceReply(ordered{{"code", 401}}, 401);
    });
    // A refresh would succeed if it were asked for, so the count of zero below shows that the
    // client chose not to. Renewing a session merely to end it would be pointless.
    answerRefresh(f.service, "new");
    const auto outcome = awaitOutcome(f.client->post(QStringLiteral("/auth/logout"), Json::object()));
    // The 401 reaches the caller with its status, not turned into the message of an expired
    // sign-in.
    QCOMPARE(apiFailure(outcome.error).httpStatus(), std::optional<int>(401));
    QCOMPARE(f.service.requestCount("POST", "/auth/refresh"), std::size_t(0));
}

void TestApiClient::multipartStreamsAndRetriesWithFreshForm()
{
    ApiFixture f;
    QVERIFY(f.signIn(QStringLiteral("old")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("合同.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Large enough that an upload whose second form starts short or empty is told apart by its
    // size alone.
    file.write(QByteArray(300000, 'p'));
    file.close();
    f.service.on("POST", "/resource/oss/upload", [](const ServiceRequest &request) -> ServiceReply {
        if (request.header("Authorization") != std::string("Bearer new")) {
            return ServiceReply(ordered{{"code", 401}}, 401);
        }
        return ordered{{"code", 200}, {"data", {{"ossId", 1790000000000000001}}}};
    });
    answerRefresh(f.service, "new");
    const auto outcome = awaitOutcome(f.client->postMultipart(QStringLiteral("/resource/oss/upload"), path));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    const auto uploads = f.service.requests("POST", "/resource/oss/upload");
    // One upload refused with "old" and one accepted with "new". Both must carry the whole file:
    // the first try has read the file to its end, so the repeat needs a new form that starts
    // reading from the beginning.
    QCOMPARE(uploads.size(), std::size_t(2));
    for (const ServiceRequest &upload : uploads) {
        QCOMPARE(upload.parts.size(), std::size_t(1));
        QCOMPARE(upload.parts.front().name, std::string("file"));
        QCOMPARE(QString::fromStdString(upload.parts.front().fileName), QStringLiteral("合同.pdf"));
        QCOMPARE(upload.parts.front().content.size(), std::size_t(300000));
    }
    // A path without "/" is its own file name.
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(!awaitOutcome(f.client->postMultipart(QStringLiteral("/resource/oss/upload"),
                                                  QStringLiteral("合同.pdf"), QStringLiteral("avatarfile")))
                 .error);
    QCOMPARE(f.service.requests().back().parts.front().name, std::string("avatarfile"));
    QCOMPARE(QString::fromStdString(f.service.requests().back().parts.front().fileName),
             QStringLiteral("合同.pdf"));
}

void TestApiClient::uploadNamesCannotBreakThePartHeader_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QString>("logged");
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c) {
        controls += QChar(c);
    }
    // The characters 0x00 to 0x1f are 32; with 0x7f, the delete character, the text holds 33.
    controls += QChar(0x7f);
    QString escapedControls;
    for (char16_t c = 0; c < 0x20; ++c) {
        escapedControls += c == u'\r'   ? QStringLiteral("\\r")
                           : c == u'\n' ? QStringLiteral("\\n")
                                        : QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
    }
    escapedControls += QStringLiteral("\\u007f");
    QTest::newRow("plain") << QStringLiteral("report-2026.pdf")
                           << QByteArray(R"(form-data; name="file"; filename="report-2026.pdf")")
                           << QStringLiteral("report-2026.pdf");
    // Sent as it is, the line break would end the Content-Disposition line and make the rest a
    // header of its own. CR and LF are replaced one by one, hence two underscores; the log keeps
    // them readable as escapes.
    QTest::newRow("CR LF would add a header")
        << QStringLiteral("a.pdf\r\nX-Injected: 1")
        << QByteArray(R"(form-data; name="file"; filename="a.pdf__X-Injected: 1")")
        << QStringLiteral("a.pdf\\r\\nX-Injected: 1");
    // 33 control characters, the quote and the backslash make 35, each replaced by one underscore.
    // A quote would end the quoted file name early, and a backslash would escape what follows it.
    // In the log, only the control characters are escaped.
    QTest::newRow("every control character, quote and backslash")
        << (QStringLiteral("x") + controls + QStringLiteral("\"\\y.txt"))
        << (QByteArray(R"(form-data; name="file"; filename="x)") + QByteArray(35, '_') + R"(y.txt")")
        << (QStringLiteral("x") + escapedControls + QStringLiteral("\"\\y.txt"));
    // A name beyond ASCII is sent twice: as raw UTF-8 in `filename`, and percent-encoded in
    // `filename*`, where 合 with its bytes E5 90 88 becomes %E5%90%88. The plain names above get no
    // second form.
    QTest::newRow("Chinese name")
        << QStringLiteral("合同.pdf")
        << QByteArray("form-data; name=\"file\"; filename=\"\xe5\x90\x88\xe5\x90\x8c.pdf\"; "
                      "filename*=UTF-8''%E5%90%88%E5%90%8C.pdf")
        << QStringLiteral("合同.pdf");
    // The replacement comes before the encoding, so both forms end in the same two underscores.
    // The apostrophe is harmless in the quoted form, but in `filename*` it separates the character
    // set from the value and has to become %27.
    QTest::newRow("Chinese name with spaces, quotes and a line break")
        << QStringLiteral("报价 (终)'\n\".xlsx")
        << QByteArray(
               "form-data; name=\"file\"; filename=\"\xe6\x8a\xa5\xe4\xbb\xb7 (\xe7\xbb\x88)'__.xlsx\"; "
               "filename*=UTF-8''%E6%8A%A5%E4%BB%B7%20%28%E7%BB%88%29%27__.xlsx")
        << QStringLiteral("报价 (终)'\\n\".xlsx");
}

void TestApiClient::uploadNamesCannotBreakThePartHeader()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, disposition);
    QFETCH(QString, logged);
    ApiLogCapture log;
    RawRequestRecorder recorder;
    // The client talks to the recorder here and not to the fixture's own service, because the
    // check needs the bytes as sent.
    ApiFixture f(recorder.baseUrl());
    QVERIFY(f.signIn());
    QTemporaryDir dir;
    const QString path = writeTestFile(dir.path(), QStringLiteral("upload.bin"), "content");
    QVERIFY(!path.isEmpty());
    const auto outcome = awaitOutcome(f.client->postMultipart(QStringLiteral("/resource/oss/upload"), path,
                                                              QStringLiteral("file"), fileName));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    const QByteArray sent = recorder.last;
    // Three marks are searched in turn, each from the one before: the end of the request's head,
    // the end of the first boundary line, and the blank line after the part's headers.
    const qsizetype bodyStart = sent.indexOf("\r\n\r\n") + 4;
    const qsizetype boundaryEnd = sent.indexOf("\r\n", bodyStart);
    const qsizetype partHeadEnd = sent.indexOf("\r\n\r\n", boundaryEnd);
    // `indexOf` gives -1 when nothing is found, so `bodyStart` would be 3. Requiring the marks to
    // rise stops the test here instead of letting it slice at wrong places.
    QVERIFY(bodyStart > 4 && boundaryEnd > bodyStart && partHeadEnd > boundaryEnd);
    // The part's own header lines, exactly as sent: nothing a name carried adds one.
    QList<QByteArray> lines = sent.mid(boundaryEnd + 2, partHeadEnd - boundaryEnd).split('\n');
    // The slice reaches two bytes past `partHeadEnd` and so includes the last header's CR LF.
    // Splitting at '\n' then leaves an empty piece at the end, which is taken off here; anything
    // else in it would be an unexpected line.
    QCOMPARE(lines.takeLast(), QByteArray());
    for (QByteArray &line : lines) {
        QVERIFY(line.endsWith('\r'));
        line.chop(1);
    }
    // The order of the two headers does not matter, so they are sorted before they are compared.
    std::sort(lines.begin(), lines.end());
    QCOMPARE(lines, (QList<QByteArray>{"Content-Disposition: " + disposition,
                                       "Content-Type: application/octet-stream"}));
    // The content follows the blank line directly, so the name has not shifted where the file's
    // bytes begin.
    QCOMPARE(sent.mid(partHeadEnd + 4, 7), QByteArray("content"));
    // Nor does it start a line of its own in the request log.
    log.stop();
    const QString expected =
        QStringLiteral("body: FormData(fields=[], files=[file=<file:%1 7 bytes>])").arg(logged);
    QVERIFY2(log.lines().contains(expected), qPrintable(log.text()));
}

void TestApiClient::encryptedRequest()
{
    ApiFixture f;
    f.service.on("POST", "/auth/login", [](const ServiceRequest &) -> ServiceReply {
        return ordered{{"code", 200}, {"data", {{"access_token", "t"}}}};
    });
    const Json body = Json::parse(
        R"({"username":"张三","password":"p@ss","code":"1234","uuid":"u","grantType":"password"})");
    // The same body is sent twice, so that the two encrypted forms can be compared below.
    QVERIFY(awaitOutcome(f.client->postEncrypted(body)).value);
    QVERIFY(awaitOutcome(f.client->postEncrypted(body)).value);
    const auto logins = f.service.requests("POST", "/auth/login");
    QCOMPARE(logins.size(), std::size_t(2));
    for (const ServiceRequest &login : logins) {
        QCOMPARE(login.header("isEncrypt").value_or(""), std::string("true"));
        QCOMPARE(login.header("encrypt-key").value_or("").size(), std::size_t(88));
        QVERIFY(!login.header("Authorization"));
        // The service's side has to get back exactly the text of the body, which shows that the
        // key sent in the header belongs to that request's own body.
        QCOMPARE(EncryptedRequestDecoder::demo().decrypt(login).body, body.dump());
    }
    // Equal content must not encrypt to equal bytes, or a listener could tell a repeated password.
    // The header is compared further down for the same reason.
    QVERIFY(logins[0].body != logins[1].body);
    // A key that does not parse fails before anything is sent.
    ApiClient broken(SessionRealm::management, f.service.baseUrl(), ApiFixture::clientId());
    broken.setEncryptionKeyPem("-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n");
    const auto unparsable = awaitOutcome(broken.postEncrypted(body));
    QVERIFY_THROWS_EXCEPTION(FormatError, std::rethrow_exception(unparsable.error));
    QCOMPARE(AppError::messageOf(unparsable.error), QStringLiteral("数据解析失败，请稍后重试"));
    // Still the two from before: the third call did not reach the service.
    QCOMPARE(f.service.requests("POST", "/auth/login").size(), std::size_t(2));
    QVERIFY(logins[0].header("encrypt-key") != logins[1].header("encrypt-key"));
    // After sign-out a bound encrypted write is refused before it leaves.
    QVERIFY(f.signIn());
    const auto scope = f.scope();
    QVERIFY(f.signOut());
    const auto refused =
        awaitOutcome(f.client->putEncrypted(QStringLiteral("/system/user/resetPwd"), body, scope));
    QCOMPARE(apiFailure(refused.error).message(), QStringLiteral("请求已取消"));
    QCOMPARE(f.service.requestCount("PUT", "/system/user/resetPwd"), std::size_t(0));
}

void TestApiClient::logLinesAreRedacted()
{
    // Begins before the fixture and the sign-in, so that their lines are searched for secrets as
    // well.
    ApiLogCapture log;
    ApiFixture f;
    QVERIFY(f.signIn(QStringLiteral("secret-token")));
    f.service.on("POST", "/p", [](const ServiceRequest &) -> ServiceReply {
        return ordered{{"code", 200}, {"msg", "ok"}};
    });
    f.service.on("GET", "/q", [](const ServiceRequest &) -> ServiceReply { return ordered{{"code", 200}}; });
    f.service.on("POST", "/auth/login", [](const ServiceRequest &) -> ServiceReply {
        return ordered{{"code", 200}};
    });
    // "Code" is written with a capital to show that field names are matched without regard to
    // case, and the phone number sits in an object inside an array, so redaction has to descend
    // into both.
    const Json body = Json::parse(
        R"({"name":"a","password":"hunter2","Code":"captcha-7Q4Z","people":[{"phone":"13800000000"}]})");
    QVERIFY(!awaitOutcome(f.client->post(QStringLiteral("/p"), body)).error);
    // The same kind of secret as a query parameter, which lands in another part of the log than a
    // body does.
    QVERIFY(!awaitOutcome(f.client->get(QStringLiteral("/q"),
                                        {{QStringLiteral("phone"), QStringLiteral("13900000000")}}))
                 .error);
    QVERIFY(!awaitOutcome(f.client->postEncrypted(Json{{"password", "hunter2"}})).error);
    log.stop();
    const QString all = log.text();
    // Secrets no port, time or encrypted text in the log could spell by chance.
    for (const char *secret : {"hunter2", "captcha-7Q4Z", "13800000000", "13900000000", "secret-token"}) {
        QVERIFY2(!all.contains(QString::fromLatin1(secret)), secret);
    }
    // Beside the secrets being gone, the field names have to stay with a mark in place of their
    // value; a log that dropped the bodies altogether would pass the loop above.
    QVERIFY(all.contains(QStringLiteral("\"password\": \"<redacted>\"")));
    QVERIFY(all.contains(QStringLiteral("\"Code\": \"<redacted>\"")));
    QVERIFY(all.contains(QStringLiteral("\"phone\": \"<redacted>\"")));
    QVERIFY(all.contains(QStringLiteral("<encrypted body: ")));
    // The client identifier is not a secret, and has to stay readable.
    QVERIFY(all.contains(QStringLiteral("\"clientid\": \"0123456789abcdef0123456789abcdef\"")));
}

void TestApiClient::logRedactsRequestsRecordedInReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("shown");
    // The quotes carry a backslash because this is JSON written as a text inside another JSON
    // document, the way an operation log keeps a request.
    const QByteArray user = R"({\"userId\":\"7\",\"nickName\":\"王五\",\"phonenumber\":\"13800000000\",)"
                            R"(\"email\":\"wangwu@example.com\",\"remark\":\"老客户\"})";
    // Both sides are checked: phone numbers and the address are hidden, while the nickname and the
    // remark stay readable. The recorded texts are therefore redacted field by field and not
    // thrown away whole.
    QTest::newRow("operation log parameters and result")
        << (R"({"code":200,"total":1,"rows":[{"operId":1,"title":"用户管理","operParam":")" + user +
            R"(","jsonResult":"{\"code\":200,\"data\":{\"phone\":\"13900000000\",\"mail\":\"x\"}}"}]})")
        << QStringList{QStringLiteral(R"(\"nickName\":\"王五\")"),
                       QStringLiteral(R"(\"phonenumber\":\"<redacted>\")"),
                       QStringLiteral(R"(\"email\":\"<redacted>\")"),
                       QStringLiteral(R"(\"phone\":\"<redacted>\")"),
                       QStringLiteral(R"(\"remark\":\"老客户\")")};
    // The service cuts long parameters: a text that does not parse is redacted whole.
    QTest::newRow("cut parameters")
        << QByteArray(
               R"({"code":200,"rows":[{"operParam":"{\"phonenumber\":\"13800000000\",\"email\":\"wangwu@ex"}]})")
        << QStringList{QStringLiteral(R"("operParam": "<redacted>")")};
    // Not JSON at all, so there are no fields to tell apart and the whole text is hidden.
    QTest::newRow("form-encoded parameters")
        << QByteArray(
               R"({"code":200,"rows":[{"operParam":"phonenumber=13800000000&email=wangwu@example.com"}]})")
        << QStringList{QStringLiteral(R"("operParam": "<redacted>")")};
    // The field's name says nothing of a recorded request, yet its text parses as JSON and is
    // redacted inside. "[急] 报价" only looks like the start of an array and must not upset the log.
    QTest::newRow("any field holding JSON text")
        << (R"({"code":200,"data":{"formJson":"[)" + user + R"(]","name":"[急] 报价"}})")
        << QStringList{QStringLiteral(R"(\"nickName\":\"王五\")"),
                       QStringLiteral(R"(\"email\":\"<redacted>\")")};
    // The address stands two levels down, in a text inside a text, so the redaction has to unpack
    // again what it finds and write it back with its escapes intact.
    QTest::newRow("JSON text inside JSON text")
        << QByteArray(
               R"({"code":200,"data":{"operParam":"{\"body\":\"{\\\"email\\\":\\\"wangwu@example.com\\\",\\\"phone\\\":\\\"13800000000\\\"}\"}"}})")
        << QStringList{QStringLiteral(R"(\\\"email\\\":\\\"<redacted>\\\")")};
    // Puts a text under the given key in a one-row reply. Dumping it adds one level of escaping,
    // so the rows below need not spell the backslashes of their input by hand.
    const auto recorded = [](const std::string &key, const std::string &text) {
        return QByteArray::fromStdString(
            ordered{{"code", 200}, {"rows", {{{"operId", 2}, {key, text}}}}}.dump());
    };
    const std::string person =
        R"({"nickName":"王五","phonenumber":"13800000000","email":"wangwu@example.com"})";
    // Turning `person` into a JSON text and dumping it is the second encoding. Each encoding
    // doubles the backslashes before a quote and adds one: one after the first, three after the
    // second, as in the expected parts here, and seven in the row with three.
    QTest::newRow("recorded body encoded twice")
        << recorded("operParam", ordered(person).dump())
        << QStringList{QStringLiteral(R"(nickName\\\":\\\"王五)"),
                       QStringLiteral(R"(phonenumber\\\":\\\"<redacted>)")};
    QTest::newRow("recorded body three times encoded")
        << recorded("jsonResult", ordered(ordered(person).dump()).dump())
        << QStringList{QStringLiteral(R"(phonenumber\\\\\\\":\\\\\\\"<redacted>)")};
    // A bare number is valid JSON, but no field name says what it is. Under a key that holds
    // recorded requests it is therefore hidden whole; the same goes for the quoted number and the
    // array without keys that follow.
    QTest::newRow("recorded bare number") << recorded("operParam", "13800000000")
                                          << QStringList{QStringLiteral(R"("operParam": "<redacted>")")};
    QTest::newRow("recorded bare number as a JSON text")
        << recorded("operParam", R"("13800000000")")
        << QStringList{QStringLiteral(R"("operParam": "<redacted>")")};
    QTest::newRow("recorded key-less array")
        << recorded("jsonResult", R"(["13800000000",["wangwu@example.com"]])")
        << QStringList{QStringLiteral(R"("jsonResult": "<redacted>")")};
    // The three bytes of the mark stand before the opening brace. The text still has to be read as
    // JSON and redacted by field, and the nickname shows that it was not simply hidden whole.
    QTest::newRow("recorded body after a byte-order mark")
        << recorded("operParam", "\xEF\xBB\xBF" + person)
        << QStringList{QStringLiteral(R"(\"phonenumber\":\"<redacted>\")"),
                       QStringLiteral(R"(\"nickName\":\"王五\")")};
    QTest::newRow("JSON text after a byte-order mark")
        << recorded("formJson", "\xEF\xBB\xBF" + person)
        << QStringList{QStringLiteral(R"(\"email\":\"<redacted>\")")};
    // The no-break space is not white space to JSON, so a strict parser would stop at it and the
    // text would pass as an ordinary one, with the number in it.
    QTest::newRow("JSON text after a no-break space")
        << recorded("formJson", "\xC2\xA0 [" + person + "]")
        << QStringList{QStringLiteral(R"(\"phonenumber\":\"<redacted>\")")};
    // Long texts are cut for the log; a recorded body is redacted before, so the cut shows no secret.
    QTest::newRow("long parameters")
        << (R"({"code":200,"rows":[{"operParam":"{\"email\":\"wangwu@example.com\",\"phonenumber\":\"13800000000\",\"remark\":\")" +
            QByteArray(600, 'r') + R"(\"}"}]})")
        << QStringList{QStringLiteral(R"(\"email\":\"<redacted>\")")};
}

void TestApiClient::logRedactsRequestsRecordedInReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, shown);
    ApiLogCapture log;
    ApiFixture f;
    QVERIFY(f.signIn());
    const std::string text = reply.toStdString();
    f.service.on("GET", "/monitor/operlog/list",
                 [text](const ServiceRequest &) -> ServiceReply { return ServiceReply::raw(text); });
    QVERIFY(!awaitOutcome(f.client->get(QStringLiteral("/monitor/operlog/list"))).error);
    // The capture ends before its text is read, so the checks look at a finished log.
    log.stop();
    const QString all = log.text();
    // "wangwu@ex" is the beginning of the full address and also what the row with cut parameters
    // is left with, so one search covers both.
    for (const char *secret : {"13800000000", "13900000000", "wangwu@ex"}) {
        QVERIFY2(!all.contains(QString::fromLatin1(secret)), qPrintable(all));
    }
    for (const QString &part : shown) {
        // The second half of the check: without it, a log that wrote nothing of the reply would
        // pass.
        QVERIFY2(all.contains(part), qPrintable(part + QStringLiteral(" not in\n") + all));
    }
}

void TestApiClient::unreadableRepliesAreFormatFailures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("detail");
    const QString deep = QStringLiteral("嵌套超过 128 层");
    const QString beyond = QStringLiteral("数字超出范围");
    // The envelope's object is one level and the 128 arrays inside make 129, one more than
    // allowed.
    QTest::newRow("129 deep") << QByteArray::fromStdString(R"({"code":200,"data":)" + nestedJsonArrays(128) +
                                                           "}")
                              << deep;
    // Ended the process before the bound: copies and dumps recurse once per level.
    QTest::newRow("30,000 deep, decoded off the GUI thread")
        << QByteArray::fromStdString(nestedJsonArrays(30000)) << deep;
    // The same depth in a page past 32 KiB, so the bound is also tested where the decoding runs on
    // the thread pool.
    QTest::newRow("129 deep in a large page")
        << QByteArray::fromStdString(largePageText(nestedJsonArrays(128))) << deep;
    // The largest double is about 1.8e308, so 1e400 cannot be held. It has to fail instead of
    // arriving as infinity or some other value.
    QTest::newRow("number beyond a double")
        << QByteArray(R"({"code":200,"data":{"amount":1e400}})") << beyond;
    QTest::newRow("number beyond a double in a large page")
        << QByteArray::fromStdString(largePageText("-1e400")) << beyond;
}

void TestApiClient::unreadableRepliesAreFormatFailures()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, detail);
    ApiFixture f;
    QVERIFY(f.signIn());
    const std::string text = body.toStdString();
    f.service.on("GET", "/x",
                 [text](const ServiceRequest &) -> ServiceReply { return ServiceReply::raw(text); });
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/x")));
    QVERIFY(outcome.done);
    QVERIFY(!outcome.value);
    // The type matters here: the failure is one of format and not an ApiException, although the
    // HTTP exchange itself went well.
    QVERIFY_THROWS_EXCEPTION(FormatError, std::rethrow_exception(outcome.error));
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("响应不是合法的 JSON: ") + detail);
    // The same failure as three readers see it: this text keeps the detail behind a prefix, the
    // message above has the detail alone, and the AppError below gives the user a general sentence
    // without it.
    QCOMPARE(failureListText(outcome.error),
             QStringLiteral("FormatException: 响应不是合法的 JSON: ") + detail);
    const AppError shown = AppError::from(outcome.error);
    QCOMPARE(shown.type, AppErrorType::parse);
    QCOMPARE(shown.message, QStringLiteral("数据解析失败，请稍后重试"));
}

void TestApiClient::replyNested128DeepArrives()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    // 127 arrays and the envelope's object make 128 levels, exactly the bound, which is therefore
    // still allowed. Together with the row "129 deep" this pins it from both sides.
    const std::string data = nestedJsonArrays(127);
    f.service.on("GET", "/x", [data](const ServiceRequest &) -> ServiceReply {
        return ServiceReply::raw(R"({"code":200,"data":)" + data + "}");
    });
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/x")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(outcome.value->data.dump(), data);
}

void TestApiClient::a401WithAnUnreadableBodyRefreshesOnce_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("number beyond a double") << QByteArray(R"({"code":401,"msg":"认证失败","expires":1e400})");
    QTest::newRow("30,000 deep") << QByteArray::fromStdString(R"({"code":401,"msg":"认证失败","data":)" +
                                                              nestedJsonArrays(30000) + "}");
}

void TestApiClient::a401WithAnUnreadableBodyRefreshesOnce()
{
    QFETCH(QByteArray, body);
    ApiFixture f;
    QVERIFY(f.signIn(QStringLiteral("old")));
    const std::string refusal = body.toStdString();
    // The status alone says 401, since the body cannot be decoded. If the decoding failed first,
    // the caller would get a format failure and the expired token would not be renewed.
    f.service.on("GET", "/data", [refusal](const ServiceRequest &request) -> ServiceReply {
        if (request.header("Authorization") == "Bearer new") {
            return ordered{{"code", 200}, {"msg", "ok"}, {"data", {{"token", "new"}}}};
        }
        return ServiceReply::raw(refusal, 401);
    });
    answerRefresh(f.service, "new");
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/data")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(outcome.value->code, 200);
    QCOMPARE(f.service.requestCount("POST", "/auth/refresh"), std::size_t(1));
    // The refused try and the repeat after the refresh; the unreadable body must not cost a
    // further round.
    QCOMPARE(f.service.requestCount("GET", "/data"), std::size_t(2));
    QCOMPARE(f.registry->sessionFor(SessionRealm::management)->accessToken, QStringLiteral("new"));
}

void TestApiClient::bodiesBeyondTheBoundAreRefused_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("refused");
    // One MiB, 1,048,576 bytes. The test sets the same bound on the transport, so the two numbers
    // have to be changed together.
    constexpr qsizetype bound = 1024 * 1024;
    const QString json = QString::fromLatin1(ServiceReply::jsonContentType);
    const QString file = QStringLiteral("application/octet-stream");
    // Refused as soon as its length is announced.
    QTest::newRow("JSON one byte past") << 200 << json << bound + 1 << false << true;
    // The bound itself is still accepted; only the byte after it is too much.
    QTest::newRow("JSON at the bound") << 200 << json << bound << false << false;
    QTest::newRow("file one byte past") << 200 << file << bound + 1 << false << true;
    // No length announced: only the bytes counted as they arrive can tell.
    QTest::newRow("JSON one byte past, in chunks") << 200 << json << bound + 1 << true << true;
    QTest::newRow("file at the bound, in chunks") << 200 << file << bound << true << false;
    QTest::newRow("file one byte past, in chunks") << 200 << file << bound + 1 << true << true;
    // A failed answer is bounded too: its 3 MiB must not be collected merely because the body
    // holds an error message.
    QTest::newRow("error reply past, in chunks") << 500 << json << 3 * bound << true << true;
}

void TestApiClient::bodiesBeyondTheBoundAreRefused()
{
    QFETCH(int, status);
    QFETCH(QString, contentType);
    QFETCH(qsizetype, size);
    QFETCH(bool, chunked);
    QFETCH(bool, refused);
    ApiFixture f;
    QVERIFY(f.signIn());
    f.client->transport().setMaxBodyBytes(1024 * 1024);
    // The status serves as the envelope's code as well, so body and status agree in the row with
    // 500.
    const std::string body = envelopeOfSize(status, size);
    ServiceReply reply = ServiceReply::raw(body, status, contentType.toStdString());
    if (chunked) {
        // Sent in chunks, the reply announces no length.
        reply.inChunks();
    }
    f.service.on("GET", "/big", [reply](const ServiceRequest &) { return reply; });
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/big")));
    QVERIFY(outcome.done);
    if (!refused) {
        QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
        const bool json = contentType == QString::fromLatin1(ServiceReply::jsonContentType);
        // The file's body is the same envelope text, but its content type is not JSON. It
        // therefore arrives undecoded, as one text, while the JSON reply is reduced to its "data".
        QCOMPARE(outcome.value->data, json ? JsonText::parse(body)["data"] : Json(body));
        return;
    }
    QVERIFY2(outcome.error, "the body arrived");
    const ApiException e = apiFailure(outcome.error);
    QCOMPARE(e.message(), QStringLiteral("响应内容超过 1MB 上限，已停止接收"));
    // No status is carried even in the row that answers 500, because the refusal is the client's
    // own decision.
    QCOMPARE(e.httpStatus(), std::nullopt);
    QCOMPARE(AppError::messageOf(outcome.error), QStringLiteral("响应内容超过 1MB 上限，已停止接收"));
    // A read may be sent again after a lost connection, but a body that is too large would be too
    // large again, so it is asked for once.
    QCOMPARE(f.service.requestCount("GET", "/big"), std::size_t(1));
}

void TestApiClient::announcedBodyBeyondTheBoundIsRefusedAtOnce()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    // No bound is set in this test, so it also shows that a new client starts with the compiled
    // one.
    QCOMPARE(f.client->transport().maxBodyBytes(), BuildSettings::compiled().maxBodyBytes);
    const std::chrono::milliseconds receiveTimeout(10000);
    setReceiveTimeout(*f.client, receiveTimeout);
    // The rest never comes: only the announced length can tell in time.
    f.service.fault(
        "GET", "/file",
        Fault::stall(std::size_t(BuildSettings::compiled().maxBodyBytes) + 1, std::string(1024, 'x')));
    QElapsedTimer clock;
    clock.start();
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/file")));
    QVERIFY2(outcome.error, "the body arrived");
    QCOMPARE(apiFailure(outcome.error).message(),
             QStringLiteral("响应内容超过 %1 上限，已停止接收")
                 .arg(megabyteLabel(BuildSettings::compiled().maxBodyBytes)));
    // Refused on the announcement, well inside the time-out that would otherwise end it.
    QVERIFY2(clock.elapsed() < receiveTimeout.count() / 2, qPrintable(QString::number(clock.elapsed())));
}

void TestApiClient::logWritesUnreadableTextsAsTheyCame_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");
    QTest::newRow("number beyond a double") << "[1e400]"
                                            << "[1e400]";
    // Here the arrays alone are 129 deep, without an envelope around them. The text is logged as
    // it came, since laying it out would need the parse that refuses it.
    QTest::newRow("129 deep") << QString::fromStdString(nestedJsonArrays(129))
                              << QString::fromStdString(nestedJsonArrays(129));
    // The counterpart: a text that can be read is laid out with two spaces for each level.
    QTest::newRow("JSON") << R"({"a":[1]})"
                          << "{\n  \"a\": [\n    1\n  ]\n}";
}

void TestApiClient::logWritesUnreadableTextsAsTheyCame()
{
    QFETCH(QString, text);
    QTEST(ApiLog::formatBodyForLog(Json(text.toStdString())), "logged");
}

void TestApiClient::writesAreSentOnce_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    const QString closed = QStringLiteral("网络连接失败，请检查网络后重试");
    const QString late = QStringLiteral("网络连接超时，请检查网络后重试");
    const std::pair<const char *, const char *> kinds[] = {{"create", "POST"},
                                                           {"upload", "UPLOAD"},
                                                           {"update", "PUT"},
                                                           {"delete", "DELETE"},
                                                           {"sign-in", "LOGIN"}};
    // The position in this list is the fault number the test switches on, so the two orders have
    // to stay the same.
    const char *const faults[] = {"reset before the answer", "stored and its answer lost by a reset",
                                  "no answer in time, stored after", "reset after part of the answer",
                                  "stored and stalled past the time-out"};
    for (const auto &[kind, method] : kinds) {
        for (int fault = 0; fault < 5; ++fault) {
            // Faults 2 and 4 keep silent and end in the time-out message, the other three in the
            // one for a lost connection. Five kinds of write with five faults make 25 rows.
            QTest::addRow("%s, %s", kind, faults[fault])
                << method << fault << (fault == 2 || fault == 4 ? late : closed);
        }
    }
}

void TestApiClient::writesAreSentOnce()
{
    QFETCH(QString, method);
    QFETCH(int, fault);
    ApiFixture f;
    QVERIFY(f.signIn());
    // Every fault is the service's own doing at once, never a race with the clock: a reset ends its
    // write long before the 10 s a busy machine never comes near, and a silent service is waited out
    // for 2 s, time enough for the service to have taken the request whole even under wine.
    const bool timesOut = fault == 2 || fault == 4;
    const std::chrono::milliseconds receiveTimeout(timesOut ? 2000 : 10000);
    setReceiveTimeout(*f.client, receiveTimeout);
    const bool upload = method == QLatin1String("UPLOAD");
    const bool login = method == QLatin1String("LOGIN");
    // "UPLOAD" and "LOGIN" are names of this table and not HTTP methods; both go out as POST, on
    // paths of their own.
    const std::string verb = upload || login ? "POST" : method.toStdString();
    const std::string path = upload ? "/resource/oss/upload" : login ? "/auth/login" : "/erp/record";
    // Shared and atomic because the service may store a request after the client has given up,
    // while the test reads the count.
    auto stored = std::make_shared<std::atomic<int>>(0);
    f.service.on(verb, path, [stored](const ServiceRequest &) -> ServiceReply {
        ++*stored;
        return ordered{{"code", 200}, {"msg", "ok"}, {"data", {{"ossId", "1"}}}};
    });
    // Persistent, so that every send there is meets the fault.
    f.service.fault(verb, path,
                    (fault == 0   ? Fault::drop()
                     : fault == 1 ? Fault::commitThenDrop()
                     : fault == 2 ? Fault::commitAfterHangUp()
                     : fault == 3 ? Fault::commitThenCut(10)
                                  : Fault::commitThenStall())
                        .persistent());
    QTemporaryDir dir;
    const QString file = writeTestFile(dir.path(), QStringLiteral("附件.pdf"), QByteArray(200000, 'p'));
    QVERIFY(!file.isEmpty());
    const QString route = QString::fromStdString(path);

    QElapsedTimer clock;
    clock.start();
    const auto outcome =
        awaitOutcome(upload                            ? f.client->postMultipart(route, file)
                     : login                           ? f.client->postEncrypted(Json{{"username", "u"}})
                     : method == QLatin1String("POST") ? f.client->post(route, Json{{"a", 1}})
                     : method == QLatin1String("PUT")  ? f.client->put(route, Json{{"a", 1}})
                                                       : f.client->del(route),
                     std::chrono::seconds(20));

    QVERIFY2(outcome.error, "the write succeeded");
    QTEST(apiFailure(outcome.error).message(), "message");
    // Once a write has left, a lost answer does not tell whether it was carried out. It counts as
    // unknown even for fault 0, where nothing was stored, since the client cannot see the
    // difference.
    QVERIFY(isOutcomeUnknown(outcome.error));
    // A reset is told as one, not waited out; a silence lasts the whole time-out (less the twentieth a
    // coarse timer may fire early).
    const qint64 elapsed = clock.elapsed();
    // For a silent fault the lower limit is 2000 * 19 / 20 = 1900 ms. A reset only has to end
    // below its 10 s.
    QVERIFY2(timesOut ? elapsed >= receiveTimeout.count() * 19 / 20 : elapsed < receiveTimeout.count(),
             qPrintable(QString::number(elapsed)));
    QCOMPARE(f.service.requestCount(verb, path), std::size_t(1));
    // The silent one is stored only once the client gave up on it.
    QVERIFY(waitUntil([&] { return stored->load() == (fault == 0 ? 0 : 1); }));
    // Counted again after the wait above, so that a second sending that left late would show as
    // well.
    QCOMPARE(f.service.requestCount(verb, path), std::size_t(1));
}

void TestApiClient::aReadIsSentAgainOnAFreshConnection()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    f.service.on("GET", "/x", [](const ServiceRequest &) -> ServiceReply { return ordered{{"code", 200}}; });
    // Only the first sending is dropped. A read changes nothing, so it may be repeated without
    // asking, unlike the writes above.
    f.service.fault("GET", "/x", Fault::drop());
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/x")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    // The dropped request counts as well, so two means one resend and no more.
    QCOMPARE(f.service.requestCount("GET", "/x"), std::size_t(2));
}

void TestApiClient::writesAfterAnIdleGapReachTheServiceOnce_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::newRow("2 s after the last request") << 2000;
    QTest::newRow("10 s after the last request") << 10000;
}

void TestApiClient::writesAfterAnIdleGapReachTheServiceOnce()
{
    QFETCH(int, gapMs);
    ApiFixture f;
    QVERIFY(f.signIn());
    // One service per way of ending an idle connection, all idling at once, so each gap is waited once.
    const std::pair<LocalService::IdleClose, const char *> modes[] = {
        {LocalService::IdleClose::CloseNotify, "close_notify only"},
        {LocalService::IdleClose::CloseNotifyAndFin, "close_notify and FIN"},
        {LocalService::IdleClose::Reset, "RST"}};
    const std::pair<const char *, const char *> writes[] = {{"POST", "/auth/login"},
                                                            {"POST", "/erp/record"},
                                                            {"PUT", "/erp/record"},
                                                            {"DELETE", "/erp/record"},
                                                            {"POST", "/resource/oss/upload"}};
    std::vector<std::unique_ptr<LocalService>> others;
    std::vector<std::unique_ptr<ApiClient>> otherClients;
    // The fixture's own service takes the first mode, so the loop below starts at 1. Services,
    // clients and modes share one index from here on.
    std::vector<LocalService *> services{&f.service};
    std::vector<ApiClient *> clients{f.client.get()};
    for (std::size_t i = 1; i < std::size(modes); ++i) {
        others.push_back(std::make_unique<LocalService>(LocalService::Protocol::Https));
        others.back()->start();
        otherClients.push_back(std::make_unique<ApiClient>(SessionRealm::management, others.back()->baseUrl(),
                                                           ApiFixture::clientId()));
        services.push_back(others.back().get());
        clients.push_back(otherClients.back().get());
    }
    for (std::size_t i = 0; i < services.size(); ++i) {
        services[i]->on("GET", "/erp/list", [](const ServiceRequest &) -> ServiceReply {
            return ordered{{"code", 200}};
        });
        for (const auto &[verb, path] : writes) {
            services[i]->on(verb, path, [](const ServiceRequest &) -> ServiceReply {
                return ordered{{"code", 200}, {"msg", "ok"}, {"data", {{"id", "1"}}}};
            });
        }
        // Idle connections end after 1 s, so in both rows (2 s and 10 s) they are already closed
        // when the next request starts.
        services[i]->closeIdleConnections(modes[i].first, std::chrono::milliseconds(1000));
    }
    QTemporaryDir dir;
    const QString file = writeTestFile(dir.path(), QStringLiteral("附件.pdf"), QByteArray(200000, 'p'));
    QVERIFY(!file.isEmpty());
    using Send = std::function<QCoro::Task<ApiResponse>(ApiClient &)>;
    QStringList failures;
    // Sends each of the steps through every client at once, then waits for them all.
    auto sendEach = [&](const std::vector<std::pair<const char *, Send>> &steps) {
        std::vector<std::pair<QString, QCoro::Task<ApiResponse>>> tasks;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            for (const auto &[step, send] : steps) {
                tasks.emplace_back(
                    QStringLiteral("%1, %2").arg(QLatin1String(modes[i].second), QLatin1String(step)),
                    send(*clients[i]));
            }
        }
        // Failures are gathered and judged once at the end, because a QVERIFY in here would only
        // leave the lambda and not the test. It also tells which of the three ways of closing
        // failed.
        for (auto &[name, task] : tasks) {
            const auto outcome = awaitOutcome(std::move(task));
            if (!outcome.value) {
                failures << name + QStringLiteral(": ") + failureMessage(outcome.error);
            }
        }
    };
    // A read opens the connections that are then left to idle. After the first gap comes the
    // sign-in, and after the second gap the four other writes together, so the writes meet
    // connections the service has ended.
    sendEach(
        {{"the last request", [](ApiClient &client) { return client.get(QStringLiteral("/erp/list")); }}});
    QTest::qWait(gapMs);
    sendEach({{"sign-in", [](ApiClient &client) { return client.postEncrypted(Json{{"username", "u"}}); }}});
    QTest::qWait(gapMs);
    const QString record = QStringLiteral("/erp/record");
    sendEach({{"save",
               [record](ApiClient &client) {
                   return client.post(record, Json{{"a", 1}});
               }},
              {"update",
               [record](ApiClient &client) {
                   return client.put(record, Json{{"a", 2}});
               }},
              {"delete", [record](ApiClient &client) { return client.del(record); }},
              {"upload", [file](ApiClient &client) {
                   return client.postMultipart(QStringLiteral("/resource/oss/upload"), file);
               }}});
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
    for (LocalService *service : services) {
        for (const auto &[verb, path] : writes) {
            // Exactly one is asked for: zero would be a write lost on an ended connection, two a
            // write carried out twice.
            QCOMPARE(service->requestCount(verb, path), std::size_t(1));
        }
    }
}

void TestApiClient::aWriteAfterThePeerEndedItsConnectionIsSentAtMostOnce_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("taken");
    const std::pair<LocalService::IdleClose, const char *> modes[] = {
        {LocalService::IdleClose::CloseNotify, "close_notify only"},
        {LocalService::IdleClose::CloseNotifyAndFin, "close_notify and FIN"},
        {LocalService::IdleClose::Reset, "RST"}};
    const char *const writes[] = {"save", "update", "delete", "upload", "sign-in"};
    for (const auto &[how, mode] : modes) {
        for (const char *write : writes) {
            // Only a close_notify on its own leaves the write untaken. Three modes with five
            // writes make 15 rows.
            QTest::addRow("%s, %s", mode, write)
                << int(how) << QString::fromLatin1(write) << (how != LocalService::IdleClose::CloseNotify);
        }
    }
}

// The service ends a keep-alive connection sooner than the transport lets a write connection go (far
// sooner than any service or device between does), so the next write is handed to the same network
// manager after the peer ended its connection. A FIN or an RST is seen before the write goes: nothing of
// it is written there, it goes once on a new connection, stored once and answered, never an unknown
// outcome. A close_notify alone leaves the TCP connection open and the network layer takes the body and
// writes it into the ended session: the service never takes it, and the write, whose body left, is an
// unknown outcome, sent no second time.
void TestApiClient::aWriteAfterThePeerEndedItsConnectionIsSentAtMostOnce()
{
    QFETCH(int, how);
    QFETCH(QString, write);
    QFETCH(bool, taken);
    ApiFixture f;
    QVERIFY(f.signIn());
    const std::string record = "/erp/record";
    const std::string upload = "/resource/oss/upload";
    const std::string login = "/auth/login";
    auto stored = std::make_shared<std::atomic<int>>(0);
    const auto store = [stored](const ServiceRequest &) -> ServiceReply {
        ++*stored;
        return ordered{{"code", 200}, {"msg", "ok"}, {"data", {{"ossId", "1"}, {"id", "1"}}}};
    };
    for (const char *verb : {"POST", "PUT", "DELETE"}) {
        f.service.on(verb, record, store);
    }
    f.service.on("POST", upload, store);
    f.service.on("POST", login, store);
    // A route of its own that does not count as stored, so the opening write cannot be mistaken
    // for the one under test.
    f.service.on("POST", "/erp/first", [](const ServiceRequest &) -> ServiceReply {
        return ordered{{"code", 200}, {"msg", "ok"}};
    });
    const auto after = std::chrono::milliseconds(100);
    f.service.closeIdleConnections(LocalService::IdleClose(how), after);
    QTemporaryDir dir;
    const QString file = writeTestFile(dir.path(), QStringLiteral("附件.pdf"), QByteArray(200000, 'p'));
    QVERIFY(!file.isEmpty());

    // A write opens the connection writes go out on; the service ends it once it idled for `after`,
    // well before the transport would leave it for a new one.
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    const auto first = awaitOutcome(f.client->post(QStringLiteral("/erp/first"), Json{{"a", 0}}));
    QVERIFY2(first.value, qPrintable(failureMessage(first.error)));
    // Three times the idle limit, 300 ms, so the service has ended the connection by now. The
    // assertion below holds this wait under the time after which the transport would choose a new
    // connection anyway.
    QTest::qWait(int(after.count()) * 3);
    static_assert(HttpTransport::freshWriteAfter > std::chrono::milliseconds(300));
    // The write must start inside the transport's reuse window. Counted from before the first write
    // began, a time short of the window proves it; a machine so busy that the wait overran it would
    // put the write on a new connection and show nothing of the ended one.
    if (sinceFirst.elapsed() >= qint64(HttpTransport::freshWriteAfter.count()) - 20) {
        QSKIP("the machine ran too slowly to start the write inside the connection's reuse window");
    }

    const QString route = QString::fromStdString(record);
    const bool isUpload = write == QLatin1String("upload");
    const bool isLogin = write == QLatin1String("sign-in");
    const std::string verb = write == QLatin1String("update")   ? "PUT"
                             : write == QLatin1String("delete") ? "DELETE"
                                                                : "POST";
    const std::string path = isUpload ? upload : isLogin ? login : record;
    const auto outcome =
        awaitOutcome(isUpload  ? f.client->postMultipart(QString::fromStdString(upload), file)
                     : isLogin ? f.client->postEncrypted(Json{{"username", "u"}})
                     : write == QLatin1String("save")   ? f.client->post(route, Json{{"a", 1}})
                     : write == QLatin1String("update") ? f.client->put(route, Json{{"a", 1}})
                                                        : f.client->del(route));
    if (!taken) {
        QVERIFY2(outcome.error, "a write into the ended session was answered");
        QCOMPARE(apiFailure(outcome.error).message(), QStringLiteral("网络连接失败，请检查网络后重试"));
        QVERIFY(isOutcomeUnknown(outcome.error));
        // Leaves a moment in which a second sending could still arrive, so that the zero below
        // means that none was made.
        QTest::qWait(200);
        QCOMPARE(f.service.requestCount(verb, path), std::size_t(0));
        QCOMPARE(stored->load(), 0);
        return;
    }
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QVERIFY(!isOutcomeUnknown(outcome.error));
    QCOMPARE(f.service.requestCount(verb, path), std::size_t(1));
    QCOMPARE(stored->load(), 1);
    const std::vector<ServiceRequest> firsts = f.service.requests("POST", "/erp/first");
    const std::vector<ServiceRequest> sent = f.service.requests(verb, path);
    QCOMPARE(firsts.size(), std::size_t(1));
    // A new connection comes from another local port, so equal ports would mean that both writes
    // used the same one.
    QVERIFY2(sent.front().remotePort != firsts.front().remotePort, "the write went on the ended connection");
}

void TestApiClient::cutAnswersAreNeverWhole_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("chunked");
    QTest::newRow("read, short of its length") << "GET" << false;
    QTest::newRow("read, chunks cut short") << "GET" << true;
    QTest::newRow("write, short of its length") << "POST" << false;
}

void TestApiClient::cutAnswersAreNeverWhole()
{
    QFETCH(QString, method);
    QFETCH(bool, chunked);
    ApiFixture f;
    QVERIFY(f.signIn());
    const std::string verb = method.toStdString();
    f.service.on(verb, "/erp/list", [](const ServiceRequest &) -> ServiceReply {
        return ordered{{"code", 200}};
    });
    // Larger than 32 KiB, so that a cut page taken for whole would also go through the decoding on
    // the thread pool.
    const std::string page = largePageText("1");
    f.service.fault(verb, "/erp/list",
                    Fault::cut(chunked ? 0 : page.size(), page.substr(0, 3000)).persistent());
    const bool read = method == QLatin1String("GET");
    const auto outcome =
        awaitOutcome(read ? f.client->getRawMap(QStringLiteral("/erp/list"))
                          : f.client->postRawMap(QStringLiteral("/erp/list"), Json::object()));
    QVERIFY2(outcome.error, "the cut answer was taken as whole");
    QCOMPARE(apiFailure(outcome.error).message(), QStringLiteral("网络连接失败，请检查网络后重试"));
    QCOMPARE(AppError::from(outcome.error).type, AppErrorType::network);
    // Only the cut write leaves open what the service did; a read has changed nothing and can
    // simply be repeated.
    QCOMPARE(isOutcomeUnknown(outcome.error), !read);
    if (!read) {
        QCOMPARE(f.service.requestCount(verb, "/erp/list"), std::size_t(1));
    }
}

void TestApiClient::lostRefreshAnswerKeepsTheSession()
{
    ApiFixture f;
    QVERIFY(f.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::factory, QStringLiteral("u1"),
                     QStringLiteral("refresh-1")));
    // The service's contract: a refresh token is spent by its first use, and a refresh answers a new
    // pair.
    struct Tokens
    {
        // Guards the three members below, which both routes use.
        std::mutex mutex;
        std::set<std::string> liveRefresh{"refresh-1"};
        std::string access = "access-1";
        int issued = 1;
    };
    auto tokens = std::make_shared<Tokens>();
    f.service.on("POST", "/auth/refresh", [tokens](const ServiceRequest &request) -> ServiceReply {
        const auto body = ordered::parse(request.body, nullptr, false);
        std::lock_guard lock(tokens->mutex);
        // `erase` answers how many tokens it removed, so one step both checks and spends the
        // token. A body that is not JSON parses to a discarded value, which is not an object, and
        // is refused as well.
        if (!body.is_object() || tokens->liveRefresh.erase(body.value("refresh_token", "")) == 0) {
            return ServiceReply(ordered{{"code", 401}, {"msg", "令牌已失效"}}, 401);
        }
        const std::string n = std::to_string(++tokens->issued);
        tokens->access = "access-" + n;
        tokens->liveRefresh.insert("refresh-" + n);
        return ordered{{"code", 200},
                       {"data", {{"access_token", tokens->access}, {"refresh_token", "refresh-" + n}}}};
    });
    f.service.on("GET", "/data", [tokens](const ServiceRequest &request) -> ServiceReply {
        std::lock_guard lock(tokens->mutex);
        // "access-1" is refused although the session was signed in with it, so the first read has
        // to ask for a refresh.
        if (tokens->access == "access-1" || request.header("Authorization") != "Bearer " + tokens->access) {
            return ServiceReply(ordered{{"code", 401}, {"msg", "认证失败"}}, 401);
        }
        return ordered{{"code", 200}};
    });
    // The refresh takes effect at the service and only its answer is lost, so the client still
    // holds "refresh-1", which is already spent.
    f.service.fault("POST", "/auth/refresh", Fault::commitThenDrop().persistent());

    const auto lost = awaitOutcome(f.client->get(QStringLiteral("/data")));
    QCOMPARE(failureMessage(lost.error), QStringLiteral("登录状态暂时无法刷新，请稍后重试"));
    // Sending the refresh again would offer a spent token, be refused, and end the session at
    // once. It therefore has to be sent once and reported as a passing failure.
    QCOMPARE(f.service.requestCount("POST", "/auth/refresh"), std::size_t(1));
    QVERIFY(f.registry->hasSession(SessionRealm::management));
    QVERIFY(f.scope());

    // The token it sent is spent: the next refresh is refused and the session ends.
    f.service.clearFaults();
    const auto next = awaitOutcome(f.client->get(QStringLiteral("/data")));
    QCOMPARE(apiFailure(next.error).message(), QStringLiteral("登录已过期，请重新登录"));
    // One refresh for each of the two reads; the second is answered this time, with the refusal
    // that ends the session.
    QCOMPARE(f.service.requestCount("POST", "/auth/refresh"), std::size_t(2));
    QVERIFY(!f.registry->hasSession(SessionRealm::management));
}

// Runs the slots without a GUI. The include that follows is needed because the class with Q_OBJECT
// is defined in this source file, and it has to come after the class.
APP_TEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
