/*
 * Finds the control a name refers to and operates it the way a person at the panel would. A name
 * is tried as a label first and, when no label matches, as a creation number or a kind and place;
 * the lookup gives a reason whenever it comes back null, and find() throws that reason as a Fault.
 * Operations refuse or pass over hidden controls and turn down unfit values before storing
 * anything, then fire the event callback. The callback may change the control again, so set()
 * compares the typed number with the held one only afterwards.
 */
#include "hostsim/panel/panel_user.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "hostsim/diagnostics.h"
#include "hostsim/scene/item_names.h"
#include "hostsim/text/names.h"

namespace hostsim {

namespace {

// Succeeds only if the whole trimmed text is one decimal number: "12x" stops at the x and fails,
// though `out` has been written by then. A number too large for long long comes back as the
// nearest limit, which a slider with bounds then clamps to its range.
bool parseWhole(const std::string &text, long long &out) {
  std::string t = trimmed(text);
  if (t.empty()) return false;
  char *end = nullptr;
  out = std::strtoll(t.c_str(), &end, 10);
  return end == t.c_str() + t.size();  // a NUL inside is no end of the number
}

// The finite test turns away "inf" and "nan", which strtod accepts, and numbers such as 1e999 that
// overflow to infinity.
bool parseReal(const std::string &text, double &out) {
  std::string t = trimmed(text);
  if (t.empty()) return false;
  char *end = nullptr;
  out = std::strtod(t.c_str(), &end);
  return end == t.c_str() + t.size() && std::isfinite(out);
}

// The number that `digits` spell, -1 unless they are 1 to 6 decimal digits.
int smallNumber(const std::string &digits) {
  // Six digits reach 999999 at most, so the sum below cannot overflow an int.
  if (digits.empty() || digits.size() > 6) return -1;
  int number = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// "#N": the control created N-th in its panel (from 0); -1 for any other text.
int creationNumber(const std::string &name) {
  return name.size() > 1 && name[0] == '#' ? smallNumber(name.substr(1)) : -1;
}

// "KIND N": the N-th control of a kind in its panel (from 1), as
// controlKindText() names kinds ("popup 3", "toggle button 1"); false for any
// other text.
bool kindAndPlace(const std::string &name, ControlKind &kind, int &place) {
  // The last blank splits the name, because a kind may itself be two words: "toggle button 1"
  // gives "toggle button" and 1.
  size_t space = name.find_last_of(" \t");
  if (space == std::string::npos) return false;
  int number = smallNumber(name.substr(space + 1));
  if (number < 1) return false;
  const std::string kindText = name.substr(0, space);
  for (ControlKind k :
       {ControlKind::Text, ControlKind::Choice, ControlKind::Popup, ControlKind::ItemList,
        ControlKind::MiniSlider, ControlKind::Float, ControlKind::Bool, ControlKind::BoolButton,
        ControlKind::Button, ControlKind::Area}) {
    if (sameWords(kindText, controlKindText(k))) {
      kind = k;
      place = number;
      return true;
    }
  }
  return false;
}

// The control's place among the controls of its kind in its panel, from 1.
int placeInKind(const ToolkitControl &c) {
  int place = 0;
  for (const auto &other : c.panel->controls) {
    // The control counts itself before the loop stops, so the first of its kind gets 1, the base
    // kindAndPlace() reads.
    if (other->kind == c.kind) ++place;
    if (other.get() == &c) break;
  }
  return place;
}

}  // namespace

std::string creationName(const ToolkitControl &control) {
  return "#" + std::to_string(control.index);
}

std::string kindPlaceName(const ToolkitControl &control) {
  return std::string(controlKindText(control.kind)) + " " + std::to_string(placeInKind(control));
}

namespace {

// The controls `wanted` names by a label: their own, or the row's they stand
// beside (of controls stacked in one place, the shown one).
std::vector<ToolkitControl *> byLabel(const ToolkitPanel &p, const std::string &wanted) {
  std::vector<ToolkitControl *> found;
  for (const auto &c : p.controls) {
    if (c->kind != ControlKind::Text && !c->label.empty() && sameWords(c->label, wanted)) {
      found.push_back(c.get());
    }
  }
  // A text control is never a result itself; its label leads to the unlabelled control beside it
  // on the same y.
  for (const auto &text : p.controls) {
    if (text->kind != ControlKind::Text || !sameWords(text->label, wanted)) continue;
    ToolkitControl *best = nullptr;
    int32_t bestDistance = 0;
    for (const auto &c : p.controls) {
      if (c->kind == ControlKind::Text || !c->label.empty() || c->y != text->y) continue;
      // Measured from the text's right edge, to either side: a text at x 15 and 71 wide ends at
      // 86, so controls with x from 66 to 106 qualify.
      int32_t distance = std::abs(c->x - (text->x + text->w));
      if (distance > kRowHeight) continue;
      // The nearest wins even if it is hidden. At equal distance a hidden candidate gives way to
      // the next one, so a stack yields its first shown control, or its last when all are hidden.
      if (!best || distance < bestDistance || (distance == bestDistance && best->erased)) {
        best = c.get();
        bestDistance = distance;
      }
    }
    if (best) found.push_back(best);
  }
  return found;
}

// The control `wanted` names by the panel's order, or null with `why` set.
ToolkitControl *byOrder(const ToolkitPanel &p, const std::string &wanted, std::string &why) {
  int number = creationNumber(wanted);
  if (number >= 0) {
    if (number < static_cast<int>(p.controls.size())) return p.controls[number].get();
    why = "no control " + wanted + ": the panel has " + std::to_string(p.controls.size()) +
          " (#0 to #" + std::to_string(p.controls.size() - 1) + ")";
    return nullptr;
  }
  ControlKind kind;
  int place = 0;
  if (!kindAndPlace(wanted, kind, place)) {
    why = "no control \"" + wanted + "\"";
    return nullptr;
  }
  int seen = 0;
  for (const auto &c : p.controls) {
    // `seen` advances only on controls of the right kind, so after a failed search it holds their
    // total, which the message below reports.
    if (c->kind == kind && ++seen == place) return c.get();
  }
  why = "no control \"" + wanted + "\": the panel has " + std::to_string(seen) + " " +
        controlKindText(kind) + (seen == 1 ? "" : " controls");
  return nullptr;
}

}  // namespace

ToolkitControl *PanelUser::lookup(const std::string &name, std::string &why) {
  const std::string wanted = trimmed(name);
  std::vector<ToolkitControl *> found = byLabel(panel_, wanted);
  // Order is consulted only when no label matches, so a control labelled "#3" takes that name from
  // the control created third after #0.
  if (found.empty()) return byOrder(panel_, wanted, why);
  // A single match is returned even when hidden; set() and press() are what refuse it.
  if (found.size() == 1) return found.front();
  std::vector<ToolkitControl *> shown;
  for (ToolkitControl *c : found) {
    if (!c->erased) shown.push_back(c);
  }
  if (shown.size() == 1) return shown.front();
  why = "\"" + wanted + "\" names " + std::to_string(found.size()) +
        " controls; name one by its number or by its kind and place, such as " +
        creationName(*found.front()) + " or \"" + kindPlaceName(*found.front()) + "\"";
  return nullptr;
}

std::vector<PanelUser::NamedControl> PanelUser::namedControls() {
  const ToolkitPanel &p = panel_;
  // The names find() looks at, each tried through find() itself: the labels,
  // then each control's number and its kind and place.
  std::vector<std::string> candidates;
  for (const auto &c : p.controls) {
    if (!trimmed(c->label).empty()) candidates.push_back(trimmed(c->label));
  }
  std::vector<NamedControl> named;
  for (const auto &c : p.controls) {
    if (c->kind == ControlKind::Text) continue;
    named.push_back({c.get(), {}});
    candidates.push_back(creationName(*c));
    candidates.push_back(kindPlaceName(*c));
  }
  for (const std::string &name : candidates) {
    std::string why;
    // Asking lookup() keeps the list true to find(): an ambiguous name gives null and matches no
    // entry, and a number or kind name that some label claims is listed under the control it
    // really reaches.
    const ToolkitControl *found = lookup(name, why);
    for (NamedControl &entry : named) {
      bool listed = std::find(entry.names.begin(), entry.names.end(), name) != entry.names.end();
      if (entry.control == found && !listed) entry.names.push_back(name);
    }
  }
  return named;
}

namespace {

// What a number field holds when it is not `typed`, as set() reports it.
std::string heldInstead(const ToolkitControl &c, const std::string &typed) {
  double wanted = 0, held = 0;
  if (c.kind == ControlKind::MiniSlider) {
    long long whole = 0;
    if (!parseWhole(typed, whole)) return {};
    wanted = static_cast<double>(whole);
    held = static_cast<double>(c.intValue);
  } else if (c.kind == ControlKind::Float) {
    if (!parseReal(typed, wanted)) return {};
    held = c.floatValue;
  } else {
    return {};
  }
  // The tolerance is relative, so rounding in the module's conversions is not reported. With 99999
  // typed and 9999 held, the gap of 90000 far exceeds the allowed 0.0001. For a typed 0 the
  // tolerance is 0, and any other held value is reported.
  if (held == wanted || std::abs(held - wanted) <= 1e-9 * std::abs(wanted)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", held);
  return describeControl(c) + " holds " + text + ", not " + typed;
}

}  // namespace

std::string PanelUser::set(ToolkitControl &c, const std::string &value) {
  if (c.erased) {
    throw Fault(describeControl(c) + " is hidden and cannot be operated");
  }
  std::string v = trimmed(value);
  switch (c.kind) {
    case ControlKind::Bool:
    case ControlKind::BoolButton:
      if (sameWords(v, "on") || sameWords(v, "true") || v == "1") {
        c.intValue = 1;
      } else if (sameWords(v, "off") || sameWords(v, "false") || v == "0") {
        c.intValue = 0;
      } else {
        throw Fault(describeControl(c) + " takes on or off, not \"" + v + "\"");
      }
      break;
    case ControlKind::Choice:
    case ControlKind::Popup: {
      long long index = -1;
      for (size_t i = 0; i < c.texts.size(); ++i) {
        // There is no early exit, so among options of the same name the last one is taken.
        if (sameWords(c.texts[i], v)) index = static_cast<long long>(i);
      }
      // The text is read as an index only when no option bears it as a name: with options "2",
      // "4", "8", typing "2" picks index 0, not 2.
      if (index < 0 &&
          (!parseWhole(v, index) || index < 0 || index >= static_cast<long long>(c.texts.size()))) {
        std::string options;
        for (const std::string &t : c.texts) options += (options.empty() ? "" : ", ") + trimmed(t);
        throw Fault(describeControl(c) + " has no option \"" + v + "\" (options: " + options + ")");
      }
      c.intValue = static_cast<intptr_t>(index);
      break;
    }
    case ControlKind::ItemList: {
      // By name or by id, as the command line takes items.
      std::vector<NamedItem> items;
      for (const ListEntry &entry : toolkit_.listEntries(c)) {
        items.push_back({entry.id, entry.name, "item"});
      }
      c.intValue = static_cast<intptr_t>(findNamedItem(items, v, describeControl(c)));
      break;
    }
    case ControlKind::MiniSlider: {
      long long number = 0;
      if (!parseWhole(v, number)) {
        throw Fault(describeControl(c) + " takes a whole number, not \"" + v + "\"");
      }
      ToolkitControl::Range range = c.sliderRange();
      // Without bounds (maximum not above minimum) the number is stored unclamped.
      if (range.bounds()) {
        number = std::min(std::max(number, static_cast<long long>(range.lowest)),
                          static_cast<long long>(range.highest));
      }
      c.intValue = static_cast<intptr_t>(number);
      break;
    }
    case ControlKind::Float: {
      double number = 0;
      if (!parseReal(v, number)) {
        throw Fault(describeControl(c) + " takes a number, not \"" + v + "\"");
      }
      c.floatValue = number;
      break;
    }
    case ControlKind::Text:
    case ControlKind::Button:
    case ControlKind::Area:
      throw Fault(describeControl(c) + " holds no value");
  }
  // Reached only once a value is stored, and fired even if it equals the old one; the callback
  // must find the new value in place.
  toolkit_.fireEvent(c);
  return heldInstead(c, v);
}

void PanelUser::press(ToolkitControl &c) {
  if (c.erased) {
    throw Fault(describeControl(c) + " is hidden and cannot be operated");
  }
  // A toggle button flips before its event fires, any nonzero value becoming 0; a plain button
  // holds no value and only fires. A Bool control is refused here and is operated through set().
  if (c.kind == ControlKind::BoolButton) {
    c.intValue = c.intValue ? 0 : 1;
  } else if (c.kind != ControlKind::Button) {
    throw Fault(describeControl(c) + " is not a button");
  }
  toolkit_.fireEvent(c);
}

void PanelUser::pickItem(const std::string &name) {
  for (const auto &c : panel_.controls) {
    // The first shown list in creation order is taken; set() then resolves the name and fires the
    // event.
    if (c->kind == ControlKind::ItemList && !c->erased) {
      set(*c, name);
      return;
    }
  }
  throw Fault("no item list is shown");
}

void PanelUser::clickArea(int32_t x, int32_t y) {
  for (const auto &c : panel_.controls) {
    if (c->kind != ControlKind::Area || c->erased) continue;
    // The position is stored before the event so that it is current while the callback runs.
    c->mouseX = x;
    c->mouseY = y;
    toolkit_.fireEvent(*c);
    return;
  }
  throw Fault("no drawing area is shown");
}

ToolkitControl &PanelUser::find(const std::string &name) {
  std::string why;
  ToolkitControl *found = lookup(name, why);
  if (!found) throw Fault(why);
  return *found;
}

}  // namespace hostsim
