/*
 * Brings the native helper into use and produces the device description. Init() starts a routine
 * that waits for an activity, hands it over, asks for the permissions until they are granted and
 * stores the description in UserData. AndroidInfo asks the helper again on each call instead of
 * reading that stored copy, and EquipmentInfo::ToJson() falls back to a fixed form when the answer
 * is empty.
 */
#include "data/android_helper.h"

#include "data/user_data.h"
#include "engine/log.h"
#include "engine/world.h"

namespace tb {

NativeHelperBridge& NativeHelperBridge::Current() {
  return World::Current().Global<NativeHelperBridge>();
}

NativeHelper* AndroidHelper::helper() {
  if (!helper_) {
    const auto& bridge = NativeHelperBridge::Current();
    // Nothing is remembered on this path, so a bridge set up later is still picked up by the next
    // call.
    if (!bridge.create) return nullptr;
    helper_ = bridge.create();
  }
  return helper_.get();
}

void AndroidHelper::Init() {
  if (!helper()) {
    LogError("AndroidHelper: no native helper is set up; the device description stays empty");
    return;
  }
  // A second Init() replaces the running routine, so two loops never ask for permissions side by
  // side.
  StopRoutine(init_routine_);
  init_routine_ = StartRoutine(InitRoutine());
}

Routine AndroidHelper::InitRoutine() {
  for (;;) {
    init_finished_ = false;
    std::optional<std::string> activity;
    for (;;) {
      const auto& bridge = NativeHelperBridge::Current();
      // Without a current_activity function the name is "main" at once; with one, an empty result
      // means waiting another frame.
      activity = bridge.current_activity ? bridge.current_activity() : std::string("main");
      if (activity) break;
      co_await NextFrame{};
    }
    context_ = *activity;
    helper_->SetContext(context_);
    // Set before the permissions are asked for: InitFinished() says only that the activity was
    // handed over, which is why AndroidEquipmentInfo() checks RequestPerm() itself.
    init_finished_ = true;
    if (helper_->RequestPerm()) {
      UserData::AndroidDeviceInfo() = helper_->GetDeviceInfo();
      LogDebug("AndroidHelper: device description received");
      co_return;
    }
    // Refused: ask again on the next frame, at most once per frame.
    co_await NextFrame{};
  }
}

std::string AndroidInfo::AndroidEquipmentInfo() {
  AndroidHelper* android = AndroidHelper::Existing();
  if (!android || !android->InitFinished() || !android->helper()) {
    LogDebug("AndroidInfo: the native helper has not been initialised");
    return {};
  }
  if (!android->helper()->RequestPerm()) {
    LogDebug("AndroidInfo: permissions not granted");
    return {};
  }
  return android->helper()->GetDeviceInfo();
}

std::string EquipmentInfo::FallbackJson() {
  static const char* const kMembers[] = {
      "androidId", "bluetoothAdress", "board", "brand",     "country", "imei",
      "lang",      "manufacturer",    "model", "phoneType", "product", "screenSize"};
  std::string out = "{";
  for (const char* member : kMembers) {
    // Before the first member only the brace is there, so it gets no comma.
    if (out.size() > 1) out += ",";
    out += "\"";
    out += member;
    out += "\":\"unknown\"";
  }
  return out + "}";
}

std::string EquipmentInfo::ToJson() {
  std::string info = AndroidInfo::AndroidEquipmentInfo();
  return info.empty() ? FallbackJson() : info;
}

}  // namespace tb
