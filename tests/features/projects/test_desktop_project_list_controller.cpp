/*
 * Drives the project list controller over recorded fake requests, so that a test decides when and
 * in which order replies arrive. A Harness owns the fake, the recorded dictionary GETs and the
 * controller; a test starts a call, sets a recorded reply, then reads rows, total, query or error.
 * List and detail GETs share one list and are picked by position, so the order in which a test
 * starts its loads fixes the indexes it uses later. Many checks follow setValue without a wait and
 * rest on the reply reaching the controller synchronously.
 */
#include "core/errors.h"
#include "features/projects/desktop_project_list_controller.h"
#include "project_test_doubles.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Serves as the good reply for whichever dictionary is asked for: one entry, which the controller
// turns into the label map {"a": "甲"}.
Json dictionaryBody()
{
    return {{"code", 200}, {"data", Json::array({{{"dictValue", "a"}, {"dictLabel", "甲"}}})}};
}

// A controller over fake request functions; the dictionary GETs are recorded and answered by the test.
struct Harness
{
    std::shared_ptr<ProjectListFake> fake = ProjectListFake::create();
    // Shared with the request function below, which appends to the same list the tests read and
    // answer.
    std::shared_ptr<QList<std::pair<QString, SharedResult<Json>>>> dictionaryCalls =
        std::make_shared<QList<std::pair<QString, SharedResult<Json>>>>();
    // Dictionary requests answered at once.
    std::shared_ptr<bool> answerAtOnce = std::make_shared<bool>(false);
    std::unique_ptr<DesktopProjectListController> controller;
    int notifications = 0;

    Harness()
    {
        auto calls = dictionaryCalls;
        auto atOnce = answerAtOnce;
        // The request function captures the shared pointers, not the harness, so it does not
        // depend on where the harness lives.
        auto repository = std::make_shared<DesktopProjectListRepository>(
            fakeProjectListApi(fake), [calls, atOnce](QString path) {
                SharedResult<Json> reply;
                if (*atOnce) {
                    reply.setValue(dictionaryBody());
                }
                // Copies of a SharedResult stand for one result: setting the recorded copy later
                // completes the envelope returned here.
                calls->append({path, reply});
                return fakeListEnvelope(reply);
            });
        // The controller gets a clock that stands still, so what it takes from this function does
        // not vary with the day of the run.
        controller = std::make_unique<DesktopProjectListController>(
            repository, [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 0)); });
        // The counter is reached through this, so a Harness has to stay where it was built.
        QObject::connect(controller.get(), &ChangeNotifier::changed, [this] { ++notifications; });
    }

    void answerDictionaries()
    {
        // Goes over the whole list, so a request answered earlier gets its value once more; tests
        // that call this twice rely on that being accepted.
        for (auto &[path, reply] : *dictionaryCalls) {
            reply.setValue(dictionaryBody());
        }
    }

    // Loads a page of the ids and answers everything.
    void loadPage(const QStringList &ids, qint64 total, int pageNum = 1)
    {
        // Only the page number changes; order and filters stay as the controller has them.
        auto query = controller->query().withPage(pageNum);
        auto task = controller->applyQuery(query);
        // The list GET goes out within applyQuery, so back() is that request. List and
        // dictionaries are both answered before the wait, as nothing else would answer them.
        fake->gets.back().reply.setValue(projectPage(ids, total));
        answerDictionaries();
        awaitOutcome(std::move(task));
    }
};

} // namespace

// Each test builds its own Harness, so the recorded requests start at index 0 every time.
class TestDesktopProjectListController final : public QObject
{
    Q_OBJECT

private slots:
    void sortFlipsAndRefuses();
    void newestListLoadWins();
    void failedLoadKeepsRows();
    void deleteMovesBackOnEmptyPage_data();
    void deleteMovesBackOnEmptyPage();
    void deleteRefusals();
    void removeManyDropsRepeats();
    void loadDuringDeleteDoesNothing();
    void dictionaryLoadsAreShared();
    void failedDictionaryDoesNotBlockTheList();
    void detailStaleAfterClear();
    void repliesAfterDisposeChangeNothing();
};

