#include "account/way_panel.h"

#include <string>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "kit/localization.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/communicate_state.h"
#include "net/communication_center.h"

namespace tb {
namespace {

constexpr Color kDark = Color::Rgba(70, 45, 25);
constexpr Color kMuted = Color::Rgba(120, 95, 70);

const char* const kPlaces[] = {"Vouchers/Voucher1", "Vouchers/Voucher2"};

}  // namespace

// A missing cost differs from a cost of 0: the first empties the label, the second reads "0 gold
// bars" in the default text.
void ShowVoucherCost(Text& label, std::optional<int> point, bool gold) {
  if (!point) {
    Localize(label.node(), 0, "");
    return;
  }
  Localize(label.node(), gold ? 2041 : 2040, "{0} gold bars", {std::to_string(*point)});
}

// The order decides which refusal the player sees: empty, too long, then a character that is not
// allowed. The length is in bytes: under a limit of 32, 32 bytes pass and 33 are refused, and a
// character that takes three bytes in UTF-8 counts as three.
std::optional<AccountRefusal> CheckAccountText(const std::string& text, const AccountRule& rule) {
  if (text.empty()) return AccountRefusal{WayPanel::kIncomplete, WayPanel::kIncompleteText};
  if (text.size() > rule.max_bytes)
    return AccountRefusal{WayPanel::kTooLong, WayPanel::kTooLongText};
  for (const char c : text) {
    // Without the cast, bytes above 0x7f would be negative where char is signed.
    if (!rule.allowed(static_cast<unsigned char>(c)))
      return AccountRefusal{WayPanel::kNotAnAccount, WayPanel::kNotAnAccountText};
  }
  return std::nullopt;
}

void WayPanel::OnCreate() {
  box_ = &node().Get("Box");
  describeText = &box_->Get("describeText").Require<Text>();
  // Find rather than Get, since a layout with one voucher has no second place; the null kept in
  // places_[1] is what the later code tests for.
  for (int i = 0; i < 2; ++i) places_[i] = box_->Find(kPlaces[i]);
  priceText = &box_->Get(std::string(kPlaces[0]) + "/Price").Require<Text>();
  pointText = &box_->Get(std::string(kPlaces[0]) + "/Point").Require<Text>();
  if (places_[1]) {
    priceText2 = &places_[1]->Get("Price").Require<Text>();
    pointText2 = &places_[1]->Get("Point").Require<Text>();
    places_[0]->Require<Button>().on_click().AddListener(this, [this] { choose(1); });
    places_[1]->Require<Button>().on_click().AddListener(this, [this] { choose(2); });
  }
  box_->Get("Gain").Require<Button>().on_click().AddListener(this, [this] { Gain(); });
  box_->Get("Close").Require<Button>().on_click().AddListener(this,
                                                              [this] { node().SetActive(false); });
}

void WayPanel::OnEnable() {
  // The first showing always sets up. Later ones do so only if SetUpEachShowing asks for it;
  // otherwise the voucher chosen before is still chosen when the page comes back.
  if (!set_up_ || SetUpEachShowing()) {
    set_up_ = true;
    choose(1);
    SetUpTexts();
  }
  ShowVoucherPlaces();
  OnShown();
}

void WayPanel::OnDisable() {
  // The waiting routine ends with the screen; a new press may send again.
  pending_ = false;
}

void WayPanel::SetWay(const WaysToConvert& way) {
  cardId = way.cardId;
  // A way without a list is treated as one with no vouchers: nothing is chosen, and SendChecked
  // sends nothing.
  Car = way.cardItems.value_or(std::vector<tb::cardItems>{});
  // A choice the new list no longer holds falls back to the first voucher.
  if (!Chosen()) cardItems = Car.empty() ? std::string() : Car[0].id;
  // A hidden page needs no update now, as OnEnable does it at the next showing.
  if (node().active_in_hierarchy()) ShowVoucherPlaces();
}

void WayPanel::choose(int num) {
  if (num != 1 && num != 2) return;
  const size_t index = static_cast<size_t>(num - 1);
  // With one voucher held, choosing 2 gives index 1 and leaves the choice as it was.
  if (index >= Car.size()) return;
  cardItems = Car[index].id;
  ShowVoucherPlaces();
}

// Matches by id, so a choice survives a reordered list. The pointer leads into Car and must not be
// kept across a SetWay, which replaces the list.
const tb::cardItems* WayPanel::Chosen() const {
  for (const auto& item : Car)
    if (item.id == cardItems) return &item;
  return nullptr;
}

void WayPanel::SetUpTexts() {
  const auto& ways = UserData::waysToConverts();
  const int position = ListPosition();
  // A negative position means the page takes no texts from the list, so it passes without the
  // warning that a position past the end gets.
  if (position < 0) return;
  if (!ways || position < 0 || static_cast<size_t>(position) >= ways->size()) {
    LogWarn("WayPanel: the way list has no way at position " + std::to_string(position));
    return;
  }
  const WaysToConvert& way = (*ways)[static_cast<size_t>(position)];
  const std::vector<tb::cardItems> vouchers = way.cardItems.value_or(std::vector<tb::cardItems>{});
  Text* prices[] = {priceText, priceText2};
  Text* points[] = {pointText, pointText2};
  for (size_t i = 0; i < 2; ++i) {
    if (!prices[i]) continue;
    prices[i]->set_text(i < vouchers.size() ? vouchers[i].price : "");
    ShowVoucherCost(*points[i],
                    i < vouchers.size() ? std::optional(vouchers[i].point) : std::nullopt);
  }
  describeText->set_text(way.describe);
}

void WayPanel::ShowVoucherPlaces() {
  for (size_t i = 0; i < 2; ++i) {
    if (!places_[i]) continue;
    places_[i]->SetActive(i < Car.size());
    // Only a layout with two vouchers has a check mark; a single voucher needs none.
    if (Node* check = places_[i]->Find("Check"))
      check->SetActive(i < Car.size() && Car[i].id == cardItems);
  }
}

void WayPanel::Refuse(const AccountRefusal& why) {
  CommunicationCenter::Instance()->ShowError(Localization::Get(why.number, why.default_text));
}

// Sends an empty account; pages with account fields override this to check their text first.
void WayPanel::Gain() { SendChecked(""); }

void WayPanel::SendChecked(const std::string& receive_accounts) {
  if (pending_) {
    LogDebug("WayPanel: an exchange of this screen is still waiting; the press is ignored");
    return;
  }
  const tb::cardItems* voucher = Chosen();
  if (!voucher) {
    LogWarn("WayPanel: the way offers no voucher; nothing is sent");
    return;
  }
  if (LocalData::counts().balance < voucher->point) {
    Refuse({kNotEnoughBars, kNotEnoughBarsText});
    return;
  }
  TiXian(receive_accounts);
}

void WayPanel::TiXian(const std::string& str) {
  const tb::cardItems* voucher = Chosen();
  if (!voucher) return;
  // Set before the routine starts: were it set afterwards, a routine that finished at once would
  // leave the page refusing every later press.
  pending_ = true;
  exchange_ = StartRoutine(Exchange(str, voucher->id));
}

// Both strings are taken by value, so the routine has its own copies even after the caller's text
// is gone or SetWay has replaced the vouchers.
Routine WayPanel::Exchange(std::string str, std::string item_id) {
  CommunicationCenter* hub = CommunicationCenter::Instance();
  hub->SendConvert(str, cardId, item_id, CommunicationCenter::uuid());
  const Ref<CommunicationCenter> link(hub);
  // Only Passed ends the wait, and a hub that has gone counts as not passed. Until then pending_
  // stays set and presses are ignored, unless the page is hidden, which clears it.
  co_await WaitUntil(
      this, [link] { return link.get() && link.get()->ConvertState == CommunicateState::Passed; });
  pending_ = false;
  // Cleared only after success, so the typed account stays in place while the exchange is waiting.
  ClearFields();
  if (LocalData* local = LocalData::Instance()) local->SynchronousData();
}

InputField* AddAccountField(Node* parent, const std::string& name, int hint_number,
                            const char* hint_text, float y) {
  Image* back = ui::AddImage(parent, name, "panel_inset", {0, y}, {760, 110});
  auto* field = back->node().AddComponent<InputField>();
  Text* text = ui::AddLabel(&back->node(), "Text", "", {0, 0}, {720, 100},
                            {.size = 42, .color = kDark, .alignment = Alignment::kMiddleLeft});
  field->set_text_component(text);
  Node* placeholder =
      AddLocalizedLabel(&back->node(), "Placeholder", hint_number, hint_text, {0, 0}, {720, 100},
                        {.size = 40, .color = kMuted, .alignment = Alignment::kMiddleLeft});
  field->set_placeholder(placeholder);
  // Looser than the 32 and 100 bytes of the Octopus and PayPal rules, so a text that is too long
  // can still be typed and is then refused with its own message.
  field->set_character_limit(200);
  return field;
}

Node* BuildWayPanelLayout(Node* parent, const std::string& name, const WayLayout& layout) {
  Node* root = ui::Screen(parent, name);
  ui::AddDim(root);
  Node* box = &ui::AddPanel(root, "Box", {0, 0}, {940, 1360})->node();
  ui::AddImage(box, "Header", "panel_header", {0, 650}, {620, 130});
  AddLocalizedLabel(box, "Title", layout.title_number, layout.title_text, {0, 658}, {560, 100},
                    {.size = 56, .bold = true});
  ui::AddLabel(box, "describeText", "", {0, 460}, {820, 160},
               {.size = 36, .color = kDark, .wrap = true});
  Node* vouchers = ui::AddGroup(box, "Vouchers", {0, 220}, {820, 260});
  const int places = layout.two_vouchers ? 2 : 1;
  for (int i = 0; i < places; ++i) {
    const float x = places == 2 ? -210.f + 420.f * static_cast<float>(i) : 0.f;
    Node* place = ui::AddGroup(vouchers, "Voucher" + std::to_string(i + 1), {x, 0}, {380, 240});
    place->AddComponent<Image>()->set_sprite("panel_inset");
    if (places == 2) place->AddComponent<Button>();
    ui::AddLabel(place, "Price", "", {0, 40}, {360, 90},
                 {.size = 52, .color = kDark, .bold = true});
    ui::AddLabel(place, "Point", "", {0, -50}, {360, 70}, {.size = 36, .color = kMuted});
    if (places == 2) ui::AddImage(place, "Check", "star", {150, 90}, {70, 70});
  }
  switch (layout.fields) {
    case WayLayout::Fields::kNone:
      break;
    case WayLayout::Fields::kSingle:
      AddAccountField(box, "userinput", layout.hint_number, layout.hint_text, -20);
      break;
    case WayLayout::Fields::kNumberAndName:
      AddAccountField(box, "usernumber", 2022, "Number", -20);
      AddAccountField(box, "username", 2023, "Name", -150);
      break;
  }
  AddLocalizedButton(box, "Gain", "button_green", 2012, "Exchange", {0, -520}, {480, 150});
  ui::AddButton(box, "Close", "button_close", "", {410, 620}, {100, 100});
  ui::MakeModal(root, "Box/Close");
  root->SetActive(false);
  return root;
}

}  // namespace tb
