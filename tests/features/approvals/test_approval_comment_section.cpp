/*
 * Drives the approval comment section through its widgets against a local service: expanding
 * attachments, publishing a comment with files, revoking one, and showing what a section without
 * an approval says. Apart from that last case, a test builds a CommentWorld, opens payment 5101 in
 * a section, then clicks and types and waits for the widgets to show the outcome. The seed must be
 * edited before the world is built, and picked files must exist before open hands them to the
 * composer services. Composer holds plain pointers into the dialog that compose found, and browse
 * and rows work on that dialog. Faults on the fixture's service must be registered before the
 * click that sends the request.
 */
#include "features/approvals/pages/desktop_approval_comment_composer.h"
#include "features/approvals/pages/desktop_approval_comment_timeline_item.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_approval_workflow_timeline.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/icons/desktop_icon_engine.h"

#include "approval_timeline_world.h"
#include "service/fault.h"
#include "support/kept_widgets.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QPlainTextEdit>

#include <stdexcept>

using ordered_json = nlohmann::ordered_json;

namespace {

// Both ids belong to sample comments of payment 5101. The first comment offers the revoke button;
// the second stands at index 1 of the seed's list, which is why the tests edit that index to
// change this row.
const QString ownComment = QStringLiteral("1862100000000000003");
const QString commentWithFiles = QStringLiteral("1862100000000000002");

// The system dialog's failures: a chosen file without a local path, or the dialog itself.
QCoro::Task<std::optional<QList<DesktopSystemFile>>> chooserFails(bool withoutPath)
{
    if (withoutPath) {
        throw DesktopFilePickerException();
    }
    throw std::runtime_error("portal unavailable");
    // Control does not get here, but the co_return makes the function a coroutine. The throws
    // above are therefore kept in the task and raised where it is awaited, instead of leaving the
    // chooser call itself.
    co_return std::nullopt;
}

// The composer, its text input and its attachment field, as the dialog shows them.
struct Composer
{
    // Stays null when compose waits in vain, and input and field are then null as well, so a test
    // checks dialog before it relies on the rest.
    DesktopModalDialog *dialog = nullptr;
    DesktopTextInput *input = nullptr;
    DesktopFormField *field = nullptr;

    // Inserts at the cursor and replaces nothing, so repeated calls build up one text: typing "a"
    // and then "b" leaves "ab".
    void type(const QString &text) const
    {
        // The editor's own insert, so the input reports the edit as the user's.
        qobject_cast<QPlainTextEdit *>(input->editor())->insertPlainText(text);
    }
    // Looked up afresh on each call. findChild also returns hidden children, so a test can ask the
    // label whether it is visible before and after a failure.
    QLabel *submitError() const
    {
        return dialog->findChild<QLabel *>(QStringLiteral("desktop-approval-comment-submit-error"));
    }
    // Name and status text of each attachment row, "name|status".
    QStringList rows() const
    {
        QStringList shown;
        // The loop has no bound of its own and ends at the first index without a shown row, so it
        // relies on rows being numbered from 0 without gaps. With rows 0 and 1 shown, index 2
        // finds nothing and two entries are returned.
        for (int index = 0;; ++index) {
            const QWidget *row = approval_timeline::shownChild<QWidget>(
                dialog, QStringLiteral("desktop-attachment-row-%1").arg(index));
            if (!row) {
                return shown;
            }
            shown.append(
                row->findChild<DesktopElidedLabel *>(QStringLiteral("desktop-attachment-name"))->text() +
                QLatin1Char('|') +
                row->findChild<QLabel *>(QStringLiteral("desktop-attachment-status"))->text());
        }
    }
};

// The world with the detail of the waiting payment 5101 in a section, its composer services given.
struct CommentWorld : ApprovalTimelineWorld
{
    explicit CommentWorld(WorkflowSeed seed = sampleWorkflowSeed())
        : ApprovalTimelineWorld(std::move(seed))
    {}

    // Null until open has run; row, toggle and everything that reaches the timeline need it set.
    DesktopApprovalSection *section = nullptr;

    // Returns true when the sign-in worked, the task was loaded and the section has a timeline.
    // The && chain stops at the first failure, so the task is not loaded without a session. The
    // composer services given here can still be replaced before compose, as pickerFailures does.
    bool open(QList<DesktopSystemFile> picked = {})
    {
        section = show(new DesktopApprovalSection(facade.get(), {}));
        section->setComposerServices(services(std::move(picked)));
        return signedIn && loadTask(QStringLiteral("5101")) && section->timeline();
    }
    DesktopApprovalCommentTimelineItem *row(const QString &id) const
    {
        return section->timeline()->commentRow(id);
    }

