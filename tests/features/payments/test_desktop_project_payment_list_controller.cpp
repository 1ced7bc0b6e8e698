/*
 * Exercises a payment-list controller against a fake repository whose replies can be held back and
 * released in a chosen order, so that overlapping loads, deletes and disposal can be staged. Most
 * cases build a Harness, load a page, start coroutine tasks and then compare the controller's
 * state with the fake's log of what was asked. A hold flag has to be set before the call it is
 * meant to catch; the reply is then given through the held list and the task awaited. The last
 * case runs the same controller over real repositories and a local HTTP service, once for each
 * business domain.
 */
#include "core/errors.h"
#include "features/payments/av_project_payment_list_repository.h"
#include "features/payments/desktop_project_payment_list_controller.h"
#include "project_payment_list_fake.h"

#include "service/file_routes.h"
#include "service/project_payment_routes.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The controller gets this moment as its clock, so the default range starts at 2026-01-01 00:00:00
// on whatever day the tests run.
const QDateTime now(QDate(2026, 3, 5), QTime(9, 0));

// A controller over the fake repository, counting its notifications.
struct Harness
{
    // Shared with the controller, so a case can still change the replies, hold them and read the
    // log after the controller has been built.
    std::shared_ptr<ProjectPaymentListFake> fake = std::make_shared<ProjectPaymentListFake>();
    std::unique_ptr<DesktopProjectPaymentListController> controller;
    int notifications = 0;

    Harness()
    {
        controller = std::make_unique<DesktopProjectPaymentListController>(fake, [] { return now; });
        // The lambda keeps the address of this harness, so a Harness must stay where it was
        // constructed for as long as its controller lives.
        QObject::connect(controller.get(), &ChangeNotifier::changed, [this] { ++notifications; });
    }

    // Loads page `pageNum` of these rows, the replies given at once.
    void loadPage(const QStringList &ids, qint64 total, int pageNum = 1)
    {
        // Applying a query asks for both the page and the total, so both need a reply ready before
        // the call.
        fake->page.value = ProjectPaymentListFake::pageOf(ids, total);
        fake->summary.value = QStringLiteral("100.00");
        QVERIFY(awaitOutcome(controller->applyQuery(controller->query().withPage(pageNum))).done);
    }

    // Loads a page of payment "1" and its detail, which names file "5"; the file read is held.
    void loadDetailWithHeldAttachment()
    {
        loadPage({"1"}, 1);
        fake->detail.value = Json{{"paymentId", "1"}, {"attachmentUrl", "5"}};
        // Held before the detail is asked for, because the file read follows the detail by itself.
        // loadDetail still finishes, which shows that it does not wait for the files.
        fake->files.hold = true;
        QVERIFY(awaitOutcome(controller->loadDetail(QStringLiteral("1"))).done);
    }
};

// Starts from the default query and replaces only the sort, so the policy cases can tell a dropped
// sort from one that was never set.
DesktopProjectPaymentListQuery sorted(const QString &column, const QString &direction)
{
    DesktopProjectPaymentListQuery query = DesktopProjectPaymentListQuery::currentYear(now);
    query.orderByColumn = column;
    query.isAsc = direction;
    return query;
}

// A payment as the service stores it. Its attachment id 501 has to be among the seeded files for
// the detail to find its file, and the amount is text, as in "1000.25".
OrderedJson routePayment(const char *id, const char *amount)
{
    OrderedJson payment = OrderedJson::parse(R"({"projectNameSnapshot":"滨江改造","payeeName":"张三",
        "submitDate":"2026-03-01 09:00:00","paymentMethod":"bank_transfer","paymentStage":"final",
        "invoiceStatus":"issued","approveStatus":"approved","attachmentUrl":"501"})");
    payment["paymentId"] = id;
    payment["paymentAmount"] = amount;
    return payment;
}

} // namespace

