// A person at an open panel acting at random, from a seed: every control a
// user can operate, operated as the panel allows, with values in and out of
// its range; file requests answered at random with files in a folder of the
// run's own. Each action is told as the panel script line that does it.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "hostsim/panel/panel_toolkit.h"

namespace tools::validate {

class RandomPanelUser {
 public:
  // `folder` holds the files the panel saves and loads.
  RandomPanelUser(hostsim::PanelToolkit &toolkit, uint64_t seed, std::string folder);

  // Does one action on the open panel and returns its script line; a refused
  // action (a value the control does not take) has done nothing.
  std::string act(hostsim::ToolkitPanel &panel);
  // Whether to close the panel now, and with OK.
  bool closesNow() { return random_() % 40 == 0; }
  bool closesWithOk() { return random_() % 2 == 0; }

 private:
  std::string operate(hostsim::ToolkitPanel &panel, const hostsim::ToolkitControl &control);
  std::string number(const hostsim::ToolkitControl &control);
  bool answerFileRequest(std::string &path);

  hostsim::PanelToolkit &toolkit_;
  std::mt19937_64 random_;
  std::string folder_;
};

}  // namespace tools::validate
