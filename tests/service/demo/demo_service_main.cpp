// The local demo service: the routes of installDemoRoutes over HTTPS on 127.0.0.1, with the
// certificate, its key and the RSA key of encrypted requests read from files made for the run.
#include "demo_routes.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <condition_variable>
#include <mutex>
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

#ifdef _WIN32
std::mutex stopMutex;
std::condition_variable stopRequested;
bool stopping = false;

BOOL WINAPI onConsoleControl(DWORD)
{
    {
        std::lock_guard lock(stopMutex);
        stopping = true;
    }
    stopRequested.notify_all();
    return TRUE;
}
#endif

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int usage()
{
    std::fprintf(stderr,
                 "usage: corvane_demo_service --port N --cert FILE --key FILE --rsa-private-key FILE\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    int port = 0;
    std::string certificate;
    std::string key;
    std::string rsaKey;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--port") {
            port = std::atoi(value.c_str());
        } else if (name == "--cert") {
            certificate = value;
        } else if (name == "--key") {
            key = value;
        } else if (name == "--rsa-private-key") {
            rsaKey = value;
        } else {
            return usage();
        }
    }
    if (port <= 0 || certificate.empty() || key.empty() || rsaKey.empty()) {
        return usage();
    }

    // Stop on a signal (on Windows a console's Ctrl+C or close), waited for on this thread only.
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
#else
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
#endif

    try {
        LocalService::Options options;
        options.protocol = LocalService::Protocol::Https;
        options.port = port;
        options.certificateFile = certificate;
        options.privateKeyFile = key;
        LocalService service(options);
        DemoOptions demo;
        demo.rsaPrivateKeyPem = readFile(rsaKey);
        installDemoRoutes(service, demo);
        service.start();
        std::cout << "demo service listening on " << service.baseAddress() << std::endl;
#ifdef _WIN32
        std::unique_lock lock(stopMutex);
        stopRequested.wait(lock, [] { return stopping; });
#else
        int received = 0;
        sigwait(&stopSignals, &received);
#endif
        service.stop();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "demo service: %s\n", error.what());
        return 1;
    }
    return 0;
}
