#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/http_fake.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "tests/harness/world_fixture.h"

namespace tb::testing {

// A headless game for screen tests: a fresh world on the manual clock, in-memory settings, the
// recording HTTP fake (answer its requests with http().RespondPending(...)), the headless
// platform (opened URLs are recorded) and the real UI input path. Taps, typing and the back key
// go through the same hit testing as a player's.
class GameTest : public WorldTest {
 protected:
  GameTest();

  FakeHttpClient& http() { return *http_; }
  Settings& settings() { return world_.settings(); }
  Platform& platform() { return world_.platform(); }

  // Each acts, then runs one frame so the input is handled. A missing or hidden node fails the
  // test with its path.
  void Tap(std::string_view path);
  void Type(std::string_view path, std::string_view text);
  void Back();

  // The text shown at `path` (its Text or the first one below it); fails the test when none.
  std::string TextAt(std::string_view path);
  // Whether the node at `path` exists and is active in the hierarchy.
  bool Visible(std::string_view path);

 private:
  FakeHttpClient* http_;
};

}  // namespace tb::testing
