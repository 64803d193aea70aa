// What a bake's items cost, in the unit of a bake in one process: one item at
// one frame. Besides its frames, an item pays once, on its first frame, for
// finding each event's source by name: the module walks every item of the
// source's kind (for a bone, every bone of every object) and asks its name.
// Used to choose how many workers a bake is worth and to give each worker an
// equal share of the work rather than of the items.
#pragma once

#include <vector>

#include "tools/bake/bake.h"

namespace tools {

// Names walked that cost what one item's frame does: an evaluation of a frame
// takes about 1 us, a name asked and compared about 20 ns.
constexpr double kNamesPerItemFrame = 50;

// The cost of each of the plan's items, in plan order.
std::vector<double> bakeCosts(SceneSession &session, const BakePlan &plan);

}  // namespace tools
