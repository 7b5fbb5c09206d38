/*
 * Packs each item into a kind byte followed by its fields, with no padding and in the machine's
 * own byte order, and unpacks it again. An Add method asks the buffer for the most its record can
 * take, stores through a moving pointer and then reports where it stopped. The Read methods start
 * just past the kind byte. Writer and reader must agree on the order and types of the fields,
 * since nothing in a record describes them.
 */
#include "sim/trace/EventRecords.h"

#include <cstdint>
#include <cstring>

namespace sim {

namespace {

// A record's fixed fields, beyond its strings: a native's head and each slot.
constexpr std::size_t maxNativeHeadBytes = 64;
// Five of these go to the optional and four to the text's length, which leaves seven for the word.
constexpr std::size_t maxSlotBytes = 16;
constexpr std::size_t maxSmallRecordBytes = 32;

template <typename Value>
char* Store(char* at, const Value& value) {
  // Packed fields can fall on any address, so they are copied bytewise: a store through a cast
  // pointer would need alignment.
  std::memcpy(at, &value, sizeof value);
  return at + sizeof value;
}

template <typename Value>
const char* Load(const char* at, Value& value) {
  std::memcpy(&value, at, sizeof value);
  return at + sizeof value;
}

// Most texts are empty: the copy of one is skipped, not called.
char* StoreText(char* at, std::string_view text) {
  at = Store(at, static_cast<std::uint32_t>(text.size()));
  if (!text.empty()) {
    std::memcpy(at, text.data(), text.size());
  }
  return at + text.size();
}

// The view points into the record itself, so it holds only until the buffer is grown or written
// over.
const char* LoadText(const char* at, std::string_view& text) {
  std::uint32_t size = 0;
  at = Load(at, size);
  text = std::string_view(at, size);
  return at + size;
}

// Clearing a text is a store, where assigning is a call.
const char* LoadText(const char* at, std::string& text) {
  std::string_view stored;
  at = LoadText(at, stored);
  if (stored.empty()) {
    text.clear();
  } else {
    text.assign(stored);
  }
  return at;
}

char* StoreOptional(char* at, const std::optional<std::uint32_t>& value) {
  at = Store(at, static_cast<unsigned char>(value ? 1 : 0));
  // An absent value still writes a zero word: the field takes five bytes either way, and the flag
  // alone tells absent from a stored 0.
  return Store(at, value.value_or(0));
}

const char* LoadOptional(const char* at, std::optional<std::uint32_t>& value) {
  unsigned char present = 0;
  std::uint32_t word = 0;
  at = Load(Load(at, present), word);
  value = present != 0 ? std::optional<std::uint32_t>(word) : std::nullopt;
  return at;
}

std::size_t MaxRecordBytes(const NativeEvent& call) {
  std::size_t bytes = maxNativeHeadBytes + call.error.size() + maxSlotBytes * call.slots.size();
  for (const SlotRecord& slot : call.slots) {
    bytes += slot.text.size();
  }
  return bytes;
}

}  // namespace

void EventRecords::Add(const Event& event) {
  if (const auto* call = std::get_if<NativeEvent>(&event)) {
    // One Room call covers the whole record, because a second could move the storage and leave
    // `at` dangling.
    char* at = Store(bytes_.Room(MaxRecordBytes(*call)), Kind::Native);
    at = Store(at, call->frame);
    at = Store(at, call->hash);
    at = Store(at, call->info);
    at = StoreOptional(at, call->result);
    at = StoreText(at, call->error);
    at = Store(at, static_cast<std::uint32_t>(call->slots.size()));
    for (const SlotRecord& slot : call->slots) {
      at = StoreOptional(Store(at, slot.word), slot.written);
      at = StoreText(at, slot.text);
    }
    bytes_.Written(at);
  } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
    char* at = Store(bytes_.Room(maxSmallRecordBytes), Kind::Key);
    bytes_.Written(Store(Store(Store(at, key->frame), key->code), key->state));
  } else {
    const WaitEvent& wait = std::get<WaitEvent>(event);
    char* at = Store(bytes_.Room(maxSmallRecordBytes), Kind::Wait);
    bytes_.Written(Store(Store(at, wait.frame), wait.milliseconds));
  }
}

void EventRecords::Add(const FrameSnapshot& snapshot) {
  // After Clear the count is behind the vector's size, and the old copies are assigned over before
  // any new one is pushed.
  if (snapshotCount_ == snapshots_.size()) {
    snapshots_.push_back(snapshot);
  } else {
    snapshots_[snapshotCount_] = snapshot;
  }
  char* at = Store(bytes_.Room(maxSmallRecordBytes), Kind::Snapshot);
  // The record holds only the snapshot's index, taken before the count goes up.
  bytes_.Written(Store(at, snapshotCount_++));
}

void EventRecords::AddLine(std::string_view line) {
  char* at = Store(bytes_.Room(maxSmallRecordBytes + line.size()), Kind::Line);
  bytes_.Written(StoreText(at, line));
}

void EventRecords::Clear() {
  bytes_.Clear();
  snapshotCount_ = 0;
}

const char* EventRecords::ReadNative(const char* at, NativeEvent& call) {
  at = Load(at, call.frame);
  at = Load(at, call.hash);
  at = Load(at, call.info);
  at = LoadOptional(at, call.result);
  at = LoadText(at, call.error);
  std::uint32_t slots = 0;
  at = Load(at, slots);
  // Slots kept from the previous call still hold its values, so the loop has to load every field.
  call.slots.resize(slots);
  for (SlotRecord& slot : call.slots) {
    at = LoadOptional(Load(at, slot.word), slot.written);
    at = LoadText(at, slot.text);
  }
  return at;
}

const char* EventRecords::ReadKey(const char* at, KeyEvent& key) {
  return Load(Load(Load(at, key.frame), key.code), key.state);
}

const char* EventRecords::ReadWait(const char* at, WaitEvent& wait) {
  return Load(Load(at, wait.frame), wait.milliseconds);
}

const char* EventRecords::ReadLine(const char* at, std::string_view& line) {
  return LoadText(at, line);
}

const char* EventRecords::ReadSnapshotIndex(const char* at, std::size_t& index) {
  return Load(at, index);
}

}  // namespace sim
