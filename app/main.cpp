#include "engine/app.h"
#include "engine/world.h"

int main(int argc, char** argv) {
  tb::AppSetup setup;
  setup.program = "tilebloom";
  setup.summary = "a casual match-3 game";
  setup.start = [](tb::World& world, const tb::AppOptions&) {
    world.scenes().Register("start", [](tb::World& w) { w.CreateNode("Start"); });
    world.scenes().Load("start");
  };
  return tb::RunApp(argc, argv, setup);
}
