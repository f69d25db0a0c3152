#include "sdk/facebook_login_stand_in.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <optional>
#include <string>

#include "assets/gen/art.h"
#include "engine/config.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "sdk/facebook_sign_in_sheet.h"
#include "tests/harness/game_fixture.h"
#include "tests/harness/gl_fixture.h"

namespace tb::testing {
namespace {

using Result = FacebookLoginStandIn::Result;

TEST(FacebookLoginStandInConfig, ReadsTheResultAndTheAccountAndAsksOnAnUnknownResult) {
  struct Case {
    const char* value;
    Result result;
    bool complaint;
  };
  // The names are matched with their case: "Success" is not "success", so it falls back to asking
  // and is reported in the log.
  for (const Case c :
       {Case{.value = "ask", .result = Result::kAsk, .complaint = false},
        Case{.value = "success", .result = Result::kSuccess, .complaint = false},
        Case{.value = "cancel", .result = Result::kCancel, .complaint = false},
        Case{.value = "error", .result = Result::kError, .complaint = false},
        Case{.value = "profile_error", .result = Result::kProfileError, .complaint = false},
        Case{.value = "Success", .result = Result::kAsk, .complaint = true},
        Case{.value = "", .result = Result::kAsk, .complaint = false}}) {
    // A fresh capture for each case, so that a complaint from an earlier one is not counted again.
    LogCapture log;
    const auto options = FacebookLoginStandIn::FromConfig(
        Config({{"facebook_login_result", c.value}, {"facebook_login_name", "Lin"}}));
    EXPECT_EQ(options.result, c.result) << c.value;
    EXPECT_EQ(log.Contains("facebook_login_result"), c.complaint) << c.value;
    EXPECT_EQ(options.name, "Lin");
    // Compared with freshly built options, so the test does not have to repeat the default.
    EXPECT_EQ(options.id, FacebookLoginStandIn::Options{}.id) << "an unset id keeps the default";
  }
}

// The development server runs on whatever address the configuration gives it: a picture named
// by its path is fetched from that server, a whole address as it is.
TEST(FacebookLoginStandInConfig, APicturePathIsOnTheConfiguredServer) {
  struct Case {
    const char* base;
    const char* picture;
    const char* url;
  };
  // The second case has a slash at the end of the base and another at the start of the path; the
  // result must hold only one.
  for (const Case c :
       {Case{"http://127.0.0.1:40123", "/img/me.png", "http://127.0.0.1:40123/img/me.png"},
        Case{"http://10.0.0.2:8000/", "/img/me.png", "http://10.0.0.2:8000/img/me.png"},
        Case{"http://127.0.0.1:40123", "https://pics.test/a.png", "https://pics.test/a.png"},
        Case{"http://127.0.0.1:40123", "", ""}}) {
    const auto options = FacebookLoginStandIn::FromConfig(
        Config({{"server_base_url", c.base}, {"facebook_login_picture", c.picture}}));
    EXPECT_EQ(options.picture_url, c.url) << c.base << " " << c.picture;
  }
}

TEST(FacebookLoginStandInProfile, IsTheProfileServicesFormWithAnyTextIntact) {
  FacebookLoginStandIn::Options options;
  // Quotes, a backslash, a line break and non-ASCII text would break JSON put together without
  // escaping. Parsing it and comparing the values shows that they come back unchanged.
  options.id = "fb-\"1\"";
  options.name = "李 \\ \"Ann\"\n";
  options.picture_url = "https://pics.test/a.png?x=1&y=2";
  const std::string json = FacebookLoginStandIn::ProfileJson(options);
  rapidjson::Document doc;
  doc.Parse(json.c_str());
  ASSERT_TRUE(doc.IsObject()) << json;
  EXPECT_EQ(doc["id"].GetString(), options.id);
  EXPECT_EQ(doc["name"].GetString(), options.name);
  EXPECT_EQ(doc["picture"]["data"]["url"].GetString(), options.picture_url);
}

class StandInTest : public GameTest {
 protected:
  std::optional<FacebookLoginSdk::GraphResult> Query(FacebookLoginSdk& sdk,
                                                     const std::string& query) {
    // Stays empty until the callback runs, which lets the checks tell no answer from an answer
    // holding an error.
    std::optional<FacebookLoginSdk::GraphResult> got;
    sdk.GraphGet(query, [&got](const FacebookLoginSdk::GraphResult& r) { got = r; });
    EXPECT_FALSE(got.has_value()) << "answers come in a later frame";
    // One frame is all an answer may take; a later one would write to a local that no longer
    // exists.
    Frame();
    return got;
  }
};

TEST_F(StandInTest, AnswersTheProfileQueryOnlyAfterASignIn) {
  FacebookLoginStandIn::Options options;
  options.result = Result::kSuccess;
  FacebookLoginStandIn sdk(options);
  // The same query is repeated after the sign-in, so only the login state can explain the
  // different answer.
  EXPECT_EQ(Query(sdk, "me?fields=id,name,picture")->error, "not logged in");
  bool answered = false;
  sdk.LogInWithReadPermissions({"public_profile"},
                               [&answered](const FacebookLoginSdk::LoginResult& r) {
                                 // Set only by a real success; a cancelled or failed sign-in also
                                 // calls back but leaves it false.
                                 answered = r.error.empty() && !r.cancelled;
                               });
  // Nobody taps the sheet here. With a fixed result it answers by itself after this delay, and the
  // extra 0.1 carries the clock past it.
  Advance(FacebookSignInSheet::kAutoAnswerSeconds + 0.1);
  ASSERT_TRUE(answered);
  EXPECT_TRUE(sdk.IsLoggedIn());
  EXPECT_EQ(Query(sdk, "me?fields=id,name,picture")->raw_result,
            FacebookLoginStandIn::ProfileJson(options));
  // Being signed in is not enough: a query other than the profile one still gets an error.
  EXPECT_FALSE(Query(sdk, "me/friends")->error.empty());
}

TEST_F(StandInTest, TheSheetFetchesOnlyAWebPictureAndClosesWhenItsLibraryGoes) {
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", ""}) {
    FacebookSignInSheet::Build("Lin", url)->node().Destroy();
    // Gives the sheet a frame in which a wrongly started fetch would show up in the request list.
    Frame();
  }
  EXPECT_TRUE(http().requests().empty());