    // Clicks the timeline's compose button and polls until the dialog can be found, since it need
    // not exist right after the click. The children are looked up after the wait, when there is a
    // dialog to search. On a timeout the returned Composer is empty.
    Composer compose() const
    {
        approval_timeline::shownChild<DesktopButton>(window.get(),
                                                     QStringLiteral("desktop-approval-timeline-compose"))
            ->click();
        Composer composer;
        waitUntil([&] {
            composer.dialog = find<DesktopModalDialog>(QStringLiteral("desktop-approval-comment-composer"));
            return composer.dialog != nullptr;
        });
        if (composer.dialog) {
            composer.input = composer.dialog->findChild<DesktopTextInput *>(
                QStringLiteral("desktop-approval-comment-input"));
            composer.field = composer.dialog->findChild<DesktopFormField *>(
                QStringLiteral("desktop-approval-comment-attachment-field"));
        }
        return composer;
    }
    // Clicks the middle of the drop area as a user would. The files then come from the chooser in
    // the composer services, so no system dialog opens during a run.
    void browse(const Composer &composer) const
    {
        QWidget *area = approval_timeline::shownChild<QWidget>(
            composer.dialog, QStringLiteral("desktop-attachment-drop-area"));
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    }
    bool isOpen(const Composer &composer) const { return composer.dialog && composer.dialog->isVisible(); }

    // A null result is a valid answer here: it says that the row shows no attachment toggle, which
    // is what a revoked comment is checked for.
    DesktopButton *toggle(const QString &id) const
    {
        return approval_timeline::shownChild<DesktopButton>(
            row(id), QStringLiteral("desktop-approval-comment-attachments-toggle"));
    }
    // Counts the attachment look-ups that have reached the service so far. It is a running total,
    // so a test notes the value first and compares the difference.
    std::size_t lookups() const { return fixture.service.requestCount("GET", "/resource/oss/listByIds/*"); }
};

} // namespace

class TestApprovalCommentSection final : public QObject
{
    Q_OBJECT

private slots:
    void sectionSaysWhatItHasNot();
    void revokedCommentHidesItsAttachments();
    void failedLookupRetriesOnTheNextExpansion();
    void attachmentWithoutFileInformation();
    void overLimitFileIsListedNeverUploaded();
    void blankTextCannotBePublished();
    void failedPublishKeepsTheInput();
    void failedUploadOffersRetry();
    // QtTest pairs this slot with pickerFailures by its _data suffix and runs that test once for
    // each row it adds.
    void pickerFailures_data();
    void pickerFailures();
    void closingDuringUploadChangesNothing();
    void revokeDialogHoldsWhileRunning();
    void refusedRevokeStaysOpen();
};

void TestApprovalCommentSection::revokedCommentHidesItsAttachments()
{
    WorkflowSeed seed = sampleWorkflowSeed();
    // Has to happen before the seed is moved into the world. Index 1 is the comment with files, so
    // the row below loses its text and its attachments together.
    seed.comments["5101"][1]["revoked"] = true;
    CommentWorld world(std::move(seed));
    QVERIFY(world.open());
    DesktopApprovalCommentTimelineItem *row = world.row(commentWithFiles);
    QVERIFY(row);
    // The comment still carries its revoked flag and its attachment ids, so a missing toggle
    // further down is the row's decision and not a result of missing data.
    QVERIFY(row->comment().revoked);
    QVERIFY(!row->comment().attachmentIds.isEmpty());
    QCOMPARE(approval_timeline::shownChild<QLabel>(row, QStringLiteral("desktop-approval-comment-content"))
                 ->text(),
             QStringLiteral("评论已撤回"));
    QCOMPARE(
        approval_timeline::shownChild<QLabel>(row, QStringLiteral("desktop-approval-comment-author"))->text(),
        QStringLiteral("张伟（已撤回）"));
    QVERIFY(!world.toggle(commentWithFiles));
}

