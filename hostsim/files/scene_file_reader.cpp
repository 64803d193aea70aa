// Reading scene files: lines, items and their sections, parents, pivots, the
// three motion layouts and the handler blocks. Every fault in the text ends
// the read with one error naming its line; nothing is thrown past readSceneText.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "hostsim/diagnostics.h"
#include "hostsim/files/scene_file.h"
#include "hostsim/io/text_file.h"
#include "hostsim/scene/angle_units.h"

namespace hostsim {

namespace {

// Ends the read with a fault at line `line` (0-based), or at none for SIZE_MAX.
[[noreturn]] void fail(size_t line, std::string message) {
  throw Fault(std::move(message), line == SIZE_MAX ? "" : "line " + std::to_string(line + 1));
}

std::string_view trimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// The line's first word (up to a space or tab), empty for a blank line.
std::string_view firstWord(std::string_view s) {
  s = trimLeft(s);
  size_t end = s.find_first_of(" \t");
  return end == std::string_view::npos ? s : s.substr(0, end);
}

// What follows the first word and the single space after it (a name, a path).
std::string_view restAfterWord(std::string_view s) {
  s = trimLeft(s);
  size_t space = s.find(' ');
  return space == std::string_view::npos ? std::string_view() : s.substr(space + 1);
}

std::string quoted(std::string_view s) {
  constexpr size_t kShown = 40;
  std::string out = "'";
  out += s.substr(0, kShown);
  if (s.size() > kShown) out += "...";
  return out + "'";
}

double number(std::string_view token, size_t line, const char *what) {
  std::string_view digits = token;
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range && end == digits.data() + digits.size()) {
    // A number all the same: say which end of a double's range it passes.
    bool tiny = std::strtod(std::string(digits).c_str(), nullptr) == 0;
    fail(line, std::string(what) + " " + quoted(token) + " is out of range: " +
                   (tiny ? "nearer 0 than the smallest double, 4.9e-324"
                         : "beyond the largest double, 1.7976931348623157e308"));
  }
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
    fail(line, std::string(what) + " is not a number: " + quoted(token));
  }
  return value;
}

long long integer(std::string_view token, size_t line, const char *what, long long min,
                  long long max) {
  std::string_view digits = token;
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range && end == digits.data() + digits.size()) {
    fail(line, std::string(what) + " " + quoted(token) + " is out of range: it must lie within " +
                   std::to_string(min) + " to " + std::to_string(max));
  }
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
    fail(line, std::string(what) + " is not a whole number: " + quoted(token));
  }
  if (value < min || value > max) {
    fail(line, std::string(what) + " " + std::to_string(value) + " is outside " +
                   std::to_string(min) + " to " + std::to_string(max));
  }
  return value;
}

int int32(std::string_view token, size_t line, const char *what) {
  return static_cast<int>(integer(token, line, what, std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max()));
}

// The number at `at`, as number() reads the word there, and `at` moved past it;
// false, with `at` left alone, for anything number() would not take as it
// stands or that needs more care (the caller then takes the word again). Words
// of up to 15 digits are whole numbers below 2^53, which a double holds
// exactly, as from_chars gives them.
bool quickNumber(const char *&at, const char *end, double &value) {
  const char *p = at;
  if (p < end && *p == '+') ++p;
  const char *digits = p + (p < end && *p == '-' ? 1 : 0);
  const char *q = digits;
  uint64_t whole = 0;
  while (q < end && q - digits < 15 && static_cast<unsigned>(*q - '0') < 10) {
    whole = whole * 10 + static_cast<unsigned>(*q - '0');
    ++q;
  }
  if (q > digits && (q == end || isWordSpace(*q))) {
    value = digits > p ? -static_cast<double>(whole) : static_cast<double>(whole);
    at = q;
    return true;
  }
  auto [stop, ec] = std::from_chars(p, end, value);
  if (ec != std::errc() || !(stop == end || isWordSpace(*stop)) || !std::isfinite(value)) {
    return false;
  }
  at = stop;
  return true;
}

// The whole number at `at` within [min, max], as integer() reads the word
// there; false as quickNumber is.
bool quickInteger(const char *&at, const char *end, long long min, long long max,
                  long long &value) {
  const char *p = at;
  if (p < end && *p == '+') ++p;
  auto [stop, ec] = std::from_chars(p, end, value);
  if (ec != std::errc() || stop == p || !(stop == end || isWordSpace(*stop)) || value < min ||
      value > max) {
    return false;
  }
  at = stop;
  return true;
}

const char *skipWordSpace(const char *at, const char *end) {
  while (at < end && isWordSpace(*at)) ++at;
  return at;
}

