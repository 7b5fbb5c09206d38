// An HTTP server whose every connection has a thread of its own, so that a
// slow client or a slow answer holds up no other request, and whose
// connections are held to deadlines and sizes: one that sends its request too
// slowly or too much of it, sends a body, or takes its answer too slowly is
// closed. Stop ends every connection at once; only a handler still at work is
// waited for.
#pragma once

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <string>

namespace sim::view {

struct ConnectionLimits {
  std::size_t connections = 256;  // open at once; more are closed as they come
  // From when a connection waits for its next request to when all of the
  // request's head has come, and from an answer's first byte to its last.
  std::chrono::milliseconds request{5000};
  std::chrono::milliseconds answer{10000};
  std::size_t requestBytes = 64 * 1024;  // the request line and headers
};

// A request with a body, which no route here takes: the connection ends after
// its answer, so that the body is never read.
bool HasBody(const httplib::Request& request);

class ConnectionServer : public httplib::Server {
 public:
  explicit ConnectionServer(ConnectionLimits limits = {});
  ~ConnectionServer() override;

  // Port 0 picks a free one. The port bound, or -1 with errno set.
  int Bind(const std::string& host, int port);
  // The address and port bound.
  sockaddr_storage BoundAddress() const;
  // From any thread: stops listening and closes every connection.
  void Stop();

 private:
  class Threads;
  class Connection;

  bool process_and_close_socket(socket_t socket) override;
  void Serve(Connection& connection);

  // Counted by Threads: whether a new connection gets a thread.
  bool Admit();
  void Leave();
  void WaitForThreads();

  const ConnectionLimits limits_;
  std::mutex mutex_;
  std::condition_variable left_;
  std::size_t threads_ = 0;
  std::set<socket_t> open_;
  bool stopping_ = false;
};

}  // namespace sim::view
