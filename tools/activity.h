// What the command is doing, for the one line a failure from deep below (memory
// running out) ends with: "vestrow-host: out of memory while reading big.lws".
// Activities nest; the innermost one names the work.
#pragma once

#include <string>

namespace tools {

class Activity {
 public:
  explicit Activity(std::string what);  // "reading big.lws", "baking frames 0 to 100"
  ~Activity();
  Activity(const Activity &) = delete;
  Activity &operator=(const Activity &) = delete;

  // The innermost activity under way, "" when there is none.
  static std::string current();
};

}  // namespace tools
