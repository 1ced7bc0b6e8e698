/*
 * Wraps the Windows calls the process needs at start-up and while its window lives: library search
 * and loading, console, COM, arguments and title bar. Decisions that need no system call, such as
 * converting texts or choosing dark or light, are left to the functions of windows_rules.h; this
 * code fetches their input and applies their answer. System texts pass through utf16() and leave
 * as UTF-8.
 */
#include "windows/windows_process.h"

#include "windows/windows_rules.h"

#include <windows.h>

#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace runner_windows {

namespace {
// Only the pointer type changes: nothing is copied, so the result lives no longer than the text.
const char16_t *utf16(const wchar_t *text)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide texts are UTF-16 on Windows");
    return reinterpret_cast<const char16_t *>(text);
}

std::string systemMessage(DWORD code)
{
    wchar_t *buffer = nullptr;
    // The system allocates the buffer and stores its address through the fifth argument, so it is
    // released with LocalFree. Ignoring inserts keeps "%1" in the text for messageNamingFile() to
    // fill.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::string text = length > 0 ? utf8FromUtf16(utf16(buffer)) : std::string();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(code) : text;
}

void reopenOnConsole(FILE *stream, int descriptor)
{
    FILE *reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0) {
        _dup2(_fileno(stdout), descriptor);
    }
}
} // namespace

void searchLibrariesSafely()
{
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

void keepRegularExpressionsOffTheJit()
{
    // A value already in the environment wins, whatever it is.
    if (std::getenv("QT_ENABLE_REGEXP_JIT") == nullptr) {
        _putenv_s("QT_ENABLE_REGEXP_JIT", "0");
    }
}

void setUpConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    if (!IsDebuggerPresent() || !AllocConsole()) {
        return;
    }
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
    std::cout.clear();
    std::cerr.clear();
}

ComApartment::ComApartment()
    : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{}

ComApartment::~ComApartment()
{
    // Only a successful CoInitializeEx may be balanced by CoUninitialize. That includes S_FALSE,
    // returned when the thread was already initialised.
    if (m_initialised) {
        CoUninitialize();
    }
}

std::vector<std::string> commandLineArguments()
{
    int count = 0;
    wchar_t **split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split) {
        return {};
    }
    std::vector<std::string> arguments =
        argumentsFromSplit(reinterpret_cast<const char16_t *const *>(split), count);
    // The array and its texts are one block; the arguments above are converted copies.
    LocalFree(split);
    return arguments;
}

std::wstring executableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A path that does not fit is cut and its length reported as the whole buffer size, so
        // only a smaller length means a complete path. Otherwise the buffer doubles, from 260 to
        // 520 and so on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

void *loadLibrary(const std::wstring &absolutePath, std::string &error)
{
    // Nothing this process loads is looked for in the working directory.
    searchLibrariesSafely();
    HMODULE library = LoadLibraryExW(absolutePath.c_str(), nullptr,
                                     LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!library) {
        // The system's text may hold an insert for the file ("Bad EXE format for %1.").
        error = messageNamingFile(systemMessage(GetLastError()), utf8FromUtf16(utf16(absolutePath.c_str())));
    }
    return library;
}

void *resolveEntry(void *library, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::optional<std::uint32_t> readAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // The type filter makes a value that is not a 32-bit number fail like an absent one.
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

void applyTitleBarTheme(void *window)
{
    const std::optional<bool> dark = darkTitleBarFor(readAppsUseLightTheme());
    if (!dark || !window) {
        return;
    }
    // DWMWA_USE_IMMERSIVE_DARK_MODE, which the headers of some toolchains do not name yet.
    constexpr DWORD immersiveDarkMode = 20;
    // The attribute is read as a four-byte BOOL, so a C++ bool must not be passed in its place.
    const BOOL value = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(static_cast<HWND>(window), immersiveDarkMode, &value, sizeof value);
}

bool isAppThemeMessage(const void *message)
{
    const auto *msg = static_cast<const MSG *>(message);
    // lParam points to a text only for this message, and may be null even then. For others it can
    // be any number, so it must not be read as a pointer.
    const bool setting = msg->message == WM_SETTINGCHANGE && msg->lParam != 0;
    return mayChangeAppTheme(msg->message,
                             setting ? utf16(reinterpret_cast<const wchar_t *>(msg->lParam)) : nullptr);
}

} // namespace runner_windows
