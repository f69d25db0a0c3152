/*
 * Defines how each game message is written and read: a table row gives its address, its hub state
 * field, a function that builds the JSON body and a handler for the reply. Body functions combine
 * the caller's arguments with player data in UserData, so several depend on what earlier replies
 * stored there. Handlers finish reading a reply before they store anything from it, so a malformed
 * member throws while the earlier data still stands. Their Handled answer tells accepted, refused
 * and retry offered apart. Row order matters, because MessageFor uses the Message value as an
 * index.
 */
#include "net/messages.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <stdexcept>

#include "common/json_fields.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "net/communication_center.h"
#include "net/network_communication_url.h"

namespace tb {
namespace {

using Hub = CommunicationCenter;
using State = CommunicateState;

// --- request bodies -------------------------------------------------------------------------

// The JSON writer's indented form: one member per line, two blanks of indentation.
class Body {
 public:
  // The outer object is opened here and closed by Done, so the members added in between need no
  // braces of their own.
  Body() : writer_(buffer_) {
    writer_.SetIndent(' ', 2);
    writer_.StartObject();
  }
  // Members appear in the text in the order of the calls. Returning the object itself is what
  // allows a body to be written as one chain.
  Body& Int(const char* key, int value) {
    writer_.Key(key);
    writer_.Int(value);
    return *this;
  }
  Body& Str(const char* key, const std::string& value) {
    writer_.Key(key);
    // The length is passed along, so a zero byte inside the value does not cut it short, and the
    // writer escapes quotes and control characters.
    writer_.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    return *this;
  }
  // The player's number is read when the body is built, not when the request was asked for.
  Body& Uid() { return Int("uid", UserData::Uid()); }
  // In a body the language is always 0: the player's choice travels in a header.
  Body& Lang() { return Int("languageCode", 0); }
  // For identifiers the caller chose: the server receives exactly the one in the request's
  // arguments.
  Body& Uuid(const std::string& value) { return Str("uuid", value); }
  // Draws a fresh identifier at each call, so building the same body twice gives two different
  // ones. Messages whose caller must know the identifier use Uuid instead.
  Body& NewUuid() { return Uuid(Hub::uuid()); }
  // Starts a nested object under the key; members added from here on belong to it until Close. An
  // Open without its Close leaves the text unbalanced, since Done ends one object only.
  Body& Open(const char* key) {
    writer_.Key(key);
    writer_.StartObject();
    return *this;
  }
  Body& Close() {
    writer_.EndObject();
    return *this;
  }
  // Must be the last call, and made once. The text is copied out because the chains below run on a
  // temporary Body, which is gone at the end of the statement. For player 7, Uid, Lang and Done
  // give an object with "uid": 7 and "languageCode": 0, in that order.
  std::string Done() {
    writer_.EndObject();
    return std::string(buffer_.GetString(), buffer_.GetSize());
  }

