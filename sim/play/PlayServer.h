// The web server of a live session: its page, the live picture, the session's
// state and latest calls, and the player's keys, controls and world changes.
// It keeps the viewer's rules (sim/view/ServerRules.h). The first page to join
// is the player; any other watches, until the player has been gone a while.
#pragma once

#include <memory>
#include <string>

#include "sim/play/LiveSession.h"

namespace sim {

class PlayServer {
 public:
  explicit PlayServer(LiveSession& session);
  ~PlayServer();
  PlayServer(const PlayServer&) = delete;
  PlayServer& operator=(const PlayServer&) = delete;

  // Port 0 picks a free one; returns the port bound. Throws std::runtime_error
  // "cannot listen on HOST:PORT: reason" when it cannot bind.
  int Bind(const std::string& host, int port);
  // Answers requests until Stop; call after Bind.
  void Serve();
  // From any thread.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
