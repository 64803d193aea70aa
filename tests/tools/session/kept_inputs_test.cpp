// What a command reads, and what the user made read-only, it never writes
// over: such an output is refused before any work, in one line that names
// both files, and the file stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostsim/link/module_loader.h"
#include "tests/support/loaded_module.h"
#include "tests/tools/command_run.h"

#ifdef _WIN32
#include <io.h>
#endif
#include <sys/stat.h>

namespace {

using testing_support::readFile;
using testing_support::runCommand;
using testing_support::ScratchDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

// Runs the commands with an output path that is also one of their inputs, or that is read-only,
// and checks the status, the message and that the file's bytes did not change. The inputs are
// copies in a scratch folder, so a command that did write would not touch the examples. The last
// test is the allowed case, where panel writes its edited scene over the one it read.
const std::string kExample = VESTROW_SOURCE_DIR "/examples/arm-follow.lws";
const std::string kScript = VESTROW_SOURCE_DIR "/examples/arm-follow.panel";

// A failed assertion here leaves only this helper, not the test that called it; the test is still
// marked as failed.
void makeReadOnly(const std::string &path) {
#ifdef _WIN32
  ASSERT_EQ(_chmod(path.c_str(), _S_IREAD), 0);
#else
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
#endif
}

// The result is not checked. The table test calls this after each row, because the next row writes
// ro.lws afresh and could not do so while it is read-only.
void makeWritable(const std::string &path) {
#ifdef _WIN32
  _chmod(path.c_str(), _S_IREAD | _S_IWRITE);
#else
  chmod(path.c_str(), 0644);
#endif
}

// One row of the table: a command line and how it must be refused.
struct Refusal {
  std::vector<std::string> arguments;  // "@" stands for the scratch folder
  std::string kept;                    // the file that must stay as it was
  // 2 where the output is one of the command's own inputs, 1 where the output is a read-only file.
  int status;
  std::string message;  // after "vestrow-host: ", "@" for the scratch folder
};

// Puts the scratch folder's path in place of every "@", so the table can be written before the
// path is known: with a folder /tmp/x, "@/a.lws" becomes "/tmp/x/a.lws".
std::string inDir(const ScratchDir &dir, std::string text) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir.path());
  return text;
}

