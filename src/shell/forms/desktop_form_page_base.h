#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/errors.h"
#include "core/state/form_submit_state.h"
#include "kit/forms/desktop_form_binding.h"
#include "shell/forms/desktop_form_page_options.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class DesktopFormFrame;
struct DesktopFormFrameSpec;
class DesktopStateStack;
class QWidget;

// What every business form page shares: the frame it stands in, the stamped load of the record it
// edits, the save of its draft in the page's mode and what follows a save. A page supplies its
// fields, its draft, its checks and its controller's calls.

// What a finished save tells its page: success, else the text to show.
struct DesktopFormSaveOutcome
{
    bool success = false;
    // The refusal or failure to show; empty on success.
    QString message;
    // The form's own checks refused the draft: its fields show why (the page keeps their errors), and
    // no notice does.
    bool fieldsRefused = false;
    // The save went out and its answer never came: the record may have been stored.
    bool outcomeUnknown = false;
};

// The text of a failed save that names no reason of its own, in every mode.
QString desktopFormSaveFailedText();

// What a failed save shows: its own text, else the failure its controller kept, else
// `desktopFormSaveFailedText`.
QString desktopFormFailureText(const QString &message, const std::optional<QString> &kept);

// What a failed save whose outcome is unknown shows: its own text, then that the record may have been
// stored and is to be looked for before the form is sent again.
QString desktopFormMaybeSavedText(const QString &failure);

// Whether a controller that answers a save rather than throwing kept a failure whose outcome is
// unknown: its submit state's failure, or that of the form controller it wraps (`delegate()`).
template <typename Controller>
bool desktopFormKeptOutcomeUnknown(const Controller &controller)
{
    if constexpr (requires { controller.formSubmitState(); }) {
        const auto *failed = std::get_if<FormSubmitFailed>(&controller.formSubmitState());
        return failed && isOutcomeUnknown(failed->error.cause);
    } else if constexpr (requires { controller.delegate()->formSubmitState(); }) {
        return controller.delegate() && desktopFormKeptOutcomeUnknown(*controller.delegate());
    } else if constexpr (requires { controller.delegate().formSubmitState(); }) {
        return desktopFormKeptOutcomeUnknown(controller.delegate());
    } else {
        return false;
    }
}

// A controller's answer to a save as an outcome: a plain yes or no, or a result with its success
// (`success` or `ok`) and its text.
template <typename Result>
DesktopFormSaveOutcome desktopFormSaveOutcomeOf(const Result &result)
{
    if constexpr (std::is_same_v<Result, bool>) {
        return {result, QString()};
    } else if constexpr (requires { result.ok; }) {
        return {result.ok, result.ok ? QString() : result.message};
    } else {
        return {result.success, result.success ? QString() : result.message};
    }
}

// The frame of a form page, filling the page.
DesktopFormFrame *makeDesktopFormPageFrame(QWidget *page, DesktopFormFrameSpec spec);

// The frame of a form that stands as a dialog's content, with the object that drives it (its steps or
// view) made the frame's child, so it lives as long as the dialog.
DesktopFormFrame *makeDesktopFormDialogFrame(QObject *owner, DesktopFormFrameSpec spec);

// The frame of a page that a missing read right replaces with a message: the frame stands in a state
// stack filling the page, whose message view is named `noAccessName` for tests and styling.
struct DesktopGuardedFormPageFrame
{
    DesktopFormFrame *frame = nullptr;
    DesktopStateStack *access = nullptr;
};
DesktopGuardedFormPageFrame makeDesktopGuardedFormPageFrame(QWidget *page, DesktopFormFrameSpec spec,
                                                            const QString &noAccessName);

class AttachmentListModel;

