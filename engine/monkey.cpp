/*
 * Plays a game at random, one Tick a frame, until something looks broken or the time is up. A tick
 * passes through a fixed series of gates: the game's verdict, a request still out, the settling
 * and action delays, the number check, the time limit and the count of open screens. Only a tick
 * that clears them all performs an action, drawn by weight from one seeded generator. The screen
 * and widget finders read the world afresh on each call, while timers, open screens and recent
 * actions are kept in the Monkey.
 */
#include "engine/monkey.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/input_event.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_input.h"
#include "engine/ui_driver.h"
#include "engine/world.h"

namespace tb {

namespace {

// Corners of the reference canvas (engine/input_event.h), a unit inside it.
constexpr Vec2 kCorners[] = {{-539, -959}, {539, -959}, {-539, 959}, {539, 959}};

// For a convex area, holding the four corners means holding everything between them. Points a unit
// inside keep the result clear of how an edge at exactly 540 or 960 is treated.
bool CoversCanvas(const Node& node) {
  return std::all_of(std::begin(kCorners), std::end(kCorners),
                     [&](Vec2 corner) { return node.ContainsWorldPoint(corner); });
}

// Covers in draw order within one layer; nested layers are walked as layers of their own.
void CollectCovers(Node& node, bool layer_root, std::vector<Node*>& out) {
  if (!node.active_in_hierarchy()) return;
  // The flag keeps the canvas that starts the walk from being skipped as a nested one. Without
  // this return a nested layer's covers would be listed twice, once out of draw order.
  if (!layer_root)
    if (const auto* canvas = node.GetComponent<Canvas>(); canvas && canvas->enabled()) return;
  if (CatchesTaps(node) && CoversCanvas(node)) out.push_back(&node);
  for (size_t i = 0; i < node.child_count(); ++i) CollectCovers(*node.child(i), false, out);
}

// Climbs from the node hit to the nearest usable Selectable, so a hit on a button's label counts
// as the button. A null hit gives null.
Selectable* PressedBy(Node* hit) {
  for (; hit; hit = hit->parent())
    if (auto* s = hit->GetComponent<Selectable>(); s && s->is_active_and_enabled()) return s;
  return nullptr;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

}  // namespace

std::vector<Node*> ScreensOf(World& world) {
  std::vector<Node*> covers;
  for (Canvas* canvas : CanvasesInDrawOrder(world)) CollectCovers(canvas->node(), true, covers);
  std::vector<Node*> screens;
  for (Node* cover : covers) {
    Node* parent = cover->parent();
    Node* screen = parent;
    // A dim layer straight under a layer's root lies behind whichever panel is shown after it
    // (menus share one): that panel is the screen.
    if (!parent || parent->GetComponent<Canvas>()) {
      screen = cover;
      if (parent)
        for (size_t i = static_cast<size_t>(cover->sibling_index()) + 1; i < parent->child_count();
             ++i)
          if (Node* next = parent->child(i); next->active_in_hierarchy()) screen = next;
    }
    // Several covers can lead to one screen, which must be counted once per action.
    if (std::find(screens.begin(), screens.end(), screen) == screens.end())
      screens.push_back(screen);
  }
  return screens;
}

std::vector<Node*> PressableWidgets(World& world) {
  std::vector<Node*> out;
  for (Selectable* s : world.FindComponents<Selectable>()) {
    if (!s->IsInteractable()) continue;
    Node& node = s->node();
    const Vec3 centre = node.world_position();
    // The ray must come back to this same Selectable, so a widget whose centre lies under another
    // panel or another button is left out.
    if (PressedBy(RaycastTopmost(world, {centre.x, centre.y})) == s) out.push_back(&node);
  }
  return out;
}

// The seed is read from options_, as the parameter has been moved from by then; this relies on
// options_ being declared before random_.
Monkey::Monkey(MonkeyOptions options, MonkeyGame game)
    : options_(std::move(options)), game_(std::move(game)), random_(options_.seed) {}

Monkey::Status Monkey::Tick(World& world) {
  if (status_ != Status::kRunning) return status_;
  const double now = world.time().real_time;
  if (!start_) start_ = now;
  // Asked before the busy test, so a verdict can end the run even while a request is out.
  if (game_.verdict)
    if (std::optional<MonkeyVerdict> verdict = game_.verdict(world)) {
      End(verdict->passed ? Status::kPassed : Status::kFailed, verdict->why, now);
      return status_;
    }
  if (game_.busy && game_.busy(world)) {
    // A request may change the numbers and the screen, so settling and the grace period both start
    // over after it.
    quiet_since_.reset();
    disagree_since_.reset();
    if (!busy_since_) busy_since_ = now;
    if (now - *busy_since_ >= options_.busy_limit_seconds)
      End(Status::kFailed,
          "a request has been out for " + Seconds(now - *busy_since_) +
              " s; the game's own time-out should have ended it",
          now);
    return status_;
  }
  busy_since_.reset();
  if (!quiet_since_) quiet_since_ = now;
  if (now - *quiet_since_ < options_.settle_seconds) return status_;
  if (now - last_action_ < options_.action_seconds) return status_;

  // A standing disagreement is checked again on each quiet tick, without waiting for the action
  // interval. With a grace of 5 s, one first seen at 12.0 s becomes a finding at 17.0 s unless it
  // clears.
  if (game_.check && (disagree_since_ || now - last_check_ >= options_.action_seconds)) {
    last_check_ = now;
    const std::string disagreement = game_.check(world);
    if (!disagreement.empty()) {
      // Hold still: a label may be a refresh or a coin flight behind.
      if (!disagree_since_) disagree_since_ = now;
      if (now - *disagree_since_ >= options_.check_grace_seconds)
        End(Status::kFailed,
            disagreement + " (for " + Seconds(now - *disagree_since_) + " s, no request out)", now);
      return status_;
    }
    disagree_since_.reset();
  }
  // Comes after the check, so the run cannot pass on time while a disagreement stands.
  if (now - *start_ >= options_.seconds) {
    End(Status::kPassed, "no finding in " + std::to_string(actions_) + " actions", now);
    return status_;
  }
  if (std::optional<std::string> stuck = CountScreens(world)) {
    End(Status::kFailed, *stuck, now);
    return status_;
  }
  Act(world);
  last_action_ = now;
  return status_;
}

std::optional<std::string> Monkey::CountScreens(World& world) {
  const std::vector<Node*> screens = ScreensOf(world);
  std::string stack;
  for (const Node* screen : screens) stack += (stack.empty() ? "" : " > ") + screen->Path();
  if (stack != last_stack_) LogDebug("monkey: screens " + stack);
  last_stack_ = std::move(stack);
  std::vector<OpenScreen> still_open;
  for (Node* screen : screens) {
    OpenScreen entry{.node = screen,
                     .path = screen->Path(),
                     .opened_by = history_.empty() ? "the start" : history_.back()};
    // A screen already open keeps its count and the action that opened it. One that closed drops
    // out of the list, so it starts again from zero if it reopens.
    for (const OpenScreen& was : open_)
      if (was.node.get() == screen) entry = was;
    still_open.push_back(std::move(entry));
  }
  open_ = std::move(still_open);
  // Counted before the action is made, hence the strict comparison below: with a limit of 60, the
  // count reaches 61 only after 60 actions have been tried.
  for (OpenScreen& screen : open_) ++screen.actions;
  // The topmost stuck one is named: the ones below it stay open only because it does.
  for (auto screen = open_.rbegin(); screen != open_.rend(); ++screen)
    if (screen->actions > options_.stuck_actions)
      return "the screen " + screen->path + " could not be left in " +
             std::to_string(options_.stuck_actions) +
             " actions (taps, the back key, swaps); it showed after " + screen->opened_by;
  return std::nullopt;
}

void Monkey::Act(World& world) {
  ++actions_;
  const double now = world.time().real_time;
  int total = options_.tap_weight + options_.back_weight;
  for (const MonkeyAction& action : game_.actions) total += action.weight;
  // The draw falls into consecutive ranges. With back 3, tap 16 and one game action of weight 5,
  // the total is 24: 0 to 2 is back, 3 to 18 a tap, 19 to 23 the action. The total must be above
  // zero, since Below takes a remainder by it.
  size_t pick = random_.Below(static_cast<size_t>(total));
  if (pick < static_cast<size_t>(options_.back_weight)) {
    PressBack(world);
    return Note(now, "back");
  }
  pick -= static_cast<size_t>(options_.back_weight);
  if (pick >= static_cast<size_t>(options_.tap_weight)) {
    pick -= static_cast<size_t>(options_.tap_weight);
    for (MonkeyAction& action : game_.actions) {
      if (pick < static_cast<size_t>(action.weight)) {
        // A declined action ends the loop and falls through to a tap; the other game actions are
        // not tried in its place.
        if (std::optional<std::string> done = action.act(world, random_)) return Note(now, *done);
        break;
      }
      pick -= static_cast<size_t>(action.weight);
    }
  }
  Note(now, Tap(world));
}

std::string Monkey::Tap(World& world) {
  std::vector<Node*> widgets = PressableWidgets(world);
  if (game_.avoid) std::erase_if(widgets, [&](const Node* n) { return game_.avoid(*n); });
  // Below needs a count above zero. The empty turn is still noted and counts as an action.
  if (widgets.empty()) return "# nothing to tap";
  Node* widget = widgets[random_.Below(widgets.size())];
  TapNode(world, *widget);
  return "tap " + widget->Path();
}

void Monkey::Note(double now, const std::string& action) {
  // The seventh action, made 3.5 s into the run, reads "back  # 7, 3.50 s".
  const std::string line =
      action + "  # " + std::to_string(actions_) + ", " + Seconds(now - *start_) + " s";
  LogDebug("monkey: action " + line);
  history_.push_back(line);
  while (history_.size() > options_.history) history_.pop_front();
}

void Monkey::End(Status status, const std::string& why, double now) {
  // Leaving kRunning makes each later Tick return at once, so the first ending stands.
  status_ = status;
  report_ = std::string(status == Status::kPassed ? "monkey: passed" : "monkey: FINDING") +
            " after " + Seconds(now - start_.value_or(now)) + " s, seed " +
            std::to_string(options_.seed) + ": " + why;
  if (status == Status::kFailed) {
    report_ += "\nthe last " + std::to_string(history_.size()) + " of " + std::to_string(actions_) +
               " actions:";
    for (const std::string& line : history_) report_ += "\n" + line;
  }
}

}  // namespace tb
