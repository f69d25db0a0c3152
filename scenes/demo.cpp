/*
 * Builds a showcase screen in code: top counters, a shop panel with a list of offers, looping
 * tweens and a leave dialog on a canvas of its own. BuildDemoScene adds the DemoScreen component
 * first and passes it to the helpers that need it, which store in it the texts and nodes it later
 * changes. Most button presses and the back key then call that component, which updates the status
 * line, the gold label or the dialog. Play and Quit go past it, straight to the world.
 */
#include "scenes/demo.h"

#include <string>
#include <utility>

#include "ads/ads_manager.h"
#include "assets/gen/art.h"
#include "assets/gen/theme.h"
#include "engine/audio/sound_player.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/render/sprite_registry.h"
#include "engine/tween.h"
#include "engine/ui/back_key.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/ui/layout.h"
#include "kit/ui/prefabs.h"
#include "ui/video_ads.h"

namespace tb {
namespace {

using ui::AddButton;
using ui::AddImage;
using ui::AddLabel;
using ui::WithAlpha;

struct Offer {
  const char* icon;
  const char* title;
  const char* detail;
  const char* price;
};

// The position in this table is the offer's identity: BuildList makes row i from entry i, and its
// button passes i to Buy. A new entry gets its row without any other change, as the loop runs to
// std::size.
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
  // These stay empty until the Build functions fill them in, after the component has been added,
  // so the methods check get() before they use one.
  Ref<Text> status;
  Ref<Text> gold;
  Ref<Node> dialog;
  Ref<Node> go;
  // Must agree with the "36" that BuildTopBar writes into the Gold chip, since the label is not
  // set from this count until the first Buy.
  int gold_bars = 36;

  void SetStatus(const std::string& text) {
    if (Text* t = status.get()) t->set_text(text);
  }

  void Go() {
    Sounds(world()).Play("click");
    SetStatus("出发! Let's go!");
    if (Node* n = go.get()) {
      // A second press may come within the 0.33 seconds of the last pop. Ending the old sequence
      // and resetting the scale keeps two of them from pulling at the same node and starts the new
      // pop from 1.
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

  // A rewarded video from the ad networks; the outcome goes to the status line.
  void WatchVideo() {
    Sounds(world()).Play("click");
    // Written before the request, so that a callback that runs at once still has the last word on
    // the status line.
    SetStatus("Test video: watch it to the end");
    AdsManager::Instance()->ShowVideoAd({
        .FinishedCallback = [this] { SetStatus("Test video watched: reward earned!"); },
        .NoAdCallback = [this] { SetStatus(VideoAds::NoVideoText()); },
        .owner = this,
    });
  }

  // One method both opens and closes, going by the dialog's own active flag, so the back key, the
  // panel's cross and the Stay button can share it.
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
      // The last opening left the box at full size; without this reset the tween would run from 1
      // to 1 and show nothing.
      box->set_local_scale({0.7f, 0.7f, 1});
      world().tweens().Scale(box, 1.f, 0.35).SetEase(Ease::kOutBack);
    }
  }

 protected:
  void OnStart() override {
    BackKeyOf(world()).Add(this, [this] { ToggleDialog(); });
  }
};

// Labels of the demo: white lettering with a dark, tinted shadow.
ui::LabelStyle Lettering(int size, Color shadow, Color color = theme::kTextLight) {
  return {.size = size, .color = color, .bold = true, .shadow = shadow};
}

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
  Node* bar = ui::AddGroup(canvas, "TopBar", {0, 860}, {1080, 120});
  for (const Chip& chip : chips) {
    Node* back =
        &AddImage(bar, chip.name, "panel_inset", {chip.x, 0}, {260, 80}, {0.1f, 0.05f, 0.3f, 0.45f})
             ->node();
    // Icon and plus overhang the 260-wide back: the heart, 100 wide and centred at -118, reaches
    // -168, past the back's edge at -130.
    AddImage(back, "Icon", chip.icon, {-118, 4}, chip.icon_size);
    Text* value = AddLabel(back, "Value", chip.value, {10, 0}, {160, 80},
                           {.size = theme::kFontBody, .bold = true});
    AddImage(back, "Plus", "button_plus", {122, 0}, {66, 66});
    // Compared as std::string because == on two char pointers would compare addresses. The other
    // two counters are fixed text, so their labels are not kept.
    if (std::string(chip.name) == "Gold") screen.gold = value;
  }
}

constexpr ui::LabelStyle kRowTitle = {
    .size = 42, .color = theme::kTextDark, .bold = true, .alignment = Alignment::kMiddleLeft};
constexpr ui::ButtonStyle kRowButton = {.font_size = 44};

