#pragma once

#include "../local_service.h"

#include <pthread.h>
#include <signal.h>

#include <string>

// What the demo's programs (the service and its fault proxy) share: the HTTPS service on a fixed port
// with the run's certificate, and the stop on SIGINT or SIGTERM, waited for on the main thread only.
namespace DemoProcess {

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
