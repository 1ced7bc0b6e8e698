#include "features/messages/av_warning_notice_repository.h"
#include "features/messages/desktop_warning_controller.h"
#include "features/messages/work_notice_api.h"
#include "features/messages/work_notice_repository.h"

#include "service/fault.h"
#include "service/message_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <cstdio>

using ordered_json = nlohmann::ordered_json;

namespace {

const std::string pagePath = "/system/message/page";

// Warnings "<first>" … "<first + count − 1>", newest first, one a day back from 2026-12-28.
std::vector<ordered_json> pagedWarningRows(int count, const std::string &sourceType = "erp_warning",
                                           int first = 7001)
{
    std::vector<ordered_json> rows;
    for (int index = 0; index < count; ++index) {
        char created[32];
        std::snprintf(created, sizeof created, "2026-12-%02d 08:00:00", 28 - index % 28);
        const std::string id = std::to_string(first + index);
        rows.push_back(systemMessageRow(id, sourceType, "库存预警 " + id, "钢筋库存低于安全线", created));
    }
    return rows;
}

// A signed-in client over the system message routes with a warning controller of the domain: the
// factory one over the system messages, the av one over the scoped repository the shell would build.
struct WarningControllerWorld
{
    explicit WarningControllerWorld(MessageSeed seed = {}, bool av = false)
        : fixture(LocalService::Protocol::Http)
    {
        routes = installMessageRoutes(fixture.service, std::move(seed));
        signedIn = fixture.signIn(QStringLiteral("access-1"),
                                  av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
        if (av) {
            repository =
                AvWarningNoticeRepository::scoped([this] { return mayDelete; }, [this] { return mayRead; },
                                                  *fixture.scope(), *fixture.registry, fixture.client.get());
            controller = std::make_unique<DesktopWarningController>(DesktopWarningController::avOptions(
                repository, [this] { return mayRead; }, [this] { return mayDelete; }));
        } else {
            DesktopWarningController::Options options;
            options.repository = std::make_shared<const WorkNoticeRepository>(
                WorkNoticeApi::of(*fixture.client, fixture.scope()));
            options.canRead = [this] { return mayRead; };
            controller = std::make_unique<DesktopWarningController>(std::move(options));
        }
    }

    bool load() { return awaitOutcome(controller->load()).done; }
    std::size_t count(const std::string &method, const std::string &path) const
    {
        return fixture.service.requestCount(method, path);
    }
    std::size_t pageReads() const { return count("GET", pagePath); }
    QStringList lastPageQuery() const
    {
        const auto requests = fixture.service.requests("GET", pagePath);
        QStringList pairs;
        if (!requests.empty()) {
            for (const auto &[key, value] : requests.back().query) {
                pairs.append(QString::fromStdString(key + "=" + value));
            }
        }
        return pairs;
    }
    QStringList ids() const
    {
        QStringList list;
        for (const WorkNoticeItem &item : controller->items()) {
            list.append(item.noticeId);
        }
        return list;
    }
    WorkNoticeItem row(const QString &id) const
    {
        for (const WorkNoticeItem &item : controller->items()) {
            if (item.noticeId == id) {
                return item;
            }
        }
        return {};
    }

    ApiFixture fixture;
    std::shared_ptr<MessageRoutesState> routes;
    bool signedIn = false;
    bool mayRead = true;
    bool mayDelete = true;
    std::shared_ptr<AvWarningNoticeRepository> repository;
    std::unique_ptr<DesktopWarningController> controller;
};

MessageSeed seedOf(std::vector<ordered_json> warnings)
{
    MessageSeed seed;
    seed.warnings = std::move(warnings);
    return seed;
}

} // namespace

class TestWarningController final : public QObject
{
    Q_OBJECT

private slots:
    void loadsAndPages();
    void searchSendsTheFilters_data();
    void searchSendsTheFilters();
    void pagingIsRefusedWhileBusyOrForBadSizes();
    void olderLoadsAreDropped();
    void failedLoadShowsItsTextAndRetries();
    void accessChangeEmptiesTheListAndDropsAnswers();
    void markReadRefreshesOnlyThatRow();
    void markReadWithTheUnreadFilterStartsAgain();
    void markReadOfAReadRowSendsNothing();
    void failedRowRefreshShowsTheRowRead();
    void failedMarkReadOfTheSelectionKeepsItsText();
    void markAllRead();
    void deleteReloadsAPageThatStillHasRows_data();
    void deleteReloadsAPageThatStillHasRows();
    void deleteNeedsTheRight();
    void failedDeleteKeepsTheRows();
    void disposedControllerAppliesNothing();
};

void TestWarningController::loadsAndPages()
{
    WarningControllerWorld world(seedOf(pagedWarningRows(25)));
    QVERIFY(world.signedIn);
    QVERIFY(world.load());
    QCOMPARE(world.controller->items().size(), 10);
    QCOMPARE(world.controller->total(), qint64(25));
    QCOMPARE(world.lastPageQuery(), QStringList({"pageNum=1", "pageSize=10", "sourceType=erp_warning"}));
    QVERIFY(!world.controller->isLoading());

    QVERIFY(awaitOutcome(world.controller->changePage(3, 10)).done);
    QCOMPARE(world.controller->page(), 3);
    QCOMPARE(world.ids(), QStringList({"7021", "7022", "7023", "7024", "7025"}));

    // Appending merges by id and stops once every row is listed.
    QVERIFY(awaitOutcome(world.controller->changePage(1, 20)).done);
    QVERIFY(awaitOutcome(world.controller->load(true)).done);
    QCOMPARE(world.controller->items().size(), 25);
    QCOMPARE(world.controller->page(), 2);
    const std::size_t reads = world.pageReads();
    QVERIFY(awaitOutcome(world.controller->load(true)).done);
    QCOMPARE(world.pageReads(), reads);
}

void TestWarningController::searchSendsTheFilters_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("ranged");
    QTest::addColumn<QString>("sourceType");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("query");

