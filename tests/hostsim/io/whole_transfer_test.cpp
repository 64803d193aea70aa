// A transfer repeated to its end: partial calls add up, a call cut short by a
// signal is made again, an end or a failure stops it with what was moved.
#include "hostsim/io/whole_transfer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {

using hostsim::Transfer;
using hostsim::transferWhole;

// What one call does: moves `moved` bytes (at most the chunk), or fails with `error`.
struct Call {
  long moved;
  int error = 0;
};

TEST(TransferWhole, MovesEverythingOrSaysWhereItStopped) {
  struct Case {
    const char *what;
    std::vector<Call> calls;
    size_t done;
    int error;
  };
  const Case cases[] = {
      {"one call", {{10}}, 10, 0},
      {"in pieces", {{3}, {3}, {4}}, 10, 0},
      {"a signal between", {{4}, {-1, EINTR}, {6}}, 10, 0},
      {"an end", {{4}, {0}}, 4, 0},
      {"a failure", {{4}, {-1, ENOSPC}}, 4, ENOSPC},
      {"a failure first", {{-1, EBADF}}, 0, EBADF},
  };
  for (const Case &c : cases) {
    size_t next = 0;
    std::vector<size_t> at;
    Transfer t = transferWhole(10, [&](size_t offset, size_t chunk) -> long {
      at.push_back(offset);
      const Call &call = c.calls.at(next++);
      errno = call.error;
      return call.moved > static_cast<long>(chunk) ? static_cast<long>(chunk) : call.moved;
    });
    EXPECT_EQ(t.done, c.done) << c.what;
    EXPECT_EQ(t.error, c.error) << c.what;
    EXPECT_EQ(t.whole(10), c.done == 10) << c.what;
    EXPECT_EQ(next, c.calls.size()) << c.what << ": every call made, and no more";
    // Each call starts where the bytes moved so far end.
    size_t moved = 0;
    for (size_t i = 0; i < at.size(); ++i) {
      EXPECT_EQ(at[i], moved) << c.what << " call " << i;
      if (c.calls[i].moved > 0) moved += static_cast<size_t>(c.calls[i].moved);
    }
  }
}

TEST(TransferWhole, AsksNoCallForMoreThanOneCallTakes) {
  size_t largest = 0;
  const size_t size = 2 * hostsim::kMostInOneCall + 5;
  Transfer t = transferWhole(size, [&](size_t, size_t chunk) -> long {
    largest = chunk > largest ? chunk : largest;
    return static_cast<long>(chunk);
  });
  EXPECT_TRUE(t.whole(size));
  EXPECT_EQ(largest, hostsim::kMostInOneCall);
}

TEST(TransferWhole, NothingToMoveMakesNoCall) {
  int calls = 0;
  Transfer t = transferWhole(0, [&](size_t, size_t) -> long { return ++calls, 0; });
  EXPECT_TRUE(t.whole(0));
  EXPECT_EQ(calls, 0);
}

}  // namespace
