#include "tools/bake/bake_partition.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "hostsim/files/stored_block.h"
#include "tools/bake/bake_cost.h"

namespace tools {

namespace {

using Graph = std::vector<std::vector<uint32_t>>;  // by an item's place in the scene's list

// Edges from each item to what evaluating it may read: its parent, and for a
// driven item every item its events' source names stand for.
Graph readsOf(SceneSession &session) {
  const hostsim::Scene &scene = session.scene();
  const std::vector<hostsim::Item> &items = scene.items();
  auto placeOf = [&](ItemId id) -> int64_t {
    const hostsim::Item *item = scene.find(id);
    return item ? item - items.data() : -1;
  };
  // Items by kind and name, as an event's source is looked up.
  std::map<std::pair<hostsim::ItemKind, std::string_view>, std::vector<uint32_t>> named;
  Graph reads(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    named[{items[i].kind, items[i].name}].push_back(static_cast<uint32_t>(i));
    int64_t parent = placeOf(hostsim::parentOf(items[i]));
    if (parent >= 0) reads[i].push_back(static_cast<uint32_t>(parent));
  }
  for (const hostsim::HandlerBlock &block : session.file().handlerBlocks()) {
    int64_t target = placeOf(block.item);
    if (block.serverName != session.serverName() || target < 0) continue;
    for (const hostsim::StoredEvent &e : hostsim::readStoredBlock(block.lines).events) {
      if (!hostsim::knownItemType(e.itemType)) continue;
      auto sources = named.find({hostsim::kindOfItemType(e.itemType), e.sourceName});
      if (sources == named.end()) continue;
      std::vector<uint32_t> &edges = reads[static_cast<size_t>(target)];
      edges.insert(edges.end(), sources->second.begin(), sources->second.end());
    }
  }
  return reads;
}

// The strongly connected component of every node, numbered in the order
// Tarjan's walk completes them: a component only reads those numbered before
// it. Walked with a stack of its own, for chains of any length.
std::vector<uint32_t> componentsOf(const Graph &graph, uint32_t &count) {
  const uint32_t kNone = UINT32_MAX;
  size_t n = graph.size();
  std::vector<uint32_t> order(n, kNone), low(n), component(n, kNone);
  std::vector<uint32_t> open;  // nodes of components not yet complete
  struct Frame {
    uint32_t node;
    size_t next;  // the next edge to follow
  };
  std::vector<Frame> walk;
  uint32_t visited = 0;
  count = 0;
  for (uint32_t root = 0; root < n; ++root) {
    if (order[root] != kNone) continue;
    walk.push_back({root, 0});
    order[root] = low[root] = visited++;
    open.push_back(root);
    while (!walk.empty()) {
      Frame &frame = walk.back();
      uint32_t node = frame.node;
      if (frame.next < graph[node].size()) {
        uint32_t to = graph[node][frame.next++];
        if (order[to] == kNone) {
          order[to] = low[to] = visited++;
          open.push_back(to);
          walk.push_back({to, 0});
        } else if (component[to] == kNone) {
          low[node] = std::min(low[node], order[to]);
        }
        continue;
      }
      walk.pop_back();
      if (!walk.empty()) low[walk.back().node] = std::min(low[walk.back().node], low[node]);
      if (low[node] != order[node]) continue;
      uint32_t member;
      do {
        member = open.back();
        open.pop_back();
        component[member] = count;
      } while (member != node);
      ++count;
    }
  }
  return component;
}

// For every node, a number shared by all nodes whose reads lead into the same
// cycles (a node reading two cycles ties them), or -1 for a node that reaches none.
std::vector<int64_t> cycleTies(const Graph &graph) {
  uint32_t count = 0;
  std::vector<uint32_t> component = componentsOf(graph, count);
  std::vector<std::vector<uint32_t>> members(count);
  for (uint32_t node = 0; node < graph.size(); ++node) members[component[node]].push_back(node);
  std::vector<int64_t> joined(count);  // union-find over component numbers
  std::iota(joined.begin(), joined.end(), 0);
  auto root = [&](int64_t c) {
    while (joined[static_cast<size_t>(c)] != c) {
      c = joined[static_cast<size_t>(c)] =
          joined[static_cast<size_t>(joined[static_cast<size_t>(c)])];
    }
    return c;
  };
  std::vector<int64_t> tie(count, -1);
  for (uint32_t c = 0; c < count; ++c) {
    bool cyclic = members[c].size() > 1;
    int64_t set = -1;
    for (uint32_t node : members[c]) {
      for (uint32_t to : graph[node]) {
        uint32_t d = component[to];
        if (d == c) {
          cyclic = true;  // in a cycle of more, or reading itself
          continue;
        }
        if (tie[d] < 0) continue;
        int64_t other = root(tie[d]);
        if (set < 0) {
          set = other;
        } else if (other != set) {
          joined[static_cast<size_t>(other)] = set;
        }
      }
    }
    if (cyclic) {
      if (set < 0) {
        set = c;
      } else {
        joined[c] = set;
      }
    }
    tie[c] = set;
  }
  std::vector<int64_t> ties(graph.size(), -1);
  for (uint32_t node = 0; node < graph.size(); ++node) {
    int64_t t = tie[component[node]];
    if (t >= 0) ties[node] = root(t);
  }
  return ties;
}

}  // namespace

std::vector<std::vector<uint32_t>> partitionBake(SceneSession &session, const BakePlan &plan,
                                                 unsigned workers) {
  std::vector<int64_t> ties = cycleTies(readsOf(session));
  // Units that must not be split, in plan order of their first item.
  std::vector<std::vector<uint32_t>> units;
  std::unordered_map<int64_t, size_t> unitOfTie;
  const hostsim::Item *first = session.scene().items().data();
  for (uint32_t p = 0; p < plan.items.size(); ++p) {
    int64_t tie = ties[static_cast<size_t>(session.scene().find(plan.items[p].item) - first)];
    if (tie < 0) {
      units.push_back({p});
      continue;
    }
    auto [at, added] = unitOfTie.emplace(tie, units.size());
    if (added) units.emplace_back();
    units[at->second].push_back(p);
  }
  workers = std::max(workers, 1u);
  // Shares of equal cost: a part ends once the parts so far hold their shares.
  std::vector<double> costs = bakeCosts(session, plan);
  double total = 0;
  for (double cost : costs) total += cost;
  double share = total / workers;
  double done = 0;
  std::vector<std::vector<uint32_t>> parts(1);
  for (const std::vector<uint32_t> &unit : units) {
    if (!parts.back().empty() && done >= share * static_cast<double>(parts.size()) &&
        parts.size() < workers) {
      parts.emplace_back();
    }
    parts.back().insert(parts.back().end(), unit.begin(), unit.end());
    for (uint32_t p : unit) done += costs[p];
  }
  for (std::vector<uint32_t> &part : parts) std::sort(part.begin(), part.end());
  if (parts.back().empty()) parts.pop_back();
  return parts;
}

}  // namespace tools
