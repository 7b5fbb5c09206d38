// Starts the write-out to disk of what a file has been given so far, without
// waiting for it, so that the flush before the file is put in place finds
// most of it done (WriteBack-linux.cpp, -win32.cpp).
#pragma once

#include <filesystem>

namespace sim {

class WriteBack {
 public:
  // Does nothing for a file it cannot open: the flush at the end still writes all.
  explicit WriteBack(const std::filesystem::path& file);
  ~WriteBack();
  WriteBack(const WriteBack&) = delete;
  WriteBack& operator=(const WriteBack&) = delete;

  void Start();

 private:
  int handle_ = -1;
};

}  // namespace sim
