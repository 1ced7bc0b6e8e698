#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_detail_panel.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/messages/desktop_warning_controller.h"
#include "features/messages/pages/desktop_message_workspace.h"
#include "features/messages/pages/desktop_notice_detail_view.h"
#include "features/messages/pages/desktop_warning_page.h"
#include "features/messages/pages/desktop_work_notice_card.h"
#include "features/messages/pages/desktop_work_notice_page.h"
#include "features/messages/pages/desktop_work_notice_stamp.h"
#include "kit/forms/desktop_readonly_input.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/navigation/desktop_workspace_controller.h"

#include "messages_shell_world.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace std::chrono_literals;
using namespace messages_shell_world;

namespace {

// The waiting payment 5101 of the sample approvals, as a notice names it.
ordered_json paymentNotice()
{
    ordered_json row = messages_shell_world::notice("n5101", "项目付款审批", "");
    row["noticeType"] = "approval";
    row["sourceType"] = "workflow";
    row["scene"] = "workflow_wait";
    row["status"] = "pending";
    row["statusText"] = "待审批";
    row["workflowTaskId"] = "1861100000000005101";
    row["workflowInstanceId"] = "1861000000000005101";
    row["businessId"] = "5101";
    row["businessType"] = "project_payment";
    row["flowCode"] = "erp_project_payment_add";
    row["businessTitle"] = "项目付款-嘉定汽配厂房扩建";
    row["initiatorName"] = "张伟";
    row["fields"] = ordered_json::array({{{"label", "收款人"}, {"value", "上海恒信建材有限公司"}},
                                         {{"label", "付款金额"}, {"value", "28600.00"}}});
    row["actions"] =
        ordered_json::array({{{"key", "approve"}, {"text", "同意"}}, {{"key", "reject"}, {"text", "驳回"}}});
    return row;
}

MessageSeed centreSeed()
{
    MessageSeed seed;
    seed.notices = {paymentNotice(),
                    messages_shell_world::notice("n2", "系统公告", "本周六系统维护，期间暂停审批。"),
                    messages_shell_world::notice("n1", "已读通知", "", 1)};
    seed.warnings = {messages_shell_world::warning("w1"), messages_shell_world::warning("w2")};
    return seed;
}

DesktopMessageWorkspace *workspaceOf(MessagesShellWorld &world)
{
    DesktopMessageWorkspace *found = nullptr;
    waitUntil([&] {
        for (DesktopMessageWorkspace *page : world.page->findChildren<DesktopMessageWorkspace *>()) {
            if (page->isVisible()) {
                found = page;
            }
        }
        return found != nullptr;
    });
    return found;
}

DesktopNoticeDetailView *detailOf(DesktopMessageWorkspace *workspace)
{
    return workspace->findChild<DesktopNoticeDetailView *>();
}

// Opens the waiting payment's notice; its detail view once the centre shows it, else null.
DesktopNoticeDetailView *openPaymentNotice(MessagesShellWorld &world, DesktopMessageWorkspace *&workspace)
{
    ignoringFailure(world.feature()->openMessage(QStringLiteral("n5101")));
    workspace = workspaceOf(world);
    if (!workspace || !waitUntil([&] { return detailOf(workspace) != nullptr; })) {
        return nullptr;
    }
    return detailOf(workspace);
}

// Shows the main screen at the size and opens the waiting payment's notice in it; its detail view once
// read, else null.
DesktopNoticeDetailView *openPaymentNoticeAt(MessagesShellWorld &world, QSize size,
                                             DesktopMessageWorkspace *&workspace)
{
    world.open();
    world.page->resize(size);
    if (!world.loaded()) {
        return nullptr;
    }
    DesktopNoticeDetailView *detail = openPaymentNotice(world, workspace);
    if (!detail || !waitUntil([&] { return !world.feature()->messages()->isDetailLoading(); })) {
        return nullptr;
    }
    return detail;
}

} // namespace

