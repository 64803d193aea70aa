/*
 * Picks one control of an open panel at random, operates it through a PanelUser and returns a line
 * of text telling what was done. act() gathers the candidates and operate() makes a value that
 * suits the control's kind, with number() supplying the numeric ones. Every choice, including the
 * closing decisions and the file answers, draws from the one engine random_. Repeating a run
 * therefore takes the same seed and the same order of calls, and an added or dropped draw changes
 * all that follow.
 */
#include "tools/validate/random_panel_user.h"

#include <cstdio>

#include "hostsim/diagnostics.h"
#include "hostsim/panel/panel_user.h"

namespace tools::validate {

namespace {

// Numbers a field meets from a person: ordinary, large, small, signed.
const char *const kTypedNumbers[] = {"0",   "1",    "-1",    "2",      "0.5",  "-0.25",
                                     "10",  "60",   "100",   "-100",   "1000", "99999",
                                     "1e6", "-1e6", "1e300", "-1e300", "0.001"};

}  // namespace

RandomPanelUser::RandomPanelUser(hostsim::PanelToolkit &toolkit, uint64_t seed, std::string folder)
    : toolkit_(toolkit), random_(seed), folder_(std::move(folder)) {
  // The handler captures this, so the object must stay alive at the same address for as long as
  // the toolkit may ask for a file.
  toolkit_.host().fileRequester = [this](const hostsim::FileRequestCall &, std::string &path) {
    return answerFileRequest(path);
  };
}

bool RandomPanelUser::answerFileRequest(std::string &path) {
  // One request in four is cancelled, leaving path untouched. The others share four file names, so
  // a later request can meet a file that an earlier one named.
  if (random_() % 4 == 0) return false;
  path = folder_ + "/file-" + std::to_string(random_() % 4) + ".txt";
  return true;
}

std::string RandomPanelUser::number(const hostsim::ToolkitControl &control) {
  if (control.kind == hostsim::ControlKind::MiniSlider) {
    const int64_t low = control.desc.word[1], high = control.desc.word[2];
    // For a range of 0 to 10 the span is 11 and the remainder runs from 0 to 12, which gives -1 to
    // 11. A reversed range counts as a span of 1, so the divisor stays positive.
    const int64_t span = high >= low ? high - low + 1 : 1;
    // Now and then a step past either end, which the slider keeps to its range.
    const int64_t value =
        low - 1 + static_cast<int64_t>(random_() % static_cast<uint64_t>(span + 2));
    return std::to_string(value);
  }
  if (random_() % 2 == 0) {
    return kTypedNumbers[random_() % (sizeof kTypedNumbers / sizeof *kTypedNumbers)];
  }
  char text[32];
  // Gives -1000 to 1000 in steps of 0.001: a remainder of 1234567 becomes 234.567, which six
  // significant digits hold in full.
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(random_() % 2000001) / 1000 - 1000);
  return text;
}

std::string RandomPanelUser::operate(hostsim::ToolkitPanel &panel,
                                     const hostsim::ToolkitControl &control) {
  hostsim::PanelUser user(toolkit_, panel);
  hostsim::ToolkitControl &target = const_cast<hostsim::ToolkitControl &>(control);
  // Taken before the action, so the returned line needs nothing from the control afterwards.
  const std::string name = hostsim::creationName(control);
  switch (control.kind) {
    case hostsim::ControlKind::Choice:
    case hostsim::ControlKind::Popup: {
      std::string value =
          std::to_string(control.texts.empty() ? 0 : random_() % control.texts.size());
      user.set(target, value);
      return "set " + name + " = " + value;
    }
    case hostsim::ControlKind::ItemList: {
      std::vector<hostsim::ListEntry> entries = toolkit_.listEntries(control);
      if (entries.empty()) return "(an empty item list)";
      const std::string &item = entries[random_() % entries.size()].name;
      user.set(target, item);
      return "set " + name + " = " + item;
    }
    case hostsim::ControlKind::MiniSlider:
    case hostsim::ControlKind::Float: {
      std::string value = number(control);
      user.set(target, value);
      return "set " + name + " = " + value;
    }
    case hostsim::ControlKind::Bool: {
      const char *value = random_() % 2 == 0 ? "on" : "off";
      user.set(target, value);
      return "set " + name + " = " + value;
    }
    case hostsim::ControlKind::BoolButton:
    case hostsim::ControlKind::Button:
      user.press(target);
      return "press " + name;
    case hostsim::ControlKind::Area: {
      const int32_t height = control.areaH() > 0 ? control.areaH() : 1;
      const int32_t width = control.areaW() > 0 ? control.areaW() : 1;
      const int32_t x = static_cast<int32_t>(random_() % static_cast<uint64_t>(width));
      // Reaches ten pixels beyond either edge: a height of 100 gives y from -10 to 109. x stays
      // inside the area and is not part of the returned line.
      const int32_t y = static_cast<int32_t>(random_() % static_cast<uint64_t>(height + 20)) - 10;
      user.clickArea(x, y);
      return "click y " + std::to_string(y);
    }
    case hostsim::ControlKind::Text:
      break;
  }
  return "(a text)";
}

std::string RandomPanelUser::act(hostsim::ToolkitPanel &panel) {
  std::vector<const hostsim::ToolkitControl *> shown;
  for (const auto &entry : hostsim::PanelUser(toolkit_, panel).namedControls()) {
    if (!entry.control->erased) shown.push_back(entry.control);
  }
  // Drawing areas take clicks, which no name reaches: the first one shown.
  for (const auto &control : panel.controls) {
    if (control->kind == hostsim::ControlKind::Area && !control->erased) {
      // Entered four times to weigh the draw: beside six other controls, the area is picked four
      // times in ten.
      for (int i = 0; i < 4; ++i) shown.push_back(control.get());
      break;
    }
  }
  if (shown.empty()) return "(no control to operate)";
  const hostsim::ToolkitControl &control = *shown[random_() % shown.size()];
  try {
    return operate(panel, control);
  } catch (const hostsim::Fault &refused) {
    return "(refused: " + std::string(refused.what()) + ")";
  }
}

}  // namespace tools::validate
