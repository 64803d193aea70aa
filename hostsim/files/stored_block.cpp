/*
 * Turns the text lines of a stored block into events and back, and works out when an event drives
 * and which scene item it takes as source. Reading starts from the first line, whose count,
 * clamped, decides how many nine-line groups become events. What does not read is added to a list
 * of problems while reading goes on, so a damaged block still gives a result. An event's timing
 * then yields its coverage. Its type and name lead to an item either through a search of the scene
 * or through an index built once for many lookups.
 */
#include "hostsim/files/stored_block.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "common/number_fields.h"

namespace hostsim {

namespace {

using LineReader = fields::FieldReader<fields::TextSource>;

// One line for the item type, one for the name, one for the timing and six for the channels;
// readEvent's offsets and storedBlockLines must both keep to this layout.
constexpr size_t kLinesPerEvent = 9;
// What one read hands the module: the line buffer less its terminator.
constexpr size_t kLineBytes = STATE_LINE_LENGTH - 1;
const char *const kChannelFields[] = {"X assign", "Y assign", "Z assign",
                                      "H assign", "P assign", "B assign"};

// Line `i` of the block as the module's read gets it: cut to the line buffer
// and at a zero byte, empty past the end.
std::string handedOver(const std::vector<std::string> &lines, size_t i) {
  if (i >= lines.size()) return {};
  // The trip through c_str() is what ends the text at a zero byte, since the string is rebuilt
  // from a plain C pointer.
  return std::string(lines[i].substr(0, kLineBytes).c_str());
}

// One line's numbers, noting the fields that saturated.
class EventLine {
 public:
  EventLine(const std::string &line, StoredEvent &event)
      : text_(line), source_(text_.c_str()), reader_(source_), event_(event) {}
  bool readInt(int32_t &value, const char *field) {
    bool read = reader_.readInt(value);
    // Noted whether or not the read succeeded, under the name the caller gave the field.
    if (reader_.saturated()) event_.saturated.push_back({field, value});
    return read;
  }
  bool readDouble(double &value) { return reader_.readDouble(value); }

