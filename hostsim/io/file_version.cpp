/*
 * Reads a file's size and write time through the error-code calls, checking after each one, so a
 * file that vanishes between them gives no version instead of an exception.
 */
#include "hostsim/io/file_version.h"

#include <filesystem>
#include <system_error>

namespace hostsim {

std::optional<FileVersion> regularFileVersion(const std::string &path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || error) return std::nullopt;
  FileVersion version;
  version.size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  auto written = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  version.written = static_cast<int64_t>(written.time_since_epoch().count());
  return version;
}

}  // namespace hostsim
