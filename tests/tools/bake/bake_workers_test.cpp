// bake --jobs: worker processes bake what one process bakes, bit for bit, and
// the command writes the same bytes; a worker's failure fails the bake with
// one line and leaves the outputs as they were.
#include "tools/bake/bake_workers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/generator/scene_generator.h"
#include "tests/support/driven_scene.h"
#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"
#include "tools/bake/bake.h"
#include "tools/bake/bake_workers.h"
#include "tools/bake/worker_process.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>
#endif

namespace {

using testing_support::drivenScene;
using testing_support::DrivenTarget;
using testing_support::ScratchDir;

// Targets T1, T2, ... driven from the sources named, each with keys of its
// own, so that where two read each other, which is asked first shows in both.
std::vector<DrivenTarget> sources(const std::vector<std::string> &names) {
  std::vector<DrivenTarget> targets;
  for (size_t k = 0; k < names.size(); ++k) {
    DrivenTarget target{"T" + std::to_string(k + 1), names[k]};
    target.headingSource = 2;  // the source's own Y
    target.keyFrom = 0.5 * static_cast<double>(k);
    target.keyTo = 3.0 * static_cast<double>(k + 1);
    targets.push_back(target);
  }
  return targets;
}

struct SceneCase {
  const char *what;
  std::string text;
};

// Scenes whose items read each other in the ways a split can get wrong.
std::vector<SceneCase> dependentScenes() {
  generator::SceneShape bones;
  bones.objects = 6;
  bones.bonesPerObject = 3;
  bones.drivenTargets = 14;
  bones.lastFrame = 40;
  generator::SceneShape tree = bones;
  tree.drivenSources = generator::SceneShape::DrivenSources::Earlier;
  tree.seed = 7;
  return {
      {"targets driven by bones", generator::generateScene(bones)},
      {"a tree of targets reading earlier ones", generator::generateScene(tree)},
      {"a chain of followers",
       drivenScene(sources({"Lead", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10"}),
                   40)},
      // The later half reads the earlier half, which other workers bake.
      {"items reading items of other workers",
       drivenScene(sources({"Lead", "Lead", "Lead", "Lead", "Lead", "Lead", "T6", "T5", "T4", "T3",
                            "T2", "T1"}),
                   40)},
      // T1 and T8 read each other, T3 reads into that cycle, T5 and T6 read
      // each other: what they give depends on which is asked first.
      {"items in cycles", drivenScene(sources({"T8", "Lead", "T8", "Lead", "T6", "T5", "Lead", "T1",
                                               "Lead", "Lead", "Lead", "Lead"}),
                                      40)},
  };
}

// Every item's motion at every frame of the plan, bit for bit.
std::vector<unsigned char> bitsOf(const tools::BakeRecorder &recorder) {
  std::vector<unsigned char> bits;
  for (const auto &item : recorder.motion) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(item.data());
    bits.insert(bits.end(), bytes, bytes + item.size() * sizeof(hostsim::LocalMotion));
  }
  return bits;
}

TEST(BakeJobs, WorkersBakeWhatOneProcessBakesInBlocksOfAnySize) {
  ScratchDir dir;
  for (const SceneCase &scene : dependentScenes()) {
    std::string path = dir.file("scene.lws");
    testing_support::writeFile(path, scene.text);
    tools::SceneSession session(path, {});
    for (long long blockFrames : {0LL, 7LL}) {
      tools::BakePlan plan = tools::planBake(session, tools::FrameRange{0, 40, 1});
      if (blockFrames > 0) plan.blockFrames = blockFrames;
      tools::BakeRecorder alone(plan);
      tools::runBake(session, plan, {&alone}, tools::ProgressShown::Never);
      for (unsigned workers : {2u, 3u, 40u}) {
        SCOPED_TRACE(std::string(scene.what) + ", " + std::to_string(workers) +
                     " workers, blocks of " + std::to_string(plan.blockFrames) + " frames");
        tools::BakeInWorkers bake(session, plan, workers, {}, testing_support::hostProgram());
        EXPECT_GT(bake.workers(), 1u);
        tools::BakeRecorder split(plan);
        bake.run({&split}, tools::ProgressShown::Never);
        EXPECT_TRUE(bitsOf(split) == bitsOf(alone));
      }
    }
  }
}

// A bake that keeps the keys, not the lines, has its workers read the file
// again: the same motion, bit for bit, while the file is as it was read; once
// it has changed, the workers refuse it.
TEST(BakeJobs, WorkersOfABakeThatKeptNoLinesReadTheFileAsItWasRead) {
  ScratchDir dir;
  const SceneCase scene = dependentScenes().front();
  std::string path = dir.file("scene.lws");
  testing_support::writeFile(path, scene.text);
  tools::SceneSession session(path, {}, hostsim::TextKept::Settings);
  tools::BakePlan plan = tools::planBake(session, tools::FrameRange{0, 40, 1});
  tools::BakeRecorder alone(plan);
  tools::runBake(session, plan, {&alone}, tools::ProgressShown::Never);
  {
    tools::BakeInWorkers bake(session, plan, 3, {}, testing_support::hostProgram());
    ASSERT_GT(bake.workers(), 1u);
    tools::BakeRecorder split(plan);
    bake.run({&split}, tools::ProgressShown::Never);
    EXPECT_TRUE(bitsOf(split) == bitsOf(alone));
  }
  testing_support::writeFile(path, scene.text + "\n");
  tools::BakeInWorkers bake(session, plan, 3, {}, testing_support::hostProgram());
  tools::BakeRecorder split(plan);
  try {
    bake.run({&split}, tools::ProgressShown::Never);
    ADD_FAILURE() << "a changed scene was baked";
  } catch (const tools::CommandError &error) {
    EXPECT_NE(std::string(error.what()).find("scene.lws changed while it was baked: bake it again"),
              std::string::npos)
        << error.what();
  }
}

#ifndef _WIN32

using testing_support::CommandRun;
using testing_support::namesIn;
using testing_support::runHost;
using testing_support::shellQuoted;

// The ids of every item of a scene file, for --items.
std::string everyItem(const std::string &path) {
  CommandRun run = testing_support::runHostApart("items " + shellQuoted(path));
  std::istringstream lines(run.output);
  std::string line, ids;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    // Item lines start with the id; the last one counts the items.
    if (line.find_first_not_of("0123456789ABCDEF") != 8) continue;
    ids += (ids.empty() ? "" : ",") + line.substr(0, 8);
  }
  return ids;
}

TEST(BakeJobs, TheCommandWritesTheBytesOfOneProcess) {
  ScratchDir dir;
  struct Bake {
    std::string what;
    std::string arguments;  // the scene and what to bake of it
  };
  std::vector<Bake> bakes;
  bakes.push_back({"the example", shellQuoted(VESTROW_SOURCE_DIR "/examples/arm-follow.lws") +
                                      " --items Follower,Upper,Lower"});
  int n = 0;
  for (const SceneCase &scene : dependentScenes()) {
    std::string path = dir.file("scene" + std::to_string(++n) + ".lws");
    testing_support::writeFile(path, scene.text);
    bakes.push_back({scene.what, shellQuoted(path) + " --frames 0:40:3"});
  }
  for (const char *name : {"QuickDraw v.2.2.lws", "move_x_oldformat_56.lws",
                           "move_x_oldformat_6.lws", "move_xz_bezier.lws", "move_x.lws"}) {
    std::string path = testing_support::testScene(name);
    bakes.push_back({name, shellQuoted(path) + " --items " + everyItem(path)});
  }
  for (const Bake &bake : bakes) {
    SCOPED_TRACE(bake.what);
    auto outputs = [&](const std::string &jobs) {
      std::string csv = dir.file("out.csv"), scene = dir.file("out.lws");
      CommandRun files = runHost("bake " + bake.arguments + " --jobs " + jobs + " --csv " +
                                 shellQuoted(csv) + " --out " + shellQuoted(scene));
      EXPECT_EQ(files.status, 0) << files.output;
      CommandRun piped =
          testing_support::runHostApart("bake " + bake.arguments + " --jobs " + jobs);
      EXPECT_EQ(piped.status, 0) << piped.errors;
      std::vector<std::string> made = {testing_support::readFile(csv),
                                       testing_support::readFile(scene), piped.output};
      EXPECT_TRUE(made[0] == made[2]) << "the CSV in a file and on standard output";
      return made;
    };
    std::vector<std::string> alone = outputs("1");
    for (const char *jobs : {"2", "3", "64"}) {
      EXPECT_TRUE(outputs(jobs) == alone) << "--jobs " << jobs;
    }
  }
}

// Ten targets; T7 and T10 come to values no scene file holds, T10 from its
// first frame, T7 from frame 5: one process meets T7 first, item by item. T10
// is in a cycle with T9 that T1 reads into, so the worker that has T10 also
// has T1 and comes first.
TEST(BakeJobs, AWorkersValueNoSceneCanHoldIsTheOneOneProcessNames) {
  ScratchDir dir;
  std::vector<DrivenTarget> targets =
      sources({"T10", "Lead", "Lead", "Lead", "Lead", "Lead", "Lead", "Lead", "T10", "T9"});
  targets[6].xAmplitude = "nan";
  targets[6].put = 5;
  targets[9].headingAmplitude = "nan";
  std::string scene = dir.file("nan.lws");
  testing_support::writeFile(scene, drivenScene(targets, 40));
  testing_support::writeFile(dir.file("old.csv"), "old csv");
  testing_support::writeFile(dir.file("old.lws"), "old scene");
  for (const char *jobs : {"1", "3", "10"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    CommandRun run =
        runHost("bake " + shellQuoted(scene) + " --jobs " + jobs + " --csv " +
                shellQuoted(dir.file("old.csv")) + " --out " + shellQuoted(dir.file("old.lws")));
    EXPECT_EQ(run.status >> 8, 1);
    EXPECT_EQ(run.output,
              "warning: items drive each other in a cycle: \"T9\" <- \"T10\" <- \"T9\"; the "
              "host cuts the cycle and one of them reads the other's own keys\n"
              "vestrow-host: cannot bake \"T7\" at frame 5: its X comes to nan, which a scene "
              "file cannot hold\n");
    EXPECT_EQ(testing_support::readFile(dir.file("old.csv")), "old csv");
    EXPECT_EQ(testing_support::readFile(dir.file("old.lws")), "old scene");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"nan.lws", "old.csv", "old.lws"}));
  }
}

