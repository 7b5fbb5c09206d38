/*
 * Finds a request's socket by comparing both ends of each open descriptor with the addresses in
 * the request, and polls a socket without blocking. The descriptor is neither duplicated nor
 * closed here, so its number is good only while the connection stays open.
 */
#include "sim/view/ClientSocket.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "sim/trace/WholeNumber.h"

namespace sim::view {

namespace {

// An address as httplib writes it in a request: numeric host and port.
std::optional<std::pair<std::string, int>> Numeric(const sockaddr_storage& address,
                                                   socklen_t length) {
  char host[NI_MAXHOST];
  char port[NI_MAXSERV];
  if ((address.ss_family != AF_INET && address.ss_family != AF_INET6) ||
      getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, port,
                  sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return std::nullopt;
  }
  std::optional<int> number = WholeNumber<int>(port);
  if (!number) {
    return std::nullopt;
  }
  return std::make_pair(std::string(host), *number);
}

// Descriptors that are not connected sockets, such as files and listening sockets, already fail at
// getpeername.
bool Joins(int socket, const httplib::Request& request) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      Numeric(address, length) != std::make_pair(request.remote_addr, request.remote_port)) {
    return false;
  }
  // getpeername set length to the size of the address it wrote; getsockname needs the whole
  // buffer's size again.
  length = sizeof address;
  return getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
         Numeric(address, length) == std::make_pair(request.local_addr, request.local_port);
}

}  // namespace

int ClientSocketOf(const httplib::Request& request) {
  // With the error code, a directory that cannot be opened gives no entries, hence -1, not an
  // exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::optional<int> descriptor = WholeNumber<int>(entry.path().filename().string());
    if (descriptor && Joins(*descriptor, request)) {
      return *descriptor;
    }
  }
  return -1;
}

bool ClientGone(int socket) {
  // poll skips a negative descriptor, so -1 gives false. POLLHUP and POLLERR are reported without
  // being requested.
  pollfd client{socket, POLLRDHUP, 0};
  return poll(&client, 1, 0) > 0 && (client.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

}  // namespace sim::view
