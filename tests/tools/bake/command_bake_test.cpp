// `vestrow-host bake` and `plot` as a user runs them: where their outputs go,
// what they refuse, and what an interrupted or failed run leaves behind.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/generator/scene_generator.h"
#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"

namespace {

using testing_support::CommandRun;
using testing_support::namesIn;
using testing_support::runHost;
using testing_support::ScratchDir;
using testing_support::shellQuoted;
namespace fs = std::filesystem;

// Most tests here bake this scene and count on its contents: one driven item, Follower, over
// frames 0 to 200 at 30 fps. A change to the scene changes the rows, counts and messages they
// expect.
const std::string kExample = VESTROW_SOURCE_DIR "/examples/arm-follow.lws";

// Waits up to ten seconds for `child`, then ends it for good.
bool waitFor(pid_t child, int &status) {
  // WNOHANG makes waitpid return at once while the child still runs, so 1000 tries with a pause of
  // 10 ms each make the ten seconds.
  for (int tries = 0; tries < 1000; ++tries) {
    if (waitpid(child, &status, WNOHANG) == child) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // SIGKILL cannot be caught or ignored, so the blocking waitpid after it is sure to return, and
  // it reaps the child. The caller learns of the timeout from the false result, as `status` then
  // tells of the kill.
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

// Counts newlines, so a last line that lacks one would not count.
size_t lineCount(const std::string &text) {
  return std::count(text.begin(), text.end(), '\n');
}

// Names are UTF-8 in the CSV, as in the JSON: a reader that decodes UTF-8
// (Python's csv, a spreadsheet) reads the host's code-page name as it shows.
TEST(BakeCommand, CsvNamesAreUtf8AsInTheJson) {
  ScratchDir dir;
  std::string text = testing_support::readFile(kExample);
  // The byte F6 is an o with umlaut in Windows-1252 and is not valid UTF-8 before an "l". Old and
  // new names are both 8 bytes long, and the search can go on from the same place because the new
  // name no longer matches.
  for (size_t at = text.find("Follower"); at != std::string::npos; at = text.find("Follower", at)) {
    text.replace(at, 8, "F\xf6llower");
  }
  std::string scene = dir.file("umlaut.lws");
  testing_support::writeFile(scene, text);
  // runHostApart keeps standard error in `errors`, so the rows can be compared without the report.
  // runHost gives messages and data together in `output`.
  CommandRun run = testing_support::runHostApart("bake " + shellQuoted(scene) + " --frames 0:0");
  ASSERT_EQ(run.status, 0) << run.errors;
  // The 23 bytes after the header's newline are 13 for "0,0,10000001," and 10 for the name with
  // its comma, as the umlaut takes two bytes in UTF-8.
  EXPECT_EQ(run.output.substr(run.output.find('\n') + 1, 23), "0,0,10000001,F\xc3\xb6llower,");
}

TEST(BakeCommand, WithoutAnOutputTheCsvGoesToStandardOutput) {
  ScratchDir dir;
  CommandRun run = testing_support::runHostApart("bake " + shellQuoted(kExample));
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')),
            "frame,time_s,id,item,x,y,z,h_deg,p_deg,b_deg,sx,sy,sz");
  EXPECT_EQ(lineCount(run.output), 202u) << "the header and the scene's 201 frames";
  ASSERT_EQ(runHost("bake " + shellQuoted(kExample) + " --csv " + shellQuoted(dir.file("file.csv")))
                .status,
            0);
  EXPECT_EQ(run.output, testing_support::readFile(dir.file("file.csv")));
  // What was done goes to standard error, out of the data's way.
  EXPECT_EQ(run.errors, "baked 1 item over frames 0 to 200 (201 frames at 30 fps)\n  Follower\n");
}

// The report names the first twenty items baked and counts the rest.
TEST(BakeCommand, TheReportNamesAFewItemsAndCountsTheRest) {
  ScratchDir dir;
  generator::SceneShape shape;
  shape.objects = 2;
  shape.drivenTargets = 23;
  shape.maxEvents = 1;  // events that overlap would be warned of
  std::string scene = dir.file("many.lws");
  testing_support::writeFile(scene, generator::generateScene(shape));
  CommandRun run = testing_support::runHostApart("bake " + shellQuoted(scene) + " --frames 0:0");
  ASSERT_EQ(run.status, 0) << run.errors;
  std::string names;
  for (int k = 1; k <= 20; ++k) names += "  Driven " + std::to_string(k) + "\n";
  // With 23 driven targets, 20 are named and 3 are left to count. The single frame also checks
  // that "frame" loses its plural.
  EXPECT_EQ(run.errors,
            "baked 23 items over frames 0 to 0 (1 frame at 30 fps)\n" + names + "  and 3 more\n");
}

TEST(BakeCommand, ItemsNamedAreBakedDrivenOrNot) {
  ScratchDir dir;
  // The follower's motion baked into keys: the baked scene has no driven item.
  std::string baked = dir.file("baked.lws");
  // "--csv -" asks for standard output by name, so one run gives both the baked scene and the rows
  // that the named bake is compared with below.
  CommandRun original = testing_support::runHostApart("bake " + shellQuoted(kExample) +
                                                      " --csv - --out " + shellQuoted(baked));
  ASSERT_EQ(original.status, 0) << original.errors;
  // Without --items a bake takes the driven items alone, and this scene has none left. That is no
  // error: the CSV just has no rows.
  CommandRun none = testing_support::runHostApart("bake " + shellQuoted(baked));
  EXPECT_EQ(lineCount(none.output), 1u) << "the header alone";
  // Named, its keys give the rows the module gave.
  CommandRun named =
      testing_support::runHostApart("bake " + shellQuoted(baked) + " --items Follower");
  ASSERT_EQ(named.status, 0) << named.errors;
  EXPECT_EQ(named.output, original.output);
  // In the order given, each once, by name or by id.
  CommandRun two = testing_support::runHostApart("bake " + shellQuoted(kExample) +
                                                 " --frames 0:1 --items 40010000,Follower,Lower");
  ASSERT_EQ(two.status, 0) << two.errors;
  std::vector<std::string> items;
  // `at` is the start of a row. The second comma ends the time and the fourth ends the name, so
  // "0,0,40010000,Lower,..." yields "40010000,Lower". The newline of the last row brings `at` to
  // the end of the text, which stops the loop.
  for (size_t at = two.output.find('\n') + 1; at < two.output.size();
       at = two.output.find('\n', at) + 1) {
    size_t item = two.output.find(',', two.output.find(',', at) + 1) + 1;
    size_t name = two.output.find(',', item) + 1;
    items.push_back(two.output.substr(item, two.output.find(',', name) - item));
  }
  // Rows go frame by frame, with the items in the order asked within each frame: two frames of two
  // items make four.
  EXPECT_EQ(items, (std::vector<std::string>{"40010000,Lower", "10000001,Follower",
                                             "40010000,Lower", "10000001,Follower"}));
  CommandRun unknown = runHost("bake " + shellQuoted(kExample) + " --items Lower,Nobody");
  // The status is in the form wait gives, with the exit code in the second byte, hence the shift.
  EXPECT_EQ(unknown.status >> 8, 1);
  // Lower exists, yet one unknown name refuses the whole command: the message is all the output,
  // with no rows before it.
  EXPECT_EQ(unknown.output, "vestrow-host: the scene has no item named \"Nobody\"\n");
}

TEST(BakeCommand, AFullDeviceFailsAndStaysADevice) {
  ScratchDir dir;
  std::string full = testing_support::fullDevice(dir.path());
  if (full.empty()) GTEST_SKIP() << "no writable full device here";
  CommandRun run = runHost("bake " + shellQuoted(kExample) + " --csv " + shellQuoted(full));
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.output, "vestrow-host: cannot write " + full + ": No space left on device\n");
  struct stat info;
  // lstat does not follow links, so this looks at the path itself. It would show if the host had
  // removed the device, or put a regular file or a link in its place.
  ASSERT_EQ(lstat(full.c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(BakeCommand, TwoOutputsNamingOneFileAreRefusedBeforeAnyWork) {
  ScratchDir dir;
  std::string csv = dir.file("both.csv");
  testing_support::writeFile(csv, "old");
  // The link's target is relative to its own folder, so alias.lws leads to the both.csv beside it.
  fs::create_symlink("both.csv", dir.file("alias.lws"));
  // Standard output by another name (a link of our own, not the system's).
  fs::create_symlink("/proc/self/fd/1", dir.file("stdout"));
  struct Case {
    std::string outputs, message;
  };
  // One file is named in three ways: by the same path, through a link, and as "-" against a link
  // to standard output. Comparing the paths as text would find the first alone. /proc/self means
  // whichever process opens it, here the host.
  const Case cases[] = {
      {"--csv " + shellQuoted(csv) + " --out " + shellQuoted(csv),
       "--csv " + csv + " and --out " + csv + " name the same file"},
      {"--csv " + shellQuoted(csv) + " --out " + shellQuoted(dir.file("alias.lws")),
       "--csv " + csv + " and --out " + dir.file("alias.lws") + " name the same file"},
      {"--csv - --out " + shellQuoted(dir.file("stdout")),
       "--csv - and --out " + dir.file("stdout") + " name the same file"},
  };
  for (const Case &c : cases) {
    CommandRun run = runHost("bake " + shellQuoted(kExample) + " " + c.outputs);
    EXPECT_EQ(run.status >> 8, 1) << c.outputs;
    EXPECT_EQ(run.output, "vestrow-host: " + c.message + "\n");
  }
  // The panel's picture, its scene and what its script renders, alike.
  std::string script = dir.file("render.panel");
  testing_support::writeFile(script, "render " + csv + "\nok\n");
  CommandRun panel = runHost("panel " + shellQuoted(kExample) + " --item Follower --script " +
                             shellQuoted(script) + " --out " + shellQuoted(dir.file("alias.lws")));
  EXPECT_EQ(panel.status >> 8, 1);
  EXPECT_EQ(panel.output, "vestrow-host: --out " + dir.file("alias.lws") +
                              " and render on line 1 " + csv + " name the same file\n");
  // The script was the test's own addition, so it goes before the folder is listed.
  fs::remove(script);
  // Unchanged contents and an unchanged list of names together show that the refused runs wrote
  // neither an output nor a temporary.
  EXPECT_EQ(testing_support::readFile(csv), "old");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"alias.lws", "both.csv", "stdout"}));
}

TEST(BakeCommand, AValueNoSceneFileCanHoldWritesNothing) {
  ScratchDir dir;
  std::string text = testing_support::readFile(kExample);
  // The text replaced is 12 bytes with its newline. The scene must contain it: otherwise find
  // gives npos and replace throws.
  text.replace(text.find("9 10.000000\n"), 12, "9 nan\n");
  std::string scene = dir.file("nan.lws");
  testing_support::writeFile(scene, text);
  testing_support::writeFile(dir.file("old.csv"), "old csv");
  testing_support::writeFile(dir.file("old.lws"), "old scene");
  CommandRun run =
      runHost("bake " + shellQuoted(scene) + " --csv " + shellQuoted(dir.file("old.csv")) +
              " --out " + shellQuoted(dir.file("old.lws")));
  EXPECT_EQ(run.status >> 8, 1);
  EXPECT_EQ(run.output,
            "vestrow-host: cannot bake \"Follower\" at frame 80: its H comes to nan degrees, "
            "which a scene file cannot hold\n");
  // The bad value turns up at frame 80, not at the start, so the old contents survive only if no
  // output is replaced before the bake has succeeded.
  EXPECT_EQ(testing_support::readFile(dir.file("old.csv")), "old csv");
  EXPECT_EQ(testing_support::readFile(dir.file("old.lws")), "old scene");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"nan.lws", "old.csv", "old.lws"}));
}

