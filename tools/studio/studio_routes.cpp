/*
 * Turns a parsed HTTP request into an answer and does no network work itself. StudioRoutes::answer
 * puts each request through admitted first, then picks a handler by method and path: reads are
 * built from the board, while the calls in kActions need the editor's key and go through the host
 * queue. The free helpers decode query text, bodies and version numbers for the handlers. The port
 * must be set before requests come, because the Host check compares against it.
 */
#include "tools/studio/studio_routes.h"

#include <algorithm>
#include <chrono>

#include "tools/studio/studio_token.h"

namespace tools {

namespace {

using nlohmann::json;

constexpr const char *kLoopback = "127.0.0.1";
// How long a request waits for the host thread to start it.
constexpr std::chrono::seconds kPatience{30};
// How long a page's wait for a change lasts before it asks again.
constexpr std::chrono::seconds kLongPoll{20};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes the query's escapes: a plus becomes a space, and %2F becomes 2 * 16 + 15 = 47, a slash. A
// percent sign without two hex digits after it is kept as it stands, so "50%" and "%zz" come
// through unchanged.
std::string decoded(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() + 0 && hexDigit(text[i + 1]) >= 0 &&
               hexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The JSON object a POST carries, or false after refusing the request.
bool readBody(const StudioHttpRequest &req, StudioHttpAnswer &refused, json &body) {
  if (req.body.size() > StudioRoutes::kMostBody) {
    refused = StudioHttpAnswer::refusal(413, "the request is too large");
    return false;
  }
  // A POST without a body counts as an empty object, so a claim or a quit finds its member absent
  // and takes the default.
  if (req.body.empty()) {
    body = json::object();
    return true;
  }
  try {
    body = json::parse(req.body);
  } catch (const json::exception &) {
    refused = StudioHttpAnswer::refusal(400, "the request's body is not JSON");
    return false;
  }
  // json::value, which a claim and a quit call on the result, throws on anything but an object, so
  // an array or a bare number has to stop here.
  if (!body.is_object()) {
    refused = StudioHttpAnswer::refusal(400, "the request's body is not a JSON object");
    return false;
  }
  return true;
}

// A version as the query gives it; false when it is none.
bool versionOf(const std::string &text, unsigned long long &version) {
  // At most nineteen digits reach stoull; the largest such number, 9999999999999999999, still fits
  // 64 bits, so the call cannot throw. Signs and leading spaces, which stoull would accept, are
  // refused as well.
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  version = std::stoull(text);
  return true;
}

// Paths are compared whole and for POST alone. A new action needs a row here, or its path ends in
// answer()'s 404.
const std::pair<const char *, StudioCall> kActions[] = {
    {"/api/panel/open", StudioCall::OpenPanel},
    {"/api/panel/act", StudioCall::Act},
    {"/api/file", StudioCall::File},
    {"/api/save", StudioCall::Save},
    {"/api/reload", StudioCall::Reload},
    {"/api/quit", StudioCall::Quit},
    {"/api/undo", StudioCall::Undo},
    {"/api/redo", StudioCall::Redo},
};

}  // namespace

// The lookup is exact, so a name with a capital finds nothing. An absent header and an empty one
// both give an empty string; where the difference matters, as for Origin in admitted,
// headers.count is asked first.
std::string StudioHttpRequest::header(const std::string &lowerName) const {
  auto it = headers.find(lowerName);
  return it == headers.end() ? "" : it->second;
}

// The path is kept as sent, without decoding. From "/x?a=1&a=2&b" the query gets a as "1", since
// the first of a repeated key wins, and b as an empty string.
void StudioHttpRequest::setTarget(const std::string &target) {
  size_t mark = target.find('?');
  path = target.substr(0, mark);
  if (mark == std::string::npos) return;
  std::string rest = target.substr(mark + 1);
  size_t start = 0;
  // The last pair ends at rest.size(), so start then becomes one more than that and the loop
  // stops. An empty pair, as in "a=1&&b=2", has an empty key and is skipped.
  while (start <= rest.size()) {
    size_t end = rest.find('&', start);
    if (end == std::string::npos) end = rest.size();
    std::string pair = rest.substr(start, end - start);
    size_t equals = pair.find('=');
    std::string key = decoded(pair.substr(0, equals));
    if (!key.empty() && !query.count(key)) {
      query[key] = equals == std::string::npos ? "" : decoded(pair.substr(equals + 1));
    }
    start = end + 1;
  }
}

StudioHttpAnswer StudioHttpAnswer::json(int status, const nlohmann::json &body) {
  StudioHttpAnswer answer;
  answer.status = status;
  // A strict dump throws on text that is not valid UTF-8; with replace such bytes become the
  // replacement character and the answer still goes out.
  answer.body = std::make_shared<const std::string>(
      body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return answer;
}

StudioHttpAnswer StudioHttpAnswer::refusal(int status, const std::string &why) {
  return json(status, {{"error", why}});
}

// Must cover each request whose handler can block, since the server picks the thread by it: on the
// network thread, a blocked handler would hold up the other connections. It is asked before
// admission, so a POST that will be refused counts too.
bool StudioRoutes::waits(const StudioHttpRequest &request) {
  return request.method == "POST" || request.path == "/api/wait";
}

// The checks run in the order Host, Origin, token, content type, and the first to fail fills
// refused. The board is touched only after all of them have passed.
bool StudioRoutes::admitted(const StudioHttpRequest &req, StudioHttpAnswer &refused) {
  const std::string here = std::to_string(port_);
  const std::string host = req.header("host");
  if (host != std::string(kLoopback) + ":" + here && host != "localhost:" + here) {
    refused = StudioHttpAnswer::refusal(403, "this server answers only to its own address");
    return false;
  }
  if (req.headers.count("origin") && req.header("origin") != "http://" + host) {
    refused = StudioHttpAnswer::refusal(403, "requests from other pages are refused");
    return false;
  }
  // Only the page itself takes its token from the address, as a browser opening a link cannot add
  // a header; for other requests the header alone counts.
  bool page = req.method == "GET" && req.path == "/";
  auto token = req.query.find("token");
  std::string given =
      page ? (token == req.query.end() ? "" : token->second) : req.header("x-vestrow-token");
  if (!sameSecret(given, token_)) {
    if (page) {
      refused.status = 403;
      refused.contentType = "text/plain; charset=utf-8";
      refused.body = std::make_shared<const std::string>(
          "This address needs the studio's token: open the address vestrow-host studio "
          "printed.\n");
    } else {
      refused = StudioHttpAnswer::refusal(403, "the request lacks the studio's token");
    }
    return false;
  }
  // A prefix match, so "application/json; charset=utf-8" passes. A plain HTML form cannot send
  // this type.
  if (req.method == "POST" && req.header("content-type").rfind("application/json", 0) != 0) {
    refused = StudioHttpAnswer::refusal(415, "requests carry JSON");
    return false;
  }
  // A page that edits keeps its claim with every request it makes.
  if (req.headers.count("x-vestrow-editor")) board_.isEditor(req.header("x-vestrow-editor"));
  return true;
}

StudioHttpAnswer StudioRoutes::answer(const StudioHttpRequest &req) {
  StudioHttpAnswer refused;
  if (!admitted(req, refused)) return refused;
  if (req.method == "GET") {
    if (req.path == "/") {
      StudioHttpAnswer page;
      page.contentType = "text/html; charset=utf-8";
      page.body = std::make_shared<const std::string>(page_);
      page.headers.emplace_back("Content-Security-Policy", "frame-ancestors 'none'");
      return page;
    }
    if (req.path == "/api/state") return state(req);
    if (req.path == "/api/wait") return wait(req);
    if (req.path == "/api/model") return model(req);
    if (req.path == "/api/panel/picture") return picture(req);
  } else if (req.method == "POST") {
    if (req.path == "/api/claim") return claim(req);
    if (req.path == "/api/release") {
      board_.release(req.header("x-vestrow-editor"));
      return StudioHttpAnswer::json(200, {{"role", board_.roleOf("")}});
    }
    for (const auto &[path, call] : kActions) {
      if (req.path == path) return action(req, call);
    }
  }
  return StudioHttpAnswer::refusal(404, "no such page");
}

StudioHttpAnswer StudioRoutes::state(const StudioHttpRequest &req) {
  // One view supplies the state, version, closed and disk together, while the role depends on who
  // asks and is looked up apart. The names set below replace any of the same name in the board's
  // state.
  StudioBoard::View view = board_.view();
  json state = view.state;
  state["version"] = view.version;
  state["role"] = board_.roleOf(req.header("x-vestrow-editor"));
  state["closed"] = view.closed;
  state["disk"] = view.disk;
  return StudioHttpAnswer::json(200, state);
}

StudioHttpAnswer StudioRoutes::wait(const StudioHttpRequest &req) {
  auto since = req.query.find("since");
  unsigned long long version = 0;
  if (since == req.query.end() || !versionOf(since->second, version)) {
    return StudioHttpAnswer::refusal(400, "wait needs since=VERSION");
  }
  if (!board_.waitForChange(version, kLongPoll)) {
    return StudioHttpAnswer::refusal(429, "too many pages are waiting");
  }
  // The state is read afresh after the wait, so its version may already be past the change that
  // ended it.
  return state(req);
}

StudioHttpAnswer StudioRoutes::model(const StudioHttpRequest &req) {
  unsigned long long since = 0;
  auto given = req.query.find("since");
  if (given != req.query.end() && !versionOf(given->second, since)) {
    return StudioHttpAnswer::refusal(400, "since=VERSION is a model version");
  }
  std::shared_ptr<const StudioModel> model = board_.view().model;
  if (!model) return StudioHttpAnswer::refusal(503, "the scene is still being evaluated");
  StudioHttpAnswer answer;
  answer.contentType = "application/octet-stream";
  // answerFor takes an unsigned, and a plain cast would wrap 4294967296 to 0, so a larger since is
  // clamped to the highest value. A request without since asks with 0.
  answer.pieces = model->answerFor(static_cast<unsigned>(std::min<unsigned long long>(since, ~0u)));
  return answer;
}

StudioHttpAnswer StudioRoutes::picture(const StudioHttpRequest &req) {
  unsigned long long version = 0;
  auto given = req.query.find("version");
  // Too large a version is refused, not clamped as in model(), because the cast below must name
  // the very picture asked for: 4294967297 would otherwise become 1.
  if (given == req.query.end() || !versionOf(given->second, version) || version > ~0u) {
    return StudioHttpAnswer::refusal(400, "picture needs version=VERSION, the panel's");
  }
  std::shared_ptr<const std::string> png = board_.picture(static_cast<unsigned>(version));
  if (!png) return StudioHttpAnswer::refusal(404, "the panel shows no picture of that version");
  StudioHttpAnswer answer;
  answer.contentType = "image/png";
  answer.body = std::move(png);
  return answer;
}

StudioHttpAnswer StudioRoutes::claim(const StudioHttpRequest &req) {
  StudioHttpAnswer refused;
  json body;
  if (!readBody(req, refused, body)) return refused;
  std::string held = req.header("x-vestrow-editor");
  // A page that already holds editing gets its own key back, so claiming twice neither changes the
  // key nor makes the page a watcher.
  if (!held.empty() && board_.roleOf(held) == "editor") {
    return StudioHttpAnswer::json(200, {{"role", "editor"}, {"editor", held}});
  }
  // Whoever holds the token may take editing over from a page that still
  // holds it (a tab closed a moment ago), once the person has said so.
  bool takeOver = body.value("takeOver", json()) == true;
  // Only a JSON true takes over; a missing member, 1 or "true" leads to the ordinary claim. An
  // empty key means editing was not granted, which is still a 200, with the watcher role.
  std::string key = takeOver ? board_.takeOver() : board_.claim();
  if (key.empty()) return StudioHttpAnswer::json(200, {{"role", "watcher"}});
  return StudioHttpAnswer::json(200, {{"role", "editor"}, {"editor", key}});
}

StudioHttpAnswer StudioRoutes::action(const StudioHttpRequest &req, StudioCall call) {
  // Comes before the body is read, so a watcher gets this 403 whatever it sent.
  if (!board_.isEditor(req.header("x-vestrow-editor"))) {
    return StudioHttpAnswer::refusal(403, "another page edits this scene; this one watches");
  }
  StudioHttpAnswer refused;
  json body;
  if (!readBody(req, refused, body)) return refused;
  // A page's quit says only whether unsaved changes may go; an interrupt's
  // comes from the signal thread alone.
  if (call == StudioCall::Quit) body = {{"discard", body.value("discard", json()) == true}};
  // The body is moved into the call and must not be used afterwards. For a quit it holds nothing
  // but discard, whatever else the page sent.
  StudioReply reply = queue_.call({call, std::move(body)}, kPatience);
  return StudioHttpAnswer::json(reply.status, reply.body);
}

}  // namespace tools
