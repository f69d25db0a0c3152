/*
 * Checks that the device description is a flat JSON object of non-empty texts, and that copying
 * and sharing leave their traces.
 */
#include "sdk/device_helper.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/platform.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

class DeviceHelperTest : public GameTest {};

TEST_F(DeviceHelperTest, DescriptionNamesTheScreenAndOnlyTextMembers) {
  rapidjson::Document doc;
  doc.Parse(DeviceHelper::DescribeThisMachine("1080x1920").c_str());
  ASSERT_TRUE(doc.IsObject());
  // An exact count: adding or dropping a member of the description means changing this number too.
  EXPECT_EQ(doc.MemberCount(), 12u);
  for (const auto& m : doc.GetObject()) {
    EXPECT_TRUE(m.value.IsString() && m.value.GetStringLength() > 0) << m.name.GetString();
  }
  EXPECT_STREQ(doc["screenSize"].GetString(), "1080x1920");
}

TEST_F(DeviceHelperTest, CopiesToTheClipboardAndRecordsShares) {
  DeviceHelper helper({});
  helper.CopyText("code", "ABC123");
  EXPECT_EQ(platform().GetClipboard(), "ABC123");
  helper.ShareAction("Invite", "Play with me");
  // Only the message is recorded, not the title passed before it.
  EXPECT_EQ(helper.shared_texts(), std::vector<std::string>{"Play with me"});
}

}  // namespace
}  // namespace tb::testing
