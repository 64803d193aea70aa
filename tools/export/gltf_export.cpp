/*
 * Turns a scene and its sampled motion into one glTF asset. buildGltf puts a check in front of the
 * sample blocks and hands them to ModelBuilder, which lays out the nodes, then writes animation
 * keys block by block, and at the end serializes the model. Item i is node i throughout, and
 * pivot, lens, lamp and mesh nodes come after the items. The result is a head, a body that may lie
 * partly in a scratch file, and a tail, which writeTo puts out in that order.
 */
#include "tools/export/gltf_export.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "hostsim/text/host_text.h"
#include "tools/commands.h"
#include "tools/export/base64.h"
#include "tools/export/gltf_buffer.h"
#include "tools/export/gltf_frame.h"
#include "tools/export/gltf_keys.h"
#include "tools/export/gltf_meshes.h"
#include "tools/export/gltf_values.h"
#include "tools/export/item_settings.h"
#include "tools/export/tinygltf.h"
#include "tools/file_ending.h"
#include "tools/session/item_id.h"

namespace tools {

namespace {

// Whether any key's `width` numbers differ from the first key's.
bool changes(const std::vector<double> &values, size_t width) {
  // Starts at the second key and compares exactly, i % width being the same component of the first
  // key. No keys or a single key count as no change.
  for (size_t i = width; i < values.size(); ++i) {
    if (values[i] != values[i % width]) return true;
  }
  return false;
}

// The last component has its own default because a quaternion at rest is 0, 0, 0, 1; translation
// and scale pass the same number twice.
bool isDefault(const double *values, size_t width, double rest, double last) {
  for (size_t i = 0; i + 1 < width; ++i) {
    if (values[i] != rest) return false;
  }
  return values[width - 1] == last;
}

// An item's keys in time order: every frame, the two sides of each jump, the
// point of each bend.
struct ItemKeys {
  // Parallel to motion: times[k] is the moment of motion[k], and the times strictly increase.
  std::vector<float> times;
  std::vector<hostsim::LocalMotion> motion;
};

// The float32 time of a jump's key strictly between `low` and `high`, the
// nearest to `seconds` there (a jump narrowed to a millionth of a frame is
// often nearer to a frame than float32 tells apart); false when float32 has
// no time between them.
bool timeBetween(double seconds, float low, float high, float &out) {
  // Near 100 seconds float32 steps by about 0.0000076, while a millionth of a frame at 30 fps is
  // 0.000000033 seconds, so rounding often lands on a bound. The result is then moved one float
  // inward. With neighbouring floats as bounds, it goes from one bound to the other and the last
  // test refuses it.
  float t = static_cast<float>(seconds);
  if (!(t > low)) t = std::nextafter(low, high);
  if (!(t < high)) t = std::nextafter(high, low);
  if (!(t > low && t < high)) return false;
  out = t;
  return true;
}

// Merges the frames with the item's breaks in one pass. The breaks must be sorted by `after`, and
// each must have a frame following it, as times[f + 1] is read. `times` holds one entry per
// sampled frame, as gltfTimes returns them.
ItemKeys itemKeys(const SceneSamples &samples, size_t i, const std::vector<double> &times) {
  ItemKeys keys;
  const std::vector<hostsim::LocalMotion> &frames = samples.motion[i];
  const std::vector<MotionBreak> &jumps = samples.breaks[i];
  keys.times.reserve(frames.size() + 2 * jumps.size());
  keys.motion.reserve(frames.size() + 2 * jumps.size());
  // Break positions are scene frames, while glTF time starts at the range's first frame: frame
  // 12.5 in a range from 10 at 30 fps is at 2.5 / 30 = 0.083 seconds.
  const double first = samples.range.first;
  size_t next = 0;
  for (size_t f = 0; f < frames.size(); ++f) {
    keys.times.push_back(static_cast<float>(times[f]));
    keys.motion.push_back(frames[f]);
    for (; next < jumps.size() && jumps[next].after == static_cast<long long>(f); ++next) {
      const MotionBreak &jump = jumps[next];
      float high = static_cast<float>(times[f + 1]);
      float before, at;
      // The lower bound is the last key written, not the frame, so several breaks between two
      // frames keep increasing times. A break with no room is left out.
      if (!timeBetween((jump.beforeFrame - first) / samples.framesPerSecond, keys.times.back(),
                       high, before)) {
        continue;
      }
      keys.times.push_back(before);
      keys.motion.push_back(jump.before);
      // A bend needs just its one key. For a jump that lands on the next frame, that frame's own
      // key is the far side.
      if (!jump.jump || jump.atNextFrame) continue;
      if (!timeBetween((jump.atFrame - first) / samples.framesPerSecond, before, high, at))
        continue;
      keys.times.push_back(at);
      keys.motion.push_back(jump.at);
    }
  }
  return keys;
}

// Makes a JSON object from name and value pairs, for the extras and also for the light extension's
// reference to its light.
tinygltf::Value extras(std::initializer_list<std::pair<const char *, tinygltf::Value>> fields) {
  tinygltf::Value::Object object;
  for (const auto &[key, value] : fields) object[key] = value;
  return tinygltf::Value(std::move(object));
}

// Builds the model: nodes and hierarchy, cameras, lights and meshes, the
// animation block by block.
class ModelBuilder {
 public:
  ModelBuilder(SceneSession &session, const FrameRange &range, const SceneMeshes *meshes,
               const std::string &spillFolder)
      : session_(session), range_(range), meshes_(meshes), buffer_(model_, spillFolder) {}

