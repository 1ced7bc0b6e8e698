/*
 * Two wrapper widgets each turn one key into a callback. A key first arrives as ShortcutOverride;
 * accepting it makes Qt deliver an ordinary key press instead of firing a shortcut, and
 * keyPressEvent then runs the action. Both rely on focus being on or inside the wrapper, so the
 * first show claims it.
 */
#include "kit/dialogs/desktop_shortcut_scope.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace {

void wrap(QWidget *scope, QWidget *child)
{
    auto *layout = new QVBoxLayout(scope);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) {
        layout->addWidget(child);
    }
    // The wrapper must accept focus, or a click on its empty parts would leave it without key
    // events.
    scope->setFocusPolicy(Qt::ClickFocus);
}

// The flag is set before the timer runs, so later shows do not take the focus again. The zero
// timer waits for the event loop, which lets a child that claims focus during the show keep it.
void takeFocusOnce(QWidget *scope, bool &taken)
{
    if (taken) {
        return;
    }
    taken = true;
    QPointer<QWidget> guard(scope);
    QTimer::singleShot(0, scope, [guard] {
        if (guard && guard->isVisible() && !guard->isAncestorOf(QApplication::focusWidget())) {
            guard->setFocus(Qt::OtherFocusReason);
        }
    });
}

} // namespace

DesktopShortcutScope::DesktopShortcutScope(QWidget *child, std::function<void()> onEscape, QWidget *parent)
    : QWidget(parent)
    , m_onEscape(std::move(onEscape))
{
    setObjectName(QStringLiteral("desktop-shortcut-scope"));
    wrap(this, child);
}

void DesktopShortcutScope::setOnEscape(std::function<void()> onEscape)
{
    m_onEscape = std::move(onEscape);
}

bool DesktopShortcutScope::isEscape(const QKeyEvent *event)
{
    // Only these four modifiers are tested, so others, such as the keypad flag, do not prevent a
    // match.
    return event->key() == Qt::Key_Escape &&
           (event->modifiers() &
            (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) == Qt::NoModifier;
}

bool DesktopShortcutScope::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isEscape(static_cast<QKeyEvent *>(event))) {
        // Escape belongs to the scope, not to a window-wide shortcut.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Show) {
        takeFocusOnce(this, m_focusTaken);
    }
    return QWidget::event(event);
}

void DesktopShortcutScope::keyPressEvent(QKeyEvent *event)
{
    if (isEscape(event)) {
        event->accept();
        if (m_onEscape) {
            m_onEscape();
        }
        return;
    }
    // Other keys go to the base class, which ignores them so that they reach the parent.
    QWidget::keyPressEvent(event);
}

DesktopFindShortcut::DesktopFindShortcut(QWidget *child, std::function<void()> onFind, QWidget *parent)
    : QWidget(parent)
    , m_onFind(std::move(onFind))
{
    setObjectName(QStringLiteral("desktop-find-shortcut"));
    wrap(this, child);
}

bool DesktopFindShortcut::isFind(const QKeyEvent *event)
{
    // Qt reports Command on macOS as the control modifier, so this is Ctrl+F and Command+F alike.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->key() == Qt::Key_F && modifiers == Qt::ControlModifier;
}

bool DesktopFindShortcut::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isFind(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Show) {
        takeFocusOnce(this, m_focusTaken);
    }
    return QWidget::event(event);
}

void DesktopFindShortcut::keyPressEvent(QKeyEvent *event)
{
    if (isFind(event)) {
        event->accept();
        // The key is consumed even when no callback is set.
        if (m_onFind) {
            m_onFind();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}
