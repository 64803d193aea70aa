// The example scene (examples/arm-follow.lws) as tests vary it: its Vestrow
// block replaced or removed, and the block read back from a scene file.
#pragma once

#include <string>
#include <vector>

#include "hostsim/files/scene_file.h"

namespace testing_support {

extern const std::string kExampleScene;

// The example's text with its block's lines replaced (or, given nothing, removed).
std::string exampleWithBlock(const std::vector<std::string> &lines);

// The lines of the first Vestrow block in `file`; none when it has none.
std::vector<std::string> vestrowBlockOf(const hostsim::SceneFile &file);

}  // namespace testing_support