    const auto unread = int(WorkNoticeFilter::unread);
    const auto read = int(WorkNoticeFilter::read);
    const auto all = int(WorkNoticeFilter::all);
    QTest::newRow("factory, unread, range and title")
        << false << unread << true << "erp_warning"
        << "  库存  "
        << QStringList({"pageNum=1", "pageSize=10", "title=库存", "sourceType=erp_warning", "readFlag=0",
                        "params[beginTime]=2026-12-01 00:00:00", "params[endTime]=2026-12-10 23:59:59"});
    QTest::newRow("factory, every source, read")
        << false << read << false << ""
        << "" << QStringList({"pageNum=1", "pageSize=10", "readFlag=1"});
    QTest::newRow("factory, announcements")
        << false << all << false << "notice"
        << "" << QStringList({"pageNum=1", "pageSize=10", "sourceType=notice"});
    QTest::newRow("av keeps its source type")
        << true << unread << true << "erp_warning"
        << "库存"
        << QStringList({"pageNum=1", "pageSize=10", "sourceType=av_warning", "title=库存", "readFlag=0",
                        "params[beginTime]=2026-12-01 00:00:00", "params[endTime]=2026-12-10 23:59:59"});
}

void TestWarningController::searchSendsTheFilters()
{
    QFETCH(bool, av);
    QFETCH(int, filter);
    QFETCH(bool, ranged);
    QFETCH(QString, sourceType);
    QFETCH(QString, title);
    QFETCH(QStringList, query);
    WarningControllerWorld world(seedOf(pagedWarningRows(12, av ? "av_warning" : "erp_warning")), av);
    QVERIFY(world.load());
    QVERIFY(awaitOutcome(world.controller->changePage(2, 10)).done);
    const std::optional<DesktopDateRange> range =
        ranged ? std::optional<DesktopDateRange>(DesktopDateRange{QDate(2026, 12, 1), QDate(2026, 12, 10)})
               : std::nullopt;
    QVERIFY(
        awaitOutcome(world.controller->applySearch(range, WorkNoticeFilter(filter), sourceType, title)).done);
    QCOMPARE(world.lastPageQuery(), query);
    QCOMPARE(world.controller->page(), 1);
    QCOMPARE(world.controller->sourceType(), av ? QStringLiteral("av_warning") : sourceType);
}

void TestWarningController::pagingIsRefusedWhileBusyOrForBadSizes()
{
    WarningControllerWorld world(seedOf(pagedWarningRows(25)));
    QVERIFY(world.load());
    const std::size_t reads = world.pageReads();
    QVERIFY(awaitOutcome(world.controller->changePage(2, 0)).done);
    QVERIFY(awaitOutcome(world.controller->changePage(0, 10)).done);
    QCOMPARE(world.pageReads(), reads);

    world.fixture.service.fault("PUT", "/system/message/read/7001", Fault::delay(300));
    QCoro::Task<bool> marking = world.controller->markRead(world.controller->items().front());
    QVERIFY(world.controller->isBusy());
    QVERIFY(awaitOutcome(world.controller->changePage(2, 10)).done);
    QCOMPARE(world.pageReads(), reads);
    QVERIFY(waitForTask(marking));
    QVERIFY(!world.controller->isBusy());
    QCOMPARE(world.controller->page(), 1);
}

