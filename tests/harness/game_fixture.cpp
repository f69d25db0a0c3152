/*
 * Puts fakes into a fresh world and drives it by node path, the way a player would. Each action on
 * a node looks it up, hands it to the UI driver and then steps one frame. A path that finds
 * nothing fails the test, except in Visible, which answers false.
 */
#include "tests/harness/game_fixture.h"

#include <memory>

#include "engine/ui/input_field.h"
#include "engine/ui/ui_input.h"
#include "engine/ui_driver.h"

namespace tb::testing {

GameTest::GameTest() {
  auto http = std::make_unique<FakeHttpClient>(&clock_);
  // The world takes ownership, so this plain pointer is what http() has left to reach the fake. It
  // holds as long as the world keeps this client.
  http_ = http.get();
  world_.set_http(std::move(http));
  world_.set_settings(MakeMemorySettings());
  world_.set_platform(MakePlatform(/*headless=*/true));
  InstallUiInput(world_);
}

void GameTest::Tap(std::string_view path) {
  Node* node = world_.Find(path);
  if (!node) {
    ADD_FAILURE() << "Tap: no node at " << path;
    return;
  }
  if (!TapNode(world_, *node)) ADD_FAILURE() << "Tap: " << path << " is not shown";
  Frame();
}

void GameTest::Type(std::string_view path, std::string_view text) {
  Node* node = world_.Find(path);
  if (!node) {
    ADD_FAILURE() << "Type: no node at " << path;
    return;
  }
  if (!TypeInto(world_, *node, text)) ADD_FAILURE() << "Type: " << path << " is not shown";
  Frame();
}

void GameTest::Back() {
  PressBack(world_);
  Frame();
}

std::string GameTest::TextAt(std::string_view path) {
  Node* node = world_.Find(path);
  if (!node) {
    ADD_FAILURE() << "TextAt: no node at " << path;
    return {};
  }
  auto text = TextOf(*node);
  if (!text) ADD_FAILURE() << "TextAt: no text at " << path;
  return text.value_or("");
}

bool GameTest::Visible(std::string_view path) {
  Node* node = world_.Find(path);
  return node && IsShown(*node);
}

}  // namespace tb::testing
