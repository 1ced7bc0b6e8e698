#pragma once

#include <string>
#include <vector>

// The HTTP library hands its handlers no socket, so the service finds its connections by their
// addresses among the process's descriptors.
namespace ConnectionSockets {

// Connected sockets whose local end is the given loopback port (the listener itself excluded).
std::vector<int> accepted(int localPort);
// The accepted socket of the connection from remoteAddress:remotePort; -1 when none is open.
int find(int localPort, const std::string &remoteAddress, int remotePort);
// Ends both directions at once: the peer sees the connection closed, the owner's reads and
// writes fail, and the descriptor stays valid until its owner closes it.
void shutDown(int socket);
// Whether the peer has closed or reset the connection (without reading what it may still hold).
bool hungUp(int socket);

} // namespace ConnectionSockets
