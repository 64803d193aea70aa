// Objects' meshes into a glTF model: one glTF mesh per object file and layer,
// a primitive and a material per surface (its colour, and its image as a
// texture in the buffer when the mesh has UVs), in glTF's frame: X mirrored,
// so every triangle is wound the other way round to stay front-facing.
#pragma once

#include <vector>

#include "tools/export/gltf_buffer.h"
#include "tools/export/object_meshes.h"

namespace tools {

// The glTF mesh of each of `meshes`' meshes, in their order.
std::vector<int> addGltfMeshes(tinygltf::Model &model, GltfBuffer &buffer,
                               const SceneMeshes &meshes);

}  // namespace tools
