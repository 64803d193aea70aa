// Text made in pieces on several threads reaches the output in the order the
// pieces were added, whichever is made first, with few made ahead of it; a
// failure, of a piece or of the output, ends the output where it happened.
#include "hostsim/io/ordered_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Collects the text; the write `failAt` (counted from 1) throws, if any. A
// slow sink takes a while over each write, as a pipe to a slow reader does.
class CountingSink : public hostsim::TextSink {
 public:
  explicit CountingSink(int failAt = 0, bool slow = false) : failAt_(failAt), slow_(slow) {}
  using TextSink::write;
  void write(const char *data, size_t size) override {
    if (++writes == failAt_) throw std::runtime_error("the output is full");
    if (slow_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    text.append(data, size);
  }
  std::string text;
  std::atomic<int> writes{0};

 private:
  int failAt_;
  bool slow_;
};

std::string pieceText(int k) {
  return "piece " + std::to_string(k) + "\n";
}

TEST(OrderedText, PiecesReachTheOutputInTheOrderAddedWithFewMadeAhead) {
  for (unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    CountingSink out;
    std::string expected;
    std::atomic<int> started{0};
    std::atomic<int> mostAhead{0};
    {
      hostsim::OrderedText text(out, threads);
      for (int k = 0; k < 400; ++k) {
        expected += pieceText(k);
        if (k % 7 == 0) {
          text.add(pieceText(k));  // ready text
          continue;
        }
        text.add([&, k](hostsim::TextSink &sink) {
          int ahead = ++started - out.writes;
          for (int most = mostAhead;
               ahead > most && !mostAhead.compare_exchange_weak(most, ahead);) {
          }
          // The earlier pieces of each stretch take longest.
          std::this_thread::sleep_for(std::chrono::microseconds(50 * (4 - k % 5)));
          sink.write(pieceText(k));
        });
      }
      text.finish();
    }
    EXPECT_EQ(out.text, expected);
    EXPECT_LE(mostAhead, static_cast<int>(2 * threads + 3));
  }
}

// What finish() leaves is written whole: the output is the caller's again
// (to flush, to close) as soon as it returns.
TEST(OrderedText, FinishReturnsOnceTheLastPieceIsWritten) {
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    CountingSink out(0, true);
    hostsim::OrderedText text(out, threads);
    std::string expected;
    for (int k = 0; k < 20; ++k) {
      expected += pieceText(k);
      text.add([k](hostsim::TextSink &sink) { sink.write(pieceText(k)); });
    }
    text.finish();
    EXPECT_EQ(out.text, expected);
  }
}

TEST(OrderedText, AFailureEndsTheOutputWhereItHappened) {
  const struct {
    const char *what;
    int failingPiece;  // whose make throws, or -1
    int failingWrite;  // of the output, or 0
  } cases[] = {
      {"a piece", 120, 0},
      {"the output", -1, 60},
  };
  for (const auto &c : cases) {
    for (unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads");
      CountingSink out(c.failingWrite);
      std::string expected;
      bool thrown = false;
      try {
        hostsim::OrderedText text(out, threads);
        for (int k = 0; k < 300; ++k) {
          expected += pieceText(k);
          text.add([k, c](hostsim::TextSink &sink) {
            if (k == c.failingPiece) throw std::runtime_error("a piece failed");
            sink.write(pieceText(k));
          });
        }
        text.finish();
      } catch (const std::runtime_error &) {
        thrown = true;
      }
      EXPECT_TRUE(thrown);
      int before = c.failingPiece >= 0 ? c.failingPiece : c.failingWrite - 1;
      std::string upTo;
      for (int k = 0; k < before; ++k) upTo += pieceText(k);
      EXPECT_LE(out.text.size(), upTo.size());
      EXPECT_EQ(out.text, upTo.substr(0, out.text.size()));
    }
  }
}

}  // namespace
