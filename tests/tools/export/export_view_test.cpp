// The pieces of `export` and `view`: the one conversion into glTF's frame,
// host text made UTF-8, the float32 times, the page's data as the host reads
// the module's blocks, and both commands as a user runs them. The glTF's world
// transforms are checked against the host by web/test/gltf_world.test.mjs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "hostsim/scene/transform.h"
#include "tests/generator/scene_generator.h"
#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"
#include "tests/tools/command_run.h"
#include "tools/commands.h"
#include "tools/export/base64.h"
#include "tools/export/gltf_buffer.h"
#include "tools/export/gltf_export.h"
#include "tools/export/gltf_frame.h"
#include "tools/export/item_settings.h"
#include "tools/export/packed_glb.h"
#include "tools/export/viewer_data.h"
#include "tools/export/viewer_page.h"

namespace {

using testing_support::ScratchDir;

const std::string kExample = VESTROW_SOURCE_DIR "/examples/arm-follow.lws";

// The rotation matrix of a unit quaternion (x, y, z, w), [row][column].
std::array<std::array<double, 3>, 3> matrixOf(const tools::gltf::Quaternion &q) {
  // Holds for unit quaternions only. For example, half a turn about Y, (0, 1, 0, 0), gives the
  // diagonal -1, 1, -1.
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  return {{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
           {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
           {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}}};
}

// Mirroring X on both sides of the host's matrix flips the sign of the entries with exactly one
// index in X and leaves the others. Two mirrors cancel in the determinant, so the result is still
// a rotation and a quaternion can stand for it.
TEST(GltfFrame, TheRotationIsTheHostsMirroredInX) {
  const double d = 3.14159265358979323846 / 180;
  // Angles in radians: none, each alone, mixed, the second at or near a quarter turn, and some
  // past a full turn.
  const hostsim::Vec3 cases[] = {{0, 0, 0},
                                 {30 * d, 0, 0},
                                 {0, 30 * d, 0},
                                 {0, 0, 30 * d},
                                 {30 * d, -45 * d, 60 * d},
                                 {0, 90 * d, 10 * d},
                                 {-170 * d, 89 * d, 190 * d},
                                 {720 * d, -90 * d, -360 * d}};
  const double mirror[3] = {-1, 1, 1};
  for (const hostsim::Vec3 &hpb : cases) {
    hostsim::Transform host = hostsim::Transform::rotation(hpb[0], hpb[1], hpb[2]);
    tools::gltf::Quaternion q = tools::gltf::rotation(hpb);
    // matrixOf is right only for unit length, so this comes before the matrices are compared.
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1, 1e-15);
    auto m = matrixOf(q);
    std::array<double, 16> asGltf = tools::gltf::matrix(host);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        // The quaternion goes through half angles and products, so its matrix agrees only to
        // rounding. The direct conversion below merely changes signs and must match exactly.
        EXPECT_NEAR(m[r][c], mirror[r] * host.linear[r][c] * mirror[c], 1e-15)
            << "hpb " << hpb[0] << " " << hpb[1] << " " << hpb[2] << " at " << r << c;
        // glTF stores matrices column by column: row 0 of column 2 is element 8.
        EXPECT_EQ(asGltf[c * 4 + r], mirror[r] * host.linear[r][c] * mirror[c]);
      }
    }
  }
}

TEST(GltfFrame, PositionsMirrorXAndTheLensLooksAlongForward) {
  EXPECT_EQ(tools::gltf::position({1, 2, 3}), (hostsim::Vec3{-1, 2, 3}));
  // EXPECT_EQ takes -0 and 0 as equal, so only signbit can show that negating X did not leave a
  // -0.
  EXPECT_FALSE(std::signbit(tools::gltf::position({0, 0, 0})[0])) << "0 stays 0, not -0";
  // A scale lies on the diagonal, where the two mirrors cancel: -1 * 2 * -1 is 2 again.
  EXPECT_EQ(tools::gltf::scale({2, 3, 4}), (hostsim::Vec3{2, 3, 4}));
  // glTF cameras look down -Z: half a turn about Y puts that on the item's +Z.
  auto lens = matrixOf(tools::gltf::kLookAlongForward);
  // Column 2 is where +Z goes. It holds -1 in the Z row, so -Z, the way the lens looks, lands on
  // +Z.
  EXPECT_EQ(-lens[2][2], 1.0);
  EXPECT_EQ(lens[0][0], -1.0) << "its +X is the item's -X, which is the host's right";
}