 private:
  // Members are built in declaration order: source_ takes a pointer into text_, and reader_ works
  // on source_, so these three must stay in this order.
  std::string text_;
  fields::TextSource source_;
  LineReader reader_;
  StoredEvent &event_;
};

StoredEvent readEvent(const std::vector<std::string> &lines, size_t e,
                      std::vector<std::string> &problems) {
  const size_t base = 1 + e * kLinesPerEvent;
  StoredEvent event;
  // Only lines the block holds are reported; missing ones are counted once.
  auto problem = [&](size_t offset, const char *what) {
    if (base + offset >= lines.size()) return;
    problems.push_back("line " + std::to_string(base + offset + 1) + ": " + what + " of event " +
                       std::to_string(e + 1) + " does not read");
  };
  if (!EventLine(handedOver(lines, base), event).readInt(event.itemType, "item type")) {
    problem(0, "the item type");
  }
  // The full length in the file, taken before any cut, so a caller can tell that a longer name was
  // shortened.
  event.storedNameBytes = base + 1 < lines.size() ? lines[base + 1].size() : 0;
  event.sourceName = handedOver(lines, base + 1).substr(0, kNameBytesHeld);
  EventLine timing(handedOver(lines, base + 2), event);
  // Reading stops at the first field that fails, so the fields after it keep their defaults and
  // the line gives one problem.
  if (!timing.readInt(event.putFrame, "put frame") ||
      !timing.readInt(event.startFrame, "start frame") ||
      !timing.readInt(event.endFrame, "end frame") || !timing.readDouble(event.playRate)) {
    problem(2, "the timing");
  }
  for (size_t n = 0; n < 6; ++n) {
    // A fresh reader for each line keeps a short line from taking its missing numbers from the
    // next one.
    EventLine channel(handedOver(lines, base + 3 + n), event);
    if (!channel.readInt(event.assign[n], kChannelFields[n]) ||
        !channel.readDouble(event.amplitude[n])) {
      problem(3 + n, "a channel line");
    }
  }
  return event;
}

std::string formatted(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char *format, ...) {
  // Longer text is cut, not overrun. The longest "%lf" is 317 characters, so even a timing line
  // with three full-width integers fits.
  char line[STATE_LINE_LENGTH * 4];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  return line;
}

// A target frame: whole ones exactly (saturated frames run to ten digits),
// others to three decimals.
std::string frameText(double frame) {
  if (std::isinf(frame)) return frame > 0 ? "inf" : "-inf";
  if (frame == std::floor(frame)) return formatted("%.0f", frame);
  std::string text = formatted("%.3f", frame);
  // 12.5 goes from "12.500" to "12.5"; 2.0004 rounds to "2.000", is stripped to "2." and then
  // loses its point as well.
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

StoredBlock readStoredBlock(const std::vector<std::string> &lines) {
  StoredBlock block;
  if (lines.empty()) block.problems.push_back("the block is empty");
  // Only gives EventLine somewhere to note saturated fields; it is dropped, so a saturated switch
  // or count is not listed.
  StoredEvent header;
  EventLine counts(handedOver(lines, 0), header);
  // If the switch does not read, the count is not tried and stays 0, so no events follow.
  if (!counts.readInt(block.enable, "switch") || !counts.readInt(block.storedCount, "count")) {
    if (!lines.empty()) {
      block.problems.push_back("line 1 does not hold the switch and the event count");
    }
  }
  // Clamped before the cast, as a negative count would become a huge size: -1 gives 0 events and
  // 12 gives 10.
  const size_t held = static_cast<size_t>(std::clamp<int32_t>(block.storedCount, 0, kEventsHeld));
  // With 25 lines, 24 / 9 gives 2 complete events; a third one counted is still read, from the six
  // lines it has. The empty case is apart because size() - 1 would wrap.
  const size_t complete = lines.empty() ? 0 : (lines.size() - 1) / kLinesPerEvent;
  if (complete < held) {
    block.problems.push_back("the block holds the lines of " + std::to_string(complete) +
                             " of the " + std::to_string(held) +
                             " events the module reads; it reads the missing lines as empty");
  }
  for (size_t e = 0; e < held; ++e) block.events.push_back(readEvent(lines, e, block.problems));
  return block;
}

std::vector<std::string> storedBlockLines(const StoredBlock &block) {
  // Writes the number of events held, not storedCount, so the count always matches the lines after
  // it: two events make 19 lines.
  std::vector<std::string> lines{
      formatted("%d %d", block.enable, static_cast<int>(block.events.size()))};
  for (const StoredEvent &e : block.events) {
    lines.push_back(formatted("%d", e.itemType));
    lines.push_back(e.sourceName);
    lines.push_back(formatted("%d %d %d %lf", e.putFrame, e.startFrame, e.endFrame, e.playRate));
    for (size_t n = 0; n < 6; ++n) {
      lines.push_back(formatted("%d %lf", e.assign[n], e.amplitude[n]));
    }
  }
  return lines;
}

Coverage coverageOf(const StoredEvent &event) {
  Coverage c;
  c.from = static_cast<double>(event.putFrame);
  // As the module forms it: the frame difference in 64 bits, then divided.
  const int64_t frames = static_cast<int64_t>(event.endFrame) - event.startFrame;
  const double rate = event.playRate;
  // Left to floating-point division, so a zero rate gives an infinity or, for 0 / 0, a NaN, which
  // the branches below tell apart.
  const double span = static_cast<double>(frames) / rate;
  if (std::isnan(rate)) {
    c.never = true;
    c.whyNever = "the play rate is not a number";
  } else if (std::isinf(rate)) {
    c.never = true;
    c.whyNever = "an infinite play rate covers no frame";
  } else if (std::isnan(span)) {
    c.never = true;
    c.whyNever = "play rate 0 with equal start and end frames";
  } else if (span == 0) {
    c.never = true;
    c.whyNever = "end frame equals start frame";
  } else if (span < 0) {
    c.never = true;
    c.whyNever = rate > 0   ? "end frame before start frame at a positive play rate"
                 : rate < 0 ? "end frame after start frame at a negative play rate"
                            : "end frame before start frame at play rate 0";
  } else if (std::isinf(span)) {
    // Only a positive infinity gets here: from rate 0, or from a rate so small that the quotient
    // overflows.
    c.endless = true;
    c.to = span;
  } else {
    // Put at 10, frames 0 to 30 at rate 0.5 span 60 target frames, giving [10, 70).
    c.to = c.from + span;
  }
  return c;
}

std::string coverageText(const Coverage &coverage) {
  if (coverage.never) return "never";
  std::string to = coverage.endless ? "inf" : frameText(coverage.to);
  return "[" + frameText(coverage.from) + ", " + to + ")";
}

bool knownItemType(int32_t itemType) {
  // Relies on the stored types being consecutive, from object to light.
  return itemType >= STORED_OBJECT && itemType <= STORED_LIGHT;
}

ItemKind kindOfItemType(int32_t itemType) {
  switch (itemType) {
    case STORED_BONE:
      return ItemKind::Bone;
    case STORED_CAMERA:
      return ItemKind::Camera;
    case STORED_LIGHT:
      return ItemKind::Light;
    default:
      return ItemKind::Object;
  }
}

ItemId resolveSource(const Scene &scene, const StoredEvent &event) {
  if (!knownItemType(event.itemType)) return 0;
  std::vector<ItemId> found = scene.findByName(kindOfItemType(event.itemType), event.sourceName);
  // Takes the last match, as SourceIndex does by overwriting; the two must keep giving the same
  // item.
  return found.empty() ? 0 : found.back();
}

SourceIndex::SourceIndex(const Scene &scene) {
  auto index = [&](ItemKind kind, uint32_t at) {
    auto &names = lastByName_[static_cast<int>(kind)];
    for (; at != ItemTable::kNone; at = scene.nextPosition(at)) {
      // A later item of the same name replaces the earlier one, so the last in walk order is left.
      names[scene.items()[at].name] = scene.idAt(at);
    }
  };
  for (ItemKind kind : {ItemKind::Object, ItemKind::Camera, ItemKind::Light}) {
    index(kind, scene.firstPosition(kind));
  }
  // Bones are walked object by object into one table, so a bone of a later object wins over its
  // namesake in an earlier one.
  for (uint32_t object = scene.firstPosition(ItemKind::Object); object != ItemTable::kNone;
       object = scene.nextPosition(object)) {
    index(ItemKind::Bone, scene.firstPosition(ItemKind::Bone, scene.idAt(object), object));
  }
}

ItemId SourceIndex::resolve(const StoredEvent &event) const {
  if (!knownItemType(event.itemType)) return 0;
  const auto &names = lastByName_[static_cast<int>(kindOfItemType(event.itemType))];
  auto it = names.find(event.sourceName);
  return it == names.end() ? 0 : it->second;
}

}  // namespace hostsim