void TestApprovalCommentSection::failedLookupRetriesOnTheNextExpansion()
{
    CommentWorld world;
    QVERIFY(world.open());
    // Two failures are planned: one for the first expansion and one for the second. The third
    // look-up, sent by the row's retry button, then gets the real answer.
    world.fixture.service.fault("GET", "/resource/oss/listByIds/*",
                                Fault::envelopeCode(500, "文件服务异常").times(2));
    world.toggle(commentWithFiles)->click();
    DesktopApprovalCommentTimelineItem *row = world.row(commentWithFiles);
    QVERIFY(waitUntil([row] { return row->attachmentsError().has_value(); }));
    QVERIFY(row->isExpanded());
    // The label is waited for separately from the error state above, so the test does not depend
    // on both changing in the same step.
    QVERIFY(waitUntil([&] {
        const QLabel *error = approval_timeline::shownChild<QLabel>(
            row, QStringLiteral("desktop-approval-comment-attachments-error"));
        return error && error->text() == QStringLiteral("附件加载失败");
    }));
    // The service's own text stays out of the row.
    QVERIFY(!world.shownTexts().contains(QStringLiteral("文件服务异常")));
    QVERIFY(approval_timeline::shownChild<DesktopButton>(
        row, QStringLiteral("desktop-approval-comment-attachments-retry")));
    // Taken after the first look-up has failed, so the second expansion must raise it by exactly
    // one.
    const std::size_t before = world.lookups();
    // Collapsing and expanding again loads again, since nothing was loaded.
    world.toggle(commentWithFiles)->click();
    QVERIFY(!row->isExpanded());
    world.toggle(commentWithFiles)->click();
    // Both conditions are needed: the count can rise while the reply is still on its way, and the
    // loading flag may still be false before the request starts.
    QVERIFY(waitUntil([&] { return world.lookups() == before + 1 && !row->isAttachmentsLoading(); }));
    QVERIFY(row->attachmentsError());
    // The row's retry loads once more, now answered.
    approval_timeline::shownChild<DesktopButton>(row,
                                                 QStringLiteral("desktop-approval-comment-attachments-retry"))
        ->click();
    QVERIFY(waitUntil([row] { return row->attachments().size() == 2; }));
    QVERIFY(!row->attachmentsError());
    QVERIFY(waitUntil([&] { return world.shownTexts().contains(QStringLiteral("材料验收单.pdf")); }));
}

void TestApprovalCommentSection::attachmentWithoutFileInformation()
{
    WorkflowSeed seed = sampleWorkflowSeed();
    // The second id is one the service has no file for. The row must still show two entries,
    // because an attachment without information is listed and not dropped.
    seed.comments["5101"][1]["attachmentIds"] = "1862200000000000001,1862299999999999999";
    CommentWorld world(std::move(seed));
    QVERIFY(world.open());
    world.toggle(commentWithFiles)->click();
    DesktopApprovalCommentTimelineItem *row = world.row(commentWithFiles);
    QVERIFY(waitUntil([row] { return row->attachments().size() == 2; }));
    QWidget *first = nullptr;
    QWidget *second = nullptr;
    // Waits for the two line widgets after the data has arrived and keeps the pointers from the
    // round in which both were shown.
    QVERIFY(waitUntil([&] {
        first = approval_timeline::shownChild<QWidget>(
            row, QStringLiteral("desktop-approval-comment-attachment-0"));
        second = approval_timeline::shownChild<QWidget>(
            row, QStringLiteral("desktop-approval-comment-attachment-1"));
        return first && second;
    }));
    const auto name = [](QWidget *line) {
        return line
            ->findChild<DesktopElidedLabel *>(QStringLiteral("desktop-approval-comment-attachment-name"))
            ->text();
    };
    const auto preview = [](QWidget *line) {
        return line->findChild<QAbstractButton *>(
            QStringLiteral("desktop-approval-comment-attachment-preview"));
    };
    QCOMPARE(name(first), QStringLiteral("材料验收单.pdf"));
    QVERIFY(preview(first)->isEnabled());
    QCOMPARE(first->findChild<DesktopIconView *>()->iconName(), QStringLiteral("picture_as_pdf"));
    // The number in the placeholder is the attachment's place counted from one: the line with
    // index 1 reads "附件 2". Without file information there is nothing to preview, and the icon is
    // the general file icon.
    QCOMPARE(name(second), QStringLiteral("附件 2（信息暂不可用）"));
    QVERIFY(!preview(second)->isEnabled());
    QCOMPARE(second->findChild<DesktopIconView *>()->iconName(), QStringLiteral("insert_drive_file"));
}

