/*
 * Runs a local HTTP(S) test service against real clients and checks the exact bytes, status and
 * error that reach them. A test registers handlers, and sometimes faults, on a LocalService,
 * starts it, and sends requests through Exchange or fetch, which gather the outcome into an
 * Answer. Handlers and faults shape what goes out, while the service's own record of requests
 * shows what came in. Tests that need a particular interleaving wait on that record before taking
 * their next step. The HTTPS tests also depend on which certificate authorities Qt trusts when the
 * request is sent.
 */
#include "service/http_library.h"
#include "service/local_service.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslError>
#include <QtTest/QTest>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The defaults describe an exchange that has not ended. Once finished is true, a status of 0 means
// no HTTP response arrived, as with a dropped connection, and error tells why.
struct Answer
{
    bool finished = false;
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray contentType;
    QList<QSslError> sslErrors;
};

// Sends a request and collects its answer once it has finished, without a nested blocking wait.
class Exchange final
{
public:
    // Sends the request at once, so an Exchange left unwaited is already under way;
    // answersOthersWhileOneIsDelayed uses this to have two requests open together.
    Exchange(QNetworkAccessManager &manager, const QUrl &url, const QByteArray &verb = "GET",
             const QByteArray &body = {}, const QList<std::pair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest request(url);
        for (const auto &[name, value] : headers) {
            request.setRawHeader(name, value);
        }
        m_reply = manager.sendCustomRequest(request, verb, body);
        // Certificate errors are reported before the reply finishes. They are only stored and
        // never ignored, so Qt still fails the handshake.
        QObject::connect(m_reply, &QNetworkReply::sslErrors,
                         [this](const QList<QSslError> &errors) { m_answer.sslErrors = errors; });
        QObject::connect(m_reply, &QNetworkReply::finished, [this] {
            m_answer.finished = true;
            // Without a response the attribute is an invalid QVariant, which toInt() turns into 0.
            m_answer.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            m_answer.error = m_reply->error();
            // readAll() drains the reply, so the body is kept here and stays available after the
            // reply is gone.
            m_answer.body = m_reply->readAll();
            m_answer.contentType = m_reply->rawHeader("Content-Type");
        });
    }
    // Deletion is left to the event loop, because a reply must not be destroyed while one of its
    // own signals is being handled.
    ~Exchange() { m_reply->deleteLater(); }
    // The connected lambdas hold this object's address; a copy would never see the answer and
    // would schedule the same reply for deletion again.
    Exchange(const Exchange &) = delete;
    Exchange &operator=(const Exchange &) = delete;

    bool isFinished() const { return m_answer.finished; }
    // Waits for the answer; an unfinished answer (finished == false) means it timed out.
    const Answer &wait()
    {
        // The result of the wait is dropped on purpose: after ten seconds the caller gets the
        // answer with finished still false.
        waitUntil([this] { return m_answer.finished; }, std::chrono::seconds(10));
        return m_answer;
    }

private:
    QNetworkReply *m_reply = nullptr;
    Answer m_answer;
};

// Returns a copy, since the Answer that wait() refers to dies with the local Exchange. A timeout
// is not reported apart from finished being false.
Answer fetch(QNetworkAccessManager &manager, const QUrl &url, const QByteArray &verb = "GET",
             const QByteArray &body = {})
{
    Exchange exchange(manager, url, verb, body);
    return exchange.wait();
}

// Lets std::string fields be compared with QByteArray by QCOMPARE, which needs the same type on
// both sides. The full length is copied, embedded zero bytes included.
QByteArray bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

ServiceReply answerHello(const ServiceRequest &)
{
    return ServiceBody::ok("hello");
}

// What answerHello looks like on the wire. Comparisons are byte for byte, so key order and spacing
// count too.
const QByteArray helloBody = R"({"code":200,"msg":"操作成功","data":"hello"})";

using FaultFactory = std::function<Fault()>;

} // namespace

// Needed to use the type as a QTest column, and it has to stand outside the anonymous namespace
// because the macro specializes a Qt template.
Q_DECLARE_METATYPE(FaultFactory)

