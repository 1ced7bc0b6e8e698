/*
 * Runs the desktop system-tools API against a signed-in demo world, once for each tenant kind. It
 * first checks that the tenant's menu resolves to the five tool features, then reads logs, files,
 * clients and push records through one API object. The rows fetched by those reads are kept and
 * reused as targets for the writes near the end. The order matters: the closing count compares the
 * first operation log total with a later one and expects exactly three writes in between.
 */
#include "features/system_config/tools/desktop_system_tools_api.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_tenant_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Pages hold ten rows throughout, which the row count checks below rely on.
SystemAccessQuery demoToolsPage(int number, SystemAccessFilters filters = {})
{
    return SystemAccessQuery(number, 10, std::move(filters));
}

} // namespace

// The demo service gives each tenant its own operation and login logs, stored files, API clients and
// push records under 系统管理, filtered, sorted, paged and exported as the service does.
class TestDemoSystemTools final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantHasItsTools_data();
    void eachTenantHasItsTools();
};

void TestDemoSystemTools::eachTenantHasItsTools_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoSystemTools::eachTenantHasItsTools()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto routers = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY(routers.value);
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(routers.value->data));
    // The codes stay plain C strings so that QVERIFY2 can print the one that is missing.
    for (const char *code : {"system_operation_logs", "system_login_logs", "system_file_management",
                             "system_client_management", "system_push_send_records"}) {
        QVERIFY2(features.contains(QString::fromLatin1(code)), code);
    }
    // The callback grants every kind and action, so no refusal here can come from a missing right.
    const DesktopSystemToolsApi api(DesktopSystemToolsOperations{
        world.operations(), [](SystemToolsKind, SystemToolsAction) { return true; }, {}, {}, {}});

    // Operation logs of both outcomes over several pages, sorted by every offered field.
    const auto first = awaitOutcome(api.list(SystemToolsKind::operationLogs, demoToolsPage(1)));
    QVERIFY2(first.value, qPrintable(failureMessage(first.error)));
    // More than 20 rows at ten a page means at least three pages.
    QVERIFY(first.value->total > 20);
    QCOMPARE(first.value->rows.size(), 10);
    const auto failed = awaitOutcome(api.list(
        SystemToolsKind::operationLogs, demoToolsPage(1, {{QStringLiteral("status"), QStringLiteral("1")}})));
    // A share that is neither empty nor the whole log shows that the filter took effect and that
    // both outcomes exist.
    QVERIFY(failed.value && failed.value->total > 0 && failed.value->total < first.value->total);
    const auto byCost =
        awaitOutcome(api.list(SystemToolsKind::operationLogs,
                              demoToolsPage(1, {{QStringLiteral("orderByColumn"), QStringLiteral("costTime")},
                                                {QStringLiteral("isAsc"), QStringLiteral("ascending")}})));
    QVERIFY(byCost.value);
    // Only the ends of the page are compared, as numbers: as text, "100" would sort before "20".
    QVERIFY(byCost.value->rows.front()->text(QStringLiteral("costTime")).toInt() <=
            byCost.value->rows.back()->text(QStringLiteral("costTime")).toInt());
    const auto choices = awaitOutcome(api.choices(SystemToolsKind::operationLogs));
    QVERIFY(choices.value && choices.value->value(QStringLiteral("sys_oper_type")).size() > 3);

    // A locked login among the login logs.
    const auto locked = awaitOutcome(api.list(
        SystemToolsKind::loginLogs, demoToolsPage(1, {{QStringLiteral("status"), QStringLiteral("1")}})));
    QVERIFY(locked.value);
    bool anyLocked = false;
    // Only the first page is searched, so a locked login must be among the first ten rows with
    // status 1.
    for (const SystemToolsRecordPtr &row : locked.value->rows) {
        anyLocked = anyLocked || row->text(QStringLiteral("msg")).contains(QStringLiteral("锁定"));
    }
    QVERIFY(anyLocked);

    // Stored files of several types; a client with an unknown grant type; push records in every status.
    const auto files = awaitOutcome(api.list(SystemToolsKind::files, demoToolsPage(1)));
    QVERIFY(files.value && files.value->rows.size() >= 5);
    const auto clients = awaitOutcome(api.list(SystemToolsKind::clients, demoToolsPage(1)));
    QVERIFY(clients.value);
    bool unknownGrant = false;
    for (const SystemToolsRecordPtr &row : clients.value->rows) {
        unknownGrant =
            unknownGrant || row->text(QStringLiteral("grantTypeList")).contains(QStringLiteral("face_scan"));
    }
    QVERIFY(unknownGrant);
    for (const char *status : {"pending", "success", "failed", "skipped"}) {
        const auto sent = awaitOutcome(
            api.list(SystemToolsKind::pushRecords,
                     demoToolsPage(1, {{QStringLiteral("sendStatus"), QString::fromLatin1(status)}})));
        QVERIFY2(sent.value && sent.value->total > 0, status);
    }
    // The loop above has already shown that push records exist, so the unfiltered page has a front
    // row.
    const QString pushId =
        awaitOutcome(api.list(SystemToolsKind::pushRecords, demoToolsPage(1))).value->rows.front()->id();
    const auto detail = awaitOutcome(api.detail(SystemToolsKind::pushRecords, pushId));
    QVERIFY(detail.value && (*detail.value)->id() == pushId);

    // Writes are kept: an unlock, a status switch, a delete.
    QVERIFY(!awaitOutcome(api.unlock(locked.value->rows.front()->text(QStringLiteral("userName")))).error);
    QVERIFY(!awaitOutcome(api.status(clients.value->rows.front(), QStringLiteral("1"))).error);
    // Reads the client again, since the row fetched earlier still holds the status from before the
    // switch.
    const auto switched =
        awaitOutcome(api.detail(SystemToolsKind::clients, clients.value->rows.front()->id()));
    QVERIFY(switched.value);
    QCOMPARE((*switched.value)->text(QStringLiteral("status")), QStringLiteral("1"));
    QVERIFY(
        !awaitOutcome(api.remove(SystemToolsKind::operationLogs, {first.value->rows.front()->id()})).error);
    const auto after = awaitOutcome(api.list(SystemToolsKind::operationLogs, demoToolsPage(1)));
    QVERIFY(after.value);
    // The deleted row is gone; the three writes are operations of the log themselves.
    QCOMPARE(after.value->total, first.value->total - 1 + 3);
    // The deleted row was the front one of this same unfiltered first page.
    for (const auto &row : after.value->rows) {
        QVERIFY(row->id() != first.value->rows.front()->id());
    }
}

APP_TEST_GUILESS_MAIN(TestDemoSystemTools)
#include "test_demo_system_tools.moc"