// Qt Test runs the private slots as cases; a slot ending in _data fills the rows for the case of
// the same name, which then runs once per row.
class TestDesktopProjectPaymentListController final : public QObject
{
    Q_OBJECT

private slots:
    void startsNewestFirstOfTheYear();
    void sortCyclesThroughUnsorted();
    void sortRefusesOtherColumns_data();
    void sortRefusesOtherColumns();
    void onlyTheLatestRepliesCount();
    void detailThenItsAttachments_data();
    void detailThenItsAttachments();
    void attachmentsOfAClearedDetailAreDropped();
    void deleteRefusals_data();
    void deleteRefusals();
    void deleteReloads_data();
    void deleteReloads();
    void failedDeletes_data();
    void failedDeletes();
    void policyNormalizes_data();
    void policyNormalizes();
    void nothingChangesAfterDispose();
    void readsBothDomainsOfTheService_data();
    void readsBothDomainsOfTheService();
};

void TestDesktopProjectPaymentListController::startsNewestFirstOfTheYear()
{
    Harness h;
    auto &c = *h.controller;
    QCOMPARE(c.query().orderByColumn, QStringLiteral("submitDate"));
    QCOMPARE(c.query().isAsc, QStringLiteral("descending"));
    QCOMPARE(c.query().beginTime, std::optional<QString>(QStringLiteral("2026-01-01 00:00:00")));
    QCOMPARE(c.query().pageSize, 10);
    // Building the controller asks for nothing; the first request comes with load().
    QVERIFY(h.fake->log.pages.isEmpty());

    // Holding both replies keeps the two loading flags up long enough to be checked one by one.
    h.fake->page.hold = true;
    h.fake->summary.hold = true;
    auto task = c.load();
    // The page and the total go out together with the same query.
    QCOMPARE(h.fake->log.pages.size(), 1);
    QCOMPARE(h.fake->log.summaries, h.fake->log.pages);
    QVERIFY(c.isLoading() && c.isSummaryLoading());
    h.fake->page.held[0].setValue(ProjectPaymentListFake::pageOf({"1"}, 1));
    QVERIFY(awaitOutcome(std::move(task)).done);
    // The page load does not wait for the total.
    QVERIFY(!c.isLoading() && c.isSummaryLoading());
    h.fake->summary.held[0].setValue(QStringLiteral("12.5"));
    // The task returned by load() has already ended, so the total can only be awaited by watching
    // its flag.
    QVERIFY(waitUntil([&] { return !c.isSummaryLoading(); }));
    QCOMPARE(c.summaryText(), std::optional<QString>(QStringLiteral("12.5")));
    // The text stays as the service sent it, while the parsed amount is written with two decimals:
    // "12.5" against "12.50".
    QCOMPARE(c.summaryAmount()->toFixed2(), QStringLiteral("12.50"));

    // A total that is no number keeps its text only; a failure its text form.
    h.fake->summary.hold = false;
    h.fake->summary.value = QStringLiteral("n/a");
    awaitOutcome(c.refreshSummary());
    QCOMPARE(c.summaryText(), std::optional<QString>(QStringLiteral("n/a")));
    QVERIFY(!c.summaryAmount());
    // The text "n/a" is still there from the refresh before, so the check below also shows that a
    // failure clears an earlier total.
    h.fake->summary.failure = std::make_exception_ptr(ApiException(QStringLiteral("坏了"), 500, 500));
    awaitOutcome(c.refreshSummary());
    QVERIFY(!c.summaryText());
    QCOMPARE(c.summaryError(),
             std::optional<QString>(QStringLiteral("ApiException: 坏了 (statusCode: 500, code: 500)")));
}

void TestDesktopProjectPaymentListController::sortCyclesThroughUnsorted()
{
    Harness h;
    // Page 3 of 30 rows, so that the return to page 1 after a change of sort can be seen.
    h.loadPage({"1"}, 30, 3);
    auto &c = *h.controller;
    // One column goes from descending to unsorted to ascending. Since the controller starts with
    // submitDate descending, the first toggle removes the sort.
    QVERIFY(awaitOutcome(c.toggleSort(QStringLiteral("submitDate"))).done);
    // Sorted descending before: no sort is sent at all, from page 1.
    QCOMPARE(h.fake->log.pages.last().orderByColumn, QString());
    QCOMPARE(h.fake->log.pages.last().isAsc, QString());
    QCOMPARE(h.fake->log.pages.last().pageNum, 1);
    QVERIFY(awaitOutcome(c.toggleSort(QStringLiteral("submitDate"))).done);
    QCOMPARE(c.query().isAsc, QStringLiteral("ascending"));
    // A different column starts at ascending; it does not take over the place in the cycle that
    // submitDate had reached.
    QVERIFY(awaitOutcome(c.toggleSort(QStringLiteral("paymentAmount"))).done);
    QCOMPARE(c.query().orderByColumn, QStringLiteral("paymentAmount"));
    QCOMPARE(c.query().isAsc, QStringLiteral("ascending"));
}

