/*
 * Runs one load, edit and submit dialog in the modal stack. The builder makes a frame and attaches
 * a view object to it; the view starts the load from the event loop, builds the body over the
 * loaded value, and then answers the confirm and cancel buttons. Its flags say whether it is
 * loading, saving, dirty or asking about discarding, and sync() derives what the dialog shows from
 * them, so code that changes a flag calls sync() afterwards. Load and save are coroutines that
 * check on resuming whether the view still exists.
 */
#include "kit/dialogs/desktop_action_dialog.h"

#include "core/change_notifier.h"
#include "core/errors.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_stateful_dialog.h"
#include "kit/feedback/desktop_error_line.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// The dialog's state beside its widgets; deleted with the dialog.
class ActionDialogView final : public QObject
{
public:
    ActionDialogView(DesktopActionDialogSpec spec, DesktopModalRoute *route, DesktopStatefulDialog *frame);

    // Static, with the guarded pointer taken by value: the view can be deleted while the coroutine
    // is suspended, and the copy in the coroutine's frame is what lets it notice.
    static QCoro::Task<void> load(QPointer<ActionDialogView> self);
    static QCoro::Task<void> save(QPointer<ActionDialogView> self);
    void cancel();
    void sync();
    void revealError();

private:
    // A spec without the callback counts as not allowed: its loaded value is never stored and
    // nothing is submitted.
    bool allowed() const { return m_spec.allowed && m_spec.allowed(); }
    QString textOf(std::exception_ptr failure) const
    {
        return m_spec.failureText ? m_spec.failureText(failure) : failureListText(failure);
    }

    DesktopActionDialogSpec m_spec;
    QPointer<DesktopModalRoute> m_route;
    DesktopStatefulDialog *m_frame;
    QPointer<DesktopModalDialog> m_dialog;
    QWidget *m_bodySlot;
    QWidget *m_body = nullptr;
    QLabel *m_error;
    QLabel *m_discard;
    // The body builder receives a reference to this member, so edits made through it are what
    // `dirty`, `submit` and the step callbacks see.
    std::any m_value;
    bool m_loaded = false;
    QString m_errorText;
    // Starts true so that the sync in the constructor already asks for the loading state, before
    // the queued load has run.
    bool m_loading = true;
    bool m_saving = false;
    bool m_dirty = false;
    bool m_discarding = false;
    // Number of the newest load; a load whose own number is no longer this one drops its result.
    int m_loads = 0;
};

ActionDialogView::ActionDialogView(DesktopActionDialogSpec spec, DesktopModalRoute *route,
                                   DesktopStatefulDialog *frame)
    : QObject(frame)
    , m_spec(std::move(spec))
    , m_route(route)
    , m_frame(frame)
    , m_dialog(frame->dialog())
{
    QWidget *content = frame->states()->body();
    frame->states()->setObjectName(m_spec.objectName + QStringLiteral("-content"));
    DesktopStateView *state = frame->stateView();
    state->setObjectName(m_spec.objectName + QStringLiteral("-state"));
    state->setFixedHeight(180);
    // The discard question stands in the body's place, the form kept alive behind it.
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_bodySlot = new QWidget(content);
    auto *slot = new QVBoxLayout(m_bodySlot);
    slot->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bodySlot);
    m_error = createDesktopErrorLine(m_spec.objectName + QStringLiteral("-error"), content);
    layout->addWidget(m_error);
    m_discard = new QLabel(m_spec.discardMessage, content);
    m_discard->setObjectName(m_spec.objectName + QStringLiteral("-discard"));
    m_discard->setTextFormat(Qt::PlainText);
    m_discard->setFont(DesktopThemeFonts::font(14));
    layout->addWidget(m_discard);

    DesktopModalDialog *dialog = m_dialog;
    dialog->setObjectName(m_spec.objectName);
    dialog->setDialogWidth(m_spec.width);
    dialog->setConfirmFirst(m_spec.confirmFirst);
    // The handlers are stored in the dialog, not in the view, so they hold a guarded pointer and
    // do nothing once the view is gone.
    QPointer<ActionDialogView> self(this);
    dialog->setOnConfirm([self] {
        if (!self) {
            return;
        }
        // While the discard question stands, the same button means dropping the changes: it closes
        // the route and submits nothing.
        if (self->m_discarding) {
            if (self->m_route) {
                self->m_route->close();
            }
            return;
        }
        if (self->m_loaded && self->m_spec.advance && self->m_spec.advance(self->m_value)) {
            self->sync();
            return;
        }
        // A QCoro task starts at once and runs on when the returned object is dropped, so nothing
        // waits here; save() catches what `submit` throws.
        save(self);
    });
    dialog->setOnCancel([self] {
        if (self) {
            self->cancel();
        }
    });
    // Once the route closes, a load still running is ignored.
    connect(route, &DesktopModalRoute::closed, this, [this] { ++m_loads; });
    if (m_spec.refresh) {
        connect(m_spec.refresh, &ChangeNotifier::changed, this, &ActionDialogView::sync);
    }
    sync();
    // Queued, so the frame is complete and the `opened` callback has been called before the loader
    // starts.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            load(self);
        }
    });
}

