/*
 * Checks the state the offset controller keeps while loads and saves overlap, fail or are cut off.
 * Each test runs a real repository against the local service and uses faults to delay or fail a
 * chosen route. Some tasks are kept and waited for later, so the state can be looked at while they
 * run. Failures of a load or a save do not come out of the task: it ends normally and the message
 * is read from the controller. The request log shows what was sent again, or not sent at all.
 */
#include "features/dashboards/offset/av_offset_dashboard_controller.h"
#include "offset_test_world.h"

#include "service/fault.h"
#include "support/failure_text.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

// The offset dashboard's state: one load of the summary and both lists, its stale replies dropped, the
// records and detail loads beside it, and saves that reload what is shown.
class TestAvOffsetDashboardController final : public QObject
{
    Q_OBJECT

private slots:
    void loadTakesTheSummaryAndBothLists();
    void aLaterLoadWins();
    void aFailingListLeavesNothing();
    void recordsAndDetail();
    void aSaveReloadsWhatIsShown();
    void oneSaveAtATimeAndFailuresKept();
    void disposeDropsEverything();
};

void TestAvOffsetDashboardController::loadTakesTheSummaryAndBothLists()
{
    OffsetTestWorld world;
    AvOffsetDashboardController controller(world.repository());
    AvOffsetQuery filter;
    filter.offsetStatus = QStringLiteral("unoffset");
    auto loading = controller.load(filter);
    // Looked at before the event loop has run again, so the flag must be set by the call itself
    // and not when a reply arrives.
    QVERIFY(controller.isLoading());
    QVERIFY(waitForTask(loading));
    QVERIFY(!controller.isLoading());
    QCOMPARE(controller.filter(), filter);
    // The summary's count and the length of the list come from different replies, so they need not
    // agree: 5 here against 4 rows.
    QCOMPARE(controller.summary()->projectCount, std::optional<qint64>(5));
    QCOMPARE(controller.projects().size(), 4);
    QCOMPARE(controller.payables().size(), 2);
    QVERIFY(!controller.loadError());
    // Without a filter the applied one loads again.
    QVERIFY(awaitOutcome(controller.load()).done);
    // The status is still in the query, so load() without an argument repeats the applied filter
    // and does not clear it.
    QCOMPARE(world.requests("GET", "/summary").back().queryValue("offsetStatus"),
             std::optional<std::string>("unoffset"));
}

void TestAvOffsetDashboardController::aLaterLoadWins()
{
    OffsetTestWorld world;
    AvOffsetDashboardController controller(world.repository());
    // Holds back a summary reply so that the first load is still open when the second one starts.
    world.fixture.service.fault("GET", "/av/offset-dashboard/summary", Fault::delay(300));
    auto first = controller.load();
    AvOffsetQuery second;
    second.peerName = QStringLiteral("星耀");
    auto later = controller.load(second);
    QVERIFY(waitForTask(later));
    // Loading ends with the latest load, even if an earlier one is still waiting for its reply.
    QVERIFY(!controller.isLoading());
    // The first reply comes last and changes nothing.
    QVERIFY(waitForTask(first));
    QVERIFY(!controller.isLoading());
    // One row matches the second filter; had the late first reply been applied, the unfiltered
    // projects would be here.
    QCOMPARE(controller.projects().size(), 1);
    QCOMPARE(controller.projects().front().peerName, QStringLiteral("星耀舞美"));
}

void TestAvOffsetDashboardController::aFailingListLeavesNothing()
{
    OffsetTestWorld world;
    AvOffsetDashboardController controller(world.repository());
    // Only the payables fail. The summary and the projects have nothing wrong with them, yet
    // neither may be shown without the rest.
    world.fixture.service.fault("GET", "/av/offset-dashboard/payable/list",
                                Fault::envelopeCode(500, "挂账读取失败"));
    QVERIFY(awaitOutcome(controller.load()).done);
    QVERIFY(!controller.summary());
    QVERIFY(controller.projects().isEmpty() && controller.payables().isEmpty());
    // The failure came as a code inside the reply body, so the text has a code but no HTTP status.
    QCOMPARE(controller.loadError(), std::optional<QString>(QStringLiteral(
                                         "ApiException: 挂账读取失败 (statusCode: null, code: 500)")));
}

