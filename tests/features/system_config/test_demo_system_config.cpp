/*
 * Checks the demo service's system parameters through the real repository, once for each of two
 * tenants. The first test follows one path: the menu offers the administration pages, the list
 * pages and filters agree with each other, and a parameter is created, found and deleted while a
 * built-in one is refused. The second compares the exported workbook with the table's columns for
 * the same rows. Each test function builds its own world from the `av` flag of its data row and
 * stops if the sign-in failed.
 */
#include "core/errors.h"
#include "features/system_config/desktop_system_config_columns.h"
#include "features/system_config/desktop_system_config_export.h"
#include "features/system_config/desktop_system_config_repository.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Leaves the page size at the query's default, which the first test expects to be ten. An empty
// type or name is passed on as it is and stands for no filter.
DesktopSystemConfigQuery configQuery(int page, QString type = {}, QString name = {})
{
    DesktopSystemConfigQuery query;
    query.pageNum = page;
    query.configType = std::move(type);
    query.configName = std::move(name);
    return query;
}

} // namespace

// The demo service gives each tenant its own system parameters under 系统管理, beside the users and
// roles, filtered and paged as the service does, kept as they are saved.
class TestDemoSystemConfig final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantKeepsItsOwnParameters_data();
    void eachTenantKeepsItsOwnParameters();
    void theWorkbookIsTheTable_data();
    void theWorkbookIsTheTable();
};

void TestDemoSystemConfig::eachTenantKeepsItsOwnParameters_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("ownKey");
    // The key is the first one expected among the tenant's own parameters; as it differs per row,
    // it shows that the two tenants do not share one list.
    QTest::newRow("factory") << false << QStringLiteral("erp.project.codePrefix");
    QTest::newRow("av") << true << QStringLiteral("av.project.settleCycle");
}

void TestDemoSystemConfig::eachTenantKeepsItsOwnParameters()
{
    QFETCH(bool, av);
    QFETCH(QString, ownKey);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto routers = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY2(routers.value, qPrintable(failureMessage(routers.error)));
    // Resolves the raw routes the way the app's menu does, so a code is found only if the
    // service's menu leads to that page.
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(routers.value->data));
    for (const char *code :
         {"system_parameter_management", "system_user_management", "system_role_management"}) {
        QVERIFY2(features.contains(QString::fromLatin1(code)), code);
    }
    // One 系统管理 section holds every administration entry.
    int sections = 0;
    // A route without a path counts as an empty string and adds nothing, so only top-level entries
    // at "/system" are counted.
    for (const auto &route : routers.value->data) {
        sections += route.value("path", std::string()) == "/system" ? 1 : 0;
    }
    QCOMPARE(sections, 1);

    const DesktopSystemConfigRepository repository{DesktopSystemConfigApi(world.operations())};
    const auto first = awaitOutcome(repository.list(configQuery(1)));
    QVERIFY2(first.value, qPrintable(failureMessage(first.error)));
    // Three pages of ten at least, built-in parameters first.
    QVERIFY(first.value->total > 20);
    // A total above 20 makes the first page full and leaves something for the third: 21 parameters
    // would give pages of 10, 10 and 1.
    QCOMPARE(first.value->rows.size(), 10);
    QCOMPARE(first.value->rows.front().configType, QStringLiteral("Y"));
    const auto third = awaitOutcome(repository.list(configQuery(3)));
    QVERIFY(third.value && !third.value->rows.isEmpty());
    const auto builtIn = awaitOutcome(repository.list(configQuery(1, QStringLiteral("Y"))));
    QVERIFY(builtIn.value);
    QCOMPARE(builtIn.value->total, 8);
    const auto own = awaitOutcome(repository.list(configQuery(1, QStringLiteral("N"))));
    QVERIFY(own.value);
    // The two types must split the list without overlap or remainder: with 8 built in, a total of
    // 25 would leave 17 of the tenant's own.
    QCOMPARE(own.value->total, first.value->total - 8);
    QCOMPARE(own.value->rows.front().configKey, ownKey);

    // A new parameter is kept and found by its name; a built-in one cannot be deleted.
    DesktopSystemConfigForm form;
    // The search further down uses only the last part of this name, so it also shows that the
    // filter matches part of a name.
    form.configName = QStringLiteral("演示-新参数");
    form.configKey = QStringLiteral("demo.new");
    form.configValue = QStringLiteral("1");
    form.configType = QStringLiteral("N");
    QVERIFY(!awaitOutcome(repository.create(form)).error);
    const auto found = awaitOutcome(repository.list(configQuery(1, {}, QStringLiteral("新参数"))));
    QVERIFY(found.value);
    QCOMPARE(found.value->total, 1);
    // The first row was checked above to be of type Y, so this asks to delete a built-in
    // parameter. The refusal must carry the service's own reason, not just any failure.
    const auto refused = awaitOutcome(repository.removeMany({first.value->rows.front().configId}));
    QVERIFY(refused.error);
    QVERIFY(failureListText(refused.error).contains(QStringLiteral("不能删除")));
    // Deletes the parameter made above, using the id the service gave it in the search.
    QVERIFY(!awaitOutcome(repository.removeMany({found.value->rows.front().configId})).error);
    QVERIFY(!awaitOutcome(repository.refreshCache()).error);
}

void TestDemoSystemConfig::theWorkbookIsTheTable_data()
{
    QTest::addColumn<bool>("av");
    // The workbook's own cells: the texts as they are, where the table shows "—" for a blank one.
    QTest::addColumn<QStringList>("ownCells");
    // Both tenants have the same columns, so one list of cells serves both rows.
    const QStringList own{QStringLiteral("configName"), QStringLiteral("configKey"),
                          QStringLiteral("configValue"), QStringLiteral("remark"),
                          QStringLiteral("createTime")};
    QTest::newRow("factory") << false << own;
    QTest::newRow("av") << true << own;
}

void TestDemoSystemConfig::theWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(QStringList, ownCells);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    DesktopSystemConfigQuery query = configQuery(1);
    // Raised from the default of ten so that the comparison covers far more than a first page.
    query.pageSize = 100;
    const DesktopSystemConfigRepository repository{DesktopSystemConfigApi(world.operations())};
    const auto page = awaitOutcome(repository.list(query));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    QVERIFY(!page.value->rows.isEmpty());
    // The rows must not be empty, as checked above, or the comparison would have nothing to show.
    compareExportWithTable(systemConfigColumns(), DesktopSystemConfigExport(repository), page.value->rows,
                           ownCells);
}

// The Q_OBJECT class is defined in this source file, so its moc output is included at the end,
// after the class is complete.
APP_TEST_GUILESS_MAIN(TestDemoSystemConfig)
#include "test_demo_system_config.moc"
