// tinygltf as this program uses it: writing only, no images, no file access of
// its own (outputs go through hostsim::OutputFile). Include this, never <tiny_gltf.h>.
#pragma once

// Its file writers need <fstream> even when it does no file access.
#include <fstream>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

namespace tools {

// The JSON of one accessor, animation sampler or animation channel, as
// tinygltf's writer puts it inside a model's: for a writer that turns each
// into text as it is made rather than holding thousands of them to the end.
std::string accessorJson(const tinygltf::Accessor &accessor);
std::string animationSamplerJson(const tinygltf::AnimationSampler &sampler);
std::string animationChannelJson(const tinygltf::AnimationChannel &channel);

}  // namespace tools