// q and -q are the same rotation, but interpolating from one to the other's opposite takes the
// long way round. A positive dot product between neighbouring keys shows that both lie on the same
// side.
TEST(GltfExport, QuaternionsStayOnOneSideFromFrameToFrame) {
  std::vector<hostsim::LocalMotion> motion(100);
  // The first angle reaches 19.8 radians, over three turns, so quaternions computed frame by frame
  // from half angles would change sign along the way.
  for (size_t f = 0; f < motion.size(); ++f) motion[f].rotation = {f * 0.2, 0.1, f * -0.13};
  tools::NodeMotion node = tools::nodeMotion(motion);
  ASSERT_EQ(node.rotation.size(), 400u);
  for (size_t f = 1; f < motion.size(); ++f) {
    double dot = 0;
    // Four numbers a key: `f * 4 - 4` is where the key before begins.
    for (int c = 0; c < 4; ++c) dot += node.rotation[f * 4 + c] * node.rotation[f * 4 - 4 + c];
    EXPECT_GT(dot, 0) << "frame " << f;
  }
}

TEST(GltfExport, TimesStartAtTheFirstFrameAndMustIncreaseInFloat32) {
  // Frames -10, -5, 0, 5, 10, 15 and 20 give seven times, counted from the first frame: the last
  // is 30 frames on, 1.25 seconds at 24 a second.
  std::vector<double> times = tools::gltfTimes({-10, 20, 5}, 24);
  ASSERT_EQ(times.size(), 7u);
  EXPECT_EQ(times[0], 0.0);
  EXPECT_EQ(times[6], static_cast<float>(30 / 24.0));
  // Past 2^23 frames neighbours fall on one float32 time.
  EXPECT_THROW(tools::gltfTimes({0, 17'000'000, 1}, 30), tools::CommandError);
}

TEST(GltfExport, TheEndingChoosesTheForm) {
  EXPECT_EQ(tools::gltfFormOf("out.glb"), tools::GltfForm::Binary);
  EXPECT_EQ(tools::gltfFormOf("dir.x/OUT.GLB"), tools::GltfForm::Binary);
  EXPECT_EQ(tools::gltfFormOf("out.gltf"), tools::GltfForm::Text);
  // Only the last ending counts, and it needs its dot: "glb" alone and "out.glb.txt" are both
  // refused.
  for (const char *bad : {"out.glt", "out", "glb", "out.glb.txt", ""}) {
    EXPECT_THROW(tools::gltfFormOf(bad), tools::CommandError) << bad;
  }
}

TEST(Base64, TheStandardsVectorsAndEveryBitOfADouble) {
  // One byte left over pads with two signs, two bytes with one, and a full three with none.
  const std::pair<const char *, const char *> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto &[text, encoded] : cases) EXPECT_EQ(tools::base64(text), encoded);
  // The doubles are written low byte first: 1.0 is six zero bytes, then F0 3F. The -0.0 below
  // differs from 0 only in the top bit of its last byte, which a numeric comparison would miss.
  EXPECT_EQ(tools::doublesBase64({1.0}), "AAAAAAAA8D8=");
  EXPECT_EQ(tools::doublesBase64({-0.0}), "AAAAAAAAAIA=");
}

