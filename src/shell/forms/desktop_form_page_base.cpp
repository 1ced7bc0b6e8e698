/*
 * Carries the shared course of a form page: its frame, the submit sequence, and the wiring of
 * attachments and bindings to notices and busy marks. A submit passes the refusal check, the
 * resend question and the form's own confirmation before the save runs, and its outcome then
 * decides notices, edit scope marks and callbacks. The unknown-outcome mark lives on the page
 * widget, where it links one submit to the next. Waits in the submit are followed by a test that
 * the page still exists.
 */
#include "shell/forms/desktop_form_page_base.h"

#include "core/forms/attachment_list_model.h"
#include "core/state/write_outcome.h"
#include "kit/dialogs/desktop_resend_question.h"
#include "kit/feedback/desktop_state_stack.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_form_binding.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

QString desktopFormSaveFailedText()
{
    return QStringLiteral("重新提交失败");
}

// The first text that is not blank wins: the message, then the kept failure, then the fixed text.
// A message of spaces with "timeout" kept gives "timeout".
QString desktopFormFailureText(const QString &message, const std::optional<QString> &kept)
{
    if (!message.trimmed().isEmpty()) {
        return message;
    }
    if (kept && !kept->trimmed().isEmpty()) {
        return *kept;
    }
    return desktopFormSaveFailedText();
}

QString desktopFormMaybeSavedText(const QString &failure)
{
    return WriteOutcome::maybeSavedText(failure);
}

DesktopFormFrame *makeDesktopFormPageFrame(QWidget *page, DesktopFormFrameSpec spec)
{
    auto *frame = new DesktopFormFrame(std::move(spec), page);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    return frame;
}

DesktopFormFrame *makeDesktopFormDialogFrame(QObject *owner, DesktopFormFrameSpec spec)
{
    auto *frame = new DesktopFormFrame(std::move(spec));
    // Ties the owner's lifetime to the frame: destroying the frame destroys the owner as well.
    owner->setParent(frame);
    return frame;
}

// The frame is made without the page as parent because it sits inside the state stack, and only
// the stack enters the page's layout.
DesktopGuardedFormPageFrame makeDesktopGuardedFormPageFrame(QWidget *page, DesktopFormFrameSpec spec,
                                                            const QString &noAccessName)
{
    auto *frame = new DesktopFormFrame(std::move(spec));
    auto *access = new DesktopStateStack(frame);
    access->stateView()->setObjectName(noAccessName);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(access);
    return {frame, access};
}

namespace {

// The save step, telling whether its failure left the outcome unknown.
QCoro::Task<void> telling(DesktopFormResubmission::SaveStep save, std::shared_ptr<bool> unknown)
{
    std::exception_ptr failure;
    try {
        co_await save();
    } catch (...) {
        failure = std::current_exception();
    }
    // The flag is written before the exception goes on, so the answer survives even if the
    // resubmission turns the failure into a plain false.
    if (failure) {
        *unknown = isOutcomeUnknown(failure);
        std::rethrow_exception(failure);
    }
}

} // namespace

QCoro::Task<DesktopFormSaveOutcome>
desktop_form_page_detail::resubmit(std::shared_ptr<DesktopFormResubmission> resubmission,
                                   DesktopFormResubmission::Snapshot snapshot,
                                   std::function<bool()> canSubmit, DesktopFormResubmission::SaveStep save)
{
    // Shared between this coroutine and the wrapped save step, which reports through it.
    auto unknown = std::make_shared<bool>(false);
    DesktopFormResubmission::SaveStep told = [save = std::move(save), unknown] {
        return telling(save, unknown);
    };
    try {
        QCoro::Task<bool> running =
            resubmission->submit(std::move(snapshot), std::move(canSubmit), std::move(told));
        const bool success = co_await std::move(running);
        // An unknown outcome is reported only without success, so a flag raised during a submit
        // that still ended well is ignored.
        co_return DesktopFormSaveOutcome{
            success, success ? QString() : resubmission->failureMessage().value_or(QString()), false,
            !success && *unknown};
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // The second test covers a failure thrown by the resubmission itself, which the wrapped
        // step never saw.
        co_return DesktopFormSaveOutcome{false, AppError::messageOf(failure), false,
                                         *unknown || isOutcomeUnknown(failure)};
    }
}

