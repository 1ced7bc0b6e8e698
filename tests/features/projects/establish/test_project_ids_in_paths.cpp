/*
 * Checks that an id with slashes or dots cannot lead a request to another route. The tests sign
 * in, pass such ids through the real client and compare the request lines the local service
 * recorded. init registers a user route as a decoy, and its request count has to stay zero. Ids
 * that are bare dot segments must fail before anything is sent, which the unchanged total of
 * requests shows.
 */
#include "core/errors.h"
#include "core/net/api_operations.h"
#include "features/av/av_form_transport.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/projects/establish/av_project_save_api.h"
#include "features/projects/establish/project_establish_api.h"

#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Sent raw after /erp/project/, this would resolve to /system/user/1: the three steps up remove 1,
// project and erp.
const QString climbing = QStringLiteral("1/../../../system/user/1");

// What the service received, as sent.
QStringList targets(const LocalService &service)
{
    QStringList sent;
    for (const ServiceRequest &request : service.requests()) {
        sent.append(QString::fromStdString(request.method + ' ' + request.target));
    }
    return sent;
}

} // namespace

// The establishment's project read and the av form's attachment read put their ids into paths: each
// id travels as one segment through the real client, and a dot segment is never sent.
class TestProjectIdsInPaths final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void establishmentReadsOneSegment();
    void avFormReadsOneSegment();

private:
    std::unique_ptr<ApiFixture> m_fixture;
};

void TestProjectIdsInPaths::init()
{
    m_fixture = std::make_unique<ApiFixture>();
    // The decoy answers with success, so a request that reached it would be counted and would not
    // look like a missing route.
    m_fixture->service.on("GET", "/system/user/1", [](const ServiceRequest &) -> ServiceReply {
        return Json{{"code", 200}, {"data", {{"userName", "admin"}}}};
    });
}

void TestProjectIdsInPaths::cleanup()
{
    m_fixture.reset();
}

void TestProjectIdsInPaths::establishmentReadsOneSegment()
{
    QVERIFY(m_fixture->signIn());
    const ProjectEstablishApi api(ApiOperations::of(*m_fixture->client, m_fixture->scope()));

    const auto climbed = awaitOutcome(api.getProject(climbing));
    QVERIFY(climbed.done);
    // init adds no project route, so the read is expected to fail; the request line is what
    // matters here.
    QVERIFY(climbed.error);
    QCOMPARE(targets(m_fixture->service),
             QStringList{QStringLiteral("GET /erp/project/1%2F..%2F..%2F..%2Fsystem%2Fuser%2F1")});
    QCOMPARE(m_fixture->service.requestCount("GET", "/system/user/1"), std::size_t(0));

    // Percent-encoding leaves dots as they are, so ".." cannot be made harmless by escaping and is
    // refused instead. The total stays at the one request made above.
    const auto up = awaitOutcome(api.getProject(QStringLiteral("..")));
    QCOMPARE(failureOf(up.error), QStringLiteral("argument: A path segment must not be a dot segment."));
    QCOMPARE(m_fixture->service.requestCount(), std::size_t(1));
}

void TestProjectIdsInPaths::avFormReadsOneSegment()
{
    QVERIFY(m_fixture->signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av));
    const auto requester = std::make_shared<ApiClientAvFormRequester>(*m_fixture->client);
    const auto session = AvFormTransportSession::over(requester, *m_fixture->scope(), m_fixture->registry);
    // The two predicates deny creating and allow editing. Attachment reads are refused to a
    // transport that may only create.
    const auto gateway = std::make_shared<const AvProjectFormTransport>(
        session, [] { return false; }, [] { return true; });

    // The comma separates ids and stays raw, while the slashes inside the first id become %2F.
    const auto attachments = awaitOutcome(gateway->projectAttachments(climbing + QStringLiteral(",2")));
    QVERIFY(attachments.done);
    QVERIFY(attachments.error);
    const auto project = awaitOutcome(readAvProjectForEdit(gateway, QStringLiteral("1/../../system/user/1")));
    QVERIFY(project.done);
    QVERIFY(project.error);
    QCOMPARE(
        targets(m_fixture->service),
        (QStringList{QStringLiteral("GET /resource/oss/listByIds/1%2F..%2F..%2F..%2Fsystem%2Fuser%2F1,2"),
                     QStringLiteral("GET /av/project/1%2F..%2F..%2Fsystem%2Fuser%2F1")}));
    QCOMPARE(m_fixture->service.requestCount("GET", "/system/user/1"), std::size_t(0));

    // "5,.." as a whole is not a dot segment, so the check has to look at the ids one by one. One
    // bad id refuses the whole read, and 5 is not requested either.
    const auto up = awaitOutcome(gateway->projectAttachments(QStringLiteral("5,..")));
    QCOMPARE(failureOf(up.error), QStringLiteral("argument: A path segment must not be a dot segment."));
    const auto here = awaitOutcome(readAvProjectForEdit(gateway, QStringLiteral(".")));
    QCOMPARE(failureOf(here.error), QStringLiteral("argument: A path segment must not be a dot segment."));
    // Still the two requests from above: neither refused id reached the service.
    QCOMPARE(m_fixture->service.requestCount(), std::size_t(2));
}

APP_TEST_MAIN(TestProjectIdsInPaths)
#include "test_project_ids_in_paths.moc"
