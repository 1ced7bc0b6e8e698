/*
 * Finds the process's own TCP connections by asking the kernel about each open descriptor, then
 * ends or inspects them. accepted() narrows the descriptors by local port, and find() narrows that
 * result by the peer's address. The functions work on plain descriptor numbers and never close
 * them, so a number is meaningful only until its owner closes it.
 */
#include "connection_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace {

struct Endpoint
{
    std::string address;
    int port = -1;
};

// False for descriptors that are no socket, for sockets of another family than IPv4 and, when the
// peer is asked for, for sockets that are not connected.
bool endpointOf(int socket, bool peer, Endpoint &endpoint)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    auto *raw = reinterpret_cast<sockaddr *>(&address);
    const int result = peer ? ::getpeername(socket, raw, &length) : ::getsockname(socket, raw, &length);
    if (result != 0 || address.sin_family != AF_INET) {
        return false;
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    endpoint.address = text;
    endpoint.port = ntohs(address.sin_port);
    return true;
}

std::vector<int> openDescriptors()
{
    std::vector<int> descriptors;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        int descriptor = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), descriptor).ec == std::errc()) {
            descriptors.push_back(descriptor);
        }
    }
    // Without a readable /proc the candidates are simply all numbers up to the descriptor limit,
    // at most 65536; those not open fail in endpointOf().
    if (descriptors.empty()) {
        const long limit = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
        for (int descriptor = 0; descriptor < limit; ++descriptor) {
            descriptors.push_back(descriptor);
        }
    }
    return descriptors;
}

} // namespace

namespace ConnectionSockets {

std::vector<int> accepted(int localPort)
{
    std::vector<int> sockets;
    for (const int descriptor : openDescriptors()) {
        Endpoint local;
        Endpoint remote;
        // The listener shares the local port but has no peer, so the second lookup drops it. A
        // client socket in the same process has the port at its remote end: for 50000 to 8080,
        // only the accepted side has 8080 as its local port.
        if (endpointOf(descriptor, false, local) && local.port == localPort &&
            endpointOf(descriptor, true, remote)) {
            sockets.push_back(descriptor);
        }
    }
    return sockets;
}

int find(int localPort, const std::string &remoteAddress, int remotePort)
{
    for (const int descriptor : accepted(localPort)) {
        Endpoint remote;
        if (endpointOf(descriptor, true, remote) && remote.port == remotePort &&
            remote.address == remoteAddress) {
            return descriptor;
        }
    }
    return -1;
}

bool hungUp(int socket)
{
    if (socket < 0) {
        return true;
    }
    // POLLRDHUP has to be asked for, while the kernel reports the other three unasked. The timeout
    // of 0 makes this a look at the present state, without waiting.
    pollfd watched{socket, short(POLLRDHUP), 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void shutDown(int socket)
{
    if (socket >= 0) {
        ::shutdown(socket, SHUT_RDWR);
    }
}

void finishSending(int socket)
{
    if (socket >= 0) {
        ::shutdown(socket, SHUT_WR);
    }
}

void reset(int socket)
{
    if (socket < 0) {
        return;
    }
    // Disconnecting a connected TCP socket (AF_UNSPEC) aborts it with an RST, descriptor kept.
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    ::connect(socket, &unspecified, sizeof unspecified);
}

} // namespace ConnectionSockets
