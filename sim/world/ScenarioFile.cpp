/*
 * Turns the text of a scenario file into a Scenario, or throws a ScenarioError that says where the
 * trouble is. LoadScenario reads the bytes and passes them to ParseScenario, which scans the raw
 * text, parses it into a TOML tree and then runs one Read function per top-level key. Each of
 * those lists the keys it knows, fetches them through Reader and writes them over the defaults
 * already in the Scenario. Reader's getters return nothing for an absent key and throw for a wrong
 * type or range, so the caller alone decides between default, unset and "missing". A new key has
 * to be added both to the OnlyKnownKeys list and to the reads below it.
 */
#include "sim/world/ScenarioFile.h"

#include <toml++/toml.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "sim/world/TomlPrescan.h"

namespace sim {

namespace {

// Bounds start frames and lengths alike, so that a start plus a length stays within 200,000,000.
constexpr std::int64_t maxFrames = 100'000'000;
constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int32Min = std::numeric_limits<std::int32_t>::min();
// Stands for "no bound": infinities and NaN are refused before the range is compared, so every
// number left lies within plus and minus this.
constexpr double anyNumber = std::numeric_limits<double>::max();
// Both checks on nesting have to stop at the same depth. Building with another parser limit fails
// here instead of letting them drift apart.
static_assert(maxKeyNesting == TOML_MAX_NESTED_VALUES);
// Far beyond any scenario; a bound on what a mistaken path (a device, a log) reads.
constexpr std::size_t maxFileBytes = 16 << 20;
constexpr std::size_t maxQuotedBytes = 60;

// At most the first maxQuotedBytes of text, cut at a character's start, with
// control characters written as \xNN so that the message stays one line.
std::string Excerpt(std::string_view text) {
  std::size_t cut = std::min(text.size(), maxQuotedBytes);
  // In UTF-8 a byte of the form 10xxxxxx continues a character. If the first byte left out is one,
  // the cut moves back to that character's start: a two-byte character at bytes 59 and 60 gives a
  // cut of 59 and is dropped whole. Text of 60 bytes or fewer never enters the loop.
  while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) {
    --cut;
  }
  std::string excerpt;
  for (char c : text.substr(0, cut)) {
    // Unsigned, because bytes of 0x80 and up are negative where char is signed and would then pass
    // for control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      // Four characters, such as \x0a, and the terminating null.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      excerpt += escaped;
    } else {
      excerpt += c;
    }
  }
  return cut < text.size() ? excerpt + "..." : excerpt;
}

