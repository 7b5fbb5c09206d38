// What a run may replace: a folder that holds nothing but what runs of this
// program write, each thing of the kind a run writes it, so that a user's own
// files, folders and links under DIR are refused and left alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace sim {

// The first thing in dir that no run writes, named for a message, quoted
// ("'notes.txt'", "'sheet.png' (a folder)", "'frames/album.png'"); nothing
// when dir holds only run output. Something that cannot be listed counts as a
// stranger.
std::optional<std::string> StrangerInOutput(const std::filesystem::path& dir);

}  // namespace sim
