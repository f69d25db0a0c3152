#include "sdk/ad_stand_ins.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/config.h"
#include "engine/log.h"
#include "sdk/analytics_stand_in.h"
#include "sdk/audience_network_stand_in.h"
#include "sdk/iron_source_stand_in.h"
#include "sdk/mobile_ads_stand_in.h"
#include "tests/harness/game_fixture.h"
#include "tests/harness/temp_dir.h"

namespace tb::testing {
namespace {

// What one network reported, from whichever thread it reported on.
struct Reports {
  // Atomic because the callbacks write these on network threads while the test reads them on its
  // own.
  std::atomic<int> loaded = 0;
  std::atomic<int> failed = 0;
  std::atomic<int> completed = 0;
  std::atomic<int> closed = 0;
  // Starts true and can only turn false, so it also holds when nothing was reported. Check it
  // together with the counts.
  std::atomic<bool> off_main = true;  // every report so far came from another thread
  // Taken when the object is built, so a Reports must be created on the test's main thread.
  std::thread::id main = std::this_thread::get_id();
  void Note() {
    if (std::this_thread::get_id() == main) off_main = false;
  }
};

class AdStandInsTest : public GameTest {
 protected:
  // Just past the load latency (the frames' sum of time may fall a hair short of it).
  void AfterLoad() { Advance(behaviour_.load_seconds + 0.05); }

  AdStandInsTest() {
    behaviour_.load_seconds = 2;
    behaviour_.video_seconds = 4;
    behaviour_.seed = 3;
  }