void TestDesktopProjectListController::sortFlipsAndRefuses()
{
    Harness h;
    // One empty page for each of the five accepted sorts; the refused sixth must send nothing and
    // has no page.
    h.fake->queuedGets[ProjectListFake::anyPath] = {
        projectPage({}, 0), projectPage({}, 0), projectPage({}, 0), projectPage({}, 0), projectPage({}, 0)};
    *h.answerAtOnce = true;
    auto &c = *h.controller;
    awaitOutcome(c.setOrderBy(QStringLiteral("projectName")));
    QCOMPARE(c.query().orderByColumn, QStringLiteral("projectName"));
    QCOMPARE(c.query().isAsc, QStringLiteral("ascending"));
    QCOMPARE(c.query().pageNum, 1);
    // Choosing the current column again flips the direction: ascending, descending, then
    // ascending.
    awaitOutcome(c.setOrderBy(QStringLiteral("projectName")));
    QCOMPARE(c.query().isAsc, QStringLiteral("descending"));
    awaitOutcome(c.setOrderBy(QStringLiteral("projectName")));
    QCOMPARE(c.query().isAsc, QStringLiteral("ascending"));
    // The column is trimmed before it is stored: " entryDate " becomes "entryDate".
    awaitOutcome(c.setOrderBy(QStringLiteral(" entryDate ")));
    QCOMPARE(c.query().orderByColumn, QStringLiteral("entryDate"));
    // An empty column restores the default order, establishDate descending.
    awaitOutcome(c.setOrderBy(QString()));
    QCOMPARE(c.query().orderByColumn, QStringLiteral("establishDate"));
    QCOMPARE(c.query().isAsc, QStringLiteral("descending"));

    // Taken before the refused column, to show that a refusal changes neither the query nor the
    // number of requests.
    const auto before = c.query();
    const qsizetype requests = h.fake->gets.size();
    const auto refused = awaitOutcome(c.setOrderBy(QStringLiteral("createTime")));
    QCOMPARE(failureMessage(refused.error), QStringLiteral("尚未确认该项目排序字段"));
    QCOMPARE(c.query(), before);
    QCOMPARE(h.fake->gets.size(), requests);
}

void TestDesktopProjectListController::newestListLoadWins()
{
    Harness h;
    auto &c = *h.controller;
    auto first = c.load();
    auto second = c.load();
    QCOMPARE(h.fake->gets.size(), 2);
    // The newer request is answered first. That ends the loading although request 0 is still open,
    // and the late reply with id 1 must not replace id 2.
    h.fake->gets[1].reply.setValue(projectPage({"2"}, 1));
    QVERIFY(!c.isLoading());
    h.fake->gets[0].reply.setValue(projectPage({"1"}, 1));
    QCOMPARE(c.rows().size(), 1);
    QCOMPARE(c.rows()[0].projectId, QStringLiteral("2"));

    auto third = c.load();
    auto fourth = c.load();
    // Now the older request is answered first: its rows are dropped and loading goes on until
    // request 3 brings id 4.
    h.fake->gets[2].reply.setValue(projectPage({"3"}, 1));
    QVERIFY(c.isLoading());
    QCOMPARE(c.rows()[0].projectId, QStringLiteral("2"));
    h.fake->gets[3].reply.setValue(projectPage({"4"}, 1));
    QVERIFY(!c.isLoading());
    QCOMPARE(c.rows()[0].projectId, QStringLiteral("4"));
    // No dictionary was answered until here, so rows and the loading state above moved on the list
    // reply alone.
    h.answerDictionaries();
}

void TestDesktopProjectListController::failedLoadKeepsRows()
{
    Harness h;
    h.loadPage({"1", "2"}, 2);
    auto task = h.controller->load();
    h.fake->gets.back().reply.setValue(Json{{"code", 500}, {"msg", "坏了"}});
    QCOMPARE(h.controller->rows().size(), 2);
    QCOMPARE(h.controller->total(), 2);
    // The text carries the msg and code of the body; statusCode is null because the failure lies
    // in the envelope, not in an HTTP status.
    QCOMPARE(h.controller->error(),
             std::optional<QString>(QStringLiteral("ApiException: 坏了 (statusCode: null, code: 500)")));
}

void TestDesktopProjectListController::deleteMovesBackOnEmptyPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pageAfter");
    // Deleting all rows of page 3 leads to page 2, while page 1 has no page before it and stays.
    QTest::newRow("page 3") << 3 << 2;
    QTest::newRow("page 1") << 1 << 1;
}

