// The daily panel, its task and ladder rows and the sign-in dialog over the HTTP fake, with a
// scripted rewarded video behind the video seam.
#include "startup/daily_quest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "kit/labels/counter_label.h"
#include "kit/ui/layout.h"
#include "startup/daily_quest_entry.h"
#include "startup/level_reward_entry.h"
#include "startup/red_packet_button.h"
#include "startup/sign_in_dialog.h"
#include "tests/harness/png_bytes.h"
#include "tests/net/hub_fixture.h"
#include "ui/game_object_pool.h"
#include "ui/video_ads.h"

namespace tb::testing {
namespace {

// Node paths under the map's canvas. The reward panel lies inside the daily panel, whose rows for
// both tabs are children of the same Content node.
constexpr char kPanel[] = "MapCanvas/RewardScreens/DailyQuest";
constexpr char kRows[] = "MapCanvas/RewardScreens/DailyQuest/Box/List/Viewport/Content";
constexpr char kNoData[] = "MapCanvas/RewardScreens/DailyQuest/Box/NoData";
constexpr char kRewardPanel[] = "MapCanvas/RewardScreens/DailyQuest/rewardpanel";
constexpr char kRewardOk[] = "MapCanvas/RewardScreens/DailyQuest/rewardpanel/Box/Ok";
constexpr char kSignIn[] = "MapCanvas/RewardScreens/SignIn";
constexpr char kSignOk[] = "MapCanvas/RewardScreens/SignIn/Box/Ok";
constexpr char kRedPacket[] = "MapCanvas/RedPacketButton";
constexpr char kRedPacketNum[] = "MapCanvas/RedPacketButton/Badge/TextGroup/RedPacketNum";
constexpr char kRedPacketNum2[] = "MapCanvas/RedPacketButton/Badge/TextGroup/RedPacketNum2";

// Title and reward follow from the id, so a check can compute them: Task(5, 2, 1, 0) is "Task 5",
// worth 50, finished and not yet received. The icon is put in as it stands, so it must hold no
// quotes.
std::string Task(int id, int jump, int finished, int received, const std::string& icon = "") {
  return "{\"taskId\":" + std::to_string(id) + ",\"taskTitle\":\"Task " + std::to_string(id) +
         "\",\"jumpType\":" + std::to_string(jump) + ",\"rewardIcon\":\"" + icon +
         "\",\"rewardNum\":" + std::to_string(10 * id) +
         ",\"finished\":" + std::to_string(finished) + ",\"received\":" + std::to_string(received) +
         "}";
}

// Step 1 is free and the later ones ask for a video. Rewards rise by 5, so step 3 gives 15.
std::string Steps(int count) {
  std::string out = "{\"userGameLevelReward\":[";
  for (int i = 1; i <= count; ++i) {
    if (i > 1) out += ",";
    out += "{\"rewardName\":\"Step " + std::to_string(i) +
           "\",\"isvodeo\":" + std::to_string(i == 1 ? 0 : 1) +
           ",\"gameLevle\":" + std::to_string(i) + ",\"rewardNum\":" + std::to_string(i * 5) + "}";
  }
  return out + "]}";
}

// The coin count of 30 is what the tests look for to see that an accepted reply's record has
// reached the player's data.
constexpr char kPlayerRecord[] = R"({"userInfo":{"uid":77,"gameNode":12,"coin":30}})";

// The map's canvas with the reward screens installed on it, and a video whose end the test
// decides: the seam records each request, and the test finishes it, closes it early (the ad
// manager reports that as no video) or answers at once with no fill.
class DailyQuestTest : public HubTest {
 protected:
  // With kHold the request waits until the test calls FinishVideo or CloseVideoEarly. With kNoFill
  // the refusal comes back inside the request itself, before the tap returns.
  enum class Video { kHold, kNoFill };

