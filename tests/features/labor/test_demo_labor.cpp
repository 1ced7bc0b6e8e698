#include "core/decimal.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/models/approval_detail_entry.h"
#include "features/approvals/todo/models/approval_resubmit_target.h"
#include "features/labor/desktop_labor_accounting_controller.h"
#include "features/labor/labor_accounting_controller.h"
#include "features/labor/labor_repository.h"
#include "features/labor/production_report_vo.h"

#include "support/demo_tenant_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <algorithm>

// The demo service gives the factory tenant the labour form's choices and a report returned to its
// applicant, and serves the reports the approvals of both tenants name, with figures that add up.
class TestDemoLabor final : public QObject
{
    Q_OBJECT

private slots:
    void theFormHasItsChoices();
    void theReportsTheApprovalsNameAddUp_data();
    void theReportsTheApprovalsNameAddUp();
    void theReturnedReportOpensForResubmission();
};

namespace {

Decimal demoLaborAmount(const QString &text)
{
    return Decimal::parsePlain(text).value_or(Decimal(-1));
}

} // namespace

void TestDemoLabor::theFormHasItsChoices()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    DesktopLaborAccountingController form(
        new LaborAccountingController(std::make_shared<LaborRepository>(*world.fixture.client)));
    QVERIFY(awaitOutcome(form.loadOptions()).done);
    QVERIFY2(!form.optionsError(), qPrintable(form.optionsError().value_or(QString())));
    QStringList scenes;
    for (const DesktopLaborOption &scene : form.scenes()) {
        scenes.append(scene.value);
    }
    QVERIFY(scenes.contains(QStringLiteral("worker_clock")));
    QVERIFY(form.workTypes().size() >= 4);
    QVERIFY(form.employmentTypes().size() >= 2);
    QVERIFY(form.skillLevels().size() >= 3);
    QVERIFY(form.projects().size() >= 20);
    // The picker's projects carry what the form shows of them.
    const DesktopLaborProject first = form.projects().front();
    QVERIFY(!first.clientName.isEmpty());
    QVERIFY(!first.projectManagerName.isEmpty());
    QVERIFY(first.establishDate && !first.establishDate->isEmpty());
    QVERIFY(first.entryDate);
    const auto found = awaitOutcome(form.loadProjectPage(QStringLiteral("项目 1004"), 50));
    QVERIFY2(found.value, qPrintable(failureOf(found.error)));
    QCOMPARE(found.value->size(), 1);
    QCOMPARE(found.value->front().projectId, QStringLiteral("1004"));
}

void TestDemoLabor::theReportsTheApprovalsNameAddUp_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("reportId");
    QTest::addColumn<QString>("total");
    QTest::newRow("factory, finished") << false << "6801"
                                       << "1560.00";
    QTest::newRow("factory, returned") << false << "6802"
                                       << "1065.50";
    QTest::newRow("av, finished") << true << "8701"
                                  << "880.00";
}

void TestDemoLabor::theReportsTheApprovalsNameAddUp()
{
    QFETCH(bool, av);
    QFETCH(QString, reportId);
    QFETCH(QString, total);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const TodoApi api = TodoApi::of(*world.fixture.client, world.fixture.scope());
    const auto read = awaitOutcome(api.getProductionReport(reportId));
    QVERIFY2(read.value, qPrintable(failureOf(read.error)));
    const ProductionReportVo report = ProductionReportVo::fromJson(*read.value);
    QCOMPARE(report.reportId, reportId);
    QCOMPARE(report.totalSalaryAmount, total);
    QVERIFY(!report.items.isEmpty());
    // Each line's amount is its calculation's, and the lines add up to the report's total.
    DesktopLaborAccountingController form(
        new LaborAccountingController(std::make_shared<LaborRepository>(*world.fixture.client)));
    Decimal sum;
    for (const ProductionReportItem &item : report.items) {
        const QString amount =
            form.calculate(item.normalShiftCount, item.overtimeHours, item.normalUnitPrice).amountText;
        QCOMPARE(item.salaryAmount, amount);
        const QString overtimeShifts =
            form.calculate(item.normalShiftCount, item.overtimeHours, item.normalUnitPrice)
                .overtimeShiftCountText;
        QCOMPARE(Decimal::parse(item.overtimeShiftCount), Decimal::parse(overtimeShifts));
        sum += demoLaborAmount(amount);
    }
    QCOMPARE(demoLaborAmount(report.totalSalaryAmount), sum);
    if (av) {
        const auto stored =
            awaitOutcome(world.operations().get(QStringLiteral("/av/production/report/8701"), {}));
        QVERIFY2(stored.value, qPrintable(failureOf(stored.error)));
        QVERIFY(LaborReportSubmitBo::fromJson(stored.value->data, true).calculationRule);
    }
}

