/*
 * Exercises the path from chosen attendance records to a submitted labor report: the selection is
 * validated, previewed through a gateway, then submitted, with a caller-supplied reload used to
 * learn what became of the submit. ReportWorld ties the controller to a fake gateway whose replies
 * can be set, failed or held, and counts the reloads. One test uses the repository of
 * WorkerServiceWorld instead, and the last drives the desktop wrapper. A preview has to succeed
 * before a submit is sent, and a new preview resets the submit state. The table-driven tests name
 * their edits and failures as strings, which the test bodies turn into fixtures.
 */
#include "core/errors.h"
#include "features/workers/desktop_worker_attendance_controller.h"
#include "features/workers/desktop_worker_report_generation_controller.h"
#include "features/workers/worker_management_report_generation_controller.h"

#include "fake_worker_gateway.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "worker_service_world.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

using Generation = WorkerManagementReportGenerationController;

// Builds the report the fake gateway answers with. Project and day are parameters because the
// controller compares them with the selection; the rest is fixed so that a test can alter one
// field and know what it departs from. Rule version 3, for instance, is the value the "version"
// edit raises to 4. The single item matters too: a report with no items is refused at submit.
WorkerManagementLaborReport previewOf(const QString &projectId, const QString &reportDate)
{
    WorkerManagementLaborReport report;
    report.projectId = projectId;
    report.reportDate = reportDate;
    report.sceneType = QStringLiteral("daily_work");
    report.calculationRuleId = QStringLiteral("9001");
    report.calculationRuleVersion = 3;
    report.normalShiftMinutes = 480;
    report.overtimeShiftMinutes = 60;
    WorkerManagementLaborReportItem item;
    item.attendanceId = QStringLiteral("A");
    item.salaryAmount = QStringLiteral("350.00");
    report.items = {item};
    return report;
}

// Two records that form a valid selection. The second pads its project and date with blanks (" 11
// ", "2026-05-06 "), so each test that previews this pair also relies on the rules ignoring
// surrounding blanks when they compare records. Tests that need a broken selection alter a copy of
// this list.
QList<WorkerManagementAttendance> chosenRecords()
{
    return {fakeWorkerAttendance(QStringLiteral("A"), QStringLiteral("11"), QStringLiteral("2026-05-06")),
            fakeWorkerAttendance(QStringLiteral("B"), QStringLiteral(" 11 "), QStringLiteral("2026-05-06 "))};
}

// Goes through ApiException::fromTransportError, so the controller receives the same exception a
// real transport error is mapped to. A response is marked as present exactly when a status is
// given: 403 sets both fields, while a timeout leaves the status empty and hasResponse false.
std::exception_ptr transportFailure(TransportErrorKind kind, std::optional<int> status = std::nullopt)
{
    TransportError error;
    error.kind = kind;
    error.statusCode = status;
    error.hasResponse = status.has_value();
    return ApiException::fromTransportError(error);
}

// A coroutine, so the throw does not leave the call itself: it is stored in the task and surfaces
// where the task is awaited, as a failed re-read would. The records are taken by value because the
// coroutine frame has to own its copy.
QCoro::Task<QList<WorkerManagementAttendance>> reloadWith(QList<WorkerManagementAttendance> records,
                                                          bool fails)
{
    if (fails) {
        throw ApiException(QStringLiteral("网络连接失败，请检查网络后重试"));
    }
    co_return records;
}

// Gives QTEST a string to compare with the table's text column. The blocked case leaves the switch
// for the final return, which ends the function with a value on every path; a value outside the
// enumerators would also read as "blocked".
QString outcomeName(WorkerManagementReportSubmitOutcome outcome)
{
    switch (outcome) {
    case WorkerManagementReportSubmitOutcome::success:
        return QStringLiteral("success");
    case WorkerManagementReportSubmitOutcome::reconciledAsSubmitted:
        return QStringLiteral("reconciledAsSubmitted");
    case WorkerManagementReportSubmitOutcome::failed:
        return QStringLiteral("failed");
    case WorkerManagementReportSubmitOutcome::reconciliationRequired:
        return QStringLiteral("reconciliationRequired");
    case WorkerManagementReportSubmitOutcome::blocked:
        break;
    }
    return QStringLiteral("blocked");
}

