/*
 * Runs a modal form dialog that loads a prepared form into an editor, saves it and asks before
 * typed changes are lost. `showDesktopBaseDataFormDialog` builds the frame and a
 * `BaseDataFormView` under it, then waits for the route's answer. The view reacts to the
 * controller, the permission notifier and the editor's `edited` signal with one method, `sync`,
 * which derives the widgets' state anew from the controller, the editor and the view's flags.
 * `runSave` and `runCancel` are coroutines that close the route with true or false; the dialog can
 * disappear while they wait, so they look at their guarded pointer again afterwards.
 */
#include "kit/base_data/desktop_base_data_form_dialog.h"

#include "core/base_data/desktop_base_data_controller_base.h"
#include "core/errors.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_stateful_dialog.h"
#include "kit/feedback/desktop_error_line.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// The dialog's state beside its widgets; deleted with the dialog.
class BaseDataFormView final : public QObject
{
public:
    BaseDataFormView(DesktopBaseDataFormDialogSpec spec, DesktopModalRoute *route,
                     DesktopStatefulDialog *frame);
    ~BaseDataFormView() override;

    void sync();
    // Static, with a guarded pointer in place of `this`: the pointer is copied into the coroutine
    // and turns null when the view is deleted during a wait.
    static QCoro::Task<void> runSave(QPointer<BaseDataFormView> self);
    static QCoro::Task<void> runCancel(QPointer<BaseDataFormView> self);

private:
    // A spec without an `allowed` function counts as having no right.
    bool allowed() const { return m_spec.allowed && m_spec.allowed(); }
    bool mutating() const { return m_saving || (m_spec.controller && m_spec.controller->isMutating()); }
    // A lost right of the failure-text style is told only when "确定" is pressed.
    bool canSave() const { return (failsWithText() || allowed()) && !mutating(); }
    // The style decides four things here: when a lost right is told, how a failure is shown,
    // whether `m_saving` is used and how the discard question looks.
    bool failsWithText() const { return m_spec.style == DesktopBaseDataFormStyle::failureText; }
    QString noSaveRight() const
    {
        return m_spec.noSaveRight.isEmpty() ? DesktopBaseDataFormTexts::noRight : m_spec.noSaveRight;
    }
    void showFailure();

    DesktopBaseDataFormDialogSpec m_spec;
    QPointer<DesktopModalRoute> m_route;
    DesktopStatefulDialog *m_frame;
    QPointer<DesktopModalDialog> m_dialog;
    QWidget *m_fields = nullptr;
    QLabel *m_noRight = nullptr;
    DesktopBaseDataFormEditor *m_editor = nullptr;
    QLabel *m_failure = nullptr;
    // The error notice of the failure-text style, made anew for each text.
    QWidget *m_noticeSlot = nullptr;
    DesktopFormNotice *m_notice = nullptr;
    QString m_failureText;
    // The failure is a field's check that refused the draft before anything was sent.
    bool m_draftRefused = false;
    // Set only in the failure-text style, from the start of a save to its end; the notice style
    // goes by the controller's `isMutating` alone.
    bool m_saving = false;
    // True while the discard question is open, so that a second cancel does not put another
    // question on top of it.
    bool m_confirming = false;
    QPointer<DesktopModalRoute> m_confirmation;
};

