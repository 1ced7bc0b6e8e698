#pragma once

// The HTTP library, as every file of the service includes it. On Windows the library is compiled
// here (a header only), and the service records the connections it accepts and closes, since the
// library hands its handlers no socket (ConnectionSockets).
#ifdef _WIN32
#include "connection_sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#define accept(listener, address, length) ConnectionSockets::acceptRecorded(listener, address, length)
#define closesocket(socket) ConnectionSockets::closeRecorded(socket)
#include <httplib.h>
#undef accept
#undef closesocket
#else
#include <httplib.h>
#endif
