// The meshes of a scene's loaded objects, read from their object files through
// Assimp's importer, as the host finds them: a file named relative to the
// content folder, else beside the scene. Each object file and layer is read
// once however many items load it. The Windows tool has no Assimp: there no
// mesh is read, and meshesAvailable() says so.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostsim/scene/scene.h"

namespace tools {

// A surface: its colour and, when its image file was found, the image's bytes.
struct MeshMaterial {
  std::string name;
  std::array<double, 4> color{0.8, 0.8, 0.8, 1};
  std::string image;      // the image file's bytes, empty when there is none
  std::string imageType;  // "image/png" or "image/jpeg"
};

// The triangles of one surface, in the object's own frame (the host's
// left-handed axes, the points where the file has them: a layer's pivot is
// the item's pivot, not a move of its points), wound as the host winds them:
// clockwise seen from the side they face.
struct MeshPart {
  std::vector<float> positions, normals, uvs;  // 3, 3 and 2 numbers a vertex
  std::vector<uint32_t> indices;               // 3 a triangle
  size_t material = 0;                         // into ObjectMesh::materials
};

struct ObjectMesh {
  std::string file;  // as found
  std::vector<MeshPart> parts;
  std::vector<MeshMaterial> materials;
};

struct SceneMeshes {
  std::vector<ObjectMesh> meshes;
  std::unordered_map<ItemId, size_t> meshOf;  // items whose file was read
  std::vector<std::string> warnings;          // one per file that could not be read
  std::vector<std::string> imageWarnings;     // one per surface image not embedded
};

// Whether this build reads object files at all.
bool meshesAvailable();

// Reads every loaded object's file of `scene`. `scenePath` is the scene's file
// (empty for a scene from no file: nothing is read); `contentDir` the content
// folder, empty for the scene's own folder. A file missing or unreadable, or
// a layer it has not, is a warning and no mesh; an image not found, or none
// glTF holds, a warning and the surface's colour alone; never a fault.
SceneMeshes readSceneMeshes(const hostsim::Scene &scene, const std::string &scenePath,
                            const std::string &contentDir);

// What `export` and `view` say of the meshes, as warnings: each file not
// read and each surface image not embedded, or, in a build without Assimp,
// once that the output has motion alone.
void reportMeshes(const hostsim::Scene &scene, const SceneMeshes &meshes);

// What --help says of the meshes.
extern const char *const kMeshesNote;

}  // namespace tools
