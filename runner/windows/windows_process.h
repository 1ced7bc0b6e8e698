#pragma once

// The process's Windows side, free of Qt so that it builds with the system's compiler alone: texts
// are std::wstring or UTF-8, a window handle is a void*. Built only on Windows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace runner_windows {

// Libraries the process loads from now on are looked for in the program's folder and the system's,
// never in the working directory or on PATH. The entry point's first step.
void searchLibrariesSafely();

// Attaches to the console of the parent process; without one, and only under a debugger, opens a
// console of its own for standard output and error. Runs before anything is written.
void setUpConsole();

// Keeps Qt's regular expressions off the PCRE JIT unless QT_ENABLE_REGEXP_JIT says otherwise: the
// JIT's stack is a thread_local of Qt Core whose destructor, in a mingw build, may run after its
// thread's storage is gone and crash the thread as it ends. Runs before Qt compiles a pattern.
void keepRegularExpressionsOffTheJit();

// The main thread's single-threaded COM apartment, for as long as the object lives.
class ComApartment final
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

private:
    bool m_initialised = false;
};

// The user's arguments as UTF-8, without the program path; an argument that cannot be converted is
// an empty text in its own place, and a command line that cannot be split gives none.
std::vector<std::string> commandLineArguments();

// The folder of the executable, without a trailing separator.
std::wstring executableFolder();

// Loads a library by its absolute path, searching its own folder and the system's for what it needs
// (never the working directory). Null on failure, with error set to the system's reason in UTF-8.
void *loadLibrary(const std::wstring &absolutePath, std::string &error);
void *resolveEntry(void *library, const char *name);

// "AppsUseLightTheme" of the current user, when it is there as a 32-bit number.
std::optional<std::uint32_t> readAppsUseLightTheme();
// Makes the window's title bar dark or light after the app mode; keeps it when the mode is unknown.
void applyTitleBarTheme(void *window);
// Whether a native message (a MSG) may mean that the app mode changed.
bool isAppThemeMessage(const void *message);

} // namespace runner_windows
