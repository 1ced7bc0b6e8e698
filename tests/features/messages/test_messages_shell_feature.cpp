#include "features/messages/desktop_message_controller.h"
#include "features/messages/desktop_message_unread_controller.h"
#include "features/messages/shell/desktop_messages_shell_feature.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/forms/desktop_button.h"
#include "platform/desktop_notification_service.h"
#include "shell/main/desktop_shell_banner_card.h"
#include "shell/main/desktop_shell_page.h"
#include "shell/main/desktop_shell_top_bar.h"
#include "shell/main/desktop_sidebar.h"
#include "shell/main/desktop_unread_badge.h"
#include "shell/navigation/desktop_router.h"

#include "messages_shell_world.h"
#include "service/company_routes.h"
#include "service/fault.h"
#include "service/message_routes.h"
#include "service/tenant_routes.h"
#include "shell/navigation/access_world.h"
#include "support/api_fixture.h"
#include "support/fake_timers.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include <chrono>

using namespace std::chrono_literals;
using ordered_json = nlohmann::ordered_json;

using namespace messages_shell_world;

namespace {

MessageSeed startingSeed()
{
    MessageSeed seed;
    // Unread when the shell opens, and never announced for it.
    seed.notices = {messages_shell_world::notice("n2", "项目付款审批", "嘉定汽配厂房扩建的付款申请待你审批"),
                    messages_shell_world::notice("n1", "已读通知", "", 1)};
    seed.warnings = {messages_shell_world::warning("w1"), messages_shell_world::warning("w2"),
                     messages_shell_world::warning("w3")};
    return seed;
}

} // namespace

// The shell's poll of the messages: when it checks, what it announces and how, the badges, and what
// it leaves behind.
class TestMessagesShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstPollFollowsTheFirstLoad();
    void focusedNoticeShowsTheBannerForSevenSeconds();
    void backgroundNoticeGoesToTheDesktopUntilTheFocusReturns();
    void newAlertReplacesAndRestarts();
    void bannerCloses();
    void bannerStandsAboveDialogs_data();
    void bannerStandsAboveDialogs();
    void noticeTexts_data();
    void noticeTexts();
    void warningRiseIsAnnounced();
    void badgesCountNoticesAndWarnings();
    void notificationClickedBeforeTheShellIsHandled();
    void disposedDuringTheFirstLoadStartsNoPoll();
};

void TestMessagesShellFeature::initTestCase()
{
    DesktopMessagesShellFeature::registerModule();
}

void TestMessagesShellFeature::firstPollFollowsTheFirstLoad()
{
    MessagesShellWorld world(startingSeed());
    QVERIFY(world.signedIn);
    world.open();
    QVERIFY(world.loaded());
    const std::size_t afterLoad = world.summaryReads();
    world.advance(29s);
    QCOMPARE(world.summaryReads(), afterLoad);
    world.advance(1s, afterLoad + 1);
    QCOMPARE(world.summaryReads(), afterLoad + 1);
    // What was there at the start is never announced, unread or not.
    QVERIFY(!world.feature()->incomingAlert());
    QVERIFY(world.shown.empty());

    // Coming back to the window checks at once, without a banner when nothing is new.
    world.page->state()->windowFocusChanged(false);
    world.page->state()->windowFocusChanged(true);
    QVERIFY(waitUntil([&] { return world.summaryReads() == afterLoad + 2; }));
    world.settle();
    QVERIFY(!world.bannerShown());
}

void TestMessagesShellFeature::focusedNoticeShowsTheBannerForSevenSeconds()
{
    MessagesShellWorld world(startingSeed());
    world.open();
    QVERIFY(world.loaded());
    world.arrive(messages_shell_world::notice("n4", "第二条", "不会单独提醒"));
    world.arrive(messages_shell_world::notice("n3", "发票申请审批", "上海金桥水务有限公司的开票申请待审批"));
    world.advance(30s, 2);
    QVERIFY(waitUntil([&] { return world.bannerShown(); }));
    // Only the first new notice of a poll speaks.
    QCOMPARE(world.page->banner()->title(), QStringLiteral("发票申请审批"));
    QCOMPARE(world.page->banner()->body(), QStringLiteral("上海金桥水务有限公司的开票申请待审批"));
    QVERIFY(world.shown.empty());
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("main-screen-banner.png")));
    world.advance(6s);
    QVERIFY(world.bannerShown());
    world.advance(1s);
    QVERIFY(waitUntil([&] { return !world.bannerShown(); }));
}

