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
