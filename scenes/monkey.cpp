/*
 * Plays the game at random and reports what goes wrong. The script verb builds one Monkey on its
 * first call, then ticks it once a call until it passes or fails. MakeMonkeyGame gives that Monkey
 * its hooks and weighted actions: swaps on the board in any run, and server faults, the counter
 * check and the code-9 verdict only when an admin connection is given. The Fault action and
 * Code9Verdict share one Faults object, so the verdict can tell a code 9 that was asked for from
 * one that was not. CheckCounters keeps its own clock state from one check to the next.
 */
#include "scenes/monkey.h"

#include <rapidjson/document.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

#include "data/user_data.h"
#include "engine/input_event.h"
#include "engine/log.h"
#include "engine/mono_singleton.h"
#include "engine/node.h"
#include "engine/number_text.h"
#include "engine/script.h"
#include "engine/ui_driver.h"
#include "engine/world.h"
#include "kit/board/board.h"
#include "kit/level/level_controller.h"
#include "kit/view/board_view.h"
#include "net/messages.h"
#include "net/retry_panel.h"
#include "net/server_link_host.h"
#include "net/timeout_timer.h"
#include "scenes/dev_server_admin.h"

namespace tb {

namespace {

// How long the code-9 panel may take to show once the game has met code 9.
constexpr double kQuitPanelSeconds = 2;

// Written by Fault, which sets code9_asked, and by Code9Verdict, which sets code9_met; start and
// seconds stay as MakeMonkeyGame gave them.
struct Faults {
  double start = 0;
  double seconds = 0;
  bool code9_asked = false;
  // Empty until Code9Verdict first sees code 9 without a panel; the wait of kQuitPanelSeconds
  // counts from it.
  std::optional<double> code9_met;
};

// Every request the hub sends is guarded by a timer until its answer, its failure or its
// time-out; a timer still timing is a request the player waits for.
bool RequestOut(World& world) {
  for (const TimeoutTimer* timer : world.FindComponents<TimeoutTimer>())
    if (timer->TimingCoroutine.running()) return true;
  return false;
}

// Queues a whole press, move and release at once. One event object is reused, so the release keeps
// the position the move set.
void Drag(World& world, Vec2 from, Vec2 to) {
  InputEvent event;
  event.position = from;
  event.type = InputEvent::Type::kPointerDown;
  world.QueueInput(event);
  event.position = to;
  event.type = InputEvent::Type::kPointerMove;
  world.QueueInput(event);
  event.type = InputEvent::Type::kPointerUp;
  world.QueueInput(event);
}

std::string CellText(board::Point p) {
  return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// A player's swap on the board: a legal one more often than not, else any two neighbours.
std::optional<std::string> Swap(World& world, MonkeyRandom& random) {
  BoardView* view = world.FindComponent<BoardView>();
  LevelController* controller = world.FindComponent<LevelController>();
  // Nothing has been queued yet at this point, so returning no action leaves the game untouched.
  if (!view || !controller || !view->ready() || !controller->board()) return std::nullopt;
  const board::Board& b = *controller->board();
  // Each cell is paired only with its right and lower neighbour, so a pair is listed once: a board
  // 3 wide and 2 high gives 4 sideways and 3 downward moves, 7 in all.
  std::vector<board::Move> moves;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      for (const board::Point to : {board::Point{x + 1, y}, board::Point{x, y + 1}})
        if (to.x < b.width() && to.y < b.height()) moves.push_back({{x, y}, to});
  // A board with a single cell has no neighbours, and there would be nothing to draw from below.
  if (moves.empty()) return std::nullopt;
  std::vector<board::Move> legal;
  for (const board::Move& m : moves)
    if (b.IsLegal(m)) legal.push_back(m);
  // The other pool holds the legal moves too, so legal swaps come up more often than 0.6: with 2
  // legal moves out of 7 the share is 0.6 + 0.4 * 2/7, about 0.71. With no legal move, no chance
  // is drawn.
  const std::vector<board::Move>& pool = !legal.empty() && random.Chance(0.6) ? legal : moves;
  const board::Move move = pool[random.Below(pool.size())];
  Drag(world, view->CellCentre(move.a), view->CellCentre(move.b));
  return "# swap " + CellText(move.a) + " with " + CellText(move.b);
}

// Sets one random fault for one random message, or code 9 for each message in the last tenth.
// Returns the line describing it, or nothing when the admin call failed, which is logged as a
// warning and is no finding.
std::optional<std::string> Fault(World& world, MonkeyRandom& random, const DevServerAdmin& admin,
                                 Faults& faults) {
  // The json text is a run of members without braces, because set() splices it in behind the path.
  struct Kind {
    const char* name;
    const char* json;
  };
  static constexpr Kind kKinds[] = {
      {"refusal", R"("kind":"code","code":0,"msg":"Refused for the monkey")"},
      {"HTTP 500", R"("kind":"status","status":500)"},
      // Far beyond the client's own time-out, so the time-out always comes first.
      {"time-out", R"("kind":"delay","delayMs":600000)"},
      {"malformed reply", R"("kind":"notJson")"},
  };
  // Kept out of kKinds so that the random draw below can never end the session early.
  static constexpr Kind kCode9 = {"code 9",
                                  R"("kind":"code","code":9,"msg":"Logged in elsewhere")"};
  const std::vector<MessageDef>& messages = Messages();
  // In a run of 600 seconds this turns true at 540 and false again once code 9 has been asked for;
  // later calls draw from kKinds again.
  const bool last_tenth =
      world.time().real_time - faults.start >= faults.seconds * 0.9 && !faults.code9_asked;
  auto set = [&](const MessageDef& message, const Kind& kind) {
    std::string error;
    // For a message with path P and the HTTP 500 kind the body is
    // {"path":"P","kind":"status","status":500}.
    const std::string body = "{\"path\":\"" + std::string(message.path) + "\"," + kind.json + "}";
    if (admin.Post("/admin/fault", body, &error)) return true;
    LogWarn("monkey: no fault set: " + error);
    return false;
  };
  if (last_tenth) {
    // Whichever message goes next ends the session: the code-9 panel must follow.
    for (const MessageDef& message : messages)
      if (!set(message, kCode9)) return std::nullopt;
    // Set only after the loop has got through the whole list; from then on Code9Verdict takes a
    // code 9 as expected.
    faults.code9_asked = true;
    return "# fault: code 9 for the next request of every message";
  }
  const MessageDef& message = messages[random.Below(messages.size())];
  const Kind& kind = kKinds[random.Below(std::size(kKinds))];
  if (!set(message, kind)) return std::nullopt;
  return "# fault: " + std::string(kind.name) + " for the next " + std::string(message.path);
}

// No value means the run goes on: either the hub has not met code 9, or the panel still has time
// to appear.
std::optional<MonkeyVerdict> Code9Verdict(World& world, Faults& faults) {
  const ServerLinkHost* hub = FindSingleton<ServerLinkHost>();
  if (!hub || !hub->ISCode_9) return std::nullopt;
  // Tested before the panel, so a code 9 nobody asked for fails the run even when the panel shows.
  if (!faults.code9_asked)
    return MonkeyVerdict{.passed = false,
                         .why = "the session ended with code 9, which the monkey did not ask for"};
  const RetryPanel* panel = RetryPanel::Instance();
  if (panel && panel->IsShown())
    return MonkeyVerdict{.passed = true,
                         .why =
                             "the session ended with the code 9 it asked for, and the code-9 "
                             "panel says so"};
  const double now = world.time().real_time;
  // Stored once and not moved by later calls. If code 9 is met at 100.0 without a panel, the calls
  // before 102.0 return nothing and the first one from then on fails the run.
  if (!faults.code9_met) faults.code9_met = now;
  if (now - *faults.code9_met < kQuitPanelSeconds) return std::nullopt;
  return MonkeyVerdict{.passed = false, .why = "the game met code 9, and no code-9 panel shows"};
}

// Accepts a text only if the whole of it is one integer: "12" and "-3" pass, while "", "1,200",
// "12 " and a number too large for 64 bits give no value.
std::optional<int64_t> Whole(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Walks the tree depth first and appends each mismatch to out, separated by "; ", so one pass
// reports several labels at once.
void CompareUnder(const Node& node, const PlayerFigures& record, std::string& out) {
  // Ends the walk for the whole subtree, since nodes below an inactive one are not on screen
  // either.
  if (!node.active_in_hierarchy()) return;
  const std::string& name = node.name();
  // Stays null for a node that is no counter label; such a node is only walked through to its
  // children.
  const int64_t* expected = name == "GemsNum"                             ? &record.coin
                            : name == "Golds" || name == "PlayerGoldtext" ? &record.balance
                            : name == "Lifes"                             ? &record.lives
                                                                          : nullptr;
  if (expected) {
    const std::optional<std::string> shown = TextOf(node);
    const std::optional<int64_t> value = shown ? Whole(*shown) : std::nullopt;
    // An empty optional differs from any number, so a label without text, or with text that Whole
    // refuses, is reported as a mismatch too.
    if (value != *expected)
      out += (out.empty() ? "" : "; ") + node.Path() + " shows \"" + shown.value_or("") +
             "\", the server's record says " + std::to_string(*expected);
  }
  for (size_t i = 0; i < node.child_count(); ++i) CompareUnder(*node.child(i), record, out);
}

// The server's clock follows the run's: lives refill by the server's clock and count down by the
// game's, and a fixed-frame run's clock goes faster or slower than the wall's.
struct ServerClock {
  // Taken together with wall_start, so both elapsed times in CheckCounters count from the same
  // moment.
  double run_start = 0;
  std::chrono::steady_clock::time_point wall_start = std::chrono::steady_clock::now();
  // The last offset the server accepted. Empty at first, which makes the first check send one even
  // when it is 0.
  std::optional<int64_t> offset;
};

// Returns an empty string both when the counters agree and when they cannot be compared yet; other
// text is a finding. The clock is set before the record is read, so the lives in the record follow
// the run's time.
std::string CheckCounters(World& world, const DevServerAdmin& admin, ServerClock& clock) {
  std::string error;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - clock.wall_start).count();
  // If the run's clock has advanced 90.4 seconds and the wall's 30.1, the offset is 60; it is
  // negative when the run is slower than the wall.
  const auto offset =
      static_cast<int64_t>(std::lround(world.time().real_time - clock.run_start - wall));
  // Whole seconds are compared, so the server is called only when the rounded offset has changed.
  if (offset != clock.offset) {
    if (!admin.Post("/admin/clock", "{\"offsetSeconds\":" + std::to_string(offset) + "}", &error))
      return "the server's clock could not be set: " + error;
    clock.offset = offset;
  }
  const std::optional<userInfo>& player = UserData::userinfo();
  if (!player || player->uid <= 0) return "";
  // A request the retry panel offers again is still out: it waits for the player, not the
  // server, and the figures are compared once it has its answer.
  if (const RetryPanel* panel = RetryPanel::Instance(); panel && panel->IsShown()) return "";
  const std::optional<std::string> body =
      admin.Get("/admin/player?uid=" + std::to_string(player->uid), &error);
  if (!body) return "the server's record could not be read: " + error;
  rapidjson::Document doc;
  doc.Parse(body->c_str(), body->size());
  PlayerFigures record;
  const std::pair<const char*, int64_t*> figures[] = {
      {"coin", &record.coin}, {"balance", &record.balance}, {"heartNum", &record.lives}};
  for (const auto& [name, target] : figures) {
    // The object test must come first: a body that does not parse leaves the document null, and
    // rapidjson allows member lookup only on an object. A fraction or a number beyond 64 bits is
    // refused as well.
    if (!doc.IsObject() || !doc.HasMember(name) || !doc[name].IsInt64())
      return "the server's record is not readable: " + *body;
    *target = doc[name].GetInt64();
  }
  return CountersAgainst(world, record);
}

// Held in the world's globals so that the verb finds the same Monkey again on each call.
struct MonkeyRun {
  std::unique_ptr<Monkey> monkey;
};

}  // namespace

std::string CountersAgainst(World& world, const PlayerFigures& record) {
  std::string out;
  for (const auto& root : world.roots()) CompareUnder(*root, record, out);
  return out;
}

// Reads the world's clock for the start of the run, so call it when play begins. The hooks hold
// their state through shared pointers, which keeps it alive and common to copies of them.
MonkeyGame MakeMonkeyGame(World& world, std::shared_ptr<const DevServerAdmin> admin,
                          double seconds) {
  MonkeyGame game;
  game.busy = RequestOut;
  // The settings menu's Quit ends the game, and with it the run.
  game.avoid = [](const Node& widget) { return widget.name() == "Quit"; };
  game.actions.push_back({.weight = 8, .act = Swap});
  if (!admin) return game;
  auto faults =
      std::make_shared<Faults>(Faults{.start = world.time().real_time, .seconds = seconds});
  auto clock = std::make_shared<ServerClock>(ServerClock{.run_start = world.time().real_time});
  game.check = [admin, clock](World& w) { return CheckCounters(w, *admin, *clock); };
  game.verdict = [faults](World& w) { return Code9Verdict(w, *faults); };
  game.actions.push_back({.weight = 2, .act = [admin, faults](World& w, MonkeyRandom& random) {
                            return Fault(w, random, *admin, *faults);
                          }});
  return game;
}

void RegisterMonkeyScriptVerb() {
  constexpr NumberRange kSeconds{.min = 0, .max = 86400};
  // The upper bound is 2 to the power 53; up to there a double holds each whole number exactly, so
  // the cast to uint64_t below loses nothing.
  constexpr NumberRange kSeed{.min = 0, .max = 9007199254740992.0, .whole = true};
  ScriptVerb verb;
  // The verb's own name is args[0] and is not counted: 2 to 4 arguments make an args size of 3 to
  // 5.
  verb.min_args = 2;
  verb.max_args = 4;
  verb.check = [=](const std::vector<std::string>& args) -> std::string {
    std::string why;
    if (!ParseNumber(args[1], kSeconds, &why)) return "bad seconds: " + why;
    if (!ParseNumber(args[2], kSeed, &why)) return "bad seed: " + why;
    // Size 4 means a URL without a token file.
    if (args.size() == 4) return "the admin interface needs its URL and its token file";
    return "";
  };
  // Called again for as long as it answers kWait; only the first call builds the Monkey.
  verb.run = [=](World& world, const std::vector<std::string>& args, double, std::string& failure) {
    MonkeyRun& run = world.Global<MonkeyRun>();
    if (!run.monkey) {
      MonkeyOptions options;
      // Dereferenced untested, because verb.check has to have accepted the same text with the same
      // range before.
      options.seconds = *ParseNumber(args[1], kSeconds, nullptr);
      options.seed = static_cast<uint64_t>(*ParseNumber(args[2], kSeed, nullptr));
      std::shared_ptr<const DevServerAdmin> admin;
      // With the short form admin stays null and MakeMonkeyGame leaves out faults, counter check
      // and verdict. The browser build's constructor throws here, before run.monkey is set.
      if (args.size() == 5) admin = std::make_shared<DevServerAdmin>(args[3], args[4]);
      run.monkey = std::make_unique<Monkey>(options, MakeMonkeyGame(world, admin, options.seconds));
      LogInfo("monkey: seed " + args[2] + ", " + args[1] + " s" +
              (admin ? ", faults and counters through " + args[3] : ", no server admin"));
    }
    switch (run.monkey->Tick(world)) {
      case Monkey::Status::kRunning:
        return ScriptVerb::Outcome::kWait;
      case Monkey::Status::kPassed:
        LogInfo(run.monkey->report());
        return ScriptVerb::Outcome::kDone;
      case Monkey::Status::kFailed:
        break;
    }
    // One line each: the log escapes line breaks inside a line.
    std::istringstream report(run.monkey->report());
    for (std::string line; std::getline(report, line);) LogError(line);
    failure = "the monkey has a finding (above)";
    return ScriptVerb::Outcome::kFail;
  };
  ScriptRunner::RegisterVerb("monkey", std::move(verb));
}

}  // namespace tb