void TestAvOffsetDashboardController::recordsAndDetail()
{
    OffsetTestWorld world;
    AvOffsetDashboardController controller(world.repository());
    QVERIFY(awaitOutcome(controller.loadRecords(1)).done);
    QCOMPARE(controller.records().size(), 3);
    QCOMPARE(controller.recordsTotal(), qint64(3));
    QVERIFY(awaitOutcome(controller.loadDetail(QStringLiteral("8001"))).done);
    QCOMPARE(controller.detail()->items.size(), 4);
    // 404 is the id of a record that does not exist, not an HTTP status. The detail of 8001 loaded
    // above must be gone afterwards, so that an old record does not stand beside the new error.
    QVERIFY(awaitOutcome(controller.loadDetail(QStringLiteral("404"))).done);
    QVERIFY(!controller.detail());
    QCOMPARE(controller.detailError(), std::optional<QString>(QStringLiteral(
                                           "ApiException: 冲账记录不存在 (statusCode: null, code: 500)")));
}

void TestAvOffsetDashboardController::aSaveReloadsWhatIsShown()
{
    OffsetTestWorld world;
    AvOffsetDashboardController controller(world.repository());
    QVERIFY(awaitOutcome(controller.load()).done);
    // Page 2 and not the first, so that the last check can tell the held page from a default.
    QVERIFY(awaitOutcome(controller.loadRecords(2)).done);
    // Taken just before the save, so the difference below is the reload and nothing else.
    const std::size_t summaries = world.count("GET", "/summary");
    AvOffsetSubmitCommand command;
    command.peerProfileId = QStringLiteral("7002");
    command.projectIds = {QStringLiteral("2102")};
    command.payableRecordKeys = {QStringLiteral("K-2")};
    command.remark = QStringLiteral("差一元");
    const auto saved = awaitOutcome(controller.submit(command));
    QCOMPARE(saved.value.value_or(std::nullopt), std::optional<QString>(QStringLiteral("9001")));
    QVERIFY(!controller.isSaving());
    // Checked as soon as the submit has ended, so the reload belongs to the save and needs no call
    // from outside.
    QCOMPARE(world.count("GET", "/summary"), summaries + 1);
    // The records page held when the save ended is read again.
    QCOMPARE(world.requests("GET", "/records").back().queryValue("pageNum"), std::optional<std::string>("2"));
}

void TestAvOffsetDashboardController::oneSaveAtATimeAndFailuresKept()
{
    OffsetTestWorld world;
    AvOffsetDashboardController controller(world.repository());
    // Keeps the first save open long enough for the second to meet it.
    world.fixture.service.fault("POST", "/av/offset-dashboard/submit", Fault::delay(200));
    auto first = controller.submit({});
    QVERIFY(controller.isSaving());
    const auto second = awaitOutcome(controller.submit({}));
    // An answer of none (the outcome flattens it).
    QVERIFY(second.done && !second.error && !second.value.value_or(std::nullopt));
    QVERIFY(waitForTask(first));
    // Counted after the first save ended, so a second request that was merely queued would show as
    // well.
    QCOMPARE(world.count("POST", "/submit"), std::size_t(1));

    world.fixture.service.fault("PUT", "/av/offset-dashboard/records",
                                Fault::envelopeCode(500, "已在审批中"));
    AvOffsetUpdateCommand update;
    update.offsetId = QStringLiteral("8001");
    const auto failed = awaitOutcome(controller.update(update));
    // A failed save and a refused second one give the same empty answer; the message in
    // saveError() is what marks the failure.
    QVERIFY(failed.done && !failed.error && !failed.value.value_or(std::nullopt));
    QCOMPARE(controller.saveError(), std::optional<QString>(QStringLiteral(
                                         "ApiException: 已在审批中 (statusCode: null, code: 500)")));
    QVERIFY(!controller.isSaving());
}

void TestAvOffsetDashboardController::disposeDropsEverything()
{
    OffsetTestWorld world;
    AvOffsetDashboardController controller(world.repository());
    world.fixture.service.fault("GET", "/av/offset-dashboard/summary", Fault::delay(150));
    auto loading = controller.load();
    // Disposed of while the summary is delayed. The running task must still end, but it may no
    // longer write its result.
    controller.dispose();
    QVERIFY(waitForTask(loading));
    QVERIFY(!controller.summary());
    // Taken after the first load has ended, so its own requests are not mistaken for new ones.
    const std::size_t before = world.fixture.service.requests().size();
    QVERIFY(awaitOutcome(controller.load()).done);
    QVERIFY(awaitOutcome(controller.loadRecords()).done);
    QVERIFY(awaitOutcome(controller.loadDetail(QStringLiteral("8001"))).done);
    // The three calls after dispose() finish normally, and the unchanged count shows that they
    // sent nothing.
    QCOMPARE(world.fixture.service.requests().size(), before);
}

APP_TEST_GUILESS_MAIN(TestAvOffsetDashboardController)
#include "test_av_offset_dashboard_controller.moc"
