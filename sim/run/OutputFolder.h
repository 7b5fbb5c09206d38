// A run's output folder, all or nothing: the run writes into a private folder
// beside DIR, and only the whole output, flushed to disk, takes DIR's place, in
// one step. Until then DIR is as it was, whatever stops the run.
//
// The private folder is DIR's parent/.NAME.run-PID-XXXXXX, created exclusively
// and held by its run (OutputFolder-linux.cpp: an flock on the folder; -win32:
// the pid in its name). A run clears such folders, and .NAME.old-PID-XXXXXX
// ones, whose run has gone: killed before its output was whole, or after.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace sim {

// Whether an output is flushed to disk before it takes DIR's place.
enum class Durability : unsigned char {
  Flushed,
  // For output read once and thrown away, as check's runs' is: DIR still holds
  // the earlier output or the whole of this one, but a crash of the machine
  // may lose what the disk has not been given yet.
  Unflushed,
};

// What each platform gives an output folder (OutputFolder-linux.cpp, -win32.cpp).
namespace output_platform {

// Holds a folder against other runs for as long as it lives.
class Claim {
 public:
  struct Hold;
  explicit Claim(std::unique_ptr<Hold> hold);
  Claim(Claim&&) noexcept;
  Claim& operator=(Claim&&) noexcept;
  ~Claim();

 private:
  std::unique_ptr<Hold> hold_;
};

// Makes PREFIX-PID-XXXXXX in parent, a name no one else has; throws with the reason.
std::filesystem::path CreateUniqueFolder(const std::filesystem::path& parent,
                                         const std::string& prefix);
// Holds a folder this process made, so that runs into the same DIR wait for it.
Claim ClaimOwn(const std::filesystem::path& folder);
// Waits until no other run holds the folder at path, and holds it; nothing
// when nothing is at path any more; throws when it is no folder.
std::optional<Claim> ClaimExisting(const std::filesystem::path& folder);
// Holds a leftover of run pid once that run has gone; nothing while it lives.
std::optional<Claim> ClaimAbandoned(const std::filesystem::path& folder, long pid);
// Gives the folder the permissions a new folder gets and, when Flushed,
// flushes it, every file and folder in it, to disk.
void Flush(const std::filesystem::path& folder, Durability durability);
// Flushes the record of the folder's entries, after renames in it.
void FlushEntries(const std::filesystem::path& folder);
// Renames from to to when nothing is at to; false when something is.
bool RenameIfFree(const std::filesystem::path& from, const std::filesystem::path& to);
// Whether a filesystem is mounted on the folder, which no rename can move.
bool IsMountPoint(const std::filesystem::path& folder);
// Swaps the two in one step; false where the filesystem cannot.
bool Exchange(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace output_platform

class OutputFolder {
 public:
  // Refuses, before anything is written, a DIR whose output could not go in
  // place at the end: no folder, one that holds what no run writes
  // (sim/run/EarlierOutput.h), a mount point, a name too long for the private
  // folder beside it, a parent where no folder can be made. Then clears what
  // killed runs into DIR left and creates the private folder. Throws
  // std::runtime_error naming the folder, quoted, and the reason.
  explicit OutputFolder(const std::filesystem::path& outDir);
  // Removes the private folder unless Commit put it in place.
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Where the run writes its output.
  const std::filesystem::path& Building() const { return building_; }
  // Flushes every file to disk (but Unflushed) and puts the private folder in
  // DIR's place; the earlier output goes. Throws std::runtime_error, DIR as it
  // was, when it cannot.
  void Commit(Durability durability = Durability::Flushed);

 private:
  void ClearLeftovers() const;
  void PutInPlace() const;
  void FlushEntries(const std::filesystem::path& folder) const;

  std::string shown_;  // DIR as given, quoted for messages
  std::filesystem::path outDir_;
  std::filesystem::path building_;
  std::optional<output_platform::Claim> own_;
  bool committed_ = false;
  Durability durability_ = Durability::Flushed;
};

}  // namespace sim
