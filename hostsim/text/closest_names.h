// The names nearest one typed that matches none, for a message that offers them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace hostsim {

// Names of `candidates` closest to `name` by edit distance, best first, at most `most`.
std::vector<std::string> closestNames(const std::string &name,
                                      const std::vector<std::string> &candidates, size_t most);

}  // namespace hostsim
