/*
 * Feeds small hand-built menu trees to DesktopMenuResolver::resolve and compares the ordered set
 * of feature codes that comes back. The helpers route and page build those trees, so a test spells
 * out just the paths, components, flags and children it is about. The cases cover the order of the
 * codes, the subtrees that are passed over, the one component whose feature is picked by path, and
 * a path that grants a feature by itself. The last test pins the size of the component table and
 * the pairs at a few positions.
 */
#include "shell/navigation/desktop_menu_resolver.h"
#include "support/test_main.h"

#include <QtTest/QTest>

namespace {

// Both flags default to false, so a test names just the one it needs, as in {.hidden = true}.
struct RouteOptions
{
    bool hidden = false;
    bool external = false;
};

// The options come last here, although the constructor takes the flags before the children, so
// that plain routes can leave them out.
DesktopMenuRoute route(const QString &path, std::optional<QString> component,
                       QList<DesktopMenuRoute> children = {}, RouteOptions options = {})
{
    return DesktopMenuRoute(path, std::move(component), options.hidden, options.external,
                            std::move(children));
}

// The path is the same fixed word for each page, so a code found for it must come from the
// component and not from the path.
DesktopMenuRoute page(const QString &component)
{
    return route(QStringLiteral("page"), component);
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data first to
// fill the rows for its namesake. Q_OBJECT in a source file also needs the .moc include at the
// end.
class TestDesktopMenuResolver final : public QObject
{
    Q_OBJECT

private slots:
    void emptyMenuGrantsNothing();
    void resolvesDepthFirstInFirstFoundOrder();
    void hiddenExternalAndInnerLinkSubtreesAreSkipped();
    void legacyWorkerPages_data();
    void legacyWorkerPages();
    void pathFeatures_data();
    void pathFeatures();
    void componentsAreExact();
    void severalComponentsGrantOneCode();
    void componentMapHoldsItsPairsInOrder();
};

void TestDesktopMenuResolver::emptyMenuGrantsNothing()
{
    QVERIFY(DesktopMenuResolver::resolve({}).isEmpty());
}

void TestDesktopMenuResolver::resolvesDepthFirstInFirstFoundOrder()
{
    // The first route gives project_establish and its first child payment_project. The second
    // child repeats erp/project/index and adds nothing, so the code keeps its first place. The
    // user page two levels below Layout comes next, and payment_general is last.
    const QList<DesktopMenuRoute> routes = {
        route(QStringLiteral("/project"), QStringLiteral("erp/project/index"),
              {page(QStringLiteral("erp/project/payment/index")), page(QStringLiteral("erp/project/index"))}),
        // A directory without a feature still lends its children.
        route(QStringLiteral("/system"), QStringLiteral("Layout"),
              {route(QStringLiteral("sub"), std::nullopt, {page(QStringLiteral("system/user/index"))})}),
        page(QStringLiteral("erp/admin/payment/index")),
    };
    // Comparing lists makes the order count: a walk level by level would put payment_general ahead
    // of payment_project and fail here.
    QCOMPARE(DesktopMenuResolver::resolve(routes).values(),
             (QStringList{QStringLiteral("project_establish"), QStringLiteral("payment_project"),
                          QStringLiteral("system_user_management"), QStringLiteral("payment_general")}));
}

void TestDesktopMenuResolver::hiddenExternalAndInnerLinkSubtreesAreSkipped()
{
    // The child erp/project/index yields project_establish in the test above, so its absence shows
    // that a hidden parent cuts off its children too. InnerLink is known by its component name,
    // with neither flag set. In the last tree the hidden leaf drops out alone while its sibling
    // still counts.
    const QList<DesktopMenuRoute> routes = {
        route(QStringLiteral("/hidden"), QStringLiteral("Layout"),
              {page(QStringLiteral("erp/project/index"))}, {.hidden = true}),
        route(QStringLiteral("https://help.example.com"), QStringLiteral("erp/base/ratio/index"),
              {page(QStringLiteral("erp/base/supplier/index"))}, {.external = true}),
        route(QStringLiteral("/inner"), QStringLiteral("InnerLink"),
              {page(QStringLiteral("system/role/index"))}),
        route(QStringLiteral("/shown"), QStringLiteral("Layout"),
              {page(QStringLiteral("workflow/spel/index")),
               route(QStringLiteral("x"), QStringLiteral("workflow/category/index"), {}, {.hidden = true})}),
    };
    QCOMPARE(DesktopMenuResolver::resolve(routes).values(), QStringList{QStringLiteral("workflow_spel")});
}

void TestDesktopMenuResolver::legacyWorkerPages_data()
{
    QTest::addColumn<QString>("path");
    // An empty feature means that no code at all is expected.
    QTest::addColumn<QString>("feature");
    QTest::newRow("audit") << "/worker/worker-member-audit"
                           << "worker_member_audit";
    QTest::newRow("profile") << "/worker/worker-profile"
                             << "worker_profiles";
    QTest::newRow("attendance") << "worker-attendance"
                                << "worker_attendance";
    // The folders in front do not matter: /a/b/ is as good as /worker/, and the row above has no
    // slash at all.
    QTest::newRow("clock site") << "/a/b/worker-clock-site"
                                << "worker_clock_sites";
    // The same page as in the profile row yields nothing once a slash follows it, so the path is
    // not tidied before matching.
    QTest::newRow("trailing slash") << "/worker/worker-profile/"
                                    << "";
    QTest::newRow("unknown page") << "/worker/worker-roster"
                                  << "";
    // The legacy component never falls back to the component map or the path features.
    QTest::newRow("path feature") << "/feature/project/form"
                                  << "";
}

void TestDesktopMenuResolver::legacyWorkerPages()
{
    QFETCH(QString, path);
    QFETCH(QString, feature);
    const OrderedTextSet found =
        DesktopMenuResolver::resolve({route(path, QStringLiteral("erp/worker/index"))});
    // An empty feature has to become an empty list, because a list holding one empty string would
    // not equal a result without codes.
    QCOMPARE(found.values(), feature.isEmpty() ? QStringList() : QStringList{feature});
}

void TestDesktopMenuResolver::pathFeatures_data()
{
    QTest::addColumn<QString>("path");
    // The optional keeps a route without a component apart from one whose component maps to no
    // feature.
    QTest::addColumn<std::optional<QString>>("component");
    QTest::addColumn<bool>("granted");
    QTest::newRow("no leading slash, unknown component")
        << "feature/project/form" << std::optional<QString>(QStringLiteral("Layout")) << true;
    QTest::newRow("blanks around") << "  /feature/project/form " << std::optional<QString>() << true;
    QTest::newRow("other path") << "/feature/project/list" << std::optional<QString>() << false;
    QTest::newRow("other case") << "/Feature/project/form" << std::optional<QString>() << false;
}

void TestDesktopMenuResolver::pathFeatures()
{
    QFETCH(QString, path);
    QFETCH(std::optional<QString>, component);
    QFETCH(bool, granted);
    const OrderedTextSet found = DesktopMenuResolver::resolve({route(path, component)});
    QCOMPARE(found.contains(QStringLiteral("av_project_establish")), granted);
    // The size check makes sure that no second code comes along with the expected one.
    QCOMPARE(found.size(), granted ? 1 : 0);
}

void TestDesktopMenuResolver::componentsAreExact()
{
    // Each spelling differs from erp/project/index in one point: letter case, a leading blank or a
    // closing slash. Blanks are forgiven around a feature path but not around a component.
    const QList<DesktopMenuRoute> routes = {page(QStringLiteral("ERP/project/index")),
                                            page(QStringLiteral(" erp/project/index")),
                                            page(QStringLiteral("erp/project/index/"))};
    QVERIFY(DesktopMenuResolver::resolve(routes).isEmpty());
}

void TestDesktopMenuResolver::severalComponentsGrantOneCode()
{
    // Five routes end in two codes, since the ordered set holds a code once, whether it came from
    // a component or from a path.
    const QList<DesktopMenuRoute> routes = {
        page(QStringLiteral("av/offset-dashboard/index")), page(QStringLiteral("av/offset-dashboard2/index")),
        page(QStringLiteral("av/offset-dashboard3/index")), page(QStringLiteral("av/project/index")),
        route(QStringLiteral("/feature/project/form"), std::nullopt)};
    QCOMPARE(DesktopMenuResolver::resolve(routes).values(),
             (QStringList{QStringLiteral("av_offset_dashboard"), QStringLiteral("av_project_establish")}));
}

void TestDesktopMenuResolver::componentMapHoldsItsPairsInOrder()
{
    const DesktopMenuResolver::ComponentFeatures &pairs = DesktopMenuResolver::componentFeatures();
    // A new pair changes the count of 78. Positions 26 and 27 are checked on both sides of the 27
    // AV entries, so a pair inserted earlier in the table shifts them and fails as well.
    QCOMPARE(pairs.size(), 78);
    QCOMPARE(DesktopMenuResolver::avEntries().size(), 27);
    QCOMPARE(pairs.first().first, QStringLiteral("av/project/payment/index"));
    QCOMPARE(pairs.at(26).second, QStringLiteral("av_personal_performance"));
    QCOMPARE(pairs.at(27).first, QStringLiteral("av/offset-dashboard2/index"));
    QCOMPARE(pairs.last(), (QPair<QString, QString>(QStringLiteral("system/appPush/index"),
                                                    QStringLiteral("system_push_send_records"))));
}

APP_TEST_MAIN(TestDesktopMenuResolver)
#include "test_desktop_menu_resolver.moc"
