#pragma once

#include <string>

// The Windows shell's "open" of a file, without Qt: the process it started, to learn whether the
// viewer took the file (wine hands a file it has no viewer for to a helper that ends at once with 1).
namespace SystemViewerWindows {

// Starts the file's viewer. False when the shell has none for it; true with the started process, or
// with none when the shell handed the file to a viewer already running.
bool start(const std::wstring &path, void **process);
// The process's exit code once it ended, -1 while it runs.
long long exitCodeOf(void *process);
void release(void *process);

} // namespace SystemViewerWindows
