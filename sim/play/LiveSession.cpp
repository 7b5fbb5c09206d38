/*
 * Plays a scenario in real time on one thread while other threads steer it. The steering calls
 * only queue keys and changes or set flags under mutex_. Before each frame the playing thread
 * collects the queue, writes it into scenario_ with the frame number at which it took effect, and
 * then runs the plug-in. Each finished frame is handed out as a shared, read-only LiveFrame, and
 * changed_ wakes whoever waits for it. After the loop the scenario gets its final length first,
 * and the holds still open are closed against it.
 */
#include "sim/play/LiveSession.h"

#include <algorithm>
#include <stdexcept>

#include "sim/loader/PluginLoader.h"
#include "sim/run/HostSession.h"
#include "sim/scripthook/Host.h"
#include "sim/trace/TraceLines.h"
#include "sim/world/ScenarioKeys.h"
#include "sim/world/World.h"
#include "sim/world/WorldNatives.h"

namespace sim {

namespace {

// A live session runs until it is stopped; this is as far as a scenario file counts.
constexpr std::uint64_t mostFrames = 100'000'000;

// When play falls this far behind its clock (a slow frame, a debugger), it
// takes up the pace from now instead of racing to catch up.
constexpr auto mostBehind = std::chrono::milliseconds(250);

// The position in scenarioKeys is also the key's slot in heldInput_, so both must keep the same
// size and order.
std::size_t KeyIndex(int code) {
  for (std::size_t i = 0; i < std::size(scenarioKeys); ++i) {
    if (scenarioKeys[i].code == code) {
      return i;
    }
  }
  throw std::invalid_argument("not a key the plug-in listens to: " + std::to_string(code));
}

std::string_view KeyName(int code) {
  return scenarioKeys[KeyIndex(code)].name;
}

}  // namespace

LiveSession::LiveSession(Scenario start, std::filesystem::path plugin)
    : scenario_(std::move(start)), heldInput_(std::size(scenarioKeys)), plugin_(std::move(plugin)) {
  // Comments are matched to holds and changes by index. The starting entries get empty ones, so
  // that what is added live lines up.
  comments_.input.resize(scenario_.input.size());
  comments_.changes.resize(scenario_.changes.size());
}

void LiveSession::Play() {
  HostSession session;
  Host& host = Host::Instance();
  World world(scenario_);
  for (const WorldNative& native : WorldNatives(world)) {
    host.Handle(native.name, native.answer);
  }
  auto frame = std::make_shared<LiveFrame>();
  // The callback holds the variable, not the frame it points to, so events land in whichever frame
  // is current. Events raised while the plug-in loads go to the first frame.
  host.onEvent = [&frame](const Event& event) { frame->calls.push_back(TraceLine(event)); };
  std::optional<LoadedPlugin> loaded;
  {
    InPlugin loading(guard::Phase::Load, 0);
    loaded.emplace(plugin_);
  }
  auto due = std::chrono::steady_clock::now();
  while (AwaitFrameTime(due) && host.Frame() < mostFrames) {
    // Input goes into the scenario before the world begins the frame, so that it counts from this
    // very frame.
    TakeInput(host.Frame());
    world.BeginFrame(host.Frame());
    for (const ScenarioKey& key : scenarioKeys) {
      host.SetKeyDown(key.code, world.KeyDown(key.code));
    }
    {
      InPlugin running(guard::Phase::Frame, host.Frame());
      host.RunFrame();
    }
    frame->snapshot = world.EndFrame();
    Publish(std::move(frame));
    // The published frame may be in use by other threads, so the next events need a new one.
    frame = std::make_shared<LiveFrame>();
  }
  host.recording = false;
  {
    InPlugin unloading(guard::Phase::Unload, host.Frame());
    loaded->Unload();
  }
  scenario_.frames = State().framesPlayed;
  EndHolds();
}

// Waits for the frame's time, a step or the stop: false once stopped, after at least one frame.
bool LiveSession::AwaitFrameTime(std::chrono::steady_clock::time_point& due) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (state_.stopped && state_.framesPlayed > 0) {
      return false;
    }
    // Stopped before its first frame, a paused session plays that one at once.
    if (stepAsked_ || state_.stopped ||
        (!state_.paused && std::chrono::steady_clock::now() >= due)) {
      break;
    }
    // A paused session has no deadline; it sleeps until a setter notifies, and then the loop
    // checks everything again.
    if (state_.paused) {
      changed_.wait(lock);
    } else {
      changed_.wait_until(lock, due);
    }
  }
  stepAsked_ = false;
  const auto now = std::chrono::steady_clock::now();
  // With frameMs 20 and clock 2 the next frame is due 10 ms after this one was. If this one was
  // due 400 ms ago, the next is due 240 ms ago: at most 250 ms of delay is carried over. A new
  // clock speed counts from the next time this is worked out.
  due = std::max(due, now - mostBehind) +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double, std::milli>(scenario_.frameMs / state_.clock));
  return true;
}

