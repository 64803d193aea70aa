// Text between the host and the outside: host names decoded for drawing,
// messages escaped for the terminal, input files read within a bound.
#include <gtest/gtest.h>

#include <string>

#include "hostsim/diagnostics.h"
#include "hostsim/io/text_file.h"
#include "hostsim/text/host_text.h"
#include "hostsim/text/printable.h"
#include "tests/support/loaded_module.h"

namespace {

using namespace std::string_literals;

TEST(HostText, UnicodeStaysAndTheHostsCodePageBecomesUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"Arm", "Arm"},
      {"Jos\xc3\xa9", "Jos\xc3\xa9"},  // UTF-8 already
      {"Jos\xe9", "Jos\xc3\xa9"},      // Latin-1 e acute
      {"\x80 5", "\xe2\x82\xac 5"},    // the euro sign of Windows-1252
      {"\x93quoted\x94", "\xe2\x80\x9cquoted\xe2\x80\x9d"},
      {"\xff", "\xc3\xbf"},
      {"\x81", "\xc2\x81"},                              // unassigned: its Latin-1 control
      {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                  // an overlong form is no UTF-8
      {"\xe2\x82", "\xc3\xa2\xe2\x80\x9a"},              // a cut sequence
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},  // a surrogate
  };
  for (const auto &[host, utf8] : cases) EXPECT_EQ(hostsim::hostTextToUtf8(host), utf8) << host;
}

TEST(Printable, KeepsWhatPrintsAndEscapesEveryOtherByte) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"scenes/walk 2.lws", "scenes/walk 2.lws"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},  // valid UTF-8 stays
      {"B\xe2ton", "B\\xe2ton"},                                 // a Latin-1 byte is no UTF-8
      {"red\x1b[31m", "red\\x1b[31m"},
      {"two\nlines\r", "two\\x0alines\\x0d"},
      {"tab\there", "tab\\x09here"},
      {"nul\0here"s, "nul\\x00here"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xc2\x85", "c1 \\xc2\\x85"},               // NEL, a C1 control
      {"flip \xe2\x80\xae", "flip \\xe2\\x80\\xae"},  // right-to-left override
      {"over \xc0\xaf", "over \\xc0\\xaf"},           // an overlong '/'
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},
      {"emoji \xf0\x9f\x99\x82", "emoji \xf0\x9f\x99\x82"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(hostsim::printable(c.text), c.shown) << c.shown;
  }
}

TEST(Printable, KeepsTheLineFeedsOfAReport) {
  EXPECT_EQ(hostsim::printableLines("one \x1b\ntwo\r\n\nthree"), "one \\x1b\ntwo\\x0d\n\nthree");
  EXPECT_EQ(hostsim::printableLines("end\n"), "end\n");
}

TEST(TextFile, ReadsWithinItsLimitAndSaysWhyNot) {
  testing_support::ScratchDir dir;
  std::string path = dir.file("script.panel");
  testing_support::writeFile(path, "ok\n");
  EXPECT_EQ(hostsim::readTextFile(path, 3, "a panel script"), "ok\n");
  // Why it does not read, placed at the path.
  auto refusal = [](const std::string &file, size_t limit, const char *what) -> hostsim::Fault {
    try {
      hostsim::readTextFile(file, limit, what);
    } catch (const hostsim::Fault &fault) {
      return fault;
    }
    return hostsim::Fault("read");
  };
  EXPECT_EQ(refusal(path, 2, "a panel script").what(),
            path + ": is larger than 2 bytes, the most a panel script may be");
  EXPECT_EQ(refusal(dir.path(), 100, "a scene file").message(), "is a directory, not a scene file");
  hostsim::Fault missing = refusal(dir.file("none"), 100, "a scene file");
  EXPECT_EQ(missing.message().rfind("cannot open: ", 0), 0u) << missing.what();
  EXPECT_EQ(missing.where(), dir.file("none"));
  testing_support::writeFile(path, "");
  EXPECT_EQ(hostsim::readTextFile(path, 100, "a scene file"), "");
#ifndef _WIN32
  EXPECT_EQ(refusal("/dev/zero", 1 << 20, "a panel script").message(),
            "is larger than 1 MB, the most a panel script may be");
#endif
}

}  // namespace
