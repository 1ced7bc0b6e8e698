/*
 * Runs the controller in a PersonalPerformanceWorld that each test builds for itself, then checks
 * both what the controller holds and which requests reached the local service. Asynchronous
 * operations go through awaitOutcome, which hands back the error or the value once the task has
 * ended, so state is read after it has settled. The world's userId stands for the signed-in user
 * and may change in the middle of a test. Faults set on one endpoint make one part of a load fail
 * while the other succeeds. Expected ids and amounts belong to the world's sample: 23 bonuses, 11
 * of them in project 1002.
 */
#include "core/errors.h"
#include "core/export/desktop_list_export_run.h"
#include "features/finance_reports/desktop_personal_performance_controller.h"
#include "features/finance_reports/desktop_personal_performance_export.h"

#include "features/finance_reports/personal_performance_world.h"
#include "service/fault.h"
#include "support/chosen_save_path.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// The personal performance controller against the local service: nothing is read without a signed-in
// user, page and total load together and fail apart, the sort cycles by the amount alone, the
// selected row is the detail, the options need no user, and the export writes the user's whole filter.
class TestDesktopPersonalPerformanceController final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here; a slot ending in _data fills the
    // table for the slot of the same name and is not a test itself.
    void withoutAUserNothingStarts();
    void loadsThePageAndItsTotalForTheUser();
    void aFailedPartKeepsWhatItShowed_data();
    void aFailedPartKeepsWhatItShowed();
    void sortsByTheAmountFromPageOne();
    void appliesAQueryAndDropsTheSelection();
    void selectsARowOnce();
    void loadsTheProjectsWithoutAUser();
    void exportsTheWholeFilter();
    void anotherUserStopsTheExport();
};

void TestDesktopPersonalPerformanceController::withoutAUserNothingStarts()
{
    PersonalPerformanceWorld world;
    // Two spaces, not an empty text: a blank id has to be refused just as a missing one is.
    world.userId = QStringLiteral("  ");
    QSignalSpy changed(world.controller.get(), &ChangeNotifier::changed);
    // The three operations that would read the page are tried in turn, and all must refuse with
    // the same text.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The conditional evaluates one branch per pass, so only the chosen operation is started.
        QCoro::Task<void> run = attempt == 0   ? world.controller->load()
                                : attempt == 1 ? world.controller->toggleBonusAmountSort()
                                               : world.controller->applyQuery(world.controller->query());
        QCOMPARE(failureOf(awaitOutcome(std::move(run)).error),
                 QStringLiteral("state: 当前登录用户身份尚未就绪"));
    }
    // A refusal may not leave a loading flag raised, or a page bound to it would go on waiting.
    QVERIFY(!world.controller->isLoading());
    QVERIFY(!world.controller->isSummaryLoading());
    QVERIFY(!world.controller->hasSessionUser());
    QVERIFY(world.listReads().isEmpty() && world.reads("performance/summary").isEmpty());
    // The sort was replaced before the refusal; nothing else announced a change but the emptied detail.
    QCOMPARE(world.controller->query().orderByColumn, QStringLiteral("bonusAmount"));
    // The refusal reaches the caller through the task alone; error() is kept for failed reads.
    QVERIFY(!world.controller->error());
    QVERIFY(changed.count() <= 2);
}

// The rows are one page of 10, while the total of 23 counts what the filter matches.
void TestDesktopPersonalPerformanceController::loadsThePageAndItsTotalForTheUser()
{
    PersonalPerformanceWorld world;
    QVERIFY(!awaitOutcome(world.controller->load()).error);
    QCOMPARE(world.controller->rows().size(), 10);
    QCOMPARE(world.controller->total(), 23);
    QCOMPARE(world.controller->summary().totalAmount, QStringLiteral("5865.88"));
    QCOMPARE(world.controller->rows().constFirst().bonusItemId, QStringLiteral("950001"));
    // Page and total send the same text, paging included. The end date carries the last second of
    // its day, so a bonus dated in the afternoon of December 31 still falls inside the range.
    const QString sent = QStringLiteral(
        "pageNum=1&pageSize=10&userId=1&beginDate=2026-01-01 00:00:00&endDate=2026-12-31 23:59:59");
    // Comparing with a list of one entry also proves that a single load reads each endpoint once.
    QCOMPARE(world.listReads(), QStringList{sent});
    QCOMPARE(world.reads("performance/summary"), QStringList{sent});
}

