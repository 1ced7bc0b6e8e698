/*
 * Drives the approve, reject and urge dialogs as a user would and checks both what they show and
 * what reaches the local test service. A test builds a world, opens a dialog over its window and
 * keeps the task that completes when the dialog closes. It then clicks or types, waits for the
 * state to change, and counts the requests or reads the last body sent. Faults registered on the
 * service beforehand produce refusals and slow answers. The result of a closing dialog is read by
 * moving its task into awaitOutcome(), so checks on the pending task have to come earlier.
 */
#include "features/approvals/pages/desktop_approval_action_dialog.h"
#include "features/approvals/pages/desktop_approval_urge_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_text_input.h"

#include "approval_dialog_world.h"
#include "service/fault.h"
#include "support/kept_widgets.h"
#include "support/test_main.h"

#include <QtGui/QInputMethodEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QLabel>

#include <stdexcept>

using ordered_json = nlohmann::ordered_json;

namespace {

// The co_return behind the throw is never reached, but it makes the function a coroutine. Without
// it the exception would leave the call itself instead of being stored in the task and raised when
// the dialog awaits it.
QCoro::Task<std::optional<QList<DesktopSystemFile>>> pathlessPick(DesktopFileChooserRequest)
{
    throw DesktopFilePickerException();
    co_return std::nullopt;
}

// Same construction as pathlessPick(), with an exception the dialog has no specific text for.
QCoro::Task<std::optional<QList<DesktopSystemFile>>> brokenPick(DesktopFileChooserRequest)
{
    throw std::runtime_error("portal gone");
    co_return std::nullopt;
}

// The counter is shared, so the test can still read it after the dialog has run its copy of the
// callback. The result carries no message, which leaves the wording to the dialog.
QCoro::Task<DesktopApprovalUrgeResult> refusedUrge(std::shared_ptr<int> calls)
{
    ++*calls;
    co_return DesktopApprovalUrgeResult::failed();
}

// A dialog opened over the world's window, with the task that completes when it closes.
template <typename Dialog, typename Result>
struct Opened
{
    // awaitOutcome() takes this task by move, so isReady() and waitForTask() must be asked before
    // it.
    QCoro::Task<Result> shown;
    // A QPointer turns null when the dialog is destroyed; the tests use that to see whether the
    // dialog is still there or has gone.
    QPointer<Dialog> dialog;
};

// Types as an input method commits text (the key simulation of the test library knows only Latin-1).
void type(QWidget *editor, const QString &text)
{
    // The event goes straight to the editor in one piece. An empty text commits nothing, so the
    // row that types nothing can use the same path.
    editor->setFocus();
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(editor, &event);
}

// The shown widget of that name: rebuilt rows leave hidden ones behind until they are deleted.
template <typename T>
T *shownChild(QWidget *root, const QString &name)
{
    for (T *found : root->findChildren<T *>(name)) {
        if (found->isVisible()) {
            return found;
        }
    }
    // Null also covers a widget that exists but is not on screen yet, so callers can poll this
    // function inside waitUntil().
    return nullptr;
}

QStringList statusesOf(const DesktopApprovalActionDialog &dialog)
{
    QStringList statuses;
    for (const DesktopApprovalActionAttachment &attachment : dialog.attachments()) {
        statuses.append(DesktopApprovalActionDialog::statusLabel(attachment.upload));
    }
    return statuses;
}

QStringList idsOf(const DesktopApprovalActionDialog &dialog)
{
    QStringList ids;
    for (const DesktopApprovalActionAttachment &attachment : dialog.attachments()) {
        ids.append(attachment.id);
    }
    return ids;
}

// Joins the ids with commas, the form in which the request body carries fileId, so the two can be
// compared directly. A file without an id leaves an empty part: two such files give ",".
QString storageIdsOf(const DesktopApprovalActionDialog &dialog)
{
    QStringList ids;
    for (const DesktopApprovalActionAttachment &attachment : dialog.attachments()) {
        ids.append(attachment.upload.ossId.value_or(QString()));
    }
    return ids.join(QLatin1Char(','));
}

// The marker tells a key that was left out from one sent as an empty string. The contains() check
// has to come first, since a const JSON object may not be indexed with a missing key.
std::string textOf(const ordered_json &body, const char *key)
{
    return body.contains(key) ? body[key].get<std::string>() : std::string("<absent>");
}

// The world with the waiting payment task 5101 loaded into the facade.
struct LoadedWorld : ApprovalDialogWorld
{
    // A constructor cannot end the test that creates it, so the outcome is stored in loaded, which
    // the tests verify before anything else. The conditions are chained so that payment is
    // dereferenced only once it is known to hold a task.
    LoadedWorld()
    {
        const std::optional<DesktopApprovalTask> payment =
            task(QStringLiteral("wait"), QStringLiteral("5101"));
        loaded = signedIn && payment && load(*payment) &&
                 facade->actions().availability() == DesktopApprovalActionAvailability{true, true};
    }