void TestApprovalCommentSection::overLimitFileIsListedNeverUploaded()
{
    CommentWorld world;
    // 25 * 1024 * 1024 is 26214400 bytes, clearly over the 20MB limit named in the field's hint,
    // while 512 bytes is far below it.
    const DesktopSystemFile large = world.file(QStringLiteral("总平面图.dwg"), 25 * 1024 * 1024);
    const DesktopSystemFile small = world.file(QStringLiteral("验收单.txt"), 512);
    QVERIFY(world.open({large, small}));
    const Composer composer = world.compose();
    QVERIFY(composer.dialog);
    QCOMPARE(composer.field->message(), QStringLiteral("选填；选择后自动上传；单个文件不超过 20MB"));
    world.browse(composer);
    // Both rows are expected in the order picked. The file over the limit gets its message in the
    // list and does not keep the one after it from uploading.
    QVERIFY(waitUntil([&] {
        return composer.rows() == QStringList({QStringLiteral("总平面图.dwg|文件大小超过 20MB 限制"),
                                               QStringLiteral("验收单.txt|上传成功")});
    }));
    // The row text alone could hide a request that was sent anyway, so the service's own record of
    // uploads is checked too.
    const std::vector<ServicePart> uploads = world.files->uploads();
    QCOMPARE(uploads.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(uploads.front().fileName), QStringLiteral("验收单.txt"));
    composer.type(QStringLiteral("验收单见附件"));
    composer.dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return world.toasted(QStringLiteral("评论已发布")); }));
    const ordered_json sent = world.serviceComments("5101").back();
    const FileSeed files = world.files->seed();
    // The file seed holds the id for the next upload, so the id just given out is one lower. This
    // works because exactly one upload took place.
    const std::string expectedId = std::to_string(files.nextId - 1);
    QCOMPARE(QString::fromStdString(sent.value("attachmentIds", std::string())),
             QString::fromStdString(expectedId));
}

void TestApprovalCommentSection::blankTextCannotBePublished()
{
    CommentWorld world;
    QVERIFY(world.open());
    const Composer composer = world.compose();
    QVERIFY(composer.dialog);
    QVERIFY(!composer.dialog->confirmButton()->isEnabled());
    composer.type(QStringLiteral("   \n  "));
    QVERIFY(!composer.dialog->confirmButton()->isEnabled());
    // The input now holds the earlier blanks and line break followed by "  同意  ". The published
    // content is "同意", which shows that white space is cut from both ends, the line break
    // included.
    composer.type(QStringLiteral("  同意  "));
    QVERIFY(composer.dialog->confirmButton()->isEnabled());
    composer.dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.isOpen(composer); }));
    QCOMPARE(QString::fromStdString(world.serviceComments("5101").back().value("content", std::string())),
             QStringLiteral("同意"));
}

void TestApprovalCommentSection::failedPublishKeepsTheInput()
{
    CommentWorld world;
    const DesktopSystemFile small = world.file(QStringLiteral("现场.txt"), 64);
    QVERIFY(world.open({small}));
    const Composer composer = world.compose();
    world.browse(composer);
    QVERIFY(waitUntil([&] { return composer.rows() == QStringList{QStringLiteral("现场.txt|上传成功")}; }));
    // Registered after the upload has finished, so the failure hits the publishing request and the
    // uploaded file is there to be kept.
    world.fixture.service.fault("POST", "/workflow/comment", Fault::envelopeCode(500, "评论服务繁忙"));
    composer.type(QStringLiteral("请补充现场照片"));
    composer.dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return composer.submitError()->isVisible(); }));
    QCOMPARE(composer.submitError()->text(), QStringLiteral("评论服务繁忙"));
    QVERIFY(world.isOpen(composer));
    QVERIFY(!composer.dialog->isBusy());
    QCOMPARE(composer.input->text(), QStringLiteral("请补充现场照片"));
    QCOMPARE(composer.rows(), QStringList{QStringLiteral("现场.txt|上传成功")});
    // An edit clears the message and rebuilds nothing else; the next try goes through.
    const KeptWidgets kept(composer.dialog);
    composer.type(QStringLiteral("。"));
    QVERIFY(!composer.submitError()->isVisible());
    composer.type(QStringLiteral("谢谢"));
    QCOMPARE(kept.deleted(), qsizetype(0));
    QCOMPARE(composer.rows(), QStringList{QStringLiteral("现场.txt|上传成功")});
    composer.dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return world.toasted(QStringLiteral("评论已发布")); }));
}