void TestDesktopProjectPaymentListController::sortRefusesOtherColumns_data()
{
    QTest::addColumn<QString>("column");
    // A real field of a payment, but not one the list can be sorted by, so being a known name is
    // not enough.
    QTest::newRow("unsortable") << QStringLiteral("paymentMethod");
    QTest::newRow("unknown") << QStringLiteral("billNo");
    QTest::newRow("empty") << QString();
}

void TestDesktopProjectPaymentListController::sortRefusesOtherColumns()
{
    QFETCH(QString, column);
    Harness h;
    h.loadPage({"1"}, 1);
    const DesktopProjectPaymentListQuery before = h.controller->query();
    // Counted after the setup load, so a refused toggle has to leave both the query and the number
    // of requests as they were.
    const qsizetype pages = h.fake->log.pages.size();
    const auto outcome = awaitOutcome(h.controller->toggleSort(column));
    QCOMPARE(failureOf(outcome.error), QStringLiteral("argument: 不支持的项目付款排序字段"));
    QCOMPARE(h.controller->query(), before);
    QCOMPARE(h.fake->log.pages.size(), pages);
}

void TestDesktopProjectPaymentListController::onlyTheLatestRepliesCount()
{
    Harness h;
    h.loadPage({"1"}, 1);
    auto &c = *h.controller;
    h.fake->detail.value = Json{{"paymentId", "1"}};
    // The detail is asked for first and stays open while the queries change, so its reply belongs
    // to a list state that has been replaced.
    h.fake->detail.hold = true;
    auto detail = c.loadDetail(QStringLiteral("1"));
    h.fake->page.hold = true;
    h.fake->summary.hold = true;
    // Both queries are copied from the loaded one before either is applied, so they differ from
    // each other in the payee only.
    DesktopProjectPaymentListQuery older = c.query();
    older.payeeName = QStringLiteral("旧");
    DesktopProjectPaymentListQuery newer = c.query();
    newer.payeeName = QStringLiteral("新");
    // Neither task is awaited yet, so both loads are open at once: held[0] belongs to the older
    // query and held[1] to the newer.
    auto first = c.applyQuery(older);
    auto second = c.applyQuery(newer);

    // The older replies arrive first or last: neither counts, and the newer load keeps the flags.
    h.fake->page.held[0].setValue(ProjectPaymentListFake::pageOf({"old"}, 1));
    h.fake->summary.held[0].setValue(QStringLiteral("999"));
    // The overtaken task ends normally and without an error; only its reply is dropped. The row
    // shown is still "1" from the setup.
    QVERIFY(awaitOutcome(std::move(first)).done);
    QVERIFY(c.isLoading() && c.isSummaryLoading());
    QCOMPARE(c.rows()[0].paymentId, QStringLiteral("1"));
    h.fake->page.held[1].setValue(ProjectPaymentListFake::pageOf({"new"}, 1));
    h.fake->summary.held[1].setValue(QStringLiteral("40"));
    QVERIFY(awaitOutcome(std::move(second)).done);
    QVERIFY(waitUntil([&] { return !c.isSummaryLoading(); }));
    QCOMPARE(c.rows()[0].paymentId, QStringLiteral("new"));
    QCOMPARE(c.summaryText(), std::optional<QString>(QStringLiteral("40")));

    // The detail asked before the queries were applied comes too late.
    h.fake->detail.held[0].setValue(Json{{"paymentId", "1"}, {"attachmentUrl", "5"}});
    // This reply names file "5". The empty attachment log shows that a dropped detail starts no
    // file read either.
    QVERIFY(awaitOutcome(std::move(detail)).done);
    QVERIFY(!c.detail());
    QVERIFY(!c.isDetailLoading());
    QVERIFY(h.fake->log.attachments.isEmpty());
}

