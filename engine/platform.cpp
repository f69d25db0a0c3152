/*
 * Carries out the game's requests to the desktop: opening addresses, the clipboard and the screen
 * saver. An address must pass one of two checks on its text; it then goes to the spawn function,
 * if there is one, and is recorded. Clipboard and screen-saver calls keep their state in the
 * object and reach SDL only when the object was made to use it and SDL's video is up. The factory
 * functions at the end choose between that set-up and a headless one.
 */
#include "engine/platform.h"

#include <SDL.h>

#include <cstring>
#include <string_view>

#include "engine/log.h"

namespace tb {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// True for empty text, so HostOf accepts a colon with no port digits after it, as in "host:".
bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The host of an authority "user@host:port", with IPv6 literals in brackets; empty when the
// authority is malformed.
std::string_view HostOf(std::string_view authority) {
  // The last "@" ends the user part: "a@b@host:80" leaves "host:80".
  const size_t at = authority.rfind('@');
  std::string_view host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
  std::string_view host;
  std::string_view rest;
  // An IPv6 literal has colons of its own, so the port is looked for only after the "]":
  // "[::1]:8080" gives the host "[::1]" and the rest ":8080". A missing "]" or an empty "[]" is
  // malformed.
  if (!host_port.empty() && host_port.front() == '[') {
    const size_t close = host_port.find(']');
    if (close == std::string_view::npos || close == 1) return {};
    host = host_port.substr(0, close + 1);
    rest = host_port.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return {};
  } else {
    const size_t colon = host_port.find(':');
    host = host_port.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : host_port.substr(colon);
  }
  if (!rest.empty() && !AllDigits(rest.substr(1))) return {};
  return host;
}

// A refused address may hold line breaks; the log shows them escaped so it cannot fake lines.
std::string Printable(std::string_view text) {
  std::string out;
  // Unsigned, because UTF-8 bytes from 0x80 up could otherwise be negative, fall below 0x20 and be
  // escaped too. A line feed becomes "\x0a".
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool VideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Headless when `spawn` is empty and `use_sdl` is false: URLs are only recorded and the
// clipboard stays in the process.
class SystemPlatform : public Platform {
 public:
  SystemPlatform(SpawnFn spawn, bool use_sdl) : spawn_(std::move(spawn)), use_sdl_(use_sdl) {}

  bool OpenUrl(const std::string& url) override {
    if (!IsBrowsableUrl(url) && !IsMailtoUrl(url)) {
      LogWarn("OpenUrl refused (only http, https and plain mailto addresses open): \"" +
              Printable(url) + "\"");
      return false;
    }
    // Without a spawn function the address goes straight to the record; a failed start returns
    // before it.
    if (spawn_ && !spawn_({"xdg-open", url})) {
      LogWarn("OpenUrl: xdg-open could not be started for " + url);
      return false;
    }
    opened_urls_.push_back(url);
    return true;
  }

  void SetClipboard(const std::string& text) override {
    // Kept whether or not SDL takes the text, since GetClipboard falls back to it while video is
    // down.
    clipboard_ = text;
    if (use_sdl_ && VideoUp() && SDL_SetClipboardText(text.c_str()) != 0) {
      LogWarn(std::string("Clipboard not set: ") + SDL_GetError());
    }
  }

  std::string GetClipboard() const override {
    if (!use_sdl_ || !VideoUp()) return clipboard_;
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    // SDL allocated this string for the caller, so it is released here once copied.
    SDL_free(text);
    return result;
  }

  void SetKeepScreenOn(bool on) override {
    keep_screen_on_ = on;
    if (!use_sdl_ || !VideoUp()) return;
    if (on) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }

  bool keep_screen_on() const override { return keep_screen_on_; }
  const std::vector<std::string>& opened_urls() const override { return opened_urls_; }

 private:
  SpawnFn spawn_;
  bool use_sdl_;
  std::string clipboard_;
  bool keep_screen_on_ = false;
  std::vector<std::string> opened_urls_;
};

}  // namespace

bool IsBrowsableUrl(const std::string& url) {
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f || c == ' ') return false;
  }
  std::string_view rest(url);
  if (StartsWithNoCase(rest, "http://")) {
    rest.remove_prefix(7);
  } else if (StartsWithNoCase(rest, "https://")) {
    rest.remove_prefix(8);
  } else {
    return false;
  }
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  return !HostOf(authority).empty();
}

bool IsMailtoUrl(const std::string& url) {
  constexpr std::string_view kScheme = "mailto:";
  if (!StartsWithNoCase(url, kScheme)) return false;
  const std::string_view address = std::string_view(url).substr(kScheme.size());
  if (address.empty() || address.size() > 254) return false;
  const size_t at = address.find('@');
  if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos)
    return false;
  const std::string_view local = address.substr(0, at);
  const std::string_view domain = address.substr(at + 1);
  const auto alnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.' ||
      local.find("..") != std::string_view::npos)
    return false;
  for (const char c : local)
    if (!alnum(c) && c != '.' && c != '_' && c != '+' && c != '-') return false;
  size_t labels = 0;
  std::string_view last;
  // `<=` gives an empty domain or one with a trailing dot a last, empty label, which is refused.
  // For "example.org" (11 characters) the labels start at 0 and 8, and the next start, 12, ends
  // the loop.
  for (size_t start = 0; start <= domain.size();) {
    const size_t dot = std::min(domain.find('.', start), domain.size());
    const std::string_view label = domain.substr(start, dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (const char c : label)
      if (!alnum(c) && c != '-') return false;
    ++labels;
    last = label;
    start = dot + 1;
  }
  if (labels < 2 || last.size() < 2) return false;
  for (const char c : last)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

std::unique_ptr<Platform> MakeDesktopPlatform(SpawnFn spawn) {
  return std::make_unique<SystemPlatform>(std::move(spawn), true);
}

std::unique_ptr<Platform> MakePlatform(bool headless) {
  if (headless) return std::make_unique<SystemPlatform>(nullptr, false);
  return MakeDesktopPlatform(PlatformOpener());
}

}  // namespace tb
