/*
 * Opens a modal dialog whose content follows callbacks in its spec. The builder puts an empty slot
 * into a frame and attaches a view object, which wires the buttons and listens to the spec's
 * sources. Whenever a source changes, the view asks the callbacks again and shows a message, the
 * loading state, a failure or a freshly built body. The opening coroutine finishes once the
 * awaited route call does.
 */
#include "kit/dialogs/desktop_records_dialog.h"

#include "core/change_notifier.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/dialogs/desktop_stateful_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// The dialog's state beside its widgets; deleted with the dialog.
class RecordsDialogView final : public QObject
{
public:
    RecordsDialogView(DesktopRecordsDialogSpec spec, DesktopModalRoute *route, DesktopStatefulDialog *frame,
                      QWidget *slot)
        : QObject(frame)
        , m_spec(std::move(spec))
        , m_route(route)
        , m_frame(frame)
        , m_slot(slot)
    {
        DesktopModalDialog *dialog = frame->dialog();
        dialog->setObjectName(m_spec.objectName);
        dialog->setDialogWidth(m_spec.width);
        dialog->cancelButton()->hide();
        if (m_spec.closeLabel.isEmpty()) {
            dialog->confirmButton()->hide();
        } else {
            dialog->setConfirmLabel(m_spec.closeLabel);
            dialog->confirmButton()->setObjectName(m_spec.objectName + QStringLiteral("-close"));
        }
        // The handlers hold a guarded pointer, so one that runs after the route is destroyed does
        // nothing.
        QPointer<DesktopModalRoute> guarded(route);
        const auto close = [guarded] {
            if (guarded) {
                guarded->close();
            }
        };
        dialog->setOnConfirm(close);
        dialog->setOnCancel(close);
        frame->states()->setObjectName(m_spec.objectName + QStringLiteral("-content"));
        frame->stateView()->setObjectName(m_spec.objectName + QStringLiteral("-state"));
        for (ChangeNotifier *source : std::as_const(m_spec.sources)) {
            if (source) {
                connect(source, &ChangeNotifier::changed, this, &RecordsDialogView::sync);
            }
        }
        // Fills the dialog before any source has changed; later runs come from the connections
        // above.
        sync();
    }

    // The first state that applies wins: with loading() true and a failure text present, loading
    // shows. An unset callback counts as not applying. The early returns leave an earlier body in
    // the slot; only reaching the end replaces it.
    void sync()
    {
        DesktopStateView *state = m_frame->stateView();
        if (const std::optional<QString> withheld = m_spec.withheld ? m_spec.withheld() : std::nullopt) {
            state->setMinimumHeight(m_spec.stateHeight);
            m_frame->states()->showMessage(*withheld);
            return;
        }
        if (m_spec.loading && m_spec.loading()) {
            state->setMinimumHeight(m_spec.stateHeight);
            m_frame->showLoading();
            return;
        }
        if (const std::optional<QString> failure = m_spec.failure ? m_spec.failure() : std::nullopt) {
            state->setMinimumHeight(m_spec.stateHeight);
            state->setRetryLabel(m_spec.retryLabel);
            m_frame->showFailure(*failure, m_spec.retry);
            return;
        }
        // The body is rebuilt on every pass that gets here, so anything kept only in its widgets
        // is lost. Deleting clears the QPointer, and a null body leaves the slot empty.
        delete m_body;
        m_body = m_spec.body ? m_spec.body() : nullptr;
        if (m_body) {
            m_slot->layout()->addWidget(m_body);
        }
        m_frame->showBody();
    }

private:
    DesktopRecordsDialogSpec m_spec;
    QPointer<DesktopModalRoute> m_route;
    DesktopStatefulDialog *m_frame;
    QWidget *m_slot;
    QPointer<QWidget> m_body;
};

} // namespace

QCoro::Task<void> showDesktopRecordsDialog(QWidget *context, DesktopRecordsDialogSpec spec)
{
    auto opened = spec.opened;
    const DesktopModalStack::Builder builder = [spec = std::move(spec), opened](DesktopModalRoute *route) {
        auto *slot = new QWidget;
        auto *layout = new QVBoxLayout(slot);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *frame = new DesktopStatefulDialog(spec.title, slot, DesktopStateSizing::shown);
        // Not leaked: the frame is its QObject parent. It keeps its own copy of the spec.
        new RecordsDialogView(spec, route, frame, slot);
        // Runs after the first sync, so the content is already chosen.
        if (opened) {
            opened(route);
        }
        return frame;
    };
    co_await openDesktopModalRoute(context, builder);
}
