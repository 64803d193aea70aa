/*
 * Counts warnings by kind, prints the early ones to stderr and sums up the rest on request. The
 * scope feeds take(), which fills both maps under the mutex. summarise() empties them, so count()
 * must be read before it.
 */
#include "tools/warning_digest.h"

#include <cstdio>
#include <vector>

#include "hostsim/text/printable.h"
#include "tools/console.h"

namespace tools {

namespace {

void printWarning(const std::string &text) {
  std::fprintf(stderr, "%s %s\n", coloured(stderr, Colour::Warning, "warning:").c_str(),
               hostsim::printable(text).c_str());
}

}  // namespace

// scope_ is declared last, so the mutex and maps exist before it and outlive it.
WarningDigest::WarningDigest() : scope_([this](const hostsim::Warning &w) { take(w); }) {}

void WarningDigest::take(const hostsim::Warning &warning) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A known kind keeps its number; new ones get 0, 1, 2 without gaps, which lets summarise() index
  // a vector by them.
  firstSeen_.emplace(warning.kind, firstSeen_.size());
  size_t seen = ++countByKind_[warning.kind];
  // Quiet returns only after counting, so count() still holds.
  if (verbosity() == Verbosity::Quiet) return;
  if (verbosity() == Verbosity::Verbose || seen <= kListedPerKind) printWarning(warning.text);
}

void WarningDigest::summarise() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (verbosity() == Verbosity::Normal) {
    std::vector<std::string> kinds(firstSeen_.size());
    for (const auto &[kind, order] : firstSeen_) kinds[order] = kind;
    for (const std::string &kind : kinds) {
      size_t count = countByKind_[kind];
      if (count <= kListedPerKind) continue;
      printWarning("and " + std::to_string(count - kListedPerKind) + " more " + kind +
                   "; --verbose lists them");
    }
  }
  countByKind_.clear();
  firstSeen_.clear();
}

size_t WarningDigest::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t all = 0;
  for (const auto &entry : countByKind_) all += entry.second;
  return all;
}

}  // namespace tools
