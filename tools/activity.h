// What the command is doing, for the one line a failure from deep below (memory
// running out) ends with: "vestrow-host: out of memory while reading big.lws".
// Activities nest; the innermost one that a failure left names the work.
#pragma once

#include <string>

namespace tools {

class Activity {
 public:
  explicit Activity(std::string what);  // "reading big.lws", "playing edit.panel"
  ~Activity();
  Activity(const Activity &) = delete;
  Activity &operator=(const Activity &) = delete;

  // The innermost activity an exception left since clear(), else the innermost
  // one under way, else "".
  static std::string interrupted();
  static void clear();

 private:
  int exceptionsAtStart_;
};

}  // namespace tools