// Runs the loader and builds the body from the first value that arrives. The number taken at the
// start guards the result: a first load is number 1, the route's closing raises the count to 2,
// and the load finds 1 != 2 when it resumes and stops.
QCoro::Task<void> ActionDialogView::load(QPointer<ActionDialogView> self)
{
    const int load = ++self->m_loads;
    self->m_loading = true;
    self->m_errorText.clear();
    self->sync();
    std::any value;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::any> loading = self->m_spec.loader();
        value = co_await std::move(loading);
    } catch (...) {
        // Kept until after the check below, so a failed load that is out of date is dropped just
        // like a successful one.
        failure = std::current_exception();
    }
    if (!self || load != self->m_loads) {
        co_return;
    }
    if (failure) {
        // A value that arrives when the action is no longer allowed is dropped; with no error text
        // set, sync() then shows the `unavailable` text. An already stored value is not replaced
        // either, since the body refers to it.
        self->m_errorText = self->textOf(failure);
    } else if (self->allowed() && !self->m_loaded) {
        self->m_value = std::move(value);
        self->m_loaded = true;
        QPointer<ActionDialogView> owner = self;
        self->m_body = self->m_spec.body(self->m_value, [owner] {
            if (owner) {
                // Without a `dirty` test the flag stays set even when the user types the old text
                // back.
                owner->m_dirty = owner->m_spec.dirty ? owner->m_spec.dirty(owner->m_value) : true;
                if (owner->m_spec.confirmable) {
                    owner->sync();
                }
            }
        });
        if (self->m_body) {
            self->m_body->setParent(self->m_bodySlot);
            self->m_bodySlot->layout()->addWidget(self->m_body);
        }
    }
    self->m_loading = false;
    self->sync();
}

