/*
 * Decides from raw bytes whether a module file may go to the system's loader, and turns each
 * refusal into a one-line reason. checkModuleFile reads the file into memory and throws;
 * moduleImageFault tells the format by its magic, answers otherBuild for the other system's, and
 * passes the rest to elfFault or peFault. Those walk the headers outward, proving with holds() or
 * outside() that a range lies in the file before Bytes reads from it. An empty string means no
 * fault, so the first non-empty one is returned.
 */
#include "hostsim/link/module_file_check.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "hostsim/diagnostics.h"

namespace hostsim {

namespace {

// This build's modules.
#ifdef _WIN32
constexpr bool kWindowsBuild = true;
#else
constexpr bool kWindowsBuild = false;
#endif
#if defined(__x86_64__) || defined(_M_X64)
constexpr unsigned kElfMachine = 62, kPeMachine = 0x8664;
constexpr bool kWide = true;
constexpr const char *kMachineName = "x86-64";
#elif defined(__i386__) || defined(_M_IX86)
constexpr unsigned kElfMachine = 3, kPeMachine = 0x14c;
constexpr bool kWide = false;
constexpr const char *kMachineName = "32-bit x86";
#elif defined(__aarch64__)
constexpr unsigned kElfMachine = 183, kPeMachine = 0xaa64;
constexpr bool kWide = true;
constexpr const char *kMachineName = "ARM64";
#else
#error "which machine does this build load modules for?"
#endif

// The larger a module is allowed to be: ours is a few megabytes.
constexpr uint64_t kMostModuleBytes = 512u << 20;

// Bounds-checked little-endian reads: a read past the end is a fault.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
  uint64_t size() const { return bytes_.size(); }
  // Subtracts rather than adds, so a huge offset or length from a damaged header cannot wrap: in
  // 100 bytes, offset 90 leaves 10, and a length of 20 is refused.
  bool holds(uint64_t offset, uint64_t length) const {
    return offset <= size() && length <= size() - offset;
  }
  // Makes no check itself: the caller must first have shown that offset + width lies in the file.
  // The lowest byte comes first, so 4d 5a read with width 2 gives 0x5a4d.
  uint64_t read(uint64_t offset, unsigned width) const {
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
      value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes_[offset + i])) << (8 * i);
    }
    return value;
  }

 private:
  std::string_view bytes_;
};

std::string number(uint64_t n) {
  return std::to_string(n);
}

// "cut short" when [offset, offset + length) is not all in the file.
std::string outside(const Bytes &file, const std::string &what, uint64_t offset, uint64_t length) {
  if (file.holds(offset, length)) return {};
  std::string end = length > UINT64_MAX - offset ? "beyond byte " + number(UINT64_MAX)
                                                 : "at byte " + number(offset + length);
  return "the file is cut short or damaged: " + what + " ends " + end + " of a file of " +
         number(file.size()) + " bytes";
}

std::string elfFault(const Bytes &file) {
  // Twenty bytes reach through the machine field at 18, enough to name a file for another machine
  // before its full header is asked for. A file shorter than 20 also fails the 64 passed on, so
  // this message is never empty.
  if (!file.holds(0, 20)) return outside(file, "the ELF header", 0, 64);
  unsigned elfClass = static_cast<unsigned>(file.read(4, 1));
  if (file.read(5, 1) != 1)
    return "an ELF file, but big-endian: not a module for " + std::string(kMachineName);
  if (elfClass != 1 && elfClass != 2) return "an ELF file of no known class";
  bool wide = elfClass == 2;
  unsigned machine = static_cast<unsigned>(file.read(18, 2));
  if (wide != kWide || machine != kElfMachine) {
    return std::string("a ") + (wide ? "64" : "32") + "-bit ELF file for machine " +
           number(machine) + ", not a module for " + kMachineName;
  }
  uint64_t headerSize = wide ? 64 : 52;
  if (std::string why = outside(file, "the ELF header", 0, headerSize); !why.empty()) return why;
  if (file.read(16, 2) != 3) return "an ELF file, but not a shared library";
  // Picks a field whose place and width differ between the classes: the program header offset is 4
  // bytes at 28, or 8 bytes at 32.
  auto word = [&](uint64_t narrowAt, uint64_t wideAt) {
    return wide ? file.read(wideAt, 8) : file.read(narrowAt, 4);
  };
  // The program headers and the segments they declare are what the loader
  // maps; sections beyond them (symbols, notes) it never reads.
  uint64_t phoff = word(28, 32);
  uint64_t phentsize = file.read(wide ? 54 : 42, 2), phnum = file.read(wide ? 56 : 44, 2);
  uint64_t phMinimum = wide ? 56 : 32;
  if (phnum == 0) return "an ELF library without program headers";
  if (phentsize < phMinimum) return "an ELF file whose program headers are too small";
  // Both factors are 16-bit, so the product is at most 65535 * 65535 and cannot wrap. With entries
  // no smaller than phMinimum, this one check covers the fields read in the loop.
  if (std::string why = outside(file, "the program header table", phoff, phentsize * phnum);
      !why.empty()) {
    return why;
  }
  for (uint64_t i = 0; i < phnum; ++i) {
    uint64_t at = phoff + i * phentsize;
    uint64_t offset = wide ? file.read(at + 8, 8) : file.read(at + 4, 4);
    uint64_t fileSize = wide ? file.read(at + 32, 8) : file.read(at + 16, 4);
    // A segment with no bytes in the file, such as one of zeroed data only, maps nothing from it,
    // so its offset is not judged.
    if (fileSize == 0) continue;
    if (std::string why = outside(file, "segment " + number(i), offset, fileSize); !why.empty()) {
      return why;
    }
  }
  return {};
}

