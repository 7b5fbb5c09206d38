// The viewer's web server: the page, and routes over the runs it was started
// with. Nothing of a request reaches the file system: the page is built in,
// runs are named by their place in the list, frames by number, natives by the
// catalogue's names.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/view/RunComparison.h"
#include "sim/view/ViewedRun.h"

namespace sim::view {

class ViewServer {
 public:
  // `simulator` is the halvenor-sim that replays frames for their pictures.
  ViewServer(std::vector<ViewedRun> runs, std::optional<RunComparison> comparison,
             const std::filesystem::path& simulator);
  ~ViewServer();
  ViewServer(const ViewServer&) = delete;
  ViewServer& operator=(const ViewServer&) = delete;

  // Port 0 picks a free one; returns the port bound. Throws std::runtime_error
  // "cannot listen on HOST:PORT" when it cannot bind.
  int Bind(const std::string& host, int port);
  // Answers requests until Stop; call after Bind.
  void Serve();
  // From any thread; Serve returns once the requests being answered are done.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim::view
