/*
 * Installs the game layer from a small configuration and checks that the hub, its panels and the
 * device helper work together and survive scene loads. Install comes first in each test, except
 * where a setting has to be in place before it.
 */
#include "scenes/game_layer.h"

#include <gtest/gtest.h>

#include "data/user_data.h"
#include "engine/config.h"
#include "engine/mono_singleton.h"
#include "engine/settings.h"
#include "engine/world.h"
#include "net/aes_encryption.h"
#include "net/communication_center.h"
#include "net/retry_panel.h"
#include "net/server_link_host.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

// Sixteen characters, the length of an AES-128 key.
constexpr char kKey[] = "LayerKey12345678";

class GameLayer : public GameTest {
 protected:
  CommunicationCenter* Install() {
    // The base address ends in a slash, and the expected request address shows that joining it
    // with a path does not double it.
    return InstallGameLayer(
        world_, Config({{"server_base_url", "http://10.1.2.3:8000/"}, {"aes_key", kKey}}));
  }
};

TEST_F(GameLayer, InstallsTheHubFromTheConfigurationWithItsPanelsHidden) {
  CommunicationCenter* hub = Install();
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(CommunicationCenter::Existing(), hub);
  EXPECT_EQ(FindSingleton<ServerLinkHost>(), hub);
  ASSERT_NE(RetryPanel::Instance(), nullptr);
  Frame();
  EXPECT_FALSE(Visible("CommunicationCenter/LoadingPanel"));
  EXPECT_FALSE(Visible("CommunicationCenter/ErrorPanel"));
  EXPECT_FALSE(RetryPanel::Instance()->IsShown());

  hub->SendDailyQuest();
  EXPECT_EQ(http().last().url, "http://10.1.2.3:8000/dailyTask/taskView");
  // Decrypts with the configured key. Only the absence of an exception is checked, not the plain
  // text.
  EXPECT_NO_THROW(AESEncryption::Decrypt(kKey, http().last().Field("param").value_or("")));
}

TEST_F(GameLayer, TheHubStartsTheDeviceHelperAndOutlivesSceneLoads) {
  CommunicationCenter* hub = Install();
  EXPECT_TRUE(AdvanceUntil([] { return UserData::AndroidDeviceInfo().has_value(); }, 1))
      << "the device helper is this machine's";

  world_.scenes().Register("game", [](World& w) { w.CreateNode("Map"); });
  world_.scenes().Load("game");
  Frame();
  ASSERT_NE(world_.Find("Map"), nullptr);
  EXPECT_EQ(CommunicationCenter::Existing(), hub);
  // A second install must return the first hub, and the count below shows that no duplicate
  // component was left behind.
  EXPECT_EQ(Install(), hub) << "installing again keeps the one hub";
  EXPECT_EQ(world_.FindComponents<CommunicationCenter>(true).size(), 1u);
}

// The game loads its start scene in its first frame; a device that refuses the permissions at
// first must still end up described.
TEST_F(GameLayer, TheDeviceHelperOutlivesTheFirstSceneLoad) {
  // Set before Install so that the helper meets the refusals from its first request on.
  settings().SetInt("DeviceHelper.RefusePermission", 3);
  world_.scenes().Register("start", [](World& w) { w.CreateNode("StartMenu"); });
  Install();
  world_.scenes().Load("start");
  Frame();
  ASSERT_NE(world_.Find("StartMenu"), nullptr);
  // Proves that the description was still outstanding after the scene changed, so its later
  // arrival shows that the helper lived on.
  EXPECT_FALSE(UserData::AndroidDeviceInfo().has_value()) << "still refused";
  EXPECT_TRUE(AdvanceUntil([] { return UserData::AndroidDeviceInfo().has_value(); }, 1));
}

}  // namespace
}  // namespace tb::testing