// An empty path means the top level, where the key stands alone without a leading dot; "camera"
// and "pitch" give "camera.pitch".
std::string Join(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// The index counts from zero, so the second [[character]] is reported as character[1].
std::string Element(std::string_view arrayKey, std::size_t index) {
  return std::string(arrayKey) + "[" + std::to_string(index) + "]";
}

// Bounds at the end of a float's range are none that a file should be told about.
std::string RangeMessage(double value, double min, double max) {
  // Float passes the ends of the float range for a side its caller left open, and those are not
  // shown as limits. With a minimum of 0 and no maximum, -1 gives "must be at least 0, not -1",
  // while 1e39 breaks no stated limit and falls through to "is beyond the range of a float".
  constexpr double floatMax = std::numeric_limits<float>::max();
  bool hasMin = min > -floatMax;
  bool hasMax = max < floatMax;
  std::ostringstream text;
  if (hasMin && hasMax) {
    text << "must be from " << min << " to " << max;
  } else if (hasMin && value < min) {
    text << "must be at least " << min;
  } else if (hasMax && value > max) {
    text << "must be at most " << max;
  } else {
    text << "is beyond the range of a float";
  }
  text << ", not " << value;
  return text.str();
}

// Reads typed values out of the parsed file, failing with the position and key at fault.
class Reader {
 public:
  explicit Reader(std::string_view fileName) : fileName_(fileName) {}

  // Being noreturn lets callers go on to use a value they have just tested, and lets KeyCode end
  // without a return. Only the key is shortened and escaped here, so a message that quotes text
  // from the file must pass it through Excerpt first.
  [[noreturn]] void Fail(const toml::source_region& where, const std::string& key,
                         const std::string& message) const {
    std::ostringstream text;
    text << fileName_ << ":" << where.begin.line << ":" << where.begin.column << ": "
         << Excerpt(key) << ": " << message;
    throw ScenarioError(text.str());
  }

  // Without this a misspelt key would be ignored and its default would quietly stand. The position
  // given is that of the key, not of its value.
  void OnlyKnownKeys(const toml::table& table, const std::string& path,
                     std::initializer_list<std::string_view> known) const {
    for (auto&& [key, node] : table) {
      if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
        Fail(key.source(), Join(path, key.str()), "unknown key");
      }
    }
  }

  // Null means the key is absent, which callers take as "keep the defaults". The pointer leads
  // into the parsed tree and is good only as long as that tree lives.
  const toml::table* Table(const toml::table& parent, std::string_view key) const {
    const toml::node* node = parent.get(key);
    if (node == nullptr) {
      return nullptr;
    }
    if (!node->is_table()) {
      Fail(node->source(), std::string(key), "expected a table ([" + std::string(key) + "])");
    }
    return node->as_table();
  }

  std::vector<const toml::table*> Tables(const toml::table& parent, std::string_view key) const {
    std::vector<const toml::table*> tables;
    const toml::node* node = parent.get(key);
    if (node == nullptr) {
      return tables;
    }
    // False for an empty array too, so `character = []` is refused while leaving the key out is
    // fine. Once this has passed, as_table below cannot return null.
    if (!node->is_array_of_tables()) {
      Fail(node->source(), std::string(key),
           "expected an array of tables ([[" + std::string(key) + "]])");
    }
    for (const toml::node& element : *node->as_array()) {
      tables.push_back(element.as_table());
    }
    return tables;
  }

  // The value is read before this is called, so a key of the wrong type is reported as such and
  // not as missing. An absent key has no position of its own, hence the table's.
  template <typename Value>
  Value Required(const toml::table& table, const std::string& path, std::string_view key,
                 std::optional<Value> value) const {
    if (!value) {
      Fail(table.source(), Join(path, key), "missing");
    }
    return *value;
  }

  std::optional<std::int64_t> Integer(const toml::table& table, const std::string& path,
                                      std::string_view key, std::int64_t min,
                                      std::int64_t max) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) {
      return std::nullopt;
    }
    // The exact form takes TOML integers only: 3.0 is refused, not converted.
    std::optional<std::int64_t> value = node->value_exact<std::int64_t>();
    if (!value) {
      Fail(node->source(), Join(path, key), "expected an integer");
    }
    if (*value < min || *value > max) {
      Fail(node->source(), Join(path, key),
           "must be from " + std::to_string(min) + " to " + std::to_string(max) + ", not " +
               std::to_string(*value));
    }
    return value;
  }

  // The upper bound is fixed and the default lower one is the type's own; a caller may raise the
  // lower one but must not go below it, or the narrowing would change the value.
  std::optional<std::int32_t> Int32(const toml::table& table, const std::string& path,
                                    std::string_view key, std::int64_t min = int32Min) const {
    std::optional<std::int64_t> value = Integer(table, path, key, min, int32Max);
    return value ? std::optional<std::int32_t>(static_cast<std::int32_t>(*value)) : std::nullopt;
  }

  double NumberOf(const toml::node& node, const std::string& key, double min, double max) const {
    std::optional<double> value = node.value<double>();
    // Integers count as numbers, so `height = 2` reads as 2.0. The node's type is tested as well,
    // to keep out other types that value() may be willing to convert.
    if (!value || !(node.is_integer() || node.is_floating_point())) {
      Fail(node.source(), key, "expected a number");
    }
    // TOML can spell inf and nan. This has to come before the range check, since NaN compares
    // false with both bounds and would pass it.
    if (!std::isfinite(*value)) {
      Fail(node.source(), key, "must be a finite number");
    }
    if (*value < min || *value > max) {
      Fail(node.source(), key, RangeMessage(*value, min, max));
    }
    return *value;
  }

  std::optional<double> Number(const toml::table& table, const std::string& path,
                               std::string_view key, double min = -anyNumber,
                               double max = anyNumber) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) {
      return std::nullopt;
    }
    return NumberOf(*node, Join(path, key), min, max);
  }

  // Narrows the caller's bounds to what a float can hold before the value is checked, so the cast
  // cannot overflow. A bound of 90 stays 90; an open side becomes the largest float, which
  // RangeMessage recognises.
  std::optional<float> Float(const toml::table& table, const std::string& path,
                             std::string_view key, double min = -anyNumber,
                             double max = anyNumber) const {
    std::optional<double> value =
        Number(table, path, key, std::max(min, -double{std::numeric_limits<float>::max()}),
               std::min(max, double{std::numeric_limits<float>::max()}));
    return value ? std::optional<float>(static_cast<float>(*value)) : std::nullopt;
  }

  // The length must match exactly. Elements are checked one at a time, so integers and fractions
  // may be mixed and a bad one is named by its place, as in character[0].position[2].
  std::optional<std::vector<float>> Floats(const toml::table& table, const std::string& path,
                                           std::string_view key, std::size_t count) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) {
      return std::nullopt;
    }
    const toml::array* array = node->as_array();
    if (array == nullptr || array->size() != count) {
      Fail(node->source(), Join(path, key),
           "expected an array of " + std::to_string(count) + " numbers");
    }
    std::vector<float> values;
    for (std::size_t i = 0; i < count; ++i) {
      double limit = std::numeric_limits<float>::max();
      values.push_back(
          static_cast<float>(NumberOf(*array->get(i), Element(Join(path, key), i), -limit, limit)));
    }
    return values;
  }

  // Three numbers in the order x, y, z; velocities are read through it as well.
  std::optional<Vec3> Position(const toml::table& table, const std::string& path,
                               std::string_view key) const {
    std::optional<std::vector<float>> values = Floats(table, path, key, 3);
    return values ? std::optional<Vec3>(Vec3{(*values)[0], (*values)[1], (*values)[2]})
                  : std::nullopt;
  }

  std::optional<bool> Boolean(const toml::table& table, const std::string& path,
                              std::string_view key) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) {
      return std::nullopt;
    }
    // The type is tested first, so that `in_car = 1` is refused and not taken as true.
    if (!node->is_boolean()) {
      Fail(node->source(), Join(path, key), "expected true or false");
    }
    return node->value<bool>();
  }

  std::optional<std::string> String(const toml::table& table, const std::string& path,
                                    std::string_view key) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) {
      return std::nullopt;
    }
    if (!node->is_string()) {
      Fail(node->source(), Join(path, key), "expected a string");
    }
    return node->value<std::string>();
  }

 private:
  std::string fileName_;
};