// The message centre: its channels, the open notice with its approval or plain detail, the busy
// rules and the warnings channel.
class TestMessageWorkspace final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void channelsCountTheirUnread();
    void approvalNoticeOpensItsApproval_data();
    void approvalNoticeOpensItsApproval();
    void noticeDetailFitsALowWindow_data();
    void noticeDetailFitsALowWindow();
    void cardsAndApprovalValuesShowWhole_data();
    void cardsAndApprovalValuesShowWhole();
    void laterOpenWins();
    void warningRequestsAndAccessMoveTheChannel();
    void closingTheTabDropsTheDetail();
    void workerNoticeWithoutTheAuditStaysInTheCentre();
    void busyDetailRefusesOpenCloseAndSwitch();
    void embeddedActionReopensTheNotice();
};

void TestMessageWorkspace::initTestCase()
{
    // The approval notices open their detail through the approvals feature, as in the client.
    DesktopApprovalsShellFeature::registerModule();
    DesktopMessagesShellFeature::registerModule();
}

void TestMessageWorkspace::channelsCountTheirUnread()
{
    MessagesShellWorld world(centreSeed());
    world.open();
    QVERIFY(world.loaded());
    world.page->state()->openMessages();
    DesktopMessageWorkspace *workspace = workspaceOf(world);
    QVERIFY(workspace);
    QVERIFY(waitUntil([&] {
        DesktopMessageChannelItem *work = workspace->channelItem(QStringLiteral("desktop_messages"));
        DesktopMessageChannelItem *warnings = workspace->channelItem(QStringLiteral("warning_notifications"));
        return work && warnings && work->count() == 2 && warnings->count() == 2;
    }));
    QCOMPARE(workspace->channel(), DesktopDestination::messages);
    QVERIFY(workspace->channelItem(QStringLiteral("desktop_messages"))->isSelected());
    // The av warnings' channel needs the av list, which a factory shell has not.
    QVERIFY(!workspace->channelItem(QStringLiteral("av_warning_notifications")));
    QTest::qWait(150);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("message-centre.png")));
}

void TestMessageWorkspace::approvalNoticeOpensItsApproval_data()
{
    QTest::addColumn<bool>("approvals");
    QTest::newRow("may see the waiting tasks") << true;
    QTest::newRow("may not") << false;
}

void TestMessageWorkspace::approvalNoticeOpensItsApproval()
{
    QFETCH(bool, approvals);
    MessagesShellWorld world(centreSeed());
    if (!approvals) {
        // Everything but the waiting tasks.
        world.access->loadMenu(world.scope, {});
        world.access->loadPermissions(world.scope, {QStringLiteral("system:message:list")});
    }
    world.open();
    QVERIFY(world.loaded());
    DesktopMessagesShellFeature *feature = world.feature();
    DesktopMessageWorkspace *workspace = nullptr;
    DesktopNoticeDetailView *detail = openPaymentNotice(world, workspace);
    QVERIFY(detail);
    const DesktopNoticeDetailView::Mode expected =
        approvals ? DesktopNoticeDetailView::Mode::Approval : DesktopNoticeDetailView::Mode::Notice;
    QVERIFY(waitUntil([&] { return detail->mode() == expected && !feature->messages()->isDetailLoading(); }));
    QCOMPARE(bool(feature->messageDetail()), approvals);
    if (approvals) {
        QVERIFY2(waitUntil([&] { return feature->messageDetail()->businessPresentation().has_value(); }),
                 qPrintable(feature->messageDetail()->error().value_or(QStringLiteral("no error"))));
        QCOMPARE(feature->messageDetail()->businessPresentation()->title, QStringLiteral("项目付款详情"));
        QVERIFY(detail->findChild<DesktopApprovalDetailPanel *>());
        QTest::qWait(100);
        QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("message-centre-approval.png")));
    } else {
        QVERIFY(waitUntil([&] {
            auto *title = detail->findChild<QLabel *>(QStringLiteral("desktop-notice-detail-title"));
            return title && title->text() == QStringLiteral("项目付款审批");
        }));
        QTest::qWait(150);
        QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("message-centre-notice.png")));
    }
}

