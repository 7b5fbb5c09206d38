// The recorder's lines, written as the substitute host's trace writes them,
// straight at a pointer into a buffer with room for them. Each returns the end
// of what it wrote, without the line end.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "recorder/RecordedKinds.h"

// The most a text argument contributes: the plug-in's texts are its own short
// names, and a longer one is cut here.
inline constexpr uint32_t maxRecordedTextBytes = 1024;

// Room for any line these write: a native's fixed text, each slot's two entries,
// and one text argument escaped in full per slot.
inline constexpr size_t maxRecordedLineBytes = 256 + 16 * (64 + 6 * maxRecordedTextBytes);

char* PutRecordingHeader(char* out, const char* recorderVersion);

struct RecordedCall {
  uint64_t frame;
  uint32_t hash;
  const char* name;          // null for a hash the plug-in does not call
  const uint32_t* asFilled;  // the slots as the plug-in filled them
  const SlotKind* kinds;
  uint32_t count;
  ResultKind resultKind;
  uint32_t result;  // slot 0 after the call
};
char* PutNativeLine(char* out, const RecordedCall& call);
char* PutKeyLine(char* out, uint64_t frame, int virtualKey, short state);
char* PutWaitLine(char* out, uint64_t frame, unsigned int milliseconds);
