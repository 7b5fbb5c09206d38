#include "sim/scripthook/Host.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sim {

// The call as the plug-in made it, its hash and each filled slot, texts read
// out, in the record of the last call.
NativeEvent& Host::CallAsMade(const NativeContext& context, std::uint32_t hash,
                              const NativeInfo* info, std::uint32_t filled) {
  auto& call = std::get<NativeEvent>(call_);
  call.frame = frame_;
  call.hash = hash;
  call.info = info;
  call.result.reset();
  call.error.clear();
  call.slots.resize(filled);
  // Through locals: the records' bytes could alias the call's own fields.
  SlotRecord* records = call.slots.data();
  const ArgKind* kinds = info != nullptr ? info->args.data() : nullptr;
  std::size_t known = info != nullptr ? info->args.size() : 0;
  for (std::uint32_t slot = 0; slot < filled; ++slot) {
    SlotRecord& record = records[slot];
    record.word = context.argSlots[slot];
    record.written.reset();
    if (slot < known && kinds[slot] == ArgKind::Text) {
      record.text = TextAt(record.word);
    } else if (!record.text.empty()) {
      record.text.clear();
    }
  }
  return call;
}

void Host::Reset() {
  handlers_.assign(NativeCatalogue().size(), nullptr);
  keyStates_.fill(0);
  events.clear();
  onEvent = nullptr;
  keyAnswer = nullptr;
  recording = true;
  lifecycle_ = {};
  frame_ = 0;
}

void Host::Handle(std::uint32_t hash, NativeHandler handler) {
  const NativeInfo* info = FindNative(hash);
  if (info == nullptr) {
    throw std::invalid_argument("the host knows no native with this hash");
  }
  handlers_.resize(NativeCatalogue().size());
  handlers_[info->index] = std::move(handler);
}

void Host::Handle(std::string_view name, NativeHandler handler) {
  Handle(HashNativeName(name), std::move(handler));
}

void Host::Keep(const Event& event) {
  if (onEvent) {
    onEvent(event);
  } else {
    events.push_back(event);
  }
}

// The record of the call is made only while the host records; the handler
// reads the slots from a copy, as the plug-in filled them, whatever it returns
// into slot 0 meanwhile.
void Host::Invoke(NativeContext& context, std::uint32_t hash) {
  const NativeInfo* info = FindNative(hash);
  std::uint32_t filled = std::min(context.argCount, maxNativeArgs);
  NativeEvent* call = recording ? &CallAsMade(context, hash, info, filled) : nullptr;
  if (AnsweredDead()) {
    Refuse(call, "called after IsThreadAlive answered false");
    return;
  }
  if (info == nullptr) {
    Refuse(call, "unknown native");
    return;
  }
  if (context.argCount != info->args.size()) {
    if (call != nullptr) {
      Refuse(call, "expected " + std::to_string(info->args.size()) + " arguments, got " +
                       std::to_string(context.argCount));
    }
    return;
  }
  bool hasResult = info->result != ResultKind::None;
  const NativeHandler* handler =
      info->index < handlers_.size() && handlers_[info->index] ? &handlers_[info->index] : nullptr;
  // A result the handler leaves alone reads as 0 rather than as stale stack.
  if (hasResult && (filled == 0 || handler == nullptr)) {
    context.argSlots[0] = 0;
  }
  if (handler != nullptr) {
    std::uint32_t words[maxNativeArgs];
    std::copy_n(context.argSlots, filled, words);
    NativeCall answering(context, *info, words, filled, call);
    try {
      (*handler)(answering);
    } catch (const std::exception& error) {
      if (call != nullptr) {
        call->error = error.what();
      }
      // A failed answer reads as 0, not as the argument still in slot 0.
      if (hasResult) {
        context.argSlots[0] = 0;
      }
    }
  }
  if (call != nullptr) {
    if (hasResult) {
      call->result = context.argSlots[0];
    }
    Keep(call_);
  }
}

void Host::Refuse(NativeEvent* call, std::string error) {
  if (call != nullptr) {
    call->error = std::move(error);
    Keep(call_);
  }
}

std::int16_t Host::KeyState(int code) {
  std::int16_t state = keyAnswer                   ? keyAnswer(code)
                       : (code >= 0 && code < 256) ? keyStates_[code]
                                                   : 0;
  Record(KeyEvent{frame_, code, state});
  return state;
}

}  // namespace sim
