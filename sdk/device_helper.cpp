/*
 * Gives the game a desktop version of the phone's native helper: a JSON description of the
 * machine, a permission request that can be made to fail, the clipboard and a share sheet.
 * InstallDeviceHelper puts a factory into the world's NativeHelperBridge, and helpers come from
 * there with their own copy of the options. The machine's details are read from Linux system
 * files, uname and the locale variables, and what cannot be read becomes "unknown". Copying and
 * sharing act on the current world, so one must be running.
 */
#include "sdk/device_helper.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/utsname.h>

#include <clocale>
#include <cstdlib>
#include <fstream>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_screen.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace tb {
namespace {

// A file that is missing or cannot be opened gives an empty string, which the callers turn into
// "unknown". Trailing spaces are cut off.
std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) line.pop_back();
  return line;
}

std::string OrUnknown(std::string value) { return value.empty() ? "unknown" : value; }

// The machine identity is a stable secret of the host; the server only needs a stable id.
std::string HashedMachineId() {
  const std::string id = FirstLine("/etc/machine-id");
  if (id.empty()) return "unknown";
  // FNV-1a, salted with the program's name so the id differs from the host's own.
  uint64_t hash = 1469598103934665603ull;
  // The prefix goes through the hash ahead of the id, so each later step depends on it.
  for (char c : "tilebloom:" + id) {
    // Without the cast, a byte of 0x80 or more could be sign-extended where char is signed and
    // change the upper bits of the hash as well.
    hash ^= static_cast<unsigned char>(c);
    // Overflow is intended here: unsigned arithmetic wraps modulo 2 to the power 64.
    hash *= 1099511628211ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  // Filled from the right with four bits a digit, so leading zeros stay and the length is fixed at
  // 16: a hash of 0x2f would end in "2f" behind fourteen zeros.
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[i] = kHex[hash & 15];
  return out;
}

// "en_US.UTF-8" → language "en", country "US".
void LocaleParts(std::string& lang, std::string& country) {
  const char* value = std::getenv("LC_ALL");
  // An LC_ALL that is set but empty counts as unset, and LANG is asked instead.
  if (!value || !*value) value = std::getenv("LANG");
  std::string locale = value ? value : "";
  // Cuts off encoding and modifier: "de_DE@euro" becomes "de_DE". With neither present, the whole
  // text stays.
  locale = locale.substr(0, locale.find_first_of(".@"));
  // These name no language, so both results stay empty and are later written as "unknown".
  if (locale.empty() || locale == "C" || locale == "POSIX") return;
  const size_t underscore = locale.find('_');
  // Without an underscore the whole text is the language: "en" gives "en" and no country.
  lang = locale.substr(0, underscore);
  if (underscore != std::string::npos) country = locale.substr(underscore + 1);
}

}  // namespace

void DeviceHelper::SetContext(const std::string& activity) {
  ++set_context_calls_;
  context_ = activity;
}

// Refuses the first refuse_permission calls and grants the rest: with 2, the answers are false,
// false, true. The count belongs to this helper object.
bool DeviceHelper::RequestPerm() {
  ++request_perm_calls_;
  if (refused_ < options_.refuse_permission) {
    ++refused_;
    LogInfo("DeviceHelper: permission refused (" + std::to_string(refused_) + " of " +
            std::to_string(options_.refuse_permission) + ")");
    return false;
  }
  return true;
}

std::string DeviceHelper::GetDeviceInfo() {
  ++device_info_calls_;
  return DescribeThisMachine(options_.screen_size);
}

