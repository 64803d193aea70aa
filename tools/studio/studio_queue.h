// The studio's one road to the module. The module runs on one thread, the
// host's, as in a host: the HTTP server's threads never touch it. A handler
// thread turns a request into a StudioRequest, posts it here and waits for
// its reply; the host thread takes requests one at a time, in order, and
// answers each. While a settings panel is open the host thread sits inside
// the module's modal openPanel, and the toolkit's driver takes the person's
// actions from this same queue; a file request inside a button press takes
// the page's answer from it too.
//
// A request that has waited too long is given up by its handler thread (503)
// and then never done; once the host thread has started one, its handler
// waits for the reply however long it takes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tools {

struct StudioReply {
  int status = 200;
  nlohmann::json body = nlohmann::json::object();

  static StudioReply error(int status, const std::string &message) {
    return {status, {{"error", message}}};
  }
};

enum class StudioCall {
  OpenPanel,  // {item, frame}
  Act,        // a pointer or keyboard action on the open panel: {type, x, y, ...}
  File,       // the answer of a file dialog: {path} or {cancel: true}
  Save,       // {path, overwrite, replace} (each optional)
  Reload,     // the scene read again from its file, the studio's edits dropped
  Undo,       // the scene as it was before the last OK that changed it
  Redo,       // the OK undone, done again
  Quit,       // {discard}: from the page; from a signal: {signal}
};

struct StudioRequest {
  StudioCall call = StudioCall::Act;
  nlohmann::json body;
};

class HostQueue {
 public:
  // What a handler thread holds while it waits.
  class Pending {
   public:
    explicit Pending(StudioRequest request) : request_(std::move(request)) {}
    const StudioRequest &request() const { return request_; }
    // The host thread's answer; the first one counts.
    void answer(StudioReply reply);
    bool answered() const;

   private:
    friend class HostQueue;
    StudioRequest request_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::optional<StudioReply> reply_;
    bool started_ = false;
    bool abandoned_ = false;
  };

  explicit HostQueue(size_t capacity = 64) : capacity_(capacity) {}

  // Handler side: posts `request` and waits for its reply. A full queue, or a
  // request not started within `patience`, is answered 503 and never done.
  StudioReply call(StudioRequest request, std::chrono::milliseconds patience);
  // Posts without waiting (a signal's quit); false when the queue is full.
  bool post(StudioRequest request);

  // Host side: the next request not given up, waiting for one as long as it takes.
  std::shared_ptr<Pending> take();
  // The host thread has stopped: every request waiting, and every later
  // one, is answered 503.
  void close();
  // Requests waiting now, for tests and the page's load figures.
  size_t waiting() const;

 private:
  bool push(const std::shared_ptr<Pending> &pending);

  size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::shared_ptr<Pending>> queue_;
  bool closed_ = false;
};

}  // namespace tools