TEST(KeptInputs, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
  ScratchDir dir;
  const std::string scene = readFile(kExample), script = readFile(kScript);
  // The module's own bytes, copied to m.p below, so the row that passes --module names a real
  // module.
  const std::string module = readFile(hostsim::moduleBesideExecutable());
  std::vector<Refusal> cases = {
      {{"bake", "@/a.lws", "--csv", "@/a.lws"},
       "a.lws",
       2,
       "--csv @/a.lws would replace the scene @/a.lws: name another file (see vestrow-host bake "
       "--help)"},
      {{"bake", "@/a.lws", "--out", "@/sub/../a.lws"},
       "a.lws",
       2,
       "--out @/sub/../a.lws would replace the scene @/a.lws it bakes, and the baked scene has no "
       "event lists: name another file (see vestrow-host bake --help)"},
      {{"view", "@/a.lws", "--html", "@/a.lws"},
       "a.lws",
       2,
       "--html @/a.lws would replace the scene @/a.lws: name another file (see vestrow-host view "
       "--help)"},
      {{"export", "@/s.glb", "--gltf", "@/s.glb"},
       "s.glb",
       2,
       "--gltf @/s.glb would replace the scene @/s.glb: name another file (see vestrow-host "
       "export --help)"},
      {{"panel", "@/a.lws", "--item", "Follower", "--png", "@/a.lws"},
       "a.lws",
       2,
       "--png @/a.lws would replace the scene @/a.lws: name another file (see vestrow-host panel "
       "--help)"},
      {{"panel", "@/a.lws", "--item", "Follower", "--script", "@/s.panel", "--out", "@/s.panel"},
       "s.panel",
       2,
       "--out @/s.panel would replace the panel script @/s.panel: name another file (see "
       "vestrow-host panel --help)"},
      {{"bake", "@/a.lws", "--module", "@/m.p", "--csv", "@/m.p"},
       "m.p",
       2,
       "--csv @/m.p would replace the module @/m.p: name another file (see vestrow-host bake "
       "--help)"},
      {{"bake", kExample, "--out", "@/ro.lws"},
       "ro.lws",
       1,
       "@/ro.lws is read-only: make it writable or name another file"},
  };
#ifndef _WIN32
  // The Windows tool has no plot.
  cases.push_back({{"plot", "@/a.lws", "--item", "Follower", "--png", "@/a.lws"},
                   "a.lws",
                   2,
                   "--png @/a.lws would replace the scene @/a.lws: name another file (see "
                   "vestrow-host plot --help)"});
#endif
  // Every row writes all the inputs again, so a file damaged by one row can't change the result of
  // the next.
  for (const Refusal &c : cases) {
    writeFile(dir.file("a.lws"), scene);
    writeFile(dir.file("s.glb"), scene);
    writeFile(dir.file("s.panel"), script);
    writeFile(dir.file("m.p"), module);
    writeFile(dir.file("ro.lws"), "kept\n");
    // The row with "@/sub/../a.lws" needs this folder: POSIX systems resolve "sub" before "..", so
    // without it the path would lead nowhere instead of to a.lws.
    fs::create_directories(dir.file("sub"));
    makeReadOnly(dir.file("ro.lws"));
    std::vector<std::string> arguments;
    for (const std::string &a : c.arguments) arguments.push_back(inDir(dir, a));
    SCOPED_TRACE(arguments[0] + " " + arguments.back());
    // Read just before the command runs, to compare with the bytes left after it.
    const std::string before = readFile(dir.file(c.kept));
    testing_support::CommandOutcome r = runCommand(arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "vestrow-host: " + inDir(dir, c.message) + "\n");
    EXPECT_EQ(readFile(dir.file(c.kept)), before);
    // The checks above only record failures and go on, so this line is reached even when a row
    // fails.
    makeWritable(dir.file("ro.lws"));
  }
}

#ifndef _WIN32
// Neither name matches the scene's path as text, so the command has to find out which file each
// one leads to.
TEST(KeptInputs, ALinkOrASecondNameOfAnInputIsThatInput) {
  ScratchDir dir;
  writeFile(dir.file("a.lws"), readFile(kExample));
  // A relative target is looked up from the link's own folder, so "a.lws" means the copy beside
  // it.
  fs::create_symlink("a.lws", dir.file("link.lws"));
  fs::create_hard_link(dir.file("a.lws"), dir.file("hard.lws"));
  for (const char *name : {"link.lws", "hard.lws"}) {
    testing_support::CommandOutcome r =
        runCommand({"bake", dir.file("a.lws"), "--csv", dir.file(name)});
    EXPECT_EQ(r.status, 2) << name;
    // Only this part of the message is checked, since the --csv path in it differs between the two
    // names.
    EXPECT_NE(r.err.find("would replace the scene " + dir.file("a.lws")), std::string::npos)
        << r.err;
  }
  // One check after both runs is enough: a write through either name would have changed this same
  // file.
  EXPECT_EQ(readFile(dir.file("a.lws")), readFile(kExample));
}
#endif

// The edited scene written back in place is what panel --out SCENE is for.
TEST(KeptInputs, ThePanelWritesTheEditedSceneBackInPlace) {
  ScratchDir dir;
  writeFile(dir.file("a.lws"), readFile(kExample));
  // Deleting an event makes the saved scene differ from the one read; without an edit, a panel
  // that wrote nothing would look the same as one that wrote the scene back.
  writeFile(dir.file("edit.panel"), "click row 0\npress Del Event\nok\n");
  testing_support::CommandOutcome r =
      runCommand({"panel", dir.file("a.lws"), "--item", "Follower", "--script",
                  dir.file("edit.panel"), "--out", dir.file("a.lws")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string edited = readFile(dir.file("a.lws"));
  EXPECT_NE(edited, readFile(kExample));
  // A difference alone would also pass for an empty or cut-off file, so the plugin block must
  // still be there.
  EXPECT_NE(edited.find("Plugin ItemMotionHandler"), std::string::npos) << "still a scene";
}

}  // namespace
