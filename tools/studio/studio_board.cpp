/*
 * Keeps the latest state, model, disk report and picture under one mutex, together with the key
 * and time of the editing lease. A change that pages must notice raises version_ inside the lock
 * and notifies after it, so a page waits with the version it last saw and then takes everything at
 * once from view(). A picture raises no version itself: the state published after it does.
 */
#include "tools/studio/studio_board.h"

#include "tools/studio/studio_token.h"

namespace tools {

void StudioBoard::publishState(nlohmann::json state) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = std::move(state);
    ++version_;
  }
  changed_.notify_all();
}

void StudioBoard::publishModel(std::shared_ptr<const StudioModel> model) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    model_ = std::move(model);
    ++version_;
  }
  changed_.notify_all();
}

void StudioBoard::publishDisk(nlohmann::json disk) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An equal report leaves the version alone, so no waiting page wakes for nothing.
    if (disk_ == disk) return;
    disk_ = std::move(disk);
    ++version_;
  }
  changed_.notify_all();
}

void StudioBoard::showPicture(unsigned version, std::shared_ptr<const std::string> png) {
  std::lock_guard<std::mutex> lock(mutex_);
  pictureVersion_ = version;
  picture_ = std::move(png);
}

std::shared_ptr<const std::string> StudioBoard::picture(unsigned version) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Version 0 is refused first because pictureVersion_ is itself 0 while no panel is open.
  return version != 0 && version == pictureVersion_ ? picture_ : nullptr;
}

void StudioBoard::close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    ++version_;
  }
  changed_.notify_all();
}

StudioBoard::View StudioBoard::view() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {version_, state_, model_, closed_, disk_};
}

bool StudioBoard::waitForChange(uint64_t since, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (waiting_ >= kMostWaiting) return false;
  ++waiting_;
  // A version that already moved past `since` ends the wait at once, so a change between view()
  // and this call is not missed. The wait lets go of the mutex, which lets others publish and be
  // counted in waiting_.
  changed_.wait_for(lock, limit, [&] { return version_ != since || closed_; });
  --waiting_;
  return true;
}

bool StudioBoard::leaseHeld() const {
  // Reads the lease without locking: the caller holds mutex_.
  return !editorKey_.empty() && std::chrono::steady_clock::now() - editorSeen_ < kEditorLease;
}

std::string StudioBoard::claim() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (leaseHeld()) return "";
  editorKey_ = randomToken(16);
  editorSeen_ = std::chrono::steady_clock::now();
  return editorKey_;
}

std::string StudioBoard::takeOver() {
  std::string key;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    editorKey_ = randomToken(16);
    editorSeen_ = std::chrono::steady_clock::now();
    key = editorKey_;
    ++version_;  // the page that edited learns at once that it watches
  }
  changed_.notify_all();
  return key;
}

void StudioBoard::release(const std::string &key) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A page that lost editing to takeOver() still has its old key, which must not end the new
    // editor's lease.
    if (!leaseHeld() || !sameSecret(key, editorKey_)) return;
    editorKey_.clear();
    ++version_;
  }
  changed_.notify_all();
}

bool StudioBoard::isEditor(const std::string &key) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!leaseHeld() || !sameSecret(key, editorKey_)) return false;
  editorSeen_ = std::chrono::steady_clock::now();
  return true;
}

std::string StudioBoard::roleOf(const std::string &key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Asking for the role does not renew the lease; isEditor() does.
  if (!leaseHeld()) return "free";
  return sameSecret(key, editorKey_) ? "editor" : "watcher";
}

}  // namespace tools