// Kept apart from outcomeName because status and outcome can differ after the same submit. A
// refusal whose source record was voided gives outcome "failed" but status "blocked".
QString submitStatusName(WorkerManagementReportSubmitStatus status)
{
    switch (status) {
    case WorkerManagementReportSubmitStatus::idle:
        return QStringLiteral("idle");
    case WorkerManagementReportSubmitStatus::submitting:
        return QStringLiteral("submitting");
    case WorkerManagementReportSubmitStatus::succeeded:
        return QStringLiteral("succeeded");
    case WorkerManagementReportSubmitStatus::failed:
        return QStringLiteral("failed");
    case WorkerManagementReportSubmitStatus::reconciliationRequired:
        return QStringLiteral("reconciliationRequired");
    case WorkerManagementReportSubmitStatus::blocked:
        break;
    }
    return QStringLiteral("blocked");
}

// The attendance list as the page re-reads it: refreshed, then its records.
QCoro::Task<QList<WorkerManagementAttendance>>
reloadAttendance(QPointer<DesktopWorkerAttendanceController> list)
{
    // Stays empty if the controller is already gone. An empty re-read proves nothing about the
    // submit, so after an uncertain one the result is reconciliationRequired, as in the "sources
    // off the page" row.
    QList<WorkerManagementAttendance> records;
    if (!list) {
        co_return records;
    }
    co_await list->refresh();
    // The controller may be destroyed while refresh is suspended, so the pointer is checked again
    // before its rows are read.
    if (list) {
        for (const DesktopWorkerAttendance &row : list->attendances()) {
            records.append(row.toRoot());
        }
    }
    co_return records;
}

// One controller with its fake gateway, built afresh by each test or table row that uses it, so
// call counts start at zero. The gateway is declared before the controller because members are
// initialized in declaration order and the controller's initializer reads it. The same fake fills
// both constructor arguments, so its call log covers both roles.
struct ReportWorld
{
    std::shared_ptr<FakeWorkerGateway> gateway = std::make_shared<FakeWorkerGateway>();
    Generation generation{gateway, gateway};
    int reloads = 0;

    // Returns a callback that counts its calls and then yields the given records or fails. The
    // count goes up when the callback is called, so a failing re-read is counted as well. The
    // callback keeps a pointer to the reloads member, so the world has to outlive it and stay at
    // the same address.
    Generation::Reload reloadGiving(QList<WorkerManagementAttendance> records, bool fails = false)
    {
        int *count = &reloads;
        // The lambda is a plain function that hands copies to reloadWith. Were it a coroutine
        // itself, its captures would live in the lambda object and could be gone by the time the
        // task resumed.
        return [count, records, fails] {
            ++*count;
            return reloadWith(records, fails);
        };
    }
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name and is not run as a test of its own. A new table-driven test therefore needs both
// slots declared here.
class TestWorkerReportGeneration final : public QObject
{
    Q_OBJECT

private slots:
    void selectionRules_data();
    void selectionRules();
    void rejectedSelectionSendsNothing();
    void previewMustMatchTheSelection_data();
    void previewMustMatchTheSelection();
    void laterPreviewSupersedesAnEarlierOne();
    void optionsAndProjects();
    void submitOutcomes_data();
    void submitOutcomes();
    void submitWhileSubmittingIsBlocked();
    void uncertainSubmitAgainstTheServiceIsReconciled_data();
    void uncertainSubmitAgainstTheServiceIsReconciled();
    void desktopControllerLoadsTogether();
};

// Each row names one change to the valid pair and the message it must give; an empty message means
// the selection is accepted. The rows also fix how messages are chosen: a record's own disabled
// reason is shown when it has one, and the general text otherwise.
void TestWorkerReportGeneration::selectionRules_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("valid") << ""
                           << "";
    QTest::newRow("none") << "none"
                          << "请选择打卡记录";
    QTest::newRow("repeated") << "repeat"
                              << "打卡记录不能重复";
    QTest::newRow("not allowed with reason") << "reason"
                                             << "该记录已被锁定";
    QTest::newRow("not allowed without reason") << "allowed"
                                                << "所选打卡记录当前不可生成用工核算";
    QTest::newRow("not completed though ready") << "open"
                                                << "所选打卡记录当前不可生成用工核算";
    // The change sets the status to "Ready" with a capital R, so statuses are matched by exact
    // case and an unrecognised one counts as not allowed.
    QTest::newRow("unknown report status") << "unknown"
                                           << "所选打卡记录当前不可生成用工核算";
    QTest::newRow("no project") << "project"
                                << "打卡记录缺少项目或用工日期，暂不可生成用工核算";
    QTest::newRow("other project") << "otherProject"
                                   << "一次只能选择同一项目的打卡记录";
    QTest::newRow("next day") << "nextDay"
                              << "一次只能选择同一用工日期的打卡记录";
    // The walk stops at the first record that breaks a rule.
    QTest::newRow("repeat before another day") << "repeatThenDay"
                                               << "打卡记录不能重复";
}

