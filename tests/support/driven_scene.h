// Scenes of items that Vestrow drives from each other, written out in a few
// lines: a keyed null object "Lead" and null objects each carrying one event.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// A null object with one event, over frames `put` to 1000 at rate 1, that puts
// its source's world X, Y and Z on its own (Z mirrored) and the source
// channel `headingSource` on its heading.
struct DrivenTarget {
  std::string name;
  std::string source;  // an object's name
  int headingSource = 12;
  std::string xAmplitude = "1.000000";
  std::string headingAmplitude = "1.000000";
  int put = 0;
  double keyFrom = 0, keyTo = 0;  // its own keys at frames 0 and 2, channel c's moved by c
};

// A version 5 scene of frames 0 to `lastFrame`: Lead (keys 1 and 4), then the
// targets, with ids from 10000001 in order.
std::string drivenScene(const std::vector<DrivenTarget> &targets, int lastFrame);

}  // namespace testing_support
