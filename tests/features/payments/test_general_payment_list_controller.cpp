/*
 * Drives the general payment list controller with replies the tests supply and checks its state
 * and the requests it sends. Most tests go through Harness, which joins recorded fake GET requests
 * and test-controlled fee type labels to a controller whose clock stands at 5 March 2026. A load
 * asks for a page and a summary, and for the labels while these are not loaded. Tests either start
 * a task, answer its recorded calls and then await it, or queue the replies beforehand. The delete
 * test uses a local HTTP service and the av repository instead, and the policy test needs no
 * controller.
 */
#include "core/errors.h"
#include "features/payments/av_admin_payment_repository.h"
#include "features/payments/desktop_general_payment_list_controller.h"

#include "service/general_payment_routes.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/fake_list_requests.h"
#include "support/held_replies.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// One load sends both requests, so Harness tells them apart by these paths.
const QString listPath = QStringLiteral("/erp/admin/payment/list");
const QString summaryPath = QStringLiteral("/erp/admin/payment/amount-summary");

// The total is separate from the ids, so one row can stand for a page of a longer list, as in a
// total of 30 with a single id.
Json pageOf(const QStringList &ids, qint64 total)
{
    Json rows = Json::array();
    for (const QString &id : ids) {
        rows.push_back({{"paymentId", id.toStdString()}, {"feeType", "office"}, {"payeeName", "张三"}});
    }
    return {{"code", 200}, {"rows", rows}, {"total", total}};
}

Json summaryOf(const Json &data)
{
    return {{"code", 200}, {"data", data}};
}

DesktopGeneralPaymentFeeTypeLabels
labelsOf(std::initializer_list<DesktopGeneralPaymentFeeTypeLabels::Entry> entries)
{
    return DesktopGeneralPaymentFeeTypeLabels{QList<DesktopGeneralPaymentFeeTypeLabels::Entry>(entries)};
}

// The factory repository over fake list requests, its fee type labels held by the test.
class FakeLabelsRepository final : public DesktopGeneralPaymentListRepository
{
public:
    // Pages and summaries still run through the real repository and API code down to the fake
    // requests; only the label read is replaced.
    explicit FakeLabelsRepository(const std::shared_ptr<FakeListRequests> &fake)
        : DesktopGeneralPaymentListRepository(DesktopGeneralPaymentListApi(fakeListOperations(fake)))
    {}

    QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> loadFeeTypeLabels() const override
    {
        // A QCoro task runs at once up to its first suspension, so a read counts as soon as it
        // begins, even while its reply is held.
        ++labelReads;
        return awaitHeldReply(labels.next());
    }

    // The overridden read is const, so the replies it takes and the count it raises have to be
    // mutable.
    mutable HeldReplies<DesktopGeneralPaymentFeeTypeLabels> labels;
    mutable int labelReads = 0;
};

struct Harness
{
    std::shared_ptr<FakeListRequests> fake = FakeListRequests::create();
    std::shared_ptr<FakeLabelsRepository> repository = std::make_shared<FakeLabelsRepository>(fake);
    std::unique_ptr<DesktopGeneralPaymentListController> controller;

    Harness()
    {
        // Gives every test a label reply by default; a test changes value, failure or hold when it
        // needs another course.
        repository->labels.value = labelsOf({{"daily", "日常开销"}});
        // The default date range follows from this fixed clock: 2026-03-05 gives 2026-01-01
        // 00:00:00 to 2026-12-31 23:59:59, whatever day the tests run.
        controller = std::make_unique<DesktopGeneralPaymentListController>(
            repository, [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 0)); });
    }

    // Needs a page request to have been sent already, since last() must not be called on an empty
    // list.
    FakeListRequests::Call lastPage() const { return fake->getsOf(listPath).last(); }
    FakeListRequests::Call lastSummary() const { return fake->getsOf(summaryPath).last(); }

    // Loads a page of the ids with a total and answers page and summary.
    void loadPage(const QStringList &ids, qint64 total, int pageNum = 1)
    {
        // The task is started but not awaited yet: it sends its requests first, and awaiting it
        // before they are answered would leave it waiting for replies that only the next lines
        // give.
        auto task = controller->applyQuery(controller->query().withPage(pageNum));
        lastPage().reply.setValue(pageOf(ids, total));
        lastSummary().reply.setValue(summaryOf(1));
        awaitOutcome(std::move(task));
    }
};

} // namespace

