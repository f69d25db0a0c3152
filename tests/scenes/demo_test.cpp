#include "scenes/demo.h"

#include <gtest/gtest.h>

#include "engine/ui/scroll_view.h"
#include "tests/harness/game_fixture.h"
#include "tests/harness/gl_fixture.h"

namespace tb {
namespace {

class DemoScene : public testing::GameTest {
 protected:
  void SetUp() override {
    BuildDemoScene(world_);
    Frame();
  }
};

TEST_F(DemoScene, TappingGoChangesTheStatusLine) {
  EXPECT_EQ(TextAt("DemoCanvas/Panel/Status"), "Tap 立即前往 to start");
  Tap("DemoCanvas/Panel/Go");
  EXPECT_EQ(TextAt("DemoCanvas/Panel/Status"), "出发! Let's go!");
}

TEST_F(DemoScene, ExchangingFromTheListAddsGoldBars) {
  Tap("DemoCanvas/Panel/List/Viewport/Content/Row0/Buy");
  EXPECT_EQ(TextAt("DemoCanvas/TopBar/Gold/Value"), "46");
  EXPECT_EQ(TextAt("DemoCanvas/Panel/Status"), "兑换成功: 金条 ×10");
}

TEST_F(DemoScene, TypedInvitationCodeIsSent) {
  // The code row is the last of the list: scrolled into view first, as a player would.
  world_.Get("DemoCanvas/Panel/List").Require<ScrollView>().set_vertical_normalized_position(0);
  Frame();
  Type("DemoCanvas/Panel/List/Viewport/Content/CodeRow/Code", "AB12兑");
  Tap("DemoCanvas/Panel/List/Viewport/Content/CodeRow/Send");
  EXPECT_EQ(TextAt("DemoCanvas/Panel/Status"), "Code AB12兑 已发送");
}

TEST_F(DemoScene, BackKeyOpensAndClosesTheLeaveDialog) {
  EXPECT_FALSE(Visible("QuitDialog"));
  Back();
  EXPECT_TRUE(Visible("QuitDialog/Box/Stay"));
  // The dialog lies over the panel: its dim layer takes the taps.
  Tap("QuitDialog/Box/Stay");
  EXPECT_FALSE(Visible("QuitDialog"));
  Back();
  Back();
  EXPECT_FALSE(Visible("QuitDialog"));
  Tap("DemoCanvas/Panel/Close");
  Tap("QuitDialog/Box/Leave");
  EXPECT_TRUE(world_.quit_requested());
}

class DemoDrawn : public testing::GlRenderTest {};

TEST_F(DemoDrawn, ShowsItsPanelsAndButtons) {
  canvas_->SetActive(false);
  BuildDemoScene(world_);
  clock_.Advance(0.5);
  world_.Step();
  Draw();
  const uint8_t* go = At({230, -110 - 520});  // the yellow "立即前往" button, beside its label
  EXPECT_GT(go[0], 200) << testing::Describe(go);
  EXPECT_GT(go[1], 130);
  EXPECT_LT(go[2], 120);
  const uint8_t* panel = At({-440, -420});  // the cream card
  EXPECT_GT(panel[0], 230) << testing::Describe(panel);
  EXPECT_GT(panel[2], 180);
  EXPECT_EQ(At({0, 0})[3], 255) << "opaque everywhere: the background covers the canvas";
}

}  // namespace
}  // namespace tb