 private:
  // Declared before the writer, which is constructed on it and keeps writing into it; members are
  // built in declaration order and destroyed in reverse.
  rapidjson::StringBuffer buffer_;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer_;
};

// The player's current level as stored in the record, or 0 while no record has arrived.
// HandleGameNext moves it on, and the start and end messages of a level send it.
int GameNode() {
  const auto& record = UserData::userinfo();
  return record ? record->gameNode : 0;
}

// The goods id of catalogue entry `entry` (from 1). The catalogue is in goods-id order, so
// without one the entry number is the id.
int CatalogueGoodsId(int entry) {
  // Entry numbers start at 1 and the list at 0, hence the step down by one. An entry past the end
  // also falls back to its own number: with six entries in the catalogue, entry 7 gives id 7.
  const auto& catalogue = UserData::propinformation();
  if (catalogue && entry >= 1 && static_cast<size_t>(entry) <= catalogue->size())
    return (*catalogue)[entry - 1].goodsId;
  return entry;
}

// "7#0_8#1_9#0": the three pre-level boosts of catalogue entries 7, 8 and 9 with their choices.
std::string PreLevelBoosts() {
  // The choices sit at 0 to 2 and belong to entries 7 to 9. If entry 8 has goods id 12 and only
  // that boost is chosen with 1, the text is "7#0_12#1_9#0": the id comes from the catalogue, not
  // from the position.
  const auto& chosen = UserData::boostlist();
  std::string text;
  for (int i = 0; i < 3; ++i) {
    if (i) text += "_";
    text += std::to_string(CatalogueGoodsId(7 + i)) + "#" + std::to_string(chosen[i]);
  }
  return text;
}

// "1#a_3#b_4#c_6#d_5#e": boosts spent in the level, by fixed goods id.
std::string SpentBoosts(const std::array<int, 5>& spend) {
  // Position i here belongs to position i of the spent counts, and the ids are not in rising
  // order: the fourth count is for goods 6 and the fifth for goods 5. Counts {0, 2, 0, 1, 0} give
  // "1#0_3#2_4#0_6#1_5#0". Unspent boosts are still listed, with 0.
  static constexpr int kGoods[5] = {1, 3, 4, 6, 5};
  std::string text;
  for (int i = 0; i < 5; ++i) {
    if (i) text += "_";
    text += std::to_string(kGoods[i]) + "#" + std::to_string(spend[i]);
  }
  return text;
}

// The two body functions that many rows share. They take the arguments they ignore because the
// table's body field calls for that signature.
std::string UidOnly(const RequestArgs&) { return Body().Uid().Done(); }
std::string UidLang(const RequestArgs&) { return Body().Uid().Lang().Done(); }

// --- reply reading --------------------------------------------------------------------------

const json::Path kData{nullptr, "data"};

// The object under "data", or null when the reply carries none. Absence is not an error at this
// point: Data turns it into nullopt, while Need and WholeData refuse it. A "data" of another kind,
// such as a list, goes to json::Fail.
const rapidjson::Value* DataObject(const Reply& reply) {
  if (!reply.data) return nullptr;
  if (!reply.data->IsObject()) json::Fail(kData, "an object", *reply.data);
  return reply.data;
}

// Says which lists of `value` (at `path`) reading cuts to their first json::kMaxListItems.
void LogCutLists(const rapidjson::Value& value, const json::Path& path) {
  // Gathers the paths of the overlong lists first, nested ones by their full path, then writes one
  // warning for each. Nothing is cut here; the reading does that.
  std::vector<std::string> cut;
  json::CutLists(value, path, cut);
  for (const std::string& where : cut) {
    LogWarn("Reply: \"" + where + "\" holds more than " + std::to_string(json::kMaxListItems) +
            " items; only the first " + std::to_string(json::kMaxListItems) + " are kept");
  }
}

// A member of "data"; nullopt when it (or "data") is absent or null.
template <class T>
std::optional<T> Data(const Reply& reply, std::string_view name) {
  // The base of the other member readers. Since absent and null both give nullopt, each handler
  // decides whether a gap means a default, an empty store or an error.
  const rapidjson::Value* data = DataObject(reply);
  if (!data) return std::nullopt;
  // The warning is made before the member is read, so it is in the log even if the reading then
  // throws.
  if (const rapidjson::Value* member = json::FindMember(*data, name))
    LogCutLists(*member, json::Path{&kData, name});
  // Passing kData as the parent makes an error name the member by its place in the reply.
  return json::ReadMember<T>(*data, name, &kData);
}

// A count, day or price of "data": nullopt when absent or null, refused when negative.
std::optional<int> Count(const Reply& reply, std::string_view name) {
  // Absence and a bad value are kept apart: a missing "signDay" gives nullopt, which callers turn
  // into 0, while -3 throws with the text 'member "data.signDay": -3 is below its least value 0'.
  const std::optional<int> value = Data<int>(reply, name);
  if (value && *value < 0) {
    throw JsonFieldError("member \"data." + std::string(name) + "\": " + std::to_string(*value) +
                         " is below its least value 0");
  }
  return value;
}

// A member of "data" that an accepted reply must carry.
template <class T>
T Need(const Reply& reply, std::string_view name) {
  // A missing, null or "data"-less member ends in JsonFieldError, so the handler stops before its
  // stores. The value is moved out, since the local optional is not used again.
  std::optional<T> value = Data<T>(reply, name);
  if (!value) throw JsonFieldError("member \"data." + std::string(name) + "\" is missing");
  return std::move(*value);
}

// The whole "data" as one record.
template <class R>
R WholeData(const Reply& reply) {
  // Checked before the dereferences below, which rely on "data" being present and an object.
  if (!DataObject(reply)) throw JsonFieldError("member \"data\" is missing");
  LogCutLists(*reply.data, kData);
  return json::ReadRecord<R>(*reply.data, "data");
}

// The usual way out for a code the handler does not accept: the player reads the server's text and
// UserData stays as it was.
Handled Refused(Hub& hub, const Reply& reply) {
  hub.ShowError(reply.msg);
  return Handled::kRefused;
}

// A session token travels in a header of every request: one past this length would have every
// request refused (HTTP 431) and every retry with it, so the reply that brings it is refused.
constexpr size_t kMaxSessionToken = 1024;

// The record's session token, checked; `where` names the record ("loginUser").
const std::string& SessionTokenOf(const userInfo& record, std::string_view where) {
  // A token of exactly 1024 bytes passes and one of 1025 throws. The result refers into the
  // record, so it must be used before the record is moved away. The message gives the length but
  // not the token itself.
  if (record.token.size() > kMaxSessionToken) {
    throw JsonFieldError("member \"data." + std::string(where) + ".token\": a session token of " +
                         std::to_string(record.token.size()) + " bytes, more than the " +
                         std::to_string(kMaxSessionToken) + " one may have");
  }
  return record.token;
}

// The members of "data"."luckRoundInfo" of "/roulette/item".
struct LuckRoundInfo {
  // The type is written with tb:: because the member has the same name and would otherwise hide it
  // inside this struct.
  UserData::List<tb::truntable> truntable;
  int luckyCount = 0;
  int luckyRoundDiskCount = 0;
  // The table is built at the first call and shared afterwards. It ties the JSON names to the
  // members and refuses negative counts, so the handler can store the numbers without checking
  // them again.
  static const json::Table<LuckRoundInfo>& Fields() {
    static const json::Table<LuckRoundInfo> table = {
        json::F("truntable", &LuckRoundInfo::truntable),
        json::F("luckyCount", &LuckRoundInfo::luckyCount, json::kNotNegative),
        json::F("luckyRoundDiskCount", &LuckRoundInfo::luckyRoundDiskCount, json::kNotNegative),
    };
    return table;
  }
};

// --- the messages ---------------------------------------------------------------------------

constexpr Handled kAccepted = Handled::kAccepted;

// Three outcomes: code 1 stores the player and the session token, code 2 asks for a newer app, and
// anything else offers the player another try. The record and the new-user flag are read, and the
// token's length checked, before the first store.
Handled HandleAppStart(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code == 1) {
    userInfo record = Need<userInfo>(reply, "userInfo");
    const std::string& token = SessionTokenOf(record, "userInfo");
    const int is_new = Data<int>(reply, "isNewUser").value_or(0);
    // Has to come before the record is moved: the token is a reference into that record and would
    // no longer hold the text afterwards.
    UserData::SetSessionToken(token);
    UserData::userinfo() = std::move(record);
    UserData::isNewUser() = is_new;
    return kAccepted;
  }
  if (reply.code == 2) {
    const std::string url = Data<std::string>(reply, "updateUrl").value_or("");
    // A hook that is set takes over completely, and no retry panel is shown. Either way the
    // message counts as refused, so no session is stored.
    if (hub.update_required) {
      hub.update_required(reply.msg, url);
      return Handled::kRefused;
    }
    // The address is captured by copy because the button is pressed after this handler has
    // returned.
    hub.ShowRetry(reply.msg, Localization::Get(1121, "立即前往"), [url] {
      // OpenUrl takes only http and https addresses, so a reply cannot start anything else.
      if (!World::Current().platform().OpenUrl(url)) LogError("update address refused: " + url);
    });
    return Handled::kRefused;
  }
  // Answers kRetryOffered instead of kRefused, so the hub can tell a request that may still be
  // sent again from one that has been turned down.
  reply.offer_retry(reply.msg, Localization::Get(1122, "重新登录"));
  return Handled::kRetryOffered;
}

// Refreshes the player record without touching the session token, which HandleAppStart and
// HandleLogin set. A reply without "invite" counts as false.
Handled HandleUserInfo(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  userInfo record = Need<userInfo>(reply, "userInfo");
  const bool invite = Data<bool>(reply, "invite").value_or(false);
  UserData::userinfo() = std::move(record);
  UserData::invite() = invite;
  return kAccepted;
}

// An accepted reply without "Props" empties the catalogue. Goods ids then fall back to entry
// numbers in CatalogueGoodsId, and buying a boost throws in its body function.
Handled HandleGoodsView(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  UserData::propinformation() = Data<std::vector<PropInformation>>(reply, "Props");
  return kAccepted;
}

// A refusal tells whether a sign-in is due; the start-up goes on after either answer.
Handled HandleSignView(Hub&, const Reply& reply, const RequestArgs&) {
  // A refusal updates the sign flag alone; the list and the day keep what an earlier reply stored.
  // No notice is shown.
  if (reply.code != 1) {
    UserData::sign() = Data<bool>(reply, "sign").value_or(false);
    return Handled::kRefused;
  }
  auto list = Data<std::vector<DailySignIn>>(reply, "signList");
  const bool sign = Data<bool>(reply, "sign").value_or(false);
  // The day stored from here is the one SendGetDailySignIn later sends back as "signDay", so the
  // view has to be loaded before a sign-in.
  const int day = Count(reply, "signDay").value_or(0);
  UserData::SignList() = std::move(list);
  UserData::sign() = sign;
  UserData::signDay() = day;
  return kAccepted;
}

// Reports its result a second time through GameLevelRewadCode: 1 for a list that was read and
// stored, 2 for any refusal. The row passes the state on any reply, so the state alone does not
// tell these two apart. If reading throws, the code keeps its earlier value.
Handled HandleGameLevelRewadView(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) {
    hub.GameLevelRewadCode = 2;
    return Handled::kRefused;
  }
  UserData::UserGameLevelReward() =
      Data<std::vector<UserGameLevelReward>>(reply, "userGameLevelReward");
  hub.GameLevelRewadCode = 1;
  return kAccepted;
}

