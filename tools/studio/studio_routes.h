// What the studio answers to each request, apart from how requests travel
// (studio_server.h): the page, its reads, its actions. Every request must
// carry the studio's token (the page's address holds it as ?token=; the page
// sends it back in the X-Vestrow-Token header), and a Host or Origin that is
// not this server's own is refused, so that no other page in the browser can
// drive the studio and a DNS rebinding cannot reach it. Actions on the scene
// come only from the page that holds editing (X-Vestrow-Editor); any other
// page watches.
//
// Reads are answered from the board at once; an action waits for the host
// thread (through the host queue) and a wait for a change waits on the board,
// so those two are answered on a worker thread, never the network's.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tools/studio/studio_board.h"
#include "tools/studio/studio_queue.h"

namespace tools {

struct StudioHttpRequest {
  std::string method;
  std::string path;                            // without the query
  std::map<std::string, std::string> query;    // decoded
  std::map<std::string, std::string> headers;  // names in lower case; the first of each
  std::string body;

  std::string header(const std::string &lowerName) const;
  // Splits "PATH?QUERY" into path and decoded query values.
  void setTarget(const std::string &target);
};

struct StudioHttpAnswer {
  int status = 200;
  std::string contentType = "application/json";
  std::shared_ptr<const std::string> body;
  // When there are any, the body is these in order (the model's parts, sent
  // as the board holds them).
  std::vector<std::shared_ptr<const std::string>> pieces;
  std::vector<std::pair<std::string, std::string>> headers;

  static StudioHttpAnswer json(int status, const nlohmann::json &body);
  static StudioHttpAnswer refusal(int status, const std::string &why);
};

class StudioRoutes {
 public:
  // Largest request body taken; larger ones are refused in words up to the
  // server's own limit of what it reads at all.
  static constexpr size_t kMostBody = 64 * 1024;

  StudioRoutes(HostQueue &queue, StudioBoard &board, std::string page, std::string token)
      : queue_(queue), board_(board), page_(std::move(page)), token_(std::move(token)) {}

  void setPort(int port) { port_ = port; }
  // Whether answering `request` may wait (for the host thread or a change).
  static bool waits(const StudioHttpRequest &request);
  StudioHttpAnswer answer(const StudioHttpRequest &request);

 private:
  // Whether the request comes from the studio's own page; else its refusal.
  bool admitted(const StudioHttpRequest &req, StudioHttpAnswer &refused);
  StudioHttpAnswer state(const StudioHttpRequest &req);
  StudioHttpAnswer wait(const StudioHttpRequest &req);
  StudioHttpAnswer model(const StudioHttpRequest &req);
  StudioHttpAnswer picture(const StudioHttpRequest &req);
  StudioHttpAnswer claim(const StudioHttpRequest &req);
  StudioHttpAnswer action(const StudioHttpRequest &req, StudioCall call);

  HostQueue &queue_;
  StudioBoard &board_;
  std::string page_;
  std::string token_;
  int port_ = 0;
};

}  // namespace tools
