/*
 * Follows the device description from the helper into UserData. Init needs an activity, hands it
 * to the helper as context and asks for permission; once that is granted, the description is
 * stored as JSON. Whatever is not available yet is tried again on later frames. Until the helper
 * is there, the equipment info consists of placeholders.
 */
#include "data/android_helper.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "data/user_data.h"
#include "sdk/device_helper.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

class Device : public GameTest {
 protected:
  // The tests call this only after InstallDeviceHelper and Init.
  DeviceHelper& Helper() {
    auto* helper = dynamic_cast<DeviceHelper*>(AndroidHelper::Instance()->helper());
    EXPECT_NE(helper, nullptr);
    return *helper;
  }
};

// The order matters: the tests compare the JSON members with this list one by one.
constexpr const char* kMembers[] = {
    "androidId", "bluetoothAdress", "board", "brand",     "country", "imei",
    "lang",      "manufacturer",    "model", "phoneType", "product", "screenSize"};

// No frame runs between Init and the checks, so all of it has to happen inside Init.
TEST_F(Device, GrantedAtOnceStoresTheDescriptionInTheSamePass) {
  InstallDeviceHelper(world_);
  AndroidHelper::Instance()->Init();
  ASSERT_TRUE(UserData::AndroidDeviceInfo().has_value());
  EXPECT_EQ(Helper().set_context_calls(), 1);
  EXPECT_EQ(Helper().request_perm_calls(), 1);
  EXPECT_EQ(Helper().device_info_calls(), 1);
  EXPECT_TRUE(AndroidHelper::Instance()->InitFinished());

  rapidjson::Document doc;
  doc.Parse(UserData::AndroidDeviceInfo()->c_str());
  ASSERT_TRUE(doc.IsObject());
  size_t i = 0;
  for (const auto& m : doc.GetObject()) {
    // Keeps the index within kMembers if the description has extra members; the count after the
    // loop catches missing ones.
    ASSERT_LT(i, std::size(kMembers));
    EXPECT_STREQ(m.name.GetString(), kMembers[i++]);
    EXPECT_TRUE(m.value.IsString() && m.value.GetStringLength() > 0);
  }
  EXPECT_EQ(i, std::size(kMembers));
  EXPECT_STREQ(doc["screenSize"].GetString(), "unknown") << "headless";
}

TEST_F(Device, RefusedTwiceAsksAgainEachFrame) {
  // Init makes the first request and each frame one more: refused, refused, granted. That gives
  // three requests, with the context set each time, but a single read of the description.
  settings().SetInt("DeviceHelper.RefusePermission", 2);
  InstallDeviceHelper(world_);
  AndroidHelper::Instance()->Init();
  EXPECT_FALSE(UserData::AndroidDeviceInfo().has_value());
  Frame();
  EXPECT_FALSE(UserData::AndroidDeviceInfo().has_value());
  Frame();
  EXPECT_TRUE(UserData::AndroidDeviceInfo().has_value());
  EXPECT_EQ(Helper().request_perm_calls(), 3);
  EXPECT_EQ(Helper().set_context_calls(), 3);
  EXPECT_EQ(Helper().device_info_calls(), 1);
}

TEST_F(Device, WaitsForTheActivity) {
  bool ready = false;
  InstallDeviceHelper(world_);
  // The callback captures the flag by reference, so setting it later makes the activity appear
  // without installing anything again.
  NativeHelperBridge::Current().current_activity = [&]() -> std::optional<std::string> {
    if (!ready) return std::nullopt;
    return "Main";
  };
  AndroidHelper::Instance()->Init();
  Advance(0.5);
  EXPECT_FALSE(AndroidHelper::Instance()->InitFinished());
  ready = true;
  Frame();
  EXPECT_EQ(AndroidHelper::Instance()->Context(), "Main");
  EXPECT_EQ(Helper().context(), "Main");
  EXPECT_TRUE(UserData::AndroidDeviceInfo().has_value());
}

TEST_F(Device, EquipmentInfoFallsBackBeforeTheHelperIsReady) {
  std::string expected = "{";
  // At length 1 the text is just the opening brace, so the first member gets no comma.
  for (const char* m : kMembers)
    expected += std::string(expected.size() > 1 ? "," : "") + "\"" + m + "\":\"unknown\"";
  EXPECT_EQ(EquipmentInfo::ToJson(), expected + "}");

  InstallDeviceHelper(world_);
  AndroidHelper::Instance()->Init();
  EXPECT_EQ(EquipmentInfo::ToJson(), Helper().GetDeviceInfo());
}

}  // namespace
}  // namespace tb::testing