void TestWorkerReportGeneration::selectionRules()
{
    QFETCH(QString, change);
    QList<WorkerManagementAttendance> records = chosenRecords();
    // Refers into the list, so it is valid only until the list is cleared or grows. The branches
    // below respect that: "none" does not touch it, and "repeatThenDay" changes the record before
    // appending the third one.
    WorkerManagementAttendance &second = records[1];
    if (change == QLatin1String("none")) {
        records.clear();
    } else if (change == QLatin1String("repeat")) {
        second.attendanceId = QStringLiteral("A");
    } else if (change == QLatin1String("reason")) {
        second.canGenerateReport = false;
        second.disabledReason = QStringLiteral("该记录已被锁定");
    } else if (change == QLatin1String("allowed")) {
        second.canGenerateReport = false;
    } else if (change == QLatin1String("open")) {
        second.attendanceStatus = QStringLiteral("open");
    } else if (change == QLatin1String("unknown")) {
        second.reportStatus = QStringLiteral("Ready");
    } else if (change == QLatin1String("project")) {
        second.projectId = QStringLiteral(" ");
    } else if (change == QLatin1String("otherProject")) {
        second.projectId = QStringLiteral("12");
    } else if (change == QLatin1String("nextDay")) {
        second.workDate = QStringLiteral("2026-05-07");
    } else if (change == QLatin1String("repeatThenDay")) {
        second.attendanceId = QStringLiteral("A");
        // The second record now repeats id A and the third lies on 2026-05-07, so two rules are
        // broken. The repeat is met first, at index 1, and its message is the one expected.
        records.append(
            fakeWorkerAttendance(QStringLiteral("C"), QStringLiteral("11"), QStringLiteral("2026-05-07")));
    }
    // No value means the selection is valid. That becomes an empty string, which equals the empty
    // message of the "valid" row.
    QTEST(Generation::validateSelection(records).value_or(QString()), "message");
}

// A selection that breaks a rule is turned down before the gateway is called: the load returns
// false, no preview request is logged, and the rule's message is shown as a business error. The
// submit state stays idle, since nothing was previewed or sent.
void TestWorkerReportGeneration::rejectedSelectionSendsNothing()
{
    ReportWorld world;
    QList<WorkerManagementAttendance> records = chosenRecords();
    records[1].workDate = QStringLiteral("2026-05-07");
    QCOMPARE(awaitOutcome(world.generation.loadPreview(records)).value, std::optional<bool>(false));
    QCOMPARE(world.gateway->callCount(QStringLiteral("preview")), 0);
    QCOMPARE(world.generation.preview().status, AppLoadStatus::error);
    QCOMPARE(world.generation.preview().error->type, AppErrorType::business);
    QCOMPARE(world.generation.preview().error->message, QStringLiteral("一次只能选择同一用工日期的打卡记录"));
    QCOMPARE(world.generation.submitStatus(), WorkerManagementReportSubmitStatus::idle);
}

void TestWorkerReportGeneration::previewMustMatchTheSelection_data()
{
    // The first three columns describe the report the gateway returns, not the selection, which
    // stays at project 11 and day 2026-05-06. The day must match exactly: the blanks tolerated in
    // a record are not matched by any leniency here, and "2026-05-06 00:00:00" is rejected
    // although it names the same day.
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("reportDate");
    QTest::addColumn<QString>("sceneType");
    QTest::addColumn<bool>("shown");
    QTest::newRow("the first record's project and day") << "11"
                                                        << "2026-05-06"
                                                        << "daily_work" << true;
    QTest::newRow("a time after the day") << "11"
                                          << "2026-05-06 00:00:00"
                                          << "daily_work" << false;
    QTest::newRow("another project") << "12"
                                     << "2026-05-06"
                                     << "daily_work" << false;
    QTest::newRow("a report without scene") << "11"
                                            << "2026-05-06"
                                            << "" << false;
}

