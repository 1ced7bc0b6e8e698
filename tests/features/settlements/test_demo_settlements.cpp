#include "core/errors.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/settlements/av_project_settlement_repository.h"
#include "features/settlements/project_settlement_repository.h"

#include "support/demo_tenant_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// The demo service gives each tenant projects to settle with their figures and cost lines, the
// ratios its ratio page keeps, users, and a returned settlement with its evidence files; the
// settlements the approvals show are read as the approvals hold them.
class TestDemoSettlements final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantHasItsForm_data();
    void eachTenantHasItsForm();
    void theApprovalsSettlementsAreReadUnchanged_data();
    void theApprovalsSettlementsAreReadUnchanged();
    void aNewRatioReachesTheForm();
};

namespace {

const QStringList demoCodes{QStringLiteral("project_payment"),    QStringLiteral("admin_payment"),
                            QStringLiteral("production_report"),  QStringLiteral("material_issue"),
                            QStringLiteral("inventory_ledger"),   QStringLiteral("performance_bonus"),
                            QStringLiteral("project_cost_entry"), QStringLiteral("allocated_expense")};

struct DemoWorld : DemoTenantWorld
{
    using DemoTenantWorld::DemoTenantWorld;

    std::shared_ptr<ProjectSettlementGateway> form() const
    {
        if (av) {
            auto session =
                AvFormTransportSession::over(std::make_shared<ApiClientAvFormRequester>(*fixture.client),
                                             *fixture.scope(), fixture.registry);
            auto transport = std::make_shared<AvProjectFormTransport>(session, [] { return true; });
            const SettlementCapability capability =
                SettlementCapability::from(ErpCapabilitySet(demoCodes), true);
            return std::make_shared<AvProjectSettlementRepository>(transport,
                                                                   [capability] { return capability; });
        }
        return std::make_shared<ProjectSettlementRepository>(*fixture.client);
    }
};

} // namespace

void TestDemoSettlements::eachTenantHasItsForm_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("stored");
    QTest::newRow("factory") << false << QStringLiteral("7301");
    QTest::newRow("av") << true << QStringLiteral("8611");
}

void TestDemoSettlements::eachTenantHasItsForm()
{
    QFETCH(bool, av);
    QFETCH(QString, stored);

    DemoWorld world(av);
    QVERIFY(world.signedIn);
    auto form = world.form();
    const auto projects = awaitOutcome(form->getProjectOptions());
    QVERIFY2(!projects.error, qPrintable(failureMessage(projects.error)));
    // The project with a settlement already is not offered again.
    QCOMPARE(projects.value->size(), 7);
    const SettlementProjectVo project = projects.value->front();
    const auto detail = awaitOutcome(form->getProjectDetail(project.projectId));
    QVERIFY2(!detail.error, qPrintable(failureMessage(detail.error)));
    QVERIFY(detail.value->laborCost > Decimal());
    const auto lines = awaitOutcome(form->getCostDetail(project.projectId, QStringLiteral("labor")));
    QCOMPARE(lines.value->size(), 1);
    QCOMPARE(lines.value->front().amount, detail.value->laborCost);

    const auto bonus = awaitOutcome(form->getBonusRateOptions());
    QVERIFY2(!bonus.error, qPrintable(failureMessage(bonus.error)));
    QCOMPARE(bonus.value->size(), 2);
    const auto allocated = awaitOutcome(form->getAllocatedExpenseRateOptions());
    QCOMPARE(allocated.value->size(), 2);
    const auto users = awaitOutcome(form->getUserOptions());
    QVERIFY2(!users.error, qPrintable(failureMessage(users.error)));
    QVERIFY(!users.value->isEmpty());

    const auto settlement = awaitOutcome(form->getSettlement(stored));
    QVERIFY2(!settlement.error, qPrintable(failureMessage(settlement.error)));
    QCOMPARE(settlement.value->approveStatus, std::optional<QString>(QStringLiteral("rejected")));
    const auto files = awaitOutcome(form->loadAttachments(*settlement.value->materialAttachmentUrl));
    QVERIFY2(!files.error, qPrintable(failureMessage(files.error)));
    QCOMPARE(files.value->size(), 2);

    // A new settlement is kept and read back.
    SettlementSubmitBo bo;
    bo.projectId = project.projectId;
    bo.finalReceivableAmount = Decimal::fromText(QStringLiteral("20000"));
    bo.settlementDate = QDate(2026, 12, 18);
    bo.otherCost = Decimal(100);
    bo.allocatedCost = Decimal(600);
    if (av) {
        QVERIFY(!awaitOutcome(form->getProjectDetail(project.projectId)).error);
    }
    const auto saved = awaitOutcome(form->submitSettlement(bo));
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    const auto after = awaitOutcome(form->getProjectOptions());
    QCOMPARE(after.value->size(), 6);
}

void TestDemoSettlements::theApprovalsSettlementsAreReadUnchanged_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("path");
    QTest::newRow("factory") << false << QStringLiteral("7201")
                             << QStringLiteral("/erp/project/settlement/7201");
    QTest::newRow("av") << true << QStringLiteral("8601") << QStringLiteral("/av/project/settlement/8601");
}

void TestDemoSettlements::theApprovalsSettlementsAreReadUnchanged()
{
    QFETCH(bool, av);
    QFETCH(QString, id);
    QFETCH(QString, path);

    DemoWorld world(av);
    const auto reply = awaitOutcome(world.operations().get(path, {}));
    QVERIFY2(!reply.error, qPrintable(failureMessage(reply.error)));
    QVERIFY(reply.value->success);
    QCOMPARE(QString::fromStdString(reply.value->data["settlementId"].get<std::string>()), id);
    QVERIFY(reply.value->data.contains("profitAmount"));
    QVERIFY(reply.value->data.contains("totalCostAmount"));
}

void TestDemoSettlements::aNewRatioReachesTheForm()
{
    DemoWorld world(false);
    const Json ratio{{"ratioCode", "PROJECT_BONUS_NEW"},
                     {"ratioName", "项目奖金比例"},
                     {"ratioValue", 0.12},
                     {"status", "enabled"}};
    const auto created = awaitOutcome(world.operations().post(QStringLiteral("/erp/base/ratio"), ratio));
    QVERIFY2(!created.error, qPrintable(failureMessage(created.error)));
    const auto bonus = awaitOutcome(world.form()->getBonusRateOptions());
    QCOMPARE(bonus.value->size(), 3);
    QCOMPARE(bonus.value->back().ratioValue.toString(), QStringLiteral("0.12"));
    // The other tenant's form does not see it.
    DemoWorld other(true);
    const auto avBonus = awaitOutcome(other.form()->getBonusRateOptions());
    QCOMPARE(avBonus.value->size(), 2);
}

APP_TEST_MAIN(TestDemoSettlements)
#include "test_demo_settlements.moc"