TEST(ItemSettings, ReadFromTheItemsSectionWithDefaultsForTheRest) {
  std::string text =
      "LWSC\n3\n\nAddCamera\nCameraName Cam\nCameraMotion\nNumChannels 1\nChannel 0\n{ Envelope\n"
      "  1\n  Key 0 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\nZoomFactor 2\nFrameSize 1920 1080\n\n"
      "AddCamera\nCameraName Other\nZoomFactor (envelope)\n\n"
      "AddLight\nLightName Old\nLightColor 255 128 0\nLgtIntensity 0.5\nLightType 2\n"
      "ConeAngle 20\n\nAddLight\nLightName Plain\n";
  // As read for writing back, and for the keys alone, as export and view read.
  for (hostsim::TextKept kept : {hostsim::TextKept::All, hostsim::TextKept::Settings}) {
    // The same text must give the same settings under either way of keeping it, so every check
    // below runs twice.
    hostsim::SceneRead read = hostsim::readSceneText(text, kept);
    const hostsim::Scene &scene = read.scene;
    tools::CameraSettings cam =
        tools::cameraSettings(&read.file, scene.findByName(hostsim::ItemKind::Camera, "Cam")[0]);
    EXPECT_EQ(cam.zoomFactor, 2);
    EXPECT_EQ(cam.aspectRatio(), 1920.0 / 1080);
    // The zoom sets the horizontal half angle, whose tangent is 1 / 2 here. The vertical tangent
    // is that over the aspect ratio, 0.28125, so multiplying by the aspect ratio gives 0.5 back.
    EXPECT_DOUBLE_EQ(std::tan(cam.verticalFieldOfView() / 2) * cam.aspectRatio(), 0.5);
    tools::CameraSettings other =
        tools::cameraSettings(&read.file, scene.findByName(hostsim::ItemKind::Camera, "Other")[0]);
    EXPECT_EQ(other.zoomFactor, 3.2) << "an envelope stands there: the default";
    tools::LightSettings old =
        tools::lightSettings(&read.file, scene.findByName(hostsim::ItemKind::Light, "Old")[0]);
    EXPECT_EQ(old.kind, tools::LightKind::Spot);
    EXPECT_EQ(old.color, (std::array<double, 3>{1, 128 / 255.0, 0}));
    EXPECT_EQ(old.intensity, 0.5);
    // The scene gives the cone angle in degrees; the setting is in radians.
    EXPECT_DOUBLE_EQ(old.coneAngleRadians, 20 * 3.14159265358979323846 / 180);
    tools::LightSettings plain =
        tools::lightSettings(&read.file, scene.findByName(hostsim::ItemKind::Light, "Plain")[0]);
    EXPECT_EQ(plain.kind, tools::LightKind::Point);
    EXPECT_EQ(plain.intensity, 1);
  }
  // With no scene file to read, the defaults stand.
  EXPECT_EQ(tools::lightSettings(nullptr, 0).kind, tools::LightKind::Point);
}

TEST(ViewerPage, NothingInTheDataOrTitleEndsItsElementEarly) {
  std::string page =
      tools::viewerPage("a <b> & \"c\"", {R"({"name":"</script><!--"})", {}}, "glTF");
  EXPECT_NE(page.find("<title>a &lt;b&gt; &amp; &quot;c&quot;</title>"), std::string::npos);
  // The search covers the whole page, so the raw sequence from the name may not turn up in any
  // element.
  EXPECT_EQ(page.find("</script><!--"), std::string::npos);
  EXPECT_NE(page.find(R"({"name":"\u003c/script>\u003c!--"})"), std::string::npos);
  // Matching from the ">" of the opening tag to the closing tag shows that the packed data is all
  // the element holds, with no space or line break around it.
  EXPECT_NE(page.find(">" + tools::base64(tools::packedGlb("glTF")) + "</script>"),
            std::string::npos)
      << "the glTF packed, in base64";
  // No placeholder of the page's template may be left unfilled.
  EXPECT_EQ(page.find("@SCRIPT@"), std::string::npos);
}