class TestLocalService final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs these slots in the order declared and calls a slot ending in _data first to fill
    // the rows of its namesake.
    void answersEnvelopeWithExactNumberForms();
    void answersPage();
    void routesByExactPathOrLongestPrefix_data();
    void routesByExactPathOrLongestPrefix();
    void answersThrowingHandlerWith500();
    void appliesFaults_data();
    void appliesFaults();
    void dropsConnectionOverHttps();
    void commitsThenDropsTheAnswer();
    void countsFaultUses();
    void answersOthersWhileOneIsDelayed();
    void recordsRequests();
    void recordsMultipartParts();
    void waitsForRequestsFromOtherThreads();
    void stopEndsConnectionsAndRestartKeepsRoutes();
    void refusesAPortAlreadyTaken();
    void trustsAuthorityThroughQtConfiguration();
    void rejectsCertificateOfUntrustedAuthority();
};

// Compares raw text because parsing would hide the differences: 1200.0 must keep its fraction,
// 1200 must not gain one, and 1790000000000000001 is beyond 2^53, so a detour through double would
// change its last digits.
void TestLocalService::answersEnvelopeWithExactNumberForms()
{
    LocalService service;
    service.on("GET", "/amount", [](const ServiceRequest &) {
        return ServiceBody::ok(
            ServiceBody::parse(R"({"amount":1200.0,"id":1790000000000000001,"count":1200})"));
    });
    service.start();
    QNetworkAccessManager manager;

    const Answer answer = fetch(manager, service.url("/amount"));

    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.contentType, QByteArray("application/json; charset=utf-8"));
    QCOMPARE(
        answer.body,
        QByteArray(
            R"({"code":200,"msg":"操作成功","data":{"amount":1200.0,"id":1790000000000000001,"count":1200}})"));
}

void TestLocalService::answersPage()
{
    LocalService service;
    service.on("GET", "/list", [](const ServiceRequest &) {
        // The total is passed separately from the rows: two rows with a total of 7 must come out
        // as given, not as a count of the array. The ids stay a string and a number.
        return ServiceBody::page(ServiceBody::parse(R"([{"id":"1"},{"id":2}])"), 7);
    });
    service.start();
    QNetworkAccessManager manager;

    const Answer answer = fetch(manager, service.url("/list"));

    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body,
             QByteArray(R"({"code":200,"msg":"查询成功","rows":[{"id":"1"},{"id":2}],"total":7})"));
}

void TestLocalService::routesByExactPathOrLongestPrefix_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    const QByteArray notFound = R"({"code":404,"msg":"not found"})";
    QTest::newRow("exact") << QByteArray("GET") << "/files" << 200 << QByteArray(R"("exact")");
    QTest::newRow("exact wins over prefix") << QByteArray("GET") << "/files/a" << 200 << QByteArray(R"("a")");
    QTest::newRow("prefix") << QByteArray("GET") << "/files/b/c" << 200 << QByteArray(R"("files")");
    QTest::newRow("longest prefix") << QByteArray("GET") << "/files/deep/x" << 200 << QByteArray(R"("deep")");
    QTest::newRow("unknown path") << QByteArray("GET") << "/nothing" << 404 << notFound;
    // A known path with an unregistered method is answered as 404, just like an unknown path.
    QTest::newRow("other method") << QByteArray("POST") << "/files" << 404 << notFound;
    QTest::newRow("path beyond exact route") << QByteArray("GET") << "/filesx" << 404 << notFound;
}

void TestLocalService::routesByExactPathOrLongestPrefix()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    LocalService service;
    // These handlers return bare JSON instead of an envelope, so the body is just the quoted
    // string. The order of registration matters to the test: picking the first match would answer
    // "files" for "/files/deep/x", and picking the last would answer "files" for "/files/a".
    service.on("GET", "/files", [](const ServiceRequest &) { return nlohmann::ordered_json("exact"); });
    service.on("GET", "/files/a", [](const ServiceRequest &) { return nlohmann::ordered_json("a"); });
    service.on("GET", "/files/*", [](const ServiceRequest &) { return nlohmann::ordered_json("files"); });
    service.on("GET", "/files/deep/*", [](const ServiceRequest &) { return nlohmann::ordered_json("deep"); });
    service.start();
    QNetworkAccessManager manager;

    const Answer answer = fetch(manager, service.url(path.toStdString()), verb);

    QCOMPARE(answer.status, status);
    QCOMPARE(answer.body, body);
}

void TestLocalService::answersThrowingHandlerWith500()
{
    LocalService service;
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void. The exception's text becomes msg in the answer.
    service.on("GET", "/broken",
               [](const ServiceRequest &) -> ServiceReply { throw std::runtime_error("boom"); });
    service.start();
    QNetworkAccessManager manager;

    const Answer answer = fetch(manager, service.url("/broken"));

    QCOMPARE(answer.status, 500);
    QCOMPARE(answer.body, QByteArray(R"({"code":500,"msg":"boom"})"));
}