void TestWorkerReportGeneration::previewMustMatchTheSelection()
{
    QFETCH(QString, projectId);
    QFETCH(QString, reportDate);
    QFETCH(QString, sceneType);
    QFETCH(bool, shown);
    ReportWorld world;
    WorkerManagementLaborReport report = previewOf(projectId, reportDate);
    report.sceneType = sceneType;
    world.gateway->preview.value = report;

    // The selection itself is valid in each row, so the request does go out, and a mismatch can
    // only be found once the reply is in. That is why the call log is the same whether or not the
    // preview is shown.
    const auto outcome = awaitOutcome(world.generation.loadPreview(chosenRecords()));

    QCOMPARE(outcome.value, std::optional<bool>(shown));
    QCOMPARE(world.gateway->calls, QStringList({"preview A,B"}));
    if (shown) {
        QCOMPARE(world.generation.preview().status, AppLoadStatus::content);
        QCOMPARE(world.generation.previewAttendanceIds(), QStringList({"A", "B"}));
    } else {
        QCOMPARE(world.generation.preview().status, AppLoadStatus::error);
        QCOMPARE(world.generation.preview().error->message, QStringLiteral("数据解析失败，请稍后重试"));
        // A rejected report leaves neither data nor ids behind, so there is nothing a later submit
        // could be built on.
        QCOMPARE(world.generation.preview().data, std::nullopt);
        QVERIFY(world.generation.previewAttendanceIds().isEmpty());
    }
}

// Starts two previews and answers them in reverse order. The reply to the older request has to be
// dropped, or the page would show a report for a selection the user has since replaced.
void TestWorkerReportGeneration::laterPreviewSupersedesAnEarlierOne()
{
    ReportWorld world;
    world.gateway->preview.hold = true;
    auto firstOutcome = std::make_shared<Outcome<bool>>();
    // QCoro tasks start running when called, so both requests are already waiting at the gateway
    // here: held[0] belongs to the pair A, B and held[1] to A alone.
    QCoro::Task<void> first = recordOutcome(world.generation.loadPreview(chosenRecords()), firstOutcome);
    QCoro::Task<bool> second = world.generation.loadPreview({chosenRecords().front()});
    world.gateway->preview.held[1].setValue(previewOf(QStringLiteral("11"), QStringLiteral("2026-05-06")));
    QVERIFY(waitForTask(second));
    WorkerManagementLaborReport late = previewOf(QStringLiteral("11"), QStringLiteral("2026-05-06"));
    // Marks the older reply, so that the checks below can tell which report was kept: an empty
    // remark means the newer one survived.
    late.remark = QStringLiteral("late");
    world.gateway->preview.held[0].setValue(late);
    QVERIFY(waitForTask(first));
    // The superseded load reports false although its reply was well formed, and the stored ids
    // stay at A rather than turning into A, B.
    QCOMPARE(firstOutcome->value, std::optional<bool>(false));
    QCOMPARE(world.generation.preview().data->remark, QString());
    QCOMPARE(world.generation.previewAttendanceIds(), QStringList({"A"}));
}

// Covers the dictionary lists and the project list, including a second load during the first,
// lookup by id, and a reload that fails.
void TestWorkerReportGeneration::optionsAndProjects()
{
    ReportWorld world;
    world.gateway->dict.value = {
        WorkerManagementDictOption{QStringLiteral("daily_work"), QStringLiteral("日常用工"), 1}};
    world.gateway->projects.value = {
        WorkerManagementProjectOption::of(QStringLiteral("11"), QStringLiteral("城东"))};
    // Holding the replies keeps the first load in flight, so the second call meets one that is
    // still running. It finishes at once and adds no request: the log shows four dictionary calls,
    // not eight.
    world.gateway->dict.hold = true;
    QCoro::Task<void> options = world.generation.loadOptions();
    QVERIFY(awaitOutcome(world.generation.loadOptions()).done);
    QCOMPARE(world.gateway->calls, QStringList({"dict erp_report_scene_type", "dict erp_price_work_type",
                                                "dict erp_employment_type", "dict erp_skill_level"}));
    // Four requests are waiting, one per dictionary, and each is given the same single-entry list,
    // which is why sceneTypes has size 1 afterwards.
    for (SharedResult<QList<WorkerManagementDictOption>> &reply : world.gateway->dict.held) {
        reply.setValue(world.gateway->dict.value);
    }
    QVERIFY(waitForTask(options));
    QCOMPARE(world.generation.optionsState().status, AppLoadStatus::content);
    QCOMPARE(world.generation.sceneTypes().size(), 1);

    QVERIFY(awaitOutcome(world.generation.loadProjectOptions()).done);
    // The lookup trims the id it is given, so " 11 " finds project 11. A blank id and an unknown
    // one both give no value.
    QCOMPARE(world.generation.projectOptionFor(QStringLiteral(" 11 "))->projectName, QStringLiteral("城东"));
    QCOMPARE(world.generation.projectOptionFor(QStringLiteral(" ")), std::nullopt);
    QCOMPARE(world.generation.projectOptionFor(QStringLiteral("12")), std::nullopt);

    // A failed reload keeps the earlier lists.
    world.gateway->dict.hold = false;
    world.gateway->dict.failure = std::make_exception_ptr(StateError(QStringLiteral("x")));
    QVERIFY(awaitOutcome(world.generation.loadOptions()).done);
    QCOMPARE(world.generation.optionsState().status, AppLoadStatus::error);
    QCOMPARE(world.generation.sceneTypes().size(), 1);
}