  DailyQuestTest() {
    // Without this flag neither entry button is shown, and the tests could not open the panel.
    UserData::invite() = true;
    VideoAds::Install(
        {.rewarded = [this](Component*, VideoAds::Action finished, VideoAds::Action no_ad) {
          ++videos_;
          if (video_ == Video::kNoFill) {
            no_ad();
            return;
          }
          // There is one slot for each callback, so a second request would replace the first.
          // Tests that tap twice check videos_ to see that no second request came.
          finished_ = std::move(finished);
          no_ad_ = std::move(no_ad);
        }});
  }
  // The installed callback captures this fixture, so it has to be replaced before the fixture is
  // gone.
  ~DailyQuestTest() override { VideoAds::Install({}); }

  // Player data and ladder settings must be in place before this call, since the screens read them
  // while they are built. It may be called again once the old canvas has been destroyed.
  void Install() {
    Node* canvas = ui::CanvasRoot("MapCanvas");
    ui::Place(canvas, {0, 0}, {1080, 1920});
    InstallRewardScreens(canvas, hub());
    Frame();
  }
  void OpenTasks(const std::vector<std::string>& tasks) {
    Tap("MapCanvas/DailyTaskButton");
    std::string list;
    // The comma goes in front of an entry only when the list already has one, so an empty vector
    // gives a valid empty array.
    for (const auto& t : tasks) list += (list.empty() ? "" : ",") + t;
    Reply("/dailyTask/taskView", 1, "ok", "{\"dailyTaskList\":[" + list + "]}");
    Frame();  // the list scrolls its new rows into view
  }
  // The panel opens on the tasks tab, so that request is answered first, with an empty list,
  // before the second tab is tapped. The rows that follow are then only ladder steps.
  void OpenLadder(int steps) {
    hub().GameLevelRewadCode = 1;
    Tap("MapCanvas/DailyTaskButton");
    Reply("/dailyTask/taskView", 1, "ok", "{\"dailyTaskList\":[]}");
    Tap(std::string(kPanel) + "/Box/button2");
    Reply("/game/gameLevelRewadView", 1, "ok", Steps(steps));
    Frame();
  }
  Node& Rows() { return world_.Get(kRows); }
  // Resolved from the index on each call. Once a claimed row has left the list, Row(0) is the row
  // that was below it.
  std::string Row(size_t i) { return Rows().child(i)->Path(); }
  // Which of the row's three buttons show: "G" Go, "C" claim (Get), "N" claimed.
  std::string ButtonsOf(size_t i) {
    std::string shown;
    if (Visible(Row(i) + "/GoButton")) shown += "G";
    if (Visible(Row(i) + "/GetButton")) shown += "C";
    if (Visible(Row(i) + "/NoButton")) shown += "N";
    return shown;
  }
  void FinishVideo() {
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(finished_) << "no video is playing";
    // The callback is moved out and both slots are cleared before it runs. If it asked for another
    // video, the new callbacks would be stored and not wiped afterwards.
    auto f = std::move(finished_);
    finished_ = nullptr;
    no_ad_ = nullptr;
    f();
    Frame();
  }
  void CloseVideoEarly() {
    ASSERT_TRUE(no_ad_) << "no video is playing";
    // Same order as in FinishVideo: take the callback, clear both slots, then call. A video ends
    // in one way only, so the other callback must not remain callable.
    auto f = std::move(no_ad_);
    finished_ = nullptr;
    no_ad_ = nullptr;
    f();
    Frame();
  }