TEST(BakeCommand, ConcurrentBakesOfOneCsvEachLeaveAWholeOne) {
  ScratchDir dir;
  // The ranges give 201, 151, 91 and 96 rows, so no two CSVs are alike and a mixture of two would
  // match none of them.
  const std::vector<std::string> ranges = {"0:200", "0:150", "10:190:2", "5:100"};
  std::vector<std::string> expected;
  for (size_t r = 0; r < ranges.size(); ++r) {
    std::string own = dir.file("own" + std::to_string(r) + ".csv");
    ASSERT_EQ(runHost("bake " + shellQuoted(kExample) + " --frames " + ranges[r] + " --csv " +
                      shellQuoted(own))
                  .status,
              0);
    expected.push_back(testing_support::readFile(own));
    // Removed so that the listing in each round can expect shared.csv alone.
    fs::remove(own);
  }
  std::string shared = dir.file("shared.csv");
  for (int round = 0; round < 5; ++round) {
    std::string script;
    for (const std::string &range : ranges) {
      // Each bake starts in the background and its process id joins `pids`, so that all four write
      // to one path at about the same time.
      script += shellQuoted(testing_support::hostProgram()) + " bake " + shellQuoted(kExample) +
                " --frames " + range + " --csv " + shellQuoted(shared) +
                " >/dev/null & pids=\"$pids $!\"; ";
    }
    // Every bake's own status: wait on each in turn.
    script += "s=0; for p in $pids; do wait $p || s=1; done; exit $s";
    // The script exits with 0 only if every bake did, so a bake that failed because another held
    // the same path would show here.
    ASSERT_EQ(std::system(("bash -c " + shellQuoted(script)).c_str()), 0) << "round " << round;
    std::string final = testing_support::readFile(shared);
    // Which bake finishes last is a matter of timing, so any one of the four CSVs will do, as long
    // as it is whole.
    EXPECT_NE(std::find(expected.begin(), expected.end(), final), expected.end());
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"shared.csv"});
  }
}

