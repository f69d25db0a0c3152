/*
 * Checks that one loading canvas outlives scene changes: after the start scene is loaded a second
 * time, the first copy is still the registered one and still shows the update panel. A second test
 * follows a background scene load from its record in UserData to the new scene.
 */
#include "startup/loaing_canvas.h"

#include <gtest/gtest.h>

#include "data/activity_pictures.h"
#include "tests/startup/start_up_fixture.h"

namespace tb::testing {
namespace {

using LoaingCanvasTest = StartUpTest;

TEST_F(LoaingCanvasTest, KeepsTheScreenAwakeAndASecondCopyRemovesItself) {
  LoaingCanvas* first = LoaingCanvas::THIS();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(platform().keep_screen_on());
  EXPECT_EQ(LoaingCanvas::Instance(), first);

  world_.scenes().Load("game");
  Frame();
  world_.scenes().Load("start");
  Frame();
  Frame();
  EXPECT_EQ(LoaingCanvas::THIS(), first);
  EXPECT_EQ(world_.FindComponents<LoaingCanvas>(true).size(), 1u) << "the second copy is gone";
  EXPECT_TRUE(Visible("StartCanvas/Panel/Play")) << "the start screen itself is new";

  // The update request still reaches the surviving canvas's panel.
  Tap(kPlay);
  Reply("/comm/appstart", 2, "update", R"({"updateUrl":"https://example.com/u"})");
  EXPECT_TRUE(Visible("LoaingCanvas/UpdatePanel/Panel"));
}

TEST_F(LoaingCanvasTest, LoadSceneKeepsTheBackgroundLoadInUserData) {
  LoaingCanvas::THIS()->LoadScene("game");
  ASSERT_NE(UserData::async(), nullptr);
  EXPECT_EQ(UserData::async()->name, "game");
  // Frames drive the load. The limit of ten turns a load that never finishes into a failed
  // expectation instead of an endless loop.
  for (int i = 0; i < 10 && !InGame(); ++i) Frame();
  EXPECT_TRUE(InGame());
  EXPECT_NE(LoaingCanvas::THIS(), nullptr);
}

}  // namespace
}  // namespace tb::testing
