#include "tools/studio/studio_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>

#include "tools/commands.h"
#include "tools/studio/studio_token.h"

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
  if (req.body.size() > StudioServer::kMostBody) {
    refuse(res, 413, "the request is too large");
    return false;
  }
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
  server_->new_task_queue = [] { return new httplib::ThreadPool(kHandlerThreads); };
  // Bodies past kMostBody are read and refused with a 413, so that the client
  // sees the answer; past kMostRead the connection is dropped unread.
  server_->set_payload_max_length(kMostRead);
  server_->set_keep_alive_max_count(100);
  server_->set_keep_alive_timeout(2);
  server_->set_read_timeout(5);
  server_->set_write_timeout(10);
  server_->set_default_headers({{"Cache-Control", "no-store"},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"}});
  addRoutes();
}

StudioServer::~StudioServer() {
  stop();
}

int StudioServer::bind(int port) {
  // The library listens with a backlog of 5, which drops connections under a
  // burst (a page's first requests and a watcher's); its socket is taken as
  // it is made and given the system's backlog once bound.
  int listening = -1;
  server_->set_socket_options([&listening](socket_t sock) {
    httplib::default_socket_options(sock);
    listening = sock;
  });
  struct Backlog {
    int &sock;
    ~Backlog() {
      if (sock >= 0) ::listen(sock, SOMAXCONN);
    }
  } backlog{listening};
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

void StudioServer::stop() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

std::string StudioServer::address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

bool StudioServer::admitted(const Request &req, Response &res) {
  const std::string here = std::to_string(port_);
  const std::string host = header(req, "Host");
  if (host != std::string(kLoopback) + ":" + here && host != "localhost:" + here) {
    refuse(res, 403, "this server answers only to its own address");
    return false;
  }
  if (req.has_header("Origin") && header(req, "Origin") != "http://" + host) {
    refuse(res, 403, "requests from other pages are refused");
    return false;
  }
  bool page = req.method == "GET" && req.path == "/";
  std::string given = page ? req.get_param_value("token") : header(req, "X-Vestrow-Token");
  if (!sameSecret(given, token_)) {
    if (page) {
      res.status = 403;
      res.set_content(
          "This address needs the studio's token: open the address vestrow-host studio printed.\n",
          "text/plain; charset=utf-8");
    } else {
      refuse(res, 403, "the request lacks the studio's token");
    }
    return false;
  }
  if (req.method == "POST" && header(req, "Content-Type").rfind("application/json", 0) != 0) {
    refuse(res, 415, "requests carry JSON");
    return false;
  }
  // A page that edits keeps its claim with every request it makes.
  if (req.has_header("X-Vestrow-Editor")) board_.isEditor(header(req, "X-Vestrow-Editor"));
  return true;
}

void StudioServer::addRoutes() {
  // Every request is admitted first: its Host, its Origin, its token. A POST
  // is admitted by its handler, once its body has been read: a refusal then
  // leaves no unread bytes behind, which would reset the connection under
  // the answer.
  server_->set_pre_routing_handler([this](const Request &req, Response &res) {
    using Outcome = httplib::Server::HandlerResponse;
    if (req.method == "POST" || admitted(req, res)) return Outcome::Unhandled;
    return Outcome::Handled;
  });
  server_->set_error_handler([](const Request &, Response &res) {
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
      std::string text = req.get_param_value("since");
      if (text.empty() || text.size() > 19 ||
          text.find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument(text);
      }
      since = std::stoull(text);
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
    std::shared_ptr<const std::string> model = board_.view().model;
    if (!model) {
      refuse(res, 503, "the scene is still being evaluated");
      return;
    }
    res.set_content(*model, "application/json");
  });
  server_->Post("/api/claim", [this](const Request &req, Response &res) {
    if (!admitted(req, res)) return;
    std::string held = header(req, "X-Vestrow-Editor");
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
    StudioCall what = call;
    server_->Post(path, [this, what](const Request &req, Response &res) {
      if (!admitted(req, res)) return;
      if (!board_.isEditor(header(req, "X-Vestrow-Editor"))) {
        refuse(res, 403, "another page edits this scene; this one watches");
        return;
      }
      json body;
      if (!readBody(req, res, body)) return;
      // A page's quit says only whether unsaved changes may go; an interrupt's
      // comes from the signal thread alone.
      if (what == StudioCall::Quit) body = {{"discard", body.value("discard", json()) == true}};
      StudioReply reply = queue_.call({what, std::move(body)}, kPatience);
      send(res, reply.status, reply.body);
    });
  }
}

}  // namespace tools
