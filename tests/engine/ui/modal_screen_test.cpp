#include "engine/ui/modal_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/ui/back_key.h"
#include "engine/ui/button.h"
#include "tests/engine/ui/ui_fixture.h"

namespace tb::testing {
namespace {

// A map layer with a gear button, and modal screens over it: each a full-screen dim with its
// close button, which hides the screen.
class ModalScreenTest : public UiTest {
 protected:
  ModalScreenTest() {
    map_ = AddCanvas("Map", DrawLayer::kScreen);
    AddButton(map_, "Gear", {400, 800});
    BackKeyOf(world_).Add(nullptr, [this] { clicks_.push_back("back listener"); });
  }
  Node* AddModal(Node* parent, const std::string& name) {
    Node* screen = AddPicture(parent, name, {0, 0}, {1080, 1920});
    Button* close = AddButton(screen, name + "Close", {-400, -800});
    close->on_click().AddUnboundListener([screen] { screen->SetActive(false); });
    screen->AddComponent<ModalScreen>(*close);
    return screen;
  }
  void Back() {
    Input(InputEvent::Type::kBack);
    Frame();
  }

  Node* map_ = nullptr;
};

// Whichever layer the top-most screen is drawn in, the key closes it, then the one under it,
// and only with none left does it reach the listeners.
TEST_F(ModalScreenTest, TheBackKeyClosesTheTopmostScreenFirst) {
  Node* rewards = AddCanvas("Rewards", DrawLayer::kMapPanels);
  Node* sign_in = AddModal(rewards, "SignIn");
  Node* daily = AddModal(rewards, "Daily");  // drawn after the sign-in dialog in its layer
  Node* shop = AddModal(AddCanvas("Shop", DrawLayer::kShop), "Shop");
  const std::vector<std::pair<Node*, std::string>> order = {
      {shop, "ShopClose"}, {daily, "DailyClose"}, {sign_in, "SignInClose"}};
  for (const auto& [screen, close] : order) {
    SCOPED_TRACE(close);
    clicks_.clear();
    Back();
    EXPECT_FALSE(screen->active_self());
    EXPECT_EQ(clicks_, std::vector<std::string>{close}) << "the key presses the close button";
  }
  clicks_.clear();
  Back();
  EXPECT_EQ(clicks_, std::vector<std::string>{"back listener"});
}

// A close button that is not interactable takes the key as it takes a tap.
TEST_F(ModalScreenTest, ABlockedCloseButtonKeepsTheScreen) {
  Node* shop = AddModal(AddCanvas("Shop", DrawLayer::kShop), "Shop");
  shop->Get("ShopClose").Require<Button>().set_interactable(false);
  Back();
  EXPECT_TRUE(shop->active_self());
  EXPECT_TRUE(clicks_.empty());
}

TEST_F(ModalScreenTest, AScreenThatCannotBeLeftSaysWhyAndStays) {
  std::vector<std::string> notices;
  ModalScreen::SetNotice(world_, [&](const std::string& text) { notices.push_back(text); });
  Node* stop = AddPicture(AddCanvas("Stop", DrawLayer::kRetry), "Stop", {0, 0}, {1080, 1920});
  stop->AddComponent<ModalScreen>("The session has ended");
  Back();
  EXPECT_TRUE(stop->active_self());
  EXPECT_EQ(notices, std::vector<std::string>{"The session has ended"});
  EXPECT_TRUE(clicks_.empty()) << "nothing under it hears the key";
}

// While a modal screen is up only it answers taps: not the map under it, nor a gear on a canvas
// drawn above the dialog's; a modal panel over it (the retry panel) takes over.
TEST_F(ModalScreenTest, NoTapReachesWhatLiesOutsideTheTopmostScreen) {
  Node* rewards = AddCanvas("Rewards", DrawLayer::kMapPanels);
  Node* sign_in = AddModal(rewards, "SignIn");
  AddButton(sign_in, "Ok", {0, -300});
  Node* settings = AddCanvas("Settings", DrawLayer::kLevelMenus);
  AddButton(settings, "SettingsGear", {400, 600});

  Tap({400, 800});
  Tap({400, 600});
  Tap({0, -300});
  EXPECT_EQ(clicks_, (std::vector<std::string>{"Ok"}));
  clicks_.clear();
  Node* retry = AddModal(AddCanvas("Retry", DrawLayer::kRetry), "Retry");
  AddButton(retry, "RetryButton", {0, 0});
  Tap({0, -300});
  Tap({0, 0});
  EXPECT_EQ(clicks_, (std::vector<std::string>{"RetryButton"}));
  retry->SetActive(false);
  clicks_.clear();
  Tap({-400, -800});
  EXPECT_EQ(clicks_, (std::vector<std::string>{"SignInClose"}));
  clicks_.clear();
  Tap({400, 600});
  Tap({400, 800});
  EXPECT_EQ(clicks_, (std::vector<std::string>{"SettingsGear", "Gear"})) << "with it gone";
}

}  // namespace
}  // namespace tb::testing
