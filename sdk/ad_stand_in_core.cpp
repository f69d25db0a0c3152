/*
 * Plays the part of an ad network without contacting one. AdBehaviour, read from the
 * configuration, sets how long a load takes, how often it is filled and who closes the advert.
 * AfterLoad answers a load request after that delay, and ShowVideo builds the advert's node tree
 * and hands the caller's callbacks to a VideoAdScreen. That component then runs by itself from
 * frame to frame, calling completed at most once and closed once, when the advert goes away.
 */
#include "sdk/ad_stand_in_core.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/config.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_screen.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace tb {
namespace {

// The whole text has to be one finite number: "1.5" passes, while "", "1.5s", "inf" and "nan" fail
// and leave out unchanged.
bool ParseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// A missing key keeps the value silently; an unreadable or out-of-range one keeps it and logs.
// Both bounds are allowed values: for a range of 0 to 1, "1" is taken and "1.5" is not.
void ReadNumber(const Config& config, const std::string& key, double low, double high,
                double& value) {
  if (!config.Has(key)) return;
  double read = 0;
  if (!ParseNumber(config.Get(key), read) || read < low || read > high) {
    LogError("config: \"" + key + "\" must be a number from " + std::to_string(low) + " to " +
             std::to_string(high) + "; keeping " + std::to_string(value));
    return;
  }
  value = read;
}

Text* AddText(Node* parent, const std::string& name, const std::string& content, int size,
              Color color, Vec3 at, Vec2 rect, bool bold = false) {
  Node* node = parent->AddChild(name);
  node->set_local_position(at);
  node->set_size(rect);
  auto* text = node->AddComponent<Text>();
  text->set_text(content);
  text->set_font_size(size);
  text->set_color(color);
  text->set_bold(bold);
  return text;
}

Image* AddImage(Node* parent, const std::string& name, const std::string& sprite, Vec3 at,
                Vec2 size, Color color = {}) {
  Node* node = parent->AddChild(name);
  node->set_local_position(at);
  node->set_size(size);
  auto* image = node->AddComponent<Image>();
  image->set_sprite(sprite);
  image->set_color(color);
  return image;
}

// The advert on screen: counts down in real time (a paused game does not stop an advert), says
// when it has played to its end, and closes on the close button or by the configured viewer.
class VideoAdScreen : public Component {
 public:
  AdStandInCore::Video video;
  AdBehaviour::Viewer viewer = AdBehaviour::Viewer::kPlayer;
  double length = 5;
  bool rewarded = true;
  // OnUpdate uses these three pointers without a test, so ShowVideo must set them before the first
  // update.
  Text* countdown = nullptr;
  Text* status = nullptr;
  Image* bar = nullptr;

  // Reached from the close button and from OnUpdate. The handler learns through completed_ whether
  // the advert had played to its end.
  void Close() {
    if (closed_) return;
    // Set before the handler runs, so a second call, even from inside the handler, returns at
    // once.
    closed_ = true;
    node().Destroy();
    // Copied: the handler may show the next advert.
    auto closed = video.closed;
    if (closed) closed(completed_);
  }

 protected:
  void OnUpdate() override {
    if (closed_) return;
    played_ += world().time().unscaled_delta;
    // Rounded up, so 0 shows only at the end: at 3.2 of 5 seconds, 1.8 are left, the text says 2
    // and the bar stands at 0.64.
    const double left = std::max(0.0, length - played_);
    countdown->set_text(std::to_string(static_cast<int>(std::ceil(left))));
    bar->set_fill_amount(length > 0 ? static_cast<float>(played_ / length) : 1.f);
    // completed_ is set before the callback, so the reward is reported once although played_ stays
    // past the length in later frames.
    if (!completed_ && played_ >= length) {
      completed_ = true;
      status->set_text(rewarded ? "Reward earned: close the video" : "Close the advert");
      auto completed = video.completed;
      if (completed) completed();
    }
    // Comes after the completion step, so a watching viewer closes in the same frame with
    // completed_ already true.
    if (viewer == AdBehaviour::Viewer::kWatchToEnd && completed_) Close();
    // A 5-second advert closes at 2.5 seconds as not completed. A single frame long enough to pass
    // the end still completes it first.
    if (viewer == AdBehaviour::Viewer::kCloseEarly && played_ >= length / 2) Close();
  }

 private:
  double played_ = 0;
  bool completed_ = false;
  bool closed_ = false;
};

}  // namespace

AdBehaviour AdBehaviour::FromConfig(const Config& config) {
  AdBehaviour behaviour;
  ReadNumber(config, "ads_fill_rate", 0, 1, behaviour.fill_rate);
  ReadNumber(config, "ads_load_seconds", 0, 3600, behaviour.load_seconds);
  ReadNumber(config, "ads_video_seconds", 0.1, 600, behaviour.video_seconds);
  // Read as a double because ReadNumber works on doubles. The upper limit is the largest uint32_t,
  // so the cast stays in range; a fraction is dropped, and 7.9 becomes 7.
  double seed = 0;
  ReadNumber(config, "ads_seed", 0, 4294967295.0, seed);
  behaviour.seed = static_cast<uint32_t>(seed);
  if (config.Has("ads_viewer")) {
    const std::string viewer = config.Get("ads_viewer");
    if (viewer == "player") {
      behaviour.viewer = Viewer::kPlayer;
    } else if (viewer == "watch") {
      behaviour.viewer = Viewer::kWatchToEnd;
    } else if (viewer == "close_early") {
      behaviour.viewer = Viewer::kCloseEarly;
    } else {
      LogError(
          "config: \"ads_viewer\" must be \"player\", \"watch\" or \"close_early\"; keeping "
          "\"player\"");
    }
  }
  return behaviour;
}

