// What Assimp's own import of a scene says of its objects' meshes, for the
// glTF tests to hold an export's meshes against: every triangle's corners, in
// order, of every item's meshes in world space, and the item's world transform, at each frame where
// Assimp has a key for every animated node above the mesh (between keys it
// interpolates on its own). Assimp's frame is right-handed, the host's Z
// turned round; both come out in the host's frame.
//   mesh_reference SCENE OUT.json
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "hostsim/io/output_file.h"

namespace {

using nlohmann::json;

const aiNodeAnim *animationOf(const aiScene &scene, const aiNode &node) {
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    const aiAnimation &animation = *scene.mAnimations[a];
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
      if (animation.mChannels[c]->mNodeName == node.mName) return animation.mChannels[c];
    }
  }
  return nullptr;
}

// Assimp keeps key times in float32 seconds times the rate: a key "at" a
// frame may stand a little off it.
bool atFrame(double time, double frame) {
  return std::fabs(time - frame) < 1e-4;
}

template <typename Key>
const Key *keyAt(const Key *keys, unsigned count, double frame) {
  for (unsigned k = 0; k < count; ++k) {
    if (atFrame(keys[k].mTime, frame)) return &keys[k];
  }
  return nullptr;
}

// The node's own transform at `frame`; none where its motion is not exact.
std::optional<aiMatrix4x4> localAt(const aiScene &scene, const aiNode &node, double frame) {
  const aiNodeAnim *anim = animationOf(scene, node);
  if (anim == nullptr) return node.mTransformation;
  const aiVectorKey *position = keyAt(anim->mPositionKeys, anim->mNumPositionKeys, frame);
  const aiQuatKey *rotation = keyAt(anim->mRotationKeys, anim->mNumRotationKeys, frame);
  const aiVectorKey *scaling = keyAt(anim->mScalingKeys, anim->mNumScalingKeys, frame);
  // A channel of one key holds its value all along.
  if (!position && anim->mNumPositionKeys == 1) position = anim->mPositionKeys;
  if (!rotation && anim->mNumRotationKeys == 1) rotation = anim->mRotationKeys;
  if (!scaling && anim->mNumScalingKeys == 1) scaling = anim->mScalingKeys;
  if (!position || !rotation || !scaling) return std::nullopt;
  return aiMatrix4x4(scaling->mValue, rotation->mValue, position->mValue);
}

std::set<double> keyFrames(const aiScene &scene) {
  std::set<double> frames;
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    const aiAnimation &animation = *scene.mAnimations[a];
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
      const aiNodeAnim &anim = *animation.mChannels[c];
      for (unsigned k = 0; k < anim.mNumPositionKeys; ++k) {
        frames.insert(std::round(anim.mPositionKeys[k].mTime));
      }
    }
  }
  if (frames.empty()) frames.insert(0);
  return frames;
}

const std::regex kItemName(R"(^(?!Pivot:).*_\(([0-9A-F]{8})\)$)");

std::optional<std::string> itemIdOf(const aiNode &node) {
  std::cmatch match;
  if (!std::regex_match(node.mName.C_Str(), match, kItemName)) return std::nullopt;
  return match[1].str();
}

class Reference {
 public:
  explicit Reference(const aiScene &scene) : scene_(scene) {}

  json run() {
    for (double frame : keyFrames(scene_)) walk(*scene_.mRootNode, aiMatrix4x4(), true, "", frame);
    json out = json::object();
    for (auto &[id, frames] : items_) out[id] = frames;
    return out;
  }

 private:
  // `owner`: the item whose meshes hang below, found on the way down.
  void walk(const aiNode &node, const aiMatrix4x4 &parent, bool exact, std::string owner,
            double frame) {
    std::optional<aiMatrix4x4> local = localAt(scene_, node, frame);
    aiMatrix4x4 world = parent * (local ? *local : node.mTransformation);
    exact = exact && local.has_value();
    if (auto id = itemIdOf(node)) {
      owner = *id;
      itemWorld_[owner] = world;
    }
    if (node.mNumMeshes > 0 && !owner.empty()) {
      json vertices = json::array();
      for (unsigned m = 0; m < node.mNumMeshes; ++m) {
        const aiMesh &mesh = *scene_.mMeshes[node.mMeshes[m]];
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
          const aiFace &face = mesh.mFaces[f];
          if (face.mNumIndices != 3) continue;
          for (unsigned c = 0; c < 3; ++c) {
            aiVector3D p = world * mesh.mVertices[face.mIndices[c]];
            vertices.insert(vertices.end(), {p.x, p.y, -p.z});
          }
        }
      }
      json &frames = items_[owner];
      if (frames.is_null()) frames = json::array();
      if (frames.empty() || frames.back()["frame"] != frame) {
        frames.push_back({{"frame", frame},
                          {"keyed", exact},
                          {"world", hostWorld(itemWorld_[owner])},
                          {"vertices", json::array()}});
      }
      json &list = frames.back()["vertices"];
      list.insert(list.end(), vertices.begin(), vertices.end());
      frames.back()["keyed"] = frames.back()["keyed"].get<bool>() && exact;
    }
    for (unsigned c = 0; c < node.mNumChildren; ++c)
      walk(*node.mChildren[c], world, exact, owner, frame);
  }

  // H W H with H the turn of Z, rows of the linear part and the translation.
  static json hostWorld(const aiMatrix4x4 &w) {
    const double h[3] = {1, 1, -1};
    const double m[3][4] = {
        {w.a1, w.a2, w.a3, w.a4}, {w.b1, w.b2, w.b3, w.b4}, {w.c1, w.c2, w.c3, w.c4}};
    json linear = json::array();
    for (int r = 0; r < 3; ++r) {
      linear.push_back({h[r] * m[r][0] * h[0], h[r] * m[r][1] * h[1], h[r] * m[r][2] * h[2]});
    }
    return {{"linear", linear}, {"translation", {m[0][3], m[1][3], -m[2][3]}}};
  }

  const aiScene &scene_;
  std::map<std::string, json> items_;
  std::map<std::string, aiMatrix4x4> itemWorld_;
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mesh_reference SCENE OUT.json\n");
    return 2;
  }
  Assimp::Importer importer;
  const aiScene *scene = importer.ReadFile(argv[1], aiProcess_Triangulate);
  if (scene == nullptr) {
    std::fprintf(stderr, "mesh_reference: %s\n", importer.GetErrorString());
    return 1;
  }
  hostsim::writeOutputFile(argv[2], Reference(*scene).run().dump());
  return 0;
}
