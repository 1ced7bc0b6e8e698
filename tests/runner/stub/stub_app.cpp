// A stand-in for the application library, loaded by a copy of the runner in the runner's tests. It
// writes what it sees to the file named by CORVANE_STUB_LOG and behaves as CORVANE_STUB_MODE says:
// "ok" fills the window and closes it soon after it is shown, "extra" also opens a second top-level
// window first, "fail" refuses to start, "empty" starts without filling the window.
#include "app_entry.h"

#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace {
void writeLog(const QString &line)
{
    QFile file(qEnvironmentVariable("CORVANE_STUB_LOG"));
    if (file.open(QIODevice::Append | QIODevice::Text)) {
        file.write(line.toUtf8() + '\n');
    }
}

// Reports at exit whether the library was unloaded while the application still existed.
struct UnloadProbe
{
    ~UnloadProbe()
    {
        writeLog(QStringLiteral("destructor application=%1").arg(QCoreApplication::instance() != nullptr));
    }
} unloadProbe;

QPointer<QWidget> hostWindow;

#ifndef STUB_WITHOUT_START
QString geometryText(const QWidget *window)
{
    const QRect r = window->geometry();
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool loopTurned = false;
// Records the first show of the host window and then closes it.
class ShowWatcher final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == hostWindow && !m_seen) {
            m_seen = true;
            writeLog(QStringLiteral("shown loop-turned=%1 visible-content=%2")
                         .arg(loopTurned)
                         .arg(hostWindow->findChild<QLabel *>() != nullptr));
            QTimer::singleShot(20, hostWindow.data(), [] { hostWindow->close(); });
        }
        return false;
    }

private:
    bool m_seen = false;
};
#endif
} // namespace

extern "C" {
#ifndef STUB_WITHOUT_START
Q_DECL_EXPORT int corvane_app_start(const CorvaneAppContext *context)
{
    const QString mode = qEnvironmentVariable("CORVANE_STUB_MODE");
    auto *window = static_cast<QWidget *>(context->hostWindow);
    hostWindow = window;
    writeLog(QStringLiteral("start version=%1 qt-arguments=%2 style-sheet=%3 right-to-left=%4")
                 .arg(context->version)
                 .arg(QCoreApplication::arguments().size())
                 .arg(qApp->styleSheet().isEmpty() ? QStringLiteral("none") : qApp->styleSheet())
                 .arg(QGuiApplication::isRightToLeft()));
    for (int i = 0; i < context->argumentCount; ++i) {
        writeLog(QStringLiteral("argument=") + QString::fromUtf8(context->arguments[i]));
    }
    writeLog(QStringLiteral("window title=%1 geometry=%2 visible=%3")
                 .arg(window->windowTitle(), geometryText(window))
                 .arg(window->isVisible()));
    window->installEventFilter(new ShowWatcher(window));
    QTimer::singleShot(0, [] { loopTurned = true; });
    if (mode == QLatin1String("fail")) {
        return 0;
    }
    if (mode == QLatin1String("empty")) {
        return 1;
    }
    new QLabel(QStringLiteral("start-up"), window);
    if (mode == QLatin1String("extra")) {
        auto *other = new QWidget;
        other->setWindowTitle(QStringLiteral("other"));
        other->show();
    }
    return 1;
}
#endif

Q_DECL_EXPORT void corvane_app_shutdown()
{
    writeLog(QStringLiteral("shutdown window-gone=%1 application=%2")
                 .arg(hostWindow.isNull())
                 .arg(QCoreApplication::instance() != nullptr));
}
}