// A second press while a submit runs ends here, because m_saving stays true until the first one
// has finished.
QCoro::Task<void> ActionDialogView::save(QPointer<ActionDialogView> self)
{
    if (self->m_saving || !self->m_loaded || !self->allowed()) {
        co_return;
    }
    self->m_saving = true;
    self->m_errorText.clear();
    self->sync();
    std::exception_ptr failure;
    try {
        // `submit` takes its argument by value, so m_value stays as it is for another attempt
        // after a failure.
        QCoro::Task<void> submitting = self->m_spec.submit(self->m_value);
        co_await std::move(submitting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    self->m_saving = false;
    if (failure) {
        // What was typed stays; the reason stands under the form.
        self->m_errorText = self->textOf(failure);
        self->sync();
        self->revealError();
        co_return;
    }
    self->m_dirty = false;
    if (self->m_route) {
        self->m_route->close();
    }
}

// A form taller than the dialog scrolls, and the reason under it would stand out of sight while the
// user looks at the button just pressed: once laid out, the body scrolls to show it.
void ActionDialogView::revealError()
{
    if (!m_dialog) {
        return;
    }
    QPointer<ActionDialogView> self(this);
    const auto reveal = [self] {
        // The reason may be gone again by the time this runs, for example when another save has
        // cleared it.
        if (self && self->m_dialog && self->m_error->isVisible()) {
            self->m_dialog->body()->ensureWidgetVisible(self->m_error);
        }
    };
    // The line that came makes the form taller only once its layouts have settled, which takes a
    // pass per level; the scroll range then changes. A reason already shown needs no new range.
    connect(m_dialog->body()->verticalScrollBar(), &QScrollBar::rangeChanged, this, reveal,
            Qt::SingleShotConnection);
    QTimer::singleShot(0, this, reveal);
}

// Serves the cancel button, the close control and Escape. The order decides the meaning: nothing
// during a save, back to the form from the discard question, then one step back, then the discard
// question if something changed, and only then closing.
void ActionDialogView::cancel()
{
    if (m_saving) {
        return;
    }
    if (m_discarding) {
        m_discarding = false;
        sync();
        return;
    }
    if (m_loaded && m_spec.back && m_spec.back(m_value)) {
        sync();
        return;
    }
    // Asked afresh because `advance` and `back` change the value without going through the
    // `changed` callback that sets the flag.
    if (m_spec.dirty && m_loaded) {
        m_dirty = m_spec.dirty(m_value);
    }
    if (m_dirty) {
        m_discarding = true;
        sync();
        return;
    }
    if (m_route) {
        m_route->close();
    }
}

// Recomputes everything shown from the flags and the value, so it may be called at any time and
// repeatedly.
void ActionDialogView::sync()
{
    if (!m_dialog) {
        return;
    }
    const bool fresh = m_loaded && !m_loading;
    // The discard question stands in the body, whatever else the dialog would show.
    const bool waiting = !fresh && !m_discarding;
    QPointer<ActionDialogView> self(this);
    // With no error text the state falls back to `unavailable`; once a value is loaded, or while
    // the discard question stands, it gets no error at all.
    m_frame->showState(
        waiting && m_loading,
        !waiting ? std::nullopt
                 : std::optional<QString>(m_errorText.isEmpty() ? DesktopActionDialogTexts::unavailable
                                                                : m_errorText),
        [self] {
            if (self) {
                load(self);
            }
        },
        DesktopActionDialogTexts::loading);
    // The form stays alive behind the discard question, so nothing typed is lost.
    m_bodySlot->setVisible(fresh && !m_discarding);
    if (m_body) {
        m_body->setEnabled(!m_saving && allowed());
    }
    // m_errorText serves both failures: a failed load appears in the state view above, a failed
    // submit in this line, which is filled only over a loaded form.
    setDesktopErrorLine(m_error, fresh && !m_discarding ? m_errorText : QString());
    m_discard->setVisible(m_discarding);
    m_dialog->setTitle(m_discarding ? m_spec.discardTitle : m_spec.title);
    // The discard question goes first, then `confirmTextOf`, which is asked only after loading
    // because m_value is empty before that, then the fixed text.
    m_dialog->setConfirmLabel(m_discarding                       ? m_spec.discardConfirm
                              : m_loaded && m_spec.confirmTextOf ? m_spec.confirmTextOf(m_value)
                                                                 : m_spec.confirmText);
    m_dialog->setDialogWidth(m_discarding && m_spec.discardWidth > 0 ? m_spec.discardWidth : m_spec.width);
    m_dialog->setTone(m_discarding || m_spec.danger ? DesktopModalActionTone::Danger
                                                    : DesktopModalActionTone::Primary);
    m_dialog->setBusy(m_saving);
    // The discard question can be confirmed even when the action is no longer allowed, since
    // confirming it only closes the dialog.
    m_dialog->setConfirmEnabled(m_discarding ||
                                (fresh && allowed() && (!m_spec.confirmable || m_spec.confirmable(m_value))));
}

} // namespace

QCoro::Task<void> showDesktopActionDialog(QWidget *context, DesktopActionDialogSpec spec)
{
    // Copies of the builder share this one spec; the view takes a copy of its own from it.
    auto kept = std::make_shared<DesktopActionDialogSpec>(std::move(spec));
    // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
    const DesktopModalStack::Builder builder = [kept](DesktopModalRoute *route) -> QWidget * {
        // The loading view is as tall as itself, not as the form that replaces it.
        auto *frame = new DesktopStatefulDialog(kept->title, new QWidget, DesktopStateSizing::shown);
        // The view makes the frame its QObject parent and is deleted with it, so the pointer need
        // not be kept.
        new ActionDialogView(*kept, route, frame);
        if (kept->opened) {
            kept->opened(route);
        }
        return frame;
    };
    co_await openDesktopModalRoute(context, builder);
}
