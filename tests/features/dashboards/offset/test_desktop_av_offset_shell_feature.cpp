#include "features/dashboards/offset/av_offset_dashboard_controller.h"
#include "features/dashboards/offset/pages/desktop_av_offset_dashboard_page.h"
#include "features/dashboards/offset/shell/desktop_av_offset_shell_feature.h"
#include "features/desktop_features.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_workspace_host.h"

#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using Feature = DesktopAvOffsetShellFeature;

} // namespace

// The offset dashboard in a main screen: its page over the shell's controller in an av shell, the
// fallback view in a factory shell, and the rights its repository is bound to.
class TestDesktopAvOffsetShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerDesktopFeatures(); }
    void anAvShellBuildsThePage();
    void aFactoryShellHasNoController();
};

void TestDesktopAvOffsetShellFeature::anAvShellBuildsThePage()
{
    FeatureShell s(true, {QStringLiteral("*:*:*")}, {Feature::featureCode});
    Feature *feature = s.w.state()->feature<Feature>();
    QVERIFY(feature && feature->controller() && feature->context());
    s.openTab(Feature::featureCode);
    auto *page = s.pageAt<DesktopAvOffsetDashboardPage>(Feature::featureCode);
    QVERIFY(page);
    // The page reads through the shell's controller, which outlives the tab.
    QVERIFY(
        waitUntil([&] { return feature->controller()->isLoading() || feature->controller()->loadError(); }));
}

void TestDesktopAvOffsetShellFeature::aFactoryShellHasNoController()
{
    FeatureShell s(false, {QStringLiteral("*:*:*")}, {});
    Feature *feature = s.w.state()->feature<Feature>();
    QVERIFY(feature && !feature->controller() && feature->context());
    QVERIFY(DesktopDestinationPages::isDomainMismatch(DesktopDestination::avOffsetDashboard, false,
                                                      [](const QString &) { return true; }));
}

APP_TEST_MAIN(TestDesktopAvOffsetShellFeature)
#include "test_desktop_av_offset_shell_feature.moc"