Handled HandleGetGoods(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  UserData::GoogleGoods() = Data<std::vector<GoogleGoods>>(reply, "goods");
  return kAccepted;
}

// A refusal is silent. The list is stored before the downloads begin, and an empty or absent list
// starts none.
Handled HandleAppActivities(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Handled::kRefused;
  UserData::activities() = Data<std::vector<Activities>>(reply, "activities");
  const auto& activities = UserData::activities();
  if (activities && !activities->empty()) hub.StartActivityDownloads(activities->size());
  return kAccepted;
}

Handled HandleTaskView(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  UserData::DailyTask() = Data<std::vector<DailyTask>>(reply, "dailyTaskList");
  return kAccepted;
}

// The reward arrives only as text, kept in the hub for the screen that shows it. The player record
// is not changed here.
Handled HandleTaskReward(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  hub.RewardText = reply.msg;
  return kAccepted;
}

// The reply brings a full player record that replaces the stored one, so nothing has to be added
// up locally. If it is missing, Need throws and the old record remains.
Handled HandleSign(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  UserData::userinfo() = Need<userInfo>(reply, "userInfo");
  return kAccepted;
}

// Reads six members into locals before storing them, so a bad count in the last one cannot leave a
// new record beside old unlock data. Apart from the record, what is absent becomes 0.
Handled HandleGameStart(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code == 1) {
    userInfo record = Need<userInfo>(reply, "userInfo");
    const int red_pack = Data<int>(reply, "hasRedPack").value_or(0);
    const int bullion = Count(reply, "bullion").value_or(0);
    const int unlock = Data<int>(reply, "videoUnlock").value_or(0);
    const int unlock_count = Count(reply, "videoUnlockCount").value_or(0);
    const int unlock_coin = Count(reply, "unlockCoin").value_or(0);
    UserData::userinfo() = std::move(record);
    UserData::hasRedPack() = red_pack;
    UserData::bullion() = bullion;
    UserData::videoUnlock() = unlock;
    UserData::videoUnlockCount() = unlock_count;
    UserData::unlockCoin() = unlock_coin;
    return kAccepted;
  }
  if (reply.code == 2) {
    // No lives left: the add-life check decides whether the lives shop opens.
    if (hub.add_life_check)
      hub.add_life_check();
    else
      LogWarn("SendGameStart: no lives left, and no add-life check is set up");
    return Handled::kRefused;
  }
  return Refused(hub, reply);
}

