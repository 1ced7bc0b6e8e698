/*
 * Draws the notice cards, the notice page and the approve and reject dialogs from fixed data,
 * checks their state on the way and saves each as a picture. One test builds cards directly from
 * stampNotices(), with no service behind them; the other two seed a local service with pageSeed()
 * and act through the page as a user would. The clock is fixed for the whole run, so text that
 * depends on the time doesn't change between runs. Each picture is taken through
 * saveMessageScreen(), which first gives the window time to settle.
 */
#include "core/time/app_clock.h"
#include "features/messages/pages/desktop_message_list.h"
#include "features/messages/pages/desktop_work_notice_card.h"
#include "features/messages/pages/desktop_work_notice_page.h"
#include "features/messages/pages/desktop_work_notice_stamp.h"
#include "features/messages/pages/notice_action_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_palette.h"

#include "message_test_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "work_notice_page_world.h"

#include <QtTest/QtTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using ordered_json = nlohmann::ordered_json;

namespace {

// The rows of pageSeed() are dated against this moment: m1 and m2 fall on the same day, m3 and m4
// on the day before and m5 nine days earlier.
const QDateTime now(QDate(2026, 12, 10), QTime(10, 0));

// Saves the whole window that holds the widget, not only the widget. The wait before it lets
// pending layout and painting finish; without it the picture could show a half-drawn state.
bool saveMessageScreen(QWidget *widget, const QString &name)
{
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

// A pending approval that has been read. Callers change only what their case needs, and those that
// clear the status leave the status text as the one source for the stamp.
WorkNoticeItem cardNotice(const QString &id, const QString &statusText)
{
    WorkNoticeItem item;
    item.noticeId = id;
    item.noticeType = QStringLiteral("approval");
    item.status = QStringLiteral("pending");
    item.statusText = statusText;
    item.createTime = QStringLiteral("2026-12-10 09:12:00");
    item.readFlag = 1;
    return item;
}

QList<WorkNoticeAction> bothActions()
{
    return {{QStringLiteral("approve")}, {QStringLiteral("reject")}};
}

// Every stamp a card can show, with the footers they come with.
QList<QPair<WorkNoticeItem, DesktopWorkNoticeCard::Flags>> stampNotices()
{
    QList<QPair<WorkNoticeItem, DesktopWorkNoticeCard::Flags>> notices;

    WorkNoticeItem waiting = cardNotice(QStringLiteral("s1"), QStringLiteral("审批中"));
    waiting.title = QStringLiteral("华东一号楼开票申请");
    waiting.businessType = QStringLiteral("invoice_apply");
    waiting.fields = {{QStringLiteral("抬头公司"), QStringLiteral("上海华东建设有限公司")},
                      {QStringLiteral("金额"), QStringLiteral("128,000.00")},
                      {QStringLiteral("开票项目"), QStringLiteral("华东一号楼")},
                      {QStringLiteral("类型"), QStringLiteral("增值税专用发票")}};
    waiting.actions = bothActions();
    // The one card in this set that is unread, so the pictures show both looks.
    waiting.readFlag = 0;
    notices.append({waiting, {}});

    WorkNoticeItem approved = cardNotice(QStringLiteral("s2"), QStringLiteral("已通过"));
    approved.status = QStringLiteral("approved");
    approved.title = QStringLiteral("项目付款已通过");
    approved.businessType = QStringLiteral("project_payment");
    approved.fields = {{QStringLiteral("项目名称"), QStringLiteral("二号楼主体")},
                       {QStringLiteral("收款人"), QStringLiteral("李四")},
                       {QStringLiteral("金额"), QStringLiteral("56,300.00")}};
    notices.append({approved, {}});

    WorkNoticeItem completed = cardNotice(QStringLiteral("s3"), QStringLiteral("已完成"));
    completed.status = QStringLiteral("finished");
    completed.title = QStringLiteral("月度库存盘点");
    completed.content = QStringLiteral("本月库存盘点已完成，差异已入账。");
    notices.append({completed, {}});

    WorkNoticeItem active = cardNotice(QStringLiteral("s4"), QStringLiteral("处理中"));
    // With no status code the stamp has to come from the status text; the refused and withdrawn
    // notices below test the same path.
    active.status = QString();
    active.title = QStringLiteral("工人进场审核");
    active.content = QStringLiteral("三名工人的进场资料正在核对。");
    notices.append({active, {}});

    WorkNoticeItem rejected = cardNotice(QStringLiteral("s5"), QStringLiteral("驳回"));
    rejected.status = QStringLiteral("rejected");
    rejected.title = QStringLiteral("报销申请被驳回");
    rejected.businessType = QStringLiteral("reimbursement");
    rejected.fields = {{QStringLiteral("报销人"), QStringLiteral("赵六")},
                       {QStringLiteral("实际支出"), QStringLiteral("860.00")},
                       {QStringLiteral("费用类型"), QStringLiteral("差旅")}};
    notices.append({rejected, {}});

    WorkNoticeItem urge = cardNotice(QStringLiteral("s6"), QStringLiteral("催办"));
    // The status stays pending here, yet the expected stamp is 催办 and not 待审核.
    urge.scene = QStringLiteral("workflow_urge");
    urge.title = QStringLiteral("请尽快处理出入库申请");
    urge.businessType = QStringLiteral("material_issue");
    urge.fields = {{QStringLiteral("物料名称"), QStringLiteral("螺纹钢 HRB400")},
                   {QStringLiteral("明细数量"), QStringLiteral("12 吨")},
                   {QStringLiteral("项目名称"), QStringLiteral("三号楼")}};
    urge.actions = bothActions();
    notices.append({urge, {}});

    WorkNoticeItem refused = cardNotice(QStringLiteral("s7"), QStringLiteral("已驳回"));
    refused.status = QString();
    refused.title = QStringLiteral("综合付款未通过");
    refused.businessType = QStringLiteral("admin_payment");
    refused.fields = {{QStringLiteral("费用类型"), QStringLiteral("办公用品")},
                      {QStringLiteral("付款金额"), QStringLiteral("1,250.00")}};
    notices.append({refused, {}});

    WorkNoticeItem withdrawn = cardNotice(QStringLiteral("s8"), QStringLiteral("已撤回"));
    withdrawn.status = QString();
    withdrawn.title = QStringLiteral("用工申请已撤回");
    withdrawn.fields = {{QStringLiteral("用工场景"), QStringLiteral("worker_clock")},
                        {QStringLiteral("进场时间"), QStringLiteral("2026-12-08 07:30:00")}};
    notices.append({withdrawn, {}});

    WorkNoticeItem hydrating = cardNotice(QStringLiteral("s9"), QString());
    hydrating.title = QStringLiteral("项目结算审批");
    hydrating.content = QStringLiteral("结算金额 320,000.00 元，请审批。");
    // The flag is set by hand, since no controller stands behind these cards to load the rest of
    // the notice. The same holds for the submitting and selected flags below.
    notices.append({hydrating, {.hydrating = true}});

    WorkNoticeItem submitting = cardNotice(QStringLiteral("s10"), QStringLiteral("审批中"));
    submitting.title = QStringLiteral("成本录入审批");
    submitting.content = QStringLiteral("钢材采购成本 48,000.00 元。");
    submitting.actions = bothActions();
    notices.append({submitting, {.submitting = true}});

    WorkNoticeItem selected = cardNotice(QStringLiteral("s11"), QStringLiteral("审批中"));
    // Both texts are long on purpose. The title asks to be cut with an ellipsis after two lines
    // without covering the stamp, the content after three lines; shorter texts would leave the cut
    // out of the picture.
    selected.title = QStringLiteral(
        "一个很长很长的通知标题，用来看两行之后是否以省略号结束，而不会压住右侧的印章，再多写几个字");
    selected.content =
        QStringLiteral("内容很长时最多显示三行，多出的部分以省略号结束。这是第二句，用来凑满三行的宽度。"
                       "这是第三句，继续写下去，直到超过三行为止。这是第四句，这是第五句。");
    selected.actions = {{QStringLiteral("approve")}};
    notices.append({selected, {.selected = true}});

    WorkNoticeItem announcement = cardNotice(QStringLiteral("s12"), QString());
    announcement.noticeType = QStringLiteral("announcement");
    // Neither status nor status text is set, which gives the picture a card with nothing to stamp.
    announcement.status = QString();
    announcement.title = QStringLiteral("系统维护通知");
    announcement.content = QStringLiteral("本周六 22:00 至 24:00 系统维护，期间暂停服务。");
    notices.append({announcement, {}});
    return notices;
}

// A pending approval with both actions and no content. Rows that need a text, such as the urged
// one, set it afterwards.
ordered_json pageRow(const std::string &id, const std::string &title, const std::string &createTime)
{
    ordered_json row = workNoticeRow(id, "approval", title, "", createTime);
    row["status"] = "pending";
    row["statusText"] = "审批中";
    // The doubled braces matter: the JSON library takes a list of pairs as an object, while a bare
    // {"key", "approve"} would become an array of two strings.
    row["actions"] = ordered_json::array({{{"key", "approve"}}, {{"key", "reject"}}});
    return row;
}

MessageSeed pageSeed()
{
    MessageSeed seed;
    ordered_json invoice = pageRow("m1", "华东一号楼开票申请", "2026-12-10 09:12:00");
    invoice["businessType"] = "invoice_apply";
    invoice["fields"] = ordered_json::array({{{"label", "抬头公司"}, {"value", "上海华东建设有限公司"}},
                                             {{"label", "金额"}, {"value", "128,000.00"}},
                                             {{"label", "类型"}, {"value", "增值税专用发票"}}});
    ordered_json payment = pageRow("m2", "二号楼主体付款", "2026-12-10 08:05:00");
    payment["businessType"] = "project_payment";
    payment["readFlag"] = 1;
    payment["fields"] = ordered_json::array({{{"label", "项目名称"}, {"value", "二号楼主体"}},
                                             {{"label", "收款人"}, {"value", "李四"}},
                                             {{"label", "付款金额"}, {"value", "56,300.00"}},
                                             {{"label", "付款方式"}, {"value", "银行转账"}}});
    ordered_json urge =
        pageRow("m3", "请尽快处理三号楼螺纹钢出入库申请，本批材料需在周五前进场，否则影响主体结构施工进度",
                "2026-12-09 17:40:00");
    urge["scene"] = "workflow_urge";
    urge["statusText"] = "催办";
    urge["content"] = "出入库申请已等待两天，请尽快处理。";
    // This row and the announcement are built without pageRow(), so they don't get its pending
    // status and its two actions.
    ordered_json approved = workNoticeRow("m4", "approval", "报销申请已通过",
                                          "差旅报销 860.00 元已通过审批。", "2026-12-09 11:20:00");
    approved["statusText"] = "已通过";
    approved["readFlag"] = 1;
    ordered_json announcement =
        workNoticeRow("m5", "announcement", "系统维护通知", "本周六 22:00 至 24:00 系统维护，期间暂停服务。",
                      "2026-12-01 18:00:00");
    announcement["readFlag"] = 1;
    // Listed from newest to oldest, the order in which workNoticePage() expects the cards.
    seed.notices = {invoice, payment, urge, approved, announcement};
    return seed;
}

// What the shell's notice detail roughly looks like, for the picture only.
QWidget *standInDetail(const WorkNoticeItem &notice)
{
    // Returned without a parent, for the caller to place. The labels added to its layouts become
    // its children and are deleted with it.
    auto *detail = new QWidget;
    detail->setObjectName(QStringLiteral("stand-in-detail"));
    auto *column = new QVBoxLayout(detail);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    auto *title = new QLabel(notice.title);
    // A QLabel guesses the format by default and would render text that looks like markup; plain
    // text shows it as it is.
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #303133;"));
    column->addWidget(title);
    auto *time = new QLabel(notice.displayTime());
    time->setTextFormat(Qt::PlainText);
    time->setStyleSheet(QStringLiteral("color: #909399;"));
    column->addWidget(time);
    auto *grid = new QGridLayout;
    int row = 0;
    // Takes the fields from the card presentation rather than from the notice, so the picture
    // shows the selection made there.
    for (const WorkNoticeField &field : WorkNoticeCardPresentation::detailFields(notice)) {
        auto *label = new QLabel(field.label);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color: #909399;"));
        auto *value = new QLabel(field.value);
        value->setTextFormat(Qt::PlainText);
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    // The values take the spare width while the labels keep the width of their text.
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addStretch(1);
    return detail;
}

} // namespace

// The work notice screens as users meet them, for a look before a change lands.
class TestMessageScreensScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void workNoticeStamps();
    void workNoticePage();
    void actionDialogs();
};

void TestMessageScreensScreenshot::initTestCase()
{
    AppClock::setSource([] { return now; });
}

void TestMessageScreensScreenshot::cleanupTestCase()
{
    // The clock source is shared by the whole process, so it is put back once the pictures are
    // done.
    AppClock::resetSource();
}

void TestMessageScreensScreenshot::workNoticeStamps()
{
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, DesktopPalette::pageBackground);
    window.setPalette(palette);
    // Three columns of cards, each card as tall as its width asks.
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    QList<QVBoxLayout *> columns;
    for (int column = 0; column < 3; ++column) {
        auto *layout = new QVBoxLayout;
        layout->setSpacing(12);
        row->addLayout(layout);
        columns.append(layout);
    }
    int index = 0;
    QStringList stamps;
    for (const auto &[item, flags] : stampNotices()) {
        auto *card = new DesktopWorkNoticeCard(item, {}, {}, flags);
        card->setFixedWidth(360);
        // Deals the cards out in turn: s1, s4, s7 and s10 go to the first column, s2, s5, s8 and
        // s11 to the second and the rest to the third.
        columns.at(index % 3)->addWidget(card);
        // A card may have no stamp, so the list can be shorter than the set of cards. Its order is
        // that of the notices, not of the columns.
        if (card->stamp()) {
            stamps.append(card->stamp()->accessibleName());
        }
        ++index;
    }
    for (QVBoxLayout *column : std::as_const(columns)) {
        // Takes up the spare height below shorter columns, so their cards aren't stretched or
        // spread apart.
        column->addStretch(1);
    }
    // Three cards of 360, two gaps of 12 and the side margins of 16 each: 1080 + 24 + 32 = 1136.
    // It has to follow the card width and the spacing set above.
    const int width = 3 * 360 + 2 * 12 + 32;
    // The cards' height depends on how their text wraps, so the layout is asked for the height
    // that goes with this width.
    window.resize(width, row->totalHeightForWidth(width));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Twelve cards give ten names. The first one shows that a pending notice whose text says 审批中
    // is stamped 待审核.
    QCOMPARE(stamps, (QStringList{"待审核", "已通过", "已完成", "处理中", "驳回", "催办", "已驳回", "已撤回",
                                  "待审核", "待审核"}));
    QVERIFY(saveMessageScreen(&window, QStringLiteral("work-notice-stamps")));
}