  // Good for one call, since serialize empties the model and the asset is moved out. The nodes
  // must exist before the animation, which writes their rest poses and targets them by index.
  GltfAsset build(const SampleBlocks &blocks, GltfForm form) {
    model_.asset.version = "2.0";
    model_.asset.generator = "vestrow-host export";
    const std::vector<hostsim::Item> &items = session_.scene().items();
    const size_t count = items.size();
    asset_.itemNodes = gltfItemNodes(session_.scene());
    // Filled before any parent is looked up, because parentInScene takes an id missing here for
    // one outside the scene.
    for (size_t i = 0; i < count; ++i) indexOf_[items[i].id] = i;
    // Gives the items the first nodes, so that nodes added later cannot shift the numbers
    // gltfItemNodes promises.
    model_.nodes.resize(count);
    std::vector<int> attach(count);  // the node an item's children hang from
    for (size_t i = 0; i < count; ++i) attach[i] = itemNode(i);
    if (meshes_ != nullptr) addMeshes(attach);
    tinygltf::Scene scene;
    scene.name = sceneName();
    for (size_t i = 0; i < count; ++i) {
      ItemId parent = parentInScene(items[i].id);
      if (parent == 0) {
        scene.nodes.push_back(static_cast<int>(i));
      } else {
        // A child hangs from its parent's pivot node where there is one, so the pivot's offset
        // reaches it too.
        model_.nodes[static_cast<size_t>(attach[indexOf_.at(parent)])].children.push_back(
            static_cast<int>(i));
      }
    }
    scene.extras = extras({{"framesPerSecond", tinygltf::Value(session_.scene().framesPerSecond)},
                           {"firstFrame", tinygltf::Value(range_.first)},
                           {"lastFrame", tinygltf::Value(range_.last)},
                           {"frameStep", tinygltf::Value(range_.step)}});
    model_.scenes.push_back(std::move(scene));
    model_.defaultScene = 0;
    animation(blocks);
    // Counted before serialize, which replaces the model with an empty one.
    asset_.nodes = model_.nodes.size();
    asset_.cameras = model_.cameras.size();
    asset_.lights = model_.lights.size();
    serialize(form);
    return std::move(asset_);
  }