    Opened<DesktopApprovalActionDialog, bool> open(bool approve,
                                                   DesktopApprovalActionDialog::Options options = {})
    {
        // Tests that need to interfere with uploads pass their own uploader; the others get the
        // world's.
        if (!options.upload) {
            options.upload = uploader();
        }
        Opened<DesktopApprovalActionDialog, bool> opened{
            DesktopApprovalActionDialog::show(window.get(), facade.get(), approve, std::move(options)),
            nullptr};
        // The assignment inside the lambda is intended: it stores the dialog and serves as the
        // condition. On a timeout the pointer stays null, and callers check it. findChild() could
        // also return an earlier dialog still awaiting deletion, so that one must be gone before
        // another is opened.
        waitUntil([&] { return (opened.dialog = window->findChild<DesktopApprovalActionDialog *>()); });
        return opened;
    }

    bool loaded = false;
};

} // namespace

class TestApprovalActionDialogs final : public QObject
{
    Q_OBJECT

private slots:
    void approveWithoutOpinionOrFiles();
    void rejectNeedsAReason_data();
    void rejectNeedsAReason();
    void clearingTheRefusalKeepsEveryTypedCharacter_data();
    void clearingTheRefusalKeepsEveryTypedCharacter();
    void attachmentNumbersAreNeverReused();
    void failedUploadRetriesOnlyTheRest();
    void refusalKeepsOpinionAndUploadedIds();
    void nothingClosesItWhileSubmitting();
    void cancelSendsNothing();
    void pickFailures_data();
    void pickFailures();
    void quickActionActsOnlyOnItsTask();
    void urgeClosesOnlyOnSuccess();
    void urgeRefusalStaysOpen();
};

void TestApprovalActionDialogs::approveWithoutOpinionOrFiles()
{
    LoadedWorld world;
    QVERIFY(world.loaded);
    auto opened = world.open(true);
    QVERIFY(opened.dialog);
    DesktopModalDialog *frame = opened.dialog->frame();
    QCOMPARE(frame->objectName(), QStringLiteral("desktop-approval-approve-dialog"));
    QCOMPARE(frame->confirmButton()->text(), QStringLiteral("同意"));
    QCOMPARE(frame->findChild<QLabel *>(QStringLiteral("desktop-approval-action-hint"))->text(),
             QStringLiteral("操作提交后将无法撤销。"));
    auto *opinion =
        frame->findChild<DesktopFormField *>(QStringLiteral("desktop-approval-action-opinion-field"));
    QCOMPARE(opinion->message(), QStringLiteral("可选"));
    QVERIFY(!opinion->options().required);
    auto *files =
        frame->findChild<DesktopFormField *>(QStringLiteral("desktop-approval-action-attachment-field"));
    QCOMPARE(files->message(), QStringLiteral("选填；确认后上传"));

    frame->confirmButton()->click();
    // Waits before the task is moved away on the next line.
    QVERIFY(waitForTask(opened.shown));
    const auto accepted = awaitOutcome(std::move(opened.shown));
    QCOMPARE(accepted.value, std::optional<bool>(true));
    QCOMPARE(world.count("POST", "/workflow/task/completeTask"), std::size_t(1));
    const ordered_json body = world.lastBody("POST", "/workflow/task/completeTask");
    // With nothing typed and no file chosen, both keys must be missing from the body, not sent as
    // empty strings.
    QCOMPARE(textOf(body, "message"), std::string("<absent>"));
    QCOMPARE(textOf(body, "fileId"), std::string("<absent>"));
    QCOMPARE(world.count("POST", "/resource/oss/upload"), std::size_t(0));
    // The task may complete before the dialog object is deleted, so its disappearance is waited
    // for separately.
    QVERIFY(waitUntil([&] { return !opened.dialog; }));
}