// The table for one submit followed by a second one. The "edit" column changes the report or skips
// the preview, "failure" is what the gateway throws, and "reread" is what the reload brings back.
// "reloads" counts the first submit alone, while "sends" covers both, so a row whose second submit
// is blocked stays at 1 and one that may retry reaches 2.
void TestWorkerReportGeneration::submitOutcomes_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reread");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("reloads");
    QTest::addColumn<QString>("again");
    QTest::addColumn<int>("sends");

    const QString uncertain = QStringLiteral("提交结果未确认，已停止重提，请刷新打卡记录核对");
    // The same text as the ApiException that the "business" failure throws, so those rows prove
    // that the service's own message reaches submitError unchanged.
    const QString refused = QStringLiteral("打卡记录已生成用工核算");
    // Streams the values in the order the columns were added; the two have to be changed together.
    // Qt Test turns the const char pointers into QString, which is what the columns are declared
    // as.
    const auto row = [](const char *name, const char *edit, const char *failure, const char *reread,
                        const char *outcome, const char *status, const QString &error, int reloads,
                        const char *again, int sends) {
        QTest::newRow(name) << edit << failure << reread << outcome << status << error << reloads << again
                            << sends;
    };
    row("accepted", "", "", "unlinked", "success", "succeeded", {}, 1, "blocked", 1);
    row("accepted with a changed remark and scene", "remark", "", "unlinked", "success", "succeeded", {}, 1,
        "blocked", 1);
    // The next three rows are stopped before anything is sent: no reload, no gateway call, and the
    // second attempt fails in the same way. They leave the status at "failed" rather than
    // "blocked", so a corrected report or a new preview can still go through.
    row("no preview", "noPreview", "", "", "failed", "failed", QStringLiteral("请先获取用工核算预览"), 0,
        "failed", 0);
    row("rule version changed", "version", "", "", "failed", "failed",
        QStringLiteral("项目、用工日期或计算规则已变化，请重新预览"), 0, "failed", 0);
    row("report no longer valid", "noItems", "", "", "failed", "failed",
        QStringLiteral("用工核算明细不能为空"), 0, "failed", 0);
    // After a receive timeout the report may or may not exist, so the records decide. With all of
    // them linked to a bill, the submit counts as done, and a second one is blocked.
    row("receive timeout, all linked", "", "timeout", "linked", "reconciledAsSubmitted", "succeeded", {}, 1,
        "blocked", 1);
    // Anything short of proof that every source is linked stays unresolved: one record linked out
    // of two, a failed re-read, or records missing from the list. The second submit is blocked in
    // these rows because sending again could create a duplicate report.
    row("receive timeout, one unlinked", "", "timeout", "halfLinked", "reconciliationRequired",
        "reconciliationRequired", uncertain, 1, "blocked", 1);
    row("receive timeout, re-read fails", "", "timeout", "fails", "reconciliationRequired",
        "reconciliationRequired", uncertain, 1, "blocked", 1);
    row("receive timeout, sources off the page", "", "timeout", "offPage", "reconciliationRequired",
        "reconciliationRequired", uncertain, 1, "blocked", 1);
    row("connection lost, all linked", "", "connection", "linked", "reconciledAsSubmitted", "succeeded", {},
        1, "blocked", 1);
    // A refusal also triggers a re-read. If the records turn out to be linked, the report exists
    // and the refusal is overruled.
    row("refused, yet made", "", "business", "linked", "reconciledAsSubmitted", "succeeded", {}, 1, "blocked",
        1);
    // Outcome and status part here: this submit failed, but with one record voided the preview
    // cannot be sent again, so the status is "blocked" and the second call sends nothing.
    row("refused, a source gone", "", "business", "invalidated", "failed", "blocked", refused, 1, "blocked",
        1);
    row("refused, nothing changed", "", "business", "unlinked", "failed", "failed", refused, 1, "success", 2);
    // Unlike a timeout, a refusal is a definite answer, so a failed re-read does not leave the
    // submit in doubt. The status is "failed" and the second attempt may be sent, giving two
    // sends.
    row("refused, re-read fails", "", "business", "fails", "failed", "failed", refused, 1, "success", 2);
    row("forbidden, a source gone", "", "forbidden", "invalidated", "failed", "blocked",
        QStringLiteral("没有权限访问此资源"), 1, "blocked", 1);
    // From here on the failure is reported without a re-read. The "linked" records would have
    // turned the result into reconciledAsSubmitted had they been fetched, so the expected "failed"
    // and the 0 reloads confirm each other.
    row("server error", "", "server", "linked", "failed", "failed", QStringLiteral("服务器异常，请稍后重试"),
        0, "success", 2);
    row("certificate refused", "", "certificate", "linked", "failed", "failed",
        QStringLiteral("证书验证失败"), 0, "success", 2);
    row("cancelled", "", "cancelled", "linked", "failed", "failed", QStringLiteral("请求已取消"), 0,
        "success", 2);
    row("not an ApiException", "", "state", "linked", "failed", "failed",
        QStringLiteral("加载失败，请稍后重试"), 0, "success", 2);
}