void TestLocalService::appliesFaults_data()
{
    QTest::addColumn<FaultFactory>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QNetworkReply::NetworkError>("error");

    // Qt has no error value of its own for 502 or 504, so both show up as UnknownServerError.
    QTest::newRow("status") << FaultFactory([] { return Fault::status(502, "Bad Gateway"); }) << 502
                            << QByteArray("Bad Gateway") << QNetworkReply::UnknownServerError;
    // The failure is only in the envelope: HTTP status stays 200, so Qt reports no error and a
    // client must read code to notice.
    QTest::newRow("envelope code") << FaultFactory([] { return Fault::envelopeCode(500, "bad"); }) << 200
                                   << QByteArray(R"({"code":500,"msg":"bad"})") << QNetworkReply::NoError;
    QTest::newRow("malformed") << FaultFactory([] { return Fault::malformed("{not json"); }) << 200
                               << QByteArray("{not json") << QNetworkReply::NoError;
    // A delay alone leaves the handler's answer unchanged. The row checks that content, not the
    // time taken.
    QTest::newRow("delay") << FaultFactory([] { return Fault::delay(100); }) << 200 << helloBody
                           << QNetworkReply::NoError;
    // A status fault given no text sends an empty body, and after() adds a wait to a fault of
    // another kind.
    QTest::newRow("status after a wait")
        << FaultFactory([] { return Fault::status(504).after(std::chrono::milliseconds(50)); }) << 504
        << QByteArray() << QNetworkReply::UnknownServerError;
    // Qt resends a request whose connection closed before any answer, so a drop that should reach
    // the client has to outlast those attempts.
    QTest::newRow("drop") << FaultFactory([] { return Fault::drop().persistent(); }) << 0 << QByteArray()
                          << QNetworkReply::RemoteHostClosedError;
}

void TestLocalService::appliesFaults()
{
    QFETCH(FaultFactory, fault);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QNetworkReply::NetworkError, error);
    LocalService service;
    service.on("GET", "/hello", answerHello);
    // The row holds a factory, so the Fault is built here, for this run. The route is registered
    // as well because the delay row still needs the handler's answer.
    service.fault("GET", "/hello", fault());
    service.start();
    QNetworkAccessManager manager;

    const Answer answer = fetch(manager, service.url("/hello"));

    // Checked first so that a timeout is reported as such; an unfinished answer also has status 0
    // and an empty body, just like a dropped one.
    QVERIFY(answer.finished);
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.body, body);
    QCOMPARE(answer.error, error);
}

void TestLocalService::dropsConnectionOverHttps()
{
    // Trust has to be in place before the request, or the handshake would fail and the drop would
    // never be reached.
    TestCertificateAuthority::shared().trustInQt();
    LocalService service(LocalService::Protocol::Https);
    service.on("GET", "/hello", answerHello);
    service.fault("GET", "/hello", Fault::drop().persistent());
    service.start();
    QNetworkAccessManager manager;

    const Answer answer = fetch(manager, service.url("/hello"));

    QVERIFY(answer.finished);
    QCOMPARE(answer.status, 0);
    QCOMPARE(answer.error, QNetworkReply::RemoteHostClosedError);
    // Shows that the connection ended because of the drop and not over the certificate.
    QVERIFY(answer.sslErrors.isEmpty());
}

void TestLocalService::commitsThenDropsTheAnswer()
{
    LocalService service;
    // Shared so that the handler's copy and the test see one counter, and atomic because the
    // handler may run on another thread than the one reading it.
    auto commits = std::make_shared<std::atomic<int>>(0);
    service.on("POST", "/write", [commits](const ServiceRequest &) -> ServiceReply {
        ++*commits;
        return ServiceBody::ok(nullptr);
    });
    // Unlike a failure before the handler, this lets the handler take effect and then withholds
    // its answer, so the client cannot tell that the write happened.
    service.fault("POST", "/write", Fault::commitThenDrop().persistent());
    service.start();
    QNetworkAccessManager manager;

    const Answer answer = fetch(manager, service.url("/write"), "POST");

    QVERIFY(answer.finished);
    QCOMPARE(answer.status, 0);
    QCOMPARE(answer.error, QNetworkReply::RemoteHostClosedError);
    // The handler committed every time the request came, Qt's own resends included.
    QVERIFY(*commits >= 1);
    // Compares with the recorded requests instead of a fixed number, as resends vary: one resend
    // gives 2 commits and 2 requests.
    QCOMPARE(std::size_t(commits->load()), service.requestCount("POST", "/write"));
}

