// Outputs: what a path names decides how it is written, and no failure leaves
// a half-written file under the name or changes the file that was there.
#include "hostsim/io/output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/io/pending_files.h"
#include "hostsim/io/scratch_file.h"
#include "hostsim/io/writer_process.h"
#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using testing_support::namesIn;
using testing_support::ScratchDir;
namespace fs = std::filesystem;

// The inner block ends the output's life before the last checks, so they see what is left after
// both the commit and the destructor.
TEST(OutputFile, ReplacesAFileOnlyWhenCommitted) {
  ScratchDir dir;
  std::string path = dir.file("out.csv");
  testing_support::writeFile(path, "old");
  {
    hostsim::OutputFile out(path);
    out.write("new ");
    out.write(std::string(600 * 1024, 'x'));  // beyond the buffer
    // By now more than 600 KiB have been written, so this also shows that a full buffer is not
    // emptied into the old file.
    EXPECT_EQ(testing_support::readFile(path), "old") << "nothing shows before the commit";
    out.commit();
  }
  EXPECT_EQ(testing_support::readFile(path), "new " + std::string(600 * 1024, 'x'));
  // The folder holds the one name, so the commit left no temporary beside it.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.csv"});
}

TEST(OutputFile, AFailureLeavesTheOldFileAndNoTemporary) {
  ScratchDir dir;
  std::string path = dir.file("out.csv");
  testing_support::writeFile(path, "old");
  try {
    hostsim::OutputFile out(path);
    out.write(std::string(300 * 1024, 'x'));
    // Unwinding destroys the output without a commit, which is how a failure in the caller's own
    // work reaches it.
    throw std::runtime_error("the work failed");
  } catch (const std::runtime_error &) {
  }
  EXPECT_EQ(testing_support::readFile(path), "old");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.csv"});
  // A new file that fails is not made at all.
  { hostsim::OutputFile out(dir.file("new.csv")); }
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.csv"});
}

// Temporaries carry their writer in their name: those whose writer has
// ended are removed by the next write of the same name, and no other file.
TEST(OutputFile, TemporariesOfWritersThatEndedAreRemovedOthersKept) {
  // Builds a tag for a writer that has ended from this process's own tag, plants files under both,
  // and lets one write of out.csv sort them out.
  ScratchDir dir;
  const std::string own = hostsim::writerTag();
  // This process's id with another start: a process that ended, its id reused.
  const size_t dash = own.find('-');
  // The tag reads as an id, a dash and a start, perhaps with another dash and more. Without a
  // second dash this is npos and the substr below takes all that is left.
  const size_t startEnd = own.find('-', dash + 1);
  const std::string start = own.substr(dash + 1, startEnd - dash - 1);
  // Only the start changes. A tag of the form 812-5000-x would become 812-5001-x: the same id, but
  // not the process now running under it.
  const std::string gone = own.substr(0, dash + 1) + std::to_string(std::stoull(start) + 1) +
                           (startEnd == std::string::npos ? "" : own.substr(startEnd));
  // The flag says whether the file must outlive the write. Only the first entry has the output's
  // name, a writer that is gone and the full form of a temporary's name.
  const std::vector<std::pair<std::string, bool>> files = {
      {".out.csv." + gone + ".abcdefghijkl.tmp", false},
      {".out.csv." + own + ".abcdefghijkl.tmp", true},              // this writer's own
      {".out.csv.abcdefghijkl.tmp", true},                          // no writer named
      {".out.csv.x" + gone.substr(1) + ".abcdefghijkl.tmp", true},  // a writer of another system
      {".other.csv." + gone + ".abcdefghijkl.tmp", true},           // another name's
      {"." + gone + ".tmp", true},
  };
  for (const auto &file : files) testing_support::writeFile(dir.file(file.first), "x");
  hostsim::writeOutputFile(dir.file("out.csv"), "new\n");
  std::vector<std::string> expected{"out.csv"};
  for (const auto &file : files) {
    if (file.second) expected.push_back(file.first);
  }
  // The names are compared as a list, so the order has to match the one namesIn gives.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(dir.path()), expected);
  EXPECT_FALSE(hostsim::writerIsGone(own));
  EXPECT_TRUE(hostsim::writerIsGone(gone));
}

