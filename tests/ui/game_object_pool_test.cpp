/*
 * Pins down how the pool hands out, takes back and forgets copies of a template. CreateObject
 * looks under a string key for a free object, meaning one not active in the hierarchy, and copies
 * the template when it finds none; CollectObject detaches and hides an object at once or after a
 * delay. PoolTest builds a hidden template row and an empty list, and Show replays the refill that
 * the list tests build on. Destroyed nodes go only at the end of the frame, so tests that destroy
 * something run a Frame before checking what is left.
 */
#include "ui/game_object_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"
#include "tests/harness/world_fixture.h"

namespace tb::testing {
namespace {

// What the rows' reset hooks did, in order.
struct ResetLog {
  std::vector<std::string> lines;
};

// A row's content: the record it shows; cleared by the pool's reset.
class RowContent : public Component, public IResetable {
 public:
  explicit RowContent(std::string tag = "row") : tag_(std::move(tag)) {}
  void ResetGameObject() override {
    // The log is a global of the world, so each test, having its own world, starts with an empty
    // one.
    World::Current().Global<ResetLog>().lines.push_back(tag_);
    content.clear();
  }
  std::string content;

 private:
  std::string tag_;
};

// Overwrites its fields itself: the pool leaves it alone.
class PlainPart : public Component {
 public:
  // No reset hook touches this, so a value written before a row is taken back must still be there
  // when the row is reused.
  int touched = 0;
};

class PoolTest : public WorldTest {
 protected:
  PoolTest() {
    SetLogToStderr(false);
    holder_ = world_.CreateNode("Templates");
    holder_->SetActive(false);  // the template itself is never seen
    row_ = holder_->AddChild("Row");
    // Position and scale differ from the defaults, so the placement tests can tell a value the
    // pool wrote from one copied off the template.
    row_->set_local_position({5, 7, 0});
    row_->set_local_scale({2, 2, 1});
    // Two resetable parts with a plain one between them, and a third on the child, let the reset
    // test check the order as well as which parts are asked.
    row_->AddComponent<RowContent>("first");
    row_->AddComponent<PlainPart>();
    row_->AddComponent<RowContent>("second");
    row_->AddChild("Label")->AddComponent<RowContent>("child");
    list_ = world_.CreateNode("List");
    pool_ = GameObjectPool::Instance();
  }

