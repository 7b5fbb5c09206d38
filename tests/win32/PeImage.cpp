#include "tests/win32/PeImage.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace halvenor_test {

namespace {

constexpr std::uint32_t peHeaderOffsetField = 0x3c;
constexpr std::uint32_t fileHeaderBytes = 20;
constexpr std::uint32_t sectionHeaderBytes = 40;
constexpr std::uint32_t importDescriptorBytes = 20;
constexpr std::uint32_t pe32DirectoryCountOffset = 92;
constexpr std::uint32_t pe32DirectoriesOffset = 96;
constexpr std::uint32_t exportDirectory = 0;
constexpr std::uint32_t importDirectory = 1;
constexpr std::uint32_t importByOrdinal = 0x80000000u;

struct Section {
  std::uint32_t virtualAddress;
  std::uint32_t virtualSize;
  std::uint32_t rawSize;
  std::uint32_t rawOffset;
};

// Every read is bounds-checked: a malformed image is an error, never a crash.
class ImageBytes {
 public:
  explicit ImageBytes(std::vector<char> bytes) : bytes_(std::move(bytes)) {}

  template <typename T>
  T At(std::uint32_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) {
      throw std::runtime_error("truncated image");
    }
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }

  std::string TextAt(std::uint32_t offset) const {
    std::string text;
    for (char c = At<char>(offset); c != '\0'; c = At<char>(++offset)) {
      text += c;
    }
    return text;
  }

  void AddSection(Section section) { sections_.push_back(section); }

  std::uint32_t FileOffset(std::uint32_t rva) const {
    for (const Section& section : sections_) {
      std::uint32_t extent = std::max(section.virtualSize, section.rawSize);
      if (rva >= section.virtualAddress && rva - section.virtualAddress < extent) {
        return section.rawOffset + (rva - section.virtualAddress);
      }
    }
    throw std::runtime_error("address outside every section");
  }

  std::uint32_t Rva32(std::uint32_t rva, std::uint32_t field) const {
    return At<std::uint32_t>(FileOffset(rva) + field);
  }
  std::string TextAtRva(std::uint32_t rva) const { return TextAt(FileOffset(rva)); }

 private:
  std::vector<char> bytes_;
  std::vector<Section> sections_;
};

void ReadImports(const ImageBytes& image, std::uint32_t tableRva, PeImage& pe) {
  for (std::uint32_t descriptor = tableRva;; descriptor += importDescriptorBytes) {
    std::uint32_t lookupRva = image.Rva32(descriptor, 0);
    std::uint32_t nameRva = image.Rva32(descriptor, 12);
    std::uint32_t addressRva = image.Rva32(descriptor, 16);
    if (nameRva == 0) {
      return;
    }
    std::set<std::string>& names = pe.imports[image.TextAtRva(nameRva)];
    // Linkers that leave no lookup table keep the names in the address table.
    std::uint32_t thunk = lookupRva != 0 ? lookupRva : addressRva;
    for (;; thunk += 4) {
      std::uint32_t entry = image.Rva32(thunk, 0);
      if (entry == 0) {
        break;
      }
      names.insert((entry & importByOrdinal) != 0
                       ? "#" + std::to_string(entry & 0xffffu)
                       : image.TextAtRva(entry + 2));  // after the two-byte hint
    }
  }
}

void ReadExports(const ImageBytes& image, std::uint32_t directoryRva, PeImage& pe) {
  pe.exportedFunctions = image.Rva32(directoryRva, 20);
  std::uint32_t nameCount = image.Rva32(directoryRva, 24);
  std::uint32_t namesRva = image.Rva32(directoryRva, 32);
  for (std::uint32_t i = 0; i < nameCount; ++i) {
    pe.exportedNames.push_back(image.TextAtRva(image.Rva32(namesRva + 4 * i, 0)));
  }
}

}  // namespace

PeImage ReadPeImage(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error("cannot open " + path.string());
  }
  ImageBytes image(std::vector<char>(std::istreambuf_iterator<char>(file), {}));
  if (image.At<std::uint16_t>(0) != 0x5a4d) {
    throw std::runtime_error("no MZ header");
  }
  std::uint32_t peHeader = image.At<std::uint32_t>(peHeaderOffsetField);
  if (image.At<std::uint32_t>(peHeader) != 0x00004550) {
    throw std::runtime_error("no PE signature");
  }
  std::uint32_t fileHeader = peHeader + 4;
  PeImage pe;
  pe.machine = image.At<std::uint16_t>(fileHeader);
  std::uint16_t sectionCount = image.At<std::uint16_t>(fileHeader + 2);
  std::uint16_t optionalHeaderBytes = image.At<std::uint16_t>(fileHeader + 16);
  pe.characteristics = image.At<std::uint16_t>(fileHeader + 18);
  std::uint32_t optionalHeader = fileHeader + fileHeaderBytes;
  pe.optionalHeaderMagic = image.At<std::uint16_t>(optionalHeader);
  if (pe.optionalHeaderMagic != PeImage::magicPe32) {
    return pe;  // the directories below are laid out for PE32 only
  }

  std::uint32_t sectionTable = optionalHeader + optionalHeaderBytes;
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    std::uint32_t header = sectionTable + i * sectionHeaderBytes;
    image.AddSection({image.At<std::uint32_t>(header + 12), image.At<std::uint32_t>(header + 8),
                      image.At<std::uint32_t>(header + 16), image.At<std::uint32_t>(header + 20)});
  }

  std::uint32_t directoryCount = image.At<std::uint32_t>(optionalHeader + pe32DirectoryCountOffset);
  auto directoryRva = [&](std::uint32_t index) -> std::uint32_t {
    return index < directoryCount
               ? image.At<std::uint32_t>(optionalHeader + pe32DirectoriesOffset + 8 * index)
               : 0;
  };
  if (std::uint32_t rva = directoryRva(importDirectory); rva != 0) {
    ReadImports(image, rva, pe);
  }
  if (std::uint32_t rva = directoryRva(exportDirectory); rva != 0) {
    ReadExports(image, rva, pe);
  }
  return pe;
}

}  // namespace halvenor_test
