#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tb {

// Calls into the operating system that the game makes.
class Platform {
 public:
  virtual ~Platform() = default;

  // Opens an http or https address in the browser, or a checked mail address (IsMailtoUrl) in the
  // mail program, without a shell. Anything else is refused (false, with a log line).
  virtual bool OpenUrl(const std::string& url) = 0;
  virtual void SetClipboard(const std::string& text) = 0;
  virtual std::string GetClipboard() const = 0;
  virtual void SetKeepScreenOn(bool on) = 0;
  virtual bool keep_screen_on() const = 0;
  // Every address that OpenUrl accepted, in order (headless runs record instead of opening).
  virtual const std::vector<std::string>& opened_urls() const = 0;
};

// Whether `url` is an absolute http:// or https:// address with a host and no control characters.
bool IsBrowsableUrl(const std::string& url);
// Whether `url` is "mailto:" and one plain address: a local part of letters, digits and ._+-
// (no dot first, last or twice in a row), "@", and a domain of at least two dot-separated labels
// of letters, digits and inner hyphens, the last of two or more letters; 254 characters at most.
// Nothing else: no second address, no "?subject=" or other headers, no escapes.
bool IsMailtoUrl(const std::string& url);

// headless: records URLs and keeps the clipboard in the process. Otherwise URLs are opened with
// xdg-open (started directly, no shell) and the clipboard is SDL's.
std::unique_ptr<Platform> MakePlatform(bool headless);

// Starts a program: argv[0] is looked up in PATH and every argument reaches it as it is, with no
// shell in between. Returns whether the program started.
using SpawnFn = std::function<bool(const std::vector<std::string>& argv)>;

// The desktop platform with another way of starting programs (tests record instead).
std::unique_ptr<Platform> MakeDesktopPlatform(SpawnFn spawn);

// posix_spawnp of argv; the caller reaps the child. -1 with the reason in `error` on failure.
pid_t SpawnProcess(const std::vector<std::string>& argv, std::string* error = nullptr);

// SpawnProcess, with the child reaped in the background: the SpawnFn of the desktop platform.
bool SpawnDetached(const std::vector<std::string>& argv);

// How MakePlatform opens addresses: SpawnDetached on the desktop; in a page, a new tab of the
// browser (engine/web/platform_web.cpp).
SpawnFn PlatformOpener();

}  // namespace tb
