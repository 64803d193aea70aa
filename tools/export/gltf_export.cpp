#include "tools/export/gltf_export.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>

#include "hostsim/text/host_text.h"
#include "tools/commands.h"
#include "tools/export/gltf_frame.h"
#include "tools/export/item_settings.h"
#include "tools/export/tinygltf.h"
#include "tools/file_ending.h"
#include "tools/session/item_id.h"

namespace tools {

namespace {

// Whether any frame's `width` numbers differ from the first frame's.
bool changes(const std::vector<double> &values, size_t width) {
  for (size_t i = width; i < values.size(); ++i) {
    if (values[i] != values[i % width]) return true;
  }
  return false;
}

bool isDefault(const double *values, size_t width, double rest, double last) {
  for (size_t i = 0; i + 1 < width; ++i) {
    if (values[i] != rest) return false;
  }
  return values[width - 1] == last;
}

// The binary buffer and the accessors into it.
class BufferWriter {
 public:
  explicit BufferWriter(tinygltf::Model &model) : model_(model) { model_.buffers.emplace_back(); }

  // A float accessor over `values` (`width` numbers an element), rounded to float32.
  int floats(const std::vector<double> &values, int type, size_t width, int view) {
    std::vector<unsigned char> &data = model_.buffers[0].data;
    tinygltf::Accessor accessor;
    accessor.bufferView = view;
    accessor.byteOffset = data.size() - viewStart_[static_cast<size_t>(view)];
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    accessor.type = type;
    accessor.count = values.size() / width;
    for (double value : values) {
      float single = static_cast<float>(value);
      uint32_t bits;
      std::memcpy(&bits, &single, sizeof bits);
      // glTF buffers are little-endian whatever the machine.
      for (int b = 0; b < 4; ++b) data.push_back(static_cast<unsigned char>(bits >> (8 * b)));
    }
    model_.accessors.push_back(std::move(accessor));
    return static_cast<int>(model_.accessors.size() - 1);
  }

  int beginView() {
    viewStart_.push_back(model_.buffers[0].data.size());
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = model_.buffers[0].data.size();
    model_.bufferViews.push_back(view);
    return static_cast<int>(model_.bufferViews.size() - 1);
  }

  void endView(int view) {
    tinygltf::BufferView &v = model_.bufferViews[static_cast<size_t>(view)];
    v.byteLength = model_.buffers[0].data.size() - v.byteOffset;
  }

 private:
  tinygltf::Model &model_;
  std::vector<size_t> viewStart_;
};

tinygltf::Value extras(std::initializer_list<std::pair<const char *, tinygltf::Value>> fields) {
  tinygltf::Value::Object object;
  for (const auto &[key, value] : fields) object[key] = value;
  return tinygltf::Value(std::move(object));
}

// Builds the model: nodes and hierarchy, cameras and lights, the animation.
class ModelBuilder {
 public:
  ModelBuilder(SceneSession &session, const SceneSamples &samples)
      : session_(session), samples_(samples), buffer_(model_) {}

  GltfAsset build(GltfForm form) {
    model_.asset.version = "2.0";
    model_.asset.generator = "vestrow-host export";
    const size_t count = samples_.items.size();
    asset_.itemNodes.resize(count);
    motion_.resize(count);
    for (size_t i = 0; i < count; ++i) {
      asset_.itemNodes[i] = static_cast<int>(i);
      indexOf_[samples_.items[i]] = i;
    }
    model_.nodes.resize(count);
    std::vector<int> attach(count);  // the node an item's children hang from
    for (size_t i = 0; i < count; ++i) attach[i] = itemNode(i);
    tinygltf::Scene scene;
    scene.name = sceneName();
    for (size_t i = 0; i < count; ++i) {
      ItemId parent = parentInScene(samples_.items[i]);
      if (parent == 0) {
        scene.nodes.push_back(static_cast<int>(i));
      } else {
        model_.nodes[static_cast<size_t>(attach[indexOf_.at(parent)])].children.push_back(
            static_cast<int>(i));
      }
    }
    const FrameRange &range = samples_.range;
    scene.extras = extras({{"framesPerSecond", tinygltf::Value(samples_.framesPerSecond)},
                           {"firstFrame", tinygltf::Value(range.first)},
                           {"lastFrame", tinygltf::Value(range.last)},
                           {"frameStep", tinygltf::Value(range.step)}});
    model_.scenes.push_back(std::move(scene));
    model_.defaultScene = 0;
    animation();
    if (model_.buffers[0].data.empty()) {
      model_.buffers.clear();
      model_.bufferViews.clear();
    }
    asset_.nodes = model_.nodes.size();
    asset_.cameras = model_.cameras.size();
    asset_.lights = model_.lights.size();
    asset_.bytes = serialize(form);
    return std::move(asset_);
  }

 private:
  std::string sceneName() const {
    if (!session_.hasFile()) return "scene";
    return hostsim::hostTextToUtf8(std::filesystem::path(session_.scenePath()).stem().string());
  }

