#include "features/desktop_features.h"
#include "features/settlements/desktop_project_settlement_controller.h"
#include "features/settlements/project_settlement_controller.h"
#include "features/settlements/settlement_capability.h"
#include "features/settlements/shell/desktop_settlements_shell_feature.h"

#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// A shown main screen of the domain; the settlements own no menu entry yet.
struct SettlementShell : FeatureShell
{
    explicit SettlementShell(bool av)
        : FeatureShell(av, {QStringLiteral("*:*:*")}, {})
    {}

    DesktopSettlementsShellFeature *feature() const
    {
        return w.state()->feature<DesktopSettlementsShellFeature>();
    }
};

// Disposes and deletes a controller the feature handed out.
struct OwnedController
{
    explicit OwnedController(DesktopProjectSettlementController *controller)
        : value(controller)
    {}
    ~OwnedController()
    {
        if (value) {
            value->dispose();
            delete value;
        }
    }
    Q_DISABLE_COPY_MOVE(OwnedController)
    DesktopProjectSettlementController *value = nullptr;
};

} // namespace

// The settlements' objects in a main screen of either domain: which form controllers it hands out and
// what they are built over.
class TestDesktopSettlementsShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void factoryShellHandsOutNoAvController();
    void avShellGivesEachFormItsOwnController();
    void avControllerReadsTheShellsCapabilities();
    void disposedFeatureHandsOutNone();
};

void TestDesktopSettlementsShellFeature::initTestCase()
{
    registerDesktopFeatures();
}

void TestDesktopSettlementsShellFeature::factoryShellHandsOutNoAvController()
{
    SettlementShell shell(false);
    QVERIFY(shell.feature() != nullptr);
    QCOMPARE(shell.feature()->createAvSettlementController([] { return true; }), nullptr);
    QCOMPARE(shell.feature()->createAvSettlementEditController(), nullptr);
}

void TestDesktopSettlementsShellFeature::avShellGivesEachFormItsOwnController()
{
    SettlementShell shell(true);
    const OwnedController create(shell.feature()->createAvSettlementController([] { return true; }));
    const OwnedController other(shell.feature()->createAvSettlementController([] { return true; }));
    const OwnedController edit(shell.feature()->createAvSettlementEditController());
    QVERIFY(create.value && other.value && edit.value);
    QVERIFY(create.value != other.value);
    QVERIFY(create.value->delegate() && edit.value->delegate());
    QVERIFY(create.value->delegate() != other.value->delegate());
    QVERIFY(create.value->delegate()->isAv());
    QVERIFY(bool(create.value->attachmentUploader()));
}

void TestDesktopSettlementsShellFeature::avControllerReadsTheShellsCapabilities()
{
    SettlementShell shell(true);
    const OwnedController controller(shell.feature()->createAvSettlementController([] { return true; }));
    QVERIFY(controller.value);
    QVERIFY(controller.value->capability() == DesktopSettlementCapability{});
    auto task = controller.value->initialize();
    QVERIFY(waitForTask(task));
    const DesktopSettlementCapability expected = DesktopSettlementCapability::fromRoot(
        SettlementCapability::from(ErpCapabilitySet(ShellPageWorld::capabilities()), true));
    QVERIFY(expected.paymentAmount == DesktopSettlementCostMode::automatic);
    QVERIFY(controller.value->capability() == expected);
}

void TestDesktopSettlementsShellFeature::disposedFeatureHandsOutNone()
{
    SettlementShell shell(true);
    shell.feature()->dispose();
    QCOMPARE(shell.feature()->createAvSettlementController([] { return true; }), nullptr);
    QCOMPARE(shell.feature()->createAvSettlementEditController(), nullptr);
}

APP_TEST_MAIN(TestDesktopSettlementsShellFeature)
#include "test_desktop_settlements_shell_feature.moc"
