// The panel script parser on arbitrary text: it must give a script or one error
// (naming a line, or about the script as a whole), never crash. A parsed script ends with its one
// close, every step stands on a line of the text in order, and writing the steps out again in plain
// form parses back to the same steps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "hostsim/panel/panel_script.h"

namespace {

using hostsim::ScriptAction;
using hostsim::ScriptStep;

void check(bool holds) {
  if (!holds) std::abort();
}

// Lines end in LF, CR LF or CR.
size_t linesIn(const std::string &text) {
  size_t lines = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++lines;
    }
  }
  return lines + (!text.empty() && text.back() != '\n' && text.back() != '\r');
}

std::string plain(const ScriptStep &s) {
  switch (s.action) {
    case ScriptAction::Set:
      return "set " + s.target + " = " + s.value;
    case ScriptAction::Press:
      return "press " + s.target;
    case ScriptAction::Pick:
      return "pick " + s.target;
    case ScriptAction::ClickRow:
      return "click row " + std::to_string(s.number);
    case ScriptAction::ClickY:
      return "click y " + std::to_string(s.number);
    case ScriptAction::File:
      return "file " + s.target;
    case ScriptAction::FileCancel:
      return "file cancel";
    case ScriptAction::Render:
      return "render " + s.target;
    case ScriptAction::Ok:
      return "ok";
    case ScriptAction::Cancel:
      return "cancel";
  }
  return "";
}

bool sameStep(const ScriptStep &a, const ScriptStep &b) {
  return a.action == b.action && a.target == b.target && a.value == b.value && a.number == b.number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  std::optional<hostsim::PanelScript> script;
  std::string error;
  try {
    script = hostsim::parsePanelScript(text);
  } catch (const hostsim::Fault &fault) {
    error = fault.what();
  }
  if (!script) {
    if (text.empty()) {
      check(error == "the script is empty: it needs at least ok or cancel");
      return 0;
    }
    if (error.rfind("the script ends after line ", 0) == 0) {
      check(std::strtoul(error.c_str() + 27, nullptr, 10) == linesIn(text));
      return 0;
    }
    // "line N: why", N at most the number of lines.
    check(error.rfind("line ", 0) == 0);
    size_t colon = error.find(": ");
    check(colon != std::string::npos && colon > 5 && colon + 2 < error.size());
    check(std::strtoul(error.c_str() + 5, nullptr, 10) <= linesIn(text));
    return 0;
  }

  const auto &steps = script->steps;
  check(!steps.empty());
  int previous = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const ScriptStep &s = steps[i];
    bool closing = s.action == ScriptAction::Ok || s.action == ScriptAction::Cancel;
    check(closing == (i + 1 == steps.size()));
    check(s.line > previous && static_cast<size_t>(s.line) <= linesIn(text));
    previous = s.line;
    if (s.action == ScriptAction::ClickRow) check(s.number >= -1 && s.number <= 1000);
    if (s.action == ScriptAction::Set) check(!s.target.empty() && !s.value.empty());
  }

  std::string again;
  for (const ScriptStep &s : steps) again += plain(s) + "\n";
  hostsim::PanelScript reparsed = hostsim::parsePanelScript(again);
  check(reparsed.steps.size() == steps.size());
  for (size_t i = 0; i < steps.size(); ++i) check(sameStep(reparsed.steps[i], steps[i]));
  return 0;
}