void TestLocalService::countsFaultUses()
{
    LocalService service;
    service.on("GET", "/hello", answerHello);
    service.on("GET", "/other", answerHello);
    // Faults on one route are used up in the order added, and one without times() or persistent()
    // serves a single request. So calls 1 and 2 get 503, call 3 gets the 401 envelope with HTTP
    // status 200, and call 4 reaches the handler.
    service.fault("GET", "/hello", Fault::status(503).times(2));
    service.fault("GET", "/hello", Fault::envelopeCode(401, "expired"));
    service.fault("GET", "/other", Fault::status(500).persistent());
    service.start();
    QNetworkAccessManager manager;

    QList<int> statuses;
    QList<QByteArray> bodies;
    for (int i = 0; i < 4; ++i) {
        const Answer answer = fetch(manager, service.url("/hello"));
        statuses << answer.status;
        bodies << answer.body;
    }
    QList<int> otherStatuses;
    for (int i = 0; i < 3; ++i) {
        otherStatuses << fetch(manager, service.url("/other")).status;
    }
    // Ends the persistent fault after three uses; the fourth call gets 200, so clearing faults
    // leaves the routes in place.
    service.clearFaults();
    otherStatuses << fetch(manager, service.url("/other")).status;

    QCOMPARE(statuses, QList<int>({503, 503, 200, 200}));
    QCOMPARE(bodies, QList<QByteArray>({"", "", R"({"code":401,"msg":"expired"})", helloBody}));
    QCOMPARE(otherStatuses, QList<int>({500, 500, 500, 200}));
}

void TestLocalService::answersOthersWhileOneIsDelayed()
{
    LocalService service;
    service.on("GET", "/slow", answerHello);
    service.on("GET", "/fast", answerHello);
    service.fault("GET", "/slow", Fault::delay(300));
    service.start();
    QNetworkAccessManager manager;

    Exchange slow(manager, service.url("/slow"));
    // Makes sure the slow request is already being held before the fast one is sent. This works
    // because a request is recorded on arrival, not when its delay is over.
    QVERIFY(waitUntil([&] { return service.requestCount("GET", "/slow") == 1; }));
    Exchange fast(manager, service.url("/fast"));
    QVERIFY(waitUntil([&] { return fast.isFinished() || slow.isFinished(); }));
    // Taken right after the wait, before more events are handled, so the later waits cannot change
    // it. If both had finished by now, the order would be unknown and the test fails.
    const bool fastFirst = fast.isFinished() && !slow.isFinished();

    QVERIFY(fastFirst);
    QCOMPARE(fast.wait().body, helloBody);
    QCOMPARE(slow.wait().body, helloBody);
}

