// What every page of the studio reads, published by the host thread after each
// change and read by the HTTP threads without a trip to the host: the studio's
// state, the page's model of the scene, and which page edits. One page edits at
// a time; any other watches. A page that has not been heard from for a while
// gives up editing, so a closed tab does not hold the scene.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/studio/studio_model.h"

namespace tools {

class StudioBoard {
 public:
  // How long an editing page's claim lasts without a request from it.
  static constexpr std::chrono::seconds kEditorLease{45};
  // Pages waiting for a change at once; more are answered at once.
  static constexpr int kMostWaiting = 16;

  // The host thread's side. Each publication moves the version on.
  void publishState(nlohmann::json state);
  void publishModel(std::shared_ptr<const StudioModel> model);
  // Whether the scene's file on disk still holds what the studio read or
  // saved (from the studio's watch on it): {changed, path}.
  void publishDisk(nlohmann::json disk);
  // The open panel's picture (PNG) and its version; version 0 and null when
  // no panel is open. Published just before the state that names it.
  void showPicture(unsigned version, std::shared_ptr<const std::string> png);
  // The picture of the panel's `version`; null when the panel shows another
  // (or none).
  std::shared_ptr<const std::string> picture(unsigned version) const;
  // The studio is closing: every waiting page is answered.
  void close();

  struct View {
    uint64_t version = 0;
    nlohmann::json state;
    std::shared_ptr<const StudioModel> model;
    bool closed = false;
    nlohmann::json disk;
  };
  View view() const;
  // Waits until the version is no longer `since`, the studio closes or
  // `limit` passes; false at once when kMostWaiting pages wait already.
  bool waitForChange(uint64_t since, std::chrono::milliseconds limit);

  // Editing. claim() makes the page the editor when no page edits (or the
  // editor's lease ran out) and gives its editor key; empty when another page
  // edits. isEditor() also renews the lease.
  std::string claim();
  // Editing for a page whose person has said to take it over from the page
  // that holds it: a new key, and the old one no longer edits.
  std::string takeOver();
  // The editing page goes: no page edits until one claims it.
  void release(const std::string &key);
  bool isEditor(const std::string &key);
  // "editor" for the editing page's key, "watcher" for any other while a page
  // edits, "free" when none does.
  std::string roleOf(const std::string &key) const;

 private:
  bool leaseHeld() const;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t version_ = 1;
  nlohmann::json state_ = nlohmann::json::object();
  std::shared_ptr<const StudioModel> model_;
  nlohmann::json disk_ = nlohmann::json::object();
  unsigned pictureVersion_ = 0;
  std::shared_ptr<const std::string> picture_;
  bool closed_ = false;
  int waiting_ = 0;
  std::string editorKey_;
  std::chrono::steady_clock::time_point editorSeen_{};
};

}  // namespace tools