 private:
  void addMeshes(const std::vector<int> &attach) {
    std::vector<int> gltfMeshes = addGltfMeshes(model_, buffer_, *meshes_);
    const std::vector<hostsim::Item> &items = session_.scene().items();
    for (size_t i = 0; i < items.size(); ++i) {
      // Items can share a mesh: each gets a node of its own that points at the same glTF mesh.
      auto found = meshes_->meshOf.find(items[i].id);
      if (found == meshes_->meshOf.end()) continue;
      tinygltf::Node node;
      node.name = hostsim::hostTextToUtf8(items[i].name) + " (mesh)";
      node.mesh = gltfMeshes[found->second];
      node.extras = extras({{"meshOf", tinygltf::Value(hexItemId(items[i].id))}});
      // Adding a node may move the whole array, so the parent is looked up by index afterwards and
      // no reference is held across the call.
      int at = addNode(std::move(node));
      model_.nodes[static_cast<size_t>(attach[i])].children.push_back(at);
      ++asset_.meshes;
    }
  }

  std::string sceneName() const {
    if (!session_.hasFile()) return "scene";
    return hostsim::hostTextToUtf8(std::filesystem::path(session_.scenePath()).stem().string());
  }

  // The item's parent, 0 for a root; throws on a loop, which no tree can hold.
  ItemId parentInScene(ItemId id) const {
    ItemId parent = hostsim::parentOf(session_.scene(), id);
    if (parent == 0 || !indexOf_.count(parent)) return 0;
    ItemId at = parent;
    // A loop need not contain the starting item: with A under B, B under C and C under B, the walk
    // from A never meets A again. The step count ends that case, since a chain without a loop
    // cannot be longer than the number of items.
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
    const hostsim::Item &item = session_.scene().items()[i];
    const std::string name = hostsim::hostTextToUtf8(item.name);
    {
      // The reference is confined to this block because addNode below can reallocate the nodes.
      tinygltf::Node &node = model_.nodes[i];
      node.name = name;
      node.extras = extras({{"itemId", tinygltf::Value(hexItemId(item.id))},
                            {"kind", tinygltf::Value(std::string(hostsim::kindName(item.kind)))}});
    }
    const hostsim::SceneFile *file = session_.hasFile() ? &session_.file() : nullptr;
    if (item.kind == hostsim::ItemKind::Camera) {
      model_.cameras.push_back(camera(name, cameraSettings(file, item.id)));
      // The lens is a separate child so that its turn applies to the camera alone; glTF cameras
      // look along -Z, and the item's other children must not be rotated with it.
      tinygltf::Node lens = facingNode(name + " (camera)");
      lens.camera = static_cast<int>(model_.cameras.size() - 1);
      int lensNode = addNode(std::move(lens));
      model_.nodes[i].children.push_back(lensNode);
    } else if (item.kind == hostsim::ItemKind::Light) {
      model_.lights.push_back(light(name, lightSettings(file, item.id)));
      // glTF's punctual lights also shine along -Z, so the lamp gets the same turning child as the
      // lens.
      tinygltf::Node lamp = facingNode(name + " (light)");
      lamp.extensions["KHR_lights_punctual"] =
          extras({{"light", tinygltf::Value(static_cast<int>(model_.lights.size() - 1))}});
      int lampNode = addNode(std::move(lamp));
      model_.nodes[i].children.push_back(lampNode);
    }
    // Without a pivot no extra node is needed, and children hang from the item itself.
    if (item.pivot == hostsim::Vec3{0, 0, 0}) return static_cast<int>(i);
    tinygltf::Node pivot;
    pivot.name = name + " (pivot)";
    // The negated pivot moves the pivot point to the item's origin, so the item's rotation and
    // scale act about it: a pivot of 1, 2, 3 is converted from -1, -2, -3. The lens and lamp hang
    // from the item node and do not get this offset.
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
        // The light fades from its axis outward, reaching nothing at the outer angle, which glTF
        // measures from the axis.
        light.spot.innerConeAngle = 0;
        light.spot.outerConeAngle = settings.coneAngleRadians;
        break;
    }
    return light;
  }