void TestWarningController::olderLoadsAreDropped()
{
    WarningControllerWorld world(seedOf(pagedWarningRows(25)));
    QVERIFY(world.load());
    world.fixture.service.fault("GET", pagePath, Fault::delay(400));
    QCoro::Task<void> older = world.controller->changePage(2, 10);
    QVERIFY(waitUntil([&] { return world.pageReads() == 2; }));
    QCoro::Task<void> newer = world.controller->load(false, 3);
    QVERIFY(waitForTask(newer));
    QVERIFY(waitForTask(older));
    QCOMPARE(world.controller->page(), 3);
    QCOMPARE(world.ids().front(), QStringLiteral("7021"));
    QVERIFY(!world.controller->isLoading());
}

void TestWarningController::failedLoadShowsItsTextAndRetries()
{
    WarningControllerWorld world(seedOf(pagedWarningRows(25)));
    QVERIFY(world.load());
    world.fixture.service.fault("GET", pagePath, Fault::envelopeCode(500, "数据库连接超时"));
    QVERIFY(awaitOutcome(world.controller->changePage(3, 20)).done);
    QCOMPARE(world.controller->error(), std::optional<QString>(QStringLiteral("预警通知加载失败，请重试")));
    QVERIFY(!world.controller->isLoading());
    QCOMPARE(world.controller->page(), 1);

    QVERIFY(awaitOutcome(world.controller->retry()).done);
    QCOMPARE(world.controller->error(), std::nullopt);
    QCOMPARE(world.lastPageQuery(), QStringList({"pageNum=3", "pageSize=20", "sourceType=erp_warning"}));
    QCOMPARE(world.controller->page(), 3);
    QVERIFY(world.controller->items().isEmpty());
}

void TestWarningController::accessChangeEmptiesTheListAndDropsAnswers()
{
    WarningControllerWorld world(seedOf(pagedWarningRows(5, "av_warning")), true);
    QVERIFY(world.load());
    world.controller->select(world.controller->items().front());
    world.fixture.service.fault("GET", pagePath, Fault::delay(300));
    QCoro::Task<void> loading = world.controller->load();
    QVERIFY(waitUntil([&] { return world.pageReads() == 2; }));
    world.mayRead = false;
    QVERIFY(!world.controller->refreshAccess());
    QVERIFY(world.controller->items().isEmpty());
    QCOMPARE(world.controller->selected(), std::nullopt);
    QCOMPARE(world.controller->error(),
             std::optional<QString>(QStringLiteral("预警通知访问已失效，请重新进入")));
    QVERIFY(!world.controller->isLoading());
    QVERIFY(waitForTask(loading));
    QVERIFY(world.controller->items().isEmpty());

    // Without access nothing is asked.
    QVERIFY(world.load());
    QCOMPARE(world.pageReads(), std::size_t(2));
    QVERIFY(!awaitOutcome(world.controller->markAllRead()).value.value_or(true));

    world.mayRead = true;
    QVERIFY(world.controller->refreshAccess());
    QCOMPARE(world.controller->error(), std::nullopt);
    QVERIFY(world.load());
    QCOMPARE(world.controller->items().size(), 5);
}

void TestWarningController::markReadRefreshesOnlyThatRow()
{
    WarningControllerWorld world(seedOf(pagedWarningRows(3)));
    QVERIFY(world.load());
    const WorkNoticeItem target = world.row(QStringLiteral("7002"));
    world.controller->select(target);
    QVERIFY(awaitOutcome(world.controller->markRead(target)).value.value_or(false));
    QCOMPARE(world.count("PUT", "/system/message/read/7002"), std::size_t(1));
    QCOMPARE(world.pageReads(), std::size_t(2));
    QCOMPARE(world.controller->readVersion(), 1);
    QVERIFY(!world.controller->isBusy());
    const WorkNoticeItem refreshed = world.row(QStringLiteral("7002"));
    QCOMPARE(refreshed.readFlag, qint64(1));
    // The service's copy, with its read time.
    QCOMPARE(refreshed.readTime, QStringLiteral("2026-12-10 10:00:00"));
    QCOMPARE(world.controller->selected(), std::optional<WorkNoticeItem>(refreshed));
    QCOMPARE(world.ids(), QStringList({"7001", "7002", "7003"}));
    QVERIFY(world.row(QStringLiteral("7001")).isUnread());
}

