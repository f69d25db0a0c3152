/*
 * Pins down how nodes and their components live in a world: the order of hooks, activation,
 * deferred destruction, references, reparenting, transforms, fixed steps and cloning. Small probe
 * components either write to a journal shared through the fixture or change the tree from inside a
 * hook. A typical test builds a subtree, clears the journal, makes one change, runs a frame and
 * compares the entries in exact order. Creation order and sibling order therefore matter in the
 * set-up, and a destroy shows its effect only once the frame has ended.
 */
#include "engine/node.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/material.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "engine/ui/vertical_layout_group.h"
#include "tests/harness/world_fixture.h"

namespace tb {
namespace {

// Writes each hook it receives, with its node's name, into a shared journal.
class Journal : public Component {
 public:
  // Keeps a reference, not a copy, so the vector has to outlive the component. A cloned Journal
  // writes to the same vector as its original.
  explicit Journal(std::vector<std::string>& log) : log_(log) {}

 protected:
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnDisable() override { Note("disable"); }
  void OnStart() override { Note("start"); }
  void OnUpdate() override { Note("update"); }
  void OnDestroy() override { Note("destroy"); }

 private:
  // Entries read "name:hook", such as "n:create". The name is looked up when the hook runs, so the
  // node must still be reachable in OnDestroy.
  void Note(const char* hook) { log_.push_back(node().name() + ":" + hook); }
  std::vector<std::string>& log_;
};

using Log = std::vector<std::string>;

// The journal outlives the world, whose teardown still runs hooks.
struct JournalHolder {
  Log log_;
};
// The order of the bases matters: JournalHolder comes first, so it is constructed before the world
// and destroyed after it. Swapped, the hooks of the teardown would write to a vector that is
// already gone.
class NodeTest : public JournalHolder, public testing::WorldTest {};

TEST_F(NodeTest, HooksRunInTheirDocumentedOrder) {
  Node* node = world_.CreateNode("n");
  node->AddComponent<Journal>(log_);
  // Both hooks have run inside AddComponent, before any frame. Start waits for the first frame and
  // comes once, ahead of the first update.
  EXPECT_EQ(log_, (Log{"n:create", "n:enable"}));
  Frame();
  Frame();
  EXPECT_EQ(log_, (Log{"n:create", "n:enable", "n:start", "n:update", "n:update"}));
  log_.clear();
  // Destroy only queues the node. The journal stays empty until the next frame, in which the node
  // still gets an update before it is disabled and destroyed.
  node->Destroy();
  EXPECT_TRUE(log_.empty());
  Frame();
  EXPECT_EQ(log_, (Log{"n:update", "n:disable", "n:destroy"}));
}

TEST_F(NodeTest, ComponentsOnAnInactiveNodeAreCreatedButNotEnabled) {
  Node* node = world_.CreateNode("n");
  node->SetActive(false);
  node->AddComponent<Journal>(log_);
  // A whole frame passes without start or update: both wait until the node has become active and
  // the component has been enabled.
  Frame();
  EXPECT_EQ(log_, (Log{"n:create"}));
  node->SetActive(true);
  Frame();
  EXPECT_EQ(log_, (Log{"n:create", "n:enable", "n:start", "n:update"}));
}

TEST_F(NodeTest, NestedActivationChangesNotifyOnlyNodesWhoseStateChanges) {
  Node* a = world_.CreateNode("a");
  Node* b = a->AddChild("b");
  Node* c = b->AddChild("c");
  for (Node* n : {a, b, c}) n->AddComponent<Journal>(log_);
  struct Step {
    Node* node;
    bool active;
    Log expected;
  };
  // Each row starts from the state the row before it left, so the rows cannot be reordered. When a
  // comes back on, b's own flag is still off, so only a is enabled; turning b on then brings c
  // along, whose own flag was set three rows earlier.
  const std::vector<Step> steps = {
      {c, false, {"c:disable"}},
      {a, false, {"a:disable", "b:disable"}},  // c was already off
      {c, true, {}},                           // still under an inactive parent
      {b, false, {}},
      {a, true, {"a:enable"}},
      {b, true, {"b:enable", "c:enable"}},
      {b, true, {}},  // no change, no hooks
  };
  // Drops the create and enable entries of the set-up, so the first row sees only its own hooks.
  log_.clear();
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    steps[i].node->SetActive(steps[i].active);
    EXPECT_EQ(log_, steps[i].expected);
    log_.clear();
  }
  EXPECT_TRUE(c->active_in_hierarchy());
}

// Hides another node from its OnDisable: the tree ends consistent and every enable is paired.
class HidesSibling : public Component {
 public:
  HidesSibling(Node* other, std::vector<std::string>& log) : other_(other), log_(log) {}
  void OnEnable() override { log_.push_back("hider:enable"); }
  void OnDisable() override {
    log_.push_back("hider:disable");
    // Runs while the parent's own deactivation is still under way, so the sibling's state changes
    // in the middle of that walk.
    other_->SetActive(false);
  }
  Node* other_;
  std::vector<std::string>& log_;
};

TEST_F(NodeTest, AHookThatChangesActivationMidWalkLeavesTheTreeConsistent) {
  Node* root = world_.CreateNode("root");
  Node* later = root->AddChild("later");
  Node* hider = root->AddChild("hider");
  later->AddComponent<Journal>(log_);
  hider->AddComponent<HidesSibling>(later, log_);
  // The hider was added second; moved to index 0 it is reached first, so its hook acts on a
  // sibling the walk has not yet come to.
  hider->SetSiblingIndex(0);
  log_.clear();
  root->SetActive(false);
  root->SetActive(true);
  // The sibling is asked to go off twice, by its parent and by the hider, yet logs one disable.
  // Its own flag stays off, so showing the root again enables the hider alone.
  EXPECT_EQ(log_, (Log{"hider:disable", "later:disable", "hider:enable"}));
  EXPECT_FALSE(later->active_in_hierarchy());
}

// Destroys a victim node and adds a new node while the update walk runs.
class Mutator : public Component {
 public:
  Mutator(Node* victim, std::vector<std::string>& log) : victim_(victim), log_(log) {}
  void OnUpdate() override {
    // Acts on the first update only; otherwise each frame would add another newcomer.
    if (done_) return;
    done_ = true;
    victim_->Destroy();
    world().CreateNode("newcomer")->AddComponent<Journal>(log_);
  }
  Node* victim_;
  std::vector<std::string>& log_;
  bool done_ = false;
};

TEST_F(NodeTest, DestroyAndCreateDuringTheUpdateWalk) {
  // The mutator's update comes first in the walk: it was created first.
  auto* mutator = world_.CreateNode("mutator")->AddComponent<Mutator>(nullptr, log_);
  Node* victim = world_.CreateNode("victim");
  victim->AddComponent<Journal>(log_);
  // Set late because the victim has to be created after the mutator to follow it in the walk. It
  // must be set before the first frame, as OnUpdate uses the pointer unchecked.
  mutator->victim_ = victim;
  Ref<Node> victim_ref = victim;
  // The victim's start comes after the mutator's update, so the newcomer's create and enable stand
  // between the victim's enable and its start. Starts are not a separate pass that precedes the
  // updates of the frame.
  Frame();
  // The victim still gets this frame's update (destroys are deferred); the newcomer, created
  // during the walk, first updates in the next frame.
  EXPECT_EQ(log_, (Log{"victim:create", "victim:enable", "newcomer:create", "newcomer:enable",
                       "victim:start", "victim:update", "victim:disable", "victim:destroy"}));
  EXPECT_FALSE(victim_ref);
  log_.clear();
  Frame();
  EXPECT_EQ(log_, (Log{"newcomer:start", "newcomer:update"}));
}

// Destroys the next node of a chain from one of its hooks.
class DestroysNext : public Component {
 public:
  // The flag picks which of the two hooks passes the destroy on; the other hook does nothing.
  DestroysNext(Node* next, bool from_disable) : next_(next), from_disable_(from_disable) {}

