/*
 * Checks that the material standard and supplier codes open their real pages in a main screen, and
 * that permission strings become the right access for each page. Each test builds its own
 * MaterialsShell, then looks at the open tabs through pageAt or at the inputs the feature hands to
 * its pages. The features have to be registered before the first shell is built, which
 * initTestCase takes care of.
 */
#include "features/desktop_features.h"
#include "features/materials/desktop_material_standard_controller.h"
#include "features/materials/desktop_supplier_controller.h"
#include "features/materials/pages/desktop_material_standard_page.h"
#include "features/materials/pages/desktop_supplier_page.h"
#include "features/materials/shell/desktop_materials_shell_feature.h"
#include "shell/main/desktop_workspace_host.h"

#include "shell/main/feature_shell.h"
#include "support/base_data_access_flags.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using Feature = DesktopMaterialsShellFeature;

// A shown main screen of the domain whose menu holds the material standard and supplier pages.
struct MaterialsShell : FeatureShell
{
    // The permissions default to the wildcard, so a test names them only when limited rights
    // matter. Only the two codes passed here are put in the menu.
    explicit MaterialsShell(bool av, const QStringList &permissions = {QStringLiteral("*:*:*")})
        : FeatureShell(av, permissions, {Feature::materialStandardCode, Feature::supplierCode})
    {}

    // Looked up by type in the state on each call rather than stored. The result can be tested as
    // a pointer, as destinationsBuildTheirPages does before using it.
    Feature *feature() const { return w.state()->feature<Feature>(); }
};

} // namespace

// The material standards and suppliers in a main screen of either domain: both pages in place of
// their placeholders, with the rights of their features, rebuilt when the rights change.
class TestDesktopMaterialsShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, ahead of all other slots.
    void initTestCase() { registerDesktopFeatures(); }
    void destinationsBuildTheirPages_data();
    void destinationsBuildTheirPages();
    void pagesGetTheRightsOfTheirFeature_data();
    void pagesGetTheRightsOfTheirFeature();
    void aChangeOfRightsReachesTheOpenPage();
};

void TestDesktopMaterialsShellFeature::destinationsBuildTheirPages_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDesktopMaterialsShellFeature::destinationsBuildTheirPages()
{
    QFETCH(bool, av);
    MaterialsShell s(av);
    Feature *feature = s.feature();
    QVERIFY(feature);
    // Both tabs are opened before either is checked, so opening the supplier page must leave the
    // material standard page in place.
    s.openTab(Feature::materialStandardCode);
    s.openTab(Feature::supplierCode);
    QVERIFY(s.pageAt<DesktopMaterialStandardPage>(Feature::materialStandardCode));
    QVERIFY(s.pageAt<DesktopSupplierPage>(Feature::supplierCode));
    // The inputs have to carry the controller and context the feature itself returns; otherwise a
    // page would work on other state than its feature.
    QCOMPARE(feature->materialStandardPageInputs().controller, feature->materialStandards());
    QCOMPARE(feature->materialStandardPageInputs().context, feature->materialStandardContext());
    QCOMPARE(feature->supplierPageInputs().controller, feature->suppliers());
    QCOMPARE(feature->supplierPageInputs().context, feature->supplierContext());
    // The pages never mark their tab.
    QVERIFY(!feature->materialStandardPageInputs().busy);
    QVERIFY(!feature->supplierPageInputs().busy);
}

void TestDesktopMaterialsShellFeature::pagesGetTheRightsOfTheirFeature_data()
{
    QTest::addColumn<QStringList>("permissions");
    // The flags have five fixed places, r, c, e, d and x, and a dash marks a right that is not
    // given. The export right sets x, remove sets d and edit sets e.
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("supplier");
    QTest::newRow("every right") << QStringList{QStringLiteral("*:*:*")} << QStringLiteral("rcedx")
                                 << QStringLiteral("rcedx");
    // Material standards need no right to be entered; suppliers need their list right.
    QTest::newRow("one right each") << QStringList{QStringLiteral("erp:material:export"),
                                                   QStringLiteral("erp:supplier:list"),
                                                   QStringLiteral("erp:supplier:remove")}
                                    << QStringLiteral("r---x") << QStringLiteral("r--d-");
    // An action needs the feature entered first.
    QTest::newRow("no supplier list right") << QStringList{QStringLiteral("erp:supplier:add")}
                                            << QStringLiteral("r----") << QStringLiteral("-----");
}

void TestDesktopMaterialsShellFeature::pagesGetTheRightsOfTheirFeature()
{
    QFETCH(QStringList, permissions);
    QFETCH(QString, material);
    QFETCH(QString, supplier);
    // No tab is opened here: the access is read from the inputs the feature would give a page.
    MaterialsShell s(false, permissions);
    Feature *feature = s.feature();
    QCOMPARE(baseDataFlagsOf(feature->materialStandardPageInputs().access), material);
    QCOMPARE(baseDataFlagsOf(feature->supplierPageInputs().access), supplier);
    // The live reading must agree with the plain one, since the rights haven't changed since the
    // shell was built.
    QCOMPARE(baseDataLiveFlagsOf(feature->materialStandardPageInputs().access), material);
    QCOMPARE(baseDataLiveFlagsOf(feature->supplierPageInputs().access), supplier);
}

void TestDesktopMaterialsShellFeature::aChangeOfRightsReachesTheOpenPage()
{
    // Starts with the wildcard, so the later loss of single rights is visible.
    MaterialsShell s(false);
    s.openTab(Feature::supplierCode);
    auto *page = s.pageAt<DesktopSupplierPage>(Feature::supplierCode);
    QVERIFY(page);
    QCOMPARE(baseDataFlagsOf(page->access()), QStringLiteral("rcedx"));
    // The new list replaces the wildcard instead of adding to it: "rcedx" becomes "r-e--", with
    // only list and edit left.
    s.w.world.loadPermissions(s.w.scope,
                              {QStringLiteral("erp:supplier:list"), QStringLiteral("erp:supplier:edit")});
    // The page is looked at only after settling, so that the change has had time to reach it.
    ShellPageWorld::settle();
    // The tab must still hold the same page object, so the change is applied in place. This also
    // keeps the pointer usable for the check that follows.
    QCOMPARE(s.pageAt<DesktopSupplierPage>(Feature::supplierCode), page);
    QCOMPARE(baseDataFlagsOf(page->access()), QStringLiteral("r-e--"));
}

APP_TEST_MAIN(TestDesktopMaterialsShellFeature)
#include "test_desktop_materials_shell_feature.moc"
