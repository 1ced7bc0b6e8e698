/*
 * Runs the system config feature inside a whole shell and checks what the shell and the feature
 * make of each other. Each test builds its own shell with chosen permission strings, usually opens
 * a tab by its code, then reads the page, its inputs or the controllers behind it. Feature
 * registration happens once, before the first shell is built. Tests on lost access first wait for
 * a controller to fill, then swap the permissions and let the shell settle, because an empty
 * controller would pass the later check without proving anything.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/desktop_features.h"
#include "features/system_config/desktop_system_config_controller.h"
#include "features/system_config/directory/pages/desktop_system_dictionary_page.h"
#include "features/system_config/directory/pages/desktop_system_directory_page.h"
#include "features/system_config/pages/desktop_system_config_page.h"
#include "features/system_config/shell/desktop_system_config_shell_feature.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_workspace_host.h"
#include "shell/navigation/desktop_workspace_controller.h"

#include "shell/main/feature_shell.h"
#include "support/base_data_access_flags.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using ConfigFeature = DesktopSystemConfigShellFeature;

struct SystemConfigShell : FeatureShell
{
    // The default is the wildcard right, so a test that passes nothing starts with full flags. The
    // codes cover the five tabs opened below; a test that opens another destination needs its code
    // here too.
    explicit SystemConfigShell(const QStringList &permissions = {QStringLiteral("*:*:*")})
        : FeatureShell(false, permissions,
                       {ConfigFeature::parametersCode, QStringLiteral("system_department_management"),
                        QStringLiteral("system_post_management"),
                        QStringLiteral("system_dictionary_management"),
                        QStringLiteral("system_notice_management")})
    {}

    // Looked up in the shell state on every call and not owned here, so the pointer must not be
    // used once the shell is gone.
    ConfigFeature *feature() const { return w.state()->feature<ConfigFeature>(); }
};

} // namespace

// The parameter settings in a main screen: the destination in place of its placeholder, padded, with
// the five rights of the feature, busy under its code, suspended when access goes, ended with the shell.
class TestDesktopSystemConfigShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void destinationBuildsThePage_data();
    void destinationBuildsThePage();
    void busyMarksTheTab();
    void losingAccessSuspendsTheController();
    void disposedWithTheShell();
    void directoryDestinationsBuildTheirPages_data();
    void directoryDestinationsBuildTheirPages();
    void directorySuspendedOnceItsReadGoes();
};

void TestDesktopSystemConfigShellFeature::initTestCase()
{
    // Qt Test calls this once before the first test function, so the features are registered by
    // the time any shell is constructed.
    registerDesktopFeatures();
}

void TestDesktopSystemConfigShellFeature::destinationBuildsThePage_data()
{
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QString>("flags");
    QTest::newRow("everything") << QStringList{QStringLiteral("*:*:*")} << "rcedx";
    QTest::newRow("list only") << QStringList{QStringLiteral("system:config:list")} << "r----";
    // Each right has a fixed position and a missing one leaves a dash: list gives r, remove gives
    // d and export gives x, so the two middle places stay empty.
    QTest::newRow("list and remove") << QStringList{QStringLiteral("system:config:list"),
                                                    QStringLiteral("system:config:remove"),
                                                    QStringLiteral("system:config:export")}
                                     << "r--dx";
}

void TestDesktopSystemConfigShellFeature::destinationBuildsThePage()
{
    QFETCH(QStringList, permissions);
    QFETCH(QString, flags);
    SystemConfigShell s(permissions);
    ConfigFeature *feature = s.feature();
    QVERIFY(feature);
    s.openTab(ConfigFeature::parametersCode);
    auto *page = s.pageAt<DesktopSystemConfigPage>(ConfigFeature::parametersCode);
    QVERIFY(page);
    QVERIFY(!DesktopDestinationPages::isUnpadded(DesktopDestination::systemConfig));
    // Both readings must agree, because no permission changes between opening the tab and this
    // check.
    QCOMPARE(baseDataFlagsOf(page->access()), flags);
    QCOMPARE(baseDataLiveFlagsOf(page->access()), flags);
    // The inputs must carry the feature's own controller and context. A second controller would
    // hold a separate state, and the feature could not suspend the one that the page shows.
    const DesktopSystemConfigPageInputs inputs = feature->parametersPageInputs();
    QCOMPARE(inputs.controller, feature->parameters());
    QCOMPARE(inputs.context, feature->parametersContext());
}

void TestDesktopSystemConfigShellFeature::busyMarksTheTab()
{
    SystemConfigShell s;
    s.openTab(ConfigFeature::parametersCode);
    auto *page = s.pageAt<DesktopSystemConfigPage>(ConfigFeature::parametersCode);
    // The callback is tested as well as the page, since the next line calls it directly.
    QVERIFY(page && page->busyReport());
    page->busyReport()(true);
    QVERIFY(s.w.state()->workspace()->isBusy(ConfigFeature::parametersCode));
    page->busyReport()(false);
    QVERIFY(!s.w.state()->workspace()->isBusy(ConfigFeature::parametersCode));
}

void TestDesktopSystemConfigShellFeature::losingAccessSuspendsTheController()
{
    SystemConfigShell s;
    ConfigFeature *feature = s.feature();
    s.openTab(ConfigFeature::parametersCode);
    // Without this wait the controller could still be empty from the start, and the check after
    // the permission change would prove nothing.
    QVERIFY(waitUntil([&] { return !feature->parameters()->isIdleAndEmpty(); }));
    // The spy starts after the wait, so it counts only the signals sent from here on.
    QSignalSpy notified(feature->parameters(), &ChangeNotifier::changed);
    // The new set holds a user right only, which takes the parameter list right away while the tab
    // is open.
    s.w.world.loadPermissions(s.w.scope, {QStringLiteral("system:user:list")});
    ShellPageWorld::settle();
    QVERIFY(feature->parameters()->isIdleAndEmpty());
    // How many signals a suspension sends is left open; the count is only kept to show that it
    // does not grow later.
    const int once = notified.count();
    QVERIFY(once >= 1);
    // The shell asks on every change; an emptied controller is not suspended again.
    s.w.state()->featureChanged();
    // Settling before the second count gives a late signal the chance to show up.
    ShellPageWorld::settle();
    QCOMPARE(notified.count(), once);
}

void TestDesktopSystemConfigShellFeature::disposedWithTheShell()
{
    // A QPointer turns null when its object is destroyed, so the deletion can be seen after the
    // block without touching freed memory.
    QPointer<DesktopSystemConfigController> controller;
    {
        SystemConfigShell s;
        controller = s.feature()->parameters();
        QVERIFY(controller);
        // Disposing marks the controller while the object still exists, which is why it can still
        // be asked. Its destruction comes with the end of the block.
        s.feature()->dispose();
        QVERIFY(controller->isDisposed());
    }
    QVERIFY(!controller);
}

void TestDesktopSystemConfigShellFeature::directoryDestinationsBuildTheirPages_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind");
    QTest::newRow("departments") << "system_department_management" << int(SystemDirectoryKind::departments);
    QTest::newRow("posts") << "system_post_management" << int(SystemDirectoryKind::posts);
    QTest::newRow("notices") << "system_notice_management" << int(SystemDirectoryKind::notices);
}

void TestDesktopSystemConfigShellFeature::directoryDestinationsBuildTheirPages()
{
    QFETCH(QString, code);
    QFETCH(int, kind);
    SystemConfigShell s({QStringLiteral("system:dept:list"), QStringLiteral("system:post:list"),
                         QStringLiteral("system:post:export"), QStringLiteral("system:notice:list"),
                         QStringLiteral("system:notice:add")});
    s.openTab(code);
    auto *page = s.pageAt<DesktopSystemDirectoryPage>(code);
    QVERIFY(page);
    QCOMPARE(int(page->kind()), kind);
    const DesktopSystemDirectoryPageInputs inputs =
        s.feature()->directoryPageInputs(SystemDirectoryKind(kind));
    QCOMPARE(inputs.controller, s.feature()->directory(SystemDirectoryKind(kind)));
    // The first place follows the list right, the second the add right and the fifth the export
    // right. Posts have list and export here, so they read true, three times false, true.
    const QMap<int, QString> signatures{
        {int(SystemDirectoryKind::departments), "true,false,false,false,false"},
        {int(SystemDirectoryKind::posts), "true,false,false,false,true"},
        {int(SystemDirectoryKind::notices), "true,true,false,false,false"}};
    QCOMPARE(inputs.signature, signatures.value(kind));
    // Both sides are reduced to a bool, so this compares presence: only departments get the scope
    // repository.
    QVERIFY(bool(inputs.departmentScopeRepository) ==
            (SystemDirectoryKind(kind) == SystemDirectoryKind::departments));
    inputs.onBusyChanged(true);
    QVERIFY(s.w.state()->workspace()->isBusy(code));
    inputs.onBusyChanged(false);
    QVERIFY(!s.w.state()->workspace()->isBusy(code));

    s.openTab(QStringLiteral("system_dictionary_management"));
    // No dictionary right was granted above, so a missing page is accepted. If there is one, its
    // types must come from the feature's own controller; the inputs are not asked for when the
    // page is null.
    QVERIFY(s.pageAt<DesktopSystemDictionaryPage>(QStringLiteral("system_dictionary_management")) ==
                nullptr ||
            s.feature()->dictionaryPageInputs().types ==
                s.feature()->directory(SystemDirectoryKind::dictionaryTypes));
}

void TestDesktopSystemConfigShellFeature::directorySuspendedOnceItsReadGoes()
{
    SystemConfigShell s;
    ConfigFeature *feature = s.feature();
    s.openTab(QStringLiteral("system_post_management"));
    DesktopSystemDirectoryController *posts = feature->directory(SystemDirectoryKind::posts);
    QVERIFY(waitUntil([&] { return !posts->isIdleAndEmpty(); }));
    s.w.world.loadPermissions(s.w.scope, {QStringLiteral("system:dept:list")});
    ShellPageWorld::settle();
    QVERIFY(posts->isIdleAndEmpty());
    // Departments stay readable under the new set, so access is judged for each kind and not for
    // the feature as a whole.
    QVERIFY(feature->directoryAllows(SystemDirectoryKind::departments, SystemDirectoryAction::read));
    QVERIFY(!feature->directoryAllows(SystemDirectoryKind::posts, SystemDirectoryAction::read));
}

APP_TEST_MAIN(TestDesktopSystemConfigShellFeature)
#include "test_desktop_system_config_shell_feature.moc"