void TestMessagesShellFeature::backgroundNoticeGoesToTheDesktopUntilTheFocusReturns()
{
    MessagesShellWorld world(startingSeed());
    world.open();
    QVERIFY(world.loaded());
    world.page->state()->windowFocusChanged(false);
    world.arrive(messages_shell_world::notice("n3", "发票申请审批", "上海金桥水务有限公司的开票申请待审批"));
    world.advance(30s, 2);
    QVERIFY(waitUntil([&] { return world.shown.size() == 1; }));
    QCOMPARE(world.shown.front().title, QStringLiteral("发票申请审批"));
    QCOMPARE(world.shown.front().payload, QStringLiteral("n3"));
    QVERIFY(!world.bannerShown());
    // The banner waits for the user, however long they are away.
    world.advance(20s);
    QVERIFY(world.feature()->incomingAlert());
    world.page->state()->windowFocusChanged(true);
    QVERIFY(waitUntil([&] { return world.bannerShown(); }));
    world.advance(6s);
    QVERIFY(world.bannerShown());
    world.advance(1s);
    QVERIFY(waitUntil([&] { return !world.bannerShown(); }));
    QCOMPARE(world.shown.size(), std::size_t(1));
}

void TestMessagesShellFeature::newAlertReplacesAndRestarts()
{
    MessagesShellWorld world(startingSeed());
    world.open();
    QVERIFY(world.loaded());
    DesktopMessagesShellFeature *feature = world.feature();
    feature->queueIncomingMessage(
        {QStringLiteral("a"), QStringLiteral("第一条"), QStringLiteral("正文"), false});
    world.settle();
    world.advance(5s);
    feature->queueIncomingMessage(DesktopIncomingAlert::warning());
    world.settle();
    QCOMPARE(world.page->banner()->title(), QStringLiteral("收到新的预警通知"));
    // Seven seconds from the second one.
    world.advance(6s);
    QVERIFY(world.bannerShown());
    world.advance(1s);
    QVERIFY(waitUntil([&] { return !world.bannerShown(); }));
}

void TestMessagesShellFeature::bannerCloses()
{
    MessagesShellWorld world(startingSeed());
    world.open();
    QVERIFY(world.loaded());
    world.feature()->queueIncomingMessage(DesktopIncomingAlert::warning());
    QVERIFY(waitUntil([&] { return world.bannerShown(); }));
    QCOMPARE(world.page->banner()->closeButton()->toolTipText(), QStringLiteral("关闭提醒"));
    world.page->banner()->closeButton()->click();
    QVERIFY(waitUntil([&] { return !world.bannerShown(); }));
    QVERIFY(!world.feature()->incomingAlert());
}

void TestMessagesShellFeature::bannerStandsAboveDialogs_data()
{
    QTest::addColumn<bool>("dialogFirst");
    QTest::newRow("dialog open before the notice") << true;
    QTest::newRow("dialog opened over the banner") << false;
}

void TestMessagesShellFeature::bannerStandsAboveDialogs()
{
    QFETCH(bool, dialogFirst);
    MessagesShellWorld world(startingSeed());
    world.open();
    QVERIFY(world.loaded());
    QWidget *window = world.page->window();
    const DesktopModalStack::Builder dialog = [](DesktopModalRoute *) -> QWidget * {
        auto *content = new QWidget;
        content->setFixedSize(900, 700);
        return content;
    };
    DesktopModalRoute *route = nullptr;
    if (dialogFirst) {
        route = DesktopModalStack::forWindow(window)->push(dialog);
    }
    world.feature()->queueIncomingMessage(DesktopIncomingAlert::warning());
    QVERIFY(waitUntil([&] { return world.bannerShown(); }));
    if (!dialogFirst) {
        route = DesktopModalStack::forWindow(window)->push(dialog);
    }
    QApplication::processEvents();
    DesktopShellBannerCard *banner = world.page->banner();
    // What the pointer meets over the card's middle is the card, not the dialog's dim layer.
    const QPoint middle = banner->mapTo(window, banner->rect().center());
    QWidget *hit = window->childAt(middle);
    QVERIFY2(hit && (hit == banner || banner->isAncestorOf(hit)),
             qPrintable(hit ? hit->objectName() : QStringLiteral("nothing")));
    QVERIFY(saveScreenArtifact(window, QStringLiteral("main-screen-banner-over-dialog.png")));
    route->close();
}

void TestMessagesShellFeature::noticeTexts_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QString>("shownBody");
    QTest::newRow("summary first") << "项目付款审批"
                                   << " 请审批 "
                                   << "待审批"
                                   << "审批待办"
                                   << "项目付款审批"
                                   << "请审批";
    QTest::newRow("status next") << "付款"
                                 << "  "
                                 << "待审批"
                                 << "审批待办"
                                 << "付款"
                                 << "待审批";
    QTest::newRow("type label last") << "付款"
                                     << ""
                                     << ""
                                     << "审批待办"
                                     << "付款"
                                     << "审批待办";
    QTest::newRow("nothing to say") << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "收到新消息"
                                    << "工作通知有一条新消息";
}

