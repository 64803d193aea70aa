// The command line as a user meets it: every failure is one line on standard
// error, usage errors with status 2, other errors with status 1, and nothing
// of what the line echoes reaches the terminal raw.
#include "tools/command_line.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "hostsim/link/module_loader.h"
#include "hostsim/stand_in_host.h"
#include "tests/support/example_scene.h"
#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"
#include "tools/activity.h"

namespace {

using testing_support::ScratchDir;

const std::string kExample = VESTROW_SOURCE_DIR "/examples/arm-follow.lws";

// Here the two streams are kept apart and `status` is the exit code itself, not a wait status to
// be shifted.
struct CommandRun {
  int status;
  std::string out, err;
};

// Calls the command line within the test process, with no program started. `argv` borrows its
// pointers from `arguments`, which outlive the call. Both captures end before the return because
// Google Test allows only one for each stream at a time.
CommandRun run(const std::vector<std::string> &arguments) {
  std::vector<const char *> argv{"vestrow-host"};
  for (const std::string &a : arguments) argv.push_back(a.c_str());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = tools::runCommandLine(static_cast<int>(argv.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  return {status, out, err};
}

// Only the native tool serves the studio and draws plots.
#ifdef VESTROW_HAVE_STUDIO
const char *const kStudio = ", studio";
#else
// Empty, so that the list of sub-commands runs straight from "validate" to ", help".
const char *const kStudio = "";
#endif
#ifdef _WIN32
const char *const kPlot = "";
#else
// It brings its own space and comma because it stands inside the list, between "bake," and "
// panel,". With the empty form the list still reads correctly.
const char *const kPlot = " plot,";
#endif

TEST(CommandLine, EveryFailureIsOneLineWithItsStatus) {
  ScratchDir dir;
  // Status 2 goes to lines that are wrong as typed, such as a frame of 5000000000, which no 32-bit
  // integer holds. Status 1 goes to those that fail on what they name, such as a folder given as a
  // scene. The file name with an escape byte and a lone E9 must come back spelled out as \x1b and
  // \xe9, so that it cannot colour or upset the terminal.
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;  // the whole line, or its start when it ends in "..."
  } cases[] = {
      {{},
       2,
       std::string("a sub-command is required: servers, items, inspect, bake,") + kPlot +
           " panel, demo, export, view, validate" + kStudio +
           ", help, completion (see vestrow-host --help)"},
      {{"bake"}, 2, "SCENE is required (see vestrow-host bake --help)"},
      {{"bake", kExample, "--frob"},
       2,
       "the following argument was not expected: --frob (see vestrow-host bake --help)"},
      {{"bake", kExample, "--frames", "0:5000000000", "--csv", dir.file("a.csv")},
       2,
       "frame 5000000000 is outside -2147483648 to 2147483647 (see vestrow-host bake --help)"},
      // A name close to one the tool knows says which.
      {{"bkae", kExample},
       2,
       "the following arguments were not expected: " + kExample +
           " bkae; did you mean bake? (see vestrow-host --help)"},
      {{"bake", kExample, "--frams=0:5"},
       2,
       "the following argument was not expected: --frams=0:5; did you mean --frames? (see "
       "vestrow-host bake --help)"},
      {{"--verison"},
       2,
       "the following argument was not expected: --verison; did you mean --version? (see "
       "vestrow-host --help)"},
      {{"help", "bkae"}, 2, "no command named bkae; did you mean bake? ..."},
      {{"completion", "tcsh"}, 2, "no completion for the shell tcsh: bash, zsh or fish..."},
      {{"panel", "--out", dir.file("a.lws")},
       2,
       "--out needs a SCENE to write back (see vestrow-host panel --help)"},
      {{"--module", "x.p", "inspect", kExample}, 2, "--module goes after the sub-command..."},
      {{"inspect", dir.path()}, 1, dir.path() + ": is a directory, not a scene file"},
      {{"inspect", dir.file("bad\x1b[31m\xe9.lws")},
       1,
       dir.file("bad\\x1b[31m\\xe9.lws") + ": cannot open: ..."},
      // On Windows too a path that starts with a slash is a path, not an option.
      {{"servers", "/no/such/vestrow.p"}, 1, "cannot load /no/such/vestrow.p..."},
  };
  for (const auto &c : cases) {
    std::string line;
    for (const std::string &a : c.arguments) line += " " + a;
    // The cases share the checks below, so the trace tells which command line failed.
    SCOPED_TRACE(line);
    CommandRun r = run(c.arguments);
    EXPECT_EQ(r.status, c.status);
    // Standard output may be feeding another program, so a failure must put nothing there.
    EXPECT_EQ(r.out, "");
    std::string expected = "vestrow-host: " + c.message;
    // The three dots are cut off and only that much of the error is compared. This serves messages
    // whose end is the system's own wording or a longer hint.
    if (expected.size() > 3 && expected.compare(expected.size() - 3, 3, "...") == 0) {
      expected.resize(expected.size() - 3);
      EXPECT_EQ(r.err.substr(0, expected.size()), expected);
    } else {
      // The last character is left out here because the check after the branches shows it to be
      // the newline. With no error text at all, size() - 1 wraps round and substr gives an empty
      // string, which fails the comparison.
      EXPECT_EQ(r.err.substr(0, r.err.size() - 1), expected);
    }
    // The first newline found is also the last character, so there is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line, ended";
  }
}

#ifndef _WIN32
TEST(CommandLine, InputsThatNeverEndAreRefusedAtTheirLimit) {
  // /dev/zero never ends and its reported size says nothing of that, so the limit has to hold
  // while reading. Checking the size beforehand would not stop the read.
  CommandRun r = run({"panel", "--script", "/dev/zero"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "vestrow-host: /dev/zero: is larger than 1 MB, the most a panel script may be\n");
}
#endif

TEST(CommandLine, VersionNamesTheToolAndTheModulesDescription) {
  std::string module = hostsim::moduleBesideExecutable();
  hostsim::Host host;
  // The description is asked of the module itself, so this test need not change when its wording
  // does.
  ASSERT_EQ(host.activateHandler(testing_support::loadedModule()), ACTIVATE_OK);
  const std::string description = host.handler().description();
  CommandRun r = run({"--version", "--module", module});
  EXPECT_EQ(r.status, 0) << r.err;
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with these words.
  EXPECT_EQ(r.out.rfind("vestrow-host ", 0), 0u) << r.out;
  // The newline in front makes sure that the module has a line of its own after the version.
  EXPECT_NE(r.out.find("\nmodule " + module + ": " + description + "\n"), std::string::npos)
      << r.out;
  r = run({"--version", "--module", "/no/such/vestrow.p"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("vestrow-host: cannot load /no/such/vestrow.p", 0), 0u) << r.err;
}

TEST(CommandLine, HelpIsNoError) {
  const struct {
    std::vector<std::string> arguments;
    std::string usage;
  } cases[] = {
      {{"bake", "--help"}, "Usage: vestrow-host bake [OPTIONS] SCENE"},
      {{"bake", "-h"}, "Usage: vestrow-host bake [OPTIONS] SCENE"},
      {{"help", "bake"}, "Usage: vestrow-host bake [OPTIONS] SCENE"},
      {{"help"}, "Usage: vestrow-host [OPTIONS] [SUBCOMMAND]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    CommandRun r = run(c.arguments);
    EXPECT_EQ(r.status, 0);
    // The usage line is looked for anywhere in the text, as a description may stand before it.
    EXPECT_NE(r.out.find(c.usage), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
  // One text for both: `help bake` is `bake --help`.
  EXPECT_EQ(run({"help", "bake"}).out, run({"bake", "--help"}).out);
  EXPECT_EQ(run({"help"}).out, run({"--help"}).out);
}

// Short forms of the options most typed, and the same help text wherever an
// option is shared.
TEST(CommandLine, SharedOptionsReadTheSameInEveryCommand) {
  for (const char *command : {"bake", "export", "view", "studio", "plot"}) {
    SCOPED_TRACE(command);
    CommandRun r = run({"help", command});
    // Asking for help on a command that this build lacks is an error, so the same list of commands
    // serves both builds.
    if (r.status != 0) continue;  // a command of the other build
    // The column spacing is part of the comparison, so a change of layout in one command fails
    // here as a change of wording does.
    EXPECT_NE(r.out.find("-f,--frames TEXT            FIRST:LAST or FIRST:LAST:STEP, ends "
                         "included (default: the scene's range)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("--module FILE               module file (default: vestrow.p beside "
                         "this program)"),
              std::string::npos);
    EXPECT_NE(r.out.find("-q,--quiet"), std::string::npos);
    EXPECT_NE(r.out.find("-v,--verbose"), std::string::npos);
  }
  // These options belong to some of the commands only, so they are checked outside the loop.
  EXPECT_NE(run({"help", "bake"}).out.find("-j,--jobs"), std::string::npos);
  EXPECT_NE(run({"help", "bake"}).out.find("-o,--out FILE"), std::string::npos);
  EXPECT_NE(run({"help", "panel"}).out.find("-o,--out FILE"), std::string::npos);
}

// The Windows tool lists only what it runs, and says where the rest is.
TEST(CommandLine, CommandsOfTheOtherBuildSayWhereTheyAre) {
  CommandRun help = run({"--help"});
#ifdef _WIN32
  // A newline, two spaces and the name match an entry in the list of commands, not a mention of
  // the word elsewhere in the help.
  EXPECT_EQ(help.out.find("\n  studio "), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("\n  plot "), std::string::npos) << help.out;
  EXPECT_EQ(run({"help", "panel"}).out.find("\n  --png"), std::string::npos);
  CommandRun studio = run({"studio", kExample});
  // The command is known but cannot run in this build, so the status is 1 and not the 2 of a usage
  // error.
  EXPECT_EQ(studio.status, 1);
  EXPECT_EQ(studio.err, "vestrow-host: studio needs the Linux build: it serves a page over HTTP\n");
  EXPECT_EQ(run({"plot", kExample, "--item", "Follower", "--out", "a.png"}).err,
            "vestrow-host: plot draws pictures, which need the Linux build\n");
  // Asking for help on the command gives the same answer as running it.
  EXPECT_EQ(run({"help", "studio"}).err,
            "vestrow-host: studio needs the Linux build: it serves a page over HTTP\n");
#else
  EXPECT_NE(help.out.find("\n  studio "), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("\n  plot "), std::string::npos) << help.out;
#endif
}

TEST(Activity, AFailureNamesTheInnermostWorkItLeft) {
  // The recorded work is shared by the whole process, so whatever an earlier test left has to go
  // first.
  tools::Activity::clear();
  EXPECT_EQ(tools::Activity::interrupted(), "");
  {
    tools::Activity outer("reading a.lws");
    EXPECT_EQ(tools::Activity::interrupted(), "reading a.lws");
    try {
      tools::Activity inner("baking frames 0 to 9");
      // Unwinding destroys `inner` while the exception is in flight, and that is what marks its
      // work as interrupted.
      throw std::bad_alloc();
    } catch (const std::bad_alloc &) {
    }
  }
  // By now `outer` has ended too, but normally, since the exception was caught inside it. Its end
  // must not overwrite the work that failed.
  EXPECT_EQ(tools::Activity::interrupted(), "baking frames 0 to 9");
  tools::Activity::clear();
  EXPECT_EQ(tools::Activity::interrupted(), "");
}

#ifndef _WIN32
// Unlike the table above, these cases start the built program as a process of its own, so they
// also cover what happens on its way out.
TEST(Command, FailuresAreOneLineAndLeaveNoFile) {
  ScratchDir dir;
  std::string bad = dir.file("bad.lws");
  // The sixth line, counting the blank one, is "NumChannels x", where a number belongs. The
  // message has to point there.
  testing_support::writeFile(bad,
                             "LWSC\n3\n\nLoadObjectLayer 1 box.lwo\nObjectMotion\nNumChannels x\n");
  struct Case {
    std::string arguments, expected;
  };
  // Each case fails at a different stage: reading the scene, the frame range, opening the output,
  // finding the scene, finding the item and loading the module. The last gives the broken scene as
  // the module, a file that exists but cannot be loaded.
  const std::vector<Case> cases = {
      {"bake " + testing_support::shellQuoted(bad) + " --csv " +
           testing_support::shellQuoted(dir.file("out.csv")),
       "bad.lws: line 6"},
      {"bake " + testing_support::shellQuoted(testing_support::kExampleScene) +
           " --frames 9:1 --csv " + testing_support::shellQuoted(dir.file("out.csv")),
       "the last frame comes before the first"},
      {"bake " + testing_support::shellQuoted(testing_support::kExampleScene) + " --csv " +
           testing_support::shellQuoted(dir.file("no/such/folder/out.csv")),
       "cannot write"},
      {"inspect " + testing_support::shellQuoted(dir.file("missing.lws")), "missing.lws"},
      {"plot " + testing_support::shellQuoted(testing_support::kExampleScene) +
           " --item Nobody --png " + testing_support::shellQuoted(dir.file("p.png")),
       "no item named \"Nobody\""},
      {"bake " + testing_support::shellQuoted(testing_support::kExampleScene) + " --module " +
           testing_support::shellQuoted(bad) + " --csv " +
           testing_support::shellQuoted(dir.file("out.csv")),
       "cannot load"},
  };
  for (const Case &c : cases) {
    testing_support::CommandRun run = testing_support::runHost(c.arguments);
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.arguments << "\n" << run.output;
    // `output` holds both streams, so a single newline also rules out a report or any rows beside
    // the error.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
  // Three of the bakes name out.csv and the plot names p.png, so one look after the loop covers
  // them all.
  EXPECT_TRUE(testing_support::readFile(dir.file("out.csv")).empty());
  EXPECT_TRUE(testing_support::readFile(dir.file("p.png")).empty());
}
#endif

}  // namespace
