// Frame ranges as the command line gives them.
#include "tools/session/frame_range.h"

#include <gtest/gtest.h>

#include <climits>

#include "tools/commands.h"

namespace {

// Runs each row's text through parseFrameRange and checks one of two outcomes. A row whose error
// is null must come back as a range with the row's three numbers. Any other row must throw a
// UsageError whose message contains the row's error text.
TEST(FrameRanges, ReadOrSayWhy) {
  struct Case {
    const char *text;
    int first, last, step;
    const char *error;  // a part of the message; null when the range reads
  };
  const Case cases[] = {
      {"0:10", 0, 10, 1, nullptr},
      {"-5:5:2", -5, 5, 2, nullptr},
      {"7:7", 7, 7, 1, nullptr},
      {"+3:4", 3, 4, 1, nullptr},
      {"-2147483648:2147483647", INT_MIN, INT_MAX, 1, nullptr},
      {"10:0", 0, 0, 0, "the last frame comes before the first"},
      {"0:10:0", 0, 0, 0, "the frame step must be 1 or more"},
      {"a:b", 0, 0, 0, "frames must be whole numbers, not \"a\""},
      {"5", 0, 0, 0, "frames must be FIRST:LAST or FIRST:LAST:STEP"},
      {"1:2:3:4", 0, 0, 0, "FIRST:LAST"},
      {"0:99999999999", 0, 0, 0, "frame 99999999999 is outside -2147483648 to 2147483647"},
      {"0:2147483648", 0, 0, 0, "frame 2147483648 is outside"},
      {"0:99999999999999999999999", 0, 0, 0, "is outside -2147483648 to 2147483647"},
      {":5", 0, 0, 0, "frames must be whole numbers"},
      {"1.5:3", 0, 0, 0, "frames must be whole numbers, not \"1.5\""},
      {" 1:3", 0, 0, 0, "frames must be whole numbers"},
  };
  for (const Case &c : cases) {
    try {
      tools::FrameRange range = tools::parseFrameRange(c.text);
      // A text that should have been refused but reads fails here, because its row's error is not
      // null.
      EXPECT_EQ(c.error, nullptr) << c.text << " reads";
      EXPECT_EQ(range.first, c.first) << c.text;
      EXPECT_EQ(range.last, c.last) << c.text;
      EXPECT_EQ(range.step, c.step) << c.text;
    } catch (const tools::UsageError &e) {
      // This has to end the test, not just record a failure: the next check hands c.error to find,
      // which must not get a null pointer.
      ASSERT_NE(c.error, nullptr) << c.text << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos)
          << c.text << ": " << e.what();
    }
  }
}

}  // namespace
