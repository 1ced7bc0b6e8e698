/*
 * Puts the main window into its starting state in one pass without suspending, throwing StateError
 * when there is no window.
 */
#include "platform/desktop_window_service.h"

#include "core/errors.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

QCoro::Task<void> DesktopWindowService::configure(QWidget *window)
{
    if (!window) {
        throw StateError(QStringLiteral("The main window does not exist."));
    }
    // Clears just these three state bits, so that the size and position set below apply to a
    // normal window.
    window->setWindowState(window->windowState() &
                           ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    window->resize(initialSize);
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen) {
        // The available area leaves out taskbars and docks. With 1920 by 1040 at (0, 0) the window
        // lands at (240, 70).
        const QRect area = screen->availableGeometry();
        // QRect::center() rounds down, which would put the window a pixel left of and above the centre.
        window->move(area.topLeft() + QPoint((area.width() - initialSize.width()) / 2,
                                             (area.height() - initialSize.height()) / 2));
    }
    window->setMinimumSize(minimumSize);
    window->setWindowTitle(QStringLiteral("Corvane"));
    window->show();
    window->raise();
    window->activateWindow();
    co_return;
}