  // The node's values at the first frame.
  void restPose(tinygltf::Node &node, const NodeMotion &m) {
    // Needs at least one key. Values equal to glTF's defaults are left out; for a value that never
    // changes, channel writes nothing and this pose is what carries it.
    if (!isDefault(m.translation.data(), 3, 0, 0))
      node.translation.assign(m.translation.begin(), m.translation.begin() + 3);
    if (!isDefault(m.rotation.data(), 4, 0, 1))
      node.rotation.assign(m.rotation.begin(), m.rotation.begin() + 4);
    if (!isDefault(m.scale.data(), 3, 1, 1))
      node.scale.assign(m.scale.begin(), m.scale.begin() + 3);
  }

  // `values` holds `width` numbers for each time.
  void channel(int node, const char *path, const std::vector<float> &times,
               const std::vector<double> &values, size_t width, KeyBlend blend) {
    if (!changes(values, width)) return;
    std::vector<KeyAt> keys;
    keys.reserve(times.size());
    // The keys point into `values` without copying, so it has to stay unchanged until leanKeys has
    // returned.
    for (size_t k = 0; k < times.size(); ++k) keys.push_back({times[k], &values[k * width]});
    ChannelKeys lean = leanKeys(keys, width, blend);
    tinygltf::AnimationSampler sampler;
    sampler.input = timeAccessor(lean.times);
    sampler.output = buffer_.floats(lean.values.data(), lean.times.size(), width, gltfType(width),
                                    animationView_);
    sampler.interpolation = "LINEAR";
    tinygltf::AnimationChannel channel;
    // The count before the increment below is this sampler's index in the array.
    channel.sampler = static_cast<int>(asset_.channels);
    channel.target_node = node;
    channel.target_path = path;
    // Each sampler has its channel: one count for both.
    if (asset_.channels++ > 0) {
      samplersJson_ += ',';
      channelsJson_ += ',';
    }
    samplersJson_ += animationSamplerJson(sampler);
    channelsJson_ += animationChannelJson(channel);
    asset_.keys += lean.times.size();
  }

  // Times shared by the channels that keep them all: every frame's.
  int timeAccessor(const std::vector<float> &times) {
    // An exact comparison is enough, as both lists come from the same rounded times. A channel
    // that lost a key in leanKeys gets its own accessor.
    const bool everyFrame = times == frameTimes_;
    if (everyFrame && frameTimesAccessor_ >= 0) return frameTimesAccessor_;
    // The bounds are asked for because glTF requires a minimum and maximum on an animation's input
    // times.
    int accessor =
        buffer_.floats(times.data(), times.size(), 1, TINYGLTF_TYPE_SCALAR, animationView_, true);
    if (everyFrame) frameTimesAccessor_ = accessor;
    return accessor;
  }

  void animateBlock(const SceneSamples &block, size_t first) {
    for (size_t b = 0; b < block.items.size(); ++b) {
      // `first` is the scene index of the block's first item: entry 2 of a block starting at 100
      // is item 102, and so node 102.
      const size_t i = first + b;
      ItemKeys keys = itemKeys(block, b, times_);
      NodeMotion m = nodeMotion(keys.motion);
      restPose(model_.nodes[i], m);
      const int node = static_cast<int>(i);
      channel(node, "translation", keys.times, m.translation, 3, KeyBlend::Linear);
      channel(node, "rotation", keys.times, m.rotation, 4, KeyBlend::Spherical);
      channel(node, "scale", keys.times, m.scale, 3, KeyBlend::Linear);
    }
  }

  void animation(const SampleBlocks &blocks) {
    times_ = gltfTimes(range_, session_.scene().framesPerSecond);
    // Loses nothing, since gltfTimes has already rounded each time to float32.
    frameTimes_.assign(times_.begin(), times_.end());
    buffer_.align();
    // One view takes the keys of every channel. It stays open while the blocks arrive, so no other
    // view may be started in between.
    animationView_ = buffer_.view(buffer_.size(), 0);
    blocks([this](const SceneSamples &block, size_t first) { animateBlock(block, first); });
    buffer_.endView(animationView_);
    // An empty view is not valid glTF. With no channels, no accessor refers to it, and it is still
    // the last one, so removing it shifts no index.
    if (asset_.channels == 0) model_.bufferViews.pop_back();
  }