  AdBehaviour behaviour_;
};

TEST_F(AdStandInsTest, LoadsTakeTheirTimeAndReportOnTheNetworksThread) {
  MobileAdsStandIn google(world_, behaviour_);
  AudienceNetworkStandIn facebook(world_, behaviour_);
  IronSourceStandIn ironsource(world_, behaviour_);
  google.Initialize("ca-app-pub-1111111111111111~2222222222");
  facebook.Initialize();

  Reports g, f, i;
  // The comma runs Note before the count goes up, so a test that sees the count has the thread
  // check already behind it.
  google.rewarded_video().SetEvents({
      .loaded = [&g] { g.Note(), ++g.loaded; },
      .failed_to_load = [&g](const std::string&) { g.Note(), ++g.failed; },
  });
  auto video = facebook.NewRewardedVideo("111111111111111_222222222222222",
                                         {.loaded = [&f] { f.Note(), ++f.loaded; }});
  // This network reports a change of availability rather than a finished load, so only a change to
  // available counts as loaded.
  ironsource.SetRewardedVideoEvents({.availability_changed = [&i](bool available) {
    i.Note();
    if (available) ++i.loaded;
  }});

  google.rewarded_video().Load({}, "ca-app-pub-1111111111111111/3333333333");
  video->Load();
  ironsource.Init("1a2b3c4d", {"rewardedvideo"});
  // Stops at 1.9 of the 2 seconds; the 0.2 added below brings the total to 2.1, just past the
  // latency.
  Advance(behaviour_.load_seconds - 0.1);
  // Lets reports already queued run first. Without it, a load that came too early could still be
  // waiting and the zero below would pass wrongly.
  AdStandIns::Of(world_).Flush();
  EXPECT_EQ(g.loaded + f.loaded + i.loaded, 0);
  EXPECT_FALSE(google.rewarded_video().IsLoaded());
  Advance(0.2);
  AdStandIns::Of(world_).Flush();
  EXPECT_EQ(g.loaded, 1);
  EXPECT_EQ(f.loaded, 1);
  EXPECT_EQ(i.loaded, 1);
  // Means something only because the counts above proved that each network reported.
  EXPECT_TRUE(g.off_main && f.off_main && i.off_main);
  EXPECT_TRUE(google.rewarded_video().IsLoaded());
  EXPECT_TRUE(video->IsValid());
  EXPECT_TRUE(ironsource.IsRewardedVideoAvailable());
}

TEST_F(AdStandInsTest, WithoutFillOrInitialisationLoadsFail) {
  MobileAdsStandIn google(world_, behaviour_);
  Reports uninitialised;
  std::string message;
  // Captures by reference, so message and the counter are declared before the load and stay alive
  // until the last flush.
  google.rewarded_video().SetEvents({.failed_to_load = [&](const std::string& why) {
    message = why;
    ++uninitialised.failed;
  }});
  google.rewarded_video().Load({}, "unit");
  AfterLoad();
  // Besides delivering the report, this must come before message is read, since that string is not
  // atomic.
  google.core().thread().Flush();
  EXPECT_EQ(uninitialised.failed, 1);
  EXPECT_EQ(message, "The SDK is not initialised");

  google.Initialize("ca-app-pub-1111111111111111~2222222222");
  // With a fill rate of 0 no load can succeed, so the failure now has a different reason although
  // the SDK is initialised.
  google.core().behaviour().fill_rate = 0;
  google.rewarded_video().Load({}, "unit");
  AfterLoad();
  google.core().thread().Flush();
  // The counter carries on from the first part: one failure there and one here.
  EXPECT_EQ(uninitialised.failed, 2);
  EXPECT_EQ(message, "No fill");
}

TEST_F(AdStandInsTest, AVideoCountsDownAndCompletesOnlyAtItsEnd) {
  AudienceNetworkStandIn facebook(world_, behaviour_);
  facebook.Initialize();
  Reports r;
  auto video = facebook.NewRewardedVideo("p", {
                                                  .loaded = [&r] { ++r.loaded; },
                                                  .complete = [&r] { ++r.completed; },
                                                  .closed = [&r] { ++r.closed; },
                                              });
  video->Load();
  AfterLoad();
  ASSERT_TRUE(video->Show());
  Frame();
  EXPECT_EQ(TextAt("AdVideo/Network"), "Audience Network");
  EXPECT_EQ(TextAt("AdVideo/Timer/Countdown"), "4");
  // Leaves about half a second of the 4. The countdown then still reads 1, so the remaining time
  // is rounded up.
  Advance(behaviour_.video_seconds - 0.5);
  facebook.core().thread().Flush();
  EXPECT_EQ(TextAt("AdVideo/Timer/Countdown"), "1");
  EXPECT_EQ(r.completed, 0);
  // Brings the total to just over 4.1 seconds, past the end of the video.
  Advance(0.6);
  facebook.core().thread().Flush();
  EXPECT_EQ(r.completed, 1);
  // Reaching the end earns the completion but does not close the video; that takes the tap on
  // Close.
  EXPECT_EQ(r.closed, 0);
  Tap("AdVideo/Close");
  facebook.core().thread().Flush();
  EXPECT_EQ(r.closed, 1);
  EXPECT_FALSE(Visible("AdVideo"));
  // The video shown is used up.
  EXPECT_FALSE(video->IsValid());
  EXPECT_FALSE(video->Show());
}

TEST_F(AdStandInsTest, AHiddenBannerStaysHiddenWhenItLoads) {
  MobileAdsStandIn google(world_, behaviour_);
  google.Initialize("ca-app-pub-1111111111111111~2222222222");
  auto shown = google.NewBanner("unit", {});
  shown->Load({});
  AfterLoad();
  ASSERT_TRUE(Visible("AdBanner/Strip"));
  // At the bottom edge of the reference screen.
  const Node& strip = world_.Get("AdBanner/Strip");
  // The strip's centre minus half its height is its lower edge. The reference screen is 1920 high
  // with its origin in the middle, so the bottom lies at -960.
  EXPECT_FLOAT_EQ(strip.local_position().y - strip.size().y / 2, -960);
  // Giving up the banner object takes its node out of the scene, which is checked after a frame.
  shown.reset();
  Frame();
  EXPECT_EQ(world_.Find("AdBanner"), nullptr);

  auto hidden = google.NewBanner("unit", {});
  // Hidden before it is loaded: the finished load must respect this, and only Show may bring the
  // strip up.
  hidden->Hide();
  hidden->Load({});
  AfterLoad();
  EXPECT_FALSE(Visible("AdBanner"));
  hidden->Show();
  EXPECT_TRUE(Visible("AdBanner/Strip"));
}

TEST_F(AdStandInsTest, AnalyticsWritesEachSessionEventAsAJsonLine) {
  TempDir dir;
  const std::string file = dir / "state/analytics.jsonl";
  {
    // The inner scope matters: the session ends when the object is destroyed, and the file is read
    // only after that.
    AnalyticsStandIn analytics(world_, file);
    analytics.Start("0123456789abcdef01234567", "Tile Bloom");
    Advance(3);
  }
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  // rfind with position 0 tests for a prefix, which also fixes the order of the first two members.
  EXPECT_EQ(lines[0].rfind(R"({"event":"session_start","time":)", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(R"("channel":"Tile Bloom")"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind(R"({"event":"session_end","time":)", 0), 0u) << lines[1];
  const size_t seconds = lines[1].find(R"("seconds":)");
  ASSERT_NE(seconds, std::string::npos) << lines[1];
  // The search text is 10 characters long, so adding 10 lands on the number. stod stops at the
  // first character that is not part of it.
  EXPECT_NEAR(std::stod(lines[1].substr(seconds + 10)), 3, 0.01) << lines[1];
}

struct BehaviourCase {
  const char* name;
  std::map<std::string, std::string> values;
  AdBehaviour expected;
  bool logs_error;
};
// GoogleTest finds this by its name and prints the case's name instead of its raw bytes.
void PrintTo(const BehaviourCase& c, std::ostream* out) { *out << c.name; }

class Behaviour : public ::testing::TestWithParam<BehaviourCase> {};

// Settings from outside never stop the game: a value that cannot be used is named in an error
// line and the default stays.
TEST_P(Behaviour, ReadFromTheConfiguration) {
  const BehaviourCase& c = GetParam();
  // Keeps the expected error lines out of the test output. It is switched back on before the
  // checks.
  SetLogToStderr(false);
  LogCapture log;
  const AdBehaviour read = AdBehaviour::FromConfig(Config(c.values));
  SetLogToStderr(true);
  EXPECT_DOUBLE_EQ(read.fill_rate, c.expected.fill_rate);
  EXPECT_DOUBLE_EQ(read.load_seconds, c.expected.load_seconds);
  EXPECT_DOUBLE_EQ(read.video_seconds, c.expected.video_seconds);
  EXPECT_EQ(read.viewer, c.expected.viewer);
  EXPECT_EQ(read.seed, c.expected.seed);
  bool error = false;
  // One error line anywhere is enough; the other levels do not count as a complaint.
  for (const auto& line : log.lines()) error = error || line.level == LogLevel::kError;
  EXPECT_EQ(error, c.logs_error) << log.Joined();
}

// An empty expected value stands for the defaults of AdBehaviour, so the cases with an unusable
// value check that the default stayed. The names become part of the test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    AdStandIns, Behaviour,
    ::testing::Values(
        BehaviourCase{.name = "defaults", .values = {}, .expected = {}, .logs_error = false},
        BehaviourCase{.name = "all_set",
                      .values = {{"ads_fill_rate", "0.25"},
                                 {"ads_load_seconds", "0"},
                                 {"ads_video_seconds", "3"},
                                 {"ads_viewer", "close_early"},
                                 {"ads_seed", "42"}},
                      .expected = {.fill_rate = 0.25,
                                   .load_seconds = 0,
                                   .video_seconds = 3,
                                   .viewer = AdBehaviour::Viewer::kCloseEarly,
                                   .seed = 42},
                      .logs_error = false},
        BehaviourCase{.name = "watch",
                      .values = {{"ads_viewer", "watch"}},
                      .expected = {.viewer = AdBehaviour::Viewer::kWatchToEnd},
                      .logs_error = false},
        BehaviourCase{.name = "fill_above_one",
                      .values = {{"ads_fill_rate", "1.5"}},
                      .expected = {},
                      .logs_error = true},
        BehaviourCase{.name = "latency_not_a_number",
                      .values = {{"ads_load_seconds", "soon"}},
                      .expected = {},
                      .logs_error = true},
        BehaviourCase{.name = "video_of_no_length",
                      .values = {{"ads_video_seconds", "0"}},
                      .expected = {},
                      .logs_error = true},
        BehaviourCase{.name = "unknown_viewer",
                      .values = {{"ads_viewer", "sometimes"}},
                      .expected = {},
                      .logs_error = true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tb::testing
