// Outputs are written beside their final name and renamed into place, so a
// failure never leaves a half-written file.
#pragma once

#include <string>

namespace tools {

class AtomicOutput {
 public:
  explicit AtomicOutput(std::string finalPath);
  ~AtomicOutput();  // removes the temporary file unless committed
  AtomicOutput(const AtomicOutput &) = delete;
  AtomicOutput &operator=(const AtomicOutput &) = delete;

  // Where to write meanwhile.
  const std::string &tempPath() const { return tempPath_; }
  // Renames the temporary file into place; throws CommandError on failure.
  void commit();

 private:
  std::string finalPath_;
  std::string tempPath_;
  bool committed_ = false;
};

// Writes `content` to `path` through an AtomicOutput.
void writeFileAtomically(const std::string &path, const std::string &content);

}  // namespace tools