void TestDesktopProjectPaymentListController::detailThenItsAttachments_data()
{
    // The detail is kept as JSON text so that a row can give an id as a number, as null or not at
    // all.
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QStringList>("asked");
    // The outer blanks are trimmed and the ids go out together, so two files make one request and
    // the expected list has the single entry "501,502".
    QTest::newRow("files") << R"({"paymentId":"1","attachmentUrl":" 501,502 "})" << QStringList{"501,502"};
    QTest::newRow("numeric id") << R"({"paymentId":1,"attachmentUrl":501})" << QStringList{"501"};
    // With the key missing, null or blank there is nothing to read, so no file request may be
    // sent.
    QTest::newRow("none") << R"({"paymentId":"1"})" << QStringList{};
    QTest::newRow("null") << R"({"paymentId":"1","attachmentUrl":null})" << QStringList{};
    QTest::newRow("blank") << R"({"paymentId":"1","attachmentUrl":"  "})" << QStringList{};
}

void TestDesktopProjectPaymentListController::detailThenItsAttachments()
{
    QFETCH(QString, detail);
    QFETCH(QStringList, asked);
    Harness h;
    h.loadPage({"1"}, 1);
    auto &c = *h.controller;
    h.fake->detail.value = Json::parse(detail.toStdString());
    DesktopPaymentAttachment file;
    file.name = QStringLiteral("合同.pdf");
    file.ossId = QStringLiteral("501");
    h.fake->files.value = {file};
    // The id is given with blanks around it; the repository is asked for "1", and detailId() holds
    // the trimmed form too.
    QVERIFY(awaitOutcome(c.loadDetail(QStringLiteral(" 1 "))).done);
    QCOMPARE(h.fake->log.details, QStringList{QStringLiteral("1")});
    QCOMPARE(c.detailId(), std::optional<QString>(QStringLiteral("1")));
    QVERIFY(waitUntil([&] { return !c.isAttachmentsLoading(); }));
    QCOMPARE(h.fake->log.attachments, asked);
    // The fake answers a read with one file, so the number of files equals the number of reads: 1
    // for "501,502" and 0 when nothing was asked.
    QCOMPARE(c.attachments().size(), asked.size());
    QVERIFY(!c.attachmentsError());
}

void TestDesktopProjectPaymentListController::attachmentsOfAClearedDetailAreDropped()
{
    Harness h;
    h.loadDetailWithHeldAttachment();
    auto &c = *h.controller;
    QVERIFY(c.isAttachmentsLoading());
    // Clearing takes the loading flag down at once, although the read itself is still unanswered.
    c.clearDetail();
    QVERIFY(!c.isAttachmentsLoading());
    DesktopPaymentAttachment late;
    late.name = QStringLiteral("晚到.pdf");
    h.fake->files.held[0].setValue({late});
    // A dropped reply changes nothing that could be waited for, so the event loop gets a moment to
    // deliver it before the list is checked.
    QTest::qWait(10);
    QVERIFY(c.attachments().isEmpty());

    // A failed read shows its text; the retry reads again.
    h.fake->files.hold = false;
    h.fake->files.failure = std::make_exception_ptr(StateError(QStringLiteral("当前无读取权限")));
    // The detail load succeeds even though its files fail; the failure is kept apart in
    // attachmentsError().
    QVERIFY(awaitOutcome(c.loadDetail(QStringLiteral("1"))).done);
    QVERIFY(waitUntil([&] { return !c.isAttachmentsLoading(); }));
    QCOMPARE(c.attachmentsError(), std::optional<QString>(QStringLiteral("Bad state: 当前无读取权限")));
    h.fake->files.failure = nullptr;
    h.fake->files.value = {late};
    QVERIFY(awaitOutcome(c.refreshAttachments()).done);
    QCOMPARE(c.attachments().size(), 1);
    QVERIFY(!c.attachmentsError());
}

void TestDesktopProjectPaymentListController::deleteRefusals_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("whileLoading");
    QTest::newRow("not on the page") << QStringList{"9"} << false;
    // One foreign id refuses the whole request: "1" is on the page, yet it is not deleted on its
    // own.
    QTest::newRow("one of two not on the page") << QStringList{"1", "9"} << false;
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("while a page loads") << QStringList{"1"} << true;
}

