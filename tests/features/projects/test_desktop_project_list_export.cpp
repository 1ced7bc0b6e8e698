/*
 * Runs the whole project list export for the factory and the av list, from a local HTTP service
 * through the controller to a workbook read back from disk. ExportWorld seeds 23 projects, picks
 * the repository for its domain and loads the list once, because an export starts from the
 * controller's applied query. The run object's changed signal reports the progress, and tests also
 * use it to step in between two pages, to cancel or to change the data. The save chooser records
 * its requests, so a test can tell whether an export got as far as asking for a place.
 */
#include "core/export/desktop_list_export_run.h"
#include "core/net/api_client.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/projects/av_project_list_repository.h"
#include "features/projects/desktop_project_list_controller.h"
#include "features/projects/desktop_project_list_export.h"

#include "service/project_routes.h"
#include "service/tenant_routes.h"
#include "support/api_fixture.h"
#include "support/chosen_save_path.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// The factory list over the client's own GET, or the av list over the area's adapter: both read
// their pages' rows straight from the parser.
struct ExportWorld
{
    // Declared first and so destroyed last: the repositories, the adapter and the controller work
    // over its client.
    ApiFixture fixture{LocalService::Protocol::Http};
    bool av = false;
    std::shared_ptr<ProjectRoutesState> routes;
    std::shared_ptr<TenantRoutesState> tenant;
    // Set for av only. It stands before the controller so that it outlives it, as the av
    // repository is built from it.
    std::unique_ptr<AvProjectManagementRepositories> adapter;
    std::unique_ptr<DesktopProjectListController> controller;
    DesktopListExportRun run;
    QTemporaryDir dir;
    QList<DesktopSaveDialogRequest> dialogs;

    explicit ExportWorld(bool avDomain = false)
        : av(avDomain)
    {
        ProjectRoutesSeed projects;
        // 23 projects make three pages of 10, 10 and 3 rows.
        projects.projects = generateProjects(23, av, 1);
        // Gives the first row a status whose label comes from the seeded dictionary.
        projects.projects[0]["invoiceStatus"] = "issued";
        // The av seed is the second one; the factory seed before it stays empty then.
        routes = av ? installProjectRoutes(fixture.service, {}, std::move(projects))
                    : installProjectRoutes(fixture.service, std::move(projects));
        TenantSeed seed;
        seed.dictionaries = projectStatusDictionaries();
        tenant = installTenantRoutes(fixture.service, seed);
        ApiClient *client = fixture.client.get();
        std::shared_ptr<DesktopProjectListRepository> repository;
        if (av) {
            // The sign-in comes before the adapter, which is built from the fixture's scope.
            fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av);
            adapter = std::make_unique<AvProjectManagementRepositories>(
                AvProjectManagementRights::readOnly(), *fixture.scope(), *fixture.registry, client);
            repository = avProjectListRepository(*adapter);
        } else {
            fixture.signIn();
            repository = std::make_shared<DesktopProjectListRepository>(
                DesktopProjectListApi(ApiOperations::of(*client)),
                [client](QString path) { return client->get(path); });
        }
        QVERIFY(repository->api().readsRowsAsParsed());
        controller = std::make_unique<DesktopProjectListController>(repository);
        DesktopProjectListQuery query;
        // Ascending ids put project 1 first, which the row comparison relies on.
        query.orderByColumn = QStringLiteral("projectId");
        query.isAsc = QStringLiteral("ascending");
        // Waits for the first page, so that a test starts its export from a loaded list.
        awaitOutcome(controller->applyQuery(query));
    }

    std::string listPath() const { return av ? "/av/project/list" : "/erp/project/list"; }

    // The returned function appends to this world's dialogs, so it must not outlive the world.
    // With nullopt it answers with no place.
    DesktopSaveLocationChooser chooser(std::optional<QString> path)
    {
        return [this, path](DesktopSaveDialogRequest request) {
            dialogs.append(request);
            return chosenPath(path);
        };
    }
};

} // namespace

class TestDesktopProjectListExport final : public QObject
{
    Q_OBJECT

private slots:
    void exportsTheWholeList_data() { domains(); }
    void exportsTheWholeList();
    void cancelStopsQuietly_data() { domains(); }
    void cancelStopsQuietly();
    void failedInvoiceDictionaryRefuses_data() { domains(); }
    void failedInvoiceDictionaryRefuses();
    void changedTotalRefuses_data() { domains(); }
    void changedTotalRefuses();

private:
    // Not a slot, so Qt Test does not run it as a test; the _data slots call it to give each test
    // a factory and an av row.
    static void domains()
    {
        QTest::addColumn<bool>("av");
        QTest::newRow("factory") << false;
        QTest::newRow("av") << true;
    }
};