void TestDemoLabor::theReturnedReportOpensForResubmission()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    const TodoApi api = TodoApi::of(*world.fixture.client, world.fixture.scope());
    const auto mine = awaitOutcome(api.pageByCurrent({}, 1, 50));
    QVERIFY2(mine.value, qPrintable(failureMessage(mine.error)));
    const auto returned =
        std::find_if(mine.value->items.begin(), mine.value->items.end(),
                     [](const ApprovalTask &task) { return task.businessId == QStringLiteral("6802"); });
    QVERIFY(returned != mine.value->items.end());
    const ApprovalDetailEntry entry = ApprovalDetailEntry::fromTask(*returned);
    QCOMPARE(entry.appBusinessType(), AppBusinessType::productionReport);
    QCOMPARE(entry.flowStatus(), std::optional<QString>(QStringLiteral("back")));
    const std::optional<QString> route =
        ApprovalResubmitTargetRegistry::routeFor(AppBusinessType::productionReport, {});
    QCOMPARE(route, std::optional<QString>(QStringLiteral("/labor/accounting")));
    QVERIFY(
        DesktopApprovalDetailController::supportsResubmitTarget(route, ManagementBusinessDomain::factory));
    const auto task = awaitOutcome(api.getTaskDetail(QStringLiteral("1861100000000006802")));
    QVERIFY2(task.value, qPrintable(failureMessage(task.error)));
    QVERIFY(task.value->resubmitTask);

    // The form loads it for editing, and a resubmitted edit is stored with the service's figures.
    DesktopLaborAccountingController form(
        new LaborAccountingController(std::make_shared<LaborRepository>(*world.fixture.client)));
    QVERIFY(awaitOutcome(form.loadOptions(true)).done);
    const auto stored = awaitOutcome(form.loadForEdit(QStringLiteral("6802")));
    QVERIFY2(stored.value, qPrintable(failureOf(stored.error)));
    QCOMPARE(stored.value->approveStatus, std::optional<QString>(QStringLiteral("rejected")));
    const DesktopLaborStoredForm shown = form.storedForm(*stored.value);
    QCOMPARE(shown.project.projectId, QStringLiteral("1004"));
    QCOMPARE(shown.rows.size(), 2);
    QCOMPARE(shown.rows.front().workType->label, QStringLiteral("焊工"));
    QList<DesktopLaborLine> lines;
    for (const DesktopLaborFormRow &row : shown.rows) {
        lines.append(row.line());
    }
    lines[0].overtimeHours = QStringLiteral("3");
    const DesktopLaborAccountingDraft draft =
        form.buildDraft(*shown.workDate, lines, *stored.value, shown.project, shown.remark, *shown.scene);
    const auto saved = awaitOutcome(form.updateForResubmit(draft));
    QVERIFY2(saved.done && !saved.error, qPrintable(failureOf(saved.error)));
    const auto reread = awaitOutcome(api.getProductionReport(QStringLiteral("6802")));
    QVERIFY2(reread.value, qPrintable(failureOf(reread.error)));
    // 王磊: 1.5 shifts at 350 (525.00), 陈静 unchanged (600.00).
    QCOMPARE(ProductionReportVo::fromJson(*reread.value).totalSalaryAmount, QStringLiteral("1125.00"));
}

APP_TEST_GUILESS_MAIN(TestDemoLabor)
#include "test_demo_labor.moc"
