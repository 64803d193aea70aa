// Panel scripts: what the parser accepts, what it says about what it does not,
// and how a play acts on the panel.
#include "hostsim/panel/panel_script.h"

#include <gtest/gtest.h>

#include <string>

#include "hostsim/link/host_services.h"
#include "hostsim/panel/panel_render.h"

namespace {

using hostsim::PanelScript;
using hostsim::ScriptAction;

TEST(PanelScriptParser, ReadsEveryAction) {
  std::optional<PanelScript> script = hostsim::parsePanelScript(
      "# a comment\n"
      "\n"
      "set  Put frame =  10 \n"
      "press Add Event\r\n"
      "pick Arm Bone\n"
      "click row 2\n"
      "click y -5\n"
      "file C:\\lists\\walk.evl\n"
      "file cancel\n"
      "render out/panel.png\n"
      "ok\n");
  // The checks below index into the steps, so a wrong count must end the test here.
  ASSERT_EQ(script->steps.size(), 9u);
  const auto &s = script->steps;
  EXPECT_EQ(s[0].line, 3);
  EXPECT_EQ(s[0].action, ScriptAction::Set);
  // Blanks around the name and the value are dropped, while the one inside "Put frame" belongs to
  // the name.
  EXPECT_EQ(s[0].target, "Put frame");
  EXPECT_EQ(s[0].value, "10");
  // This line alone ends in CR LF. The CR must not stay on the label, or no control would match
  // it.
  EXPECT_EQ(s[1].target, "Add Event");
  EXPECT_EQ(s[2].action, ScriptAction::Pick);
  EXPECT_EQ(s[2].target, "Arm Bone");
  EXPECT_EQ(s[3].action, ScriptAction::ClickRow);
  EXPECT_EQ(s[3].number, 2);
  EXPECT_EQ(s[4].action, ScriptAction::ClickY);
  // A pixel position may be negative, unlike a row number, which the parser refuses below 0.
  EXPECT_EQ(s[4].number, -5);
  EXPECT_EQ(s[5].action, ScriptAction::File);
  EXPECT_EQ(s[5].target, "C:\\lists\\walk.evl");
  EXPECT_EQ(s[6].action, ScriptAction::FileCancel);
  // The bare word "cancel" is an action of its own, so it is never taken as a path.
  EXPECT_EQ(s[7].action, ScriptAction::Render);
  EXPECT_EQ(s[8].action, ScriptAction::Ok);
  EXPECT_EQ(s[8].line, 11);
}

TEST(PanelScriptParser, TakesTheLineEndsOfEverySystem) {
  for (const char *end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    std::string e = end;
    std::optional<PanelScript> script =
        hostsim::parsePanelScript("# list" + e + "set Put frame = 10" + e + e + "ok" + e);
    ASSERT_EQ(script->steps.size(), 2u);
    EXPECT_EQ(script->steps[0].value, "10");
    EXPECT_EQ(script->steps[1].line, 4);
  }
}

TEST(PanelScriptParser, SaysWhatIsWrongAndOnWhichLine) {
  using namespace std::string_literals;  // "..."s keeps a NUL byte inside
  const struct {
    std::string script;
    const char *error;
  } cases[] = {
      {"presss Add Event\nok\n",
       "line 1: unknown action 'presss' (actions: set, press, pick, click, file, render, ok, "
       "cancel)"},
      {"# fine\nset Put frame 10\nok\n", "line 2: set needs CONTROL = VALUE"},
      {"set = 3\nok\n", "line 1: set names no control before '='"},
      {"set Enable =\nok\n", "line 1: set gives no value after '='"},
      {"press\nok\n", "line 1: press needs a control"},
      {"pick\nok\n", "line 1: pick needs an item name"},
      {"render\nok\n", "line 1: render needs a PNG file"},
      {"click\nok\n", "line 1: click needs 'row N' or 'y PIXELS'"},
      {"click column 3\nok\n", "line 1: click needs 'row N' or 'y PIXELS'"},
      {"click row two\nok\n", "line 1: 'two' is not a whole number"},
      {"click row -2\nok\n", "line 1: row -2 is outside the list"},
      {"file\nok\n", "line 1: file needs a path or 'cancel'"},
      {"ok now\n", "line 1: ok takes nothing after it"},
      {"ok\n# done\npress Add Event\n", "line 3: nothing may follow the panel's close (line 1)"},
      {"press Add Event\n\n", "the script ends after line 2 without ok or cancel"},
      {"# nothing but a comment\n", "the script ends after line 1 without ok or cancel"},
      {"", "the script is empty: it needs at least ok or cancel"},
      {"set Put frame = 1\0\nok\n"s, "line 1: byte 0x00 at column 18: a panel script is text"},
      {"ok\n\0\n"s, "line 2: byte 0x00 at column 1: a panel script is text"},
      {"press Add\x1b[2J Event\nok\n", "line 1: byte 0x1b at column 10: a panel script is text"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.script);
    // The text stays empty when nothing is thrown, so a script that is wrongly accepted shows up
    // as a mismatch.
    std::string error;
    try {
      hostsim::parsePanelScript(c.script);
    } catch (const hostsim::Fault &fault) {
      error = fault.what();
    }
    EXPECT_EQ(error, c.error);
  }
}

// A panel of a few controls, played by a script.
class PanelScriptPlay : public ::testing::Test {
 protected:
  // Builds a panel with a single button, Ask, and no drawing area. The tests rely on both:
  // pressing Ask makes one file request, and clicking a row has nothing to act on.
  PanelScriptPlay() : host(scene), toolkit(host) {
    services = toolkit.services();
    panel = services->createPanel("Test", services);
    ControlDesc button{DESC_SIZE, {60, 0, 0, 0, 0}};
    ask = services->createControl(panel, KIND_BUTTON, &button, "Ask");
    PanelValue fn{VAL_INT, reinterpret_cast<intptr_t>(askForFile), 0.0};
    PanelValue data{VAL_INT, reinterpret_cast<intptr_t>(this), 0.0};
    // Tags carry integers, so the callback and the fixture's address travel as intptr_t. The
    // address comes back to askForFile as `self`, which is how a static function reaches the
    // fixture.
    ask->setControlTag(ask, TAG_EVENT_FN, &fn);
    ask->setControlTag(ask, TAG_USER_DATA, &data);
  }
  // Plays `text` on the panel; the result of openPanel.
  int32_t play(const std::string &text, std::string &error) {
    // Parsing comes first, so a script with a syntax error throws before a panel opens. Each play
    // has a player of its own, and no step or answer is left over from the play before.
    hostsim::PanelScriptPlayer player(toolkit, hostsim::parsePanelScript(text));
    // The player must be attached before openPanel, because the whole script runs inside that
    // call.
    player.attach();
    int32_t result = services->openPanel(panel, PANEL_OPEN_FLAGS);
    // The message is copied into the caller's string because the player, and the fault it holds,
    // end with this function.
    error = player.fault() ? player.fault()->what() : "";
    return result;
  }
  // The button's callback asks the host for a file, as the module's Save does.
  static void HOST_CALL askForFile(PanelControl *, void *self) {
    auto *test = static_cast<PanelScriptPlay *>(self);
    char name[256] = ">", dir[256] = "", path[256] = "";
    int32_t chosen = test->host.fileRequest("Save", name, dir, path, 256);
    // Only a positive result means that a path was chosen. Each request adds one entry, so the
    // vector also shows how many were made and in which order.
    test->answers.push_back(chosen > 0 ? path : "(cancelled)");
  }

