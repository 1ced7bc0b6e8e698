/*
 * Checks that a main screen turns the users and roles codes into two pages of the same type, told
 * apart by kind, controller and permission answers. Each test builds a fresh shell with a chosen
 * permission list, opens tabs by code and then asks the feature for the inputs it hands each page.
 * Those inputs carry the controller, the context, a signature of the rights and a busy callback
 * that reaches the workspace. The last test swaps the permissions under a running shell and
 * watches the users controller drop its data while roles stay readable.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/access_control/pages/desktop_system_access_page.h"
#include "features/access_control/shell/desktop_access_control_shell_feature.h"
#include "features/desktop_features.h"
#include "shell/main/desktop_workspace_host.h"
#include "shell/navigation/desktop_workspace_controller.h"

#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using Feature = DesktopAccessControlShellFeature;

// A shell holding just the two access control destinations. With no argument it grants the
// wildcard permission, so a test passes its own list only when rights are what it is about.
struct AccessControlShell : FeatureShell
{
    explicit AccessControlShell(const QStringList &permissions = {QStringLiteral("*:*:*")})
        : FeatureShell(false, permissions, {Feature::usersCode, Feature::rolesCode})
    {}

    // Looks the feature up in the main screen's state on each call, so a test sees the instance
    // the shell really uses.
    Feature *feature() const { return w.state()->feature<Feature>(); }
};

} // namespace

// The users and roles pages in a main screen: both destinations in place of their placeholders, with
// the seven answers of their rights, busy under their feature codes, suspended when access goes.
class TestDesktopAccessControlShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void destinationsBuildTheirPages();
    void signatureHoldsTheSevenAnswers_data();
    void signatureHoldsTheSevenAnswers();
    void busyMarksTheFeaturesTab();
    void losingAccessSuspendsTheController();
};

void TestDesktopAccessControlShellFeature::initTestCase()
{
    // The features must be registered before the first shell is built, because each test then
    // looks its feature up in that shell.
    registerDesktopFeatures();
}

void TestDesktopAccessControlShellFeature::destinationsBuildTheirPages()
{
    AccessControlShell s;
    Feature *feature = s.feature();
    QVERIFY(feature);
    s.openTab(Feature::usersCode);
    s.openTab(Feature::rolesCode);
    // Both codes lead to the same page class, so the cast alone would not notice swapped pages;
    // the object names and kinds checked below do.
    auto *users = s.pageAt<DesktopSystemAccessPage>(Feature::usersCode);
    auto *roles = s.pageAt<DesktopSystemAccessPage>(Feature::rolesCode);
    QVERIFY(users && roles);
    QCOMPARE(users->objectName(), QStringLiteral("system-user-page"));
    QCOMPARE(roles->objectName(), QStringLiteral("system-role-page"));
    QCOMPARE(feature->pageInputs(SystemAccessKind::users).controller, feature->users());
    QCOMPARE(feature->pageInputs(SystemAccessKind::roles).context, feature->rolesContext());
    QCOMPARE(feature->users()->kind(), SystemAccessKind::users);
    QCOMPARE(feature->roles()->kind(), SystemAccessKind::roles);
    QVERIFY(feature->departmentScopeRepository());
}

void TestDesktopAccessControlShellFeature::signatureHoldsTheSevenAnswers_data()
{
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QString>("users");
    QTest::addColumn<QString>("roles");
    // A signature is seven comma-separated answers in a fixed order. Listing users turns on the
    // first answer for users and leaves all seven off for roles, so rights do not leak between the
    // kinds.
    QTest::newRow("list only") << QStringList{QStringLiteral("system:user:list")}
                               << "true,false,false,false,false,false,false"
                               << "false,false,false,false,false,false,false";
    // Adding edit and import to list turns on the third and seventh answers; the other four stay
    // false.
    QTest::newRow("list and edit") << QStringList{QStringLiteral("system:user:list"),
                                                  QStringLiteral("system:user:edit"),
                                                  QStringLiteral("system:user:import")}
                                   << "true,false,true,false,false,false,true"
                                   << "false,false,false,false,false,false,false";
    // Even the wildcard leaves the last two role answers false, so these do not follow from
    // permissions alone. For users the same wildcard gives seven times true.
    QTest::newRow("everything") << QStringList{QStringLiteral("*:*:*")}
                                << "true,true,true,true,true,true,true"
                                << "true,true,true,true,true,false,false";
}

void TestDesktopAccessControlShellFeature::signatureHoldsTheSevenAnswers()
{
    QFETCH(QStringList, permissions);
    QFETCH(QString, users);
    QFETCH(QString, roles);
    AccessControlShell s(permissions);
    QCOMPARE(s.feature()->pageInputs(SystemAccessKind::users).signature, users);
    QCOMPARE(s.feature()->pageInputs(SystemAccessKind::roles).signature, roles);
}

void TestDesktopAccessControlShellFeature::busyMarksTheFeaturesTab()
{
    AccessControlShell s;
    s.openTab(Feature::rolesCode);
    // The callback is called directly in place of a page, which shows that it marks the tab under
    // the roles code and clears it again.
    s.feature()->pageInputs(SystemAccessKind::roles).onBusyChanged(true);
    QVERIFY(s.w.state()->workspace()->isBusy(Feature::rolesCode));
    s.feature()->pageInputs(SystemAccessKind::roles).onBusyChanged(false);
    QVERIFY(!s.w.state()->workspace()->isBusy(Feature::rolesCode));
}

void TestDesktopAccessControlShellFeature::losingAccessSuspendsTheController()
{
    AccessControlShell s;
    Feature *feature = s.feature();
    s.openTab(Feature::usersCode);
    // Waits until the controller has begun loading or holds rows. Otherwise the empty rows checked
    // at the end would prove nothing.
    QVERIFY(waitUntil([&] { return !feature->users()->isIdleAndEmpty(); }));
    // Taken before the permissions change, as a later, larger generation is the sign that the
    // controller was reset.
    const int generation = feature->users()->generation();
    // Replaces the wildcard with role listing alone, so users lose read access while roles keep
    // it; settling then lets the change reach the feature before the checks.
    s.w.world.loadPermissions(s.w.scope, {QStringLiteral("system:role:list")});
    ShellPageWorld::settle();
    QVERIFY(feature->users()->generation() > generation);
    QVERIFY(feature->users()->rows().isEmpty());
    QVERIFY(!feature->allows(SystemAccessKind::users, SystemAccessAction::read));
    QVERIFY(feature->allows(SystemAccessKind::roles, SystemAccessAction::read));
}

// The class is declared in a source file, so its moc output has to be included after it for the
// slots to be found.
APP_TEST_MAIN(TestDesktopAccessControlShellFeature)
#include "test_desktop_access_control_shell_feature.moc"
