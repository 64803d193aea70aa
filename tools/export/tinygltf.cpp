// The one translation unit that holds tinygltf's implementation, and with it
// the JSON of single parts as its writer makes them.
#define TINYGLTF_IMPLEMENTATION
#include "tools/export/tinygltf.h"

namespace tools {

std::string accessorJson(const tinygltf::Accessor &accessor) {
  json object;
  tinygltf::SerializeGltfAccessor(accessor, object);
  return tinygltf::JsonToString(object);
}

std::string animationSamplerJson(const tinygltf::AnimationSampler &sampler) {
  json object;
  tinygltf::SerializeGltfAnimationSampler(sampler, object);
  return tinygltf::JsonToString(object);
}

std::string animationChannelJson(const tinygltf::AnimationChannel &channel) {
  json object;
  tinygltf::SerializeGltfAnimationChannel(channel, object);
  return tinygltf::JsonToString(object);
}

}  // namespace tools
