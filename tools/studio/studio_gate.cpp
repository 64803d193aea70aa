/*
 * Decides which connections to close or refuse as new ones arrive, and keeps the count per peer in
 * step with the table. The caller reports each arrival, phase change and end, and closes the
 * connections that arrive() lists.
 */
#include "tools/studio/studio_gate.h"

namespace tools {

size_t ConnectionGate::countOf(const std::string &peer) const {
  auto it = perPeer_.find(peer);
  return it == perPeer_.end() ? 0 : it->second;
}

bool ConnectionGate::oldestClosable(const std::string &peer, Id &found) const {
  bool any = false;
  uint64_t oldest = 0;
  for (const auto &[id, connection] : connections_) {
    if (connection.phase == Phase::Answering) continue;
    if (!peer.empty() && connection.peer != peer) continue;
    if (!any || connection.since < oldest) {
      any = true;
      oldest = connection.since;
      found = id;
    }
  }
  return any;
}

ConnectionGate::Arrival ConnectionGate::arrive(const std::string &peer) {
  Arrival arrival;
  // The clock ticks on arrivals and on phase changes, so no two `since` values are equal and the
  // oldest is well defined.
  ++clock_;
  // Taken out of the books at once: the server closes them before it goes on.
  auto drop = [&](Id id) {
    arrival.close.push_back(id);
    leave(id);
  };
  if (underPressure()) {
    std::vector<Id> idle;
    for (const auto &[id, connection] : connections_) {
      if (connection.phase == Phase::KeptAlive) idle.push_back(id);
    }
    // The ids are gathered first because drop() erases from the map that the loop above walks.
    for (Id id : idle) drop(id);
  }
  Id victim = 0;
  while (countOf(peer) >= limits_.perPeer) {
    // A refused arrival can still list connections to close: they have already left the books.
    if (!oldestClosable(peer, victim)) return arrival;
    drop(victim);
  }
  while (connections_.size() >= limits_.total) {
    if (!oldestClosable("", victim)) return arrival;
    drop(victim);
  }
  arrival.admitted = true;
  arrival.id = next_++;
  connections_[arrival.id] = {peer, Phase::Fresh, clock_};
  ++perPeer_[peer];
  return arrival;
}

void ConnectionGate::enter(Id id, Phase phase) {
  auto it = connections_.find(id);
  // An id that arrive() dropped may still be reported later; it is ignored.
  if (it == connections_.end()) return;
  it->second.phase = phase;
  it->second.since = ++clock_;
}

void ConnectionGate::leave(Id id) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  auto peer = perPeer_.find(it->second.peer);
  if (peer != perPeer_.end() && --peer->second == 0) perPeer_.erase(peer);
  connections_.erase(it);
}

}  // namespace tools
