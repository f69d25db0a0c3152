// Memory over repeated openings of a screen of downloaded pictures, as the daily tasks and the
// shop open with a row of icons each time: prints the resident size every 50 openings. With the
// pictures kept by address it stays flat; each opening used to add its icons again.
// usage: tb_bench_picture_soak [openings] [icons per opening]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/http_fake.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/render/sprite_registry.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "ui/picture_download.h"

namespace {

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// A 128 x 128 icon as a server sends it.
std::string IconBytes() {
  std::vector<uint8_t> rgba(128 * 128 * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7);
  char path[] = "/tmp/tb_picture_soak_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  tb::EncodePng(128, 128, rgba, path);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(path);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const int openings = argc > 1 ? std::atoi(argv[1]) : 200;
  const int icons = argc > 2 ? std::atoi(argv[2]) : 20;
  tb::ManualClock clock;
  tb::World world(clock);
  auto http = std::make_unique<tb::FakeHttpClient>();
  tb::FakeHttpClient& fake = *http;
  world.set_http(std::move(http));
  const std::string icon = IconBytes();
  std::printf("opening  resident MB\n");
  for (int opening = 0; opening <= openings; ++opening) {
    if (opening % 50 == 0) std::printf("%7d  %10.1f\n", opening, ResidentMegabytes());
    tb::Node* panel = world.CreateNode("Panel");
    for (int i = 0; i < icons; ++i) {
      auto* image = panel->AddChild("Icon" + std::to_string(i))->AddComponent<tb::Image>();
      const std::string url = "https://cdn.test/icons/" + std::to_string(i) + ".png";
      tb::DownloadPicturesFromUrl(image, {.url = [url] { return url; }}, image);
    }
    for (const auto& request : fake.requests())
      if (!request.answered) fake.Respond(request.id, 200, icon);
    world.Step();
    panel->Destroy();
    world.Step();
  }
  std::printf("requests sent: %zu\n", fake.requests().size());
  return 0;
}
