#include "hostsim/io/ordered_text.h"

#include <algorithm>
#include <system_error>

namespace hostsim {

OrderedText::OrderedText(TextSink &out, unsigned threads, size_t ahead)
    : out_(out),
      threads_(std::max(threads, 1u)),
      ahead_(ahead > 0 ? ahead : 2 * static_cast<size_t>(threads_) + 2) {
  if (threads_ == 1) return;
  for (unsigned t = 0; t < threads_; ++t) {
    try {
      helpers_.emplace_back([this] { work(); });
    } catch (const std::system_error &) {
      break;  // no more threads to be had: fewer make the pieces
    }
  }
  if (helpers_.empty()) threads_ = 1;
}

OrderedText::~OrderedText() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    stopping_ = true;
  }
  toMake_.notify_all();
  for (std::thread &helper : helpers_) helper.join();
}

void OrderedText::add(Make make) {
  if (threads_ == 1) {
    make(out_);
    return;
  }
  std::unique_lock<std::mutex> lock(lock_);
  room_.wait(lock, [this] { return pieces_.size() < ahead_ || failure_; });
  rethrow(lock);
  auto piece = std::make_shared<Piece>();
  piece->make = std::move(make);
  if (!spare_.empty()) {
    piece->text.text = std::move(spare_.back());
    piece->text.text.clear();
    spare_.pop_back();
  }
  pieces_.push_back(std::move(piece));
  toMake_.notify_one();
}

void OrderedText::add(std::string_view text) {
  if (threads_ == 1) {
    out_.write(text);
    return;
  }
  auto piece = std::make_shared<Piece>();
  piece->text.text.assign(text);
  addReady(std::move(piece));
}

void OrderedText::addView(std::string_view text) {
  if (threads_ == 1) {
    out_.write(text);
    return;
  }
  auto piece = std::make_shared<Piece>();
  piece->view = text;
  addReady(std::move(piece));
}

void OrderedText::addReady(std::shared_ptr<Piece> piece) {
  piece->made = true;
  std::unique_lock<std::mutex> lock(lock_);
  room_.wait(lock, [this] { return pieces_.size() < ahead_ || failure_; });
  rethrow(lock);
  pieces_.push_back(std::move(piece));
  writeMade(lock);
  rethrow(lock);
}

void OrderedText::finish() {
  if (threads_ == 1) return;
  std::unique_lock<std::mutex> lock(lock_);
  // Written, not only taken to be: the output is the caller's again after.
  room_.wait(lock, [this] { return (pieces_.empty() && !writing_) || failure_; });
  rethrow(lock);
}

void OrderedText::work() {
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    // Ready text is never made: the next piece to make is past it.
    auto takeable = [this] {
      while (next_ < pieces_.size() && pieces_[next_]->made) ++next_;
      return !failure_ && next_ < pieces_.size();
    };
    toMake_.wait(lock, [&] { return stopping_ || takeable(); });
    if (stopping_) return;
    std::shared_ptr<Piece> piece = pieces_[next_++];
    ++making_;
    lock.unlock();
    std::exception_ptr failed;
    try {
      piece->make(piece->text);
    } catch (...) {
      failed = std::current_exception();
    }
    piece->make = nullptr;  // what it holds goes now, not when the piece is written
    lock.lock();
    --making_;
    if (failed && !failure_) failure_ = failed;
    piece->made = true;
    writeMade(lock);
    // Only the thread adding pieces waits for room, or for the pieces to end.
    room_.notify_one();
  }
}

void OrderedText::writeMade(std::unique_lock<std::mutex> &lock) {
  if (writing_) return;  // the thread writing takes this piece too
  writing_ = true;
  while (!failure_ && !pieces_.empty() && pieces_.front()->made) {
    std::shared_ptr<Piece> piece = std::move(pieces_.front());
    pieces_.pop_front();
    if (next_ > 0) --next_;
    lock.unlock();
    std::exception_ptr failed;
    try {
      out_.write(piece->view.empty() ? std::string_view(piece->text.text) : piece->view);
    } catch (...) {
      failed = std::current_exception();
    }
    lock.lock();
    if (failed && !failure_) failure_ = failed;
    if (spare_.size() < ahead_) spare_.push_back(std::move(piece->text.text));
    room_.notify_one();
  }
  writing_ = false;
  room_.notify_one();
}

void OrderedText::rethrow(std::unique_lock<std::mutex> &lock) {
  if (!failure_) return;
  // What the pieces being made use belongs to the caller, who unwinds now.
  room_.wait(lock, [this] { return making_ == 0 && !writing_; });
  std::rethrow_exception(failure_);
}

}  // namespace hostsim
