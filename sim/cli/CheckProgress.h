// The check's results in the suite's order as they come in, one line each on
// standard output, and on a terminal a line of progress on standard error.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class CheckProgress {
 public:
  explicit CheckProgress(std::size_t scenarios);
  ~CheckProgress();
  CheckProgress(const CheckProgress&) = delete;
  CheckProgress& operator=(const CheckProgress&) = delete;

  void Started();
  // Prints the line of scenario `index` once those before it are printed.
  void Finished(std::size_t index, std::string line);

 private:
  void DrawProgress();
  void ClearProgress();

  std::mutex mutex_;
  std::vector<std::optional<std::string>> lines_;
  std::size_t printed_ = 0;
  std::size_t finished_ = 0;
  std::size_t running_ = 0;
  bool terminal_;
};

}  // namespace sim