void ReadRun(const Reader& in, const toml::table& file, Scenario& scenario) {
  const toml::table* run = in.Table(file, "run");
  if (run == nullptr) {
    return;
  }
  in.OnlyKnownKeys(*run, "run", {"frames", "frame_ms", "seed"});
  // The fallback is the value already in the scenario, so the defaults are kept in one place, the
  // Scenario struct. The other sections follow the same pattern.
  scenario.frames = in.Integer(*run, "run", "frames", 1, maxFrames).value_or(scenario.frames);
  scenario.frameMs = in.Number(*run, "run", "frame_ms", 0.001, 1000.0).value_or(scenario.frameMs);
  // The range 0 to 4,294,967,295 is checked in 64 bits first, which makes the cast lossless.
  scenario.seed = static_cast<std::uint32_t>(
      in.Integer(*run, "run", "seed", 0, std::numeric_limits<std::uint32_t>::max())
          .value_or(scenario.seed));
}

void ReadPlayer(const Reader& in, const toml::table& file, Scenario& scenario) {
  const toml::table* table = in.Table(file, "player");
  if (table == nullptr) {
    return;
  }
  const std::string path = "player";
  in.OnlyKnownKeys(*table, path, {"position", "health", "armour", "wanted", "in_car"});
  PlayerSetup& player = scenario.player;
  player.position = in.Position(*table, path, "position").value_or(player.position);
  player.health = in.Int32(*table, path, "health").value_or(player.health);
  player.armour = in.Int32(*table, path, "armour").value_or(player.armour);
  // Unlike health and armour, which may be negative, this one starts at 0.
  player.wanted = in.Int32(*table, path, "wanted", 0).value_or(player.wanted);
  player.inCar = in.Boolean(*table, path, "in_car").value_or(player.inCar);
}

void ReadCharacters(const Reader& in, const toml::table& file, Scenario& scenario) {
  std::vector<const toml::table*> tables = in.Tables(file, "character");
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const toml::table& table = *tables[i];
    const std::string path = Element("character", i);
    in.OnlyKnownKeys(table, path, {"position", "velocity", "health"});
    // A fresh setup for each entry, so nothing carries over from the one before. Only the position
    // is required.
    CharacterSetup character;
    character.position = in.Required(table, path, "position", in.Position(table, path, "position"));
    character.velocity = in.Position(table, path, "velocity").value_or(character.velocity);
    character.health = in.Int32(table, path, "health").value_or(character.health);
    scenario.characters.push_back(character);
  }
}

