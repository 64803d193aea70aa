// A stored event as the command's JSON documents carry it: `inspect --json`
// and the viewer page's data (docs/json.md).
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>

#include "hostsim/files/stored_block.h"

namespace tools {

// number (from 1), source (its name, UTF-8), then `sourceKey` holding
// `sourceItem` (what the document calls the item the name finds), sourceKind
// (object, bone, camera, light, or null), put, start, end, rate, from, to (null
// when endless or never), endless, never, whyNever, assign: [{target, source
// (null for the channel no panel makes), world, amplitude}] for the channels
// it drives. Numbers that are not finite are null.
nlohmann::ordered_json storedEventJson(const hostsim::StoredEvent &e, size_t number,
                                       const char *sourceKey, nlohmann::ordered_json sourceItem);

}  // namespace tools