// Ctrl-C ends either tool as a shell reports a Linux program ended by SIGINT
// (status 130), the file being written removed and the old one kept.
TEST(OutputFile, AnInterruptRemovesThePendingFileAndEndsAsCtrlCDoes) {
  // The threadsafe style starts the test program afresh for the death test, which does not depend
  // on the state of threads at a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchDir dir;
  const std::string path = dir.file("out.csv");
  testing_support::writeFile(path, "old\n");
  // Runs only in the death test's process, so the tests' own process keeps its signal handling.
  // The output is still uncommitted when the signal is raised.
  auto interrupted = [&] {
    hostsim::catchInterrupts();
    hostsim::OutputFile out(path);
    out.write("new\n");
    std::raise(SIGINT);
  };
#ifdef _WIN32
  // Windows has no ending by signal, so the status itself must be 130.
  EXPECT_EXIT(interrupted(), testing::ExitedWithCode(130), "");
#else
  // Here the process must die of the signal itself. A shell then reports 128 + 2 = 130, SIGINT
  // being signal 2.
  EXPECT_EXIT(interrupted(), testing::KilledBySignal(SIGINT), "");
#endif
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.csv"});
  EXPECT_EQ(testing_support::readFile(path), "old\n");
}

// On POSIX a rename over a file asks for rights to the folder, not to the file, so replacing would
// succeed here unless the mode is looked at first.
TEST(OutputFile, AFileMadeReadOnlyIsNotReplaced) {
  ScratchDir dir;
  const std::string path = dir.file("ro.lws");
  testing_support::writeFile(path, "kept\n");
#ifdef _WIN32
  ASSERT_EQ(_chmod(path.c_str(), _S_IREAD), 0);
#else
  // Reading stays allowed, since the test reads the file back below.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
#endif
  try {
    hostsim::writeOutputFile(path, "new\n");
    ADD_FAILURE() << "replaced";
  } catch (const hostsim::OutputError &error) {
    EXPECT_EQ(std::string(error.what()),
              path + " is read-only: make it writable or name another file");
  }
  EXPECT_EQ(testing_support::readFile(path), "kept\n");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"ro.lws"});
#ifdef _WIN32
  // Windows does not delete a read-only file, so the mode is put back before the folder is cleaned
  // up.
  _chmod(path.c_str(), _S_IREAD | _S_IWRITE);
#endif
}

// One path is itself a folder, the other lies in a folder that does not exist. The message must
// give the path as the caller wrote it, then the reason.
TEST(OutputFile, WhatCannotBeWrittenSaysWhy) {
  ScratchDir dir;
  fs::create_directory(dir.file("folder"));
  struct Case {
    std::string path, why;
  } cases[] = {
      {dir.file("folder"), "is a directory"},
      {dir.file("missing/out.csv"), "No such file or directory"},
  };
  for (const Case &c : cases) {
    try {
      hostsim::writeOutputFile(c.path, "text");
      ADD_FAILURE() << c.path << " was written";
    } catch (const hostsim::OutputError &error) {
      EXPECT_EQ(std::string(error.what()), "cannot write " + c.path + ": " + c.why);
    }
  }
  // Neither attempt left a temporary, and the missing folder was not made.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"folder"});
}

// Eight threads replace one file five times each, 40 writes in all. Which one ends last is open,
// but the file must be the whole text of one of them.
TEST(OutputFile, ConcurrentWritersEachPutAWholeFile) {
  ScratchDir dir;
  std::string path = dir.file("shared.csv");
  constexpr int kWriters = 8;
  std::vector<std::string> contents;
  // Each writer has a letter of its own, a to h, so a mixture of two outputs or a cut one equals
  // none of the contents.
  for (int w = 0; w < kWriters; ++w) contents.push_back(std::string(200'000, char('a' + w)));
  std::vector<std::string> failures(kWriters);
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      try {
        for (int round = 0; round < 5; ++round) hostsim::writeOutputFile(path, contents[w]);
      } catch (const std::exception &error) {
        // An exception leaving a thread would end the whole program, so it is kept for the main
        // thread to report. Each thread touches only its own slot, so no lock is needed.
        failures[w] = error.what();
      }
    });
  }
  for (std::thread &writer : writers) writer.join();
  for (const std::string &failure : failures) EXPECT_EQ(failure, "");
  std::string final = testing_support::readFile(path);
  EXPECT_NE(std::find(contents.begin(), contents.end(), final), contents.end())
      << "one writer's whole output";
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"shared.csv"});
}

