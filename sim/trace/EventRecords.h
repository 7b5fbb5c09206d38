// A run's trace items copied, as they come, into one flat buffer of records
// that another thread reads back in order: the host's events, the frame
// states and ready-made lines. Copying a call this way is a few stores where
// encoding it as text is hundreds of instructions; once the buffer has grown
// to a working size, adding allocates nothing.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "sim/scripthook/Events.h"
#include "sim/trace/LineBuffer.h"
#include "sim/world/FrameSnapshot.h"

namespace sim {

class EventRecords {
 public:
  void Add(const Event& event);
  void Add(const FrameSnapshot& snapshot);
  void AddLine(std::string_view line);

  std::size_t Bytes() const { return bytes_.Size(); }
  bool Empty() const { return bytes_.Size() == 0; }
  void Clear();

  // Hands each item, in the order added, to visit: a const NativeEvent&,
  // KeyEvent&, WaitEvent& or FrameSnapshot&, or a std::string_view line.
  // `call` is where the calls are rebuilt, one after another: kept by the
  // caller, it keeps its room.
  template <typename Visit>
  void ForEach(NativeEvent& call, Visit&& visit) const;

 private:
  enum class Kind : unsigned char { Native, Key, Wait, Snapshot, Line };

  // Reads the record at `at` into event; returns where the next starts.
  static const char* ReadNative(const char* at, NativeEvent& call);
  static const char* ReadKey(const char* at, KeyEvent& key);
  static const char* ReadWait(const char* at, WaitEvent& wait);
  static const char* ReadLine(const char* at, std::string_view& line);
  static const char* ReadSnapshotIndex(const char* at, std::size_t& index);

  LineBuffer bytes_;
  // Copied whole, a frame's end only: reusing the copies keeps their room.
  std::vector<FrameSnapshot> snapshots_;
  std::size_t snapshotCount_ = 0;
};

template <typename Visit>
void EventRecords::ForEach(NativeEvent& call, Visit&& visit) const {
  const std::string_view all = bytes_.View();
  const char* at = all.data();
  const char* end = at + all.size();
  while (at != end) {
    switch (static_cast<Kind>(*at++)) {
      case Kind::Native:
        at = ReadNative(at, call);
        visit(static_cast<const NativeEvent&>(call));
        break;
      case Kind::Key: {
        KeyEvent key;
        at = ReadKey(at, key);
        visit(static_cast<const KeyEvent&>(key));
        break;
      }
      case Kind::Wait: {
        WaitEvent wait;
        at = ReadWait(at, wait);
        visit(static_cast<const WaitEvent&>(wait));
        break;
      }
      case Kind::Snapshot: {
        std::size_t index = 0;
        at = ReadSnapshotIndex(at, index);
        visit(static_cast<const FrameSnapshot&>(snapshots_[index]));
        break;
      }
      case Kind::Line: {
        std::string_view line;
        at = ReadLine(at, line);
        visit(line);
        break;
      }
    }
  }
}

}  // namespace sim
