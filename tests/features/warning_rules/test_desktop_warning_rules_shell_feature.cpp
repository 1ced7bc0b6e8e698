/*
 * Checks how the warning configuration is wired into a main screen: its destination entry, the
 * rights its controller derives from the user's permissions, and its reaction to closing tabs and
 * changed access. The features are registered once at the start, and after that each test builds a
 * shell with its own permissions and domain. The shell's client is offline, so reads end in an
 * error and the tests look at state and notifications instead of loaded rules. Tests that count
 * notifications first let the initial read end, since it reports changes too.
 */
#include "features/desktop_features.h"
#include "features/warning_rules/desktop_warning_rule_controller.h"
#include "features/warning_rules/pages/desktop_warning_rule_page.h"
#include "features/warning_rules/shell/desktop_warning_rules_shell_feature.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_workspace_host.h"
#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Used both as the key of the tab and as the domain code that the feature must report in a factory
// shell.
const QString warningTab = QStringLiteral("warning_configuration");

struct WarningRulesShell : FeatureShell
{
    // inAv picks the domain together with the one page code handed to the shell, so the two cannot
    // disagree. The default permission is the wildcard that grants everything.
    explicit WarningRulesShell(const QStringList &permissions = {QStringLiteral("*:*:*")}, bool inAv = false)
        : FeatureShell(
              inAv, permissions,
              {inAv ? QStringLiteral("av_warning_configuration") : QStringLiteral("warning_configuration")})
    {}

    DesktopWarningRulesShellFeature *feature() const
    {
        return w.state()->feature<DesktopWarningRulesShellFeature>();
    }
};

} // namespace

// The warning configuration in a main screen: its controller under the feature's rights, its page on
// an unpadded protected tab, and the reaction to changed access.
class TestDesktopWarningRulesShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theDestinationIsTheFeatures();
    void rightsFollowTheCatalog_data();
    void rightsFollowTheCatalog();
    void pageOnItsTab();
    void avShellUsesTheAvCode();
    void lostAccessReachesTheControllerAndThePage();
};

// QtTest calls this once before the first test, so the features are registered before any lookup
// or shell below asks for them.
void TestDesktopWarningRulesShellFeature::initTestCase()
{
    registerDesktopFeatures();
}

void TestDesktopWarningRulesShellFeature::theDestinationIsTheFeatures()
{
    const DesktopDestinationPageFactory *factory =
        DesktopDestinationPages::find(DesktopDestination::warningConfiguration);
    QVERIFY(factory && factory->create);
    QVERIFY(DesktopDestinationPages::isUnpadded(DesktopDestination::warningConfiguration));
    QVERIFY(isProtectedWorkspace(DesktopDestination::warningConfiguration));
    // A factory shell whose user may enter the av page shows the fallback view.
    QVERIFY(DesktopDestinationPages::isDomainMismatch(
        DesktopDestination::warningConfiguration, false,
        [](const QString &code) { return code == QStringLiteral("av_warning_configuration"); }));
    // In an av shell the page is never a mismatch here, even for a user who may enter every page.
    QVERIFY(!DesktopDestinationPages::isDomainMismatch(DesktopDestination::warningConfiguration, true,
                                                       [](const QString &) { return true; }));
}

// Reading hangs on the list permission and editing on the edit permission: list alone gives true
// and false, while a permission of another feature gives neither.
void TestDesktopWarningRulesShellFeature::rightsFollowTheCatalog_data()
{
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("canRead");
    QTest::addColumn<bool>("canEdit");
    QTest::newRow("all") << QStringList{"*:*:*"} << true << true;
    QTest::newRow("list only") << QStringList{"erp:warningRule:list"} << true << false;
    QTest::newRow("list and edit") << QStringList{"erp:warningRule:list", "erp:warningRule:edit"} << true
                                   << true;
    QTest::newRow("another feature") << QStringList{"erp:project:list"} << false << false;
}

void TestDesktopWarningRulesShellFeature::rightsFollowTheCatalog()
{
    QFETCH(QStringList, permissions);
    QFETCH(bool, canRead);
    QFETCH(bool, canEdit);
    WarningRulesShell s(permissions);
    DesktopWarningRulesShellFeature *feature = s.feature();
    QVERIFY(feature);
    QCOMPARE(feature->domainCode(), warningTab);
    QCOMPARE(feature->controller()->canRead(), canRead);
    QCOMPARE(feature->controller()->canEdit(), canEdit);
}

void TestDesktopWarningRulesShellFeature::pageOnItsTab()
{
    WarningRulesShell s;
    s.openTab(warningTab);
    auto *page = s.pageAt<DesktopWarningRulePage>(warningTab);
    QVERIFY(page);
    // The reads fail at once against the shell's offline client: the tab shows the failure with its
    // retry, and the controller outlives the page.
    QVERIFY(waitUntil([&] { return bool(s.feature()->controller()->tenantState().error); }));
    // A QPointer turns null when its object is deleted, so the last check of this test can tell
    // whether the controller is still alive.
    QPointer<DesktopWarningRuleController> controller = s.feature()->controller();
    // Counting starts after the read has failed; otherwise the read's own changes would be counted
    // too.
    int notified = 0;
    QObject::connect(controller, &ChangeNotifier::changed, [&notified] { ++notified; });
    // Other tabs closing leave the rules alone; the warning tab's closing discards its edits.
    s.feature()->beforeTabsClose({QStringLiteral("base_ratio")});
    QCOMPARE(notified, 0);
    // The hook is called directly with two tabs in one list. The rules must react once, for their
    // own tab, whatever else closes with it.
    s.feature()->beforeTabsClose({QStringLiteral("base_ratio"), warningTab});
    QCOMPARE(notified, 1);
    QVERIFY(controller);
}

// With the same wildcard permission, only the domain differs from the other shells, so the
// different code must come from it.
void TestDesktopWarningRulesShellFeature::avShellUsesTheAvCode()
{
    WarningRulesShell s({QStringLiteral("*:*:*")}, true);
    QVERIFY(s.feature());
    QCOMPARE(s.feature()->domainCode(), QStringLiteral("av_warning_configuration"));
    QVERIFY(s.feature()->controller()->canRead());
}

void TestDesktopWarningRulesShellFeature::lostAccessReachesTheControllerAndThePage()
{
    WarningRulesShell s;
    s.openTab(warningTab);
    DesktopWarningRuleController *controller = s.feature()->controller();
    // Lets the read end first, so that notifications counted below come from the change of access.
    QVERIFY(waitUntil([&] { return !controller->tenantState().loading; }));
    int notified = 0;
    QObject::connect(controller, &ChangeNotifier::changed, [&notified] { ++notified; });
    // Leaves the user with a page of another feature only, which takes the read right away while
    // the tab is open.
    s.w.grant({QStringLiteral("base_ratio")});
    ShellPageWorld::settle();
    QVERIFY(!controller->canRead());
    // Any number above zero will do, since one change of access may notify more than once.
    QVERIFY(notified > 0);
    // The state must not keep an error from reads made under the old access.
    QVERIFY(!controller->tenantState().error);
}

APP_TEST_MAIN(TestDesktopWarningRulesShellFeature)
#include "test_desktop_warning_rules_shell_feature.moc"
