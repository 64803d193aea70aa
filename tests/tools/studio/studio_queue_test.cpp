// The studio's road to the host thread: a request given up is never done, one
// started is waited for however long it takes, a full queue turns requests
// away; and the token every request carries.
#include <gtest/gtest.h>

#ifdef VESTROW_HAVE_STUDIO
#include <thread>

#include "tools/studio/studio_queue.h"
#include "tools/studio/studio_token.h"

namespace {

using namespace std::chrono_literals;
using tools::HostQueue;
using tools::StudioCall;
using tools::StudioReply;
using tools::StudioRequest;

// Each test plays one or both sides of a HostQueue: call waits for a reply, post only leaves a
// request, and take hands the next one to whoever acts as host. The number in a request's body
// tells afterwards which one came through.
StudioRequest save(int n) {
  return {StudioCall::Save, {{"n", n}}};
}

TEST(StudioQueue, ARequestGivenUpIsNeverDone) {
  HostQueue queue;
  StudioReply late = queue.call(save(1), 20ms);
  EXPECT_EQ(late.status, 503);
  std::thread poster([&] { queue.post(save(2)); });
  // The take may run before the poster has posted, so it must wait; request 1 was given up after
  // 20 ms, so request 2 comes first.
  std::shared_ptr<HostQueue::Pending> next = queue.take();
  poster.join();
  EXPECT_EQ(next->request().body.at("n"), 2);
  EXPECT_EQ(queue.waiting(), 0u);
}

TEST(StudioQueue, ARequestStartedIsWaitedForPastThePatience) {
  HostQueue queue;
  std::thread host([&] {
    std::shared_ptr<HostQueue::Pending> pending = queue.take();
    // Twice the caller's 50 ms, so a 200 can only come from waiting past the patience.
    std::this_thread::sleep_for(100ms);
    pending->answer({200, {{"done", pending->request().body.at("n")}}});
  });
  StudioReply reply = queue.call(save(7), 50ms);
  host.join();
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body.at("done"), 7);
}

TEST(StudioQueue, AFullQueueTurnsRequestsAwayAtOnce) {
  HostQueue queue(2);
  EXPECT_TRUE(queue.post(save(1)));
  EXPECT_TRUE(queue.post(save(2)));
  EXPECT_FALSE(queue.post(save(3)));
  EXPECT_EQ(queue.call(save(4), 10s).status, 503);
}

TEST(StudioToken, IsLongRandomHexComparedWhole) {
  std::string a = tools::randomToken(), b = tools::randomToken();
  EXPECT_EQ(a.size(), 48u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  // Asked for 4, it still gives 32 hex digits of 4 bits each.
  EXPECT_GE(tools::randomToken(4).size(), 32u) << "never fewer than 128 bits";
  const struct {
    std::string given;
    bool same;
  } cases[] = {{a, true}, {b, false}, {a.substr(1), false}, {a + "0", false}, {"", false}};
  for (const auto &c : cases) EXPECT_EQ(tools::sameSecret(c.given, a), c.same) << c.given;
}

}  // namespace
#endif
