// The event-list path derived from the full name the file requester chose.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "panel/event_list_path.h"

namespace {

// One answer of the requester and the path that has to come out of it.
struct Case {
  std::string chosen, path;
};

TEST(EventListPath, ReplacesTheExtensionOfTheLastComponent) {
  // A dot counts only after the last separator, and both slashes separate: "take.2/walk" gains an
  // extension, while "walk.final.evl" loses everything from its first dot. A leading dot counts as
  // well, so ".hidden" becomes ".evl".
  const Case cases[] = {
      {"C:\\scenes\\walk.evl", "C:\\scenes\\walk.evl"},
      {"C:\\scenes\\walk", "C:\\scenes\\walk.evl"},
      {"C:\\scenes\\walk.txt", "C:\\scenes\\walk.evl"},
      {"C:\\scenes\\walk.final.evl", "C:\\scenes\\walk.evl"},
      {"D:\\proj\\take.2\\walk.evl", "D:\\proj\\take.2\\walk.evl"},
      {"/home/anim/scenes/walk.lws", "/home/anim/scenes/walk.evl"},
      {"/home/anim/take.2/walk", "/home/anim/take.2/walk.evl"},
      {"D:\\proj\\take.2/walk", "D:\\proj\\take.2/walk.evl"},
      {"D:/proj\\take.2\\walk", "D:/proj\\take.2\\walk.evl"},
      {"walk.txt", "walk.evl"},
      {"walk", "walk.evl"},
      {"C:\\scenes\\.hidden", "C:\\scenes\\.evl"},
      {"C:\\scenes\\walk.", "C:\\scenes\\walk.evl"},
      {"", ".evl"},
  };
  for (const Case &c : cases) {
    char path[256];
    // Filling the buffer first means that a missing terminator would show up as trailing x
    // characters.
    std::memset(path, 'x', sizeof path);
    ASSERT_EQ(eventListPath(c.chosen.c_str(), path, sizeof path), 1) << c.chosen;
    EXPECT_EQ(std::string(path), c.path) << c.chosen;
  }
}

TEST(EventListPath, APathThatDoesNotFitIsRefusedUntouched) {
  // A base of 251 bytes and ".evl" fill 256 bytes with the terminator.
  for (size_t base : {250u, 251u, 252u, 255u}) {
    SCOPED_TRACE(base);
    // The drive takes 3 bytes, the closing backslash 1 and "walk" 4, hence base - 8 letters in
    // between.
    const std::string folder = "C:\\" + std::string(base - 8, 'f') + "\\";
    // The old extension does not count towards the limit: with base 251 the answer is 255 bytes
    // long and still fits.
    const std::string chosen = folder + "walk" + (base == 255 ? "" : ".txt");
    ASSERT_EQ(folder.size() + 4, base);
    char path[256] = "before";
    int fits = eventListPath(chosen.c_str(), path, sizeof path);
    EXPECT_EQ(fits, base <= 251 ? 1 : 0);
    EXPECT_EQ(std::string(path), fits ? folder + "walk.evl" : "before");
  }
}

}  // namespace
