// Straight-line repetition: `call` written out `count` times, no loop.
#pragma once

#include <cstddef>
#include <utility>

template <typename Call, std::size_t... index>
inline void RepeatInline(Call call, std::index_sequence<index...>) {
  ((static_cast<void>(index), call()), ...);
}

template <std::size_t count, typename Call>
inline void RepeatInline(Call call) {
  RepeatInline(call, std::make_index_sequence<count>());
}