void TestDesktopProjectListController::deleteMovesBackOnEmptyPage()
{
    QFETCH(int, page);
    Harness h;
    h.loadPage({"21", "22"}, 22, page);
    auto &c = *h.controller;
    // The delete is answered at once, so what stays open after removeMany is the reload of the
    // list.
    h.fake->queuedDeletes.append(Json{{"code", 200}});
    auto task = c.removeMany({QStringLiteral("21"), QStringLiteral("22")});
    // Deleting lasts until the reload is answered, but total (22 - 2 = 20) and rows are already
    // adjusted.
    QVERIFY(c.isDeleting());
    QCOMPARE(c.total(), 20);
    QVERIFY(c.rows().isEmpty());
    QTEST(c.query().pageNum, "pageAfter");
    // The first pair of the reload's query is the page number, which must be the one moved back
    // to.
    QCOMPARE(h.fake->gets.back().query.first().second, QString::number(c.query().pageNum));
    h.fake->gets.back().reply.setValue(projectPage({"11"}, 20));
    const auto outcome = awaitOutcome(std::move(task));
    QVERIFY(outcome.done && !outcome.error);
    QVERIFY(!c.isDeleting());
    QCOMPARE(c.rows().size(), 1);
}

void TestDesktopProjectListController::deleteRefusals()
{
    Harness h;
    // The total of 1 for two rows is meant: it is needed for the lower bound checked further down.
    h.loadPage({"1", "2"}, 1);
    auto &c = *h.controller;
    // An id that is not among the loaded rows is refused.
    QCOMPARE(failureMessage(awaitOutcome(c.remove(QStringLiteral("9"))).error),
             QStringLiteral("当前无法删除，请刷新后重试"));
    // While a load is open even a listed id is refused; neither refusal sends a DELETE.
    auto loading = c.load();
    QCOMPARE(failureMessage(awaitOutcome(c.remove(QStringLiteral("1"))).error),
             QStringLiteral("当前无法删除，请刷新后重试"));
    QVERIFY(h.fake->deletes.isEmpty());
    // Ends the open load, without which the next delete would be refused too.
    h.fake->gets.back().reply.setValue(projectPage({"1", "2"}, 1));

    // A total below the number of ids goes to 0, not below.
    h.fake->queuedDeletes.append(Json{{"code", 200}});
    auto task = c.removeMany({QStringLiteral("1"), QStringLiteral("2")});
    // 1 - 2 would be -1.
    QCOMPARE(c.total(), 0);
    h.fake->gets.back().reply.setValue(projectPage({}, 0));
    awaitOutcome(std::move(task));

    // A failed delete leaves the page as it was and reaches the caller.
    h.loadPage({"5"}, 1);
    h.fake->queuedDeletes.append(Json{{"code", 500}, {"msg", "被引用"}});
    const auto failed = awaitOutcome(c.remove(QStringLiteral("5")));
    QCOMPARE(failureMessage(failed.error), QStringLiteral("被引用"));
    QVERIFY(!c.isDeleting());
    QCOMPARE(c.rows().size(), 1);
}

void TestDesktopProjectListController::removeManyDropsRepeats()
{
    Harness h;
    h.loadPage({"7", "8", "9"}, 3);
    h.fake->queuedDeletes.append(Json{{"code", 200}});
    auto task = h.controller->removeMany({QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("9")});
    QCOMPARE(h.fake->deletes.size(), 1);
    // The repeated 7 is dropped, and the rest goes into a single path, joined by commas.
    QCOMPARE(h.fake->deletes[0].path, QStringLiteral("/erp/project/7,9"));
    h.fake->gets.back().reply.setValue(projectPage({"8"}, 1));
    awaitOutcome(std::move(task));
}

void TestDesktopProjectListController::loadDuringDeleteDoesNothing()
{
    Harness h;
    h.loadPage({"1", "2"}, 2);
    auto &c = *h.controller;
    // No delete reply is queued, so the controller stays in its deleting state until the test
    // answers.
    auto task = c.remove(QStringLiteral("1"));
    QVERIFY(c.isDeleting());
    const qsizetype requests = h.fake->gets.size();
    // Both calls must finish by themselves, without a request, or these waits would get no answer.
    awaitOutcome(c.load());
    awaitOutcome(c.loadDetail(QStringLiteral("2")));
    QCOMPARE(h.fake->gets.size(), requests);
    h.fake->deletes[0].reply.setValue(Json{{"code", 200}});
    // The delete's success sends exactly one GET, the reload.
    QCOMPARE(h.fake->gets.size(), requests + 1);
    h.fake->gets.back().reply.setValue(projectPage({"2"}, 1));
    QVERIFY(awaitOutcome(std::move(task)).done);
    QVERIFY(!c.isDeleting());
}

