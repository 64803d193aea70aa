/*
 * Hands requests from handler threads to the one host thread and the replies back. call queues a
 * request and waits; take marks it started, after which call waits for the reply without a limit.
 * Whether a request starts or is given up is settled under that request's own lock, so only one of
 * the two happens. The queue's lock and a request's lock are never held together.
 */
#include "tools/studio/studio_queue.h"

namespace tools {

void HostQueue::Pending::answer(StudioReply reply) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (reply_) return;
    reply_ = std::move(reply);
  }
  done_.notify_all();
}

bool HostQueue::Pending::answered() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reply_.has_value();
}

bool HostQueue::push(const std::shared_ptr<Pending> &pending) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_ || queue_.size() >= capacity_) return false;
    queue_.push_back(pending);
  }
  ready_.notify_one();
  return true;
}

StudioReply HostQueue::call(StudioRequest request, std::chrono::milliseconds patience) {
  auto pending = std::make_shared<Pending>(std::move(request));
  if (!push(pending)) return StudioReply::error(503, "the studio is busy; try again");
  std::unique_lock<std::mutex> lock(pending->mutex_);
  bool ready = pending->done_.wait_for(
      lock, patience, [&] { return pending->reply_.has_value() || pending->started_; });
  if (!ready) {
    // The request stays in the queue, and counts toward its capacity, until take drops it.
    pending->abandoned_ = true;
    return StudioReply::error(503, "the studio is busy; try again");
  }
  pending->done_.wait(lock, [&] { return pending->reply_.has_value(); });
  return *pending->reply_;
}

bool HostQueue::post(StudioRequest request) {
  return push(std::make_shared<Pending>(std::move(request)));
}

std::shared_ptr<HostQueue::Pending> HostQueue::take() {
  for (;;) {
    std::shared_ptr<Pending> next;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [&] { return !queue_.empty(); });
      next = queue_.front();
      queue_.pop_front();
    }
    std::lock_guard<std::mutex> lock(next->mutex_);
    if (next->abandoned_) continue;
    next->started_ = true;
    next->done_.notify_all();
    return next;
  }
}

void HostQueue::close() {
  std::deque<std::shared_ptr<Pending>> left;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    left.swap(queue_);
  }
  // Answered outside the queue's lock; a call still waiting wakes on the reply, though its request
  // was never started.
  for (const auto &pending : left)
    pending->answer(StudioReply::error(503, "the studio has stopped"));
}

size_t HostQueue::waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

}  // namespace tools
