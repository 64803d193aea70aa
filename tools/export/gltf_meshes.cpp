/*
 * Appends a mesh to the model for each object, with a primitive per part, and puts vertices,
 * indices and images into the one shared buffer. Every block of data takes the same steps in the
 * same order: align, open a view at the buffer's current size, write, close the view. Meshes,
 * materials, images and textures refer to one another by their position in the model's arrays, so
 * entries are only ever appended.
 */
#include "tools/export/gltf_meshes.h"

#include <filesystem>
#include <map>
#include <utility>

#include "hostsim/text/host_text.h"

namespace tools {

namespace {

class MeshWriter {
 public:
  MeshWriter(tinygltf::Model &model, GltfBuffer &buffer) : model_(model), buffer_(buffer) {}

  int mesh(const ObjectMesh &object) {
    // Material indices count within one object's own list, so entries kept from the mesh before
    // would give this one another object's surfaces.
    textured_.clear();
    plain_.clear();
    tinygltf::Mesh mesh;
    mesh.name = hostsim::hostTextToUtf8(std::filesystem::path(object.file).stem().string());
    for (const MeshPart &part : object.parts) mesh.primitives.push_back(primitive(object, part));
    model_.meshes.push_back(std::move(mesh));
    return static_cast<int>(model_.meshes.size() - 1);
  }

 private:
  // Numbers of the host's frame in glTF's: X mirrored.
  static std::vector<float> mirrored(const std::vector<float> &xyz) {
    std::vector<float> out = xyz;
    // Steps over x, y, z triples and touches x alone; subtracting from 0 keeps a zero from
    // becoming -0.
    for (size_t i = 0; i < out.size(); i += 3) out[i] = 0.0f - out[i];
    return out;
  }

  // `width` is the numbers per vertex, so 12 floats of width 3 make 4 vertices. Bounds are asked
  // for positions only, where glTF requires a minimum and maximum.
  int attribute(const std::vector<float> &values, size_t width, bool bounds) {
    buffer_.align();
    int view = buffer_.view(buffer_.size(), TINYGLTF_TARGET_ARRAY_BUFFER);
    int accessor =
        buffer_.floats(values.data(), values.size() / width, width, gltfType(width), view, bounds);
    buffer_.endView(view);
    return accessor;
  }

  tinygltf::Primitive primitive(const ObjectMesh &object, const MeshPart &part) {
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.attributes["POSITION"] = attribute(mirrored(part.positions), 3, true);
    if (!part.normals.empty())
      primitive.attributes["NORMAL"] = attribute(mirrored(part.normals), 3, false);
    bool uvs = !part.uvs.empty();
    if (uvs) primitive.attributes["TEXCOORD_0"] = attribute(part.uvs, 2, false);
    std::vector<uint32_t> indices = part.indices;
    // Swapping the last two corners undoes the flip that mirroring causes: 0, 1, 2 becomes 0, 2,
    // 1. One or two indices left over at the end stay as they are.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
    buffer_.align();
    int view = buffer_.view(buffer_.size(), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    primitive.indices = buffer_.indices(indices, view);
    buffer_.endView(view);
    // A part whose material index is past the object's list gets no material, which glTF readers
    // draw with the default one.
    if (part.material < object.materials.size()) {
      primitive.material = material(object.materials[part.material], part.material, uvs);
    }
    return primitive;
  }

  // The surface's material, once per mesh; with its texture only where the
  // primitive has UVs to lay it on.
  int material(const MeshMaterial &surface, size_t index, bool uvs) {
    // One surface can become two materials in a mesh, textured for parts with UVs and plain for
    // those without. A surface with no image always uses the plain map, so its parts share one
    // material.
    std::map<size_t, int> &made = uvs && !surface.image.empty() ? textured_ : plain_;
    auto found = made.find(index);
    if (found != made.end()) return found->second;
    tinygltf::Material material;
    material.name = surface.name;
    material.pbrMetallicRoughness.baseColorFactor.assign(surface.color.begin(),
                                                         surface.color.end());
    material.pbrMetallicRoughness.metallicFactor = 0;
    material.pbrMetallicRoughness.roughnessFactor = 0.8;
    // glTF's default alpha mode is OPAQUE, which ignores the alpha in the base colour.
    if (surface.color[3] < 1) material.alphaMode = "BLEND";
    if (&made == &textured_)
      material.pbrMetallicRoughness.baseColorTexture.index = texture(surface);
    model_.materials.push_back(std::move(material));
    return made[index] = static_cast<int>(model_.materials.size() - 1);
  }

  int texture(const MeshMaterial &surface) {
    buffer_.align();
    int view = buffer_.view(buffer_.size(), 0);
    buffer_.bytes(surface.image);
    buffer_.endView(view);
    tinygltf::Image image;
    image.name = surface.name;
    image.bufferView = view;
    image.mimeType = surface.imageType;
    model_.images.push_back(std::move(image));
    tinygltf::Texture texture;
    texture.source = static_cast<int>(model_.images.size() - 1);
    model_.textures.push_back(texture);
    return static_cast<int>(model_.textures.size() - 1);
  }

  tinygltf::Model &model_;
  GltfBuffer &buffer_;
  std::map<size_t, int> textured_, plain_;
};

}  // namespace

std::vector<int> addGltfMeshes(tinygltf::Model &model, GltfBuffer &buffer,
                               const SceneMeshes &meshes) {
  MeshWriter writer(model, buffer);
  std::vector<int> out;
  for (const ObjectMesh &object : meshes.meshes) out.push_back(writer.mesh(object));
  return out;
}

}  // namespace tools
