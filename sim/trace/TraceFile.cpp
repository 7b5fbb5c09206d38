#include "sim/trace/TraceFile.h"

#include <stdexcept>
#include <system_error>

namespace sim {

TraceFile::TraceFile(std::filesystem::path path, bool compressed)
    : path_(std::move(path)), temporary_(TemporaryPath(path_)) {
  // Before the file exists: a build that cannot compress leaves nothing behind.
  if (compressed) {
    zstd_ = std::make_unique<ZstdFrames>(out_);
  }
  out_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    throw std::runtime_error("cannot write the trace " + temporary_.string());
  }
  // A trace of an earlier run must not pass for this run's.
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

TraceFile::~TraceFile() {
  if (!committed_) {
    out_.close();
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
}

void TraceFile::WriteLine(const std::string& line) {
  if (zstd_) {
    zstd_->Write(line);
    zstd_->Write("\n");
  } else {
    out_ << line << '\n';
  }
}

void TraceFile::EndOfTraceFrame() {
  if (zstd_) {
    zstd_->EndOfTraceFrame();
  }
}

void TraceFile::Commit() {
  if (zstd_) {
    zstd_->Finish();
  }
  out_.close();
  if (!out_) {
    throw std::runtime_error("writing the trace " + temporary_.string() + " failed");
  }
  std::error_code error;
  std::filesystem::rename(temporary_, path_, error);
  if (error) {
    throw std::runtime_error("cannot rename " + temporary_.string() + " to " + path_.string() +
                             ": " + error.message());
  }
  committed_ = true;
}

std::filesystem::path TraceFile::TemporaryPath(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  return temporary;
}

}  // namespace sim
