// New files under names no one can guess or plant in advance: the ground of
// outputs written beside their final name and of scratch files.
#pragma once

#include <string>

namespace hostsim {

// Creates a new file `.STEM.WRITER.TAG.tmp` in `folder`, WRITER this process
// (writer_process.h), TAG random, open for writing (`readable`: for reading
// too), created exclusively: a file or link already at the name is never
// followed nor reused; another name is tried. Such files of STEM left by a
// writer that has ended (killed before it could remove them) are removed
// first.
// `temporary` asks the system to remove it once closed, where it can (on
// Windows; elsewhere the caller unlinks it). Returns the descriptor and sets
// `path`, or -1 with errno set.
int createUniqueFile(const std::string &folder, const std::string &stem, bool readable,
                     bool temporary, std::string &path);

// The system's message for errno value `error`.
std::string systemErrorText(int error);

}  // namespace hostsim