// What a form page shows of its attachment list's work beside the rows.
struct DesktopFormAttachmentWork
{
    // A failed pick or upload with an empty text still replaces the error notice.
    bool showsEmptyFailure = false;
    // The error notice of every failure in place of the list's own text (one that asks for a retry).
    std::optional<QString> failureNotice;
    // Picked files mark the page changed.
    bool marksChanged = false;
    // A run of a list with one run at a time marks the page busy.
    bool marksBusy = false;
    // After a failure's notice (a page that shows its state again).
    std::function<void()> afterFailure;
};

// Shows `model`'s work on the page's frame for as long as the page lives: the limit text as a run that
// left files out starts (else no notice), a failure's text as the error notice, and the marks `work`
// asks for.
void showDesktopFormAttachmentWork(QWidget *page, DesktopFormFrame *frame, AttachmentListModel *model,
                                   DesktopFormAttachmentWork work);

// The saving state of a page whose notices clear as its save starts, shown as the workspace's busy mark.
std::function<void(bool saving)> desktopFormSavingMark(QWidget *page, DesktopFormFrame *frame);

// What a form page's frame shows of the page's state.
struct DesktopFormFrameState
{
    // The loading view, else the failure with its retry, stands in the form's place.
    bool loading = false;
    std::optional<QString> failure;
    // A save runs: the form holds still and the primary button waits.
    bool busy = false;
    bool confirmEnabled = false;

    friend bool operator==(const DesktopFormFrameState &, const DesktopFormFrameState &) = default;
};

// When a form's error notice goes.
enum class DesktopFormNoticeReview
{
    // At each update of the page, once its fault no longer stands for the values as they are.
    afterEachChange,
    // Only at the next press or the next notice.
    atNextPress,
};

// Binds the frame to the page's state: at each update (unless `review` keeps the notice until the next
// press) the frame reviews its error notice against the values as they are, and shows what `state`
// reads (a failure with `retry`).
void bindDesktopFormFrame(DesktopFormBinding &binding, DesktopFormFrame *frame,
                          std::function<DesktopFormFrameState()> state, std::function<void()> retry,
                          DesktopFormNoticeReview review = DesktopFormNoticeReview::afterEachChange);

