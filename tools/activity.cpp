#include "tools/activity.h"

#include <vector>

namespace tools {

namespace {

// Reserved up front, so that naming the work never needs memory at the moment
// it runs out.
std::vector<std::string> &stack() {
  static std::vector<std::string> activities = [] {
    std::vector<std::string> v;
    v.reserve(16);
    return v;
  }();
  return activities;
}

}  // namespace

Activity::Activity(std::string what) {
  stack().push_back(std::move(what));
}

Activity::~Activity() {
  stack().pop_back();
}

std::string Activity::current() {
  return stack().empty() ? std::string() : stack().back();
}

}  // namespace tools