void TestDesktopProjectPaymentListController::deleteRefusals()
{
    QFETCH(QStringList, ids);
    QFETCH(bool, whileLoading);
    Harness h;
    h.loadPage({"1", "2"}, 2);
    auto &c = *h.controller;
    // Keeps the open load's task in scope while the delete is tried. Its page is never released,
    // so the controller counts as loading throughout.
    std::optional<QCoro::Task<void>> loading;
    if (whileLoading) {
        h.fake->page.hold = true;
        loading.emplace(c.load());
    }
    // One id goes through remove(), none or several through removeMany(), so both entry points
    // face the same refusal.
    const auto outcome = awaitOutcome(ids.size() == 1 ? c.remove(ids[0]) : c.removeMany(ids));
    QCOMPARE(failureOf(outcome.error), QStringLiteral("state: 当前无法删除，请刷新后重试"));
    // The refusal comes before anything is sent, and the deleting flag must not be left standing
    // after it.
    QVERIFY(h.fake->log.deletes.isEmpty());
    QVERIFY(!c.isDeleting());
}

void TestDesktopProjectPaymentListController::deleteReloads_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("reloadedPage");
    QTest::addColumn<qint64>("totalBeforeReload");
    // With 10 rows to a page, 21 rows need three pages and row 21 stands alone on the last. Once
    // it is gone, 20 rows fill two pages, so page 2 is loaded.
    QTest::newRow("only row of page 3")
        << 3 << QStringList{"21"} << qint64(21) << QStringList{"21"} << "remove:21" << 2 << qint64(20);
    // The page number does not fall below 1, even when the list becomes empty.
    QTest::newRow("only row of page 1")
        << 1 << QStringList{"1"} << qint64(1) << QStringList{"1"} << "remove:1" << 1 << qint64(0);
    // The repeated "1" is sent once. Two distinct rows taken from a total of 1 would give -1, so
    // the total stops at 0.
    QTest::newRow("two rows of a stale total 1")
        << 1 << QStringList{"1", "2", "3"} << qint64(1) << QStringList{"1", "2", "1"} << "removeMany:1,2" << 1
        << qint64(0);
}

void TestDesktopProjectPaymentListController::deleteReloads()
{
    QFETCH(int, page);
    QFETCH(QStringList, rows);
    QFETCH(qint64, total);
    QFETCH(QStringList, deleted);
    QFETCH(QString, sent);
    QFETCH(int, reloadedPage);
    QFETCH(qint64, totalBeforeReload);
    Harness h;
    h.loadPage(rows, total, page);
    auto &c = *h.controller;
    // The delete is answered at once but the reload is held, which stops the controller between
    // the two steps.
    h.fake->page.hold = true;
    auto task = deleted.size() == 1 ? c.remove(deleted[0]) : c.removeMany(deleted);
    QCOMPARE(h.fake->log.deletes, QStringList{sent});
    QVERIFY(waitUntil([&] { return !h.fake->page.held.isEmpty(); }));
    // The deleting flag covers the reload as well and falls only when the whole task ends.
    QVERIFY(c.isDeleting() && c.isLoading());
    // The total is lowered by the controller itself, since the reloaded page has not arrived yet.
    QCOMPARE(c.total(), totalBeforeReload);
    QCOMPARE(h.fake->log.pages.last().pageNum, reloadedPage);
    // The reload refreshes the total too.
    QCOMPARE(h.fake->log.summaries.size(), h.fake->log.pages.size());
    h.fake->page.held[0].setValue(ProjectPaymentListFake::pageOf({}, 0));
    QVERIFY(awaitOutcome(std::move(task)).done);
    QVERIFY(!c.isDeleting());
}

void TestDesktopProjectPaymentListController::failedDeletes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("reloads");
    QTest::addColumn<QString>("failure");
    // A right or scope checked again after the request was sent: the rows may be gone.
    QTest::newRow("right lost after sending") << "state" << true << "state: 当前无删除权限";
    // A refusal by the service or by the id check means that nothing was deleted, so the rows
    // shown remain valid and no reload is made.
    QTest::newRow("service refusal") << "api" << false << "api: 付款单已审批";
    QTest::newRow("invalid ids") << "argument" << false << "argument: 付款身份无效";
}