void LiveSession::TakeInput(std::uint64_t frame) {
  std::vector<PendingKey> keys;
  std::vector<PendingChange> changes;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the queues in one short lock, so callers are not held up while the input is
    // worked in.
    keys.swap(keys_);
    changes.swap(changes_);
  }
  for (const PendingKey& key : keys) {
    HoldKey(key.code, key.down, frame);
  }
  for (PendingChange& change : changes) {
    AddChange(std::move(change), frame);
  }
}

// A press is a hold from this frame on; a release ends it here, after one frame at least.
void LiveSession::HoldKey(int code, bool down, std::uint64_t frame) {
  std::optional<std::size_t>& held = heldInput_[KeyIndex(code)];
  // A repeated press, or a release without a press, changes nothing.
  if (down && !held) {
    held = scenario_.input.size();
    scenario_.input.push_back({code, frame, mostFrames});
    comments_.input.push_back("live: " + std::string(KeyName(code)) + " held in the browser");
  } else if (!down && held) {
    KeyHold& hold = scenario_.input[*held];
    // Pressed and released before the same frame 7, the key is down at 7 and up at 8.
    hold.up = std::max(frame, hold.down + 1);
    held.reset();
  }
}

// In frame order, after the changes of its frame that the scenario had: as the file reads them.
void LiveSession::AddChange(PendingChange pending, std::uint64_t frame) {
  pending.change.frame = frame;
  // With changes at frames 3, 5, 5 and 9, a new one for frame 5 goes to index 3. Live changes of
  // one frame keep the order they were asked in.
  const auto place = std::upper_bound(
      scenario_.changes.begin(), scenario_.changes.end(), frame,
      [](std::uint64_t at, const WorldChange& change) { return at < change.frame; });
  // Taken before the insert, which may invalidate the iterator.
  const auto index = place - scenario_.changes.begin();
  scenario_.changes.insert(place, pending.change);
  comments_.changes.insert(comments_.changes.begin() + index, "live: " + pending.comment);
}

void LiveSession::EndHolds() {
  for (std::optional<std::size_t>& held : heldInput_) {
    if (held) {
      KeyHold& hold = scenario_.input[*held];
      // An open hold still ends at mostFrames; here it is cut to the frames played.
      hold.up = std::max(scenario_.frames, hold.down + 1);
      held.reset();
    }
  }
}

void LiveSession::Publish(std::shared_ptr<const LiveFrame> frame) {
  std::lock_guard lock(mutex_);
  latest_ = std::move(frame);
  ++state_.framesPlayed;
  changed_.notify_all();
}

void LiveSession::SetKey(int code, bool down) {
  // Called only for its exception: an unknown key fails in the caller and not later on the playing
  // thread.
  KeyIndex(code);
  std::lock_guard lock(mutex_);
  keys_.push_back({code, down});
}

void LiveSession::Change(WorldChange change, std::string comment) {
  std::lock_guard lock(mutex_);
  changes_.push_back({std::move(change), std::move(comment)});
}

void LiveSession::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  state_.paused = paused;
  changed_.notify_all();
}

void LiveSession::Step() {
  std::lock_guard lock(mutex_);
  // Ignored unless paused. Steps asked before the next frame starts count as one.
  stepAsked_ = state_.paused;
  changed_.notify_all();
}

void LiveSession::SetClock(double clock) {
  // Written as a negated range so that NaN is refused too.
  if (!(clock >= slowestClock && clock <= fastestClock)) {
    throw std::invalid_argument("the clock runs from 0.1 to 8 times real time");
  }
  std::lock_guard lock(mutex_);
  state_.clock = clock;
  changed_.notify_all();
}

void LiveSession::Stop() {
  std::lock_guard lock(mutex_);
  state_.stopped = true;
  changed_.notify_all();
}

LiveState LiveSession::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::shared_ptr<const LiveFrame> LiveSession::Latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

std::shared_ptr<const LiveFrame> LiveSession::FrameAfter(std::optional<std::uint64_t> frame,
                                                         std::chrono::milliseconds wait) const {
  std::unique_lock lock(mutex_);
  // Returns early once stopped, as no newer frame may come. The result is null if nothing has been
  // played by then.
  changed_.wait_for(lock, wait, [&] {
    return state_.stopped || (latest_ && (!frame || latest_->snapshot.frame > *frame));
  });
  return latest_;
}

}  // namespace sim