BaseDataFormView::BaseDataFormView(DesktopBaseDataFormDialogSpec spec, DesktopModalRoute *route,
                                   DesktopStatefulDialog *frame)
    : QObject(frame)
    , m_spec(std::move(spec))
    , m_route(route)
    , m_frame(frame)
    , m_dialog(frame->dialog())
{
    m_fields = frame->states()->body();
    frame->states()->setObjectName(m_spec.objectName + QStringLiteral("-content"));
    DesktopStateView *state = frame->stateView();
    state->setObjectName(m_spec.objectName + QStringLiteral("-state"));
    state->setMinimumHeight(160);

    auto *fields = new QVBoxLayout(m_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    m_noRight = createDesktopBaseDataErrorLine(m_spec.objectName + QStringLiteral("-no-right"), m_fields);
    fields->addWidget(m_noRight);
    // Without an editor the form never counts as filled, and "确定" stays disabled.
    m_editor = m_spec.editor ? m_spec.editor() : nullptr;
    if (m_editor) {
        m_editor->setParent(m_fields);
        fields->addWidget(m_editor);
        connect(m_editor, &DesktopBaseDataFormEditor::edited, this, [this] {
            // A field's refusal goes once the fields change: the next "确定" checks them again.
            if (m_draftRefused) {
                m_draftRefused = false;
                m_failureText.clear();
            }
            sync();
        });
    }
    m_failure = createDesktopBaseDataErrorLine(m_spec.objectName + QStringLiteral("-failure"), m_fields);
    // The red line is used for failures in the notice style alone; the other style puts a notice
    // into the slot below, so nothing is reserved for the line there.
    if (!failsWithText()) {
        reserveDesktopErrorLine(m_failure);
    }
    fields->addWidget(m_failure);
    m_noticeSlot = new QWidget(m_fields);
    auto *slot = new QVBoxLayout(m_noticeSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    m_noticeSlot->hide();
    fields->addWidget(m_noticeSlot);

    DesktopModalDialog *dialog = m_dialog;
    dialog->setObjectName(m_spec.objectName);
    dialog->setDialogWidth(m_spec.width);
    dialog->setTone(DesktopModalActionTone::Primary);
    dialog->setConfirmLabel(DesktopBaseDataFormTexts::confirm);
    dialog->setConfirmFirst(m_spec.confirmFirst);
    QPointer<BaseDataFormView> self(this);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on by itself.
    // The guarded pointer covers a press that arrives after the view is gone.
    dialog->setOnConfirm([self] {
        if (self) {
            runSave(self);
        }
    });
    dialog->setOnCancel([self] {
        if (self) {
            runCancel(self);
        }
    });
    if (m_spec.controller) {
        connect(m_spec.controller, &ChangeNotifier::changed, this, &BaseDataFormView::sync);
    }
    if (m_spec.permissions) {
        connect(m_spec.permissions, &ChangeNotifier::changed, this, &BaseDataFormView::sync);
    }
    // The first pass fills the editor at once if the controller already has its form, and
    // otherwise shows the loading or the error view.
    sync();
}

BaseDataFormView::~BaseDataFormView()
{
    // The question stands in the window's overlay, not in this dialog.
    QPointer<DesktopModalRoute> confirmation = m_confirmation;
    // The route is closed from the event loop, not from inside this destructor. The lambda holds
    // its own guarded copy because the member is gone by then, and the route as the timer's
    // context drops the call if the route is deleted first.
    if (confirmation && confirmation->isOpen()) {
        QTimer::singleShot(0, confirmation, [confirmation] {
            if (confirmation) {
                confirmation->close();
            }
        });
    }
}

// Can be called at any time and repeatedly: it keeps no state of its own, but pushes the present
// state into the frame, the error lines, the editor and the buttons. Code that changes `m_saving`
// or `m_failureText` has to call it for the change to be seen, unless the dialog closes next.
void BaseDataFormView::sync()
{
    DesktopBaseDataControllerBase *controller = m_spec.controller;
    if (!controller || !m_dialog) {
        return;
    }
    // Comes before `filled` is read, so that a form that has just arrived is shown in the same
    // pass. Once filled, the editor is not filled again, and later notifications leave the typed
    // values alone.
    if (m_editor && !m_editor->isFilled() && controller->hasForm()) {
        m_editor->fill();
    }
    const bool filled = m_editor && m_editor->isFilled();
    const std::optional<QString> &error = controller->formError();
    // Fields not filled yet wait as a load does.
    const bool loading = controller->isFormLoading() || (!error && !filled);
    // The retry can be pressed long after this pass, so it goes through a guarded pointer and does
    // nothing if the page gave no `retry`.
    QPointer<BaseDataFormView> self(this);
    m_frame->showState(
        loading, error,
        [self] {
            if (self && self->m_spec.retry) {
                self->m_spec.retry();
            }
        },
        m_spec.loadingText);
    setDesktopBaseDataErrorLine(m_noRight, failsWithText() || allowed() ? QString() : noSaveRight());
    showFailure();
    if (m_editor) {
        // Fields lock during a save or another change of the controller. A lost right locks them
        // in the notice style only.
        m_editor->setEditable(canSave());
    }
    m_dialog->setBusy(mutating());
    // `filled` stands before the call on the editor because it is false without one. The form's
    // own loading and error are asked too: an editor filled earlier stays filled while the form is
    // read again.
    m_dialog->setConfirmEnabled(canSave() && filled && m_editor->canConfirm() &&
                                !controller->isFormLoading() && !controller->formError());
}

void BaseDataFormView::showFailure()
{
    if (!failsWithText()) {
        setDesktopBaseDataErrorLine(m_failure, m_failureText);
        return;
    }
    // The shown text is read back from a property of the notice. `sync` runs often, and an
    // unchanged text keeps the present notice instead of building a new one.
    const QString shown = m_notice ? m_notice->property("desktopNoticeText").toString() : QString();
    if (m_notice && shown == m_failureText) {
        return;
    }
    // Deleting the widget also takes it out of the slot's layout; with no notice yet this deletes
    // null, which does nothing.
    delete m_notice;
    m_notice = nullptr;
    if (!m_failureText.isEmpty()) {
        m_notice = new DesktopFormNotice(m_failureText, true, m_noticeSlot);
        m_notice->setObjectName(m_spec.objectName + QStringLiteral("-failure"));
        m_notice->setProperty("desktopNoticeText", m_failureText);
        m_noticeSlot->layout()->addWidget(m_notice);
    }
    // An empty text leaves no notice, and the slot is hidden with it.
    m_noticeSlot->setVisible(m_notice != nullptr);
}

QCoro::Task<void> BaseDataFormView::runSave(QPointer<BaseDataFormView> self)
{
    // Asked again although the button follows the same conditions: the rights or the controller
    // may have changed since the last `sync`.
    if (!self->canSave() || !self->m_editor || !self->m_editor->isFilled() || !self->m_editor->canConfirm()) {
        co_return;
    }
    // The old failure goes before the new attempt, so the `sync` below takes it off the screen
    // while the save runs.
    self->m_failureText.clear();
    self->m_draftRefused = false;
    const bool textForm = self->failsWithText();
    std::exception_ptr failure;
    // The lost right becomes an ordinary failure without calling the editor, and so takes the same
    // way to the screen as a save that failed.
    if (textForm && !self->allowed()) {
        failure = std::make_exception_ptr(StateError(self->noSaveRight()));
    } else {
        self->m_saving = textForm;
        self->sync();
        try {
            // The call itself is inside the `try`: a draft that throws before any task exists and
            // a task that fails later both end in `failure`.
            QCoro::Task<void> saving = self->m_editor->save();
            co_await std::move(saving);
        } catch (...) {
            failure = std::current_exception();
        }
        // The dialog may have been deleted during the save; then there is nobody left to tell and
        // no member may be touched.
        if (!self) {
            co_return;
        }
        self->m_saving = false;
    }
    if (failure) {
        // What the user typed stays; the reason stands under the fields.
        self->m_failureText =
            textForm || self->m_spec.failuresAsText ? failureListText(failure) : failureFormMessage(failure);
        try {
            // An exception pointer shows its type only when thrown again. An `ArgumentError` marks
            // the draft as refused, so the next edit clears its text; another failure stays until
            // the next "确定".
            std::rethrow_exception(failure);
        } catch (const ArgumentError &) {
            self->m_draftRefused = true;
        } catch (...) {
        }
        // Shows the failure and unlocks the fields again, since `m_saving` is back to false.
        self->sync();
        co_return;
    }
    // The save may have outlived the route even though the view is still there, so the route is
    // checked by itself.
    if (self->m_route) {
        self->m_route->closeWith(true);
    }
}

QCoro::Task<void> BaseDataFormView::runCancel(QPointer<BaseDataFormView> self)
{
    // A cancel during a save is dropped, not kept for later.
    if (self->mutating() || self->m_confirming) {
        co_return;
    }
    // A form that is still loading, failed to load or holds its baseline values skips the question
    // and closes right away.
    if (self->m_editor && self->m_editor->isFilled() && self->m_editor->isDirty()) {
        self->m_confirming = true;
        QPointer<BaseDataFormView> owner = self;
        const bool asForm = self->failsWithText();
        const QString title = self->m_spec.discardTitle.isEmpty() ? DesktopBaseDataFormTexts::discardTitle
                                                                  : self->m_spec.discardTitle;
        const QString message = self->m_spec.discardMessage.isEmpty()
                                    ? DesktopBaseDataFormTexts::discardMessage
                                    : self->m_spec.discardMessage;
        // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
        const DesktopModalStack::Builder builder = [owner, asForm, title,
                                                    message](DesktopModalRoute *route) -> QWidget * {
            auto *question = new DesktopModalDialog(title, asForm ? DesktopModalPresentation::Form
                                                                  : DesktopModalPresentation::Confirmation);
            question->setObjectName(QStringLiteral("desktop-base-data-discard-dialog"));
            question->setMessage(message);
            question->setConfirmLabel(DesktopBaseDataFormTexts::discardConfirm);
            question->setTone(asForm ? DesktopModalActionTone::Primary : DesktopModalActionTone::Danger);
            question->setDialogWidth(asForm ? 480 : 420);
            question->answerRouteWithBool(route);
            if (owner) {
                // Remembered so that the destructor can close a question that outlives the form.
                owner->m_confirmation = route;
                // The form hears cancel again as soon as the question is gone.
                QObject::connect(route, &DesktopModalRoute::closed, owner, [owner] {
                    if (owner) {
                        owner->m_confirming = false;
                    }
                });
            }
            return question;
        };
        QCoro::Task<std::optional<bool>> asked = showDesktopModalDialog<bool>(self->m_dialog, builder);
        const std::optional<bool> answer = co_await std::move(asked);
        if (!self) {
            co_return;
        }
        self->m_confirming = false;
        self->m_confirmation = nullptr;
        // A question closed without an answer comes back empty and counts as "keep editing", just
        // like an answer of false.
        if (!answer.value_or(false)) {
            co_return;
        }
    }
    // A change may have started while the question was open, so `mutating` is asked a second time
    // before the form closes.
    if (self && self->m_route && !self->mutating()) {
        self->m_route->closeWith(false);
    }
}

} // namespace

QLabel *createDesktopBaseDataErrorLine(const QString &objectName, QWidget *parent)
{
    return createDesktopErrorLine(objectName, parent);
}

void setDesktopBaseDataErrorLine(QLabel *line, const QString &text)
{
    setDesktopErrorLine(line, text);
}

DesktopBaseDataFormEditor::DesktopBaseDataFormEditor(QWidget *parent)
    : QWidget(parent)
{}

DesktopBaseDataFormEditor::~DesktopBaseDataFormEditor() = default;

// The default suits an editor with no required field; one that needs a value overrides it and
// emits `edited` when its answer may change.
bool DesktopBaseDataFormEditor::canConfirm() const
{
    return true;
}

QCoro::Task<bool> showDesktopBaseDataFormDialog(QWidget *context, DesktopBaseDataFormDialogSpec spec)
{
    // The builder can be copied and called after this line, so it shares the spec through a
    // pointer; the view then gets its own copy.
    auto kept = std::make_shared<DesktopBaseDataFormDialogSpec>(std::move(spec));
    // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
    const DesktopModalStack::Builder builder = [kept](DesktopModalRoute *route) -> QWidget * {
        // The loading view is as tall as itself, not as the fields that replace it.
        auto *frame = new DesktopStatefulDialog(kept->title, new QWidget, DesktopStateSizing::shown);
        // Not stored anywhere: the view makes the frame its parent and is deleted with it.
        new BaseDataFormView(*kept, route, frame);
        // Comes after the view exists, so a page that closes the route at once meets a complete
        // dialog.
        if (kept->opened) {
            kept->opened(route);
        }
        return frame;
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(context, builder);
    const std::optional<bool> saved = co_await std::move(shown);
    // A dialog closed without an answer counts as not saved.
    co_return saved.value_or(false);
}