  FacebookLoginStandIn::Options options;
  options.picture_url = "http://game.test/img/lin.png";
  // Held by a pointer so that it can be destroyed in the middle of a sign-in.
  auto sdk = std::make_unique<FacebookLoginStandIn>(options);
  bool answered = false;
  sdk->LogInWithReadPermissions({}, [&answered](const auto&) { answered = true; });
  Frame();
  ASSERT_TRUE(Visible("FacebookSignInSheet/Panel"));
  EXPECT_NE(http().Pending("/img/lin.png"), nullptr);
  // The fetch itself succeeds, but its bytes are no image, so decoding is what fails.
  http().RespondPending("/img/lin.png", 200, "not a picture");
  Frame();
  EXPECT_EQ(world_.Get("FacebookSignInSheet/Panel/Box/Picture").Require<Image>().sprite(), "circle")
      << "a picture that cannot be shown leaves the built-in one";
  // Destroyed while the sheet is still open. The sheet has to go with it, and the callback must
  // not run afterwards.
  sdk.reset();
  Advance(0.1);
  EXPECT_EQ(world_.Find("FacebookSignInSheet"), nullptr);
  EXPECT_FALSE(answered);
}

class SheetDrawTest : public GlRenderTest {
 protected:
  void SetUp() override {
    GlRenderTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before going on.
    if (IsSkipped()) return;
    InstallGeneratedArt();
  }
};

TEST_F(SheetDrawTest, CoversTheGameWithTheAccountAndItsTwoButtons) {
  // A white game under the sheet: any darkening then comes from the sheet's shade, which has to
  // bring 255 below 120.
  Rect(canvas_, "Game", {0, 0}, {1080, 1920}, Color::Rgba(255, 255, 255));
  FacebookSignInSheet::Build("Lin", "");
  Draw();
  const uint8_t* shaded = At({0, 800});  // outside the box: the game, darkened
  EXPECT_LT(shaded[0], 120) << Describe(shaded);
  const uint8_t* face = At({-90, 190});  // the built-in picture, tinted blue, beside the letter
  EXPECT_GT(face[2], face[0] + 40) << Describe(face);
  // The button's centre is at x 190; sampling 120 to its left, at 70, avoids the caption. The
  // cancel button is sampled the same way, at -310.
  const uint8_t* sign_in = At({190 - 120, -340});  // the blue button, clear of its caption
  EXPECT_GT(sign_in[2], sign_in[0]) << Describe(sign_in);
  const uint8_t* cancel = At({-190 - 120, -340});  // the grey one
  // Grey has nearly equal red and blue, so the two may differ by 25 at most.
  EXPECT_NEAR(cancel[0], cancel[2], 25) << Describe(cancel);
}

}  // namespace
}  // namespace tb::testing