void TestMessageWorkspace::noticeDetailFitsALowWindow_data()
{
    QTest::addColumn<bool>("approvals");
    QTest::addColumn<QSize>("size");
    QTest::newRow("approval detail, 1024 × 680") << true << QSize(1024, 680);
    QTest::newRow("notice detail, 1024 × 680") << false << QSize(1024, 680);
    QTest::newRow("notice detail, 1440 × 900") << false << QSize(1440, 900);
}

// The list and the open notice stand side by side inside the window from its least width on: nothing
// of the detail lies past the right edge, and no sideways scroll is needed to reach it.
void TestMessageWorkspace::noticeDetailFitsALowWindow()
{
    QFETCH(bool, approvals);
    QFETCH(QSize, size);
    MessageSeed seed = centreSeed();
    seed.notices[0]["fields"].push_back(
        {{"label", "付款说明"},
         {"value",
          "嘉定汽配厂房扩建二期钢结构主体及屋面板材料款，按合同约定第三次进度款支付，附验收单与发票"}});
    seed.notices[0]["fields"].push_back(
        {{"label", "单据编号"}, {"value", "FK2026121000000000000000000000051010001"}});
    MessagesShellWorld world(std::move(seed));
    if (!approvals) {
        world.access->loadMenu(world.scope, {});
        world.access->loadPermissions(world.scope, {QStringLiteral("system:message:list")});
    }
    DesktopMessageWorkspace *workspace = nullptr;
    DesktopNoticeDetailView *detail = openPaymentNoticeAt(world, size, workspace);
    QVERIFY(detail);
    DesktopMessagesShellFeature *feature = world.feature();
    if (approvals) {
        QVERIFY(waitUntil([&] { return feature->messageDetail()->businessPresentation().has_value(); }));
    }
    QTest::qWait(150);
    auto *notices = workspace->findChild<DesktopWorkNoticePage *>();
    QVERIFY(notices && notices->detailPane()->isVisible());
    QCOMPARE(notices->contentScroll()->horizontalScrollBar()->maximum(), 0);
    const QRect shown = notices->contentScroll()->viewport()->rect();
    const QRect pane(notices->detailPane()->mapTo(notices->contentScroll()->viewport(), QPoint(0, 0)),
                     notices->detailPane()->size());
    QVERIFY2(shown.contains(pane.topRight()),
             qPrintable(QStringLiteral("pane right %1 of %2").arg(pane.right()).arg(shown.right())));
    QVERIFY(pane.right() < world.page->width());
    // No part of the detail scrolls sideways inside the pane either, and what it shows lies within it.
    for (const QAbstractScrollArea *inner : detail->findChildren<QAbstractScrollArea *>()) {
        if (inner->isVisible()) {
            QCOMPARE(inner->horizontalScrollBar()->maximum(), 0);
        }
    }
    for (const QLabel *label : detail->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty()) {
            continue;
        }
        const int right = label->mapTo(notices->detailPane(), QPoint(label->width(), 0)).x();
        QVERIFY2(right <= pane.width(), qPrintable(label->text()));
    }
    // The list narrows with the row and keeps its share of it.
    QWidget *row = notices->contentScroll()->widget();
    QVERIFY(row->width() <= notices->contentScroll()->viewport()->width());
    const QString name = QStringLiteral("message-centre-%1-%2x%3.png")
                             .arg(approvals ? QStringLiteral("approval") : QStringLiteral("notice"))
                             .arg(size.width())
                             .arg(size.height());
    QVERIFY(saveScreenArtifact(world.page.get(), name));
}