class TestGeneralPaymentListController final : public QObject
{
    Q_OBJECT

private slots:
    void firstLoadReadsTheYearTotalAndLabels();
    void sortCyclesThroughUnsorted();
    // Qt Test calls this slot first, then runs the slot of the same name without the suffix once
    // for each row it adds.
    void sortRefusesOtherColumns_data();
    void sortRefusesOtherColumns();
    void labelsLoadOnceForAllCallers();
    void failedLabelsLoadAgainUntilLoaded();
    void detailWithoutAttachmentsAsksNothing();
    void policyDropsTheApprovalStatus();
    void avDeleteWithWithdrawnRightReloads();
};

void TestGeneralPaymentListController::firstLoadReadsTheYearTotalAndLabels()
{
    Harness h;
    auto &c = *h.controller;
    auto task = c.load();
    const QueryParameters page = h.lastPage().query;
    QCOMPARE(valueOf(page, "pageNum"), QStringLiteral("1"));
    QCOMPARE(valueOf(page, "pageSize"), QStringLiteral("10"));
    QCOMPARE(valueOf(page, "params[beginTime]"), QStringLiteral("2026-01-01 00:00:00"));
    QCOMPARE(valueOf(page, "params[endTime]"), QStringLiteral("2026-12-31 23:59:59"));
    QCOMPARE(valueOf(page, "orderByColumn"), QStringLiteral("createTime"));
    QCOMPARE(valueOf(page, "isAsc"), QStringLiteral("descending"));
    QCOMPARE(h.repository->labelReads, 1);
    // Both flags are read while neither reply has been given; later they would no longer show the
    // load in progress.
    QVERIFY(c.isLoading() && c.isSummaryLoading());
    // The summary is answered before the page, the reverse of loadPage, so the load may not depend
    // on which comes first.
    h.lastSummary().reply.setValue(summaryOf(1200));
    h.lastPage().reply.setValue(pageOf({"1", "2"}, 2));
    QVERIFY(awaitOutcome(std::move(task)).done);
    QCOMPARE(c.rows().size(), 2);
    // A whole factory total keeps one decimal place in its text.
    QCOMPARE(c.summaryText(), std::optional<QString>(QStringLiteral("1200.0")));
    QVERIFY(c.summaryAmount());
    QCOMPARE(c.summaryAmount()->toFixed2(), QStringLiteral("1200.00"));
    QCOMPARE(c.feeTypeLabels(), labelsOf({{"daily", "日常开销"}}));
    QVERIFY(c.feeTypeLabelsLoaded());

    // Later loads do not ask for the labels again.
    h.fake->queuedGets[FakeListRequests::anyPath] = {pageOf({"1"}, 1), summaryOf(1)};
    awaitOutcome(c.load());
    QCOMPARE(h.repository->labelReads, 1);
}

void TestGeneralPaymentListController::sortCyclesThroughUnsorted()
{
    Harness h;
    // Starts on page 3 so that the return to page 1 after a sort is visible.
    h.loadPage({"1"}, 30, 3);
    auto &c = *h.controller;
    // Three toggles take two replies each, in the order the requests go out: page, then summary.
    h.fake->queuedGets[FakeListRequests::anyPath] = {pageOf({"1"}, 30), summaryOf(1),      pageOf({"1"}, 30),
                                                     summaryOf(1),      pageOf({"1"}, 30), summaryOf(1)};
    // The default sort's column goes to no sort first, which the service still reads newest first.
    const QStringList directions{QString(), QStringLiteral("ascending"), QStringLiteral("descending")};
    for (const QString &direction : directions) {
        awaitOutcome(c.toggleSort(QStringLiteral("createTime")));
        QCOMPARE(c.query().isAsc, direction);
        QCOMPARE(c.query().orderByColumn, direction.isEmpty() ? QString() : QStringLiteral("createTime"));
        QCOMPARE(c.query().pageNum, 1);
        // The query and the request differ when unsorted: after the first toggle the query holds
        // two empty strings, while the request still carries createTime and descending. After the
        // second and third toggles both hold the same values.
        QCOMPARE(valueOf(h.lastPage().query, "orderByColumn"), QStringLiteral("createTime"));
        QCOMPARE(valueOf(h.lastPage().query, "isAsc"),
                 direction.isEmpty() ? QStringLiteral("descending") : direction);
    }
}

