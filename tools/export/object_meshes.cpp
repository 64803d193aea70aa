#include "tools/export/object_meshes.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "hostsim/diagnostics.h"
#include "hostsim/text/host_text.h"

#ifdef VESTROW_HAVE_ASSIMP
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <fstream>
#include <iterator>
#endif

namespace tools {

namespace fs = std::filesystem;

namespace {

// A path as the scene writes it, with either slash, as this system's path; a
// drive letter before a relative name ("C:Objects/a.lwo") is dropped, as the
// host drops it.
fs::path scenePathOf(const std::string &written) {
  std::string text = written;
  for (char &c : text) {
    if (c == '\\') c = '/';
  }
  if (text.size() >= 2 && text[1] == ':' && (text.size() == 2 || text[2] != '/')) {
    text.erase(0, 2);
  }
  return fs::path(text);
}

// Where the host looks for an object file: the content folder, then beside
// the scene.
std::vector<fs::path> placesFor(const std::string &written, const fs::path &content,
                                const fs::path &sceneDir) {
  fs::path path = scenePathOf(written);
  std::vector<fs::path> places{(path.is_absolute() ? path : content / path).lexically_normal(),
                               (sceneDir / path.filename()).lexically_normal()};
  if (places[0] == places[1]) places.pop_back();
  return places;
}

std::string listed(const std::vector<fs::path> &places) {
  std::string text;
  for (size_t i = 0; i < places.size(); ++i) {
    if (i > 0) text += i + 1 == places.size() ? " and " : ", ";
    text += hostsim::hostTextToUtf8(places[i].string());
  }
  return text;
}

#ifdef VESTROW_HAVE_ASSIMP

std::string fileBytes(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The image's MIME type from its first bytes; empty for one glTF cannot hold.
std::string imageTypeOf(const std::string &bytes) {
  if (bytes.rfind("\x89PNG", 0) == 0) return "image/png";
  if (bytes.rfind("\xff\xd8\xff", 0) == 0) return "image/jpeg";
  return {};
}

// Where an object is read: its file as found, as the scene names it, and the
// content folder its images are named from.
struct ObjectPlace {
  fs::path file;
  std::string named;
  fs::path content;
};

// The surface's image, found as the host finds it (the content folder, then
// beside the object); a warning, and no image, when it is not there, is no
// image glTF can hold, or is laid on by a projection rather than a UV map.
void addImage(const std::string &written, aiTextureMapping mapping, const ObjectPlace &object,
              MeshMaterial &out, std::vector<std::string> &warnings) {
  std::vector<fs::path> places = placesFor(written, object.content, object.file.parent_path());
  std::string why = "not found: looked for " + listed(places);
  if (mapping != aiTextureMapping_UV) {
    why = "laid on by a projection, not a UV map: glTF lays images by UV maps alone";
    places.clear();
  }
  for (const fs::path &place : places) {
    std::error_code error;
    if (!fs::is_regular_file(place, error)) continue;
    std::string bytes = fileBytes(place);
    std::string type = imageTypeOf(bytes);
    if (!type.empty()) {
      out.image = std::move(bytes);
      out.imageType = std::move(type);
      return;
    }
    why = "neither PNG nor JPEG, the images glTF holds: found at " + listed({place});
    break;
  }
  warnings.push_back("image \"" + hostsim::hostTextToUtf8(written) + "\" of surface \"" +
                     hostsim::hostTextToUtf8(out.name) + "\" in \"" +
                     hostsim::hostTextToUtf8(object.named) + "\" is " + why +
                     "; the surface keeps its colour");
}

MeshMaterial material(const aiMaterial &source, const ObjectPlace &object,
                      std::vector<std::string> &warnings) {
  MeshMaterial out;
  aiString name;
  if (source.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) out.name = name.C_Str();
  aiColor3D color;
  if (source.Get(AI_MATKEY_COLOR_DIFFUSE, color) == AI_SUCCESS) {
    out.color = {color.r, color.g, color.b, 1};
  }
  float opacity = 1;
  if (source.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS) out.color[3] = opacity;
  aiString texture;
  aiTextureMapping mapping = aiTextureMapping_UV;
  if (source.GetTexture(aiTextureType_DIFFUSE, 0, &texture, &mapping) == AI_SUCCESS) {
    addImage(texture.C_Str(), mapping, object, out, warnings);
  }
  return out;
}

// Assimp gives a host object in a right-handed frame, Z turned round and
// every triangle wound the other way; back in the host's frame Z turns again
// and the triangles take the host's winding once more.
aiVector3D hostFrame(const aiVector3D &v) {
  return {v.x, v.y, -v.z};
}

// The mesh's triangles with its node's transform applied (normals by the
// inverse transpose), when it has any.
void addPart(const aiMesh &mesh, const aiMatrix4x4 &world, ObjectMesh &out) {
  MeshPart part;
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace &face = mesh.mFaces[f];
    if (face.mNumIndices != 3) continue;
    part.indices.insert(part.indices.end(), {face.mIndices[0], face.mIndices[2], face.mIndices[1]});
  }
  if (part.indices.empty()) return;
  aiMatrix3x3 normalMatrix = aiMatrix3x3(world);
  normalMatrix.Inverse().Transpose();
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    aiVector3D p = hostFrame(world * mesh.mVertices[v]);
    part.positions.insert(part.positions.end(), {p.x, p.y, p.z});
    if (mesh.HasNormals()) {
      aiVector3D n = hostFrame((normalMatrix * mesh.mNormals[v]).NormalizeSafe());
      part.normals.insert(part.normals.end(), {n.x, n.y, n.z});
    }
    if (mesh.HasTextureCoords(0)) {
      // Assimp's v runs up from the image's foot; glTF's down from its head.
      const aiVector3D &uv = mesh.mTextureCoords[0][v];
      part.uvs.insert(part.uvs.end(), {uv.x, 1 - uv.y});
    }
  }
  part.material = mesh.mMaterialIndex;
  out.parts.push_back(std::move(part));
}

void addNode(const aiScene &scene, const aiNode &node, const aiMatrix4x4 &parent, ObjectMesh &out) {
  aiMatrix4x4 world = parent * node.mTransformation;
  for (unsigned m = 0; m < node.mNumMeshes; ++m)
    addPart(*scene.mMeshes[node.mMeshes[m]], world, out);
  for (unsigned c = 0; c < node.mNumChildren; ++c) addNode(scene, *node.mChildren[c], world, out);
}

// The file's layer (none: every layer) as Assimp's importer reads it, the
// way Assimp's own scene importer asks for a layer; a message when it cannot.
// Its images not embedded are warnings.
std::pair<ObjectMesh, std::string> readObject(const ObjectPlace &object,
                                              std::optional<int32_t> layer,
                                              std::vector<std::string> &imageWarnings) {
  // Assimp takes a layer below 1 for no layer at all, and reads them all.
  if (layer && *layer < 1) return {{}, "its layers count from 1"};
  Assimp::Importer importer;
  if (layer) importer.SetPropertyInteger(AI_CONFIG_IMPORT_LWO_ONE_LAYER_ONLY, *layer);
  // Corners that share a position, normal and UV become one vertex, as
  // Assimp's own export makes them.
  const aiScene *scene = importer.ReadFile(object.file.string(),
                                           aiProcess_Triangulate | aiProcess_JoinIdenticalVertices);
  if (scene == nullptr || scene->mRootNode == nullptr) return {{}, importer.GetErrorString()};
  ObjectMesh mesh;
  mesh.file = object.file.string();
  std::vector<std::string> warnings;
  for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
    mesh.materials.push_back(material(*scene->mMaterials[m], object, warnings));
  }
  addNode(*scene, *scene->mRootNode, aiMatrix4x4(), mesh);
  if (mesh.parts.empty()) return {{}, "it holds no triangles"};
  imageWarnings.insert(imageWarnings.end(), warnings.begin(), warnings.end());
  return {std::move(mesh), {}};
}

