#include "kit/dialogs/desktop_modal_stack.h"

#include "kit/feedback/desktop_toast.h"
#include "kit/style/desktop_palette.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int windowInset = 24;
// A dialog that grows or shrinks by no more than this at once (a notice coming or going, a line of
// error text, a line added), or any change once the user has pressed or typed in it, keeps its bottom
// edge instead of moving to the centre again; a bigger change at once before that (the form filled in
// after its load) centres it anew.
constexpr int keptEdgeReach = 160;

// One dialog's barrier and the dialog centred on it, clamped into the window less 24 at the sides and
// the bottom and less the toasts' clearance at the top.
class ModalLayer final : public QWidget
{
public:
    explicit ModalLayer(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("desktop-modal-barrier"));
        setFocusPolicy(Qt::ClickFocus);
        setAttribute(Qt::WA_NoMousePropagation);
        // Presses and keys reach the dialog's controls, not the layer: they are seen on their way.
        qApp->installEventFilter(this);
    }

    void setRoute(DesktopModalRoute *route) { m_route = route; }

    void setContent(QWidget *content)
    {
        m_content = content;
        content->setParent(this);
        // A content whose own layout changed (a notice, rows) is placed again at its new height.
        content->installEventFilter(this);
        placeContent();
    }

    void placeContent()
    {
        if (!m_content) {
            return;
        }
        // A toast raised while the dialog is open (its own refusal, say) rests above the dialog's
        // title and close control instead of over them.
        const int topInset = qMax(windowInset, DesktopToast::clearance(this));
        const int maxWidth = qMax(0, width() - windowInset * 2);
        const int maxHeight = qMax(0, height() - topInset - windowInset);
        const QSize hint = m_content->sizeHint();
        const int contentWidth = std::min({hint.width(), m_content->maximumWidth(), maxWidth});
        const int wanted =
            m_content->hasHeightForWidth() ? m_content->heightForWidth(contentWidth) : hint.height();
        int contentHeight = qMin(qMax(wanted, 0), maxHeight);
        int top = qMax(topInset, (height() - contentHeight) / 2);
        // Under the user's eyes the buttons stay where they stand: while the window keeps its size, the
        // dialog keeps its bottom edge (where its action row is) and grows or shrinks upwards. Once its
        // top reaches the window's, a dialog the user has pressed or typed in scrolls its body instead of
        // moving down (one not yet used may still grow down), so a notice or a line coming and going never
        // moves the button just pressed or about to be pressed.
        if (m_placed && size() == m_placedIn &&
            (m_touched || std::abs(contentHeight - m_placedHeight) <= keptEdgeReach)) {
            const int bottom = qMin(m_placedBottom, height() - windowInset);
            if (m_touched) {
                contentHeight = qMax(0, qMin(contentHeight, bottom - topInset));
            }
            top = qMax(topInset, bottom - contentHeight);
        }
        m_placed = true;
        m_placedIn = size();
        m_placedBottom = top + contentHeight;
        m_placedHeight = contentHeight;
        m_content->setGeometry((width() - contentWidth) / 2, top, contentWidth, contentHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DesktopPalette::barrier);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::LayoutRequest && watched == m_content) {
            placeContent();
            return false;
        }
        if (!m_touched && (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) && m_content &&
            watched->isWidgetType() && m_content->isAncestorOf(static_cast<QWidget *>(watched))) {
            m_touched = true;
            // Only the first press matters: the rest of the application's events need not pass here.
            qApp->removeEventFilter(this);
        }
        return false;
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        placeContent();
    }

    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A dismissible dialog closes on a press beside it; presses inside it that no control took
            // reach here too and do nothing.
            if (m_route && m_route->closesOnOutsideClick() && m_route->isOpen() &&
                (!m_content ||
                 !m_content->geometry().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))) {
                event->accept();
                QPointer<DesktopModalRoute> route = m_route;
                route->close();
                return true;
            }
            event->accept();
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // A click on the barrier does nothing, and nothing under it is reached.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Keys the dialog did not take stop here instead of reaching the page below.
            event->accept();
            return true;
        case QEvent::LayoutRequest:
            placeContent();
            return true;
        default:
            return QWidget::event(event);
        }
    }

    // Tab and Shift+Tab stay among the dialog's own controls.
    bool focusNextPrevChild(bool next) override
    {
        QWidget *start = QApplication::focusWidget();
        if (!start || !isAncestorOf(start)) {
            start = this;
        }
        QWidget *candidate = start;
        for (int guard = 0; guard < 10000; ++guard) {
            candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
            if (!candidate || candidate == start) {
                break;
            }
            if (isAncestorOf(candidate) && candidate->isVisible() && candidate->isEnabled() &&
                (candidate->focusPolicy() & Qt::TabFocus) && !candidate->focusProxy()) {
                candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        return true;
    }

private:
    QPointer<QWidget> m_content;
    QPointer<DesktopModalRoute> m_route;
    // Where the dialog was last placed: in a window of this size, down to this bottom, this high.
    bool m_placed = false;
    QSize m_placedIn;
    int m_placedBottom = 0;
    int m_placedHeight = 0;
    // The user has pressed or typed in the dialog: from then on it never re-centres.
    bool m_touched = false;
};

} // namespace