  // Read when a video is requested, so a test may change it between claims.
  Video video_ = Video::kHold;
  int videos_ = 0;
  VideoAds::Action finished_;
  VideoAds::Action no_ad_;
};

// Opening the panel on either tab is routine: the log file has it, the console does not.
TEST_F(DailyQuestTest, OpeningEitherTabStaysOffTheConsole) {
  Install();
  // Begun after Install, so lines logged while the screens are built are not judged.
  LogCapture log;
  OpenTasks({Task(1, 2, 0, 0)});
  OpenLadder(3);
  // Without this check the loop would also pass if nothing at all had been logged.
  ASSERT_TRUE(log.Contains("daily tasks opened"));
  for (const LogCapture::Line& line : log.lines())
    EXPECT_LT(line.level, LogLevel::kInfo) << line.text;
}

TEST_F(DailyQuestTest, EachTaskRowShowsTheOneButtonItsRecordCallsFor) {
  Install();
  // The four records cover all pairs of finished and received. Received counts only for a finished
  // task: the last one is received but not finished and still shows Go.
  OpenTasks({Task(1, 2, 0, 0), Task(2, 1, 1, 1), Task(3, 3, 1, 0), Task(4, 2, 0, 1)});
  ASSERT_EQ(Rows().child_count(), 4u);
  const char* expected[] = {"G", "N", "C", "G"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ButtonsOf(i), expected[i]) << "row " << i;
    EXPECT_EQ(TextAt(Row(i) + "/QuestText"), "Task " + std::to_string(i + 1));
    EXPECT_EQ(TextAt(Row(i) + "/RewardNumText"), std::to_string(10 * (i + 1)));
  }
  EXPECT_FALSE(Visible(kNoData));
}

TEST_F(DailyQuestTest, AnEmptyListShowsItsLabelAndMakesNoRow) {
  Install();
  OpenTasks({});
  EXPECT_TRUE(Visible(kNoData));
  EXPECT_EQ(Rows().child_count(), 0u);
  // The pool is checked as well as the list, so a row made and then hidden would be noticed.
  EXPECT_TRUE(GameObjectPool::Instance()->ObjectsOf(DailyQuestEntry::kPoolKey).empty());
}

TEST_F(DailyQuestTest, AListShownManyTimesMakesItsRowsOnce) {
  Install();
  OpenTasks({});
  // Four showings of three rows: a list that built its rows afresh would have twelve in the pool,
  // not three.
  for (int i = 0; i < 4; ++i) {
    Tap(std::string(kPanel) + "/Box/button1");
    Reply("/dailyTask/taskView", 1, "ok",
          "{\"dailyTaskList\":[" + Task(1, 2, 0, 0) + "," + Task(2, 2, 1, 0) + "," +
              Task(3, 2, 1, 1) + "]}");
  }
  EXPECT_EQ(Rows().child_count(), 3u);
  EXPECT_EQ(GameObjectPool::Instance()->ObjectsOf(DailyQuestEntry::kPoolKey).size(), 3u);
  // A reused row shows its new record, not what it held before.
  Tap(std::string(kPanel) + "/Box/button1");
  Reply("/dailyTask/taskView", 1, "ok", "{\"dailyTaskList\":[" + Task(9, 2, 1, 1) + "]}");
  // The list shrinks from three rows to one, so the two rows no longer needed must leave the
  // content node, not stay there with old text.
  ASSERT_EQ(Rows().child_count(), 1u);
  EXPECT_EQ(ButtonsOf(0), "N");
  EXPECT_EQ(TextAt(Row(0) + "/QuestText"), "Task 9");
}

// A row shows the server's picture of its reward once it arrives; a row reused for another task
// drops a late picture of the earlier one and starts again from the coin.
TEST_F(DailyQuestTest, ATaskRowShowsItsRewardPictureOnlyForItsOwnTask) {
  Install();
  OpenTasks({Task(1, 2, 0, 0, "http://cdn.test/old.png")});
  // The reference is held across the reload, which works only because the row is reused. The
  // address comparison below confirms that before the image is read again.
  Image& icon = world_.Get(Row(0) + "/RewardIcon").Require<Image>();
  Tap(std::string(kPanel) + "/Box/button1");
  Reply("/dailyTask/taskView", 1, "ok",
        "{\"dailyTaskList\":[" + Task(2, 2, 0, 0, "http://cdn.test/new.png") + "]}");
  ASSERT_EQ(&world_.Get(Row(0) + "/RewardIcon").Require<Image>(), &icon) << "the row is reused";
  // The first picture is answered only after the row has passed to task 2, which is the late
  // arrival the row has to ignore.
  http().RespondPending("/old.png", 200, PngBytes(4));
  Frame();
  EXPECT_EQ(icon.sprite(), "glodcoin") << "the earlier task's picture is dropped";
  http().RespondPending("/new.png", 200, PngBytes(6));
  Frame();
  EXPECT_NE(icon.sprite(), "glodcoin");
}

TEST_F(DailyQuestTest, ARefusedTaskListKeepsWhatTheTabShowed) {
  Install();
  OpenTasks({Task(1, 2, 0, 0), Task(2, 2, 1, 0)});
  Tap(std::string(kPanel) + "/Box/button1");
  Reply("/dailyTask/taskView", 0, "Try later");
  EXPECT_EQ(NoticeText(), "Try later");
  // The refusal brings no list, and the rows must not be cleared on account of it.
  EXPECT_EQ(Rows().child_count(), 2u);
}

// Each way a video can end, from the claim button.
TEST_F(DailyQuestTest, TheClaimFollowsHowTheVideoEnded) {
  // The notice is compared only for cases that do not claim, so the empty text of the first case
  // is never checked.
  struct Case {
    const char* name;
    Video video;
    bool watched;  // with kHold: finished (true) or closed early (false)
    bool claims;
    const char* notice;
  };
  const Case cases[] = {
      {"watched to its end", Video::kHold, true, true, ""},
      {"closed early", Video::kHold, false, false, "No video ads, please try again later"},
      {"no fill", Video::kNoFill, false, false, "No video ads, please try again later"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake's count runs on through the whole loop, so each case looks at the difference.
    const size_t sent_before = SentTo("/dailyTask/taskReward");
    video_ = c.video;
    Install();
    OpenTasks({Task(5, 2, 1, 0)});
    Tap(Row(0) + "/GetButton");
    if (c.video == Video::kHold) {
      if (c.watched) {
        FinishVideo();
      } else {
        CloseVideoEarly();
      }
    }
    EXPECT_EQ(SentTo("/dailyTask/taskReward") - sent_before, c.claims ? 1u : 0u);
    if (c.claims) {
      const auto body = BodyOf(*http().Pending("/dailyTask/taskReward"));
      EXPECT_EQ(body["taskId"].GetInt(), 5);
      // The usual text form of a uuid: 32 hexadecimal digits and 4 hyphens.
      EXPECT_EQ(std::string(body["uuid"].GetString()).size(), 36u);
      Reply("/dailyTask/taskReward", 1, "You received 50 coins!", "{}");
      EXPECT_EQ(ButtonsOf(0), "N");
      EXPECT_TRUE(Visible(kRewardPanel));
      EXPECT_EQ(TextAt(std::string(kRewardPanel) + "/Box/rewardText"), "You received 50 coins!");
    } else {
      EXPECT_EQ(ButtonsOf(0), "C");
      EXPECT_FALSE(Visible(kRewardPanel));
      EXPECT_EQ(NoticeText(), c.notice);
    }
    // Clears the screens for the next case; the frame lets the destruction take effect before
    // Install builds them again.
    world_.Get("MapCanvas").Destroy();
    Frame();
  }
}

// The second tap comes while the video is held, the third while the claim request is unanswered.
// The row must stay blocked from the first tap until the server's reply.
TEST_F(DailyQuestTest, AClaimPressedAgainWhileItsVideoOrMessageIsPendingIsIgnored) {
  Install();
  OpenTasks({Task(5, 2, 1, 0)});
  Tap(Row(0) + "/GetButton");
  Tap(Row(0) + "/GetButton");
  EXPECT_EQ(videos_, 1);
  FinishVideo();
  Tap(Row(0) + "/GetButton");
  EXPECT_EQ(videos_, 1);
  EXPECT_EQ(SentTo("/dailyTask/taskReward"), 1u);
}

// The refusal has to lift the block on the row, or the second tap would be ignored. The new try
// takes a new video and sends a second claim.
TEST_F(DailyQuestTest, ARefusedClaimKeepsTheRowReadyForAnotherTry) {
  Install();
  OpenTasks({Task(5, 2, 1, 0)});
  Tap(Row(0) + "/GetButton");
  FinishVideo();
  Reply("/dailyTask/taskReward", 0, "This task is not finished yet.");
  EXPECT_EQ(NoticeText(), "This task is not finished yet.");
  EXPECT_EQ(ButtonsOf(0), "C");
  EXPECT_FALSE(Visible(kRewardPanel));
  EXPECT_TRUE(Visible(kPanel));
  Tap(Row(0) + "/GetButton");
  FinishVideo();
  EXPECT_EQ(SentTo("/dailyTask/taskReward"), 2u);
}

TEST_F(DailyQuestTest, GoToALevelBeyondTheLastLevelOnlyTellsThePlayer) {
  // Set before Install and the tap on Go. The panel must stay open, since there is no level to go
  // to.
  UserData::userinfo()->gameNode = 500;
  Install();
  OpenTasks({Task(1, 2, 0, 0)});
  Tap(Row(0) + "/GoButton");
  EXPECT_EQ(NoticeText(), " Stay tuned for more levels");
  EXPECT_TRUE(Visible(kPanel));
}

TEST_F(DailyQuestTest, TheSignInCalendarMarksPassedCurrentAndAheadDays) {
  UserData::sign() = true;
  UserData::signDay() = 3;
  // Six days in the calendar: the seventh cell has no entry and shows no amount.
  std::vector<DailySignIn> calendar;
  // The reward type alternates: day 1 gives 1 + 1 = 2, gold bars, and day 2 gives 1 + 0 = 1,
  // coins.
  for (int day = 1; day <= 6; ++day)
    calendar.push_back({.signDay = day, .signReward = 10 * day, .signRewardType = 1 + day % 2});
  UserData::SignList() = calendar;
  Install();
  ASSERT_TRUE(Visible(kSignIn));
  // The flag is cleared by showing the dialog, so building the map again does not bring it back.
  EXPECT_FALSE(UserData::sign());  // shown once per start
  auto& dialog = world_.Get(kSignIn).Require<SignInDialog>();
  using L = SignInDialog::DayLook;
  const L expected[] = {L::kPassed, L::kPassed, L::kCurrent, L::kAhead,
                        L::kAhead,  L::kAhead,  L::kAhead};
  // LookOf counts from 0 while the cells' names count from 1. With sign day 3, indexes 0 and 1 are
  // passed and checked, 2 is current and the rest are ahead.
  for (int i = 0; i < SignInDialog::kDays; ++i) {
    EXPECT_EQ(dialog.LookOf(i), expected[i]) << "day " << i + 1;
    EXPECT_EQ(Visible(std::string(kSignIn) + "/Box/Days/Day" + std::to_string(i + 1) + "/Check"),
              i < 2);
    const std::string cell = std::string(kSignIn) + "/Box/Days/Day" + std::to_string(i + 1);
    EXPECT_EQ(TextAt(cell + "/Amount"), i < 6 ? std::to_string(10 * (i + 1)) : "");
    // Odd days give gold bars here, the others coins.
    EXPECT_EQ(world_.Get(cell + "/Icon").Require<Image>().sprite(),
              i < 6 && (i + 1) % 2 == 1 ? "goldbar" : "glodcoin")
        << "day " << i + 1;
  }
  // The dialog keeps the day as an index, one less than the server's sign day of 3.
  EXPECT_EQ(dialog.currentDay, 2);
}

TEST_F(DailyQuestTest, SigningInSendsTheDayAndARefusalKeepsTheDialog) {
  UserData::sign() = true;
  UserData::signDay() = 1;
  Install();
  Tap(kSignOk);
  // The second tap must not send a second request; after the refusal the button has to work again,
  // which the third tap shows.
  Tap(kSignOk);  // while the message is out
  ASSERT_EQ(SentTo("/gameReward/sign"), 1u);
  EXPECT_EQ(BodyOf(*http().Pending("/gameReward/sign"))["signDay"].GetInt(), 1);
  Reply("/gameReward/sign", 0, "You have already signed in today.");
  EXPECT_TRUE(Visible(kSignIn));
  EXPECT_EQ(NoticeText(), "You have already signed in today.");
  Tap(kSignOk);
  Reply("/gameReward/sign", 1, "Signed in", kPlayerRecord);
  EXPECT_FALSE(Visible(kSignIn));
  EXPECT_EQ(UserData::userinfo()->coin, 30);
}

TEST_F(DailyQuestTest, TheFirstLadderStepIsFreeAndEveryOtherAsksForAVideo) {
  Install();
  OpenLadder(3);
  ASSERT_EQ(Rows().child_count(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Row names carry the index from 0, while the step numbers sent to the server start at 1.
    EXPECT_EQ(Rows().child(i)->name(), "levelrewardEntry" + std::to_string(i));
    EXPECT_EQ(TextAt(Row(i) + "/JumpButton/Text"), "Get it right now");
  }
  EXPECT_EQ(world_.Get(Row(0) + "/JumpButton").Require<Image>().sprite(), "levelrewardbutton");
  EXPECT_NE(world_.Get(Row(1) + "/JumpButton").Require<Image>().sprite(), "levelrewardbutton");
  Tap(Row(0) + "/JumpButton");
  EXPECT_EQ(videos_, 0);
  ASSERT_EQ(SentTo("/game/gameReward"), 1u);
  EXPECT_EQ(BodyOf(*http().Pending("/game/gameReward"))["gamelevel"].GetInt(), 1);
  // The reply ends the first claim before the next row is tried. Being a refusal, it also leaves
  // that row in the list, so Row(1) is still the second step.
  Reply("/game/gameReward", 0, "m");
  Tap(Row(1) + "/JumpButton");
  EXPECT_EQ(videos_, 1);
  CloseVideoEarly();
  // Still 1: closing the video early sends no claim for the second step.
  EXPECT_EQ(SentTo("/game/gameReward"), 1u);
}

TEST_F(DailyQuestTest, AClaimedLadderRowSlidesOutAndTheRowsBelowMoveUp) {
  Install();
  OpenLadder(5);
  ASSERT_EQ(Rows().child_count(), 5u);
  // The nodes are held directly because the paths from Row would point to other rows once this one
  // has left.
  Node* claimed = Rows().child(2);
  Node* fourth = Rows().child(3);
  Node* fifth = Rows().child(4);
  const float fourth_y = fourth->local_position().y;
  const float fifth_y = fifth->local_position().y;
  Tap(Row(2) + "/JumpButton");
  FinishVideo();
  Reply("/game/gameReward", 1, "You received 15 coins!", kPlayerRecord);
  // Num holds the index of the claimed row, here the third, and not the step's number.
  EXPECT_EQ(world_.Get(kPanel).Require<DailyQuest>().Num, 2);
  ASSERT_TRUE(Visible(kRewardPanel));
  EXPECT_EQ(TextAt(std::string(kRewardPanel) + "/Box/rewardText"), "You received 15 coins!");
  Tap(kRewardOk);
  // The times add up from the tap on Ok: at 0.5 the rows are still moving, at 1.1 the slide is
  // over and the claimed row hidden, at 1.6 it has left the list.
  Advance(0.5);
  Tap(std::string(kPanel) + "/Box/CloseButton");  // blocked while the rows move
  EXPECT_TRUE(Visible(kPanel));
  Advance(0.6);
  EXPECT_FLOAT_EQ(claimed->local_position().x, -1300);
  EXPECT_FALSE(claimed->active_in_hierarchy());
  // Positions grow upwards, so moving up one place adds one row step to y.
  EXPECT_NEAR(fourth->local_position().y, fourth_y + DailyQuest::kRowStep, 0.01);
  EXPECT_NEAR(fifth->local_position().y, fifth_y + DailyQuest::kRowStep, 0.01);
  Advance(0.5);
  EXPECT_EQ(Rows().child_count(), 4u);
  Tap(std::string(kPanel) + "/Box/CloseButton");
  // Closing takes a moment as well, so the panel is looked at only after it.
  Advance(0.7);
  EXPECT_FALSE(Visible(kPanel));
}

// The server granted the step without a word: the player still sees the reward panel.
TEST_F(DailyQuestTest, ALadderRewardGrantedWithoutWordsIsStillShown) {
  Install();
  OpenLadder(2);
  Tap(Row(0) + "/JumpButton");
  // An accepted reply with an empty message. The panel then uses a text of its own in place of the
  // server's.
  Reply("/game/gameReward", 1, "", kPlayerRecord);
  ASSERT_TRUE(Visible(kRewardPanel));
  EXPECT_EQ(TextAt(std::string(kRewardPanel) + "/Box/rewardText"),
            "Your reward has been credited.");
}

TEST_F(DailyQuestTest, ARefusedLadderClaimKeepsItsRowAndShowsNoReward) {
  Install();
  OpenLadder(2);
  Tap(Row(0) + "/JumpButton");
  // The free step is claimed first so that the reward panel has been shown and closed once. The
  // refusal that follows must not bring it up again with the earlier text.
  Reply("/game/gameReward", 1, "You received 5 coins!", kPlayerRecord);
  Tap(kRewardOk);
  // Waits until the claimed row has left the list, so that Row(0) below is the second step, which
  // asks for a video.
  Advance(1.6);
  ASSERT_EQ(Rows().child_count(), 1u);
  Tap(Row(0) + "/JumpButton");
  FinishVideo();
  Reply("/game/gameReward", 0, "Already received.");
  EXPECT_FALSE(Visible(kRewardPanel));
  EXPECT_EQ(Rows().child_count(), 1u);
}

TEST_F(DailyQuestTest, TheEntryButtonsFollowThePlayerRecordAndTheLadder) {
  struct Case {
    bool invite;
    int ladder_code;
    bool daily, ladder;
    int steps;
  };
  // The daily button follows the invite flag alone. The red packet needs three things at once: the
  // flag, ladder code 1 and at least one step waiting.
  const Case cases[] = {{true, 1, true, true, 1},
                        {true, 1, true, false, 0},
                        {true, 2, true, false, 1},
                        {false, 1, false, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.invite << " " << c.ladder_code << " " << c.steps);
    UserData::invite() = c.invite;
    hub().GameLevelRewadCode = c.ladder_code;
    UserData::UserGameLevelReward() =
        std::vector<UserGameLevelReward>(c.steps, UserGameLevelReward{"Step", 0, 1, 5});
    Install();
    EXPECT_EQ(Visible("MapCanvas/DailyTaskButton"), c.daily);
    EXPECT_EQ(Visible(kRedPacket), c.ladder);
    world_.Get("MapCanvas").Destroy();
    Frame();
  }
}

// The red packet button counts the steps waiting when the map is built, opens the ladder tab,
// and loses one per granted claim until it hides at none.
TEST_F(DailyQuestTest, TheRedPacketCountsTheLadderDownAndHidesAtNone) {
  hub().GameLevelRewadCode = 1;
  UserData::UserGameLevelReward() = std::vector<UserGameLevelReward>(4, {"Step", 1, 2, 5});
  // Installed before the screens, so that the counters exist when the first granted record
  // arrives.
  LocalData* local = LocalData::Install();
  Install();
  ASSERT_TRUE(Visible(kRedPacket));
  EXPECT_EQ(TextAt(kRedPacketNum), "4");
  EXPECT_EQ(TextAt(kRedPacketNum2), "4");
  Tap(kRedPacket);
  // The red packet leads straight to the ladder, so unlike OpenLadder no task list is requested or
  // answered first.
  Reply("/game/gameLevelRewadView", 1, "ok", Steps(4));
  Frame();
  ASSERT_TRUE(Visible(kPanel));
  ASSERT_EQ(Rows().child_count(), 4u);
  // A refused claim leaves the count alone.
  Tap(Row(0) + "/JumpButton");
  Reply("/game/gameReward", 0, "Already received.");
  Frame();
  EXPECT_EQ(TextAt(kRedPacketNum), "4");
  for (int claimed = 1; claimed <= 4; ++claimed) {
    SCOPED_TRACE("claim " + std::to_string(claimed));
    // The claimed row leaves the list each time, so the next step is again at index 0. Only the
    // first of the four is free, hence the video from the second claim on.
    Tap(Row(0) + "/JumpButton");
    if (claimed > 1) FinishVideo();
    Reply("/game/gameReward", 1, "You received 5 coins!", kPlayerRecord);
    Frame();
    // With four steps the button stays through the first three claims, showing 3, 2 and 1, and is
    // gone after the fourth.
    EXPECT_EQ(Visible(kRedPacket), claimed < 4);
    // The granted record reaches the counters.
    EXPECT_EQ(local->counts().coin, 30);
    if (claimed < 4) {
      EXPECT_EQ(TextAt(kRedPacketNum), std::to_string(4 - claimed));
    }
    Tap(kRewardOk);
    // Lets the row slide out fully; until then the list is blocked and the next Row(0) would still
    // be the claimed one.
    Advance(1.6);
  }
  EXPECT_EQ(Rows().child_count(), 0u);
}

// Back from a level the player moved on from, the packet flies to the button for two seconds,
// then the new count slides over the old one; the greeting is played once.
TEST_F(DailyQuestTest, TheRedPacketGreetsOnceAfterALevelWithTheNewCount) {
  hub().GameLevelRewadCode = 1;
  UserData::UserGameLevelReward() = std::vector<UserGameLevelReward>(3, {"Step", 1, 2, 5});
  UserData::isShowRedPack() = true;
  Install();
  RedPacketButton* button = RedPacketButton::instance();
  ASSERT_NE(button, nullptr);
  // Cleared while the map is built, which is what keeps the greeting from playing again on the
  // next build.
  EXPECT_FALSE(UserData::isShowRedPack());
  // Three steps wait, so the label in view starts at the old count, 3 - 1 = 2, and the second
  // label holds the new count, 3.
  EXPECT_EQ(TextAt(kRedPacketNum), "2");
  EXPECT_EQ(TextAt(kRedPacketNum2), "3");
  Node& group = world_.Get("MapCanvas/RedPacketButton/Badge/TextGroup");
  EXPECT_FLOAT_EQ(group.local_position().y, 0);
  ASSERT_NE(button->effect(), nullptr);
  // The effect is destroyed at the end of its flight. The Ref then reads as null, where a plain
  // pointer would be left dangling.
  Ref<Node> effect = button->effect();
  // Stops 0.1 seconds before the end of the flight, when the packet must still exist and be within
  // 30 units of the button on both axes. The further 0.2 seconds carry it past the end.
  Advance(RedPacketButton::kFlySeconds - 0.1);
  ASSERT_TRUE(effect.get());
  const Vec3 to = button->node().local_position();
  EXPECT_NEAR(effect->local_position().x, to.x, 30);
  EXPECT_NEAR(effect->local_position().y, to.y, 30);
  Advance(0.2);
  EXPECT_FALSE(effect.get());
  Advance(RedPacketButton::kSlideSeconds);
  // The whole group moves, not the single labels, so one slide takes the old count away and brings
  // the new one into its place.
  EXPECT_FLOAT_EQ(group.local_position().y, -RedPacketButton::kSlide);
  // The old count no longer follows the button; the new one does.
  Frame();
  EXPECT_EQ(TextAt(kRedPacketNum), "2");
  EXPECT_EQ(TextAt(kRedPacketNum2), "3");

  world_.Get("MapCanvas").Destroy();
  Frame();
  Install();
  // The second build finds the flag cleared: no packet flies, and the label group is at its
  // starting position, not where the slide left the earlier one.
  EXPECT_EQ(RedPacketButton::instance()->effect(), nullptr);
  EXPECT_FLOAT_EQ(world_.Get("MapCanvas/RedPacketButton/Badge/TextGroup").local_position().y, 0);
}

}  // namespace
}  // namespace tb::testing
