// halvenor-record.jsonl in the folder of the module holding this code: created
// empty (an earlier recording there is replaced), written in whole blocks.
#pragma once

#include <stdint.h>

// False when the file cannot be created.
bool OpenRecordingFile();
// False once a write fails; nothing more is written then.
bool WriteRecordingFile(const char* bytes, uint32_t size);
void CloseRecordingFile();