// The processes `parent` has started, as the system lists them.
std::vector<pid_t> childrenOf(pid_t parent) {
  std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                     "/children");
  std::vector<pid_t> children;
  for (pid_t child; list >> child;) children.push_back(child);
  return children;
}

// Ended: no such process, or one that waits only to be reaped.
bool gone(pid_t process) {
  if (kill(process, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string pid, name, state;
  stat >> pid >> name >> state;
  return state == "Z";
}

// A bake of three workers that runs for minutes, started as a shell starts a
// job (a process group of its own); returns once its workers run and its
// CSV is pending.
struct LongBake {
  explicit LongBake(const ScratchDir &dir) {
    errors = logs.file("errors.txt");
    generator::SceneShape shape;
    shape.objects = 3;
    shape.drivenTargets = 6;
    shape.maxEvents = 1;  // events that overlap would be warned of
    shape.lastFrame = 100000000;
    scene = dir.file("long.lws");
    testing_support::writeFile(scene, generator::generateScene(shape));
    std::string host = testing_support::hostProgram();
    std::string csv = dir.file("long.csv");
    bake = fork();
    if (bake == 0) {
      setpgid(0, 0);
      if (!std::freopen(errors.c_str(), "w", stderr)) _exit(126);
      std::signal(SIGINT, SIG_DFL);
      std::signal(SIGTERM, SIG_DFL);
      execl(host.c_str(), host.c_str(), "bake", scene.c_str(), "--jobs", "3", "--csv", csv.c_str(),
            static_cast<char *>(nullptr));
      _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((namesIn(dir.path()).size() < 2 || childrenOf(bake).size() < 3) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    workers = childrenOf(bake);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // Waits up to ten seconds for the bake to end, and its workers.
  bool ended(int &status) {
    bool done = false;
    for (int tries = 0; tries < 1000 && !done; ++tries) {
      done = waitpid(bake, &status, WNOHANG) == bake;
      if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!done) {
      kill(-bake, SIGKILL);
      waitpid(bake, &status, 0);
      return false;
    }
    for (int tries = 0; tries < 1000; ++tries) {
      if (std::all_of(workers.begin(), workers.end(), gone)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  ScratchDir logs;
  std::string errors;  // the bake's standard error
  std::string scene;
  pid_t bake = -1;
  std::vector<pid_t> workers;
};

// A process's nice value, as the system lists it.
int niceOf(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the name, which ends at the last ')': state is field 3, nice field 19.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int k = 3; k <= 19 && fields >> field;) ++k;
  return std::stoi(field);
}

TEST(BakeJobs, AWorkerThatDiesFailsTheBakeWithOneLine) {
  ScratchDir dir;
  LongBake run(dir);
  ASSERT_EQ(run.workers.size(), 3u);
  // Workers run below the bake, which writes what they send, where they take
  // every core; fewer leave it one and run at its priority.
  int below = run.workers.size() >= tools::availableCores() ? tools::kWorkerNiceLevels : 0;
  for (pid_t worker : run.workers) {
    EXPECT_EQ(niceOf(worker), std::min(niceOf(run.bake) + below, 19));
  }
  kill(run.workers[1], SIGKILL);
  int status = 0;
  ASSERT_TRUE(run.ended(status)) << "the bake or a worker did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::string errors = testing_support::readFile(run.errors);
  EXPECT_EQ(errors.substr(0, 14), "vestrow-host: ");
  EXPECT_NE(errors.find("bake worker (items \"Driven "), std::string::npos) << errors;
  EXPECT_NE(errors.find("\") ended before its work was done (signal 9 (Killed))\n"),
            std::string::npos)
      << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"long.lws"}) << "no CSV left";
}

// Ctrl-C reaches the whole group; a kill reaches the bake alone, and its
// workers end with it.
TEST(BakeJobs, AnInterruptedBakeEndsItsWorkersAndLeavesNoTemporary) {
  for (bool group : {true, false}) {
    SCOPED_TRACE(group ? "Ctrl-C" : "SIGTERM to the bake");
    ScratchDir dir;
    LongBake run(dir);
    ASSERT_EQ(run.workers.size(), 3u);
    int signal = group ? SIGINT : SIGTERM;
    kill(group ? -run.bake : run.bake, signal);
    int status = 0;
    ASSERT_TRUE(run.ended(status)) << "the bake or a worker did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"long.lws"});
  }
}

#endif

}  // namespace
