#include "core/dict/dict_cache.h"
#include "features/approvals/business/business_detail_repository.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/approvals/todo/models/approval_detail_entry.h"
#include "features/approvals/todo/models/approval_resubmit_target.h"
#include "features/messages/work_notice_api.h"

#include "support/demo_tenant_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

// The demo service shows each demo tenant its own approvals on the shared workflow paths.
class TestDemoApprovals final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantReadsItsOwnTasks_data();
    void eachTenantReadsItsOwnTasks();
    void everyTaskOpensItsBusinessRecord_data();
    void everyTaskOpensItsBusinessRecord();
    void approvingANoticeMovesItsTask();
    void everyReturnedApplicationNamesItsBusinessKey_data();
    void everyReturnedApplicationNamesItsBusinessKey();
};

namespace {

// The demo tenant with the approvals' API.
struct DemoWorld : DemoTenantWorld
{
    using DemoTenantWorld::DemoTenantWorld;

    TodoApi api() { return TodoApi::of(*fixture.client, fixture.scope()); }
};

QList<ApprovalTask> allTasks(TodoApi api)
{
    QList<ApprovalTask> tasks;
    for (int list = 0; list < 4; ++list) {
        const auto page = awaitOutcome(list == 0   ? api.pageByTaskWait({}, 1, 50)
                                       : list == 1 ? api.pageByTaskFinish({}, 1, 50)
                                       : list == 2 ? api.pageByTaskCopy({}, 1, 50)
                                                   : api.pageByCurrent({}, 1, 50));
        if (page.value) {
            tasks.append(page.value->items);
        }
    }
    return tasks;
}

} // namespace

void TestDemoApprovals::eachTenantReadsItsOwnTasks_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoApprovals::eachTenantReadsItsOwnTasks()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const TodoApi api = world.api();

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

void TestDemoApprovals::everyTaskOpensItsBusinessRecord_data()
{
    eachTenantReadsItsOwnTasks_data();
}

void TestDemoApprovals::everyTaskOpensItsBusinessRecord()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    ApiClient *client = world.fixture.client.get();
    DictCache dictionaries([client](QString path) { return client->get(std::move(path)); });
    BusinessDetailDictionaryReader reader = [&dictionaries](QString type) {
        return dictionaries.get(std::move(type));
    };
    const BusinessDetailRepository repository(buildTodoBusinessDetailDirectory(world.api(), reader));

    const QList<ApprovalTask> tasks = allTasks(world.api());
    QVERIFY(!tasks.isEmpty());
    for (const ApprovalTask &task : tasks) {
        const AppBusinessType type = ApprovalDetailEntry::fromTask(task).appBusinessType();
        if (type == AppBusinessType::unknown) {
            // The sample's contract signing is a type the client does not know: it opens no record.
            continue;
        }
        const QString what = task.id + QLatin1Char(' ') + appBusinessTypeName(type);
        const auto detail = awaitOutcome(repository.load(task.businessId.value_or(QString()), type));
        if (av && type == AppBusinessType::receivableReceiptMark) {
            // The av client reads no receipt mark: the approval shows its basic detail alone.
            QCOMPARE(failureMessage(detail.error), QStringLiteral("AV 标记回款详情待后端确认"));
            continue;
        }
        QVERIFY2(detail.value, qPrintable(what + QStringLiteral(": ") + failureMessage(detail.error)));
        QVERIFY2(!detail.value->title.isEmpty() && !detail.value->sections.isEmpty(), qPrintable(what));
        // A status shows its label: the dictionaries the details read answer in the demo too.
        static const QRegularExpression rawCode(QStringLiteral("^[a-z][a-z_]*$"));
        for (const BusinessDetailSectionPresentation &section : detail.value->sections) {
            for (const BusinessDetailFieldPresentation &field : section.fields) {
                QVERIFY2(!field.label.endsWith(QStringLiteral("状态")) ||
                             !rawCode.match(field.value).hasMatch(),
                         qPrintable(what + QStringLiteral(": ") + field.label + QStringLiteral(" ") +
                                    field.value));
            }
        }
    }

    if (!av) {
        // The returned warehouse-in application leads to the warehouse-in form.
        const auto returned =
            awaitOutcome(repository.load(QStringLiteral("6203"), AppBusinessType::materialIssue));
        QVERIFY2(returned.value, qPrintable(failureMessage(returned.error)));
        QCOMPARE(returned.value->operationType, std::optional<QString>(QStringLiteral("inbound")));
        QCOMPARE(ApprovalResubmitTargetRegistry::routeFor(AppBusinessType::materialIssue,
                                                          returned.value->operationType),
                 std::optional<QString>(QStringLiteral("/warehouse-in/add")));
    }
}

void TestDemoApprovals::approvingANoticeMovesItsTask()
{
    DemoWorld world(false);
    QVERIFY(world.signedIn);
    const auto waitingIds = [&world] {
        QStringList ids;
        const auto page = awaitOutcome(world.api().pageByTaskWait({}, 1, 50));
        for (const ApprovalTask &task : page.value ? page.value->items : QList<ApprovalTask>()) {
            ids.append(task.businessId.value_or(QString()));
        }
        return ids;
    };
    QVERIFY(waitingIds().contains(QStringLiteral("5101")));
    // The payment's pending notice, approved from the message centre.
    const WorkNoticeApi notices(ApiOperations::of(*world.fixture.client, world.fixture.scope()));
    const auto approved = awaitOutcome(notices.submitAction(
        QStringLiteral("approve"), QStringLiteral("同意付款"), QStringLiteral("3100000000000000101")));
    QVERIFY2(approved.value, qPrintable(failureMessage(approved.error)));
    QVERIFY(!waitingIds().contains(QStringLiteral("5101")));
}

void TestDemoApprovals::everyReturnedApplicationNamesItsBusinessKey_data()
{
    eachTenantReadsItsOwnTasks_data();
}

// Resubmission reads the business key of the own application's row (no task detail is read for
// it), so a returned row without one could never be resubmitted.
void TestDemoApprovals::everyReturnedApplicationNamesItsBusinessKey()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const auto page = awaitOutcome(world.api().pageByCurrent({}, 1, 50));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    int returned = 0;
    for (const ApprovalTask &task : page.value->items) {
        if (task.flowStatus != QStringLiteral("back")) {
            continue;
        }
        ++returned;
        const ApprovalDetailEntry entry = ApprovalDetailEntry::fromTask(task);
        QVERIFY2(entry.businessKey() && !entry.businessKey()->trimmed().isEmpty(),
                 qPrintable(task.businessId.value_or(QString())));
        if (task.businessId == QStringLiteral("6203")) {
            QCOMPARE(entry.businessKey(), std::optional<QString>(QStringLiteral("material_issue")));
        }
    }
    QVERIFY(returned > 0);
}

APP_TEST_GUILESS_MAIN(TestDemoApprovals)
#include "test_demo_approvals.moc"
