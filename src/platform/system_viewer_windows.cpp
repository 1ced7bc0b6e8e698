/*
 * Opens a file with ShellExecuteExW and hands out a raw process handle, which exitCodeOf polls
 * without blocking and release closes.
 */
#include "platform/system_viewer_windows.h"

#include <windows.h>

#include <shellapi.h>

namespace SystemViewerWindows {

bool start(const std::wstring &path, void **process)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        *process = nullptr;
        return false;
    }
    *process = info.hProcess;
    return true;
}

long long exitCodeOf(void *process)
{
    if (WaitForSingleObject(static_cast<HANDLE>(process), 0) != WAIT_OBJECT_0) {
        return -1;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(static_cast<HANDLE>(process), &code)) {
        return 1;
    }
    // Widened from unsigned 32 bits, so an exit code of 0xFFFFFFFF becomes 4294967295 and cannot
    // be mistaken for the -1 of a running process.
    return (long long)(code);
}

void release(void *process)
{
    if (process) {
        CloseHandle(static_cast<HANDLE>(process));
    }
}

} // namespace SystemViewerWindows
