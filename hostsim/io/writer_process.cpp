#include "hostsim/io/writer_process.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace hostsim {

namespace {

struct Writer {
  unsigned long long id = 0;
  unsigned long long started = 0;
  std::string space;  // Linux: the process-id namespace
};

// "l<id>-<start>-<namespace>-<boot>" (Linux) or "w<id>-<start>" (Windows).
#ifdef _WIN32
constexpr char kKind = 'w';
#else
constexpr char kKind = 'l';
#endif

bool readTag(const std::string &tag, Writer &writer) {
  if (tag.size() < 4 || tag[0] != kKind) return false;
  size_t dash = tag.find('-');
  if (dash == std::string::npos || dash == 1) return false;
  size_t second = tag.find('-', dash + 1);
  std::string id = tag.substr(1, dash - 1);
  std::string started =
      tag.substr(dash + 1, second == std::string::npos ? std::string::npos : second - dash - 1);
  if (id.empty() || started.empty() || id.find_first_not_of("0123456789") != std::string::npos ||
      started.find_first_not_of("0123456789") != std::string::npos || id.size() > 19 ||
      started.size() > 19) {
    return false;
  }
  writer.id = std::stoull(id);
  writer.started = std::stoull(started);
  writer.space = second == std::string::npos ? std::string() : tag.substr(second + 1);
  return true;
}

#ifdef _WIN32

unsigned long long ticks(const FILETIME &time) {
  return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

Writer thisWriter() {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  return {GetCurrentProcessId(), ticks(created), {}};
}

bool isGone(const Writer &writer) {
  HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(writer.id));
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  FILETIME created, ended, kernel, user;
  DWORD status = 0;
  bool known = GetProcessTimes(process, &created, &ended, &kernel, &user) &&
               GetExitCodeProcess(process, &status);
  CloseHandle(process);
  return known && (ticks(created) != writer.started || status != STILL_ACTIVE);
}

#else

// The start of process `id` in clock ticks after boot: field 22 of its stat,
// counted after the command name, which may hold blanks and parentheses. 0
// when there is no such process.
unsigned long long startOf(unsigned long long id, bool &readable) {
  readable = true;
  std::ifstream file("/proc/" + std::to_string(id) + "/stat");
  if (!file) return 0;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  size_t end = text.rfind(')');
  if (end == std::string::npos) {
    readable = false;
    return 0;
  }
  std::istringstream fields(text.substr(end + 1));
  std::string field;
  for (int n = 3; n <= 22 && fields >> field; ++n) {
    if (n == 22) return std::stoull(field);
  }
  readable = false;
  return 0;
}

// Where process ids mean one process: this machine since it booted (its boot
// id, so that a folder shared with another machine, or a writer from before a
// restart, is never judged by this one's processes) and this process-id
// namespace (a container has its own). Empty when either cannot be told.
std::string processSpace() {
  char link[64] = {};
  ssize_t n = readlink("/proc/self/ns/pid", link, sizeof link - 1);
  std::string text = n > 0 ? std::string(link, static_cast<size_t>(n)) : std::string();
  // "pid:[4026531836]": the number alone.
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  std::ifstream bootFile("/proc/sys/kernel/random/boot_id");
  std::string boot, hex;
  std::getline(bootFile, boot);
  for (char c : boot) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) hex += c;
  }
  if (digits.empty() || hex.empty()) return {};
  return digits + "-" + hex;
}

Writer thisWriter() {
  bool readable = false;
  auto id = static_cast<unsigned long long>(getpid());
  return {id, startOf(id, readable), processSpace()};
}

bool isGone(const Writer &writer) {
  // Without its own process table, or in another namespace, nothing is known.
  static const std::string space = processSpace();
  if (space.empty() || writer.space != space) return false;
  bool readable = false;
  unsigned long long started = startOf(writer.id, readable);
  return readable && started != writer.started;
}

#endif

}  // namespace

const std::string &writerTag() {
  static const std::string tag = [] {
    Writer writer = thisWriter();
    std::string text = kKind + std::to_string(writer.id) + "-" + std::to_string(writer.started);
    if (!writer.space.empty()) text += "-" + writer.space;
    return text;
  }();
  return tag;
}

bool writerIsGone(const std::string &tag) {
  Writer writer;
  return readTag(tag, writer) && isGone(writer);
}

}  // namespace hostsim
