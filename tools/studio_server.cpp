/*
 * Serves the studio's page and a JSON API over HTTP on the loopback address. One check of Host,
 * Origin and token comes before the routes; reads are then answered from the board, while an
 * editor's actions go through the host queue and wait for its reply. The constructor sets the
 * limits and routes, bind() fixes the port that the checks and address() rely on, and start() then
 * listens on a thread of its own until stop() joins it.
 */
#include "tools/studio_server.h"

#include <httplib.h>

#include <chrono>

#include "tools/commands.h"
#include "tools/studio_token.h"

namespace tools {

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

constexpr const char *kLoopback = "127.0.0.1";
// Handler threads: enough for the page, a watcher and their long polls; a
// flood of connections waits for them in the pool's queue.
constexpr size_t kHandlerThreads = 24;
// How long a request waits for the host thread to start it.
constexpr std::chrono::seconds kPatience{30};
// How long a page's wait for a change lasts before it asks again.
constexpr std::chrono::seconds kLongPoll{20};

void send(Response &res, int status, const json &body) {
  res.status = status;
  // By default dump() throws on a string that is not valid UTF-8; with the replace handler such
  // text still yields a reply, with U+FFFD in place of the bad bytes.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void refuse(Response &res, int status, const std::string &why) {
  send(res, status, {{"error", why}});
}

std::string header(const Request &req, const char *name) {
  return req.has_header(name) ? req.get_header_value(name) : "";
}

// The JSON object a POST carries, or nothing after refusing the request.
bool readBody(const Request &req, Response &res, json &body) {
  if (req.body.empty()) {
    body = json::object();
    return true;
  }
  try {
    body = json::parse(req.body);
  } catch (const json::exception &) {
    refuse(res, 400, "the request's body is not JSON");
    return false;
  }
  // parse() takes any JSON value, so a body such as 7 or [1] gets this far and is refused before
  // it reaches the queue.
  if (!body.is_object()) {
    refuse(res, 400, "the request's body is not a JSON object");
    return false;
  }
  return true;
}

}  // namespace

