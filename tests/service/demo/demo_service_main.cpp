// The local demo service: the routes of installDemoRoutes over HTTPS on 127.0.0.1, with the
// certificate, its key and the RSA key of encrypted requests read from files made for the run.
#include "demo_process.h"
#include "demo_routes.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps the bytes as they are on disk. A file that can't be opened throws, which main
// turns into a message and exit status 1.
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

// Returns 2 for main to pass on, so a bad command line differs from a failure at run time, which
// gives 1.
int usage()
{
    std::fprintf(stderr, "usage: corvane_demo_service --port N --cert FILE --key FILE --rsa-private-key FILE "
                         "[--public-address URL]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    int port = 0;
    std::string certificate;
    std::string key;
    std::string rsaKey;
    std::string publicAddress;
    // Options are read as name and value pairs: with argc 5, i takes 1 and 3. A repeated option
    // keeps its last value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--port") {
            // Text that doesn't start with a number gives 0, which the check after the loop
            // refuses.
            port = std::atoi(value.c_str());
        } else if (name == "--cert") {
            certificate = value;
        } else if (name == "--key") {
            key = value;
        } else if (name == "--rsa-private-key") {
            rsaKey = value;
        } else if (name == "--public-address") {
            publicAddress = value;
        } else {
            return usage();
        }
    }
    if (port <= 0 || certificate.empty() || key.empty() || rsaKey.empty()) {
        return usage();
    }
    // Comes before the service is made, since new threads inherit the signal mask of the thread
    // that starts them.
    const DemoProcess::StopSignals stopSignals = DemoProcess::blockStopSignals();

    try {
        LocalService service(DemoProcess::httpsOn(port, certificate, key));
        DemoOptions demo;
        demo.rsaPrivateKeyPem = readFile(rsaKey);
        demo.publicAddress = publicAddress;
        installDemoRoutes(service, demo);
        service.start();
        // std::endl flushes, so a reader on a pipe sees the line before main waits.
        std::cout << "demo service listening on " << service.baseAddress() << std::endl;
        DemoProcess::waitForStop(stopSignals);
        service.stop();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "demo service: %s\n", error.what());
        return 1;
    }
    return 0;
}