void TestWarningController::markReadWithTheUnreadFilterStartsAgain()
{
    WarningControllerWorld world(seedOf(pagedWarningRows(25)));
    QVERIFY(awaitOutcome(world.controller->applySearch(std::nullopt, WorkNoticeFilter::unread,
                                                       QStringLiteral("erp_warning"), QString()))
                .done);
    QVERIFY(awaitOutcome(world.controller->changePage(2, 10)).done);
    const WorkNoticeItem target = world.row(QStringLiteral("7015"));
    QVERIFY(awaitOutcome(world.controller->markRead(target)).value.value_or(false));
    QCOMPARE(world.controller->page(), 1);
    QCOMPARE(world.controller->total(), qint64(24));
    QCOMPARE(world.lastPageQuery(),
             QStringList({"pageNum=1", "pageSize=10", "sourceType=erp_warning", "readFlag=0"}));
}

void TestWarningController::markReadOfAReadRowSendsNothing()
{
    std::vector<ordered_json> rows = pagedWarningRows(2);
    rows[0]["readFlag"] = 1;
    WarningControllerWorld world(seedOf(rows));
    QVERIFY(world.load());
    QVERIFY(
        awaitOutcome(world.controller->markRead(world.row(QStringLiteral("7001")))).value.value_or(false));
    QCOMPARE(world.count("PUT", "/system/message/read/7001"), std::size_t(0));
    QCOMPARE(world.controller->readVersion(), 0);
    // A row that is not listed is refused.
    WorkNoticeItem stranger = world.row(QStringLiteral("7002"));
    stranger.sourceType = QStringLiteral("notice");
    QVERIFY(!awaitOutcome(world.controller->markRead(stranger)).value.value_or(true));
}

void TestWarningController::failedRowRefreshShowsTheRowRead()
{
    WarningControllerWorld world(seedOf(pagedWarningRows(3)));
    QVERIFY(world.load());
    world.fixture.service.fault("GET", pagePath, Fault::envelopeCode(500, "忙"));
    QVERIFY(
        awaitOutcome(world.controller->markRead(world.row(QStringLiteral("7003")))).value.value_or(false));
    const WorkNoticeItem row = world.row(QStringLiteral("7003"));
    QCOMPARE(row.readFlag, qint64(1));
    QCOMPARE(row.readTime, QString());
    QCOMPARE(world.controller->error(), std::nullopt);
}

void TestWarningController::failedMarkReadOfTheSelectionKeepsItsText()
{
    WarningControllerWorld world(seedOf(pagedWarningRows(3)));
    QVERIFY(world.load());
    world.controller->select(world.row(QStringLiteral("7001")));
    world.fixture.service.fault("PUT", "/system/message/read/7001", Fault::envelopeCode(500, "内部错误"));
    QVERIFY(!awaitOutcome(world.controller->markSelectedRead()).value.value_or(true));
    QCOMPARE(world.controller->actionError(), std::optional<QString>(QStringLiteral("标记已读失败，请重试")));
    QVERIFY(!world.controller->isBusy());
    QCOMPARE(world.controller->readVersion(), 0);
    // Another row's failure leaves the selection's text alone.
    world.controller->select(world.row(QStringLiteral("7001")));
    world.fixture.service.fault("PUT", "/system/message/read/7002", Fault::envelopeCode(500, "内部错误"));
    QVERIFY(
        !awaitOutcome(world.controller->markRead(world.row(QStringLiteral("7002")))).value.value_or(true));
    QCOMPARE(world.controller->actionError(), std::nullopt);
}

void TestWarningController::markAllRead()
{
    WarningControllerWorld world(seedOf(pagedWarningRows(25, "av_warning")), true);
    QVERIFY(world.load());
    QVERIFY(awaitOutcome(world.controller->changePage(2, 10)).done);
    QVERIFY(awaitOutcome(world.controller->markAllRead()).value.value_or(false));
    QCOMPARE(world.count("PUT", "/system/message/readAll"), std::size_t(1));
    QCOMPARE(world.controller->readVersion(), 1);
    QCOMPARE(world.controller->page(), 1);
    QVERIFY(std::none_of(world.controller->items().cbegin(), world.controller->items().cend(),
                         [](const WorkNoticeItem &item) { return item.isUnread(); }));
    QVERIFY(!world.controller->isBusy());

    world.fixture.service.fault("PUT", "/system/message/readAll", Fault::envelopeCode(500, "内部错误"));
    QVERIFY(!awaitOutcome(world.controller->markAllRead()).value.value_or(true));
    QCOMPARE(world.controller->actionError(), std::optional<QString>(QStringLiteral("全部已读失败，请重试")));
    QCOMPARE(world.controller->readVersion(), 1);
    QVERIFY(!world.controller->isBusy());
}

