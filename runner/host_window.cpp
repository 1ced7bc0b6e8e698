#include "host_window.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>

#ifdef Q_OS_WIN
#include "windows/windows_process.h"

#include <QtCore/QMetaObject>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <windows.h>
#endif

namespace {
constexpr QPoint initialOrigin(10, 10);
constexpr QSize initialSize(1280, 720);

#ifdef Q_OS_WIN
// Qt's window class looks for the icon IDI_ICON1; the executable's icon is group 101.
QIcon executableIcon()
{
    QIcon icon;
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 128, 256}) {
        auto handle = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101),
                                                    IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (handle) {
            icon.addPixmap(QPixmap::fromImage(QImage::fromHICON(handle)));
            DestroyIcon(handle);
        }
    }
    return icon;
}
#endif
} // namespace

HostWindow::HostWindow()
{
    setWindowTitle(QStringLiteral("Corvane"));
    setGeometry(QRect(initialOrigin, initialSize));
#ifdef Q_OS_WIN
    setWindowIcon(executableIcon());
    // The native window exists from here on, so its title bar follows the app mode from the first show.
    runner_windows::applyTitleBarTheme(reinterpret_cast<void *>(winId()));
#endif
}

bool HostWindow::hasContent() const
{
    return findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        QCoreApplication::quit();
    }
}

#ifdef Q_OS_WIN
bool HostWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (eventType == "windows_generic_MSG" && runner_windows::isAppThemeMessage(message)) {
        // Queued: the new mode is read once the system has finished announcing it.
        QMetaObject::invokeMethod(
            this, [this] { runner_windows::applyTitleBarTheme(reinterpret_cast<void *>(winId())); },
            Qt::QueuedConnection);
    }
    return QWidget::nativeEvent(eventType, message, result);
}
#endif
