// Where a pointer lands on the module's real panel: every shown control is hit
// at the parts the renderer draws, hidden ones never, and a point between
// controls hits nothing.
#include "hostsim/panel/panel_geometry.h"

#include <gtest/gtest.h>

#include "hostsim/panel/panel_render.h"
#include "tests/support/record/panel_fixture.h"

namespace {

using hostsim::ControlKind;
using hostsim::HitPart;
using hostsim::PanelHit;
using hostsim::PanelRect;
using hostsim::ToolkitControl;
using hostsim::ToolkitPanel;

// The checks run inside the openPanel callback because the ToolkitPanel they look at is handed out
// there. Each check takes a control's own rect, turns it into a picture point with middle() and
// asks hitTest what lies at that point.
class PanelGeometry : public testing_support::PanelTest {
 protected:
  // Plays `check` on the open panel, then cancels.
  void onPanel(const std::function<void(ToolkitPanel &)> &check) {
    openPanel([&](ToolkitPanel &panel) {
      check(panel);
      return 0;
    });
  }
};

// The middle of a rect in panel coordinates, as a picture point.
std::pair<int32_t, int32_t> middle(const PanelRect &r) {
  // Control rects count from the panel's top, while hitTest takes points of the whole picture with
  // its title bar, so only y is shifted. The halves truncate and stay inside: x 15 with width 67
  // gives 48.
  return {r.x + r.w / 2, r.y + r.h / 2 + hostsim::kTitleBarHeight};
}

PanelHit hitAt(ToolkitPanel &panel, const PanelRect &r) {
  auto [x, y] = middle(r);
  return hostsim::hitTest(panel, x, y);
}

// The middle of `r` hits `part` of `control`.
void expectHit(ToolkitPanel &panel, const PanelRect &r, HitPart part,
               const ToolkitControl &control) {
  PanelHit hit = hitAt(panel, r);
  EXPECT_EQ(hit.part, part);
  // Addresses are compared, so the hit must lead to the panel's own record. Callers therefore pass
  // a reference into panel.controls and not a copy.
  EXPECT_EQ(hit.control, &control);
}

TEST_F(PanelGeometry, EveryShownControlIsHitWhereItIsDrawn) {
  onPanel([](ToolkitPanel &panel) {
    int seen = 0;
    for (const auto &owned : panel.controls) {
      ToolkitControl &c = *owned;
      if (c.erased) continue;
      // One loop checks every control, so a failure has to name the kind and number it came from.
      SCOPED_TRACE(std::string(hostsim::controlKindText(c.kind)) + " #" + std::to_string(c.index));
      PanelRect whole{c.x, c.y, c.w, c.h};
      switch (c.kind) {
        case ControlKind::Button:
        case ControlKind::BoolButton:
          expectHit(panel, whole, HitPart::Button, c);
          break;
        case ControlKind::Bool:
          expectHit(panel, whole, HitPart::Switch, c);
          break;
        case ControlKind::Choice:
          // Every option has a rect of its own, and the hit tells them apart by index.
          for (size_t i = 0; i < c.texts.size(); ++i) {
            PanelHit hit = hitAt(panel, hostsim::choiceOption(c, i));
            EXPECT_EQ(hit.part, HitPart::Option);
            EXPECT_EQ(hit.option, i);
          }
          break;
        case ControlKind::Popup:
        case ControlKind::ItemList:
          expectHit(panel, hostsim::controlBody(c), HitPart::Menu, c);
          // The label of a popup or list is drawn but takes no click. Without a label there is no
          // such rect to probe.
          if (c.labelWidth > 0) {
            EXPECT_EQ(hitAt(panel, {c.x, c.y, c.labelWidth, c.h}).part, HitPart::Nothing);
          }
          break;
        case ControlKind::Float:
          expectHit(panel, hostsim::floatField(c), HitPart::Field, c);
          break;
        case ControlKind::MiniSlider: {
          expectHit(panel, hostsim::sliderField(c), HitPart::Field, c);
          hostsim::SliderGroove groove = hostsim::sliderGroove(c);
          int32_t y = c.y + c.h / 2 + hostsim::kTitleBarHeight;
          // The groove's left end stands for word[1], the lowest value, and its right end for
          // word[2], the highest.
          PanelHit low = hostsim::hitTest(panel, groove.x0, y);
          // Three pixels past the right end must still give the highest value and not one beyond
          // the range.
          PanelHit high = hostsim::hitTest(panel, groove.x1 + 3, y);
          EXPECT_EQ(low.part, HitPart::Groove);
          EXPECT_EQ(low.value, c.desc.word[1]);
          EXPECT_EQ(high.value, c.desc.word[2]);
          PanelHit half = hostsim::hitTest(panel, (groove.x0 + groove.x1) / 2, y);
          // The halved x is a whole pixel, so the value may be off by what one pixel is worth. A
          // groove 200 pixels long over 0 to 9999 would allow about 50.
          EXPECT_NEAR(static_cast<double>(half.value), (c.desc.word[1] + c.desc.word[2]) / 2.0,
                      (c.desc.word[2] - c.desc.word[1]) / double(groove.x1 - groove.x0));
          break;
        }
        case ControlKind::Area: {
          // The point is built from the area's inner corner, so the hit must give back the same 5
          // and 30, with the title bar and the area's place taken off again.
          PanelHit hit =
              hostsim::hitTest(panel, c.areaX() + 5, c.areaY() + 30 + hostsim::kTitleBarHeight);
          EXPECT_EQ(hit.part, HitPart::Area);
          EXPECT_EQ(hit.areaX, 5);
          EXPECT_EQ(hit.areaY, 30);
          break;
        }
        case ControlKind::Text:
          EXPECT_EQ(hitAt(panel, whole).part, HitPart::Nothing);
          // A text takes no click, so it skips the count below.
          continue;
      }
      ++seen;
    }
    // Without this count the loop would also pass on a panel that shows next to nothing.
    EXPECT_GT(seen, 20);
    // OK and Cancel stand in the window, below the panel.
    for (auto [r, part] : {std::pair{hostsim::okButton(panel), HitPart::Ok},
                           std::pair{hostsim::cancelButton(panel), HitPart::Cancel}}) {
      // These two rects are already in picture coordinates, so no title bar height is added as
      // middle() does.
      EXPECT_EQ(hostsim::hitTest(panel, r.x + r.w / 2, r.y + r.h / 2).part, part);
    }
    EXPECT_EQ(hostsim::hitTest(panel, 2, hostsim::kTitleBarHeight + 2).part, HitPart::Nothing);
    EXPECT_EQ(hostsim::hitTest(panel, 10, 10).part, HitPart::Nothing);  // the title bar
  });
}

TEST_F(PanelGeometry, HiddenControlsAreNeverHitNorThoseUnderThem) {
  onPanel([](ToolkitPanel &panel) {
    int hidden = 0;
    for (const auto &c : panel.controls) {
      if (!c->erased) continue;
      ++hidden;
      // One pixel inside each side and the middle are probed. A shown control may share the place,
      // so the hit may name another control, just not the hidden one.
      for (int32_t dx : {1, c->w / 2, c->w - 1}) {
        PanelHit hit =
            hostsim::hitTest(panel, c->x + dx, c->y + c->h / 2 + hostsim::kTitleBarHeight);
        EXPECT_NE(hit.control, c.get());
      }
    }
    EXPECT_GT(hidden, 0) << "the panel opens with the lists of three item kinds hidden";
  });
}

}  // namespace