void TestDesktopProjectListExport::exportsTheWholeList()
{
    QFETCH(bool, av);
    ExportWorld world(av);
    QStringList progress;
    QObject::connect(&world.run, &ChangeNotifier::changed, [&] {
        // The signal can come more than once with the same text or with none, so only new,
        // non-empty texts are kept.
        if (!world.run.progressText().isEmpty() && !progress.contains(world.run.progressText())) {
            progress.append(world.run.progressText());
        }
    });
    const QString path = world.dir.filePath(QStringLiteral("out.xlsx"));
    // Drops the constructor's own list request, so the count below covers the export alone: 23
    // rows at 10 a page are three GETs.
    world.fixture.service.clearRequests();
    const auto outcome = awaitOutcome(runDesktopProjectListExport(
        world.controller.get(), &world.run, [] { return true; }, world.chooser(path)));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(*outcome.value, DesktopProjectListExportOutcome::saved);
    QCOMPARE(progress,
             (QStringList{"正在导出", "已读取 10 / 23 条", "已读取 20 / 23 条", "已读取 23 / 23 条"}));
    QVERIFY(!world.run.isRunning());
    QCOMPARE(world.fixture.service.requestCount("GET", world.listPath()), std::size_t(3));
    QCOMPARE(world.dialogs.size(), 1);
    QCOMPARE(world.dialogs[0].title, QStringLiteral("保存项目立项"));
    QVERIFY(QRegularExpression(QStringLiteral("^项目立项_[0-9]+\\.xlsx$"))
                .match(world.dialogs[0].proposedName)
                .hasMatch());

    // An empty result means the file could not be read for want of the Python module. The checks
    // above have run by then, so only the content goes unchecked.
    const QStringList lines = workbookReadBack(path);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // The sheet's name, the header line and 23 rows, 25 lines in all.
    QCOMPARE(lines.size(), 1 + 1 + 23);
    QCOMPARE(lines[0], QStringLiteral("项目立项"));
    QCOMPARE(lines[1], DesktopProjectListExport::headers().join(QLatin1Char('|')));
    // Dates whole, amounts as sent, the dictionary's invoice label over the fixed one; no
    // contract final payment time for the first project.
    QCOMPARE(
        lines[2],
        QStringLiteral("项目 1|客户公司 0|负责人 0|2026-01-01 00:00:00|10000.00|经理 0|2026-01-01 08:00:00||"
                       "执行中|已通过|已开票|未标记|12000.00|1550.50|10449.50"));
}

void TestDesktopProjectListExport::cancelStopsQuietly()
{
    QFETCH(bool, av);
    ExportWorld world(av);
    // Cancels from within the notification for the first page, while two pages are still to be
    // read.
    QObject::connect(&world.run, &ChangeNotifier::changed, [&] {
        if (world.run.progressText() == QStringLiteral("已读取 10 / 23 条")) {
            world.run.requestCancel();
        }
    });
    const auto outcome = awaitOutcome(runDesktopProjectListExport(
        world.controller.get(), &world.run, [] { return true; }, world.chooser(std::nullopt)));
    // A cancel is an outcome of its own, not an error, and it comes before the save dialog is
    // asked for.
    QCOMPARE(outcome.value, std::optional(DesktopProjectListExportOutcome::stopped));
    QVERIFY(world.dialogs.isEmpty());
    QVERIFY(!world.run.isRunning());
}

void TestDesktopProjectListExport::failedInvoiceDictionaryRefuses()
{
    QFETCH(bool, av);
    ExportWorld world(av);
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_invoice_status", Fault::status(500));
    // The constructor's load has already asked for the dictionary, so the reload has to be forced
    // to meet the fault.
    awaitOutcome(world.controller->loadInvoiceStatusLabels(true));
    const auto outcome = awaitOutcome(runDesktopProjectListExport(
        world.controller.get(), &world.run, [] { return true; }, world.chooser(std::nullopt)));
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("发票状态加载失败，请重试后导出"));
    QVERIFY(!world.run.isRunning());
}

void TestDesktopProjectListExport::changedTotalRefuses()
{
    QFETCH(bool, av);
    ExportWorld world(av);
    auto routes = world.routes;
    bool added = false;
    QObject::connect(&world.run, &ChangeNotifier::changed, [&] {
        if (!added && world.run.progressText() == QStringLiteral("已读取 10 / 23 条")) {
            // Set before the change, so that a repeated notification with the same text adds no
            // second project.
            added = true;
            // The first page reported 23 projects; with one more the next page reports 24, and the
            // export gives up instead of writing a mixed list.
            routes->change(
                av, [av](ProjectRoutesSeed &seed) { seed.projects.push_back(generatedProject(0, av, 999)); });
        }
    });
    const auto outcome = awaitOutcome(runDesktopProjectListExport(
        world.controller.get(), &world.run, [] { return true; }, world.chooser(std::nullopt)));
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("导出期间数据已变化，请重新导出"));
    QVERIFY(world.dialogs.isEmpty());
}

// The class with Q_OBJECT lives in this source file, hence the .moc include after the main
// function.
APP_TEST_MAIN(TestDesktopProjectListExport)
#include "test_desktop_project_list_export.moc"
