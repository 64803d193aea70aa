// Writes a generated scene file, for benchmarks run by scripts:
//   generate_scene OUT.lws OBJECTS BONES_PER_OBJECT DRIVEN LIGHTS CAMERAS FIRST LAST
//                  [KEYED_CHANNELS KEYS_PER_CHANNEL]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "hostsim/io/output_file.h"
#include "tests/generator/scene_generator.h"

// Turns positional arguments into a scene shape, generates the scene's text from it and writes
// that out, exiting with 2 for a wrong argument count and 1 when generating or writing throws.
int main(int argc, char **argv) {
  // argc counts the program's name too: 8 arguments or 10, so the last two come together or not at
  // all.
  if (argc != 9 && argc != 11) {
    std::fprintf(stderr,
                 "usage: generate_scene OUT.lws OBJECTS BONES_PER_OBJECT DRIVEN LIGHTS CAMERAS "
                 "FIRST LAST [KEYED_CHANNELS KEYS_PER_CHANNEL]\n");
    return 2;
  }
  generator::SceneShape shape;
  shape.objects = std::atoi(argv[2]);
  shape.bonesPerObject = std::atoi(argv[3]);
  shape.drivenTargets = std::atoi(argv[4]);
  shape.lights = std::atoi(argv[5]);
  shape.cameras = std::atoi(argv[6]);
  shape.firstFrame = std::atoi(argv[7]);
  // The last frame is itself part of the range: 300 frames from 0 are given as 0 299.
  shape.lastFrame = std::atoi(argv[8]);
  if (argc == 11) {
    shape.keyedChannels = std::atoi(argv[9]);
    shape.keysPerChannel = std::atoi(argv[10]);
  }
  try {
    // The whole text exists before writing starts, so a throw while generating leaves OUT.lws
    // untouched.
    hostsim::writeOutputFile(argv[1], generator::generateScene(shape));
  } catch (const std::exception &e) {
    std::fprintf(stderr, "generate_scene: %s\n", e.what());
    return 1;
  }
  return 0;
}
