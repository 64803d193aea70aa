// Reads of the repository's scenes, generated scenes and variants of them
// (other line ends and spacing, every prefix, every line left out in turn,
// numbers swapped for odd spellings) compared with the reads recorded in
// scene_file_reader_golden.txt: a change to how the reader works inside must leave
// every item, key bit, section, error and written-back byte as it was.
// After a change meant to alter what is read, VESTROW_UPDATE_GOLDEN=1 rewrites
// the file; VESTROW_SCENE_DUMPS=<folder> writes the full dump of each case that
// differs, to compare with the same run on the recorded revision.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "hostsim/files/scene_file.h"
#include "tests/generator/scene_generator.h"
#include "tests/support/loaded_module.h"
#include "tests/support/scene_read_dump.h"

namespace {

const std::string kGoldenPath =
    std::string(VESTROW_SOURCE_DIR) + "/tests/hostsim/files/scene_file_reader_golden.txt";

const char *const kRepositoryScenes[] = {
    "examples/arm-follow.lws",
    "tests/data/export/rig.lws",
    "fuzz/corpus/scene_file_fuzz/v1_objects.lws",
    "fuzz/corpus/scene_file_fuzz/v2_move_x.lws",
    "fuzz/corpus/scene_file_fuzz/v3_handlers.lws",
    "fuzz/corpus/scene_file_fuzz/v4_bones.lws",
    "fuzz/corpus/scene_file_fuzz/v5_behaviours.lws",
    "fuzz/corpus/scene_file_fuzz/v5_bezier.lws",
};

// Spellings of numbers at the edges of what the reader takes or refuses.
const char *const kOddNumbers[] = {
    "1e5",      "+1",         ".5",          "-0",     "nan",  "0x1A",     "1e400",
    "5.",       "+-1",        "1,5",         "inf",    "0001", "-",        "1e",
    "4.9e-324", "2147483648", "-2147483649", "1e-400", "+",    "00000000", "fffffff",
};

std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size() - 1;
    lines.push_back(text.substr(start, end + 1 - start));
    start = end + 1;
  }
  return lines;
}

std::string joined(const std::vector<std::string> &lines, size_t skip = SIZE_MAX) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i != skip) out += lines[i];
  }
  return out;
}

std::string replaced(const std::string &text, char from, const std::string &to) {
  std::string out;
  for (char c : text) {
    if (c == from) {
      out += to;
    } else {
      out += c;
    }
  }
  return out;
}

// LF line ends as CRLF, or CRLF ones as LF.
std::string otherLineEnds(const std::string &text) {
  if (text.find("\r\n") == std::string::npos) return replaced(text, '\n', "\r\n");
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  }
  return out;
}

// Past the two header lines, every line with a tab and a space before it and
// two spaces after, but EndPlugin, which stands alone.
std::string padded(const std::string &text) {
  std::string out;
  std::vector<std::string> lines = linesOf(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    size_t end = line.find_first_of("\r\n");
    if (end == std::string::npos) end = line.size();
    std::string bare = line.substr(0, end);
    if (i >= 2 && bare != "EndPlugin") bare = "\t " + bare + "  ";
    out += bare + line.substr(end);
  }
  return out;
}

// Single spaces between words as a tab, a space and a tab, but in block lines.
std::string tabbed(const std::string &text) {
  std::string out;
  for (const std::string &line : linesOf(text)) {
    out += line.find('{') != std::string::npos ? line : replaced(line, ' ', "\t \t");
  }
  return out;
}

// At most `count` of `all`, spread evenly.
std::vector<std::string> spread(const std::vector<std::string> &all, size_t count) {
  if (all.size() <= count) return all;
  std::vector<std::string> some;
  for (size_t k = 0; k < count; ++k) some.push_back(all[k * all.size() / count]);
  return some;
}

// Where each word that starts like a number stands: [start, end).
std::vector<std::pair<size_t, size_t>> numberWords(const std::string &text) {
  std::vector<std::pair<size_t, size_t>> found;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
    char c = start < text.size() ? text[start] : 'x';
    if (i > start && (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.')) {
      found.emplace_back(start, i);
    }
  }
  return found;
}

// Reads of each kind of variant per scene, spread over the file.
constexpr size_t kFamilySize = 60;