DesktopModalRoute::DesktopModalRoute(DesktopModalStack *stack, QWidget *layer, QWidget *content)
    : QObject(stack)
    , m_stack(stack)
    , m_layer(layer)
    , m_content(content)
    , m_previousFocus(QApplication::focusWidget())
    , m_state(std::make_shared<State>())
{}

DesktopModalRoute::~DesktopModalRoute()
{
    // A route that dies open (its window went away) still lets its caller go on, without a result.
    if (!m_state->done) {
        m_state->done = true;
        if (m_state->waiter) {
            std::shared_ptr<State> state = m_state;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [state] {
                    if (state->waiter) {
                        std::exchange(state->waiter, {}).resume();
                    }
                },
                Qt::QueuedConnection);
        }
    }
}

void DesktopModalRoute::close()
{
    finish({});
}

void DesktopModalRoute::closeWith(std::any result)
{
    finish(std::move(result));
}

void DesktopModalRoute::finish(std::any result)
{
    if (m_state->done) {
        return;
    }
    m_state->done = true;
    m_state->result = std::move(result);
    if (m_stack) {
        m_stack->remove(this);
    }
    if (m_layer) {
        m_layer->hide();
        m_layer->deleteLater();
    }
    // The focus goes back where it was, when that control is still there and can take it.
    if (m_previousFocus && m_previousFocus->isVisible() && m_previousFocus->isEnabled() &&
        m_previousFocus->focusPolicy() != Qt::NoFocus) {
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    }
    emit closed();
    std::shared_ptr<State> state = m_state;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state] {
            if (state->waiter) {
                std::exchange(state->waiter, {}).resume();
            }
        },
        Qt::QueuedConnection);
    deleteLater();
}

DesktopModalAwaitable::DesktopModalAwaitable(std::shared_ptr<DesktopModalRoute::State> state)
    : m_state(std::move(state))
{}

bool DesktopModalAwaitable::await_ready() const noexcept
{
    return !m_state || (m_state->done && !m_state->waiter);
}

void DesktopModalAwaitable::await_suspend(std::coroutine_handle<> waiter) noexcept
{
    m_state->waiter = waiter;
    if (m_state->done) {
        // Closed before the caller awaited: resume on the next turn all the same.
        std::shared_ptr<DesktopModalRoute::State> state = m_state;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state] {
                if (state->waiter) {
                    std::exchange(state->waiter, {}).resume();
                }
            },
            Qt::QueuedConnection);
    }
}

std::any DesktopModalAwaitable::await_resume()
{
    return m_state ? std::move(m_state->result) : std::any();
}

DesktopModalStack::DesktopModalStack(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("desktop-modal-stack"));
    setAttribute(Qt::WA_NoSystemBackground);
    window->installEventFilter(this);
    followWindow();
    hide();
}

