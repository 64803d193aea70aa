// The text a scene was read from, set aside for a session that keeps the
// scene's keys, not the lines of its motion blocks, and writes the scene back
// later: kept in a scratch file, it stays the text read however the scene's
// own file changes meanwhile (another program may write it, or it came from
// standard input). Where no scratch file can be made it is held in memory,
// with a warning.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hostsim/io/scratch_file.h"

namespace tools {

class TextAside {
 public:
  // Sets `text` aside in a scratch file made in `folder`, else in the
  // system's temporary folder, else in memory.
  TextAside(const std::string &text, const std::string &folder);

  // The text set aside, whole or `size` bytes of it from `offset`. Throws
  // OutputError when the scratch file cannot be read.
  std::string text() const;
  void read(uint64_t offset, char *data, size_t size) const;
  bool inMemory() const { return !scratch_; }

 private:
  std::unique_ptr<hostsim::ScratchFile> scratch_;
  std::string held_;
};

// The folder a scratch file for the scene at `path` goes to: the file's own,
// or for standard input ("-") that of `out`, the file the scene is saved to.
std::string asideFolderFor(const std::string &path, const std::string &out);

}  // namespace tools