void TestMessageWorkspace::cardsAndApprovalValuesShowWhole_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024 × 680") << QSize(1024, 680);
    QTest::newRow("1280 × 800") << QSize(1280, 800);
    QTest::newRow("1600 × 1000") << QSize(1600, 1000);
}

// Beside the open approval the list keeps its share of the row: on every card the type and the time
// show whole, the stamp never cutting them, and in the approval's detail every read-only value shows
// whole, a name longer than its box wrapped in it.
void TestMessageWorkspace::cardsAndApprovalValuesShowWhole()
{
    QFETCH(QSize, size);
    MessageSeed seed = centreSeed();
    // A waiting approval of last year: its time carries the year, the longest time a card shows.
    ordered_json older = paymentNotice();
    older["noticeId"] = "n5100";
    older["createTime"] = "2025-11-28 17:40:00";
    seed.notices.push_back(older);
    MessagesShellWorld world(std::move(seed));
    DesktopMessageWorkspace *workspace = nullptr;
    DesktopNoticeDetailView *detail = openPaymentNoticeAt(world, size, workspace);
    QVERIFY(detail);
    DesktopMessagesShellFeature *feature = world.feature();
    QVERIFY(waitUntil([&] {
        return feature->messageDetail() && feature->messageDetail()->businessPresentation().has_value();
    }));
    QTest::qWait(150);
    auto *notices = workspace->findChild<DesktopWorkNoticePage *>();
    QVERIFY(notices && notices->detailPane()->isVisible());
    const QList<DesktopWorkNoticeCard *> cards = notices->findChildren<DesktopWorkNoticeCard *>();
    QCOMPARE(cards.size(), 4);
    int stamped = 0;
    for (DesktopWorkNoticeCard *card : cards) {
        for (DesktopElidedLabel *label : {card->typeLabelView(), card->timeLabelView()}) {
            QVERIFY2(shownWhole(label),
                     qPrintable(QStringLiteral("%1 in %2").arg(label->text()).arg(label->width())));
            const QRect shown(label->mapTo(card, QPoint(0, 0)), label->size());
            QVERIFY(card->rect().contains(shown));
            if (card->stamp()) {
                QVERIFY(!shown.intersects(
                    QRect(card->stamp()->mapTo(card, QPoint(0, 0)), card->stamp()->size())));
            }
        }
        stamped += card->stamp() ? 1 : 0;
    }
    QCOMPARE(stamped, 2);
    const QList<DesktopReadonlyInput *> values =
        detail->findChildren<DesktopReadonlyInput *>(QStringLiteral("desktop-approval-business-value"));
    QVERIFY(!values.isEmpty());
    QVERIFY(std::any_of(values.begin(), values.end(), [](const DesktopReadonlyInput *value) {
        return value->value() == QStringLiteral("上海嘉定汽车配件有限公司");
    }));
    for (DesktopReadonlyInput *value : values) {
        auto *text = value->findChild<QLabel *>(QStringLiteral("desktop-readonly-input-text"));
        QCOMPARE(text->text(), value->shownText());
        QVERIFY2(
            shownWhole(text),
            qPrintable(
                QStringLiteral("%1 in %2 × %3").arg(text->text()).arg(text->width()).arg(text->height())));
        QVERIFY(value->rect().contains(QRect(text->mapTo(value, QPoint(0, 0)), text->size())));
    }
    QVERIFY(saveScreenArtifact(
        world.page.get(),
        QStringLiteral("message-centre-cards-%1x%2.png").arg(size.width()).arg(size.height())));
}