// Any mode but create gets the wording for changes: create with subject "项目" gives "当前无新增项目权限".
std::optional<QString> desktopFormRightRefusal(bool permitted, DesktopFormMode mode, const QString &subject)
{
    if (permitted) {
        return std::nullopt;
    }
    return (mode == DesktopFormMode::create ? QStringLiteral("当前无新增") : QStringLiteral("当前无修改")) +
           subject + QStringLiteral("权限");
}

QCoro::Task<void> submitDesktopFormPage(QPointer<QWidget> page, DesktopFormSubmit submit)
{
    // A submit that is not ready ends silently, with no notice and no refresh.
    if (!page || (submit.ready && !submit.ready())) {
        co_return;
    }
    // An editor being typed in gives up its text before the checks read the form.
    if (QWidget *focused = QApplication::focusWidget(); focused && page->isAncestorOf(focused)) {
        focused->clearFocus();
    }
    if (const std::optional<QString> refusal = submit.refusal ? submit.refusal() : std::nullopt) {
        if (submit.notices) {
            submit.notices(refusal, std::nullopt);
        } else {
            // The condition compares texts, so it stops holding when the refusal goes away and
            // also when another reason takes its place.
            submit.frame->setErrorNoticeWhile(
                *refusal, [check = submit.refusal, text = *refusal] { return check() == text; });
        }
        if (submit.refresh) {
            submit.refresh();
        }
        co_return;
    }
    // A save whose last answer never came may already be stored: sending it again is asked first.
    QCoro::Task<bool> resending = confirmDesktopResend(page, WriteOutcome::isUnknown(page));
    // The page is tested after the answer because it may have closed while the question was open.
    if (!co_await std::move(resending) || !page) {
        co_return;
    }
    WriteOutcome::forget(page);
    if (submit.confirm) {
        QCoro::Task<bool> asking = submit.confirm();
        const bool confirmed = co_await std::move(asking);
        if (!page || !confirmed) {
            co_return;
        }
    }
    // Marked before the refresh, so the refresh already sees the page as saving.
    if (submit.saving) {
        submit.saving(true);
    }
    if (submit.refresh) {
        submit.refresh();
    }
    QCoro::Task<DesktopFormSaveOutcome> saving = submit.save();
    const DesktopFormSaveOutcome outcome = co_await std::move(saving);
    // Nothing is unmarked or reported once the page is gone, as all of that work belongs to it.
    if (!page) {
        co_return;
    }
    if (submit.saving) {
        submit.saving(false);
    }
    // Refused fields share this branch with success but pass no success text, so both notices are
    // cleared; the fields' own callback follows after the refresh.
    if (outcome.success || outcome.fieldsRefused) {
        const std::optional<QString> success =
            outcome.success ? std::optional(desktopFormModeTexts(submit.mode, submit.subject).success)
                            : std::nullopt;
        submit.notices ? submit.notices(std::nullopt, success)
                       : submit.frame->setNotices(std::nullopt, success);
    } else {
        // The kept failure is read only now, after the save, so it can reflect this attempt.
        const std::optional<QString> kept = submit.keptFailure ? submit.keptFailure() : std::nullopt;
        QString failure = desktopFormFailureText(outcome.message, kept);
        if (outcome.outcomeUnknown) {
            failure = desktopFormMaybeSavedText(failure);
        }
        if (submit.notices) {
            // A form with its own notice function gets the text there, and failureStands is then
            // not used.
            submit.notices(failure, std::nullopt);
        } else if (submit.failureStands && !outcome.outcomeUnknown) {
            // Only a failure with a known outcome is tied to failureStands. An unknown outcome
            // goes to the plain notice below, without a condition that could end it.
            submit.frame->setNotices(std::nullopt, std::nullopt);
            submit.frame->setErrorNoticeWhile(failure, submit.failureStands);
        } else {
            submit.frame->setNotices(failure, std::nullopt);
        }
    }
    if (submit.refresh) {
        submit.refresh();
    }
    if (outcome.fieldsRefused && submit.fieldsRefused) {
        submit.fieldsRefused();
    }
    if (outcome.outcomeUnknown) {
        // The next submit reads this mark and asks before sending again, while the edit scope gets
        // its own mark that the record may be stored.
        WriteOutcome::markUnknown(page);
        DesktopWorkspaceEditScope::markMaybeSaved(page);
        if (submit.onMaybeSaved) {
            const std::function<void()> maybeSaved = submit.onMaybeSaved;
            maybeSaved();
        }
    }
    if (outcome.success) {
        WriteOutcome::forget(page);
        // The scope is marked saved before onSubmitted runs, so a callback that closes the page
        // finds no unsaved changes left from this submit.
        DesktopWorkspaceEditScope::markSaved(page);
        if (submit.onSubmitted) {
            const std::function<void()> submitted = submit.onSubmitted;
            submitted();
        }
    }
}

