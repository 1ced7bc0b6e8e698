#pragma once

#include "../local_service.h"

#include <string>

#ifdef _WIN32
// Before windows.h, which the HTTP library's sockets need first.
#include <winsock2.h>

#include <condition_variable>
#include <mutex>
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#endif

// What the demo's programs (the service and its fault proxy) share: the HTTPS service on a fixed port
// with the run's certificate, and the stop on SIGINT or SIGTERM (on Windows a console's Ctrl+C, break
// or close), waited for on the main thread only.
namespace DemoProcess {

#ifdef _WIN32
struct StopSignals
{
};

inline std::mutex stopMutex;
inline std::condition_variable stopRequested;
inline bool stopping = false;

inline BOOL WINAPI onConsoleControl(DWORD)
{
    {
        std::lock_guard lock(stopMutex);
        stopping = true;
    }
    stopRequested.notify_all();
    return TRUE;
}

inline StopSignals blockStopSignals()
{
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
    return {};
}

inline void waitForStop(const StopSignals &)
{
    std::unique_lock lock(stopMutex);
    stopRequested.wait(lock, [] { return stopping; });
}
#else
using StopSignals = sigset_t;

// Blocks the stop signals for this thread and the threads it starts; call before starting any.
inline sigset_t blockStopSignals()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

inline void waitForStop(const sigset_t &stopSignals)
{
    int received = 0;
    sigwait(&stopSignals, &received);
}
#endif

inline LocalService::Options httpsOn(int port, const std::string &certificateFile,
                                     const std::string &privateKeyFile)
{
    LocalService::Options options;
    options.protocol = LocalService::Protocol::Https;
    options.port = port;
    options.certificateFile = certificateFile;
    options.privateKeyFile = privateKeyFile;
    return options;
}

} // namespace DemoProcess