std::string peFault(const Bytes &file) {
  if (std::string why = outside(file, "the DOS header", 0, 64); !why.empty()) return why;
  uint64_t pe = file.read(0x3c, 4);
  if (std::string why = outside(file, "the PE header", pe, 24); !why.empty()) return why;
  if (file.read(pe, 4) != 0x4550) return "an MS-DOS program, not a library";
  unsigned machine = static_cast<unsigned>(file.read(pe + 4, 2));
  if (machine != kPeMachine) {
    return "a Windows file for machine 0x" +
           [&] {
             char text[8];
             std::snprintf(text, sizeof text, "%x", machine);
             return std::string(text);
           }() +
           ", not a module for " + kMachineName;
  }
  uint64_t sections = file.read(pe + 6, 2);
  uint64_t optionalSize = file.read(pe + 20, 2);
  constexpr uint64_t kDll = 0x2000;
  if ((file.read(pe + 22, 2) & kDll) == 0) return "a Windows program, not a library";
  uint64_t optional = pe + 24;
  if (std::string why = outside(file, "the optional header", optional, optionalSize);
      !why.empty()) {
    return why;
  }
  // The size of the headers is read at 60 to 63, so the optional header must hold at least 64
  // bytes.
  if (optionalSize < 64) return "a Windows library whose optional header is too small";
  uint64_t headers = file.read(optional + 60, 4);
  if (std::string why = outside(file, "the headers", 0, headers); !why.empty()) return why;
  uint64_t table = optional + optionalSize;
  if (std::string why = outside(file, "the section table", table, 40 * sections); !why.empty()) {
    return why;
  }
  for (uint64_t i = 0; i < sections; ++i) {
    uint64_t at = table + 40 * i;
    uint64_t size = file.read(at + 16, 4), offset = file.read(at + 20, 4);
    if (size == 0) continue;
    if (std::string why = outside(file, "section " + number(i), offset, size); !why.empty()) {
      return why;
    }
  }
  return {};
}

}  // namespace

ModuleImageFault moduleImageFault(std::string_view bytes) {
  Bytes file(bytes);
  if (bytes.empty()) return {false, "the file is empty"};
  // The literal is split because E is a hex digit and would join the \x7f escape.
  bool elf = bytes.size() >= 4 && std::memcmp(bytes.data(),
                                              "\x7f"
                                              "ELF",
                                              4) == 0;
  // The order guards the reads: 64 bytes make the offset at 0x3c readable, and holds() clears that
  // offset before the signature is read there.
  bool pe = bytes.size() >= 64 && bytes[0] == 'M' && bytes[1] == 'Z' &&
            file.holds(file.read(0x3c, 4), 4) && file.read(file.read(0x3c, 4), 4) == 0x4550;
  if ((elf && kWindowsBuild) || (pe && !kWindowsBuild)) return {true, {}};
  if (elf) return {false, elfFault(file)};
  // In a Linux build a file with a PE signature has already been answered, so peFault always finds
  // a reason here; in a Windows build it makes the full check.
  if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') return {false, peFault(file)};
  return {false, kWindowsBuild ? "not a Windows library (no MZ header)"
                               : "not a shared library (no ELF header)"};
}

void checkModuleFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;  // the loader says why it cannot open it
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) return;  // not a file to measure: left to the loader
  // Judged before the buffer is allocated, so an oversized file costs no memory. The limit, 512u
  // << 20, is 536870912 bytes.
  if (static_cast<uint64_t>(size) > kMostModuleBytes) {
    throw Fault("cannot load " + path + ": " + std::to_string(size >> 20) +
                " MB is larger than any module");
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  in.read(bytes.data(), size);
  if (in.gcount() != size) throw Fault("cannot load " + path + ": the file did not read whole");
  ModuleImageFault fault = moduleImageFault(bytes);
  // Tested apart from why, which is empty for the other build.
  if (fault.otherBuild) {
    throw Fault(path + (kWindowsBuild ? " is the Linux module: run it with the Linux vestrow-host"
                                      : " is the Windows module: run it with vestrow-host.exe"));
  }
  if (!fault.why.empty()) throw Fault("cannot load " + path + ": " + fault.why);
}

}  // namespace hostsim