#endif

}  // namespace

#ifdef VESTROW_HAVE_ASSIMP
const char *const kMeshesNote =
    "Objects' meshes come from their object files (LoadObject, LoadObjectLayer N), found in "
    "the content folder (--content, by default the scene's folder), else beside the scene.";
#else
const char *const kMeshesNote =
    "This build reads no object files (it has no Assimp): it writes the items and their motion "
    "without meshes; the Linux tool writes the meshes too.";
#endif

void reportMeshes(const hostsim::Scene &scene, const SceneMeshes &meshes) {
  for (const std::string &warning : meshes.warnings) {
    hostsim::reportWarning({"object files not read", warning});
  }
  for (const std::string &warning : meshes.imageWarnings) {
    hostsim::reportWarning({"images not embedded", warning});
  }
  if (meshesAvailable()) return;
  for (const hostsim::Item &item : scene.items()) {
    if (item.objectFile.empty()) continue;
    hostsim::reportWarning({"no meshes in this build",
                            "this build reads no object files; the items keep their motion "
                            "without meshes"});
    return;
  }
}

bool meshesAvailable() {
#ifdef VESTROW_HAVE_ASSIMP
  return true;
#else
  return false;
#endif
}

SceneMeshes readSceneMeshes(const hostsim::Scene &scene, const std::string &scenePath,
                            const std::string &contentDir) {
  SceneMeshes out;
  if (scenePath.empty() || !meshesAvailable()) return out;
  const fs::path sceneDir = fs::absolute(fs::path(scenePath)).parent_path();
  const fs::path content = contentDir.empty() ? sceneDir : fs::absolute(fs::path(contentDir));
  // A file and layer read once, or refused once, however many items load it.
  std::map<std::pair<std::string, std::optional<int32_t>>, long> done;
  for (const hostsim::Item &item : scene.items()) {
    if (item.kind != hostsim::ItemKind::Object || item.objectFile.empty()) continue;
    auto key = std::make_pair(item.objectFile, item.objectLayer);
    auto [at, added] = done.emplace(key, -1);
    if (added) {
      std::vector<fs::path> places = placesFor(item.objectFile, content, sceneDir);
      std::string why = "not found";
      for (const fs::path &place : places) {
        std::error_code error;
        if (!fs::is_regular_file(place, error)) continue;
#ifdef VESTROW_HAVE_ASSIMP
        std::vector<std::string> images;
        auto [mesh, message] =
            readObject({place, item.objectFile, content}, item.objectLayer, images);
        // Layers of one file share their surfaces: each image is told of once.
        for (std::string &image : images) {
          if (std::find(out.imageWarnings.begin(), out.imageWarnings.end(), image) ==
              out.imageWarnings.end())
            out.imageWarnings.push_back(std::move(image));
        }
        if (message.empty()) {
          at->second = static_cast<long>(out.meshes.size());
          out.meshes.push_back(std::move(mesh));
          why.clear();
        } else {
          why = "unreadable (" + message + ")";
          places = {place};
        }
#endif
        break;
      }
      if (!why.empty()) {
        std::string layer = item.objectLayer ? " layer " + std::to_string(*item.objectLayer) : "";
        out.warnings.push_back("object file \"" + hostsim::hostTextToUtf8(item.objectFile) + "\"" +
                               layer + " of \"" + hostsim::hostTextToUtf8(item.name) + "\" is " +
                               why + ": looked for " + listed(places) +
                               "; the item keeps its motion without a mesh");
      }
    }
    if (at->second >= 0) out.meshOf[item.id] = static_cast<size_t>(at->second);
  }
  return out;
}

}  // namespace tools
