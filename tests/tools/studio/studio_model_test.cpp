// The studio's model as a page is sent it: whole to a page that holds none
// (or one older than the glb, or one to come), else only the parts stamped
// after the version the page holds; every part where the header says, at a
// multiple of 8 past the header.
#include <gtest/gtest.h>

#ifdef VESTROW_HAVE_STUDIO
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/studio/studio_model.h"

namespace {

using nlohmann::json;
using tools::StudioModel;

StudioModel::Bytes bytes(const std::string &text) {
  return std::make_shared<const std::string>(text);
}

// The answer as one string, its header, and a part's bytes.
struct Answer {
  std::string all;
  json header;
  size_t start = 0;

  explicit Answer(const std::vector<StudioModel::Bytes> &pieces) {
    for (const auto &piece : pieces) all += *piece;
    EXPECT_EQ(all.substr(0, 4), "VSTM");
    uint32_t length = 0;
    for (int b = 0; b < 4; ++b)
      length |= static_cast<uint32_t>(static_cast<uint8_t>(all[4 + b])) << (8 * b);
    header = json::parse(all.substr(8, length));
    start = (8 + length + 7) / 8 * 8;
  }
  std::string part(const json &where) const {
    size_t offset = where.at(0).get<size_t>();
    EXPECT_EQ((start + offset) % 8, 0u);
    return all.substr(start + offset, where.at(1).get<size_t>());
  }
};

// Three items: the glb's version 2; item 1 sampled again at 4, item 2's
// path at 3; one world source channel of item 0 (version 2), one relative.
StudioModel model() {
  StudioModel m;
  m.version = 4;
  m.base = 2;
  m.scene = bytes("{\"scene\":1}");
  m.glb = bytes("glTF....");
  for (int i = 0; i < 3; ++i) {
    StudioModel::Item item;
    item.id = 0x10000000u + i;
    item.node = i;
    item.motion = bytes(std::string(48, static_cast<char>('a' + i)));
    item.stamp = item.pathStamp = 2;
    m.items.push_back(item);
  }
  m.items[1].stamp = 4;
  m.items[1].tracks = bytes(std::string(4 * (2 + 6 + 2 + 8 + 2 + 6), 't'));
  m.items[1].counts[0] = m.items[1].counts[1] = m.items[1].counts[2] = 2;
  m.items[2].path = bytes("xyzxyz123456");
  m.items[2].pathStamp = 3;
  m.sources.push_back({m.items[0].id, 0, true, bytes(std::string(16, 's')), 2});
  m.sources.push_back({m.items[1].id, 3, false, nullptr, 4});
  return m;
}

TEST(StudioModel, APageThatHoldsNoneOrAnUnknownVersionIsSentTheWholeModel) {
  const StudioModel m = model();
  for (unsigned since : {0u, 1u, 5u, 99u}) {
    Answer answer(m.answerFor(since));
    EXPECT_EQ(answer.header.at("full"), true) << since;
    EXPECT_EQ(answer.header.at("version"), 4);
    EXPECT_EQ(answer.part(answer.header.at("scene")), "{\"scene\":1}");
    EXPECT_EQ(answer.part(answer.header.at("gltf")), "glTF....");
    ASSERT_EQ(answer.header.at("motion").size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(answer.header.at("motion")[i][0], i);
      EXPECT_EQ(answer.part(answer.header.at("motion")[i][1]), *m.items[i].motion);
    }
    // The nodes whose keys differ from the glb's carry their own.
    ASSERT_EQ(answer.header.at("tracks").size(), 1u);
    EXPECT_EQ(answer.header.at("tracks")[0].at("item"), 1);
    EXPECT_EQ(answer.header.at("tracks")[0].at("counts"), json({2, 2, 2}));
    ASSERT_EQ(answer.header.at("paths").size(), 1u);
    EXPECT_EQ(answer.part(answer.header.at("paths")[0][1]), "xyzxyz123456");
    EXPECT_EQ(answer.part(answer.header.at("sources")[0]), std::string(16, 's'));
    EXPECT_TRUE(answer.header.at("sources")[1].is_null());
  }
}

TEST(StudioModel, APageThatHoldsAVersionIsSentWhatChangedAfterIt) {
  const StudioModel m = model();
  Answer after3(m.answerFor(3));
  EXPECT_EQ(after3.header.at("full"), false);
  EXPECT_EQ(after3.header.at("since"), 3);
  EXPECT_FALSE(after3.header.contains("gltf"));
  EXPECT_EQ(after3.part(after3.header.at("scene")), "{\"scene\":1}");
  ASSERT_EQ(after3.header.at("motion").size(), 1u);
  EXPECT_EQ(after3.header.at("motion")[0][0], 1);
  EXPECT_EQ(after3.part(after3.header.at("motion")[0][1]), *m.items[1].motion);
  ASSERT_EQ(after3.header.at("tracks").size(), 1u);
  EXPECT_EQ(after3.part({after3.header.at("tracks")[0].at("at"), 4}), "tttt");
  // Every item with a path is named; the one unchanged since 3 without its points.
  EXPECT_EQ(after3.header.at("paths"), json::parse("[[2, null]]"));
  EXPECT_TRUE(after3.header.at("sources")[0].is_null());

  Answer after2(m.answerFor(2));
  EXPECT_EQ(after2.part(after2.header.at("paths")[0][1]), "xyzxyz123456");
  EXPECT_EQ(after2.header.at("motion").size(), 1u);

  Answer current(m.answerFor(4));
  EXPECT_EQ(current.header.at("full"), false);
  EXPECT_TRUE(current.header.at("motion").empty());
  EXPECT_TRUE(current.header.at("tracks").empty());
}

}  // namespace
#endif