void TestWorkerReportGeneration::submitOutcomes()
{
    QFETCH(QString, edit);
    QFETCH(QString, failure);
    QFETCH(QString, reread);
    ReportWorld world;
    world.gateway->preview.value = previewOf(QStringLiteral("11"), QStringLiteral("2026-05-06"));
    if (edit != QLatin1String("noPreview")) {
        QCOMPARE(awaitOutcome(world.generation.loadPreview(chosenRecords())).value,
                 std::optional<bool>(true));
    }
    // Taken from the gateway rather than the controller, so the "noPreview" row still has a
    // complete report to submit and fails for the missing preview alone.
    WorkerManagementLaborReport report = world.gateway->preview.value;
    if (edit == QLatin1String("remark")) {
        // Remark, scene and an item's salary (350.00 to 400.00) may all be edited after the
        // preview without making it stale. The rule version may not: the next branch sets 4
        // against the previewed 3 and the submit is refused.
        report = report.copyWith(report.items, QStringLiteral("加班两小时"), QStringLiteral("rush_work"));
        report.items.front().salaryAmount = QStringLiteral("400.00");
    } else if (edit == QLatin1String("version")) {
        report.calculationRuleVersion = 4;
    } else if (edit == QLatin1String("noItems")) {
        report.items.clear();
    }
    if (failure == QLatin1String("timeout")) {
        world.gateway->submit.failure = transportFailure(TransportErrorKind::ReceiveTimeout);
    } else if (failure == QLatin1String("connection")) {
        world.gateway->submit.failure = transportFailure(TransportErrorKind::ConnectionError);
    } else if (failure == QLatin1String("business")) {
        // Built directly, with no value for the second argument and 500 as the third, so it is
        // handled as a refusal. The "server" failure below carries 500 as the transport status
        // instead, and there no re-read follows.
        world.gateway->submit.failure = std::make_exception_ptr(
            ApiException(QStringLiteral("打卡记录已生成用工核算"), std::nullopt, 500));
    } else if (failure == QLatin1String("forbidden")) {
        world.gateway->submit.failure = transportFailure(TransportErrorKind::BadResponse, 403);
    } else if (failure == QLatin1String("server")) {
        world.gateway->submit.failure = transportFailure(TransportErrorKind::BadResponse, 500);
    } else if (failure == QLatin1String("certificate")) {
        world.gateway->submit.failure = transportFailure(TransportErrorKind::BadCertificate);
    } else if (failure == QLatin1String("cancelled")) {
        world.gateway->submit.failure = transportFailure(TransportErrorKind::Cancelled);
    } else if (failure == QLatin1String("state")) {
        world.gateway->submit.failure = std::make_exception_ptr(StateError(QStringLiteral("已停止")));
    }
    // The records the reload returns, starting from the same pair as the preview. "linked" gives
    // both a bill number and a pending status, "halfLinked" does so for A alone, and other values
    // leave the pair as it was unless the branches below change it.
    QList<WorkerManagementAttendance> records = chosenRecords();
    for (WorkerManagementAttendance &record : records) {
        record.attendanceId = record.attendanceId.trimmed();
        if (reread == QLatin1String("linked") ||
            (reread == QLatin1String("halfLinked") && record.attendanceId == "A")) {
            record.reportBillNo = QStringLiteral("YGHS20260506101");
            record.reportStatus = QStringLiteral("approval_pending");
            record.canGenerateReport = false;
        }
    }
    if (reread == QLatin1String("invalidated")) {
        records[1].reportStatus = QStringLiteral("voided");
    } else if (reread == QLatin1String("offPage")) {
        records.clear();
    }

    const auto outcome = awaitOutcome(
        world.generation.submit(report, world.reloadGiving(records, reread == QLatin1String("fails"))));

    // The value is missing if the submit ended without returning an outcome, so this has to pass
    // before it is dereferenced below.
    QVERIFY(outcome.value);
    QTEST(outcomeName(*outcome.value), "outcome");
    QTEST(submitStatusName(world.generation.submitStatus()), "status");
    QTEST(world.generation.submitError() ? world.generation.submitError()->message : QString(), "error");
    // Has to be read before the second submit, whose callback adds to the same counter.
    QTEST(world.reloads, "reloads");

    // What a second submit of the same preview does.
    world.gateway->submit.failure = nullptr;
    // With the failure cleared, the gateway would now accept a report, so a "blocked" or "failed"
    // result comes from the controller. This reload does not fail either, even in the rows whose
    // first one did.
    const auto again = awaitOutcome(world.generation.submit(report, world.reloadGiving(records)));
    QVERIFY(again.value);
    QTEST(outcomeName(*again.value), "again");
    QTEST(world.gateway->callCount(QStringLiteral("submit")), "sends");
    // Rows refused before sending have written nothing, so there is no first write to look at.
    if (world.gateway->callCount(QStringLiteral("submit")) > 0) {
        // The preview's records are sent, not the rows' own ids.
        QCOMPARE(world.gateway->writes.front()["attendanceIds"], Json::array({"A", "B"}));
    }
}

