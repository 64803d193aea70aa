// The studio's HTTP side (cpp-httplib): the page and its requests, on the
// loopback address only. Every request must carry the studio's token (the
// page's address holds it as ?token=; the page sends it back in the
// X-Vestrow-Token header), and a Host or Origin that is not this server's own
// is refused, so that no other page in the browser can drive the studio and a
// DNS rebinding cannot reach it. Actions on the scene come only from the page
// that claimed editing (X-Vestrow-Editor); any other page watches.
//
// Handler threads never touch the module: reads come from the board, actions
// go through the host queue to the host thread (studio_queue.h). Bodies are
// small JSON objects; anything larger, malformed or unknown is refused before
// it reaches the host.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "tools/studio/studio_board.h"
#include "tools/studio/studio_queue.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tools {

class StudioServer {
 public:
  // Largest request body taken, and the largest read to be refused in words.
  static constexpr size_t kMostBody = 64 * 1024;
  static constexpr size_t kMostRead = 1024 * 1024;

  StudioServer(HostQueue &queue, StudioBoard &board, std::string page, std::string token);
  ~StudioServer();
  StudioServer(const StudioServer &) = delete;
  StudioServer &operator=(const StudioServer &) = delete;

  // Binds 127.0.0.1 at `port`, or at a port the system picks for 0; the port.
  // Throws CommandError when it cannot.
  int bind(int port);
  // Serves on a thread of its own until stop().
  void start();
  void stop();
  // The page's address, token included.
  std::string address() const;

 private:
  void addRoutes();
  // Whether the request comes from the studio's own page; else refused in `res`.
  bool admitted(const httplib::Request &req, httplib::Response &res);

  HostQueue &queue_;
  StudioBoard &board_;
  std::string page_;
  std::string token_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace tools