bool isHexId(std::string_view token) {
  if (token.empty() || token.size() > 8) return false;
  for (char c : token) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

ItemId hexId(std::string_view token, size_t line, const char *what) {
  if (!isHexId(token)) fail(line, std::string(what) + " is not a hex item id: " + quoted(token));
  uint32_t value = 0;
  std::from_chars(token.data(), token.data() + token.size(), value, 16);
  return value;
}

// A loaded object's name: the file's base name without folder, drive or extension.
std::string objectName(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    path.remove_prefix(2);
  }
  size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
  return std::string(path);
}

uint32_t kindDigit(ItemKind kind) {
  switch (kind) {
    case ItemKind::Object:
      return 1;
    case ItemKind::Light:
      return 2;
    case ItemKind::Camera:
      return 3;
    case ItemKind::Bone:
      return 4;
  }
  return 0;
}

}  // namespace

class SceneFileReader {
 public:
  SceneFileReader(std::string text, TextKept kept) : text_(std::move(text)), kept_(kept) {}

  void read(Scene &scene, SceneFile &file) {
    file_ = &file;
    scene_ = &scene;
    checkEncoding();
    splitLines();
    readHeader();
    size_t i = 2;
    while (i < lines().size()) i = readLine(i);
    closeSection(lines().size());
    resolveParents();
    finishTimes();
    file.removed_.assign(file.blocks_.size(), false);
    file.edited_.assign(file.blocks_.size(), false);
    file.added_.assign(file.blocks_.size(), false);
    file.insertAt_.assign(file.blocks_.size(), 0);
    for (const HandlerBlock &block : file.blocks_) file.slotRead_.push_back(block.slot);
    file.linesRead_.assign(file.blocks_.size(), std::nullopt);
    file.baked_.assign(file.sections_.size(), {});
    // The lines read for the keys alone go for good, with their place in the index.
    if (kept_ == TextKept::Settings) file.lines_.compact();
  }

 private:
  struct PendingParent {
    size_t item;  // index into the scene's items
    ItemId parent;
    size_t line;
  };

  const SceneLines &lines() const { return file_->lines_; }

  // The words of `line`, in the reader's one word list: valid until the next
  // line is split into it.
  const std::vector<std::string_view> &words(std::string_view line) {
    splitWords(line, words_);
    return words_;
  }

  // The host writes plain 8-bit text; an editor may have saved the file with a
  // byte-order mark, which the host would not read either.
  void checkEncoding() {
    std::string_view text(text_);
    if (text.substr(0, 2) == "\xff\xfe" || text.substr(0, 2) == "\xfe\xff") {
      fail(0,
           "the file is UTF-16 text (it starts with a byte-order mark); a scene file is "
           "8-bit text: save it as such");
    }
    if (text.substr(0, 3) == "\xef\xbb\xbf") {
      fail(0,
           "the file starts with a UTF-8 byte-order mark before LWSC; a scene file has "
           "none: save it without one");
    }
  }

  // Splits the text into lines, keeping each line's end, and refuses what no
  // scene file holds: control bytes, a carriage return not ending a line, and
  // lines beyond SCENE_MAX_LINE.
  void splitLines() {
    file_->lines_.assign(std::move(text_), SCENE_MAX_LINE);
    if (!lines().empty() && lines().end(0) == "\r\n") file_->lineEnd_ = "\r\n";
  }

  void readHeader() {
    if (lines().empty()) fail(SIZE_MAX, "empty file: a scene file starts with LWSC");
    if (trimRight(lines()[0]) != "LWSC") {
      fail(0, "not a scene file: the first line is " + quoted(lines()[0]) + ", not LWSC");
    }
    if (lines().size() < 2) fail(0, "the version line after LWSC is missing");
    const std::vector<std::string_view> &w = words(lines()[1]);
    if (w.size() != 1) fail(1, "the version line holds " + quoted(lines()[1]));
    version_ = static_cast<int>(integer(w[0], 1, "version", 1, 5));
    file_->version_ = version_;
  }

