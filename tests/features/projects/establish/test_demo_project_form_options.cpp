/*
 * Runs the factory and AV project forms against the demo service's routes, with a new fixture for
 * each test. A test signs in for itself, because the two forms belong to different business
 * domains, and then builds the form's controller on the fixture's client. The list tests check
 * what the forms offer to choose from. The create and upload tests write through the code the
 * forms use and read the result back through a separate request, so they check what the service
 * kept and not what the form remembers.
 */
#include "core/files/oss_upload_api.h"
#include "core/net/api_client.h"
#include "core/net/api_operations.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/projects/establish/av_desktop_project_establish_controller.h"
#include "features/projects/establish/desktop_project_establish_controller.h"
#include "service/demo/demo_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// The demo service offers the clients both project forms choose from, for either demo tenant.
class TestDemoProjectFormOptions final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void factoryFormListsClients();
    void avFormListsCustomersAndPeers_data();
    void avFormListsCustomersAndPeers();
    void createdProjectIsStoredAsTheServiceKeepsIt();
    void attachmentsUploadAndListAgain_data();
    void attachmentsUploadAndListAgain();

private:
    std::unique_ptr<ApiFixture> m_fixture;
};

// Qt Test calls this before each test function and again before each data row. It does not sign
// in, since the domain is chosen by the test.
void TestDemoProjectFormOptions::init()
{
    m_fixture = std::make_unique<ApiFixture>();
    DemoOptions options;
    // An empty prefix puts the demo routes at plain paths, such as the /erp/project/list path
    // requested below.
    options.prefix.clear();
    installDemoRoutes(m_fixture->service, options);
}

// Controllers keep a pointer to the fixture's client. They are locals of the test functions, so
// they are gone before the fixture is destroyed here.
void TestDemoProjectFormOptions::cleanup()
{
    m_fixture.reset();
}

void TestDemoProjectFormOptions::factoryFormListsClients()
{
    QVERIFY(m_fixture->signIn());
    DesktopProjectEstablishController controller(m_fixture->client.get());
    QVERIFY(awaitOutcome(controller.loadClientOptions()).done);
    QVERIFY2(!controller.clientOptionsError(),
             qPrintable(controller.clientOptionsError().value_or(QString())));
    QCOMPARE(controller.clientOptions().size(), 30);
    // The generated demo projects name these clients.
    QCOMPARE(controller.clientOptions().first().clientProfileId, QStringLiteral("5000"));
    QCOMPARE(controller.clientOptions().first().clientName, QStringLiteral("上海浦江置业有限公司"));
    // The label is the short name, while clientName above holds the full company name.
    QCOMPARE(controller.clientOptions().first().displayLabel(), QStringLiteral("浦江置业"));
}

// The two lists differ in length and in first name, so showing the wrong branch's list cannot
// pass.
void TestDemoProjectFormOptions::avFormListsCustomersAndPeers_data()
{
    QTest::addColumn<bool>("peer");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("customers") << false << 30 << QStringLiteral("星河文化");
    QTest::newRow("peers") << true << 13 << QStringLiteral("声景视听");
}

void TestDemoProjectFormOptions::avFormListsCustomersAndPeers()
{
    QFETCH(bool, peer);
    QFETCH(int, count);
    QFETCH(QString, firstName);
    // The AV domain is named explicitly here; the factory tests sign in without naming one.
    QVERIFY(m_fixture->signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av));
    auto requester = std::make_shared<ApiClientAvFormRequester>(*m_fixture->client);
    auto session = AvFormTransportSession::over(requester, *m_fixture->scope(), m_fixture->registry);
    auto transport = std::make_shared<AvProjectFormTransport>(session, [] { return true; });
    AvDesktopProjectEstablishController form(transport, [] { return false; });
    // The first load fetches customers, which is what the "customers" row checks directly.
    awaitOutcome(form.loadClientOptions());
    if (peer) {
        // Switching to peers starts another load with no outcome awaited here, so the test polls
        // the loading flag. Without the wait, the checks could run before the peers have arrived.
        form.changeCompanyKind(true);
        QVERIFY(waitUntil([&] { return !form.isLoadingClientOptions(); }));
    }
    QVERIFY2(!form.clientOptionsError(), qPrintable(form.clientOptionsError().value_or(QString())));
    QCOMPARE(form.clientOptions().size(), count);
    QCOMPARE(form.clientOptions().first().clientName, firstName);
}

