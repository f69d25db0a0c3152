#include "scenes/demo.h"

#include <string>
#include <utility>

#include "assets/gen/art.h"
#include "assets/gen/theme.h"
#include "engine/audio/sound_player.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/render/sprite_registry.h"
#include "engine/tween.h"
#include "engine/ui/back_key.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "engine/ui/vertical_layout_group.h"
#include "engine/world.h"

namespace tb {
namespace {

Color Alpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

Node* Place(Node* node, Vec2 at, Vec2 size) {
  node->set_local_position({at.x, at.y, 0});
  node->set_size(size);
  return node;
}

Image* AddImage(Node* parent, const std::string& name, const std::string& sprite, Vec2 at,
                Vec2 size, Color color = {}) {
  Node* node = Place(parent->AddChild(name), at, size);
  auto* image = node->AddComponent<Image>();
  image->set_sprite(sprite);
  image->set_color(color);
  return image;
}

// A label with a soft drop shadow under it, the way casual games letter their buttons.
Text* AddLabel(Node* parent, const std::string& name, const std::string& content, int size,
               Color color, Vec2 at, Vec2 rect, bool bold = false,
               Alignment alignment = Alignment::kMiddleCenter, Color shadow = {0, 0, 0, 0}) {
  Node* node = Place(parent->AddChild(name), at, rect);
  if (shadow.a > 0) {
    Node* under = Place(node->AddChild("Shadow"), {0, -size * 0.07f}, rect);
    auto* s = under->AddComponent<Text>();
    s->set_text(content);
    s->set_font_size(size);
    s->set_color(shadow);
    s->set_bold(bold);
    s->set_alignment(alignment);
  }
  // The shadow is a child, so the label's own text is drawn over it by a grandchild.
  Node* face = shadow.a > 0 ? Place(node->AddChild("Face"), {0, 0}, rect) : node;
  auto* text = face->AddComponent<Text>();
  text->set_text(content);
  text->set_font_size(size);
  text->set_color(color);
  text->set_bold(bold);
  text->set_alignment(alignment);
  return text;
}

Button* AddButton(Node* parent, const std::string& name, const std::string& sprite,
                  const std::string& label, Vec2 at, Vec2 size, int font_size) {
  Image* image = AddImage(parent, name, sprite, at, size);
  auto* button = image->node().AddComponent<Button>();
  AddLabel(&image->node(), "Text", label, font_size, theme::kTextLight, {0, 4}, size, true,
           Alignment::kMiddleCenter, {0.25f, 0.12f, 0.05f, 0.45f});
  return button;
}

struct Offer {
  const char* icon;
  const char* title;
  const char* detail;
  const char* price;
};

constexpr Offer kOffers[] = {
    {"goldbar", "金条 ×10", "Gold bars for the cash-out", "兑换"},
    {"glodcoin", "Coins ×500", "金币 · for boosts and lives", "兑换"},
    {"heart", "Lives ×5", "體力已滿 — full lives", "兑换"},
    {"boost_Bomb", "Bomb boost", "Clears a 3×3 area", "兑换"},
    {"boost_ExtraTime", "+15 seconds", "Extra time in timed levels", "兑换"},
    {"redpacket", "Red packet 红包", "A surprise of gold bars", "兑换"},
    {"boost_MulticolorCandy", "Colour bomb", "Removes one colour", "兑换"},
    {"boost_Packages", "Gift box", "Three random boosts", "兑换"},
};

// The behaviour of the demo: counters, the status line, the leave dialog.
class DemoScreen : public Component {
 public:
  Ref<Text> status;
  Ref<Text> gold;
  Ref<Node> dialog;
  Ref<Node> go;
  int gold_bars = 36;

  void SetStatus(const std::string& text) {
    if (Text* t = status.get()) {
      t->set_text(text);
      if (Node* shadow = t->node().parent() ? t->node().parent()->FindChild("Shadow") : nullptr)
        shadow->GetComponent<Text>()->set_text(text);
    }
  }

  void Go() {
    Sounds(world()).Play("click");
    SetStatus("出发! Let's go!");
    if (Node* n = go.get()) {
      world().tweens().KillAll(n);
      n->set_local_scale({1, 1, 1});
      world()
          .tweens()
          .NewSequence(n)
          .Append(world().tweens().Scale(n, 1.12f, 0.08))
          .Append(world().tweens().Scale(n, 1.0f, 0.25).SetEase(Ease::kOutBack));
    }
  }

