#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tb {

// The app's native device helper, as the game calls it. Each operation is one of the helper's
// calls, named in its comment.
class NativeHelper {
 public:
  virtual ~NativeHelper() = default;
  // "setContext": the helper works with `activity` from then on.
  virtual void SetContext(const std::string& activity) = 0;
  // "requestPerm": true when the permissions the helper needs are granted (it asks the player
  // when they are not).
  virtual bool RequestPerm() = 0;
  // "getDeviceInfo": the device description, asked only after RequestPerm returned true.
  virtual std::string GetDeviceInfo() = 0;
  // "copyText": puts `text` on the clipboard under `label`.
  virtual void CopyText(const std::string& label, const std::string& text) = 0;
  // "shareAction": the system's share dialog for `text`.
  virtual void ShareAction(const std::string& title, const std::string& text) = 0;
};

// How the game reaches the helper on this platform; set by the program (or a test) before the
// request hub starts. Lives in the running world.
struct NativeHelperBridge {
  // Makes the helper; called once, on first use.
  std::function<std::unique_ptr<NativeHelper>()> create;
  // The platform's current activity, once it exists.
  std::function<std::optional<std::string>()> current_activity;

  static NativeHelperBridge& Current();
};

}  // namespace tb