DesktopModalStack *DesktopModalStack::existingFor(const QWidget *place)
{
    if (!place) {
        return nullptr;
    }
    const QWidget *window = place->window();
    return window->findChild<DesktopModalStack *>(QString(), Qt::FindDirectChildrenOnly);
}

DesktopModalStack *DesktopModalStack::forWindow(QWidget *place)
{
    if (!place) {
        return nullptr;
    }
    if (DesktopModalStack *stack = existingFor(place)) {
        return stack;
    }
    return new DesktopModalStack(place->window());
}

bool DesktopModalStack::isInTopmostRoute(const QWidget *place)
{
    const DesktopModalStack *stack = existingFor(place);
    const DesktopModalRoute *top = stack ? stack->topRoute() : nullptr;
    if (!top) {
        return true;
    }
    return top->layer() && top->layer()->isAncestorOf(place);
}

DesktopModalRoute *DesktopModalStack::push(const Builder &builder)
{
    auto *layer = new ModalLayer(this);
    layer->setGeometry(rect());
    auto *route = new DesktopModalRoute(this, layer, nullptr);
    layer->setRoute(route);
    m_routes.append(route);
    QWidget *content = builder(route);
    route->m_content = content;
    if (content) {
        layer->setContent(content);
    }
    followWindow();
    show();
    raise();
    layer->show();
    layer->raise();
    // Toasts and announcements stay above every dialog.
    raiseDesktopAboveDialogs(parentWidget());
    if (content) {
        content->setFocus(Qt::PopupFocusReason);
    } else {
        layer->setFocus(Qt::PopupFocusReason);
    }
    return route;
}

QList<DesktopModalRoute *> DesktopModalStack::routes() const
{
    QList<DesktopModalRoute *> open;
    for (const QPointer<DesktopModalRoute> &route : m_routes) {
        if (route && route->isOpen()) {
            open.append(route);
        }
    }
    return open;
}

DesktopModalRoute *DesktopModalStack::topRoute() const
{
    const QList<DesktopModalRoute *> open = routes();
    return open.isEmpty() ? nullptr : open.last();
}

DesktopModalRoute *DesktopModalStack::routeOf(const QWidget *widget) const
{
    for (const QPointer<DesktopModalRoute> &route : m_routes) {
        if (route && route->layer() && (route->layer() == widget || route->layer()->isAncestorOf(widget))) {
            return route;
        }
    }
    return nullptr;
}

void DesktopModalStack::remove(DesktopModalRoute *route)
{
    m_routes.removeAll(route);
    m_routes.removeAll(nullptr);
    if (routes().isEmpty()) {
        hide();
    }
}

void DesktopModalStack::followWindow()
{
    if (QWidget *window = parentWidget()) {
        setGeometry(window->rect());
        for (QWidget *layer :
             findChildren<QWidget *>(QStringLiteral("desktop-modal-barrier"), Qt::FindDirectChildrenOnly)) {
            layer->setGeometry(rect());
        }
    }
}

bool DesktopModalStack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        followWindow();
    }
    return QWidget::eventFilter(watched, event);
}

namespace {
const char *const aboveDialogsProperty = "desktopAboveDialogs";
} // namespace

void setDesktopAboveDialogs(QWidget *widget)
{
    widget->setProperty(aboveDialogsProperty, true);
}

void raiseDesktopAboveDialogs(QWidget *window)
{
    if (!window) {
        return;
    }
    for (QWidget *child : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->property(aboveDialogsProperty).toBool()) {
            child->raise();
        }
    }
}

DesktopModalAwaitable openDesktopModalRoute(QWidget *context, const DesktopModalStack::Builder &builder)
{
    DesktopModalStack *stack = DesktopModalStack::forWindow(context);
    if (!stack) {
        return DesktopModalAwaitable(nullptr);
    }
    DesktopModalRoute *route = stack->push(builder);
    return DesktopModalAwaitable(route->sharedState());
}
