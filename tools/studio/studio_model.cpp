/*
 * Packs a page's answer from a stored model: parts that did not change are left out, and parts
 * that did are handed over as shared pointers, not copied. answerFor walks the items and sources,
 * placing each part it sends in a Layout and writing the returned offset and length into the JSON
 * header. The header is laid down last, because it is complete only once every part has its place.
 */
#include "tools/studio/studio_model.h"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace tools {

namespace {

using nlohmann::json;

// Lays parts out one after another, each at a multiple of 8.
class Layout {
 public:
  json place(const StudioModel::Bytes &part) {
    // At 13 the gap is 3 and the part starts at 16; at 16 the outer modulo makes the gap 0 instead
    // of 8.
    if (size_t gap = (8 - at_ % 8) % 8) {
      pieces_.push_back(std::make_shared<const std::string>(gap, '\0'));
      at_ += gap;
    }
    json where = json::array({at_, part->size()});
    pieces_.push_back(part);
    at_ += part->size();
    return where;
  }

  // The header before the parts.
  std::vector<StudioModel::Bytes> finish(const json &header) {
    std::string text = header.dump();
    std::string head = "VSTM";
    const uint32_t length = static_cast<uint32_t>(text.size());
    for (int b = 0; b < 4; ++b) head.push_back(static_cast<char>(length >> (8 * b)));
    head += text;
    // Offsets count from the end of this padding, so the header's length never shifts them: 21
    // bytes of text make 29 with the prefix, padded to 32.
    head.append((8 - head.size() % 8) % 8, '\0');
    pieces_.insert(pieces_.begin(), std::make_shared<const std::string>(std::move(head)));
    // Moves the pieces out, so a Layout is finished once.
    return std::move(pieces_);
  }

 private:
  std::vector<StudioModel::Bytes> pieces_;
  size_t at_ = 0;
};

}  // namespace

// With base 3 and version 7, a page at 5 gets the parts stamped 6 or 7, while a page at 2 or 8
// gets everything.
std::vector<StudioModel::Bytes> StudioModel::answerFor(unsigned since) const {
  // A page older than the glb, or holding a version to come, starts again.
  const bool full = since < base || since > version;
  const unsigned after = full ? 0 : since;
  Layout layout;
  json header = {{"version", version}, {"full", full}};
  if (!full) header["since"] = since;
  header["scene"] = layout.place(scene);
  if (full) header["gltf"] = layout.place(glb);
  json motion = json::array();
  json paths = json::array();
  json tracks = json::array();
  for (size_t i = 0; i < items.size(); ++i) {
    const Item &item = items[i];
    if (item.stamp > after) motion.push_back({i, layout.place(item.motion)});
    if (item.path) {
      // An unchanged path is still listed, with null, so that an item missing from the list means
      // it has no path.
      paths.push_back({i, item.pathStamp > after ? layout.place(item.path) : json(nullptr)});
    }
    if (item.tracks && item.stamp > after) {
      // Only the offset is sent; the length follows from the counts.
      json at = layout.place(item.tracks)[0];
      tracks.push_back({{"item", i},
                        {"node", item.node},
                        {"counts", {item.counts[0], item.counts[1], item.counts[2]}},
                        {"at", at}});
    }
  }
  json sourceParts = json::array();
  for (const Source &source : sources) {
    sourceParts.push_back(source.values && source.stamp > after ? layout.place(source.values)
                                                                : json(nullptr));
  }
  header["motion"] = std::move(motion);
  header["sources"] = std::move(sourceParts);
  header["paths"] = std::move(paths);
  header["tracks"] = std::move(tracks);
  return layout.finish(header);
}

}  // namespace tools