void TestLocalService::recordsRequests()
{
    LocalService service;
    std::mutex seenMutex;
    std::string seenBody;
    service.on("POST", "/orders", [&](const ServiceRequest &request) {
        std::lock_guard lock(seenMutex);
        seenBody = request.body;
        return ServiceBody::ok(nullptr);
    });
    service.start();
    QNetworkAccessManager manager;
    const QByteArray body = R"({"amount":1200.0,"name":"甲"})";

    // The query covers a non-alphabetical order, percent-encoded UTF-8, a plus sign for a space,
    // and a name without a value.
    Exchange post(manager, service.url("/orders?b=2&a=1&name=%E7%94%B2+z&flag"), "POST", body,
                  {{"Content-Type", "application/json"}, {"X-Request-Tag", "t-1"}});
    QVERIFY(post.wait().finished);
    // No route matches this path, yet the request must be recorded too.
    fetch(manager, service.url("/missing?x=1"));

    const std::vector<ServiceRequest> all = service.requests();
    QCOMPARE(all.size(), std::size_t(2));
    const ServiceRequest &first = all.front();
    QCOMPARE(bytes(first.method), QByteArray("POST"));
    QCOMPARE(bytes(first.path), QByteArray("/orders"));
    // The target keeps the query as sent, while path leaves it out and query holds it decoded.
    QCOMPARE(bytes(first.target), QByteArray("/orders?b=2&a=1&name=%E7%94%B2+z&flag"));
    const ServiceFields expectedQuery = {{"b", "2"}, {"a", "1"}, {"name", "甲 z"}, {"flag", ""}};
    QVERIFY(first.query == expectedQuery);
    // The "?" fallback turns a missing value into a readable mismatch. Here %E7%94%B2 decodes to 甲
    // and the plus to a space.
    QCOMPARE(bytes(first.queryValue("name").value_or("?")), QByteArray("甲 z"));
    // Header names are looked up without regard to case: this one was sent as X-Request-Tag, the
    // next as Content-Type.
    QCOMPARE(bytes(first.header("x-request-tag").value_or("?")), QByteArray("t-1"));
    QCOMPARE(bytes(first.header("CONTENT-TYPE").value_or("?")), QByteArray("application/json"));
    // The peer's address belongs in remoteAddress and must not appear as a header the client never
    // sent.
    QVERIFY(!first.header("REMOTE_ADDR"));
    QCOMPARE(bytes(first.body), body);
    // Parsing and dumping must give back the same bytes, so key order, the fraction in 1200.0 and
    // the unescaped 甲 all survive.
    QCOMPARE(bytes(first.json().dump()), body);
    QCOMPARE(bytes(first.remoteAddress), QByteArray("127.0.0.1"));
    QCOMPARE(bytes(seenBody), body);
    // Equal times are allowed, since two quick requests can fall on the same clock tick.
    QVERIFY(all.back().receivedAt >= first.receivedAt);
    QCOMPARE(service.requestCount("POST", "/orders"), std::size_t(1));
    QCOMPARE(service.requestCount("GET", "/missing"), std::size_t(1));
    // The filter takes the same star patterns as routes; the method leaves out the POST, so one of
    // the two requests remains.
    QCOMPARE(service.requests("GET", "/*").size(), std::size_t(1));

    service.clearRequests();
    QCOMPARE(service.requestCount(), std::size_t(0));
}

void TestLocalService::recordsMultipartParts()
{
    LocalService service;
    service.on("POST", "/upload", [](const ServiceRequest &) { return ServiceBody::ok(nullptr); });
    service.start();
    QNetworkAccessManager manager;
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="file"; filename="a.pdf")");
    file.setHeader(QNetworkRequest::ContentTypeHeader, "application/pdf");
    file.setBody("%PDF-1.4 bytes");
    multipart->append(file);
    QNetworkReply *reply = manager.post(QNetworkRequest(service.url("/upload")), multipart);
    // The multipart must live until the upload is done, so the reply takes ownership and deletes
    // it along with itself.
    multipart->setParent(reply);

    QVERIFY(waitUntil([&] { return reply->isFinished(); }));
    reply->deleteLater();

    const std::vector<ServiceRequest> uploads = service.requests("POST", "/upload");
    // A failed QCOMPARE returns from the test, so these size checks also keep front() from being
    // called on an empty vector.
    QCOMPARE(uploads.size(), std::size_t(1));
    QCOMPARE(uploads.front().parts.size(), std::size_t(1));
    const ServicePart &part = uploads.front().parts.front();
    QCOMPARE(bytes(part.name), QByteArray("file"));
    QCOMPARE(bytes(part.fileName), QByteArray("a.pdf"));
    QCOMPARE(bytes(part.contentType), QByteArray("application/pdf"));
    QCOMPARE(bytes(part.content), QByteArray("%PDF-1.4 bytes"));
}

void TestLocalService::waitsForRequestsFromOtherThreads()
{
    LocalService service;
    service.on("GET", "/hello", answerHello);
    service.fault("GET", "/hello", Fault::drop());
    service.start();
    bool firstFailed = false;
    std::string secondBody;

    // A client without Qt's resend sees the single drop itself.
    std::thread client([&] {
        // This client blocks in each call, so it runs on its own thread while the test thread
        // waits in the service.
        httplib::Client http("127.0.0.1", service.port());
        firstFailed = !http.Get("/hello");
        if (const auto second = http.Get("/hello")) {
            secondBody = second->body;
        }
    });
    // The dropped request counts as well, so two arrivals cover both calls.
    const bool arrived = service.waitForRequests(2, std::chrono::seconds(10));
    // Joined before any check: a failing QVERIFY returns early, and destroying a joinable
    // std::thread ends the process. The join also makes the client's writes visible here.
    client.join();

    QVERIFY(arrived);
    QVERIFY(firstFailed);
    QCOMPARE(bytes(secondBody), helloBody);
}

