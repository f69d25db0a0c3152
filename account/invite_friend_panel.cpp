/*
 * Shows the player's invitation code, reward, friend count and picture, and offers to share or
 * copy the invitation. Opening only activates the node; OnEnable then calls Refresh, which reads
 * UserData anew, so data must be stored before the screen is shown. Sharing reads the invitation
 * from UserData again at the press, while copying takes the code from the label. Both need the
 * platform's native helper and end quietly without it.
 */
#include "account/invite_friend_panel.h"

#include <string>

#include "account/contac_us_strip.h"
#include "account/user_wallet_panel.h"
#include "data/android_helper.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "kit/localization.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/communication_center.h"

namespace tb {
namespace {

const Color kDarkText = Color::Rgba(90, 60, 30);
const Color kGold = Color::Rgba(230, 150, 20);

// May return null, after logging a warning, so callers must test the result.
NativeHelper* Helper() {
  NativeHelper* helper = AndroidHelper::Instance()->helper();
  if (!helper) LogWarn("InviteFriendPanel: no native helper on this platform");
  return helper;
}

}  // namespace

InviteFriendPanel* InviteFriendPanel::Build(Node* parent) {
  Node* panel = BuildAccountCard(parent, "InviteFriendPanel", 1410, "Invite friends", {960, 1500});
  ui::AddImage(panel, "Image", "panel_inset", {0, 330}, {520, 520});
  // Each name makes two nodes: "inviteCode" is the value that OnCreate looks up, and
  // "inviteCodeCaption" is the fixed caption beside it.
  const struct {
    const char* name;
    int number;
    const char* caption;
    float y;
  } lines[] = {{"inviteCode", 1411, "My invitation code", -10},
               {"inviteReward", 1412, "Reward per friend", -120},
               {"inviteNumber", 1413, "Friends invited", -230}};
  for (const auto& line : lines) {
    AddLocalizedLabel(panel, std::string(line.name) + "Caption", line.number, line.caption,
                      {-190, line.y}, {420, 90},
                      {.size = 40, .color = kDarkText, .alignment = Alignment::kMiddleLeft});
    // Centred: a bold letter's ink overhangs its advance, so a right-aligned code would touch
    // past the box's edge.
    ui::AddLabel(panel, line.name, "", {220, line.y}, {400, 90},
                 {.size = 46, .color = kGold, .bold = true});
  }
  AddLocalizedButton(panel, "Share", "button_green", 1414, "Share", {-200, -520}, {360, 140});
  AddLocalizedButton(panel, "Copy", "button_yellow", 1415, "Copy", {200, -520}, {360, 140});
  return panel->parent()->AddComponent<InviteFriendPanel>();
}

void InviteFriendPanel::OnCreate() {
  Node& panel = node().Get("Panel");
  inviteCode = &panel.Get("inviteCode").Require<Text>();
  inviteReward = &panel.Get("inviteReward").Require<Text>();
  inviteNumber = &panel.Get("inviteNumber").Require<Text>();
  // The type needs its tb:: here, since inside the class the plain name Image means the member.
  Image = &panel.Get("Image").Require<tb::Image>();
  panel.Get("Share").Require<Button>().on_click().AddListener(
      this, [this] { ShareContentBySystemDefault(); });
  panel.Get("Copy").Require<Button>().on_click().AddListener(
      this, [this] { CopyInvitationCodeToClipboard(); });
  BindCardClose(*this);
}

void InviteFriendPanel::OnEnable() { Refresh(); }

void InviteFriendPanel::Open() { node().SetActive(true); }
void InviteFriendPanel::Close() { node().SetActive(false); }
bool InviteFriendPanel::IsShown() const { return node().active_in_hierarchy(); }

void InviteFriendPanel::Refresh() {
  // With no invitation stored, a default one takes its place, so values from an earlier showing
  // are overwritten and not left standing.
  const Invitation info = UserData::inviteInfo().value_or(Invitation{});
  image = info.inviteImage;
  inviteCode->set_text(info.inviteCode);
  inviteReward->set_text(std::to_string(info.inviteReward));
  inviteNumber->set_text(std::to_string(info.inviteNumber));
  DownloadPictureInto(*Image, image, /*opaque_white=*/false);
}

// A missing invitation or an empty text ends the press before the helper is asked for, so no
// warning is logged then. The one text serves as both arguments of the share call.
void InviteFriendPanel::ShareContentBySystemDefault() {
  const auto& info = UserData::inviteInfo();
  if (!info || info->shareContent.empty()) return;
  if (NativeHelper* helper = Helper()) helper->ShareAction(info->shareContent, info->shareContent);
}

void InviteFriendPanel::CopyInvitationCodeToClipboard() {
  // Taken from the label, so the player copies exactly the code on the screen even if UserData has
  // changed since the last Refresh.
  const std::string code = inviteCode->text();
  if (code.empty()) return;
  NativeHelper* helper = Helper();
  if (!helper) return;
  helper->CopyText(code, code);
  // The text has been handed to the helper by now; without a hub only the notice is left out.
  // ShowError serves here for a plain message, not a failure.
  if (CommunicationCenter* hub = CommunicationCenter::Existing())
    hub->ShowError(Localization::Get(1416, "Copied"));
}

}  // namespace tb
