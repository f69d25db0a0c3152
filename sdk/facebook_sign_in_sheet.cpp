#include "sdk/facebook_sign_in_sheet.h"

#include "engine/http_client.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/sprite_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_screen.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"
#include "engine/world.h"

namespace tb {
namespace {

constexpr Color kInk = Color::Rgba(60, 40, 20);

Text* Label(Node* parent, const std::string& name, Vec2 at, Vec2 size, int font_size,
            const std::string& text, Color color) {
  Node* node = parent->AddChild(name);
  node->set_local_position({at.x, at.y, 0});
  node->set_size(size);
  auto* label = node->AddComponent<Text>();
  label->set_font_size(font_size);
  label->set_color(color);
  label->set_text(text);
  return label;
}

// The node name is the key OnCreate looks the button up by, while the caption is display text and
// can change freely.
void AddButton(Node* parent, const std::string& name, Vec2 at, const std::string& sprite,
               const std::string& caption) {
  Node* node = parent->AddChild(name);
  node->set_local_position({at.x, at.y, 0});
  node->set_size({340, 130});
  node->AddComponent<Image>()->set_sprite(sprite);
  node->AddComponent<Button>();
  Label(node, "Text", {0, 0}, {320, 110}, 48, caption, Color{});
}

bool IsWebAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

FacebookSignInSheet* FacebookSignInSheet::Build(const std::string& name,
                                                const std::string& picture_url) {
  World& world = World::Current();
  Node* root = world.CreateNode(kName);
  // The library's screen lies outside the game's scenes: a scene load does not take it away.
  world.DontDestroyOnLoad(root);
  root->AddComponent<Canvas>()->set_layer(DrawLayer::kPlatformSheet);
  root->set_size({1080, 1920});

  Node* shade = root->AddChild("Panel");
  shade->set_size({1080, 1920});
  shade->AddComponent<Image>()->set_color(Color::Rgba(0, 0, 0, 170));  // the game stays below

  Node* box = shade->AddChild("Box");
  box->set_size({880, 980});
  box->AddComponent<Image>()->set_sprite("panel");
  Label(box, "Title", {0, 380}, {800, 90}, 60, "Sign in", kInk)->set_bold(true);

  Node* frame = box->AddChild("Picture");
  frame->set_local_position({0, 150, 0});
  frame->set_size({280, 280});
  auto* face = frame->AddComponent<Image>();
  face->set_sprite("circle");
  face->set_color(Color::Rgba(120, 160, 230));
  face->set_preserve_aspect(true);
  // Until the account's picture arrives, its first letter stands in for it.
  const std::string shown = Utf8Sanitize(name);
  Label(frame, "Initial", {0, 0}, {280, 280}, 150, shown.substr(0, Utf8PrefixBytes(shown, 1)),
        Color{})
      ->set_bold(true);

  Label(box, "Name", {0, -60}, {800, 90}, 56, name, kInk)->set_bold(true);
  Label(box, "Note", {0, -165}, {760, 110}, 34,
        "Tile Bloom will receive your name and profile picture.", Color::Rgba(110, 90, 70));
  AddButton(box, "SignIn", {190, -340}, "button_blue", "Sign in");
  AddButton(box, "Cancel", {-190, -340}, "button_gray", "Cancel");

  // Added last, so it finds its parts when it is created.
  auto* sheet = root->AddComponent<FacebookSignInSheet>();
  sheet->FetchPicture(picture_url);
  return sheet;
}

void FacebookSignInSheet::OnCreate() {
  Node& box = node().Get("Panel/Box");
  name_text = &box.Get("Name").Require<Text>();
  picture = &box.Get("Picture").Require<Image>();
  sign_in = &box.Get("SignIn").Require<Button>();
  cancel = &box.Get("Cancel").Require<Button>();
  sign_in->on_click().AddListener(this, [this] { Answered(Answer::kSignIn); });
  cancel->on_click().AddListener(this, [this] { Answered(Answer::kCancel); });
  // Cancelled by its button or the back key.
  node().Get("Panel").AddComponent<ModalScreen>(*cancel);
}

void FacebookSignInSheet::Ask(Done done, const Answer* automatic, std::weak_ptr<const void> asker) {
  done_ = std::move(done);
  asker_ = std::move(asker);
  if (automatic) {
    const Answer answer = *automatic;
    Invoke([this, answer] { Answered(answer); }, kAutoAnswerSeconds, TimeKind::kReal);
  }
}

void FacebookSignInSheet::OnUpdate() {
  // done_ is tested first because asker_ is empty, and so counts as expired, until Ask has run.
  // Without that test a sheet updated before Ask would close itself.
  if (done_ && asker_.expired()) {
    done_ = nullptr;
    node().Destroy();
  }
}

void FacebookSignInSheet::Answered(Answer answer) {
  // One answer: a second tap in the same frame, or the timer after a tap, finds nothing.
  Done done = std::move(done_);
  // A moved-from std::function has an unspecified value, so it is cleared explicitly; the test in
  // the next call and the one in OnUpdate depend on it.
  done_ = nullptr;
  if (!done) return;
  // The sheet is dismissed and hidden before the callback runs. The callback is a local by now, so
  // it does not rely on the sheet's own members.
  node().Destroy();
  node().SetActive(false);
  done(answer);
}

void FacebookSignInSheet::FetchPicture(const std::string& url) {
  if (url.empty()) return;
  if (!IsWebAddress(url)) {
    LogWarn("FacebookSignInSheet: the picture address is not http or https; not fetched");
    return;
  }
  World& world = node().world();
  if (!world.has_http()) return;
  // The reply can arrive after the sheet has closed, so the callback holds a Ref and checks it
  // instead of keeping a raw pointer or `this`.
  const Ref<Image> target(picture);
  world.http().Get(url, {}, [target](const HttpResponse& response) {
    Image* image = target.get();
    if (!image) return;
    if (!response.ok()) {
      LogInfo("FacebookSignInSheet: no profile picture (" + response.error + ")");
      return;
    }
    std::string error;
    const auto decoded = DecodeImage(reinterpret_cast<const uint8_t*>(response.body.data()),
                                     response.body.size(), &error);
    if (!decoded) {
      LogInfo("FacebookSignInSheet: the profile picture cannot be shown (" + error + ")");
      return;
    }
    // Replaces the blue given to the placeholder circle. This happens only after a successful
    // decode, so a failed download or an unreadable picture leaves the circle and the initial as
    // they were.
    image->set_color(Color{});
    ShowPicture(*image, *decoded);
    if (Node* initial = image->node().Find("Initial")) initial->SetActive(false);
  });
}

}  // namespace tb