// The form sends its dates in ISO form; the project then reads back in the service's own form.
void TestDemoProjectFormOptions::createdProjectIsStoredAsTheServiceKeepsIt()
{
    QVERIFY(m_fixture->signIn());
    DesktopProjectEstablishController controller(m_fixture->client.get());
    // The draft has no manager of its own; the controller takes the signed-in user, so this must
    // finish before submit.
    awaitOutcome(controller.loadCurrentUser());
    DesktopProjectEstablishDraft draft;
    draft.projectName = QStringLiteral("滨江改造演示");
    // Client 5000 is the first one the demo service offers. The last member, the short name, is
    // left out.
    draft.client = DesktopProjectClientOption{QStringLiteral("5000"), QStringLiteral("上海浦江置业有限公司"),
                                              std::nullopt};
    draft.clientPrincipal = QStringLiteral("黄志明");
    draft.establishDate = ErpDateTime::localMidnight(QDate(2026, 1, 5));
    draft.entryDate = draft.establishDate;
    draft.exitDate = ErpDateTime::localMidnight(QDate(2026, 6, 30));
    draft.initialProjectAmount = QStringLiteral("10004.00");
    // The row is already marked as uploaded and has a storage ID, so submit has nothing left to
    // upload.
    DesktopProjectAttachment row;
    row.id = QStringLiteral("300");
    row.ossId = QStringLiteral("300");
    row.status = DesktopProjectAttachmentStatus::success;
    const auto saved = awaitOutcome(controller.submit(draft, {row}, {}));
    QVERIFY2(saved.value && saved.value->success, qPrintable(saved.value->message.value_or(QString())));

    const auto page =
        awaitOutcome(ApiOperations::of(*m_fixture->client)
                         .rawGet(QStringLiteral("/erp/project/list"),
                                 {{QStringLiteral("projectName"), QStringLiteral("滨江改造演示")}}));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    const Json &rows = page.value->at("rows");
    // The filter is the new project's name, so one row also shows that the submit stored it once.
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows.at(0).at("establishDate").get<std::string>(), std::string("2026-01-05 00:00:00"));
    QCOMPARE(rows.at(0).at("exitDate").get<std::string>(), std::string("2026-06-30 00:00:00"));
    // The amount reads back as text with both decimals, not as a JSON number.
    QCOMPARE(rows.at(0).at("initialProjectAmount").get<std::string>(), std::string("10004.00"));
    QCOMPARE(rows.at(0).at("approveStatus").get<std::string>(), std::string("approving"));
}

void TestDemoProjectFormOptions::attachmentsUploadAndListAgain_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoProjectFormOptions::attachmentsUploadAndListAgain()
{
    // The forms' required attachment needs the object storage: an upload is kept and listed again.
    QFETCH(bool, av);
    QVERIFY(m_fixture->signIn(QStringLiteral("access-1"),
                              av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("付款申请附件.xlsx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The space after \x04 ends the escape; a hex digit in its place would be read as part of it.
    // The content is not a full workbook, which is enough because the test checks the ID and the
    // name.
    file.write("PK\x03\x04 workbook");
    // Closing flushes the bytes to disk before the upload opens the file by its path.
    file.close();
    const auto uploaded =
        awaitOutcome(OssUploadApi(*m_fixture->client).upload(path, QStringLiteral("付款申请附件.xlsx")));
    QVERIFY2(uploaded.value, qPrintable(failureMessage(uploaded.error)));
    QVERIFY(!uploaded.value->ossId.isEmpty());
    // The ID returned by the upload is all that links the two requests, so finding the file again
    // proves it was kept.
    const auto listed = awaitOutcome(
        m_fixture->client->get(QStringLiteral("/resource/oss/listByIds/") + uploaded.value->ossId));
    QVERIFY2(listed.value, qPrintable(failureMessage(listed.error)));
    QCOMPARE(listed.value->data.size(), std::size_t(1));
    // The fallback turns a missing name into a failed comparison instead of an exception. The
    // Chinese file name has to survive the upload unchanged.
    QCOMPARE(QString::fromStdString(listed.value->data.at(0).value("originalName", std::string())),
             QStringLiteral("付款申请附件.xlsx"));
}

APP_TEST_MAIN(TestDemoProjectFormOptions)
#include "test_demo_project_form_options.moc"
