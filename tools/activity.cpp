/*
 * Keeps a stack of the work under way, pushed and popped by scoped objects that must end in
 * reverse order, and remembers the innermost entry an exception left.
 */
#include "tools/activity.h"

#include <exception>
#include <utility>
#include <vector>

namespace tools {

namespace {

struct Activities {
  std::vector<std::string> underWay;
  std::string interrupted;  // moved here as an exception leaves it: no memory needed
};

Activities &activities() {
  static Activities all = [] {
    Activities a;
    a.underWay.reserve(16);
    return a;
  }();
  return all;
}

}  // namespace

Activity::Activity(std::string what) : exceptionsAtStart_(std::uncaught_exceptions()) {
  activities().underWay.push_back(std::move(what));
}

Activity::~Activity() {
  Activities &a = activities();
  // More exceptions in flight than at the start mean this scope is being unwound. The innermost
  // scope goes first, so outer ones find the text already set.
  if (std::uncaught_exceptions() > exceptionsAtStart_ && a.interrupted.empty()) {
    a.interrupted = std::move(a.underWay.back());
  }
  a.underWay.pop_back();
}

std::string Activity::interrupted() {
  const Activities &a = activities();
  if (!a.interrupted.empty()) return a.interrupted;
  return a.underWay.empty() ? std::string() : a.underWay.back();
}

void Activity::clear() {
  activities().interrupted.clear();
}

}  // namespace tools
