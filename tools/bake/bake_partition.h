// Which of a bake's items each worker process bakes.
//
// A worker evaluates everything its items ask about, sources driven by other
// items included, so any item can go to any worker: evaluation is
// deterministic, and without cycles an item's motion is the same whoever else
// is asked in the same evaluation (tools/session/scoped_evaluation.h). Items in or
// reading a cycle of driven items are the exception: what such an item gives
// depends on which item of the cycle was asked first in the evaluation, so
// every item whose sources lead into the same cycles goes to one worker, which
// asks them in the order and in the blocks a single process does.
//
// What an item reads is taken from its stored events (every event, whenever
// it is active, and every item its source name could stand for) and from
// parents, whose motion a source's world position needs: more than an
// evaluation reads, never less.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/bake/bake.h"

namespace tools {

// Groups of the plan's items (positions in plan.items, ascending) for at most
// `workers` workers, in plan order and about equal in cost (tools/bake_cost.h);
// items tied by a cycle stay together. Fewer groups when there are fewer items or ties.
std::vector<std::vector<uint32_t>> partitionBake(SceneSession &session, const BakePlan &plan,
                                                 unsigned workers);

}  // namespace tools
