/*
 * Decides whether a Host header's value names the address in bound_. Accept splits off the port
 * and checks it first, then compares a bracketed name as IPv6 itself and hands other names to
 * Names in lower case.
 */
#include "sim/view/ListeningNames.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

#include "sim/trace/WholeNumber.h"

namespace sim::view {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // tolower is undefined for negative values, hence the unsigned char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Only meaningful for an IPv4 address: check ss_family before relying on it.
const sockaddr_in& V4(const sockaddr_storage& address) {
  return reinterpret_cast<const sockaddr_in&>(address);
}

const sockaddr_in6& V6(const sockaddr_storage& address) {
  return reinterpret_cast<const sockaddr_in6&>(address);
}

int PortOf(const sockaddr_storage& address) {
  return ntohs(address.ss_family == AF_INET6 ? V6(address).sin6_port : V4(address).sin_port);
}

bool Everywhere(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET6) {
    return IN6_IS_ADDR_UNSPECIFIED(&V6(address).sin6_addr);
  }
  return V4(address).sin_addr.s_addr == htonl(INADDR_ANY);
}

// The addresses that "localhost" stands for.
bool Localhost(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET6) {
    return IN6_IS_ADDR_LOOPBACK(&V6(address).sin6_addr);
  }
  return V4(address).sin_addr.s_addr == htonl(INADDR_LOOPBACK);
}

}  // namespace

ListeningNames::ListeningNames(std::string given, const sockaddr_storage& bound)
    : given_(Lower(given)), bound_(bound), port_(PortOf(bound)) {}

bool ListeningNames::Accept(std::string_view host) const {
  if (Everywhere(bound_)) {
    return true;
  }
  std::string_view name = host;
  std::string_view port;
  const bool bracketed = host.starts_with('[');
  // An IPv6 address has colons of its own, so its name ends at the bracket: "[::1]:8080" gives
  // "::1" and ":8080".
  const std::size_t nameEnd = bracketed ? host.find(']') : host.find(':');
  if (nameEnd != std::string_view::npos) {
    name = host.substr(bracketed ? 1 : 0, nameEnd - (bracketed ? 1 : 0));
    port = host.substr(nameEnd + (bracketed ? 1 : 0));
    if (!port.empty() && !port.starts_with(':')) {
      return false;
    }
  } else if (bracketed) {
    return false;
  }
  // A port that is no whole number yields an empty optional, which equals no port.
  const bool portNamed =
      port.empty() ? port_ == 80 : WholeNumber<unsigned>(port.substr(1)) == unsigned(port_);
  if (!portNamed) {
    return false;
  }
  if (bracketed) {
    in6_addr address{};
    // Comparing bytes lets every spelling match: [::1] and [0:0:0:0:0:0:0:1] are one address.
    return bound_.ss_family == AF_INET6 &&
           inet_pton(AF_INET6, std::string(name).c_str(), &address) == 1 &&
           std::memcmp(&address, &V6(bound_).sin6_addr, sizeof address) == 0;
  }
  return Names(Lower(name));
}

// Expects a lower-case name, as given_ is. The check for an empty name keeps a Host without one
// from matching an empty given_.
bool ListeningNames::Names(std::string_view name) const {
  if ((!name.empty() && name == given_) || (name == "localhost" && Localhost(bound_))) {
    return true;
  }
  in_addr address{};
  return bound_.ss_family == AF_INET &&
         inet_pton(AF_INET, std::string(name).c_str(), &address) == 1 &&
         address.s_addr == V4(bound_).sin_addr.s_addr;
}

}  // namespace sim::view