// Whatever the reply, the level ends; the hub passes the state.
Handled HandleGameOver(Hub&, const Reply& reply, const RequestArgs&) {
  return reply.code == 1 ? kAccepted : Handled::kRefused;
}

// Changes the level number inside the stored record and leaves its other members alone. With no
// record there is nothing to change, yet the message is still accepted, because the server has
// already moved the player on.
Handled HandleGameNext(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  const int level = Need<int>(reply, "UserGameLevel");
  if (auto& record = UserData::userinfo())
    record->gameNode = level;
  else
    LogWarn("SendGameNext: no player record to move to level " + std::to_string(level));
  return kAccepted;
}

Handled HandleGameReward(Hub& hub, const Reply& reply, const RequestArgs&) {
  // Refused (claimed already, say): the claiming screen stays usable and the player reads why.
  if (reply.code != 1) return Refused(hub, reply);
  // Read before the text is set: a reply without a readable record must not look like an accepted
  // claim to the screens that go by the text.
  userInfo record = Need<userInfo>(reply, "userInfo");
  // The claim screens tell an accepted claim by its text: a reward granted without words still
  // shows.
  hub.levelrewardText =
      reply.msg.empty() ? Localization::Get(1154, "Your reward has been credited.") : reply.msg;
  UserData::userinfo() = std::move(record);
  return kAccepted;
}

// Nothing to store: the sender learns from the outcome alone whether the level may go on.
Handled HandleGameDefeat(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  return kAccepted;
}

// Both members may be absent, in which case the stored value becomes empty instead of keeping an
// older offer.
Handled HandleGameVideoView(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  auto offers = Data<std::vector<Commodity>>(reply, "shopVideoInfo");
  auto coins = Data<shopGoodsInfo>(reply, "shopGoodsInfo");
  UserData::commoditys() = std::move(offers);
  UserData::shopGoodsInfo() = std::move(coins);
  return kAccepted;
}

Handled HandleRecoverTl(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  return kAccepted;
}

// The lives shop has no member of its own: "data" itself is the record, so a reply without "data"
// is an error here, not an empty shop. HandleMyWallet works the same way.
Handled HandleRecoverTlView(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  UserData::lifeshop() = WholeData<NewLifeShop>(reply);
  return kAccepted;
}

Handled HandleBuyProp(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  return kAccepted;
}

Handled HandleMyWallet(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  UserData::wallet() = WholeData<Wallet>(reply);
  return kAccepted;
}

Handled HandleCashLogHistory(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  UserData::userWallet() = Data<std::vector<UserWallet>>(reply, "cashList");
  return kAccepted;
}

// Both values are read before either is stored, so the cards and the upload text always come from
// the same reply.
Handled HandleExchangeView(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  auto ways = Data<std::vector<WaysToConvert>>(reply, "allCards");
  auto upload = Data<std::string>(reply, "uploadwechat");
  UserData::waysToConverts() = std::move(ways);
  UserData::uploadwechat() = std::move(upload);
  return kAccepted;
}

Handled HandleExchange(Hub& hub, const Reply& reply, const RequestArgs&) {
  // Accepted or refused, the player sees the server's word and nothing is stored.
  hub.ShowError(reply.msg);
  return reply.code == 1 ? kAccepted : Handled::kRefused;
}

// A refusal goes to the debug log and not to the player, and the records from an earlier reply
// stay in place.
Handled HandleExchangeLog(Hub&, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) {
    LogDebug("SendForRecord refused: " + reply.msg);
    return Handled::kRefused;
  }
  UserData::forRecords() = Data<std::vector<ForRecord>>(reply, "exchangeLog");
  return kAccepted;
}

