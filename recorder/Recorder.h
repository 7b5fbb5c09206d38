// The recorder build of the plug-in (halvenor-record.dll): the call path, the
// key reads and the waits pass through these, which write every request and
// answer in the trace format to halvenor-record.jsonl in the DLL's folder. They
// read what passes and change nothing of it.
#pragma once

#include <stdint.h>

#include "recorder/RecordedKinds.h"

// After the host ran the native: `asFilled` the slots as the plug-in filled
// them, before the host wrote its result over slot 0; `result` slot 0 after
// the call. Out-argument values are read through their addresses.
void RecordNativeCall(uint32_t hash, const uint32_t* asFilled, const SlotKind* kinds,
                      uint32_t count, ResultKind resultKind, uint32_t result);
void RecordKeyRead(int virtualKey, short state);
// The end of the plug-in's turn, and so of its frame: large blocks of lines go
// to the file here.
void RecordWait(unsigned int milliseconds);