  // The item's parent, 0 for a root; throws on a loop, which no tree can hold.
  ItemId parentInScene(ItemId id) const {
    ItemId parent = hostsim::parentOf(session_.scene(), id);
    if (parent == 0 || !indexOf_.count(parent)) return 0;
    ItemId at = parent;
    for (size_t steps = 0; at != 0 && indexOf_.count(at); ++steps) {
      if (at == id || steps > indexOf_.size()) {
        throw CommandError("\"" + session_.scene().find(id)->name +
                           "\" is its own ancestor; glTF nodes must form a tree");
      }
      at = hostsim::parentOf(session_.scene(), at);
    }
    return parent;
  }

  int addNode(tinygltf::Node node) {
    model_.nodes.push_back(std::move(node));
    return static_cast<int>(model_.nodes.size() - 1);
  }

  // Fills item i's node and adds its pivot, camera or light nodes; returns the
  // node its children hang from.
  int itemNode(size_t i) {
    const hostsim::Item &item = *session_.scene().find(samples_.items[i]);
    const std::string name = hostsim::hostTextToUtf8(item.name);
    motion_[i] = nodeMotion(samples_.motion[i]);
    const NodeMotion &m = motion_[i];
    {
      tinygltf::Node &node = model_.nodes[i];
      node.name = name;
      if (!isDefault(m.translation.data(), 3, 0, 0))
        node.translation.assign(m.translation.begin(), m.translation.begin() + 3);
      if (!isDefault(m.rotation.data(), 4, 0, 1))
        node.rotation.assign(m.rotation.begin(), m.rotation.begin() + 4);
      if (!isDefault(m.scale.data(), 3, 1, 1))
        node.scale.assign(m.scale.begin(), m.scale.begin() + 3);
      node.extras = extras({{"itemId", tinygltf::Value(hexItemId(item.id))},
                            {"kind", tinygltf::Value(std::string(hostsim::kindName(item.kind)))}});
    }
    const hostsim::SceneFile *file = session_.hasFile() ? &session_.file() : nullptr;
    if (item.kind == hostsim::ItemKind::Camera) {
      model_.cameras.push_back(camera(name, cameraSettings(file, item.id)));
      tinygltf::Node lens = facingNode(name + " (camera)");
      lens.camera = static_cast<int>(model_.cameras.size() - 1);
      int lensNode = addNode(std::move(lens));
      model_.nodes[i].children.push_back(lensNode);
    } else if (item.kind == hostsim::ItemKind::Light) {
      model_.lights.push_back(light(name, lightSettings(file, item.id)));
      tinygltf::Node lamp = facingNode(name + " (light)");
      lamp.extensions["KHR_lights_punctual"] =
          extras({{"light", tinygltf::Value(static_cast<int>(model_.lights.size() - 1))}});
      int lampNode = addNode(std::move(lamp));
      model_.nodes[i].children.push_back(lampNode);
    }
    if (item.pivot == hostsim::Vec3{0, 0, 0}) return static_cast<int>(i);
    tinygltf::Node pivot;
    pivot.name = name + " (pivot)";
    hostsim::Vec3 offset = gltf::position({-item.pivot[0], -item.pivot[1], -item.pivot[2]});
    pivot.translation.assign(offset.begin(), offset.end());
    pivot.extras = extras({{"pivotOf", tinygltf::Value(hexItemId(item.id))}});
    int pivotNode = addNode(std::move(pivot));
    model_.nodes[i].children.push_back(pivotNode);
    return pivotNode;
  }

  static tinygltf::Node facingNode(std::string name) {
    tinygltf::Node node;
    node.name = std::move(name);
    node.rotation.assign(gltf::kLookAlongForward.begin(), gltf::kLookAlongForward.end());
    return node;
  }

  static tinygltf::Camera camera(const std::string &name, const CameraSettings &settings) {
    tinygltf::Camera camera;
    camera.name = name;
    camera.type = "perspective";
    camera.perspective.yfov = settings.verticalFieldOfView();
    camera.perspective.aspectRatio = settings.aspectRatio();
    // glTF writers must give a far plane; both are in scene units.
    camera.perspective.znear = 0.1;
    camera.perspective.zfar = 10000;
    return camera;
  }

  static tinygltf::Light light(const std::string &name, const LightSettings &settings) {
    tinygltf::Light light;
    light.name = name;
    light.color.assign(settings.color.begin(), settings.color.end());
    light.intensity = settings.intensity;
    switch (settings.kind) {
      case LightKind::Distant:
        light.type = "directional";
        break;
      case LightKind::Point:
        light.type = "point";
        break;
      case LightKind::Spot:
        light.type = "spot";
        light.spot.innerConeAngle = 0;
        light.spot.outerConeAngle = settings.coneAngleRadians;
        break;
    }
    return light;
  }