Handled HandleInvite(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  // Unlike the other members read here, "result" lies at the top level of the reply beside "data",
  // so it is read from the root. Missing means 0.
  const int result = json::ReadMember<int>(*reply.root, "result").value_or(0);
  InviteReward& answer = UserData::inviteReward();
  answer.code = reply.code;
  answer.result = result;
  answer.mag = reply.msg;
  return kAccepted;
}

Handled HandleInviteView(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  UserData::inviteInfo() = Data<Invitation>(reply, "inviteInfo");
  return kAccepted;
}

// Needs no player number: the body carries the language alone, so the message works without a
// record.
Handled HandleContactUs(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  auto ways = Data<std::vector<contactUsWays>>(reply, "contactUs");
  auto url = Data<std::string>(reply, "privacyPolicyUrl");
  auto name = Data<std::string>(reply, "privacyPolicyName");
  UserData::contactUsWayslist() = std::move(ways);
  UserData::privacyPolicyUrl() = std::move(url);
  UserData::privacyPolicyName() = std::move(name);
  return kAccepted;
}

Handled HandleLogin(Hub& hub, const Reply& reply, const RequestArgs&) {
  // A reference to the stored optional, not a copy: the changes to it below land directly in
  // UserData.
  auto& current = UserData::userinfo();
  if (reply.code != 1) {
    if (current) current->loginState = 0;
    return Refused(hub, reply);
  }
  // The record and its token are checked first. If either is bad, the login state, the notice and
  // the earlier session are all left untouched.
  userInfo record = Need<userInfo>(reply, "loginUser");
  const std::string& token = SessionTokenOf(record, "loginUser");
  if (current) current->loginState = 1;
  hub.ShowError(reply.msg);
  // Again before the move, because the token refers into the record.
  UserData::SetSessionToken(token);
  current = std::move(record);
  return kAccepted;
}

// Needs the request's own arguments, since the reply does not say which video it answers. Type 2
// also passes StoreVideoState1 and type 4 StoreVideoState2; other types have just the common
// StoreVideoState from their row.
Handled HandleGameVideoReward(Hub& hub, const Reply& reply, const RequestArgs& args) {
  if (reply.code != 1) return Refused(hub, reply);
  if (args.type == 2) hub.StoreVideoState1 = State::Passed;
  if (args.type == 4) hub.StoreVideoState2 = State::Passed;
  return kAccepted;
}

// Code 0 alone is a refusal here, unlike the other messages, where code 1 alone means accepted. A
// refused purchase leaves the payload in the settings.
Handled HandlePay(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code == 0) return Refused(hub, reply);
  // Any other code confirms the purchase: the kept payload is no longer needed.
  Settings& settings = World::Current().settings();
  if (settings.HasKey("payLoad")) settings.DeleteKey("payLoad");
  return kAccepted;
}

Handled HandleRouletteItem(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  // The wheel's items and both counts come as one record, so they are stored together or, if one
  // of them is malformed, not at all.
  LuckRoundInfo info = Need<LuckRoundInfo>(reply, "luckRoundInfo");
  UserData::truntables() = std::move(info.truntable);
  UserData::luckyCount() = info.luckyCount;
  UserData::luckyRoundDiskCount() = info.luckyRoundDiskCount;
  return kAccepted;
}

Handled HandleGetLuckyReward(Hub& hub, const Reply& reply, const RequestArgs&) {
  if (reply.code != 1) return Refused(hub, reply);
  // The item may be absent and is then stored as empty. The two counts replace those
  // HandleRouletteItem stored, with 0 for a missing one, and the server's text is kept for the
  // wheel screen.
  auto item = Data<RotaryReward>(reply, "item");
  const int count = Count(reply, "luckyCount").value_or(0);
  const int disk = Count(reply, "luckyRoundDiskCount").value_or(0);
  UserData::rotaryreward() = std::move(item);
  UserData::luckyCount() = count;
  UserData::luckyRoundDiskCount() = disk;
  UserData::TurnTableMsg() = reply.msg;
  return kAccepted;
}

using Url = NetworkCommunicationURL;
using F = ErrorForm;

