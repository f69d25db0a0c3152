#include "account/withdraw_deposit_panel.h"

#include <string>

#include "account/ems_panel.h"
#include "account/gold_panel.h"
#include "account/login_gate.h"
#include "account/octopus_panel.h"
#include "account/paypal_panel.h"
#include "account/wechat_panel.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "ui/picture_download.h"

namespace tb {
namespace {

constexpr Color kDark = Color::Rgba(70, 45, 25);

// The client's way of a server way id; nullopt for ids it does not know.
std::optional<Ways> WayOfId(int id) {
  // Server ids are not the enum's values, so a cast would pick the wrong way: id 4 is OCTOPUS
  // (enum value 3) and id 6 is Gold (enum value 4). Id 5 has no way here and gives nullopt.
  switch (id) {
    case 1:
      return Ways::WeChat;
    case 2:
      return Ways::PayPal;
    case 3:
      return Ways::EMS;
    case 4:
      return Ways::OCTOPUS;
    case 6:
      return Ways::Gold;
    default:
      return std::nullopt;
  }
}

}  // namespace

WithdrawDepositPanel* WithdrawDepositPanel::Build(Node* parent, Node* login_prompt) {
  Node* root = ui::Screen(parent, "WithdrawDepositPanel");
  ui::AddDim(root);
  Node* box = &ui::AddPanel(root, "Box", {0, 0}, {960, 1500})->node();
  ui::AddImage(box, "Header", "panel_header", {0, 720}, {620, 130});
  AddLocalizedLabel(box, "Title", 2011, "Exchange gold bars", {0, 728}, {560, 100},
                    {.size = 52, .bold = true});
  ui::AddButton(box, "Close", "button_close", "", {420, 690}, {100, 100});
  ui::MakeModal(root, "Box/Close");
  ui::AddImage(box, "inviteImage", "panel_inset", {0, 430}, {820, 300});
  Node* list = ui::AddGroup(box, "Buttons", {0, -180}, {860, 900});
  for (int i = 0; i < kPlaces; ++i) {
    Button* button = ui::AddButton(list, "Way" + std::to_string(i + 1), "panel_inset", "",
                                   {0, 360.f - 175.f * static_cast<float>(i)}, {820, 160});
    ui::AddImage(&button->node(), "Icon", "goldbar", {-330, 0}, {110, 110});
    ui::AddLabel(&button->node(), "Text", "", {60, 0}, {620, 120},
                 {.size = 48, .color = kDark, .bold = true, .alignment = Alignment::kMiddleLeft});
  }
  BuildEmsHint(root, 2015, "Continue with EMS");
  WeChatPanel::Build(root);
  PayPalPanel::Build(root);
  EMSPanel::Build(root);
  OCTOPUSPanel::Build(root);
  GoldPanel::Build(root);
  root->SetActive(false);
  auto* hub = root->AddComponent<WithdrawDepositPanel>();
  hub->LoginPromptPanel = login_prompt;
  return hub;
}

void WithdrawDepositPanel::OnCreate() {
  Node& box = node().Get("Box");
  inviteImage = &box.Get("inviteImage").Require<Image>();
  // Filled in place order, because OnEnable pairs buttons[i] with the server's way i.
  for (int i = 0; i < kPlaces; ++i)
    buttons.push_back(&box.Get("Buttons/Way" + std::to_string(i + 1)).Require<Button>());
  box.Get("Close").Require<Button>().on_click().AddListener(this,
                                                            [this] { node().SetActive(false); });
  Hint = &node().Get("Hint");
  Node& hint = Hint->Get("Box");
  hint.Get("JumpToPaypal").Require<Button>().on_click().AddListener(this, [this] {
    JumpToPaypal();
  });
  hint.Get("OpenEMS").Require<Button>().on_click().AddListener(this, [this] { OpenEMS(); });
  hint.Get("CloseHint").Require<Button>().on_click().AddListener(this, [this] { CloseHint(); });
  WeChat = &node().Get("WeChatPanel").Require<WeChatPanel>();
  PayPal = &node().Get("PayPalPanel").Require<PayPalPanel>();
  EMS = &node().Get("EMSPanel").Require<EMSPanel>();
  OCTOPUS = &node().Get("OCTOPUSPanel").Require<OCTOPUSPanel>();
  gold = &node().Get("GoldPanel").Require<GoldPanel>();
}

WayPanel* WithdrawDepositPanel::ScreenOf(Ways way) const {
  // Each enumerator has its case and there is no default, so a compiler can warn when a new way is
  // added. The nullptr below is reached only by a value outside the enum; callers use the result
  // without testing it.
  switch (way) {
    case Ways::WeChat:
      return WeChat;
    case Ways::PayPal:
      return PayPal;
    case Ways::EMS:
      return EMS;
    case Ways::OCTOPUS:
      return OCTOPUS;
    case Ways::Gold:
      return gold;
  }
  return nullptr;
}

void WithdrawDepositPanel::OnEnable() {
  // A local list, empty when no reply has been stored; then every place hides.
  const std::vector<WaysToConvert> ways =
      UserData::waysToConverts().value_or(std::vector<WaysToConvert>{});
  if (ways.size() > buttons.size())
    LogWarn("WithdrawDepositPanel: the server offers " + std::to_string(ways.size()) +
            " ways; the first " + std::to_string(buttons.size()) + " are shown");
  for (size_t i = 0; i < buttons.size(); ++i) {
    // Cleared before the branches below, so a place that is now hidden or has an unknown way also
    // loses the handler of the previous showing.
    Button* button = buttons[i];
    // One binding per showing: a press opens its screen once.
    button->on_click().RemoveAllListeners();
    if (i >= ways.size()) {
      button->node().SetActive(false);
      continue;
    }
    const WaysToConvert& way = ways[i];
    button->node().SetActive(true);
    // Shown as plain text: a title never becomes markup or a link.
    ui::SetLabelText(button->node().Get("Text"), way.title);
    // Copied into the lambda because the download may ask for the address after this function has
    // returned and `ways` is gone.
    const std::string icon = way.icon;
    DownloadPicturesFromUrl(this, {.url = [icon] { return icon; }},
                            &button->node().Get("Icon").Require<Image>());
    const std::optional<Ways> kind = WayOfId(way.id);
    // Title and icon are already set at this point, so an unknown way stays visible but gets no
    // handler.
    if (!kind) continue;
    WayPanel* screen = ScreenOf(*kind);
    // Vouchers are handed over at each showing, before a press can open the screen. There is one
    // screen per kind, so two ways with the same id would share it.
    screen->SetWay(way);
    if (*kind == Ways::Gold) gold->SetTexts();
    const Ways pressed = *kind;
    button->on_click().AddListener(this, [this, pressed] { ClickConvertButton(pressed); });
  }
  // Looks up the invitation info when called and captures nothing; without the info the address is
  // empty.
  const auto invite_picture = [] {
    const auto& info = UserData::inviteInfo();
    return info ? info->inviteImage1 : std::string();
  };
  DownloadPicturesFromUrl(this, {.url = invite_picture}, inviteImage);
}

void WithdrawDepositPanel::ClickConvertButton(Ways way) {
  // Gold short-circuits the test and never reaches the gate. EMS is gated here, before its notice
  // opens, so JumpToPaypal and OpenEMS do not ask again.
  if (way != Ways::Gold && !LoginGate::Pass(LoginGated::kExchange, LoginPromptPanel)) return;
  if (way == Ways::EMS) {
    ui::SetLabelText(Hint->Get("Box/Text"), EmsDescribe());
    Hint->SetActive(true);
    return;
  }
  // The hub itself stays active, so closing the way screen leads back to it.
  ScreenOf(way)->node().SetActive(true);
}

// The notice is hidden first; left active, it would still be open when the player returns to the
// hub.
void WithdrawDepositPanel::JumpToPaypal() {
  Hint->SetActive(false);
  PayPal->node().SetActive(true);
}

void WithdrawDepositPanel::OpenEMS() {
  Hint->SetActive(false);
  EMS->node().SetActive(true);
}

void WithdrawDepositPanel::CloseHint() { Hint->SetActive(false); }

}  // namespace tb
