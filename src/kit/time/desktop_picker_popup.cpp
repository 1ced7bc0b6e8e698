/*
 * Covers a window with an invisible barrier, shows picker content in a frame on top, and lets a
 * coroutine wait for the outcome. The popup and its awaitable share one state object, so the
 * result outlives the popup. Finishing, or destroying the popup early, marks that state done and
 * queues the resumption of the waiter. Content is set after open, and whichever finish comes first
 * decides the result.
 */
#include "kit/time/desktop_picker_popup.h"

#include "kit/layout/desktop_scroll_content.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_shadow.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// Shared by the frame and its shadow so that their corners match.
constexpr qreal frameRadius = 10;

// The white rounded panel with a thin border; its content scrolls when the window is smaller.
class PickerFrame final : public QWidget
{
public:
    explicit PickerFrame(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("desktop-picker-frame"));
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(DesktopPalette::menuBorder, 1));
        painter.setBrush(DesktopPalette::white);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), frameRadius, frameRadius);
    }

    // Stops presses on the frame from reaching the barrier, which would close the popup.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

void resumeLater(const std::shared_ptr<DesktopPickerAwaitable::State> &state)
{
    // Queued so that the coroutine never runs inside finish or the destructor. The lambda keeps
    // the state alive after the popup is gone.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state] {
            if (state->waiter) {
                // The handle is cleared before resuming. If finish and a later await_suspend both
                // queue a call, only the first one resumes.
                std::exchange(state->waiter, {}).resume();
            }
        },
        Qt::QueuedConnection);
}

} // namespace

DesktopPickerAwaitable::DesktopPickerAwaitable(std::shared_ptr<State> state)
    : m_state(std::move(state))
{}

bool DesktopPickerAwaitable::await_ready() const noexcept
{
    return !m_state;
}

void DesktopPickerAwaitable::await_suspend(std::coroutine_handle<> waiter) noexcept
{
    m_state->waiter = waiter;
    // The popup may have finished before anyone waited; the waiter is stored first so that the
    // queued call finds it.
    if (m_state->done) {
        resumeLater(m_state);
    }
}

std::any DesktopPickerAwaitable::await_resume()
{
    // Moves the result out, so a state serves a single await.
    return m_state ? std::move(m_state->result) : std::any();
}

DesktopPickerPopup::DesktopPickerPopup(QWidget *window, const QString &barrierLabel)
    : QWidget(window)
    , m_previousFocus(QApplication::focusWidget())
    , m_state(std::make_shared<DesktopPickerAwaitable::State>())
{
    setObjectName(QStringLiteral("desktop-picker-barrier"));
    setAccessibleName(barrierLabel);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    window->installEventFilter(this);
    setGeometry(window->rect());
}

DesktopPickerPopup *DesktopPickerPopup::open(QWidget *place, const QString &barrierLabel)
{
    QWidget *window = place ? place->window() : nullptr;
    if (!window) {
        return nullptr;
    }
    auto *popup = new DesktopPickerPopup(window, barrierLabel);
    popup->show();
    popup->raise();
    return popup;
}

DesktopPickerPopup::~DesktopPickerPopup()
{
    // Reached without finish when, say, the window is destroyed; the waiter then resumes with an
    // empty result instead of hanging.
    if (!m_state->done) {
        m_state->done = true;
        resumeLater(m_state);
    }
}

void DesktopPickerPopup::setContent(QWidget *content, const QRect &frameRect, bool verticalScroll)
{
    auto *frame = new PickerFrame(this);
    m_frame = frame;
    new DesktopShadowCaster(frame, desktopPanelShadow(), frameRadius);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(frame);
    scroll->setObjectName(QStringLiteral("desktop-picker-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(verticalScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    layout->addWidget(scroll);
    m_content = content;
    // The scroll area doesn't resize its content, so the size is set here, and a smaller frame
    // scrolls.
    content->resize(content->sizeHint());
    setDesktopScrollContent(scroll, content);
    frame->setGeometry(frameRect);
    frame->show();
    frame->raise();
    content->setFocus(Qt::PopupFocusReason);
}

void DesktopPickerPopup::finish(std::any result)
{
    // Later calls are ignored, such as a second press before the deferred deletion runs.
    if (m_state->done) {
        return;
    }
    m_state->done = true;
    m_state->result = std::move(result);
    hide();
    // Runs after hide, which can move the focus by itself, and skips a widget that can't take the
    // focus any more.
    if (m_previousFocus && m_previousFocus->isVisible() && m_previousFocus->isEnabled() &&
        m_previousFocus->focusPolicy() != Qt::NoFocus) {
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    }
    resumeLater(m_state);
    // Deferred because finish is called from event handlers of the popup and its content.
    deleteLater();
}

DesktopPickerAwaitable DesktopPickerPopup::result() const
{
    return DesktopPickerAwaitable(m_state);
}

void DesktopPickerPopup::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    finish();
}

void DesktopPickerPopup::keyPressEvent(QKeyEvent *event)
{
    // All keys that arrive here stop here, so they don't reach the window below.
    event->accept();
    if (event->key() == Qt::Key_Escape) {
        finish();
    }
}

bool DesktopPickerPopup::event(QEvent *event)
{
    // Accepting the override makes Qt deliver Escape as a key press instead of triggering a
    // shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool DesktopPickerPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // Only the barrier follows the window's size; the frame keeps the rectangle given to
        // setContent.
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}
