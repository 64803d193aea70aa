// What the studio answers before anything reaches the host thread: a target's
// query as the page writes it, the checks every request passes (its Host, its
// Origin, its token, JSON for a POST), and editing passed on by a takeover and
// given up by a release.
#include <gtest/gtest.h>

#ifdef VESTROW_HAVE_STUDIO
#include <string>

#include "tools/studio/studio_routes.h"

namespace {

using tools::HostQueue;
using tools::StudioBoard;
using tools::StudioHttpRequest;
using tools::StudioRoutes;

// The tests call StudioRoutes::answer directly, with no socket and no thread taking from the
// queue, so a status comes from the routes themselves. Requests start out well formed from get and
// post, and a test then spoils one thing in a copy. The board holds who edits; the ids that claims
// return are sent back as a header by later posts.
const std::string kToken(48, 'a');

StudioHttpRequest get(const std::string &target) {
  StudioHttpRequest request;
  request.method = "GET";
  request.setTarget(target);
  request.headers = {{"host", "127.0.0.1:4000"}, {"x-vestrow-token", kToken}};
  return request;
}

// Built on get, so it carries the same Host and token. The editor header is left out when no id is
// given, which makes the sender a page that does not edit; the body is the smallest JSON object.
StudioHttpRequest post(const std::string &path, const std::string &editor = "") {
  StudioHttpRequest request = get(path);
  request.method = "POST";
  request.headers["content-type"] = "application/json";
  if (!editor.empty()) request.headers["x-vestrow-editor"] = editor;
  request.body = "{}";
  return request;
}

nlohmann::json bodyOf(const tools::StudioHttpAnswer &answer) {
  return nlohmann::json::parse(*answer.body);
}

TEST(StudioRoutes, ATargetsQueryIsDecodedAndItsFirstValueKept) {
  StudioHttpRequest request;
  // Both %20 and + become a space, the first since (12) wins over the later 99, %zz stays as
  // written because zz is no hex, and flag without an equals sign is kept with an empty value.
  request.setTarget("/api/wait?since=12&x=a%20b+c&since=99&odd=%zz&flag");
  EXPECT_EQ(request.path, "/api/wait");
  EXPECT_EQ(request.query.at("since"), "12");
  EXPECT_EQ(request.query.at("x"), "a b c");
  EXPECT_EQ(request.query.at("odd"), "%zz");
  EXPECT_EQ(request.query.at("flag"), "");
  request = StudioHttpRequest();
  request.setTarget("/");
  EXPECT_EQ(request.path, "/");
  EXPECT_TRUE(request.query.empty());
}

TEST(StudioRoutes, EveryRequestIsCheckedBeforeItIsAnswered) {
  HostQueue queue;
  StudioBoard board;
  StudioRoutes routes(queue, board, "<p>page</p>", kToken);
  // The Host and Origin checks compare against this port, so it is set before the first answer;
  // 4001 in a Host is then refused.
  routes.setPort(4000);
  struct Case {
    const char *what;
    StudioHttpRequest request;
    int status;
  };
  StudioHttpRequest otherHost = get("/api/state");
  otherHost.headers["host"] = "evil.example:4000";
  StudioHttpRequest otherPort = get("/api/state");
  otherPort.headers["host"] = "127.0.0.1:4001";
  StudioHttpRequest otherOrigin = get("/api/state");
  otherOrigin.headers["origin"] = "http://evil.example";
  StudioHttpRequest ownOrigin = get("/api/state");
  ownOrigin.headers["origin"] = "http://127.0.0.1:4000";
  StudioHttpRequest noToken = get("/api/state");
  noToken.headers.erase("x-vestrow-token");
  StudioHttpRequest shortToken = get("/api/state");
  shortToken.headers["x-vestrow-token"] = kToken.substr(1);
  StudioHttpRequest text = post("/api/claim");
  text.headers["content-type"] = "text/plain";
  StudioHttpRequest notJson = post("/api/claim");
  notJson.body = "{";
  StudioHttpRequest big = post("/api/claim");
  // The wrapping adds 9 characters to kMostBody, so the body is just over the limit while still
  // being sound JSON: the size alone must give 413, not 400.
  big.body = "{\"x\": \"" + std::string(StudioRoutes::kMostBody, 'x') + "\"}";
  StudioHttpRequest wrongMethod = get("/api/state");
  wrongMethod.method = "DELETE";
  // The page itself takes its token from the query, so the header that get adds is not enough for
  // it, while the api paths read the header. Each spoiled request is otherwise sound, so its
  // status points at one check: the text/plain post, for one, still has a body that parses.
  Case cases[] = {
      {"the page with its token", get("/?token=" + kToken), 200},
      {"the page without", get("/"), 403},
      {"the page with the header alone", get("/"), 403},
      {"another host", otherHost, 403},
      {"another port", otherPort, 403},
      {"another origin", otherOrigin, 403},
      {"its own origin", ownOrigin, 200},
      {"no token", noToken, 403},
      {"a token cut short", shortToken, 403},
      {"a POST that is no JSON by its type", text, 415},
      {"a POST that does not read", notJson, 400},
      {"a POST too large", big, 413},
      {"an action from a page that does not edit", post("/api/save"), 403},
      {"an unknown path", get("/api/nothing"), 404},
      {"an unknown method", wrongMethod, 404},
      {"a wait without its version", get("/api/wait?since=soon"), 400},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(routes.answer(c.request).status, c.status) << c.what;
  }
  EXPECT_EQ(routes.answer(get("/?token=" + kToken)).contentType, "text/html; charset=utf-8");
  // Judged from the request alone, without a board or queue: a save counts as waiting even here,
  // where no editor is named.
  EXPECT_FALSE(StudioRoutes::waits(get("/api/state")));
  EXPECT_TRUE(StudioRoutes::waits(get("/api/wait?since=1")));
  EXPECT_TRUE(StudioRoutes::waits(post("/api/save")));
}

TEST(StudioRoutes, EditingIsTakenOverAtOnceAndLeftByARelease) {
  HostQueue queue;
  StudioBoard board;
  StudioRoutes routes(queue, board, "", kToken);
  routes.setPort(4000);
  // On a fresh board the first claim gets editing and an id; the second, without takeOver, finds
  // it held and only watches.
  std::string first = bodyOf(routes.answer(post("/api/claim"))).at("editor");
  EXPECT_EQ(bodyOf(routes.answer(post("/api/claim"))).at("role"), "watcher");
  StudioHttpRequest takeOver = post("/api/claim");
  takeOver.body = R"({"takeOver": true})";
  // Read before the takeover, since the board's version must rise for waiting pages to learn of
  // the change.
  uint64_t before = board.view().version;
  std::string second = bodyOf(routes.answer(takeOver)).at("editor");
  EXPECT_NE(second, first);
  EXPECT_GT(board.view().version, before) << "the page that edited is told";
  EXPECT_EQ(board.roleOf(first), "watcher");
  // The old id is refused as soon as the takeover is answered, so two pages cannot both save.
  EXPECT_EQ(routes.answer(post("/api/save", first)).status, 403);
  // A release by a page that does not edit changes nothing; the editor's frees editing.
  routes.answer(post("/api/release", first));
  EXPECT_EQ(board.roleOf(second), "editor");
  EXPECT_EQ(bodyOf(routes.answer(post("/api/release", second))).at("role"), "free");
  // A plain claim, which made a watcher above, now gets editing because the release left it free.
  EXPECT_EQ(bodyOf(routes.answer(post("/api/claim"))).at("role"), "editor");
}

}  // namespace
#endif