void ReadCamera(const Reader& in, const toml::table& file, Scenario& scenario) {
  const toml::table* table = in.Table(file, "camera");
  if (table == nullptr) {
    return;
  }
  const std::string path = "camera";
  in.OnlyKnownKeys(*table, path,
                   {"distance", "height", "heading", "pitch", "heading_rate", "pitch_rate"});
  GameCameraSetup& camera = scenario.camera;
  camera.distance = in.Float(*table, path, "distance", 0.0).value_or(camera.distance);
  camera.height = in.Float(*table, path, "height").value_or(camera.height);
  camera.heading = in.Float(*table, path, "heading").value_or(camera.heading);
  // Straight down and straight up are both allowed. Headings have no such limit and are stored as
  // given, without wrapping.
  camera.pitch = in.Float(*table, path, "pitch", -90.0, 90.0).value_or(camera.pitch);
  camera.headingRate = in.Float(*table, path, "heading_rate").value_or(camera.headingRate);
  camera.pitchRate = in.Float(*table, path, "pitch_rate").value_or(camera.pitchRate);
}

void ReadGround(const Reader& in, const toml::table& file, Scenario& scenario) {
  const toml::table* table = in.Table(file, "ground");
  if (table == nullptr) {
    return;
  }
  const std::string path = "ground";
  in.OnlyKnownKeys(*table, path, {"height", "slope", "wave_amplitude", "wave_length"});
  GroundSetup& ground = scenario.ground;
  ground.height = in.Float(*table, path, "height").value_or(ground.height);
  // The slope is given as a pair or not at all; one number alone is an error.
  if (std::optional<std::vector<float>> slope = in.Floats(*table, path, "slope", 2)) {
    ground.slopeX = (*slope)[0];
    ground.slopeY = (*slope)[1];
  }
  ground.waveAmplitude = in.Float(*table, path, "wave_amplitude").value_or(ground.waveAmplitude);
  // The wave formula divides by this length, so the minimum keeps it above zero.
  ground.waveLength = in.Float(*table, path, "wave_length", 0.001).value_or(ground.waveLength);
}

// Names must match exactly as spelled, case included.
int KeyCode(const Reader& in, const toml::table& table, const std::string& path) {
  std::string name = in.Required(table, path, "key", in.String(table, path, "key"));
  for (const ScenarioKey& key : scenarioKeys) {
    if (name == key.name) {
      return key.code;
    }
  }
  // The node is there for certain, because Required has thrown if the key was absent.
  in.Fail(table.get("key")->source(), Join(path, "key"),
          "unknown key \"" + Excerpt(name) + "\" (F3, F4, TAB or RIGHT_MOUSE)");
}

void ReadInput(const Reader& in, const toml::table& file, Scenario& scenario) {
  std::vector<const toml::table*> tables = in.Tables(file, "input");
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const toml::table& table = *tables[i];
    const std::string path = Element("input", i);
    in.OnlyKnownKeys(table, path, {"key", "frame", "frames", "up"});
    KeyHold hold;
    hold.code = KeyCode(in, table, path);
    hold.down = static_cast<std::uint64_t>(
        in.Required(table, path, "frame", in.Integer(table, path, "frame", 0, maxFrames)));
    std::optional<std::int64_t> frames = in.Integer(table, path, "frames", 1, maxFrames);
    // Twice maxFrames is the latest end that a start and a length can give, so either form can
    // describe the same holds.
    std::optional<std::int64_t> up = in.Integer(table, path, "up", 0, maxFrames + maxFrames);
    // The two could contradict each other, so neither is given precedence.
    if (frames && up) {
      in.Fail(table.get("up")->source(), Join(path, "up"), "give either frames or up, not both");
    }
    // An end at or before the start would leave a hold of no frames, or one that runs backwards.
    if (up && static_cast<std::uint64_t>(*up) <= hold.down) {
      in.Fail(table.get("up")->source(), Join(path, "up"), "must come after frame");
    }
    // With frame = 10 and frames = 5 the key is up at 15 and held for frames 10 to 14. With
    // neither length nor end it is held for one frame and up at 11.
    hold.up = up ? static_cast<std::uint64_t>(*up)
                 : hold.down + static_cast<std::uint64_t>(frames.value_or(1));
    scenario.input.push_back(hold);
  }
}

