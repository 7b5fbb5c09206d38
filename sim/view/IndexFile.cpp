/*
 * Writes a trace's index as one flat run of little-endian fields and reads it back only if it fits
 * the trace and this simulator. Encode and Decode must agree field by field: magic, meaning of the
 * bits, stamp, counts, frames, samples, handles. Decode treats the file as possibly damaged and
 * checks each size before it reads or allocates, giving nothing at the first mismatch.
 * WriteIndexFile fills a temporary file and renames it, so a reader finds either the old index or
 * a whole new one.
 */
#include "sim/view/IndexFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "sim/render/Timeline.h"
#include "sim/scripthook/NativeCatalogue.h"

namespace sim::view {

namespace {

// The first bytes of every index file; the number is the format's version,
// raised whenever the layout below changes.
constexpr std::string_view magic = "halvenor-trace-index 1\n";
// These sizes must follow Encode: Decode uses them to check that the bytes are there before it
// reads them without further checks.
constexpr std::size_t meaningBytes = 8;
constexpr std::size_t stampBytes = 7 * 8;
// The first frame's number, the count of frames and the end line.
constexpr std::size_t countsBytes = 3 * 8;
constexpr std::size_t frameBytes = 4 * 8;
// Five floats of 4 bytes, 2 for flashAlpha and 1 each for tint, overlay and keysDown: 20 + 2 + 3.
constexpr std::size_t sampleBytes = 25;
constexpr std::size_t handleBytes = 8;  // and its description's
// Larger than any index of a trace a 64-bit size can hold is read as damaged.
constexpr std::uint64_t maxFrames = std::uint64_t{1} << 40;

// What the frames' native bits and the samples' key bits stand for: the
// catalogue's natives and the tracked keys, in order. An index made by a
// simulator that numbers them otherwise is of no use to this one.
std::uint64_t MeaningOfBits() {
  std::uint64_t hash = 14695981039346656037u;
  auto add = [&hash](std::string_view text) {
    for (char c : text) {
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    }
    // The newline marks where a name ends; without it "ab", "c" would hash like "a", "bc". Order
    // counts too, so swapping two natives changes the result.
    hash = (hash ^ '\n') * 1099511628211u;
  };
  for (const NativeInfo& native : NativeCatalogue()) {
    add(native.name);
  }
  for (const render::TrackedKey& key : render::trackedKeys) {
    add(key.name);
  }
  return hash;
}

// Little-endian, whatever the machine.
void Put(std::string& out, std::uint64_t value, int bytes = 8) {
  // Only the low `bytes` bytes are kept: 0x0102 in 2 bytes is written as 02 01. The caller must
  // pass a width that holds the value, at most 8.
  char little[8];
  for (int i = 0; i < bytes; ++i) {
    little[i] = static_cast<char>((value >> (8 * i)) & 0xffu);
  }
  out.append(little, static_cast<std::size_t>(bytes));
}

// A cursor over bytes owned elsewhere. Get and Take do not check that enough is left, so Decode
// has to do so before it calls them.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : rest_(bytes) {}

  std::uint64_t Get(int bytes = 8) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      // By way of unsigned char, since a plain char of 0x80 may be negative and would set all the
      // higher bits of the value.
      value |= std::uint64_t{static_cast<unsigned char>(rest_[static_cast<std::size_t>(i)])}
               << (8 * i);
    }
    rest_.remove_prefix(static_cast<std::size_t>(bytes));
    return value;
  }

  float GetFloat() { return std::bit_cast<float>(static_cast<std::uint32_t>(Get(4))); }

  std::size_t Left() const { return rest_.size(); }

  // The result points into the same buffer, so it must be copied to outlive it.
  std::string_view Take(std::size_t bytes) {
    const std::string_view taken = rest_.substr(0, bytes);
    rest_.remove_prefix(bytes);
    return taken;
  }

 private:
  std::string_view rest_;
};

// Stores the float's exact bits, so the value read back is the one that was written.
void PutFloat(std::string& out, float value) {
  Put(out, std::bit_cast<std::uint32_t>(value), 4);
}

