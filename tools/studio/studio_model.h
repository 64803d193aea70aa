// The page's model of the scene as the studio holds it: parts the page reads
// as they are (the scene's document, the glb's bytes, every item's motion and
// path and the world source channels as little-endian numbers), each stamped
// with the model version that last changed it. A page that holds version V is
// sent what changed after V; a page that holds none, or one older than the
// glb, the whole model. Parts are shared between versions, never copied: an
// edit makes new parts for the items it changed and keeps the others.
//
// An answer: "VSTM", the header's length (uint32, little-endian), the header
// (JSON), zeros up to a multiple of 8; then the parts, each at a multiple of 8
// from there, where the header's [offset, length] pairs point:
//   version, full (else a change since `since`)
//   scene      the scene's document (viewer_data.h), always
//   gltf       the glb (full answers only)
//   motion     [[item, part]]: float64 X Y Z H P B per frame (all items, or those changed)
//   sources    per entry of the document's sources: float64 per frame, or null
//              (read relative to the parent, or unchanged: the page keeps its own)
//   paths      [[item, part or null (unchanged)]] for every item that has a path:
//              float32 world X Y Z per frame
//   tracks     [{item, node, counts: [translation, rotation, scale], at}]: the
//              item's node's keys where they differ from the glb's; at `at`, for
//              each channel, its times (float32) then its values (3, 4, 3 a key)
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/scene/scene.h"

namespace tools {

struct StudioModel {
  using Bytes = std::shared_ptr<const std::string>;

  struct Item {
    ItemId id = 0;
    int node = 0;
    Bytes motion;
    unsigned stamp = 0;  // the version that last sampled it
    Bytes path;          // null: none
    unsigned pathStamp = 0;
    Bytes tracks;  // null: the glb's
    int counts[3] = {0, 0, 0};
  };
  struct Source {
    ItemId item = 0;
    int channel = 0;
    bool world = false;
    Bytes values;  // null: read relative to the parent (the item's own motion)
    unsigned stamp = 0;
  };

  unsigned version = 0;
  unsigned base = 0;  // the version whose glb holds the animation of every item without tracks
  Bytes scene;
  Bytes glb;
  std::vector<Item> items;
  std::vector<Source> sources;  // the document's table of source channels, in order
  // The module's blocks of each item as this version shows them (the studio's own).
  std::map<ItemId, std::vector<std::string>> blocks;

  // The answer for a page that holds version `since` (0: none), in pieces.
  std::vector<Bytes> answerFor(unsigned since) const;
};

}  // namespace tools
