// The viewer's page: the files of sim/view/page/, built into the binary so
// that the viewer needs nothing beside it and fetches nothing from anywhere.
#pragma once

#include <span>
#include <string_view>

namespace sim::view {

struct PageFile {
  std::string_view path;  // "/index.html"
  std::string_view contentType;
  std::string_view bytes;
};

// The viewer's page.
std::span<const PageFile> PageFiles();
// The live session's page (halvenor-sim play).
std::span<const PageFile> PlayPageFiles();

}  // namespace sim::view