// The example with its block's lines replaced.
std::string exampleWithBlock(const std::vector<std::string> &lines) {
  std::string text = testing_support::readFile(kExample);
  // The example must hold this header line exactly, with an EndPlugin line after it. The second
  // search starts from here, so the end of an earlier plugin's block is not taken for this one's.
  size_t begin = text.find("Plugin ItemMotionHandler 1 ZR_Vestrow\n");
  size_t end = text.find("EndPlugin\n", begin) + std::string("EndPlugin\n").size();
  std::string block = "Plugin ItemMotionHandler 1 ZR_Vestrow\n";
  for (const std::string &line : lines) block += line + "\n";
  return text.substr(0, begin) + block + "EndPlugin\n" + text.substr(end);
}

// Event lines: type, source, timing, X driven by world X.
void addEvent(std::vector<std::string> &lines, const std::string &source,
              const std::string &timing) {
  // An event takes nine lines: these four and the five alike below. The callers give the number of
  // events in the block's first line, so it has to agree with how often they call this.
  for (const std::string &line : {std::string("1"), source, timing, std::string("9 1.000000")})
    lines.push_back(line);
  for (int n = 0; n < 5; ++n) lines.push_back("0 1.000000");
}

nlohmann::json viewerData(const std::string &scene) {
  // Declared before the session, so it is destroyed after it and the scene file is there for as
  // long as the session lives.
  ScratchDir dir;
  std::string path = dir.file("scene.lws");
  testing_support::writeFile(path, scene);
  tools::SceneSession session(path, {});
  // Forty-one frames from 0 in steps of 1, so an index into a sampled series is also its frame
  // number.
  tools::SceneSamples samples = tools::sampleScene(session, {0, 40, 1});
  tools::GltfAsset asset = tools::buildGltf(session, samples, tools::GltfForm::Binary);
  tools::ViewerData data = tools::viewerData(session, samples, asset);
  // The scene and its series come as two JSON texts; joining them under "series" lets a test look
  // into both through one document.
  nlohmann::json document = nlohmann::json::parse(data.scene);
  document["series"] = nlohmann::json::parse(data.series);
  return document;
}

TEST(ViewerData, TheLaterEventDrivesWhereEventsOverlapAndTheEleventhIsNotHeld) {
  // Event 1 covers [0, 30), event 2 [10, 20), event 3 never, events 4 to 11 at
  // frame 35 and on; the module holds ten, so event 11 never drives.
  std::vector<std::string> lines{"1 11"};
  addEvent(lines, "Lower", "0 0 30 1.000000");
  // The end counts from the first number: 10 and 10 make 20, the "to" checked below.
  addEvent(lines, "Lower", "10 0 10 1.000000");
  addEvent(lines, "Lower", "12 5 5 1.000000");
  // Event 11 alone names another source. Events 4 to 11 share one timing, so if all were held the
  // last would drive at frame 35.
  for (int e = 4; e <= 11; ++e) addEvent(lines, e == 11 ? "Upper" : "Lower", "35 0 100 1.000000");
  nlohmann::json data = viewerData(exampleWithBlock(lines));
  ASSERT_EQ(data["lanes"].size(), 1u);
  const nlohmann::json &lane = data["lanes"][0];
  const nlohmann::json &driving = lane["driving"];
  // `driving` numbers events from 1 and keeps 0 for none, while the "events" array counts from 0:
  // event 3 is `events[2]`.
  auto at = [&](int frame) { return driving[static_cast<size_t>(frame)].get<int>(); };
  EXPECT_EQ(at(0), 1);
  EXPECT_EQ(at(9), 1);
  EXPECT_EQ(at(10), 2);
  EXPECT_EQ(at(19), 2);
  EXPECT_EQ(at(20), 1) << "the earlier event drives again where the later one ends";
  EXPECT_EQ(at(29), 1);
  EXPECT_EQ(at(30), 0) << "half-open: the end frame is not driven";
  EXPECT_EQ(at(35), 10) << "of the events at one put frame the later drives, of those held";
  EXPECT_TRUE(lane["events"][2]["never"].get<bool>());
  EXPECT_EQ(lane["events"][2]["whyNever"], "end frame equals start frame");
  EXPECT_EQ(lane["events"].size(), 10u) << "the lane shows the events the module holds";
  EXPECT_EQ(lane["events"][1]["to"], 20);
  bool warnsOfCount = false;
  for (const auto &w : lane["warnings"])
    warnsOfCount |= w.get<std::string>().find("11 events") != std::string::npos;
  EXPECT_TRUE(warnsOfCount) << lane["warnings"].dump();
}