StudioServer::StudioServer(HostQueue &queue, StudioBoard &board, std::string page,
                           std::string token)
    : queue_(queue),
      board_(board),
      page_(std::move(page)),
      token_(std::move(token)),
      server_(std::make_unique<httplib::Server>()) {
  // The server takes ownership of the pool. A long poll holds its thread for up to kLongPoll, and
  // so does an action waiting on the host thread, so the pool needs more threads than there are
  // waiting requests.
  server_->new_task_queue = [] { return new httplib::ThreadPool(kHandlerThreads); };
  server_->set_payload_max_length(kMostBody);
  server_->set_keep_alive_max_count(100);
  server_->set_keep_alive_timeout(2);
  server_->set_read_timeout(5);
  server_->set_write_timeout(10);
  // The page's own address carries the token: no-referrer keeps the browser from passing it on in
  // a Referer header, and no-store keeps replies out of caches.
  server_->set_default_headers({{"Cache-Control", "no-store"},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"}});
  addRoutes();
}

StudioServer::~StudioServer() {
  stop();
}

int StudioServer::bind(int port) {
  if (port == 0) {
    port_ = server_->bind_to_any_port(kLoopback);
    if (port_ <= 0) throw CommandError("cannot listen on 127.0.0.1 on any port");
  } else {
    if (!server_->bind_to_port(kLoopback, port)) {
      throw CommandError("cannot listen on 127.0.0.1:" + std::to_string(port) +
                         " (is it in use? --port 0 lets the system choose)");
    }
    port_ = port;
  }
  return port_;
}

void StudioServer::start() {
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

// Does nothing when the thread was not started or is already joined, so the destructor may follow
// an explicit stop(). The join waits for running handlers, long polls included, so this must not
// be called from a handler.
void StudioServer::stop() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

std::string StudioServer::address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

void StudioServer::addRoutes() {
  // Every request passes here first: its Host, its Origin, its token.
  server_->set_pre_routing_handler([this](const Request &req, Response &res) {
    using Outcome = httplib::Server::HandlerResponse;
    const std::string here = std::to_string(port_);
    const std::string host = header(req, "Host");
    if (host != std::string(kLoopback) + ":" + here && host != "localhost:" + here) {
      refuse(res, 403, "this server answers only to its own address");
      return Outcome::Handled;
    }
    // Browsers leave Origin out when a person opens an address, so its absence is accepted; when
    // present it must match the Host used, so a localhost page cannot call 127.0.0.1.
    if (req.has_header("Origin")) {
      const std::string origin = header(req, "Origin");
      if (origin != "http://" + host) {
        refuse(res, 403, "requests from other pages are refused");
        return Outcome::Handled;
      }
    }
    // Opening an address cannot add a custom header, so the page alone takes its token from the
    // query; the other requests send it as a header.
    bool page = req.method == "GET" && req.path == "/";
    std::string given = page ? req.get_param_value("token") : header(req, "X-Vestrow-Token");
    if (!sameSecret(given, token_)) {
      if (page) {
        res.status = 403;
        res.set_content(
            "This address needs the studio's token: open the address vestrow-host studio "
            "printed.\n",
            "text/plain; charset=utf-8");
      } else {
        refuse(res, 403, "the request lacks the studio's token");
      }
      return Outcome::Handled;
    }
    // rfind from position 0 is a prefix test, so "application/json; charset=utf-8" passes. A plain
    // HTML form cannot send this type.
    if (req.method == "POST" && header(req, "Content-Type").rfind("application/json", 0) != 0) {
      refuse(res, 415, "requests carry JSON");
      return Outcome::Handled;
    }
    // A page that edits keeps its claim with every request it makes.
    if (req.has_header("X-Vestrow-Editor")) board_.isEditor(header(req, "X-Vestrow-Editor"));
    return Outcome::Unhandled;
  });
  server_->set_error_handler([](const Request &, Response &res) {
    // Refusals made above already have a body and keep it; this fills in replies without one, such
    // as the 404 for an unknown path.
    if (res.body.empty()) {
      refuse(res, res.status, res.status == 404 ? "no such page" : "refused");
    }
  });
  server_->set_exception_handler([](const Request &, Response &res, std::exception_ptr) {
    refuse(res, 500, "the request failed");
  });

  server_->Get("/", [this](const Request &, Response &res) {
    res.set_header("Content-Security-Policy", "frame-ancestors 'none'");
    res.set_content(page_, "text/html; charset=utf-8");
  });
  // State, version and closed come from a single view() and so belong together; the role depends
  // on the asking page. The routes capture this lambda by copy because they run after addRoutes()
  // has returned.
  auto stateOf = [this](const Request &req) {
    StudioBoard::View view = board_.view();
    json state = view.state;
    state["version"] = view.version;
    state["role"] = board_.roleOf(header(req, "X-Vestrow-Editor"));
    state["closed"] = view.closed;
    return state;
  };
  server_->Get("/api/state",
               [stateOf](const Request &req, Response &res) { send(res, 200, stateOf(req)); });
  server_->Get("/api/wait", [this, stateOf](const Request &req, Response &res) {
    uint64_t since = 0;
    try {
      size_t used = 0;
      std::string text = req.get_param_value("since");
      since = std::stoull(text, &used);
      // stoull stops at the first character it cannot use: "12abc" gives 12 with used at 2 of 5,
      // and is refused. Empty and too large numbers throw by themselves.
      if (used != text.size()) throw std::invalid_argument(text);
    } catch (const std::exception &) {
      refuse(res, 400, "wait needs since=VERSION");
      return;
    }
    if (!board_.waitForChange(since, kLongPoll)) {
      refuse(res, 429, "too many pages are waiting");
      return;
    }
    send(res, 200, stateOf(req));
  });
  server_->Get("/api/model", [this](const Request &, Response &res) {
    // The shared pointer keeps this model's text alive while it is copied into the reply, even if
    // the board takes a new one meanwhile.
    std::shared_ptr<const std::string> model = board_.view().model;
    if (!model) {
      refuse(res, 503, "the scene is still being evaluated");
      return;
    }
    res.set_content(*model, "application/json");
  });
  server_->Post("/api/claim", [this](const Request &req, Response &res) {
    std::string held = header(req, "X-Vestrow-Editor");
    // A page that already edits gets its own key back; going on to claim() could answer it as a
    // watcher.
    if (!held.empty() && board_.roleOf(held) == "editor") {
      send(res, 200, {{"role", "editor"}, {"editor", held}});
      return;
    }
    std::string key = board_.claim();
    if (key.empty()) {
      send(res, 200, {{"role", "watcher"}});
    } else {
      send(res, 200, {{"role", "editor"}, {"editor", key}});
    }
  });
  const std::pair<const char *, StudioCall> actions[] = {
      {"/api/panel/open", StudioCall::OpenPanel},
      {"/api/panel/act", StudioCall::Act},
      {"/api/file", StudioCall::File},
      {"/api/save", StudioCall::Save},
      {"/api/quit", StudioCall::Quit},
  };
  for (const auto &[path, call] : actions) {
    // A C++17 lambda cannot capture a structured binding, hence the plain copy.
    StudioCall what = call;
    server_->Post(path, [this, what](const Request &req, Response &res) {
      // The check before routing also calls isEditor() but ignores the answer; this is where a
      // watcher is turned away, before its body is read.
      if (!board_.isEditor(header(req, "X-Vestrow-Editor"))) {
        refuse(res, 403, "another page edits this scene; this one watches");
        return;
      }
      json body;
      if (!readBody(req, res, body)) return;
      StudioReply reply = queue_.call({what, std::move(body)}, kPatience);
      send(res, reply.status, reply.body);
    });
  }
}

}  // namespace tools