void TestMessageScreensScreenshot::workNoticePage()
{
    WorkNoticePageWorld world(pageSeed());
    QVERIFY(world.world.signedIn);
    DesktopMessageController *messages = world.messages.get();
    // Set before the load, so the builder is ready when the click opens the pane. With no open
    // notice it falls back to an empty item instead of reading an empty optional.
    world.detail = [messages]() -> QWidget * {
        return standInDetail(messages->openNotice().value_or(WorkNoticeItem()));
    };
    QVERIFY(world.load());
    QCOMPARE(world.cardIds(), (QStringList{"m1", "m2", "m3", "m4", "m5"}));
    world.clickCard(QStringLiteral("m2"));
    // The click only starts the reading of the detail; a picture taken before its end would show
    // the loading state.
    QVERIFY(waitUntil([&] { return !messages->isDetailLoading(); }));
    QVERIFY(world.page->detailPane()->isVisible());
    QVERIFY(world.card(QStringLiteral("m2"))->flags().selected);
    QVERIFY(saveMessageScreen(world.page, QStringLiteral("work-notice-page")));
    // The older notices further down, under their own days.
    QScrollBar *scroll = world.page->list()->scrollArea()->verticalScrollBar();
    // The maximum is the end of the list whatever the cards' height, so this keeps working when
    // the card layout changes.
    scroll->setValue(scroll->maximum());
    QVERIFY(saveMessageScreen(world.page, QStringLiteral("work-notice-page-older")));
}

