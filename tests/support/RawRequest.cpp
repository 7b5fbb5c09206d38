/*
 * Builds the request text by hand, sends it to the loopback address and splits the reply at its
 * first blank line into head and body. A failed connection or a reply too short to parse gives the
 * default answer, status 0.
 */
#include "tests/support/RawRequest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace halvenor_test {

RawAnswer SendRaw(int port, const std::string& method, const std::string& target,
                  const std::string& host, const std::string& headers) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return {};
  }
  const std::string request = method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" +
                              headers + "Content-Length: 0\r\nConnection: close\r\n\r\n";
  ::send(socket, request.data(), request.size(), 0);
  std::string response;
  char buffer[65536];
  // The request asks for "Connection: close", so the reply is read until the server closes its
  // end.
  for (ssize_t got; (got = ::recv(socket, buffer, sizeof buffer, 0)) > 0;) {
    response.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(socket);
  const std::size_t bodyStart = response.find("\r\n\r\n");
  // Twelve characters reach through the status code: in "HTTP/1.1 200" it starts at index 9.
  if (response.size() < 12 || bodyStart == std::string::npos) {
    return {};
  }
  return {std::stoi(response.substr(9, 3)), response.substr(bodyStart + 4),
          response.substr(0, bodyStart)};
}

}  // namespace halvenor_test
