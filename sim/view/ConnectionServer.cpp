#include "sim/view/ConnectionServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace sim::view {

namespace {

using Clock = std::chrono::steady_clock;

// A connection's thread reads a short request and runs one handler.
constexpr std::size_t threadStackBytes = std::size_t{1} << 20;

// Set on the accepting thread while it closes a connection that got no thread.
thread_local bool refusing = false;

void AddressOf(int (*name)(int, sockaddr*, socklen_t*), socket_t socket, std::string& ip,
               int& port) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  char text[INET6_ADDRSTRLEN] = "";
  if (name(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return;
  }
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  } else {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  }
  ip = text;
}

}  // namespace

bool HasBody(const httplib::Request& request) {
  const std::string length = request.get_header_value("Content-Length");
  return request.has_header("Transfer-Encoding") || (!length.empty() && length != "0");
}

// One connection's socket as httplib reads and writes it, buffered and held to
// the limits: a read past the request's deadline or size fails, and so does a
// write past the answer's deadline.
class ConnectionServer::Connection : public httplib::Stream {
 public:
  Connection(socket_t socket, const ConnectionLimits& limits) : socket_(socket), limits_(limits) {}

  // Waits for the next request's first bytes; false when the client has
  // closed, the wait runs out or the server stops.
  bool NextRequest() {
    StartRequest();
    return start_ < end_ || Fill();
  }

  void EndAfterAnswer() { ending_ = true; }
  bool Ending() const { return ending_; }

  bool is_readable() const override { return start_ < end_ || Wait(POLLIN); }
  bool is_writable() const override { return Wait(POLLOUT); }

  ssize_t read(char* bytes, size_t size) override {
    if (!reading_) {
      StartRequest();
    }
    if (taken_ == limits_.requestBytes) {
      ending_ = true;
      return -1;
    }
    if (start_ == end_ && !Fill()) {
      return -1;
    }
    const std::size_t given = std::min({size, end_ - start_, limits_.requestBytes - taken_});
    std::memcpy(bytes, buffer_ + start_, given);
    start_ += given;
    taken_ += given;
    return static_cast<ssize_t>(given);
  }

  ssize_t write(const char* bytes, size_t size) override {
    if (reading_) {
      reading_ = false;
      deadline_ = Clock::now() + limits_.answer;
    }
    return Wait(POLLOUT) ? ::send(socket_, bytes, size, MSG_NOSIGNAL) : -1;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    AddressOf(::getpeername, socket_, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    AddressOf(::getsockname, socket_, ip, port);
  }
  socket_t socket() const override { return socket_; }

 private:
  void StartRequest() {
    reading_ = true;
    taken_ = 0;
    deadline_ = Clock::now() + limits_.request;
  }

  bool Fill() {
    if (!Wait(POLLIN)) {
      return false;
    }
    const ssize_t got = ::recv(socket_, buffer_, sizeof buffer_, 0);
    start_ = 0;
    end_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    return got > 0;
  }

  // Until the socket is ready or the deadline passes. Stop shuts the socket
  // down, which makes it ready at once.
  bool Wait(short events) const {
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
      if (left <= 0) {
        return false;
      }
      pollfd ready{socket_, events, 0};
      const int count = ::poll(&ready, 1, static_cast<int>(left));
      if (count != -1 || errno != EINTR) {
        return count > 0;
      }
    }
  }

  const socket_t socket_;
  const ConnectionLimits& limits_;
  Clock::time_point deadline_;
  bool reading_ = false;
  bool ending_ = false;
  std::size_t taken_ = 0;  // of the request being read
  char buffer_[4096];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

// httplib's queue of accepted connections: each gets a thread of its own,
// while there are fewer than the limit; the others are closed at once.
class ConnectionServer::Threads : public httplib::TaskQueue {
 public:
  explicit Threads(ConnectionServer& server) : server_(server) {}

  void enqueue(std::function<void()> connection) override {
    if (server_.Admit()) {
      auto job = std::make_unique<Job>(Job{server_, std::move(connection)});
      pthread_attr_t attributes;
      pthread_attr_init(&attributes);
      pthread_attr_setstacksize(&attributes, threadStackBytes);
      pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
      pthread_t thread;
      const int error = pthread_create(&thread, &attributes, &Run, job.get());
      pthread_attr_destroy(&attributes);
      if (error == 0) {
        job.release();
        return;
      }
      connection = std::move(job->connection);
      server_.Leave();
    }
    refusing = true;
    connection();
    refusing = false;
  }

  void shutdown() override { server_.WaitForThreads(); }

 private:
  struct Job {
    ConnectionServer& server;
    std::function<void()> connection;
  };

  static void* Run(void* job) {
    std::unique_ptr<Job> owned(static_cast<Job*>(job));
    owned->connection();
    owned->connection = nullptr;
    owned->server.Leave();
    return nullptr;
  }

  ConnectionServer& server_;
};

ConnectionServer::ConnectionServer(ConnectionLimits limits) : limits_(limits) {
  new_task_queue = [this] { return new Threads(*this); };
  // A client that waits to send its body gets the refusal instead.
  set_expect_100_continue_handler([](const httplib::Request&, httplib::Response& response) {
    response.status = 413;
    return response.status;
  });
}

ConnectionServer::~ConnectionServer() = default;

int ConnectionServer::Bind(const std::string& host, int port) {
  const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
  // httplib listens with a backlog of 5: a burst of clients would find it
  // full and retry their connections a second later.
  if (bound >= 0 && ::listen(svr_sock_, static_cast<int>(limits_.connections)) != 0) {
    return -1;
  }
  return bound;
}

sockaddr_storage ConnectionServer::BoundAddress() const {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  ::getsockname(svr_sock_, reinterpret_cast<sockaddr*>(&address), &size);
  return address;
}

void ConnectionServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (socket_t socket : open_) {
      ::shutdown(socket, SHUT_RDWR);
    }
  }
  stop();
}

bool ConnectionServer::process_and_close_socket(socket_t socket) {
  bool admitted = !refusing;
  if (admitted) {
    std::lock_guard lock(mutex_);
    admitted = !stopping_ && open_.insert(socket).second;
  }
  if (admitted) {
    Connection connection(socket, limits_);
    Serve(connection);
    std::lock_guard lock(mutex_);
    open_.erase(socket);
  }
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
  return admitted;
}

void ConnectionServer::Serve(Connection& connection) {
  for (std::size_t served = 0; served < keep_alive_max_count_ && connection.NextRequest();
       ++served) {
    bool closed = false;
    const bool last = served + 1 == keep_alive_max_count_;
    const bool answered =
        process_request(connection, last, closed, [&connection](httplib::Request& request) {
          if (HasBody(request)) {
            connection.EndAfterAnswer();
            request.headers.erase("Connection");
            request.set_header("Connection", "close");
          }
        });
    if (!answered || closed || connection.Ending()) {
      return;
    }
  }
}

bool ConnectionServer::Admit() {
  std::lock_guard lock(mutex_);
  if (stopping_ || threads_ == limits_.connections) {
    return false;
  }
  ++threads_;
  return true;
}

void ConnectionServer::Leave() {
  std::lock_guard lock(mutex_);
  --threads_;
  left_.notify_all();
}

void ConnectionServer::WaitForThreads() {
  std::unique_lock lock(mutex_);
  left_.wait(lock, [this] { return threads_ == 0; });
}

}  // namespace sim::view