void TestMessageWorkspace::laterOpenWins()
{
    MessagesShellWorld world(centreSeed());
    world.fixture.service.fault("GET", "/mobile/message/work-notice/n5101", Fault::delay(300));
    world.open();
    QVERIFY(world.loaded());
    DesktopMessagesShellFeature *feature = world.feature();
    ignoringFailure(feature->openMessage(QStringLiteral("n5101")));
    QVERIFY(waitUntil([&] { return feature->messages()->isDetailLoading(); }));
    ignoringFailure(feature->openMessage(QStringLiteral("n2")));
    QTest::qWait(500);
    QVERIFY(waitUntil([&] { return !feature->messages()->isDetailLoading(); }));
    QCOMPARE(feature->messages()->openNoticeId(), std::optional<QString>(QStringLiteral("n2")));
    // The announcement leads to no approval; the payment's late answer built none either.
    QVERIFY(!feature->messageDetail());
}

void TestMessageWorkspace::warningRequestsAndAccessMoveTheChannel()
{
    MessagesShellWorld world(centreSeed());
    world.open();
    QVERIFY(world.loaded());
    world.page->state()->openMessages();
    DesktopMessageWorkspace *workspace = workspaceOf(world);
    QVERIFY(workspace);
    world.feature()->openWarningNotifications();
    QVERIFY(waitUntil([&] { return workspace->channel() == DesktopDestination::warningNotifications; }));
    QVERIFY(workspace->warningPage());
    QVERIFY(waitUntil(
        [&] { return workspace->channelItem(QStringLiteral("warning_notifications"))->isSelected(); }));
    QTest::qWait(200);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("message-centre-warnings.png")));

    // Opening a notice from anywhere shows the notices.
    ignoringFailure(world.feature()->openMessage(QStringLiteral("n2")));
    QVERIFY(waitUntil([&] { return workspace->channel() == DesktopDestination::messages; }));

    // Without the warnings' right their channel and page go.
    workspace->selectChannel(DesktopNavigationEntry(QStringLiteral("warning_notifications"),
                                                    QStringLiteral("预警通知"),
                                                    DesktopDestination::warningNotifications));
    QCOMPARE(workspace->channel(), DesktopDestination::warningNotifications);
    world.access->loadPermissions(world.scope, {});
    QVERIFY(waitUntil([&] { return workspace->channel() == DesktopDestination::messages; }));
    QVERIFY(!workspace->warningsOpened());
    QVERIFY(!workspace->channelItem(QStringLiteral("warning_notifications")));
}

void TestMessageWorkspace::closingTheTabDropsTheDetail()
{
    MessagesShellWorld world(centreSeed());
    world.open();
    QVERIFY(world.loaded());
    DesktopMessagesShellFeature *feature = world.feature();
    ignoringFailure(feature->openMessage(QStringLiteral("n5101")));
    QVERIFY(waitUntil([&] { return feature->messageDetail() != nullptr; }));
    QPointer<DesktopApprovalDetailController> detail = feature->messageDetail();
    const std::optional<DesktopNavigationEntry> tab =
        world.page->state()->workspace()->entryFor(QStringLiteral("desktop_messages"));
    QVERIFY(tab);
    world.page->state()->closeTab(*tab);
    QVERIFY(waitUntil([&] { return !feature->messageDetail(); }));
    QVERIFY(!feature->messages()->openNoticeId());
    QVERIFY(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return detail.isNull();
    }));
}