// A seed other than 0 makes the fills repeatable; 0 takes the low 32 bits of the steady clock. The
// thread is given the member network_, since the parameter has been moved from by then.
AdStandInCore::AdStandInCore(World& world, std::string network, AdBehaviour behaviour)
    : world_(world),
      network_(std::move(network)),
      behaviour_(behaviour),
      random_(
          behaviour.seed != 0
              ? behaviour.seed
              : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())),
      thread_(network_) {}

int AdStandInCore::loads(const std::string& kind) const {
  const auto found = loads_.find(kind);
  return found == loads_.end() ? 0 : found->second;
}

// Only a weak handle to the asker is kept, so a pending load does not prolong its life. The
// timer's function uses this core, which is why the expiry test has to come before anything else
// there.
void AdStandInCore::AfterLoad(const std::string& kind, std::weak_ptr<void> alive,
                              std::function<void(bool filled)> done) {
  // Counted when asked for, so loads that stay unfilled or whose asker goes away are included.
  ++loads_[kind];
  // The weak handle is the binding: the load outlives no asker.
  world_.CallLaterUnbound(
      behaviour_.load_seconds,
      [this, alive = std::move(alive), done = std::move(done)] {
        // The object that asked is gone, and with it the core it kept alive.
        if (alive.expired()) return;
        // Looked at when the delay is over, not when the load was asked for, so initialisation may
        // still finish meanwhile. A load refused here uses up no random number.
        if (!initialized) {
          done(false);
          return;
        }
        // The draw lies from 0 up to but not including 1, so with the strict comparison a rate of
        // 0 fills nothing and a rate of 1 fills each load.
        const double draw = std::uniform_real_distribution<double>(0, 1)(random_);
        done(draw < behaviour_.fill_rate);
      },
      TimeKind::kReal);
}

void AdStandInCore::ShowVideo(Video video) {
  ++shows_;
  // Decided by the exact text of kind; any other text gets the interstitial's node name and
  // wording.
  const bool rewarded = video.kind == "Rewarded video";
  Node* root = world_.CreateNode(rewarded ? "AdVideo" : "AdInterstitial");
  root->set_size({1080, 1920});
  root->AddComponent<Canvas>()->set_layer(DrawLayer::kVideo);
  // An advert stays up while the game changes scenes behind it.
  world_.DontDestroyOnLoad(root);

  AddImage(root, "Backdrop", "white", {0, 0, 0}, {1080, 1920}, Color::Rgba(16, 14, 32));
  Image* rays = AddImage(root, "Rays", "rays", {0, 180, 0}, {1300, 1300}, {1, 1, 1, 0.3f});
  rays->set_raycast_target(false);
  world_.tweens()
      .Rotate(&rays->node(), -360, 20)
      .SetEase(Ease::kLinear)
      .SetLoops(-1)
      .SetUpdate(true);
  AddImage(root, "Glow", "glow", {0, 180, 0}, {700, 700}, {1, 0.9f, 0.6f, 0.8f})
      ->set_raycast_target(false);
  AddImage(root, "Product", "gift", {0, 180, 0}, {420, 420})->set_raycast_target(false);
  AddText(root, "Network", network_, 72, Color::Rgba(255, 214, 72), {0, 700, 0}, {1000, 100}, true);
  AddText(root, "Kind", video.kind + " \xC2\xB7 test advert", 40, {1, 1, 1, 0.8f}, {0, 610, 0},
          {1000, 60});
  AddText(root, "Headline", "Sample advert", 60, {1, 1, 1, 1}, {0, -240, 0}, {1000, 90}, true);
  AddImage(root, "Bar", "bar_bg", {0, -400, 0}, {800, 48});
  // Eight units smaller than the bar each way, which leaves a rim of 4 around it.
  Image* fill = AddImage(&root->Get("Bar"), "Fill", "bar_fill", {0, 0, 0}, {792, 40});
  fill->set_fill_method(Image::FillMethod::kHorizontal);
  fill->set_fill_amount(0);
  Text* status = AddText(root, "Status", rewarded ? "Watch to the end for your reward" : "Advert",
                         44, {1, 1, 1, 0.9f}, {0, -500, 0}, {1000, 70});
  AddImage(root, "Timer", "circle", {-430, 850, 0}, {120, 120}, Color::Rgba(0, 0, 0, 140));
  // Rounded up as in OnUpdate, so the number does not jump on the first frame.
  Text* countdown = AddText(&root->Get("Timer"), "Countdown",
                            std::to_string(static_cast<int>(std::ceil(behaviour_.video_seconds))),
                            60, {1, 1, 1, 1}, {0, 0, 0}, {120, 120}, true);
  Image* close = AddImage(root, "Close", "button_close", {430, 850, 0}, {120, 120});
  auto* button = close->node().AddComponent<Button>();

  // Closed by its cross or the back key, the end card as the video.
  root->AddComponent<ModalScreen>(*button);
  auto* screen = root->AddComponent<VideoAdScreen>();
  // Moves the callbacks out of video, so its kind has to be read above this line.
  screen->video = std::move(video);
  screen->viewer = behaviour_.viewer;
  screen->length = behaviour_.video_seconds;
  screen->rewarded = rewarded;
  screen->countdown = countdown;
  screen->status = status;
  screen->bar = fill;
  // The listener holds a Ref and tests it, so a click arriving after the screen is gone does
  // nothing.
  Ref<VideoAdScreen> ref = screen;
  button->on_click().AddListener(screen, [ref] {
    if (VideoAdScreen* s = ref.get()) s->Close();
  });
}

}  // namespace tb
