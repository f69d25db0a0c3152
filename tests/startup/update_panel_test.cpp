#include "startup/update_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/startup/start_up_fixture.h"

namespace tb::testing {
namespace {

using UpdatePanelTest = StartUpTest;

// "/comm/appstart" answered with code 2: the update panel, whose button opens only a web
// address, stays while the start-up waits at its first step.
TEST_F(UpdatePanelTest, ANewerAppRequiredShowsThePanelWhoseButtonOpensOnlyWebAddresses) {
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {
      {.url = "https://example.com/tilebloom/update", .opened = true},
      {.url = "http://127.0.0.1:18450/update", .opened = true},
      {.url = "file:///etc/passwd", .opened = false},
      {.url = "javascript:alert(1)", .opened = false},
      {.url = "", .opened = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    if (!http().Pending("/comm/appstart")) Tap(kPlay);
    Reply("/comm/appstart", 2, "Please update 请更新",
          std::string(R"({"updateUrl":")") + c.url + "\"}");
    ASSERT_TRUE(Visible("LoaingCanvas/UpdatePanel/Panel"));
    EXPECT_EQ(TextAt("LoaingCanvas/UpdatePanel/Panel/Text"), "Please update 请更新");
    EXPECT_EQ(TextAt(kUpdateButton), "Update now") << "in the player's language";
    EXPECT_FALSE(RetryShown());
    const size_t opened_before = platform().opened_urls().size();
    Tap(kUpdateButton);
    EXPECT_EQ(platform().opened_urls().size(), opened_before + (c.opened ? 1 : 0));
    if (c.opened) {
      EXPECT_EQ(platform().opened_urls().back(), c.url);
    } else {
      EXPECT_TRUE(NoticeShown());
      EXPECT_EQ(NoticeText(), "The update link cannot be opened");
    }
    EXPECT_TRUE(Visible("LoaingCanvas/UpdatePanel/Panel")) << "the panel stays";
    Advance(5);
    EXPECT_EQ(SentTo("/props/goodsView"), 0u) << "the start-up stays at its first step";
    // The player starts over (as after an update); the next answer replaces the panel's link.
    world_.Get("LoaingCanvas/UpdatePanel/Panel").SetActive(false);
    events().StopAllRoutines();
  }
}

}  // namespace
}  // namespace tb::testing
