/*
 * Checks that a notice stops offering actions once its task has been approved by another way. The
 * one test reads the notice's detail, completes the task named there through the workflow endpoint
 * and reads the same detail again. The actions must go from filled to empty.
 */
#include "core/net/api_client.h"

#include "support/demo_tenant_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// The notice's actions as the demo answers its detail.
std::optional<Json> demoNotice(DemoTenantWorld &world, const QString &id)
{
    // A failed read becomes nullopt, so the caller's check of the optional covers transport errors
    // as well.
    const auto read =
        awaitOutcome(world.fixture.client->get(QStringLiteral("/mobile/message/work-notice/") + id));
    if (!read.value) {
        return std::nullopt;
    }
    return read.value->data;
}

} // namespace

// The demo's notices follow their approvals as the service's do.
class TestDemoMessages final : public QObject
{
    Q_OBJECT

private slots:
    void noticeOfAHandledTaskOffersNoAction();
};

void TestDemoMessages::noticeOfAHandledTaskOffersNoAction()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    const QString noticeId = QStringLiteral("3100000000000000101");
    const std::optional<Json> waiting = demoNotice(world, noticeId);
    QVERIFY(waiting && waiting->is_object());
    // Indexing a const Json with a missing key is undefined, so contains() has to come first.
    QVERIFY(waiting->contains("actions") && !(*waiting)["actions"].empty());

    // The task is approved from the task list, not from the notice.
    Json body = {{"taskId", (*waiting)["workflowTaskId"]},
                 {"messageType", Json::array({"1"})},
                 {"flowCopyList", Json::array()},
                 {"assigneeMap", Json::object()},
                 {"variables", Json::object()}};
    const auto approved =
        awaitOutcome(world.fixture.client->post(QStringLiteral("/workflow/task/completeTask"), body));
    // An answer can arrive and still report a refusal, hence the check of both the value and its
    // success flag.
    QVERIFY2(approved.value && approved.value->success, qPrintable(failureMessage(approved.error)));

    const std::optional<Json> handled = demoNotice(world, noticeId);
    QVERIFY(handled && handled->is_object());
    // The key must still be present with an empty list; a detail that merely dropped it would fail
    // here.
    QVERIFY(handled->contains("actions") && (*handled)["actions"].empty());
    QCOMPARE(QString::fromStdString(handled->value("statusText", std::string())), QStringLiteral("已处理"));
}

APP_TEST_GUILESS_MAIN(TestDemoMessages)
#include "test_demo_messages.moc"
