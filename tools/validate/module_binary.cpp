/*
 * Loads a file into memory, picks the ELF or the Windows reader by its first bytes, and fills in a
 * ModuleBinary without running any of the file. Each reader settles the kind first and goes on
 * only when that text equals thisBuildsModuleKind(). It then checks that the parts named by the
 * headers lie within the file, and collects the exports last. The first misplaced part is written
 * to broken and ends the reading, so the exports may then be missing or partial.
 */
#include "tools/validate/module_binary.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "hostsim/diagnostics.h"

namespace tools::validate {

namespace {

// A module file larger than this is no module this host loads.
constexpr uint64_t kMaxFile = uint64_t{1} << 30;

// Little-endian fields of the file's bytes; a field past the end reads 0 and
// marks the reader short.
class Bytes {
 public:
  explicit Bytes(const std::string &data) : data_(data) {}
  uint64_t size() const { return data_.size(); }
  // Compares by subtraction, since offset + length could wrap around for values taken from a
  // damaged file. In a file of 100 bytes, offset 90 allows a length of 10 but not 11; a zero
  // length at offset 100 is still within.
  bool within(uint64_t offset, uint64_t length) const {
    return offset <= size() && length <= size() - offset;
  }
  // Builds the value from the highest byte down, so the bytes 34 12 give 0x1234. The cast to
  // unsigned char keeps bytes of 0x80 and up from being sign-extended over the rest.
  uint64_t field(uint64_t offset, int width) const {
    if (!within(offset, static_cast<uint64_t>(width))) return 0;
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
      value = value << 8 | static_cast<unsigned char>(data_[offset + static_cast<uint64_t>(i)]);
    }
    return value;
  }
  uint32_t u16(uint64_t offset) const { return static_cast<uint32_t>(field(offset, 2)); }
  uint32_t u32(uint64_t offset) const { return static_cast<uint32_t>(field(offset, 4)); }
  uint64_t u64(uint64_t offset) const { return field(offset, 8); }
  // The zero-terminated text at `offset`, or "" with `ok` false when it runs off the file.
  std::string text(uint64_t offset, bool &ok) const {
    ok = false;
    if (offset >= size()) return {};
    const char *start = data_.data() + offset;
    // The search is bounded by the end of the file, so a name without a terminator gives null
    // instead of a read past the buffer.
    const void *end = std::memchr(start, '\0', static_cast<size_t>(size() - offset));
    if (!end) return {};
    ok = true;
    return std::string(start, static_cast<const char *>(end));
  }

 private:
  // A reference, not a copy: the string must outlive the reader.
  const std::string &data_;
};

std::string readWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw hostsim::Fault("cannot read the file", path);
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // tellg answers -1 on failure, so the sign is tested before the cast would turn it into a huge
  // size. The limit also comes before the allocation; a file of exactly 1 GB passes.
  if (size < 0 || static_cast<uint64_t>(size) > kMaxFile) {
    throw hostsim::Fault("the file is larger than any module (1 GB)", path);
  }
  in.seekg(0);
  std::string data(static_cast<size_t>(size), '\0');
  in.read(data.data(), size);
  // A short read sets the fail state, so a file that shrank after it was measured is refused
  // rather than padded with zeros.
  if (!in) throw hostsim::Fault("cannot read the file", path);
  return data;
}

// These words become part of the kind text that is compared with thisBuildsModuleKind(), so the
// spellings here and there must stay the same.
std::string elfMachine(uint32_t machine) {
  switch (machine) {
    case 3:
      return "i386";
    case 40:
      return "ARM";
    case 62:
      return "x86-64";
    case 183:
      return "AArch64";
    default:
      return "machine " + std::to_string(machine);
  }
}

std::string elfType(uint32_t type) {
  switch (type) {
    case 1:
      return "relocatable object";
    case 2:
      return "executable";
    case 3:
      return "shared object";
    default:
      return "file of type " + std::to_string(type);
  }
}

