#pragma once

// The rules of the Windows layer that need no Windows: kept apart so they build and are tested on
// every platform. Qt-free, like the rest of this folder.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace runner_windows {

// The longest text converted: characters beyond it are dropped, as the system's own limit on a
// command-line argument.
inline constexpr std::size_t maximumConvertedLength = 0x7FFF;

// UTF-16 text to UTF-8. An absent text, and one that is not valid UTF-16 (an unpaired surrogate,
// also one left by the length cut), gives the empty text.
std::string utf8FromUtf16(const char16_t *text);

// The application's arguments from a split command line: the first element (the program path) is
// skipped and every other is converted in order, an unconvertible one as an empty text in its place.
std::vector<std::string> argumentsFromSplit(const char16_t *const *split, int count);

// Whether the title bar is to be dark, from the value "AppsUseLightTheme" when it could be read:
// none means the title bar keeps what it has.
std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

// Whether a top-level window message may mean the app mode changed: the colourisation change, and the
// setting change that names "ImmersiveColorSet" (setting may be null).
bool mayChangeAppTheme(std::uint32_t message, const char16_t *setting);

// A system message about a file on one line naming the file: its "%1" filled with the path, any
// other insert dropped, line breaks made spaces, and the path added when the message has no place
// for it.
std::string messageNamingFile(const std::string &message, const std::string &path);

inline constexpr std::uint32_t settingChangeMessage = 0x001A;            // WM_SETTINGCHANGE
inline constexpr std::uint32_t colorizationColorChangedMessage = 0x0320; // WM_DWMCOLORIZATIONCOLORCHANGED

} // namespace runner_windows