// One offer row of the list, its contents filled in by the list.
Node* BuildOfferRow(Node* parent) {
  // BuildList finds these children by name ("Icon", "Title", "Detail", "Buy/Text"), so a rename
  // here needs the same change there. Texts and icon start blank because one builder serves all
  // the offers.
  Node* r = &AddImage(parent, "Row", "row", {0, 0}, {800, 150})->node();
  AddImage(r, "Glow", "glow", {-320, 0}, {150, 150}, WithAlpha(theme::kGoldLight, 0.7f));
  AddImage(r, "Icon", "", {-320, 0}, {110, 110})->set_preserve_aspect(true);
  AddLabel(r, "Title", "", {-30, 26}, {420, 56}, kRowTitle);
  AddLabel(r, "Detail", "", {-30, -30}, {420, 44},
           {.size = 30, .color = theme::kTextMuted, .alignment = Alignment::kMiddleLeft});
  AddButton(r, "Buy", "button_green", " ", {290, 0}, {190, 104}, kRowButton);
  return r;
}

void BuildList(Node* panel, DemoScreen& screen) {
  const ui::List list = ui::AddList(panel, "List", {0, 10}, {860, 720});
  Prefabs::Register("DemoOfferRow", BuildOfferRow);
  for (int i = 0; i < static_cast<int>(std::size(kOffers)); ++i) {
    const Offer& offer = kOffers[i];
    Node* r = Prefabs::Instantiate("DemoOfferRow", list.content);
    r->set_name("Row" + std::to_string(i));
    r->Get("Icon").Require<Image>().set_sprite(offer.icon);
    ui::SetLabelText(r->Get("Title"), offer.title);
    ui::SetLabelText(r->Get("Detail"), offer.detail);
    ui::SetLabelText(r->Get("Buy/Text"), offer.price);
    // `i` is captured by value, since the loop is long over when the button is pressed; `screen`
    // refers to the component itself, not to a local of this function.
    r->Get("Buy").Require<Button>().on_click().AddListener(&screen,
                                                           [&screen, i] { screen.Buy(i); });
  }

  // The last row takes a friend's invitation code: typing (IME included) goes to the field.
  Node* r = &AddImage(list.content, "CodeRow", "row", {0, 0}, {800, 150})->node();
  Node* box = &AddImage(r, "Code", "panel_inset", {-110, 0}, {520, 96})->node();
  auto* field = box->AddComponent<InputField>();
  field->set_character_limit(12);
  // Typed text and hint share one 480-wide area with left alignment, 20 units in from each side of
  // the 520-wide box, so the hint stands where the typing will begin.
  Text* typed = AddLabel(box, "Text", "", {0, 0}, {480, 90}, kRowTitle);
  Text* hint =
      AddLabel(box, "Placeholder", "输入邀请码 Invite code", {0, 0}, {480, 90},
               {.size = 36, .color = theme::kTextMuted, .alignment = Alignment::kMiddleLeft});
  field->set_text_component(typed);
  field->set_placeholder(&hint->node());
  Button* send = AddButton(r, "Send", "button_blue", "兑换", {290, 0}, {190, 104}, kRowButton);
  send->on_click().AddListener(&screen, [&screen, field] {
    // The code goes nowhere but the status line: an empty field asks for one, and "AB12" shows
    // "Code AB12 已发送".
    screen.SetStatus(field->text().empty() ? "输入邀请码 first"
                                           : "Code " + field->text() + " 已发送");
  });
}

void BuildPanel(Node* canvas, DemoScreen& screen) {
  Node* p = &ui::AddPanel(canvas, "Panel", {0, -110}, {960, 1240},
                          {.title = "Daily Shop 每日商店", .title_size = theme::kFontTitle - 8})
                 ->node();
  Button* close = AddButton(p, "Close", "button_close", "", {430, 560}, {104, 104});
  close->on_click().AddListener(&screen, [&screen] { screen.ToggleDialog(); });
  Button* video = AddButton(canvas, "Video", "button_purple", "watch a test video", {-405, 748},
                            {240, 96}, {.font_size = 32});
  video->on_click().AddListener(&screen, [&screen] { screen.WatchVideo(); });
  AddLabel(p, "Intro", "Swap gold bars for rewards. 用金条兑换好礼, 每天都有新惊喜!", {0, 470},
           {820, 100}, {.size = 36, .color = theme::kTextDark});
  BuildList(p, screen);
  screen.status = AddLabel(p, "Status", "Tap 立即前往 to start", {0, -400}, {860, 60},
                           {.size = 38, .color = theme::kRibbonDark, .bold = true});
  Button* go = AddButton(p, "Go", "button_yellow", "立即前往", {0, -520}, {560, 150},
                         {.font_size = theme::kFontButton + 6});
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
  Node* energy = ui::AddGroup(canvas, "Energy", {0, 640}, {760, 70});
  AddImage(energy, "Back", "bar_bg", {0, 0}, {680, 56});
  Image* fill = AddImage(energy, "Fill", "bar_fill", {0, 0}, {672, 48});
  fill->set_fill_method(Image::FillMethod::kHorizontal);
  // The low end of the swing: the bar takes 2.5 seconds from 0.15 to full and as long back,
  // without end.
  fill->set_fill_amount(0.15f);
  world.tweens().Fill(fill, 1.f, 2.5).SetEase(Ease::kInOutSine).SetLoops(-1, LoopType::kYoyo);
  AddImage(energy, "Heart", "heart", {-350, 4}, {112, 112});
  AddLabel(energy, "Label", "體力已滿  Energy full", {20, 0}, {600, 56},
           Lettering(34, {0.2f, 0.1f, 0.3f, 0.6f}));
  // A radial timer: the sand clock inside a ring that empties.
  Node* timer = ui::AddGroup(canvas, "Timer", {430, 640}, {120, 120});
  AddImage(timer, "Back", "circle", {0, 0}, {120, 120}, {0.1f, 0.05f, 0.3f, 0.5f});
  Image* ring = AddImage(timer, "Ring", "circle", {0, 0}, {112, 112}, theme::kGold);
  ring->set_fill_method(Image::FillMethod::kRadial360);
  ring->set_fill_origin(Image::FillOrigin::kTop);
  ring->set_fill_amount(1);
  world.tweens().Fill(ring, 0.f, 6).SetEase(Ease::kLinear).SetLoops(-1);
  // Covers the middle of the 112-wide ring with an 88-wide disc, leaving a visible band of 12
  // units, so it has to be added after the ring.
  AddImage(timer, "Inner", "circle", {0, 0}, {88, 88}, Color::Rgba(60, 50, 140));
  AddImage(timer, "Clock", "sandclock", {0, 0}, {56, 80});
}

