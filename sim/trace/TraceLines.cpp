/*
 * Turns events and frame snapshots into JSON text, one object per item, written straight into a
 * LineBuffer. Each append first works out an upper bound for the line, asks the buffer for that
 * much room, lets the Put functions write through a raw pointer, then hands the end pointer to
 * Written. Every Put function takes the place to write at and returns the place after its text, so
 * calls nest or chain in output order. The line end is left to the caller; TraceRecorder's encoder
 * threads add it.
 */
#include "sim/trace/TraceLines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "sim/trace/JsonText.h"

namespace sim {

namespace {

// A name of the catalogue, escaped, and a hash word.
constexpr std::size_t maxNameAndHashBytes = 256;

// Room for a native line: its fixed text, each slot's two entries and every
// string it may hold, escaped.
std::size_t MaxLineBytes(const NativeEvent& call) {
  // The writers below don't check for space, so this bound must cover the longest line. A new
  // fixed field has to fit in fixedText, and a new string needs its own term. An out slot, for
  // example, spends 15 bytes on `"out",` and `{"out":},`, which leaves 49 of its 64 for the value.
  constexpr std::size_t fixedText = 256;
  constexpr std::size_t perSlot = 64;
  std::size_t bytes =
      fixedText + perSlot * call.slots.size() + MaxJsonStringChars(call.error.size());
  if (call.info != nullptr) {
    bytes += MaxJsonStringChars(call.info->name.size());
  }
  for (const SlotRecord& slot : call.slots) {
    // Counted whatever the slot's kind, so the bound may exceed what is written.
    bytes += MaxJsonStringChars(slot.text.size());
  }
  return bytes;
}

std::size_t MaxLineBytes(const FrameSnapshot& snapshot) {
  // Covers everything but the filter, the one string in the line; it has to grow with any field
  // added to PutSnapshot.
  constexpr std::size_t fixedText = 640;
  return fixedText + (snapshot.filter ? MaxJsonStringChars(snapshot.filter->size()) : 0);
}

// Opens the object and leaves it open: each caller adds its members and the closing brace.
char* PutFrame(char* out, std::uint64_t frame) {
  return PutUnsigned(Put(out, "{\"frame\":"), frame);
}

char* PutTriple(char* out, const Vec3& value) {
  *out++ = '[';
  out = PutFloat(out, value.x);
  *out++ = ',';
  out = PutFloat(out, value.y);
  *out++ = ',';
  out = PutFloat(out, value.z);
  *out++ = ']';
  return out;
}

// The same 32 bits read by kind: 0xffffffff is -1 as Int and 4294967295 as Uint, and 0x3f800000 is
// 1.0 as Float.
char* PutWordAs(char* out, ArgKind kind, std::uint32_t word) {
  switch (kind) {
    case ArgKind::Int:
    case ArgKind::OutInt:
      return PutInt(out, static_cast<std::int32_t>(word));
    case ArgKind::Float:
    case ArgKind::OutFloat:
      return PutFloat(out, std::bit_cast<float>(word));
    case ArgKind::Bool:
      // Just the low byte counts, so 0x100 is false and 0x101 is true.
      return PutBool(out, (word & 0xffu) != 0);
    case ArgKind::Uint:
    case ArgKind::Handle:
    case ArgKind::OutHandle:
    case ArgKind::Text:
      break;
  }
  return PutUnsigned(out, word);
}

// A slot as the plug-in filled it: its word, or what it pointed at.
char* PutSlot(char* out, ArgKind kind, std::uint32_t word) {
  if (kind == ArgKind::Text) {
    return Put(out, "\"text\"");
  }
  if (IsOut(kind)) {
    return Put(out, "\"out\"");
  }
  return PutHexWord(out, word);
}

// A slot decoded by the native's signature.
char* PutArg(char* out, ArgKind kind, const SlotRecord& record) {
  if (kind == ArgKind::Text) {
    return PutString(out, record.text);
  }
  if (IsOut(kind)) {
    out = Put(out, "{\"out\":");
    // An out-argument without a written value gives null, which keeps it apart from a written 0.
    out = record.written ? PutWordAs(out, kind, *record.written) : Put(out, "null");
    *out++ = '}';
    return out;
  }
  return PutWordAs(out, kind, record.word);
}

// Null stands for an unknown native, a call without a result and a native that returns nothing.
char* PutResult(char* out, const NativeEvent& call) {
  if (call.info == nullptr || !call.result) {
    return Put(out, "null");
  }
  std::uint32_t word = *call.result;
  switch (call.info->result) {
    case ResultKind::Int:
      return PutInt(out, static_cast<std::int32_t>(word));
    case ResultKind::Bool:
      return PutBool(out, (word & 0xffu) != 0);
    case ResultKind::Uint:
    case ResultKind::Handle:
      return PutUnsigned(out, word);
    case ResultKind::None:
      break;
  }
  return Put(out, "null");
}

char* PutNameAndHash(char* out, const NativeInfo* info, std::uint32_t hash) {
  out = info != nullptr ? PutString(out, info->name) : Put(out, "null");
  return PutHexWord(Put(out, ",\"hash\":"), hash);
}

// Each native's name and hash as a line writes them, made once.
const std::vector<std::string>& NamesAndHashes() {
  // Both encoder threads may get here first; the language runs a static's initialiser once and
  // makes the other thread wait. Texts stand in catalogue order, so a native's index must be its
  // position there.
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> made;
    for (const NativeInfo& info : NativeCatalogue()) {
      LineBuffer text;
      text.Written(PutNameAndHash(text.Room(maxNameAndHashBytes), &info, info.hash));
      made.emplace_back(text.View());
    }
    return made;
  }();
  return texts;
}

// Lists are written with a comma after every entry, the last one then taken
// back by the closing bracket. The call's fields are read into locals once: the
// writes through `out` could alias them.
char* PutNative(char* out, const NativeEvent& call) {
  const NativeInfo* info = call.info;
  const SlotRecord* records = call.slots.data();
  std::size_t slots = call.slots.size();
  const ArgKind* kinds = info != nullptr ? info->args.data() : nullptr;
  // Slots and signature may differ in number. With 3 slots and 2 declared arguments, the third
  // slot is written as a plain word; with 1 slot and 2 arguments, the second argument is left out.
  std::size_t decoded = info != nullptr ? std::min(slots, info->args.size()) : 0;
  out = Put(PutFrame(out, call.frame), ",\"event\":\"native\",\"name\":");
  // The prepared text holds the catalogue's hash, so a call made under another hash is written out
  // with its own.
  if (info != nullptr && call.hash == info->hash) {
    const std::string& text = NamesAndHashes()[info->index];
    std::memcpy(out, text.data(), text.size());
    out += text.size();
  } else {
    out = PutNameAndHash(out, info, call.hash);
  }
  out = Put(out, ",\"slots\":[");
  for (std::size_t slot = 0; slot < slots; ++slot) {
    out = slot < decoded ? PutSlot(out, kinds[slot], records[slot].word)
                         : PutHexWord(out, records[slot].word);
    *out++ = ',';
  }
  // With no slots there is no comma to take back, and stepping back would overwrite the opening
  // bracket.
  out -= slots != 0 ? 1 : 0;
  out = Put(out, "],\"args\":");
  // An unknown native gets null here, a known one called without slots an empty list.
  if (info != nullptr) {
    *out++ = '[';
    for (std::size_t slot = 0; slot < slots; ++slot) {
      out = slot < decoded ? PutArg(out, kinds[slot], records[slot])
                           : PutUnsigned(out, records[slot].word);
      *out++ = ',';
    }
    out -= slots != 0 ? 1 : 0;
    *out++ = ']';
  } else {
    out = Put(out, "null");
  }
  out = PutResult(Put(out, ",\"result\":"), call);
  if (!call.error.empty()) {
    out = PutString(Put(out, ",\"error\":"), call.error);
  }
  *out++ = '}';
  return out;
}

// Enough without measuring, as these lines hold no strings: a 20-digit frame and a 20-character
// number still stay under 90 bytes.
constexpr std::size_t maxKeyOrWaitBytes = 128;

char* PutKey(char* out, const KeyEvent& key) {
  out = PutInt(Put(PutFrame(out, key.frame), ",\"event\":\"key\",\"code\":"), key.code);
  out = PutBool(Put(out, ",\"down\":"), key.Down());
  *out++ = '}';
  return out;
}

char* PutWait(char* out, const WaitEvent& wait) {
  out =
      PutUnsigned(Put(PutFrame(out, wait.frame), ",\"event\":\"wait\",\"ms\":"), wait.milliseconds);
  *out++ = '}';
  return out;
}

char* PutSnapshot(char* out, const FrameSnapshot& snapshot) {
  // TraceReader takes a line with this event name as the end of its trace frame, and refuses a
  // trace whose last frame lacks it.
  out = Put(PutFrame(out, snapshot.frame), ",\"event\":\"frame\",\"time_scale\":");
  out = Put(PutFloat(out, snapshot.timeScale), ",\"filter\":");
  // No filter gives null, an empty one an empty string.
  out = snapshot.filter ? PutString(out, *snapshot.filter) : Put(out, "null");
  out = PutBool(Put(out, ",\"scripted_cams\":"), snapshot.scriptedCams);
  out = PutTriple(Put(out, ",\"view\":{\"position\":"), snapshot.viewPosition);
  out = PutTriple(Put(out, ",\"rotation\":"), snapshot.viewRotation);
  // The brace that closes "view" is part of this text, and the one closing "player" part of
  // "hud_hidden", so these members can't be reordered alone.
  out = PutTriple(Put(out, "},\"player\":{\"position\":"), snapshot.playerPosition);
  out = PutInt(Put(out, ",\"health\":"), snapshot.health);
  out = PutInt(Put(out, ",\"armour\":"), snapshot.armour);
  out = PutBool(Put(out, "},\"hud_hidden\":"), snapshot.hudHidden);
  out = PutUnsigned(Put(out, ",\"draws\":"), std::uint64_t{snapshot.draws.size()});
  out = PutUnsigned(Put(out, ",\"timer_a\":"), snapshot.timerA);
  out = PutUnsigned(Put(out, ",\"timer_b\":"), snapshot.timerB);
  *out++ = '}';
  return out;
}

template <typename Item>
std::string LineOf(const Item& item) {
  LineBuffer line;
  AppendTraceLine(line, item);
  // Copied, since the buffer ends with this call.
  return std::string(line.View());
}

}  // namespace

void AppendTraceLine(LineBuffer& out, const Event& event) {
  // Each alternative needs an overload of its own: one without would convert back to Event and
  // call this function again without end.
  std::visit([&out](const auto& happened) { AppendTraceLine(out, happened); }, event);
}

void AppendTraceLine(LineBuffer& out, const NativeEvent& call) {
  out.Written(PutNative(out.Room(MaxLineBytes(call)), call));
}

void AppendTraceLine(LineBuffer& out, const KeyEvent& key) {
  out.Written(PutKey(out.Room(maxKeyOrWaitBytes), key));
}

void AppendTraceLine(LineBuffer& out, const WaitEvent& wait) {
  out.Written(PutWait(out.Room(maxKeyOrWaitBytes), wait));
}

void AppendTraceLine(LineBuffer& out, const FrameSnapshot& snapshot) {
  out.Written(PutSnapshot(out.Room(MaxLineBytes(snapshot)), snapshot));
}

std::string TraceLine(const Event& event) {
  return LineOf(event);
}

std::string TraceLine(const FrameSnapshot& snapshot) {
  return LineOf(snapshot);
}

}  // namespace sim