void TestWarningController::deleteReloadsAPageThatStillHasRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pageAfter");
    QTest::addColumn<int>("totalAfter");
    QTest::newRow("only row of page 3") << 21 << 3 << 2 << 20;
    QTest::newRow("last row of page 1") << 1 << 1 << 1 << 0;
    QTest::newRow("page 2 keeps rows") << 15 << 2 << 2 << 14;
}

void TestWarningController::deleteReloadsAPageThatStillHasRows()
{
    QFETCH(int, rows);
    QFETCH(int, page);
    QFETCH(int, pageAfter);
    QFETCH(int, totalAfter);
    WarningControllerWorld world(seedOf(pagedWarningRows(rows, "av_warning")), true);
    QVERIFY(world.load());
    QVERIFY(awaitOutcome(world.controller->changePage(page, 10)).done);
    QVERIFY(world.controller->deletionAvailable());
    const WorkNoticeItem doomed = world.controller->items().back();
    world.controller->select(doomed);
    QVERIFY(awaitOutcome(world.controller->deleteItem(doomed)).value.value_or(false));
    QCOMPARE(world.count("DELETE", "/system/message/warning/" + doomed.noticeId.toStdString()),
             std::size_t(1));
    QCOMPARE(world.controller->page(), pageAfter);
    QCOMPARE(world.controller->total(), qint64(totalAfter));
    QVERIFY(!world.ids().contains(doomed.noticeId));
    QCOMPARE(world.controller->selected(), std::nullopt);
    QCOMPARE(world.controller->readVersion(), 1);
    QVERIFY(!world.controller->isBusy());
}

void TestWarningController::deleteNeedsTheRight()
{
    WarningControllerWorld world(seedOf(pagedWarningRows(3, "av_warning")), true);
    QVERIFY(world.load());
    world.mayDelete = false;
    QVERIFY(!world.controller->deletionAvailable());
    QVERIFY(
        !awaitOutcome(world.controller->deleteItem(world.controller->items().front())).value.value_or(true));
    QCOMPARE(world.count("DELETE", "/system/message/warning/7001"), std::size_t(0));

    // The factory list has no deleting at all.
    WarningControllerWorld factory(seedOf(pagedWarningRows(3)));
    QVERIFY(factory.load());
    QVERIFY(!factory.controller->deletionAvailable());
}

void TestWarningController::failedDeleteKeepsTheRows()
{
    WarningControllerWorld world(seedOf(pagedWarningRows(3, "av_warning")), true);
    QVERIFY(world.load());
    world.fixture.service.fault("DELETE", "/system/message/warning/7002",
                                Fault::envelopeCode(500, "预警已归档"));
    QVERIFY(
        !awaitOutcome(world.controller->deleteItem(world.row(QStringLiteral("7002")))).value.value_or(true));
    QCOMPARE(world.controller->actionError(), std::optional<QString>(QStringLiteral("删除失败，请重试")));
    QCOMPARE(world.ids(), QStringList({"7001", "7002", "7003"}));
    QCOMPARE(world.controller->total(), qint64(3));
    QCOMPARE(world.controller->readVersion(), 0);
    QVERIFY(!world.controller->isBusy());
}

void TestWarningController::disposedControllerAppliesNothing()
{
    WarningControllerWorld world(seedOf(pagedWarningRows(3)));
    world.fixture.service.fault("GET", pagePath, Fault::delay(300));
    int notified = 0;
    QObject::connect(world.controller.get(), &ChangeNotifier::changed, [&notified] { ++notified; });
    QCoro::Task<void> loading = world.controller->load();
    QCOMPARE(notified, 1);
    world.controller->dispose();
    QVERIFY(waitForTask(loading));
    QVERIFY(world.controller->items().isEmpty());
    QCOMPARE(notified, 1);
    QVERIFY(!world.controller->refreshAccess());
    QVERIFY(!awaitOutcome(world.controller->markAllRead()).value.value_or(true));
}

APP_TEST_GUILESS_MAIN(TestWarningController)
#include "test_warning_controller.moc"
