// Text made in pieces on several threads and written in the order the pieces
// were added: a writer that turns millions of numbers into text uses every
// core it is given, and what reaches the output is byte for byte what one
// thread writes. Pieces hold their own text until written, and only a few per
// thread are made ahead of the output, so memory stays bounded however much
// is written.
//
// With one thread nothing runs elsewhere: each piece is made by the caller as
// it is added and written at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "hostsim/io/text_sink.h"

namespace hostsim {

class OrderedText {
 public:
  // Writes a piece's text to the sink it is given: the output itself with one
  // thread, else the piece's own text.
  using Make = std::function<void(TextSink &text)>;

  // Writes to `out` through pieces made on `threads` threads (1: this one),
  // with at most `ahead` pieces (0: two per thread and two more) added but
  // not yet written.
  OrderedText(TextSink &out, unsigned threads, size_t ahead = 0);
  // Pieces not yet written are dropped: finish() writes them.
  ~OrderedText();
  OrderedText(const OrderedText &) = delete;
  OrderedText &operator=(const OrderedText &) = delete;

  unsigned threads() const { return threads_; }
  // Adds a piece made by `make`, on any of the threads; waits while too many
  // are made ahead of the output. Throws what a piece or the output threw.
  void add(Make make);
  // Adds text that is ready (copied).
  void add(std::string_view text);
  // Adds text that stays where it is until finish() has returned.
  void addView(std::string_view text);
  // Waits until every piece is made and written; throws the first exception a
  // piece's make or the output threw (the pieces after it are not written).
  void finish();

 private:
  struct Piece {
    Make make;
    StringSink text;
    std::string_view view;  // text ready elsewhere, written in place of `text`
    bool made = false;
  };
  void addReady(std::shared_ptr<Piece> piece);
  void work();
  // Writes the pieces made at the front, on whichever thread calls it.
  void writeMade(std::unique_lock<std::mutex> &lock);
  void rethrow(std::unique_lock<std::mutex> &lock);

  TextSink &out_;
  unsigned threads_;
  size_t ahead_;  // pieces in flight before add() waits
  std::mutex lock_;
  std::condition_variable toMake_;             // helpers wait for pieces to make
  std::condition_variable room_;               // the adding thread waits for room, or for the end
  std::deque<std::shared_ptr<Piece>> pieces_;  // added, not yet written
  size_t next_ = 0;                            // the first piece of pieces_ not taken to make
  size_t making_ = 0;                          // pieces being made
  bool writing_ = false;                       // a thread is writing to out_
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::string> spare_;  // written pieces' strings, for their room
  std::vector<std::thread> helpers_;
};

}  // namespace hostsim
