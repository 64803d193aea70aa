// A file that could not be made, written or put in place: a Fault of its own
// kind, so that a caller may tell it from the rest.
#pragma once

#include "hostsim/diagnostics.h"

namespace hostsim {

// One line: "cannot write PATH: why".
struct OutputError : Fault {
  using Fault::Fault;
};

}  // namespace hostsim