namespace desktop_form_page_detail {

// A new record's or a stored record's save through the controller (`submit` or `update` with the
// arguments, the draft first), as an outcome; a throwing save fails with its message.
template <typename Controller, typename... Arguments>
QCoro::Task<DesktopFormSaveOutcome> write(DesktopFormMode mode, QPointer<Controller> controller,
                                          Arguments... arguments)
{
    if (!controller) {
        co_return DesktopFormSaveOutcome{false, QStringLiteral("页面已关闭")};
    }
    std::optional<DesktopFormSaveOutcome> outcome;
    try {
        if (mode == DesktopFormMode::create) {
            const auto result = co_await controller->submit(std::move(arguments)...);
            outcome = desktopFormSaveOutcomeOf(result);
        } else {
            const auto result = co_await controller->update(std::move(arguments)...);
            outcome = desktopFormSaveOutcomeOf(result);
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        co_return DesktopFormSaveOutcome{false, AppError::messageOf(failure), false,
                                         isOutcomeUnknown(failure)};
    }
    if (!outcome->success && controller) {
        outcome->outcomeUnknown = desktopFormKeptOutcomeUnknown(*controller);
    }
    co_return *outcome;
}

QCoro::Task<DesktopFormSaveOutcome> resubmit(std::shared_ptr<DesktopFormResubmission> resubmission,
                                             DesktopFormResubmission::Snapshot snapshot,
                                             std::function<bool()> canSubmit,
                                             DesktopFormResubmission::SaveStep save);

} // namespace desktop_form_page_detail

// Saves a returned record for resubmission (`updateForResubmit` with the arguments) inside the
// resubmission, which records `snapshot` as what was sent and completes the workflow task; the outcome's
// text is the resubmission's failure, empty when it gave none.
template <typename Controller, typename... Arguments>
QCoro::Task<DesktopFormSaveOutcome>
resubmitDesktopForm(QPointer<Controller> controller, std::shared_ptr<DesktopFormResubmission> resubmission,
                    std::function<bool()> canSubmit, DesktopFormResubmission::Snapshot snapshot,
                    Arguments... arguments)
{
    DesktopFormResubmission::SaveStep save = [controller, ... arguments = std::move(arguments)] {
        return saveDesktopFormResubmission<Controller>(controller, arguments...);
    };
    return desktop_form_page_detail::resubmit(std::move(resubmission), std::move(snapshot),
                                              std::move(canSubmit), std::move(save));
}

// Saves in the page's mode: a new record is submitted, a stored one updated, and a returned one saved
// for resubmission (`resubmitDesktopForm`); each call with the arguments (the draft, its files). The
// outcome's text is the save's own, empty when it gave none.
template <typename Controller, typename... Arguments>
QCoro::Task<DesktopFormSaveOutcome>
runDesktopFormSave(DesktopFormMode mode, QPointer<Controller> controller,
                   std::shared_ptr<DesktopFormResubmission> resubmission, std::function<bool()> canSubmit,
                   DesktopFormResubmission::Snapshot snapshot, Arguments... arguments)
{
    if (mode != DesktopFormMode::resubmit || !resubmission) {
        return desktop_form_page_detail::write(mode, controller, std::move(arguments)...);
    }
    return resubmitDesktopForm(controller, std::move(resubmission), std::move(canSubmit), std::move(snapshot),
                               std::move(arguments)...);
}

// One press of a form page's primary button, told by the page's own parts of it.
struct DesktopFormSubmit
{
    DesktopFormMode mode = DesktopFormMode::create;
    // The form's subject ("项目付款"), for the mode's success text.
    QString subject;
    DesktopFormFrame *frame = nullptr;
    // Whether the press counts: not while a save runs or while the record to save is not there (the
    // press is then passed over without a word).
    std::function<bool()> ready;
    // Why the save may not start (the right, then the form's first failing check), shown as the error
    // notice; none when it may. Asked after the focus left the form, so an edit in progress counts, and
    // again after each change of the values: the notice goes once the answer is another.
    std::function<std::optional<QString>()> refusal;
    // Asked once no refusal stands, before the saving state (a question of what is about to be sent):
    // false ends the press without a word, as does the page closing meanwhile.
    std::function<QCoro::Task<bool>()> confirm;
    // Enters (true) or leaves (false) the page's saving state.
    std::function<void(bool saving)> saving;
    // Builds the draft of the form's values and starts its save (`runDesktopFormSave`), once the page
    // shows its saving state.
    std::function<QCoro::Task<DesktopFormSaveOutcome>()> save;
    // A failure the controller kept (its form error), shown when the save named none.
    std::function<std::optional<QString>()> keptFailure;
    // Whether a failed save's notice still speaks of the form as it is (asked after each change of the
    // values); none: the notice stays until the next press.
    std::function<bool()> failureStands;
    // Shows the page's state again.
    std::function<void()> refresh;
    // Where the notices go when the page keeps them as its own state (shown by its `refresh`); the
    // frame's notices when none, a refusal's standing while the refusal stays the same.
    std::function<void(const std::optional<QString> &error, const std::optional<QString> &success)> notices;
    // What a refusal by the fields' checks shows once the page shows its state again (the focus on the
    // first invalid field).
    std::function<void()> fieldsRefused;
    // What the caller is told once saved.
    std::function<void()> onSubmitted;
    // What the caller is told when a save went out and its answer never came (the list behind
    // reloads, so that a stored record shows); the form stays as it is.
    std::function<void()> onMaybeSaved;
};

// What the filler takes of how a page was opened: its mode and what its caller is told.
struct DesktopFormSubmitCaller
{
    DesktopFormMode mode = DesktopFormMode::create;
    std::function<void()> onSubmitted;
    std::function<void()> onMaybeSaved;
};

// How a page shows that its save runs, beside the frame's busy state.
enum class DesktopFormSavingMark
{
    // Its notices clear and the workspace marks it busy (desktopFormSavingMark).
    noticesAndBusy,
    // The workspace marks it busy; the notices stay until the outcome replaces them.
    busyOnly,
    // Nothing beside the frame's busy state.
    none,
};

// What every form page's press fills alike: the page's mode, the subject, the frame, the saving mark,
// the refresh through the page's binding and the caller's callbacks. The page adds its
// readiness, refusal and save (and a confirmation where it asks one).
DesktopFormSubmit desktopFormSubmitOf(QWidget *page, DesktopFormFrame *frame, DesktopFormBinding &binding,
                                      DesktopFormSubmitCaller caller, QString subject,
                                      DesktopFormSavingMark mark = DesktopFormSavingMark::noticesAndBusy);

// The same from the page's options.
template <typename Controller>
DesktopFormSubmit desktopFormSubmitOf(QWidget *page, DesktopFormFrame *frame, DesktopFormBinding &binding,
                                      const DesktopFormPageOptions<Controller> &options, QString subject,
                                      DesktopFormSavingMark mark = DesktopFormSavingMark::noticesAndBusy)
{
    return desktopFormSubmitOf(
        page, frame, binding,
        DesktopFormSubmitCaller{desktopFormMode(options), options.onSubmitted, options.onMaybeSaved},
        std::move(subject), mark);
}

// The refusal of a form without the right its mode needs ("当前无新增报销申请权限", "当前无修改报销申请权限"
// for a stored record); none when permitted.
std::optional<QString> desktopFormRightRefusal(bool permitted, DesktopFormMode mode, const QString &subject);

// The save the primary button asks for: passed over unless ready, refused with its text, else saved
// while the page shows its saving state; the outcome shows in the frame's notices (the mode's success
// text, or `desktopFormFailureText`), and a success marks the page saved and tells the caller.
QCoro::Task<void> submitDesktopFormPage(QPointer<QWidget> page, DesktopFormSubmit submit);

// Loads the stored record a page edits or resubmits through `fetch` (which may read more than the
// record, as a settlement with its project's figures) into `record`, a member of `page`: only the load
// started last counts, and its failure stays as the record's error. True when this load's answer was
// kept.
template <typename Record>
QCoro::Task<bool> loadDesktopFormRecord(QPointer<QObject> page, DesktopLatestLoad<Record> &record,
                                        std::function<QCoro::Task<Record>()> fetch)
{
    const quint64 stamp = record.start();
    co_return co_await record.await(std::move(page), stamp, std::move(fetch));
}

// The same over the controller's `loadForEdit` of the record's id.
template <typename Record, typename Controller>
QCoro::Task<bool> loadDesktopFormRecord(QPointer<QObject> page, DesktopLatestLoad<Record> &record,
                                        QPointer<Controller> controller, QString id)
{
    std::function<QCoro::Task<Record>()> fetch = [controller, id]() -> QCoro::Task<Record> {
        if (!controller) {
            throw StateError(QStringLiteral("页面已关闭"));
        }
        return controller->loadForEdit(id);
    };
    return loadDesktopFormRecord(std::move(page), record, std::move(fetch));
}

// Loads a value the form shows (a search's answer, its options) into `load`, a member of `page`,
// showing it through the page's binding as the load starts and once its answer is kept: only the load
// started last counts. True when this load's answer was kept.
template <typename Value>
QCoro::Task<bool> loadDesktopFormValue(QPointer<QObject> page, DesktopLatestLoad<Value> &load,
                                       DesktopFormBinding &binding, std::function<QCoro::Task<Value>()> fetch)
{
    const quint64 stamp = load.start();
    binding.update();
    const bool kept = co_await load.await(page, stamp, std::move(fetch));
    if (kept && page) {
        binding.update();
    }
    co_return kept;
}
