#include "sim/view/ServerRules.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sim::view {

namespace {

// Far longer than any of the routes' paths, which their patterns match by
// recursion, on a connection thread's stack.
constexpr std::size_t maxPathBytes = 1024;

// Only plain paths get as far as the routes: no escapes (so no encoded
// slashes or dots), no "..", no empty segment, nothing but a path.
bool PlainTarget(const std::string& target) {
  const std::string path = target.substr(0, target.find('?'));
  if (path.empty() || path.size() > maxPathBytes || path.front() != '/' ||
      path.find("..") != std::string::npos || path.find("//") != std::string::npos) {
    return false;
  }
  for (char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '_' || c == '-';
    if (!plain) {
      return false;
    }
  }
  return true;
}

}  // namespace

void KeepToServerRules(ConnectionServer& server, const std::optional<ListeningNames>& names) {
  // httplib's own options add SO_REUSEPORT, with which a second server on the
  // same port would share its requests instead of being refused.
  server.set_socket_options([](socket_t socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server.set_pre_routing_handler(
      [&names](const httplib::Request& request, httplib::Response& response) {
        if (HasBody(request)) {
          Refuse(response, 413, "no route takes a body");
          return httplib::Server::HandlerResponse::Handled;
        }
        // A page of another site whose name resolves to the listening address gets nothing.
        if (!PlainTarget(request.target) || !names ||
            !names->Accept(request.get_header_value("Host"))) {
          Refuse(response, 404, "not found");
          return httplib::Server::HandlerResponse::Handled;
        }
        // On loopback compression costs more than it saves (brotli takes a heavy
        // frame's events from 2 ms to 380 ms): every answer goes as it is. The
        // library offers no other way to choose than the request's own header.
        const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
        return httplib::Server::HandlerResponse::Unhandled;
      });
  server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) {
      Refuse(response, response.status, response.status == 404 ? "not found" : "refused");
    }
  });
}

ListeningNames BindServer(ConnectionServer& server, const std::string& host, int port, int& bound) {
  errno = 0;
  bound = server.Bind(host, port);
  if (bound < 0) {
    const int error = errno;
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) +
                             (error != 0 ? std::string(": ") + std::strerror(error) : ""));
  }
  return ListeningNames(host, server.BoundAddress());
}

void Refuse(httplib::Response& response, int status, const std::string& message) {
  response.status = status;
  response.set_content(message + "\n", "text/plain; charset=utf-8");
}

void SendJson(httplib::Response& response, const nlohmann::json& body) {
  response.set_content(body.dump(), "application/json");
}

}  // namespace sim::view
