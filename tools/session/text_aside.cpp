/*
 * Stores a text once, in the constructor, and gives back copies or ranges of it from whichever
 * place took it. A set scratch_ means that the text is in the scratch file; a null one means that
 * held_ has it, so both readers test that pointer first.
 */
#include "tools/session/text_aside.h"

#include <filesystem>
#include <system_error>

#include "hostsim/diagnostics.h"
#include "hostsim/io/output_error.h"
#include "hostsim/io/text_file.h"

namespace tools {

namespace {

std::unique_ptr<hostsim::ScratchFile> scratchWith(const std::string &text,
                                                  const std::string &folder) {
  auto scratch = std::make_unique<hostsim::ScratchFile>(folder);
  if (!text.empty()) scratch->append(text.data(), text.size());
  return scratch;
}

}  // namespace

TextAside::TextAside(const std::string &text, const std::string &folder) {
  std::error_code error;
  const std::string temporary = std::filesystem::temp_directory_path(error).string();
  std::string why;
  for (const std::string &where : {folder, temporary}) {
    if (where.empty()) continue;
    try {
      // scratch_ is set only after the whole text is written, so a folder that fails halfway
      // leaves it null and the next one is tried.
      scratch_ = scratchWith(text, where);
      return;
    } catch (const hostsim::OutputError &failure) {
      if (why.empty()) why = failure.what();
    }
  }
  held_ = text;
  hostsim::reportWarning(
      {"scene text held in memory",
       why + "; the scene's text stays in memory (" + hostsim::byteSize(text.size()) + ")"});
}

std::string TextAside::text() const {
  if (!scratch_) return held_;
  std::string text(static_cast<size_t>(scratch_->size()), '\0');
  if (!text.empty()) scratch_->readAt(0, text.data(), text.size());
  return text;
}

void TextAside::read(uint64_t offset, char *data, size_t size) const {
  if (scratch_) {
    scratch_->readAt(offset, data, size);
  } else {
    held_.copy(data, size, static_cast<size_t>(offset));
  }
}

std::string asideFolderFor(const std::string &path, const std::string &out) {
  const std::string &file = path == hostsim::kStandardInput ? out : path;
  std::string folder = std::filesystem::path(file).parent_path().string();
  // A bare "a.txt" has an empty parent, and the constructor skips empty folders, so the current
  // folder is named outright.
  return folder.empty() ? "." : folder;
}

}  // namespace tools