void TestDesktopProjectListController::dictionaryLoadsAreShared()
{
    Harness h;
    auto &c = *h.controller;
    auto first = c.loadInvoiceStatusLabels();
    // A second call while the first is open joins it: one request, and both tasks finish with its
    // reply.
    auto second = c.loadInvoiceStatusLabels();
    QCOMPARE(h.dictionaryCalls->size(), 1);
    QCOMPARE(h.dictionaryCalls->at(0).first, QStringLiteral("/system/dict/data/type/erp_invoice_status"));
    QVERIFY(c.isInvoiceStatusLoading());
    h.answerDictionaries();
    QVERIFY(awaitOutcome(std::move(first)).done);
    QVERIFY(awaitOutcome(std::move(second)).done);
    QVERIFY(c.isInvoiceStatusLoaded());
    QCOMPARE(c.invoiceStatusLabels(), (DesktopStatusLabels{{"a", "甲"}}));
    // Once loaded, a plain call sends nothing; passing true asks again.
    awaitOutcome(c.loadInvoiceStatusLabels());
    QCOMPARE(h.dictionaryCalls->size(), 1);
    auto forced = c.loadInvoiceStatusLabels(true);
    QCOMPARE(h.dictionaryCalls->size(), 2);
    h.answerDictionaries();
}

void TestDesktopProjectListController::failedDictionaryDoesNotBlockTheList()
{
    Harness h;
    auto &c = *h.controller;
    auto task = c.load();
    h.fake->gets.back().reply.setValue(projectPage({"1"}, 1));
    for (auto &[path, reply] : *h.dictionaryCalls) {
        // Only the receipt dictionary fails, so its state can be told apart from the invoice one.
        reply.setValue(path.endsWith("erp_receipt_status") ? Json{{"code", 500}, {"msg", "字典坏了"}}
                                                           : dictionaryBody());
    }
    awaitOutcome(std::move(task));
    QCOMPARE(c.rows().size(), 1);
    QVERIFY(c.receiptStatusError());
    QVERIFY(!c.isReceiptStatusLoaded());
    QVERIFY(c.isInvoiceStatusLoaded());
    auto again = c.load();
    // The first load asked for two dictionaries; this one repeats only the failed one, 2 + 1 = 3.
    QCOMPARE(h.dictionaryCalls->size(), 3);
    QVERIFY(h.dictionaryCalls->back().first.endsWith("erp_receipt_status"));
    h.fake->gets.back().reply.setValue(projectPage({"1"}, 1));
    h.answerDictionaries();
}

void TestDesktopProjectListController::detailStaleAfterClear()
{
    Harness h;
    auto &c = *h.controller;
    // A blank id sends no request, and " 4 " is trimmed before it goes into the path.
    awaitOutcome(c.loadDetail(QStringLiteral("  ")));
    QVERIFY(h.fake->gets.isEmpty());
    auto task = c.loadDetail(QStringLiteral(" 4 "));
    QVERIFY(c.isDetailLoading());
    QCOMPARE(h.fake->gets[0].path, QStringLiteral("/erp/project/4"));
    c.clearDetail();
    // The reply comes after clearDetail and is dropped; it must not bring the cleared detail back.
    h.fake->gets[0].reply.setValue(Json{{"code", 200}, {"data", {{"projectId", "4"}}}});
    QVERIFY(!c.detail());
    QVERIFY(!c.isDetailLoading());
    auto loaded = c.loadDetail(QStringLiteral("4"));
    h.fake->gets[1].reply.setValue(Json{{"code", 200}, {"data", {{"projectId", "4"}}}});
    QVERIFY(c.detail());
    QCOMPARE(c.detail()->row.projectId, QStringLiteral("4"));
}

void TestDesktopProjectListController::repliesAfterDisposeChangeNothing()
{
    Harness h;
    auto &c = *h.controller;
    auto task = c.load();
    auto detail = c.loadDetail(QStringLiteral("1"));
    c.dispose();
    // Counted after dispose, so that only notifications caused by the late replies would show up
    // as a difference.
    const int notifications = h.notifications;
    h.fake->gets[0].reply.setValue(projectPage({"1"}, 1));
    h.fake->gets[1].reply.setValue(Json{{"code", 200}, {"data", {{"projectId", "1"}}}});
    h.answerDictionaries();
    QVERIFY(c.rows().isEmpty());
    QVERIFY(!c.detail());
    QCOMPARE(h.notifications, notifications);
    // A load after dispose finishes without a request: the two GETs are those from before it.
    awaitOutcome(c.load());
    QCOMPARE(h.fake->gets.size(), 2);
}

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
APP_TEST_MAIN(TestDesktopProjectListController)
#include "test_desktop_project_list_controller.moc"
