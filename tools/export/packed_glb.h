// A binary glTF packed for the viewer page: the float32 accessors of its
// binary chunk (key times, translations, rotations, vertices) as arrays of
// numbers, in their components, and every other byte as it is, so that the
// page unpacks the file byte for byte. A file this cannot read is packed as
// bytes alone.
#pragma once

#include <string>

namespace tools {

// The deflated block (tools/export/packed_numbers.h) of `glb`.
std::string packedGlb(const std::string &glb);

}  // namespace tools
