/*
 * Turns script text into a list of steps and plays that list against an open panel. The text is
 * parsed in full before any play, and the first bad line throws, so a parsed script is known to be
 * well formed and to end in ok or cancel. attach() makes play() the toolkit's driver, which
 * openPanel calls while the panel is open. There step() passes actions to a PanelUser, to the
 * host's queue of file answers or to render(). A Fault on the way is kept with its line and ends
 * the play with 0, the same result as Cancel.
 */
#include "hostsim/panel/panel_script.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "hostsim/diagnostics.h"
#include "hostsim/io/output_file.h"
#include "hostsim/panel/panel_render.h"
#include "hostsim/panel/panel_user.h"

namespace hostsim {

namespace {

std::string trim(const std::string &text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Splits off the first word; `rest` is what follows, trimmed.
std::string firstWord(const std::string &line, std::string &rest) {
  size_t end = line.find_first_of(" \t");
  if (end == std::string::npos) {
    rest.clear();
    return line;
  }
  rest = trim(line.substr(end));
  return line.substr(0, end);
}

// The whole text must be one decimal number: "12px" stops at the p and is refused. On failure
// `out` keeps its old value.
bool parseInt(const std::string &text, int32_t &out) {
  if (text.empty()) return false;
  errno = 0;
  char *end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // ERANGE catches what overflows a long; the two comparisons are for a long wider than 32 bits,
  // where 3000000000 parses without an error.
  if (*end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// The event list's click y for a row: the middle of the row, below the header band.
int32_t rowMiddle(int32_t row) {
  // Row 0 gives one and a half row heights; row -1 gives half a height, which is inside the
  // header.
  return kRowHeight * (row + 1) + kRowHeight / 2;
}

// The script's lines: ends of "\n", "\r\n" and a lone "\r" all count, as
// editors on every system write them.
std::vector<std::string> scriptLines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // A CR LF pair is one line end, so "a\r\nb" gives two lines, not three. A line end that closes
    // the text adds no empty line after it.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
  return lines;
}

// The first byte no text holds (control bytes but the tab, DEL), or npos.
size_t controlByte(const std::string &line) {
  for (size_t i = 0; i < line.size(); ++i) {
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20,
    // refusing accented host text.
    auto c = static_cast<unsigned char>(line[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7f) return i;
  }
  return std::string::npos;
}

}  // namespace

PanelScript parsePanelScript(const std::string &text) {
  PanelScript script;
  int line = 0;
  // Line of the closing ok or cancel; 0 means not closed yet, which is free because lines count
  // from 1.
  int closedAt = 0;
  auto fail = [&](const std::string &why) { return Fault(why, "line " + std::to_string(line)); };
  for (const std::string &raw : scriptLines(text)) {
    ++line;
    // Looks at the raw line, so comments are checked too and the column counts from the line's
    // real start.
    size_t bad = controlByte(raw);
    if (bad != std::string::npos) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(raw[bad]));
      throw fail(std::string("byte ") + hex + " at column " + std::to_string(bad + 1) +
                 ": a panel script is text");
    }
    std::string content = trim(raw);
    if (content.empty() || content[0] == '#') continue;
    // Tested after the skip above, so blank lines and comments may still follow the close.
    if (closedAt) {
      throw fail("nothing may follow the panel's close (line " + std::to_string(closedAt) + ")");
    }
    std::string rest;
    std::string word = firstWord(content, rest);
    ScriptStep step;
    step.line = line;
    if (word == "set") {
      // The first '=' splits the line: "set A = b=c" gives target "A" and value "b=c". A control
      // name therefore cannot contain '='.
      size_t equals = rest.find('=');
      if (equals == std::string::npos) throw fail("set needs CONTROL = VALUE");
      step.action = ScriptAction::Set;
      step.target = trim(rest.substr(0, equals));
      step.value = trim(rest.substr(equals + 1));
      if (step.target.empty()) throw fail("set names no control before '='");
      if (step.value.empty()) throw fail("set gives no value after '='");
    } else if (word == "press" || word == "pick" || word == "render") {
      if (rest.empty()) {
        throw fail(word + (word == "press"  ? " needs a control"
                           : word == "pick" ? " needs an item name"
                                            : " needs a PNG file"));
      }
      step.action = word == "press"  ? ScriptAction::Press
                    : word == "pick" ? ScriptAction::Pick
                                     : ScriptAction::Render;
      step.target = rest;
    } else if (word == "click") {
      std::string amount;
      std::string how = firstWord(rest, amount);
      if ((how != "row" && how != "y") || amount.empty()) {
        throw fail("click needs 'row N' or 'y PIXELS'");
      }
      if (!parseInt(amount, step.number)) throw fail("'" + amount + "' is not a whole number");
      // Only rows are bounded here; a y in pixels may be any 32-bit number. The bound also keeps
      // rowMiddle's product small.
      if (how == "row" && (step.number < -1 || step.number > 1000)) {
        throw fail("row " + amount + " is outside the list");
      }
      step.action = how == "row" ? ScriptAction::ClickRow : ScriptAction::ClickY;
    } else if (word == "file") {
      if (rest.empty()) throw fail("file needs a path or 'cancel'");
      step.action = rest == "cancel" ? ScriptAction::FileCancel : ScriptAction::File;
      step.target = rest;
    } else if (word == "ok" || word == "cancel") {
      if (!rest.empty()) throw fail(word + " takes nothing after it");
      step.action = word == "ok" ? ScriptAction::Ok : ScriptAction::Cancel;
      closedAt = line;
    } else {
      throw fail("unknown action '" + word +
                 "' (actions: set, press, pick, click, file, render, ok, cancel)");
    }
    script.steps.push_back(step);
  }
  // Only a text of no bytes has no lines. One holding just comments or blanks gets the next
  // message instead.
  if (line == 0) throw Fault("the script is empty: it needs at least ok or cancel");
  if (!closedAt) {
    throw Fault("the script ends after line " + std::to_string(line) + " without ok or cancel");
  }
  return script;
}

PanelScriptPlayer::PanelScriptPlayer(PanelToolkit &toolkit, PanelScript script)
    : toolkit_(toolkit), script_(std::move(script)) {}

void PanelScriptPlayer::attach() {
  toolkit_.driver = [this](ToolkitPanel &panel) { return play(panel); };
}

int32_t PanelScriptPlayer::play(ToolkitPanel &panel) {
  // Set before the first step, so it is true even when that step fails.
  played_ = true;
  for (const ScriptStep &s : script_.steps) {
    bool closing = s.action == ScriptAction::Ok || s.action == ScriptAction::Cancel;
    try {
      if (closing) {
        // Drawn inside the try and before the result is set: if this picture fails, an ok script
        // returns 0 and closedWithOk() stays false.
        if (!finalPng.empty()) render(panel, finalPng);
        closedWithOk_ = s.action == ScriptAction::Ok;
        return closedWithOk_ ? 1 : 0;
      }
      step(panel, s);
    } catch (const Fault &fault) {
      fault_ = fault.within("line " + std::to_string(s.line));
      return 0;
    }
  }
  return 0;  // the parser makes every script end with a close
}

void PanelScriptPlayer::step(ToolkitPanel &panel, const ScriptStep &s) {
  PanelUser user(toolkit_, panel);
  switch (s.action) {
    case ScriptAction::Set: {
      // A value the panel holds differently is a warning and the play goes on; only a Fault stops
      // it.
      std::string held = user.set(user.find(s.target), s.value);
      if (!held.empty()) warnings_.push_back("line " + std::to_string(s.line) + ": " + held);
      return;
    }
    case ScriptAction::Press:
      return user.press(user.find(s.target));
    case ScriptAction::Pick:
      return user.pickItem(s.target);
    case ScriptAction::ClickRow:
      return user.clickArea(0, rowMiddle(s.number));
    case ScriptAction::ClickY:
      return user.clickArea(0, s.number);
    case ScriptAction::File:
      // Queues an answer for a later request, so the file line must come before the press that
      // asks for the file.
      toolkit_.host().fileAnswers.push_back({true, s.target, false});
      return;
    case ScriptAction::FileCancel:
      toolkit_.host().fileAnswers.push_back({false, {}, false});
      return;
    case ScriptAction::Render:
      return render(panel, s.target);
    case ScriptAction::Ok:
    case ScriptAction::Cancel:
      return;
  }
}

void PanelScriptPlayer::render(ToolkitPanel &panel, const std::string &path) {
  // The picture is complete before anything is written, so a failed drawing leaves the file at
  // `path` alone. The path is listed as rendered only once the writer has returned.
  std::string png = renderPanelPng(toolkit_, panel);
  if (writeFile) {
    writeFile(path, png);
  } else {
    writeOutputFile(path, png);
  }
  rendered_.push_back(path);
}

}  // namespace hostsim
