#include "features/project_management/av_project_form_transport.h"
#include "features/projects/establish/av_desktop_project_establish_controller.h"
#include "features/projects/establish/desktop_project_establish_controller.h"
#include "service/demo/demo_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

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

private:
    std::unique_ptr<ApiFixture> m_fixture;
};

void TestDemoProjectFormOptions::init()
{
    m_fixture = std::make_unique<ApiFixture>();
    DemoOptions options;
    options.prefix.clear();
    installDemoRoutes(m_fixture->service, options);
}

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
    QCOMPARE(controller.clientOptions().first().displayLabel(), QStringLiteral("客户公司 0"));
}

void TestDemoProjectFormOptions::avFormListsCustomersAndPeers_data()
{
    QTest::addColumn<bool>("peer");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("customers") << false << 30 << QStringLiteral("客户公司 0");
    QTest::newRow("peers") << true << 13 << QStringLiteral("同行公司 0");
}

void TestDemoProjectFormOptions::avFormListsCustomersAndPeers()
{
    QFETCH(bool, peer);
    QFETCH(int, count);
    QFETCH(QString, firstName);
    QVERIFY(m_fixture->signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av));
    auto requester = std::make_shared<ApiClientAvFormRequester>(*m_fixture->client);
    auto session = AvFormTransportSession::over(requester, *m_fixture->scope(), m_fixture->registry);
    auto transport = std::make_shared<AvProjectFormTransport>(session, [] { return true; });
    AvDesktopProjectEstablishController form(transport, [] { return false; });
    awaitOutcome(form.loadClientOptions());
    if (peer) {
        form.changeCompanyKind(true);
        QVERIFY(waitUntil([&] { return !form.isLoadingClientOptions(); }));
    }
    QVERIFY2(!form.clientOptionsError(), qPrintable(form.clientOptionsError().value_or(QString())));
    QCOMPARE(form.clientOptions().size(), count);
    QCOMPARE(form.clientOptions().first().clientName, firstName);
}

APP_TEST_MAIN(TestDemoProjectFormOptions)
#include "test_demo_project_form_options.moc"
