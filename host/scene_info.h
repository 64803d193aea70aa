/* "LW Scene Info": facts about the loaded scene. */
#ifndef VESTROW_HOST_SCENE_INFO_H
#define VESTROW_HOST_SCENE_INFO_H

#include <stddef.h>

#include "host/abi.h"

HOST_BEGIN_C

typedef struct SceneInfo {
  /* Fields the module does not read; they keep framesPerSecond at byte 40. */
  int32_t reserved[10];
  /* Frames per second; frame f is at time f / framesPerSecond seconds. */
  double framesPerSecond;
} SceneInfo;

HOST_ASSERT_OFFSET(SceneInfo, framesPerSecond, 40);

HOST_END_C

#endif