void TestMessageScreensScreenshot::actionDialogs()
{
    WorkNoticePageWorld world(pageSeed());
    QVERIFY(world.load());
    world.card(QStringLiteral("m1"))->approveButton()->click();
    // Becomes null by itself when the dialog is deleted, so no stale pointer is left between the
    // two dialogs.
    QPointer<NoticeActionDialog> dialog;
    // The assignment inside the condition is meant: it stores the dialog and ends the wait once
    // there is one, as the click need not open it at once.
    QVERIFY(waitUntil([&] { return (dialog = world.dialog()); }));
    dialog->commentInput()->setText(QStringLiteral("金额与合同一致，同意开票。"));
    QVERIFY(saveMessageScreen(dialog, QStringLiteral("work-notice-approve-dialog")));
    // Cancelling sends no decision, so m1 is still pending and keeps the reject button that the
    // second half clicks.
    dialog->frame()->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.dialog(); }));

    world.card(QStringLiteral("m1"))->rejectButton()->click();
    QVERIFY(waitUntil([&] { return (dialog = world.dialog()); }));
    // Confirmed without a comment on purpose: a rejection needs a reason, so the dialog stays open
    // with its error, and that state is what the picture shows.
    dialog->frame()->confirmButton()->click();
    QCOMPARE(dialog->error(), std::optional<QString>(QStringLiteral("请填写驳回原因")));
    QVERIFY(saveMessageScreen(dialog, QStringLiteral("work-notice-reject-dialog")));
    dialog->frame()->cancelButton()->click();
}

APP_TEST_MAIN(TestMessageScreensScreenshot)
#include "test_message_screens_screenshot.moc"
