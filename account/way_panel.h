#pragma once

// The shape every payout way screen shares: the way's explanation, its first two vouchers (price
// and gold-bar cost, the chosen one marked), the payout account where the way needs one, and the
// exchange button. The hub hands each screen its way's vouchers (Car) and cardId whenever the
// hub is shown.
//
//  - An exchange sends "/userCenter/exchange" with a new request identifier per press, waits
//    for the reply (the hub shows the server's message, accepted or refused), then clears the
//    account fields and re-reads the player record. A press while the screen's exchange is
//    still waiting is ignored; hiding the screen ends the wait (the request itself goes on).
//  - Before anything is sent the typed account is checked for the way (empty, too long, a
//    character no account of the way holds) and the voucher's cost against the gold bars of the
//    player record; a failed check shows a notice and sends nothing.
//  - Fewer vouchers than places: the places without one hide; with none, nothing is sent.
//
// Layout under the screen's root ("WeChatPanel", ...):
//   Box/Title, Box/describeText, Box/Close
//   Box/Vouchers/Voucher1..2        buttons choosing the voucher, each "Price", "Point", "Check"
//   Box/userinput                   the account field (WeChat, PayPal, OCTOPUS)
//   Box/usernumber, Box/username    EMS
//   Box/Gain                        the exchange button

#include <optional>
#include <string>
#include <vector>

#include "data/records.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace tb {

class Button;
class InputField;
class Node;
class Text;

// The payout way of a hub button.
enum class Ways { WeChat = 0, PayPal = 1, EMS = 2, OCTOPUS = 3, Gold = 4 };

// What a way's payout account may hold; one rule per typed field.
struct AccountRule {
  size_t max_bytes = 64;
  // Returns whether `c` (one byte of the UTF-8 text) may stand in the account.
  bool (*allowed)(unsigned char c) = nullptr;
};

// Why a typed account cannot be sent, as a numbered text; nullopt when it can.
struct AccountRefusal {
  int number;
  const char* default_text;
};
std::optional<AccountRefusal> CheckAccountText(const std::string& text, const AccountRule& rule);

// Writes a voucher's cost in gold bars on `label` in the chosen language, following a switch:
// text no. 2040 (the Gold screen: no. 2041, its Chinese in traditional characters). No cost
// (no voucher): an empty line.
void ShowVoucherCost(Text& label, std::optional<int> point, bool gold = false);

class WayPanel : public Component {
 public:
  // The numbered texts of the checks.
  static constexpr int kIncomplete = 140;
  static constexpr char kIncompleteText[] = "Please enter your complete information";
  static constexpr int kTooLong = 2017;
  static constexpr char kTooLongText[] = "The account is too long";
  static constexpr int kNotAnAccount = 2018;
  static constexpr char kNotAnAccountText[] = "This is not an account this payout way can use";
  static constexpr int kNotEnoughBars = 2019;
  static constexpr char kNotEnoughBarsText[] = "You don't have enough gold bars!";

  Text* describeText = nullptr;
  Text* priceText = nullptr;
  Text* pointText = nullptr;
  Text* priceText2 = nullptr;
  Text* pointText2 = nullptr;
  int cardId = 0;
  // The id of the chosen voucher.
  std::string cardItems;
  std::vector<tb::cardItems> Car;

  // Set by the hub each time the hub is shown.
  void SetWay(const WaysToConvert& way);
  // 1 chooses the first voucher, 2 the second; other values (or a missing voucher) do nothing.
  void choose(int num);
  // The exchange button.
  virtual void Gain();
  // Sends the exchange for payout account `str` (checked by the caller) and waits for it.
  void TiXian(const std::string& str);

  bool exchange_pending() const { return pending_; }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  // The way's position in the server's way list for the screen's texts.
  virtual int ListPosition() const = 0;
  // Whether the texts and the first choice are set at every showing (else the first only).
  virtual bool SetUpEachShowing() const { return false; }
  // Extra set-up of a showing.
  virtual void OnShown() {}
  virtual void ClearFields() {}
  // Checks the voucher's cost and sends; the shared tail of every Gain.
  void SendChecked(const std::string& receive_accounts);
  // Shows the notice of a failed check.
  static void Refuse(const AccountRefusal& why);
  // The chosen voucher, or nullptr when the way has none.
  const tb::cardItems* Chosen() const;
  void SetUpTexts();

  Node* box_ = nullptr;

 private:
  Routine Exchange(std::string str, std::string item_id);
  void ShowVoucherPlaces();

  Node* places_[2] = {nullptr, nullptr};
  bool set_up_ = false;
  bool pending_ = false;
  RoutineHandle exchange_;
};

// What the layout of a way screen holds besides the shared parts.
struct WayLayout {
  int title_number;
  const char* title_text;
  // The account fields: none (Gold), one ("userinput") or the EMS pair.
  enum class Fields { kNone, kSingle, kNumberAndName } fields = Fields::kSingle;
  int hint_number = 0;
  const char* hint_text = "";
  // Two voucher places (else one: Gold).
  bool two_vouchers = true;
};
// Builds the shared layout under `parent` as `name`, hidden; returns the root.
Node* BuildWayPanelLayout(Node* parent, const std::string& name, const WayLayout& layout);
// An input field with a placeholder text, as the way screens use it.
InputField* AddAccountField(Node* parent, const std::string& name, int hint_number,
                            const char* hint_text, float y);

}  // namespace tb
