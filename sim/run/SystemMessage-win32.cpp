/*
 * Fetches the system's text for an error code and tidies it into one line.
 */
#include "sim/run/SystemMessage-win32.h"

namespace sim {

std::string SystemMessage(DWORD error) {
  char* text = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&text),
      0, nullptr);
  // When FormatMessageA fails, text stays null and length is 0, so the answer is the bare code,
  // such as "error 126".
  std::string words(text != nullptr ? text : "", length);
  LocalFree(text);
  for (char& letter : words) {
    if (letter == '\r' || letter == '\n') {
      letter = ' ';
    }
  }
  // Line breaks are spaces by now, so "Access is denied.\r\n" loses its two spaces and then its
  // full stop.
  while (!words.empty() && (words.back() == ' ' || words.back() == '.')) {
    words.pop_back();
  }
  // Messages about a file name it as the insert %1.
  for (std::size_t at = words.find("%1"); at != std::string::npos; at = words.find("%1")) {
    words.replace(at, 2, "the file");
  }
  const std::string code = "error " + std::to_string(error);
  return words.empty() ? code : words + " (" + code + ")";
}

}  // namespace sim