  // The list screens' refill: every row back to the pool, last child first, then one row per
  // record.
  std::vector<Node*> Show(int records, const std::string& key = "InformationCase") {
    // Taking a row back with delay 0 removes it from the list at once, so counting down keeps the
    // remaining indexes valid; counting up would skip every other row.
    for (int i = static_cast<int>(list_->child_count()) - 1; i >= 0; --i)
      pool_->CollectObject(list_->child(i), 0);
    std::vector<Node*> rows;
    for (int i = 0; i < records; ++i) {
      Node* row = pool_->CreateObject(key, *row_, list_, CoordinateSys::Local);
      // Filled in after CreateObject, because the reset inside that call clears the content.
      row->GetComponent<RowContent>()->content = "record " + std::to_string(i);
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<std::string>& Resets() { return world_.Global<ResetLog>().lines; }

  Node* holder_ = nullptr;
  Node* row_ = nullptr;
  Node* list_ = nullptr;
  GameObjectPool* pool_ = nullptr;
};

// The fixture's constructor has already called Instance, which made the node. The second call here
// must find it again, and the count over the roots shows that no twin was added.
TEST_F(PoolTest, IsMadeOnSingletonOfNodeWhenTheSceneHasNone) {
  Node* made = world_.Find("Singleton of GameObjectPool");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetComponent<GameObjectPool>(), pool_);
  EXPECT_EQ(GameObjectPool::Instance(), pool_);
  int singletons = 0;
  for (const auto& root : world_.roots()) singletons += root->name() == made->name();
  EXPECT_EQ(singletons, 1);
}

// Builds a world of its own, since the PoolTest fixture would already have made a singleton before
// the test body could place one.
TEST(PoolSingleton, OneInTheSceneIsUsedAndNoneIsMade) {
  ManualClock clock;
  World world(clock);
  GameObjectPool* placed = world.CreateNode("UI")->AddComponent<GameObjectPool>();
  EXPECT_EQ(GameObjectPool::Instance(), placed);
  EXPECT_EQ(world.Find("Singleton of GameObjectPool"), nullptr);
}

// Every refill frees five rows and asks for five, so nothing needs copying. Comparing node
// pointers proves that the same rows return in the same order.
TEST_F(PoolTest, ListShownManyTimesMakesItsRowsOnlyOnce) {
  const std::vector<Node*> first = Show(5);
  for (int showing = 0; showing < 3; ++showing) {
    Frame();
    const std::vector<Node*> again = Show(5);
    EXPECT_EQ(again, first) << "showing " << showing;
  }
  EXPECT_EQ(pool_->ObjectsOf("InformationCase"), first);
  ASSERT_EQ(list_->child_count(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(list_->child(i), first[i]);
    EXPECT_TRUE(first[i]->active_in_hierarchy());
    EXPECT_EQ(first[i]->GetComponent<RowContent>()->content, "record " + std::to_string(i));
  }
}

// All five rows are free when three are asked for. The pool picks them in the order they were
// made, so rows 0 to 2 return while 3 and 4 stay detached but still known to the pool.
TEST_F(PoolTest, FewerRecordsReuseTheFirstRowsAndTheRestWaitHiddenAtTheTop) {
  const std::vector<Node*> five = Show(5);
  const std::vector<Node*> three = Show(3);
  EXPECT_EQ(three, std::vector<Node*>(five.begin(), five.begin() + 3));
  for (Node* spare : {five[3], five[4]}) {
    EXPECT_EQ(spare->parent(), nullptr);
    EXPECT_FALSE(spare->active_self());
  }
  EXPECT_EQ(pool_->ObjectsOf("InformationCase").size(), 5u);
}

// Each copy must become active although its template sits under a hidden holder. A copy left
// inactive would count as free, and the next call would hand out the same row again.
TEST_F(PoolTest, AHiddenTemplateGivesShownRowsEachItsOwn) {
  const std::vector<Node*> rows = Show(3);
  EXPECT_NE(rows[0], rows[1]);
  EXPECT_NE(rows[1], rows[2]);
  for (Node* row : rows) {
    EXPECT_TRUE(row->active_in_hierarchy());
    EXPECT_EQ(row->parent(), list_);
    EXPECT_NE(row->Find("Label"), nullptr);
  }
  EXPECT_EQ(row_->parent(), holder_) << "the template stays where it was";
}

// The row's own active flag is still on here. It is free only because its container is hidden, so
// the pool has to judge by the whole hierarchy.
TEST_F(PoolTest, AShownRowUnderAHiddenContainerIsFreeAndMovesToTheNewParent) {
  Node* row = pool_->CreateObject("k", *row_, list_, CoordinateSys::Local);
  list_->SetActive(false);
  Node* other = world_.CreateNode("Other");
  EXPECT_EQ(pool_->CreateObject("k", *row_, other, CoordinateSys::Local), row);
  EXPECT_EQ(row->parent(), other);
  EXPECT_TRUE(row->active_in_hierarchy());
}

// The first object is free when the second key is asked for, so only the differing key keeps it
// from being handed out.
TEST_F(PoolTest, KeysKeepTheirObjectsApart) {
  Node* a = pool_->CreateObject("dailytaskEntry", *row_);
  pool_->CollectObject(a, 0);
  Node* b = pool_->CreateObject("levelrewardEntry", *row_);
  EXPECT_NE(a, b);
  EXPECT_EQ(pool_->CreateObject("dailytaskEntry", *row_), a);
  EXPECT_EQ(pool_->ObjectsOf("dailytaskEntry"), std::vector<Node*>{a});
  EXPECT_EQ(pool_->ObjectsOf("levelrewardEntry"), std::vector<Node*>{b});
}

// The child's part never appears in the log: only parts on the row's own node are reset.
TEST_F(PoolTest, ResetAsksTheRowsOwnResetablesInTheirOrderForNewAndReusedRows) {
  Node* row = pool_->CreateObject("k", *row_);
  EXPECT_EQ(Resets(), (std::vector<std::string>{"first", "second"}));
  row->GetComponent<RowContent>()->content = "stale";
  row->GetComponent<PlainPart>()->touched = 3;
  pool_->CollectObject(row, 0);
  Resets().clear();
  ASSERT_EQ(pool_->CreateObject("k", *row_), row);
  EXPECT_EQ(Resets(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(row->GetComponent<RowContent>()->content, "");
  EXPECT_EQ(row->GetComponent<PlainPart>()->touched, 3);
}

TEST_F(PoolTest, TakingBackAtOnceHandsTheSameObjectOutAgainInTheSameCall) {
  Node* row = pool_->CreateObject("k", *row_, list_, CoordinateSys::Local);
  pool_->CollectObject(row, 0);
  EXPECT_EQ(row->parent(), nullptr);
  EXPECT_FALSE(row->active_self());
  EXPECT_EQ(pool_->CreateObject("k", *row_, list_, CoordinateSys::Local), row);
}

// The delay is 1 second: 0.9 passes, then 5 with time frozen, which must not count, then 0.2 more
// brings game time to 1.1 and the row goes.
TEST_F(PoolTest, DelayedTakeBackWaitsGameTimeAndNotWhileItIsFrozen) {
  Node* row = pool_->CreateObject("k", *row_, list_, CoordinateSys::Local);
  pool_->CollectObject(row, 1.0f);
  EXPECT_EQ(row->parent(), list_) << "not before its time";
  Advance(0.9);
  world_.set_time_scale(0);
  Advance(5);
  EXPECT_EQ(row->parent(), list_);
  EXPECT_TRUE(row->active_self());
  world_.set_time_scale(1);
  Advance(0.2);
  EXPECT_EQ(row->parent(), nullptr);
  EXPECT_FALSE(row->active_self());
}

// Destroying the list takes the row with it, while the pool and its waiting routine live on under
// another root. The routine must therefore notice that its target is gone.
TEST_F(PoolTest, ADelayedTakeBackOfARowDestroyedMeanwhileDoesNothing) {
  Node* row = pool_->CreateObject("k", *row_, list_, CoordinateSys::Local);
  pool_->CollectObject(row, 0.5f);
  list_->Destroy();
  Frame();
  Advance(1);  // the routine finds the row gone
  EXPECT_TRUE(pool_->ObjectsOf("k").empty());
}

// Only one live row is left for two records. It moves up to first place and the new copy is listed
// after it.
TEST_F(PoolTest, RowsDestroyedElsewhereAreSkippedAndForgotten) {
  const std::vector<Node*> rows = Show(2);
  // By weak reference: the allocator may well give the new row the freed row's address.
  const Ref<Node> destroyed(rows[0]);
  rows[0]->Destroy();
  Frame();
  ASSERT_FALSE(destroyed);
  const std::vector<Node*> again = Show(2);
  EXPECT_EQ(again[0], rows[1]);
  EXPECT_TRUE(again[1] != nullptr && again[1] != rows[1]) << "a new row stands in for the gone one";
  EXPECT_EQ(pool_->ObjectsOf("InformationCase"), again);
}

// The row is detached and hidden, so it looks free in every other way. Handing it out would give
// the caller a node that vanishes at the next Frame.
TEST_F(PoolTest, ARowWhoseDestroyIsPendingIsNotHandedOut) {
  Node* row = pool_->CreateObject("k", *row_);
  pool_->CollectObject(row, 0);
  row->Destroy();  // gone at the end of this frame
  Node* next = pool_->CreateObject("k", *row_, list_, CoordinateSys::Local);
  EXPECT_NE(next, row);
  Frame();
  EXPECT_EQ(pool_->ObjectsOf("k"), std::vector<Node*>{next});
  EXPECT_TRUE(next->active_in_hierarchy());
}

// Reusing the outer row would put it beneath its own child, a cycle in the tree, so the pool has
// to make a fresh copy.
TEST_F(PoolTest, AFreeRowAboveTheNewParentIsPassedOverInsteadOfRefused) {
  Node* outer = pool_->CreateObject("k", *row_, list_, CoordinateSys::Local);
  Node* inner = outer->Find("Label");
  list_->SetActive(false);  // outer is free now, and it holds the parent asked for below
  Node* next = pool_->CreateObject("k", *row_, inner, CoordinateSys::Local);
  EXPECT_NE(next, outer);
  EXPECT_EQ(next->parent(), inner);
}

struct PlacementCase {
  const char* name;
  CoordinateSys sys;
  // When false, the short overload is called and the position and rotation below are not passed at
  // all.
  bool full_form;
  Vec3 position;
  float rotation;
  Vec3 local_position;  // expected
  float local_rotation;
};

class PoolPlacement : public PoolTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PoolPlacement, SetsPositionAndRotationAsTheCoordinateSystemSaysAndNeverScale) {
  const PlacementCase& c = GetParam();
  // A world placement is turned into the parent's frame by subtracting (100, 50) and rotating by
  // -90 degrees. World (100, 60) leaves (0, 10), which becomes local (10, 0), and rotation 120
  // becomes 30. The world origin leaves (-100, -50), which becomes (-50, 100).
  Node* parent = world_.CreateNode("Parent");
  parent->set_local_position({100, 50, 0});
  parent->set_local_rotation(90);
  for (int use = 0; use < 2; ++use) {  // a new copy, then the same one reused
    Node* row = c.full_form ? pool_->CreateObject("k", *row_, c.position, c.rotation, parent, c.sys)
                            : pool_->CreateObject("k", *row_, parent, c.sys);
    EXPECT_NEAR(row->local_position().x, c.local_position.x, 1e-3) << "use " << use;
    EXPECT_NEAR(row->local_position().y, c.local_position.y, 1e-3) << "use " << use;
    EXPECT_NEAR(row->local_rotation(), c.local_rotation, 1e-3) << "use " << use;
    EXPECT_EQ(row->local_scale(), (Vec3{2, 2, 1})) << "use " << use;
    pool_->CollectObject(row, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PoolPlacement,
    ::testing::Values(
        PlacementCase{.name = "LocalZero",
                      .sys = CoordinateSys::Local,
                      .full_form = false,
                      .position = {},
                      .rotation = 0,
                      .local_position = {0, 0, 0},
                      .local_rotation = 0},
        PlacementCase{.name = "WorldZero",  // the world origin seen from the rotated parent
                      .sys = CoordinateSys::World,
                      .full_form = false,
                      .position = {},
                      .rotation = 0,
                      .local_position = {-50, 100, 0},
                      .local_rotation = -90},
        PlacementCase{.name = "LocalGiven",
                      .sys = CoordinateSys::Local,
                      .full_form = true,
                      .position = {10, 20, 0},
                      .rotation = 30,
                      .local_position = {10, 20, 0},
                      .local_rotation = 30},
        PlacementCase{.name = "WorldGiven",
                      .sys = CoordinateSys::World,
                      .full_form = true,
                      .position = {100, 60, 0},
                      .rotation = 120,
                      .local_position = {10, 0, 0},
                      .local_rotation = 30},
        PlacementCase{.name = "OtherValueLeavesIt",  // a reused row keeps its world placement
                      .sys = static_cast<CoordinateSys>(7),
                      .full_form = true,
                      .position = {10, 20, 0},
                      .rotation = 30,
                      .local_position = {5, 7, 0},
                      .local_rotation = 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PoolTest, ShortFormPutsAReusedRowAtTheWorldOriginAndKeepsItsParent) {
  Node* row = pool_->CreateObject("k", *row_, list_, CoordinateSys::Local);
  list_->set_local_position({300, 300, 0});
  row->set_local_position({40, 40, 0});
  // Hiding the list frees the row without detaching it. The short form names no parent, so the row
  // stays under the list at (300, 300) and yet must end at world zero.
  list_->SetActive(false);
  EXPECT_EQ(pool_->CreateObject("k", *row_), row);
  EXPECT_EQ(row->parent(), list_);
  EXPECT_EQ(row->world_position(), (Vec3{0, 0, 0}));
  pool_->CollectObject(row, 0);
  EXPECT_EQ(pool_->CreateObject("k", *row_), row);
  EXPECT_EQ(row->parent(), nullptr);
  EXPECT_EQ(row->world_position(), (Vec3{0, 0, 0}));
}

TEST_F(PoolTest, ClearDestroysEveryObjectOfTheKeyAndForgetsIt) {
  const std::vector<Node*> rows = Show(3);
  pool_->CollectObject(rows[2], 0);  // free or not, all go
  Node* other = pool_->CreateObject("other", *row_);
  EXPECT_FALSE(pool_->Clear("unknown"));
  EXPECT_EQ(pool_->ObjectsOf("InformationCase").size(), 3u) << "an unknown key changes nothing";
  EXPECT_TRUE(pool_->Clear("InformationCase"));
  // The key is forgotten at once, before the nodes themselves are gone, so a second Clear in the
  // same frame already reports false.
  EXPECT_FALSE(pool_->Clear("InformationCase"));
  Frame();
  EXPECT_EQ(list_->child_count(), 0u);
  EXPECT_EQ(pool_->ObjectsOf("other"), std::vector<Node*>{other});
  pool_->ClearAll();
  Frame();
  EXPECT_TRUE(pool_->ObjectsOf("other").empty());
  EXPECT_NE(Show(1)[0], nullptr) << "a cleared key starts again";
}

}  // namespace
}  // namespace tb::testing
