#pragma once

#include <string>
#include <vector>

#include "data/native_helper.h"

namespace tb {

class Node;
class World;

// The native device helper's stand-in on the desktop: it answers "setContext", "requestPerm",
// "getDeviceInfo", "copyText" and "shareAction" from this machine's facts. Settings (for demos
// and tests): "DeviceHelper.RefusePermission" = how many permission requests are refused
// before one is granted.
class DeviceHelper final : public NativeHelper {
 public:
  struct Options {
    int refuse_permission = 0;
    std::string screen_size = "unknown";  // "1080x1920" when a window exists
  };
  explicit DeviceHelper(Options options) : options_(std::move(options)) {}

  void SetContext(const std::string& activity) override;
  bool RequestPerm() override;
  std::string GetDeviceInfo() override;
  void CopyText(const std::string& label, const std::string& text) override;
  // Shows our share sheet ("ShareSheet": the text, "Copy" and "Close") over the game.
  void ShareAction(const std::string& title, const std::string& text) override;

  static constexpr char kShareSheetName[] = "ShareSheet";

  // What the helper was asked, for tests and headless runs.
  int set_context_calls() const { return set_context_calls_; }
  int request_perm_calls() const { return request_perm_calls_; }
  int device_info_calls() const { return device_info_calls_; }
  const std::string& context() const { return context_; }
  const std::vector<std::string>& shared_texts() const { return shared_texts_; }

  // The description: a JSON object of the twelve members the client's own form uses, from
  // uname, the locale and the machine identity (hashed); "unknown" where a fact has no desktop
  // meaning.
  static std::string DescribeThisMachine(const std::string& screen_size);

 private:
  static Node* BuildShareSheet(const std::string& text);

  Options options_;
  std::string context_;
  int set_context_calls_ = 0;
  int request_perm_calls_ = 0;
  int device_info_calls_ = 0;
  int refused_ = 0;
  std::vector<std::string> shared_texts_;
};

// Sets the world's native helper bridge to this stand-in, reading its options from the world's
// settings when the world has a settings store.
void InstallDeviceHelper(World& world, DeviceHelper::Options options = {});

}  // namespace tb