void showDesktopFormAttachmentWork(QWidget *page, DesktopFormFrame *frame, AttachmentListModel *model,
                                   DesktopFormAttachmentWork work)
{
    // The page is the connection's context, so Qt drops these connections when it is destroyed. A
    // run started without a limit text clears both notices.
    QObject::connect(
        model, &AttachmentListModel::runStarted, page,
        [frame](const std::optional<QString> &limitNotice) { frame->setNotices(limitNotice, std::nullopt); });
    QObject::connect(model, &AttachmentListModel::failed, page,
                     [frame, shows = work.showsEmptyFailure, notice = work.failureNotice,
                      after = work.afterFailure](const QString &text) {
                         // An empty failure skips afterFailure as well as the notice, unless the
                         // page asked for empty ones to be shown.
                         if (!shows && text.isEmpty()) {
                             return;
                         }
                         // A fixed failureNotice replaces whatever text the list gave.
                         frame->setErrorNotice(notice.value_or(text));
                         if (after) {
                             after();
                         }
                     });
    if (work.marksChanged) {
        QObject::connect(model, &AttachmentListModel::filesPicked, page,
                         [page] { DesktopWorkspaceEditScope::markChanged(page); });
    }
    if (work.marksBusy) {
        QObject::connect(model, &AttachmentListModel::busyChanged, page,
                         [page](bool busy) { DesktopWorkspaceEditScope::markBusy(page, busy); });
    }
}

// Fills in the parts pages have in common. The save step is not among them and must be set before
// submitDesktopFormPage, which calls it without a test.
DesktopFormSubmit desktopFormSubmitOf(QWidget *page, DesktopFormFrame *frame, DesktopFormBinding &binding,
                                      DesktopFormSubmitCaller caller, QString subject,
                                      DesktopFormSavingMark mark)
{
    DesktopFormSubmit submit;
    submit.mode = caller.mode;
    submit.subject = std::move(subject);
    submit.frame = frame;
    switch (mark) {
    case DesktopFormSavingMark::noticesAndBusy:
        submit.saving = desktopFormSavingMark(page, frame);
        break;
    case DesktopFormSavingMark::busyOnly:
        submit.saving = [page](bool saving) { DesktopWorkspaceEditScope::markBusy(page, saving); };
        break;
    case DesktopFormSavingMark::none:
        break;
    }
    // Holds the binding by reference, so the binding must outlive the submit and any refresh it
    // makes.
    submit.refresh = [&binding] { binding.update(); };
    submit.onSubmitted = std::move(caller.onSubmitted);
    submit.onMaybeSaved = std::move(caller.onMaybeSaved);
    return submit;
}

std::function<void(bool saving)> desktopFormSavingMark(QWidget *page, DesktopFormFrame *frame)
{
    return [page, frame](bool saving) {
        // Notices are cleared only as a save starts; its end just lifts the busy mark.
        if (saving) {
            frame->setNotices(std::nullopt, std::nullopt);
        }
        DesktopWorkspaceEditScope::markBusy(page, saving);
    };
}

void bindDesktopFormFrame(DesktopFormBinding &binding, DesktopFormFrame *frame,
                          std::function<DesktopFormFrameState()> state, std::function<void()> retry,
                          DesktopFormNoticeReview review)
{
    if (review == DesktopFormNoticeReview::afterEachChange) {
        // Reviewed ahead of each update, so an error notice that no longer applies is dealt with
        // before the new state is shown.
        binding.beforeEachUpdate([frame] { frame->reviewErrorNotice(); });
    }
    // Both functions are kept by the binding and run on later updates, so the frame and whatever
    // state reads must live as long as it does.
    binding.show([state] { return state(); },
                 [frame, retry = std::move(retry)](const DesktopFormFrameState &shown) {
                     frame->showState(shown.loading, shown.failure, retry);
                     frame->setBusy(shown.busy, shown.confirmEnabled, shown.busy);
                 });
}
