/*
 * Checks the session values that the game reaches through static accessors but that belong to the
 * current world. They start at fixed defaults, can be assigned through the returned references,
 * and do not leak from one world into another.
 */
#include "data/user_data.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "tests/harness/world_fixture.h"

namespace tb::testing {
namespace {

class UserDataTest : public WorldTest {};

TEST_F(UserDataTest, StartValues) {
  EXPECT_EQ(UserData::GetReward(), -1);
  EXPECT_EQ(UserData::Retrylevel(), -1);
  EXPECT_EQ(UserData::ShowShop(), -1);
  EXPECT_EQ(UserData::SpendBoost(), (std::vector<int>(5, 0)));
  EXPECT_EQ(UserData::boostlist(), (UserData::BoostList{0, 0, 0}));
  EXPECT_FALSE(UserData::userinfo().has_value());
  EXPECT_FALSE(UserData::SignList().has_value());
  EXPECT_FALSE(UserData::AndroidDeviceInfo().has_value());
  EXPECT_EQ(UserData::inviteReward().mag, "") << "present from the start, empty";
  EXPECT_EQ(UserData::SessionToken(), "");
}

TEST_F(UserDataTest, EachWorldStartsFresh) {
  UserData::GetReward() = 1;
  UserData::userinfo() = userInfo{};
  {
    // While the inner world exists the accessors answer from it; when the block ends they return
    // to the fixture's world and its values.
    ManualClock other_clock;
    World other(other_clock);
    EXPECT_EQ(UserData::GetReward(), -1);
    EXPECT_FALSE(UserData::userinfo().has_value());
  }
  EXPECT_EQ(UserData::GetReward(), 1) << "the first world's values are its own";
}

TEST_F(UserDataTest, TheSessionTokenIsKeptOutOfLogLines) {
  LogCapture log;
  // The token has to be set before the line is logged, since that is how the log learns what to
  // hide.
  UserData::SetSessionToken("sekret-token-1");
  LogInfo("header Token: sekret-token-1");
  EXPECT_FALSE(log.Contains("sekret-token-1")) << log.Joined();
  EXPECT_EQ(UserData::SessionToken(), "sekret-token-1");
}

TEST_F(UserDataTest, UidBeforeThePlayerRecordIsZero) {
  EXPECT_EQ(UserData::Uid(), 0);
  userInfo record;
  record.uid = 9;
  UserData::userinfo() = record;
  EXPECT_EQ(UserData::Uid(), 9);
}

}  // namespace
}  // namespace tb::testing
