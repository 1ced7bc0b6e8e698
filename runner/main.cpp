// The process: prepares it (on Windows the console and COM), creates the QApplication with the
// program name only, loads the application library from "data" beside the executable, lets it fill
// the one top-level window and runs the event loop until that window is closed.
#include "app_entry.h"
#include "application_library.h"
#include "host_window.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#ifdef Q_OS_WIN
#include "windows/windows_process.h"
#endif

#include <cstdio>
#include <string>
#include <vector>

namespace {
using Start = int (*)(const CorvaneAppContext *);
using Shutdown = void (*)();

// Returns the exit code: 0 after the window was closed, 1 when no window could be made.
int run(QApplication &application, const std::vector<std::string> &arguments)
{
    ApplicationLibrary library;
    if (!library.load()) {
        std::fprintf(stderr, "Cannot load the application library: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    const char *missing = nullptr;
    auto start = reinterpret_cast<Start>(library.resolve("corvane_app_start"));
    auto shutdown = reinterpret_cast<Shutdown>(library.resolve("corvane_app_shutdown"));
    if (!start) {
        missing = "corvane_app_start";
    } else if (!shutdown) {
        missing = "corvane_app_shutdown";
    }
    if (missing) {
        std::fprintf(stderr, "The application library has no entry point %s.\n", missing);
        return 1;
    }
    std::vector<const char *> texts;
    texts.reserve(arguments.size());
    for (const std::string &argument : arguments) {
        texts.push_back(argument.c_str());
    }
    // The window closes the event loop itself, so a dialog left open does not keep the process alive
    // and one closed while the window is hidden does not end it.
    application.setQuitOnLastWindowClosed(false);
    int result = 1;
    {
        QPointer<HostWindow> window(new HostWindow);
        const CorvaneAppContext context{corvaneAppContextVersion, window.data(),
                                        static_cast<int>(texts.size()), texts.data()};
        if (!start(&context)) {
            std::fprintf(stderr, "The application failed to start.\n");
        } else if (!window || !window->hasContent()) {
            std::fprintf(stderr, "The application gave no window.\n");
        } else {
            // Shown once the event loop has turned, so that its first frame holds the start-up screen.
            QTimer::singleShot(0, window.data(), &QWidget::show);
            result = application.exec();
        }
        delete window.data();
    }
    // The library's process-wide services hold QObjects: released after the window, while the
    // application still exists.
    shutdown();
    return result;
}
} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    runner_windows::searchLibrariesSafely();
    runner_windows::setUpConsole();
    runner_windows::keepRegularExpressionsOffTheJit();
    // Declared before the application, so the apartment is released after it.
    const runner_windows::ComApartment apartment;
    const std::vector<std::string> arguments = runner_windows::commandLineArguments();
#else
    const std::vector<std::string> arguments =
        argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
#endif
    // Qt sees the program name only: every user argument, a Qt option among them, is the application's.
    char programName[] = "corvane_erp_desktop";
    char *qtArguments[] = {argc > 0 && argv[0] ? argv[0] : programName, nullptr};
    int qtArgumentCount = 1;
    QApplication application(qtArgumentCount, qtArguments);
    return run(application, arguments);
}
