#include "sim/scripthook/Host.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sim {

namespace {

constexpr std::size_t maxTextBytes = 255;

std::string ReadText(std::uint32_t address) {
  const char* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(address));
  return text == nullptr ? std::string() : std::string(text, strnlen(text, maxTextBytes));
}

// The call as the plug-in made it: its hash and each filled slot, texts read out.
NativeEvent CallAsMade(const NativeContext& context, std::uint32_t hash, std::uint64_t frame) {
  NativeEvent event;
  event.frame = frame;
  event.hash = hash;
  event.info = FindNative(hash);
  std::uint32_t filled = std::min(context.argCount, maxNativeArgs);
  event.slots.resize(filled);
  for (std::uint32_t slot = 0; slot < filled; ++slot) {
    event.slots[slot].word = context.argSlots[slot];
    if (event.info != nullptr && slot < event.info->args.size() &&
        event.info->args[slot] == ArgKind::Text) {
      event.slots[slot].text = ReadText(context.argSlots[slot]);
    }
  }
  return event;
}

}  // namespace

Host& Host::Instance() {
  static Host host;
  return host;
}

void Host::Reset() {
  handlers_.clear();
  keyStates_.fill(0);
  events.clear();
  onEvent = nullptr;
  recording = true;
  lifecycle_ = {};
  frame_ = 0;
}

void Host::Handle(std::uint32_t hash, NativeHandler handler) {
  if (FindNative(hash) == nullptr) {
    throw std::invalid_argument("the host knows no native with this hash");
  }
  handlers_[hash] = std::move(handler);
}

void Host::Handle(std::string_view name, NativeHandler handler) {
  Handle(HashNativeName(name), std::move(handler));
}

void Host::Record(Event event) {
  if (!recording) {
    return;
  }
  if (onEvent) {
    onEvent(event);
  } else {
    events.push_back(std::move(event));
  }
}

void Host::Invoke(NativeContext& context, std::uint32_t hash) {
  NativeEvent event = CallAsMade(context, hash, frame_);
  if (AnsweredDead()) {
    event.error = "called after IsThreadAlive answered false";
    Record(std::move(event));
    return;
  }
  if (event.info == nullptr) {
    event.error = "unknown native";
    Record(std::move(event));
    return;
  }
  if (context.argCount != event.info->args.size()) {
    event.error = "expected " + std::to_string(event.info->args.size()) + " arguments, got " +
                  std::to_string(context.argCount);
    Record(std::move(event));
    return;
  }
  bool hasResult = event.info->result != ResultKind::None;
  auto handler = handlers_.find(hash);
  // A result the handler leaves alone reads as 0 rather than as stale stack.
  if (hasResult && (event.slots.empty() || handler == handlers_.end())) {
    context.argSlots[0] = 0;
  }
  if (handler != handlers_.end()) {
    NativeCall call(context, event);
    try {
      handler->second(call);
    } catch (const std::exception& error) {
      event.error = error.what();
      // A failed answer reads as 0, not as the argument still in slot 0.
      if (hasResult) {
        context.argSlots[0] = 0;
      }
    }
  }
  if (hasResult) {
    event.result = context.argSlots[0];
  }
  Record(std::move(event));
}

std::int16_t Host::KeyState(int code) {
  std::int16_t state = (code >= 0 && code < 256) ? keyStates_[code] : 0;
  Record(KeyEvent{frame_, code, state});
  return state;
}

}  // namespace sim
