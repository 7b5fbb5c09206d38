// The names a request's Host header may give for a server that listens at one
// address: that address written as an address, the name it was started with,
// and "localhost" for the loopback addresses that name stands for. A page of
// another site whose own name resolves to the address asks with that name and
// is refused. A server listening on every address takes any name.
#pragma once

#include <sys/socket.h>

#include <string>
#include <string_view>

namespace sim::view {

class ListeningNames {
 public:
  // `given` is the host as the server was asked to listen on; `bound` the
  // address and port it got.
  ListeningNames(std::string given, const sockaddr_storage& bound);

  // `host` is a Host header's value: a name, an IPv4 address or a bracketed
  // IPv6 one, then ":PORT" (which may be left out for port 80).
  bool Accept(std::string_view host) const;

 private:
  bool Names(std::string_view name) const;

  std::string given_;  // lower case
  sockaddr_storage bound_{};
  int port_ = 0;
};

}  // namespace sim::view
