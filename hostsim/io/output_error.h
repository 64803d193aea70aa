// A file that could not be made, written or put in place.
#pragma once

#include <stdexcept>

namespace hostsim {

// One line: "cannot write PATH: why".
struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace hostsim
