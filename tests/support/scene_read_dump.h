// A scene read written out in full as text: every item, key and number (as
// its bits), every section and handler block, the error, and the bytes the
// file writes back, unedited and after one edit of each kind. Two reads that
// give the same dump are the same read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostsim/diagnostics.h"
#include "hostsim/files/scene_file.h"

namespace testing_support {

std::string dumpSceneRead(const hostsim::SceneRead &read);

// The fault reading `text` throws, "" when it reads; the dump of the read or
// "error " and the fault's text.
hostsim::Fault sceneTextFault(const std::string &text);
std::string sceneTextFaultText(const std::string &text);
std::string dumpSceneText(const std::string &text, bool &read);

// 64-bit FNV-1a of `text`, as 16 hex digits.
std::string fnv1aHex(std::string_view text);

}  // namespace testing_support
