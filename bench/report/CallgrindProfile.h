// Instructions of a callgrind profile, split by the object file that executed them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

struct CallgrindProfile {
  // Self instructions of each object.
  std::map<std::string, std::uint64_t> instructionsByObject;
  // Inclusive instructions of calls from one object into another.
  std::map<std::pair<std::string, std::string>, std::uint64_t> callsBetween;
  std::uint64_t total = 0;

  // Self instructions of the objects whose path ends in `fileName`.
  std::uint64_t In(std::string_view fileName) const;
  // What the object `fileName` ran itself or had run for it by any object other
  // than `serving`: its own code and the runtime routines it called.
  std::uint64_t OnBehalfOf(std::string_view fileName, std::string_view serving) const;
};

// Reads a profile written with the Ir event only. Throws std::runtime_error
// when the file cannot be read or its self costs do not add up to its total.
CallgrindProfile ReadCallgrindProfile(const std::filesystem::path& path);
