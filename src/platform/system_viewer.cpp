#include "core/files/desktop_system_viewer.h"

#include <QCoro/QCoroTimer>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#ifdef Q_OS_WIN
#include "platform/system_viewer_windows.h"
#endif

#include <chrono>
#include <memory>
#include <optional>

namespace {

// How long a started viewer may take to give up; one still running then is the viewer itself.
constexpr std::chrono::milliseconds givesUpWithin(4000);
constexpr std::chrono::milliseconds lookEvery(100);

// One start of the system's viewer for a file.
class ViewerLaunch
{
public:
    virtual ~ViewerLaunch() = default;
    // None while it runs; true once it ended having handed the file on, false when it gave up.
    virtual std::optional<bool> ended() = 0;
};

// A launch that was decided when it started.
class DecidedLaunch final : public ViewerLaunch
{
public:
    explicit DecidedLaunch(bool opened)
        : m_opened(opened)
    {}
    std::optional<bool> ended() override { return m_opened; }

private:
    bool m_opened;
};

#ifdef Q_OS_WIN

// The shell's "open": wine and a broken association start a helper that ends at once with a failure.
class ShellLaunch final : public ViewerLaunch
{
public:
    explicit ShellLaunch(void *process)
        : m_process(process)
    {}
    ~ShellLaunch() override { SystemViewerWindows::release(m_process); }
    std::optional<bool> ended() override
    {
        if (!m_process) {
            return true;
        }
        const long long code = SystemViewerWindows::exitCodeOf(m_process);
        return code < 0 ? std::nullopt : std::optional<bool>(code == 0);
    }

private:
    void *m_process;
};

std::unique_ptr<ViewerLaunch> startViewer(const QString &path)
{
    void *process = nullptr;
    if (!SystemViewerWindows::start(QDir::toNativeSeparators(path).toStdWString(), &process)) {
        return nullptr;
    }
    return std::make_unique<ShellLaunch>(process);
}

#else

// xdg-open tells by its exit status whether anything took the file (4: no application for it); a
// viewer it runs in the foreground outlives the wait and is left running.
class OpenerLaunch final : public ViewerLaunch
{
public:
    OpenerLaunch(const QString &opener, const QString &path)
        : m_process(new QProcess(QCoreApplication::instance()))
    {
        m_process->setProgram(opener);
        m_process->setArguments({path});
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
        m_process->start();
    }
    ~OpenerLaunch() override
    {
        if (!m_process) {
            return;
        }
        if (m_process->state() == QProcess::NotRunning) {
            m_process->deleteLater();
        } else {
            QObject::connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
        }
    }
    std::optional<bool> ended() override
    {
        if (!m_process) {
            return false;
        }
        if (m_process->state() != QProcess::NotRunning) {
            return std::nullopt;
        }
        return m_process->error() != QProcess::FailedToStart &&
               m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    }

private:
    QPointer<QProcess> m_process;
};

std::unique_ptr<ViewerLaunch> startViewer(const QString &path)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Qt's own search (a desktop's opener, a browser); it says only whether it started one.
        const bool started = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return started ? std::make_unique<DecidedLaunch>(true) : nullptr;
    }
    return std::make_unique<OpenerLaunch>(opener, path);
}

#endif

QCoro::Task<bool> openInSystemViewer(QString path)
{
    std::unique_ptr<ViewerLaunch> launch = startViewer(path);
    if (!launch) {
        co_return false;
    }
    for (std::chrono::milliseconds waited(0); waited < givesUpWithin; waited += lookEvery) {
        if (const std::optional<bool> opened = launch->ended()) {
            co_return *opened;
        }
        co_await QCoro::sleepFor(lookEvery);
    }
    co_return true;
}

// Core names the viewer without knowing the system; loading this layer puts the native one there.
const bool systemViewerInstalled = [] {
    installSystemViewer([](QString path) { return openInSystemViewer(std::move(path)); });
    return true;
}();

} // namespace
