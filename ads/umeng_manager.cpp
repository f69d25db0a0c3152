/*
 * Creates the analytics SDK in OnCreate and starts it in OnStart; where the platform offers none,
 * it logs a warning and does nothing more.
 */
#include "ads/umeng_manager.h"

#include "ads/ad_settings.h"
#include "engine/log.h"

namespace tb {

void UmengManager::OnCreate() {
  MonoSingleton<UmengManager>::OnCreate();
  if (const auto& create = AdNetworkBridge::Current().create_analytics) sdk_ = create();
}

void UmengManager::OnStart() {
  if (!sdk_) {
    LogWarn("UmengManager: no analytics SDK on this platform");
    return;
  }
  const AdSettings& settings = AdSettings::Current();
  sdk_->Start(settings.umeng_app_key, settings.umeng_channel);
  sdk_->SetLogEnabled(false);
}

}  // namespace tb
