#pragma once

#include <memory>
#include <string>

#include "data/native_helper.h"
#include "engine/mono_singleton.h"

namespace tb {

// Drives the native helper: hands it the current activity, obtains the permissions and stores
// the device description in UserData.AndroidDeviceInfo.
class AndroidHelper : public MonoSingleton<AndroidHelper> {
 public:
  // Makes the helper (once) and starts the initialisation routine.
  void Init();

  bool InitFinished() const { return init_finished_; }
  const std::string& Context() const { return context_; }
  // The helper, made on first use; nullptr when the program set up no bridge.
  NativeHelper* helper();

 private:
  Routine InitRoutine();

  std::unique_ptr<NativeHelper> helper_;
  std::string context_;
  bool init_finished_ = false;
  RoutineHandle init_routine_;
};

// The device description when the helper is ready.
class AndroidInfo {
 public:
  // The helper's description once it has been given the activity and the permissions are
  // granted; otherwise an empty text (with a log line).
  static std::string AndroidEquipmentInfo();
};

class EquipmentInfo {
 public:
  // The helper's description when there is one, else the client's own form: the twelve
  // members below, each "unknown".
  static std::string ToJson();
  static std::string FallbackJson();
};

}  // namespace tb