std::string Encode(const TraceStamp& stamp, const FrameIndex& index, const RunSeries& series,
                   const RunHandles& handles) {
  std::string out(magic);
  // The handles are not counted, as their texts vary in length; the string grows for them if it
  // must.
  out.reserve(magic.size() + meaningBytes + stampBytes + countsBytes +
              index.Frames().size() * frameBytes + 8 + series.Samples().size() * sampleBytes);
  Put(out, MeaningOfBits());
  // Decode reads the fields in this same order. All have one type, so a swap in one place would
  // compile and make each index look like another trace's.
  for (std::uint64_t field :
       {stamp.size, stamp.modifiedSeconds, stamp.modifiedNanoseconds, stamp.changedSeconds,
        stamp.changedNanoseconds, stamp.inode, stamp.device}) {
    Put(out, field);
  }
  const std::vector<IndexedFrame>& frames = index.Frames();
  Put(out, index.FirstFrame());
  Put(out, frames.size());
  Put(out, index.EndLine());
  for (const IndexedFrame& frame : frames) {
    Put(out, frame.start.offset);
    Put(out, frame.start.line);
    Put(out, frame.firstLine);
    Put(out, frame.natives);
  }
  const std::vector<SeriesSample>& samples = series.Samples();
  Put(out, samples.size());
  for (const SeriesSample& sample : samples) {
    PutFloat(out, sample.timeScale);
    PutFloat(out, sample.meter);
    PutFloat(out, sample.viewHeight);
    PutFloat(out, sample.health);
    PutFloat(out, sample.armour);
    // By way of the unsigned type, so that -1 is stored as FF FF and Decode's cast to int16_t
    // gives -1 again.
    Put(out, static_cast<std::uint16_t>(sample.flashAlpha), 2);
    Put(out, sample.tint ? 1 : 0, 1);
    Put(out, sample.overlay ? 1 : 0, 1);
    Put(out, sample.keysDown, 1);
  }
  Put(out, handles.Handles().size());
  for (const auto& [handle, what] : handles.Handles()) {
    Put(out, handle, 4);
    // The length comes before the text, so the text may hold any byte and needs no end mark.
    Put(out, what.size(), 4);
    out += what;
  }
  return out;
}

// Lines in order, each frame starting in the trace and after the one before.
bool Consistent(const std::vector<IndexedFrame>& frames, std::uint64_t endLine,
                const TraceStamp& stamp) {
  // First lines must rise strictly, but offsets may repeat: in a compressed trace several frames
  // can share one place where a reader starts. The last line of the function needs at least one
  // frame, which Decode has made sure of.
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const IndexedFrame& frame = frames[i];
    const bool ordered = i == 0 || (frame.firstLine > frames[i - 1].firstLine &&
                                    frame.start.offset >= frames[i - 1].start.offset);
    if (!ordered || frame.start.offset > stamp.size || frame.start.line > frame.firstLine) {
      return false;
    }
  }
  return endLine > frames.back().firstLine;
}

std::optional<TraceIndex> Decode(std::string_view bytes, const TraceStamp& stamp) {
  // Once this much is there, every Get up to the end line is within bounds.
  const std::size_t fixed = magic.size() + meaningBytes + stampBytes + countsBytes;
  if (bytes.size() < fixed || !bytes.starts_with(magic)) {
    return std::nullopt;
  }
  Bytes in(bytes.substr(magic.size()));
  if (in.Get() != MeaningOfBits()) {
    return std::nullopt;
  }
  TraceStamp stored;
  for (std::uint64_t* field :
       {&stored.size, &stored.modifiedSeconds, &stored.modifiedNanoseconds, &stored.changedSeconds,
        &stored.changedNanoseconds, &stored.inode, &stored.device}) {
    *field = in.Get();
  }
  const std::uint64_t first = in.Get();
  const std::uint64_t count = in.Get();
  const std::uint64_t endLine = in.Get();
  // With count at most 2^40, the product with frameBytes below is at most 2^45 and cannot
  // overflow. The last test refuses frame numbers that would wrap around.
  if (stored != stamp || count == 0 || count > maxFrames || first + count < first) {
    return std::nullopt;
  }
  // The 8 more are the sample count that follows the frames. Checking before the vector is made
  // keeps a damaged count from claiming memory the file has no bytes for.
  const std::uint64_t withFrames = fixed + count * frameBytes;
  if (bytes.size() < withFrames + 8) {
    return std::nullopt;
  }
  std::vector<IndexedFrame> frames(count);
  for (IndexedFrame& frame : frames) {
    frame.start.offset = in.Get();
    frame.start.line = in.Get();
    frame.firstLine = in.Get();
    frame.natives = in.Get();
  }
  const std::uint64_t sampleCount = in.Get();
  // The order matters: sampleCount is bounded by count first, so the product cannot overflow. The
  // 8 more are the count of handles, read after the samples.
  if (sampleCount > count || in.Left() < sampleCount * sampleBytes + 8 ||
      !Consistent(frames, endLine, stamp)) {
    return std::nullopt;
  }
  std::vector<SeriesSample> samples(sampleCount);
  for (SeriesSample& sample : samples) {
    sample.timeScale = in.GetFloat();
    sample.meter = in.GetFloat();
    sample.viewHeight = in.GetFloat();
    sample.health = in.GetFloat();
    sample.armour = in.GetFloat();
    sample.flashAlpha = static_cast<std::int16_t>(in.Get(2));
    sample.tint = in.Get(1) != 0;
    sample.overlay = in.Get(1) != 0;
    sample.keysDown = static_cast<std::uint8_t>(in.Get(1));
  }
  std::map<std::uint32_t, std::string> handles;
  // The count needs no limit of its own: every round uses up at least handleBytes, so one that is
  // too large runs out of bytes and gives nothing.
  for (std::uint64_t left = in.Get(); left > 0; --left) {
    if (in.Left() < handleBytes) {
      return std::nullopt;
    }
    const auto handle = static_cast<std::uint32_t>(in.Get(4));
    const std::uint64_t size = in.Get(4);
    if (in.Left() < size) {
      return std::nullopt;
    }
    // The text is copied into the map, as the buffer goes once ReadIndexFile returns. Of two
    // entries with the same handle, emplace keeps the first.
    handles.emplace(handle, in.Take(static_cast<std::size_t>(size)));
  }
  // Bytes left over mean that the counts do not describe this file, so it is refused like a short
  // one.
  if (in.Left() != 0) {
    return std::nullopt;
  }
  return TraceIndex{FrameIndex(first, std::move(frames), endLine), RunSeries(std::move(samples)),
                    RunHandles(std::move(handles))};
}

