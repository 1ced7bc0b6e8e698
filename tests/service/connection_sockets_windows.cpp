/*
 * Keeps a set of the sockets the library has accepted, since the connections are looked up there
 * and not among the process's handles. acceptRecorded() and closeRecorded() maintain the set;
 * accepted() and find() search it by local port and peer address. The set is shared between
 * threads and is used only while recordedMutex is held.
 */
#include "connection_sockets.h"

#include <ws2tcpip.h>

#include <mutex>
#include <set>

namespace {

std::mutex recordedMutex;
std::set<SOCKET> &recorded()
{
    static std::set<SOCKET> sockets;
    return sockets;
}

bool endpointOf(SOCKET socket, bool peer, std::string &address, int &port)
{
    sockaddr_in endpoint{};
    int length = sizeof endpoint;
    auto *raw = reinterpret_cast<sockaddr *>(&endpoint);
    const int result = peer ? ::getpeername(socket, raw, &length) : ::getsockname(socket, raw, &length);
    if (result != 0 || endpoint.sin_family != AF_INET) {
        return false;
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &endpoint.sin_addr, text, sizeof text);
    address = text;
    port = ntohs(endpoint.sin_port);
    return true;
}

} // namespace

namespace ConnectionSockets {

SOCKET acceptRecorded(SOCKET listener, sockaddr *address, int *length)
{
    // Accepting may block until a client connects, so it happens outside the lock; otherwise
    // lookups and closes would wait with it.
    const SOCKET socket = ::accept(listener, address, length);
    if (socket != INVALID_SOCKET) {
        std::lock_guard lock(recordedMutex);
        recorded().insert(socket);
    }
    return socket;
}

int closeRecorded(SOCKET socket)
{
    {
        // Removed before closing: once closed, the handle's value may be given to a new
        // connection, and erasing it then would drop that connection's record.
        std::lock_guard lock(recordedMutex);
        recorded().erase(socket);
    }
    return ::closesocket(socket);
}

std::vector<int> accepted(int localPort)
{
    std::vector<int> sockets;
    // Held for the whole scan, so a recorded socket cannot be closed through closeRecorded() while
    // its address is read.
    std::lock_guard lock(recordedMutex);
    for (const SOCKET socket : recorded()) {
        std::string address;
        int port = -1;
        if (endpointOf(socket, false, address, port) && port == localPort) {
            sockets.push_back(static_cast<int>(socket));
        }
    }
    return sockets;
}

int find(int localPort, const std::string &remoteAddress, int remotePort)
{
    for (const int socket : accepted(localPort)) {
        std::string address;
        int port = -1;
        // Asks for the peer's end this time; a connection that has lost its peer fails the lookup
        // and is passed over.
        if (endpointOf(static_cast<SOCKET>(socket), true, address, port) && port == remotePort &&
            address == remoteAddress) {
            return socket;
        }
    }
    return -1;
}

bool hungUp(int socket)
{
    if (socket < 0) {
        return true;
    }
    const auto handle = static_cast<SOCKET>(socket);
    WSAPOLLFD watched{handle, POLLRDNORM, 0};
    // No event, or a failed poll, counts as still connected.
    if (WSAPoll(&watched, 1, 0) <= 0) {
        return false;
    }
    if ((watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        return true;
    }
    // Readable: an orderly close reads as nothing, a reset as an error; data waiting is neither.
    char next = 0;
    // MSG_PEEK leaves the byte in the queue for the library's own read. If data is waiting ahead
    // of an orderly close, the peek returns that data, so the close shows only after the data has
    // been read.
    const int peeked = ::recv(handle, &next, 1, MSG_PEEK);
    return peeked == 0 || (peeked == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK);
}

void shutDown(int socket)
{
    if (socket >= 0) {
        ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
    }
}

void finishSending(int socket)
{
    if (socket >= 0) {
        ::shutdown(static_cast<SOCKET>(socket), SD_SEND);
    }
}

// Winsock resets only on closing, and the library still owns the handle: both directions end instead.
void reset(int socket)
{
    shutDown(socket);
}

} // namespace ConnectionSockets