// One row for each Message, in the order of that list. Designated initialisers must follow the
// order of the fields in MessageDef, and a field left out, such as passes_any_reply, keeps the
// default given there. The state entry is a pointer to a member, which lets one piece of hub code
// set the right field for any message. A new message needs its entry in the list, a row at the
// same position and a state field in the hub.
std::vector<MessageDef> MakeTable() {
  using M = Message;
  std::vector<MessageDef> t = {
      {.message = M::kAppStart,
       .name = "SendAppStartEventToServer",
       .path = Url::INTERFACE_GAME_START,
       .state = &Hub::SendAppStartEventToServerState,
       .loading = true,
       .error_form = F::kStandardTimerFirst,
       .body = [](const RequestArgs&) { return Body().Lang().Done(); },
       .handle = HandleAppStart},
      {.message = M::kUserInfo,
       .name = "GetUserInfo",
       .path = Url::INTERFACE_GAME_GETUSERINFO,
       .state = &Hub::GetUserInfoState,
       .loading = false,
       .error_form = F::kStandard,
       .body = UidLang,
       .handle = HandleUserInfo},
      {.message = M::kGoodsView,
       .name = "SendGetPropInformation",
       .path = Url::INTERFACE_GAME_GETPROPINFORMATION,
       .state = &Hub::GetPropInformationState,
       .loading = true,
       .error_form = F::kStandard,
       .body = [](const RequestArgs&) { return Body().Done(); },
       .handle = HandleGoodsView},
      {.message = M::kSignView,
       .name = "SendDailySignIn",
       .path = Url::INTERFACE_GAME_DAILYSIGNIN,
       .state = &Hub::DailySignInState,
       .loading = true,
       .error_form = F::kNoticeOnlyPassed,
       .passes_any_reply = true,  // the sign-in view never holds up the start-up
       .body = UidOnly,
       .handle = HandleSignView},
      {.message = M::kGameLevelRewadView,
       .name = "SendGameLevelRewad",
       .path = Url::INTERFACE_GAME_GAME_GAMELEVELREWARD,
       .state = &Hub::GameLevelRewadState,
       .loading = true,
       .error_form = F::kStandard,
       .passes_any_reply = true,
       .body = UidOnly,
       .handle = HandleGameLevelRewadView},
      {.message = M::kGetGoods,
       .name = "SendGoogelPurchasing",
       .path = Url::INTERFACE_GAME_GOOGLEPURCHASING,
       .state = &Hub::GoogelPurchasingState,
       .loading = true,
       .error_form = F::kNoticeAndPanelFirst,
       .body = UidOnly,
       .handle = HandleGetGoods},
      {.message = M::kAppActivities,
       .name = "SendEventPopups",
       .path = Url::INTERFACE_GAME_EVENTPOPUPS,
       .state = &Hub::EventPopupsState,
       .loading = true,
       .error_form = F::kNoticeAndPanelFirst,
       .passes_any_reply = true,
       .body = UidOnly,
       .handle = HandleAppActivities},
      {.message = M::kTaskView,
       .name = "SendDailyQuest",
       .path = Url::INTERFACE_GAME_DAILYQUEST,
       .state = &Hub::DailyQuestState,
       .loading = true,
       .error_form = F::kStandard,
       .body = UidOnly,
       .handle = HandleTaskView},
      {.message = M::kTaskReward,
       .name = "SendGetTaskReward",
       .path = Url::INTERFACE_GAME_GETTASKREWARD,
       .state = &Hub::GetTaskRewardState,
       .loading = true,
       .error_form = F::kStandard,
       .body =
           [](const RequestArgs& a) {
             // The identifier comes from the caller, so it stays the same for as long as these
             // arguments are used.
             return Body().Uid().Int("taskId", a.taskid).Uuid(a.uuid).Done();
           },
       .handle = HandleTaskReward},
      {.message = M::kSign,
       .name = "SendGetDailySignIn",
       .path = Url::INTERFACE_GAME_GETDAILYSIGNIN,
       .state = &Hub::GetDailySignInState,
       .loading = true,
       .error_form = F::kStandard,
       .body =
           [](const RequestArgs& a) {
             // The day is taken from UserData and not from the caller, so it is the one the last
             // accepted sign-in view reported.
             return Body().Uid().Int("signDay", UserData::signDay()).Uuid(a.uuid).Done();
           },
       .handle = HandleSign},
      {.message = M::kGameStart,
       .name = "SendGameStart",
       .path = Url::INTERFACE_GAME_GAME_GAMESTART,
       .state = &Hub::GameStartState,
       .loading = true,
       .error_form = F::kStandard,
       .body =
           [](const RequestArgs&) {
             // The boost choices are read when the body is built, so they must be in UserData
             // before the message is sent.
             return Body().Uid().Int("gamelevel", GameNode()).Str("prop", PreLevelBoosts()).Done();
           },
       .handle = HandleGameStart},
      {.message = M::kGameOver,
       .name = "SendGameOver",
       .path = Url::INTERFACE_GAME_GAME_GAMEOVER,
       .state = &Hub::GameOverState,
       .loading = false,
       .error_form = F::kPanelFirst,
       .passes_any_reply = true,
       .body =
           [](const RequestArgs& a) {
             // Level and result come from UserData, while the spent boosts come from the caller.
             // isPass therefore has to be set before the send, or the server is told the previous
             // result.
             return Body()
                 .Uid()
                 .Int("gamelevel", GameNode())
                 .Str("prop", SpentBoosts(a.spend))
                 .Int("isPass", UserData::isPass())
                 .Done();
           },
       .handle = HandleGameOver},
      {.message = M::kGameNext,
       .name = "SendGameNext",
       .path = Url::INTERFACE_GAME_GAME_GAMENEXT,
       .state = &Hub::GameNextState,
       .loading = true,
       .error_form = F::kStandard,
       .body = UidOnly,
       .handle = HandleGameNext},
      {.message = M::kGameReward,
       .name = "SendGetGameRewad",
       .path = Url::INTERFACE_GAME_GAME_GETGAMEREWARD,
       .state = &Hub::GetGameRewadState,
       .loading = true,
       .error_form = F::kStandard,
       .passes_any_reply = true,
       .body =
           [](const RequestArgs& a) {
             // The level is the caller's number here, not the record's current one, so a reward
             // can be claimed for another level.
             return Body().Uid().Int("gamelevel", a.num).NewUuid().Done();
           },
       .handle = HandleGameReward},
      {.message = M::kGameDefeat,
       .name = "SendResurrection",
       .path = Url::INTERFACE_GAME_RESURRECTION,
       .state = &Hub::resurrectionState,
       .loading = true,
       .error_form = F::kNoticeAndPanelFirst,
       .body =
           [](const RequestArgs& a) {
             return Body().Uid().Int("type", a.type).Uuid(a.uuid).Done();
           },
       .handle = HandleGameDefeat},
      {.message = M::kGameVideoView,
       .name = "SendGameVideoView",
       .path = Url::INTERFACE_USER_FREEVIDEOREWARD,
       .state = &Hub::GameVideoViewState,
       .loading = true,
       .error_form = F::kNoticeAndPanelFirst,
       .passes_any_reply = true,
       .body = UidOnly,
       .handle = HandleGameVideoView},
      {.message = M::kRecoverTl,
       .name = "SendAddLife",
       .path = Url::INTERFACE_USER_ADDLIFE,
       .state = &Hub::addlifeState,
       .loading = true,
       .error_form = F::kNoticeAndPanelFirst,
       .body =
           [](const RequestArgs& a) {
             return Body().Uid().Uuid(a.uuid).Int("type", a.type).Done();
           },
       .handle = HandleRecoverTl},
      {.message = M::kRecoverTlView,
       .name = "SendLifeShop",
       .path = Url::INTERFACE_GAME_LIFESHOP,
       .state = &Hub::LifeShopState,
       .loading = true,
       .error_form = F::kNoticeAndPanelFirst,
       .body = UidOnly,
       .handle = HandleRecoverTlView},
      {.message = M::kBuyProp,
       .name = "SendBuyBoost",
       .path = Url::INTERFACE_GAME_BUYBOOSTS,
       .state = &Hub::BuyBoostState,
       .loading = true,
       .error_form = F::kStandard,
       .body =
           [](const RequestArgs& a) {
             // Catalogue entries count from 1: with five entries, 2 reads index 1, while 0 and 6
             // throw. There is no fallback to the entry number as in CatalogueGoodsId, because the
             // body also needs the goods count, which only the entry holds.
             const auto& catalogue = UserData::propinformation();
             if (!catalogue || a.num < 1 || static_cast<size_t>(a.num) > catalogue->size())
               throw std::runtime_error("boost no. " + std::to_string(a.num) +
                                        " is not in the boost catalogue");
             const PropInformation& boost = (*catalogue)[a.num - 1];
             return Body()
                 .Uid()
                 .Int("goodsId", boost.goodsId)
                 .Int("goodsNum", boost.gooodsNum)
                 .Uuid(a.uuid)
                 .Done();
           },
       .handle = HandleBuyProp},
      {.message = M::kMyWallet,
       .name = "SendWallet",
       .path = Url::INTERFACE_USER_USERFUNDS,
       .state = &Hub::WalletState,
       .loading = true,
       .error_form = F::kNoticeAndPanelFirst,
       .body = UidOnly,
       .handle = HandleMyWallet},
      {.message = M::kCashLogHistory,
       .name = "SendUserWallet",
       .path = Url::INTERFACE_USER_USERWALLET,
       .state = &Hub::UserWalletState,
       .loading = true,
       .error_form = F::kStandard,
       .body = UidLang,
       .handle = HandleCashLogHistory},
      {.message = M::kExchangeView,
       .name = "SendWaysToConvert",
       .path = Url::INTERFACE_USER_WAYSTOCONVERT,
       .state = &Hub::WaysToConvertState,
       .loading = true,
       .error_form = F::kNoticeThenStandard,
       .body = UidLang,
       .handle = HandleExchangeView},
      {.message = M::kExchange,
       .name = "SendConvert",
       .path = Url::INTERFACE_USER_CONVERT,
       .state = &Hub::ConvertState,
       .loading = true,
       .error_form = F::kNoticeThenStandard,
       .passes_any_reply = true,
       .body =
           [](const RequestArgs& a) {
             // The card id travels as a number but the item id as a string, as the caller supplied
             // them; the receiving account is passed on unchanged.
             return Body()
                 .Uid()
                 .Uuid(a.uuid)
                 .Str("receiveAccounts", a.receiveAccounts)
                 .Int("cardId", a.cardId)
                 .Str("itemId", a.itemId)
                 .Lang()
                 .Done();
           },
       .handle = HandleExchange},
      {.message = M::kExchangeLog,
       .name = "SendForRecord",
       .path = Url::INTERFACE_USER_FORRECORD,
       .state = &Hub::ForRecordState,
       .loading = true,
       .error_form = F::kStandard,
       .passes_any_reply = true,
       .body = UidLang,
       .handle = HandleExchangeLog},
      {.message = M::kInvite,
       .name = "SendGetGoldBar",
       .path = Url::INTERFACE_USER_GETGOLDBAR,
       .state = &Hub::GetGoldBarState,
       .loading = true,
       .error_form = F::kStandard,
       .body =
           [](const RequestArgs& a) {
             return Body().Uid().Str("inviteCode", a.inviteCode).Lang().NewUuid().Done();
           },
       .handle = HandleInvite},
      {.message = M::kInviteView,
       .name = "SendInvitation",
       .path = Url::INTERFACE_USER_INVITATION,
       .state = &Hub::InvitationState,
       .loading = true,
       .error_form = F::kNoticeOnly,
       .body = UidLang,
       .handle = HandleInviteView},
      {.message = M::kContactUs,
       .name = "SendContacUs",
       .path = Url::INTERFACE_USER_CONTACUS,
       .state = &Hub::ContacUsState,
       .loading = true,
       .error_form = F::kStandard,
       .body = [](const RequestArgs&) { return Body().Lang().Done(); },
       .handle = HandleContactUs},
      {.message = M::kLogin,
       .name = "SendFaceBookLogIn",
       .path = Url::INTERFACE_USER_FACEBOOKLOGIN,
       .state = &Hub::LogInState,
       .loading = true,
       .error_form = F::kStandardLoggedOut,
       .passes_any_reply = true,
       .retry_unreadable = true,
       .body =
           [](const RequestArgs& a) {
             // The account details go into a nested "userInfo" object. Close comes before Lang so
             // that "languageCode" ends up beside that object and not inside it. The uid is that
             // of the player known so far, which lets the account be sent together with that
             // player. "tptype" is the string "1", not a number.
             return Body()
                 .Open("userInfo")
                 .Uid()
                 .Str("tpid", a.tpid)
                 .Str("tpname", a.tpname)
                 .Str("tpIcon", a.icon)
                 .Str("tptype", "1")
                 .Str("tpToken", a.tpToken)
                 .Close()
                 .Lang()
                 .Done();
           },
       .handle = HandleLogin},
      {.message = M::kGameVideoReward,
       .name = "SendWatchStoreVideo",
       .path = Url::INTERFACE_GAME_STOREVIDEO,
       .state = &Hub::StoreVideoState,
       .loading = true,
       .error_form = F::kNoticeAndPanelFirst,
       .body =
           [](const RequestArgs& a) {
             return Body().Uid().Int("type", a.type).Uuid(a.uuid).Done();
           },
       .handle = HandleGameVideoReward},
      {.message = M::kPay,
       .name = "SendPayInfo",
       .path = Url::INTERFACE_GAME_PAYMENTINFORMATION,
       .state = &Hub::PayInfoState,
       .loading = true,
       .error_form = F::kNoticeAndPanelFirst,
       .body =
           [](const RequestArgs& a) {
             // The payload is sent as a string even when it holds JSON: the writer escapes its
             // quotes, so {"a":1} arrives as the text "{\"a\":1}" and not as a nested object.
             return Body().Uid().Str("orderDetail", a.payLoad).Uuid(a.uuid).Done();
           },
       .handle = HandlePay},
      {.message = M::kRouletteItem,
       .name = "SendTurntable",
       .path = Url::INTERFACE_GAME_TURNTABLE,
       .state = &Hub::SendTurntableState,
       .loading = true,
       .error_form = F::kStandard,
       .body = [](const RequestArgs&) { return Body().Lang().Uid().Done(); },
       .handle = HandleRouletteItem},
      {.message = M::kGetLuckyReward,
       .name = "SendGetLuckyReward",
       .path = Url::INTERFACE_GAME_GRTLUCKYREWARD,
       .state = &Hub::SendGetLuckyRewardState,
       .loading = true,
       .error_form = F::kStandard,
       .body = [](const RequestArgs& a) { return Body().Lang().Uid().Uuid(a.uuid).Done(); },
       .handle = HandleGetLuckyReward},
  };
  return t;
}

}  // namespace