// A reason of blanks only must be refused just like a missing one.
void TestApprovalActionDialogs::rejectNeedsAReason_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("nothing") << QString();
    QTest::newRow("blanks only") << QStringLiteral("   ");
}

void TestApprovalActionDialogs::rejectNeedsAReason()
{
    QFETCH(QString, typed);
    LoadedWorld world;
    QVERIFY(world.loaded);
    auto opened = world.open(false);
    QVERIFY(opened.dialog);
    DesktopModalDialog *frame = opened.dialog->frame();
    QCOMPARE(frame->objectName(), QStringLiteral("desktop-approval-reject-dialog"));
    QCOMPARE(frame->confirmButton()->text(), QStringLiteral("驳回"));
    auto *field =
        frame->findChild<DesktopFormField *>(QStringLiteral("desktop-approval-action-opinion-field"));
    QVERIFY(field->options().required);
    QCOMPARE(field->message(), QString());
    QWidget *editor = opened.dialog->opinionInput()->editor();
    type(editor, typed);

    frame->confirmButton()->click();
    // Read directly after the click with no waiting: the missing reason is found before any
    // asynchronous work begins.
    QCOMPARE(field->error(), QStringLiteral("请填写驳回原因"));
    QVERIFY(!opened.dialog->isSubmitting());
    // Leaves time for a request sent by mistake to arrive. Without the pause, the count of zero
    // could be read too early to mean anything.
    QTest::qWait(50);
    QCOMPARE(world.count("POST", "/workflow/task/backProcess"), std::size_t(0));

    // Typing clears the refusal; the reason is sent trimmed.
    type(editor, QStringLiteral(" 材料不全 "));
    QCOMPARE(field->error(), QString());
    // In the second row the editor now holds the three earlier blanks followed by the new text
    // with its own blanks. The body must contain just the words between them.
    frame->confirmButton()->click();
    QVERIFY(waitForTask(opened.shown));
    QCOMPARE(awaitOutcome(std::move(opened.shown)).value, std::optional<bool>(true));
    QCOMPARE(textOf(world.lastBody("POST", "/workflow/task/backProcess"), "message"),
             std::string("材料不全"));
}

// The key row is plain ASCII because keyClick() takes a char; the Chinese reason has to go in
// through input method events.
void TestApprovalActionDialogs::clearingTheRefusalKeepsEveryTypedCharacter_data()
{
    QTest::addColumn<bool>("keys");
    QTest::addColumn<QString>("reason");
    QTest::newRow("input method, one character at a time")
        << false << QStringLiteral("金额与发票不符，请退回修改");
    QTest::newRow("keys") << true << QStringLiteral("amount differs");
}