// Holds the gateway's answer to keep a submit in flight, then tries a second one. The second
// returns "blocked" without reaching the gateway and without disturbing the first, which still
// ends in success.
void TestWorkerReportGeneration::submitWhileSubmittingIsBlocked()
{
    ReportWorld world;
    world.gateway->preview.value = previewOf(QStringLiteral("11"), QStringLiteral("2026-05-06"));
    QVERIFY(awaitOutcome(world.generation.loadPreview(chosenRecords())).value);
    world.gateway->submit.hold = true;
    auto firstOutcome = std::make_shared<Outcome<WorkerManagementReportSubmitOutcome>>();
    QCoro::Task<void> first = recordOutcome(
        world.generation.submit(world.gateway->preview.value, world.reloadGiving({})), firstOutcome);
    // The task has already run up to the held reply, so the status can be checked without turning
    // the event loop.
    QCOMPARE(world.generation.submitStatus(), WorkerManagementReportSubmitStatus::submitting);
    const auto second =
        awaitOutcome(world.generation.submit(world.gateway->preview.value, world.reloadGiving({})));
    QCOMPARE(second.value, std::optional<WorkerManagementReportSubmitOutcome>(
                               WorkerManagementReportSubmitOutcome::blocked));
    QCOMPARE(world.gateway->callCount(QStringLiteral("submit")), 1);
    world.gateway->submit.held.front().setValue({});
    QVERIFY(waitForTask(first));
    QCOMPARE(firstOutcome->value, std::optional<WorkerManagementReportSubmitOutcome>(
                                      WorkerManagementReportSubmitOutcome::success));
    // A new preview starts a new life.
    QVERIFY(awaitOutcome(world.generation.loadPreview(chosenRecords())).value);
    QCOMPARE(world.generation.submitStatus(), WorkerManagementReportSubmitStatus::idle);
}

// Whether the service stored the report is the only difference between the rows. The client loses
// the answer in both and has to reach its result from the attendance list alone.
void TestWorkerReportGeneration::uncertainSubmitAgainstTheServiceIsReconciled_data()
{
    QTest::addColumn<bool>("commits");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("reports");
    QTest::newRow("made, answer lost") << true << "reconciledAsSubmitted" << 1;
    QTest::newRow("never reached the service") << false << "reconciliationRequired" << 0;
}