  // The members tinygltf's JSON of the model leaves out, the accessors and
  // the animation, held as text: as tinygltf writes them, its objects' keys
  // in order ("channels", "name", "samplers"), both before "asset", the
  // member every model has.
  size_t leadingSize() const {
    // An upper estimate used for reserving: the fixed text around the accessors is 15 characters
    // and around the animation 53, under the 16 and 64 counted here.
    size_t bytes = 0;
    if (buffer_.accessors() > 0) bytes += 16 + buffer_.accessorsJson().size();
    if (asset_.channels > 0) {
      bytes += 64 + animationName().size() + channelsJson_.size() + samplersJson_.size();
    }
    return bytes;
  }

  void appendLeading(std::string &out) const {
    if (buffer_.accessors() > 0) {
      out += "\"accessors\":[";
      out += buffer_.accessorsJson();
      out += "],";
    }
    if (asset_.channels > 0) {
      out += "\"animations\":[{\"channels\":[";
      out += channelsJson_;
      out += "],\"name\":";
      out += animationName();
      out += ",\"samplers\":[";
      out += samplersJson_;
      out += "]}],";
    }
  }

  std::string animationName() const {
    // dump adds the quotes, so the name goes into the JSON text as it is: "frames 0 to 240",
    // quotes included.
    return nlohmann::json("frames " + std::to_string(range_.first) + " to " +
                          std::to_string(range_.last))
        .dump();
  }

  // The model as JSON, and the buffer after it: a GLB's chunks, or the
  // buffer's base64 inside a .gltf.
  void serialize(GltfForm form) {
    const size_t bytes = buffer_.size();
    // A binary file counts its length in 32 bits.
    const size_t limit = std::numeric_limits<uint32_t>::max() / 2;
    // Half the 32-bit range is kept for the JSON, the headers and the padding. The text form is
    // held to the same limit.
    if (bytes > limit) {
      throw CommandError(
          "the motion comes to more than 2 GB, past what a glTF file holds; "
          "give a shorter --frames range or a larger step");
    }
    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    // The two flags ask for compact JSON and no binary container, as the container is put together
    // below.
    if (!writer.WriteGltfSceneToStream(&model_, out, false, false)) {
      throw CommandError("the glTF writer failed");
    }
    // The buffer goes in by hand: tinygltf would copy it whole into the JSON
    // or the stream. The top-level object always holds "asset", so a member
    // more follows a comma.
    asset_.spilled = buffer_.takeSpilled();
    // The text is cut back to its last brace, dropping anything the writer put after it, and then
    // loses that brace too so that the buffers can be added as one more member.
    std::string rest = std::move(out).str();
    while (!rest.empty() && rest.back() != '}') rest.pop_back();
    if (rest.size() < 2 || rest.front() != '{') throw CommandError("the glTF writer failed");
    rest.pop_back();  // the closing brace
    // Frees the model before the JSON is copied. The buffer's reference stays valid, because the
    // object is assigned to and not destroyed.
    model_ = tinygltf::Model();
    asset_.body = buffer_.takePieces();
    const std::string length = std::to_string(bytes);
    // An empty buffer is left out, as glTF asks for a length of at least 1. In the text form this
    // string stops inside the data URI, where the base64 body follows.
    const std::string buffers =
        form == GltfForm::Text
            ? (bytes == 0 ? std::string()
                          : ",\"buffers\":[{\"byteLength\":" + length +
                                ",\"uri\":\"data:application/octet-stream;base64,")
            : (bytes == 0 ? std::string() : ",\"buffers\":[{\"byteLength\":" + length + "}]");
    // The JSON is made once, in place: a binary file's header before it is
    // filled in once its length is known.
    const size_t header = form == GltfForm::Binary ? 20 : 0;
    std::string head;
    // Past the texts, 1 is for the closing brace, 3 for the most padding and 8 for the header of
    // the binary chunk, so the string need not grow.
    head.reserve(header + rest.size() + leadingSize() + buffers.size() + 1 + 3 + 8);
    head.assign(header, '\0');
    head += '{';
    appendLeading(head);
    // Skips the opening brace, which has already been written ahead of the leading members.
    head.append(rest, 1, std::string::npos);
    // Swapping with an empty string gives the memory back at once, which clear need not do.
    std::string().swap(rest);
    head += buffers;
    if (form == GltfForm::Text) {
      if (bytes == 0) {
        head += '}';
      } else {
        // Closes, in order, the URI string, the buffer object, the buffers array and the top-level
        // object.
        asset_.tail = "\"}]}";
        asset_.base64Body = true;
      }
      asset_.head = std::move(head);
      return;
    }
    head += '}';
    // GLB chunks end on multiples of 4, and JSON is padded with spaces. The 20-byte header is such
    // a multiple itself, so the head's size can be tested: 1021 bytes get 3 spaces.
    head.append((4 - head.size() % 4) % 4, ' ');
    const size_t text = head.size() - header;
    const size_t padding = (4 - bytes % 4) % 4;
    // With a head of 1024 bytes the JSON is 1004; a buffer of 10 bytes gets 2 of padding, and the
    // total is 12 + 8 + 1004 + 8 + 10 + 2 = 1044.
    const size_t total = 12 + 8 + text + (bytes > 0 ? 8 + bytes + padding : 0);
    auto word = [](uint32_t w) {
      std::string four(4, '\0');
      for (int b = 0; b < 4; ++b) four[b] = static_cast<char>(w >> (8 * b));
      return four;
    };
    // Five words of four bytes replace exactly the 20 reserved ones, so the JSON behind them does
    // not move. The 2 is the version of the GLB container.
    head.replace(0, header,
                 "glTF" + word(2) + word(static_cast<uint32_t>(total)) +
                     word(static_cast<uint32_t>(text)) + "JSON");
    if (bytes > 0) {
      // The chunk's length includes the padding, while the byteLength in the JSON does not; glTF
      // allows that difference of up to 3 bytes.
      head += word(static_cast<uint32_t>(bytes + padding));
      // The explicit length keeps the zero byte that ends the chunk's type.
      head.append("BIN\0", 4);
      asset_.tail.assign(padding, '\0');
    }
    asset_.head = std::move(head);
  }