void TestApprovalActionDialogs::clearingTheRefusalKeepsEveryTypedCharacter()
{
    QFETCH(bool, keys);
    QFETCH(QString, reason);
    LoadedWorld world;
    QVERIFY(world.loaded);
    auto opened = world.open(false);
    QVERIFY(opened.dialog);
    DesktopModalDialog *frame = opened.dialog->frame();
    auto *field =
        frame->findChild<DesktopFormField *>(QStringLiteral("desktop-approval-action-opinion-field"));
    frame->confirmButton()->click();
    QCOMPARE(field->error(), QStringLiteral("请填写驳回原因"));
    // The user goes back to the reason and types it; the first character clears the refusal.
    QWidget *editor = opened.dialog->opinionInput()->editor();
    // A scroll area receives mouse input on its viewport, so a click on the outer widget would
    // miss the text. Editors of another kind are clicked directly.
    auto *area = qobject_cast<QAbstractScrollArea *>(editor);
    QTest::mouseClick(area ? area->viewport() : editor, Qt::LeftButton);
    QVERIFY(editor->hasFocus());
    // Taking the refusal away rebuilds none of the dialog's controls between two key presses.
    const KeptWidgets kept(frame);
    // Each character goes to whatever widget has the focus at that moment, not to the remembered
    // editor. If clearing the refusal moved the focus or replaced the field, later characters
    // would go astray and the comparison with reason would fail.
    for (const QChar character : reason) {
        if (keys) {
            QTest::keyClick(QApplication::focusWidget(), character.toLatin1());
        } else {
            QInputMethodEvent event;
            event.setCommitString(QString(character));
            QApplication::sendEvent(QApplication::focusWidget(), &event);
        }
        // Lets pending updates run between two characters, as they would between real key presses;
        // otherwise a rebuild might happen only after the last one.
        QApplication::processEvents();
    }
    QCOMPARE(field->error(), QString());
    QCOMPARE(kept.deleted(), qsizetype(0));
    QCOMPARE(opened.dialog->opinionInput()->text(), reason);
    frame->confirmButton()->click();
    QVERIFY(waitForTask(opened.shown));
    QCOMPARE(awaitOutcome(std::move(opened.shown)).value, std::optional<bool>(true));
    QCOMPARE(QString::fromStdString(textOf(world.lastBody("POST", "/workflow/task/backProcess"), "message")),
             reason);
}

void TestApprovalActionDialogs::attachmentNumbersAreNeverReused()
{
    LoadedWorld world;
    QVERIFY(world.loaded);
    DesktopApprovalActionDialog::Options options;
    // Each inner list answers one opening of the chooser, so the three picks deliver two files,
    // then one, then one.
    options.chooser = world.chooser({{"a.pdf", "b.pdf"}, {"c.pdf"}, {"d.pdf"}});
    auto opened = world.open(true, options);
    QVERIFY(opened.dialog);
    DesktopApprovalActionDialog &dialog = *opened.dialog;
    QWidget *area = nullptr;
    // The drop area is polled because it may not be visible yet when the dialog is first found.
    QVERIFY(waitUntil([&] {
        return (area = shownChild<QWidget>(dialog.frame(), QStringLiteral("desktop-attachment-drop-area")));
    }));
    QTest::mouseClick(area, Qt::LeftButton);
    QVERIFY(waitUntil([&] { return dialog.attachments().size() == 2; }));
    dialog.pick();
    QVERIFY(waitUntil([&] { return dialog.attachments().size() == 3; }));
    QCOMPARE(idsOf(dialog),
             (QStringList{"approval-attachment-0", "approval-attachment-1", "approval-attachment-2"}));
    QCOMPARE(statusesOf(dialog), (QStringList{"待上传", "待上传", "待上传"}));
    QCOMPARE(dialog.attachments().at(2).upload.name, QStringLiteral("c.pdf"));

    // Rows are numbered by position, so row 1 is b.pdf with the id approval-attachment-1.
    auto *second = shownChild<QWidget>(dialog.frame(), QStringLiteral("desktop-attachment-row-1"));
    QVERIFY(second);
    auto *remove = second->findChild<DesktopIconButton *>(QStringLiteral("desktop-attachment-remove"));
    remove->click();
    dialog.pick();
    QVERIFY(waitUntil([&] { return dialog.attachments().size() == 3; }));
    // The next file gets number 3, although number 1 is free and only two files were left.
    // Numbering by list size would have given 2 a second time, and removal by id could then hit
    // the wrong file.
    QCOMPARE(idsOf(dialog),
             (QStringList{"approval-attachment-0", "approval-attachment-2", "approval-attachment-3"}));
    // Nothing is uploaded before confirming.
    QCOMPARE(world.count("POST", "/resource/oss/upload"), std::size_t(0));
}

