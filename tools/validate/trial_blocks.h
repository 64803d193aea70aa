// Blocks no save wrote, for a handler's load to meet without crashing: empty,
// cut short, with lines at and past the longest a block holds, with numbers
// out of every range, and random, made from the blocks a module saved and a
// seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/validate/case_host.h"

namespace tools::validate {

struct TrialBlock {
  std::string what;  // "block 2 cut to 3 of its 10 lines"
  Block lines;
};

std::vector<TrialBlock> trialBlocks(const std::vector<Block> &samples, uint64_t seed);

}  // namespace tools::validate
