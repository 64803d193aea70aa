// The event list view as recorded drawing operations, and clicks on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/support/record/panel_fixture.h"

namespace {

using hostsim::ToolkitPanel;
using testing_support::PanelTest;

// The recorded lines carry colours as decimal numbers, so the palette entries are turned into text
// once, here.
const std::string kRowBg = std::to_string(PAL_ROW_BG);
const std::string kText = std::to_string(PAL_TEXT);
const std::string kSelText = std::to_string(PAL_SEL_TEXT);
const std::string kSelBg = std::to_string(PAL_SEL_BG);

// Builds a line in the same form as the recorded drawing, so that expected and actual output
// compare as plain strings. The helpers for fills and pixels do the same.
std::string text(const std::string &colour, int x, int y, const std::string &s) {
  return "text " + colour + " " + std::to_string(x) + " " + std::to_string(y) + " " + s;
}
std::string fill(const std::string &colour, int x, int y, int w, int h) {
  return "fill " + colour + " " + std::to_string(x) + " " + std::to_string(y) + " " +
         std::to_string(w) + " " + std::to_string(h);
}
std::string pixel(const std::string &colour, int x, int y) {
  return "pixel " + colour + " " + std::to_string(x) + " " + std::to_string(y);
}

// The area at x 100, y 50, width 557: x0 102, rows from y 70.
constexpr int kX0 = 102;
// With y 50 the header fills 50 to 69 and row 0 starts at 70. Row 9, the last, starts at 250 and
// ends at 269.
constexpr int kAy = 50;
int rowTop(int row) {
  return kAy + 20 * (row + 1);
}

// Offsets are counted from kX0. The first W heads the World box of X, Y and Z, and the second that
// of H, P and B.
std::vector<std::string> header() {
  std::vector<std::string> lines;
  const std::pair<const char *, int> heads[] = {{"Put", 0}, {"Start", 40}, {"End", 80}, {"W", 120},
                                                {"X", 135}, {"Y", 145},    {"Z", 155},  {"W", 175},
                                                {"H", 190}, {"P", 200},    {"B", 210}};
  for (const auto &head : heads) lines.push_back(text(kText, kX0 + head.second, 52, head.first));
  return lines;
}

// One dot every fourth pixel from 104 to 656, which makes 139 dots. The line lies inside the
// area's right edge at 657.
std::vector<std::string> dottedLine(int y) {
  std::vector<std::string> lines;
  for (int x = 104; x <= 656; x += 4) lines.push_back(pixel(kText, x, y));
  return lines;
}

// drawView returns a complete paint as text lines, and rowOf and textsOf narrow that list down to
// a row and to its text operations. Storing events and the selection has to come before drawView,
// since it opens the panel and paints at once.
class EventListView : public PanelTest {
 protected:
  // Opens the panel, moves the area to x 100, y 50 and returns one draw of it.
  std::vector<std::string> drawView() {
    std::vector<std::string> drawn;
    openPanel([&](ToolkitPanel &) {
      hostsim::ToolkitControl &area = ctl("eventViewCtl");
      // The area begins 2 pixels inside the control, so 98 and 48 put it at the 100 and 50 that
      // the expected coordinates are based on.
      area.x = 98;  // inside its 2-pixel frame
      area.y = 48;
      // Taken after the panel has opened and the control has moved, so what was painted at the old
      // position is left out.
      size_t mark = toolkit->ops.size();
      toolkit->paintArea(area, nullptr);
      drawn = drawingSince(mark);
      return 0;
    });
    return drawn;
  }
  // The lines of one row: from its background box up to the next dotted line.
  std::vector<std::string> rowOf(const std::vector<std::string> &drawn, int row) {
    // Looks for the box by its place and size and ignores the colour, so a selected row is found
    // as well.
    auto start = std::find_if(drawn.begin(), drawn.end(), [&](const std::string &line) {
      return line.rfind("fill", 0) == 0 &&
             line.find(" 102 " + std::to_string(rowTop(row)) + " 555 20") != std::string::npos;
    });
    // A row's dotted line lies one pixel above the row but is drawn after its cells, so its first
    // dot marks the end. If the row was not drawn, both positions are the end of the list and the
    // result is empty.
    auto end = std::find(start, drawn.end(), pixel(kText, 104, rowTop(row) - 1));
    return std::vector<std::string>(start, end);
  }
  std::vector<std::string> textsOf(const std::vector<std::string> &lines) {
    std::vector<std::string> texts;
    for (const std::string &line : lines) {
      if (line.rfind("text", 0) == 0) texts.push_back(line);
    }
    return texts;
  }
};

// Compares the complete drawing, order included. Each row is filled first and then gets the dotted
// line above it, so the fill of the next row cannot cover the dots.
TEST_F(EventListView, WithoutEventsTheHeaderTenEmptyRowsAndTenDottedLines) {
  std::vector<std::string> expected = header();
  for (int row = 0; row < 10; ++row) {
    expected.push_back(fill(kRowBg, kX0, rowTop(row), 555, 20));
    std::vector<std::string> dots = dottedLine(rowTop(row) - 1);
    expected.insert(expected.end(), dots.begin(), dots.end());
  }
  EXPECT_EQ(drawView(), expected);
}

TEST_F(EventListView, ARowDrawsItsCellsInOrderAtTheirOffsets) {
  MotionEvent e = event(5, box, ITEM_TYPE_OBJECT);
  // Six digits do not fit the four-character column. The number is drawn in full and not cut,
  // while 5 and 20 are padded on the left.
  e.startFrame = 123456;
  e.endFrame = 20;
  e.assign[0] = ASSIGN_X | ASSIGN_WORLD;
  e.assign[1] = ASSIGN_Y;
  e.assign[2] = ASSIGN_Z;
  e.assign[3] = ASSIGN_H;
  // World is set on the second word of the group but not on the first, assign[3]. The box
  // therefore stays hollow, as the expected lines show.
  e.assign[4] = ASSIGN_P | ASSIGN_WORLD;
  e.assign[5] = ASSIGN_B;
  storeEvents({e});
  int top = rowTop(0);
  // A solid World box is one 7 by 7 fill. A hollow one adds a 5 by 5 fill in the background
  // colour, one pixel further in, and this must follow directly or the ink would cover it.
  std::vector<std::string> expected = {
      fill(kRowBg, kX0, top, 555, 20),
      text(kText, kX0, top + 2, "   5"),
      text(kText, kX0 + 40, top + 2, "123456"),
      text(kText, kX0 + 80, top + 2, "  20"),
      fill(kText, kX0 + 120, top + 6, 7, 7),  // World of X, Y, Z: solid
      text(kText, kX0 + 135, top + 2, "X"),
      text(kText, kX0 + 145, top + 2, "Y"),
      text(kText, kX0 + 155, top + 2, "Z"),
      fill(kText, kX0 + 175, top + 6, 7, 7),  // World of H, P, B: hollow
      fill(kRowBg, kX0 + 176, top + 7, 5, 5),
      text(kText, kX0 + 190, top + 2, "H"),
      text(kText, kX0 + 200, top + 2, "P"),
      text(kText, kX0 + 210, top + 2, "B"),
  };
  // The object icon, 00 38 7C 7C 7C 38 00 00, rows outer and columns inner.
  const unsigned char icon[8] = {0x00, 0x38, 0x7C, 0x7C, 0x7C, 0x38, 0x00, 0x00};
  for (int r = 0; r < 8; ++r) {
    for (int k = 0; k < 8; ++k) {
      // The highest bit is the leftmost pixel. The second byte, 0x38, has bits set for k = 2, 3
      // and 4, which gives three pixels at kX0 + 232 to 234 on line top + 7.
      if (icon[r] & (0x80 >> k)) expected.push_back(pixel(kText, kX0 + 230 + k, top + 6 + r));
    }
  }
  expected.push_back(text(kText, kX0 + 250, top + 2, "Box"));
  EXPECT_EQ(rowOf(drawView(), 0), expected);
}

// Ten is the number of rows the view has. Each one has to show its own event, down to the last row
// with put frame 90.
TEST_F(EventListView, TenEventsUseEveryRow) {
  std::vector<MotionEvent> events;
  for (int i = 0; i < 10; ++i) events.push_back(event(10 * i, ball));
  storeEvents(events);
  std::vector<std::string> drawn = drawView();
  for (int row = 0; row < 10; ++row) {
    std::vector<std::string> texts = textsOf(rowOf(drawn, row));
    ASSERT_FALSE(texts.empty()) << "row " << row;
    char put[16];
    std::snprintf(put, sizeof put, "%4d", 10 * row);
    // The put frame is the first text drawn in a row, so front() picks that cell without searching
    // for its column.
    EXPECT_EQ(texts.front(), text(kText, kX0, rowTop(row) + 2, put));
  }
}

TEST_F(EventListView, LongNamesAreCutAtThirtyCharacters) {
  // The alphabet and four digits make exactly 30 characters, the longest name shown whole. One
  // more character is replaced by three dots, so the text grows to 33.
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  const struct {
    std::string name, shown;
  } cases[] = {
      {thirty, thirty},
      {thirty + "4", thirty + "..."},
      {thirty + "456789", thirty + "..."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Renames the item in the scene and not the event, as the view takes the name from the item at
    // the time of drawing.
    scene.find(box)->name = c.name;
    storeEvents({event(1, box)});
    // The name is the last text of a row, hence back().
    EXPECT_EQ(textsOf(rowOf(drawView(), 0)).back(), text(kText, kX0 + 250, rowTop(0) + 2, c.shown));
  }
}

TEST_F(EventListView, AnItemThatNamesNothingShowsAnEmptyName) {
  // Two ways to name nothing: an identifier of 0, and a nonzero one that no item in the scene has.
  storeEvents({event(1, 0), event(2, 0x1fffffffu)});
  std::vector<std::string> drawn = drawView();
  for (int row = 0; row < 2; ++row) {
    // The name cell is still drawn, with an empty text, so the last text stands in the name column
    // and not in an earlier one.
    EXPECT_EQ(textsOf(rowOf(drawn, row)).back(), text(kText, kX0 + 250, rowTop(row) + 2, ""));
  }
}

TEST_F(EventListView, AssignWordsShowTheirChannelLetterAndTheFirstWordsWorldBit) {
  // The low three bits choose the letter and 8 is the World bit. So 8 is channel 0 with World, a
  // dash and a solid box, while 15 is 7 with World: no letter, but still solid.
  const struct {
    ChannelAssign word;
    const char *letter;  // null: none
    bool solid;
  } cases[] = {
      {7, nullptr, false}, {8, "-", true}, {15, nullptr, true}, {0, "-", false}, {6, "B", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.word);
    // Puts the word first in X, Y, Z and then first in H, P, B (assign[0] and assign[3]), as each
    // group has a World box of its own.
    for (int group = 0; group < 2; ++group) {
      MotionEvent e = event(1, box);
      e.assign[group * 3] = c.word;
      storeEvents({e});
      std::vector<std::string> row = rowOf(drawView(), 0);
      int boxX = kX0 + (group ? 175 : 120), letterX = kX0 + (group ? 190 : 135);
      auto at = std::find(row.begin(), row.end(), fill(kText, boxX, rowTop(0) + 6, 7, 7));
      ASSERT_NE(at, row.end());
      // Both kinds of box start with the same 7 by 7 fill, so the operation right after it tells
      // them apart.
      bool hollow = at + 1 != row.end() && *(at + 1) == fill(kRowBg, boxX + 1, rowTop(0) + 7, 5, 5);
      EXPECT_EQ(!hollow, c.solid);
      std::string prefix = "text " + kText + " " + std::to_string(letterX) + " ";
      // Searches by column and leaves the letter open. A wrong letter is then reported as such,
      // and a word without a letter can be shown to draw no text there at all.
      auto letter = std::find_if(row.begin(), row.end(), [&](const std::string &line) {
        return line.rfind(prefix, 0) == 0;
      });
      if (c.letter) {
        ASSERT_NE(letter, row.end());
        EXPECT_EQ(*letter, text(kText, letterX, rowTop(0) + 2, c.letter));
      } else {
        EXPECT_EQ(letter, row.end());
      }
    }
  }
}

// Sets World on the second and third words of X, Y, Z and of H, P, B, but not on the first, and
// expects both boxes to stay hollow.
TEST_F(EventListView, OnlyTheFirstWordOfAGroupShowsWorld) {
  MotionEvent e = event(1, box);
  e.assign[0] = ASSIGN_X;
  e.assign[1] = ASSIGN_Y | ASSIGN_WORLD;
  e.assign[2] = ASSIGN_WORLD;
  e.assign[3] = ASSIGN_H;
  e.assign[4] = ASSIGN_WORLD;
  e.assign[5] = ASSIGN_B | ASSIGN_WORLD;
  storeEvents({e});
  std::vector<std::string> row = rowOf(drawView(), 0);
  for (int boxX : {kX0 + 120, kX0 + 175}) {
    auto at = std::find(row.begin(), row.end(), fill(kText, boxX, rowTop(0) + 6, 7, 7));
    ASSERT_NE(at, row.end());
    EXPECT_EQ(*(at + 1), fill(kRowBg, boxX + 1, rowTop(0) + 7, 5, 5)) << "hollow";
  }
}

TEST_F(EventListView, ItemTypesOutsideTheFourShowNoIcon) {
  for (int32_t itemType : {4, -1}) {
    SCOPED_TRACE(itemType);
    storeEvents({event(1, box, itemType)});
    std::vector<std::string> row = rowOf(drawView(), 0);
    // rowOf stops before the dotted line, so any pixel left in these lines would belong to an
    // icon.
    EXPECT_TRUE(std::none_of(row.begin(), row.end(),
                             [](const std::string &line) { return line.rfind("pixel", 0) == 0; }));
    EXPECT_EQ(row.back(), text(kText, kX0 + 250, rowTop(0) + 2, "Box")) << "the rest as usual";
  }
}

TEST_F(EventListView, TheSelectedRowIsPaintedInTheSelectionColours) {
  MotionEvent e = event(1, arm, ITEM_TYPE_BONE);
  e.assign[0] = ASSIGN_X;                 // hollow World box
  e.assign[3] = ASSIGN_H | ASSIGN_WORLD;  // solid
  storeEvents({e, e, e});
  // The three stored events are copies of one another. Distinct put frames are set directly in the
  // instance, which leaves their order as it was.
  instance->events[1].putFrame = 2;
  instance->events[2].putFrame = 3;
  instance->selectedEvent = 1;
  std::vector<std::string> drawn = drawView();
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    bool selected = row == 1;
    const std::string &bg = selected ? kSelBg : kRowBg;
    const std::string &ink = selected ? kSelText : kText;
    std::vector<std::string> lines = rowOf(drawn, row);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0], fill(bg, kX0, rowTop(row), 555, 20));
    EXPECT_NE(std::find(lines.begin(), lines.end(), fill(ink, kX0 + 120, rowTop(row) + 6, 7, 7)),
              lines.end());
    // The inside of a hollow box has to use the row's own background. With a fixed colour it would
    // stand out as a patch in the selected row.
    EXPECT_NE(std::find(lines.begin(), lines.end(), fill(bg, kX0 + 121, rowTop(row) + 7, 5, 5)),
              lines.end());
    for (size_t i = 1; i < lines.size(); ++i) {
      // The background fill at index 0 and this inner fill are the two lines in the background
      // colour. The rest of the row, icon pixels included, must be in the text colour.
      if (lines[i] == fill(bg, kX0 + 121, rowTop(row) + 7, 5, 5)) continue;
      // Takes four characters after the operation's name, which works as long as both text colours
      // print as four digits.
      std::string colour = lines[i].substr(lines[i].find(' ') + 1, 4);
      EXPECT_EQ(colour, ink) << lines[i];
    }
  }
}

