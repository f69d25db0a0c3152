/*
 * Builds the WeChat payout screen on the shared way layout and adds the player's QR code and an
 * upload button. Build lays out the nodes under fixed names, which OnCreate looks up to bind the
 * buttons and keep the picture. Each showing then starts a download of the stored code, and a
 * press on the code or the button opens the server's upload page in the browser.
 */
#include "account/wechat_panel.h"

#include <string>

#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/server_link_config.h"
#include "ui/picture_download.h"

namespace tb {
namespace {

// WeChat ids are letters, digits, "_" and "-"; a phone number may start with "+".
bool WeChatChar(unsigned char c) {
  // Tested byte by byte: the bytes of a multi-byte UTF-8 character are all 0x80 or above, so such
  // characters are refused.
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '-' || c == '+';
}

}  // namespace

// The limit counts bytes, which here equals characters because the allowed ones are all ASCII.
AccountRule WeChatPanel::Rule() const { return {.max_bytes = 64, .allowed = WeChatChar}; }

WeChatPanel* WeChatPanel::Build(Node* parent) {
  Node* root = BuildWayPanelLayout(parent, "WeChatPanel",
                                   {.title_number = 2032,
                                    .title_text = "WeChat",
                                    .hint_number = 2020,
                                    .hint_text = "WeChat account"});
  Node& box = root->Get("Box");
  Image* code = ui::AddImage(&box, "TwoDimensionCode", "panel_inset", {-200, -250}, {260, 260});
  // OnCreate requires a Button on this node, so the whole code area can be pressed.
  code->node().AddComponent<Button>();
  ui::AddImage(&code->node(), "WeChatCodeImage", "", {0, 0}, {230, 230},
               Color::Rgba(235, 235, 235));
  AddLocalizedButton(&box, "UploadButton", "button_yellow", 2013, "Upload QR code", {170, -250},
                     {420, 130}, {.font_size = 34});
  return root->AddComponent<WeChatPanel>();
}

void WeChatPanel::OnCreate() {
  // The base set-up goes first: box_ belongs to the base and is used on the next line.
  SingleAccountPanel::OnCreate();
  WeChatCodeImage = &box_->Get("TwoDimensionCode/WeChatCodeImage").Require<Image>();
  // Bound once: however often the screen is shown, one press opens one page.
  box_->Get("UploadButton").Require<Button>().on_click().AddListener(this, [this] { WXUpload(); });
  box_->Get("TwoDimensionCode").Require<Button>().on_click().AddListener(this, [this] {
    WXUpload();
  });
}

void WeChatPanel::OnShown() { GetweChatQrCodeImage(); }

void WeChatPanel::GetweChatQrCodeImage() {
  DownloadPicturesFromUrl(this,
                          {.url =
                               [] {
                                 // Read when the download asks for the address, not captured
                                 // earlier; without a player record the address is empty.
                                 const auto& record = UserData::userinfo();
                                 return record ? record->weChatQrCode : std::string();
                               }},
                          WeChatCodeImage);
}

void WeChatPanel::WXUpload() {
  // The order of the tests matters: front() on an empty string is undefined, so emptiness is ruled
  // out first.
  const auto& path = UserData::uploadwechat();
  // Only a path on the game server: anything else could lead the browser to another host.
  if (!path || path->empty() || path->front() != '/') {
    LogWarn("WeChatPanel: the upload page address is not a path on the game server; not opened");
    return;
  }
  // Joined without a separator, since the path brings its own leading slash.
  node().world().platform().OpenUrl(ServerLinkConfig::Current().base_url + *path);
}

}  // namespace tb
