#include "engine/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/harness/world_fixture.h"

namespace tb {
namespace {

// Frames of a quarter second add up exactly, so timing checks can sit on exact instants.
constexpr double kStep = 0.25;

class TweenTest : public testing::WorldTest {
 protected:
  TweenManager& tweens() { return world_.tweens(); }
  void Run(double seconds) { Advance(seconds, kStep); }

  Node* node_ = world_.CreateNode("Target");
  std::vector<std::string> log_;
};

TEST_F(TweenTest, EveryKindReachesItsEndValueExactly) {
  Node* parent = world_.CreateNode("Parent");
  parent->set_local_position({100, 0, 0});
  Node* child = parent->AddChild("Child");
  auto* image = child->AddComponent<Image>();
  float value = 0;

  tweens().MoveLocal(node_, {0.1f, -0.7f, 3}, 1);
  tweens().MoveWorld(child, {10, 20, 0}, 1);
  tweens().Scale(node_, 0.3f, 1);
  tweens().ColorTo(image, {0.2f, 0.4f, 0.6f, 0.8f}, 1);
  tweens().Fill(image, 0.35f, 1);
  tweens().ValueUnbound(5, -1.5f, 1, [&](float v) { value = v; });
  Run(1);

  EXPECT_EQ(node_->local_position(), (Vec3{0.1f, -0.7f, 3}));
  EXPECT_NEAR(child->world_position().x, 10, 1e-4);
  EXPECT_NEAR(child->world_position().y, 20, 1e-4);
  EXPECT_EQ(node_->local_scale(), (Vec3{0.3f, 0.3f, 0.3f}));
  EXPECT_EQ(image->color(), (Color{0.2f, 0.4f, 0.6f, 0.8f}));
  EXPECT_EQ(image->fill_amount(), 0.35f);
  EXPECT_EQ(value, -1.5f);
  Frame();
  EXPECT_EQ(tweens().size(), 0u);
}

TEST_F(TweenTest, EasingsAtTheirMidpoint) {
  struct Case {
    const char* name;
    Ease ease;
    bool set;  // false: the default easing
    float at_half;
  } cases[] = {
      {"default is out-quad", Ease::kLinear, false, 0.75f},
      {"linear", Ease::kLinear, true, 0.5f},
      {"in-quad", Ease::kInQuad, true, 0.25f},
      {"out-quad", Ease::kOutQuad, true, 0.75f},
      {"in-out-quad", Ease::kInOutQuad, true, 0.5f},
      {"in-cubic", Ease::kInCubic, true, 0.125f},
      {"out-cubic", Ease::kOutCubic, true, 0.875f},
      {"in-out-sine", Ease::kInOutSine, true, 0.5f},
      {"out-back overshoots", Ease::kOutBack, true, 1.0876975f},
      {"out-bounce", Ease::kOutBounce, true, 0.765625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float value = -1;
    Tween t = tweens().ValueUnbound(0, 100, 1, [&](float v) { value = v; });
    if (c.set) t.SetEase(c.ease);
    Run(0.5);
    EXPECT_NEAR(value, 100 * c.at_half, 1e-3);
    Run(0.5);
    EXPECT_EQ(value, 100);
  }
  // In-out curves are not symmetric by accident: a quarter of the way in.
  EXPECT_NEAR(Evaluate(Ease::kInOutQuad, 0.25f), 0.125f, 1e-6);
  EXPECT_NEAR(Evaluate(Ease::kInOutSine, 0.25f), 0.1464466f, 1e-6);
  EXPECT_NEAR(Evaluate(Ease::kOutBounce, 0.2f), 0.3025f, 1e-6);
}

// Every curve over its whole course, both halves of the in-out ones and every arc of the bounce,
// from the curves' textbook formulas; outside 0..1 each holds its end.
TEST(Easing, EachCurveByATableOfValues) {
  constexpr float kAt[] = {0.f, 0.2f, 0.4f, 0.6f, 0.8f, 0.95f, 1.f};
  struct Case {
    Ease ease;
    float values[std::size(kAt)];
  };
  const Case cases[] = {
      {Ease::kLinear, {0.f, 0.2f, 0.4f, 0.6f, 0.8f, 0.95f, 1.f}},
      {Ease::kInQuad, {0.f, 0.04f, 0.16f, 0.36f, 0.64f, 0.9025f, 1.f}},
      {Ease::kOutQuad, {0.f, 0.36f, 0.64f, 0.84f, 0.96f, 0.9975f, 1.f}},
      {Ease::kInOutQuad, {0.f, 0.08f, 0.32f, 0.68f, 0.92f, 0.995f, 1.f}},
      {Ease::kInCubic, {0.f, 0.008f, 0.064f, 0.216f, 0.512f, 0.857375f, 1.f}},
      {Ease::kOutCubic, {0.f, 0.488f, 0.784f, 0.936f, 0.992f, 0.999875f, 1.f}},
      {Ease::kInOutCubic, {0.f, 0.032f, 0.256f, 0.744f, 0.968f, 0.9995f, 1.f}},
      {Ease::kInSine, {0.f, 0.04894348f, 0.190983f, 0.4122147f, 0.690983f, 0.9215409f, 1.f}},
      {Ease::kOutSine, {0.f, 0.309017f, 0.5877853f, 0.809017f, 0.9510565f, 0.9969173f, 1.f}},
      {Ease::kInOutSine, {0.f, 0.0954915f, 0.3454915f, 0.6545085f, 0.9045085f, 0.9938442f, 1.f}},
      {Ease::kOutBack, {0.f, 0.7058022f, 1.029028f, 1.099352f, 1.046451f, 1.003916f, 1.f}},
      {Ease::kOutBounce, {0.f, 0.3025f, 0.91f, 0.7725f, 0.94f, 0.9845312f, 1.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    for (size_t i = 0; i < std::size(kAt); ++i)
      EXPECT_NEAR(Evaluate(c.ease, kAt[i]), c.values[i], 1e-5) << "at " << kAt[i];
    EXPECT_NEAR(Evaluate(c.ease, -0.5f), 0.f, 1e-5);
    EXPECT_NEAR(Evaluate(c.ease, 1.5f), 1.f, 1e-5);
  }
}

TEST_F(TweenTest, RotationTakesTheWholeWay) {
  struct Case {
    const char* name;
    float start, target;
    Ease ease;
    std::vector<float> every_half_second;  // angle after 0.5 s, 1 s, ...
  } cases[] = {
      {"0 to 720 turns twice", 0, 720, Ease::kLinear, {180, 360, 540, 720}},
      {"no shortcut from 350 to 10", 350, 10, Ease::kLinear, {265, 180, 95, 10}},
      // The wheel's spin: id 1 ends six turns back, easing out.
      {"wheel to -2160", 0, -2160, Ease::kOutQuad, {-945, -1620, -2025, -2160}},
      // A wheel stopped at -2160 reads 0 again: the next spin still takes 5.1 turns.
      {"wheel from a stop", -2160, -1836, Ease::kLinear, {-459, -918, -1377, -1836}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    node_->set_local_rotation(c.start);
    tweens().Rotate(node_, c.target, 2).SetEase(c.ease);
    for (float expected : c.every_half_second) {
      Run(0.5);
      EXPECT_NEAR(node_->local_rotation(), expected, 1e-2);
    }
  }
}

TEST_F(TweenTest, CountsFromTheFrameItWasMadeIn) {
  struct Starter : Component {
    std::function<void()> on_first_update;
    void OnUpdate() override {
      if (on_first_update) std::exchange(on_first_update, nullptr)();
    }
  };
  Frame(kStep);
  // Made during a frame's updates: that frame shows the start, one second later the end.
  auto* starter = node_->AddComponent<Starter>();
  starter->on_first_update = [&] {
    tweens().MoveLocalX(node_, 100, 1).SetEase(Ease::kLinear).OnComplete([&] {
      log_.push_back("done");
    });
  };
  Frame(kStep);
  EXPECT_EQ(node_->local_position().x, 0);
  Run(0.75);
  EXPECT_NEAR(node_->local_position().x, 75, 1e-4);
  EXPECT_TRUE(log_.empty());
  Run(0.25);
  EXPECT_EQ(node_->local_position().x, 100);
  EXPECT_EQ(log_, std::vector<std::string>{"done"});
}

TEST_F(TweenTest, StartValuesAreReadWhenTheDelayEnds) {
  node_->set_local_position({5, 5, 0});
  tweens().MoveLocalY(node_, 100, 1).SetDelay(0.5).SetEase(Ease::kLinear);
  tweens().MoveLocalX(node_, 10, 1).SetRelative().SetEase(Ease::kLinear);
  Run(0.25);
  node_->set_local_position({node_->local_position().x, 50, 0});  // moved before the delay ended
  Run(0.25);
  EXPECT_EQ(node_->local_position().y, 50);
  Run(0.5);
  EXPECT_NEAR(node_->local_position().y, 75, 1e-4);  // halfway from 50, not from 5
  EXPECT_NEAR(node_->local_position().x, 15, 1e-4);  // the other axis ran alongside, +10
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    std::vector<float> every_half_second;  // from 0.25 s on
  } cases[] = {
      {"restart three times", 3, LoopType::kRestart, {25, 75, 25, 75, 25, 75, 100}},
      {"yoyo twice ends home", 2, LoopType::kYoyo, {25, 75, 75, 25, 0}},
      {"for ever", -1, LoopType::kYoyo, {25, 75, 75, 25, 25, 75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    node_->set_local_position({});
    Tween t = tweens().MoveLocalX(node_, 100, 1).SetEase(Ease::kLinear).SetLoops(c.loops, c.type);
    // The last check of a finite case is past its end.
    Run(0.25);
    for (float expected : c.every_half_second) {
      EXPECT_NEAR(node_->local_position().x, expected, 1e-3);
      Run(0.5);
    }
    t.Kill();
  }
}

TEST_F(TweenTest, CompletionKillAndTheTargetGoingAway) {
  auto make = [&](Node* n, const std::string& name) {
    return tweens().MoveLocalX(n, 100, 1).SetEase(Ease::kLinear).OnComplete([this, name] {
      log_.push_back(name);
    });
  };
  Node* doomed = world_.CreateNode("Doomed");
  Node* other = world_.CreateNode("Other");
  Tween finishes = make(node_, "finishes");
  Tween killed = make(world_.CreateNode("Killed"), "killed");
  Tween completed = make(world_.CreateNode("Completed"), "completed");
  Tween with_target = make(doomed, "doomed");
  auto* label = other->AddComponent<Text>();
  tweens().Fade(label, 0, 1);
  make(other, "other");

  Run(0.5);
  killed.Kill();
  completed.Kill(/*complete=*/true);
  EXPECT_EQ(log_, std::vector<std::string>{"completed"});
  EXPECT_FALSE(killed.active());
  doomed->Destroy();
  EXPECT_EQ(tweens().KillAll(other), 2);  // its move and its label's fade
  Run(1);

  EXPECT_EQ(log_, (std::vector<std::string>{"completed", "finishes"}));
  EXPECT_FALSE(with_target.active());
  EXPECT_NEAR(other->local_position().x, 50, 1e-4);  // stopped where it was
  EXPECT_NEAR(label->color().a, 0.25f, 1e-4);        // out-quad halfway: 3/4 of the fade
  EXPECT_EQ(tweens().size(), 0u);
  // Handles of ended tweens stay harmless.
  finishes.SetEase(Ease::kLinear).Kill(true);
  EXPECT_EQ(log_.size(), 2u);
}

TEST_F(TweenTest, SequenceInsertRunsOnItsOwnClock) {
  // A gold piece: out along its ray in 0.5 s, then from 0.6 + 0.05 i a 0.8 s flight home.
  const int i = 2;
  const double flight_start = 0.6 + 0.05 * i;  // 0.7
  int reward_flag = 1;
  Sequence piece = tweens().NewUnboundSequence();
  piece.Append(tweens().MoveLocal(node_, {200, 0, 0}, 0.5).SetEase(Ease::kLinear))
      .Insert(flight_start, tweens().MoveWorld(node_, {200, 800, 0}, 0.8).SetEase(Ease::kLinear))
      .OnComplete([&] { reward_flag = -1; });
  EXPECT_NEAR(piece.duration(), 1.5, 1e-9);

  struct Check {
    double at;
    Vec3 expected;
  } checks[] = {
      {0.25, {100, 0, 0}},  {0.5, {200, 0, 0}},   {0.65, {200, 0, 0}},  // the flight starts at 0.7
      {1.1, {200, 400, 0}}, {1.5, {200, 800, 0}},
  };
  double now = 0;
  for (const Check& c : checks) {
    SCOPED_TRACE(c.at);
    Advance(c.at - now, 0.05);
    now = c.at;
    const Vec3 p = node_->world_position();
    EXPECT_NEAR(p.x, c.expected.x, 1e-2);
    EXPECT_NEAR(p.y, c.expected.y, 1e-2);
  }
  EXPECT_EQ(reward_flag, -1);
}

TEST_F(TweenTest, SequenceIntervalsCallbacksAndOrder) {
  Sequence s = tweens().NewUnboundSequence();
  s.AppendCallback([&] { log_.push_back("start"); })
      .Append(tweens().MoveLocalX(node_, 10, 1).OnComplete([&] { log_.push_back("moved"); }))
      .AppendInterval(0.5)
      .AppendCallback([&] { log_.push_back("after gap"); })
      .Join(tweens().Scale(node_, 2, 0.5))
      .InsertCallback(0.25, [&] { log_.push_back("quarter"); })
      .OnComplete([&] { log_.push_back("end"); });
  EXPECT_NEAR(s.duration(), 2.0, 1e-9);

  Run(0.25);
  EXPECT_EQ(log_, (std::vector<std::string>{"start", "quarter"}));
  Run(1.0);
  EXPECT_EQ(log_, (std::vector<std::string>{"start", "quarter", "moved"}));
  Run(0.25);
  EXPECT_EQ(log_, (std::vector<std::string>{"start", "quarter", "moved", "after gap"}));
  EXPECT_EQ(node_->local_scale().x, 1);  // joined at 1.5: starts now
  Run(0.5);
  EXPECT_EQ(node_->local_scale().x, 2);
  EXPECT_EQ(log_.back(), "end");
  EXPECT_FALSE(s.active());
}

TEST_F(TweenTest, SequenceKillWithCompletionRunsEverythingOnce) {
  int calls = 0;
  Sequence s = tweens().NewUnboundSequence();
  s.Append(tweens().MoveLocalX(node_, 10, 1))
      .AppendCallback([&] { ++calls; })
      .Append(tweens().MoveLocalY(node_, 20, 1))
      .OnComplete([&] { ++calls; });
  Run(0.5);
  s.Kill(/*complete=*/true);
  EXPECT_EQ(node_->local_position(), (Vec3{10, 20, 0}));
  EXPECT_EQ(calls, 2);
  Run(3);
  EXPECT_EQ(calls, 2);
}

TEST_F(TweenTest, SequenceEndsSilentlyWhenATargetIsGone) {
  Node* piece = world_.CreateNode("GoldPiece");
  int reward_flag = 1;
  Sequence s = tweens().NewUnboundSequence();
  s.Append(tweens().MoveLocal(piece, {0, 200, 0}, 0.5))
      .Insert(0.6, tweens().MoveLocal(node_, {0, 100, 0}, 0.8))
      .OnComplete([&] { reward_flag = -1; });
  Run(0.25);
  piece->Destroy();  // the scene goes away mid-flight
  Run(2);
  EXPECT_EQ(reward_flag, 1);
  EXPECT_FALSE(s.active());
  EXPECT_EQ(node_->local_position().y, 0);  // the later part never ran
}

TEST_F(TweenTest, RealTimeTweensRunWhileGameTimeIsFrozen) {
  Node* paused = world_.CreateNode("Paused");
  int done = 0;
  tweens().MoveLocalX(node_, 100, 1).SetUpdate(true).SetEase(Ease::kLinear).OnComplete([&] {
    ++done;
  });
  tweens().MoveLocalX(paused, 100, 1).SetEase(Ease::kLinear);
  Sequence real_sequence = tweens().NewUnboundSequence().SetUpdate(true);
  real_sequence.AppendInterval(0.5).AppendCallback([&] { ++done; });
  world_.set_time_scale(0);

  Run(0.5);
  EXPECT_NEAR(node_->local_position().x, 50, 1e-4);
  EXPECT_EQ(paused->local_position().x, 0);
  Run(0.5);
  EXPECT_EQ(node_->local_position().x, 100);
  EXPECT_EQ(done, 2);

  world_.set_time_scale(2);  // game time picks up where it froze, twice as fast
  Advance(0.25, kStep / 2);  // frames short enough to count all of their scaled time
  EXPECT_NEAR(paused->local_position().x, 50, 1e-4);
}

TEST_F(TweenTest, CallbacksMayChangeTweensDuringAPass) {
  Node* second = world_.CreateNode("Second");
  Tween later;
  // Runs first in the pass: kills a tween that has not been stepped yet in this pass, and
  // starts a new one, which begins counting from this frame.
  tweens().ValueUnbound(0, 1, 0.5, [](float) {}).OnComplete([&] {
    later.Kill();
    tweens().MoveLocalX(second, 100, 1).SetEase(Ease::kLinear);
    log_.push_back("first");
  });
  later = tweens().MoveLocalX(node_, 100, 0.5).OnComplete([&] { log_.push_back("later"); });
  Run(0.5);
  EXPECT_EQ(log_, std::vector<std::string>{"first"});
  EXPECT_LT(node_->local_position().x, 100);
  EXPECT_EQ(second->local_position().x, 0);
  Run(0.5);
  EXPECT_NEAR(second->local_position().x, 50, 1e-4);
}

TEST_F(TweenTest, ATickerRestartingFromItsCallbackNeverDrifts) {
  // Right to left in 3 s, then again from the right, for ever.
  std::function<void()> run = [&] {
    node_->set_local_position({450, 0, 0});
    tweens().MoveLocalX(node_, -490, 3).OnComplete(run);
  };
  run();
  Run(3);
  EXPECT_EQ(node_->local_position().x, 450);  // finished and restarted in the same frame
  Run(1.5);
  EXPECT_NEAR(node_->local_position().x, 450 - 940 * 0.75f, 1e-3);
  Run(28.5);  // eleven runs in all
  EXPECT_EQ(node_->local_position().x, 450);
  EXPECT_EQ(tweens().size(), 1u);
}

}  // namespace
}  // namespace tb
