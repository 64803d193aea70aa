// Base64 (RFC 4648, with padding), for binary data inside text outputs.
#pragma once

#include <string>
#include <vector>

namespace tools {

std::string base64(const std::string &bytes);
// Doubles as little-endian IEEE 754 bytes, in base64: every bit kept.
std::string doublesBase64(const std::vector<double> &values);
// Floats the same way: four bytes each.
std::string floatsBase64(const std::vector<float> &values);

}  // namespace tools