TEST(ViewerData, ASwitchedOffInstanceDrivesNowhereAndSourcesCarryTheirValues) {
  // The leading 0 switches the instance off; its one event would otherwise drive frames 0 to 29.
  std::vector<std::string> lines{"0 1"};
  addEvent(lines, "Lower", "0 0 30 1.000000");
  nlohmann::json data = viewerData(exampleWithBlock(lines));
  const nlohmann::json &lane = data["lanes"][0];
  EXPECT_FALSE(lane["enabled"].get<bool>());
  for (const auto &number : lane["driving"]) EXPECT_EQ(number, 0);
  ASSERT_EQ(lane["sources"].size(), 1u);
  // A lane's source holds an index into the document's list of sources, and the same index finds
  // its values in the series.
  const nlohmann::json &source = data["sources"][lane["sources"][0]["source"].get<size_t>()];
  EXPECT_EQ(source["label"], "world X of Lower");
  // Forty-one doubles in base64: four characters for every three bytes.
  size_t index = lane["sources"][0]["source"].get<size_t>();
  // 41 doubles are 328 bytes, which round up to 110 groups of three and so 440 characters.
  EXPECT_EQ(data["series"]["sources"][index].get<std::string>().size(), (41 * 8 + 2) / 3 * 4);
  EXPECT_EQ(data["items"].size(), 6u);
  EXPECT_EQ(data["series"]["motion"].size(), 6u);
  EXPECT_TRUE(data["series"]["paths"].contains("3")) << "the follower's path";
  EXPECT_TRUE(data["series"]["paths"].contains("2")) << "its source's path";
}

// glTF holds float32: a key past its range, or one that is no number, stops
// the export and the page naming item, frame and channel, and writes nothing.
TEST(ExportCommand, AValueFloat32CannotHoldIsRefusedNamingWhere) {
  ScratchDir dir;
  const std::string example = testing_support::readFile(kExample);
  // The pattern runs through the key's value, 0, so replacing its first occurrence changes that
  // number and leaves the rest of the key line as it was.
  const std::string arm = "Channel 0\n{ Envelope\n  1\n  Key 0 ";
  ASSERT_NE(example.find(arm), std::string::npos);
  // The largest float32 is about 3.4028e38: 3.5e38 lies just past it, and -4e38 tries the negative
  // side.
  const struct {
    std::string key, shown;
  } values[] = {{"1e300", "1e+300"}, {"3.5e38", "3.5e+38"}, {"-4e38", "-4e+38"}};
  for (const auto &v : values) {
    std::string scene = example;
    scene.replace(scene.find(arm), arm.size(), "Channel 0\n{ Envelope\n  1\n  Key " + v.key + " ");
    testing_support::writeFile(dir.file("far.lws"), scene);
    for (const std::vector<std::string> &command :
         {std::vector<std::string>{"export", dir.file("far.lws"), "--gltf", dir.file("far.glb")},
          std::vector<std::string>{"view", dir.file("far.lws"), "--html", dir.file("far.html")}}) {
      SCOPED_TRACE(command[0] + " " + v.key);
      testing_support::CommandOutcome r = testing_support::runCommand(command);
      EXPECT_EQ(r.status, 1);
      // The value is shown with the sign the scene gives it, although X is mirrored on its way
      // into glTF.
      EXPECT_EQ(r.err, "vestrow-host: \"Arm\" at frame 0: its X comes to " + v.shown +
                           ", which glTF's float32 cannot hold\n");
    }
  }
  // Six failed runs leave the scene as the only file, so no partial .glb or .html stays behind.
  EXPECT_EQ(testing_support::namesIn(dir.path()), std::vector<std::string>{"far.lws"});
}