void TestApprovalActionDialogs::failedUploadRetriesOnlyTheRest()
{
    LoadedWorld world;
    QVERIFY(world.loaded);
    DesktopApprovalActionDialog::Options options;
    options.chooser = world.chooser({{"a.pdf", "b.pdf", "c.pdf"}});
    // The store refuses the second file once.
    auto refusedOnce = std::make_shared<bool>(false);
    const AttachmentUploader upload = world.uploader();
    LocalService *service = &world.fixture.service;
    // The fault is registered just before b.pdf is handed on, so it meets that file's request and
    // not the one for a.pdf.
    options.upload = [upload, refusedOnce, service](UploadResult entry) {
        if (entry.name == QStringLiteral("b.pdf") && !*refusedOnce) {
            *refusedOnce = true;
            service->fault("POST", "/resource/oss/upload", Fault::envelopeCode(500, "存储空间不足"));
        }
        return upload(std::move(entry));
    };
    auto opened = world.open(true, options);
    QVERIFY(opened.dialog);
    DesktopApprovalActionDialog &dialog = *opened.dialog;
    dialog.pick();
    QVERIFY(waitUntil([&] { return dialog.attachments().size() == 3; }));

    dialog.frame()->confirmButton()->click();
    QVERIFY(dialog.isSubmitting());
    // All three files are marked as uploading at once, even though they are sent one after the
    // other.
    QCOMPARE(statusesOf(dialog), (QStringList{"上传中", "上传中", "上传中"}));
    QVERIFY(waitUntil([&] { return !dialog.isSubmitting(); }));
    // The first failure stops the run. c.pdf is marked failed as well but was never sent: the
    // service has seen two uploads, a.pdf and b.pdf.
    QCOMPARE(statusesOf(dialog), (QStringList{"上传成功", "上传失败", "上传失败"}));
    QCOMPARE(dialog.attachmentError(), std::optional<QString>(QStringLiteral("存储空间不足")));
    auto *field = dialog.frame()->findChild<DesktopFormField *>(
        QStringLiteral("desktop-approval-action-attachment-field"));
    QCOMPARE(field->error(), QStringLiteral("存储空间不足"));
    QCOMPARE(world.count("POST", "/resource/oss/upload"), std::size_t(2));
    // The approval itself must not go out while a file is missing.
    QCOMPARE(world.count("POST", "/workflow/task/completeTask"), std::size_t(0));
    const QString firstId = dialog.attachments().at(0).upload.ossId.value_or(QString());
    QVERIFY(!firstId.isEmpty());

    dialog.frame()->confirmButton()->click();
    QVERIFY(waitForTask(opened.shown));
    QCOMPARE(awaitOutcome(std::move(opened.shown)).value, std::optional<bool>(true));
    // Two uploads from the first attempt plus b.pdf and c.pdf from the second make four; a.pdf is
    // not sent again. The new ones are therefore at index 2 and 3.
    QCOMPARE(world.count("POST", "/resource/oss/upload"), std::size_t(4));
    const std::vector<ServiceRequest> uploads =
        world.fixture.service.requests("POST", "/resource/oss/upload");
    QCOMPARE(uploads.at(2).parts.front().fileName, std::string("b.pdf"));
    QCOMPARE(uploads.at(3).parts.front().fileName, std::string("c.pdf"));
    const QStringList sent =
        QString::fromStdString(textOf(world.lastBody("POST", "/workflow/task/completeTask"), "fileId"))
            .split(QLatin1Char(','));
    QCOMPARE(sent.size(), 3);
    // The id obtained in the first attempt is sent with the new ones, and the order of the files
    // is kept.
    QCOMPARE(sent.first(), firstId);
}

