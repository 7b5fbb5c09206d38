// Which Host headers name the address a server listens at, whatever the
// spelling it was started with.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "sim/view/ListeningNames.h"

namespace {

sockaddr_storage Bound(const char* address, int port) {
  sockaddr_storage bound{};
  if (std::string(address).find(':') != std::string::npos) {
    auto& v6 = reinterpret_cast<sockaddr_in6&>(bound);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET6, address, &v6.sin6_addr);
  } else {
    auto& v4 = reinterpret_cast<sockaddr_in&>(bound);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, address, &v4.sin_addr);
  }
  return bound;
}

struct Case {
  const char* given;  // --host
  const char* bound;  // the address it resolved to
  const char* host;   // the request's Host header
  bool accepted;
};

TEST(ListeningNames, AcceptOnlyTheNamesOfTheListeningAddress) {
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", "127.0.0.1:8080", true},
      {"127.0.0.1", "127.0.0.1", "localhost:8080", true},
      {"127.0.0.1", "127.0.0.1", "LocalHost:8080", true},
      {"127.0.0.1", "127.0.0.1", "evil.example:8080", false},
      {"127.0.0.1", "127.0.0.1", "127.0.0.1:8081", false},
      {"127.0.0.1", "127.0.0.1", "127.0.0.1", false},
      {"127.0.0.1", "127.0.0.1", "127.0.0.1:", false},
      {"127.0.0.1", "127.0.0.1", "127.0.0.1:8080x", false},
      {"127.0.0.1", "127.0.0.1", "127.0.0.2:8080", false},
      {"127.0.0.1", "127.0.0.1", ":8080", false},
      {"127.0.0.1", "127.0.0.1", "", false},
      {"127.1", "127.0.0.1", "evil.example:8080", false},
      {"127.1", "127.0.0.1", "127.1:8080", true},
      {"127.1", "127.0.0.1", "127.0.0.1:8080", true},
      {"127.1", "127.0.0.1", "localhost:8080", true},
      {"127.0.0.2", "127.0.0.2", "evil.example:8080", false},
      {"127.0.0.2", "127.0.0.2", "localhost:8080", false},
      {"127.0.0.2", "127.0.0.2", "127.0.0.2:8080", true},
      {"localhost", "127.0.0.1", "localhost:8080", true},
      {"localhost", "::1", "[::1]:8080", true},
      {"localhost", "::1", "127.0.0.1:8080", false},
      {"::1", "::1", "[::1]:8080", true},
      {"::1", "::1", "[0:0::1]:8080", true},
      {"::1", "::1", "[::1]", false},
      {"::1", "::1", "[::1:8080", false},
      {"::1", "::1", "::1:8080", false},
      {"::1", "::1", "[::2]:8080", false},
      {"viewer.lan", "192.168.1.5", "viewer.lan:8080", true},
      {"viewer.lan", "192.168.1.5", "VIEWER.LAN:8080", true},
      {"viewer.lan", "192.168.1.5", "192.168.1.5:8080", true},
      {"viewer.lan", "192.168.1.5", "evil.example:8080", false},
      {"0.0.0.0", "0.0.0.0", "evil.example:8080", true},
      {"::", "::", "anything:8080", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sim::view::ListeningNames(c.given, Bound(c.bound, 8080)).Accept(c.host), c.accepted)
        << "--host " << c.given << " (" << c.bound << "), Host: " << c.host;
  }
}

TEST(ListeningNames, OnPort80TheHostMayLeaveThePortOut) {
  const sim::view::ListeningNames names("127.0.0.1", Bound("127.0.0.1", 80));
  EXPECT_TRUE(names.Accept("localhost"));
  EXPECT_TRUE(names.Accept("127.0.0.1:80"));
  EXPECT_FALSE(names.Accept("evil.example"));
}

}  // namespace
