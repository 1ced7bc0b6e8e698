/*
 * Checks that a main screen shell opens the real menu page for its destination and that the page's
 * inputs follow the user's permissions. Each data row gives a permission list and the expected
 * four-part signature. The test builds a shell from that list, takes the feature from the shell's
 * state, opens the tab and then reads the inputs the feature hands to the page. Features have to
 * be registered before the first shell is built, so that happens once for the whole run.
 */
#include "features/desktop_features.h"
#include "features/system_config/menus/pages/desktop_system_menu_page.h"
#include "features/system_config/shell/desktop_system_config_shell_feature.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/navigation/desktop_workspace_controller.h"

#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

struct SystemMenuShell : FeatureShell
{
    explicit SystemMenuShell(const QStringList &permissions)
        : FeatureShell(false, permissions, {DesktopSystemConfigShellFeature::menusCode})
    {}

    // Looked up in the shell's own state, so the inputs and controller compared below belong to
    // the window under test.
    DesktopSystemConfigShellFeature *feature() const
    {
        return w.state()->feature<DesktopSystemConfigShellFeature>();
    }
};

} // namespace

// Menu management in a main screen: the destination in place of its placeholder, padded, with the four
// answers of the menu rights, busy under its code.
class TestDesktopSystemMenuShell final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void destinationBuildsThePage_data();
    void destinationBuildsThePage();
};

void TestDesktopSystemMenuShell::initTestCase()
{
    // QtTest calls initTestCase once, ahead of every data row.
    registerDesktopFeatures();
}

void TestDesktopSystemMenuShell::destinationBuildsThePage_data()
{
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QString>("signature");
    // The wildcard turns all four answers on. In the rows below, the first answer stays true with
    // the list right and the last one follows the remove right.
    QTest::newRow("everything") << QStringList{QStringLiteral("*:*:*")} << "true,true,true,true";
    QTest::newRow("list only") << QStringList{QStringLiteral("system:menu:list")} << "true,false,false,false";
    QTest::newRow("list and remove") << QStringList{QStringLiteral("system:menu:list"),
                                                    QStringLiteral("system:menu:remove")}
                                     << "true,false,false,true";
}

void TestDesktopSystemMenuShell::destinationBuildsThePage()
{
    QFETCH(QStringList, permissions);
    QFETCH(QString, signature);
    SystemMenuShell s(permissions);
    DesktopSystemConfigShellFeature *feature = s.feature();
    // QVERIFY returns from the test on failure, so a null feature is never dereferenced further
    // down.
    QVERIFY(feature);
    s.openTab(DesktopSystemConfigShellFeature::menusCode);
    auto *page = s.pageAt<DesktopSystemMenuPage>(DesktopSystemConfigShellFeature::menusCode);
    QVERIFY(page);
    QVERIFY(!DesktopDestinationPages::isUnpadded(DesktopDestination::systemMenus));
    const DesktopSystemMenuPageInputs inputs = feature->menusPageInputs();
    QCOMPARE(inputs.signature, signature);
    QCOMPARE(inputs.controller, feature->menus());
    QVERIFY(page->can(SystemMenuAction::read));
    // The callback is called directly, without a request, and must mark and then clear the
    // workspace under the same code that opened the tab.
    inputs.onBusyChanged(true);
    QVERIFY(s.w.state()->workspace()->isBusy(DesktopSystemConfigShellFeature::menusCode));
    inputs.onBusyChanged(false);
    QVERIFY(!s.w.state()->workspace()->isBusy(DesktopSystemConfigShellFeature::menusCode));
}

APP_TEST_MAIN(TestDesktopSystemMenuShell)
#include "test_desktop_system_menu_shell.moc"
