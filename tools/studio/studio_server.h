// The studio's HTTP side, on the loopback address only: an asynchronous
// server (Boost.Beast) whose one network thread holds every connection, so
// that connections cost no thread each and slow or silent ones cannot starve
// the page. Each request has a deadline for its whole header and body, an
// idle kept-alive connection is closed after a while (and at once when many
// are open), and a peer's connections are capped, the oldest waiting one
// making room for a new one (studio_gate.h). Answers go out without Nagle's
// delay. What is answered is StudioRoutes' (studio_routes.h); requests that
// wait for the host thread or for a change are answered on worker threads.
#pragma once

#include <memory>
#include <string>

#include "tools/studio/studio_board.h"
#include "tools/studio/studio_queue.h"

namespace tools {

class StudioServer {
 public:
  // Largest request read at all; a larger one is dropped unread.
  static constexpr size_t kMostRead = 1024 * 1024;

  StudioServer(HostQueue &queue, StudioBoard &board, std::string page, std::string token);
  ~StudioServer();
  StudioServer(const StudioServer &) = delete;
  StudioServer &operator=(const StudioServer &) = delete;

  // Binds 127.0.0.1 at `port`, or at a port the system picks for 0; the port.
  // Throws CommandError when it cannot.
  int bind(int port);
  // Serves on threads of its own until stop().
  void start();
  void stop();
  // The page's address, token included.
  std::string address() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tools