// Each row names the endpoint that fails and the text expected from error() and from
// summaryError(), so one test body covers both directions.
void TestDesktopPersonalPerformanceController::aFailedPartKeepsWhatItShowed_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("summaryError");
    QTest::newRow("the page") << "/erp/finance/query/worker-performance/list"
                              << "ApiException: 维护中 (statusCode: null, code: 500)"
                              << "";
    QTest::newRow("the total") << "/erp/finance/query/worker-performance/summary"
                               << ""
                               << "ApiException: 维护中 (statusCode: null, code: 500)";
}

void TestDesktopPersonalPerformanceController::aFailedPartKeepsWhatItShowed()
{
    QFETCH(QString, failing);
    PersonalPerformanceWorld world;
    QVERIFY(!awaitOutcome(world.controller->load()).error);
    // The fault is set after a first good load, since there must be something shown before it can
    // be kept.
    world.fixture.service.fault("GET", failing.toStdString(),
                                Fault::reply(ServiceBody::envelope(500, "维护中")));
    // The task itself ends without an error although one part failed; a failed read is reported
    // through error() or summaryError(), unlike the refusal without a user.
    QVERIFY(!awaitOutcome(world.controller->changePage(2, 10)).error);
    // QTEST compares with the named column of the current data row. A missing error becomes an
    // empty text here, so the column can express both cases.
    QTEST(world.controller->error().value_or(QString()), "error");
    QTEST(world.controller->summaryError().value_or(QString()), "summaryError");
    QVERIFY(!world.controller->isLoading() && !world.controller->isSummaryLoading());
    // What failed shows what it showed before; the other part moved on.
    QCOMPARE(world.controller->summary().totalAmount, QStringLiteral("5865.88"));
    // 23 holds in both rows: it is the kept value when the page failed and the value read again
    // when page two arrived.
    QCOMPARE(world.controller->total(), 23);
    // With the page failing, page one still stands and begins with 950001; with the total failing,
    // page two has replaced it and begins with the eleventh bonus, 950011.
    QCOMPARE(world.controller->rows().constFirst().bonusItemId,
             world.controller->error() ? QStringLiteral("950001") : QStringLiteral("950011"));
}

void TestDesktopPersonalPerformanceController::sortsByTheAmountFromPageOne()
{
    PersonalPerformanceWorld world;
    // Starting on page two makes the return to page one visible after the first click.
    QVERIFY(!awaitOutcome(world.controller->changePage(2, 10)).error);
    QStringList seen;
    // Three clicks make one full round: ascending, descending, then no sort.
    for (int click = 0; click < 3; ++click) {
        QVERIFY(!awaitOutcome(world.controller->toggleBonusAmountSort()).error);
        // One entry reads page:direction:first row. The first arg fills %1, the second call fills
        // %2 and %3 together, giving for example 1:descending:950008.
        seen.append(
            QStringLiteral("%1:%2:%3")
                .arg(world.controller->query().pageNum)
                .arg(world.controller->query().isAsc, world.controller->rows().constFirst().bonusItemId));
    }
    QCOMPARE(seen, (QStringList{"1:ascending:950001", "1:descending:950008", "1::950001"}));
    const QStringList reads = world.listReads();
    // Counted from the end, because the list begins with the read of changePage. The query holds
    // ascending, the request sends asc.
    QVERIFY(reads.at(reads.size() - 3).endsWith("orderByColumn=bonusAmount&isAsc=asc"));
    QVERIFY(reads.at(reads.size() - 2).endsWith("orderByColumn=bonusAmount&isAsc=desc"));
    // Without a sort the parameter is left out altogether, not sent with an empty value.
    QVERIFY(!reads.last().contains("orderByColumn"));
}

