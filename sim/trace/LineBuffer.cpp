/*
 * Copies bytes in and grows the storage by moving it, which ends the life of pointers from an
 * earlier Room.
 */
#include "sim/trace/LineBuffer.h"

#include <algorithm>
#include <cstring>

namespace sim {

void LineBuffer::Append(std::string_view bytes) {
  char* at = Room(bytes.size());
  std::memcpy(at, bytes.data(), bytes.size());
  Written(at + bytes.size());
}

void LineBuffer::Grow(std::size_t bytes) {
  // Capacity 100 with 90 used and 200 asked gives 290.
  std::size_t capacity = std::max(2 * capacity_, size_ + bytes);
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ != 0) {
    std::memcpy(data.get(), data_.get(), size_);
  }
  data_ = std::move(data);
  capacity_ = capacity;
}

}  // namespace sim