  // The order of these three matters: the host is built on the scene and the toolkit on the host,
  // and they are destroyed in reverse.
  hostsim::Scene scene;
  hostsim::HostServices host;
  hostsim::PanelToolkit toolkit;
  PanelServices *services = nullptr;
  Panel *panel = nullptr;
  PanelControl *ask = nullptr;
  std::vector<std::string> answers;
};

TEST_F(PanelScriptPlay, FileAnswersReachTheRequestsThatFollowThem) {
  std::string error;
  // Three requests meet two answers. The first takes the path, the second the cancel, and the
  // third finds no answer left and counts as cancelled.
  EXPECT_EQ(play("file /tmp/a.evl\npress Ask\nfile cancel\npress Ask\npress Ask\nok\n", error), 1);
  EXPECT_EQ(error, "");
  EXPECT_EQ(answers, (std::vector<std::string>{"/tmp/a.evl", "(cancelled)", "(cancelled)"}));
}

TEST_F(PanelScriptPlay, AStepThatCannotBeDoneStopsThePlayAndCancels) {
  std::string error;
  EXPECT_EQ(play("press Ask\nset Ask = 3\npress Ask\nok\n", error), 0);
  EXPECT_EQ(error, "line 2: button \"Ask\" holds no value");
  EXPECT_EQ(answers.size(), 1u) << "nothing after the failing line runs";
  EXPECT_EQ(play("press Nothing\nok\n", error), 0);
  EXPECT_EQ(error, "line 1: no control \"Nothing\"");
  // Row 0 is a valid number to the parser, so this refusal comes from the play.
  EXPECT_EQ(play("click row 0\nok\n", error), 0);
  EXPECT_EQ(error, "line 1: no drawing area is shown");
}

#ifndef VESTROW_HAVE_CAIRO
TEST_F(PanelScriptPlay, RenderingSaysThisBuildWritesNoPng) {
  std::string error;
  EXPECT_FALSE(hostsim::canRenderPng());
  // The parser takes render in every build, so the lack of cairo is reported only when the step is
  // played.
  EXPECT_EQ(play("render panel.png\nok\n", error), 0);
  EXPECT_EQ(error, "line 1: PNG output is not available in this build (it has no cairo)");
}
#endif

}  // namespace