void TestDesktopPersonalPerformanceController::appliesAQueryAndDropsTheSelection()
{
    PersonalPerformanceWorld world;
    QVERIFY(!awaitOutcome(world.controller->load()).error);
    world.controller->selectRow(world.controller->rows().constFirst());
    QVERIFY(world.controller->selectedRow());
    // applyQuery takes a whole query, so the current one is copied and one field changed; the
    // dates and page size come along with it.
    DesktopPersonalPerformanceQuery query = world.controller->query();
    query.projectId = QStringLiteral("1002");
    QVERIFY(!awaitOutcome(world.controller->applyQuery(query)).error);
    QVERIFY(!world.controller->selectedRow());
    QCOMPARE(world.controller->total(), 11);
    // The trailing & pins the whole id, so a longer one such as 10021 would not match.
    QVERIFY(world.listReads().last().contains("userId=1&projectId=1002&"));
}

void TestDesktopPersonalPerformanceController::selectsARowOnce()
{
    PersonalPerformanceWorld world;
    QVERIFY(!awaitOutcome(world.controller->load()).error);
    // A copy, so the row stays valid whatever the controller does with its own list.
    const DesktopPersonalPerformanceRow row = world.controller->rows().at(2);
    QSignalSpy changed(world.controller.get(), &ChangeNotifier::changed);
    world.controller->selectRow(row);
    QVERIFY(waitUntil([&] { return world.controller->selectedRow().has_value(); }));
    // How often one selection announces itself is left open; the count is noted so that selecting
    // the same row again can be shown to add nothing.
    const int once = changed.count();
    QVERIFY(once >= 1);
    world.controller->selectRow(row);
    QCOMPARE(changed.count(), once);
    QCOMPARE(world.controller->selectedRow()->bonusItemId, row.bonusItemId);
    // Emptying the ticks, as the list page does on a row click, keeps the shown row.
    world.controller->clearTicks();
    QVERIFY(world.controller->selectedRow());
    world.controller->clearSelection();
    QVERIFY(!world.controller->selectedRow());
    // Neither clearTicks nor clearSelection announced a change here, so a listener of changed
    // hears of neither.
    QCOMPARE(changed.count(), once);
}

void TestDesktopPersonalPerformanceController::loadsTheProjectsWithoutAUser()
{
    PersonalPerformanceWorld world;
    world.userId.clear();
    QVERIFY(!awaitOutcome(world.controller->loadProjects()).error);
    QCOMPARE(world.controller->projects().size(), 3);
    QVERIFY(!world.controller->projectsError());
    // A failed load keeps the options it had, with its text.
    world.fixture.service.fault("GET", "/erp/selector/project/options",
                                Fault::reply(ServiceBody::envelope(500, "")));
    // As with a failed page, the task ends without an error and the failure is found in
    // projectsError().
    QVERIFY(!awaitOutcome(world.controller->loadProjects()).error);
    QCOMPARE(world.controller->projects().size(), 3);
    QCOMPARE(world.controller->projectsError().value_or(QString()),
             QStringLiteral("ApiException: 获取个人绩效项目选项失败 (statusCode: null, code: 500)"));
    QVERIFY(!world.controller->isProjectsLoading());
}

