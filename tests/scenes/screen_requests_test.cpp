// One table over the map's screens that wait on a message: whatever becomes of the message, the
// screen stays usable and gets the final answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/user_data.h"
#include "engine/node.h"
#include "scenes/game.h"
#include "tests/net/hub_fixture.h"

namespace tb::testing {
namespace {

std::string TenSectors() {
  std::string list;
  for (int i = 1; i <= 10; ++i) {
    if (i > 1) list += ",";
    list += "{\"id\":" + std::to_string(i) +
            ",\"rewardNum\":10,\"rewardType\":1,\"rewardName\":\"Prize\",\"image\":\"\"}";
  }
  return R"({"luckRoundInfo":{"truntable":[)" + list +
         R"(],"luckyCount":0,"luckyRoundDiskCount":5}})";
}

struct ScreenCase {
  std::string name;
  bool sign_in_due;      // the map opens with the sign-in dialog
  std::string press;     // what the player presses
  std::string path;      // the message it sends
  std::string accepted;  // the accepted reply's data
  std::string shown;     // the node the accepted answer shows (empty: `gone` hides instead)
  std::string gone;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

const ScreenCase kCases[] = {
    {.name = "wheel",
     .sign_in_due = false,
     .press = "LevelsMap/CanvasMap/WheelButton",
     .path = "/roulette/item",
     .accepted = TenSectors(),
     .shown = "LevelsMap/CanvasMap/BonusSpin",
     .gone = ""},
    {.name = "shop",
     .sign_in_due = false,
     .press = "LevelsMap/CanvasMap/ShopButton",
     .path = "/gameReward/gameVideoView",
     .accepted = "{}",
     .shown = "LevelsMap/CanvasMap/ShopPanel",
     .gone = ""},
    {.name = "dailyTasks",
     .sign_in_due = false,
     .press = "LevelsMap/CanvasMap/DailyTaskButton",
     .path = "/dailyTask/taskView",
     .accepted = R"({"dailyTaskList":[]})",
     .shown = "LevelsMap/CanvasMap/RewardScreens/DailyQuest/Box/NoData",
     .gone = ""},
    {.name = "signIn",
     .sign_in_due = true,
     .press = "LevelsMap/CanvasMap/RewardScreens/SignIn/Box/Ok",
     .path = "/gameReward/sign",
     .accepted = R"({"userInfo":{"uid":77,"gameNode":1,"heartNum":5,"heartContainer":5}})",
     .shown = "",
     .gone = "LevelsMap/CanvasMap/RewardScreens/SignIn"},
};

class ScreenRequests : public HubTest, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  ScreenRequests() {
    UserData::invite() = true;
    UserData::sign() = GetParam().sign_in_due;
    UserData::signDay() = 1;
    RegisterGameScene(world_);
    world_.scenes().Load("game");
    Frame();
  }
  ~ScreenRequests() override {
    UserData::invite() = false;
    UserData::sign() = false;
  }
  const ScreenCase& c() { return GetParam(); }
  void Press() {
    Tap(c().press);
    Frame();
  }
  void ExpectAnswered() {
    if (!c().shown.empty()) {
      EXPECT_TRUE(Visible(c().shown));
    }
    if (!c().gone.empty()) {
      EXPECT_FALSE(Visible(c().gone));
    }
  }
};

TEST_P(ScreenRequests, ARefusalLeavesTheScreenUsableAndSaysWhy) {
  Press();
  ASSERT_EQ(SentTo(c().path), 1u);
  Reply(c().path, 0, "Not now");
  EXPECT_TRUE(NoticeShown());
  EXPECT_EQ(NoticeText(), "Not now");
  Advance(2);
  Press();
  EXPECT_EQ(SentTo(c().path), 2u) << "the screen takes another press";
  Reply(c().path, 1, "ok", c().accepted);
  ExpectAnswered();
}

TEST_P(ScreenRequests, AFailedSendRetriedFromThePanelReachesTheScreen) {
  Press();
  FailPending(c().path);
  ASSERT_TRUE(RetryShown());
  Tap(kRetryButton);
  ASSERT_EQ(SentTo(c().path), 2u);
  Reply(c().path, 1, "ok", c().accepted);
  ExpectAnswered();
}

TEST_P(ScreenRequests, ASecondPressWhileTheMessageIsOutIsIgnored) {
  Press();
  Press();
  EXPECT_EQ(SentTo(c().path), 1u);
  Reply(c().path, 1, "ok", c().accepted);
  ExpectAnswered();
}

// The sign-in dialog can be left, by its cross and by the back key, and while it is up the
// settings gear (on a canvas drawn above the dialog's) does not answer.
class SignInDialogOnTheMap : public HubTest {
 protected:
  SignInDialogOnTheMap() {
    UserData::sign() = true;
    RegisterGameScene(world_);
    world_.scenes().Load("game");
    Frame();
  }
  ~SignInDialogOnTheMap() override { UserData::sign() = false; }
  static constexpr char kDialog[] = "LevelsMap/CanvasMap/RewardScreens/SignIn";
};

TEST_F(SignInDialogOnTheMap, ItClosesByItsCrossOrTheBackKeyAndNothingUnderItAnswers) {
  ASSERT_TRUE(Visible(kDialog));
  Tap("CanvasGlobal/SettingsButton");
  Frame();
  EXPECT_FALSE(Visible("CanvasGlobal/Settings")) << "the gear answered through the dialog";
  Back();
  EXPECT_FALSE(Visible(kDialog));
  world_.Get(kDialog).SetActive(true);
  Tap(std::string(kDialog) + "/Box/Close");
  EXPECT_FALSE(Visible(kDialog));
  Tap("CanvasGlobal/SettingsButton");
  Frame();
  EXPECT_TRUE(Visible("CanvasGlobal/Settings")) << "with the dialog gone the gear works";
}

INSTANTIATE_TEST_SUITE_P(MapScreens, ScreenRequests, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tb::testing
