// The page's model (studio_model.h) made from the live scene on the host
// thread: the whole of it (every item sampled, the glTF built), or, after an
// edit, from the model before with only what the edit reaches made again: the
// items whose blocks changed, the items that read them or hang from them, on
// and on, and the world source channels and paths of those; new source
// channels and paths too. Everything else is the model before's own parts.
#pragma once

#include <memory>

#include "tools/export/object_meshes.h"
#include "tools/session/frame_range.h"
#include "tools/session/scene_session.h"
#include "tools/studio/studio_model.h"

namespace tools {

std::shared_ptr<const StudioModel> wholeModel(SceneSession &session, const FrameRange &range,
                                              const SceneMeshes &meshes, unsigned version);

// Null when the scene's items are no longer the model's (the whole model is
// made again then).
std::shared_ptr<const StudioModel> changedModel(const StudioModel &before, SceneSession &session,
                                                const FrameRange &range, unsigned version);

}  // namespace tools
