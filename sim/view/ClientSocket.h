// The socket a request came on, so that a long answer can be given up once its
// client has gone: httplib does not hand its handlers the connection.
#pragma once

#include <httplib.h>

namespace sim::view {

// Found among the process's descriptors by the addresses of its two ends; -1
// when no socket has them.
int ClientSocketOf(const httplib::Request& request);

// True once the client at the other end has closed its side or the connection broke.
bool ClientGone(int socket);

}  // namespace sim::view