// A buffer kept in a scratch file as it grows, as `export` keeps it, makes
// the same file, .glb and .gltf, as one held in memory: a generated scene of
// curves whose buffer fills several pieces.
TEST(GltfExport, ABufferKeptInAScratchFileMakesTheSameFile) {
  ScratchDir dir;
  generator::SceneShape shape;
  shape.objects = 100;
  shape.keysPerChannel = 8;
  shape.lastFrame = 599;
  const std::string path = dir.file("curves.lws");
  testing_support::writeFile(path, generator::generateScene(shape));
  tools::SceneSession session(path, {});
  const tools::FrameRange range{0, 599, 1};
  tools::SceneSamples samples = tools::sampleScene(session, range);
  // Hands over all the samples as a single block starting at 0. It captures them by reference and
  // keeps no state, so each build below can ask for them afresh.
  tools::SampleBlocks whole =
      [&](const std::function<void(const tools::SceneSamples &, size_t)> &take) {
        take(samples, 0);
      };
  for (tools::GltfForm form : {tools::GltfForm::Binary, tools::GltfForm::Text}) {
    tools::GltfAsset held = tools::buildGltf(session, range, whole, nullptr, form);
    // The directory given last is what lets the buffer go to a file; the call above leaves it out
    // and keeps everything in memory.
    tools::GltfAsset spilled = tools::buildGltf(session, range, whole, nullptr, form, dir.path());
    // An ASSERT, since the next line looks inside `spilled`. Without a spill the comparison would
    // only set two buffers in memory side by side.
    ASSERT_TRUE(spilled.spilled) << "the buffer outgrew one piece";
    EXPECT_GT(spilled.spilled->size(), tools::GltfBuffer::kPiece);
    EXPECT_EQ(spilled.size(), held.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print both files whole.
    EXPECT_TRUE(spilled.bytes() == held.bytes());
  }
}

#ifndef _WIN32
TEST(ExportCommand, WritesTheGltfAndSaysWhat) {
  ScratchDir dir;
  auto run = testing_support::runHost("export " + testing_support::shellQuoted(kExample) +
                                      " --gltf " + testing_support::shellQuoted(dir.file("a.glb")));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("6 items as 8 nodes (1 camera, 1 light, 0 meshes), 4 animated "
                            "channels with "),
            std::string::npos)
      << run.output;
  // A binary glTF file opens with these four bytes.
  EXPECT_EQ(testing_support::readFile(dir.file("a.glb")).substr(0, 4), "glTF");
}

TEST(ExportCommand, RefusalsAreOneLineAndWriteNothing) {
  ScratchDir dir;
  // EXAMPLE and OUT stand for paths known only at run time. In the range cases, six items over
  // 10,000,001 frames make 60,000,006 item-frames, three times the limit.
  const struct {
    std::string arguments, message;
    int status;  // 2: the command line names what no command writes
  } cases[] = {
      {"export EXAMPLE --gltf OUT.obj", "the glTF file's name must end in .glb or .gltf", 2},
      {"plot EXAMPLE --item Follower --out OUT.jpg", "name it .png, .svg or .pdf", 2},
      {"export EXAMPLE --gltf OUT.glb --frames 0:10000000",
       "6 items over 10000001 frames are more than 20000000 item-frames", 1},
      {"view EXAMPLE --html OUT.html --frames 0:10000000", "more than 20000000 item-frames", 1},
  };
  // Taken by value, because the replacements below edit `arguments` while the table is const.
  for (auto [arguments, message, status] : cases) {
    arguments.replace(arguments.find("EXAMPLE"), 7, testing_support::shellQuoted(kExample));
    arguments.replace(arguments.find("OUT"), 3, dir.path() + "/out");
    auto run = testing_support::runHost(arguments);
    // runHost gives a wait status, with the exit code in its second byte; runCommand, used above,
    // returns the code itself.
    EXPECT_EQ(run.status >> 8, status) << arguments;
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
  // Checked once after all the cases, so a file left by any one of them fails the test.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}
#endif

}  // namespace
