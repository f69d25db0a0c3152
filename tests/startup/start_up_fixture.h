#pragma once

#include <string>
#include <string_view>

#include "data/user_data.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "scenes/start.h"
#include "startup/gui_events.h"
#include "startup/loaing_canvas.h"
#include "tests/net/hub_fixture.h"

namespace tb::testing {

// The real start scene over the HTTP fake, with a stand-in scene "game" (a node "GameStandIn").
class StartUpTest : public HubTest {
 protected:
  static constexpr char kPlay[] = "StartCanvas/Panel/Play";
  static constexpr char kUpdateButton[] = "LoaingCanvas/UpdatePanel/Panel/Button";

  StartUpTest() {
    UserData::userinfo().reset();  // the start-up brings the player record
    world_.scenes().Register("start", BuildStartScene);
    world_.scenes().Register("game", [](World& w) { w.CreateNode("GameStandIn"); });
    world_.scenes().Load("start");
    Frame();
  }

  GUIEvents& events() { return world_.Get("StartCanvas").Require<GUIEvents>(); }
  bool InGame() { return world_.Find("GameStandIn") != nullptr; }
  bool OnStartScreen() { return Visible(kPlay); }
  float LoadingFill() {
    return world_.Get("StartCanvas/Panel/Loading/Fill").Require<Image>().fill_amount();
  }

  // The accepted reply of each start-up message.
  static std::string AcceptedData(std::string_view path) {
    if (path == "/comm/appstart")
      return R"({"userInfo":{"uid":77,"token":"tok-start","gameNode":3,"heartNum":4,)"
             R"("heartContainer":5,"tlCountDown":90,"recoverTime":600,"coin":20},"isNewUser":1})";
    if (path == "/props/goodsView") return R"({"Props":[]})";
    if (path == "/gameReward/signView") return R"({"signList":[],"sign":false,"signDay":1})";
    if (path == "/game/gameLevelRewadView") return R"({"userGameLevelReward":[]})";
    if (path == "/appGameGoods/getGoods") return R"({"goods":[]})";
    if (path == "/userCenter/appActivities") return R"({"activities":[]})";
    if (path == "/userCenter/userInfo")
      return R"({"userInfo":{"uid":77,"gameNode":3,"heartNum":4,"heartContainer":5,)"
             R"("tlCountDown":80,"recoverTime":600,"coin":20},"invite":false})";
    ADD_FAILURE() << "no accepted reply for " << path;
    return "{}";
  }
  void Accept(std::string_view path) { Reply(path, 1, "ok", AcceptedData(path)); }

  // The messages of the start-up in the order they are sent.
  static constexpr const char* kRoad[] = {"/comm/appstart",         "/props/goodsView",
                                          "/gameReward/signView",   "/game/gameLevelRewadView",
                                          "/appGameGoods/getGoods", "/userCenter/appActivities",
                                          "/userCenter/userInfo"};

  // Accepts the road's messages from `first` on, each as it is sent.
  void AcceptFrom(size_t first) {
    for (size_t i = first; i < std::size(kRoad); ++i) {
      ASSERT_NE(http().Pending(kRoad[i]), nullptr) << kRoad[i] << " was not sent";
      Accept(kRoad[i]);
    }
  }
  // The paths still waiting for an answer.
  std::vector<std::string> PendingPaths() {
    std::vector<std::string> out;
    for (const auto& r : http().requests())
      if (!r.answered) out.push_back(r.path());
    return out;
  }
};

}  // namespace tb::testing
