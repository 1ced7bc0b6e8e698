/*
 * Drives the approval widgets into the states a user can reach and saves a picture of each as a
 * PNG. A test builds an ApprovalTimelineWorld, shows a section or the business content in its
 * window, clicks as a user would, and waits for the expected state or text before
 * saveApprovalScreen takes the picture. Altered service replies are set with fault() ahead of the
 * click that leads to the request. The waits matter because results arrive while the event loop
 * runs, so a picture taken straight after a click could still show the earlier state.
 */
#include "features/approvals/pages/desktop_approval_comment_timeline_item.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_approval_task_business_content.h"
#include "features/approvals/pages/desktop_approval_workflow_timeline.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_text_input.h"

#include "approval_timeline_world.h"
#include "service/fault.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

// The comment whose two attachments the timeline test waits for; the load failure test opens the
// same row.
const QString screenCommentWithFiles = QStringLiteral("1862100000000000002");

// Hands the result back instead of checking it, so that callers wrap it in QVERIFY and a failed
// save is reported at their own line.
bool saveApprovalScreen(QWidget *window, const QString &name)
{
    // Runs the event loop for a moment so that pending layout and paint events are handled before
    // the capture.
    QTest::qWait(80);
    return saveScreenArtifact(window, name + QStringLiteral(".png"));
}

} // namespace

// The comment section, timeline and business content of an approval as users meet them, one picture
// per state.
class TestApprovalScreensScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs these private slots as tests in the order declared. None relies on another,
    // since each builds its own world.
    void timelineWithRecordsAndComments();
    void composerWithAttachments();
    void attachmentLoadFailure();
    void revokeQuestion();
    void businessContentAndPreviewRefusal();
};

void TestApprovalScreensScreenshot::timelineWithRecordsAndComments()
{
    ApprovalTimelineWorld world;
    QVERIFY(world.signedIn);
    auto *section = world.show(new DesktopApprovalSection(world.facade.get(), {}));
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    DesktopApprovalCommentTimelineItem *row = section->timeline()->commentRow(screenCommentWithFiles);
    approval_timeline::shownChild<DesktopButton>(
        row, QStringLiteral("desktop-approval-comment-attachments-toggle"))
        ->click();
    // The click only starts the loading, so the picture has to wait until both attachments have
    // reached the row.
    QVERIFY(waitUntil([row] { return row->attachments().size() == 2; }));
    QVERIFY(saveApprovalScreen(world.window.get(), QStringLiteral("approval-timeline")));
}

void TestApprovalScreensScreenshot::composerWithAttachments()
{
    ApprovalTimelineWorld world;
    QVERIFY(world.signedIn);
    // 26 * 1024 * 1024 is 27262976 bytes, above the 20 MB limit (20971520), so this file must be
    // refused, while the 2048 bytes of the other one let it go on to upload. One picture then
    // shows both outcomes.
    const DesktopSystemFile large = world.file(QStringLiteral("总平面图-第三版.dwg"), 26 * 1024 * 1024);
    const DesktopSystemFile small = world.file(QStringLiteral("材料验收单-补充.pdf"), 2048);
    auto *section = world.show(new DesktopApprovalSection(world.facade.get(), {}));
    // The services carry the two files and have to be in place before the composer is opened and
    // its drop area clicked.
    section->setComposerServices(world.services({large, small}));
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    // The upload stays in progress while the picture is taken.
    world.fixture.service.fault("POST", "/resource/oss/upload", Fault::delay(4000));
    approval_timeline::shownChild<DesktopButton>(world.window.get(),
                                                 QStringLiteral("desktop-approval-timeline-compose"))
        ->click();
    // Captured by reference and looked up again on each poll, because the dialog may not exist
    // right after the click. The QVERIFY leaves the test if it never appears, so the code below
    // can use the pointer.
    DesktopModalDialog *composer = nullptr;
    QVERIFY(waitUntil([&] {
        composer = world.find<DesktopModalDialog>(QStringLiteral("desktop-approval-comment-composer"));
        return composer != nullptr;
    }));
    auto *input = composer->findChild<DesktopTextInput *>(QStringLiteral("desktop-approval-comment-input"));
    qobject_cast<QPlainTextEdit *>(input->editor())
        ->insertPlainText(QStringLiteral("验收单已补充，请查看附件。"));
    QWidget *area =
        approval_timeline::shownChild<QWidget>(composer, QStringLiteral("desktop-attachment-drop-area"));
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    // Must be seen within the 4000 ms delay set above, while the upload is still under way.
    QVERIFY(waitUntil([&] { return world.shownTexts().contains(QStringLiteral("上传中")); }));
    // Checked without a further wait: by the time the upload text shows, the refusal of the large
    // file must be on screen too.
    QVERIFY(world.shownTexts().contains(QStringLiteral("文件大小超过 20MB 限制")));
    // The attachments and the tip under them, at the end of the scrolling content once it is laid out.
    QScrollBar *bar = composer->findChild<QScrollArea *>(QStringLiteral("desktop-approval-comment-scroll"))
                          ->verticalScrollBar();
    // The maximum stays 0 until the content is laid out taller than the view, and setValue would
    // clamp to that 0 and leave the picture at the top.
    QVERIFY(waitUntil([bar] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    QVERIFY(saveApprovalScreen(world.window.get(), QStringLiteral("approval-comment-composer")));
}

void TestApprovalScreensScreenshot::attachmentLoadFailure()
{
    ApprovalTimelineWorld world;
    QVERIFY(world.signedIn);
    auto *section = world.show(new DesktopApprovalSection(world.facade.get(), {}));
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    // Set after the task has loaded and before the row is opened, so it is in force when the
    // attachments are asked for.
    world.fixture.service.fault("GET", "/resource/oss/listByIds/*", Fault::envelopeCode(500, "文件服务异常"));
    DesktopApprovalCommentTimelineItem *row = section->timeline()->commentRow(screenCommentWithFiles);
    approval_timeline::shownChild<DesktopButton>(
        row, QStringLiteral("desktop-approval-comment-attachments-toggle"))
        ->click();
    // Waits for the error in the row first and then for its text on screen, as the picture needs
    // the second. The text expected is 附件加载失败, not the 文件服务异常 given to the fault.
    QVERIFY(waitUntil([row] { return row->attachmentsError().has_value(); }));
    QVERIFY(waitUntil([&] { return world.shownTexts().contains(QStringLiteral("附件加载失败")); }));
    QVERIFY(saveApprovalScreen(world.window.get(), QStringLiteral("approval-attachments-failed")));
}

void TestApprovalScreensScreenshot::revokeQuestion()
{
    ApprovalTimelineWorld world;
    QVERIFY(world.signedIn);
    auto *section = world.show(new DesktopApprovalSection(world.facade.get(), {}));
    QVERIFY(world.loadTask(QStringLiteral("5101")));
    // The refusal text given here is the one expected on screen below, so the service's own
    // message must reach the user.
    world.fixture.service.fault("PUT", "/workflow/comment/revoke/*",
                                Fault::envelopeCode(500, "评论已超过可撤回时间"));
    DesktopApprovalCommentTimelineItem *own =
        section->timeline()->commentRow(QStringLiteral("1862100000000000003"));
    approval_timeline::shownChild<DesktopButton>(own, QStringLiteral("desktop-approval-comment-revoke"))
        ->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil([&] {
        question = world.find<DesktopModalDialog>(QStringLiteral("desktop-approval-comment-revoke-dialog"));
        return question != nullptr;
    }));
    // Revoking takes two steps: the button in the row only opens the question, and confirming it
    // leads to the refused request.
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return world.shownTexts().contains(QStringLiteral("评论已超过可撤回时间")); }));
    QVERIFY(saveApprovalScreen(world.window.get(), QStringLiteral("approval-comment-revoke-refused")));
}