void TestLocalService::stopEndsConnectionsAndRestartKeepsRoutes()
{
    LocalService service;
    service.on("GET", "/hello", answerHello);
    service.on("GET", "/slow", answerHello);
    // Far longer than the rest of the test needs, so that stop() meets an answer still being held.
    service.fault("GET", "/slow", Fault::delay(5000));
    service.start();
    const QUrl firstUrl = service.url("/hello");
    QNetworkAccessManager manager;
    QCOMPARE(fetch(manager, firstUrl).body, helloBody);
    Exchange slow(manager, service.url("/slow"));
    // Without this, stop() could run before the request arrived, and no open connection would be
    // tested.
    QVERIFY(waitUntil([&] { return service.requestCount("GET", "/slow") == 1; }));

    service.stop();

    QVERIFY(!service.isRunning());
    // Qt resends once after the close, which then finds nobody listening.
    const QNetworkReply::NetworkError slowError = slow.wait().error;
    // Either error fits, depending on whether the client reports the close itself or the refused
    // resend. The message shows the numeric error if it is neither.
    QVERIFY2(slowError == QNetworkReply::RemoteHostClosedError ||
                 slowError == QNetworkReply::ConnectionRefusedError,
             QByteArray::number(slowError));
    QCOMPARE(fetch(manager, firstUrl).error, QNetworkReply::ConnectionRefusedError);
    service.start();
    // Asks for the URL again instead of using firstUrl, so the check does not depend on the port
    // staying the same across the restart.
    QCOMPARE(fetch(manager, service.url("/hello")).body, helloBody);
}

void TestLocalService::refusesAPortAlreadyTaken()
{
    // A second service on a taken port would share it with the first and answer only some of the
    // connections; it must fail to start instead, and the first keeps answering every request.
    LocalService first;
    first.on("GET", "/who", [](const ServiceRequest &) { return ServiceBody::ok(ServiceBody::parse("1")); });
    first.start();
    LocalService::Options options;
    options.port = first.port();
    LocalService second(options);
    second.on("GET", "/who", [](const ServiceRequest &) { return ServiceBody::ok(ServiceBody::parse("2")); });
    // The port is in use by the first service, so start() has to throw instead of returning with a
    // shared port.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, second.start());

    QNetworkAccessManager manager;
    // Repeated because one good answer could be luck if the port were shared; data is 1 from the
    // first service and would be 2 from the second.
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(fetch(manager, first.url("/who")).body,
                 QByteArray(R"({"code":200,"msg":"操作成功","data":1})"));
    }
}

void TestLocalService::trustsAuthorityThroughQtConfiguration()
{
    LocalService service(LocalService::Protocol::Https);
    service.on("GET", "/hello", answerHello);
    service.start();
    const QList<QSslCertificate> authority = QSslCertificate::fromData(service.caCertificatePem());
    // Text that does not decode gives an empty list, which would add no authority and only show up
    // later as a handshake failure.
    QCOMPARE(authority.size(), 1);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(authority);
    // The default configuration applies to the whole process and is used by requests that set
    // none, so it must be in place before the fetch and stays for the tests that follow.
    QSslConfiguration::setDefaultConfiguration(configuration);
    QNetworkAccessManager manager;

    const Answer answer = fetch(manager, service.url("/hello"));

    QVERIFY(service.baseUrl().startsWith("https://127.0.0.1:"));
    QCOMPARE(answer.error, QNetworkReply::NoError);
    QVERIFY(answer.sslErrors.isEmpty());
    QCOMPARE(answer.body, helloBody);
}

void TestLocalService::rejectsCertificateOfUntrustedAuthority()
{
    // With the shared authority trusted, the failure below can only come from the service using a
    // different one.
    TestCertificateAuthority::shared().trustInQt();
    // Handed over by pointer, so it is declared before the service and thereby destroyed after it.
    const TestCertificateAuthority stranger("Untrusted Test CA");
    LocalService service(LocalService::Options{LocalService::Protocol::Https, &stranger});
    service.on("GET", "/hello", answerHello);
    service.start();
    QNetworkAccessManager manager;

    const Answer answer = fetch(manager, service.url("/hello"));

    QCOMPARE(answer.error, QNetworkReply::SslHandshakeFailedError);
    QVERIFY(!answer.sslErrors.isEmpty());
    // The handshake fails before any HTTP is sent, so the service has nothing to record.
    QCOMPARE(service.requestCount(), std::size_t(0));
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file
// and not in a header.
APP_TEST_GUILESS_MAIN(TestLocalService)
#include "test_local_service.moc"