  SceneSession &session_;
  const FrameRange &range_;
  const SceneMeshes *meshes_;
  // Declared before buffer_, which is constructed with a reference to it.
  tinygltf::Model model_;
  GltfBuffer buffer_;
  GltfAsset asset_;
  // The animation's samplers and channels, as the members of its arrays.
  std::string samplersJson_, channelsJson_;
  int animationView_ = -1;
  // One time per frame of the range, shared by the items of every block; frameTimes_ is the
  // float32 copy that timeAccessor compares with.
  std::vector<double> times_;
  std::vector<float> frameTimes_;
  int frameTimesAccessor_ = -1;
  std::unordered_map<ItemId, size_t> indexOf_;
};

}  // namespace
// The export command calls this first, so a wrong ending fails before the scene is loaded.
GltfForm gltfFormOf(const std::string &path) {
  if (hasEnding(path, ".glb")) return GltfForm::Binary;
  if (hasEnding(path, ".gltf")) return GltfForm::Text;
  throw UsageError("the glTF file's name must end in .glb or .gltf: " + path);
}

std::vector<double> gltfTimes(const FrameRange &range, double framesPerSecond) {
  std::vector<double> times;
  times.reserve(static_cast<size_t>(range.count()));
  for (long long f = 0; f < range.count(); ++f) {
    // Rounded to float32 but kept as a double, so the order test sees what the file will hold.
    // Frame 40 of a range from 10 at 30 fps is at 1 second.
    double t =
        static_cast<float>((static_cast<double>(range.frame(f)) - range.first) / framesPerSecond);
    // glTF needs strictly increasing times. Past 524288 seconds float32 steps by 0.0625, more than
    // the 0.033 of a frame at 30 fps, so two frames can meet there.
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
      // q and -q are the same rotation, but blending between opposite signs would go the long way
      // round. The comparison is with the key already stored, so one flip carries on: after 0, 0,
      // 0, 1 a key of 0, 0, 0, -1 is stored as 0, 0, 0, 1, and changes sees no motion.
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

// Takes the same path as animateBlock, so the keys match those of the glTF, but returns them
// instead of writing them. Unlike channel, it passes on values that never change.
NodeChannels itemChannels(const SceneSamples &samples, size_t i, const std::vector<double> &times) {
  ItemKeys keys = itemKeys(samples, i, times);
  NodeMotion m = nodeMotion(keys.motion);
  auto lean = [&keys](const std::vector<double> &values, size_t width, KeyBlend blend) {
    std::vector<KeyAt> at;
    at.reserve(keys.times.size());
    for (size_t k = 0; k < keys.times.size(); ++k)
      at.push_back({keys.times[k], &values[k * width]});
    return leanKeys(at, width, blend);
  };
  return {lean(m.translation, 3, KeyBlend::Linear), lean(m.rotation, 4, KeyBlend::Spherical),
          lean(m.scale, 3, KeyBlend::Linear)};
}

std::vector<int> gltfItemNodes(const hostsim::Scene &scene) {
  std::vector<int> nodes(scene.items().size());
  // Must agree with ModelBuilder::build, which makes the items' nodes first and in scene order.
  // Callers can thus have the numbers before a glTF is built.
  for (size_t i = 0; i < nodes.size(); ++i) nodes[i] = static_cast<int>(i);
  return nodes;
}

GltfAsset buildGltf(SceneSession &session, const FrameRange &range, const SampleBlocks &blocks,
                    const SceneMeshes *meshes, GltfForm form, const std::string &spillFolder) {
  // Each block is checked before it is taken: nothing is built of a value glTF cannot hold.
  SampleBlocks checked = [&](const std::function<void(const SceneSamples &, size_t)> &take) {
    // Wraps the caller's source, so the check runs on each block just before it is used and no
    // second pass over the samples is needed.
    blocks([&](const SceneSamples &block, size_t first) {
      refuseValuesGltfCannotHold(session, block);
      take(block, first);
    });
  };
  return ModelBuilder(session, range, meshes, spillFolder).build(checked, form);
}

GltfAsset buildGltf(SceneSession &session, const SceneSamples &samples, GltfForm form,
                    const SceneMeshes *meshes) {
  SampleBlocks whole = [&samples](const std::function<void(const SceneSamples &, size_t)> &take) {
    // The whole scene is one block that starts at item 0.
    take(samples, 0);
  };
  return buildGltf(session, samples.range, whole, meshes, form);
}

size_t GltfAsset::size() const {
  // A spilled piece of 786432 bytes and a held one of 100 make 786532, which in base64 is 262178
  // groups of 4, or 1048712 characters.
  size_t bytes = spilled ? static_cast<size_t>(spilled->size()) : 0;
  for (const std::string &piece : body) bytes += piece.size();
  // Every piece but the last is a multiple of 3 bytes long.
  return head.size() + (base64Body ? (bytes + 2) / 3 * 4 : bytes) + tail.size();
}

void GltfAsset::writeTo(hostsim::TextSink &sink) const {
  sink.write(head);
  // Pieces are encoded one at a time, and their base64 joins without padding in the middle because
  // each full piece divides by 3.
  auto piece = [&](const std::string &bytes) { sink.write(base64Body ? base64(bytes) : bytes); };
  if (spilled) {
    std::string read(GltfBuffer::kPiece, '\0');
    // Whole reads suffice, since GltfBuffer spills nothing but full pieces.
    for (uint64_t at = 0; at < spilled->size(); at += GltfBuffer::kPiece) {
      spilled->readAt(at, read.data(), GltfBuffer::kPiece);
      piece(read);
    }
  }
  for (const std::string &bytes : body) piece(bytes);
  sink.write(tail);
}

std::string GltfAsset::bytes() const {
  hostsim::StringSink sink;
  // size() gives the exact length beforehand, so the text does not have to be copied as it grows.
  sink.text.reserve(size());
  writeTo(sink);
  return std::move(sink.text);
}

}  // namespace tools
