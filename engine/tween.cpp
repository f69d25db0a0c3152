#include "engine/tween.h"

namespace tb {

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;
void TweenManager::Advance(const FrameTime&) {}

}  // namespace tb