void TestGeneralPaymentListController::sortRefusesOtherColumns_data()
{
    QTest::addColumn<QString>("column");
    QTest::newRow("the applicant") << "createByName";
    QTest::newRow("the supplier, a filter only") << "supplierName";
    // An empty column is refused as well, although an unsorted query itself holds an empty
    // orderByColumn.
    QTest::newRow("none") << "";
}

void TestGeneralPaymentListController::sortRefusesOtherColumns()
{
    QFETCH(QString, column);
    Harness h;
    h.loadPage({"1"}, 1);
    auto &c = *h.controller;
    const auto before = c.query();
    // Counted after the first load, so any request sent by the refused sort would show as a
    // difference.
    const qsizetype requests = h.fake->gets.size();
    const auto refused = awaitOutcome(c.toggleSort(column));
    QCOMPARE(failureOf(refused.error), QStringLiteral("argument: 不支持的综合付款排序字段"));
    QCOMPARE(c.query(), before);
    QCOMPARE(h.fake->gets.size(), requests);
}

void TestGeneralPaymentListController::labelsLoadOnceForAllCallers()
{
    Harness h;
    auto &c = *h.controller;
    h.repository->labels.hold = true;
    auto first = c.loadFeeTypeLabels();
    // A forced call joins a read already under way instead of starting a second one, so three
    // callers still make one read.
    auto second = c.loadFeeTypeLabels(true);
    auto withPage = c.load();
    QCOMPARE(h.repository->labelReads, 1);
    QVERIFY(c.isFeeTypeLabelsLoading());

    // This single held reply completes both label calls.
    h.repository->labels.held.takeFirst().setValue(labelsOf({{"daily", "日常开销"}, {"travel", "差旅"}}));
    QVERIFY(awaitOutcome(std::move(first)).done);
    QVERIFY(awaitOutcome(std::move(second)).done);
    QCOMPARE(c.feeTypeLabels().entries.size(), 2);
    QVERIFY(!c.isFeeTypeLabelsLoading());

    // Once loaded, only a forced call reads them again.
    awaitOutcome(c.loadFeeTypeLabels());
    QCOMPARE(h.repository->labelReads, 1);
    h.repository->labels.hold = false;
    h.repository->labels.value = labelsOf({{"rent", "房租"}});
    awaitOutcome(c.loadFeeTypeLabels(true));
    QCOMPARE(h.repository->labelReads, 2);
    // A forced read replaces the labels and does not merge them: daily and travel are gone, only
    // rent is left.
    QCOMPARE(c.feeTypeLabels(), labelsOf({{"rent", "房租"}}));
    // The load started earlier still waits for its own page and summary, so both must be answered
    // before it is awaited.
    h.lastPage().reply.setValue(pageOf({}, 0));
    h.lastSummary().reply.setValue(summaryOf(0));
    QVERIFY(awaitOutcome(std::move(withPage)).done);
}

void TestGeneralPaymentListController::failedLabelsLoadAgainUntilLoaded()
{
    Harness h;
    auto &c = *h.controller;
    h.repository->labels.failure =
        std::make_exception_ptr(ApiException(QStringLiteral("字典不可用"), 500, 500));
    h.fake->queuedGets[FakeListRequests::anyPath] = {pageOf({"1"}, 1), summaryOf(1), pageOf({"1"}, 1),
                                                     summaryOf(1)};
    awaitOutcome(c.load());
    QCOMPARE(c.feeTypeLabelsError(),
             std::optional<QString>(QStringLiteral("ApiException: 字典不可用 (statusCode: 500, code: 500)")));
    QVERIFY(!c.feeTypeLabelsLoaded());
    // A label failure stays in its own error and does not fail the list load.
    QVERIFY(!c.error());

    h.repository->labels.failure = nullptr;
    // An ordinary load retries labels that have not loaded yet, without a forced call, and success
    // clears the earlier error.
    awaitOutcome(c.load());
    QCOMPARE(h.repository->labelReads, 2);
    QVERIFY(!c.feeTypeLabelsError());
    QVERIFY(c.feeTypeLabelsLoaded());
}