void TestDesktopProjectPaymentListController::failedDeletes()
{
    QFETCH(QString, kind);
    QFETCH(bool, reloads);
    QFETCH(QString, failure);
    Harness h;
    h.loadPage({"1", "2"}, 2);
    auto &c = *h.controller;
    h.fake->removal.failure =
        kind == QLatin1String("state") ? std::make_exception_ptr(StateError(QStringLiteral("当前无删除权限")))
        : kind == QLatin1String("api")
            ? std::make_exception_ptr(ApiException(QStringLiteral("付款单已审批"), 200, 500))
            : std::make_exception_ptr(ArgumentError(QStringLiteral("ids"), QStringLiteral("付款身份无效")));
    const qsizetype pages = h.fake->log.pages.size();
    // The reload would bring one row where two are shown, so the row count at the end tells
    // whether it took place.
    h.fake->page.value = ProjectPaymentListFake::pageOf({"2"}, 1);
    const auto outcome = awaitOutcome(c.remove(QStringLiteral("1")));
    // The error of the delete reaches the caller unchanged, also when a reload ran in between.
    QCOMPARE(failureOf(outcome.error), failure);
    QVERIFY(!c.isDeleting());
    QCOMPARE(h.fake->log.pages.size(), pages + (reloads ? 1 : 0));
    QCOMPARE(c.rows().size(), reloads ? 1 : 2);
}

void TestDesktopProjectPaymentListController::policyNormalizes_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("shows");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expectedApproval");
    QTest::addColumn<QString>("expectedColumn");
    // The factory policy takes no setting, so the "shows" value has no effect in this row.
    QTest::newRow("factory keeps all") << false << true << "approveStatus"
                                       << "approved"
                                       << "approveStatus";
    QTest::newRow("av with task lists") << true << true << "approveStatus"
                                        << "approved"
                                        << "approveStatus";
    // Without the status both its filter and a sort by it must go, as neither could be seen or
    // undone on the list.
    QTest::newRow("av without: status sort dropped") << true << false << "approveStatus"
                                                     << ""
                                                     << "";
    QTest::newRow("av without: amount sort kept") << true << false << "paymentAmount"
                                                  << ""
                                                  << "paymentAmount";
}

void TestDesktopProjectPaymentListController::policyNormalizes()
{
    QFETCH(bool, av);
    QFETCH(bool, shows);
    QFETCH(QString, column);
    QFETCH(QString, expectedApproval);
    QFETCH(QString, expectedColumn);
    const DesktopPaymentListPolicy policy =
        av ? DesktopPaymentListPolicy::avReadOnly(shows) : DesktopPaymentListPolicy::factory();
    QCOMPARE(policy.showsSummaryText, av);
    // The second status has a different code in each domain, so a filter value from one does not
    // carry over to the other.
    QCOMPARE(policy.approvalStatusLabels[1].first,
             av ? QStringLiteral("pending") : QStringLiteral("approving"));
    DesktopProjectPaymentListQuery query = sorted(column, QStringLiteral("descending"));
    query.approveStatus = QStringLiteral("approved");
    query.payeeName = QStringLiteral("张三");
    const DesktopProjectPaymentListQuery normalized = policy.normalize(query);
    QCOMPARE(normalized.approveStatus, expectedApproval);
    QCOMPARE(normalized.orderByColumn, expectedColumn);
    // The direction goes with the column; a direction left without its column would be half a
    // sort.
    QCOMPARE(normalized.isAsc, expectedColumn.isEmpty() ? QString() : QStringLiteral("descending"));
    QCOMPARE(normalized.payeeName, QStringLiteral("张三"));
}

void TestDesktopProjectPaymentListController::nothingChangesAfterDispose()
{
    Harness h;
    // At disposal three replies are open: the files from here, and the page and the total from the
    // load below.
    h.loadDetailWithHeldAttachment();
    auto &c = *h.controller;
    h.fake->page.hold = true;
    h.fake->summary.hold = true;
    auto load = c.load();
    c.dispose();
    // Taken after dispose(), so the comparison covers only what the late replies might cause.
    const int notified = h.notifications;
    const std::optional<QString> summaryAtDispose = c.summaryText();
    h.fake->page.held[0].setValue(ProjectPaymentListFake::pageOf({"2", "3"}, 2));
    h.fake->summary.held[0].setValue(QStringLiteral("7"));
    h.fake->files.held[0].setValue({DesktopPaymentAttachment{}});
    // The load still runs to its end after disposal, so whoever awaits it is not left hanging.
    QVERIFY(awaitOutcome(std::move(load)).done);
    QTest::qWait(10);
    QCOMPARE(h.notifications, notified);
    // The late page has two rows; one row means the page from before the disposal was kept.
    QCOMPARE(c.rows().size(), 1);
    QVERIFY(c.attachments().isEmpty());
    QCOMPARE(c.summaryText(), summaryAtDispose);
}

