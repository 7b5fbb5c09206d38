// A byte buffer that trace lines are written into through a raw pointer: a
// writer asks for room for the most it may write, writes, and says where it
// stopped. It keeps the size it has grown to, so that once it holds a working
// amount of lines, writing one allocates nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace sim {

class LineBuffer {
 public:
  // Where to write up to `bytes` more after what the buffer holds.
  char* Room(std::size_t bytes) {
    if (capacity_ - size_ < bytes) {
      Grow(bytes);
    }
    return data_.get() + size_;
  }
  // Keeps what was written since the last Room, up to `end`.
  void Written(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

  void Append(std::string_view bytes);
  std::string_view View() const { return {data_.get(), size_}; }
  std::size_t Size() const { return size_; }
  void Clear() { size_ = 0; }

 private:
  void Grow(std::size_t bytes);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace sim