// The table is built and checked at the first call, which the language makes safe for several
// threads at once. If a check throws, the table is not kept and the next call tries again. Callers
// may hold on to the reference for the rest of the program.
const std::vector<MessageDef>& Messages() {
  static const std::vector<MessageDef> table = [] {
    std::vector<MessageDef> t = MakeTable();
    // Relies on kCount standing last in the Message list, where its value equals the number of
    // messages.
    if (t.size() != static_cast<size_t>(Message::kCount))
      throw std::logic_error("the message table and the Message list differ in length");
    for (size_t i = 0; i < t.size(); ++i) {
      // Catches rows in the wrong order, which the length check cannot see. If the first two rows
      // were swapped, row 0 would hold GetUserInfo and the error would name it. Without this check
      // MessageFor would hand out the wrong address and handler.
      if (t[i].message != static_cast<Message>(i))
        throw std::logic_error("message table row " + std::to_string(i) + " (" +
                               std::string(t[i].name) + ") is out of place");
      // These three fields have no usable default, and a row that lacks one compiles all the same.
      // Checking here reports it by name at the first use of the table, not when that message is
      // first sent.
      if (!t[i].state || !t[i].body || !t[i].handle)
        throw std::logic_error("message table row " + std::string(t[i].name) + " is incomplete");
    }
    return t;
  }();
  return table;
}

// A plain index without a range check, correct because Messages has proved that row i holds
// message i. kCount is not a message and must not be passed.
const MessageDef& MessageFor(Message message) { return Messages()[static_cast<size_t>(message)]; }

}  // namespace tb
