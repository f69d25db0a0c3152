// The game's counter check of the monkey: every shown counter label against the server's record.
#include "scenes/monkey.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/node.h"
#include "engine/ui/text.h"
#include "tests/harness/world_fixture.h"

namespace tb {
namespace {

// Builds small trees of text labels and compares the string CountersAgainst returns for a given
// record. Labels that agree add nothing to that string, and each one that disagrees adds a
// sentence with its path, joined by "; ". The node names passed to Label matter, since nothing
// else marks a label as a counter.
class MonkeyCounters : public testing::WorldTest {
 protected:
  Node* Label(Node* parent, const std::string& name, const std::string& text) {
    Node* node = parent->AddChild(name);
    node->AddComponent<Text>()->set_text(text);
    return node;
  }
};

TEST_F(MonkeyCounters, EveryShownCounterLabelMustShowTheRecord) {
  Node* top = world_.CreateNode("MapTop");
  Label(top, "GemsNum", "120");
  Label(top, "Golds", "7");
  Label(top, "Lifes", "4");
  Node* menu = world_.CreateNode("Menu");
  Label(menu, "PlayerGoldtext", "7");
  Label(menu, "Title", "Shop");  // not a counter
  Node* hidden = world_.CreateNode("Hidden");
  Label(hidden, "GemsNum", "5");
  // The hidden label reads 5, which matches no coin value in the table, so if it were checked even
  // the "all agree" case would get a complaint.
  hidden->SetActive(false);

  struct Case {
    const char* name;
    PlayerFigures record;
    // Compared as a whole, so the order counts too: the label under MapTop is reported before the
    // one under Menu.
    std::string expected;
  } cases[] = {
      {"all agree", {.coin = 120, .balance = 7, .lives = 4}, ""},
      {"coins credited and not shown",
       {.coin = 170, .balance = 7, .lives = 4},
       "MapTop/GemsNum shows \"120\", the server's record says 170"},
      {"gold bars, on every label that shows them",
       {.coin = 120, .balance = 9, .lives = 4},
       "MapTop/Golds shows \"7\", the server's record says 9; Menu/PlayerGoldtext shows \"7\", "
       "the server's record says 9"},
      {"a life refilled and not shown",
       {.coin = 120, .balance = 7, .lives = 5},
       "MapTop/Lifes shows \"4\", the server's record says 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountersAgainst(world_, c.record), c.expected);
  }
}

TEST_F(MonkeyCounters, ALabelThatShowsNoNumberDisagrees) {
  Node* top = world_.CreateNode("MapTop");
  // The record's coin is 0 here, so an empty label must not pass as zero.
  Label(top, "GemsNum", "");
  // The trailing space alone makes this differ from 7: the label's exact text is compared, not a
  // number parsed from it.
  Label(top, "Golds", "7 ");
  EXPECT_EQ(CountersAgainst(world_, {.coin = 0, .balance = 7}),
            "MapTop/GemsNum shows \"\", the server's record says 0; MapTop/Golds shows \"7 \", "
            "the server's record says 7");
}

}  // namespace
}  // namespace tb