// The whole of a regular file, read without following a link in its place.
std::optional<std::string> ReadWhole(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat status {};
  std::optional<std::string> bytes;
  // Checked on the open descriptor, not the path, so it is the very file that is then read.
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    bytes.emplace(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes->size()) {
      const ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      // An end of file here means the file shrank after fstat. It gives nothing rather than a tail
      // of zeros.
      if (got <= 0) {
        bytes.reset();
        break;
      }
      done += static_cast<std::size_t>(got);
    }
  }
  close(fd);
  return bytes;
}

// A write may take only part of the bytes, so it goes on with the rest. After a failure the file
// holds a part, which the caller has to remove.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::optional<TraceStamp> StampOf(const std::filesystem::path& trace) {
  struct stat status {};
  // stat follows links, so for a linked trace the stamp is that of the file it leads to.
  if (stat(trace.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  // Filled by position: the order must be that of TraceStamp's fields, as the compiler cannot tell
  // one 64-bit number from another.
  return TraceStamp{static_cast<std::uint64_t>(status.st_size),
                    static_cast<std::uint64_t>(status.st_mtim.tv_sec),
                    static_cast<std::uint64_t>(status.st_mtim.tv_nsec),
                    static_cast<std::uint64_t>(status.st_ctim.tv_sec),
                    static_cast<std::uint64_t>(status.st_ctim.tv_nsec),
                    static_cast<std::uint64_t>(status.st_ino),
                    static_cast<std::uint64_t>(status.st_dev)};
}

std::filesystem::path IndexFileOf(const std::filesystem::path& trace) {
  std::filesystem::path index = trace;
  // Appended, not put in place of the extension: "run.trace" becomes "run.trace.index".
  index += ".index";
  return index;
}

std::optional<TraceIndex> ReadIndexFile(const std::filesystem::path& trace,
                                        const TraceStamp& stamp) {
  const std::optional<std::string> bytes = ReadWhole(IndexFileOf(trace));
  if (!bytes) {
    return std::nullopt;
  }
  return Decode(*bytes, stamp);
}

bool WriteIndexFile(const std::filesystem::path& trace, const TraceStamp& stamp,
                    const FrameIndex& frames, const RunSeries& series, const RunHandles& handles) {
  const std::string bytes = Encode(stamp, frames, series, handles);
  // In the trace's own folder, since rename cannot move a file to another file system. mkstemp
  // replaces the six X's in this string, which is why it is not const.
  std::string temporary = IndexFileOf(trace).string() + ".XXXXXX";
  // mkstemp creates the file new (O_EXCL): nothing already at a name is written through.
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    return false;
  }
  // mkstemp makes the file readable by its owner alone; the mode is widened so that other users'
  // viewers can read the index.
  const bool written = fchmod(fd, 0644) == 0 && WriteAll(fd, bytes);
  // A statement of its own, so that the descriptor is closed after a failed write too. An error
  // reported only by close also counts as a failure.
  const bool closed = close(fd) == 0;
  // The trace may have changed while it was read: such an index is of no trace.
  const bool same = StampOf(trace) == stamp;
  // The rename comes last and only if all else held, so a failure leaves an index already there as
  // it was and removes just the temporary file.
  if (!written || !closed || !same || rename(temporary.c_str(), IndexFileOf(trace).c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace sim::view