void TestMessageWorkspace::workerNoticeWithoutTheAuditStaysInTheCentre()
{
    MessageSeed seed = centreSeed();
    ordered_json worker = messages_shell_world::notice("n7", "工人进场申请", "刘强申请进场，请审核。");
    worker["noticeType"] = "system_notice";
    worker["targetType"] = "menu";
    worker["targetParams"] = {{"menuKey", "worker-member-audit"}, {"memberId", "m7"}};
    seed.notices.insert(seed.notices.begin(), worker);
    MessagesShellWorld world(seed);
    world.open();
    QVERIFY(world.loaded());
    DesktopMessagesShellFeature *feature = world.feature();
    ignoringFailure(feature->openMessage(QStringLiteral("n7")));
    DesktopMessageWorkspace *workspace = workspaceOf(world);
    QVERIFY(workspace);
    QVERIFY(waitUntil([&] {
        DesktopNoticeDetailView *detail = detailOf(workspace);
        return detail && detail->mode() == DesktopNoticeDetailView::Mode::Notice &&
               detail->findChild<QLabel *>(QStringLiteral("desktop-notice-detail-title"));
    }));
    // The worker console decides the audit right; without it there is no "去审核".
    QVERIFY(!detailOf(workspace)->findChild<QWidget *>(QStringLiteral("desktop-notice-detail-audit")));
    const QStringList before = [&world] {
        QStringList ids;
        for (const DesktopNavigationEntry &tab : world.page->state()->workspace()->tabs()) {
            ids.append(tab.id());
        }
        return ids;
    }();
    const auto opened = awaitOutcome(feature->openWorkerNotice(QStringLiteral("m7"), 1));
    QVERIFY(opened.done);
    QCOMPARE(world.router->destination(), DesktopDestination::messages);
    QCOMPARE(world.page->state()->workspace()->tabs().size(), before.size());
}

void TestMessageWorkspace::busyDetailRefusesOpenCloseAndSwitch()
{
    MessagesShellWorld world(centreSeed());
    world.open();
    QVERIFY(world.loaded());
    DesktopMessagesShellFeature *feature = world.feature();
    ignoringFailure(feature->openMessage(QStringLiteral("n5101")));
    DesktopMessageWorkspace *workspace = workspaceOf(world);
    QVERIFY(workspace);
    QVERIFY(waitUntil([&] { return !feature->messages()->isDetailLoading() && feature->messageDetail(); }));
    // An inline approval of the open notice is under way.
    world.fixture.service.fault("POST", "/mobile/message/work-notice/*", Fault::delay(400));
    const std::optional<WorkNoticeItem> open = feature->messages()->openNotice();
    QVERIFY(open);
    ignoringFailure(
        feature->messages()->submitAction(*open, QStringLiteral("approve"), QStringLiteral("同意")));
    QVERIFY(waitUntil([&] { return feature->messageDetailBusy(); }));

    ignoringFailure(feature->openMessage(QStringLiteral("n2")));
    feature->closeMessageDetail();
    workspace->selectChannel(DesktopNavigationEntry(QStringLiteral("warning_notifications"),
                                                    QStringLiteral("预警通知"),
                                                    DesktopDestination::warningNotifications));
    QCOMPARE(feature->messages()->openNoticeId(), std::optional<QString>(QStringLiteral("n5101")));
    QVERIFY(feature->messageDetail());
    QCOMPARE(workspace->channel(), DesktopDestination::messages);
    QVERIFY(waitUntil([&] { return !feature->messageDetailBusy(); }));
}

void TestMessageWorkspace::embeddedActionReopensTheNotice()
{
    MessagesShellWorld world(centreSeed());
    world.open();
    QVERIFY(world.loaded());
    DesktopMessagesShellFeature *feature = world.feature();
    ignoringFailure(feature->openMessage(QStringLiteral("n2")));
    QVERIFY(waitUntil(
        [&] { return feature->messages()->openNotice() && !feature->messages()->isDetailLoading(); }));
    const std::size_t detailReads =
        world.fixture.service.requestCount("GET", "/mobile/message/work-notice/n2");
    const auto completed = awaitOutcome(feature->completeEmbeddedNoticeAction(false));
    QVERIFY(completed.done);
    // The notice stays open and is read again, so its detail shows the new state.
    QCOMPARE(feature->messages()->openNoticeId(), std::optional<QString>(QStringLiteral("n2")));
    QVERIFY(waitUntil([&] {
        return world.fixture.service.requestCount("GET", "/mobile/message/work-notice/n2") > detailReads;
    }));
}

APP_TEST_MAIN(TestMessageWorkspace)

#include "test_message_workspace.moc"
