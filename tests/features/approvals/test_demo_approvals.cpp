#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/models/approval_detail_entry.h"

#include "service/demo/demo_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// The demo service shows each demo tenant its own approvals on the shared workflow paths.
class TestDemoApprovals final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantReadsItsOwnTasks_data();
    void eachTenantReadsItsOwnTasks();
};

void TestDemoApprovals::eachTenantReadsItsOwnTasks_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoApprovals::eachTenantReadsItsOwnTasks()
{
    QFETCH(bool, av);
    ApiFixture fixture;
    DemoOptions options;
    options.prefix.clear();
    const DemoRoutes demo = installDemoRoutes(fixture.service, options);
    AuthRoutesConfig config = demo.auth->config();
    config.businessType = av ? "av" : "factory";
    demo.auth->configure(config);
    QVERIFY(fixture.signIn(QStringLiteral("access-1"),
                           av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory));
    const TodoApi api = TodoApi::of(*fixture.client, fixture.scope());

    QSet<QString> businessIds;
    for (const QString &tab :
         {QStringLiteral("wait"), QStringLiteral("done"), QStringLiteral("copy"), QStringLiteral("mine")}) {
        const auto page = awaitOutcome(tab == QLatin1String("wait")   ? api.pageByTaskWait({}, 1, 50)
                                       : tab == QLatin1String("done") ? api.pageByTaskFinish({}, 1, 50)
                                       : tab == QLatin1String("copy") ? api.pageByTaskCopy({}, 1, 50)
                                                                      : api.pageByCurrent({}, 1, 50));
        QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
        QVERIFY2(!page.value->items.isEmpty(), qPrintable(tab));
        for (const ApprovalTask &task : page.value->items) {
            businessIds.insert(task.businessId.value_or(QString()));
            QVERIFY2(!task.title.isEmpty(), qPrintable(task.id));
            // Every demo task opens a detail.
            QVERIFY2(ApprovalDetailEntry::fromTask(task).canOpenDetail(), qPrintable(task.id));
        }
    }
    // The tenants' records differ: the av ones are digit ids that its identity checks accept.
    const QString probe = av ? QStringLiteral("8101") : QStringLiteral("5101");
    QVERIFY2(businessIds.contains(probe), qPrintable(QStringList(businessIds.values()).join(',')));
    const auto payment = awaitOutcome(api.getProjectPaymentDetail(probe));
    QVERIFY2(payment.value, qPrintable(failureMessage(payment.error)));
    QVERIFY(!payment.value->empty());
}

QTEST_GUILESS_MAIN(TestDemoApprovals)
#include "test_demo_approvals.moc"
