// A module file is checked whole before the system loads it: one cut short,
// of the other build or of no module's kind is refused in one line, never by
// a signal that ends the process.
#include "hostsim/link/module_file_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/link/module_loader.h"
#include "tests/support/loaded_module.h"

namespace {

using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeFile;

#ifdef _WIN32
const std::string kNoKind = "not a Windows library (no MZ header)";
#else
const std::string kNoKind = "not a shared library (no ELF header)";
#endif

// The start of a library of the build this one is not: an ELF header for the
// Windows tool, a PE one for the Linux tool.
std::string otherBuildsLibrary() {
#ifdef _WIN32
  std::string bytes(64, '\0');
  bytes.replace(0, 4,
                "\x7f"
                "ELF");
  bytes[4] = 1;
  bytes[5] = 1;
#else
  std::string bytes(256, '\0');
  bytes[0] = 'M', bytes[1] = 'Z';
  bytes[0x3c] = 64;
  bytes.replace(64, 4, std::string("PE\0\0", 4));
  bytes[68] = 0x4c, bytes[69] = 0x01;  // i386
#endif
  return bytes;
}

std::string refusalOf(const std::string &path) {
  try {
    hostsim::LoadedModule::open(path);
  } catch (const hostsim::Fault &fault) {
    return fault.what();
  }
  return "loaded";
}

TEST(ModuleFileCheck, AFileThatIsNoWholeModuleOfThisBuildIsRefusedBeforeItLoads) {
  ScratchDir dir;
  const std::string module = readFile(hostsim::moduleBesideExecutable());
  ASSERT_GT(module.size(), 40000u);
  const std::string cut = "the file is cut short or damaged: ";
  const struct {
    std::string name, bytes, message;  // message: its start when it ends in "..."
  } cases[] = {
      {"head.p", module.substr(0, 20000), cut + "..."},
      {"header.p", module.substr(0, 40), cut + "..."},
      {"empty.p", "", "the file is empty"},
      {"text.p", "Vestrow\n", kNoKind},
      {"other.p", otherBuildsLibrary(), ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    writeFile(path, c.bytes);
    std::string refusal = refusalOf(path);
    if (c.name == "other.p") {
#ifdef _WIN32
      EXPECT_EQ(refusal, path + " is the Linux module: run it with the Linux vestrow-host");
#else
      EXPECT_EQ(refusal, path + " is the Windows module: run it with vestrow-host.exe");
#endif
      continue;
    }
    std::string expected = "cannot load " + path + ": " + c.message;
    if (expected.compare(expected.size() - 3, 3, "...") == 0) {
      expected.resize(expected.size() - 3);
      EXPECT_EQ(refusal.substr(0, expected.size()), expected);
    } else {
      EXPECT_EQ(refusal, expected);
    }
    EXPECT_EQ(refusal.find('\n'), std::string::npos);
  }
}

TEST(ModuleFileCheck, TheBuiltModuleIsWhole) {
  const std::string module = readFile(hostsim::moduleBesideExecutable());
  hostsim::ModuleImageFault fault = hostsim::moduleImageFault(module);
  EXPECT_FALSE(fault.any()) << fault.why;
}

// Headers whose offsets and counts run past the end, or wrap around, are
// refused as cut short rather than read beyond the bytes.
TEST(ModuleFileCheck, TablesDeclaredBeyondTheFileAreRefused) {
  std::string module = readFile(hostsim::moduleBesideExecutable());
#ifdef _WIN32
  const size_t pe =
      static_cast<unsigned char>(module[0x3c]) | static_cast<unsigned char>(module[0x3d]) << 8;
  const size_t sectionCount = pe + 6;
  std::string many = module;
  many[sectionCount] = '\xff', many[sectionCount + 1] = '\xff';
  std::string far = module;
  far[0x3c] = '\xf0', far[0x3d] = '\xff', far[0x3e] = '\xff', far[0x3f] = '\x7f';
  for (const std::string &bytes : {many, far}) {
#else
  std::string many = module;
  many[56] = '\xff', many[57] = '\xff';  // program headers: 65535
  std::string far = module;
  for (int i = 32; i < 40; ++i)
    far[static_cast<size_t>(i)] = '\xff';  // their table at the end of memory
  for (const std::string &bytes : {many, far}) {
#endif
    hostsim::ModuleImageFault fault = hostsim::moduleImageFault(bytes);
    EXPECT_FALSE(fault.otherBuild);
    EXPECT_EQ(fault.why.rfind("the file is cut short or damaged: ", 0), 0u) << fault.why;
  }
}

}  // namespace