void TestApprovalActionDialogs::refusalKeepsOpinionAndUploadedIds()
{
    LoadedWorld world;
    QVERIFY(world.loaded);
    DesktopApprovalActionDialog::Options options;
    options.chooser = world.chooser({{"合同.pdf"}});
    auto opened = world.open(true, options);
    QVERIFY(opened.dialog);
    DesktopApprovalActionDialog &dialog = *opened.dialog;
    dialog.pick();
    QVERIFY(waitUntil([&] { return dialog.attachments().size() == 1; }));
    type(dialog.opinionInput()->editor(), QStringLiteral("同意付款"));
    // The fault applies to one request, so the first confirmation is refused and the second goes
    // through.
    world.fixture.service.fault("POST", "/workflow/task/completeTask",
                                Fault::envelopeCode(500, "流程已被他人处理"));

    dialog.frame()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !dialog.isSubmitting(); }));
    QVERIFY(dialog.opinionError());
    QVERIFY2(dialog.opinionError()->contains(QStringLiteral("流程已被他人处理")),
             qPrintable(*dialog.opinionError()));
    // The service's wording is shown to the user, but the name of the exception class must not
    // leak into it.
    QVERIFY(!dialog.opinionError()->contains(QStringLiteral("ApiException")));
    QCOMPARE(dialog.opinionInput()->text(), QStringLiteral("同意付款"));
    QCOMPARE(statusesOf(dialog), QStringList{"上传成功"});
    // Kept for the comparison after the retry, which must send this same id instead of uploading
    // the file again.
    const QString uploaded = storageIdsOf(dialog);
    QVERIFY(!uploaded.isEmpty());
    QVERIFY(opened.dialog);

    dialog.frame()->confirmButton()->click();
    QVERIFY(waitForTask(opened.shown));
    QCOMPARE(awaitOutcome(std::move(opened.shown)).value, std::optional<bool>(true));
    QCOMPARE(world.count("POST", "/resource/oss/upload"), std::size_t(1));
    QCOMPARE(world.count("POST", "/workflow/task/completeTask"), std::size_t(2));
    const ordered_json body = world.lastBody("POST", "/workflow/task/completeTask");
    QCOMPARE(QString::fromStdString(textOf(body, "fileId")), uploaded);
    QCOMPARE(textOf(body, "message"), std::string("同意付款"));
}

void TestApprovalActionDialogs::nothingClosesItWhileSubmitting()
{
    LoadedWorld world;
    QVERIFY(world.loaded);
    auto opened = world.open(false);
    QVERIFY(opened.dialog);
    DesktopModalDialog *frame = opened.dialog->frame();
    type(opened.dialog->opinionInput()->editor(), QStringLiteral("金额有误"));
    // The delay of 600 ms keeps the request open while the test tries to close the dialog.
    world.fixture.service.fault("POST", "/workflow/task/backProcess", Fault::delay(600));
    frame->confirmButton()->click();
    QVERIFY(opened.dialog->isSubmitting());
    QVERIFY(frame->isBusy());
    QVERIFY(!opened.dialog->opinionInput()->isEnabled());
    QVERIFY(!opened.dialog->attachmentQueue()->isQueueEnabled());
    // Cancel button, close button and Escape are tried in turn. The following wait of 100 ms is
    // well inside the delay, so the dialog's survival is not decided by the answer having arrived.
    frame->cancelButton()->click();
    frame->closeButton()->click();
    QTest::keyClick(frame->focusProxy() ? frame->focusProxy() : frame, Qt::Key_Escape);
    QTest::qWait(100);
    QVERIFY(opened.dialog);
    QVERIFY(!opened.shown.isReady());
    QVERIFY(waitForTask(opened.shown));
    QCOMPARE(awaitOutcome(std::move(opened.shown)).value, std::optional<bool>(true));
    // Exactly one request shows that the attempts to close neither cancelled the rejection nor
    // submitted it again.
    QCOMPARE(world.count("POST", "/workflow/task/backProcess"), std::size_t(1));
}

void TestApprovalActionDialogs::cancelSendsNothing()
{
    LoadedWorld world;
    QVERIFY(world.loaded);
    auto opened = world.open(true);
    QVERIFY(opened.dialog);
    type(opened.dialog->opinionInput()->editor(), QStringLiteral("同意"));
    opened.dialog->frame()->cancelButton()->click();
    QVERIFY(waitForTask(opened.shown));
    // Cancelling completes the task with false; it is an ordinary result and not a failed task,
    // even with an opinion already typed.
    QCOMPARE(awaitOutcome(std::move(opened.shown)).value, std::optional<bool>(false));
    QCOMPARE(world.count("POST", "/workflow/task/completeTask"), std::size_t(0));
}

