/*
 * Checks which video driver is picked for a machine, whether its session bus counts as
 * unreachable, and how SDL and ALSA messages reach the log. The first two run tables of invented
 * machines whose environment and paths are handed in as functions, so the real machine has no say
 * in the result. The routing tests provoke a real message from each library and look for it in a
 * LogCapture.
 */
#include "engine/sdl_start.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/log.h"

namespace tb {
namespace {

struct FakeMachine {
  std::map<std::string, std::string> env;
  std::set<std::string> paths;

  // The returned function points back to this machine, and the text it returns lives in `env`, so
  // neither may outlast the machine. An unset name gives null and a name set to "" gives an empty
  // string; the last window system case checks that both count the same.
  EnvironmentLookup Env() const {
    return [this](const char* name) -> const char* {
      auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    };
  }
  PathExists Exists() const {
    return [this](const std::string& path) { return paths.contains(path); };
  }
};

TEST(SdlStart, WindowSystemIsOneThisMachineCanHave) {
  struct Case {
    const char* name;
    FakeMachine machine;
    std::string driver;
    bool notice;
  };
  // In "both" no path exists, yet x11 is not chosen: WAYLAND_DISPLAY with a runtime folder is
  // enough, while the default name wayland-0 has to be found as a socket path.
  const Case cases[] = {
      {"nothing at all", {}, "offscreen", true},
      {"X11 only, no runtime folder", {{{"DISPLAY", ":0"}}, {}}, "x11", false},
      {"X11 and a runtime folder without a compositor",
       {{{"DISPLAY", ":0"}, {"XDG_RUNTIME_DIR", "/run/user/7"}}, {}},
       "x11",
       false},
      {"Wayland socket found by its default name",
       {{{"XDG_RUNTIME_DIR", "/run/user/7"}}, {"/run/user/7/wayland-0"}},
       "",
       false},
      {"WAYLAND_DISPLAY without a runtime folder",
       {{{"WAYLAND_DISPLAY", "wayland-1"}}, {}},
       "offscreen",
       true},
      {"WAYLAND_DISPLAY as a full path", {{{"WAYLAND_DISPLAY", "/tmp/wl"}}, {}}, "", false},
      {"both",
       {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/r"}}, {}},
       "",
       false},
      {"the player's SDL_VIDEODRIVER stands", {{{"SDL_VIDEODRIVER", "kmsdrm"}}, {}}, "", false},
      {"empty values count as unset",
       {{{"DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}, {}},
       "offscreen",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowSystemChoice choice = ChooseWindowSystem(c.machine.Env(), c.machine.Exists());
    EXPECT_EQ(choice.video_driver, c.driver);
    EXPECT_EQ(!choice.notice.empty(), c.notice) << choice.notice;
  }
}

TEST(SdlStart, SessionBusIsUnreachableOnlyWithoutAddressAndSocket) {
  struct Case {
    const char* name;
    FakeMachine machine;
    bool unreachable;
  };
  const Case cases[] = {
      {"nothing", {}, true},
      {"runtime folder without a bus", {{{"XDG_RUNTIME_DIR", "/run/user/7"}}, {}}, true},
      {"bus socket in the runtime folder",
       {{{"XDG_RUNTIME_DIR", "/run/user/7"}}, {"/run/user/7/bus"}},
       false},
      {"address given", {{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/x"}}, {}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SessionBusUnreachable(c.machine.Env(), c.machine.Exists()), c.unreachable);
  }
}

TEST(SdlStart, SdlMessagesReachTheLogAsDetail) {
  RouteSdlLogToLog();
  LogCapture capture;
  SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "probe %d", 7);
  // Stops here on any other count, because the next lines index the first entry.
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].text, "SDL: probe 7");
  EXPECT_EQ(capture.lines()[0].level, LogLevel::kTrace);
}

TEST(SdlStart, AlsaErrorsReachTheLogAsDetail) {
  RouteAlsaErrorsToLog();
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so the test skips
  // rather than loading it itself. The handle still counts as a reference, which dlclose gives
  // back at the end.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (!alsa) GTEST_SKIP() << "no ALSA library on this machine: nothing to route";
  using Open = int (*)(void**, const char*, int, int);
  using Close = int (*)(void*);
  auto open = reinterpret_cast<Open>(dlsym(alsa, "snd_pcm_open"));
  auto close = reinterpret_cast<Close>(dlsym(alsa, "snd_pcm_close"));
  ASSERT_TRUE(open && close);
  LogCapture capture;
  void* pcm = nullptr;
  // Opening a device that does not exist makes ALSA report an error that carries the device name,
  // which is looked for below.
  EXPECT_NE(open(&pcm, "tilebloom_no_such_device", 0, 0), 0);
  if (pcm) close(pcm);
  EXPECT_TRUE(capture.Contains("audio: ALSA ")) << capture.Joined();
  EXPECT_TRUE(capture.Contains("tilebloom_no_such_device")) << capture.Joined();
  for (const LogCapture::Line& line : capture.lines())
    if (line.text.starts_with("audio: ALSA ")) {
      EXPECT_EQ(line.level, LogLevel::kTrace) << line.text;
    }
  dlclose(alsa);
}

}  // namespace
}  // namespace tb