 protected:
  void OnDisable() override {
    if (from_disable_) DestroyNext();
  }
  void OnDestroy() override {
    if (!from_disable_) DestroyNext();
  }

 private:
  void DestroyNext() {
    // Goes through the reference, so a next node that is already gone is skipped instead of being
    // reached through a dangling pointer.
    if (Node* next = next_.get()) next->Destroy();
  }
  Ref<Node> next_;
  bool from_disable_;
};

// A destroy asked for by a destroy hook happens in the same frame, however long the chain: the
// frame ends with none of them left.
TEST_F(NodeTest, DestroysRequestedByDestroyHooksHappenInTheSameFrame) {
  for (bool from_disable : {false, true}) {
    SCOPED_TRACE(from_disable ? "from OnDisable" : "from OnDestroy");
    // The chain is built from its tail, because each link takes the node after it in its
    // constructor.
    Node* last = world_.CreateNode("last");
    last->AddComponent<Journal>(log_);
    Node* third = world_.CreateNode("third");
    third->AddComponent<DestroysNext>(last, from_disable);
    // A child's hook destroys a root: the walk of its parent asks for it.
    Node* second = world_.CreateNode("second");
    second->AddChild("inner")->AddComponent<DestroysNext>(third, from_disable);
    Node* first = world_.CreateNode("first");
    first->AddComponent<DestroysNext>(second, from_disable);
    // References rather than plain pointers: after the frame they are still there to be asked
    // whether their nodes are gone.
    const std::vector<Ref<Node>> chain = {first, second, third, last};
    log_.clear();
    first->Destroy();
    Frame();
    for (const Ref<Node>& node : chain) EXPECT_FALSE(node) << "left for a later frame";
    // Only the first node was queued before the frame, so the last one still gets its start and
    // update in the walk. It is destroyed at the frame's end, when the chain of hooks reaches it.
    EXPECT_EQ(log_, (Log{"last:start", "last:update", "last:disable", "last:destroy"}));
  }
}

TEST_F(NodeTest, RefsReadAsGoneOnlyAfterTheEndOfTheFrame) {
  Node* node = world_.CreateNode("n");
  Node* child = node->AddChild("child");
  auto* comp = child->AddComponent<Journal>(log_);
  Ref<Node> node_ref = node, child_ref = child;
  Ref<Journal> comp_ref = comp;
  node->Destroy();
  // Between Destroy and the end of the frame the references still give the live objects.
  // Afterwards the child and its component read as gone too, although Destroy was called on the
  // parent alone.
  EXPECT_EQ(node_ref.get(), node);
  EXPECT_EQ(comp_ref.get(), comp);
  Frame();
  EXPECT_FALSE(node_ref);
  EXPECT_FALSE(child_ref);
  EXPECT_FALSE(comp_ref);
  // A new object reusing the slot is not reached through the old reference.
  Node* reuse = world_.CreateNode("reuse");
  EXPECT_FALSE(node_ref);
  EXPECT_TRUE(Ref<Node>(reuse));
}

TEST_F(NodeTest, PathsFindPartsAndMissingPartsFailNamingThePath) {
  Node* canvas = world_.CreateNode("Canvas");
  Node* text =
      canvas->AddChild("Image")->AddChild("Buttons")->AddChild("GetReward")->AddChild("Text");
  // A path given to a node starts below that node, so "Canvas" is left out here; a path given to
  // the world starts with the name of a root.
  EXPECT_EQ(canvas->Find("Image/Buttons/GetReward/Text"), text);
  EXPECT_EQ(world_.Find("Canvas/Image/Buttons/GetReward/Text"), text);
  EXPECT_EQ(text->Path(), "Canvas/Image/Buttons/GetReward/Text");
  EXPECT_EQ(canvas->Find("Image/Nope"), nullptr);
  try {
    // Find answers a missing part with nullptr, while Get throws. The message has to name both the
    // path asked for and the node it was asked of.
    canvas->Get("Image/Buttons/Close");
    FAIL() << "expected MissingPart";
  } catch (const MissingPart& e) {
    EXPECT_NE(std::string(e.what()).find("Image/Buttons/Close"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("Canvas"), std::string::npos);
  }
  try {
    // Require is the same contract for components: the exception names the missing type.
    text->Require<Journal>();
    FAIL() << "expected MissingPart";
  } catch (const MissingPart& e) {
    EXPECT_NE(std::string(e.what()).find("Journal"), std::string::npos);
  }
}

TEST_F(NodeTest, SiblingOrderAndReparenting) {
  Node* p = world_.CreateNode("p");
  Node* a = p->AddChild("a");
  Node* b = p->AddChild("b");
  Node* c = p->AddChild("c");
  // The children go from a, b, c to c, a, b, which puts a at index 1. Moving a to the end then
  // gives c, b, a, with b at index 1.
  c->SetAsFirstSibling();
  EXPECT_EQ(p->child(0), c);
  EXPECT_EQ(a->sibling_index(), 1);
  a->SetAsLastSibling();
  EXPECT_EQ(p->child(2), a);
  EXPECT_EQ(b->sibling_index(), 1);
  // b is a child of p, so this move would close a loop in the tree. It throws, and p keeps its
  // place and its children.
  EXPECT_THROW(p->SetParent(b), std::logic_error);
  Node* q = world_.CreateNode("q");
  q->SetActive(false);
  b->AddComponent<Journal>(log_);
  log_.clear();
  b->SetParent(q);
  EXPECT_EQ(log_, (Log{"b:disable"})) << "moving under an inactive parent hides it";
  // c and a are left; b went to q.
  EXPECT_EQ(p->child_count(), 2u);
}

TEST_F(NodeTest, WorldTransformComposesRotationAndScale) {
  Node* parent = world_.CreateNode("parent");
  parent->set_local_position({100, 0, 0});
  parent->set_local_rotation(90);
  parent->set_local_scale({2, 2, 1});
  Node* child = parent->AddChild("child");
  child->set_local_position({10, 0, 0});
  child->set_size({20, 10});
  // The child's offset (10, 0) is doubled to (20, 0), turned by 90 degrees to (0, 20) and added to
  // the parent's (100, 0), which gives (100, 20).
  const Vec3 p = child->world_position();
  EXPECT_NEAR(p.x, 100, 1e-4);
  EXPECT_NEAR(p.y, 20, 1e-4);
  EXPECT_FLOAT_EQ(child->world_rotation(), 90);
  // The child's 20x10 rectangle, turned a quarter and doubled, covers 20 wide and 40 high.
  EXPECT_TRUE(child->ContainsWorldPoint({109, 38}));
  // The turned rectangle spans x from 90 to 110 and y from 0 to 40 around that centre. With the
  // scale but without the rotation it would span x from 80 to 120 and wrongly take in this point.
  EXPECT_FALSE(child->ContainsWorldPoint({115, 20}));
  // With keep_world the node stays where it is on screen, so as a root its local position,
  // rotation and scale take over what it used to inherit from the parent.
  child->SetParent(nullptr, /*keep_world=*/true);
  EXPECT_NEAR(child->local_position().x, 100, 1e-4);
  EXPECT_NEAR(child->local_position().y, 20, 1e-4);
  EXPECT_FLOAT_EQ(child->local_rotation(), 90);
  EXPECT_FLOAT_EQ(child->local_scale().x, 2);
}

class Stepper : public Component {
 public:
  // Fixed steps are asked for in the constructor. A component that does not ask gets none, even
  // though it overrides OnFixedUpdate.
  explicit Stepper(bool wants) {
    if (wants) UseFixedUpdate();
  }
  int steps = 0;

 protected:
  void OnFixedUpdate() override { ++steps; }
};

TEST_F(NodeTest, FixedStepsReachTheComponentsThatAskedForThem) {
  auto* asked = world_.CreateNode("asked")->AddComponent<Stepper>(true);
  auto* silent = world_.CreateNode("silent")->AddComponent<Stepper>(false);
  // A step is 1/50 of a second, so one second gives 50 steps and half a second 25. The extra
  // microsecond keeps rounding from leaving the last step just short of due.
  Advance(1.0 + 1e-6);
  EXPECT_EQ(asked->steps, 50);
  EXPECT_EQ(silent->steps, 0);
  // An inactive node receives no steps, so the count stands still over the next half second.
  asked->node().SetActive(false);
  Advance(0.5);
  EXPECT_EQ(asked->steps, 50);
  Ref<Stepper> gone = asked;
  asked->node().Destroy();
  // Joins while the first component is still waiting to be destroyed, so the list loses an entry
  // ahead of this one during the next advance.
  auto* later = world_.CreateNode("later")->AddComponent<Stepper>(true);
  Advance(0.5 + 1e-6);
  EXPECT_FALSE(gone);
  EXPECT_EQ(later->steps, 25) << "the list goes on without the destroyed one";
}

// Moves its own node from one of its hooks: to the front when shown (a popup), or under a holder
// when hidden (a pool taking back its row), or anywhere from OnDestroy (refused).
class Mover : public Component {
 public:
  // Picks the one hook in which the node moves; the other two do nothing. A null holder makes the
  // node a root.
  enum class When { kEnable, kDisable, kDestroy };
  Mover(When when, Node* holder) : when_(when), holder_(holder) {}

 protected:
  void OnEnable() override {
    if (when_ == When::kEnable) node().SetAsLastSibling();
  }
  void OnDisable() override {
    if (when_ == When::kDisable) node().SetParent(holder_);
  }
  void OnDestroy() override {
    if (when_ == When::kDestroy) node().SetParent(holder_);
  }

 private:
  When when_;
  Node* holder_;
};

// Ticks as long as it lives: its routine would run on freed memory if it outlived it.
class Ticker : public Component {
 public:
  int ticks = 0;

 protected:
  void OnEnable() override { StartRoutine(Tick()); }

 private:
  Routine Tick() {
    // The loop has no end of its own: the engine has to drop the routine once the component is
    // disabled or destroyed. The wait comes before the count, so starting the routine adds no tick
    // by itself.
    for (;;) {
      co_await NextFrame{};
      ++ticks;
    }
  }
};

TEST_F(NodeTest, APopupBroughtToTheFrontWhenShownSkipsNoSibling) {
  Node* canvas = world_.CreateNode("canvas");
  canvas->SetActive(false);
  Node* popup = canvas->AddChild("popup");
  popup->AddComponent<Mover>(Mover::When::kEnable, nullptr);
  std::vector<Node*> others;
  for (const char* name : {"a", "b"}) {
    others.push_back(canvas->AddChild(name));
    others.back()->AddComponent<Journal>(log_);
  }
  // The popup is enabled first and moves from index 0 to 2, which shifts a to 0 and b to 1. A walk
  // that simply went on at index 1 would reach b and pass over a.
  canvas->SetActive(true);
  EXPECT_EQ(canvas->child(2), popup);
  for (Node* n : others) {
    SCOPED_TRACE(n->name());
    EXPECT_TRUE(n->active_in_hierarchy());
    EXPECT_TRUE(n->components()[0]->is_active_and_enabled());
  }
  // The journal was not cleared, so it also shows the two creates from the set-up. Each sibling is
  // enabled exactly once.
  EXPECT_EQ(log_, (Log{"a:create", "b:create", "a:enable", "b:enable"}));
}

TEST_F(NodeTest, ARowTakenBackByItsPoolWhenHiddenOrDestroyedLeavesTheRestConsistent) {
  struct Case {
    const char* name;
    bool destroy;      // else hide
    bool pool_active;  // the holder the row goes back to
    bool to_root;      // no holder: the row becomes a root of its own
  };
  const Case cases[] = {
      {"hide, pool shown", false, true, false},   {"hide, pool hidden", false, false, false},
      {"destroy, pool shown", true, true, false}, {"destroy, pool hidden", true, false, false},
      {"hide, to the root", false, true, true},   {"destroy, to the root", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* pool = world_.CreateNode("pool");
    pool->SetActive(c.pool_active);
    Node* list = world_.CreateNode("list");
    Node* row = list->AddChild("row");
    // The two cases without a holder have pool_active set to true, because a row that becomes a
    // root is active. The checks below can therefore compare with pool_active in each case.
    Node* holder = c.to_root ? nullptr : pool;
    auto* mover = row->AddComponent<Mover>(Mover::When::kDisable, holder);
    auto* row_ticker = row->AddComponent<Ticker>();
    Node* sibling = list->AddChild("sibling");
    auto* ticker = sibling->AddComponent<Ticker>();
    Ref<Node> sibling_ref = sibling;
    Frame();
    if (c.destroy) {
      // The row leaves the list from its own OnDisable, while the list is being taken down. It
      // thereby escapes the destruction of its parent, and the plain pointers row and row_ticker
      // stay valid below.
      list->Destroy();
    } else {
      list->SetActive(false);
    }
    Frame();
    EXPECT_EQ(row->parent(), holder);
    EXPECT_EQ(row->active_in_hierarchy(), c.pool_active);
    EXPECT_EQ(row_ticker->is_active_and_enabled(), c.pool_active) << "the row lives on";
    if (c.destroy) {
      EXPECT_FALSE(sibling_ref) << "the sibling went with its parent";
    } else {
      EXPECT_FALSE(sibling->active_in_hierarchy());
      EXPECT_FALSE(ticker->is_active_and_enabled());
      const int ticks = ticker->ticks;
      // One more frame with the count noted beforehand: a routine that had outlived the hiding
      // would add a tick here.
      Frame();
      EXPECT_EQ(ticker->ticks, ticks) << "a hidden sibling's routine ended";
    }
    // The row is an ordinary node again: it can be destroyed like any other.
    Ref<Node> row_ref = row;
    // Made an active root first, so destroying the row runs OnDisable, which asks for the holder
    // again. That does not save it this time, since the row itself is the node being destroyed,
    // not its parent.
    mover->node().SetParent(nullptr);
    row->Destroy();
    Frame();
    EXPECT_FALSE(row_ref);
    pool->Destroy();
    if (!c.destroy) list->Destroy();
    Frame();
    // Shows that the case left nothing behind, so the next one starts with an empty world.
    EXPECT_TRUE(world_.roots().empty());
  }
}

TEST_F(NodeTest, MovingANodeThatIsBeingDestroyedIsRefused) {
  Node* pool = world_.CreateNode("pool");
  Node* list = world_.CreateNode("list");
  list->AddChild("row")->AddComponent<Mover>(Mover::When::kDestroy, pool);
  // Comes after the row whose hook throws, so it tells whether the rest of the subtree is still
  // taken down.
  auto* later = list->AddChild("later")->AddComponent<Ticker>();
  Ref<Node> list_ref = list;
  Ref<Ticker> later_ref = later;
  Ref<Node> next = world_.CreateNode("next");
  list->Destroy();
  // Queued behind the list, so the exception leaves the frame before its turn comes.
  next->Destroy();
  // The refused SetParent throws inside OnDestroy, and the exception reaches the caller of Frame.
  // The pool must not have gained a child from the attempt.
  EXPECT_THROW(Frame(), std::logic_error);
  EXPECT_EQ(pool->child_count(), 0u);
  EXPECT_FALSE(list_ref) << "the subtree went all the same";
  EXPECT_FALSE(later_ref);
  Frame();
  EXPECT_FALSE(next) << "what was queued behind it goes at the next frame's end";
}

TEST_F(NodeTest, ACloneKeepsNamesOrderFlagsAndTransformsAndIsANewSubtree) {
  Node* list = world_.CreateNode("List");
  list->AddChild("Header");
  Node* row = list->AddChild("Row");
  // The position, rotation, scale and size are distinctive values, so a copy left at defaults
  // would fail the comparisons below.
  row->set_local_position({10, -20, 1});
  row->set_local_rotation(30);
  row->set_local_scale({2, 3, 1});
  row->set_size({400, 90});
  Node* icon = row->AddChild("Icon");
  icon->SetActive(false);
  row->AddChild("Label")->AddChild("Shadow");
  Node* pool = world_.CreateNode("Pool");

  Node* copy = row->CloneUnder(list);
  EXPECT_EQ(list->child(2), copy) << "the copy comes last";
  EXPECT_EQ(copy->Path(), "List/Row");
  // The copy has the same path as the original, so only the pointers tell the two apart.
  EXPECT_NE(copy, row);
  EXPECT_EQ(copy->local_position(), row->local_position());
  EXPECT_FLOAT_EQ(copy->local_rotation(), 30);
  EXPECT_EQ(copy->local_scale(), row->local_scale());
  EXPECT_EQ(copy->size(), row->size());
  ASSERT_EQ(copy->child_count(), 2u);
  EXPECT_EQ(copy->child(0)->name(), "Icon");
  // The node's own flag is copied as it stands: Icon stays off in a copy that is otherwise active.
  EXPECT_FALSE(copy->child(0)->active_self());
  EXPECT_TRUE(copy->active_in_hierarchy());
  EXPECT_NE(copy->Find("Label/Shadow"), nullptr);
  EXPECT_NE(copy->Find("Label/Shadow"), row->Find("Label/Shadow"));
  copy->Find("Label")->set_name("Changed");
  EXPECT_NE(row->Find("Label"), nullptr) << "the original is untouched";

  // The list now holds Header, Row and the copy of Row, hence three children in its clone. With a
  // null parent the clone becomes the last root.
  Node* root_copy = list->CloneUnder(nullptr);
  EXPECT_EQ(world_.roots().back().get(), root_copy);
  EXPECT_EQ(root_copy->child_count(), 3u) << "the subtree as it was when the clone began";
  pool->SetActive(false);
  // The row's own flag is on, but under a hidden pool its clone is not active in the hierarchy.
  EXPECT_FALSE(row->CloneUnder(pool)->active_in_hierarchy());
}

// Each engine component: a state set on the original, read back as text.
struct Part {
  // For the test below to mean anything, read has to give different text for states 1 and 2, and
  // set has to overwrite whatever the other state left.
  const char* name;
  std::function<void(Node*)> add;
  std::function<void(Node*, int)> set;  // a state numbered 1 or 2
  std::function<std::string(Node*)> read;
};

template <class T>
T& The(Node* n) {
  // Require throws when the component is missing, so a clone that lost it fails there instead of
  // yielding a null pointer.
  return n->Require<T>();
}

// One row for each component type under test, built on the first call and then shared. A component
// added to the engine is covered only once it has a row here.
const std::vector<Part>& EveryEnginePart() {
  static const std::vector<Part> parts = {
      {"Image", [](Node* n) { n->AddComponent<Image>(); },
       [](Node* n, int k) {
         // State 1 reads back as "s1", "0.250000" and "0.100000" run together, state 2 as "s2",
         // "0.500000" and "0.200000". The text is only compared for equality, so it needs no
         // separators.
         The<Image>(n).set_sprite("s" + std::to_string(k));
         The<Image>(n).set_fill_amount(0.25f * k);
         The<Image>(n).set_color({0.1f * k, 0, 0, 1});
       },
       [](Node* n) {
         return The<Image>(n).sprite() + std::to_string(The<Image>(n).fill_amount()) +
                std::to_string(The<Image>(n).color().r);
       }},
      {"Text", [](Node* n) { n->AddComponent<Text>(); },
       [](Node* n, int k) {
         The<Text>(n).set_text("t" + std::to_string(k));
         The<Text>(n).set_font_size(30 + k);
       },
       [](Node* n) { return The<Text>(n).text() + std::to_string(The<Text>(n).font_size()); }},
      {"Button", [](Node* n) { n->AddComponent<Button>(); },
       [](Node* n, int k) { The<Button>(n).set_interactable(k == 2); },
       [](Node* n) { return std::to_string(The<Button>(n).interactable()); }},
      {"Toggle", [](Node* n) { n->AddComponent<Toggle>(); },
       [](Node* n, int k) { The<Toggle>(n).SetIsOnWithoutNotify(k == 1); },
       [](Node* n) { return std::to_string(The<Toggle>(n).is_on()); }},
      {"ToggleGroup", [](Node* n) { n->AddComponent<ToggleGroup>(); },
       [](Node* n, int k) { The<ToggleGroup>(n).set_allow_switch_off(k == 1); },
       [](Node* n) { return std::to_string(The<ToggleGroup>(n).allow_switch_off()); }},
      {"InputField", [](Node* n) { n->AddComponent<InputField>(); },
       [](Node* n, int k) {
         // Both texts have five characters and the limits are 10 and 20, so neither state cuts its
         // text short.
         The<InputField>(n).SetTextWithoutNotify("code" + std::to_string(k));
         The<InputField>(n).set_character_limit(10 * k);
       },
       [](Node* n) {
         return The<InputField>(n).text() + std::to_string(The<InputField>(n).character_limit());
       }},
      {"ScrollView", [](Node* n) { n->AddComponent<ScrollView>(); },
       [](Node* n, int k) {
         The<ScrollView>(n).set_horizontal(k == 1);
         The<ScrollView>(n).set_deceleration_rate(0.1f * k);
       },
       [](Node* n) {
         return std::to_string(The<ScrollView>(n).horizontal()) +
                std::to_string(The<ScrollView>(n).deceleration_rate());
       }},
      {"VerticalLayoutGroup", [](Node* n) { n->AddComponent<VerticalLayoutGroup>(); },
       [](Node* n, int k) {
         The<VerticalLayoutGroup>(n).set_spacing(5.f * k);
         The<VerticalLayoutGroup>(n).set_fit_height(k == 1);
       },
       [](Node* n) {
         return std::to_string(The<VerticalLayoutGroup>(n).spacing()) +
                std::to_string(The<VerticalLayoutGroup>(n).fit_height());
       }},
      {"GridLayoutGroup", [](Node* n) { n->AddComponent<GridLayoutGroup>(); },
       [](Node* n, int k) { The<GridLayoutGroup>(n).set_constraint_count(k + 2); },
       [](Node* n) { return std::to_string(The<GridLayoutGroup>(n).constraint_count()); }},
      {"Canvas", [](Node* n) { n->AddComponent<Canvas>(); },
       [](Node* n, int k) {
         The<Canvas>(n).set_layer(k == 1 ? DrawLayer::kShop : DrawLayer::kRetry);
       },
       [](Node* n) { return std::to_string(static_cast<int>(The<Canvas>(n).layer())); }},
      {"RectMask", [](Node* n) { n->AddComponent<RectMask>(); },
       [](Node* n, int k) { The<RectMask>(n).set_enabled(k == 1); },
       [](Node* n) { return std::to_string(The<RectMask>(n).enabled()); }},
      {"Material", [](Node* n) { n->AddComponent<Material>(); },
       [](Node* n, int k) { The<Material>(n).SetFloat("_MoveSpeed", static_cast<float>(k)); },
       [](Node* n) { return std::to_string(The<Material>(n).GetFloat("_MoveSpeed")); }},
  };
  return parts;
}

TEST_F(NodeTest, EveryEngineComponentIsClonedWithStateOfItsOwn) {
  for (const Part& part : EveryEnginePart()) {
    SCOPED_TRACE(part.name);
    Node* original = world_.CreateNode(part.name);
    part.add(original);
    part.set(original, 1);
    const std::string first = part.read(original);
    Node* copy = original->CloneUnder(nullptr);
    ASSERT_EQ(copy->components().size(), 1u);
    EXPECT_EQ(part.read(copy), first);
    // Changing the copy must not show in the original, which would happen if the two shared their
    // state.
    part.set(copy, 2);
    EXPECT_NE(part.read(copy), first);
    EXPECT_EQ(part.read(original), first) << "the original keeps its own state";
    // The original is already in state 1, so it goes through 2 to make the second call a real
    // change. If that write reached the copy as well, the copy would read as state 1 again.
    part.set(original, 2);
    part.set(original, 1);
    EXPECT_NE(part.read(copy), first);
  }
  Frame();
}

TEST_F(NodeTest, ACloneNamesItsOwnPartsAndKeepsWhatLiesOutside) {
  Node* outside = world_.CreateNode("Outside");
  auto* outer_group = outside->AddComponent<ToggleGroup>();
  Node* row = world_.CreateNode("Row");
  // Refs into the subtree.
  Node* content = row->AddChild("Viewport")->AddChild("Content");
  auto* scroll = row->AddComponent<ScrollView>();
  // Viewport and Content both lie inside the row, so the clone has to point at its own two nodes
  // rather than at these.
  scroll->set_viewport(content->parent());
  scroll->set_content(content);
  auto* label = row->AddChild("Label")->AddComponent<Text>();
  auto* field = row->AddComponent<InputField>();
  field->set_text_component(label);
  auto* inner_group = row->AddComponent<ToggleGroup>();
  Node* checkmark = row->AddChild("Checkmark");
  auto* inner = row->AddChild("Inner")->AddComponent<Toggle>();
  inner->set_checkmark(checkmark);
  inner->set_group(inner_group);
  // Both toggles can be on at once because they belong to different groups: this one to the group
  // on the row, the next to the group outside.
  inner->set_is_on(true);
  // A Ref out of the subtree.
  auto* outer = row->AddChild("Outer")->AddComponent<Toggle>();
  outer->set_group(outer_group);
  outer->set_is_on(true);
  // Listeners and a focus belong to the original alone.
  int clicks = 0;
  auto* button = row->AddComponent<Button>();
  button->on_click().AddUnboundListener([&clicks] { ++clicks; });
  // Focus is given to the original so that the check on the copy has something to catch.
  field->Focus();

  Node* copy = row->CloneUnder(nullptr);
  auto& scroll_copy = copy->Require<ScrollView>();
  EXPECT_EQ(scroll_copy.content(), copy->Find("Viewport/Content"));
  EXPECT_EQ(scroll_copy.viewport(), copy->Find("Viewport"));
  EXPECT_EQ(copy->Require<InputField>().text_component(),
            copy->Find("Label")->GetComponent<Text>());
  EXPECT_FALSE(copy->Require<InputField>().focused());
  auto& inner_copy = copy->Get("Inner").Require<Toggle>();
  auto& inner_group_copy = copy->Require<ToggleGroup>();
  EXPECT_EQ(inner_copy.checkmark(), copy->Find("Checkmark"));
  // The copied group holds this toggle alone, so it can stay on without competing with the
  // original.
  EXPECT_TRUE(inner_copy.is_on());
  ASSERT_EQ(inner_group_copy.toggles().size(), 1u);
  EXPECT_EQ(inner_group_copy.toggles()[0].get(), &inner_copy);
  EXPECT_EQ(inner_group->toggles().size(), 1u) << "the original group keeps its own";
  // The copy of a toggle whose group lies outside joins it, off.
  auto& outer_copy = copy->Get("Outer").Require<Toggle>();
  // A reference that leads out of the subtree is kept as it is, so the copy joins the very group
  // its original is in. That toggle is already on, so the copy has to start off.
  EXPECT_EQ(outer_group->toggles().size(), 2u);
  EXPECT_FALSE(outer_copy.is_on());
  EXPECT_TRUE(outer->is_on());
  outer_copy.set_is_on(true);
  EXPECT_FALSE(outer->is_on()) << "one group, one toggle on";
  // No listener of the original is reached from the copy.
  copy->Require<Button>().Click();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(copy->Require<Button>().on_click().listener_count(), 0u);
  button->Click();
  EXPECT_EQ(clicks, 1);
  Frame();
}

// Finds a part on a child in OnCreate, as screens do; starts a routine in OnEnable.
class FindsItsLabel : public Component {
 public:
  explicit FindsItsLabel(std::vector<std::string>& log) : log_(log) {}
  Text* label = nullptr;
  int ticks = 0;

 protected:
  void OnCreate() override {
    // Needs a child "Label" with a Text by the time the component is created, otherwise the lookup
    // throws. In the test below the child is added first for that reason.
    label = &node().Get("Label").Require<Text>();
    log_.push_back(node().name() + ":create");
  }
  void OnEnable() override {
    log_.push_back(node().name() + ":enable");
    StartRoutine(Tick());
  }
  void OnCloned() override { log_.push_back(node().name() + ":cloned"); }

 private:
  Routine Tick() {
    for (;;) {
      co_await NextFrame{};
      ++ticks;
    }
  }
  std::vector<std::string>& log_;
};

// No copy constructor: a clone cannot copy it.
class OwnsAResource : public Component {
  // The unique_ptr member removes the implicit copy constructor.
  std::unique_ptr<int> resource_ = std::make_unique<int>(7);
};

TEST_F(NodeTest, ACloneRunsItsOwnHooksAndAnUncopyableComponentIsRefused) {
  Node* row = world_.CreateNode("Row");
  row->AddChild("Label")->AddComponent<Text>();
  auto* screen = row->AddComponent<FindsItsLabel>(log_);
  row->AddComponent<Journal>(log_);
  Frame();
  log_.clear();
  Node* list = world_.CreateNode("List");
  Node* copy = row->CloneUnder(list);
  // Only FindsItsLabel reports being cloned, and does so before any create. Both components are
  // created before either is enabled, so an OnEnable can count on its neighbours being set up.
  EXPECT_EQ(log_, (Log{"Row:cloned", "Row:create", "Row:create", "Row:enable", "Row:enable"}));
  auto& screen_copy = copy->Require<FindsItsLabel>();
  EXPECT_EQ(screen_copy.label, copy->Find("Label")->GetComponent<Text>())
      << "OnCreate found the copy's own part";
  // Set to zero so that the check does not depend on a count carried over from the original.
  screen_copy.ticks = 0;
  Frame();
  EXPECT_EQ(screen_copy.ticks, 1) << "its own routine, started by its own OnEnable";
  // The original has lived through both frames, one before the clone and one after, and its
  // routine ran on undisturbed.
  EXPECT_EQ(screen->ticks, 2);

  // The component sits on a child, so the refusal has to come from looking through the whole
  // subtree and not just the node being cloned.
  row->AddChild("Holder")->AddComponent<OwnsAResource>();
  try {
    row->CloneUnder(list);
    ADD_FAILURE() << "expected a logic_error";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("OwnsAResource"), std::string::npos) << e.what();
  }
  // The one child is the earlier, successful copy; the refused clone left no half-built node
  // behind.
  EXPECT_EQ(list->child_count(), 1u) << "nothing was added";
  Frame();
}

}  // namespace
}  // namespace tb
