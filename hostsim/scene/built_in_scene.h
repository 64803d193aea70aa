// A small scene the command and the tests can open without a scene file: two
// objects, a rig with a chain of three bones, a camera and a light.
#pragma once

#include "hostsim/scene/scene.h"

namespace hostsim {

Scene builtInScene();

}  // namespace hostsim