void TestApprovalActionDialogs::pickFailures_data()
{
    QTest::addColumn<bool>("pathless");
    QTest::addColumn<QString>("message");
    QTest::newRow("no local path") << true << QStringLiteral("所选文件没有可用于上传的本地路径");
    QTest::newRow("dialog failed") << false << QStringLiteral("打开系统文件选择器失败，请重试");
}

void TestApprovalActionDialogs::pickFailures()
{
    QFETCH(bool, pathless);
    QFETCH(QString, message);
    LoadedWorld world;
    QVERIFY(world.loaded);
    DesktopApprovalActionDialog::Options options;
    // Shared between copies of the chooser callback, so that just the first pick succeeds
    // whichever copy is called.
    auto first = std::make_shared<bool>(true);
    const DesktopFileChooser real = world.chooser({{"a.pdf"}});
    options.chooser = [first, real, pathless](DesktopFileChooserRequest request) {
        // std::exchange() returns the old value and stores false, so the first call takes the real
        // chooser and later ones the failing one.
        if (std::exchange(*first, false)) {
            return real(std::move(request));
        }
        return pathless ? pathlessPick(std::move(request)) : brokenPick(std::move(request));
    };
    auto opened = world.open(true, options);
    QVERIFY(opened.dialog);
    DesktopApprovalActionDialog &dialog = *opened.dialog;
    dialog.pick();
    QVERIFY(waitUntil([&] { return dialog.attachments().size() == 1; }));
    dialog.pick();
    QVERIFY(waitUntil([&] { return dialog.attachmentError().has_value(); }));
    QCOMPARE(*dialog.attachmentError(), message);
    // A failed pick adds its message but leaves the file chosen earlier in the list.
    QCOMPARE(dialog.attachments().size(), 1);
    // Removing clears the error.
    dialog.remove(QStringLiteral("approval-attachment-0"));
    QVERIFY(!dialog.attachmentError());
    QVERIFY(dialog.attachments().isEmpty());
}

void TestApprovalActionDialogs::quickActionActsOnlyOnItsTask()
{
    LoadedWorld world;
    QVERIFY(world.loaded);
    DesktopApprovalActionDialog::Options options;
    // An id different from that of the task loaded in the facade, as if the selection had changed
    // after the action was offered.
    options.taskId = QStringLiteral("1861100000000001003");
    auto opened = world.open(true, options);
    QVERIFY(opened.dialog);
    opened.dialog->frame()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !opened.dialog->isSubmitting(); }));
    QCOMPARE(opened.dialog->opinionError(),
             std::optional<QString>(QStringLiteral("流程状态已变化，请刷新后重试")));
    // The mismatch is found before anything is sent, so the loaded task cannot be approved by
    // mistake.
    QCOMPARE(world.count("POST", "/workflow/task/completeTask"), std::size_t(0));

    // Its own task is acted on.
    opened.dialog->frame()->cancelButton()->click();
    QVERIFY(waitForTask(opened.shown));
    // Deferred deletions are delivered by hand here, because open() below searches the window for
    // a dialog and must not find this one again.
    QVERIFY(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !opened.dialog;
    }));
    options.taskId = world.facade->currentTask()->id;
    auto own = world.open(true, options);
    QVERIFY(own.dialog);
    own.dialog->frame()->confirmButton()->click();
    QVERIFY(waitForTask(own.shown));
    QCOMPARE(awaitOutcome(std::move(own.shown)).value, std::optional<bool>(true));
    QCOMPARE(world.count("POST", "/workflow/task/completeTask"), std::size_t(1));
}

