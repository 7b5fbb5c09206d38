// The viewer's connections on loopback: slow, stalled, oversized and waiting
// clients hold up no one else, are closed by their deadlines, and a stop ends
// them all at once. Every client gives up by itself after a few seconds.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "sim/view/ConnectionServer.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;

// A client on a socket of its own, whose reads give up after four seconds.
class Client {
 public:
  explicit Client(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    timeval wait{4, 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { ::close(socket_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool Send(const std::string& bytes) {
    return connected_ && ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                             static_cast<ssize_t>(bytes.size());
  }

  // What comes until the server closes, or until the reads give up.
  struct Answer {
    std::string text;
    bool closed = false;  // the server closed the connection
  };
  Answer Read() {
    Answer answer;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::recv(socket_, buffer, sizeof buffer, 0)) > 0) {
      answer.text.append(buffer, static_cast<std::size_t>(got));
    }
    answer.closed = got == 0 || errno == ECONNRESET;
    return answer;
  }

  // Sends a byte every 100 ms; true once the server has closed the connection.
  bool TrickledUntilClosed(int bytes) {
    for (int i = 0; i < bytes; ++i) {
      pollfd ready{socket_, POLLIN, 0};
      if (!Send("G") || (::poll(&ready, 1, 100) == 1 && Read().closed)) {
        return true;
      }
    }
    return false;
  }

 private:
  int socket_;
  bool connected_ = false;
};

std::string Request(const std::string& target, const std::string& more = "") {
  return "GET " + target + " HTTP/1.1\r\nHost: test\r\n" + more + "Connection: close\r\n\r\n";
}

// A server with a route that answers at once and one that waits until let go.
class Connections : public ::testing::Test {
 protected:
  void Start(sim::view::ConnectionLimits limits = {}) {
    server_ = std::make_unique<sim::view::ConnectionServer>(limits);
    server_->set_pre_routing_handler([](const auto& request, auto& response) {
      if (!sim::view::HasBody(request)) {
        return httplib::Server::HandlerResponse::Unhandled;
      }
      response.status = 413;
      return httplib::Server::HandlerResponse::Handled;
    });
    server_->Get("/now",
                 [](const auto&, auto& response) { response.set_content("now", "text/plain"); });
    server_->Post("/now",
                  [](const auto&, auto& response) { response.set_content("now", "text/plain"); });
    server_->Get("/wait", [this](const auto&, auto& response) {
      std::unique_lock lock(mutex_);
      ++waiting_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return letGo_; });
      response.set_content("waited", "text/plain");
    });
    port_ = server_->Bind("127.0.0.1", 0);
    serving_ = std::async(std::launch::async, [this] { server_->listen_after_bind(); });
  }

  void TearDown() override {
    LetGo();
    if (server_) {
      server_->Stop();
      serving_.wait();
    }
  }

  // True once `count` requests wait in their handler, within ten seconds.
  bool Waiting(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return waiting_ == count; });
  }

  void LetGo() {
    std::lock_guard lock(mutex_);
    letGo_ = true;
    changed_.notify_all();
  }

  std::vector<std::unique_ptr<Client>> Clients(int count, const std::string& send) {
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < count; ++i) {
      clients.push_back(std::make_unique<Client>(port_));
      EXPECT_TRUE(clients.back()->Send(send));
    }
    return clients;
  }

  std::unique_ptr<sim::view::ConnectionServer> server_;
  int port_ = 0;
  std::future<void> serving_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool letGo_ = false;
};

// More stalled clients than a pool of threads would have, and 200 long answers
// under way: a request is still answered before any deadline closes them.
TEST_F(Connections, ARequestIsAnsweredWhileOthersStallOrWait) {
  Start();
  auto stalled = Clients(40, "GET /now HTTP/1.1\r\nHost: te");
  auto waiting = Clients(200, Request("/wait"));
  ASSERT_TRUE(Waiting(200));
  Client client(port_);
  client.Send(Request("/now"));
  const Client::Answer answer = client.Read();
  EXPECT_THAT(answer.text, StartsWith("HTTP/1.1 200"));
  EXPECT_THAT(answer.text, HasSubstr("\r\n\r\nnow"));
  LetGo();
  for (auto& other : waiting) {
    EXPECT_THAT(other->Read().text, HasSubstr("\r\n\r\nwaited"));
  }
}

