// Which connections the studio keeps when there are too many. Each
// connection is waiting for a request (fresh, or kept alive after one),
// reading one, or being answered. A peer may hold `perPeer` connections and
// all peers together `total`; a connection past either limit makes room by
// closing the peer's (or anyone's) oldest connection that is waiting or
// reading, so that a flood of slow or silent connections never keeps a new
// request out, and is itself refused only when every connection is busy
// being answered. Once `calm` connections are open, every kept-alive one that
// is only waiting is closed as a new one arrives: the browser opens another
// when it needs one.
//
// No locking: the server's network thread alone calls it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tools {

class ConnectionGate {
 public:
  using Id = uint64_t;
  struct Limits {
    size_t perPeer = 512;
    size_t total = 768;
    size_t calm = 64;
  };
  enum class Phase { Fresh, KeptAlive, Reading, Answering };

  explicit ConnectionGate(Limits limits) : limits_(limits) {}

  struct Arrival {
    bool admitted = false;
    Id id = 0;
    std::vector<Id> close;  // connections to close to make room, oldest first
  };
  // A connection from `peer` (its address) is accepted.
  Arrival arrive(const std::string &peer);
  void enter(Id id, Phase phase);
  void leave(Id id);

  size_t open() const { return connections_.size(); }
  bool underPressure() const { return connections_.size() >= limits_.calm; }

 private:
  struct Connection {
    std::string peer;
    Phase phase = Phase::Fresh;
    uint64_t since = 0;  // when it entered its phase, in arrivals
  };
  // The oldest connection that may be closed, of `peer` or (empty) of anyone.
  bool oldestClosable(const std::string &peer, Id &found) const;
  size_t countOf(const std::string &peer) const;

  Limits limits_;
  std::map<Id, Connection> connections_;
  std::map<std::string, size_t> perPeer_;
  Id next_ = 1;
  uint64_t clock_ = 0;
};

}  // namespace tools
