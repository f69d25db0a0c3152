#include "account/account.h"

#include <string>

#include "account/contac_us_panel.h"
#include "account/fb_manager.h"
#include "account/for_record_panel.h"
#include "account/get_gold_bars_panel.h"
#include "account/invite_friend_panel.h"
#include "account/language_panel.h"
#include "account/login_gate.h"
#include "account/main_panel.h"
#include "account/sub_screens.h"
#include "account/user_wallet_panel.h"
#include "account/withdraw_deposit_panel.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "kit/level/level_controller.h"
#include "kit/menus/menu_references.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/server_link.h"
#include "ui/video_ads.h"

namespace tb {
namespace {

constexpr Color kDark = Color::Rgba(70, 45, 25);

Node* BuildLoginPrompt(Node* parent) {
  Node* prompt = ui::Screen(parent, "LoginPromptPanel");
  ui::AddDim(prompt);
  Node* box = &ui::AddPanel(prompt, "Box", {0, 0}, {860, 640})->node();
  AddLocalizedLabel(box, "Text", 2010, "Please log in with Facebook first", {0, 110}, {740, 200},
                    {.size = 46, .color = kDark});
  AddLocalizedButton(box, "Facebook", "button_blue", 2008, "Log in with Facebook", {0, -160},
                     {600, 140}, {.font_size = 42});
  ui::AddButton(box, "Close", "button_close", "", {380, 270}, {100, 100});
  ui::MakeModal(prompt, "Box/Close");
  prompt->SetActive(false);
  return prompt;
}

// Shows or hides the map's account button: only on the map, and only when the player record
// offers invitations.
class AccountButtonShown : public Component {
 protected:
  // Without a level controller the game counts as being on the map. The check switches the child
  // "Button" and not its own node, so the node that carries this component stays active and can
  // bring the button back.
  void OnUpdate() override {
    const LevelController* level = LevelController::Existing();
    const bool on_map = !level || level->game_state() == GameState::kMap;
    Node& button = node().Get("Button");
    const bool shown = on_map && UserData::invite();
    if (button.active_self() != shown) button.SetActive(shown);
  }
};

}  // namespace

void Account::OnCreate() {
  MonoSingleton<Account>::OnCreate();
  MainPanel = &node().Get("Main").Require<tb::MainPanel>();
  WithdrawDepositPanel = &node().Get("WithdrawDepositPanel").Require<tb::WithdrawDepositPanel>();
  LoginPromptPanel = &node().Get("LoginPromptPanel");
  InvittButton = &node().Get("Main/Box/Buttons/Invite");
  InvittButton->SetActive(UserData::invite());

  Node& main = node().Get("Main/Box");
  const auto bind = [this](Node& at, auto fn) {
    at.Require<Button>().on_click().AddListener(this, fn);
  };
  bind(main.Get("Close"), [this] { Return(&MainPanel->node()); });
  bind(main.Get("Buttons/Wallet"), [this] { userwalletButton(); });
  bind(main.Get("Buttons/Exchange"), [this] { WaysToConvertButton(); });
  bind(main.Get("Buttons/History"), [this] { ForRecordButton(); });
  bind(main.Get("Buttons/Invite"), [this] { InvitationButton(); });
  bind(main.Get("Buttons/GetGoldBars"), [this] { GainGoldBar(); });
  bind(main.Get("Buttons/Contact"), [this] { ContacUsButton(); });
  bind(LoginPromptPanel->Get("Box/Facebook"), [this] { fblogin(); });
  bind(LoginPromptPanel->Get("Box/Close"), [this] { Return(LoginPromptPanel); });
}

// The invite button follows the current player record at each showing. The level's interface is
// looked up again only while the reference is empty, that is when none was found at install or the
// node has gone since.
void Account::OnEnable() {
  InvittButton->SetActive(UserData::invite());
  if (InLevel()) {
    if (!LevelCanvas.get()) {
      if (Node* canvas = node().parent()) LevelCanvas = canvas->Find("Level");
    }
    if (Node* level = LevelCanvas.get()) level->SetActive(false);
  }
  ShowPage(&MainPanel->node());
}

bool Account::InLevel() const {
  const LevelController* level = LevelController::Existing();
  return level && level->game_state() != GameState::kMap;
}

// Only x is reset, since Return moves a page along x alone: one left at 1700 comes back to 0 with
// its y and z unchanged.
void Account::ShowPage(Node* page) {
  if (!page) return;
  Vec3 at = page->local_position();
  at.x = 0;
  page->set_local_position(at);
  page->SetActive(true);
}

void Account::fblogin() { StartRoutine(Login()); }

// The prompt stays up during the wait, so its Close button still works for a player who gives up.
Routine Account::Login() {
  FBManager::Instance()->FacebookLogin();
  co_await LoginGate::UntilLoggedIn(this);
  LoginPromptPanel->SetActive(false);
}

// Chooses by the node's name. The login prompt and the invitation page are just hidden; Main
// during a level gives the level's interface back and closes at once; the rest slide to x = 1700
// in 0.3 seconds and are dealt with when the slide ends.
void Account::Return(Node* obj) {
  if (!obj) return;
  const std::string& name = obj->name();
  if (name == "LoginPromptPanel" || name == AccountSubScreens::kInviteFriendPanel) {
    obj->SetActive(false);
    return;
  }
  if (name == "Main" && InLevel()) {
    if (Node* level = LevelCanvas.get()) level->SetActive(true);
    obj->SetActive(false);
    CloseScreen();
    return;
  }
  // The slide outlasts this call, so page and screen are held as references that turn null if
  // either goes away, and the callback keeps its own copy of the name.
  const Ref<Node> target(obj);
  const Ref<Account> self(this);
  world().tweens().MoveLocalX(obj, kClosedX, kSlideSeconds).OnComplete([target, self, name] {
    Node* page = target.get();
    Account* account = self.get();
    if (!page || !account) return;
    page->SetActive(false);
    // Main closes the whole screen. The wallet, contact and gold bar pages put Main back in its
    // place; other pages, such as the history, are only hidden.
    if (name == "Main") {
      account->CloseScreen();
    } else if (name == AccountSubScreens::kUserWalletPanel ||
               name == AccountSubScreens::kContacUsPanel ||
               name == AccountSubScreens::kGetGoldBarsPanel) {
      ShowPage(&account->MainPanel->node());
    }
  });
}

// Goes through the menus when they hold this very node for the account role, and otherwise
// switches the node off directly. The map's account button makes the same test before it opens the
// screen, so keep the two in step.
void Account::CloseScreen() {
  MenuReferences* menus = MenuReferences::Instance();
  if (menus && menus->Menu(MenuRole::kAccount) == &node()) {
    menus->Hide(MenuRole::kAccount);
  } else {
    node().SetActive(false);
  }
}

void Account::closeSelf(Node* obj) {
  if (obj) obj->SetActive(false);
}

void Account::ShowSubScreen(const char* name) {
  // Back in its place after a slide away, then opened through the page itself, which fills its
  // rows from the reply the routine waited for.
  if (Node* page = AccountSubScreens::Current().Find(name)) {
    Vec3 at = page->local_position();
    at.x = 0;
    page->set_local_position(at);
  }
  AccountSubScreens::Current().Show(name);
}

void Account::GainGoldBar() {
  VideoAds::HideBanner();
  ShowSubScreen(AccountSubScreens::kGetGoldBarsPanel);
}

void Account::InvitationButton() {
  if (!LoginGate::Pass(LoginGated::kInvitation, LoginPromptPanel)) return;
  Open({Message::kInviteView}, [this] {
    VideoAds::HideBanner();
    ShowSubScreen(AccountSubScreens::kInviteFriendPanel);
  });
}

void Account::userwalletButton() {
  VideoAds::HideBanner();
  Open({Message::kCashLogHistory, Message::kMyWallet},
       [this] { ShowSubScreen(AccountSubScreens::kUserWalletPanel); });
}

void Account::ContacUsButton() {
  Open({Message::kContactUs}, [this] {
    VideoAds::HideBanner();
    ShowSubScreen(AccountSubScreens::kContacUsPanel);
  });
}

void Account::ForRecordButton() {
  if (!LoginGate::Pass(LoginGated::kExchangeHistory, LoginPromptPanel)) return;
  Open({Message::kExchangeLog}, [this] { ShowSubScreen(AccountSubScreens::kForRecordPanel); });
}

void Account::WaysToConvertButton() {
  Open({Message::kExchangeView, Message::kInviteView},
       [this] { ShowPage(&WithdrawDepositPanel->node()); });
}

void Account::Open(std::vector<Message> messages, std::function<void()> page) {
  // A second press while a page's messages are out is ignored.
  if (request_.pending()) return;
  StartRoutine(OpenRoutine(std::move(messages), std::move(page)));
}

Routine Account::OpenRoutine(std::vector<Message> messages, std::function<void()> page) {
  for (const Message message : messages) {
    request_ = server_link->Send(this, message);
    co_await request_.Ended();
    // Refused or failed (the notice or the panel said why): the page stays closed.
    if (!request_.accepted()) co_return;
  }
  page();
}

namespace {

// A page the account screen opens by name: built hidden under `root`, filled when opened.
template <class Page>
Page* InstallPage(Node* root, ServerLink& link) {
  Page* page = Page::Build(root);
  if constexpr (requires { page->server_link; }) page->server_link = &link;
  const Ref<Page> ref(page);
  AccountSubScreens::Current().Register(&page->node(), [ref] {
    if (Page* p = ref.get()) p->Open();
  });
  return page;
}

}  // namespace

Account* InstallAccountScreens(Node* canvas, ServerLink& link) {
  Node* root = ui::Screen(canvas, "Account");
  root->AddComponent<Canvas>()->set_layer(DrawLayer::kAccount);
  ui::MakeModal(&MainPanel::Build(root)->node(), "Box/Close");
  WithdrawDepositPanel* hub = WithdrawDepositPanel::Build(root, nullptr);
  InstallPage<UserWalletPanel>(root, link);
  InstallPage<ForRecordPanel>(root, link);
  InstallPage<InviteFriendPanel>(root, link);
  InstallPage<GetGoldBarsPanel>(root, link);
  InstallPage<ContacUsPanel>(root, link);
  // The settings menu opens the language choice by its role, with or without the account screen.
  LanguagePanel* language = LanguagePanel::Build(canvas);
  if (MenuReferences* menus = MenuReferences::Instance())
    menus->Register(MenuRole::kLanguagePanel, &language->node());
  // Last, so the prompt lies over the hub and the way screens.
  Node* prompt = BuildLoginPrompt(root);
  hub->LoginPromptPanel = prompt;
  root->SetActive(false);
  auto* account = root->AddComponent<Account>();
  account->server_link = &link;
  if (Node* level = canvas->Find("Level")) account->LevelCanvas = level;
  if (MenuReferences* menus = MenuReferences::Instance()) menus->Register(MenuRole::kAccount, root);

  // The map's way to log in, under the level rewards' red packet; a level has none.
  if (!canvas->Find("Level")) {
    Node* login = ui::AddGroup(canvas, "FacebookLogin", {-420, 170}, {140, 140});
    login->AddComponent<Canvas>()->set_layer(DrawLayer::kOverScreen);
    FBManager::BuildButton(login, {0, 0});
  }

  Node* way_in = ui::AddGroup(canvas, "AccountButton", {420, 690}, {140, 140});
  way_in->AddComponent<Canvas>()->set_layer(DrawLayer::kOverScreen);
  way_in->AddComponent<AccountButtonShown>();
  Button* button = AddLocalizedButton(
      way_in, "Button", "button_round_purple", 1052, "Account", {0, 0}, {130, 130},
      {.font_size = 26, .text_color = kDark, .shadow = {0, 0, 0, 0}});
  ui::AddImage(&button->node(), "Icon", "goldbar", {0, 4}, {84, 63});
  button->node().Get("Text").set_local_position({0, -82, 0});
  button->node().Get("Text").SetAsLastSibling();
  const Ref<Node> screen(root);
  button->on_click().AddListener(account, [screen] {
    Node* account_root = screen.get();
    if (!account_root) return;
    MenuReferences* menus = MenuReferences::Instance();
    if (menus && menus->Menu(MenuRole::kAccount) == account_root) {
      menus->Show(MenuRole::kAccount);
    } else {
      account_root->SetActive(true);
    }
  });
  return account;
}

}  // namespace tb