TEST(ScratchFile, ReadsBackWhatWasAddedAndLeavesNothing) {
  ScratchDir dir;
  {
    hostsim::ScratchFile scratch(dir.path());
    std::vector<double> values(100'000);
    // The values all differ, so a read at a wrong offset cannot pass by chance.
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i) / 7;
    scratch.append(values.data(), values.size() * sizeof(double));
    scratch.append(values.data(), sizeof(double));
    double back[3];
    // With doubles of 8 bytes this starts at byte 799,984 of 800,008 and reads the last 24: two
    // values from the end of the first append and the single one of the second.
    scratch.readAt(99'998 * sizeof(double), back, sizeof back);
    EXPECT_EQ(back[0], values[99'998]);
    EXPECT_EQ(back[1], values[99'999]);
    EXPECT_EQ(back[2], values[0]);
#ifndef _WIN32
    EXPECT_TRUE(namesIn(dir.path()).empty()) << "gone from the folder as soon as made";
#endif
  }
  // On Windows the file may stay visible while it is open, so this check after the destructor is
  // the one that holds everywhere.
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

// Each pair is passed as two named options. Sharing must be found by the file meant, not by the
// spelling of the path.
TEST(SharedOutputs, TwoOutputsNamingOneFileAreRefused) {
  ScratchDir dir;
  testing_support::writeFile(dir.file("a.csv"), "a");
  // The folder has to exist for a path through sub/.. to lead back to this one.
  fs::create_directory(dir.file("sub"));
  struct Case {
    std::string first, second;
    bool shared;
  };
  std::vector<Case> cases = {
      {dir.file("a.csv"), dir.file("a.csv"), true},
      {dir.file("a.csv"), dir.file("sub/../a.csv"), true},
      {dir.file("new.csv"), dir.file("sub/../new.csv"), true},  // not made yet
      {"-", "-", true},
      {dir.file("a.csv"), dir.file("b.csv"), false},
      {dir.file("a.csv"), "-", false},
      {dir.file("a.csv"), "", false},  // no output
  };
#ifndef _WIN32
  fs::create_symlink("a.csv", dir.file("link.csv"));
  // A hard link is a second name for the same file, with no path leading from one to the other, so
  // comparing resolved paths would not find it.
  fs::create_hard_link(dir.file("a.csv"), dir.file("hard.csv"));
  // The link's target does not exist yet, but writing through the link would make it, so the two
  // names still clash.
  fs::create_symlink("missing.csv", dir.file("dangling.csv"));
  cases.push_back({dir.file("link.csv"), dir.file("a.csv"), true});
  cases.push_back({dir.file("hard.csv"), dir.file("a.csv"), true});
  cases.push_back({dir.file("dangling.csv"), dir.file("missing.csv"), true});
#endif
  for (const Case &c : cases) {
    bool refused = false;
    try {
      hostsim::refuseSharedOutputs({{"--csv", c.first}, {"--out", c.second}});
    } catch (const hostsim::OutputError &error) {
      refused = true;
      // The message names both options with their paths as given, so the user can see which two to
      // change.
      EXPECT_EQ(std::string(error.what()),
                "--csv " + c.first + " and --out " + c.second + " name the same file");
    }
    EXPECT_EQ(refused, c.shared) << c.first << " / " << c.second;
  }
}

#ifdef _WIN32

// On Windows NUL means the null device in whatever folder it is named, so nothing may appear in
// this one.
TEST(OutputFile, TheNullDeviceIsWrittenInPlace) {
  ScratchDir dir;
  hostsim::writeOutputFile(dir.file("NUL"), "gone");
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

#else

// The new text comes in a file of its own, so the old file's mode has to be carried over to it.
TEST(OutputFile, KeepsTheOldFilesPermissions) {
  ScratchDir dir;
  std::string path = dir.file("private.lws");
  testing_support::writeFile(path, "old");
  chmod(path.c_str(), 0640);
  hostsim::writeOutputFile(path, "new");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask drops the bits for the file's type and keeps the permissions and the special bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // A new file gets what any new file gets.
  mode_t mask = umask(022);
  // With a umask of 022 a new file gets 0666 less 022, which is 0644. A temporary made with
  // tighter rights must not pass them on.
  hostsim::writeOutputFile(dir.file("fresh.lws"), "new");
  // The umask belongs to the whole process, so it is put back for the tests that follow.
  umask(mask);
  ASSERT_EQ(stat(dir.file("fresh.lws").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// One write goes through two links in a row to an existing file, the other through a link whose
// target is still to be made. The links must stay links while their targets get the text.
TEST(OutputFile, ASymlinkStaysALinkToTheNewFile) {
  ScratchDir dir;
  fs::create_directory(dir.file("real"));
  testing_support::writeFile(dir.file("real/scene.lws"), "old");
  fs::create_symlink("real/scene.lws", dir.file("link.lws"));
  fs::create_symlink("link.lws", dir.file("link-to-link.lws"));
  fs::create_symlink("real/later.lws", dir.file("dangling.lws"));
  hostsim::writeOutputFile(dir.file("link-to-link.lws"), "new");
  hostsim::writeOutputFile(dir.file("dangling.lws"), "made");
  EXPECT_TRUE(fs::is_symlink(dir.file("link.lws")));
  EXPECT_TRUE(fs::is_symlink(dir.file("link-to-link.lws")));
  EXPECT_TRUE(fs::is_symlink(dir.file("dangling.lws")));
  EXPECT_EQ(testing_support::readFile(dir.file("real/scene.lws")), "new");
  EXPECT_EQ(testing_support::readFile(dir.file("real/later.lws")), "made");
  // No temporary is left in the folder where the real files lie either.
  EXPECT_EQ(namesIn(dir.file("real")), (std::vector<std::string>{"later.lws", "scene.lws"}));
}

TEST(OutputFile, AFifoIsWrittenInPlace) {
  ScratchDir dir;
  std::string fifo = dir.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string read;
  // Opening a fifo waits for the other end, so the reader needs a thread of its own, started
  // before the write.
  std::thread reader([&] { read = testing_support::readFile(fifo); });
  hostsim::writeOutputFile(fifo, "through the pipe");
  // The string is filled by the other thread and may be looked at only after the join.
  reader.join();
  EXPECT_EQ(read, "through the pipe");
  struct stat info;
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  // Replacing by rename would have put a regular file under this name.
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"pipe"});
}

TEST(OutputFile, AFullDeviceIsAnErrorAndStaysADevice) {
  ScratchDir dir;
  std::string full = testing_support::fullDevice(dir.path());
  if (full.empty()) GTEST_SKIP() << "no writable full device here";
  try {
    hostsim::OutputFile out(full);
    // A row this short may stay in the buffer until the commit, so both calls are inside the try
    // and either may report the error.
    out.write("a row\n");
    out.commit();
    ADD_FAILURE() << "writing " << full << " succeeded";
  } catch (const hostsim::OutputError &error) {
    EXPECT_EQ(std::string(error.what()), "cannot write " + full + ": No space left on device");
  }
  struct stat info;
  ASSERT_EQ(lstat(full.c_str(), &info), 0);
  // The name must still be a character device, not a regular file put in its place.
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(OutputFile, LinksPlantedAtTemporaryNamesAreNotFollowed) {
  ScratchDir dir;
  testing_support::writeFile(dir.file("victim"), "precious");
  // Where a temporary used to go, and the like.
  for (const char *name : {".out.csv.tmp1", ".out.csv.tmp2", ".out.csv.tmp", "out.csv.part"}) {
    fs::create_symlink(dir.file("victim"), dir.file(name));
  }
  hostsim::writeOutputFile(dir.file("out.csv"), "rows");
  EXPECT_EQ(testing_support::readFile(dir.file("victim")), "precious");
  EXPECT_EQ(testing_support::readFile(dir.file("out.csv")), "rows");
  // Six names: the victim, the four links and the new output.
  EXPECT_EQ(namesIn(dir.path()).size(), 6u);
}

// A child writes an output and is ended by `signal` while it is pending. A
// signal the tests were started ignoring (SIGHUP under nohup) stays ignored,
// as it must, and ends nothing.
TEST(OutputFile, ASignalRemovesThePendingFile) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction inherited = {};
    // With no new action given, sigaction only reports the present one.
    ASSERT_EQ(sigaction(signal, nullptr, &inherited), 0);
    if (inherited.sa_handler == SIG_IGN) continue;
    ScratchDir dir;
    // The child uses the pipe to say that its output is pending. Without it the signal could
    // arrive before there is a file to remove.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      hostsim::OutputFile out(dir.file("out.csv"));
      out.write(std::string(1 << 20, 'x'));
      ssize_t told = write(ready[1], "r", 1);
      (void)told;
      // The child must end by the signal alone and never return into the test's loop.
      for (;;) pause();
    }
    // With the parent's copy closed, a child that dies early makes the read below return 0 instead
    // of waiting for good.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_EQ(namesIn(dir.path()).size(), 1u) << "the pending file";
    kill(child, signal);
    int status = 0;
    // The folder is looked at only after the child has ended, when its clean-up is over.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The status must show death by that signal. A handler that cleaned up and then called exit
    // would fail here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "ends as the signal would";
    EXPECT_TRUE(namesIn(dir.path()).empty()) << strsignal(signal);
  }
}

// Standard output is pointed at a file, and then "-" and that file's path are given as two
// outputs. The names have nothing in common, so the open descriptor must be compared with the
// path.
TEST(SharedOutputs, StandardOutputIsTheFileItWritesTo) {
  ScratchDir dir;
  std::string path = dir.file("captured.csv");
  // Keeps the real standard output, to be put back below.
  int saved = dup(1);
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  dup2(file, 1);
  bool refused = false;
  try {
    hostsim::refuseSharedOutputs({{"--csv", "-"}, {"--out", path}});
  } catch (const hostsim::OutputError &) {
    refused = true;
  }
  // Put back before the check, so that a failure is printed to the real output and not into the
  // captured file.
  dup2(saved, 1);
  close(saved);
  close(file);
  EXPECT_TRUE(refused);
}

#endif

}  // namespace
