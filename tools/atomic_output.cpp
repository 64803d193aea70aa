/*
 * Writes to a temporary file and renames it onto the target once complete, so a failed write
 * leaves the old file in place.
 */
#include "tools/atomic_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/commands.h"

namespace tools {

namespace {

int uniqueCounter = 0;

}  // namespace

AtomicOutput::AtomicOutput(std::string finalPath) : finalPath_(std::move(finalPath)) {
  std::filesystem::path target(finalPath_);
  std::string name = target.filename().string();
  // The temporary file sits in the target's own folder, because a rename cannot generally cross
  // file systems.
  tempPath_ =
      (target.parent_path() / ("." + name + ".tmp" + std::to_string(++uniqueCounter))).string();
}

AtomicOutput::~AtomicOutput() {
  if (!committed_) std::remove(tempPath_.c_str());
}

void AtomicOutput::commit() {
  std::error_code error;
  std::filesystem::rename(tempPath_, finalPath_, error);
  if (error) throw CommandError("cannot write " + finalPath_ + ": " + error.message());
  // Reached only after a successful rename; until then the destructor removes the temporary file.
  committed_ = true;
}

void writeFileAtomically(const std::string &path, const std::string &content) {
  AtomicOutput output(path);
  {
    // The inner scope closes the stream before commit() renames the file.
    std::ofstream out(output.tempPath(), std::ios::binary);
    if (!out) throw CommandError("cannot write " + path + ": " + std::strerror(errno));
    out << content;
    out.flush();
    if (!out) throw CommandError("cannot write " + path + ": write failed");
  }
  output.commit();
}

}  // namespace tools