void TestDesktopProjectPaymentListController::readsBothDomainsOfTheService_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("total");
    // The factory total is a number (its shortest text), the av total the service's text.
    QTest::newRow("factory") << false << "1200.0";
    QTest::newRow("av") << true << "1200.00";
}

void TestDesktopProjectPaymentListController::readsBothDomainsOfTheService()
{
    QFETCH(bool, av);
    QFETCH(QString, total);
    ApiFixture fixture{LocalService::Protocol::Http};
    ProjectPaymentRoutesSeed seed;
    (av ? seed.avPayments : seed.payments) = {routePayment("7", "1000.25"), routePayment("8", "199.75")};
    const auto routes = installProjectPaymentRoutes(fixture.service, std::move(seed));
    FileSeed files;
    files.files = {{"501", "合同.pdf"}};
    installFileRoutes(fixture.service, std::move(files));
    QVERIFY(fixture.signIn(QStringLiteral("access-1"),
                           av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory));
    // Read by reference each time the av repository checks the right, so it must outlive the
    // repository and can be switched while a delete is running.
    bool deletable = true;
    std::shared_ptr<DesktopProjectPaymentListRepository> repository;
    if (av) {
        // Held through the base type, so the controller below is built and used the same way for
        // both domains.
        repository = std::make_shared<AvProjectPaymentListRepository>(
            AvProjectPaymentApi([] { return true; }, *fixture.scope(), *fixture.registry,
                                [&deletable] { return deletable; }, fixture.client.get()));
    } else {
        repository = std::make_shared<DesktopProjectPaymentListRepository>(
            DesktopProjectPaymentListApi(ApiOperations::of(*fixture.client)), fixture.client.get());
    }
    DesktopProjectPaymentListController controller(repository, [] { return now; });
    QVERIFY(awaitOutcome(controller.load()).done);
    QVERIFY(waitUntil([&] { return !controller.isSummaryLoading(); }));
    QVERIFY2(!controller.error(), qPrintable(controller.error().value_or(QString())));
    QCOMPARE(controller.total(), 2);
    QCOMPARE(controller.rows()[0].paymentStage, QStringLiteral("final"));
    QCOMPARE(controller.summaryText(), std::optional<QString>(total));
    // The texts differ by domain, but both are read as the same amount.
    QCOMPARE(controller.summaryAmount()->toFixed2(), QStringLiteral("1200.00"));

    QVERIFY(awaitOutcome(controller.loadDetail(QStringLiteral("7"))).done);
    QVERIFY(waitUntil([&] { return !controller.isAttachmentsLoading(); }));
    QCOMPARE(controller.detailId(), std::optional<QString>(QStringLiteral("7")));
    QCOMPARE(controller.attachments().size(), 1);
    QCOMPARE(controller.attachments()[0].name, QStringLiteral("合同.pdf"));

    // An av delete whose right is withdrawn while it is sent still reloads the page it changed.
    const std::size_t listReads =
        fixture.service.requestCount("GET", av ? "/av/project/payment/list" : "/erp/project/payment/list");
    // The task starts running as soon as it is created, so the request goes out while the right
    // still holds; withdrawing it before the await hits the check that follows.
    QCoro::Task<void> removal = controller.remove(QStringLiteral("7"));
    if (av) {
        deletable = false;
    }
    const auto outcome = awaitOutcome(std::move(removal));
    // The av caller sees an error although the service did delete the payment, which is why the
    // reload and the new total are expected in both domains.
    QCOMPARE(failureOf(outcome.error), av ? QStringLiteral("state: 当前无删除权限") : QStringLiteral("none"));
    QCOMPARE(
        fixture.service.requestCount("GET", av ? "/av/project/payment/list" : "/erp/project/payment/list"),
        listReads + 1);
    QCOMPARE(controller.total(), 1);
    QCOMPARE(controller.rows()[0].paymentId, QStringLiteral("8"));
}

// No widget is used here, so the variant without a GUI is enough. The .moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
APP_TEST_GUILESS_MAIN(TestDesktopProjectPaymentListController)
#include "test_desktop_project_payment_list_controller.moc"