TEST_F(Connections, AnswerRequestsOneAfterAnotherOnOneConnection) {
  Start();
  Client client(port_);
  client.Send("GET /now HTTP/1.1\r\nHost: test\r\n\r\n" + Request("/now"));
  const Client::Answer answer = client.Read();
  const std::size_t first = answer.text.find("\r\n\r\nnow");
  ASSERT_NE(first, std::string::npos) << answer.text;
  EXPECT_NE(answer.text.find("\r\n\r\nnow", first + 1), std::string::npos) << answer.text;
  EXPECT_TRUE(answer.closed);
}

TEST_F(Connections, CloseARequestThatComesTooSlowlyOrIsTooLong) {
  Start({.request = 500ms, .requestBytes = 1024});
  struct Case {
    const char* name;
    std::string sent;
    ::testing::Matcher<std::string> answer;
  };
  const auto none = ::testing::IsEmpty();
  const Case cases[] = {
      {"nothing sent", "", none},
      {"a head without its end", "GET /now HTTP/1.1\r\nHost: test\r\n", StartsWith("HTTP/1.1 400")},
      {"a request line of 4 KiB", "GET /" + std::string(4096, 'a'), none},
      {"2 KiB of headers", "GET /now HTTP/1.1\r\n" + std::string(2048, 'a') + ": b\r\n\r\n",
       StartsWith("HTTP/1.1 400")},
  };
  for (const Case& c : cases) {
    Client client(port_);
    client.Send(c.sent);
    const Client::Answer answer = client.Read();
    EXPECT_TRUE(answer.closed) << c.name;
    EXPECT_THAT(answer.text, c.answer) << c.name;
  }
  Client trickling(port_);
  EXPECT_TRUE(trickling.TrickledUntilClosed(30)) << "a request trickled a byte at a time";
}

// Its answer comes before any of its body is sent.
TEST_F(Connections, RefuseABodyBeforeReadingIt) {
  Start();
  const char* bodies[] = {"Content-Length: 300000000\r\n", "Transfer-Encoding: chunked\r\n",
                          "Content-Length: 10\r\nExpect: 100-continue\r\n"};
  for (const char* body : bodies) {
    Client client(port_);
    client.Send("POST /now HTTP/1.1\r\nHost: test\r\n" + std::string(body) + "\r\n");
    const Client::Answer answer = client.Read();
    EXPECT_THAT(answer.text, StartsWith("HTTP/1.1 413")) << body;
    EXPECT_THAT(answer.text, HasSubstr("Connection: close")) << body;
    EXPECT_TRUE(answer.closed) << body;
  }
}

TEST_F(Connections, CloseConnectionsPastTheLimitAndServeOnceThereIsRoom) {
  Start({.connections = 4});
  auto waiting = Clients(4, Request("/wait"));
  ASSERT_TRUE(Waiting(4));
  Client refused(port_);
  refused.Send(Request("/now"));
  const Client::Answer answer = refused.Read();
  EXPECT_TRUE(answer.closed);
  EXPECT_EQ(answer.text, "");
  LetGo();
  for (auto& other : waiting) {
    other->Read();
  }
  Client later(port_);
  later.Send(Request("/now"));
  EXPECT_THAT(later.Read().text, HasSubstr("\r\n\r\nnow"));
}

// Clients that stall mid-request or idle between requests would each keep
// their connection for the five seconds of their deadline.
TEST_F(Connections, StopEndsEveryConnectionAtOnce) {
  Start();
  auto stalled = Clients(20, "GET /now HTTP/1.1\r\nHost: te");
  auto idle = Clients(5, "");
  Client answered(port_);
  answered.Send("GET /now HTTP/1.1\r\nHost: test\r\n\r\n");
  std::this_thread::sleep_for(200ms);
  server_->Stop();
  EXPECT_EQ(serving_.wait_for(3s), std::future_status::ready);
  for (auto& client : stalled) {
    EXPECT_TRUE(client->Read().closed);
  }
}

}  // namespace