void TestApprovalActionDialogs::urgeClosesOnlyOnSuccess()
{
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    const std::optional<DesktopApprovalTask> own = world.task(QStringLiteral("mine"), QStringLiteral("6701"));
    QVERIFY(own);
    const DesktopApprovalUrgeGateway *reminders = &world.inbox->reminders();
    QVERIFY(reminders->canUrge(*own));
    // The callback captures its own copy of the task. The gateway is captured as a pointer, so
    // world has to outlive the dialog.
    const DesktopApprovalTask task = *own;
    // The two faults are used up in the order they are registered: the first request is refused
    // and the second is answered after 400 ms.
    world.fixture.service.fault("POST", "/workflow/task/urgeTask", Fault::envelopeCode(500, "催办过于频繁"));
    world.fixture.service.fault("POST", "/workflow/task/urgeTask", Fault::delay(400));
    auto shown = DesktopApprovalUrgeDialog::show(world.window.get(),
                                                 [reminders, task] { return reminders->urge(task); });
    QPointer<DesktopApprovalUrgeDialog> dialog;
    QVERIFY(waitUntil([&] { return (dialog = world.window->findChild<DesktopApprovalUrgeDialog *>()); }));
    DesktopModalDialog *frame = dialog->frame();
    QCOMPARE(frame->objectName(), QStringLiteral("desktop-approval-urge-dialog"));
    QCOMPARE(frame->confirmButton()->text(), QStringLiteral("催办"));
    QCOMPARE(frame->findChild<QLabel *>(QStringLiteral("desktop-approval-urge-message"))->text(),
             QStringLiteral("将提醒当前审批人尽快处理，是否继续？"));
    QVERIFY(frame->findChild<QLabel *>(QStringLiteral("desktop-approval-urge-error"))->isHidden());

    // Refused: the service's message, in the dialog.
    frame->confirmButton()->click();
    QVERIFY(waitUntil([&] { return dialog->error().has_value(); }));
    QCOMPARE(*dialog->error(), QStringLiteral("催办过于频繁"));
    auto *error = frame->findChild<QLabel *>(QStringLiteral("desktop-approval-urge-error"));
    QCOMPARE(error->text(), QStringLiteral("催办过于频繁"));
    QVERIFY(error->isVisible());
    QVERIFY(!shown.isReady());

    // Accepted after a slow answer, during which nothing closes it.
    frame->confirmButton()->click();
    QVERIFY(dialog->isSubmitting());
    // The earlier refusal disappears as soon as the new attempt starts, not when its answer
    // arrives.
    QVERIFY(!error->isVisible());
    frame->cancelButton()->click();
    frame->closeButton()->click();
    // The wait of 100 ms ends long before the delayed answer, so the dialog has to be held open by
    // its submitting state.
    QTest::qWait(100);
    QVERIFY(dialog);
    QVERIFY(waitForTask(shown));
    const auto result = awaitOutcome(std::move(shown));
    // Two optionals are nested: the outer one says that the task completed without an exception,
    // the inner one that the dialog closed with a result.
    QVERIFY(result.value && *result.value);
    QVERIFY((*result.value)->succeeded);
    QCOMPARE(world.count("POST", "/workflow/task/urgeTask"), std::size_t(2));
}

void TestApprovalActionDialogs::urgeRefusalStaysOpen()
{
    ApprovalDialogWorld world;
    auto calls = std::make_shared<int>(0);
    // The callback answers by itself and never reaches the service, so this test has no need to
    // check the sign-in.
    auto shown = DesktopApprovalUrgeDialog::show(world.window.get(), [calls] { return refusedUrge(calls); });
    QPointer<DesktopApprovalUrgeDialog> dialog;
    QVERIFY(waitUntil([&] { return (dialog = world.window->findChild<DesktopApprovalUrgeDialog *>()); }));
    dialog->frame()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return dialog->error().has_value(); }));
    // failed() brought no message, so the dialog shows its own general text.
    QCOMPARE(*dialog->error(), QStringLiteral("催办失败，请重试"));
    QCOMPARE(*calls, 1);
    dialog->frame()->cancelButton()->click();
    QVERIFY(waitForTask(shown));
    const auto result = awaitOutcome(std::move(shown));
    // After a cancel the task still completes, but the inner optional is empty: the refused
    // attempt is not handed back as the result.
    QVERIFY(result.value && !*result.value);
}

APP_TEST_MAIN(TestApprovalActionDialogs)
#include "test_approval_action_dialogs.moc"
