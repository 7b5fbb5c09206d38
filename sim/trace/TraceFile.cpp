#include "sim/trace/TraceFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "sim/files/WriteError.h"
#include "sim/trace/NewFile.h"
#include "sim/trace/QuotedName.h"

namespace sim {

namespace {

// Lines are written out once this much has gathered.
constexpr std::size_t writeBlockBytes = std::size_t{1} << 20;

}  // namespace

TraceFile::TraceFile(std::filesystem::path path, bool compressed)
    : path_(std::move(path)), temporary_(TemporaryPath(path_)) {
  // Before the file exists: a build that cannot compress leaves nothing behind.
  if (compressed) {
    zstd_ = std::make_unique<ZstdFrames>(out_);
  }
  OpenNewFile(out_, temporary_);
  if (!out_) {
    throw std::runtime_error("cannot write the trace " + QuotedName(temporary_.string()) + ": " +
                             std::strerror(errno));
  }
  writeBack_.emplace(temporary_);
  // A trace of an earlier run must not pass for this run's.
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
  // Room for a block and the line that fills it, made once.
  lines_.Room(writeBlockBytes + writeBlockBytes / 4);
}

TraceFile::~TraceFile() {
  if (!committed_) {
    out_.close();
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
}

void TraceFile::EndLine() {
  char* end = lines_.Room(1);
  *end++ = '\n';
  lines_.Written(end);
  if (lines_.Size() >= writeBlockBytes) {
    WriteBuffered();
  }
}

void TraceFile::WriteLine(std::string_view line) {
  lines_.Append(line);
  EndLine();
}

// A compressed trace takes what is buffered at each trace frame's end, so that
// its zstd frames can end there.
void TraceFile::EndOfTraceFrame() {
  if (zstd_) {
    WriteBuffered();
    zstd_->EndOfTraceFrame();
  }
}

void TraceFile::Write(std::string_view lines) {
  WriteBuffered();
  WriteOut(lines);
}

void TraceFile::StartWriteOut() {
  out_.flush();
  writeBack_->Start();
}

void TraceFile::WriteBuffered() {
  WriteOut(lines_.View());
  lines_.Clear();
}

void TraceFile::WriteOut(std::string_view bytes) {
  if (zstd_) {
    zstd_->Write(bytes);
  } else {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (!out_ && writeError_ == 0) {
    writeError_ = WriteError();
  }
}

void TraceFile::Check() const {
  if (writeError_ != 0) {
    throw std::runtime_error("cannot write the trace " + QuotedName(temporary_.string()) + ": " +
                             std::strerror(writeError_));
  }
}

void TraceFile::Commit() {
  WriteBuffered();
  if (zstd_) {
    zstd_->Finish();
  }
  Check();
  out_.close();
  if (!out_) {
    writeError_ = WriteError();
    Check();
  }
  std::error_code error;
  std::filesystem::rename(temporary_, path_, error);
  if (error) {
    throw std::runtime_error("cannot rename " + QuotedName(temporary_.string()) + " to " +
                             QuotedName(path_.string()) + ": " + error.message());
  }
  committed_ = true;
}

std::filesystem::path TraceFile::TemporaryPath(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  return temporary;
}

}  // namespace sim
