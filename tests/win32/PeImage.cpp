#include "tests/win32/PeImage.h"

#include <cstdint>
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
constexpr std::uint32_t pe32DllCharacteristicsOffset = 70;
constexpr std::uint32_t exportDirectory = 0;
constexpr std::uint32_t importDirectory = 1;
constexpr std::uint32_t resourceDirectory = 2;
constexpr std::uint32_t importByOrdinal = 0x80000000u;
constexpr std::uint32_t resourceSubdirectory = 0x80000000u;
constexpr std::uint32_t resourceVersion = 16;
// Type, name and language: a resource's data lies three directories deep.
constexpr int resourceLevels = 3;
constexpr std::uint32_t fixedVersionSignature = 0xfeef04bdu;
constexpr std::uint32_t fixedVersionBytes = 52;
constexpr std::uint16_t textValue = 1;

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
  std::uint16_t Rva16(std::uint32_t rva, std::uint32_t field) const {
    return At<std::uint16_t>(FileOffset(rva) + field);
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

// The file offset of the first resource of type (its first name, in its first
// language), or 0 for none.
std::uint32_t FindResource(const ImageBytes& image, std::uint32_t rootRva, std::uint32_t type) {
  std::uint32_t directory = rootRva;
  for (int level = 0; level < resourceLevels; ++level) {
    std::uint32_t entries = image.Rva16(directory, 12) + image.Rva16(directory, 14);
    std::uint32_t target = 0;
    for (std::uint32_t i = 0; i < entries && target == 0; ++i) {
      std::uint32_t entry = directory + 16 + 8 * i;
      if (level > 0 || image.Rva32(entry, 0) == type) {
        target = image.Rva32(entry, 4);
      }
    }
    if (target == 0) {
      return 0;
    }
    if (((target & resourceSubdirectory) != 0) == (level == resourceLevels - 1)) {
      throw std::runtime_error("malformed resource directory");
    }
    directory = rootRva + (target & ~resourceSubdirectory);
  }
  return image.FileOffset(image.Rva32(directory, 0));
}

// A block of a version resource: its length, its value's length, its type, a
// UTF-16 key, then its value and its child blocks, each at a 32-bit boundary.
struct VersionBlock {
  std::string key;
  std::uint32_t value = 0;
  std::uint32_t valueBytes = 0;
  std::uint32_t children = 0;
  std::uint32_t end = 0;
};

std::uint32_t Aligned(std::uint32_t offset) {
  return (offset + 3) & ~3u;
}

VersionBlock ReadVersionBlock(const ImageBytes& image, std::uint32_t offset, std::uint32_t limit) {
  VersionBlock block;
  std::uint16_t length = image.At<std::uint16_t>(offset);
  block.end = offset + length;
  if (length < 6 || block.end > limit) {
    throw std::runtime_error("malformed version block");
  }
  std::uint32_t at = offset + 6;
  for (std::uint16_t unit = image.At<std::uint16_t>(at); unit != 0;
       unit = image.At<std::uint16_t>(at)) {
    block.key += unit < 0x80 ? static_cast<char>(unit) : '?';
    at += 2;
  }
  std::uint16_t valueLength = image.At<std::uint16_t>(offset + 2);
  // A text value's length counts UTF-16 units with the closing zero.
  bool text = image.At<std::uint16_t>(offset + 4) == textValue;
  block.value = Aligned(at + 2);
  block.valueBytes = text ? 2u * valueLength : valueLength;
  block.children = Aligned(block.value + block.valueBytes);
  return block;
}

template <typename Visit>
void ForEachChild(const ImageBytes& image, const VersionBlock& parent, Visit visit) {
  for (std::uint32_t child = parent.children; child < parent.end;) {
    VersionBlock block = ReadVersionBlock(image, child, parent.end);
    visit(block);
    child = Aligned(block.end);
  }
}

std::string TextValue(const ImageBytes& image, const VersionBlock& block) {
  std::string text;
  for (std::uint32_t at = block.value; at + 2 <= block.value + block.valueBytes; at += 2) {
    std::uint16_t unit = image.At<std::uint16_t>(at);
    if (unit == 0) {
      break;
    }
    text += unit < 0x80 ? static_cast<char>(unit) : '?';
  }
  return text;
}

std::array<std::uint16_t, 4> VersionNumbers(const ImageBytes& image, std::uint32_t offset) {
  std::uint32_t high = image.At<std::uint32_t>(offset);
  std::uint32_t low = image.At<std::uint32_t>(offset + 4);
  return {static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high),
          static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low)};
}

void ReadVersion(const ImageBytes& image, std::uint32_t offset, PeImage& pe) {
  VersionBlock root = ReadVersionBlock(image, offset, UINT32_MAX);
  if (root.key != "VS_VERSION_INFO" || root.valueBytes < fixedVersionBytes ||
      image.At<std::uint32_t>(root.value) != fixedVersionSignature) {
    throw std::runtime_error("malformed version resource");
  }
  pe.fileVersion = VersionNumbers(image, root.value + 8);
  pe.productVersion = VersionNumbers(image, root.value + 16);
  ForEachChild(image, root, [&](const VersionBlock& info) {
    if (info.key != "StringFileInfo") {
      return;
    }
    ForEachChild(image, info, [&](const VersionBlock& table) {
      ForEachChild(image, table, [&](const VersionBlock& entry) {
        pe.versionStrings[table.key][entry.key] = TextValue(image, entry);
      });
    });
  });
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
  pe.timeDateStamp = image.At<std::uint32_t>(fileHeader + 4);
  pe.optionalHeaderMagic = image.At<std::uint16_t>(optionalHeader);
  if (pe.optionalHeaderMagic != PeImage::magicPe32) {
    return pe;  // the directories below are laid out for PE32 only
  }
  pe.dllCharacteristics = image.At<std::uint16_t>(optionalHeader + pe32DllCharacteristicsOffset);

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
  if (std::uint32_t rva = directoryRva(resourceDirectory); rva != 0) {
    if (std::uint32_t version = FindResource(image, rva, resourceVersion); version != 0) {
      ReadVersion(image, version, pe);
    }
  }
  return pe;
}

}  // namespace halvenor_test