void BuildBoosts(Node* canvas) {
  const char* boosts[] = {"boost_Bomb", "boost_ExtraMoves", "boost_Stripes", "boost_ExtraTime",
                          "boost_FreeMove"};
  Node* row = ui::AddGroup(canvas, "Boosts", {0, -850}, {1000, 150});
  // The bound 5 is written out and must follow the length of `boosts`. Icons stand at -380, -190,
  // 0, 190 and 380, centred on the row; a sixth would need a new start and a wider group.
  for (int i = 0; i < 5; ++i) {
    Node* b = &AddImage(row, boosts[i], boosts[i], {-380.f + i * 190.f, 0}, {140, 140})->node();
    Node* badge = &AddImage(b, "Count", "circle", {48, -44}, {52, 52}, theme::kRedBottom)->node();
    AddLabel(badge, "N", std::to_string(i + 1), {0, 1}, {52, 52}, {.size = 30, .bold = true});
  }
}

void BuildDialog(World& world, DemoScreen& screen) {
  Node* root = ui::CanvasRoot("QuitDialog", DrawLayer::kOverScreen);
  ui::AddDim(root);
  // ToggleDialog looks this node up by the name "Box" to play the opening; under another name the
  // dialog would open without it.
  Node* b = &ui::AddPanel(root, "Box", {0, 40}, {820, 640},
                          {.title = "Leave? 要离开吗?",
                           .ribbon_width = 560,
                           .ribbon_height = 130,
                           .title_size = theme::kFontTitle - 10})
                 ->node();
  AddImage(b, "Heart", "heart", {0, 120}, {150, 150});
  AddLabel(b, "Body", "Your lives refill while you are away.\n體力已滿 when you come back!",
           {0, -40}, {720, 130}, {.size = 38, .color = theme::kTextDark});
  const ui::ButtonStyle button = {.font_size = theme::kFontButton - 6};
  Button* stay =
      AddButton(b, "Stay", "button_green", "Stay 留下", {-180, -200}, {320, 130}, button);
  stay->on_click().AddListener(&screen, [&screen] { screen.ToggleDialog(); });
  Button* leave = AddButton(b, "Leave", "button_red", "Quit 退出", {180, -200}, {320, 130}, button);
  leave->on_click().AddUnboundListener([&world] { world.Quit(0); });
  root->SetActive(false);
  screen.dialog = root;
}

}  // namespace

void BuildDemoScene(World& world) {
  InstallGeneratedArt();
  InstallSpriteSizes(world);
  Music(world).Play("music_map");
  Node* canvas = ui::CanvasRoot("DemoCanvas");
  auto* screen = canvas->AddComponent<DemoScreen>();
  AddImage(canvas, "Background", "background", {0, 0}, {1080, 1920});
  Image* rays = AddImage(canvas, "Rays", "rays", {0, 620}, {1300, 1300}, {1, 1, 1, 0.35f});
  // One full turn in 24 seconds, 15 degrees a second; linear easing keeps the speed even, with no
  // slowing at the end of a turn.
  world.tweens().Rotate(&rays->node(), -360, 24).SetEase(Ease::kLinear).SetLoops(-1);
  BuildTopBar(canvas, *screen);
  AddLabel(canvas, "Title", "Tile Bloom", {0, 748}, {1000, 140},
           Lettering(theme::kFontHuge + 20, {0.25f, 0.1f, 0.45f, 0.7f}));
  BuildEnergy(canvas, world);
  BuildPanel(canvas, *screen);
  BuildBoosts(canvas);
  // The way into the game: its level map.
  Button* play =
      AddButton(canvas, "Play", "button_green", "Play", {400, 748}, {220, 110}, {.font_size = 48});
  play->on_click().AddListener(screen, [&world] {
    // Without a scene registered as "game" the press does nothing, so the demo can also run alone.
    if (world.scenes().Has("game")) world.scenes().Load("game");
  });
  BuildDialog(world, *screen);
}

}  // namespace tb