// One golden line: a single read's dump hash (or its error), or for a family
// of reads their count, how many failed, and the hash of all their dumps.
class Reads {
 public:
  void single(const std::string &name, const std::string &text) {
    bool read = false;
    std::string dump = testing_support::dumpSceneText(text, read);
    results[name] = read ? "ok " + testing_support::fnv1aHex(dump)
                         : dump.substr(0, dump.size() - 1);  // "error " and its text
    dumps[name] = std::move(dump);
  }
  void family(const std::string &name, const std::vector<std::string> &texts) {
    std::string all;
    size_t errors = 0;
    for (const std::string &text : texts) {
      bool read = false;
      all += testing_support::dumpSceneText(text, read);
      if (!read) ++errors;
      all += "\n=====\n";
    }
    results[name] = std::to_string(texts.size()) + " reads, " + std::to_string(errors) +
                    " errors, " + testing_support::fnv1aHex(all);
    dumps[name] = std::move(all);
  }
  std::map<std::string, std::string> results;
  std::map<std::string, std::string> dumps;
};

void readVariants(Reads &reads, const std::string &name, const std::string &text) {
  reads.single(name, text);
  reads.single(name + " other line ends", otherLineEnds(text));
  reads.single(name + " tabs", tabbed(text));
  reads.single(name + " padded", padded(text));

  std::vector<std::string> lines = linesOf(text);
  std::vector<std::string> prefixes;
  for (size_t i = 0; i <= lines.size(); ++i) {
    std::vector<std::string> head(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i));
    prefixes.push_back(joined(head));
    if (i < lines.size())
      prefixes.push_back(joined(head) + lines[i].substr(0, lines[i].size() / 2));
  }
  reads.family(name + " prefixes", spread(prefixes, kFamilySize));

  std::vector<std::string> dropped;
  for (size_t i = 0; i < lines.size(); ++i) dropped.push_back(joined(lines, i));
  reads.family(name + " each line left out", spread(dropped, kFamilySize));

  // Words spread over the file, each given one odd spelling.
  std::vector<std::pair<size_t, size_t>> words = numberWords(text);
  size_t step = words.size() / kFamilySize + 1;
  std::vector<std::string> odd;
  for (size_t w = 0; w < words.size(); w += step) {
    auto [start, end] = words[w];
    const char *spelling = kOddNumbers[(w / step) % std::size(kOddNumbers)];
    odd.push_back(text.substr(0, start) + spelling + text.substr(end));
  }
  reads.family(name + " odd numbers", odd);
}

generator::SceneShape generatedShape(uint64_t seed, int bones, int drivenTargets) {
  generator::SceneShape shape;
  shape.seed = seed;
  shape.objects = 3;
  shape.bonesPerObject = bones;
  shape.lights = 2;
  shape.cameras = 2;
  shape.keyedChannels = 9;
  shape.keysPerChannel = 3;
  shape.lastFrame = 90;
  shape.drivenTargets = drivenTargets;
  return shape;
}

Reads everyRead() {
  Reads reads;
  for (const char *path : kRepositoryScenes) {
    readVariants(reads, path,
                 testing_support::readFile(std::string(VESTROW_SOURCE_DIR) + "/" + path));
  }
  readVariants(reads, "generated with bones", generator::generateScene(generatedShape(3, 2, 3)));
  readVariants(reads, "generated without bones",
               generator::generateScene(generatedShape(11, 0, 4)));
  generator::SceneShape large = generatedShape(7, 0, 10);
  large.objects = 60;
  reads.single("generated 300 kB without bones",
               generator::generateScene(generator::shapeOfSize(large, 300'000)));
  return reads;
}

std::map<std::string, std::string> readGolden() {
  std::map<std::string, std::string> golden;
  std::ifstream in(kGoldenPath);
  std::string line;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab != std::string::npos) golden[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return golden;
}

TEST(SceneReadGolden, EveryReadIsTheOneRecorded) {
  Reads reads = everyRead();
  if (std::getenv("VESTROW_UPDATE_GOLDEN") != nullptr) {
    std::ofstream out(kGoldenPath, std::ios::binary);
    for (const auto &[name, result] : reads.results) out << name << '\t' << result << '\n';
    GTEST_SKIP() << "rewrote " << kGoldenPath;
  }
  const char *dumpFolder = std::getenv("VESTROW_SCENE_DUMPS");
  std::map<std::string, std::string> golden = readGolden();
  ASSERT_FALSE(golden.empty()) << "no recorded reads in " << kGoldenPath;
  for (const auto &[name, result] : reads.results) {
    auto recorded = golden.find(name);
    if (recorded == golden.end()) {
      ADD_FAILURE() << name << ": not recorded in " << kGoldenPath;
      continue;
    }
    EXPECT_EQ(result, recorded->second) << name;
    if (dumpFolder != nullptr) {
      std::string file = name;
      for (char &c : file) {
        if (c == '/' || c == ' ') c = '_';
      }
      std::ofstream(std::string(dumpFolder) + "/" + file + ".txt", std::ios::binary)
          << reads.dumps[name];
    }
  }
  EXPECT_EQ(reads.results.size(), golden.size()) << "recorded reads no case makes";
}

}  // namespace