void TestApprovalCommentSection::failedUploadOffersRetry()
{
    CommentWorld world;
    const DesktopSystemFile small = world.file(QStringLiteral("发票.txt"), 64);
    QVERIFY(world.open({small}));
    world.fixture.service.fault("POST", "/resource/oss/upload", Fault::envelopeCode(500, "存储空间不足"));
    const Composer composer = world.compose();
    world.browse(composer);
    // The row shows a fixed status text, while the service's own reason appears as the error of
    // the whole field.
    QVERIFY(waitUntil([&] { return composer.rows() == QStringList{QStringLiteral("发票.txt|上传失败")}; }));
    QCOMPARE(composer.field->error(), QStringLiteral("存储空间不足"));
    // Publishing stays possible without the failed file.
    composer.type(QStringLiteral("稍后补发票"));
    QVERIFY(composer.dialog->confirmButton()->isEnabled());
    auto *retry = approval_timeline::shownChild<QAbstractButton>(composer.dialog,
                                                                 QStringLiteral("desktop-attachment-retry"));
    QVERIFY(retry);
    // Retry uploads the same file without asking the chooser again, and a success also clears the
    // field's error.
    retry->click();
    QVERIFY(waitUntil([&] { return composer.rows() == QStringList{QStringLiteral("发票.txt|上传成功")}; }));
    QVERIFY(composer.field->error().isEmpty());
}

void TestApprovalCommentSection::pickerFailures_data()
{
    QTest::addColumn<bool>("withoutPath");
    QTest::addColumn<QString>("message");
    // The column is a QString; QtTest converts the plain literal when the row is filled.
    QTest::newRow("file without a local path") << true << "所选文件没有可用于上传的本地路径";
    QTest::newRow("dialog failed") << false << "打开系统文件选择器失败，请重试";
}

void TestApprovalCommentSection::pickerFailures()
{
    QFETCH(bool, withoutPath);
    QFETCH(QString, message);
    CommentWorld world;
    QVERIFY(world.open());
    DesktopApprovalCommentComposerServices services = world.services({});
    // The flag is captured by value because the chooser runs later, when the drop area is clicked.
    // The services are set before compose so that the new dialog uses them.
    services.chooser = [withoutPath](DesktopFileChooserRequest) { return chooserFails(withoutPath); };
    world.section->setComposerServices(services);
    const Composer composer = world.compose();
    world.browse(composer);
    QVERIFY(waitUntil([&] { return composer.field->error() == message; }));
    // A failed chooser leaves its message on the field and nothing else: no row is listed and no
    // upload is sent.
    QVERIFY(composer.rows().isEmpty());
    QVERIFY(world.files->uploads().empty());
}

void TestApprovalCommentSection::closingDuringUploadChangesNothing()
{
    CommentWorld world;
    const DesktopSystemFile small = world.file(QStringLiteral("慢.txt"), 64);
    QVERIFY(world.open({small}));
    // The delay keeps the upload running long enough to see its row and to close the dialog before
    // the reply arrives.
    world.fixture.service.fault("POST", "/resource/oss/upload", Fault::delay(400));
    const Composer composer = world.compose();
    world.browse(composer);
    QVERIFY(waitUntil([&] { return composer.rows() == QStringList{QStringLiteral("慢.txt|上传中")}; }));
    // Only publishing makes the dialog busy: it closes while the file uploads.
    QVERIFY(!composer.dialog->isBusy());
    // Confirm is off here in any case, since no text has been typed; blankTextCannotBePublished
    // covers that rule on its own.
    QVERIFY(!composer.dialog->confirmButton()->isEnabled());
    composer.dialog->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.isOpen(composer); }));
    // Waits until the service has recorded the upload, then gives the late reply a little time to
    // arrive with the dialog closed. The sample has three comments, so a count of three means
    // nothing was published.
    QVERIFY(waitUntil([&] { return world.files->uploads().size() == 1; }));
    QTest::qWait(100);
    QVERIFY(!world.toasted(QStringLiteral("评论已发布")));
    QCOMPARE(world.serviceComments("5101").size(), std::size_t(3));
}