void TestGeneralPaymentListController::detailWithoutAttachmentsAsksNothing()
{
    Harness h;
    h.loadPage({"7"}, 1);
    auto &c = *h.controller;
    h.fake->queuedGets[QStringLiteral("/erp/admin/payment/7")] = {
        Json{{"code", 200}, {"data", {{"paymentId", 7}, {"payeeName", "张三"}}}}};
    const qsizetype requests = h.fake->gets.size();
    // The blanks around the id are dropped, so the request matches the reply queued for the path
    // ending in 7.
    awaitOutcome(c.loadDetail(QStringLiteral(" 7 ")));
    QVERIFY(c.detail());
    // Exactly one more GET, the detail itself: with no attachments in it, no file request follows.
    QCOMPARE(h.fake->gets.size(), requests + 1);
    QVERIFY(c.attachments().isEmpty());
    QVERIFY(!c.isAttachmentsLoading());
    QVERIFY(!c.attachmentsError());
}

void TestGeneralPaymentListController::policyDropsTheApprovalStatus()
{
    DesktopGeneralPaymentListQuery query = DesktopGeneralPaymentListQuery::currentYear();
    query.approveStatus = QStringLiteral("approved");
    query.feeType = QStringLiteral("daily");
    query = query.withOrderBy(QStringLiteral("approveStatus"), QStringLiteral("ascending"));
    // Hiding the status clears its filter and also the sort on that column, while the unrelated
    // fee type stays.
    const DesktopGeneralPaymentListQuery hidden =
        DesktopPaymentListPolicy::avReadOnly(false).normalize(query);
    QVERIFY(hidden.approveStatus.isEmpty());
    QVERIFY(hidden.orderByColumn.isEmpty() && hidden.isAsc.isEmpty());
    QCOMPARE(hidden.feeType, QStringLiteral("daily"));
    QCOMPARE(DesktopPaymentListPolicy::avReadOnly(true).normalize(query), query);
    QCOMPARE(DesktopPaymentListPolicy::factory().approvalStatusLabels.at(1).first,
             QStringLiteral("approving"));
    QCOMPARE(DesktopPaymentListPolicy::avReadOnly(true).approvalStatusLabels.at(1).first,
             QStringLiteral("pending"));
}

// The delete was sent; the right checked afterwards fails it, and the page is read again.
void TestGeneralPaymentListController::avDeleteWithWithdrawnRightReloads()
{
    ApiFixture fixture{LocalService::Protocol::Http};
    GeneralPaymentRoutesSeed seed;
    seed.avPayments = {{{"paymentId", "31"}, {"feeType", "office"}, {"createTime", "2026-02-01 09:00:00"}},
                       {{"paymentId", "32"}, {"feeType", "rent"}, {"createTime", "2026-02-02 09:00:00"}}};
    const auto routes = installGeneralPaymentRoutes(fixture.service, std::move(seed));
    QVERIFY(fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av));
    // The repository's check captures this by reference, so the test can withdraw the right
    // midway; it is declared first so that it outlives the repository.
    bool deletable = true;
    auto repository = std::make_shared<AvAdminPaymentRepository>(
        AvAdminPaymentApi([] { return true; }, *fixture.scope(), *fixture.registry,
                          [&deletable] { return deletable; }, fixture.client.get()));
    DesktopGeneralPaymentListController c(repository,
                                          [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 0)); });
    awaitOutcome(c.load());
    QCOMPARE(c.rows().size(), 2);

    // The delay keeps the delete waiting for its reply while the right is withdrawn below.
    fixture.service.fault("DELETE", "/av/admin/payment/*", Fault::delay(300));
    // The task must start while deletable is still true, or the delete would not be sent.
    QCoro::Task<void> removal = c.remove(QStringLiteral("31"));
    deletable = false;
    const auto outcome = awaitOutcome(std::move(removal));
    QCOMPARE(failureOf(outcome.error), QStringLiteral("state: 当前无删除权限"));
    QCOMPARE(routes->deleted(), (std::vector<std::string>{"/av/admin/payment/31"}));
    // The remaining row comes from the reload: 31 is gone from the service although the removal
    // reported an error.
    QCOMPARE(c.rows().size(), 1);
    QCOMPARE(c.rows().front().paymentId, QStringLiteral("32"));
    QCOMPARE(c.total(), 1);
    QVERIFY(!c.isDeleting());
}

APP_TEST_GUILESS_MAIN(TestGeneralPaymentListController)
#include "test_general_payment_list_controller.moc"