void readElf(const Bytes &b, ModuleBinary &binary) {
  // Byte 4 is the ELF class, where 2 means 64-bit, and byte 5 the byte order, where 1 means
  // little-endian, the one order that field() reads.
  const bool wide = b.field(4, 1) == 2;
  if (b.field(5, 1) != 1) {
    binary.kind = "big-endian ELF file";
    return;
  }
  // Type and machine sit at the same offsets in both classes, so they are read before a layout is
  // chosen. Class 2, machine 62 and type 3 give "ELF 64-bit x86-64 shared object".
  binary.kind = std::string("ELF ") + (wide ? "64" : "32") + "-bit " + elfMachine(b.u16(18)) + " " +
                elfType(b.u16(16));
  binary.ofThisBuild = binary.kind == thisBuildsModuleKind();
  if (!binary.ofThisBuild) return;
  const uint64_t header = wide ? 64 : 52;
  // From here on the offsets differ by class, because addresses and file offsets take 8 bytes
  // instead of 4. In a cut header these fields may read as 0, so the header check below comes
  // before any use of them.
  const uint64_t phoff = wide ? b.u64(32) : b.u32(28);
  const uint64_t shoff = wide ? b.u64(40) : b.u32(32);
  const uint32_t phentsize = b.u16(wide ? 54 : 42), phnum = b.u16(wide ? 56 : 44);
  const uint32_t shentsize = b.u16(wide ? 58 : 46), shnum = b.u16(wide ? 60 : 48);
  if (!b.within(0, header)) {
    binary.broken = "the ELF header is cut short";
    return;
  }
  if (!b.within(phoff, uint64_t{phentsize} * phnum)) {
    binary.broken = "the program headers lie past the end of the file";
    return;
  }
  for (uint32_t i = 0; i < phnum; ++i) {
    uint64_t at = phoff + uint64_t{i} * phentsize;
    uint64_t offset = wide ? b.u64(at + 8) : b.u32(at + 4);
    // This is the segment's size in the file, not in memory: zero-filled data makes the memory
    // size larger without taking any bytes here.
    uint64_t size = wide ? b.u64(at + 32) : b.u32(at + 16);
    if (!b.within(offset, size)) {
      binary.broken = "segment " + std::to_string(i) + " lies past the end of the file";
      return;
    }
  }
  if (shnum == 0 || !b.within(shoff, uint64_t{shentsize} * shnum)) {
    binary.broken = shnum == 0 ? "the file has no section table"
                               : "the section table lies past the end of the file";
    return;
  }
  struct Section {
    uint32_t type, link;
    uint64_t offset, size, entsize;
  };
  // The whole table is read before any symbols, since a symbol section's link may point to a
  // section further on.
  std::vector<Section> sections;
  for (uint32_t i = 0; i < shnum; ++i) {
    uint64_t at = shoff + uint64_t{i} * shentsize;
    Section s{b.u32(at + 4), b.u32(at + (wide ? 40 : 24)), wide ? b.u64(at + 24) : b.u32(at + 16),
              wide ? b.u64(at + 32) : b.u32(at + 20), wide ? b.u64(at + 56) : b.u32(at + 36)};
    // A section of this type, such as .bss, states a size but stores no bytes in the file, so its
    // range is not checked.
    const uint32_t kNoBits = 8;
    if (s.type != kNoBits && !b.within(s.offset, s.size)) {
      binary.broken = "section " + std::to_string(i) + " lies past the end of the file";
      return;
    }
    sections.push_back(s);
  }
  const uint32_t kDynamicSymbols = 11;
  for (const Section &s : sections) {
    if (s.type != kDynamicSymbols || s.link >= sections.size()) continue;
    const Section &names = sections[s.link];
    const uint64_t entry = wide ? 24 : 16;
    // Entry 0 is the reserved null symbol and is passed over. A partial entry at the end is left
    // out: with 24-byte entries, a section of 80 bytes yields those at 24 and 48.
    for (uint64_t at = s.offset + entry; at + entry <= s.offset + s.size; at += entry) {
      uint32_t name = b.u32(at);
      uint32_t info = static_cast<uint32_t>(b.field(at + (wide ? 4 : 12), 1));
      uint32_t index = b.u16(at + (wide ? 6 : 14));
      // The high four bits are the binding and the low four the type: 0x12 is binding 1, global,
      // and type 2, a function.
      uint32_t bind = info >> 4, type = info & 0xf;
      const bool visible = bind == 1 || bind == 2 || bind == 10;  // global, weak, unique
      const bool named = type != 3 && type != 4;                  // not a section or file
      // Section index 0 marks a symbol the module imports, not one it exports.
      if (index == 0 || !visible || !named) continue;
      bool ok = false;
      std::string text = name < names.size ? b.text(names.offset + name, ok) : std::string();
      if (!ok) {
        binary.broken = "a dynamic symbol's name lies outside its string table";
        return;
      }
      binary.exports.push_back(text);
    }
  }
}