  void Buy(int index) {
    Sounds(world()).Play("match");
    gold_bars += 10;
    if (Text* g = gold.get()) g->set_text(std::to_string(gold_bars));
    SetStatus(std::string("兑换成功: ") + kOffers[index].title);
  }

  void ToggleDialog() {
    Node* d = dialog.get();
    if (!d) return;
    Sounds(world()).Play("swish1");
    if (d->active_self()) {
      d->SetActive(false);
      return;
    }
    d->SetActive(true);
    if (Node* box = d->FindChild("Box")) {
      box->set_local_scale({0.7f, 0.7f, 1});
      world().tweens().Scale(box, 1.f, 0.35).SetEase(Ease::kOutBack);
    }
  }

 protected:
  void OnStart() override {
    BackKeyOf(world()).Add(this, [this] { ToggleDialog(); });
  }
};

void BuildTopBar(Node* canvas, DemoScreen& screen) {
  struct Chip {
    const char* name;
    const char* icon;
    Vec2 icon_size;
    const char* value;
    float x;
  };
  const Chip chips[] = {{"Lives", "heart", {100, 100}, "5", -355},
                        {"Coins", "glodcoin", {100, 100}, "1,250", 0},
                        {"Gold", "goldbar", {124, 93}, "36", 355}};
  Node* bar = Place(canvas->AddChild("TopBar"), {0, 860}, {1080, 120});
  for (const Chip& chip : chips) {
    Image* back =
        AddImage(bar, chip.name, "panel_inset", {chip.x, 0}, {260, 80}, {0.1f, 0.05f, 0.3f, 0.45f});
    AddImage(&back->node(), "Icon", chip.icon, {-118, 4}, chip.icon_size);
    Text* value = AddLabel(&back->node(), "Value", chip.value, theme::kFontBody, theme::kTextLight,
                           {10, 0}, {160, 80}, true);
    AddImage(&back->node(), "Plus", "button_plus", {122, 0}, {66, 66});
    if (std::string(chip.name) == "Gold") screen.gold = value;
  }
}

void BuildList(Node* panel, DemoScreen& screen) {
  Node* list = Place(panel->AddChild("List"), {0, 10}, {860, 720});
  AddImage(list, "Well", "panel_inset", {0, 0}, {860, 720});
  Node* viewport = Place(list->AddChild("Viewport"), {0, 0}, {840, 700});
  Node* content = Place(viewport->AddChild("Content"), {0, 0}, {820, 700});
  auto* layout = content->AddComponent<VerticalLayoutGroup>();
  layout->set_spacing(14);
  layout->set_padding({0, 0, 12, 12});
  layout->set_child_alignment(Alignment::kUpperCenter);
  layout->set_fit_height(true);
  auto* scroll = list->AddComponent<ScrollView>();
  scroll->set_viewport(viewport);
  scroll->set_content(content);

  for (int i = 0; i < static_cast<int>(std::size(kOffers)); ++i) {
    const Offer& offer = kOffers[i];
    Image* row = AddImage(content, "Row" + std::to_string(i), "row", {0, 0}, {800, 150});
    Node* r = &row->node();
    AddImage(r, "Glow", "glow", {-320, 0}, {150, 150}, Alpha(theme::kGoldLight, 0.7f));
    Image* icon = AddImage(r, "Icon", offer.icon, {-320, 0}, {110, 110});
    icon->set_preserve_aspect(true);
    AddLabel(r, "Title", offer.title, 42, theme::kTextDark, {-30, 26}, {420, 56}, true,
             Alignment::kMiddleLeft);
    AddLabel(r, "Detail", offer.detail, 30, theme::kTextMuted, {-30, -30}, {420, 44}, false,
             Alignment::kMiddleLeft);
    Button* buy = AddButton(r, "Buy", "button_green", offer.price, {290, 0}, {190, 104}, 44);
    buy->on_click().AddListener(&screen, [&screen, i] { screen.Buy(i); });
  }

  // The last row takes a friend's invitation code: typing (IME included) goes to the field.
  Image* row = AddImage(content, "CodeRow", "row", {0, 0}, {800, 150});
  Node* r = &row->node();
  Image* box = AddImage(r, "Code", "panel_inset", {-110, 0}, {520, 96});
  auto* field = box->node().AddComponent<InputField>();
  field->set_character_limit(12);
  Text* typed = AddLabel(&box->node(), "Text", "", 42, theme::kTextDark, {0, 0}, {480, 90}, true,
                         Alignment::kMiddleLeft);
  Text* hint = AddLabel(&box->node(), "Placeholder", "输入邀请码 Invite code", 36,
                        theme::kTextMuted, {0, 0}, {480, 90}, false, Alignment::kMiddleLeft);
  field->set_text_component(typed);
  field->set_placeholder(&hint->node());
  Button* send = AddButton(r, "Send", "button_blue", "兑换", {290, 0}, {190, 104}, 44);
  send->on_click().AddListener(&screen, [&screen, field] {
    screen.SetStatus(field->text().empty() ? "输入邀请码 first"
                                           : "Code " + field->text() + " 已发送");
  });
}

void BuildPanel(Node* canvas, DemoScreen& screen) {
  Image* panel = AddImage(canvas, "Panel", "panel", {0, -110}, {960, 1240});
  Node* p = &panel->node();
  AddImage(p, "Header", "panel_header", {0, 590}, {640, 136});
  AddLabel(p, "Title", "Daily Shop 每日商店", theme::kFontTitle - 8, theme::kTextLight, {0, 598},
           {620, 100}, true, Alignment::kMiddleCenter, {0.55f, 0.2f, 0.05f, 0.6f});
  Button* close = AddButton(p, "Close", "button_close", "", {430, 560}, {104, 104}, 10);
  close->on_click().AddListener(&screen, [&screen] { screen.ToggleDialog(); });
  AddLabel(p, "Intro", "Swap gold bars for rewards. 用金条兑换好礼, 每天都有新惊喜!", 36,
           theme::kTextDark, {0, 470}, {820, 100}, false);
  BuildList(p, screen);
  Text* status = AddLabel(p, "Status", "Tap 立即前往 to start", 38, theme::kRibbonDark, {0, -400},
                          {860, 60}, true);
  screen.status = status;
  Button* go = AddButton(p, "Go", "button_yellow", "立即前往", {0, -520}, {560, 150},
                         theme::kFontButton + 6);
  screen.go = &go->node();
  // A band of light sweeps over the main button now and then.
  auto* shine = go->node().AddComponent<Material>();
  shine->set_shader("UI/FlowLight");
  shine->SetColor("_FlowlightColor", {1, 1, 0.85f, 0.9f});
  shine->SetFloat("_MoveSpeed", 1.2f);
  shine->SetFloat("_Width", 1.2f);
  go->on_click().AddListener(&screen, [&screen] { screen.Go(); });
}

void BuildEnergy(Node* canvas, World& world) {
  Node* energy = Place(canvas->AddChild("Energy"), {0, 640}, {760, 70});
  AddImage(energy, "Back", "bar_bg", {0, 0}, {680, 56});
  Image* fill = AddImage(energy, "Fill", "bar_fill", {0, 0}, {672, 48});
  fill->set_fill_method(Image::FillMethod::kHorizontal);
  fill->set_fill_amount(0.15f);
  world.tweens().Fill(fill, 1.f, 2.5).SetEase(Ease::kInOutSine).SetLoops(-1, LoopType::kYoyo);
  AddImage(energy, "Heart", "heart", {-350, 4}, {112, 112});
  AddLabel(energy, "Label", "體力已滿  Energy full", 34, theme::kTextLight, {20, 0}, {600, 56},
           true, Alignment::kMiddleCenter, {0.2f, 0.1f, 0.3f, 0.6f});
  // A radial timer: the sand clock inside a ring that empties.
  Node* timer = Place(canvas->AddChild("Timer"), {430, 640}, {120, 120});
  AddImage(timer, "Back", "circle", {0, 0}, {120, 120}, {0.1f, 0.05f, 0.3f, 0.5f});
  Image* ring = AddImage(timer, "Ring", "circle", {0, 0}, {112, 112}, theme::kGold);
  ring->set_fill_method(Image::FillMethod::kRadial360);
  ring->set_fill_origin(Image::FillOrigin::kTop);
  ring->set_fill_amount(1);
  world.tweens().Fill(ring, 0.f, 6).SetEase(Ease::kLinear).SetLoops(-1);
  AddImage(timer, "Inner", "circle", {0, 0}, {88, 88}, Color::Rgba(60, 50, 140));
  AddImage(timer, "Clock", "sandclock", {0, 0}, {56, 80});
}

void BuildBoosts(Node* canvas) {
  const char* boosts[] = {"boost_Bomb", "boost_ExtraMoves", "boost_Stripes", "boost_ExtraTime",
                          "boost_FreeMove"};
  Node* row = Place(canvas->AddChild("Boosts"), {0, -850}, {1000, 150});
  for (int i = 0; i < 5; ++i) {
    Image* b =
        AddImage(row, std::string(boosts[i]), boosts[i], {-380.f + i * 190.f, 0}, {140, 140});
    Node* badge =
        &AddImage(&b->node(), "Count", "circle", {48, -44}, {52, 52}, theme::kRedBottom)->node();
    AddLabel(badge, "N", std::to_string(i + 1), 30, theme::kTextLight, {0, 1}, {52, 52}, true);
  }
}

void BuildDialog(World& world, DemoScreen& screen) {
  Node* root = Place(world.CreateNode("QuitDialog"), {0, 0}, {1080, 1920});
  root->AddComponent<Canvas>()->set_sorting_order(10);
  AddImage(root, "Dim", "", {0, 0}, {1080, 1920}, {0.05f, 0.02f, 0.15f, 0.62f});
  Image* box = AddImage(root, "Box", "panel", {0, 40}, {820, 640});
  Node* b = &box->node();
  AddImage(b, "Header", "panel_header", {0, 290}, {560, 130});
  AddLabel(b, "Title", "Leave? 要离开吗?", theme::kFontTitle - 10, theme::kTextLight, {0, 298},
           {540, 100}, true, Alignment::kMiddleCenter, {0.55f, 0.2f, 0.05f, 0.6f});
  AddImage(b, "Heart", "heart", {0, 120}, {150, 150});
  AddLabel(b, "Body", "Your lives refill while you are away.\n體力已滿 when you come back!", 38,
           theme::kTextDark, {0, -40}, {720, 130});
  Button* stay = AddButton(b, "Stay", "button_green", "Stay 留下", {-180, -200}, {320, 130},
                           theme::kFontButton - 6);
  stay->on_click().AddListener(&screen, [&screen] { screen.ToggleDialog(); });
  Button* leave = AddButton(b, "Leave", "button_red", "Quit 退出", {180, -200}, {320, 130},
                            theme::kFontButton - 6);
  leave->on_click().AddUnboundListener([&world] { world.Quit(0); });
  root->SetActive(false);
  screen.dialog = root;
}

}  // namespace

void BuildDemoScene(World& world) {
  InstallGeneratedArt();
  InstallSpriteSizes(world);
  Music(world).Play("music_map");
  Node* canvas = Place(world.CreateNode("DemoCanvas"), {0, 0}, {1080, 1920});
  canvas->AddComponent<Canvas>();
  auto* screen = canvas->AddComponent<DemoScreen>();
  AddImage(canvas, "Background", "background", {0, 0}, {1080, 1920});
  Image* rays = AddImage(canvas, "Rays", "rays", {0, 620}, {1300, 1300}, {1, 1, 1, 0.35f});
  world.tweens().Rotate(&rays->node(), -360, 24).SetEase(Ease::kLinear).SetLoops(-1);
  BuildTopBar(canvas, *screen);
  AddLabel(canvas, "Title", "Tile Bloom", theme::kFontHuge + 20, theme::kTextLight, {0, 748},
           {1000, 140}, true, Alignment::kMiddleCenter, {0.25f, 0.1f, 0.45f, 0.7f});
  BuildEnergy(canvas, world);
  BuildPanel(canvas, *screen);
  BuildBoosts(canvas);
  // The way into the game: its level map.
  Button* play = AddButton(canvas, "Play", "button_green", "Play", {400, 748}, {220, 110}, 48);
  play->on_click().AddListener(screen, [&world] {
    if (world.scenes().Has("game")) world.scenes().Load("game");
  });
  BuildDialog(world, *screen);
}

}  // namespace tb