// A bake long enough to be caught while its CSV is pending.
TEST(BakeCommand, AnInterruptedBakeLeavesNoTemporary) {
  for (int signal : {SIGINT, SIGTERM}) {
    ScratchDir dir;
    // The paths are built before the fork, which leaves the child only to reset its signals and
    // start the host.
    std::string host = testing_support::hostProgram();
    std::string csv = dir.file("long.csv");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // As a user's shell starts it, whatever the test runner ignores.
      std::signal(SIGINT, SIG_DFL);
      // A signal that is ignored stays ignored across exec, so without these resets the host might
      // never see it.
      std::signal(SIGTERM, SIG_DFL);
      execl(host.c_str(), host.c_str(), "bake", kExample.c_str(), "--frames", "0:100000000",
            "--csv", csv.c_str(), static_cast<char *>(nullptr));
      // Reached only if execl fails. _exit skips the exit handlers and buffered output copied from
      // the test process, and the status then fails the WIFSIGNALED check below.
      _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The folder starts empty, so the first name in it shows that the host has begun to write. A
    // signal sent sooner could find nothing to clean up, and the test would prove nothing.
    while (namesIn(dir.path()).empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(namesIn(dir.path()).size(), 1u) << "the CSV is pending";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(child, signal);
    int status = 0;
    // If this fails, waitFor has already killed and reaped the child, so leaving the test here
    // does not leave a bake running.
    ASSERT_TRUE(waitFor(child, status)) << "the bake did not end";
    // The host has to die of the signal itself and not exit with a code, so that whoever started
    // it can tell that it was interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_TRUE(namesIn(dir.path()).empty()) << strsignal(signal);
  }
}

// A reader of the CSV that has read enough (`| head`) ends the bake as it
// ends any program writing to it, and the scene being written goes too.
TEST(BakeCommand, ACsvReaderThatGoesLeavesNoTemporary) {
  ScratchDir dir;
  // `head` leaves after 1000 bytes, and the host's next write to the pipe raises SIGPIPE.
  // PIPESTATUS[0] is the host's own status, where the pipeline's would be that of `head`. It is a
  // bash feature, hence `bash -c` below.
  std::string script = "cd " + shellQuoted(dir.path()) + " && " +
                       shellQuoted(testing_support::hostProgram()) + " bake " +
                       shellQuoted(kExample) +
                       " --frames 0:10000000 --csv - --out baked.lws 2>/dev/null | head -c 1000 "
                       ">/dev/null; exit ${PIPESTATUS[0]}";
  int status = std::system(("bash -c " + shellQuoted(script)).c_str());
  // The shell reports a command killed by signal n as 128 + n, which for SIGPIPE, 13, is 141.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGPIPE) << status;
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(BakeCommand, ProgressShowsInALogWhenAskedFor) {
  ScratchDir dir;
  std::string arguments =
      "bake " + shellQuoted(kExample) + " --csv " + shellQuoted(dir.file("out.csv"));
  CommandRun quiet = runHost(arguments);
  EXPECT_EQ(quiet.output.find("baking:"), std::string::npos) << "a pipe is not a terminal";
  CommandRun shown = runHost(arguments + " --progress");
  ASSERT_EQ(shown.status, 0) << shown.output;
  // One item over 201 frames makes 201 item-frames.
  EXPECT_NE(shown.output.find("baking: item-frame 201 of 201 (100%), done"), std::string::npos)
      << shown.output;
  // This run drops the closing report as well as the progress, so nothing at all is left to print.
  CommandRun silent = runHost(arguments + " --quiet");
  EXPECT_EQ(silent.status, 0);
  EXPECT_EQ(silent.output, "") << "--quiet: errors alone";
}

}  // namespace
#endif