TEST_F(EventListView, ClicksSelectAndDeselectRowsBelowTheHeader) {
  // A click at y falls on row y / 20 - 1. At 45 that is row 1, and as it was already selected the
  // click deselects it. Clicks above 20 are ignored without a redraw. At 80 the row is 3, where no
  // event is stored: the selection stays, but the view is redrawn.
  const struct {
    int32_t y;
    int32_t selectedBefore, selectedAfter;
    bool redrawn;
  } cases[] = {
      {0, -1, -1, false}, {19, 1, 1, false},   {-5, -1, -1, false}, {20, -1, 0, true},
      {39, 2, 0, true},   {40, -1, 1, true},   {45, 1, -1, true},   {60, 2, -1, true},
      {80, 1, 1, true},   {219, -1, -1, true},
  };
  storeEvents({event(10, box), event(20, ball), event(30, camera, ITEM_TYPE_CAMERA)});
  for (const auto &c : cases) {
    SCOPED_TRACE(c.y);
    instance->selectedEvent = c.selectedBefore;
    openPanel([&](ToolkitPanel &panel) {
      // Leaves out the drawing done while the panel opened, so the count below covers the click
      // alone.
      size_t mark = toolkit->ops.size();
      user(panel).clickArea(0, c.y);
      EXPECT_EQ(instance->selectedEvent, c.selectedAfter);
      std::vector<std::string> calls;
      for (size_t i = mark; i < toolkit->ops.size(); ++i) {
        const hostsim::PanelOp &op = toolkit->ops[i];
        if (op.op == "drawControl") {
          EXPECT_EQ(op.control, ctl("eventViewCtl").index);
          EXPECT_EQ(op.tag, MODE_REFRESH);
          calls.push_back(op.op);
        }
      }
      // One refresh at most for a click, and none for a click on the header or above the area.
      EXPECT_EQ(calls.size(), c.redrawn ? 1u : 0u);
      return 1;
    });
  }
}

}  // namespace
