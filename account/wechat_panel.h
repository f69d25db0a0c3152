#pragma once

// WeChat: the account, the player's stored QR code (WeChatCodeImage) and the upload page, opened
// in the browser from the upload button or the QR-code area (TwoDimensionCode).

#include "account/single_account_panel.h"

namespace tb {

class Image;

class WeChatPanel : public SingleAccountPanel {
 public:
  Image* WeChatCodeImage = nullptr;

  static WeChatPanel* Build(Node* parent);

  // Opens the server's upload page (the server address and UserData.uploadwechat).
  void WXUpload();
  void GetweChatQrCodeImage();

 protected:
  void OnCreate() override;
  int ListPosition() const override { return 0; }
  bool SetUpEachShowing() const override { return true; }
  void OnShown() override;
  AccountRule Rule() const override;
};

}  // namespace tb
