#include "sim/view/FramePictures.h"

#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "sim/run/ChildProcess.h"
#include "sim/run/ScratchFolder.h"
#include "sim/trace/WholeNumber.h"

namespace sim::view {

namespace {

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// Runs the simulator with its output into `log`, with no signal blocked that
// the viewer itself blocks to wait for Ctrl-C; returns its wait status.
int RunChild(const std::filesystem::path& simulator, std::vector<std::string> args,
             const std::filesystem::path& log) {
  sigset_t none;
  sigemptyset(&none);
  args.insert(args.begin(), simulator.string());
  return AwaitChild(StartChild({simulator, args, log, {}, false, none}));
}

// The picture file named by the frame's number, however many digits it is padded to.
std::filesystem::path PictureOf(const std::filesystem::path& frames, std::uint64_t frame) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(frames, error)) {
    if (WholeNumber<std::uint64_t>(entry.path().stem().string()) == frame &&
        entry.path().extension() == ".png") {
      return entry.path();
    }
  }
  throw std::runtime_error("the replay wrote no picture of frame " + std::to_string(frame));
}

}  // namespace

FramePictures::FramePictures(std::filesystem::path simulator, ReplayKit kit)
    : simulator_(std::move(simulator)), kit_(std::move(kit)) {}

std::string FramePictures::Picture(std::uint64_t frame) {
  std::lock_guard lock(mutex_);
  if (auto found = pictures_.find(frame); found != pictures_.end()) {
    recent_.splice(recent_.begin(), recent_, found->second.second);
    return found->second.first;
  }
  std::string png = Replay(frame);
  if (pictures_.size() == kept) {
    pictures_.erase(recent_.back());
    recent_.pop_back();
  }
  recent_.push_front(frame);
  pictures_.emplace(frame, std::make_pair(png, recent_.begin()));
  return png;
}

std::string FramePictures::Replay(std::uint64_t frame) const {
  ScratchFolder folder("halvenor-view");
  const std::filesystem::path out = folder.path() / "run";
  const std::filesystem::path log = folder.path() / "log";
  // A window of that frame alone: its picture, and a sheet and timeline of one frame.
  const std::string f = std::to_string(frame);
  const std::vector<std::string> args{"run",
                                      kit_.scenario.string(),
                                      "--plugin",
                                      kit_.plugin.string(),
                                      "--frames",
                                      std::to_string(frame + 1),
                                      "--no-trace",
                                      "--from",
                                      f,
                                      "--to",
                                      f,
                                      "--pictures",
                                      f,
                                      "--out",
                                      out.string()};
  const int status = RunChild(simulator_, args, log);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("replaying frame " + std::to_string(frame) +
                             " failed: " + FirstLine(ReadFile(log)));
  }
  return ReadFile(PictureOf(out / "frames", frame));
}

}  // namespace sim::view
