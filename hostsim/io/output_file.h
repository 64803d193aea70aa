// Every file a command writes goes through an OutputFile, so that a failure
// never leaves a half-written file under the name asked for, nor changes the
// file that was there. What the name stands for decides how it is written:
//   "-"              standard output
//   a regular file, or nothing yet
//                    (a file made read-only is refused, not replaced)
//                    a new file in the same folder, under a name of its own
//                    made by exclusive creation (never following or reusing
//                    anything there), synced and renamed over the name by
//                    commit(); the old file's permissions are kept
//   a symbolic link  the file the link ends at is replaced the same way, and
//                    the link stays a link
//   anything else    (a device, a FIFO) written in place; a failed write, such
//                    as a full device, is an error
// Until commit() the new file is pending: the destructor removes it, and so
// does an interrupting signal (pending_files.h). Failures throw OutputError:
// "cannot write PATH: why". The Windows build replaces files the same way and
// takes links and devices as the system resolves them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostsim/io/output_error.h"
#include "hostsim/io/text_sink.h"

namespace hostsim {

class OutputFile : public TextSink {
 public:
  explicit OutputFile(const std::string &path);
  ~OutputFile() override;
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  using TextSink::write;
  void write(const char *data, size_t size) override;
  // Writes out what is buffered and puts the file in place.
  void commit();

  const std::string &path() const { return path_; }
  // The folder the new file is made in; empty for standard output and for
  // what is written in place.
  std::string folder() const;

 private:
  enum class Kind { Replace, InPlace, StandardOutput };

  void open();
  void createTemporary();
  void flush();
  void writeOut(const char *data, size_t size);
  void discard();
  [[noreturn]] void fail(const std::string &why);

  std::string path_;    // as given, for messages
  std::string target_;  // the file written: the path, or where its links end
  std::string temp_;
  Kind kind_ = Kind::Replace;
  int fd_ = -1;
  int pendingSlot_ = -1;
  bool committed_ = false;
  bool keepMode_ = false;  // a file was there: its permissions carry over
  unsigned keptMode_ = 0;
  unsigned keptOwner_ = 0, keptGroup_ = 0;
  std::vector<char> buffer_;
  uint64_t written_ = 0;        // bytes handed to the system
  uint64_t writebackFrom_ = 0;  // the first of them the disk was not asked to write yet
};

// Writes `content` to `path` through one OutputFile.
void writeOutputFile(const std::string &path, std::string_view content);

// Whether `path` (links followed) is an existing regular file made read-only,
// which an OutputFile refuses to replace.
bool isReadOnlyFile(const std::string &path);

// Whether `a` and `b` name one file, as refuseSharedOutputs tells it; an
// empty path names none.
bool namesSameFile(const std::string &a, const std::string &b);

// Throws OutputError when two of the outputs (option, path) name one file:
// the same path once links are resolved, or the same file, standard output
// ("-") included. Empty paths are not outputs.
void refuseSharedOutputs(const std::vector<std::pair<std::string, std::string>> &outputs);

}  // namespace hostsim
