#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#endif

// The HTTP library hands its handlers no socket, so the service finds its connections by their
// addresses: on Linux among the process's descriptors, on Windows among the sockets the library
// accepted (recorded through http_library.h).
namespace ConnectionSockets {

// Connected sockets whose local end is the given loopback port (the listener itself excluded).
std::vector<int> accepted(int localPort);
// The accepted socket of the connection from remoteAddress:remotePort; -1 when none is open.
int find(int localPort, const std::string &remoteAddress, int remotePort);
// Ends both directions at once: the peer sees the connection closed, the owner's reads and
// writes fail, and the descriptor stays valid until its owner closes it.
void shutDown(int socket);
// Ends this end's sending only (a FIN): the peer reads the end of the stream, and may still write.
void finishSending(int socket);
// Resets the connection (an RST) and keeps the descriptor valid until its owner closes it; where the
// platform cannot reset a socket it keeps open, both directions are ended instead.
void reset(int socket);
// Whether the peer has closed or reset the connection (without reading what it may still hold).
bool hungUp(int socket);

#ifdef _WIN32
// The library's accept and close of a connection, recorded.
SOCKET acceptRecorded(SOCKET listener, sockaddr *address, int *length);
int closeRecorded(SOCKET socket);
#endif

} // namespace ConnectionSockets