// Plays the uncertain submit through the real repository, with the reload going through the
// attendance list as it does on the page. What the list shows after the refresh decides between
// reconciledAsSubmitted and reconciliationRequired.
void TestWorkerReportGeneration::uncertainSubmitAgainstTheServiceIsReconciled()
{
    QFETCH(bool, commits);
    WorkerServiceWorld service;
    QVERIFY(service.signedIn);
    const auto repository = service.repository();
    DesktopWorkerAttendanceController list(new WorkerManagementAttendanceController(repository), repository);
    DesktopWorkerAttendanceFilter filter;
    filter.projectId = QStringLiteral("11");
    filter.beginDate = QStringLiteral("2026-05-06 00:00:00");
    // The range spans the whole day the records belong to. The reload uses this same filter, so
    // both records have to stay within it for the submit to be reconciled.
    filter.endDate = QStringLiteral("2026-05-06 23:59:59");
    QVERIFY(awaitOutcome(list.applyFilter(filter)).done);
    QCOMPARE(list.attendances().size(), 2);
    for (const DesktopWorkerAttendance &row : list.attendances()) {
        list.toggleSelection(row);
    }
    QCOMPARE(list.selectedIds(), QStringList({"501", "502"}));
    QList<WorkerManagementAttendance> chosen;
    for (const DesktopWorkerAttendance &row : list.selectedAttendances()) {
        chosen.append(row.toRoot());
    }

    Generation generation(repository, repository);
    // The preview has to load before the fault is set up; submit is then given this controller's
    // own preview data.
    QVERIFY(awaitOutcome(generation.loadPreview(chosen)).value.value_or(false));
    service.fixture.service.fault("POST", "/erp/worker/attendance/report-submit",
                                  (commits ? Fault::commitThenDrop() : Fault::drop()).persistent());
    // Held as a QPointer and copied into the callback, so that a re-read would come back empty,
    // rather than touch a destroyed list, if the list went away first.
    QPointer<DesktopWorkerAttendanceController> guarded(&list);
    Generation::Reload reload = [guarded] { return reloadAttendance(guarded); };

    const auto outcome =
        awaitOutcome(generation.submit(*generation.preview().data, reload), std::chrono::seconds(30));

    QVERIFY(outcome.value);
    QTEST(outcomeName(*outcome.value), "outcome");
    QTEST(int(service.routes->seed().reports.size()), "reports");
    // The client sent the report once and the transport never sends a write again, whatever became of
    // its connection.
    const std::size_t sent =
        service.fixture.service.requestCount("POST", "/erp/worker/attendance/report-submit");
    // The count above has to be read before the requests are cleared. With the faults gone as
    // well, a second submit would get through if it were sent, so the zero below shows that the
    // controller held it back.
    service.fixture.service.clearFaults();
    service.fixture.service.clearRequests();
    const auto again = awaitOutcome(generation.submit(*generation.preview().data, reload));
    QCOMPARE(again.value, std::optional<WorkerManagementReportSubmitOutcome>(
                              WorkerManagementReportSubmitOutcome::blocked));
    QCOMPARE(service.fixture.service.requestCount("POST", "/erp/worker/attendance/report-submit"),
             std::size_t(0));
    QCOMPARE(sent, std::size_t(1));
}

// Drives the desktop wrapper: one load fetches the preview, the dictionaries and the projects, a
// failed retry replaces the preview with an error, and disposal reaches the wrapped controller.
void TestWorkerReportGeneration::desktopControllerLoadsTogether()
{
    auto gateway = std::make_shared<FakeWorkerGateway>();
    gateway->preview.value = previewOf(QStringLiteral("11"), QStringLiteral("2026-05-06"));
    gateway->dict.value = {
        WorkerManagementDictOption{QStringLiteral("daily_work"), QStringLiteral("日常用工"), 1}};
    auto *desktop = new DesktopWorkerReportGenerationController(new Generation(gateway, gateway));
    int notifications = 0;
    connect(desktop, &ChangeNotifier::changed, this, [&notifications] { ++notifications; });

    QVERIFY(awaitOutcome(desktop->load(chosenRecords())).done);
    // One preview, four dictionaries and one project list make six calls.
    QCOMPARE(gateway->calls.size(), 6);
    QVERIFY(desktop->preview());
    QCOMPARE(desktop->sceneTypes().size(), 1);
    // The fake's project list was left unset in this test, so even the previewed project has no
    // option. This is not an error and does not keep the preview from showing.
    QCOMPARE(desktop->projectOptionFor(QStringLiteral("11")), std::nullopt);
    QVERIFY(!desktop->isSubmitting());
    QVERIFY(notifications > 0);

    gateway->preview.failure =
        std::make_exception_ptr(ApiException(QStringLiteral("获取用工核算预览失败"), std::nullopt, 500));
    QCOMPARE(awaitOutcome(desktop->retry(chosenRecords())).value, std::optional<bool>(false));
    QCOMPARE(desktop->previewErrorMessage(), std::optional<QString>(QStringLiteral("获取用工核算预览失败")));
    // A failed retry drops the earlier preview, whereas a failed reload of the options keeps the
    // earlier lists.
    QCOMPARE(desktop->preview(), std::nullopt);
    // Disposal is a separate step before the delete, so the wrapped controller can still be asked
    // whether it was disposed too.
    desktop->dispose();
    QVERIFY(desktop->generation()->isDisposed());
    delete desktop;
}

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class, for the Q_OBJECT code to be defined.
APP_TEST_GUILESS_MAIN(TestWorkerReportGeneration)

#include "test_worker_report_generation.moc"
