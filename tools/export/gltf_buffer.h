// The binary buffer of a glTF asset being built, held in pieces of under a
// megabyte so that it grows without ever being copied whole (or, for a file
// written out, each full piece put in a scratch file), and the views and
// accessors into it. An accessor is complete once made: it is kept as its
// JSON alone, a tenth of what tinygltf's record of it takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/io/scratch_file.h"
#include "tools/export/tinygltf.h"

namespace tools {

class GltfBuffer {
 public:
  // A piece's size: a multiple of 3, so that pieces turn into base64 one by one.
  static constexpr size_t kPiece = 3u << 18;

  // With a `spillFolder`, full pieces go to a scratch file made there.
  GltfBuffer(tinygltf::Model &model, const std::string &spillFolder);

  size_t size() const { return size_; }
  // Zeros up to a multiple of 4, where every view and accessor starts.
  void align();
  // A view from `start` to the end, for `target` (0: none).
  int view(size_t start, int target);
  // An accessor over `count` elements of `width` numbers from `values`, at
  // the end of the buffer within `view` (which ends later, at endView).
  int floats(const float *values, size_t count, size_t width, int type, int view,
             bool bounds = false);
  int indices(const std::vector<uint32_t> &values, int view);
  // Bytes as they are (an image file).
  void bytes(const std::string &data) { append(data.data(), data.size()); }
  // Sets the view's length to the end of the buffer.
  void endView(int view);

  // The accessors made, as the members of the model's "accessors" array, in
  // tinygltf's JSON; how many.
  const std::string &accessorsJson() const { return accessorsJson_; }
  size_t accessors() const { return accessors_; }

  // What was spilled (null when nothing was), then the pieces held.
  std::shared_ptr<hostsim::ScratchFile> takeSpilled() { return std::move(spilled_); }
  std::vector<std::string> takePieces() { return std::move(pieces_); }

 private:
  void append(const void *data, size_t size);
  int accessor(int view, int componentType, int type, size_t count, std::vector<double> low = {},
               std::vector<double> high = {});

  tinygltf::Model &model_;
  std::string spillFolder_;
  std::shared_ptr<hostsim::ScratchFile> spilled_;
  std::vector<std::string> pieces_;
  size_t size_ = 0;
  std::string accessorsJson_;
  size_t accessors_ = 0;
};

// The glTF accessor type of `width` numbers.
int gltfType(size_t width);

}  // namespace tools
