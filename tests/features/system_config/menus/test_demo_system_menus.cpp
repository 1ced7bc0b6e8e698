/*
 * Runs the menu administration against the demo service, once for each of the two demo tenants. It
 * signs in, fetches the routes that build the tenant's navigation, then lists the menu table
 * through the repository and checks that the two agree. After that it adds, edits and deletes a
 * menu. The steps share one demo world and build on each other: the record count taken at the
 * start is the yardstick for the state at the end.
 */
#include "core/errors.h"
#include "features/system_config/menus/desktop_system_menu_api.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_tenant_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <algorithm>

namespace {

// An empty list has depth 0 and each level adds 1 to its deepest child, so a directory holding a
// menu that holds a button gives 3.
int demoMenuDepthOf(const QList<SystemTreeNode> &nodes)
{
    int deepest = 0;
    for (const SystemTreeNode &node : nodes) {
        deepest = qMax(deepest, 1 + demoMenuDepthOf(node.children));
    }
    return deepest;
}

} // namespace

// The demo service gives each tenant its own menu table under 系统管理: the tenant's own menu as
// directories, menus and buttons three levels deep, filtered as the service does, kept as they are
// saved, and the roles' menu tree made of it.
class TestDemoSystemMenus final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantKeepsItsOwnMenus_data();
    void eachTenantKeepsItsOwnMenus();
};

void TestDemoSystemMenus::eachTenantKeepsItsOwnMenus_data()
{
    // The flag picks the tenant the demo world signs in as. Both rows go through the same steps
    // with the same expected counts.
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoSystemMenus::eachTenantKeepsItsOwnMenus()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto routers = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY2(routers.value,
             qPrintable(routers.error ? failureMessage(routers.error) : QStringLiteral("no answer")));
    // The raw routes must also resolve to the menu administration page, so the tenant can reach
    // from its navigation the very table checked below.
    QVERIFY(DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(routers.value->data))
                .contains(QStringLiteral("system_menu_management")));

    // The rights check grants every action, so a refusal further down comes from the service and
    // not from the client's own check.
    const DesktopSystemMenuRepository repository{
        DesktopSystemMenuApi(world.operations(), [](SystemMenuAction) { return true; })};
    const auto all = awaitOutcome(repository.list({}, {}));
    QVERIFY2(all.value, qPrintable(all.error ? failureListText(all.error) : QStringLiteral("no answer")));
    const qsizetype count = all.value->size();
    QCOMPARE(demoMenuDepthOf(systemMenuTree(*all.value)), 3);
    // The table is the menu the tenant's sessions are sent: each page of each section is a page of the
    // table under the directory of that section's title, with the component the menu names.
    QString systemId;
    // Directory ids are mapped to their titles because the routes name a section by title, while a
    // table row points to its parent by id. The same loop picks out the id of 系统管理, which is
    // needed later as a parent and for the refused deletion.
    QMap<QString, QString> directories;
    for (const SystemMenuRecord &record : *all.value) {
        if (record.text("menuType") == QLatin1String("M")) {
            directories.insert(record.id(), record.name());
            systemId = record.name() == QStringLiteral("系统管理") ? record.id() : systemId;
        }
    }
    QVERIFY(!systemId.isEmpty());
    int pages = 0;
    for (const Json &section : routers.value->data) {
        // A section or page without meta or title gives an empty text here instead of throwing.
        // The comparison with the table then fails with a readable message.
        const QString title =
            QString::fromStdString(section.value("meta", Json::object()).value("title", std::string()));
        for (const Json &page : section.value("children", Json::array())) {
            ++pages;
            const QString name =
                QString::fromStdString(page.value("meta", Json::object()).value("title", std::string()));
            const QString component = QString::fromStdString(page.value("component", std::string()));
            // A page counts as listed only when a single row of type C matches its name, its
            // component and the title of its directory together; matches spread over several rows
            // do not count.
            const bool listed =
                std::any_of(all.value->begin(), all.value->end(), [&](const SystemMenuRecord &record) {
                    return record.text("menuType") == QLatin1String("C") && record.name() == name &&
                           record.text("component") == component &&
                           directories.value(record.text("parentId")) == title;
                });
            QVERIFY2(listed, qPrintable(title + QLatin1Char('/') + name + QLatin1Char(' ') + component));
        }
    }
    // Without a lower bound, an empty or shortened route list would pass the loop above with
    // little or nothing compared.
    QVERIFY(pages > 30);
    QStringList types;
    int disabled = 0;
    int hidden = 0;
    for (const SystemMenuRecord &record : *all.value) {
        if (!types.contains(record.text("menuType"))) {
            types << record.text("menuType");
        }
        disabled += record.text("status") == QStringLiteral("1") ? 1 : 0;
        hidden += record.text("visible") == QStringLiteral("1") ? 1 : 0;
    }
    types.sort();
    QCOMPARE(types, (QStringList{"C", "F", "M"}));
    // The table holds exactly one disabled entry, so the list filtered by status 1 below must
    // return one record. That ties the service's filter to what the full list shows.
    QCOMPARE(disabled, 1);
    QCOMPARE(hidden, 1);
    const auto stopped = awaitOutcome(repository.list({}, QStringLiteral("1")));
    QVERIFY(stopped.value);
    QCOMPARE(stopped.value->size(), 1);
    const auto named = awaitOutcome(repository.list(QStringLiteral("用户"), {}));
    QVERIFY(named.value);
    QCOMPARE(named.value->first().name(), QStringLiteral("用户管理"));

    // A new menu is kept, edited, shows in the roles' tree and goes with a cascade deletion.
    QVERIFY(!awaitOutcome(repository.save(SystemMenuForm(
                              Json::parse((R"({"parentId":")" + systemId.toStdString() +
                                           R"(","menuName":"数据备份","menuType":"C","path":"log"})")))))
                 .error);
    // Saving returns no record, so the new menu's id has to be found by filtering on its name.
    // Finding exactly one match also shows that it was stored once.
    const auto added = awaitOutcome(repository.list(QStringLiteral("数据备份"), {}));
    QVERIFY(added.value && added.value->size() == 1);
    const QString id = added.value->first().id();
    const auto editor = awaitOutcome(repository.editor(id, {}));
    QVERIFY2(editor.value,
             qPrintable(editor.error ? failureListText(editor.error) : QStringLiteral("no answer")));
    SystemMenuForm form = editor.value->form.copy();
    form.set("orderNum", "9");
    QVERIFY(!awaitOutcome(repository.save(form)).error);
    // The roles' tree is fetched straight from the service instead of through the repository,
    // which shows that it is made from the saved table.
    const auto roles = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/treeselect"), {}));
    QVERIFY(roles.value);
    QVERIFY(QString::fromStdString(roles.value->data.dump()).contains(QStringLiteral("数据备份")));
    // The directory still has children, the new menu among them, so deleting it without cascade
    // has to be refused with the service's own message.
    const auto refused = awaitOutcome(repository.remove({systemId}, false));
    QVERIFY(refused.error);
    QVERIFY(failureListText(refused.error).contains(QStringLiteral("存在子菜单")));
    QVERIFY(!awaitOutcome(repository.remove({id}, true)).error);
    const auto after = awaitOutcome(repository.list({}, {}));
    QVERIFY(after.value);
    // Back at the starting count: the refused deletion took nothing away, and the cascade removed
    // only the added menu, which has no children.
    QCOMPARE(after.value->size(), count);
}

APP_TEST_GUILESS_MAIN(TestDemoSystemMenus)
#include "test_demo_system_menus.moc"
