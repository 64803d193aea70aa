// Which connections the studio keeps under a flood: a new one makes room by
// closing the oldest that is waiting or reading, never one being answered;
// kept-alive idle ones go once many are open; a closed one is forgotten.
#include <gtest/gtest.h>

#ifdef VESTROW_HAVE_STUDIO
#include <algorithm>

#include "tools/studio/studio_gate.h"

namespace {

using tools::ConnectionGate;
using Phase = ConnectionGate::Phase;

ConnectionGate::Limits limits(size_t perPeer, size_t total, size_t calm) {
  ConnectionGate::Limits l;
  l.perPeer = perPeer;
  l.total = total;
  l.calm = calm;
  return l;
}

bool closes(const ConnectionGate::Arrival &arrival, ConnectionGate::Id id) {
  return std::find(arrival.close.begin(), arrival.close.end(), id) != arrival.close.end();
}

TEST(ConnectionGate, ANewConnectionPastAPeersCapClosesItsOldestSlowOne) {
  ConnectionGate gate(limits(3, 100, 100));
  ConnectionGate::Id first = gate.arrive("127.0.0.1").id;
  ConnectionGate::Id second = gate.arrive("127.0.0.1").id;
  ConnectionGate::Id third = gate.arrive("127.0.0.1").id;
  gate.enter(first, Phase::Reading);  // a slow one, reading since after the others came
  ConnectionGate::Arrival fourth = gate.arrive("127.0.0.1");
  ASSERT_TRUE(fourth.admitted);
  EXPECT_EQ(fourth.close, std::vector<ConnectionGate::Id>{second});
  // Another peer is not held to this one's cap.
  EXPECT_TRUE(gate.arrive("10.0.0.2").close.empty());
  EXPECT_EQ(gate.open(), 4u);
  (void)third;
}

TEST(ConnectionGate, ConnectionsBeingAnsweredAreNeverClosedAndRefuseTheNewOneWhenAllAre) {
  ConnectionGate gate(limits(2, 100, 100));
  ConnectionGate::Id a = gate.arrive("p").id;
  ConnectionGate::Id b = gate.arrive("p").id;
  gate.enter(a, Phase::Answering);
  gate.enter(b, Phase::Answering);
  ConnectionGate::Arrival refused = gate.arrive("p");
  EXPECT_FALSE(refused.admitted);
  EXPECT_TRUE(refused.close.empty());
  gate.leave(b);
  EXPECT_TRUE(gate.arrive("p").admitted);
}

TEST(ConnectionGate, TheTotalCapClosesTheOldestOfAnyPeer) {
  ConnectionGate gate(limits(10, 2, 100));
  ConnectionGate::Id a = gate.arrive("p").id;
  gate.arrive("q");
  ConnectionGate::Arrival third = gate.arrive("r");
  EXPECT_TRUE(third.admitted);
  EXPECT_TRUE(closes(third, a));
  EXPECT_EQ(gate.open(), 2u);
}

TEST(ConnectionGate, UnderPressureIdleKeptAliveConnectionsGoButFreshOnesStay) {
  ConnectionGate gate(limits(100, 100, 3));
  ConnectionGate::Id idle = gate.arrive("p").id;
  ConnectionGate::Id fresh = gate.arrive("p").id;
  ConnectionGate::Id reading = gate.arrive("p").id;
  gate.enter(idle, Phase::KeptAlive);
  gate.enter(reading, Phase::Reading);
  ASSERT_TRUE(gate.underPressure());
  ConnectionGate::Arrival next = gate.arrive("p");
  EXPECT_EQ(next.close, std::vector<ConnectionGate::Id>{idle});
  EXPECT_FALSE(closes(next, fresh));
  // Below the mark a kept-alive connection stays.
  ConnectionGate calm(limits(100, 100, 3));
  ConnectionGate::Id kept = calm.arrive("p").id;
  calm.enter(kept, Phase::KeptAlive);
  EXPECT_TRUE(calm.arrive("p").close.empty());
}

TEST(ConnectionGate, AFloodOfSlowConnectionsNeverKeepsANewOneOut) {
  ConnectionGate gate(limits(256, 768, 64));
  for (int i = 0; i < 2000; ++i) {
    ConnectionGate::Arrival slow = gate.arrive("127.0.0.1");
    ASSERT_TRUE(slow.admitted);
    gate.enter(slow.id, Phase::Reading);
  }
  EXPECT_EQ(gate.open(), 256u);
  EXPECT_TRUE(gate.arrive("127.0.0.1").admitted);
}

}  // namespace
#endif
