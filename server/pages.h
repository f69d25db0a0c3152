#pragma once

#include <cstdint>
#include <string>

namespace tb::server {

// The small HTML pages that replies point to (opened in the device's browser).
std::string PrivacyPage();
std::string UploadPage(int64_t uid, const std::string& ticket, bool has_picture);
std::string MessagePage(const std::string& text);
std::string HtmlEscape(const std::string& text);

}  // namespace tb::server