  void animation() {
    struct Track {
      int node;
      const char *path;
      const std::vector<double> *values;
      int type;
      size_t width;
    };
    std::vector<Track> tracks;
    for (size_t i = 0; i < motion_.size(); ++i) {
      const NodeMotion &m = motion_[i];
      int node = static_cast<int>(i);
      if (changes(m.translation, 3))
        tracks.push_back({node, "translation", &m.translation, TINYGLTF_TYPE_VEC3, 3});
      if (changes(m.rotation, 4))
        tracks.push_back({node, "rotation", &m.rotation, TINYGLTF_TYPE_VEC4, 4});
      if (changes(m.scale, 3)) tracks.push_back({node, "scale", &m.scale, TINYGLTF_TYPE_VEC3, 3});
    }
    if (tracks.empty()) return;
    std::vector<double> input = gltfTimes(samples_.range, samples_.framesPerSecond);
    int timeView = buffer_.beginView();
    int timeAccessor = buffer_.floats(input, TINYGLTF_TYPE_SCALAR, 1, timeView);
    model_.accessors[static_cast<size_t>(timeAccessor)].minValues = {input.front()};
    model_.accessors[static_cast<size_t>(timeAccessor)].maxValues = {input.back()};
    buffer_.endView(timeView);
    int outputView = buffer_.beginView();
    tinygltf::Animation animation;
    const FrameRange &range = samples_.range;
    animation.name = "frames " + std::to_string(range.first) + " to " + std::to_string(range.last);
    for (const Track &track : tracks) {
      tinygltf::AnimationSampler sampler;
      sampler.input = timeAccessor;
      sampler.output = buffer_.floats(*track.values, track.type, track.width, outputView);
      sampler.interpolation = "LINEAR";
      animation.samplers.push_back(sampler);
      tinygltf::AnimationChannel channel;
      channel.sampler = static_cast<int>(animation.samplers.size() - 1);
      channel.target_node = track.node;
      channel.target_path = track.path;
      animation.channels.push_back(channel);
    }
    buffer_.endView(outputView);
    asset_.channels = animation.channels.size();
    model_.animations.push_back(std::move(animation));
    model_.buffers[0].data.shrink_to_fit();
  }

  std::string serialize(GltfForm form) {
    // A binary file counts its length in 32 bits.
    const size_t limit = std::numeric_limits<uint32_t>::max() / 2;
    if (!model_.buffers.empty() && model_.buffers[0].data.size() > limit) {
      throw CommandError(
          "the motion comes to more than 2 GB, past what a glTF file holds; "
          "give a shorter --frames range or a larger step");
    }
    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    if (!writer.WriteGltfSceneToStream(&model_, out, false, form == GltfForm::Binary)) {
      throw CommandError("the glTF writer failed");
    }
    return std::move(out).str();
  }

  SceneSession &session_;
  const SceneSamples &samples_;
  tinygltf::Model model_;
  BufferWriter buffer_;
  GltfAsset asset_;
  std::vector<NodeMotion> motion_;
  std::unordered_map<ItemId, size_t> indexOf_;
};

}  // namespace

GltfForm gltfFormOf(const std::string &path) {
  if (hasEnding(path, ".glb")) return GltfForm::Binary;
  if (hasEnding(path, ".gltf")) return GltfForm::Text;
  throw UsageError("the glTF file's name must end in .glb or .gltf: " + path);
}

std::vector<double> gltfTimes(const FrameRange &range, double framesPerSecond) {
  std::vector<double> times;
  times.reserve(static_cast<size_t>(range.count()));
  for (long long f = 0; f < range.count(); ++f) {
    double t =
        static_cast<float>((static_cast<double>(range.frame(f)) - range.first) / framesPerSecond);
    if (!times.empty() && !(t > times.back())) {
      throw CommandError("frames " + std::to_string(range.frame(f - 1)) + " and " +
                         std::to_string(range.frame(f)) +
                         " fall on one glTF time (float32); give a shorter range");
    }
    times.push_back(t);
  }
  return times;
}

NodeMotion nodeMotion(const std::vector<hostsim::LocalMotion> &motion) {
  NodeMotion out;
  out.translation.reserve(motion.size() * 3);
  out.rotation.reserve(motion.size() * 4);
  out.scale.reserve(motion.size() * 3);
  for (const hostsim::LocalMotion &m : motion) {
    hostsim::Vec3 t = gltf::position(m.position);
    out.translation.insert(out.translation.end(), t.begin(), t.end());
    gltf::Quaternion q = gltf::rotation(m.rotation);
    size_t n = out.rotation.size();
    if (n >= 4) {
      double dot = 0;
      for (int c = 0; c < 4; ++c) dot += q[c] * out.rotation[n - 4 + c];
      if (dot < 0) {
        for (double &c : q) c = -c;
      }
    }
    out.rotation.insert(out.rotation.end(), q.begin(), q.end());
    hostsim::Vec3 s = gltf::scale(m.scale);
    out.scale.insert(out.scale.end(), s.begin(), s.end());
  }
  return out;
}

GltfAsset buildGltf(SceneSession &session, const SceneSamples &samples, GltfForm form) {
  return ModelBuilder(session, samples).build(form);
}

}  // namespace tools