void TestDesktopPersonalPerformanceController::exportsTheWholeFilter()
{
    PersonalPerformanceWorld world;
    DesktopPersonalPerformanceQuery query = world.controller->query();
    // 23 bonuses at 20 a page take two reads, so the export has to go past the first page.
    query.pageSize = 20;
    QList<qint64> progress;
    // The export is built straight from the repository, without the controller. The first callback
    // returning false lets the build run to its end; the second receives the progress.
    const auto built = awaitOutcome(DesktopPersonalPerformanceExport(world.repository())
                                        .build(
                                            query, QStringLiteral("1"), [] { return false; },
                                            [&progress](qint64 read, qint64) { progress.append(read); }));
    // Both layers are checked before the double dereference below: the outcome may hold no value,
    // and the value may itself be empty.
    QVERIFY2(built.value && *built.value, qPrintable(failureMessage(built.error)));
    // Progress counts the rows read so far, not those of one page: 20, then 20 + 3 = 23.
    QCOMPARE(progress, (QList<qint64>{20, 23}));
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**built.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // 25 lines are the title, the headings and 23 bonuses, so the first bonus stands at index 2
    // and bonus n at index n + 1.
    QCOMPARE(lines.size(), 25);
    QCOMPARE(lines.at(0), QStringLiteral("个人绩效"));
    QCOMPARE(lines.at(1), QStringLiteral("结算日期|项目名称|客户名称|客户负责人|项目负责人|绩效奖金"));
    // The day of a date with a time; the amount as read; the empty project name as sent.
    QCOMPARE(lines.at(3),
             QStringLiteral("2026-12-05|临港物流仓库钢结构|上海临港物流发展有限公司|陈国良|孙永辉|110.125"));
    QCOMPARE(lines.at(6).section('|', 1, 1), QString());
    // Index 9 is the eighth bonus, 950008. The workbook keeps 1200.5, where the page's table pads
    // it to 1200.50.
    QCOMPARE(lines.at(9).section('|', 5, 5), QStringLiteral("1200.5"));
    // The reads went one after the other with the user's id and the query's page size.
    const QStringList reads = world.listReads();
    QCOMPARE(reads.size(), 2);
    QVERIFY(reads.at(1).startsWith("pageNum=2&pageSize=20&userId=1&"));
}

void TestDesktopPersonalPerformanceController::anotherUserStopsTheExport()
{
    PersonalPerformanceWorld world;
    QVERIFY(!awaitOutcome(world.controller->load()).error);
    DesktopListExportRun run;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.xlsx"));
    int asked = 0;
    const DesktopSaveLocationChooser chooser = [&world, &asked, path](DesktopSaveDialogRequest) {
        ++asked;
        // Someone else signs in while the place is chosen.
        world.userId = QStringLiteral("2");
        // A usable path is returned all the same, so the change of user is what stops the export,
        // not a missing place.
        return chosenPath(path);
    };
    const auto outcome = awaitOutcome(world.controller->runExport(
        &run, [] { return true; }, chooser));
    QCOMPARE(outcome.value, std::optional(DesktopListExportOutcome::stopped));
    // The user is therefore compared again after the place is chosen and before the file is
    // written.
    QVERIFY(!QFile::exists(path));

    // The same run object serves again, which shows that a stopped export leaves it ready for
    // another.
    world.userId = QStringLiteral("1");
    asked = 0;
    // A path is given only for a proposed name with the expected beginning; with another name the
    // export would have no place, and the check for saved would fail.
    const DesktopSaveLocationChooser keeps = [&asked, path](DesktopSaveDialogRequest request) {
        ++asked;
        return chosenPath(request.proposedName.startsWith(QStringLiteral("个人绩效_"))
                              ? std::optional<QString>(path)
                              : std::nullopt);
    };
    const auto saved = awaitOutcome(world.controller->runExport(
        &run, [] { return true; }, keeps));
    QVERIFY2(saved.value, qPrintable(failureMessage(saved.error)));
    QCOMPARE(*saved.value, DesktopListExportOutcome::saved);
    QCOMPARE(asked, 1);
    QVERIFY(QFile::exists(path));

    // Without a user the export is refused before anything is read.
    world.userId.clear();
    // The earlier exports have already read, so the count is noted here and compared after the
    // refusal.
    const qsizetype reads = world.listReads().size();
    QCOMPARE(failureOf(awaitOutcome(world.controller->runExport(
                                        &run, [] { return true; }, keeps))
                           .error),
             QStringLiteral("state: 当前登录用户身份尚未就绪"));
    QCOMPARE(world.listReads().size(), reads);
}

// The Q_OBJECT class is defined in a source file, so its moc output must be included after it;
// without that the meta-object would be undefined at link time.
APP_TEST_MAIN(TestDesktopPersonalPerformanceController)
#include "test_desktop_personal_performance_controller.moc"