// Writes the same twelve members each time, with "unknown" for what is missing, so a reader finds
// no absent key and no empty value.
std::string DeviceHelper::DescribeThisMachine(const std::string& screen_size) {
  utsname names{};
  // The fields of names are used only if this succeeded.
  const bool have_uname = uname(&names) == 0;
  std::string lang, country;
  LocaleParts(lang, country);
  const std::pair<const char*, std::string> members[] = {
      {"androidId", HashedMachineId()},
      {"bluetoothAdress", "unknown"},
      {"board", OrUnknown(have_uname ? names.machine : "")},
      {"brand", OrUnknown(FirstLine("/sys/class/dmi/id/board_vendor"))},
      {"country", OrUnknown(country)},
      {"imei", "unknown"},
      {"lang", OrUnknown(lang)},
      {"manufacturer", OrUnknown(FirstLine("/sys/class/dmi/id/sys_vendor"))},
      {"model", OrUnknown(FirstLine("/sys/class/dmi/id/product_name"))},
      {"phoneType", "unknown"},
      {"product", OrUnknown(have_uname ? std::string(names.sysname) + " " + names.release : "")},
      {"screenSize", OrUnknown(screen_size)},
  };
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  for (const auto& [key, value] : members) {
    writer.Key(key);
    // The writer escapes quotes and control characters, so names from the system files cannot
    // break the JSON.
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
  }
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

void DeviceHelper::CopyText(const std::string& label, const std::string& text) {
  World::Current().platform().SetClipboard(text);
}

// The text is recorded and put on the sheet; the title is not used.
void DeviceHelper::ShareAction(const std::string& title, const std::string& text) {
  // The desktop has no share dialog of its own: ours shows the text, ready to copy.
  shared_texts_.push_back(text);
  LogInfo("DeviceHelper: share");
  (void)title;
  BuildShareSheet(text);
}

Node* DeviceHelper::BuildShareSheet(const std::string& text) {
  World& world = World::Current();
  // One sheet at a time: a second share replaces the first.
  if (Node* old = world.Find(kShareSheetName); old && !old->destroy_pending()) old->Destroy();
  Node* root = world.CreateNode(kShareSheetName);
  // Keeps the sheet up when the game changes scenes underneath it.
  world.DontDestroyOnLoad(root);
  root->AddComponent<Canvas>()->set_layer(DrawLayer::kPlatformSheet);
  root->set_size({1080, 1920});
  Node* shade = root->AddChild("Panel");
  shade->set_size({1080, 1920});
  shade->AddComponent<Image>()->set_color(Color::Rgba(0, 0, 0, 150));
  Node* box = shade->AddChild("Box");
  box->set_local_position({0, -520, 0});
  box->set_size({1000, 760});
  box->AddComponent<Image>()->set_sprite("panel");
  // Returns the Text so that the caller can change its weight or colour afterwards.
  const auto label = [](Node* parent, const char* name, Vec2 at, Vec2 size, int font,
                        const std::string& content) {
    Node* node = parent->AddChild(name);
    node->set_local_position({at.x, at.y, 0});
    node->set_size(size);
    auto* t = node->AddComponent<Text>();
    t->set_font_size(font);
    t->set_color(Color::Rgba(70, 50, 30));
    t->set_wrap(true);
    t->set_text(content);
    return t;
  };
  label(box, "Title", {0, 300}, {900, 90}, 56, "Share")->set_bold(true);
  label(box, "Text", {0, 40}, {900, 380}, 40, text);
  Node* copy = box->AddChild("Copy");
  copy->set_local_position({-200, -270, 0});
  copy->set_size({340, 130});
  copy->AddComponent<Image>()->set_sprite("button_blue");
  label(copy, "Text", {0, 0}, {320, 110}, 48, "Copy")->set_color(Color{});
  Node* close = box->AddChild("Close");
  close->set_local_position({200, -270, 0});
  close->set_size({340, 130});
  close->AddComponent<Image>()->set_sprite("button_gray");
  label(close, "Text", {0, 0}, {320, 110}, 48, "Close")->set_color(Color{});
  // Both listeners go through this Ref and do nothing once the sheet has been destroyed.
  const Ref<Node> sheet(root);
  // The text is captured by copy, because the parameter is a reference that may not outlive this
  // call while the sheet does. Copying leaves the sheet open.
  copy->AddComponent<Button>()->on_click().AddListener(root, [sheet, text] {
    if (Node* node = sheet.get()) node->world().platform().SetClipboard(text);
  });
  // Kept in a variable because ModalScreen needs the same button for the back key.
  Button* close_button = close->AddComponent<Button>();
  close_button->on_click().AddListener(root, [sheet] {
    if (Node* node = sheet.get()) node->Destroy();
  });
  // Over whatever screen shared: closed by its button or the back key.
  root->AddComponent<ModalScreen>(*close_button);
  return root;
}

void InstallDeviceHelper(World& world, DeviceHelper::Options options) {
  try {
    // A stored setting wins over the caller's value, which serves as the default. It is read once
    // here, so a later change does not reach the factory below.
    options.refuse_permission =
        world.settings().GetInt("DeviceHelper.RefusePermission", options.refuse_permission);
  } catch (const std::logic_error&) {
    // A world without a settings store keeps the given options.
  }
  NativeHelperBridge& bridge = world.Global<NativeHelperBridge>();
  // The options are captured by copy and outlive this call. Each helper made here counts its
  // refusals for itself.
  bridge.create = [options] { return std::make_unique<DeviceHelper>(options); };
  // The desktop's activity is the game's own window, there from the start.
  bridge.current_activity = [] { return std::optional<std::string>("TileBloomActivity"); };
}

}  // namespace tb