  static std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  }

  // The words of a line the keyword table hands to its reader: the keyword
  // first. Valid until the next line is split.
  using Words = std::vector<std::string_view>;
  // Reads the line at `i` (its text without leading blanks, and its words) and
  // whatever it opens; returns the next line to read.
  using KeywordReader = size_t (SceneFileReader::*)(size_t i, std::string_view text,
                                                    const Words &w);

  // The readers of the keywords that start a line; a line of any other
  // keyword is kept as text and not used.
  static const std::unordered_map<std::string_view, KeywordReader> &keywordReaders() {
    static const std::unordered_map<std::string_view, KeywordReader> readers = {
        {"Plugin", &SceneFileReader::readPlugin},
        {"LoadObject", &SceneFileReader::readLoadObject},
        {"LoadObjectLayer", &SceneFileReader::readLoadObjectLayer},
        {"AddNullObject", &SceneFileReader::readAddNullObject},
        {"AddLight", &SceneFileReader::readAddItem},
        {"AddCamera", &SceneFileReader::readAddItem},
        {"AddBone", &SceneFileReader::readAddItem},
        {"ShowCamera", &SceneFileReader::readShowCamera},
        {"LightName", &SceneFileReader::readItemName},
        {"CameraName", &SceneFileReader::readItemName},
        {"BoneName", &SceneFileReader::readItemName},
        {"ObjectMotion", &SceneFileReader::readMotionBlock},
        {"LightMotion", &SceneFileReader::readMotionBlock},
        {"CameraMotion", &SceneFileReader::readMotionBlock},
        {"BoneMotion", &SceneFileReader::readMotionBlock},
        {"ParentItem", &SceneFileReader::readParent},
        {"ParentObject", &SceneFileReader::readParent},
        {"PivotPosition", &SceneFileReader::readPivot},
        {"PivotPoint", &SceneFileReader::readPivot},
        {"FramesPerSecond", &SceneFileReader::readFramesPerSecond},
        {"FirstFrame", &SceneFileReader::readFrameSetting},
        {"LastFrame", &SceneFileReader::readFrameSetting},
        {"FrameStep", &SceneFileReader::readFrameSetting},
        {"PreviewFirstFrame", &SceneFileReader::readFrameSetting},
        {"PreviewLastFrame", &SceneFileReader::readFrameSetting},
        {"PreviewFrameStep", &SceneFileReader::readFrameSetting},
        {"CurrentFrame", &SceneFileReader::readFrameSetting},
    };
    return readers;
  }

  // Reads the line at i and whatever it opens; returns the next line to read.
  size_t readLine(size_t i) {
    std::string_view text = trimLeft(lines()[i]);
    if (text.empty()) return i + 1;
    if (text[0] == '{') return skipBlock(i);
    const Words &w = words(text);
    auto reader = keywordReaders().find(w[0]);
    if (reader == keywordReaders().end()) return i + 1;
    return (this->*reader->second)(i, text, w);
  }

  // The kind an AddLight, AddCamera, AddBone, LightName, CameraName or
  // BoneName line is about.
  static ItemKind kindOfKeyword(std::string_view key) {
    if (key == "AddLight" || key == "LightName") return ItemKind::Light;
    if (key == "AddCamera" || key == "CameraName") return ItemKind::Camera;
    return ItemKind::Bone;
  }

  size_t readLoadObject(size_t i, std::string_view text, const Words &) {
    std::string_view path = restAfterWord(text);
    startItem(i, ItemKind::Object, 0, objectName(path));
    current()->objectFile = std::string(path);
    return i + 1;
  }

  size_t readLoadObjectLayer(size_t i, std::string_view text, const Words &w) {
    if (w.size() < 3) fail(i, "LoadObjectLayer needs a layer and a file name");
    int32_t layer = int32(w[1], i, "object layer");
    std::string_view rest = restAfterWord(restAfterWord(text));
    ItemId id = 0;
    if (version_ >= 4 && w.size() >= 4 && isHexId(w[2])) {
      id = hexId(w[2], i, "object id");
      rest = restAfterWord(rest);
    }
    startItem(i, ItemKind::Object, id, objectName(rest));
    current()->objectFile = std::string(rest);
    current()->objectLayer = layer;
    return i + 1;
  }

  size_t readAddNullObject(size_t i, std::string_view text, const Words &w) {
    std::string_view rest = restAfterWord(text);
    ItemId id = 0;
    if (version_ >= 4 && w.size() >= 3 && isHexId(w[1])) {
      id = hexId(w[1], i, "object id");
      rest = restAfterWord(rest);
    }
    startItem(i, ItemKind::Object, id, std::string(rest));
    return i + 1;
  }

  // AddLight, AddCamera, AddBone: the item's name comes on a line of its own.
  size_t readAddItem(size_t i, std::string_view, const Words &w) {
    ItemKind kind = kindOfKeyword(w[0]);
    ItemId id = version_ >= 4 && w.size() >= 2 ? hexId(w[1], i, "item id") : 0;
    startItem(i, kind, id,
              kind == ItemKind::Light    ? "Light"
              : kind == ItemKind::Camera ? "Camera"
                                         : "Bone");
    return i + 1;
  }

  // A v1 file has one camera and no AddCamera: its section starts here.
  size_t readShowCamera(size_t i, std::string_view, const Words &) {
    if (version_ == 1 && (current() == nullptr || current()->kind != ItemKind::Camera)) {
      startItem(i, ItemKind::Camera, 0, "Camera");
    }
    return i + 1;
  }

  size_t readItemName(size_t i, std::string_view text, const Words &w) {
    if (current() != nullptr && current()->kind == kindOfKeyword(w[0])) {
      current()->name = std::string(restAfterWord(text));
    }
    return i + 1;
  }

  size_t readMotionBlock(size_t i, std::string_view, const Words &) {
    size_t end = readMotion(i);
    releaseRead(i, end);
    return end;
  }

  // Lines [first, last) read into the scene or a handler block, given back
  // when the file's text is not kept whole: a motion block's keys come to
  // about 1.6 times the text they are read from.
  void releaseRead(size_t first, size_t last) {
    if (kept_ == TextKept::Settings) file_->lines_.release(first, last);
  }

  size_t readParent(size_t i, std::string_view, const Words &w) {
    if (w.size() < 2) fail(i, std::string(w[0]) + " needs a value");
    if (current() == nullptr) return i + 1;
    ItemId parent;
    if (w[0] == "ParentItem") {
      parent = hexId(w[1], i, "parent id");
    } else {
      long long n = integer(w[1], i, "parent object number", 0, 0x0fffffff);
      parent = n == 0 ? 0 : makeItemId(ItemKind::Object, static_cast<uint32_t>(n - 1));
    }
    pending_.push_back({currentIndex_, parent, i});
    return i + 1;
  }

  size_t readPivot(size_t i, std::string_view, const Words &w) {
    if (w.size() < 4) fail(i, std::string(w[0]) + " needs three numbers");
    Vec3 pivot{number(w[1], i, "pivot x"), number(w[2], i, "pivot y"), number(w[3], i, "pivot z")};
    if (current() != nullptr) current()->pivot = pivot;
    return i + 1;
  }

  size_t readFramesPerSecond(size_t i, std::string_view, const Words &w) {
    if (w.size() < 2) fail(i, "FramesPerSecond needs a value");
    double fps = number(w[1], i, "frames per second");
    if (!(fps > 0)) fail(i, "frames per second must be above 0");
    scene_->framesPerSecond = fps;
    return i + 1;
  }

  // The scene's frame range and step, and the frames of the file's own.
  size_t readFrameSetting(size_t i, std::string_view, const Words &w) {
    static const std::pair<std::string_view, int Scene::*> kSceneFrames[] = {
        {"FirstFrame", &Scene::firstFrame},
        {"LastFrame", &Scene::lastFrame},
        {"FrameStep", &Scene::frameStep},
    };
    static const std::pair<std::string_view, int SceneFrames::*> kFileFrames[] = {
        {"PreviewFirstFrame", &SceneFrames::previewFirstFrame},
        {"PreviewLastFrame", &SceneFrames::previewLastFrame},
        {"PreviewFrameStep", &SceneFrames::previewFrameStep},
        {"CurrentFrame", &SceneFrames::currentFrame},
    };
    if (w.size() < 2) fail(i, std::string(w[0]) + " needs a value");
    int value = int32(w[1], i, "frame");
    for (const auto &field : kSceneFrames) {
      if (field.first == w[0]) scene_->*field.second = value;
    }
    for (const auto &field : kFileFrames) {
      if (field.first == w[0]) file_->frames_.*field.second = value;
    }
    return i + 1;
  }

  // A nested `{ Name` ... `}` block the reader does not use.
  size_t skipBlock(size_t open) {
    int depth = 0;
    for (size_t i = open; i < lines().size(); ++i) {
      std::string_view text = trimRight(trimLeft(lines()[i]));
      if (!text.empty() && text[0] == '{') {
        ++depth;
      } else if (text == "}") {
        if (--depth == 0) return i + 1;
      }
    }
    fail(open, "block " + quoted(trimLeft(lines()[open])) + " is never closed");
  }

  size_t readPlugin(size_t open, std::string_view, const Words &w) {
    if (w.size() < 4) fail(open, "Plugin needs a class, a number and a server name");
    int slot = int32(w[2], open, "plug-in number");
    size_t end = open + 1;
    // Exactly EndPlugin: the plug-in's own lines may hold it indented or followed by more.
    while (end < lines().size() && lines()[end] != "EndPlugin") ++end;
    if (end >= lines().size()) {
      fail(open, "plug-in block " + quoted(w[3]) + " has no EndPlugin");
    }
    size_t after = end + 1;
    if (after < lines().size()) {
      if (firstWord(lines()[after]) == "PluginEnabled") ++after;
    }
    if (w[1] == CLASS_ITEM_MOTION_HANDLER && current() != nullptr) {
      HandlerBlock block;
      block.item = current()->id;
      // The server name is the rest of the line after the number.
      std::string_view rest = restAfterWord(restAfterWord(restAfterWord(trimLeft(lines()[open]))));
      block.serverName = std::string(trimRight(rest));
      block.slot = slot;
      block.pluginLine = open;
      block.endLine = end;
      block.lines.reserve(end - open - 1);
      for (size_t i = open + 1; i < end; ++i) block.lines.emplace_back(lines()[i]);
      file_->blocks_.push_back(std::move(block));
      file_->blockEnd_.push_back(after);
      // The Plugin and EndPlugin lines stay: an edited block writes them as read.
      releaseRead(open + 1, end);
    }
    return end + 1;
  }

  Item *current() { return currentIndex_ == SIZE_MAX ? nullptr : &scene_->items()[currentIndex_]; }

  void closeSection(size_t endLine) {
    if (!file_->sections_.empty() && file_->sections_.back().endLine == 0) {
      file_->sections_.back().endLine = endLine;
    }
  }

  void startItem(size_t line, ItemKind kind, ItemId fileId, std::string name) {
    closeSection(line);
    ItemId boneObject = 0;
    ItemId id;
    uint32_t &count = counts_[static_cast<int>(kind)];
    if (kind == ItemKind::Bone) {
      if (lastObject_ == SIZE_MAX) fail(line, "AddBone before any object");
      boneObject = scene_->items()[lastObject_].id;
      id = makeItemId(kind, bonesInObject_[lastObject_]++, objectOrdinal_);
    } else {
      id = makeItemId(kind, count);
    }
    ++count;
    if (fileId != 0) {
      if (fileId >> 28 != kindDigit(kind)) {
        char hex[12];
        std::snprintf(hex, sizeof hex, "%08x", fileId);
        fail(line, std::string("id ") + hex + " is not a " + kindName(kind) + "'s");
      }
      id = fileId;
    }
    if (!ids_.insert(id).second) {
      char hex[12];
      std::snprintf(hex, sizeof hex, "%08x", id);
      fail(line, std::string("a second item with id ") + hex);
    }
    scene_->addWithId(id, kind, std::move(name), 0, boneObject);
    currentIndex_ = scene_->items().size() - 1;
    if (kind == ItemKind::Object) {
      lastObject_ = currentIndex_;
      objectOrdinal_ = count - 1;
      bonesInObject_.emplace(currentIndex_, 0);
    }
    ItemSection section;
    section.id = id;
    section.kind = kind;
    section.firstLine = line;
    file_->sections_.push_back(section);
  }

  // ---- motion ----

  size_t readMotion(size_t open) {
    std::array<Envelope, ITEM_CHANNEL_COUNT> channels;
    Item *item = current();
    if (item != nullptr) channels = item->channels;
    int channelCount = 0;
    size_t end;
    if (version_ == 1) {
      end = readMotionV1(open, channels, channelCount);
    } else if (version_ == 2) {
      end = readMotionV2(open, channels, channelCount);
    } else {
      end = readMotionEnvelopes(open, channels, channelCount);
    }
    if (version_ <= 2) {
      // Only the channels this block read: a second block of one item keeps
      // the first block's other channels, converted already.
      for (int c = CH_H; c <= CH_B && c < channelCount; ++c) {
        for (Key &key : channels[c].keys) key.value *= kTrueRadiansPerDegree;
      }
    }
    if (item != nullptr) {
      item->channels = std::move(channels);
      ItemSection &section = file_->sections_.back();
      section.hasMotion = true;
      section.motionFirst = open;
      section.motionEnd = end;
      section.motionChannels = channelCount;
      // Key times become seconds once per item, however many blocks it has.
      if (version_ <= 2 && (oldItems_.empty() || oldItems_.back() != currentIndex_)) {
        oldItems_.push_back(currentIndex_);
      }
    }
    return end;
  }

  [[noreturn]] static void endsEarly(size_t open, const std::string &what) {
    fail(open, "motion block ends early: " + what + " is missing");
  }

  std::string_view lineAt(size_t i, size_t open, const char *what) const {
    if (i >= lines().size()) endsEarly(open, what);
    return lines()[i];
  }

  int channelCountAt(size_t i, size_t open) {
    const std::vector<std::string_view> &w = words(lineAt(i, open, "the channel count"));
    if (w.size() != 1) fail(i, "expected the channel count, found " + quoted(lines()[i]));
    return static_cast<int>(integer(w[0], i, "channel count", 0, ITEM_CHANNEL_COUNT));
  }

  long long keyCountAt(size_t i, size_t open) {
    const std::vector<std::string_view> &w = words(lineAt(i, open, "the key count"));
    if (w.size() != 1) fail(i, "expected a key count, found " + quoted(lines()[i]));
    return integer(w[0], i, "key count", 0, std::numeric_limits<int32_t>::max());
  }

  static void checkIncreasing(const Envelope &envelope, size_t line) {
    size_t n = envelope.keys.size();
    if (n >= 2 && !(envelope.keys[n - 1].time_s > envelope.keys[n - 2].time_s)) {
      fail(line, "key times must increase");
    }
  }

  static int behavior(std::string_view token, size_t line) {
    return static_cast<int>(integer(token, line, "behaviour code", 0, BEHAVIOR_LINEAR));
  }

  // v1: per key one line of channel values, then `frame linear tension
  // continuity bias`; then EndBehavior. Key times stay in frames until the
  // whole file (and its frame rate) is read.
  size_t readMotionV1(size_t open, std::array<Envelope, ITEM_CHANNEL_COUNT> &channels,
                      int &channelCount) {
    channelCount = channelCountAt(open + 1, open);
    long long keyCount = keyCountAt(open + 2, open);
    for (int c = 0; c < channelCount; ++c) channels[c] = Envelope();
    std::vector<std::string_view> values;  // a key's line of channel values
    size_t i = open + 3;
    for (long long k = 0; k < keyCount; ++k, i += 2) {
      auto where = [&] {
        return "key " + std::to_string(k + 1) + " of " + std::to_string(keyCount);
      };
      if (i + 1 >= lines().size()) endsEarly(open, where());
      splitWords(lines()[i], values);
      const std::vector<std::string_view> &timing = words(lines()[i + 1]);
      if (static_cast<int>(values.size()) < channelCount) {
        fail(i, where() + ": expected " + std::to_string(channelCount) + " channel values, found " +
                    quoted(lines()[i]));
      }
      if (timing.size() < 5) {
        fail(i + 1, where() + ": expected 'frame linear tension continuity bias', found " +
                        quoted(lines()[i + 1]));
      }
      double frame = number(timing[0], i + 1, "frame");
      double linear = number(timing[1], i + 1, "linear flag");
      double tension = number(timing[2], i + 1, "tension");
      double continuity = number(timing[3], i + 1, "continuity");
      double bias = number(timing[4], i + 1, "bias");
      for (int c = 0; c < channelCount; ++c) {
        Key key;
        key.time_s = frame;
        key.value = number(values[c], i, "channel value");
        key.shape = linear != 0 ? SHAPE_LINEAR : SHAPE_TCB;
        key.p = {tension, continuity, bias, 0, 0, 0};
        channels[c].keys.push_back(key);
        checkIncreasing(channels[c], i + 1);
      }
    }
    for (int c = 0; c < channelCount; ++c) channels[c].pre = BEHAVIOR_CONSTANT;
    if (i < lines().size()) {
      const std::vector<std::string_view> &w = words(lines()[i]);
      if (!w.empty() && w[0] == "EndBehavior") {
        if (w.size() < 2) fail(i, "EndBehavior needs a value");
        // 0 reset, 1 stop (hold the last value), 2 repeat.
        int code = static_cast<int>(integer(w[1], i, "end behaviour", 0, 2));
        int post = code == 0 ? BEHAVIOR_RESET : code == 1 ? BEHAVIOR_CONSTANT : BEHAVIOR_REPEAT;
        for (int c = 0; c < channelCount; ++c) channels[c].post = post;
        ++i;
      }
    }
    return i;
  }

  // v2: per channel a key count and `value time x tension continuity bias`
  // lines; then one Pre/PostBehavior line. The third field is not used.
  size_t readMotionV2(size_t open, std::array<Envelope, ITEM_CHANNEL_COUNT> &channels,
                      int &channelCount) {
    channelCount = channelCountAt(open + 1, open);
    size_t i = open + 2;
    for (int c = 0; c < channelCount; ++c) {
      long long keyCount = keyCountAt(i, open);
      ++i;
      Envelope envelope;
      for (long long k = 0; k < keyCount; ++k, ++i) {
        auto where = [&] {
          return "channel " + std::to_string(c) + " key " + std::to_string(k + 1) + " of " +
                 std::to_string(keyCount);
        };
        if (i >= lines().size()) endsEarly(open, where());
        const std::vector<std::string_view> &w = words(lines()[i]);
        if (w.size() < 6) {
          fail(i, where() + ": expected 'value time x tension continuity bias', found " +
                      quoted(lines()[i]));
        }
        Key key;
        key.value = number(w[0], i, "key value");
        key.time_s = number(w[1], i, "key time");
        number(w[2], i, "key field 3");
        key.shape = SHAPE_TCB;
        key.p = {number(w[3], i, "tension"),
                 number(w[4], i, "continuity"),
                 number(w[5], i, "bias"),
                 0,
                 0,
                 0};
        envelope.keys.push_back(key);
        checkIncreasing(envelope, i);
      }
      channels[c] = envelope;
    }
    if (i < lines().size()) {
      const std::vector<std::string_view> &w = words(lines()[i]);
      if (!w.empty() && w[0] == "Pre/PostBehavior") {
        if (static_cast<int>(w.size()) < 1 + 2 * channelCount) {
          fail(i, "Pre/PostBehavior needs a pre and a post code for each of " +
                      std::to_string(channelCount) + " channels");
        }
        for (int c = 0; c < channelCount; ++c) {
          channels[c].pre = behavior(w[1 + 2 * c], i);
          channels[c].post = behavior(w[2 + 2 * c], i);
        }
        ++i;
      }
    }
    return i;
  }

  // v3+: NumChannels, then per channel `Channel i` and an Envelope block.
  size_t readMotionEnvelopes(size_t open, std::array<Envelope, ITEM_CHANNEL_COUNT> &channels,
                             int &channelCount) {
    size_t i = open + 1;
    // The reader's word list: each words() call below refills it.
    const std::vector<std::string_view> &w = words(lineAt(i, open, "NumChannels"));
    if (w.size() != 2 || w[0] != "NumChannels") {
      fail(i,
           "expected NumChannels after " + quoted(lines()[open]) + ", found " + quoted(lines()[i]));
    }
    channelCount = static_cast<int>(integer(w[1], i, "channel count", 0, ITEM_CHANNEL_COUNT));
    ++i;
    for (int n = 0; n < channelCount; ++n) {
      words(lineAt(i, open, "a Channel line"));
      if (w.size() != 2 || w[0] != "Channel") {
        fail(i, "expected 'Channel " + std::to_string(n) + "', found " + quoted(lines()[i]));
      }
      // Only the channels the count declares are written back: one past them
      // would drive the item here and be gone from every scene written.
      int c = static_cast<int>(integer(w[1], i, "channel", 0, channelCount - 1));
      ++i;
      std::string_view brace = trimRight(trimLeft(lineAt(i, open, "the channel's envelope")));
      if (brace != "{ Envelope") fail(i, "expected '{ Envelope', found " + quoted(lines()[i]));
      i = readEnvelope(i, channels[c]);
    }
    return i;
  }

  // Room for the keys an envelope's count announces, but no more than the lines
  // left could hold, nor so many that a false count costs much before the
  // envelope's end gives the room back.
  static void reserveKeys(Envelope &envelope, long long announced, size_t linesLeft) {
    constexpr size_t kMostReserved = 1 << 16;
    envelope.keys.reserve(std::min({static_cast<size_t>(announced), linesLeft, kMostReserved}));
  }

  // A Key line read straight from its text, the key added to `envelope`; false,
  // and nothing added, for any line the general reading below must look at:
  // another keyword, too few words, a number quickNumber leaves to number().
  static bool quickKey(std::string_view text, Envelope &envelope) {
    if (text.size() < 4 || text.compare(0, 3, "Key") != 0 || !isWordSpace(text[3])) return false;
    const char *end = text.data() + text.size();
    const char *at = skipWordSpace(text.data() + 3, end);
    Key key;
    long long shape = 0;
    if (!quickNumber(at, end, key.value)) return false;
    if (!quickNumber(at = skipWordSpace(at, end), end, key.time_s)) return false;
    if (!quickInteger(at = skipWordSpace(at, end), end, 0, SHAPE_BEZIER_2D, shape)) return false;
    for (double &p : key.p) {
      if (!quickNumber(at = skipWordSpace(at, end), end, p)) return false;
    }
    key.shape = static_cast<int>(shape);
    envelope.keys.push_back(key);
    return true;
  }

  // `{ Envelope`, the key count (a hint), Key lines, Behaviors, `}`.
  size_t readEnvelope(size_t open, Envelope &envelope) {
    envelope = Envelope();
    size_t i = open + 1;
    bool counted = false;
    for (; i < lines().size(); ++i) {
      std::string_view text = trimRight(trimLeft(lines()[i]));
      if (text == "}") {
        if (envelope.keys.capacity() > envelope.keys.size()) envelope.keys.shrink_to_fit();
        return i + 1;
      }
      if (text.empty()) continue;
      if (text[0] == '{') {
        i = skipBlock(i) - 1;
        continue;
      }
      if (counted && quickKey(text, envelope)) {
        checkIncreasing(envelope, i);
        continue;
      }
      const std::vector<std::string_view> &w = words(text);
      if (!counted) {
        counted = true;
        if (w.size() == 1) {
          long long hint = integer(w[0], i, "key count", 0, std::numeric_limits<int32_t>::max());
          reserveKeys(envelope, hint, lines().size() - i);
          continue;
        }
      }
      if (w[0] == "Key") {
        if (w.size() < 10) {
          fail(i, "a Key line needs value, time, shape and six parameters, found " + quoted(text));
        }
        Key key;
        key.value = number(w[1], i, "key value");
        key.time_s = number(w[2], i, "key time");
        key.shape = static_cast<int>(integer(w[3], i, "key shape", 0, SHAPE_BEZIER_2D));
        for (int p = 0; p < 6; ++p) key.p[p] = number(w[4 + p], i, "key parameter");
        envelope.keys.push_back(key);
        checkIncreasing(envelope, i);
      } else if (w[0] == "Behaviors") {
        if (w.size() < 3) fail(i, "Behaviors needs a pre and a post code");
        envelope.pre = behavior(w[1], i);
        envelope.post = behavior(w[2], i);
      }
    }
    fail(open, "envelope is never closed: the file ends before its '}'");
  }

  // ---- after the last line ----

  void resolveParents() {
    for (const PendingParent &pending : pending_) {
      Item &item = scene_->items()[pending.item];
      if (pending.parent != 0 && scene_->find(pending.parent) == nullptr) {
        char hex[12];
        std::snprintf(hex, sizeof hex, "%08x", pending.parent);
        fail(pending.line, std::string("parent ") + hex + " names no item in the scene");
      }
      if (pending.parent == item.id) fail(pending.line, "an item cannot be its own parent");
      item.parent = pending.parent;
    }
    // A chain of parents that comes back on itself would never end, also where
    // it passes a bone without a parent, which hangs from its object (an object
    // parented to one of its own bones). Each walk stops at an item an earlier
    // walk cleared, so the check is linear.
    enum : char { UNSEEN, ON_PATH, CLEAR };
    std::unordered_map<ItemId, char> state;
    for (const PendingParent &pending : pending_) {
      std::vector<ItemId> path;
      ItemId at = scene_->items()[pending.item].id;
      while (at != 0 && state[at] == UNSEEN) {
        state[at] = ON_PATH;
        path.push_back(at);
        at = parentOf(*scene_, at);
      }
      if (at != 0 && state[at] == ON_PATH) {
        fail(pending.line, "parents form a cycle through " + quoted(scene_->find(at)->name));
      }
      for (ItemId id : path) state[id] = CLEAR;
    }
  }

  // v1 keys carry frames: they become times once the frame rate is known.
  // v2 prints times to 7 significant digits (4/3 s as 1.333333), which would
  // shift a key off its frame by up to half a unit of the last digit: a time
  // that close to a whole frame is taken as that frame's time.
  void finishTimes() {
    double fps = scene_->framesPerSecond;
    for (size_t index : oldItems_) {
      for (Envelope &envelope : scene_->items()[index].channels) {
        for (Key &key : envelope.keys) {
          if (version_ == 1) {
            key.time_s /= fps;
            continue;
          }
          double frame = std::round(key.time_s * fps);
          double onFrame = frame / fps;
          if (std::fabs(key.time_s - onFrame) <= 5e-7 * std::fabs(key.time_s)) {
            key.time_s = onFrame;
          }
        }
        checkStillIncreasing(envelope);
      }
    }
  }

  // Snapping can only merge keys closer than a printed digit; keep them apart.
  static void checkStillIncreasing(const Envelope &envelope) {
    for (size_t k = 1; k < envelope.keys.size(); ++k) {
      if (!(envelope.keys[k].time_s > envelope.keys[k - 1].time_s)) {
        fail(SIZE_MAX, "two keys of one channel fall on the same frame");
      }
    }
  }

  std::string text_;  // until split into the file's lines
  TextKept kept_;
  std::vector<std::string_view> words_;
  SceneFile *file_ = nullptr;
  Scene *scene_ = nullptr;
  int version_ = 0;
  size_t currentIndex_ = SIZE_MAX;
  size_t lastObject_ = SIZE_MAX;
  uint32_t objectOrdinal_ = 0;
  std::array<uint32_t, 5> counts_{};
  std::unordered_map<size_t, uint32_t> bonesInObject_;
  std::unordered_set<ItemId> ids_;
  std::vector<PendingParent> pending_;
  std::vector<size_t> oldItems_;  // items with v1 or v2 motion
};

void SceneFile::retakeText(std::string text) {
  lines_.retake(std::move(text), SCENE_MAX_LINE);
}

void SceneFile::releaseTextAgain() {
  lines_.releaseAgain();
}

SceneRead readSceneText(std::string text, TextKept kept) {
  SceneRead result;
  size_t size = text.size();
  try {
    SceneFileReader reader(std::move(text), kept);
    reader.read(result.scene, result.file);
  } catch (const Fault &) {
    throw;
  } catch (const std::bad_alloc &) {
    throw Fault("out of memory reading the scene (" + byteSize(size) + ")");
  } catch (const std::exception &e) {
    // Nothing else is expected; should anything come up, it still ends as a
    // fault of the read.
    throw Fault(std::string("cannot read the scene: ") + e.what());
  }
  return result;
}

SceneRead readSceneFile(const std::string &path, size_t limit, TextKept kept) {
  std::string text = readTextFile(path, limit, "a scene file", SizeBound::StreamsOnly);
  try {
    return readSceneText(std::move(text), kept);
  } catch (const Fault &fault) {
    throw fault.within(inputName(path));
  }
}

}  // namespace hostsim