// Fills the content from a hand-made presentation, so no task is loaded. It takes two pictures of
// the same window, before and after the attachment is clicked.
void TestApprovalScreensScreenshot::businessContentAndPreviewRefusal()
{
    ApprovalTimelineWorld world;
    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("项目付款详情");
    // The rows cover different looks: plain text, an amount, a status, a date without a value and
    // a longer remark.
    presentation.sections = {
        {QStringLiteral("付款信息"),
         {{QStringLiteral("付款单号"), QStringLiteral("FK202612-0031")},
          {QStringLiteral("所属项目"), QStringLiteral("嘉定汽配厂房扩建")},
          {QStringLiteral("收款单位"), QStringLiteral("上海恒信建材有限公司")},
          {QStringLiteral("付款金额"), QStringLiteral("128000.00"), BusinessDetailValueKind::amount,
           BusinessDetailTone::danger},
          {QStringLiteral("审批状态"), QStringLiteral("审批中"), BusinessDetailValueKind::status,
           BusinessDetailTone::primary},
          {QStringLiteral("付款日期"), QString()},
          {QStringLiteral("备注"), QStringLiteral("按合同第二期进度付款，验收单已随评论补充。"),
           BusinessDetailValueKind::plain, BusinessDetailTone::normal, true}}}};
    // Each row gives its cells in the order of the four columns. The amounts 98000.00 and 30000.00
    // add up to the 128000.00 shown above.
    presentation.tables = {{QStringLiteral("付款明细"),
                            {{QStringLiteral("序号"), 60},
                             {QStringLiteral("费用类型"), 140},
                             {QStringLiteral("金额"), 120},
                             {QStringLiteral("说明"), 220}},
                            {{QStringLiteral("1"), QStringLiteral("材料款"), QStringLiteral("98000.00"),
                              QStringLiteral("钢筋、水泥")},
                             {QStringLiteral("2"), QStringLiteral("运输费"), QStringLiteral("30000.00"),
                              QStringLiteral("两批次")}}}};
    presentation.attachments = {{QStringLiteral("9"), QStringLiteral("付款合同扫描件.pdf"),
                                 QStringLiteral("oss://bucket/9.pdf"), QStringLiteral(".pdf")}};
    auto *scroll = new QScrollArea;
    // Lets the content follow the width of the view instead of keeping its own size. The scroll
    // area takes ownership of the content in setWidget.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new DesktopApprovalTaskBusinessContent(presentation);
    scroll->setWidget(content);
    world.host->addWidget(scroll);
    world.window->show();
    QVERIFY(saveApprovalScreen(world.window.get(), QStringLiteral("approval-business-content")));
    // The 0 at the end of the object name picks the first attachment, the only one in the
    // presentation.
    content->findChild<DesktopButton *>(QStringLiteral("desktop-approval-business-attachment-0"))->click();
    QVERIFY(waitUntil(
        [&] { return world.shownTexts().contains(QStringLiteral("附件地址不可用，暂时无法预览")); }));
    QVERIFY(saveApprovalScreen(world.window.get(), QStringLiteral("approval-attachment-preview-refused")));
}

// The moc output is included below because a class with Q_OBJECT is declared in this source file,
// not in a header.
APP_TEST_MAIN(TestApprovalScreensScreenshot)

#include "test_approval_screens_screenshot.moc"