void TestMessagesShellFeature::noticeTexts()
{
    QFETCH(QString, title);
    QFETCH(QString, summary);
    QFETCH(QString, status);
    QFETCH(QString, type);
    QFETCH(QString, shownTitle);
    QFETCH(QString, shownBody);
    DesktopMessageItem item;
    item.id = QStringLiteral("n9");
    item.title = title;
    item.summary = summary;
    item.statusText = status;
    item.typeLabel = type;
    const DesktopIncomingAlert alert = DesktopIncomingAlert::forNotice(item);
    QCOMPARE(alert.payload, QStringLiteral("n9"));
    QCOMPARE(alert.title, shownTitle);
    QCOMPARE(alert.body, shownBody);
    QVERIFY(!alert.isWarning);
}

void TestMessagesShellFeature::warningRiseIsAnnounced()
{
    MessagesShellWorld world(startingSeed());
    world.open();
    QVERIFY(world.loaded());
    // The first count (three) only sets the count.
    QVERIFY(waitUntil([&] { return world.feature()->unread()->warningUnread() == 3; }));
    world.advance(30s, 2);
    QVERIFY(!world.feature()->incomingAlert());
    world.messages->change([](MessageSeed &seed) {
        seed.warnings.insert(seed.warnings.begin(), messages_shell_world::warning("w4"));
    });
    world.advance(30s, 3);
    QVERIFY(waitUntil([&] { return bool(world.feature()->incomingAlert()); }));
    QCOMPARE(*world.feature()->incomingAlert(), DesktopIncomingAlert::warning());
    QVERIFY(waitUntil([&] { return world.bannerShown(); }));
    QCOMPARE(world.page->banner()->body(), QStringLiteral("预警通知有一条新消息"));
}

void TestMessagesShellFeature::badgesCountNoticesAndWarnings()
{
    MessagesShellWorld world(startingSeed());
    world.open();
    QVERIFY(world.loaded());
    // One unread notice and three unread warnings.
    const auto badges = [&world] {
        world.page->rebuildNow();
        // A rebuild the events ask for replaces the items again (the earlier ones wait for their
        // deletion hidden, the new one shows after the frame): read the item once the last rebuild's
        // stands alone and shown.
        DesktopUnreadBadge *itemBadge = nullptr;
        waitUntil([&world, &itemBadge] {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QList<QWidget *> items =
                world.page->sidebar()->findChildren<QWidget *>(QStringLiteral("desktop-sidebar-messages"));
            if (items.size() != 1 || !items.constFirst()->isVisible()) {
                return false;
            }
            itemBadge = items.constFirst()->findChild<DesktopUnreadBadge *>();
            return true;
        });
        auto *bell = world.page->findChild<DesktopUnreadBadge *>(QStringLiteral("desktop-shell-bell-badge"));
        return std::pair<int, int>(bell ? bell->count() : -1, itemBadge ? itemBadge->count() : -1);
    };
    QVERIFY2(waitUntil([&] { return badges() == std::pair<int, int>(4, 4); }),
             qPrintable(QStringLiteral("%1 %2").arg(badges().first).arg(badges().second)));

    // Without the warnings' right their count goes at once.
    world.access->loadPermissions(world.scope, {});
    QVERIFY(waitUntil([&] { return world.feature()->unread()->warningUnread() == 0; }));
    QCOMPARE(badges(), (std::pair<int, int>(1, 1)));
    QCOMPARE(world.page->state()->entryBadgeCount(DesktopSidebar::messagesEntryId), 1);
}

void TestMessagesShellFeature::notificationClickedBeforeTheShellIsHandled()
{
    MessagesShellWorld world(startingSeed(), QStringLiteral(" n2 "));
    world.open();
    // The click that started the application opens the message centre on its notice.
    QVERIFY(waitUntil(
        [&] { return world.feature()->messages()->openNoticeId() == std::optional<QString>("n2"); }));
    QCOMPARE(world.router->destination(), DesktopDestination::messages);

    // A warning notification opens the warnings.
    const int before = world.feature()->warningOpenSerial();
    world.fake->clicked(DesktopIncomingAlert::warningPayload);
    QVERIFY(waitUntil([&] { return world.feature()->warningOpenSerial() == before + 1; }));
}

void TestMessagesShellFeature::disposedDuringTheFirstLoadStartsNoPoll()
{
    MessagesShellWorld world(startingSeed());
    world.fixture.service.fault("GET", "/mobile/message/work-notice/page", Fault::delay(300));
    world.open();
    QVERIFY(waitUntil(
        [&] { return world.fixture.service.requestCount("GET", "/mobile/message/work-notice/page") > 0; }));
    world.page.reset();
    QTest::qWait(400);
    QCOMPARE(world.timers.activeCount(), 0);
}

APP_TEST_MAIN(TestMessagesShellFeature)

#include "test_messages_shell_feature.moc"