void TestApprovalCommentSection::revokeDialogHoldsWhileRunning()
{
    CommentWorld world;
    QVERIFY(world.open());
    world.fixture.service.fault("PUT", "/workflow/comment/revoke/*", Fault::delay(500));
    approval_timeline::shownChild<DesktopButton>(world.row(ownComment),
                                                 QStringLiteral("desktop-approval-comment-revoke"))
        ->click();
    // The question is deleted once it has closed, which a wait may see.
    QPointer<DesktopModalDialog> question;
    QVERIFY(waitUntil([&] {
        question = world.find<DesktopModalDialog>(QStringLiteral("desktop-approval-comment-revoke-dialog"));
        return question != nullptr;
    }));
    QVERIFY(world.shownTexts().contains(QStringLiteral("撤回后该评论将不再展示，是否继续？")));
    question->confirmButton()->click();
    // Checked straight after the click without a wait, so the dialog has to become busy within the
    // click itself.
    QVERIFY(question->isBusy());
    question->cancelButton()->click();
    QTest::keyClick(question, Qt::Key_Escape);
    // The third way out after the cancel button and Escape: a click on the barrier close to its
    // corner, away from the dialog. None of the three may close it while the delayed request runs.
    QTest::mouseClick(world.find<QWidget>(QStringLiteral("desktop-modal-barrier")), Qt::LeftButton, {},
                      QPoint(5, 5));
    QVERIFY(question->isVisible());
    QVERIFY(waitUntil([&] { return world.toasted(QStringLiteral("评论已撤回")); }));
    QVERIFY(!question || !question->isVisible());
}

void TestApprovalCommentSection::refusedRevokeStaysOpen()
{
    CommentWorld world;
    QVERIFY(world.open());
    world.fixture.service.fault("PUT", "/workflow/comment/revoke/*",
                                Fault::envelopeCode(500, "评论已超过可撤回时间"));
    approval_timeline::shownChild<DesktopButton>(world.row(ownComment),
                                                 QStringLiteral("desktop-approval-comment-revoke"))
        ->click();
    // The question is deleted once it has closed, which a wait may see.
    QPointer<DesktopModalDialog> question;
    QVERIFY(waitUntil([&] {
        question = world.find<DesktopModalDialog>(QStringLiteral("desktop-approval-comment-revoke-dialog"));
        return question != nullptr;
    }));
    question->confirmButton()->click();
    QLabel *error = nullptr;
    // The refusal is shown inside the question, which stays open, so the label is searched there
    // and has to be visible as well as present.
    QVERIFY(waitUntil([&] {
        error = question->findChild<QLabel *>(QStringLiteral("desktop-approval-comment-revoke-error"));
        return error && error->isVisible();
    }));
    QCOMPARE(error->text(), QStringLiteral("评论已超过可撤回时间"));
    // Once the refusal is in, the dialog is free again and cancel works, unlike during the running
    // request in revokeDialogHoldsWhileRunning.
    QVERIFY(!question->isBusy());
    question->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !question || !question->isVisible(); }));
    QVERIFY(!world.toasted(QStringLiteral("评论已撤回")));
}

// A section told what to say of a record without approval shows progress until that record's
// approval is read, then says it; without the text it stays empty.
void TestApprovalCommentSection::sectionSaysWhatItHasNot()
{
    CommentWorld world;
    // Asked directly because this test does not call open, which would have checked the sign-in.
    // The section below is a local one, and the world's own stays null.
    QVERIFY(world.signedIn);
    auto *section = world.show(new DesktopApprovalSection(world.facade.get(), {}));
    QCOMPARE(section->state(), DesktopApprovalSection::State::Nothing);
    QVERIFY(!shownTexts(section).contains(QStringLiteral("暂无审批上下文")));
    section->setNoApprovalText(QStringLiteral("暂无审批上下文"));
    QVERIFY(shownTexts(section).contains(QStringLiteral("暂无审批上下文")));
    // Standing for a record whose approval is still to be read.
    section->setStandsFor(QStringLiteral("7777"), QStringLiteral("reimbursement"));
    // Nothing has loaded record 7777 here, so the section must report that it is waiting and not
    // that there is no approval.
    QCOMPARE(section->state(), DesktopApprovalSection::State::Loading);
}

// The test class with Q_OBJECT is declared in this .cpp file, so the generated moc code has to be
// included after it.
APP_TEST_MAIN(TestApprovalCommentSection)

#include "test_approval_comment_section.moc"