void ReadChanges(const Reader& in, const toml::table& file, Scenario& scenario) {
  std::vector<const toml::table*> tables = in.Tables(file, "change");
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const toml::table& table = *tables[i];
    const std::string path = Element("change", i);
    in.OnlyKnownKeys(
        table, path,
        {"frame", "health", "armour", "wanted", "in_car", "game_camera", "camera_heading",
         "camera_pitch", "camera_heading_rate", "camera_pitch_rate"});
    // The keys are all known by now, so a single one is either a frame with nothing to change or a
    // value with no frame. Two values without a frame get past this and fail as "missing" below.
    if (table.size() < 2) {
      in.Fail(table.source(), path, "changes nothing: give frame and at least one value");
    }
    WorldChange change;
    change.frame = static_cast<std::uint64_t>(
        in.Required(table, path, "frame", in.Integer(table, path, "frame", 0, maxFrames)));
    // No fallback here: an absent key stays unset, which means "leave as it is", whereas 0 or
    // false is a change in its own right.
    change.health = in.Int32(table, path, "health");
    change.armour = in.Int32(table, path, "armour");
    change.wanted = in.Int32(table, path, "wanted", 0);
    change.inCar = in.Boolean(table, path, "in_car");
    change.gameCameraExists = in.Boolean(table, path, "game_camera");
    change.cameraHeading = in.Float(table, path, "camera_heading");
    change.cameraPitch = in.Float(table, path, "camera_pitch", -90.0, 90.0);
    change.cameraHeadingRate = in.Float(table, path, "camera_heading_rate");
    change.cameraPitchRate = in.Float(table, path, "camera_pitch_rate");
    scenario.changes.push_back(change);
  }
  // Entries may be written in any order in the file. The sort is stable so that those for the same
  // frame keep their file order: frames 5, 2, 5 become 2, 5, 5 with the first 5 still ahead of the
  // second.
  std::stable_sort(scenario.changes.begin(), scenario.changes.end(),
                   [](const WorldChange& a, const WorldChange& b) { return a.frame < b.frame; });
}

}  // namespace

Scenario ParseScenario(std::string_view text, std::string_view fileName) {
  // Has to run before the parser, since a check on the raw text can spare the building of tables
  // only while none have been built.
  PrescanToml(text, fileName);
  toml::table file;
  try {
    file = toml::parse(text, fileName);
  } catch (const toml::parse_error& error) {
    std::ostringstream message;
    message << fileName << ":" << error.source().begin.line << ":" << error.source().begin.column
            << ": " << Excerpt(error.description());
    throw ScenarioError(message.str());
  }
  Reader in(fileName);
  in.OnlyKnownKeys(file, "", {"run", "player", "character", "camera", "ground", "input", "change"});
  // Starts out with the defaults. The readers below fill separate fields, so their order decides
  // only which of several mistakes is reported first.
  Scenario scenario;
  ReadRun(in, file, scenario);
  ReadPlayer(in, file, scenario);
  ReadCharacters(in, file, scenario);
  ReadCamera(in, file, scenario);
  ReadGround(in, file, scenario);
  ReadInput(in, file, scenario);
  ReadChanges(in, file, scenario);
  return scenario;
}

Scenario LoadScenario(const std::filesystem::path& path) {
  // Returns the exception instead of throwing it, which keeps a visible throw at each place of
  // use. The reason is copied from strerror before the message is put together, so later calls
  // cannot disturb errno first.
  auto cannotRead = [&path](const std::string& reason) {
    return ScenarioError(path.string() + ": cannot read the scenario file: " + reason);
  };
  // Closes the file on every way out, the throws included. Binary mode keeps Windows from
  // translating line ends, so the parser sees the bytes as stored.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.string().c_str(), "rb"),
                                                       std::fclose);
  if (!file) {
    throw cannotRead(std::strerror(errno));
  }
  // One byte more than allowed tells a file that is too large.
  std::string text(maxFileBytes + 1, '\0');
  // Shrinks the buffer to what was read, which drops the zero bytes that a shorter file leaves at
  // the end.
  text.resize(std::fread(text.data(), 1, text.size(), file.get()));
  // A short count from fread can mean the end of the file or an error, and only this tells them
  // apart. Without it a partly read file would be parsed as if it were whole.
  if (std::ferror(file.get())) {
    throw cannotRead(std::strerror(errno));
  }
  // A file of exactly 16 MiB passes; the extra byte in the buffer can be filled only by a larger
  // one.
  if (text.size() > maxFileBytes) {
    throw cannotRead("larger than " + std::to_string(maxFileBytes >> 20) + " MiB");
  }
  return ParseScenario(text, path.string());
}

}  // namespace sim
