#include "sdk/device_helper.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/utsname.h>

#include <clocale>
#include <cstdlib>
#include <fstream>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace tb {
namespace {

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
  for (char c : "tilebloom:" + id) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[i] = kHex[hash & 15];
  return out;
}

// "en_US.UTF-8" → language "en", country "US".
void LocaleParts(std::string& lang, std::string& country) {
  const char* value = std::getenv("LC_ALL");
  if (!value || !*value) value = std::getenv("LANG");
  std::string locale = value ? value : "";
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return;
  const size_t underscore = locale.find('_');
  lang = locale.substr(0, underscore);
  if (underscore != std::string::npos) country = locale.substr(underscore + 1);
}

}  // namespace

void DeviceHelper::SetContext(const std::string& activity) {
  ++set_context_calls_;
  context_ = activity;
}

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

std::string DeviceHelper::DescribeThisMachine(const std::string& screen_size) {
  utsname names{};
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
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
  }
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

void DeviceHelper::CopyText(const std::string& label, const std::string& text) {
  World::Current().platform().SetClipboard(text);
}

void DeviceHelper::ShareAction(const std::string& title, const std::string& text) {
  // The desktop has no share sheet: the text is recorded and logged.
  shared_texts_.push_back(text);
  LogInfo("DeviceHelper: share \"" + title + "\"");
}

void InstallDeviceHelper(World& world, DeviceHelper::Options options) {
  try {
    options.refuse_permission =
        world.settings().GetInt("DeviceHelper.RefusePermission", options.refuse_permission);
  } catch (const std::logic_error&) {
    // A world without a settings store keeps the given options.
  }
  NativeHelperBridge& bridge = world.Global<NativeHelperBridge>();
  bridge.create = [options] { return std::make_unique<DeviceHelper>(options); };
  // The desktop's activity is the game's own window, there from the start.
  bridge.current_activity = [] { return std::optional<std::string>("TileBloomActivity"); };
}

}  // namespace tb
