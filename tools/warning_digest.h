// The warnings of one command, as a person can read them: the first few of
// each kind as they come, then one line for the rest of that kind ("and 996
// more events whose source is missing; --verbose lists them"). With --verbose
// every warning is listed; with --quiet none is.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "hostsim/diagnostics.h"

namespace tools {

class WarningDigest {
 public:
  // How many warnings of one kind are listed before they are summed up.
  static constexpr size_t kListedPerKind = 3;

  // Takes every warning (and every violation nobody else takes) until it ends.
  WarningDigest();
  WarningDigest(const WarningDigest &) = delete;
  WarningDigest &operator=(const WarningDigest &) = delete;

  // Prints the line for each kind that had more than were listed; once.
  void summarise();
  // How many warnings came, of every kind.
  size_t count() const;

 private:
  void take(const hostsim::Warning &warning);

  mutable std::mutex mutex_;  // the studio warns from its host thread
  std::map<std::string, size_t> countByKind_;
  std::map<std::string, size_t> firstSeen_;  // kind -> order of arrival, for the summary
  hostsim::WarningScope scope_;
};

}  // namespace tools