void readPe(const Bytes &b, ModuleBinary &binary) {
  // The DOS header keeps the offset of the PE header at 0x3c. An offset past the end makes the
  // signature read as 0, and the file then counts as a plain DOS program.
  const uint64_t pe = b.u32(0x3c);
  if (b.u32(pe) != 0x00004550) {
    binary.kind = "DOS program";
    return;
  }
  const uint32_t machine = b.u16(pe + 4), sectionCount = b.u16(pe + 6);
  const uint32_t optionalSize = b.u16(pe + 20), characteristics = b.u16(pe + 22);
  const uint64_t optional = pe + 24;
  const bool dll = (characteristics & 0x2000) != 0;
  std::string bits = machine == 0x14c ? "32-bit" : machine == 0x8664 ? "64-bit" : "";
  std::string name = machine == 0x14c    ? "i386"
                     : machine == 0x8664 ? "x86-64"
                                         : "machine 0x" + std::to_string(machine);
  binary.kind =
      (bits.empty() ? "" : bits + " ") + "Windows " + (dll ? "DLL" : "program") + " (" + name + ")";
  binary.ofThisBuild = binary.kind == thisBuildsModuleKind();
  if (!binary.ofThisBuild) return;
  // The section table follows the optional header, whose length is taken from the file header
  // rather than assumed.
  const uint64_t sectionTable = optional + optionalSize;
  if (!b.within(sectionTable, uint64_t{sectionCount} * 40)) {
    binary.broken = "the section table lies past the end of the file";
    return;
  }
  struct Section {
    uint32_t address, virtualSize, rawSize, rawOffset;
  };
  std::vector<Section> sections;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    uint64_t at = sectionTable + uint64_t{i} * 40;
    Section s{b.u32(at + 12), b.u32(at + 8), b.u32(at + 16), b.u32(at + 20)};
    // A section with no raw data, as for zero-filled memory, has no file range to check.
    if (s.rawSize > 0 && !b.within(s.rawOffset, s.rawSize)) {
      binary.broken = "section " + std::to_string(i) + " lies past the end of the file";
      return;
    }
    sections.push_back(s);
  }
  // Turns an address in the loaded image into a file offset. With a section at 0x1000 whose 0x200
  // raw bytes start at 0x400, 0x1010 becomes 0x410, while 0x1300 has no bytes in the file and
  // gives false.
  auto offsetOf = [&](uint32_t rva, uint64_t &offset) {
    for (const Section &s : sections) {
      uint32_t span = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
      if (rva >= s.address && rva - s.address < span && rva - s.address < s.rawSize) {
        offset = uint64_t{s.rawOffset} + (rva - s.address);
        return true;
      }
    }
    return false;
  };
  // Magic 0x10b is the 32-bit layout. The 64-bit one has wider fields, which move the data
  // directories from offset 96 to 112; their count stands just before them.
  const bool pe32 = b.u16(optional) == 0x10b;
  const uint64_t directories = optional + (pe32 ? 96 : 112);
  const uint32_t directoryCount = b.u32(optional + (pe32 ? 92 : 108));
  const uint32_t exportRva = directoryCount > 0 ? b.u32(directories) : 0;
  // A DLL without an export table is still whole: exports stays empty and broken unset.
  if (exportRva == 0) return;
  uint64_t table = 0;
  if (!offsetOf(exportRva, table) || !b.within(table, 40)) {
    binary.broken = "the export table lies outside the file's sections";
    return;
  }
  const uint32_t functions = b.u32(table + 20), names = b.u32(table + 24);
  uint64_t nameTable = 0;
  // Multiplied in 64 bits, because a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
  // pass the check.
  if (names > 0 &&
      (!offsetOf(b.u32(table + 32), nameTable) || !b.within(nameTable, names * 4ull))) {
    binary.broken = "the export names lie outside the file's sections";
    return;
  }
  for (uint32_t i = 0; i < names; ++i) {
    uint64_t at = 0;
    bool ok = offsetOf(b.u32(nameTable + 4ull * i), at);
    std::string text = ok ? b.text(at, ok) : std::string();
    if (!ok) {
      binary.broken = "an export's name lies outside the file's sections";
      return;
    }
    binary.exports.push_back(text);
  }
  // Five functions with three names add "(2 by number alone)". This entry is a note and not a
  // name, so code that compares the exports must expect it.
  if (functions > names) {
    binary.exports.push_back("(" + std::to_string(functions - names) + " by number alone)");
  }
}

}  // namespace

std::string thisBuildsModuleKind() {
#if defined(_WIN32) && defined(_WIN64)
  return "64-bit Windows DLL (x86-64)";
#elif defined(_WIN32)
  return "32-bit Windows DLL (i386)";
#elif defined(__x86_64__)
  return "ELF 64-bit x86-64 shared object";
#elif defined(__i386__)
  return "ELF 32-bit i386 shared object";
#elif defined(__aarch64__)
  return "ELF 64-bit AArch64 shared object";
#else
  return "a shared object of this machine";
#endif
}

ModuleBinary readModuleBinary(const std::string &path) {
  const std::string data = readWhole(path);
  Bytes b(data);
  ModuleBinary binary;
  // The literal is split because a hex escape takes every hex digit after it, and would swallow
  // the E of ELF. The length test comes first, so that memcmp stays within a very short file.
  if (data.size() >= 4 && std::memcmp(data.data(),
                                      "\x7f"
                                      "ELF",
                                      4) == 0) {
    readElf(b, binary);
  } else if (data.size() >= 2 && std::memcmp(data.data(), "MZ", 2) == 0) {
    readPe(b, binary);
  } else {
    binary.kind = data.empty() ? "empty file" : "file of no module kind";
  }
  return binary;
}

}  // namespace tools::validate
